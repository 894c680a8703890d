// Tokenizer framework and token list.
//
// CWStringTokenizer reads a text file (system code page), cuts it into lines
// at LF, CR LF or a lone CR and each line into words at configurable delimiters, with line
// comments, block comments that run across lines, an escape character and
// display columns (a tab counts 4 columns, every other character 1). The
// language-file loaders and source lexers derive from it and override its
// virtual operations. The lexers' output ends up as CLexWord tokens in a
// CLexWordList, the flat token list that the parser walks with a cursor it
// can save and restore.
//
// The tokenizer's settings (delimiters, comment markers, escape character,
// switches) are class-wide: one setting per program, shared by every
// tokenizer object. ResetSettings() returns them to their initial state.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/linklist.h"
#include "foundation/pool.h"
#include "foundation/wstring.h"

// Keeps the tokenizer's settings over a scope: whatever a reader in it sets
// (a compiler's preprocessor, a language-file loader), the settings are as
// they were when the scope ends.
class CTokenizerSettingsScope {
 public:
  CTokenizerSettingsScope();
  ~CTokenizerSettingsScope();
  CTokenizerSettingsScope(const CTokenizerSettingsScope&) = delete;
  CTokenizerSettingsScope& operator=(const CTokenizerSettingsScope&) = delete;

 private:
  std::vector<char16_t> delimiters_;
  char16_t lineComment_ = 0, blockStart_ = 0, blockEnd_ = 0, escape_ = 0;
  bool comments_ = false, skipBlanks_ = false, acceptEmpty_ = true;
};

// One word of a line. Lexers derive their words from it (adding a token
// code); the virtual destructor lets a line free them through this type.
struct CLineWord {
  CWString text;
  int32_t column = -1;  // display column from 1; -1 until set
  virtual ~CLineWord() = default;
  ZT_POOLED_CLASS
};

// One line of words (items are CLineWord or derived words).
class CWStringLine : public CLinkOper {
 public:
  CWStringLine() = default;
  virtual ~CWStringLine();

  // Releases a word.
  void FreeItem(void* item) override;
  // Makes an empty word (column -1); nullptr when out of memory.
  virtual CLineWord* NewWord();

  CLineWord* GetCurrent() const { return static_cast<CLineWord*>(CLinkOper::GetCurrent()); }

  int32_t lineNumber = 0;  // from 1
  // The rest of the line after a line-comment marker; empty when none.
  CWString comment;
};

class CWStringTokenizer : public CLinkOper {
 public:
  CWStringTokenizer();
  virtual ~CWStringTokenizer();

  // --- Class-wide settings ------------------------------------------------
  // Appends a one-character delimiter word (searched in the order added).
  static void AddDelimiter(char16_t c);
  static void ClearDelimiters();
  static void SetLineCommentMark(char16_t c);
  static void SetCommentMarks(char16_t start, char16_t end);
  // The compiler's block-comment markers U+300C and U+300D.
  static void SetBlockCommentMarks() { SetCommentMarks(u'\u300C', u'\u300D'); }
  // 0 = no escape character.
  static void SetEscapeChar(char16_t c);
  static void EnableComments(bool on);
  static void SetSkipBlanks(bool on);
  // What SplitLines answers for an empty text: the compiler accepts it (true,
  // no lines, the default), the assembler refuses it (false).
  static void SetAcceptEmptyText(bool accept);
  // Back to the initial state: no delimiters, no markers, no escape
  // character, comments and blank skipping off, empty text accepted.
  static void ResetSettings();

  static CWStringList& GetDelimiters();
  static const CWString& GetLineCommentMark();
  static const CWString& GetBlockCommentStart();
  static const CWString& GetBlockCommentEnd();
  static char16_t GetEscapeChar();
  static bool CommentsEnabled();
  static bool SkipBlanks();
  static bool AcceptsEmptyText();

  // --- Virtual operations (slot order after FreeItem) ---------------------
  // Destroys a line.
  void FreeItem(void* item) override;
  // Exact equality of the word with the shared marker.
  virtual bool IsLineComment(const CWString& word);
  virtual bool IsBlockCommentStart(const CWString& word);
  virtual bool IsBlockCommentEnd(const CWString& word);
  // Whether the delimiter opens a quoted literal, and the delimiter that
  // closes it. Inside a literal (up to its close on the same line, escaped
  // closes skipped) comment marks are text. None by default.
  virtual bool OpensLiteral(const CWString& word, CWString& close);
  // Makes an empty line; nullptr when out of memory.
  virtual CWStringLine* NewLine();
  // Position of the earliest delimiter at or after start and the delimiter
  // found; the text length and an empty delimiter when there is none.
  virtual int32_t FindDelimiter(const CWString& text, int32_t start, CWString& delimiter);
  // True for exactly one tab, LF, CR or space.
  virtual bool IsBlank(const CWString& word);

  // --- Reading ------------------------------------------------------------
  // Reads the file, stores its path and splits its text into lines. False
  // when the file cannot be read or a line cannot be made.
  bool LoadFile(const CWString& path);
  // Splits text into lines at LF, CR LF or a lone CR and each line into words.
  bool SplitLines(const CWString& text);
  // The same split one line at a time, for a reader that consumes each line
  // before the next: BeginLines keeps the text (false where SplitLines would
  // refuse it), and every NextLine frees the line before and makes the next
  // one that holds a word, as SplitLines would have appended it. NextLine
  // answers nullptr at the end of the text, and also when a line cannot be
  // made (LinesFailed tells).
  bool BeginLines(const CWString& text);
  CWStringLine* NextLine();
  bool LinesFailed() const { return m_linesFailed; }
  // Where the line NextLine cut last begins in the text given to
  // BeginLines (an offset in UTF-16 units).
  int32_t LineStart() const { return m_lineStart; }
  // For a reader that took raw text past the current line itself (a block
  // with lexical rules of its own): the next line is cut from text at
  // offset on, numbered lineNumber, its first word at display column
  // `column`; block-comment state starts afresh.
  void ResumeLines(const CWString& text, int32_t offset, int32_t lineNumber, int32_t column);
  // Cuts one line into words and appends it when it holds a word.
  bool TokenizeLine(const CWString& text);
  // Appends a word to a line unless it is a lone CR or (with blank skipping)
  // a blank. False when the word cannot be made.
  bool AddWord(CWStringLine* line, const CWString& word, int32_t column);
  // 4 per tab, 1 per other character.
  static int32_t GetDisplayWidth(const CWString& text);

