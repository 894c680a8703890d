// Internal state of the script reader, shared by its preprocessor
// (reader.cpp), statement parser (statements.cpp) and file resources
// (files.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <functional>
#include <unordered_map>

#include "dlgsmith/script/reader.h"

namespace dlg {

class Resource;
struct HeaderReading;

struct ObjectMacro {
  std::u16string body;
  bool includePath = false;
  std::u16string file;
  // Whether the body holds the word "defined": -1 until a condition asks.
  int8_t namesDefined = -1;
};
struct FunctionMacro {
  std::vector<std::u16string> params;
  std::u16string body;
};

// A read position in some text, with the line counter it advances.
struct Cursor {
  std::u16string_view text;
  size_t pos = 0;
  int32_t* line = nullptr;  // null: lines are not counted
  char16_t Peek(size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : 0; }
  bool AtEnd() const { return pos >= text.size(); }
  void NewLine() const {
    if (line) ++*line;
  }
};

// Thrown to unwind a read; the error text is already set.
struct ScriptFailure {};

enum Pending { kPendingEnd = -1, kPendingEndif = 0, kPendingElif = 1, kPendingElse = 2 };

class ScriptReader {
 public:
  static ScriptReader& Get();
  struct IncludedStatements;

  // --- Files ---
  void Reset();
  void DefineBuiltIns();
  void BuildIncludeSearchPath();
  bool ParseRcScript(const std::u16string& path, bool isMain, char16_t openChar, char16_t closeChar);

  // --- Phases 1 and 2 ---
  bool StripComments(std::u16string& text);
  // Runs until the end of the text or a directive that closes a section.
  void Preprocess(Cursor& c, std::u16string* out, bool skip);
  void ExpandIdentifier(Cursor& c, std::u16string& out, bool record, const std::vector<std::u16string>* params,
                        const std::vector<std::u16string>* args);
  void ExpandText(std::u16string_view text, std::u16string& out, bool record,
                  const std::vector<std::u16string>* params, const std::vector<std::u16string>* args);
  void Define(Cursor& c);
  // Define, recording the definition's place in the resource header.
  void RecordDefinition(Cursor& c, size_t lineBegin, size_t hash);
  void Conditional(Cursor& c, std::u16string* out, bool skip, bool cond);
  uint32_t EvaluateLine(const std::u16string& expr);
  // Reads an included file; the code page it leaves in force holds for
  // the text after the cursor's line.
  void Include(Cursor& c, const std::u16string& rest, std::u16string* out);
  void CopyRawString(Cursor& c, std::u16string& out);
  void AddDefinition(const std::u16string& name, std::u16string body);
  // Counts a macro's body towards the limit of one outermost macro use.
  void CountMacroWork(const std::u16string& name, size_t bodySize);
  // Counts the use of a worked-out expansion or value: the work it stands
  // for towards the limit of one use, what it costs now towards the read's.
  void CountMemoUse(const std::u16string& name, size_t work, size_t cost);
  // A name a macro's expansion or value looked up (defined or not): a new
  // definition of it (or #undef) makes that expansion and value stale.
  void NoteLookup(const std::u16string& name);
  // Drops what was worked out from a name's definition: the name's own
  // expansion and values, and those of every macro that read it.
  void ForgetMemos(const std::u16string& name);
  // The expansion of an object-like macro's body, worked out once while the
  // definitions it reads stand.
  struct ExpansionMemo;
  const ExpansionMemo& ObjectExpansion(const std::u16string& name, const std::u16string& body);
  // Works out the expansions of the macros a body reads (and those they
  // read) that have none yet, each after those it reads.
  void WorkOutReadMacros(const std::u16string& name, std::u16string_view body);
  bool workingOut = false;
  // Set when an expansion put in the text a value kept for a chain.
  bool keptValueUsed = false;  // set while WorkOutReadMacros works out what it found
  // A condition's text with its macros expanded in place; the operand of
  // `defined` stays as written.
  void ExpandCondition(std::u16string_view text, std::u16string& out);
  // The value of a body (or any expression) with its macros expanded in
  // place; unknown names fail.
  // expanded: the text holds no macros left to expand.
  ExpressionResult EvaluateExpanded(std::u16string_view text, bool expanded = false);
  // The value of an object-like macro, from the expansion its use worked
  // out when there is one.
  ExpressionResult MacroValue(const std::u16string& name, const std::u16string& body);
  ExpressionResult EvaluateQuietly(const std::u16string& text);
  // Puts the arguments in a function-like macro's body: an operand of # or
  // ## as written (raw), any other use expanded.
  void SubstituteParams(std::u16string_view body, const std::vector<std::u16string>& params,
                        const std::vector<std::u16string>& raw, const std::vector<std::u16string>& expanded,
                        std::u16string& out);

  // --- Expressions ---
  uint32_t Evaluate(Cursor& c, bool style, uint32_t* removed);
  bool IsExpressionStart(const Cursor& c);
  bool TakeOperator(Cursor& c, std::u16string_view op, std::u16string_view notFollowedBy);
  uint32_t EvalConditional(Cursor& c);
  uint32_t EvalBinary(Cursor& c, int level);
  uint32_t EvalUnary(Cursor& c);
  uint32_t EvalUnaryNested(Cursor& c);
  uint32_t EvalPrimary(Cursor& c);

