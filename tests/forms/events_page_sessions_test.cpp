// Generated sessions in the events page, judged by what the program runs:
// a form of a window and a button is opened, edited and saved as ZLIDE does
// (the form read from disk by the form library's parser, every edit typed
// into the pane's event rows, each save the designer's), over several starts
// with the companion edited by hand between them. The draws share, split and
// merge handlers, swap them and pass names round a ring, rename onto names
// other events or the user's code use, chain renames before one save, and
// pick and release functions the user registers in the registration function.
// Before and after every save ZML compiles a program that includes the
// companion, lld-link links it, and it runs under the emulator, calling the
// handler of every event (and the user's own functions): after the save each
// event runs the code it ran before, or, where it was given the name of a
// function the companion had, that function's code, or a note names what it
// runs; the user's functions and registration lines stay. Fixed seeds
// (ZT_COMPANION_SEEDS for more).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_writer.h"
#include "ide/designer/properties/properties_pane.h"
#include "ide/zfl/zfl_parser.h"
#include "port/port.h"
#include "tests/support/perun.h"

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

struct Slot {
  bool window;
  int32_t code;
  const char16_t* event;
};
const Slot kSlots[] = {{true, 1, u"事件_窗口_创建"},       {true, 3, u"事件_窗口_移动"},
                       {true, 4, u"事件_窗口_尺寸改变"},   {true, 0xB, u"事件_窗口_销毁"},
                       {false, 0x10001, u"事件_按钮_单击"}, {false, 0x10002, u"事件_按钮_双击"}};
constexpr size_t kSlotCount = std::size(kSlots);

class EventsPageSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / "scratch_events_page_sessions";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  std::u16string FormPath() const { return W((dir_ / "f.zfl").string()); }
  std::u16string CompanionFile() const { return W((dir_ / "f.zmh").string()); }
  std::string Companion() const {
    std::string bytes;
    port::ReadWholeFile(CompanionFile(), bytes);
    return U8(port::FromGbk(bytes));
  }
  void SetCompanion(const std::string& text) { ASSERT_TRUE(port::WriteWholeFile(CompanionFile(), port::ToGbk(W(text)))); }

  // Compiles a program that includes the companion and calls each name
  // (a function taking a handler's three parameters, or none for `callers`)
  // in order, links it and runs it: the value each call answers. Empty, with
  // *why, when it does not compile, link or run.
  std::vector<uint32_t> Run(const std::vector<std::string>& names, const std::set<std::string>& noParameters,
                            std::string* why) {
    // Each answer goes out through Sleep, whose argument the emulator's
    // stand-in for it records.
    std::string calls = "    DWORD 答 = 0;\r\n";
    for (const std::string& n : names)
      calls += "    答 = " + n + (noParameters.count(n) ? "()" : "(0, 0, 0)") + ";\r\n    Sleep(答);\r\n";
    const std::string main =
        ".包含文本 <*windows.zmh>\r\n\r\n函数 界面_添加函数(地址 名称, 地址 处理函数)\r\n{\r\n}\r\n\r\n"
        ".包含文本 <f.zmh>\r\n\r\n主函数 入口()\r\n{\r\n    添加界面描述事件处理函数();\r\n" +
        calls + "    ExitProcess(0);\r\n}\r\n";
    port::WriteWholeFile(W((dir_ / "main.zmp").string()), port::ToGbk(W(main)));
    fs::remove(dir_ / "main.obj");
    fs::remove(dir_ / "main.exe");
    std::string language = (fs::path(ZML_PROGRAM).parent_path() / "language" / "default.zic").string();
    std::u16string args[] = {u"--in-source-file", W((dir_ / "main.zmp").string()), u"--in-language-file",
                             W(language), u"--out-obj-file", W((dir_ / "main.obj").string())};
    std::string said;
    port::RunProcess(W(ZML_PROGRAM), args, 6, said);
    said = port::FromGbk(said).empty() ? said : U8(port::FromGbk(said));
    if (!fs::exists(dir_ / "main.obj") || said.find("错误") != std::string::npos) {
      *why = "ZML: " + said;
      return {};
    }
    fs::path lib = fs::path(ZML_PROGRAM).parent_path() / "lib";
    std::string cmd = "cd '" + dir_.string() + "' && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /FIXED " +
                      "/SUBSYSTEM:CONSOLE /OUT:main.exe main.obj '" + (lib / "kernel32.lib").string() +
                      "' > link.txt 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      *why = "lld-link failed";
      return {};
    }
    std::vector<uint32_t> values;
    zt::PeRunner runner;
    runner.AddImport("Sleep", 1, true, [&values](zt::PeRunner&, const std::vector<uint32_t>& a) {
      values.push_back(a[0]);
      return 0u;
    });
    zt::PeRunResult r = runner.RunFile((dir_ / "main.exe").string());
    if (!r.ok || values.size() != names.size()) {
      *why = "run: " + r.error;
      return {};
    }
    return values;
  }

  // What every function of the companion on disk answers (a handler's
  // three parameters or none), by name; the last answer is kept for the
  // same text, so that the run after one save serves the next one.
  std::map<std::string, uint32_t> RunAll(std::string* why) {
    std::string bytes;
    port::ReadWholeFile(CompanionFile(), bytes);
    if (bytes == lastText_) return lastAnswer_;
    const std::string t = U8(port::FromGbk(bytes));
    std::vector<std::string> names;
    std::set<std::string> none;
    static const std::regex head("(^|\n)函数 ([^ (\r\n]+)\\((\\)|地址 )");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), head); it != std::sregex_iterator(); ++it) {
      if ((*it)[2] == "添加界面描述事件处理函数") continue;
      names.push_back((*it)[2]);
      if ((*it)[3] == ")") none.insert((*it)[2]);
    }
    std::vector<uint32_t> values = Run(names, none, why);
    std::map<std::string, uint32_t> out;
    if (values.size() != names.size()) return out;
    for (size_t k = 0; k < names.size(); ++k) out[names[k]] = values[k];
    lastText_ = bytes;
    lastAnswer_ = out;
    return out;
  }

  fs::path dir_;
  std::string lastText_;
  std::map<std::string, uint32_t> lastAnswer_;
};

