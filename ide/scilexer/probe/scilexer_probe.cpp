// Loads SciLexer.dll by the full path given, creates a Scintilla window and
// checks through the real component that the lexer-number message selects
// lexers 89 and 90 by window message, by the direct function the component
// hands out and by the exported Scintilla_DirectFunction; then reads styles
// and fold levels back. Writes one line per check to the output file and
// exits 0 when all pass.
//
//   scilexer_probe FULL-PATH-OF-SciLexer.dll OUTPUT-FILE
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Message numbers of the component's public interface.
constexpr UINT kSetLexerNumber = 4001;
constexpr UINT kGetLexer = 4002;
constexpr UINT kSetKeywords = 4005;
constexpr UINT kSetProperty = 4004;
constexpr UINT kSetCodePage = 2037;
constexpr UINT kSetText = 2181;
constexpr UINT kColourise = 4003;
constexpr UINT kGetStyleAt = 2010;
constexpr UINT kGetFoldLevel = 2223;
constexpr UINT kGetDirectFunction = 2184;
constexpr UINT kGetDirectPointer = 2185;
// The tests expect 0x400 | 0x2000 = 0x2400: the base level on a line that opens a fold.
constexpr int kFoldBase = 0x400;
constexpr int kFoldHeader = 0x2000;

using DirectFn = INT_PTR(__cdecl*)(INT_PTR, unsigned int, UINT_PTR, INT_PTR);
using ExportedFn = INT_PTR(__stdcall*)(void*, UINT, UINT_PTR, INT_PTR);

FILE* g_out = nullptr;
int g_failures = 0;

// A failed check is written and counted but does not end the run; wmain turns the count into the
// exit code.
void Check(bool good, const char* what, long long got, long long want) {
  std::fprintf(g_out, "%s %s (got %lld, want %lld)\n", good ? "ok" : "FAIL", what, got, want);
  if (!good) ++g_failures;
}

// Sends through whichever route the test selects.
struct Route {
  HWND hwnd = nullptr;
  DirectFn direct = nullptr;
  ExportedFn exported = nullptr;
  // The component pointer, passed first by both function routes; the message route works from hwnd
  // instead.
  INT_PTR ptr = 0;
  INT_PTR Send(UINT m, UINT_PTR w = 0, INT_PTR l = 0) const {
    // The order decides the route: a Route sets at most one of the two function pointers, and with
    // neither set the message goes to the window.
    if (direct) return direct(ptr, m, w, l);
    if (exported) return exported(reinterpret_cast<void*>(ptr), m, w, l);
    return SendMessageW(hwnd, m, w, l);
  }
};

