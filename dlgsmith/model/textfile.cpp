#include "dlgsmith/model/textfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

namespace {
#include "uitexts.inc"  // kUiTextBytes: the built-in table in language-file form
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    int extra;
    // The range of the first continuation byte excludes overlong forms,
    // surrogates (ED A0-BF) and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) extra = 0;
    else if (b >= 0xC2 && b <= 0xDF) extra = 1;
    else if (b == 0xE0) extra = 2, low = 0xA0;
    else if (b == 0xED) extra = 2, high = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF) extra = 2;
    else if (b == 0xF0) extra = 3, low = 0x90;
    else if (b == 0xF4) extra = 3, high = 0x8F;
    else if (b >= 0xF1 && b <= 0xF3) extra = 3;
    else return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= bytes.size()) return false;
      unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

int DetectTextEncoding(std::string_view bytes) {
  if (bytes.size() < 2) return bytes.empty() ? 0 : (IsValidUtf8(bytes) ? 2 : 0);
  if (bytes[1] == 0) return bytes.size() > 2 && bytes[2] != 0 ? 1 : 0;
  return IsValidUtf8(bytes) ? 2 : 0;
}

namespace {

uint32_t BytesCodePageOf(uint32_t pragmaCodePage) {
  std::u16string probe;
  if (pragmaCodePage != 0 && pragmaCodePage != 65001 && port::FromCodePage(pragmaCodePage, "", probe))
    return pragmaCodePage;
  return port::SystemCodePageNumber();
}

// ScriptTextEncoding's answer; with scan set, the pragma is looked for in
// every file but UTF-16 (a marked UTF-8 one too) and its place kept.
int TextEncoding(std::string_view bytes, bool* pragma, bool* marked, ScriptBytesScan* scan) {
  *pragma = *marked = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    *marked = true;
    return 1;
  }
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    *marked = true;
    if (scan) scan->pragmaCodePage = ScriptCodePagePragma(bytes, &scan->pragmaAt);
    return 2;
  }
  int guess = DetectTextEncoding(bytes);
  if (scan) scan->guess = guess;
  if (guess == 1) return 1;
  uint32_t number = scan ? (scan->pragmaCodePage = ScriptCodePagePragma(bytes, &scan->pragmaAt))
                         : ScriptCodePagePragma(bytes);
  if (number == 65001) {
    *pragma = true;
    return 2;
  }
  std::u16string probe;
  if (number != 0 && (number == port::SystemCodePageNumber() || port::FromCodePage(number, "", probe))) {
    // Raw bytes are read in the code page the script names, as the
    // compilers read them: no guess, even where they happen to be UTF-8.
    *pragma = true;
    return 0;
  }
  return guess;  // a code page this system does not convert: the guess stands
}

}  // namespace

int ScriptTextEncoding(std::string_view bytes, bool* pragma, bool* marked) {
  return TextEncoding(bytes, pragma, marked, nullptr);
}

ScriptBytesScan ScanScriptBytes(std::string_view bytes) {
  ScriptBytesScan scan;
  scan.encoding = TextEncoding(bytes, &scan.pragma, &scan.marked, &scan);
  scan.bytesCodePage = BytesCodePageOf(scan.pragmaCodePage);
  return scan;
}

uint32_t ScriptBytesCodePage(std::string_view bytes) { return BytesCodePageOf(ScriptCodePagePragma(bytes)); }

namespace {

// Whether a byte begins a two-byte character of the code page: with a
// trail byte that every double-byte code page takes, it makes one character.
bool IsLeadByte(uint32_t codePage, unsigned char b) {
  if (b < 0x81) return false;
  std::u16string one;
  for (unsigned char trail : {0x41, 0xA1}) {
    const char pair[2] = {static_cast<char>(b), static_cast<char>(trail)};
    if (port::FromCodePage(codePage, std::string_view(pair, 2), one) && one.size() == 1) return true;
  }
  return false;
}

}  // namespace

