// The version information editor without its window: row edits, the File
// Type choice's stored values, adding a block (a second one for the same
// language refused) and removing one after the question; the edited
// resource's script compiled by llvm-rc reads back with the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dlgsmith/edit/versionedit.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

class Answers : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    shown.push_back(A(std::u16string(text)));
    return answer;
  }
  std::vector<std::string> shown;
  int answer = kIdOk;
};

class VersionEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    SetMessageSink(&answers);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
  Answers answers;
};

}  // namespace

TEST_F(VersionEdit, FileTypeChoicesStoreTheValueThatSelectsThem) {
  VersionResource v;
  VersionEditor e(v);
  // The choices name the FILETYPE values (a new resource is VFT_UNKNOWN).
  struct {
    int choice;
    uint32_t value;
    const char* name;
  } types[] = {{1, 1, "VFT_APP"},  {2, 2, "VFT_DLL"}, {3, 3, "VFT_DRV"},        {4, 4, "VFT_FONT"},
               {5, 5, "VFT_VXD"}, {6, 7, "VFT_STATIC_LIB"}, {0, 0, "VFT_UNKNOWN"}};
  EXPECT_EQ(A(v.Items()[4].value), "VFT_UNKNOWN");
  for (const auto& t : types) {
    ASSERT_TRUE(e.ChooseFileType(t.choice));
    EXPECT_EQ(v.fileType, t.value);
    EXPECT_EQ(v.Items()[4].choice, t.choice);
    EXPECT_EQ(A(v.Items()[4].value), t.name);
    v.SetFileType(t.value);
    EXPECT_EQ(v.Items()[4].choice, t.choice);
  }
  EXPECT_FALSE(e.ChooseFileType(7));
  // A loaded value without a name of its own stays while the row is untouched.
  v.SetFileType(0x6);
  EXPECT_EQ(v.fileType, 0x6u);
  EXPECT_EQ(v.Items()[4].choice, -1);
  ASSERT_TRUE(e.ChooseOperatingSystem(4));
  EXPECT_EQ(v.fileOs, 4u);
  EXPECT_FALSE(e.ChooseOperatingSystem(9));
  // FILEOS values by the table; a combined one by its Windows part, then
  // its system part; the value itself is kept.
  struct {
    uint32_t value;
    const char* name;
  } systems[] = {{0, "Unknown"},          {0x10000, "MS-DOS"},         {0x40000, "Windows NT and Windows 2000"},
                 {1, "16-bit Windows"},   {4, "32-bit Windows"},       {0x40004, "32-bit Windows"},
                 {0x10001, "16-bit Windows"}, {0x10004, "32-bit Windows"}, {0x40009, "Windows NT and Windows 2000"},
                 {0x90000, "Unknown"}};
  for (const auto& s : systems) {
    v.SetFileOs(s.value);
    EXPECT_EQ(v.fileOs, s.value);
    EXPECT_EQ(A(v.Items()[3].value), s.name) << std::hex << s.value;
  }
}

TEST_F(VersionEdit, BlocksAddedOnceAndRemovedAfterTheQuestion) {
  VersionResource v;
  VersionEditor e(v);
  ASSERT_TRUE(e.AddBlock(0x0407, 1252));
  EXPECT_FALSE(e.AddBlock(0x0407, 1252));
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0], "A block is already defined for this language.");
  ASSERT_TRUE(e.SetValue(0x040704E4, u"CompanyName", u"Z \"Tools\""));
  EXPECT_FALSE(e.SetValue(0x040904B0, u"CompanyName", u"x"));  // no such block
  EXPECT_TRUE(e.SetVersionText(true, u"1,2,3,4"));
  EXPECT_FALSE(e.SetVersionText(false, u"1.2.3.4"));
  std::string dump = A(e.Dump());
  EXPECT_NE(dump.find("File Version = 1,2,3,4\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("CompanyName = Z \"Tools\"\n"), std::string::npos) << dump;
  answers.answer = kIdNo;
  EXPECT_FALSE(e.RemoveBlock(0x040704E4));
  EXPECT_EQ(v.BlockCount(), 1u);
  answers.answer = kIdYes;
  EXPECT_TRUE(e.RemoveBlock(0x040704E4));
  EXPECT_EQ(v.BlockCount(), 0u);
  EXPECT_EQ(A(e.Dump()).find("CompanyName"), std::string::npos);
}

