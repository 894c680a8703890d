/*
 * Keeps a menu as a tree of items and converts it between the binary menu template (standard and
 * extended form), resource script and Win32 C calls. Binary input takes two steps: ParseMenuData
 * turns the bytes into plain nodes, then CreateMenuResource builds items from them and registers
 * their IDs, so a parse that throws leaves no half-built resource. The editor's placeholder must
 * stay last on its level, because the writers stop at it. Texts are held in script form, with the
 * shortcut split off, and joined again on output. The type and state words of an extended item are
 * kept beside its flags, so an item whose options were not changed is written back with the same
 * words.
 */
#include "dlgsmith/kinds/menu.h"

#include <iterator>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/table.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// --- Items ------------------------------------------------------------------------------

MenuItem::~MenuItem() {
  ReleaseId();
}

void MenuItem::ReleaseId() {
  if (SymbolEntry* e = GetSymbol()) {
    // The name is copied and the item's own pointer cleared before the table is told, so nothing
    // here still refers to the entry while the table gives it up. A second call finds no symbol
    // and does nothing.
    std::u16string name = e->first;
    SetSymbol(nullptr);
    GetSymbolTable().ReleaseItemSymbol(name, resource_);
  }
}

// The widths are cached here and read by PopupMenuEditor::AppendItem, so an item needs its text
// before it is appended.
void MenuItem::Measure() {
  textWidth = GetTextWidth(ShownText());
  shortcutWidth = shortcut.empty() ? 0 : GetTextWidth(ShownShortcut());
}

std::u16string MenuItem::ShownText() const { return EditorTextOf(resource_, text, wideText); }
std::u16string MenuItem::ShownShortcut() const { return EditorTextOf(resource_, shortcut, wideText); }

void MenuItem::SetText(std::u16string_view whole) {
  // A real tab character wins over an escape wherever the two stand, as the loop below runs only
  // when there is none. The skip is 1 for the character and 2 for the two characters of the
  // escape: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O" either way.
  size_t cut = whole.find(u'\t');
  size_t skip = 1;
  if (cut == std::u16string_view::npos) {
    // Texts are held in script form: a "\t" escape splits, but the "t"
    // after an escaped backslash ("\\t") is text.
    for (size_t i = 0; i + 1 < whole.size(); ++i) {
      if (whole[i] != u'\\') continue;
      if (whole[i + 1] == u't') {
        cut = i;
        skip = 2;
        break;
      }
      ++i;  // skip the escaped character
    }
  }
  // A tab with nothing after it is part of the text: an empty shortcut
  // would give no tab back.
  if (cut == std::u16string_view::npos || cut + skip == whole.size()) {
    text.assign(whole);
    shortcut.clear();
  } else {
    text.assign(whole.substr(0, cut));
    shortcut.assign(whole.substr(cut + skip));
  }
  Measure();
}

// Unlike SetText, this never splits: a tab stays in the text and any old shortcut is dropped.
void MenuItem::SetPlainText(std::u16string_view whole) {
  text.assign(whole);
  shortcut.clear();
  Measure();
}

