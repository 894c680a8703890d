/*
 * Keeps a string table as rows of ID and text, and converts between those rows and binary blocks
 * of sixteen strings. Loading runs from LoadStringTableBlock through ParseStringBlock into
 * AddEntry, filling the table of the language in effect; saving runs from CollectEntries through
 * BuildBlocks to StringTableBlock::Serialise. The rows own the entries, while byId_ is only an
 * index from symbol to entry, so code that adds, removes or renumbers a row must keep both in
 * step. IDs come from the shared symbol table, where they are registered with the string table as
 * owner.
 */
#include "dlgsmith/kinds/stringtable.h"

#include <algorithm>

#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

StringTable::~StringTable() = default;

// Uses the symbol as given and registers nothing in the symbol table. The raw pointer is taken
// before ownership moves to the rows, because byId_ and the caller still need it afterwards.
StringEntry* StringTable::AddEntry(SymbolEntry* id, std::u16string text) {
  auto entry = std::make_unique<StringEntry>();
  entry->SetSymbol(id);
  entry->SetText(std::move(text));
  StringEntry* raw = entry.get();
  byId_[id] = raw;
  AddRow(std::move(entry));
  return raw;
}

StringEntry* StringTable::InsertEntry(size_t row, const std::u16string& idName, std::u16string text) {
  SymbolEntry* id = GetSymbolTable().AddItemSymbol(&idName, this, 0);
  auto entry = std::make_unique<StringEntry>();
  entry->SetSymbol(id);
  entry->SetText(std::move(text));
  StringEntry* raw = entry.get();
  byId_[id] = raw;
  InsertRow(row, std::move(entry));
  return raw;
}

StringEntry* StringTable::InsertEntry(size_t row, const std::u16string& idName, int32_t value, std::u16string text) {
  // Zero means that no value was given, so the overload that takes only a name handles it.
  if (value == 0) return InsertEntry(row, idName, std::move(text));
  SymbolEntry* id = GetSymbolTable().AddItemSymbol(&idName, this, value);
  auto entry = std::make_unique<StringEntry>();
  entry->SetSymbol(id);
  entry->SetText(std::move(text));
  StringEntry* raw = entry.get();
  byId_[id] = raw;
  InsertRow(row, std::move(entry));
  return raw;
}

std::unique_ptr<TableEntry> StringTable::TakeEntry(size_t row) {
  if (row >= rows_.size()) return nullptr;
  auto it = byId_.find(rows_[row]->GetSymbol());
  // The index entry goes only if it points at this very row; another row with the same symbol may
  // have replaced it and must stay findable.
  if (it != byId_.end() && it->second == rows_[row].get()) byId_.erase(it);
  return TakeRow(row);
}

void StringTable::SetEntryId(size_t row, SymbolEntry* id) {
  if (row >= rows_.size()) return;
  StringEntry* entry = EntryAt(row);
  auto it = byId_.find(entry->GetSymbol());
  if (it != byId_.end() && it->second == entry) byId_.erase(it);
  if (SymbolEntry* old = entry->GetSymbol()) {
    // The name is copied and the entry's symbol cleared before the release, so that neither
    // depends on the old symbol once its use is given back.
    std::u16string name = old->first;
    entry->SetSymbol(nullptr);
    GetSymbolTable().ReleaseItemSymbol(name, this);
  }
  entry->SetSymbol(id);
  if (id) byId_[id] = entry;
}

// The pointer leads into the entry itself, so it must not be kept after the entry is removed; null
// means that no row has this ID.
const std::u16string* StringTable::TextOf(SymbolEntry* id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &it->second->GetText();
}

void StringTable::SetTextFor(SymbolEntry* id, const std::u16string* text) {
  if (!text) return;
  auto it = byId_.find(id);
  if (it != byId_.end())
    it->second->SetText(*text);
  else
    AddEntry(id, *text);
}

// Empties the other table row by row. A row without a name, or with a name this table already
// uses, is dropped, so the text already here wins over the incoming one.
void StringTable::MergeFrom(StringTable& other) {
  SymbolTable& table = GetSymbolTable();
  while (other.RowCount() > 0) {
    std::unique_ptr<TableEntry> row = other.TakeRow(0);
    auto* entry = static_cast<StringEntry*>(row.get());
    std::u16string name = entry->GetName();
    if (name.empty() || table.UseCountByOwner(name, this) != 0) continue;
    entry->SetSymbol(table.AddItemSymbolAuto(name, this));
    byId_[entry->GetSymbol()] = entry;
    AddRow(std::move(row));
  }
  // TakeRow bypasses the index, so until this point it still held pointers to entries that were
  // moved or destroyed.
  other.byId_.clear();
}

StringEntry* StringTable::AddNewEntry() {
  SymbolEntry* id = GetSymbolTable().AddUniqueItemSymbol(u"IDS_STRING1", this);
  return AddEntry(id, GetUiString(883));
}

std::u16string StringTooLongMessage(const std::u16string& id, size_t length) {
  return u"The string " + id + u" is " + FormatUnsigned(static_cast<uint32_t>(length)) +
         u" characters long: a string table holds strings of at most 65535 characters.";
}

