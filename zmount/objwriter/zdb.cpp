#include "zmount/objwriter/zdb.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/xmlenvelope.h"
#include "port/fs.h"
#include "port/port.h"
#include "zmount/objwriter/coff.h"
#include "zmount/objwriter/zdebug_format.h"

namespace zobj {
namespace {

// Element and attribute names are GB2312 text whatever the system code page.
std::string G(const char* utf8) { return port::ToGbk(port::FromUtf8(utf8)); }

struct Names {
  std::string fileList = G(zdbname::kFileList), fileName = G(zdbname::kFileName),
              typeList = G(zdbname::kTypeList), sourceList = G(zdbname::kSourceList),
              type = G(zdbname::kType), fileIndex = G(zdbname::kFileIndex),
              typeNumber = G(zdbname::kTypeNumber), typeKind = G(zdbname::kTypeKind),
              typeSize = G(zdbname::kTypeSize), typeName = G(zdbname::kTypeName),
              memberList = G(zdbname::kMemberList), member = G(zdbname::kMember),
              memberOffset = G(zdbname::kMemberOffset), memberType = G(zdbname::kMemberType),
              memberName = G(zdbname::kMemberName), memberDims = G(zdbname::kMemberDims),
              globalList = G(zdbname::kGlobalList), variable = G(zdbname::kVariable),
              varType = G(zdbname::kVarType), varName = G(zdbname::kVarName),
              varDims = G(zdbname::kVarDims), varAddress = G(zdbname::kVarAddress),
              varNumber = G(zdbname::kVarNumber), varSize = G(zdbname::kVarSize),
              functionList = G(zdbname::kFunctionList), function = G(zdbname::kFunction),
              functionNumber = G(zdbname::kFunctionNumber), functionStart = G(zdbname::kFunctionStart),
              functionEnd = G(zdbname::kFunctionEnd), localList = G(zdbname::kLocalList),
              recordDigest = G(zdbname::kRecordDigest);
};

const Names& N() {
  static const Names names;
  return names;
}

TiXmlElement* Append(TiXmlNode* parent, const std::string& name) {
  TiXmlNode* n = parent->InsertEndChild(TiXmlElement(name));
  return n ? n->ToElement() : nullptr;
}

TiXmlElement* AppendText(TiXmlNode* parent, const std::string& name, const std::string& text) {
  TiXmlElement* e = Append(parent, name);
  if (e && !text.empty()) e->InsertEndChild(TiXmlText(text));
  return e;
}

TiXmlElement* FirstOrAppend(TiXmlElement* parent, const std::string& name) {
  TiXmlElement* e = parent->FirstChildElement(name);
  return e ? e : Append(parent, name);
}

// One child element of the type or source list. A file kept as this writer
// saved it is not read whole: an element the compile does not touch keeps
// its bytes (text), and one it rewrites is read when it is first needed.
struct Slot {
  std::string_view text;            // the element's bytes in the file, from its indentation
  TiXmlElement* element = nullptr;  // the element, once read or made
  std::string_view tag;             // its name
  int file = 0, number = 0;         // a type's key (its attributes, 0 when absent)
};

// The element of a slot, read from its bytes the first time (a copy under
// parent); nullptr when the bytes do not parse.
TiXmlElement* Materialise(Slot& slot, TiXmlElement* parent) {
  if (slot.element) return slot.element;
  TiXmlDocument doc;
  if (!ParseXmlText(&doc, std::string(slot.text).c_str()) || !doc.RootElement()) return nullptr;
  TiXmlNode* copy = parent->InsertEndChild(*doc.RootElement());
  slot.element = copy ? copy->ToElement() : nullptr;
  return slot.element;
}

class Writer {
 public:
  // typeList: the list in the document (every type an element of it), or,
  // with slots, the parent of the elements read or made; slots: the list's
  // elements in order.
  Writer(TiXmlElement* typeList, std::vector<Slot>& slots, const ZdbUnit& unit,
         const std::unordered_map<std::string, int>& mergedIndex)
      : typeList_(typeList), slots_(slots), unit_(unit), mergedIndex_(mergedIndex) {
    // The types already in the file, by file index and number (the first
    // of each pair, as a search from the start finds it).
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].tag == N().type) types_.emplace(std::make_pair(slots_[i].file, slots_[i].number), i);
  }

