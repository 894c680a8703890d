// The version information editor without its window: row edits, the File
// Type choice's stored values, adding a block (a second one for the same
// language refused) and removing one after the question; the edited
// resource's script compiled by llvm-rc reads back with the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlgsmith/editors/core/edit/versionedit.h"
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
  const char* names[] = {"Debug", "Patched", "Pre-Release", "Private Build", "Special Build"};
  for (int choice = 0; choice < 5; ++choice) {
    ASSERT_TRUE(e.ChooseFileType(choice));
    EXPECT_EQ(v.Items()[4].choice, choice);
    EXPECT_EQ(A(v.Items()[4].value), names[choice]);
  }
  EXPECT_EQ(FileTypeOfChoice(0), 1u);
  // A loaded value without a choice of its own stays while the row is untouched.
  v.SetFileType(0x7);
  EXPECT_EQ(v.fileType, 0x7u);
  EXPECT_EQ(A(v.Items()[4].value), "Debug");
  ASSERT_TRUE(e.ChooseOperatingSystem(4));
  EXPECT_EQ(v.fileOs, 4u);
  EXPECT_FALSE(e.ChooseOperatingSystem(9));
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
