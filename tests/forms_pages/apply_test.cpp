// Applying edits: every window row and common control row by position, every
// kind row of every kind, the enabled rows, the event grid, the menu items,
// and edits that survive a save and a new parse of the form text.
#include <climits>
#include <filesystem>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_tables.h"
#include "ide/designer/model/form_writer.h"
#include "ide/zfl/zfl_parser.h"
#include "pages_support.h"

namespace pagetest {
namespace {

// A control with its child controls (a menu's items), as the canvas
// describes its objects for a save.
FormControlEntry Describe(const CControlNode* c) {
  FormControlEntry e;
  e.node = c;
  for (const CTreeNode* n = c->firstChild; n; n = n->nextSibling)
    e.children.push_back(Describe(static_cast<const CControlNode*>(n)));
  return e;
}

struct Form {
  std::unique_ptr<CWndNode> window = std::make_unique<CWndNode>();
  std::vector<CControlNode*> controls;
  Form() {
    window->windowType = 2;
    window->name = u"窗口1";
  }
  FormTexts Write() const {
    FormDescription d;
    FormWindowEntry e;
    e.node = window.get();
    for (CControlNode* c : controls) e.controls.push_back(Describe(c));
    d.windows.push_back(e);
    FormTexts t;
    BuildFormText(d, u"forms/f.zfl", t);
    return t;
  }
  PageObject WindowObject() const {
    PageObject o;
    o.window = window.get();
    return o;
  }
};

PageObject ObjectOf(CControlNode* n) {
  PageObject o;
  o.control = n;
  return o;
}

// --- Window rows ----------------------------------------------------------------

struct WindowEdit {
  int g, r;
  PropValue value;
  int32_t CWndNode::*member;  // null: a text member, checked by `text`
  int32_t stored;
  Then then;
  int32_t index;
};

TEST(ApplyWindow, EveryRowByPosition) {
  const WindowEdit edits[] = {
      {1, 1, PropValue::Bool(false), &CWndNode::border, 0, Then::kWindowBorder, 0},
      {1, 2, PropValue::Text(u"客户区"), &CWndNode::clientStyle, 1, Then::kWindowClientEdge, 0},
      {2, 0, PropValue::Text(u"颜色背景"), &CWndNode::backgroundKind, 2, Then::kWindowBackgroundKind, 0},
      {2, 2, PropValue::Colour(0x123456), &CWndNode::backgroundColour, 0x123456, Then::kWindowBackgroundColour, 0},
      {2, 3, PropValue::Colour(0x654321), &CWndNode::backgroundColourBottom, 0x654321, Then::kWindowBackgroundColour, 0},
      {3, 0, PropValue::Int(-20), &CWndNode::x, -20, Then::kWindowMove, 0},
      {3, 1, PropValue::Int(30), &CWndNode::y, 30, Then::kWindowMove, 0},
      {3, 2, PropValue::Int(640), &CWndNode::width, 640, Then::kWindowProperty, 11},
      {3, 3, PropValue::Int(480), &CWndNode::height, 480, Then::kWindowProperty, 12},
      {3, 4, PropValue::Bool(false), &CWndNode::resizable, 0, Then::kWindowProperty, 13},
      {4, 0, PropValue::Bool(false), &CWndNode::minimizeButton, 0, Then::kWindowProperty, 14},
      {4, 1, PropValue::Bool(false), &CWndNode::maximizeButton, 0, Then::kWindowProperty, 15},
      {4, 2, PropValue::Bool(true), &CWndNode::helpButton, 1, Then::kWindowProperty, 16},
      {4, 3, PropValue::Bool(false), &CWndNode::closeButton, 0, Then::kWindowProperty, 17},
      {5, 0, PropValue::Bool(true), &CWndNode::horizontalScroll, 1, Then::kWindowProperty, 18},
      {5, 1, PropValue::Bool(true), &CWndNode::verticalScroll, 1, Then::kWindowProperty, 19},
      {5, 2, PropValue::Bool(true), &CWndNode::leftScroll, 1, Then::kWindowProperty, 20},
      {6, 0, PropValue::Bool(false), &CWndNode::enabled, 0, Then::kWindowProperty, 21},
      {6, 1, PropValue::Bool(false), &CWndNode::visible, 0, Then::kWindowProperty, 22},
      {6, 2, PropValue::Bool(true), &CWndNode::quitOnClose, 1, Then::kWindowProperty, 23},
  };
  for (const WindowEdit& e : edits) {
    Form f;
    f.window->minimizeButton = f.window->maximizeButton = 0;  // 帮助按钮 editable
    f.window->verticalScroll = 1;                            // 左侧滚动条 editable
    Pane pane;
    pane.ShowWindowProperties(f.WindowObject());
    ApplyResult r = pane.EditProperty(e.g, e.r, e.value);
    EXPECT_TRUE(r.handled) << e.g << "." << e.r;
    EXPECT_EQ(e.stored, f.window.get()->*e.member) << e.g << "." << e.r;
    EXPECT_EQ(e.then, r.then) << e.g << "." << e.r;
    EXPECT_EQ(e.index, r.index) << e.g << "." << e.r;
  }
  // The text rows.
  Form f;
  Pane pane;
  pane.ShowWindowProperties(f.WindowObject());
  EXPECT_EQ(Then::kMarkModified, pane.EditProperty(0, 1, PropValue::Text(u"主窗口")).then);
  EXPECT_EQ(Then::kWindowCaption, pane.EditProperty(1, 0, PropValue::Text(u"标题一")).then);
  EXPECT_EQ(Then::kWindowIcon, pane.EditProperty(1, 3, PropValue::Text(u"a.ico")).then);
  // A picture chosen while the background is 无 is stored; the live side
  // leaves the host window alone for kind 0.
  ApplyResult picture = pane.EditProperty(2, 1, PropValue::Text(u"b.bmp"));
  EXPECT_EQ(Then::kWindowBackgroundPicture, picture.then);
  EXPECT_EQ(0, f.window->backgroundKind);
  EXPECT_EQ(u"主窗口", std::u16string(f.window->name.GetText()));
  EXPECT_EQ(u"标题一", std::u16string(f.window->caption.GetText()));
  EXPECT_EQ(u"a.ico", std::u16string(f.window->icon.GetText()));
  EXPECT_EQ(u"b.bmp", std::u16string(f.window->backgroundPicture.GetText()));
  // 窗口类型 is disabled and never applied.
  EXPECT_FALSE(pane.EditProperty(0, 0, PropValue::Text(u"x")).handled);
  // A number beyond the row's limits is refused where it is typed, never
  // cut down to the limit; so is one beyond 32 bits or one that is no
  // number at all.
  const int32_t width = f.window->width, x = f.window->x;
  EXPECT_FALSE(pane.EditProperty(3, 2, PropValue::Int(5)).refused.empty());
  EXPECT_EQ(width, f.window->width);
  EXPECT_FALSE(pane.EditProperty(3, 0, PropValue::Int(INT_MIN)).refused.empty());
  EXPECT_FALSE(pane.EditProperty(3, 0, PropValue::Text(u"99999999999")).refused.empty());
  EXPECT_FALSE(pane.EditProperty(3, 0, PropValue::Text(u"12a")).refused.empty());
  EXPECT_EQ(x, f.window->x);
  EXPECT_TRUE(pane.EditProperty(3, 0, PropValue::Text(u"-10000")).refused.empty());
  EXPECT_EQ(-10000, f.window->x);
}

// A number typed as text is read whole: an optional sign and decimal digits
// within 32 bits, then the row's range. A text that is no such number says
// so; one within 32 bits but outside the range names the range.
TEST(ApplyWindow, TypedNumbersAtTheirLimits) {
  const struct {
    const char16_t* typed;
    int32_t stored;        // when taken
    const char16_t* says;  // a part of the refusal; null: taken
  } cases[] = {
      {u"+12", 12, nullptr},         {u"-0", 0, nullptr},
      {u"0010", 10, nullptr},        {u"-10000", -10000, nullptr},
      {u"10000", 10000, nullptr},    {u"", 0, u"32 位整数"},
      {u"+", 0, u"32 位整数"},       {u"-", 0, u"32 位整数"},
      {u"+-5", 0, u"32 位整数"},     {u" 5", 0, u"32 位整数"},
      {u"5 ", 0, u"32 位整数"},      {u"0x10", 0, u"32 位整数"},
      {u"\uFF11\uFF12", 0, u"32 位整数"}, {u"2147483648", 0, u"32 位整数"},
      {u"-2147483649", 0, u"32 位整数"},    {u"2147483647", 0, u"之间"},
      {u"-2147483648", 0, u"之间"},         {u"10001", 0, u"之间"},
  };
  for (const auto& c : cases) {
    Form f;
    f.window->x = 7;
    Pane pane;
    pane.ShowWindowProperties(f.WindowObject());
    std::u16string refused = pane.EditProperty(3, 0, PropValue::Text(c.typed)).refused;
    if (c.says) {
      EXPECT_NE(std::u16string::npos, refused.find(c.says)) << port::ToUtf8(c.typed) << ": " << port::ToUtf8(refused);
      EXPECT_EQ(7, f.window->x) << port::ToUtf8(c.typed);
    } else {
      EXPECT_TRUE(refused.empty()) << port::ToUtf8(c.typed) << ": " << port::ToUtf8(refused);
      EXPECT_EQ(c.stored, f.window->x) << port::ToUtf8(c.typed);
    }
  }
}

TEST(ApplyWindow, ListTextsThatNameNoChoice) {
  Form f;
  f.window->clientStyle = 1;
  Pane pane;
  pane.ShowWindowProperties(f.WindowObject());
  // A top-level window offers two client styles only.
  EXPECT_FALSE(pane.EditProperty(1, 2, PropValue::Text(u"稍凹下")).handled);
  EXPECT_FALSE(pane.EditProperty(2, 0, PropValue::Text(u"图片")).handled);
  EXPECT_EQ(1, f.window->clientStyle);
  EXPECT_EQ(0, f.window->backgroundKind);
  // A child window takes 稍凹下 (the live side removes the client edge for it).
  f.window->windowType = 6;
  Pane child;
  child.ShowWindowProperties(f.WindowObject());
  ApplyResult r = child.EditProperty(1, 2, PropValue::Text(u"稍凹下"));
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(2, f.window->clientStyle);
}

TEST(ApplyWindow, HelpButtonDisablesMinimiseAndMaximiseAndIsSaved) {
  Form f;
  f.window->minimizeButton = 0;
  f.window->maximizeButton = 0;
  Pane pane;
  pane.ShowWindowProperties(f.WindowObject());
  ASSERT_TRUE(pane.Enabled(4, 2));
  ApplyResult r = pane.EditProperty(4, 2, PropValue::Bool(true));
  EXPECT_EQ(1, f.window->helpButton);
  EXPECT_EQ(16, r.index);
  EXPECT_FALSE(pane.Enabled(4, 0));
  EXPECT_FALSE(pane.Enabled(4, 1));
  // Disabled rows take no edit.
  EXPECT_FALSE(pane.EditProperty(4, 0, PropValue::Bool(true)).handled);
  pane.RefreshWindowProperties(f.WindowObject(), -1);
  EXPECT_EQ("是", pane.Value(4, 2));
  EXPECT_FALSE(pane.Enabled(4, 0));
  EXPECT_NE(std::u16string::npos, f.Write().form.find(u",帮助按钮=1"));
  pane.EditProperty(4, 2, PropValue::Bool(false));
  EXPECT_TRUE(pane.Enabled(4, 0));
  EXPECT_TRUE(pane.Enabled(4, 1));
  // 最小化按钮 on again: 帮助按钮 is greyed.
  pane.EditProperty(4, 0, PropValue::Bool(true));
  EXPECT_FALSE(pane.Enabled(4, 2));
}

TEST(ApplyWindow, BorderAndScrollEnabling) {
  Form f;
  Pane pane;
  pane.ShowWindowProperties(f.WindowObject());
  pane.EditProperty(1, 1, PropValue::Bool(false));
  for (int r = 2; r <= 4; ++r) EXPECT_FALSE(pane.Enabled(3, r)) << r;
  EXPECT_TRUE(pane.Enabled(3, 0));
  pane.EditProperty(1, 1, PropValue::Bool(true));
  for (int r = 2; r <= 4; ++r) EXPECT_TRUE(pane.Enabled(3, r)) << r;
  pane.EditProperty(5, 1, PropValue::Bool(true));
  EXPECT_TRUE(pane.Enabled(5, 2));
  pane.EditProperty(5, 1, PropValue::Bool(false));
  EXPECT_FALSE(pane.Enabled(5, 2));
}

// --- Control rows of groups 0 to 3 ------------------------------------------------------

TEST(ApplyControl, CommonRowsByPosition) {
  struct Edit {
    int g, r;
    PropValue value;
    int32_t CControlNode::*member;
    int32_t stored;
    Then then;
    int32_t index;
  };
  const Edit edits[] = {
      {1, 1, PropValue::Text(u"浮起"), &CControlNode::border, 7, Then::kApplyProperty, 2},
      {1, 2, PropValue::Colour(0xFF), &CControlNode::borderColour, 0xFF, Then::kApplyProperty, 3},
      {1, 3, PropValue::Bool(true), &CControlNode::parentSkin, 1, Then::kApplyProperty, 4},
      {2, 0, PropValue::Int(11), &CControlNode::x, 11, Then::kApplyProperty, 5},
      {2, 1, PropValue::Int(12), &CControlNode::y, 12, Then::kApplyProperty, 6},
      {2, 2, PropValue::Int(13), &CControlNode::width, 13, Then::kApplyProperty, 7},
      {2, 3, PropValue::Int(14), &CControlNode::height, 14, Then::kApplyProperty, 8},
      {2, 4, PropValue::Text(u"四边锁定"), &CControlNode::anchor, 8, Then::kNotify, 0},
      {3, 0, PropValue::Bool(false), &CControlNode::visible, 0, Then::kNotify, 0},
      {3, 1, PropValue::Bool(false), &CControlNode::enabled, 0, Then::kApplyProperty, 11},
  };
  for (const Edit& e : edits) {
    NewControl c(3);
    Pane pane;
    pane.ShowControlProperties(c.Object());
    ApplyResult r = pane.EditProperty(e.g, e.r, e.value);
    EXPECT_TRUE(r.handled) << e.g << "." << e.r;
    EXPECT_EQ(e.stored, c.node.get()->*e.member) << e.g << "." << e.r;
    EXPECT_EQ(e.then, r.then) << e.g << "." << e.r;
    EXPECT_EQ(e.index, r.index) << e.g << "." << e.r;
  }
  NewControl c(3);
  Pane pane;
  pane.ShowControlProperties(c.Object());
  // A rename marks the document modified; the title goes to the live caption.
  ApplyResult rename = pane.EditProperty(0, 1, PropValue::Text(u"确定按钮"));
  EXPECT_EQ(Then::kMarkModified, rename.then);
  EXPECT_EQ(u"确定按钮", std::u16string(c.node->name.GetText()));
  ApplyResult title = pane.EditProperty(1, 0, PropValue::Text(u"确定"));
  EXPECT_EQ(Then::kApplyProperty, title.then);
  EXPECT_EQ(1, title.index);
  // Texts that name no choice leave the value.
  c.node->anchor = 2;
  EXPECT_FALSE(pane.EditProperty(2, 4, PropValue::Text(u"随便")).handled);
  EXPECT_FALSE(pane.EditProperty(1, 1, PropValue::Text(u"无边框")).handled);  // not a button's border
  EXPECT_EQ(2, c.node->anchor);
  EXPECT_EQ(kFormUnset, c.node->border);
  // A placeholder 标题 is disabled; the type row too.
  NewControl list(13);
  pane.ShowControlProperties(list.Object());
  EXPECT_FALSE(pane.EditProperty(1, 0, PropValue::Text(u"x")).handled);
  EXPECT_FALSE(pane.EditProperty(0, 0, PropValue::Text(u"x")).handled);
  EXPECT_EQ(u"列表框", std::u16string(list.node->caption.GetText()));
}

// Every kind row of every kind edits its own field and nothing else.
TEST(ApplyControl, EveryKindRowEditsItsFieldOnly) {
  for (int t = 0; t < kPageTypeCount; ++t) {
    int32_t type = kPageTypes[t];
    if (type == kMenuType) continue;
    const PageDef* page = FindControlPage(type);
    const GroupDef& kind = page->groups[4];
    for (int r = 0; r < kind.count; ++r) {
      NewControl c(type);
      Pane pane;
      pane.ShowControlProperties(c.Object());
      const RowDef& d = kind.rows[r];
      PropValue v;
      int32_t expected = 0;
      std::u16string expectedText;
      switch (d.kind) {
        case RowKind::kChoice:
          v = PropValue::Text(d.choices[d.choiceCount - 1].text);
          expected = d.choices[d.choiceCount - 1].code;
          break;
        case RowKind::kYesNo:
          v = PropValue::Bool(true);
          expected = 1;
          break;
        case RowKind::kColour:
          v = PropValue::Colour(0x123456);
          expected = 0x123456;
          break;
        case RowKind::kText:
        case RowKind::kFile:
          v = PropValue::Text(u"宋体");
          expectedText = u"宋体";
          break;
        default:
          v = PropValue::Int(7);
          expected = 7;
          break;
      }
      const FormKindInfo* info = FindFormKind(type);
      std::vector<int32_t> before;
      for (int f = 0; f < info->fieldCount; ++f)
        before.push_back(info->fields[f].valueClass == FormValueClass::kText ||
                                 info->fields[f].valueClass == FormValueClass::kPath
                             ? 0
                             : c.Field(f));
      ApplyResult result = pane.EditProperty(4, r, v);
      ASSERT_TRUE(result.handled) << type << " row " << r;
      EXPECT_EQ(d.then, result.then);
      EXPECT_EQ(d.index, result.index);
      for (int f = 0; f < info->fieldCount; ++f) {
        bool text = info->fields[f].valueClass == FormValueClass::kText ||
                    info->fields[f].valueClass == FormValueClass::kPath;
        FormKindSlot& s = KindBlockSlots(c.node.get())[f];
        if (f == r && text)
          EXPECT_EQ(expectedText, std::u16string(s.text.GetText())) << type << " row " << r;
        else if (f == r)
          EXPECT_EQ(expected, s.value) << type << " row " << r;
        else if (text)
          EXPECT_TRUE(s.text.IsEmpty()) << type << " row " << r << " touched field " << f;
        else
          EXPECT_EQ(before[f], s.value) << type << " row " << r << " touched field " << f;
      }
    }
  }
}

TEST(ApplyControl, ChoiceCodesOfTheirOwn) {
  struct Case {
    int type, g, r;
    const char16_t* text;
    int field;  // -1: the border
    int32_t code;
  } cases[] = {
      {3, 1, 1, u"浮起", -1, 7},  {3, 1, 1, u"扁平", -1, 6},     {31, 1, 1, u"扁平", -1, 7},
      {7, 1, 1, u"颜色", -1, 2},  {39, 1, 1, u"无边框", -1, 1},  {34, 1, 1, u"凸起", -1, 4},
      {31, 4, 6, u"700", 6, 700}, {31, 4, 6, u"100", 6, 100},    {28, 4, 2, u"上下都显示", 2, 3},
      {8, 4, 0, u"底部", 0, 4},   {5, 4, 0, u"仅编辑", 0, 0},
  };
  for (const Case& k : cases) {
    NewControl c(k.type);
    Pane pane;
    pane.ShowControlProperties(c.Object());
    ASSERT_TRUE(pane.EditProperty(k.g, k.r, PropValue::Text(k.text)).handled) << k.type;
    EXPECT_EQ(k.code, k.field < 0 ? c.node->border : c.Field(k.field)) << k.type;
  }
  // Texts outside a kind's list.
  NewControl text(31);
  Pane pane;
  pane.ShowControlProperties(text.Object());
  EXPECT_FALSE(pane.EditProperty(4, 6, PropValue::Text(u"450")).handled);
  EXPECT_EQ(kFormUnset, text.Field(6));
}

// The button's border 浮起 is saved as 边框=7 and shows again after a rebuild.
TEST(ApplyControl, ButtonBorderSavedAndShownAgain) {
  Form f;
  NewControl c(3, u"按钮1");
  f.controls.push_back(c.node.get());
  Pane pane;
  pane.ShowControlProperties(c.Object());
  pane.EditProperty(1, 1, PropValue::Text(u"浮起"));
  FormTexts t = f.Write();
  EXPECT_NE(std::u16string::npos, t.form.find(u",边框=7")) << U8(t.form);
  Pane again;
  again.ShowControlProperties(c.Object());
  EXPECT_EQ("浮起", again.Value(1, 1));
}

// Edited values are written and read back by the form library's parser: a
// page of the parsed control shows what the page of the edited one showed.
TEST(ApplyControl, EditsSurviveSaveAndParse) {
  for (int t = 0; t < kPageTypeCount; ++t) {
    int32_t type = kPageTypes[t];
    if (type == kMenuType) continue;  // its own rows have no keys
    Form f;
    NewControl c(type, u"控件甲");
    c.node->caption = u"标题甲";
    f.controls.push_back(c.node.get());
    Pane pane;
    pane.ShowControlProperties(c.Object());
    const PageDef* page = FindControlPage(type);
    for (int r = 0; r < page->groups[4].count; ++r) {
      const RowDef& d = page->groups[4].rows[r];
      switch (d.kind) {
        case RowKind::kChoice: pane.EditProperty(4, r, PropValue::Text(d.choices[d.choiceCount - 1].text)); break;
        case RowKind::kYesNo: pane.EditProperty(4, r, PropValue::Bool(!d.unsetYes)); break;
        case RowKind::kColour: pane.EditProperty(4, r, PropValue::Colour(0x203040 + r)); break;
        case RowKind::kText: pane.EditProperty(4, r, PropValue::Text(u"黑体")); break;
        case RowKind::kFile: break;  // paths are made relative to the form file
        default: pane.EditProperty(4, r, PropValue::Int(5 + r)); break;
      }
    }
    pane.EditProperty(1, 1, PropValue::Text(page->groups[1].rows[1].choices[page->groups[1].rows[1].choiceCount - 1].text));
    pane.EditProperty(1, 3, PropValue::Bool(true));
    pane.EditProperty(2, 4, PropValue::Text(u"右底锁定"));
    pane.EditProperty(3, 0, PropValue::Bool(false));
    std::string expected = pane.Values(1) + "\n" + pane.Values(2) + "\n" + pane.Values(3) + "\n" + pane.Values(4);

    FormTexts text = f.Write();
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(text.form, u"forms/f.zfl", 1, 2)) << U8(text.form);
    CTreeNode* window = parser.Root()->firstChild;
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->firstChild);  // the layer
    auto* parsed = static_cast<CControlNode*>(window->firstChild->firstChild);
    ASSERT_NE(nullptr, parsed);
    Pane reread;
    reread.ShowControlProperties(ObjectOf(parsed));
    std::string got = reread.Values(1) + "\n" + reread.Values(2) + "\n" + reread.Values(3) + "\n" + reread.Values(4);
    EXPECT_EQ(expected, got) << "type " << type << "\n" << U8(text.form);
  }
}

