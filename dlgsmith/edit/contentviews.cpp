/*
 * Works out what a hexadecimal view shows and where its bytes lie, and turns a plain text payload
 * into editable text and back into bytes. ReadPlainText splits a payload into mark, shown bytes
 * and tail, and notes where text and bytes can be cut together. PlainTextSave hands that record
 * and the edited text to ComposePlainText, then decodes the result through ReadPlainText again
 * before it accepts it. WritePayload is a separate last step that puts finished bytes into a data
 * source. No state is kept between calls, so the record from reading must be held until the save.
 */
#include "dlgsmith/edit/contentviews.h"

#include <algorithm>
#include <string_view>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

namespace {

const char16_t kHexDigits[] = u"0123456789ABCDEF";

}  // namespace

// The row comes from y alone, the column from trying the 16 cells; the gaps between cells hit
// nothing. Point (130, 34) gives row (34 - 18) / 16 = 1 and byte 1, whose cell spans x 130 to 145,
// so offset 17; with a size of 17 that is past the end and gives -1.
int64_t HexLayout::HitByte(int x, int64_t y, uint64_t size) {
  // Tested before the cast below, where a negative difference would turn into a huge row number.
  if (y < kFirstRowTop) return -1;
  uint64_t row = static_cast<uint64_t>(y - kFirstRowTop) / kRowHeight;
  for (int k = 0; k < 16; ++k) {
    int left = ByteLeft(k);
    if (x >= left && x < left + 2 * kCellWidth) {
      uint64_t offset = row * 16 + static_cast<uint64_t>(k);
      return offset < size ? static_cast<int64_t>(offset) : -1;
    }
  }
  return -1;
}

// Digits are filled from the right, four bits at a time. Only the low 32 bits fit: offset
// 0x100000000 shows as "00000000".
std::u16string HexOffsetText(uint64_t offset) {
  std::u16string text(8, u'0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kHexDigits[offset & 0xF];
    offset >>= 4;
  }
  return text;
}

std::u16string HexByteText(uint8_t byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}; }

// Bytes from 0x80 up become the Unicode character of the same number, not the one the system code
// page gives them.
char16_t HexTextChar(uint8_t byte) { return byte < 33 ? u'.' : static_cast<char16_t>(byte); }

std::u16string HexRowText(const uint8_t* bytes, size_t count, uint64_t offset) {
  std::u16string line = HexOffsetText(offset) + u"  ";
  std::u16string text;
  for (size_t k = 0; k < count && k < 16; ++k) {
    // The second blank before byte 8 mirrors the wider gap that ByteLeft leaves between bytes 7
    // and 8. A short row is not padded, so its text column starts further left.
    if (k) line += k == 8 ? u"  " : u" ";
    line += HexByteText(bytes[k]);
    text += HexTextChar(bytes[k]);
  }
  return line + u"  " + text;
}

