// Every page of the properties pane, row by row (see page_tables.h).
#include "ide/designer/properties/page_tables.h"

namespace formprops {

// The header declares these four arrays extern. Without that declaration, const objects at
// namespace scope would be local to this file, so the include has to stay for other files to link
// to them.
const char16_t kMenuActionName[] = u"菜单操作";
// The %d takes an integer, so text made from this format differs per item, for example 子菜单3 for 3.
// Compare group names with the formatted result, not with this string.
const char16_t kMenuItemGroupFormat[] = u"子菜单%d";
const char16_t kYesText[] = u"是";
const char16_t kNoText[] = u"否";

namespace {

// Takes the array by reference, so N is deduced from the declaration and a plain pointer does not
// compile. The table sizes below follow their initialisers when a row is added or removed.
template <class T, int N>
constexpr int Count(const T (&)[N]) { return N; }

// Base of every row maker: it sets the three common fields and leaves the rest at the defaults in
// RowDef. A row that gets no binding therefore keeps Field::kNone and Then::kNothing, so it is
// shown but stores nothing. Every RowDef member needs a default initialiser, because before C++20
// a constexpr function may not declare a variable with uninitialised members.
constexpr RowDef Row(const char16_t* name, const char16_t* help, RowKind kind) {
  RowDef r;
  r.name = name;
  r.help = help;
  r.kind = kind;
  return r;
}

// --- Row makers by kind -------------------------------------------------------

constexpr RowDef Txt(const char16_t* name, const char16_t* help) { return Row(name, help, RowKind::kText); }

// The limits apply to the spin control and are part of the row, so rows editing similar values can
// differ. The button's margins accept -1, for instance, while control widths start at 0.
constexpr RowDef Num(const char16_t* name, const char16_t* help, int32_t min, int32_t max) {
  RowDef r = Row(name, help, RowKind::kNumber);
  r.min = min;
  r.max = max;
  return r;
}

// Leaves min and max both at 0. For this kind they are not limits, and reading them as a range
// would reject every value except 0.
constexpr RowDef NumNoSpin(const char16_t* name, const char16_t* help) {
  return Row(name, help, RowKind::kNumberNoSpin);
}

// unsetYes matters only while the stored value is negative. A window whose border member is -1
// shows 是, because its row passes true, while a stored 0 or 1 speaks for itself.
constexpr RowDef YN(const char16_t* name, const char16_t* help, bool unsetYes) {
  RowDef r = Row(name, help, RowKind::kYesNo);
  r.unsetYes = unsetYes;
  return r;
}

// Keeps a pointer to the list, not a copy, so the choices must be an array that lives as long as
// the tables, like the namespace-scope lists below. N supplies the count, so a list can grow
// without touching its rows.
template <int N>
constexpr RowDef Ch(const char16_t* name, const char16_t* help, const Choice (&choices)[N], const char16_t* initial) {
  RowDef r = Row(name, help, RowKind::kChoice);
  r.choices = choices;
  r.choiceCount = N;
  // This is the label of a choice, not its code or position. For kAlignH it is 居中, whose code is
  // 2. When a label in a list is reworded, the rows that name it here must change with it.
  r.initial = initial;
  return r;
}

// sysColour is a number for GetSysColor, not a colour value. The row shows that system colour
// while the node's own colour is unset, so the display follows the user's Windows theme.
constexpr RowDef Col(const char16_t* name, const char16_t* help, uint32_t sysColour) {
  RowDef r = Row(name, help, RowKind::kColour);
  r.colour = sysColour;
  return r;
}

constexpr RowDef FixedCol(const char16_t* name, const char16_t* help, uint32_t rgb) {
  RowDef r = Col(name, help, rgb);
  // Switches the meaning of the colour field from a system colour number to a literal COLORREF.
  // Without the flag, pure red, which is 255, would be looked up as system colour number 255.
  r.fixedColour = true;
  return r;
}

// The filter holds pairs of description and pattern separated by bars and closed by a double bar,
// as MFC file dialogs expect. The extension is written without its dot.
constexpr RowDef FileRow(const char16_t* name, const char16_t* help, const char16_t* ext, const char16_t* filter) {
  RowDef r = Row(name, help, RowKind::kFile);
  r.ext = ext;
  r.filter = filter;
  return r;
}

// Packs in COLORREF order, with red in the low byte: Rgb(255, 0, 0) gives 0x0000FF and Rgb(0, 0,
// 255) gives 0xFF0000. The parts are not masked, so each must be within 0 to 255 or it spills into
// the next one.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// --- Bindings -----------------------------------------------------------------

// A window row: its node member and what follows the store.
constexpr RowDef W(RowDef r, int32_t CWndNode::*member, Then then, int32_t index = 0) {
  // The field tag says which of the member pointers is the valid one. The binders set both
  // together, and the other pointers stay null, so code reading a row must look at the tag before
  // it follows a pointer.
  r.field = Field::kWindowInt;
  r.wndInt = member;
  r.then = then;
  // Only kWindowProperty uses the number, as the argument of ApplyWindowProperty. The other window
  // actions are complete in themselves and leave it at 0.
  r.index = index;
  return r;
}
// Text counterpart of W. It takes no index because the actions paired with text members, the icon
// and the background picture, need no property number.
constexpr RowDef WText(RowDef r, CWString CWndNode::*member, Then then) {
  r.field = Field::kWindowText;
  r.wndText = member;
  r.then = then;
  return r;
}
// Same scheme for members of the control node. The index is the argument of the control's
// ApplyProperty, a numbering separate from the window's: 11 is the enabled state here but the
// width in the window table.
constexpr RowDef C(RowDef r, int32_t CControlNode::*member, Then then, int32_t index = 0) {
  r.field = Field::kControlInt;
  r.ctlInt = member;
  r.then = then;
  r.index = index;
  return r;
}
// A kind row: field `field` of the kind block; ApplyProperty(index), or
// NotifyChanged alone for index -1.
constexpr RowDef F(int field, RowDef r, int32_t index) {
  r.field = Field::kKind;
  // Selects a value within the control's kind block, independently of the row's place in the
  // table. Changing it makes the row read and write a different stored value, even if the row
  // itself does not move.
  r.kindField = field;
  // Two outcomes from one argument: F(0, row, 25) becomes kApplyProperty with index 25, while F(0,
  // row, kNotifyOnly) becomes kNotify with index 0. The negative marker never reaches the finished
  // row.
  r.then = index < 0 ? Then::kNotify : Then::kApplyProperty;
  r.index = index < 0 ? 0 : index;
  return r;
}
// Must stay negative, since F tests only the sign. Zero would turn these rows into
// ApplyProperty(0) calls.
constexpr int32_t kNotifyOnly = -1;

// Read-only and with no follow-up action. The text comes from the control's type text at display
// time, so one row serves every control page.
constexpr RowDef TypeRow() {
  RowDef r = Txt(u"控件类型", u"指示控件的类型");
  r.readOnly = true;
  r.dataValue = 1;
  r.field = Field::kTypeText;
  return r;
}
// The kind's name row. A rename changes what the form text and the
// handlers are written under, so the document becomes modified.
constexpr RowDef NameRow(const char16_t* name, const char16_t* help) {
  RowDef r = Txt(name, help);
  r.dataValue = 1;
  r.field = Field::kName;
  r.then = Then::kMarkModified;
  return r;
}
// Property 1 starts a run shared by the control pages: title 1, border style 2, border colour 3
// and parent skin 4, then position and size from 5 to 8. Kind-specific numbers start at 24.
constexpr RowDef TitleRow(const char16_t* help) {
  RowDef r = Txt(u"标题", help);
  r.field = Field::kCaption;
  r.then = Then::kApplyProperty;
  r.index = 1;
  return r;
}
// Kinds without a text keep 标题 in its place, disabled and empty.
constexpr RowDef TitlePlaceholder() {
  RowDef r = Txt(u"标题", u"");
  r.readOnly = true;
  return r;
}
// The choice list is a parameter because each kind supports its own set of borders, while the
// stored member and property 2 are the same for all of them.
template <int N>
constexpr RowDef BorderRow(const char16_t* help, const Choice (&choices)[N]) {
  RowDef r = C(Ch(u"边框风格", help, choices, u"默认"), &CControlNode::border, Then::kApplyProperty, 2);
  // An upper bound on the search when an edit is applied, separate from choiceCount. The longest
  // border list has five entries, so the bound itself hides none of them; a list of more than
  // seven would need it raised.
  r.searchLimit = 7;
  return r;
}
constexpr RowDef BorderColourRow(const char16_t* help) {
  // An unset border colour shows the button shadow colour on every control page, whatever the
  // kind's text colour falls back to.
  return C(Col(u"边框颜色", help, kColourBtnShadow), &CControlNode::borderColour, Then::kApplyProperty, 3);
}
constexpr RowDef ParentSkinRow(const char16_t* help) {
  // Passes false, so a control whose parentSkin is still negative shows 否.
  return C(YN(u"父皮肤", help, false), &CControlNode::parentSkin, Then::kApplyProperty, 4);
}

// --- Choice lists ---------------------------------------------------------------

const Choice kBorderButton[] = {{u"默认", 0}, {u"凸起", 4}, {u"扁平", 6}, {u"浮起", 7}};
// Border codes are not positions in the list. In kBorderButton above, 凸起 is the second entry but
// stands for 4, so a stored code has to be found by searching the row's own list and cannot be
// used as a subscript.
const Choice kBorderPlain[] = {{u"默认", 0}, {u"无边框", 1}};
const Choice kBorderClientFrame[] = {{u"默认", 0}, {u"客户区", 3}, {u"框架", 5}};
// The order here is only the order of the drop-down, and the codes run 0, 3, 5, 2, 1. Entries can
// be reordered without affecting saved forms, but a changed code gives existing values another
// meaning.
const Choice kBorderFive[] = {{u"默认", 0}, {u"客户区", 3}, {u"框架", 5}, {u"颜色", 2}, {u"无边框", 1}};
const Choice kBorderGroup[] = {{u"默认", 0}, {u"颜色", 2}, {u"无边框", 1}};
const Choice kBorderRaised[] = {{u"默认", 0}, {u"凸起", 4}, {u"框架", 5}};
const Choice kBorderText[] = {{u"默认", 0}, {u"无边框", 1}, {u"框架", 5}, {u"扁平", 7}};
const Choice kBorderTab[] = {{u"默认", 0}, {u"凸起", 4}};

// Here code and position do coincide, from 0 for 左高锁定 to 8 for 四边锁定. Lookups still go through the
// code, as they do for the other lists.
const Choice kAnchors[] = {{u"左高锁定", 0}, {u"顶宽锁定", 1}, {u"右高锁定", 2}, {u"底宽锁定", 3}, {u"左顶锁定", 4},
                           {u"左底锁定", 5}, {u"右顶锁定", 6}, {u"右底锁定", 7}, {u"四边锁定", 8}};
// Shared by several kinds, as is kAlignV. Centre is code 2 in both, after the two edges, so the
// codes do not run from left to right or top to bottom.
const Choice kAlignH[] = {{u"左对齐", 0}, {u"右对齐", 1}, {u"居中", 2}};
const Choice kAlignV[] = {{u"上对齐", 0}, {u"下对齐", 1}, {u"居中", 2}};

const char16_t kIconFilter[] = u"图标文件(*.ico)|*.ico|所有文件(*.*)|*.*||";
const char16_t kBitmapFilter[] = u"位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*||";

// --- The window page -----------------------------------------------------------

const Choice kClientStyles[] = {{u"无边缘", 0}, {u"客户区", 1}, {u"稍凹下", 2}, {u"稍凸起", 3}};
// The code decides which of the rows below it take effect: the picture is loaded only for kind 1,
// and a colour change redraws the canvas only for kind 2. Paths and colours are still stored under
// any kind.
const Choice kBackgroundKinds[] = {{u"无", 0}, {u"图片背景", 1}, {u"颜色背景", 2}};

// Unlike TypeRow, this shows a text worked out from the window type number, and it leaves
// dataValue at 0.
constexpr RowDef WindowTypeRow() {
  RowDef r = Txt(u"窗口类型", u"指示窗口的类型");
  r.readOnly = true;
  r.field = Field::kWindowType;
  return r;
}
// Marks the document modified like the control's NameRow, but leaves dataValue at 0.
constexpr RowDef WindowNameRow() {
  RowDef r = Txt(u"窗口名称", u"指定窗口的名称");
  r.field = Field::kName;
  r.then = Then::kMarkModified;
  return r;
}
// A window's title has its own action because it is set through the window's runtime handle. The
// controls' title rows go through ApplyProperty(1) instead.
constexpr RowDef WindowTitleRow() {
  RowDef r = Txt(u"标题", u"指定窗口标题栏中显示的文本");
  r.field = Field::kCaption;
  r.then = Then::kWindowCaption;
  return r;
}
// Unset colours of the window page show the button face (see the builder
// for the first build).
constexpr RowDef WCol(const char16_t* name, const char16_t* help, int32_t CWndNode::*member) {
  // Both corner colours share one action, so neither needs an index. The action redraws the canvas
  // as a whole.
  return W(Col(name, help, kColourBtnFace), member, Then::kWindowBackgroundColour);
}

const RowDef kWindowGroup0[] = {WindowTypeRow(), WindowNameRow()};
// The order of rows within a group, and of groups within the page, is the key by which an edit
// finds its row. Insert or move rows only together with any code that names a place by number.
const RowDef kWindowGroup1[] = {
    WindowTitleRow(),
    W(YN(u"是否有边框", u"指定窗口是否有边框", true), &CWndNode::border, Then::kWindowBorder),
    W(Ch(u"客户区风格", u"指定窗口客户区风格,稍凹下与稍凸起风格只用于子窗口", kClientStyles, u"无边缘"),
      &CWndNode::clientStyle, Then::kWindowClientEdge),
    WText(FileRow(u"窗口图标", u"指定窗口左上角图标", u"ico", kIconFilter), &CWndNode::icon, Then::kWindowIcon),
};
const RowDef kWindowGroup2[] = {
    W(Ch(u"背景类型", u"设置窗口背景,可设置为: 无(None)、图片(Picture)、颜色(Color)", kBackgroundKinds, u"无"),
      &CWndNode::backgroundKind, Then::kWindowBackgroundKind),
    WText(FileRow(u"背景图片", u"指定窗口背景图片", u"bmp", kBitmapFilter), &CWndNode::backgroundPicture,
          Then::kWindowBackgroundPicture),
    WCol(u"左上角颜色", u"指定窗口左上角背景颜色", &CWndNode::backgroundColour),
    WCol(u"右下角颜色", u"指定窗口右下角背景颜色", &CWndNode::backgroundColourBottom),
};
// Position and size follow different paths: X and Y move the host window, while width, height and
// the resizable flag go through ApplyWindowProperty with 11, 12 and 13. That numbering continues
// through the following groups and ends at 23.
const RowDef kWindowGroup3[] = {
    W(Num(u"坐标X", u"指定初始窗口位置坐标X值", -10000, 10000), &CWndNode::x, Then::kWindowMove),
    W(Num(u"坐标Y", u"指定初始窗口位置坐标Y值", -10000, 10000), &CWndNode::y, Then::kWindowMove),
    W(Num(u"宽度", u"指定窗口的宽度", 123, 10000), &CWndNode::width, Then::kWindowProperty, 11),
    W(Num(u"高度", u"指定窗口的高度", 34, 10000), &CWndNode::height, Then::kWindowProperty, 12),
    W(YN(u"可调大小", u"指定窗口的宽度和高度是否可改变", true), &CWndNode::resizable, Then::kWindowProperty, 13),
};
const RowDef kWindowGroup4[] = {
    W(YN(u"最小化按钮", u"指定窗口是否有最小化按钮", true), &CWndNode::minimizeButton, Then::kWindowProperty, 14),
    W(YN(u"最大化按钮", u"指定窗口是否有最大化按钮", true), &CWndNode::maximizeButton, Then::kWindowProperty, 15),
    W(YN(u"帮助按钮", u"指定窗口是否有帮助按钮,必须在没有最小化和最大化按钮的情况下", false), &CWndNode::helpButton,
      Then::kWindowProperty, 16),
    W(YN(u"关闭按钮", u"指定窗口是否有关闭按钮", true), &CWndNode::closeButton, Then::kWindowProperty, 17),
};
const RowDef kWindowGroup5[] = {
    W(YN(u"水平滚动条", u"指定窗口是否显示水平滚动条", false), &CWndNode::horizontalScroll, Then::kWindowProperty, 18),
    W(YN(u"垂直滚动条", u"指定窗口是否显示垂直滚动条", false), &CWndNode::verticalScroll, Then::kWindowProperty, 19),
    W(YN(u"左侧滚动条", u"指定垂直滚动条是否显示在窗口左侧", false), &CWndNode::leftScroll, Then::kWindowProperty, 20),
};
const RowDef kWindowGroup6[] = {
    W(YN(u"可用", u"指定窗口是否可用", true), &CWndNode::enabled, Then::kWindowProperty, 21),
    W(YN(u"可视", u"指定窗口是否可视", true), &CWndNode::visible, Then::kWindowProperty, 22),
    W(YN(u"销毁时退出", u"指定窗口被销毁时邮送退出消息退出当前程序", false), &CWndNode::quitOnClose,
      Then::kWindowProperty, 23),
};

// Relies on Count, so rows must be the array itself and not a pointer to it. It expands to a
// braced GroupDef initialiser with no trailing comma or semicolon and fits only inside a list.
#define GROUP(name, rows) {name, rows, Count(rows)}
const GroupDef kWindowGroups[] = {
    GROUP(u"类型与名称", kWindowGroup0), GROUP(u"外观", kWindowGroup1),     GROUP(u"背景", kWindowGroup2),
    GROUP(u"位置和大小", kWindowGroup3), GROUP(u"窗口按钮", kWindowGroup4), GROUP(u"滚动条", kWindowGroup5),
    GROUP(u"其它", kWindowGroup6),
};
// Type 0 marks the window page, and it has no toolbox caption because a window is not created from
// the toolbox as a control is. The page is absent from kControlPages, so FindControlPage(0)
// returns null.
const PageDef kWindowPage = {0, nullptr, kWindowGroups, Count(kWindowGroups)};

// --- Groups 2 and 3 of every control page ------------------------------------------

const RowDef kPositionRows[] = {
    C(Num(u"坐标X", u"指定初始%s位置坐标X值", -10000, 10000), &CControlNode::x, Then::kApplyProperty, 5),
    C(Num(u"坐标Y", u"指定初始%s位置坐标Y值", -10000, 10000), &CControlNode::y, Then::kApplyProperty, 6),
    C(Num(u"宽度", u"指定%s的宽度", 0, 10000), &CControlNode::width, Then::kApplyProperty, 7),
    C(Num(u"高度", u"指定%s的高度", 0, 10000), &CControlNode::height, Then::kApplyProperty, 8),
    [] {
      // Changing the anchor only notifies and calls no ApplyProperty, so the index stays 0. The
      // lambda is there because no row maker takes a search limit; it builds the row, sets the
      // limit and is called on the spot.
      RowDef r = C(Ch(u"锚点", u"指定%s随父窗口(或容器控件)位置、大小变化而变化的类型", kAnchors, u"左顶锁定"),
                   &CControlNode::anchor, Then::kNotify);
      // Equals the number of entries in kAnchors. A tenth anchor would be shown in the list but
      // not found when applied until this is raised too.
      r.searchLimit = 9;
      return r;
    }(),
};
const RowDef kVisibilityRows[] = {
    C(YN(u"可视", u"指定%s是否可见", true), &CControlNode::visible, Then::kNotify),
    C(YN(u"可用", u"指定%s是否可用", true), &CControlNode::enabled, Then::kApplyProperty, 11),
};
// The menu's position group: the first four rows, applied as the menu's geometry.
const RowDef kMenuPositionRows[] = {
    C(Num(u"坐标X", u"指定初始%s位置坐标X值", -10000, 10000), &CControlNode::x, Then::kMenuGeometry),
    C(Num(u"坐标Y", u"指定初始%s位置坐标Y值", -10000, 10000), &CControlNode::y, Then::kMenuGeometry),
    C(Num(u"宽度", u"指定%s的宽度", 0, 10000), &CControlNode::width, Then::kMenuGeometry),
    C(Num(u"高度", u"指定%s的高度", 0, 10000), &CControlNode::height, Then::kMenuGeometry),
};

// Defines two objects named by pasting onto the row table's name: kButtonRows yields
// kButtonRowsGroups and kButtonRowsPage. The body ends in a semicolon, so uses carry none. The
// group count is the literal 5 and must change if a group is added. Since kPositionRows and
// kVisibilityRows are shared by every page made here, an edit to either changes them all.
#define CONTROL_PAGE(type, text, group0, group1, kindName, kindRows)                                    \
  const GroupDef kindRows##Groups[] = {GROUP(u"类型与名称", group0), GROUP(u"外观", group1),          \
                                          GROUP(u"位置和大小", kPositionRows),                          \
                                          GROUP(u"可视和可用", kVisibilityRows), GROUP(kindName, kindRows)}; \
  const PageDef kindRows##Page = {type, text, kindRows##Groups, 5};

// --- Button (3) ---------------------------------------------------------------------

const RowDef kButton0[] = {TypeRow(), NameRow(u"按钮名称", u"指定按钮的名称")};
// The four rows keep the same order on every page built by the macro: title, border style, border
// colour, parent skin. A given row number in this group therefore means the same thing for each of
// those kinds.
const RowDef kButton1[] = {TitleRow(u"指定按钮显示的文本"), BorderRow(u"指定按钮边框风格", kBorderButton),
                           BorderColourRow(u"指定按钮边框颜色"), ParentSkinRow(u"指定按钮是否使用父皮肤")};
// In this and the other tables built with F, the field numbers run from 0 in row order. A row
// inserted in the middle should get an unused field number of its own; renumbering the later ones
// would make them read other values from blocks already stored.
const RowDef kButtonRows[] = {
    F(0, Ch(u"水平对齐", u"指定按钮文本水平对齐模式,可以是左对齐、右对齐、居中", kAlignH, u"居中"), kNotifyOnly),
    F(1, Ch(u"垂直对齐", u"指定按钮文本垂直对齐模式,可以是上对齐、下对齐、居中", kAlignV, u"居中"), kNotifyOnly),
    F(2, FileRow(u"按钮图标", u"指定按钮图标", u"ico", kIconFilter), kNotifyOnly),
    F(3, Num(u"图标文本间距", u"指定当存在图标时，图标与文本之间的间距", -1, 10000), kNotifyOnly),
    F(4, Num(u"水平边距", u"指定文本左对齐或右对齐时，图标或文本与按钮左边缘或右边缘的距离", -1, 10000), kNotifyOnly),
    F(5, Num(u"垂直边距", u"指定文本顶对齐或底对齐时，图标或文本与按钮顶边缘或底边缘的距离", -1, 10000), kNotifyOnly),
    F(6, YN(u"显示焦点框", u"指定按钮是否显示焦点矩形框", false), kNotifyOnly),
    F(7, Col(u"文本颜色", u"指定按钮文本颜色", kColourBtnText), kNotifyOnly),
};
// Type 3 is what FindControlPage compares with, and it must also appear in kPageTypes. The page
// itself still has to be listed in kControlPages to be found.
CONTROL_PAGE(3, u"按钮", kButton0, kButton1, u"按钮专有属性", kButtonRows)

// --- Check button (4) -----------------------------------------------------------------

const RowDef kCheck0[] = {TypeRow(), NameRow(u"多选按钮名称", u"指定多选按钮的名称")};
const RowDef kCheck1[] = {TitleRow(u"指定多选按钮显示的文本"), BorderRow(u"指定多选按钮边框风格", kBorderPlain),
                          BorderColourRow(u"指定多选按钮边框颜色"), ParentSkinRow(u"指定多选按钮是否使用父皮肤")};
// Mixes both kinds of follow-up: the first four rows only notify, while the text colour calls
// ApplyProperty(24).
const RowDef kCheckRows[] = {
    F(0, Ch(u"水平对齐", u"指定多选按钮文本水平对齐模式,可以是左对齐、右对齐、居中", kAlignH, u"居中"), kNotifyOnly),
    F(1, Ch(u"垂直对齐", u"指定多选按钮文本垂直对齐模式,可以是上对齐、下对齐、居中", kAlignV, u"居中"), kNotifyOnly),
    F(2, YN(u"多行", u"指定多选按钮文本可多行显示", false), kNotifyOnly),
    F(3, YN(u"显示焦点框", u"指定多选按钮是否显示焦点矩形框", false), kNotifyOnly),
    F(4, Col(u"文本颜色", u"指定多选按钮文本颜色", kColourBtnText), 24),
};
CONTROL_PAGE(4, u"多选按钮", kCheck0, kCheck1, u"多选按钮专有属性", kCheckRows)

// --- Combo box (5) ----------------------------------------------------------------------

const Choice kComboTypes[] = {{u"仅编辑", 0}, {u"下拉可编辑", 1}, {u"下拉禁编辑", 2}};
const RowDef kCombo0[] = {TypeRow(), NameRow(u"组合框名称", u"指定组合框的名称")};
const RowDef kCombo1[] = {TitleRow(u"指定组合框显示的文本"), BorderRow(u"指定组合框边框风格", kBorderClientFrame),
                          BorderColourRow(u"指定组合框边框颜色"), ParentSkinRow(u"指定组合框是否使用父皮肤")};
const RowDef kComboRows[] = {
    F(0, Ch(u"组合框类型", u"指定组合框类型", kComboTypes, u"下拉可编辑"), 25),
    F(1, YN(u"显示所有项", u"指定组合框使用整数项目高度，这样不致使某些项目只显示一部分", false), 26),
    F(2, YN(u"自动排序", u"指定组合框是否自动排序所有项", false), 27),
    F(3, Col(u"文本颜色", u"指定组合框文本颜色", kColourBtnText), 28),
    F(4, Col(u"列表文本颜色", u"指定组合框列表文本颜色", kColourBtnText), 29),
};
CONTROL_PAGE(5, u"组合框", kCombo0, kCombo1, u"组合框专有属性", kComboRows)

// --- Edit box (7) ---------------------------------------------------------------------------

const RowDef kEdit0[] = {TypeRow(), NameRow(u"编辑框名称", u"指定编辑框的名称")};
const RowDef kEdit1[] = {TitleRow(u"指定编辑框显示的文本"), BorderRow(u"指定编辑框边框风格", kBorderFive),
                         BorderColourRow(u"指定编辑框边框颜色"), ParentSkinRow(u"指定编辑框是否使用父皮肤")};
// The property number is the field number plus 30, from 30 for 多行 to 41 for the text colour. Keep
// field and property in step when changing a row, because the value is stored by the first and
// applied by the second.
const RowDef kEditRows[] = {
    F(0, YN(u"多行", u"指定编辑框文本支持多行文本输入", false), 30),
    F(1, YN(u"自动水平滚动", u"指定编辑框当输入文本超出控件右边界时自动水平滚动", false), 31),
    F(2, YN(u"自动垂直滚动", u"指定编辑框当输入回车键时自动垂直滚动", false), 32),
    F(3, YN(u"水平滚动条", u"对于多行编辑控件显示水平滚动条", false), 33),
    F(4, YN(u"垂直滚动条", u"对于多行编辑控件显示垂直滚动条", false), 34),
    F(5, Ch(u"水平对齐", u"指定编辑框文本水平对齐模式,可以是左对齐、右对齐、居中", kAlignH, u"居中"), 35),
    F(6, YN(u"隐藏选中", u"指定编辑框失去输入焦点时自动隐藏被选择文本的高亮状态", false), 36),
    F(7, YN(u"仅数字", u"指定编辑框只允许输入数字(使用粘贴命令时仍然可以输入非数字)", false), 37),
    F(8, YN(u"密码模式", u"指定编辑框所有字符显示为密码字符)", false), 38),
    F(9, YN(u"只读", u"指定编辑框是否只读)", false), 39),
    F(10, YN(u"允许回车", u"指定多行编辑框当敲回车键时插入回车符)", false), 40),
    F(11, Col(u"文本颜色", u"指定编辑框文本颜色", kColourWindowText), 41),
};
CONTROL_PAGE(7, u"编辑控件", kEdit0, kEdit1, u"编辑框专有属性", kEditRows)

// --- Group box (8) ----------------------------------------------------------------------------

const Choice kGroupTypes[] = {{u"四边", 0}, {u"左侧", 1}, {u"顶部", 2}, {u"右侧", 3}, {u"底部", 4}};
const RowDef kGroup0[] = {TypeRow(), NameRow(u"分组框名称", u"指定分组框的名称")};
const RowDef kGroup1[] = {TitleRow(u"指定分组框显示的文本"), BorderRow(u"指定分组框边框风格", kBorderGroup),
                          BorderColourRow(u"指定分组框边框颜色"), ParentSkinRow(u"指定分组框是否使用父皮肤")};
const RowDef kGroupRows[] = {
    F(0, Ch(u"分组类型", u"指定在分组控件的相应位置画一条亮线", kGroupTypes, u"四边"), 46),
    F(1, Num(u"左边距", u"指定分组控件左边距", 0, 10000), 43),
    F(2, Num(u"右边距", u"指定分组控件右边距", 0, 10000), 44),
    F(3, Num(u"上边距", u"指定分组控件上边距", 0, 10000), 45),
    F(4, Num(u"下边距", u"指定分组控件下边距", 0, 10000), 46),
    F(5, YN(u"显示标题", u"指定分组框是否显示标题文字", true), 47),
    F(6, Num(u"标题高度", u"指定分组控件标题文本的高度", 0, 10000), 48),
    F(7, Col(u"文本颜色", u"指定分组框文本颜色", kColourWindowText), 49),
};
CONTROL_PAGE(8, u"分组框", kGroup0, kGroup1, u"分组框专有属性", kGroupRows)

// --- List box (13) -----------------------------------------------------------------------------

const RowDef kListBox0[] = {TypeRow(), NameRow(u"列表框名称", u"指定列表框的名称")};
// Uses the placeholder for row 0, as the list view, progress bar, scroll bar, slider, spin, tab
// and tree do. The border row keeps its place as row 1.
const RowDef kListBox1[] = {TitlePlaceholder(), BorderRow(u"指定列表框边框风格", kBorderFive),
                            BorderColourRow(u"指定列表框边框颜色"), ParentSkinRow(u"指定列表框是否使用父皮肤")};
const RowDef kListBoxRows[] = {
    F(0, YN(u"自动垂直滚动条", u"当项目多到控件高度无法完全容纳时，自动显示垂直滚动条", true), 50),
    F(1, YN(u"多列", u"指定列表框允许多列", false), 51),
    F(2, YN(u"多选", u"指定列表框允许同时选择多个项", false), 52),
    F(3, YN(u"自动高度", u"自动调整控件高度使每个项都能完整显示", true), 53),
    F(4, YN(u"自动排序", u"自动按字母顺序排序所有项目", false), 54),
    F(5, YN(u"自绘风格", u"自绘风格列表框，必须处理mOnItemMeasure和mOnItemDraw事件", false), 55),
    F(6, YN(u"允许拖拽",
            u"指定列表框支持项的鼠标拖拽事件触发功能：mOnBeginDragItem & mOnDraggintItem & mOnEndDrag & mOnCancelDrag",
            false),
      56),
    F(7, Col(u"文本颜色", u"指定列表框文本颜色", kColourWindowText), 57),
};
CONTROL_PAGE(13, u"列表框", kListBox0, kListBox1, u"列表框专有属性", kListBoxRows)

// --- List view (15) ------------------------------------------------------------------------------

const Choice kListTypes[] = {{u"图标", 0}, {u"小图标", 1}, {u"报告", 2}};
const RowDef kListView0[] = {TypeRow(), NameRow(u"列表视图名称", u"指定列表视图的名称")};
const RowDef kListView1[] = {TitlePlaceholder(), BorderRow(u"指定列表视图边框风格", kBorderFive),
                             BorderColourRow(u"指定列表视图边框颜色"), ParentSkinRow(u"指定列表视图是否使用父皮肤")};
// The longest kind table. Property numbers are the field plus 58, so field 26 is applied as 84.
// The last three rows hold image list identifiers and use the kind without a spin control, so the
// table sets no range for them.
const RowDef kListViewRows[] = {
    F(0, Ch(u"列表类型", u"指定列表视图类型", kListTypes, u"图标"), 58),
    F(1, YN(u"自动排列", u"在图标和小图标模式，项目自动排列", false), 59),
    F(2, YN(u"对齐", u"在图标和小图标模式，项目左或顶对齐", true), 60),
    F(3, YN(u"显示头", u"在报告模式，显示头标控件", true), 61),
    F(4, YN(u"皮肤头控件", u"在报告模式，头标控件使用列表视图的皮肤作为背景", true), 62),
    F(5, YN(u"主题头控件", u"在报告模式，头标控件不使用列表视图的皮肤时，尽可能使用主题风格", true), 63),
    F(6, YN(u"排序头控件", u"在报告模式，头标控件像按钮点击，并执行触发头标点击事件", true), 64),
    F(7, YN(u"列拖拽", u"在报告模式，头标控件可以通过拖拽进行列的重新排序", true), 65),
    F(8, YN(u"整行选择", u"在报告模式，项目被选择时，整行都被高亮显示", false), 66),
    F(9, YN(u"显示网格", u"在报告模式，显示网格线而构成表格", false), 67),
    F(10, YN(u"子项图标", u"在报告模式，子项左侧也能显示图标", false), 68),
    F(11, YN(u"升序", u"在小图标和报告模式，项目按升序或降序排序", false), 69),
    F(12, YN(u"选中仅边框加亮", u"在大图标模式，项目被选择时只有其边框高亮", false), 70),
    F(13, YN(u"可编辑", u"项目能够实地编辑", false), 71),
    F(14, YN(u"自动换行", u"项目文本超出范围时，自动换行显示", true), 72),
    F(15, YN(u"保持选中", u"当控件失去焦点时，选中项仍然保持高亮", true), 73),
    F(16, YN(u"多选", u"支持同时选中多个项目", false), 74),
    F(17, YN(u"复选框", u"项目左边显示一个复选框，用户可选中它或不选中", false), 75),
    F(18, YN(u"显示提示", u"在提示控件中显示被部分遮住的项目文本", true), 76),
    F(19, YN(u"掠过高亮", u"鼠标经过项目上方时，文本高亮(背景不高亮)、光标成手形", false), 77),
    F(20, YN(u"掠过下划线", u"鼠标经过项目上方时，文本加下划线", false), 78),
    F(21, YN(u"悬停选中", u"鼠标悬停项目上方一小段时间则自动选中该项目", false), 79),
    F(22, Col(u"文本颜色", u"指定列表视图文本颜色", kColourWindowText), 80),
    F(23, Col(u"文本背景颜色", u"指定列表视图文本背景颜色", kColourWindow), 81),
    F(24, NumNoSpin(u"小图像列表标识号", u"指定列表视图的小图像列表标识号"), 82),
    F(25, NumNoSpin(u"大图像列表标识号", u"指定列表视图的大图像列表标识号"), 83),
    F(26, NumNoSpin(u"状态图像列表标识号", u"指定列表视图的状态图像列表标识号"), 84),
};
CONTROL_PAGE(15, u"列表视图", kListView0, kListView1, u"列表视图专有属性", kListViewRows)

// --- Menu (20) ---------------------------------------------------------------------------------------
// The menu's own rows are stored in its block (words 3, 2 and 7), which the
// form text carries; its items are applied by the menu rules.

const Choice kMenuActions[] = {{u"添加子菜单", 0}, {u"添加分隔条", 1}};
const Choice kMenuItemActions[] = {{u"添加子菜单", 0}, {u"添加分隔条", 1}, {u"删除此菜单", 2}};
const Choice kMenuCheckKinds[] = {{u"无", 0}, {u"复选标志", 1}, {u"单选标志", 2}};

// Takes the place of F for menus and their items: the value still goes to the kind block, but the
// follow-up only marks the document modified. No property number is passed because ApplyProperty
// is not involved.
constexpr RowDef MenuKind(int field, RowDef r) {
  r.field = Field::kKind;
  r.kindField = field;
  r.then = Then::kMarkModified;
  return r;
}
template <int N>
constexpr RowDef ActionRow(const Choice (&choices)[N]) {
  RowDef r = Ch(kMenuActionName, u"选择一个对菜单操作的动作项", choices, u"");
  // Has to come after Ch, which sets kChoice. The new kind makes the row a command: no field is
  // bound, so choosing an entry stores nothing, and the row is recognised by the name
  // kMenuActionName. The empty initial label matches no entry, so no action appears preselected.
  r.kind = RowKind::kAction;
  return r;
}
// The field is a parameter because an item's name and caption rows differ only in where they
// store. Pass kName or kCaption, since no member pointer is set for the other kinds.
constexpr RowDef MenuTextRow(const char16_t* name, const char16_t* help, Field field) {
  RowDef r = Txt(name, help);
  r.field = field;
  r.then = Then::kMarkModified;
  return r;
}

const RowDef kMenu0[] = {TypeRow(), NameRow(u"菜单名称", u"指定菜单的名称")};
// The order shown is not the order in the block: the rows use fields 3, 2 and 7. The first row
// calls Row directly because its spin control keeps its own default range, so its zero min and max
// are not limits.
const RowDef kMenu2[] = {
    MenuKind(3, Row(u"位图列表标识号", u"指定菜单所使用的图标列表标识号", RowKind::kNumberSpinNoRange)),
    MenuKind(2, YN(u"扁平风格", u"指定菜单是否为扁平风格", false)),
    MenuKind(7, YN(u"主菜单", u"指定菜单是否为窗口的主菜单", false)),
};
const RowDef kMenu3[] = {ActionRow(kMenuActions)};
// Four groups instead of five, with position and size as group 1 rather than 2, and no appearance
// or visibility group. Group numbers taken from other control pages do not apply to the menu,
// which is why it is not built with CONTROL_PAGE.
const GroupDef kMenuGroups[] = {GROUP(u"类型与名称", kMenu0), GROUP(u"位置和大小", kMenuPositionRows),
                                GROUP(u"菜单属性", kMenu2), GROUP(u"子菜单列表", kMenu3)};
const PageDef kMenuPage = {kMenuType, u"菜单", kMenuGroups, Count(kMenuGroups)};

// --- Progress bar (24) ---------------------------------------------------------------------------------

const RowDef kProgress0[] = {TypeRow(), NameRow(u"进度条名称", u"指定进度条的名称")};
const RowDef kProgress1[] = {TitlePlaceholder(), BorderRow(u"指定进度条边框风格", kBorderPlain),
                             BorderColourRow(u"指定进度条边框颜色"), ParentSkinRow(u"指定进度条是否使用父皮肤")};
const RowDef kProgressRows[] = {
    F(0, YN(u"光滑", u"光滑显示控件进度", true), 86),
    F(1, YN(u"垂直", u"控件为垂直进度条", false), 87),
    F(2, Col(u"进度颜色", u"指定进度条进度块的颜色", kColourHighlight), 88),
};
CONTROL_PAGE(24, u"进度条", kProgress0, kProgress1, u"进度条专有属性", kProgressRows)

// --- Radio button (25) -------------------------------------------------------------------------------------

const RowDef kRadio0[] = {TypeRow(), NameRow(u"单选按钮名称", u"指定单选按钮的名称")};
const RowDef kRadio1[] = {TitleRow(u"指定单选按钮显示的文本"), BorderRow(u"指定单选按钮边框风格", kBorderPlain),
                          BorderColourRow(u"指定单选按钮边框颜色"), ParentSkinRow(u"指定单选按钮是否使用父皮肤")};
const RowDef kRadioRows[] = {
    F(0, Ch(u"水平对齐", u"指定单选按钮文本水平对齐模式,可以是左对齐、右对齐、居中", kAlignH, u"居中"), 89),
    F(1, Ch(u"垂直对齐", u"指定单选按钮文本垂直对齐模式,可以是上对齐、下对齐、居中", kAlignV, u"居中"), 90),
    F(2, YN(u"多行", u"文本可多行显示", false), 91),
    F(3, YN(u"聚焦框", u"是否显示焦点矩形框", false), 92),
    F(4, Col(u"文本颜色", u"指定单选按钮文本颜色", kColourWindowText), 93),
    F(5, YN(u"初始选中", u"指定单选按钮初始选中状态", false), 94),
};
CONTROL_PAGE(25, u"单选按钮", kRadio0, kRadio1, u"单选按钮专有属性", kRadioRows)

// --- Scroll bar (27) -------------------------------------------------------------------------------------------

const Choice kScrollTypes[] = {{u"水平", 0}, {u"垂直", 1}};
const RowDef kScroll0[] = {TypeRow(), NameRow(u"滚动条名称", u"指定滚动条的名称")};
const RowDef kScroll1[] = {TitlePlaceholder(), BorderRow(u"指定滚动条边框风格", kBorderRaised),
                           BorderColourRow(u"指定滚动条边框颜色"), ParentSkinRow(u"指定滚动条是否使用父皮肤")};
const RowDef kScrollRows[] = {
    F(0, Ch(u"滚动条类型", u"指定滚动条类型，水平或垂直", kScrollTypes, u"水平"), 105),
};
CONTROL_PAGE(27, u"滚动条", kScroll0, kScroll1, u"滚动条专有属性", kScrollRows)

// --- Slider (28) -------------------------------------------------------------------------------------------------

const Choice kTickKinds[] = {{u"不显示", 0}, {u"上边显示", 1}, {u"下边显示", 2}, {u"上下都显示", 3}};
const RowDef kSlider0[] = {TypeRow(), NameRow(u"滑杆控件名称", u"指定滑杆控件的名称")};
const RowDef kSlider1[] = {TitlePlaceholder(), BorderRow(u"指定滑杆控件边框风格", kBorderClientFrame),
                           BorderColourRow(u"指定滑杆控件边框颜色"), ParentSkinRow(u"指定滑杆控件是否使用父皮肤")};
const RowDef kSliderRows[] = {
    F(0, YN(u"垂直", u"指定滑杆控件垂直显示", false), 106),
    F(1, YN(u"自动分格", u"指定滑杆控件自动平均分格", true), 107),
    F(2, Ch(u"分格类型", u"指定滑杆控件中的分格显示类型", kTickKinds, u"下边显示"), 108),
    F(3, YN(u"选择加亮", u"能够选择一段范围，这段范围高亮", true), 109),
    F(4, YN(u"隐藏滑块", u"指定滑杆控件隐藏滑块", false), 110),
    F(5, YN(u"固定滑块", u"指定滑杆控件是否可设定大小", true), 111),
    F(6, YN(u"显示提示", u"指定滑杆控件可显示工具提示控件", false), 112),
    F(7, YN(u"可获焦点", u"指定滑杆控件是否可获得输入焦点", true), 113),
};
CONTROL_PAGE(28, u"滑杆控件", kSlider0, kSlider1, u"滑杆控件专有属性", kSliderRows)

// --- Spin (29) ---------------------------------------------------------------------------------------------------------

const Choice kSpinSides[] = {{u"贴右边", 0}, {u"贴左边", 1}};
const RowDef kSpin0[] = {TypeRow(), NameRow(u"微调控件名称", u"指定微调控件的名称")};
const RowDef kSpin1[] = {TitlePlaceholder(), BorderRow(u"指定微调控件边框风格", kBorderPlain),
                         BorderColourRow(u"指定微调控件边框颜色"), ParentSkinRow(u"指定微调控件是否使用父皮肤")};
const RowDef kSpinRows[] = {
    F(0, Ch(u"贴边类型", u"指定微调控件自动贴到伙伴窗口的右或左端", kSpinSides, u"贴右边"), 114),
    F(1, YN(u"垂直", u"指定微调控件为垂直风格", true), 115),
    F(2, YN(u"可获焦点", u"指定微调控件可获得输入焦点，响应键盘的上和下按键", true), 116),
    F(3, YN(u"自动回环", u"当前值超出最大边界时自动跳到最小边界，当低于最小边界时自动跳到最大边界", false), 117),
};
CONTROL_PAGE(29, u"微调控件", kSpin0, kSpin1, u"微调控件专有属性", kSpinRows)

// --- Static text (31) ----------------------------------------------------------------------------------------------------

const Choice kWeights[] = {{u"100", 100}, {u"200", 200}, {u"300", 300}, {u"400", 400}, {u"500", 500},
                           {u"600", 600}, {u"700", 700}, {u"800", 800}, {u"900", 900}};
const RowDef kText0[] = {TypeRow(), NameRow(u"静态文本控件名称", u"指定静态文本控件的名称")};
const RowDef kText1[] = {TitleRow(u"指定静态文本控件显示的文本"), BorderRow(u"指定静态文本控件边框风格", kBorderText),
                         BorderColourRow(u"指定静态文本控件边框颜色"), ParentSkinRow(u"指定静态文本控件是否使用父皮肤")};
// Property numbers are the field plus 122. The two link colours are the only rows with fixed
// defaults: unset, they show pure red on entering and pure blue on leaving, whatever the Windows
// theme.
const RowDef kTextRows[] = {
    F(0, Ch(u"水平对齐", u"指定静态文本控件文本水平对齐模式,可以是左对齐、右对齐、居中", kAlignH, u"居中"), 122),
    F(1, Ch(u"垂直对齐", u"指定静态文本控件文本垂直对齐模式,可以是上对齐、下对齐、居中", kAlignV, u"居中"), 123),
    F(2, YN(u"多行", u"文本可多行显示", false), 124),
    F(3, YN(u"父字体", u"使用父窗口的字体参数", false), 125),
    F(4, Txt(u"字体名称", u"指定静态文本字体名称"), 126),
    F(5, Num(u"字体大小", u"指定静态文本字体大小", 0, 100), 127),
    F(6, Ch(u"字体粗细", u"指定静态文本字体粗细", kWeights, u"400"), 128),
    F(7, YN(u"字体斜体", u"指定静态文本字体为斜体", false), 129),
    F(8, YN(u"字体下划线", u"指定静态文本字体使用下划线", false), 130),
    F(9, YN(u"链接", u"指定静态文本字体使用链接风格", false), 131),
    F(10, FixedCol(u"链接进入颜色", u"指定静态文本控件有链接风格时，鼠标进入控件客户区时所显示的颜色", Rgb(255, 0, 0)),
      132),
    F(11, FixedCol(u"链接离开颜色", u"指定静态文本控件有链接风格时，鼠标离开控件客户区时所显示的颜色", Rgb(0, 0, 255)),
      133),
    F(12, Col(u"文本颜色", u"指定静态文本颜色", kColourWindowText), 134),
};
CONTROL_PAGE(31, u"静态文本", kText0, kText1, u"静态文本控件专有属性", kTextRows)

// --- Tab (34) ------------------------------------------------------------------------------------------------------------------

const RowDef kTab0[] = {TypeRow(), NameRow(u"标签控件名称", u"指定标签控件的名称")};
const RowDef kTab1[] = {TitlePlaceholder(), BorderRow(u"指定标签控件边框风格", kBorderTab),
                        BorderColourRow(u"指定标签控件边框颜色"), ParentSkinRow(u"指定标签控件是否使用父皮肤")};
const RowDef kTabRows[] = {
    F(0, YN(u"底部标签", u"对于水平风格，标签出现在控件底部", false), 137),
    F(1, YN(u"按钮", u"指定标签为按钮风格，整个显示区域没有边框", false), 138),
    F(2, YN(u"扁平按钮", u"指定标签若使用按钮风格，激活的标签稍微凸起来，其他标签既不凸起，也不凹下去", false), 139),
    F(3, YN(u"多选", u"指定标签若使用按钮风格，这些标签按钮可以多选", false), 140),
    F(4, YN(u"固定宽度", u"指定所有标签使用相同宽度", false), 141),
    F(5, YN(u"左对齐", u"对于所有标签宽度相同的风格，图标与文本左对齐", false), 142),
    F(6, YN(u"聚焦框", u"显示输入焦点框", true), 143),
    F(7, YN(u"多行", u"当标签数目较多时，自动多行显示使所有标签可见", false), 144),
    F(8, YN(u"自动拉伸", u"对于多行显示风格，自动拉伸标签宽度以填充所在的行", true), 145),
    F(9, YN(u"掠过加亮", u"鼠标移动到一个标签时自动高亮", true), 146),
    F(10, YN(u"显示提示", u"能够自动弹出提示信息", false), 147),
    F(11, YN(u"垂直标签", u"标签出现在控件左侧，文本垂直显示", false), 148),
    F(12, YN(u"右边标签", u"对于垂直风格，标签出现在控件右侧", false), 149),
    F(13, YN(u"自绘", u"自绘风格的标签控件，系统自动触发OnDrawTabItem事件", false), 150),
    F(14, NumNoSpin(u"图像列表标识号", u"指定标签控件图像列表标识号"), 151),
};
CONTROL_PAGE(34, u"标签控件", kTab0, kTab1, u"标签控件专有属性", kTabRows)

// --- Tree (39) ---------------------------------------------------------------------------------------------------------------------

const RowDef kTree0[] = {TypeRow(), NameRow(u"树控件名称", u"指定树控件的名称")};
const RowDef kTree1[] = {TitlePlaceholder(), BorderRow(u"指定树控件边框风格", kBorderFive),
                         BorderColourRow(u"指定树控件边框颜色"), ParentSkinRow(u"指定树控件是否使用父皮肤")};
const RowDef kTreeRows[] = {
    F(0, YN(u"可编辑", u"项目可以实地编辑", false), 163),
    F(1, YN(u"整行选择", u"一个项目被选择时，整行都高亮", false), 164),
    F(2, YN(u"有连线", u"子项与父项用线条连接起来", true), 165),
    F(3, YN(u"根连线", u"所有的根级项也用线条连接起来", true), 166),
    F(4, YN(u"有按钮", u"若有子项时，父项未展开时旁边会显示“＋”，展开后显示“－”", true), 167),
    F(5, YN(u"保持选中", u"当控件失去焦点时被高亮选中的项仍然保持高亮", false), 168),
    F(6, YN(u"复选框", u"每一个项旁边有一个选择框", false), 169),
    F(7, YN(u"单击缩展", u"鼠标单击一次项改变项展开或收缩状态", false), 170),
    F(8, YN(u"掠过加亮", u"鼠标经过项目时文本变高亮", false), 171),
    F(9, YN(u"显示提示", u"显示工具提示信息", true), 172),
    F(10, Col(u"文本颜色", u"指定树控件文本颜色", kColourWindowText), 173),
    F(11, NumNoSpin(u"图像列表标识号", u"指定树控件图像列表标识号"), 174),
};
CONTROL_PAGE(39, u"树视图", kTree0, kTree1, u"树控件专有属性", kTreeRows)

const PageDef* const kControlPages[] = {&kButtonRowsPage,  &kCheckRowsPage,   &kComboRowsPage,    &kEditRowsPage,
                                        &kGroupRowsPage,   &kListBoxRowsPage, &kListViewRowsPage, &kMenuPage,
                                        &kProgressRowsPage, &kRadioRowsPage,  &kScrollRowsPage,   &kSliderRowsPage,
                                        &kSpinRowsPage,    &kTextRowsPage,    &kTabRowsPage,      &kTreeRowsPage};

// Entry 0 belongs to window type 2 and entry 4 to type 6. Adding a text means raising the upper
// bound in WindowTypeText as well.
const char16_t* const kWindowTypeTexts[] = {u"重叠式窗口", u"模式对话框", u"非模式对话框", u"工具窗口", u"子窗口"};

}  // namespace

