/*
 * Converts bitmap, icon and cursor payloads between the bare form of binary resources and the form
 * of .bmp, .ico and .cur files, and keeps the images of icon and cursor groups. Binary input takes
 * two steps: single images are first parked by id in a map, then a group is created from its
 * directory and claims the images it names; what is left over becomes plain numbered resources. A
 * group's stored payload is the file form: Reload parses it into image entries and OnDataChanged
 * rebuilds it from them. The id counters, the image maps and the list of bitmaps are shared by the
 * whole program, so they outlive a single group or document unless they are reset.
 */
#include "dlgsmith/kinds/images.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

constexpr uint32_t kInvalidFileStructure = 237;
constexpr uint32_t kFormatPresent = 238;
constexpr uint32_t kBitmapInUse = 685;
constexpr uint32_t kIconInUse = 710;

// Little-endian and byte by byte, so p needs no alignment. The top byte is widened first because
// shifting a value of 0x80 or more by 24 would overflow int. The caller checks that four bytes are
// there.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Append16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
void Append32(std::vector<uint8_t>& v, uint32_t x) { Append16(v, uint16_t(x)); Append16(v, uint16_t(x >> 16)); }

// Image ids: one counter for icon images, one for cursor images. Ids start
// at 1 (the loader cannot look up an image named 0).
uint16_t& Counter(bool cursor) {
  // Returned by reference: NoteId, NewId and ResetImageIds all change the counter through it.
  static uint16_t counters[2] = {1, 1};
  return counters[cursor ? 1 : 0];
}

// Keeps the counter above the ids seen: with the counter at 1, id 5 moves it to 6 and a later id 3
// leaves it there. 0xFFFF is passed over because one more would wrap to 0.
void NoteId(bool cursor, uint16_t id) {
  uint16_t& c = Counter(cursor);
  if (c <= id && id < 0xFFFF) c = static_cast<uint16_t>(id + 1);
}

// Stops counting at 0xFFFF instead of wrapping to 0, which is no usable id.
uint16_t NewId(bool cursor) {
  uint16_t& c = Counter(cursor);
  uint16_t id = c;
  if (c < 0xFFFF) ++c;
  return id;
}

// Images of the binary input, by id, until their group takes them.
std::map<uint16_t, std::unique_ptr<ImageEntry>>& ImageMap(bool cursor) {
  static std::map<uint16_t, std::unique_ptr<ImageEntry>> maps[2];
  return maps[cursor ? 1 : 0];
}

// Plain pointers, not owned: the constructor of BitmapResource adds the object and its destructor
// takes it out.
std::vector<BitmapResource*>& Bitmaps() {
  static std::vector<BitmapResource*> list;
  return list;
}

// Colour count of a .ico/.cur directory entry: the palette size below 8 bits.
uint8_t ColourCount(uint32_t bitCount) { return bitCount == 1 ? 2 : bitCount == 4 ? 16 : 0; }

// A size in a one-byte directory field: 0 stands for 256 and more (the low
// eight bits of a larger size would name a wrong size).
uint8_t DirectorySize(uint32_t n) { return n > 255 ? 0 : static_cast<uint8_t>(n); }

// Logs and lets the caller go on to return false, as Reload does; the functions for binary input
// throw InvalidFileStructure instead.
void ReportInvalid() {
  LogEntry(kLogError, GetUiString(kInvalidFileStructure));
}

}  // namespace

// --- ImageFileResource -----------------------------------------------------------------

void ImageFileResource::AttachUser(void* control) {
  // A control attached twice is kept once.
  if (std::find(users_.begin(), users_.end(), control) == users_.end()) users_.push_back(control);
}

// The users are stored as void* and cast back here, so a pointer given to AttachUser must come
// from a PictureControl. Without a symbol the name counts as not a string name.
void ImageFileResource::OnRenamed() {
  const SymbolEntry* e = GetSymbol();
  const bool stringName = e && e->second.stringName;
  for (void* user : users_) static_cast<PictureControl*>(user)->FollowImageName(GetName(), stringName, GetValue());
}

