#include "dlgsmith/model/headerfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

HeaderMemory& GetHeaderMemory() {
  static HeaderMemory memory;
  return memory;
}

namespace {

std::u16string NewLineOf(const std::u16string& text) {
  size_t lf = text.find(u'\n');
  return lf != std::u16string::npos && lf > 0 && text[lf - 1] == u'\r' ? u"\r\n" : u"\n";
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// A replacement of old[start, end) by text.
struct Edit {
  size_t start = 0, end = 0;
  std::u16string text;
  size_t definition = SIZE_MAX;  // line start of the definition renumbered
  bool insertion = false;        // the new definitions
};

// Where offsets of the old text lie in the new one. A position where text
// was inserted is taken after the insertion when it starts something (a
// line, a section) and before it when it ends something. The edits are in
// text order and do not overlap, so their ends rise: a binary search finds
// the edits before a position, and a running sum their shift.
class OffsetMap {
 public:
  explicit OffsetMap(const std::vector<Edit>& edits) : edits_(edits), shift_(edits.size() + 1, 0) {
    for (size_t i = 0; i < edits.size(); ++i)
      shift_[i + 1] = shift_[i] + static_cast<std::ptrdiff_t>(edits[i].text.size()) -
                      static_cast<std::ptrdiff_t>(edits[i].end - edits[i].start);
  }
  size_t Map(size_t pos, bool starts) const {
    auto first = std::partition_point(edits_.begin(), edits_.end(), [&](const Edit& e) {
      return e.end < pos || (e.end == pos && (e.start < e.end || starts));
    });
    return static_cast<size_t>(static_cast<std::ptrdiff_t>(pos) + shift_[first - edits_.begin()]);
  }
  // Whether the offset lies strictly inside replaced text.
  bool Replaced(size_t pos) const {
    auto e = std::partition_point(edits_.begin(), edits_.end(), [&](const Edit& x) { return x.end <= pos; });
    return e != edits_.end() && e->start < pos;
  }

 private:
  const std::vector<Edit>& edits_;
  std::vector<std::ptrdiff_t> shift_;
};

// The definitions whose lines start in [start, end): a range of the
// reading's definitions, which are in text order.
std::pair<size_t, size_t> DefinitionsIn(const HeaderReading& reading, size_t start, size_t end) {
  const auto& defs = reading.definitions;
  auto from = std::partition_point(defs.begin(), defs.end(), [&](const HeaderDefinition& d) { return d.lineStart < start; });
  auto to = std::partition_point(from, defs.end(), [&](const HeaderDefinition& d) { return d.lineStart < end; });
  return {static_cast<size_t>(from - defs.begin()), static_cast<size_t>(to - defs.begin())};
}

// The section that is the header's include guard: "#ifndef NAME" with
// "#define NAME" inside, other definitions beside it, and nothing but blanks
// after its #endif. Its contents count as the outermost level.
const HeaderSection* IncludeGuard(const std::u16string& text, const HeaderReading& reading) {
  for (const HeaderSection& s : reading.sections) {
    if (s.ifndefName.empty()) continue;
    bool self = false, others = false;
    auto [from, to] = DefinitionsIn(reading, s.start, s.end);
    for (size_t i = from; i < to; ++i) {
      const HeaderDefinition& d = reading.definitions[i];
      if (d.depth != 1) continue;
      (d.name == s.ifndefName ? self : others) = true;
    }
    if (!self || !others) continue;
    bool rest = false;
    for (size_t i = std::min(s.end, text.size()); i < text.size() && !rest; ++i) rest = !IsSpace(text[i]);
    if (!rest) return &s;
  }
  return nullptr;
}

// Whether the section defines its own #ifndef name at its first level: a
// default such as "#ifndef IDC_STATIC / #define IDC_STATIC (-1) / #endif".
bool DefinesItsName(const HeaderSection& s, const HeaderReading& reading) {
  if (s.ifndefName.empty()) return false;
  auto [from, to] = DefinitionsIn(reading, s.start, s.end);
  for (size_t i = from; i < to; ++i) {
    const HeaderDefinition& d = reading.definitions[i];
    if (d.depth == 1 && d.name == s.ifndefName) return true;
  }
  return false;
}

}  // namespace

bool HeaderLacksIdcStatic() {
  const HeaderMemory& header = GetHeaderMemory();
  if (!header.valid) return false;
  for (const HeaderDefinition& d : header.reading.definitions)
    if (d.name == u"IDC_STATIC") return false;
  // "#ifndef IDC_STATIC" around its definition (as the header Dlgsmith
  // writes has it): skipped where another header defined it first, but
  // the header still gives it wherever none does.
  for (const HeaderSection& s : header.reading.sections)
    if (s.ifndefName == u"IDC_STATIC") return false;
  return true;
}

std::vector<std::u16string> HeaderDefinitionNames(const HeaderReading& reading) {
  std::vector<std::u16string> names;
  for (const HeaderDefinition& d : reading.definitions) names.push_back(d.name);
  return names;
}

namespace {

// Whether the character at `at` lies in a comment as the script reader
// finds comments: line by line, after a quote's text, from "//" or ";" to
// the line end, and within "/* */" (`commentLines` holds the starts of the
// lines that begin inside one).
bool MarkInComment(const std::u16string& text, size_t at, const std::set<size_t>& commentLines) {
  size_t i = text.rfind(u'\n', at);
  i = i == std::u16string::npos ? 0 : i + 1;
  bool block = commentLines.count(i) != 0;
  while (i < at) {
    const char16_t ch = text[i];
    if (block) {
      if (ch == u'*' && text[i + 1] == u'/') {
        block = false;
        i += 2;
      } else {
        ++i;
      }
    } else if (ch == u'"' || ch == u'\'') {
      ++i;
      while (i < at && text[i] != ch) ++i;
      if (i >= at) return false;
      ++i;
    } else if (ch == u';' || (ch == u'/' && text[i + 1] == u'/')) {
      return true;
    } else if (ch == u'/' && text[i + 1] == u'*') {
      block = true;
      i += 2;
    } else {
      ++i;
    }
  }
  return block;
}

}  // namespace

MergedHeader MergeHeader(const std::u16string& text, const HeaderReading& reading,
                         const std::map<std::u16string, int32_t>& loaded,
                         const std::vector<std::pair<std::u16string, int32_t>>& symbols, HeaderKeep keep) {
  std::map<std::u16string, int32_t> current(symbols.begin(), symbols.end());
  std::set<std::u16string> defined;
  for (const HeaderDefinition& d : reading.definitions) defined.insert(d.name);
  // Names a header it includes defines: the compilers have them from there.
  std::set<std::u16string> included;
  for (const IncludedDefinition& d : reading.included) included.insert(d.name);
  const std::set<size_t> commentLines(reading.commentLines.begin(), reading.commentLines.end());
  const std::u16string newLine = NewLineOf(text);

  // New symbols go after the last definition at the outermost level (the
  // include guard's contents count as such; the _APS_ values do not). A
  // definition guarded by its own name ("#ifndef IDC_STATIC" / "#define
  // IDC_STATIC") is a default, not a place for others: they would be
  // defined only where it is not, so they go after its #endif instead.
  const HeaderSection* guard = IncludeGuard(text, reading);
  bool found = false;
  size_t insertAt = 0;
  auto candidate = [&](size_t at) {
    found = true;
    insertAt = std::max(insertAt, at);
  };
  for (const HeaderDefinition& d : reading.definitions) {
    if (d.name.rfind(u"_APS_", 0) == 0) continue;
    bool inGuard = guard && d.lineStart > guard->start && d.lineStart < guard->end;
    if (d.depth == 0 || (inGuard && d.depth == 1 && d.name != guard->ifndefName)) candidate(d.end);
  }
  for (const HeaderSection& s : reading.sections)
    if (&s != guard && DefinesItsName(s, reading)) candidate(s.end);
  // A DOS end-of-file mark (Ctrl+Z) ends what the compilers read: the
  // text after it is kept as it is, and nothing goes there.
  const size_t limit = std::min(text.find(u'\x1A'), text.size());
  insertAt = std::min(insertAt, limit);
  // Never inside a block comment that goes on after the definition's line.
  while (found && insertAt < limit && commentLines.count(insertAt)) {
    size_t lf = text.find(u'\n', insertAt);
    insertAt = lf == std::u16string::npos || lf >= limit ? limit : lf + 1;
  }

  std::vector<Edit> edits;
  std::set<size_t> removed;              // line starts of the definitions that go
  std::map<size_t, size_t> renumbered;  // line starts of those renumbered, with where their value ends now
  for (const HeaderDefinition& d : reading.definitions) {
    auto was = loaded.find(d.name);
    if (was == loaded.end()) continue;
    auto now = current.find(d.name);
    if (now == current.end()) {
      // The document removed the symbol: the definition goes with its
      // continuation lines. A block comment that starts after it and goes
      // on stays.
      if (keep == HeaderKeep::RemovedLines) continue;
      removed.insert(d.lineStart);
      size_t comment = d.valueEnd;
      while (comment < d.end && (text[comment] == u' ' || text[comment] == u'\t')) ++comment;
      const bool trailing = comment < d.end && text[comment] != u'\r' && text[comment] != u'\n';
      if (commentLines.count(d.end)) edits.push_back({d.lineStart, d.valueEnd, {}});
      else if (keep == HeaderKeep::Comments && trailing) edits.push_back({d.lineStart, comment, {}});
      else edits.push_back({d.lineStart, d.end, {}});
    } else if (now->second != was->second) {
      std::u16string value = HeaderValueText(now->second);
      // A body that follows the name directly (empty, or starting with a
      // character no name holds): the value needs a blank.
      if (d.valueStart > 0 && !IsSpace(text[d.valueStart - 1])) value.insert(0, 1, u' ');
      edits.push_back({d.valueStart, d.valueEnd, std::move(value), d.lineStart});
    }
  }
  std::u16string added;
  std::vector<HeaderDefinition> addedDefinitions;
  // After a last line without a line end, the line end comes first.
  const bool endLine = insertAt == limit && limit > 0 && text[limit - 1] != u'\n';
  if (endLine) added += newLine;
  // A line that ends in a continuation mark takes the next line as its
  // own: an empty line ends it before the new definitions, which would
  // otherwise become part of the definition before them.
  size_t lineEnd = insertAt;
  if (!endLine && lineEnd > 0 && text[lineEnd - 1] == u'\n') --lineEnd;
  if (!endLine && lineEnd > 0 && text[lineEnd - 1] == u'\r') --lineEnd;
  const bool continued = lineEnd > 0 && text[lineEnd - 1] == u'\\';
  if (continued) added += newLine;
  // The script reader takes comments out before it joins lines: a mark in
  // a comment joins nothing for it, and the empty line is not part of the
  // definition it reads.
  const bool readerJoins = continued && !MarkInComment(text, lineEnd - 1, commentLines);
  for (const auto& [name, value] : symbols) {
    if (defined.count(name)) continue;
    // Defined by a header it includes, with the value the document read:
    // nothing to add. A value the document changed is defined here.
    if (included.count(name)) {
      auto was = loaded.find(name);
      if (was != loaded.end() && was->second == value) continue;
    }
    HeaderDefinition d;
    d.name = name;
    d.lineStart = added.size();
    std::u16string line = u"#define " + name;
    line.append(name.size() < 40 ? 40 - name.size() : 1, u' ');
    d.valueStart = d.lineStart + line.size();
    line += HeaderValueText(value);
    d.valueEnd = d.lineStart + line.size();
    line += newLine;
    d.end = d.lineStart + line.size();
    d.depth = guard && insertAt > guard->start && insertAt < guard->end ? 1 : 0;
    added += line;
    addedDefinitions.push_back(std::move(d));
  }
  if (!addedDefinitions.empty()) edits.push_back({insertAt, insertAt, added, SIZE_MAX, true});
  // In text order; an insertion goes before a removal that starts where it is.
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.end == a.start && b.end != b.start;
  });

  MergedHeader merged;
  size_t at = 0, insertedAt = 0;
  for (const Edit& e : edits) {
    merged.text.append(text, at, e.start - at);
    if (e.insertion) insertedAt = merged.text.size();
    merged.text += e.text;
    if (e.definition != SIZE_MAX) renumbered[e.definition] = merged.text.size();
    at = e.end;
  }
  merged.text.append(text, at, std::u16string::npos);
  for (const Edit& e : edits) merged.edits.push_back({e.start, e.end, e.text});

  // The reading of the new text: what was kept moves with the edits.
  const OffsetMap map(edits);
  HeaderReading& out = merged.reading;
  out.included = reading.included;
  for (const HeaderDefinition& d : reading.definitions) {
    if (removed.count(d.lineStart)) continue;
    HeaderDefinition moved = d;
    moved.lineStart = map.Map(d.lineStart, true);
    // An empty body at the end of a last line without a line end starts
    // where the new definitions go: it stays before them.
    moved.valueStart = map.Map(d.valueStart, false);
    moved.valueEnd = map.Map(d.valueEnd, false);
    moved.end = map.Map(d.end, false);
    if (endLine && !addedDefinitions.empty() && d.end == limit) moved.end += newLine.size();
    // The empty line that ends a continuation belongs to the definition it ends.
    if (readerJoins && !addedDefinitions.empty() && d.end == insertAt) moved.end += newLine.size();
    auto value = renumbered.find(d.lineStart);
    if (value != renumbered.end()) {
      // Its value is the number that ends where the replacement does (a
      // blank put before it is not part of it).
      const bool lineFeed = d.end > d.valueEnd;
      moved.valueEnd = value->second;
      moved.valueStart = value->second - HeaderValueText(current[d.name]).size();
      if (!lineFeed) moved.end = moved.valueEnd + (endLine && !addedDefinitions.empty() ? newLine.size() : 0);
    }
    out.definitions.push_back(std::move(moved));
  }
  if (!addedDefinitions.empty()) {
    const size_t base = insertedAt;
    for (HeaderDefinition& d : addedDefinitions) {
      d.lineStart += base;
      d.valueStart += base;
      d.valueEnd += base;
      d.end += base;
      out.definitions.push_back(std::move(d));
    }
    std::stable_sort(out.definitions.begin(), out.definitions.end(),
                     [](const HeaderDefinition& a, const HeaderDefinition& b) { return a.lineStart < b.lineStart; });
  }
  for (const HeaderSection& s : reading.sections) {
    size_t end = map.Map(s.end, false);
    if (endLine && !addedDefinitions.empty() && s.end == limit) end += newLine.size();
    out.sections.push_back({map.Map(s.start, true), end, s.ifndefName});
  }
  for (size_t line : reading.commentLines)
    if (!map.Replaced(line)) out.commentLines.push_back(map.Map(line, true));
  return merged;
}

