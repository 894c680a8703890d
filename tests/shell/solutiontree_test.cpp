// The solution tree model over real files: opening a solution, populating
// projects from disk, labels, images, folder placement, selection, the
// start-up project, saving, closing and opening items.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/shell/solutiontree.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/workspace/ws_test_util.h"

using namespace zshell;
using wst::Join;

namespace {

class RecordingDocs : public DocumentHost {
 public:
  bool allowClose = true;
  std::vector<std::u16string> closed, opened, shellOpened, asked;
  bool QuerySaveDocumentsUnder(const std::u16string& prefix) override {
    asked.push_back(prefix);
    return allowClose;
  }
  void CloseDocuments(const std::u16string& path, bool prefix) override { closed.push_back(path); }
  void OpenSourceFile(const std::u16string& path) override { opened.push_back(path); }
  void ShellOpen(const std::u16string& path) override { shellOpened.push_back(path); }
};

void MakeProject(const std::u16string& folder, const std::u16string& name) {
  port::CreateFolderPath(folder);
  std::u16string file = Join(folder, name + u".zpr");
  ASSERT_TRUE(CreateProjectFile(wst::Ansi(file).c_str()));
  CProjectInfo info;
  info.SetDefaults(file, name, 101);
  ASSERT_TRUE(SaveProjectFile(info, file));
}

// A solution "方案" with projects Hello (files, folders, an extra project
// file, a link back to its own folder) and Second.
std::u16string MakeSolution(const std::u16string& root) {
  std::u16string sln = Join(root, u"方案.zsl");
  EXPECT_TRUE(CreateSolutionFile(wst::Ansi(sln).c_str()));
  std::u16string hello = Join(root, u"Hello");
  MakeProject(hello, u"Hello");
  port::CreateFolderPath(Join(hello, u"代码"));
  port::WriteWholeFile(Join(Join(hello, u"代码"), u"hello.zmp"), "//x\n");
  port::WriteWholeFile(Join(hello, u"readme.txt"), "x");
  port::WriteWholeFile(Join(hello, u"other.zpr"), "x");
  port::CreateFolderPath(Join(hello, u"资源"));
  port::WriteWholeFile(Join(Join(hello, u"资源"), u"inner.zpr"), "x");
  EXPECT_EQ(symlink(".", port::NativePath(Join(hello, u"loop")).c_str()), 0);
  MakeProject(Join(root, u"Second"), u"Second");
  CSolutionFileData data;
  data.SetName(u"方案");
  CSolutionProjectEntry e1, e2;
  e1.SetPath(u".\\Hello\\Hello.zpr");
  e1.expanded = true;
  e2.SetPath(u".\\Second\\Second.zpr");
  data.AppendProject(e1);
  data.AppendProject(e2);
  data.startupIndex = 1;
  EXPECT_TRUE(WriteSolutionFile(wst::Ansi(sln).c_str(), data));
  return sln;
}

TreeItem* Child(TreeItem* parent, const std::u16string& label) {
  for (auto& c : parent->children)
    if (c->label == label) return c.get();
  return nullptr;
}

}  // namespace

