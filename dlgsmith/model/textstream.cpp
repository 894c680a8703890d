/*
 * Sends generated UTF-16 text to a file or to memory and converts strings to and from
 * backslash-escaped form. The writers build on the two put calls of a stream, so the same code
 * fills a file, a byte string or a preview; they share the stream's indent and one program-wide
 * flag series. A file stream must be opened first, collects text in a fixed buffer, encodes it run
 * by run and reports failures when closed. For resource texts, one walker splits the script form
 * into pieces, and the functions that decode, show and re-escape such texts differ only in what
 * they do with each piece.
 */
#include "dlgsmith/model/textstream.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "port/port.h"

namespace dlg {

// --- FileTextStream -------------------------------------------------------------

FileTextStream::~FileTextStream() {
  // Only pending text is written here; the handle stays open unless Close was called, and after
  // Close file_ is null, so nothing is touched twice.
  if (file_) Flush();
}

void FileTextStream::Open(std::FILE* file, int encoding, uint32_t codePage) {
  file_ = file;
  encoding_ = encoding;
  codePage_ = codePage;
  count_ = 0;
  failed_ = false;
  // The mark must precede all text, so it goes straight to the file rather than through the
  // buffer.
  if (!WriteBom(file_, encoding_)) failed_ = true;
}

void FileTextStream::WriteRun(const char16_t* text, size_t n, bool final) {
  (void)final;
  if (!file_ || n == 0) return;
  std::string bytes;
  // UTF-16 goes out low byte first whatever the machine's byte order: U+20AC becomes the bytes AC
  // 20.
  if (encoding_ == 1) {
    bytes.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
      bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
  } else if (encoding_ == 2) {
    bytes = port::ToUtf8(std::u16string_view(text, n));
  } else {
    // A character the code page cannot hold fails the write (no '?').
    bool lossy = false;
    if (codePage_) {
      size_t bad = 0;
      bytes = EncodeCodePageText(std::u16string_view(text, n), codePage_, &bad);
      lossy = bad != std::u16string_view::npos;
    } else {
      bytes = port::ToSystemCodePage(std::u16string_view(text, n), &lossy);
    }
    // The converted bytes are still written below; the loss sets failed_ but leaves error_ alone,
    // which lets a caller tell it from a system error.
    if (lossy) failed_ = true;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    // Only the first error code is kept, so later failures cannot hide the one that started them.
    if (!error_) error_ = errno;
    failed_ = true;
  }
}

void FileTextStream::Flush() {
  if (count_ == 0) return;
  // Keep a trailing high surrogate for the next run so that the pair is
  // converted as one character.
  size_t n = count_;
  // With 4096 units ending in D83Dh, 4095 are written and D83Dh moves to the front of the buffer.
  // UTF-16 output needs no such care, since its units are written one by one. Without a file
  // nothing is held back, and the buffer is simply emptied.
  if (buffer_[n - 1] >= 0xD800 && buffer_[n - 1] <= 0xDBFF && encoding_ != 1 && file_) {
    WriteRun(buffer_, n - 1, false);
    buffer_[0] = buffer_[n - 1];
    count_ = 1;
    return;
  }
  WriteRun(buffer_, n, false);
  count_ = 0;
}

void FileTextStream::SetCodePage(uint32_t codePage) {
  // What is buffered goes out in the code page it was written for.
  if (count_) {
    // WriteRun is called directly because Flush could hold back a high surrogate, which would then
    // go out in the new code page. Switch only between whole characters.
    WriteRun(buffer_, count_, false);
    count_ = 0;
  }
  codePage_ = codePage;
}

int FileTextStream::PutChar(char16_t c) {
  // There is room for this unit because both put functions leave fewer than 4096 units behind: a
  // full buffer is flushed at once, and Flush keeps at most one.
  buffer_[count_++] = c;
  if (count_ == kBufferSize) Flush();
  return 1;
}

int FileTextStream::PutString(const char16_t* text, size_t n) {
  // The limit is one below the buffer size, so that the buffer is never left full for the next
  // PutChar.
  if (n + count_ > kBufferSize - 1) Flush();
  // Checked again because Flush may have kept one unit: 4095 new units after a held surrogate make
  // 4096 and take the long path.
  if (n + count_ < kBufferSize) {
    std::copy(text, text + n, buffer_ + count_);
    count_ += n;
  } else {
    // A long text bypasses the buffer; a held-back high surrogate goes first.
    std::u16string run(buffer_, count_);
    run.append(text, n);
    count_ = 0;
    size_t len = run.size();
    // The same rule as in Flush: a high surrogate at the end waits for its other half, which may
    // come with the next call.
    if (len && run[len - 1] >= 0xD800 && run[len - 1] <= 0xDBFF && encoding_ != 1) {
      WriteRun(run.data(), len - 1, false);
      buffer_[0] = run[len - 1];
      count_ = 1;
    } else {
      WriteRun(run.data(), len, false);
    }
  }
  return static_cast<int>(n);
}

bool FileTextStream::Close() {
  if (file_) {
    if (count_) {
      // Flush would keep that last surrogate in the buffer, and nothing would follow to complete
      // it.
      WriteRun(buffer_, count_, true);  // a lone surrogate at the very end is written as it is
      count_ = 0;
    }
    if (std::fclose(file_) != 0) {
      // fclose writes out what the C library still buffers, so a full disk may show up only here.
      if (!error_) error_ = errno;
      failed_ = true;
    }
    file_ = nullptr;
  }
  // A failure stays recorded until the next Open, so checking this one result covers every write
  // before it.
  return !failed_;
}

// --- Memory streams ---------------------------------------------------------------

int MemoryTextStream::PutChar(char16_t c) {
  text_ += static_cast<char>(c & 0xFF);
  return 1;
}

int MemoryTextStream::PutString(const char16_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i) text_ += static_cast<char>(text[i] & 0xFF);
  return static_cast<int>(n);
}

