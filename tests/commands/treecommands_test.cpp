// The solution explorer's item commands over real files: label rules,
// NewFolder numbering, deleting, dropping with the "重名_" rule, removing
// a project, and new files that never overwrite.
#include <gtest/gtest.h>

#include "ide/workspace/commands/treecommands.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/documents.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/commands/itemnames.h"
#include "tests/workspace/ws_test_util.h"

using namespace zcmd;
using zshell::TreeItem;
using wst::Join;

namespace {

class FakeUi : public TreeUi {
 public:
  std::vector<std::u16string> messages, closed, recycled;
  std::vector<bool> closedPrefix;
  int deleteAnswer = 7;
  int moveResult = -1;  // -1: really move
  int edits = 0, saves = 0, refreshes = 0;
  bool renameOk = true;
  void Message(const std::u16string& text) override { messages.push_back(text); }
  int AskDelete() override { return deleteAnswer; }
  int renames = 0, failRenameAt = 0;  // failRenameAt: the call (from 1) that fails
  bool RenameFileReport(const std::u16string& from, const std::u16string& to) override {
    if (++renames == failRenameAt) return false;
    return renameOk && port::RenamePath(from, to) == port::FsResult::Ok;
  }
  bool DeleteToRecycleBin(const std::u16string& path, bool permanent, std::u16string* why) override {
    recycled.push_back(path);
    events.push_back(u"delete");
    port::FileFacts f;
    if (refuseDelete || !port::GetFileFacts(path, f)) {
      if (why) *why = u"回收站拒绝了删除。";
      return false;
    }
    return f.isFolder ? RemoveTree(path) : port::RemoveFile(path) == port::FsResult::Ok;
  }
  bool DeleteFile(const std::u16string& path, std::u16string* why) override {
    events.push_back(u"delete");
    if (!refuseDelete && port::RemoveFile(path) == port::FsResult::Ok) return true;
    if (why) *why = u"文件是只读的，或没有删除它的权限。";
    return false;
  }
  bool QuerySaveDocuments(const std::u16string& path, bool prefix) override {
    events.push_back((prefix ? u"ask prefix " : u"ask ") + path);
    return saveAnswer;
  }
  // What happened in order: the questions, deletes and closes.
  std::vector<std::u16string> events;
  bool saveAnswer = true, refuseDelete = false;
  int MovePath(const std::u16string& from, const std::u16string& to) override {
    if (moveResult >= 0) return moveResult;
    return port::RenamePath(from, to) == port::FsResult::Ok ? 0 : 1;
  }
  void CloseDocuments(const std::u16string& path, bool prefix) override {
    events.push_back(u"close");
    closed.push_back(path);
    closedPrefix.push_back(prefix);
  }
  void MoveDocuments(const std::u16string& from, const std::u16string& to, bool prefix) override {
    moved.push_back((prefix ? u"prefix " : u"") + from + u" -> " + to);
  }
  std::vector<std::u16string> moved;
  void EditLabel(TreeItem*) override { ++edits; }
  void SaveSolution() override { ++saves; }
  void Refresh() override { ++refreshes; }

  static bool RemoveTree(const std::u16string& path) {
    std::vector<port::FolderEntry> entries;
    port::ListFolder(path, entries);
    for (auto& e : entries) {
      std::u16string p = Join(path, e.name);
      if (e.facts.isFolder) RemoveTree(p);
      else port::RemoveFile(p);
    }
    return port::RemoveFolder(path) == port::FsResult::Ok;
  }
};

TreeItem* Child(TreeItem* parent, const std::u16string& label) {
  for (auto& c : parent->children)
    if (c->label == label) return c.get();
  return nullptr;
}

bool Exists(const std::u16string& p) {
  port::FileFacts f;
  return port::GetFileFacts(p, f);
}

// A solution S with projects P (src/, src2/, a.zmp, b.zmp) and Q.
struct Fixture {
  std::u16string root, sln, pdir;
  zshell::CSolutionTree tree;
  zshell::CFileViewModel model{tree};
  FakeUi ui;
  TreeCommands cmds{tree, model, ui};
  TreeItem *s = nullptr, *p = nullptr, *q = nullptr;

  explicit Fixture(const std::string& name) {
    root = wst::ScratchFolder(name);
    sln = Join(root, u"S.zsl");
    EXPECT_TRUE(CreateSolutionFile(wst::Ansi(sln).c_str()));
    pdir = Join(root, u"P");
    for (const char16_t* sub : {u"src", u"src2"}) port::CreateFolderPath(Join(pdir, sub));
    port::WriteWholeFile(Join(pdir, u"a.zmp"), "a");
    port::WriteWholeFile(Join(pdir, u"b.zmp"), "b");
    port::WriteWholeFile(Join(Join(pdir, u"src"), u"x.zmp"), "x");
    MakeProject(pdir, u"P");
    MakeProject(Join(root, u"Q"), u"Q");
    s = tree.InsertSolutionItem(sln, u"S");
    model.AddProjectFromFile(Join(pdir, u"P.zpr"), true);
    model.AddProjectFromFile(Join(Join(root, u"Q"), u"Q.zpr"), false);
    p = s->children[0].get();
    q = s->children[1].get();
  }
  static void MakeProject(const std::u16string& folder, const std::u16string& name) {
    port::CreateFolderPath(folder);
    std::u16string file = Join(folder, name + u".zpr");
    ASSERT_TRUE(CreateProjectFile(wst::Ansi(file).c_str()));
    CProjectInfo info;
    info.SetDefaults(file, name, 101);
    ASSERT_TRUE(SaveProjectFile(info, file));
  }
};

TEST(TreeRules, NamesAndDrives) {
  for (char16_t c : std::u16string(u"<>\\/*?:\"|"))
    EXPECT_TRUE(HasForbiddenNameChar(std::u16string(u"a") + c + u"b")) << static_cast<int>(c);
  EXPECT_FALSE(HasForbiddenNameChar(u"名称 a.b-c_(1)"));
  EXPECT_EQ(FolderDocumentPrefix(u"D:\\x\\src"), u"D:\\x\\src\\");
  EXPECT_EQ(FolderDocumentPrefix(u"D:\\x\\src\\"), u"D:\\x\\src\\");
  EXPECT_TRUE(SameDrive(u"d:\\a", u"D:\\b"));
  EXPECT_FALSE(SameDrive(u"D:\\a", u"E:\\a"));
}

TEST(TreeRules, DragStartsAfterTheMinimumPress) {
  struct Case {
    unsigned press, now;
    bool starts;
  } cases[] = {
      {1000, 1000, false}, {1000, 1059, false}, {1000, 1060, true}, {1000, 5000, true},
      // The tick count wraps around after 49.7 days.
      {0xFFFFFFF0u, 0x0000002Bu, false}, {0xFFFFFFF0u, 0x0000002Cu, true},
  };
  for (const Case& c : cases) EXPECT_EQ(DragMayStart(c.press, c.now), c.starts) << c.press << " " << c.now;
}

TEST(TreeCommands, NewFolderNumbering) {
  Fixture f("cmd_newfolder");
  // "新建文件夹1" exists first; the numbers fill from 0, then 2.
  f.tree.InsertFolderItem(f.p, u"新建文件夹1", true, false);
  f.tree.Select(f.p);
  TreeItem* a = f.cmds.NewFolder();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->label, u"新建文件夹0");
  EXPECT_TRUE(port::FolderExists(Join(f.pdir, u"新建文件夹0")));
  EXPECT_EQ(f.ui.edits, 1);
  f.tree.Select(f.p);
  EXPECT_EQ(f.cmds.NewFolder()->label, u"新建文件夹2");
  // Not below a file or the solution.
  f.tree.Select(Child(f.p, u"a.zmp"));
  EXPECT_EQ(f.cmds.NewFolder(), nullptr);
  f.tree.Select(f.s);
  EXPECT_EQ(f.cmds.NewFolder(), nullptr);
}

