// The macro and include pass: turns the lexed lines of the main source
// (and of every file it includes) into the one flat token list the
// statement parser reads. It groups lines into statements (line
// continuation with "..."/"…", blocks between "|--"/"﹉" and "--|"/"﹍"),
// defines, undefines and expands macros, includes text files, records
// library references, joins literals, type names, radix and fractional
// numbers, drops blanks and ends every statement with token 4097. It also
// counts the "{" tokens into the context's scope counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/includestatement.h"
#include "foundation/tokenizer.h"
#include "zasm/context.h"

// The folder of the assembler program (without a trailing separator); the
// include forms that begin with "*" resolve under its "Include" and "lib"
// folders. The driver sets it before the pass runs; unset, the running
// program's folder is used.
void SetZasmProgramFolder(const std::u16string* folder);
std::u16string ZasmProgramFolder();

class CZasmMacroPass {
 public:
  // Passes over one statement while macro references keep expanding; a
  // macro that names itself is refused beyond it.
  static constexpr int kMaxExpansionPasses = 64;
  // Most tokens one statement may grow to by expansion.
  static constexpr int kMaxStatementTokens = 1 << 16;
  // Deepest nesting of included text files.
  static constexpr int kMaxIncludeDepth = 64;

  explicit CZasmMacroPass(CAsmContext& context) : m_ctx(context) {}

  // Processes the main source into the list; problems become entries of
  // the context's error list. Releases the lines of every lexed file
  // afterwards (paths and file indexes stay).
  void Run(CZASMLex* main, CLexWordList& out);
  // When set, every text file an include statement names is appended to
  // it (resolved, whether or not it can be read), in the order met.
  void SetIncludeLog(std::vector<std::u16string>* log) { m_includeLog = log; }

 private:
  void ProcessFile(CZASMLex* lexer, CLexWordList& out);
  // False when the statement failed in a way that abandons its file.
  bool ProcessStatement(CLexWordList& statement, int& state, CLexWordList& out);
  bool DefineMacro(CLexWordList& statement, bool afterKeyword);
  bool UndefineMacro(CLexWordList& statement, bool afterKeyword);
  bool Rebuild(CLexWordList& in, CLexWordList& out, const CLexWord** expanded);
  bool ReadLiteral(CLinkNode*& node, CLexWordList& out);
  bool ExpandMacro(CMacroEntry* macro, const CLexWord* name, CLinkNode*& node, CLexWordList& out);
  bool Emit(CLexWordList& statement, CLexWordList& out);
  void PathStatement(const IncludeStatement& statement, CLexWordList& out);
  void IncludeText(const IncludeStatement& statement, CLexWordList& out);
  void LibraryReference(const IncludeStatement& statement, CLexWordList& out);
  bool ResolvePath(const IncludeStatement& statement, CWString& path);
  int32_t Classify(CLexWord* word);
  void Record(int32_t code, const CLexWord* token);

  CAsmContext& m_ctx;
  CMacroTable m_macros;
  int32_t m_file = -1;
  CWStringList m_included;
  CWString m_includeFolder;
  CWString m_libraryFolder;
  int m_depth = 0;
  std::vector<std::u16string>* m_includeLog = nullptr;
};

// What sources include, read as an assembly reads them (this pass itself:
// comments, line ends, statements over lines, macros, each file once), for
// a program that asks about many sources with one language file.
class CZasmIncludeReader {
 public:
  // Loads the language file as an assembly loads it; false when it cannot.
  bool LoadLanguageFile(const CWString& path);
  // Appends the text files the source's include statements name (resolved
  // against programFolder's Include folder or the including file's folder,
  // whether or not they can be read), in the order met. False when the
  // source cannot be read.
  bool ReadIncludes(const CWString& source, const std::u16string& programFolder,
                    std::vector<std::u16string>& includes);

 private:
  CAsmContext m_ctx;
};
