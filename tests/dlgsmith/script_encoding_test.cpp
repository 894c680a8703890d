// Saving a script keeps what was read: a UTF-8 script stays UTF-8 with its
// code-page pragma, a script written in the ANSI code page names that code
// page so that it reads back as written, and a character the chosen
// encoding cannot hold stops the save with a message and exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "dialog_lister.h"
#include "dlgsmith/model/textfile.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;
using dlgtest::U;
using dlg::IsValidUtf8;
using dlg::ScriptTextEncoding;

// 一 (U+4E00) is D2 BB in GBK, which is also valid UTF-8 (U+04BB): a GBK
// script without a mark would be misread.
const char kUtf8Script[] =
    "#pragma code_page(65001)\n"
    "LANGUAGE 4, 2\n"
    "STRINGTABLE\nBEGIN\n  1 \"\xE4\xB8\x80\"\n  2 \"\xE8\xAE\xBE\xE7\xBD\xAE \xC3\xA9\"\nEND\n"
    "1 MENU\nBEGIN\n  MENUITEM \"\xE6\x96\x87\xE4\xBB\xB6\", 100\nEND\n";

class ScriptEncoding : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = port::NativePath(port::FullPath(u"encoding_e2e"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_ + "/a"));
    port::CreateFolderPath(U(dir_ + "/b"));
    port::CreateFolderPath(U(dir_ + "/c"));
  }
  int Convert(const std::string& in, const std::string& out, std::string& messages) {
    return RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages);
  }
  std::string Listing(const std::string& path) { return dlglist::ListingWithDialogs(ReadAll(path)); }
  std::string dir_;
};

TEST_F(ScriptEncoding, Utf8ScriptStaysUtf8WithItsPragma) {
  std::string messages, out;
  port::WriteWholeFile(U(dir_ + "/in.rc"), kUtf8Script);
  ASSERT_EQ(Convert(dir_ + "/in.rc", dir_ + "/in.res", messages), 0) << messages;
  ASSERT_EQ(Convert(dir_ + "/in.rc", dir_ + "/a/out.rc", messages), 0) << messages;
  std::string written = ReadAll(dir_ + "/a/out.rc");
  EXPECT_NE(written.find("#pragma code_page(65001)"), std::string::npos) << written;
  EXPECT_NE(written.find("\"\xE4\xB8\x80\""), std::string::npos) << written;
  EXPECT_TRUE(IsValidUtf8(written));
  ASSERT_EQ(Convert(dir_ + "/a/out.rc", dir_ + "/a/back.res", messages), 0) << messages;
  EXPECT_EQ(Listing(dir_ + "/in.res"), Listing(dir_ + "/a/back.res"));
  if (HaveTool("llvm-rc")) {
    ASSERT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-c", "65001", "-fo", dir_ + "/a/llvm.res", "--", dir_ + "/a/out.rc"}, out), 0) << out;
    EXPECT_EQ(Listing(dir_ + "/in.res"), Listing(dir_ + "/a/llvm.res"));
  }
}

TEST_F(ScriptEncoding, AnsiScriptNamesItsCodePageAndReadsBack) {
  std::string messages;
  port::WriteWholeFile(U(dir_ + "/in.rc"), kUtf8Script);
  ASSERT_EQ(Convert(dir_ + "/in.rc", dir_ + "/in.res", messages), 0) << messages;
  // From a .res the configured encoding (ANSI, code page 936 here) applies.
  ASSERT_EQ(Convert(dir_ + "/in.res", dir_ + "/b/out.rc", messages), 0) << messages;
  std::string written = ReadAll(dir_ + "/b/out.rc");
  EXPECT_NE(written.find("#pragma code_page(936)"), std::string::npos) << written;
  EXPECT_NE(written.find("\"\xD2\xBB\""), std::string::npos);
  ASSERT_EQ(Convert(dir_ + "/b/out.rc", dir_ + "/b/back.res", messages), 0) << messages;
  EXPECT_EQ(Listing(dir_ + "/in.res"), Listing(dir_ + "/b/back.res"));
  // The same bytes without the pragma would be taken for UTF-8.
  bool pragma = false, marked = false;
  EXPECT_EQ(ScriptTextEncoding("1 \"\xD2\xBB\"\n", &pragma, &marked), 2);
  EXPECT_EQ(ScriptTextEncoding("// x\n#pragma code_page(936)\n1 \"\xD2\xBB\"\n", &pragma, &marked), 0);
  EXPECT_TRUE(pragma);
  EXPECT_EQ(ScriptTextEncoding("  #pragma  code_page ( 65001 )\n\xD2\xBB", &pragma, &marked), 2);
  EXPECT_TRUE(pragma);
  EXPECT_EQ(ScriptTextEncoding("#pragma code_page(DEFAULT)\n\xC3\xA9", &pragma, &marked), 0);
  EXPECT_EQ(ScriptTextEncoding("\xEF\xBB\xBF#pragma code_page(936)\n", &pragma, &marked), 2);
  EXPECT_TRUE(marked);
  EXPECT_FALSE(pragma);
}

