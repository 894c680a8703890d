// ZML judges the companion code: every .zmh a form save merges is compiled
// by ZML (the native program) in a small program that includes it, over
// handler names drawn from ZML's own word rules and over the companion
// layouts ZML reads (calling conventions, line ends, headers over lines,
// comments holding the function keyword, encodings). A companion that
// compiled before the saves compiles after each of three saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_writer.h"
#include "ide/designer/properties/properties_pane.h"
#include "ide/zfl/zfl_parser.h"
#include "port/port.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return port::FromUtf8(s); }
std::string U8(const std::u16string& s) { return port::ToUtf8(s); }

const CFormCodeWords& Words() {
  static CFormCodeWords* words = [] {
    auto* w = new CFormCodeWords();
    EXPECT_TRUE(w->LoadFromZmlFolder(W(fs::path(ZML_PROGRAM).parent_path().string())));
    return w;
  }();
  return *words;
}

class CompanionZml : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::current_path() / ("scratch_companion_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The program around the companion: a stand-in for the form library's
    // registration call, the companion, and an entry that calls the
    // registration function.
    std::string main =
        ".包含文本 <*windows.zmh>\r\n\r\n函数 界面_添加函数(地址 名称, 地址 处理函数)\r\n{\r\n}\r\n\r\n"
        ".包含文本 <f.zmh>\r\n\r\n主函数 入口()\r\n{\r\n    添加界面描述事件处理函数();\r\n    ExitProcess(0);\r\n}\r\n";
    port::WriteWholeFile(W((dir_ / "main.zmp").string()), port::ToGbk(W(main)));
  }

  // 0 when ZML compiles the program that includes f.zmh (ZML answers 1
  // for a program with a form block, as for any other); output_ holds what
  // it printed.
  int Compile() {
    int rc = RunZml();
    return rc == 1 && fs::exists(dir_ / "main.obj") && Said().find("错误") == std::string::npos ? 0 : rc;
  }
  int RunZml() {
    fs::remove(dir_ / "main.obj");
    std::string language = (fs::path(ZML_PROGRAM).parent_path() / "language" / "default.zic").string();
    std::u16string args[] = {u"--in-source-file", W((dir_ / "main.zmp").string()), u"--in-language-file",
                             W(language), u"--out-obj-file", W((dir_ / "main.obj").string())};
    output_.clear();
    return port::RunProcess(W(ZML_PROGRAM), args, 6, output_);
  }
  std::string Said() const { return U8(port::FromGbk(output_)); }

  std::u16string FormPath() const { return W((dir_ / "f.zfl").string()); }
  std::u16string CompanionFile() const { return W((dir_ / "f.zmh").string()); }

  fs::path dir_;
  std::string output_;
};

// A form of one window with its events and one button with its events.
struct Form {
  CWndNode window;
  CControlNode button;
  Form() {
    window.name = u"窗口1";
    window.windowType = 2;
    button.name = u"按钮1";
    button.controlType = 3;
    CreateKindBlock(1, &button);
  }
  static void Map(CTreeNode* owner, CEventNode*& list, int32_t code, const std::u16string& handler) {
    for (CEventNode* e = list; e; e = static_cast<CEventNode*>(e->nextSibling))
      if (e->code == code) {
        e->handler = handler.c_str();
        return;
      }
    auto* e = new CEventNode();
    e->code = code;
    e->handler = handler.c_str();
    e->owner = owner;
    e->nextSibling = list;
    list = e;
  }
  FormTexts Write(const std::u16string& path) const {
    FormDescription d;
    FormWindowEntry w;
    w.node = &window;
    FormControlEntry c;
    c.node = &button;
    w.controls.push_back(c);
    d.windows.push_back(w);
    FormTexts t;
    BuildFormText(d, path, t);
    return t;
  }
};

// Names a person may type as handlers: ZML's keywords and operators, the
// names the shipped include files declare, the merge's own functions, the
// characters ZML takes into a name, names that start with a digit, hold a
// delimiter or name a control, and plain ones.
std::vector<std::u16string> CandidateNames() {
  std::vector<std::u16string> out = {
      u"返回", u"函数", u"主函数", u"标准调用", u"如果", u"宏", u"结构体", u"整数32", u"地址", u"WPARAM",
      u"LPARAM", u"int32", u"HWND", u"DWORD", u"ExitProcess", u"MessageBoxA", u"MB_OK", u"WM_CLOSE",
      u"添加界面描述事件处理函数", u"界面_添加函数", u"$", u"a$b", u"#x", u"q?", u"?", u"`t", u"甲`乙",
      u"$#?`", u"1a", u"9", u"0x10", u"a-b", u"a.b", u"a b", u"a\\b", u"a//b", u"a/*b", u"窗口1", u"按钮1",
      u"窗口1地址", u"wParam", u"处理", u"按钮1_单击", u"窗口1_创建", u"_x", u"Handler_9", u"名\u00E9",
      u"a\u3000b", u"한국",
  };
  return out;
}

// The layouts a user's companion may have, built from a designer-written
// text: line ends, a calling convention on a handler, a header split after
// the function keyword, a comment whose line begins with the keyword, a
// line comment holding it, a helper function of the user's.
struct Layout {
  int lineEnd = 0;  // 0 CR LF, 1 LF, 2 lone CR
  bool convention = false;
  bool splitHeader = false;
  bool blockComment = false;
  bool lineComment = false;
  bool helper = false;
  bool formBlock = false;  // a form block whose caption holds a comment mark and braces
  bool signature = false;  // UTF-8 with its signature (all-ASCII names only)
};

std::u16string Apply(std::u16string text, const Layout& l) {
  auto replaceFirst = [&](const std::u16string& what, const std::u16string& with) {
    size_t at = text.find(what);
    if (at != std::u16string::npos) text.replace(at, what.size(), with);
  };
  if (l.convention) replaceFirst(u"\r\n函数 ", u"\r\n函数 标准调用 ");
  if (l.splitHeader) replaceFirst(u"\r\n函数 ", u"\r\n函数\r\n    ");
  if (l.blockComment) replaceFirst(u"    返回 0;", u"    /*\r\n函数 旧的(地址 a)\r\n{ 返回 \"}\";\r\n    */\r\n    返回 1;");
  if (l.lineComment) replaceFirst(u"    返回 0;", u"    // 函数 另一个() { \"\r\n    返回 2;");
  if (l.helper) text = u"// 用户的代码\r\n函数 帮助(整数32 x)=>整数32\r\n{\r\n    返回 x;\r\n}\r\n" + text;
  if (l.formBlock) text = u"界面描述 界面甲\r\n{\r\n窗口 w<类型=2,标题=\"a/*}{\"\"\">{}\r\n}\r\n" + text;
  if (l.lineEnd != 0) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        out += l.lineEnd == 1 ? u'\n' : u'\r';
        ++i;
      } else {
        out += text[i];
      }
    }
    text = out;
  }
  return text;
}

