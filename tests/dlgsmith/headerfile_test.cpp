// The resource header written back over the one the user keeps: lines the
// document did not change stay as they were, changed values are replaced
// in place, removed symbols go and new ones follow the last definition
// (before the _APS_ block).
#include <gtest/gtest.h>

#include "dlgsmith/model/headerfile.h"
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
}

}  // namespace
