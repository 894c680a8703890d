#include "dlgsmith/model/resource.h"

#include <algorithm>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"

namespace dlg {

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}

namespace {
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  std::u16string ua = UpperAscii(a), ub = UpperAscii(b);
  return ua < ub ? -1 : ua > ub ? 1 : 0;
}
}  // namespace

Resource::~Resource() = default;

int Resource::GetImageIndex() const {
  int kind = GetKind();
  return kind <= 8 ? kind + 98 : kind + 100;
}

bool Resource::IsStringNamed() const {
  SymbolEntry* e = GetSymbol();
  return !e || e->second.stringName;
}

// The words of the script language that the compilers take as keywords
// wherever they stand: a name or type spelt like one is written in quotes.
bool IsScriptKeyword(std::u16string_view upper) {
  static const char16_t* const kWords[] = {
      u"ACCELERATORS", u"ALT", u"ANICURSOR", u"ANIICON", u"ASCII", u"AUTO3STATE", u"AUTOCHECKBOX",
      u"AUTORADIOBUTTON", u"BEDIT", u"BEGIN", u"BITMAP", u"BLOCK", u"BUTTON", u"CAPTION", u"CHARACTERISTICS",
      u"CHECKBOX", u"CHECKED", u"CLASS", u"COMBOBOX", u"CONTROL", u"CTEXT", u"CURSOR", u"DEFPUSHBUTTON",
      u"DIALOG", u"DIALOGEX", u"DISCARDABLE", u"DLGINCLUDE", u"DLGINIT", u"EDITTEXT", u"END", u"EXSTYLE",
      u"FILEFLAGS", u"FILEFLAGSMASK", u"FILEOS", u"FILESUBTYPE", u"FILETYPE", u"FILEVERSION", u"FIXED",
      u"FONT", u"FONTDIR", u"GRAYED", u"GROUPBOX", u"HEDIT", u"HELP", u"HTML", u"ICON", u"IEDIT", u"IMPURE",
      u"INACTIVE", u"LANGUAGE", u"LISTBOX", u"LOADONCALL", u"LTEXT", u"MANIFEST", u"MENU", u"MENUBARBREAK",
      u"MENUBREAK", u"MENUEX", u"MENUITEM", u"MESSAGETABLE", u"MOVEABLE", u"NOINVERT", u"NOT", u"OWNERDRAW", u"PLUGPLAY",
      u"POPUP", u"PRELOAD", u"PRODUCTVERSION", u"PURE", u"PUSHBOX", u"PUSHBUTTON", u"RADIOBUTTON", u"RCDATA",
      u"RT_MANIFEST", u"RTEXT", u"SCROLLBAR", u"SEPARATOR", u"SHIFT", u"STATE3", u"STRINGTABLE", u"STYLE",
      u"TOOLBAR", u"USERBUTTON", u"VALUE", u"VERSION", u"VERSIONINFO", u"VIRTKEY", u"VXD"};
  for (const char16_t* word : kWords)
    if (upper == word) return true;
  return false;
}

std::function<bool(std::u16string_view)>& ScriptMacroTest() {
  static std::function<bool(std::u16string_view)> test;
  return test;
}

bool IsScriptMacroName(std::u16string_view name) { return ScriptMacroTest() && ScriptMacroTest()(name); }

std::u16string ScriptNameText(std::u16string_view name) {
  // Bare, a name is a word: it starts with a letter or an underscore (a
  // digit, a sign or a bracket would start a number or an expression) and
  // holds letters, digits, "_", "." and "$" only.
  auto wordChar = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'$';
  };
  // A keyword is read as the statement it starts, and a character above
  // 7Fh starts no word for the compilers.
  bool quote = name.empty() || (name[0] >= u'0' && name[0] <= u'9') || name[0] == u'.' || name[0] == u'$' ||
               IsScriptKeyword(UpperAscii(name));
  for (char16_t c : name)
    if (!wordChar(c)) quote = true;
  if (!quote && IsScriptMacroName(name)) quote = true;
  return quote ? QuotedScriptText(name) : std::u16string(name);
}

