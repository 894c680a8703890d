#include "dlgsmith/model/symbols.h"

#include <iterator>
#include <vector>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

bool StartsNumeric(std::u16string_view name) {
  return !name.empty() && (name[0] == u'-' || (name[0] >= u'0' && name[0] <= u'9'));
}

bool StartsWithDigit(std::u16string_view name) { return !name.empty() && name[0] >= u'0' && name[0] <= u'9'; }

// The number a name spells: decimal, or hexadecimal after 0x; cut to 16 bits.
int32_t SpelledNumber(std::u16string_view name) {
  uint32_t value = 0;
  if (name.size() > 2 && name[0] == u'0' && (name[1] == u'x' || name[1] == u'X')) {
    for (size_t i = 2; i < name.size(); ++i) {
      char16_t c = name[i];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
              : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0) break;
      value = value * 16 + d;
    }
  } else {
    value = static_cast<uint32_t>(ParseInt(name));
  }
  return static_cast<int32_t>(value & 0xFFFF);
}

std::u16string CutTrailingDigits(std::u16string_view base) {
  size_t n = base.size();
  while (n > 0 && base[n - 1] >= u'0' && base[n - 1] <= u'9') --n;
  return std::u16string(base.substr(0, n));
}

}  // namespace

bool Symbol::HasResourceUse(uint32_t kind, uint32_t language) const {
  auto it = resourceUses.find(kind);
  return it != resourceUses.end() && it->second.count(language) != 0;
}

SymbolTable& GetSymbolTable() {
  static SymbolTable table;
  return table;
}

uint32_t& LanguageInEffect() {
  static uint32_t language = 0x0409;
  return language;
}

bool& LanguageGivenByNumber() {
  static bool byNumber = false;
  return byNumber;
}

uint32_t& NewResourceLanguage() {
  static uint32_t language = 0x0409;
  return language;
}

bool SymbolTable::ReadOnlyFromMacros(std::u16string_view name) const {
  return isReadOnlyMacro && isReadOnlyMacro(name);
}

void SymbolTable::Reset() {
  ++changes_;
  byValue_.clear();
  byName_.clear();
  retired_.clear();
  nextResourceId_ = 100;
  nextControlId_ = 1000;
  Symbol rcInvoked;
  byName_.emplace(u"RC_INVOKED", rcInvoked);
  Symbol idcStatic;
  idcStatic.readOnly = true;
  idcStatic.value = -1;
  byValue_.emplace(-1, idcStatic);
  idcStatic_ = &*byName_.emplace(u"IDC_STATIC", idcStatic).first;
  ++generation_;
}

SymbolEntry* SymbolTable::Find(std::u16string_view name) {
  auto it = byName_.find(std::u16string(name));
  return it == byName_.end() ? nullptr : &*it;
}

int32_t SymbolTable::GetValue(std::u16string_view name) {
  SymbolEntry* e = Find(name);
  return e ? e->second.value : 0;
}

int32_t SymbolTable::GetValueEx(std::u16string_view name, bool& stringName) {
  SymbolEntry* e = Find(name);
  if (!e) return 0;
  stringName = e->second.stringName;
  return e->second.value;
}

bool SymbolTable::IsStringName(std::u16string_view name) {
  SymbolEntry* e = Find(name);
  return e && e->second.stringName;
}

SymbolEntry* SymbolTable::Insert(std::u16string_view name, const Symbol& symbol) {
  return &*byName_.insert_or_assign(std::u16string(name), symbol).first;
}

