// Save As of a script into a folder that already holds files of the names
// its payloads and .dlg files take: each one that is not the payload's own
// file is asked about before anything is written, as the header is; No
// keeps every file as it was and writes nothing, Yes replaces it. In the
// script's own folder, its own payloads are no question.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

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

class SaveAsReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    RegisterDialogKind();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    savedOptions_ = GetSettings().options;
    GetSettings().Set(kOptGenerateDlgFiles, false);
    folder_ = port::FullPath(u"saveas_replace");
    std::string out;
    dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, out);
    port::CreateFolderPath(folder_ + u"/app");
    port::CreateFolderPath(folder_ + u"/out");
    port::WriteWholeFile(Path(u"app/app.rc"),
                         "#include \"resource.h\"\r\nIDR_PAGE HTML \"page.html\"\r\nIDR_KEEP HTML \"keep.html\"\r\n"
                         "IDD_ONE DIALOGEX 0, 0, 100, 50\r\nBEGIN\r\nEND\r\n");
    port::WriteWholeFile(Path(u"app/resource.h"), "#define IDR_PAGE 200\r\n#define IDR_KEEP 201\r\n"
                                                  "#define IDD_ONE 100\r\n");
    port::WriteWholeFile(Path(u"app/page.html"), "page payload");
    port::WriteWholeFile(Path(u"app/keep.html"), "keep payload");
    ASSERT_TRUE(OpenDocument(Path(u"app/app.rc")));
    SetConversionMode(false);
    SetMessageSink(&sink_);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().saved = true;
    SetConversionMode(true);
    CloseDocument();
    SetConversionMode(false);
    GetSettings().options = savedOptions_;
  }
  std::u16string Path(const std::u16string& name) { return folder_ + u"/" + name; }
  std::string Read(const std::u16string& name) {
    std::string bytes;
    if (!port::ReadWholeFile(Path(name), bytes)) return "(none)";
    return bytes;
  }
  // The questions asked, by the file they name (its name only).
  std::vector<std::string> Asked() {
    std::vector<std::string> files;
    for (const std::string& t : sink_.texts) {
      const size_t end = t.find(" file already exists.");
      if (end == std::string::npos) continue;
      const size_t start = t.find_last_of("\\/", end);
      files.push_back(t.substr(start + 1, end - start - 1));
    }
    return files;
  }
  Answers sink_;
  std::u16string folder_;
  uint32_t savedOptions_ = 0;
};

}  // namespace

TEST_F(SaveAsReplace, NoToAPayloadKeepsEveryFileAndWritesNothing) {
  port::WriteWholeFile(Path(u"out/page.html"), "USER OWN PAGE");
  sink_.answers = {kIdNo};
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(Read(u"out/page.html"), "USER OWN PAGE");
  EXPECT_EQ(Read(u"out/y.rc"), "(none)");
  EXPECT_EQ(Read(u"out/keep.html"), "(none)");
  EXPECT_EQ(Read(u"out/resource.h"), "(none)");
}

TEST_F(SaveAsReplace, YesReplacesAndTheHeaderIsAskedAsBefore) {
  port::WriteWholeFile(Path(u"out/page.html"), "USER OWN PAGE");
  port::WriteWholeFile(Path(u"out/keep.html"), "keep payload");
  port::WriteWholeFile(Path(u"out/resource.h"), "// user's own\r\n");
  // keep.html (a file of the same bytes is still another file), page.html,
  // then the header.
  sink_.answers = {kIdYes, kIdYes, kIdYes};
  EXPECT_TRUE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_EQ(Asked(), (std::vector<std::string>{"keep.html", "page.html", "resource.h"}));
  EXPECT_EQ(Read(u"out/page.html"), "page payload");
  EXPECT_NE(Read(u"out/y.rc"), "(none)");
  // Saved again beside itself: its payloads are its own now; the header's
  // No still stops the save.
  sink_.texts.clear();
  sink_.answers = {kIdNo};
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/z.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"resource.h"});
  EXPECT_EQ(Read(u"out/z.rc"), "(none)");
}

TEST_F(SaveAsReplace, TheScriptsOwnFolderAsksNothingOfItsPayloads) {
  port::WriteWholeFile(Path(u"app/resource.h"), "#define IDR_PAGE 200\r\n#define IDR_KEEP 201\r\n"
                                                "#define IDD_ONE 100\r\n");
  sink_.answers = {kIdYes};
  EXPECT_TRUE(SaveDocumentAs(Path(u"app/second.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"resource.h"});
  EXPECT_EQ(Read(u"app/page.html"), "page payload");
}

TEST_F(SaveAsReplace, DlgFilesInAnotherFolderAreAskedAbout) {
  GetSettings().Set(kOptGenerateDlgFiles, true);
  port::WriteWholeFile(Path(u"out/IDD_ONE.dlg"), "// USER OWN DLG keep me\r\n");
  sink_.answers = {kIdNo};
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"IDD_ONE.dlg"});
  EXPECT_EQ(Read(u"out/IDD_ONE.dlg"), "// USER OWN DLG keep me\r\n");
  EXPECT_EQ(Read(u"out/y.rc"), "(none)");
  sink_.texts.clear();
  sink_.answers = {kIdYes};
  EXPECT_TRUE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"IDD_ONE.dlg"});
  EXPECT_NE(Read(u"out/IDD_ONE.dlg").find("IDD_ONE"), std::string::npos);
}

