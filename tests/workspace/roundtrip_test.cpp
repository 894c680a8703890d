// Generated round trips of the solution, project and option files: values
// drawn over each field's domain (lengths around each limit, characters
// outside the system code page, blanks, markup characters and their
// escaped spellings, control characters, lone surrogates, the limits of
// numbers) are written through the models and read back. Each value either
// comes back equal, or the model refuses it before anything is written and
// says why. Fixed seeds; ZT_WS_ROUNDTRIP_SEEDS=n runs n more.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ide/workspace/model/options.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/model/storedtext.h"
#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

// Pieces a text is made of: ASCII, two-byte GBK, white space, markup and
// its spellings, control characters, and characters GBK cannot hold.
const std::vector<std::u16string>& Pieces() {
  // Lone surrogates cannot be spelled as escapes in a literal, and a literal holding only a zero
  // would convert to an empty string; these pieces are therefore built from a count and a
  // character. Drawn next to each other, the two halves can also form a valid pair.
  static const std::vector<std::u16string> pieces = {
      u"a", u"Z", u"0", u"\\", u".", u"名", u"方案", u"\u3000", u" ", u"\t", u"\n", u"\r", u"\r\n",
      u"&", u"<", u">", u"\"", u"'", u"&amp;", u"&lt;", u"&#x41;", u"&#65;", u"]]>", u"<![CDATA[", u"<!--",
      u"\x01", u"\x1F", u"\x7F", u"한", u"ñ", u"\U0001F600", std::u16string(1, char16_t(0xD800)),
      std::u16string(1, char16_t(0xDC00)), std::u16string(1, u'\0'), u"€", u"\uFFFD"};
  return pieces;
}
// Mostly pieces the code page holds, so that texts near the limits are
// often storable.
const std::vector<std::u16string>& GoodPieces() {
  // XML 1.0 does not allow \x02 even as a character reference, though the code page holds it, so
  // texts containing it put the escaping to the test.
  static const std::vector<std::u16string> pieces = {u"a", u"Z", u"9", u"名", u"程", u" ", u"\t", u"&", u"<",
                                                     u"&amp;", u"\"", u"'", u"\\", u"\n", u"\x02"};
  return pieces;
}

// Source of all generated values. The state advances with every draw, so adding or reordering
// draws changes all later values of a seed. The engine's sequence is fixed by the standard, but
// that of uniform_int_distribution is not, so a seed repeats its values only with the same
// library.
class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1. n must be at least 1, because n - 1 would wrap around for 0.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool OneIn(size_t n) { return Below(n) == 0; }

  // A text whose system-code-page length lies around limit (or anywhere).
  std::u16string Text(size_t limit) {
    // For a limit of 20 the target is 0, 1, 19, 20, 21, 22 or something from 0 to 29. The limit
    // must be at least 1, or limit - 1 wraps to a huge target.
    size_t targets[] = {0, 1, limit - 1, limit, limit + 1, limit + 2, Below(limit + 10)};
    size_t target = targets[Below(sizeof targets / sizeof targets[0])];
    if (OneIn(8)) {  // blanks only
      std::u16string t;
      const char16_t blanks[] = {u' ', u'\t', u'\n', u'\r', u'\v', u'\f'};
      // One to four blanks, each drawn from the first three kinds or, one time in three, from all
      // six. Parsers tend to drop text made of white space alone, so such values need their own
      // share.
      for (size_t n = 1 + Below(4); n; --n) t += blanks[Below(OneIn(3) ? 6 : 3)];
      return t;
    }
    // The pool is chosen once for the whole text. Mixing pools piece by piece would put a
    // character GBK lacks into nearly every long text.
    const std::vector<std::u16string>& pool = OneIn(3) ? Pieces() : GoodPieces();
    std::u16string t;
    size_t bytes = 0;
    // The target is a lower bound: the last piece may overshoot it. At 98 bytes with a target of
    // 99, a two-byte character ends the text at 100.
    while (bytes < target) {
      const std::u16string& p = pool[Below(pool.size())];
      t += p;
      bytes += port::ToSystemCodePage(p).size();
    }
    return t;
  }
  int32_t Int() {
    // Half the draws are edge values, the rest cover all 32 bits. The 9 below must match the
    // length of this list.
    const int32_t edges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 255, 256, INT_MAX - 1, INT_MAX};
    return OneIn(2) ? edges[Below(9)] : static_cast<int32_t>(rng_());
  }

 private:
  std::mt19937 rng_;
};

