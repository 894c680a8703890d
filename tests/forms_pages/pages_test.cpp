// The pages as the pane builds them: every kind's rows by position against
// the form description's keys, the values a new control shows, stored codes
// that name no choice, border codes per kind, the window page, the event
// pages and the pane's own state.
#include <climits>
#include <sstream>

#include "ide/designer/model/form_tables.h"
#include "pages_support.h"

namespace pagetest {
namespace {

// Both ends count, so Seq(25, 29) gives the five indexes 25 to 29. The length has to equal the
// kind's number of rows; RowsByPosition asserts that before it indexes.
std::vector<int> Seq(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}
// The parentheses matter: they make n entries of -1, while braces would make the two entries n and
// -1.
std::vector<int> Notify(int n) { return std::vector<int>(n, -1); }
// The first list is taken by value, so it can be extended and returned without touching the
// caller's. Join(Notify(4), {24}) gives -1 -1 -1 -1 24, and Join({46}, Seq(43, 49)) gives 46 43 44
// 45 46 47 48 49, so there rows 0 and 4 both expect 46.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Splits at runs of white space, so a key in the table must not contain a space itself, or it
// would count as two and shift the rows after it.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One kind's page as the pages and the applying of edits bind it: group 4's
// rows in order with the key each is written under, the ApplyProperty index
// of each row (-1: NotifyChanged alone), and what a new control shows.
struct KindCase {
  // The number given to InitNewControl and FindFormKind. It also names the test instance, so two
  // entries must not share it.
  int type;
  // Expected in row 0.0 and inside the row descriptions, and also as the caption of a new control
  // where liveTitle is set.
  const char* typeText;
  const char* nameItem;
  // True where the 标题 row is enabled; where false the row must still be there, with empty value
  // and description.
  bool liveTitle;
  const char* borders;   // "text:code ..."
  const char* group4;
  // Row names with one space between them, compared as a whole with Pane::Names, so order and
  // spacing count.
  const char* rows;
  // Storage keys in field order, one per row. They may differ from the row names: type 3 shows
  // 按钮图标 but stores it under 图标.
  const char* keys;
  // One entry per row, in the same order as keys.
  std::vector<int> indexes;
  // Joined by "|" as Pane::Values does it. A row with an empty value still takes its place, so
  // 居中|居中||-1 means that the third row is empty.
  const char* fresh;     // group 4 of a new control
};

// System colours as TestSysColour shows them.
#define BTNTEXT "0x100012"
// String literals rather than numbers, so that they merge with the neighbouring literals in the
// table. The digits are 0x100000 plus the system colour index, here index 8.
#define WINDOWTEXT "0x100008"
#define WINDOW "0x100005"
// Index 13, printed in hexadecimal as D.
#define HIGHLIGHT "0x10000D"

// Built on the first call, so the table is ready whatever the order in which statics are
// initialised. The menu has no entry, because its groups differ; MenuPageLayout covers it.
const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {3, "按钮", "按钮名称", true, "默认:0 凸起:4 扁平:6 浮起:7", "按钮专有属性",
       "水平对齐 垂直对齐 按钮图标 图标文本间距 水平边距 垂直边距 显示焦点框 文本颜色",
       "水平对齐 垂直对齐 图标 间距 水平间距 垂直间距 聚焦框 文本颜色", Notify(8),
       "居中|居中||-1|-1|-1|否|" BTNTEXT},
      {4, "多选按钮", "多选按钮名称", true, "默认:0 无边框:1", "多选按钮专有属性", "水平对齐 垂直对齐 多行 显示焦点框 文本颜色",
       "水平对齐 垂直对齐 多行 聚焦框 文本颜色", Join(Notify(4), {24}), "居中|居中|否|否|" BTNTEXT},
      {5, "组合框", "组合框名称", true, "默认:0 客户区:3 框架:5", "组合框专有属性", "组合框类型 显示所有项 自动排序 文本颜色 列表文本颜色",
       "组合框类型 显示所有 排序 编辑框文本颜色 列表框文本颜色", Seq(25, 29), "下拉可编辑|否|否|" BTNTEXT "|" BTNTEXT},
      {7, "编辑控件", "编辑框名称", true, "默认:0 客户区:3 框架:5 颜色:2 无边框:1", "编辑框专有属性",
       "多行 自动水平滚动 自动垂直滚动 水平滚动条 垂直滚动条 水平对齐 隐藏选中 仅数字 密码模式 只读 允许回车 文本颜色",
       "多行 水平滚动 垂直滚动 水平滚动条 垂直滚动条 水平对齐 隐藏选中 仅数字 密码 只读 支持回车 文本颜色", Seq(30, 41),
       "否|否|否|否|否|居中|否|否|否|否|否|" WINDOWTEXT},
      {8, "分组框", "分组框名称", true, "默认:0 颜色:2 无边框:1", "分组框专有属性",
       "分组类型 左边距 右边距 上边距 下边距 显示标题 标题高度 文本颜色",
       "分组类型 左边距 右边距 上边距 下边距 显示标题 标题高度 文本颜色", Join({46}, Seq(43, 49)),
       "四边|-1|-1|-1|-1|是|-1|" WINDOWTEXT},
      {13, "列表框", "列表框名称", false, "默认:0 客户区:3 框架:5 颜色:2 无边框:1", "列表框专有属性",
       "自动垂直滚动条 多列 多选 自动高度 自动排序 自绘风格 允许拖拽 文本颜色", "垂直滚动条 多列 多选 自动高度 排序 自绘 拖拽 文本颜色",
       Seq(50, 57), "是|否|否|是|否|否|否|" WINDOWTEXT},
      {15, "列表视图", "列表视图名称", false, "默认:0 客户区:3 框架:5 颜色:2 无边框:1", "列表视图专有属性",
       "列表类型 自动排列 对齐 显示头 皮肤头控件 主题头控件 排序头控件 列拖拽 整行选择 显示网格 子项图标 升序 选中仅边框加亮 可编辑 "
       "自动换行 保持选中 多选 复选框 显示提示 掠过高亮 掠过下划线 悬停选中 文本颜色 文本背景颜色 小图像列表标识号 大图像列表标识号 "
       "状态图像列表标识号",
       "列表类型 自动排列 对齐 报告头 皮肤头 主题头 排序头 列拖拽 整行选择 网格 报告图标 升序 选中亮框 可编辑 自动换行 保持选中 多选 "
       "复选框 显示提示 掠过高亮 掠过下划线 悬停选中 文本颜色 文本背景色 小图像列表标识号 大图像列表标识号 状态图像列表标识号",
       Seq(58, 84), "图标|否|是|是|是|是|是|是|否|否|否|否|否|否|是|是|否|否|是|否|否|否|" WINDOWTEXT "|" WINDOW "|-1|-1|-1"},
      {24, "进度条", "进度条名称", false, "默认:0 无边框:1", "进度条专有属性", "光滑 垂直 进度颜色", "光滑 垂直 进度颜色", Seq(86, 88),
       "是|否|" HIGHLIGHT},
      {25, "单选按钮", "单选按钮名称", true, "默认:0 无边框:1", "单选按钮专有属性", "水平对齐 垂直对齐 多行 聚焦框 文本颜色 初始选中",
       "水平对齐 垂直对齐 多行 聚焦框 文本颜色 初始选中", Seq(89, 94), "居中|居中|否|否|" WINDOWTEXT "|否"},
      {27, "滚动条", "滚动条名称", false, "默认:0 凸起:4 框架:5", "滚动条专有属性", "滚动条类型", "滚动条类型", {105}, "水平"},
      {28, "滑杆控件", "滑杆控件名称", false, "默认:0 客户区:3 框架:5", "滑杆控件专有属性",
       "垂直 自动分格 分格类型 选择加亮 隐藏滑块 固定滑块 显示提示 可获焦点", "垂直 自动分格 分格类型 选择加亮 隐藏滑块 固定滑块 显示提示 可获焦点",
       Seq(106, 113), "否|是|下边显示|是|否|是|否|是"},
      {29, "微调控件", "微调控件名称", false, "默认:0 无边框:1", "微调控件专有属性", "贴边类型 垂直 可获焦点 自动回环",
       "贴边类型 垂直 可获焦点 自动回环", Seq(114, 117), "贴右边|是|是|否"},
      {31, "静态文本", "静态文本控件名称", true, "默认:0 无边框:1 框架:5 扁平:7", "静态文本控件专有属性",
       "水平对齐 垂直对齐 多行 父字体 字体名称 字体大小 字体粗细 字体斜体 字体下划线 链接 链接进入颜色 链接离开颜色 文本颜色",
       "水平对齐 垂直对齐 多行 父字体 字体名称 字体大小 字体粗细 字体斜体 字体下划线 链接 链接进入颜色 链接离开颜色 文本颜色", Seq(122, 134),
       "居中|居中|否|否||-1|400|否|否|否|0x0000FF|0xFF0000|" WINDOWTEXT},
      {34, "标签控件", "标签控件名称", false, "默认:0 凸起:4", "标签控件专有属性",
       "底部标签 按钮 扁平按钮 多选 固定宽度 左对齐 聚焦框 多行 自动拉伸 掠过加亮 显示提示 垂直标签 右边标签 自绘 图像列表标识号",
       "底部标签 按钮风格 扁平按钮 多选 固定宽度 左对齐 聚焦框 多行 自动拉伸 掠过加亮 显示提示 垂直 右边标签 自绘 图像列表标识号",
       Seq(137, 151), "否|否|否|否|否|否|是|否|是|是|否|否|否|否|-1"},
      {39, "树视图", "树控件名称", false, "默认:0 客户区:3 框架:5 颜色:2 无边框:1", "树控件专有属性",
       "可编辑 整行选择 有连线 根连线 有按钮 保持选中 复选框 单击缩展 掠过加亮 显示提示 文本颜色 图像列表标识号",
       "可编辑 整行选择 有连线 根连线 有按钮 保持选中 复选框 单击缩展 掠过高亮 显示提示 文本颜色 图像列表标识号", Seq(163, 174),
       "否|否|是|是|是|否|否|否|否|是|" WINDOWTEXT "|-1"},
  };
  return kinds;
}

