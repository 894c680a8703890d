/*
 * Tests the project model mostly through real files: a CProjectInfo gets its defaults, is saved
 * into a file that CreateProjectFile made beforehand, and is loaded into a fresh object for
 * comparison. Where types, numbers or absent elements matter, the XML is written by hand and read
 * with ReadProjectFile into the byte-based CProjectFileData. Expected names and tags therefore
 * pass through Ansi, while the model itself works in UTF-16. Default values, path resolution and
 * the lookup in CBuildRecord are checked in memory alone. Tests that write to disk take scratch
 * folders with different names.
 */
#include "ide/workspace/model/project.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/solution.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

// Matches do not overlap, because p moves past each whole needle: "<a><a>" searched for "<a>"
// matches at 0 and 3 and gives "2". The needle must not be empty, or p would never advance. The
// count comes back as text, so callers compare it with "1" or "2".
std::string Count(const std::string& text, const std::u16string& what) {
  std::string needle = Ansi(what);
  size_t n = 0;
  for (size_t p = 0; (p = text.find(needle, p)) != std::string::npos; p += needle.size()) ++n;
  return std::to_string(n);
}

// A time text as the build stores it: ctime's 24 characters and a line feed.
const char16_t kTime1[] = u"Mon Dec 14 17:30:22 2026\n";
// The two blanks are ctime's padding of a one-digit day, which keeps the text at 24 characters. A
// reader that condensed white space would shorten it, and the comparison would show that.
const char16_t kTime2[] = u"Tue Jan  5 09:03:07 2027\n";

TEST(ProjectFile, RoundTripThroughTheFile) {
  std::u16string folder = wst::ScratchFolder("project-roundtrip");
  std::u16string path = wst::Join(folder, u"你好.zpr");
  // The save below puts the project's elements into this existing file.
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  CProjectInfo info;
  info.SetDefaults(path, u"你好", kProjectConsoleApp);
  info.buildRecord->Append(u"D:\\w\\代码\\a.zmp", kTime1, kTime2);
  // The second entry has an empty object time, which must come back as empty text.
  info.buildRecord->Append(u"D:\\w\\代码\\b.zmh", kTime2, u"");
  // SetDefaults filled this folder in. Cleared, it must read back empty and not as the default.
  info.resourceDir.clear();
  ASSERT_TRUE(SaveProjectFile(info, path));

  std::string text = wst::ReadAll(path);
  EXPECT_NE(std::string::npos, text.find("&#x0A;")) << "line feeds of time texts are stored as references";
  // Left without SetDefaults, so that matching values can only have come from the file.
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(path, back));
  EXPECT_EQ(info.name, back.name);
  EXPECT_EQ(path, back.projectFilePath);
  EXPECT_EQ(info.codeDir, back.codeDir);
  EXPECT_EQ(u"", back.resourceDir);
  EXPECT_EQ(0, back.programType);
  EXPECT_EQ(0, back.subsystem);
  EXPECT_EQ(info.debugIntermediateDir, back.debugIntermediateDir);
  // The target is stored and loaded with its placeholder; only GetTargetPath and ResolvePath turn
  // it into a full path.
  EXPECT_EQ(u"<工程>.\\输出\\调试\\你好.exe", back.debugTargetPath);
  EXPECT_EQ(info.releaseIntermediateDir, back.releaseIntermediateDir);
  EXPECT_EQ(info.releaseTargetPath, back.releaseTargetPath);
  ASSERT_EQ(2u, back.buildRecord->Count());
  EXPECT_EQ(u"D:\\w\\代码\\a.zmp", back.buildRecord->FileName(0));
  EXPECT_EQ(kTime1, back.buildRecord->SourceTime(0));
  EXPECT_EQ(kTime2, back.buildRecord->ObjectTime(0));
  EXPECT_EQ(u"", back.buildRecord->ObjectTime(1));
  // The lookup distinguishes case: b.zmh is entry 1, while B.zmh is not found.
  EXPECT_EQ(1, back.buildRecord->FindEntry(u"D:\\w\\代码\\b.zmh"));
  EXPECT_EQ(-1, back.buildRecord->FindEntry(u"D:\\w\\代码\\B.zmh"));

  // xmllint parses the file (strictly as GB2312) and finds the debug target.
  if (wst::HaveProgram("xmllint")) {
    std::string out;
    EXPECT_EQ(0, wst::Run("xmllint --noout " + wst::Quoted(path), &out)) << out;
    // string() returns the decoded text, so the placeholder's brackets appear as plain characters,
    // and the output ends with a line feed of its own.
    EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(/Z语言文件/工程属性/链接器/调试执行文件路径)' " + wst::Quoted(path), &out));
    EXPECT_EQ("<工程>.\\输出\\调试\\你好.exe\n", out);
    // XPath counts from 1, so this is entry 0 of the record. Its time ends in a line feed and
    // xmllint adds another, hence the extra one in the expected text.
    EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(/Z语言文件/工程属性/生成记录/生成记录项[1]/生成文件时间)' " +
                              wst::Quoted(path), &out));
    EXPECT_EQ(port::ToUtf8(kTime1) + "\n", out);
  }
}

