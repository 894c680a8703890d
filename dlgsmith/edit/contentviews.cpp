#include "dlgsmith/edit/contentviews.h"

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

namespace {

const char16_t kHexDigits[] = u"0123456789ABCDEF";

}  // namespace

int64_t HexLayout::HitByte(int x, int64_t y, uint64_t size) {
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

std::u16string HexOffsetText(uint64_t offset) {
  std::u16string text(8, u'0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kHexDigits[offset & 0xF];
    offset >>= 4;
  }
  return text;
}

std::u16string HexByteText(uint8_t byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}; }

char16_t HexTextChar(uint8_t byte) { return byte < 33 ? u'.' : static_cast<char16_t>(byte); }

std::u16string HexRowText(const uint8_t* bytes, size_t count, uint64_t offset) {
  std::u16string line = HexOffsetText(offset) + u"  ";
  std::u16string text;
  for (size_t k = 0; k < count && k < 16; ++k) {
    if (k) line += k == 8 ? u"  " : u" ";
    line += HexByteText(bytes[k]);
    text += HexTextChar(bytes[k]);
  }
  return line + u"  " + text;
}

std::u16string PlainTextOfPayload(const std::vector<uint8_t>& payload) {
  return port::FromSystemCodePage(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
}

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
  const bool written = bytes.empty() || source.Write(bytes.data(), bytes.size()) == bytes.size();
  source.Close();
  // Memory keeps its old bytes when nothing was written: clear them.
  if (written && bytes.empty() && source.IsMemory()) source.SetData(nullptr, 0);
  return written;
}

}  // namespace dlg