std::u16string DecodeCodePageScript(std::string_view bytes, uint32_t codePage) {
  std::u16string out;
  out.reserve(bytes.size());
  // The compilers scan the bytes character by character: a lead byte takes
  // the byte after it, a backslash too where the pair is a character of the
  // code page (ソ, 表 and 能 in 932 end in 5Ch) and no escape follows, so
  // that backslash is no escape. A lead byte left alone before a backslash
  // is kept as the escape of its byte value, which the string's decoding
  // joins with a byte escape after it as the compilers do (and otherwise
  // reads as the character of that number).
  signed char lead[256], leadWithBackslash[256];
  std::fill(std::begin(lead), std::end(lead), static_cast<signed char>(-1));
  std::fill(std::begin(leadWithBackslash), std::end(leadWithBackslash), static_cast<signed char>(-1));
  auto decode = [&](std::string_view run) {
    if (std::all_of(run.begin(), run.end(), [](char b) { return (b & 0x80) == 0; })) {
      out.append(run.begin(), run.end());
      return;
    }
    std::u16string text;
    if (!port::FromCodePage(codePage, run, text)) text = port::FromSystemCodePage(run);
    out += text;
  };
  size_t start = 0;
  for (size_t i = 0; i + 1 < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (lead[b] < 0) lead[b] = IsLeadByte(codePage, b) ? 1 : 0;
    if (!lead[b]) {
      ++i;
      continue;
    }
    if (bytes[i + 1] != '\\') {
      i += 2;
      continue;
    }
    if (leadWithBackslash[b] < 0) {
      const char pair[2] = {static_cast<char>(b), '\\'};
      std::u16string one;
      leadWithBackslash[b] =
          port::FromCodePage(codePage, std::string_view(pair, 2), one) && one.size() == 1 && one[0] != u'\\' ? 1 : 0;
    }
    // The compilers take the backslash for an escape before they decode
    // the characters where it starts one they know (windres: "\n", "\x41",
    // "\\", "\""...); before any other byte (the next character's lead byte,
    // a letter that is no escape) the two bytes are the character.
    const char after = i + 2 < bytes.size() ? bytes[i + 2] : ' ';
    const bool escape = std::strchr("abfnrtvxX01234567\\\"'?", after) != nullptr && after != '\0';
    if (leadWithBackslash[b] && !escape) {
      i += 2;
      continue;
    }
    decode(bytes.substr(start, i - start));
    static const char16_t kHex[] = u"0123456789ABCDEF";
    out += u"\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
    start = ++i;
  }
  decode(bytes.substr(start));
  return out;
}

std::string EncodeCodePageText(std::u16string_view text, uint32_t codePage, size_t* bad) {
  if (bad) *bad = std::u16string_view::npos;
  bool lossy = false;
  std::string bytes = port::ToCodePage(codePage, text, &lossy);
  if (!lossy) return bytes;
  // Character by character: one the code page lacks may still be the
  // character a byte that begins nothing stands for; it goes out as that byte.
  bytes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t n = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
    bool one = false;
    std::string piece = port::ToCodePage(codePage, text.substr(i, n), &one);
    if (one) {
      std::u16string back;
      const char byte = static_cast<char>(text[i]);
      // A lead byte is no such byte: the compilers take the byte after it
      // with it (© as A9h in 936 is lost).
      if (text[i] < 0x80 || text[i] > 0xFF || IsLeadByte(codePage, static_cast<unsigned char>(text[i])) ||
          !port::FromCodePage(codePage, std::string_view(&byte, 1), back) || back != std::u16string(1, text[i])) {
        if (bad && *bad == std::u16string_view::npos) *bad = i;
        piece = "?";
      } else {
        piece.assign(1, byte);
      }
    }
    bytes += piece;
    i += n - 1;
  }
  return bytes;
}

size_t CodePageReadBackFault(std::u16string_view text, uint32_t codePage, size_t* unwritable) {
  size_t bad = std::u16string_view::npos;
  const std::string bytes = EncodeCodePageText(text, codePage, &bad);
  if (unwritable) *unwritable = bad;
  if (bad != std::u16string_view::npos) return bad;
  const std::u16string back = DecodeCodePageScript(bytes, codePage);
  if (back == text) return std::u16string_view::npos;
  size_t at = 0;
  while (at < back.size() && at < text.size() && back[at] == text[at]) ++at;
  if (at == text.size()) at = text.size() - 1;
  return at;
}

