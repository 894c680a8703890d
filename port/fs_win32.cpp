// Windows side of the file-system layer.
#include "port/fs.h"
#include "port/port.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace port {
namespace {

// Carries out file, folder, path, file-identity and module operations through the wide Win32
// calls. Each path view is copied into a terminated wide string first, because a view need not end
// in a zero. Folder, copy and rename failures become an FsResult and checked writes a WriteFault;
// both are read from the thread's last error, so the translation has to follow the failed call
// directly. The functions that resolve links or long names hand back the path as given when the
// system cannot resolve it. GetFileIdentity, SameFileName and FullPath are the system-specific
// half that SameFile builds on.
std::wstring Wide(std::u16string_view s) {
  return std::wstring(reinterpret_cast<const wchar_t*>(s.data()), s.size());
}

// The length is passed in, so the source needs no terminator. The cast relies on wchar_t being 16
// bits wide on Windows.
std::u16string FromWide(const wchar_t* s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

// Several system errors share one result: a malformed name counts as NotFound, and a folder that
// is not empty counts as AlreadyExists. Codes outside the list become Failed.
FsResult FromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME:
      return FsResult::NotFound;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT:
      return FsResult::AccessDenied;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
      return FsResult::InUse;
    case ERROR_ALREADY_EXISTS: case ERROR_FILE_EXISTS: case ERROR_DIR_NOT_EMPTY:
      return FsResult::AlreadyExists;
    default:
      return FsResult::Failed;
  }
}

// Shared by GetFileFacts and ListFolder, so that a file shows the same facts whether it is asked
// for by name or met in a listing.
void FillFacts(DWORD attrs, DWORD sizeHigh, DWORD sizeLow, FILETIME written, FileFacts& facts) {
  facts.isFolder = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.isReparsePoint = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.readOnly = (attrs & FILE_ATTRIBUTE_READONLY) != 0;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301 bytes. Folders report 0.
  facts.size = facts.isFolder ? 0 : (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  // The value stays in FILETIME units, 100-nanosecond steps since the start of 1601.
  facts.lastWrite = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                                         written.dwLowDateTime);
}

// The final path of an open file, in the plain form (no "\\?\" prefix);
// empty when the system cannot tell.
std::u16string FinalPathOf(HANDLE h) {
  std::vector<wchar_t> buf(1024);
  // On success the call returns the length without the terminator; when the buffer is too small it
  // returns the size needed. A result that reaches the buffer size therefore means "try again
  // larger".
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  // Zero is a failure. A result that is still too large means the path grew between the two calls,
  // and it is given up rather than read half filled.
  if (n == 0 || n >= buf.size()) return std::u16string();
  std::u16string out = FromWide(buf.data(), n);
  // The UNC form must be tested first, because it also begins with the shorter prefix.
  // "\\?\UNC\srv\share\a" loses 8 characters and becomes "\\srv\share\a"; "\\?\C:\a" loses 4 and
  // becomes "C:\a".
  if (out.rfind(u"\\\\?\\UNC\\", 0) == 0) out = u"\\\\" + out.substr(8);
  else if (out.rfind(u"\\\\?\\", 0) == 0) out = out.substr(4);
  return out;
}

}  // namespace

bool GetFileFacts(std::u16string_view path, FileFacts& facts) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The facts are those of the name itself: a link is reported as a reparse point, not as its
  // target. On failure the caller's facts stay untouched.
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  FillFacts(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, facts);
  return true;
}

bool FolderExists(std::u16string_view path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit among them, so without the first test
  // a missing path would pass for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::wstring pattern = Wide(folder);
  // "C:\a" becomes "C:\a\*", and "C:\a\" gets no second separator. An empty folder name leaves
  // "*", which lists the current folder.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
  // No match at all is an empty folder, such as the root of an empty drive, which has no "."
  // entry: true with no entries. Other errors, such as a missing folder, give false.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring name = fd.cFileName;
    // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on to the
    // next entry.
    if (name == L"." || name == L"..") continue;
    FolderEntry e;
    e.name = FromWide(name.data(), name.size());
    FillFacts(fd.dwFileAttributes, fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime, e.facts);
    entries.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return true;
}

// Creates the last folder of the path alone: a missing parent gives NotFound, and an existing file
// or folder of that name gives AlreadyExists.
FsResult CreateFolder(std::u16string_view path) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return FsResult::Ok;
  return FromLastError();
}

