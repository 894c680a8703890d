// A script save with its header, .dlg files and a toolbar bitmap edited in
// the toolbar editor (its pixels held until the save), with a failure injected at
// every step that touches the disk: a save that fails leaves every file as
// it was and nothing beside them; a save that goes through but cannot clean
// up says what it left and where. A save writes through a symbolic link to
// the file it leads to and keeps each replaced file's mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dlgsmith/edit/toolbaredit.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/editor.h"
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

const std::string kScript =
    "#include <windows.h>\r\n"
    "#include \"resource.h\"\r\n"
    "IDD_A DIALOG 0, 0, 100, 50\r\n"
    "BEGIN\r\n"
    "  EDITTEXT IDC_A, 5, 5, 50, 12\r\n"
    "END\r\n"
    "IDD_B DIALOG 0, 0, 100, 50\r\n"
    "BEGIN\r\n"
    "  EDITTEXT IDC_B, 5, 5, 50, 12\r\n"
    "END\r\n"
    "IDR_TOOLS BITMAP \"tools.bmp\"\r\n"
    "IDR_TOOLS TOOLBAR 16, 15\r\n"
    "BEGIN\r\n"
    "  BUTTON IDC_A\r\n"
    "  BUTTON IDC_B\r\n"
    "END\r\n";
const std::string kHeader =
    "#define IDD_A 101\r\n#define IDD_B 102\r\n#define IDC_A 1001\r\n#define IDC_B 1002\r\n#define IDR_TOOLS 200\r\n";

// A 24-bit bitmap file of two 16 x 15 slices.
std::string ToolsBitmap() {
  const uint32_t width = 32, height = 15, stride = (width * 3 + 3) & ~3u, pixels = stride * height;
  std::string out = "BM";
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(54 + pixels, 4), put(0, 4), put(54, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2), put(0, 4), put(pixels, 4);
  put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  for (uint32_t i = 0; i < pixels; ++i) out += static_cast<char>(0x40 + i % 7);
  return out;
}

// The toolbar's bitmap resource.
BitmapResource* ToolsResource() {
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindToolbar) return static_cast<ToolbarResource&>(*r).GetBitmap();
  return nullptr;
}

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    savedOptions_ = GetSettings().options;
    savedIncludes_ = GetSettings().includePaths;
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    GetSettings().Set(kOptGenerateDlgFiles, true);
    folder_ = port::FullPath(u"savefaults");
    std::string out;
    dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, out);
    port::CreateFolderPath(folder_);
  }
  void TearDown() override {
    SaveFaultInjector() = nullptr;
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().options = savedOptions_;
    GetSettings().includePaths = savedIncludes_;
  }
  std::u16string Path(const std::u16string& name) { return folder_ + u"/" + name; }
  std::map<std::u16string, std::string> Snapshot() {
    std::map<std::u16string, std::string> files;
    std::vector<port::FolderEntry> entries;
    port::ListFolder(folder_, entries);
    for (const auto& e : entries) {
      std::string bytes;
      port::ReadWholeFile(Path(e.name), bytes);
      files[e.name] = bytes;
    }
    return files;
  }
  // The document as saved once (so that every output file exists), then
  // opened again and changed so that each of its files changes.
  void OpenChanged() {
    GetDocument().saved = true;
    CloseDocument();
    ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
    ASSERT_TRUE(GetSymbolTable().ChangeValue(u"IDC_A", 2001));
    ASSERT_TRUE(GetSymbolTable().ChangeValue(u"IDC_B", 2002));
    // A button inserted in the toolbar editor: the bitmap's new pixels are
    // held until the save writes them.
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kKindToolbar) ToolbarEditor(static_cast<ToolbarResource&>(*r)).InsertButton(0, true);
    ASSERT_TRUE(ToolsResource() && ToolsResource()->HasHeldEdits());
    GetShellLog().Clear();
    GetDocument().saved = false;
  }
  void Prepare() {
    port::WriteWholeFile(Path(u"app.rc"), kScript);
    port::WriteWholeFile(Path(u"resource.h"), kHeader);
    port::WriteWholeFile(Path(u"tools.bmp"), ToolsBitmap());
    GetDocument().saved = true;
    CloseDocument();
    ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
    ASSERT_TRUE(SaveDocument(false));
    ASSERT_TRUE(port::FileExists(Path(u"IDD_A.dlg")));
    ASSERT_TRUE(port::FileExists(Path(u"IDD_B.dlg")));
    // Each file as the user last left it: a comment more than a save writes.
    for (const auto& [name, bytes] : Snapshot())
      if (name != u"tools.bmp") port::WriteWholeFile(Path(name), bytes + "// old\r\n");
  }
  std::string Log() {
    std::string text;
    for (const auto& e : GetShellLog().Entries()) text += port::ToUtf8(e.text) + "\n";
    return text;
  }
  std::u16string folder_;
  uint32_t savedOptions_ = 0;
  std::vector<std::u16string> savedIncludes_;
};

