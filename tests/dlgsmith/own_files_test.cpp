// A save writes only the files its document owns: the ones its reader
// opened and the ones its saves wrote. Any other file it would replace
// (another script's resource.h or .dlg file in the same folder) is a
// user's file, asked about by name in the program (No writes nothing) and
// refused by name by the command line's conversion (exit 1, nothing
// written), in place as in another folder; one holding exactly the bytes
// the save writes is no question. Names are resolved as the compilers
// resolve them: the resource header is the file opened, however the
// include spells it; a payload named in an included file of a subfolder is
// found from the project's folder; a header included up a folder is named
// from wherever the set is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "foundation/inputlist.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

const char kUserHeader[] =
    "// identifiers of app.rc, also included by the C code\r\n#define IDD_MAIN 100\r\n#define IDC_NAME 1001\r\n"
    "#define MY_BUFFER_SIZE 4096\r\n";
const char kAppScript[] =
    "#include <windows.h>\r\n#include \"%s\"\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\n"
    "IDD_MAIN DIALOGEX 0, 0, 160, 60\r\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\r\n"
    "CAPTION \"Main\"\r\nFONT 9, \"Segoe UI\"\r\nBEGIN\r\n    EDITTEXT IDC_NAME, 7, 7, 140, 14\r\n"
    "    DEFPUSHBUTTON \"OK\", IDOK, 100, 40, 50, 14\r\nEND\r\n";

std::string AppScript(const std::string& include) {
  std::string s = kAppScript;
  s.replace(s.find("%s"), 2, include);
  return s;
}

std::string Read(const std::u16string& path) {
  std::string bytes;
  if (!port::ReadWholeFile(path, bytes)) return "(none)";
  return bytes;
}

// A fresh folder under the test's working folder.
std::u16string Fresh(const char* name) {
  const std::u16string folder = port::FullPath(port::FromUtf8(name));
  std::string out;
  dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, out);
  port::CreateFolderPath(folder);
  return folder;
}

// The command line's conversion, with the errors it logged.
struct Converted {
  int code = 0;
  std::string errors;
};
Converted Convert(const std::u16string& from, const std::u16string& to) {
  GetShellLog().Clear();
  Converted c;
  c.code = RunConversion(from, to);
  for (const auto& e : GetShellLog().Entries())
    if (e.level == kLogError) c.errors += port::ToUtf8(e.text) + "\n";
  GetShellLog().Clear();
  return c;
}

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    RegisterDialogKind();
    savedOptions_ = GetSettings().options;
    savedIncludes_ = GetSettings().includePaths;
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    GetSettings().Set(kOptGenerateDlgFiles, false);
  }
  void TearDown() override {
    GetSettings().options = savedOptions_;
    GetSettings().includePaths = savedIncludes_;
    GetShellLog().Clear();
  }
  uint32_t savedOptions_ = 0;
  std::vector<std::u16string> savedIncludes_;
};

// Answers each box with the next of its answers (Yes once they run out)
// and keeps its text.
struct Answers : MessageSink {
  std::vector<int> answers;
  std::vector<std::string> texts;
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    texts.push_back(port::ToUtf8(std::u16string(text)));
    if (answers.empty()) return kIdYes;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

}  // namespace

