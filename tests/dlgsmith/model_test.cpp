// The resource model, the .res reader and writer, file-backed resources and
// the script and C writers, driven in memory and through temporary files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/ccode.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"

using namespace dlg;

namespace {

// Document, symbols, settings, log and language are reached through global accessors, so what one
// test leaves there the next one sees. SetUp therefore starts from a closed, saved document of the
// .res kind and language 0x0409, and tests that want a script set kind, path and folder
// themselves. Nothing deletes the folder, so files written by an earlier run are still present.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    CloseDocument();
    GetDocument().saved = true;
    GetDocument().kind = kFileRes;
    GetShellLog().Clear();
    LanguageInEffect() = 0x0409;
    folder_ = port::FullPath(u"model_test_files");
    port::CreateFolderPath(folder_);
    // Relative names in the tests resolve here: FileResourcesAndTheTypeRegistry removes
    // manifest1.xml by its bare name after an export.
    port::SetCurrentFolder(folder_);
    GetDocument().folder = folder_;  // payload files are found from the document's folder
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
  }

  // One .res entry.
  static std::string Entry(uint16_t type, const std::u16string* typeName, uint16_t name, const std::u16string* nameText,
                           uint16_t language, const std::string& data, bool pad = true) {
    // Builds the header, then the payload. With a numeric type and a numeric name the header is 8
    // bytes of sizes, 4 + 4 for type and name and 16 of fixed fields, 32 in total; string names
    // make it longer.
    BinaryBuffer h;
    h.PutDword(static_cast<uint32_t>(data.size()));
    // Placeholder for the header size, which is known only once the names are in; it is patched at
    // offset 4 below.
    h.PutDword(0);
    // A type or name is either a string or the word 0xFFFF followed by its number. When a string
    // is given, the number argument is ignored.
    if (typeName) h.PutString(*typeName);
    else { h.PutWord(0xFFFF); h.PutWord(type); }
    if (nameText) h.PutString(*nameText);
    else { h.PutWord(0xFFFF); h.PutWord(name); }
    h.PutDword(0);
    // Memory flags. The writer is expected to put 0x1030 here whatever was read, which
    // EntriesRoundTripInOrder checks.
    h.PutWord(0x30);
    h.PutWord(language);
    h.PutDword(0);
    h.PutDword(0);
    auto bytes = h.ToArray();
    uint32_t size = static_cast<uint32_t>(bytes.size());
    std::memcpy(bytes.data() + 4, &size, 4);
    std::string out(bytes.begin(), bytes.end());
    out += data;
    // The outer % 4 turns a padding of 4 into 0: "abc" gets one zero byte, 1001 bytes get three, 4
    // bytes get none. The data size in the header leaves the padding out.
    if (pad) out.append((4 - data.size() % 4) % 4, '\0');
    return out;
  }
  // The entry without data that opens a 32-bit .res file. The inputs built here start with it,
  // since the reader refuses a file without it.
  static std::string Empty() { return std::string(reinterpret_cast<const char*>(kEmptyResEntry), 32); }

  // Checks with EXPECT because ASSERT macros return without a value and so cannot be used in a
  // function that returns a string. After a failed save the result may be empty or stale, and the
  // caller's comparisons then run on that.
  std::string SaveRes() {
    std::u16string path = folder_ + u"\\out.res";
    EXPECT_TRUE(SaveDocumentAs(path));
    std::string bytes;
    EXPECT_TRUE(port::ReadWholeFile(path, bytes));
    return bytes;
  }

  std::u16string folder_;
};

}  // namespace

// The opening entry alone is a complete file, and reading it back must not turn it into a
// resource.
TEST_F(ModelTest, EmptyDocumentIs32Bytes) {
  std::string bytes = SaveRes();
  EXPECT_EQ(bytes, Empty());
  EXPECT_TRUE(LoadResData(bytes));
  EXPECT_TRUE(GetDocument().resources.empty());
}

TEST_F(ModelTest, MalformedFilesAreRefused) {
  // 36 bytes: a header of 32, three of data and one of padding. The cases below cut it at known
  // places: without its last 4 bytes only the header is left, while without its last byte just the
  // padding is missing and the entry still loads.
  std::string good = Entry(10, nullptr, 1, nullptr, 0x409, "abc");
  // The count in loaded is checked on failure too, because entries read before the bad one stay in
  // the document. In the wrapping case the good entry remains; the bad one claims 0xFFFFFFFD bytes
  // after a header of 0x20, a sum that is 0x1D in 32 bits and would look as if it fitted. Literals
  // holding zero bytes are given with their length, as std::string would otherwise stop at the
  // first zero.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    size_t loaded;
  } cases[] = {
      {"short first entry", Empty().substr(0, 31), false, 0},
      {"wrong first entry", std::string(32, '\0'), false, 0},
      {"header size below 8", Empty() + std::string("\0\0\0\0\4\0\0\0", 8), false, 0},
      {"header larger than the file", Empty() + std::string("\0\0\0\0\0\1\0\0", 8), false, 0},
      {"data larger than the file", Empty() + good.substr(0, good.size() - 4), false, 0},
      {"data size wrapping", Empty() + good + std::string("\xFD\xFF\xFF\xFF\x20\0\0\0", 8) + good.substr(8, 24), false, 1},
      {"names past the header", Empty() + std::string("\0\0\0\0\x0C\0\0\0\xFF\xFF\5\0", 12), false, 0},
      {"last entry without padding", Empty() + good.substr(0, good.size() - 1), true, 1},
      {"trailing bytes", Empty() + good + "xyz", true, 1},
  };
  for (const Case& c : cases) {
    // Needed between the cases: a refused load can leave resources behind, and they would be
    // counted in the next case.
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    EXPECT_EQ(LoadResData(c.bytes), c.ok) << c.what;
    EXPECT_EQ(GetDocument().resources.size(), c.loaded) << c.what;
  }
}