void ImageFileResource::DetachUser(void* control) {
  users_.erase(std::remove(users_.begin(), users_.end(), control), users_.end());
}

// --- BitmapResource ---------------------------------------------------------------------

// Every bitmap is in the list of bitmaps (toolbars look theirs up there).
BitmapResource::BitmapResource() { Bitmaps().push_back(this); }

// Leaves the shared list and makes a tied toolbar let go, so that neither keeps a pointer to the
// destroyed bitmap.
BitmapResource::~BitmapResource() {
  auto& list = Bitmaps();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (toolbar) toolbar->SetBitmap(nullptr);
}

// Gives the bitmap without the 14-byte file header, whichever storage holds it. A payload that
// cannot be read gives an empty vector, as does one that starts with BM but is shorter than that
// header.
std::vector<uint8_t> BitmapResource::ReadDib() {
  std::vector<uint8_t> data;
  if (!storage_->ReadAll(data, 0)) return {};
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') data.erase(data.begin(), data.begin() + std::min<size_t>(14, data.size()));
  return data;
}

// Counterpart of ReadDib: a file gets the 14-byte header in front (BM, total size, four reserved
// zero bytes, offset of the pixels), memory gets the bare bitmap. A 1000-byte bitmap is thus
// stored as 1014 bytes in a file.
void BitmapResource::StoreDib(const std::vector<uint8_t>& dib) {
  std::vector<uint8_t> out;
  if (storage_->IsFile() && dib.size() >= 40) {
    out = {'B', 'M'};
    Append32(out, static_cast<uint32_t>(dib.size() + 14));
    Append32(out, 0);
    Append32(out, 14 + DibBitsOffset(dib.data()));
  }
  out.insert(out.end(), dib.begin(), dib.end());
  if (storage_->OpenForWrite()) {
    storage_->Write(out.data(), out.size());
    storage_->Close();
  }
}

// HoldEdits comes first because it moves the payload into memory; StoreDib then writes there, and
// the external file stays as it was until the held edits are committed.
bool BitmapResource::EditDib(const std::vector<uint8_t>& dib) {
  if (!HoldEdits()) return false;
  StoreDib(dib);
  return true;
}

// The offset counts from the start of the 40-byte bitmap header, not of the payload: offset 4, the
// width, is read at byte 18 of a .bmp file. It may be 36 at most, as only those 40 bytes are
// checked to exist. An unreadable or short payload gives 0.
int32_t BitmapResource::HeaderField(int offset) {
  std::vector<uint8_t> data;
  if (!storage_->ReadAll(data, 0)) return 0;
  size_t at = data.size() >= 2 && data[0] == 'B' && data[1] == 'M' ? 14 : 0;
  if (data.size() < at + 54 - 14) return 0;
  return static_cast<int32_t>(Get32(data.data() + at + offset));
}

// Only works out the size; WriteData writes the bytes. Both leave out the file header and pad by
// the same rule, so that the announced size matches what is written: 1078 bytes leave 2 when
// divided by 4 and become 1080. An empty payload counts as a failure.
int64_t BitmapResource::Serialise(BinaryBuffer&) {
  int64_t size = storage_->GetSize();
  if (size < 0) return -1;
  if (storage_->IsFile()) size -= 14;
  if (size <= 0) return -1;
  return size % 4 >= 2 ? size + 2 : size;
}

// In a file the first 14 bytes are the file header, which a binary resource does not have; in
// memory there is nothing to skip.
int64_t BitmapResource::WriteData(std::FILE* file) {
  int64_t written = storage_->WriteToFrom(file, storage_->IsFile() ? 14 : 0);
  if (written < 0) return written;
  if (written % 4 >= 2) {
    static const uint8_t kZero[2] = {0, 0};
    if (std::fwrite(kZero, 1, 2, file) != 2) return -1;
    written += 2;
  }
  return written;
}