// The order of the messages matters: the lexer comes first because keywords and properties go to
// the lexer in place, then the text, then the colouring, and only then are styles and levels read
// back. The same three keyword sets are sent for both lexers, though a set number means something
// different to each.
void CheckLexer(const Route& r, const char* route, int number, const char* text,
                const int* positions, const int* styles, int n, int foldLine, int foldLevel) {
  r.Send(kSetLexerNumber, number);
  std::string what = std::string(route) + ": lexer after 4001 " + std::to_string(number);
  Check(r.Send(kGetLexer) == number, what.c_str(), r.Send(kGetLexer), number);
  r.Send(kSetKeywords, 1, reinterpret_cast<INT_PTR>("MOV"));
  // The literal is split before 32 because a hex escape takes all hex digits that follow it, so
  // \xA032 would be read as one value.
  r.Send(kSetKeywords, 3, reinterpret_cast<INT_PTR>("\xE7\xB4\xAF\xE5\x8A\xA0" "32"));  // 累加32
  r.Send(kSetKeywords, 0, reinterpret_cast<INT_PTR>("\xE5\xA6\x82\xE6\x9E\x9C"));  // 如果
  r.Send(kSetProperty, reinterpret_cast<UINT_PTR>("fold"), reinterpret_cast<INT_PTR>("1"));
  r.Send(kSetText, 0, reinterpret_cast<INT_PTR>(text));
  // An end of -1 means the end of the document, so the whole text is styled before the first read.
  r.Send(kColourise, 0, -1);
  for (int i = 0; i < n; ++i) {
    what = std::string(route) + ": style at " + std::to_string(positions[i]);
    const long long got = r.Send(kGetStyleAt, positions[i]);
    Check(got == styles[i], what.c_str(), got, styles[i]);
  }
  what = std::string(route) + ": fold level of line " + std::to_string(foldLine);
  // Keeps the level number and the header flag; other bits, such as the blank-line flag 0x1000, do
  // not take part in the comparison.
  const long long level = r.Send(kGetFoldLevel, foldLine) & (0xFFF | kFoldHeader);
  Check(level == foldLevel, what.c_str(), level, foldLevel);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scilexer_probe FULL-PATH-OF-SciLexer.dll OUTPUT-FILE\n");
    return 2;
  }
  g_out = _wfopen(argv[2], L"w");
  if (!g_out) return 2;
  // With this flag the DLL's own dependencies are looked for in its folder, which needs a full
  // path in argv[1].
  HMODULE dll = LoadLibraryExW(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  Check(dll != nullptr, "SciLexer.dll loads by full path", dll != nullptr, 1);
  if (!dll) {
    std::fclose(g_out);
    return 1;
  }
  HWND hwnd = CreateWindowExW(0, L"scintilla", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  Check(hwnd != nullptr, "a window of class \"scintilla\"", hwnd != nullptr, 1);
  if (!hwnd) {
    std::fclose(g_out);
    return 1;
  }
  SendMessageW(hwnd, kSetCodePage, 65001, 0);

  // "∥ x\n︻\nMOV 累加32\n︼\n": line comment, data mark, instruction, register.
  const char* zasm = "\xE2\x88\xA5 x\n\xEF\xB8\xBB\nMOV \xE7\xB4\xAF\xE5\x8A\xA0" "32\n\xEF\xB8\xBC\n";
  // Positions are UTF-8 byte offsets. The mark ∥ fills bytes 0 to 2 and ︻ starts at 6, MOV at 10
  // and 累 at 14; 2 and 16 are last bytes of a character, which must carry the style of the first.
  const int zasmPositions[] = {0, 2, 6, 10, 14, 16};
  const int zasmStyles[] = {2, 2, 11, 19, 21, 21};
  // "如果 (1) {\n'c' /* a\n*/\n}\n": keyword, char, block comment, operator.
  const char* zml = "\xE5\xA6\x82\xE6\x9E\x9C (1) {\n'c' /* a\n*/\n}\n";
  // Here 如果 fills bytes 0 to 5, the digit is at 8, the brace at 11, the quote at 13 and the
  // comment opens at 17; 21 is the line end inside that comment.
  const int zmlPositions[] = {0, 5, 8, 11, 13, 17, 21};
  const int zmlStyles[] = {3, 3, 6, 8, 4, 1, 1};

  Route byMessage;
  byMessage.hwnd = hwnd;
  CheckLexer(byMessage, "message", 89, zasm, zasmPositions, zasmStyles, 6, 1, kFoldBase | kFoldHeader);
  CheckLexer(byMessage, "message", 90, zml, zmlPositions, zmlStyles, 7, 0, kFoldBase | kFoldHeader);
  // Any number but 89 and 90 maps to a null lexer, so the lexer number read back must be 0.
  SendMessageW(hwnd, kSetLexerNumber, 3, 0);
  Check(SendMessageW(hwnd, kGetLexer, 0, 0) == 0, "message: 4001 3 leaves no lexer",
        SendMessageW(hwnd, kGetLexer, 0, 0), 0);

  Route direct;
  direct.direct = reinterpret_cast<DirectFn>(SendMessageW(hwnd, kGetDirectFunction, 0, 0));
  direct.ptr = SendMessageW(hwnd, kGetDirectPointer, 0, 0);
  Check(direct.direct != nullptr, "direct function", direct.direct != nullptr, 1);
  if (direct.direct) {
    CheckLexer(direct, "direct function", 90, zml, zmlPositions, zmlStyles, 7, 0,
               kFoldBase | kFoldHeader);
    // Lexer 90 is still in place from the call before, so this also shows a switch from one lexer
    // to the other.
    CheckLexer(direct, "direct function", 89, zasm, zasmPositions, zasmStyles, 6, 1,
               kFoldBase | kFoldHeader);
  }

  Route exported;
  exported.exported =
      reinterpret_cast<ExportedFn>(GetProcAddress(dll, "Scintilla_DirectFunction"));
  exported.ptr = direct.ptr;
  Check(exported.exported != nullptr, "export Scintilla_DirectFunction",
        exported.exported != nullptr, 1);
  if (exported.exported)
    CheckLexer(exported, "exported function", 90, zml, zmlPositions, zmlStyles, 7, 0,
               kFoldBase | kFoldHeader);

  // The window goes before the library, since its window procedure lies in the DLL.
  DestroyWindow(hwnd);
  FreeLibrary(dll);
  std::fprintf(g_out, "%d failures\n", g_failures);
  std::fclose(g_out);
  return g_failures ? 1 : 0;
}
