// The form description writer and the companion event code.
#include "ide/designer/model/form_writer.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "ide/designer/model/form_paths.h"
#include "ide/designer/model/form_tables.h"
#include "port/port.h"

const char16_t kFormRegistrationFunction[] = u"添加界面描述事件处理函数";

namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Decimal(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return Ascii(buf);
}

std::u16string Hex(uint32_t v, bool eightDigits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, eightDigits ? "0x%08X" : "0x%X", v);
  return Ascii(buf);
}

std::u16string Str(const CWString& s) { return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())); }

// A text between double quotes; a quote inside it is doubled so that the
// text reads back as it was.
void AppendQuoted(std::u16string& out, const std::u16string& text) {
  out += u'"';
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

// ",key=value" as the value class says, or nothing when the value is not set.
void AppendValue(std::u16string& out, const char16_t* key, FormValueClass cls, int32_t number,
                 const CWString* text, const std::u16string& formPath) {
  switch (cls) {
    case FormValueClass::kInt:
      if (number < 0) return;
      out += u',';
      out += key;
      out += u'=';
      out += Decimal(number);
      return;
    case FormValueClass::kPosition:
      out += u',';
      out += key;
      out += u'=';
      out += Decimal(number);
      return;
    case FormValueClass::kColour:
      if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(kFormNoColour)) return;
      out += u',';
      out += key;
      out += u'=';
      out += Hex(static_cast<uint32_t>(number), false);
      return;
    case FormValueClass::kText:
    case FormValueClass::kPath: {
      if (!text || text->IsEmpty()) return;
      out += u',';
      out += key;
      out += u'=';
      std::u16string value = Str(*text);
      if (cls == FormValueClass::kPath) value = MakeFormRelativePath(formPath, value);
      AppendQuoted(out, value);
      return;
    }
  }
}

// Writes the event mappings of a list, collecting handlers and registrations.
void WriteEvents(const CEventNode* events, const CWString& ownerName, const char16_t* indent, std::u16string& text,
                 FormTexts& out) {
  for (const CEventNode* e = events; e; e = static_cast<const CEventNode*>(e->nextSibling)) {
    if (e->handler.IsEmpty()) continue;
    const char16_t* eventName = FindEventName(e->code);
    std::u16string handler = Str(e->handler);
    text += u"\r\n";
    text += indent;
    text += u"事件映射<" + Hex(static_cast<uint32_t>(e->code), true) + u"," + handler + u"> /*" +
            (eventName ? std::u16string(eventName) : std::u16string()) + u"*/";
    out.handlers += u"\r\n函数 " + handler + u"(地址 " + Str(ownerName) +
                    u"地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n";
    out.registrations += u"\r\n    界面_添加函数(&\"" + handler + u"\"," + handler + u");";
  }
}

void CollectControls(const CTreeNode* first, std::vector<FormControlEntry>& out) {
  for (const CTreeNode* n = first; n; n = n->nextSibling) {
    if (FormNodeKind(n) != kFormNodeControl) continue;
    auto* c = static_cast<const CControlNode*>(n);
    FormControlEntry entry;
    entry.node = c;
    CollectControls(c->firstChild, entry.children);
    out.push_back(std::move(entry));
  }
}

}  // namespace

void WriteControlBlock(const FormControlEntry& control, const std::u16string& formPath, int depth,
                       std::u16string& text, FormTexts& out) {
  const CControlNode* c = control.node;
  std::u16string pad(static_cast<size_t>(8 + 4 * depth), u' ');
  const FormKindInfo* kind = FindFormKind(c->controlType);
  const char16_t* title = control.title ? control.title : (kind ? kind->title : nullptr);

  text += u"\r\n" + pad + u"控件 " + Str(c->name) + u"<类型=" + Decimal(c->controlType);
  if (title) text += u"/*" + std::u16string(title) + u"*/";
  for (int i = 0; i < kControlKeyCount; ++i) {
    const auto& k = kControlKeys[i];
    AppendValue(text, k.key, k.valueClass, k.number ? c->*k.number : 0, k.text ? &(c->*k.text) : nullptr, formPath);
  }
  if (const FormKindSlot* slots = KindBlockSlots(c)) {
    for (int i = 0; i < kind->fieldCount; ++i) {
      const FormKindField& f = kind->fields[i];
      if (!f.key) continue;
      bool isText = f.valueClass == FormValueClass::kText || f.valueClass == FormValueClass::kPath;
      AppendValue(text, f.key, f.valueClass, isText ? 0 : slots[i].value, isText ? &slots[i].text : nullptr,
                  formPath);
    }
  }
  text += u">";
  if (c->events || !control.children.empty()) {
    text += u"\r\n" + pad + u"{";
    std::u16string inner = pad + u"    ";
    WriteEvents(c->events, c->name, inner.c_str(), text, out);
    for (const FormControlEntry& child : control.children) WriteControlBlock(child, formPath, depth + 1, text, out);
    text += u"\r\n" + pad + u"}";
  }
}

