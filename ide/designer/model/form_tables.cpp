// The form description's vocabulary (see form_tables.h).
#include "ide/designer/model/form_tables.h"

#include <cstring>

namespace {
using V = FormValueClass;
// Start value of most integer fields below. The writer also takes a field's start value as what
// its absence reads back as, so a negative number equal to it is left out of the text.
constexpr int32_t kU = kFormUnset;
// Start value of the colour fields. The writer drops a colour from this value up, compared as
// unsigned, so black (0) is still written, as 0x0.
constexpr int32_t kC = kFormNoColour;
// Takes the array by reference, so the length is known at compile time and a plain pointer does
// not compile. The static_asserts below depend on that.
template <class T, int N>
constexpr int Count(const T (&)[N]) { return N; }
}  // namespace

// WriteWindowBlock walks these rows from first to last, so moving a row changes the order of the
// saved text. Each row sets one member pointer and leaves the other null: the number for kInt,
// kPosition and kColour, the text for kText and kPath. The pointer must suit the class, since the
// writer takes 0 for a null number and writes nothing for a null text.
const FormNodeKey<CWndNode> kWindowKeys[] = {
    {u"标题", V::kText, nullptr, &CWndNode::caption},
    {u"图标", V::kPath, nullptr, &CWndNode::icon},
    {u"边框", V::kInt, &CWndNode::border, nullptr},
    {u"可调大小", V::kInt, &CWndNode::resizable, nullptr},
    {u"客户区风格", V::kInt, &CWndNode::clientStyle, nullptr},
    {u"背景类型", V::kInt, &CWndNode::backgroundKind, nullptr},
    {u"背景色", V::kColour, &CWndNode::backgroundColour, nullptr},
    {u"右下背景色", V::kColour, &CWndNode::backgroundColourBottom, nullptr},
    {u"背景图片", V::kPath, nullptr, &CWndNode::backgroundPicture},
    {u"坐标X", V::kPosition, &CWndNode::x, nullptr},
    {u"坐标Y", V::kPosition, &CWndNode::y, nullptr},
    {u"宽度", V::kPosition, &CWndNode::width, nullptr},
    {u"高度", V::kPosition, &CWndNode::height, nullptr},
    {u"最小化按钮", V::kInt, &CWndNode::minimizeButton, nullptr},
    {u"最大化按钮", V::kInt, &CWndNode::maximizeButton, nullptr},
    {u"帮助按钮", V::kInt, &CWndNode::helpButton, nullptr},
    {u"关闭按钮", V::kInt, &CWndNode::closeButton, nullptr},
    {u"水平滚动条", V::kInt, &CWndNode::horizontalScroll, nullptr},
    {u"垂直滚动条", V::kInt, &CWndNode::verticalScroll, nullptr},
    {u"左边垂直滚动条", V::kInt, &CWndNode::leftScroll, nullptr},
    {u"可用", V::kInt, &CWndNode::enabled, nullptr},
    {u"可视", V::kInt, &CWndNode::visible, nullptr},
    {u"关闭时退出程序", V::kInt, &CWndNode::quitOnClose, nullptr},
};
// The header declares the array without a length, so other files need this count to loop over it.
// The header's extern declaration also gives this const its external linkage.
const int kWindowKeyCount = Count(kWindowKeys);

// Same row rules as kWindowKeys, but WriteControlBlock passes no value for an absent key, so
// kFormUnset applies to each integer here: an unset 边框 is left out, while 边框 0 gives ",边框=0". The
// four position rows are written whatever their value, so a control at X -8 gives ",坐标X=-8".
const FormNodeKey<CControlNode> kControlKeys[] = {
    {u"标题", V::kText, nullptr, &CControlNode::caption},
    {u"背景图片", V::kPath, nullptr, &CControlNode::backgroundPicture},
    {u"边框", V::kInt, &CControlNode::border, nullptr},
    {u"父皮肤", V::kInt, &CControlNode::parentSkin, nullptr},
    {u"边框颜色", V::kColour, &CControlNode::borderColour, nullptr},
    {u"背景色", V::kColour, &CControlNode::backgroundColour, nullptr},
    {u"坐标X", V::kPosition, &CControlNode::x, nullptr},
    {u"坐标Y", V::kPosition, &CControlNode::y, nullptr},
    {u"宽度", V::kPosition, &CControlNode::width, nullptr},
    {u"高度", V::kPosition, &CControlNode::height, nullptr},
    {u"锚点", V::kInt, &CControlNode::anchor, nullptr},
    {u"可用", V::kInt, &CControlNode::enabled, nullptr},
    {u"可视", V::kInt, &CControlNode::visible, nullptr},
};
// Computed from the array, so a new row in kControlKeys reaches the writer's loop without another
// edit.
const int kControlKeyCount = Count(kControlKeys);

