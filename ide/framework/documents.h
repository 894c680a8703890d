// Rules of the open documents that the frame and the documents share, kept
// apart from the windows: which paths name one file (the one notion every
// lookup of a document by its path uses), where a Save As dialog starts,
// and which documents the window menu lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zfw {

// The form a document keeps its path in: full (a relative path is taken
// from the current folder), '/' read as '\', runs of separators as one,
// "." and ".." segments resolved (never above the root), no trailing
// separator except the root's own ("C:\", "\"), the "\\?\" prefixes
// taken off, what Windows drops from a name dropped (a folder name's one
// trailing dot, the last name's trailing dots and blanks), and the short
// names of existing files and folders replaced by their long names (see
// port::LongPathName). Letters keep their case. Empty stays empty.
std::u16string NormalFilePath(const std::u16string& path);

// True when two paths name the same file: their normal forms are handed to
// port::SameFile, so the file system says which file an existing path names
// (a second drive letter, a junction, a hard link, any letter case), and
// names that do not exist yet are compared as the system compares file
// names. Two empty paths are equal.
bool SameFilePath(const std::u16string& a, const std::u16string& b);

// True when path names the folder itself or a file or folder below it,
// under the same rules (the path or one of the folders above it is the
// folder as SameFilePath judges). rest (when given) receives the part of path's
// normal form after the folder's: empty for the folder itself, else
// beginning with '\' (or, below a root, the name right after it). An empty
// path or folder contains nothing.
bool PathInFolder(const std::u16string& path, const std::u16string& folder, std::u16string* rest = nullptr);

// The index of the document, other than `self`, whose path names the same
// file as `target`; npos when none does (an empty target matches nothing).
size_t OtherDocumentWithPath(const std::vector<std::u16string>& paths, size_t self, const std::u16string& target);

// The folder a Save As dialog starts in: the file's own folder when the
// document has a path, else `fallback` (empty: the dialog's own choice).
std::u16string SaveAsStartFolder(const std::u16string& path, const std::u16string& fallback);

// The documents the window menu lists, by index into the `count` open
// documents in their order: the first `max`, except that the active one
// (npos: none) is always listed, in the last place when it comes later.
std::vector<size_t> WindowMenuDocuments(size_t count, size_t active, size_t max);

}  // namespace zfw
