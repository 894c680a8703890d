// Script statements: each resource statement of a preprocessed script
// becomes its resource object, named through the symbol table.
#include <algorithm>
#include <memory>
#include <set>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader_impl.h"
#include "port/port.h"

namespace dlg {

namespace {

std::u16string ReadQuotedName(ScriptReader& r, Cursor& c);

bool IsSpaceChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpaceChar(s[b])) ++b;
  while (e > b && IsSpaceChar(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

bool AllDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsDigitChar(c)) return false;
  return true;
}

// A text that a template stores up to its terminating U+0000 (captions,
// control and menu texts, class and font names) cannot hold one itself: it
// would cut the text there, or the rest of the template would be read from
// the middle of it. Such a text is refused rather than written broken.
// wide: whether the text was read as L"..." (read once the text is).
const std::u16string& TerminatedText(ScriptReader& r, const std::u16string& text, const bool* wide = nullptr) {
  if (text.find(u'\0') == std::u16string::npos &&
      ResourceTextOf(text, wide && *wide).find(u'\0') == std::u16string::npos)
    return text;
  std::u16string shown = text;
  for (char16_t& ch : shown)
    if (ch == 0) ch = u'?';
  r.Fail(u"The text \"" + shown + u"\" holds the character U+0000, which this resource cannot store.");
}

// A class name, a font face or a version key in script form, as the
// compilers read it: its escapes decoded as a caption's are.
std::u16string PlainText(ScriptReader& r, const std::u16string& text, bool wide = false) {
  return ResourceTextOf(TerminatedText(r, text, &wide), wide);
}

// A version value is stored with its length: U+0000 characters may end it
// ("1.0.0.1\0", kept as written), but one that other characters follow
// would be read back as the end of the value, and a raw one is no text.
const std::u16string& VersionValueText(ScriptReader& r, const std::u16string& text, const bool* wide) {
  std::u16string plain = ResourceTextOf(text, *wide);
  size_t zero = plain.find(u'\0');
  if (text.find(u'\0') == std::u16string::npos &&
      (zero == std::u16string::npos || plain.find_first_not_of(u'\0', zero) == std::u16string::npos))
    return text;
  return TerminatedText(r, text, wide);
}

// Resources whose names were taken, named once the read is complete.
std::vector<Resource*>& PendingNames() {
  static std::vector<Resource*> list;
  return list;
}

struct ControlKeyword {
  const char16_t* word;
  uint16_t type;
  uint32_t style;
  bool text;
};
const ControlKeyword kControlKeywords[] = {
    {u"PUSHBUTTON", 1, 0x50010000, true},     {u"DEFPUSHBUTTON", 1, 0x50010001, true},
    {u"CHECKBOX", 2, 0x50010002, true},       {u"AUTOCHECKBOX", 2, 0x50010003, true},
    {u"STATE3", 2, 0x50010005, true},         {u"AUTO3STATE", 2, 0x50010006, true},
    {u"RADIOBUTTON", 7, 0x50000004, true},    {u"AUTORADIOBUTTON", 7, 0x50000009, true},
    {u"GROUPBOX", 6, 0x50000007, true},       {u"EDITTEXT", 3, 0x50810000, false},
    {u"COMBOBOX", 4, 0x50000000, false},      {u"LISTBOX", 5, 0x50800001, false},
    {u"LTEXT", 8, 0x50020000, true},          {u"CTEXT", 8, 0x50020001, true},
    {u"RTEXT", 8, 0x50020002, true},          {u"ICON", 9, 0x50000003, true},
    {u"SCROLLBAR", 10, 0x50000000, false},    {u"CONTROL", 0xFFFF, 0x50000000, true},
};

}  // namespace

void NameResource(Resource& resource, const std::u16string& name, bool nameIsString, int32_t value) {
  resource.language = LanguageInEffect();
  SymbolEntry* entry =
      GetSymbolTable().AddResourceSymbol(name, resource.GetSymbolKind(), nameIsString, value, LanguageInEffect());
  if (entry) {
    resource.SetSymbol(entry);
    return;
  }
  // Taken by a resource of the same kind and language: the first free name
  // of the kind's stem.
  resource.SetIdName(resource.GetDefaultIdPrefix(), true);
  PendingNames().push_back(&resource);
}

void ScriptReader::FinishStatements() {
  PendingNames().clear();
  usedStrings.clear();
}

namespace {

class StatementParser {
 public:
  StatementParser(ScriptReader& r, Cursor& c) : r_(r), c_(c) {}

  // An identifier: its value and name (the macro it came from, or its text).
  void ReadId(int32_t& value, std::u16string& name, bool control) {
    r_.SkipSpace(c_);
    size_t start = c_.pos;
    uint32_t v = r_.Evaluate(c_, false, nullptr);
    value = static_cast<int32_t>(v);
    std::u16string text = Trim(c_.text.substr(start, c_.pos - start));
    if (MacroNameAt(start, v, name)) return;
    // A plain number keeps its digits; any other expression is named by
    // its value (the preprocessed text of "IDC_FIRST + 1" is no name).
    bool plain = AllDigits(text) || (text.size() > 1 && text[0] == u'-' && AllDigits(text.substr(1)));
    if (control) {
      name = plain ? text : FormatInt(value);
      return;
    }
    name = AllDigits(text) ? text : FormatInt(value);
  }

  // The macro at the start names an expression only when the whole
  // expression is that macro (IDM_BASE + 1 is not IDM_BASE).
  bool MacroNameAt(size_t start, uint32_t value, std::u16string& name) {
    const std::u16string* at = r_.MacroAt(start);
    if (!at) return false;
    // A copy: the name is kept past the evaluation below.
    std::u16string macro = *at;
    auto m = r_.macros.find(macro);
    if (m == r_.macros.end()) return false;
    ExpressionResult own = r_.MacroValue(m->first, m->second.body);
    if (!own.ok || own.value != value) return false;
    name = std::move(macro);
    return true;
  }

