// The Add commands' new resources: names, languages, the toolbar's bitmap,
// one string table per language, blank icon and cursor groups, resources of
// a chosen type, and resources made from a file the user picked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/edit/filepaths.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/shell/newresource.h"
#include "port/port.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

struct Sink : MessageSink {
  std::vector<std::string> texts;
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    texts.push_back(port::ToUtf8(std::u16string(text)));
    return 1;
  }
};

class NewResources : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    NewResourceLanguage() = 0x409;
    RegisterFileResourceKinds();
    RegisterDialogKind();
    RegisterKindResources();
    SetMessageSink(&sink);
    GetDocument().kind = kFileRes;  // payloads stay in memory
    GetDocument().open = true;
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    GetDocument().kind = 0;
    GetDocument().folder.clear();
    GetDocument().open = false;
    NewResourceLanguage() = 0x409;
  }
  static std::string Fixture(const char* name) { return std::string(DLG_FIXTURES) + "/" + name; }
  Sink sink;
};

TEST_F(NewResources, DefaultNamesAndConsecutiveDialogs) {
  struct Case {
    AddedResources (*add)();
    int kind;
    const char* name;
  } cases[] = {
      {AddNewDialog, kKindDialog, "IDD_DIALOG1"},     {AddNewDialog, kKindDialog, "IDD_DIALOG2"},
      {AddNewMenu, kKindMenu, "IDR_MENU1"},           {AddNewAccelerators, kKindAccelerator, "IDR_ACCELERATOR1"},
      {AddNewVersion, kKindVersion, "1"},             {AddNewVersion, kKindVersion, "2"},
  };
  for (const Case& c : cases) {
    AddedResources added = c.add();
    ASSERT_EQ(added.filed.size(), 1u) << c.name;
    EXPECT_EQ(added.activate, added.filed[0]);
    EXPECT_EQ(added.filed[0]->GetKind(), c.kind);
    EXPECT_EQ(A(added.filed[0]->GetName()), c.name);
  }
  EXPECT_EQ(GetDocument().resources.size(), std::size(cases));
  EXPECT_TRUE(GetDocument().saved == false);
}

TEST_F(NewResources, TakeTheCurrentLanguage) {
  LanguageInEffect() = 0x407;  // the loader's last LANGUAGE statement
  NewResourceLanguage() = 0x40C;
  AddedResources added = AddNewDialog();
  ASSERT_EQ(added.filed.size(), 1u);
  EXPECT_EQ(added.filed[0]->language, 0x40Cu);
  EXPECT_EQ(LanguageInEffect(), 0x407u);
}

TEST_F(NewResources, ToolbarGetsABitmapOnlyWhenItsIdHasNone) {
  AddedResources first = AddNewToolbar();
  ASSERT_EQ(first.filed.size(), 2u);
  EXPECT_EQ(first.filed[0]->GetKind(), kKindBitmap);
  EXPECT_EQ(first.filed[1]->GetKind(), kKindToolbar);
  EXPECT_EQ(first.activate, first.filed[1]);
  EXPECT_EQ(A(first.filed[0]->GetName()), A(first.filed[1]->GetName()));
  auto* bitmap = static_cast<BitmapResource*>(first.filed[0]);
  EXPECT_EQ(bitmap->GetImageWidth(), 16);
  EXPECT_EQ(bitmap->GetImageHeight(), 15);
  std::vector<uint8_t> dib = bitmap->ReadDib();
  ASSERT_GE(dib.size(), 16u);
  EXPECT_EQ(dib[14], 24);
  auto* toolbar = static_cast<ToolbarResource*>(first.filed[1]);
  EXPECT_EQ(toolbar->GetBitmap(), bitmap);
  EXPECT_EQ(toolbar->ButtonCount(), 1);

  // The next toolbar gets a name and a bitmap of its own.
  AddedResources second = AddNewToolbar();
  ASSERT_EQ(second.filed.size(), 2u);
  EXPECT_EQ(A(second.filed[1]->GetName()), "IDR_TOOLBAR2");
  EXPECT_EQ(static_cast<ToolbarResource*>(second.filed[1])->GetBitmap(), second.filed[0]);
  EXPECT_EQ(GetDocument().resources.size(), 4u);
}

