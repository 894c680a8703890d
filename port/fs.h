// File-system and module functions of the port layer beyond whole-file
// access: folder listings, file facts, folder creation, copy, rename,
// delete, the current folder, full paths and shared-library loading.
// Paths are UTF-16 in the tools' '\' form, as in port.h; natively a '\'
// is read as '/', and paths this layer makes (FullPath, CurrentFolder) come
// back in the '\' form.
#pragma once

#include <cstdint>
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

// Outcome of a changing file operation; AccessDenied is told apart so that
// callers can say why a delete or rename failed.
enum class FsResult { Ok, NotFound, AccessDenied, AlreadyExists, Failed };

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
FsResult RenamePath(std::u16string_view from, std::u16string_view to);
// Puts the file `from` in the place of the file `to` in one step (a file
// already at `to` is replaced; a folder or a read-only file is not).
FsResult ReplaceWithFile(std::u16string_view from, std::u16string_view to);
// The file a path names once symbolic links are followed (the path itself
// when it is no link or the link leads nowhere).
std::u16string LinkTarget(std::u16string_view path);
// Gives the file `to` the access mode (Windows: the hidden, system, archive
// and not-indexed attributes) of the file `from`.
bool CopyFileMode(std::u16string_view from, std::u16string_view to);

std::u16string CurrentFolder();
bool SetCurrentFolder(std::u16string_view path);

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

}  // namespace port
