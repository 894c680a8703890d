// The form description writer, the form library's parser and the companion
// code: the examples, the edge cases, writer -> parser -> writer over every
// kind's keys, the parser's messages, damaged input and the merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ide/designer/model/form_tables.h"
#include "ide/designer/model/form_writer.h"
#include "ide/zfl/zfl_parser.h"
#include "port/fs.h"
#include "port/port.h"

#include <sys/resource.h>

namespace {

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
std::u16string W(const std::string& s) { return port::FromUtf8(s); }

// One window (or none) with controls, written through the writer.
struct TestForm {
  std::vector<CWndNode*> windows;
  std::vector<std::vector<CControlNode*>> controls;
  ~TestForm() {
    for (auto& list : controls)
      for (CControlNode* c : list) DeleteFormNode(c);
    for (CWndNode* w : windows) DeleteFormNode(w);
  }
  CWndNode* AddWindow(const char16_t* name, int32_t type) {
    auto* w = new CWndNode();
    w->name = name;
    w->windowType = type;
    windows.push_back(w);
    controls.emplace_back();
    return w;
  }
  CControlNode* AddControl(const char16_t* name, int32_t type) {
    auto* c = new CControlNode();
    c->name = name;
    c->controlType = type;
    CreateKindBlock(type - 2, c);
    controls.back().push_back(c);
    return c;
  }
  FormTexts Write(const std::u16string& path = u"D:\\forms\\f.zfl") const {
    FormDescription d;
    for (size_t i = 0; i < windows.size(); ++i) {
      FormWindowEntry e;
      e.node = windows[i];
      for (CControlNode* c : controls[i]) {
        FormControlEntry ce;
        ce.node = c;
        e.controls.push_back(ce);
      }
      d.windows.push_back(e);
    }
    FormTexts t;
    BuildFormText(d, path, t);
    return t;
  }
};

const char kExampleForm[] =
    "<LanguageType = 2>\r\n"
    "窗口 窗口1<类型=2/*重叠式窗口*/,标题=\"窗口1\",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n"
    "{\r\n"
    "    层 第一层\r\n"
    "    {\r\n"
    "        控件 按钮1<类型=3/*按钮*/,标题=\"按钮\",坐标X=40,坐标Y=30,宽度=60,高度=30>\r\n"
    "    }\r\n"
    "}";

const char kExampleCompanion[] =
    "\r\n"
    "函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n"
    "{\r\n"
    "    返回 0;\r\n"
    "}\r\n"
    "\r\n"
    "函数 按钮1_单击(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n"
    "{\r\n"
    "    返回 0;\r\n"
    "}\r\n"
    "\r\n"
    "函数 添加界面描述事件处理函数()\r\n"
    "{\r\n"
    "    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n"
    "    界面_添加函数(&\"按钮1_单击\",按钮1_单击);\r\n"
    "}\r\n";

void FillExample(TestForm& f, bool handlers) {
  CWndNode* w = f.AddWindow(u"窗口1", 2);
  w->caption = u"窗口1";
  w->x = 20;
  w->y = 20;
  w->width = 480;
  w->height = 380;
  CControlNode* b = f.AddControl(u"按钮1", 3);
  b->caption = u"按钮";
  b->x = 40;
  b->y = 30;
  b->width = 60;
  b->height = 30;
  if (handlers) {
    w->events = new CEventNode();
    w->events->code = 1;
    w->events->handler = u"窗口1_创建";
    b->events = new CEventNode();
    b->events->code = 0x10001;
    b->events->handler = u"按钮1_单击";
  }
}

TEST(FormWriter, Examples) {
  TestForm plain;
  FillExample(plain, false);
  FormTexts t = plain.Write();
  EXPECT_EQ(kExampleForm, U8(t.form));
  EXPECT_TRUE(t.companion.empty());

  TestForm withHandlers;
  FillExample(withHandlers, true);
  t = withHandlers.Write();
  EXPECT_EQ(kExampleCompanion, U8(t.companion));
  EXPECT_NE(std::string::npos,
            U8(t.form).find("\r\n    事件映射<0x00000001,窗口1_创建> /*事件_窗口_创建*/\r\n    层 第一层"));
  EXPECT_NE(std::string::npos, U8(t.form).find("高度=30>\r\n        {\r\n            事件映射<0x00010001,按钮1_单击> "
                                                 "/*事件_按钮_单击*/\r\n        }\r\n    }\r\n}"));
}

// The edge cases of the writer, each checked by a piece of the text.
TEST(FormWriter, EdgeCases) {
  {
    TestForm f;
    EXPECT_EQ("<LanguageType = 2>", U8(f.Write().form));
  }
  {
    TestForm f;
    f.AddWindow(u"w", 0)->backgroundColour = 0;
    std::string text = U8(f.Write().form);
    EXPECT_NE(std::string::npos, text.find("窗口 w<类型=0,边框=1,")) << text;
    EXPECT_NE(std::string::npos, text.find(",背景色=0x0,")) << text;
  }
  {
    // Positions are always written, also below 0.
    TestForm f;
    CWndNode* w = f.AddWindow(u"w", 5);
    w->x = -20;
    w->y = -1;
    std::string text = U8(f.Write().form);
    EXPECT_NE(std::string::npos, text.find("类型=5/*工具窗口*/")) << text;
    EXPECT_NE(std::string::npos, text.find(",坐标X=-20,坐标Y=-1,宽度=500,高度=400>")) << text;
  }
  {
    // Progress colour is an integer: its unset value is written in decimal.
    TestForm f;
    f.AddWindow(u"w", 2);
    f.AddControl(u"p", 24);
    std::string text = U8(f.Write().form);
    EXPECT_NE(std::string::npos, text.find("类型=24/*进度条*/,坐标X=0,坐标Y=0,宽度=0,高度=0,进度颜色=16777216>")) << text;
  }
  {
    // Events without a handler name: a control keeps its empty braces, a
    // window writes nothing.
    TestForm f;
    CWndNode* w = f.AddWindow(u"w", 2);
    w->events = new CEventNode();
    w->events->code = 1;
    CControlNode* b = f.AddControl(u"b", 3);
    b->events = new CEventNode();
    b->events->code = 0x10001;
    FormTexts t = f.Write();
    std::string text = U8(t.form);
    EXPECT_NE(std::string::npos, text.find(">\r\n{\r\n    层 第一层")) << text;
    EXPECT_NE(std::string::npos, text.find("高度=0>\r\n        {\r\n        }\r\n    }")) << text;
    EXPECT_TRUE(t.companion.empty());
  }
  {
    // Paths: relative to the form's folder with slashes; absolute (with
    // slashes) on another drive; a caption's quote doubled.
    TestForm f;
    CWndNode* w = f.AddWindow(u"w", 2);
    w->icon = u"D:\\forms\\icons\\a.ico";
    w->backgroundPicture = u"E:\\pictures\\b.bmp";
    w->caption = u"say \"hi\"";
    CControlNode* b = f.AddControl(u"b", 3);
    b->backgroundPicture = u"d:\\Other\\c.bmp";
    KindBlockSlots(b)[2].text = u"D:\\FORMS\\d.ico";
    std::string text = U8(f.Write(u"D:\\forms\\f.zfl").form);
    EXPECT_NE(std::string::npos, text.find("标题=\"say \"\"hi\"\"\",图标=\"./icons/a.ico\"")) << text;
    EXPECT_NE(std::string::npos, text.find("背景图片=\"E:/pictures/b.bmp\"")) << text;
    EXPECT_NE(std::string::npos, text.find("背景图片=\"../Other/c.bmp\"")) << text;
    EXPECT_NE(std::string::npos, text.find("图标=\"./d.ico\"")) << text;
  }
  {
    // Two events with one handler name: one function, registered once (two
    // would be a duplicate definition ZML refuses); both mappings stay.
    TestForm f;
    CWndNode* w = f.AddWindow(u"w", 2);
    w->events = new CEventNode();
    w->events->code = 1;
    w->events->handler = u"h";
    auto* second = new CEventNode();
    second->code = 2;
    second->handler = u"h";
    w->events->nextSibling = second;
    std::string companion = U8(f.Write().companion);
    size_t first = companion.find("函数 h(");
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, companion.find("函数 h(", first + 1));
    size_t reg = companion.find("界面_添加函数(&\"h\",h);");
    ASSERT_NE(std::string::npos, reg);
    EXPECT_EQ(std::string::npos, companion.find("界面_添加函数(&\"h\",h);", reg + 1));
    std::string form = U8(f.Write().form);
    EXPECT_NE(std::string::npos, form.find("事件映射<0x00000001,h>"));
    EXPECT_NE(std::string::npos, form.find("事件映射<0x00000002,h>"));
  }
}