TEST_F(ModelTest, EntriesRoundTripInOrder) {
  std::u16string custom = u"mytype", named = u"Alpha", zed = u"zed";
  // 1001 leaves 1 when divided by 4, so the entry needs three bytes of padding, and a reader or
  // writer that counted them as data would show it.
  std::string manifest(1001, 'm');
  std::string in = Empty() + Entry(10, nullptr, 5, nullptr, 0x409, "five") +
                   Entry(24, nullptr, 1, nullptr, 0x409, manifest) +
                   Entry(0, &custom, 0, &zed, 0x407, "z") + Entry(10, nullptr, 0, &named, 0x409, "named") +
                   Entry(23, nullptr, 300, nullptr, 0, "<html/>") + Entry(10, nullptr, 65535, nullptr, 0x409, "max") +
                   Entry(10, nullptr, 5, nullptr, 0x407, "fuenf");
  ASSERT_TRUE(LoadResData(in));
  EXPECT_EQ(GetDocument().resources.size(), 7u);
  // The document is already sorted after the load, before anything is written.
  EXPECT_EQ(GetDocument().resources[0]->GetKind(), kKindCustom);  // named types first
  std::string out = SaveRes();
  std::vector<reslist::Entry> a, b;
  std::string why;
  ASSERT_TRUE(reslist::List(in, a, why)) << why;
  ASSERT_TRUE(reslist::List(out, b, why)) << why;
  // Input and output differ in entry order and in flags (0x30 against 0x1030), so the listings can
  // only be compared in their normalised form.
  EXPECT_EQ(reslist::Normalised(a, true), reslist::Normalised(b, true));
  // Written order: named type first (upper case), then numbers; string names
  // before numbers; languages ascending; flags 0x1030.
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[0].type, "MYTYPE");
  EXPECT_EQ(b[0].name, "ZED");
  EXPECT_EQ(b[1].name, "ALPHA");
  EXPECT_EQ(b[2].name, "#5");
  // The German entry 5 came last in the input, yet it goes before the English one because 0x407 is
  // less than 0x409.
  EXPECT_EQ(b[2].language, 0x407u);
  EXPECT_EQ(b[3].language, 0x409u);
  EXPECT_EQ(b[4].name, "#65535");
  EXPECT_EQ(b[5].type, "#23");
  EXPECT_EQ(b[6].type, "#24");
  EXPECT_EQ(b[6].data.size(), 1001u);  // exact size, padding after it not counted
  for (const auto& e : b) EXPECT_EQ(e.memoryFlags, 0x1030u);
  // 1001 bytes then three zero bytes end the file.
  EXPECT_EQ(out.size() % 4, 0u);
}

TEST_F(ModelTest, DuplicatesAreDroppedWithAWarning) {
  std::u16string lower = u"name", upper = u"NAME";
  // Both pairs repeat type, name and language. The second pair differs only in letter case, which
  // does not make a name distinct. One warning is expected for each dropped entry.
  std::string in = Empty() + Entry(10, nullptr, 7, nullptr, 0x409, "a") + Entry(10, nullptr, 7, nullptr, 0x409, "b") +
                   Entry(10, nullptr, 0, &lower, 0x409, "c") + Entry(10, nullptr, 0, &upper, 0x409, "d");
  ASSERT_TRUE(LoadResData(in));
  EXPECT_EQ(GetDocument().resources.size(), 2u);
  EXPECT_EQ(GetShellLog().warnings, 2);
}

