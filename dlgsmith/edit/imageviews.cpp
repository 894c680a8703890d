/*
 * Saves and changes bitmaps, icons and cursors on behalf of their views. Bitmaps are converted to
 * bytes with or without a file header, depending on whether they go to a file. For icon groups,
 * IconViewModel keeps edited bytes for each image in pending_ while the user moves between images.
 * They reach the entries only through Save, or through ToggleCompressed for a single image.
 */
#include "dlgsmith/edit/imageviews.h"

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/numbertext.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

// The pixel offset at byte 10 is the 14-byte file header, the 40-byte DIB header and 4 bytes for
// each palette entry: 16 entries give 14 + 40 + 64 = 118. A count of zero in the DIB header means
// the bit depth decides.
std::vector<uint8_t> BmpFileHeaderFor(const uint8_t* dib, size_t size) {
  std::vector<uint8_t> header(14, 0);
  header[0] = 'B';
  header[1] = 'M';
  Put32(header.data() + 2, static_cast<uint32_t>(size + 14));
  uint32_t entries = 0;
  // Shorter data has no complete header to read, so the offset assumes no palette.
  if (size >= 40) {
    entries = Get32(dib + 32);
    if (!entries) entries = PaletteEntriesForBitCount(dib[14] | (dib[15] << 8));
  }
  Put32(header.data() + 10, 14 + 40 + 4 * entries);
  Put16(header.data() + 6, 0);
  return header;
}

// A file needs the 14-byte header and a resource must not have it, so it is added or cut off only
// where image and target disagree.
std::vector<uint8_t> BitmapSaveBytes(const DibImage& image, bool toFile) {
  const std::vector<uint8_t>& b = image.buffer;
  if (image.hasFileHeader) {
    if (toFile || b.size() < 14) return b;
    return std::vector<uint8_t>(b.begin() + 14, b.end());
  }
  if (!toFile) return b;
  std::vector<uint8_t> out = BmpFileHeaderFor(b.data(), b.size());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

bool SaveBitmapTo(const DibImage& image, DataSource& source) {
  std::vector<uint8_t> bytes = BitmapSaveBytes(image, source.IsFile());
  if (!source.OpenForWrite()) return false;
  bool ok = source.Write(bytes.data(), bytes.size()) == bytes.size();
  source.Close();
  return ok;
}

// One choice shared by all callers, which AddImageFormat overwrites.
AddFormatChoice& RememberedAddFormat() {
  static AddFormatChoice choice;
  return choice;
}

bool AddImageFormat(ImageGroupResource& group, const AddFormatChoice& choice) {
  static const uint16_t kDepths[5] = {32, 24, 8, 4, 1};
  static const int kSizes[4] = {48, 32, 24, 16};
  // An index outside the table falls back to 32 bits.
  uint16_t bits = kDepths[choice.depth >= 0 && choice.depth < 5 ? choice.depth : 0];
  int w, h;
  if (group.IsCursorGroup()) {
    w = h = 32;
  } else if (choice.size >= 0 && choice.size < 4) {
    w = h = kSizes[choice.size];
  } else {
    // Custom sizes are held to 8 through 128: 200 becomes 128.
    auto clamp = [](int v) { return v < 8 ? 8 : v > 128 ? 128 : v; };
    w = clamp(choice.customWidth);
    h = clamp(choice.customHeight);
  }
  RememberedAddFormat() = choice;
  return group.AddBlankImage(bits, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

std::u16string ElementRowText(const ImageEntry& entry) {
  std::u16string text = u"Size: " + FormatInt(entry.width) + u"x" + FormatInt(entry.height) + u"\r\n";
  if (entry.isPng) text += u"PNG-";
  return text + ColourDepthText(entry.bitCount);
}

bool SetBitmapSizeText(BitmapResource& bitmap, bool width, const std::u16string& text) {
  int32_t value = 0;
  if (!TakeWordSize(text, value)) return false;
  DibImage image;
  // Works on a loaded copy, so a failure up to here leaves the bitmap and the document's modified
  // state alone.
  if (!image.Load(bitmap.ReadDib(), 0)) return false;
  if (width)
    image.SetWidth(static_cast<uint16_t>(value));
  else
    image.SetHeight(static_cast<uint16_t>(value));
  bitmap.StoreDib(image.buffer);
  bitmap.OnDataChanged();
  SetDocumentModified(true);
  return true;
}

bool SetHotspotText(ImageEntry& entry, bool x, const std::u16string& text) {
  int32_t value = ParseInt(text);
  // Looks at the first character so that text without a number is refused; a minus sign passes
  // here and "-5" then fails the range check.
  bool digits = !text.empty() && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'-');
  if (!digits || value < 0 || value > 31) {
    ShowMessage(u"Hotspot should be located between 0 and 31", u"Dlgsmith", kMbIconError);
    return false;
  }
  entry.SetHotspot(x ? value : -1, x ? -1 : value);
  SetDocumentModified(true);
  return true;
}

std::vector<uint8_t> IconViewModel::Select(ImageEntry* entry, const std::vector<uint8_t>* editedCurrent) {
  // Must come before current changes, or the edited bytes would be filed under the newly opened
  // image.
  if (editedCurrent && group_.current) pending_[group_.current] = *editedCurrent;
  group_.current = entry;
  if (!entry) return {};
  auto it = pending_.find(entry);
  return it != pending_.end() ? it->second : entry->Data();
}

bool IconViewModel::Delete(ImageEntry* entry, ImageEntry** opened) {
  if (opened) *opened = nullptr;
  const auto& entries = group_.Entries();
  // The last image of a group cannot be deleted.
  if (!entry || entries.size() <= 1) return false;
  // Current moves to a neighbour before the removal, so that it never points at a removed entry.
  // The neighbour is reported through opened, and stays null there when another image was deleted.
  if (entry == group_.current) {
    ImageEntry* next = entries[0].get() == entry ? entries[1].get() : entries[0].get();
    group_.current = next;
    if (opened) *opened = next;
  }
  // The map is keyed by entry pointer; a leftover key would make Save write through a removed
  // entry.
  pending_.erase(entry);
  group_.RemoveImage(entry);
  return true;
}

std::vector<ViewMenuItem> IconViewModel::MenuItems(const ImageEntry* entry) const {
  std::vector<ViewMenuItem> items;
  if (entry) items.push_back({GetUiString(690)});
  items.push_back({GetUiString(691)});
  if (entry && group_.Entries().size() > 1) items.push_back({GetUiString(692)});
  if (entry && !group_.IsCursorGroup()) {
    items.push_back({u"-"});
    items.push_back({GetUiString(945), entry->isPng});
    items.push_back({u"-"});
    items.push_back({GetUiString(82)});
  }
  return items;
}

bool IconViewModel::ToggleCompressed(ImageEntry* entry) {
  if (!entry || group_.IsCursorGroup()) return false;
  // A pending edit goes in first, so that the conversion keeps it.
  auto it = pending_.find(entry);
  if (it != pending_.end()) {
    if (!entry->StoreImageData(it->second.data(), it->second.size())) return false;
    // Left in the map, the old bytes would overwrite the converted image at the next Save.
    pending_.erase(it);
  }
  if (!entry->ConvertPng()) return false;
  SetDocumentModified(true);
  return true;
}

bool IconViewModel::Save() {
  bool ok = true;
  // The store call stands before "&& ok", so one failure does not keep the remaining images from
  // being stored.
  for (auto& [entry, data] : pending_)
    ok = entry->StoreImageData(data.data(), data.size()) && ok;
  pending_.clear();
  return group_.OnDataChanged() && ok;
}

}  // namespace dlg
