// The form library's parser (see zfl_parser.h).
#include "ide/zfl/zfl_parser.h"

#include <cstdint>
#include <new>
#include <set>

#include "ide/designer/model/form_tables.h"
#include "ide/designer/model/form_writer.h"

namespace {

// Control blocks nest at most this deep; deeper text is refused instead of
// exhausting the stack.
constexpr int kMaxNesting = 64;

// kPunct is one of the six characters of IsPunct, kEnd the end of the text, kBad a fault that
// Reader::Advance turns into a message.
enum class Tok { kWord, kString, kPunct, kEnd, kBad };

// For a string, text holds the content without its quotes and with doubled quotes already reduced.
// Line and column are those of the token's first character, or of the fault for a zero character.
struct Token {
  Tok kind = Tok::kEnd;
  std::u16string text;
  int32_t line = 0;
  int32_t column = 0;
};

// 0x3000 is the ideographic space, so full-width blanks separate words too.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; }
bool IsPunct(char16_t c) { return c == u'<' || c == u'>' || c == u'{' || c == u'}' || c == u'=' || c == u','; }

// Cuts the text into tokens on demand. It keeps a reference to the text, which must outlive it,
// and each consumed character goes through Advance so that line and column stay true.
class Lexer {
 public:
  Lexer(const std::u16string& text, int32_t firstLine) : t_(text), line_(firstLine) {}

  // The next token; kBad with the fault in `fault` for an unclosed text or
  // comment.
  Token Next(std::u16string& fault) {
    Token tok;
    // Blanks and comments may follow each other in any number; the loop ends only where neither
    // starts.
    for (;;) {
      while (pos_ < t_.size() && IsSpace(t_[pos_])) Advance();
      if (pos_ + 1 < t_.size() && t_[pos_] == u'/' && t_[pos_ + 1] == u'*') {
        // The opening position is kept, since an unclosed comment is reported where it began and
        // not at the end of the text.
        int32_t l = line_, c = column_;
        Advance();
        Advance();
        while (pos_ < t_.size() && !(t_[pos_] == u'*' && pos_ + 1 < t_.size() && t_[pos_ + 1] == u'/')) Advance();
        if (pos_ >= t_.size()) {
          tok.kind = Tok::kBad;
          tok.text = u"/*";
          tok.line = l;
          tok.column = c;
          fault = u"注释缺少结束的 */";
          return tok;
        }
        Advance();
        Advance();
        continue;
      }
      break;
    }
    tok.line = line_;
    tok.column = column_;
    if (pos_ >= t_.size()) return tok;
    char16_t c = t_[pos_];
    if (c == 0) return NulCharacter(tok, fault);
    if (IsPunct(c)) {
      tok.kind = Tok::kPunct;
      tok.text.assign(1, c);
      Advance();
      return tok;
    }
    if (c == u'"') {
      Advance();
      tok.kind = Tok::kString;
      for (;;) {
        if (pos_ >= t_.size()) {
          // Line and column still point at the opening quote, and the text read so far becomes the
          // message's token.
          tok.kind = Tok::kBad;
          fault = u"文本缺少结束的双引号";
          return tok;
        }
        char16_t d = t_[pos_];
        if (d == 0) return NulCharacter(tok, fault);
        Advance();
        if (d == u'"') {
          // The text "a""b" in quotes gives a"b: the second quote of the pair is skipped and the
          // first falls through to be appended.
          if (pos_ < t_.size() && t_[pos_] == u'"') {  // a doubled quote stands for one
            Advance();
          } else {
            return tok;
          }
        }
        tok.text += d;
      }
    }
    tok.kind = Tok::kWord;
    size_t start = pos_;
    // The first character is no blank, punctuation, quote, zero or comment start, as those were
    // handled above, so a word has at least one character and the lexer always moves on. A lone
    // slash stays part of the word.
    while (pos_ < t_.size()) {
      char16_t d = t_[pos_];
      if (IsSpace(d) || IsPunct(d) || d == u'"' || d == 0) break;
      if (d == u'/' && pos_ + 1 < t_.size() && t_[pos_ + 1] == u'*') break;
      Advance();
    }
    tok.text = t_.substr(start, pos_ - start);
    return tok;
  }

