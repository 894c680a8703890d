// Lexers 89 and 90 over arbitrary text: first byte selects the lexer, the
// document's code page (UTF-8, GBK with lead bytes, single-byte) and a line
// to lex again from; the rest is the text. Besides memory faults it checks
// that lexing again from the start of any line (as the component does after
// an edit) gives the styles and fold levels of a full lexing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "ide/scilexer/zlexers.h"
#include "tests/scilexer/lexer_harness.h"

namespace {

class CodePageDocument : public TestDocument {
 public:
  explicit CodePageDocument(int codePage) : codePage_(codePage) {}
  int SCI_METHOD CodePage() const override { return codePage_; }
  bool SCI_METHOD IsDBCSLeadByte(char ch) const override {
    const unsigned char b = static_cast<unsigned char>(ch);
    return codePage_ == 936 && b >= 0x81 && b <= 0xFE;
  }

 private:
  int codePage_;
};

const std::vector<std::string> kAsmLists = {
    "\xE4\xBD\x8D\xE6\xA8\xA1\xE5\xBC\x8F \xE5\x87\xBD\xE6\x95\xB0",  // 位模式 函数
    "MOV ADD", "FLD", "EAX \xE7\xB4\xAF\xE5\x8A\xA0" "32", "\xE8\xB0\x83\xE7\x94\xA8",
    "\xE5\xAE\x8F\xE5\xAE\x9A\xE4\xB9\x89", "\xE5\x8C\x85\xE5\x90\xAB\xE6\x96\x87", "lib",
};
const std::vector<std::string> kZmlLists = {"if while", "struct", "include macro", "sizeof"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const int number = (data[0] & 1) ? zlex::kLexerZml : zlex::kLexerZasm;
  const int codePages[] = {65001, 936, 0, 65001};
  const int codePage = codePages[(data[0] >> 1) & 3];
  const int restartPick = data[0] >> 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto& lists = number == zlex::kLexerZasm ? kAsmLists : kZmlLists;

  CodePageDocument full(codePage);
  full.Set(text);
  zlex_test::LexerPtr lexer = zlex_test::MakeLexer(number, lists);
  zlex_test::LexAll(lexer.get(), full);

  const Sci_Position lines = full.LineFromPosition(full.Length()) + 1;
  const Sci_Position line = restartPick % lines;
  CodePageDocument again(codePage);
  again.Set(text);
  zlex_test::LexAll(lexer.get(), again);
  for (Sci_Position p = again.LineStart(line); p < again.Length(); ++p) {
    again.StartStyling(p);
    again.SetStyleFor(1, 31);
  }
  for (Sci_Position l = line; l < lines; ++l) again.SetLevel(l, SC_FOLDLEVELBASE);
  zlex_test::LexFromLine(lexer.get(), again, line);
  if (zlex_test::Styles(again) != zlex_test::Styles(full) ||
      zlex_test::Levels(again) != zlex_test::Levels(full))
    std::abort();
  return 0;
}
