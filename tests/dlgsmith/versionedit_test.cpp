// The version information editor without its window: row edits, the File
// Type choice's stored values, adding a block (a second one for the same
// language refused) and removing one after the question; the edited
// resource's script compiled by llvm-rc reads back with the same values.
#include <gtest/gtest.h>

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