struct Call {
  SaveStep step;
  std::u16string path;
};

TEST_F(SaveFaults, AFailureAtAnyStepLeavesEveryFileAsItWas) {
  Prepare();
  const auto before = Snapshot();
  // The steps of a save that goes through.
  std::vector<Call> calls;
  SaveFaultInjector() = [&](SaveStep step, const std::u16string& path) {
    calls.push_back({step, path});
    return false;
  };
  OpenChanged();
  ASSERT_TRUE(SaveDocument(false));
  SaveFaultInjector() = nullptr;
  const auto saved = Snapshot();
  // The saved script still includes its dialogs' files.
  EXPECT_NE(saved.at(u"app.rc").find("#include \"IDD_B.dlg\""), std::string::npos) << saved.at(u"app.rc");
  ASSERT_EQ(saved.size(), before.size());
  for (const auto& [name, bytes] : before) EXPECT_NE(saved.at(name), bytes) << port::ToUtf8(name);
  // Every kind of step of a whole save is there: the five files (script,
  // header, two .dlg files and the toolbar's bitmap) each made, written,
  // backed up, put in place, and their backups removed.
  for (SaveStep step : {SaveStep::Create, SaveStep::Write, SaveStep::KeepMode, SaveStep::Backup, SaveStep::Place,
                        SaveStep::RemoveBackup})
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.step == step; }), 5)
        << static_cast<int>(step);
  EXPECT_FALSE(ToolsResource()->HasHeldEdits());

  for (size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + " (" + std::to_string(static_cast<int>(calls[k].step)) + ") of " +
                 port::ToUtf8(calls[k].path));
    for (const auto& [name, bytes] : Snapshot()) port::RemoveFile(Path(name));
    for (const auto& [name, bytes] : before) port::WriteWholeFile(Path(name), bytes);
    OpenChanged();
    GetShellLog().Clear();
    size_t n = 0;
    SaveFaultInjector() = [&](SaveStep, const std::u16string&) { return n++ == k; };
    const bool ok = SaveDocument(false);
    SaveFaultInjector() = nullptr;
    if (calls[k].step == SaveStep::RemoveBackup) {
      // Everything is in place; the backup that could not go is named.
      EXPECT_TRUE(ok);
      auto now = Snapshot();
      std::u16string backup = calls[k].path;
      backup = backup.substr(backup.rfind(u'\\') + 1);
      ASSERT_EQ(now.count(backup), 1u) << Log();
      now.erase(backup);
      EXPECT_EQ(now, saved);
      EXPECT_NE(Log().find("is left in " + port::ToUtf8(calls[k].path)), std::string::npos) << Log();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(Snapshot(), before) << Log();
      // The toolbar's pixels are still held, and the next save writes them.
      ASSERT_TRUE(ToolsResource()->HasHeldEdits());
      EXPECT_TRUE(SaveDocument(false)) << Log();
      EXPECT_EQ(Snapshot(), saved);
    }
  }
}