// Every kind's every key set to a value of its own: write, parse, write
// gives the same text, and the parsed tree holds the values.
TEST(FormText, RoundTripOverEveryKey) {
  TestForm f;
  CWndNode* w = f.AddWindow(u"全部", 1);
  int32_t n = 1;
  for (int i = 0; i < kWindowKeyCount; ++i) {
    const auto& k = kWindowKeys[i];
    if (k.number) w->*k.number = n++;
    if (k.text) w->*k.text = (u"文本" + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str();
  }
  w->events = new CEventNode();
  w->events->code = 35;
  w->events->handler = u"主题";
  for (int32_t type = 2; type <= 39; ++type) {
    const FormKindInfo* kind = FindFormKind(type);
    std::u16string name = u"c" + W(std::to_string(type));
    CControlNode* c = f.AddControl(name.c_str(), type);
    for (int i = 0; i < kControlKeyCount; ++i) {
      const auto& k = kControlKeys[i];
      if (k.number) c->*k.number = n++;
      if (k.text) c->*k.text = u"控件\"文本\"";
    }
    if (FormKindSlot* s = KindBlockSlots(c)) {
      for (int i = 0; i < kind->fieldCount; ++i) {
        FormValueClass cls = kind->fields[i].valueClass;
        if (cls == FormValueClass::kText || cls == FormValueClass::kPath)
          s[i].text = u"字段";
        else
          s[i].value = cls == FormValueClass::kColour ? 0xABCDEF - n++ : n++;
      }
    }
    if (kind->firstEvent) {
      c->events = new CEventNode();
      c->events->code = kind->lastEvent;
      c->events->handler = (u"h" + name).c_str();
    }
  }
  std::u16string path = u"/forms/all.zfl";
  std::u16string text = f.Write(path).form;
  CZflParser parser;
  ASSERT_TRUE(parser.Parse(text, path, 1, 2)) << U8(parser.Messages().empty() ? u"" : parser.Messages()[0].text);
  EXPECT_EQ(U8(text), U8(parser.CanonicalText()));
  // Through GBK and back as a file would go.
  ASSERT_TRUE(parser.Parse(port::FromGbk(port::ToGbk(text)), path, 1, 2));
  EXPECT_EQ(U8(text), U8(parser.CanonicalText()));

  // The parsed window and one control of each value class hold the values.
  auto* pw = static_cast<CWndNode*>(parser.Root()->firstChild);
  ASSERT_NE(nullptr, pw);
  EXPECT_EQ(w->quitOnClose, pw->quitOnClose);
  EXPECT_EQ(w->backgroundColourBottom, pw->backgroundColourBottom);
  auto* layer = pw->firstChild;
  ASSERT_NE(nullptr, layer);
  auto* c3 = static_cast<CControlNode*>(layer->firstChild->nextSibling);  // type 3
  EXPECT_EQ(3, c3->controlType);
  EXPECT_EQ("控件\"文本\"", U8(std::u16string(c3->caption.GetText())));
  EXPECT_EQ(KindBlockSlots(f.controls[0][1])[7].value, KindBlockSlots(c3)[7].value);
}

// Every integer key of a window, of a control and of each kind's block,
// drawn "not set" (-1) or a number (fixed seeds), reads back as itself
// after the writer: a -1 left out would read as the field's absent value,
// which for a window's 边框, 客户区风格 and 背景类型 is 1, 0, 0.
TEST(FormText, NotSetIntegersReadBackAsThemselves) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 draw(seed);
    auto value = [&] { return draw() % 3 == 0 ? kFormUnset : static_cast<int32_t>(draw() % 5); };
    TestForm f;
    CWndNode* w = f.AddWindow(u"w", 2);
    for (int i = 0; i < kWindowKeyCount; ++i)
      if (kWindowKeys[i].valueClass == FormValueClass::kInt) w->*kWindowKeys[i].number = value();
    int32_t type = 2 + static_cast<int32_t>(seed % 38);
    CControlNode* c = f.AddControl(u"c", type);
    for (int i = 0; i < kControlKeyCount; ++i)
      if (kControlKeys[i].valueClass == FormValueClass::kInt) c->*kControlKeys[i].number = value();
    const FormKindInfo* kind = FindFormKind(type);
    if (FormKindSlot* slots = KindBlockSlots(c))
      for (int i = 0; i < kind->fieldCount; ++i)
        if (kind->fields[i].key && kind->fields[i].valueClass == FormValueClass::kInt) slots[i].value = value();
    std::u16string path = u"/forms/n.zfl";
    std::u16string text = f.Write(path).form;
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(text, path, 1, 2)) << seed;
    auto* pw = static_cast<CWndNode*>(parser.Root()->firstChild);
    ASSERT_NE(nullptr, pw);
    for (int i = 0; i < kWindowKeyCount; ++i)
      if (kWindowKeys[i].valueClass == FormValueClass::kInt)
        EXPECT_EQ(w->*kWindowKeys[i].number, pw->*kWindowKeys[i].number) << seed << " " << U8(kWindowKeys[i].key);
    auto* pc = static_cast<CControlNode*>(pw->firstChild->firstChild);
    ASSERT_NE(nullptr, pc);
    for (int i = 0; i < kControlKeyCount; ++i)
      if (kControlKeys[i].valueClass == FormValueClass::kInt)
        EXPECT_EQ(c->*kControlKeys[i].number, pc->*kControlKeys[i].number) << seed << " " << U8(kControlKeys[i].key);
    if (FormKindSlot* slots = KindBlockSlots(c))
      for (int i = 0; i < kind->fieldCount; ++i)
        if (kind->fields[i].key && kind->fields[i].valueClass == FormValueClass::kInt)
          EXPECT_EQ(slots[i].value, KindBlockSlots(pc)[i].value) << seed << " " << U8(kind->fields[i].key);
    // The text the reader reads is the text written again.
    EXPECT_EQ(U8(text), U8(parser.CanonicalText())) << seed;
  }
  // The hand-written form whose window says "not set" for the three keys.
  const std::string kNotSet = "<LanguageType = 2>\r\n窗口 w<类型=2,边框=-1,客户区风格=-1,背景类型=-1>\r\n{\r\n}";
  CZflParser first, second;
  ASSERT_TRUE(first.Parse(W(kNotSet), u"/forms/a.zfl", 1, 2));
  ASSERT_TRUE(second.Parse(first.CanonicalText(), u"/forms/a.zfl", 1, 2));
  auto* pw = static_cast<CWndNode*>(second.Root()->firstChild);
  ASSERT_NE(nullptr, pw);
  EXPECT_EQ(-1, pw->border);
  EXPECT_EQ(-1, pw->clientStyle);
  EXPECT_EQ(-1, pw->backgroundKind);
  EXPECT_EQ(U8(first.CanonicalText()), U8(second.CanonicalText()));
}