 private:
  // A zero character is no text: names and texts could not hold it.
  Token NulCharacter(Token tok, std::u16string& fault) {
    tok.kind = Tok::kBad;
    tok.line = line_;
    tok.column = column_;
    tok.text.clear();
    fault = u"文本中有空字符";
    return tok;
  }

  // Lines end in CR LF, LF or a lone CR.
  void Advance() {
    char16_t c = t_[pos_++];
    // In CR LF the CR changes neither line nor column and the LF counts the line, so the pair is
    // one line end. A tab adds a flat 4 columns, without aligning to a stop.
    if (c == u'\n' || (c == u'\r' && (pos_ >= t_.size() || t_[pos_] != u'\n'))) {
      ++line_;
      column_ = 1;
    } else if (c == u'\t') {
      column_ += 4;
    } else if (c != u'\r') {
      ++column_;
    }
  }

  const std::u16string& t_;
  size_t pos_ = 0;
  int32_t line_;
  int32_t column_ = 1;
};

// A 32-bit number in decimal ("-20") or hexadecimal ("0x1F"); false when the
// word is no number or does not fit.
// A number as written: an optional sign, then decimal digits or "0x" and
// hexadecimal digits, its value whole in 64 bits (false past 0xFFFFFFFF in
// magnitude or for any other text).
bool ParseWideNumber(const std::u16string& w, int64_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == u'-' || w[i] == u'+')) negative = w[i++] == u'-';
  if (i >= w.size()) return false;
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" is therefore read as decimal and
  // refused at the x.
  if (w.size() - i > 2 && w[i] == u'0' && (w[i + 1] == u'x' || w[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  uint64_t v = 0;
  for (; i < w.size(); ++i) {
    char16_t c = w[i];
    int d = (c >= u'0' && c <= u'9') ? c - u'0'
            : base == 16 && (c >= u'a' && c <= u'f') ? c - u'a' + 10
            : base == 16 && (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : -1;
    if (d < 0) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after each digit, so v is at most 0xFFFFFFFF before the next step and the 64-bit
    // product cannot overflow, however long the word is.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// A number of a field or an event code: the value written, sign and all,
// whatever its spelling, within the signed 32-bit range (-0xFFFFFFFF is no
// such value, never 1; 0xFFFFFFFF is no -1).
bool ParseNumber(const std::u16string& w, int32_t& out) {
  int64_t v = 0;
  if (!ParseWideNumber(w, v)) return false;
  // Hexadecimal gets no special treatment: 0x80000000 is 2147483648 and is refused, while
  // -0x80000000 is just within the range.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// An empty path is not relative, so an empty picture path stays empty instead of turning into the
// form's folder. A drive letter with a colon is enough to count as absolute.
bool IsRelative(const std::u16string& p) {
  if (p.empty()) return false;
  if (p[0] == u'/' || p[0] == u'\\') return false;
  if (p.size() >= 2 && p[1] == u':') return false;
  return true;
}

// A relative path joined to the folder of the form file; ".\" and "..\"
// steps are resolved as far as the folder allows.
std::u16string AbsoluteAgainst(const std::u16string& formPath, const std::u16string& path) {
  // Without a folder in formPath there is nothing to join to, and the path stays as written.
  // Otherwise the separator found here is used throughout the appended path.
  size_t slash = formPath.find_last_of(u"\\/");
  if (slash == std::u16string::npos || !IsRelative(path)) return path;
  char16_t sep = formPath[slash];
  std::u16string folder = formPath.substr(0, slash);
  std::u16string rest = path;
  for (char16_t& c : rest)
    if (c == u'/' || c == u'\\') c = sep;
  std::u16string dot = std::u16string(u".") + sep;
  std::u16string up = std::u16string(u"..") + sep;
  for (;;) {
    if (rest.compare(0, 2, dot) == 0) {
      rest.erase(0, 2);
    } else if (rest.compare(0, 3, up) == 0) {
      // With the form C:\proj\forms\a.txt and the path ..\img\b.bmp, the folder shrinks from
      // C:\proj\forms to C:\proj and the result is C:\proj\img\b.bmp. When the folder has no
      // separator left, the remaining "..\" steps stay in the result.
      size_t s = folder.find_last_of(sep);
      if (s == std::u16string::npos) break;
      folder.resize(s);
      rest.erase(0, 3);
    } else {
      break;
    }
  }
  return folder + sep + rest;
}

// Both sides are kept as whole tokens, so a fault found later, when the value is converted, can
// still be reported at its place in the text.
struct Prop {
  Token key;
  Token value;
};

// A recursive descent parser with one token of lookahead in cur_. The methods for constructs start
// with cur_ on the first token and, on success, leave it just past the last one. Each fault
// records a message through Fail and returns false, which the callers hand straight up, so parsing
// stops at the first fault.
class Reader {
 public:
  Reader(const std::u16string& text, int32_t firstLine, const std::u16string& formPath, bool absolutePaths,
         std::vector<ZflMessage>& messages)
      : lex_(text, firstLine), formPath_(formPath), absolutePaths_(absolutePaths), messages_(messages) {}

  // The header is optional, and its number replaces the languageType argument. Either way only 2
  // is accepted. A text without windows is a valid form.
  bool Form(CFormRootNode* root, int32_t languageType) {
    if (!Advance()) return false;
    if (IsPunct(u"<")) {
      if (!Advance()) return false;
      if (cur_.kind != Tok::kWord || cur_.text != u"LanguageType") return Expected(u"LanguageType");
      if (!Advance() || !Expect(u"=")) return false;
      int32_t n = 0;
      if (cur_.kind != Tok::kWord || !ParseNumber(cur_.text, n)) return Expected(u"语言类型");
      languageType = n;
      // The number's token is saved because the ">" is read before the value is judged; the
      // message then points at the number.
      Token at = cur_;
      if (!Advance() || !Expect(u">")) return false;
      if (languageType != 2) return Fail(at, u"不支持的语言类型");
    } else if (languageType != 2) {
      return Fail(cur_, u"不支持的语言类型");
    }
    while (cur_.kind != Tok::kEnd) {
      if (!IsWord(u"窗口")) return Expected(u"窗口");
      if (!Window(root)) return false;
    }
    return true;
  }

 private:
  bool Advance() {
    std::u16string fault;
    cur_ = lex_.Next(fault);
    if (cur_.kind == Tok::kBad) return Fail(cur_, fault);
    return true;
  }
  bool IsPunct(const char16_t* p) const { return cur_.kind == Tok::kPunct && cur_.text == p; }
  bool IsWord(const char16_t* w) const { return cur_.kind == Tok::kWord && cur_.text == w; }
  // Always returns false, so that a caller can record the fault and leave in one statement.
  bool Fail(const Token& at, const std::u16string& text) {
    ZflMessage m;
    m.line = at.line;
    m.column = at.column;
    m.token = at.text;
    m.text = text;
    messages_.push_back(m);
    return false;
  }
  bool Expected(const std::u16string& what) { return Fail(cur_, u"此处应为 " + what); }
  // The current token must be that punctuation; moves past it.
  bool Expect(const char16_t* p) {
    if (!IsPunct(p)) return Expected(std::u16string(u"'") + p + u"'");
    return Advance();
  }
  // A name word; moves past it.
  bool Name(CWString& out) {
    if (cur_.kind != Tok::kWord) return Expected(u"名称");
    out = CWString(cur_.text.c_str());
    return Advance();
  }

  // "<" key=value, ... ">"; moves past the ">".
  bool Properties(std::vector<Prop>& props) {
    if (!Expect(u"<")) return false;
    if (IsPunct(u">")) return Advance();
    std::set<std::u16string> keys;
    for (;;) {
      Prop p;
      if (cur_.kind != Tok::kWord) return Expected(u"属性名");
      p.key = cur_;
      // A key given twice would keep one of its values without a word.
      if (!keys.insert(p.key.text).second) return Fail(p.key, u"属性重复");
      if (!Advance() || !Expect(u"=")) return false;
      if (cur_.kind != Tok::kWord && cur_.kind != Tok::kString) return Expected(u"属性值");
      p.value = cur_;
      props.push_back(std::move(p));
      if (!Advance()) return false;
      if (IsPunct(u">")) return Advance();
      if (!IsPunct(u",")) return Expected(u"',' 或 '>'");
      // After a comma the loop demands another key, so a trailing comma as in <a=1,> is refused,
      // while an empty <> was accepted above.
      if (!Advance()) return false;
    }
  }

  // The value of one property into an integer or text field.
  bool Value(const Prop& p, FormValueClass cls, int32_t* number, CWString* text) {
    // The class decides which pointer is written: text for kText and kPath, number for the rest.
    // The caller must pass that one; the other may be null. On failure neither is written.
    bool wantsText = cls == FormValueClass::kText || cls == FormValueClass::kPath;
    if (wantsText) {
      if (p.value.kind != Tok::kString) return Fail(p.value, u"此属性的值应为文本");
      std::u16string v = p.value.text;
      if (cls == FormValueClass::kPath && absolutePaths_) v = AbsoluteAgainst(formPath_, v);
      *text = CWString(v.c_str());
      return true;
    }
    if (p.value.kind != Tok::kWord) return Fail(p.value, u"此属性的值应为数值");
    int32_t v = 0;
    if (!ParseNumber(p.value.text, v)) return Fail(p.value, u"数值非法或超出范围");
    // A number its field cannot carry (the writer would leave it out) would
    // vanish in silence: it is refused instead.
    if (const char16_t* fault = FormNumberFault(cls, v)) return Fail(p.value, fault);
    *number = v;
    return true;
  }

  // The 类型 among the properties (0 when absent).
  bool TypeOf(const std::vector<Prop>& props, int32_t& type) {
    // Run before the node is made, since a control's type decides which further keys it takes. The
    // property loops then skip this key.
    type = 0;
    for (const Prop& p : props)
      if (p.key.text == u"类型" && !Value(p, FormValueClass::kInt, &type, nullptr)) return false;
    return true;
  }

  // "事件映射" "<" code "," handler ">"; appends to the list.
  bool Event(CTreeNode* owner, CEventNode*& list) {
    if (!Advance() || !Expect(u"<")) return false;
    int32_t code = 0;
    if (cur_.kind != Tok::kWord || !ParseNumber(cur_.text, code)) return Expected(u"事件代码");
    if (!Advance() || !Expect(u",")) return false;
    if (cur_.kind != Tok::kWord) return Expected(u"事件处理函数名");
    std::u16string handler = cur_.text;
    if (!Advance() || !Expect(u">")) return false;
    // Created only after the whole entry has been read, so a syntax fault leaves no loose node
    // behind.
    auto* e = new (std::nothrow) CEventNode();
    if (!e) return Fail(cur_, u"内存不足");
    e->code = code;
    e->handler = CWString(handler.c_str());
    e->owner = owner;
    // Appending at the end keeps the events in the order of the text.
    if (!list) {
      list = e;
    } else {
      CTreeNode* last = list;
      while (last->nextSibling) last = last->nextSibling;
      last->nextSibling = e;
    }
    return true;
  }

  // Links child after last (the parent's last child so far, null for none)
  // and makes it the new last: appends stay linear in long chains.
  static void Attach(CTreeNode* parent, CTreeNode*& last, CTreeNode* child) {
    // Callers attach a node as soon as it exists, so a fault in the rest of its text leaves it
    // linked under the root that Parse deletes.
    child->owner = parent;
    if (last)
      last->nextSibling = child;
    else
      parent->firstChild = child;
    last = child;
  }

  // Reads the name and all properties before making the node, then fills its fields through the
  // member pointers of kWindowKeys. The braces are required even when the window is empty.
  bool Window(CFormRootNode* root) {
    CWString name;
    if (!Advance() || !Name(name)) return false;
    std::vector<Prop> props;
    if (!Properties(props)) return false;
    int32_t type = 0;
    if (!TypeOf(props, type)) return false;
    auto* w = new (std::nothrow) CWndNode();
    if (!w) return Fail(cur_, u"内存不足");
    Attach(root, lastWindow_, w);
    w->name = name;
    w->windowType = type;
    for (const Prop& p : props) {
      if (p.key.text == u"类型") continue;
      const FormNodeKey<CWndNode>* key = nullptr;
      // The search stops at the first match; a key that is not in the table is a fault and is
      // never skipped.
      for (int i = 0; i < kWindowKeyCount && !key; ++i)
        if (p.key.text == kWindowKeys[i].key) key = &kWindowKeys[i];
      if (!key) return Fail(p.key, u"窗口没有此属性");
      if (!Value(p, key->valueClass, key->number ? &(w->*key->number) : nullptr, key->text ? &(w->*key->text) : nullptr))
        return false;
    }
    if (!Expect(u"{")) return false;
    // Kept here per window and passed by reference, so Layer can append without walking the chain.
    // Events go to their own list and do not count as children.
    CTreeNode* lastLayer = nullptr;
    for (;;) {
      if (IsPunct(u"}")) return Advance();
      if (IsWord(u"事件映射")) {
        if (!Event(w, w->events)) return false;
      } else if (IsWord(u"层")) {
        if (!Layer(w, lastLayer)) return false;
      } else {
        // At the end of the text the missing brace is named; anywhere else the message lists the
        // words allowed here.
        return Expected(cur_.kind == Tok::kEnd ? u"'}'" : u"层 或 事件映射");
      }
    }
  }

  // Unlike a window, the layer is attached first and its name read straight into the node. It has
  // no properties and holds only controls.
  bool Layer(CWndNode* window, CTreeNode*& lastLayer) {
    auto* layer = new (std::nothrow) CLayerNode();
    if (!layer) return Fail(cur_, u"内存不足");
    Attach(window, lastLayer, layer);
    CTreeNode* lastControl = nullptr;
    if (!Advance() || !Name(layer->name) || !Expect(u"{")) return false;
    for (;;) {
      if (IsPunct(u"}")) return Advance();
      if (!IsWord(u"控件")) return Expected(cur_.kind == Tok::kEnd ? u"'}'" : u"控件");
      if (!Control(layer, lastControl, 1)) return false;
    }
  }

  bool Control(CTreeNode* parent, CTreeNode*& last, int depth) {
    // Layer passes 1 for its direct controls and each level adds one, so with a limit of 64 a
    // control at depth 65 is refused before its name is read.
    if (depth > kMaxNesting) return Fail(cur_, u"控件嵌套过深");
    CWString name;
    if (!Advance() || !Name(name)) return false;
    std::vector<Prop> props;
    if (!Properties(props)) return false;
    int32_t type = 0;
    if (!TypeOf(props, type)) return false;
    auto* c = new (std::nothrow) CControlNode();
    if (!c) return Fail(cur_, u"内存不足");
    Attach(parent, last, c);
    c->name = name;
    c->controlType = type;
    const FormKindInfo* kind = FindFormKind(type);
    if (kind) {
      CreateKindBlock(type - 2, c);
      // A missing block means failed memory only for a kind that should have one; a kind without
      // placeholder and fields may go without.
      if (!c->kindBlock && (kind->placeholder || kind->fieldCount > 0)) return Fail(cur_, u"内存不足");
    }
    FormKindSlot* slots = KindBlockSlots(c);
    for (const Prop& p : props) {
      if (p.key.text == u"类型") continue;
      const FormNodeKey<CControlNode>* key = nullptr;
      // The keys common to all controls are tried first, so they win over a kind's field of the
      // same name.
      for (int i = 0; i < kControlKeyCount && !key; ++i)
        if (p.key.text == kControlKeys[i].key) key = &kControlKeys[i];
      if (key) {
        if (!Value(p, key->valueClass, key->number ? &(c->*key->number) : nullptr,
                   key->text ? &(c->*key->text) : nullptr))
          return false;
        continue;
      }
      // Index of the kind's field with this key, -1 for none. It serves both the field table and
      // the slots, so the two must keep the same order. Fields with a null key are passed over and
      // cannot be set from the text.
      int field = -1;
      if (slots)
        for (int i = 0; i < kind->fieldCount && field < 0; ++i)
          if (kind->fields[i].key && p.key.text == kind->fields[i].key) field = i;
      if (field < 0) return Fail(p.key, u"此类控件没有此属性");
      FormValueClass cls = kind->fields[field].valueClass;
      // A slot has a number and a text member; just the one that suits the class is handed to
      // Value.
      bool isText = cls == FormValueClass::kText || cls == FormValueClass::kPath;
      if (!Value(p, cls, isText ? nullptr : &slots[field].value, isText ? &slots[field].text : nullptr))
        return false;
    }
    // The body is optional for a control, and cur_ already stands on whatever follows the
    // properties.
    if (!IsPunct(u"{")) return true;
    if (!Advance()) return false;
    CTreeNode* lastChild = nullptr;
    for (;;) {
      if (IsPunct(u"}")) return Advance();
      if (IsWord(u"事件映射")) {
        if (!Event(c, c->events)) return false;
      } else if (IsWord(u"控件")) {
        // lastChild belongs to this control's own chain, so nested controls do not disturb the
        // siblings tracked by last.
        if (!Control(c, lastChild, depth + 1)) return false;
      } else {
        return Expected(cur_.kind == Tok::kEnd ? u"'}'" : u"控件 或 事件映射");
      }
    }
  }

  Lexer lex_;
  Token cur_;
  // The last window attached to the root, null before the first; it lets Attach append without a
  // walk.
  CTreeNode* lastWindow_ = nullptr;
  // A reference, so the string must outlive the reader; Parse passes its own formPath_ member.
  const std::u16string& formPath_;
  bool absolutePaths_;
  std::vector<ZflMessage>& messages_;
};

}  // namespace

// Builds the tree under a local root and hands it to root_ only after the whole text was accepted.
// A failed parse thus leaves no tree, not even the earlier one, but its messages stay until the
// next Clear.
bool CZflParser::Parse(const std::u16string& text, const std::u16string& formPath, int32_t firstLine,
                       int32_t languageType) {
  Clear();
  formPath_ = formPath;
  auto* root = new (std::nothrow) CFormRootNode();
  if (!root) {
    ZflMessage m;
    m.text = u"内存不足";
    messages_.push_back(m);
    return false;
  }
  Reader reader(text, firstLine, formPath_, absolutePaths_, messages_);
  if (!reader.Form(root, languageType)) {
    delete root;
    return false;
  }
  root_ = root;
  return true;
}

// Without a tree the description starts from null. Relative paths are handled against the
// formPath_ of the last Parse, which Clear does not reset.
std::u16string CZflParser::CanonicalText() const {
  FormTexts texts;
  BuildFormText(DescribeFormTree(root_ ? root_->firstChild : nullptr), formPath_, texts);
  return texts.form;
}

// May be called repeatedly, as deleting null does nothing. Node pointers taken from the old tree
// are invalid afterwards.
void CZflParser::Clear() {
  delete root_;
  root_ = nullptr;
  messages_.clear();
}

std::u16string CZflParser::FormatMessage(const std::u16string& file, const ZflMessage& m) {
  // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 text.
  auto num = [](int32_t v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  };
  return u"错误 " + file + u" 行: " + num(m.line) + u" 列: " + num(m.column) + u"  " + m.token + u" " + m.text +
         u"\n";
}
