// Rules of the open documents that the frame and the documents share, kept
// apart from the windows: which paths name one file, where a Save As
// dialog starts, and which documents the window menu lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zfw {

// True when two paths name the same file: letters compared without regard
// to case and '/' read as '\', as the file system does.
bool SameFilePath(const std::u16string& a, const std::u16string& b);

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
