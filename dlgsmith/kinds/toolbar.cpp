/*
 * Keeps a toolbar's items in step with its linked bitmap and writes them as script or binary.
 * SyncWithBitmap makes the link in both directions and rebuilds the items, while FollowBitmap
 * compares the picture with seenWidth_ and seenHeight_ and changes as little as it can. Edits go
 * the other way: InsertButton and RemoveItem have MoveSlices change the picture to match. The item
 * list, buttonCount_ and contentWidth_ describe the same thing and must change together.
 */
#include "dlgsmith/kinds/toolbar.h"

#include <algorithm>

#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/numbertext.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// A local static is built on first use, so a toolbar made during static initialisation still finds
// its list ready.
std::vector<ToolbarResource*>& ToolbarList() {
  static std::vector<ToolbarResource*> list;
  return list;
}

}  // namespace

const std::vector<ToolbarResource*>& Toolbars() { return ToolbarList(); }

ToolbarResource::ToolbarResource(int32_t buttonWidth, int32_t buttonHeight)
    : buttonWidth_(buttonWidth), buttonHeight_(buttonHeight) {
  ToolbarList().push_back(this);
  UpdateSizeTexts();
}

ToolbarResource::~ToolbarResource() {
  auto& list = ToolbarList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The bitmap's back pointer would otherwise point at a destroyed toolbar.
  if (bitmap_) bitmap_->toolbar = nullptr;
  ClearItems();
}

void ToolbarResource::UpdateSizeTexts() {
  widthText_ = FormatUnsigned(static_cast<uint32_t>(buttonWidth_));
  heightText_ = FormatUnsigned(static_cast<uint32_t>(buttonHeight_));
}

// Gives back one symbol use per button and returns to the empty state, whose content width of 20
// is the base that every other measurement adds to.
void ToolbarResource::ClearItems() {
  for (SymbolEntry* id : items_)
    if (id) {
      std::u16string name = id->first;  // the release may drop the entry
      GetSymbolTable().ReleaseItemSymbol(name, this);
    }
  items_.clear();
  buttonCount_ = 0;
  contentWidth_ = 20;
}

void ToolbarResource::InitNew() {
  SetIdName(GetDefaultIdPrefix(), true);
  // During a load the bitmap may not have been read yet; LinkToolbarsToBitmaps makes the links
  // afterwards.
  if (!GetDocument().loading) SyncWithBitmap();
}

void ToolbarResource::SetName(std::u16string_view name) {
  SetIdName(name, true);
  if (!GetDocument().loading) SyncWithBitmap();
}

// A new ID may match another bitmap or none, so outside a load the items are rebuilt from the
// bitmap found.
void ToolbarResource::OnRenamed() { SyncWithBitmap(); }

void ToolbarResource::SyncWithBitmap() {
  // The old link is undone on both sides first, so a toolbar without a symbol or a matching bitmap
  // ends up unlinked and keeps its items.
  if (bitmap_) bitmap_->toolbar = nullptr;
  bitmap_ = nullptr;
  if (!GetSymbol()) return;
  BitmapResource* bitmap = FindBitmapNamedAs(*this);
  if (!bitmap) return;
  bitmap_ = bitmap;
  bitmap->toolbar = this;
  seenWidth_ = bitmap->GetImageWidth();
  seenHeight_ = bitmap->GetImageHeight();
  if (GetDocument().loading) return;  // the items read from the script stay
  ClearItems();
  buttonHeight_ = bitmap->GetImageHeight();
  UpdateSizeTexts();
  int32_t w = bitmap->GetImageWidth();
  // A width of 0 would keep the loop below from ever ending.
  if (buttonWidth_ < 1) return;
  // One button per whole slice: a bitmap 50 wide with 16-wide buttons goes 50, 34, 18, 2 and gives
  // three buttons; the last 2 columns belong to none.
  while (w >= buttonWidth_) {
    w -= buttonWidth_;
    AppendButton(GetSymbolTable().AddUniqueItemSymbol(u"ID_BUTTON", this));
  }
}