TEST(TreeCommands, LabelRules) {
  Fixture f("cmd_labels");
  TreeItem* a = Child(f.p, u"a.zmp");
  std::u16string t;
  // Cancel, empty, forbidden characters.
  f.cmds.BeginLabelEdit(a);
  EXPECT_TRUE(f.cmds.EndLabelEdit(a, nullptr).accept);
  t = u"";
  EXPECT_FALSE(f.cmds.EndLabelEdit(a, &t).accept);
  t = u"c:d.zmp";
  LabelEditResult r = f.cmds.EndLabelEdit(a, &t);
  EXPECT_FALSE(r.accept);
  EXPECT_TRUE(r.restart);
  EXPECT_EQ(f.ui.messages.back(), u"文件名称不能包含控制字符或 \\ / : * ? \" < > | 字符。");
  // A sibling file differing only in case is refused; a folder's name is tried on disk.
  t = u"B.ZMP";
  r = f.cmds.EndLabelEdit(a, &t);
  EXPECT_TRUE(r.restart);
  EXPECT_EQ(f.ui.messages.back(), u"B.ZMP　名称已经被使用，请使用其它名称");
  t = u"src";
  r = f.cmds.EndLabelEdit(a, &t);
  EXPECT_FALSE(r.accept);  // the disk refuses: a folder is there
  EXPECT_FALSE(r.restart);
  EXPECT_EQ(a->label, u"a.zmp");
  t = u"c.zmp";
  r = f.cmds.EndLabelEdit(a, &t);
  EXPECT_TRUE(r.accept);
  EXPECT_EQ(a->data->fullPath, Join(f.pdir, u"c.zmp"));
  EXPECT_TRUE(Exists(Join(f.pdir, u"c.zmp")));
  // Only the rename that happened moved an open document.
  EXPECT_EQ(f.ui.moved, std::vector<std::u16string>{Join(f.pdir, u"a.zmp") + u" -> " + Join(f.pdir, u"c.zmp")});
  // The old label again changes nothing.
  f.cmds.BeginLabelEdit(a);
  t = u"c.zmp";
  EXPECT_FALSE(f.cmds.EndLabelEdit(a, &t).accept);

  // A renamed folder's children follow its new path.
  TreeItem* src = Child(f.p, u"src");
  f.cmds.BeginLabelEdit(src);
  t = u"code";
  ASSERT_TRUE(f.cmds.EndLabelEdit(src, &t).accept);
  ASSERT_EQ(src->children.size(), 1u);
  EXPECT_EQ(src->children[0]->data->fullPath, Join(Join(f.pdir, u"code"), u"x.zmp"));
  // Its documents by prefix, so that "src2" keeps its own.
  EXPECT_EQ(f.ui.moved.back(), u"prefix " + Join(f.pdir, u"src") + u"\\ -> " + Join(f.pdir, u"code") + u"\\");

  // Projects: another project's name is refused, the own one changes nothing.
  f.cmds.BeginLabelEdit(f.p);
  t = u"Q";
  r = f.cmds.EndLabelEdit(f.p, &t);
  EXPECT_TRUE(r.restart);
  EXPECT_EQ(f.ui.messages.back(), u"Q 工程已经存在，请使用其它工程名称");
  t = u"P";
  EXPECT_FALSE(f.cmds.EndLabelEdit(f.p, &t).accept);
  t = u"P2";
  ASSERT_TRUE(f.cmds.EndLabelEdit(f.p, &t).accept);
  CProjectFileData data;
  ASSERT_TRUE(ReadProjectFile(wst::Ansi(Join(f.pdir, u"P.zpr")).c_str(), data));
  EXPECT_EQ(ToWideString(data.name), u"P2");

  // The solution: the edit starts from the bare name; the label is formatted.
  EXPECT_EQ(f.cmds.BeginLabelEdit(f.s), u"S");
  t = u"新名";
  r = f.cmds.EndLabelEdit(f.s, &t);
  EXPECT_TRUE(r.accept);
  EXPECT_EQ(r.label, u"解决方案-\"新名\"");
  EXPECT_EQ(f.s->data->name, u"新名");
  EXPECT_EQ(f.ui.saves, 1);
}

