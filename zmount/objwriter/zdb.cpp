#include "zmount/objwriter/zdb.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "foundation/xmlenvelope.h"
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

class Writer {
 public:
  Writer(TiXmlElement* typeList, const ZdbUnit& unit, std::vector<std::string>& merged)
      : typeList_(typeList), unit_(unit), merged_(merged) {
    // The types already in the file, by file index and number (the first
    // of each pair, as a search from the start finds it).
    for (TiXmlElement* e = typeList_->FirstChildElement(N().type); e; e = e->NextSiblingElement(N().type))
      types_.emplace(std::make_pair(GetXmlIntAttribute(e, N().fileIndex.c_str()),
                                    GetXmlIntAttribute(e, N().typeNumber.c_str())),
                     e);
  }

  int MapFileIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= unit_.sourceFiles.size()) return -1;
    for (size_t i = 0; i < merged_.size(); ++i)
      if (merged_[i] == unit_.sourceFiles[index]) return static_cast<int>(i);
    return -1;
  }

  // The pseudo type of enumeration constants.
  void WritePseudoType() {
    if (FindType(-1, 14)) return;
    TiXmlElement* e = Append(typeList_, N().type);
    types_.emplace(std::make_pair(-1, 14), e);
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
      e = Append(typeList_, N().type);
      types_.emplace(std::make_pair(file, t->number), e);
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
    return it == types_.end() ? nullptr : it->second;
  }

  TiXmlElement* typeList_;
  const ZdbUnit& unit_;
  std::vector<std::string>& merged_;
  std::set<const ZdbType*> written_;
  std::map<std::pair<int, int>, TiXmlElement*> types_;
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

bool WriteDebugDataFile(const std::string& path, const ZdbUnit& unit, std::string* error,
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
  std::vector<std::string> merged;
  TiXmlElement* fileList = root->FirstChildElement(N().fileList);
  if (fileList) {
    for (TiXmlElement* f = fileList->FirstChildElement(N().fileName); f;
         f = f->NextSiblingElement(N().fileName)) {
      const char* text = f->GetText();
      if (text && *text) merged.push_back(text);
    }
  } else {
    fileList = Append(root, N().fileList);
  }
  bool added = false;
  for (const std::string& name : unit.sourceFiles) {
    bool present = false;
    for (const std::string& m : merged) present = present || m == name;
    if (!present) {
      merged.push_back(name);
      added = true;
    }
  }
  if (added) {
    fileList->Clear();
    for (const std::string& m : merged) AppendText(fileList, N().fileName, m);
  }
  TiXmlElement* typeList = FirstOrAppend(root, N().typeList);
  TiXmlElement* sourceList = FirstOrAppend(root, N().sourceList);
  int self = -1;
  for (size_t i = 0; i < merged.size(); ++i)
    if (merged[i] == unit.sourcePath) {
      self = static_cast<int>(i);
      break;
    }
  std::string fileElement = zdbname::kSourceElementPrefix + std::to_string(self);
  TiXmlElement* mine = sourceList->FirstChildElement(fileElement);
  if (mine) {
    mine->Clear();
  } else {
    mine = Append(sourceList, fileElement);
  }
  Writer w(typeList, unit, merged);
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
  if (!SaveXmlFile(&doc, path.c_str())) {
    if (error) *error = std::string(kCannotWrite) + "the debug-data file " + path;
    return false;
  }
  if (fileMap) {
    fileMap->clear();
    for (size_t i = 0; i < unit.sourceFiles.size(); ++i) fileMap->push_back(w.MapFileIndex(static_cast<int>(i)));
  }
  return true;
}

}  // namespace zobj
