// The ID symbol table: every name or number that identifies a resource, a
// dialog control or an item (menu, accelerator, string, toolbar button), the
// objects that use it, and the resource header written from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace dlg {

class TextStream;

// A small sorted set in one block: a symbol's uses are few (mostly one), and
// a tree node per use would cost more than the symbol itself.
template <class K>
class FlatSet {
 public:
  using const_iterator = typename std::vector<K>::const_iterator;
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  size_t count(const K& key) const {
    return std::binary_search(items_.begin(), items_.end(), key, std::less<K>()) ? 1 : 0;
  }
  void insert(const K& key) {
    auto it = std::lower_bound(items_.begin(), items_.end(), key, std::less<K>());
    if (it == items_.end() || *it != key) items_.insert(it, key);
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  size_t erase(const K& key) {
    auto it = std::lower_bound(items_.begin(), items_.end(), key, std::less<K>());
    if (it == items_.end() || *it != key) return 0;
    items_.erase(it);
    return 1;
  }

 private:
  std::vector<K> items_;
};

// A small sorted map in one block (see FlatSet); iteration is in key order.
template <class K, class V>
class FlatMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  iterator find(const K& key) {
    auto it = LowerBound(key);
    return it != items_.end() && it->first == key ? it : items_.end();
  }
  const_iterator find(const K& key) const { return const_cast<FlatMap*>(this)->find(key); }
  size_t count(const K& key) const { return find(key) != end() ? 1 : 0; }
  V& operator[](const K& key) {
    auto it = LowerBound(key);
    if (it == items_.end() || it->first != key) it = items_.insert(it, value_type(key, V()));
    return it->second;
  }
  iterator erase(iterator it) { return items_.erase(it); }

 private:
  iterator LowerBound(const K& key) {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const value_type& item, const K& k) { return std::less<K>()(item.first, k); });
  }
  std::vector<value_type> items_;
};

struct Symbol {
  bool readOnly = false;
  bool stringName = false;
  int32_t value = 0;
  FlatMap<uint32_t, FlatSet<uint32_t>> resourceUses;  // symbol kind -> languages
  FlatSet<const void*> dialogUses;
  // Further controls of a dialog that share this name with the one counted
  // in dialogUses (a script giving two controls one macro): each holds a
  // use, and the name goes with the last of them.
  FlatMap<const void*, int> dialogHolds;
  FlatMap<const void*, int> itemUses;
  bool InUse() const { return !resourceUses.empty() || !dialogUses.empty() || !itemUses.empty(); }
  bool HasResourceUse(uint32_t kind, uint32_t language) const;
};

// A by-name entry: its name is the map key.
using SymbolEntry = std::map<std::u16string, Symbol>::value_type;

// An ordinal and a string name spelt alike (101 and "101") are two
// resources to Windows. The one of them registered second is keyed by its
// name followed by this mark, a zero unit (a name read from a file ends at
// its zero); SymbolText leaves the mark out.
constexpr char16_t kTwinNameMark = u'\0';
inline std::u16string SymbolText(const SymbolEntry& e) {
  const std::u16string& key = e.first;
  return !key.empty() && key.back() == kTwinNameMark ? key.substr(0, key.size() - 1) : key;
}

class SymbolTable {
 public:
  SymbolTable() { Reset(); }

  void Reset();
  SymbolEntry* Find(std::u16string_view name);
  int32_t GetValue(std::u16string_view name);
  int32_t GetValueEx(std::u16string_view name, bool& stringName);
  bool IsStringName(std::u16string_view name);

  SymbolEntry* AddResourceSymbol(std::u16string_view name, uint32_t kind, bool stringName, int32_t value,
                                 uint32_t language);
  SymbolEntry* AddResourceSymbolDefault(std::u16string_view name, uint32_t kind, bool stringName);
  SymbolEntry* AddUniqueResourceSymbol(std::u16string_view base, uint32_t kind, int32_t value);
  void ReleaseResourceSymbol(std::u16string_view name, uint32_t kind, uint32_t language);
  bool IsUsedByResource(std::u16string_view name, uint32_t kind);
  bool ChangeResourceLanguage(std::u16string_view name, uint32_t kind, uint32_t oldLanguage);

  // valueGiven: the value is the one a script or a file gave the name, 0
  // included, and is kept as every compiler reads it; otherwise 0 asks for
  // the next free number.
  SymbolEntry* AddControlSymbol(std::u16string_view name, const void* dialog, int32_t value, bool valueGiven = false);
  bool IsUsedByDialog(std::u16string_view name, const void* dialog);
  // One more control of a dialog that already uses the name takes it too.
  void HoldControlSymbol(SymbolEntry* entry, const void* dialog);
  void ReleaseControlSymbol(std::u16string_view name, const void* dialog);
  // The control symbol stem1, stem2, ... of the lowest number the dialog
  // can take (AddControlSymbol with the value 0); null when none up to
  // 0x1FFFF can. *number gets the number.
  SymbolEntry* AddNumberedControlSymbol(const std::u16string& stem, const void* dialog, int* number = nullptr);