// The label edit of every kind of item refuses by the one name rule, says
// why and opens the editing again; nothing on disk or in the files changes.
TEST(TreeCommands, OneNameRuleForEveryRename) {
  Fixture f("cmd_names");
  TreeItem* items[] = {f.s, f.p, Child(f.p, u"src"), Child(f.p, u"a.zmp")};
  for (TreeItem* item : items) {
    std::u16string label = item->label, path = item->data->fullPath;
    for (const itemnames::Refused& r : itemnames::RefusedNames()) {
      f.cmds.BeginLabelEdit(item);
      std::u16string t = r.name;
      size_t before = f.ui.messages.size();
      LabelEditResult result = f.cmds.EndLabelEdit(item, &t);
      EXPECT_FALSE(result.accept) << port::ToUtf8(label) << " " << port::ToUtf8(r.name);
      EXPECT_TRUE(result.restart) << port::ToUtf8(label) << " " << port::ToUtf8(r.name);
      ASSERT_EQ(f.ui.messages.size(), before + 1) << port::ToUtf8(label) << " " << port::ToUtf8(r.name);
      EXPECT_NE(f.ui.messages.back().find(r.says), std::u16string::npos) << port::ToUtf8(f.ui.messages.back());
      EXPECT_EQ(item->label, label);
      EXPECT_EQ(item->data->fullPath, path);
    }
  }
  EXPECT_TRUE(f.ui.moved.empty());
  EXPECT_EQ(f.ui.saves, 0);
  EXPECT_FALSE(port::FolderExists(Join(f.root, u"逃出")));
  // A folder's or file's new path over 259 bytes is refused by its length.
  TreeItem* a = Child(f.p, u"a.zmp");
  f.cmds.BeginLabelEdit(a);
  std::u16string t(259 - f.pdir.size(), u'a');
  EXPECT_TRUE(f.cmds.EndLabelEdit(a, &t).restart);
  EXPECT_NE(f.ui.messages.back().find(u"260"), std::u16string::npos) << port::ToUtf8(f.ui.messages.back());
  t.pop_back();
  EXPECT_TRUE(f.cmds.EndLabelEdit(a, &t).accept);
}

TEST(TreeCommands, DeleteClosesByFolderPrefix) {
  Fixture f("cmd_delete");
  TreeItem* src = Child(f.p, u"src");
  f.ui.deleteAnswer = 6;
  ASSERT_TRUE(f.cmds.DeleteItem(src));
  ASSERT_EQ(f.ui.closed.size(), 1u);
  EXPECT_EQ(f.ui.closed[0], Join(f.pdir, u"src") + u"\\");  // so "src2" stays open
  EXPECT_TRUE(f.ui.closedPrefix[0]);
  EXPECT_FALSE(Exists(Join(f.pdir, u"src")));
  EXPECT_TRUE(Exists(Join(f.pdir, u"src2")));
  EXPECT_EQ(Child(f.p, u"src"), nullptr);
  // A file permanently: its document closed by its exact path.
  TreeItem* a = Child(f.p, u"a.zmp");
  ASSERT_TRUE(f.cmds.DeleteItem(a));
  EXPECT_EQ(f.ui.closed.back(), Join(f.pdir, u"a.zmp"));
  EXPECT_FALSE(f.ui.closedPrefix.back());
  // No: to the recycle bin, its document closed too.
  f.ui.deleteAnswer = 7;
  ASSERT_TRUE(f.cmds.DeleteItem(Child(f.p, u"b.zmp")));
  EXPECT_EQ(f.ui.closed.back(), Join(f.pdir, u"b.zmp"));
  EXPECT_EQ(f.ui.recycled.back(), Join(f.pdir, u"b.zmp"));
  // Cancel closes nothing; items of other kinds.
  f.ui.deleteAnswer = 2;
  size_t closedBefore = f.ui.closed.size();
  EXPECT_FALSE(f.cmds.DeleteItem(Child(f.p, u"src2")));
  EXPECT_FALSE(f.cmds.DeleteItem(f.p));
  EXPECT_NE(Child(f.p, u"src2"), nullptr);
  EXPECT_EQ(f.ui.closed.size(), closedBefore);
}

// A modified open document is asked about before anything goes; its tab
// closes only after the delete, and a refused delete is told and closes
// nothing.
TEST(TreeCommands, DeleteAsksAsACloseAndClosesOnlyWhatWent) {
  Fixture f("cmd_delete_ask");
  std::u16string a = Join(f.pdir, u"a.zmp");
  for (int answer : {6, 7}) {
    f.ui.deleteAnswer = answer;
    f.ui.events.clear();
    f.ui.saveAnswer = false;  // the save question answered 取消
    EXPECT_FALSE(f.cmds.DeleteItem(Child(f.p, u"a.zmp")));
    EXPECT_EQ(f.ui.events, std::vector<std::u16string>{u"ask " + a});
    EXPECT_TRUE(Exists(a));
    f.ui.events.clear();
    f.ui.saveAnswer = true;
    f.ui.refuseDelete = true;  // read-only, held by another program, refused by the recycle bin
    EXPECT_FALSE(f.cmds.DeleteItem(Child(f.p, u"a.zmp")));
    EXPECT_EQ(f.ui.events, (std::vector<std::u16string>{u"ask " + a, u"delete"}));
    ASSERT_FALSE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.messages.back().find(u"删除 " + a + u" 失败："), 0u) << port::ToUtf8(f.ui.messages.back());
    EXPECT_NE(Child(f.p, u"a.zmp"), nullptr);
    f.ui.refuseDelete = false;
  }
  f.ui.events.clear();
  f.ui.deleteAnswer = 7;
  EXPECT_TRUE(f.cmds.DeleteItem(Child(f.p, u"a.zmp")));
  EXPECT_EQ(f.ui.events, (std::vector<std::u16string>{u"ask " + a, u"delete", u"close"}));
  EXPECT_FALSE(Exists(a));
  // A folder: every document below it is asked about, by prefix.
  f.ui.events.clear();
  f.ui.refuseDelete = true;
  EXPECT_FALSE(f.cmds.DeleteItem(Child(f.p, u"src")));
  EXPECT_EQ(f.ui.events, (std::vector<std::u16string>{u"ask prefix " + Join(f.pdir, u"src") + u"\\", u"delete"}));
  EXPECT_TRUE(Exists(Join(Join(f.pdir, u"src"), u"x.zmp")));
}

