/*
 * Models dialog controls: maps window classes and styles to table-driven types, keeps property
 * values in step with style bits, and writes controls as resource script or C code. CreateControl
 * settles the style, has SetStyleProperties derive the property values, then lets InitFromTemplate
 * take text, ID and size. Later edits go through ApplyControlProperty, which stores a value,
 * changes the style and updates linked rows. Rows are known by their index in one shared table,
 * which the Control constructor fills on first use. IDs are registered in the global symbol table,
 * and the destructor gives back the uses a control owns.
 */
#include "dlgsmith/dialog/controls.h"

#include <algorithm>
#include <cstdio>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// --- Control types ---------------------------------------------------------------

namespace {

// The fixed facts about one control type. The sizes are in dialog units, and the minimum is
// enforced by InitFromTemplate for new controls alone. The field caption decides whether the short
// script statement has a text operand and whether the C code passes a window title.
struct TypeInfo {
  const char16_t* display;
  const char16_t* defaultText;
  const char16_t* idPrefix;
  int w, h, minW, minH;
  bool fit;
  // For a new edit control the factory computes 0x50810000 | 0x80 = 0x50810080, so it starts with
  // ES_AUTOHSCROLL.
  uint32_t newStyleBits;  // OR-ed onto the default style of a new control
  bool templateStyle;     // the new style keeps the template's style too
  bool setsExStyle;       // the factory gives new controls the default extended style
  int image;
  const char16_t* windowClass;
  uint16_t atom;
  const char16_t* macro;
  uint32_t defaultStyle;
  // The bits that WriteStyleExpression leaves out of its common names and its leftover number,
  // because the keyword or the class-specific writer accounts for them. For a check box that
  // includes the type field 0xF, so the button type does not turn up again as a number.
  uint32_t typeStyleBits;
  bool caption;
};

// Indexed by the control type code, so the order of the rows is part of the data: moving one
// changes the meaning of every code after it. Row 0 is the toolbox's pointer, which has no window
// class and which CreateControl refuses to build.
const TypeInfo kTypes[25] = {
    {u"Cursor", u"", u"", 0, 0, 0, 0, false, 0, false, false, 74, u"", 0, u"", 0, 0, false},
    {u"Button", u"Button", u"IDC_BUTTON", 50, 14, 6, 6, false, 0, true, false, 75, u"Button", 0x80, u"WC_BUTTON", 0x50010000, 0x50010000, true},
    {u"CheckBox", u"Check", u"IDC_CHECKBOX", 48, 30, 8, 8, true, 0x3, false, false, 76, u"Button", 0x80, u"WC_BUTTON", 0x50010000, 0x5001000F, true},
    {u"Edit Control", u"", u"IDC_EDIT", 40, 14, 6, 12, false, 0x80, false, true, 77, u"Edit", 0x81, u"WC_EDIT", 0x50810000, 0x50810000, false},
    {u"ComboBox", u"", u"IDC_COMBO", 48, 30, 16, 12, false, 0x202, false, true, 78, u"ComboBox", 0x85, u"WC_COMBOBOX", 0x50000000, 0x50000000, false},
    {u"ListBox", u"", u"IDC_LIST", 48, 40, 8, 9, false, 0x210102, false, true, 79, u"ListBox", 0x83, u"WC_LISTBOX", 0x50800001, 0x50800001, false},
    {u"Group Box", u"Static", u"IDC_STATIC", 48, 40, 8, 9, false, 0, false, false, 80, u"Button", 0x80, u"WC_BUTTON", 0x50000007, 0x50000007, true},
    {u"Radio Button", u"Radio", u"IDC_RADIO", 20, 20, 8, 9, true, 0x4, false, false, 81, u"Button", 0x80, u"WC_BUTTON", 0x50000000, 0x5000000F, true},
    {u"Static Text", u"Static", u"IDC_STATIC", 20, 20, 8, 1, true, 0, false, false, 82, u"Static", 0x82, u"WC_STATIC", 0x50020000, 0x5002001F, true},
    {u"Picture Control", u"", u"IDC_STATIC", 20, 20, 1, 1, false, 0x7, true, false, 83, u"Static", 0x82, u"WC_STATIC", 0x50000000, 0x50000000, true},
    {u"Scroll Bar", u"", u"IDC_SCROLLBAR", 11, 40, 8, 8, false, 0x1, false, false, 84, u"ScrollBar", 0x84, u"WC_SCROLLBAR", 0x50000000, 0x50000000, false},
    {u"Slider Control", u"", u"IDC_SLIDER", 100, 15, 6, 6, false, 0x10018, false, true, 85, u"msctls_trackbar32", 0, u"TRACKBAR_CLASS", 0x50000000, 0x50000000, false},
    {u"Spin Control", u"", u"IDC_SPIN", 11, 14, 6, 6, false, 0x20, false, false, 86, u"msctls_updown32", 0, u"UPDOWN_CLASS", 0x50000000, 0x50000000, false},
    {u"Progress Bar", u"", u"IDC_PROGRESS", 80, 14, 6, 6, false, 0, false, true, 87, u"msctls_progress32", 0, u"PROGRESS_CLASS", 0x50000000, 0x50000000, false},
    {u"Hot Key", u"", u"IDC_HOTKEY", 80, 14, 6, 12, false, 0x10000, false, true, 88, u"msctls_hotkey32", 0, u"HOTKEY_CLASS", 0x50000000, 0x50000000, false},
    {u"ListView Control", u"", u"IDC_LIST", 60, 50, 6, 6, false, 0x810800, false, true, 89, u"SysListView32", 0, u"WC_LISTVIEW", 0x50000000, 0x50000000, false},
    {u"TreeView Control", u"", u"IDC_TREE", 60, 50, 6, 6, false, 0x812800, false, true, 90, u"SysTreeView32", 0, u"WC_TREEVIEW", 0x50000000, 0x50000000, false},
    {u"Tab Control", u"", u"IDC_TAB", 50, 30, 6, 6, false, 0, false, true, 91, u"SysTabControl32", 0, u"WC_TABCONTROL", 0x50000000, 0x50000000, false},
    {u"Animation", u"", u"IDD_ANIMATION", 20, 20, 6, 6, false, 0x800000, false, true, 92, u"SysAnimate32", 0, u"ANIMATE_CLASS", 0x50000000, 0x50000000, false},
    {u"Rich Edit 2", u"Rich Edit", u"IDC_RICHEDIT", 40, 14, 6, 12, false, 0x810080, false, true, 93, u"RichEdit20W", 0, u"RICHEDIT_CLASS", 0x50000000, 0x50000000, false},
    {u"Date Time Picker", u"", u"IDC_DATETIMEPICKER", 100, 15, 6, 6, false, 0x10020, false, true, 94, u"SysDateTimePick32", 0, u"DATETIMEPICK_CLASS", 0x50000000, 0x50000000, false},
    {u"Month Calendar", u"", u"IDC_MONTHCALENDAR", 140, 100, 6, 6, false, 0x10010, false, true, 95, u"SysMonthCal32", 0, u"MONTHCAL_CLASS", 0x50000000, 0x50000000, false},
    {u"IP Address Control", u"", u"IDC_IPADDRESS", 100, 15, 6, 6, false, 0x10000, false, true, 96, u"SysIPAddress32", 0, u"WC_IPADDRESS", 0x50000000, 0x50000000, false},
    {u"Rebar Control", u"", u"IDC_REBAR", 20, 20, 6, 12, false, 0x10000, false, true, 0, u"ReBarWindow32", 0, u"REBARCLASSNAME", 0x50000000, 0x50000000, false},
    {u"Custom Control", u"", u"IDC_CUSTOM", 20, 20, 8, 8, false, 0, false, false, 97, u"", 0, u"\"WndClass\"", 0x50020000, 0x50020000, true},
};

}  // namespace

// The table is built once, on the first call, from kTypes. It is handed out by reference and can
// be changed, so an edit to a type's entry is seen at once by each control of that type through
// GetType. The minimum sizes and style bits are not copied and stay constant.
std::array<ControlType, 25>& ControlTypeTable() {
  static std::array<ControlType, 25> table = [] {
    std::array<ControlType, 25> t;
    for (int i = 0; i < 25; ++i) {
      t[i].displayName = kTypes[i].display;
      t[i].idPrefix = kTypes[i].idPrefix;
      t[i].defaultText = kTypes[i].defaultText;
      t[i].defaultWidth = kTypes[i].w;
      t[i].defaultHeight = kTypes[i].h;
      t[i].code = i;
    }
    return t;
  }();
  return table;
}

// The search begins at 1 to pass over the pointer entry, and it compares the names exactly, case
// included. An unknown name gives a null pointer, which the caller has to test.
ControlType* ControlTypeByName(std::u16string_view displayName) {
  for (int i = 1; i < 25; ++i)
    if (ControlTypeTable()[i].displayName == displayName) return &ControlTypeTable()[i];
  return nullptr;
}

// A code outside the table gives image 0, the same answer as for the rebar control, whose table
// entry holds 0.
int ControlTypeImage(int code) { return code >= 0 && code < 25 ? kTypes[code].image : 0; }