// --- Events ----------------------------------------------------------------------------------

TEST(ApplyEvents, HandlersInTheChain) {
  Form f;
  NewControl c(3, u"按钮1");
  f.controls.push_back(c.node.get());
  Pane pane;
  pane.ShowControlProperties(c.Object());
  // Typing a handler creates its record and marks the document modified.
  ApplyResult r = pane.EditEvent(u"事件_按钮_单击", u"按钮1_单击");
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(Then::kMarkModified, r.then);
  ASSERT_NE(nullptr, c.node->events);
  EXPECT_EQ(0x10001, c.node->events->code);
  EXPECT_EQ(u"按钮1_单击", std::u16string(c.node->events->handler.GetText()));
  // The same text again changes nothing.
  EXPECT_FALSE(pane.EditEvent(u"事件_按钮_单击", u"按钮1_单击").handled);
  // Clearing a handler that has no record creates none.
  EXPECT_FALSE(pane.EditEvent(u"事件_按钮_双击", u"").handled);
  EXPECT_EQ(nullptr, c.node->events->nextSibling);
  // A second handler goes to the end of the chain.
  pane.EditEvent(u"事件_按钮_获得焦点", u"按钮1_获得焦点");
  ASSERT_NE(nullptr, c.node->events->nextSibling);
  FormTexts t = f.Write();
  EXPECT_NE(std::u16string::npos, t.companion.find(u"按钮1_单击")) << U8(t.companion);
  EXPECT_NE(std::u16string::npos, t.companion.find(u"按钮1_获得焦点"));
  // Clearing an existing one keeps its record with an empty name.
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_单击", u"").handled);
  EXPECT_TRUE(c.node->events->handler.IsEmpty());
  EXPECT_EQ(0x10001, c.node->events->code);
  // Rows that are not events and reports from other grids change nothing.
  PropItem stray;
  stray.name = u"事件_不存在";
  EXPECT_FALSE(pane.ApplyEventEdit(&stray).handled);
  EXPECT_FALSE(pane.OnPropertyChanged(7, pane.m_propertyGrid.At(0, 1)).handled);
}

