#include "port/fs.h"
#include "port/port.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

std::u16string Dir(const char16_t* name) { return port::FullPath(std::u16string(u"fs_test_") + name); }

// A rename to a name the file system takes for the file itself goes
// through a temporary name (on a file system that folds case, another
// spelling of the name; the wine checks run that road). Here, where names
// keep their case, another name of the same file is a hard link: the
// rename is refused as a rename onto an existing name, and both names and
// the text stay as they were, with nothing left beside them.
TEST(PortFs, ARenameOntoAnotherNameOfTheSameFileKeepsBoth) {
  std::u16string root = Dir(u"same");
  ASSERT_TRUE(port::CreateFolderPath(root));
  std::u16string a = root + u"\\a.zmp", b = root + u"\\B.zmp", c = root + u"\\A.zmp";
  ASSERT_TRUE(port::WriteWholeFile(a, "text"));
  ASSERT_EQ(0, link(port::NativePath(a).c_str(), port::NativePath(b).c_str()));
  ASSERT_TRUE(port::SameFile(a, b));
  EXPECT_EQ(port::FsResult::AlreadyExists, port::RenamePath(a, b));
  std::vector<port::FolderEntry> entries;
  ASSERT_TRUE(port::ListFolder(root, entries));
  std::vector<std::u16string> names;
  for (auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::u16string>{u"B.zmp", u"a.zmp"}), names);
  std::string text;
  EXPECT_TRUE(port::ReadWholeFile(a, text));
  EXPECT_EQ("text", text);
  // Another letter case, which this file system keeps apart: a plain rename.
  EXPECT_EQ(port::FsResult::Ok, port::RenamePath(a, c));
  EXPECT_TRUE(port::FileExists(c));
  EXPECT_FALSE(port::FileExists(a));
  port::RemoveFile(b);
  port::RemoveFile(c);
  port::RemoveFolder(root);
}

TEST(PortFs, FolderPathListCopyRenameDelete) {
  std::u16string root = Dir(u"a");
  std::u16string deep = root + u"\\子\\b";
  ASSERT_TRUE(port::CreateFolderPath(deep));
  EXPECT_TRUE(port::FolderExists(deep));
  EXPECT_EQ(port::FsResult::AlreadyExists, port::CreateFolder(deep));

  std::u16string f = deep + u"\\文件.txt";
  ASSERT_TRUE(port::WriteWholeFile(f, "hello"));
  port::FileFacts facts;
  ASSERT_TRUE(port::GetFileFacts(f, facts));
  EXPECT_EQ(5u, facts.size);
  EXPECT_FALSE(facts.isFolder);
  EXPECT_GT(facts.lastWrite, 116444736000000000LL);  // after 1970 in FILETIME units

  std::u16string g = deep + u"\\copy.txt";
  EXPECT_EQ(port::FsResult::Ok, port::CopyOneFile(f, g, false));
  EXPECT_EQ(port::FsResult::AlreadyExists, port::CopyOneFile(f, g, false));
  EXPECT_EQ(port::FsResult::Ok, port::CopyOneFile(f, g, true));
  EXPECT_EQ(port::FsResult::NotFound, port::CopyOneFile(deep + u"\\none", g, true));
  EXPECT_EQ(port::FsResult::AlreadyExists, port::RenamePath(f, g));

  std::vector<port::FolderEntry> entries;
  ASSERT_TRUE(port::ListFolder(deep, entries));
  std::vector<std::u16string> names;
  for (auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::u16string>{u"copy.txt", u"文件.txt"}), names);
  EXPECT_FALSE(port::ListFolder(deep + u"\\none", entries));

  EXPECT_EQ(port::FsResult::Ok, port::RenamePath(g, deep + u"\\moved.txt"));
  EXPECT_TRUE(port::FileExists(deep + u"\\moved.txt"));
  EXPECT_EQ(port::FsResult::AlreadyExists, port::RemoveFolder(deep));  // not empty
  EXPECT_EQ(port::FsResult::Ok, port::RemoveFile(deep + u"\\moved.txt"));
  EXPECT_EQ(port::FsResult::Ok, port::RemoveFile(f));
  EXPECT_EQ(port::FsResult::NotFound, port::RemoveFile(f));
  EXPECT_EQ(port::FsResult::Ok, port::RemoveFolder(deep));
  EXPECT_EQ(port::FsResult::Ok, port::RemoveFolder(root + u"\\子"));
  EXPECT_EQ(port::FsResult::Ok, port::RemoveFolder(root));
}

TEST(PortFs, FullPathAndCurrentFolder) {
  std::u16string cwd = port::CurrentFolder();
  ASSERT_FALSE(cwd.empty());
  EXPECT_EQ(cwd + u"\\x\\y", port::FullPath(u"x\\.\\z\\..\\y"));
  EXPECT_EQ(cwd + u"\\x", port::FullPath(u"x/y/.."));
  std::u16string sub = Dir(u"cwd");
  ASSERT_TRUE(port::CreateFolderPath(sub));
  ASSERT_TRUE(port::SetCurrentFolder(sub));
  EXPECT_EQ(sub, port::CurrentFolder());
  ASSERT_TRUE(port::SetCurrentFolder(cwd));
  // A scope that moved the current folder (as the Open dialog does) puts
  // it back; the folder it visited can then be renamed and removed.
  {
    port::KeepCurrentFolder keep;
    ASSERT_TRUE(port::SetCurrentFolder(sub));
  }
  EXPECT_EQ(cwd, port::CurrentFolder());
  EXPECT_EQ(port::FsResult::Ok, port::RenamePath(sub, sub + u"2"));
  EXPECT_EQ(port::FsResult::Ok, port::RenamePath(sub + u"2", sub));
  port::RemoveFolder(sub);
  // Long paths resolve whole.
  std::u16string longName(300, u'n');
  EXPECT_EQ(cwd + u"\\" + longName, port::FullPath(longName));
}

TEST(PortFs, CutAtCharacterKeepsDoubleByteCharacters) {
  std::string gbk = port::ToGbk(u"a工程b");  // a, two 2-byte characters, b
  ASSERT_EQ(6u, gbk.size());
  EXPECT_EQ("a", port::CutAtCharacter(gbk, 2));
  EXPECT_EQ(gbk.substr(0, 3), port::CutAtCharacter(gbk, 3));
  EXPECT_EQ(gbk.substr(0, 3), port::CutAtCharacter(gbk, 4));
  EXPECT_EQ(gbk.substr(0, 5), port::CutAtCharacter(gbk, 5));
  EXPECT_EQ(gbk, port::CutAtCharacter(gbk, 99));
  EXPECT_EQ("", port::CutAtCharacter(gbk, 0));
}

TEST(PortFs, ModulesLoadAndFailCleanly) {
  EXPECT_EQ(nullptr, port::OpenModule(u"no_such_module_here"));
  EXPECT_EQ(nullptr, port::FindModuleSymbol(nullptr, "x"));
  port::CloseModule(nullptr);
  EXPECT_EQ(u"libzfl.so", port::ModuleFileName(u"zfl"));
  void* libc = port::OpenModule(u"libc.so.6");
  ASSERT_NE(nullptr, libc);
  EXPECT_NE(nullptr, port::FindModuleSymbol(libc, "strlen"));
  port::CloseModule(libc);
}

}  // namespace