TEST(TreeCommands, DropMovesWithDuplicateNames) {
  Fixture f("cmd_drop");
  port::WriteWholeFile(Join(Join(f.pdir, u"src"), u"A.ZMP"), "other");
  f.model.Refresh(f.p);  // shows the new file
  TreeItem* src = Child(f.p, u"src");
  TreeItem* a = Child(f.p, u"a.zmp");
  TreeItem* moved = f.cmds.DropItem(a, src);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->label, u"重名_a.zmp");
  EXPECT_EQ(moved->data->fullPath, Join(Join(f.pdir, u"src"), u"重名_a.zmp"));
  EXPECT_EQ(wst::ReadAll(moved->data->fullPath), "a");
  EXPECT_FALSE(Exists(Join(f.pdir, u"a.zmp")));
  // Its open document went with it.
  EXPECT_EQ(f.ui.moved, std::vector<std::u16string>{Join(f.pdir, u"a.zmp") + u" -> " + moved->data->fullPath});
  // Onto a file, onto its own folder, nowhere: nothing moves.
  TreeItem* b = Child(f.p, u"b.zmp");
  EXPECT_EQ(f.cmds.DropItem(b, Child(src, u"x.zmp")), nullptr);
  EXPECT_EQ(f.cmds.DropItem(b, f.p), nullptr);
  EXPECT_EQ(f.cmds.DropItem(b, nullptr), nullptr);
  EXPECT_TRUE(Exists(Join(f.pdir, u"b.zmp")));
  // A failed move says why and rebuilds the project from disk.
  f.ui.moveResult = 2;
  EXPECT_EQ(f.cmds.DropItem(b, src), nullptr);
  EXPECT_EQ(f.ui.messages.back(), u"文件正在被使用，移动文件失败!");
  EXPECT_EQ(f.tree.m_selectedItem, f.p);
  EXPECT_EQ(f.ui.refreshes, 1);
  f.ui.moveResult = 1;
  f.cmds.DropItem(b, src);
  EXPECT_EQ(f.ui.messages.back(), u"移动文件失败!");
  // A folder into its own subfolder fails the same way.
  f.ui.moveResult = -1;
  TreeItem* inner = f.tree.InsertFolderItem(src, u"inner", true, false);
  EXPECT_EQ(f.cmds.DropItem(src, inner), nullptr);
  EXPECT_EQ(f.ui.messages.back(), u"移动文件失败!");
  EXPECT_TRUE(Exists(Join(f.pdir, u"src")));
  EXPECT_EQ(f.ui.moved.size(), 1u);  // failed moves move no document
}

// Windows folds the case of letters beyond ASCII in file names: a sibling
// that differs from the typed name only so is the same file, for a rename
// and for a drop, in each script whose letters have case and GBK holds.
TEST(TreeCommands, SiblingNamesDifferingInCaseBeyondAsciiClash) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\u0434.zmp", u"\u0414.zmp"},  // д, Д
      {u"\u0451.zmp", u"\u0401.zmp"},  // ё, Ё
      {u"\u03c9.zmp", u"\u03a9.zmp"},  // ω, Ω
      {u"\uff41.zmp", u"\uff21.zmp"},  // ａ, Ａ
  };
  for (const auto& [lower, upper] : cases) {
    Fixture f("cmd_fold");
    port::WriteWholeFile(Join(f.pdir, lower), "lower");
    port::WriteWholeFile(Join(Join(f.pdir, u"src"), upper), "upper");
    f.model.Refresh(f.p);
    TreeItem* a = Child(f.p, u"a.zmp");
    std::u16string t = upper;
    f.cmds.BeginLabelEdit(a);
    LabelEditResult r = f.cmds.EndLabelEdit(a, &t);
    EXPECT_FALSE(r.accept);
    EXPECT_TRUE(r.restart);
    EXPECT_EQ(f.ui.messages.back(), upper + u"\u3000名称已经被使用，请使用其它名称");
    EXPECT_TRUE(Exists(Join(f.pdir, u"a.zmp")));
    TreeItem* moved = f.cmds.DropItem(Child(f.p, lower), Child(f.p, u"src"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->label, u"\u91cd\u540d_" + lower);
    EXPECT_EQ(wst::ReadAll(Join(Join(f.pdir, u"src"), upper)), "upper");
  }
  // Letters Windows does not fold together stay apart: ß is not SS.
  Fixture f("cmd_fold_apart");
  port::WriteWholeFile(Join(f.pdir, u"\u00df.zmp"), "sharp");
  f.model.Refresh(f.p);
  TreeItem* a = Child(f.p, u"a.zmp");
  std::u16string t = u"SS.zmp";
  f.cmds.BeginLabelEdit(a);
  EXPECT_TRUE(f.cmds.EndLabelEdit(a, &t).accept);
}

TEST(TreeCommands, DropOntoAnotherDrive) {
  Fixture f("cmd_drive");
  TreeItem* a = Child(f.p, u"a.zmp");
  TreeItem* other = f.tree.InsertFolderItem(f.q, u"x", false, false);
  other->data->fullPath = u"E:\\x";
  a->data->fullPath = u"D:\\a.zmp";
  EXPECT_EQ(f.cmds.DropItem(a, other), nullptr);
  EXPECT_EQ(f.ui.messages.back(), u"不能在不同驱动器之间移动文件!");
  a->data->fullPath = u"e:\\a.zmp";  // the letter's case does not matter
  f.ui.moveResult = 0;
  EXPECT_NE(f.cmds.DropItem(a, other), nullptr);
}

TEST(TreeCommands, RemoveProjectKeepsFilesAndMovesStartup) {
  Fixture f("cmd_remove");
  f.tree.SetStartupProject(f.p);
  f.cmds.RemoveProject(f.p);
  EXPECT_EQ(f.tree.m_startupProjectItem, f.q);
  EXPECT_TRUE(f.q->bold);
  EXPECT_EQ(f.ui.saves, 1);
  EXPECT_TRUE(Exists(Join(f.pdir, u"P.zpr")));
  f.cmds.RemoveProject(f.q);
  EXPECT_EQ(f.tree.m_startupProjectItem, nullptr);
  EXPECT_EQ(f.tree.GetStartupProjectIndex(), 0);
}

TEST(TreeCommands, NewFilesNeverOverwrite) {
  std::u16string root = wst::ScratchFolder("cmd_newfile");
  std::u16string path = Join(root, u"代码文件.zmp");
  std::string bytes = wst::Ansi(InitialTextOfKind(105));
  ASSERT_TRUE(CreateNewFileWithText(path, bytes));
  EXPECT_EQ(wst::ReadAll(path), wst::Ansi(u"//Z中间语言代码文件\n"));
  port::WriteWholeFile(path, "kept");
  EXPECT_FALSE(CreateNewFileWithText(path, bytes));
  EXPECT_EQ(wst::ReadAll(path), "kept");
  EXPECT_EQ(wst::Ansi(InitialTextOfKind(109)).size(), 167u);
  EXPECT_TRUE(InitialTextOfKind(104).empty());
}

}  // namespace

