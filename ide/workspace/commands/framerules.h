// What the main frame's remaining commands decide, apart from the windows:
// the line-jump box, closing all documents, dropped files, the registry
// entries of the file kinds, and the project properties' option lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zcmd {

// The line-jump box's text read as a target: a zero-based line, or -1 when
// the caret does not move. "跳到首行" is line 0, "跳到末行" the last line;
// otherwise the leading decimal number n (none: 0): 0 and 1 give line 0,
// n > 1 gives n - 1, a negative n moves nothing.
int LineJumpTarget(std::u16string_view text, int lineCount);

// Closing all documents: the first pass closes unmodified documents up to
// the first modified one; when one was met the user is asked once (Yes,
// No, Cancel) and the second pass closes the rest, with Yes saving each
// modified one first. A document whose save did not succeed stays open
// (and modified); a save dialog cancelled stops the close-all there.
class CloseAllHost {
 public:
  enum SaveResult { kSaved, kNotSaved, kSaveCancelled };
  virtual ~CloseAllHost() = default;
  virtual size_t DocumentCount() = 0;
  virtual bool IsModified(size_t i) = 0;
  virtual bool HasPath(size_t i) = 0;
  // Saves to its path; a document without one gets the Save As dialog.
  virtual SaveResult Save(size_t i) = 0;
  virtual void Close(size_t i) = 0;  // the document at i goes; later ones move up
  virtual int AskSaveAll() = 0;      // 6 Yes, 7 No, 2 Cancel
};
void CloseAllDocuments(CloseAllHost& host);
// Quitting: every question comes before any close. With a modified
// document the user is asked once; Cancel keeps every document open, No
// lets the changes go, Yes saves each modified one, and a save that fails
// or whose dialog is cancelled stops the quit with every document still
// open. true when the quit goes on: every document has then been closed.
bool CloseDocumentsToQuit(CloseAllHost& host);

// Dropped files: a ".zsl" opens that solution and ends the drop, a ".zpr"
// refuses the drop; with neither, every file opens as a document.
struct DropPlan {
  enum Action { OpenDocuments, OpenSolution, RefuseProject } action = OpenDocuments;
  std::u16string solution;  // for OpenSolution
};
DropPlan PlanDrop(const std::vector<std::u16string>& files);

// One registry value under HKEY_CLASSES_ROOT: key, value name ("" for the
// default value) and text.
struct RegistryValue {
  std::u16string key, name, value;
};
// The seven file kinds with their icon resource ids, in registration order.
struct FileKind {
  const char16_t* extension;
  int icon;
};
const std::vector<FileKind>& FileKinds();
// What registering one kind writes; the open command quotes the program.
std::vector<RegistryValue> FileTypeEntries(std::u16string_view programPath, const FileKind& kind);

// The project properties' two lists.
const std::vector<std::u16string>& ProgramTypeTexts();
const std::vector<std::u16string>& SubsystemTexts();
// A stored index outside the list is 0.
int ClampListIndex(int value, size_t count);
// The index of the text in the list; 0 when it is none of them.
int IndexOfText(const std::vector<std::u16string>& list, std::u16string_view text);

}  // namespace zcmd