// Puts a file header in front of a payload that has none. Bytes 6 to 9 stay zero from the
// initialiser. Data too short for a bitmap header gets the pixel offset 54, that is 14 + 40.
int64_t BitmapResource::WriteFileForm(DataSource& source, std::FILE* file) {
  std::vector<uint8_t> dib;
  source.ReadAll(dib, 0);
  uint8_t header[14] = {'B', 'M'};
  Put32(header + 2, static_cast<uint32_t>(dib.size() + 14));
  Put32(header + 10, 14 + (dib.size() >= 40 ? DibBitsOffset(dib.data()) : 40));
  if (std::fwrite(header, 1, 14, file) != 14) return -1;
  if (!dib.empty() && std::fwrite(dib.data(), 1, dib.size(), file) != dib.size()) return -1;
  // The caller compares with the payload size.
  return static_cast<int64_t>(dib.size());
}

void BitmapResource::CreateBlank(uint16_t width, uint16_t height, uint16_t bitCount) {
  DibImage image;
  image.CreateBlank(width, height, bitCount, false);
  StoreDib(image.buffer);
}

bool BitmapResource::OnDataChanged() {
  if (toolbar) toolbar->FollowBitmap();
  return true;
}

// Toolbars of the same number are matched with the bitmap at once, except while a document is
// loading.
void BitmapResource::SetNameAndPath(std::u16string_view name, const std::u16string* path) {
  FileResource::SetNameAndPath(name, path);
  if (!GetDocument().loading) {
    for (ToolbarResource* t : Toolbars())
      if (t->GetValue() == GetValue()) t->SyncWithBitmap();
  }
}

// The link is cleared before SetBitmap runs, so the bitmap is already untied by then. After that
// the first toolbar that has the new number is synchronised.
void BitmapResource::OnRenamed() {
  ImageFileResource::OnRenamed();
  if (toolbar) {
    ToolbarResource* old = toolbar;
    toolbar = nullptr;
    old->SetBitmap(nullptr);
  }
  for (ToolbarResource* t : Toolbars())
    if (t->GetValue() == GetValue()) {
      t->SyncWithBitmap();
      break;
    }
}

bool BitmapResource::CanDelete() {
  if (!HasUsers()) return true;
  ShowMessage(GetUiString(kBitmapInUse), u"Error", kMbIconError);
  return false;
}

// Bitmaps with string names are passed over even if their symbol has the same value.
BitmapResource* FindBitmapByValue(int32_t value) {
  for (BitmapResource* b : Bitmaps())
    if (b->GetSymbol() && !b->IsStringNamed() && b->GetValue() == value) return b;
  return nullptr;
}

BitmapResource* FindBitmapNamedAs(const Resource& named) {
  if (!named.GetSymbol()) return nullptr;
  // Of the bitmaps of that name, the one of the resource's own language, as
  // Windows finds a resource for a language; else the first of any.
  BitmapResource* first = nullptr;
  const bool byString = named.IsStringNamed();
  const std::u16string key = byString ? UpperAscii(SymbolText(*named.GetSymbol())) : std::u16string();
  for (BitmapResource* b : Bitmaps()) {
    // Names match only within their kind: the string name "101" does not match the number 101.
    // String names are compared without regard to ASCII case, so "Logo" finds "LOGO".
    if (!b->GetSymbol() || b->IsStringNamed() != byString) continue;
    if (byString ? UpperAscii(SymbolText(*b->GetSymbol())) != key : b->GetValue() != named.GetValue()) continue;
    if (b->language == named.language) return b;
    if (!first) first = b;
  }
  return first;
}

// --- ImageEntry ---------------------------------------------------------------------------

ImageEntry::ImageEntry(uint16_t id, bool cursor) : id(id), cursor_(cursor) {
  // An id that came with binary input pushes the counter past it, so NewId does not hand it out
  // again.
  NoteId(cursor, id);
  // Stands until TakeData reads a size from the image itself.
  if (cursor) {
    width = height = 32;
  }
}

// Inside a group an image follows the group's language, also when that changes later; its own
// value counts only until a group takes it.
uint16_t ImageEntry::GetLanguage() const {
  return static_cast<uint16_t>(owner ? owner->language : language);
}