// Unlike ReadPlainText, this neither looks for a mark or an encoding nor stops at a zero byte.
std::u16string PlainTextOfPayload(const std::vector<uint8_t>& payload) {
  return port::FromSystemCodePage(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
}

// Settles the encoding and the mark first, then finds the end of the shown part, then decodes it
// while recording the cuts. Signature, bytes and tail joined in that order are the payload again,
// which is what lets a save keep untouched parts.
PlainTextPayload ReadPlainText(const std::vector<uint8_t>& payload, int forced) {
  PlainTextPayload read;
  const size_t n = payload.size();
  size_t start = 0;
  // A forced encoding accepts only its own mark. The mark of another encoding is then not skipped
  // but decoded as part of the text.
  if (n >= 2 && payload[0] == 0xFF && payload[1] == 0xFE && (forced < 0 || forced == 1)) {
    read.encoding = 1;
    start = 2;
  } else if (n >= 3 && payload[0] == 0xEF && payload[1] == 0xBB && payload[2] == 0xBF && (forced < 0 || forced == 2)) {
    read.encoding = 2;
    start = 3;
  } else if (forced >= 0) {
    read.encoding = forced;
  } else {
    read.encoding = DetectTextEncoding(std::string_view(reinterpret_cast<const char*>(payload.data()), n));
    // 7-bit text reads the same in the code page: it stays ANSI, as the
    // view has always read it.
    if (read.encoding == 2 && std::all_of(payload.begin(), payload.end(), [](uint8_t b) { return b < 0x80; }))
      read.encoding = 0;
  }
  read.signature.assign(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(start));
  // The shown part ends at the first zero character (a whole UTF-16 unit).
  size_t end = start;
  // UTF-16 has to be scanned in pairs: "A" is 41 00, so a search for a single zero byte would end
  // the text inside its first letter.
  if (read.encoding == 1) {
    while (end + 1 < n && (payload[end] || payload[end + 1])) end += 2;
    // An odd last byte is no full unit and goes to the tail. With a mark and 7 bytes in all, 5
    // follow the mark, so end is 7 - 1 = 6.
    if (end + 1 >= n) end = n - (n - start) % 2;
  } else {
    while (end < n && payload[end]) ++end;
  }
  read.bytes.assign(payload.begin() + static_cast<std::ptrdiff_t>(start), payload.begin() + static_cast<std::ptrdiff_t>(end));
  read.tail.assign(payload.begin() + static_cast<std::ptrdiff_t>(end), payload.end());
  const std::vector<uint8_t>& b = read.bytes;
  // This first cut keeps the list from ever being empty; ComposePlainText dereferences its first
  // and last entries without a check.
  read.cuts.emplace_back(0, 0);
  if (read.encoding == 1) {
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
      read.text += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
      read.cuts.emplace_back(read.text.size(), i + 2);
    }
  } else if (read.encoding == 2) {
    // Each sequence is one code point; a byte that starts no valid
    // sequence (after a mark, the rest need not be valid) stands alone.
    for (size_t i = 0; i < b.size();) {
      // The lead byte only suggests a length. A stray continuation byte such as 0x80 gets 2 here
      // and is cut back to 1 by the validity check.
      size_t len = b[i] < 0x80 ? 1 : b[i] < 0xE0 ? 2 : b[i] < 0xF0 ? 3 : 4;
      // A sequence broken off by the end of the bytes must not be read past it.
      len = std::min(len, b.size() - i);
      std::string_view one(reinterpret_cast<const char*>(b.data() + i), len);
      // Falling back to one byte keeps a bad lead from swallowing what follows: in C3 41 the C3
      // stands alone and 41 is still read as "A". The assignment to len inside the call also sets
      // the step taken below.
      if (len > 1 && !IsValidUtf8(one)) one = one.substr(0, len = 1);
      read.text += port::FromUtf8(one);
      i += len;
      read.cuts.emplace_back(read.text.size(), i);
    }
  } else {
    // Line by line, so that a line's bytes map to its characters.
    for (size_t i = 0; i < b.size();) {
      size_t lf = i;
      while (lf < b.size() && b[lf] != 0x0A) ++lf;
      // The line feed belongs to the line it ends; a last line without one ends with the bytes.
      const size_t next = lf < b.size() ? lf + 1 : lf;
      read.text += port::FromSystemCodePage(std::string_view(reinterpret_cast<const char*>(b.data() + i), next - i));
      i = next;
      read.cuts.emplace_back(read.text.size(), i);
    }
  }
  return read;
}

namespace {

// The text in an encoding, without a mark; false with the message when the
// ANSI code page cannot hold a character.
bool EncodePlainText(std::u16string_view text, int encoding, std::vector<uint8_t>& out, std::u16string& error) {
  // Bytes are appended, so whatever the caller has put in the output stays in front. UTF-16 is
  // written unit by unit, low byte first, which keeps even an unpaired surrogate.
  if (encoding == 1) {
    for (char16_t c : text) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return true;
  }
  if (encoding == 2) {
    const std::string utf8 = port::ToUtf8(text);
    out.insert(out.end(), utf8.begin(), utf8.end());
    return true;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // A high surrogate is converted together with the unit after it, since neither half is a
    // character by itself.
    const size_t len = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
    bool lossy = false;
    const std::string bytes = port::ToSystemCodePage(text.substr(i, len), &lossy);
    if (lossy) {
      error = u"The text cannot be saved in the ANSI code page " + FormatUnsigned(port::SystemCodePageNumber()) +
              u": it cannot hold the character \"" + std::u16string(text.substr(i, len)) + u"\" (U+" +
              FormatHex32(text[i]).substr(4) + u"). Choose UTF-8 or UNICODE as the charset.";
      return false;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    // The loop adds one more, so a pair advances by two in total.
    i += len - 1;
  }
  return true;
}

}  // namespace

namespace {

// True for no bytes at all, so an empty text passes as ANSI and as UTF-8 alike in ReopensAs.
bool SevenBit(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; });
}

