// Unpacking a 7z archive held in memory with the LZMA SDK's decoder (LZMA,
// LZMA2 and the x86 branch filter). Member names come back as stored:
// checking them before anything is written is the caller's task.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dlg {

struct SevenZipMember {
  std::u16string name;  // as stored, "/" or "\" between folder parts
  std::string bytes;
};

enum class SevenZipResult {
  kOk,
  kNotArchive,   // no 7z signature
  kDamaged,      // a header, a size or a checksum does not hold
  kUnsupported,  // a method the decoder does not have
  kTooLarge,     // the unpacked data would pass the limit
};

// Every member that is not a folder, in archive order; on any failure
// *members is left empty. unpackLimit bounds every allocation the decoder
// asks for and the sum of the members' sizes.
SevenZipResult ReadSevenZip(const std::string& archive, std::vector<SevenZipMember>* members,
                            size_t unpackLimit = 64u << 20);

}  // namespace dlg