// Two scripts in one folder, one resource.h that only app.rc reads: saving
// the other script in place (with a header of its own, or with none)
// refuses resource.h by name and writes nothing; a resource.h holding
// exactly what that save writes is accepted; app.rc saved in place keeps
// its header byte for byte.
TEST_F(OwnFiles, AnotherScriptsHeaderIsRefusedInPlace) {
  struct Case {
    const char* what;
    std::string script;
    std::string own;  // its own header (ver.h), or none
  } cases[] = {
      {"its own header", "#include <windows.h>\r\n#include \"ver.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n IDS_VERSION \"1.0\"\r\nEND\r\n",
       "#define IDS_VERSION 900\r\n"},
      {"no header", "#include <windows.h>\r\nSTRINGTABLE\r\nBEGIN\r\n 900 \"1.0\"\r\nEND\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string f = Fresh("own_files_other");
    port::WriteWholeFile(f + u"/resource.h", kUserHeader);
    port::WriteWholeFile(f + u"/app.rc", AppScript("resource.h"));
    port::WriteWholeFile(f + u"/version.rc", c.script);
    if (!c.own.empty()) port::WriteWholeFile(f + u"/ver.h", c.own);
    const Converted refused = Convert(f + u"/version.rc", f + u"/version.rc");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.errors.find(port::ToUtf8(port::FullPath(f + u"/resource.h"))), std::string::npos)
        << refused.errors;
    EXPECT_EQ(Read(f + u"/resource.h"), kUserHeader);
    EXPECT_EQ(Read(f + u"/version.rc"), c.script);
    // app.rc in place: its own header, unchanged, stays byte for byte.
    EXPECT_EQ(Convert(f + u"/app.rc", f + u"/app.rc").code, 0);
    EXPECT_EQ(Read(f + u"/resource.h"), kUserHeader);
    // A resource.h of exactly the bytes the save writes is no one's work.
    const std::u16string ref = Fresh("own_files_ref");
    if (!c.own.empty()) port::WriteWholeFile(ref + u"/ver.h", c.own);
    port::WriteWholeFile(ref + u"/version.rc", c.script);
    ASSERT_EQ(Convert(ref + u"/version.rc", ref + u"/version.rc").code, 0);
    port::WriteWholeFile(f + u"/resource.h", Read(ref + u"/resource.h"));
    EXPECT_EQ(Convert(f + u"/version.rc", f + u"/version.rc").code, 0);
  }
}

// The resource header is the file the reader opened, however the include
// spells it: kept byte for byte (its comment and a definition no resource
// uses) when the script is saved in place unchanged.
TEST_F(OwnFiles, TheHeaderIsTheFileOpenedHoweverItIsSpelled) {
  for (const char* spelling : {"resource.h", "./resource.h", ".\\resource.h", "../app/resource.h", "..\\app\\resource.h",
                               "sub/../resource.h"}) {
    SCOPED_TRACE(spelling);
    const std::u16string f = Fresh("own_files_spelled");
    port::CreateFolderPath(f + u"/app/sub");
    port::WriteWholeFile(f + u"/app/resource.h", kUserHeader);
    port::WriteWholeFile(f + u"/app/app.rc", AppScript(spelling));
    const Converted c = Convert(f + u"/app/app.rc", f + u"/app/app.rc");
    EXPECT_EQ(c.code, 0) << c.errors;
    EXPECT_EQ(Read(f + u"/app/resource.h"), kUserHeader);
    // The script written reads back to the same resources.
    ASSERT_EQ(Convert(f + u"/app/app.rc", f + u"/app/again.res").code, 0);
  }
}

// With .dlg files on, a .dlg file the script never included is a user's
// file (another script's dialog): refused by name; one it included is its
// own; a second save in place of a set the program wrote asks nothing.
TEST_F(OwnFiles, DlgFilesTheScriptDidNotIncludeAreRefused) {
  GetSettings().Set(kOptGenerateDlgFiles, true);
  const std::string user = "// the dialog of another script in this folder\r\nIDD_MAIN DIALOGEX 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n";
  const std::u16string f = Fresh("own_files_dlg");
  port::WriteWholeFile(f + u"/resource.h", kUserHeader);
  port::WriteWholeFile(f + u"/app.rc", AppScript("resource.h"));
  port::WriteWholeFile(f + u"/IDD_MAIN.dlg", user);
  const Converted refused = Convert(f + u"/app.rc", f + u"/app.rc");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.errors.find("IDD_MAIN.dlg"), std::string::npos) << refused.errors;
  EXPECT_EQ(Read(f + u"/IDD_MAIN.dlg"), user);
  EXPECT_EQ(Read(f + u"/app.rc"), AppScript("resource.h"));
  // Without it the save writes the dialog's file; saved again, that file
  // (now included by the script) is the document's own.
  port::RemoveFile(f + u"/IDD_MAIN.dlg");
  ASSERT_EQ(Convert(f + u"/app.rc", f + u"/app.rc").code, 0);
  EXPECT_NE(Read(f + u"/IDD_MAIN.dlg"), "(none)");
  EXPECT_EQ(Convert(f + u"/app.rc", f + u"/app.rc").code, 0);
}

