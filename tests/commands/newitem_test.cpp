// The new-item dialog's rules over a scratch folder: kinds of the pages'
// entries, validation of solutions, projects and files with the folders
// they create, and the folder history kept in the profile.
#include <gtest/gtest.h>

#include <map>

#include "ide/workspace/commands/newitem.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/commands/itemnames.h"
#include "tests/workspace/ws_test_util.h"

using namespace zcmd;
using wst::Join;

namespace {

TEST(NewItem, KindsOfPagesAndPresets) {
  EXPECT_EQ(KindOfSelection(NewItemPage::Solution, 0), 100);
  EXPECT_EQ(KindOfSelection(NewItemPage::Project, 2), 103);
  EXPECT_EQ(KindOfSelection(NewItemPage::File, 4), 109);
  EXPECT_EQ(KindOfSelection(NewItemPage::File, -1), 0);  // nothing selected: "添 加" does nothing
  EXPECT_EQ(KindOfSelection(NewItemPage::Project, 3), 0);
  NewItemPage page;
  int pos;
  ASSERT_TRUE(PresetOfKind(104, page, pos));
  EXPECT_EQ(page, NewItemPage::Project);
  EXPECT_EQ(pos, 3);  // no entry there: nothing selected
  ASSERT_TRUE(PresetOfKind(107, page, pos));
  EXPECT_EQ(page, NewItemPage::File);
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(PresetOfKind(99, page, pos));
}

TEST(NewItem, SolutionValidation) {
  std::u16string root = wst::ScratchFolder("newitem_sln");
  NewItemCheck c = ValidateNewItem(100, root, u"");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.message, u"方案名称不能为空");
  EXPECT_EQ(c.focus, NewItemFocus::Name);
  c = ValidateNewItem(100, u"", u"S");
  EXPECT_EQ(c.message, u"方案文件路径不能为空");
  EXPECT_EQ(c.focus, NewItemFocus::Path);
  // With and without a trailing backslash: one separator.
  c = ValidateNewItem(100, root + u"\\", u"S");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.resultPath, Join(Join(root, u"S"), u"S.zsl"));
  EXPECT_TRUE(port::FolderExists(Join(root, u"S")));
  EXPECT_EQ(ValidateNewItem(100, root, u"S").resultPath, c.resultPath);
  // An existing solution file is refused after its folder was made.
  port::WriteWholeFile(c.resultPath, "x");
  c = ValidateNewItem(100, root, u"S");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.message, Join(Join(root, u"S"), u"S.zsl") + u" 方案已经存在，请重新输入方案名称！");
  EXPECT_EQ(c.focus, NewItemFocus::Name);
  // A folder that cannot be made: a file stands in the way.
  port::WriteWholeFile(Join(root, u"F"), "x");
  c = ValidateNewItem(100, Join(root, u"F"), u"T");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.message, Join(Join(root, u"F"), u"T") + u" 文件夹创建失败");
  EXPECT_EQ(c.focus, NewItemFocus::Path);
}

TEST(NewItem, DefaultFolderOfANewSolution) {
  std::u16string root = wst::ScratchFolder("newitem_default");
  std::u16string docs = Join(root, u"文档"), cwd = Join(root, u"cwd");
  ASSERT_TRUE(port::CreateFolderPath(cwd));
  // The documents folder when it exists, else the current folder, else none.
  EXPECT_EQ(DefaultNewItemFolder(docs, cwd), cwd);
  ASSERT_TRUE(port::CreateFolderPath(docs));
  EXPECT_EQ(DefaultNewItemFolder(docs, cwd), docs);
  EXPECT_EQ(DefaultNewItemFolder(u"", cwd), cwd);
  EXPECT_EQ(DefaultNewItemFolder(u"", Join(root, u"missing")), u"");
  // The default is a folder that the solution rules accept.
  NewItemCheck c = ValidateNewItem(100, DefaultNewItemFolder(docs, cwd), u"默认方案");
  ASSERT_TRUE(c.ok) << port::ToUtf8(c.message);
  EXPECT_EQ(c.resultPath, Join(Join(docs, u"默认方案"), u"默认方案.zsl"));
}

TEST(NewItem, ProjectValidationMakesSubfolders) {
  std::u16string root = wst::ScratchFolder("newitem_prj");
  EXPECT_EQ(ValidateNewItem(101, root, u"").message, u"工程名称不能为空");
  EXPECT_EQ(ValidateNewItem(102, u"", u"P").message, u"工程文件路径不能为空");
  // An existing folder without the project file is accepted; missing subfolders appear.
  port::CreateFolderPath(Join(Join(root, u"Hello"), u"代码"));
  NewItemCheck c = ValidateNewItem(102, root, u"Hello");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.resultPath, Join(Join(root, u"Hello"), u"Hello.zpr"));
  for (const char16_t* sub : {u"代码", u"资源", u"包含", u"输出"})
    EXPECT_TRUE(port::FolderExists(Join(Join(root, u"Hello"), sub)));
  port::WriteWholeFile(c.resultPath, "x");
  EXPECT_EQ(ValidateNewItem(101, root, u"Hello").message, c.resultPath + u" 工程已经存在，请重新输入工程名称！");
  // Kinds outside the three ranges fail without a message.
  c = ValidateNewItem(110, root, u"x");
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(c.message.empty());
}

