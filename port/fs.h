// File-system and module functions of the port layer beyond whole-file
// access: folder listings, file facts, folder creation, copy, rename,
// delete, the current folder, full paths and shared-library loading.
// Paths are UTF-16 in the tools' '\' form, as in port.h; natively a '\'
// is read as '/', and paths this layer makes (FullPath, CurrentFolder) come
// back in the '\' form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace port {

// Last-write times are FILETIME units (100 ns since 1601-01-01 UTC) on
// every system, so stored and compared values mean the same everywhere.
struct FileFacts {
  bool isFolder = false;
  bool isReparsePoint = false;  // junction or symbolic link: never followed by walks
  bool readOnly = false;
  uint64_t size = 0;
  int64_t lastWrite = 0;
};

struct FolderEntry {
  std::u16string name;  // the entry's own name, no folder
  FileFacts facts;
};

// Outcome of a changing file operation; AccessDenied and InUse are told
// apart so that callers can say why a delete, rename or save failed.
// InUse: another program holds the file open without sharing it (Windows'
// sharing and lock violations; POSIX systems have no such refusal).
enum class FsResult { Ok, NotFound, AccessDenied, InUse, AlreadyExists, Failed };
// True for the results that mean the system refused to touch the file
// (AccessDenied or InUse).
inline bool Refused(FsResult r) { return r == FsResult::AccessDenied || r == FsResult::InUse; }

// Whether the file opens for reading, shared with every other reader and
// writer (as a whole-file read opens it): Ok, NotFound when nothing is
// there, AccessDenied when there is no right to read it, InUse when
// another program holds it without sharing (Windows), Failed otherwise.
// It tells why an existing file could not be read; folders are not asked
// about (systems answer differently for them).
FsResult ReadAccess(std::u16string_view path);

// Facts about a file or folder (a link itself, not its target). false when
// nothing is there.
bool GetFileFacts(std::u16string_view path, FileFacts& facts);
bool FolderExists(std::u16string_view path);

// Lists a folder in the order the file system returns its entries, without
// "." and "..". false when the folder cannot be read.
bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& entries);

// Creates one folder; AlreadyExists when a folder is already there.
FsResult CreateFolder(std::u16string_view path);
// Creates a folder and every missing folder above it. true when the folder
// exists afterwards.
bool CreateFolderPath(std::u16string_view path);

FsResult RemoveFile(std::u16string_view path);
// Removes an empty folder.
FsResult RemoveFolder(std::u16string_view path);
// Copies a file; with overwrite false an existing target gives AlreadyExists.
FsResult CopyOneFile(std::u16string_view from, std::u16string_view to, bool overwrite);
// Renames or moves a file or folder; an existing target gives AlreadyExists.
// A new name that the file system takes for the same file under another
// spelling (only the letter case differs where names fold) renames it:
// through a temporary name beside it, since a system may keep the old
// spelling when asked to rename a name to itself.
FsResult RenamePath(std::u16string_view from, std::u16string_view to);
// The system's own rename of one name to another (RenamePath's step).
FsResult RenameOnce(std::u16string_view from, std::u16string_view to);
// Puts the file `from` in the place of the file `to` in one step (a file
// already at `to` is replaced; a folder or a read-only file is not).
FsResult ReplaceWithFile(std::u16string_view from, std::u16string_view to);
// The file a path names once symbolic links are followed (the path itself
// when it is no link or the link leads nowhere).
std::u16string LinkTarget(std::u16string_view path);
// Gives the file `to` the access mode (Windows: the hidden, system, archive
// and not-indexed attributes) of the file `from`.
bool CopyFileMode(std::u16string_view from, std::u16string_view to);

// --- Writing a file whole -------------------------------------------------
// A file is written as a new file of its own beside the old one and put in
// the old one's place only once it is whole, so that a write that fails
// part-way (a full disk, a quota, a share that drops) leaves the file as it
// was. Every write, the flush to the disk and the close are checked, and the
// new file is read back and compared before it replaces anything: a C
// library's close that reports success after its final flush failed (the
// Windows runtime does for files under its buffer size) cannot pass a cut
// file. The new file takes the old one's access mode.
//
// The write goes to the file the name leads to: through a symbolic link to
// its target (the link stays a link), and a file with more than one name
// (hard links) is written in place, so that every name shows the new text
// (see PutStagedFile).
enum class WholeWrite {
  Ok,
  IsFolder,     // the name is a folder's
  ReadOnly,     // the file is read-only
  NotWritten,   // the new file could not be written whole (nothing changed)
  NotReplaced,  // the new file could not take the old one's place (nothing changed)
};