TEST(SolutionTree, OpensPopulatesAndMarksTheStartupProject) {
  std::u16string root = wst::ScratchFolder("tree_open");
  std::u16string sln = MakeSolution(root);
  RecordingDocs docs;
  CSolutionTree tree(nullptr, &docs);
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  TreeItem* s = tree.SolutionItem();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->label, u"解决方案-\"方案\"");
  EXPECT_EQ(s->image, kImgSolution);
  ASSERT_EQ(s->children.size(), 2u);
  TreeItem* hello = s->children[0].get();
  TreeItem* second = s->children[1].get();
  EXPECT_EQ(hello->label, u"Hello");
  EXPECT_EQ(hello->image, kImgProject);
  EXPECT_TRUE(hello->expanded);
  EXPECT_FALSE(second->expanded);
  EXPECT_EQ(tree.m_startupProjectItem, second);
  EXPECT_TRUE(second->bold);
  EXPECT_FALSE(hello->bold);
  // Folders first; the top-level project files and the link are not shown;
  // a project file in a subfolder is.
  ASSERT_GE(hello->children.size(), 3u);
  EXPECT_EQ(hello->children[0]->data->kind, kItemFolder);
  EXPECT_EQ(hello->children[1]->data->kind, kItemFolder);
  EXPECT_EQ(hello->children.size(), 3u);
  EXPECT_EQ(hello->children[2]->label, u"readme.txt");
  EXPECT_EQ(Child(hello, u"loop"), nullptr);
  TreeItem* code = Child(hello, u"代码");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->image, kImgFolderClosed);
  EXPECT_EQ(code->data->fullPath, Join(Join(root, u"Hello"), u"代码"));
  TreeItem* src = Child(code, u"hello.zmp");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->data->kind, kItemFile);
  ASSERT_NE(Child(Child(hello, u"资源"), u"inner.zpr"), nullptr);

  // Selection decides the project of the build commands.
  tree.Select(src);
  ASSERT_NE(tree.GetSelectedProject(), nullptr);
  EXPECT_EQ(tree.GetSelectedProject()->name, u"Hello");
  tree.Select(s);
  EXPECT_EQ(tree.GetSelectedProject(), nullptr);
  tree.Select(second);
  EXPECT_EQ(tree.GetSelectedProject()->name, u"Second");

  // Opening items: IDE files by message, others by the shell, folders not.
  tree.OpenItem(src);
  tree.OpenItem(Child(hello, u"readme.txt"));
  tree.OpenItem(code);
  ASSERT_EQ(docs.opened.size(), 1u);
  EXPECT_EQ(docs.opened[0], src->data->fullPath);
  ASSERT_EQ(docs.shellOpened.size(), 1u);

  // Folder expansion switches its image.
  tree.Expand(code, true);
  EXPECT_EQ(code->image, kImgFolderOpen);
  tree.Expand(code, false);
  EXPECT_EQ(code->image, kImgFolderClosed);

  // Opening the same solution again only selects it.
  tree.Select(src);
  EXPECT_TRUE(view.OpenSolution(sln));
  EXPECT_EQ(tree.m_selectedItem, s);
  EXPECT_EQ(s->children.size(), 2u);
}

TEST(SolutionTree, FolderPlacementAndInsertionRules) {
  CSolutionTree tree;
  EXPECT_EQ(tree.InsertProjectItem(u"C:\\p\\P.zpr", u"P"), nullptr);  // no solution yet
  TreeItem* s = tree.InsertSolutionItem(u"C:\\s.zsl", u"S");
  EXPECT_EQ(tree.InsertSolutionItem(u"C:\\s.zsl", u"S"), s);
  TreeItem* p = tree.InsertProjectItem(u"C:\\p\\P.zpr\\", u"P");
  EXPECT_EQ(p->data->fullPath, u"C:\\p\\P.zpr");
  EXPECT_EQ(tree.InsertFolderItem(s, u"x", false, false), nullptr);
  tree.InsertFileItem(u"C:\\p\\a.zmp", p, u"a.zmp", false);
  TreeItem* f1 = tree.InsertFolderItem(p, u"f1", false, false);
  tree.InsertFileItem(u"C:\\p\\b.zmp", p, u"b.zmp", false);
  TreeItem* f2 = tree.InsertFolderItem(p, u"f2", false, true);
  EXPECT_EQ(p->children[0].get(), f1);
  EXPECT_EQ(p->children[1].get(), f2);
  EXPECT_EQ(tree.m_selectedItem, f2);
  EXPECT_EQ(f2->data->fullPath, u"C:\\p\\f2");
  TreeItem* inner = tree.InsertFolderItem(f2, u"g", false, false);
  EXPECT_EQ(inner->data->fullPath, u"C:\\p\\f2\\g");
  EXPECT_EQ(tree.InsertFileItem(u"C:\\x", s, u"x", false), nullptr);
  EXPECT_EQ(tree.FindOwningProject(inner), p);
  EXPECT_EQ(tree.FindOwningProject(s), nullptr);
  EXPECT_EQ(tree.FindProjectItem(u"C:\\p\\P.zpr"), p);
  EXPECT_EQ(tree.FindProjectItem(u"c:\\p\\P.zpr"), p);  // one file, any spelling
  EXPECT_EQ(tree.FindProjectItem(u"C:\\p\\Q.zpr"), nullptr);
}