// A cursor image in a binary resource starts with two hotspot words. data_ never includes them,
// which is why the group's directory adds 4 bytes to a cursor's size.
int64_t ImageEntry::Serialise(BinaryBuffer& buffer) {
  if (cursor_) {
    buffer.PutWord(hotspotX);
    buffer.PutWord(hotspotY);
  }
  if (!data_.empty()) buffer.PutBytes(data_.data(), data_.size());
  return 0;
}

// Size and depth come from the image's own header. Data that is too short, or a PNG whose size
// cannot be read, leaves the previous values.
void ImageEntry::TakeData(std::vector<uint8_t> data) {
  data_ = std::move(data);
  isPng = imagekit::IsPng(data_.data(), data_.size());
  uint32_t w = 0, h = 0;
  uint16_t bits = 0;
  if (isPng) {
    if (imagekit::PngSize(data_.data(), data_.size(), w, h, bits)) {
      width = static_cast<int32_t>(w);
      height = static_cast<int32_t>(h);
      bitCount = bits;
    }
  } else if (data_.size() >= 40) {
    width = static_cast<int32_t>(Get32(data_.data() + 4));
    // The header of an icon or cursor image counts the colour rows and the mask rows together: 64
    // there means an image 32 high.
    height = static_cast<int32_t>(Get32(data_.data() + 8)) / 2;
    bitCount = Get16(data_.data() + 14);
  }
}

// Works both ways: a PNG becomes an uncompressed image, anything else becomes a PNG. data_ and
// isPng are assigned after the last step that can fail.
bool ImageEntry::ConvertPng() {
  if (isPng) {
    imagekit::KitImage kit;
    if (!imagekit::DecodePng(data_.data(), data_.size(), kit)) return false;
    DibImage dib;
    if (!dib.Load(data_, 1)) return false;
    data_ = std::move(dib.buffer);
    isPng = false;
    bitCount = kit.bitCount;
    return true;
  }
  if (data_.size() < 40) return false;
  std::vector<uint8_t> copy = data_;
  uint32_t fullHeight = Get32(copy.data() + 8);
  // Halved in the copy so that the decoder sees a plain bitmap of the colour rows alone; the mask
  // then starts at the offset it reports in used.
  Put32(copy.data() + 8, fullHeight / 2);
  imagekit::KitImage kit;
  size_t used = 0;
  if (!imagekit::DecodeDib(copy.data(), copy.size(), kit, &used)) return false;
  // One bit per pixel, rows filled up to 4 bytes: 32 x 32 pixels take 4 * 32 = 128 bytes. The mask
  // is applied only if exactly this much follows the colour rows.
  size_t maskSize = size_t(DibStride(kit.width, 1)) * kit.height;
  // A 32-bit image carries its own alpha; others take it from the AND mask.
  if (kit.alpha.empty() && copy.size() - used == maskSize) {
    kit.alpha.resize(size_t(kit.width) * kit.height);
    uint32_t maskStride = DibStride(kit.width, 1);
    for (uint32_t y = 0; y < kit.height; ++y)
      for (uint32_t x = 0; x < kit.width; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted right by
        // 5. A set mask bit means transparent.
        bool transparent = (copy[used + size_t(y) * maskStride + x / 8] >> (7 - x % 8)) & 1;
        kit.alpha[size_t(y) * kit.width + x] = transparent ? 0 : 255;
      }
  }
  std::vector<uint8_t> png;
  if (!imagekit::EncodePng(kit, png)) return false;
  data_ = std::move(png);
  isPng = true;
  return true;
}

// The entry keeps its format: new pixels for a PNG entry are encoded again, others are taken as
// they are. The data comes with the doubled height. On failure the old image stays, since TakeData
// runs last.
bool ImageEntry::StoreImageData(const uint8_t* dib, size_t size) {
  if (!isPng) {
    TakeData(std::vector<uint8_t>(dib, dib + size));
    return true;
  }
  std::vector<uint8_t> copy(dib, dib + size);
  if (copy.size() < 40) return false;
  Put32(copy.data() + 8, Get32(copy.data() + 8) / 2);
  imagekit::KitImage kit;
  std::vector<uint8_t> png;
  if (!imagekit::DecodeDib(copy.data(), copy.size(), kit) || !imagekit::EncodePng(kit, png)) return false;
  TakeData(std::move(png));
  return true;
}

