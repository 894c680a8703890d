#include "dlgsmith/model/headerfile.h"

#include <set>

#include "dlgsmith/model/textstream.h"

namespace dlg {

HeaderMemory& GetHeaderMemory() {
  static HeaderMemory memory;
  return memory;
}

namespace {

bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// One line of the header: where an object-like definition's name and value
// lie in it (name empty when the line is no such definition).
struct DefineLine {
  std::u16string name;
  size_t valueStart = 0, valueEnd = 0;
};

DefineLine ParseLine(std::u16string_view line) {
  DefineLine d;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != u'#') return d;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (line.substr(i, 6) != u"define") return d;
  i += 6;
  if (i >= line.size() || !IsBlank(line[i])) return d;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t start = i;
  if (i >= line.size() || !IsNameStart(line[i])) return d;
  while (i < line.size() && IsNameChar(line[i])) ++i;
  if (i < line.size() && line[i] == u'(') return d;  // a function-like macro
  size_t nameEnd = i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t end = line.size();
  while (end > i && (line[end - 1] == u'\n' || line[end - 1] == u'\r')) --end;
  // A comment after the value stays.
  size_t comment = line.find(u"//", i);
  if (comment != std::u16string_view::npos && comment < end) end = comment;
  comment = line.find(u"/*", i);
  if (comment != std::u16string_view::npos && comment < end) end = comment;
  while (end > i && IsBlank(line[end - 1])) --end;
  d.name = std::u16string(line.substr(start, nameEnd - start));
  d.valueStart = i;
  d.valueEnd = end;
  return d;
}

std::vector<std::u16string_view> Lines(const std::u16string& text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    end = end == std::u16string::npos ? text.size() : end + 1;
    lines.push_back(std::u16string_view(text).substr(start, end - start));
    start = end;
  }
  return lines;
}

// The directive of a preprocessor line without its '#' and leading blanks
// ("ifndef X", "endif"); empty for other lines.
std::u16string_view Directive(std::u16string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != u'#') return {};
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.substr(i);
}

// The name after "#ifndef".
std::u16string GuardName(std::u16string_view rest) {
  size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  size_t start = i;
  while (i < rest.size() && IsNameChar(rest[i])) ++i;
  return std::u16string(rest.substr(start, i - start));
}

std::u16string NewLineOf(const std::u16string& text) {
  size_t lf = text.find(u'\n');
  return lf != std::u16string::npos && lf > 0 && text[lf - 1] == u'\r' ? u"\r\n" : u"\n";
}

}  // namespace

bool HeaderLacksIdcStatic() {
  const HeaderMemory& header = GetHeaderMemory();
  return header.valid && header.text.find(u"IDC_STATIC") == std::u16string::npos;
}

std::vector<std::u16string> HeaderDefinitionNames(const std::u16string& text) {
  std::vector<std::u16string> names;
  for (std::u16string_view line : Lines(text)) {
    DefineLine d = ParseLine(line);
    if (!d.name.empty()) names.push_back(d.name);
  }
  return names;
}

std::u16string MergeHeader(const std::u16string& text, const std::map<std::u16string, int32_t>& loaded,
                           const std::vector<std::pair<std::u16string, int32_t>>& symbols) {
  std::map<std::u16string, int32_t> current(symbols.begin(), symbols.end());
  std::set<std::u16string> defined;
  std::vector<std::u16string_view> lines = Lines(text);
  const std::u16string newLine = NewLineOf(text);
  // New symbols go after the last definition outside the _APS_ block. A
  // definition guarded by its own name ("#ifndef IDC_STATIC" / "#define
  // IDC_STATIC") is a default, not a place for others: they would be defined
  // only where it is not, so they go after the block's #endif instead.
  size_t insertAfter = lines.size();
  std::vector<std::u16string> open;  // the names of the open #ifndef blocks ("" for other conditionals)
  size_t afterBlock = 0;             // depth whose #endif sets the insertion point (0: none)
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string_view directive = Directive(lines[i]);
    if (!directive.empty()) {
      if (directive.substr(0, 2) == u"if") {
        open.push_back(directive.substr(0, 6) == u"ifndef" ? GuardName(directive.substr(6)) : std::u16string());
      } else if (directive.substr(0, 5) == u"endif" && !open.empty()) {
        if (afterBlock == open.size()) {
          insertAfter = i;
          afterBlock = 0;
        }
        open.pop_back();
      }
    }
    DefineLine d = ParseLine(lines[i]);
    if (d.name.empty()) continue;
    defined.insert(d.name);
    if (d.name.rfind(u"_APS_", 0) == 0) continue;
    if (!open.empty() && open.back() == d.name) {
      if (afterBlock == 0) afterBlock = open.size();
    } else {
      insertAfter = i;
      afterBlock = 0;
    }
  }
  std::u16string added;
  for (const auto& [name, value] : symbols) {
    if (defined.count(name)) continue;
    std::u16string line = u"#define " + name;
    line.append(name.size() < 40 ? 40 - name.size() : 1, u' ');
    added += line + FormatUnsigned(static_cast<uint32_t>(value)) + newLine;
  }
  std::u16string out;
  if (insertAfter == lines.size() && !added.empty()) {
    // No definition to follow: the symbols start the text.
    out += added;
    added.clear();
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string_view line = lines[i];
    DefineLine d = ParseLine(line);
    auto was = d.name.empty() ? loaded.end() : loaded.find(d.name);
    if (was != loaded.end()) {
      auto now = current.find(d.name);
      if (now == current.end()) {
        // The document removed the symbol.
        if (i == insertAfter) {
          out += added;
          added.clear();
        }
        continue;
      }
      if (now->second != was->second) {
        out += line.substr(0, d.valueStart);
        out += FormatUnsigned(static_cast<uint32_t>(now->second));
        out += line.substr(d.valueEnd);
      } else {
        out += line;
      }
    } else {
      out += line;
    }
    if (i == insertAfter && !added.empty()) {
      if (!out.empty() && out.back() != u'\n') out += newLine;
      out += added;
      added.clear();
    }
  }
  return out;
}

}  // namespace dlg