TEST_F(ModelTest, FileResourcesAndTheTypeRegistry) {
  uint32_t data = RegisterCustomType(u"DATA_T");
  uint32_t raw = RegisterCustomType(u"RAW_T");
  // Type names get consecutive numbers, and registering a name again returns the number it already
  // has. Numbers start at 0x10000 or above, outside the 16-bit range of numeric resource types.
  EXPECT_EQ(raw, data + 1);
  EXPECT_EQ(RegisterCustomType(u"DATA_T"), data);
  EXPECT_GE(data, 0x10000u);

  GetDocument().kind = kFileScript;
  UserResource user(240);
  user.SetType(240);
  // Only the prefix is compared, since the number after it depends on which names are taken. The
  // underscore keeps the type's digits apart from that number.
  EXPECT_EQ(user.GetName().substr(0, 8), u"IDR_240_");
  EXPECT_EQ(user.GetKeyword(), u"240");
  // A numeric type is shifted by 0x1000000 while a named type uses its registered number, so type
  // 240 becomes 16777456 and stays apart from the first numbers handed out for names.
  EXPECT_EQ(user.GetSymbolKind(), 240u + 0x1000000u);
  CustomResource custom;
  custom.SetTypeName(u"FOURTEENCHARSX");
  EXPECT_EQ(custom.GetName().substr(0, 14), u"IDR_FOURTEENCH");
  EXPECT_EQ(custom.GetSymbolKind(), RegisterCustomType(u"FOURTEENCHARSX"));

  ManifestResource m;
  const char kXml[] = "<x/>";
  // The length 4 leaves out the literal's terminating zero, which must not become part of the
  // payload.
  ASSERT_TRUE(m.InitFromData(reinterpret_cast<const uint8_t*>(kXml), 4, u"1", false, 0x409));
  TextBuffer line;
  m.WriteScript(line);
  // A payload that exists only in memory has no file to name, so the script line carries "?" in
  // place of the path. After the export below the same line names the file.
  EXPECT_EQ(line.ToString(), u"1                  RT_MANIFEST    \"?\"");
  std::vector<uint8_t> all;
  // The second argument is the offset to start from: skipping one byte of "<x/>" leaves "x/>".
  ASSERT_TRUE(m.Memory().ReadAll(all, 1));
  EXPECT_EQ(std::string(all.begin(), all.end()), "x/>");
  ASSERT_TRUE(m.ExportDataToFile());
  EXPECT_EQ(m.GetExternalFile(), u"manifest1.xml");
  TextBuffer fileLine;
  m.WriteScript(fileLine);
  EXPECT_EQ(fileLine.ToString(), u"1                  RT_MANIFEST    \"manifest1.xml\"");
  ASSERT_TRUE(m.LoadFileIntoMemory());
  EXPECT_TRUE(m.InMemory());
  EXPECT_EQ(m.Memory().Data().size(), 4u);
  // These resources were never added to the document, so the test gives their names back itself.
  m.ReleaseName();
  port::RemoveFile(u"manifest1.xml");
  user.ReleaseName();
  custom.ReleaseName();
  // BuiltInManifestInMemory expects the same number as the size of the resource, so a change to
  // the manifest text means changing both tests.
  EXPECT_EQ(std::strlen(kBuiltInManifest), 381u);
}

TEST_F(ModelTest, ScriptAndCOutput) {
  std::string in = Empty() + Entry(24, nullptr, 1, nullptr, 0x409, "<x/>") +
                   Entry(23, nullptr, 5, nullptr, 0x409, "<p/>") + Entry(23, nullptr, 6, nullptr, 0x409, "<q/>");
  ASSERT_TRUE(LoadResData(in));
  TextBuffer script;
  WriteRcScript(script, true);
  // Compared as a whole, so blank lines and column spacing count too. Language 0x409 splits into
  // primary 9 (the low ten bits) and sublanguage 1 (the bits above), written as "9,
  // SUBLANG_DEFAULT" while no language names are loaded. Type 23 comes before type 24 although the
  // input had the manifest first.
  EXPECT_EQ(script.ToString(),
            u"// Generated by Dlgsmith 1.4.8\r\n"
            u"// Resource script: edit it with Dlgsmith or any text editor.\r\n"
            u"// Identifiers are defined in the resource header.\r\n\r\n"
            u"#include <windows.h>\r\n#include <commctrl.h>\r\n#include <richedit.h>\r\n#include \"resource.h\"\r\n\r\n"
            u"\r\n\r\n//\r\n// HTML resources\r\n//\r\n"
            u"LANGUAGE 9, SUBLANG_DEFAULT\r\n5                  HTML           \"?\"\r\n"
            u"\r\n\r\nLANGUAGE 9, SUBLANG_DEFAULT\r\n6                  HTML           \"?\"\r\n\r\n"
            u"\r\n\r\n//\r\n// Manifest resources\r\n//\r\n"
            u"LANGUAGE 9, SUBLANG_DEFAULT\r\n1                  RT_MANIFEST    \"?\"\r\n");
  // The settings are shared by all tests, so the copy is put back below.
  Settings saved = GetSettings();
  GetSettings().Set(kOptGenerateLanguageStatements, false);
  GetLanguageNames().primary[9] = u"LANG_ENGLISH";
  // Both names have the value 1. The expected choice is the one that carries the primary
  // language's ENGLISH, not the first in the list.
  GetLanguageNames().sublanguages = {{1, u"SUBLANG_DEFAULT"}, {1, u"SUBLANG_ENGLISH_US"}};
  TextBuffer none;
  WriteLanguageStatement(*GetDocument().resources[0], none);
  EXPECT_EQ(none.ToString(), u"");
  GetSettings().Set(kOptGenerateLanguageStatements, true);
  TextBuffer named;
  WriteLanguageStatement(*GetDocument().resources[0], named);
  EXPECT_EQ(named.ToString(), u"LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\n");
  // Emptied again, because other tests expect the numeric form such as "LANGUAGE 9".
  GetLanguageNames() = LanguageNames{};
  GetSettings() = saved;

  TextBuffer c;
  WriteCCode(c);
  TextBuffer comment;
  WriteScriptHeaderComment(comment);
  EXPECT_EQ(c.ToString(), comment.ToString());  // no dialog, no menu: the comment only
}

