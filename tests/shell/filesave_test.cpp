// A document's file: written whole or not at all (a full disk in the middle
// of a save leaves the old bytes), and told changed, deleted or renamed by
// another program since it was read.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "ide/framework/filesave.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/workspace/ws_test_util.h"

using zfw::DiskChange;
using zfw::DiskChangeSince;
using zfw::StampOfFile;
using zfw::WriteFileWhole;

namespace {

std::vector<std::u16string> Names(const std::u16string& folder) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  std::vector<std::u16string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// The process may write files of at most `limit` bytes while it lives: a
// write beyond fails as on a full disk.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit now = old;
    now.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

}  // namespace

TEST(FileSave, WritesWholeOrChangesNothing) {
  std::u16string dir = wst::ScratchFolder("filesave_whole");
  std::u16string path = wst::Join(dir, u"a.zmp");
  std::string old(3000, 'o');
  ASSERT_TRUE(port::WriteWholeFile(path, old));
  // Saves of every size replace the file and leave nothing beside it.
  for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 70000u}) {
    std::string bytes(size, 'x');
    ASSERT_TRUE(WriteFileWhole(path, bytes)) << size;
    EXPECT_EQ(wst::ReadAll(path), bytes) << size;
    EXPECT_EQ(Names(dir), std::vector<std::u16string>{u"a.zmp"}) << size;
  }
  ASSERT_TRUE(port::WriteWholeFile(path, old));
  // The disk fills up in the middle of the save: the old text stays whole
  // and the partly written new file is gone.
  {
    FileSizeLimit full(5000);
    std::u16string why;
    EXPECT_FALSE(WriteFileWhole(path, std::string(13000, 'n'), &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(wst::ReadAll(path), old);
  EXPECT_EQ(Names(dir), std::vector<std::u16string>{u"a.zmp"});
  // A new file is made; a folder of that name and a read-only file are
  // refused with their reason.
  std::u16string fresh = wst::Join(dir, u"new.zmp");
  ASSERT_TRUE(WriteFileWhole(fresh, "new"));
  EXPECT_EQ(wst::ReadAll(fresh), "new");
  port::CreateFolder(wst::Join(dir, u"sub"));
  std::u16string why;
  EXPECT_FALSE(WriteFileWhole(wst::Join(dir, u"sub"), "x", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(WriteFileWhole(wst::Join(wst::Join(dir, u"missing"), u"a.zmp"), "x", &why));
  // A leftover of an earlier save beside the file is not written over.
  std::u16string leftover = port::StagingPath(path);
  ASSERT_TRUE(port::WriteWholeFile(leftover, "leftover"));
  EXPECT_NE(port::StagingPath(path), leftover);
  ASSERT_TRUE(WriteFileWhole(path, "again"));
  EXPECT_EQ(wst::ReadAll(leftover), "leftover");
  EXPECT_EQ(wst::ReadAll(path), "again");
}

TEST(FileSave, ChangesByAnotherProgramAreTold) {
  std::u16string dir = wst::ScratchFolder("filesave_stamp");
  std::u16string path = wst::Join(dir, u"a.zmp");
  ASSERT_TRUE(port::WriteWholeFile(path, "read"));
  zfw::FileStamp read = StampOfFile(path);
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(DiskChangeSince(read, path), DiskChange::kNone);
  // Another program writes it (another length): changed.
  ASSERT_TRUE(port::WriteWholeFile(path, "other text"));
  EXPECT_EQ(DiskChangeSince(read, path), DiskChange::kChanged);
  // The editor's own save takes a new stamp.
  ASSERT_TRUE(WriteFileWhole(path, "saved"));
  zfw::FileStamp saved = StampOfFile(path);
  EXPECT_EQ(DiskChangeSince(saved, path), DiskChange::kNone);
  // Renamed away or deleted: gone.
  ASSERT_EQ(port::RenamePath(path, wst::Join(dir, u"b.zmp")), port::FsResult::Ok);
  EXPECT_EQ(DiskChangeSince(saved, path), DiskChange::kGone);
  ASSERT_EQ(port::RemoveFile(wst::Join(dir, u"b.zmp")), port::FsResult::Ok);
  EXPECT_EQ(DiskChangeSince(saved, path), DiskChange::kGone);
  // A document never read from disk whose name another program takes:
  // changed; still absent: nothing to ask.
  EXPECT_EQ(DiskChangeSince(zfw::FileStamp(), path), DiskChange::kNone);
  ASSERT_TRUE(port::WriteWholeFile(path, "made"));
  EXPECT_EQ(DiskChangeSince(zfw::FileStamp(), path), DiskChange::kChanged);
}
