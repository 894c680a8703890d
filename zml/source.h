// The source reader and preprocessor: turns the main source file and every
// file it includes into one flat token list. Logical lines (joined by a
// trailing "...") go through the line processor, which handles macro
// definitions and references, character and string literals, directives
// and floating-point numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/includestatement.h"
#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "zml/lexer.h"

class CSourceContext {
 public:
  // Passes over one logical line while macro references keep expanding;
  // beyond it the line is refused (a macro that names itself).
  static constexpr int kMaxExpansionPasses = 64;
  // Most tokens one logical line may grow to by macro expansion.
  static constexpr int kMaxExpandedTokens = 1 << 16;
  // Deepest nesting of included text files.
  static constexpr int kMaxIncludeDepth = 64;

  CSourceContext();
  ~CSourceContext();
  CSourceContext(const CSourceContext&) = delete;
  CSourceContext& operator=(const CSourceContext&) = delete;

  CInterCodeTable& Keywords() { return m_keywords; }
  const CInterCodeTable& Keywords() const { return m_keywords; }
  // The table words are classified by (see ShareKeywords).
  const CInterCodeTable& ClassifyingKeywords() const { return *m_keywordTable; }
  CZMLLexList& Lexers() { return m_lexers; }
  CMacroTable& Macros() { return m_macros; }
  const CWString& IncludeFolder() const { return m_includeFolder; }
  const CWString& LibraryFolder() const { return m_libraryFolder; }
  int32_t CurrentFileIndex() const { return m_currentFile; }

  // Include folder "<program folder>\Include\", library folder
  // "<program folder>\lib\", and the tokenizer settings for sources.
  void SetFolders(const std::u16string& programFolder);
  // Sets the two folders directly (tests).
  void SetFolderPaths(const CWString& includeFolder, const CWString& libraryFolder);

  // When set, every text file an include statement names is appended to
  // it (resolved, whether or not it can be read), in the order met.
  void SetIncludeLog(std::vector<std::u16string>* log) { m_includeLog = log; }
  // Classifies words by another context's keyword table (nullptr: its own).
  void ShareKeywords(const CInterCodeTable* keywords) { m_keywordTable = keywords ? keywords : &m_keywords; }

  // Reads and preprocesses the main source into the list; false on failure
  // (messages recorded).
  bool ReadSource(const CWString& path, CLexWordList& list);
  CZMLLex* LoadLexer(const CWString& path);
  CZMLLex* FindLexer(const CWString& path);
  bool Preprocess(CZMLLex* lexer, CLexWordList& list);
  // One logical line; `state` is the macro-block state (0 normal, 1/2 after
  // the definition/removal keyword alone, 3/4 inside a definition/removal
  // block).
  bool ProcessLine(CLexWordList& list, CZMLLex* lexer, CLexWordList& line, int32_t& state);
  bool DefineMacro(CLexWordList& line, bool withKeyword);
  bool UndefineMacro(CLexWordList& line, bool withKeyword);
  // 1 consumed, 0 not an escape, -1 error (203 recorded).
  int ApplyEscape(bool escaped, CLexWord* word, CWString& text);
  // An include or library statement (the list is where a library goes).
  bool Directive(const IncludeStatement& statement, CLexWordList& list);
  bool IncludeText(const IncludeStatement& statement, CLexWordList& list);
  void IncludeLibrary(const IncludeStatement& statement, CLexWordList& list);
  bool ResolveDirectivePath(const IncludeStatement& statement, CWString& out);
  bool IsIncluded(const CWString& path);
  // The path of the file at that index; false and empty for -1 or beyond.
  bool GetFileName(int32_t index, CWString& path);
  void EndPreprocess();

 private:
  int32_t IndexOfLexer(CZMLLex* lexer);
  int32_t ClassifyCode(CLexWord* word);
  // Expands the macro references of one pass; *expanded is the first macro
  // word expanded (nullptr when none was).
  bool ExpandLine(CLexWordList& line, CLexWordList& out, CLexWord** expanded);
  bool ReadLiteral(CLexWordList& line, CLinkNode*& node, CLexWordList& out);
  bool ExpandMacro(CMacroEntry* macro, CLexWord* word, CLinkNode*& node, CLexWordList& out);
  void AppendFinished(CLexWordList& expansion, CLexWordList& list);
  void Record(int32_t code, const CLexWord* word);

  CInterCodeTable m_keywords;
  const CInterCodeTable* m_keywordTable = &m_keywords;
  std::vector<std::u16string>* m_includeLog = nullptr;
  CZMLLexList m_lexers;
  CMacroTable m_macros;
  int32_t m_currentFile = -1;
  CWStringList m_included;
  CWString m_includeFolder;
  CWString m_libraryFolder;
  int m_includeDepth = 0;
};

// True when the word's text is "...".
bool IsEllipsis(const CWString& text);
// Tokens of the line whose code is neither space nor tab.
int CountSignificantTokens(CLexWordList& line);
// 16470 or 0x100001 when the first non-blank word has that code, else 0.
int32_t FirstDirectiveCode(CLexWordList& line);
// True when the non-blank words are exactly one word with that code; the
// first non-blank word is handed out either way.
bool IsSingleToken(CLexWordList& line, int32_t code, CLexWord** first);

// What sources include, read as a compile reads them (the preprocessor
// itself: comments, line ends, macro blocks and expansions, each file once),
// for a program that asks about many sources with one language file.
class CZmlIncludeReader {
 public:
  // Loads the language file as a compile loads it; false when it cannot.
  bool LoadLanguageFile(const CWString& path);
  // Appends the text files the source's include statements name (resolved
  // against programFolder's Include folder or the including file's folder,
  // whether or not they can be read), in the order met. False when the
  // source cannot be read whole (a compile of it fails).
  bool ReadIncludes(const CWString& source, const std::u16string& programFolder,
                    std::vector<std::u16string>& includes);

 private:
  CInterCodeTable m_keywords;
};
