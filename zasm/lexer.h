// The assembler's source lexer: cuts one source file into lines of words
// and gives every word its token code (operators and marks, numbers, then
// the spellings of the language file), and the list of every source file
// read in a run, whose positions are the tokens' file indexes.
#pragma once

#include <cstdint>

#include "foundation/hashtable.h"
#include "foundation/sourcetokenizer.h"
#include "foundation/tokenizer.h"

// --- Token codes -------------------------------------------------------------
namespace zasm {
constexpr int32_t kIdentifier = 0;
constexpr int32_t kEndOfStatement = 4097;
constexpr int32_t kSpace = 4098;
constexpr int32_t kTab = 4099;
constexpr int32_t kCr = 4100;
constexpr int32_t kLf = 4101;
constexpr int32_t kLibraryPath = 4208;
constexpr int32_t kTypeName = 4209;
constexpr int32_t kUnknownName = 4255;

constexpr int32_t kGreater = 8219;
constexpr int32_t kLess = 8220;
constexpr int32_t kPlus = 8223;
constexpr int32_t kMinus = 8224;
constexpr int32_t kDot = 8235;
constexpr int32_t kApostrophe = 8236;
constexpr int32_t kQuote = 8237;
constexpr int32_t kComma = 8239;
constexpr int32_t kGrave = 8216;      // ` and ′: radix mark
constexpr int32_t kDegree = 8262;     // °
constexpr int32_t kDefine = 8272;     // ∵
constexpr int32_t kUndefine = 8504;   // !∵
constexpr int32_t kDotDegree = 8503;  // .°
constexpr int32_t kLineBreakArrow = 8205;  // ↙ (a line feed inside literals)
constexpr int32_t kIncludeOpen = 8296;     // 《
constexpr int32_t kIncludeClose = 8297;    // 》
constexpr int32_t kLibraryOpen = 8298;     // 〈
constexpr int32_t kLibraryClose = 8299;    // 〉
constexpr int32_t kOpenBrace = 8302;
constexpr int32_t kCloseBrace = 8303;
constexpr int32_t kOpenParen = 8306;
constexpr int32_t kCloseParen = 8307;
constexpr int32_t kWideApostropheOpen = 8308;   // ‘
constexpr int32_t kWideApostropheClose = 8309;  // ’
constexpr int32_t kWideQuoteOpen = 8310;        // “
constexpr int32_t kWideQuoteClose = 8311;       // ”
constexpr int32_t kBackslash = 8316;
constexpr int32_t kEscapeLf = 8507;   // the word \n
constexpr int32_t kEscapeCr = 8508;   // \r
constexpr int32_t kEscapeTab = 8509;  // \t

constexpr int32_t kCharLiteral = 12289;
constexpr int32_t kWideCharLiteral = 12290;
constexpr int32_t kStringLiteral = 12291;
constexpr int32_t kWideStringLiteral = 12292;
constexpr int32_t kHexNumber = 12293;       // 0x1F
constexpr int32_t kHexRadixNumber = 12294;  // 16`1F
constexpr int32_t kDecimalNumber = 12295;   // 12
constexpr int32_t kDecimalRadixNumber = 12296;
constexpr int32_t kOctalNumber = 12297;
constexpr int32_t kBinaryNumber = 12298;
constexpr int32_t kFraction = 12299;          // 1.5
constexpr int32_t kFractionSuffix = 12300;    // 1.5f
constexpr int32_t kFractionExponent = 12301;  // 1.5e3

// Keywords of the language file the macro pass acts on.
constexpr int32_t kKeyIncludeText = 16466;
constexpr int32_t kKeyLibrary = 16467;
}  // namespace zasm

// --- Character-level rules ----------------------------------------------------
// Length of the delimiter that starts at pos, 0 when the character there
// belongs to a word.
int ZasmDelimiterLength(const char16_t* text, int len, int pos);
// Token code of a word without the keyword table: -1 when no built-in rule
// claims it.
int32_t ZasmClassifyBuiltin(const char16_t* text, int len);
// The operator code a keyword code stands for (the alias table), or the
// code itself.
int32_t ZasmApplyAlias(int32_t code);
// Token code of a word: built-in rules, then the keyword table (aliases
// applied), else 0. `text` is NUL-terminated at len.
int32_t ZasmClassifyText(const char16_t* text, int len, const CInterCodeTable* keywords);
// Every character a digit of the radix (10, 16, 8 or 2); an empty word passes.
bool ZasmIsRadixDigits(const CWString& text, int radix);

// --- The lexer ----------------------------------------------------------------
struct CZASMLexWord : public CLineWord {
  int32_t code = 0;
};