int SeedCount() {
  const char* more = std::getenv("ZT_COMPANION_SEEDS");
  int n = more ? std::atoi(more) : 0;
  return n > 0 ? n : 16;
}

// The reproducers' companions: each compiles, and compiles again after
// three saves of its form.
TEST_F(CompanionZml, UserLayoutsCompileAfterThreeSaves) {
  std::string folder = std::string(ZT_SOURCE_DIR) + "/tests/forms/companions";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".zfl") continue;
    ++count;
    std::string form, companion;
    ASSERT_TRUE(port::ReadWholeFile(W(entry.path().string()), form));
    fs::path zmh = entry.path();
    zmh.replace_extension(".zmh");
    ASSERT_TRUE(port::ReadWholeFile(W(zmh.string()), companion));
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), companion));
    ASSERT_EQ(0, Compile()) << entry.path() << Said();
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(port::FromGbk(form), W(entry.path().string()), 1, 2)) << entry.path();
    FormTexts texts;
    BuildFormText(DescribeFormTree(parser.Root()->firstChild), FormPath(), texts);
    for (int save = 1; save <= 3; ++save) {
      std::u16string why;
      ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words())) << entry.path() << U8(why);
      EXPECT_EQ(0, Compile()) << entry.path() << " save " << save << Said();
    }
    // The user's text stands as it was: the merge only rewrote the
    // registration function, which was the same.
    std::string after;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), after));
    EXPECT_EQ(companion, after) << entry.path();
  }
  EXPECT_EQ(4, count);
}

// Generated forms and companions (fixed seeds; ZT_COMPANION_SEEDS for more),
// saved in place or first by Save As from another name.
TEST_F(CompanionZml, GeneratedHandlersAndLayoutsCompile) {
  const std::vector<std::u16string> candidates = CandidateNames();
  const int32_t windowEvents[] = {1, 2, 3, 4, 5};
  const int32_t buttonEvents[] = {0x10001, 0x10002};
  int accepted = 0, compiled = 0;
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    Form form;
    // The first handlers, before the user's edits.
    Form::Map(&form.window, form.window.events, 1, u"窗口1_创建");
    Form::Map(&form.button, form.button.events, 0x10001, u"按钮1_单击");
    FormTexts first = form.Write(FormPath());
    Layout l;
    l.lineEnd = static_cast<int>(pick(3));
    l.convention = pick(2);
    l.splitHeader = pick(2);
    l.blockComment = pick(2);
    l.lineComment = pick(2);
    l.helper = pick(2);
    l.formBlock = pick(3) == 0;
    l.signature = pick(4) == 0;
    std::u16string user = Apply(first.companion, l);
    std::string bytes = l.signature ? "\xEF\xBB\xBF" + port::ToUtf8(user) : port::ToGbk(user);
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
    // The user's file compiles as it is (a layout ZML does not read is no
    // layout the designer must keep compiling).
    if (Compile() != 0) {
      ASSERT_TRUE(l.signature) << "seed " << seed << Said() << U8(user);
      continue;
    }
    // New handlers typed into the event rows: what the pane's rule
    // accepts; some names given to a second event as well.
    std::vector<std::u16string> used;
    for (int k = 0; k < 4; ++k) {
      std::u16string name = !used.empty() && pick(3) == 0 ? used[pick(used.size())] : candidates[pick(candidates.size())];
      if (!FormHandlerNameFault(name, Words()).empty()) continue;
      ++accepted;
      used.push_back(name);
      if (pick(2))
        Form::Map(&form.window, form.window.events, windowEvents[pick(5)], name);
      else
        Form::Map(&form.button, form.button.events, buttonEvents[pick(2)], name);
    }
    FormTexts texts = form.Write(FormPath());
    // Half the forms come to f.zfl by Save As from another name, whose
    // companion holds the user's file: the first save carries it.
    const std::u16string oldForm = W((dir_ / "旧.zfl").string());
    const bool saveAs = pick(2);
    fs::remove(dir_ / "旧.zmh");
    if (saveAs) {
      ASSERT_TRUE(port::WriteWholeFile(CompanionPath(oldForm), bytes));
      fs::remove(dir_ / "f.zmh");
    }
    for (int save = 1; save <= 3; ++save) {
      std::u16string why;
      ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr,
                                saveAs && save == 1 ? oldForm : std::u16string()))
          << "seed " << seed << ": " << U8(why);
      ASSERT_EQ(0, Compile()) << "seed " << seed << " save " << save << Said() << "\n"
                              << [&] {
                                   std::string b;
                                   port::ReadWholeFile(CompanionFile(), b);
                                   return U8(port::FromGbk(b));
                                 }();
      ++compiled;
      // The user's text before the registration function stands as written
      // (carried, by a Save As).
      std::string saved;
      ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), saved));
      std::u16string text = l.signature ? port::FromUtf8(saved.substr(3)) : port::FromGbk(saved);
      std::u16string before = user.substr(0, user.find(kFormRegistrationFunction));
      before = before.substr(0, before.rfind(u"函数"));
      while (!before.empty() && (before.back() == u'\r' || before.back() == u'\n')) before.pop_back();
      EXPECT_EQ(0u, text.find(before)) << "seed " << seed << " save " << save;
    }
    if (saveAs) {
      std::string kept;
      ASSERT_TRUE(port::ReadWholeFile(CompanionPath(oldForm), kept));
      EXPECT_EQ(bytes, kept) << "seed " << seed;
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(compiled, 0);
}

// The pane's rule against ZML: every candidate it accepts compiles as a
// handler, and every one it refuses ZML refuses as a function name too,
// but for the names refused for the designer's own reasons: the merge's
// two functions (a handler of that name would be rewritten at the next
// save) and the functions the include files declare (ZML takes a handler
// of that name as the function's body, and the program's calls of the
// Windows function would run the handler).
// A window or control whose name and "地址" make a ZML keyword (取 gives
// 取地址) or a declared name: its handlers' parameter takes another name,
// and ZML compiles the companion.
TEST_F(CompanionZml, HandlerParametersAreNamesZmlTakes) {
  SetFormCodeZmlFolder(W(fs::path(ZML_PROGRAM).parent_path().string()));
  for (const char16_t* owner : {u"取", u"按钮1", u"窗口", u"HWND", u"取_"}) {
    Form form;
    form.window.name = owner;
    Form::Map(&form.window, form.window.events, 1, u"创建处理");
    Form::Map(&form.button, form.button.events, 0x10001, u"单击处理");
    FormTexts texts = form.Write(FormPath());
    EXPECT_EQ(std::u16string::npos, texts.companion.find(u"取地址")) << U8(owner);
    fs::remove(dir_ / "f.zmh");
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words())) << U8(why);
    EXPECT_EQ(0, Compile()) << U8(owner) << ": " << Said();
  }
}

