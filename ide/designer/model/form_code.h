// The companion code as ZML reads it: ZML's lexer cuts the text, ZML's
// language file names the keywords, and the include files ZML ships name
// the types, functions and macros every companion's program already has.
// The merge finds its functions with it, and the properties pane checks
// handler names against it, so that the designer never writes code ZML
// reads differently.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/hashtable.h"

class CZmlIncludeReader;

class CFormCodeWords {
 public:
  CFormCodeWords();
  ~CFormCodeWords();
  CFormCodeWords(const CFormCodeWords&) = delete;
  CFormCodeWords& operator=(const CFormCodeWords&) = delete;

  // Loads ZML's language file (and what it includes); false when it cannot
  // be read or does not spell the function keyword as the companion code
  // does ("函数").
  bool LoadLanguageFile(const std::u16string& path);
  // Adds the names an include file declares at its top level (type
  // aliases, structures, functions, macros), with the files it includes as
  // ZML reads them; false when one cannot be read. Needs the language file
  // first.
  bool LoadIncludeFile(const std::u16string& path);
  // Both from ZML's folder: language\default.zic and Include\windows.zmh.
  bool LoadFromZmlFolder(const std::u16string& zmlFolder);

  // The text files a source file includes, directly or through another, as
  // ZML's preprocessor reads its include statements (a "<*name>" from the
  // Include folder of ZML's folder, the folder of the language file's
  // folder), in the order met, whether or not they can be read; false when
  // the source itself cannot be read.
  bool IncludedFiles(const std::u16string& source, std::vector<std::u16string>& files) const;

  bool Ready() const { return ready_; }
  const std::u16string& LanguageFile() const { return languageFile_; }
  // The token code ZML gives the word (0 for a name).
  int32_t Classify(const std::u16string& word) const;
  const std::set<std::u16string>& Declared() const { return declared_; }
  const CInterCodeTable& Keywords() const { return keywords_; }

 private:
  CInterCodeTable keywords_;
  std::unique_ptr<CZmlIncludeReader> includeReader_;
  std::u16string zmlFolder_;
  std::set<std::u16string> declared_;
  std::u16string languageFile_;
  bool ready_ = false;
};

// One significant word of the code: its text, ZML's token code, where it
// starts in the text and its line (from 1).
struct FormCodeWord {
  std::u16string text;
  int32_t code = 0;
  size_t offset = 0;
  int32_t line = 0;
};

// The words of the text as ZML's lexer cuts them: blanks, line ends and
// comments dropped (a comment is what ZML takes as one, inside a quoted text
// too). False when a line cannot be cut.
// *inComment (when given) tells whether the text ends inside a block comment.
bool CutFormCode(const std::u16string& text, const CFormCodeWords& words, std::vector<FormCodeWord>& out,
                 bool* inComment = nullptr);

// A function of the code at its top level: the name after the function
// keyword (and a calling convention), and the text it takes: from the start
// of its first line (when only blanks are before the keyword) to the end of
// the line of its closing brace (when only blanks follow it).
struct FormCodeFunction {
  std::u16string name;
  size_t begin = 0;
  size_t end = 0;
  size_t bodyEnd = 0;  // just past the closing brace
};
// The functions of the code with bodies, in order. A brace that is not
// closed ends the search: the text from it on is the user's. *open (when
// given) tells whether the text ends inside a brace or a block comment,
// holds a NUL (ZML reads no further) or cannot be cut: text added after it
// would not be read as functions.
std::vector<FormCodeFunction> FindFormCodeFunctions(const std::u16string& text, const CFormCodeWords& words,
                                                    bool* open = nullptr);

// The name of the function the merge writes and the one the companion code
// calls for each handler; neither can be a handler's name.
extern const char16_t kFormRegistrationFunction[];
extern const char16_t kFormRegisterCall[];
// The comment a save puts after a registration line of the user's that
// registers a function the form has taken as a handler: the line is the
// user's and stays when the handler goes.
extern const char16_t kFormUserRegistrationMark[];

// Why the name cannot be a handler's (a function of the companion code);
// empty when it can: one word of ZML's that is a name (not a keyword, an
// operator or a number, not starting with a digit), not a name the shipped
// include files declare, not one of the merge's own functions, and writable
// in GBK.
std::u16string FormHandlerNameFault(const std::u16string& name, const CFormCodeWords& words);

// A file the companion includes (directly or through another), as ZML's
// preprocessor finds it: its path, its text as ZML reads it (the system code
// page), or why it could not be read.
struct CompanionInclude {
  std::u16string path;
  std::u16string text;
  std::u16string unreadable;  // empty when read
};
// The files the companion file at companionPath includes, in the order ZML
// meets them (none when it cannot be read).
std::vector<CompanionInclude> CompanionIncludedFiles(const std::u16string& companionPath,
                                                     const CFormCodeWords& words);

// The names a companion text declares as ZML reads it, with the files the
// companion file includes (CompanionIncludedFiles):
// macros, global variables and arrays, structures and other types,
// enumerations' members (not a structure's own), form description blocks,
// functions (an extern block's declarations too), and the locals (a loop
// header's too) and labels of function bodies
// (ZML declares every function before it reads a body, and a local or a
// label cannot take a name declared before it). A handler of that name
// would be a second definition or break a body: the companion would no
// longer compile. An included file that cannot be read goes to *unreadable
// (its path and why), when given.
std::set<std::u16string> CompanionDeclarations(const std::u16string& text, const std::u16string& companionPath,
                                               const CFormCodeWords& words,
                                               std::vector<CompanionInclude>* unreadable = nullptr);

// Where the code uses the name as a word of its own, as ZML reads it (not
// in a comment, a quoted text or a form block's body): the offsets of
// each use, its declarations among them.
std::vector<size_t> FormCodeNameUses(const std::u16string& text, const std::u16string& name,
                                     const CFormCodeWords& words);

// Whether a file the companion file includes (CompanionIncludedFiles) uses
// the name as a word of its own (FormCodeNameUses); a file that cannot be
// read counts as using it (what it holds is not known).
bool CompanionIncludesUse(const std::vector<CompanionInclude>& includes, const std::u16string& name,
                          const CFormCodeWords& words);
// The same for the files the companion file at companionPath includes (the
// text itself is the companion's, whose own uses do not count).
bool CompanionIncludesUse(const std::u16string& text, const std::u16string& companionPath,
                          const std::u16string& name, const CFormCodeWords& words);

// The name of a handler's first parameter (the address of the window or
// control that owns the event): the owner's name and "地址", unless ZML
// reads that as a keyword or the include files declare it (an object named
// 取 would give 取地址); then the first of owner + "_地址", "地址_" + owner
// and "对象地址" + a number that ZML takes as a free name. Without words
// (null or not ready) the plain name.
std::u16string FormHandlerParameterName(const std::u16string& owner, const CFormCodeWords* words);

// The words for the running program: loaded once from the ZML folder set
// last (the IDE sets the one its options name); nullptr until a folder is
// set. A vocabulary that did not load is answered too (Ready() false).
void SetFormCodeZmlFolder(const std::u16string& zmlFolder);
const CFormCodeWords* FormCodeWordsOfProgram();
