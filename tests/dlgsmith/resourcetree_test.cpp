// The resource tree's model over a document loaded from llvm-rc's output:
// folders by kind, labels, removal of the last resource of a kind, search.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/resourcetree.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;
using dlgtest::U;

namespace {

// Adapts GetTreeLabel to the pointer-taking callback that Filter, FilterSteps and Dump expect.
std::u16string Label(Resource* r) { return GetTreeLabel(*r); }

// Compiles the fixture script afresh for each test, opens the result as the current document and
// fills the model from it. The model is given raw pointers, while the document owns the resources.
class ResourceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dlgtest::HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
    dir_ = port::NativePath(port::FullPath(u"tree_e2e"));
    std::string out;
    // Empties the folder first, so an app.res left by an earlier run cannot stand in for one that
    // failed to compile.
    dlgtest::RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_));
    for (const char* f : {"app.rc", "app.ico", "app.cur", "app.bmp", "manifest.xml", "page.html", "data.bin"})
      port::CopyOneFile(U(std::string(DLG_FIXTURES) + "/" + f), U(dir_ + "/" + f), true);
    ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", dir_ + "/app.res", "--",
                                           dir_ + "/app.rc"}, out), 0) << out;
    InitializeDlgsmith();
    RegisterDialogKind();  // another suite swaps the dialog creator out for a test of its own
    ASSERT_TRUE(OpenDocument(U(dir_ + "/app.res")));
    for (auto& r : GetDocument().resources) model_.Add(r.get());
  }
  // Clears the model before the document goes, since its pointers would otherwise dangle. It also
  // runs when SetUp skipped or failed, so both calls have to cope with nothing having been loaded.
  void TearDown() override {
    model_.Clear();
    CloseDocument();
  }
  std::string dir_;
  ResourceTreeModel model_;
};

}  // namespace

// Reduces both sides to strings of type, name and language, then compares them as a whole, so a
// resource that is missing, extra or filed under another language shows up in one check.
TEST_F(ResourceTree, FoldersHoldEveryListedResource) {
  // What the independent lister sees, less the entries the model keeps
  // inside other resources (images of icon and cursor groups, string blocks).
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(ReadAll(dir_ + "/app.res"), entries, why)) << why;
  // Multisets keep repeats, so a resource shown twice but listed once still makes the comparison
  // fail.
  std::multiset<std::string> listed, shown;
  std::set<unsigned> stringLanguages;
  for (const reslist::Entry& e : entries) {
    if (e.type == "#1" || e.type == "#3") continue;
    // String blocks are reduced to their languages, because the model shows one string table per
    // language however many blocks the file holds for it.
    if (e.type == "#6") {
      stringLanguages.insert(e.language);
      continue;
    }
    // The lister marks numeric names with '#', which the model does not: "#101" becomes "101".
    std::string name = e.name[0] == '#' ? e.name.substr(1) : e.name;
    listed.insert(e.type + " " + name + " " + std::to_string(e.language));
  }
  for (auto& f : model_.Folders()) {
    ASSERT_FALSE(f->items.empty());
    for (Resource* r : f->items) {
      // Every resource sits in the folder of its kind.
      if (f->custom)
        EXPECT_EQ(f->text, u"\"" + r->GetType().name + u"\"");
      else
        EXPECT_EQ(f->text, KindFolderText(r->GetSymbolKind()));
      if (r->GetKind() == kKindStringTable) {
        // Erasing returns 1 only the first time, so a second table for the same language fails
        // here, as does a table in a language the lister did not see.
        EXPECT_EQ(stringLanguages.erase(r->language), 1u);
        continue;
      }
      ResType t = r->GetType();
      std::string type = t.isName ? port::ToUtf8(UpperAscii(t.name)) : "#" + std::to_string(t.number);
      if (type == "#1" || type == "#3") continue;  // images: their groups' business
      std::string name = r->IsStringNamed() ? port::ToUtf8(UpperAscii(r->GetName())) : std::to_string(r->GetValue());
      shown.insert(type + " " + name + " " + std::to_string(r->language));
      // The label: name, quoted for string names, and the language.
      std::u16string label = Label(r);
      // A position of 0 means the label starts with this text, as in `101 [` for a number; what
      // follows the bracket is not checked.
      EXPECT_EQ(label.find(r->IsStringNamed() ? u"\"" + r->GetName() + u"\" [" : r->GetName() + u" ["), 0u)
          << port::ToUtf8(label);
    }
  }
  // A language left over here has string blocks in the file but no string table in the tree.
  EXPECT_TRUE(stringLanguages.empty());
  EXPECT_EQ(shown, listed);
  // Folders come sorted by text.
  for (size_t i = 1; i < model_.Folders().size(); ++i)
    EXPECT_TRUE(FolderTextLess(model_.Folders()[i - 1]->text, model_.Folders()[i]->text));
}

