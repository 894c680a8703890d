// A payload file deleted (or made unreadable) on disk while its document is
// open: a save that needs the payload fails, naming the file with its folder
// and the resource, writes nothing and keeps the resource in the document;
// a payload whose edits are held in memory needs no file and is saved whole.
// A binary save that fails puts the payloads it read back in their files.
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

class PayloadGone : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    savedOptions_ = GetSettings().options;
    GetSettings().Set(kOptGenerateDlgFiles, false);
    folder_ = port::FullPath(u"payloadgone");
    std::string out;
    dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, out);
    port::CreateFolderPath(folder_ + u"/as");
    port::WriteWholeFile(Path(u"app.rc"),
                         "#include \"resource.h\"\r\nIDR_PAGE HTML \"page.html\"\r\nIDR_KEEP HTML \"keep.html\"\r\n");
    port::WriteWholeFile(Path(u"resource.h"), "#define IDR_PAGE 200\r\n#define IDR_KEEP 201\r\n");
    port::WriteWholeFile(Path(u"page.html"), "<p>page</p>");
    port::WriteWholeFile(Path(u"keep.html"), "<p>keep</p>");
    ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
    ASSERT_EQ(GetDocument().resources.size(), 2u);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().options = savedOptions_;
  }
  std::u16string Path(const std::u16string& name) { return folder_ + u"/" + name; }
  std::string Log() {
    std::string text;
    for (const auto& e : GetShellLog().Entries()) text += port::ToUtf8(e.text) + "\n";
    return text;
  }
  FileResource& Named(const std::u16string& name) {
    for (auto& r : GetDocument().resources)
      if (r->GetName() == name) return static_cast<FileResource&>(*r);
    ADD_FAILURE() << port::ToUtf8(name);
    return static_cast<FileResource&>(*GetDocument().resources[0]);
  }
  std::u16string folder_;
  uint32_t savedOptions_ = 0;
};

std::vector<reslist::Entry> ResEntries(const std::u16string& path) {
  std::vector<reslist::Entry> entries;
  std::string bytes, why;
  EXPECT_TRUE(port::ReadWholeFile(path, bytes));
  EXPECT_TRUE(reslist::List(bytes, entries, why)) << why;
  return entries;
}

}  // namespace

TEST_F(PayloadGone, EverySaveThatNeedsTheFileFailsAndLosesNothing) {
  ASSERT_EQ(port::RemoveFile(Path(u"page.html")), port::FsResult::Ok);
  const std::string fullPage = port::ToUtf8(port::FullPath(Path(u"page.html")));
  for (const char16_t* target : {u"as/app.rc", u"as/app.res"}) {
    SCOPED_TRACE(port::ToUtf8(target));
    GetShellLog().Clear();
    GetDocument().saved = false;
    EXPECT_FALSE(SaveDocumentAs(Path(target)));
    // The box names the file with its folder and the resource.
    EXPECT_NE(Log().find("The file " + fullPage + " of the resource IDR_PAGE cannot be read"), std::string::npos)
        << Log();
    EXPECT_EQ(Log().find(".rc saved"), std::string::npos) << Log();
    EXPECT_EQ(Log().find(".res saved"), std::string::npos) << Log();
    std::vector<port::FolderEntry> left;
    port::ListFolder(Path(u"as"), left);
    EXPECT_TRUE(left.empty());
    // The document is as it was: both resources, still named by their
    // files, its own path, unsaved.
    ASSERT_EQ(GetDocument().resources.size(), 2u);
    EXPECT_EQ(Named(u"IDR_PAGE").GetExternalFile(), u"page.html");
    EXPECT_EQ(Named(u"IDR_KEEP").GetExternalFile(), u"keep.html");
    EXPECT_EQ(GetDocument().path, port::FullPath(Path(u"app.rc")));
    EXPECT_FALSE(GetDocument().saved);
    EXPECT_TRUE(GetSymbolTable().Find(u"IDR_PAGE"));
  }
  // The file back: the same saves go through, with both resources.
  port::WriteWholeFile(Path(u"page.html"), "<p>page</p>");
  ASSERT_TRUE(SaveDocumentAs(Path(u"as/app.rc")));
  std::string script, header, page;
  port::ReadWholeFile(Path(u"as/app.rc"), script);
  port::ReadWholeFile(Path(u"as/resource.h"), header);
  port::ReadWholeFile(Path(u"as/page.html"), page);
  EXPECT_NE(script.find("IDR_PAGE"), std::string::npos);
  EXPECT_NE(header.find("#define IDR_PAGE 200"), std::string::npos);
  EXPECT_EQ(page, "<p>page</p>");
  ASSERT_TRUE(SaveDocumentAs(Path(u"as/app.res")));
  EXPECT_EQ(ResEntries(Path(u"as/app.res")).size(), 2u);
}

