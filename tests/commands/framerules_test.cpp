// The frame's decisions: version texts against the IDE's own version
// (dpkg --compare-versions as the oracle), update addresses, the
// line-jump box, closing all documents, dropped files, the file kinds'
// registry entries and the project properties' lists.
#include <gtest/gtest.h>

#include <random>

#include "ide/workspace/commands/framerules.h"
#include "ide/workspace/commands/updatecheck.h"
#include "tests/workspace/ws_test_util.h"

using namespace zcmd;

namespace {

// Widens byte by byte, which is right only for ASCII texts such as these versions.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(UpdateCheck, VersionTexts) {
  struct Row {
    const char* text;
    bool newer;
  } rows[] = {
      {"1.0.2.6", true},  {"1.0.3.0", true},   {"2.0.0.0", true},   {"1.0.2.5", false},
      {"0.9.9.9", false}, {"1.0.1.9", false},  {"1.0.2.5\n", false}, {"1.0.2.6\r\n", true},
      {" 1. 0. 2. 6", true}, {"", false},      {"garbage", false},  {"1.0.3", false},  // 1.0.0.3
      {"1.1", false},     {"99999999999999999999.0.0.0", true},
  };
  for (const auto& r : rows) EXPECT_EQ(IsNewerVersion(ParseVersionText(U(r.text))), r.newer) << r.text;
  Version v = ParseVersionText(u"1.0.3");  // a missing dot passes the rest on
  EXPECT_EQ(v.major, 1u);
  EXPECT_EQ(v.minor, 0u);
  EXPECT_EQ(v.build, 0u);
  EXPECT_EQ(v.revision, 3u);
  // Without a dot the whole text lands in the revision, and a number too large stops at 2147483647
  // instead of wrapping round.
  EXPECT_EQ(ParseVersionText(u"99999999999999999999").revision, 2147483647u);
}

TEST(UpdateCheck, AgreesWithDpkg) {
  if (!wst::HaveProgram("dpkg")) GTEST_SKIP() << "dpkg missing";
  // A fixed seed, so that a failing text comes up again on the next run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> field(0, 3);
  for (int i = 0; i < 60; ++i) {
    int a[4];
    for (int& f : a) f = field(rng);
    // Left to chance, only one text in sixteen would start with 1.0. Forcing every third one there
    // makes the later fields decide: with fields up to 3, 1.0.3.x is newer and 1.0.2.x is older.
    if (i % 3 == 0) a[0] = 1, a[1] = 0;  // near the own version
    std::string text = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
                       std::to_string(a[3]);
    // dpkg exits with 0 when the relation holds.
    bool dpkgNewer = wst::Run("dpkg --compare-versions " + text + " gt 1.0.2.5") == 0;
    EXPECT_EQ(IsNewerVersion(ParseVersionText(U(text))), dpkgNewer) << text;
  }
}

// The scheme may be in any case, but something must follow the slashes, and a blank in front is
// refused.
TEST(UpdateCheck, Addresses) {
  EXPECT_TRUE(IsWebAddress(u"https://example.org/download/"));
  EXPECT_TRUE(IsWebAddress(u"HTTP://127.0.0.1:8000/download/update.txt"));
  for (const char16_t* bad : {u"", u"http://", u"file:///c:/x", u"ftp://x", u"c:\\x.exe", u" http://x"})
    EXPECT_FALSE(IsWebAddress(bad)) << std::u16string(bad).size();
}

// Targets count from zero in a document of 42 lines, so the last line is 41, while typed numbers
// count from one. A number is not cut to the document's length: 99999999999 stops at 2147483647
// and, less one, gives 2147483646.
TEST(FrameRules, LineJump) {
  struct Row {
    const char16_t* text;
    int target;
  } rows[] = {
      {u"跳到首行", 0}, {u"跳到末行", 41}, {u"0", 0}, {u"1", 0}, {u"2", 1}, {u"-3", -1},
      {u"abc", 0},     {u"12abc", 11},   {u"", 0}, {u" 5", 4}, {u"99999999999", 2147483646},
  };
  for (const auto& r : rows) EXPECT_EQ(LineJumpTarget(r.text, 42), r.target) << std::u16string(r.text).size();
}