std::u16string ScriptTypeText(std::u16string_view type) {
  // Bare, a type is an identifier that names no statement of its own.
  bool bare = !type.empty() && !(type[0] >= u'0' && type[0] <= u'9') && type[0] != u'$';
  for (char16_t c : type)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'))
      bare = false;
  // A string type spelt like a keyword ("ICON", "RCDATA", "HTML") would be
  // read bare as that statement or numbered type: in quotes it stays a
  // string type.
  if (IsScriptKeyword(UpperAscii(type))) bare = false;
  if (bare && IsScriptMacroName(type)) bare = false;
  return bare ? std::u16string(type) : QuotedScriptText(type);
}

std::u16string Resource::GetScriptName() const {
  SymbolEntry* e = GetSymbol();
  return e && e->second.stringName ? ScriptNameInCodePage(ScriptNameText(SymbolText(*e))) : GetName();
}

void Resource::SetIdName(std::u16string_view text, bool create) {
  SymbolTable& table = GetSymbolTable();
  SymbolEntry* entry = nullptr;
  if (create) {
    if (!text.empty() && text[0] >= u'0' && text[0] <= u'9')
      entry = table.AddResourceSymbolDefault(text, GetSymbolKind(), false);
    else
      entry = table.AddUniqueResourceSymbol(text, GetSymbolKind(), 0);
  } else {
    entry = table.Find(text);
  }
  // The fallback registers under the symbol kind too, so that a later
  // release finds the use where it was recorded.
  if (!entry) entry = table.AddUniqueResourceSymbol(text, GetSymbolKind(), 0);
  SetSymbol(entry);
}

bool Resource::SetBinaryName(std::u16string_view text, bool isString) {
  SymbolEntry* entry = GetSymbolTable().AddResourceSymbol(text, GetSymbolKind(), isString, 0, language);
  if (!entry) return false;
  SetSymbol(entry);
  return true;
}

void Resource::ReleaseName() {
  if (SymbolEntry* e = GetSymbol()) {
    std::u16string name = e->first;
    SetSymbol(nullptr);
    GetSymbolTable().ReleaseResourceSymbol(name, GetSymbolKind(), language);
  }
}

bool Resource::Rename(std::u16string_view text, bool isStringName) {
  SymbolTable& table = GetSymbolTable();
  // The resource's own symbol, not one looked up by its name: a number and
  // a string name spelt alike are two symbols.
  SymbolEntry* own = GetSymbol();
  bool wasString = own && own->second.stringName;
  if (text == GetName() && isStringName == wasString) return true;
  int idClass = ClassifyIdText(text);
  if (idClass == 4 || (idClass == 3 && !isStringName) || idClass == 2) {
    ReportIdTextError(idClass);
    return false;
  }
  std::u16string oldName = GetName();
  int32_t oldValue = own ? own->second.value : 0;
  // A new identifier names the same resource: it keeps the number the
  // program's code and the compiled resource know it by. A known name brings
  // its own value, a number is its own value, and a string name has none.
  bool keepValue = !isStringName && !wasString && idClass == 0 && !table.Find(text);
  ReleaseName();
  SymbolEntry* entry =
      table.AddResourceSymbol(text, GetSymbolKind(), isStringName, keepValue ? oldValue : 0, language);
  // The set is ordered by name: a renamed member moves to its new place. A
  // name that differs from another member's only in case cannot join it.
  Document& doc = GetDocument();
  std::unique_ptr<Resource> self = doc.Remove(this);
  Resource* wasCurrent = doc.current;
  if (entry) {
    SetSymbol(entry);
    if (self) self = doc.Insert(std::move(self));
    if (!self) {
      OnRenamed();
      return true;
    }
    ReleaseName();
  }
  ShowMessage(u"This ID is already used by another resource of the same type.", u"Error", kMbIconError);
  SetSymbol(table.AddResourceSymbol(oldName, GetSymbolKind(), wasString, oldValue, language));
  if (self) doc.Insert(std::move(self));
  doc.current = wasCurrent;
  return false;
}

// --- LANGUAGE statement -----------------------------------------------------------------

LanguageNames& GetLanguageNames() {
  static LanguageNames names;
  return names;
}

std::u16string ResourceFileTitle(const std::u16string& path, const Resource& resource) {
  return port::FullPath(path) + u" (the file of the resource " + resource.GetName() + u")";
}