// Conversion mode within the program asks nothing and replaces.
TEST_F(SaveAsReplace, ConversionAsksNothing) {
  port::WriteWholeFile(Path(u"out/page.html"), "USER OWN PAGE");
  SetConversionMode(true);
  EXPECT_TRUE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(Read(u"out/page.html"), "page payload");
}

// The command line cannot ask: a conversion into another folder that would
// replace the header or a payload file of other bytes there refuses, names
// them, and writes nothing. A copy of the payload's own file is no loss.
TEST(ConvertReplace, CommandLineRefusesToReplaceFilesOfAnotherFolder) {
  const std::u16string folder = port::FullPath(u"convert_replace");
  std::string out;
  dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, out);
  port::CreateFolderPath(folder + u"/src");
  port::CreateFolderPath(folder + u"/dst");
  const std::string root = port::NativePath(folder);
  port::WriteWholeFile(folder + u"/src/a.rc", "#include \"resource.h\"\r\nIDR_PAGE HTML \"page.html\"\r\n"
                                              "IDR_KEEP HTML \"keep.html\"\r\n");
  port::WriteWholeFile(folder + u"/src/resource.h", "#define IDR_PAGE 200\r\n#define IDR_KEEP 201\r\n");
  port::WriteWholeFile(folder + u"/src/page.html", "page payload");
  port::WriteWholeFile(folder + u"/src/keep.html", "keep payload");
  port::WriteWholeFile(folder + u"/dst/keep.html", "keep payload");
  port::WriteWholeFile(folder + u"/dst/page.html", "USER OWN PAGE");
  port::WriteWholeFile(folder + u"/dst/resource.h", "#define MY_OWN 5\r\n");
  EXPECT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/src/a.rc", root + "/dst/a.rc"}, out), 1) << out;
  EXPECT_NE(out.find("resource.h"), std::string::npos) << out;
  EXPECT_NE(out.find("page.html"), std::string::npos) << out;
  EXPECT_EQ(out.find("keep.html"), std::string::npos) << out;
  std::string bytes;
  EXPECT_TRUE(port::ReadWholeFile(folder + u"/dst/resource.h", bytes) && bytes == "#define MY_OWN 5\r\n") << bytes;
  EXPECT_TRUE(port::ReadWholeFile(folder + u"/dst/page.html", bytes) && bytes == "USER OWN PAGE") << bytes;
  EXPECT_FALSE(port::FileExists(folder + u"/dst/a.rc"));
  // Without them the conversion goes through; in place it replaces nothing it asks about.
  port::RemoveFile(folder + u"/dst/resource.h");
  port::RemoveFile(folder + u"/dst/page.html");
  EXPECT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/src/a.rc", root + "/dst/a.rc"}, out), 0) << out;
  EXPECT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/dst/a.rc", root + "/dst/a.rc"}, out), 0) << out;
}

// A script whose header includes another header, converted into another
// folder: the included header (and what it includes) goes along, so that
// the set written reads back and compiles there; the conversion asks
// nothing.
TEST(ConvertReplace, HeadersTheHeaderIncludesGoAlong) {
  const std::u16string folder = port::FullPath(u"convert_headers");
  std::string out;
  dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, out);
  port::CreateFolderPath(folder + u"/src/sub");
  port::CreateFolderPath(folder + u"/dst");
  const std::string root = port::NativePath(folder);
  port::WriteWholeFile(folder + u"/src/app.rc", "#include \"resource.h\"\r\nLANGUAGE 9, 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
                                                " IDS_HELLO \"Hello\"\r\n IDS_BYE \"Bye\"\r\n IDS_DEEP \"Deep\"\r\nEND\r\n");
  port::WriteWholeFile(folder + u"/src/resource.h", "#define IDS_BYE 2\r\n#include \"sub/ids2.h\"\r\n");
  port::WriteWholeFile(folder + u"/src/sub/ids2.h", "#define IDS_HELLO 1\r\n#include \"deep.h\"\r\n");
  port::WriteWholeFile(folder + u"/src/sub/deep.h", "#define IDS_DEEP 3\r\n");
  ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/src/app.rc", root + "/src.res"}, out), 0) << out;
  ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/src/app.rc", root + "/dst/app.rc"}, out), 0) << out;
  EXPECT_EQ(out.find("Do you want"), std::string::npos) << out;
  std::string bytes;
  EXPECT_TRUE(port::ReadWholeFile(folder + u"/dst/sub/ids2.h", bytes)) << out;
  EXPECT_TRUE(port::ReadWholeFile(folder + u"/dst/sub/deep.h", bytes)) << out;
  ASSERT_EQ(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", root + "/dst/app.rc", root + "/dst.res"}, out), 0) << out;
  EXPECT_EQ(ReadAll(root + "/dst.res"), ReadAll(root + "/src.res"));
  if (dlgtest::HaveTool("i686-w64-mingw32-windres"))
    EXPECT_EQ(dlgtest::RunTool("/bin/sh", {"-c", "cd '" + root + "/dst' && i686-w64-mingw32-windres -I " +
                                                     std::string(DLG_SOURCE) + "/include -O res -o w.res app.rc 2>&1"},
                               out),
              0)
        << out;
}

