// The portable rules of the frame's toolbars: where a dragged toolbar
// docks, where a dragged command lands among a toolbar's buttons, and the
// window ids of the user-defined toolbars.
#pragma once

#include <string>
#include <vector>

#include "ide/framework/docklayout.h"

namespace zfw {

enum class BarSide { Top, Bottom, Left, Right, Floating };

// The side a toolbar dropped at (x, y) docks on. `frame` is the frame's
// client area between the menu and the status bar; a drop within `reach`
// pixels of an edge docks on that edge (the nearest one wins, top first
// on a tie); a drop anywhere else, inside or outside, floats the toolbar.
BarSide DropSide(const Rect& frame, int x, int y, int reach);

// The side a dragged toolbar docks on when let go at (x, y), in the frame's
// client coordinates. `client` is the frame's client area; `rows` the
// toolbar rows now docked, by side (Top, Bottom, Left, Right; empty where a
// side has none). A drop on a row docks on its side; else a drop within
// `reach` (a toolbar's height) of a client edge, inside or just outside it
// (on the menu bar, the status bar or the frame's border), docks on that
// edge, the nearest one winning (top first on a tie); anywhere else floats.
BarSide BarDropSide(const Rect& client, const Rect rows[4], int x, int y, int reach);

// Where a toolbar dropped at (x, y) goes among the toolbars of a row laid
// out in `rects` (one or more lines of them): before one whose first half
// is hit, after one whose second half is; else after the last one that
// lies before the point in reading order (lines above it, and those to its
// left or above on its own line).
int RowInsertIndex(const std::vector<Rect>& rects, int x, int y, bool vertical);

// The index at which a button dropped at (x, y) is inserted among buttons
// laid out in `rects` (toolbar coordinates): before a button whose first
// half is hit, after one whose second half is; past the end when none is
// hit. Vertical toolbars compare the y halves.
int InsertIndexAt(const std::vector<Rect>& rects, int x, int y, bool vertical);

// The user-defined toolbars' window ids: ten, 0xE828 to 0xE831.
constexpr unsigned kFirstUserToolBar = 0xE828, kLastUserToolBar = 0xE831;
// The first free id, 0 when all ten are taken.
unsigned NextUserToolBarId(const std::vector<unsigned>& taken);
// The default title of a new user toolbar: "自定义 N", N the lowest number
// not in use among `titles`.
std::u16string NewUserToolBarTitle(const std::vector<std::u16string>& titles);

}  // namespace zfw
