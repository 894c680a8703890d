/*
 * Carries out the row commands and cell edits of the string and accelerator tables and keeps them
 * undoable. The base class handles selection, compound steps and the modified mark, and calls the
 * kind's own functions for the rows themselves. A property edit checks its input, changes the
 * entry, then records an action with the old and new state. The actions come back through
 * DeleteItem, InsertEntry, SetCellText and the flag setters, which record nothing. They address
 * rows by number, so they fit the table only when replayed in recorded order, or undone in the
 * reverse order.
 */
#include "dlgsmith/edit/tableedit.h"

#include <algorithm>

#include "dlgsmith/kinds/table.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// --- Clipboard records ------------------------------------------------------------------

std::vector<uint8_t> WriteStringClipRecords(const std::vector<StringClipRecord>& records) {
  // The order of the fields is the format: ReadStringClipRecords takes them back in the same
  // order, so a change here needs the same change there.
  BinaryBuffer b;
  b.PutDword(static_cast<uint32_t>(records.size()));
  for (const auto& r : records) {
    b.PutString(r.idName);
    b.PutString(r.text);
  }
  return b.ToArray();
}

// Must stay in step with ReadAcceleratorClipRecords: count, then name, flag word and key word for
// each row.
std::vector<uint8_t> WriteAcceleratorClipRecords(const std::vector<AcceleratorClipRecord>& records) {
  BinaryBuffer b;
  b.PutDword(static_cast<uint32_t>(records.size()));
  for (const auto& r : records) {
    b.PutString(r.idName);
    b.PutWord(r.flags);
    b.PutWord(r.key);
  }
  return b.ToArray();
}

namespace {

// The count, when the rest of the data can hold that many records of at
// least minRecord bytes.
bool ReadCount(BinaryReader& reader, size_t size, size_t minRecord, uint32_t& count) {
  count = reader.ReadDword();
  // Dividing the remaining bytes avoids the overflow that count * minRecord could have. With a
  // block of 20 bytes, 16 remain after the count, so at most 16 / 4 = 4 string records are
  // accepted. This bound also limits what the callers reserve before they read a record.
  return count <= (size - reader.Position()) / minRecord;
}

}  // namespace

// Parses into a local vector and hands it over only when all the records were read, so a failure
// leaves the caller with an empty list, not with some of the rows. Bytes after the last record are
// ignored.
bool ReadStringClipRecords(const uint8_t* data, size_t size, std::vector<StringClipRecord>& records) {
  records.clear();
  try {
    BinaryReader reader(data, size);
    uint32_t count;
    if (!ReadCount(reader, size, 4, count)) return false;
    std::vector<StringClipRecord> read;
    read.reserve(count);
    // The alignment comes before each string because the strings are read as 16-bit units, and a
    // record may begin where the last one ended.
    for (uint32_t i = 0; i < count; ++i) {
      StringClipRecord r;
      reader.AlignWord();
      r.idName = reader.ReadString();
      reader.AlignWord();
      r.text = reader.ReadString();
      read.push_back(std::move(r));
    }
    records = std::move(read);
    return true;
  } catch (const ReadPastEnd&) {
    return false;
  }
}

// Works like ReadStringClipRecords, with 6 bytes as the smallest record: the flag word and the key
// word take 4, and the name at least one 16-bit unit.
bool ReadAcceleratorClipRecords(const uint8_t* data, size_t size, std::vector<AcceleratorClipRecord>& records) {
  records.clear();
  try {
    BinaryReader reader(data, size);
    uint32_t count;
    if (!ReadCount(reader, size, 6, count)) return false;
    std::vector<AcceleratorClipRecord> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      AcceleratorClipRecord r;
      reader.AlignWord();
      r.idName = reader.ReadString();
      r.flags = reader.ReadWord();
      r.key = reader.ReadWord();
      read.push_back(std::move(r));
    }
    records = std::move(read);
    return true;
  } catch (const ReadPastEnd&) {
    return false;
  }
}