TEST(NewItem, FileValidationAppendsTheExtension) {
  std::u16string root = wst::ScratchFolder("newitem_file");
  struct Row {
    int kind;
    const char16_t* name;
    const char16_t* result;
  } rows[] = {
      {107, u"main", u"main.zam"},        {107, u"main.zam", u"main.zam"},
      {107, u"MAIN.ZAM", u"MAIN.ZAM.zam"},  // the extension compares by case
      {105, u"代码文件", u"代码文件.zmp"}, {109, u"f", u"f.zfl"}, {106, u".zmh", u".zmh"},
      {108, u"zah", u"zah.zah"},
  };
  for (const auto& r : rows) {
    NewItemCheck c = ValidateNewItem(r.kind, root, r.name);
    ASSERT_TRUE(c.ok) << r.kind;
    EXPECT_EQ(c.name, r.result);
    EXPECT_EQ(c.resultPath, Join(root, r.result));
  }
  EXPECT_EQ(ValidateNewItem(105, root, u"").message, u"文件名称不能为空");
  EXPECT_EQ(ValidateNewItem(105, u"", u"a").message, u"文件路径不能为空");
  // An existing file, or a folder of that name, is refused; no folder is made.
  port::WriteWholeFile(Join(root, u"a.zmp"), "x");
  port::CreateFolderPath(Join(root, u"d.zmp"));
  for (const char16_t* name : {u"a", u"d.zmp"}) {
    NewItemCheck c = ValidateNewItem(105, root, name);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.focus, NewItemFocus::Name);
  }
  EXPECT_EQ(ValidateNewItem(105, root, u"a").message, Join(root, u"a.zmp") + u" 文件已经存在，请重新输入文件名称！");
  // A folder that is not there is said, not left to a silent failed write.
  NewItemCheck missing = ValidateNewItem(105, Join(root, u"missing"), u"b");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.focus, NewItemFocus::Path);
  EXPECT_NE(missing.message.find(u"不存在"), std::u16string::npos);
  EXPECT_FALSE(port::FolderExists(Join(root, u"missing")));
}