TEST_F(ResourceTree, SearchKeepsFoldersAndMatchingLabels) {
  const std::u16string search = u"10";  // the fixture's names are numbers: 101..106 match
  size_t kept = 0;
  for (const auto& ff : model_.Filter(search, Label)) {
    for (Resource* r : ff.items) {
      EXPECT_NE(Label(r).find(search), std::u16string::npos);
      ++kept;
    }
  }
  EXPECT_GT(kept, 0u);
  // Some resources must drop out, or a filter that ignores its text would pass.
  EXPECT_LT(kept, model_.ResourceCount());
  EXPECT_EQ(model_.Filter(u"dlg_no_such", Label).size(), model_.Folders().size());  // folders always stay
  std::string dump = model_.Dump(u"", Label);
  EXPECT_NE(dump.find("Dialog\n"), std::string::npos) << dump;
}

// The steps a tree takes from one search text to the next, applied as the
// window applies them, give the filter's tree, and touch only the items
// that come or go: typing, erasing, another text, none.
TEST_F(ResourceTree, FilterStepsBringTheShownTreeToTheFilter) {
  // Stands in for the window's tree: items per folder in display order, with shown as the flat set
  // of the same items. Both must change together, because the predicate given to FilterSteps reads
  // shown.
  std::map<const TreeFolder*, std::vector<Resource*>> tree;
  std::set<Resource*> shown;
  for (const auto& ff : model_.Filter(u"", Label)) {
    tree[ff.folder] = ff.items;
    shown.insert(ff.items.begin(), ff.items.end());
  }
  for (const char16_t* text : {u"1", u"10", u"103", u"10", u"", u"]", u"dlg_no_such", u"0", u""}) {
    // The steps are computed in full before the loop below starts changing shown.
    const auto steps = model_.FilterSteps(text, Label, [&](Resource* r) { return shown.count(r) != 0; });
    std::set<Resource*> wanted;
    for (const auto& ff : model_.Filter(text, Label)) wanted.insert(ff.items.begin(), ff.items.end());
    // Counts the items in exactly one of the two sets, the fewest steps possible: from {a, b} to
    // {b, c} it is 2, one removal and one insertion.
    size_t changes = 0;
    for (Resource* r : shown) changes += wanted.count(r) ? 0 : 1;
    for (Resource* r : wanted) changes += shown.count(r) ? 0 : 1;
    EXPECT_EQ(steps.size(), changes) << port::ToUtf8(text);
    for (const auto& step : steps) {
      std::vector<Resource*>& items = tree[step.folder];
      if (!step.insert) {
        auto at = std::find(items.begin(), items.end(), step.resource);
        ASSERT_NE(at, items.end());
        items.erase(at);
        shown.erase(step.resource);
        continue;
      }
      // A null after means the front of the folder. Otherwise the item goes right behind it: b
      // after a turns {a, c} into {a, b, c}. The item named must already be in place, so the steps
      // only work in the order given.
      auto at = step.after ? std::find(items.begin(), items.end(), step.after) : items.begin();
      ASSERT_TRUE(!step.after || at != items.end()) << "inserted after an item the tree does not show";
      items.insert(step.after ? at + 1 : at, step.resource);
      shown.insert(step.resource);
    }
    for (const auto& ff : model_.Filter(text, Label)) EXPECT_EQ(tree[ff.folder], ff.items) << port::ToUtf8(text);
  }
}

