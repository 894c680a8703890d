// Conversion to UTF-8 plus lexing and folding of generated sources, the work
// of opening a file in a code view, with our lexers and with Lexilla's asm
// and cpp lexers for comparison. Items are lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ide/scilexer/lexer_support.h"
#include "ide/scilexer/zlexers.h"
#include "LexerModule.h"
#include "port/port.h"
#include "tests/scilexer/lexer_harness.h"

extern Lexilla::LexerModule lmAsm;
extern Lexilla::LexerModule lmCPP;

namespace {

// An assembly source in the system code page (GBK): sections, comments,
// instructions with register words, literals and numbers.
std::string MakeZam(int lines) {
  static const char* const kBody[] = {
      "\xA1\xCE \xD7\xA2\xCA\xCD\xD0\xD0",                                  // ∥ 注释行
      "  MOV \xC0\xDB\xBC\xD3" "32, [\xBB\xF9\xD6\xB7" "32+8]",             // MOV 累加32, [基址32+8]
      "  ADD \xC0\xDB\xBC\xD3" "32, 0x1F",
      "  \xA1\xDC \xCA\xFD\xBE\xDD" "32  // push",                          // ≮ 数据32
      "  FLD 4\xA1\xE3 [g] \xA1\xB8\xBF\xE9 \xD7\xA2\xCA\xCD\xA1\xB9",      // FLD 4° [g] 「块 注释」
      "  \xB5\xF7\xD3\xC3 f",                                               // 调用 f
      "  s = \"text\\n\" 16`FF 1.5e+3",
  };
  std::string out;
  int n = 0;
  while (n < lines) {
    out += "\xA6\xE4\r\n";  // ︷ (code section opens)
    ++n;
    for (int i = 0; i < 40 && n < lines - 1; ++i, ++n) {
      out += kBody[i % 7];
      out += "\r\n";
    }
    out += "\xA6\xE5\r\n";  // ︸
    ++n;
  }
  return out;
}

// An intermediate-language source in GBK: functions with keywords, comments,
// strings and numbers.
std::string MakeZmp(int lines) {
  static const char* const kBody[] = {
      "    // \xD7\xA2\xCA\xCD",                                              // // 注释
      "    \xC8\xE7\xB9\xFB (x > 10) { y = y + 1; }",                         // 如果 (x > 10)
      "    \xCA\xE4\xB3\xF6\xCE\xC4\xB1\xBE(\"Hello, world!\\n\");",          // 输出文本(...)
      "    /* \xBF\xE9 */ z = 1.5e-3 * 'c';",
      "    \xB5\xB1 (i < 100) { i = i + 1; }",                                // 当 (...)
  };
  std::string out;
  int n = 0;
  while (n < lines) {
    out += "\xBA\xAF\xCA\xFD f()\r\n{\r\n";  // 函数 f()
    n += 2;
    for (int i = 0; i < 30 && n < lines - 1; ++i, ++n) {
      out += kBody[i % 5];
      out += "\r\n";
    }
    out += "}\r\n";
    ++n;
  }
  return out;
}

zlex_test::LexerPtr MakeOther(Lexilla::LexerModule& module, const char* words) {
  zlex_test::LexerPtr lexer(module.Create());
  lexer->WordListSet(0, words);
  lexer->PropertySet("fold", "1");
  return lexer;
}

void Open(benchmark::State& state, const std::string& source, Scintilla::ILexer5* lexer) {
  for (auto _ : state) {
    const std::string utf8 = port::ToUtf8(port::FromGbk(source));
    TestDocument doc;
    doc.Set(utf8);
    zlex_test::LexAll(lexer, doc);
    benchmark::DoNotOptimize(doc.StyleAt(doc.Length() - 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

const std::vector<std::string> kZasmLists = {
    "", "MOV ADD", "FLD", "\xE7\xB4\xAF\xE5\x8A\xA0" "32 \xE5\x9F\xBA\xE5\x9D\x80" "32 "
    "\xE6\x95\xB0\xE6\x8D\xAE" "32", "\xE8\xB0\x83\xE7\x94\xA8", "", "", ""};
const std::vector<std::string> kZmlLists = {"\xE5\xA6\x82\xE6\x9E\x9C \xE5\xBD\x93 "
                                            "\xE5\x87\xBD\xE6\x95\xB0", "", "", ""};

void BM_ZasmLexer(benchmark::State& state) {
  const std::string source = MakeZam(static_cast<int>(state.range(0)));
  zlex_test::LexerPtr lexer = zlex_test::MakeLexer(zlex::kLexerZasm, kZasmLists);
  Open(state, source, lexer.get());
}
void BM_LexillaAsmOnZam(benchmark::State& state) {
  const std::string source = MakeZam(static_cast<int>(state.range(0)));
  zlex_test::LexerPtr lexer = MakeOther(lmAsm, "mov add fld");
  Open(state, source, lexer.get());
}
void BM_ZmlLexer(benchmark::State& state) {
  const std::string source = MakeZmp(static_cast<int>(state.range(0)));
  zlex_test::LexerPtr lexer = zlex_test::MakeLexer(zlex::kLexerZml, kZmlLists);
  Open(state, source, lexer.get());
}
void BM_LexillaCppOnZmp(benchmark::State& state) {
  const std::string source = MakeZmp(static_cast<int>(state.range(0)));
  zlex_test::LexerPtr lexer = MakeOther(lmCPP, "if while int return");
  Open(state, source, lexer.get());
}
// Conversion alone, to tell it apart from the lexing.
void BM_ConvertZamOnly(benchmark::State& state) {
  const std::string source = MakeZam(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(port::ToUtf8(port::FromGbk(source)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define ZT_LINES ->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ZasmLexer) ZT_LINES;
BENCHMARK(BM_LexillaAsmOnZam) ZT_LINES;
BENCHMARK(BM_ZmlLexer) ZT_LINES;
BENCHMARK(BM_LexillaCppOnZmp) ZT_LINES;
BENCHMARK(BM_ConvertZamOnly) ZT_LINES;

}  // namespace