void WriteWindowBlock(const FormWindowEntry& window, const std::u16string& formPath, FormTexts& out) {
  const CWndNode* w = window.node;
  std::u16string text = u"\r\n窗口 " + Str(w->name) + u"<类型=" + Decimal(w->windowType);
  if (const char16_t* comment = WindowTypeComment(w->windowType)) text += u"/*" + std::u16string(comment) + u"*/";
  for (int i = 0; i < kWindowKeyCount; ++i) {
    const auto& k = kWindowKeys[i];
    AppendValue(text, k.key, k.valueClass, k.number ? w->*k.number : 0, k.text ? &(w->*k.text) : nullptr, formPath);
  }
  text += u">\r\n{";
  WriteEvents(w->events, w->name, u"    ", text, out);
  text += u"\r\n    层 第一层\r\n    {";
  for (const FormControlEntry& c : window.controls) WriteControlBlock(c, formPath, 0, text, out);
  text += u"\r\n    }\r\n}";
  out.form += text;
}

void BuildFormText(const FormDescription& form, const std::u16string& formPath, FormTexts& out) {
  out = FormTexts();
  out.form = u"<LanguageType = 2>";
  for (const FormWindowEntry& w : form.windows) WriteWindowBlock(w, formPath, out);
  if (!out.registrations.empty()) {
    out.companion = out.handlers + u"\r\n函数 " + kFormRegistrationFunction + u"()\r\n{" + out.registrations +
                    u"\r\n}\r\n";
  }
}

FormDescription DescribeFormTree(const CTreeNode* firstWindow) {
  FormDescription d;
  for (const CTreeNode* n = firstWindow; n; n = n->nextSibling) {
    if (FormNodeKind(n) != kFormNodeWindow) continue;
    auto* w = static_cast<const CWndNode*>(n);
    FormWindowEntry entry;
    entry.node = w;
    for (const CTreeNode* layer = w->firstChild; layer; layer = layer->nextSibling) {
      if (FormNodeKind(layer) == kFormNodeLayer)
        CollectControls(layer->firstChild, entry.controls);
    }
    d.windows.push_back(std::move(entry));
  }
  return d;
}

std::u16string MakeFormRelativePath(const std::u16string& formPath, const std::u16string& path) {
  std::u16string p = path;
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  std::u16string base = formPath;
  for (char16_t& c : base)
    if (c == u'/') c = u'\\';
  FormRelativePath(base, p);
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  return p;
}

std::u16string CompanionPath(const std::u16string& formPath) {
  size_t slash = formPath.find_last_of(u"\\/");
  size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = formPath.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return formPath + u".zmh";
  return formPath.substr(0, dot) + u".zmh";
}

// --- Companion merge ---------------------------------------------------------------