// Holds no state. Each TEST_P of this fixture runs once per entry of Kinds().
class KindPage : public ::testing::TestWithParam<KindCase> {};

// Groups 0 to 3 are the same on every page but the menu's; group 4 holds the
// kind's rows in the order of its block, each written under its key.
TEST_P(KindPage, RowsByPosition) {
  const KindCase& k = GetParam();
  NewControl c(k.type);
  Pane pane;
  pane.ShowControlProperties(c.Object());
  // An assertion that ends the test, since the lines below index groups 0 to 4 directly.
  ASSERT_EQ(5u, pane.m_propertyGrid.groups.size());
  EXPECT_EQ("类型与名称", U8(pane.m_propertyGrid.groups[0]->name));
  EXPECT_EQ("外观", U8(pane.m_propertyGrid.groups[1]->name));
  EXPECT_EQ("位置和大小", U8(pane.m_propertyGrid.groups[2]->name));
  EXPECT_EQ("可视和可用", U8(pane.m_propertyGrid.groups[3]->name));
  EXPECT_EQ(k.group4, U8(pane.m_propertyGrid.groups[4]->name));
  // Only the name row of this group differs between kinds, which is why the table carries
  // nameItem.
  EXPECT_EQ(std::string("控件类型 ") + k.nameItem, pane.Names(0));
  EXPECT_EQ("标题 边框风格 边框颜色 父皮肤", pane.Names(1));
  EXPECT_EQ("坐标X 坐标Y 宽度 高度 锚点", pane.Names(2));
  EXPECT_EQ("可视 可用", pane.Names(3));
  EXPECT_EQ(k.rows, pane.Names(4));
  EXPECT_EQ(k.typeText, pane.Value(0, 0));
  EXPECT_FALSE(pane.Enabled(0, 0));
  EXPECT_EQ(1, pane.m_propertyGrid.At(0, 0)->dataValue);
  EXPECT_EQ(1, pane.m_propertyGrid.At(0, 1)->dataValue);
  EXPECT_EQ(0, pane.m_propertyGrid.At(4, 0)->dataValue);
  // A kind without a text of its own keeps a disabled, empty 标题 in place.
  EXPECT_EQ(k.liveTitle, pane.Enabled(1, 0));
  if (!k.liveTitle) {
    EXPECT_EQ("", pane.Value(1, 0));
    EXPECT_EQ(u"", pane.m_propertyGrid.At(1, 0)->description);
  }
  // Border choices with their codes, in the row's order.
  std::string borders;
  // The choices belong to the row's definition, which differs per kind; the loop turns them into
  // the table's form, such as "默认:0 凸起:4". Reordering the choices therefore fails the test even if
  // the codes stay the same.
  const RowDef* border = pane.m_propertyGrid.At(1, 1)->def;
  for (int i = 0; i < border->choiceCount; ++i)
    borders += (i ? " " : "") + U8(border->choices[i].text) + ":" + std::to_string(border->choices[i].code);
  EXPECT_EQ(k.borders, borders);

  // Row r of group 4 edits field r, which the writer stores under the key.
  const FormKindInfo* info = FindFormKind(k.type);
  // Stops here on null, because the loop below reads the key table through info.
  ASSERT_NE(nullptr, info);
  std::vector<std::string> keys = Words(k.keys);
  // The rows, the keys and the indexes are walked with one counter, so their lengths must agree
  // before the loop starts.
  ASSERT_EQ(keys.size(), pane.m_propertyGrid.groups[4]->children.size());
  ASSERT_EQ(keys.size(), k.indexes.size());
  for (size_t r = 0; r < keys.size(); ++r) {
    const RowDef* d = pane.m_propertyGrid.At(4, static_cast<int>(r))->def;
    // The loop treats kindField as a position in the kind's block, which needs a row bound to that
    // block; hence the assertion before it is used.
    ASSERT_EQ(Field::kKind, d->field);
    EXPECT_EQ(static_cast<int>(r), d->kindField);
    // Guards the access to info->fields in the next statement.
    ASSERT_LT(d->kindField, info->fieldCount);
    EXPECT_EQ(keys[r], U8(info->fields[d->kindField].key)) << "row 4." << r;
    // For -1 the row must be kNotify and its index is not looked at. Type 4 shows both: rows 0 to
    // 3 expect kNotify, row 4 expects kApplyProperty with index 24.
    int expected = k.indexes[r];
    EXPECT_EQ(expected < 0 ? Then::kNotify : Then::kApplyProperty, d->then) << "row 4." << r;
    if (expected >= 0) {
      EXPECT_EQ(expected, d->index) << "row 4." << r;
    }
  }
}