std::u16string MenuIdWords(std::u16string_view text) {
  // The letters and digits of the text in upper case, one "_" between
  // words; the mnemonic's "&" is no word break ("E&xit" is EXIT).
  std::u16string out;
  // A gap is only noted here and written when the next letter or digit comes, so runs collapse and
  // the ends stay bare: "Save &As..." gives SAVE_AS. Letters outside ASCII count as gaps too.
  bool gap = false;
  for (char16_t c : text) {
    if (c == u'&') continue;
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      if (gap && !out.empty()) out += u'_';
      out += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

// Text without an ASCII letter or digit leaves just the four characters of "IDM_", which is not
// used as a plain name and goes straight to the unique-name path.
SymbolEntry* AddMenuCommandSymbol(std::u16string_view text, const void* owner) {
  SymbolTable& table = GetSymbolTable();
  const std::u16string name = u"IDM_" + MenuIdWords(text);
  // The plain name while it is free (IDM_OPEN), then IDM_OPEN1, IDM_OPEN2...
  if (name.size() > 4) {
    SymbolEntry* known = table.Find(name);
    // An entry whose value is 0 counts as free, so its name is used without a number.
    if (!known || known->second.value == 0) return table.AddItemSymbolAuto(name, owner);
  }
  return table.AddUniqueCommandSymbol(name, owner);
}

// The parent's caption goes in front of the item's own: "&Open" under "&File" becomes
// IDM_FILE_OPEN. The old symbol is released before the new one is sought, so that its name can
// come free for this same item.
void MenuItem::MakeDefaultId() {
  std::u16string base;
  if (ownerPopup && ownerPopup->owner) base = ownerPopup->owner->text + u" ";
  base += text;
  ReleaseId();
  SetSymbol(AddMenuCommandSymbol(base, resource_));
}

void MenuItem::SetSeparator(bool on) {
  if (on)
    flags |= kMenuSeparator;
  else
    flags &= static_cast<uint16_t>(~kMenuSeparator);
}

MenuBarItem::MenuBarItem(MenuResource* resource, std::u16string_view itemText, uint16_t itemFlags)
    : MenuItem(resource) {
  SetPlainText(itemText);
  flags = itemFlags;
  // The flags must be set before this test: a placeholder is never written out and takes no
  // command symbol.
  if (!(flags & kMenuPlaceholder)) MakeDefaultId();
}

// --- Containers -------------------------------------------------------------------------

PopupMenuEditor::PopupMenuEditor(MenuItem* ownerItem, bool withPlaceholder) : owner(ownerItem) {
  if (withPlaceholder) {
    auto placeholder = std::make_unique<MenuItem>(owner ? owner->Resource() : nullptr);
    placeholder->flags = kMenuPlaceholder;
    placeholder->SetPlainText(GetUiString(838));
    placeholder->ownerPopup = this;
    // Pushed directly and not through AppendItem, so the placeholder adds its 19 of height but its
    // text does not count towards the widest text.
    items.push_back(std::move(placeholder));
    height += 19;
  }
}

// Takes ownership and keeps the popup's size in step: 9 of height for a separator, 19 for any
// other item. The widest text and the widest shortcut are tracked separately, as two columns: 80
// and 40 give a width of 80 + 40 + 58 = 178. They only grow here, and separators do not count.
void PopupMenuEditor::AppendItem(std::unique_ptr<MenuItem> item) {
  item->ownerPopup = this;
  if (item->IsSeparator()) {
    height += 9;
  } else {
    height += 19;
    bool wider = false;
    if (item->textWidth > widestText) widestText = item->textWidth, wider = true;
    if (item->shortcutWidth > widestShortcut) widestShortcut = item->shortcutWidth, wider = true;
    if (wider) width = widestText + widestShortcut + 58;
  }
  auto at = items.end();
  // New items go in front of the placeholder. CountItems stops at the first placeholder, so an
  // item behind it would be missing from all output.
  if (!items.empty() && items.back()->IsPlaceholder()) --at;
  items.insert(at, std::move(item));
}

void AttachMenuPopup(std::unique_ptr<PopupMenuEditor> popup, MenuItem& item) {
  if (!popup) popup = std::make_unique<PopupMenuEditor>(&item, true);
  popup->owner = &item;
  item.popup = std::move(popup);
  item.flags |= kMenuPopup;
  // The item's ID goes with the change to a popup. A caller that wants the popup to have one, as
  // in an extended menu, must register it after this call.
  item.ReleaseId();
}

// Destroys the whole submenu, and the items in it release their symbols as they go. The item
// itself gets no new ID here.
void DetachMenuPopup(MenuItem& item) {
  item.popup.reset();
  item.flags &= static_cast<uint16_t>(~kMenuPopup);
}

// --- Resource ---------------------------------------------------------------------------

MenuResource::~MenuResource() {
  // The items go first, while the resource is still whole, because each one passes the resource to
  // the symbol table when it releases its ID.
  bar.items.clear();
  ReleaseName();
}

void MenuResource::InitNew() {
  SetName(nullptr);
  AppendBarPlaceholder();
}

namespace {

// The MENUEX bits the item flags stand for.
constexpr uint32_t kFlagTypeBits = 0x20 | 0x40 | 0x100 | 0x800;
constexpr uint32_t kFlagStateBits = 0x3 | 0x8 | 0x1000;
// The item flags that have a bit in the extended words. Inactive and help have none, so changing
// those two does not make the kept words stale.
constexpr uint16_t kExWordFlags =
    kMenuBarBreak | kMenuBreak | kMenuOwnerDraw | kMenuSeparator | kMenuGrayed | kMenuChecked | kMenuDefault;

}  // namespace

// Takes a snapshot of the current flags, so it must run after the flags are final. Flags set later
// would look like an edit and make GetExWords rebuild the words.
void MenuItem::SetExWords(uint32_t type, uint32_t state) {
  exType = type;
  exState = state;
  exFlags = flags & kExWordFlags;
  hasExWords = true;
}

// While the relevant flags match the snapshot, the words come back exactly as stored. After a
// change, the bits the flags stand for are cleared and set anew, and the other bits are kept. A
// state of 0x1 stays 0x1 on an untouched item, but once the item is also checked it becomes 0x3 |
// 0x8 = 0xB.
void MenuItem::GetExWords(uint32_t& type, uint32_t& state) const {
  if (hasExWords && (flags & kExWordFlags) == exFlags) {
    type = exType;
    state = exState;
    return;
  }
  type = hasExWords ? exType & ~kFlagTypeBits : 0;
  state = hasExWords ? exState & ~kFlagStateBits : 0;
  if (flags & kMenuBarBreak) type |= 0x20;
  if (flags & kMenuBreak) type |= 0x40;
  if (flags & kMenuOwnerDraw) type |= 0x100;
  if (flags & kMenuSeparator) type |= 0x800;
  if (flags & kMenuGrayed) state |= 0x3;
  if (flags & kMenuChecked) state |= 0x8;
  if (flags & kMenuDefault) state |= 0x1000;
}

// A null name asks for a generated ID from the default prefix; any other is taken as given.
void MenuResource::SetName(const std::u16string* name) {
  savedCurrentPath.clear();
  if (!name)
    SetIdName(GetDefaultIdPrefix(), true);
  else
    SetIdName(*name, false);
}

void MenuResource::AppendBarPlaceholder() {
  bar.AppendItem(std::make_unique<MenuBarItem>(this, u"Type here", kMenuPlaceholder));
}

// --- Binary form ------------------------------------------------------------------------

namespace {

// Reads one level and recurses into popups. The template holds no item count: a level ends with
// the item that carries 0x0080.
void ReadMenuItems(bool extended, BinaryReader& reader, std::vector<MenuNode>& out, int depth) {
  // Bounds the recursion that nested popups in the data can cause. The bar is depth 0.
  if (depth > kMaxMenuDepth) throw ReadPastEnd{};
  for (;;) {
    MenuNode node;
    bool last = false;
    if (extended) {
      // Extended items start on a DWORD boundary, and the text before them can end off one. The
      // help ID after a popup's text is aligned for the same reason.
      reader.AlignDword();
      node.type = reader.ReadDword();
      node.state = reader.ReadDword();
      node.id = reader.ReadDword();
      node.flags = reader.ReadWord();
      node.popup = (node.flags & 0x0001) != 0;
      last = (node.flags & 0x0080) != 0;
    } else {
      node.flags = reader.ReadWord();
      node.popup = (node.flags & 0x0010) != 0;
      last = (node.flags & 0x0080) != 0;
      // A standard popup has no ID word. Reading one would swallow the first character of its
      // text.
      if (!node.popup) node.id = reader.ReadWord();
    }
    // From here on the text is in script form, which SetText expects; BinaryText turns it back.
    node.text = EscapeText(reader.ReadString());
    if (node.popup) {
      if (extended) {
        reader.AlignDword();
        node.helpId = reader.ReadDword();
      }
      ReadMenuItems(extended, reader, node.children, depth + 1);
    }
    out.push_back(std::move(node));
    if (last) return;
  }
}

// A standard item has all its options in one word, while an extended one spreads them over type
// and state. The popup and separator flags are left to BuildItems.
uint16_t FlagsOf(const MenuNode& node, bool extended) {
  bool grayed, checked, isDefault = false, barBreak, menuBreak;
  if (extended) {
    grayed = node.state & 0x0001;
    checked = node.state & 0x0008;
    isDefault = node.state & 0x1000;
    barBreak = node.type & 0x0020;
    menuBreak = node.type & 0x0040;
  } else {
    grayed = node.flags & 0x0001;
    checked = node.flags & 0x0008;
    barBreak = node.flags & 0x0020;
    menuBreak = node.flags & 0x0040;
  }
  uint16_t flags = 0;
  if (checked) flags |= kMenuChecked;
  if (grayed) flags |= kMenuGrayed;
  // MF_DISABLED (INACTIVE), MF_OWNERDRAW and MF_HELP of a standard menu.
  if (!extended && (node.flags & 0x0002)) flags |= kMenuInactive;
  if (!extended && (node.flags & 0x0100)) flags |= kMenuOwnerDraw;
  if (!extended && (node.flags & 0x4000)) flags |= kMenuHelp;
  if (isDefault) flags |= kMenuDefault;
  // Owner-drawn items keep their type: the writer has the bit, so a round
  // trip through the model does not lose it.
  if (extended && (node.type & 0x0100)) flags |= kMenuOwnerDraw;
  // Only one of the two breaks is taken, the bar break first. An extended type of 0x60 sets just
  // kMenuBarBreak, yet is still written as 0x60 from the kept words until an option changes.
  if (barBreak)
    flags |= kMenuBarBreak;
  else if (menuBreak)
    flags |= kMenuBreak;
  return flags;
}

// The symbol is named by the number itself, such as "40001". Extended IDs use all 32 bits, so one
// above 0x7FFFFFFF becomes a negative value, which WriteItems casts back.
void RegisterId(MenuItem& item, MenuResource& resource, uint32_t id) {
  std::u16string name = FormatUnsigned(id);
  item.SetSymbol(GetSymbolTable().AddItemSymbol(&name, &resource, static_cast<int32_t>(id)));
}

// A null popup means the menu bar: it decides both the class of the item and the container that
// gets it.
void BuildItems(MenuResource& resource, bool extended, const std::vector<MenuNode>& nodes, PopupMenuEditor* popup) {
  for (const MenuNode& node : nodes) {
    std::unique_ptr<MenuItem> item;
    if (popup)
      item = std::make_unique<MenuItem>(&resource);
    else
      item = std::make_unique<MenuBarItem>(&resource);
    if (node.popup) {
      item->SetText(node.text);
      auto children = std::make_unique<PopupMenuEditor>(item.get(), true);
      // The children are built before the popup is attached. The editor already points at the
      // item, which stays at its address when its unique_ptr is moved.
      BuildItems(resource, extended, node.children, children.get());
      item->ownerPopup = popup;
      AttachMenuPopup(std::move(children), *item);
      // This has to follow AttachMenuPopup, which releases the item's ID. A standard popup has no
      // ID to register.
      if (extended) RegisterId(*item, resource, node.id);
    } else {
      // A separator is MFT_SEPARATOR in an extended menu and the item of
      // nothing (no text, no ID, no option) in a standard one: an empty
      // item with an ID is a placeholder the program fills in, and keeps
      // its ID.
      const bool separator = extended ? (node.type & 0x0800) != 0
                                      : node.text.empty() && node.id == 0 && (node.flags & ~0x0080) == 0;
      if (separator) {
        // An extended separator keeps a text and an ID beside its type.
        item->flags |= kMenuSeparator;
        if (extended) item->SetText(node.text);
      } else {
        item->SetText(node.text);
      }
      item->ownerPopup = popup;
      RegisterId(*item, resource, node.id);
    }
    // Added to the flags and not assigned, since the popup or separator flag may already be set.
    // SetExWords below needs the complete value.
    item->flags |= FlagsOf(node, extended);
    if (extended) {
      item->SetExWords(node.type, node.state);
      item->helpId = node.helpId;
    }
    if (popup)
      popup->AppendItem(std::move(item));
    else
      resource.bar.AppendItem(std::move(item));
  }
}

// The items of one level up to its placeholder.
size_t CountItems(const std::vector<std::unique_ptr<MenuItem>>& items) {
  size_t n = 0;
  while (n < items.size() && !items[n]->IsPlaceholder()) ++n;
  return n;
}

// Undoes the split of SetText: a real tab joins the text and the shortcut, each turned back from
// script form.
std::u16string BinaryText(const MenuItem& item) {
  std::u16string out = ResourceTextOf(item.text, item.wideText);
  if (!item.shortcut.empty()) {
    out += u'\t';
    out += ResourceTextOf(item.shortcut, item.wideText);
  }
  return out;
}

void WriteItems(BinaryBuffer& b, bool extended, const std::vector<std::unique_ptr<MenuItem>>& items) {
  size_t n = CountItems(items);
  for (size_t i = 0; i < n; ++i) {
    const MenuItem& item = *items[i];
    // The end mark goes on the last item before the placeholder, as the placeholder itself is not
    // written.
    bool last = i + 1 == n;
    bool isPopup = item.popup != nullptr;
    if (extended) {
      uint32_t type = 0, state = 0;
      item.GetExWords(type, state);
      b.PutDword(type);
      b.PutDword(state);
      b.PutDword(item.GetSymbol() ? static_cast<uint32_t>(item.GetValue()) : 0);
      // This word holds only structure, since the options are in type and state: a popup that ends
      // its level gets 0x0081.
      b.PutWord(static_cast<uint16_t>((isPopup ? 0x0001 : 0) | (last ? 0x0080 : 0)));
      b.PutString(BinaryText(item));
      if (isPopup) {
        b.PutDword(item.helpId);
        WriteItems(b, extended, item.popup->items);
      }
    } else {
      // All options share this word with the structure bits: a checked item that ends its level
      // gets 0x0088.
      uint16_t flags = 0;
      if (isPopup) flags |= 0x0010;
      if (last) flags |= 0x0080;
      if (item.flags & kMenuGrayed) flags |= 0x0001;
      if (item.flags & kMenuChecked) flags |= 0x0008;
      if (item.flags & kMenuBarBreak) flags |= 0x0020;
      if (item.flags & kMenuBreak) flags |= 0x0040;
      if (item.flags & kMenuInactive) flags |= 0x0002;
      if (item.flags & kMenuOwnerDraw) flags |= 0x0100;
      if (item.flags & kMenuHelp) flags |= 0x4000;
      b.PutWord(flags);
      if (!isPopup)
        b.PutWord(item.IsSeparator() || !item.GetSymbol() ? 0 : static_cast<uint16_t>(item.GetValue()));
      // An empty text with an ID of 0 is the form in which BuildItems recognises a standard
      // separator when it reads the data again.
      b.PutString(item.IsSeparator() ? std::u16string() : BinaryText(item));
      if (isPopup) WriteItems(b, extended, item.popup->items);
    }
  }
}

}  // namespace

MenuData ParseMenuData(const uint8_t* data, size_t size) {
  BinaryReader reader(data, size);
  MenuData menu;
  uint16_t version = reader.ReadWord();
  uint16_t offset = reader.ReadWord();
  // Any version other than 1 is read as a standard menu.
  menu.extended = version == 1;
  // A menu without items is the header alone.
  if (size_t{4} + offset >= size) return menu;
  reader.Move(offset);
  ReadMenuItems(menu.extended, reader, menu.items, 0);
  return menu;
}

std::unique_ptr<MenuResource> CreateMenuResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                 bool nameIsString, uint32_t language) {
  // Parsing comes first, so data that throws registers no symbols.
  MenuData parsed = ParseMenuData(data, size);
  auto menu = std::make_unique<MenuResource>(parsed.extended);
  menu->language = language;
  // Null means the name could not be set; the File helper in kinds.cpp turns it into a logged
  // warning.
  if (!menu->SetBinaryName(name, nameIsString)) return nullptr;
  BuildItems(*menu, parsed.extended, parsed.items, nullptr);
  // Only after the items that were read, since the writers stop at the first placeholder.
  menu->AppendBarPlaceholder();
  return menu;
}

int64_t MenuResource::Serialise(BinaryBuffer& b) {
  if (extended) {
    b.PutWord(1);
    // An offset of 4 steps over the DWORD written next, so the items start at byte 8, where
    // ParseMenuData looks for them.
    b.PutWord(4);
    b.PutDword(0);
  } else {
    b.PutWord(0);
    b.PutWord(0);
  }
  WriteItems(b, extended, bar.items);
  return 0;
}

// --- Script -----------------------------------------------------------------------------

namespace {

void WriteMenuItemText(TextStream& s, const MenuItem& item) {
  // The shortcut is joined by the two-character escape, not by a real tab, because both parts are
  // already in script form.
  WriteScriptString(s, item.shortcut.empty() ? item.text : item.text + u"\\t" + item.shortcut, item.wideText);
}

void WriteMenuOptions(TextStream& s, const MenuItem& item) {
  auto option = [&](uint16_t bit, const char16_t* word) {
    if (item.flags & bit) {
      WriteCommaSpace(s);
      WriteText(s, word);
    }
  };
  option(kMenuChecked, u"CHECKED");
  option(kMenuHelp, u"HELP");
  option(kMenuGrayed, u"GRAYED");
  option(kMenuInactive, u"INACTIVE");
  option(kMenuOwnerDraw, u"OWNERDRAW");
  // With both breaks set, a standard script names only MENUBREAK, whereas the binary form writes
  // both bits.
  if (item.flags & kMenuBreak) {
    WriteCommaSpace(s);
    WriteText(s, u"MENUBREAK");
  } else if (item.flags & kMenuBarBreak) {
    WriteCommaSpace(s);
    WriteText(s, u"MENUBARBREAK");
  }
}

// MENUEX: the type field, the state field and (popups) the help ID, each
// left out at the end when nothing follows. Each word is written as the
// names of the bits it holds, and bits no name covers as a number.
void WriteMenuExFields(TextStream& s, const MenuItem& item) {
  struct Name {
    uint32_t bits;
    const char16_t* name;
  };
  static const Name kTypeNames[] = {
      {0x800, u"MFT_SEPARATOR"},   {0x100, u"MFT_OWNERDRAW"},    {0x40, u"MFT_MENUBREAK"},
      {0x20, u"MFT_MENUBARBREAK"}, {0x200, u"MFT_RADIOCHECK"},   {0x4000, u"MFT_RIGHTJUSTIFY"},
      {0x2000, u"MFT_RIGHTORDER"}};
  static const Name kStateNames[] = {{0x8, u"MFS_CHECKED"}, {0x3, u"MFS_GRAYED"}, {0x1000, u"MFS_DEFAULT"},
                                     {0x80, u"MFS_HILITE"}};
  auto field = [&](uint32_t word, const Name* names, size_t count) {
    WriteCommaSpace(s);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
      // A name is used only when all its bits are set. MFS_GRAYED needs both bits of 0x3, so a
      // state of 0x9 is written as MFS_CHECKED and the number 1.
      if ((word & names[i].bits) != names[i].bits) continue;
      if (any) WriteBarSeparator(s);
      WriteText(s, names[i].name);
      word &= ~names[i].bits;
      any = true;
    }
    // A word of zero still writes "0", because the fields are told apart by position and a later
    // one may follow.
    if (word || !any) {
      if (any) WriteBarSeparator(s);
      WriteText(s, word ? u"0x" + FormatHex32(word) : std::u16string(u"0"));
    }
  };
  uint32_t type = 0, state = 0;
  item.GetExWords(type, state);
  const uint32_t help = item.popup ? item.helpId : 0;
  // With no type or state, a popup whose help ID is 5 gets ", 0, 0, 5"; an item with only a type
  // stops after the first field.
  if (!type && !state && !help) return;
  field(type, kTypeNames, std::size(kTypeNames));
  if (!state && !help) return;
  field(state, kStateNames, std::size(kStateNames));
  if (!help) return;
  WriteCommaSpace(s);
  WriteNumber(s, help);
}

void WriteScriptItems(TextStream& s, bool extended, const std::vector<std::unique_ptr<MenuItem>>& items) {
  size_t n = CountItems(items);
  for (size_t i = 0; i < n; ++i) {
    const MenuItem& item = *items[i];
    WriteNewLine(s);
    if (item.popup) {
      WriteText(s, u"POPUP ");
      WriteMenuItemText(s, item);
      if (extended) {
        uint32_t type = 0, state = 0;
        item.GetExWords(type, state);
        // The ID comes before the other fields, so a popup without a symbol still needs a "0"
        // there as soon as any of them is set. With nothing set, the text stands alone.
        if (item.GetSymbol() || type || state || item.helpId) {
          WriteCommaSpace(s);
          WriteText(s, item.GetSymbol() ? item.GetName() : u"0");
          WriteMenuExFields(s, item);
        }
      } else {
        WriteMenuOptions(s, item);
      }
      WriteBegin(s);
      WriteScriptItems(s, extended, item.popup->items);
      WriteEnd(s);
    } else if (extended) {
      WriteText(s, u"MENUITEM ");
      WriteMenuItemText(s, item);
      WriteCommaSpace(s);
      WriteText(s, item.GetSymbol() ? item.GetName() : u"0");
      WriteMenuExFields(s, item);
    } else if (item.IsSeparator()) {
      // Extended separators do not come here: they are written above as ordinary items with
      // MFT_SEPARATOR, which keeps their text and ID.
      WriteText(s, u"MENUITEM SEPARATOR");
    } else {
      WriteText(s, u"MENUITEM ");
      WriteMenuItemText(s, item);
      WriteCommaSpace(s);
      WriteText(s, item.GetSymbol() ? item.GetName() : u"0");
      WriteMenuOptions(s, item);
    }
  }
}

void WriteCItems(TextStream& s, const std::u16string& parent, const std::vector<std::unique_ptr<MenuItem>>& items) {
  const Settings& settings = GetSettings();
  size_t n = CountItems(items);
  int k = 0;
  for (size_t i = 0; i < n; ++i) {
    const MenuItem& item = *items[i];
    std::u16string popupName;
    if (item.popup) {
      // Counts popups, not items, and each level adds its number to the parent's name: the second
      // popup of hmenu1 is hmenu1_2, and the first one inside it hmenu1_2_1.
      ++k;
      popupName = parent + u"_" + FormatInt(k);
      WriteText(s, u"HMENU " + popupName + u" = CreatePopupMenu();\r\n");
      // The submenu is created and filled before the AppendMenu call that hangs it in its parent,
      // as that call needs the handle.
      WriteCItems(s, popupName, item.popup->items);
    }
    WriteText(s, u"AppendMenu(" + parent + u", ");
    if (item.IsSeparator()) {
      WriteText(s, u"MF_SEPARATOR, 0, 0");
    } else {
      WriteText(s, u"MF_STRING");
      if (item.popup) WriteText(s, u" | MF_POPUP");
      if (item.flags & kMenuChecked) WriteText(s, u" | MF_CHECKED");
      if (item.flags & kMenuGrayed) WriteText(s, u" | MF_GRAYED");
      if (item.flags & kMenuInactive) WriteText(s, u" | MF_DISABLED");
      // On a menu bar Windows treats both breaks alike, so one flag serves for either. Inside a
      // popup the bar break also draws a dividing line and keeps its own flag.
      if (item.IsBarItem()) {
        if (item.flags & (kMenuBreak | kMenuBarBreak)) WriteText(s, u" | MF_MENUBREAK");
      } else if (item.flags & kMenuBreak) {
        WriteText(s, u" | MF_MENUBREAK");
      } else if (item.flags & kMenuBarBreak) {
        WriteText(s, u" | MF_MENUBARBREAK");
      }
      WriteCommaSpace(s);
      // AppendMenu takes the submenu's handle in the parameter that otherwise holds the command
      // ID, hence the cast.
      if (item.popup)
        WriteText(s, u"(UINT_PTR)" + popupName);
      else
        WriteText(s, item.GetSymbol() ? item.GetName() : u"0");
      WriteCommaSpace(s);
      // With Unicode support on, the literal is wrapped in the macro from the settings, or in TEXT
      // when none is set.
      bool macro = settings.unicodeSupport;
      if (macro) {
        WriteText(s, settings.unicodeMacro.empty() ? std::u16string_view(u"TEXT") : settings.unicodeMacro);
        s.PutChar(u'(');
      }
      // The text in script form, as a C string: a quote or a backslash
      // the user typed is escaped for C.
      s.PutChar(u'"');
      WriteText(s, CStringOfScriptText(item.text, item.wideText));
      if (!item.shortcut.empty()) {
        // Written after the conversion of both parts and not passed through it, so that its
        // backslash is not escaped again.
        WriteText(s, u"\\t");
        WriteText(s, CStringOfScriptText(item.shortcut, item.wideText));
      }
      s.PutChar(u'"');
      if (macro) s.PutChar(u')');
    }
    WriteText(s, u");");
    WriteNewLine(s);
  }
}

}  // namespace

void MenuResource::WriteScript(TextStream& s) {
  WriteText(s, GetScriptName());
  WriteText(s, u" " + GetKeyword());
  WriteBegin(s);
  WriteScriptItems(s, extended, bar.items);
  WriteEnd(s);
}

// The index makes the variable name unique among the menus written, and the names of all submenus
// are built on it.
int MenuResource::WriteCCode(TextStream& s, int index) {
  std::u16string name = u"hmenu" + FormatInt(index);
  WriteText(s, u"HMENU " + name + u" = CreateMenu();\r\n");
  WriteCItems(s, name, bar.items);
  return 1;
}

// Refuses while a dialog's form still uses this menu, which would otherwise keep pointing at a
// deleted resource. The message names the first such dialog found; dialogs without a form are
// passed over.
bool MenuResource::CanDelete() {
  for (auto& r : GetDocument().resources) {
    if (r->GetKind() != kKindDialog) continue;
    DialogForm* form = static_cast<DialogResource*>(r.get())->GetForm();
    if (form && form->GetMenuResource() == this) {
      ShowMessage(GetUiString(268) + r->GetName(), u"Error", kMbIconError);
      return false;
    }
  }
  return true;
}

}  // namespace dlg