namespace {

// F2 on the solution or a project: a name its file cannot hold is refused
// with the reason and editing starts again; the model and files keep the
// old name. A name at the limit is taken.
TEST(TreeCommandsRename, NamesTheFilesCannotHoldAreRefused) {
  Fixture f("rename-limits");
  std::string pBefore = wst::ReadAll(f.p->data->project->projectFilePath);
  struct Case {
    TreeItem* item;
    std::u16string name;
    const char16_t* says;
  } cases[] = {{f.s, std::u16string(50, u'方'), u"方案名称太长"},
               {f.s, u"한국 Nuñez 方案", u"U+D55C"},
               {f.p, std::u16string(64, u'工'), u"工程名称太长"},
               {f.p, u"Nuñez", u"U+00F1"}};
  for (const Case& c : cases) {
    f.ui.messages.clear();
    std::u16string old = c.item->data->name;
    f.cmds.BeginLabelEdit(c.item);
    LabelEditResult r = f.cmds.EndLabelEdit(c.item, &c.name);
    EXPECT_FALSE(r.accept);
    EXPECT_TRUE(r.restart);
    ASSERT_EQ(1u, f.ui.messages.size());
    EXPECT_NE(std::u16string::npos, f.ui.messages[0].find(c.says)) << port::ToUtf8(f.ui.messages[0]);
    EXPECT_EQ(old, c.item->data->name);
  }
  EXPECT_EQ(pBefore, wst::ReadAll(f.p->data->project->projectFilePath));
  std::u16string fits = u"a" + std::u16string(49, u'工');
  f.cmds.BeginLabelEdit(f.p);
  EXPECT_TRUE(f.cmds.EndLabelEdit(f.p, &fits).accept);
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(f.p->data->project->projectFilePath, back));
  EXPECT_EQ(fits, back.name);
}

}  // namespace

namespace {

// F2 on a folder the project's settings name (its code folder, an output
// folder below it): the settings follow the folder and reach the project
// file, so that the build still finds the sources.
TEST(TreeCommandsRename, ProjectSettingsFollowARenamedFolder) {
  Fixture f("rename-settings");
  CProjectInfo& info = *f.p->data->project;
  info.codeDir = u"<工程>.\\src\\";
  info.debugIntermediateDir = u"<工程>.\\src\\obj\\";
  TreeItem* src = Child(f.p, u"src");
  ASSERT_NE(src, nullptr);
  f.cmds.BeginLabelEdit(src);
  std::u16string t = u"源码";
  ASSERT_TRUE(f.cmds.EndLabelEdit(src, &t).accept);
  EXPECT_EQ(info.codeDir, u"<工程>.\\源码\\");
  EXPECT_EQ(info.debugIntermediateDir, u"<工程>.\\源码\\obj\\");
  EXPECT_EQ(info.resourceDir, u"<工程>.\\资源\\");  // not below the folder: unchanged
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(Join(f.pdir, u"P.zpr"), back));
  EXPECT_EQ(back.codeDir, u"<工程>.\\源码\\");
  EXPECT_EQ(back.GetCodeDir(), Join(f.pdir, u"源码\\"));
  // "src2" is another folder: renaming it changes no setting.
  TreeItem* src2 = Child(f.p, u"src2");
  f.cmds.BeginLabelEdit(src2);
  t = u"other";
  ASSERT_TRUE(f.cmds.EndLabelEdit(src2, &t).accept);
  EXPECT_EQ(info.codeDir, u"<工程>.\\源码\\");
}

// A drop of a folder or file the settings name (the code folder, the
// program, a folder another project's settings name) carries them along
// to every project file; a drop whose carried settings could not be built
// (an output into the code folder, a path longer than the project file
// holds) is refused with the reason, and nothing moves.
TEST(TreeCommandsRename, ProjectSettingsFollowAMovedItem) {
  Fixture f("move-settings");
  CProjectInfo& info = *f.p->data->project;
  CProjectInfo& q = *f.q->data->project;
  std::u16string out = Join(f.pdir, u"out");
  port::CreateFolderPath(Join(out, u"lib"));
  port::CreateFolderPath(Join(f.pdir, u"shared"));
  ASSERT_TRUE(port::WriteWholeFile(Join(out, u"P.exe"), "MZ"));
  info.codeDir = u"<工程>.\\src\\";
  info.debugIntermediateDir = u"<工程>.\\out\\";
  info.debugTargetPath = u"<工程>.\\out\\P.exe";
  info.releaseTargetPath = u"<工程>.\\rel\\P.exe";
  q.codeDir = u"<工程>..\\P\\shared\\";
  f.model.Refresh(f.p);
  auto reload = [](const std::u16string& zpr) {
    CProjectInfo back;
    EXPECT_TRUE(LoadProjectInfo(zpr, back));
    return back;
  };
  const std::u16string pzpr = Join(f.pdir, u"P.zpr"), qzpr = Join(Join(f.root, u"Q"), u"Q.zpr");
  // The code folder into src2, then the program into the project's folder
  // from below out, then a folder of P that Q's settings name.
  ASSERT_NE(f.cmds.DropItem(Child(f.p, u"src"), Child(f.p, u"src2")), nullptr);
  EXPECT_EQ(info.codeDir, u"<工程>.\\src2\\src\\");
  EXPECT_EQ(reload(pzpr).GetCodeDir(), Join(Join(f.pdir, u"src2"), u"src\\"));
  TreeItem* out1 = Child(f.p, u"out");
  ASSERT_NE(f.cmds.DropItem(Child(out1, u"P.exe"), Child(out1, u"lib")), nullptr);
  EXPECT_EQ(info.debugTargetPath, u"<工程>.\\out\\lib\\P.exe");
  EXPECT_EQ(info.debugIntermediateDir, u"<工程>.\\out\\");  // the folder itself stayed
  EXPECT_EQ(reload(pzpr).debugTargetPath, info.debugTargetPath);
  EXPECT_TRUE(f.ui.messages.empty());
  // Both programs now one file: that move is refused, told, nothing moves.
  info.releaseTargetPath = u"<工程>.\\lib\\P.exe";
  ASSERT_TRUE(SaveProjectOnRoad(info, DiskChangeAsk()).empty());  // ZLIDE's own save of the model
  EXPECT_EQ(f.cmds.DropItem(Child(Child(f.p, u"out"), u"lib"), f.p), nullptr);
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_NE(f.ui.messages.back().find(u"生成文件名相同"), std::u16string::npos);
  EXPECT_TRUE(Exists(Join(Join(out, u"lib"), u"P.exe")));
  info.releaseTargetPath = u"<工程>.\\rel\\P.exe";
  ASSERT_TRUE(SaveProjectOnRoad(info, DiskChangeAsk()).empty());  // ZLIDE's own save of the model
  ASSERT_NE(f.cmds.DropItem(Child(f.p, u"shared"), Child(f.p, u"src2")), nullptr);
  EXPECT_EQ(q.codeDir, u"<工程>..\\P\\src2\\shared\\");
  EXPECT_EQ(reload(qzpr).GetCodeDir(), Join(Join(Join(f.pdir, u"src2"), u"shared"), u""));
  EXPECT_EQ(info.codeDir, u"<工程>.\\src2\\src\\");  // not below shared: unchanged
  // The output folder into the code folder: the program lands among the
  // sources, which replaces no file of the user's: the settings follow,
  // and follow it back.
  std::string before = wst::ReadAll(pzpr);
  TreeItem* src = Child(Child(f.p, u"src2"), u"src");
  ASSERT_NE(src, nullptr);
  TreeItem* moved = f.cmds.DropItem(Child(f.p, u"out"), src);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(info.debugIntermediateDir, u"<工程>.\\src2\\src\\out\\");
  ASSERT_NE(f.cmds.DropItem(moved, f.p), nullptr);
  EXPECT_TRUE(Exists(Join(out, u"lib")));
  EXPECT_EQ(info.debugIntermediateDir, u"<工程>.\\out\\");
  EXPECT_EQ(wst::ReadAll(pzpr), before);
  // A move that leaves a setting longer than the project file holds.
  std::u16string deep = Join(f.pdir, std::u16string(250, u'd'));
  port::CreateFolderPath(deep);
  f.model.Refresh(f.p);
  EXPECT_EQ(f.cmds.DropItem(Child(f.p, u"out"), Child(f.p, std::u16string(250, u'd'))), nullptr);
  EXPECT_TRUE(Exists(Join(out, u"lib")));
  EXPECT_EQ(wst::ReadAll(pzpr), before);
  // The output folder (the objects' folder, holding the program's) into
  // src2: both settings follow.
  ASSERT_NE(f.cmds.DropItem(Child(f.p, u"out"), Child(f.p, u"src2")), nullptr);
  EXPECT_EQ(info.debugIntermediateDir, u"<工程>.\\src2\\out\\");
  EXPECT_EQ(info.debugTargetPath, u"<工程>.\\src2\\out\\lib\\P.exe");
  EXPECT_EQ(reload(pzpr).GetTargetPath(true), Join(Join(Join(Join(f.pdir, u"src2"), u"out"), u"lib"), u"P.exe"));
  before = wst::ReadAll(pzpr);
  // A folder no setting names moves without a word or a save.
  size_t told = f.ui.messages.size();
  ASSERT_NE(f.cmds.DropItem(Child(f.p, u"a.zmp"), Child(f.p, u"src2")), nullptr);
  EXPECT_EQ(f.ui.messages.size(), told);
  EXPECT_EQ(wst::ReadAll(pzpr), before);
}

}  // namespace

