#include "foundation/xmlenvelope.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/port.h"

const char kXmlRootName[] = "Z\xD3\xEF\xD1\xD4\xCE\xC4\xBC\xFE";  // Z语言文件 in GBK

namespace {

// Paths are system-code-page text; open them through the port layer so that
// non-ASCII names work on Windows too.
std::FILE* OpenAnsiPath(const char* fileName, const char* mode) {
  if (!fileName) return nullptr;
  return port::OpenFile(port::FromSystemCodePage(fileName), mode);
}

}  // namespace

bool SaveXmlFile(TiXmlDocument* doc, const char* fileName) {
  std::FILE* f = OpenAnsiPath(fileName, "w");
  if (!f) return false;
  bool ok = doc->SaveFile(f);
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool InitXmlDocument(const char* fileName, TiXmlDocument* doc, int type, bool save) {
  doc->Clear();
  doc->SetValue(fileName ? fileName : "");
  doc->Parse("<?xml version=\"1.0\" encoding=\"GB2312\"?>", nullptr, TIXML_ENCODING_UNKNOWN);
  TiXmlElement root(kXmlRootName);
  TiXmlNode* added = doc->InsertEndChild(root);
  if (added && added->ToElement()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", type);
    added->ToElement()->SetAttribute("TYPE", buf);
  }
  if (save) return SaveXmlFile(doc, fileName);
  return true;
}

int LoadXmlFile(TiXmlDocument* doc, const char* fileName) {
  doc->Clear();
  doc->SetValue(fileName ? fileName : "");
  // Stored texts keep their white space exactly.
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::FILE* f = OpenAnsiPath(fileName, "rb");
  if (!f) return -1;
  // The files are GB2312/GBK text: read them byte by byte. TinyXML's UTF-8
  // reading (what it picks for a file whose declaration names no encoding or
  // UTF-8) would also take a GBK character apart wrongly, and it steps past
  // the end of the text when a damaged file ends inside a multi-byte lead.
  bool ok = doc->LoadFile(f, TIXML_ENCODING_LEGACY);
  std::fclose(f);
  if (!ok) return -1;
  TiXmlElement* root = FindXmlRoot(doc);
  if (!root) return -1;
  return GetXmlIntAttribute(root, "TYPE");
}

int ParseXmlInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

TiXmlElement* FindXmlRoot(TiXmlDocument* doc) {
  for (TiXmlNode* n = doc->FirstChild(); n; n = n->NextSibling()) {
    if (n->ToElement() && std::strcmp(n->Value(), kXmlRootName) == 0) return n->ToElement();
  }
  return nullptr;
}

int GetXmlIntAttribute(TiXmlElement* element, const char* name) {
  if (!element) return 0;
  for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (std::strcmp(a->Name(), name) == 0) return ParseXmlInt(a->Value());
  }
  return 0;
}