TEST(ApplyEvents, WindowChain) {
  Form f;
  Pane pane;
  pane.ShowWindowProperties(f.WindowObject());
  EXPECT_TRUE(pane.EditEvent(u"事件_窗口_创建", u"窗口1_创建").handled);
  ASSERT_NE(nullptr, f.window->events);
  EXPECT_EQ(1, f.window->events->code);
  pane.ShowWindowProperties(f.WindowObject());
  EXPECT_EQ("窗口1_创建", U8(ValueText(*pane.m_eventGrid.groups[0]->children[0])));
}

// --- Menu items ---------------------------------------------------------------------------------

struct MenuPage {
  NewControl menu{kMenuType, u"菜单1"};
  Pane pane;
  MenuPage() { pane.ShowControlProperties(menu.Object()); }
  PropItem* Action() { return pane.m_propertyGrid.At(3, 0); }
  ApplyResult Choose(PropItem* action, const char16_t* text) {
    action->value = PropValue::Text(text);
    return pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, action);
  }
  static PropItem* ActionOf(PropItem* group) { return group->children.back().get(); }
};

TEST(MenuItems, AddNamesAndValues) {
  MenuPage m;
  ApplyResult r = m.Choose(m.Action(), u"添加子菜单");
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(Then::kMarkModified, r.then);
  EXPECT_EQ(1, m.menu.Field(0));  // has sub-items
  auto* item = static_cast<CControlNode*>(m.menu.node->firstChild);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(kMenuType, item->controlType);
  EXPECT_EQ(u"子菜单1", std::u16string(item->name.GetText()));
  EXPECT_EQ(u"子菜单1", std::u16string(item->caption.GetText()));
  EXPECT_EQ("菜单操作 子菜单1", m.pane.Names(3));
  PropItem* group = m.pane.m_propertyGrid.At(3, 1);
  ASSERT_TRUE(group->isGroup);
  ASSERT_EQ(9u, group->children.size());
  std::string values;
  for (auto& row : group->children) values += (values.empty() ? "" : "|") + U8(ValueText(*row));
  EXPECT_EQ("子菜单1|子菜单1|-1|-1|无|0x100007|0x100007|是|", values);
  std::string names;
  for (auto& row : group->children) names += (names.empty() ? "" : " ") + U8(row->name);
  EXPECT_EQ("名称 标题 标识号 图标序号 选中类型 文本颜色 文本颜色 可用 菜单操作", names);
  EXPECT_EQ(item, MenuPage::ActionOf(group)->node);
  EXPECT_EQ(3u, MenuPage::ActionOf(group)->choices.size());
  // The action row is empty again, so the same action can be chosen again.
  EXPECT_EQ("", U8(ValueText(*m.Action())));
  m.Choose(m.Action(), u"添加子菜单");
  EXPECT_EQ("菜单操作 子菜单1 子菜单2", m.pane.Names(3));
  // From inside an item group: under that item, with the first name the
  // menu does not have yet.
  m.Choose(MenuPage::ActionOf(group), u"添加子菜单");
  ASSERT_EQ(10u, group->children.size());
  EXPECT_EQ(u"子菜单3", group->children[9]->name);
  ASSERT_NE(nullptr, item->firstChild);
  EXPECT_EQ(u"子菜单3", std::u16string(static_cast<CControlNode*>(item->firstChild)->name.GetText()));
  EXPECT_EQ(1, KindBlockSlots(item)[0].value);
}

