/*
 * Holds the rows of an accelerator table and converts them between 8-byte binary records, script
 * text and the text a person types for a key. Loading runs from ParseAcceleratorData through
 * CreateAcceleratorTable to the Add functions; saving runs through Serialise or WriteScript, which
 * both call SyncFromListView before reading the rows. An entry's flags decide how its key code is
 * understood, as a character or as a virtual key, and KeyText follows them. The flag bits in
 * memory differ from those of the binary record, so the two are translated bit by bit.
 */
#include "dlgsmith/kinds/accelerator.h"

#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// Changes the type but keeps the key code. Turned off, the key is shown as its decimal number
// until a setter gives it a name or a character: code 65 becomes the text "65".
void AcceleratorEntry::SetAscii(bool on) {
  if (on) {
    flags_ |= kAccelAscii;
    named_ = false;
  } else {
    flags_ &= static_cast<uint16_t>(~kAccelAscii);
    ownText_ = FormatUnsigned(keyCode_);
    charForm_ = false;
  }
}

// A code without a table name keeps its decimal text in ownText_; for a named one ownText_ is
// emptied and KeyText looks the name up again. The ASCII flag is not touched, so callers set the
// flags themselves.
void AcceleratorEntry::SetVirtKey(uint16_t code) {
  keyCode_ = code;
  named_ = VirtualKeyNameOf(code) != nullptr;
  charForm_ = false;
  ownText_ = named_ ? std::u16string() : FormatUnsigned(code);
}

void AcceleratorEntry::SetVirtKeyChar(char16_t c) {
  // Virtual keys of letters have the capital's code, so 'a' (97) is stored as 65 and shown as "A".
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  keyCode_ = c;
  named_ = false;
  charForm_ = true;
  ownText_ = std::u16string(1, c);
}