int TextBuffer::PutChar(char16_t c) {
  text_ += c;
  return 1;
}

int TextBuffer::PutString(const char16_t* text, size_t n) {
  text_.append(text, n);
  return static_cast<int>(n);
}

// --- Writers ------------------------------------------------------------------------

int WriteText(TextStream& s, std::u16string_view text) { return s.PutString(text.data(), text.size()); }
int WriteCommaSpace(TextStream& s) { return WriteText(s, u", "); }
int WriteBarSeparator(TextStream& s) { return WriteText(s, u" | "); }
int WriteNumber(TextStream& s, uint32_t n) { return WriteText(s, FormatUnsigned(n)); }

int WriteSpaces(TextStream& s, int n) {
  for (int i = 0; i < n; ++i) s.PutChar(u' ');
  return n > 0 ? n : 0;
}

int WritePadded(TextStream& s, std::u16string_view text, int width) {
  int n = WriteText(s, text);
  int pad = width - static_cast<int>(text.size());
  // At least one space follows even a text as wide as the column, so it cannot run into the next
  // one: width 8 gives "ICON" four spaces, and a text of ten characters one.
  if (pad < 1) pad = 1;
  return n + WriteSpaces(s, pad);
}

int WriteNewLine(TextStream& s) {
  int n = WriteText(s, u"\r\n");
  // The indentation is written right after the line break, so a change to indent shows only from
  // the next new line on.
  return n + WriteSpaces(s, 4 * s.indent);
}

int WriteBegin(TextStream& s) {
  int n = WriteNewLine(s);
  n += WriteText(s, GetSettings().Has(kOptPascal) ? u"BEGIN" : u"{");
  // Raised only after the opening word, which therefore stands at the outer level while the lines
  // after it move in. Each call needs a matching WriteEnd.
  ++s.indent;
  return n;
}

int WriteEnd(TextStream& s) {
  // Lowered before the new line, so that the closing word lines up with the opening one.
  --s.indent;
  int n = WriteNewLine(s);
  return n + WriteText(s, GetSettings().Has(kOptPascal) ? u"END" : u"}");
}

int WriteQuoted(TextStream& s, std::u16string_view text) {
  s.PutChar(u'"');
  // The text goes out untouched; quotes and backslashes in it must already be in the form the
  // target language expects.
  WriteText(s, text);
  s.PutChar(u'"');
  return static_cast<int>(text.size()) + 2;
}