// Whether the bytes, opened again, show the text in the encoding (7-bit
// text reads the same in ANSI and UTF-8).
bool ReopensAs(const std::vector<uint8_t>& bytes, const std::u16string& text, int encoding) {
  // No encoding is forced here: the test has to make the same guess that a later opening of the
  // payload will make.
  const PlainTextPayload back = ReadPlainText(bytes);
  if (back.text != text) return false;
  return back.encoding == encoding || (encoding != 1 && back.encoding != 1 && SevenBit(back.bytes));
}

const char16_t* EncodingTitle(int encoding) { return encoding == 1 ? u"UNICODE" : encoding == 2 ? u"UTF-8" : u"ANSI"; }

// The bytes of the edited text as PlainTextSave first makes them.
bool ComposePlainText(const PlainTextPayload& read, const std::u16string& text, int encoding,
                      std::vector<uint8_t>& out, std::u16string& error);

}  // namespace

// Composes the bytes, tries them as a reader would see them, tries once more with a mark in front,
// and otherwise refuses with a message.
bool PlainTextSave(const PlainTextPayload& read, const std::u16string& text, int encoding,
                   std::vector<uint8_t>& out, std::u16string& error) {
  if (!ComposePlainText(read, text, encoding, out, error)) return false;
  // Untouched, the payload stays as it was.
  if (encoding == read.encoding && text == read.text) return true;
  if (ReopensAs(out, text, encoding)) return true;
  // Without a mark, UTF-16 whose first character is U+0100 or above, or a
  // text that begins with U+FEFF, would be read otherwise: the mark keeps
  // the text and its encoding.
  if (encoding == 1 || encoding == 2) {
    std::vector<uint8_t> signed_ = encoding == 1 ? std::vector<uint8_t>{0xFF, 0xFE}
                                                 : std::vector<uint8_t>{0xEF, 0xBB, 0xBF};
    // Text that begins with U+FEFF and is saved as UTF-16 without a mark starts with FF FE, which
    // a reader drops as the mark; a second FF FE in front brings the character back. Where the
    // bytes already carried a mark, the doubled one reads as text and the check below fails.
    signed_.insert(signed_.end(), out.begin(), out.end());
    if (ReopensAs(signed_, text, encoding)) {
      out = std::move(signed_);
      return true;
    }
  }
  const PlainTextPayload back = ReadPlainText(out);
  if (encoding == 0 && back.encoding == 2) {
    error = u"Saved in the ANSI code page " + FormatUnsigned(port::SystemCodePageNumber()) +
            u", the text's bytes would be read as UTF-8 when it is opened again, and show other text. Choose "
            u"UTF-8 as the charset, or change the text.";
  } else {
    // Counts the characters that agree, so the message can name the first that differs, from 1:
    // "abc" read back as "abX" gives at = 2 and character 3.
    size_t at = 0;
    while (at < back.text.size() && at < text.size() && back.text[at] == text[at]) ++at;
    error = std::u16string(u"Saved as ") + EncodingTitle(encoding) +
            u", the text would show otherwise when it is opened again (" + EncodingTitle(back.encoding) +
            u", from character " + FormatUnsigned(static_cast<uint32_t>(at + 1)) +
            u" on): bytes the payload kept join the text typed next to them. Choose another charset, or change "
            u"the text there.";
  }
  out.clear();
  return false;
}