FsResult ReadAccess(std::u16string_view path) {
  // The open itself is the test; nothing is read. Sharing everything keeps this probe from
  // conflicting with programs that have the file open for writing. A folder is refused here, since
  // opening one needs FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FromLastError();
  CloseHandle(h);
  return FsResult::Ok;
}

FsResult RemoveFile(std::u16string_view path) {
  if (DeleteFileW(Wide(path).c_str())) return FsResult::Ok;
  return FromLastError();
}

// Removes an empty folder; one that still has entries gives AlreadyExists through FromLastError.
FsResult RemoveFolder(std::u16string_view path) {
  if (RemoveDirectoryW(Wide(path).c_str())) return FsResult::Ok;
  return FromLastError();
}

FsResult CopyOneFile(std::u16string_view from, std::u16string_view to, bool overwrite) {
  // The system's last parameter means "fail if the target exists", the reverse of overwrite, hence
  // the swapped values.
  if (CopyFileW(Wide(from).c_str(), Wide(to).c_str(), overwrite ? FALSE : TRUE)) return FsResult::Ok;
  return FromLastError();
}

namespace {

// A rename or replace refused as access denied: when the system will not
// open the file for deleting it without sharing because another program
// holds it open (a sharing or lock violation, whichever sharing that
// program allows: a file held open sharing reading, writing and deleting
// still cannot be replaced), the file is in use; a read-only file or a
// folder without the right stays access denied.
FsResult RefusalAt(std::u16string_view path) {
  FsResult r = FromLastError();
  if (r != FsResult::AccessDenied) return r;
  // The probe below overwrites the last error, so the original is kept here and put back before
  // the plain refusal is returned.
  DWORD error = GetLastError();
  // DELETE is just the access asked for; opening and closing the handle removes nothing. The flags
  // let a folder be opened, and make a link be probed itself instead of its target.
  HANDLE h = CreateFileW(Wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
  } else {
    DWORD probe = GetLastError();
    if (probe == ERROR_SHARING_VIOLATION || probe == ERROR_LOCK_VIOLATION) return FsResult::InUse;
  }
  SetLastError(error);
  return r;
}

}  // namespace

// MoveFileW does not replace an existing target: that comes back as AlreadyExists. A refusal is
// examined at the source, the file being moved.
FsResult RenameOnce(std::u16string_view from, std::u16string_view to) {
  if (MoveFileW(Wide(from).c_str(), Wide(to).c_str())) return FsResult::Ok;
  return RefusalAt(from);
}

FsResult ReplaceWithFile(std::u16string_view from, std::u16string_view to) {
  // Write-through makes the call wait until the move has reached the disk. Copying is not allowed
  // as a substitute, so a move to another volume fails.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FsResult::Ok;
  // The target is probed here, because it is the file being displaced and another program may be
  // holding it.
  return RefusalAt(to);
}