// A negative coordinate leaves that axis alone, so (5, -1) changes x only. The text is renewed
// together with the number to keep the two equal.
void ImageEntry::SetHotspot(int32_t x, int32_t y) {
  if (x >= 0) {
    hotspotX = static_cast<uint16_t>(x);
    hotspotXText = FormatUnsigned(hotspotX);
  }
  if (y >= 0) {
    hotspotY = static_cast<uint16_t>(y);
    hotspotYText = FormatUnsigned(hotspotY);
  }
}

// --- ImageGroupResource -------------------------------------------------------------------

ImageGroupResource::~ImageGroupResource() = default;

// The group owns the entry from here on; the pointer back to the group is what GetLanguage relies
// on.
void ImageGroupResource::AppendEntry(std::unique_ptr<ImageEntry> entry) {
  entry->owner = this;
  entries_.push_back(std::move(entry));
}

// The group stands first, then its images, each as a resource of its own. The pointers stay owned
// by the group, so its images must not be removed while the list is in use.
void ImageGroupResource::CollectEntries(std::vector<ResourceEntry*>& list,
                                        std::vector<std::unique_ptr<ResourceEntry>>&) {
  list.push_back(this);
  for (auto& e : entries_) list.push_back(e.get());
}

// Must run before WriteData, which writes out what is left in groupData_. The directory has 6
// bytes and 14 more per image: two images give 34.
int64_t ImageGroupResource::Serialise(BinaryBuffer&) {
  // Written by WriteData, so that the size counts no padding.
  std::vector<uint8_t>& out = groupData_;
  out.clear();
  bool cursor = IsCursorGroup();
  Append16(out, 0);
  Append16(out, GetImageType());
  Append16(out, static_cast<uint16_t>(entries_.size()));
  for (auto& e : entries_) {
    // Header sizes are signed; a negative one is written as 0 instead of turning into a huge
    // unsigned number.
    uint32_t w = e->width < 0 ? 0 : static_cast<uint32_t>(e->width);
    uint32_t h = e->height < 0 ? 0 : static_cast<uint32_t>(e->height);
    if (cursor) {
      // As the loader reads cursor directories: 16-bit width and doubled height.
      Append16(out, static_cast<uint16_t>(w));
      Append16(out, static_cast<uint16_t>(h * 2));
    } else {
      out.push_back(DirectorySize(w));
      out.push_back(DirectorySize(h));
      out.push_back(0);
      out.push_back(0);
    }
    Append16(out, 1);
    Append16(out, static_cast<uint16_t>(e->bitCount));
    // Includes the hotspot words that ImageEntry::Serialise puts before a cursor: 304 bytes of
    // image data are announced as 308.
    Append32(out, static_cast<uint32_t>(e->Data().size() + (cursor ? 4 : 0)));
    // The only link between the group and its image; CreateGroup looks the image up by it.
    Append16(out, e->id);
  }
  return static_cast<int64_t>(out.size());
}

int64_t ImageGroupResource::WriteData(std::FILE* file) {
  if (std::fwrite(groupData_.data(), 1, groupData_.size(), file) != groupData_.size()) return -1;
  return static_cast<int64_t>(groupData_.size());
}