// Kept by hand in ascending order, as the header promises. The assertion below compares only the
// number of entries, so a wrong type in this list would still compile.
const int32_t kPageTypes[] = {3, 4, 5, 7, 8, 13, 15, 20, 24, 25, 27, 28, 29, 31, 34, 39};
// Other files see kPageTypes as an array of unknown size and cannot count it themselves, so the
// length is exported beside it.
const int kPageTypeCount = Count(kPageTypes);
static_assert(Count(kPageTypes) == Count(kControlPages), "one page per listed type");

// A menu item's group; the two colour rows show the colours of the item's
// parent (the menu itself for a first-level item).
const RowDef kMenuItemRows[] = {
    MenuTextRow(u"名称", u"指定子菜单名称", Field::kName),
    MenuTextRow(u"标题", u"指定子菜单显示的文本", Field::kCaption),
    MenuKind(1, Num(u"标识号", u"指定子菜单标识号", 0, 10000)),
    MenuKind(3, Num(u"图标序号", u"指定子菜单图标序号", 0, 10000)),
    Ch(u"选中类型", u"指定菜单被选中时的类型", kMenuCheckKinds, u"无"),
    [] {
      RowDef r = Col(u"文本颜色", u"指定菜单的文本颜色", kColourMenuText);
      r.field = Field::kParentKind;
      // Read from the parent's kind block, not the item's own: field 5 is the normal text colour
      // and field 6, in the next row, the colour when selected. Items under the same parent
      // therefore show the same two colours. Neither row sets a follow-up action.
      r.kindField = 5;
      return r;
    }(),
    [] {
      RowDef r = Col(u"文本颜色", u"指定菜单被选中时的颜色", kColourMenuText);
      r.field = Field::kParentKind;
      r.kindField = 6;
      return r;
    }(),
    C(YN(u"可用", u"指定菜单项是否可用", true), &CControlNode::enabled, Then::kMarkModified),
    ActionRow(kMenuItemActions),
};
// Nine, counting the action row, which comes last. As with the page types, the header gives only
// an unsized array, so loops in other files need this count.
const int kMenuItemRowCount = Count(kMenuItemRows);

const PageDef& WindowPage() { return kWindowPage; }

// Compares the type with each page in turn, which is cheap for sixteen pages. The pointer refers
// to a static table, so callers may keep it but do not own it, and they must handle null for types
// without a page.
const PageDef* FindControlPage(int32_t type) {
  for (const PageDef* p : kControlPages)
    if (p->type == type) return p;
  return nullptr;
}

const char16_t* WindowTypeText(int32_t windowType) {
  // This check guards the subscript below: type 2 gives entry 0, type 6 gives entry 4, and
  // anything outside, including 0 and negative numbers, gets the text for an unknown type instead
  // of null.
  if (windowType < 2 || windowType > 6) return u"未知窗口类型";
  return kWindowTypeTexts[windowType - 2];
}

}  // namespace formprops