namespace {
// Only the letters a to z are folded, by subtracting 32, so the result does not depend on the
// locale. Other characters must match exactly, which is enough for window class names.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x -= 32;
    if (y >= u'a' && y <= u'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}
}  // namespace

// Static and Button are shared by several control types, so the style's type field decides between
// them. A result of 0 means that the class is known but its type value has no counterpart here,
// whereas an unknown class gives kCtlCustom. Callers that need a usable type go through
// ControlTypeOrCustom.
int ControlTypeFromClass(std::u16string_view c, uint32_t style) {
  if (EqualNoCase(c, u"Static")) {
    // The type of a static control is a number in the low five bits, not a set of flags: 0xE means
    // a bitmap and must not be read as 0x2, 0x4 and 0x8 together. The values 10 and 19 to 31 fall
    // through to 0.
    uint32_t t = style & 0x1F;
    if (t <= 2 || t == 11 || t == 12) return kCtlStaticText;
    if ((t >= 3 && t <= 9) || (t >= 13 && t <= 18)) return kCtlPicture;
    return 0;
  }
  if (EqualNoCase(c, u"Button")) {
    // A button's type is likewise a number, in the low four bits. The values 8, 10 and 12 to 15
    // give 0.
    switch (style & 0xF) {
      case 0: case 1: case 11: return kCtlButton;
      case 2: case 3: case 5: case 6: return kCtlCheckBox;
      case 4: case 9: return kCtlRadioButton;
      case 7: return kCtlGroupBox;
      default: return 0;
    }
  }
  static const std::pair<const char16_t*, int> kClasses[] = {
      {u"ListBox", kCtlListBox}, {u"ComboBox", kCtlComboBox}, {u"Edit", kCtlEdit},
      {u"ScrollBar", kCtlScrollBar}, {u"msctls_trackbar32", kCtlSlider}, {u"msctls_updown32", kCtlSpin},
      {u"msctls_progress32", kCtlProgressBar}, {u"msctls_hotkey32", kCtlHotKey}, {u"SysListView32", kCtlListView},
      {u"SysTreeView32", kCtlTreeView}, {u"SysTabControl32", kCtlTab}, {u"SysAnimate32", kCtlAnimation},
      {u"RichEdit20W", kCtlRichEdit}, {u"RichEdit20A", kCtlRichEdit}, {u"RICHEDIT", kCtlRichEdit},
      {u"SysDateTimePick32", kCtlDateTimePicker}, {u"SysMonthCal32", kCtlMonthCalendar},
      {u"SysIPAddress32", kCtlIpAddress}, {u"ReBarWindow32", kCtlRebar}};
  // Several rich edit class names lead to one type. CreateControl keeps the name that was read in
  // classAsRead, so GetClassName can return it again.
  for (const auto& [name, code] : kClasses)
    if (EqualNoCase(c, name)) return code;
  return kCtlCustom;
}

int ControlTypeOrCustom(std::u16string_view c, uint32_t style) {
  int type = ControlTypeFromClass(c, style);
  return type ? type : kCtlCustom;
}

namespace {
// The order is that of the class atoms: index 0 is 0x80 (Button) and index 5 is 0x85 (ComboBox).
// PredefinedClassAtom and PredefinedClassName both compute with this offset, so an entry cannot be
// moved on its own.
const char16_t* const kPredefinedClasses[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
}  // namespace

// Returns 0 for a class without a predefined atom, which cannot be mistaken for a hit because the
// atoms start at 0x80.
uint16_t PredefinedClassAtom(std::u16string_view c) {
  for (uint16_t i = 0; i < 6; ++i)
    if (EqualNoCase(c, kPredefinedClasses[i])) return static_cast<uint16_t>(0x80 + i);
  return 0;
}

std::u16string PredefinedClassName(uint16_t atom) {
  return atom >= 0x80 && atom <= 0x85 ? kPredefinedClasses[atom - 0x80] : u"";
}

// --- Property rows ---------------------------------------------------------------

namespace {

using Choices = std::vector<std::u16string>;
// The shared choice list of the true/false rows. Its length is also the range check for them:
// ApplyControlProperty refuses a value that is not below 2.
const Choices kTrueFalse = {u"True", u"False"};

// These short builders differ in the effect they give a row, and the effect tells
// SetStyleProperties how to read the value from the style and ApplyControlProperty how to write it
// back. A row with kEffNone has no style behind it; its stored value stays 0 when the style is
// read.
PropertyRow Cat(const char16_t* n) { return PropertyRow{n, kPropCategory, kEffNone, 0, 0, {}, {}, 0}; }
PropertyRow B(const char16_t* n, uint32_t bits) { return PropertyRow{n, kPropBool, kEffStyle, bits, bits, kTrueFalse, {}, 0}; }
// The inverted form: the row is true while its bits are clear. The tree view's Scroll row uses
// 0x2000, the bit of TVS_NOSCROLL, so a style without that bit shows True.
PropertyRow BC(const char16_t* n, uint32_t bits) { return PropertyRow{n, kPropBool, kEffStyleClear, bits, bits, kTrueFalse, {}, 0}; }
PropertyRow BX(const char16_t* n, uint32_t bits) { return PropertyRow{n, kPropBool, kEffExStyle, bits, bits, kTrueFalse, {}, 0}; }
// The row carries no bits of its own, because the same property lies on different bits in
// different classes; RowBits supplies them by control type.
PropertyRow CB(const char16_t* n) { return PropertyRow{n, kPropBool, kEffClassBit, 0, 0, kTrueFalse, {}, 0}; }
// The bits given here serve the default branch of SetStyleProperties. Without them a special row
// needs a case of its own there, or it reads as false.
PropertyRow SB(const char16_t* n, uint32_t bits = 0) { return PropertyRow{n, kPropBool, kEffSpecial, bits, bits, kTrueFalse, {}, 0}; }
PropertyRow SC(const char16_t* n, Choices c) { return PropertyRow{n, kPropChoice, kEffSpecial, 0, 0, std::move(c), {}, 0}; }
// The two lists run in parallel: choice i stands for the style value v[i] under the mask. They
// must have the same length, because ApplyControlProperty checks the index against the choices and
// then uses it on the values.
PropertyRow C(const char16_t* n, uint32_t mask, Choices c, std::vector<uint32_t> v) {
  return PropertyRow{n, kPropChoice, kEffChoice, 0, mask, std::move(c), std::move(v), 0};
}
PropertyRow Txt(const char16_t* n) { return PropertyRow{n, kPropText, kEffNone, 0, 0, {}, {}, 0}; }
PropertyRow Num(const char16_t* n) { return PropertyRow{n, kPropNumber, kEffNone, 0, 0, {}, {}, 0}; }

// For each type code, the numbers of the property rows it has. A row's place in its list is also
// its slot in the control's value array, and SetStyleProperties works through the rows in this
// order. The numbers are indexes into the table that InitControlPropertyTable builds, so both must
// be changed together.
const std::vector<int> kTypeRows[25] = {
    {},
    {18, 21, 26, 37, 47, 49, 56, 57, 70, 86, 88, 97, 101, 112, 121, 129, 130, 139, 143, 150, 155, 156, 158},
    {1, 18, 21, 26, 37, 47, 49, 51, 56, 57, 71, 86, 88, 97, 101, 112, 121, 122, 130, 148, 150, 155, 156, 158},
    {7, 13, 15, 19, 26, 48, 52, 55, 56, 75, 86, 88, 97, 101, 109, 115, 121, 130, 134, 137, 138, 141, 142, 143, 150,
     152, 155, 156, 158},
    {26, 30, 52, 54, 56, 62, 76, 86, 88, 97, 101, 107, 108, 115, 121, 123, 130, 131, 140, 146, 150, 155, 156, 158},
    {19, 26, 30, 48, 52, 56, 62, 64, 72, 86, 88, 97, 101, 115, 121, 130, 131, 133, 136, 140, 143, 144, 146, 149, 150,
     151, 155, 156, 158},
    {18, 21, 26, 37, 47, 49, 56, 70, 86, 88, 97, 101, 121, 130, 150, 155, 156, 158},
    {1, 18, 21, 26, 37, 47, 49, 51, 56, 57, 70, 86, 88, 97, 101, 112, 121, 125, 130, 150, 155, 156, 158},
    {7, 19, 21, 23, 26, 31, 32, 35, 56, 73, 74, 81, 86, 88, 95, 97, 100, 101, 118, 121, 130, 150, 155, 156, 158},
    {19, 23, 26, 27, 32, 56, 73, 83, 84, 87, 97, 100, 101, 121, 130, 150, 155, 156, 157, 158, 159},
    {2, 3, 77, 130, 150, 155, 156, 158},
    {16, 19, 26, 34, 56, 77, 82, 97, 101, 102, 104, 121, 130, 150, 155, 156, 158},
    {4, 12, 26, 56, 69, 77, 97, 101, 119, 121, 127, 130, 132, 145, 150, 155, 156, 158},
    {19, 26, 56, 77, 96, 97, 101, 121, 130, 150, 155, 156, 158},
    {26, 56, 86, 88, 97, 101, 121, 130, 150, 155, 156, 158},
    {5, 9, 19, 25, 26, 33, 52, 56, 60, 63, 65, 66, 78, 79, 86, 91, 94, 97, 101, 116, 121, 124, 130, 147, 150, 155,
     156, 158},
    {10, 19, 24, 26, 29, 33, 44, 45, 46, 50, 52, 53, 56, 61, 86, 88, 89, 93, 97, 101, 103, 106, 121, 130, 150, 155,
     156, 158},
    {19, 20, 26, 38, 40, 41, 42, 56, 58, 80, 86, 88, 90, 97, 98, 101, 105, 113, 121, 128, 130, 132, 135, 150, 155,
     156, 158},
    {11, 14, 19, 22, 26, 56, 97, 101, 121, 130, 150, 155, 156, 158},
    {7, 13, 15, 19, 26, 30, 48, 52, 56, 75, 86, 88, 97, 101, 115, 121, 130, 134, 137, 141, 142, 150, 152, 155, 156,
     158},
    {8, 26, 43, 52, 56, 85, 86, 88, 92, 97, 101, 110, 121, 130, 150, 155, 156, 158},
    {26, 28, 52, 56, 59, 67, 68, 86, 88, 97, 101, 117, 121, 130, 150, 155, 156, 158},
    {26, 52, 56, 86, 88, 97, 101, 121, 130, 150, 155, 156, 158},
    {6, 17, 26, 39, 56, 86, 88, 97, 101, 111, 114, 121, 126, 130, 150, 155, 156, 158},
    {21, 36, 99, 154, 156},
};

// For each type, the slot of every property row in a control's value array, with 255 for a row the
// type lacks. Before InitControlPropertyTable has run, the maps hold zeros, which would read as
// slot 0 instead of as missing.
std::array<std::array<uint8_t, kPropertyCount>, 25>& PropertyMaps() {
  static std::array<std::array<uint8_t, kPropertyCount>, 25> maps;
  return maps;
}

}  // namespace

// One table for the whole program. Names, bits and choices are the same for all controls, but the
// value field is shared too: it shows what SetPropertyValueQuiet or SetLinkedProperty wrote last,
// for whichever control that was. A control's own values are kept in its values_ array.
std::array<PropertyRow, kPropertyCount>& ControlPropertyTable() {
  static std::array<PropertyRow, kPropertyCount> table;
  return table;
}

// A code out of range gets the empty list of entry 0, so callers can loop over the result without
// a test.
const std::vector<int>& ControlTypeRows(int code) { return kTypeRows[code >= 0 && code < 25 ? code : 0]; }

// Adds the four position and size rows to a copy of the type's list. They have no slot in the
// value array, so GetPropertyValue returns 0 for them and their numbers have to come from the
// control's x, y, cx and cy.
std::vector<int> ControlPanelRows(int code) {
  std::vector<int> rows = ControlTypeRows(code);
  for (int row = 161; row <= 164; ++row) rows.push_back(row);
  return rows;
}

void InitControlPropertyTable() {
  static bool done = false;
  if (done) return;
  // The flag is set before the work starts, so later calls, one from each new control, cost just
  // this test.
  done = true;
  const Choices tf = kTrueFalse;
  // A row's position in this list is its number everywhere else: in kTypeRows, in RowBits and in
  // the cases of SetStyleProperties and ApplyControlProperty. The marks at every tenth row help
  // with counting. A new row inserted in the middle would shift all the numbers after it. Equal
  // names are separate rows because the same property has different bits or choices in different
  // classes.
  std::vector<PropertyRow> rows = {
      Cat(u"Appearance"),
      B(u"Act Like Push Button", 0x1000),
      C(u"Align", 0x6, {u"None", u"Top", u"Bottom"}, {0, 0x2, 0x4}),
      C(u"Align", 0x6, {u"None", u"Left", u"Right"}, {0, 0x2, 0x4}),
      C(u"Alignment", 0xC, {u"Unattached", u"Left", u"Right Align"}, {0, 0x8, 0x4}),
      C(u"Alignment", 0x800, {u"Top", u"Left"}, {0, 0x800}),
      C(u"Alignment", 0x87, {u"Default", u"Left", u"Top", u"Right", u"Bottom"}, {0x4, 0x81, 0x1, 0x83, 0x3}),
      SC(u"Align Text", {u"Left", u"Center", u"Right"}),
      B(u"Allow Edit", 0x10),
      B(u"Always Show Selection", 0x8),
      B(u"Always Show Selection", 0x20),  // 10
      B(u"Animation Transparent", 0x2),
      B(u"Arrow Keys", 0x20),
      B(u"Auto HScroll", 0x80),
      B(u"Auto Play", 0x4),
      B(u"Auto VScroll", 0x40),
      B(u"Auto Ticks", 0x1),
      B(u"Band Borders", 0x400),
      SB(u"Bitmap", 0x80),
      B(u"Border", 0x800000),
      B(u"Buttons", 0x100),  // 20
      Txt(u"Caption"),
      B(u"Center", 0x1),
      B(u"Center Image", 0x200),
      B(u"Check Boxes", 0x100),
      BX(u"Check Boxes", 0x4),
      BX(u"Client Edge", 0x200),
      SC(u"Color", {u"Black", u"Gray", u"White", u"Etched"}),
      B(u"Day States", 0x1),
      B(u"Disable Drag Drop", 0x10),
      CB(u"Disable No Scroll"),  // 30
      B(u"Don't Process Ampersands", 0x80),
      B(u"Dialog Frame", 0x400000),
      CB(u"Edit Labels"),
      B(u"Enable Selection Range", 0x20),
      SB(u"End Ellipsis", 0x4000),
      Txt(u"Extended Style"),
      B(u"Flat", 0x8000),
      B(u"Flat Buttons", 0x8),
      B(u"Fixed Order", 0x800),
      C(u"Focus", 0x9000, {u"Normal (Default)", u"On Button Down", u"Never"}, {0, 0x1000, 0x8000}),  // 40
      B(u"Force Icon Left", 0x10),
      B(u"Focus Label Left", 0x20),
      SC(u"Format", {u"Short Date", u"Short Date Century", u"Long Date", u"Time"}),
      B(u"Full Row Select", 0x1000),
      B(u"Has Buttons", 0x1),
      B(u"Has Lines", 0x2),
      C(u"Horizontal Alignment", 0x300, {u"Default", u"Left", u"Right", u"Center"}, {0, 0x100, 0x200, 0x300}),
      B(u"Horizontal Scroll", 0x100000),
      SB(u"Icon", 0x40),
      B(u"Info Tip", 0x800),  // 50
      B(u"Left Text", 0x20),
      BX(u"Left ScrollBar", 0x4000),
      B(u"Lines At Root", 0x4),
      SB(u"Lowercase", 0x4000),
      SB(u"Lowercase", 0x10),
      BX(u"Modal Frame", 0x1),
      B(u"Multiline", 0x2000),
      B(u"Multiline", 0x200),
      B(u"Multiselect", 0x2),
      B(u"No Column Header", 0x4000),  // 60
      B(u"No Even Height", 0x4000),
      CB(u"No Integral Height"),
      B(u"No Label Wrap", 0x80),
      B(u"No Redraw", 0x4),
      B(u"No Scroll", 0x2000),
      B(u"No Sort Header", 0x8000),
      B(u"No Today", 0x10),
      B(u"No Today Circle", 0x8),
      B(u"No Thousands", 0x80),
      B(u"Notify", 0x4000),  // 70
      B(u"Notify", 0x4000),
      B(u"Notify", 0x1),
      B(u"Notify", 0x100),
      SB(u"No Wrap"),
      B(u"Number", 0x2000),
      B(u"OEM Convert", 0x80),
      SC(u"Orientation", {u"Horizontal", u"Vertical"}),
      B(u"Owner Data", 0x1000),
      B(u"Owner Draw Fixed", 0x400),
      B(u"Owner Draw Fixed", 0x2000),  // 80
      SB(u"Path Ellipsis", 0x8000),
      C(u"Point", 0xC, {u"Both", u"Top/Left", u"Bottom/Right"}, {0x8, 0x4, 0}),
      B(u"Real Size Image", 0x800),
      B(u"Real Size Control", 0x40),
      B(u"Right Align", 0x20),
      BX(u"Right Align Text", 0x1000),
      B(u"Right Justify", 0x400),
      BX(u"Right To Left Reading", 0x2000),
      BC(u"Scroll", 0x2000),
      B(u"Scroll Opposite", 0x1),  // 90
      B(u"Share Image Lists", 0x40),
      B(u"Show None", 0x2),
      B(u"Single Expand", 0x400),
      B(u"Single Selection", 0x4),
      SB(u"Simple"),
      B(u"Smooth", 0x1),
      BX(u"Static Edge", 0x20000),
      C(u"Style", 0xC00, {u"Right Justify", u"Fixed Width", u"Ragged Right"}, {0, 0x400, 0x800}),
      Txt(u"Style"),
      B(u"Sunken", 0x1000),  // 100
      BX(u"Transparent", 0x20),
      BC(u"Tick Marks", 0x10),
      BC(u"Tooltips", 0x80),
      B(u"Tooltips", 0x100),
      B(u"Tooltips", 0x4000),
      B(u"Track Select", 0x200),
      C(u"Type", 0x3, {u"Simple", u"Dropdown", u"Drop List"}, {0x1, 0x2, 0x3}),
      SB(u"Uppercase", 0x2000),
      SB(u"Uppercase", 0x8),
      B(u"Use Spin Control", 0x1),  // 110
      B(u"Variable Height", 0x200),
      C(u"Vertical Alignment", 0xC00, {u"Default", u"Top", u"Bottom", u"Center"}, {0, 0x400, 0x800, 0xC00}),
      B(u"Vertical", 0x80),
      B(u"Vertical Gripper", 0x4000),
      B(u"Vertical ScrollBar", 0x200000),
      C(u"View", 0x3, {u"Icon", u"Small Icon", u"List", u"Report"}, {0, 0x2, 0x3, 0x1}),
      B(u"Week Numbers", 0x4),
      SB(u"Word Ellipsis", 0xC000),
      B(u"Wrap", 0x1),
      Cat(u"Behavior"),  // 120
      BX(u"Accept Files", 0x10),
      SB(u"Auto"),
      B(u"Auto", 0x40),
      B(u"Auto Arrange", 0x100),
      SB(u"Auto"),
      B(u"Auto Size", 0x2000),
      B(u"Auto Buddy", 0x10),
      B(u"Bottom", 0x2),
      SB(u"Default Button", 0x1),
      B(u"Disabled", 0x8000000),  // 130
      CB(u"Has Strings"),
      CB(u"Hot Track"),
      B(u"Multicolumn", 0x200),
      SB(u"Multiline", 0x4),
      B(u"Multi-select", 0x4),
      SB(u"No Data", 0x2000),
      B(u"No Hide Selection", 0x100),
      B(u"OEM Convert", 0x400),
      SB(u"Owner Draw"),
      C(u"Owner Draw", 0x30, {u"No", u"Fixed", u"Variable"}, {0, 0x10, 0x20}),  // 140
      B(u"Password", 0x20),
      B(u"Read Only", 0x800),
      B(u"Resizeable", 0x40000),
      C(u"Selection", 0x4808, {u"Single", u"Multiple", u"Extended", u"None"}, {0, 0x8, 0x800, 0x4000}),
      B(u"Set Buddy Integer", 0x2),
      CB(u"Sort"),
      C(u"Sort", 0x30, {u"None", u"Ascending", u"Descending"}, {0, 0x10, 0x20}),
      SB(u"Tri-state"),
      B(u"Use Tabstops", 0x80),
      B(u"Visible", 0x10000000),  // 150
      B(u"Want Key Input", 0x400),
      B(u"Want Return", 0x1000),
      Cat(u"Misc."),
      Txt(u"Class"),
      B(u"Group", 0x20000),
      Txt(u"ID"),
      PropertyRow{u"Image", kPropObject, kEffSpecial, 0, 0, {}, {}, 0},
      B(u"Tabstop", 0x10000),
      SC(u"Type", {u"Frame", u"Etched Horz", u"Etched Vert", u"Rectangle", u"Icon", u"Bitmap", u"Enhanced Metafile",
                   u"Owner Draw"}),
      Cat(u"Position"),  // 160
      Num(u"X Position"),
      Num(u"Y Position"),
      Num(u"Width"),
      Num(u"Height"),
  };
  auto& table = ControlPropertyTable();
  // The copy stops at the shorter of the two lengths, so a list that is out of step with
  // kPropertyCount cannot write past the table.
  for (int i = 0; i < kPropertyCount && i < static_cast<int>(rows.size()); ++i) table[i] = rows[i];
  for (int code = 0; code < 25; ++code) {
    auto& map = PropertyMaps()[code];
    // 255 marks a row as missing. It cannot collide with a slot, since the lists are far shorter
    // than that.
    map.fill(255);
    int index = 0;
    // The slot numbers count up in list order: for a scroll bar, whose list begins 2, 3, 77, row 2
    // gets slot 0, row 3 slot 1 and row 77 slot 2.
    for (int row : kTypeRows[code]) map[row] = static_cast<uint8_t>(index++);
  }
}

// Returns 0 for categories, texts and numbers, and ApplyControlProperty takes 0 to mean that there
// is no range to check.
int PropertyChoiceCount(int row) {
  if (row < 0 || row >= kPropertyCount) return 0;
  const PropertyRow& r = ControlPropertyTable()[row];
  // The image row has an empty choice list, so its two states are counted here. Without this line
  // its values would go unchecked.
  if (row == 157) return 2;  // none / a resource
  return static_cast<int>(r.choices.size());
}

// --- Control ---------------------------------------------------------------------

Control::Control(DialogForm* f, int code) : form(f), code_(code) {
  // The row maps must be ready before a property is looked up, and each control passes through
  // here. The code is used as an index without a test; CreateControl has already limited it to 1
  // to 24.
  InitControlPropertyTable();
  // One value per row in the type's list, all starting at 0. The size is fixed for the control's
  // life, as is the type code that the maps depend on.
  values_ = std::make_unique<int32_t[]>(kTypeRows[code].size());
}

Control::~Control() {
  if (SymbolEntry* e = GetSymbol()) {
    // The name is copied while the entry is still at hand, because the release below goes by name
    // and happens after the control has let go of the entry.
    std::u16string name = e->first;
    SetSymbol(nullptr);
    // A symbol that the control merely looked up, or the shared IDC_STATIC, was not registered by
    // it and is therefore not released.
    if (ownsSymbolUse) GetSymbolTable().ReleaseControlSymbol(name, form);
  }
}

// The edit state is created on first use, so controls that are never edited carry no more than an
// empty pointer.
ControlEditState& Control::Edit() {
  if (!edit_) edit_ = std::make_unique<ControlEditState>();
  return *edit_;
}

// Reading must not create the state, so an unedited control answers with one shared default
// object. A reference kept from here does not follow the control: after the first call of the
// other overload, the real state is a different object.
const ControlEditState& Control::Edit() const {
  static const ControlEditState kUnedited;
  return edit_ ? *edit_ : kUnedited;
}

ControlType& Control::GetType() const { return ControlTypeTable()[code_]; }
uint16_t Control::GetClassAtom() const { return kTypes[code_].atom; }
// A rich edit control reports the class name it was read with, so that a script naming another
// rich edit class is not silently changed to RichEdit20W.
std::u16string Control::GetClassName() const {
  if (code_ == kCtlRichEdit && !classAsRead.empty()) return classAsRead;
  return kTypes[code_].windowClass;
}
std::u16string Control::GetClassMacro() const { return kTypes[code_].macro; }
bool Control::HasCaption() const { return kTypes[code_].caption; }
// Buttons are added here although their table entry says false. The factory passes the table's
// flag to InitFromTemplate, so a new button still gets its default size of 50 by 14, while a
// caller asking this method is told that fitting is possible.
bool Control::CanFitToContents() const { return kTypes[code_].fit || code_ == kCtlButton; }

// For a button the answer depends on the type in the style and on whether an ID is registered. The
// factory asks before the ID exists and so gets a tab stop for a new button. Once registered, an
// owner-drawn button (type 0xB) gets 0x50000000, so its tab stop is not taken as implied and
// WriteStyleExpression names it with the common styles.
uint32_t Control::GetDefaultStyle() const {
  if (code_ == kCtlButton) {
    uint32_t t = style & 0xF;
    if (t == 1) return 0x50010001;
    if (t == 0 || !GetSymbol()) return 0x50010000;
    return 0x50000000;
  }
  return kTypes[code_].defaultStyle;
}

uint32_t Control::GetTypeStyleBits() const {
  if (code_ == kCtlButton) return GetDefaultStyle();
  return kTypes[code_].typeStyleBits;
}

// These types report no text for display, but text_ still holds what was read, and the script
// writers use it: it moves a list box, for example, to the CONTROL form.
std::u16string Control::GetText() const {
  switch (code_) {
    case kCtlAnimation: case kCtlDateTimePicker: case kCtlEdit: case kCtlHotKey: case kCtlIpAddress:
    case kCtlListBox: case kCtlListView: case kCtlMonthCalendar: case kCtlProgressBar: case kCtlRebar:
    case kCtlRichEdit: case kCtlSlider: case kCtlTab: case kCtlTreeView:
      return {};
    default:
      return displayText_;
  }
}

void Control::SetScriptText(std::u16string text) {
  // A text typed over an ordinal text replaces it.
  if (!text.empty()) textIsOrdinal_ = false;
  // The display text is derived from the script text and from wideText, so wideText has to be set
  // before this call. An empty text leaves the ordinal flag alone, which lets InitFromTemplate
  // clear the text first and then set the flag.
  text_ = std::move(text);
  displayText_ = ResourceTextOf(text_, wideText);
}

// Computes the size in dialog units that the text needs, with a fixed margin for each type. The
// widths are measured in pixels and converted through the form.
void Control::GetContentSize(int32_t& w, int32_t& h) const {
  DialogForm* f = form;
  // Without a form there is no font to convert by, and the pixel width is used as it is.
  auto toDu = [f](int px) { return f ? f->ToDialogX(px) : px; };
  switch (code_) {
    case kCtlButton:
      // 0x2000 is BS_MULTILINE. Two lines give a height of 2 * 8 + 6 = 22, and one line gives 14,
      // the same as the single-line branch.
      if (style & 0x2000) {
        int width = 0;
        int lines = MeasureMultilineText(displayText_, width);
        w = toDu(width) + 7;
        h = lines * 8 + 6;
      } else {
        w = toDu(GetTextWidth(text_)) + 5;
        h = 14;
      }
      return;
    case kCtlCheckBox: case kCtlRadioButton:
      // The extra 16 units leave room for the box or the circle beside the text.
      w = toDu(GetTextWidth(text_)) + 16;
      h = 10;
      return;
    case kCtlStaticText: {
      int width = 0;
      // The call returns the number of lines and puts the width of the widest one in its argument;
      // three lines give a height of 24.
      int lines = MeasureMultilineText(displayText_, width);
      w = toDu(width) + 1;
      h = lines * 8;
      return;
    }
    default:
      w = toDu(GetTextWidth(text_));
      h = f ? f->ToDialogY(f->baseHeight) : 8;
      return;
  }
}

// Property values.

bool Control::SupportsProperty(int row) const {
  if (row < 0 || row >= kPropertyCount) return false;
  // Both Align rows use the bits 0x2 and 0x4, and the direction decides which wording fits: a
  // vertical bar (0x1) offers Left and Right, a horizontal one Top and Bottom.
  if (code_ == kCtlScrollBar) {
    if (row == 2 && (style & 0x1)) return false;
    if (row == 3 && !(style & 0x1)) return false;
  }
  if (code_ == kCtlPicture && row == 27) {
    uint32_t t = style & 0x1F;  // Color: frames and rectangles only
    // The Color handler rewrites the whole type field, so for an icon or a bitmap a colour would
    // replace the very type it is shown with.
    if (!((t >= 4 && t <= 9) || t == 0x12)) return false;
  }
  return PropertyMaps()[code_][row] != 255;
}

// A row the type lacks reads as 0, which looks like a stored 0; SupportsProperty tells the two
// apart.
int32_t Control::GetPropertyValue(int row) const {
  if (row < 0 || row >= kPropertyCount) return 0;
  uint8_t i = PropertyMaps()[code_][row];
  return i == 255 ? 0 : values_[i];
}

// Stores the value and nothing more. The style stays as it is, so this suits values that were
// derived from the style; a change made by the user belongs in ApplyControlProperty.
void Control::SetPropertyValue(int row, int32_t value) {
  if (row < 0 || row >= kPropertyCount) return;
  uint8_t i = PropertyMaps()[code_][row];
  if (i != 255) values_[i] = value;
}

// Gives the bit of a row whose place depends on the class: Sort is 0x2 (LBS_SORT) in a list box
// and 0x100 (CBS_SORT) in a combo box. SetStyleProperties and ApplyControlProperty both ask here,
// so reading and writing stay in agreement. Other rows give 0, which changes nothing.
uint32_t Control::RowBits(int row) const {
  switch (row) {
    case 30: return code_ == kCtlListBox ? 0x1000 : code_ == kCtlRichEdit ? 0x2000 : 0x800;
    case 62: return code_ == kCtlListBox ? 0x100 : 0x400;
    case 146: return code_ == kCtlListBox ? 0x2 : 0x100;
    case 131: return code_ == kCtlListBox ? 0x40 : 0x200;
    case 132: return code_ == kCtlTab ? 0x40 : 0x100;
    case 33: return code_ == kCtlTreeView ? 0x8 : 0x200;
    default: return 0;
  }
}

namespace {
int32_t Bool(bool b) { return b ? kTrue : kFalse; }
}  // namespace

// Derives the value of every row in the type's list from a style and an extended style. The
// control's own style fields are not touched, so the caller sets those itself, as CreateControl
// does. Text and number rows are reset to 0.
void Control::SetStyleProperties(uint32_t s, uint32_t e) {
  const auto& table = ControlPropertyTable();
  uint32_t t = s & 0x1F;
  for (int row : kTypeRows[code_]) {
    const PropertyRow& r = table[row];
    int32_t v = 0;
    switch (r.effect) {
      case kEffStyle: v = Bool((s & r.bits) == r.bits); break;
      case kEffStyleClear: v = Bool((s & r.bits) == 0); break;
      case kEffExStyle: v = Bool((e & r.bits) == r.bits); break;
      case kEffClassBit: v = Bool((s & RowBits(row)) != 0); break;
      case kEffChoice:
        // The first value equal to the masked style wins. A combination that no choice stands for
        // leaves v at 0, the first choice.
        for (size_t i = 0; i < r.values.size(); ++i)
          if ((s & r.mask) == r.values[i]) {
            v = static_cast<int32_t>(i);
            break;
          }
        break;
      case kEffSpecial:
        switch (row) {
          case 7:
            // In a static control the alignment is the type number itself, so types above 2 show
            // as Left. An edit control has it in two bits, where the unused value 3 also counts as
            // Left.
            if (code_ == kCtlStaticText) v = t <= 2 ? static_cast<int32_t>(t) : 0;
            else v = (s & 3) == 3 ? 0 : static_cast<int32_t>(s & 3);
            break;
          case 74: v = Bool(t == 0xC); break;
          case 95: v = Bool(t == 0xB); break;
          case 35: v = Bool((s & 0x4000) != 0); break;
          case 81: v = Bool((s & 0x8000) != 0); break;
          case 27:
            // Frames and rectangles share the colour numbers: gray is type 5 as a rectangle and 8
            // as a frame, and both give 1. Black needs no test because it is the 0 at the end.
            v = (t == 5 || t == 8) ? 1 : (t == 6 || t == 9) ? 2 : (t >= 0x10 && t <= 0x12) ? 3 : 0;
            if (t >= 4 && t <= 6 && v == 3) v = 0;
            break;
          case 43:
            // The order matters, because the formats overlap: 0xC contains the 0x4 of the long
            // date and has to be tested first. A style with 0x9 set gives 3 (Time), one with 0x4
            // alone gives 2.
            v = (s & 0xC) == 0xC ? 1 : (s & 0x9) == 0x9 ? 3 : (s & 0x4) ? 2 : 0;
            break;
          case 77:
            switch (code_) {
              case kCtlSlider: v = (s & 0x2) ? 1 : 0; break;
              case kCtlProgressBar: v = (s & 0x4) ? 1 : 0; break;
              case kCtlScrollBar: v = (s & 0x1) ? 1 : 0; break;
              // The spin control is the odd one out: its bit 0x40 is UDS_HORZ, so a set bit means
              // horizontal.
              case kCtlSpin: v = (s & 0x40) ? 0 : 1; break;
              default: break;
            }
            break;
          // Auto and Tri-state together select one of four types: 2 is neither, 3 is automatic, 5
          // is three-state and 6 is both. The two rows are therefore each true for two types.
          case 122: v = Bool((s & 0xF) == 3 || (s & 0xF) == 6); break;
          case 148: v = Bool((s & 0xF) == 5 || (s & 0xF) == 6); break;
          case 125: v = Bool((s & 0xF) == 9); break;
          case 129: v = Bool((s & 0xF) == 1); break;
          case 139: v = Bool((s & 0xF) == 0xB); break;
          // The style does not tell which image a picture shows. CreateControl sets this row to 1
          // afterwards if it finds a reference, so it must run after this method.
          case 157: v = 0; break;
          case 159:
            // Turns the static type into the index of the Type choice: 0x3 is Icon (4), 0xE is
            // Bitmap (5). Types 4 to 6 are rectangles (3), and whatever remains, such as the
            // frames 7 to 9, is 0.
            v = t == 0x3 ? 4 : t == 0xE ? 5 : t == 0xF ? 6 : t == 0xD ? 7 : t == 0x10 ? 1 : t == 0x11 ? 2
                : (t >= 4 && t <= 6) ? 3 : 0;
            break;
          // Serves the special rows that have plain bits, such as Icon or Lowercase. The test for
          // zero bits is needed because (s & 0) == 0 would otherwise hold for every style.
          default: v = Bool((s & r.bits) == r.bits && r.bits != 0); break;
        }
        break;
      default: v = 0; break;
    }
    SetPropertyValue(row, v);
  }
}

// Brings both copies of a value up to date, the shared table's and the control's, without touching
// the style. The handlers use it when they have already set the style and a second change would
// undo it.
void Control::SetPropertyValueQuiet(int row, int32_t v) {
  if (row >= 0 && row < kPropertyCount) ControlPropertyTable()[row].value = v;
  SetPropertyValue(row, v);
}

// Changes another row as a consequence of the first, style included. The call re-enters
// ApplyControlProperty, which returns at once if the row is missing or has that value already, and
// this ends the chain between rows that exclude each other.
void Control::SetLinkedProperty(int row, int32_t v) {
  if (row >= 0 && row < kPropertyCount) ControlPropertyTable()[row].value = v;
  ApplyControlProperty(row, v);
}

// The entry point for changing a property: checks it, stores it and carries it into the style,
// along with the rows that depend on it. It does not update the value in the shared table for the
// row itself; SetLinkedProperty does that before calling here.
void Control::ApplyControlProperty(int row, int32_t v) {
  if (row < 0 || row >= kPropertyCount || PropertyMaps()[code_][row] == 255) return;
  // An equal value is taken as done. A caller that wants the style rebuilt all the same must first
  // store a different value, as PictureControl::OnTypeProperty does with -1.
  if (GetPropertyValue(row) == v) return;
  const PropertyRow& r = ControlPropertyTable()[row];
  // Values restored from settings, templates or undo are checked before
  // they index a choice list.
  int count = PropertyChoiceCount(row);
  if (count > 0 && (v < 0 || v >= count)) return;
  // Stored before the style changes, because the handlers below read rows back: Auto and Tri-state
  // read each other, and Color reads Type.
  SetPropertyValue(row, v);
  bool on = v == kTrue;
  auto setBits = [this](uint32_t bits, bool set) { style = set ? (style | bits) : (style & ~bits); };
  switch (r.effect) {
    case kEffStyle: setBits(r.bits, on); return;
    case kEffStyleClear: setBits(r.bits, !on); return;
    case kEffExStyle: exStyle = on ? (exStyle | r.bits) : (exStyle & ~r.bits); return;
    case kEffClassBit: setBits(RowBits(row), on); return;
    // The mask clears the old choice before the new one goes in. The index is valid because of the
    // range check above.
    case kEffChoice: style = (style & ~r.mask) | r.values[v]; return;
    case kEffSpecial: break;
    default: return;
  }
  switch (row) {
    case 7: case 74: case 95: OnAlignTextProperty(row, v); return;
    case 43: OnFormatProperty(v); return;
    case 77: OnOrientationProperty(v); return;
    case 157: OnImageProperty(v); return;
    case 159: OnTypeProperty(v); return;
    case 18: case 49: case 54: case 108: case 55: case 109: {
      static const int kPair[][2] = {{18, 49}, {49, 18}, {54, 108}, {108, 54}, {55, 109}, {109, 55}};
      for (const auto& p : kPair)
        if (p[0] == row && on) SetLinkedProperty(p[1], kFalse);
      // The partner has been switched off by now if this row went on. Switching a row off leaves
      // its partner alone, so both may be off, for instance neither Icon nor Bitmap.
      setBits(r.bits, on);
      return;
    }
    case 35: case 81: case 118:
      // Three rows share two bits: 0x4000 is End, 0x8000 is Path and both together are Word. With
      // Path set, switching End on gives 0xC000, so Word turns true as well; switching Word off
      // clears all three. They are therefore recomputed from the style.
      setBits(r.bits, on);
      SetPropertyValueQuiet(35, Bool((style & 0x4000) != 0));
      SetPropertyValueQuiet(81, Bool((style & 0x8000) != 0));
      SetPropertyValueQuiet(118, Bool((style & 0xC000) == 0xC000));
      return;
    case 27: {
      // The Type row decides whether the colour is that of a rectangle (3) or of a frame. White is
      // 0x6 in the first case and 0x9 in the second.
      int32_t type = GetPropertyValue(159);
      style &= ~0x1Fu;
      if (type == 3) {
        static const uint32_t kRect[] = {0x4, 0x5, 0x6};
        style |= kRect[v < 3 ? v : 0];  // no etched rectangle: black
      } else {
        static const uint32_t kFrame[] = {0x7, 0x8, 0x9, 0x12};
        style |= kFrame[v];
      }
      return;
    }
    case 122: case 148: {
      // Both rows are read back, the one just stored among them, and the type is built anew: Auto
      // with Tri-state gives 0x6, and taking Auto away leaves 0x5.
      bool autoOn = GetPropertyValue(122) == kTrue, tri = GetPropertyValue(148) == kTrue;
      style = (style & ~0xFu) | (autoOn && tri ? 0x6 : tri ? 0x5 : autoOn ? 0x3 : 0x2);
      return;
    }
    case 125: style = (style & ~0xFu) | (on ? 0x9 : 0x4); return;
    case 129:
      if (on) {
        // A plain push button alone becomes the default button; another type, such as owner draw,
        // keeps its number. Switching off likewise acts on type 1 alone.
        if ((style & 0xF) == 0) style |= 0x1;
      } else if ((style & 0xF) == 1) {
        style &= ~0x1u;
      }
      return;
    case 139:
      if (on) {
        // The default state goes first, since both properties live in the type field: 0x1 becomes
        // 0x0 and then 0xB. Switching owner draw off clears 0xB and leaves a plain push button.
        SetLinkedProperty(129, kFalse);
        style = (style & ~0xFu) | 0xB;
      } else {
        style &= ~0xBu;
      }
      return;
    case 134:
      if (on) {
        style |= 0x4;
        // A password edit control is single-line, so that row is switched off along with the
        // change.
        SetLinkedProperty(141, kFalse);
      } else {
        // Vertical auto scroll and the two scroll bars belong to a multiline control. They are
        // cleared through their rows, so that the values and the style bits change together.
        SetLinkedProperty(15, kFalse);
        SetLinkedProperty(48, kFalse);
        SetLinkedProperty(115, kFalse);
        style &= ~0x4u;
      }
      return;
    case 136:
      if (on) {
        // LBS_NODATA goes with a fixed owner-drawn list that neither keeps strings nor sorts, so
        // the three rows are brought in line first. Switching No Data off later does not restore
        // their old values.
        SetLinkedProperty(131, kFalse);
        SetLinkedProperty(140, 1);
        SetLinkedProperty(146, kFalse);
        style |= 0x2000;
      } else {
        style &= ~0x2000u;
      }
      return;
    default: return;
  }
}

void Control::OnAlignTextProperty(int row, int32_t v) {
  if (code_ == kCtlEdit || code_ == kCtlRichEdit) {
    // The low two bits hold the alignment in an edit control. The other bits of the low half mean
    // different things here and must stay.
    if (row == 7) style = (style & ~0x3u) | static_cast<uint32_t>(v);
    return;
  }
  if (code_ != kCtlStaticText) return;
  // Alignment, Simple and No Wrap are all values of one type field in a static control, so
  // choosing one discards the others.
  style &= ~0x1Fu;
  if (row == 7) {
    style |= static_cast<uint32_t>(v);
    // The other rows are updated quietly. A linked change would come back into this method and
    // clear the type that has just been set.
    SetPropertyValueQuiet(95, kFalse);
    SetPropertyValueQuiet(74, kFalse);
  } else if (v == kTrue) {
    style |= row == 95 ? 0xB : 0xC;
    SetPropertyValueQuiet(7, 0);
    // With No Wrap switched on for right-aligned text, type 0x2 becomes 0xC, Align Text shows Left
    // and Simple shows False. Switching either row off leaves type 0, left-aligned text.
    SetPropertyValueQuiet(row == 95 ? 74 : 95, kFalse);
  } else {
    SetPropertyValueQuiet(7, 0);
  }
}

void Control::OnOrientationProperty(int32_t v) {
  bool vertical = v == 1;
  switch (code_) {
    case kCtlSlider: style = vertical ? (style | 0x2) : (style & ~0x2u); break;
    case kCtlProgressBar: style = vertical ? (style | 0x4) : (style & ~0x4u); break;
    case kCtlScrollBar: style = vertical ? (style | 0x1) : (style & ~0x1u); break;
    // The bit means horizontal here, the reverse of the three types above, in line with how
    // SetStyleProperties reads it.
    case kCtlSpin: style = vertical ? (style & ~0x40u) : (style | 0x40); break;
    default: return;
  }
  // The control keeps its shape when it turns: a vertical scroll bar of 11 by 40 becomes a
  // horizontal one of 40 by 11. Types without a direction have returned before this.
  SwapWidthHeight();
}

void Control::OnFormatProperty(int32_t v) {
  static const uint32_t kFormat[] = {0, 0xC, 0x4, 0x9};
  // The mask 0xD covers the bits 0x1, 0x4 and 0x8 that the formats use and leaves 0x2, the Show
  // None bit, as it was.
  style = (style & ~0xDu) | kFormat[v];
  // Bit 0x1 belongs to the Time format (0x9) and is also the Use Spin Control row. Choosing Time
  // turns that row on, and choosing another format turns it off, so it is read back from the
  // style.
  SetPropertyValueQuiet(110, Bool((style & 0x1) != 0));
}

// Nothing to do in the base class: the picture control is the one type with this row, and it
// overrides the handler.
void Control::OnTypeProperty(int32_t) {}

void Control::SwapWidthHeight() {
  std::swap(cx, cy);
  UpdatePixelRect();
}

// Geometry.

void Control::UpdatePixelRect() {
  // A control without a form keeps its old pixel values. With one, this must be called after each
  // change of position or size, because the C code writer takes its coordinates from the pixel
  // fields.
  if (!form) return;
  px = form->ToPixelX(x);
  py = form->ToPixelY(y);
  pcx = form->ToPixelX(cx);
  pcy = form->ToPixelY(cy);
}

namespace {
bool IsNumericName(std::u16string_view name) {
  int c = ClassifyIdText(name);
  // The leading minus sign is tested separately so that a name such as -1 also counts as a number.
  return c == 1 || c == 2 || (!name.empty() && name[0] == u'-');
}
}  // namespace

// Finds the symbol for a control read from a script, trying in turn the shared IDC_STATIC, a
// number, a name with a given value, a new number for a name the dialog already uses, and a plain
// registration. The flag ownsSymbolUse records whether the destructor has a use to give back.
void Control::RegisterId(const ControlTemplate& t) {
  SymbolTable& table = GetSymbolTable();
  // IDC_STATIC is the shared -1 symbol unless the script gave it a value of
  // its own (a header that defines it as 101): the control keeps that value.
  std::u16string idName = t.idName;
  if (idName == u"IDC_STATIC") {
    if (t.idValue == -1 || t.idValue == 0) {
      SetSymbol(table.GetIdcStatic());
      return;
    }
    // From here on the control is handled under its number, for example 101, so the shared symbol
    // keeps its value of -1.
    idName = FormatInt(t.idValue);
  }
  if (IsNumericName(idName)) {
    // Numbers may repeat within a dialog (several controls with ID 0 or
    // 65535); they keep their number.
    if (SymbolEntry* e = table.AddControlSymbol(idName, form, t.idValue)) {
      SetSymbol(e);
      // The table may answer with the shared IDC_STATIC entry, which belongs to no single control
      // and must not be released by one.
      ownsSymbolUse = e != table.GetIdcStatic();
      return;
    }
    if (SymbolEntry* e = table.Find(idName)) {
      // The number is borrowed from an entry that exists already, so ownsSymbolUse is left unset.
      SetSymbol(e);
      return;
    }
  }
  if (t.idValueGiven) {
    // A name with the value the script gave it is kept as every compiler
    // reads it: a macro of 0, and one macro given to several controls of
    // the dialog, are not renumbered.
    SymbolEntry* known = table.Find(idName);
    if (known && known != table.GetIdcStatic() && known->second.value == t.idValue &&
        known->second.dialogUses.count(form)) {
      // Another use of the same name is added for this dialog. The control owns that use and
      // returns it, so deleting one of two controls with the same ID leaves the other one's use in
      // place.
      table.HoldControlSymbol(known, form);
      SetSymbol(known);
      ownsSymbolUse = true;
      return;
    }
    if (SymbolEntry* e = table.AddControlSymbol(idName, form, t.idValue, true)) {
      SetSymbol(e);
      ownsSymbolUse = e != table.GetIdcStatic();
      return;
    }
  }
  if (table.IsUsedByDialog(idName, form) && table.GetValue(idName) != -1) {
    std::u16string stem = idName;
    while (!stem.empty() && stem.back() >= u'0' && stem.back() <= u'9') stem.pop_back();
    // The trailing digits are stripped to find the stem: a second IDC_BUTTON12 gets a new number
    // after IDC_BUTTON. A name made of digits alone leaves nothing, and the type's own prefix
    // takes its place.
    if (stem.empty()) stem = GetType().idPrefix;
    if (SymbolEntry* e = table.AddNumberedControlSymbol(stem, form)) {
      SetSymbol(e);
      ownsSymbolUse = true;
    }
    return;
  }
  SymbolEntry* e = table.AddControlSymbol(idName, form, t.idValue);
  // The second attempt uses 0 when the template's value was not accepted.
  if (!e) e = table.AddControlSymbol(idName, form, 0);
  // Only a registered use is given back: a name merely looked up belongs to
  // the controls that registered it.
  ownsSymbolUse = e && e != table.GetIdcStatic();
  if (!e) e = table.Find(idName);
  SetSymbol(e);
}

// Completes a control from its template. The field hasIdName tells two cases apart: without a name
// the control is new and receives an ID, a default text and a sensible size; with one it was
// described before and is taken as given. The factory must have set the style-dependent state
// already, because IsTextUnquoted is asked here.
void Control::InitFromTemplate(const ControlTemplate& t, int32_t mw, int32_t mh, bool fit) {
  // -1 asks for a new serial number, which needs a form. Other numbers are kept, so a control
  // rebuilt from FillTemplate's result has the same serial as before.
  serial = t.serial == -1 && form ? form->NewSerial() : t.serial;
  style = t.style;
  exStyle = t.exStyle;
  SymbolTable& table = GetSymbolTable();
  const ControlType& type = GetType();
  if (!t.hasIdName) {
    // Types with this prefix (group box, static text, picture) share one symbol and get their
    // default text without a number.
    if (type.idPrefix == u"IDC_STATIC") {
      SetSymbol(table.GetIdcStatic());
      if (HasCaption()) SetScriptText(type.defaultText);
    } else {
      int k = 0;
      // The number chosen by the symbol table comes back in k and is added to the default text, so
      // with k = 3 a new button reads Button3.
      if (SymbolEntry* e = table.AddNumberedControlSymbol(type.idPrefix, form, &k)) {
        SetSymbol(e);
        ownsSymbolUse = true;
        if (HasCaption()) SetScriptText(type.defaultText + FormatInt(k));
      }
    }
    if (!HasCaption()) SetScriptText(type.defaultText);
  } else {
    // Must come before the text is set, because SetScriptText uses it to work out the display
    // text.
    wideText = t.wideText;
    if (t.textIsOrdinal && !IsTextUnquoted()) {
      SetScriptText(std::u16string());
      // The flag and the number follow the call that clears the text. For a picture whose text is
      // an image reference this whole step is passed over, and CreateControl sets the text at the
      // end.
      textIsOrdinal_ = true;
      textOrdinal_ = t.textOrdinal;
    } else if (!IsTextUnquoted()) {
      SetScriptText(t.text);
    }
    RegisterId(t);
  }
  helpId = t.helpId;
  creationData = t.creationData;
  // A control read from a script or template (or pasted, or restored by an
  // undo) keeps the size it was given, however small; only a new control
  // from the toolbox is sized to its type's default and minimum.
  int32_t px0 = t.x, py0 = t.y, w = t.cx, h = t.cy;
  // Both sides below the minimum is taken as a click without a drag. The control then gets its
  // full size, centred on the point: a button dropped at (100, 60) is 50 by 14 and starts at (75,
  // 53).
  if (!t.hasIdName && w < mw && h < mh) {
    if (fit && CanFitToContents()) {
      GetContentSize(w, h);
    } else {
      w = type.defaultWidth;
      h = type.defaultHeight;
    }
    px0 -= w / 2;
    py0 -= h / 2;
  }
  minWidth = mw;
  minHeight = mh;
  if (!t.hasIdName) {
    // Handles a drag that was too small in one direction: a button drawn 3 wide and 40 high
    // becomes 6 by 40.
    if (w < mw) w = mw;
    if (h < mh) h = mh;
  }
  x = px0;
  y = py0;
  cx = w;
  cy = h;
  flags = 0;
}

// The reverse of InitFromTemplate, used to describe the control so that it can be built again. The
// ordinal fields are written just when there is an ordinal, so the template should be a fresh one.
void Control::FillTemplate(ControlTemplate& t) const {
  t.type = static_cast<uint16_t>(code_);
  t.className = classAsRead;
  if (HasOrdinalText()) {
    t.textIsOrdinal = true;
    t.textOrdinal = textOrdinal_;
  }
  FillTemplateExtras(t);
  t.helpId = helpId;
  t.creationData = creationData;
  t.text = text_;
  t.wideText = wideText;
  // Marks the description as that of an existing control. Built from it, the control keeps its
  // text and its size, even one below the minimum.
  t.hasIdName = true;
  t.idName = GetName();
  t.x = x;
  t.y = y;
  t.cx = cx;
  t.cy = cy;
  t.style = style;
  t.exStyle = exStyle;
  // The value itself is not passed on. For IDC_STATIC, 0 leads RegisterId to the shared symbol.
  t.idValue = 0;
  t.serial = serial;
}

// --- Output ----------------------------------------------------------------------

namespace {

int WriteUnsigned(TextStream& s, int32_t v) { return WriteNumber(s, static_cast<uint32_t>(v)); }

void WriteRect(TextStream& s, const Control& c) {
  // A control left of or above the dialog's edge has a negative position.
  WriteText(s, FormatInt(c.x));
  WriteCommaSpace(s);
  WriteText(s, FormatInt(c.y));
  WriteCommaSpace(s);
  WriteUnsigned(s, c.cx);
  WriteCommaSpace(s);
  WriteUnsigned(s, c.cy);
}

// The number goes out with bits 0, as it stands for bits that have no name. The flag series is
// writer state shared by these functions: BeginFlagSeries starts it, and its written mask tells
// which bits have been covered.
void WriteHexName(TextStream& s, uint32_t bits) { WriteFlagName(s, 0, u"0x" + FormatHex32(bits)); }

using NameList = std::vector<std::pair<uint32_t, const char16_t*>>;

// A name is written when all of its bits are set, so values inside a number field need other
// handling: BS_CENTER, 0x300, would also match BS_LEFT and BS_RIGHT. The order of the list is the
// order of the output.
void WriteNames(TextStream& s, uint32_t style, const NameList& names) {
  for (const auto& [bits, name] : names)
    if ((style & bits) == bits && bits) WriteFlagName(s, bits, name);
}

const NameList kEditNames = {{0x1, u"ES_CENTER"}, {0x2, u"ES_RIGHT"}, {0x80, u"ES_AUTOHSCROLL"},
                             {0x40, u"ES_AUTOVSCROLL"}, {0x10, u"ES_LOWERCASE"}, {0x2000, u"ES_NUMBER"},
                             {0x8, u"ES_UPPERCASE"}, {0x4, u"ES_MULTILINE"}, {0x100, u"ES_NOHIDESEL"},
                             {0x400, u"ES_OEMCONVERT"}, {0x20, u"ES_PASSWORD"}, {0x800, u"ES_READONLY"},
                             {0x1000, u"ES_WANTRETURN"}};
const NameList kListBoxNames = {
    {0x1000, u"LBS_DISABLENOSCROLL"}, {0x100, u"LBS_NOINTEGRALHEIGHT"}, {0x4, u"LBS_NOREDRAW"},
    {0x40, u"LBS_HASSTRINGS"}, {0x200, u"LBS_MULTICOLUMN"}, {0x2000, u"LBS_NODATA"}, {0x10, u"LBS_OWNERDRAWFIXED"},
    {0x20, u"LBS_OWNERDRAWVARIABLE"}, {0x8, u"LBS_MULTIPLESEL"}, {0x800, u"LBS_EXTENDEDSEL"}, {0x4000, u"LBS_NOSEL"},
    {0x2, u"LBS_SORT"}, {0x80, u"LBS_USETABSTOPS"}, {0x400, u"LBS_WANTKEYBOARDINPUT"}, {0x1, u"LBS_NOTIFY"}};
const NameList kScrollNames = {{0x1, u"SBS_VERT"}, {0x2, u"SBS_LEFTALIGN"}, {0x10, u"SBS_SIZEGRIP"},
                               {0x4, u"SBS_BOTTOMALIGN"}, {0x8, u"SBS_SIZEBOX"}};
const NameList kSliderNames = {{0x1, u"TBS_AUTOTICKS"}, {0x2, u"TBS_VERT"}, {0x4, u"TBS_TOP"}, {0x8, u"TBS_BOTH"},
                               {0x10, u"TBS_NOTICKS"}, {0x100, u"TBS_TOOLTIPS"}, {0x20, u"TBS_ENABLESELRANGE"},
                               {0x40, u"TBS_FIXEDLENGTH"}, {0x200, u"TBS_REVERSED"}, {0x400, u"TBS_DOWNISLEFT"}};
const NameList kSpinNames = {{0x4, u"UDS_ALIGNRIGHT"}, {0x8, u"UDS_ALIGNLEFT"}, {0x20, u"UDS_ARROWKEYS"},
                             {0x80, u"UDS_NOTHOUSANDS"}, {0x40, u"UDS_HORZ"}, {0x1, u"UDS_WRAP"},
                             {0x10, u"UDS_AUTOBUDDY"}, {0x100, u"UDS_HOTTRACK"}, {0x2, u"UDS_SETBUDDYINT"}};
const NameList kProgressNames = {{0x1, u"PBS_SMOOTH"}, {0x4, u"PBS_VERTICAL"}};
// The list view's names come in two lists because WriteClassStyleNames puts the view type between
// them.
const NameList kListViewNames1 = {
    {0x800, u"LVS_ALIGNLEFT"}, {0x8, u"LVS_SHOWSELALWAYS"}, {0x200, u"LVS_EDITLABELS"},
    {0x4000, u"LVS_NOCOLUMNHEADER"}, {0x80, u"LVS_NOLABELWRAP"}, {0x2000, u"LVS_NOSCROLL"},
    {0x8000, u"LVS_NOSORTHEADER"}, {0x1000, u"LVS_OWNERDATA"}, {0x400, u"LVS_OWNERDRAWFIXED"},
    {0x40, u"LVS_SHAREIMAGELISTS"}, {0x4, u"LVS_SINGLESEL"}};
const NameList kListViewNames2 = {{0x100, u"LVS_AUTOARRANGE"}, {0x10, u"LVS_SORTASCENDING"},
                                  {0x20, u"LVS_SORTDESCENDING"}};
const NameList kTreeNames = {
    {0x1, u"TVS_HASBUTTONS"}, {0x2, u"TVS_HASLINES"}, {0x4, u"TVS_LINESATROOT"}, {0x8, u"TVS_EDITLABELS"},
    {0x10, u"TVS_DISABLEDRAGDROP"}, {0x20, u"TVS_SHOWSELALWAYS"}, {0x40, u"TVS_RTLREADING"},
    {0x80, u"TVS_NOTOOLTIPS"}, {0x100, u"TVS_CHECKBOXES"}, {0x200, u"TVS_TRACKSELECT"},
    {0x400, u"TVS_SINGLEEXPAND"}, {0x800, u"TVS_INFOTIP"}, {0x1000, u"TVS_FULLROWSELECT"},
    {0x2000, u"TVS_NOSCROLL"}, {0x4000, u"TVS_NONEVENHEIGHT"}, {0x8000, u"TVS_NOHSCROLL"}};
const NameList kTabNames = {
    {0x1, u"TCS_SCROLLOPPOSITE"}, {0x2, u"TCS_BOTTOM"}, {0x2, u"TCS_RIGHT"}, {0x4, u"TCS_MULTISELECT"},
    {0x8, u"TCS_FLATBUTTONS"}, {0x10, u"TCS_FORCEICONLEFT"}, {0x20, u"TCS_FORCELABELLEFT"}, {0x40, u"TCS_HOTTRACK"},
    {0x80, u"TCS_VERTICAL"}, {0x100, u"TCS_BUTTONS"}, {0x200, u"TCS_MULTILINE"}, {0x400, u"TCS_FIXEDWIDTH"},
    {0x800, u"TCS_RAGGEDRIGHT"}, {0x1000, u"TCS_FOCUSONBUTTONDOWN"}, {0x2000, u"TCS_OWNERDRAWFIXED"},
    {0x4000, u"TCS_TOOLTIPS"}, {0x8000, u"TCS_FOCUSNEVER"}};
const NameList kDateNames = {{0x1, u"DTS_UPDOWN"}, {0x2, u"DTS_SHOWNONE"}, {0x10, u"DTS_APPCANPARSE"},
                             {0x20, u"DTS_RIGHTALIGN"}};
const NameList kMonthNames = {{0x1, u"MCS_DAYSTATE"}, {0x2, u"MCS_MULTISELECT"}, {0x4, u"MCS_WEEKNUMBERS"},
                              {0x8, u"MCS_NOTODAYCIRCLE"}, {0x10, u"MCS_NOTODAY"}};
const NameList kAnimNames = {{0x1, u"ACS_CENTER"}, {0x2, u"ACS_TRANSPARENT"}, {0x4, u"ACS_AUTOPLAY"},
                             {0x8, u"ACS_TIMER"}};
// Indexed by the low four bits of the style. There are twelve names, so an index must be below 12.
const char16_t* const kButtonTypes[] = {u"BS_PUSHBUTTON", u"BS_DEFPUSHBUTTON", u"BS_CHECKBOX", u"BS_AUTOCHECKBOX",
                                        u"BS_RADIOBUTTON", u"BS_3STATE", u"BS_AUTO3STATE", u"BS_GROUPBOX",
                                        u"BS_USERBUTTON", u"BS_AUTORADIOBUTTON", u"BS_PUSHBOX", u"BS_OWNERDRAW"};
// Indexed by the low five bits of the style, with 0x12 (SS_ETCHEDFRAME) as the last valid index.
const char16_t* const kStaticTypes[] = {
    u"SS_LEFT", u"SS_CENTER", u"SS_RIGHT", u"SS_ICON", u"SS_BLACKRECT", u"SS_GRAYRECT", u"SS_WHITERECT",
    u"SS_BLACKFRAME", u"SS_GRAYFRAME", u"SS_WHITEFRAME", u"SS_USERITEM", u"SS_SIMPLE", u"SS_LEFTNOWORDWRAP",
    u"SS_OWNERDRAW", u"SS_BITMAP", u"SS_ENHMETAFILE", u"SS_ETCHEDHORZ", u"SS_ETCHEDVERT", u"SS_ETCHEDFRAME"};

}  // namespace

// Names the button-specific bits. The caller asks for the type with withType if the statement's
// keyword does not already give it.
void Control::WriteButtonClassNames(TextStream& s, uint32_t st, bool withType) {
  if (withType && (st & 0xF) < 12) WriteFlagName(s, st & 0xF, kButtonTypes[st & 0xF]);
  WriteNames(s, st, {{0x20, u"BS_LEFTTEXT"}, {0x40, u"BS_ICON"}, {0x80, u"BS_BITMAP"}, {0x1000, u"BS_PUSHLIKE"}});
  if (SupportsProperty(47)) {
    static const std::pair<uint32_t, const char16_t*> kH[] = {{0, nullptr}, {0x100, u"BS_LEFT"},
                                                             {0x200, u"BS_RIGHT"}, {0x300, u"BS_CENTER"}};
    // The alignment is taken from the stored property value, not from the style passed in, because
    // its two bits form a number from 0 to 3. The value must therefore agree with the style, which
    // ApplyControlProperty sees to. 0 is the default and has no name.
    int32_t v = GetPropertyValue(47);
    if (v > 0 && v < 4) WriteFlagName(s, kH[v].first, kH[v].second);
  }
  if (SupportsProperty(112)) {
    static const std::pair<uint32_t, const char16_t*> kV[] = {{0, nullptr}, {0x400, u"BS_TOP"},
                                                             {0x800, u"BS_BOTTOM"}, {0xC00, u"BS_VCENTER"}};
    int32_t v = GetPropertyValue(112);
    if (v > 0 && v < 4) WriteFlagName(s, kV[v].first, kV[v].second);
  }
  WriteNames(s, st, {{0x2000, u"BS_MULTILINE"}, {0x4000, u"BS_NOTIFY"}, {0x8000, u"BS_FLAT"}});
}

void Control::WriteClassStyleNames(TextStream& s, uint32_t st) {
  switch (code_) {
    case kCtlButton: case kCtlCheckBox: case kCtlRadioButton:
      // In the short form the keyword, such as AUTOCHECKBOX, gives the type, so it is named in the
      // CONTROL form alone.
      WriteButtonClassNames(s, st, controlForm_);
      return;
    case kCtlGroupBox:
      if (controlForm_) WriteFlagName(s, 0x7, u"BS_GROUPBOX");
      WriteNames(s, st, {{0x80, u"BS_BITMAP"}, {0x8000, u"BS_FLAT"}, {0x40, u"BS_ICON"}, {0x4000, u"BS_NOTIFY"},
                         {0x2000, u"BS_MULTILINE"}});
      WriteButtonClassNamesAlignmentOnly(s);
      return;
    case kCtlEdit: case kCtlRichEdit: WriteNames(s, st, kEditNames); return;
    case kCtlComboBox: {
      static const char16_t* const kKinds[] = {nullptr, u"CBS_SIMPLE", u"CBS_DROPDOWN", u"CBS_DROPDOWNLIST"};
      // The kind is a number in two bits: 3 is CBS_DROPDOWNLIST, not simple and dropdown together.
      // It is named in both forms, since COMBOBOX does not tell it.
      if (st & 3) WriteFlagName(s, st & 3, kKinds[st & 3]);
      WriteNames(s, st, {{0x40, u"CBS_AUTOHSCROLL"}, {0x200, u"CBS_HASSTRINGS"}, {0x10, u"CBS_OWNERDRAWFIXED"},
                         {0x20, u"CBS_OWNERDRAWVARIABLE"}, {0x800, u"CBS_DISABLENOSCROLL"}, {0x100, u"CBS_SORT"}});
      return;
    }
    case kCtlListBox: WriteNames(s, st, kListBoxNames); return;
    case kCtlStaticText: case kCtlPicture: {
      WriteNames(s, st, {{0x400000, u"WS_DLGFRAME"}});
      uint32_t t = st & 0x1F;
      // LTEXT, CTEXT and RTEXT give their type themselves.
      const bool byKeyword = code_ == kCtlStaticText && !controlForm_ && t <= 2;
      if (t <= 0x12 && !byKeyword) WriteFlagName(s, t, kStaticTypes[t]);
      WriteNames(s, st, {{0x200, u"SS_CENTERIMAGE"}, {0x80, u"SS_NOPREFIX"}, {0x100, u"SS_NOTIFY"},
                         {0x1000, u"SS_SUNKEN"}});
      // Word ellipsis consists of the two other ellipsis bits, so it is tested first; otherwise
      // 0xC000 would come out as two names.
      if ((st & 0xC000) == 0xC000) WriteFlagName(s, 0xC000, u"SS_WORDELLIPSIS");
      else WriteNames(s, st, {{0x4000, u"SS_ENDELLIPSIS"}, {0x8000, u"SS_PATHELLIPSIS"}});
      return;
    }
    case kCtlScrollBar: WriteNames(s, st, kScrollNames); return;
    case kCtlSlider: WriteNames(s, st, kSliderNames); return;
    case kCtlSpin: WriteNames(s, st, kSpinNames); return;
    case kCtlProgressBar: WriteNames(s, st, kProgressNames); return;
    case kCtlListView: {
      static const char16_t* const kViews[] = {u"LVS_ICON", u"LVS_REPORT", u"LVS_SMALLICON", u"LVS_LIST"};
      WriteNames(s, st, kListViewNames1);
      // Written even for type 0, so a list view's style expression has at least LVS_ICON in it.
      WriteFlagName(s, st & 3, kViews[st & 3]);
      WriteNames(s, st, kListViewNames2);
      return;
    }
    case kCtlTreeView: WriteNames(s, st, kTreeNames); return;
    case kCtlTab: WriteNames(s, st, kTabNames); return;
    case kCtlDateTimePicker:
      // The same order as in SetStyleProperties: the formats with two bits come before the one
      // whose bit they contain. For the Time format, bit 0x1 also matches DTS_UPDOWN in the list
      // below, which adds nothing to the value.
      if ((st & 0xC) == 0xC) WriteFlagName(s, 0xC, u"DTS_SHORTDATECENTURYFORMAT");
      else if ((st & 0x9) == 0x9) WriteFlagName(s, 0x9, u"DTS_TIMEFORMAT");
      else if (st & 0x4) WriteFlagName(s, 0x4, u"DTS_LONGDATEFORMAT");
      WriteNames(s, st, kDateNames);
      return;
    case kCtlMonthCalendar: WriteNames(s, st, kMonthNames); return;
    case kCtlAnimation: WriteNames(s, style, kAnimNames); return;
    default: return;
  }
}

void Control::WriteButtonClassNamesAlignmentOnly(TextStream& s) {
  if (SupportsProperty(47)) {
    static const std::pair<uint32_t, const char16_t*> kH[] = {{0, nullptr}, {0x100, u"BS_LEFT"},
                                                             {0x200, u"BS_RIGHT"}, {0x300, u"BS_CENTER"}};
    int32_t v = GetPropertyValue(47);
    if (v > 0 && v < 4) WriteFlagName(s, kH[v].first, kH[v].second);
  }
  if (SupportsProperty(112)) {
    static const std::pair<uint32_t, const char16_t*> kV[] = {{0, nullptr}, {0x400, u"BS_TOP"},
                                                             {0x800, u"BS_BOTTOM"}, {0xC00, u"BS_VCENTER"}};
    int32_t v = GetPropertyValue(112);
    if (v > 0 && v < 4) WriteFlagName(s, kV[v].first, kV[v].second);
  }
}

// Handles bits that a short statement supplies by itself. There a missing bit has to be cancelled:
// a PUSHBUTTON without a tab stop says NOT WS_TABSTOP, and one with it says nothing. In the
// CONTROL form nothing is supplied, so a bit that is present is named.
void Control::WriteImpliedFlags(TextStream& s, uint32_t implied, const NameList& names) {
  for (const auto& [bits, name] : names) {
    if (!(implied & bits)) continue;
    bool has = (style & bits) == bits;
    if (!controlForm_ && !has) WriteFlagName(s, 0, std::u16string(u"NOT ") + name);
    else if (controlForm_ && has) WriteFlagName(s, bits, name);
  }
}

void Control::WriteRcStyles(TextStream& s) {
  // WriteStyleExpression has removed these bits from its common names, so a bit that a keyword
  // implies has to be dealt with here or it would go unmentioned.
  uint32_t t = GetTypeStyleBits();
  switch (code_) {
    case kCtlButton: case kCtlCheckBox: WriteImpliedFlags(s, t, {{0x10000, u"WS_TABSTOP"}}); break;
    case kCtlEdit: WriteImpliedFlags(s, t, {{0x800000, u"WS_BORDER"}, {0x10000, u"WS_TABSTOP"}}); break;
    case kCtlListBox: WriteImpliedFlags(s, t, {{0x1, u"LBS_NOTIFY"}, {0x800000, u"WS_BORDER"}}); break;
    case kCtlStaticText: WriteImpliedFlags(s, t, {{0x20000, u"WS_GROUP"}}); break;
    default: break;
  }
  // 0x50000000 is WS_CHILD with WS_VISIBLE, which the caller has covered already.
  WriteClassStyleNames(s, style & ~0x50000000u);
}

// Writes the style and returns the length of what was written, from which the callers see whether
// a placeholder 0 is needed. It depends on controlForm_, which the statement writers set first.
int Control::WriteStyleExpression(TextStream& s) {
  // In the short form the style is an optional last operand and brings its own comma. In the
  // CONTROL form the caller has written the comma.
  BeginFlagSeries(controlForm_ ? u"" : u", ");
  // The expression is collected in a buffer because a name may have to be inserted at its start
  // afterwards.
  TextBuffer out;
  uint32_t st = style, t = GetTypeStyleBits(), f = st & ~t;
  if (code_ == kCtlCustom) {
    const auto* custom = static_cast<const CustomControl*>(this);
    if (custom->styleText.empty()) return 0;
    // A CONTROL statement adds WS_VISIBLE and WS_CHILD to what it is given:
    // a style without them says so, as for any other control.
    if (!(st & 0x10000000)) WriteFlagName(out, 0, u"NOT WS_VISIBLE");
    if (!(st & 0x40000000)) WriteFlagName(out, 0, u"NOT WS_CHILD");
    // A custom control's style is kept as text and written unchanged. Passing all bits as the mask
    // marks everything as covered.
    WriteFlagName(out, 0xFFFFFFFF, custom->styleText);
  } else {
    if (!(st & 0x10000000)) WriteFlagName(out, 0, u"NOT WS_VISIBLE");
    if (!(st & 0x40000000)) WriteFlagName(out, 0, u"NOT WS_CHILD");
    WriteNames(out, f,
               {{0x20000, u"WS_GROUP"}, {0x10000000, u"WS_VISIBLE"}, {0x10000, u"WS_TABSTOP"},
                {0x100000, u"WS_HSCROLL"}, {0x200000, u"WS_VSCROLL"}, {0x8000000, u"WS_DISABLED"},
                {0x800000, u"WS_BORDER"}, {0x40000, u"WS_SIZEBOX"}, {0x2000000, u"WS_CLIPCHILDREN"},
                {0x4000000, u"WS_CLIPSIBLINGS"}});
    WriteRcStyles(out);
    // Bits that no name has covered are added as one number, so a style that holds unknown bits
    // can be read back in full.
    uint32_t left = f & ~GetFlagSeries().written;
    if (left) WriteHexName(out, left);
  }
  std::u16string text = out.ToString();
  // windres gives LTEXT, CTEXT and RTEXT WS_GROUP only when they name no
  // style: a static text that has it and names one names it too.
  if (code_ == kCtlStaticText && !controlForm_ && (st & 0x20000) && text.size() > 2 &&
      text.find(u"WS_GROUP") == std::u16string::npos)
    text.insert(2, u"WS_GROUP | ");
  if (!controlForm_) {
    // windres gives RADIOBUTTON, AUTORADIOBUTTON and COMBOBOX WS_TABSTOP
    // (a combo box CBS_SIMPLE too) only when they name no style, and
    // STATE3 and AUTO3STATE WS_TABSTOP only then: those forms name the bit
    // either way, so that every compiler reads the same style.
    const uint32_t box = st & 0xF;
    // An empty text here means that the tab stop bit is clear, because for these two types a set
    // one would have been named above.
    if ((code_ == kCtlRadioButton || code_ == kCtlComboBox) && text.empty()) text = u", NOT WS_TABSTOP";
    if (code_ == kCtlCheckBox && (box == 5 || box == 6) && (st & 0x10000) && !text.empty() &&
        text.find(u"WS_TABSTOP") == std::u16string::npos)
      text.insert(2, u"WS_TABSTOP | ");
  }
  WriteText(s, text);
  return static_cast<int>(text.size());
}

// The caller must have started a flag series, since the leftover bits are computed from its mask.
// Returns the number of characters, 0 for a style without bits.
int WriteExStyleNames(TextStream& s, uint32_t e) {
  int before = 0;
  TextBuffer out;
  // The two edge bits together have a name of their own; it replaces the two single names.
  if ((e & 0x300) == 0x300) {
    WriteFlagName(out, 0x300, u"WS_EX_OVERLAPPEDWINDOW");
  } else {
    WriteNames(out, e, {{0x100, u"WS_EX_WINDOWEDGE"}, {0x200, u"WS_EX_CLIENTEDGE"}});
  }
  WriteNames(out, e,
             {{0x80, u"WS_EX_TOOLWINDOW"}, {0x8, u"WS_EX_TOPMOST"}, {0x1, u"WS_EX_DLGMODALFRAME"},
              {0x4, u"WS_EX_NOPARENTNOTIFY"}, {0x10, u"WS_EX_ACCEPTFILES"}, {0x20, u"WS_EX_TRANSPARENT"},
              {0x1000, u"WS_EX_RIGHT"}, {0x2000, u"WS_EX_RTLREADING"}, {0x4000, u"WS_EX_LEFTSCROLLBAR"},
              {0x10000, u"WS_EX_CONTROLPARENT"}, {0x20000, u"WS_EX_STATICEDGE"}, {0x40000, u"WS_EX_APPWINDOW"},
              {0x80000, u"WS_EX_LAYERED"}, {0x100000, u"WS_EX_NOINHERITLAYOUT"}, {0x400000, u"WS_EX_LAYOUTRTL"},
              {0x2000000, u"WS_EX_COMPOSITED"}, {0x8000000, u"WS_EX_NOACTIVATE"}});
  // Bits without a name are kept as a number: nothing of the style is lost.
  uint32_t left = e & ~GetFlagSeries().written;
  if (left) WriteHexName(out, left);
  std::u16string text = out.ToString();
  before = WriteText(s, text);
  return before;
}

int Control::WriteExStyleNamesFor(TextStream& s, uint32_t e) {
  if (code_ == kCtlCustom) {
    const auto* custom = static_cast<const CustomControl*>(this);
    WriteFlagName(s, 0xFFFFFFFF, custom->exStyleText);
    return static_cast<int>(custom->exStyleText.size());
  }
  return WriteExStyleNames(s, e);
}

void Control::WriteRcShortControlStatement(TextStream& s, std::u16string_view keyword) {
  // Sets the mode that the style writers read. It is set again for every statement, because the
  // same control may be written in the other form next.
  controlForm_ = false;
  // EDITTEXT, COMBOBOX, LISTBOX and SCROLLBAR have no text: a control of
  // theirs that has one is written in the form that keeps it. So is a text
  // given as an ordinal.
  if (GetType().forceControlStatement || (!HasCaption() && !text_.empty()) || HasOrdinalText()) {
    WriteRcControlStatement(s, GetClassMacro());
    return;
  }
  // Keyword and padding fill 16 columns, so the operands of successive statements line up.
  WritePadded(s, keyword, 16);
  if (HasCaption()) {
    if (IsTextUnquoted()) {
      WriteText(s, text_);
    } else {
      WriteScriptString(s, text_, wideText);
    }
    WriteCommaSpace(s);
  }
  WriteText(s, GetName());
  WriteCommaSpace(s);
  WriteRect(s, *this);
  int n = WriteStyleExpression(s);
  const bool help = WritesHelpId();
  if (exStyle || help) {
    // Operands are told apart by position, so an absent style needs a 0 before an extended style
    // or a help ID can follow. An edit control with its implied style, no extended style and help
    // ID 5 ends in ", 0, 0, 5".
    if (n == 0) WriteText(s, u", 0");
    BeginFlagSeries(u", ");
    if (WriteExStyleNamesFor(s, exStyle) == 0) WriteText(s, u", 0");
  }
  WriteRcHelpAndData(s);
}

// A help ID has a place just in the extended form of a dialog, so in a plain one it is kept but
// not written.
bool Control::WritesHelpId() const { return helpId != 0 && form && form->extended; }

void Control::WriteRcHelpAndData(TextStream& s) {
  if (WritesHelpId()) {
    WriteCommaSpace(s);
    WriteNumber(s, helpId);
  }
  if (creationData.empty()) return;
  // The creation data as a data block after the statement: words, and an
  // odd last byte as a one-byte narrow string.
  WriteBegin(s);
  WriteNewLine(s);
  const size_t size = creationData.size();
  for (size_t i = 0; i < size; i += 2) {
    if (i) {
      s.PutChar(u',');
      // The index counts bytes, so a new line begins after every eight words.
      if (i % 16 == 0) WriteNewLine(s);
      else s.PutChar(u' ');
    }
    if (i + 1 < size) {
      // The low byte comes first: the bytes 34 12 give 0x1234. Of the eight hex digits the last
      // four are kept.
      uint16_t word = static_cast<uint16_t>(creationData[i] | creationData[i + 1] << 8);
      WriteText(s, u"0x" + FormatHex32(word).substr(4));
    } else {
      WriteText(s, u"\"\\x" + FormatHex32(creationData[i]).substr(6) + u"\"");
    }
  }
  WriteEnd(s);
}

void Control::WriteRcControlStatement(TextStream& s, std::u16string_view classText) {
  // From here on the type and the implied styles are named in full, because the CONTROL keyword
  // supplies neither.
  controlForm_ = true;
  WritePadded(s, u"CONTROL", 16);
  if (IsTextUnquoted()) {
    WriteText(s, text_);
  } else if (HasOrdinalText()) {
    WriteNumber(s, OrdinalText());
  } else {
    WriteScriptString(s, text_, wideText);
  }
  WriteCommaSpace(s);
  WriteText(s, GetName());
  WriteCommaSpace(s);
  // Null for the other types, so that the class fields are read from a real custom control alone.
  const auto* custom = code_ == kCtlCustom ? static_cast<const CustomControl*>(this) : nullptr;
  if (custom && custom->className.empty() && custom->classAtom != 0) {
    // A class named by an ordinal with no name of its own: the number,
    // which the compilers and the reader take as that ordinal.
    WriteText(s, u"0x" + FormatHex32(custom->classAtom).substr(4));
  } else if (code_ == kCtlCustom || (code_ == kCtlRichEdit && classText == u"RICHEDIT_CLASS")) {
    // RICHEDIT_CLASS names "RichEdit20A" in a resource script (no UNICODE
    // there): the rich edit control's class is written as its text.
    WriteText(s, QuotedScriptText(code_ == kCtlCustom ? std::u16string(classText) : GetClassName()));
  } else {
    WriteText(s, classText);
  }
  WriteCommaSpace(s);
  // The style operand is required in this form, so an empty expression becomes 0.
  if (WriteStyleExpression(s) == 0) WriteText(s, u"0");
  WriteCommaSpace(s);
  WriteRect(s, *this);
  if (exStyle || WritesHelpId()) {
    WriteCommaSpace(s);
    // The comma has been written, so the series starts without one. The text is collected first
    // because an empty one has to become 0 to keep a following help ID in its place.
    BeginFlagSeries(u"");
    TextBuffer ex;
    WriteExStyleNamesFor(ex, exStyle);
    std::u16string text = ex.ToString();
    WriteText(s, text.empty() ? u"0" : text);
  }
  WriteRcHelpAndData(s);
}

// Chooses the statement by control type and by the type number in the style. A keyword is used
// where it expresses that type; the rest go out as CONTROL with the class name or its macro.
void Control::WriteRcStatement(TextStream& s) {
  uint32_t t = style & 0xF;
  switch (code_) {
    case kCtlButton:
      // Type 0xB (BS_OWNERDRAW) has no keyword, and PUSHBUTTON would stand for type 0.
      if (t == 0xB) WriteRcControlStatement(s, u"WC_BUTTON");
      else WriteRcShortControlStatement(s, t == 1 ? u"DEFPUSHBUTTON" : u"PUSHBUTTON");
      return;
    case kCtlCheckBox:
      WriteRcShortControlStatement(s, t == 3 ? u"AUTOCHECKBOX" : t == 5 ? u"STATE3" : t == 6 ? u"AUTO3STATE"
                                                                                         : u"CHECKBOX");
      return;
    case kCtlEdit: WriteRcShortControlStatement(s, u"EDITTEXT"); return;
    case kCtlComboBox: WriteRcShortControlStatement(s, u"COMBOBOX"); return;
    case kCtlListBox: WriteRcShortControlStatement(s, u"LISTBOX"); return;
    case kCtlGroupBox: WriteRcShortControlStatement(s, u"GROUPBOX"); return;
    case kCtlRadioButton: WriteRcShortControlStatement(s, t == 9 ? u"AUTORADIOBUTTON" : u"RADIOBUTTON"); return;
    case kCtlStaticText: {
      uint32_t st = style & 0x1F;
      // Keywords exist for the three alignments 0, 1 and 2. Simple and unwrapped text (0xB, 0xC)
      // need the type name, which the CONTROL form writes.
      if (st <= 2) WriteRcShortControlStatement(s, st == 0 ? u"LTEXT" : st == 1 ? u"CTEXT" : u"RTEXT");
      else WriteRcControlStatement(s, u"WC_STATIC");
      return;
    }
    case kCtlPicture:
      if ((style & 0x1F) == 0x3) WriteRcShortControlStatement(s, u"ICON");
      else WriteRcControlStatement(s, u"WC_STATIC");
      return;
    case kCtlScrollBar: WriteRcShortControlStatement(s, u"SCROLLBAR"); return;
    case kCtlCustom: WriteRcControlStatement(s, GetClassName()); return;
    default: WriteRcControlStatement(s, GetClassMacro()); return;
  }
}

// Writes the full style for C code, where no keyword implies a part of it, so WS_CHILD and
// WS_VISIBLE are named like other bits. The caller starts the flag series and writes 0 if the
// result is 0.
int Control::WriteWindowStyleNames(TextStream& s) {
  TextBuffer out;
  if (code_ == kCtlCustom) {
    WriteFlagName(out, 0xFFFFFFFF, static_cast<const CustomControl*>(this)->styleText);
  } else {
    uint32_t st = style;
    WriteNames(out, st,
               {{0x10000000, u"WS_VISIBLE"}, {0x40000000, u"WS_CHILD"}, {0x20000, u"WS_GROUP"},
                {0x10000, u"WS_TABSTOP"}, {0x100000, u"WS_HSCROLL"}, {0x200000, u"WS_VSCROLL"},
                {0x8000000, u"WS_DISABLED"}, {0x800000, u"WS_BORDER"}, {0x40000, u"WS_SIZEBOX"},
                {0x2000000, u"WS_CLIPCHILDREN"}, {0x4000000, u"WS_CLIPSIBLINGS"}, {0x400000, u"WS_DLGFRAME"}});
    // The mode is put back afterwards, so that writing C code does not change how a script
    // statement in progress is written.
    bool saved = controlForm_;
    controlForm_ = true;  // C code names the button type
    WriteClassStyleNames(out, st);
    controlForm_ = saved;
    uint32_t left = st & ~GetFlagSeries().written;
    if (left) WriteHexName(out, left);
  }
  std::u16string text = out.ToString();
  WriteText(s, text);
  return static_cast<int>(text.size());
}

// Writes a CreateWindowEx call and the message that sets its font. The variable's name is built
// from n and k, so 1 and 4 give hCtrl1_4, and the pair must be unique within the generated code.
// The operands follow the order of the function's parameters.
void Control::WriteControlCCode(TextStream& s, std::u16string_view parent, std::u16string_view font, int n, int k) {
  std::u16string var = u"hCtrl" + FormatInt(n) + u"_" + FormatInt(k);
  WriteText(s, u"HWND " + var + u" = CreateWindowEx(");
  BeginFlagSeries(u"");
  TextBuffer ex;
  if (code_ == kCtlCustom) WriteExStyleNamesFor(ex, exStyle);
  else WriteExStyleNames(ex, exStyle);
  std::u16string exText = ex.ToString();
  WriteText(s, exText.empty() ? u"0" : exText);
  WriteCommaSpace(s);
  // The class name is the template's text: a quote or a backslash in it
  // is escaped for C.
  if (code_ == kCtlCustom) WriteTextLiteral(s, EscapeForCString(EscapeForScript(GetClassName())));
  else WriteText(s, GetClassMacro());
  WriteCommaSpace(s);
  if (HasCaption()) WriteTextLiteral(s, CStringOfScriptText(text_, wideText));
  else WriteText(s, u"0");
  WriteCommaSpace(s);
  BeginFlagSeries(u"");
  if (WriteWindowStyleNames(s) == 0) WriteText(s, u"0");
  WriteCommaSpace(s);
  // These are the pixel values that UpdatePixelRect computed, since CreateWindowEx does not know
  // dialog units.
  WriteText(s, FormatInt(px) + u", " + FormatInt(py) + u", " + FormatInt(pcx) + u", " + FormatInt(pcy));
  WriteText(s, u", ");
  WriteText(s, parent);
  // For a child window the menu parameter carries the control ID, hence the cast.
  WriteText(s, u", (HMENU)");
  WriteText(s, GetName());
  WriteText(s, u", hInst, 0);\r\nSendMessage(" + var + u", WM_SETFONT, (WPARAM)");
  WriteText(s, font);
  WriteText(s, u", FALSE);\r\n");
}

// --- Types with state of their own ----------------------------------------------

bool PictureControl::IsTextUnquoted() const { return IsIconOrBitmap() && imageChosen && imageName.empty(); }

// Compares by the text's value in the symbol table, not by imageId, so it answers for a picture
// that names its icon by a symbol. The style must say icon; a bitmap with the same number does not
// count.
bool PictureControl::UsesIcon(int32_t value) const {
  return (style & 0x1F) == 0x3 && !text_.empty() && GetSymbolTable().GetValue(text_) == value;
}

bool PictureControl::UsesBitmap(int32_t value) const {
  return (style & 0x1F) == 0xE && !text_.empty() && GetSymbolTable().GetValue(text_) == value;
}

// Registers the picture as a user of the symbol that names its image, after giving up the one it
// held. If the name exists as a string name or with another value, nothing is registered, because
// the symbol would not stand for this image.
void PictureControl::UseImageSymbol(const std::u16string& name, uint16_t value) {
  ReleaseImageSymbol();
  SymbolEntry* e = GetSymbolTable().Find(name);
  if (e && (e->second.stringName || e->second.value != value)) return;
  // The name is remembered just on success, so that a release matches a registration that took
  // place.
  if (GetSymbolTable().AddItemSymbol(&name, this, value)) imageSymbol = name;
}

void PictureControl::ReleaseImageSymbol() {
  if (imageSymbol.empty()) return;
  std::u16string name = std::move(imageSymbol);
  // A string that was moved from has no certain content, so it is cleared explicitly. With the
  // member empty before the release, a second call does nothing.
  imageSymbol.clear();
  GetSymbolTable().ReleaseItemSymbol(name, this);
}

// Points the picture at an image under its new name. Either imageName or imageId holds the
// reference and the other is emptied: with a numeric symbol the name stays empty, and the text is
// then written without quotes.
void PictureControl::FollowImageName(const std::u16string& name, bool stringName, int32_t value) {
  ReleaseImageSymbol();
  imageName = stringName ? name : std::u16string();
  imageId = stringName ? 0 : static_cast<uint16_t>(value);
  imageChosen = true;
  SetScriptText(name);
}

void PictureControl::OnTypeProperty(int32_t v) {
  imageResource = nullptr;
  // The image reference survives when Frame is chosen and no image was set. In the other cases it
  // is dropped together with its symbol and text, since it belonged to the former type.
  bool keep = v == 0 && !imageChosen;
  if (!keep) {
    ReleaseImageSymbol();
    SetPropertyValueQuiet(157, 0);
    imageChosen = false;
    imageId = 0;
    imageName.clear();
    SetScriptText({});
  }
  style &= ~0x1Fu;
  switch (v) {
    case 0: case 3: {
      int32_t color = GetPropertyValue(27);
      // The stored colour is made different on purpose. ApplyControlProperty skips equal values,
      // and the type field has just been cleared, so without this step an unchanged colour would
      // leave the type at 0. A gray frame (0x8, colour 1) turned into a rectangle becomes 0x5.
      SetPropertyValue(27, -1);
      // Etched exists for frames alone, so a rectangle falls back to black.
      if (v == 3 && color > 2) color = 0;
      SetLinkedProperty(27, color < 0 ? 0 : color);
      break;
    }
    // An etched line is as thin as the grid allows: a horizontal one gets height 1, a vertical one
    // width 1.
    case 1: style |= 0x10; cy = 1; break;
    case 2: style |= 0x11; cx = 1; break;
    case 4: style |= 0x3; break;
    case 5: style |= 0xE; break;
    case 6: style |= 0xF; break;
    case 7: style |= 0xD; break;
    default: break;
  }
  UpdatePixelRect();
}

void PictureControl::OnImageProperty(int32_t v) {
  imageResource = nullptr;
  // The value 1 just drops the resolved resource; the reference itself is set elsewhere. The value
  // 0 removes the reference and the symbol use.
  if (v == 0) {
    ReleaseImageSymbol();
    imageName.clear();
    imageId = 0;
    imageChosen = false;
    ResolveImage();
  }
}

namespace {
PictureImageResolver& ImageResolver() {
  static PictureImageResolver resolver = nullptr;
  return resolver;
}
}  // namespace

// Installs one function for all pictures. Null switches the lookup off.
void SetPictureImageResolver(PictureImageResolver resolver) { ImageResolver() = resolver; }

void PictureControl::ResolveImage() {
  // Without a resolver (or a match) the reference stays as read and the
  // built-in image stands for it.
  imageResource = nullptr;
  // The resolver receives the control itself. It is called just for an icon or bitmap that has a
  // name or a nonzero number.
  if (ImageResolver() && IsIconOrBitmap() && (!imageName.empty() || imageId != 0)) ImageResolver()(*this);
  // A macro name stays the text only while the symbol table can write it
  // back with the image's value; otherwise the number is written.
  if (IsTextUnquoted() && imageId != 0 && ClassifyIdText(text_) != 1) {
    SymbolEntry* e = GetSymbolTable().Find(text_);
    // If the image has number 101 and its macro is gone or now means 102, the text becomes 101, so
    // the script still refers to the same image.
    if (!e || e->second.stringName || e->second.value != imageId) SetScriptText(FormatUnsigned(imageId));
  }
}

void PictureControl::ApplyImageSize(int32_t pixelWidth, int32_t pixelHeight) {
  if (!form) return;
  // The pixel size is converted to whole dialog units, and the pixel rectangle is then computed
  // back from them, so it may differ slightly from the size passed in.
  cx = form->ToDialogX(pixelWidth);
  cy = form->ToDialogY(pixelHeight);
  UpdatePixelRect();
}

void CustomControl::SetStyleProperties(uint32_t st, uint32_t ex) {
  Control::SetStyleProperties(st, ex);
  // A custom control is written from these texts, so they are renewed whenever the properties are
  // derived from a style: 0x50020000 becomes the text 0x50020000.
  styleText = u"0x" + FormatHex32(st);
  exStyleText = u"0x" + FormatHex32(ex);
}

// --- Factory ---------------------------------------------------------------------

std::unique_ptr<Control> CreateControl(DialogForm* form, ControlTemplate& t) {
  int code = t.type;
  // Code 0 is the pointer, which is no control. The check also guards the table index below, and
  // the caller must expect a null result.
  if (code < 1 || code > 24) return nullptr;
  const TypeInfo& info = kTypes[code];
  std::unique_ptr<Control> c;
  if (code == kCtlPicture) c = std::make_unique<PictureControl>(form);
  else if (code == kCtlCustom) c = std::make_unique<CustomControl>(form);
  else c = std::make_unique<Control>(form, code);
  if (code == kCtlCustom) {
    auto* custom = static_cast<CustomControl*>(c.get());
    // The class is copied before the rest because a custom control has no fixed one; the writers
    // use the atom when the name is empty.
    custom->className = t.className;
    custom->classAtom = t.classAtom;
  }
  if (code == kCtlRichEdit && ControlTypeFromClass(t.className, t.style) == kCtlRichEdit)
    c->classAsRead = t.className;
  if (!t.hasIdName) {
    uint32_t def = c->GetDefaultStyle();
    // A new control's style is built from the defaults, and the template's own style is mixed in
    // for the few types that allow it. The template is changed in place, since InitFromTemplate
    // reads the style from it again.
    t.style = (info.templateStyle ? t.style : 0) | def | info.newStyleBits;
    if (info.setsExStyle) t.exStyle = c->GetDefaultExStyle();
  }
  // A spin drawn from the toolbox is 11 wide; one read from a file keeps its size.
  if (code == kCtlSpin && !t.hasIdName && t.cx != -1) t.cx = 11;
  // The style goes in first, because the steps below ask the control what kind it is:
  // IsTextUnquoted depends on it for a picture.
  c->style = t.style;
  c->exStyle = t.exStyle;
  c->SetStyleProperties(t.style, t.exStyle);
  if (code == kCtlPicture) {
    auto* p = static_cast<PictureControl*>(c.get());
    // A reference to an image: a name, a symbol or an ordinal.
    if (!t.text.empty()) {
      SymbolEntry* e = GetSymbolTable().Find(t.text);
      if (p->IsIconOrBitmap() && t.textOrdinal != 0 && ClassifyIdText(t.text) != 1) {
        // A macro of the script names the image (ICON IDI_APP): its value is
        // the reference and its name the text written back.
        p->imageId = t.textOrdinal;
        p->imageChosen = true;
        p->UseImageSymbol(t.text, t.textOrdinal);
      } else if (p->IsIconOrBitmap() && e && !e->second.stringName && e->second.value != -1) {
        // No ordinal came with the text, but the symbol table knows the name as a number, so that
        // number becomes the reference.
        p->imageId = static_cast<uint16_t>(e->second.value);
        p->imageChosen = true;
      } else if (p->IsIconOrBitmap() && ClassifyIdText(t.text) == 1) {
        p->imageId = static_cast<uint16_t>(ParseInt(t.text));
        p->imageChosen = true;
      } else {
        // What is left is the name of a resource. For types other than icon and bitmap the text is
        // stored as well, but no image counts as chosen.
        p->imageName = t.text;
        p->imageChosen = p->IsIconOrBitmap();
      }
    } else if (t.textOrdinal != 0) {
      p->imageId = t.textOrdinal;
      p->imageChosen = true;
      // A bare ordinal also becomes the text, so the statement can be written with the number in
      // place of a name.
      t.text = FormatUnsigned(t.textOrdinal);
    }
    // Done after SetStyleProperties, which sets this row to 0.
    if (p->imageChosen) p->SetPropertyValue(157, 1);
  }
  c->InitFromTemplate(t, info.minW, info.minH, info.fit);
  if (code == kCtlPicture) {
    auto* p = static_cast<PictureControl*>(c.get());
    // InitFromTemplate leaves an unquoted text alone, so the image's name or number is set here.
    if (p->IsTextUnquoted()) p->SetScriptText(t.text);
  }
  return c;
}

std::u16string EscapeForScript(std::u16string_view plain) { return EncodeScriptText(plain); }

std::u16string CStringOfScriptText(std::u16string_view scriptText, bool wide) {
  // The script's own escapes can serve as C escapes unless a narrow text contains high numeric
  // ones. Such a text is first decoded to its characters and encoded again, so that the C string
  // stands for the characters and not for the bytes of a code page.
  if (wide || !HasHighNumericEscape(scriptText)) return EscapeForCString(scriptText);
  return EscapeForCString(EncodeScriptText(ResourceTextOf(scriptText, false)));
}

// Expects script text, in which a backslash starts an escape. Plain text has to go through
// EscapeForScript first, as WriteControlCCode does with a class name.
std::u16string EscapeForCString(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    if (ch == u'\\' && i + 1 < text.size()) {
      // A script's \a is 8, C's is 7: C spells 8 \b.
      out += ch;
      // The escape is consumed as a pair, so its second character is not looked at again: a
      // backslash with a quote stays as it is, while a bare quote gets a backslash.
      ++i;
      out += text[i] == u'a' ? u'b' : text[i];
    } else if (ch == u'\\') {
      // A backslash at the very end has no partner and is doubled, because alone it would escape
      // the closing quote of the C string.
      out += u"\\\\";
    } else if (ch == u'"') {
      out += u"\\\"";
    } else if (ch == u'\n') {
      out += u"\\n";
    } else if (ch == u'\r') {
      out += u"\\r";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace dlg
