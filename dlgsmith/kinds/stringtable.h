// String tables (RT_STRING): one table per language, a row list of IDs and
// texts, stored as blocks of 16 strings (one resource per block, named by
// the block number) and written as one STRINGTABLE statement.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/kinds/table.h"

namespace dlg {

// A string's length is stored in one word.
constexpr size_t kMaxStringLength = 0xFFFF;
// The message that refuses a string longer than that.
std::u16string StringTooLongMessage(const std::u16string& id, size_t length);

class StringEntry : public TableEntry {
 public:
  const std::u16string& GetText() const { return text_; }
  size_t GetLength() const { return text_.size(); }
  void SetText(std::u16string text) { text_ = std::move(text); }
  // Written L"..." (as the script wrote it).
  bool IsWide() const { return wide_; }
  void SetWide(bool wide) { wide_ = wide; }

 private:
  std::u16string text_;  // script form (escapes as written)
  bool wide_ = false;
};

class StringTable : public TableResource {
 public:
  ~StringTable() override;
  int GetKind() const override { return kKindStringTable; }
  ResType GetType() const override { return ResType::Number(6); }
  std::u16string GetKeyword() const override { return u"STRINGTABLE"; }
  std::vector<uint16_t> StringIds() const override;
  bool CanRename() const override { return false; }
  std::u16string GetName() const override { return u"String Table"; }
  void WriteScript(TextStream& stream) override;
  // Binary output goes through the blocks.
  void CollectEntries(std::vector<ResourceEntry*>& list,
                      std::vector<std::unique_ptr<ResourceEntry>>& transient) override;

  StringEntry* AddEntry(SymbolEntry* id, std::u16string text);
  StringEntry* InsertEntry(size_t row, const std::u16string& idName, std::u16string text);
  // The same, giving a name that has to be made again its old value.
  StringEntry* InsertEntry(size_t row, const std::u16string& idName, int32_t value, std::u16string text);
  // Takes the row out with its ID use.
  std::unique_ptr<TableEntry> TakeEntry(size_t row);
  // Gives the row another ID symbol (the old use is given back).
  void SetEntryId(size_t row, SymbolEntry* id);
  const std::u16string* TextOf(SymbolEntry* id) const;
  const std::u16string* FindText(SymbolEntry* id) const { return TextOf(id); }
  void SetTextFor(SymbolEntry* id, const std::u16string* text);
  void MergeFrom(StringTable& other);
  StringEntry* AddNewEntry();
  // The blocks for binary output, in the order of the first row of each.
  std::vector<std::unique_ptr<ResourceEntry>> BuildBlocks();
  StringEntry* EntryAt(size_t row) const { return static_cast<StringEntry*>(Row(row)); }

 private:
  std::map<const SymbolEntry*, StringEntry*> byId_;
};

class StringTableBlock : public ResourceEntry {
 public:
  StringTableBlock(uint32_t number, uint16_t language) : number_(number), language_(language) {}
  ResType GetEntryType() const override { return ResType::Number(6); }
  int32_t GetNumericName() const override { return static_cast<int32_t>(number_); }
  uint16_t GetLanguage() const override { return language_; }
  int64_t Serialise(BinaryBuffer& buffer) override;
  bool IsTransient() const override { return true; }

  std::array<const StringEntry*, 16> slots{};

 private:
  uint32_t number_;
  uint16_t language_;
};

// The 16 stored strings of a block (empty: no string); throws ReadPastEnd
// when the data ends early.
std::array<std::u16string, 16> ParseStringBlock(const uint8_t* data, size_t size);

// The document's string table of a language, or null.
StringTable* FindStringTable(uint32_t language);
// Reads one block into the table of the language in effect (made when that
// language has none); block numbers run 1..4096.
StringTable* LoadStringTableBlock(const uint8_t* data, size_t size, uint32_t blockNumber);

}  // namespace dlg