// A binary save that fails later (here: at the header of a file the
// payloads were read for) reads the files again afterwards, so that a later
// script save names them as before rather than writing new ones.
TEST_F(PayloadGone, AFailedBinarySavePutsThePayloadsBack) {
  port::CreateFolderPath(Path(u"as/app.res"));  // a folder: the .res cannot be written
  GetDocument().saved = false;
  EXPECT_FALSE(SaveDocumentAs(Path(u"as/app.res")));
  EXPECT_EQ(Named(u"IDR_PAGE").GetExternalFile(), u"page.html");
  EXPECT_EQ(Named(u"IDR_KEEP").GetExternalFile(), u"keep.html");
  EXPECT_FALSE(Named(u"IDR_PAGE").InMemory());
  ASSERT_TRUE(SaveDocument(false));
  std::string script;
  port::ReadWholeFile(Path(u"app.rc"), script);
  EXPECT_NE(script.find("\"page.html\""), std::string::npos) << script;
  EXPECT_FALSE(port::FileExists(Path(u"html1.html")));
}

// Held edits are the payload: with the file gone, Save As .rc writes them
// into the new folder and Save As .res stores them.
TEST_F(PayloadGone, HeldEditsAreSavedWhole) {
  ASSERT_TRUE(Named(u"IDR_PAGE").HoldEdits());
  ASSERT_EQ(port::RemoveFile(Path(u"page.html")), port::FsResult::Ok);
  GetDocument().saved = false;
  ASSERT_TRUE(SaveDocumentAs(Path(u"as/app.res"))) << Log();
  bool found = false;
  for (const auto& e : ResEntries(Path(u"as/app.res"))) found |= e.data == "<p>page</p>";
  EXPECT_TRUE(found);
}

TEST_F(PayloadGone, HeldEditsGoToTheScriptsNewFolder) {
  ASSERT_TRUE(Named(u"IDR_PAGE").HoldEdits());
  ASSERT_EQ(port::RemoveFile(Path(u"page.html")), port::FsResult::Ok);
  GetDocument().saved = false;
  ASSERT_TRUE(SaveDocumentAs(Path(u"as/app.rc"))) << Log();
  std::string page;
  port::ReadWholeFile(Path(u"as/page.html"), page);
  EXPECT_EQ(page, "<p>page</p>");
}

// A payload file a save cannot make or write is named with its folder and
// the resource it belongs to.
TEST_F(PayloadGone, AFileThatCannotBeWrittenIsNamedWithItsFolderAndResource) {
  ASSERT_TRUE(SaveDocumentAs(Path(u"app.res")));
  port::CreateFolderPath(Path(u"out"));
  for (SaveStep step : {SaveStep::Create, SaveStep::Write}) {
    SaveFaultInjector() = [&](SaveStep at, const std::u16string& path) {
      return at == step && path.size() > 5 && path.substr(path.size() - 5) == u".html";
    };
    GetShellLog().Clear();
    EXPECT_FALSE(SaveDocumentAs(Path(u"out/app.rc")));
    SaveFaultInjector() = nullptr;
    const std::string file = port::ToUtf8(port::FullPath(Path(u"out/html1.html")));
    EXPECT_NE(Log().find(file + " (the file of the resource IDR_KEEP)"), std::string::npos) << Log();
    EXPECT_FALSE(port::FileExists(Path(u"out/app.rc")));
  }
}

// A dialog's .dlg file that cannot be made or written names the dialog.
TEST_F(PayloadGone, ADlgFileThatCannotBeWrittenIsNamedWithItsDialog) {
  GetSettings().Set(kOptGenerateDlgFiles, true);
  port::WriteWholeFile(Path(u"dlg.rc"), "#include \"resource.h\"\r\nIDD_A DIALOG 0, 0, 100, 50\r\nBEGIN\r\nEND\r\n");
  port::WriteWholeFile(Path(u"resource.h"), "#define IDD_A 101\r\n");
  GetDocument().saved = true;
  CloseDocument();
  ASSERT_TRUE(OpenDocument(Path(u"dlg.rc")));
  for (SaveStep step : {SaveStep::Create, SaveStep::Write}) {
    SaveFaultInjector() = [&](SaveStep at, const std::u16string& path) {
      return at == step && path.size() > 4 && path.substr(path.size() - 4) == u".dlg";
    };
    GetShellLog().Clear();
    EXPECT_FALSE(SaveDocument(false));
    SaveFaultInjector() = nullptr;
    const std::string file = port::ToUtf8(port::FullPath(Path(u"IDD_A.dlg")));
    EXPECT_NE(Log().find(file + " (the file of the resource IDD_A)"), std::string::npos) << Log();
    EXPECT_FALSE(port::FileExists(Path(u"IDD_A.dlg")));
  }
}