TEST(SolutionTree, StartupIndexAndRemovingTheStartupProject) {
  CSolutionTree tree;
  tree.InsertSolutionItem(u"C:\\s.zsl", u"S");
  EXPECT_EQ(tree.GetStartupProjectIndex(), 0);
  TreeItem* a = tree.InsertProjectItem(u"C:\\a\\A.zpr", u"A");
  TreeItem* b = tree.InsertProjectItem(u"C:\\b\\B.zpr", u"B");
  EXPECT_EQ(tree.GetStartupProjectIndex(), 2);  // none of them: the count
  tree.SetStartupProject(a);
  EXPECT_EQ(tree.GetStartupProjectIndex(), 0);
  tree.SetStartupProject(b);
  EXPECT_FALSE(a->bold);
  EXPECT_TRUE(b->bold);
  EXPECT_EQ(tree.GetStartupProjectIndex(), 1);
  tree.SetStartupProjectByIndex(7);  // nothing there
  EXPECT_EQ(tree.m_startupProjectItem, b);
  tree.SetStartupProject(a);
  tree.RemoveItem(a);  // the first and start-up project: the next takes over
  EXPECT_EQ(tree.m_startupProjectItem, b);
  EXPECT_TRUE(b->bold);
  EXPECT_EQ(tree.m_selectedItem, b);
  tree.RemoveItem(b);
  EXPECT_EQ(tree.m_startupProjectItem, nullptr);
  // A new project in a solution without a start-up project becomes it; the
  // next one does not take over.
  TreeItem* c = tree.InsertProjectItem(u"C:\\c\\C.zpr", u"C");
  tree.SetStartupProjectIfNone(c);
  EXPECT_EQ(tree.m_startupProjectItem, c);
  EXPECT_TRUE(c->bold);
  TreeItem* d = tree.InsertProjectItem(u"C:\\d\\D.zpr", u"D");
  tree.SetStartupProjectIfNone(d);
  EXPECT_EQ(tree.m_startupProjectItem, c);
}

// A solution file whose start-up index names no project (as older ones
// stored "none" as the project count): its only project is the start-up one.
TEST(SolutionTree, TheOnlyProjectOfAReopenedSolutionStartsUp) {
  std::u16string root = wst::ScratchFolder("tree_only");
  std::u16string sln = MakeSolution(root);
  CSolutionFileData data;
  ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln).c_str(), data));
  CSolutionProjectEntry first;
  ASSERT_TRUE(data.PopProject(first));
  CSolutionFileData one;
  one.SetName(u"方案");
  one.AppendProject(first);
  one.startupIndex = 1;
  ASSERT_TRUE(WriteSolutionFile(wst::Ansi(sln).c_str(), one));
  CSolutionTree tree;
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  ASSERT_NE(tree.GetFirstProject(), nullptr);
  EXPECT_EQ(tree.m_startupProjectItem, tree.GetFirstProject());
  // With two projects and such an index, none is chosen.
  std::u16string sln2 = MakeSolution(wst::ScratchFolder("tree_only2"));
  CSolutionFileData again;
  ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln2).c_str(), again));
  again.startupIndex = 2;
  ASSERT_TRUE(WriteSolutionFile(wst::Ansi(sln2).c_str(), again));
  CSolutionTree tree2;
  CFileViewModel view2(tree2);
  ASSERT_TRUE(view2.OpenSolution(sln2));
  EXPECT_EQ(tree2.SolutionItem()->children.size(), 2u);
  EXPECT_EQ(tree2.m_startupProjectItem, nullptr);
}

TEST(SolutionTree, SaveWritesRelativePathsAndCloseAsksFirst) {
  std::u16string root = wst::ScratchFolder("tree_save");
  std::u16string sln = MakeSolution(root);
  RecordingDocs docs;
  CSolutionTree tree(nullptr, &docs);
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  TreeItem* s = tree.SolutionItem();
  tree.SetStartupProject(s->children[0].get());
  s->data->name = u"改名";
  // Cancel keeps the solution open and unsaved.
  docs.allowClose = false;
  EXPECT_FALSE(view.CloseSolution(&docs));
  EXPECT_NE(tree.SolutionItem(), nullptr);
  EXPECT_TRUE(docs.closed.empty());
  docs.allowClose = true;
  EXPECT_TRUE(view.CloseSolution(&docs));
  EXPECT_EQ(tree.SolutionItem(), nullptr);
  EXPECT_EQ(tree.m_startupProjectItem, nullptr);
  ASSERT_EQ(docs.closed.size(), 2u);
  EXPECT_EQ(docs.closed[0], Join(Join(root, u"Hello"), u""));

  CSolutionFileData data;
  ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln).c_str(), data));
  EXPECT_EQ(std::string(data.name), wst::Ansi(u"改名"));
  EXPECT_EQ(data.startupIndex, 0);
  ASSERT_EQ(data.projects.size(), 2u);
  EXPECT_EQ(std::string(data.projects.front().path), ".\\Hello\\Hello.zpr");
  EXPECT_TRUE(data.projects.front().expanded);
}

