// Small path operations of the tool commands and the build record's time
// texts.
#pragma once

#include <string>

// Puts one '"' before and one after the text; nothing inside is escaped.
void QuotePath(std::u16string& text);
std::u16string Quoted(const std::u16string& text);
// True when the path is a file, or a folder when folders are allowed.
bool PathExists(const std::u16string& path, bool folderAllowed);
// The path without its extension: cut at the last '.' when it follows the
// last backslash.
std::u16string StripExtension(const std::u16string& path);
// The text after the last '.' of the file name, lowered (ASCII); empty
// without a '.'.
std::u16string LowerExtension(const std::u16string& name);
// The C library's ctime text of the file's last-write time (local time,
// 24 characters and a line feed); empty when there is no such file.
std::u16string FileTimeText(const std::u16string& path);
// What the build record keeps of a file's version: its last-write time at
// full precision (FILETIME units) and its size, "<time> <size>". A save
// within the same clock second, or a copy restored with an older time,
// gives another text. Empty when there is no such file.
std::u16string FileVersionText(const std::u16string& path);