class CZASMLexLine : public CWStringLine {
 public:
  CLineWord* NewWord() override;
};

class CZASMLex : public CSourceTokenizer {
 public:
  explicit CZASMLex(const CInterCodeTable* keywords = nullptr) : m_keywords(keywords) {}
  ~CZASMLex() override;

  CWStringLine* NewLine() override;
  int32_t FindDelimiter(const CWString& text, int32_t start, CWString& delimiter) override;
  int32_t ClassifyWord(const CWString& word) const;

  // Reads the file and classifies every word. False when it cannot be read.
  bool Load(const CWString& path);
  void ClassifyAll();
  // Reads the file's text and makes its lines one at a time, as
  // NextClassifiedLine asks for them. False when it cannot be read.
  bool Begin(const CWString& path);
  // The next line with its words classified, nullptr at the end. The line
  // answered before is freed first, whether the file was read by Begin (the
  // next line is cut from the text) or whole by Load: a reader that
  // consumes each line in turn holds one line at a time.
  CWStringLine* NextClassifiedLine();

 private:
  void ClassifyLine(CWStringLine* line);

  const CInterCodeTable* m_keywords;
  bool m_streamed = false;  // read by Begin: lines are cut on demand
  bool m_handedOut = false;  // read by Load: the first line was answered
  CWString m_lastDelimiter;  // the spelling of the last delimiter found
};

// The source files of a run, in the order they were first opened; a
// file's position is its tokens' file index.
class CZASMLexList : public CLinkOper {
 public:
  explicit CZASMLexList(const CInterCodeTable* keywords = nullptr) : m_keywords(keywords) {}
  ~CZASMLexList();
  void FreeItem(void* item) override;
  void SetKeywords(const CInterCodeTable* keywords) { m_keywords = keywords; }

  // A listed path is read again and re-classified in place; a new one is
  // read, classified and appended. nullptr (nothing listed) when the file
  // cannot be read. streamed: the file's lines are made one at a time
  // (CZASMLex::Begin) instead of all at once.
  CZASMLex* Open(const CWString& path, bool streamed = false);
  CZASMLex* FindByPath(const CWString& path) const;
  int32_t IndexOf(const CZASMLex* lexer) const;
  // The path of the file at the index; false (and empty) when none.
  bool GetFileName(int32_t index, CWString& path) const;
  // Releases the lines of every file; paths and indexes stay.
  void FreeLines();

 private:
  const CInterCodeTable* m_keywords;
};

// Tokenizer settings for source files: blanks kept, comments "∥" and
// "「…」" (besides "//" and "/*…*/"), escape character '\'.
void ConfigureSourceTokenizer();

// --- Word predicates on tokens of the flat list --------------------------------
bool ZasmIsOperator(int32_t code);
bool ZasmIsConditionOperator(int32_t code);
inline bool ZasmIsInstructionSet(int32_t code) { return code >= 0x30000001 && code <= 0x3000FFFE; }
inline bool ZasmIsInstruction(int32_t code) { return code >= 0x40000001 && code <= 0x41FFFFFE; }
inline bool ZasmIsSegmentRegister(int32_t code) { return code >= 0x1A000001 && code <= 0x1AFEFFFF; }
inline bool ZasmIsX87Register(int32_t code) { return code >= 0x17000001 && code <= 0x17FEFFFF; }
// A register other than an x87 one.
inline bool ZasmIsRegister(int32_t code) {
  return (code > 0x10000000 && code < 0x17000000) || (code > 0x17FF0000 && code < 0x1C000000);
}
inline bool ZasmIsAnyRegister(int32_t code) { return code >= 0x10000001 && code <= 0x1FFEFFFF; }
inline bool ZasmIsValueName(int32_t code) { return code == 4211 || (code >= 4215 && code <= 4218); }
inline bool ZasmIsFunctionName(int32_t code) { return code == 4213 || code == 4214; }
inline bool ZasmIsEndOfStatement(int32_t code) { return code == zasm::kEndOfStatement; }
inline bool ZasmIsNumber(int32_t code) { return code >= 12293 && code <= 12298; }
inline bool ZasmIsLiteral(int32_t code) { return code >= 12293 && code <= 12301; }
inline bool ZasmIsBlank(int32_t code) { return code >= zasm::kSpace && code <= zasm::kLf; }
// The value of a number token in its radix (16, 10, 8 or 2 by its code),
// cut to 32 bits; false for other codes. `overflow` (when given) tells
// whether the digits went beyond 32 bits.
bool ZasmNumberValue(const CLexWord* token, uint32_t& value, bool* overflow = nullptr);
bool ZasmNumberEquals(const CLexWord* token, uint32_t value);