namespace {

// A changed encoding means the whole text is encoded anew. In the same encoding only the stretch
// between two cuts around the change is encoded, and the original bytes are copied on both sides
// of it.
bool ComposePlainText(const PlainTextPayload& read, const std::u16string& text, int encoding,
                      std::vector<uint8_t>& out, std::u16string& error) {
  out.clear();
  if (encoding != read.encoding) {
    if (encoding == 1) out = {0xFF, 0xFE};
    else if (encoding == 2 && read.signature.size() == 3) out = read.signature;
    if (!EncodePlainText(text, encoding, out, error)) return false;
    // The kept tail begins with the zero character that ends the text (in
    // UTF-16 a whole zero unit); a tail without one (the odd last byte of
    // UTF-16) gets it, so that it stays unshown.
    if (encoding == 1 && !read.tail.empty() && (read.tail.size() < 2 || read.tail[0] || read.tail[1]))
      out.push_back(0);
    if (encoding != 1 && !read.tail.empty() && read.tail[0] != 0) out.push_back(0);
    out.insert(out.end(), read.tail.begin(), read.tail.end());
    return true;
  }
  const std::u16string& old = read.text;
  size_t prefix = 0;
  while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
  size_t suffix = 0;
  // Limiting the suffix to what the prefix left over keeps the two from overlapping. From "aa" to
  // "aaa" the prefix is 2 and the suffix 0, so one "a" is added at the end.
  while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
         old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
    ++suffix;
  // The last cut at or before the first change, the first at or after the last.
  auto before = read.cuts.begin();
  // ANSI cuts lie at line starts, so whole lines are encoded again. In "ab\ncd\nef" with d changed
  // to x, prefix is 4 and suffix 3: the cuts at 3 and 6 are chosen, "cx\n" is encoded, and bytes
  // 0-2 and 6-7 are copied.
  for (auto it = read.cuts.begin(); it != read.cuts.end() && it->first <= prefix; ++it) before = it;
  auto after = read.cuts.end() - 1;
  for (auto it = read.cuts.begin(); it != read.cuts.end(); ++it)
    if (it->first >= old.size() - suffix) {
      after = it;
      break;
    }
  // Counted from the end because the edited text may differ in length. It is at most suffix, and
  // before->first at most prefix, so the length computed below cannot go under zero.
  const size_t keptEnd = old.size() - after->first;  // characters kept at the end
  out = read.signature;
  out.insert(out.end(), read.bytes.begin(), read.bytes.begin() + static_cast<std::ptrdiff_t>(before->second));
  const std::u16string_view changed =
      std::u16string_view(text).substr(before->first, text.size() - keptEnd - before->first);
  if (!EncodePlainText(changed, encoding, out, error)) return false;
  out.insert(out.end(), read.bytes.begin() + static_cast<std::ptrdiff_t>(after->second), read.bytes.end());
  out.insert(out.end(), read.tail.begin(), read.tail.end());
  return true;
}

}  // namespace

void CaretStatusTexts(const std::u16string& text, size_t caret, std::u16string& line, std::u16string& column) {
  if (caret > text.size()) caret = text.size();
  uint32_t lines = 1;
  size_t start = 0;
  for (size_t i = 0; i < caret; ++i)
    if (text[i] == u'\n') {
      ++lines;
      start = i + 1;
    }
  line = u" " + FormatUnsigned(lines);
  column = u" " + FormatUnsigned(static_cast<uint32_t>(caret - start + 1));
}

// Encodes the whole text without reference to the bytes it was read from, and without the reading
// back that PlainTextSave does.
std::vector<uint8_t> PlainTextSaveBytes(const std::u16string& text, int charset) {
  std::vector<uint8_t> bytes;
  if (charset == 1) {
    bytes.reserve(2 + 2 * text.size());
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (char16_t c : text) {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
  }
  std::string narrow = port::ToSystemCodePage(text);
  bytes.assign(narrow.begin(), narrow.end());
  return bytes;
}

bool WritePayload(DataSource& source, const std::vector<uint8_t>& bytes) {
  if (!source.OpenForWrite()) return false;
  // With nothing to write, opening the source is enough to succeed. The source is closed below
  // whether or not the write was complete.
  const bool written = bytes.empty() || source.Write(bytes.data(), bytes.size()) == bytes.size();
  source.Close();
  // Memory keeps its old bytes when nothing was written: clear them.
  if (written && bytes.empty() && source.IsMemory()) source.SetData(nullptr, 0);
  return written;
}

// Copy is the one command a read-only field still allows, as it changes nothing.
bool TextFieldAllows(TextFieldCommand command, const TextFieldFacts& facts) {
  switch (command) {
    case TextFieldCommand::Undo: return facts.canUndo && !facts.readOnly;
    case TextFieldCommand::Cut: return facts.hasSelection && !facts.readOnly;
    case TextFieldCommand::Copy: return facts.hasSelection;
    case TextFieldCommand::Paste: return facts.clipboardHasText && !facts.readOnly;
  }
  return false;
}

// For an id that is not listed, the command variable keeps its former value, so the result must be
// tested first.
bool TextFieldCommandOf(int menuId, TextFieldCommand& command) {
  switch (menuId) {
    case 40004: command = TextFieldCommand::Undo; return true;
    case 40001: command = TextFieldCommand::Cut; return true;
    case 40000: command = TextFieldCommand::Copy; return true;
    case 40009: command = TextFieldCommand::Paste; return true;
    default: return false;
  }
}

}  // namespace dlg