// The file tests below take this answer as their expectation: a setter or save must accept exactly
// what passes here. It uses the model's own check, which CheckAgreesWithTheCodePage compares with
// the code page conversion.
bool Fits(const std::u16string& text, size_t limit) {
  return CheckStoredText(text, limit).problem == StoredTextProblem::None;
}

// Extra seeds start at 1000, apart from the fixed ones: a value of 3 adds 1000, 1001 and 1002.
// Text that is no number counts as 0 and adds none.
std::vector<unsigned> Seeds() {
  std::vector<unsigned> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
  if (const char* more = std::getenv("ZT_WS_ROUNDTRIP_SEEDS"))
    for (unsigned i = 0, n = static_cast<unsigned>(std::atoi(more)); i < n; ++i) seeds.push_back(1000 + i);
  return seeds;
}

// Prints code units in hex, since the texts may hold zeros, control characters or lone surrogates
// that would garble a message. "a" becomes "0061 "; with its terminator that takes 6 of the 8
// bytes in buf.
std::string Shown(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

TEST(RoundTrip, CheckAgreesWithTheCodePage) {
  // The check's answer is the code page's: a text it passes converts both
  // ways unchanged; one it refuses does not, or is longer than the limit.
  for (unsigned seed : Seeds()) {
    Gen g(seed);
    for (int i = 0; i < 300; ++i) {
      std::u16string t = g.Text(20);
      StoredTextCheck c = CheckStoredText(t, 20);
      bool lossy = false;
      std::string bytes = port::ToSystemCodePage(t, &lossy);
      // Three conditions, because neither conversion tells everything: the flag reports lost
      // characters, the way back catches replacements that go unreported, and a zero converts
      // unchanged but would end the text in the char arrays of the stored data.
      bool clean = !lossy && port::FromSystemCodePage(bytes) == t && t.find(u'\0') == std::u16string::npos;
      if (c.problem == StoredTextProblem::None) {
        EXPECT_TRUE(clean && bytes.size() <= 20) << Shown(t);
      } else {
        EXPECT_FALSE(StoredTextMessage(c, u"字段", 20).empty());
        // TooLong is allowed only for text that converts cleanly. One that is both too long and
        // outside the code page must not be reported as merely long.
        if (c.problem == StoredTextProblem::TooLong) EXPECT_TRUE(clean && bytes.size() > 20) << Shown(t);
        if (c.problem == StoredTextProblem::OutsideCodePage) EXPECT_FALSE(clean) << Shown(t);
      }
    }
  }
}

TEST(RoundTrip, SolutionFile) {
  std::u16string folder = wst::ScratchFolder("roundtrip-solution");
  std::string path = Ansi(wst::Join(folder, u"s.zsl"));
  for (unsigned seed : Seeds()) {
    Gen g(seed);
    for (int round = 0; round < 40; ++round) {
      // Each round starts from a new file, so nothing left by the previous round can hide a value
      // that was not written.
      ASSERT_TRUE(CreateSolutionFile(path.c_str()));
      CSolutionFileData data;
      std::u16string name = g.Text(kStoredNameBytes);
      ASSERT_EQ(Fits(name, kStoredNameBytes), data.SetName(name)) << Shown(name);
      if (!Fits(name, kStoredNameBytes)) EXPECT_EQ('\0', data.name[0]);  // unchanged: still empty
      std::vector<std::u16string> paths;
      for (size_t n = g.Below(4); n; --n) {
        std::u16string p = g.Text(kStoredPathBytes);
        CSolutionProjectEntry e;
        // A refused path is not appended, so data.projects and paths stay in step.
        ASSERT_EQ(Fits(p, kStoredPathBytes), e.SetPath(p)) << Shown(p);
        if (!Fits(p, kStoredPathBytes)) continue;
        e.expanded = g.OneIn(2);
        data.AppendProject(e);
        paths.push_back(p);
      }
      // Any int must survive; the index is not held to the number of projects.
      data.startupIndex = g.Int();
      ASSERT_TRUE(WriteSolutionFile(path.c_str(), data));
      CSolutionFileData back;
      ASSERT_TRUE(ReadSolutionFile(path.c_str(), back));
      EXPECT_EQ(Fits(name, kStoredNameBytes) ? name : u"", ToWideString(back.name)) << Shown(name);
      EXPECT_EQ(data.startupIndex, back.startupIndex);
      // An assertion, because the loop below advances both iterators by this count and would run
      // past the end if they differed.
      ASSERT_EQ(paths.size(), back.projects.size());
      auto it = back.projects.begin(), was = data.projects.begin();
      for (size_t i = 0; i < paths.size(); ++i, ++it, ++was) {
        EXPECT_EQ(paths[i], ToWideString(it->path)) << Shown(paths[i]);
        EXPECT_EQ(was->expanded, it->expanded);
      }
    }
  }
}

TEST(RoundTrip, ProjectFile) {
  std::u16string folder = wst::ScratchFolder("roundtrip-project");
  std::u16string path = wst::Join(folder, u"p.zpr");
  int saved = 0, refused = 0;
  for (unsigned seed : Seeds()) {
    Gen g(seed);
    for (int round = 0; round < 40; ++round) {
      ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
      // The bytes a refused save has to leave behind.
      std::string before = wst::ReadAll(path);
      CProjectInfo info;
      // SetDefaults is not called here, so the path and, further down, the build record are set by
      // hand.
      info.projectFilePath = path;
      // Mostly one field drawn at a time, so that saves that succeed are common.
      std::u16string* texts[] = {&info.name,          &info.codeDir,          &info.resourceDir,
                                 &info.debugIntermediateDir, &info.debugTargetPath, &info.releaseIntermediateDir,
                                 &info.releaseTargetPath};
      bool fits = true;
      // Field 0 is the name and has the shorter limit. With each of the seven drawn one time in
      // four, about 13 percent of the rounds (0.75 to the seventh power) draw none and must
      // succeed.
      for (size_t i = 0; i < 7; ++i) {
        size_t limit = i == 0 ? kStoredNameBytes : kStoredPathBytes;
        *texts[i] = g.OneIn(4) ? g.Text(limit) : std::u16string(u"<工程>.\\x\\");
        fits = fits && Fits(*texts[i], limit);
      }
      info.programType = g.Int();
      info.subsystem = g.Int();
      info.buildRecord = std::make_unique<CBuildRecord>();
      // Maps positions in the loaded record to positions in the original. If entry 1 of three is
      // outside the code page, kept is {0, 2}, and loaded entry 1 is compared with original entry
      // 2.
      std::vector<size_t> kept;
      for (size_t n = g.Below(5); n; --n) {
        std::u16string file = g.Text(kStoredPathBytes);
        size_t i = info.buildRecord->Append(file, u"2026-12-16 10:00:00", g.OneIn(2) ? u"" : u"2026-12-16 10:00:01");
        // A path of any length is kept; one outside the code page is not.
        if (Fits(file, SIZE_MAX)) kept.push_back(i);
      }
      ProjectSaveProblem problem;
      bool ok = SaveProjectFile(info, path, &problem);
      // Build record entries have no part in fits: an entry that cannot be stored is left out,
      // whereas a field that cannot be stored stops the save.
      ASSERT_EQ(fits, ok);
      if (!ok) {
        ++refused;
        // A refusal must name the text as the cause, not the disk.
        EXPECT_NE(ProjectSaveProblem::WriteFailed, problem);
        EXPECT_EQ(before, wst::ReadAll(path));  // nothing written
        EXPECT_FALSE(ProjectStoreRefusal(info).empty());
        EXPECT_FALSE(SaveProjectFileReport(info, path).empty());
        continue;
      }
      ++saved;
      // This saves a second time, so the load below reads a file that has been written twice.
      EXPECT_TRUE(SaveProjectFileReport(info, path).empty());
      CProjectInfo back;
      ASSERT_TRUE(LoadProjectInfo(path, back));
      for (size_t i = 0; i < 7; ++i) {
        // Must list the fields in the same order as texts, since the two are matched by position.
        std::u16string* got[] = {&back.name,          &back.codeDir,          &back.resourceDir,
                                 &back.debugIntermediateDir, &back.debugTargetPath, &back.releaseIntermediateDir,
                                 &back.releaseTargetPath};
        EXPECT_EQ(*texts[i], *got[i]) << i << ": " << Shown(*texts[i]);
      }
      EXPECT_EQ(info.programType, back.programType);
      EXPECT_EQ(info.subsystem, back.subsystem);
      // Entries the file cannot hold stay out of it, the others keep their order.
      ASSERT_EQ(kept.size(), back.buildRecord->Count());
      for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(info.buildRecord->FileName(kept[i]), back.buildRecord->FileName(i));
        EXPECT_EQ(info.buildRecord->SourceTime(kept[i]), back.buildRecord->SourceTime(i));
        EXPECT_EQ(info.buildRecord->ObjectTime(kept[i]), back.buildRecord->ObjectTime(i));
      }
    }
  }
  // Both branches must have run at least once; otherwise the test could pass without checking one
  // of them.
  EXPECT_GT(saved, 0);
  EXPECT_GT(refused, 0);
}