// A handler named like something the companion or a file it includes
// declares: the save refuses it (the companion keeps compiling, its bytes
// unchanged); a free name beside the same declarations is merged and ZML
// compiles the result.
TEST_F(CompanionZml, HandlerNamesTheCompanionDeclaresAreRefused) {
  const std::string registration = "\r\n函数 添加界面描述事件处理函数()\r\n{\r\n}\r\n";
  struct Row {
    const char* what;
    std::string companion;
    std::string included;  // inc.zmh beside it, when not empty
  } rows[] = {
      {"macro", "宏 确定 1\r\n", ""},
      {"global", "整数32 确定 = 5;\r\n", ""},
      {"global without value", "uint32 确定;\r\n", ""},
      {"array", "整数32 [10] 确定;\r\n", ""},
      {"structure", "结构体 确定 { 整数32 a; }\r\n", ""},
      {"function of an included file", ".包含文本 <inc.zmh>\r\n",
       "函数 确定(整数32 a) => 整数32\r\n{\r\n    返回 a;\r\n}\r\n"},
      {"macro of an included file", ".包含文本 <inc.zmh>\r\n", "宏 确定 2\r\n"},
      {"extern block", "外部引用块\r\n{\r\n    函数 标准调用 确定(int32 c);\r\n}\r\n", ""},
  };
  for (const Row& r : rows) {
    std::string text = r.companion + registration;
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text))));
    if (!r.included.empty())
      ASSERT_TRUE(port::WriteWholeFile(W((dir_ / "inc.zmh").string()), port::ToGbk(W(r.included))));
    else
      fs::remove(dir_ / "inc.zmh");
    ASSERT_EQ(0, Compile()) << r.what << " does not compile to begin with: " << Said();
    for (const char16_t* name : {u"确定", u"确定2"}) {
      Form form;
      Form::Map(&form.button, form.button.events, 0x10001, name);
      std::u16string why;
      bool saved = SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words());
      EXPECT_EQ(saved, std::u16string(name) == u"确定2") << r.what << " " << U8(name) << ": " << U8(why);
      EXPECT_EQ(0, Compile()) << r.what << " " << U8(name) << ": " << Said();
      std::string bytes;
      ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), bytes));
      if (!saved) {
        EXPECT_NE(std::string::npos, U8(why).find("确定")) << U8(why);
        EXPECT_EQ(port::ToGbk(W(text)), bytes) << r.what;
      }
      ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text))));
    }
  }
}

// Generated companions (fixed seeds; ZT_COMPANION_SEEDS for more) that
// declare names in every place ZML takes them: enumerations and their
// members (at the top level and nested in a structure, where they stay
// the structure's), a structure's and a union's fields, a function's
// parameter, its locals (in nested blocks, several in one declaration, an
// array, a loop's header, right after a case, the default or a label) and
// labels, type aliases, function types, macros, form description blocks
// and an extern block's functions, each in the companion or in a file it
// includes (beside it, or in a folder whose name holds a blank). Every one of those names and a
// free one is typed as a handler: what the designer accepts, its save
// merges and ZML compiles; what it refuses, ZML refuses too when the merge
// writes it anyway.
TEST_F(CompanionZml, HandlerNamesInEveryScopeAreJudgedByZml) {
  // {0}..{9}: fresh names of the fragment.
  const char* const fragments[] = {
      "枚举 {0} { {1}; {2} = 3; }\r\n",
      "枚举 { {1}; }\r\n",
      "结构体 {0} { 整数32 {1}; 枚举 {2} { {3}; } }\r\n",
      "函数 {0}(整数32 {1}) => 整数32\r\n{\r\n    整数32 {2} = {1} + 1, {3};\r\n"
      "    如果 ({2} > 0)\r\n    {\r\n        整数32 [4] {4};\r\n        {4}[0] = {2};\r\n    }\r\n"
      "    标签 {5}:\r\n    {3} = 2;\r\n    返回 {2};\r\n}\r\n",
      "uint32 {0} = 5;\r\n",
      "类型重定义(int32, {0});\r\n",
      "联合体 {0} { 整数32 {1}; 整数8 {2}; }\r\n",
      "函数类型 {0}(整数32 {1}) => 整数32;\r\n",
      "宏 {0} 3\r\n",
      "界面描述 {0}\r\n{\r\n窗口 {1}<类型=2,标题=\"a/*}{\"\"\">{}\r\n}\r\n",
      "函数 {0}()\r\n{\r\n    设 (整数32 {1} = 0; {1} < 2; {1} ++) { }\r\n    返回;\r\n}\r\n",
      "外部引用块\r\n{\r\n    函数 标准调用 {0}(int32 {1});\r\n}\r\n",
      // Statements that end in a colon: a declaration may follow at once.
      "函数 {0}(整数32 {1}) => 整数32\r\n{\r\n    分支 ({1})\r\n    {\r\n        选择分支 1: 整数32 {2} = 0;\r\n"
      "            中断;\r\n        选择分支 2:\r\n        {\r\n            整数32 {3} = 1;\r\n        }\r\n"
      "        选择分支默认: 整数32 {4} = 2;\r\n    }\r\n    标签 {5}: 整数32 {6} = 3;\r\n    返回 {6};\r\n}\r\n",
  };
  const char* const syllables[] = {"甲", "乙", "丙", "丁", "确定", "取消", "状态", "值", "x", "K"};
  int refused = 0, accepted = 0;
  const int seeds = std::getenv("ZT_COMPANION_SEEDS") ? SeedCount() : 6;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<std::string> names;
    std::set<std::string> taken;
    // Functions (with a body in an included file, or declared in an extern
    // block): ZML takes a handler of that name as their body, and the
    // designer refuses it for that reason of its own.
    std::set<std::string> functions;
    auto fresh = [&] {
      for (;;) {
        std::string n = std::string(syllables[pick(10)]) + syllables[pick(10)] + std::to_string(pick(100));
        if (taken.insert(n).second) return n;
      }
    };
    // Each fragment in the companion or in a file it includes.
    std::string text, included;
    for (int k = 0, count = 2 + static_cast<int>(pick(3)); k < count; ++k) {
      std::string f = fragments[pick(std::size(fragments))];
      for (char d = '0'; d <= '9'; ++d) {
        std::string slot = std::string("{") + d + "}";
        if (f.find(slot) == std::string::npos) continue;
        std::string n = fresh();
        names.push_back(n);
        if (d == '0' && (f.rfind("函数 ", 0) == 0 || f.rfind("外部引用块", 0) == 0)) functions.insert(n);
        for (size_t at; (at = f.find(slot)) != std::string::npos;) f.replace(at, slot.size(), n);
      }
      (pick(3) == 0 ? included : text) += f;
    }
    names.push_back(fresh());  // a name nothing declares
    text += "\r\n函数 添加界面描述事件处理函数()\r\n{\r\n}\r\n";
    fs::remove(dir_ / "inc.zmh");
    fs::remove_all(dir_ / "my dir");
    if (!included.empty()) {
      // Beside the companion, or in a folder whose name holds a blank.
      const bool inFolder = pick(2) == 0;
      text = (inFolder ? ".包含文本 <my dir\\inc.zmh>\r\n" : ".包含文本 <inc.zmh>\r\n") + text;
      if (inFolder) fs::create_directories(dir_ / "my dir");
      ASSERT_TRUE(port::WriteWholeFile(W((inFolder ? dir_ / "my dir" / "inc.zmh" : dir_ / "inc.zmh").string()),
                                       port::ToGbk(W(included))));
    }
    const std::string bytes = port::ToGbk(W(text));
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
    ASSERT_EQ(0, Compile()) << "seed " << seed << " does not compile to begin with: " << Said() << "\n" << text
                            << "\ninc.zmh:\n" << included;
    for (const std::string& name : names) {
      Form form;
      Form::Map(&form.button, form.button.events, 0x10001, W(name));
      FormTexts texts = form.Write(FormPath());
      auto faults = FormHandlerFaults(FormPath(), {W(name)}, &Words());
      std::u16string why;
      bool saved = SaveFormFiles(FormPath(), texts, &why, &Words());
      EXPECT_EQ(saved, faults.empty()) << "seed " << seed << " " << name << ": " << U8(why);
      if (saved) {
        ++accepted;
        EXPECT_EQ(0, Compile()) << "seed " << seed << ": " << name << " accepted, ZML refuses it: " << Said() << "\n"
                                << text << "\ninc.zmh:\n" << included;
      } else {
        ++refused;
        std::string unchanged;
        ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), unchanged));
        EXPECT_EQ(bytes, unchanged) << "seed " << seed << " " << name;
        if (functions.count(name)) {
          ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
          continue;
        }
        // What the save would have written: ZML refuses it as well.
        std::string merged = port::ToGbk(MergeCompanionText(W(text), texts.companion, Words()));
        ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), merged));
        EXPECT_NE(0, Compile()) << "seed " << seed << ": " << name << " refused (" << U8(faults.empty() ? why : faults[0].second)
                                << "), ZML compiles it\n" << text << "\ninc.zmh:\n" << included;
      }
      ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