  int MapFileIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= unit_.sourceFiles.size()) return -1;
    auto it = mergedIndex_.find(unit_.sourceFiles[index]);
    return it == mergedIndex_.end() ? -1 : it->second;
  }
  bool failed() const { return failed_; }

  // The pseudo type of enumeration constants.
  void WritePseudoType() {
    if (FindType(-1, 14)) return;
    TiXmlElement* e = AppendType(-1, 14);
    e->SetAttribute(N().fileIndex, -1);
    e->SetAttribute(N().typeNumber, 14);
    e->SetAttribute(N().typeKind, 1);
    e->SetAttribute(N().typeSize, 4);
    Append(e, N().typeName);
  }

  int TypeFileIndex(const ZdbType* t) const { return t->fileIndex < 0 ? -1 : MapFileIndex(t->fileIndex); }

  // Writes a type and, before each member that uses one, the member's type:
  // depth first, with a stack of its own rather than recursion, since a
  // chain of nested structures may be thousands deep.
  void WriteType(const ZdbType* top) {
    struct Frame {
      const ZdbType* type;
      TiXmlElement* list;  // the member list
      size_t next;         // the next member to write
    };
    std::vector<Frame> stack;
    if (TiXmlElement* list = BeginType(top)) stack.push_back({top, list, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= f.type->members.size()) {
        stack.pop_back();
        continue;
      }
      const ZdbMember& m = f.type->members[f.next];
      TiXmlElement* me = Append(f.list, N().member);
      ++f.next;
      if (m.type && !written_.count(m.type)) {
        TiXmlElement* inner = BeginType(m.type);
        // The member's own element is finished before the member type's
        // members are written: they go into lists of their own.
        FinishMember(me, m);
        if (inner) stack.push_back({m.type, inner, 0});
        continue;
      }
      FinishMember(me, m);
    }
  }

  // Writes the type's element (once per compile, which also ends any cycle)
  // and answers its member list, or null when it has none or was written.
  TiXmlElement* BeginType(const ZdbType* t) {
    if (!written_.insert(t).second) return nullptr;
    int file = TypeFileIndex(t);
    TiXmlElement* e = FindType(file, t->number);
    if (e) {
      if (file < 0) return nullptr;
      e->Clear();
    } else {
      e = AppendType(file, t->number);
    }
    e->SetAttribute(N().fileIndex, file);
    e->SetAttribute(N().typeNumber, t->number);
    e->SetAttribute(N().typeKind, t->kind);
    e->SetAttribute(N().typeSize, static_cast<int>(t->size));
    AppendText(e, N().typeName, t->name);
    if (t->kind == 2 || t->kind == 3) return Append(e, N().memberList);
    return nullptr;
  }

  void FinishMember(TiXmlElement* me, const ZdbMember& m) {
    TiXmlElement* mt = AppendText(me, N().memberType, m.typeName);
    mt->SetAttribute(N().fileIndex, m.type ? TypeFileIndex(m.type) : -1);
    mt->SetAttribute(N().typeNumber, m.type ? m.type->number : 14);
    AppendText(me, N().memberName, m.name);
    me->SetAttribute(N().memberOffset, static_cast<int>(m.offset));
    AppendText(me, N().memberDims, m.dims);
  }

  void WriteVariable(const ZdbVariable& v, TiXmlElement* list, bool global) {
    if (v.number < 0) return;  // temporaries are not numbered
    TiXmlElement* e = Append(list, N().variable);
    int file = -1, number = 14;
    if (v.type) {
      WriteType(v.type);
      file = TypeFileIndex(v.type);
      number = v.type->number;
    } else {
      WritePseudoType();
    }
    TiXmlElement* vt = AppendText(e, N().varType, v.type ? v.typeName : std::string());
    vt->SetAttribute(N().fileIndex, file);
    vt->SetAttribute(N().typeNumber, number);
    AppendText(e, N().varName, v.name);
    AppendText(e, N().varDims, v.dims);
    if (global) {
      TiXmlElement* a = Append(e, N().varAddress);
      a->SetAttribute(N().fileIndex, MapFileIndex(v.fileIndex));
      a->SetAttribute(N().varNumber, v.number);
    } else {
      AppendText(e, N().varAddress, std::to_string(v.frameOffset));
    }
    AppendText(e, N().varSize, std::to_string(v.size));
  }

 private:
  TiXmlElement* FindType(int file, int number) {
    auto it = types_.find(std::make_pair(file, number));
    if (it == types_.end()) return nullptr;
    TiXmlElement* e = Materialise(slots_[it->second], typeList_);
    // A type the file holds but that does not read: the file is not one
    // this writer keeps in pieces (the caller reads it whole instead).
    if (!e) failed_ = true;
    return e;
  }

  TiXmlElement* AppendType(int file, int number) {
    Slot slot;
    slot.tag = N().type;
    slot.file = file;
    slot.number = number;
    slot.element = Append(typeList_, N().type);
    slots_.push_back(slot);
    types_.emplace(std::make_pair(file, number), slots_.size() - 1);
    return slot.element;
  }

  TiXmlElement* typeList_;
  std::vector<Slot>& slots_;
  const ZdbUnit& unit_;
  const std::unordered_map<std::string, int>& mergedIndex_;
  std::set<const ZdbType*> written_;
  std::map<std::pair<int, int>, size_t> types_;
  bool failed_ = false;
};

}  // namespace

