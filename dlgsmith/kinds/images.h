// Bitmap, icon and cursor resources. All three are file-backed: the payload
// is an external .bmp/.ico/.cur file named by the script, or bytes in memory
// for binary documents. A bitmap's payload is a DIB; an icon or cursor
// group keeps the complete .ico/.cur file form in its storage and one
// ImageEntry per image, which the binary writers see as the separate
// RT_ICON / RT_CURSOR resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/resource.h"

namespace dlg {

class ToolbarResource;
class ImageGroupResource;

// Thrown by the factory entries for image data that fails the checks; the
// factory keeps such data as a generic resource.
struct InvalidFileStructure {};

// An image resource with the dialog picture controls that show it.
class ImageFileResource : public FileResource {
 public:
  void AttachUser(void* control);
  void DetachUser(void* control);
  bool HasUsers() const { return !users_.empty(); }
  // The pictures that show the image name it by its new name.
  void OnRenamed() override;
  // Pixel size of the (first) image, 0 when unknown.
  virtual int32_t GetImageWidth() = 0;
  virtual int32_t GetImageHeight() = 0;

 protected:
  std::vector<void*> users_;
};

class BitmapResource : public ImageFileResource {
 public:
  BitmapResource();
  ~BitmapResource() override;
  int GetKind() const override { return kKindBitmap; }
  ResType GetType() const override { return ResType::Number(2); }
  std::u16string GetDefaultIdPrefix() const override { return u"IDB_BITMAP"; }
  std::u16string GetFileExtension() const override { return u"bmp"; }
  std::u16string GetTypeWord() const override { return u"bitmap"; }
  std::u16string GetKeyword() const override { return u"BITMAP"; }
  std::u16string GetDefaultExtension() const override { return u".bmp"; }
  int64_t GetFileHeaderSize() const override { return 14; }
  // The DIB without the BMP file header; data of 2 or 3 bytes past a
  // multiple of 4 is followed by two zero bytes.
  int64_t Serialise(BinaryBuffer& buffer) override;
  int64_t WriteData(std::FILE* file) override;
  // A BMP file: file header, then the DIB.
  int64_t WriteFileForm(DataSource& source, std::FILE* file) override;
  // The linked toolbar follows the picture's new size (its items change
  // only where the number of button slices does).
  bool OnDataChanged() override;
  void SetNameAndPath(std::u16string_view name, const std::u16string* path) override;
  void OnRenamed() override;
  bool CanDelete() override;

  // The payload of a new bitmap (with a file header when stored in a file).
  void CreateBlank(uint16_t width, uint16_t height, uint16_t bitCount);
  int32_t GetImageWidth() override { return HeaderField(4); }
  int32_t GetImageHeight() override { return HeaderField(8); }
  // The payload as a DIB (file header removed); empty when unreadable.
  std::vector<uint8_t> ReadDib();
  // Replaces the payload by a DIB (a file header is added for file storage).
  void StoreDib(const std::vector<uint8_t>& dib);
  // An edit of the picture made by another editor (a toolbar's): a payload
  // in an external file is held in memory first, so that the file changes
  // only when the document is saved. false when the file cannot be read.
  bool EditDib(const std::vector<uint8_t>& dib);

  ToolbarResource* toolbar = nullptr;

 private:
  int32_t HeaderField(int offset);
};

class ImageEntry : public ResourceEntry {
 public:
  ImageEntry(uint16_t id, bool cursor);
  ResType GetEntryType() const override { return ResType::Number(cursor_ ? 1 : 3); }
  int32_t GetNumericName() const override { return id; }
  uint16_t GetLanguage() const override;
  int64_t Serialise(BinaryBuffer& buffer) override;
  // An image keeps its exact size (a PNG of 103 bytes is 103 bytes, as the
  // group directory says); the padding goes between entries.
  bool NeedsPadding() const override { return false; }
  bool IsCursor() const { return cursor_; }

  // Takes image data (without a cursor's hotspot); width, height and bit
  // count come from its header (a DIB's, or the PNG's).
  void TakeData(std::vector<uint8_t> data);
  const std::vector<uint8_t>& Data() const { return data_; }
  // Switches the payload between PNG and DIB form; false when the kit fails.
  bool ConvertPng();
  // Stores edited DIB data (PNG-compressed first when the entry is PNG).
  bool StoreImageData(const uint8_t* dib, size_t size);
  void SetHotspot(int32_t x, int32_t y);

  ImageGroupResource* owner = nullptr;
  uint16_t id;
  uint32_t bitCount = 0;
  int32_t width = -1, height = -1;
  bool isPng = false;
  uint16_t hotspotX = 0, hotspotY = 0;
  std::u16string hotspotXText = u"0", hotspotYText = u"0";
  uint32_t language = 0;  // as read, until a group takes the image