TEST(MenuItems, SeparatorAndUnknownActionsAddNothing) {
  MenuPage m;
  EXPECT_TRUE(m.Choose(m.Action(), u"添加分隔条").handled);
  EXPECT_FALSE(m.Choose(m.Action(), u"删除此菜单").handled);  // not offered by 子菜单列表
  EXPECT_FALSE(m.Choose(m.Action(), u"别的").handled);
  EXPECT_EQ(nullptr, m.menu.node->firstChild);
  EXPECT_EQ("菜单操作", m.pane.Names(3));
  EXPECT_EQ(kFormUnset, m.menu.Field(0));
}

TEST(MenuItems, DeleteRunsAfterTheReport) {
  MenuPage m;
  m.Choose(m.Action(), u"添加子菜单");
  m.Choose(m.Action(), u"添加子菜单");
  PropItem* first = m.pane.m_propertyGrid.At(3, 1);
  PropItem* action = MenuPage::ActionOf(first);
  ApplyResult r = m.Choose(action, u"删除此菜单");
  EXPECT_TRUE(r.handled);
  // The reporting row still exists while its report is handled.
  EXPECT_TRUE(m.pane.m_propertyGrid.Holds(action));
  EXPECT_TRUE(m.pane.HasDeferred());
  EXPECT_TRUE(m.pane.RunDeferred());
  EXPECT_FALSE(m.pane.HasDeferred());
  EXPECT_EQ("菜单操作 子菜单2", m.pane.Names(3));
  auto* remaining = static_cast<CControlNode*>(m.menu.node->firstChild);
  ASSERT_NE(nullptr, remaining);
  EXPECT_EQ(u"子菜单2", std::u16string(remaining->name.GetText()));
  EXPECT_EQ(nullptr, remaining->nextSibling);
  EXPECT_EQ(1, m.menu.Field(0));  // stays 1
  // A deletion whose row went away meanwhile (the page was rebuilt) does nothing.
  PropItem* second = MenuPage::ActionOf(m.pane.m_propertyGrid.At(3, 1));
  m.Choose(second, u"删除此菜单");
  NewControl other(3);
  m.pane.ShowControlProperties(other.Object());
  EXPECT_FALSE(m.pane.RunDeferred());
  EXPECT_NE(nullptr, m.menu.node->firstChild);
}

