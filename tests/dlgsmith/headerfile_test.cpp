// The resource header written back over the one the user keeps: lines the
// document did not change stay as they were, changed values are replaced
// in place, removed symbols go and new ones follow the last definition
// (before the _APS_ block).
#include <gtest/gtest.h>

#include <algorithm>

#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/script/reader.h"
#include "port/port.h"

using namespace dlg;

namespace {

// The header read as the script reader reads it, then merged.
std::u16string Merge(const std::u16string& text, const std::map<std::u16string, int32_t>& loaded,
                     const std::vector<std::pair<std::u16string, int32_t>>& symbols) {
  HeaderReading reading;
  EXPECT_TRUE(ReadHeaderTextForTest(text, reading));
  return MergeHeader(text, reading, loaded, symbols).text;
}

std::vector<std::u16string> Names(const std::u16string& text) {
  HeaderReading reading;
  EXPECT_TRUE(ReadHeaderTextForTest(text, reading));
  return HeaderDefinitionNames(reading);
}

const std::u16string kHeader =
    u"//{{NO_DEPENDENCIES}}\r\n"
    u"#define IDD_MAIN                        101\r\n"
    u"#define IDC_NAME                        1001 // the name field\r\n"
    u"#define IDC_CODE_ONLY                   1002\r\n"
    u"#define MAKE(x) ((x) + 1)\r\n"
    u"#ifdef APSTUDIO_INVOKED\r\n"
    u"#define _APS_NEXT_RESOURCE_VALUE        102\r\n"
    u"#endif\r\n";

TEST(HeaderFile, MergeKeepsWhatTheDocumentDidNotChange) {
  const std::map<std::u16string, int32_t> loaded = {{u"IDD_MAIN", 101}, {u"IDC_NAME", 1001}};
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, int32_t>> symbols;
    std::u16string expected;
  } cases[] = {
      {"unchanged", {{u"IDD_MAIN", 101}, {u"IDC_NAME", 1001}}, kHeader},
      {"value changed",
       {{u"IDD_MAIN", 101}, {u"IDC_NAME", 1005}},
       u"//{{NO_DEPENDENCIES}}\r\n#define IDD_MAIN                        101\r\n"
       u"#define IDC_NAME                        1005 // the name field\r\n"
       u"#define IDC_CODE_ONLY                   1002\r\n#define MAKE(x) ((x) + 1)\r\n"
       u"#ifdef APSTUDIO_INVOKED\r\n#define _APS_NEXT_RESOURCE_VALUE        102\r\n#endif\r\n"},
      {"removed and added",
       {{u"IDD_MAIN", 101}, {u"IDC_NEW", 1003}},
       u"//{{NO_DEPENDENCIES}}\r\n#define IDD_MAIN                        101\r\n"
       u"#define IDC_CODE_ONLY                   1002\r\n"
       u"#define IDC_NEW                                 1003\r\n"
       u"#define MAKE(x) ((x) + 1)\r\n"
       u"#ifdef APSTUDIO_INVOKED\r\n#define _APS_NEXT_RESOURCE_VALUE        102\r\n#endif\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(port::ToUtf8(Merge(kHeader, loaded, c.symbols)), port::ToUtf8(c.expected)) << c.what;
  // A header without definitions gets the symbols first; a last line
  // without a line end stays so.
  EXPECT_EQ(Merge(u"// empty\n", {}, {{u"A", 5}}), u"#define A                                       5\n// empty\n");
  EXPECT_EQ(Merge(u"#define A 1", {{u"A", 1}}, {{u"A", 1}, {u"B", 2}}),
            u"#define A 1\n#define B                                       2\n");
  // A default guarded by its own name is no place for new symbols: they go
  // after its #endif, not inside it. An include guard still takes them.
  EXPECT_EQ(Merge(u"#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n", {{u"IDC_STATIC", -1}},
                        {{u"IDC_STATIC", -1}, {u"IDD_A", 100}}),
            u"#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n#define IDD_A                                   100\n");
  EXPECT_EQ(Merge(u"#ifndef RES_H\n#define RES_H\n#define IDD_A 100\n#endif\n", {{u"IDD_A", 100}},
                        {{u"IDD_A", 100}, {u"IDD_B", 101}}),
            u"#ifndef RES_H\n#define RES_H\n#define IDD_A 100\n#define IDD_B                                   101\n#endif\n");
  EXPECT_EQ(Names(kHeader),
            (std::vector<std::u16string>{u"IDD_MAIN", u"IDC_NAME", u"IDC_CODE_ONLY"}));
  // A name a header it includes defines (IncludedDefinition) is defined
  // for the script already: a save that keeps its value adds nothing for
  // it; a value the document changed is defined as a new symbol is.
  {
    const std::u16string text = u"#define IDD_A 100\r\n";
    HeaderReading reading;
    ASSERT_TRUE(ReadHeaderTextForTest(text, reading));
    reading.included.push_back({u"IDS_SHARED", u"\\p\\shared\\ids1.h"});
    const std::map<std::u16string, int32_t> loaded = {{u"IDD_A", 100}, {u"IDS_SHARED", 3000}};
    EXPECT_EQ(MergeHeader(text, reading, loaded, {{u"IDD_A", 100}, {u"IDS_SHARED", 3000}}).text, text);
    const MergedHeader changed = MergeHeader(text, reading, loaded, {{u"IDD_A", 100}, {u"IDS_SHARED", 3001}});
    EXPECT_EQ(changed.text, text + u"#define IDS_SHARED                              3001\r\n");
    // The merged reading keeps them for the next save.
    ASSERT_EQ(changed.reading.included.size(), 1u);
    EXPECT_EQ(changed.reading.included[0].name, u"IDS_SHARED");
  }
}

}  // namespace

namespace {

// The merge tells where each definition of its text lies: the name between
// the line start and the body, the body the value it was given.
TEST(HeaderFile, MergedReadingPointsAtItsDefinitions) {
  struct Case {
    std::u16string text, expected;
  } cases[] = {
      {u"#define IDI_APP 7\n#define IDR_EMPTY\n#define IDC_KEPT 3",
       u"#define IDR_EMPTY 2\n#define IDC_KEPT 3\n#define IDC_FUZZ_NEW                            7\n"},
      {u"#define IDI_APP \\\n 7 /* a\n b */\n#define IDR_EMPTY \\\n\n",
       u" /* a\n b */\n#define IDR_EMPTY 2 \\\n\n#define IDC_FUZZ_NEW                            7\n"
       u"#define IDC_KEPT                                3\n"},
      {u"#define IDC_KEPT 3\r\n#define IDR_EMPTY", u"#define IDC_KEPT 3\r\n#define IDR_EMPTY 2\r\n"
       u"#define IDC_FUZZ_NEW                            7\r\n"},
      {u"#define IDR_EMPTY ; a comment\n#define IDC_KEPT 3\n",
       u"#define IDR_EMPTY 2 ; a comment\n#define IDC_KEPT 3\n#define IDC_FUZZ_NEW                            7\n"},
      {u"/* a\n*/ #define IDI_APP 7\n#define IDR_EMPTY 1\n",
       u"/* a\n*/ #define IDR_EMPTY 2\n#define IDC_FUZZ_NEW                            7\n#define IDC_KEPT        "
       u"                        3\n"},
      {u"#define IDR_EMPTY\u00E2 1\n#define IDC_KEPT 3\n",
       u"#define IDR_EMPTY 2\n#define IDC_KEPT 3\n#define IDC_FUZZ_NEW                            7\n"},
      // An empty body on a last line without a line end, where the new
      // definitions go: it stays before them.
      {u"#define IDC_KEPT 3\n#define IDC_TAIL",
       u"#define IDC_KEPT 3\n#define IDC_TAIL\n#define IDC_FUZZ_NEW                            7\n"
       u"#define IDR_EMPTY                               2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(port::ToUtf8(c.text));
    HeaderReading reading;
    ASSERT_TRUE(ReadHeaderTextForTest(c.text, reading));
    std::map<std::u16string, int32_t> loaded = {{u"IDI_APP", 0}, {u"IDR_EMPTY", 1}};
    MergedHeader merged =
        MergeHeader(c.text, reading, loaded, {{u"IDC_FUZZ_NEW", 7}, {u"IDR_EMPTY", 2}, {u"IDC_KEPT", 3}});
    EXPECT_EQ(port::ToUtf8(merged.text), port::ToUtf8(c.expected));
    HeaderReading again;
    ASSERT_TRUE(ReadHeaderTextForTest(merged.text, again));
    ASSERT_EQ(merged.reading.definitions.size(), again.definitions.size());
    for (size_t i = 0; i < again.definitions.size(); ++i) {
      const HeaderDefinition &told = merged.reading.definitions[i], &read = again.definitions[i];
      EXPECT_EQ(port::ToUtf8(told.name), port::ToUtf8(read.name));
      EXPECT_EQ(told.lineStart, read.lineStart);
      EXPECT_EQ(told.valueStart, read.valueStart);
      EXPECT_EQ(told.valueEnd, read.valueEnd);
      EXPECT_EQ(told.end, read.end);
    }
    EXPECT_EQ(merged.reading.commentLines, again.commentLines);
  }
}

}  // namespace

namespace {

// Generated headers in the ANSI code page with comments of every kind of
// byte (GBK, bytes it cannot decode, 7-bit), merged with random removals,
// new values and new symbols: the bytes written are the old lines as they
// were, a renumbered line with only its value replaced, a removed line
// gone and the new lines after the last definition; and they decode to the
// merged text.
TEST(HeaderFile, SplicedBytesKeepEveryUntouchedLine) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const char* const kComments[] = {"", " // \xC4\xE3\xBA\xC3", " // R\xE9sum\xE9 \xFF", " // plain",
                                   " /* \x81\x40 */", " // \xE9"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    struct Line {
      std::string name, comment;
      int value = 0;
      bool definition = false;
    };
    std::vector<Line> lines;
    const int count = 2 + static_cast<int>(next(8));
    for (int i = 0; i < count; ++i) {
      Line l;
      l.comment = kComments[next(6)];
      l.definition = next(4) != 0;
      l.name = "IDC_N" + std::to_string(i);
      l.value = 1000 + i;
      lines.push_back(l);
    }
    std::string bytes;
    for (const Line& l : lines)
      bytes += l.definition ? "#define " + l.name + " " + std::to_string(l.value) + l.comment + "\r\n"
                            : "//" + l.comment + "\r\n";
    const std::u16string text = DecodeScriptBytes(bytes, 0);
    HeaderReading reading;
    ASSERT_TRUE(ReadHeaderTextForTest(text, reading));
    std::map<std::u16string, int32_t> loaded;
    std::vector<std::pair<std::u16string, int32_t>> symbols;
    std::string expected, added;
    size_t lastDefinitionEnd = 0;
    for (const Line& l : lines) {
      if (!l.definition) {
        expected += "//" + l.comment + "\r\n";
        continue;
      }
      loaded[port::FromUtf8(l.name)] = l.value;
      const uint32_t what = next(3);  // 0 kept, 1 renumbered, 2 removed
      if (what == 0) symbols.emplace_back(port::FromUtf8(l.name), l.value);
      if (what == 1) symbols.emplace_back(port::FromUtf8(l.name), l.value + 5000);
      if (what != 2)
        expected += "#define " + l.name + " " + std::to_string(what == 1 ? l.value + 5000 : l.value) + l.comment + "\r\n";
      lastDefinitionEnd = expected.size();
    }
    if (next(2)) {
      symbols.emplace_back(u"IDC_NEW", 7);
      added = "#define IDC_NEW" + std::string(33, ' ') + "7\r\n";
    }
    std::sort(symbols.begin(), symbols.end(),
              [](const auto& a, const auto& b) { return a.second < b.second || (a.second == b.second && a.first < b.first); });
    expected.insert(lastDefinitionEnd, added);
    const MergedHeader merged = MergeHeader(text, reading, loaded, symbols);
    std::string written;
    size_t bad = 0;
    ASSERT_TRUE(SpliceHeaderBytes(bytes, text, 0, false, merged, written, bad));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(DecodeScriptBytes(written, 0), merged.text);
  }
}

}  // namespace