// A narrow string's numeric escape means a byte of the code page a script
// names. A script saved under a code page it did not name (here UTF-8 text
// without a pragma, saved with "#pragma code_page(65001)") writes a narrow
// text with an escape above 7Fh as a wide one, whose escape means the
// character Dlgsmith read; escapes below 80h and 7-bit texts stay narrow.
TEST_F(ScriptEncoding, NarrowEscapesKeepTheirCharactersUnderANewCodePage) {
  std::string messages, out;
  port::WriteWholeFile(U(dir_ + "/esc.rc"), "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n  1 \"Caf\xC3\xA9\"\n"
                                            "  2 \"\\251 Example\"\n  3 \"\\101\\x42 C\"\n  4 L\"\\x263A\"\nEND\n");
  ASSERT_EQ(Convert(dir_ + "/esc.rc", dir_ + "/esc.res", messages), 0) << messages;
  ASSERT_EQ(Convert(dir_ + "/esc.rc", dir_ + "/a/esc.rc", messages), 0) << messages;
  std::string written = ReadAll(dir_ + "/a/esc.rc");
  // The escape the code page read goes out as the text UTF-8 holds.
  for (const char* text : {"#pragma code_page(65001)", "\"\xC2\xA9 Example\"", " \"\\101\\x42 C\"", "L\"\\x263A\""})
    EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
  ASSERT_EQ(Convert(dir_ + "/a/esc.rc", dir_ + "/a/back.res", messages), 0) << messages;
  EXPECT_EQ(Listing(dir_ + "/esc.res"), Listing(dir_ + "/a/back.res"));
  if (HaveTool("llvm-rc")) {
    ASSERT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-c", "65001", "-fo", dir_ + "/a/llvm.res", "--",
                               dir_ + "/a/esc.rc"},
                      out),
              0)
        << out << written;
    EXPECT_EQ(Listing(dir_ + "/esc.res"), Listing(dir_ + "/a/llvm.res"));
  }
}

// A string the ANSI code page cannot hold is written as escapes that read
// back; a name cannot be, and stops the save with a message and exit code 1.
TEST_F(ScriptEncoding, CharacterTheCodePageCannotHoldIsAnError) {
  std::string messages;
  // Thai KO KAI (U+0E01) is not in GBK.
  port::WriteWholeFile(U(dir_ + "/thai.rc"), "#pragma code_page(65001)\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n"
                                             "  1 \"\xE0\xB8\x81\"\nEND\n");
  ASSERT_EQ(Convert(dir_ + "/thai.rc", dir_ + "/thai.res", messages), 0) << messages;
  ASSERT_EQ(Convert(dir_ + "/thai.res", dir_ + "/c/out.rc", messages), 0) << messages;
  EXPECT_NE(ReadAll(dir_ + "/c/out.rc").find("L\"\\x0E01\""), std::string::npos) << ReadAll(dir_ + "/c/out.rc");
  ASSERT_EQ(Convert(dir_ + "/c/out.rc", dir_ + "/c/back.res", messages), 0) << messages;
  EXPECT_EQ(Listing(dir_ + "/thai.res"), Listing(dir_ + "/c/back.res"));
  port::WriteWholeFile(U(dir_ + "/name.rc"), "#pragma code_page(65001)\nLANGUAGE 9, 1\n\"\xE0\xB8\x81\" MENU\nBEGIN\n"
                                             "  MENUITEM \"x\", 100\nEND\n");
  ASSERT_EQ(Convert(dir_ + "/name.rc", dir_ + "/name.res", messages), 0) << messages;
  // The first save's header: the conversion replaces no file of another folder.
  port::RemoveFile(U(dir_ + "/c/resource.h"));
  EXPECT_EQ(Convert(dir_ + "/name.res", dir_ + "/c/name.rc", messages), 1) << messages;
  EXPECT_NE(messages.find("cannot hold the character"), std::string::npos) << messages;
  EXPECT_NE(messages.find("U+0E01"), std::string::npos) << messages;
  EXPECT_FALSE(port::FileExists(U(dir_ + "/c/name.rc")));
  // Kept in UTF-8, the script it came from saves.
  ASSERT_EQ(Convert(dir_ + "/name.rc", dir_ + "/c/again.rc", messages), 0) << messages;
  EXPECT_NE(ReadAll(dir_ + "/c/again.rc").find("\xE0\xB8\x81"), std::string::npos);
}

TEST(Utf8Validity, RejectsWhatUtf8DoesNotAllow) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xE4\xB8\x80", true},
      {"\xEF\xBF\xBD", true},
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xC0\x80", false},             // overlong NUL
      {"\xC1\xBF", false},             // overlong
      {"\xE0\x80\xAF", false},         // overlong
      {"\xF0\x80\x80\xAF", false},     // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\x80", false},
      {"\xE4\xB8", false},
      {"\xD2\xBB\xD2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