// A handler named like the registration function (written by an earlier
// release or by hand) is flagged as the form opens; renamed in the events
// page, its code goes on under the new name and ZML compiles the result.
// When the code's owner has several new handlers, or none, the save is
// refused and the code stays. A form whose companion was there when it
// was opened, and is gone, is not saved beside a fresh companion of empty
// handlers.
TEST_F(CompanionZml, RenamedRegistrationHandlerKeepsItsCode) {
  const std::string handler =
      "函数 添加界面描述事件处理函数(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
      "    整数32 用户值 = 42;\r\n    返回 用户值;\r\n}\r\n";
  const std::string registration = "\r\n函数 添加界面描述事件处理函数()\r\n{\r\n}\r\n";
  const std::u16string reg = kFormRegistrationFunction;
  EXPECT_FALSE(FormHandlerFaults(FormPath(), {reg}, &Words()).empty());
  for (const std::string& text : {handler, handler + registration}) {
    const std::string bytes = port::ToGbk(W(text));
    // Two new handlers of the window: which one the code belongs to is
    // not known, nothing is written.
    {
      ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
      Form form;
      Form::Map(&form.window, form.window.events, 1, u"新名");
      Form::Map(&form.window, form.window.events, 2, u"另一个");
      std::u16string why;
      EXPECT_FALSE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words()));
      EXPECT_NE(std::string::npos, U8(why).find("添加界面描述事件处理函数")) << U8(why);
      std::string kept;
      ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), kept));
      EXPECT_EQ(bytes, kept);
    }
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), bytes));
    Form form;
    Form::Map(&form.window, form.window.events, 1, u"新名");
    Form::Map(&form.button, form.button.events, 0x10001, u"按钮1_单击");
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words())) << U8(why);
    std::string saved;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), saved));
    const std::string t = U8(port::FromGbk(saved));
    EXPECT_NE(std::string::npos, t.find("函数 新名(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                                        "    整数32 用户值 = 42;"))
        << t;
    EXPECT_EQ(t.find("用户值 = 42"), t.rfind("用户值 = 42")) << t;
    EXPECT_NE(std::string::npos, t.find("界面_添加函数(&\"新名\",新名);")) << t;
    EXPECT_EQ(0, Compile()) << Said() << "\n" << t;
  }
  // The companion renamed away by another program: the form that maps
  // events is not saved beside a fresh companion, until the user puts the
  // code back or makes an empty companion to start afresh.
  Form form;
  Form::Map(&form.window, form.window.events, 1, u"新名");
  std::u16string why;
  ASSERT_TRUE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words())) << U8(why);
  fs::rename(dir_ / "f.zmh", dir_ / "别名.zmh");
  EXPECT_FALSE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words(), nullptr, {}, true));
  EXPECT_NE(std::string::npos, U8(why).find("f.zmh")) << U8(why);
  EXPECT_FALSE(fs::exists(dir_ / "f.zmh"));
  ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), ""));
  EXPECT_TRUE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words(), nullptr, {}, true)) << U8(why);
  EXPECT_EQ(0, Compile()) << Said();
}

TEST_F(CompanionZml, HandlerNameRuleIsZmls) {
  for (const std::u16string& name : CandidateNames()) {
    std::u16string fault = FormHandlerNameFault(name, Words());
    Form form;
    Form::Map(&form.window, form.window.events, 1, name);
    FormTexts texts = form.Write(FormPath());
    bool gbk = false;
    port::ToGbk(texts.companion, &gbk);
    if (gbk) continue;  // a name GBK cannot write never reaches ZML
    fs::remove(dir_ / "f.zmh");
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(texts.companion)));
    int rc = Compile();
    if (fault.empty())
      EXPECT_EQ(0, rc) << U8(name) << " accepted, ZML refuses it: " << Said();
    else if (name.find_first_of(u"\u3000") == std::u16string::npos && name != kFormRegistrationFunction &&
             name != kFormRegisterCall && name != u"ExitProcess" && name != u"MessageBoxA")
      EXPECT_NE(0, rc) << U8(name) << " refused (" << U8(fault) << "), ZML compiles it";
  }
}