std::string JoinDimensions(const std::vector<int64_t>& dims) {
  std::string s;
  for (size_t i = 0; i < dims.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(dims[i]);
  }
  if (s.size() > 999) s.resize(999);
  return s;
}

namespace {

// The names of the file list: in order, and the first place of each.
struct MergedNames {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> index;
  void Add(const std::string& name) {
    index.emplace(name, static_cast<int>(names.size()));
    names.push_back(name);
  }
};

// Writes the unit's own source element (mine, emptied), the types its
// variables use and the element's record digest.
void WriteSource(Writer& w, TiXmlElement* mine, const ZdbUnit& unit) {
  TiXmlElement* globals = Append(mine, N().globalList);
  for (const ZdbVariable& v : unit.globals) w.WriteVariable(v, globals, true);
  TiXmlElement* functions = Append(mine, N().functionList);
  for (const ZdbFunction& f : unit.functions) {
    TiXmlElement* fe = Append(functions, N().function);
    fe->SetAttribute(N().fileIndex, w.MapFileIndex(f.fileIndex));
    fe->SetAttribute(N().functionNumber, f.number);
    fe->SetAttribute(N().functionStart, f.startLine);
    fe->SetAttribute(N().functionEnd, f.endLine);
    TiXmlElement* locals = Append(fe, N().localList);
    for (const ZdbVariable& v : f.locals) w.WriteVariable(v, locals, false);
  }
  // The digest of the object's block, its files numbered as the object
  // writer numbers them: the merged index, or the compile's own when the
  // file has none.
  DebugBlockDigest digest;
  for (const DebugRecord& r : unit.records) {
    int mapped = w.MapFileIndex(static_cast<int>(r.fileIndex));
    uint16_t file = static_cast<uint16_t>(mapped >= 0 ? static_cast<uint32_t>(mapped) : r.fileIndex);
    if (r.kind == kDebugLine) digest.Line(file, r.value, r.start);
    else if (r.kind == kDebugVariable) digest.Variable(file, r.value);
    else if (r.kind == kDebugFunction) digest.Function(file, r.value, r.start, r.end);
  }
  mine->SetAttribute(N().recordDigest, DebugDigestText(digest.Value()).c_str());
}

std::string SourceElementName(const MergedNames& merged, const ZdbUnit& unit) {
  auto it = merged.index.find(unit.sourcePath);
  return zdbname::kSourceElementPrefix + std::to_string(it == merged.index.end() ? -1 : it->second);
}

void FillFileMap(const Writer& w, const ZdbUnit& unit, std::vector<int>* fileMap) {
  if (!fileMap) return;
  fileMap->clear();
  for (size_t i = 0; i < unit.sourceFiles.size(); ++i) fileMap->push_back(w.MapFileIndex(static_cast<int>(i)));
}

// --- The merge into a file kept as this writer saves it ----------------------
// A project's compiles merge one after another into one file, which grows
// with the project: reading and printing it whole in every compile makes a
// build's cost grow with the square of its sources. A file in the form this
// writer saves (the form XmlFileBytes prints; line breaks CR LF on Windows)
// is taken apart by its lines instead: the file names are read, the elements
// of the type and source lists are kept as bytes, and only those the compile
// rewrites are read. The bytes written are the ones the whole-document merge
// writes. Anything else (another layout, character references, a name this
// writer would spell otherwise, an element that does not read) falls back
// to the whole-document merge.

#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

// The declaration and the root's start and end lines this writer saves.
struct Envelope {
  std::string declaration, rootStart, rootEnd;
};

const Envelope& SavedEnvelope() {
  static const Envelope e = [] {
    TiXmlDocument doc;
    InitXmlDocument(nullptr, &doc, kDebugDataFileType, false);
    std::string printed;
    for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling()) printed += XmlNodeBytes(n, 0) + "\n";
    Envelope v;
    size_t eol = printed.find('\n');
    v.declaration = printed.substr(0, eol);
    std::string root = printed.substr(eol + 1, printed.find('\n', eol + 1) - eol - 1);  // <ROOT TYPE="5" />
    v.rootStart = root.substr(0, root.size() - 3) + ">";
    v.rootEnd = "</" + root.substr(1, root.find(' ') - 1) + ">";
    return v;
  }();
  return e;
}

