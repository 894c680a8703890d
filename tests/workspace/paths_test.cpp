/*
 * Checks the path helpers: relative and absolute forms against a base file, the parts of a path,
 * resolving from a folder, and conversion to and from the ANSI code page. One test writes its
 * results to a table and lets a Python script compare them with ntpath; the tests after it pin
 * exact strings, also where the two differ. The helpers rewrite the string they are given. On
 * failure the relative and absolute forms leave it unchanged, while ResolveFromDirectory empties
 * it. Tests that need python3 or iconv are skipped where the program is not installed.
 */
#include "ide/workspace/model/paths.h"

#include <gtest/gtest.h>

#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

// Python's ntpath is the oracle for both path forms. The tool differs from
// it on purpose in three ways, which the script allows for: a relative
// path in or below the base's folder starts with ".\"; no common root gives
// false; and "..\" steps that climb past the top give false.
const char kNtpathOracle[] = R"PY(
import ntpath, sys
bad = 0
for line in open(sys.argv[1], encoding='utf-8'):
    kind, base, path, ok, ours = line.rstrip('\n').split('\t')
    folder = ntpath.dirname(base)
    if kind == 'rel':
        same_root = ntpath.splitdrive(base)[0].lower() == ntpath.splitdrive(path)[0].lower()
        if ok != ('1' if same_root else '0'):
            print('rel result', line); bad += 1; continue
        if ok == '0':
            if ours != path: print('rel changed', line); bad += 1
            continue
        want = ntpath.relpath(path, folder)
        got = ours[2:] if ours.startswith('.\\') else ours
        if got == '' : got = '.'
        if got.rstrip('\\') != want and ntpath.normcase(got.rstrip('\\')) != ntpath.normcase(want):
            print('rel', want, line); bad += 1
        if not want.startswith('..') and not ours.startswith('.\\'):
            print('rel prefix', line); bad += 1
    else:
        if '\\' not in base:
            if ok != '0' or ours != path: print('abs base', line); bad += 1
            continue
        if not (path.startswith('.\\') or path.startswith('..\\')):
            if ok != '0' or ours != path: print('abs other', line); bad += 1
            continue
        rest, ups = path, 0
        while rest.startswith('..\\'):
            rest, ups = rest[3:], ups + 1
        if ups > folder.count('\\'):
            if ok != '0' or ours != path: print('abs climb', line); bad += 1
            continue
        want = ntpath.normpath(ntpath.join(folder, path))
        if ok != '1' or ntpath.normpath(ours) != want:
            print('abs', want, line); bad += 1
sys.exit(1 if bad else 0)
)PY";

// The base names a file, not a folder; paths are taken relative to the folder that holds it.
struct PathCase {
  const char16_t* base;
  const char16_t* path;
};