  // --- Lexical routines ---
  void SkipSpace(Cursor& c);
  void SkipBlanks(Cursor& c);  // blanks and tabs only
  uint32_t ParseNumber(Cursor& c);
  void ExpectChar(Cursor& c, char16_t ch);
  bool IsWord(const Cursor& c, std::u16string_view word);  // any case, whole word
  bool TakeWord(Cursor& c, std::u16string_view word);      // skips space first
  void ExpectBegin(Cursor& c);
  bool AtEnd(Cursor& c);  // END or } (skips space first)
  void ExpectEnd(Cursor& c);
  std::u16string ScanIdentifier(Cursor& c);
  // wide: set when the literal (or one of the literals joined to it) was
  // written L"...".
  std::u16string ReadStringLiteral(Cursor& c, bool escapes, bool* wide = nullptr);
  std::u16string CopyScriptString(Cursor& c, bool keepQuotes, std::u16string* raw, bool* wide = nullptr);
  void SkipComma(Cursor& c);
  void ParseLanguageStatements(Cursor& c);

  [[noreturn]] void Fail(std::u16string text);
  [[noreturn]] void FailUnexpected(char16_t ch);
  [[noreturn]] void FailExpected(char16_t ch);

  // --- Phase 3 ---
  // The statements of a file's preprocessed text; the files it includes
  // are read where their #include stands.
  void ParseStatements(std::u16string_view text, std::vector<IncludedStatements>& included);
  // After a successful read: names of resources whose name was taken.
  void FinishStatements();

