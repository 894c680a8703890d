// The code view without its rich edit window: the text it shows, and that
// text's RTF read back by a small RTF reader of the test's own: the plain
// text equals the script a save writes; keywords are bold in colour 4
// (127, 0, 85), strings in colour 2 (42, 0, 255), comments in colour 3
// (63, 127, 95).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "dlgsmith/edit/codeview.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "port/port.h"

using namespace dlg;

namespace {

struct RtfRun {
  std::string text;
  int colour = 0;
  bool bold = false;
};

// Reads the RTF the colouring writes: control words \par, \b, \b0, \cfN,
// \uN with its replacement character, escaped \\, \{ and \}; the groups of
// the header are skipped; raw CR and LF are layout only.
std::vector<RtfRun> ReadRtf(const std::string& rtf, std::u16string& plain) {
  std::vector<RtfRun> runs;
  RtfRun current;
  int depth = 0;
  auto emit = [&](char16_t c) {
    plain += c;
    current.text += static_cast<char>(c < 0x80 ? c : '?');
  };
  auto flush = [&] {
    if (!current.text.empty()) runs.push_back(current);
    current.text.clear();
  };
  for (size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    if (c == '{') {
      ++depth;
      continue;
    }
    if (c == '}') {
      --depth;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (c == '\\') {
      char n = rtf[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        if (depth == 1) emit(static_cast<unsigned char>(n));
        ++i;
        continue;
      }
      size_t j = i + 1;
      std::string word;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) word += rtf[j++];
      std::string number;
      while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) number += rtf[j++];
      if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiter
      i = j - 1;
      if (depth != 1) continue;
      if (word == "par") {
        emit(u'\r');
      } else if (word == "b") {
        flush();
        current.bold = number != "0";
      } else if (word == "cf") {
        flush();
        current.colour = std::stoi(number);
      } else if (word == "u") {
        emit(static_cast<char16_t>(std::stoul(number)));
        ++i;  // the replacement character
      }
      continue;
    }
    if (depth == 1) emit(static_cast<unsigned char>(c));
  }
  flush();
  return runs;
}

const RtfRun* FindRun(const std::vector<RtfRun>& runs, const std::string& text) {
  for (const RtfRun& r : runs)
    if (r.text.find(text) != std::string::npos) return &r;
  return nullptr;
}

}  // namespace

TEST(CodeView, PlainTextEqualsTheScriptAndRunsAreColoured) {
  GetDocument().DeleteAll();
  GetSymbolTable().Reset();
  LanguageInEffect() = 0x409;
  RegisterKindResources();
  auto menu = std::make_unique<MenuResource>(false);
  menu->InitNew();
  MenuResource* m = static_cast<MenuResource*>(AddResourceToDocument(std::move(menu), false));
  ASSERT_TRUE(m);
  auto file = std::make_unique<MenuBarItem>(m, u"&File \u4E2D", 0);
  m->bar.items.insert(m->bar.items.begin(), std::move(file));
  auto strings = std::make_unique<StringTable>();
  StringTable* t = static_cast<StringTable*>(AddResourceToDocument(std::move(strings), false));
  std::u16string id = u"IDS_HELLO";
  t->AddEntry(GetSymbolTable().AddItemSymbol(&id, t, 101), u"Say \"\"hi\"\"");

  std::u16string script = CodeViewText(false, nullptr);
  bool complete = false;
  std::string rtf = CodeViewRtf(script, &complete);
  EXPECT_TRUE(complete);
  std::u16string plain;
  std::vector<RtfRun> runs = ReadRtf(rtf, plain);
  std::u16string expected;
  for (size_t i = 0; i < script.size(); ++i)
    if (script[i] != u'\n') expected += script[i];  // a paragraph ends at CR
  EXPECT_EQ(port::ToUtf8(plain), port::ToUtf8(expected));

  const RtfRun* keyword = FindRun(runs, "STRINGTABLE");
  ASSERT_TRUE(keyword);
  EXPECT_EQ(keyword->colour, 4);
  EXPECT_TRUE(keyword->bold);
  const RtfRun* text = FindRun(runs, "\"&File ?\"");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->colour, 2);
  EXPECT_FALSE(text->bold);
  const RtfRun* comment = FindRun(runs, "//");
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->colour, 3);
  // The colour table: 2 strings, 3 comments, 4 keywords.
  EXPECT_NE(rtf.find("{\\colortbl ;\\red0\\green0\\blue255;\\red42\\green0\\blue255;\\red63\\green127\\blue95;"
                     "\\red127\\green0\\blue85;}"),
            std::string::npos);
  // One resource's statement, and the C code.
  std::u16string one = CodeViewText(false, m);
  EXPECT_NE(port::ToUtf8(one).find("MENU"), std::string::npos);
  EXPECT_EQ(port::ToUtf8(one).find("STRINGTABLE"), std::string::npos);
  EXPECT_NE(port::ToUtf8(CodeViewText(true, nullptr)).find("CreateMenu()"), std::string::npos);
  GetDocument().DeleteAll();
  GetSymbolTable().Reset();
}