namespace {

struct CodeSegment {
  bool isFunction = false;
  std::u16string name;
  std::u16string text;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// True when the line that starts at pos begins (after blanks) with the
// function keyword and a blank.
bool StartsFunction(const std::u16string& t, size_t pos) {
  static const std::u16string keyword = u"函数";
  while (pos < t.size() && IsBlank(t[pos])) ++pos;
  return t.compare(pos, keyword.size(), keyword) == 0 && pos + keyword.size() < t.size() &&
         IsBlank(t[pos + keyword.size()]);
}

// Position just past the closing brace of the body that opens at or after
// from, skipping strings, characters and comments; npos when unclosed. A
// string or character ends at its line's end at the latest (the compiler
// reads no text across lines), and a body or comment that would run into a
// line that starts another function is taken as unclosed: functions do not
// nest, so the user's unbalanced brace or open comment cannot hide the
// functions after it.
size_t FunctionEnd(const std::u16string& t, size_t from) {
  int depth = 0;
  bool opened = false;
  for (size_t i = from; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c == u'\n') {
      if (StartsFunction(t, i + 1)) return std::u16string::npos;
    } else if (c == u'/' && i + 1 < t.size() && t[i + 1] == u'/') {
      while (i + 1 < t.size() && t[i + 1] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < t.size() && t[i + 1] == u'*') {
      size_t e = t.find(u"*/", i + 2);
      if (e == std::u16string::npos) return std::u16string::npos;
      // A comment that runs over the start of another function leaves this
      // one unclosed, as a brace would.
      for (size_t n = t.find(u'\n', i + 2); n < e; n = t.find(u'\n', n + 1))
        if (StartsFunction(t, n + 1)) return std::u16string::npos;
      i = e + 1;
    } else if (c == u'"' || c == u'\'') {
      while (i + 1 < t.size() && t[i + 1] != c && t[i + 1] != u'\n') {
        if (t[i + 1] == u'\\' && i + 2 < t.size() && t[i + 2] != u'\n') ++i;
        ++i;
      }
      if (i + 1 < t.size() && t[i + 1] == c) ++i;  // the closing quote
    } else if (c == u'{') {
      ++depth;
      opened = true;
    } else if (c == u'}') {
      if (--depth == 0 && opened) return i + 1;
    } else if (c == u';' && !opened) {
      return i + 1;  // a declaration without a body
    }
  }
  return std::u16string::npos;
}

// Splits a header into top-level functions and the text between them. A
// function starts at a line that begins with "函数" and runs to its closing
// brace and the end of that line.
std::vector<CodeSegment> SplitFunctions(const std::u16string& t) {
  std::vector<CodeSegment> out;
  const std::u16string keyword = u"函数";
  size_t gapStart = 0;
  size_t lineStart = 0;
  while (lineStart < t.size()) {
    size_t p = lineStart;
    while (p < t.size() && IsBlank(t[p])) ++p;
    size_t lineEnd = t.find(u'\n', lineStart);
    size_t next = lineEnd == std::u16string::npos ? t.size() : lineEnd + 1;
    if (t.compare(p, keyword.size(), keyword) == 0 && p + keyword.size() < t.size() &&
        IsBlank(t[p + keyword.size()])) {
      size_t nameStart = p + keyword.size();
      while (nameStart < t.size() && IsBlank(t[nameStart])) ++nameStart;
      // The name ends at the first character that cannot be part of it: a
      // brace taken into a name would hide the body's opening, and the
      // function would run on over the next one (whose handler would then
      // be written again at every save).
      size_t nameEnd = nameStart;
      while (nameEnd < t.size() && t[nameEnd] >= 0x20 && !IsBlank(t[nameEnd]) &&
             std::u16string_view(u"(){};\"'/=,<>").find(t[nameEnd]) == std::u16string_view::npos)
        ++nameEnd;
      size_t end = FunctionEnd(t, nameEnd);
      if (end != std::u16string::npos) {
        size_t eol = t.find(u'\n', end);
        end = eol == std::u16string::npos ? t.size() : eol + 1;
        if (lineStart > gapStart) out.push_back({false, u"", t.substr(gapStart, lineStart - gapStart)});
        out.push_back({true, t.substr(nameStart, nameEnd - nameStart), t.substr(lineStart, end - lineStart)});
        gapStart = lineStart = end;
        continue;
      }
    }
    lineStart = next;
  }
  if (gapStart < t.size()) out.push_back({false, u"", t.substr(gapStart)});
  return out;
}

}  // namespace

std::u16string MergeCompanionText(const std::u16string& existing, const std::u16string& fresh) {
  if (existing.empty()) return fresh;
  std::vector<CodeSegment> old = SplitFunctions(existing);
  std::vector<CodeSegment> made = SplitFunctions(fresh);
  std::set<std::u16string> oldNames;
  for (const CodeSegment& s : old)
    if (s.isFunction) oldNames.insert(s.name);

  std::u16string added;         // new handlers, each after a line break
  std::u16string registration;  // the fresh registration function
  for (const CodeSegment& s : made) {
    if (!s.isFunction) continue;
    if (s.name == kFormRegistrationFunction)
      registration = u"\r\n" + s.text;
    else if (!oldNames.count(s.name))
      added += u"\r\n" + s.text;
  }

  std::u16string out;
  bool placed = false;
  for (const CodeSegment& s : old) {
    // The first registration function is rewritten. A second one is the
    // user's text: it stays as written (the compiler then names the
    // duplicate), and dropping it could join the text around it into a
    // function the next save would read differently.
    if (s.isFunction && s.name == kFormRegistrationFunction && !placed) {
      // The line break in front of the old function stays in the text
      // before it; the new pieces bring their own.
      if (out.size() >= 2 && out.compare(out.size() - 2, 2, u"\r\n") == 0) out.resize(out.size() - 2);
      out += added + registration;
      placed = true;
      continue;
    }
    out += s.text;
  }
  if (!placed) out += added + registration;
  return out;
}

CompanionEncoding DetectCompanionEncoding(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return CompanionEncoding::kUtf8Signature;
  bool multiByte = false;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) multiByte = true;
  if (multiByte && port::ToUtf8(port::FromUtf8(bytes)) == bytes) return CompanionEncoding::kUtf8;
  return CompanionEncoding::kCodePage;
}