TEST(FormText, HandWrittenTextReadsFreely) {
  const char text[] =
      "/* a form */ 窗口 w < 类型 = 2 , 坐标X=-5, 宽度=0x10 /* hex */ >\n"
      "{ 层 a { 控件 b<类型=3>{ 事件映射<0x10001, 点击>\n 控件 c<类型=31,字体名称=\"宋体\"> } }\n"
      "  层 second { 控件 d<类型=7,只读=1> } }\n"
      "窗口 x<>{}";
  CZflParser parser;
  ASSERT_TRUE(parser.Parse(W(text), u"/f.zfl", 1, 2)) << U8(parser.Messages()[0].text);
  std::string out = U8(parser.CanonicalText());
  EXPECT_EQ(
      "<LanguageType = 2>\r\n"
      "窗口 w<类型=2/*重叠式窗口*/,边框=1,客户区风格=0,背景类型=0,坐标X=-5,坐标Y=100,宽度=16,高度=400>\r\n{\r\n"
      "    层 第一层\r\n    {\r\n"
      "        控件 b<类型=3/*按钮*/,坐标X=0,坐标Y=0,宽度=0,高度=0>\r\n        {\r\n"
      "            事件映射<0x00010001,点击> /*事件_按钮_单击*/\r\n"
      "            控件 c<类型=31/*静态文本*/,坐标X=0,坐标Y=0,宽度=0,高度=0,字体名称=\"宋体\">\r\n"
      "        }\r\n"
      "        控件 d<类型=7/*编辑控件*/,坐标X=0,坐标Y=0,宽度=0,高度=0,只读=1>\r\n"
      "    }\r\n}\r\n"
      "窗口 x<类型=0,边框=1,客户区风格=0,背景类型=0,坐标X=100,坐标Y=100,宽度=500,高度=400>\r\n{\r\n"
      "    层 第一层\r\n    {\r\n    }\r\n}",
      out);
  // The canonical text reads back to itself (nested blocks included).
  ASSERT_TRUE(parser.Parse(W(out), u"/f.zfl", 1, 2));
  EXPECT_EQ(out, U8(parser.CanonicalText()));
}

TEST(FormText, RelativePathsBecomeAbsoluteOnRequest) {
  const char text[] = "窗口 w<图标=\"./i/a.ico\",背景图片=\"../b.bmp\">{层 l{控件 c<类型=3,图标=\"c.ico\">}}";
  CZflParser parser;
  parser.SetAbsolutePaths(true);
  ASSERT_TRUE(parser.Parse(W(text), u"D:\\p\\forms\\f.zfl", 1, 2));
  auto* w = static_cast<CWndNode*>(parser.Root()->firstChild);
  EXPECT_EQ("D:\\p\\forms\\i\\a.ico", U8(w->icon.GetText()));
  EXPECT_EQ("D:\\p\\b.bmp", U8(w->backgroundPicture.GetText()));
  auto* c = static_cast<CControlNode*>(w->firstChild->firstChild);
  EXPECT_EQ("D:\\p\\forms\\c.ico", U8(KindBlockSlots(c)[2].text.GetText()));
  // Written back relative to the same file.
  std::string out = U8(parser.CanonicalText());
  EXPECT_NE(std::string::npos, out.find("图标=\"./i/a.ico\",")) << out;
  EXPECT_NE(std::string::npos, out.find("背景图片=\"../b.bmp\"")) << out;
  EXPECT_NE(std::string::npos, out.find("图标=\"./c.ico\"")) << out;
}

