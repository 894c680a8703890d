/*
 * Routes message boxes, log entries and text measuring through installed objects, and formats
 * errors, byte sizes and hexadecimal values. ShowMessage hands a box to the sink if there is one,
 * but stores a plain error box raised during a hold until the outermost hold is released.
 * Installed objects are kept as bare pointers and not deleted here, so each must stay alive until
 * it is replaced.
 */
#include "dlgsmith/model/messages.h"

#include <cerrno>
#include <cstring>

#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {
MessageSink* g_sink = nullptr;
LogBase* g_log = nullptr;
std::u16string g_lastError;

class FixedMetrics : public TextMetrics {
 public:
  int TextWidth(std::u16string_view text) override { return static_cast<int>(text.size()) * 6; }
};
FixedMetrics g_fixedMetrics;
// Never null: SetTextMetrics puts the fixed metrics back when given null, so the measuring
// functions need no check.
TextMetrics* g_metrics = &g_fixedMetrics;
}  // namespace

void SetMessageSink(MessageSink* sink) { g_sink = sink; }
MessageSink* GetMessageSink() { return g_sink; }

namespace {
int g_holding = 0;
bool g_held = false;
std::u16string g_heldText, g_heldCaption;
}  // namespace

int ShowMessage(std::u16string_view text, std::u16string_view caption, unsigned type) {
  // The masks pick out the button set and the icon, so other flags do not matter. A box with a
  // choice still goes to the sink, because its caller needs the answer.
  if (g_holding > 0 && (type & 0xF) == kMbOk && (type & 0xF0) == kMbIconError) {
    g_held = true;
    g_heldText.assign(text);
    g_heldCaption.assign(caption);
    return kIdOk;
  }
  return g_sink ? g_sink->Show(text, caption, type) : 0;
}

void HoldErrorMessages() { ++g_holding; }

void ReleaseErrorMessages() {
  if (g_holding > 0 && --g_holding > 0) return;
  if (!g_held) return;
  g_held = false;
  // The texts are moved out and g_held is cleared before the box goes up, so an error held while
  // it is showing is neither lost nor mixed with this one.
  const std::u16string text = std::move(g_heldText), caption = std::move(g_heldCaption);
  ShowMessage(text, caption, kMbOk | kMbIconError);
}

void SetLastErrorText(std::u16string text) { g_lastError = std::move(text); }

int ShowLastError(std::u16string_view text, unsigned type) {
  std::u16string message(text);
  message += u"\r\n";
  // A recorded text wins over errno and stays in force until SetLastErrorText replaces it;
  // recording an empty one brings errno back.
  if (!g_lastError.empty()) {
    message += g_lastError;
  } else if (errno != 0) {
    const char* s = std::strerror(errno);
    for (const char* p = s; *p; ++p) message += static_cast<char16_t>(static_cast<unsigned char>(*p));
  }
  return ShowMessage(message, u"Dlgsmith", type);
}

std::u16string ErrorCodeText(int error) {
  std::u16string text;
  if (error == 0) return text;
  for (const char* p = std::strerror(error); *p; ++p) text += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return text;
}

std::u16string WriteErrorText(std::u16string_view file, int error) {
  const std::u16string why = ErrorCodeText(error);
  return u"An error occurred while writing " + std::u16string(file) + (why.empty() ? u"" : u": " + why);
}

void SetLog(LogBase* log) { g_log = log; }
LogBase* GetLog() { return g_log; }

void LogEntry(int level, std::u16string_view text) {
  if (!g_log) return;
  if (level == kLogError) ++g_log->errors;
  else if (level == kLogWarning) ++g_log->warnings;
  else ++g_log->messages;
  g_log->AddEntry(level, text);
}

std::u16string FormatByteSize(uint32_t count) {
  if (count < 1024) return FormatUnsigned(count) + u" bytes";
  uint32_t remainder = 0;
  int divisions = 0;
  // Only the last division's remainder gives the decimal: 1536 becomes 1 with remainder 512, and
  // 512 * 10 / 1024 = 5, so "1.5 Kb". A 32-bit count divides at most three times, which keeps the
  // unit index in range.
  while (count >= 1024) {
    remainder = count % 1024;
    count /= 1024;
    ++divisions;
  }
  static const char16_t kUnits[] = u"KMGT";
  std::u16string out = FormatUnsigned(count);
  if (remainder != 0) {
    // One decimal, cut rather than rounded so that it never reaches the next unit.
    uint32_t tenth = remainder * 10 / 1024;
    out += u'.';
    out += static_cast<char16_t>(u'0' + tenth);
  }
  out += u' ';
  out += kUnits[divisions - 1];
  out += u'b';
  return out;
}

std::u16string FormatHex32(uint32_t value) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out(8, u'0');
  for (int i = 7; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 15];
  return out;
}

void SetTextMetrics(TextMetrics* metrics) { g_metrics = metrics ? metrics : &g_fixedMetrics; }

TextMetrics& GetTextMetrics() { return *g_metrics; }

int GetTextWidth(std::u16string_view text) { return g_metrics->TextWidth(text); }

void TextMetrics::DialogBaseUnits(std::u16string_view, int pointSize, int, bool, int, int& width, int& height) {
  if (pointSize <= 0) pointSize = 8;
  width = (pointSize * 6 + 4) / 8;
  height = (pointSize * 13 + 4) / 8;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
}

void TextMetrics::AdjustWindowFrame(uint32_t style, uint32_t exStyle, int& width, int& height) {
  // A fixed frame: borders of 1 (WS_BORDER), 3 (dialog frame) or 4 (sizing
  // frame) pixels, a 19-pixel caption, 2 more per side for a client edge.
  int edge = 0;
  if (style & 0x40000) edge = 4;
  else if ((style & 0x400000) || (style & 0x80) || (exStyle & 0x1)) edge = 3;
  else if (style & 0x800000) edge = 1;
  if (exStyle & 0x200) edge += 2;
  width += 2 * edge;
  height += 2 * edge;
  // Both bits must be set, as the border bit alone makes no caption. A 100 x 50 client with just
  // these two grows to 106 x 75.
  if ((style & 0xC00000) == 0xC00000) height += 19;
}

int MeasureMultilineText(std::u16string_view text, int& width) {
  int lines = 0;
  width = 0;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find(u'\n', start);
    std::u16string_view line = text.substr(start, lf == std::u16string_view::npos ? text.npos : lf - start);
    int w = GetTextWidth(line);
    if (w > width) width = w;
    ++lines;
    if (lf == std::u16string_view::npos) break;
    // When the text ends in LF, start equals its length; substr still accepts that, and one more
    // empty line is counted.
    start = lf + 1;
    if (start < text.size() && text[start] == u'\r') ++start;
  }
  return lines;
}

}  // namespace dlg
