// IDs given by the user's macros, one row per shape: a macro of value 0,
// one macro given to two controls of a dialog, a negative macro. The
// script is converted to a script and to a .res; windres and llvm-rc read
// the original and the written script, and every road gives the IDs the
// original gives. The user's header is never renumbered, and a negative
// value is written signed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dialog_lister.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;

struct MacroRow {
  const char* name;
  const char* headerName;  // the user's header; resource.h is the one Dlgsmith writes
  std::string header;
  std::string body;  // the script after its includes
  std::vector<std::string> headerLines;  // lines the written resource.h must hold
};

const std::string kDialogHead =
    "1 DIALOGEX 0, 0, 100, 60\r\n"
    "STYLE DS_SETFONT | WS_POPUP\r\n"
    "FONT 8, \"MS Shell Dlg\"\r\n"
    "BEGIN\r\n";

std::vector<MacroRow> Rows() {
  const std::string zeroBody = kDialogHead +
                               "  CONTROL \"z\", IDC_ZERO, \"Button\", WS_CHILD, 0, 0, 10, 10\r\n"
                               "END\r\n"
                               "1 MENU\r\nBEGIN\r\n  MENUITEM \"z\", IDM_ZERO\r\nEND\r\n"
                               "STRINGTABLE\r\nBEGIN\r\n  IDS_ZERO \"zero\"\r\n  IDS_ONE \"one\"\r\nEND\r\n";
  const std::string zeroHeader = "#define IDS_ZERO 0\r\n#define IDC_ZERO 0\r\n#define IDM_ZERO 0\r\n#define IDS_ONE 1\r\n";
  const std::string sharedBody = kDialogHead +
                                 "  CONTROL \"a\", IDC_SHARED, \"Button\", WS_CHILD, 0, 0, 10, 10\r\n"
                                 "  CONTROL \"b\", IDC_SHARED, \"Button\", WS_CHILD, 0, 12, 10, 10\r\n"
                                 "  CONTROL \"c\", IDC_OTHER, \"Button\", WS_CHILD, 0, 24, 10, 10\r\n"
                                 "  CONTROL \"d\", IDC_ZERO, \"Button\", WS_CHILD, 0, 36, 10, 10\r\n"
                                 "  CONTROL \"e\", IDC_ZERO, \"Button\", WS_CHILD, 12, 36, 10, 10\r\n"
                                 "END\r\n";
  const std::string sharedHeader = "#define IDC_SHARED 100\r\n#define IDC_OTHER 100\r\n#define IDC_ZERO 0\r\n";
  const std::string negativeBody = kDialogHead +
                                   "  CONTROL \"n\", IDC_NEG, \"Button\", WS_CHILD, 0, 0, 10, 10\r\n"
                                   "  CONTROL \"m\", IDC_MINUS_ONE_HUNDRED, \"Button\", WS_CHILD, 0, 12, 10, 10\r\n"
                                   "END\r\n";
  const std::string negativeHeader = "#define IDC_NEG -5\r\n#define IDC_MINUS_ONE_HUNDRED -100\r\n";
  return {
      {"value 0, own header", "ids.h", zeroHeader, zeroBody,
       {"IDC_ZERO                                0", "IDM_ZERO                                0",
        "IDS_ZERO                                0", "IDS_ONE                                 1"}},
      {"value 0, resource.h", "resource.h", zeroHeader, zeroBody, {}},
      {"shared ID, own header", "ids.h", sharedHeader, sharedBody,
       {"IDC_SHARED                              100", "IDC_OTHER                               100",
        "IDC_ZERO                                0"}},
      {"shared ID, resource.h", "resource.h", sharedHeader, sharedBody, {}},
      {"negative, own header", "ids.h", negativeHeader, negativeBody,
       {"IDC_NEG                                 (-5)", "IDC_MINUS_ONE_HUNDRED                   (-100)"}},
      {"negative, resource.h", "resource.h", negativeHeader, negativeBody, {}},
  };
}

