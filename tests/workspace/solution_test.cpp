/*
 * Tests the solution file: data is built from a name, project entries and a startup index, written
 * to disk and read back, then compared field by field. Hand-written XML covers absent elements,
 * odd flags and numbers out of range, and the setters are checked for refusing text without
 * changing what they held. The last test covers solution, project and option files together,
 * adding deeply nested elements to saved files to see each reader refuse them. Paths are kept
 * either as UTF-16 or as code page bytes, and are converted where a call needs the other form.
 */
#include "ide/workspace/model/solution.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/project.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

CSolutionProjectEntry Entry(const std::u16string& path, bool expanded) {
  CSolutionProjectEntry e;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(e.SetPath(path));
  e.expanded = expanded;
  return e;
}

TEST(SolutionFile, StartupIndexAndEntriesRoundTrip) {
  std::u16string folder = wst::ScratchFolder("solution");
  std::string path = Ansi(wst::Join(folder, u"方案.zsl"));
  ASSERT_TRUE(CreateSolutionFile(path.c_str()));
  // Index 1 is the second project; 3 (the count) means none.
  for (int startup : {1, 3, 0}) {
    CSolutionFileData data;
    data.SetName(u"方案");
    data.AppendProject(Entry(u".\\甲\\甲.zpr", true));
    data.AppendProject(Entry(u"..\\乙\\乙.zpr", false));
    data.AppendProject(Entry(u"E:\\丙\\丙.zpr", true));
    data.startupIndex = startup;
    ASSERT_TRUE(WriteSolutionFile(path.c_str(), data));
    ASSERT_TRUE(WriteSolutionFile(path.c_str(), data));  // twice: nothing doubles

    std::string text = wst::ReadAll(port::FromSystemCodePage(path));
    for (const char16_t* tag : {u"<方案名称>", u"<工程文件>", u"<启动工程序号>"}) {
      size_t first = text.find(Ansi(tag));
      EXPECT_NE(std::string::npos, first);
      // The second search starts one character after the first hit, so finding nothing proves the
      // tag occurs exactly once.
      EXPECT_EQ(std::string::npos, text.find(Ansi(tag), first + 1)) << port::ToUtf8(tag);
    }
    // Data obtained this way is released with DeleteSolutionFileData, which takes the pointer's
    // address and sets it to null.
    CSolutionFileData* back = NewSolutionFileData();
    ASSERT_TRUE(ReadSolutionFile(path.c_str(), *back));
    EXPECT_EQ(Ansi(u"方案"), back->name);
    EXPECT_EQ(startup, back->startupIndex);
    ASSERT_EQ(3u, back->projects.size());
    CSolutionProjectEntry e;
    // Entries leave from the front in file order. Once the three are gone, the call returns false.
    ASSERT_TRUE(back->PopProject(e));
    EXPECT_EQ(Ansi(u".\\甲\\甲.zpr"), e.path);
    EXPECT_TRUE(e.expanded);
    ASSERT_TRUE(back->PopProject(e));
    EXPECT_EQ(Ansi(u"..\\乙\\乙.zpr"), e.path);
    EXPECT_FALSE(e.expanded);
    ASSERT_TRUE(back->PopProject(e));
    ASSERT_FALSE(back->PopProject(e));
    DeleteSolutionFileData(&back);
    EXPECT_EQ(nullptr, back);
  }
  if (wst::HaveProgram("xmllint")) {
    std::string out;
    EXPECT_EQ(0, wst::Run("xmllint --noout " + wst::Quoted(port::FromSystemCodePage(path)), &out)) << out;
  }
}

TEST(SolutionFile, ReadingEdgeCases) {
  std::u16string folder = wst::ScratchFolder("solution-edges");
  std::u16string path = wst::Join(folder, u"s.zsl");
  // Wraps the elements in a root of TYPE 1, the type ReadSolutionFile accepts.
  auto write = [&](const std::u16string& inner) {
    port::WriteWholeFile(path, "<" + std::string(kXmlRootName) + " TYPE=\"1\">" + Ansi(inner) + "</" +
                                   kXmlRootName + ">");
  };
  // Expanded flags: only a single zero reads as collapsed.
  write(u"<工程文件><工程><工程路径>a</工程路径><工程树结点展开状态>00</工程树结点展开状态></工程>"
        u"<工程><工程路径>b</工程路径><工程树结点展开状态>0</工程树结点展开状态></工程>"
        u"<工程><工程路径>c</工程路径><工程树结点展开状态>x</工程树结点展开状态></工程>"
        u"<工程><工程路径>d</工程路径></工程><工程/></工程文件>");
  CSolutionFileData data;
  ASSERT_TRUE(ReadSolutionFile(Ansi(path).c_str(), data));
  const char* paths[] = {"a", "b", "c", "d", ""};
  // In file order: "00" is expanded, "0" collapsed, "x" expanded. A missing flag reads as
  // collapsed, and an empty project element still yields an entry, with an empty path.
  const bool expanded[] = {true, false, true, false, false};
  ASSERT_EQ(5u, data.projects.size());
  int i = 0;
  for (const CSolutionProjectEntry& e : data.projects) {
    EXPECT_STREQ(paths[i], e.path);
    EXPECT_EQ(expanded[i], e.expanded) << i;
    ++i;
  }
  EXPECT_EQ(0, data.startupIndex);
  EXPECT_STREQ("", data.name);

  // No projects is a solution; no "工程文件" is not.
  write(u"<方案名称>x</方案名称><工程文件/><启动工程序号>99999999999</启动工程序号>");
  CSolutionFileData empty;
  ASSERT_TRUE(ReadSolutionFile(Ansi(path).c_str(), empty));
  EXPECT_TRUE(empty.projects.empty());
  // A number too large for an int stops at the largest one instead of wrapping.
  EXPECT_EQ(2147483647, empty.startupIndex);
  write(u"<方案名称>x</方案名称>");
  CSolutionFileData none;
  EXPECT_FALSE(ReadSolutionFile(Ansi(path).c_str(), none));
}