namespace {
// An editor that keeps its edits outside the document until a save asks.
class HoldingEditor : public ResourceEditor {
 public:
  using ResourceEditor::ResourceEditor;
  // Counts the requests and answers as the test tells it to, so a test can see both whether an
  // editor was asked and what a refusal does.
  bool CommitEdits() override {
    ++commits;
    return commitWorks;
  }
  int commits = 0;
  bool commitWorks = true;
};
}  // namespace

TEST_F(ModelTest, SavingTheDocumentCommitsEveryOpenEditorFirst) {
  GetDocument().kind = kFileScript;
  GetDocument().folder = folder_;
  const std::u16string script = folder_ + u"\\held.rc";
  GetDocument().path = script;
  HtmlResource page;
  // Constructing an editor is enough for a save to find it: neither the editors nor the page are
  // handed to the document.
  HoldingEditor first(page), failing(page);
  failing.commitWorks = false;
  {
    // Its destructor runs at the end of this block, and the saves that follow must no longer reach
    // it.
    HoldingEditor closed(page);  // gone before the saves
  }
  // The file may be left from an earlier run and would make the check for "nothing written" fail.
  port::RemoveFile(script);
  // One failed commit stops the save before anything is written; all are asked.
  EXPECT_FALSE(SaveDocument(false));
  EXPECT_EQ(first.commits, 1);
  EXPECT_EQ(failing.commits, 1);
  EXPECT_FALSE(port::FileExists(script));
  EXPECT_FALSE(SaveDocumentAs(folder_ + u"\\other.rc"));
  EXPECT_EQ(GetDocument().path, script);
  failing.commitWorks = true;
  EXPECT_TRUE(SaveDocument(false));
  // Three saves were tried by now: the refused SaveDocument, the refused SaveDocumentAs and this
  // one. Each asks each open editor once, also when another editor refuses.
  EXPECT_EQ(first.commits, 3);
  EXPECT_EQ(failing.commits, 3);
  EXPECT_TRUE(port::FileExists(script));
  EXPECT_TRUE(CommitOpenEditors());
}

namespace {
class CommittingEditor : public ResourceEditor {
 public:
  using ResourceEditor::ResourceEditor;
  // The cast is unchecked, so this editor may only be opened on a FileResource; its users pass an
  // HtmlResource.
  bool CommitEdits() override { return static_cast<FileResource&>(GetResource()).CommitHeldEdits(); }
};
}  // namespace

TEST_F(ModelTest, HeldEditsTravelWithAScriptSavedElsewhere) {
  port::WriteWholeFile(folder_ + u"\\held.html", "<p>old</p>");
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\a.rc";
  GetDocument().folder = folder_;
  GetDocument().previousFolder = folder_;
  auto page = std::make_unique<HtmlResource>();
  std::u16string rel = u"held.html";
  page->InitFromScript(u"IDR_HELD", rel);
  // The pointer is taken before the page is moved away. From then on the document owns the page,
  // and the pointer is good only while the page stays in it.
  HtmlResource* held = page.get();
  AddHtmlResource(std::move(page));
  ASSERT_TRUE(held->HoldEdits());
  // Replaces the held bytes in memory while held.html on disk still has the old text. The save has
  // to bring the two together through the editor's CommitEdits.
  held->Memory().TakeData({'<', 'p', '/', '>'});
  CommittingEditor editor(*held);
  std::u16string target = folder_ + u"\\moved";
  port::CreateFolderPath(target);
  ASSERT_TRUE(SaveDocumentAs(target + u"\\b.rc"));
  EXPECT_FALSE(held->HasHeldEdits());
  std::string bytes;
  // The copy next to the new script must have the edited text, so the commit has to take effect
  // before the payload reaches the new folder.
  ASSERT_TRUE(port::ReadWholeFile(target + u"\\held.html", bytes));
  EXPECT_EQ(bytes, "<p/>");
}