uint16_t Word(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

// The command IDs of a standard menu template, in order.
void MenuIds(const std::string& d, size_t& at, std::string& out) {
  for (;;) {
    if (at + 2 > d.size()) return;
    uint16_t flags = Word(d, at);
    at += 2;
    if (!(flags & 0x10)) {
      out += " " + std::to_string(Word(d, at));
      at += 2;
    }
    while (at + 2 <= d.size() && Word(d, at) != 0) at += 2;
    at += 2;
    if (flags & 0x10) MenuIds(d, at, out);
    if (flags & 0x80) return;
  }
}

// Every ID the .res gives: each dialog's control IDs, each menu's command
// IDs, each string's ID; in name order (compilers write resources in
// orders of their own).
std::string Ids(const std::string& bytes) {
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(bytes, entries, why)) return "unreadable: " + why;
  std::sort(entries.begin(), entries.end(), [](const reslist::Entry& a, const reslist::Entry& b) {
    return a.type != b.type ? a.type < b.type : a.name < b.name;
  });
  std::string out;
  for (const reslist::Entry& e : entries) {
    if (e.type == "#5") {
      std::string text;
      if (!dlglist::Describe(e.data, true, text)) return "bad dialog";
      out += "dialog " + e.name + ":";
      for (size_t at = text.find(" id "); at != std::string::npos; at = text.find(" id ", at + 1))
        out += " " + text.substr(at + 4, text.find(' ', at + 4) - at - 4);
      out += "\n";
    } else if (e.type == "#4" && e.data.size() >= 4 && Word(e.data, 0) == 0) {
      size_t at = 4 + Word(e.data, 2);
      out += "menu " + e.name + ":";
      MenuIds(e.data, at, out);
      out += "\n";
    } else if (e.type == "#6") {
      const unsigned block = static_cast<unsigned>(std::stoul(e.name.substr(1)));
      size_t at = 0;
      for (unsigned i = 0; i < 16 && at + 2 <= e.data.size(); ++i) {
        uint16_t n = Word(e.data, at);
        at += 2 + 2 * n;
        if (n) out += "string " + std::to_string((block - 1) * 16 + i) + "\n";
      }
    }
  }
  return out;
}

class MacroIds : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = port::NativePath(port::FullPath(u"macroids"));
    std::string out;
    RunTool("/bin/rm", {"-rf", folder_}, out);
    port::CreateFolderPath(port::FullPath(u"macroids/in"));
    port::CreateFolderPath(port::FullPath(u"macroids/out"));
  }
  void TearDown() override {
    std::string out;
    RunTool("/bin/rm", {"-rf", folder_}, out);
  }
  void Write(const std::string& name, const std::string& text) {
    port::WriteWholeFile(port::FullPath(u"macroids/" + dlgtest::U(name)), text);
  }
  std::string Read(const std::string& name) { return ReadAll(folder_ + "/" + name); }
  // The IDs a compiler gives the script dir/app.rc ("" when it refuses it).
  std::string Compile(const std::string& tool, const std::string& dir) {
    std::string out;
    const std::string cmd =
        tool == "windres"
            ? "cd '" + dir + "' && i686-w64-mingw32-windres -O res app.rc c.res 2>&1"
            : "cd '" + dir + "' && llvm-rc -I /usr/share/mingw-w64/include -fo c.res -- app.rc 2>&1 | "
              "grep -v -e Wmacro -e '^ ' -e 'previous def' | tail -5; test -f c.res";
    if (RunTool("/bin/sh", {"-c", cmd}, out) != 0) {
      ADD_FAILURE() << tool << " refuses " << dir << "/app.rc: " << out;
      return "";
    }
    std::string ids = Ids(ReadAll(dir + "/c.res"));
    RunTool("/bin/rm", {"-f", dir + "/c.res"}, out);
    return ids;
  }
  std::string folder_;
};