TEST_F(NewResources, OneStringTablePerLanguage) {
  AddedResources german = AddNewStringTable(0x407);
  ASSERT_EQ(german.filed.size(), 1u);
  EXPECT_EQ(german.filed[0]->language, 0x407u);
  EXPECT_EQ(NewResourceLanguage(), 0x407u);
  EXPECT_TRUE(AddNewStringTable(0x407).filed.empty());
  EXPECT_EQ(AddNewStringTable(0x409).filed.size(), 1u);
  EXPECT_TRUE(sink.texts.empty());  // a second table is refused silently
  EXPECT_EQ(GetDocument().resources.size(), 2u);
}

TEST_F(NewResources, BlankIconAndCursorGroups) {
  for (bool cursor : {false, true}) {
    AddedResources added = AddNewImageGroup(cursor);
    ASSERT_EQ(added.filed.size(), 1u);
    auto* group = static_cast<ImageGroupResource*>(added.filed[0]);
    EXPECT_EQ(group->IsCursorGroup(), cursor);
    ASSERT_EQ(group->Entries().size(), 1u);
    EXPECT_EQ(group->Entries()[0]->width, 32);
    EXPECT_EQ(group->Entries()[0]->height, 32);
    EXPECT_EQ(group->Entries()[0]->bitCount, 32u);
    // The file form in memory reads back to the same image.
    ASSERT_TRUE(group->Reload());
    EXPECT_EQ(group->Entries().size(), 1u);
    std::vector<ResourceEntry*> list;
    std::vector<std::unique_ptr<ResourceEntry>> transient;
    group->CollectEntries(list, transient);
    EXPECT_EQ(list.size(), 2u);  // the group and its image
  }
}

