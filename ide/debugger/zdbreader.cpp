// Reader of the debug-data file (.zdb) into the debug-information model.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/debugger/debuginfo.h"
#include "port/port.h"
#include "zmount/objwriter/zdebug_format.h"

namespace zdbg {
namespace {

using namespace zobj::zdbname;

// Element and attribute names are GB2312 bytes in the file.
struct Names {
  // Uses no member of the object, so the field initialisers below can call it while the object is
  // still being built.
  std::string Gbk(const char* utf8) { return port::ToGbk(port::FromUtf8(utf8)); }
  std::string fileList = Gbk(kFileList), fileName = Gbk(kFileName), typeList = Gbk(kTypeList),
              sourceList = Gbk(kSourceList), type = Gbk(kType), fileIndex = Gbk(kFileIndex),
              typeNumber = Gbk(kTypeNumber), typeKind = Gbk(kTypeKind), typeSize = Gbk(kTypeSize),
              typeName = Gbk(kTypeName), memberList = Gbk(kMemberList), member = Gbk(kMember),
              memberOffset = Gbk(kMemberOffset), memberType = Gbk(kMemberType),
              memberName = Gbk(kMemberName), memberDims = Gbk(kMemberDims), globalList = Gbk(kGlobalList),
              variable = Gbk(kVariable), varType = Gbk(kVarType), varName = Gbk(kVarName),
              varDims = Gbk(kVarDims), varAddress = Gbk(kVarAddress), varNumber = Gbk(kVarNumber),
              varSize = Gbk(kVarSize), functionList = Gbk(kFunctionList), function = Gbk(kFunction),
              functionNumber = Gbk(kFunctionNumber), functionStart = Gbk(kFunctionStart),
              functionEnd = Gbk(kFunctionEnd), localList = Gbk(kLocalList), recordDigest = Gbk(kRecordDigest);
};
// The names are converted once, at the first call, and then shared by all the readers below.
const Names& N() {
  static const Names names;
  return names;
}

// The text of an element: its first child when that is a text node.
std::u16string Text(TiXmlElement* e) {
  // A null or empty element gives an empty string, so Text(Child(...)) needs no check for a
  // missing element.
  if (!e || !e->FirstChild() || !e->FirstChild()->ToText()) return std::u16string();
  return port::FromSystemCodePage(e->FirstChild()->Value());
}

// Passes null through, which lets lookups be chained.
TiXmlElement* Child(TiXmlElement* e, const std::string& name) {
  return e ? e->FirstChildElement(name) : nullptr;
}

// Hands the element on unchecked; callers test optional elements first and use -1 in their place.
int Attr(TiXmlElement* e, const std::string& name) { return GetXmlIntAttribute(e, name.c_str()); }

// A decimal number read as the C library's atoi reads it, saturated.
int32_t ParseDecimal(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The value is held at 2147483648 after each digit, so a long run of digits cannot overflow the
  // 64-bit sum. That cap is one above INT32_MAX so that the lowest negative number survives:
  // "-99999999999" gives -2147483648, while "99999999999" is cut to 2147483647 below. Reading
  // stops at the first non-digit, so "12ab" gives 12 and an empty text 0.
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > INT64_C(0x80000000)) v = INT64_C(0x80000000);
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

void ReadFileNameList(TiXmlElement* list, std::vector<std::u16string>& names) {
  for (TiXmlElement* f = list->FirstChildElement(N().fileName); f; f = f->NextSiblingElement(N().fileName)) {
    std::u16string name = Text(f);
    if (!name.empty()) names.push_back(std::move(name));
  }
}

void ReadTypeList(TiXmlElement* list, CClassDefineList& types) {
  for (TiXmlElement* t = list->FirstChildElement(N().type); t; t = t->NextSiblingElement(N().type)) {
    auto* type = new CTypeRecord;
    type->SetKind(Attr(t, N().typeKind));
    type->fileIndex = Attr(t, N().fileIndex);
    type->number = Attr(t, N().typeNumber);
    type->size = Attr(t, N().typeSize);
    type->name = Text(Child(t, N().typeName));
    // Tested after SetKind has run. For a record without a members list, a member list in the file
    // is ignored.
    if (type->members) {
      TiXmlElement* members = Child(t, N().memberList);
      for (TiXmlElement* m = members ? members->FirstChildElement(N().member) : nullptr; m;
           m = m->NextSiblingElement(N().member)) {
        TiXmlElement* mt = Child(m, N().memberType);
        std::vector<int32_t> dims;
        ParseArrayDimensions(Text(Child(m, N().memberDims)), dims);
        // The type element supplies three things: its attributes give the file index and number,
        // its text the type's name. Without that element both numbers are -1 and the name is
        // empty.
        type->members->AddVariable(mt ? Attr(mt, N().fileIndex) : -1, mt ? Attr(mt, N().typeNumber) : -1, Text(mt),
                                   Text(Child(m, N().memberName)),
                                   static_cast<uint32_t>(Attr(m, N().memberOffset)), dims);
      }
    }
    // A refused record ends this list only; types added before it stay, and ReadDocument goes on
    // to the sources.
    if (!types.Add(type)) return;
  }
}

// The source of a source element (kSourceElementPrefix and its index in the
// file list); -1 for any other name.
int32_t OwnerOfElement(const char* name) {
  // sizeof counts the terminating zero, hence the minus one.
  constexpr size_t kPrefixLength = sizeof kSourceElementPrefix - 1;
  if (!name || std::strncmp(name, kSourceElementPrefix, kPrefixLength) != 0) return -1;
  const char* p = name + kPrefixLength;
  // At least one digit must follow the prefix; a sign or a space is not accepted, unlike in
  // ParseDecimal.
  if (*p < '0' || *p > '9') return -1;
  // The digits must run to the end of the name: the prefix followed by 12 gives 12, followed by
  // 12x gives -1. A number above INT32_MAX is refused inside the loop, before the sum can
  // overflow.
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if ((v = v * 10 + (*p - '0')) > INT32_MAX) return -1;
  return *p ? -1 : static_cast<int32_t>(v);
}

// Serves globals and locals alike. A global's address element holds a file index and a variable
// number as attributes, whereas a local's holds a decimal number as its text. The owner is stored
// for globals only.
void ReadVariableList(TiXmlElement* list, CVarList& vars, bool global, int32_t owner = -1) {
  if (!list) return;
  for (TiXmlElement* v = list->FirstChildElement(N().variable); v; v = v->NextSiblingElement(N().variable)) {
    TiXmlElement* vt = Child(v, N().varType);
    std::vector<int32_t> dims;
    ParseArrayDimensions(Text(Child(v, N().varDims)), dims);
    CVariableRecord* r = vars.AddVariable(vt ? Attr(vt, N().fileIndex) : -1, vt ? Attr(vt, N().typeNumber) : -1,
                                          Text(vt), Text(Child(v, N().varName)), 0, dims);
    if (!r) return;
    if (global) r->ownerFileIndex = owner;
    TiXmlElement* a = Child(v, N().varAddress);
    if (a) {
      if (global) {
        r->addressFileIndex = Attr(a, N().fileIndex);
        r->varNumber = Attr(a, N().varNumber);
      } else {
        // The number is read as signed and then reinterpreted, so "-8" is stored as 0xFFFFFFF8.
        r->address = static_cast<uint32_t>(ParseDecimal(Text(a)));
      }
    }
    r->size = ParseDecimal(Text(Child(v, N().varSize)));
  }
}

// The file list and the type list are required, the source list is not. The model is filled along
// the way, so after a false result it may already hold file names.
bool ReadDocument(TiXmlDocument& doc, CDebugDataItemLine& model) {
  TiXmlElement* root = FindXmlRoot(&doc);
  if (!root || GetXmlIntAttribute(root, "TYPE") != zobj::kDebugDataFileType) return false;
  TiXmlElement* fileList = Child(root, N().fileList);
  if (!fileList) return false;
  ReadFileNameList(fileList, model.fileNames);
  TiXmlElement* typeList = Child(root, N().typeList);
  if (!typeList) return false;
  ReadTypeList(typeList, model.types);
  TiXmlElement* sources = Child(root, N().sourceList);
  if (!sources) return true;
  // Takes child elements of any name, and each adds one digest, empty if the attribute is missing.
  // The digests therefore stay in step with the order of the elements.
  for (TiXmlElement* file = sources->FirstChildElement(); file; file = file->NextSiblingElement()) {
    const char* digest = file->Attribute(N().recordDigest.c_str());
    model.sourceDigests.push_back(digest ? digest : "");
    ReadVariableList(Child(file, N().globalList), model.globals, true, OwnerOfElement(file->Value()));
    TiXmlElement* functions = Child(file, N().functionList);
    for (TiXmlElement* f = functions ? functions->FirstChildElement(N().function) : nullptr; f;
         f = f->NextSiblingElement(N().function)) {
      auto* fr = new CFunctionRecord;
      fr->fileIndex = Attr(f, N().fileIndex);
      fr->number = Attr(f, N().functionNumber);
      fr->startLine = Attr(f, N().functionStart);
      fr->endLine = Attr(f, N().functionEnd);
      ReadVariableList(Child(f, N().localList), fr->locals, false);
      // Ends the functions of this source only; the next source is still read.
      if (!model.functions.Add(fr)) break;
    }
  }
  return true;
}

}  // namespace

// Appends to dims without clearing it, and an empty text adds nothing. "3,4" gives 3 and 4. In
// "3,,4" the second piece is empty, so the rest ",4" is read as one number, which is 0, and the
// result is 3 and 0. A trailing comma, as in "3,", also ends in a 0.
void ParseArrayDimensions(std::u16string_view text, std::vector<int32_t>& dims) {
  if (text.empty()) return;
  size_t pos = 0;
  for (;;) {
    size_t comma = text.find(u',', pos);
    if (comma == std::u16string_view::npos || comma == pos) {
      // The last piece, or an empty one: the rest is read as one number.
      dims.push_back(ParseDecimal(text.substr(pos)));
      return;
    }
    dims.push_back(ParseDecimal(text.substr(pos, comma - pos)));
    pos = comma + 1;
  }
}

bool ReadDebugDataXml(const char* path, CDebugDataItemLine& model, bool* tooDeep) {
  TiXmlDocument doc;
  XmlLoadError why;
  int type = LoadXmlFile(&doc, path, &why);
  // Set before the type is tested, so the caller learns the reason even when the result is false.
  // The pointer may be null.
  if (tooDeep) *tooDeep = why == XmlLoadError::kTooDeep;
  if (type != zobj::kDebugDataFileType) return false;
  return ReadDocument(doc, model);
}

// Differs from ReadDebugDataXml only in where the text comes from; the file type is checked in
// ReadDocument.
bool ReadDebugDataXmlText(const std::string& text, CDebugDataItemLine& model) {
  TiXmlDocument doc;
  if (!ParseXmlText(&doc, text.c_str())) return false;
  return ReadDocument(doc, model);
}

}  // namespace zdbg
