// The resource-script writer: the configured template with the header name
// and every resource's statements put in.
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <string_view>
#include <vector>

namespace dlg {

class Resource;
class ResourceEntry;
class TextStream;

// The comment that opens every generated script and C file.
int WriteScriptHeaderComment(TextStream& stream);
// With preview set nothing is written outside the stream. texts, when
// given, holds each resource's statements (WriteRcText, in the document's
// order) already written: they are put in as they are.
void WriteRcScript(TextStream& stream, bool preview, const std::vector<std::u16string>* texts = nullptr);
// The .dlg file of each dialog that goes to a file of its own in a script
// save (none unless the settings ask for .dlg files).
std::map<const Resource*, std::u16string> ScriptDlgFiles();
// The encoding of the script being saved (its .dlg files follow it) and the
// code page its "#pragma code_page" line names (0: no such line); -1 and 0
// (the settings' encoding, no line) when no save is running.
void SetScriptOutput(int encoding, uint32_t codePage);
// The code page a saved script names in its "#pragma code_page" line (0:
// none): the document's own while the written text is 7-bit or in that code
// page, else the code page of the written bytes where a byte above 7Fh could
// be read in another one. UTF-16 scripts name none.
uint32_t ScriptPragmaCodePage(int encoding, bool sevenBit);
// The code page an ANSI script is written in: the one it was read in when
// it named it (and this system converts it), else the system's.
uint32_t ScriptAnsiCodePage();

// The code page whose bytes a narrow numeric escape of the document's texts
// means: the one the script named, else the one its bytes were read in (the
// system's for 7-bit text and for documents that were no script). While a
// ResourceCodePageScope is open, the code page it gives.
uint32_t ScriptEscapeCodePage();
// Reads and writes one resource's texts in the code page of its own script
// section (a resource that has none: the document's) until it ends.
class ResourceCodePageScope {
 public:
  explicit ResourceCodePageScope(uint32_t codePage);
  explicit ResourceCodePageScope(const ResourceEntry& resource);
  ~ResourceCodePageScope();
  ResourceCodePageScope(const ResourceCodePageScope&) = delete;
  ResourceCodePageScope& operator=(const ResourceCodePageScope&) = delete;

 private:
  uint32_t saved_;
};
// The code page of the ResourceCodePageScope open (0 when none is): a
// resource added while a script section is read takes it.
uint32_t SectionCodePage();
// The characters a resource text held in script form stands for, as the
// resource compilers read it (DecodeScriptText in the document's code page).
std::u16string ResourceTextOf(std::u16string_view text, bool wide);
// What the editors show for a text of the resource held in script form:
// the escapes of characters as the characters (ShowScriptText in the code
// page of the resource's script section; null: the document's), the rest
// as held.
std::u16string EditorTextOf(const ResourceEntry* owner, std::u16string_view held, bool wide);
// The script form the resource holds for a text the user left in an editor
// (shown: EditorTextOf's text as edited). Unchanged, it is the held text
// itself: what was read is written back as it was. Else the text as typed;
// a wide string holds each character above 7Fh as its escape, the form in
// which every compiler reads it (windres reads the bytes of a wide string
// one by one), a narrow string as it is (a save writes what its code page
// lacks as escapes; another encoding chosen writes them as text).
std::u16string HeldTextOfEdit(const ResourceEntry* owner, std::u16string_view shown, std::u16string_view held,
                              bool wide);
// The encoding a save of the open document writes its script in: the one
// chosen for it, else the one it was read in, else the setting for new
// scripts.
int DocumentScriptEncoding();

// Writes a string of the script: L and a double quote for a wide string (one
// read as L"..."), a double quote for a narrow one, the text with its quotes
// doubled and the closing quote. Numeric escapes mean a character in a wide
// string and a byte of the script's code page in a narrow one: a narrow text
// with an escape above 7Fh is written wide, with the characters it stands
// for, while the saved script's code page differs from the one it was read
// with, so that it keeps its characters.
// A lone surrogate, which only UTF-16 can carry raw, makes the string wide
// with that surrogate as a numeric escape.
// With SetEscapeUnwritable on, a string an ANSI script's code page cannot
// carry as it stands is written wide, with each character that code page
// lacks as an escape.
void WriteScriptString(TextStream& stream, std::u16string_view text, bool wide);
// A quoted name as an ANSI script writes it: where its bytes in the code
// page written would read back as another name (a character whose second
// byte is a backslash before an escape letter: "許X" in 950), every
// character above 7Fh goes out as octal escapes of its bytes, which the
// compilers read in that code page. Any other name stays as it is.
std::u16string ScriptNameInCodePage(std::u16string quoted);
void SetEscapeUnwritable(bool on);
// Does a narrow string's text (script form) hold a numeric escape (octal
// digits, or x and up to two hex digits) whose value is above 7Fh?
bool HasHighNumericEscape(std::u16string_view text);
// Does the text hold a surrogate that is not half of a pair?
bool HasLoneSurrogate(std::u16string_view text);

}  // namespace dlg
