// The form description writer and the companion event code.
#include "ide/designer/model/form_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_paths.h"
#include "ide/designer/model/form_tables.h"
#include "foundation/savetext.h"
#include "port/fs.h"
#include "port/port.h"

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
// An integer left out reads back as the field's value when absent
// (`absent`): a "not set" -1 of a field whose absence reads otherwise (a
// window's 边框 reads 1) is written, so that it reads back as itself.
void AppendValue(std::u16string& out, const char16_t* key, FormValueClass cls, int32_t number,
                 const CWString* text, const std::u16string& formPath, int32_t absent = kFormUnset) {
  switch (cls) {
    case FormValueClass::kInt:
      if (number < 0 && number == absent) return;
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
    out.eventHandlers.push_back(handler);
    // One handler may serve several events: it is one function, registered
    // once.
    bool known = false;
    for (const std::u16string& h : out.handlerNames) known = known || h == handler;
    if (known) continue;
    out.handlerNames.push_back(handler);
    // The parameter is named so that ZML takes it as a name.
    out.handlers += u"\r\n函数 " + handler + u"(地址 " +
                    FormHandlerParameterName(Str(ownerName), FormCodeWordsOfProgram()) +
                    u",WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n";
    out.registrations += u"\r\n    " + std::u16string(kFormRegisterCall) + u"(&\"" + handler + u"\"," + handler + u");";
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
                  formPath, f.initial);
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
  // What the reader gives a window whose text leaves a key out.
  static const CWndNode absent;
  for (int i = 0; i < kWindowKeyCount; ++i) {
    const auto& k = kWindowKeys[i];
    AppendValue(text, k.key, k.valueClass, k.number ? w->*k.number : 0, k.text ? &(w->*k.text) : nullptr, formPath,
                k.number ? absent.*k.number : kFormUnset);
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

namespace {
std::u16string WindowsKeptName(const std::u16string& path);
}  // namespace

std::u16string CompanionPath(const std::u16string& path) {
  // Windows drops the dots and blanks a file name ends in: "f.zfl. " is
  // the file f.zfl, whose companion is f.zmh.
  const std::u16string formPath = WindowsKeptName(path);
  size_t slash = formPath.find_last_of(u"\\/");
  size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = formPath.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return formPath + u".zmh";
  return formPath.substr(0, dot) + u".zmh";
}

// --- Companion merge ---------------------------------------------------------------

namespace {

// The name of a function's first parameter (the last word before the
// first "," or ")" of its head); empty when it takes none.
std::u16string FirstParameterName(const std::u16string& text, const FormCodeFunction& f) {
  size_t open = text.find(u'(', f.begin);
  size_t body = text.find(u'{', f.begin);
  if (open == std::u16string::npos || body == std::u16string::npos || body < open) return std::u16string();
  size_t end = text.find_first_of(u",)", open);
  if (end == std::u16string::npos || end > body) return std::u16string();
  std::u16string head = text.substr(open + 1, end - open - 1);
  size_t last = head.find_last_not_of(u" \t\r\n");
  if (last == std::u16string::npos) return std::u16string();
  size_t first = head.find_last_of(u" \t\r\n", last);
  return head.substr(first == std::u16string::npos ? 0 : first + 1, last - (first == std::u16string::npos ? 0 : first + 1) + 1);
}

// The first line end of the text ("\r\n" when it has none).
std::u16string LineEndOf(const std::u16string& t) {
  size_t p = t.find_first_of(u"\r\n");
  if (p == std::u16string::npos) return u"\r\n";
  if (t[p] == u'\n') return u"\n";
  return p + 1 < t.size() && t[p + 1] == u'\n' ? u"\r\n" : u"\r";
}

std::u16string WithLineEnds(const std::u16string& t, const std::u16string& end) {
  if (end == u"\r\n") return t;
  std::u16string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
      out += end;
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

}  // namespace

namespace {

// The name a line of the registration function registers when it is one
// the designer writes ("界面_添加函数(&\"名\",名);", blanks aside); empty
// for any other line.
std::u16string RegisteredByLine(std::u16string_view line) {
  std::u16string t;
  for (char16_t c : line)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') t += c;
  const std::u16string head = std::u16string(kFormRegisterCall) + u"(&\"";
  if (t.size() <= head.size() || t.compare(0, head.size(), head) != 0) return std::u16string();
  size_t quote = t.find(u'"', head.size());
  if (quote == std::u16string::npos || quote == head.size()) return std::u16string();
  std::u16string name = t.substr(head.size(), quote - head.size());
  return t == head + name + u"\"," + name + u");" ? name : std::u16string();
}

// One line of a text: [begin, end) with its line end, content without it.
struct TextLine {
  size_t begin = 0, end = 0, contentEnd = 0;
};

// The lines of [begin, end): the last one has no line end (it may be empty).
std::vector<TextLine> SplitLines(const std::u16string& t, size_t begin, size_t end) {
  std::vector<TextLine> out;
  size_t p = begin;
  while (true) {
    size_t q = p;
    while (q < end && t[q] != u'\r' && t[q] != u'\n') ++q;
    TextLine l;
    l.begin = p;
    l.contentEnd = q;
    if (q < end && t[q] == u'\r') ++q;
    if (q < end && t[q] == u'\n' && (q == l.contentEnd || t[q - 1] == u'\r')) ++q;
    l.end = q;
    out.push_back(l);
    if (q >= end) {
      // The text ends with a line end: an empty last line follows it.
      if (l.end != l.contentEnd) out.push_back({q, q, q});
      break;
    }
    p = q;
  }
  return out;
}

// The designer's lines of the registration function f (no parameters) of
// the text: the lines between its braces that register one of `names` as
// the designer writes them, each starting with a word ZML reads (not in a
// comment). Answers the index of each such line in *lines. *userRegistered
// (when given) receives the names that other lines register on their own,
// by code as the designer writes it with a comment beside it.
std::vector<size_t> DesignerRegistrationLines(const std::u16string& text, const FormCodeFunction& f,
                                              const std::set<std::u16string>& names, const CFormCodeWords& words,
                                              std::vector<TextLine>& lines, size_t& open,
                                              std::set<std::u16string>* userRegistered = nullptr) {
  std::vector<size_t> out;
  lines.clear();
  open = std::u16string::npos;
  std::vector<FormCodeWord> w;
  const std::u16string fn = text.substr(f.begin, f.bodyEnd - f.begin);
  if (!CutFormCode(fn, words, w)) return out;
  std::set<size_t> callAt;
  for (const FormCodeWord& x : w) {
    if (open == std::u16string::npos && x.text == u"{") open = f.begin + x.offset;
    if (x.text == kFormRegisterCall) callAt.insert(f.begin + x.offset);
  }
  if (open == std::u16string::npos || open + 1 >= f.bodyEnd) return out;
  lines = SplitLines(text, open + 1, f.bodyEnd - 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    std::u16string name = RegisteredByLine(std::u16string_view(text).substr(l.begin, l.contentEnd - l.begin));
    if (name.empty() || !names.count(name)) continue;
    size_t first = text.find_first_not_of(u" \t", l.begin);
    if (callAt.count(first)) out.push_back(i);
  }
  if (userRegistered) {
    size_t next = 0;
    size_t word = 0;  // the words and the lines are both in order
    for (size_t i = 0; i < lines.size(); ++i) {
      while (word < w.size() && f.begin + w[word].offset < lines[i].begin) ++word;
      if (next < out.size() && out[next] == i) {
        ++next;
        continue;
      }
      std::u16string code;
      for (size_t x = word; x < w.size() && f.begin + w[x].offset < lines[i].contentEnd; ++x) code += w[x].text;
      std::u16string name = RegisteredByLine(code);
      if (!name.empty()) userRegistered->insert(name);
    }
  }
  return out;
}

// The registration function f of the existing text (no parameters) with
// its designer's lines replaced by the fresh ones (the lines of the fresh
// registration function `made` of fresh); the user's lines stay in their
// order, the designer's at the place of the first one (or last in the
// body). The head and the closing brace stay as written.
std::u16string KeepUserRegistrationLines(const std::u16string& existing, const FormCodeFunction& f,
                                         const std::u16string& fresh, const FormCodeFunction& made,
                                         const std::set<std::u16string>& names, const CFormCodeWords& words,
                                         const std::u16string& eol, std::vector<std::u16string>* notes) {
  std::vector<TextLine> lines, freshLines;
  size_t open = 0, freshOpen = 0;
  std::set<std::u16string> registeredByUser;
  std::vector<size_t> designer =
      DesignerRegistrationLines(existing, f, names, words, lines, open, &registeredByUser);
  // A line of the user's registering a function the form now takes as a
  // handler, written as the designer writes its own: it stays the user's,
  // and is marked so, since at a later save it would read as the
  // designer's line of that handler and go when the handler goes.
  std::set<size_t> adopted;
  if (open != std::u16string::npos) {
    std::set<std::u16string> handlers;
    for (const TextLine& l : SplitLines(fresh, made.begin, made.bodyEnd)) {
      std::u16string n = RegisteredByLine(std::u16string_view(fresh).substr(l.begin, l.contentEnd - l.begin));
      if (!n.empty()) handlers.insert(n);
    }
    std::vector<TextLine> all;
    size_t at = 0;
    std::vector<size_t> plain = DesignerRegistrationLines(existing, f, handlers, words, all, at);
    for (size_t i : plain) {
      const std::u16string name =
          RegisteredByLine(std::u16string_view(existing).substr(all[i].begin, all[i].contentEnd - all[i].begin));
      if (names.count(name)) continue;
      registeredByUser.insert(name);
      adopted.insert(i);
      if (notes)
        notes->push_back(u"注册函数中的 " + std::u16string(kFormRegisterCall) + u"(&\"" + name + u"\"," + name +
                         u"); 是你自己写的一行, 现在 " + name + u" 也是界面的事件处理函数: 这一行保留, 并在行尾加了注释标明是你写的, " +
                         u"以后事件不再使用 " + name + u" 时它也保留。");
    }
  }
  auto lineText = [&](size_t i) {
    std::u16string t = existing.substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (adopted.count(i)) t.insert(lines[i].contentEnd - lines[i].begin, kFormUserRegistrationMark);
    return t;
  };
  std::vector<size_t> freshDesigner;
  {
    std::set<std::u16string> any;
    // Every line of the fresh function registers a handler.
    for (const TextLine& l : SplitLines(fresh, made.begin, made.bodyEnd)) {
      std::u16string n = RegisteredByLine(std::u16string_view(fresh).substr(l.begin, l.contentEnd - l.begin));
      if (!n.empty()) any.insert(n);
    }
    freshDesigner = DesignerRegistrationLines(fresh, made, any, words, freshLines, freshOpen);
  }
  if (open == std::u16string::npos || freshOpen == std::u16string::npos) return std::u16string();
  // A handler that a line of the user's registers (the designer's line
  // with a comment beside it) gets no second line.
  std::u16string block;
  for (size_t i : freshDesigner) {
    const TextLine& l = freshLines[i];
    const std::u16string_view line = std::u16string_view(fresh).substr(l.begin, l.contentEnd - l.begin);
    if (!registeredByUser.count(RegisteredByLine(line))) block += std::u16string(line) + eol;
  }
  std::u16string out = existing.substr(f.begin, open + 1 - f.begin);
  if (lines.size() <= 1) {
    // The body is on the brace's line: the designer's lines go below it.
    const bool kept = lines.size() == 1 && designer.empty();
    return out + eol + block + (kept ? lineText(0) : u"") + u"}";
  }
  if (designer.empty()) {
    // No line of the designer's: its lines go last, just before the
    // closing brace, where no comment of the user's can be open.
    for (size_t i = 0; i + 1 < lines.size(); ++i) out += lineText(i);
    const std::u16string tail = lineText(lines.size() - 1);
    if (tail.find_first_not_of(u" \t") == std::u16string::npos) return out + block + tail + u"}";
    return out + tail + eol + block + u"}";
  }
  std::set<size_t> drop(designer.begin(), designer.end());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == designer.front()) out += block;
    if (!drop.count(i)) out += lineText(i);
  }
  return out + u"}";
}

}  // namespace

std::u16string MergeCompanionText(const std::u16string& existing, const std::u16string& fresh,
                                  const CFormCodeWords& words, const std::set<std::u16string>& designerNames,
                                  std::vector<std::u16string>* notes) {
  if (existing.empty()) return fresh;
  std::vector<FormCodeFunction> old = FindFormCodeFunctions(existing, words);
  std::vector<FormCodeFunction> made = FindFormCodeFunctions(fresh, words);
  std::set<std::u16string> oldNames;
  for (const FormCodeFunction& f : old) oldNames.insert(f.name);

  // A function named like the registration function that takes parameters
  // is a handler's code (a handler once named so, since renamed in the
  // events page). The new handler of the same owner takes it under its
  // name, so that the rewritten registration function does not replace
  // the user's code; with no such handler, or several, the code stays as
  // it is and the save refuses (HandlerCodeKept).
  for (const FormCodeFunction& f : old) {
    if (f.name != kFormRegistrationFunction) continue;
    std::u16string owner = FirstParameterName(existing, f);
    if (owner.empty()) break;
    const FormCodeFunction* heir = nullptr;
    int heirs = 0;
    for (const FormCodeFunction& m : made)
      if (m.name != kFormRegistrationFunction && !oldNames.count(m.name) && FirstParameterName(fresh, m) == owner) {
        heir = &m;
        ++heirs;
      }
    if (heirs != 1) break;
    // Its name is the registration function's place: with no other one,
    // the registration function goes at the end, which a text ending in
    // a brace or comment left open (or after a NUL) never lets ZML read.
    int registrations = 0;
    for (const FormCodeFunction& r : old) registrations += r.name == kFormRegistrationFunction;
    bool open = false;
    FindFormCodeFunctions(existing, words, &open);
    if (open && registrations == 1) break;
    size_t at = existing.find(kFormRegistrationFunction, f.begin);
    std::u16string renamed = existing;
    renamed.replace(at, std::char_traits<char16_t>::length(kFormRegistrationFunction), heir->name);
    return MergeCompanionText(renamed, fresh, words, designerNames, notes);
  }

  // The new pieces take the file's own line ends.
  const std::u16string eol = LineEndOf(existing);
  std::u16string added;         // new handlers, each after a line break
  std::u16string registration;  // the fresh registration function
  const FormCodeFunction* freshRegistration = nullptr;
  // The registration lines that are the designer's: those of the handlers
  // the form had (a line of a new handler's name is the user's); when the
  // caller does not know them, those of every handler.
  std::set<std::u16string> names = designerNames;
  const bool known = !designerNames.empty();
  for (const FormCodeFunction& f : made) {
    std::u16string text = WithLineEnds(fresh.substr(f.begin, f.end - f.begin), eol);
    if (f.name == kFormRegistrationFunction) {
      registration = eol + text;
      freshRegistration = &f;
    } else {
      if (!known) names.insert(f.name);
      if (!oldNames.count(f.name)) added += eol + text;
    }
  }

  // The first registration function is rewritten. A second one is the
  // user's text: it stays as written (ZML then names the duplicate).
  for (const FormCodeFunction& f : old) {
    if (f.name != kFormRegistrationFunction) continue;
    std::u16string out = existing.substr(0, f.begin);
    // The line break in front of the old function stays in the text before
    // it; the new pieces bring their own.
    if (out.size() >= eol.size() && out.compare(out.size() - eol.size(), eol.size(), eol) == 0)
      out.resize(out.size() - eol.size());
    // The old function's closing brace keeps what followed it on its line
    // (its line end as it was): the next merge then finds the same span.
    if (freshRegistration) {
      // The user's own lines in it stay (a registration of a function of
      // theirs, a comment); one that takes parameters is a handler's code,
      // which the merge does not keep here (the save then refuses).
      std::u16string kept;
      if (FirstParameterName(existing, f).empty())
        kept = KeepUserRegistrationLines(existing, f, fresh, *freshRegistration, names, words, eol, notes);
      registration = eol + (kept.empty() ? WithLineEnds(fresh.substr(freshRegistration->begin,
                                                                     freshRegistration->bodyEnd -
                                                                         freshRegistration->begin),
                                                         eol)
                                          : kept);
      return out + added + registration + existing.substr(f.bodyEnd);
    }
    return out + added + registration + existing.substr(f.end);
  }
  return existing + added + registration;
}

void FormHandlerRenames::Note(const void* owner, int32_t code, const std::u16string& before,
                              const std::u16string& after) {
  for (Entry& e : events_) {
    if (e.owner != owner || e.code != code) continue;
    // Another object at the same address (the first one is gone): its
    // history starts now.
    if (e.now != before) e.saved = before;
    e.now = after;
    return;
  }
  events_.push_back({owner, code, before, after});
}

std::vector<std::pair<std::u16string, std::u16string>> FormHandlerRenames::Renames() const {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  for (const Entry& e : events_)
    if (!e.saved.empty() && !e.now.empty() && e.saved != e.now) out.emplace_back(e.saved, e.now);
  return out;
}

std::u16string CarryRenamedHandlers(const std::u16string& text, const FormTexts& texts, const CFormCodeWords& words,
                                    std::vector<std::u16string>* notes, const std::u16string& companionPath) {
  if (texts.renamedHandlers.empty()) return text;
  const std::vector<FormCodeFunction> functions = FindFormCodeFunctions(text, words);
  auto count = [&](const std::u16string& name) {
    int n = 0;
    for (const FormCodeFunction& f : functions) n += f.name == name;
    return n;
  };
  auto functionOf = [&](const std::u16string& name) -> const FormCodeFunction* {
    for (const FormCodeFunction& f : functions)
      if (f.name == name) return &f;
    return nullptr;
  };
  const std::set<std::u16string> current(texts.handlerNames.begin(), texts.handlerNames.end());
  // The registration lines the merge rewrites are no use of a name; the
  // user's own lines there are, and a function they register is the
  // user's own.
  std::set<std::u16string> designerNames(texts.savedHandlers.begin(), texts.savedHandlers.end());
  for (const auto& r : texts.renamedHandlers) designerNames.insert(r.first);
  std::vector<std::pair<size_t, size_t>> rewritten;
  std::set<std::u16string> userRegistered;
  for (const FormCodeFunction& f : functions) {
    if (f.name != kFormRegistrationFunction || !FirstParameterName(text, f).empty()) continue;
    std::vector<TextLine> lines;
    size_t open = 0;
    for (size_t i : DesignerRegistrationLines(text, f, designerNames, words, lines, open, &userRegistered))
      rewritten.emplace_back(lines[i].begin, lines[i].contentEnd);
    break;
  }

  // Every event of the form as the save finds it: the handler it had at the
  // last save and the one it has now. An event the events page did not
  // change (or gave a handler it had none) counts as keeping its handler.
  struct Event {
    std::u16string before, after;
  };
  std::vector<Event> events;
  std::map<std::u16string, int> renamedTo;
  for (const auto& [from, to] : texts.renamedHandlers) {
    if (to.empty() || !current.count(to)) continue;
    if (from.empty() || from == to) continue;
    events.push_back({from, to});
    ++renamedTo[to];
  }
  // Only the events whose handler a rename names take part (the others
  // keep a function no rename touches).
  std::set<std::u16string> renamed;
  for (const Event& e : events) {
    renamed.insert(e.before);
    renamed.insert(e.after);
  }
  const std::vector<std::u16string>& now = texts.eventHandlers.empty() ? texts.handlerNames : texts.eventHandlers;
  {
    std::map<std::u16string, int> seen;
    for (const std::u16string& h : now)
      if (renamed.count(h) && ++seen[h] > renamedTo[h]) events.push_back({h, h});
  }

  // A function's place: the name in its head (npos when not found there).
  std::map<std::u16string, size_t> nameAt;
  auto headOf = [&](const std::u16string& name) {
    auto it = nameAt.find(name);
    if (it != nameAt.end()) return it->second;
    size_t at = std::u16string::npos;
    if (const FormCodeFunction* f = count(name) == 1 ? functionOf(name) : nullptr)
      for (size_t u : FormCodeNameUses(text, name, words))
        if (u >= f->begin && u < f->bodyEnd) {
          at = u;
          break;
        }
    nameAt[name] = at;
    return at;
  };
  // A function whose code can move: one of that name, its head found, not
  // the registration function.
  auto movable = [&](const std::u16string& name) {
    return !name.empty() && name != kFormRegistrationFunction && headOf(name) != std::u16string::npos;
  };
  std::vector<CompanionInclude> includes;
  bool includesRead = false;
  auto usedByCode = [&](const std::u16string& name) {
    for (size_t u : FormCodeNameUses(text, name, words)) {
      if (u == headOf(name)) continue;
      bool inLine = false;
      for (const auto& [b, e] : rewritten) inLine = inLine || (u >= b && u < e);
      if (!inLine) return true;
    }
    if (!includesRead) {
      includes = CompanionIncludedFiles(companionPath, words);
      includesRead = true;
    }
    return CompanionIncludesUse(includes, name, words);
  };

  // The names that keep running their own code: used by other code, kept
  // by an event, typed for an event whose old handler has no code to carry,
  // or a function the companion has that cannot move (several of the name).
  std::set<std::u16string> firm;
  std::set<std::u16string> keptByEvent;  // an event runs it under its name
  std::set<std::u16string> involved;
  for (const Event& e : events) {
    involved.insert(e.before);
    involved.insert(e.after);
    if (count(e.after) > 0 && !movable(e.after)) firm.insert(e.after);
    if (!movable(e.after)) continue;
    if (e.before == e.after || !movable(e.before)) {
      firm.insert(e.after);
      keptByEvent.insert(e.after);
    }
  }
  for (const std::u16string& name : involved)
    if (movable(name) && !firm.count(name) && usedByCode(name)) firm.insert(name);

  // Each new name takes the code its event ran (the first event's, when
  // several events of different code took one name), unless the name is a
  // function that keeps its own code. A function whose name another code
  // takes must move under a name of its own events; where it cannot, it
  // keeps its name and code, and the events that typed its name run it.
  std::map<std::u16string, std::u16string> takes;  // new name -> the function whose code it runs
  for (;;) {
    takes.clear();
    for (const Event& e : events)
      if (e.before != e.after && movable(e.before) && !firm.count(e.after) && !takes.count(e.after))
        takes[e.after] = e.before;
    bool changed = false;
    for (const std::u16string& name : involved) {
      if (!movable(name) || firm.count(name)) continue;
      bool home = false;
      for (const auto& [to, from] : takes) home = home || (from == name && to != name);
      if (!home) {
        firm.insert(name);
        changed = true;
      }
    }
    if (!changed) break;
  }

  // Where each moving code goes: a function that an event keeps running,
  // or that the user registers in the registration function (the user's
  // own), keeps it, and the new names call it; otherwise the first name
  // that takes it holds it and every other one calls that one, the old
  // name too while other code calls it.
  std::map<std::u16string, std::vector<std::u16string>> targets;
  for (const Event& e : events) {
    auto t = takes.find(e.after);
    if (t == takes.end() || t->second != e.before) continue;
    std::vector<std::u16string>& list = targets[e.before];
    if (std::find(list.begin(), list.end(), e.after) == list.end()) list.push_back(e.after);
  }
  auto holderOf = [&](const std::u16string& from) {
    auto t = targets.find(from);
    if (t == targets.end() || keptByEvent.count(from) || userRegistered.count(from)) return from;
    return t->second.front();
  };

  if (notes) {
    std::set<std::pair<std::u16string, std::u16string>> told;
    for (const Event& e : events) {
      if (e.before == e.after || !movable(e.before) || !told.insert({e.before, e.after}).second) continue;
      auto t = takes.find(e.after);
      if (t != takes.end() && t->second == e.before) continue;
      const std::u16string holder = holderOf(e.before);
      std::u16string where = holder == e.before ? u"仍在函数 " + e.before + u" 里" : u"随另一个事件移到了函数 " + holder + u" 中";
      if (holder == e.before && !current.count(e.before) && !targets.count(e.before)) where += u" (已没有事件使用它)";
      std::u16string note;
      if (t != takes.end())
        note = u"事件处理函数 " + e.before + u" 和 " + t->second + u" 都改名为 " + e.after + u": " + e.after + u" 运行 " +
               t->second + u" 的代码; 原来使用 " + e.before + u" 的事件现在也运行它, " + e.before + u" 的代码" + where;
      else
        note = u"事件处理函数 " + e.before + u" 改名为 " + e.after + u", 而事件代码文件中已有函数 " + e.after +
               u": 这个事件现在运行 " + e.after + u" 的代码, " + e.before + u" 的代码没有移到 " + e.after + u" 中, " + where;
      notes->push_back(note + u"。");
    }
  }

  struct Move {
    size_t at = 0;  // where the name stands in the head
    std::u16string from, to;
  };
  std::vector<Move> moves;
  struct Forward {
    const FormCodeFunction* f = nullptr;  // placed after this function
    std::u16string name, to;
  };
  std::vector<Forward> forwards;
  for (const auto& [from, list] : targets) {
    const std::u16string holder = holderOf(from);
    if (holder != from) moves.push_back({headOf(from), from, holder});
    for (const std::u16string& to : list)
      if (to != holder) forwards.push_back({functionOf(from), to, holder});
    if (holder != from && firm.count(from)) forwards.push_back({functionOf(from), from, holder});
    if (!notes) continue;
    std::u16string names;
    for (const std::u16string& to : list) names += (names.empty() ? u"" : u"、") + to;
    if (holder == from) {
      const std::u16string why = userRegistered.count(from) ? from + u" 是你在注册函数中自己注册的函数"
                                                            : u"界面的其它事件还使用 " + from;
      notes->push_back(u"事件处理函数 " + from + u" 改名为 " + names + u": 因为 " + why + u", 事件代码文件保留了函数 " + from +
                       u" 和它的代码; " + names + u" 调用 " + from + u"。");
    } else if (list.size() > 1 || firm.count(from)) {
      std::u16string callers;
      for (const std::u16string& to : list)
        if (to != holder) callers += (callers.empty() ? u"" : u"、") + to;
      std::u16string note = u"事件处理函数 " + from + u" 改名为 " + names + u": 它的代码移到了 " + holder + u" 中。";
      if (firm.count(from)) {
        note += u"因为其它代码还使用 " + from + u", 事件代码文件保留了函数 " + from + u", 它调用 " + holder + u"。";
      }
      if (!callers.empty()) note += callers + u" 调用 " + holder + u"。";
      notes->push_back(note);
    }
  }
  if (moves.empty() && forwards.empty()) return text;
  const std::u16string eol = LineEndOf(text);
  // The edits from the last place to the first, so that earlier offsets
  // hold: a function's calling functions go after it, its name is changed
  // in its head.
  struct Edit {
    size_t at = 0, length = 0;
    std::u16string with;
  };
  std::vector<Edit> edits;
  for (const Move& m : moves) edits.push_back({m.at, m.from.size(), m.to});
  for (const Forward& f : forwards) {
    std::u16string p = FirstParameterName(text, *f.f);
    if (p.empty() || p == u"wParam" || p == u"lParam") p = FormHandlerParameterName(u"对象", &words);
    std::u16string forwarder = u"// " + f.name + u" 运行 " + f.to + u" 的代码 (事件处理函数改名时由界面设计器写出)" + eol + u"函数 " + f.name + u"(地址 " + p +
                               u",WPARAM wParam, LPARAM lParam)=>整数32" + eol + u"{" + eol + u"    返回 " + f.to + u"(" +
                               p + u", wParam, lParam);" + eol + u"}" + eol;
    const bool atLineStart = f.f->end > 0 && (text[f.f->end - 1] == u'\n' || text[f.f->end - 1] == u'\r');
    edits.push_back({f.f->end, 0, (atLineStart ? std::u16string() : eol) + forwarder});
  }
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
  std::u16string out = text;
  for (const Edit& e : edits) out.replace(e.at, e.length, e.with);
  return out;
}

namespace {

// The path with the dots and blanks its file name ends in dropped.
std::u16string WindowsKeptName(const std::u16string& path) {
  size_t last = path.find_last_of(u"\\/");
  size_t keep = path.find_last_not_of(u". ");
  if (keep == std::u16string::npos || (last != std::u16string::npos && keep <= last)) return path;
  return path.substr(0, keep + 1);
}

}  // namespace

std::u16string FormIsItsCompanionText(const std::u16string& formPath) {
  return u"界面文件 " + formPath + u" 的扩展名是 .zmh, 它的事件代码文件会写在它自己上面; 请换一个扩展名 (.zfl) 保存";
}

CompanionEncoding DetectCompanionEncoding(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return CompanionEncoding::kUtf8Signature;
  // ZML reads every source in the system code page: a file without the
  // signature is merged as ZML reads it, even when its bytes would also
  // read as UTF-8.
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

namespace {

// The texts of the merge's own functions: no handler may take their names,
// even without ZML's vocabulary at hand.
std::u16string OwnFunctionFault(const std::u16string& handler) {
  if (handler == kFormRegistrationFunction || handler == kFormRegisterCall)
    return u"\"" + handler + u"\" 是事件代码文件自己的函数, 不能做事件处理函数的名称";
  return std::u16string();
}

// Why a whole write did not happen.
std::u16string WholeWriteReason(port::WholeWrite result, const port::StagedFile& staged) {
  return WholeWriteText(result, staged.fault, staged.safetyCopy);
}

// The name of a function of the base text whose code the merged text no
// longer holds (empty when every one is kept): every function's body but
// the registration function's (the one without parameters, which the
// merge rewrites) stays, under its name or under the handler that took it.
std::u16string DroppedHandlerCode(const std::u16string& base, const std::u16string& merged,
                                  const CFormCodeWords& words) {
  for (const FormCodeFunction& f : FindFormCodeFunctions(base, words)) {
    if (f.name == kFormRegistrationFunction && FirstParameterName(base, f).empty()) continue;
    size_t open = base.find(u'{', f.begin);
    if (open == std::u16string::npos || open >= f.bodyEnd) continue;
    if (merged.find(std::u16string_view(base).substr(open, f.bodyEnd - open)) == std::u16string::npos) return f.name;
  }
  return std::u16string();
}

// A companion file as a merge finds it on disk.
struct CompanionFile {
  bool exists = false;
  std::string bytes;
  CompanionEncoding encoding = CompanionEncoding::kCodePage;
  std::u16string text;
  bool decoded = false;  // its bytes read back unchanged as text
  // Set when the file is there but could not be read: why (another
  // program holds it without sharing, no right to read it).
  std::u16string unreadable;
};

CompanionFile ReadCompanionFile(const std::u16string& path) {
  CompanionFile f;
  if (path.empty()) return f;
  if (!port::ReadWholeFile(path, f.bytes)) {
    // A file that cannot be read is no absent file: a merge or a save
    // that took it for one would tell the wrong reason, or write over
    // the user's code.
    f.unreadable = UnreadableFileText(path);
    f.exists = !f.unreadable.empty();
    return f;
  }
  f.exists = true;
  f.encoding = DetectCompanionEncoding(f.bytes);
  f.decoded = DecodeCompanion(f.bytes, f.encoding, f.text);
  return f;
}

// The refusal of a save whose companion is there but cannot be read.
std::u16string UnreadableCompanionText(const std::u16string& path, const std::u16string& why) {
  return u"无法读取事件代码文件 " + path + u" (" + why + u"), 无法把事件代码合并进去; 界面和事件代码文件都没有改变";
}

}  // namespace

CompanionNames ReadCompanionNames(const std::u16string& text, const std::u16string& companionPath,
                                  const CFormCodeWords& words) {
  CompanionNames names;
  names.path = companionPath;
  names.read = true;
  for (const FormCodeFunction& f : FindFormCodeFunctions(text, words, &names.open)) {
    names.registered = names.registered || f.name == kFormRegistrationFunction;
    names.functions.insert(f.name);
  }
  names.declared = CompanionDeclarations(text, companionPath, words, &names.unreadable);
  return names;
}

std::u16string FormHandlerSaveFault(const std::u16string& handler, const CFormCodeWords* words,
                                    const CompanionNames* companion) {
  std::u16string fault = words && words->Ready() ? FormHandlerNameFault(handler, *words) : OwnFunctionFault(handler);
  if (!fault.empty()) return fault;
  // A new handler named like something the companion or the files it
  // includes declare (a macro, a global, a structure, an enumeration's
  // member, a form description block, a function, a local or label of a
  // function's body) would be a second definition: ZML would refuse the
  // companion. A function of that name in the companion itself is the
  // handler's own, kept by the merge.
  if (companion && companion->read && !companion->functions.count(handler) && companion->declared.count(handler))
    return u"事件代码文件 " + companion->path +
           u" 或它包含的文件已经定义了这个名称 (宏、变量、数组、结构体、枚举成员、界面描述、函数, 或函数中的局部变量、标签), "
           u"再写一个同名函数就不能编译";
  return std::u16string();
}

std::vector<std::pair<std::u16string, std::u16string>> FormHandlerFaults(const std::u16string& formPath,
                                                                          const std::vector<std::u16string>& handlers,
                                                                          const CFormCodeWords* words) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!words) words = FormCodeWordsOfProgram();
  CompanionNames names;
  if (words && words->Ready() && !handlers.empty()) {
    CompanionFile f = ReadCompanionFile(formPath.empty() ? std::u16string() : CompanionPath(formPath));
    if (f.exists && f.decoded) names = ReadCompanionNames(f.text, CompanionPath(formPath), *words);
  }
  for (const std::u16string& handler : handlers) {
    std::u16string fault = FormHandlerSaveFault(handler, words, &names);
    if (!fault.empty()) out.emplace_back(handler, fault);
  }
  return out;
}