TEST_P(KindPage, NewControlValues) {
  const KindCase& k = GetParam();
  // The name is chosen to differ from the type text, so the checks can tell the name row, which
  // shows 新控件, from the caption row, which shows the type text.
  NewControl c(k.type, u"新控件");
  Pane pane;
  pane.ShowControlProperties(c.Object());
  EXPECT_EQ(k.fresh, pane.Values(4));
  EXPECT_EQ("新控件", pane.Value(0, 1));
  EXPECT_EQ("默认", pane.Value(1, 1));
  EXPECT_EQ("0x100010", pane.Value(1, 2));  // COLOR_BTNSHADOW
  EXPECT_EQ("否", pane.Value(1, 3));
  EXPECT_EQ("左顶锁定", pane.Value(2, 4));
  EXPECT_EQ("是|是", pane.Values(3));
  if (k.liveTitle) {
    EXPECT_EQ(k.typeText, pane.Value(1, 0));  // a new control's caption is its type text
  }
  // Descriptions are composed around the type text: type 3 gives 指定初始按钮位置坐标X值.
  EXPECT_EQ(std::string("指定初始") + k.typeText + "位置坐标X值", U8(pane.m_propertyGrid.At(2, 0)->description));
  EXPECT_EQ(std::string("指定") + k.typeText + "是否可见", U8(pane.m_propertyGrid.At(3, 0)->description));
}

// The suffix makes instances readable, for example type3. GoogleTest wants these suffixes unique
// and free of punctuation, so the number is used and not the Chinese type text.
INSTANTIATE_TEST_SUITE_P(Kinds, KindPage, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return "type" + std::to_string(i.param.type); });

TEST(Pages, EveryPageTypeHasACase) {
  // A literal on purpose of comparison: a page added to or taken from kPageTypes has to be
  // reflected here.
  ASSERT_EQ(16, kPageTypeCount);
  for (int i = 0; i < kPageTypeCount; ++i) {
    const PageDef* p = FindControlPage(kPageTypes[i]);
    ASSERT_NE(nullptr, p);
    // The page's type text is the kind's caption in the form's vocabulary.
    EXPECT_EQ(U8(FindFormKind(p->type)->title), U8(p->typeText));
  }
  // A kind without a page and a number that is no kind both give null. The reselect test below
  // relies on the answer for 22.
  EXPECT_EQ(nullptr, FindControlPage(22));
  EXPECT_EQ(nullptr, FindControlPage(-1));
}