// A form saved under another name carries its companion: the new companion
// holds the user's handler code (and compiles), new handlers are merged
// into it, and the old form and companion stay as they were. A companion
// already at the new name is another form's code: nothing is written.
TEST_F(CompanionZml, SaveAsCarriesTheHandlerCode) {
  std::string folder = std::string(ZT_SOURCE_DIR) + "/tests/forms/companions";
  const std::u16string oldForm = W((dir_ / "旧界面.zfl").string()), oldCompanion = CompanionPath(oldForm);
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".zfl") continue;
    ++count;
    std::string form, companion;
    ASSERT_TRUE(port::ReadWholeFile(W(entry.path().string()), form));
    fs::path zmh = entry.path();
    zmh.replace_extension(".zmh");
    ASSERT_TRUE(port::ReadWholeFile(W(zmh.string()), companion));
    ASSERT_TRUE(port::WriteWholeFile(oldForm, form));
    ASSERT_TRUE(port::WriteWholeFile(oldCompanion, companion));
    fs::remove(dir_ / "f.zfl");
    fs::remove(dir_ / "f.zmh");
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(port::FromGbk(form), W(entry.path().string()), 1, 2)) << entry.path();
    FormTexts texts;
    BuildFormText(DescribeFormTree(parser.Root()->firstChild), FormPath(), texts);
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr, oldForm)) << entry.path() << U8(why);
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), bytes));
    EXPECT_EQ(companion, bytes) << entry.path();
    EXPECT_EQ(0, Compile()) << entry.path() << Said();
    ASSERT_TRUE(port::ReadWholeFile(oldCompanion, bytes));
    EXPECT_EQ(companion, bytes) << entry.path();
    ASSERT_TRUE(port::ReadWholeFile(oldForm, bytes));
    EXPECT_EQ(form, bytes) << entry.path();
  }
  EXPECT_EQ(4, count);

  // The user wrote code into a handler; the form gains a handler and is
  // saved under another name.
  fs::remove(dir_ / "f.zfl");
  fs::remove(dir_ / "f.zmh");
  fs::remove(dir_ / "旧界面.zmh");
  Form form;
  Form::Map(&form.button, form.button.events, 0x10001, u"单击处理");
  std::u16string why;
  ASSERT_TRUE(SaveFormFiles(oldForm, form.Write(oldForm), &why, &Words())) << U8(why);
  std::string user;
  ASSERT_TRUE(port::ReadWholeFile(oldCompanion, user));
  const std::string body = port::ToGbk(u"    返回 0;");
  ASSERT_NE(std::string::npos, user.find(body));
  user.replace(user.find(body), body.size(), port::ToGbk(u"    整数32 次数 = 7;\r\n    返回 次数;"));
  user = port::ToGbk(u"// 用户的代码\r\n宏 次数上限 9\r\n") + user;
  ASSERT_TRUE(port::WriteWholeFile(oldCompanion, user));
  Form::Map(&form.window, form.window.events, 1, u"创建处理");
  ASSERT_TRUE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words(), nullptr, oldForm)) << U8(why);
  std::string carried;
  ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), carried));
  std::u16string text = port::FromGbk(carried);
  EXPECT_NE(std::u16string::npos, text.find(u"返回 次数;")) << U8(text);
  EXPECT_NE(std::u16string::npos, text.find(u"宏 次数上限 9")) << U8(text);
  EXPECT_NE(std::u16string::npos, text.find(u"函数 创建处理(")) << U8(text);
  EXPECT_EQ(0, Compile()) << Said();
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(oldCompanion, bytes));
  EXPECT_EQ(user, bytes);
  // Judged against the companion it is carried from: a new handler named
  // like its macro is refused.
  fs::remove(dir_ / "f.zfl");
  fs::remove(dir_ / "f.zmh");
  Form::Map(&form.window, form.window.events, 2, u"次数上限");
  EXPECT_FALSE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words(), nullptr, oldForm));
  EXPECT_NE(std::string::npos, U8(why).find("次数上限")) << U8(why);
  EXPECT_FALSE(fs::exists(dir_ / "f.zmh"));
  Form::Map(&form.window, form.window.events, 2, u"");
  // Another companion at the new name: refused, nothing written.
  const std::string other = "// another form's code\r\n";
  ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), other));
  EXPECT_FALSE(SaveFormFiles(FormPath(), form.Write(FormPath()), &why, &Words(), nullptr, oldForm));
  EXPECT_NE(std::string::npos, U8(why).find(U8(CompanionFile()))) << U8(why);
  ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), bytes));
  EXPECT_EQ(other, bytes);
  EXPECT_FALSE(fs::exists(dir_ / "f.zfl"));
  ASSERT_TRUE(port::ReadWholeFile(oldCompanion, bytes));
  EXPECT_EQ(user, bytes);
}

// What a saved companion holds, read apart from the designer's reader
// (plain text patterns over the designer's layout): each function's body,
// the names the registration function registers, and the code a name runs:
// its body, and the bodies of the functions it passes the call on to.
struct CompanionOnDisk {
  std::map<std::string, std::string> bodies;
  std::set<std::string> registered;
  std::string text;
  explicit CompanionOnDisk(const std::string& t) : text(t) {
    static const std::regex head("(^|\n)函数 ([^ (\r\n]+)\\(");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), head); it != std::sregex_iterator(); ++it) {
      size_t open = t.find('{', static_cast<size_t>(it->position(0)));
      size_t close = t.find("\n}", open);
      if (open == std::string::npos || close == std::string::npos) continue;
      bodies[(*it)[2]] = t.substr(open, close + 2 - open);
    }
    static const std::regex reg("界面_添加函数\\(&\"([^\"]+)\",([^)]+)\\);");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), reg); it != std::sregex_iterator(); ++it)
      if ((*it)[1] == (*it)[2]) registered.insert((*it)[1]);
  }
  std::string Runs(const std::string& name) const {
    std::string code, at = name;
    static const std::regex passOn("返回 ([^ (\r\n]+)\\(");
    for (int depth = 0; depth < 8; ++depth) {
      auto b = bodies.find(at);
      if (b == bodies.end()) break;
      code += b->second;
      std::smatch m;
      if (!std::regex_search(b->second, m, passOn) || m[1] == at) break;
      at = m[1];
    }
    return code;
  }
  // The handler code markers ("标记_<name>") in a text.
  static std::set<std::string> Markers(const std::string& code) {
    std::set<std::string> out;
    static const std::regex mark("标记_[^ ;\r\n]+");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), mark); it != std::sregex_iterator(); ++it)
      out.insert(it->str());
    return out;
  }
};

