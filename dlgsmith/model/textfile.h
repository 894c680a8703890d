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
// Well-formed UTF-8: bytes below 80h and the two-, three- and four-byte
// forms of U+0080 to U+10FFFF, without overlong forms and surrogates.
bool IsValidUtf8(std::string_view bytes);
// The encoding of a script's bytes: a byte-order mark (marked set), else a
// "#pragma code_page(N)" line (pragma set; 65001 is UTF-8, any other code
// page this system converts ANSI, read in that code page), else
// DetectTextEncoding's guess.
int ScriptTextEncoding(std::string_view bytes, bool* pragma, bool* marked);
// The code page of the first "#pragma code_page(N)" at the start of a line
// outside comments and "#if 0" sections: N (DEFAULT gives the system code
// page), 0 without one or for a value that is no code page number. *at:
// the offset of that line's '#' (npos without one).
uint32_t ScriptCodePagePragma(std::string_view bytes, size_t* at = nullptr);
// The code page a script's ANSI bytes are in: the one its pragma names
// when this system converts it (UTF-8 aside), else the system's.
uint32_t ScriptBytesCodePage(std::string_view bytes);
// What ScriptTextEncoding, DetectTextEncoding and ScriptCodePagePragma tell
// of a script's bytes, from one walk for the pragma: a reader needs all of it.
struct ScriptBytesScan {
  int encoding = 0;                 // ScriptTextEncoding's
  bool pragma = false, marked = false;
  int guess = 0;                    // DetectTextEncoding's; 0 for a file with a byte-order mark
  uint32_t pragmaCodePage = 0;      // ScriptCodePagePragma's; 0 for UTF-16
  size_t pragmaAt = std::string_view::npos;
  uint32_t bytesCodePage = 0;       // ScriptBytesCodePage's
};
ScriptBytesScan ScanScriptBytes(std::string_view bytes);
// A script's bytes in a code page as the resource compilers read them,
// character by character: a byte that begins no character stands for the
// character of its number, and a lead byte takes the byte after it, a
// backslash too where the two make a character and the backslash starts no
// escape (a lead byte left alone before a backslash becomes the escape
// "\xNN" of its value).
std::u16string DecodeCodePageScript(std::string_view bytes, uint32_t codePage);
// Text in a code page, the way DecodeCodePageScript reads it back: a
// character the code page lacks that a byte beginning nothing stands for
// goes out as that byte. *bad: the first character that cannot be written
// (npos when none; it goes out as '?').
std::string EncodeCodePageText(std::u16string_view text, uint32_t codePage, size_t* bad);
// Does a text written in a code page (EncodeCodePageText) read back as
// itself (DecodeCodePageScript)? npos when it does, else the character it
// goes wrong at: *unwritable, when the code page cannot hold that one
// (npos otherwise), or the first that reads back as another (a lone byte
// joining the next one).
size_t CodePageReadBackFault(std::u16string_view text, uint32_t codePage, size_t* unwritable);
// A script's (or header's) text in the encoding ScriptTextEncoding found:
// ANSI bytes in ScriptBytesCodePage, the others as DecodeTextAs.
std::u16string DecodeScriptBytes(std::string_view bytes, int encoding);
// The same with the ANSI bytes' code page known (ScriptBytesScan's).
std::u16string DecodeScriptBytes(std::string_view bytes, int encoding, uint32_t bytesCodePage);
// Decodes bytes in the given encoding (a byte-order mark is skipped).
std::u16string DecodeTextAs(std::string_view bytes, int encoding);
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
