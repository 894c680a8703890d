// Text output streams and the writers that know the script's conventions:
// indentation, BEGIN/END blocks, quoting, escapes, style-flag series and
// numbers. Text is UTF-16 throughout; file streams encode it on the way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace dlg {

class TextStream {
 public:
  virtual ~TextStream() = default;
  virtual int PutChar(char16_t c) = 0;
  virtual int PutString(const char16_t* text, size_t n) = 0;
  // ANSI text from here on goes out in this code page (file streams).
  virtual void SetCodePage(uint32_t) {}
  int indent = 0;
};

// Buffers 4096 UTF-16 units and encodes them as ANSI (0), UTF-16 LE (1) or
// UTF-8 (2). A surrogate pair is never split between two encoded runs.
class FileTextStream : public TextStream {
 public:
  ~FileTextStream() override;
  // Takes the handle (not its ownership until Close) and writes the byte-order
  // mark when the insertBom option is on. ANSI text goes out in codePage
  // (0: the system code page).
  void Open(std::FILE* file, int encoding, uint32_t codePage = 0);
  int PutChar(char16_t c) override;
  int PutString(const char16_t* text, size_t n) override;
  void SetCodePage(uint32_t codePage) override;
  void Flush();
  // Flushes and closes the handle. false when a write failed on the way
  // (also when the ANSI code page could not hold a character).
  bool Close();
  bool Failed() const { return failed_; }
  // The system's error code (errno) of the first write or close that
  // failed; 0 when none did, or the failure was a character the code page
  // cannot hold.
  int Error() const { return error_; }

 private:
  void WriteRun(const char16_t* text, size_t n, bool final);
  static constexpr size_t kBufferSize = 4096;
  std::FILE* file_ = nullptr;
  int encoding_ = 2;
  uint32_t codePage_ = 0;
  char16_t buffer_[kBufferSize];
  size_t count_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

// One byte per character (its low 8 bits): RTF text.
class MemoryTextStream : public TextStream {
 public:
  int PutChar(char16_t c) override;
  int PutString(const char16_t* text, size_t n) override;
  std::string ToString() const { return text_; }

 private:
  std::string text_;
};

// UTF-16 text in memory: previews and generated text.
class TextBuffer : public TextStream {
 public:
  int PutChar(char16_t c) override;
  int PutString(const char16_t* text, size_t n) override;
  std::u16string ToString() const { return text_; }
  // The text, moved out: the buffer is left empty.
  std::u16string TakeString() { return std::move(text_); }

 private:
  std::u16string text_;
};

// Copies a text buffer into one string.
inline std::u16string ReadTextBufferToString(const TextBuffer& buffer) { return buffer.ToString(); }

// Writers; each returns the number of characters written.
int WriteText(TextStream& s, std::u16string_view text);
int WriteCommaSpace(TextStream& s);
int WriteBarSeparator(TextStream& s);
int WriteNumber(TextStream& s, uint32_t n);
int WriteSpaces(TextStream& s, int n);
int WritePadded(TextStream& s, std::u16string_view text, int width);
int WriteNewLine(TextStream& s);
int WriteBegin(TextStream& s);
int WriteEnd(TextStream& s);
int WriteQuoted(TextStream& s, std::u16string_view text);
int WriteTextLiteral(TextStream& s, std::u16string_view text);
int WriteDoublingQuotes(TextStream& s, std::u16string_view text);
inline int WriteScriptStringBody(TextStream& s, std::u16string_view text) { return WriteDoublingQuotes(s, text); }
int WriteEscaped(TextStream& s, std::u16string_view text);

// Style-flag series: a caller sets first = true, the prefix (", " or none)
// and written = 0, then writes the names of the bits it knows.
struct FlagSeries {
  bool first = true;
  std::u16string prefix;
  uint32_t written = 0;
};
FlagSeries& GetFlagSeries();
void BeginFlagSeries(std::u16string_view prefix);
int WriteFlagName(TextStream& s, uint32_t bits, std::u16string_view name);

// The hex digit table: 0-15 for "0"-"9", "A"-"F", "a"-"f", -1 otherwise.
int HexDigitValue(char16_t c);

// Escape table: character to escape letter and back (0 when none).
char16_t EscapeLetterOf(char16_t c);
char16_t EscapedCharOf(char16_t letter);

// Decodes the backslash escapes of a UI text file's line: the table's
// letters, \x with up to four hex digits and octal with up to three digits.
// Any other pair stays as it is; nothing is cut off. (Resource texts are
// read with DecodeScriptText.)
std::u16string UnescapeString(std::u16string_view source);
// Decodes a resource text held in script form (the characters between the
// quotes) as resource compilers read a string: \a and \b are 8 (the mark
// that right-aligns the rest of a menu item), \f 12, \n, \r, \t, \v and
// \\ as in C; \x takes up to four hex digits in a wide string (L"...") and
// up to two in a narrow one, octal up to three digits. In a wide string a
// numeric escape is a character; in a narrow one it is a byte of the code
// page codePage, decoded together with the bytes of the plain characters
// around it (a byte that starts no character there stands for the character
// of the same number). Any other pair stays as it is.
std::u16string DecodeScriptText(std::u16string_view text, bool wide, uint32_t codePage);
// The text an editor shows for a resource text held in script form: each
// numeric escape that DecodeScriptText reads as a character from A0h up is
// that character (a wide string's unit or surrogate pair; a narrow string's
// bytes above 7Fh in a row, where they make whole characters of the code
// page on their own that give those bytes again). The letter escapes, the
// escapes of control characters, lone surrogates and bytes that make no
// whole character, and every other character, stay as held: the text shown
// and held as typed reads as the held one.
std::u16string ShowScriptText(std::u16string_view text, bool wide, uint32_t codePage);
// A wide string's text in script form with each character above 7Fh that
// stands as itself written as its numeric escape, which every compiler
// reads as that character in any code page (a backslash that starts no
// escape is doubled, so that no escape after it joins it); the rest as it is.
std::u16string EscapeWideHighCharacters(std::u16string_view text);
// The script form of a stored text, read back as the same characters by
// every resource compiler: a backslash, LF, CR and TAB by letter, 8 as \a,
// other control characters as three octal digits.
std::u16string EncodeScriptText(std::u16string_view plain);
// A stored text that is no resource string (a quoted name or type, a class
// name, a font face, a version key) as a narrow string of a script, the
// compilers reading it back as the same characters: EncodeScriptText's form
// in double quotes, a quote inside doubled.
std::u16string QuotedScriptText(std::u16string_view plain);
// Only \b, \n, \r and \t; other pairs stay as they are.
std::u16string UnescapeControlChars(std::u16string_view source);
// Upper case; every character outside A-Z and 0-9 becomes "_".
void MakeIdentifier(std::u16string& text);
std::u16string EncodingName(int encoding);
std::u16string FormatUnsigned(uint32_t n);
std::u16string FormatInt(int32_t n);
std::string FormatUnsignedA(uint32_t n);
// Optional "-", then decimal digits up to the first non-digit; 0 when the
// text starts with a character below "-".
int32_t ParseInt(std::u16string_view text);

}  // namespace dlg