  int32_t Expression() { return static_cast<int32_t>(r_.Evaluate(c_, false, nullptr)); }
  uint32_t Style(uint32_t& removed) { return r_.Evaluate(c_, true, &removed); }
  bool Comma() { return r_.TakeOperator(c_, u",", u""); }
  void ExpectComma() { r_.ExpectChar(c_, u','); }
  // ", x, y, cx, cy" of a control.
  void ReadPlacement(ControlTemplate& t) {
    ExpectComma();
    t.x = Expression();
    ExpectComma();
    t.y = Expression();
    ExpectComma();
    t.cx = Expression();
    ExpectComma();
    t.cy = Expression();
  }

  // --- STRINGTABLE ---
  void StringTable() {
    LanguageScope scope;
    SkipOptions();
    r_.ParseLanguageStatements(c_);
    SkipOptions();
    r_.ExpectBegin(c_);
    dlg::StringTable* table = FindStringTable(LanguageInEffect());
    if (!table) {
      auto made = std::make_unique<dlg::StringTable>();
      table = static_cast<dlg::StringTable*>(AddResourceToDocument(std::move(made), false));
      if (!table) r_.Fail(u"Statement expected.");
    }
    std::set<uint16_t>& used = r_.usedStrings[table];
    if (used.empty())
      for (size_t i = 0; i < table->RowCount(); ++i) used.insert(static_cast<uint16_t>(table->Row(i)->GetValue()));
    while (!r_.AtEnd(c_)) {
      int32_t value;
      std::u16string name;
      const int32_t idLine = r_.line;
      ReadId(value, name, false);
      // A string ID is one word: a larger one would replace another string.
      if (value < 0 || value > 0xFFFF) {
        r_.line = idLine;
        r_.Fail(u"The string ID " + (AllDigits(name) ? FormatInt(value) : name + u" (" + FormatInt(value) + u")") +
                u" does not fit in 16 bits: string IDs run from 0 to 65535.");
      }
      if (AllDigits(name)) name = FormatInt(value);
      r_.SkipComma(c_);
      bool wide = false;
      r_.SkipSpace(c_);
      const int32_t stringLine = r_.line;
      std::u16string text = r_.CopyScriptString(c_, false, nullptr, &wide);
      // The table's strings are read in the code page of the section that
      // made it. A narrow escape of a later section in another code page
      // names a byte of that one: it is kept as the character it stands for.
      if (!wide && table->codePage != SectionCodePage() && HasHighNumericEscape(text))
        text = EncodeScriptText(ResourceTextOf(text, false));
      const size_t length = ResourceTextOf(text, wide).size();
      if (length > kMaxStringLength) {
        r_.line = stringLine;
        r_.Fail(StringTooLongMessage(name, length));
      }
      if (!used.insert(static_cast<uint16_t>(value)).second) {
        LogEntry(kLogWarning, u"Duplicate ID in String table");
        continue;
      }
      SymbolEntry* symbol = GetSymbolTable().AddItemSymbol(&name, table, value, true);
      table->AddEntry(symbol, text)->SetWide(wide);
    }
  }

  // CHARACTERISTICS and VERSION of a resource: read and dropped.
  void SkipOptions() {
    for (;;) {
      if (r_.TakeWord(c_, u"CHARACTERISTICS") || r_.TakeWord(c_, u"VERSION")) {
        Expression();
        continue;
      }
      return;
    }
  }

