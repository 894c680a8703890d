// Completion words typed at the caret, the word list's items, call tips
// under a resting mouse, and the popup list's size and place.
#include <gtest/gtest.h>

#include "ide/workspace/commands/completion.h"
#include "ide/workspace/model/editorconfig.h"
#include "port/port.h"

using namespace zedit;

namespace {

std::vector<CWordTipEntry> Entries(std::initializer_list<const char*> words) {
  std::vector<CWordTipEntry> v;
  for (const char* w : words) {
    CWordTipEntry e;
    e.wordUtf8 = w;
    v.push_back(e);
  }
  return v;
}

// The check as the view runs it on a whole document with the caret at its end.
int Typed(const std::vector<CWordTipEntry>& entries, const std::string& doc) {
  return FindTypedCompletion(entries, doc, doc.size(), doc.size());
}

TEST(Completion, BoundaryBytes) {
  std::string boundary;
  for (int c = 0; c < 256; ++c)
    if (IsBoundaryByte(static_cast<unsigned char>(c))) boundary += static_cast<char>(c);
  EXPECT_EQ(boundary, std::string("\t\n !\"%&'()*+,-./:;<=>?[\\]^{|}"));
}

TEST(Completion, TypedWord) {
  auto e = Entries({"", "mov", "MSG"});
  struct Row {
    const char* doc;
    int expect;
  } rows[] = {
      {"x=mov", 1},     // after an equals sign
      {"xmov", -1},     // after a letter
      {"mov", 1},       // at the very start
      {"_mov", -1}, {"#mov", -1}, {"$mov", -1}, {"@mov", -1}, {"`mov", -1}, {"~mov", -1},
      {"\rmov", -1},    // a carriage return is no boundary
      {"\tMOV", 1},     // ASCII case ignored
      {"(msg", 2},
      {"mo", -1},
      {"x=mov ", -1},
      {"\x7fmov", -1}, {"\x80mov", -1}, {"|mov", 1}, {"}mov", 1}, {"{mov", 1}, {"^mov", 1},
  };
  for (const auto& r : rows) EXPECT_EQ(Typed(e, r.doc), r.expect) << r.doc;
  // Nothing while a selection exists.
  EXPECT_EQ(FindTypedCompletion(e, "=mov", 4, 5), -1);
}

TEST(Completion, TypedWordInUtf8) {
  auto e = Entries({"\xe5\x87\xbd\xe6\x95\xb0"});  // 函数
  EXPECT_EQ(Typed(e, "a \xe5\x87\xbd\xe6\x95\xb0"), 0);
  EXPECT_EQ(Typed(e, "\xe5\x87\xbd\xe6\x95\xb0"), 0);
  EXPECT_EQ(Typed(e, "\xe6\x95\xb0\xe5\x87\xbd\xe6\x95\xb0"), -1);
}

TEST(Completion, WordListPieces) {
  using V = std::vector<std::u16string>;
  EXPECT_EQ(SplitWordList(u"a|b"), (V{u"a", u"b"}));
  EXPECT_EQ(SplitWordList(u"a||b|"), (V{u"a", u"", u"b", u""}));
  EXPECT_EQ(SplitWordList(u""), (V{u""}));
  EXPECT_EQ(SplitWordList(u"|"), (V{u"", u""}));
}

TEST(Completion, CallTip) {
  auto e = Entries({"abc", "MessageBox"});
  std::string doc = "xx abc yy messagebox zz";
  auto range = [&doc](size_t a, size_t b) { return doc.substr(a, b - a); };
  EXPECT_EQ(FindCallTip(e, 5, doc.size(), range), 0);    // over the last character of "abc"
  EXPECT_EQ(FindCallTip(e, 3, doc.size(), range), 0);    // its first
  EXPECT_EQ(FindCallTip(e, 12, doc.size(), range), 1);   // case ignored
  EXPECT_EQ(FindCallTip(e, 0, doc.size(), range), -1);   // "xx " holds no word
  // Two word-lengths away from "abc" (positions 3 to 5) and nowhere near the other.
  std::string far = "abc      ";
  auto r2 = [&far](size_t a, size_t b) { return far.substr(a, b - a); };
  EXPECT_EQ(FindCallTip(e, 8, far.size(), r2), -1);
  EXPECT_EQ(FindCallTip(e, 3, far.size(), r2), 0);
}

TEST(Completion, PopupSizes) {
  PopupSize w = WordListSize(16, {u"abc", u"", u"longer"});
  EXPECT_EQ(w.column0, 8 * (6 + 5));
  EXPECT_EQ(w.width, 8 * (6 + 6));
  EXPECT_EQ(w.height, 16 * 4);
  PopupSize t = TemplateListSize();
  EXPECT_EQ(t.width, 350);
  EXPECT_EQ(t.height, 160);
  // Characters above U+00FF count twice; column 0 is at least 80.
  PopupSize q = QuickInputSize(16, {u"ab", u"x"}, {u"注释", u"c"});
  EXPECT_EQ(q.column0, 80);
  EXPECT_EQ(q.column1, 8 * (4 + 1));
  EXPECT_EQ(q.width, 80 + 40 + 16);
  EXPECT_EQ(q.height, 48);
  PopupSize q2 = QuickInputSize(16, std::vector<std::u16string>(20, u"第一个快捷输入项目"), {});
  EXPECT_EQ(q2.column0, 8 * (18 + 1));
  EXPECT_EQ(q2.height, 160);
  EXPECT_EQ(DisplayWidth(u"a\u00ff\u0100"), 4);
}

TEST(Completion, PopupPlacement) {
  struct Row {
    int cx, cy, w, h, vw, vh, x, y;
  } rows[] = {
      {10, 10, 100, 50, 400, 300, 15, 15},
      {380, 10, 100, 50, 400, 300, 300, 15},   // moved left to end at the right edge
      {10, 280, 100, 50, 400, 300, 15, 250},   // moved up to end at the bottom
      {10, 10, 100, 500, 400, 300, 15, 0},     // taller than the view: top edge
      {10, 10, 500, 50, 400, 300, 0, 15},      // wider than the view: left edge
  };
  for (const auto& r : rows) {
    Point p = PlacePopup(r.cx, r.cy, r.w, r.h, r.vw, r.vh);
    EXPECT_EQ(p.x, r.x);
    EXPECT_EQ(p.y, r.y);
  }
}

}  // namespace