int WriteLanguageStatement(const Resource& resource, TextStream& s) {
  if (!GetSettings().Has(kOptGenerateLanguageStatements)) return 0;
  uint32_t primary = resource.language & 0x3FF;
  uint32_t sub = (resource.language >> 10) & 0x3F;
  const LanguageNames& names = GetLanguageNames();
  int n = WriteText(s, u"LANGUAGE ");
  auto p = resource.languageByNumber ? names.primary.end() : names.primary.find(primary);
  std::u16string subName;
  if (p != names.primary.end()) {
    n += WriteText(s, p->second);
    // SUBLANG_ENGLISH_US for LANG_ENGLISH: the text after "SUB" begins with the primary name.
    for (const auto& [value, name] : names.sublanguages) {
      if (value == sub && name.size() > 3 && name.compare(3, p->second.size(), p->second) == 0) {
        subName = name;
        break;
      }
    }
  } else {
    n += WriteNumber(s, primary);
  }
  n += WriteCommaSpace(s);
  if (subName.empty()) {
    subName = sub == 0 ? u"SUBLANG_NEUTRAL" : sub == 1 ? u"SUBLANG_DEFAULT" : sub == 2 ? u"SUBLANG_SYS_DEFAULT" : FormatUnsigned(sub);
  }
  n += WriteText(s, subName);
  return n + WriteNewLine(s);
}

void WriteRcText(Resource& resource, TextStream& s) {
  ResourceCodePageScope section(resource);
  WriteLanguageStatement(resource, s);
  resource.WriteScript(s);
}

// --- Order and document -----------------------------------------------------------------

bool ResourceLess(const Resource& a, const Resource& b) {
  ResType ta = a.GetType(), tb = b.GetType();
  bool sameType = ta.isName == tb.isName &&
                  (ta.isName ? CompareNoCase(ta.name, tb.name) == 0 : ta.number == tb.number);
  if (sameType) {
    bool sa = a.IsStringNamed(), sb = b.IsStringNamed();
    if (sa != sb) return sa;
    int c = CompareNoCase(a.GetName(), b.GetName());
    if (c != 0) return c < 0;
    return a.GetLanguage() < b.GetLanguage();
  }
  bool ca = a.GetKind() == kKindCustom, cb = b.GetKind() == kKindCustom;
  if (ca != cb) return ca;
  if (ca) return CompareNoCase(ta.name, tb.name) < 0;
  return ta.number < tb.number;
}

std::unique_ptr<Resource> Document::Insert(std::unique_ptr<Resource> resource) {
  if (loading) {
    if (loadIndex_.empty())
      for (auto& r : resources) loadIndex_.insert(r.get());
    if (!loadIndex_.insert(resource.get()).second) return resource;
    if (!resources.empty() && ResourceLess(*resource, *resources.back())) unsorted_ = true;
    resources.push_back(std::move(resource));
    return nullptr;
  }
  FinishLoadOrder();
  auto less = [](const std::unique_ptr<Resource>& x, const Resource* y) { return ResourceLess(*x, *y); };
  auto it = std::lower_bound(resources.begin(), resources.end(), resource.get(), less);
  if (it != resources.end() && !ResourceLess(*resource, **it)) return resource;
  resources.insert(it, std::move(resource));
  return nullptr;
}

bool LiesBeforeType(const Resource& r, uint32_t number) {
  return r.GetKind() == kKindCustom || r.GetType().isName || r.GetType().number < number;
}

bool LiesAfterType(const Resource& r, uint32_t number) {
  return !(r.GetKind() == kKindCustom || r.GetType().isName) && r.GetType().number > number;
}

Resource* Document::FindOfType(uint32_t number, const std::function<bool(const Resource&)>& match) const {
  const NumberedTypeKey key{number};
  if (!loadIndex_.empty()) {
    for (auto it = loadIndex_.lower_bound(key); it != loadIndex_.end() && !LiesAfterType(**it, number); ++it)
      if (match(**it)) return *it;
    return nullptr;
  }
  auto it = std::partition_point(resources.begin(), resources.end(),
                                 [&](const std::unique_ptr<Resource>& r) { return LiesBeforeType(*r, number); });
  for (; it != resources.end() && !LiesAfterType(**it, number); ++it)
    if (match(**it)) return it->get();
  return nullptr;
}