// A form and its companion are one pair: a rename or a move of the form
// from the tree takes the companion (the user's handler code) with it, a
// save of the form under its new name merges into that code, and a
// reopen finds both. Names drawn from a table of spellings.
// A save shows every file it wrote in the tree at once: a form's first
// save writes its companion beside it, and both items appear; a form with
// no companion on disk (no handlers) shows alone; a code file alone.
TEST(TreeCommands, EveryFileASaveWroteShows) {
  Fixture f("cmd_saved_files");
  struct Case {
    std::u16string file;
    std::vector<std::u16string> written;  // on disk after the save
    std::vector<std::u16string> shown;    // items the tree then holds
  } cases[] = {
      {u"主窗.zfl", {u"主窗.zfl", u"主窗.zmh"}, {u"主窗.zfl", u"主窗.zmh"}},
      {u"Form2.ZFL", {u"Form2.ZFL", u"Form2.zmh"}, {u"Form2.ZFL", u"Form2.zmh"}},
      {u"plain.zfl", {u"plain.zfl"}, {u"plain.zfl"}},
      {u"c.zmp", {u"c.zmp"}, {u"c.zmp"}},
  };
  TreeItem* src = Child(f.p, u"src");
  ASSERT_NE(src, nullptr);
  for (const Case& c : cases) {
    const std::u16string folder = Join(f.pdir, u"src");
    for (const std::u16string& w : c.written) ASSERT_TRUE(port::WriteWholeFile(Join(folder, w), "x"));
    ShowSavedFiles(f.model, Join(folder, c.file));
    for (const std::u16string& name : c.shown) {
      TreeItem* item = Child(src, name);
      ASSERT_NE(item, nullptr) << wst::Ansi(name);
      EXPECT_EQ(item->data->fullPath, Join(folder, name));
    }
    EXPECT_EQ(FilesOfSave(Join(folder, c.file)).size(), c.shown.size()) << wst::Ansi(c.file);
  }
  // Saved again: no second item.
  size_t count = src->children.size();
  ShowSavedFiles(f.model, Join(Join(f.pdir, u"src"), u"主窗.zfl"));
  EXPECT_EQ(src->children.size(), count);
  // A save to the form's own path that wrote its companion for the first
  // time (its first handler) shows the companion too; a folder the tree
  // does not show is not read again for a save to a known path.
  const std::u16string folder = Join(f.pdir, u"src");
  ASSERT_TRUE(port::WriteWholeFile(Join(folder, u"later.zfl"), "x"));
  ShowSavedFiles(f.model, Join(folder, u"later.zfl"));
  ASSERT_EQ(Child(src, u"later.zmh"), nullptr);
  ASSERT_TRUE(port::WriteWholeFile(Join(folder, u"later.zmh"), "x"));
  ShowSavedFiles(f.model, Join(folder, u"later.zfl"), false);
  EXPECT_NE(Child(src, u"later.zmh"), nullptr);
  const std::u16string unseen = Join(f.pdir, u"unseen");
  port::CreateFolderPath(unseen);
  ASSERT_TRUE(port::WriteWholeFile(Join(unseen, u"u.zfl"), "x"));
  ASSERT_TRUE(port::WriteWholeFile(Join(unseen, u"u.zmh"), "x"));
  ShowSavedFiles(f.model, Join(unseen, u"u.zfl"), false);
  EXPECT_EQ(Child(f.p, u"unseen"), nullptr);
  ShowSavedFiles(f.model, Join(unseen, u"u.zfl"), true);
  ASSERT_NE(Child(f.p, u"unseen"), nullptr);
  EXPECT_NE(Child(Child(f.p, u"unseen"), u"u.zmh"), nullptr);
}

