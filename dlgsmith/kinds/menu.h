// Menu resources (RT_MENU): a menu bar with its popups as a tree of items,
// read from and written to the MENU and MENUEX binary forms, written as the
// MENU/MENUEX statement and as C code. The editor windows attach later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

class MenuResource;
class PopupMenuEditor;

enum MenuItemFlag : uint16_t {
  kMenuBreak = 0x0001,     // column break
  kMenuBarBreak = 0x0002,  // column break with a bar
  kMenuChecked = 0x0004,
  kMenuInactive = 0x0008,
  kMenuGrayed = 0x0010,
  kMenuPopup = 0x0020,
  kMenuSeparator = 0x0040,
  kMenuSelected = 0x0080,
  kMenuPlaceholder = 0x0100,
  kMenuDefault = 0x0200,
  kMenuOwnerDraw = 0x0400,
  kMenuHelp = 0x0800,
};

class MenuItem : public SymbolicId {
 public:
  explicit MenuItem(MenuResource* resource) : resource_(resource) {}
  ~MenuItem() override;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  virtual bool IsBarItem() const { return false; }
  // Splits at the first TAB or, without one, at the first "\t" escape: the
  // part before is the text, the part after the shortcut text.
  void SetText(std::u16string_view text);
  // The whole text, without splitting.
  void SetPlainText(std::u16string_view text);
  // The text and the shortcut text as the editor shows them: their escapes
  // of characters as the characters.
  std::u16string ShownText() const;
  std::u16string ShownShortcut() const;
  // "IDM_" + the text (popup items: the owner's text, "_", the text), made
  // an identifier and numbered until unused.
  void MakeDefaultId();
  void SetSeparator(bool on);
  // Gives back the item's ID use.
  void ReleaseId();
  MenuResource* Resource() const { return resource_; }
  bool IsPlaceholder() const { return (flags & kMenuPlaceholder) != 0; }
  bool IsSeparator() const { return (flags & kMenuSeparator) != 0; }

  PopupMenuEditor* ownerPopup = nullptr;
  std::u16string text;      // script form (escapes as written)
  std::u16string shortcut;  // after the TAB, script form
  bool wideText = false;    // written L"..." (as the script wrote it)
  int32_t position = 0;
  int32_t textWidth = 0;
  int32_t shortcutWidth = 0;
  std::unique_ptr<PopupMenuEditor> popup;
  uint16_t flags = 0;
  // MENUEX: the type and state words as read, and the flags they gave.
  // While the item's flags are still those, the words are written back as
  // read (bits no flag names, such as MFT_RIGHTJUSTIFY or MFT_RADIOCHECK,
  // included); after an edit the flags give the bits they name and the
  // words keep the others.
  uint32_t exType = 0, exState = 0;
  uint16_t exFlags = 0;
  bool hasExWords = false;
  uint32_t helpId = 0;  // MENUEX popups
  void SetExWords(uint32_t type, uint32_t state);
  void GetExWords(uint32_t& type, uint32_t& state) const;

 private:
  void Measure();
  MenuResource* resource_;
};

class MenuBarItem : public MenuItem {
 public:
  explicit MenuBarItem(MenuResource* resource) : MenuItem(resource) {}
  MenuBarItem(MenuResource* resource, std::u16string_view text, uint16_t itemFlags);
  bool IsBarItem() const override { return true; }
};

class PopupMenuEditor {
 public:
  PopupMenuEditor(MenuItem* owner, bool withPlaceholder);
  // Inserts in front of the placeholder and grows the popup.
  void AppendItem(std::unique_ptr<MenuItem> item);

  MenuItem* owner;
  std::vector<std::unique_ptr<MenuItem>> items;
  int32_t width = 58;
  int32_t height = 3;
  int32_t widestText = 0;
  int32_t widestShortcut = 0;
  int32_t left = 0;
  int32_t top = 0;
};

class MenuBarEditor {
 public:
  void AppendItem(std::unique_ptr<MenuItem> item) { items.push_back(std::move(item)); }
  std::vector<std::unique_ptr<MenuItem>> items;
};

// Gives the item a popup (a new one with placeholder when none is given);
// the item's ID use is given back.
void AttachMenuPopup(std::unique_ptr<PopupMenuEditor> popup, MenuItem& item);
void DetachMenuPopup(MenuItem& item);

class MenuResource : public Resource {
 public:
  explicit MenuResource(bool extended = false) : extended(extended) {}
  ~MenuResource() override;

  int GetKind() const override { return kKindMenu; }
  ResType GetType() const override { return ResType::Number(4); }
  std::u16string GetKeyword() const override { return extended ? u"MENUEX" : u"MENU"; }
  std::u16string GetDefaultIdPrefix() const override { return u"IDR_MENU"; }
  // Refused (with the message) while a dialog uses the menu.
  bool CanDelete() override;
  void WriteScript(TextStream& stream) override;
  int WriteCCode(TextStream& stream, int index) override;
  int64_t Serialise(BinaryBuffer& buffer) override;

  void InitNew();
  void SetName(const std::u16string* name);
  // Appends the bar's placeholder.
  void AppendBarPlaceholder();

  bool extended;
  MenuBarEditor bar;
  // The editor's state while another editor is active: the index path of
  // the current item (empty: none). SetName and InitNew reset it.
  std::vector<int> savedCurrentPath;
};

// The parsed binary form, before any symbol is registered.
struct MenuNode {
  uint32_t type = 0;   // MENUEX dwType
  uint32_t state = 0;  // MENUEX dwState
  uint32_t id = 0;
  uint16_t flags = 0;  // MENU flag word, MENUEX bResInfo
  uint32_t helpId = 0;  // MENUEX popups
  bool popup = false;
  std::u16string text;  // escaped
  std::vector<MenuNode> children;
};
struct MenuData {
  bool extended = false;
  std::vector<MenuNode> items;
};
constexpr int kMaxMenuDepth = 64;
// Throws ReadPastEnd on data that ends early or nests deeper than kMaxMenuDepth.
MenuData ParseMenuData(const uint8_t* data, size_t size);

// Builds the resource from binary data (the factory's creator for type 4);
// throws like ParseMenuData before anything is registered.
std::unique_ptr<MenuResource> CreateMenuResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                 bool nameIsString, uint32_t language);

// The words of a menu text as an identifier: "&Open..." gives OPEN, "Save
// &As" SAVE_AS.
std::u16string MenuIdWords(std::u16string_view text);
// A new command ID for a menu item with that text: IDM_ and its words, with
// a number added when that name is taken.
SymbolEntry* AddMenuCommandSymbol(std::u16string_view text, const void* owner);

}  // namespace dlg