// A solution that cannot be read opens nothing and says why: missing, cut
// short, another file's envelope, the envelope alone, or a folder whose name
// the code page cannot spell.
TEST(SolutionTree, UnreadableSolutionSaysWhyAndLeavesTheTreeEmpty) {
  std::u16string root = wst::ScratchFolder("tree_bad");
  std::u16string whole = MakeSolution(root);
  std::string text;
  ASSERT_TRUE(port::ReadWholeFile(whole, text));
  std::u16string envelope = Join(root, u"envelope.zsl");
  ASSERT_TRUE(CreateSolutionFile(wst::Ansi(envelope).c_str()));
  std::u16string project = Join(root, u"project.zsl");
  ASSERT_TRUE(port::CopyOneFile(Join(Join(root, u"Hello"), u"Hello.zpr"), project, true) == port::FsResult::Ok);
  std::u16string cut = Join(root, u"cut.zsl");
  port::WriteWholeFile(cut, text.substr(0, text.size() / 2));
  std::u16string bad = Join(root, u"bad.zsl");
  port::WriteWholeFile(bad, "not xml");
  std::u16string nunez = Join(Join(root, u"Nu\u00f1ez"), u"S.zsl");
  struct Row {
    std::u16string path;
    const char16_t* reason;
  } rows[] = {
      {Join(root, u"missing.zsl"), u"不存在"},
      {cut, u"截断"},
      {bad, u"截断"},
      {project, u"不是 Z 语言方案文件"},
      {envelope, u"工程文件"},
      {nunez, u"\u00f1"},
  };
  for (const Row& r : rows) {
    CSolutionTree tree;
    std::vector<std::u16string> told;
    tree.m_saveFailed = [&told](const std::u16string& why) { told.push_back(why); };
    CFileViewModel view(tree);
    EXPECT_FALSE(view.OpenSolution(r.path)) << wst::Ansi(r.path);
    EXPECT_EQ(tree.SolutionItem(), nullptr);
    EXPECT_EQ(tree.Dump(), u"");
    ASSERT_EQ(told.size(), 1u) << wst::Ansi(r.path);
    EXPECT_NE(told[0].find(r.reason), std::u16string::npos) << port::ToUtf8(told[0]);
  }
}

// The solution's projects are one project under every spelling: Add
// Existing Project finds the one already there.
TEST(SolutionTree, FindsAProjectUnderAnySpelling) {
  std::u16string root = wst::ScratchFolder("tree_spelling");
  std::u16string sln = MakeSolution(root);
  CSolutionTree tree;
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  std::u16string hello = Join(Join(root, u"Hello"), u"Hello.zpr");
  TreeItem* item = tree.FindProjectItem(hello);
  ASSERT_NE(item, nullptr);
  for (std::u16string spelling : {Join(Join(root, u"HELLO"), u"HELLO.ZPR"), hello + u". ",
                                  Join(Join(Join(root, u"Second"), u".."), u"Hello.\\hello.zpr")})
    EXPECT_EQ(tree.FindProjectItem(spelling), item) << wst::Ansi(spelling);
  EXPECT_TRUE(view.OpenSolution(Join(root, u"方案.ZSL.")));
  EXPECT_EQ(tree.SolutionItem()->data->fullPath, sln);
}

TEST(SolutionTree, RefreshRebuildsFromDisk) {
  std::u16string root = wst::ScratchFolder("tree_refresh");
  std::u16string sln = MakeSolution(root);
  CSolutionTree tree;
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  TreeItem* hello = tree.SolutionItem()->children[0].get();
  port::WriteWholeFile(Join(Join(root, u"Hello"), u"new.zam"), "x");
  view.Refresh(hello);
  EXPECT_NE(Child(hello, u"new.zam"), nullptr);
  EXPECT_NE(tree.Dump().find(u"  Hello [kind 2 image 1 expanded]"), std::u16string::npos);
}