TEST(TreeCommandsRename, FormTakesItsCompanionAlong) {
  const char16_t* const names[] = {u"主界面.zfl", u"FORM1.ZFL", u"Дом.zfl", u"a.b.zfl", u"form1.Zfl", u"界面 2.zfl"};
  const std::string code = "\r\n函数 按钮1_单击(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                           "    返回 42; // the user's code\r\n}\r\n";
  for (const char16_t* name : names) {
    Fixture f("cmd_form_rename");
    std::u16string form = Join(f.pdir, u"form1.zfl"), zmh = Join(f.pdir, u"form1.zmh");
    ASSERT_TRUE(port::WriteWholeFile(form, "<LanguageType = 2>"));
    ASSERT_TRUE(port::WriteWholeFile(zmh, code));
    f.model.Refresh(f.p);
    TreeItem* item = Child(f.p, u"form1.zfl");
    ASSERT_NE(item, nullptr);
    f.cmds.BeginLabelEdit(item);
    std::u16string t = name;
    LabelEditResult r = f.cmds.EndLabelEdit(item, &t);
    ASSERT_TRUE(r.accept) << wst::Ansi(t);
    std::u16string newForm = Join(f.pdir, t), newZmh = CompanionPath(newForm);
    EXPECT_EQ(wst::ReadAll(newZmh), code) << wst::Ansi(t);
    if (!zfw::SameFilePath(newZmh, zmh)) EXPECT_FALSE(Exists(zmh)) << wst::Ansi(t);
    // The companion's item and open documents follow it.
    EXPECT_NE(Child(f.p, newZmh.substr(f.pdir.size() + 1)), nullptr) << wst::Ansi(t);
    EXPECT_EQ(Child(f.p, u"form1.zmh") == nullptr, newZmh.substr(f.pdir.size() + 1) != u"form1.zmh");
    EXPECT_EQ(f.ui.moved.size(), newZmh == zmh ? 1u : 2u);
    // A save under the new name keeps the handler's code; the reopened
    // companion holds it once.
    FormTexts texts;
    texts.form = u"<LanguageType = 2>";
    texts.companion = u"\r\n函数 按钮1_单击(地址 按钮1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
                      u"\r\n函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"按钮1_单击\",按钮1_单击);\r\n}\r\n";
    CFormCodeWords words;
    ASSERT_TRUE(words.LoadFromZmlFolder(port::FromUtf8(std::string(ZT_SOURCE_DIR) + "/zml")));
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(newForm, texts, &why, &words)) << wst::Ansi(why);
    std::string saved = wst::ReadAll(newZmh);
    EXPECT_NE(saved.find("返回 42; // the user's code"), std::string::npos) << wst::Ansi(t);
    EXPECT_EQ(saved.find("返回 0;"), std::string::npos) << wst::Ansi(t);
  }
}

TEST(TreeCommandsRename, FormMovesWithItsCompanionOrNotAtAll) {
  Fixture f("cmd_form_move");
  std::u16string form = Join(f.pdir, u"form1.zfl"), zmh = Join(f.pdir, u"form1.zmh");
  ASSERT_TRUE(port::WriteWholeFile(form, "<LanguageType = 2>"));
  ASSERT_TRUE(port::WriteWholeFile(zmh, "// code"));
  ASSERT_TRUE(port::WriteWholeFile(Join(f.pdir, u"taken.zmh"), "// another form's code"));
  f.model.Refresh(f.p);
  TreeItem* item = Child(f.p, u"form1.zfl");
  ASSERT_NE(item, nullptr);
  // The companion's new name is another file's: refused, nothing moves.
  f.cmds.BeginLabelEdit(item);
  std::u16string t = u"taken.zfl";
  LabelEditResult r = f.cmds.EndLabelEdit(item, &t);
  EXPECT_FALSE(r.accept);
  EXPECT_TRUE(r.restart);
  EXPECT_NE(f.ui.messages.back().find(u"taken.zmh"), std::u16string::npos);
  EXPECT_EQ(wst::ReadAll(Join(f.pdir, u"taken.zmh")), "// another form's code");
  // A form renamed to a .zmh name would be its own companion.
  t = u"form1.zmh";
  r = f.cmds.EndLabelEdit(item, &t);
  EXPECT_FALSE(r.accept);
  EXPECT_EQ(wst::ReadAll(zmh), "// code");
  EXPECT_TRUE(Exists(form));
  // A companion that cannot be renamed puts the form back.
  f.ui.renames = 0;
  f.ui.failRenameAt = 2;
  t = u"新.zfl";
  r = f.cmds.EndLabelEdit(item, &t);
  EXPECT_FALSE(r.accept);
  EXPECT_TRUE(Exists(form));
  EXPECT_FALSE(Exists(Join(f.pdir, u"新.zfl")));
  EXPECT_EQ(wst::ReadAll(zmh), "// code");
  EXPECT_EQ(item->data->fullPath, form);
  f.ui.failRenameAt = 0;
  // A drop into a folder moves both; the companion's item goes along.
  TreeItem* src = Child(f.p, u"src");
  TreeItem* moved = f.cmds.DropItem(item, src);
  ASSERT_NE(moved, nullptr);
  std::u16string srcDir = Join(f.pdir, u"src");
  EXPECT_EQ(wst::ReadAll(Join(srcDir, u"form1.zmh")), "// code");
  EXPECT_FALSE(Exists(zmh));
  EXPECT_EQ(Child(f.p, u"form1.zmh"), nullptr);
  EXPECT_NE(Child(src, u"form1.zmh"), nullptr);
  // A drop where the companion's name is taken moves nothing.
  ASSERT_TRUE(port::WriteWholeFile(Join(f.pdir, u"form1.zmh"), "// taken"));
  EXPECT_EQ(f.cmds.DropItem(moved, f.p), nullptr);
  EXPECT_TRUE(Exists(Join(srcDir, u"form1.zfl")));
  EXPECT_EQ(wst::ReadAll(Join(srcDir, u"form1.zmh")), "// code");
  EXPECT_EQ(wst::ReadAll(Join(f.pdir, u"form1.zmh")), "// taken");
}