TEST_F(MacroIds, KeptAsWritten) {
  const bool windres = HaveTool("i686-w64-mingw32-windres");
  const bool llvmrc = HaveTool("llvm-rc");
  if (!windres && !llvmrc) GTEST_SKIP() << "neither windres nor llvm-rc is installed";
  for (const MacroRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    SetUp();
    const std::string script = std::string("#include <windows.h>\r\n#include \"") + row.headerName + "\"\r\n" + row.body;
    Write("in/app.rc", script);
    Write(std::string("in/") + row.headerName, row.header);
    std::string out;
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/in/app.rc", folder_ + "/out/app.rc"}, out), 0) << out;
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/in/app.rc", folder_ + "/d.res"}, out), 0) << out;
    // The user's header is never rewritten with other numbers.
    EXPECT_EQ(Read(std::string("in/") + row.headerName), row.header);
    const std::string written = Read("out/resource.h");
    if (std::string(row.headerName) == "resource.h") EXPECT_EQ(written, row.header);
    for (const std::string& line : row.headerLines)
      EXPECT_NE(written.find("#define " + line + "\r\n"), std::string::npos) << line << " in\n" << written;
    EXPECT_EQ(written.find("429496"), std::string::npos) << written;

    const std::string expected = Compile(windres ? "windres" : "llvm-rc", folder_ + "/in");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Ids(Read("d.res")), expected) << "rc to res";
    if (windres) EXPECT_EQ(Compile("windres", folder_ + "/out"), expected) << "windres on the written script";
    if (llvmrc) {
      EXPECT_EQ(Compile("llvm-rc", folder_ + "/in"), expected) << "llvm-rc on the original";
      EXPECT_EQ(Compile("llvm-rc", folder_ + "/out"), expected) << "llvm-rc on the written script";
    }
    // The written script read back by Dlgsmith gives the same IDs again.
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/out/app.rc", folder_ + "/back.res"}, out), 0) << out;
    EXPECT_EQ(Ids(Read("back.res")), expected) << "written script to res";
  }
}