SymbolEntry* SymbolTable::AddResourceSymbol(std::u16string_view name, uint32_t kind, bool stringName,
                                            int32_t value, uint32_t language) {
  ++changes_;
  if (stringName) value = 0;
  // A number or a macro spelt like a string name already known (or the
  // other way round: "IDC_GO" beside IDC_GO, "IDC_STATIC" beside 65535) is
  // another name: the one that comes second takes the twin key, and the
  // macro keeps its number.
  if (!name.empty() && name.back() != kTwinNameMark) {
    SymbolEntry* known = Find(name);
    if (known && known->second.stringName != stringName) {
      std::u16string twin(name);
      twin += kTwinNameMark;
      const int32_t number = StartsWithDigit(name) ? SpelledNumber(name) : known->second.value;
      return AddResourceSymbol(twin, kind, stringName, stringName ? 0 : (value != 0 ? value : number), language);
    }
  }
  if (SymbolEntry* known = Find(name)) {
    Symbol& sym = known->second;
    auto valueEntry = sym.stringName ? byValue_.end() : byValue_.find(sym.value);
    if (valueEntry != byValue_.end()) {
      if (valueEntry->second.HasResourceUse(kind, language)) return nullptr;
      valueEntry->second.resourceUses[kind].insert(language);
      sym.resourceUses[kind].insert(language);
      return known;
    }
    if (!sym.stringName || sym.HasResourceUse(kind, language)) return nullptr;
    sym.resourceUses[kind].insert(language);
    return known;
  }

  std::u16string finalName(name);
  const bool twin = !name.empty() && name.back() == kTwinNameMark;
  if (!stringName && StartsWithDigit(name) && !twin) value = SpelledNumber(name);
  bool haveValueEntry = false;
  if (!stringName && value != 0) {
    auto it = byValue_.find(value);
    if (it != byValue_.end()) {
      if (it->second.HasResourceUse(kind, language)) {
        value = 0;
      } else {
        it->second.resourceUses[kind].insert(language);
        haveValueEntry = true;
      }
    }
  }
  if (!stringName && value == 0 && !twin) {
    bool fromName = StartsNumeric(name);
    int32_t candidate = fromName ? ParseInt(name) : nextResourceId_;
    for (int tries = 0; tries <= 0x10000; ++tries) {
      if (tries > 0) candidate = nextResourceId_;
      ++nextResourceId_;
      if (byValue_.find(candidate) == byValue_.end()) break;
    }
    value = candidate;
    if (StartsWithDigit(name)) finalName = FormatInt(value);
    if (Find(finalName)) return nullptr;  // the number is known under that text already
  }

  Symbol sym;
  sym.readOnly = ReadOnlyFromMacros(finalName);
  sym.stringName = stringName;
  sym.value = value;
  sym.resourceUses[kind].insert(language);
  SymbolEntry* entry = Insert(finalName, sym);
  if (!stringName) {
    if (!haveValueEntry) {
      Symbol v = sym;
      byValue_.insert_or_assign(value, v);
    }
    if (value > nextResourceId_ && value < 1000) nextResourceId_ = static_cast<uint16_t>(value + 1);
  }
  return entry;
}

SymbolEntry* SymbolTable::AddResourceSymbolDefault(std::u16string_view name, uint32_t kind, bool stringName) {
  return AddResourceSymbol(name, kind, stringName, 0, LanguageInEffect());
}

SymbolEntry* SymbolTable::AddUniqueResourceSymbol(std::u16string_view base, uint32_t kind, int32_t value) {
  std::u16string stem = CutTrailingDigits(base);
  for (uint32_t suffix = 1;; ++suffix) {
    std::u16string name = stem + FormatUnsigned(suffix);
    if (!Find(name)) return AddResourceSymbol(name, kind, false, value, LanguageInEffect());
  }
}

void SymbolTable::DropIfUnused(std::u16string_view name, int32_t value, bool dropValue) {
  auto nameIt = byName_.find(std::u16string(name));
  if (nameIt == byName_.end()) return;
  auto valueIt = nameIt->second.stringName ? byValue_.end() : byValue_.find(value);
  if (dropValue && valueIt != byValue_.end() && !valueIt->second.InUse()) byValue_.erase(valueIt);
  // A name goes only with its own last use: other holders of the name (a
  // control and a menu item both named 0, say) keep it, whatever became of
  // the value entry.
  if (nameIt->second.InUse()) return;
  // Holders point at entries: a dropped entry leaves the lookup but stays
  // in memory until the table is reset with the document, so an object that
  // still refers to it (whatever the order in which objects are deleted)
  // never reads freed memory.
  retired_.push_back(byName_.extract(nameIt));
}