// The companion renamed or moved alone takes its form along, or nothing
// moves and the reason is told; a form save afterwards merges into the
// user's code under the new name. A .zmh without a form beside it is a
// header of its own and renames alone.
TEST(TreeCommandsRename, CompanionTakesItsFormAlong) {
  const std::string code = "函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n"
                           "    返回 42; // the user's code\r\n}\r\n";
  struct Case {
    const char16_t* to;
    const char16_t* form;  // the form's name afterwards; null: refused, nothing moved
    const char16_t* told;  // a part of the reason when refused
  } cases[] = {
      {u"别名.zmh", u"别名.zfl", nullptr},
      {u"FORM2.zmh", u"FORM2.zfl", nullptr},
      {u"a.b.zmh", u"a.b.zfl", nullptr},
      {u"别名.txt", nullptr, u".zmh"},
      {u"别名", nullptr, u".zmh"},
      {u"taken.zmh", nullptr, u"taken.zfl"},
  };
  for (const Case& c : cases) {
    Fixture f("cmd_companion_rename");
    std::u16string form = Join(f.pdir, u"form1.zfl"), zmh = Join(f.pdir, u"form1.zmh");
    ASSERT_TRUE(port::WriteWholeFile(form, "<LanguageType = 2>"));
    ASSERT_TRUE(port::WriteWholeFile(zmh, code));
    ASSERT_TRUE(port::WriteWholeFile(Join(f.pdir, u"taken.zfl"), "<LanguageType = 2>"));
    f.model.Refresh(f.p);
    TreeItem* item = Child(f.p, u"form1.zmh");
    ASSERT_NE(item, nullptr);
    f.cmds.BeginLabelEdit(item);
    std::u16string t = c.to;
    LabelEditResult r = f.cmds.EndLabelEdit(item, &t);
    const std::string name = wst::Ansi(t);
    if (!c.form) {
      EXPECT_FALSE(r.accept) << name;
      EXPECT_TRUE(r.restart) << name;
      ASSERT_FALSE(f.ui.messages.empty()) << name;
      EXPECT_NE(f.ui.messages.back().find(c.told), std::u16string::npos) << wst::Ansi(f.ui.messages.back());
      EXPECT_EQ(wst::ReadAll(zmh), code) << name;
      EXPECT_TRUE(Exists(form)) << name;
      EXPECT_FALSE(Exists(Join(f.pdir, t))) << name;
      continue;
    }
    ASSERT_TRUE(r.accept) << name;
    std::u16string newForm = Join(f.pdir, c.form), newZmh = Join(f.pdir, t);
    EXPECT_TRUE(Exists(newForm)) << name;
    EXPECT_FALSE(Exists(form)) << name;
    EXPECT_EQ(CompanionPath(newForm), newZmh);
    // The form's item and open documents follow it.
    EXPECT_NE(Child(f.p, c.form), nullptr) << name;
    EXPECT_EQ(Child(f.p, u"form1.zfl"), nullptr) << name;
    EXPECT_EQ(f.ui.moved.size(), 2u) << name;
    // The form's save under its new name keeps the user's code and writes
    // no fresh companion under the old name.
    FormTexts texts;
    texts.form = u"<LanguageType = 2>";
    texts.handlerNames = {u"窗口1_创建"};
    texts.companion = u"\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
                      u"\r\n函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}\r\n";
    CFormCodeWords words;
    ASSERT_TRUE(words.LoadFromZmlFolder(port::FromUtf8(std::string(ZT_SOURCE_DIR) + "/zml")));
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(newForm, texts, &why, &words)) << wst::Ansi(why);
    std::string saved = wst::ReadAll(newZmh);
    EXPECT_NE(saved.find("返回 42; // the user's code"), std::string::npos) << name;
    EXPECT_EQ(saved.find("返回 0;"), std::string::npos) << name;
    EXPECT_FALSE(Exists(zmh)) << name;
  }
}

TEST(TreeCommandsRename, CompanionMovesWithItsFormOrNotAtAll) {
  Fixture f("cmd_companion_move");
  std::u16string form = Join(f.pdir, u"form1.zfl"), zmh = Join(f.pdir, u"form1.zmh");
  ASSERT_TRUE(port::WriteWholeFile(form, "<LanguageType = 2>"));
  ASSERT_TRUE(port::WriteWholeFile(zmh, "// code"));
  ASSERT_TRUE(port::WriteWholeFile(Join(f.pdir, u"header.zmh"), "// a header"));
  f.model.Refresh(f.p);
  // A header without a form renames alone.
  TreeItem* header = Child(f.p, u"header.zmh");
  ASSERT_NE(header, nullptr);
  f.cmds.BeginLabelEdit(header);
  std::u16string t = u"头文件.zmh";
  EXPECT_TRUE(f.cmds.EndLabelEdit(header, &t).accept);
  EXPECT_EQ(wst::ReadAll(Join(f.pdir, u"头文件.zmh")), "// a header");
  EXPECT_EQ(f.ui.moved.size(), 1u);
  // A form that cannot be renamed puts the companion back.
  TreeItem* item = Child(f.p, u"form1.zmh");
  ASSERT_NE(item, nullptr);
  f.cmds.BeginLabelEdit(item);
  f.ui.renames = 0;
  f.ui.failRenameAt = 2;
  t = u"新.zmh";
  EXPECT_FALSE(f.cmds.EndLabelEdit(item, &t).accept);
  EXPECT_EQ(wst::ReadAll(zmh), "// code");
  EXPECT_TRUE(Exists(form));
  EXPECT_FALSE(Exists(Join(f.pdir, u"新.zmh")));
  EXPECT_FALSE(Exists(Join(f.pdir, u"新.zfl")));
  f.ui.failRenameAt = 0;
  // A drop of the companion into a folder moves the form too.
  TreeItem* src = Child(f.p, u"src");
  TreeItem* moved = f.cmds.DropItem(item, src);
  ASSERT_NE(moved, nullptr);
  std::u16string srcDir = Join(f.pdir, u"src");
  EXPECT_EQ(wst::ReadAll(Join(srcDir, u"form1.zmh")), "// code");
  EXPECT_TRUE(Exists(Join(srcDir, u"form1.zfl")));
  EXPECT_FALSE(Exists(form));
  EXPECT_EQ(Child(f.p, u"form1.zfl"), nullptr);
  EXPECT_NE(Child(src, u"form1.zfl"), nullptr);
  // A drop where the form's name is taken moves nothing.
  ASSERT_TRUE(port::WriteWholeFile(form, "<LanguageType = 2> taken"));
  EXPECT_EQ(f.cmds.DropItem(moved, f.p), nullptr);
  EXPECT_EQ(wst::ReadAll(Join(srcDir, u"form1.zmh")), "// code");
  EXPECT_TRUE(Exists(Join(srcDir, u"form1.zfl")));
  EXPECT_EQ(wst::ReadAll(form), "<LanguageType = 2> taken");
}