// In the program the same rule asks, naming the file: No writes nothing,
// Yes replaces. A set the document wrote by Save As is its own: saved
// again there, nothing is asked.
TEST_F(OwnFiles, TheProgramAsksAboutAnotherScriptsHeader) {
  const std::u16string f = Fresh("own_files_window");
  port::WriteWholeFile(f + u"/resource.h", kUserHeader);
  const std::string script = "#include <windows.h>\r\nSTRINGTABLE\r\nBEGIN\r\n 900 \"1.0\"\r\nEND\r\n";
  port::WriteWholeFile(f + u"/version.rc", script);
  SetConversionMode(true);
  ASSERT_TRUE(OpenDocument(f + u"/version.rc"));
  SetConversionMode(false);
  Answers sink;
  SetMessageSink(&sink);
  sink.answers = {kIdNo};
  EXPECT_FALSE(SaveDocument(false));
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_NE(sink.texts[0].find(port::ToUtf8(port::FullPath(f + u"/resource.h"))), std::string::npos) << sink.texts[0];
  EXPECT_EQ(Read(f + u"/resource.h"), kUserHeader);
  EXPECT_EQ(Read(f + u"/version.rc"), script);
  // Save As into a fresh folder, then in place there: no question.
  const std::u16string out = Fresh("own_files_window_out");
  sink.texts.clear();
  EXPECT_TRUE(SaveDocumentAs(out + u"/version.rc"));
  EXPECT_TRUE(SaveDocument(false));
  EXPECT_TRUE(sink.texts.empty()) << sink.texts[0];
  SetMessageSink(nullptr);
  GetDocument().saved = true;
  SetConversionMode(true);
  CloseDocument();
  SetConversionMode(false);
}

// A header included up a folder, the set written at another depth (and at
// the same depth): the header written names it from its new place, as do
// the headers copied along, so that the set reads back to the same .res and
// windres builds it there.
TEST_F(OwnFiles, HeadersIncludedUpAFolderAreNamedFromTheNewPlace) {
  const std::u16string f = Fresh("own_files_depth");
  port::CreateFolderPath(f + u"/shared");
  port::CreateFolderPath(f + u"/doc/sub");
  port::WriteWholeFile(f + u"/shared/ids0.h", "#define IDS_ZERO 300\r\n");
  port::WriteWholeFile(f + u"/shared/ids1.h", "#define IDS_ONE 301\r\n");
  port::WriteWholeFile(f + u"/doc/resource.h",
                       "// the user's header\r\n#define IDS_HELLO 200\r\n#include \"../shared/ids0.h\"\r\n"
                       "#include \"sub/ids2.h\"\r\n");
  port::WriteWholeFile(f + u"/doc/sub/ids2.h", "#define IDS_TWO 302\r\n#include \"../../shared/ids1.h\"\r\n");
  port::WriteWholeFile(f + u"/doc/app.rc", "#include <windows.h>\r\n#include \"resource.h\"\r\nLANGUAGE 9, 1\r\n"
                                           "STRINGTABLE\r\nBEGIN\r\n IDS_HELLO \"Hello\"\r\n IDS_ZERO \"Zero\"\r\n"
                                           " IDS_ONE \"One\"\r\n IDS_TWO \"Two\"\r\nEND\r\n");
  ASSERT_EQ(Convert(f + u"/doc/app.rc", f + u"/doc.res").code, 0);
  const std::string res = Read(f + u"/doc.res");
  for (const char* to : {"out/v2", "out/v2/v3", "same", "."}) {
    SCOPED_TRACE(to);
    const std::u16string at = f + u"/" + port::FromUtf8(to);
    port::CreateFolderPath(at);
    const Converted saved = Convert(f + u"/doc/app.rc", at + u"/app.rc");
    ASSERT_EQ(saved.code, 0) << saved.errors;
    ASSERT_EQ(Convert(at + u"/app.rc", at + u"/app.res").code, 0) << Read(at + u"/resource.h");
    EXPECT_EQ(Read(at + u"/app.res"), res);
    if (dlgtest::HaveTool("i686-w64-mingw32-windres")) {
      std::string out;
      EXPECT_EQ(dlgtest::RunTool("/bin/sh", {"-c", "cd '" + port::NativePath(at) + "' && i686-w64-mingw32-windres -I " +
                                                       std::string(DLG_SOURCE) + "/include -O res -o w.res app.rc 2>&1"},
                                 out),
                0)
          << out;
    }
  }
  // The user's header at its own place is as it was.
  EXPECT_EQ(Read(f + u"/doc/sub/ids2.h"), "#define IDS_TWO 302\r\n#include \"../../shared/ids1.h\"\r\n");
}