// Broken inputs: the first message's line, column, word and text.
TEST(FormText, MessagesForBrokenInput) {
  struct Case {
    const char* text;
    int32_t line, column;
    const char* token;
    const char* message;
  };
  const Case cases[] = {
      {"控件 a<>", 10, 1, "控件", "此处应为 窗口"},
      {"<LanguageType = 3>", 10, 17, "3", "不支持的语言类型"},
      {"<Language = 2>", 10, 2, "Language", "此处应为 LanguageType"},
      {"窗口 w<类型=2", 10, 10, "", "此处应为 ',' 或 '>'"},
      {"窗口 w<类型=2>\n{\n层 l\n{\n", 14, 1, "", "此处应为 '}'"},
      {"窗口 w<颜色=2>{}", 10, 6, "颜色", "窗口没有此属性"},
      {"窗口 w<标题=2>{}", 10, 9, "2", "此属性的值应为文本"},
      {"窗口 w<坐标X=\"2\">{}", 10, 10, "2", "此属性的值应为数值"},
      {"窗口 w<坐标X=2147483648>{}", 10, 10, "2147483648", "数值非法或超出范围"},
      {"窗口 w<坐标X=0x100000000>{}", 10, 10, "0x100000000", "数值非法或超出范围"},
      {"窗口 w<坐标X=12a>{}", 10, 10, "12a", "数值非法或超出范围"},
      {"窗口 w<标题=\"abc>{}", 10, 9, "abc>{}", "文本缺少结束的双引号"},
      {"窗口 w<>{ /* open", 10, 9, "/*", "注释缺少结束的 */"},
      {"窗口 w<>{\n  层 l {\n\t控件 b<类型=3,字体名称=\"x\">}}", 12, 15, "字体名称", "此类控件没有此属性"},
      {"窗口 w<>{\r  层 l {\r\n\t控件 b<类型=3,字体名称=\"x\">}}", 12, 15, "字体名称", "此类控件没有此属性"},
      {"窗口 w<>{ 控件 b<> }", 10, 9, "控件", "此处应为 层 或 事件映射"},
      {"窗口 w<>{ 事件映射<x,h> }", 10, 14, "x", "此处应为 事件代码"},
      {"窗口 w<>{ 事件映射<1,h,> }", 10, 17, ",", "此处应为 '>'"},
      {"窗口 <>{}", 10, 4, "<", "此处应为 名称"},
      {"窗口 w<,>{}", 10, 6, ",", "此处应为 属性名"},
      {"窗口 w<a b>{}", 10, 8, "b", "此处应为 '='"},
      // Values the writer never writes ("not set" is left out) are refused,
      // not dropped; so is a key given twice.
      // -1 is "not set" (read, then left out); other negative values and
      // values beyond 32 bits are refused whatever their spelling.
      {"窗口 w<边框=-5>{}", 10, 9, "-5", "此属性的值不能为 -1 以外的负数"},
      {"窗口 w<边框=-0x2>{}", 10, 9, "-0x2", "此属性的值不能为 -1 以外的负数"},
      {"窗口 w<边框=-0xFFFFFFFF>{}", 10, 9, "-0xFFFFFFFF", "数值非法或超出范围"},
      {"窗口 w<边框=0xFFFFFFFF>{}", 10, 9, "0xFFFFFFFF", "数值非法或超出范围"},
      {"窗口 w<背景色=-0xFF000001>{}", 10, 10, "-0xFF000001", "数值非法或超出范围"},
      {"窗口 w<背景色=-1>{}", 10, 10, "-1", "颜色值应小于 0x1000000"},
      {"窗口 w<坐标X=2147483648>{}", 10, 10, "2147483648", "数值非法或超出范围"},
      {"窗口 w<背景色=0x1000000>{}", 10, 10, "0x1000000", "颜色值应小于 0x1000000"},
      {"窗口 w<>{层 l{控件 b<类型=3,文本颜色=0xFFFFFFFF>}}", 10, 27, "0xFFFFFFFF", "数值非法或超出范围"},
      {"窗口 w<>{层 l{控件 b<类型=3,间距=-2147483648>}}", 10, 25, "-2147483648", "此属性的值不能为 -1 以外的负数"},
      {"窗口 w<边框=1,边框=2>{}", 10, 11, "边框", "属性重复"},
      {"窗口 w<>{层 l{控件 b<类型=3,类型=4>}}", 10, 22, "类型", "属性重复"},
  };
  // The "not set" values read back as not set.
  for (const char* text : {"窗口 w<边框=-1>{层 l{控件 b<类型=3,间距=-1,坐标X=-2147483648>}}",
                           "窗口 w<边框=-0x1>{层 l{控件 b<类型=3,间距=-0x1>}}"}) {
    CZflParser parser;
    EXPECT_TRUE(parser.Parse(W(text), u"f.zfl", 1, 2)) << text;
  }
  std::u16string withNul = W("窗口 w<标题=\"ab");
  withNul += u'\0';
  withNul += u"c\">{}";
  {
    CZflParser parser;
    EXPECT_FALSE(parser.Parse(withNul, u"f.zfl", 1, 2));
    ASSERT_EQ(1u, parser.Messages().size());
    EXPECT_EQ(12, parser.Messages()[0].column);
    EXPECT_EQ("文本中有空字符", U8(parser.Messages()[0].text));
  }
  for (const Case& c : cases) {
    CZflParser parser;
    EXPECT_FALSE(parser.Parse(W(c.text), u"f.zfl", 10, 2)) << c.text;
    ASSERT_EQ(1u, parser.Messages().size()) << c.text;
    const ZflMessage& m = parser.Messages()[0];
    EXPECT_EQ(c.line, m.line) << c.text;
    EXPECT_EQ(c.column, m.column) << c.text;
    EXPECT_EQ(c.token, U8(m.token)) << c.text;
    EXPECT_EQ(c.message, U8(m.text)) << c.text;
    EXPECT_EQ(nullptr, parser.Root());
  }
  ZflMessage m;
  m.line = 3;
  m.column = 7;
  m.token = u"颜色";
  m.text = u"窗口没有此属性";
  EXPECT_EQ("错误 f.zfl 行: 3 列: 7  颜色 窗口没有此属性\n", U8(CZflParser::FormatMessage(u"f.zfl", m)));
}

TEST(FormText, DeepNestingIsRefused) {
  std::string text = "窗口 w<>{层 l{";
  for (int i = 0; i < 10000; ++i) text += "控件 c<>{";
  CZflParser parser;
  EXPECT_FALSE(parser.Parse(W(text), u"f.zfl", 1, 2));
  ASSERT_FALSE(parser.Messages().empty());
  EXPECT_EQ("控件嵌套过深", U8(parser.Messages()[0].text));
}

// Every prefix and many random mutations of a form parse or fail cleanly.
TEST(FormText, TruncatedAndMutatedInputs) {
  TestForm f;
  FillExample(f, true);
  f.windows[0]->icon = u"/x/a.ico";
  std::u16string text = f.Write().form;
  for (size_t n = 0; n <= text.size(); ++n) {
    CZflParser parser;
    bool ok = parser.Parse(text.substr(0, n), u"f.zfl", 1, 2);
    EXPECT_EQ(ok, parser.Messages().empty());
  }
  std::mt19937 random(27);
  const char16_t alphabet[] = u"<>{}=,\"/* \r\n0x-1窗口层控件事件映射类型";
  for (int round = 0; round < 3000; ++round) {
    std::u16string m = text;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = random() % (m.size() + 1);
      switch (random() % 3) {
        case 0:
          if (at < m.size()) m.erase(at, 1 + random() % 8);
          break;
        case 1:
          m.insert(at, 1, alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
          break;
        default:
          if (at < m.size()) m[at] = alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
          break;
      }
    }
    CZflParser parser;
    if (parser.Parse(m, u"f.zfl", 1, 2)) {
      // Whatever parses writes a text that reads back to itself.
      std::u16string once = parser.CanonicalText();
      ASSERT_TRUE(parser.Parse(once, u"f.zfl", 1, 2)) << U8(m);
      EXPECT_EQ(U8(once), U8(parser.CanonicalText()));
    } else {
      EXPECT_FALSE(parser.Messages().empty());
    }
  }
}

// The sample forms are canonical: they read back to themselves byte for byte.
TEST(FormText, SamplesAreCanonical) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZT_SOURCE_DIR) + "/tests/forms/samples")) {
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(W(entry.path().string()), bytes));
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(port::FromGbk(bytes), W(entry.path().string()), 1, 2)) << entry.path();
    EXPECT_EQ(bytes, port::ToGbk(parser.CanonicalText())) << entry.path();
    ++count;
  }
  EXPECT_EQ(3, count);
}