TEST(SolutionTree, AFileSavedIntoAProjectFolderAppears) {
  std::u16string root = wst::ScratchFolder("tree_saved");
  std::u16string sln = MakeSolution(root);
  CSolutionTree tree;
  CFileViewModel view(tree);
  ASSERT_TRUE(view.OpenSolution(sln));
  TreeItem* hello = tree.SolutionItem()->children[0].get();
  TreeItem* code = Child(hello, u"代码");
  ASSERT_NE(code, nullptr);
  std::u16string hello_dir = Join(root, u"Hello");
  struct Case {
    std::u16string path;
    TreeItem* parent;  // where the file's item must stand; null: not shown
  } cases[] = {
      {Join(Join(hello_dir, u"代码"), u"second.zmp"), code},
      {Join(hello_dir, u"top.zmh"), hello},
      {Join(Join(root, u"Second"), u"s.zmp"), tree.SolutionItem()->children[1].get()},
      {Join(root, u"outside.zmp"), nullptr},
  };
  for (const Case& c : cases) {
    port::WriteWholeFile(c.path, "x");
    TreeItem* item = view.ShowSavedFile(c.path);
    if (!c.parent) {
      EXPECT_EQ(item, nullptr) << port::ToUtf8(c.path);
      continue;
    }
    ASSERT_NE(item, nullptr) << port::ToUtf8(c.path);
    EXPECT_EQ(item->parent, c.parent) << port::ToUtf8(c.path);
    EXPECT_EQ(item->data->kind, kItemFile);
    EXPECT_EQ(item->data->fullPath, c.path);
    // Saved again, or named in another letter case: no second item.
    size_t count = c.parent->children.size();
    EXPECT_EQ(view.ShowSavedFile(c.path), item);
    std::u16string upper = c.path;
    for (char16_t& ch : upper)
      if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
    EXPECT_EQ(view.ShowSavedFile(upper), item);
    EXPECT_EQ(c.parent->children.size(), count);
  }
  // Into a folder the tree does not show yet: the project is read again.
  std::u16string deep = Join(Join(hello_dir, u"新目录"), u"deep.zmp");
  port::CreateFolderPath(Join(hello_dir, u"新目录"));
  port::WriteWholeFile(deep, "x");
  TreeItem* item = view.ShowSavedFile(deep);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->parent->label, u"新目录");
  EXPECT_EQ(item->parent->parent, hello);
  // No solution open: nothing.
  CSolutionTree empty;
  CFileViewModel none(empty);
  EXPECT_EQ(none.ShowSavedFile(deep), nullptr);
}