TEST(ProjectFile, WritingTwiceDuplicatesNothingAndKeepsOtherElements) {
  std::u16string folder = wst::ScratchFolder("project-twice");
  std::u16string path = wst::Join(folder, u"p.zpr");
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  // An element the writer does not know stays where it is.
  TiXmlDocument doc;
  ASSERT_EQ(2, LoadXmlFile(&doc, Ansi(path).c_str()));
  // LinkEndChild takes ownership of the new element; the document deletes it.
  FindXmlRoot(&doc)->LinkEndChild(new TiXmlElement("extra"));
  ASSERT_TRUE(SaveXmlFile(&doc, Ansi(path).c_str()));

  CProjectInfo info;
  info.SetDefaults(path, u"p", kProjectDll);
  ASSERT_TRUE(SaveProjectFile(info, path));
  // A changed name shows that the second save replaces the first value instead of adding an
  // element beside it.
  info.name = u"q";
  ASSERT_TRUE(SaveProjectFile(info, path));
  std::string text = wst::ReadAll(path);
  EXPECT_EQ("1", Count(text, u"<工程名称>"));
  EXPECT_EQ("1", Count(text, u"<工程属性>"));
  EXPECT_EQ("1", Count(text, u"<extra />"));
  // The name keeps its place, the properties move to the end.
  ASSERT_EQ(2, LoadXmlFile(&doc, Ansi(path).c_str()));
  std::string order;
  for (TiXmlElement* e = FindXmlRoot(&doc)->FirstChildElement(); e; e = e->NextSiblingElement())
    order += std::string(e->Value()) + ";";
  // "extra" leads because it was linked before the first save added the other two.
  EXPECT_EQ("extra;" + Ansi(u"工程名称;工程属性;"), order);
  // An empty build record is an empty element and reads back empty.
  EXPECT_NE(std::string::npos, text.find(Ansi(u"<生成记录 />")));
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(path, back));
  EXPECT_EQ(u"q", back.name);
  EXPECT_EQ(0u, back.buildRecord->Count());
}