  // --- DLGINIT ---
  // The initial data of dialog controls (RT_DLGINIT, 240), a data block:
  // numbers as 16-bit words (32-bit with an L suffix), strings as their
  // characters without a terminating zero (L"..." in UTF-16).
  void DlgInit(const std::u16string& name, bool isString, int32_t value) {
    LanguageScope scope;
    SkipOptions();
    r_.ParseLanguageStatements(c_);
    SkipOptions();
    r_.ExpectBegin(c_);
    std::string data;
    auto put = [&data](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    while (!r_.AtEnd(c_)) {
      if (c_.AtEnd()) r_.Fail(u"END or } expected.");
      bool wide = (c_.Peek() == u'L' || c_.Peek() == u'l') && c_.Peek(1) == u'"';
      if (wide || c_.Peek() == u'"') {
        // Escapes are read as in a control's creation data (\000 is a zero
        // byte, as the compilers write it).
        bool isWide = false;
        std::u16string body = r_.ReadStringLiteral(c_, false, &isWide);
        if (isWide) {
          for (char16_t ch : DecodeScriptText(body, true, 0)) put(ch, 2);
        } else {
          std::vector<uint8_t> bytes;
          NarrowBytes(body, bytes);
          data.append(bytes.begin(), bytes.end());
        }
      } else {
        uint32_t v = r_.Evaluate(c_, false, nullptr);
        size_t end = c_.pos;
        while (end > 0 && IsSpaceChar(c_.text[end - 1])) --end;
        bool dword = end > 0 && (c_.text[end - 1] == u'L' || c_.text[end - 1] == u'l');
        put(v, dword ? 4 : 2);
      }
      Comma();
    }
    CreateResourceFromData(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                           isString ? name : FormatUnsigned(static_cast<uint32_t>(value)),
                           static_cast<uint32_t>(value), ResType::Number(240), isString, true);
  }

  // --- TOOLBAR ---
  // Buttons and separators in order; the toolbar is linked to the bitmap of
  // its ID value when the load finishes.
  void Toolbar(const std::u16string& name, bool isString, int32_t value) {
    LanguageScope scope;
    r_.ParseLanguageStatements(c_);
    int32_t width = Expression();
    ExpectComma();
    int32_t height = Expression();
    r_.ExpectBegin(c_);
    auto toolbar = std::make_unique<ToolbarResource>(width, height);
    NameResource(*toolbar, name, isString, value);
    while (!r_.AtEnd(c_)) {
      if (r_.TakeWord(c_, u"BUTTON")) {
        int32_t idValue;
        std::u16string idName;
        ReadId(idValue, idName, false);
        toolbar->AppendButton(GetSymbolTable().AddItemSymbol(&idName, toolbar.get(), idValue, true));
      } else if (r_.TakeWord(c_, u"SEPARATOR")) {
        toolbar->AppendSeparator();
      } else {
        r_.Fail(u"END or } expected.");
      }
    }
    AddToolbarResource(std::move(toolbar));
  }

  // --- ACCELERATORS ---
  void Accelerators(const std::u16string& name, bool isString, int32_t value) {
    LanguageScope scope;
    SkipOptions();
    r_.ParseLanguageStatements(c_);
    SkipOptions();
    r_.ExpectBegin(c_);
    auto table = std::make_unique<AcceleratorTable>();
    NameResource(*table, name, isString, value);
    while (!r_.AtEnd(c_)) {
      r_.SkipSpace(c_);
      bool quoted = false, ctrl = false, alt = false, shift = false, virtkey = false, caret = false, noInvert = false;
      char16_t ch = 0;
      uint32_t key = 0;
      if (c_.Peek() == u'"') {
        quoted = true;
        // The key's text as written (a doubled quote is one), its escapes
        // read as in any narrow string: "\x41", "\t" and "\\" are keys too.
        ++c_.pos;
        std::u16string held;
        for (;;) {
          if (c_.AtEnd() || c_.Peek() == u'\n')
            r_.Fail(u"End of file encountered before the end of a character string.");
          const char16_t next = c_.text[c_.pos++];
          if (next == u'"') {
            if (c_.Peek() != u'"') break;
            ++c_.pos;
          } else if (next == u'\\' && !c_.AtEnd() && c_.Peek() != u'\n') {
            held += next;
            held += c_.text[c_.pos++];
            continue;
          }
          if (next != u'\r') held += next;
        }
        // "^" before a character (not alone) makes it a control character.
        if (held.size() > 1 && held[0] == u'^') {
          ctrl = true;
          caret = true;
          held.erase(0, 1);
        }
        const std::u16string keyText = ResourceTextOf(held, false);
        if (keyText.size() != 1) r_.FailExpected(u'"');
        ch = keyText[0];
        // "^" makes a control character of a letter; before anything else
        // it has no key to give (the character minus 96 wraps below zero).
        if (caret && !((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')))
          r_.Fail(u"Control character expected: \"^\" is followed by a letter.");
      } else {
        key = r_.Evaluate(c_, false, nullptr) & 0xFFFF;
      }
      ExpectComma();
      int32_t idValue;
      std::u16string idName;
      ReadId(idValue, idName, false);
      idValue &= 0xFFFF;
      if (AllDigits(idName)) idName = FormatInt(idValue);
      for (;;) {
        size_t before = c_.pos;
        int32_t beforeLine = r_.line;
        if (!Comma()) break;
        r_.SkipSpace(c_);
        if (r_.TakeWord(c_, u"NOINVERT")) {
          noInvert = true;
          continue;
        }
        if (r_.TakeWord(c_, u"ASCII")) continue;
        if (r_.TakeWord(c_, u"ALT")) {
          alt = true;
          continue;
        }
        if (r_.TakeWord(c_, u"SHIFT")) {
          shift = true;
          continue;
        }
        if (r_.TakeWord(c_, u"CONTROL")) {
          ctrl = true;
          continue;
        }
        if (r_.TakeWord(c_, u"VIRTKEY")) {
          virtkey = true;
          continue;
        }
        c_.pos = before;
        r_.line = beforeLine;
        break;
      }
      if (virtkey && quoted && ch >= u'a' && ch <= u'z') r_.Fail(u"VIRTKEY incompatible with specified event.");
      // "^X" without VIRTKEY is the control character itself (the binary form
      // every compiler writes); held so, the script writer gives "^X" back
      // instead of an ASCII key with CONTROL, which compilers refuse.
      if (caret && !virtkey && ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))) {
        ch = static_cast<char16_t>(ch & 0x1F);
        ctrl = false;
      }
      if (!virtkey && ctrl && !HasControlCharacter(quoted ? ch : static_cast<uint16_t>(key)))
        r_.Fail(NoControlCharacterMessage(quoted ? ch : static_cast<uint16_t>(key)));
      SymbolEntry* symbol = GetSymbolTable().AddItemSymbol(&idName, table.get(), idValue, true);
      AcceleratorEntry* entry;
      if (!virtkey)
        entry = table->AddAsciiEntry(symbol, alt, ctrl, shift, quoted ? ch : static_cast<char16_t>(key));
      else if (!quoted && key != 0)
        entry = table->AddVirtKeyEntry(symbol, alt, ctrl, shift, static_cast<uint16_t>(key));
      else
        entry = table->AddVirtKeyCharEntry(symbol, alt, ctrl, shift, ch);
      if (noInvert) entry->SetFlags(entry->GetFlags() | kAccelNoInvert);
    }
    AddResourceToDocument(std::move(table), false);
  }

  // --- DIALOG / DIALOGEX ---
  void Dialog(const std::u16string& name, bool isString, int32_t value, bool ex) {
    LanguageScope scope;
    r_.ParseLanguageStatements(c_);
    int32_t x = Expression();
    ExpectComma();
    int32_t y = Expression();
    ExpectComma();
    int32_t cx = Expression();
    ExpectComma();
    int32_t cy = Expression();
    uint32_t helpId = 0;
    if (ex && Comma()) helpId = static_cast<uint32_t>(Expression());
    uint32_t style = 0, exStyle = 0;
    DialogFont font;
    font.face = u"Ms Sans Serif";
    bool hasCaption = false, hasFont = false, hasClass = false, wideCaption = false, hasStyle = false;
    std::u16string caption, className;
    uint16_t classAtom = 0;
    int32_t menuNumber = -1;
    std::u16string menuName;
    for (;;) {
      r_.SkipSpace(c_);
      if (c_.Peek() == u'{' || r_.IsWord(c_, u"BEGIN")) break;
      if (r_.TakeWord(c_, u"CAPTION")) {
        const std::u16string read = r_.CopyScriptString(c_, false, nullptr, &wideCaption);
        caption = TerminatedText(r_, read, &wideCaption);
        hasCaption = true;
      } else if (r_.TakeWord(c_, u"CHARACTERISTICS")) {
        Expression();
      } else if (r_.TakeWord(c_, u"CLASS")) {
        r_.SkipSpace(c_);
        // A number names the class by its ordinal, as a template does.
        if (r_.IsExpressionStart(c_)) {
          classAtom = static_cast<uint16_t>(Expression());
          className.clear();
          hasClass = false;
        } else {
          bool wide = false;
          const std::u16string read = r_.ReadStringLiteral(c_, false, &wide);
          className = PlainText(r_, read, wide);
          classAtom = 0;
          hasClass = true;
        }
      } else if (r_.TakeWord(c_, u"EXSTYLE")) {
        uint32_t removed = 0;
        uint32_t v = Style(removed);
        exStyle = (exStyle | v) & ~removed;
      } else if (r_.TakeWord(c_, u"FONT")) {
        font.pointSize = Expression();
        ExpectComma();
        bool wideFace = false;
        const std::u16string read = r_.ReadStringLiteral(c_, false, &wideFace);
        font.face = PlainText(r_, read, wideFace);
        if (ex && Comma()) {
          font.weight = Expression();
          if (Comma()) {
            font.italic = static_cast<uint8_t>(Expression());
            if (Comma()) font.charset = static_cast<uint8_t>(Expression());
          }
        }
        hasFont = true;
      } else if (r_.IsWord(c_, u"LANGUAGE")) {
        r_.ParseLanguageStatements(c_);
      } else if (r_.TakeWord(c_, u"MENU")) {
        r_.SkipSpace(c_);
        if (r_.IsExpressionStart(c_)) {
          menuNumber = Expression() & 0xFFFF;
        } else if (IsIdStart(c_.Peek())) {
          menuName = r_.ScanIdentifier(c_);
        } else if (c_.Peek() == u'"') {
          menuName = ReadQuotedName(r_, c_);
        } else {
          r_.Fail(u"MENU expects a menu name or number.");
        }
      } else if (r_.TakeWord(c_, u"STYLE")) {
        uint32_t removed = 0;
        uint32_t v = Style(removed);
        style = (style | v) & ~removed;
        hasStyle = true;
      } else if (r_.IsWord(c_, u"VERSION")) {
        r_.Fail(u"VERSION is not supported");
      } else {
        r_.Fail(u"Statement expected.");
      }
    }
    r_.ExpectBegin(c_);
    // A dialog without a STYLE statement is a popup with a border and a
    // system menu, as the compilers build it.
    if (!hasStyle) style = 0x80880000;
    if (hasCaption) style |= 0x00C00000;
    // DS_SETFONT follows the FONT statement; DS_FIXEDSYS is a style bit
    // of its own and stays as written.
    if (hasFont) style |= 0x40;
    else style &= ~0x40u;

    auto resource = std::make_unique<DialogResource>();
    NameResource(*resource, name, isString, value);
    auto form = std::make_unique<DialogForm>(font.pointSize, font.face, font.weight, font.italic, font.charset,
                                             hasCaption ? &caption : nullptr, x, y, cx, cy, style, exStyle,
                                             hasClass ? &className : nullptr);
    form->extended = ex;
    form->hasFont = hasFont;
    if (!hasFont) form->ComputeBaseUnits();  // the system font's
    form->helpId = helpId;
    form->classAtom = classAtom;
    form->wideCaption = wideCaption;
    form->menuNumber = menuNumber;
    form->menuName = menuName;
    resource->Init(std::move(form), {});
    DialogForm& f = *resource->GetForm();
    while (!r_.AtEnd(c_)) {
      if (c_.AtEnd()) r_.Fail(u"END or } expected.");
      ControlTemplate t = Control();
      if (f.Controls().size() >= DialogForm::kMaxControls) r_.Fail(u"Too many controls.");
      f.AddControl(t);
    }
    AddResourceToDocument(std::move(resource), false);
  }

  ControlTemplate Control() {
    r_.SkipSpace(c_);
    const ControlKeyword* keyword = nullptr;
    for (const ControlKeyword& k : kControlKeywords)
      if (r_.IsWord(c_, k.word)) {
        keyword = &k;
        break;
      }
    if (!keyword) r_.Fail(u"Unknown DIALOG statement");
    c_.pos += std::u16string_view(keyword->word).size();
    bool isControl = keyword->type == 0xFFFF;
    ControlTemplate t;
    t.type = keyword->type;
    if (keyword->text) {
      r_.SkipSpace(c_);
      if (c_.Peek() == u'"' || ((c_.Peek() == u'L' || c_.Peek() == u'l') && c_.Peek(1) == u'"')) {
        const std::u16string read = r_.CopyScriptString(c_, false, nullptr, &t.wideText);
        t.text = TerminatedText(r_, read, &t.wideText);
      } else if (r_.IsExpressionStart(c_)) {
        // An image given by a macro (ICON IDI_APP) keeps the macro's name
        // next to its value, so that the statement is written back as read.
        size_t start = c_.pos;
        uint32_t v = r_.Evaluate(c_, false, nullptr);
        t.textOrdinal = static_cast<uint16_t>(v);
        t.textIsOrdinal = true;
        if (!MacroNameAt(start, v, t.text)) t.text = FormatUnsigned(t.textOrdinal);
      } else {
        t.text = r_.ScanIdentifier(c_);
      }
      ExpectComma();
    }
    int32_t idValue;
    std::u16string idName;
    ReadId(idValue, idName, true);
    t.hasIdName = true;
    t.idName = idName;
    t.idValue = idValue;
    t.idValueGiven = true;
    uint32_t style = keyword->style, removedStyle = 0;
    if (isControl) {
      ExpectComma();
      r_.SkipSpace(c_);
      if (c_.Peek() == u'"' || ((c_.Peek() == u'L' || c_.Peek() == u'l') && c_.Peek(1) == u'"')) {
        bool wide = false;
        const std::u16string read = r_.ReadStringLiteral(c_, false, &wide);
        t.className = PlainText(r_, read, wide);
      }
      else if (c_.Peek() >= u'0' && c_.Peek() <= u'9') {
        // A class given by its ordinal, as in a binary template.
        t.classAtom = static_cast<uint16_t>(Expression());
        t.className = PredefinedClassName(t.classAtom);
      } else
        t.className = r_.ScanIdentifier(c_);
      ExpectComma();
      uint32_t v = Style(removedStyle);
      style = (style | v) & ~removedStyle;
      ReadPlacement(t);
      if (Comma()) {
        uint32_t removed = 0;
        uint32_t v2 = Style(removed);
        t.exStyle = v2 & ~removed;
        if (Comma()) t.helpId = static_cast<uint32_t>(Expression());
      }
    } else {
      ReadPlacement(t);
      if (Comma()) {
        uint32_t v = Style(removedStyle);
        style = (style | v) & ~removedStyle;
        if (Comma()) {
          uint32_t removed = 0;
          uint32_t v2 = Style(removed);
          t.exStyle = v2 & ~removed;
          if (Comma()) t.helpId = static_cast<uint32_t>(Expression());
        }
      }
    }
    t.style = style;
    r_.SkipSpace(c_);
    if (c_.Peek() == u'{' || r_.IsWord(c_, u"BEGIN")) CreationData(t.creationData);
    if (isControl) {
      // A class and style that no type covers (a split button, a command
      // link) make a control of that class, as the binary readers keep it.
      int type = ControlTypeOrCustom(t.className, style);
      t.type = static_cast<uint16_t>(type);
      if (type != kCtlCustom && type != kCtlRichEdit) t.className.clear();
    }
    return t;
  }

  // A control's creation data: a block of numbers (words; with an L suffix
  // double words) and strings (narrow: bytes, L"...": UTF-16 units, neither
  // with a terminating zero), as the resource compilers read it.
  void CreationData(std::vector<uint8_t>& out) {
    r_.ExpectBegin(c_);
    auto word = [&](uint32_t v) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (bool first = true; !r_.AtEnd(c_); first = false) {
      if (c_.AtEnd()) r_.Fail(u"END or } expected.");
      if (!first) ExpectComma();
      r_.SkipSpace(c_);
      bool wide = (c_.Peek() == u'L' || c_.Peek() == u'l') && c_.Peek(1) == u'"';
      if (c_.Peek() == u'"' || wide) {
        bool isWide = false;
        std::u16string body = r_.ReadStringLiteral(c_, false, &isWide);
        if (isWide) {
          for (char16_t ch : DecodeScriptText(body, true, 0)) word(ch);
        } else {
          NarrowBytes(body, out);
        }
      } else {
        // A number literal with an L suffix is a double word (a macro whose
        // name ends in L is not).
        const size_t start = c_.pos;
        uint32_t v = static_cast<uint32_t>(Expression());
        bool literal = start < c_.pos && c_.text[start] >= u'0' && c_.text[start] <= u'9';
        for (size_t i = start; literal && i < c_.pos; ++i) {
          char16_t ch = c_.text[i];
          literal = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        }
        char16_t last = c_.pos ? c_.text[c_.pos - 1] : 0;
        word(v);
        if (literal && (last == u'L' || last == u'l')) word(v >> 16);
      }
      if (out.size() > 0xFFFF) r_.Fail(u"The creation data of a control is longer than 65535 bytes.");
    }
  }

  // The bytes of a narrow string's body, as the compilers read them: a
  // numeric escape is one byte (also where the code page has no character
  // for it alone), the letter escapes as the script's other texts read them
  // (\\a is 8; \\', \\" and \\? stay two characters), other characters in
  // the script's code page.
  void NarrowBytes(std::u16string_view body, std::vector<uint8_t>& out) {
    auto hex = [](char16_t ch) {
      return ch >= u'0' && ch <= u'9' ? ch - u'0' : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
                                                  : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10 : -1;
    };
    static const std::u16string_view kLetters = u"abfnrtv\\", kBytes = u"\b\b\f\n\r\t\v\\";
    const uint32_t codePage = ScriptEscapeCodePage();
    for (size_t i = 0; i < body.size(); ++i) {
      char16_t ch = body[i];
      if (ch == u'\\' && i + 1 < body.size()) {
        char16_t e = body[i + 1];
        if ((e == u'x' || e == u'X') && i + 2 < body.size() && hex(body[i + 2]) >= 0) {
          uint32_t v = 0;
          size_t j = i + 2;
          for (int n = 0; n < 2 && j < body.size() && hex(body[j]) >= 0; ++n, ++j) v = v * 16 + hex(body[j]);
          out.push_back(static_cast<uint8_t>(v));
          i = j - 1;
          continue;
        }
        if (e >= u'0' && e <= u'7') {
          uint32_t v = 0;
          size_t j = i + 1;
          for (int n = 0; n < 3 && j < body.size() && body[j] >= u'0' && body[j] <= u'7'; ++n, ++j)
            v = v * 8 + (body[j] - u'0');
          out.push_back(static_cast<uint8_t>(v));
          i = j - 1;
          continue;
        }
        if (size_t k = kLetters.find(e); k != std::u16string_view::npos) {
          out.push_back(static_cast<uint8_t>(kBytes[k]));
          ++i;
          continue;
        }
      }
      size_t n = ch >= 0xD800 && ch <= 0xDBFF && i + 1 < body.size() ? 2 : 1;
      size_t bad = std::u16string::npos;
      const std::string bytes = EncodeCodePageText(body.substr(i, n), codePage, &bad);
      if (bad != std::u16string::npos) r_.Fail(u"The creation data holds a character the code page cannot hold.");
      out.insert(out.end(), bytes.begin(), bytes.end());
      i += n - 1;
    }
  }

  // --- MENU / MENUEX ---
  void Menu(const std::u16string& name, bool isString, int32_t value, bool ex) {
    LanguageScope scope;
    SkipOptions();
    r_.ParseLanguageStatements(c_);
    SkipOptions();
    auto menu = std::make_unique<MenuResource>(ex);
    NameResource(*menu, name, isString, value);
    r_.ExpectBegin(c_);
    Items(*menu, nullptr, ex, 0);
    menu->AppendBarPlaceholder();
    AddResourceToDocument(std::move(menu), false);
  }

  uint16_t MenuOptions(bool popup) {
    uint16_t flags = 0;
    while (Comma() || (r_.SkipSpace(c_), IsOptionWord())) {
      r_.SkipSpace(c_);
      if (r_.TakeWord(c_, u"MENUBARBREAK")) flags |= kMenuBarBreak;
      else if (r_.TakeWord(c_, u"MENUBREAK")) flags |= kMenuBreak;
      else if (r_.TakeWord(c_, u"CHECKED")) flags |= kMenuChecked;
      else if (r_.TakeWord(c_, u"GRAYED")) flags |= kMenuGrayed;
      else if (r_.TakeWord(c_, u"INACTIVE")) flags |= kMenuInactive;
      else if (r_.TakeWord(c_, u"HELP")) flags |= kMenuHelp;
      else if (r_.TakeWord(c_, u"OWNERDRAW")) flags |= kMenuOwnerDraw;
      else r_.Fail(u"CHECKED, GRAYED, HELP, INACTIVE, MENUBARBREAK or MENUBREAK expected");
    }
    (void)popup;
    return flags;
  }

  bool IsOptionWord() {
    for (const char16_t* w : {u"MENUBARBREAK", u"MENUBREAK", u"CHECKED", u"GRAYED", u"INACTIVE", u"HELP", u"OWNERDRAW"})
      if (r_.IsWord(c_, w)) return true;
    return false;
  }

  static uint16_t ExFlags(uint32_t type, uint32_t state) {
    uint16_t flags = 0;
    if (type & 0x100) flags |= kMenuOwnerDraw;
    if (type & 0x20) flags |= kMenuBarBreak;
    if (type & 0x40) flags |= kMenuBreak;
    if (state & 0x1000) flags |= kMenuDefault;
    if (state & 0x8) flags |= kMenuChecked;
    if (state & 0x3) flags |= kMenuGrayed;
    return flags;
  }

  void Items(MenuResource& menu, PopupMenuEditor* popup, bool ex, int depth) {
    if (depth > kMaxMenuDepth) r_.Fail(u"Menus nested too deeply.");
    for (;;) {
      if (r_.AtEnd(c_)) return;
      std::unique_ptr<MenuItem> item;
      if (popup) item = std::make_unique<MenuItem>(&menu);
      else item = std::make_unique<MenuBarItem>(&menu);
      item->ownerPopup = popup;
      if (r_.TakeWord(c_, u"MENUITEM")) {
        if (r_.TakeWord(c_, u"SEPARATOR")) {
          item->flags |= kMenuSeparator;
        } else {
          bool wide = false;
          const std::u16string read = r_.ReadStringLiteral(c_, false, &wide);
          std::u16string text = TerminatedText(r_, read, &wide);
          item->wideText = wide;
          int32_t id = 0;
          std::u16string idName;
          bool hasId = false;
          uint32_t type = 0, state = 0;
          if (!ex) {
            ExpectComma();
            ReadId(id, idName, false);
            hasId = true;
            item->flags |= MenuOptions(false);
          } else if (Comma()) {
            ReadId(id, idName, false);
            hasId = true;
            if (Comma()) {
              type = static_cast<uint32_t>(Expression());
              if (Comma()) state = static_cast<uint32_t>(Expression());
            }
            item->flags |= ExFlags(type, state);
          }
          if (ex && (type & 0x800)) {
            // An extended separator keeps a text and an ID beside its type.
            item->flags |= kMenuSeparator;
            item->SetText(text);
            if (hasId && !(AllDigits(idName) && id == 0)) {
              if (AllDigits(idName)) idName = FormatUnsigned(static_cast<uint32_t>(id));
              item->SetSymbol(GetSymbolTable().AddItemSymbol(&idName, &menu, id, true));
            }
          } else {
            item->SetText(text);
            if (!hasId) idName = u"0";
            if (!ex) id &= 0xFFFF;
            if (AllDigits(idName)) idName = FormatUnsigned(static_cast<uint32_t>(id));
            item->SetSymbol(GetSymbolTable().AddItemSymbol(&idName, &menu, id, true));
          }
          if (ex) item->SetExWords(type, state);
        }
        if (popup) popup->AppendItem(std::move(item));
        else menu.bar.AppendItem(std::move(item));
        continue;
      }
      if (r_.TakeWord(c_, u"POPUP")) {
        bool wide = false;
        const std::u16string read = r_.ReadStringLiteral(c_, false, &wide);
        std::u16string text = TerminatedText(r_, read, &wide);
        item->wideText = wide;
        int32_t id = 0;
        std::u16string idName;
        uint32_t type = 0, state = 0;
        if (!ex) {
          item->flags |= MenuOptions(true);
        } else if (Comma()) {
          ReadId(id, idName, false);
          if (Comma()) {
            type = static_cast<uint32_t>(Expression());
            if (Comma()) {
              state = static_cast<uint32_t>(Expression());
              if (Comma()) item->helpId = static_cast<uint32_t>(Expression());
            }
          }
          item->flags |= ExFlags(type, state);
        }
        if (ex) item->SetExWords(type, state);
        item->SetText(text);
        r_.ExpectBegin(c_);
        auto children = std::make_unique<PopupMenuEditor>(item.get(), true);
        Items(menu, children.get(), ex, depth + 1);
        AttachMenuPopup(std::move(children), *item);
        if (ex && id != 0) {
          if (AllDigits(idName)) idName = FormatUnsigned(static_cast<uint32_t>(id));
          item->SetSymbol(GetSymbolTable().AddItemSymbol(&idName, &menu, id, true));
        }
        if (popup) popup->AppendItem(std::move(item));
        else menu.bar.AppendItem(std::move(item));
        continue;
      }
      r_.Fail(u"Item or END statement expected.");
    }
  }

  // --- VERSIONINFO ---
  void Version(const std::u16string& name, bool isString, int32_t value) {
    LanguageScope scope;
    auto version = std::make_unique<VersionResource>();
    NameResource(*version, name, isString, value);
    auto parts = [&](uint16_t out[4]) {
      out[0] = out[1] = out[2] = out[3] = 0;
      out[0] = static_cast<uint16_t>(Expression());
      for (int i = 1; i < 4 && Comma(); ++i) out[i] = static_cast<uint16_t>(Expression());
    };
    for (;;) {
      r_.SkipSpace(c_);
      if (c_.Peek() == u'{' || r_.IsWord(c_, u"BEGIN")) break;
      uint16_t v[4];
      if (r_.TakeWord(c_, u"FILEVERSION")) {
        parts(v);
        version->SetFileVersion(v[0], v[1], v[2], v[3]);
      } else if (r_.TakeWord(c_, u"PRODUCTVERSION")) {
        parts(v);
        version->SetProductVersion(v[0], v[1], v[2], v[3]);
      } else if (r_.TakeWord(c_, u"FILEOS")) {
        version->SetFileOs(static_cast<uint32_t>(Expression()));
      } else if (r_.TakeWord(c_, u"FILETYPE")) {
        version->SetFileType(static_cast<uint32_t>(Expression()));
      } else if (r_.TakeWord(c_, u"FILEFLAGSMASK")) {
        version->fileFlagsMask = static_cast<uint32_t>(Expression());
      } else if (r_.TakeWord(c_, u"FILEFLAGS")) {
        version->fileFlags = static_cast<uint32_t>(Expression());
      } else if (r_.TakeWord(c_, u"FILESUBTYPE")) {
        version->fileSubtype = static_cast<uint32_t>(Expression());
      } else if (r_.IsWord(c_, u"LANGUAGE")) {
        r_.ParseLanguageStatements(c_);
      } else {
        r_.Fail(u"Statement expected.");
      }
    }
    r_.ExpectBegin(c_);
    const char16_t* blockError = u"BLOCK \"StringFileInfo\" or BLOCK \"VarFileInfo\" expected.";
    std::vector<VersionStringBlock> blocks;
    std::vector<uint16_t> translation;
    bool translationGiven = false;
    while (!r_.AtEnd(c_)) {
      if (!r_.TakeWord(c_, u"BLOCK")) r_.Fail(blockError);
      std::u16string title = r_.ReadStringLiteral(c_, false);
      if (title == u"StringFileInfo") {
        r_.ExpectBegin(c_);
        while (!r_.AtEnd(c_)) {
          if (!r_.TakeWord(c_, u"BLOCK")) r_.Fail(blockError);
          std::u16string key = r_.ReadStringLiteral(c_, false);
          if (key.size() != 8 || !std::all_of(key.begin(), key.end(), [](char16_t ch) { return HexDigitValue(ch) >= 0; }))
            r_.Fail(u"A string block title is eight hexadecimal digits.");
          uint32_t k = 0;
          for (char16_t ch : key) k = k * 16 + static_cast<uint32_t>(HexDigitValue(ch));
          VersionStringBlock block;
          block.SetKey(static_cast<uint16_t>(k >> 16), static_cast<uint16_t>(k & 0xFFFF));
          block.keyText = key;
          r_.ExpectBegin(c_);
          while (!r_.AtEnd(c_)) {
            if (!r_.TakeWord(c_, u"VALUE")) r_.Fail(u"END or } expected.");
            bool wideKey = false;
            const std::u16string readKey = r_.ReadStringLiteral(c_, false, &wideKey);
            std::u16string valueKey = PlainText(r_, readKey, wideKey);
            ExpectComma();
            bool wide = false;
            const std::u16string read = r_.ReadStringLiteral(c_, false, &wide);
            std::u16string text = VersionValueText(r_, read, &wide);
            if (block.present.count(valueKey) && block.values[valueKey] != text)
              r_.Fail(DuplicateVersionValueMessage(key, valueKey));
            block.SetValue(valueKey, text, wide);
          }
          // The compilers keep a second block of the same key; the
          // resource holds one block a key, which takes the values of both.
          std::u16string clash;
          bool merged = false;
          if (!MergeStringBlock(blocks, block, &merged, &clash)) r_.Fail(DuplicateVersionValueMessage(key, clash));
          if (merged)
            LogEntry(kLogWarning, u"The string block " + key + u" appears twice: its values are kept in one block.");
        }
      } else if (title == u"VarFileInfo") {
        r_.ExpectBegin(c_);
        while (!r_.AtEnd(c_)) {
          if (!r_.TakeWord(c_, u"VALUE")) r_.Fail(u"END or } expected.");
          // Read by tokens, not lines: a macro may put the block's ENDs on
          // the same line. The Translation list is kept as given (its order
          // and the pairs without a string block); other values are not.
          const bool isTranslation = r_.ReadStringLiteral(c_, false) == u"Translation";
          std::vector<uint16_t> words;
          bool numbersOnly = true;
          while (Comma()) {
            r_.SkipSpace(c_);
            if (c_.Peek() == u'"' || ((c_.Peek() == u'L' || c_.Peek() == u'l') && c_.Peek(1) == u'"')) {
              r_.ReadStringLiteral(c_, false);
              numbersOnly = false;
            } else {
              words.push_back(static_cast<uint16_t>(Expression()));
            }
          }
          if (isTranslation && numbersOnly) {
            translation = std::move(words);
            translationGiven = true;
          }
        }
      } else {
        r_.Fail(blockError);
      }
    }
    for (const VersionStringBlock& block : blocks) version->AddStringBlock(block);
    if (translationGiven) version->SetTranslation(std::move(translation));
    AddResourceToDocument(std::move(version), false);
  }

 private:
  ScriptReader& r_;
  Cursor& c_;
};

}  // namespace

namespace {

// A resource or type name in double quotes, as the script writer puts names
// that would not read back bare (empty, with a blank, with a leading digit):
// the text up to the closing quote, a doubled quote standing for one, its
// escapes read as the compilers read a narrow string's ("X\\Y" is X\Y,
// "A\nB" holds a line break), and no joining with a following string.
std::u16string ReadQuotedName(ScriptReader& r, Cursor& c) {
  std::u16string out;
  ++c.pos;  // the opening quote
  for (;;) {
    if (c.AtEnd() || c.Peek() == u'\n' || c.Peek() == u'\r')
      r.Fail(u"End of file encountered before the end of a character string.");
    char16_t ch = c.Peek();
    ++c.pos;
    if (ch == u'"') {
      if (c.Peek() != u'"') return PlainText(r, out);
      ++c.pos;
    }
    out += ch;
  }
}

}  // namespace

const std::u16string* ScriptReader::MacroAt(size_t pos) const {
  auto it = std::lower_bound(expansions.begin(), expansions.end(), pos,
                             [](const std::pair<size_t, const std::u16string*>& e, size_t p) { return e.first < p; });
  return it != expansions.end() && it->first == pos ? it->second : nullptr;
}

void ScriptReader::ParseStatements(std::u16string_view text, std::vector<IncludedStatements>& included) {
  // Expansions are recorded as the output grows, so they are normally in
  // order already; a stable sort keeps the first of equal positions first.
  auto byPos = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(expansions.begin(), expansions.end(), byPos))
    std::stable_sort(expansions.begin(), expansions.end(), byPos);
  Cursor c{text, 0, &line};
  StatementParser p(*this, c);
  // The included files whose #include the cursor has passed are read
  // before the next statement: each starts in the language in force at
  // its #include and leaves the one it sets.
  size_t nextIncluded = 0;
  auto readIncluded = [&] {
    for (; nextIncluded < included.size() && included[nextIncluded].pos <= c.pos; ++nextIncluded)
      ParseIncludedStatements(included[nextIncluded]);
  };
  for (;;) {
    do {
      SkipSpace(c);
      readIncluded();
    } while (ParseLanguageStatement(c));
    if (c.AtEnd()) return;
    // The statement's texts are in the code page of its section.
    ResourceCodePageScope section(SectionCodePageAt(c.pos));
    if (TakeWord(c, u"STRINGTABLE")) {
      p.StringTable();
      continue;
    }
    // The name.
    std::u16string name;
    bool isString = false;
    int32_t value = 0;
    size_t start = c.pos;
    if (c.Peek() >= u'0' && c.Peek() <= u'9') {
      uint32_t v = ParseNumber(c) & 0xFFFF;
      if (!c.AtEnd() && !IsSpaceChar(c.Peek())) FailUnexpected(c.Peek());
      std::u16string digits(text.substr(start, c.pos - start));
      name = FormatUnsigned(v);
      if (const std::u16string* macro = MacroAt(start)) {
        auto m = macros.find(*macro);
        // Blanks around the digits (where a comment after the value stood)
        // do not stop the macro from naming the resource.
        if (m != macros.end() && Trim(m->second.body) == digits) name = *macro;
      }
      value = static_cast<int32_t>(v);
    } else if (c.Peek() == u'(') {
      // A parenthesised expression ("#define IDD_X (103)") names the
      // resource by its value, as resource compilers read it; the macro
      // that is the whole expression keeps naming it.
      uint32_t v = Evaluate(c, false, nullptr) & 0xFFFF;
      if (!c.AtEnd() && !IsSpaceChar(c.Peek())) FailUnexpected(c.Peek());
      name = FormatUnsigned(v);
      if (const std::u16string* macro = MacroAt(start)) {
        auto m = macros.find(*macro);
        if (m != macros.end() && Trim(m->second.body) == Trim(text.substr(start, c.pos - start))) {
          ExpressionResult own = MacroValue(m->first, m->second.body);
          if (own.ok && (own.value & 0xFFFF) == v) name = *macro;
        }
      }
      value = static_cast<int32_t>(v);
    } else if (c.Peek() == u'"') {
      name = ReadQuotedName(*this, c);
      isString = true;
    } else {
      while (!c.AtEnd() && !IsSpaceChar(c.Peek())) {
        if (c.Peek() == u'@' || c.Peek() == u'`') FailUnexpected(c.Peek());
        ++c.pos;
      }
      name.assign(text.substr(start, c.pos - start));
      isString = true;
    }
    SkipSpace(c);
    // The type.
    if (c.Peek() >= u'0' && c.Peek() <= u'9') {
      uint32_t type = ParseNumber(c) & 0xFFFF;
      if (type == 23) ParseFileStatement(*this, c, u"HTML", 23, true, name, isString, value);
      else if (type == 24) ParseFileStatement(*this, c, u"RT_MANIFEST", 24, true, name, isString, value);
      else ParseFileStatement(*this, c, FormatUnsigned(type), type, true, name, isString, value);
      continue;
    }
    if (c.Peek() == u'"') {
      // A type name in quotes (one that would not read back bare).
      // A quoted type is a string type even when it is spelt like one
      // of the numbered types' words ("ICON", "RCDATA").
      std::u16string typeName = ReadQuotedName(*this, c);
      ParseFileStatement(*this, c, typeName, 0, false, name, isString, value, true);
      continue;
    }
    if (c.AtEnd() || !IsIdStart(c.Peek())) Fail(u"Statement expected.");
    std::u16string word = ScanIdentifier(c);
    std::u16string upper = UpperAscii(word);
    if (upper == u"DLGINIT") p.DlgInit(name, isString, value);
    else if (upper == u"TOOLBAR") p.Toolbar(name, isString, value);
    else if (upper == u"ACCELERATORS") p.Accelerators(name, isString, value);
    else if (upper == u"DIALOG") p.Dialog(name, isString, value, false);
    else if (upper == u"DIALOGEX") p.Dialog(name, isString, value, true);
    else if (upper == u"MENU") p.Menu(name, isString, value, false);
    else if (upper == u"MENUEX") p.Menu(name, isString, value, true);
    else if (upper == u"VERSIONINFO") p.Version(name, isString, value);
    else ParseFileStatement(*this, c, word, 0, false, name, isString, value);
  }
}

}  // namespace dlg
