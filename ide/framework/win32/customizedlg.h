// The toolbar customisation dialog: commands by menu category to drag onto
// the toolbars, the list of toolbars (show, new, rename, delete, reset) and
// the menu options. Modeless: while it is open, buttons are dragged on and
// off the toolbars.
#pragma once

#include <windows.h>

namespace zfw {

class CMDIFrameWndEx;

// Control ids, for the test hooks.
enum : int {
  kCustomizeTabs = 1020,
  kCustomizeCategories = 1021,
  kCustomizeCommands = 1022,
  kCustomizeToolBars = 1013,
  kCustomizeReset = 1014,
  kCustomizeNew = 1015,
  kCustomizeRename = 1016,
  kCustomizeDelete = 1017,
  kCustomizeBasicMenus = 1018,
  kCustomizeMenuDelay = 1019,
};

// Opens the dialog (or brings the open one forward); the toolbars page first.
HWND ShowCustomizeDialog(CMDIFrameWndEx& frame);
HWND CustomizeDialog();

}  // namespace zfw