TEST_F(ModelTest, SavingAsResWritesOnlyTheTarget) {
  // Edits held for a payload that lives in a file go into the .res; the file
  // of the script stays as it was, since the script was not saved.
  port::WriteWholeFile(folder_ + u"\\app.html", "<p>old</p>");
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\app.rc";
  GetDocument().folder = folder_;
  GetDocument().previousFolder = folder_;
  auto page = std::make_unique<HtmlResource>();
  std::u16string rel = u"app.html";
  page->InitFromScript(u"IDR_APP", rel);
  HtmlResource* held = page.get();
  AddHtmlResource(std::move(page));
  ASSERT_TRUE(held->HoldEdits());
  held->Memory().TakeData({'<', 'b', '/', '>'});
  CommittingEditor editor(*held);
  // Set by hand, as changing the payload through Memory() does not go through the editor; the last
  // check needs a mark that can be cleared.
  editor.SetModified(true);
  ASSERT_TRUE(SaveDocumentAs(folder_ + u"\\copy.res"));
  std::string file, res;
  ASSERT_TRUE(port::ReadWholeFile(folder_ + u"\\app.html", file));
  EXPECT_EQ(file, "<p>old</p>");
  ASSERT_TRUE(port::ReadWholeFile(folder_ + u"\\copy.res", res));
  EXPECT_NE(res.find("<b/>"), std::string::npos);
  // The .res holds the edited bytes, so the editor counts as saved even though app.html keeps its
  // old text.
  EXPECT_FALSE(editor.IsModified());
}

namespace {
// An editor whose edits stay in its view until its own save.
class ViewEditor : public ResourceEditor {
 public:
  using ResourceEditor::ResourceEditor;
  // The base class clears the modified mark in this call. Leaving it empty keeps the mark for
  // edits that the saved file does not contain.
  void DocumentSaved() override {}
};

class AnsweringSink : public MessageSink {
 public:
  explicit AnsweringSink(int answer) : answer_(answer) {}
  // Keeps the text of each message and returns the fixed answer as if that button had been
  // pressed.
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    texts.emplace_back(text);
    return answer_;
  }
  std::vector<std::u16string> texts;

 private:
  int answer_;
};
}  // namespace

TEST_F(ModelTest, SavingClearsTheEditorsMarks) {
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\marks.rc";
  GetDocument().folder = folder_;
  HtmlResource page;
  ResourceEditor edited(page), untouched(page);
  ViewEditor view(page);
  edited.SetModified(true);
  view.SetModified(true);
  int hookCalls = 0;
  auto before = ResourceEditor::ModifiedHook();
  // Installed after the marks were set, so those changes are not counted. Of the three editors
  // only one goes from modified to unmodified in the save, hence a single call.
  ResourceEditor::ModifiedHook() = [&](ResourceEditor&) { ++hookCalls; };
  GetDocument().saved = false;
  const bool ok = SaveDocument(false);
  // Put back before the first ASSERT: a failing one leaves the test at once, and the hook would
  // keep a reference to the local hookCalls.
  ResourceEditor::ModifiedHook() = before;
  ASSERT_TRUE(ok);
  EXPECT_TRUE(GetDocument().saved);
  EXPECT_FALSE(edited.IsModified());
  EXPECT_FALSE(untouched.IsModified());
  EXPECT_TRUE(view.IsModified());  // its edits are not in the file
  EXPECT_EQ(hookCalls, 1);         // the tab and the tree label are told
  // C code is an export: the marks stay.
  edited.SetModified(true);
  // Only the path changes and the kind still says script, so it is the .c extension that makes
  // this save an export.
  GetDocument().path = folder_ + u"\\marks.c";
  SaveDocument(false);
  EXPECT_TRUE(edited.IsModified());
}

TEST_F(ModelTest, RefusedSaveAsKeepsTheDocumentsName) {
  GetDocument().kind = kFileScript;
  const std::u16string script = folder_ + u"\\kept.rc";
  GetDocument().path = script;
  GetDocument().folder = folder_;
  GetDocument().headerPath = folder_ + u"\\resource.h";
  GetDocument().saved = false;
  const std::u16string other = folder_ + u"\\other";
  port::CreateFolderPath(other);
  // The header would be written under this name beside the new script, so its presence is what
  // raises the overwrite question.
  port::WriteWholeFile(other + u"\\resource.h", "// theirs\n");
  HtmlResource page;
  ResourceEditor editor(page);
  editor.SetModified(true);
  // 7 is IDNO, the code a Windows message box returns for the No button.
  AnsweringSink no(7);
  SetMessageSink(&no);
  const bool ok = SaveDocumentAs(other + u"\\new.rc");
  // The sink lives on this test's stack, so it is detached before an ASSERT can return.
  SetMessageSink(nullptr);
  EXPECT_FALSE(ok);
  ASSERT_EQ(no.texts.size(), 1u);  // the overwrite question, answered No
  // Path, folder and header path belong together: if only some were changed, the next plain save
  // would mix the two folders. A refusal has to leave the three as they were, along with the
  // unsaved state.
  EXPECT_EQ(GetDocument().path, script);
  EXPECT_EQ(GetDocument().folder, folder_);
  EXPECT_EQ(GetDocument().headerPath, folder_ + u"\\resource.h");
  EXPECT_FALSE(GetDocument().saved);
  EXPECT_TRUE(editor.IsModified());
  EXPECT_FALSE(port::FileExists(other + u"\\new.rc"));
  std::string header;
  ASSERT_TRUE(port::ReadWholeFile(other + u"\\resource.h", header));
  EXPECT_EQ(header, "// theirs\n");
}

