// How a document's file is written and how the editor tells that another
// program changed it: a save writes the new bytes to a file of its own
// beside the old one and puts it in the old one's place only once it is
// whole, so that a save that fails part-way (a full disk, a share that
// drops) leaves the file as it was; and a save first compares the file on
// disk with what the document read (or last wrote), so that a change,
// delete or rename by another program is asked about, not overwritten.
#pragma once

#include <string>
#include <string_view>

#include "foundation/diskchange.h"

namespace zfw {

// The question of another program's change on disk has its home in the
// foundation layer, which Dlgsmith shares; the IDE names it here.
using ::DiskChange;
using ::DiskChangeAsk;
using ::DiskChangeQuestion;
using ::DiskChangeSince;
using ::DiskChangeStep;
using ::DiskChangeStepOfSave;
using ::FileStamp;
using ::StampOfFile;

// Writes the whole file as said above (port::WriteFileWhole). false when
// the file could not be written (no file changed; a partly written new
// file is removed), with the reason in *why when given.
bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why = nullptr);

}  // namespace zfw
