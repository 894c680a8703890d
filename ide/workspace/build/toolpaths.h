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