// Headers of thousands of IDs defined as chains (each from the one before,
// by a step that is a number or a macro), from bases that are expressions
// or function-like macros, chains that join others, drawn from fixed seeds
// and used in a scattered order by dialogs, menus and string tables (the
// deepest IDs first in some). Dlgsmith's .res gives the IDs windres and
// llvm-rc give; both compilers and Dlgsmith read the saved script and its
// header to the same IDs. A script that defines a step again between its
// dialogs gives the IDs windres gives before and after it.
TEST_F(MacroIds, GeneratedChainedHeaders) {
  const bool windres = HaveTool("i686-w64-mingw32-windres");
  const bool llvmrc = HaveTool("llvm-rc");
  if (!windres && !llvmrc) GTEST_SKIP() << "neither windres nor llvm-rc is installed";
  // One seed in CI (the compilers take some seconds over such a header);
  // DLG_CHAIN_SEEDS=N runs N.
  const char* more = std::getenv("DLG_CHAIN_SEEDS");
  const uint32_t seeds = more ? static_cast<uint32_t>(std::atoi(more)) : 1;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SetUp();
    std::mt19937 rng(0xc4a1 + seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string h = "#define STEP 1\r\n#define TWICE(x) ((x) + (x))\r\n#define AT(base, k) (base + (k))\r\n";
    std::vector<std::string> ids;
    int value = 0;
    // 3,000 IDs: chains up to 180 deep, values below 32768.
    while (ids.size() < 3000) {
      const int length = 1 + pick(180);
      const std::string base = "IDB_" + std::to_string(ids.size());
      value = 1000 + static_cast<int>(ids.size()) * 8;
      char hex[16];
      std::snprintf(hex, sizeof hex, "(0x%X)", value);
      switch (pick(3)) {
        case 0: h += "#define " + base + " " + hex + "\r\n"; break;
        case 1: h += "#define " + base + " AT(1000, " + std::to_string(value - 1000) + ")\r\n"; break;
        default:
          h += "#define " + base + " (TWICE(" + std::to_string(value / 2) + ") + " + std::to_string(value % 2) + ")\r\n";
      }
      std::string prev = base;
      for (int k = 0; k < length && ids.size() < 3000; ++k) {
        const std::string name = "IDC_" + std::to_string(ids.size());
        const int step = 1 + pick(3);
        if (step == 1 && pick(2)) h += "#define " + name + " (" + prev + " + STEP)\r\n";
        else h += "#define " + name + " (" + prev + " + " + std::to_string(step) + ")\r\n";
        ids.push_back(name);
        prev = name;
      }
    }
    // Some IDs from two chains at once.
    for (int k = 0; k < 50; ++k)
      h += "#define IDJ_" + std::to_string(k) + " ((" + ids[static_cast<size_t>(pick(3000))] + ") - (" +
           ids[static_cast<size_t>(pick(100))] + ") + 40000)\r\n";
    auto body = [&](bool again) {
      std::string s = "LANGUAGE 9, 1\r\n";
      size_t next = 0;
      std::vector<size_t> order(ids.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;  // the deepest first
      std::shuffle(order.begin() + 1000, order.end(), rng);
      for (int d = 0; d < 10; ++d) {
        if (again && d == 5) s += "#undef STEP\r\n#define STEP 3\r\n";
        s += std::to_string(100 + d) + " DIALOGEX 0, 0, 300, 200\r\nSTYLE WS_POPUP | WS_CAPTION\r\nBEGIN\r\n";
        for (int c = 0; c < 150; ++c)
          s += "  EDITTEXT " + ids[order[next++ % order.size()]] + ", 2, " + std::to_string(c % 20 * 9) + ", 40, 8\r\n";
        s += "END\r\n";
      }
      s += "200 MENU\r\nBEGIN\r\n  POPUP \"p\"\r\n  BEGIN\r\n";
      for (int m = 0; m < 300; ++m) s += "    MENUITEM \"m\", " + ids[order[next++ % order.size()]] + "\r\n";
      for (int k = 0; k < 50; ++k) s += "    MENUITEM \"j\", IDJ_" + std::to_string(k) + "\r\n";
      s += "  END\r\nEND\r\nSTRINGTABLE\r\nBEGIN\r\n";
      for (size_t i = 0; i < ids.size(); i += 3) s += "  " + ids[i] + " \"s\"\r\n";
      return s + "END\r\n";
    };
    for (bool again : {false, true}) {
      SCOPED_TRACE(again ? "STEP defined again" : "one definition each");
      SetUp();
      Write("in/app.rc", "#include <windows.h>\r\n#include \"resource.h\"\r\n" + body(again));
      Write("in/resource.h", h);
      std::string out;
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/in/app.rc", folder_ + "/d.res"}, out), 0) << out;
      const std::string expected = Compile(windres ? "windres" : "llvm-rc", folder_ + "/in");
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(Ids(Read("d.res")), expected) << "rc to res";
      if (llvmrc) EXPECT_EQ(Compile("llvm-rc", folder_ + "/in"), expected) << "llvm-rc on the original";
      // The save keeps no #define of the script's own: only the header's
      // definitions are saved, and judged.
      if (again) continue;
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/in/app.rc", folder_ + "/out/app.rc"}, out), 0) << out;
      EXPECT_EQ(Read("out/resource.h"), h);
      const std::string saved = Read("out/app.rc");
      EXPECT_NE(saved.find("EDITTEXT        " + ids.back() + ","), std::string::npos) << "the deepest keeps its name";
      if (windres) EXPECT_EQ(Compile("windres", folder_ + "/out"), expected) << "windres on the written script";
      if (llvmrc) EXPECT_EQ(Compile("llvm-rc", folder_ + "/out"), expected) << "llvm-rc on the written script";
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", folder_ + "/out/app.rc", folder_ + "/back.res"}, out), 0) << out;
      EXPECT_EQ(Ids(Read("back.res")), expected) << "written script to res";
    }
  }
}

// The dialogs' IDs of a .res, each dialog's sorted: a paste puts its
// control last, and only the IDs, not their order, are at stake here.
std::string SortedIds(const std::string& ids) {
  std::string out;
  size_t at = 0;
  while (at < ids.size()) {
    size_t end = ids.find('\n', at);
    std::string line = ids.substr(at, end - at);
    at = end == std::string::npos ? ids.size() : end + 1;
    size_t colon = line.find(':');
    if (line.rfind("dialog ", 0) != 0 || colon == std::string::npos) continue;
    std::vector<long> numbers;
    for (size_t p = colon + 1; p < line.size();) {
      size_t q = line.find(' ', p + 1);
      const std::string word = line.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
      if (!word.empty()) numbers.push_back(std::stol(word));
      p = q == std::string::npos ? line.size() : q;
    }
    std::sort(numbers.begin(), numbers.end());
    out += line.substr(0, colon + 1);
    for (long n : numbers) out += " " + std::to_string(n);
    out += "\n";
  }
  return out;
}

std::string IdSet(const dlg::DialogForm& form) {
  std::vector<std::string> ids;
  for (const auto& c : form.Controls())
    ids.push_back(port::ToUtf8(c->GetName()) + "=" + std::to_string(c->GetValue()));
  std::sort(ids.begin(), ids.end());
  std::string s;
  for (const std::string& id : ids) s += id + " ";
  return s;
}

}  // namespace

