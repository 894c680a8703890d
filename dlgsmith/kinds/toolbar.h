// Toolbar resources: the TOOLBAR statement (a button size and a list of
// buttons and separators). The pictures come from the bitmap with the same
// ID, read as a strip of button-sized slices. Binary output gets an
// RT_TOOLBAR entry (241) in the layout programs load toolbars from: version
// 1, button width, button height, item count, then the items' command IDs
// (0 for a separator), all 16-bit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

class BitmapResource;
class StringTable;

class ToolbarResource : public Resource {
 public:
  ToolbarResource(int32_t buttonWidth = 16, int32_t buttonHeight = 15);
  ~ToolbarResource() override;

  int GetKind() const override { return kKindToolbar; }
  ResType GetType() const override { return ResType::Number(0); }
  std::u16string GetKeyword() const override { return u"TOOLBAR"; }
  std::u16string GetDefaultIdPrefix() const override { return u"IDR_TOOLBAR"; }
  void WriteScript(TextStream& stream) override;
  // Binary output: an RT_TOOLBAR entry made for the write.
  void CollectEntries(std::vector<ResourceEntry*>& list,
                      std::vector<std::unique_ptr<ResourceEntry>>& transient) override;
  void OnRenamed() override;

  // A new toolbar: its default name, and the buttons of its bitmap.
  void InitNew();
  // Sets the ID name; outside a load the toolbar takes its bitmap's buttons.
  void SetName(std::u16string_view name);
  void SetBitmap(BitmapResource* bitmap) { bitmap_ = bitmap; }
  BitmapResource* GetBitmap() const { return bitmap_; }
  // Links to the bitmap with the same ID value; outside a load the items
  // become one button per whole slice of the bitmap.
  void SyncWithBitmap();
  // The linked bitmap's picture changed. The k-th button shows the k-th
  // slice, so the items change only where the number of whole slices does:
  // slices added at the right get new buttons (named from "ID_BUTTON")
  // unless buttons are already waiting for them, and the buttons whose
  // slices were cut off go. Every other button keeps its ID and place, and
  // separators stay; an edit that keeps the width changes no item. A new
  // bitmap height becomes the button height.
  void FollowBitmap();
  void AppendButton(SymbolEntry* id);
  void AppendSeparator();
  // Inserts a new button (named from "IDR_COMMAND") before position at.
  // The k-th button shows the k-th slice, so the slices move with their
  // buttons: the new button gets a blank slice where it goes (a narrower
  // bitmap is also widened to hold every button), and removing a button
  // takes its slice out. The bitmap's file changes only on a save.
  void InsertButton(size_t at);
  void InsertSeparator(size_t at);
  void RemoveItem(size_t at);
  // Gives a button another ID symbol (the old use is given back).
  void SetButtonId(size_t at, SymbolEntry* id);
  // Puts items (ID name and value; an empty name is a separator) and the
  // button size back as a step of the editor's history recorded them.
  void RestoreItems(const std::vector<std::pair<std::u16string, int32_t>>& items, int32_t width, int32_t height);
  // Width/Height properties: digits only, not 0.
  bool SetButtonWidthText(const std::u16string& text);
  bool SetButtonHeightText(const std::u16string& text);
  // The string table holding the prompts: the one of the toolbar's language,
  // else the first of the document, else a new one.
  StringTable* PromptTable();

  // Items: a button's ID symbol, or null for a separator.
  const std::vector<SymbolEntry*>& Items() const { return items_; }
  int32_t ButtonWidth() const { return buttonWidth_; }
  int32_t ButtonHeight() const { return buttonHeight_; }
  int32_t ButtonCount() const { return buttonCount_; }
  int32_t ContentWidth() const { return contentWidth_; }
  const std::u16string& ButtonWidthText() const { return widthText_; }
  const std::u16string& ButtonHeightText() const { return heightText_; }

 private:
  void UpdateSizeTexts();
  void ClearItems();
  // contentWidth from the items and the button width.
  void Remeasure();
  // The number of buttons before an item position.
  int32_t ButtonIndexAt(size_t at) const;
  // Inserts a blank slice for the button with that index, or removes its slice.
  void MoveSlices(int32_t button, bool insert);

  std::vector<SymbolEntry*> items_;
  int32_t buttonCount_ = 0;
  BitmapResource* bitmap_ = nullptr;
  int32_t buttonWidth_, buttonHeight_;
  int32_t contentWidth_ = 20;
  // The linked bitmap's size when the toolbar last looked at it.
  int32_t seenWidth_ = 0, seenHeight_ = 0;
  std::u16string widthText_, heightText_;
};

// Every toolbar of the document.
const std::vector<ToolbarResource*>& Toolbars();
Resource* AddToolbarResource(std::unique_ptr<ToolbarResource> toolbar);
// Links every toolbar to its bitmap (a load has finished).
void LinkToolbarsToBitmaps();

}  // namespace dlg
