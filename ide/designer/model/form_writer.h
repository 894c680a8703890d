// The form description writer (.zfl) and the companion event code (.zmh).
//
// The writer works on a small description of the form: its windows in
// order, each with its controls in canvas order and their titles. The
// designer's canvas objects and the form library's parse tree are both
// turned into this description, so that one writer serves both.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_nodes.h"

struct FormControlEntry {
  const CControlNode* node = nullptr;
  const char16_t* title = nullptr;  // the kind's toolbox caption; null: that of the kind table
  std::vector<FormControlEntry> children;  // written as nested control blocks
};

struct FormWindowEntry {
  const CWndNode* node = nullptr;
  std::vector<FormControlEntry> controls;
};

struct FormDescription {
  std::vector<FormWindowEntry> windows;
};

// The three texts of one save.
struct FormTexts {
  std::u16string form;          // the .zfl text
  std::u16string handlers;      // handler functions
  std::u16string registrations; // registration lines
  std::u16string companion;     // the .zmh text (empty without handlers)
  std::vector<std::u16string> handlerNames;  // each handler once, in order
  std::vector<std::u16string> eventHandlers; // the handler of each handled event, in order
  // Set by the caller, not by the writer: the handlers of the form as its
  // companion was last written (their lines in the registration function
  // are the designer's; every other line there is the user's), and the
  // handlers renamed in the events page since (old name, new name).
  std::vector<std::u16string> savedHandlers;
  std::vector<std::pair<std::u16string, std::u16string>> renamedHandlers;
};

// The handler renames made in the events page since the form was last
// saved, per event (its owner object and event code): the handler it had
// then and the one it has now. A save carries the code of each rename to
// the new name (FormTexts::renamedHandlers).
class FormHandlerRenames {
 public:
  // The event's handler went from `before` to `after` (empty: none).
  void Note(const void* owner, int32_t code, const std::u16string& before, const std::u16string& after);
  // Old name and new name of each event whose handler went from one name to
  // another (through an empty one too), in the order first changed.
  std::vector<std::pair<std::u16string, std::u16string>> Renames() const;
  // The form was saved (or its renames no longer apply).
  void Clear() { events_.clear(); }

 private:
  struct Entry {
    const void* owner = nullptr;
    int32_t code = 0;
    std::u16string saved, now;
  };
  std::vector<Entry> events_;
};

// Writes the whole form text and the companion text. formPath is the form
// file's path (paths in the form become relative to its folder).
void BuildFormText(const FormDescription& form, const std::u16string& formPath, FormTexts& out);
// One window block (appended to out.form) with its handlers.
void WriteWindowBlock(const FormWindowEntry& window, const std::u16string& formPath, FormTexts& out);
// One control block (appended to text) with its handlers; depth 0 for the
// controls of a layer.
void WriteControlBlock(const FormControlEntry& control, const std::u16string& formPath, int depth,
                       std::u16string& text, FormTexts& out);

// The description of a parsed tree: the chain of windows under the root's
// first child; the controls of all layers of a window in order, their child
// controls nested.
FormDescription DescribeFormTree(const CTreeNode* firstWindow);

// The path relative to the form file's folder with slashes; an absolute
// path (with slashes) when the two share no root.
std::u16string MakeFormRelativePath(const std::u16string& formPath, const std::u16string& path);
// The companion file's path: the form path with the extension of its file
// name (from its last ".") replaced by ".zmh"; ".zmh" appended when the file
// name has no dot. The dots and blanks a file name ends in are dropped
// first, as Windows drops them ("f.zfl. " names f.zfl).
std::u16string CompanionPath(const std::u16string& formPath);

// The reason a form is not saved under a name that is its own companion's.
std::u16string FormIsItsCompanionText(const std::u16string& formPath);

// Merges a fresh companion text into the one on disk, both read as ZML
// reads them (words: ZML's vocabulary): functions of existing handlers keep
// their text, new handlers get their empty body (placed before the
// registration function, in the file's own line ends), the registration
// function's lines for the handlers are rewritten, and everything else
// stays. A line of the registration function is the designer's when it is
// the registration of one of designerNames (a handler the form had),
// written as the designer writes it (with designerNames empty, not known:
// the registration of any handler); the user's lines there stay, in their
// order, around the designer's. A line of the user's that registers a new
// handler as the designer would is marked as the user's
// (kFormUserRegistrationMark; told in *notes), so that it stays when the
// handler goes. With no existing text the fresh text is answered.
std::u16string MergeCompanionText(const std::u16string& existing, const std::u16string& fresh,
                                  const CFormCodeWords& words,
                                  const std::set<std::u16string>& designerNames = {},
                                  std::vector<std::u16string>* notes = nullptr);