// The items stay in the pane when the menu is shown again (deselected and
// selected, or read from a file), their own items too, and an item added
// then takes a name the menu does not have.
TEST(MenuItems, RebuiltPageShowsTheItems) {
  MenuPage m;
  m.Choose(m.Action(), u"添加子菜单");
  m.Choose(m.Action(), u"添加子菜单");
  m.Choose(MenuPage::ActionOf(m.pane.m_propertyGrid.At(3, 1)), u"添加子菜单");
  NewControl other(3);
  m.pane.ShowControlProperties(other.Object());
  m.pane.ShowControlProperties(m.menu.Object());
  EXPECT_EQ("菜单操作 子菜单1 子菜单2", m.pane.Names(3));
  PropItem* first = m.pane.m_propertyGrid.At(3, 1);
  ASSERT_TRUE(first && first->isGroup);
  ASSERT_EQ(10u, first->children.size());
  EXPECT_EQ(u"子菜单3", first->children[9]->name);
  EXPECT_EQ(u"子菜单3", ValueText(*first->children[9]->children[0]));
  // Edits to a shown-again item reach its node.
  auto* node = static_cast<CControlNode*>(m.menu.node->firstChild);
  ASSERT_NE(nullptr, node);
  first->children[1]->value = PropValue::Text(u"文件");
  EXPECT_TRUE(m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, first->children[1].get()).handled);
  EXPECT_EQ(u"文件", std::u16string(node->caption.GetText()));
  m.Choose(m.Action(), u"添加子菜单");
  EXPECT_EQ("菜单操作 子菜单1 子菜单2 子菜单4", m.pane.Names(3));
  // An item's 标识号 beyond its range is refused where it is typed, never
  // shown as typed and saved as the limit.
  PropItem* id = first->children[2].get();
  ASSERT_EQ(u"标识号", id->name);
  const std::string before = U8(ValueText(*id));
  id->value = PropValue::Text(u"70000");
  EXPECT_FALSE(m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, id).refused.empty());
  EXPECT_EQ(before, U8(ValueText(*id)));
  id->value = PropValue::Text(u"9999");
  EXPECT_TRUE(m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, id).refused.empty());
  EXPECT_EQ("9999", U8(ValueText(*id)));
  // -1 ("not set", the value a new item holds) is taken, and so is an
  // emptied cell, as -1; the refusal names what the row takes.
  id->value = PropValue::Text(u"-2");
  std::u16string refused = m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, id).refused;
  EXPECT_NE(std::u16string::npos, refused.find(u"-1")) << U8(refused);
  EXPECT_NE(std::u16string::npos, refused.find(u"10000")) << U8(refused);
  for (const char16_t* typed : {u"-1", u""}) {
    id->value = PropValue::Text(u"5");
    EXPECT_TRUE(m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, id).refused.empty());
    id->value = PropValue::Text(typed);
    EXPECT_TRUE(m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, id).refused.empty()) << U8(typed);
    EXPECT_EQ("-1", U8(ValueText(*id))) << U8(typed);
  }
}