TEST_F(ModelTest, SavingAScriptElsewhereCopiesOnlyFilesInsideTheFolder) {
  port::WriteWholeFile(folder_ + u"\\page.html", "<p/>");
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\a.rc";
  GetDocument().folder = folder_;
  GetDocument().previousFolder = folder_;
  auto inside = std::make_unique<HtmlResource>();
  std::u16string rel = u"page.html";
  inside->InitFromScript(u"IDR_HTML", rel);
  AddHtmlResource(std::move(inside));
  auto outside = std::make_unique<HtmlResource>();
  // Two levels above the document's folder. The new script is one folder deeper, so it has to name
  // the same file with three steps up, each backslash doubled as the script syntax requires.
  std::u16string escape = u"..\\..\\escape.html";
  outside->InitFromScript(u"IDR_OUT", escape);
  AddHtmlResource(std::move(outside));
  std::u16string target = folder_ + u"\\sub";
  port::CreateFolderPath(target);
  ASSERT_TRUE(SaveDocumentAs(target + u"\\b.rc"));
  EXPECT_TRUE(port::FileExists(target + u"\\page.html"));
  // Where a copy would land if the old relative path were simply applied to the new folder.
  EXPECT_FALSE(port::FileExists(port::FullPath(target + u"\\..\\..\\escape.html")));
  EXPECT_TRUE(port::FileExists(target + u"\\resource.h"));
  // The file outside is not copied: the script names it from its new folder.
  EXPECT_EQ(GetShellLog().warnings, 0);
  std::string script;
  ASSERT_TRUE(port::ReadWholeFile(target + u"\\b.rc", script));
  EXPECT_NE(script.find("\"..\\\\..\\\\..\\\\escape.html\""), std::string::npos) << script;
}

TEST_F(ModelTest, FactoryKeepsUndecodableDataAsGenericResources) {
  // The creator throws as a decoder does when it runs off the end of its data. The load must catch
  // this, keep the bytes as a UserResource of type 5 and still succeed.
  RegisterResourceCreator(5, [](const uint8_t*, size_t, const std::u16string&, bool, uint32_t) { throw ReadPastEnd{}; });
  std::string in = Empty() + Entry(5, nullptr, 101, nullptr, 0x409, "short") + Entry(8, nullptr, 3, nullptr, 0, "font");
  bool ok = LoadResData(in);
  // Unregistered before the ASSERT, since the creator table outlives this test.
  RegisterResourceCreator(5, nullptr);
  ASSERT_TRUE(ok);
  ASSERT_EQ(GetDocument().resources.size(), 2u);
  EXPECT_EQ(GetDocument().resources[0]->GetKind(), kKindUser);
  EXPECT_EQ(GetDocument().resources[0]->GetType().number, 5u);
  EXPECT_EQ(GetDocument().resources[1]->GetType().number, 8u);
  ASSERT_FALSE(GetShellLog().Entries().empty());
  bool found = false;
  for (const LogRecord& r : GetShellLog().Entries())
    if (r.level == kLogWarning &&
        r.text == u"The resource 101 of type RT_DIALOG has a form Dlgsmith cannot edit: it is kept unchanged as data.")
      found = true;
  EXPECT_TRUE(found);
}