// Limits count bytes of the code page, not characters. One letter and 49 two-byte characters make
// 1 + 98 = 99 bytes and pass; 50 two-byte characters make 100 and fail, although both names have
// 50 characters.
TEST(ProjectFile, TextsThatDoNotFitAreRefusedNotCut) {
  std::u16string folder = wst::ScratchFolder("project-long");
  std::u16string path = wst::Join(folder, u"p.zpr");
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  CProjectInfo info;
  // 99 bytes: stored whole.
  std::u16string name = u"a" + std::u16string(49, u'工');
  info.SetDefaults(path, name, kProjectWindowsApp);
  ASSERT_TRUE(SaveProjectFile(info, path));
  CProjectFileData data;
  ASSERT_TRUE(ReadProjectFile(Ansi(path).c_str(), data));
  EXPECT_EQ(Ansi(name), data.name);
  EXPECT_EQ(Ansi(u"<工程>.\\代码\\"), data.codeDir);

  // 100 bytes, or a character outside the code page: nothing is written.
  std::string saved = wst::ReadAll(path);
  // The second text is far below the limit, so its refusal comes from characters GBK lacks. Both
  // causes give the same problem value for a name.
  for (const std::u16string& bad : {std::u16string(50, u'程'), std::u16string(u"한국 Nuñez 方案")}) {
    info.name = bad;
    ProjectSaveProblem problem;
    std::string field;
    EXPECT_FALSE(SaveProjectFile(info, path, &problem, &field));
    EXPECT_EQ(ProjectSaveProblem::TextNotStorable, problem);
    EXPECT_EQ(Ansi(u"工程名称"), field);
    // The texts must be checked before the file is touched, so a refused save leaves every byte as
    // it was.
    EXPECT_EQ(saved, wst::ReadAll(path));
    // This call attempts the save again and returns the reason as text; an empty result would mean
    // success.
    std::u16string told = SaveProjectFileReport(info, path);
    EXPECT_NE(std::u16string::npos, told.find(u"工程名称")) << port::ToUtf8(told);
  }
  // With a valid name restored, the next refusal can only be due to the folder.
  info.name = name;

  // A folder that does not fit is not stored cut: nothing is written.
  std::string before = wst::ReadAll(path);
  // The 130 characters alone take 260 bytes, one more than a stored path may have, even before the
  // placeholder is counted.
  info.codeDir = info.placeholder + u".\\" + std::u16string(130, u'长') + u"\\";
  ProjectSaveProblem problem;
  std::string field;
  EXPECT_FALSE(SaveProjectFile(info, path, &problem, &field));
  // A path that is too long has its own problem value, unlike an overlong name.
  EXPECT_EQ(ProjectSaveProblem::PathTooLong, problem);
  EXPECT_EQ(Ansi(u"代码目录"), field);
  EXPECT_EQ(before, wst::ReadAll(path));
}

TEST(ProjectFile, ReadersRefuseOtherTypes) {
  std::u16string folder = wst::ScratchFolder("types");
  // The flags say which reader accepts the type: 1 is a solution, 2 a project, 3 the options.
  // Types 5 and 0 belong to none of them.
  struct Case {
    int type;
    bool project, solution, options;
  } cases[] = {{1, false, true, false}, {2, true, false, false}, {3, false, false, true},
               {5, false, false, false}, {0, false, false, false}};
  for (const Case& c : cases) {
    std::u16string path = wst::Join(folder, u"t" + port::FromUtf8(std::to_string(c.type)) + u".xml");
    // Every element the readers need, under the given TYPE.
    std::string body = "<?xml version=\"1.0\" encoding=\"GB2312\"?><" + std::string(kXmlRootName) + " TYPE=\"" +
                       std::to_string(c.type) + "\">" + Ansi(u"<工程属性/><工程文件/><系统选项><常规项><升级 每次启动升级=\"0\"/></常规项></系统选项>") +
                       "</" + kXmlRootName + ">";
    port::WriteWholeFile(path, body);
    CProjectFileData project;
    // As the body satisfies all three readers, only TYPE can decide the result.
    EXPECT_EQ(c.project, ReadProjectFile(Ansi(path).c_str(), project)) << c.type;
    CSolutionFileData solution;
    EXPECT_EQ(c.solution, ReadSolutionFile(Ansi(path).c_str(), solution)) << c.type;
    CSystemOptions options;
    options.Load(path);
    // The file says 0 and the default is true, so true means the file was ignored. Only type 3
    // yields false.
    EXPECT_EQ(!c.options, options.updateAtStart) << c.type << ": a foreign file gives the defaults";
    // The writers leave a foreign file alone.
    if (!c.project) {
      EXPECT_FALSE(WriteProjectFile(Ansi(path).c_str(), project));
    }
    if (!c.solution) {
      EXPECT_FALSE(WriteSolutionFile(Ansi(path).c_str(), solution));
    }
    EXPECT_EQ(body, wst::ReadAll(path));
  }
  CProjectFileData data;
  EXPECT_FALSE(ReadProjectFile(Ansi(wst::Join(folder, u"missing.zpr")).c_str(), data));
}