// Rebuilds the .ico or .cur form from the entries and stores it. Changes to the entries reach the
// payload through this call.
bool ImageGroupResource::OnDataChanged() {
  bool cursor = IsCursorGroup();
  std::vector<uint8_t> out;
  Append16(out, 0);
  Append16(out, GetImageType());
  Append16(out, static_cast<uint16_t>(entries_.size()));
  // The first image follows the directory, whose entries take 16 bytes here. With two images it
  // starts at 6 + 32 = 38; if it has 744 bytes, the second starts at 782. The images must
  // therefore be appended in the order of the directory.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries_.size());
  for (auto& e : entries_) {
    uint32_t w = e->width < 0 ? 0 : static_cast<uint32_t>(e->width);
    uint32_t h = e->height < 0 ? 0 : static_cast<uint32_t>(e->height);
    out.push_back(DirectorySize(w));
    out.push_back(DirectorySize(h));
    out.push_back(ColourCount(e->bitCount));
    out.push_back(0);
    // A .cur file holds the hotspot in the two fields where an .ico file has planes and bit count.
    Append16(out, cursor ? e->hotspotX : 1);
    Append16(out, cursor ? e->hotspotY : static_cast<uint16_t>(e->bitCount));
    Append32(out, static_cast<uint32_t>(e->Data().size()));
    Append32(out, offset);
    offset += static_cast<uint32_t>(e->Data().size());
  }
  for (auto& e : entries_) out.insert(out.end(), e->Data().begin(), e->Data().end());
  if (!storage_->OpenForWrite()) return false;
  storage_->Write(out.data(), out.size());
  storage_->Close();
  return true;
}

// Replaces all entries with those read from the stored file form, so earlier pointers to them end
// here, and current is cleared with them. After a failure current stays null. A directory without
// images is accepted.
bool ImageGroupResource::Reload() {
  entries_.clear();
  current = nullptr;
  std::vector<uint8_t> file;
  if (!storage_->ReadAll(file, 0)) return false;
  bool cursor = IsCursorGroup();
  if (file.size() < 6 || Get16(file.data()) != 0 || Get16(file.data() + 2) != GetImageType()) {
    ReportInvalid();
    return false;
  }
  size_t count = Get16(file.data() + 4);
  if (file.size() < 6 + 16 * count) {
    ReportInvalid();
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = file.data() + 6 + 16 * i;
    uint32_t bytes = Get32(d + 8), offset = Get32(d + 12);
    // The offset is tested first so that the subtraction cannot go below zero. Adding the two
    // instead could wrap in 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10 and would look valid.
    if (offset > file.size() || bytes > file.size() - offset ||
        !IsValidImageData(file.data() + offset, bytes, cursor ? 2 : 1)) {
      ReportInvalid();
      return false;
    }
    // The file form carries no ids, so each image gets a new one.
    auto e = std::make_unique<ImageEntry>(NewId(cursor), cursor);
    e->TakeData(std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + bytes));
    if (cursor) {
      e->SetHotspot(Get16(d + 4), Get16(d + 6));
    } else {
      if (!e->isPng) {
        // A zero byte means 256, as DirectorySize writes it. A PNG keeps the size from its own
        // header, which may be larger than a byte can say.
        e->width = d[0] ? d[0] : 256;
        e->height = d[1] ? d[1] : 256;
      }
      // A depth of 0 in the directory says nothing, so the one from the image stays.
      if (Get16(d + 6)) e->bitCount = Get16(d + 6);
    }
    AppendEntry(std::move(e));
  }
  current = entries_.empty() ? nullptr : entries_.front().get();
  return true;
}

// The first image stands for the whole group.
int32_t ImageGroupResource::GetImageWidth() { return entries_.empty() ? 0 : std::max(entries_[0]->width, 0); }
int32_t ImageGroupResource::GetImageHeight() { return entries_.empty() ? 0 : std::max(entries_[0]->height, 0); }