  SymbolEntry* AddItemSymbol(const std::u16string* name, const void* owner, int32_t value, bool valueGiven = false);
  SymbolEntry* AddItemSymbolAuto(std::u16string_view name, const void* owner);
  SymbolEntry* AddUniqueItemSymbol(std::u16string_view base, const void* owner);
  SymbolEntry* AddUniqueCommandSymbol(std::u16string_view base, const void* owner);
  SymbolEntry* FindOwnedBy(std::u16string_view name, const void* owner);
  int UseCountByOwner(std::u16string_view name, const void* owner);
  void ReleaseItemSymbol(std::u16string_view name, const void* owner);

  bool ChangeValue(std::u16string_view name, int32_t newValue);
  SymbolEntry* GetIdcStatic() { return idcStatic_; }
  void WriteHeader(TextStream& stream);
  // The symbols the resource header defines, in the order WriteHeader
  // writes them, and the IDC_STATIC block it starts with.
  std::vector<std::pair<std::u16string, int32_t>> HeaderRows();
  static std::u16string StaticBlock(bool asmForm);

  uint16_t NextResourceId() const { return nextResourceId_; }
  uint16_t NextControlId() const { return nextControlId_; }
  // Bumped by every value change; holders compare it to their cached value.
  uint64_t Generation() const { return generation_; }
  const std::map<std::u16string, Symbol>& ByName() const { return byName_; }
  const std::map<int32_t, Symbol>& ByValue() const { return byValue_; }

  // Tells whether a name is a read-only macro (the script reader's macro
  // table installs it).
  std::function<bool(std::u16string_view)> isReadOnlyMacro;
  // The number such a macro stands for, when its text is a plain number
  // (windows.h's IDOK is 1): a control given that name takes it, as every
  // compiler of the script does.
  std::function<bool(std::u16string_view, int32_t&)> readOnlyMacroValue;

 private:
  SymbolEntry* Insert(std::u16string_view name, const Symbol& symbol);
  std::u16string NumberKey(std::u16string_view name);
  void DropIfUnused(std::u16string_view name, int32_t value, bool dropValue);
  void ReleaseCommon(std::u16string_view name, bool control, const std::function<void(Symbol&)>& remove);
  bool ReadOnlyFromMacros(std::u16string_view name) const;
  int32_t FirstFreeCommandValue() const;
  uint16_t LargestValueAsControlId() const;

  std::map<int32_t, Symbol> byValue_;
  std::map<std::u16string, Symbol> byName_;
  // Dropped by-name entries, kept until Reset: objects may still point at them.
  std::vector<std::map<std::u16string, Symbol>::node_type> retired_;
  uint16_t nextResourceId_ = 100;
  uint16_t nextControlId_ = 1000;
  SymbolEntry* idcStatic_ = nullptr;
  uint64_t generation_ = 0;
  // Bumped by every change of the table but a control name's addition; the
  // numbers AddNumberedControlSymbol starts from hold while it stays.
  uint64_t changes_ = 0, numberedAt_ = 0;
  std::map<std::pair<const void*, std::u16string>, int> numberedFrom_;
};

SymbolTable& GetSymbolTable();

// The language resources take while they are loaded (LANGUAGE statements,
// binary readers) and the one chosen for new resources.
uint32_t& LanguageInEffect();
uint32_t& NewResourceLanguage();
// Whether the script's LANGUAGE statement in effect gave the primary
// language as a number (false outside a script's reading).
bool& LanguageGivenByNumber();

// Keeps the language in effect and how it was given together, restoring
// both when it ends: a LANGUAGE statement inside a resource applies to
// that resource only.
class LanguageScope {
 public:
  LanguageScope() : saved_(LanguageInEffect()), savedByNumber_(LanguageGivenByNumber()) {}
  ~LanguageScope() {
    LanguageInEffect() = saved_;
    LanguageGivenByNumber() = savedByNumber_;
  }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  uint32_t saved_;
  bool savedByNumber_;
};

// A symbol's value as its header defines it: negative values signed
// (-5, not 4294967291), every compiler reading either as the same ID.
std::u16string HeaderValueText(int32_t value);

// 0 identifier, 1 number up to 65535, 2 larger number, 3 invalid, 4 invalid
// because of an at sign, grave accent, blank, tab, CR or LF.
int ClassifyIdText(std::u16string_view text);
void ReportIdTextError(int idClass);

// The holder through which ID-bearing objects refer to their symbol.
class SymbolicId {
 public:
  virtual ~SymbolicId() = default;
  virtual std::u16string GetName() const { return symbol_ ? SymbolText(*symbol_) : std::u16string(); }
  virtual SymbolEntry* GetSymbol() const { return symbol_; }
  virtual void SetSymbol(SymbolEntry* entry) {
    symbol_ = entry;
    cacheValid_ = false;
  }
  int32_t GetValue() const;

 private:
  SymbolEntry* symbol_ = nullptr;
  mutable int32_t cached_ = 0;
  mutable bool cacheValid_ = false;
  mutable uint64_t generation_ = 0;
};

}  // namespace dlg