TEST(ProjectFile, NumbersAndMissingElements) {
  std::u16string folder = wst::ScratchFolder("numbers");
  // Numbers are read leniently: leading blanks are skipped, reading stops at the first non-digit,
  // and text without digits gives 0. So " 2x" is 2 and "abc" is 0. Values beyond the int range
  // stop at its ends. The lowest int is spelled as a subtraction because 2147483648 does not fit
  // an int literal.
  struct Case {
    const char* type;
    const char* subsystem;
    int programType, subsystemValue;
  } cases[] = {{"1", "abc", 1, 0},
               {" 2x", "-1", 2, -1},
               {"99999999999", "-99999999999", 2147483647, -2147483647 - 1},
               {"", "", 0, 0}};
  for (const Case& c : cases) {
    std::u16string path = wst::Join(folder, u"n.zpr");
    std::string body = "<" + std::string(kXmlRootName) + " TYPE=\"2\">" + Ansi(u"<工程属性><链接器><程序类型>") + c.type +
                       Ansi(u"</程序类型><子系统>") + c.subsystem + Ansi(u"</子系统></链接器></工程属性>") + "</" +
                       kXmlRootName + ">";
    port::WriteWholeFile(path, body);
    CProjectFileData data;
    ASSERT_TRUE(ReadProjectFile(Ansi(path).c_str(), data));
    EXPECT_EQ(c.programType, data.programType) << c.type;
    EXPECT_EQ(c.subsystemValue, data.subsystem) << c.subsystem;
    // An absent element is no error once the properties element exists; its field is simply empty.
    EXPECT_STREQ("", data.codeDir);
  }
  // No "工程属性": refused.
  std::u16string path = wst::Join(folder, u"bare.zpr");
  // A newly created file has no properties yet, so it cannot be read as a project before its first
  // save.
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  CProjectFileData data;
  EXPECT_FALSE(ReadProjectFile(Ansi(path).c_str(), data));
}

TEST(ProjectModel, DefaultsByKind) {
  // The program type decides the extension: 0 gives exe, 1 dll and 2 lib. Kinds 101 and 102 differ
  // only in the subsystem.
  struct Case {
    int kind, programType, subsystem;
    const char16_t* debugTarget;
    const char16_t* releaseTarget;
  } cases[] = {
      {101, 0, 1, u"D:\\w\\Lib\\输出\\调试\\Lib.exe", u"D:\\w\\Lib\\输出\\纯净\\Lib.exe"},
      {102, 0, 0, u"D:\\w\\Lib\\输出\\调试\\Lib.exe", u"D:\\w\\Lib\\输出\\纯净\\Lib.exe"},
      {103, 1, 1, u"D:\\w\\Lib\\输出\\调试\\Lib.dll", u"D:\\w\\Lib\\输出\\纯净\\Lib.dll"},
      {104, 2, 1, u"D:\\w\\Lib\\输出\\调试\\Lib.lib", u"D:\\w\\Lib\\输出\\纯净\\Lib.lib"},
  };
  for (const Case& c : cases) {
    CProjectInfo info;
    info.SetDefaults(u"D:\\w\\Lib\\Lib.zpr", u"Lib", c.kind);
    EXPECT_EQ(c.programType, info.programType) << c.kind;
    EXPECT_EQ(c.subsystem, info.subsystem) << c.kind;
    EXPECT_EQ(c.debugTarget, info.GetTargetPath(true)) << c.kind;
    EXPECT_EQ(c.releaseTarget, info.GetTargetPath(false)) << c.kind;
    EXPECT_EQ(u"D:\\w\\Lib\\代码\\", info.GetCodeDir());
    EXPECT_EQ(u"D:\\w\\Lib\\资源\\", info.GetResourceDir());
    EXPECT_EQ(u"D:\\w\\Lib\\输出\\调试\\", info.GetIntermediateDir(true));
    // Callers append to the record straight after SetDefaults, so it must already exist.
    ASSERT_NE(nullptr, info.buildRecord);
  }
}

