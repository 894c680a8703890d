// The string table and accelerator editors without their list view: the
// row selection, the row commands (add, delete, copy, cut, paste), the cell
// edits with their checks, the two clipboard records and the undo actions
// of table rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

// The names of the registered clipboard formats.
constexpr const char16_t* kStringTableFormat = u"Dlgsmith_StringTable";
constexpr const char16_t* kAcceleratorFormat = u"Dlgsmith_Accelerator";

// The records of the two formats: a DWORD row count, then per row the ID
// name and the text (strings), or the ID name, the flag word and the key
// (accelerators: 0x01 virtual key, 0x04 Shift, 0x08 Ctrl, 0x10 Alt).
struct StringClipRecord {
  std::u16string idName;
  std::u16string text;
};
struct AcceleratorClipRecord {
  std::u16string idName;
  uint16_t flags = 0;
  uint16_t key = 0;
};
std::vector<uint8_t> WriteStringClipRecords(const std::vector<StringClipRecord>& records);
std::vector<uint8_t> WriteAcceleratorClipRecords(const std::vector<AcceleratorClipRecord>& records);
// Reads the whole block or nothing: false when the count is more than the
// data can hold or a record is cut short. Data that any program may have put
// on the clipboard is read only within its block.
bool ReadStringClipRecords(const uint8_t* data, size_t size, std::vector<StringClipRecord>& records);
bool ReadAcceleratorClipRecords(const uint8_t* data, size_t size, std::vector<AcceleratorClipRecord>& records);

// Field kinds of the cell edits.
enum TableField : int { kFieldStringText = 1, kFieldStringId = 2, kFieldAccelKey = 6, kFieldAccelId = 7 };

class TableEditor : public UndoTarget {
 public:
  explicit TableEditor(TableResource& table) : table_(table) {}
  TableResource& Table() { return table_; }
  UndoRecorder& Recorder() { return recorder_; }

  // Selection (rows in rising order).
  void SelectRows(std::vector<size_t> rows);
  void SelectAll();
  const std::vector<size_t>& Selected() const { return selected_; }
  // "%1 item(s) selected".
  std::u16string SelectionStatus() const;
  // The row whose properties show: the only selected one, else none (-1).
  long PropertyRow() const { return selected_.size() == 1 ? static_cast<long>(selected_[0]) : -1; }

  // Row menu and Edit commands.
  void AddNew();
  // false (beep) with no selection.
  bool DeleteSelected();
  // The clipboard block of the selected rows; empty with no selection.
  std::vector<uint8_t> CopySelection();
  std::vector<uint8_t> Cut();
  // Appends the rows of a clipboard block inside one "Paste" step and
  // selects them; the number of rows pasted (0 for data that fails the reading).
  size_t Paste(const uint8_t* data, size_t size);

  // The kinds' parts.
  virtual void AddNewEntry() = 0;
  void DeleteLastItem();
  void DeleteItem(size_t row);
  // Re-applies an edited cell (undo and redo); records nothing. For an ID a
  // value other than 0 is the one the name had, for a name made again.
  virtual void SetCellText(size_t row, int field, const std::u16string& text, int32_t value = 0) = 0;
  // One row per line: the columns, separated by " | ".
  virtual std::u16string DumpRows() = 0;

  // Undo: the first selected row is remembered and selected again (the
  // last row when fewer remain).
  void BeginUndoBatch() override;
  void EndUndoBatch() override;

 protected:
  virtual std::u16string AddName() const = 0;
  virtual void DeleteRow(size_t row) = 0;
  virtual std::vector<uint8_t> CopyRows() = 0;
  virtual size_t PasteRows(const uint8_t* data, size_t size) = 0;
  virtual std::unique_ptr<TableEntry> TakeEntry(size_t row) = 0;
  void Record(std::unique_ptr<Action> action);

  TableResource& table_;
  UndoRecorder recorder_;
  std::vector<size_t> selected_;
  long rememberedRow_ = -1;
};

class StringTableEditor : public TableEditor {
 public:
  explicit StringTableEditor(StringTable& table) : TableEditor(table), strings_(table) {}
  StringTable& Strings() { return strings_; }

  // The text a row shows: its escapes of characters as the characters.
  std::u16string ShownText(size_t row) const;
  // Property edits of the selected row; false when refused or unchanged.
  // The text is the shown one as the user left it.
  bool SetText(const std::u16string& text);
  bool SetId(const std::u16string& text);
  void InsertEntry(size_t row, const std::u16string& idName, int32_t value, const std::u16string& text);

  void AddNewEntry() override { strings_.AddNewEntry(); }
  void SetCellText(size_t row, int field, const std::u16string& text, int32_t value = 0) override;
  std::u16string DumpRows() override;

 protected:
  std::u16string AddName() const override;
  void DeleteRow(size_t row) override;
  std::vector<uint8_t> CopyRows() override;
  size_t PasteRows(const uint8_t* data, size_t size) override;
  std::unique_ptr<TableEntry> TakeEntry(size_t row) override { return strings_.TakeEntry(row); }

 private:
  bool ApplyId(size_t row, const std::u16string& text, bool report, int32_t value = 0);
  StringTable& strings_;
};

class AcceleratorEditor : public TableEditor {
 public:
  explicit AcceleratorEditor(AcceleratorTable& table) : TableEditor(table), accels_(table) {}
  AcceleratorTable& Accelerators() { return accels_; }