// Groups rows by ID in the order their blocks first appear, not sorted by number. ID 19 gives
// index 1 and slot 3, in the block numbered 2. The slots borrow the table's entries, so the rows
// must outlive the blocks.
std::vector<std::unique_ptr<ResourceEntry>> StringTable::BuildBlocks() {
  SyncFromListView();
  std::vector<std::unique_ptr<ResourceEntry>> blocks;
  std::vector<bool> done(4096, false);
  for (size_t i = 0; i < rows_.size(); ++i) {
    // IDs are 16-bit: the block index stays below 4096.
    uint16_t id = static_cast<uint16_t>(rows_[i]->GetValue());
    uint32_t index = id / 16u;
    if (done[index]) continue;
    done[index] = true;
    auto block = std::make_unique<StringTableBlock>(index + 1, static_cast<uint16_t>(language));
    block->codePage = codePage;  // its strings' code page is the table's
    block->slots[id % 16] = EntryAt(i);
    int taken = 1;
    // Rows before i need no second look: one with this index would have marked the block done.
    // Sixteen rows fill a block, which ends the search early.
    for (size_t j = i + 1; j < rows_.size() && taken < 16; ++j) {
      uint16_t other = static_cast<uint16_t>(rows_[j]->GetValue());
      if (other / 16u != index) continue;
      block->slots[other % 16] = EntryAt(j);
      ++taken;
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The list gets plain pointers and transient the ownership, so transient must live as long as the
// list is used.
void StringTable::CollectEntries(std::vector<ResourceEntry*>& list,
                                 std::vector<std::unique_ptr<ResourceEntry>>& transient) {
  for (auto& block : BuildBlocks()) {
    list.push_back(block.get());
    transient.push_back(std::move(block));
  }
}

int64_t StringTableBlock::Serialise(BinaryBuffer& b) {
  for (const StringEntry* entry : slots) {
    if (!entry) {
      // A slot without an entry still takes a zero length word, since a string's position in the
      // block is what gives its ID.
      b.PutWord(0);
      continue;
    }
    std::u16string text = ResourceTextOf(entry->GetText(), entry->IsWide());
    // The length is one word: a longer string cannot be stored, and one
    // cut short would lose its end.
    if (text.size() > kMaxStringLength) {
      LogEntry(kLogError, StringTooLongMessage(entry->GetName(), text.size()));
      // Strings before this one are already in the buffer, so after -1 its contents are
      // incomplete.
      return -1;
    }
    b.PutWord(static_cast<uint16_t>(text.size()));
    b.PutText(text, false);
  }
  b.AlignDword();
  return 0;
}

std::vector<uint16_t> StringTable::StringIds() const {
  std::vector<uint16_t> ids;
  ids.reserve(rows_.size());
  for (const auto& row : rows_) ids.push_back(static_cast<uint16_t>(row->GetValue()));
  return ids;
}

void StringTable::WriteScript(TextStream& s) {
  SyncFromListView();
  WriteText(s, GetKeyword());
  WriteBegin(s);
  for (size_t i = 0; i < rows_.size(); ++i) {
    WriteNewLine(s);
    WritePadded(s, rows_[i]->GetName(), 30);
    WriteScriptString(s, EntryAt(i)->GetText(), EntryAt(i)->IsWide());
  }
  WriteEnd(s);
}

std::array<std::u16string, 16> ParseStringBlock(const uint8_t* data, size_t size) {
  BinaryReader reader(data, size);
  std::array<std::u16string, 16> texts;
  // A zero length leaves the string empty, so an unused slot and an empty string look the same
  // from here on.
  for (auto& text : texts) {
    uint16_t n = reader.ReadWord();
    if (n) text = reader.ReadCountedString(n);
  }
  return texts;
}

StringTable* FindStringTable(uint32_t language) {
  // The string tables lie in the one run of type 6 of the resource order,
  // found by a search in the order: a .res of many string blocks looks its
  // table up once per block.
  constexpr uint32_t kStringType = 6;
  return static_cast<StringTable*>(GetDocument().FindOfType(kStringType, [&](const Resource& r) {
    return r.GetKind() == kKindStringTable && r.language == language;
  }));
}

// Parsing comes before the table is looked up or created, so an exception there leaves the
// document unchanged.
StringTable* LoadStringTableBlock(const uint8_t* data, size_t size, uint32_t blockNumber) {
  // Block 4096 is the last whose IDs fit in 16 bits: 4095 * 16 + 15 is 65535.
  if (blockNumber < 1 || blockNumber > 4096) throw ReadPastEnd{};
  std::array<std::u16string, 16> texts = ParseStringBlock(data, size);
  StringTable* table = FindStringTable(LanguageInEffect());
  if (!table) {
    auto made = std::make_unique<StringTable>();
    table = static_cast<StringTable*>(AddResourceToDocument(std::move(made), false));
    if (!table) return nullptr;
  }
  // A block whose strings are all empty is still a resource (a script gave
  // it an empty string): it is kept as one empty string at its first ID,
  // which gives the same block back.
  const bool allEmpty =
      std::all_of(texts.begin(), texts.end(), [](const std::u16string& t) { return t.empty(); });
  for (uint32_t i = 0; i < 16; ++i) {
    if (texts[i].empty() && !(allEmpty && i == 0)) continue;
    // Reverses the split in BuildBlocks: block 2 with i = 3 gives ID 19.
    int32_t id = static_cast<int32_t>((blockNumber - 1) * 16 + i);
    SymbolEntry* symbol = GetSymbolTable().AddItemSymbol(nullptr, table, id);
    // Rows hold the text in escaped form; Serialise turns it back through ResourceTextOf.
    table->AddEntry(symbol, EscapeText(texts[i]));
  }
  return table;
}

}  // namespace dlg