// The value of attribute `name` in an element's start line, as
// GetXmlIntAttribute reads it (0 when absent).
int StartLineInt(std::string_view line, const std::string& name) {
  std::string key = " " + name + "=\"";
  size_t end = line.find('>');
  size_t at = line.find(key);
  if (at == std::string_view::npos || at > end) return 0;
  at += key.size();
  size_t close = line.find('"', at);
  if (close == std::string_view::npos) return 0;
  return ParseXmlInt(std::string(line.substr(at, close - at)).c_str());
}

// Where needle first lies in text at or after from (npos: nowhere). The
// needles begin with characters every line holds ('<', a line break): a
// search that skips by the needle's length.
size_t Find(std::string_view text, std::string_view needle, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                        std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// Whether the two characters of pair lie side by side in text at or after
// from: the second one, rare in the file, is looked for.
bool Contains(std::string_view text, const char (&pair)[3], size_t from) {
  for (size_t at = text.find(pair[1], from + 1); at != std::string_view::npos; at = text.find(pair[1], at + 1))
    if (at > from && text[at - 1] == pair[0]) return true;
  return false;
}

struct SavedFile {
  std::vector<std::string_view> nameLines;  // the file list's lines
  std::vector<std::string_view> names;      // the names as written (encoded)
  std::vector<Slot> types;
  std::string_view sources;  // the source list's children, each after a line break
};

// Takes a saved file apart; false when it is not in the saved form. The
// source list, one element per source of the project, is not read: the
// compile's own element is looked for in its bytes.
bool ReadSavedFile(const std::string& text, SavedFile& f) {
  // Character references, comments, sections and instructions: the writer
  // writes none (past the declaration), and their text is not markup.
  if (Contains(text, "&#", 0) || Contains(text, "<!", 0) || Contains(text, "<?", 2)) return false;
#ifndef _WIN32
  if (text.find('\r') != std::string::npos) return false;
#endif
  const Envelope& e = SavedEnvelope();
  const std::string_view all(text);
  size_t at = 0;
  // The next line (without its break); false at the end or a line in another form.
  std::string_view line;
  auto next = [&]() {
    size_t eol = all.find('\n', at);
    if (eol == std::string_view::npos) return false;
    line = all.substr(at, eol - at);
    at = eol + 1;
#ifdef _WIN32
    if (line.empty() || line.back() != '\r') return false;
    line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return false;
#endif
    return true;
  };
  if (!next() || line != e.declaration || !next() || line != e.rootStart) return false;
  // A list at depth 1 whose children lie at depth 2: each child from its
  // start line to the line before the next child's (first and last line).
  auto list = [&](const std::string& name, std::vector<std::pair<std::string_view, std::string_view>>& children) {
    if (!next()) return false;
    if (line.size() == name.size() + 8 && line == "    <" + name + " />") return true;
    if (line != "    <" + name + ">") return false;
    const std::string close = "    </" + name + ">";
    while (next() && line != close) {
      if (line.size() < 10 || line.compare(0, 8, "        ") != 0) return false;
      if (line[8] == '<' && line[9] != '/' && line[9] != ' ') children.emplace_back(line, line);
      else if (children.empty()) return false;
      children.back().second = line;
    }
    return line == close && !children.empty();  // "<X>" with no child is not how a list is saved
  };
  std::vector<std::pair<std::string_view, std::string_view>> names, types;
  if (!list(N().fileList, names) || !list(N().typeList, types)) return false;
  const std::string open = "        <" + N().fileName + ">", close = "</" + N().fileName + ">";
  f.nameLines.reserve(names.size());
  f.names.reserve(names.size());
  for (const auto& child : names) {
    std::string_view l = child.first;
    if (child.second.data() != l.data() || l.size() <= open.size() + close.size() ||
        l.compare(0, open.size(), open) != 0 || l.compare(l.size() - close.size(), close.size(), close) != 0)
      return false;
    std::string_view raw = l.substr(open.size(), l.size() - open.size() - close.size());
    // Spelt as this writer spells a name: compared with the compile's names
    // spelt the same way.
    for (char c : {'<', '>', '"', '\'', '\t'})
      if (raw.find(c) != std::string_view::npos) return false;
    f.nameLines.push_back(l);
    f.names.push_back(raw);
  }
  f.types.reserve(types.size());
  for (const auto& child : types) {
    Slot s;
    s.text = std::string_view(child.first.data(),
                              static_cast<size_t>(child.second.data() + child.second.size() - child.first.data()));
    std::string_view first = child.first.substr(9);
    s.tag = first.substr(0, first.find_first_of(" />"));
    s.file = StartLineInt(child.first, N().fileIndex);
    s.number = StartLineInt(child.first, N().typeNumber);
    f.types.push_back(s);
  }
  // The source list: empty, or its children up to its closing line, which
  // the root's end follows.
  const std::string tail = std::string(kLineEnd) + e.rootEnd + kLineEnd;
  if (!next()) return false;
  if (line == "    <" + N().sourceList + " />") return all.substr(at - (sizeof kLineEnd - 1)) == tail;
  if (line != "    <" + N().sourceList + ">") return false;
  const std::string closing = std::string(kLineEnd) + "    </" + N().sourceList + ">" + tail;
  const std::string firstChild = std::string(kLineEnd) + "        <";
  size_t from = at - (sizeof kLineEnd - 1);
  if (all.size() < from + closing.size() || all.substr(all.size() - closing.size()) != closing ||
      all.compare(from, firstChild.size(), firstChild) != 0)
    return false;
  f.sources = all.substr(from, all.size() - closing.size() - from);
  return true;
}

// The place of a child element named `name` at depth 2 in a list's bytes
// (its line break before it) and its end; false when there is none.
bool FindChild(std::string_view list, const std::string& name, size_t& begin, size_t& end) {
  const std::string start = std::string(kLineEnd) + "        <" + name;
  for (size_t at = Find(list, start, 0); at != std::string_view::npos; at = Find(list, start, at + 1)) {
    size_t after = at + start.size();
    if (after >= list.size() || (list[after] != ' ' && list[after] != '>' && list[after] != '/')) continue;
    size_t eol = list.find(kLineEnd, after);
    std::string_view first = list.substr(at + start.size(), (eol == std::string_view::npos ? list.size() : eol) - after);
    begin = at;
    // One line: an empty element or one of text alone.
    if (first.size() >= 2 && (first.substr(first.size() - 2) == "/>" ||
                              (first.back() == '>' && first.find("</") != std::string_view::npos))) {
      end = eol == std::string_view::npos ? list.size() : eol;
      return true;
    }
    const std::string close = std::string(kLineEnd) + "        </" + name + ">";
    size_t c = Find(list, close, after);
    if (c == std::string_view::npos) return false;
    end = c + close.size();
    return true;
  }
  return false;
}

// The list's bytes as the whole-document merge prints them; child(k)
// appends the k-th child's.
template <typename Child>
void PutList(std::string& out, const std::string& name, size_t count, Child child) {
  if (count == 0) {
    out += "    <" + name + " />" + kLineEnd;
    return;
  }
  out += "    <" + name + ">";
  for (size_t k = 0; k < count; ++k) {
    out += kLineEnd;
    child(k);
  }
  out += std::string(kLineEnd) + "    </" + name + ">" + kLineEnd;
}

// The merge into a saved file's text; false (nothing done) when the text
// is not in the saved form.
bool MergeSavedFile(const std::string& text, const ZdbUnit& unit, std::string& out, std::vector<int>* fileMap) {
  SavedFile f;
  if (!ReadSavedFile(text, f)) return false;
  // The places of the compile's names, the names added after the file's.
  std::unordered_map<std::string, int> index;
  std::vector<std::string> added;
  auto place = [&](const std::string& name) {
    if (index.count(name)) return;
    TIXML_STRING spelt;
    TiXmlBase::EncodeString(TIXML_STRING(name.c_str(), name.size()), &spelt);
    std::string_view written(spelt.c_str(), spelt.size());
    for (size_t i = 0; i < f.names.size(); ++i)
      if (f.names[i] == written) {
        index.emplace(name, static_cast<int>(i));
        return;
      }
  };
  for (const std::string& name : unit.sourceFiles) {
    place(name);
    if (index.count(name)) continue;
    index.emplace(name, static_cast<int>(f.names.size() + added.size()));
    TiXmlElement e(N().fileName);
    if (!name.empty()) e.InsertEndChild(TiXmlText(name));
    added.push_back(XmlNodeBytes(&e, 2));
  }
  place(unit.sourcePath);
  auto self = index.find(unit.sourcePath);
  const std::string fileElement =
      zdbname::kSourceElementPrefix + std::to_string(self == index.end() ? -1 : self->second);
  // The elements read or made hang under scratch parents.
  TiXmlElement typeParent("types"), sourceParent("sources");
  Slot mine;
  size_t begin = f.sources.size(), end = f.sources.size();
  if (FindChild(f.sources, fileElement, begin, end)) {
    mine.text = f.sources.substr(begin + sizeof kLineEnd - 1, end - begin - (sizeof kLineEnd - 1));
    if (!Materialise(mine, &sourceParent)) return false;
    mine.element->Clear();
  } else {
    mine.element = Append(&sourceParent, fileElement);
  }
  Writer w(&typeParent, f.types, unit, index);
  WriteSource(w, mine.element, unit);
  if (w.failed()) return false;
  out.clear();
  out.reserve(text.size() + 4096);
  const Envelope& e = SavedEnvelope();
  out += e.declaration + kLineEnd + e.rootStart + kLineEnd;
  const size_t kept = f.nameLines.size();
  PutList(out, N().fileList, kept + added.size(), [&](size_t k) {
    if (k < kept) out.append(f.nameLines[k]);
    else out += added[k - kept];
  });
  PutList(out, N().typeList, f.types.size(), [&](size_t k) {
    if (f.types[k].element) out += XmlNodeBytes(f.types[k].element, 2);
    else out.append(f.types[k].text);
  });
  // The source list: its children before the compile's own, that one, the rest.
  out += "    <" + N().sourceList + ">";
  out.append(f.sources.substr(0, begin));
  out += kLineEnd + XmlNodeBytes(mine.element, 2);
  out.append(f.sources.substr(end));
  out += std::string(kLineEnd) + "    </" + N().sourceList + ">" + kLineEnd;
  out += e.rootEnd + kLineEnd;
  FillFileMap(w, unit, fileMap);
  return true;
}

}  // namespace