void SymbolTable::ReleaseResourceSymbol(std::u16string_view name, uint32_t kind, uint32_t language) {
  ++changes_;
  SymbolEntry* e = Find(name);
  if (!e) return;
  auto removeUse = [&](Symbol& s) {
    auto it = s.resourceUses.find(kind);
    if (it == s.resourceUses.end()) return;
    it->second.erase(language);
    if (it->second.empty()) s.resourceUses.erase(it);
  };
  Symbol& sym = e->second;
  removeUse(sym);
  if (!sym.stringName) {
    auto v = byValue_.find(sym.value);
    if (v != byValue_.end()) removeUse(v->second);
  }
  if (e == idcStatic_ || sym.readOnly) return;
  DropIfUnused(name, sym.value, true);
}

bool SymbolTable::IsUsedByResource(std::u16string_view name, uint32_t kind) {
  SymbolEntry* e = Find(name);
  if (!e || e->second.stringName) return false;
  uint32_t language = NewResourceLanguage();
  if (e->second.HasResourceUse(kind, language)) return true;
  auto v = byValue_.find(e->second.value);
  return v != byValue_.end() && v->second.HasResourceUse(kind, language);
}

bool SymbolTable::ChangeResourceLanguage(std::u16string_view name, uint32_t kind, uint32_t oldLanguage) {
  ++changes_;
  SymbolEntry* e = Find(name);
  if (!e) return false;
  uint32_t chosen = NewResourceLanguage();
  auto move = [&](Symbol& s) {
    auto it = s.resourceUses.find(kind);
    if (it != s.resourceUses.end()) it->second.erase(oldLanguage);
    s.resourceUses[kind].insert(chosen);
  };
  if (!e->second.stringName) {
    auto v = byValue_.find(e->second.value);
    if (v == byValue_.end()) return false;
    move(v->second);
  }
  move(e->second);
  return true;
}

SymbolEntry* SymbolTable::AddControlSymbol(std::u16string_view spelt, const void* dialog, int32_t value,
                                           bool valueGiven) {
  const std::u16string name = NumberKey(spelt);
  SymbolEntry* known = Find(name);
  if (known) {
    if (known->second.value == -1) return known;
    if (known->second.dialogUses.count(dialog)) return nullptr;
    value = known->second.value;
  }
  if (StartsNumeric(name)) {
    // A number is its own value, also when an item or a resource made the
    // name known first: name and value entry must agree.
    value = ParseInt(name);
  } else if (!known && value == 0 && ReadOnlyFromMacros(name) && readOnlyMacroValue &&
             readOnlyMacroValue(name, value)) {
    // A header's name (IDOK, IDCANCEL) means its header's number on every
    // road; like a number, it may repeat within a dialog.
  } else if (valueGiven) {
    // A value the script gave (a macro of 0, or one another name of the
    // dialog has too) is what every compiler writes: like a number, it may
    // repeat within a dialog and is never replaced by a new one.
  } else if (value != 0) {
    auto v = byValue_.find(value);
    if (v != byValue_.end() && v->second.dialogUses.count(dialog)) return nullptr;
  } else {
    for (int tries = 0; tries <= 0x10000; ++tries) {
      int32_t candidate = nextControlId_++;
      auto v = byValue_.find(candidate);
      if (v == byValue_.end() || !v->second.dialogUses.count(dialog)) {
        value = candidate;
        break;
      }
    }
  }
  Symbol& valueEntry = byValue_[value];
  valueEntry.value = value;
  valueEntry.dialogUses.insert(dialog);
  if (!known) {
    Symbol sym;
    sym.readOnly = ReadOnlyFromMacros(name);
    sym.value = value;
    known = Insert(name, sym);
  }
  known->second.dialogUses.insert(dialog);
  return known;
}

bool SymbolTable::IsUsedByDialog(std::u16string_view name, const void* dialog) {
  SymbolEntry* e = Find(name);
  if (!e) return false;
  auto v = byValue_.find(e->second.value);
  return v != byValue_.end() && v->second.dialogUses.count(dialog) != 0;
}

void SymbolTable::HoldControlSymbol(SymbolEntry* entry, const void* dialog) {
  ++changes_;
  ++entry->second.dialogHolds[dialog];
}