TEST_F(ResourceTree, RemovingLastDialogDropsFolder) {
  // A copy of the folder's list, since each Remove below shrinks the original and the last one
  // drops the folder itself.
  std::vector<Resource*> dialogs;
  for (auto& f : model_.Folders())
    if (!f->custom && f->kind == kKindDialog) dialogs = f->items;
  ASSERT_FALSE(dialogs.empty());
  bool folderGone = false;
  for (size_t i = 0; i < dialogs.size(); ++i) {
    ASSERT_TRUE(model_.Remove(dialogs[i], &folderGone));
    // True only for the final dialog: with three of them the flag reads false, false, true.
    EXPECT_EQ(folderGone, i + 1 == dialogs.size());
  }
  // Removing a resource the model no longer holds reports false; the pointer itself is still valid
  // because the document owns it.
  EXPECT_FALSE(model_.Remove(dialogs[0]));
  EXPECT_EQ(model_.Dump(u"", Label).find("Dialog\n"), std::string::npos);
}

TEST(ResourceTreeLabels, KindsAndLanguages) {
  EXPECT_EQ(KindFolderText(4), u"Dialog");
  EXPECT_EQ(KindFolderText(7), u"Version Information");
  // A kind of 0x1000000 plus a number gets that number in decimal as its folder text.
  EXPECT_EQ(KindFolderText(0x1000000u + 300), u"300");
  EXPECT_EQ(LanguageDisplayName(0), u"Neutral");
  EXPECT_EQ(LanguageDisplayName(0x409), u"English (United States)");
  EXPECT_EQ(LanguageDisplayName(0x7FFF), u"?");
  // A source that returns false leaves the built-in name in use, so 0x409 changes to "US" while
  // 0x804 keeps its own.
  SetLanguageNameSource([](uint32_t lang, std::u16string* name) {
    if (lang != 0x409) return false;
    *name = u"US";
    return true;
  });
  EXPECT_EQ(LanguageDisplayName(0x409), u"US");
  EXPECT_EQ(LanguageDisplayName(0x804), u"Chinese (Simplified, PRC)");
  // The source is global, so it is reset to keep the replaced name out of other tests.
  SetLanguageNameSource(nullptr);
}

TEST(ResourceTreeMenu, InsertItemsAndActions) {
  // Kinds 1 to 10 add their own insert command; the others none.
  EXPECT_EQ(InsertCommandOfKind(1).command, 40099);
  EXPECT_EQ(std::u16string(InsertCommandOfKind(1).text), u"Insert a Bitmap");
  EXPECT_EQ(InsertCommandOfKind(5).command, 40103);
  // The command is not simply the kind plus a fixed offset: 40098 + 5 gives 40103, but kind 9 has
  // 40109 rather than 40107. The table below expects no action for 40107 and 40108.
  EXPECT_EQ(InsertCommandOfKind(9).command, 40109);
  EXPECT_EQ(std::u16string(InsertCommandOfKind(9).text), u"Insert Manifest");
  EXPECT_EQ(InsertCommandOfKind(10).command, 40110);
  // Command 0 stands for no insert item, and the table below maps it to kNone.
  for (uint32_t kind : {0u, 11u, 12u, 0x1000001u}) EXPECT_EQ(InsertCommandOfKind(kind).command, 0) << kind;
  struct {
    int command;
    TreeMenuAction action;
  } actions[] = {
      {40006, TreeMenuAction::kRemove},      {40008, TreeMenuAction::kOpen},
      {42010, TreeMenuAction::kRename},      {42028, TreeMenuAction::kChangeLanguage},
      {42012, TreeMenuAction::kPostToMain},  {40098, TreeMenuAction::kPostToMain},
      {40106, TreeMenuAction::kPostToMain},  {40109, TreeMenuAction::kPostToMain},
      {40110, TreeMenuAction::kPostToMain},  {40107, TreeMenuAction::kNone},
      {40108, TreeMenuAction::kNone},        {0, TreeMenuAction::kNone},
      {42022, TreeMenuAction::kNone},
  };
  for (const auto& a : actions) EXPECT_EQ(TreeMenuActionOf(a.command), a.action) << a.command;
}