// A group holds a combination of depth and size once, so a repeated one is refused with a message.
// The new image is added to the entries here; OnDataChanged stores it.
bool ImageGroupResource::AddBlankImage(uint16_t bitCount, uint16_t width, uint16_t height) {
  for (auto& e : entries_)
    if (e->bitCount == bitCount && e->width == width && e->height == height) {
      ShowMessage(GetUiString(kFormatPresent), u"Dlgsmith", kMbIconError);
      return false;
    }
  uint32_t n = PaletteEntriesForBitCount(bitCount);
  // Header and palette, then colour rows, then mask rows. For 32 x 32 at 4 bits: 40 + 64 = 104, 16
  // * 32 = 512 and 4 * 32 = 128, together 744 bytes.
  uint32_t headerSize = 40 + 4 * n;
  uint32_t xorSize = DibStride(width, bitCount) * height, maskSize = DibStride(width, 1) * height;
  std::vector<uint8_t> data(headerSize + xorSize + maskSize, 0);
  uint8_t* h = data.data();
  Put32(h, 40);
  Put32(h + 4, width);
  Put32(h + 8, uint32_t(height) * 2);
  Put16(h + 12, 1);
  Put16(h + 14, bitCount);
  Put32(h + 20, xorSize + maskSize);
  Put32(h + 32, n);
  uint8_t* palette = h + 40;
  // The buffer starts zeroed, so with two colours entry 0 is already black and only entry 1 is
  // set, to white.
  if (bitCount == 1) std::memset(palette + 4, 0xFF, 4);
  else if (bitCount == 4)
    for (int i = 0; i < 16; ++i) Put32(palette + 4 * i, kDefaultPalette16[i]);
  else if (bitCount == 8)
    for (int i = 0; i < 256; ++i) Put32(palette + 4 * i, DefaultPalette256()[i]);
  // With all mask bits set and the colour bits zero, the new image starts out fully transparent.
  std::memset(data.data() + headerSize + xorSize, 0xFF, maskSize);
  auto e = std::make_unique<ImageEntry>(NewId(IsCursorGroup()), IsCursorGroup());
  e->TakeData(std::move(data));
  AppendEntry(std::move(e));
  SetDocumentModified(true);
  return true;
}

// current is cleared before the entry is destroyed, and the loop ends at once because erase
// invalidates the iterator. An entry of another group changes nothing.
void ImageGroupResource::RemoveImage(ImageEntry* entry) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->get() == entry) {
      if (current == entry) current = nullptr;
      entries_.erase(it);
      SetDocumentModified(true);
      return;
    }
}

bool IconGroupResource::CanDelete() {
  if (!HasUsers()) return true;
  ShowMessage(GetUiString(kIconInUse), u"Error", kMbIconError);
  return false;
}

// --- Factory entries ----------------------------------------------------------------------

void CreateIconImage(const uint8_t* data, size_t size, uint16_t id, uint32_t language) {
  if (!IsValidImageData(data, size, 1)) throw InvalidFileStructure{};
  auto e = std::make_unique<ImageEntry>(id, false);
  e->language = language;
  e->TakeData(std::vector<uint8_t>(data, data + size));
  // The map holds one image per id; a later one replaces the earlier.
  ImageMap(false)[id] = std::move(e);
}

void CreateCursorImage(const uint8_t* data, size_t size, uint16_t id, uint32_t language) {
  // Hotspot words stand first unless an image header starts the data.
  bool headerFirst = IsValidImageData(data, size, 2);
  // The length is tested first because size - 4 would wrap for shorter data.
  bool hotspotFirst = size >= 4 && IsValidImageData(data + 4, size - 4, 2);
  if (!headerFirst && !hotspotFirst) throw InvalidFileStructure{};
  auto e = std::make_unique<ImageEntry>(id, true);
  e->language = language;
  // If both readings look valid, the one with hotspot words is taken.
  if (hotspotFirst) {
    e->SetHotspot(Get16(data), Get16(data + 2));
    e->TakeData(std::vector<uint8_t>(data + 4, data + size));
  } else {
    e->TakeData(std::vector<uint8_t>(data, data + size));
  }
  ImageMap(true)[id] = std::move(e);
}

std::unique_ptr<BitmapResource> CreateBitmapResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                     bool nameIsString, uint32_t language) {
  if (!IsValidImageData(data, size, 0)) throw InvalidFileStructure{};
  // In memory a bitmap is kept without its file header, since Serialise and WriteData skip those
  // 14 bytes only for a file.
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    data += 14;
    size -= 14;
  }
  auto r = std::make_unique<BitmapResource>();
  if (!r->InitFromData(data, size, name, nameIsString, language)) return nullptr;
  return r;
}