  CWStringLine* GetCurrent() const { return static_cast<CWStringLine*>(CLinkOper::GetCurrent()); }
  const CWString& GetPath() const { return m_path; }
  void SetPath(const CWString& path) { m_path = path; }
  bool InBlockComment() const { return m_inBlockComment; }
  int32_t GetLineCounter() const { return m_lineCounter; }

 protected:
  CWString m_path;
  bool m_inBlockComment = false;
  int32_t m_lineCounter = 0;
  bool m_oneColumn = true;  // every character but a tab counts one column

 private:
  // Cuts the next line of m_text; false at the end or when it fails.
  bool TokenizeNextTextLine();
  // The word text[start, start + count): a word met before in this text
  // shares the earlier word's buffer, so a text's many repeated names and
  // keywords take one buffer each.
  CWString InternWord(const CWString& text, int32_t start, int32_t count);
  bool GrowWords();
  void ClearWords();
  // The words met so far in the text: an open-addressing table (a power of
  // two of slots, at most half of them used); an empty word is a free slot.
  struct WordSlot {
    uint32_t hash = 0;
    CWString word;
  };
  std::vector<WordSlot> m_words;
  size_t m_wordCount = 0;
  CWString m_text;          // the text being split line by line
  int32_t m_textPos = 0;    // start of the next line
  int32_t m_lineStart = 0;  // start of the line cut last
  int32_t m_nextColumn = 1; // display column of the next line's first character
  bool m_textDone = true;
  bool m_linesFailed = false;
};

// Reads a whole file given by its UTF-16 path and converts it from the
// system code page (the text ends at the first NUL byte). False when the
// file cannot be opened or read.
bool ReadWideTextFile(const CWString& path, CWString& text);

// --- Token list ---------------------------------------------------------------

// Token codes the token list knows: the compiler's end token ';', the
// assembler's end of statement, and the braces.
constexpr int32_t kZmlEndTokenCode = 8317;
constexpr int32_t kZasmEndTokenCode = 4097;
constexpr int32_t kOpenBraceCode = 8302;
constexpr int32_t kCloseBraceCode = 8303;

struct CLexWord {
  CWString text;
  int32_t fileIndex = 0;  // the file's place in the program's list of files
  int32_t line = 0;
  int32_t column = 0;
  int32_t code = 0;
  ZT_POOLED_CLASS
};

class CLexWordList : public CLinkOper {
 public:
  CLexWordList() = default;
  ~CLexWordList();

  // Releases a word's text and deletes it.
  void FreeItem(void* item) override;

  // Append a new word (text shared); the new word, nullptr when out of memory.
  CLexWord* Add(const CWString& text, int32_t fileIndex, int32_t line, int32_t column,
                int32_t code);
  CLexWord* AddCopy(const CLexWord& word);
  // A word with empty text ending the list or a statement: the compiler
  // passes kZmlEndTokenCode (AddSemicolon), the assembler kZasmEndTokenCode.
  CLexWord* AddEndToken(int32_t code, int32_t line, int32_t column, int32_t fileIndex);
  CLexWord* AddSemicolon(int32_t line, int32_t column, int32_t fileIndex) {
    return AddEndToken(kZmlEndTokenCode, line, column, fileIndex);
  }

  // The word at the cursor, nullptr at the end.
  CLexWord* GetCurrent() const { return static_cast<CLexWord*>(CLinkOper::GetCurrent()); }
  // peek: the word after the cursor, cursor unmoved. Otherwise the cursor
  // moves on and the new current word is answered. nullptr at the end.
  CLexWord* Next(bool peek);

  // Pushes the cursor node; RestoreCursor pops it and makes it the cursor,
  // or with discard only drops it. Restoring with nothing saved does nothing.
  void SaveCursor();
  void RestoreCursor(bool discard);
  int GetSavedDepth() const { return m_saved.GetDepth(); }

  // From the cursor (included) to the first word with the code, cursor on
  // it. With stopAtEnd the search fails at a kZasmEndTokenCode word. False at
  // the end of the list.
  bool FindCode(int32_t code, bool stopAtEnd);
  bool SeekOpenBrace() { return FindCode(kOpenBraceCode, false); }
  // From the cursor (placed after the opening word) to the close code that
  // ends the current level, nesting counted. A stop code of 0 or more ends
  // the walk with false when met; false at the end of the list.
  bool SkipToClose(int32_t openCode, int32_t closeCode, int32_t stopCode);
  bool SkipToCloseBrace() { return SkipToClose(kOpenBraceCode, kCloseBraceCode, -1); }

  // Removes every word and every saved cursor.
  void Clear();

  // Appends a word made with new, which the list then owns (a word moved
  // from another list). nullptr, with the word deleted, when out of memory.
  CLexWord* AppendWord(CLexWord* word);

 private:

  CCommonStack m_saved;  // saved cursor nodes
};