// Compares the raw bytes, including those after the terminator in lfFaceName. Equality thus
// requires the unused rest of the name to be equal too.
void ExpectFont(const LogFont& a, const LogFont& b) { EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)); }

TEST(RoundTrip, OptionFile) {
  std::u16string folder = wst::ScratchFolder("roundtrip-options");
  std::u16string path = wst::Join(folder, u"option.xml");
  // Pointers to members let one list select the same field in the object saved and in the one
  // loaded.
  std::u16string CSystemOptions::*texts[] = {
      &CSystemOptions::zmlPath,            &CSystemOptions::zmlLanguageFile,     &CSystemOptions::zasmPath,
      &CSystemOptions::zasmLanguageFile,   &CSystemOptions::linkerPath,          &CSystemOptions::zasmSyntaxWordFile,
      &CSystemOptions::zasmSelectListFile, &CSystemOptions::zasmTemplateDir,     &CSystemOptions::zasmAutoCompleteFile,
      &CSystemOptions::zasmTipFile,        &CSystemOptions::zmlSyntaxWordFile,   &CSystemOptions::zmlSelectListFile,
      &CSystemOptions::zmlTemplateDir,     &CSystemOptions::zmlAutoCompleteFile, &CSystemOptions::zmlTipFile,
      &CSystemOptions::dzasmPath,          &CSystemOptions::dzasmLanguageFile};
  int saved = 0, refused = 0;
  for (unsigned seed : Seeds()) {
    Gen g(seed);
    for (int round = 0; round < 30; ++round) {
      CSystemOptions o;
      o.SetDefaults();
      // Unlike the project and solution files, the option file needs no separate creating call.
      // These defaults are also the content a refused save must keep.
      ASSERT_TRUE(o.Save(path));
      std::string before = wst::ReadAll(path);
      bool fits = true;
      for (auto field : texts) {
        // With 17 fields at one in five, a round changes three or four on average.
        if (!g.OneIn(5)) continue;
        o.*field = g.Text(kOptionTextBytes);
        fits = fits && Fits(o.*field, kOptionTextBytes);
      }
      for (LogFont* font : {&o.zasmFont, &o.zmlFont}) {
        for (int32_t* v : {&font->lfHeight, &font->lfWidth, &font->lfEscapement, &font->lfOrientation,
                           &font->lfWeight})
          *v = g.Int();
        for (uint8_t* b : {&font->lfItalic, &font->lfUnderline, &font->lfStrikeOut, &font->lfCharSet,
                           &font->lfOutPrecision, &font->lfClipPrecision, &font->lfQuality, &font->lfPitchAndFamily})
          *b = static_cast<uint8_t>(g.Below(256));
        if (g.OneIn(3)) {
          std::u16string face = g.Text(kOptionFaceBytes);
          // The record holds 31 characters and a terminator; the face is
          // what it holds up to the first zero.
          face = face.substr(0, 31);
          // Without a zero, find returns npos and the whole face is kept. Cutting before Fits is
          // asked matters: characters behind the zero never reach the record and must not count as
          // a reason to refuse.
          face = face.substr(0, face.find(u'\0'));
          // Clearing first supplies the terminator and zeroes the rest, which ExpectFont compares
          // as well. The copy takes two bytes for each character, at most 62.
          std::memset(font->lfFaceName, 0, sizeof font->lfFaceName);
          std::memcpy(font->lfFaceName, face.data(), face.size() * 2);
          fits = fits && Fits(face, kOptionFaceBytes);
        }
      }
      // All 32 bits of a colour must come back, not just the three colour bytes.
      for (ColorRef& c : o.zasmColors) c = static_cast<ColorRef>(g.Int());
      for (ColorRef& c : o.zmlColors) c = static_cast<ColorRef>(g.Int());
      // These fields act as switches but are stored as numbers, so values other than 0 and 1 must
      // be kept too.
      for (int32_t* v : {&o.zasmShowLineNumbers, &o.zasmShowBookmarks, &o.zasmShowFolding, &o.zasmAutoSave,
                         &o.zmlShowLineNumbers, &o.zmlShowBookmarks, &o.zmlShowFolding, &o.zmlAutoSave})
        *v = g.Int();
      o.updateAtStart = g.OneIn(2);
      // StoreRefusal has to predict the outcome of Save: it is empty exactly when the save goes
      // through.
      ASSERT_EQ(fits, o.StoreRefusal().empty());
      bool ok = o.Save(path);
      ASSERT_EQ(fits, ok);
      if (!ok) {
        ++refused;
        EXPECT_EQ(before, wst::ReadAll(path));
        continue;
      }
      ++saved;
      CSystemOptions back;
      back.Load(path);
      for (auto field : texts) EXPECT_EQ(o.*field, back.*field) << Shown(o.*field);
      ExpectFont(o.zasmFont, back.zasmFont);
      ExpectFont(o.zmlFont, back.zmlFont);
      EXPECT_EQ(0, std::memcmp(o.zasmColors, back.zasmColors, sizeof o.zasmColors));
      EXPECT_EQ(0, std::memcmp(o.zmlColors, back.zmlColors, sizeof o.zmlColors));
      EXPECT_EQ(o.zasmShowLineNumbers, back.zasmShowLineNumbers);
      EXPECT_EQ(o.zmlAutoSave, back.zmlAutoSave);
      EXPECT_EQ(o.zasmAutoSave, back.zasmAutoSave);
      EXPECT_EQ(o.zmlShowFolding, back.zmlShowFolding);
      EXPECT_EQ(o.updateAtStart, back.updateAtStart);
    }
  }
  EXPECT_GT(saved, 0);
  EXPECT_GT(refused, 0);
}

TEST(RoundTrip, FailedSavesSaySo) {
  // A file that is missing (its folder gone) is a failed save, told.
  std::u16string gone = wst::Join(wst::ScratchFolder("roundtrip-gone"), u"no\\such\\p.zpr");
  CProjectInfo info;
  // The values themselves are storable, so only the absent folder can make the save fail.
  info.SetDefaults(gone, u"p", kProjectConsoleApp);
  ProjectSaveProblem problem;
  EXPECT_FALSE(SaveProjectFile(info, gone, &problem));
  EXPECT_EQ(ProjectSaveProblem::WriteFailed, problem);
  // The report must name the path, so that a reader can tell which file failed.
  EXPECT_NE(std::u16string::npos, SaveProjectFileReport(info, gone).find(gone));
  CSolutionFileData s;
  EXPECT_FALSE(WriteSolutionFile(Ansi(gone).c_str(), s));
}

}  // namespace
