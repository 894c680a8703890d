// The Bitmap Editor and Icon Editor views without their windows: the bytes
// a bitmap save writes (with or without the BMP file header, by where the
// image came from and where it goes), and the icon view's image list: the
// edits kept per image until the save, selection, removal and the context
// menu's items.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"

namespace dlg {

// The 14-byte BMP file header for a DIB: "BM", the file size (DIB + 14),
// reserved 0, the offset of the bits (14 + 40 + 4 x colour-table entries,
// biClrUsed when not 0).
std::vector<uint8_t> BmpFileHeaderFor(const uint8_t* dib, size_t size);
// What a save of the edited bitmap writes into a file (toFile) or into
// memory: the buffer as it is, without its file header, or with one added.
std::vector<uint8_t> BitmapSaveBytes(const DibImage& image, bool toFile);
// Writes them into the source (opened, written, closed); false when it fails.
bool SaveBitmapTo(const DibImage& image, DataSource& source);

// The "Add new Image Format" choice: colour depth 32, 24, 8, 4, 1 bits
// (index 0-4), size 48, 32, 24, 16 or custom (index 0-4) with its numbers.
// The last choice is kept for the next use.
struct AddFormatChoice {
  int depth = 0;
  int size = 0;
  int customWidth = 48;
  int customHeight = 48;
};
AddFormatChoice& RememberedAddFormat();
// OK of the dialog: a cursor always gets 32 x 32, custom numbers are
// clamped to 8..128; false (after the message, the dialog stays) when the
// format exists.
bool AddImageFormat(ImageGroupResource& group, const AddFormatChoice& choice);
// The Elements row's text: "Size: WxH", a line break, "PNG-" for PNG
// entries and the colour-depth text.
std::u16string ElementRowText(const ImageEntry& entry);
// The bitmap's Width and Height properties: 1..65535 ("Integer value
// expected." for a text that is no number or 0, the range for a number
// outside it); the payload is resized and written back.
bool SetBitmapSizeText(BitmapResource& bitmap, bool width, const std::u16string& text);
// A cursor image's X and Y Hotspot properties: 0..31, else the message.
bool SetHotspotText(ImageEntry& entry, bool x, const std::u16string& text);

// A context menu row: its text ("-" for a separator) and check mark.
struct ViewMenuItem {
  std::u16string text;
  bool checked = false;
};

class IconViewModel {
 public:
  explicit IconViewModel(ImageGroupResource& group) : group_(group) {}
  ImageGroupResource& Group() { return group_; }
  // 1 for icons, 2 for cursors: the image editor's Load mode.
  int Mode() const { return group_.IsCursorGroup() ? 2 : 1; }

  // Makes the entry current. The edited data of the image being left
  // (when given) is kept with its entry until the save; the data to attach
  // is the chosen entry's pending edit, else its own data.
  std::vector<uint8_t> Select(ImageEntry* entry, const std::vector<uint8_t>* editedCurrent);
  bool HasPending(ImageEntry* entry) const { return pending_.count(entry) != 0; }
  // Removes an image; false (the caller beeps) for the last one. Removing
  // the current image first opens the first image (the second when the
  // current one is the first): opened receives it.
  bool Delete(ImageEntry* entry, ImageEntry** opened);
  // The context menu's texts for an entry (null: the list's empty part).
  std::vector<ViewMenuItem> MenuItems(const ImageEntry* entry) const;
  // "Compressed": toggles the PNG form of an icon entry.
  bool ToggleCompressed(ImageEntry* entry);
  // Stores every pending edit (keeping PNG entries PNG), then the group
  // composes its file form into its storage.
  bool Save();
  // The view closes: pending edits are dropped.
  void DropPending() { pending_.clear(); }

 private:
  ImageGroupResource& group_;
  std::map<ImageEntry*, std::vector<uint8_t>> pending_;
};

}  // namespace dlg