// The menu's page has its own layout.
TEST(Pages, MenuPageLayout) {
  NewControl c(kMenuType, u"菜单1");
  Pane pane;
  pane.ShowControlProperties(c.Object());
  // One group fewer than the other controls: no 外观 and no 可视和可用 group, but a submenu list, and the
  // position group has no anchor row. Positions in this test are therefore not those of the
  // KindPage tests.
  ASSERT_EQ(4u, pane.m_propertyGrid.groups.size());
  EXPECT_EQ("控件类型 菜单名称", pane.Names(0));
  EXPECT_EQ("位置和大小", U8(pane.m_propertyGrid.groups[1]->name));
  EXPECT_EQ("坐标X 坐标Y 宽度 高度", pane.Names(1));
  EXPECT_EQ("菜单属性", U8(pane.m_propertyGrid.groups[2]->name));
  EXPECT_EQ("位图列表标识号 扁平风格 主菜单", pane.Names(2));
  EXPECT_EQ("-1|否|否", pane.Values(2));
  EXPECT_EQ("子菜单列表", U8(pane.m_propertyGrid.groups[3]->name));
  EXPECT_EQ("菜单操作", pane.Names(3));
  PropItem* action = pane.m_propertyGrid.At(3, 0);
  // The action row carries the control's node, so that whoever handles it can reach the menu. It
  // offers two choices while its own value stays empty.
  EXPECT_EQ(c.node.get(), action->node);
  EXPECT_EQ(2u, action->choices.size());
  EXPECT_EQ("", pane.Value(3, 0));
  EXPECT_EQ("菜单", pane.Value(0, 0));
  EXPECT_EQ("指定初始菜单位置坐标X值", U8(pane.m_propertyGrid.At(1, 0)->description));
  // Words 3, 2 and 7 of the block.
  c.Field(3) = 12;
  // Unlike in the KindPage tables, the row number is not the field number here: rows 0, 1 and 2
  // read fields 3, 2 and 7, which gives "12|是|否".
  c.Field(2) = 1;
  c.Field(7) = 0;
  // A second pane is needed: showing the same control again in the first one keeps its rows as
  // they are and would not read the changed fields.
  Pane again;
  again.ShowControlProperties(c.Object());
  EXPECT_EQ("12|是|否", again.Values(2));
}

// A stored code is looked up among the row's choices: one that names no
// choice (the unset -1, anything read from a file) leaves the initial text.
struct CodeCase {
  // The field number serves twice, as the slot written in the control's block and as the row read
  // in group 4; that works because row r edits field r.
  int type, field, stored;
  const char* shown;
};
TEST(Pages, StoredCodesAndFlags) {
  // Four sorts of row are mixed here. Choices: weight 700 is offered, 450 is not and leaves "400".
  // Flags: 7 counts as yes, while -1 leaves the initial text, 是 for {34, 6} but 否 for {34, 0}.
  // Plain numbers: -1 is shown as it is. Colours: 0x1000000 lies just above the 24-bit range and
  // leaves the initial colour.
  const CodeCase cases[] = {
      {7, 5, 1, "右对齐"},      {7, 5, -1, "居中"},       {8, 0, 4, "底部"},         {8, 0, 5, "四边"},
      {25, 0, 1, "右对齐"},     {25, 0, 3, "居中"},       {27, 0, 1, "垂直"},        {27, 0, 2, "水平"},
      {27, 0, -1, "水平"},      {28, 2, 0, "不显示"},     {28, 2, 4, "下边显示"},    {31, 6, 450, "400"},
      {31, 6, 0, "400"},        {31, 6, 1000, "400"},     {31, 6, 700, "700"},       {31, 6, INT_MIN, "400"},
      {31, 6, INT_MAX, "400"},  {29, 0, 2, "贴右边"},     {29, 0, -1, "贴右边"},     {29, 0, 1, "贴左边"},
      {15, 0, 3, "图标"},       {15, 0, 2, "报告"},       {3, 0, INT_MIN, "居中"},   {5, 0, 7, "下拉可编辑"},
      {5, 0, 0, "仅编辑"},      {29, 1, 0, "否"},         {29, 1, 7, "是"},          {29, 1, -1, "是"},
      {34, 6, 0, "否"},         {34, 6, 5, "是"},         {34, 6, -1, "是"},         {34, 0, -1, "否"},
      {13, 5, 1, "是"},         {8, 1, -1, "-1"},         {31, 5, -1, "-1"},         {31, 10, 0x1000000, "0x0000FF"},
      {31, 10, 0x00FF00, "0x00FF00"}, {31, 11, 0x7FFFFFFF, "0xFF0000"}, {3, 7, 0x0000FF, "0x0000FF"},
      {15, 26, 4, "4"},
  };
  // Each case gets its own control and pane. An unmatched code leaves the text already in the row,
  // so a shared pane could show the result of the case before.
  for (const CodeCase& c : cases) {
    NewControl n(c.type);
    n.Field(c.field) = c.stored;
    Pane pane;
    pane.ShowControlProperties(n.Object());
    EXPECT_EQ(c.shown, pane.Value(4, c.field)) << "type " << c.type << " field " << c.field << " = " << c.stored;
  }
}