// The handlers renamed in the events page (texts.renamedHandlers, one pair
// per event: its handler at the last save and now) carry their code, so that
// after the save every event runs the code it ran before (texts.eventHandlers
// gives the events no rename touched): the function of the old name takes
// the new name, its body as it was. Where two names need one body, one holds
// it and the other calls it: the old name stays, keeping the code, while
// another event keeps it or the user registers it in the registration
// function; it stays calling the new one while other code (of the companion
// or of a file it includes, a line of the user's in the registration
// function) calls it; a handler split into two names gives the code to the
// first, the second calls it. An event given the name of a function the
// companion has that keeps its own code runs that function; two events of
// different code given one name run the first one's. What the user should
// know (where the other code stayed) goes to *notes. companionPath: the
// companion's file, whose includes count as other code too (empty: none
// are read).
std::u16string CarryRenamedHandlers(const std::u16string& text, const FormTexts& texts, const CFormCodeWords& words,
                                    std::vector<std::u16string>* notes = nullptr,
                                    const std::u16string& companionPath = std::u16string());

// How a companion file's bytes are read and written back: a file with a
// UTF-8 signature is UTF-8 (its signature kept); any other is in the system
// code page, as the compiler reads it (even when its bytes would also read
// as UTF-8). A new companion file is written in the system code page.
// kUtf8 (UTF-8 without the signature) is written only when asked for.
enum class CompanionEncoding { kCodePage, kUtf8, kUtf8Signature };
CompanionEncoding DetectCompanionEncoding(const std::string& bytes);
// The text of the bytes; false when decoding and encoding again would not
// give the same bytes back (the file could not be merged without change).
bool DecodeCompanion(const std::string& bytes, CompanionEncoding encoding, std::u16string& text);
// The bytes of the text; false when a character cannot be written in the
// encoding (nothing is ever replaced by '?').
bool EncodeCompanion(const std::u16string& text, CompanionEncoding encoding, std::string& bytes);

// The names a companion text holds, as a save judges handler names by them.
struct CompanionNames {
  bool read = false;        // a companion was read (else only the words judge)
  std::u16string path;      // its file
  std::set<std::u16string> functions;  // its functions with bodies
  std::set<std::u16string> declared;   // what it and its included files declare
  bool open = false;        // it ends inside a brace or comment (FindFormCodeFunctions)
  bool registered = false;  // it has the registration function
  std::vector<CompanionInclude> unreadable;  // files it includes that could not be read
};
CompanionNames ReadCompanionNames(const std::u16string& text, const std::u16string& companionPath,
                                  const CFormCodeWords& words);

// Why a save refuses a handler of this name; empty when it takes it. With
// ZML's words ready the name rule of FormHandlerNameFault, else only the
// merge's own functions; with a companion (not null), a new handler named
// like something it or its included files declare (a function of that name
// in the companion is the handler's own and stays).
std::u16string FormHandlerSaveFault(const std::u16string& handler, const CFormCodeWords* words,
                                    const CompanionNames* companion);
// The handlers (each with its reason) that a save of the form at formPath
// would refuse, judged against the companion file on disk beside it (when
// it can be read) and ZML's words (null: the program's). The properties
// pane judges a typed name this way, and opening a form tells these at once.
std::vector<std::pair<std::u16string, std::u16string>> FormHandlerFaults(const std::u16string& formPath,
                                                                          const std::vector<std::u16string>& handlers,
                                                                          const CFormCodeWords* words = nullptr);
// The sentence that tells a user one refused handler and what to do.
std::u16string FormHandlerFaultText(const std::u16string& handler, const std::u16string& fault);

// Saves a form: the form text in GBK (every system reads a form file as
// GBK); the companion text, when not empty, merged with the existing
// companion file in that file's own encoding. Everything is checked before
// anything is written: a text that GBK or the companion's encoding cannot
// hold, a companion file that would not read back unchanged, a form whose
// companion would be the form file itself (a form named .zmh), a handler
// name the companion cannot take, or a merge without ZML's vocabulary
// (words; null: the program's), writes nothing. Each file is written whole
// beside the old one and put in place only once both are whole: a save
// that fails changes no file, and when the form cannot take its place after
// the companion did, the companion gets its old bytes back (the reason
// says so when even that fails). false, with the reason in *why, when the
// save did not happen; *mergedCompanion receives the companion text written
// (empty when none was).
//
// savedFrom: the form's path before a save under another name. The new
// companion then starts from the companion of that name (the user's
// handler code comes along; the old files stay as they were); when a
// companion file is already at the new name as well, nothing is written.
//
// companionExpected: the companion of the form's name (savedFrom's, when
// given) was on disk when the form was opened or last saved. With none
// there now, nothing is written: the user's handler code went elsewhere,
// and a fresh companion of empty handlers would take its place.
//
// Handlers renamed in the events page carry their code (CarryRenamedHandlers);
// what the user should know about it goes to *notes after a save.
bool SaveFormFiles(const std::u16string& formPath, const FormTexts& texts, std::u16string* why = nullptr,
                   const CFormCodeWords* words = nullptr, std::u16string* mergedCompanion = nullptr,
                   const std::u16string& savedFrom = std::u16string(), bool companionExpected = false,
                   std::vector<std::u16string>* notes = nullptr);
