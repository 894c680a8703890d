// Resources of PE images (.exe, .dll, .ocx): a bounds-checked reader of the
// headers, the section table and the resource directory (PE32 and PE32+),
// and the writer that rebuilds the resource section of a 32-bit image or of
// the built-in minimal DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

// One resource found in an image: where its bytes lie in the file.
struct PeResourceItem {
  ResType type;
  std::u16string nameText;  // the string name, or the number in decimal
  uint16_t nameNumber = 0;
  bool nameIsString = false;
  uint16_t language = 0;
  size_t offset = 0;  // file offset of the data
  size_t size = 0;
};

// Reads the resource directory of an image held in memory. Damage inside the
// directory skips the entry concerned and adds a line to problems; false (with
// problems saying why) when the headers themselves are unusable. An image
// without resources gives true and no items. Items come in the order the
// system enumerates them: named types before numbered ones, numbers
// ascending, the same for names and languages.
bool ReadPeResources(std::string_view image, std::vector<PeResourceItem>& items, std::vector<std::u16string>& problems);

// Reads the document's image and creates its resources; closes the file.
bool LoadPeResources(std::FILE* file);
// Writes the document into the image at path (see the .cpp).
bool WritePeResources(const std::u16string& path, bool basedOnCopy);

// Lays out the resource directory of the document's entry list; with write
// off it only measures. Returns the size (a multiple of 8). The offsets of
// the data entries, one per list entry, are kept for the writer.
size_t BuildResourceDirectory(uint8_t* buffer, size_t size, bool write);
// Offset of each list entry's 16-byte data entry after BuildResourceDirectory.
const std::vector<uint32_t>& DataEntryOffsets();

// value rounded up to a multiple of alignment (a power of two; 0 stays 0).
uint32_t AlignUp(uint32_t value, uint32_t alignment);
// Extends the file with zero bytes to a multiple of alignment at its current
// position; the bytes added, -1 on a write error.
int64_t PadFile(std::FILE* file, uint32_t alignment);

// The built-in minimal image (1024 bytes).
std::string BuiltInImage();

// Installs the loader and writer into the document hooks.
void RegisterPeImages();

}  // namespace dlg