// Border codes: each page offers some codes; any other shows "默认".
struct BorderCase {
  int type, code;
  const char* shown;
};
TEST(Pages, BorderCodesPerKind) {
  // The same code can carry different texts: 7 is 浮起 on a button (3) but 扁平 on a static text (31).
  // A code known to one kind may be unknown to another, as 4 is for type 15.
  const BorderCase cases[] = {
      {3, 5, "默认"},  {3, 7, "浮起"},   {3, 6, "扁平"},   {3, 4, "凸起"},   {5, 1, "默认"},   {7, 1, "无边框"},
      {15, 4, "默认"}, {15, 6, "默认"},  {15, 1, "无边框"}, {15, 3, "客户区"}, {27, 4, "凸起"},  {27, 3, "默认"},
      {27, 1, "默认"}, {28, 3, "客户区"}, {28, 2, "默认"},  {28, 1, "默认"},  {31, 2, "默认"},  {31, 3, "默认"},
      {31, 4, "默认"}, {31, 6, "默认"},  {31, 5, "框架"},  {31, 7, "扁平"},  {34, 1, "默认"},  {34, 4, "凸起"},
      {39, 4, "默认"}, {39, 6, "默认"},  {39, 7, "默认"},  {39, 2, "颜色"},  {8, 2, "颜色"},   {4, 1, "无边框"},
      {4, 2, "默认"},  {13, 5, "框架"},  {24, 1, "无边框"}, {29, 5, "默认"}, {3, -1, "默认"},  {3, INT_MIN, "默认"},
      {3, INT_MAX, "默认"},
  };
  for (const BorderCase& b : cases) {
    NewControl n(b.type);
    n.node->border = b.code;
    Pane pane;
    pane.ShowControlProperties(n.Object());
    EXPECT_EQ(b.shown, pane.Value(1, 1)) << "type " << b.type << " code " << b.code;
  }
}

TEST(Pages, CommonValues) {
  struct Case {
    // A pointer to member lets one table write to different fields of the node; g and r say which
    // row has to show the result.
    int32_t CControlNode::*member;
    int32_t stored;
    int g, r;
    const char* shown;
  } cases[] = {
      {&CControlNode::anchor, -1, 2, 4, "左顶锁定"},    {&CControlNode::anchor, 9, 2, 4, "左顶锁定"},
      {&CControlNode::anchor, 8, 2, 4, "四边锁定"},     {&CControlNode::anchor, 0, 2, 4, "左高锁定"},
      {&CControlNode::anchor, INT_MIN, 2, 4, "左顶锁定"}, {&CControlNode::visible, -1, 3, 0, "是"},
      {&CControlNode::visible, 1, 3, 0, "是"},          {&CControlNode::visible, 0, 3, 0, "否"},
      {&CControlNode::parentSkin, -1, 1, 3, "否"},      {&CControlNode::parentSkin, 3, 1, 3, "是"},
      {&CControlNode::borderColour, 0x1000000, 1, 2, "0x100010"},
      {&CControlNode::borderColour, 0x0000FF, 1, 2, "0x0000FF"},
      {&CControlNode::x, -5, 2, 0, "-5"},               {&CControlNode::height, 77, 2, 3, "77"},
  };
  for (const Case& c : cases) {
    NewControl n(3);
    // get() is needed because unique_ptr has no ->* operator. The member access binds tighter, so
    // this reads as (node)->*(c.member).
    n.node.get()->*c.member = c.stored;
    Pane pane;
    pane.ShowControlProperties(n.Object());
    EXPECT_EQ(c.shown, pane.Value(c.g, c.r)) << c.g << "." << c.r << " = " << c.stored;
  }
}

// --- The window page ----------------------------------------------------------

struct NewWindow {
  // The node keeps its own defaults apart from type and name, so the values expected of a new
  // window come from CWndNode and from the page.
  std::unique_ptr<CWndNode> node = std::make_unique<CWndNode>();
  explicit NewWindow(int32_t type = 2, const char16_t* name = u"窗口1") {
    node->windowType = type;
    node->name = name;
  }
  // Hands out a raw pointer; the node stays owned by this struct and must outlive any use of the
  // object.
  PageObject Object() const {
    PageObject o;
    o.window = node.get();
    return o;
  }
};

TEST(WindowPage, InitialValuesAndEnabling) {
  NewWindow w;
  Pane pane;
  pane.ShowWindowProperties(w.Object());
  ASSERT_EQ(7u, pane.m_propertyGrid.groups.size());
  int rows = 0;
  for (auto& g : pane.m_propertyGrid.groups) rows += static_cast<int>(g->children.size());
  // The seven groups hold 2 + 4 + 4 + 5 + 4 + 3 + 3 rows.
  EXPECT_EQ(25, rows);
  // As the checks in these tests show, 0 stands for nothing shown, 1 for a window and 2 for a
  // control.
  EXPECT_EQ(1, pane.m_shownKind);
  EXPECT_EQ("重叠式窗口|窗口1", pane.Values(0));
  // The leading and trailing bars are the empty caption and the empty icon row.
  EXPECT_EQ("|是|无边缘|", pane.Values(1));
  // The two colours as a first build shows them. A refresh in place shows the button face instead,
  // see RefreshShowsButtonFaceAndFollowsModes.
  EXPECT_EQ("无||0xFEC0D2|0xFEC0D2", pane.Values(2));
  EXPECT_EQ("100|100|500|400|是", pane.Values(3));
  EXPECT_EQ("是|是|否|是", pane.Values(4));
  EXPECT_EQ("否|否|否", pane.Values(5));
  EXPECT_EQ("是|是|否", pane.Values(6));
  EXPECT_FALSE(pane.Enabled(0, 0));
  EXPECT_FALSE(pane.Enabled(4, 2));  // 帮助按钮 while 最小化按钮 / 最大化按钮 are on
  EXPECT_TRUE(pane.Enabled(4, 0));
  EXPECT_FALSE(pane.Enabled(5, 2));  // 左侧滚动条 without 垂直滚动条
  const PropItem* width = pane.m_propertyGrid.At(3, 2);
  // Limits sit in the row's definition, not in the item: the width has a larger minimum than the
  // height, and coordinates may be negative.
  EXPECT_EQ(123, width->def->min);
  EXPECT_EQ(10000, width->def->max);
  EXPECT_EQ(34, pane.m_propertyGrid.At(3, 3)->def->min);
  EXPECT_EQ(-10000, pane.m_propertyGrid.At(3, 0)->def->min);
  EXPECT_EQ("ico", U8(pane.m_propertyGrid.At(1, 3)->def->ext));
  EXPECT_EQ("位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*||", U8(pane.m_propertyGrid.At(2, 1)->def->filter));
  // The "默认" button of the window's colours is the button face.
  EXPECT_EQ(TestSysColour(kColourBtnFace), pane.m_propertyGrid.At(2, 2)->defaultColour);
}