SymbolEntry* SymbolTable::AddNumberedControlSymbol(const std::u16string& stem, const void* dialog, int* number) {
  // A name AddControlSymbol refuses stays refused while only more control
  // names are added (each is then known, or used by the dialog); any other
  // change of the table (a release, a value, another kind of name) may free
  // one. So the search starts at the stem's last number while the table has
  // seen nothing else since: placing or pasting many controls of one kind
  // does not try every number taken before.
  if (numberedAt_ != changes_) {
    numberedFrom_.clear();
    numberedAt_ = changes_;
  }
  int& from = numberedFrom_[{dialog, stem}];
  for (int k = std::max(from, 1); k < 0x20000; ++k) {
    if (SymbolEntry* e = AddControlSymbol(stem + FormatInt(k), dialog, 0)) {
      from = k;
      if (number) *number = k;
      return e;
    }
  }
  return nullptr;
}

void SymbolTable::ReleaseCommon(std::u16string_view name, bool control, const std::function<void(Symbol&)>& remove) {
  SymbolEntry* e = Find(name);
  if (!e) return;
  Symbol& sym = e->second;
  int32_t value = sym.value;
  if (e == idcStatic_ || value == -1) return;
  remove(sym);
  auto v = byValue_.find(value);
  bool droppedValue = false;
  if (v != byValue_.end()) {
    remove(v->second);
    droppedValue = !v->second.InUse();
  }
  // A header's name (IDOK) stays known with its value; only the use goes,
  // so that the control deleted, cut or undone comes back under it.
  if (sym.readOnly) return;
  DropIfUnused(name, value, true);
  if (control && droppedValue) nextControlId_ = LargestValueAsControlId();
}

// The largest value left, taken as a 16-bit number, but at least 1000.
// Negative values (IDC_STATIC and its like) would wrap the counter to 65535
// and are skipped. The values 0..65535 are their own 16-bit numbers, so the
// largest of them is the last one below 65536; only the few larger values
// have to be looked at one by one. Releases run once per control when a
// document goes, so a walk over the whole map here would cost a quadratic
// time in the number of symbols.
uint16_t SymbolTable::LargestValueAsControlId() const {
  int32_t largest = 0;
  auto above = byValue_.lower_bound(0x10000);
  if (above != byValue_.begin()) {
    int32_t below = std::prev(above)->first;
    if (below > 0) largest = below;
  }
  for (; above != byValue_.end(); ++above) {
    int32_t low = static_cast<uint16_t>(above->first);
    if (low > largest) largest = low;
  }
  return static_cast<uint16_t>(largest < 1000 ? 1000 : largest);
}

void SymbolTable::ReleaseControlSymbol(std::u16string_view name, const void* dialog) {
  ++changes_;
  // A control sharing the name with others of its dialog gives back its
  // hold; the dialog's use stays with them.
  if (SymbolEntry* e = Find(name)) {
    auto hold = e->second.dialogHolds.find(dialog);
    if (hold != e->second.dialogHolds.end()) {
      if (--hold->second <= 0) e->second.dialogHolds.erase(hold);
      return;
    }
  }
  ReleaseCommon(name, true, [dialog](Symbol& s) { s.dialogUses.erase(dialog); });
}

// A number or a macro that a string name spelt alike holds already ("123"
// DIALOG, "IDC_GO" MENU) is another symbol: it takes the twin key.
std::u16string SymbolTable::NumberKey(std::u16string_view name) {
  std::u16string key(name);
  if (!name.empty() && name.back() != kTwinNameMark) {
    SymbolEntry* known = Find(name);
    if (known && known->second.stringName) key += kTwinNameMark;
  }
  return key;
}

SymbolEntry* SymbolTable::AddItemSymbol(const std::u16string* namePtr, const void* owner, int32_t value,
                                        bool valueGiven) {
  ++changes_;
  std::u16string name = NumberKey(namePtr ? *namePtr : FormatInt(value));
  SymbolEntry* known = Find(name);
  if (StartsNumeric(name)) {
    value = ParseInt(name);
  } else if (value == 0 && !valueGiven) {
    return AddItemSymbolAuto(name, owner);
  } else if (known) {
    value = known->second.value;
  }
  Symbol& valueEntry = byValue_[value];
  valueEntry.value = value;
  ++valueEntry.itemUses[owner];
  if (!known) {
    Symbol sym;
    sym.readOnly = ReadOnlyFromMacros(name);
    sym.value = value;
    known = Insert(name, sym);
  }
  ++known->second.itemUses[owner];
  return known;
}

