/*
 * Checks how source text is cut into words, how the words get their codes and how number words
 * turn into values. The fixture loads a file into a lexer, has it classify the words and renders
 * the result as one string, so a single comparison covers text, codes, columns and line numbers.
 * Other tests skip the file and hand text or a filled-in word straight to the classifier, the
 * delimiter scanner and the token functions. The final test looks for the brace that ends a form
 * block's body.
 */
#include "zml/lexer.h"

#include "zml_fixture.h"

namespace {

class Lex : public ZmlFrontTest {
 protected:
  // Loads one file into a lexer and renders its lines as
  // "line: text:code@column ..." (blank words as "_", tabs as "\t").
  std::string Lines(const std::string& utf8) {
    Write("lex.zmp", utf8);
    // Replaces the lexer of an earlier call, so line pointers taken from that one must not be used
    // after this.
    lexer_ = std::make_unique<CZMLLex>(&compiler_.Source());
    // ASSERT_TRUE would not compile here, since it returns without a value and this function
    // returns a string.
    EXPECT_TRUE(lexer_->LoadFile(W(Path("lex.zmp"))));
    lexer_->ClassifyAll();
    std::string out;
    for (CLinkNode* l = lexer_->GetFirst(); l; l = l->next) {
      auto* line = static_cast<CWStringLine*>(l->item);
      if (!out.empty()) out += " | ";
      out += std::to_string(line->lineNumber) + ":";
      for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
        auto* word = static_cast<CZMLLexWord*>(w->item);
        std::string text = Utf8(word->text);
        // A raw blank would be lost among the blanks that separate the rendered words.
        if (text == " ") text = "_";
        if (text == "\t") text = "\\t";
        out += " " + text + ":" + std::to_string(word->code) + "@" + std::to_string(word->column);
      }
    }
    return out;
  }
  int32_t Code(const std::u16string& text) {
    return ZmlClassifyText(text.c_str(), static_cast<int>(text.size()), &compiler_.Source().Keywords());
  }
  // Kept after Lines returns so that a test can look at details the string leaves out, such as a
  // line's comment.
  std::unique_ptr<CZMLLex> lexer_;
};

TEST_F(Lex, OperatorsColumnsAndNumbers) {
  // Columns count from 1, and the longest operator wins: ">>=" is one word, not ">>" and "=".
  EXPECT_EQ("1: a:0@1 +=:8465@2 b:0@4 >>=:8717@5 2:12295@8 ;:8317@9", Lines("a+=b>>=2;"));
  // The tab at column 1 moves the next word to column 5. A "?" between blanks is an operator, but
  // inside a?b it belongs to the word.
  EXPECT_EQ("1: \\t:4099@1 x:0@5 _:4098@6 ?:8234@7 _:4098@8 a?b:0@9", Lines("\tx ? a?b"));
  // A hexadecimal prefix without a valid digit after it, or digits running into letters, gives an
  // ordinary word with code 0. So does "...", while ".." is an operator.
  EXPECT_EQ("1: 0x1F:12293@1 _:4098@5 0x:0@6 _:4098@8 0xG1:0@9 _:4098@13 12ab:0@14 _:4098@18 "
            "...:0@19 _:4098@22 ..:8275@23",
            Lines("0x1F 0x 0xG1 12ab ... .."));
}

TEST_F(Lex, CommentsAndLines) {
  // Called for its effect on lexer_; the string is compared further down.
  Lines("x=1; // note\ny");
  auto* first = static_cast<CWStringLine*>(lexer_->GetFirst()->item);
  EXPECT_EQ(" note", Utf8(first->comment));
  EXPECT_EQ("1: x:0@1 =:8213@2 1:12295@3 ;:8317@4 _:4098@5 | 2: y:0@1",
            Lines("x=1; // note\ny"));
  EXPECT_EQ("1: a:0@1 _:4098@2 | 3: _:4098@5 b:0@6", Lines("a /* one\ntwo\n  */ b"));
  // CR LF line ends leave no CR words; an escaped comment marker is a word.
  EXPECT_EQ("1: a:0@1 | 2: \\:0@1 //:0@2 c:0@4", Lines("a\r\n\\//c\r\n"));
}