namespace {

// Writes the debug-data file as the compiler writes its object: a new file
// beside it takes its place in one step, so that no reader finds half a
// file, but it is neither flushed to the disk nor read back. The file is
// the build's output, made again by a rebuild; flushing a file that grows
// with the project in every compile makes a build's disk time grow with
// the square of its sources.
bool PutDebugDataFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::u16string target = port::WrittenFile(port::FromSystemCodePage(path));
  const std::u16string staged = port::StagingPath(target);
  bool ok = port::WriteWholeFile(staged, bytes) && port::ReplaceWithFile(staged, target) == port::FsResult::Ok;
  if (!ok) {
    port::RemoveFile(staged);
    if (error) *error = std::string(kCannotWrite) + "the debug-data file " + path;
  }
  return ok;
}

}  // namespace

bool WriteDebugDataFile(const std::string& path, const ZdbUnit& unit, std::string* error,
                        std::vector<int>* fileMap) {
  std::string text, merged;
  if (port::ReadWholeFile(port::FromSystemCodePage(path), text) && MergeSavedFile(text, unit, merged, fileMap))
    return PutDebugDataFile(path, merged, error);
  return WriteDebugDataFileWhole(path, unit, error, fileMap);
}

bool WriteDebugDataFileWhole(const std::string& path, const ZdbUnit& unit, std::string* error,
                        std::vector<int>* fileMap) {
  TiXmlDocument doc;
  int type = LoadXmlFile(&doc, path.c_str());
  if (type == -1) {
    InitXmlDocument(path.c_str(), &doc, kDebugDataFileType, false);
  } else if (type != kDebugDataFileType) {
    if (error) *error = "the debug-data file " + path + " is not a debug-data file";
    return false;
  }
  TiXmlElement* root = FindXmlRoot(&doc);
  if (!root) {
    if (error) *error = "the debug-data file " + path + " has no root element";
    return false;
  }
  MergedNames merged;
  TiXmlElement* fileList = root->FirstChildElement(N().fileList);
  if (fileList) {
    for (TiXmlElement* f = fileList->FirstChildElement(N().fileName); f;
         f = f->NextSiblingElement(N().fileName)) {
      const char* text = f->GetText();
      if (text && *text) merged.Add(text);
    }
  } else {
    fileList = Append(root, N().fileList);
  }
  bool added = false;
  for (const std::string& name : unit.sourceFiles) {
    if (!merged.index.count(name)) {
      merged.Add(name);
      added = true;
    }
  }
  if (added) {
    fileList->Clear();
    for (const std::string& m : merged.names) AppendText(fileList, N().fileName, m);
  }
  TiXmlElement* typeList = FirstOrAppend(root, N().typeList);
  TiXmlElement* sourceList = FirstOrAppend(root, N().sourceList);
  std::string fileElement = SourceElementName(merged, unit);
  TiXmlElement* mine = sourceList->FirstChildElement(fileElement);
  if (mine) {
    mine->Clear();
  } else {
    mine = Append(sourceList, fileElement);
  }
  std::vector<Slot> types;
  for (TiXmlElement* e = typeList->FirstChildElement(N().type); e; e = e->NextSiblingElement(N().type)) {
    Slot s;
    s.element = e;
    s.tag = N().type;
    s.file = GetXmlIntAttribute(e, N().fileIndex.c_str());
    s.number = GetXmlIntAttribute(e, N().typeNumber.c_str());
    types.push_back(std::move(s));
  }
  Writer w(typeList, types, unit, merged.index);
  WriteSource(w, mine, unit);
  if (!PutDebugDataFile(path, XmlFileBytes(&doc), error)) return false;
  FillFileMap(w, unit, fileMap);
  return true;
}

}  // namespace zobj