// A document list in memory that logs each save and close in order, so a test can compare the
// whole sequence and not just the end state.
class FakeDocs : public CloseAllHost {
 public:
  struct Doc {
    std::string name;
    bool modified, path;
    SaveResult save = kSaved;  // what saving this one gives
  };
  std::vector<Doc> docs;
  // The answers are the Windows message box results: 6 is Yes, 7 is No, 2 is Cancel.
  int answer = 6;
  int asked = 0;
  std::vector<std::string> log;
  size_t DocumentCount() override { return docs.size(); }
  bool IsModified(size_t i) override { return docs[i].modified; }
  bool HasPath(size_t i) override { return docs[i].path; }
  SaveResult Save(size_t i) override {
    log.push_back((docs[i].path ? "save " : "save as ") + docs[i].name);
    // A save that fails or is cancelled leaves the document modified, which the close-all test
    // checks on those left open.
    if (docs[i].save == kSaved) docs[i].modified = false;
    return docs[i].save;
  }
  void Close(size_t i) override {
    log.push_back("close " + docs[i].name);
    // Later documents move down by one, so an index held across a close then means the next
    // document.
    docs.erase(docs.begin() + static_cast<long>(i));
  }
  int AskSaveAll() override {
    ++asked;
    return answer;
  }
};

// Four documents, b and d modified and d without a path, run through each answer and save result.
// Only a, which comes before the first modified one, is closed ahead of the question; c goes after
// it, so Cancel leaves c open too.
TEST(FrameRules, CloseAllTwoPasses) {
  using L = std::vector<std::string>;
  using S = CloseAllHost::SaveResult;
  struct Row {
    const char* what;
    int answer;
    S saveB, saveD;
    L log;
    L left;  // the documents still open, all of them still modified
  } rows[] = {
      {"Yes: each modified one saved, the pathless one through Save As", 6, S::kSaved, S::kSaved,
       {"close a", "save b", "close b", "close c", "save as d", "close d"}, {}},
      {"No: nothing saved", 7, S::kSaved, S::kSaved, {"close a", "close b", "close c", "close d"}, {}},
      {"Cancel: the first pass stays done", 2, S::kSaved, S::kSaved, {"close a"}, {"b", "c", "d"}},
      {"a failed save keeps its document", 6, S::kNotSaved, S::kSaved,
       {"close a", "save b", "close c", "save as d", "close d"}, {"b"}},
      {"Cancel in the Save As dialog stops the close-all", 6, S::kSaved, S::kSaveCancelled,
       {"close a", "save b", "close b", "close c", "save as d"}, {"d"}},
      {"both", 6, S::kNotSaved, S::kSaveCancelled, {"close a", "save b", "close c", "save as d"}, {"b", "d"}},
  };
  for (const auto& r : rows) {
    FakeDocs d;
    d.docs = {{"a", false, true}, {"b", true, true, r.saveB}, {"c", false, true}, {"d", true, false, r.saveD}};
    d.answer = r.answer;
    CloseAllDocuments(d);
    EXPECT_EQ(d.log, r.log) << r.what;
    L left;
    for (const auto& doc : d.docs) {
      left.push_back(doc.name);
      // c was never modified, yet it is among those left after Cancel, so it is exempt from this
      // check.
      if (doc.name != "c") {
        EXPECT_TRUE(doc.modified) << r.what << " " << doc.name;
      }
    }
    EXPECT_EQ(left, r.left) << r.what;
    EXPECT_EQ(d.asked, 1) << r.what;
  }
  // With nothing modified there is no question, and a document without a path closes without a
  // Save As.
  FakeDocs clean;
  clean.docs = {{"a", false, true}, {"b", false, false}};
  CloseAllDocuments(clean);
  EXPECT_EQ(clean.asked, 0);
  EXPECT_TRUE(clean.docs.empty());
}

// A quit closes nothing until every answer is in: Cancel, or a save that
// does not happen, leaves every document open.
TEST(FrameRules, QuitAsksBeforeClosing) {
  using L = std::vector<std::string>;
  using S = CloseAllHost::SaveResult;
  // A quit that goes ahead closes the documents in list order, after all saves are done.
  const L all = {"close a", "close b", "close c", "close d"};
  struct Row {
    const char* what;
    int answer;
    S saveB, saveD;
    bool quits;
    L log;
  } rows[] = {
      {"Yes: each modified one saved, then every close", 6, S::kSaved, S::kSaved, true,
       {"save b", "save as d", "close a", "close b", "close c", "close d"}},
      {"No: nothing saved, every close", 7, S::kSaved, S::kSaved, true, all},
      {"Cancel: nothing closed", 2, S::kSaved, S::kSaved, false, {}},
      {"a failed save: nothing closed", 6, S::kNotSaved, S::kSaved, false, {"save b"}},
      {"Save As cancelled: nothing closed", 6, S::kSaved, S::kSaveCancelled, false, {"save b", "save as d"}},
  };
  for (const auto& r : rows) {
    FakeDocs d;
    d.docs = {{"a", false, true}, {"b", true, true, r.saveB}, {"c", false, true}, {"d", true, false, r.saveD}};
    d.answer = r.answer;
    EXPECT_EQ(CloseDocumentsToQuit(d), r.quits) << r.what;
    EXPECT_EQ(d.log, r.log) << r.what;
    // All or nothing: either every document is closed or all four are still there.
    EXPECT_EQ(d.docs.size(), r.quits ? 0u : 4u) << r.what;
    EXPECT_EQ(d.asked, 1) << r.what;
  }
  FakeDocs clean;
  clean.docs = {{"a", false, true}, {"b", false, false}};
  EXPECT_TRUE(CloseDocumentsToQuit(clean));
  EXPECT_EQ(clean.asked, 0);
  EXPECT_TRUE(clean.docs.empty());
}

