#include "foundation/xmlenvelope.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "port/fs.h"
#include "port/port.h"

const char kXmlRootName[] = "Z\xD3\xEF\xD1\xD4\xCE\xC4\xBC\xFE";  // Z语言文件 in GBK

namespace {

// Paths are system-code-page text; open them through the port layer so that
// non-ASCII names work on Windows too.
std::FILE* OpenAnsiPath(const char* fileName, const char* mode) {
  if (!fileName) return nullptr;
  return port::OpenFile(port::FromSystemCodePage(fileName), mode);
}

bool ReadOpenFile(std::FILE* f, std::string& text) {
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return !std::ferror(f);
}

// CR LF and a lone CR become LF, up to the first NUL (TinyXML reads no
// further).
void NormaliseLineBreaks(std::string& text) {
  size_t end = std::strlen(text.c_str());
  size_t q = 0;
  for (size_t p = 0; p < end; ++p) {
    if (text[p] == '\r') {
      text[q++] = '\n';
      if (p + 1 < end && text[p + 1] == '\n') ++p;
    } else {
      text[q++] = text[p];
    }
  }
  text.resize(q);
}

// The character classes of TinyXML's reader for legacy-encoded text: bytes
// from 127 up count as letters.
bool IsXmlSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsNameStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}
const char* SkipSpace(const char* p) {
  while (*p && IsXmlSpace(*p)) ++p;
  return p;
}
bool StartsWith(const char* p, const char* tag, bool ignoreCase = false) {
  for (; *tag; ++p, ++tag) {
    char a = *p, b = *tag;
    if (ignoreCase) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (!*p || a != b) return false;
  }
  return true;
}
// Past the first occurrence of end at or after p; nullptr when there is none.
const char* PastText(const char* p, const char* end) {
  const char* at = std::strstr(p, end);
  return at ? at + std::strlen(end) : nullptr;
}
// Past the next '>'; nullptr at the end of the text.
const char* PastGreater(const char* p) { return PastText(p, ">"); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Past one character of a text or a quoted value as TinyXML reads it. A
// character reference "&#...;" or "&#x...;" is one character however far
// its ';' lies, as long as the characters TinyXML looks at before the ';'
// are digits, so it can step over markup; a reference TinyXML cannot read
// ends its reading (nullptr).
const char* SkipTextChar(const char* p) {
  if (p[0] != '&' || p[1] != '#' || !p[2]) return p + 1;
  if (p[2] == 'x') {
    if (!p[3]) return nullptr;
    const char* q = std::strchr(p + 3, ';');
    if (!q) return nullptr;
    for (const char* r = q - 1; *r != 'x'; --r)
      if (!IsHexDigit(*r)) return nullptr;
    return q + 1;
  }
  const char* q = std::strchr(p + 2, ';');
  if (!q) return nullptr;
  for (const char* r = q - 1; *r != '#'; --r)
    if (*r < '0' || *r > '9') return nullptr;
  return q + 1;
}

// The position of end after a text or quoted value that starts at p;
// nullptr when TinyXML's reading ends first.
const char* SkipText(const char* p, const char* end) {
  while (*p && !StartsWith(p, end)) {
    p = SkipTextChar(p);
    if (!p) return nullptr;
  }
  return *p ? p : nullptr;
}

// One attribute "name = value" at p (white space skipped): past its value,
// or nullptr where TinyXML gives up.
const char* SkipAttribute(const char* p) {
  p = SkipSpace(p);
  if (!IsNameStart(*p)) return nullptr;
  while (IsNameChar(*p)) ++p;
  p = SkipSpace(p);
  if (*p != '=') return nullptr;
  p = SkipSpace(p + 1);
  if (!*p) return nullptr;
  if (*p == '\'' || *p == '"') {
    const char quote[2] = {*p, 0};
    p = SkipText(p + 1, quote);
    return p ? p + 1 : nullptr;
  }
  for (; *p && !IsXmlSpace(*p) && *p != '/' && *p != '>'; ++p)
    if (*p == '\'' || *p == '"') return nullptr;
  return p;
}

// The rest of a start tag after its name: past the tag, with empty set for
// "/>", or nullptr where TinyXML gives up.
const char* SkipStartTag(const char* p, bool& empty) {
  empty = false;
  for (;;) {
    p = SkipSpace(p);
    if (!*p) return nullptr;
    if (*p == '/') {
      if (p[1] != '>') return nullptr;
      empty = true;
      return p + 2;
    }
    if (*p == '>') return p + 1;
    p = SkipAttribute(p);
    if (!p || !*p) return nullptr;
  }
}

// A declaration "<?xml ...>": past it, or nullptr where TinyXML gives up.
const char* SkipDeclaration(const char* p) {
  p += 5;
  while (*p) {
    if (*p == '>') return p + 1;
    p = SkipSpace(p);
    if (!*p) return nullptr;
    if (StartsWith(p, "version", true) || StartsWith(p, "encoding", true) || StartsWith(p, "standalone", true)) {
      p = SkipAttribute(p);
      if (!p) return nullptr;
    } else {
      while (*p && *p != '>' && !IsXmlSpace(*p)) ++p;
    }
  }
  return nullptr;
}

}  // namespace

