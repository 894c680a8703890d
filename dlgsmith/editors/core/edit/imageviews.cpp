#include "dlgsmith/editors/core/edit/imageviews.h"

#include "dlgsmith/editors/core/fileresource.h"
#include "dlgsmith/model/resource.h"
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

std::vector<uint8_t> BmpFileHeaderFor(const uint8_t* dib, size_t size) {
  std::vector<uint8_t> header(14, 0);
  header[0] = 'B';
  header[1] = 'M';
  Put32(header.data() + 2, static_cast<uint32_t>(size + 14));
  uint32_t entries = 0;
  if (size >= 40) {
    entries = Get32(dib + 32);
    if (!entries) entries = PaletteEntriesForBitCount(dib[14] | (dib[15] << 8));
  }
  Put32(header.data() + 10, 14 + 40 + 4 * entries);
  Put16(header.data() + 6, 0);
  return header;
}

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

std::vector<uint8_t> IconViewModel::Select(ImageEntry* entry, const std::vector<uint8_t>* editedCurrent) {
  if (editedCurrent && group_.current) pending_[group_.current] = *editedCurrent;
  group_.current = entry;
  if (!entry) return {};
  auto it = pending_.find(entry);
  return it != pending_.end() ? it->second : entry->Data();
}

bool IconViewModel::Delete(ImageEntry* entry, ImageEntry** opened) {
  if (opened) *opened = nullptr;
  const auto& entries = group_.Entries();
  if (!entry || entries.size() <= 1) return false;
  if (entry == group_.current) {
    ImageEntry* next = entries[0].get() == entry ? entries[1].get() : entries[0].get();
    group_.current = next;
    if (opened) *opened = next;
  }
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
    pending_.erase(it);
  }
  if (!entry->ConvertPng()) return false;
  SetDocumentModified(true);
  return true;
}

bool IconViewModel::Save() {
  bool ok = true;
  for (auto& [entry, data] : pending_)
    ok = entry->StoreImageData(data.data(), data.size()) && ok;
  pending_.clear();
  return group_.OnDataChanged() && ok;
}

}  // namespace dlg