namespace {

// The shipped vocabulary reads as the editor reads it.
TEST(Vocabulary, ShippedFilesLoad) {
  std::u16string root = port::FromUtf8(ZT_SOURCE_DIR "/ide/scilexer/config/");
  CQuickInputConfig quick;
  ASSERT_TRUE(LoadZasmQuickInput(root + u"zasm/zasm.zhc", quick));
  ASSERT_EQ(quick.zasmGroups.size(), 3u);
  EXPECT_EQ(quick.zasmGroups[0][0], u"寄存器");
  std::u16string text, comment;
  char16_t accel = 0;
  ASSERT_TRUE(GetQuickInputEntry(quick.zasmGroups[1], 1, text, comment, accel));
  EXPECT_EQ(text, u"如果()\n{\n}");
  EXPECT_EQ(accel, u'i');
  ASSERT_TRUE(LoadZmlQuickInput(root + u"zml/zml.zhc", quick));
  EXPECT_GE(quick.zmlEntries.size(), 5u);
  for (const char* file : {"zasm/auto_complete.zhc", "zasm/tip.zhc", "zml/auto_complete.zhc", "zml/tip.zhc"}) {
    std::vector<CWordTipEntry> entries;
    ASSERT_TRUE(LoadWordTable(root + port::FromUtf8(file), entries)) << file;
    EXPECT_GE(entries.size(), 3u) << file;
    for (const auto& e : entries) {
      EXPECT_FALSE(e.word.empty()) << file;
      EXPECT_FALSE(e.text.empty()) << file;
    }
  }
  std::vector<CWordTipEntry> words;
  LoadWordTable(root + u"zasm/auto_complete.zhc", words);
  EXPECT_EQ(FindTypedCompletion(words, "x=reg", 5, 5), 0);
  EXPECT_EQ(SplitWordList(words[0].text).size(), 8u);
}

}  // namespace