TEST_F(VersionEdit, EditedVersionReadsBackThroughLlvmRc) {
  std::string out;
  if (dlgtest::RunTool("llvm-rc", {"--version"}, out) < 0) GTEST_SKIP() << "llvm-rc is not installed";
  VersionResource v;
  std::u16string one = u"1";
  v.SetName(&one);
  VersionEditor e(v);
  ASSERT_TRUE(e.AddBlock(0x0407, 1252));
  ASSERT_TRUE(e.SetValue(0x040704E4, u"CompanyName", u"Z Tools"));
  ASSERT_TRUE(e.SetVersionText(true, u"1,2,3,4"));
  ASSERT_TRUE(e.ChooseFileType(2));
  TextBuffer text;
  v.WriteScript(text);
  std::string rc = "#define VOS_UNKNOWN 0\n#define VFT_UNKNOWN 0\n#define VFT_APP 1\n#define VFT_DLL 2\n" + A(text.ToString()) + "\n";
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("versionedit_e2e")));
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  port::WriteWholeFile(dlgtest::U(dir + "/v.rc"), rc);
  ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", dir + "/v.res", "--", dir + "/v.rc"}, out), 0)
      << out << rc;
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(dlgtest::U(dir + "/v.res"), bytes));
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(bytes, entries, why)) << why;
  for (const reslist::Entry& entry : entries) {
    if (entry.type != "#16") continue;
    VersionData d = ParseVersionData(reinterpret_cast<const uint8_t*>(entry.data.data()), entry.data.size());
    EXPECT_EQ(d.fileVersion[0], 1);
    EXPECT_EQ(d.fileVersion[3], 4);
    EXPECT_EQ(d.fileType, 2u);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].key, 0x040704E4u);
    EXPECT_EQ(A(d.blocks[0].values[u"CompanyName"]), "Z Tools");
    return;
  }
  FAIL() << "no version resource in " << rc;
}

