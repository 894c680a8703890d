// The version information editor without its window: the edits of the
// grid's rows (version numbers, operating system and file type choices, the
// values of the string blocks), adding a block through the language choice
// and removing one after the question.
#pragma once

#include <cstdint>
#include <string>

#include "dlgsmith/kinds/version.h"

namespace dlg {

// The FILEOS value each Operating System choice stores.
uint32_t FileOsOfChoice(int choice);
// The FILETYPE value each File Type choice stores: Debug 1, Patched 4,
// Pre-Release 2, Private Build 8, Special Build 0x20.
uint32_t FileTypeOfChoice(int choice);

class VersionEditor {
 public:
  explicit VersionEditor(VersionResource& version) : version_(version) {}
  VersionResource& Version() { return version_; }

  // false (with the message) for a text that is no version number.
  bool SetVersionText(bool file, const std::u16string& text);
  bool ChooseOperatingSystem(int choice);
  bool ChooseFileType(int choice);
  // A key's value in a block; false when the block has no such row.
  bool SetValue(uint32_t blockKey, const std::u16string& key, const std::u16string& text);
  // The language choice's OK: false (with the message, the choice stays
  // open) when the block exists already.
  bool AddBlock(uint16_t language, uint16_t codePage);
  // Removes the block when the question is answered Yes.
  bool RemoveBlock(uint32_t blockKey);

  // One row a line: the name, " = " and the value.
  std::u16string Dump() const;

 private:
  VersionResource& version_;
};

}  // namespace dlg