std::u16string LinkTarget(std::u16string_view path) {
  DWORD attrs = GetFileAttributesW(Wide(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return std::u16string(path);
  // No access rights are requested, which is enough to ask for the final path.
  // FILE_FLAG_OPEN_REPARSE_POINT is left out so that the system follows the link; a link whose
  // target is gone fails to open and the path is returned as given.
  HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::u16string(path);
  std::u16string out = FinalPathOf(h);
  CloseHandle(h);
  return out.empty() ? std::u16string(path) : out;
}

bool CopyFileMode(std::u16string_view from, std::u16string_view to) {
  // What replacing a file keeps: its hidden, system, archive and
  // not-indexed attributes.
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD a = GetFileAttributesW(Wide(from).c_str());
  DWORD b = GetFileAttributesW(Wide(to).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || b == INVALID_FILE_ATTRIBUTES) return false;
  // The kept bits come from the source and all others from the target. Source hidden and archive
  // (0x22) with target read-only and archive (0x21) gives 0x01 | 0x22 = 0x23, so the target stays
  // read-only.
  DWORD want = (b & ~kept) | (a & kept);
  // No attributes at all is spelt FILE_ATTRIBUTE_NORMAL, for instance when a target with just the
  // archive bit takes on a source without it.
  if (want == 0) want = FILE_ATTRIBUTE_NORMAL;
  return want == b || SetFileAttributesW(Wide(to).c_str(), want) != 0;
}

namespace {

// Finer than FromLastError and grouped differently: a missing file and a missing path both give
// FolderMissing. An existing file met by CREATE_NEW is not listed and ends as Failed.
WriteFault WriteFaultOfLastError() {
  switch (GetLastError()) {
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      return WriteFault::DiskFull;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_NETWORK_ACCESS_DENIED:
      return WriteFault::AccessDenied;
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_BUFFER_OVERFLOW:
      return WriteFault::NameTooLong;
    case ERROR_PATH_NOT_FOUND: case ERROR_FILE_NOT_FOUND: case ERROR_BAD_NETPATH:
      return WriteFault::FolderMissing;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
      return WriteFault::InUse;
    default:
      return WriteFault::Failed;
  }
}

// Asks the injector, if one is set, whether this step should fail. Any answer but None is handled
// by the callers like a real fault of that step.
WriteFault Injected(WriteStep step, std::u16string_view path) {
  const auto& inject = WriteFaultInjector();
  return inject ? inject(step, path) : WriteFault::None;
}

}  // namespace

// Returns the first fault met. After a fault the file stays on disk with whatever was written;
// nothing here removes it.
WriteFault WriteFileChecked(std::u16string_view path, std::string_view bytes, bool inPlace) {
  if (WriteFault f = Injected(WriteStep::Create, path); f != WriteFault::None) return f;
  // Share mode 0 keeps other programs out while writing. In place, the file must exist and is not
  // emptied on opening; otherwise it must not exist yet.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, inPlace ? OPEN_EXISTING : CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return WriteFaultOfLastError();
  WriteFault fault = WriteFault::None;
  // In pieces, each write checked (a short write is taken up again).
  constexpr size_t kPiece = 1 << 16;
  // 150000 bytes go out as 65536, 65536 and 18928. Empty content skips the loop, and an in-place
  // file is then cut to nothing below.
  for (size_t done = 0; done < bytes.size() && fault == WriteFault::None;) {
    if ((fault = Injected(WriteStep::Write, path)) != WriteFault::None) break;
    DWORD piece = static_cast<DWORD>(std::min(kPiece, bytes.size() - done)), n = 0;
    // A write that succeeds but takes no bytes counts as a full disk; otherwise done would not
    // advance and the loop would not end.
    if (!WriteFile(h, bytes.data() + done, piece, &n, nullptr)) fault = WriteFaultOfLastError();
    else if (n == 0) fault = WriteFault::DiskFull;
    else done += n;
  }
  // Cuts the file at the current position, just after the last byte written. Without it, 40 bytes
  // written over a 100-byte file would leave 60 old bytes behind.
  if (fault == WriteFault::None && inPlace && !SetEndOfFile(h)) fault = WriteFaultOfLastError();
  // Data is forced to disk before the close, so that a late write error still reaches the caller.
  // An injected flush fault takes the place of the real flush.
  if (fault == WriteFault::None && (fault = Injected(WriteStep::Flush, path)) == WriteFault::None &&
      !FlushFileBuffers(h))
    fault = WriteFaultOfLastError();
  if (fault == WriteFault::None) fault = Injected(WriteStep::Close, path);
  // CloseHandle stands first in the condition so that the handle is closed after a fault too. A
  // close error is reported just when no earlier fault exists.
  if (!CloseHandle(h) && fault == WriteFault::None) fault = WriteFaultOfLastError();
  return fault;
}

// Flushes a file that is already written and closed. FlushFileBuffers needs a handle with write
// access, and with share mode 0 a file still open elsewhere gives InUse.
WriteFault FlushWrittenFile(std::u16string_view path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return WriteFaultOfLastError();
  WriteFault fault = Injected(WriteStep::Flush, path);
  if (fault == WriteFault::None && !FlushFileBuffers(h)) fault = WriteFaultOfLastError();
  if (fault == WriteFault::None) fault = Injected(WriteStep::Close, path);
  if (!CloseHandle(h) && fault == WriteFault::None) fault = WriteFaultOfLastError();
  return fault;
}

std::u16string WrittenFile(std::u16string_view path) {
  // The system follows the links when it opens the name; the handle tells
  // where it arrived. The path as given is kept when it arrived there
  // itself, the file's own name spelt as on disk.
  HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A file that does not exist yet, or cannot be opened, keeps the name it was given.
  if (h == INVALID_HANDLE_VALUE) return std::u16string(path);
  std::u16string arrived = FinalPathOf(h);
  CloseHandle(h);
  if (arrived.empty()) return std::u16string(path);
  // Equal apart from case means that no link led elsewhere. FullPath is needed because the given
  // path may be relative, while the system's answer is a full one.
  if (SameFileName(arrived, FullPath(path))) {
    // The folders stay as given (a drive letter mapped onto a folder, a
    // linked folder); the file's name keeps the letters it has on disk, so
    // that a save of t.rc given as T.RC, which puts a new file in its
    // place, leaves it named t.rc.
    const size_t sep = path.find_last_of(u"\\/");
    // Given "sub\T.RC" and arrived "C:\w\sub\t.rc", the result is "sub\" from the given path plus
    // "t.rc" from the disk.
    const size_t own = arrived.find_last_of(u'\\');
    return std::u16string(path.substr(0, sep == std::u16string_view::npos ? 0 : sep + 1)) +
           (own == std::u16string::npos ? arrived : arrived.substr(own + 1));
  }
  return arrived;
}

// Counts the hard links to a file. When it cannot be opened or queried the answer is 1, the same
// as for a file with a single name.
uint32_t FileLinkCount(std::u16string_view path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION info;
  uint32_t links = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1 ? info.nNumberOfLinks : 1;
  CloseHandle(h);
  return links;
}

std::u16string CurrentFolder() {
  // With no buffer the call returns the size including the terminator; the second call returns the
  // length without it, which is what FromWide needs.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> buf(n + 1);
  n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
  return FromWide(buf.data(), n);
}

// The current folder belongs to the whole process, so this changes what relative paths mean to
// FullPath and to every other thread.
bool SetCurrentFolder(std::u16string_view path) { return SetCurrentDirectoryW(Wide(path).c_str()) != 0; }

std::u16string FullPath(std::u16string_view path) {
  std::wstring w = Wide(path);
  // Works on the text and the current folder; the path need not exist. SameFile depends on that
  // for names that are not there yet.
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::u16string(path);
  std::vector<wchar_t> buf(n + 1);
  n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  return FromWide(buf.data(), n);
}

namespace {

// Empty parts are kept, so "C:\a\\b" gives "C:", "a", "" and "b". KeepGivenCase relies on this to
// pair the parts by position.
std::vector<std::u16string> SplitPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  size_t at = 0;
  for (;;) {
    size_t sep = path.find_first_of(u"\\/", at);
    parts.push_back(path.substr(at, sep == std::u16string::npos ? std::u16string::npos : sep - at));
    if (sep == std::u16string::npos) return parts;
    at = sep + 1;
  }
}

// The long path as the system gives it, with every name that only differs
// from the given one in case taken as given: only short names change.
std::u16string KeepGivenCase(const std::u16string& given, const std::u16string& resolved) {
  std::vector<std::u16string> a = SplitPath(given), b = SplitPath(resolved);
  // With different counts the parts cannot be paired, so the system's spelling is taken whole.
  if (a.size() != b.size()) return resolved;
  std::u16string out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) out += u'\\';
    // Given "c:\PROGRA~1\App" and resolved "c:\Program Files\app", the middle part differs beyond
    // case and is replaced, while "App" stays: "c:\Program Files\App".
    bool sameName = CompareStringOrdinal(Wide(a[i]).c_str(), static_cast<int>(a[i].size()), Wide(b[i]).c_str(),
                                         static_cast<int>(b[i].size()), TRUE) == CSTR_EQUAL;
    out += sameName ? a[i] : b[i];
  }
  return out;
}

}  // namespace