namespace {

// A pasted ID name must be an identifier; anything else takes the kind's base name.
std::u16string PastedIdBase(const std::u16string& name, const char16_t* fallback) {
  // Class 0 is an identifier. A plain number such as "101" is class 1 and therefore gets the
  // fallback name.
  return ClassifyIdText(name) == 0 ? name : std::u16string(fallback);
}

// Texts are held in script form: control characters from outside become escapes.
std::u16string PastedText(const std::u16string& text) {
  // Only characters below 0x20 are rewritten; a backslash in the text goes through as it is.
  std::u16string out;
  for (char16_t c : text) {
    if (c < 0x20) {
      out += EscapeText(std::u16string_view(&c, 1));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// --- The base ---------------------------------------------------------------------------

void TableEditor::Record(std::unique_ptr<Action> action) {
  // Changes made while an undo or redo runs must not become steps of their own, so the action is
  // dropped here.
  if (UndoInProgress()) return;
  recorder_.AddAction(std::move(action));
}

// Establishes the rule that selected_ is rising, without duplicates and within the table. Sorting
// has to come first, since std::unique removes only neighbouring duplicates. With 6 rows, {5, 2,
// 2, 9} becomes {2, 5}.
void TableEditor::SelectRows(std::vector<size_t> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](size_t r) { return r >= table_.RowCount(); }), rows.end());
  selected_ = std::move(rows);
}

void TableEditor::SelectAll() {
  selected_.clear();
  for (size_t i = 0; i < table_.RowCount(); ++i) selected_.push_back(i);
}

std::u16string TableEditor::SelectionStatus() const {
  return FormatText(GetUiString(980), {FormatUnsigned(static_cast<uint32_t>(selected_.size()))});
}

// The action holds only its name, not the row: redo calls AddNewEntry again and undo deletes the
// last row. That works only as long as AddNewEntry appends, which the selection of the last row
// relies on too.
void TableEditor::AddNew() {
  Record(std::make_unique<AddRowAction>(AddName()));
  AddNewEntry();
  SelectRows({table_.RowCount() - 1});
  SetDocumentModified(true);
}

// Deletes the rows as one compound step, then selects the row that moved up into the place of the
// lowest deleted one, or the last row. With rows 3 and 4 of 5 deleted, 3 rows remain and min(3, 2)
// selects row 2. An emptied table keeps an empty selection.
bool TableEditor::DeleteSelected() {
  if (selected_.empty()) return false;
  recorder_.BeginCompound(u"Delete item");
  // Highest row first, so that the rows still to go keep their numbers.
  std::vector<size_t> rows = selected_;
  // The loop works on the copy, because DeleteItem filters selected_ again after each removal and
  // would otherwise carry row numbers that no longer fit.
  selected_.clear();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteRow(*it);
  recorder_.EndCompound();
  size_t next = rows.front();
  if (table_.RowCount() > 0) SelectRows({std::min(next, table_.RowCount() - 1)});
  SetDocumentModified(true);
  return true;
}

std::vector<uint8_t> TableEditor::CopySelection() {
  if (selected_.empty()) return {};
  return CopyRows();
}

// An empty block means that nothing was selected, and then nothing is deleted either.
std::vector<uint8_t> TableEditor::Cut() {
  std::vector<uint8_t> data = CopySelection();
  if (!data.empty()) DeleteSelected();
  return data;
}

// The compound must be open before PasteRows runs, since that records one insert action for each
// row. The old row count marks where the appended rows start: with 4 rows before and 2 pasted,
// rows 4 and 5 become the selection.
size_t TableEditor::Paste(const uint8_t* data, size_t size) {
  size_t before = table_.RowCount();
  recorder_.BeginCompound(GetUiString(55));
  size_t pasted = PasteRows(data, size);
  if (pasted == 0) {
    // Nothing pasted: no step either.
    recorder_.AbandonCompound();
    return 0;
  }
  recorder_.EndCompound();
  std::vector<size_t> rows;
  for (size_t i = before; i < table_.RowCount(); ++i) rows.push_back(i);
  SelectRows(rows);
  SetDocumentModified(true);
  return pasted;
}

void TableEditor::DeleteLastItem() {
  if (table_.RowCount() > 0) DeleteItem(table_.RowCount() - 1);
}

// Removes a row without recording it, so both DeleteRow (which records first) and the undo actions
// can use it. The selection is only cut to the new row count; numbers above the removed row are
// not shifted down, so callers set the selection they want afterwards.
void TableEditor::DeleteItem(size_t row) {
  if (row >= table_.RowCount()) return;
  TakeEntry(row);  // the entry and its ID use go
  SelectRows(selected_);
}

// -1 stands for no selection; EndUndoBatch turns it into row 0.
void TableEditor::BeginUndoBatch() { rememberedRow_ = selected_.empty() ? -1 : static_cast<long>(selected_[0]); }

// Row numbers from before the batch may no longer exist, so the remembered one is limited to the
// table: row 4 remembered with 3 rows left selects row 2.
void TableEditor::EndUndoBatch() {
  selected_.clear();
  if (table_.RowCount() == 0) return;
  size_t row = rememberedRow_ < 0 ? 0 : static_cast<size_t>(rememberedRow_);
  SelectRows({std::min(row, table_.RowCount() - 1)});
}

// --- String tables ----------------------------------------------------------------------

std::u16string StringTableEditor::AddName() const { return GetUiString(887); }

void StringTableEditor::DeleteRow(size_t row) {
  StringEntry* e = strings_.EntryAt(row);
  // The action must copy the name, value and text before DeleteItem, which destroys the entry that
  // e points to.
  Record(std::make_unique<DeleteStringAction>(row, e->GetName(), e->GetValue(), e->GetText()));
  DeleteItem(row);
}

void StringTableEditor::InsertEntry(size_t row, const std::u16string& idName, int32_t value,
                                    const std::u16string& text) {
  strings_.InsertEntry(row, idName, value, text);
}

std::vector<uint8_t> StringTableEditor::CopyRows() {
  std::vector<StringClipRecord> records;
  for (size_t row : selected_) {
    StringEntry* e = strings_.EntryAt(row);
    // The characters as the row shows them: the rows pasted are narrow strings.
    records.push_back({e->GetName(), ShownText(row)});
  }
  return WriteStringClipRecords(records);
}

// Each record that was read becomes one appended row, so the return value is also the number of
// new rows; unreadable data gives 0 and leaves the table alone.
size_t StringTableEditor::PasteRows(const uint8_t* data, size_t size) {
  std::vector<StringClipRecord> records;
  if (!ReadStringClipRecords(data, size, records)) return 0;
  SymbolTable& table = GetSymbolTable();
  for (const auto& r : records) {
    // A row copied to another language's table (a translator's road) keeps
    // its ID there when no row of this table has its number; otherwise it
    // takes a new one.
    SymbolEntry* id = nullptr;
    // -1 means that there is no number to keep, and the row goes on to AddUniqueCommandSymbol
    // below.
    int32_t value = -1;
    const int idClass = ClassifyIdText(r.idName);
    if (idClass == 1 && r.idName[0] != u'-') {
      value = ParseInt(r.idName);
    } else if (idClass == 0) {
      const SymbolEntry* known = table.Find(r.idName);
      // The clipboard record carries no number, only the name, so the number comes from the symbol
      // table of this process. Symbols marked stringName offer none.
      if (known && !known->second.stringName) value = known->second.value;
    }
    // Only values that fit a 16-bit ID are kept. Pasting a row with ID 101 back into its own table
    // finds 101 taken and gets a new ID; in a table without 101 the number stays.
    if (value >= 0 && value <= 0xFFFF) {
      bool taken = false;
      for (size_t row = 0; row < strings_.RowCount() && !taken; ++row) taken = strings_.EntryAt(row)->GetValue() == value;
      if (!taken) id = table.AddItemSymbol(&r.idName, &strings_, value);
    }
    if (!id) id = table.AddUniqueCommandSymbol(PastedIdBase(r.idName, u"IDS_STRING"), &strings_);
    StringEntry* e = strings_.AddEntry(id, PastedText(r.text));
    // Recorded from the finished entry, not from the clipboard record, so that redo brings back
    // the name and number the row really received.
    Record(std::make_unique<InsertStringAction>(strings_.RowCount() - 1, e->GetName(), e->GetValue(), e->GetText()));
  }
  return records.size();
}

std::u16string StringTableEditor::ShownText(size_t row) const {
  const StringEntry* e = strings_.EntryAt(row);
  return EditorTextOf(&strings_, e->GetText(), e->IsWide());
}

bool StringTableEditor::SetText(const std::u16string& shown) {
  long row = PropertyRow();
  if (row < 0) return false;
  StringEntry* e = strings_.EntryAt(static_cast<size_t>(row));
  std::u16string old = e->GetText();
  // The edit is converted to the held form before the comparison, so old and text are of the same
  // kind, and a field left unchanged makes no undo step.
  const std::u16string text = HeldTextOfEdit(&strings_, shown, old, e->IsWide());
  if (old == text) return false;
  e->SetText(text);
  Record(std::make_unique<EditCellAction>(u"Item text", static_cast<size_t>(row), kFieldStringText, old, text));
  SetDocumentModified(true);
  return true;
}

// Serves the user's edits (report true, value 0) and undo or redo (report false, value as
// recorded). Returns true only when the row's ID was replaced; empty, unchanged or otherwise
// unsuitable text leaves the row as it was.
bool StringTableEditor::ApplyId(size_t row, const std::u16string& text, bool report, int32_t value) {
  if (row >= strings_.RowCount()) return false;
  StringEntry* e = strings_.EntryAt(row);
  int idClass = ClassifyIdText(text);
  if (idClass == 4) {
    if (report) ShowMessage(GetUiString(38), GetUiString(174), kMbIconError);
    return false;
  }
  if (idClass == 1 && !report && value != 0 && text != e->GetName()) {
    // Undo of a rename of a row whose ID is a plain number (as read from a
    // .res): the number comes back; the user's own edits never type one.
    strings_.SetEntryId(row, nullptr);
    strings_.SetEntryId(row, GetSymbolTable().AddItemSymbol(nullptr, &strings_, value));
    return true;
  }
  if (idClass != 0 || text == e->GetName()) return false;
  SymbolEntry* used = GetSymbolTable().FindOwnedBy(text, &strings_);
  // A name that this table already uses is refused only if it is another symbol with another
  // number. For a row with value 101, a name found with 102 is refused, while one found with 101
  // may be shared.
  if (used && used != e->GetSymbol() && used->second.value != e->GetValue()) {
    if (report) ShowMessage(GetUiString(884), GetUiString(174), kMbIconError);
    return false;
  }
  // The old use goes first, so that a renamed row may keep its value.
  strings_.SetEntryId(row, nullptr);
  strings_.SetEntryId(row, GetSymbolTable().AddItemSymbol(&text, &strings_, value));
  return true;
}

bool StringTableEditor::SetId(const std::u16string& text) {
  long row = PropertyRow();
  if (row < 0) return false;
  StringEntry* e = strings_.EntryAt(static_cast<size_t>(row));
  // Name and number are taken before ApplyId replaces the symbol. The step needs both, since undo
  // may have to make the old name again with its old number.
  std::u16string old = e->GetName();
  int32_t oldValue = e->GetValue();
  if (!ApplyId(static_cast<size_t>(row), text, true)) return false;
  Record(std::make_unique<EditCellAction>(u"Item ID", static_cast<size_t>(row), kFieldStringId, old, text, oldValue,
                                          e->GetValue()));
  SetDocumentModified(true);
  return true;
}

void StringTableEditor::SetCellText(size_t row, int field, const std::u16string& text, int32_t value) {
  if (row >= strings_.RowCount()) return;
  if (field == kFieldStringText) strings_.EntryAt(row)->SetText(text);
  // report is false because an undo or redo must not open a message box.
  if (field == kFieldStringId) ApplyId(row, text, false, value);
}

std::u16string StringTableEditor::DumpRows() {
  std::u16string out;
  for (size_t i = 0; i < strings_.RowCount(); ++i) {
    StringEntry* e = strings_.EntryAt(i);
    out += e->GetName() + u"(" + FormatInt(e->GetValue()) + u") | " + ShownText(i) + u"\n";
  }
  return out;
}

// --- Accelerator tables -----------------------------------------------------------------

AcceleratorClipRecord AcceleratorRecordOf(const AcceleratorEntry& e) {
  // Translates the entry's flags into those of the clipboard record. Ctrl+Shift with a virtual key
  // gives 0x01 + 0x08 + 0x04 = 0x0D. An ASCII row has no Ctrl flag in the record: Ctrl with 'C'
  // (0x43) or 'c' (0x63) is stored as key 0x43 & 0x1F = 3.
  AcceleratorClipRecord r;
  r.idName = e.GetName();
  uint16_t f = e.GetFlags();
  uint16_t key = e.GetKeyCode();
  if (f & kAccelAlt) r.flags |= 0x10;
  if (f & kAccelNoInvert) r.flags |= 0x02;
  if (e.IsAscii()) {
    // An ASCII key with Ctrl is its control character.
    if ((f & kAccelCtrl) && ((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z')))
      key = static_cast<uint16_t>((key & 0x1F));
  } else {
    r.flags |= 0x01;
    if (f & kAccelCtrl) r.flags |= 0x08;
    if (f & kAccelShift) r.flags |= 0x04;
  }
  r.key = key;
  return r;
}

std::u16string AcceleratorEditor::AddName() const { return GetUiString(882); }

void AcceleratorEditor::DeleteRow(size_t row) {
  AcceleratorEntry* e = accels_.EntryAt(row);
  // Copies the entry's fields, and so has to run before DeleteItem destroys it.
  Record(std::make_unique<DeleteAcceleratorAction>(row, *e));
  DeleteItem(row);
}

void AcceleratorEditor::InsertEntry(size_t row, uint16_t flags, const std::u16string& idName, int32_t value,
                                    uint16_t key, bool charForm) {
  accels_.InsertEntry(row, flags, idName, value, key, charForm);
}

std::vector<uint8_t> AcceleratorEditor::CopyRows() {
  std::vector<AcceleratorClipRecord> records;
  for (size_t row : selected_) records.push_back(AcceleratorRecordOf(*accels_.EntryAt(row)));
  return WriteAcceleratorClipRecords(records);
}

// Unlike the string paste, this never tries to keep the number: each row gets an ID from
// AddUniqueCommandSymbol, built on the pasted name if that is an identifier.
size_t AcceleratorEditor::PasteRows(const uint8_t* data, size_t size) {
  std::vector<AcceleratorClipRecord> records;
  if (!ReadAcceleratorClipRecords(data, size, records)) return 0;
  for (const auto& r : records) {
    SymbolEntry* id = GetSymbolTable().AddUniqueCommandSymbol(PastedIdBase(r.idName, u"ID_ACCELERATOR"), &accels_);
    bool alt = r.flags & 0x10, ctrl = r.flags & 0x08, shift = r.flags & 0x04;
    AcceleratorEntry* e;
    // An ASCII record passes no Ctrl or Shift on, as Ctrl is already part of a control character:
    // a copied Ctrl+C arrives as character 3. A key of 0 is no character and becomes '?'.
    if (r.flags & 0x01)
      e = accels_.AddVirtKeyEntry(id, alt, ctrl, shift, r.key);
    else
      e = accels_.AddAsciiEntry(id, alt, false, false, static_cast<char16_t>(r.key ? r.key : u'?'));
    if (r.flags & 0x02) e->SetFlags(e->GetFlags() | kAccelNoInvert);
    // Comes after SetFlags, so that the recorded flag word includes the no-invert bit and redo
    // restores it.
    Record(std::make_unique<InsertAcceleratorAction>(accels_.RowCount() - 1, *e));
  }
  return records.size();
}

bool AcceleratorEditor::SetModifier(uint16_t bit, bool on) {
  long row = PropertyRow();
  // Takes exactly one of the three bits; a combination such as Alt with Ctrl matches none of the
  // comparisons and is refused.
  if (row < 0 || (bit != kAccelAlt && bit != kAccelCtrl && bit != kAccelShift)) return false;
  AcceleratorEntry* e = accels_.EntryAt(static_cast<size_t>(row));
  // Ctrl and Shift are read-only for ASCII keys.
  if (e->IsAscii() && bit != kAccelAlt) return false;
  uint16_t old = e->GetFlags();
  uint16_t now = on ? static_cast<uint16_t>(old | bit) : static_cast<uint16_t>(old & ~bit);
  if (old == now) return false;
  e->SetFlags(now);
  // The step keeps whole flag words, not the bit, so undo needs no knowledge of which modifier
  // changed.
  Record(std::make_unique<AcceleratorFlagsAction>(static_cast<size_t>(row), old, now));
  SetDocumentModified(true);
  return true;
}

bool AcceleratorEditor::SetAscii(bool ascii) {
  long row = PropertyRow();
  if (row < 0) return false;
  AcceleratorEntry* e = accels_.EntryAt(static_cast<size_t>(row));
  if (e->IsAscii() == ascii) return false;
  // The row keeps its key: 'a' becomes VK 'A', not the virtual key whose
  // code is 97. A key that the other type cannot name is refused.
  uint16_t oldKey = e->GetKeyCode(), key = 0;
  if (ascii ? !AsciiOfVirtualKey(oldKey, key) : !VirtualKeyOfAscii(oldKey, key)) {
    std::u16string text = ascii ? u"The key " + e->KeyText() + u" is not a character: it cannot be an ASCII key."
                                : u"The character \"" + e->KeyText() +
                                      u"\" is not a key of its own: it cannot be a virtual key.";
    ShowMessage(text, GetUiString(174), kMbIconError);
    return false;
  }
  uint16_t old = e->GetFlags();
  // Ctrl and Shift are cleared on the way to ASCII because SetModifier refuses them there, and the
  // user could not remove them any more. Going back to a virtual key does not restore them; only
  // undo does, as the step holds the full old flag word and key.
  uint16_t flags = static_cast<uint16_t>(ascii ? (old | kAccelAscii) & ~(kAccelCtrl | kAccelShift) : old & ~kAccelAscii);
  e->SetFlagsAndKey(flags, key);
  Record(std::make_unique<AcceleratorTypeAction>(static_cast<size_t>(row), old, oldKey, flags, key));
  SetDocumentModified(true);
  return true;
}

// The flag word and the key change together, since the ASCII flag decides how the key is read.
void AcceleratorEditor::SetEntryFlagsAndKey(size_t row, uint16_t flags, uint16_t key) {
  if (row < accels_.RowCount()) accels_.EntryAt(row)->SetFlagsAndKey(flags, key);
}

namespace {

// How the key field's text names a key. An ASCII key is one character, ^
// and a letter, or a control character's form (Ctrl+A, \t); a virtual key is a VK_ name, a
// key code, or a letter or digit.
enum class KeyText { kInvalid, kAscii, kName, kCode, kChar };
// (A single digit is the digit's key, as the key field shows it; a longer
// number is a key code.)

KeyText ClassifyKeyText(bool ascii, const std::u16string& text, uint16_t& key) {
  if (ascii) return AsciiKeyOfText(text, key) ? KeyText::kAscii : KeyText::kInvalid;
  // The order of the tests matters: a name is tried first, then a single character, then a number.
  // So "5" is the key '5' (code 53), and "53" reaches the same code through the number branch, but
  // as kCode.
  if (VirtualKeyCodeOf(text, key)) return KeyText::kName;
  if (text.size() == 1) {
    char16_t c = text[0];
    // Virtual key codes of letters equal the capital letters, so 'a' (97) becomes 'A' (65).
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      key = c;
      return KeyText::kChar;
    }
  }
  if (ClassifyIdText(text) == 1 && text[0] != u'-') {
    int32_t number = ParseInt(text);
    // Code 0 names no key, so "0" as a longer form such as "00" is refused here; the single digit
    // was already handled above.
    if (number <= 0) return KeyText::kInvalid;
    key = static_cast<uint16_t>(number);
    return KeyText::kCode;
  }
  return KeyText::kInvalid;
}

}  // namespace

// Sets the key without a message or an undo step, for SetKey as well as for undo and redo. The
// row's present type decides how the text is read, so a replayed key text needs the row to be
// ASCII or virtual as it was when recorded.
bool AcceleratorEditor::ApplyKey(size_t row, const std::u16string& text) {
  if (row >= accels_.RowCount() || text.empty()) return false;
  AcceleratorEntry* e = accels_.EntryAt(row);
  uint16_t key = 0;
  switch (ClassifyKeyText(e->IsAscii(), text, key)) {
    case KeyText::kAscii:
      if (e->GetKeyCode() == key) return false;
      e->SetAsciiKey(static_cast<char16_t>(key));
      return true;
    case KeyText::kName:
    case KeyText::kCode:
      e->SetVirtKey(key);
      return true;
    case KeyText::kChar:
      // A letter or digit is stored through its own setter, so that the row keeps showing it as a
      // character and not as a name or number.
      e->SetVirtKeyChar(static_cast<char16_t>(key));
      return true;
    case KeyText::kInvalid:
      break;
  }
  return false;
}

bool AcceleratorEditor::SetKey(const std::u16string& text) {
  long row = PropertyRow();
  if (row < 0) return false;
  AcceleratorEntry* e = accels_.EntryAt(static_cast<size_t>(row));
  std::u16string old = e->KeyText();
  bool ascii = e->IsAscii();
  uint16_t key = 0;
  // Classified here only to tell the user about unreadable text; ApplyKey classifies again and
  // makes the change.
  if (ClassifyKeyText(ascii, text, key) == KeyText::kInvalid) {
    // Nothing is made of part of the text: "VK_F5" in an ASCII row is not V.
    ShowMessage(ascii ? u"\"" + text + u"\" is not an ASCII key: type one character, or ^ and a letter."
                      : u"\"" + text + u"\" is not a virtual key: type a VK_ name, a key code, a letter or a digit.",
                GetUiString(174), kMbIconError);
    return false;
  }
  if (!ApplyKey(static_cast<size_t>(row), text)) return false;
  // The step stores keys as text and replays them through ApplyKey. KeyText must therefore return
  // a form that ClassifyKeyText can read back.
  Record(std::make_unique<EditCellAction>(ascii ? u"Set ASCII Key" : u"Set Virtual Key", static_cast<size_t>(row),
                                          kFieldAccelKey, old, e->KeyText()));
  SetDocumentModified(true);
  return true;
}

// The counterpart of the string editor's ApplyId, but the accelerator row gives up its own symbol
// here and there is no check for a name used by another row.
bool AcceleratorEditor::ApplyId(size_t row, const std::u16string& text, bool report, int32_t value) {
  if (row >= accels_.RowCount()) return false;
  AcceleratorEntry* e = accels_.EntryAt(row);
  int idClass = ClassifyIdText(text);
  if (idClass == 4) {
    if (report) ShowMessage(GetUiString(38), GetUiString(174), kMbIconError);
    return false;
  }
  // Undo of a rename of a row whose ID is a plain number (as read from a
  // .res) brings the number back; the user's own edits never type one.
  const bool numeric = idClass == 1 && !report && value != 0;
  if ((idClass != 0 && !numeric) || text == e->GetName()) return false;
  if (SymbolEntry* old = e->GetSymbol()) {
    // The name is copied because the symbol may be gone once it is released, and the entry lets go
    // of it before that so it never points to a released symbol.
    std::u16string name = old->first;
    e->SetSymbol(nullptr);
    GetSymbolTable().ReleaseItemSymbol(name, &accels_);
  }
  // A recorded number is given back with the name. The user's edit comes with value 0 and leaves
  // the choice of the number to AddItemSymbolAuto.
  if (numeric) e->SetSymbol(GetSymbolTable().AddItemSymbol(nullptr, &accels_, value));
  else
    e->SetSymbol(value ? GetSymbolTable().AddItemSymbol(&text, &accels_, value)
                       : GetSymbolTable().AddItemSymbolAuto(text, &accels_));
  return true;
}

bool AcceleratorEditor::SetId(const std::u16string& text) {
  long row = PropertyRow();
  if (row < 0) return false;
  AcceleratorEntry* e = accels_.EntryAt(static_cast<size_t>(row));
  std::u16string old = e->GetName();
  int32_t oldValue = e->GetValue();
  if (!ApplyId(static_cast<size_t>(row), text, true)) return false;
  // e->GetValue() is read after ApplyId and so gives the new number, which redo passes back to get
  // the same ID again.
  Record(std::make_unique<EditCellAction>(u"Accelerator ID", static_cast<size_t>(row), kFieldAccelId, old, text,
                                          oldValue, e->GetValue()));
  SetDocumentModified(true);
  return true;
}

// The row number is checked in ApplyKey and ApplyId; value matters only to the ID field.
void AcceleratorEditor::SetCellText(size_t row, int field, const std::u16string& text, int32_t value) {
  if (field == kFieldAccelKey) ApplyKey(row, text);
  if (field == kFieldAccelId) ApplyId(row, text, false, value);
}

std::u16string AcceleratorEditor::DumpRows() {
  std::u16string out;
  for (size_t i = 0; i < accels_.RowCount(); ++i) {
    AcceleratorEntry* e = accels_.EntryAt(i);
    out += e->GetName() + u"(" + FormatInt(e->GetValue()) + u") | " + FormatModifierText(*e) + u" | " + e->KeyText() +
           u" | " + (e->IsAscii() ? u"ASCII" : u"Virtual Key") + u"\n";
  }
  return out;
}

// --- Actions ----------------------------------------------------------------------------

namespace {

// The pointer form of dynamic_cast gives null for a target of another kind, and the action then
// does nothing.
TableEditor* AsTable(UndoTarget& t) { return dynamic_cast<TableEditor*>(&t); }

}  // namespace

void AddRowAction::Redo(UndoTarget& t) {
  if (TableEditor* e = AsTable(t)) e->AddNewEntry();
}

void AddRowAction::Undo(UndoTarget& t) {
  // The added row is the last one again at this point, because later steps have been undone before
  // this one.
  if (TableEditor* e = AsTable(t)) e->DeleteLastItem();
}

void EditCellAction::Redo(UndoTarget& t) {
  // Text and number travel as a pair; for fields other than IDs the number is 0 and is ignored.
  if (TableEditor* e = AsTable(t)) e->SetCellText(row_, field_, new_, newValue_);
}

void EditCellAction::Undo(UndoTarget& t) {
  if (TableEditor* e = AsTable(t)) e->SetCellText(row_, field_, old_, oldValue_);
}

void AcceleratorFlagsAction::Redo(UndoTarget& t) {
  if (auto* e = dynamic_cast<AcceleratorEditor*>(&t)) e->SetEntryFlags(row_, new_);
}

void AcceleratorFlagsAction::Undo(UndoTarget& t) {
  if (auto* e = dynamic_cast<AcceleratorEditor*>(&t)) e->SetEntryFlags(row_, old_);
}

void AcceleratorTypeAction::Redo(UndoTarget& t) {
  if (auto* e = dynamic_cast<AcceleratorEditor*>(&t)) e->SetEntryFlagsAndKey(row_, newFlags_, newKey_);
}

void AcceleratorTypeAction::Undo(UndoTarget& t) {
  if (auto* e = dynamic_cast<AcceleratorEditor*>(&t)) e->SetEntryFlagsAndKey(row_, oldFlags_, oldKey_);
}

void AcceleratorRowAction::Put(UndoTarget& t) {
  // Passes charForm_ along, as the key code alone cannot tell whether the row showed a character
  // or a name or number.
  if (auto* e = dynamic_cast<AcceleratorEditor*>(&t)) e->InsertEntry(row_, flags_, idName_, value_, key_, charForm_);
}

void AcceleratorRowAction::Remove(UndoTarget& t) {
  if (TableEditor* e = AsTable(t)) e->DeleteItem(row_);
}

// One class serves both directions: redoing an insert and undoing a delete both put the row back,
// and the other two cases remove it.
void AcceleratorRowAction::Redo(UndoTarget& t) { insert_ ? Put(t) : Remove(t); }
void AcceleratorRowAction::Undo(UndoTarget& t) { insert_ ? Remove(t) : Put(t); }

void StringRowAction::Put(UndoTarget& t) {
  // Inserts at the recorded row with the recorded number, so rows and IDs are as they were before
  // the removal.
  if (auto* e = dynamic_cast<StringTableEditor*>(&t)) e->InsertEntry(row_, idName_, value_, text_);
}

void StringRowAction::Remove(UndoTarget& t) {
  if (TableEditor* e = AsTable(t)) e->DeleteItem(row_);
}

void StringRowAction::Redo(UndoTarget& t) { insert_ ? Put(t) : Remove(t); }
void StringRowAction::Undo(UndoTarget& t) { insert_ ? Remove(t) : Put(t); }

}  // namespace dlg