// Every file of the set a conversion writes into another folder (the
// header, a payload, a .dlg file, the headers the header includes at each
// depth) may already be there. The user's own file of that name is refused,
// naming it, and nothing is written (no folder either); a file of exactly
// the bytes the conversion writes (its own earlier output) is no one
// else's work and is accepted. The file system decides what is one file:
// a folder reached by another spelling of the source's own is no other
// folder.
TEST(ConvertReplace, EveryFileOfTheSetIsRefusedOrAcceptedAlike) {
  InitializeDlgsmith();
  RegisterDialogKind();
  const uint32_t savedOptions = GetSettings().options;
  const std::vector<std::u16string> savedIncludes = GetSettings().includePaths;
  GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
  GetSettings().Set(kOptGenerateDlgFiles, true);
  const std::u16string folder = port::FullPath(u"convert_every_file");
  std::string out;
  dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, out);
  port::CreateFolderPath(folder + u"/src/sub");
  port::WriteWholeFile(folder + u"/src/app.rc", "#include \"resource.h\"\r\nIDR_PAGE HTML \"page.html\"\r\n"
                                                "IDD_ONE DIALOGEX 0, 0, 100, 50\r\nBEGIN\r\n"
                                                " PUSHBUTTON \"Two\", IDC_TWO, 5, 5, 50, 14\r\n"
                                                " PUSHBUTTON \"Three\", IDC_THREE, 5, 25, 50, 14\r\nEND\r\n");
  port::WriteWholeFile(folder + u"/src/resource.h", "#define IDR_PAGE 200\r\n#define IDD_ONE 100\r\n"
                                                    "#include \"ids2.h\"\r\n");
  port::WriteWholeFile(folder + u"/src/ids2.h", "#define IDC_TWO 1002\r\n#include \"sub/ids3.h\"\r\n");
  port::WriteWholeFile(folder + u"/src/sub/ids3.h", "#define IDC_THREE 1003\r\n");
  port::WriteWholeFile(folder + u"/src/page.html", "page payload");
  // The files of a folder (paths below it, '/'), with their bytes.
  auto files = [](const std::u16string& at) {
    std::map<std::string, std::string> found;
    std::vector<std::pair<std::string, std::string>> pending = {{"", port::NativePath(at)}};
    while (!pending.empty()) {
      const auto [prefix, native] = pending.back();
      pending.pop_back();
      std::vector<port::FolderEntry> entries;
      if (!port::ListFolder(port::FromUtf8(native), entries)) continue;
      for (const auto& e : entries) {
        const std::string name = port::ToUtf8(e.name);
        if (e.facts.isFolder) {
          pending.push_back({prefix + name + "/", native + "/" + name});
          continue;
        }
        std::string bytes;
        port::ReadWholeFile(port::FromUtf8(native + "/" + name), bytes);
        found[prefix + name] = bytes;
      }
    }
    return found;
  };
  auto convert = [&](const std::u16string& to) {
    GetShellLog().Clear();
    const int code = RunConversion(folder + u"/src/app.rc", to + u"/app.rc");
    std::string errors;
    for (const auto& e : GetShellLog().Entries())
      if (e.level == kLogError) errors += port::ToUtf8(e.text) + "\n";
    return std::make_pair(code, errors);
  };
  ASSERT_EQ(convert(folder + u"/ref").first, 0);
  const std::map<std::string, std::string> set = files(folder + u"/ref");
  for (const char* name : {"app.rc", "resource.h", "page.html", "IDD_ONE.dlg", "ids2.h", "sub/ids3.h"})
    EXPECT_EQ(set.count(name), 1u) << name;
  for (const auto& [name, bytes] : set) {
    if (name == "app.rc") continue;  // the target the user names
    SCOPED_TRACE(name);
    const std::u16string dst = folder + u"/dst";
    dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(dst)}, out);
    port::CreateFolderPath(FolderOf(dst + u"/" + port::FromUtf8(name)));
    const std::string own = "/* the user's own " + name + " */\r\n#define IDC_TWO 999\r\n";
    port::WriteWholeFile(dst + u"/" + port::FromUtf8(name), own);
    const auto [code, errors] = convert(dst);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find(port::ToUtf8(port::FullPath(dst + u"/" + port::FromUtf8(name)))), std::string::npos)
        << errors;
    EXPECT_EQ(files(dst), (std::map<std::string, std::string>{{name, own}}));
    std::vector<port::FolderEntry> left;
    port::ListFolder(dst, left);
    EXPECT_EQ(left.size(), 1u) << "a folder made for the set is left";
    // The conversion's own bytes there: accepted, the whole set written.
    port::WriteWholeFile(dst + u"/" + port::FromUtf8(name), bytes);
    EXPECT_EQ(convert(dst).first, 0);
    EXPECT_EQ(files(dst), set);
  }
  // The same conversion again into its own output: the same files.
  const auto again = convert(folder + u"/ref");
  EXPECT_EQ(again.first, 0) << again.second;
  EXPECT_EQ(files(folder + u"/ref"), set);
  // Into the source's own folder by another spelling (a link to it): the
  // files there are the document's own, replaced without a word.
  std::error_code failed;
  std::filesystem::create_directory_symlink(port::NativePath(folder + u"/src"), port::NativePath(folder + u"/link"),
                                            failed);
  ASSERT_FALSE(failed);
  const auto linked = convert(folder + u"/link");
  EXPECT_EQ(linked.first, 0) << linked.second;
  GetSettings().options = savedOptions;
  GetSettings().includePaths = savedIncludes;
  GetShellLog().Clear();
}