TEST(FormCompanion, PathReplacesOnlyTheFileNamesExtension) {
  EXPECT_EQ("D:\\a\\f.zmh", U8(CompanionPath(u"D:\\a\\f.zfl")));
  EXPECT_EQ("D:\\v1.2\\form.zmh", U8(CompanionPath(u"D:\\v1.2\\form")));
  EXPECT_EQ("/home/v1.2/f.b.zmh", U8(CompanionPath(u"/home/v1.2/f.b.zfl")));
  EXPECT_EQ("f.zmh", U8(CompanionPath(u"f.zfl")));
  EXPECT_EQ("D:\\a\\f.zmh", U8(CompanionPath(u"D:\\a\\f.zfl. .")));
  EXPECT_EQ("D:\\a\\界面.zmh", U8(CompanionPath(u"D:\\a\\界面.zmh.")));
  EXPECT_EQ("D:\\a.b\\f.zmh", U8(CompanionPath(u"D:\\a.b\\f ")));
}

// ZML's vocabulary from the source tree: its language file and include files.
const CFormCodeWords& Words() {
  static CFormCodeWords* words = [] {
    auto* w = new CFormCodeWords();
    EXPECT_TRUE(w->LoadFromZmlFolder(W(std::string(ZT_SOURCE_DIR) + "/zml")));
    return w;
  }();
  return *words;
}

std::u16string Merge(const std::u16string& existing, const std::u16string& fresh) {
  return MergeCompanionText(existing, fresh, Words());
}

bool Save(const std::u16string& path, const FormTexts& texts, std::u16string* why = nullptr) {
  return SaveFormFiles(path, texts, why, &Words());
}

TEST(FormCompanion, MergeKeepsTheUsersCode) {
  const std::string fresh = kExampleCompanion;
  EXPECT_EQ(fresh, U8(Merge(u"", W(fresh))));
  EXPECT_EQ(fresh, U8(Merge(W(fresh), W(fresh))));

  // The user wrote code into 窗口1_创建 and added a helper; the form now
  // has a new handler 按钮1_双击 and no longer 按钮1_单击.
  std::string existing = fresh;
  const std::string body = "    返回 0;";
  existing.replace(existing.find(body), body.size(), "    整数32 x = 1; /* } */\r\n    返回 x;");
  existing = "// 用户的注释\r\n" + existing + "\r\n函数 帮助()\r\n{\r\n    返回;\r\n}\r\n";
  TestForm f;
  FillExample(f, true);
  f.controls[0][0]->events->code = 0x10002;
  f.controls[0][0]->events->handler = u"按钮1_双击";
  // The form had 窗口1_创建 and 按钮1_单击: their registration lines are
  // the designer's, rewritten; a line the user added there stays.
  const std::u16string user = u"    界面_添加函数(&\"帮助2\",帮助2); // 用户的\r\n";
  std::string withUserLine = existing;
  withUserLine.insert(withUserLine.find("}", withUserLine.find("添加界面描述事件处理函数()")), U8(user));
  std::string merged = U8(MergeCompanionText(W(withUserLine), f.Write().companion, Words(), {u"窗口1_创建", u"按钮1_单击"}));
  EXPECT_NE(std::string::npos, merged.find(U8(user) + "}")) << merged;
  EXPECT_EQ(std::string::npos, merged.find("(&\"按钮1_单击\"")) << merged;
  merged = U8(MergeCompanionText(W(existing), f.Write().companion, Words(), {u"窗口1_创建", u"按钮1_单击"}));
  // Told nothing of the form before, the merge keeps a registration line
  // of a handler the form no longer has: it may be the user's.
  EXPECT_NE(std::string::npos, U8(Merge(W(existing), f.Write().companion)).find("(&\"按钮1_单击\"")) << merged;
  EXPECT_EQ(
      "// 用户的注释\r\n"
      "\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
      "    整数32 x = 1; /* } */\r\n    返回 x;\r\n}\r\n"
      "\r\n函数 按钮1_单击(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
      "\r\n函数 按钮1_双击(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
      "\r\n函数 添加界面描述事件处理函数()\r\n{\r\n"
      "    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n"
      "    界面_添加函数(&\"按钮1_双击\",按钮1_双击);\r\n}\r\n"
      "\r\n函数 帮助()\r\n{\r\n    返回;\r\n}\r\n",
      merged);
}

// The renames the events page noted since the last save, per event: a
// chain of renames is one, a name given back is none, a cleared handler
// given a name is a rename, and another object at a freed address starts
// its own history.
TEST(FormCompanion, HandlerRenamesFollowEachEvent) {
  int a = 0, b = 0;
  struct Edit {
    const void* owner;
    int32_t code;
    const char16_t* before;
    const char16_t* after;
  };
  struct Case {
    std::vector<Edit> edits;
    const char* renames;  // "old>new" pairs, ";" after each
  } cases[] = {
      {{{&a, 1, u"甲", u"乙"}}, "甲>乙;"},
      {{{&a, 1, u"甲", u"乙"}, {&a, 1, u"乙", u"丙"}}, "甲>丙;"},
      {{{&a, 1, u"甲", u"乙"}, {&a, 1, u"乙", u"甲"}}, ""},
      {{{&a, 1, u"甲", u""}, {&a, 1, u"", u"丁"}}, "甲>丁;"},
      {{{&a, 1, u"甲", u""}}, ""},
      {{{&a, 1, u"", u"新"}}, ""},
      {{{&a, 1, u"甲", u"乙"}, {&a, 2, u"甲", u"丙"}, {&b, 1, u"丁", u"戊"}}, "甲>乙;甲>丙;丁>戊;"},
      // The object at a's address is another one now (its handler was not 乙).
      {{{&a, 1, u"甲", u"乙"}, {&a, 1, u"", u"己"}}, ""},
  };
  for (const Case& c : cases) {
    FormHandlerRenames r;
    for (const Edit& e : c.edits) r.Note(e.owner, e.code, e.before, e.after);
    std::string got;
    for (const auto& [from, to] : r.Renames()) got += U8(from) + ">" + U8(to) + ";";
    EXPECT_EQ(c.renames, got);
    r.Clear();
    EXPECT_TRUE(r.Renames().empty());
  }
}