TEST_F(Lex, EveryOperatorHasItsCode) {
  const std::pair<const char16_t*, int32_t> table[] = {
      {u" ", 4098},  {u"\t", 4099}, {u"\r", 4100}, {u"\n", 4101}, {u"!", 8274},  {u"\"", 8237},
      {u"%", 8273},  {u"&", 8227},  {u"'", 8236},  {u"(", 8306},  {u")", 8307},  {u"*", 8225},
      {u"+", 8223},  {u",", 8239},  {u"-", 8224},  {u".", 8235},  {u"/", 8226},  {u":", 8238},
      {u";", 8317},  {u"<", 8220},  {u"=", 8213},  {u">", 8219},  {u"?", 8234},  {u"[", 8304},
      {u"]", 8305},  {u"{", 8302},  {u"|", 8228},  {u"^", 8217},  {u"}", 8303},  {u"~", 8212},  {u"\\n", 8507},
      {u"\\r", 8508}, {u"\\t", 8509}, {u"==", 8452}, {u"!=", 8457}, {u"!>", 8458}, {u"!<", 8459},
      {u">=", 8221}, {u"<=", 8222}, {u"&&", 8260}, {u"||", 8259}, {u"--", 8476}, {u"++", 8477},
      {u"+=", 8465}, {u"-=", 8466}, {u"*=", 8467}, {u"/=", 8468}, {u"&=", 8469}, {u"|=", 8470},
      {u"^=", 8471}, {u"@=", 8505}, {u"%=", 8510}, {u"=>", 8511}, {u"->", 8512}, {u">>", 8474},
      {u"<<", 8475}, {u"..", 8275}, {u">>=", 8717}, {u"<<=", 8718}, {u"<=>", 8719},
      {u"12", 12295}, {u"0X1a", 12293}, {u"@", 0},     {u"while", 16501},
      {u"While", 0}};
  // Checks each row twice: the code the classifier gives, then that the scanner takes the whole
  // text as one delimiter.
  for (const auto& row : table) {
    EXPECT_EQ(row.second, Code(row.first)) << port::ToUtf8(row.first);
    std::u16string text(row.first);
    // These rows are not put to the scanner: line ends, numbers, the keyword, "While" and "?". The
    // "@" row stays in, so it must be a delimiter of length 1 although its code is 0. "While" has
    // code 0 because keywords are case-sensitive.
    if (text == u"\r" || text == u"\n" || Code(text) == 12295 || Code(text) == 12293 ||
        Code(text) == 16501 || text == u"While" || text == u"?")
      continue;
    // The scanner hands every operator out as one delimiter of its length
    // ('?' is part of a word unless blanks surround it).
    int len = 0;
    EXPECT_EQ(0, ZmlFindDelimiter(text.c_str(), static_cast<int>(text.size()), 0, &len));
    EXPECT_EQ(static_cast<int>(text.size()), len) << port::ToUtf8(row.first);
  }
}