// The functions of a companion as this test writes and reads them: "函数 "
// at the start of a line, the name up to "(".
std::set<std::string> FunctionsOf(const std::string& t) {
  std::set<std::string> out;
  static const std::regex head("(^|\n)函数 ([^ (\r\n]+)\\(");
  for (auto it = std::sregex_iterator(t.begin(), t.end(), head); it != std::sregex_iterator(); ++it)
    out.insert((*it)[2]);
  return out;
}

size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(EventsPageSessions, EveryEventKeepsItsCode) {
  SetFormCodeZmlFolder(W(fs::path(ZML_PROGRAM).parent_path().string()));
  const char* pool[] = {"甲", "乙", "丙", "丁", "戊"};
  int saves = 0, splits = 0, merges = 0, typedExisting = 0, picked = 0, released = 0, told = 0, chains = 0;
  const int seeds = std::getenv("ZT_COMPANION_SEEDS") ? std::atoi(std::getenv("ZT_COMPANION_SEEDS")) : 5;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed) * 104729u);
    auto pick = [&](size_t k) { return static_cast<size_t>(random() % k); };
    int fresh = 0, value = 100, ownFunctions = 0, callers = 0;
    fs::remove(dir_ / "f.zmh");
    fs::remove(dir_ / "f.zfl");
    std::set<std::string> userRegistered;  // the user's own functions, with their lines
    std::set<std::string> callerNames;     // the user's functions calling a handler
    // The first form: handlers from the pool, some shared.
    {
      CWndNode window;
      window.name = u"窗口1";
      window.windowType = 2;
      CControlNode button;
      button.name = u"按钮1";
      button.controlType = 3;
      CreateKindBlock(1, &button);
      for (size_t i = 0; i < kSlotCount; ++i) {
        if (pick(5) == 0) continue;
        auto* e = new CEventNode();
        e->code = kSlots[i].code;
        e->handler = W(pool[pick(3)]).c_str();
        CTreeNode* owner = kSlots[i].window ? static_cast<CTreeNode*>(&window) : &button;
        CEventNode*& list = kSlots[i].window ? window.events : button.events;
        e->owner = owner;
        e->nextSibling = list;
        list = e;
      }
      FormDescription d;
      FormWindowEntry w;
      w.node = &window;
      FormControlEntry c;
      c.node = &button;
      w.controls.push_back(c);
      d.windows.push_back(w);
      FormTexts texts;
      BuildFormText(d, FormPath(), texts);
      std::u16string why;
      ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &why, &Words())) << U8(why);
      if (texts.companion.empty()) SetCompanion("函数 添加界面描述事件处理函数()\r\n{\r\n}\r\n");
    }
    const int starts = 3 + static_cast<int>(pick(2));
    for (int start = 0; start < starts; ++start) {
      // By hand between the starts: each empty handler gets code of its
      // own (a value no other function answers); now and then a function of
      // the user's calling a handler, or one the user registers.
      {
        std::string t = Companion();
        static const std::regex empty("(\n函数 [^ (\r\n]+\\(地址 [^\r\n]*\r\n\\{\r\n    返回 )0;");
        std::string out;
        std::smatch m;
        while (std::regex_search(t, m, empty)) {
          out += m.prefix().str() + m[1].str() + std::to_string(++value) + ";";
          t = m.suffix().str();
        }
        t = out + t;
        std::set<std::string> functions = FunctionsOf(t);
        functions.erase("添加界面描述事件处理函数");
        for (const std::string& c : callerNames) functions.erase(c);
        if (pick(2) == 0 && !functions.empty()) {
          auto it = functions.begin();
          std::advance(it, static_cast<long>(pick(functions.size())));
          const std::string name = "调用者" + std::to_string(++callers);
          t = "函数 " + name + "()=>整数32\r\n{\r\n    返回 " + *it + "(0, 0, 0);\r\n}\r\n" + t;
          callerNames.insert(name);
        }
        if (pick(2) == 0) {
          const std::string name = "额外" + std::to_string(++ownFunctions);
          t = "函数 " + name + "(地址 甲地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 " +
              std::to_string(++value) + ";\r\n}\r\n" + t;
          const std::string line = "    界面_添加函数(&\"" + name + "\"," + name + ");\r\n";
          size_t reg = t.find("添加界面描述事件处理函数()");
          ASSERT_NE(std::string::npos, reg) << t;
          t.insert(pick(2) ? t.find("{\r\n", reg) + 3 : t.find("}", reg), line);
          userRegistered.insert(name);
        }
        SetCompanion(t);
      }
      // The start: the form as ZLIDE reads it.
      std::string formBytes;
      ASSERT_TRUE(port::ReadWholeFile(FormPath(), formBytes));
      CZflParser parser;
      ASSERT_TRUE(parser.Parse(port::FromGbk(formBytes), FormPath(), 1, 2));
      auto describe = [&] { return DescribeFormTree(parser.Root()->firstChild); };
      FormDescription desc = describe();
      ASSERT_EQ(1u, desc.windows.size());
      auto* window = const_cast<CWndNode*>(desc.windows[0].node);
      CControlNode* button = nullptr;
      for (const FormControlEntry& c : desc.windows[0].controls)
        if (U8(c.node->name.GetText()) == "按钮1") button = const_cast<CControlNode*>(c.node);
      ASSERT_TRUE(button);
      auto handlerOf = [&](size_t i) -> std::string {
        for (CEventNode* e = kSlots[i].window ? window->events : button->events; e;
             e = static_cast<CEventNode*>(e->nextSibling))
          if (e->code == kSlots[i].code) return e->handler.GetText() ? U8(e->handler.GetText()) : "";
        return "";
      };
      std::vector<std::u16string> savedHandlers;
      {
        FormTexts t;
        BuildFormText(desc, FormPath(), t);
        savedHandlers = t.handlerNames;
      }
      FormHandlerRenames renames;
      formprops::PropertiesPane pane;
      auto type = [&](size_t i, const std::string& name) {
        formprops::PageObject o;
        if (kSlots[i].window) o.window = window;
        else o.control = button;
        o.describeForm = describe;
        o.formPath = [this] { return FormPath(); };
        o.handlerChanged = [&](const void* owner, int32_t code, const std::u16string& before,
                               const std::u16string& after) { renames.Note(owner, code, before, after); };
        if (kSlots[i].window) pane.ShowWindowProperties(o);
        else pane.ShowControlProperties(o);
        return pane.EditEvent(kSlots[i].event, W(name)).refused.empty();
      };
      std::vector<std::string> atSave(kSlotCount);
      for (size_t i = 0; i < kSlotCount; ++i) atSave[i] = handlerOf(i);
      const int savesThisStart = 1 + static_cast<int>(pick(2));
      for (int s = 0; s < savesThisStart; ++s) {
        // The edits before one save.
        const int edits = 2 + static_cast<int>(pick(5));
        std::map<size_t, int> editedSlots;
        for (int k = 0; k < edits; ++k) {
          const size_t i = pick(kSlotCount);
          const std::string now = handlerOf(i);
          std::vector<std::string> taken;  // the other events' handlers now
          for (size_t j = 0; j < kSlotCount; ++j)
            if (j != i && !handlerOf(j).empty()) taken.push_back(handlerOf(j));
          std::string name;
          switch (pick(7)) {
            case 0:
            case 1:
              name = "新" + std::to_string(seed) + "_" + std::to_string(++fresh);
              break;
            case 2:  // a name another event has now (shared, merged, a swap's half)
              if (taken.empty()) continue;
              name = taken[pick(taken.size())];
              break;
            case 3:  // a name of the pool: one another event had, or a free one
              name = pool[pick(std::size(pool))];
              break;
            case 4:  // a function the user registers
              if (userRegistered.empty()) continue;
              name = *std::next(userRegistered.begin(), static_cast<long>(pick(userRegistered.size())));
              break;
            case 5:
              name = "";
              break;
            default: {  // a name the events had at the last save
              std::vector<std::string> had;
              for (const std::string& h : atSave)
                if (!h.empty()) had.push_back(h);
              if (had.empty()) continue;
              name = had[pick(had.size())];
            }
          }
          if (name == now) continue;
          if (!type(i, name)) continue;
          ASSERT_EQ(name, handlerOf(i));
          ++editedSlots[i];
        }
        for (const auto& [i, n] : editedSlots) chains += n > 1;
        // What each event and the user's functions ran before the save.
        const std::string before = Companion();
        const std::set<std::string> had = FunctionsOf(before);
        std::string why;
        std::map<std::string, uint32_t> ran = RunAll(&why);
        ASSERT_FALSE(ran.empty()) << "seed " << seed << ": before the save: " << why << "\n" << before;

        // The save, as the designer makes it.
        FormTexts texts;
        desc = describe();
        BuildFormText(desc, FormPath(), texts);
        texts.savedHandlers = savedHandlers;
        texts.renamedHandlers = renames.Renames();
        std::u16string refused;
        std::vector<std::u16string> notes;
        ASSERT_TRUE(SaveFormFiles(FormPath(), texts, &refused, &Words(), nullptr, {}, true, &notes))
            << "seed " << seed << ": " << U8(refused);
        ++saves;
        std::string said;
        for (const std::u16string& n : notes) said += U8(n) + "\n";
        told += !notes.empty();
        const std::string after = Companion();

        // What they run now.
        std::map<std::string, uint32_t> runs = RunAll(&why);
        ASSERT_FALSE(runs.empty()) << "seed " << seed << " save " << saves << ": " << why << "\n" << before
                                   << "\n----\n" << after << "\n" << said;
        std::vector<std::string> now;
        for (size_t i = 0; i < kSlotCount; ++i)
          if (!handlerOf(i).empty()) now.push_back(handlerOf(i));
        const std::string context = "seed " + std::to_string(seed) + " save " + std::to_string(saves) + "\n" + before +
                                    "\n----\n" + after + "\n" + said;
        // Each event.
        std::map<std::string, std::set<std::string>> from;  // old handler -> new ones
        std::map<std::string, std::set<std::string>> into;  // new handler -> old ones
        for (size_t i = 0; i < kSlotCount; ++i) {
          const std::string b = atSave[i], a = handlerOf(i);
          if (a.empty()) continue;
          if (!b.empty() && b != a) {
            from[b].insert(a);
            into[a].insert(b);
          }
          uint32_t want = 0;
          if (b == a || b.empty() || !had.count(b)) want = had.count(a) ? ran[a] : 0;
          else want = ran[b];
          ASSERT_TRUE(runs.count(a)) << a << " is no function\n" << before << "\n----\n" << after;
          if (runs[a] == want) continue;
          // An event given a new name that another event took with its
          // code shares that code.
          if ((b.empty() || !had.count(b)) && !had.count(a)) {
            bool shared = false;
            for (size_t j = 0; j < kSlotCount; ++j)
              shared = shared || (handlerOf(j) == a && had.count(atSave[j]) && ran[atSave[j]] == runs[a]);
            if (shared) continue;
          }
          // Given a name the companion had: that function's code, and said.
          const bool namedBoth = said.find(b) != std::string::npos && said.find(a) != std::string::npos;
          if (had.count(a) && runs[a] == ran[a] && namedBoth) {
            ++typedExisting;
            continue;
          }
          // One name for the code of several: a note tells what it runs.
          bool someones = false;
          for (const auto& [n, v] : ran) someones = someones || v == runs[a];
          EXPECT_TRUE(namedBoth && someones) << "the event " << U8(kSlots[i].event) << " (" << b << " -> " << a
                                             << ") ran " << want << ", runs " << runs[a] << "\n" << context;
        }
        for (const auto& [b, list] : from) splits += list.size() > 1;
        for (const auto& [a, list] : into) merges += list.size() > 1;
        // The user's functions run what they ran, and their lines stay.
        for (const std::string& n : userRegistered) {
          EXPECT_EQ(ran[n], runs[n]) << n << "\n" << context;
          EXPECT_EQ(1u, Occurrences(after, "    界面_添加函数(&\"" + n + "\"," + n + ");")) << n << "\n" << context;
          bool handler = false;
          for (size_t i = 0; i < kSlotCount; ++i) handler = handler || handlerOf(i) == n;
          bool wasHandler = false;
          for (size_t i = 0; i < kSlotCount; ++i) wasHandler = wasHandler || atSave[i] == n;
          picked += handler && !wasHandler;
          released += wasHandler && !handler;
        }
        for (const std::string& n : callerNames) EXPECT_EQ(ran[n], runs[n]) << n << "\n" << context;
        // Every handler registered; every piece of code on disk once.
        for (const std::string& n : now)
            EXPECT_LE(1u, Occurrences(after, "界面_添加函数(&\"" + n + "\"," + n + ");")) << n << "\n" << context;
        static const std::regex code("返回 (\\d+);");
        for (auto it = std::sregex_iterator(before.begin(), before.end(), code); it != std::sregex_iterator(); ++it)
          if (it->str() != "返回 0;") EXPECT_EQ(1u, Occurrences(after, it->str())) << it->str() << "\n" << context;

        for (size_t i = 0; i < kSlotCount; ++i) atSave[i] = handlerOf(i);
        savedHandlers = texts.handlerNames;
        renames.Clear();
      }
    }
  }
  std::printf("saves %d, splits %d, merges %d, typed names kept %d, chains %d, picked %d, released %d, told %d\n",
              saves, splits, merges, typedExisting, chains, picked, released, told);
  EXPECT_GT(saves, 20);
  EXPECT_GT(splits, 0);
  EXPECT_GT(merges, 0);
  EXPECT_GT(chains, 0);
  EXPECT_GT(picked, 0);
  EXPECT_GT(released, 0);
}

}  // namespace