// Lines of the user's in the registration function, in every layout: the
// merge keeps them (in their order, around the designer's lines), rewrites
// only the lines it wrote for handlers the form has or had, and a second
// merge changes nothing. A registration line the user changed (a comment
// after it) or commented out is the user's.
TEST(FormCompanion, RegistrationFunctionKeepsTheUsersLines) {
  const std::u16string head = u"函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
                              u"函数 添加界面描述事件处理函数()\r\n";
  const std::u16string fresh = u"\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                               u"    返回 0;\r\n}\r\n\r\n函数 添加界面描述事件处理函数()\r\n{\r\n"
                               u"    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}\r\n";
  const std::u16string line = u"界面_添加函数(&\"窗口1_创建\",窗口1_创建);";
  struct Case {
    const char16_t* body;
    std::vector<const char16_t*> kept;  // the user's text, in this order
  } cases[] = {
      {u"{\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n    // 用户的\r\n    界面_添加函数(&\"额外\",额外);\r\n}",
       {u"    // 用户的\r\n    界面_添加函数(&\"额外\",额外);\r\n}"}},
      {u"{\r\n    // 先写的\r\n    界面_添加函数(&\"旧的\",旧的);\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}",
       {u"{\r\n    // 先写的\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}"}},
      {u"{ 额外(); }", {u" 额外(); }"}},
      {u"{}", {}},
      {u"{\r\n\t界面_添加函数(&\"窗口1_创建\",窗口1_创建); // 主窗口\r\n}", {u"窗口1_创建); // 主窗口"}},
      {u"{\r\n    /*\r\n    界面_添加函数(&\"旧的\",旧的);\r\n    */\r\n}", {u"    /*\r\n    界面_添加函数(&\"旧的\",旧的);\r\n    */"}},
      {u"{\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\n    额外();\n}", {u"    额外();\n}"}},
      // A comment left open on the brace's line: the designer's line goes
      // after it, not into it.
      {u"{ /* 注释\r\n    还是注释 */ 额外();\r\n}", {u"{ /* 注释\r\n    还是注释 */ 额外();\r\n    界面_添加函数"}},
  };
  for (const Case& c : cases) {
    std::u16string existing = head + c.body + u"\r\n";
    if (std::u16string(c.body).find(u'\r') == std::u16string::npos)
      for (size_t at; (at = existing.find(u"\r\n")) != std::u16string::npos;) existing.replace(at, 2, u"\n");
    const std::set<std::u16string> former = {u"窗口1_创建", u"旧的"};
    const std::u16string merged = MergeCompanionText(existing, fresh, Words(), former);
    EXPECT_EQ(U8(merged), U8(MergeCompanionText(merged, fresh, Words(), former))) << U8(c.body);
    size_t at = 0;
    for (const char16_t* k : c.kept) {
      at = merged.find(k, at);
      EXPECT_NE(std::u16string::npos, at) << U8(c.body) << " lacks " << U8(k) << ":\n" << U8(merged);
    }
    // The handler's registration once.
    size_t reg = merged.find(u"函数 添加界面描述事件处理函数()");
    ASSERT_NE(std::u16string::npos, reg) << U8(merged);
    size_t first = merged.find(line, reg);
    EXPECT_NE(std::u16string::npos, first) << U8(c.body) << ":\n" << U8(merged);
    EXPECT_EQ(std::u16string::npos, merged.find(line, first + 1)) << U8(c.body) << ":\n" << U8(merged);
    EXPECT_EQ(std::u16string::npos, merged.find(u"界面_添加函数(&\"旧的\",旧的);\r\n    界面_添加函数(&\"窗口1_创建\""))
        << U8(merged);
  }
}

// A user's code that does not balance (a brace in a name, an open brace,
// a string left open) hides no handler: a second merge changes nothing and
// each handler is defined once.
TEST(FormCompanion, UnbalancedUserCodeHidesNoHandler) {
  TestForm f;
  FillExample(f, true);
  const std::u16string fresh = f.Write().companion;
  const char* broken[] = {
      "函数 甲{\r\n",
      "函数 甲()\r\n{\r\n  如果 (x) {\r\n",
      "函数 甲()\r\n{\r\n  打印(\"未闭合 } {\r\n}\r\n",
      "函数 甲()\r\n{\r\n  打印('}');\r\n}\r\n",
      "/* 未闭合的注释\r\n",
      "函数 甲() { /* 到后面的函数里才结束\r\n",
      "// } {\r\n函数 乙() { 返回 \"}\"; }\r\n",
      // A second registration function is the user's: it stays.
      "函数 添加界面描述事件处理函数()\r\n{\r\n    用户();\r\n}\r\n",
  };
  for (const char* b : broken) {
    for (bool before : {true, false}) {
      std::u16string existing = before ? W(b) + fresh : fresh + W(b);
      // Text left open before the registration function hides it from ZML
      // as well: a save refuses it (FormCompanion.SaveRefuses...).
      bool open = false, registered = false;
      for (const FormCodeFunction& fn : FindFormCodeFunctions(existing, Words(), &open))
        registered = registered || fn.name == kFormRegistrationFunction;
      if (open && !registered) continue;
      std::u16string once = Merge(existing, fresh);
      EXPECT_EQ(U8(once), U8(Merge(once, fresh))) << b << before;
      if (!before) EXPECT_NE(std::u16string::npos, once.find(W(b))) << b;
      // An open comment before the handlers hides them from the compiler
      // as well; anything else leaves one definition of each.
      if (std::string(b).find("/*") == 0 && before) continue;
      for (const char16_t* handler : {u"函数 窗口1_创建(", u"函数 按钮1_单击("}) {
        size_t n = 0;
        for (size_t at = 0; (at = once.find(handler, at)) != std::u16string::npos; ++at) ++n;
        EXPECT_EQ(1u, n) << b << before << U8(handler);
      }
    }
  }
}

TEST(FormCompanion, SaveWritesFormAndMergedCompanion) {
  std::filesystem::path dir = std::filesystem::current_path() / "scratch_save";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::u16string path = W((dir / "f.zfl").string());
  TestForm f;
  FillExample(f, true);
  ASSERT_TRUE(Save(path, f.Write(path)));
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(path, bytes));
  EXPECT_EQ(port::ToGbk(f.Write(path).form), bytes);
  // The user's code survives the next save; a save without handlers leaves
  // the companion alone.
  std::u16string zmh = CompanionPath(path);
  ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
  std::string edited = bytes;
  edited.replace(edited.find("0;"), 2, "7;");
  ASSERT_TRUE(port::WriteWholeFile(zmh, edited));
  ASSERT_TRUE(Save(path, f.Write(path)));
  ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
  EXPECT_EQ(edited, bytes);
  TestForm plain;
  FillExample(plain, false);
  ASSERT_TRUE(Save(path, plain.Write(path)));
  ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
  EXPECT_EQ(edited, bytes);
}