// A payload named in an included file of a subfolder is found as the
// compilers find it, from the project's folder (not beside the included
// file), and the list of what the read opened names that file.
TEST_F(OwnFiles, PayloadsNamedInIncludedFilesAreFoundFromTheProject) {
  const std::u16string f = Fresh("own_files_payload");
  port::CreateFolderPath(f + u"/res");
  port::WriteWholeFile(f + u"/app.rc", "#include <windows.h>\r\nSTRINGTABLE\r\nBEGIN\r\n  1 \"one\"\r\nEND\r\n"
                                       "#include \"res/app.rc2\"\r\n");
  port::WriteWholeFile(f + u"/res/app.rc2", "1 24 \"res/app.manifest\"\r\n2 RCDATA \"data.bin\"\r\n");
  port::WriteWholeFile(f + u"/res/app.manifest", "<assembly manifestVersion=\"1.0\"/>\r\n");
  port::WriteWholeFile(f + u"/data.bin", "project data");
  port::WriteWholeFile(f + u"/res/data.bin", "beside the included file");
  ASSERT_EQ(Convert(f + u"/app.rc", f + u"/app.res").code, 0);
  const std::string list = Read(InputListPath(f + u"/app.res"));
  EXPECT_NE(list.find("res\\app.manifest\n"), std::string::npos) << list;
  EXPECT_NE(list.find("own_files_payload\\data.bin\n"), std::string::npos) << list;
  EXPECT_EQ(list.find("res\\data.bin"), std::string::npos) << list;
  const std::string ours = Read(f + u"/app.res");
  EXPECT_NE(ours.find("project data"), std::string::npos);
  if (dlgtest::HaveTool("i686-w64-mingw32-windres") && dlgtest::HaveTool("llvm-rc")) {
    std::string out;
    const std::string dir = port::NativePath(f), inc = std::string(DLG_SOURCE) + "/include";
    ASSERT_EQ(dlgtest::RunTool("/bin/sh", {"-c", "cd '" + dir + "' && i686-w64-mingw32-windres -I " + inc +
                                                     " -O res -o w.res app.rc && llvm-rc /I " + inc +
                                                     " /FO l.res app.rc 2>&1"},
                               out),
              0)
        << out;
    // Each compiler built the same two payloads.
    for (const char* res : {"/w.res", "/l.res"}) {
      const std::string theirs = Read(f + port::FromUtf8(res));
      EXPECT_NE(theirs.find("project data"), std::string::npos) << res;
      EXPECT_EQ(theirs.find("beside the included file"), std::string::npos) << res;
      EXPECT_NE(theirs.find("manifestVersion"), std::string::npos) << res;
    }
    EXPECT_EQ(ours.find("beside the included file"), std::string::npos);
    EXPECT_NE(ours.find("manifestVersion"), std::string::npos);
  }
  // A file only beside the included file: refused, as the compilers refuse it.
  port::RemoveFile(f + u"/data.bin");
  EXPECT_EQ(Convert(f + u"/app.rc", f + u"/app2.res").code, 1);
}