std::u16string DecodeScriptBytes(std::string_view bytes, int encoding, uint32_t bytesCodePage) {
  if (encoding == 2) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return DecodeCodePageScript(bytes, 65001);
  }
  if (encoding != 0) return DecodeTextAs(bytes, encoding);
  return DecodeCodePageScript(bytes, bytesCodePage);
}

std::u16string DecodeScriptBytes(std::string_view bytes, int encoding) {
  return DecodeScriptBytes(bytes, encoding, encoding == 0 ? ScriptBytesCodePage(bytes) : 0);
}

uint32_t ScriptCodePagePragma(std::string_view bytes, size_t* at) {
  if (at) *at = std::string_view::npos;
  // The first "#pragma code_page(...)" at the start of a line outside
  // comments and "#if 0" sections: the others are dead text to every
  // compiler. (A section a macro switches off is found by the reader.)
  size_t p = 0;
  int deadDepth = 0;  // #if sections open inside an "#if 0", that one included
  bool lineStart = true;
  const size_t n = bytes.size();
  auto blanks = [&](size_t q) {
    while (q < n && (bytes[q] == ' ' || bytes[q] == '\t')) ++q;
    return q;
  };
  auto word = [&](size_t q) {
    size_t e = q;
    while (e < n && ((bytes[e] >= 'a' && bytes[e] <= 'z') || (bytes[e] >= 'A' && bytes[e] <= 'Z') ||
                     (bytes[e] >= '0' && bytes[e] <= '9') || bytes[e] == '_'))
      ++e;
    return bytes.substr(q, e - q);
  };
  while (p < n) {
    const char ch = bytes[p];
    // A backslash at the end of a line joins the next one to it: a
    // "#pragma" there is part of the line before (a #define's body).
    if (ch == '\\' && p + 1 < n && (bytes[p + 1] == '\n' || bytes[p + 1] == '\r')) {
      p += bytes[p + 1] == '\r' && p + 2 < n && bytes[p + 2] == '\n' ? 3 : 2;
      continue;
    }
    // A lone CR ends a line as LF does.
    if (ch == '\n' || ch == '\r') {
      lineStart = true;
      ++p;
      continue;
    }
    if (ch == '/' && p + 1 < n && bytes[p + 1] == '/') {
      while (p < n && bytes[p] != '\n' && bytes[p] != '\r') ++p;
      continue;
    }
    if (ch == '/' && p + 1 < n && bytes[p + 1] == '*') {
      const size_t close = bytes.find("*/", p + 2);
      p = close == std::string_view::npos ? n : close + 2;
      continue;
    }
    if (ch == '"' || ch == '\'') {
      for (++p; p < n && bytes[p] != ch && bytes[p] != '\n' && bytes[p] != '\r'; ++p)
        if (bytes[p] == '\\' && p + 1 < n && bytes[p + 1] != '\n') ++p;
      if (p < n && bytes[p] == ch) ++p;
      lineStart = false;
      continue;
    }
    if (ch == ' ' || ch == '\t') {
      ++p;
      continue;
    }
    if (ch != '#' || !lineStart) {
      lineStart = false;
      ++p;
      continue;
    }
    lineStart = false;
    const size_t hash = p;
    size_t q = blanks(p + 1);
    const std::string_view directive = word(q);
    q = blanks(q + directive.size());
    p = q;
    if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
      if (deadDepth > 0) {
        ++deadDepth;
      } else if (directive == "if" && bytes.compare(q, 1, "0") == 0) {
        const size_t after = blanks(q + 1);
        if (after >= n || bytes[after] == '\r' || bytes[after] == '\n' || bytes[after] == '/') deadDepth = 1;
      }
      continue;
    }
    if (directive == "endif") {
      if (deadDepth > 0) --deadDepth;
      continue;
    }
    if ((directive == "else" || directive == "elif") && deadDepth == 1) {
      deadDepth = 0;  // the branch after an "#if 0" is live (an #elif as far as this scan tells)
      continue;
    }
    if (directive != "pragma" || deadDepth > 0) continue;
    if (word(q) != "code_page") continue;
    q = blanks(q + 9);
    if (q >= n || bytes[q] != '(') continue;
    q = blanks(q + 1);
    const size_t end = bytes.find(')', q);
    if (end == std::string_view::npos) break;
    std::string_view value = bytes.substr(q, end - q);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (at) *at = hash;
    uint32_t number = 0;
    bool digits = !value.empty() && value.size() <= 9;
    for (char c : value) {
      if (c < '0' || c > '9') digits = false;
      else number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == "DEFAULT") return port::SystemCodePageNumber();
    return digits ? number : 0;
  }
  return 0;
}