// Handlers merged into a companion file keep the file's own encoding and
// every byte of the user's text; a file that would not read back unchanged,
// or a form text GBK cannot write, is refused before anything is written.
TEST(FormCompanion, MergeKeepsTheFilesEncodingAndBytes) {
  std::filesystem::path dir = std::filesystem::current_path() / "scratch_encodings";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::u16string path = W((dir / "f.zfl").string());
  std::u16string zmh = CompanionPath(path);
  TestForm f;
  FillExample(f, true);
  const std::u16string user =
      u"// 用户的注释 } {\r\n\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n"
      u"{\r\n    返回 7; // 保留\r\n}\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string signature;
  };
  const Case cases[] = {
      {"code page", port::ToGbk(user), false, ""},
      // GBK bytes that also read as UTF-8: ZML reads them as GBK, and so does
      // the merge.
      {"GBK that reads as UTF-8", "// " + port::ToUtf8(u"界面") + "\r\n" + port::ToGbk(user), false, ""},
      {"UTF-8 with signature", "\xEF\xBB\xBF" + port::ToUtf8(user), true, "\xEF\xBB\xBF"},
      {"LF only", port::ToGbk(W(std::string("// x\n函数 甲()\n{\n}\n"))), false, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(port::WriteWholeFile(zmh, c.bytes));
    std::u16string why;
    ASSERT_TRUE(Save(path, f.Write(path), &why)) << c.name << U8(why);
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
    // The old bytes stand unchanged at the start (the handler that was
    // there keeps its body; the new one comes before the registration).
    EXPECT_EQ(0u, bytes.find(c.bytes.substr(0, c.bytes.size() - 2))) << c.name;
    std::u16string text = c.utf8 ? port::FromUtf8(bytes.substr(c.signature.size())) : port::FromGbk(bytes);
    if (c.utf8) EXPECT_EQ(bytes.substr(c.signature.size()), port::ToUtf8(text)) << c.name;  // UTF-8 throughout
    EXPECT_EQ(1u, [&] {  // one definition of the handler, old or new
      size_t n = 0;
      for (size_t at = 0; (at = text.find(u"函数 窗口1_创建(", at)) != std::u16string::npos; ++at) ++n;
      return n;
    }()) << c.name;
    EXPECT_NE(std::u16string::npos, text.find(u"函数 按钮1_单击(")) << c.name;
    EXPECT_NE(std::u16string::npos, text.find(u"界面_添加函数(&\"按钮1_单击\",按钮1_单击);")) << c.name;
  }
  // Bytes that no encoding reads back unchanged: nothing is written.
  const std::string broken = "// \x81\x20 \xFF\r\n";
  ASSERT_TRUE(port::WriteWholeFile(zmh, broken));
  std::filesystem::remove(dir / "f.zfl");
  std::u16string why;
  EXPECT_FALSE(Save(path, f.Write(path), &why));
  EXPECT_NE(std::string::npos, U8(why).find("无法按其编码读回")) << U8(why);
  EXPECT_FALSE(std::filesystem::exists(dir / "f.zfl"));
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
  EXPECT_EQ(broken, bytes);
  // A form text GBK cannot write: refused, nothing written.
  std::filesystem::remove(dir / "f.zmh");
  TestForm outside;
  outside.AddWindow(u"w", 2)->caption = u"한국";
  EXPECT_FALSE(Save(path, outside.Write(path), &why));
  EXPECT_NE(std::string::npos, U8(why).find("GBK")) << U8(why);
  EXPECT_FALSE(std::filesystem::exists(dir / "f.zfl"));
}

// zflcheck --example writes the two example forms; zflcheck prints the
// canonical text of a form.
TEST(FormTool, ExamplesAndCanonicalText) {
  std::filesystem::path dir = std::filesystem::current_path() / "scratch_tool";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string cmd = std::string(ZFLCHECK) + " --example " + dir.string();
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(W((dir / "example1.zfl").string()), bytes));
  EXPECT_EQ(kExampleForm, U8(port::FromGbk(bytes)));
  ASSERT_TRUE(port::ReadWholeFile(W((dir / "example2.zmh").string()), bytes));
  EXPECT_EQ(kExampleCompanion, U8(port::FromSystemCodePage(bytes)));
  EXPECT_FALSE(std::filesystem::exists(dir / "example1.zmh"));

  cmd = std::string(ZFLCHECK) + " " + (dir / "example2.zfl").string() + " > " + (dir / "out.txt").string();
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::string out;
  ASSERT_TRUE(port::ReadWholeFile(W((dir / "out.txt").string()), out));
  ASSERT_TRUE(port::ReadWholeFile(W((dir / "example2.zfl").string()), bytes));
  EXPECT_EQ(bytes, out);
}

}  // namespace

// A form and its companion are saved together or not at all.
TEST(FormCompanion, SaveRefusesWhatWouldBreakEitherFile) {
  std::filesystem::path dir = std::filesystem::current_path() / "scratch_refusals";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TestForm f;
  FillExample(f, true);
  std::u16string why;
  // A form named .zmh (any case) would have its companion written over it.
  for (const char* name : {"界面.zmh", "界面.ZMH", "界面.Zmh"}) {
    std::u16string path = W((dir / name).string());
    EXPECT_FALSE(Save(path, f.Write(path), &why)) << name;
    EXPECT_NE(std::string::npos, U8(why).find(".zmh")) << U8(why);
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
  // Names Windows takes for the companion itself (trailing blanks and dots
  // dropped, case folded beyond ASCII): the user's handler code stays.
  for (const char* name : {"ui.zmh ", "界面.zmh.", "界面.ZMH. .", "Д.zmh ", "д.ZMH."}) {
    std::string stem = std::string(name).substr(0, std::string(name).find('.'));
    std::filesystem::path companion = dir / (stem + ".zmh");
    ASSERT_TRUE(port::WriteWholeFile(W(companion.string()), "// handler code"));
    std::u16string path = W((dir / name).string());
    EXPECT_FALSE(Save(path, f.Write(path), &why)) << name;
    EXPECT_NE(std::string::npos, U8(why).find(".zmh")) << U8(why);
    std::string bytes;
    EXPECT_TRUE(port::ReadWholeFile(W(companion.string()), bytes));
    EXPECT_EQ("// handler code", bytes) << name;
    std::filesystem::remove(companion);
  }
  // A companion that cannot be written leaves the form file as it was.
  std::u16string path = W((dir / "f.zfl").string());
  ASSERT_TRUE(port::WriteWholeFile(path, "old form"));
  std::filesystem::create_directories(dir / "f.zmh");  // in the way of the companion
  EXPECT_FALSE(Save(path, f.Write(path), &why));
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(path, bytes));
  EXPECT_EQ("old form", bytes);
  std::filesystem::remove_all(dir / "f.zmh");
  // A companion whose text ZML stops reading before the place the new
  // functions would go (an open brace or comment, a NUL) is refused.
  for (std::string tail : {std::string("函数 甲()\r\n{\r\n"), std::string("/* 说明\r\n"), std::string("a\0b", 3)}) {
    std::string user = port::ToGbk(W("// 用户的代码\r\n")) + port::ToGbk(W(tail));
    ASSERT_TRUE(port::WriteWholeFile(CompanionPath(path), user));
    EXPECT_FALSE(Save(path, f.Write(path), &why)) << tail;
    EXPECT_NE(std::string::npos, U8(why).find("读不到")) << U8(why);
    ASSERT_TRUE(port::ReadWholeFile(CompanionPath(path), bytes));
    EXPECT_EQ(user, bytes);
    ASSERT_TRUE(port::ReadWholeFile(path, bytes));
    EXPECT_EQ("old form", bytes);
  }
  // Without ZML's vocabulary an existing companion is not merged.
  CFormCodeWords none;
  ASSERT_TRUE(port::WriteWholeFile(CompanionPath(path), "// x\r\n"));
  EXPECT_FALSE(SaveFormFiles(path, f.Write(path), &why, &none));
  ASSERT_TRUE(port::ReadWholeFile(path, bytes));
  EXPECT_EQ("old form", bytes);
}