// A handler renamed in the events page, on each road: its code goes to the
// new name; the old name stays (calling the new one, and told) while other
// code uses it, and keeps the code (the new name calling it) while another
// event does; a new name the companion already has takes nothing (told);
// two handlers swapped swap their code; two merged into one name and one
// split into two keep every event's code or say what runs. ZML compiles
// every result, and each event runs its code under the name the form gives
// it.
TEST_F(CompanionZml, RenamedHandlersCarryTheirCode) {
  auto fn = [](const std::string& name, const std::string& body) {
    return "函数 " + name + "(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n" + body + "}\r\n";
  };
  const std::string reg = "函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"甲\",甲);\r\n"
                          "    界面_添加函数(&\"乙\",乙);\r\n}\r\n";
  const std::string codeA = "    整数32 标记_甲 = 1;\r\n    返回 标记_甲;\r\n";
  const std::string codeB = "    整数32 标记_乙 = 1;\r\n    返回 标记_乙;\r\n";
  struct Case {
    const char* what;
    std::string extra;           // more of the user's code
    std::string bodyA;           // 甲's body
    const char16_t* create;      // the handlers of events 1 and 3 after the edits
    const char16_t* move;
    std::vector<std::pair<std::u16string, std::u16string>> renames;
    const char* createRuns;      // the marker event 1 runs, and event 3
    const char* moveRuns;
    bool oldStays;               // 甲 is still a function
    const char* told;            // a note holds this ("" none)
    const char* notTold = "";    // and no note holds this
  } cases[] = {
      {"plain", "", codeA, u"丙", u"乙", {{u"甲", u"丙"}}, "标记_甲", "标记_乙", false, ""},
      {"called by the user's code", "函数 帮助()=>整数32\r\n{\r\n    返回 甲(0, 0, 0);\r\n}\r\n", codeA, u"丙", u"乙",
       {{u"甲", u"丙"}}, "标记_甲", "标记_乙", true, "保留了函数 甲"},
      {"called by an included file's code", ".包含文本 <inc.zmh>\r\n", codeA, u"丙", u"乙", {{u"甲", u"丙"}}, "标记_甲",
       "标记_乙", true, "保留了函数 甲"},
      {"calling itself", "", "    整数32 标记_甲 = 1;\r\n    如果 (标记_甲 > 1) { 返回 甲(窗口1地址, wParam, lParam); }\r\n"
       "    返回 标记_甲;\r\n", u"丙", u"乙", {{u"甲", u"丙"}}, "标记_甲", "标记_乙", true, "保留了函数 甲"},
      {"kept by another event", "", codeA, u"丙", u"甲", {{u"甲", u"丙"}}, "标记_甲", "标记_甲", true,
       "保留了函数 甲"},
      {"to a name the companion has", "", codeA, u"乙", u"乙", {{u"甲", u"乙"}}, "标记_乙", "标记_乙", true,
       "甲 的代码没有移到 乙"},
      {"swapped", "", codeA, u"乙", u"甲", {{u"甲", u"乙"}, {u"乙", u"甲"}}, "标记_甲", "标记_乙", true, ""},
      // One save: the handler other code calls renamed, and its old name
      // typed for the other event, which then runs that function (the box
      // says where the other event's code stayed, and nothing of a
      // function the new name never was).
      {"renamed, its old name typed for another event", "函数 帮助()=>整数32\r\n{\r\n    返回 甲(0, 0, 0);\r\n}\r\n",
       codeA, u"丙", u"甲", {{u"甲", u"丙"}, {u"乙", u"甲"}}, "标记_甲", "标记_甲", true, "乙 的代码没有移到 甲 中, 仍在函数 乙 里",
       "已有函数 丙"},
      // Both events given one new name: the first one's code runs under it,
      // and the box says where the second one's code stayed.
      {"merged", "", codeA, u"丙", u"丙", {{u"甲", u"丙"}, {u"乙", u"丙"}}, "标记_甲", "标记_甲", false,
       "乙 的代码仍在函数 乙 里"},
      // One handler of two events split into two names: one holds the
      // code, the other calls it.
      {"split", "", codeA, u"丙", u"丁", {{u"甲", u"丙"}, {u"甲", u"丁"}}, "标记_甲", "标记_甲", false, "丁 调用 丙"},
  };
  // The included file's function calls 甲 (ZML declares every function
  // before it reads a body).
  ASSERT_TRUE(port::WriteWholeFile(W((dir_ / "inc.zmh").string()),
                                   port::ToGbk(u"函数 包含的()=>整数32\r\n{\r\n    返回 甲(0, 0, 0);\r\n}\r\n")));
  for (const Case& c : cases) {
    const std::string text = c.extra + fn("甲", c.bodyA) + fn("乙", codeB) + reg;
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text))));
    ASSERT_EQ(0, Compile()) << c.what << Said();
    Form form;
    Form::Map(&form.window, form.window.events, 1, c.create);
    Form::Map(&form.window, form.window.events, 3, c.move);
    FormTexts texts = form.Write(FormPath());
    texts.savedHandlers = {u"甲", u"乙"};
    texts.renamedHandlers = c.renames;
    std::u16string why;
    std::vector<std::u16string> notes;
    ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr, {}, false, &notes)) << c.what << U8(why);
    std::string saved;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), saved));
    const CompanionOnDisk is(U8(port::FromGbk(saved)));
    EXPECT_EQ(0, Compile()) << c.what << Said() << "\n" << is.text;
    EXPECT_EQ(std::set<std::string>{c.createRuns}, CompanionOnDisk::Markers(is.Runs(U8(c.create)))) << c.what << "\n"
                                                                                                  << is.text;
    EXPECT_EQ(std::set<std::string>{c.moveRuns}, CompanionOnDisk::Markers(is.Runs(U8(c.move)))) << c.what << "\n"
                                                                                                << is.text;
    EXPECT_TRUE(is.registered.count(U8(c.create)) && is.registered.count(U8(c.move))) << c.what << "\n" << is.text;
    EXPECT_EQ(c.oldStays, is.bodies.count("甲") > 0) << c.what << "\n" << is.text;
    std::string said;
    for (const std::u16string& n : notes) said += U8(n);
    if (*c.told) EXPECT_NE(std::string::npos, said.find(c.told)) << c.what << ": " << said;
    else EXPECT_TRUE(said.empty()) << c.what << ": " << said;
    if (*c.notTold) EXPECT_EQ(std::string::npos, said.find(c.notTold)) << c.what << ": " << said;
    // Each marker once.
    for (const char* m : {"标记_甲 = 1;", "标记_乙 = 1;"})
      EXPECT_EQ(is.text.find(m), is.text.rfind(m)) << c.what << "\n" << is.text;
  }
}