TEST_F(VersionEdit, ChoicesAndBlocksAreStepsThatUndoToTheLoadedState) {
  VersionResource v;
  VersionEditor e(v);
  UndoRecorder recorder;
  e.SetRecorder(&recorder);
  UndoTarget target;
  answers.answer = kIdYes;  // the removal's question
  ASSERT_TRUE(e.AddBlock(0x0409, 1200));
  ASSERT_TRUE(e.AddBlock(0x0407, 1252));
  ASSERT_TRUE(e.SetValue(0x040904B0, u"CompanyName", u"First"));
  recorder.History().Clear();
  v.SetFileType(0x7);  // loaded: no choice of its own
  v.SetFileOs(0x40004);
  const std::string loaded = A(e.Dump());

  struct Step {
    const char* name;
    std::function<bool()> edit;
  } steps[] = {
      {"File Type", [&] { return e.ChooseFileType(1); }},
      {"Operating System", [&] { return e.ChooseOperatingSystem(2); }},
      {"Remove Block", [&] { return e.RemoveBlock(0x040904B0); }},
      {"Add Block", [&] { return e.AddBlock(0x040C, 1252); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string before = A(e.Dump());
    const uint32_t type = v.fileType, os = v.fileOs;
    ASSERT_TRUE(step.edit());
    const std::string after = A(e.Dump());
    ASSERT_NE(before, after);
    ASSERT_TRUE(recorder.History().CanUndo());
    EXPECT_EQ(A(recorder.History().GetNames(true).front()), step.name);
    recorder.History().Undo(target, 1);
    EXPECT_EQ(A(e.Dump()), before);
    EXPECT_EQ(v.fileType, type);
    EXPECT_EQ(v.fileOs, os);
    recorder.History().Redo(target, 1);
    EXPECT_EQ(A(e.Dump()), after);
  }
  EXPECT_EQ(v.fileType, 1u);
  EXPECT_EQ(v.fileOs, 0x40000u);
  // Undone to the start: the loaded values, the removed block back in its
  // place with its value, the added one gone.
  recorder.History().Undo(target, 4);
  EXPECT_EQ(A(e.Dump()), loaded);
  EXPECT_EQ(v.fileType, 0x7u);
  EXPECT_EQ(v.fileOs, 0x40004u);
  EXPECT_TRUE(v.HasBlock(0x040904B0));
  EXPECT_FALSE(v.HasBlock(0x040C04E4));
  // A choice whose value is stored already is no step.
  v.SetFileType(1);
  EXPECT_FALSE(e.ChooseFileType(1));
  EXPECT_EQ(recorder.History().GetNames(true).size(), 0u);
}

TEST_F(VersionEdit, ValuesAddedAndRemovedFromTheSavedBlock) {
  std::u16string one = u"1";
  VersionStringBlock loaded;
  loaded.SetKey(0x0409, 1200);
  loaded.SetValue(u"Custom", u"kept");
  loaded.SetValue(u"Comments", u"");  // given, empty: written back as given
  VersionResource v;
  v.SetName(&one);
  v.AddStringBlock(loaded);
  VersionEditor e(v);
  auto script = [&] {
    TextBuffer text;
    v.WriteScript(text);
    return A(text.ToString());
  };
  EXPECT_NE(script().find("VALUE \"Comments\", \"\""), std::string::npos) << script();
  EXPECT_EQ(script().find("\"ProductName\""), std::string::npos);
  ASSERT_TRUE(e.SetValue(0x040904B0, u"ProductName", u"Z"));
  EXPECT_NE(script().find("VALUE \"ProductName\", \"Z\""), std::string::npos) << script();
  EXPECT_FALSE(e.SetValue(0x040904B0, u"ProductName", u"Z"));
  // Emptied values leave the block; the other keys stay.
  ASSERT_TRUE(e.SetValue(0x040904B0, u"ProductName", u""));
  ASSERT_TRUE(e.SetValue(0x040904B0, u"Comments", u""));
  ASSERT_TRUE(e.SetValue(0x040904B0, u"Custom", u""));
  const std::string s = script();
  EXPECT_EQ(s.find("\"ProductName\""), std::string::npos) << s;
  EXPECT_EQ(s.find("\"Comments\""), std::string::npos) << s;
  EXPECT_EQ(s.find("\"Custom\""), std::string::npos) << s;
  EXPECT_NE(s.find("BLOCK \"040904b0\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"Translation\", 1033, 1200"), std::string::npos) << s;
  // The standard keys' help texts; other keys have none.
  for (const char16_t* key : kStandardVersionKeys) EXPECT_NE(VersionKeyHelp(key), nullptr) << A(key);
  EXPECT_EQ(VersionKeyHelp(u"Custom"), nullptr);
}

TEST_F(VersionEdit, LanguageDialogLists) {
  const BlockChoices languages = BlockLanguageChoices([](uint16_t id, std::u16string* name) {
    if (id == 0x0409) *name = u"English (United States)";
    else if (id == 0x0407) *name = u"German (Germany)";
    else if (id == 0x0C0A) *name = u"Spanish (Spain)";
    else if (id == 0x0410) *name = u"";  // known without a name: left out
    else return false;
    return true;
  });
  ASSERT_EQ(languages.size(), 4u);
  EXPECT_EQ(languages[0].first, 0);
  EXPECT_EQ(A(languages[0].second), "Neutral");
  EXPECT_EQ(languages[1].first, 0x0407);
  EXPECT_EQ(languages[2].first, 0x0409);
  EXPECT_EQ(languages[3].first, 0x0C0A);

  // Unicode leads whatever the system lists (its default makes "040904b0");
  // the common pages are always there; the system's names win.
  const BlockChoices pages = BlockCodePageChoices(
      {{65001, u""}, {1252, u"1252  (ANSI - Latin I, system)"}, {437, u""}, {1252, u"again"}, {70000, u"too big"}});
  ASSERT_GE(pages.size(), 17u);
  EXPECT_EQ(pages[0].first, 1200);
  EXPECT_EQ(A(pages[0].second), "1200  (Unicode (UTF-16 little-endian))");
  EXPECT_EQ(pages[1].first, 0);
  auto nameOf = [&](uint16_t page) {
    for (const auto& [value, name] : pages)
      if (value == page) return A(name);
    return std::string("missing");
  };
  EXPECT_EQ(nameOf(437), "437   (Unknown)");
  EXPECT_EQ(nameOf(1252), "1252  (ANSI - Latin I, system)");
  EXPECT_EQ(nameOf(65001), "65001 (Unicode (UTF-8))");
  for (uint16_t common : {932, 936, 949, 950, 1250, 1251}) EXPECT_NE(nameOf(common), "missing") << common;
  for (size_t i = 2; i < pages.size(); ++i) EXPECT_LT(pages[i - 1].first, pages[i].first);
  // From no system pages at all the list is the same common set.
  EXPECT_EQ(BlockCodePageChoices({}).front().first, 1200);
}

namespace {

// An independent walk over a VS_VERSION_INFO: each string block's values in
// their order ("040904b0: A=x B=y") and the Translation words, one per line.
std::string VersionOutline(const std::string& d) {
  std::string out;
  auto word = [&](size_t at) -> unsigned { return at + 1 < d.size() ? uint8_t(d[at]) | uint8_t(d[at + 1]) << 8 : 0; };
  auto align = [](size_t at) { return (at + 3) & ~size_t(3); };
  // A node: its length, value length, type, key and where its value and
  // children start.
  struct Node {
    size_t start, end, value;
    unsigned valueLength, type;
    std::string key;
  };
  auto node = [&](size_t at) {
    Node n{at, at + word(at), 0, word(at + 2), word(at + 4), ""};
    size_t p = at + 6;
    while (p + 1 < d.size() && word(p)) n.key += static_cast<char>(word(p)), p += 2;
    n.value = align(p + 2);
    return n;
  };
  auto children = [&](const Node& n, size_t first) {
    std::vector<Node> list;
    for (size_t p = align(first); p + 6 <= n.end && word(p); p = align(list.back().end)) list.push_back(node(p));
    return list;
  };
  Node root = node(0);
  for (const Node& part : children(root, root.value + root.valueLength)) {
    if (part.key == "StringFileInfo") {
      for (const Node& table : children(part, part.value)) {
        out += table.key + ":";
        for (const Node& s : children(table, table.value + table.valueLength * 2)) {
          std::string text;
          for (size_t p = s.value; p + 1 < s.end && word(p); p += 2) text += static_cast<char>(word(p));
          out += " " + s.key + "=" + text;
        }
        out += "\n";
      }
    } else if (part.key == "VarFileInfo") {
      for (const Node& var : children(part, part.value)) {
        out += var.key + ":";
        for (size_t p = var.value; p + 1 < var.value + var.valueLength; p += 2) {
          char hex[8];
          std::snprintf(hex, sizeof hex, " %04x", word(p));
          out += hex;
        }
        out += "\n";
      }
    }
  }
  return out;
}

std::string VersionOutlineOf(const std::string& resPath) {
  std::string bytes, why;
  std::vector<reslist::Entry> entries;
  if (!port::ReadWholeFile(dlgtest::U(resPath), bytes) || !reslist::List(bytes, entries, why)) return "(unreadable)";
  for (const reslist::Entry& e : entries)
    if (e.type == "#16") return VersionOutline(e.data);
  return "(none)";
}

}  // namespace

// The Translation list and the VALUE lines keep the order the script gave
// (a pair without a string block of its own too), through .rc to .res, .rc
// to .rc and .res to .res: generated scripts, each judged by windres
// reading the script as written and the script Dlgsmith wrote.
TEST(VersionOrder, TranslationAndValuesKeptAsGiven) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "windres is not installed";
  const std::string dir = port::NativePath(port::FullPath(dlgtest::U("version_order")));
  std::string out;
  dlgtest::RunTool("sh", {"-c", "rm -rf '" + dir + "' && mkdir -p '" + dir + "'"}, out);
  const std::string windres = "i686-w64-mingw32-windres -I " + std::string(DLG_SOURCE) + "/include -O res -o ";
  const char* names[] = {"ProductName", "CompanyName", "FileVersion", "BuildHost", "Comments", "Zeta", "Alpha"};
  const unsigned languages[] = {0x409, 0x407, 0x804, 0x411, 0x40c};
  const unsigned pages[] = {1200, 1252, 936, 932};
  uint32_t seed = 85;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Blocks of distinct keys, in a drawn order.
    std::vector<std::pair<unsigned, unsigned>> keys;
    const size_t blocks = 1 + next(3);
    while (keys.size() < blocks) {
      std::pair<unsigned, unsigned> k{languages[next(5)], pages[next(4)]};
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    std::string rc = "#include <windows.h>\n1 VERSIONINFO\nFILEVERSION 1,2,3,4\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n";
    for (const auto& [language, page] : keys) {
      char key[16];
      std::snprintf(key, sizeof key, "%04x%04x", language, page);
      rc += std::string("    BLOCK \"") + key + "\"\n    BEGIN\n";
      std::vector<int> order{0, 1, 2, 3, 4, 5, 6};
      for (int i = 6; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[next(static_cast<uint32_t>(i) + 1)]);
      for (size_t i = 0, n = 1 + next(5); i < n; ++i)
        rc += std::string("      VALUE \"") + names[order[i]] + "\", \"v" + std::to_string(i) + "\"\n";
      rc += "    END\n";
    }
    rc += "  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\"";
    // The blocks' pairs in another drawn order, some left out, maybe one
    // without a block.
    std::vector<std::pair<unsigned, unsigned>> pairs = keys;
    for (size_t i = pairs.size(); i > 1; --i) std::swap(pairs[i - 1], pairs[next(static_cast<uint32_t>(i))]);
    if (pairs.size() > 1 && next(3) == 0) pairs.pop_back();
    if (next(2)) pairs.insert(pairs.begin() + next(static_cast<uint32_t>(pairs.size()) + 1), {0x804, 936});
    for (const auto& [language, page] : pairs) rc += ", 0x" + [](unsigned v) {
      char h[8];
      std::snprintf(h, sizeof h, "%x", v);
      return std::string(h);
    }(language) + ", " + std::to_string(page);
    rc += "\n  END\nEND\n";
    port::WriteWholeFile(dlgtest::U(dir + "/v.rc"), rc);
    ASSERT_EQ(dlgtest::RunTool("sh", {"-c", windres + dir + "/judge.res " + dir + "/v.rc"}, out), 0) << out << rc;
    const std::string expected = VersionOutlineOf(dir + "/judge.res");
    ASSERT_NE(expected.find("Translation:"), std::string::npos) << expected;
    ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", dir + "/v.rc", dir + "/ours.res"}, out), 0) << out;
    EXPECT_EQ(VersionOutlineOf(dir + "/ours.res"), expected) << rc;
    ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", dir + "/ours.res", dir + "/again.res"}, out), 0) << out;
    EXPECT_EQ(VersionOutlineOf(dir + "/again.res"), expected) << rc;
    ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", dir + "/v.rc", dir + "/ours.rc"}, out), 0) << out;
    ASSERT_EQ(dlgtest::RunTool("sh", {"-c", windres + dir + "/ours-judged.res " + dir + "/ours.rc"}, out), 0)
        << out << ReadAll(dir + "/ours.rc");
    EXPECT_EQ(VersionOutlineOf(dir + "/ours-judged.res"), expected) << ReadAll(dir + "/ours.rc");
  }
}

// The editor: a block added joins the given list at its end (once); a
// removed block's pair stays in it, as a pair without a block does; undo
// puts the list back.
TEST_F(VersionEdit, BlocksEditTheGivenTranslationList) {
  VersionResource v;
  VersionStringBlock english;
  english.SetKey(0x409, 1200);
  english.SetValue(u"ProductName", u"P");
  english.SetValue(u"CompanyName", u"C");
  v.AddStringBlock(english);
  v.SetTranslation({0x804, 936, 0x409, 1200});
  UndoRecorder recorder;
  VersionEditor e(v);
  e.SetRecorder(&recorder);
  UndoTarget target;
  auto words = [&] {
    std::string s;
    for (uint16_t w : v.TranslationWords()) s += std::to_string(w) + " ";
    return s;
  };
  // The values in the order given, then the standard keys offered empty.
  std::vector<std::string> order;
  for (const VersionItem& item : v.Items())
    if (item.kind == VersionItemKind::kText && item.present) order.push_back(A(item.name));
  EXPECT_EQ(order, (std::vector<std::string>{"ProductName", "CompanyName"}));
  EXPECT_EQ(words(), "2052 936 1033 1200 ");
  ASSERT_TRUE(e.AddBlock(0x407, 1252));
  EXPECT_EQ(words(), "2052 936 1033 1200 1031 1252 ");
  answers.answer = kIdYes;
  ASSERT_TRUE(e.RemoveBlock(0x04090000 | 1200));
  EXPECT_EQ(words(), "2052 936 1033 1200 1031 1252 ");
  ASSERT_TRUE(e.AddBlock(0x409, 1200));
  EXPECT_EQ(words(), "2052 936 1033 1200 1031 1252 ");
  recorder.History().Undo(target, 3);
  EXPECT_EQ(words(), "2052 936 1033 1200 ");
}