namespace {

// Builds a group from a binary directory and moves its images out of the map, so the images must
// have been created before. A damaged directory throws with the map untouched.
template <typename Group>
std::unique_ptr<ImageGroupResource> CreateGroup(const uint8_t* data, size_t size, const std::u16string& name,
                                                bool nameIsString, uint32_t language) {
  auto group = std::make_unique<Group>();
  bool cursor = group->IsCursorGroup();
  if (size < 6 || Get16(data) != 0 || Get16(data + 2) != group->GetImageType()) throw InvalidFileStructure{};
  size_t count = Get16(data + 4);
  if (size < 6 + 14 * count) throw InvalidFileStructure{};
  // Checked as a whole before any image is taken from the map.
  if (!group->InitFromData(data, size, name, nameIsString, language)) return nullptr;
  auto& map = ImageMap(cursor);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = data + 6 + 14 * i;
    auto it = map.find(Get16(d + 12));
    if (it == map.end()) continue;  // no such image: dropped
    std::unique_ptr<ImageEntry> e = std::move(it->second);
    // An image belongs to one group: a second directory entry with the same id no longer finds it
    // and is dropped.
    map.erase(it);
    uint16_t bits = Get16(d + 6);
    if (bits) e->bitCount = bits;
    // Cursor directories store 16-bit sizes with the height doubled, so for cursors the size from
    // the image header is kept.
    if (!cursor && !e->isPng) {
      e->width = d[0] ? d[0] : 256;
      e->height = d[1] ? d[1] : 256;
    }
    group->AppendEntry(std::move(e));
  }
  group->current = group->Entries().empty() ? nullptr : group->Entries().front().get();
  // InitFromData left the raw directory as the payload; this replaces it with the file form that
  // Reload expects.
  group->OnDataChanged();
  return group;
}

}  // namespace

std::unique_ptr<ImageGroupResource> CreateIconGroupResource(const uint8_t* data, size_t size,
                                                            const std::u16string& name, bool nameIsString,
                                                            uint32_t language) {
  return CreateGroup<IconGroupResource>(data, size, name, nameIsString, language);
}

std::unique_ptr<ImageGroupResource> CreateCursorGroupResource(const uint8_t* data, size_t size,
                                                              const std::u16string& name, bool nameIsString,
                                                              uint32_t language) {
  return CreateGroup<CursorGroupResource>(data, size, name, nameIsString, language);
}

// Runs after the groups are created, as it takes whatever they left in the maps and then empties
// them.
void KeepUnclaimedImages() {
  for (bool cursor : {false, true}) {
    auto& map = ImageMap(cursor);
    for (auto& [id, e] : map) {
      BinaryBuffer buffer;
      // Puts the hotspot words back before a cursor, so the resource has the binary form again.
      e->Serialise(buffer);
      std::vector<uint8_t> bytes = buffer.ToArray();
      // 1 and 3 are the Windows resource types of single cursor and icon images.
      auto r = std::make_unique<UserResource>(static_cast<uint16_t>(cursor ? 1 : 3));
      if (r->InitFromData(bytes.data(), bytes.size(), FormatUnsigned(id), false, e->language))
        AddCustomResource(std::move(r), false);
    }
    map.clear();
  }
}

// The maps own their images, so the unclaimed ones are destroyed here.
void ClearImageMaps() {
  ImageMap(false).clear();
  ImageMap(true).clear();
}

// Only looks at the next id; NewId is what uses it up.
uint16_t NextImageId(bool cursor) { return Counter(cursor); }

// Meant for when no images with ids are left, since NewId starts again at 1 and would repeat them.
void ResetImageIds() {
  Counter(false) = 1;
  Counter(true) = 1;
}

// Language 0 accepts any language, and the first match in document order wins. Names are compared
// without regard to ASCII case; resources whose type is a name are skipped.
Resource* FindImageResource(std::u16string_view name, uint32_t type, uint32_t language) {
  std::u16string wanted = UpperAscii(name);
  for (auto& r : GetDocument().resources) {
    ResType t = r->GetType();
    if (t.isName || t.number != type) continue;
    if (language != 0 && r->language != language) continue;
    if (UpperAscii(r->GetName()) == wanted) return r.get();
  }
  return nullptr;
}

}  // namespace dlg
