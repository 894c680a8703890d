// The source lexer: cuts a source file of the intermediate language into
// lines of words and gives every word its token code.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/hashtable.h"
#include "foundation/sourcetokenizer.h"
#include "foundation/tokenizer.h"

class CSourceContext;

// --- Token codes --------------------------------------------------------------
constexpr int32_t kZmlSpace = 4098;
constexpr int32_t kZmlTab = 4099;
constexpr int32_t kZmlCr = 4100;
constexpr int32_t kZmlLf = 4101;
constexpr int32_t kZmlLibraryPath = 4208;
constexpr int32_t kZmlUnknownSymbol = 4255;
constexpr int32_t kZmlLess = 8220;
constexpr int32_t kZmlGreater = 8219;
constexpr int32_t kZmlDot = 8235;
constexpr int32_t kZmlSingleQuote = 8236;
constexpr int32_t kZmlDoubleQuote = 8237;
constexpr int32_t kZmlColon = 8238;
constexpr int32_t kZmlComma = 8239;
constexpr int32_t kZmlOpenBrace = 8302;
constexpr int32_t kZmlCloseBrace = 8303;
constexpr int32_t kZmlOpenParen = 8306;
constexpr int32_t kZmlCloseParen = 8307;
constexpr int32_t kZmlSemicolon = 8317;
constexpr int32_t kZmlPlus = 8223;
constexpr int32_t kZmlMinus = 8224;
constexpr int32_t kZmlEscapeLf = 8507;  // the pair "\n"
constexpr int32_t kZmlEscapeCr = 8508;  // "\r"
constexpr int32_t kZmlEscapeTab = 8509; // "\t"
constexpr int32_t kZmlCharLiteral = 12289;
constexpr int32_t kZmlStringLiteral = 12291;
constexpr int32_t kZmlHexadecimal = 12293;
constexpr int32_t kZmlHexadecimalRadix = 12294;
constexpr int32_t kZmlDecimal = 12295;
constexpr int32_t kZmlDecimalRadix = 12296;
constexpr int32_t kZmlOctal = 12297;
constexpr int32_t kZmlBinary = 12298;
constexpr int32_t kZmlFloat = 12299;          // m.n
constexpr int32_t kZmlFloatSuffix = 12300;    // m.nf
constexpr int32_t kZmlFloatExponent = 12301;  // m.ne+x
constexpr int32_t kZmlFormBody = 12310;       // a form block's body, one word (TakeFormBody)
// Keyword codes acted on by the preprocessor.
constexpr int32_t kZmlKeyIncludeText = 16466;
constexpr int32_t kZmlKeyLibrary = 16467;
constexpr int32_t kZmlKeyMacro = 16470;
constexpr int32_t kZmlKeyUnmacro = 0x100001;
constexpr int32_t kZmlKeyFormBlock = 0x10000F;
constexpr int32_t kZmlKeyAddressOf = 16506;

// --- Character-level rules (UTF-16 text of `len` characters) ------------------
// Length of the delimiter that starts at pos, 0 when none does.
int ZmlDelimiterLength(const char16_t* text, int len, int pos);
// Position of the first delimiter at or after start (len when none) and its
// length in *delimiterLength.
int ZmlFindDelimiter(const char16_t* text, int len, int start, int* delimiterLength);
// 12295 for digits only, 12293 for "0x"/"0X" and hexadecimal digits, else 0.
int32_t ZmlClassifyNumber(const char16_t* text, int len);
// Token code of a word: operators, numbers, then the keyword table (text
// NUL-terminated at len), else 0.
int32_t ZmlClassifyText(const char16_t* text, int len, const CInterCodeTable* keywords);
// Position of the "}" that closes a form block's body starting at start (just
// after its "{"), by the form description's own lexical rules: a quoted text
// ("" inside stands for one quote) and a /* */ comment are one piece each,
// braces, "//" and line breaks in them included. len when none closes it.
int ZmlFormBodyEnd(const char16_t* text, int len, int start);

// --- The lexer ---------------------------------------------------------------
struct CZMLLexWord : public CLineWord {
  int32_t code = 0;
};

class CZMLLexLine : public CWStringLine {
 public:
  CLineWord* NewWord() override;
};

class CZMLLex : public CSourceTokenizer {
 public:
  explicit CZMLLex(CSourceContext* context = nullptr) : m_context(context) {}
  ~CZMLLex() override;

  void SetContext(CSourceContext* context) { m_context = context; }
  CSourceContext* GetContext() const { return m_context; }

  CWStringLine* NewLine() override;
  int32_t FindDelimiter(const CWString& text, int32_t start, CWString& delimiter) override;

  // Gives every word of every line its token code.
  void ClassifyAll();
  // Reads the file for line-by-line reading (NextClassifiedLine); false when
  // it cannot be read.
  bool OpenFile(const CWString& path);
  // The next line that holds a word, its words classified; the line before
  // is freed. nullptr at the end (LinesFailed() when a line could not be made).
  CWStringLine* NextClassifiedLine();
  int32_t ClassifyWord(const CWString& word) const;

  // A form block's body, read by the form description's own lexical rules
  // rather than the language's: from just after the "{" at display column
  // braceColumn of the line cut last, up to the "}" that closes it, where a
  // quoted text ("" inside stands for one quote) and a /* */ comment are
  // one piece each, braces, "//" and line breaks in them included. The
  // lexer then goes on just after that "}" (endLine, endColumn: its place),
  // or at the end of the file when none closes the block (closed false).
  // False when no "{" stands at that column.
  bool TakeFormBody(int32_t braceColumn, std::u16string& body, bool& closed, int32_t& endLine,
                    int32_t& endColumn);

 private:
  CSourceContext* m_context;
  CWString m_source;  // the whole text of the file, for TakeFormBody
  int32_t m_resumedAt = -1;  // where the lexer went on after a block, and at which column
  int32_t m_resumedColumn = 1;
};

// A list of lexers that owns them.
class CZMLLexList : public CLinkOper {
 public:
  ~CZMLLexList();
  void FreeItem(void* item) override;
};

// --- Token tests for the parser ----------------------------------------------
// Radix numbers as signed (saturated) or unsigned 32-bit values; false for
// other codes.
bool GetIntValue(const CLexWord* token, int32_t& value);
bool GetUIntValue(const CLexWord* token, uint32_t& value);
// The same as a 64-bit magnitude (its low 64 bits) and a sign; beyond64
// tells that the digits need more than 64 bits.
bool GetUInt64Value(const CLexWord* token, uint64_t& value, bool& negative, bool& beyond64);
bool IsAddressOperator(const CLexWord* token);
bool IsFunctionToken(const CLexWord* token);
bool IsTypeToken(const CLexWord* token);
bool IsValueToken(const CLexWord* token);