TEST_F(NewResources, TypeQuestionAnswers) {
  struct Case {
    const char16_t* text;
    bool ordinal;
    int kind;  // -1: refused
    const char* name;
  } cases[] = {
      {u"300", true, kKindUser, "IDR_300_1"},  {u"12a", true, -1, ""},        {u"0", true, -1, ""},
      {u"70000", true, -1, ""},                {u"", false, -1, ""},          {u"", true, -1, ""},
      {u"MYTYPE", false, kKindCustom, "IDR_MYTYPE1"}, {u"300", false, kKindCustom, "IDR_1"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FileResource> r = NewResourceOfType(c.text, c.ordinal);
    if (c.kind < 0) {
      EXPECT_EQ(r, nullptr) << A(c.text);
      continue;
    }
    ASSERT_NE(r, nullptr) << A(c.text);
    EXPECT_EQ(r->GetKind(), c.kind);
    if (c.kind == kKindCustom) EXPECT_TRUE(r->GetType().isName);
    else EXPECT_EQ(r->GetType().number, 300u);
    const std::u16string name = r->GetName();
    EXPECT_FALSE(name.empty());
    // A cancelled file choice gives the name back: the header will not list it.
    r->ReleaseName();
    EXPECT_EQ(GetSymbolTable().Find(name), nullptr) << A(name);
  }
}

TEST_F(NewResources, FromAChosenFile) {
  // A bitmap keeps its DIB (the file header dropped) in a binary document.
  AddedResources bmp = AddResourceFromFile(NewFileBackedResource(kKindBitmap), port::FromUtf8(Fixture("app.bmp")));
  ASSERT_EQ(bmp.filed.size(), 1u);
  EXPECT_EQ(bmp.activate, bmp.filed[0]);
  EXPECT_EQ(A(bmp.filed[0]->GetName()), "IDB_BITMAP1");
  std::vector<uint8_t> dib = static_cast<BitmapResource*>(bmp.filed[0])->ReadDib();
  ASSERT_GE(dib.size(), 40u);
  EXPECT_EQ(dib[0], 40);

  // An icon file becomes a group of its images.
  AddedResources ico = AddResourceFromFile(NewFileBackedResource(kKindIconGroup), port::FromUtf8(Fixture("app.ico")));
  ASSERT_EQ(ico.filed.size(), 1u);
  EXPECT_FALSE(static_cast<ImageGroupResource*>(ico.filed[0])->Entries().empty());

  // HTML pages are filed without opening an editor.
  AddedResources html = AddResourceFromFile(NewFileBackedResource(kKindHtml), port::FromUtf8(Fixture("page.html")));
  ASSERT_EQ(html.filed.size(), 1u);
  EXPECT_EQ(html.activate, nullptr);
  EXPECT_EQ(A(html.filed[0]->GetName()), "IDR_HTML1");

  // Files of the wrong form, or missing: nothing is filed, a message is shown.
  const size_t before = GetDocument().resources.size();
  EXPECT_TRUE(AddResourceFromFile(NewFileBackedResource(kKindBitmap), port::FromUtf8(Fixture("page.html"))).filed.empty());
  EXPECT_TRUE(AddResourceFromFile(NewFileBackedResource(kKindCursorGroup), port::FromUtf8(Fixture("app.bmp"))).filed.empty());
  EXPECT_TRUE(AddResourceFromFile(NewFileBackedResource(kKindHtml), port::FromUtf8(Fixture("no-such-file"))).filed.empty());
  EXPECT_EQ(GetDocument().resources.size(), before);
  EXPECT_EQ(sink.texts.size(), 3u);
  // Their names were given back: the next bitmap is IDB_BITMAP2.
  EXPECT_EQ(A(AddNewBitmap(8, 8, 4).filed.at(0)->GetName()), "IDB_BITMAP2");

  // A resource of a chosen type takes the file whole.
  AddedResources data = AddResourceFromFile(NewResourceOfType(u"MYDATA", false), port::FromUtf8(Fixture("data.bin")));
  ASSERT_EQ(data.filed.size(), 1u);
  EXPECT_EQ(A(data.filed[0]->GetType().name), "MYDATA");
}

TEST_F(NewResources, ScriptDocumentsKeepTheChosenPath) {
  GetDocument().kind = kFileScript;
  GetDocument().folder = port::FromUtf8(DLG_FIXTURES);
  AddedResources html = AddResourceFromFile(NewFileBackedResource(kKindHtml), port::FromUtf8(Fixture("page.html")));
  ASSERT_EQ(html.filed.size(), 1u);
  EXPECT_EQ(A(html.filed[0]->GetExternalFile()), "page.html");
}

TEST_F(NewResources, BuiltInManifestInMemory) {
  EXPECT_EQ(FindManifest(), nullptr);
  AddedResources m = AddBuiltInManifest(u"");
  ASSERT_EQ(m.filed.size(), 1u);
  EXPECT_EQ(FindManifest(), m.filed[0]);
  EXPECT_EQ(A(m.filed[0]->GetName()), "1");
  EXPECT_EQ(m.filed[0]->GetDataSource()->GetSize(), 381);
}

TEST(DesignatePath, Table) {
  struct Case {
    const char16_t *folder, *chosen, *relative;  // relative: empty when none
  } cases[] = {
      {u"C:\\proj", u"C:\\proj\\res\\a.ico", u"res\\a.ico"},
      {u"C:\\proj", u"c:/PROJ/a.ico", u"a.ico"},
      {u"C:\\proj\\", u"C:\\proj\\a.ico", u"a.ico"},
      {u"C:\\proj", u"C:\\project\\a.ico", u"..\\project\\a.ico"},
      {u"C:\\proj\\rc", u"C:\\art\\a.ico", u"..\\..\\art\\a.ico"},
      {u"C:\\proj", u"D:\\a.ico", u""},
      {u"C:\\proj", u"C:\\proj", u""},
      {u"", u"C:\\a.ico", u""},
  };
  for (const Case& c : cases) {
    PathDesignation d = DesignatePath(c.folder, c.chosen);
    EXPECT_EQ(A(d.absolute), A(c.chosen));
    EXPECT_EQ(A(d.relative), A(c.relative)) << A(c.chosen);
  }
}

// The question is asked only when there is a choice; its answer is what the
// script stores; without a question the relative form is taken.
TEST_F(NewResources, AskRelativePathAsksOnlyWhenThereIsAChoice) {
  static int asked;
  static std::u16string shown;
  asked = 0;
  SetPathDesignator([](const PathDesignation& d) {
    ++asked;
    shown = d.relative;
    return d.absolute;
  });
  EXPECT_EQ(A(AskRelativePath(u"C:\\proj", u"D:\\a.ico")), "D:\\a.ico");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(A(AskRelativePath(u"C:\\proj", u"C:\\proj\\res\\a.ico")), "C:\\proj\\res\\a.ico");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(A(shown), "res\\a.ico");
  // A script document stores the answer as the resource's external file.
  GetDocument().kind = kFileScript;
  GetDocument().folder = port::FromUtf8(DLG_FIXTURES);
  const std::u16string page = port::FromUtf8(Fixture("page.html"));
  AddedResources html = AddResourceFromFile(NewFileBackedResource(kKindHtml), page);
  ASSERT_EQ(html.filed.size(), 1u);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(html.filed[0]->GetExternalFile(), page);
  // A binary document reads the file and asks nothing.
  GetDocument().kind = kFileRes;
  AddResourceFromFile(NewFileBackedResource(kKindHtml), page);
  EXPECT_EQ(asked, 2);
  SetPathDesignator(nullptr);
  EXPECT_EQ(A(AskRelativePath(u"C:\\proj", u"C:\\proj\\a.ico")), "a.ico");
}

// The "File" rows' operations on an icon of a script: the path made
// absolute and relative again, typed paths that are too long, missing or
// of the wrong form (the resource stays as it was, held edits too), and a
// good one.
TEST_F(NewResources, FilePathProperties) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::absolute("newresource_paths");
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  fs::copy_file(Fixture("app.ico"), dir / "app.ico");
  fs::copy_file(Fixture("app.ico"), dir / "sub" / "two.ico");
  fs::copy_file(Fixture("page.html"), dir / "page.html");
  GetDocument().kind = kFileScript;
  GetDocument().folder = port::FromUtf8(dir.string());
  AddedResources ico = AddResourceFromFile(NewFileBackedResource(kKindIconGroup), port::FromUtf8((dir / "app.ico").string()));
  ASSERT_EQ(ico.filed.size(), 1u);
  auto& icon = *static_cast<ImageGroupResource*>(ico.filed[0]);
  EXPECT_EQ(A(icon.File().GetPath()), "app.ico");

  ASSERT_TRUE(SetFilePathAbsolute(icon, true));
  EXPECT_TRUE(IsAbsolutePathText(icon.File().GetPath()));
  EXPECT_EQ(A(icon.File().GetPath()), A(MakeAbsolutePath(GetDocument().folder, u"app.ico")));
  ASSERT_TRUE(SetFilePathAbsolute(icon, false));
  EXPECT_EQ(A(icon.File().GetPath()), "app.ico");

  EXPECT_EQ(A(SetFilePath(icon, std::u16string(260, u'a'))), "File name is too long");
  EXPECT_EQ(A(SetFilePath(icon, u"missing.ico")), "File doesn't exist");
  EXPECT_EQ(A(icon.File().GetPath()), "app.ico");
  EXPECT_EQ(A(SetFilePath(icon, u"sub\\two.ico")), "");
  EXPECT_EQ(A(icon.GetExternalFile()), "sub\\two.ico");
  EXPECT_FALSE(icon.Entries().empty());

  // A page is not an icon: the icon keeps its file, its images and its held edits.
  ASSERT_TRUE(icon.HoldEdits());
  EXPECT_EQ(A(SetFilePath(icon, u"page.html")), "Invalid file structure");
  EXPECT_EQ(A(icon.File().GetPath()), "sub\\two.ico");
  EXPECT_TRUE(icon.HasHeldEdits());
  EXPECT_FALSE(icon.Entries().empty());
  // Another icon: read from its file, the held edits of the old one dropped
  // (the old file is untouched).
  EXPECT_EQ(A(SetFilePath(icon, u"app.ico")), "");
  EXPECT_FALSE(icon.HasHeldEdits());
  EXPECT_FALSE(icon.InMemory());
  EXPECT_EQ(A(icon.GetExternalFile()), "app.ico");
  fs::remove_all(dir);
}

}  // namespace