// A new command ID must not be one that any object of the document uses
// already: an accelerator or a toolbar button sharing a menu item's number
// would send that item's command. The first value from 40000 up that has no
// value entry at all is taken.
int32_t SymbolTable::FirstFreeCommandValue() const {
  int32_t value = 40000;
  for (auto it = byValue_.lower_bound(value); it != byValue_.end() && it->first == value; ++it) ++value;
  return value;
}

SymbolEntry* SymbolTable::AddItemSymbolAuto(std::u16string_view name, const void* owner) {
  SymbolEntry* known = Find(name);
  int32_t value = 0;
  if (known && known->second.value != 0) {
    value = static_cast<uint16_t>(known->second.value);
  } else {
    value = FirstFreeCommandValue();
  }
  std::u16string n(name);
  return AddItemSymbol(&n, owner, value);
}

SymbolEntry* SymbolTable::AddUniqueItemSymbol(std::u16string_view base, const void* owner) {
  std::u16string stem = CutTrailingDigits(base);
  for (uint32_t suffix = 1;; ++suffix) {
    std::u16string name = stem + FormatUnsigned(suffix);
    SymbolEntry* e = Find(name);
    if (!e || e->second.value == 0) return AddItemSymbolAuto(name, owner);
  }
}

SymbolEntry* SymbolTable::AddUniqueCommandSymbol(std::u16string_view base, const void* owner) {
  std::u16string stem = CutTrailingDigits(base);
  std::u16string name;
  for (uint32_t suffix = 1;; ++suffix) {
    name = stem + FormatUnsigned(suffix);
    SymbolEntry* e = Find(name);
    if (!e || e->second.value == 0) break;
  }
  int32_t value = FirstFreeCommandValue();
  if (stem.empty()) name = FormatInt(value);
  return AddItemSymbol(&name, owner, value);
}

SymbolEntry* SymbolTable::FindOwnedBy(std::u16string_view name, const void* owner) {
  SymbolEntry* e = Find(name);
  return e && e->second.itemUses.count(owner) ? e : nullptr;
}

int SymbolTable::UseCountByOwner(std::u16string_view name, const void* owner) {
  SymbolEntry* e = Find(name);
  if (!e) return 0;
  auto v = byValue_.find(e->second.value);
  if (v == byValue_.end()) return 0;
  auto it = v->second.itemUses.find(owner);
  return it == v->second.itemUses.end() ? 0 : it->second;
}

void SymbolTable::ReleaseItemSymbol(std::u16string_view name, const void* owner) {
  ++changes_;
  ReleaseCommon(name, false, [owner](Symbol& s) {
    auto it = s.itemUses.find(owner);
    if (it != s.itemUses.end() && --it->second <= 0) s.itemUses.erase(it);
  });
}

bool SymbolTable::ChangeValue(std::u16string_view name, int32_t newValue) {
  ++changes_;
  SymbolEntry* e = Find(name);
  if (!e) return false;
  Symbol& sym = e->second;
  if (sym.value == newValue) return true;
  auto target = byValue_.find(newValue);
  if (target != byValue_.end()) {
    for (const auto& [kind, langs] : sym.resourceUses)
      for (uint32_t l : langs)
        if (target->second.HasResourceUse(kind, l)) return false;
    for (const void* d : sym.dialogUses)
      if (target->second.dialogUses.count(d)) return false;
    for (const auto& [kind, langs] : sym.resourceUses) target->second.resourceUses[kind].insert(langs.begin(), langs.end());
    target->second.dialogUses.insert(sym.dialogUses.begin(), sym.dialogUses.end());
    for (const auto& [owner, count] : sym.itemUses) target->second.itemUses[owner] += count;
  } else {
    Symbol v = sym;
    v.value = newValue;
    byValue_.emplace(newValue, v);
  }
  // Remove this name's uses from the old value entry.
  auto old = byValue_.find(sym.value);
  if (old != byValue_.end() && !sym.stringName) {
    Symbol& o = old->second;
    for (const auto& [kind, langs] : sym.resourceUses) {
      auto it = o.resourceUses.find(kind);
      if (it == o.resourceUses.end()) continue;
      for (uint32_t l : langs) it->second.erase(l);
      if (it->second.empty()) o.resourceUses.erase(it);
    }
    for (const void* d : sym.dialogUses) o.dialogUses.erase(d);
    for (const auto& [owner, count] : sym.itemUses) {
      auto it = o.itemUses.find(owner);
      if (it != o.itemUses.end() && (it->second -= count) <= 0) o.itemUses.erase(it);
    }
    if (!o.InUse() && old->first != -1) byValue_.erase(old);
  }
  sym.value = newValue;
  ++generation_;
  return true;
}