void ToolbarResource::FollowBitmap() {
  if (!bitmap_) return;
  const int32_t width = bitmap_->GetImageWidth(), height = bitmap_->GetImageHeight();
  if (height > 0 && height != seenHeight_) {
    buttonHeight_ = height;
    UpdateSizeTexts();
  }
  if (buttonWidth_ >= 1 && width != seenWidth_) {
    // Whole slices before and after: with 16-wide buttons, growing from 48 to 80 goes from 3
    // slices to 5.
    const int32_t before = std::max(seenWidth_, 0) / buttonWidth_;
    const int32_t after = std::max(width, 0) / buttonWidth_;
    if (after > before) {
      // Starting at buttonCount_ leaves out slices that a waiting button takes: with 4 buttons,
      // going from 3 slices to 5 adds one button, not two.
      for (int32_t k = std::max(before, buttonCount_); k < after; ++k)
        AppendButton(GetSymbolTable().AddUniqueItemSymbol(u"ID_BUTTON", this));
    } else if (after < before) {
      // The buttons counted from `after` to `before` - 1 showed the slices
      // cut off; buttons past the old width had no slice and stay.
      std::vector<SymbolEntry*> kept;
      // Counts buttons by their old index, removed ones included, and skips separators. Shrinking
      // from 5 slices to 3 drops buttons 3 and 4, while a button 5 stays.
      int32_t k = 0;
      for (SymbolEntry* id : items_) {
        if (id && k >= after && k < before) {
          std::u16string name = id->first;  // the release may drop the entry
          GetSymbolTable().ReleaseItemSymbol(name, this);
          --buttonCount_;
        } else {
          kept.push_back(id);
        }
        if (id) ++k;
      }
      items_ = std::move(kept);
      // The loop lowered buttonCount_ but not the content width.
      Remeasure();
    }
  }
  seenWidth_ = width;
  seenHeight_ = height;
}

// Takes over a symbol use the caller has already obtained; ClearItems or RemoveItem gives it back
// later.
void ToolbarResource::AppendButton(SymbolEntry* id) {
  items_.push_back(id);
  ++buttonCount_;
  contentWidth_ += buttonWidth_ + 6;
}

void ToolbarResource::AppendSeparator() {
  items_.push_back(nullptr);
  contentWidth_ += 10;
}

// Counts the buttons before the position, so for a button's own position this is its slice index.
int32_t ToolbarResource::ButtonIndexAt(size_t at) const {
  int32_t k = 0;
  for (size_t i = 0; i < at && i < items_.size(); ++i)
    if (items_[i]) ++k;
  return k;
}

// Works on a loaded image and hands it back through EditDib, so an early return leaves the bitmap
// as it was. For an insert, buttonCount_ must already include the new button.
void ToolbarResource::MoveSlices(int32_t button, bool insert) {
  if (!bitmap_ || buttonWidth_ < 1) return;
  DibImage image;
  if (!image.Load(bitmap_->ReadDib(), 0)) return;
  // Run-length compressed rows have no columns to move: such a picture stays.
  const uint8_t* header = image.Header();
  if (header[16] == 1 || header[16] == 2) return;
  const int64_t at = int64_t(button) * buttonWidth_;
  const int64_t width = image.width;
  // Inserting button 1 among three 16-wide buttons on a 48-wide bitmap splices 16 blank columns in
  // at column 16. Appending button 3 instead skips the splice, and SetWidth widens the bitmap to
  // the needed 64. Widths past 65535 are left alone because they are passed on as 16-bit values.
  if (insert) {
    // The slices of the buttons after the new one move one slice to the
    // right (a new last button takes the next slice as it is); a bitmap
    // still narrower than every button's slice grows at the right.
    if (button + 1 < buttonCount_ && at < width && width + buttonWidth_ <= 0xFFFF)
      image.SpliceColumns(static_cast<uint16_t>(at), 0, static_cast<uint16_t>(buttonWidth_));
    const int64_t needed = int64_t(buttonWidth_) * buttonCount_;
    if (image.width < needed && needed <= 0xFFFF) image.SetWidth(static_cast<uint16_t>(needed));
  } else {
    // The removed button's slice goes and the slices after it close up;
    // the bitmap keeps at least one slice.
    if (at + buttonWidth_ > width || width - buttonWidth_ < buttonWidth_) return;
    image.SpliceColumns(static_cast<uint16_t>(at), static_cast<uint16_t>(buttonWidth_), 0);
  }
  if (image.width == width) return;
  // With the new width recorded, a later FollowBitmap does not take this edit for a changed
  // picture and add or drop buttons again.
  if (bitmap_->EditDib(image.buffer)) seenWidth_ = bitmap_->GetImageWidth();
}

