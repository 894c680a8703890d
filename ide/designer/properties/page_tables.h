// The properties pane's pages as tables: one row per grid row, in the order
// the page adds them. The page builder reads a row to make a grid row and to
// fill its value; applying an edit reads the same row, found by its place
// (group, row), to store the value and to know what follows. A row that moves
// in a table therefore moves for both.
#pragma once

#include <cstdint>

#include "foundation/wstring.h"
#include "ide/designer/model/form_nodes.h"

namespace formprops {

// How a row edits its value.
enum class RowKind : uint8_t {
  kText,              // free text
  kNumber,            // integer with a spin control limited to [min, max]
  kNumberNoSpin,      // integer, no spin control
  kNumberSpinNoRange, // integer with a spin control of its own default range
  kYesNo,             // the grid's two-valued list
  kChoice,            // drop-down of texts, each standing for a code
  kColour,            // colour picker with "其他..." and "默认"
  kFile,              // file-open dialog
  kAction,            // a menu's action row (a choice matched by name)
};

// Where the value of a row lives.
enum class Field : uint8_t {
  kNone,         // shown only: the type rows and the disabled placeholders
  kTypeText,     // the control's type text (read-only)
  kWindowType,   // the window's type as text (read-only)
  kName,         // the node's name
  kCaption,      // the node's caption (a window's title)
  kWindowInt,    // an integer member of the window node
  kWindowText,   // a text member of the window node
  kControlInt,   // an integer member of the control node
  kKind,         // field kindField of the control's kind block
  kParentKind,   // field kindField of the kind block of the item's parent (menu items)
};

// What follows once the value is stored (the live side is the window
// layer's; the portable side only says which).
enum class Then : uint8_t {
  kNothing,
  kMarkModified,          // command 104 to the canvas's owner (the form view)
  kWindowCaption,         // Ctrl_SetCaption with the window's runtime handle; mark modified
  kWindowBorder,          // host style from 边框 and 可调大小; frame recomputed; mark modified
  kWindowClientEdge,      // WS_EX_CLIENTEDGE exactly for client style 1; mark modified
  kWindowIcon,            // small icon from a non-empty path; mark modified
  kWindowBackgroundKind,  // skin colour / skin file / nothing by the kind; canvas invalidated; mark modified
  kWindowBackgroundPicture,  // skin file when the kind is 1 and the path is set; mark modified
  kWindowBackgroundColour,   // canvas invalidated when the kind is 2; mark modified
  kWindowMove,            // host moved to x, y with width and height; mark modified
  kWindowProperty,        // ApplyWindowProperty(index) (marks modified itself)
  kApplyProperty,         // the control's ApplyProperty(index) (ends with NotifyChanged)
  kNotify,                // the control's NotifyChanged
  kMenuGeometry,          // menu: canvas rectangle, live window, command 103, NotifyChanged
};

struct Choice {
  const char16_t* text;
  int32_t code;
};

// Win32 system colour numbers (GetSysColor) that pages show for unset colours.
enum SysColour : int32_t {
  kColourWindow = 5,
  kColourMenuText = 7,
  kColourWindowText = 8,
  kColourHighlight = 13,
  kColourBtnFace = 15,
  kColourBtnShadow = 16,
  kColourBtnText = 18,
};

struct RowDef {
  const char16_t* name = nullptr;
  const char16_t* help = u"";   // "%s" stands for the control's type text
  RowKind kind = RowKind::kText;
  bool readOnly = false;
  int32_t dataValue = 0;
  // kNumber
  int32_t min = 0, max = 0;
  // kYesNo: the answer shown for an unset (negative) value
  bool unsetYes = false;
  // kChoice / kAction
  const Choice* choices = nullptr;
  int choiceCount = 0;
  int searchLimit = 0;          // apply searches at most this many choices (0: all)
  const char16_t* initial = u"";
  // kColour: unset shows system colour `colour`, or the fixed COLORREF `colour`
  bool fixedColour = false;
  uint32_t colour = kColourBtnShadow;
  // kFile
  const char16_t* ext = nullptr;
  const char16_t* filter = nullptr;
  // value
  Field field = Field::kNone;
  int32_t CWndNode::*wndInt = nullptr;
  CWString CWndNode::*wndText = nullptr;
  int32_t CControlNode::*ctlInt = nullptr;
  int kindField = -1;
  // after the store
  Then then = Then::kNothing;
  int32_t index = 0;
};

struct GroupDef {
  const char16_t* name;
  const RowDef* rows;
  int count;
};

// One page: its groups in grid order.
struct PageDef {
  int32_t type;              // 0: the window page; else the control type
  const char16_t* typeText;  // the kind's toolbox caption (a new control's type text)
  const GroupDef* groups;
  int groupCount;
};

// The window page (seven groups, 25 rows).
const PageDef& WindowPage();
// The page of a control type; null for a type without a page.
const PageDef* FindControlPage(int32_t type);
// The control types with a page, in ascending order.
extern const int32_t kPageTypes[];
extern const int kPageTypeCount;

// The rows of a menu item's group (nine rows, the action row last).
extern const RowDef kMenuItemRows[];
extern const int kMenuItemRowCount;

// Control type of the menu, whose page is applied by the menu rules.
constexpr int32_t kMenuType = 20;

// Names that rows are matched by.
extern const char16_t kMenuActionName[];   // "菜单操作"
extern const char16_t kMenuItemGroupFormat[];  // "子菜单%d"

// Window types as the type row shows them.
const char16_t* WindowTypeText(int32_t windowType);

// The grid's yes/no labels.
extern const char16_t kYesText[];
extern const char16_t kNoText[];

}  // namespace formprops