TEST(WindowPage, TypeTexts) {
  // Types 2 to 6 have names; 1 and 7 test both edges of that range and -1 a value far from it in
  // meaning.
  const std::pair<int, const char*> cases[] = {{1, "未知窗口类型"}, {2, "重叠式窗口"}, {3, "模式对话框"}, {4, "非模式对话框"},
                                               {5, "工具窗口"},     {6, "子窗口"},     {7, "未知窗口类型"}, {-1, "未知窗口类型"}};
  for (auto& c : cases) {
    NewWindow w(c.first);
    Pane pane;
    pane.ShowWindowProperties(w.Object());
    EXPECT_EQ(c.second, pane.Value(0, 0)) << c.first;
  }
}

TEST(WindowPage, ClientStylesOfChildWindowsOnly) {
  NewWindow a(2), child(6, u"子窗口1");
  // Style 3 is stored although a top-level window offers two choices, so the first build has to
  // fall back to the initial text.
  a.node->clientStyle = 3;
  Pane pane;
  pane.ShowWindowProperties(a.Object());
  EXPECT_EQ("无边缘", pane.Value(1, 2));  // 稍凸起 is not offered to a top-level window
  EXPECT_EQ(2u, pane.m_propertyGrid.At(1, 2)->choices.size());
  child.node->clientStyle = 3;
  // The choice list must grow from two to four before the value is looked up, or 稍凸起 would not be
  // found.
  pane.ShowWindowProperties(child.Object());  // a refresh of the page
  EXPECT_EQ("稍凸起", pane.Value(1, 2));
  EXPECT_EQ(4u, pane.m_propertyGrid.At(1, 2)->choices.size());
  // Back to a top-level window holding 2: the row keeps its previous text.
  a.node->clientStyle = 2;
  pane.ShowWindowProperties(a.Object());
  EXPECT_EQ("稍凸起", pane.Value(1, 2));
  EXPECT_EQ(2u, pane.m_propertyGrid.At(1, 2)->choices.size());
  a.node->clientStyle = 1;
  // An explicit refresh with -1 is used because showing the already shown window again re-reads
  // its position alone.
  pane.RefreshWindowProperties(a.Object(), -1);
  EXPECT_EQ("客户区", pane.Value(1, 2));
}

TEST(WindowPage, RefreshShowsButtonFaceAndFollowsModes) {
  NewWindow a, b(2, u"窗口2");
  // The help button excludes the other two: with it on and both others off, row 4.2 is enabled and
  // the minimise row is not.
  b.node->helpButton = 1;
  b.node->minimizeButton = 0;
  b.node->maximizeButton = 0;
  Pane pane;
  pane.ShowWindowProperties(b.Object());
  EXPECT_FALSE(pane.Enabled(4, 0));
  EXPECT_TRUE(pane.Enabled(4, 2));
  // Another window: refreshed in place, unset colours as the button face.
  a.node->verticalScroll = 1;
  // Kept to prove that switching windows reuses the row objects; a rebuilt page would fail the
  // pointer comparison.
  const PropItem* before = pane.m_propertyGrid.At(4, 0);
  pane.ShowWindowProperties(a.Object());
  EXPECT_EQ(before, pane.m_propertyGrid.At(4, 0));
  // Index 15 is the button face. The same rows showed 0xFEC0D2 on a first build.
  EXPECT_EQ("0x10000F|0x10000F", pane.Value(2, 2) + "|" + pane.Value(2, 3));
  EXPECT_TRUE(pane.Enabled(4, 0));
  EXPECT_TRUE(pane.Enabled(4, 1));
  EXPECT_FALSE(pane.Enabled(4, 2));
  EXPECT_TRUE(pane.Enabled(5, 2));
  EXPECT_EQ("窗口1_事件_窗口_创建", U8(pane.m_eventGrid.groups[0]->children[0]->choices[0]));
  // Mode 3 re-reads the position group only; other modes nothing.
  a.node->x = 7;
  // Changed together with x, so that the empty caption row below proves that mode 3 leaves the
  // other groups alone.
  a.node->caption = u"新标题";
  pane.RefreshWindowProperties(a.Object(), 3);
  EXPECT_EQ("7", pane.Value(3, 0));
  EXPECT_EQ("", pane.Value(1, 0));
  // Stays unread under mode 5, so the row still shows 100; the 9 appears only when the window is
  // shown again at the end.
  a.node->y = 9;
  pane.RefreshWindowProperties(a.Object(), 5);
  EXPECT_EQ("100", pane.Value(3, 1));
  // A window that is not on show does not write its values into the page.
  b.node->x = 1234;
  pane.RefreshWindowProperties(b.Object(), -1);
  EXPECT_EQ("7", pane.Value(3, 0));
  // Showing the shown window again refreshes its position only.
  pane.ShowWindowProperties(a.Object());
  EXPECT_EQ("9", pane.Value(3, 1));
  EXPECT_EQ("", pane.Value(1, 0));
}