TEST_F(ModelTest, NamingRenamingAndOrder) {
  GetDocument().kind = kFileScript;
  auto make = [](uint16_t type, const char16_t* name) {
    auto r = std::make_unique<UserResource>(type);
    r->language = LanguageInEffect();
    // The language is set before the name because a name only has to be unique within its kind and
    // language.
    r->SetIdName(name, true);
    return r;
  };
  Resource* a = AddCustomResource(make(10, u"IDR_DATA"), false);
  Resource* b = AddCustomResource(make(10, u"IDR_DATA"), false);  // the next free name
  Resource* n = AddCustomResource(make(10, u"300"), false);
  ASSERT_TRUE(a && b && n);
  EXPECT_EQ(a->GetName(), u"IDR_DATA1");
  EXPECT_EQ(b->GetName(), u"IDR_DATA2");
  EXPECT_EQ(n->GetName(), u"300");
  EXPECT_EQ(n->GetValue(), 300);
  Resource* taken = AddCustomResource(make(10, u"100"), false);  // 100 is IDR_DATA1's: the next free number
  ASSERT_TRUE(taken);
  // A resource named by a number has the decimal text of its value as its name, so a new number
  // changes both.
  EXPECT_EQ(taken->GetName(), FormatInt(taken->GetValue()));
  EXPECT_NE(taken->GetValue(), 100);
  EXPECT_TRUE(a->Rename(u"IDR_DATA1", false));  // no change
  EXPECT_FALSE(a->Rename(u"IDR_DATA2", false));  // taken in this kind and language
  EXPECT_EQ(a->GetName(), u"IDR_DATA1");
  // Refused for the space; the next one is refused because 70000 does not fit the 16 bits of a
  // resource number.
  EXPECT_FALSE(a->Rename(u"bad name", false));
  EXPECT_FALSE(a->Rename(u"70000", false));
  // A new identifier keeps the resource's number (the header and the
  // compiled resource); a number or a known name brings its own.
  struct Case {
    const char16_t* name;
    int32_t value;
  } renames[] = {{u"IDR_MAIN_DATA", 100}, {u"IDR_OTHER", 100}, {u"250", 250}, {u"IDR_BACK", 250}};
  // The renames build on each other: the first two identifiers keep 100, "250" sets a new number,
  // and IDR_BACK then keeps 250.
  for (const Case& c : renames) {
    EXPECT_TRUE(a->Rename(c.name, false)) << port::ToUtf8(c.name);
    EXPECT_EQ(a->GetName(), c.name);
    EXPECT_EQ(a->GetValue(), c.value) << port::ToUtf8(c.name);
    EXPECT_EQ(GetSymbolTable().GetValue(c.name), c.value) << port::ToUtf8(c.name);
  }
  EXPECT_EQ(GetSymbolTable().Find(u"IDR_MAIN_DATA"), nullptr);  // the old name goes
  EXPECT_TRUE(a->Rename(u"IDR_DATA1", false));
  EXPECT_TRUE(a->Rename(u"Named", true));
  EXPECT_TRUE(a->IsStringNamed());

  auto custom = std::make_unique<CustomResource>();
  custom->SetTypeName(u"ZZTYPE");
  AddCustomResource(std::move(custom), false);
  auto html = std::make_unique<HtmlResource>();
  html->InitFromScript(u"IDR_HTML", u"x.html");
  AddHtmlResource(std::move(html));
  std::vector<std::u16string> order;
  for (auto& r : GetDocument().resources) order.push_back(TypeDisplayName(r->GetType()) + u":" + r->GetName());
  // The named type comes first, then type 10, then type 23. Within RT_RCDATA the string name
  // leads, followed by the plain numbers and then the identifier.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"ZZTYPE:IDR_ZZTYPE1", u"RT_RCDATA:Named",
                                                u"RT_RCDATA:300", u"RT_RCDATA:" + taken->GetName(),
                                                u"RT_RCDATA:IDR_DATA2", u"RT_HTML:IDR_HTML1"}));
  // A name that differs from another member's only in case is refused.
  EXPECT_FALSE(taken->Rename(u"NAMED", true));
  EXPECT_EQ(GetDocument().resources.size(), 6u);
  for (auto& r : GetDocument().resources) r->ReleaseName();
}

namespace {
// A stand-in dialog until dialogs have their own class.
class FakeDialog : public Resource {
 public:
  int GetKind() const override { return kKindDialog; }
  ResType GetType() const override { return ResType::Number(5); }
  void WriteScript(TextStream& s) override {
    WriteText(s, GetName());
    // No line break at the end, so the expected .dlg text ends right after the coordinates.
    WriteText(s, u" DIALOG 0, 0, 10, 10");
  }
};
}  // namespace

TEST_F(ModelTest, DlgFilesOnlyForPlainFileNames) {
  Settings saved = GetSettings();
  GetSettings().Set(kOptGenerateDlgFiles, true);
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\d.rc";
  for (const char16_t* name : {u"IDD_MAIN", u"A:B"}) {
    auto d = std::make_unique<FakeDialog>();
    d->language = 0x409;
    // A:B is a valid resource name, but Windows does not allow a colon in a file name, so this
    // dialog has to stay in the script.
    ASSERT_TRUE(d->SetBinaryName(name, true));
    AddResourceToDocument(std::move(d), false);
  }
  TextBuffer script;
  // Also writes the .dlg files next to the document's path; the script itself goes only into the
  // buffer.
  WriteRcScript(script, false);
  GetSettings() = saved;
  std::u16string text = script.ToString();
  EXPECT_NE(text.find(u"#include \"resource.h\"\r\n#include \"IDD_MAIN.dlg\"\r\n"), std::u16string::npos);
  EXPECT_EQ(text.find(u"IDD_MAIN DIALOG"), std::u16string::npos);
  EXPECT_NE(text.find(u"A:B DIALOG"), std::u16string::npos);
  std::string dlg;
  ASSERT_TRUE(port::ReadWholeFile(folder_ + u"\\IDD_MAIN.dlg", dlg));
  EXPECT_EQ(dlg, "LANGUAGE 9, SUBLANG_DEFAULT\r\nIDD_MAIN DIALOG 0, 0, 10, 10");
  EXPECT_EQ(GetShellLog().warnings, 1);
  for (auto& r : GetDocument().resources) r->ReleaseName();
}

