// Whether another program changed a file since a program read it (or last
// wrote it), and what a save does about it. Every document either program
// saves takes this road: a save the user asked for asks before it writes
// over another program's change, delete or rename; a save the user did not
// ask for (one made in the background, after a build or a move) never
// writes over it and says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// The answer to DiskChangeQuestion: true goes on with the save.
using DiskChangeAsk = std::function<bool(const std::u16string& question)>;

// What a save does given the file on disk now.
struct DiskChangeStep {
  DiskChange change = DiskChange::kNone;
  bool write = true;      // the save goes on (no change, or the user said yes)
  bool declined = false;  // the user said no: nothing is written, nothing more is told
  std::u16string refusal; // a save nobody could ask about: why nothing is written
};
// The step of a save of the file at path read at stamp `read`. With ask
// (a save the user asked for) a change is asked about; without it (a
// background save) a change is never written over: the refusal names the
// file and says that what the other program wrote is kept.
DiskChangeStep DiskChangeStepOfSave(const FileStamp& read, const std::u16string& path, const DiskChangeAsk& ask);