int WriteTextLiteral(TextStream& s, std::u16string_view text) {
  const Settings& settings = GetSettings();
  // Without Unicode support the literal is merely quoted. Otherwise the macro wraps it, and all of
  // it counts: TEXT("ab") returns 10.
  if (!settings.unicodeSupport) return WriteQuoted(s, text);
  int n = WriteText(s, settings.unicodeMacro.empty() ? std::u16string_view(u"TEXT") : settings.unicodeMacro);
  n += s.PutChar(u'(');
  n += WriteQuoted(s, text);
  return n + s.PutChar(u')');
}

int WriteDoublingQuotes(TextStream& s, std::u16string_view text) {
  int n = 0;
  for (char16_t c : text) {
    // A quote is written twice and counted twice, so a"b returns 4.
    if (c == u'"') n += s.PutChar(u'"');
    n += s.PutChar(c);
  }
  return n;
}

int WriteEscaped(TextStream& s, std::u16string_view text) {
  int n = 0;
  for (char16_t c : text) {
    // Uses the C-like letter table, where 7 is \a; EncodeScriptText follows the script rules
    // instead, where \a stands for 8.
    char16_t letter = EscapeLetterOf(c);
    if (letter) {
      n += s.PutChar(u'\\');
      n += s.PutChar(letter);
    } else {
      n += s.PutChar(c);
    }
  }
  return n;
}

FlagSeries& GetFlagSeries() {
  // One series serves all streams, so a second series begun before the first is finished
  // overwrites its prefix and its written bits.
  static FlagSeries series;
  return series;
}

void BeginFlagSeries(std::u16string_view prefix) {
  FlagSeries& f = GetFlagSeries();
  f.first = true;
  f.prefix = std::u16string(prefix);
  f.written = 0;
}

int WriteFlagName(TextStream& s, uint32_t bits, std::u16string_view name) {
  FlagSeries& f = GetFlagSeries();
  // Collects the bits named so far, from which a caller can work out which ones of a style are
  // still unnamed.
  f.written |= bits;
  int n = 0;
  // The prefix comes out only with the first name, so a series without names writes nothing at
  // all. With the prefix ", " two names give ", A | B".
  if (f.first) {
    n += WriteText(s, f.prefix);
    f.first = false;
  } else {
    n += WriteBarSeparator(s);
  }
  return n + WriteText(s, name);
}

// --- Escapes ------------------------------------------------------------------------

namespace {
struct EscapePair {
  char16_t character;
  char16_t letter;
};
// Searched in both directions, so each character and each letter may appear only once.
constexpr EscapePair kEscapes[] = {
    {u'\\', u'\\'}, {7, u'a'}, {8, u'b'}, {12, u'f'}, {10, u'n'}, {13, u'r'},
    {9, u't'},      {11, u'v'}, {u'\'', u'\''}, {u'"', u'"'}, {u'?', u'?'},
};

struct HexTable {
  int16_t value[256];
  HexTable() {
    // Everything starts as -1, because 0 is a valid digit value and could not mark a non-digit.
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<int16_t>(i);
    for (int i = 0; i < 6; ++i) value['A' + i] = value['a' + i] = static_cast<int16_t>(10 + i);
  }
};
const HexTable kHexTable;
int HexValue(char16_t c) { return HexDigitValue(c); }
}  // namespace

// The range check keeps characters beyond the 256 entries from indexing past the table.
int HexDigitValue(char16_t c) { return c < 256 ? kHexTable.value[c] : -1; }

char16_t EscapeLetterOf(char16_t c) {
  for (const EscapePair& e : kEscapes)
    if (e.character == c) return e.letter;
  return 0;
}

char16_t EscapedCharOf(char16_t letter) {
  for (const EscapePair& e : kEscapes)
    if (e.letter == letter) return e.character;
  return 0;
}

