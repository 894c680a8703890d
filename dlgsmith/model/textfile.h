// Text files in ANSI, UTF-8 or UTF-16 with encoding detection, the
// byte-order mark, and the numbered UI text table with its replacement by a
// language file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dlg {

// Reads a whole text file from its start: FF FE is UTF-16, EF BB BF UTF-8,
// anything else is detected. CR LF is appended when addCrLf is set.
std::u16string LoadTextFile(std::FILE* file, bool addCrLf);
// The same from bytes already in memory.
std::u16string DecodeText(std::string_view bytes, bool addCrLf);
// 1 UTF-16, 2 UTF-8, 0 ANSI.
int DetectTextEncoding(std::string_view bytes);
// Bytes below 80h, and two-, three- and four-byte UTF-8 forms.
bool IsValidUtf8(std::string_view bytes);
// FF FE (1) or EF BB BF (2) when the insertBom option is on. false when the
// write failed.
bool WriteBom(std::FILE* file, int encoding);
// Copies the source from offset to its end, 4096 bytes at a time; the bytes written.
int64_t CopyFileData(std::FILE* destination, std::FILE* source, int64_t offset);

constexpr int kUiStringCount = 983;
// Index 0-982, or FFFFh ("ANSI") and 10000h ("UNICODE").
const std::u16string& GetUiString(uint32_t index);
// Installs a language file's text: line n replaces entry n unless empty.
void LoadUiStrings(std::u16string text);
// Back to the built-in texts.
void ResetUiStrings();
// Fills "%1".."%9" in rising order; other "%" stay as they are.
std::u16string FormatText(std::u16string_view format, std::initializer_list<std::u16string_view> texts);

}  // namespace dlg