class MapStore : public ProfileStore {
 public:
  std::map<std::u16string, std::u16string> values;
  bool Read(const std::u16string& key, std::u16string& value) override {
    auto it = values.find(key);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
  void Write(const std::u16string& key, const std::u16string& value) override { values[key] = value; }
  bool Exists(const std::u16string& key) override { return values.count(key) != 0; }
  void Remove(const std::u16string& key) override { values.erase(key); }
};

TEST(FolderHistory, Rules) {
  EXPECT_EQ(HistoryKey(0), u"Folder0000");
  EXPECT_EQ(HistoryKey(49), u"Folder0049");
  MapStore store;
  for (int i = 0; i < 60; ++i) store.values[HistoryKey(i)] = u"D:\\f" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                                            std::u16string(i / 26 + 1, u'x');
  store.values[u"Folder"] = u"D:\\cur";
  store.values[HistoryKey(3)] = u"D:\\gone";
  FolderHistory h;
  // Not loaded: nothing is written.
  h.Save(store, u"x");
  EXPECT_EQ(store.values[u"Folder"], u"D:\\cur");
  std::u16string cur = h.Load(store, [](const std::u16string& f) { return f != u"D:\\gone"; });
  EXPECT_EQ(cur, u"D:\\cur");
  EXPECT_EQ(h.Entries().size(), 49u);  // 50 keys read, one folder missing
  // Case-insensitive removal of the same folder further down; trimmed; at most 50.
  std::u16string second = h.Entries()[1];
  std::u16string upper = second;
  for (auto& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  h.Add(u"  " + upper + u" ");
  EXPECT_EQ(h.Entries()[0], upper);
  EXPECT_EQ(h.Entries().size(), 49u);
  h.Add(u"D:\\new1");
  h.Add(u"D:\\new2");
  EXPECT_EQ(h.Entries().size(), 50u);
  h.Add(u"   ");
  EXPECT_EQ(h.Entries()[0], u"D:\\new2");
  // Written back: entries, stale keys removed, the current text.
  h.Save(store, u"D:\\new2");
  EXPECT_EQ(store.values[HistoryKey(0)], u"D:\\new2");
  EXPECT_EQ(store.values[HistoryKey(49)], h.Entries()[49]);
  EXPECT_EQ(store.values.count(HistoryKey(50)), 0u);
  EXPECT_EQ(store.values.count(HistoryKey(59)), 0u);
  EXPECT_EQ(store.values[u"Folder"], u"D:\\new2");
}

}  // namespace

namespace {

// Names and paths the solution and project files cannot hold are refused
// with the reason before any folder or file is made.
TEST(NewItem, WhatTheFilesCannotHoldIsRefusedBeforeAnythingIsMade) {
  std::u16string root = wst::ScratchFolder("newitem-refused");
  std::u16string longFolder =  // over 259 bytes with the file
      Join(Join(root, std::u16string(60, u'长')), std::u16string(60, u'长'));
  ASSERT_TRUE(port::CreateFolderPath(longFolder));
  std::u16string deepSolution = root;
  for (int i = 0; i < 60; ++i) deepSolution += u"\\x";
  deepSolution += u"\\s.zsl";
  struct Case {
    int kind;
    std::u16string path, name, solution;
    NewItemFocus focus;
    const char16_t* says;
  } cases[] = {
      {100, root, u"한국 Nuñez 方案", u"", NewItemFocus::Name, u"U+D55C"},
      {101, root, u"Nuñez", u"", NewItemFocus::Name, u"U+00F1"},
      {100, root, std::u16string(50, u'方'), u"", NewItemFocus::Name, u"100 字节"},
      {102, root, std::u16string(64, u'工'), u"", NewItemFocus::Name, u"太长"},
      {100, root, u"..", u"", NewItemFocus::Name, u"点"},
      {100, root, u"a.", u"", NewItemFocus::Name, u"结尾"},
      {101, root, u"a:b", u"", NewItemFocus::Name, u"不能包含"},
      {100, longFolder, u"S", u"", NewItemFocus::Path, u"方案文件路径"},
      {101, Join(root, u"한"), u"P", u"", NewItemFocus::Path, u"U+D55C"},
      // The project file fits, its path from a solution 60 folders deeper
      // (one "..\\" each) does not.
      {101, Join(root, std::u16string(40, u'程')), u"P", deepSolution, NewItemFocus::Path, u"方案中的路径"},
  };
  for (const Case& c : cases) {
    port::CreateFolderPath(c.path);
    NewItemCheck r = ValidateNewItem(c.kind, c.path, c.name, c.solution);
    EXPECT_FALSE(r.ok) << port::ToUtf8(c.name);
    EXPECT_EQ(c.focus, r.focus) << port::ToUtf8(c.name);
    EXPECT_NE(std::u16string::npos, r.message.find(c.says)) << port::ToUtf8(r.message);
    if (c.name != u"..") EXPECT_FALSE(port::FolderExists(Join(c.path, c.name))) << port::ToUtf8(c.name);
  }
  // The limits themselves are taken.
  NewItemCheck ok = ValidateNewItem(101, root, u"a" + std::u16string(49, u'工'), Join(root, u"s.zsl"));
  EXPECT_TRUE(ok.ok) << port::ToUtf8(ok.message);
}

// One name rule on every page: each refused name says why, keeps the
// focus on the name and makes nothing; the look-alikes are taken.
TEST(NewItem, OneNameRuleOnEveryPage) {
  std::u16string root = wst::ScratchFolder("newitem-names");
  for (int kind : {100, 101, 105, 109}) {
    for (const itemnames::Refused& r : itemnames::RefusedNames()) {
      NewItemCheck c = ValidateNewItem(kind, root, r.name);
      EXPECT_FALSE(c.ok) << kind << " " << port::ToUtf8(r.name);
      EXPECT_EQ(c.focus, NewItemFocus::Name) << kind << " " << port::ToUtf8(r.name);
      EXPECT_NE(c.message.find(r.says), std::u16string::npos) << kind << " " << port::ToUtf8(c.message);
    }
    for (const std::u16string& name : itemnames::TakenNames())
      EXPECT_TRUE(ValidateNewItem(kind, root, name).ok) << kind << " " << port::ToUtf8(name);
  }
  std::vector<port::FolderEntry> made;
  ASSERT_TRUE(port::ListFolder(root, made));
  for (const port::FolderEntry& e : made) EXPECT_EQ(e.name.find(u"逃出"), std::u16string::npos);
  // A file's path at its limit: 259 bytes are taken, 260 refused.
  std::u16string fitting = std::u16string(259 - root.size() - 1 - 4, u'a');
  EXPECT_TRUE(ValidateNewItem(105, root, fitting).ok);
  NewItemCheck over = ValidateNewItem(105, root, fitting + u"a");
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.message.find(u"260"), std::u16string::npos) << port::ToUtf8(over.message);
}

}  // namespace