// A .res file or a PE image saved again after a change: a failure at any
// step leaves the old file as it was (an image rewritten in place leaves no
// backup copy either), the document keeps its path and stays unsaved, and
// the error is said (in the log here; in a box where a person works).
TEST_F(SaveFaults, BinaryFormsFailWholeAndKeepTheirPath) {
  Prepare();
  for (const char16_t* name : {u"app.res", u"app.exe"}) {
    SCOPED_TRACE(port::ToUtf8(name));
    GetDocument().saved = true;
    CloseDocument();
    ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
    ASSERT_TRUE(SaveDocumentAs(Path(name)));
    const std::u16string path = GetDocument().path;
    std::vector<Call> calls;
    SaveFaultInjector() = [&](SaveStep step, const std::u16string& at) {
      calls.push_back({step, at});
      return false;
    };
    ASSERT_TRUE(GetSymbolTable().ChangeValue(u"IDD_A", 301));
    GetDocument().saved = false;
    ASSERT_TRUE(SaveDocument(false));
    SaveFaultInjector() = nullptr;
    ASSERT_FALSE(calls.empty());
    const auto before = Snapshot();
    for (size_t k = 0; k < calls.size(); ++k) {
      if (calls[k].step == SaveStep::RemoveBackup) continue;
      SCOPED_TRACE("step " + std::to_string(k) + " (" + std::to_string(static_cast<int>(calls[k].step)) + ")");
      ASSERT_TRUE(GetSymbolTable().ChangeValue(u"IDD_A", 401 + static_cast<int32_t>(k)));
      GetDocument().saved = false;
      GetShellLog().Clear();
      size_t n = 0;
      SaveFaultInjector() = [&](SaveStep, const std::u16string&) { return n++ == k; };
      EXPECT_FALSE(SaveDocument(false));
      SaveFaultInjector() = nullptr;
      EXPECT_EQ(Snapshot(), before) << Log();
      EXPECT_EQ(GetDocument().path, path);
      EXPECT_FALSE(GetDocument().saved);
      EXPECT_NE(Log().find(port::ToUtf8(path)), std::string::npos) << Log();
    }
    for (const auto& [file, bytes] : Snapshot())
      if (file.size() > 8 && file.substr(0, 8) == u"app.exe.") port::RemoveFile(Path(file));
  }
}

// C code exported again over its old file: a failure at any step leaves the
// old file as it was and is said.
TEST_F(SaveFaults, ACExportFailsWhole) {
  Prepare();
  GetDocument().saved = true;
  CloseDocument();
  ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path(u"app.c")));
  std::vector<Call> calls;
  SaveFaultInjector() = [&](SaveStep step, const std::u16string& at) {
    calls.push_back({step, at});
    return false;
  };
  ASSERT_TRUE(SaveDocumentAs(Path(u"app.c")));
  SaveFaultInjector() = nullptr;
  ASSERT_FALSE(calls.empty());
  // The old file differs from what an export writes.
  std::string exported;
  ASSERT_TRUE(port::ReadWholeFile(Path(u"app.c"), exported));
  port::WriteWholeFile(Path(u"app.c"), exported + "// old\r\n");
  const auto before = Snapshot();
  for (size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].step == SaveStep::RemoveBackup) continue;
    SCOPED_TRACE("step " + std::to_string(k) + " (" + std::to_string(static_cast<int>(calls[k].step)) + ")");
    GetShellLog().Clear();
    size_t n = 0;
    SaveFaultInjector() = [&](SaveStep, const std::u16string&) { return n++ == k; };
    EXPECT_FALSE(SaveDocumentAs(Path(u"app.c")));
    SaveFaultInjector() = nullptr;
    EXPECT_EQ(Snapshot(), before) << Log();
    EXPECT_NE(Log().find("app.c"), std::string::npos) << Log();
  }
}

// Two failures at once: the new file cannot be put in place and the old one
// cannot be put back. The save fails and says where the old content is.
TEST_F(SaveFaults, ARestoreThatFailsSaysWhereTheOldContentIs) {
  Prepare();
  OpenChanged();
  GetShellLog().Clear();
  const std::u16string header = port::FullPath(Path(u"resource.h"));
  SaveFaultInjector() = [&](SaveStep step, const std::u16string& path) {
    return path == header && (step == SaveStep::Place || step == SaveStep::Restore);
  };
  EXPECT_FALSE(SaveDocument(false));
  SaveFaultInjector() = nullptr;
  const std::string told = Log();
  const std::string backup = port::ToUtf8(header) + ".dlgsmith-old";
  EXPECT_NE(told.find(port::ToUtf8(header) + " is missing: its old content is in " + backup + "."), std::string::npos)
      << told;
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(backup), bytes));
  EXPECT_EQ(bytes, kHeader + "// old\r\n");
  EXPECT_FALSE(port::FileExists(header));
}