TEST(ProjectModel, ResolvePath) {
  CProjectInfo info;
  info.projectFilePath = u"D:\\work\\Hello\\Hello.zpr";
  // A text resolves only if it starts with the placeholder or is a full path; a leading blank or a
  // bare relative path gives empty text. The base is D:\work\Hello\, so one ".." leads to
  // D:\work\. Two reach the drive's root, and the third has nowhere to go. A full path behind the
  // placeholder replaces the base.
  struct Case {
    const char16_t* stored;
    const char16_t* resolved;
  } cases[] = {
      {u"<工程>.\\代码\\", u"D:\\work\\Hello\\代码\\"},
      {u"<工程>..\\lib\\", u"D:\\work\\lib\\"},
      {u"<工程>E:\\out\\", u"E:\\out\\"},
      // A full path stored as itself reads back as itself.
      {u"E:\\out\\", u"E:\\out\\"},
      {u"\\\\srv\\out\\a.exe", u"\\\\srv\\out\\a.exe"},
      {u"", u""},
      {u" <工程>.\\a\\", u""},
      {u"bin\\a.exe", u""},
      {u".\\bin\\a.exe", u""},
      // Climbing past the top folder names no file.
      {u"<工程>..\\..\\..\\x\\", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.resolved, info.ResolvePath(c.stored)) << port::ToUtf8(c.stored);
}

TEST(BuildRecord, IndexFollowsAppendsAndOverwrites) {
  CBuildRecord record;
  EXPECT_EQ(-1, record.FindEntry(u"a"));
  record.Append(u"a", u"1", u"");
  record.Append(u"b", u"2", u"");
  record.Append(u"a", u"3", u"");  // a duplicate: the first one is found
  EXPECT_EQ(0, record.FindEntry(u"a"));
  EXPECT_EQ(1, record.FindEntry(u"b"));
  // Overwriting entry 0 removes the first "a", so the lookup must move on to the duplicate at 2
  // rather than report "a" as missing.
  record.SetEntry(0, u"c", u"4", u"5");
  EXPECT_EQ(2, record.FindEntry(u"a"));
  EXPECT_EQ(0, record.FindEntry(u"c"));
  record.SetTimes(1, u"6", u"7");
  EXPECT_EQ(u"7", record.ObjectTime(1));
  // Clearing must empty the lookup as well as the entries, or "c" would still be found at 0.
  record.Clear();
  EXPECT_EQ(-1, record.FindEntry(u"c"));
  EXPECT_EQ(0u, record.Count());
}

}  // namespace

// A project file holding "工程属性" twice: every save is read back at once
// (the reader and the writer take the first element; the second stays as
// it was).
TEST(ProjectFile, TwoPropertyElementsReadBackEverySave) {
  std::u16string folder = wst::ScratchFolder("project-two-props");
  std::u16string path = wst::Join(folder, u"p.zpr");
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  CProjectInfo info;
  info.SetDefaults(path, u"p", kProjectConsoleApp);
  ASSERT_TRUE(SaveProjectFile(info, path));
  TiXmlDocument doc;
  ASSERT_EQ(2, LoadXmlFile(&doc, Ansi(path).c_str()));
  TiXmlElement* root = FindXmlRoot(&doc);
  // InsertEndChild adds a copy, so the first element stays in place and the file now holds two
  // equal ones.
  root->InsertEndChild(*root->FirstChildElement(Ansi(u"工程属性").c_str()));
  ASSERT_TRUE(SaveXmlFile(&doc, Ansi(path).c_str()));
  // A writer that dropped the first element and appended the new one would leave the old copy in
  // front, and the next load would return an outdated target. Different targets in successive
  // saves make that visible.
  for (const char16_t* target : {u"一.exe", u"二.exe", u"三.exe"}) {
    info.debugTargetPath = target;
    ASSERT_TRUE(SaveProjectFile(info, path));
    CProjectInfo back;
    ASSERT_TRUE(LoadProjectInfo(path, back));
    EXPECT_EQ(std::u16string(target), back.debugTargetPath);
  }
  // Saving neither merges the two elements nor adds a third.
  EXPECT_EQ("2", Count(wst::ReadAll(path), u"<工程属性>"));
}