void Document::FinishLoadOrder() {
  loadIndex_.clear();
  if (!unsorted_) return;
  std::stable_sort(resources.begin(), resources.end(),
                   [](const std::unique_ptr<Resource>& a, const std::unique_ptr<Resource>& b) {
                     return ResourceLess(*a, *b);
                   });
  unsorted_ = false;
}

std::unique_ptr<Resource> Document::Remove(Resource* resource) {
  if (!loadIndex_.empty()) {
    // By identity: the resource's name may be on its way to another.
    for (auto it = loadIndex_.begin(); it != loadIndex_.end(); ++it)
      if (*it == resource) {
        loadIndex_.erase(it);
        break;
      }
  }
  for (auto it = resources.begin(); it != resources.end(); ++it) {
    if (it->get() == resource) {
      std::unique_ptr<Resource> out = std::move(*it);
      resources.erase(it);
      if (current == resource) current = nullptr;
      return out;
    }
  }
  return nullptr;
}

void Document::DeleteAll() {
  loadIndex_.clear();
  unsorted_ = false;
  entryList.clear();
  transientEntries.clear();
  resources.clear();
  current = nullptr;
}

Document& GetDocument() {
  static Document document;
  return document;
}

void SetDocumentModified(bool modified) { GetDocument().saved = !modified; }

Resource* AddResourceToDocument(std::unique_ptr<Resource> resource, bool open) {
  Document& doc = GetDocument();
  Resource* r = resource.get();
  r->language = LanguageInEffect();
  r->languageByNumber = LanguageGivenByNumber();
  r->codePage = SectionCodePage();
  std::unique_ptr<Resource> refused = doc.Insert(std::move(resource));
  if (refused) {
    LogEntry(kLogWarning, GetUiString(965) + u" (" + TypeDisplayName(refused->GetType()) + u", " + refused->GetName() + u")");
    refused->ReleaseName();
    return nullptr;
  }
  doc.current = r;
  SetDocumentModified(true);
  return r;
}

// --- Factory ---------------------------------------------------------------------------------

namespace {
std::map<uint32_t, ResourceCreator>& Creators() {
  static std::map<uint32_t, ResourceCreator> creators;
  return creators;
}
GenericCreator& Generic() {
  static GenericCreator creator;
  return creator;
}
}  // namespace

void RegisterResourceCreator(uint32_t type, ResourceCreator creator) {
  if (creator) Creators()[type] = std::move(creator);
  else Creators().erase(type);
}
void SetGenericResourceCreator(GenericCreator creator) { Generic() = std::move(creator); }

std::u16string TypeDisplayName(const ResType& type) {
  if (type.isName) return type.name;
  static const char16_t* const kNames[] = {
      nullptr, u"RT_CURSOR", u"RT_BITMAP", u"RT_ICON", u"RT_MENU", u"RT_DIALOG", u"RT_STRING",
      u"RT_FONTDIR", u"RT_FONT", u"RT_ACCELERATOR", u"RT_RCDATA", u"RT_MESSAGETABLE", u"RT_GROUP_CURSOR",
      nullptr, u"RT_GROUP_ICON", nullptr, u"RT_VERSION", u"RT_DLGINCLUDE", nullptr, u"RT_PLUGPLAY",
      u"RT_VXD", u"RT_ANICURSOR", u"RT_ANIICON", u"RT_HTML"};
  if (type.number < sizeof kNames / sizeof kNames[0] && kNames[type.number]) return kNames[type.number];
  return FormatUnsigned(type.number);
}

void CreateResourceFromData(const uint8_t* data, size_t size, const std::u16string& nameText, uint32_t nameNumber,
                            const ResType& type, bool nameIsString, bool typeIsNumber) {
  (void)nameNumber;
  uint32_t language = LanguageInEffect();
  if (typeIsNumber && !type.isName) {
    auto it = Creators().find(type.number);
    if (it != Creators().end()) {
      try {
        it->second(data, size, nameText, nameIsString, language);
        return;
      } catch (...) {
        // The data is kept byte for byte under its type, as data.
        LogEntry(kLogWarning, u"The resource " + nameText + u" of type " + TypeDisplayName(type) +
                                  u" has a form Dlgsmith cannot edit: it is kept unchanged as data.");
      }
    }
  }
  if (Generic()) Generic()(type, data, size, nameText, nameIsString, language);
}

}  // namespace dlg