// Generated sessions in the events page (fixed seeds; ZT_COMPANION_SEEDS
// for more): a window's and a button's events given handlers (some shared
// by two events), the companion filled with the user's code in each
// handler, code of the user's calling some handlers and lines of the user's
// in the registration function; then handlers renamed, cleared and given
// back by typing into the pane's event rows, saved now and then as the
// designer saves. After each save: ZML compiles the companion; each piece
// of the user's handler code is on disk once, and each event runs, under
// the handler the form names for it (registered), the code it ran before
// the save, or, renamed, the code of its handler's old name; the user's
// lines in the registration function stay.
TEST_F(CompanionZml, GeneratedEventsPageRenamesKeepTheUsersCode) {
  SetFormCodeZmlFolder(W(fs::path(ZML_PROGRAM).parent_path().string()));
  struct Slot {
    bool window;
    int32_t code;
    const char16_t* event;
  };
  const Slot slots[] = {{true, 1, u"事件_窗口_创建"},  {true, 3, u"事件_窗口_移动"},
                        {true, 4, u"事件_窗口_尺寸改变"}, {true, 0xB, u"事件_窗口_销毁"},
                        {false, 0x10001, u"事件_按钮_单击"}, {false, 0x10002, u"事件_按钮_双击"}};
  const size_t n = std::size(slots);
  int saves = 0, carried = 0, forwarded = 0;
  const int seeds = std::getenv("ZT_COMPANION_SEEDS") ? SeedCount() : 8;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed) * 7919u);
    auto pick = [&](size_t k) { return static_cast<size_t>(random() % k); };
    int fresh = 0;
    auto freshName = [&] { return u"处理" + W(std::to_string(seed)) + u"_" + W(std::to_string(++fresh)); };
    fs::remove(dir_ / "f.zmh");
    Form form;
    auto handlerOf = [&](size_t i) -> std::u16string {
      CEventNode* list = slots[i].window ? form.window.events : form.button.events;
      for (CEventNode* e = list; e; e = static_cast<CEventNode*>(e->nextSibling))
        if (e->code == slots[i].code) return e->handler.GetText() ? std::u16string(e->handler.GetText()) : u"";
      return u"";
    };
    // The first handlers, some shared.
    std::vector<std::u16string> first;
    for (size_t i = 0; i < n; ++i) {
      if (pick(4) == 0) continue;
      std::u16string name = !first.empty() && pick(3) == 0 ? first[pick(first.size())] : freshName();
      first.push_back(name);
      Form::Map(slots[i].window ? static_cast<CTreeNode*>(&form.window) : &form.button,
                slots[i].window ? form.window.events : form.button.events, slots[i].code, name);
    }
    if (first.empty()) continue;
    FormTexts texts = form.Write(FormPath());
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words())) << U8(why);
    std::vector<std::u16string> saved = texts.handlerNames;
    // The user's code: a marker in each handler, a function calling one
    // handler, lines of their own in the registration function.
    std::string user;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), user));
    std::string t = U8(port::FromGbk(user));
    for (const std::u16string& h : saved) {
      const std::string head = "函数 " + U8(h) + "(";
      size_t at = t.find("返回 0;", t.find(head));
      t.replace(at, std::string("返回 0;").size(), "整数32 标记_" + U8(h) + " = 1;\r\n    返回 标记_" + U8(h) + ";");
    }
    const bool caller = pick(2);
    if (caller) t = "函数 调用者()=>整数32\r\n{\r\n    返回 " + U8(saved[pick(saved.size())]) + "(0, 0, 0);\r\n}\r\n" + t;
    const bool ownLines = pick(3) != 0;
    if (ownLines) {
      t = "函数 额外(地址 a,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 1;\r\n}\r\n" + t;
      const std::string lines = "    // 用户加的一行\r\n    界面_添加函数(&\"额外\",额外);\r\n";
      size_t reg = t.find("添加界面描述事件处理函数()");
      t.insert(pick(2) ? t.find("{\r\n", reg) + 3 : t.find("}", reg), lines);
    }
    ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(t))));
    ASSERT_EQ(0, Compile()) << "seed " << seed << Said() << "\n" << t;

    // The events page: each edit typed into the shown object's row.
    formprops::PropertiesPane pane;
    FormHandlerRenames renames;
    auto show = [&](bool window) {
      formprops::PageObject o;
      if (window) o.window = &form.window;
      else o.control = &form.button;
      o.describeForm = [&] {
        FormDescription d;
        FormWindowEntry w;
        w.node = &form.window;
        FormControlEntry c;
        c.node = &form.button;
        w.controls.push_back(c);
        d.windows.push_back(w);
        return d;
      };
      o.formPath = [this] { return FormPath(); };
      o.handlerChanged = [&](const void* owner, int32_t code, const std::u16string& before,
                             const std::u16string& after) { renames.Note(owner, code, before, after); };
      if (window) pane.ShowWindowProperties(o);
      else pane.ShowControlProperties(o);
    };
    // The handlers at the last save, by slot.
    std::vector<std::u16string> atSave(n);
    for (size_t i = 0; i < n; ++i) atSave[i] = handlerOf(i);
    std::vector<std::u16string> cleared;  // names cleared and saved: given back later
    const int edits = 3 + static_cast<int>(pick(5));
    for (int k = 0; k <= edits; ++k) {
      if (k < edits) {
        size_t i = pick(n);
        std::u16string now = handlerOf(i), name;
        size_t action = pick(10);
        if (action < 6 && !now.empty()) {
          // A rename; not of a name another event renamed otherwise since
          // the save (which of the two takes the code is not the user's
          // wish made plain).
          bool split = false;
          for (size_t j = 0; j < n; ++j)
            split = split || (j != i && atSave[j] == now && !handlerOf(j).empty() && handlerOf(j) != now);
          if (split) continue;
          name = freshName();
        } else if (action < 8 && !now.empty()) {
          name = u"";
        } else if (!cleared.empty() && now.empty()) {
          name = cleared[pick(cleared.size())];
        } else {
          continue;
        }
        show(slots[i].window);
        formprops::ApplyResult r = pane.EditEvent(slots[i].event, name);
        ASSERT_TRUE(r.refused.empty()) << "seed " << seed << " " << U8(name) << ": " << U8(r.refused);
        ASSERT_EQ(U8(name), U8(handlerOf(i)));
        if (pick(3) != 0) continue;  // more edits before the save
      }
      // The save, as the designer makes it.
      std::string before;
      ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), before));
      const CompanionOnDisk was(U8(port::FromGbk(before)));
      texts = form.Write(FormPath());
      texts.savedHandlers = saved;
      texts.renamedHandlers = renames.Renames();
      std::vector<std::u16string> notes;
      ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr, {}, false, &notes))
          << "seed " << seed << ": " << U8(why);
      ++saves;
      std::string after;
      ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), after));
      const CompanionOnDisk is(U8(port::FromGbk(after)));
      ASSERT_EQ(0, Compile()) << "seed " << seed << " save " << saves << Said() << "\n" << is.text;
      // Each piece of the user's code once.
      for (const std::string& m : CompanionOnDisk::Markers(was.text)) {
        size_t at = is.text.find(m + " = 1;");
        EXPECT_TRUE(at != std::string::npos && is.text.find(m + " = 1;", at + 1) == std::string::npos)
            << "seed " << seed << ": " << m << "\n" << is.text;
      }
      // Each event runs the code it ran, or its old handler's.
      for (size_t i = 0; i < n; ++i) {
        const std::string h = U8(handlerOf(i)), old = U8(atSave[i]);
        if (h.empty()) continue;
        EXPECT_TRUE(is.registered.count(h)) << "seed " << seed << ": " << h << " not registered\n" << is.text;
        std::string from = h;
        if (!old.empty() && old != h && !was.bodies.count(h)) {
          from = old;
          ++carried;
          if (is.bodies.count(old)) ++forwarded;
        }
        EXPECT_EQ(CompanionOnDisk::Markers(was.Runs(from)), CompanionOnDisk::Markers(is.Runs(h)))
            << "seed " << seed << ": the event " << U8(slots[i].event) << " (" << old << " -> " << h << ")\n"
            << was.text << "\n----\n" << is.text;
      }
      if (ownLines) {
        EXPECT_NE(std::string::npos, is.text.find("    // 用户加的一行\r\n")) << is.text;
        EXPECT_TRUE(is.registered.count("额外")) << is.text;
      }
      for (size_t i = 0; i < n; ++i)
        if (!atSave[i].empty() && handlerOf(i).empty()) cleared.push_back(atSave[i]);
      for (size_t i = 0; i < n; ++i) atSave[i] = handlerOf(i);
      saved = texts.handlerNames;
      renames.Clear();
    }
  }
  EXPECT_GT(saves, 10);
  EXPECT_GT(carried, 3);
  EXPECT_GT(forwarded, 0);
}

}  // namespace