std::u16string SymbolTable::StaticBlock(bool asmForm) {
  return asmForm ? u"IDC_STATIC equ -1\r\n" : u"#ifndef IDC_STATIC\r\n#define IDC_STATIC (-1)\r\n#endif\r\n";
}

std::vector<std::pair<std::u16string, int32_t>> SymbolTable::HeaderRows() {
  std::vector<const SymbolEntry*> rows;
  for (const SymbolEntry& e : byName_) {
    // A name of value 0 is defined when something uses it (a macro of 0
    // the script gave an ID); unused, it is a placeholder (RC_INVOKED).
    if (StartsNumeric(e.first) || e.second.readOnly || e.second.stringName) continue;
    if (e.second.value == 0 && !e.second.InUse()) continue;
    rows.push_back(&e);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SymbolEntry* a, const SymbolEntry* b) { return a->second.value < b->second.value; });
  std::vector<std::pair<std::u16string, int32_t>> out;
  out.reserve(rows.size());
  // A macro twinned with a string name spelt alike is defined by its own text.
  for (const SymbolEntry* e : rows) out.emplace_back(SymbolText(*e), e->second.value);
  return out;
}

void SymbolTable::WriteHeader(TextStream& s) {
  bool asmForm = GetSettings().Has(kOptAsmDefine);
  WriteText(s, StaticBlock(asmForm));
  WriteText(s, u"\r\n");
  for (const auto& [name, value] : HeaderRows()) {
    if (asmForm) {
      WritePadded(s, name, 39);
      WriteText(s, u" equ ");
    } else {
      WriteText(s, u"#define ");
      WritePadded(s, name, 40);
    }
    WriteText(s, asmForm ? FormatInt(value) : HeaderValueText(value));
    WriteText(s, u"\r\n");
  }
}

std::u16string HeaderValueText(int32_t value) {
  // A negative value in parentheses, as IDC_STATIC's: the body stays one
  // operand wherever the name stands in an expression.
  return value < 0 ? u"(" + FormatInt(value) + u")" : FormatUnsigned(static_cast<uint32_t>(value));
}

int ClassifyIdText(std::u16string_view text) {
  if (StartsNumeric(text)) {
    size_t i = text[0] == u'-' ? 1 : 0;
    bool digits = i < text.size();
    uint64_t value = 0;
    for (size_t j = i; j < text.size(); ++j) {
      if (text[j] < u'0' || text[j] > u'9') {
        digits = false;
        break;
      }
      if (value <= 0xFFFFFFFFull) value = value * 10 + (text[j] - u'0');
    }
    if (digits) return (text[0] == u'-' || value <= 65535) ? 1 : 2;
  }
  auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80; };
  if (!text.empty() && (isLetter(text[0]) || text[0] == u'_')) {
    bool ok = true;
    for (char16_t c : text)
      if (!(isLetter(c) || c == u'_' || (c >= u'0' && c <= u'9'))) ok = false;
    if (ok) return 0;
  }
  for (char16_t c : text)
    if (c == u'@' || c == u'`' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') return 4;
  return 3;
}

void ReportIdTextError(int idClass) {
  if (idClass == 2) ShowMessage(GetUiString(37), GetUiString(174), kMbIconError);
  else if (idClass == 3 || idClass == 4) ShowMessage(GetUiString(38), GetUiString(174), kMbIconError);
}

int32_t SymbolicId::GetValue() const {
  uint64_t gen = GetSymbolTable().Generation();
  if (!cacheValid_ || generation_ != gen) {
    SymbolEntry* e = GetSymbol();
    cached_ = e ? e->second.value : 0;
    cacheValid_ = true;
    generation_ = gen;
  }
  return cached_;
}

}  // namespace dlg