// --- Event pages -----------------------------------------------------------------

TEST(EventPage, WindowAndControlRanges) {
  NewWindow w;
  Pane pane;
  pane.ShowWindowProperties(w.Object());
  ASSERT_EQ(1u, pane.m_eventGrid.groups.size());
  const PropItem& group = *pane.m_eventGrid.groups[0];
  EXPECT_EQ("事件", U8(group.name));
  // Ends the test on a different count, because rows up to 34 are indexed below.
  ASSERT_EQ(35u, group.children.size());
  for (auto& row : group.children) EXPECT_EQ("", U8(ValueText(*row)));
  EXPECT_EQ("事件_窗口_创建", U8(group.children[0]->name));
  EXPECT_EQ("添加 事件_窗口_创建 处理函数", U8(group.children[0]->description));
  EXPECT_EQ("事件_窗口_主题改变", U8(group.children[34]->name));

  NewControl button(3, u"按钮1");
  auto* e = new CEventNode();
  // This code belongs to the second event of a button, so the handler has to appear in row 1 and
  // the other five rows stay empty.
  e->code = 0x10002;
  e->handler = u"按钮1_双击";
  button.node->events = e;
  pane.ShowControlProperties(button.Object());
  const PropItem& events = *pane.m_eventGrid.groups[0];
  ASSERT_EQ(6u, events.children.size());
  // The values are joined here by hand, because Pane::Values reads the property grid and not the
  // event grid.
  EXPECT_EQ("|按钮1_双击||||", pane.m_eventGrid.groups.empty() ? "" : [&] {
    std::string s;
    for (size_t i = 0; i < events.children.size(); ++i) s += (i ? "|" : "") + U8(ValueText(*events.children[i]));
    return s;
  }());
  // The offered handler name is the control's name, an underscore and the event's name.
  EXPECT_EQ("按钮1_事件_按钮_单击", U8(events.children[0]->choices[0]));
}

// --- The pane ------------------------------------------------------------------------

TEST(Pane, ToolbarState) {
  Pane pane;
  // The command of the grid in front is disabled, the other one enabled; a new pane starts with
  // the property grid.
  EXPECT_FALSE(pane.CommandEnabled(PropertiesPane::kCmdShowProperties));
  EXPECT_TRUE(pane.CommandEnabled(PropertiesPane::kCmdShowEvents));
  pane.OnCommand(PropertiesPane::kCmdSort);
  EXPECT_TRUE(pane.CommandChecked(PropertiesPane::kCmdSort));
  pane.OnCommand(PropertiesPane::kCmdShowEvents);
  EXPECT_EQ(1, pane.m_showEvents);
  EXPECT_TRUE(pane.CommandEnabled(PropertiesPane::kCmdShowProperties));
  EXPECT_FALSE(pane.CommandEnabled(PropertiesPane::kCmdShowEvents));
  EXPECT_FALSE(pane.CommandChecked(PropertiesPane::kCmdSort));  // the event grid keeps its own mode
  // Sorts the event grid this time. Going back must find the property grid still sorted, and the
  // event grid must keep its flag while hidden.
  pane.OnCommand(PropertiesPane::kCmdSort);
  pane.OnCommand(PropertiesPane::kCmdShowProperties);
  EXPECT_TRUE(pane.CommandChecked(PropertiesPane::kCmdSort));
  EXPECT_TRUE(pane.m_eventGrid.sorted);
  // The event grid stays in front across selections.
  pane.OnCommand(PropertiesPane::kCmdShowEvents);
  NewControl c(3);
  pane.ShowControlProperties(c.Object());
  EXPECT_EQ(1, pane.m_showEvents);
  // Collapsed directly in the hidden grid, so the command that follows shows which grid it
  // reaches.
  pane.m_propertyGrid.groups[4]->expanded = false;
  pane.OnCommand(PropertiesPane::kCmdExpandAll);  // acts on the visible (event) grid
  EXPECT_FALSE(pane.m_propertyGrid.groups[4]->expanded);
  pane.OnCommand(PropertiesPane::kCmdShowProperties);
  pane.OnCommand(PropertiesPane::kCmdExpandAll);
  EXPECT_TRUE(pane.m_propertyGrid.groups[4]->expanded);
}

TEST(Pane, ReselectKeepsRowsAndRefillsEvents) {
  NewControl a(3, u"按钮1"), b(31, u"静态文本1");
  Pane pane;
  pane.ShowControlProperties(a.Object());
  PropItem* row = pane.m_propertyGrid.At(1, 0);
  // Written into the row and not into the node: if reselecting rebuilt the row or read the node
  // again, this text would be lost.
  row->value = PropValue::Text(u"typed");
  // The event page is refilled on reselection, so the new name must show up in the offered handler
  // even though the property rows are kept.
  a.node->name = u"改名";
  pane.ShowControlProperties(a.Object());
  EXPECT_EQ(row, pane.m_propertyGrid.At(1, 0));
  EXPECT_EQ("typed", pane.Value(1, 0));
  EXPECT_EQ("改名_事件_按钮_单击", U8(pane.m_eventGrid.groups[0]->children[0]->choices[0]));
  pane.ShowControlProperties(b.Object());
  EXPECT_EQ("静态文本控件专有属性", U8(pane.m_propertyGrid.groups[4]->name));
  EXPECT_EQ(b.node.get(), pane.m_shownObject);
  // A type without a page leaves the grid; its events are still shown.
  NewControl panel(22);
  // Type 22 has no page, as EveryPageTypeHasACase checks, so the property grid keeps the rows of
  // the static text.
  pane.ShowControlProperties(panel.Object());
  EXPECT_EQ("静态文本控件专有属性", U8(pane.m_propertyGrid.groups[4]->name));
}

