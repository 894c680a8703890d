// Raw command lines: the Windows splitting rules, the current folder, and
// output passed on in chunks while the idle callback keeps running.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "port/fs.h"
#include "port/port.h"

namespace {

TEST(RunCommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\z.exe\"  --x  \"a b\"", {u"C:\\Program Files\\z.exe", u"--x", u"a b"}},
      {u"p \"a\\\"b\"", {u"p", u"a\"b"}},
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
      {u"p a\\\\b", {u"p", u"a\\\\b"}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p /DEF:\"d e.def\" /OUT:\"o.exe\"", {u"p", u"/DEF:d e.def", u"/OUT:o.exe"}},
      {u"C:\\dir\\p.exe\ta", {u"C:\\dir\\p.exe", u"a"}},
      {u"p   ", {u"p"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.args, port::SplitCommandLine(c.line)) << port::ToUtf8(c.line);
}

TEST(RunCommandLine, RunsInTheFolderAndPassesChunksOn) {
  std::u16string folder = port::FullPath(u"run-folder");
  port::CreateFolderPath(folder);
  std::string output;
  int chunks = 0, idles = 0;
  port::RunOptions options;
  options.currentFolder = folder;
  options.onChunk = [&](std::string_view c) {
    EXPECT_LE(c.size(), 4096u);
    output.append(c);
    ++chunks;
  };
  options.onIdle = [&] { ++idles; };
  options.idleMilliseconds = 20;
  // 10,000 bytes, a pause, the folder, and exit code 3.
  int rc = port::RunCommandLine(
      u"sh -c \"head -c 10000 /dev/zero | tr '\\0' x; sleep 0.2; echo; pwd; echo err >&2; exit 3\"", options);
  EXPECT_EQ(3, rc);
  EXPECT_GE(chunks, 2);
  EXPECT_GE(idles, 3);
  EXPECT_EQ(std::string(10000, 'x') + "\n" + port::NativePath(folder) + "\nerr\n", output);

  EXPECT_EQ(-1, port::RunCommandLine(u"no-such-program-here a", options));
  options.currentFolder = folder + u"\\missing";
  EXPECT_EQ(-1, port::RunCommandLine(u"sh -c true", options));
}

// A program started with a file name as its argument gets the name the file
// system holds: the argument and the name on disk are one platform text,
// whatever characters the name has (the shell's own touch makes the file).
TEST(RunCommandLine, ArgumentsNameTheFilesTheFileSystemHolds) {
  std::u16string folder = port::FullPath(u"run-names");
  port::CreateFolderPath(folder);
  const std::u16string names[] = {u"资源", u"空 格", u"café", u"한글", u"a\u00e9\u4e2d"};
  size_t held = 0;
  for (const std::u16string& name : names) {
    bool lossy = false;
    port::ToPlatformText(name, &lossy);
    if (lossy) continue;  // the locale's character set cannot name it
    ++held;
    port::RunOptions options;
    options.currentFolder = folder;
    std::u16string quoted = u"\"" + name + u"\"";
    ASSERT_EQ(0, port::RunCommandLine(u"touch " + quoted, options)) << port::ToUtf8(name);
    EXPECT_TRUE(port::FileExists(folder + u"\\" + name)) << port::ToUtf8(name);
    std::string said;
    options.onChunk = [&](std::string_view c) { said.append(c); };
    ASSERT_EQ(0, port::RunCommandLine(u"ls -- " + quoted, options)) << port::ToUtf8(name);
    EXPECT_EQ(port::FromPlatformText(said), name + u"\n");
  }
  std::vector<port::FolderEntry> entries;
  ASSERT_TRUE(port::ListFolder(folder, entries));
  EXPECT_EQ(entries.size(), held);
  for (const auto& e : entries) EXPECT_NE(std::find(std::begin(names), std::end(names), e.name), std::end(names)) << port::ToUtf8(e.name);
}

}  // namespace
