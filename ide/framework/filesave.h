// How a document's file is written and how the editor tells that another
// program changed it: a save writes the new bytes to a file of its own
// beside the old one and puts it in the old one's place only once it is
// whole, so that a save that fails part-way (a full disk, a share that
// drops) leaves the file as it was; and a save first compares the file on
// disk with what the document read (or last wrote), so that a change,
// delete or rename by another program is asked about, not overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zfw {

// The facts of a file that tell one version of it from another.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t lastWrite = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && size == o.size && lastWrite == o.lastWrite;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp StampOfFile(const std::u16string& path);

// What became of the file a document read (stamp `read`) by the time of a
// save: the same file, changed by another program, or no longer there
// (deleted, or renamed away).
enum class DiskChange { kNone, kChanged, kGone };
DiskChange DiskChangeSince(const FileStamp& read, const std::u16string& path);

// The question a save asks before it writes over such a change (the file
// named first); empty for kNone. Answered yes, the save goes on.
std::u16string DiskChangeQuestion(DiskChange change, const std::u16string& path);

// Writes the whole file as said above (port::WriteFileWhole). false when
// the file could not be written (no file changed; a partly written new
// file is removed), with the reason in *why when given.
bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why = nullptr);

}  // namespace zfw