// A project whose folder is missing when the solution opens: the explorer
// names it, the tree shows it at its place marked unavailable, and it stays
// in the solution file there (with the start-up choice) until the user
// removes it, by answering Yes or through the item itself; once its folder
// is back it opens again.
TEST(SolutionTree, UnreadProjectsStayInTheSolutionUntilRemoved) {
  struct Row {
    int storedStartup;       // among Hello, Gone, Second
    const char16_t* treeStartup;  // the start-up project shown
    int remove;              // 0 kept, 1 the user answers Yes, 2 removes the item
    std::vector<std::string> written;  // the entries' paths after closing
    int writtenStartup;
  } rows[] = {
      {1, nullptr, 0, {".\\Hello\\Hello.zpr", ".\\Gone\\Gone.zpr", ".\\Second\\Second.zpr"}, 1},
      {2, u"Second", 0, {".\\Hello\\Hello.zpr", ".\\Gone\\Gone.zpr", ".\\Second\\Second.zpr"}, 2},
      {0, u"Hello", 0, {".\\Hello\\Hello.zpr", ".\\Gone\\Gone.zpr", ".\\Second\\Second.zpr"}, 0},
      {2, u"Second", 1, {".\\Hello\\Hello.zpr", ".\\Second\\Second.zpr"}, 1},
      {1, nullptr, 1, {".\\Hello\\Hello.zpr", ".\\Second\\Second.zpr"}, 2},
      {1, nullptr, 2, {".\\Hello\\Hello.zpr", ".\\Second\\Second.zpr"}, 2},
      {0, u"Hello", 2, {".\\Hello\\Hello.zpr", ".\\Second\\Second.zpr"}, 0},
  };
  int n = 0;
  for (const Row& r : rows) {
    std::u16string root = wst::ScratchFolder(("tree_unread" + std::to_string(n++)).c_str());
    std::u16string sln = MakeSolution(root);
    CSolutionFileData data;
    ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln).c_str(), data));
    CSolutionFileData three;
    three.SetName(u"方案");
    CSolutionProjectEntry e;
    ASSERT_TRUE(data.PopProject(e));
    three.AppendProject(e);
    CSolutionProjectEntry gone;
    gone.SetPath(u".\\Gone\\Gone.zpr");
    gone.expanded = true;
    three.AppendProject(gone);
    ASSERT_TRUE(data.PopProject(e));
    three.AppendProject(e);
    three.startupIndex = r.storedStartup;
    ASSERT_TRUE(WriteSolutionFile(wst::Ansi(sln).c_str(), three));

    RecordingDocs docs;
    CSolutionTree tree(nullptr, &docs);
    CFileViewModel view(tree);
    ASSERT_TRUE(view.OpenSolution(sln));
    ASSERT_EQ(tree.SolutionItem()->children.size(), 3u) << n;
    ASSERT_EQ(view.UnreadProjects().size(), 1u) << n;
    TreeItem* goneItem = tree.SolutionItem()->children[1].get();
    EXPECT_EQ(view.UnreadProjects()[0].item, goneItem) << n;
    EXPECT_EQ(goneItem->label, u"Gone (不可用)") << n;
    EXPECT_EQ(goneItem->data->kind, zshell::kItemUnavailable) << n;
    EXPECT_EQ(goneItem->data->fullPath, Join(Join(root, u"Gone"), u"Gone.zpr")) << n;
    EXPECT_NE(tree.m_selectedItem, goneItem) << n;
    EXPECT_EQ(tree.GetFirstProject()->label, u"Hello") << n;
    // Counted among the readable projects (none: their number).
    std::u16string startupName = r.treeStartup ? r.treeStartup : u"";
    EXPECT_EQ(tree.GetStartupProjectIndex(), startupName == u"Hello" ? 0 : startupName == u"Second" ? 1 : 2) << n;
    std::u16string question = view.UnreadProjectsQuestion();
    EXPECT_NE(question.find(Join(Join(root, u"Gone"), u"Gone.zpr")), std::u16string::npos) << n;
    if (r.treeStartup) {
      ASSERT_NE(tree.m_startupProjectItem, nullptr) << n;
      EXPECT_EQ(tree.m_startupProjectItem->label, r.treeStartup) << n;
    } else {
      EXPECT_EQ(tree.m_startupProjectItem, nullptr) << n;
    }
    if (r.remove == 1) view.ForgetUnreadProjects();
    if (r.remove == 2) {
      tree.Select(goneItem);
      tree.RemoveItem(goneItem);
      EXPECT_EQ(tree.m_selectedItem, tree.GetFirstProject()) << n;
    }
    EXPECT_EQ(tree.SolutionItem()->children.size(), r.remove ? 2u : 3u) << n;
    EXPECT_TRUE(view.UnreadProjectsQuestion().empty() == (r.remove != 0)) << n;
    ASSERT_TRUE(view.CloseSolution(&docs));

    CSolutionFileData back;
    ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln).c_str(), back));
    std::vector<std::string> paths;
    std::vector<bool> expanded;
    for (const auto& p : back.projects) paths.push_back(p.path), expanded.push_back(p.expanded);
    EXPECT_EQ(paths, r.written) << n;
    EXPECT_EQ(back.startupIndex, r.writtenStartup) << n;
    if (!r.remove) {
      EXPECT_TRUE(expanded[1]) << n;  // the entry comes back as it was stored
      // The folder comes back: so does the project, with its start-up mark.
      MakeProject(Join(root, u"Gone"), u"Gone");
      CSolutionTree again;
      CFileViewModel view2(again);
      ASSERT_TRUE(view2.OpenSolution(sln));
      ASSERT_EQ(again.SolutionItem()->children.size(), 3u) << n;
      EXPECT_EQ(again.SolutionItem()->children[1]->label, u"Gone") << n;
      EXPECT_TRUE(view2.UnreadProjects().empty()) << n;
      if (r.storedStartup == 1) EXPECT_EQ(again.m_startupProjectItem, again.SolutionItem()->children[1].get()) << n;
    }
  }
}

