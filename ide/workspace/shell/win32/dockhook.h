// Test hook verbs of the docking panes (win64 test build), rows of the
// hook's verb table. Places are given as a person finds them:
//   caption:PANE  the caption of the pane's group (docked), or the title bar
//                 of its floating window; tab:PANE its tab; pin:PANE and
//                 close:PANE the caption's buttons (docked or slid out);
//   strip:PANE    its tab in an auto-hide strip;
//   marker:SIDE   the frame's outer docking marker (left, top, right, bottom);
//   diamond:PANE:ARM  an arm (left, top, right, bottom, centre) of the
//                 diamond over the pane's group;
//   client        the middle of the MDI client (the editor when one is open);
//   edge:SIDE     inside the MDI client near that edge;
//   client-at:X,Y a point of the frame's client area (negative: above it,
//                 on the menu bar);
//   barcap:BAR    the title bar of a floating toolbar; grip:BAR the gripper
//                 of a docked one; bar:BAR the middle of its buttons.
// PANE is a pane's id (150 explorer, 149 output, 323 properties, ...), BAR
// a toolbar's window id (59392 standard, 59397 build, 59400 edit view, ...).
// Verbs: "mouse-drag FROM TO", "mouse-click AT", "mouse-dblclick AT",
// "mouse-hover AT", "mouse-down AT", "mouse-move AT", "mouse-up AT" (real
// system mouse input), and "dock-dump FILE" (groups, floating windows,
// strips, the docking markers and outline shown, the slid-out group and
// the rectangles; then whether the frame is maximised, the work area, the
// focused window's class, the toolbar rows in order, and the program's
// shown top-level windows, the topmost first, each "above" or "behind" the
// frame).
#pragma once

#ifdef ZLIDE_TEST_HOOK
#include <string>

namespace testhook {
class VerbTable;
}
class CMainFrame;
void AddDockHookVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring&));
#endif
