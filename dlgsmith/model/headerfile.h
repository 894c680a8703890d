// The resource header as the user keeps it: the text read with the script,
// what the script reader saw in it, and the definitions the document took
// from it. Written back, the header keeps every line the document did not
// change (definitions the program's code uses, _APS_ values, comments,
// guards, conditional sections); a definition whose value the document
// changed gets the new value, one the document removed goes (with its
// continuation lines), and new symbols are added at the outermost level
// after the last definition there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dlg {

// One object-like #define as the script reader read it (not one in a
// comment or in a conditional section it skipped). Offsets are into the
// header text: the line the directive starts on (its '#' when the line
// starts inside a block comment), the body (continuation lines and comments
// inside it included) and the end of its logical line (past the line feed).
struct HeaderDefinition {
  std::u16string name;
  size_t lineStart = 0, valueStart = 0, valueEnd = 0, end = 0;
  int depth = 0;  // conditional sections of the header open around it
  // The value its body gives at the end of the header (when the body is a
  // number or an expression of names known there): a name it reads may be
  // defined further down.
  bool valueKnown = false;
  int32_t value = 0;
};

// A conditional section at the header's outermost level, from the start
// of its #if line to past its #endif line.
struct HeaderSection {
  size_t start = 0, end = 0;
  std::u16string ifndefName;  // NAME of "#ifndef NAME"; empty for other conditionals
};

// An object-like #define of a header the resource header includes (at any
// depth, not one found through the include paths), and the full path of
// the header it stands in. Its name is defined for the script already: the
// resource header is no place to define it again.
struct IncludedDefinition {
  std::u16string name;
  std::u16string header;
};

// What the script reader saw in the header.
struct HeaderReading {
  std::vector<HeaderDefinition> definitions;  // in text order
  std::vector<HeaderSection> sections;        // in text order
  std::vector<size_t> commentLines;           // starts of lines that begin inside a block comment
  std::vector<IncludedDefinition> included;   // in the order they were read
};

struct HeaderMemory {
  bool valid = false;
  std::u16string path;   // full path of the header read
  std::string bytes;     // as read
  std::u16string text;   // decoded
  int encoding = 0;      // 0 ANSI, 1 UTF-16 LE, 2 UTF-8, as read
  bool marked = false;   // the bytes start with a byte-order mark
  HeaderReading reading;
  // Names the header defines (or a header it includes defines) that were
  // document symbols after the load, with their values then.
  std::map<std::u16string, int32_t> symbols;
};

HeaderMemory& GetHeaderMemory();

// The names the reading saw defined, in order.
std::vector<std::u16string> HeaderDefinitionNames(const HeaderReading& reading);

// A replacement of old[start, end) by text.
struct HeaderEdit {
  size_t start = 0, end = 0;
  std::u16string text;
};

struct MergedHeader {
  std::u16string text;
  HeaderReading reading;         // the reading of the new text
  std::vector<HeaderEdit> edits;  // what changed, in text order, in offsets of the old text
};

// What a merge keeps of the definitions the document removed: nothing, the
// comment after each on its line, or the whole line. The save asks for more
// when what it would write reads back as other text.
enum class HeaderKeep { Nothing, Comments, RemovedLines };

// The header text with the document's symbols (name, value, sorted as the
// header writer writes them) merged in; loaded: HeaderMemory::symbols. A
// symbol a header it includes defines is added only when the document
// gave it another value than it was loaded with.
MergedHeader MergeHeader(const std::u16string& text, const HeaderReading& reading,
                         const std::map<std::u16string, int32_t>& loaded,
                         const std::vector<std::pair<std::u16string, int32_t>>& symbols,
                         HeaderKeep keep = HeaderKeep::Nothing);

// The bytes of the merged header: what the merge did not touch is copied
// from the old bytes as they were (bytes its encoding cannot decode
// included); only the edits' text is encoded. Falls back to encoding the
// whole text when the old bytes do not decode to the old text. false, with
// the offset into the merged text, when an edit holds a character the
// encoding cannot hold.
bool SpliceHeaderBytes(const std::string& oldBytes, const std::u16string& oldText, int encoding, bool marked,
                       const MergedHeader& merged, std::string& bytes, size_t& bad);

// Whether bytes read as a header (encoding detected as the reader does) give
// the text.
bool HeaderReadsBack(const std::string& bytes, const std::u16string& text);

// Whether a script written with the remembered header must define
// IDC_STATIC itself (the header's reading does not define it).
bool HeaderLacksIdcStatic();

// The header's text in its own encoding and with its own byte-order mark.
// false, with the offset of the first character the encoding cannot hold,
// when the text does not fit.
bool EncodeHeaderText(const std::u16string& text, int encoding, bool marked, std::string& bytes, size_t& bad);

}  // namespace dlg