namespace {
// Kind blocks, fields in block order (= writing order of their keys).
const FormKindField kButton[] = {
    {u"水平对齐", V::kInt, kU}, {u"垂直对齐", V::kInt, kU}, {u"图标", V::kPath, 0},
    {u"间距", V::kInt, kU},     {u"水平间距", V::kInt, kU}, {u"垂直间距", V::kInt, kU},
    {u"聚焦框", V::kInt, kU},   {u"文本颜色", V::kColour, kC}};
// A row's index is also the index of its slot: the writer pairs fields[i] with slots[i] of the
// node's block. Inserting or moving a row therefore changes which stored value goes with which
// key. Here 多行 is slot 2 and 文本颜色 slot 4.
const FormKindField kCheck[] = {{u"水平对齐", V::kInt, kU}, {u"垂直对齐", V::kInt, kU}, {u"多行", V::kInt, kU},
                                {u"聚焦框", V::kInt, kU},   {u"文本颜色", V::kColour, kC}};
// The edit part and the list part have a text colour each, in slots 3 and 4, and either can be
// left unset without the other.
const FormKindField kCombo[] = {{u"组合框类型", V::kInt, kU}, {u"显示所有", V::kInt, kU}, {u"排序", V::kInt, kU},
                                {u"编辑框文本颜色", V::kColour, kC}, {u"列表框文本颜色", V::kColour, kC}};
// 水平滚动 (slot 1) and 水平滚动条 (slot 3) are separate fields whose keys differ in the last character
// alone, and so are the two vertical ones. Keys have to be matched whole, not by their beginning.
const FormKindField kEdit[] = {
    {u"多行", V::kInt, kU},     {u"水平滚动", V::kInt, kU},   {u"垂直滚动", V::kInt, kU},
    {u"水平滚动条", V::kInt, kU}, {u"垂直滚动条", V::kInt, kU}, {u"水平对齐", V::kInt, kU},
    {u"隐藏选中", V::kInt, kU}, {u"仅数字", V::kInt, kU},     {u"密码", V::kInt, kU},
    {u"只读", V::kInt, kU},     {u"支持回车", V::kInt, kU},   {u"文本颜色", V::kColour, kC}};
// A margin or title height of 0 is a set value and is written, as in ",左边距=0"; it is -1 that
// leaves the key out.
const FormKindField kGroup[] = {{u"分组类型", V::kInt, kU}, {u"左边距", V::kInt, kU}, {u"右边距", V::kInt, kU},
                                {u"上边距", V::kInt, kU},   {u"下边距", V::kInt, kU}, {u"显示标题", V::kInt, kU},
                                {u"标题高度", V::kInt, kU}, {u"文本颜色", V::kColour, kC}};
// 排序 and 垂直滚动条 also occur in other kinds' blocks at other positions, so a key means something only
// together with its control type.
const FormKindField kListBox[] = {{u"垂直滚动条", V::kInt, kU}, {u"多列", V::kInt, kU}, {u"多选", V::kInt, kU},
                                  {u"自动高度", V::kInt, kU},   {u"排序", V::kInt, kU}, {u"自绘", V::kInt, kU},
                                  {u"拖拽", V::kInt, kU},       {u"文本颜色", V::kColour, kC}};
// The longest block, with 27 slots. The two colours sit at 22 and 23, ahead of the three image
// list identifiers at 24 to 26, so the class has to be read from the row and not guessed from the
// position.
const FormKindField kListView[] = {
    {u"列表类型", V::kInt, kU},   {u"自动排列", V::kInt, kU},   {u"对齐", V::kInt, kU},
    {u"报告头", V::kInt, kU},     {u"皮肤头", V::kInt, kU},     {u"主题头", V::kInt, kU},
    {u"排序头", V::kInt, kU},     {u"列拖拽", V::kInt, kU},     {u"整行选择", V::kInt, kU},
    {u"网格", V::kInt, kU},       {u"报告图标", V::kInt, kU},   {u"升序", V::kInt, kU},
    {u"选中亮框", V::kInt, kU},   {u"可编辑", V::kInt, kU},     {u"自动换行", V::kInt, kU},
    {u"保持选中", V::kInt, kU},   {u"多选", V::kInt, kU},       {u"复选框", V::kInt, kU},
    {u"显示提示", V::kInt, kU},   {u"掠过高亮", V::kInt, kU},   {u"掠过下划线", V::kInt, kU},
    {u"悬停选中", V::kInt, kU},   {u"文本颜色", V::kColour, kC}, {u"文本背景色", V::kColour, kC},
    {u"小图像列表标识号", V::kInt, kU}, {u"大图像列表标识号", V::kInt, kU}, {u"状态图像列表标识号", V::kInt, kU}};
// A menu's and a menu item's block: what the properties pane sets is
// written (the sub-item flag, the item's identifier, the flat style, the
// icon index or the menu's bitmap list, the main-menu flag); the two colour
// fields are only shown by the pane and stay out of the text.
const FormKindField kMenu[] = {{u"有子菜单", V::kInt, kU}, {u"标识号", V::kInt, kU}, {u"扁平风格", V::kInt, kU},
                               {u"图标序号", V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kColour, kC},
                               {nullptr, V::kColour, kC}, {u"主菜单", V::kInt, kU}};
// 进度颜色 is an integer whose unset value is "no colour".
const FormKindField kProgress[] = {{u"光滑", V::kInt, kU}, {u"垂直", V::kInt, kU}, {u"进度颜色", V::kInt, kC}};
// 初始选中 comes after the colour, in slot 5, and is written last. The five rows before it match
// kCheck row for row.
const FormKindField kRadio[] = {{u"水平对齐", V::kInt, kU}, {u"垂直对齐", V::kInt, kU}, {u"多行", V::kInt, kU},
                                {u"聚焦框", V::kInt, kU},   {u"文本颜色", V::kColour, kC}, {u"初始选中", V::kInt, kU}};
const FormKindField kScroll[] = {{u"滚动条类型", V::kInt, kU}};
const FormKindField kSlider[] = {{u"垂直", V::kInt, kU},     {u"自动分格", V::kInt, kU}, {u"分格类型", V::kInt, kU},
                                 {u"选择加亮", V::kInt, kU}, {u"隐藏滑块", V::kInt, kU}, {u"固定滑块", V::kInt, kU},
                                 {u"显示提示", V::kInt, kU}, {u"可获焦点", V::kInt, kU}};
const FormKindField kSpin[] = {{u"贴边类型", V::kInt, kU}, {u"垂直", V::kInt, kU}, {u"可获焦点", V::kInt, kU},
                               {u"自动回环", V::kInt, kU}};
// 字体名称 is the one text in this block. Its value is in the text member of slot 4 and the 0 in its
// row is not used as a number; an empty name leaves the key out. The array may be called kText
// because V::kText belongs to a scoped enum.
const FormKindField kText[] = {
    {u"水平对齐", V::kInt, kU},   {u"垂直对齐", V::kInt, kU},   {u"多行", V::kInt, kU},
    {u"父字体", V::kInt, kU},     {u"字体名称", V::kText, 0},   {u"字体大小", V::kInt, kU},
    {u"字体粗细", V::kInt, kU},   {u"字体斜体", V::kInt, kU},   {u"字体下划线", V::kInt, kU},
    {u"链接", V::kInt, kU},       {u"链接进入颜色", V::kColour, kC}, {u"链接离开颜色", V::kColour, kC},
    {u"文本颜色", V::kColour, kC}};
// This kind has no colour row: its 15 fields are all integers that start unset, so a tab control
// nobody has edited adds no key of its own to the text.
const FormKindField kTab[] = {
    {u"底部标签", V::kInt, kU}, {u"按钮风格", V::kInt, kU}, {u"扁平按钮", V::kInt, kU}, {u"多选", V::kInt, kU},
    {u"固定宽度", V::kInt, kU}, {u"左对齐", V::kInt, kU},   {u"聚焦框", V::kInt, kU},   {u"多行", V::kInt, kU},
    {u"自动拉伸", V::kInt, kU}, {u"掠过加亮", V::kInt, kU}, {u"显示提示", V::kInt, kU}, {u"垂直", V::kInt, kU},
    {u"右边标签", V::kInt, kU}, {u"自绘", V::kInt, kU},     {u"图像列表标识号", V::kInt, kU}};
// The two image list identifiers follow the colour, in slots 11 and 12, and are plain integers to
// the writer, written in decimal.
const FormKindField kTree[] = {
    {u"可编辑", V::kInt, kU},   {u"整行选择", V::kInt, kU}, {u"有连线", V::kInt, kU},   {u"根连线", V::kInt, kU},
    {u"有按钮", V::kInt, kU},   {u"保持选中", V::kInt, kU}, {u"复选框", V::kInt, kU},   {u"单击缩展", V::kInt, kU},
    {u"掠过高亮", V::kInt, kU}, {u"显示提示", V::kInt, kU}, {u"文本颜色", V::kColour, kC},
    {u"图像列表标识号", V::kInt, kU}, {u"状态图像列表标识号", V::kInt, kU}};
// Kinds without a designer object: blocks kept so that any node can be made,
// copied and freed; the form text carries none of their fields.
const FormKindField kType11[] = {{nullptr, V::kInt, 0}, {nullptr, V::kText, 0}, {nullptr, V::kInt, 0}};
// With a null key the writer skips the slot, so a panel is saved with its type, its title comment
// and the common control keys alone.
const FormKindField kPanel[] = {{nullptr, V::kInt, kU}};
// Ten slots without keys. The number of rows still matters, because it becomes the fieldCount of
// the kind's row in kKinds.
const FormKindField kMultiToolbar[] = {{nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                       {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                       {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                       {nullptr, V::kInt, kU}};
// Slots 0 and 1 hold integers, 2 and 3 texts. The class stays meaningful without a key, since it
// tells which member of the slot is in use.
const FormKindField kSplitter[] = {{nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kText, 0},
                                   {nullptr, V::kText, 0}};
const FormKindField kStatusBar[] = {{nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}};
// A colour stands between two texts here, so the classes must keep this order even though no key
// is ever written.
const FormKindField kType33[] = {{nullptr, V::kText, 0}, {nullptr, V::kColour, kC}, {nullptr, V::kText, 0}};
const FormKindField kToolbar[] = {{nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                  {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                  {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                  {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}};
const FormKindField kType37[] = {{nullptr, V::kInt, kU}, {nullptr, V::kInt, kU}, {nullptr, V::kInt, kU},
                                 {nullptr, V::kText, 0}};

// Fills the last three members of a FormKindInfo row: fields, fieldCount and placeholder. The
// argument has to be the array itself, or Count cannot deduce its length.
#define BLOCK(a) a, Count(a), false
// No fields and no placeholder: a kind without any block of its own.
#define NOBLOCK nullptr, 0, false
// Differs from NOBLOCK in the flag alone. Both have a null fields pointer and a count of 0, so
// code that must tell them apart has to test placeholder.
#define PLACEHOLDER nullptr, 0, true
// Control types 2 to 39, in order.
const FormKindInfo kKinds[] = {
    {2, nullptr, 0, 0, PLACEHOLDER},
    {3, u"按钮", 0x10001, 0x10006, BLOCK(kButton)},
    {4, u"多选按钮", 0x10010, 0x10017, BLOCK(kCheck)},
    {5, u"组合框", 0x10020, 0x1002C, BLOCK(kCombo)},
    {6, nullptr, 0, 0, PLACEHOLDER},
    {7, u"编辑控件", 0x10030, 0x1003B, BLOCK(kEdit)},
    {8, u"分组框", 0x10040, 0x10041, BLOCK(kGroup)},
    {9, nullptr, 0, 0, PLACEHOLDER},
    {10, nullptr, 0, 0, PLACEHOLDER},
    {11, nullptr, 0, 0, BLOCK(kType11)},
    {12, nullptr, 0, 0, PLACEHOLDER},
    {13, u"列表框", 0x10050, 0x10060, BLOCK(kListBox)},
    {14, nullptr, 0, 0, NOBLOCK},
    {15, u"列表视图", 0x10070, 0x1008F, BLOCK(kListView)},
    {16, nullptr, 0, 0, NOBLOCK},
    {17, nullptr, 0, 0, NOBLOCK},
    {18, nullptr, 0, 0, NOBLOCK},
    {19, nullptr, 0, 0, NOBLOCK},
    {20, u"菜单", 0x10160, 0x10167, BLOCK(kMenu)},
    {21, nullptr, 0, 0, PLACEHOLDER},
    {22, u"面板", 0, 0, BLOCK(kPanel)},
    {23, nullptr, 0, 0, PLACEHOLDER},
    {24, u"进度条", 0x100A0, 0x100A1, BLOCK(kProgress)},
    {25, u"单选按钮", 0x100B0, 0x100B7, BLOCK(kRadio)},
    {26, u"多重工具条", 0x100C0, 0x100CB, BLOCK(kMultiToolbar)},
    {27, u"滚动条", 0x100D0, 0x100D2, BLOCK(kScroll)},
    {28, u"滑杆控件", 0x10120, 0x10123, BLOCK(kSlider)},
    {29, u"微调控件", 0x10150, 0x10153, BLOCK(kSpin)},
    {30, u"切分条", 0, 0, BLOCK(kSplitter)},
    {31, u"静态文本", 0x10100, 0x10103, BLOCK(kText)},
    {32, u"状态条", 0x100E0, 0x100E6, BLOCK(kStatusBar)},
    {33, nullptr, 0, 0, BLOCK(kType33)},
    {34, u"标签控件", 0x100F0, 0x100F7, BLOCK(kTab)},
    {35, nullptr, 0, 0, NOBLOCK},
    {36, u"工具条", 0x10110, 0x10118, BLOCK(kToolbar)},
    {37, nullptr, 0, 0, BLOCK(kType37)},
    {38, nullptr, 0, 0, NOBLOCK},
    {39, u"树视图", 0x10130, 0x10147, BLOCK(kTree)},
};
#undef BLOCK
#undef NOBLOCK
#undef PLACEHOLDER
// FindFormKind indexes by type - 2, and 39 - 2 + 1 makes 38 rows. This stops a missing or extra
// row at compile time, but not two swapped rows: those would compile and give each type the
// other's block and events.
static_assert(Count(kKinds) == 38, "one row per control type 2..39");

// Indexed by window type - 1, so 自定义窗口 belongs to type 1 and 工具窗口 to type 5. A new entry also
// needs the upper bound in WindowTypeComment raised.
const char16_t* const kWindowTypeComments[] = {u"自定义窗口", u"重叠式窗口", u"模式对话框", u"无模式对话框", u"工具窗口"};
}  // namespace

// Answers a pointer into the static table, valid for the whole run and not to be freed. A row that
// is found may still lack a title, events or fields: type 14 has none of them.
const FormKindInfo* FindFormKind(int32_t type) {
  // The range check comes before the subtraction, so that 0, 1, 40 or a negative type from a node
  // never indexes outside the table.
  if (type < 2 || type > 39) return nullptr;
  // Type 2 is row 0, type 3 (按钮) row 1 and type 39 (树视图) row 37.
  return &kKinds[type - 2];
}

// For a null answer WriteWindowBlock writes the type number without a comment, so an unknown
// window type still gets saved.
const char16_t* WindowTypeComment(int32_t windowType) {
  // The bounds are the five entries of kWindowTypeComments: type 5 reads index 4, and type 6 would
  // read past the end.
  if (windowType < 1 || windowType > 5) return nullptr;
  return kWindowTypeComments[windowType - 1];
}

// --- Events --------------------------------------------------------------------

const FormEventInfo kFormEvents[] = {
    {u"事件_窗口_创建", 0x1},
    {u"事件_窗口_加速键", 0x2},
    {u"事件_窗口_移动", 0x3},
    {u"事件_窗口_尺寸改变", 0x4},
    {u"事件_窗口_水平滚动", 0x5},
    {u"事件_窗口_垂直滚动", 0x6},
    {u"事件_窗口_绘制皮肤", 0x7},
    {u"事件_窗口_绘制滚动条", 0x8},
    {u"事件_窗口_风格", 0x9},
    {u"事件_窗口_全局加速键", 0xA},
    {u"事件_窗口_销毁", 0xB},
    {u"事件_窗口_绘制", 0xC},
    {u"事件_窗口_关闭", 0xD},
    {u"事件_窗口_尺寸改变中", 0xE},
    {u"事件_窗口_移动中", 0xF},
    {u"事件_窗口_鼠标移动", 0x10},
    {u"事件_窗口_左键按下", 0x11},
    {u"事件_窗口_左键弹起", 0x12},
    {u"事件_窗口_左键双击", 0x13},
    {u"事件_窗口_右键按下", 0x14},
    {u"事件_窗口_右键弹起", 0x15},
    {u"事件_窗口_右键双击", 0x16},
    {u"事件_窗口_左键非客户区双击", 0x17},
    {u"事件_窗口_鼠标滚动", 0x18},
    {u"事件_窗口_键按下", 0x19},
    {u"事件_窗口_键弹起", 0x1A},
    {u"事件_窗口_按下字符", 0x1B},
    {u"事件_窗口_获得焦点", 0x1C},
    {u"事件_窗口_失去焦点", 0x1D},
    {u"事件_窗口_激活", 0x1E},
    {u"事件_窗口_系统命令", 0x1F},
    {u"事件_窗口_空闲", 0x20},
    {u"事件_窗口_开始调整", 0x21},
    {u"事件_窗口_结束调整", 0x22},
    {u"事件_窗口_主题改变", 0x23},
    {u"事件_按钮_单击", 0x10001},
    {u"事件_按钮_双击", 0x10002},
    {u"事件_按钮_失去焦点", 0x10003},
    {u"事件_按钮_获得焦点", 0x10004},
    {u"事件_按钮_绘制皮肤", 0x10005},
    {u"事件_按钮_绘制按钮", 0x10006},
    {u"事件_复选框_选择中", 0x10010},
    {u"事件_复选框_选中", 0x10011},
    {u"事件_复选框_单击", 0x10012},
    {u"事件_复选框_双击", 0x10013},
    {u"事件_复选框_失去焦点", 0x10014},
    {u"事件_复选框_获得焦点", 0x10015},
    {u"事件_复选框_绘制皮肤", 0x10016},
    {u"事件_复选框_绘制复选框", 0x10017},
    {u"事件_组合框_下拉", 0x10020},
    {u"事件_组合框_收上", 0x10021},
    {u"事件_组合框_选择改变", 0x10022},
    {u"事件_组合框_编辑更新", 0x10023},
    {u"事件_组合框_编辑改变", 0x10024},
    {u"事件_组合框_双击", 0x10025},
    {u"事件_组合框_空间分配失败", 0x10026},
    {u"事件_组合框_失去焦点", 0x10027},
    {u"事件_组合框_获得焦点", 0x10028},
    {u"事件_组合框_删除项目", 0x10029},
    {u"事件_组合框_调节项目", 0x1002A},
    {u"事件_组合框_绘制皮肤", 0x1002B},
    {u"事件_组合框_绘制项目", 0x1002C},
    {u"事件_编辑框_改变", 0x10030},
    {u"事件_编辑框_按下字符", 0x10031},
    {u"事件_编辑框_水平滚动", 0x10032},
    {u"事件_编辑框_垂直滚动", 0x10033},
    {u"事件_编辑框_获得焦点", 0x10034},
    {u"事件_编辑框_失去焦点", 0x10035},
    {u"事件_编辑框_最大文本", 0x10036},
    {u"事件_编辑框_空间分配失败", 0x10037},
    {u"事件_编辑框_更新", 0x10038},
    {u"事件_编辑框_绘制皮肤", 0x10039},
    {u"事件_编辑框_绘制滚动条皮肤", 0x1003A},
    {u"事件_编辑框_绘制滚动条", 0x1003B},
    {u"事件_分组_绘制皮肤", 0x10040},
    {u"事件_分组_绘制分组", 0x10041},
    {u"事件_列表框_选择改变", 0x10050},
    {u"事件_列表框_选择取消", 0x10051},
    {u"事件_列表框_双击", 0x10052},
    {u"事件_列表框_空间分配失败", 0x10053},
    {u"事件_列表框_失去焦点", 0x10054},
    {u"事件_列表框_获得焦点", 0x10055},
    {u"事件_列表框_删除项目", 0x10056},
    {u"事件_列表框_绘制皮肤", 0x10057},
    {u"事件_列表框_绘制滚动条皮肤", 0x10058},
    {u"事件_列表框_绘制滚动条", 0x10059},
    {u"事件_列表框_调节项目", 0x1005A},
    {u"事件_列表框_绘制项目", 0x1005B},
    {u"事件_列表框_右键单击", 0x1005C},
    {u"事件_列表框_开始拖拽项目", 0x1005D},
    {u"事件_列表框_项目拖拽中", 0x1005E},
    {u"事件_列表框_结束拖拽项目", 0x1005F},
    {u"事件_列表框_取消拖拽项目", 0x10060},
    {u"事件_列表视图_项目改变", 0x10070},
    {u"事件_列表视图_项目改变中", 0x10071},
    {u"事件_列表视图_项目删除", 0x10072},
    {u"事件_列表视图_插入项目", 0x10073},
    {u"事件_列表视图_键按下", 0x10074},
    {u"事件_列表视图_单击项目", 0x10075},
    {u"事件_列表视图_双击项目", 0x10076},
    {u"事件_列表视图_右键单击项目", 0x10077},
    {u"事件_列表视图_右键双击项目", 0x10078},
    {u"事件_列表视图_绘制皮肤", 0x10079},
    {u"事件_列表视图_绘制头项目", 0x1007A},
    {u"事件_列表视图_绘制滚动条皮肤", 0x1007B},
    {u"事件_列表视图_绘制滚动条", 0x1007C},
    {u"事件_列表视图_绘制子项目", 0x1007D},
    {u"事件_列表视图_显示提示", 0x1007E},
    {u"事件_列表视图_获得焦点", 0x1007F},
    {u"事件_列表视图_失去焦点", 0x10080},
    {u"事件_列表视图_悬停", 0x10081},
    {u"事件_列表视图_热追踪", 0x10082},
    {u"事件_列表视图_开始编辑", 0x10083},
    {u"事件_列表视图_结束编辑", 0x10084},
    {u"事件_列表视图_单击列", 0x10085},
    {u"事件_列表视图_开始滚动", 0x10086},
    {u"事件_列表视图_结束滚动", 0x10087},
    {u"事件_列表视图_开始拖拽", 0x10088},
    {u"事件_列表视图_拖拽移动", 0x10089},
    {u"事件_列表视图_结束拖拽", 0x1008A},
    {u"事件_列表视图_开始右键拖拽", 0x1008B},
    {u"事件_列表视图_右键拖拽移动", 0x1008C},
    {u"事件_列表视图_结束右键拖拽", 0x1008D},
    {u"事件_列表视图_开始复选", 0x1008E},
    {u"事件_列表视图_释放捕获", 0x1008F},
    {u"事件_进度条_绘制皮肤", 0x100A0},
    {u"事件_进度条_绘制进度块", 0x100A1},
    {u"事件_单选按钮_选择中", 0x100B0},
    {u"事件_单选按钮_选中", 0x100B1},
    {u"事件_单选按钮_单击", 0x100B2},
    {u"事件_单选按钮_双击", 0x100B3},
    {u"事件_单选按钮_失去焦点", 0x100B4},
    {u"事件_单选按钮_获得焦点", 0x100B5},
    {u"事件_单选按钮_绘制皮肤", 0x100B6},
    {u"事件_单选按钮_绘制单选", 0x100B7},
    {u"事件_多重工具条_尺寸改变", 0x100C0},
    {u"事件_多重工具条_子窗口尺寸改变", 0x100C1},
    {u"事件_多重工具条_布局改变", 0x100C2},
    {u"事件_多重工具条_删除板块中", 0x100C3},
    {u"事件_多重工具条_删除板块", 0x100C4},
    {u"事件_多重工具条_高度改变", 0x100C5},
    {u"事件_多重工具条_尖形按钮按下", 0x100C6},
    {u"事件_多重工具条_最大最小", 0x100C7},
    {u"事件_多重工具条_绘制皮肤", 0x100C8},
    {u"事件_多重工具条_绘制板块", 0x100C9},
    {u"事件_多重工具条_开始拖拽", 0x100CA},
    {u"事件_多重工具条_结束拖拽", 0x100CB},
    {u"事件_滚动条_滚动", 0x100D0},
    {u"事件_滚动条_绘制皮肤", 0x100D1},
    {u"事件_滚动条_绘制滚动条", 0x100D2},
    {u"事件_状态条_单击", 0x100E0},
    {u"事件_状态条_尺寸改变", 0x100E1},
    {u"事件_状态条_双击", 0x100E2},
    {u"事件_状态条_右键单击", 0x100E3},
    {u"事件_状态条_右键双击", 0x100E4},
    {u"事件_状态条_绘制皮肤", 0x100E5},
    {u"事件_状态条_绘制分块", 0x100E6},
    {u"事件_标签_选择改变中", 0x100F0},
    {u"事件_标签_选择改变", 0x100F1},
    {u"事件_标签_聚焦改变", 0x100F2},
    {u"事件_标签_绘制分页", 0x100F3},
    {u"事件_标签_单击", 0x100F4},
    {u"事件_标签_右键单击", 0x100F5},
    {u"事件_标签_键按下", 0x100F6},
    {u"事件_标签_释放捕获", 0x100F7},
    {u"事件_文本框_单击", 0x10100},
    {u"事件_文本框_双击", 0x10101},
    {u"事件_文本框_绘制皮肤", 0x10102},
    {u"事件_文本框_绘制文本", 0x10103},
    {u"事件_工具条_按钮单击", 0x10110},
    {u"事件_工具条_下拉", 0x10111},
    {u"事件_工具条_右键单击", 0x10112},
    {u"事件_工具条_右键双击", 0x10113},
    {u"事件_工具条_热项改变", 0x10114},
    {u"事件_工具条_显示提示", 0x10115},
    {u"事件_工具条_按钮删除中", 0x10116},
    {u"事件_工具条_绘制皮肤", 0x10117},
    {u"事件_工具条_绘制按钮", 0x10118},
    {u"事件_滑杆_滑动", 0x10120},
    {u"事件_滑杆_绘制皮肤", 0x10121},
    {u"事件_滑杆_绘制滑杆", 0x10122},
    {u"事件_滑杆_释放捕获", 0x10123},
    {u"事件_树视图_选择改变", 0x10130},
    {u"事件_树视图_选择改变中", 0x10131},
    {u"事件_树视图_单击", 0x10132},
    {u"事件_树视图_复选框选择中", 0x10133},
    {u"事件_树视图_复选框选中", 0x10134},
    {u"事件_树视图_双击", 0x10135},
    {u"事件_树视图_右键单击", 0x10136},
    {u"事件_树视图_右键双击", 0x10137},
    {u"事件_树视图_键按下", 0x10138},
    {u"事件_树视图_获得焦点", 0x10139},
    {u"事件_树视图_失去焦点", 0x1013A},
    {u"事件_树视图_删除项目", 0x1013B},
    {u"事件_树视图_开始编辑", 0x1013C},
    {u"事件_树视图_结束编辑", 0x1013D},
    {u"事件_树视图_项目展开中", 0x1013E},
    {u"事件_树视图_项目展开", 0x1013F},
    {u"事件_树视图_单击展开", 0x10140},
    {u"事件_树视图_显示提示", 0x10141},
    {u"事件_树视图_开始拖拽", 0x10142},
    {u"事件_树视图_开始右键拖拽", 0x10143},
    {u"事件_树视图_绘制皮肤", 0x10144},
    {u"事件_树视图_绘制项目", 0x10145},
    {u"事件_树视图_绘制滚动条皮肤", 0x10146},
    {u"事件_树视图_绘制滚动条", 0x10147},
    {u"事件_上下控件_值改变", 0x10150},
    {u"事件_上下控件_滚动", 0x10151},
    {u"事件_上下控件_绘制上下控件", 0x10152},
    {u"事件_上下控件_释放捕获", 0x10153},
    {u"事件_菜单_单击", 0x10160},
    {u"事件_菜单_初始化", 0x10161},
    {u"事件_菜单_弹出", 0x10162},
    {u"事件_菜单_关闭", 0x10163},
    {u"事件_菜单_选择项目", 0x10164},
    {u"事件_菜单_选择子菜单", 0x10165},
    {u"事件_菜单_绘制项目", 0x10166},
    {u"事件_菜单_绘制子菜单", 0x10167},
};
// For callers outside this file, which see the table without its length; the searches below use a
// range-for on the array itself.
const int kFormEventCount = Count(kFormEvents);
// 35 window events and 183 control events. A row added or removed on purpose needs this number
// changed, and the matching range in kKinds, or the window's range in GetEventCodeRange, checked
// with it.
static_assert(Count(kFormEvents) == 218, "the event table has 218 rows");

namespace {
// Compares two null-terminated texts unit by unit, with case significant. Neither pointer may be
// null; FindEventCode checks its argument before it calls.
bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so the two are equal only if both
  // stand on their terminator. For "ab" and "abc" it compares the terminator with c and answers
  // false.
  return *a == *b;
}
}  // namespace

// A linear search over the whole table. 0 can stand for "not found" because the lowest code in it
// is 1. The name must match entirely: 事件_按钮_单击 gives 0x10001, and the same text with a blank after
// it gives 0.
int32_t FindEventCode(const char16_t* name) {
  if (!name) return 0;
  for (const FormEventInfo& e : kFormEvents)
    if (SameText(e.name, name)) return e.code;
  return 0;
}

// The reverse of FindEventCode, answering a literal of the table that the caller must not free.
// The codes have gaps between kinds, so a number inside the overall span can still have no name:
// 0x10007 lies after the last button event and gives null. WriteEvents then leaves the comment
// beside the mapping empty.
const char16_t* FindEventName(int32_t code) {
  for (const FormEventInfo& e : kFormEvents)
    if (e.code == code) return e.name;
  return nullptr;
}

// Both ends are inclusive: type 24 answers 0x100A0 and 0x100A1, its two events. A caller that
// loops from first to last should test for 0 first, since the range 0 to 0 would still run once,
// with a code that names no event.
void GetEventCodeRange(int32_t kind, int32_t& first, int32_t& last) {
  // Set before any lookup, so that a kind outside the table, such as 1 or 40, answers 0 and 0 and
  // not what the caller's variables held.
  first = last = 0;
  // The window is no control type and has no row in kKinds, so its range is given here.
  if (kind == 0) {
    first = 1;
    // 35 is 0x23, the code of 事件_窗口_主题改变, the last window event in kFormEvents. A window event
    // added after it has to raise this number too, or it falls outside the range.
    last = 35;
    return;
  }
  // A row whose kind has no events holds 0 and 0, so type 22 (面板) gives the same answer as a type
  // that is not found.
  if (const FormKindInfo* k = FindFormKind(kind)) {
    first = k->firstEvent;
    last = k->lastEvent;
  }
}

// Answers a message for the user, or null when the number may stand. For an integer -1 and 0 pass
// and -2 is refused; the answer is a static text, so nothing has to be freed.
const char16_t* FormNumberFault(FormValueClass cls, int32_t value) {
  // -1 is the value that says "not set" (the writer leaves it out).
  if (cls == FormValueClass::kInt && value < -1) return u"此属性的值不能为 -1 以外的负数";
  // As unsigned a negative number becomes very large, so one comparison refuses both ends:
  // 0xFFFFFF passes, while 0x1000000 and -1 do not. The "no colour" value itself is refused as
  // well.
  if (cls == FormValueClass::kColour && static_cast<uint32_t>(value) >= static_cast<uint32_t>(kFormNoColour))
    return u"颜色值应小于 0x1000000";
  // Positions end here with any value, negative ones included, since a control may lie left of or
  // above its parent's origin. The two text classes pass too, as their number is not used.
  return nullptr;
}