std::u16string UnescapeString(std::u16string_view source) {
  std::u16string out;
  out.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    char16_t c = source[i];
    // A backslash at the very end has nothing to pair with and is kept.
    if (c != u'\\' || i + 1 >= source.size()) {
      out += c;
      continue;
    }
    char16_t next = source[i + 1];
    if (next == u'x' || next == u'X') {
      size_t j = i + 2;
      uint32_t value = 0;
      int digits = 0;
      while (j < source.size() && digits < 4 && HexValue(source[j]) >= 0) {
        value = value * 16 + HexValue(source[j]);
        ++j;
        ++digits;
      }
      if (digits == 0) {
        out += c;  // "\x" without digits stays as written
        // Only the backslash is consumed; the x is copied in the next round as an ordinary
        // character.
        continue;
      }
      out += static_cast<char16_t>(value);
      // One less than the first unread position, as the loop adds one: "\x41" ends with i on the
      // 1.
      i = j - 1;
      continue;
    }
    if (next >= u'0' && next <= u'7') {
      size_t j = i + 1;
      uint32_t value = 0;
      int digits = 0;
      while (j < source.size() && digits < 3 && source[j] >= u'0' && source[j] <= u'7') {
        value = value * 8 + (source[j] - u'0');
        ++j;
        ++digits;
      }
      // Up to three octal digits, so "\101" gives 65, the letter A. Nothing is masked here, and
      // "\777" gives U+01FF.
      out += static_cast<char16_t>(value);
      i = j - 1;
      continue;
    }
    char16_t decoded = next < 256 ? EscapedCharOf(next) : 0;
    if (decoded) {
      out += decoded;
    } else {
      out += c;
      out += next;
    }
    ++i;
  }
  return out;
}

namespace {

// One piece of a resource text in script form: a character as it stands or
// given by a letter escape (value: the character), or a numeric escape
// (value: a wide string's unit, a narrow string's byte); [begin, end) is
// where it stands in the text.
struct ScriptPiece {
  size_t begin = 0, end = 0;
  bool numeric = false;
  uint32_t value = 0;
};

// Calls piece(ScriptPiece) for each piece of a text held in script form, in
// order, as the resource compilers read a string's escapes (see
// DecodeScriptText).
template <class Piece>
void ForEachScriptPiece(std::u16string_view text, bool wide, Piece&& piece) {
  // The pieces cover the text without gaps or overlaps, so callers can copy any piece, or a row of
  // them, back from the source exactly as it was written.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      piece(ScriptPiece{i, i + 1, false, c});
      continue;
    }
    const char16_t next = text[i + 1];
    uint32_t value = 0;
    size_t j = i + 1;
    if (next == u'x' || next == u'X') {
      // The limit decides where the escape ends: "\x41BC" is the single unit 41BCh in a wide
      // string, but the letter A followed by B and C in a narrow one.
      const size_t most = wide ? 4 : 2;
      for (j = i + 2; j < text.size() && j < i + 2 + most && HexValue(text[j]) >= 0; ++j)
        value = value * 16 + static_cast<uint32_t>(HexValue(text[j]));
      if (j == i + 2) {  // "\\x" without digits stays as written
        piece(ScriptPiece{i, i + 1, false, c});
        continue;
      }
    } else if (next >= u'0' && next <= u'7') {
      for (; j < text.size() && j < i + 4 && text[j] >= u'0' && text[j] <= u'7'; ++j) value = value * 8 + (text[j] - u'0');
    } else {
      // Both \a and \b give 8 here, unlike in the kEscapes table, and quotes and the question mark
      // have no escape.
      const char16_t decoded = next == u'a' || next == u'b' ? 8
                               : next == u'f'               ? 12
                               : next == u'n'               ? 10
                               : next == u'r'               ? 13
                               : next == u't'               ? 9
                               : next == u'v'               ? 11
                               : next == u'\\'              ? u'\\'
                                                            : 0;
      if (decoded) {
        // Not numeric although it was an escape; a length of two is what tells it from a character
        // standing as itself.
        piece(ScriptPiece{i, i + 2, false, decoded});
      } else {
        piece(ScriptPiece{i, i + 1, false, c});
        // The second character is reported here too, so it is skipped below and not looked at
        // again.
        piece(ScriptPiece{i + 1, i + 2, false, next});
      }
      ++i;
      continue;
    }
    // A narrow escape is a byte ("\\777" keeps its low eight bits, as windres does).
    piece(ScriptPiece{i, j, true, wide ? value & 0xFFFF : value & 0xFF});
    i = j - 1;
  }
}

// A character an editor shows as itself rather than as the escape that
// gave it: neither a control character (C0, DEL, C1) nor a surrogate nor a
// noncharacter of the last two.
bool ShowsAsItself(uint32_t ch) {
  // Starting at A0h leaves out ASCII as well, so "\x41" in a wide string stays an escape.
  return ch >= 0xA0 && !(ch >= 0xD800 && ch <= 0xDFFF) && ch != 0xFFFE && ch != 0xFFFF;
}

}  // namespace