TEST(MenuItems, ItemRowsAndMenuRows) {
  Form f;
  MenuPage m;
  f.controls.push_back(m.menu.node.get());
  m.Choose(m.Action(), u"添加子菜单");
  PropItem* group = m.pane.m_propertyGrid.At(3, 1);
  auto* item = static_cast<CControlNode*>(m.menu.node->firstChild);
  auto edit = [&](int row, const PropValue& v) {
    group->children[row]->value = v;
    return m.pane.OnPropertyChanged(PropertiesPane::kPropertyGridId, group->children[row].get());
  };
  EXPECT_TRUE(edit(0, PropValue::Text(u"文件")).handled);
  EXPECT_TRUE(edit(1, PropValue::Text(u"文件(&F)")).handled);
  EXPECT_TRUE(edit(2, PropValue::Int(101)).handled);
  EXPECT_TRUE(edit(7, PropValue::Bool(false)).handled);
  EXPECT_FALSE(edit(4, PropValue::Text(u"复选标志")).handled);   // shown only
  EXPECT_FALSE(edit(5, PropValue::Colour(0xFF)).handled);       // the parent's colour, shown only
  EXPECT_EQ(u"文件", std::u16string(item->name.GetText()));
  EXPECT_EQ(u"文件(&F)", std::u16string(item->caption.GetText()));
  EXPECT_EQ(101, KindBlockSlots(item)[1].value);
  EXPECT_EQ(0, item->enabled);
  EXPECT_EQ(kFormNoColour, m.menu.Field(5));
  FormTexts t = f.Write();
  EXPECT_NE(std::u16string::npos, t.form.find(u"控件 文件<")) << U8(t.form);
  EXPECT_NE(std::u16string::npos, t.form.find(u",标题=\"文件(&F)\"")) << U8(t.form);
  // The menu's own rows.
  ApplyResult moved = m.pane.EditProperty(1, 2, PropValue::Int(120));
  EXPECT_EQ(Then::kMenuGeometry, moved.then);
  EXPECT_EQ(120, m.menu.node->width);
  EXPECT_EQ(Then::kMarkModified, m.pane.EditProperty(0, 1, PropValue::Text(u"主菜单")).then);
  EXPECT_TRUE(m.pane.EditProperty(2, 1, PropValue::Bool(true)).handled);
  EXPECT_EQ(1, m.menu.Field(2));
}