std::u16string FormHandlerFaultText(const std::u16string& handler, const std::u16string& fault) {
  return u"事件处理函数 " + handler + u" 的名称不能使用: " + fault + u"; 请在属性窗口的事件页中改名";
}

bool SaveFormFiles(const std::u16string& formPath, const FormTexts& texts, std::u16string* why,
                   const CFormCodeWords* words, std::u16string* mergedCompanion, const std::u16string& savedFrom,
                   bool companionExpected, std::vector<std::u16string>* notes) {
  auto fail = [why](std::u16string text) {
    if (why) *why = std::move(text);
    return false;
  };
  bool lossy = false;
  std::string form = port::ToGbk(texts.form, &lossy);
  if (lossy) return fail(u"界面描述中有 GBK 编码之外的字符, 文件 " + formPath + u" 没有保存");
  std::u16string zmh;
  std::string companion;
  std::u16string merged;
  std::vector<std::u16string> saidAfter;
  CompanionFile target;
  // Handler names are judged at every save, not only where typed: a form
  // written by hand or by an earlier release may name a handler like the
  // merge's own functions, whose text the merge rewrites.
  if (!words) words = FormCodeWordsOfProgram();
  for (const std::u16string& handler : texts.handlerNames) {
    std::u16string fault = FormHandlerSaveFault(handler, words, nullptr);
    if (!fault.empty()) return fail(FormHandlerFaultText(handler, fault) + u"。界面没有保存");
  }
  if (!texts.companion.empty()) {
    zmh = CompanionPath(formPath);
    // The companion is the form's path with another extension: the two
    // are one file when the form's name, as Windows keeps it ("ui.zmh "
    // and "界面.zmh." are ui.zmh and 界面.zmh), already ends in .zmh.
    if (port::SameFile(zmh, formPath)) return fail(FormIsItsCompanionText(formPath));
    target = ReadCompanionFile(zmh);
    if (!target.unreadable.empty()) return fail(UnreadableCompanionText(zmh, target.unreadable));
    // A form saved under another name carries the user's handler code: the
    // merge starts from the companion of the name it was saved from. A
    // companion already at the new name is another form's code, and taking
    // either text would leave the user's code split over two files.
    const CompanionFile* base = &target;
    std::u16string basePath = zmh;
    CompanionFile from;
    if (!savedFrom.empty() && !port::SameFile(CompanionPath(savedFrom), zmh)) {
      from = ReadCompanionFile(CompanionPath(savedFrom));
      if (!from.unreadable.empty()) return fail(UnreadableCompanionText(CompanionPath(savedFrom), from.unreadable));
      if (from.exists && target.exists)
        return fail(u"事件代码文件 " + zmh + u" 已经存在, 而这个界面的事件代码在 " + CompanionPath(savedFrom) +
                    u" 中; 另存为会把事件代码分在两个文件里。请换一个名称, 或先移走 " + zmh + u"。界面没有保存");
      if (from.exists) {
        base = &from;
        basePath = CompanionPath(savedFrom);
      }
    }
    // The form's companion was there when the form was opened or last
    // saved: gone now (renamed, moved or deleted by another program), a
    // save would write empty handlers beside a form whose code sits in
    // another file.
    if (!base->exists && companionExpected) {
      const std::u16string expected = savedFrom.empty() ? zmh : CompanionPath(savedFrom);
      return fail(u"界面的事件处理函数代码在事件代码文件 " + expected +
                  u" 中, 这个文件在界面打开后不见了 (可能被改名、移走或删除); 保存会写出一个只有空事件处理函数的新文件。" +
                  u"请把事件代码文件放回原处; 要重新生成事件处理函数, 请先创建一个空文件 " + expected + u"。界面没有保存");
    }
    CompanionEncoding encoding = CompanionEncoding::kCodePage;
    merged = texts.companion;
    if (base->exists) {
      if (!words || !words->Ready())
        return fail(u"无法读取Z中间语言的语言文件" + (words ? u" " + words->LanguageFile() : std::u16string()) +
                    u", 无法按Z中间语言的规则合并事件代码文件 " + basePath + u"; 界面没有保存");
      encoding = base->encoding;
      if (!base->decoded)
        return fail(u"事件代码文件 " + basePath + u" 中有无法按其编码读回的字节, 合并会改变它的内容; 界面没有保存");
      CompanionNames names = ReadCompanionNames(base->text, basePath, *words);
      for (const std::u16string& handler : texts.handlerNames) {
        std::u16string fault = FormHandlerSaveFault(handler, words, &names);
        if (!fault.empty()) return fail(FormHandlerFaultText(handler, fault) + u"。界面没有保存");
      }
      // New functions go before the registration function, or after the
      // text when it has none: after a brace or comment left open they
      // would not be read.
      if (names.open && !names.registered)
        return fail(u"事件代码文件 " + basePath +
                    u" 中有没有结束的大括号或注释、界面描述块或空字符, Z中间语言读不到写在其后的事件处理函数; 界面没有保存");
      // Handlers renamed in the events page take their code along; the
      // registration lines of the handlers the form had are the designer's.
      std::vector<std::u16string> told;
      const std::u16string carried = CarryRenamedHandlers(base->text, texts, *words, &told, basePath);
      std::set<std::u16string> designerNames(texts.savedHandlers.begin(), texts.savedHandlers.end());
      for (const auto& r : texts.renamedHandlers) designerNames.insert(r.first);
      merged = MergeCompanionText(carried, texts.companion, *words, designerNames, &told);
      // An included file that cannot be read is told: the names it
      // declares and its calls of handlers were not seen.
      for (const CompanionInclude& inc : names.unreadable)
        told.push_back(u"事件代码文件 " + basePath + u" 包含的文件 " + inc.path + u" 无法读取 (" + inc.unreadable +
                       u"): 没有按它检查事件处理函数的名称; 它可能调用的事件处理函数改名时保留了原来的名称。");
      saidAfter = std::move(told);
      const std::u16string dropped = DroppedHandlerCode(base->text, merged, *words);
      if (!dropped.empty())
        return fail(u"事件代码文件 " + basePath + u" 中带参数的函数 " + dropped +
                    u" 是一个事件处理函数的代码, 保存会用注册函数替换它。请在属性窗口的事件页中只把它所属窗口或控件的" +
                    u"这个事件处理函数改为新名称, 代码会随新名称保留; 界面没有保存");
    }
    if (!EncodeCompanion(merged, encoding, companion))
      return fail(u"事件代码中有事件代码文件 " + zmh + u" 的编码无法保存的字符; 界面没有保存");
  }
  // Each file is written whole beside the old one before either is put in
  // place, so that a full disk or a folder that cannot be written leaves
  // both files as they were.
  port::StagedFile stagedCompanion, stagedForm;
  if (!zmh.empty()) {
    port::WholeWrite r = port::StageFile(zmh, companion, stagedCompanion);
    if (r != port::WholeWrite::Ok)
      return fail(u"无法写入事件代码文件 " + zmh + u": " + WholeWriteReason(r, stagedCompanion) + u"; 界面和事件代码文件都没有改变");
  }
  if (port::WholeWrite r = port::StageFile(formPath, form, stagedForm); r != port::WholeWrite::Ok) {
    port::DropStagedFile(stagedCompanion);
    return fail(u"无法写入文件 " + formPath + u": " + WholeWriteReason(r, stagedForm) + u"; 界面" +
                (zmh.empty() ? u"文件没有改变" : u"和事件代码文件都没有改变"));
  }
  // Then the companion takes its place (one that cannot be replaced leaves
  // the form as it was), and the form; a form that cannot take its place
  // gives the companion its old bytes back (or removes it when it is new).
  if (!zmh.empty()) {
    if (port::WholeWrite r = port::PutStagedFile(stagedCompanion); r != port::WholeWrite::Ok) {
      port::DropStagedFile(stagedForm);
      return fail(u"无法写入事件代码文件 " + zmh + u": " + WholeWriteReason(r, stagedCompanion) +
                  u"; 界面和事件代码文件都没有改变");
    }
  }
  if (port::WholeWrite r = port::PutStagedFile(stagedForm); r != port::WholeWrite::Ok) {
    std::u16string text = u"无法写入文件 " + formPath + u": " + WholeWriteReason(r, stagedForm) + u"; 界面没有保存";
    if (zmh.empty()) return fail(text);
    bool restored = target.exists ? port::WriteFileWhole(zmh, target.bytes) == port::WholeWrite::Ok
                                  : port::RemoveFile(zmh) == port::FsResult::Ok;
    if (restored) return fail(text + u", 事件代码文件 " + zmh + u" 也恢复为原来的内容");
    return fail(text + u"。注意: 事件代码文件 " + zmh + u" 已经写入了新的内容, 无法恢复原来的内容; " +
                u"它和界面文件不再一致, 请重新保存界面");
  }
  if (mergedCompanion) *mergedCompanion = merged;
  if (notes) *notes = std::move(saidAfter);
  return true;
}