bool DecodeCompanion(const std::string& bytes, CompanionEncoding encoding, std::u16string& text) {
  switch (encoding) {
    case CompanionEncoding::kUtf8Signature:
      text = port::FromUtf8(std::string_view(bytes).substr(3));
      break;
    case CompanionEncoding::kUtf8:
      text = port::FromUtf8(bytes);
      break;
    case CompanionEncoding::kCodePage:
      text = port::FromSystemCodePage(bytes);
      break;
  }
  std::string again;
  return EncodeCompanion(text, encoding, again) && again == bytes;
}

bool EncodeCompanion(const std::u16string& text, CompanionEncoding encoding, std::string& bytes) {
  bool lossy = false;
  switch (encoding) {
    case CompanionEncoding::kUtf8Signature:
    case CompanionEncoding::kUtf8:
      // A lone surrogate has no UTF-8 form.
      for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
          ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
          return false;
      }
      bytes = (encoding == CompanionEncoding::kUtf8Signature ? "\xEF\xBB\xBF" : "") + port::ToUtf8(text);
      return true;
    case CompanionEncoding::kCodePage:
      bytes = port::ToSystemCodePage(text, &lossy);
      return !lossy;
  }
  return false;
}

bool SaveFormFiles(const std::u16string& formPath, const FormTexts& texts, std::u16string* why) {
  auto fail = [why](std::u16string text) {
    if (why) *why = std::move(text);
    return false;
  };
  bool lossy = false;
  std::string form = port::ToGbk(texts.form, &lossy);
  if (lossy) return fail(u"界面描述中有 GBK 编码之外的字符, 文件 " + formPath + u" 没有保存");
  std::u16string zmh;
  std::string companion;
  if (!texts.companion.empty()) {
    zmh = CompanionPath(formPath);
    std::string old;
    CompanionEncoding encoding = CompanionEncoding::kCodePage;
    std::u16string merged = texts.companion;
    if (port::ReadWholeFile(zmh, old)) {
      encoding = DetectCompanionEncoding(old);
      std::u16string existing;
      if (!DecodeCompanion(old, encoding, existing))
        return fail(u"事件代码文件 " + zmh + u" 中有无法按其编码读回的字节, 合并会改变它的内容; 界面没有保存");
      merged = MergeCompanionText(existing, texts.companion);
    }
    if (!EncodeCompanion(merged, encoding, companion))
      return fail(u"事件代码中有事件代码文件 " + zmh + u" 的编码无法保存的字符; 界面没有保存");
  }
  if (!port::WriteWholeFile(formPath, form)) return fail(u"无法写入文件 " + formPath);
  if (!zmh.empty() && !port::WriteWholeFile(zmh, companion)) return fail(u"无法写入事件代码文件 " + zmh);
  return true;
}