 private:
  std::vector<uint8_t> data_;
  bool cursor_;
};

class ImageGroupResource : public ImageFileResource {
 public:
  ~ImageGroupResource() override;
  bool IsImageGroup() const override { return true; }
  uint16_t GetMemoryFlags() const override { return 0x1010; }
  bool NeedsPadding() const override { return false; }
  // 1 for icons, 2 for cursors.
  virtual uint16_t GetImageType() const = 0;
  bool IsCursorGroup() const { return GetImageType() == 2; }

  int64_t Serialise(BinaryBuffer& buffer) override;
  int64_t WriteData(std::FILE* file) override;
  void CollectEntries(std::vector<ResourceEntry*>& list,
                      std::vector<std::unique_ptr<ResourceEntry>>& transient) override;
  // Composes the .ico/.cur form from the entries into the storage.
  bool OnDataChanged() override;
  // Re-reads the entries from the .ico/.cur form in the storage.
  bool Reload() override;
  int32_t GetImageWidth() override;
  int32_t GetImageHeight() override;

  // A new, fully transparent image; false (after the message) when one of
  // that depth and size exists.
  bool AddBlankImage(uint16_t bitCount, uint16_t width, uint16_t height);
  void RemoveImage(ImageEntry* entry);
  void AppendEntry(std::unique_ptr<ImageEntry> entry);
  const std::vector<std::unique_ptr<ImageEntry>>& Entries() const { return entries_; }
  ImageEntry* current = nullptr;

 protected:
  std::vector<std::unique_ptr<ImageEntry>> entries_;
  std::vector<uint8_t> groupData_;  // the group form, from Serialise to WriteData
};

class IconGroupResource : public ImageGroupResource {
 public:
  int GetKind() const override { return kKindIconGroup; }
  ResType GetType() const override { return ResType::Number(14); }
  std::u16string GetDefaultIdPrefix() const override { return u"IDI_ICON"; }
  std::u16string GetFileExtension() const override { return u"ico"; }
  std::u16string GetTypeWord() const override { return u"icon"; }
  std::u16string GetKeyword() const override { return u"ICON"; }
  std::u16string GetDefaultExtension() const override { return u".ico"; }
  uint16_t GetImageType() const override { return 1; }
  bool CanDelete() override;
};

class CursorGroupResource : public ImageGroupResource {
 public:
  int GetKind() const override { return kKindCursorGroup; }
  ResType GetType() const override { return ResType::Number(12); }
  std::u16string GetDefaultIdPrefix() const override { return u"IDI_CURSOR"; }
  std::u16string GetFileExtension() const override { return u"cur"; }
  std::u16string GetTypeWord() const override { return u"cursor"; }
  std::u16string GetKeyword() const override { return u"CURSOR"; }
  std::u16string GetDefaultExtension() const override { return u".cur"; }
  uint16_t GetImageType() const override { return 2; }
};

// Factory entries for binary input. The images are kept by id until their
// group takes them; all throw InvalidFileStructure on data that fails the checks.
void CreateIconImage(const uint8_t* data, size_t size, uint16_t id, uint32_t language);
// The RT_CURSOR data as stored: hotspot words first unless an image header
// stands at offset 0.
void CreateCursorImage(const uint8_t* data, size_t size, uint16_t id, uint32_t language);
std::unique_ptr<BitmapResource> CreateBitmapResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                     bool nameIsString, uint32_t language);
std::unique_ptr<ImageGroupResource> CreateIconGroupResource(const uint8_t* data, size_t size,
                                                            const std::u16string& name, bool nameIsString,
                                                            uint32_t language);
std::unique_ptr<ImageGroupResource> CreateCursorGroupResource(const uint8_t* data, size_t size,
                                                              const std::u16string& name, bool nameIsString,
                                                              uint32_t language);
// Images no group took become generic resources of their type (nothing is
// lost); the maps are emptied. Runs when a binary load finishes.
void KeepUnclaimedImages();
// Forgets images kept by id (a new load).
void ClearImageMaps();
// The next ids the two image counters give (tests).
uint16_t NextImageId(bool cursor);
void ResetImageIds();

// The document's resource of that numbered type whose name matches (ASCII
// letters compared without case, as binary names are), or null. A language
// of 0 matches any language; else the language must match.
Resource* FindImageResource(std::u16string_view name, uint32_t type, uint32_t language = 0);
// The bitmap whose ID value is that number, or null.
BitmapResource* FindBitmapByValue(int32_t value);
// The bitmap a resource's name names: a number (or a defined name) by its
// value, a string name by its text (letters compared without case, as
// Windows finds it), the one of the resource's language first; null when
// there is none.
BitmapResource* FindBitmapNamedAs(const Resource& named);

}  // namespace dlg