// Values read from a file can be anything: no page indexes a table with them.
TEST(RangeChecks, ExtremeStoredValuesOnEveryPage) {
  const int32_t values[] = {INT_MIN, -2, -1, 0, 1, 2, 3, 8, 9, 100, 900, 0xFFFFFF, 0x1000000, INT_MAX};
  for (int t = 0; t < kPageTypeCount; ++t) {
    for (int32_t v : values) {
      NewControl c(kPageTypes[t]);
      const FormKindInfo* info = FindFormKind(kPageTypes[t]);
      for (int f = 0; f < info->fieldCount; ++f)
        if (info->fields[f].valueClass != FormValueClass::kText && info->fields[f].valueClass != FormValueClass::kPath)
          c.Field(f) = v;
      c.node->border = c.node->anchor = c.node->visible = c.node->enabled = c.node->parentSkin = v;
      Pane pane;
      pane.ShowControlProperties(c.Object());
      pane.RefreshControlPosition(c.Object());
      for (auto& g : pane.m_propertyGrid.groups)
        for (auto& row : g->children)
          if (row->def && row->def->kind == RowKind::kChoice && !row->value.text.empty()) {
            EXPECT_NE(row->choices.end(), std::find(row->choices.begin(), row->choices.end(), row->value.text));
          }
    }
  }
  const int32_t windowValues[] = {INT_MIN, -1, 2, 3, 4, INT_MAX};
  for (int32_t v : windowValues) {
    Form f;
    f.window->clientStyle = f.window->backgroundKind = f.window->windowType = v;
    Pane pane;
    pane.ShowWindowProperties(f.WindowObject());
    pane.RefreshWindowProperties(f.WindowObject(), -1);
    EXPECT_EQ(v == 2 ? "颜色背景" : "无", pane.Value(2, 0)) << v;
  }
}

}  // namespace
}  // namespace pagetest