TEST(SolutionFile, LongTextsRefusedNotCut) {
  std::u16string folder = wst::ScratchFolder("solution-long");
  std::string path = Ansi(wst::Join(folder, u"s.zsl"));
  ASSERT_TRUE(CreateSolutionFile(path.c_str()));
  CSolutionFileData data;
  // 99 bytes are stored whole; 100, or a character outside the code page,
  // leave the name as it was.
  std::u16string name = u"a" + std::u16string(49, u'名');
  ASSERT_TRUE(data.SetName(name));
  // 10 + 45 × 2 = 100 bytes, one too many, though it has only 55 characters.
  EXPECT_FALSE(data.SetName(std::u16string(10, u'a') + std::u16string(45, u'名')));
  EXPECT_FALSE(data.SetName(u"한국 Nuñez 方案"));
  EXPECT_EQ(Ansi(name), data.name);
  ASSERT_TRUE(WriteSolutionFile(path.c_str(), data));
  CSolutionFileData back;
  ASSERT_TRUE(ReadSolutionFile(path.c_str(), back));
  EXPECT_STREQ(data.name, back.name);

  // A project path longer than a solution can hold is refused, not cut.
  CSolutionProjectEntry e;
  ASSERT_TRUE(e.SetPath(u"..\\p.zpr"));
  // 2 + 129 × 2 + 4 = 264 bytes, above the 259 allowed. The entry must keep its earlier path.
  EXPECT_FALSE(e.SetPath(u".\\" + std::u16string(129, u'长') + u".zpr"));
  EXPECT_STREQ("..\\p.zpr", e.path);
  // With one-byte characters the limit shows exactly: 259 fit and 260 do not.
  EXPECT_TRUE(e.SetPath(std::u16string(259, u'x')));
  EXPECT_FALSE(e.SetPath(std::u16string(260, u'x')));
  EXPECT_FALSE(e.SetPath(u".\\한국\\p.zpr"));
}

}  // namespace

namespace {

// A saved file with a nest of levels elements ("<a>" inside "<a>") put
// inside its root element, before the root's own children.
void NestInside(const std::u16string& path, int levels) {
  std::string text = wst::ReadAll(path);
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<a>";
    close += "</a>";
  }
  // Finds the root's name, then the bracket that closes its opening tag, and inserts right behind
  // it. The root must therefore have a separate closing tag, which holds for files saved with
  // content.
  size_t rootEnd = text.find('>', text.find(kXmlRootName)) + 1;
  text.insert(rootEnd, open + close);
  ASSERT_TRUE(port::WriteWholeFile(path, text));
}

// Every reader of the workspace's XML files refuses a file nested deeper
// than the limit (the root counts as one level) and reads one at the limit.
TEST(XmlReaders, DeeplyNestedFilesAreRefused) {
  std::u16string folder = wst::ScratchFolder("deep-xml");
  // The root adds a level: kMaxXmlNesting - 1 inserted elements reach the limit exactly and are
  // read, kMaxXmlNesting go one beyond and are refused. 5000 stands for a file far past it.
  for (int levels : {kMaxXmlNesting - 1, kMaxXmlNesting, 5000}) {
    bool refused = levels >= kMaxXmlNesting;
    SCOPED_TRACE(levels);

    std::u16string solution = wst::Join(folder, u"s.zsl");
    // From the second round on, the nested file of the round before is still there and must be
    // replaced, or the write below would fail on it.
    ASSERT_TRUE(CreateSolutionFile(Ansi(solution).c_str()));
    CSolutionFileData data;
    data.SetName(u"方案");
    data.AppendProject(Entry(u".\\甲\\甲.zpr", true));
    ASSERT_TRUE(WriteSolutionFile(Ansi(solution).c_str(), data));
    NestInside(solution, levels);
    CSolutionFileData back;
    EXPECT_EQ(!refused, ReadSolutionFile(Ansi(solution).c_str(), back));
    // The writer refuses as well, since it works on the existing file.
    EXPECT_EQ(!refused, WriteSolutionFile(Ansi(solution).c_str(), data));
    if (!refused) EXPECT_EQ(1u, back.projects.size());

    std::u16string project = wst::Join(folder, u"p.zpr");
    CProjectInfo info;
    info.SetDefaults(project, u"工程", kProjectDll);
    ASSERT_TRUE(CreateProjectFile(Ansi(project).c_str()));
    ASSERT_TRUE(SaveProjectFile(info, project));
    NestInside(project, levels);
    CProjectInfo read;
    EXPECT_EQ(!refused, LoadProjectInfo(project, read));
    if (!refused) EXPECT_EQ(u"工程", read.name);

    std::u16string options = wst::Join(folder, u"option.xml");
    CSystemOptions saved;
    saved.SetDefaults();
    // Differs from the default, so the comparison at the end can tell a loaded file from an
    // ignored one.
    saved.zmlPath = u"D:\\z\\zml.exe";
    ASSERT_TRUE(saved.Save(options));
    NestInside(options, levels);
    CSystemOptions loaded;
    // The result of Load is not consulted here; a refused file shows only in the values falling
    // back to the defaults.
    loaded.Load(options);
    CSystemOptions defaults;
    defaults.SetDefaults();
    EXPECT_EQ(refused ? defaults.zmlPath : saved.zmlPath, loaded.zmlPath);
  }
}

}  // namespace