void ToolbarResource::InsertButton(size_t at) {
  at = std::min(at, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                GetSymbolTable().AddUniqueItemSymbol(u"IDR_COMMAND", this));
  // Counted before MoveSlices, which sizes the bitmap by buttonCount_.
  ++buttonCount_;
  contentWidth_ += buttonWidth_ + 6;
  // The k-th button shows the k-th slice: the new button gets a blank one.
  MoveSlices(ButtonIndexAt(at), true);
  SetDocumentModified(true);
}

void ToolbarResource::InsertSeparator(size_t at) {
  at = std::min(at, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
  contentWidth_ += 10;
  SetDocumentModified(true);
}

void ToolbarResource::RemoveItem(size_t at) {
  if (at >= items_.size()) return;
  if (SymbolEntry* id = items_[at]) {
    std::u16string name = id->first;
    GetSymbolTable().ReleaseItemSymbol(name, this);
    // The index depends just on the items before this one, so it is right while the item is still
    // in the list.
    MoveSlices(ButtonIndexAt(at), false);
    --buttonCount_;
    contentWidth_ -= buttonWidth_ + 6;
  } else {
    contentWidth_ -= 10;
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  SetDocumentModified(true);
}

// The new symbol must come with a use already taken for this toolbar, since the old one alone is
// released here. A separator cannot be turned into a button this way.
void ToolbarResource::SetButtonId(size_t at, SymbolEntry* id) {
  if (at >= items_.size() || !items_[at] || !id) return;
  std::u16string name = items_[at]->first;
  items_[at] = id;
  GetSymbolTable().ReleaseItemSymbol(name, this);
  SetDocumentModified(true);
}

// Two 16-wide buttons and a separator measure 20 + 22 + 10 + 22 = 74.
void ToolbarResource::Remeasure() {
  contentWidth_ = 20;
  for (SymbolEntry* id : items_) contentWidth_ += id ? buttonWidth_ + 6 : 10;
}

void ToolbarResource::RestoreItems(const std::vector<std::pair<std::u16string, int32_t>>& items, int32_t width,
                                   int32_t height) {
  // The new uses are taken before the old ones go, so an ID used on both
  // sides keeps its entry (and value) throughout.
  std::vector<SymbolEntry*> ids;
  for (const auto& item : items) {
    std::u16string name = item.first;
    ids.push_back(name.empty() ? nullptr : GetSymbolTable().AddItemSymbol(&name, this, item.second));
  }
  ClearItems();
  // The size is set before the items go back in, because AppendButton adds the current button
  // width to the content width.
  buttonWidth_ = width;
  buttonHeight_ = height;
  UpdateSizeTexts();
  for (SymbolEntry* id : ids) {
    if (id) AppendButton(id);
    else AppendSeparator();
  }
  if (bitmap_) {
    // The restored items are taken to fit the bitmap as it is now, so FollowBitmap finds no
    // difference to act on.
    seenWidth_ = bitmap_->GetImageWidth();
    seenHeight_ = bitmap_->GetImageHeight();
  }
  SetDocumentModified(true);
}

bool ToolbarResource::SetButtonWidthText(const std::u16string& text) {
  if (!TakeWordSize(text, buttonWidth_)) return false;
  UpdateSizeTexts();
  Remeasure();  // every button is as wide as the new width + 6
  return true;
}

bool ToolbarResource::SetButtonHeightText(const std::u16string& text) {
  if (!TakeWordSize(text, buttonHeight_)) return false;
  UpdateSizeTexts();
  return true;
}

StringTable* ToolbarResource::PromptTable() {
  if (StringTable* t = FindStringTable(language)) return t;
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindStringTable) return static_cast<StringTable*>(r.get());
  return static_cast<StringTable*>(AddResourceToDocument(std::make_unique<StringTable>(), false));
}

void ToolbarResource::WriteScript(TextStream& s) {
  WriteText(s, GetScriptName());
  WriteText(s, u" " + GetKeyword() + u" ");
  WriteText(s, widthText_);
  WriteCommaSpace(s);
  WriteText(s, heightText_);
  WriteBegin(s);
  for (SymbolEntry* id : items_) {
    WriteNewLine(s);
    if (id) {
      WriteText(s, u"BUTTON      ");
      WriteText(s, id->first);
    } else {
      WriteText(s, u"SEPARATOR");
    }
  }
  WriteEnd(s);
}

namespace {

// The toolbar's binary entry, made for one write.
class ToolbarEntry : public ResourceEntry {
 public:
  // Keeps a reference, so the toolbar must outlive the write.
  explicit ToolbarEntry(const ToolbarResource& toolbar) : toolbar_(toolbar) {}
  ResType GetEntryType() const override { return ResType::Number(241); }
  SymbolEntry* GetNameSymbol() const override { return toolbar_.GetSymbol(); }
  int32_t GetNumericName() const override { return toolbar_.GetValue(); }
  uint16_t GetLanguage() const override { return static_cast<uint16_t>(toolbar_.language); }
  bool IsTransient() const override { return true; }
  // A 16 by 15 toolbar with button 100 and a separator is stored as the words 1, 16, 15, 2, 100,
  // 0.
  int64_t Serialise(BinaryBuffer& b) override {
    b.PutWord(1);
    b.PutWord(static_cast<uint16_t>(toolbar_.ButtonWidth()));
    b.PutWord(static_cast<uint16_t>(toolbar_.ButtonHeight()));
    // The count is one word: more buttons cannot be stored.
    if (toolbar_.Items().size() > 0xFFFF) {
      LogEntry(kLogError, u"The toolbar " + toolbar_.GetName() + u" has " +
                              FormatUnsigned(static_cast<uint32_t>(toolbar_.Items().size())) +
                              u" buttons: a toolbar holds at most 65535.");
      return -1;
    }
    b.PutWord(static_cast<uint16_t>(toolbar_.Items().size()));
    for (const SymbolEntry* id : toolbar_.Items()) b.PutWord(id ? static_cast<uint16_t>(id->second.value) : 0);
    return 0;
  }

 private:
  const ToolbarResource& toolbar_;
};

}  // namespace

void ToolbarResource::CollectEntries(std::vector<ResourceEntry*>& list,
                                     std::vector<std::unique_ptr<ResourceEntry>>& transient) {
  // The transient list owns the entry and the other list borrows it. Growing the owner moves the
  // pointers, not the entries, so borrowed pointers stay valid.
  transient.push_back(std::make_unique<ToolbarEntry>(*this));
  list.push_back(transient.back().get());
}

Resource* AddToolbarResource(std::unique_ptr<ToolbarResource> toolbar) {
  if (!toolbar) return nullptr;
  return AddResourceToDocument(std::move(toolbar), false);
}

void LinkToolbarsToBitmaps() {
  // While the document is still marked as loading, this sets the links and the seen sizes and
  // leaves the items read from the script.
  for (ToolbarResource* t : ToolbarList()) t->SyncWithBitmap();
}

}  // namespace dlg