namespace {

// The byte offset of each text offset of a header read in an encoding that
// keeps a line's bytes to that line (ANSI, UTF-8): lines of 7-bit bytes map
// one to one; another line is decoded prefix by prefix. false when the
// bytes do not decode to the text line by line.
class ByteMap {
 public:
  ByteMap(std::string_view bytes, const std::u16string& text, int encoding)
      : bytes_(bytes), text_(text), encoding_(encoding) {
    if (encoding == 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF") base_ = 3;
    if (encoding == 1 && bytes.substr(0, 2) == "\xFF\xFE") base_ = 2;
    byteLine_ = base_;
  }
  bool Map(size_t pos, size_t& out) {
    if (encoding_ == 1) {
      out = base_ + 2 * pos;
      return out <= bytes_.size();
    }
    // Advance line by line to the line that holds pos.
    for (;;) {
      size_t lf = text_.find(u'\n', textLine_);
      size_t textEnd = lf == std::u16string::npos ? text_.size() : lf + 1;
      size_t blf = bytes_.find('\n', byteLine_);
      size_t byteEnd = blf == std::string_view::npos ? bytes_.size() : blf + 1;
      if (pos < textEnd || textEnd == text_.size()) {
        std::string_view line = bytes_.substr(byteLine_, byteEnd - byteLine_);
        size_t want = pos - textLine_;
        if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) {
          if (line.size() != textEnd - textLine_ || want > line.size()) return false;
          out = byteLine_ + want;
          return true;
        }
        const std::u16string_view prefix = std::u16string_view(text_).substr(textLine_, want);
        for (size_t b = 0; b <= line.size(); ++b) {
          if (DecodeScriptBytes(line.substr(0, b), encoding_) == prefix) {
            out = byteLine_ + b;
            return true;
          }
        }
        return false;
      }
      if (byteEnd == bytes_.size()) return false;
      textLine_ = textEnd;
      byteLine_ = byteEnd;
    }
  }
  size_t Base() const { return base_; }