std::u16string LongPathName(std::u16string_view path) {
  std::u16string head(path), tail;
  // Cut names off the end until what is left exists; the names cut off
  // cannot be short names of anything and are kept as given.
  for (int guard = 0; guard < 512 && !head.empty(); ++guard) {
    std::wstring w = Wide(head);
    // Fails when the path does not exist, which sends the loop on to cut another name off the end.
    DWORD n = GetLongPathNameW(w.c_str(), nullptr, 0);
    if (n != 0) {
      std::vector<wchar_t> buf(n + 1);
      n = GetLongPathNameW(w.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
      if (n != 0 && n < buf.size()) return KeepGivenCase(head, FromWide(buf.data(), n)) + tail;
    }
    size_t sep = head.find_last_of(u"\\/");
    // Stops at the root. Cutting "C:\x" further would leave "C:", which means the current folder
    // of that drive, not its root.
    if (sep == std::u16string::npos || sep == 0 || (sep == 2 && head[1] == u':')) break;
    // The separator moves along with the name, so head and tail join without adding one. If "new"
    // is missing in "C:\PROGRA~1\new\x", the tail grows to "\new\x" and is appended to "C:\Program
    // Files".
    tail = head.substr(sep) + tail;
    head.resize(sep);
  }
  return std::u16string(path);
}

// Fills id when it returns true and leaves it alone otherwise. The device test looks at the last
// name without its extension, so "C:\d\nul.txt" is refused too; SameFile then treats that name as
// missing and compares it as text.
bool GetFileIdentity(std::u16string_view path, FileIdentity& id) {
  // A device name would open the device: it is no file.
  if (path.empty() || !ReservedDeviceName(path).empty()) return false;
  // Attributes only: such an open shares with every other, and
  // FILE_FLAG_BACKUP_SEMANTICS opens folders too; links are followed.
  HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = false;
  // Pipes and character devices can be opened by name as well, but have no file identity to
  // compare.
  if (GetFileType(h) == FILE_TYPE_DISK) {
    FILE_ID_INFO info;
    BY_HANDLE_FILE_INFORMATION facts;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
      static_assert(sizeof info.FileId.Identifier == 16, "FILE_ID_128 holds 16 bytes");
      id.volume = info.VolumeSerialNumber;
      // The 16-byte identifier is split into two 8-byte halves, which are just compared for
      // equality, so their byte order does not matter.
      memcpy(&id.low, info.FileId.Identifier, 8);
      memcpy(&id.high, info.FileId.Identifier + 8, 8);
      known = true;
    } else if (GetFileInformationByHandle(h, &facts)) {
      // Systems without FILE_ID_INFO: the 32-bit serial number and the
      // 64-bit index, marked so that they never meet a FILE_ID_INFO value.
      id.volume = facts.dwVolumeSerialNumber | (uint64_t{1} << 63);
      id.low = (static_cast<uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
      id.high = 0;
      known = true;
    }
  }
  // Reached on every path after a successful open, so the handle is released whether or not an
  // identity was found.
  CloseHandle(h);
  return known;
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  // Empty views are settled first because their data pointer may be null, which
  // CompareStringOrdinal rejects. The lengths are passed below, so the views need no terminator.
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                              reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

std::u16string FileNameCaseKey(std::u16string_view name) {
  // The table CompareStringOrdinal folds by: ntdll's upper case of one
  // UTF-16 unit.
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  // Looked up once and kept for later calls. ntdll is loaded in every Windows process, so its
  // handle needs no loading or release.
  static const Upcase upcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  std::u16string key(name);
  // Each unit is replaced by exactly one unit, so the key has the length of the name. Without the
  // system's function, just a to z are folded.
  for (char16_t& c : key) {
    if (upcase)
      c = static_cast<char16_t>(upcase(static_cast<WCHAR>(c)));
    else if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 0x20);
  }
  return key;
}

// True for a byte that begins a two-byte character in the system's ANSI code page.
bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

// Null on failure. Each successful open adds a reference to the module, which a CloseModule call
// gives back; symbols found in it must not be used after the last one is gone.
void* OpenModule(std::u16string_view path) {
  return reinterpret_cast<void*>(LoadLibraryW(Wide(path).c_str()));
}
void* FindModuleSymbol(void* module, const char* name) {
  return module ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
}
void CloseModule(void* module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}
std::u16string ModuleFileName(std::u16string_view baseName) { return std::u16string(baseName) + u".dll"; }
std::u16string LoadedModulePath(const void* address) {
  HMODULE module = nullptr;
  // The address may be any code or data inside the module. The reference count is left unchanged,
  // so the handle must not be passed to CloseModule.
  if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCWSTR>(address), &module))
    return std::u16string();
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::u16string();
    // A path that does not fit is cut off and the buffer size returned, so a smaller result means
    // it is complete. Otherwise the buffer doubles: 260, 520, 1040 and so on.
    if (n < buffer.size()) return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace port