namespace pagetest {
namespace {

// Names within one form: two objects never share one, a handler is never
// an object's name, and one handler may serve several events.
TEST(FormNamesInForm, ObjectsAndHandlersDoNotCollide) {
  auto window = std::make_unique<CWndNode>();
  window->windowType = 2;
  window->name = u"窗口1";
  NewControl first(3, u"按钮1");
  NewControl second(3, u"按钮2");
  auto describe = [&] {
    FormDescription d;
    FormWindowEntry w;
    w.node = window.get();
    for (NewControl* c : {&first, &second}) {
      FormControlEntry e;
      e.node = c->node.get();
      w.controls.push_back(e);
    }
    d.windows.push_back(w);
    return d;
  };
  Pane pane;
  PageObject o = second.Object();
  o.describeForm = describe;
  pane.ShowControlProperties(o);
  ApplyResult r = pane.EditProperty(0, 1, PropValue::Text(u"按钮1"));
  EXPECT_FALSE(r.refused.empty());
  EXPECT_EQ(u"按钮2", std::u16string(second.node->name.GetText()));
  r = pane.EditProperty(0, 1, PropValue::Text(u"窗口1"));
  EXPECT_FALSE(r.refused.empty());
  r = pane.EditProperty(0, 1, PropValue::Text(u"按钮3"));
  EXPECT_TRUE(r.refused.empty()) << U8(r.refused);
  EXPECT_EQ(u"按钮3", std::u16string(second.node->name.GetText()));
  // Handlers: a control's name is refused; one name on two events is one
  // handler, accepted.
  pane.BuildControlEvents(o);
  EXPECT_FALSE(pane.EditEvent(u"事件_按钮_单击", u"按钮1").refused.empty());
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_单击", u"处理").refused.empty());
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_双击", u"处理").refused.empty());
  // An object cannot take a handler's name.
  PageObject w;
  w.window = window.get();
  w.describeForm = describe;
  pane.ShowWindowProperties(w);
  EXPECT_FALSE(pane.EditProperty(0, 1, PropValue::Text(u"处理")).refused.empty());
  EXPECT_EQ(u"窗口1", std::u16string(window->name.GetText()));
}

// A typed handler name is judged where typed as the save judges it: a name
// that the companion beside the form (or a file it includes) declares is
// refused with the reason; the companion's own handler function and a free
// name are taken; a form not saved yet has no companion to judge against.
TEST(FormNamesInForm, HandlersTheCompanionDeclaresAreRefusedWhereTyped) {
  namespace fs = std::filesystem;
  fs::path dir = fs::current_path() / "scratch_pane_companion";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::u16string form = port::FromUtf8((dir / "f.zfl").string());
  ASSERT_TRUE(port::WriteWholeFile(port::FromUtf8((dir / "inc.zmh").string()), port::ToGbk(u"宏 别处的宏 3\r\n")));
  ASSERT_TRUE(port::WriteWholeFile(
      CompanionPath(form), port::ToGbk(u".包含文本 <inc.zmh>\r\n宏 确定 1\r\n"
                                       u"函数 已有处理(地址 a,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                                       u"    返回 1;\r\n}\r\n")));
  SetFormCodeZmlFolder(port::FromUtf8(std::filesystem::path(ZML_PROGRAM).parent_path().string()));
  ASSERT_TRUE(FormCodeWordsOfProgram() && FormCodeWordsOfProgram()->Ready());
  NewControl button(3, u"按钮1");
  Pane pane;
  PageObject o = button.Object();
  o.formPath = [&form] { return form; };
  pane.ShowControlProperties(o);
  pane.BuildControlEvents(o);
  for (const char16_t* name : {u"确定", u"别处的宏", u"返回", u"添加界面描述事件处理函数"}) {
    ApplyResult r = pane.EditEvent(u"事件_按钮_单击", name);
    EXPECT_FALSE(r.handled) << U8(name);
    EXPECT_NE(std::string::npos, U8(r.refused).find(U8(name))) << U8(r.refused);
    EXPECT_EQ(nullptr, button.node->events) << U8(name);
  }
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_单击", u"已有处理").refused.empty());
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_双击", u"新的处理").refused.empty());
  // Not saved yet: only ZML's words judge.
  NewControl fresh(3, u"按钮2");
  PageObject f = fresh.Object();
  pane.ShowControlProperties(f);
  EXPECT_TRUE(pane.EditEvent(u"事件_按钮_单击", u"确定").refused.empty());
  EXPECT_FALSE(pane.EditEvent(u"事件_按钮_双击", u"返回").refused.empty());
  // The other tests run without ZML's vocabulary.
  SetFormCodeZmlFolder(u"");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pagetest
