// The resource kinds with a model of their own (menus, string tables,
// accelerators, version information, bitmaps, icons, cursors, toolbars):
// their factory entries and the links made when a load finishes.
#pragma once

namespace dlg {

// Registers the binary creators of types 1, 2, 3, 4, 6, 9, 12, 14 and 16,
// the dialogs' menu and picture resolvers and the final load step (images no
// group took, toolbars to bitmaps), and completes the virtual-key tables.
void RegisterKindResources();

}  // namespace dlg