TEST(FrameRules, DroppedFiles) {
  DropPlan p = PlanDrop({u"a.zmp", u"S.ZSL", u"b.zpr"});
  EXPECT_EQ(p.action, DropPlan::OpenSolution);
  EXPECT_EQ(p.solution, u"S.ZSL");
  EXPECT_EQ(PlanDrop({u"a.zmp", u"P.zpr", u"S.zsl"}).action, DropPlan::RefuseProject);
  EXPECT_EQ(PlanDrop({u"a.zmp", u"zsl", u"x.zslx"}).action, DropPlan::OpenDocuments);
  EXPECT_EQ(PlanDrop({}).action, DropPlan::OpenDocuments);
}

TEST(FrameRules, FileTypeEntries) {
  ASSERT_EQ(FileKinds().size(), 7u);
  EXPECT_EQ(std::u16string(FileKinds()[0].extension), u"zsl");
  EXPECT_EQ(FileKinds()[6].icon, 423);
  auto v = FileTypeEntries(u"C:\\Program Files\\Z\\ZLIDE.exe", FileKinds()[0]);
  // Asserted, not just expected, because the lines below index up to v[4].
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].key, u".zsl");
  EXPECT_EQ(v[0].value, u"zslfile.Document");
  EXPECT_EQ(v[1].key, u".zsl\\shell\\open\\command");
  EXPECT_EQ(v[1].value, u"\"C:\\Program Files\\Z\\ZLIDE.exe\" \"%1\"");  // the program path quoted
  EXPECT_EQ(v[2].key, u"zslfile.Document");
  EXPECT_EQ(v[2].value, u"");
  EXPECT_EQ(v[3].key, u"zslfile.Document\\DefaultIcon");
  // In a DefaultIcon value a negative number is a resource ID, where a positive one would be an
  // index.
  EXPECT_EQ(v[3].value, u"C:\\Program Files\\Z\\ZLIDE.exe,-390");
  EXPECT_EQ(v[4].value, v[1].value);
}

// An index out of range falls back to 0, not to the nearest entry: 5 gives 0. Index 2 fits the
// program types but not the shorter subsystem list. An unknown text also gives 0, so that result
// does not prove a match.
TEST(FrameRules, ProjectPropertyLists) {
  EXPECT_EQ(ClampListIndex(5, ProgramTypeTexts().size()), 0);
  EXPECT_EQ(ClampListIndex(-1, ProgramTypeTexts().size()), 0);
  EXPECT_EQ(ClampListIndex(2, ProgramTypeTexts().size()), 2);
  EXPECT_EQ(ClampListIndex(2, SubsystemTexts().size()), 0);
  EXPECT_EQ(IndexOfText(SubsystemTexts(), u"WINDOWS程序(/SUBSYSTEM:WINDOWS)"), 1);
  EXPECT_EQ(IndexOfText(ProgramTypeTexts(), u"库文件(.LIB)"), 2);
  EXPECT_EQ(IndexOfText(ProgramTypeTexts(), u"other"), 0);
}

}  // namespace

// Adds the signed texts: "+2" reads as 2 and gives 1, "-0" counts as zero and gives 0, and only a
// number below zero gives -1.
TEST(FrameRules, LineJumpBoxTexts) {
  struct Case {
    const char16_t* text;
    int line;  // zero-based, -1: the caret stays
  } cases[] = {
      {u"跳到首行", 0}, {u"跳到末行", 41}, {u"0", 0},  {u"1", 0},     {u"3", 2},    {u"12abc", 11},
      {u"abc", 0},      {u"", 0},          {u"-3", -1}, {u" 7", 6},   {u"+2", 1},   {u"-0", 0},
      {u"99999999999999", 2147483646},
  };
  // The pointer difference is the row's index, which names the failing row in the message.
  for (const Case& c : cases)
    EXPECT_EQ(LineJumpTarget(c.text, 42), c.line) << "case " << (&c - cases);
  // With no lines at all, the jump to the last line gives 0 and not -1, which would mean that the
  // caret stays.
  EXPECT_EQ(LineJumpTarget(u"跳到末行", 0), 0);
}