TEST_F(SaveFaults, WritesThroughLinksAndKeepsTheMode) {
  Prepare();
  // The header is shared: the project's resource.h is a link to it.
  const std::string shared = port::NativePath(Path(u"shared.h"));
  const std::string header = port::NativePath(Path(u"resource.h"));
  ASSERT_EQ(std::rename(header.c_str(), shared.c_str()), 0);
  ASSERT_EQ(symlink("shared.h", header.c_str()), 0);
  const std::string script = port::NativePath(Path(u"app.rc"));
  ASSERT_EQ(chmod(script.c_str(), 0640), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0604), 0);
  OpenChanged();
  ASSERT_TRUE(SaveDocument(false));
  struct stat st;
  ASSERT_EQ(lstat(header.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(Path(u"shared.h"), bytes));
  EXPECT_NE(bytes.find("2001"), std::string::npos) << bytes;
  ASSERT_EQ(stat(script.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  // Nothing is left beside them.
  for (const auto& [name, content] : Snapshot())
    EXPECT_EQ(name.find(u"dlgsmith-"), std::u16string::npos) << port::ToUtf8(name);
}

}  // namespace

namespace {

// The names of the files a script names in quotes ("app.bmp", "IDD_MAIN.dlg").
std::vector<std::string> QuotedFiles(const std::string& script) {
  std::vector<std::string> names;
  for (size_t at = 0; (at = script.find('"', at)) != std::string::npos;) {
    const size_t end = script.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string name = script.substr(at + 1, end - at - 1);
    const size_t dot = name.rfind('.');
    const bool letters = dot != std::string::npos && dot + 1 < name.size() &&
                         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    if (letters && name.find(' ') == std::string::npos && name != "resource.h")
      names.push_back(name);
    at = end + 1;
  }
  return names;
}

// An editor whose edits stay outside the document until a save writes
// them into a payload file, as the Plain Text view's do.
class PayloadEditor : public ResourceEditor {
 public:
  PayloadEditor(Resource& resource, std::string bytes) : ResourceEditor(resource), bytes_(std::move(bytes)) {
    SetModified(true);
  }
  bool CommitEdits() override {
    FileSource& file = static_cast<FileResource&>(GetResource()).File();
    if (!file.OpenForWrite()) return false;
    const bool ok = file.Write(bytes_.data(), bytes_.size()) == bytes_.size();
    file.Close();
    if (!ok) return false;
    if (StagedFiles* files = RunningSave()) files->AfterCommit([this] { SetModified(false); });
    else SetModified(false);
    return true;
  }
  void DocumentSaved() override {}

 private:
  std::string bytes_;
};

}  // namespace

// A .res document whose payloads are held in memory, saved as a script into
// a folder where the header cannot be made: nothing is written there (no
// bitmap, icon, cursor, manifest or .dlg file), and the next Save As into an
// empty folder writes every file its script names, which compiles back to
// the document's resources. The converter does the same from the command line.
TEST_F(SaveFaults, AScriptSavedFromAResWritesEveryFileOrNone) {
  // One script: the dialogs' own files are another writer's matter.
  GetSettings().Set(kOptGenerateDlgFiles, false);
  for (const char* name : {"app.rc", "app.bmp", "app.ico", "app.cur", "manifest.xml", "page.html", "data.bin"})
    port::CopyOneFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/" + name), Path(port::FromUtf8(name)), true);
  ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path(u"app.res")));
  GetDocument().saved = true;
  CloseDocument();
  auto listing = [&](const std::u16string& file) {
    std::vector<reslist::Entry> entries;
    std::string bytes, why;
    port::ReadWholeFile(file, bytes);
    EXPECT_TRUE(reslist::List(bytes, entries, why)) << why;
    return reslist::Normalised(entries, true);
  };
  const std::string original = listing(Path(u"app.res"));
  port::CreateFolderPath(Path(u"bad/resource.h"));  // a folder: the header cannot be made
  port::CreateFolderPath(Path(u"good"));
  ASSERT_TRUE(OpenDocument(Path(u"app.res")));
  GetShellLog().Clear();
  EXPECT_FALSE(SaveDocumentAs(Path(u"bad/app.rc")));
  std::vector<port::FolderEntry> left;
  port::ListFolder(Path(u"bad"), left);
  ASSERT_EQ(left.size(), 1u) << port::ToUtf8(left.back().name);
  EXPECT_EQ(Log().find("is left"), std::string::npos) << Log();
  ASSERT_TRUE(SaveDocumentAs(Path(u"good/app.rc")));
  std::string script;
  ASSERT_TRUE(port::ReadWholeFile(Path(u"good/app.rc"), script));
  const std::vector<std::string> named = QuotedFiles(script);
  EXPECT_GE(named.size(), 6u) << script;
  for (const std::string& file : named) EXPECT_TRUE(port::FileExists(Path(u"good/" + port::FromUtf8(file)))) << file;
  GetDocument().saved = true;
  CloseDocument();
  ASSERT_TRUE(OpenDocument(Path(u"good/app.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path(u"good/back.res")));
  EXPECT_TRUE(listing(Path(u"good/back.res")) == original) << script;

  std::string out;
  port::CreateFolderPath(Path(u"cli/resource.h"));
  const std::string cli = port::NativePath(Path(u"cli"));
  EXPECT_NE(dlgtest::RunTool(DLGSMITH_EXE, {"-convert", port::NativePath(Path(u"app.res")), cli + "/app.rc"}, out), 0);
  left.clear();
  port::ListFolder(Path(u"cli"), left);
  EXPECT_EQ(left.size(), 1u) << out;
  EXPECT_EQ(out.find("is left"), std::string::npos) << out;
}

// An editor's payload edit is staged with the save: a save that fails (its
// header's staged file cannot be made) leaves the payload file as it was
// and the editor's mark on, and names no leftover; the next save writes both.
TEST_F(SaveFaults, AnEditorsPayloadEditGoesWithTheSave) {
  port::WriteWholeFile(Path(u"app.rc"), "#include \"resource.h\"\r\nIDR_PAGE HTML \"page.html\"\r\n");
  port::WriteWholeFile(Path(u"resource.h"), "#define IDR_PAGE 200\r\n");
  port::WriteWholeFile(Path(u"page.html"), "<p>old</p>");
  ASSERT_TRUE(OpenDocument(Path(u"app.rc")));
  ASSERT_EQ(GetDocument().resources.size(), 1u);
  PayloadEditor editor(*GetDocument().resources[0], "<p>new</p>");
  for (const char* road : {"save", "save as"}) {
    SCOPED_TRACE(road);
    const std::u16string script = road[4] ? Path(u"as/app.rc") : Path(u"app.rc");
    const std::u16string header = road[4] ? Path(u"as/resource.h") : Path(u"resource.h");
    SaveFaultInjector() = [&](SaveStep step, const std::u16string& at) {
      return step == SaveStep::Create && at == port::FullPath(header);
    };
    GetShellLog().Clear();
    EXPECT_FALSE(road[4] ? SaveDocumentAs(script) : SaveDocument(false));
    SaveFaultInjector() = nullptr;
    EXPECT_FALSE(port::FileExists(Path(u"as/app.rc")));
    // The header's staged file was never made: nothing is said to be left.
    EXPECT_EQ(Log().find("is left"), std::string::npos) << Log();
    std::string html;
    port::ReadWholeFile(Path(u"page.html"), html);
    EXPECT_EQ(html, "<p>old</p>");
    EXPECT_TRUE(editor.IsModified());
    EXPECT_FALSE(port::FileExists(Path(u"as/page.html")));
  }
  ASSERT_TRUE(SaveDocumentAs(Path(u"as/app.rc")));
  std::string html;
  port::ReadWholeFile(Path(u"as/page.html"), html);
  EXPECT_EQ(html, "<p>new</p>");
  EXPECT_FALSE(editor.IsModified());
}