// A form read from a file whose handler bears the name of the merge's own
// function (written by hand or by an earlier release): the save refuses
// with the reason, and the companion keeps the user's code.
TEST(FormCompanion, HandlerNamesAreJudgedAtEverySave) {
  std::filesystem::path dir = std::filesystem::current_path() / "scratch_handler_names";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string code =
      "\r\n函数 添加界面描述事件处理函数(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
      "    返回 42; // the user's code\r\n}\r\n";
  for (const char16_t* name : {u"添加界面描述事件处理函数", u"界面_添加函数", u"返回"}) {
    std::u16string path = W((dir / "f.zfl").string()), zmh = W((dir / "f.zmh").string());
    ASSERT_TRUE(port::WriteWholeFile(zmh, code));
    TestForm f;
    FillExample(f, true);
    f.controls[0][0]->events->handler = name;
    std::u16string why;
    EXPECT_FALSE(Save(path, f.Write(path), &why)) << U8(name);
    EXPECT_NE(std::string::npos, U8(why).find(U8(name))) << U8(why);
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
    EXPECT_EQ(code, bytes) << U8(name);
    EXPECT_FALSE(std::filesystem::exists(dir / "f.zfl"));
  }
}

namespace {

// The process may write files of at most `limit` bytes while it lives: a
// write beyond fails as on a full disk.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit now = old;
    now.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A save that fails at any point (a file that cannot be written, a folder
// in the way, a disk that fills up while the form or the companion is
// written) leaves the form and its companion byte for byte as they were,
// with nothing left beside them, and says that neither changed.
TEST(FormCompanion, FailedSaveChangesNoFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::current_path() / "scratch_failed_save";
  // A form large enough that the disk can fill up between the companion
  // and the form.
  TestForm f;
  FillExample(f, true);
  for (int i = 0; i < 60; ++i) f.AddControl(u"按钮", 3)->caption = u"一段很长的标题文字, 让界面文件比事件代码文件大得多";
  enum Fault { kFormReadOnly, kCompanionReadOnly, kFolderAtForm, kFolderAtCompanion, kDiskFullAtCompanion,
               kDiskFullAtForm, kDiskFullAtNewCompanion };
  for (Fault fault : {kFormReadOnly, kCompanionReadOnly, kFolderAtForm, kFolderAtCompanion, kDiskFullAtCompanion,
                      kDiskFullAtForm, kDiskFullAtNewCompanion}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::u16string path = W((dir / "f.zfl").string()), zmh = CompanionPath(path);
    const std::string oldForm = "old form", oldCompanion = "// the user's code\r\n";
    if (fault == kFolderAtForm)
      fs::create_directories(dir / "f.zfl");
    else
      ASSERT_TRUE(port::WriteWholeFile(path, oldForm));
    if (fault == kFolderAtCompanion)
      fs::create_directories(dir / "f.zmh");
    else if (fault != kDiskFullAtNewCompanion)
      ASSERT_TRUE(port::WriteWholeFile(zmh, oldCompanion));
    if (fault == kFormReadOnly) fs::permissions(dir / "f.zfl", fs::perms::owner_write, fs::perm_options::remove);
    if (fault == kCompanionReadOnly) fs::permissions(dir / "f.zmh", fs::perms::owner_write, fs::perm_options::remove);
    const std::vector<std::string> before = Listing(dir);
    FormTexts texts = f.Write(path);
    ASSERT_GT(port::ToGbk(texts.form).size(), 4000u);
    std::u16string why;
    bool saved;
    {
      FileSizeLimit limit(fault == kDiskFullAtCompanion ? 100 : fault == kDiskFullAtForm || fault == kDiskFullAtNewCompanion ? 2000 : RLIM_INFINITY);
      saved = Save(path, texts, &why);
    }
    EXPECT_FALSE(saved) << fault;
    EXPECT_NE(std::string::npos, U8(why).find("都没有改变")) << fault << ": " << U8(why);
    EXPECT_EQ(before, Listing(dir)) << fault;
    std::string bytes;
    if (fault != kFolderAtForm) {
      ASSERT_TRUE(port::ReadWholeFile(path, bytes));
      EXPECT_EQ(oldForm, bytes) << fault;
    }
    if (fault != kFolderAtCompanion && fault != kDiskFullAtNewCompanion) {
      ASSERT_TRUE(port::ReadWholeFile(zmh, bytes));
      EXPECT_EQ(oldCompanion, bytes) << fault;
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& e : fs::directory_iterator(dir)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  fs::remove_all(dir);
}

// The properties pane, the open of a form and the save judge a handler
// name by one rule: ZML's words, and what the companion beside the form and
// the files it includes declare. A handler with a function of its own in
// the companion is the user's and stays.
TEST(FormCompanion, HandlerFaultsAreJudgedAgainstTheCompanion) {
  namespace fs = std::filesystem;
  fs::path dir = fs::current_path() / "scratch_handler_faults";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::u16string path = W((dir / "f.zfl").string());
  ASSERT_TRUE(port::WriteWholeFile(W((dir / "inc.zmh").string()), port::ToGbk(u"宏 包含的宏 2\r\n")));
  ASSERT_TRUE(port::WriteWholeFile(CompanionPath(path),
                                   port::ToGbk(u".包含文本 <inc.zmh>\r\n宏 确定 1\r\n整数32 计数 = 0;\r\n"
                                               u"函数 按钮1_单击(地址 a,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                                               u"    返回 计数;\r\n}\r\n")));
  const std::vector<std::u16string> handlers = {u"确定", u"计数", u"包含的宏", u"按钮1_单击", u"新的处理",
                                                u"添加界面描述事件处理函数", u"返回"};
  auto faults = FormHandlerFaults(path, handlers, &Words());
  std::vector<std::u16string> refused;
  for (const auto& [handler, fault] : faults) {
    refused.push_back(handler);
    EXPECT_FALSE(fault.empty());
    EXPECT_NE(std::string::npos, U8(FormHandlerFaultText(handler, fault)).find(U8(handler)));
  }
  EXPECT_EQ((std::vector<std::u16string>{u"确定", u"计数", u"包含的宏", u"添加界面描述事件处理函数", u"返回"}),
            refused);
  // The save refuses each of them with the same reason, and takes the rest.
  for (const auto& [handler, fault] : faults) {
    TestForm f;
    FillExample(f, true);
    f.controls[0][0]->events->handler = handler.c_str();
    std::u16string why;
    EXPECT_FALSE(Save(path, f.Write(path), &why)) << U8(handler);
    EXPECT_NE(std::string::npos, why.find(fault)) << U8(why);
  }
  TestForm f;
  FillExample(f, true);
  f.controls[0][0]->events->handler = u"新的处理";
  std::u16string why;
  EXPECT_TRUE(Save(path, f.Write(path), &why)) << U8(why);
  // Without a companion only the names ZML refuses are faults.
  fs::remove(dir / "f.zmh");
  faults = FormHandlerFaults(path, handlers, &Words());
  EXPECT_EQ(2u, faults.size());
  fs::remove_all(dir);
}