// A solution file that names one project more than once (spellings an
// earlier Add Existing Project wrote): one item per project file, the
// later entries dropped and told, a property change through the item kept
// when the solution closes, and the file written without the duplicates.
TEST(SolutionTree, AProjectListedTwiceOpensAsOneItem) {
  const char16_t* const spellings[] = {u".\\hello\\HELLO.ZPR", u".\\Hello\\.\\Hello.zpr",
                                       u".\\Second\\..\\Hello\\Hello.zpr", u".\\Hello\\Hello.zpr. ",
                                       u".\\HELLO.\\hello.zpr"};
  int n = 0;
  for (const char16_t* twice : spellings) {
    for (int startupAt : {0, 1, 2}) {
      std::u16string root = wst::ScratchFolder(("tree_twice" + std::to_string(n++)).c_str());
      std::u16string sln = MakeSolution(root);
      CSolutionFileData data;
      data.SetName(u"方案");
      CSolutionProjectEntry e;
      e.SetPath(u".\\Hello\\Hello.zpr");
      data.AppendProject(e);
      e.SetPath(twice);
      data.AppendProject(e);
      e.SetPath(u".\\Second\\Second.zpr");
      data.AppendProject(e);
      data.startupIndex = startupAt;
      ASSERT_TRUE(WriteSolutionFile(wst::Ansi(sln).c_str(), data));

      RecordingDocs docs;
      CSolutionTree tree(nullptr, &docs);
      CFileViewModel view(tree);
      ASSERT_TRUE(view.OpenSolution(sln));
      TreeItem* s = tree.SolutionItem();
      ASSERT_EQ(s->children.size(), 2u) << n;
      EXPECT_EQ(s->children[0]->label, u"Hello") << n;
      EXPECT_EQ(s->children[1]->label, u"Second") << n;
      // The notice names the dropped entry as the file spells it.
      std::u16string notice = view.DroppedDuplicatesNotice();
      std::u16string spelled = twice;
      MakeAbsolutePath(sln, spelled);
      EXPECT_NE(notice.find(spelled), std::u16string::npos) << n << " " << wst::Ansi(notice);
      ASSERT_NE(tree.m_startupProjectItem, nullptr) << n;
      EXPECT_EQ(tree.m_startupProjectItem->label, startupAt == 2 ? u"Second" : u"Hello") << n;
      // A change through the item survives the close.
      TreeItem* hello = s->children[0].get();
      hello->data->project->codeDir = u"<工程>.\\源码\\";
      ASSERT_TRUE(tree.SaveProjectOfItem(hello));
      ASSERT_TRUE(view.CloseSolution(&docs));
      CProjectInfo back;
      ASSERT_TRUE(LoadProjectInfo(Join(Join(root, u"Hello"), u"Hello.zpr"), back));
      EXPECT_EQ(wst::Ansi(back.codeDir), wst::Ansi(u"<工程>.\\源码\\")) << n;
      CSolutionFileData written;
      ASSERT_TRUE(ReadSolutionFile(wst::Ansi(sln).c_str(), written));
      std::vector<std::string> paths;
      for (const auto& p : written.projects) paths.push_back(p.path);
      EXPECT_EQ(paths, (std::vector<std::string>{".\\Hello\\Hello.zpr", ".\\Second\\Second.zpr"})) << n;
      // Opened again: nothing to tell.
      CSolutionTree again;
      CFileViewModel view2(again);
      ASSERT_TRUE(view2.OpenSolution(sln));
      EXPECT_TRUE(view2.DroppedDuplicatesNotice().empty()) << n;
    }
  }
}