namespace {

// A function of the user's with the user's own registration line, written
// as the designer writes its lines: picked as a handler, the line is marked
// as the user's (and told); released or renamed later, the line and the
// function stay, and a new name calls the function. ZML compiles every
// step.
TEST_F(CompanionZml, UsersRegistrationLineStaysTheUsers) {
  const std::string text =
      "函数 甲(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 1;\r\n}\r\n"
      "函数 额外(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    整数32 标记_额外 = 2;\r\n    返回 标记_额外;\r\n}\r\n"
      "函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"甲\",甲);\r\n    界面_添加函数(&\"额外\",额外);\r\n}\r\n";
  const std::string line = "    界面_添加函数(&\"额外\",额外);";
  struct Step {
    const char16_t* move;  // the handler of event 3 ("" none)
    std::vector<std::pair<std::u16string, std::u16string>> renames;
    const char* told;      // a note holds this ("" none)
  } steps[] = {
      {u"额外", {}, "是你自己写的一行"},
      {u"", {}, ""},
      {u"额外", {}, ""},
      {u"乙", {{u"额外", u"乙"}}, "额外 是你在注册函数中自己注册的函数"},
  };
  ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text))));
  std::vector<std::u16string> saved = {u"甲"};
  for (const Step& s : steps) {
    Form form;
    Form::Map(&form.window, form.window.events, 1, u"甲");
    if (*s.move) Form::Map(&form.window, form.window.events, 3, s.move);
    FormTexts texts = form.Write(FormPath());
    texts.savedHandlers = saved;
    texts.renamedHandlers = s.renames;
    std::u16string why;
    std::vector<std::u16string> notes;
    ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr, {}, true, &notes)) << U8(why);
    std::string said;
    for (const std::u16string& n : notes) said += U8(n);
    if (*s.told) EXPECT_NE(std::string::npos, said.find(s.told)) << U8(s.move) << ": " << said;
    else EXPECT_TRUE(said.empty()) << U8(s.move) << ": " << said;
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), bytes));
    const CompanionOnDisk is(U8(port::FromGbk(bytes)));
    EXPECT_EQ(0, Compile()) << Said() << "\n" << is.text;
    // The user's line once, marked; the function keeps its code.
    EXPECT_EQ(is.text.find(line + U8(kFormUserRegistrationMark)), is.text.rfind(line)) << U8(s.move) << "\n" << is.text;
    EXPECT_NE(std::string::npos, is.text.find(line)) << U8(s.move) << "\n" << is.text;
    EXPECT_EQ(std::set<std::string>{"标记_额外"}, CompanionOnDisk::Markers(is.bodies.count("额外") ? is.bodies.at("额外") : "")) << is.text;
    if (*s.move) {
      EXPECT_TRUE(is.registered.count(U8(s.move))) << is.text;
      EXPECT_EQ(std::set<std::string>{"标记_额外"}, CompanionOnDisk::Markers(is.Runs(U8(s.move)))) << is.text;
    }
    saved = texts.handlerNames;
  }
}


// A file the companion includes that is not there: the save says so (the
// names it declares and its calls were not seen), and a handler renamed
// meanwhile keeps its old name, calling the new one, for what that file
// may call.
TEST_F(CompanionZml, AnIncludedFileThatCannotBeReadIsTold) {
  const std::string text =
      ".包含文本 <不在 这里\\共用.zmh>\r\n"
      "函数 甲(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    整数32 标记_甲 = 1;\r\n    返回 标记_甲;\r\n}\r\n"
      "函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"甲\",甲);\r\n}\r\n";
  ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text))));
  Form form;
  Form::Map(&form.window, form.window.events, 1, u"丙");
  FormTexts texts = form.Write(FormPath());
  texts.savedHandlers = {u"甲"};
  texts.renamedHandlers = {{u"甲", u"丙"}};
  std::u16string why;
  std::vector<std::u16string> notes;
  ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words(), nullptr, {}, true, &notes)) << U8(why);
  std::string said;
  for (const std::u16string& n : notes) said += U8(n);
  EXPECT_NE(std::string::npos, said.find("共用.zmh")) << said;
  EXPECT_NE(std::string::npos, said.find("无法读取")) << said;
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(CompanionFile(), bytes));
  const CompanionOnDisk is(U8(port::FromGbk(bytes)));
  EXPECT_EQ(std::set<std::string>{"标记_甲"}, CompanionOnDisk::Markers(is.Runs("丙"))) << is.text;
  EXPECT_EQ(std::set<std::string>{"标记_甲"}, CompanionOnDisk::Markers(is.Runs("甲"))) << is.text;
}

}  // namespace