// Why a write failed, as the system said it.
enum class WriteFault {
  None,
  DiskFull,       // no room left on the disk, or a quota reached
  AccessDenied,   // no right to write there, or a read-only file system
  NameTooLong,    // a name or the path is longer than the system allows
  FolderMissing,  // the folder the file is to be in does not exist
  InUse,          // another program holds the file
  NotWhole,       // the file read back is not what was written
  Failed,         // any other fault of the disk or the system
};

// The steps of a whole-file write that touch the disk, for the test seam.
enum class WriteStep { Create, Write, Flush, Close, Place };
// Tests make a step fail as the disk would: called before each step with
// the file it concerns; a fault other than None fails the step with it.
std::function<WriteFault(WriteStep, std::u16string_view)>& WriteFaultInjector();

// A new file written beside `path`, not yet in its place.
struct StagedFile {
  std::u16string path;       // the file it is to become, as named
  std::u16string target;     // the file the name leads to (links followed)
  std::u16string temporary;  // the new file beside it; empty once put or dropped
  bool existed = false;      // a file was at `path` when it was staged
  // The file has more than one name: `temporary` holds a safety copy of
  // its old content, and the new bytes are written in place.
  bool inPlace = false;
  std::string bytes, oldBytes;
  WriteFault fault = WriteFault::None;  // why the last step failed
  std::u16string faultFile;             // the file that step concerned
  // Set only when a failed write in place could not give the file its old
  // content back: the copy of that content left beside it.
  std::u16string safetyCopy;
};
// The name of the new file a write of `path` makes first: beside it, not
// naming an existing file, and no longer than the system allows wherever
// the file's own name fits (a short name when `<name><suffix>` would not).
std::u16string StagingPath(std::u16string_view path, std::u16string_view suffix = u".~zlide");
// The file a write of `path` writes: the target of a symbolic link (of a
// chain of them), else the path itself, with the file's own name as the
// file system spells it (Windows: a save given T.RC of the file t.rc keeps
// the name t.rc).
std::u16string WrittenFile(std::u16string_view path);
// Writes the bytes to a new file beside `path`. On any fault no file is
// left behind and nothing changed.
WholeWrite StageFile(std::u16string_view path, std::string_view bytes, StagedFile& staged);
// Puts a staged file in its place in one step; on a fault the staged file
// is removed and the old file is as it was.
WholeWrite PutStagedFile(StagedFile& staged);
// Removes a staged file that is not to be put in place.
void DropStagedFile(StagedFile& staged);
// StageFile and PutStagedFile in one; *fault and *faultFile (when given)
// tell why and where a write failed.
WholeWrite WriteFileWhole(std::u16string_view path, std::string_view bytes, WriteFault* fault = nullptr,
                          std::u16string* faultFile = nullptr);

// Lower steps of the whole-file write, one per system.
// Writes the bytes to a file: a new one (fails when the name is taken), or
// with inPlace an existing one, over its content and cut to their length.
// Every write, the flush and the close are checked.
WriteFault WriteFileChecked(std::u16string_view path, std::string_view bytes, bool inPlace);
// WriteFileChecked, then the file is read back: the file on disk decides
// (NotWhole when it does not hold the bytes).
WriteFault WriteFileVerified(std::u16string_view path, std::string_view bytes, bool inPlace);
// Makes the system write a file written by other means (a stream) to the
// disk: its flush and close checked, as the whole-file write checks them.
WriteFault FlushWrittenFile(std::u16string_view path);
// How many names the file has (1 when the system cannot tell).
uint32_t FileLinkCount(std::u16string_view path);

std::u16string CurrentFolder();
bool SetCurrentFolder(std::u16string_view path);

// Puts the process's current folder back, at the end of its scope, where it
// was at the scope's start. Windows' Open dialog leaves the current folder
// in the folder the user browsed (its flag asking otherwise is ignored for
// Open), and a folder that is some process's current folder cannot be
// renamed or removed.
class KeepCurrentFolder {
 public:
  KeepCurrentFolder() : saved_(CurrentFolder()) {}
  ~KeepCurrentFolder() {
    if (!saved_.empty() && CurrentFolder() != saved_) SetCurrentFolder(saved_);
  }
  KeepCurrentFolder(const KeepCurrentFolder&) = delete;
  KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

