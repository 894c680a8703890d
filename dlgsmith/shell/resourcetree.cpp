/*
 * Sorts resources into folders, labels them, and works out what a search text leaves of them. Add
 * finds or makes the folder, placed by FolderTextLess, and Remove drops a folder along with its
 * last resource, so a folder in the model is not left empty. Filter and FilterSteps match labels
 * by the same test; the first gives the whole result, the second the changes that lead to it.
 * Language names come from one source and one cache shared by all models, and GetTreeLabel reads
 * them through LanguageDisplayName.
 */
#include "dlgsmith/shell/resourcetree.h"

#include <algorithm>
#include <map>

#include "dlgsmith/model/resource.h"
#include "port/port.h"

namespace dlg {

namespace {

const char16_t* const kKindNames[12] = {
    u"User-defined", u"Bitmap", u"Icon",    u"Menu",     u"Dialog",   u"String Table",
    u"Accelerator",  u"Version Information", u"Toolbar", u"Manifest", u"Cursor", u"HTML",
};

// Names for the languages that occur most, used where the system gives none.
const std::map<uint32_t, const char16_t*>& BuiltInLanguageNames() {
  static const std::map<uint32_t, const char16_t*> names = {
      {0x0404, u"Chinese (Traditional, Taiwan)"}, {0x0407, u"German (Germany)"},
      {0x0409, u"English (United States)"},       {0x040C, u"French (France)"},
      {0x0410, u"Italian (Italy)"},               {0x0411, u"Japanese (Japan)"},
      {0x0412, u"Korean (Korea)"},                {0x0419, u"Russian (Russia)"},
      {0x0804, u"Chinese (Simplified, PRC)"},     {0x0809, u"English (United Kingdom)"},
      {0x0C0A, u"Spanish (Spain)"},               {0x0816, u"Portuguese (Portugal)"},
      {0x0416, u"Portuguese (Brazil)"},
  };
  return names;
}

LanguageNameSource& Source() {
  static LanguageNameSource source;
  return source;
}

// The source's answers, kept: a document asks for the same few languages
// once per resource.
std::map<uint32_t, std::u16string>& NameCache() {
  static std::map<uint32_t, std::u16string> cache;
  return cache;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

// Kinds from 0x1000000 up show the number above that base, so 0x1000005 gives "5"; kinds from 12
// to 0xFFFFFF show their own number. Digits are ASCII, so copying them char by char to UTF-16 is
// exact.
std::u16string KindFolderText(uint32_t kind) {
  if (kind < 12) return kKindNames[kind];
  if (kind >= 0x1000000u) {
    std::string digits = std::to_string(kind - 0x1000000u);
    return std::u16string(digits.begin(), digits.end());
  }
  std::string digits = std::to_string(kind);
  return std::u16string(digits.begin(), digits.end());
}

// The array has no end marker: callers must stop after 12 entries.
const char16_t* const* KindFolderNames() { return kKindNames; }

void SetLanguageNameSource(LanguageNameSource source) {
  Source() = std::move(source);
  // Names kept from the previous source would otherwise go on being returned.
  NameCache().clear();
}

std::u16string LanguageDisplayName(uint32_t language) {
  if (language == 0) return u"Neutral";
  auto cached = NameCache().find(language);
  if (cached != NameCache().end()) return cached->second;
  std::u16string name;
  // An empty name counts as a failed answer. The built-in table is tried next, then "?" is used.
  if (!Source() || !Source()(language, &name) || name.empty()) {
    auto it = BuiltInLanguageNames().find(language);
    name = it != BuiltInLanguageNames().end() ? std::u16string(it->second) : std::u16string(u"?");
  }
  // Fallbacks are kept too, even "?", so the source is not asked again for that language until it
  // is replaced.
  NameCache()[language] = name;
  return name;
}

std::u16string GetTreeLabel(const Resource& resource, bool modified) {
  std::u16string label;
  std::u16string name = resource.GetName();
  if (resource.GetSymbol() && resource.IsStringNamed())
    label = u"\"" + name + u"\"";
  else
    label = name;
  label += u" [" + LanguageDisplayName(resource.language) + u"]";
  if (modified) label += u"*";
  return label;
}

// Folds only A to Z; other characters compare by code unit. Numbers compare as text, so "10" comes
// before "9", and a quoted custom type comes before both.
bool FolderTextLess(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return LowerAscii(x) < LowerAscii(y); });
}

// The resource must not be null, and adding it twice lists it twice. The returned folder keeps its
// address while others are inserted, since the vector holds pointers to folders.
TreeFolder* ResourceTreeModel::Add(Resource* resource, bool* folderCreated) {
  if (folderCreated) *folderCreated = false;
  const bool custom = resource->GetKind() == kKindCustom && resource->GetType().isName;
  const uint32_t kind = resource->GetSymbolKind();
  std::u16string typeName = custom ? resource->GetType().name : std::u16string();
  TreeFolder* folder = nullptr;
  for (auto& f : folders_)
    if (f->custom == custom && (custom ? f->typeName == typeName : f->kind == kind)) folder = f.get();
  if (!folder) {
    auto made = std::make_unique<TreeFolder>();
    made->custom = custom;
    made->kind = kind;
    made->typeName = typeName;
    made->text = custom ? u"\"" + typeName + u"\"" : KindFolderText(kind);
    // Custom types are matched by exact name but sorted without case, so "abc" and "ABC" get
    // separate folders; upper_bound puts the later one after the earlier.
    auto at = std::upper_bound(folders_.begin(), folders_.end(), made->text,
                               [](const std::u16string& t, const std::unique_ptr<TreeFolder>& f) {
                                 return FolderTextLess(t, f->text);
                               });
    folder = folders_.insert(at, std::move(made))->get();
    if (folderCreated) *folderCreated = true;
  }
  folder->items.push_back(resource);
  return folder;
}

TreeFolder* ResourceTreeModel::FolderOf(const Resource* resource) {
  for (auto& f : folders_)
    if (std::find(f->items.begin(), f->items.end(), resource) != f->items.end()) return f.get();
  return nullptr;
}

bool ResourceTreeModel::Remove(Resource* resource, bool* folderRemoved) {
  if (folderRemoved) *folderRemoved = false;
  for (auto it = folders_.begin(); it != folders_.end(); ++it) {
    auto& items = (*it)->items;
    auto found = std::find(items.begin(), items.end(), resource);
    if (found == items.end()) continue;
    items.erase(found);
    if (items.empty()) {
      // This destroys the folder, so pointers to it from Add, FolderOf or a filter result end
      // here. The iterator is invalid as well, and the loop must return.
      folders_.erase(it);
      if (folderRemoved) *folderRemoved = true;
    }
    return true;
  }
  return false;
}

size_t ResourceTreeModel::ResourceCount() const {
  size_t n = 0;
  for (auto& f : folders_) n += f->items.size();
  return n;
}

std::vector<ResourceTreeModel::FilteredFolder> ResourceTreeModel::Filter(
    const std::u16string& text, const std::function<std::u16string(Resource*)>& label) const {
  std::vector<FilteredFolder> out;
  for (auto& f : folders_) {
    // A folder stays in the result even when none of its items match.
    FilteredFolder ff{f.get(), {}};
    for (Resource* r : f->items)
      if (text.empty() || label(r).find(text) != std::u16string::npos) ff.items.push_back(r);
    out.push_back(std::move(ff));
  }
  return out;
}

// All steps are worked out before one is applied, so shown must answer for the tree as it stands
// at the call. With A, B, C in a folder, only B shown and A and C wanted, the steps are: insert A
// first, remove B, insert C after A.
std::vector<ResourceTreeModel::FilterStep> ResourceTreeModel::FilterSteps(
    const std::u16string& text, const std::function<std::u16string(Resource*)>& label,
    const std::function<bool(Resource*)>& shown) const {
  std::vector<FilterStep> steps;
  for (auto& f : folders_) {
    Resource* previous = nullptr;  // the last one the folder shows after the steps so far
    for (Resource* r : f->items) {
      const bool wanted = text.empty() || label(r).find(text) != std::u16string::npos;
      const bool there = shown(r);
      if (there && !wanted) steps.push_back({false, f.get(), r, nullptr});
      else if (!there && wanted) steps.push_back({true, f.get(), r, previous});
      // Moves on only for wanted items, so an insert never refers to one that was taken out.
      if (wanted) previous = r;
    }
  }
  return steps;
}

std::string ResourceTreeModel::Dump(const std::u16string& search,
                                    const std::function<std::u16string(Resource*)>& label) const {
  std::string out;
  for (const FilteredFolder& ff : Filter(search, label)) {
    out += port::ToUtf8(ff.folder->text) + "\n";
    for (Resource* r : ff.items) out += "  " + port::ToUtf8(label(r)) + "\n";
  }
  return out;
}

KindInsertCommand InsertCommandOfKind(uint32_t kind) {
  static const KindInsertCommand kCommands[] = {
      {40099, u"Insert a Bitmap"},      {40100, u"Insert an Icon"},
      {40101, u"Insert a Menu"},        {40102, u"Insert a Dialog"},
      {40103, u"Insert String Table"},  {40104, u"Insert an Accelerator"},
      {40105, u"Insert Version Informations"}, {40106, u"Insert a Toolbar"},
      {40109, u"Insert Manifest"},      {40110, u"Insert a Cursor"},
  };
  // Kind 1 is entry 0. Kinds outside 1 to 10 give command 0 and a null text.
  if (kind < 1 || kind > 10) return {};
  return kCommands[kind - 1];
}

TreeMenuAction TreeMenuActionOf(int command) {
  switch (command) {
    case 40006: return TreeMenuAction::kRemove;
    case 40008: return TreeMenuAction::kOpen;
    case 42010: return TreeMenuAction::kRename;
    case 42028: return TreeMenuAction::kChangeLanguage;
    case 42012:
    case 40109:
    case 40110: return TreeMenuAction::kPostToMain;
  }
  // Covers the insert commands of kinds 1 to 8; those of kinds 9 and 10 are cases above, while
  // 40107 and 40108 give kNone.
  if (command >= 40098 && command <= 40106) return TreeMenuAction::kPostToMain;
  return TreeMenuAction::kNone;
}

}  // namespace dlg