TEST_F(Lex, TokenTests) {
  CLexWord w;
  int32_t v = 0;
  uint32_t u = 0;
  // The code decides how the digits are read: 12293 is hexadecimal, 12295 decimal, 12297 octal and
  // 12298 binary. That is why "17" gives 15 below, and why "1012" gives 5 from its first three
  // digits.
  auto set = [&](const char16_t* text, int32_t code) {
    w.text = text;
    w.code = code;
  };
  set(u"0x7FFFFFFF", 12293);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(INT32_MAX, v);
  set(u"0xFFFFFFFF", 12293);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(INT32_MAX, v);  // saturates
  ASSERT_TRUE(GetUIntValue(&w, u));
  EXPECT_EQ(0xFFFFFFFFu, u);
  set(u"1234", 12295);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(1234, v);
  set(u"17", 12297);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(15, v);
  set(u"1012", 12298);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(5, v);  // stops at the first digit outside the base
  set(u"99999999999", 12295);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(INT32_MAX, v);
  set(u"12", 0);
  // Digits alone are not enough: with code 0 the word is refused.
  EXPECT_FALSE(GetIntValue(&w, v));
  EXPECT_FALSE(GetUIntValue(&w, u));

  // The 64-bit reading keeps what the 32-bit ones saturate; past 64 bits it
  // keeps the low 64 and says so.
  struct Wide {
    const char16_t* text;
    int32_t code;
    // The magnitude without its sign, which is reported separately: -4294967296 gives 0x100000000
    // and negative set.
    uint64_t value;
    bool negative, beyond64;
  } wide[] = {
      {u"0x100000005", 12293, 0x100000005ull, false, false},
      {u"18446744073709551615", 12295, UINT64_MAX, false, false},
      {u"18446744073709551616", 12295, 0, false, true},
      {u"0x1FFFFFFFFFFFFFFFF", 12293, UINT64_MAX, false, true},
      {u"-4294967296", 12295, 0x100000000ull, true, false},
      {u"777777777777", 12297, 0777777777777ull, false, false},
  };
  for (const Wide& c : wide) {
    set(c.text, c.code);
    // Starts at 1 so that the row expecting 0 proves the value was written: 18446744073709551616
    // is 2 to the power 64, whose low 64 bits are all zero.
    uint64_t value = 1;
    bool negative = false, beyond = false;
    ASSERT_TRUE(GetUInt64Value(&w, value, negative, beyond)) << port::ToUtf8(c.text);
    EXPECT_EQ(c.value, value) << port::ToUtf8(c.text);
    EXPECT_EQ(c.negative, negative) << port::ToUtf8(c.text);
    EXPECT_EQ(c.beyond64, beyond) << port::ToUtf8(c.text);
  }
  set(u"18446744073709551616", 12295);
  ASSERT_TRUE(GetIntValue(&w, v));
  EXPECT_EQ(INT32_MAX, v);  // still saturates, also past 64 bits
  ASSERT_TRUE(GetUIntValue(&w, u));
  EXPECT_EQ(0xFFFFFFFFu, u);

  set(u"&", 8227);
  EXPECT_TRUE(IsAddressOperator(&w));
  set(u"x", 16506);
  // The text here is not "&", so it is the code 16506 that makes the word an address operator.
  EXPECT_TRUE(IsAddressOperator(&w));
  set(u"f", 4213);
  EXPECT_TRUE(IsFunctionToken(&w));
  set(u"f", 4214);
  EXPECT_TRUE(IsFunctionToken(&w));
  set(u"t", 4209);
  EXPECT_TRUE(IsTypeToken(&w));
  set(u"t", 0x10100B);
  EXPECT_TRUE(IsTypeToken(&w));
  set(u"t", 0x10100C);
  // 0x10100B is still a type and the next code is not, which pins the upper end of that range.
  EXPECT_FALSE(IsTypeToken(&w));
  for (int32_t code : {4211, 4215, 4216, 4217, 4218}) {
    set(u"v", code);
    EXPECT_TRUE(IsValueToken(&w)) << code;
  }
  set(u"v", 4219);
  EXPECT_FALSE(IsValueToken(&w));
}

// The brace that closes a form block's body (the text starts just after its
// "{"): quoted texts, with "" for a quote, and /* */ comments hide braces;
// "//" and line breaks are no marks there. -1: none closes it (the length).
TEST(FormBody, EndIsTheClosingBrace) {
  const struct {
    const char16_t* text;
    int end;
  } cases[] = {
      {u"}", 0},
      {u"a { b } c } d", 10},
      {u"\"}\" }", 4},
      {u"\"a\"\"}\" }", 7},
      {u"\"\"\"\"}", 4},
      {u"/* } */ }", 8},
      {u"/*/ } */}", 8},
      {u"// }\n}", 3},
      {u"\"a\r\n}\" }", 7},
      {u"\"}", -1},
      {u"\"a\"\"}", -1},
      {u"/* }", -1},
      {u"/* } *", -1},
      {u"{ }", -1},
      {u"", -1},
  };
  for (const auto& c : cases) {
    const int len = static_cast<int>(std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(c.end < 0 ? len : c.end, ZmlFormBodyEnd(c.text, len, 0)) << port::ToUtf8(c.text);
  }
  // The scan starts where it is told.
  EXPECT_EQ(6, ZmlFormBodyEnd(u"x { y }", 7, 3));
}

}  // namespace