  // Property edits of the selected row; false when refused or unchanged.
  bool SetModifier(uint16_t bit, bool on);  // kAccelAlt, kAccelCtrl, kAccelShift
  bool SetAscii(bool ascii);
  bool SetKey(const std::u16string& text);
  bool SetId(const std::u16string& text);
  void SetEntryFlags(size_t row, uint16_t flags) { accels_.SetEntryFlags(row, flags); }
  void SetEntryFlagsAndKey(size_t row, uint16_t flags, uint16_t key);
  void InsertEntry(size_t row, uint16_t flags, const std::u16string& idName, int32_t value, uint16_t key,
                   bool charForm);

  void AddNewEntry() override { accels_.AddNewEntry(); }
  void SetCellText(size_t row, int field, const std::u16string& text, int32_t value = 0) override;
  std::u16string DumpRows() override;

 protected:
  std::u16string AddName() const override;
  void DeleteRow(size_t row) override;
  std::vector<uint8_t> CopyRows() override;
  size_t PasteRows(const uint8_t* data, size_t size) override;
  std::unique_ptr<TableEntry> TakeEntry(size_t row) override { return accels_.TakeRow(row); }

 private:
  bool ApplyKey(size_t row, const std::u16string& text);
  bool ApplyId(size_t row, const std::u16string& text, bool report, int32_t value = 0);
  AcceleratorTable& accels_;
};

// The binary form of an accelerator row's flags and key (without the last
// mark), and back.
AcceleratorClipRecord AcceleratorRecordOf(const AcceleratorEntry& entry);

// Undo actions of table rows.
class AddRowAction : public Action {
 public:
  explicit AddRowAction(std::u16string name) : name_(std::move(name)) {}
  std::u16string GetName() const override { return name_; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  std::u16string name_;
};

class EditCellAction : public Action {
 public:
  EditCellAction(std::u16string name, size_t row, int field, std::u16string oldText, std::u16string newText,
                 int32_t oldValue = 0, int32_t newValue = 0)
      : name_(std::move(name)), row_(row), field_(field), old_(std::move(oldText)), new_(std::move(newText)),
        oldValue_(oldValue), newValue_(newValue) {}
  std::u16string GetName() const override { return name_; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  std::u16string name_;
  size_t row_;
  int field_;
  std::u16string old_, new_;
  int32_t oldValue_, newValue_;  // of ID fields
};

class AcceleratorFlagsAction : public Action {
 public:
  AcceleratorFlagsAction(size_t row, uint16_t oldFlags, uint16_t newFlags) : row_(row), old_(oldFlags), new_(newFlags) {}
  std::u16string GetName() const override { return u"Key"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  size_t row_;
  uint16_t old_, new_;
};

// A row switched between ASCII and virtual key: flag word and key before
// and after.
class AcceleratorTypeAction : public Action {
 public:
  AcceleratorTypeAction(size_t row, uint16_t oldFlags, uint16_t oldKey, uint16_t newFlags, uint16_t newKey)
      : row_(row), oldFlags_(oldFlags), oldKey_(oldKey), newFlags_(newFlags), newKey_(newKey) {}
  std::u16string GetName() const override { return u"Key"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  size_t row_;
  uint16_t oldFlags_, oldKey_, newFlags_, newKey_;
};

// A deleted (insert false) or inserted accelerator row: row, flag word,
// key (with the form of a virtual key: a letter or digit as itself, or a
// name or number), ID name and value.
class AcceleratorRowAction : public Action {
 public:
  AcceleratorRowAction(bool insert, size_t row, uint16_t flags, uint16_t key, std::u16string idName, int32_t value,
                       bool charForm)
      : insert_(insert), row_(row), flags_(flags), key_(key), idName_(std::move(idName)), value_(value),
        charForm_(charForm) {}
  std::u16string GetName() const override { return insert_ ? u"" : u"Delete Accelerator"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  void Put(UndoTarget& editor);
  void Remove(UndoTarget& editor);
  bool insert_;
  size_t row_;
  uint16_t flags_, key_;
  std::u16string idName_;
  int32_t value_;
  bool charForm_;
};

class DeleteAcceleratorAction : public AcceleratorRowAction {
 public:
  DeleteAcceleratorAction(size_t row, const AcceleratorEntry& e)
      : AcceleratorRowAction(false, row, e.GetFlags(), e.GetKeyCode(), e.GetName(), e.GetValue(), e.IsCharForm()) {}
};

class InsertAcceleratorAction : public AcceleratorRowAction {
 public:
  InsertAcceleratorAction(size_t row, const AcceleratorEntry& e)
      : AcceleratorRowAction(true, row, e.GetFlags(), e.GetKeyCode(), e.GetName(), e.GetValue(), e.IsCharForm()) {}
};

// A deleted (insert false) or inserted string row: row, ID name and value, text.
class StringRowAction : public Action {
 public:
  StringRowAction(bool insert, size_t row, std::u16string idName, int32_t value, std::u16string text)
      : insert_(insert), row_(row), idName_(std::move(idName)), value_(value), text_(std::move(text)) {}
  std::u16string GetName() const override { return insert_ ? u"" : u"Delete String"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  void Put(UndoTarget& editor);
  void Remove(UndoTarget& editor);
  bool insert_;
  size_t row_;
  std::u16string idName_;
  int32_t value_;
  std::u16string text_;
};

class DeleteStringAction : public StringRowAction {
 public:
  DeleteStringAction(size_t row, std::u16string idName, int32_t value, std::u16string text)
      : StringRowAction(false, row, std::move(idName), value, std::move(text)) {}
};

class InsertStringAction : public StringRowAction {
 public:
  InsertStringAction(size_t row, std::u16string idName, int32_t value, std::u16string text)
      : StringRowAction(true, row, std::move(idName), value, std::move(text)) {}
};

}  // namespace dlg