std::u16string DecodeScriptText(std::u16string_view text, bool wide, uint32_t codePage) {
  std::u16string out;
  out.reserve(text.size());
  // A narrow string's bytes from the last plain character or escape on that
  // still wait to be decoded with the code page (only when an escape above
  // 7Fh is among them is the run held).
  std::string bytes;
  bool held = false;
  auto flush = [&] {
    if (bytes.empty()) return;
    std::u16string decoded;
    // When there is no code page or the conversion fails, each byte becomes the character of the
    // same number.
    if (held && codePage != 0 && port::FromCodePage(codePage, bytes, decoded)) {
      out += decoded;
    } else {
      for (char b : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(b));
    }
    bytes.clear();
    held = false;
  };
  auto plain = [&](char16_t c) {
    // An ASCII character after a high byte may be the second half of a double-byte character, so
    // it joins the run: in code page 932, "\x83A" is the bytes 83 41 and decodes to U+30A2. A
    // character from 80h up ends the run.
    if (held && c < 0x80) {
      bytes += static_cast<char>(c);
      return;
    }
    flush();
    out += c;
  };
  ForEachScriptPiece(text, wide, [&](const ScriptPiece& p) {
    if (!p.numeric || wide || p.value < 0x80) {
      plain(static_cast<char16_t>(p.value));
      return;
    }
    if (!held) flush();
    held = true;
    bytes += static_cast<char>(p.value);
  });
  // A run that reaches the end of the text is still waiting and would be lost without this.
  flush();
  return out;
}

std::u16string ShowScriptText(std::u16string_view text, bool wide, uint32_t codePage) {
  if (text.find(u'\\') == std::u16string_view::npos) return std::u16string(text);
  std::vector<ScriptPiece> pieces;
  ForEachScriptPiece(text, wide, [&](const ScriptPiece& p) { pieces.push_back(p); });
  std::u16string out;
  out.reserve(text.size());
  // Copies the pieces from up to, but not including, to exactly as they were typed.
  auto source = [&](size_t from, size_t to) { out.append(text.substr(pieces[from].begin, pieces[to - 1].end - pieces[from].begin)); };
  for (size_t i = 0; i < pieces.size(); ++i) {
    const ScriptPiece& p = pieces[i];
    if (!p.numeric) {
      source(i, i + 1);
      continue;
    }
    if (wide) {
      // A pair of surrogate escapes is one character.
      if (p.value >= 0xD800 && p.value <= 0xDBFF && i + 1 < pieces.size() && pieces[i + 1].numeric &&
          pieces[i + 1].value >= 0xDC00 && pieces[i + 1].value <= 0xDFFF) {
        out += static_cast<char16_t>(p.value);
        // Takes the low half as well, so that it is not seen again as a lone surrogate:
        // "\xD83D\xDE00" is shown as U+1F600.
        out += static_cast<char16_t>(pieces[++i].value);
      } else if (ShowsAsItself(p.value)) {
        out += static_cast<char16_t>(p.value);
      } else {
        source(i, i + 1);
      }
      continue;
    }
    // A narrow string: the escapes of bytes above 7Fh in a row are shown as
    // the characters they make in the code page when they make whole
    // characters on their own, each one shown as itself, which give those
    // bytes again; else they stay as they are.
    size_t end = i;
    std::string bytes;
    while (end < pieces.size() && pieces[end].numeric && pieces[end].value >= 0x80)
      bytes += static_cast<char>(pieces[end++].value);
    if (bytes.empty()) {
      // A numeric escape below 80h stays as typed. Leaving here also matters for the loop: with
      // end equal to i, the step back at the bottom would repeat this piece forever.
      source(i, i + 1);
      continue;
    }
    std::u16string decoded;
    bool lossy = false;
    // Converting back must give the same bytes, since several byte sequences may decode to one
    // character and showing it would then change the stored text.
    const bool shown = codePage != 0 && port::FromCodePage(codePage, bytes, decoded) &&
                       std::all_of(decoded.begin(), decoded.end(), [](char16_t ch) { return ShowsAsItself(ch); }) &&
                       port::ToCodePage(codePage, decoded, &lossy) == bytes && !lossy;
    if (shown) out += decoded;
    else source(i, end);
    i = end - 1;
  }
  return out;
}

