// Path and text helpers shared by the IDE's parts: relative and absolute
// forms of project and solution paths, folder and extension parts, full
// paths taken from another folder, and conversions between wide strings and
// the system (ANSI) code page. Paths are wide strings with backslashes.
#pragma once

#include <cstddef>
#include <string>

// Makes path relative to the folder of the file base: ".\" for a path in
// that folder or below it, one "..\" per folder to climb otherwise. An
// existing folder gets a trailing backslash first. Letter case is ignored
// in the comparison; the result keeps the path's own letters. false (path
// unchanged apart from the backslash) when the two share no leading folder.
bool MakeRelativePath(const std::u16string& base, std::u16string& path);

// The inverse for a path that begins with ".\" or "..\": joins it to the
// folder of the file base. false, path unchanged, for any other path (an
// absolute path, a bare name, an empty path), for a base without a
// backslash, and when the "..\" steps climb past the base's top folder.
bool MakeAbsolutePath(const std::u16string& base, std::u16string& path);

// Expands path to a full path taken from folder (the current folder when
// folder is empty). false, path emptied, when folder does not exist. No
// length limit.
bool ResolveFromDirectory(const std::u16string& folder, std::u16string& path);

// The path up to and including its last backslash; the whole path without one.
std::u16string GetDirectoryPart(const std::u16string& path);
// The text after the last dot of the path; empty without a dot.
std::u16string GetExtensionPart(const std::u16string& path);

// Converts system-code-page text to a wide string. Answers the number of
// wide characters with the terminating zero, 0 for a null text.
int AnsiToWide(const char* text, std::u16string& out);
// Converts system-code-page text to a wide string (empty for null).
std::u16string ToWideString(const char* text);
// Converts a wide string to the system code page.
std::string ToAnsiString(const std::u16string& text);

// Converts text to the system code page into buffer (size bytes). Text
// that does not fit is cut to at most size - 1 bytes, never inside a
// double-byte character, and terminated; *cut (when given) tells whether
// that happened. Answers the bytes written with the terminator, 0 for a
// null buffer or size 0.
size_t CopyToAnsiBuffer(size_t size, const std::u16string& text, char* buffer, bool* cut = nullptr);