// Without the ASCII flag, a key of 41h takes the character form "A", while 70h goes to SetVirtKey
// and gets a name or a number.
void AcceleratorEntry::SetFlagsAndKey(uint16_t flags, uint16_t key) {
  flags_ = flags;
  if (flags & kAccelAscii) {
    SetAscii(true);
    keyCode_ = key;
  } else if ((key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9')) {
    SetVirtKeyChar(static_cast<char16_t>(key));
  } else {
    SetVirtKey(key);
  }
}

// On false the output key is left unchanged, here and in AsciiOfVirtualKey.
bool VirtualKeyOfAscii(uint16_t ascii, uint16_t& key) {
  if (ascii >= u'a' && ascii <= u'z') ascii = static_cast<uint16_t>(ascii - 32);
  if (!((ascii >= u'A' && ascii <= u'Z') || (ascii >= u'0' && ascii <= u'9') || ascii == u' ')) return false;
  key = ascii;
  return true;
}

bool AsciiOfVirtualKey(uint16_t key, uint16_t& ascii) {
  if (!((key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9') || key == u' ')) return false;
  ascii = key;
  return true;
}

namespace {

// The C escapes a key may be typed as, with their characters.
struct KeyEscape {
  char16_t letter;
  uint16_t key;
};
constexpr KeyEscape kKeyEscapes[] = {{u'0', 0}, {u'a', 7}, {u'b', 8},  {u't', 9},
                                     {u'n', 10}, {u'v', 11}, {u'f', 12}, {u'r', 13}};

const char16_t kHexDigits[] = u"0123456789ABCDEF";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// The escapes are tried first, so 9 gives \t and not Ctrl+I. What is left below 32 is shown by the
// character 64 higher: 1 gives Ctrl+A, 27 gives Ctrl+[.
std::u16string AsciiKeyText(uint16_t key) {
  for (const KeyEscape& e : kKeyEscapes)
    if (e.key == key) return std::u16string{u'\\', e.letter};
  if (key < 32) return u"Ctrl+" + std::u16string(1, static_cast<char16_t>(key + 64));
  // The range keeps key >> 4 between 7 and 9, so two hex digits are enough.
  if (key >= 0x7F && key <= 0x9F) return std::u16string{u'\\', u'x', kHexDigits[key >> 4], kHexDigits[key & 15]};
  return std::u16string(1, static_cast<char16_t>(key));
}

// Reverses AsciiKeyText and also takes ^ with a letter and \x with one to four digits. The key is
// written only when the text is accepted.
bool AsciiKeyOfText(std::u16string_view text, uint16_t& key) {
  if (text.size() == 1) {
    key = text[0];
    return true;
  }
  // The 32 characters from @ to _ map to 0 to 31, small letters being raised first: 'c' becomes
  // 'C' (67) and gives 3. Callers that want letters only must test for that before.
  auto control = [&](char16_t c) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c < u'@' || c > u'_') return false;
    key = static_cast<uint16_t>(c - 64);
    return true;
  };
  // ^ and a letter, as a script writes a control character.
  if (text.size() == 2 && text[0] == u'^') {
    const char16_t c = text[1];
    return ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && control(c);
  }
  if (text.size() == 6 && (text.substr(0, 5) == u"Ctrl+" || text.substr(0, 5) == u"ctrl+" || text.substr(0, 5) == u"CTRL+"))
    return control(text[5]);
  if (text.size() == 2 && text[0] == u'\\') {
    for (const KeyEscape& e : kKeyEscapes)
      if (e.letter == text[1]) {
        key = e.key;
        return true;
      }
    return false;
  }
  // At most four hex digits pass the length test, so the value cannot exceed FFFFh and the cast
  // below loses nothing. \x7F gives 7 * 16 + 15 = 127.
  if (text.size() >= 3 && text.size() <= 6 && text[0] == u'\\' && (text[1] == u'x' || text[1] == u'X')) {
    uint32_t value = 0;
    for (char16_t c : text.substr(2)) {
      const int digit = HexValue(c);
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    key = static_cast<uint16_t>(value);
    return true;
  }
  return false;
}

// The ASCII flag wins over named_ and ownText_, which may still hold what an earlier virtual key
// left there.
std::u16string AcceleratorEntry::KeyText() const {
  if (IsAscii()) return AsciiKeyText(keyCode_);
  if (named_)
    if (const std::u16string* name = VirtualKeyNameOf(keyCode_)) return *name;
  return ownText_;
}

AcceleratorTable::~AcceleratorTable() {
  // ReleaseRow needs the row object, so it runs for every row before clear destroys them.
  for (auto& row : rows_) ReleaseRow(*row);
  rows_.clear();
  ReleaseName();
}

void AcceleratorTable::InitNew() { SetName(nullptr); }

// A null name asks for one made from the default prefix; InitNew uses this for a new table.
void AcceleratorTable::SetName(const std::u16string* name) {
  if (!name)
    SetIdName(GetDefaultIdPrefix(), true);
  else
    SetIdName(*name, false);
}

namespace {

// Gives the flags of an entry in memory, not the bits of a binary record: ALT is 2 here and 10h
// there.
uint16_t Modifiers(bool alt, bool ctrl, bool shift) {
  return static_cast<uint16_t>((alt ? kAccelAlt : 0) | (ctrl ? kAccelCtrl : 0) | (shift ? kAccelShift : 0));
}

}  // namespace

AcceleratorEntry* AcceleratorTable::AddAsciiEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift, char16_t key) {
  // Only this Add function makes up a symbol for a null id, which is what AddNewEntry relies on;
  // the two virtual key versions hand the id on as it is.
  if (!id) id = GetSymbolTable().AddUniqueCommandSymbol(u"ID_ACCELERATOR", this);
  auto entry = std::make_unique<AcceleratorEntry>();
  entry->SetSymbol(id);
  entry->SetFlags(static_cast<uint16_t>(kAccelAscii | Modifiers(alt, ctrl, shift)));
  entry->SetAsciiKey(key);
  // The pointer is taken before the move, which empties entry. The table owns the row, so callers
  // must not delete what they get.
  AcceleratorEntry* raw = entry.get();
  AddRow(std::move(entry));
  return raw;
}

AcceleratorEntry* AcceleratorTable::AddVirtKeyEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift, uint16_t code) {
  auto entry = std::make_unique<AcceleratorEntry>();
  entry->SetSymbol(id);
  entry->SetFlags(Modifiers(alt, ctrl, shift));
  entry->SetVirtKey(code);
  AcceleratorEntry* raw = entry.get();
  AddRow(std::move(entry));
  return raw;
}

AcceleratorEntry* AcceleratorTable::AddVirtKeyCharEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift,
                                                        char16_t c) {
  auto entry = std::make_unique<AcceleratorEntry>();
  entry->SetSymbol(id);
  entry->SetFlags(Modifiers(alt, ctrl, shift));
  entry->SetVirtKeyChar(c);
  AcceleratorEntry* raw = entry.get();
  AddRow(std::move(entry));
  return raw;
}

AcceleratorEntry* AcceleratorTable::InsertEntry(size_t row, uint16_t flags, const std::u16string& idName,
                                                uint16_t keyCode) {
  return InsertEntry(row, flags, idName, 0, keyCode);
}

// The ASCII flag decides first, so charForm matters only for a virtual key. The flags are set
// before the key, as the key setters leave them alone.
AcceleratorEntry* AcceleratorTable::InsertEntry(size_t row, uint16_t flags, const std::u16string& idName,
                                                int32_t value, uint16_t keyCode, bool charForm) {
  auto entry = std::make_unique<AcceleratorEntry>();
  entry->SetSymbol(GetSymbolTable().AddItemSymbol(&idName, this, value));
  entry->SetFlags(flags);
  if (flags & kAccelAscii)
    entry->SetAsciiKey(keyCode);
  else if (charForm)
    entry->SetVirtKeyChar(static_cast<char16_t>(keyCode));
  else
    entry->SetVirtKey(keyCode);
  AcceleratorEntry* raw = entry.get();
  InsertRow(row, std::move(entry));
  return raw;
}

void AcceleratorTable::SetEntryFlags(size_t row, uint16_t flags) {
  if (row < rows_.size()) EntryAt(row)->SetFlags(flags);
}

std::u16string FormatModifierText(const AcceleratorEntry& entry) {
  std::u16string text;
  uint16_t f = entry.GetFlags();
  if (f & kAccelAlt) text += u"Alt + ";
  if (f & kAccelCtrl) text += u"Ctrl + ";
  if (f & kAccelShift) text += u"Shift + ";
  // Each modifier adds a trailing " + ", and the last three characters are cut: "Alt + Ctrl + "
  // becomes "Alt + Ctrl".
  if (!text.empty()) text.resize(text.size() - 3);
  return text;
}

std::vector<AcceleratorRecord> ParseAcceleratorData(const uint8_t* data, size_t size) {
  std::vector<AcceleratorRecord> records;
  BinaryReader reader(data, size);
  // The count comes from the size and not from the end mark in the last record's flags: 20 bytes
  // give two records.
  for (size_t n = size / 8; n > 0; --n) {
    AcceleratorRecord r;
    r.flags = reader.ReadWord();
    r.key = reader.ReadWord();
    r.id = reader.ReadWord();
    // The fourth word is padding, read only to reach the next record.
    reader.ReadWord();
    records.push_back(r);
  }
  return records;
}

// Returns null when the name is refused. The 80h end mark is not carried into the entries, since
// Serialise sets it anew from the row order.
std::unique_ptr<AcceleratorTable> CreateAcceleratorTable(const uint8_t* data, size_t size, const std::u16string& name,
                                                         bool nameIsString, uint32_t language) {
  std::vector<AcceleratorRecord> records = ParseAcceleratorData(data, size);
  auto table = std::make_unique<AcceleratorTable>();
  table->language = language;
  if (!table->SetBinaryName(name, nameIsString)) return nullptr;
  for (const AcceleratorRecord& r : records) {
    SymbolEntry* id = GetSymbolTable().AddItemSymbol(nullptr, table.get(), r.id);
    // The record's bits are turned into the entry's own: flags of 0Bh mean a virtual key with
    // CONTROL and NOINVERT.
    bool alt = r.flags & 0x10, ctrl = r.flags & 0x08, shift = r.flags & 0x04;
    AcceleratorEntry* e;
    if (r.flags & 0x01)
      e = table->AddVirtKeyEntry(id, alt, ctrl, shift, r.key);
    else
      e = table->AddAsciiEntry(id, alt, ctrl, shift, static_cast<char16_t>(r.key));
    // The Add functions take just the three modifiers, so NOINVERT is joined to the flags
    // afterwards.
    if (r.flags & 0x02) e->SetFlags(e->GetFlags() | kAccelNoInvert);
  }
  return table;
}

// Accepts the same keys as the CONTROL branch of Serialise; a change to one needs the same change
// in the other.
bool HasControlCharacter(uint16_t key) {
  return (key >= 1 && key <= 26) || (key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z') || key >= 96;
}

std::u16string NoControlCharacterMessage(uint16_t key) {
  // A key below 20h shows no glyph, so it appears as a backslash and its decimal number: 27 is
  // shown as \27.
  std::u16string shown = key >= 0x20 ? std::u16string(1, static_cast<char16_t>(key)) : u"\\" + FormatUnsigned(key);
  return u"CONTROL cannot be given with the ASCII key \"" + shown + u"\": it has no control character.";
}

bool IsQuotableAcceleratorKey(char16_t c) {
  return c >= 0x20 && c <= 0x7E && c != u'"' && c != u'\\' && c != u'^';
}

// Returns 0, or -1 after logging when a key has no control character. In that case the records of
// the earlier rows are already in the buffer, so the caller must not use it as a whole table.
int64_t AcceleratorTable::Serialise(BinaryBuffer& b) {
  SyncFromListView();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const AcceleratorEntry& e = *EntryAt(i);
    // The last record carries the end mark 80h; an empty table writes no record at all.
    uint16_t flags = i + 1 == rows_.size() ? 0x80 : 0;
    uint16_t f = e.GetFlags();
    if (f & kAccelAlt) flags |= 0x10;
    if (f & kAccelNoInvert) flags |= 0x02;
    uint16_t key = e.GetKeyCode();
    // SHIFT is kept on an ASCII key too, as the compilers write it.
    if (f & kAccelShift) flags |= 0x04;
    if (e.IsAscii()) {
      // CONTROL on an ASCII key is folded into the key itself, 'C' (67) becoming 3, and the flag
      // is then left out. '{' (123) becomes 27.
      if (f & kAccelCtrl) {
        if (key >= 1 && key <= 26)
          // Already a control character: the CONTROL flag is kept beside
          // it, as a .res from windres holds it.
          flags |= 0x08;
        else if (key >= u'A' && key <= u'Z')
          key = static_cast<uint16_t>(key - u'A' + 1);
        else if (key >= u'a' && key <= u'z')
          key = static_cast<uint16_t>(key - u'a' + 1);
        else if (key >= 96)
          key = static_cast<uint16_t>(key - 96);
        else {
          LogEntry(kLogError, NoControlCharacterMessage(key));
          return -1;
        }
      }
    } else {
      flags |= 0x01;
      if (f & kAccelCtrl) flags |= 0x08;
    }
    b.PutWord(flags);
    b.PutWord(key);
    b.PutWord(static_cast<uint16_t>(e.GetValue()));
    b.PutWord(0);
  }
  return 0;
}

void AcceleratorTable::WriteScript(TextStream& s) {
  SyncFromListView();
  WriteText(s, GetScriptName());
  WriteText(s, u" " + GetKeyword());
  WriteBegin(s);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const AcceleratorEntry& e = *EntryAt(i);
    WriteNewLine(s);
    std::u16string keyText = e.KeyText();
    const uint16_t f = e.GetFlags();
    const bool charKey = e.IsAscii() || e.IsCharForm();
    // The character form takes its character from the text; an empty text gives 0, which is not
    // quotable and so is written as a number.
    const char16_t c = e.IsAscii() ? static_cast<char16_t>(e.GetKeyCode()) : (keyText.empty() ? 0 : keyText[0]);
    // A character key is quoted where every reader takes the quoted form
    // back as the same key. Everything else (NUL, the quote, the
    // backslash, a lone caret, the control characters, DEL and all above
    // 7Eh) is the key's number, which reads back as itself with ASCII or
    // VIRTKEY: the caret form of a control character ("^A") is read by
    // windres as the letter with VIRTKEY and CONTROL, by others as the
    // control character.
    if (charKey && IsQuotableAcceleratorKey(c)) {
      s.PutChar(u'"');
      s.PutChar(c);
      s.PutChar(u'"');
      WriteText(s, u",");
      WriteSpaces(s, 12);
      WriteText(s, e.GetName());
      WriteText(s, e.IsAscii() ? u", ASCII" : u", VIRTKEY");
    } else {
      if (charKey) keyText = FormatUnsigned(e.GetKeyCode());
      WriteText(s, keyText);
      WriteCommaSpace(s);
      // The 2 stands for the comma and space, and the padding brings the ID to column 15: "VK_F1"
      // uses 7 and gets 8 spaces. A longer key gets no padding.
      int used = static_cast<int>(keyText.size()) + 2;
      if (used < 15) WriteSpaces(s, 15 - used);
      WriteText(s, e.GetName());
      WriteText(s, e.IsAscii() ? u", ASCII" : u", VIRTKEY");
    }
    if (f & kAccelAlt) WriteText(s, u", ALT");
    if (f & kAccelCtrl) WriteText(s, u", CONTROL");
    if (f & kAccelShift) WriteText(s, u", SHIFT");
    if (f & kAccelNoInvert) WriteText(s, u", NOINVERT");
  }
  WriteEnd(s);
}

}  // namespace dlg