 private:
  std::u16string saved_;
};

// Absolute form of a path against the current folder, with "." and ".."
// segments resolved, without a length limit.
std::u16string FullPath(std::u16string_view path);

// A full path with every short (8.3) name of an existing file or folder in
// it replaced by that item's long name, as the file system resolves it
// (Windows: GetLongPathNameW over the longest part that exists; the part
// that does not exist, and every name that is no short name, keep the
// letters as given). Natively there are no short names: the path comes
// back as given.
std::u16string LongPathName(std::u16string_view path);

// --- Which file a path names ---------------------------------------------
// One rule for every program: for files that exist the file system says
// which file a path names; for names that do not exist yet the system's own
// comparison of file names decides.

// The file system's identity of an existing file or folder, links followed:
// its volume and its number there (Windows: FILE_ID_INFO, else the volume
// serial number and file index of GetFileInformationByHandle; POSIX:
// st_dev and st_ino). Two paths with one identity are one file, whatever
// drive letter, junction, symbolic or hard link or letter case reached it.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const FileIdentity& o) const { return volume == o.volume && high == o.high && low == o.low; }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
// false when nothing is there, when the path names a device (see
// ReservedDeviceName: a device is never opened to ask), or when the system
// cannot tell.
bool GetFileIdentity(std::u16string_view path, FileIdentity& id);

// Walks of a folder tree follow junctions and symbolic links to folders, as
// Explorer shows them; a link that leads back to a folder its own path lies
// in (the folders a walk that reached it is inside) would never end, and
// only such a folder is not entered. True for a folder that is one of the
// folders its path names above it, or whose identity cannot be told.
bool FolderLeadsBackUp(std::u16string_view folder);

// True when two file names are one name for the system: on Windows
// CompareStringOrdinal without regard to case (the system's upper-case
// table, one UTF-16 unit for one). Natively, where the file system tells
// case apart, the stand-in is the C library's simple upper case of each
// unit in the C.UTF-8 locale (ASCII only when that locale is missing).
bool SameFileName(std::u16string_view a, std::u16string_view b);
// Each unit at the upper case SameFileName compares it as: two names have
// one key exactly when SameFileName says they are one (for maps and sets).
std::u16string FileNameCaseKey(std::u16string_view name);

// True when two paths name one file. Relative paths are taken from the
// current folder, "." and ".." resolved (FullPath). When both exist their
// identities decide; otherwise each path's longest part that exists is
// taken (at the same depth for both) and compared by identity, and the
// names below it by SameFileName; a path none of whose folders exists is
// compared as text by SameFileName's rule. Two empty paths are one.
bool SameFile(std::u16string_view a, std::u16string_view b);

// The device a file name stands for on Windows, in capitals ("NUL",
// "COM1", "CONIN$"), empty when none: CON, PRN, AUX, NUL, COM1 to COM9 and
// LPT1 to LPT9 (also with the superscript digits 1 to 3), CONIN$ and
// CONOUT$, in any letter case, with or without an extension (the part
// before the first dot counts, blanks at its end left off) and with dots or
// blanks after it. Only the last name of a path is looked at.
std::u16string ReservedDeviceName(std::u16string_view name);

// True when the byte starts a double-byte character of the system code page.
bool IsLeadByte(unsigned char byte);
// Cuts system-code-page text to at most maxBytes bytes without splitting a
// double-byte character.
std::string CutAtCharacter(std::string_view text, size_t maxBytes);

// Shared libraries (LoadLibraryW / dlopen). nullptr on failure.
void* OpenModule(std::u16string_view path);
void* FindModuleSymbol(void* module, const char* name);
void CloseModule(void* module);
// The file name a module of this base name has on this system:
// "zfl" gives "zfl.dll" on Windows and "libzfl.so" natively.
std::u16string ModuleFileName(std::u16string_view baseName);
// The full path of the loaded module (program or shared library) that
// holds this address, as the system loaded it; empty when none does.
std::u16string LoadedModulePath(const void* address);

}  // namespace port