// Controls whose IDs are the user's macros (one macro given to two controls,
// two macros of one value, a macro of 0) taken out and put back in the
// dialog editor: Delete then Undo, Cut then Paste, Paste undone and redone,
// all of them at once, and a copy into another dialog where the names are
// free. Each keeps its macro and its value; the user's header is written
// back as it was, and windres reads the saved script with the IDs it reads
// in the original. A copy pasted beside its original still takes a name of
// its own.
TEST_F(MacroIds, KeptThroughTheDialogEditor) {
  using namespace dlg;
  const bool windres = HaveTool("i686-w64-mingw32-windres");
  const std::u16string keepFolder = port::CurrentFolder();
  const std::string header =
      "#define IDD_A 101\r\n#define IDD_B 102\r\n#define IDC_SHARED 100\r\n#define IDC_OTHER 100\r\n"
      "#define IDC_ZERO 0\r\n#define IDC_PLAIN 1001\r\n";
  Write("in/resource.h", header);
  Write("in/app.rc",
        "#include <windows.h>\r\n#include \"resource.h\"\r\nLANGUAGE 9, 1\r\n"
        "IDD_A DIALOGEX 0, 0, 200, 120\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\nCAPTION \"A\"\r\n"
        "FONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\n"
        "    PUSHBUTTON \"a\", IDC_SHARED, 10, 10, 40, 14\r\n"
        "    PUSHBUTTON \"b\", IDC_SHARED, 10, 30, 40, 14\r\n"
        "    PUSHBUTTON \"c\", IDC_OTHER, 10, 50, 40, 14\r\n"
        "    PUSHBUTTON \"d\", IDC_ZERO, 60, 10, 40, 14\r\n"
        "    PUSHBUTTON \"e\", IDC_ZERO, 60, 30, 40, 14\r\n"
        "    EDITTEXT IDC_PLAIN, 60, 50, 40, 14\r\n"
        "    DEFPUSHBUTTON \"OK\", IDOK, 140, 100, 50, 14\r\nEND\r\n"
        "IDD_B DIALOGEX 0, 0, 200, 120\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\nCAPTION \"B\"\r\n"
        "FONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\nEND\r\n");
  InitializeDlgsmith();
  RegisterDialogKind();
  SetConversionMode(true);
  ClearControlClipboard();
  GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
  ASSERT_TRUE(OpenDocument(port::FromUtf8(folder_ + "/in/app.rc")));
  DialogForm* a = nullptr;
  DialogForm* b = nullptr;
  for (auto& r : GetDocument().resources) {
    if (r->GetKind() != kKindDialog) continue;
    (r->GetName() == u"IDD_A" ? a : b) = static_cast<DialogResource*>(r.get())->GetForm();
  }
  ASSERT_TRUE(a && b);
  const std::string all = IdSet(*a);
  ASSERT_EQ(all, "IDC_OTHER=100 IDC_PLAIN=1001 IDC_SHARED=100 IDC_SHARED=100 IDC_ZERO=0 IDC_ZERO=0 IDOK=1 ");
  {
    // The editors end before the document closes: they hold its controls.
    LayoutAids aids;
    UndoRecorder recorder;
    FormEditor editor(*a, recorder, aids);
    UndoHistory& history = recorder.History();
    const char* const roads[] = {"delete, undo", "cut, paste", "cut, paste, undo, undo, redo, redo"};
    for (const char* road : roads) {
      for (size_t i = 0; i < a->Controls().size(); ++i) {
        SCOPED_TRACE(std::string(road) + ", control " + std::to_string(i));
        // Each road twice: the second finds the names as the first left them.
        for (int twice = 0; twice < 2; ++twice) {
          editor.SelectOnly(a->Controls()[i].get());
          if (road == roads[0]) {
            editor.DeleteSelection();
            history.Undo(editor, 1);
          } else {
            editor.CutSelection();
            editor.SelectDialog();
            editor.Paste(false);
            if (road == roads[2]) {
              history.Undo(editor, 2);
              EXPECT_EQ(IdSet(*a), all) << "undone";
              history.Redo(editor, 2);
            }
          }
          EXPECT_EQ(IdSet(*a), all);
        }
      }
    }
    editor.SelectAll();
    editor.DeleteSelection();
    history.Undo(editor, 1);
    EXPECT_EQ(IdSet(*a), all) << "all deleted and undone";
    editor.SelectAll();
    editor.CutSelection();
    editor.SelectDialog();
    editor.Paste(false);
    EXPECT_EQ(IdSet(*a), all) << "all cut and pasted";
    editor.SelectAll();
    editor.CopySelection();
    {
      UndoRecorder otherUndo;
      FormEditor other(*b, otherUndo, aids);
      other.Paste(false);
    }
    EXPECT_EQ(IdSet(*b), all) << "pasted into the other dialog";
  }
  port::CreateFolderPath(port::FullPath(u"macroids/edited"));
  ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(folder_ + "/edited/app.rc")));
  ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(folder_ + "/edited/app.res")));
  EXPECT_EQ(Read("edited/resource.h"), header);
  if (windres) {
    const std::string aLine = "dialog #101: 0 0 1 100 100 100 1001\n";
    EXPECT_EQ(SortedIds(Compile("windres", folder_ + "/in")), aLine + "dialog #102:\n");
    const std::string edited = aLine + "dialog #102: 0 0 1 100 100 100 1001\n";
    EXPECT_EQ(SortedIds(Compile("windres", folder_ + "/edited")), edited) << "windres on the saved script";
    EXPECT_EQ(SortedIds(Ids(Read("edited/app.res"))), edited) << "the saved .res";
  }
  {
    // A copy beside its original: a name and a number of its own.
    LayoutAids aids;
    UndoRecorder recorder;
    FormEditor editor(*a, recorder, aids);
    for (const auto& c : a->Controls())
      if (c->GetName() == u"IDC_ZERO") {
        editor.SelectOnly(c.get());
        break;
      }
    editor.CopySelection();
    editor.Paste(false);
    const Control* copy = a->Controls().back().get();
    EXPECT_NE(copy->GetName(), u"IDC_ZERO");
    EXPECT_NE(copy->GetValue(), 0);
    std::string left = IdSet(*a);
    const std::string added = port::ToUtf8(copy->GetName()) + "=" + std::to_string(copy->GetValue()) + " ";
    left.erase(left.find(added), added.size());
    EXPECT_EQ(left, all);
  }
  CloseDocument();
  SetConversionMode(false);
  port::SetCurrentFolder(keepFolder);
}