 private:
  std::string_view bytes_;
  const std::u16string& text_;
  int encoding_;
  size_t base_ = 0, textLine_ = 0, byteLine_ = 0;
};

}  // namespace

bool SpliceHeaderBytes(const std::string& oldBytes, const std::u16string& oldText, int encoding, bool marked,
                       const MergedHeader& merged, std::string& bytes, size_t& bad) {
  bytes.clear();
  ByteMap map(oldBytes, oldText, encoding);
  bool whole = map.Base() == (marked ? (encoding == 1 ? 2u : encoding == 2 ? 3u : 0u) : 0u);
  // The old bytes must decode to the old text for them to be reused.
  whole = whole && DecodeScriptBytes(oldBytes, encoding) == oldText;
  size_t at = 0, mergedAt = 0, from = 0;
  for (const HeaderEdit& e : merged.edits) {
    if (!whole) break;
    size_t start = 0, end = 0;
    if (!map.Map(e.start, start) || !map.Map(e.end, end) || start < from) {
      whole = false;
      break;
    }
    // The untouched stretch, byte for byte (the mark with the first one).
    bytes.append(oldBytes, from == 0 ? 0 : from, start - from);
    mergedAt += e.start - at;
    std::string piece;
    if (!EncodeHeaderText(e.text, encoding, false, piece, bad)) {
      bad += mergedAt;
      return false;
    }
    bytes += piece;
    mergedAt += e.text.size();
    at = e.end;
    from = end;
  }
  if (whole) {
    bytes.append(oldBytes, from, std::string::npos);
    return true;
  }
  return EncodeHeaderText(merged.text, encoding, marked, bytes, bad);
}

