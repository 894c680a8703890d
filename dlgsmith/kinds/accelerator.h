// Accelerator tables (RT_ACCELERATOR): rows of key, modifiers and command
// ID, stored as 8-byte records and written as the ACCELERATORS statement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/kinds/table.h"

namespace dlg {

enum AcceleratorFlag : uint16_t {
  kAccelAscii = 0x0001,
  kAccelAlt = 0x0002,
  kAccelCtrl = 0x0004,
  kAccelShift = 0x0008,
  kAccelNoInvert = 0x0010,  // FNOINVERT: the menu bar is not highlighted
};

class AcceleratorEntry : public TableEntry {
 public:
  uint16_t GetKeyCode() const { return keyCode_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool IsAscii() const { return (flags_ & kAccelAscii) != 0; }
  void SetAscii(bool on);
  void SetAsciiKey(char16_t c) { keyCode_ = c; }
  // A virtual key by code: the table's name when it has one, else the
  // decimal code.
  void SetVirtKey(uint16_t code);
  // A virtual key given as one character (the script form "A", ..., VIRTKEY).
  void SetVirtKeyChar(char16_t c);
  // The text naming the key: for a virtual key a VK_ name, a decimal
  // number or a letter; for an ASCII key AsciiKeyText's.
  std::u16string KeyText() const;
  // A virtual key given as a character rather than a name or a number.
  bool IsCharForm() const { return charForm_; }
  // The flag word and the key together, the key's text following the type:
  // a letter or digit of a virtual key in its character form.
  void SetFlagsAndKey(uint16_t flags, uint16_t key);

 private:
  uint16_t flags_ = 0;
  uint16_t keyCode_ = 0;
  std::u16string ownText_;  // when the key has no table name
  bool named_ = false;
  bool charForm_ = false;
};

// The text an ASCII key shows and is typed as: the character itself, or
// for one that shows no glyph the form a person types: \t, \n, \r, \b,
// \a, \v, \f and \0 for the C escapes, Ctrl+A to Ctrl+Z and Ctrl+[,
// Ctrl+\, Ctrl+], Ctrl+^, Ctrl+_ for the other control characters, and
// \x7F to \x9F for DEL and the C1 controls.
std::u16string AsciiKeyText(uint16_t key);
// The ASCII key a typed text names: one character, ^ and a letter, or a
// form AsciiKeyText gives (letters in either case); false for any other.
bool AsciiKeyOfText(std::u16string_view text, uint16_t& key);

// An ASCII key with Ctrl is stored as its control character: a letter's
// (1-26), else the character minus 96. A control character 1-26 with Ctrl
// is stored as it is with the CONTROL flag (a .res from windres holds it
// so). Any other character below 96 has none (the subtraction would wrap
// below zero).
bool HasControlCharacter(uint16_t key);
// The message that refuses such a key with Ctrl.
std::u16string NoControlCharacterMessage(uint16_t key);

// A key written between quotes in a script: the printable 7-bit characters
// but the quote, the backslash and the caret, which the compilers read as
// escapes or as a control key.
bool IsQuotableAcceleratorKey(char16_t c);

class AcceleratorTable : public TableResource {
 public:
  ~AcceleratorTable() override;
  int GetKind() const override { return kKindAccelerator; }
  ResType GetType() const override { return ResType::Number(9); }
  std::u16string GetKeyword() const override { return u"ACCELERATORS"; }
  std::u16string GetDefaultIdPrefix() const override { return u"IDR_ACCELERATOR"; }
  void WriteScript(TextStream& stream) override;
  int64_t Serialise(BinaryBuffer& buffer) override;

  void InitNew();
  void SetName(const std::u16string* name);
  AcceleratorEntry* AddAsciiEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift, char16_t key);
  AcceleratorEntry* AddVirtKeyEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift, uint16_t code);
  AcceleratorEntry* AddVirtKeyCharEntry(SymbolEntry* id, bool alt, bool ctrl, bool shift, char16_t c);
  AcceleratorEntry* InsertEntry(size_t row, uint16_t flags, const std::u16string& idName, uint16_t keyCode);
  // The same, giving a name that has to be made again its old value; a
  // virtual key in its character form (a letter or digit as itself) keeps it.
  AcceleratorEntry* InsertEntry(size_t row, uint16_t flags, const std::u16string& idName, int32_t value,
                                uint16_t keyCode, bool charForm = false);
  void SetEntryFlags(size_t row, uint16_t flags);
  AcceleratorEntry* AddNewEntry() { return AddAsciiEntry(nullptr, false, false, false, u'a'); }
  AcceleratorEntry* EntryAt(size_t row) const { return static_cast<AcceleratorEntry*>(Row(row)); }
};

// The same key in the other type. An ASCII letter is the letter's key (a and
// A are both VK 'A'); digits and the space are their own keys. Characters
// that are not a key of their own, and virtual keys that are not a
// character, have no counterpart (false).
bool VirtualKeyOfAscii(uint16_t ascii, uint16_t& key);
bool AsciiOfVirtualKey(uint16_t key, uint16_t& ascii);

// "Alt + Ctrl + Shift" for the modifiers set, empty without any.
std::u16string FormatModifierText(const AcceleratorEntry& entry);

struct AcceleratorRecord {
  uint16_t flags, key, id;
};
// The whole 8-byte records of the data (a shorter tail is ignored).
std::vector<AcceleratorRecord> ParseAcceleratorData(const uint8_t* data, size_t size);

std::unique_ptr<AcceleratorTable> CreateAcceleratorTable(const uint8_t* data, size_t size, const std::u16string& name,
                                                         bool nameIsString, uint32_t language);

}  // namespace dlg