TEST(Paths, RelativeAndAbsoluteAgainstNtpath) {
  if (!wst::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  // Besides plain siblings and children, these cover another drive, drive and folder names that
  // differ only in case, and "D:\\workshop", which shares its first letters with "D:\\work" but is
  // a different folder.
  const PathCase relative[] = {
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\S\\P\\P.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\Q\\Q.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\other\\R.zpr"},
      {u"D:\\work\\S\\S.zsl", u"E:\\x\\R.zpr"},
      {u"d:\\Work\\s.zsl", u"D:\\WORK\\p\\p.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\S\\S2.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\workshop\\a.zpr"},
      {u"D:\\a\\b\\c\\d\\x.zsl", u"D:\\a\\e\\f.zpr"},
      {u"D:\\方案\\方案.zsl", u"D:\\方案\\工程\\工程.zpr"},
      {u"D:\\方案\\方案.zsl", u"D:\\别处\\工程.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\S\\P\\"},
      {u"C:\\x.zsl", u"C:\\y\\z.zpr"},
  };
  // Only paths that start with ".\\" or "..\\" are converted. The folder "D:\\work\\S" allows two
  // steps up, so "..\\..\\other\\R.zpr" works and three steps fail. A base without a backslash
  // gives no folder to start from.
  const PathCase absolute[] = {
      {u"D:\\work\\S\\S.zsl", u".\\P\\P.zpr"},
      {u"D:\\work\\S\\S.zsl", u"..\\Q\\Q.zpr"},
      {u"D:\\work\\S\\S.zsl", u"..\\..\\other\\R.zpr"},
      {u"D:\\work\\S\\S.zsl", u"..\\..\\..\\R.zpr"},
      {u"D:\\work\\S\\S.zsl", u"E:\\x\\R.zpr"},
      {u"D:\\work\\S\\S.zsl", u"P.zpr"},
      {u"D:\\work\\S\\S.zsl", u""},
      {u"D:\\work\\S\\S.zsl", u"..\\"},
      {u"D:\\work\\S\\S.zsl", u".\\"},
      {u"D:\\方案\\方案.zsl", u"..\\别处\\工程.zpr"},
      {u"S.zsl", u".\\P.zpr"},
  };
  std::u16string table;
  // Writes one line per case with five fields separated by tabs, in the order in which the script
  // unpacks them. A tab or line break inside a path would break that split.
  auto add = [&](const char16_t* kind, const PathCase& c, bool ok, const std::u16string& ours) {
    table += std::u16string(kind) + u"\t" + c.base + u"\t" + c.path + u"\t" + (ok ? u"1" : u"0") + u"\t" + ours +
             u"\n";
  };
  for (const PathCase& c : relative) {
    // Works on a copy, because the call rewrites its argument and the table needs the input as
    // well as the result.
    std::u16string p = c.path;
    bool ok = MakeRelativePath(c.base, p);
    add(u"rel", c, ok, p);
  }
  for (const PathCase& c : absolute) {
    std::u16string p = c.path;
    bool ok = MakeAbsolutePath(c.base, p);
    add(u"abs", c, ok, p);
  }
  std::u16string folder = wst::ScratchFolder("ntpath");
  // The script opens the table as UTF-8, so it must not be written in the ANSI code page like the
  // configuration files.
  port::WriteWholeFile(wst::Join(folder, u"cases.tsv"), port::ToUtf8(table));
  port::WriteWholeFile(wst::Join(folder, u"oracle.py"), kNtpathOracle);
  std::string output;
  int rc = wst::Run("python3 " + wst::Quoted(wst::Join(folder, u"oracle.py")) + " " +
                        wst::Quoted(wst::Join(folder, u"cases.tsv")),
                    &output);
  // The script prints each case that differs and then exits with 1, so the output names the
  // failing cases.
  EXPECT_EQ(0, rc) << output;
}

TEST(Paths, RelativeForms) {
  // The result is the shared part removed and one "..\\" for each base folder left over. From
  // "D:\\work\\S" to "D:\\other\\R.zpr" only the drive is shared, which gives two steps up and
  // then "other\\R.zpr". When ok is false, the result column repeats the input.
  struct Case {
    const char16_t* base;
    const char16_t* path;
    bool ok;
    const char16_t* result;
  } cases[] = {
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\S\\P\\P.zpr", true, u".\\P\\P.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\work\\Q\\Q.zpr", true, u"..\\Q\\Q.zpr"},
      {u"D:\\work\\S\\S.zsl", u"D:\\other\\R.zpr", true, u"..\\..\\other\\R.zpr"},
      {u"D:\\work\\S\\S.zsl", u"E:\\x\\R.zpr", false, u"E:\\x\\R.zpr"},
      {u"d:\\Work\\s.zsl", u"D:\\WORK\\p\\p.zpr", true, u".\\p\\p.zpr"},
      // Where the tool differs from ntpath on purpose: an ancestor climbs one step too many.
      {u"D:\\work\\S\\S.zsl", u"D:\\work", true, u"..\\..\\work"},
  };
  for (const Case& c : cases) {
    std::u16string p = c.path;
    EXPECT_EQ(c.ok, MakeRelativePath(c.base, p)) << port::ToUtf8(c.path);
    EXPECT_EQ(std::u16string(c.result), p) << port::ToUtf8(c.path);
  }
}

TEST(Paths, ExistingFolderGetsItsBackslash) {
  std::u16string folder = wst::ScratchFolder("relfolder");
  std::u16string base = wst::Join(folder, u"b.zsl");
  // The path has no final backslash, but the folder exists on disk and is therefore treated as a
  // folder. By its text alone it would count as a name in the parent folder, and the result would
  // begin with "..\\".
  std::u16string path = folder;
  EXPECT_TRUE(MakeRelativePath(base, path));
  EXPECT_EQ(u".\\", path);
}

TEST(Paths, AbsoluteForms) {
  // One step more than the two folder levels of the base allow. The path must come back untouched,
  // so a caller can still show or keep it.
  std::u16string p = u"..\\..\\..\\R.zpr";
  EXPECT_FALSE(MakeAbsolutePath(u"D:\\work\\S\\S.zsl", p));
  EXPECT_EQ(u"..\\..\\..\\R.zpr", p);
  p.clear();
  EXPECT_FALSE(MakeAbsolutePath(u"D:\\work\\S\\S.zsl", p));
  EXPECT_TRUE(p.empty());
  p = u".\\P\\P.zpr";
  EXPECT_TRUE(MakeAbsolutePath(u"D:\\work\\S\\S.zsl", p));
  EXPECT_EQ(u"D:\\work\\S\\P\\P.zpr", p);
}

TEST(Paths, Parts) {
  EXPECT_EQ(u"D:\\a\\", GetDirectoryPart(u"D:\\a\\b.zpr"));
  // Without a backslash the whole string comes back, not an empty one, so the result is not always
  // a folder.
  EXPECT_EQ(u"b.zpr", GetDirectoryPart(u"b.zpr"));
  // The extension runs from the last dot of the whole path, even if that dot is in a folder name.
  // Without any dot it is empty, and the dot itself is not returned.
  EXPECT_EQ(u"b\\file", GetExtensionPart(u"D:\\a.b\\file"));
  EXPECT_EQ(u"", GetExtensionPart(u"D:\\file"));
  EXPECT_EQ(u"zpr", GetExtensionPart(u"D:\\x\\p.zpr"));
}

TEST(Paths, ResolveFromDirectoryHasNoLengthLimit) {
  std::u16string folder = wst::ScratchFolder("resolve");
  // Forward slashes are accepted and turned into backslashes, and the leading "./" disappears.
  std::u16string path = u"./zml/ZML.exe";
  ASSERT_TRUE(ResolveFromDirectory(folder, path));
  EXPECT_EQ(folder + u"\\zml\\ZML.exe", path);
  // 300 characters are more than the classic Windows limit of 260 for a whole path. The "..\\"
  // removes the first long name by text alone, as neither folder exists.
  std::u16string longName(300, u'x');
  path = u".\\" + longName + u"\\..\\" + longName + u"\\f.txt";
  ASSERT_TRUE(ResolveFromDirectory(folder, path));
  EXPECT_EQ(folder + u"\\" + longName + u"\\f.txt", path);
  path = u"a.txt";
  // The starting folder itself must exist. If it does not, the path is emptied, so the input is
  // lost unless the caller kept it.
  EXPECT_FALSE(ResolveFromDirectory(folder + u"\\missing", path));
  EXPECT_TRUE(path.empty());
  std::u16string saved = port::CurrentFolder();
  path = u"a.txt";
  // An empty folder means the current one. That is shared by the whole process, so it is read
  // again below to show that the call did not change it.
  EXPECT_TRUE(ResolveFromDirectory(u"", path));
  EXPECT_EQ(saved + u"\\a.txt", path);
  EXPECT_EQ(saved, port::CurrentFolder());
}

TEST(Paths, AnsiConversions) {
  std::u16string out;
  EXPECT_EQ(0, AnsiToWide(nullptr, out));
  // The count includes the closing zero: two characters and one more.
  EXPECT_EQ(3, AnsiToWide(Ansi(u"方案").c_str(), out));
  EXPECT_EQ(u"方案", out);
  EXPECT_EQ(u"", ToWideString(nullptr));
}

TEST(Paths, CopyToAnsiBufferCutsAtCharacters) {
  if (!wst::HaveProgram("iconv")) GTEST_SKIP() << "iconv is not installed";
  char buffer[100];
  // With no buffer, or a size of 0, nothing can be written, not even the closing zero, and the
  // result is 0.
  EXPECT_EQ(0u, CopyToAnsiBuffer(100, u"abc", nullptr));
  EXPECT_EQ(0u, CopyToAnsiBuffer(0, u"abc", buffer));
  // 150 ASCII bytes: 99 bytes and a zero.
  bool cut = false;
  EXPECT_EQ(100u, CopyToAnsiBuffer(100, std::u16string(150, u'a'), buffer, &cut));
  EXPECT_TRUE(cut);
  EXPECT_EQ(99u, std::string(buffer).size());
  // Double-byte characters, with odd and even offsets into the limit.
  for (const std::u16string& text : {std::u16string(75, u'汉'), u"a" + std::u16string(75, u'汉')}) {
    size_t written = CopyToAnsiBuffer(100, text, buffer, &cut);
    EXPECT_TRUE(cut);
    std::string stored(buffer);
    EXPECT_EQ(stored.size() + 1, written);
    EXPECT_GE(stored.size(), 98u);
    EXPECT_TRUE(wst::IsValidGbk(stored)) << stored.size();
  }
  // Two characters of 2 bytes and the closing zero make 5. The flag is still true from the loop,
  // so the call has to set it back to false itself.
  EXPECT_EQ(5u, CopyToAnsiBuffer(100, u"方案", buffer, &cut));
  EXPECT_FALSE(cut);
  EXPECT_EQ(Ansi(u"方案"), buffer);
}

}  // namespace