// Every dialog reaches a file no other dialog of the save uses: a name in
// several languages gets one file per language, a file name taken that way
// gets a number, and device names stay in the script.
TEST_F(ModelTest, DlgFileNamesAreOnePerDialog) {
  Settings saved = GetSettings();
  GetSettings().Set(kOptGenerateDlgFiles, true);
  GetDocument().kind = kFileScript;
  GetDocument().path = folder_ + u"\\d.rc";
  struct Case {
    const char16_t* name;
    uint16_t language;
    // The rows depend on each other. 101 exists in two languages, so both files get the language
    // suffix; that uses up 101_0407.dlg, and the dialog really named 101_0407 moves on to _2.
    // IDD_ONE has one language and needs no suffix. Device names count in any letter case, with an
    // extension or with a trailing space, but COM10 is not one of them.
    const char16_t* file;  // nullptr: stays in the script
  } cases[] = {
      {u"101", 0x409, u"101_0409.dlg"},       {u"101", 0x407, u"101_0407.dlg"},
      {u"101_0407", 0x409, u"101_0407_2.dlg"}, {u"IDD_ONE", 0x804, u"IDD_ONE.dlg"},
      {u"CON", 0x409, nullptr},               {u"nul.x", 0x409, nullptr},
      {u"Com1", 0x409, nullptr},              {u"COM10", 0x409, u"COM10.dlg"},
      {u"AUX ", 0x409, nullptr},              {u"LPT9", 0x409, nullptr},
  };
  const uint32_t language = LanguageInEffect();
  for (const Case& c : cases) {
    auto d = std::make_unique<FakeDialog>();
    d->language = c.language;
    ASSERT_TRUE(d->SetBinaryName(c.name, true)) << port::ToUtf8(c.name);
    // Follows the language of each dialog while it is added; the value from before the loop is put
    // back afterwards.
    LanguageInEffect() = c.language;
    ASSERT_NE(AddResourceToDocument(std::move(d), false), nullptr) << port::ToUtf8(c.name);
  }
  LanguageInEffect() = language;
  TextBuffer script;
  WriteRcScript(script, false);
  GetSettings() = saved;
  const std::u16string text = script.ToString();
  SCOPED_TRACE(port::ToUtf8(text));
  for (const Case& c : cases) {
    SCOPED_TRACE(port::ToUtf8(c.name));
    const std::u16string statement = std::u16string(c.name) + u" DIALOG";
    if (!c.file) {
      EXPECT_NE(text.find(statement), std::u16string::npos);
      continue;
    }
    EXPECT_EQ(text.find(statement), std::u16string::npos);
    const std::u16string include = u"#include \"" + std::u16string(c.file) + u"\"\r\n";
    ASSERT_NE(text.find(include), std::u16string::npos);
    // Searches again from one character past the first hit, so a second include of the same file
    // would be found.
    EXPECT_EQ(text.find(include, text.find(include) + 1), std::u16string::npos);
    std::string dlg;
    ASSERT_TRUE(port::ReadWholeFile(folder_ + u"\\" + c.file, dlg));
    EXPECT_NE(dlg.find(port::ToUtf8(statement)), std::string::npos) << dlg;
    // The low ten bits are the primary language: 0x407 gives 7 and 0x804 gives 4. Position 0 means
    // the file opens with its own LANGUAGE statement and does not rely on the script that includes
    // it.
    EXPECT_EQ(dlg.find("LANGUAGE " + std::to_string(c.language & 0x3FF) + ","), 0u) << dlg;
  }
  for (auto& r : GetDocument().resources) r->ReleaseName();
}

TEST_F(ModelTest, OpeningAMissingScriptCreatesIt) {
  std::u16string path = folder_ + u"\\new\\fresh.rc";
  port::CreateFolderPath(folder_ + u"\\new");
  // Left from an earlier run, the file would be opened as an existing script and this test would
  // not reach the creation.
  port::RemoveFile(path);
  // The result is false although the file gets created and the document takes its path, so callers
  // cannot read false as "nothing happened".
  EXPECT_FALSE(OpenDocument(path));
  std::string script, header;
  ASSERT_TRUE(port::ReadWholeFile(path, script));
  ASSERT_TRUE(port::ReadWholeFile(folder_ + u"\\new\\resource.h", header));
  EXPECT_NE(script.find("#include \"resource.h\""), std::string::npos);
  EXPECT_EQ(header, "#ifndef IDC_STATIC\r\n#define IDC_STATIC (-1)\r\n#endif\r\n\r\n");
  EXPECT_TRUE(GetDocument().resources.empty());
  EXPECT_EQ(GetDocument().path, path);
  // A path without an extension is not supported.
  EXPECT_FALSE(OpenDocument(folder_ + u"\\noextension"));
  // Counts both calls together, so only one of them may log an error.
  EXPECT_EQ(GetShellLog().errors, 1);
}