// Save As in the program asks about a header the script's header includes
// when the folder already holds another file of its name (No writes
// nothing, Yes replaces it); a copy of the same bytes is no question.
TEST_F(SaveAsReplace, AHeaderTheHeaderIncludesIsAskedAbout) {
  port::WriteWholeFile(Path(u"app/resource.h"), "#define IDR_PAGE 200\r\n#define IDR_KEEP 201\r\n"
                                                "#include \"ids2.h\"\r\n");
  port::WriteWholeFile(Path(u"app/ids2.h"), "#define IDD_ONE 100\r\n");
  SetConversionMode(true);
  ASSERT_TRUE(OpenDocument(Path(u"app/app.rc")));
  SetConversionMode(false);
  port::WriteWholeFile(Path(u"out/ids2.h"), "#define IDD_ONE 999\r\n");
  // Yes to the question of several include files, No to ids2.h.
  sink_.answers = {kIdYes, kIdNo};
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"ids2.h"});
  EXPECT_EQ(Read(u"out/ids2.h"), "#define IDD_ONE 999\r\n");
  EXPECT_EQ(Read(u"out/y.rc"), "(none)");
  EXPECT_EQ(Read(u"out/resource.h"), "(none)");
  sink_.texts.clear();
  port::WriteWholeFile(Path(u"out/ids2.h"), "#define IDD_ONE 100\r\n");
  EXPECT_TRUE(SaveDocumentAs(Path(u"out/y.rc")));
  EXPECT_TRUE(Asked().empty());
  sink_.texts.clear();
  port::CreateFolderPath(Path(u"out2"));
  port::WriteWholeFile(Path(u"out2/ids2.h"), "#define IDD_ONE 999\r\n");
  ASSERT_TRUE(port::FileExists(Path(u"out2/ids2.h")));
  sink_.answers = {kIdYes};
  EXPECT_TRUE(SaveDocumentAs(Path(u"out2/y.rc")));
  EXPECT_EQ(Asked(), std::vector<std::string>{"ids2.h"});
  EXPECT_EQ(Read(u"out2/ids2.h"), "#define IDD_ONE 100\r\n");
}

// A refused image write is told in a box with the program's title.
TEST_F(SaveAsReplace, RefusedImageWriteBoxHasTheProgramsTitle) {
  struct Captions : MessageSink {
    std::vector<std::u16string> captions;
    int Show(std::u16string_view, std::u16string_view caption, unsigned) override {
      captions.emplace_back(caption);
      return kIdOk;
    }
  } captions;
  SetMessageSink(&captions);
  port::WriteWholeFile(Path(u"out/bad.dll"), "not an image");
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/bad.dll")));
  SetMessageSink(&sink_);
  ASSERT_FALSE(captions.captions.empty());
  for (const std::u16string& caption : captions.captions) EXPECT_EQ(port::ToUtf8(caption), "Dlgsmith");
  EXPECT_EQ(Read(u"out/bad.dll"), "not an image");
}