namespace {

// A solution save that cannot happen writes nothing and says why: a name
// the file cannot hold, a project entry it cannot hold (left out, the
// project would be gone at the next opening), a file that is missing.
TEST(SolutionTree, FailedSavesAreToldNotSkipped) {
  std::u16string root = wst::ScratchFolder("tree-save-failed");
  std::u16string sln = MakeSolution(root);
  CSolutionTree tree;
  CFileViewModel view(tree);
  std::vector<std::u16string> told;
  tree.m_saveFailed = [&told](const std::u16string& why) { told.push_back(why); };
  ASSERT_TRUE(view.OpenSolution(sln));
  ASSERT_TRUE(view.SaveSolution());
  EXPECT_TRUE(told.empty());
  std::string saved = wst::ReadAll(sln);

  TreeItem* s = tree.SolutionItem();
  s->data->name = u"한국 Nuñez 方案";
  EXPECT_FALSE(view.SaveSolution());
  ASSERT_EQ(1u, told.size());
  EXPECT_NE(std::u16string::npos, told[0].find(u"方案名称")) << port::ToUtf8(told[0]);
  EXPECT_EQ(saved, wst::ReadAll(sln));
  s->data->name = u"方案";

  // A project whose path from the solution is over 259 bytes.
  TreeItem* hello = Child(s, u"Hello");
  ASSERT_NE(nullptr, hello);
  std::u16string was = hello->data->fullPath;
  hello->data->fullPath = Join(root, std::u16string(130, u'长') + u"\\p.zpr");
  EXPECT_FALSE(view.SaveSolution());
  ASSERT_EQ(2u, told.size());
  EXPECT_NE(std::u16string::npos, told[1].find(u"方案中的路径")) << port::ToUtf8(told[1]);
  EXPECT_EQ(saved, wst::ReadAll(sln));
  hello->data->fullPath = was;

  // The project file's save failing (its file gone) is told too.
  ASSERT_TRUE(tree.SaveProjectOfItem(hello));
  port::RemoveFile(hello->data->project->projectFilePath);
  EXPECT_FALSE(tree.SaveProjectOfItem(hello));
  ASSERT_EQ(3u, told.size());
  EXPECT_NE(std::u16string::npos, told[2].find(hello->data->project->projectFilePath));
  port::RemoveFile(sln);
  EXPECT_FALSE(view.SaveSolution());
  EXPECT_EQ(4u, told.size());
}

// A checkout whose solution and project files are read-only: the saves
// nobody asked for (after a build, at the close) write nothing while
// nothing changed and tell nothing; once something changed, a refused
// save is told once, with the reason, until a save the user asks for or a
// save that goes through.
TEST(SolutionTree, ReadOnlyFilesAreQuietUntilChangedAndARefusalIsToldOnce) {
  std::u16string root = wst::ScratchFolder("tree-read-only");
  std::u16string sln = MakeSolution(root);
  const std::u16string project = Join(Join(root, u"Hello"), u"Hello.zpr");
  const std::u16string second = Join(Join(root, u"Second"), u"Second.zpr");
  // The checkout as the other system writes it (CR LF here), locked.
  const std::u16string files[] = {sln, project, second};
  std::vector<std::string> before;
  for (const std::u16string& f : files) {
    std::string text = wst::ReadAll(f), crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(port::WriteWholeFile(f, crlf));
    ASSERT_EQ(chmod(port::NativePath(f).c_str(), 0444), 0);
    before.push_back(crlf);
  }
  CSolutionTree tree;
  CFileViewModel view(tree);
  std::vector<std::u16string> told;
  tree.m_saveFailed = [&told](const std::u16string& why) { told.push_back(why); };
  ASSERT_TRUE(view.OpenSolution(sln));
  TreeItem* s = tree.SolutionItem();
  TreeItem* hello = Child(s, u"Hello");
  ASSERT_NE(nullptr, hello);
  ASSERT_TRUE(port::SameFile(hello->data->project->projectFilePath, project));
  for (int close = 0; close < 2; ++close) {
    EXPECT_TRUE(view.SaveSolution());
    tree.SaveAllProjects();
  }
  EXPECT_TRUE(told.empty()) << port::ToUtf8(told.front());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(before[i], wst::ReadAll(files[i])) << port::ToUtf8(files[i]);

  // A change the files cannot take: told once per file with the reason.
  hello->data->project->name = u"新名";
  s->data->name = u"新方案";
  for (int close = 0; close < 3; ++close) {
    EXPECT_FALSE(view.SaveSolution());
    tree.SaveAllProjects();
  }
  ASSERT_EQ(2u, told.size());
  EXPECT_NE(std::u16string::npos, told[0].find(sln)) << port::ToUtf8(told[0]);
  EXPECT_NE(std::u16string::npos, told[1].find(hello->data->project->projectFilePath)) << port::ToUtf8(told[1]);
  for (const std::u16string& t : told) EXPECT_NE(std::u16string::npos, t.find(u"文件是只读的")) << port::ToUtf8(t);
  // A save the user asks for is always answered.
  EXPECT_FALSE(view.SaveSolution(true));
  EXPECT_FALSE(tree.SaveProjectOfItem(hello, true));
  EXPECT_EQ(4u, told.size());
  // Once a save went through, the next refusal is news again.
  ASSERT_EQ(chmod(port::NativePath(project).c_str(), 0644), 0);
  EXPECT_TRUE(tree.SaveProjectOfItem(hello, true));
  ASSERT_EQ(chmod(port::NativePath(project).c_str(), 0444), 0);
  hello->data->project->name = u"再改";
  EXPECT_FALSE(tree.SaveProjectOfItem(hello));
  EXPECT_EQ(5u, told.size());
  for (size_t i = 0; i < 3; ++i) chmod(port::NativePath(files[i]).c_str(), 0644);
  EXPECT_EQ(before[2], wst::ReadAll(second));
}

}  // namespace