std::u16string EscapeWideHighCharacters(std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  ForEachScriptPiece(text, true, [&](const ScriptPiece& p) {
    const size_t length = p.end - p.begin;
    // The length of one picks out characters standing as themselves; letter escapes have two and
    // are copied as they are.
    if (!p.numeric && length == 1 && p.value >= 0x80) {
      out += u"\\x";
      // Always four digits, the most a wide escape takes, so a hex digit after it is not drawn in:
      // U+00E9 before an "a" becomes "\x00E9a".
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(p.value >> shift) & 0xF];
    } else if (!p.numeric && length == 1 && p.value == u'\\') {
      out += u"\\\\";  // a backslash that starts no escape, which an escape after it would join
    } else {
      out.append(text.substr(p.begin, length));
    }
  });
  return out;
}

std::u16string EncodeScriptText(std::u16string_view plain) {
  std::u16string out;
  out.reserve(plain.size());
  for (char16_t ch : plain) {
    switch (ch) {
      case u'\\': out += u"\\\\"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      // 8 is written as \a because DecodeScriptText reads that as 8; a real 7 falls to the octal
      // form "\007".
      case 8: out += u"\\a"; break;
      default:
        if (ch < 0x20) {
          out += u'\\';
          // All three digits are written even for small values, so that a digit after the escape
          // stays separate: 1 followed by "2" gives "\0012".
          out += static_cast<char16_t>(u'0' + ((ch >> 6) & 7));
          out += static_cast<char16_t>(u'0' + ((ch >> 3) & 7));
          out += static_cast<char16_t>(u'0' + (ch & 7));
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::u16string QuotedScriptText(std::u16string_view plain) {
  std::u16string out = u"\"";
  // Escaping comes first and leaves quotes alone; they are then doubled rather than given a
  // backslash, so a"b becomes "a""b".
  for (char16_t c : EncodeScriptText(plain)) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u"\"";
}

std::u16string UnescapeControlChars(std::u16string_view source) {
  std::u16string out;
  for (size_t i = 0; i < source.size(); ++i) {
    char16_t c = source[i];
    if (c == u'\\' && i + 1 < source.size()) {
      char16_t next = source[i + 1];
      // A doubled backslash is no pair here: the first one is copied, and the second can still
      // join the character after it.
      char16_t decoded = next == u'b' ? 8 : next == u'n' ? 10 : next == u'r' ? 13 : next == u't' ? 9 : 0;
      if (decoded) {
        out += decoded;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void MakeIdentifier(std::u16string& text) {
  for (char16_t& c : text) {
    // Raised before the test, so that lower-case letters pass it: "Ok-1" becomes "OK_1". A leading
    // digit is kept.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) c = u'_';
  }
}

std::u16string EncodingName(int encoding) {
  return encoding == 1 ? u"UTF-16" : encoding == 2 ? u"UTF-8" : u"ANSI";
}

std::u16string FormatUnsigned(uint32_t n) {
  // The largest value, 4294967295, has ten digits, so twelve places are enough. They are filled
  // from the end, and the loop runs at least once so that 0 gives "0".
  char16_t digits[12];
  int i = 12;
  do {
    digits[--i] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n);
  return std::u16string(digits + i, digits + 12);
}

std::u16string FormatInt(int32_t n) {
  // Negating in unsigned arithmetic also works for the lowest value, -2147483648, which has no
  // positive int32_t counterpart.
  if (n < 0) return u"-" + FormatUnsigned(0u - static_cast<uint32_t>(n));
  return FormatUnsigned(static_cast<uint32_t>(n));
}

std::string FormatUnsignedA(uint32_t n) { return std::to_string(n); }

int32_t ParseInt(std::u16string_view text) {
  // Characters below "-" include the space and "+", so " 5" and "+5" both give 0.
  if (text.empty() || text[0] < u'-') return 0;
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    i = 1;
  }
  uint32_t value = 0;
  // No range check: the value wraps at 32 bits, so "4294967297" gives 1. "-12ab" stops at the a
  // and gives -12.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
}

}  // namespace dlg