int XmlNestingDepth(const char* text, int stopAbove) {
  int depth = 0, deepest = 0;
  const char* p = text ? SkipSpace(text) : nullptr;
  while (p && *p) {
    if (*p != '<') {
      // Text inside an element runs to the next markup; at the top level
      // TinyXML stops reading.
      if (depth == 0) break;
      p = SkipText(p, "<");
      continue;
    }
    if (p[1] == '/' && depth > 0) {
      // The end tag of the open element (TinyXML stops when it names
      // another; counting on can only count more).
      --depth;
      p = PastGreater(p);
    } else if (StartsWith(p, "<?xml", true)) {
      p = SkipDeclaration(p);
    } else if (StartsWith(p, "<!--")) {
      p = PastText(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = PastText(p + 9, "]]>");
    } else if (p[1] != '!' && IsNameStart(p[1])) {
      if (++depth > deepest) deepest = depth;
      if (deepest > stopAbove) return deepest;
      p += 1;
      while (IsNameChar(*p)) ++p;
      bool empty = false;
      p = SkipStartTag(p, empty);
      if (empty) --depth;
    } else {
      // Anything else up to its '>' (TinyXML keeps it as unknown markup).
      p = PastGreater(p + 1);
    }
    if (p && depth == 0) p = SkipSpace(p);
  }
  return deepest;
}

namespace {

// A node as TinyXML's Print(FILE*) writes it (the layout of the files the
// system has always written; TiXmlPrinter lays mixed content and CDATA out
// otherwise).
void PrintNode(const TiXmlNode* node, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 4, ' ');
  switch (node->Type()) {
    case TiXmlNode::TINYXML_ELEMENT: {
      const TiXmlElement* e = node->ToElement();
      out += indent + "<" + e->Value();
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        TIXML_STRING text;
        a->Print(nullptr, depth, &text);
        out += " " + text;
      }
      const TiXmlNode* first = e->FirstChild();
      if (!first) {
        out += " />";
      } else if (first == e->LastChild() && first->ToText()) {
        out += ">";
        PrintNode(first, depth + 1, out);
        out += std::string("</") + e->Value() + ">";
      } else {
        out += ">";
        for (const TiXmlNode* n = first; n; n = n->NextSibling()) {
          if (!n->ToText()) out += "\n";
          PrintNode(n, depth + 1, out);
        }
        out += "\n" + indent + "</" + e->Value() + ">";
      }
      break;
    }
    case TiXmlNode::TINYXML_TEXT: {
      const TiXmlText* t = node->ToText();
      if (t->CDATA()) {
        out += "\n" + indent + "<![CDATA[" + t->Value() + "]]>\n";
      } else {
        TIXML_STRING text;
        TiXmlBase::EncodeString(t->ValueTStr(), &text);
        out += text;
      }
      break;
    }
    case TiXmlNode::TINYXML_COMMENT:
      out += indent + "<!--" + node->Value() + "-->";
      break;
    case TiXmlNode::TINYXML_UNKNOWN:
      out += indent + "<" + node->Value() + ">";
      break;
    case TiXmlNode::TINYXML_DECLARATION: {
      TIXML_STRING text;
      node->ToDeclaration()->Print(nullptr, depth, &text);
      out += text;
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace {

// The bytes a text-mode stream writes: line breaks are CR LF on Windows.
std::string TextModeBytes(std::string printed) {
#ifdef _WIN32
  std::string bytes;
  bytes.reserve(printed.size() + printed.size() / 16);
  for (char c : printed) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
#else
  return printed;
#endif
}

}  // namespace

std::string XmlNodeBytes(const TiXmlNode* node, int depth) {
  std::string printed;
  PrintNode(node, depth, printed);
  return TextModeBytes(std::move(printed));
}

std::string XmlFileBytes(TiXmlDocument* doc) {
  std::string printed;
  for (const TiXmlNode* node = doc->FirstChild(); node; node = node->NextSibling()) {
    PrintNode(node, 0, printed);
    printed += "\n";
  }
  return TextModeBytes(std::move(printed));
}

bool SaveXmlFile(TiXmlDocument* doc, const char* fileName, port::WholeWrite* result, port::WriteFault* fault) {
  port::WholeWrite r = port::WholeWrite::NotWritten;
  port::WriteFault f = port::WriteFault::Failed;
  if (fileName) r = port::WriteFileWhole(port::FromSystemCodePage(fileName), XmlFileBytes(doc), &f);
  if (result) *result = r;
  if (fault) *fault = f;
  return r == port::WholeWrite::Ok;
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

int LoadXmlFile(TiXmlDocument* doc, const char* fileName, XmlLoadError* why) {
  XmlLoadError ignored;
  if (!why) why = &ignored;
  *why = XmlLoadError::kNone;
  doc->Clear();
  doc->SetValue(fileName ? fileName : "");
  std::FILE* f = OpenAnsiPath(fileName, "rb");
  if (!f) {
    *why = XmlLoadError::kCannotOpen;
    return -1;
  }
  std::string text;
  bool read = ReadOpenFile(f, text);
  std::fclose(f);
  if (!read) {
    *why = XmlLoadError::kCannotOpen;
    return -1;
  }
  // TinyXML's own file loading turns CR LF and lone CR into LF before it
  // parses; the text is read here so that its depth can be checked first.
  NormaliseLineBreaks(text);
  // The files are GB2312/GBK text: read them byte by byte. TinyXML's UTF-8
  // reading (what it picks for a file whose declaration names no encoding or
  // UTF-8) would also take a GBK character apart wrongly, and it steps past
  // the end of the text when a damaged file ends inside a multi-byte lead.
  if (!ParseXmlText(doc, text.c_str(), why)) return -1;
  TiXmlElement* root = FindXmlRoot(doc);
  if (!root) {
    *why = XmlLoadError::kNoRoot;
    return -1;
  }
  return GetXmlIntAttribute(root, "TYPE");
}

bool ParseXmlText(TiXmlDocument* doc, const char* text, XmlLoadError* why) {
  XmlLoadError ignored;
  if (!why) why = &ignored;
  *why = XmlLoadError::kNone;
  doc->Clear();
  // Stored texts keep their white space exactly.
  TiXmlBase::SetCondenseWhiteSpace(false);
  if (XmlNestingDepth(text, kMaxXmlNesting) > kMaxXmlNesting) {
    *why = XmlLoadError::kTooDeep;
    return false;
  }
  doc->Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  if (doc->Error()) {
    *why = XmlLoadError::kCannotParse;
    return false;
  }
  return true;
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