bool HeaderReadsBack(const std::string& bytes, const std::u16string& text) {
  bool pragma = false, marked = false;
  return DecodeScriptBytes(bytes, ScriptTextEncoding(bytes, &pragma, &marked)) == text;
}

bool EncodeHeaderText(const std::u16string& text, int encoding, bool marked, std::string& bytes, size_t& bad) {
  bytes.clear();
  if (encoding == 1) {
    if (marked) bytes = "\xFF\xFE";
    for (char16_t ch : text) {
      bytes += static_cast<char>(ch & 0xFF);
      bytes += static_cast<char>(ch >> 8);
    }
    return true;
  }
  if (encoding == 2) {
    // A lone surrogate has no UTF-8 form.
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t ch = text[i];
      if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      } else if (ch >= 0xD800 && ch <= 0xDFFF) {
        bad = i;
        return false;
      }
    }
    if (marked) bytes = "\xEF\xBB\xBF";
    bytes += port::ToUtf8(text);
    return true;
  }
  // A byte the code page does not decode was read as the character of its
  // number, and goes back out as that byte.
  size_t first = 0;
  bytes = EncodeCodePageText(text, port::SystemCodePageNumber(), &first);
  if (first == std::u16string::npos) return true;
  bad = first;
  return false;
}

}  // namespace dlg