std::u16string DecodeTextAs(std::string_view bytes, int encoding) {
  if (encoding == 1 && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    bytes.remove_prefix(2);
  if (encoding == 2 && bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    bytes.remove_prefix(3);
  std::u16string out;
  if (encoding == 1) {
    out.reserve(bytes.size() / 2 + 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  } else if (encoding == 2) {
    out = port::FromUtf8(bytes);
  } else {
    out = port::FromSystemCodePage(bytes);
  }
  return out;
}

std::u16string DecodeText(std::string_view bytes, bool addCrLf) {
  int encoding;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    encoding = 1;
  else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    encoding = 2;
  else
    encoding = DetectTextEncoding(bytes);
  // DecodeTextAs drops the mark of the encoding it decodes.
  std::u16string out = DecodeTextAs(bytes, encoding);
  if (addCrLf) out += u"\r\n";
  return out;
}

std::u16string LoadTextFile(std::FILE* file, bool addCrLf) {
  std::string bytes;
  if (file) {
    std::fseek(file, 0, SEEK_SET);
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  }
  return DecodeText(bytes, addCrLf);
}

bool WriteBom(std::FILE* file, int encoding) {
  if (!file || !GetSettings().Has(kOptInsertBom)) return true;
  if (encoding == 1) return std::fwrite("\xFF\xFE", 1, 2, file) == 2;
  if (encoding == 2) return std::fwrite("\xEF\xBB\xBF", 1, 3, file) == 3;
  return true;
}

int64_t CopyFileData(std::FILE* destination, std::FILE* source, int64_t offset) {
  if (std::fseek(source, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  int64_t written = 0;
  char chunk[4096];
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, source);
    if (n) {
      size_t w = std::fwrite(chunk, 1, n, destination);
      written += static_cast<int64_t>(w);
      if (w != n) break;
    }
    if (n < sizeof chunk) break;
  }
  return written;
}

// --- UI texts ----------------------------------------------------------------------

namespace {

// Splits at CR LF, LF or CR.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct UiTables {
  std::u16string builtIn[kUiStringCount];
  std::u16string language[kUiStringCount];
  bool languageInstalled = false;
  UiTables() {
    std::u16string text = port::FromUtf8(std::string_view(reinterpret_cast<const char*>(kUiTextBytes), sizeof kUiTextBytes));
    std::vector<std::u16string_view> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size() && i < kUiStringCount; ++i) builtIn[i] = UnescapeString(lines[i]);
  }
};

UiTables& Tables() {
  static UiTables tables;
  return tables;
}

}  // namespace

const std::u16string& GetUiString(uint32_t index) {
  static const std::u16string kAnsi = u"ANSI", kUnicode = u"UNICODE", kNone;
  if (index == 0xFFFF) return kAnsi;
  if (index == 0x10000) return kUnicode;
  if (index >= kUiStringCount) return kNone;
  UiTables& t = Tables();
  return t.languageInstalled ? t.language[index] : t.builtIn[index];
}

void LoadUiStrings(std::u16string text) {
  UiTables& t = Tables();
  for (int i = 0; i < kUiStringCount; ++i) t.language[i] = t.builtIn[i];
  std::vector<std::u16string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size() && i < kUiStringCount; ++i)
    if (!lines[i].empty()) t.language[i] = UnescapeString(lines[i]);
  t.languageInstalled = true;
}

void ResetUiStrings() { Tables().languageInstalled = false; }

std::u16string FormatText(std::u16string_view format, std::initializer_list<std::u16string_view> texts) {
  std::u16string out;
  int expected = 1;
  auto next = texts.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && expected <= 9 &&
        format[i + 1] == static_cast<char16_t>(u'0' + expected)) {
      if (next != texts.end()) out += *next++;
      ++expected;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

}  // namespace dlg