  // State.
  std::map<std::u16string, ObjectMacro> macros;
  std::map<std::u16string, FunctionMacro> functions;
  // Macro expansions and values worked out while their definitions stand,
  // so that a macro used again (an ID defined as the one before it plus
  // one, thousands deep) costs its text, not its whole chain again. A
  // constant expression in parentheses is kept as its value in
  // parentheses: an expression reads it as the same number.
  struct ExpansionMemo {
    std::u16string text;
    // Where macros start in text (as expansions holds them, from 0).
    std::vector<std::pair<size_t, const std::u16string*>> records;
    size_t work = 0;  // the macro work the expansion stands for
    bool valueForm = false;  // text holds the value kept for a constant chain
  };
  struct ValueMemo {
    uint32_t value = 0;
    size_t work = 0;
  };
  std::unordered_map<std::u16string, ExpansionMemo> expansionMemos;
  std::unordered_map<std::u16string, ValueMemo> valueMemos[2];  // outside and in #if lines
  // For each name: the macros whose memos looked it up.
  std::unordered_map<std::u16string, std::vector<std::u16string>> memoReaders;
  // The names looked up by each memo being worked out, innermost last.
  std::vector<std::vector<std::u16string>> memoLookups;
  // The macro work counted so far (never reset): a memo's work is the
  // difference.
  size_t macroWorkCounted = 0;
  // Where each macro expansion starts in the preprocessed text, and the
  // macro's name: one shared copy per name (expansionNames), not one per
  // expansion.
  std::vector<std::pair<size_t, const std::u16string*>> expansions;
  std::set<std::u16string, std::less<>> expansionNames;
  std::vector<std::u16string> searchList;
  std::u16string currentPath, currentFolder;
  int32_t line = 1;
  ScriptError error;
  bool errorSet = false;
  bool errorReported = false;
  int phase = 0;
  int pending = kPendingEnd;
  int depth = 0;
  bool includePathFlag = false;
  std::set<std::u16string> active;       // macros being expanded or evaluated
  std::vector<std::u16string> openFiles;  // files being read (include cycles)
  // Every file the read took, and every place an include was looked for
  // before its file was found, full paths, in order.
  std::vector<std::u16string> filesRead;
  int nesting = 0;                        // expansion and evaluation depth
  int conditionalDepth = 0;               // #if sections open
  int argumentDepth = 0;                  // arguments of function-like macros being expanded
  size_t macroWork = 0;                   // characters of the current outermost macro use
  std::u16string macroWorkRoot;           // that macro
  size_t totalMacroWork = 0;              // characters of every macro use of the read
  size_t macroWorkAllowance = 0;          // what the read may spend (grows with the text read)
  bool preprocessing = false;             // `defined` and unknown names as 0
  bool styleMode = false;                 // NOT allowed
  bool notActive = false;                 // inside the operand of NOT
  uint32_t removedBits = 0;
  // While the resource header is read: where its definitions, outermost
  // conditional sections and comment lines go, and the conditional depth
  // at its start.
  HeaderReading* headerReading = nullptr;
  int headerBase = 0;
  // While a header the resource header includes is read (at any depth):
  // the resource header's reading, which records the names defined there.
  HeaderReading* headerIncludes = nullptr;
  // Defines as Define does, and records an object-like macro's name and
  // file in headerIncludes.
  void RecordIncludedDefinition(Cursor& c);
  // The bodies of the header's definitions, as they are recorded.
  std::vector<std::u16string> headerBodies;
  // Gives each recorded definition the value its body has at the end of
  // the header.
  void FinishHeaderValues();
  // Reads a header's text alone, as an include of the script would.
  bool ReadHeaderText(std::u16string text, HeaderReading& reading);
  // The file being read, for a "#pragma code_page" that names another code
  // page than its text was decoded in: its bytes (kept only when it has
  // such a line; fileBytesStore is where they are read again when an
  // included file leaves another code page in force), its text, the code
  // page of the bytes not yet read (0: a UTF-16 file, whose pragmas change
  // nothing), and where the preprocessed text enters each code page
  // (position, code page).
  const std::string* fileBytes = nullptr;
  std::string* fileBytesStore = nullptr;
  std::u16string* fileText = nullptr;
  uint32_t fileCodePage = 0;
  std::vector<std::pair<size_t, uint32_t>> sectionCodePages;
  // The code page the compilers read the file in at the cursor: the one in
  // force where it began (the including file's at its #include; for the
  // main script the one a script naming none is read in), then that of
  // each live "#pragma code_page", in this file or one it includes (the
  // compilers keep an included file's last one in force after it). 0 in a
  // UTF-16 file.
  uint32_t codePageInForce = 0;
  // The code page in force at the end of the file read last.
  uint32_t includedEndCodePage = 0;
  // Live "#pragma code_page" lines read so far, at every include depth.
  size_t livePragmas = 0;
  // A script file's statements are read where its #include stands among
  // the including file's statements, as the compilers read them: in the
  // language in force there, and what they set (a LANGUAGE statement
  // outside a resource) stays in force after it. Until then an included
  // file waits with what its statements need: its preprocessed text, its
  // macro expansions and code-page sections, its path and folder, and the
  // files it includes in turn. A file that is no script (a C header) has
  // no statements, only the files it includes.
  struct IncludedStatements {
    size_t pos = 0;  // where the including file's preprocessed text reaches its #include
    std::u16string text;
    std::vector<std::pair<size_t, const std::u16string*>> expansions;
    std::vector<std::pair<size_t, uint32_t>> sections;
    std::vector<IncludedStatements> included;
    std::u16string path, folder;
  };
  // The files the file being read includes, in the order of their #include.
  std::vector<IncludedStatements> includedStatements;
  // The file read last, until its #include takes its place.
  std::unique_ptr<IncludedStatements> includedLast;
  // Reads an included file's statements (and those of the files it
  // includes) where its #include stands.
  void ParseIncludedStatements(IncludedStatements& file);
  // One LANGUAGE statement, if one stands at the cursor (after space).
  bool ParseLanguageStatement(Cursor& c);
  // Set while the file's text is decoded in the code page of a pragma the
  // preprocessor has not yet reached live (ScriptCodePagePragma's), which
  // only happens where the bytes before that pragma are 7-bit: they read
  // the same in every code page.
  bool provisionalPragma = false;
  // The line of the file's first pragma as ScriptCodePagePragma finds it
  // (it gave the document its code page) until the preprocessor reaches
  // it; 0 after that or without one.
  int32_t scannedPragmaLine = 0;
  // A "#pragma" line outside skipped sections: a code page from there on,
  // the rest of the file decoded again in it.
  void Pragma(Cursor& c, const std::u16string& rest, std::u16string* out);
  // A "#pragma" line in a skipped section: where it is the one the file's
  // code page was taken from, the file names none there after all.
  void DeadPragma(Cursor& c, const std::u16string& rest, int32_t directiveLine);
  // The compilers read the file's text after the cursor's line in another
  // code page: a section starts there, and the text is decoded again.
  void EnterCodePage(Cursor& c, uint32_t codePage, std::u16string* out);
  // The file's bytes after the line the cursor ends, in fileCodePage.
  void DecodeRestAgain(Cursor& c);
  // Phase 3: the code page of the section a position of the preprocessed
  // text lies in (0: the document's).
  uint32_t SectionCodePageAt(size_t pos) const;
  // Phase 3: the string IDs each string table holds, kept for the whole
  // read (every file's STRINGTABLE statements add to the same tables).
  std::map<const void*, std::set<uint16_t>> usedStrings;
  // Phase 3: the macro whose expansion starts at a position of the
  // preprocessed text (the first one recorded there), or null. Looks up
  // expansions, which ParseStatements puts in position order.
  const std::u16string* MacroAt(size_t pos) const;
};

// Statement helpers in files.cpp: the resources kept in files.
void ParseFileStatement(ScriptReader& r, Cursor& c, const std::u16string& typeWord, uint32_t typeNumber,
                        bool typeIsNumber, const std::u16string& name, bool nameIsString, int32_t value,
                        bool typeQuoted = false);

// Registers a resource name (kind and language in effect) or, when taken,
// gives the resource the first free default name.
void NameResource(Resource& resource, const std::u16string& name, bool nameIsString, int32_t value);

}  // namespace dlg