TEST(Pane, ControlPositionRefresh) {
  NewControl a(3), b(31);
  NewWindow w;
  Pane pane;
  pane.RefreshControlPosition(a.Object());  // nothing shown: nothing happens
  EXPECT_EQ(0, pane.m_shownKind);
  pane.ShowWindowProperties(w.Object());
  pane.RefreshControlPosition(a.Object());  // the window's page stays
  EXPECT_EQ(1, pane.m_shownKind);
  pane.ShowControlProperties(a.Object());
  // Remembered to show that a position refresh does not rebuild the rows.
  const PropItem* title = pane.m_propertyGrid.At(1, 0);
  a.node->x = 31;
  a.node->y = 32;
  a.node->width = 33;
  a.node->height = 34;
  a.node->anchor = 8;
  // Lies outside the position group, so the caption row must go on showing 按钮.
  a.node->caption = u"不读";
  pane.RefreshControlPosition(a.Object());
  EXPECT_EQ("31|32|33|34|四边锁定", pane.Values(2));
  EXPECT_EQ(title, pane.m_propertyGrid.At(1, 0));
  EXPECT_EQ("按钮", pane.Value(1, 0));
  // On a refresh an unknown anchor leaves the row's previous text, 四边锁定. On a newly built page the
  // same values show 左顶锁定, as CommonValues checks.
  for (int32_t bad : {9, -1, INT_MIN}) {
    a.node->anchor = bad;
    pane.RefreshControlPosition(a.Object());
    EXPECT_EQ("四边锁定", pane.Value(2, 4));
  }
  pane.RefreshControlPosition(b.Object());  // another control takes over the pane
  EXPECT_EQ(b.node.get(), pane.m_shownObject);
}

// The pane forgets what goes away: the object, its window or its document.
TEST(Pane, ForgetsObjectsThatGoAway) {
  // These integers lend nothing but distinct addresses; the pane compares pointers, and no real
  // document or window is needed.
  int document = 0, designedWindow = 0, other = 0;
  for (const void* gone : {static_cast<const void*>(&document), static_cast<const void*>(&designedWindow)}) {
    NewControl c(3);
    PageObject o = c.Object();
    o.ownerWindow = &designedWindow;
    o.document = &document;
    Pane pane;
    pane.ShowControlProperties(o);
    // An address unrelated to the shown object must leave the page in place.
    pane.Forget(&other);
    EXPECT_EQ(2, pane.m_shownKind);
    pane.Forget(gone);
    EXPECT_EQ(0, pane.m_shownKind);
    EXPECT_EQ(nullptr, pane.m_shownObject);
    EXPECT_TRUE(pane.m_propertyGrid.groups.empty());
    EXPECT_TRUE(pane.m_eventGrid.groups.empty());
    // An edit reported after that changes nothing.
    EXPECT_FALSE(pane.EditProperty(1, 0, PropValue::Text(u"x")).handled);
  }
  NewWindow w;
  Pane pane;
  pane.ShowWindowProperties(w.Object());
  // Here the shown node itself goes, where the loop above covered its document and its window.
  pane.Forget(w.node.get());
  EXPECT_EQ(0, pane.m_shownKind);
  // Showing the same window again builds its page afresh.
  pane.ShowWindowProperties(w.Object());
  EXPECT_EQ(7u, pane.m_propertyGrid.groups.size());
}

// The pane follows the active document: another document (a code file has
// no form objects) empties it, the shown object's own document keeps it.
TEST(Pane, FollowsTheActiveDocument) {
  int form = 0, code = 0;
  // One round with a control and one with a window, since both kinds of page have to follow the
  // document in the same way.
  for (bool control : {true, false}) {
    NewControl c(3);
    NewWindow w;
    PageObject o = control ? c.Object() : w.Object();
    o.document = &form;
    Pane pane;
    pane.FollowDocument(&code);  // nothing shown: nothing happens
    EXPECT_EQ(0, pane.m_shownKind);
    EXPECT_FALSE(pane.ObjectSelected());
    if (control)
      pane.ShowControlProperties(o);
    else
      pane.ShowWindowProperties(o);
    EXPECT_TRUE(pane.ObjectSelected());
    pane.FollowDocument(&form);
    EXPECT_EQ(control ? 2 : 1, pane.m_shownKind);
    EXPECT_TRUE(pane.ObjectSelected());
    EXPECT_FALSE(pane.m_propertyGrid.groups.empty());
    // The casts give the list one element type; an int pointer and nullptr could not be deduced
    // together. Null stands for having no active document, which empties the pane as another
    // document does.
    for (const void* active : {static_cast<const void*>(&code), static_cast<const void*>(nullptr)}) {
      // A new pane for each pointer, because following a foreign document empties it and the next
      // round needs an object on show again.
      Pane other;
      if (control)
        other.ShowControlProperties(o);
      else
        other.ShowWindowProperties(o);
      other.FollowDocument(active);
      EXPECT_EQ(0, other.m_shownKind);
      EXPECT_FALSE(other.ObjectSelected());  // the object selector reads nothing
      EXPECT_EQ(nullptr, other.m_shownObject);
      EXPECT_TRUE(other.m_propertyGrid.groups.empty());
      EXPECT_TRUE(other.m_eventGrid.groups.empty());
      EXPECT_FALSE(other.EditProperty(1, 0, PropValue::Text(u"x")).handled);
    }
  }
}

}  // namespace
}  // namespace pagetest
