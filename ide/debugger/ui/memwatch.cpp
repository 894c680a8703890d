/*
 * Computes what the memory window reads, shows and places, from values handed in; nothing here is
 * kept from one call to the next. On the data side, a register snapshot becomes read ranges, bytes
 * at an offset become readout texts, and bytes run through the disassembler callbacks become a
 * listing that NarrowByteColumn then tightens. On the geometry side, each function starts from
 * template rectangles instead of the last result, so repeated resizing does not add up errors.
 * ComputeMemColumns relies on the same 5-pixel right margin that ComputeMemLayout leaves.
 */
#include "ide/debugger/ui/memwatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "port/port.h"

namespace zdbg {

const int kMemReadoutControls[kMemReadoutCount] = {1038, 1039, 1032, 1033, 1034, 1035, 1036, 1037};

namespace {
// The value travels as long long, so every format passed in needs the ll length modifier. Widening
// char by char is enough because the output is ASCII.
std::u16string Fmt(const char* fmt, long long v) {
  char b[32];
  std::snprintf(b, sizeof b, fmt, v);
  std::u16string out;
  for (const char* p = b; *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}
}  // namespace

MemReadPlan PlanStopReads(const CDebugRegisterSnapshot& s, uint32_t codeLength) {
  MemReadPlan p;
  p.code = {codeLength != 0, s.registers.eip - 1u, codeLength};
  uint32_t e0 = s.stackStart, e = s.registers.esp;
  // Worked out in 64 bits because the extra 4 can pass 32 bits: ESP 0 with a start of 0xFFFFFFFC
  // gives 0x100000000, which is refused. ESP 0x1000 with a start of 0x1010 gives 20 bytes.
  uint64_t span = static_cast<uint64_t>(e0) - e + 4;
  if (e <= e0 && span <= UINT32_MAX) p.stack = {true, e, static_cast<uint32_t>(span)};
  if (s.dataAddress != 0) p.data = {s.dataSize != 0, s.dataAddress, s.dataSize};
  return p;
}

MemReadoutTexts MakeCaretReadout(const uint8_t* data, uint32_t length, uint32_t base, uint32_t offset) {
  uint8_t b[4] = {0, 0, 0, 0};
  uint32_t n = 0;
  if (data && offset < length) {
    n = length - offset < 4 ? length - offset : 4;
    std::memcpy(b, data + offset, n);
  }
  // Little-endian. Bytes past the end stay zero, so a final FE FF gives x = 0xFFFE: -2 as signed 8
  // and 16 bits, but 65534 as signed 32. The cast keeps the top byte's shift out of int's sign
  // bit.
  uint32_t x = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  MemReadoutTexts t;
  t[kMemAddress] = Fmt("0x%08llX", static_cast<uint32_t>(base + offset));
  // A zero byte leaves the text empty. From 0x80 up the byte may lead a two-byte character, so the
  // next one goes along unless it is zero or past the end.
  if (b[0] != 0) {
    std::string bytes(1, static_cast<char>(b[0]));
    if (b[0] >= 0x80 && b[1] != 0) bytes += static_cast<char>(b[1]);
    t[kMemChar] = port::FromSystemCodePage(bytes);
  }
  t[kMemU8] = Fmt("0x%02llX", b[0]);
  t[kMemS8] = Fmt("%lld", static_cast<int8_t>(b[0]));
  t[kMemU16] = Fmt("0x%04llX", x & 0xFFFF);
  t[kMemS16] = Fmt("%lld", static_cast<int16_t>(x & 0xFFFF));
  t[kMemU32] = Fmt("0x%08llX", x);
  t[kMemS32] = Fmt("%lld", static_cast<int32_t>(x));
  return t;
}

bool DisassembleText(const DisassemblerCalls& c, const uint8_t* data, uint32_t length, uint32_t base,
                     std::u16string& text) {
  if (!c.init || !c.line || !c.isEnd || !data || length == 0) return false;
  // The callbacks carry no position argument, so the library holds it; init has to run before
  // isEnd and line.
  c.init(data, length, base);
  text.clear();
  char line[1024];
  // Each call moves at least one byte on; the bound guards a library that does not.
  for (uint64_t guard = 0; !c.isEnd() && guard <= length; ++guard) {
    line[0] = 0;
    c.line(line);
    line[sizeof line - 1] = 0;
    text += port::FromSystemCodePage(line);
    text += u"\r\n";
  }
  NarrowByteColumn(text);
  return true;
}

namespace {
constexpr size_t kAddressPart = 12, kByteColumn = 30;

// The length check comes first: it keeps the indexing here, in UsedBytes and in the later substr
// within the line.
bool IsListingLine(const std::u16string& line) {
  if (line.size() < kAddressPart + kByteColumn) return false;
  for (size_t i = 0; i < 8; ++i) {
    char16_t c = line[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return line.compare(8, 4, u"    ") == 0;
}

size_t UsedBytes(const std::u16string& line) {
  size_t n = kByteColumn;
  while (n > 0 && line[kAddressPart + n - 1] == u' ') --n;
  return n;
}
}  // namespace

// Expects the full 30-character column; on lines already narrowed, the fixed width could take
// instruction text for bytes.
void NarrowByteColumn(std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  size_t widest = 0;
  for (const auto& l : lines)
    if (IsListingLine(l)) widest = std::max(widest, UsedBytes(l));
  if (widest == 0) return;
  // Splitting loses whether the last line had its CR LF, so it is noted here and restored below.
  bool lastEnded = text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0;
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& l = lines[i];
    if (IsListingLine(l)) {
      size_t used = UsedBytes(l);
      out += l.substr(0, kAddressPart + used);
      // With widest 10, a line using 2 gets 10 spaces and one using 10 gets 2; both texts then
      // start at column 24.
      out.append(widest - used + 2, u' ');
      out += l.substr(kAddressPart + kByteColumn);
    } else {
      out += l;
    }
    if (i + 1 < lines.size() || lastEnded) out += u"\r\n";
  }
  text = out;
}

MemColumns ComputeMemColumns(const MemColumnsInput& in) {
  MemColumns out;
  for (int c = 0; c < kMemColumnCount; ++c) out.views[c] = in.views[c];
  if (in.clientWidth >= in.templateWidth) return out;
  const int rightMargin = 5;  // the data view's, as ComputeMemLayout leaves it
  int left = in.views[0].left;
  int gaps = 0, need[kMemColumnCount];
  for (int c = 0; c < kMemColumnCount; ++c) {
    if (c) gaps += in.views[c].left - in.views[c - 1].right;
    if (in.need[c] > 0) {
      need[c] = in.need[c];
    } else {
      // Without a known need, the controls' extent counts, capped at the template width and raised
      // to 40 where the view is that wide. A 120-wide view whose controls reach 90 needs 90; if
      // they reach 10, it needs 40.
      need[c] = std::min(in.views[c].width(), std::max(in.headerRight[c] - in.views[c].left, 0));
      need[c] = std::max(need[c], std::min(in.views[c].width(), 40));
    }
  }
  int avail = std::max(in.clientWidth - rightMargin - left - gaps, static_cast<int>(kMemColumnCount));
  int needSum = 0;
  for (int c = 0; c < kMemColumnCount; ++c) needSum += need[c];
  int width[kMemColumnCount];
  if (avail >= needSum) {
    // Each keeps what its controls need; the rest is shared by what each could still take.
    int extra = avail - needSum, given = 0, total = 0;
    for (int c = 0; c < kMemColumnCount; ++c) total += in.views[c].width();
    for (int c = 0; c < kMemColumnCount; ++c) {
      int take = total ? static_cast<int>(static_cast<long long>(extra) * in.views[c].width() / total) : 0;
      width[c] = need[c] + take;
      given += width[c];
    }
    width[kColData] += avail - given;  // rounding goes to the data view
  } else {
    int given = 0;
    for (int c = 0; c < kMemColumnCount; ++c) {
      // needSum exceeds avail here, and avail is at least kMemColumnCount, so the divisor cannot
      // be zero.
      width[c] = std::max(1, static_cast<int>(static_cast<long long>(avail) * need[c] / needSum));
      given += width[c];
    }
    width[kColData] += avail - given;
  }
  int x = left, headersEnd = 0;
  for (int c = 0; c < kMemColumnCount; ++c) {
    if (c) x += in.views[c].left - in.views[c - 1].right;
    out.views[c] = {x, in.views[c].top, x + width[c], in.views[c].bottom};
    out.shift[c] = x - in.views[c].left;
    // If the previous controls now end at 150 and these start at 180 in the template, a shift of
    // -60 becomes -26, putting them at 154. A column without controls leaves headersEnd as it was.
    if (c && in.headerRight[c] > in.headerLeft[c])
      out.shift[c] = std::max(out.shift[c], headersEnd + 4 - in.headerLeft[c]);
    if (in.headerRight[c] > in.headerLeft[c]) headersEnd = in.headerRight[c] + out.shift[c];
    x += width[c];
  }
  return out;
}

MemFlow FlowMemRows(const std::vector<MemFlowBand>& bands, int clientWidth, int rightMargin, int lineGap) {
  MemFlow out;
  int shift = 0;  // how far the current band moved down
  for (const MemFlowBand& band : bands) {
    // An empty band still gets its entry, so result indices match the input's.
    out.groups.emplace_back();
    std::vector<MemRect>& placed = out.groups.back();
    if (band.groups.empty()) continue;
    int bandTop = band.groups[0].top, bandBottom = band.groups[0].bottom;
    for (const MemRect& g : band.groups) {
      bandTop = std::min(bandTop, g.top);
      bandBottom = std::max(bandBottom, g.bottom);
    }
    const int left = band.groups[0].left;
    int lineTop = bandTop + shift, lineBottom = lineTop, x = left;
    bool lineEmpty = true;
    for (size_t i = 0; i < band.groups.size(); ++i) {
      const MemRect& g = band.groups[i];
      int gap = i ? g.left - band.groups[i - 1].right : 0;
      int at = lineEmpty ? left : x + gap;
      // With a limit of 295, a group 80 wide after one ending at 220 and a gap of 10 would reach
      // 310, so it wraps.
      if (!lineEmpty && at + g.width() > clientWidth - rightMargin) {
        lineTop = lineBottom + lineGap;
        lineBottom = lineTop;
        at = left;
      }
      int top = lineTop + (g.top - bandTop);
      placed.push_back({at, top, at + g.width(), top + g.height()});
      lineBottom = std::max(lineBottom, placed.back().bottom);
      x = placed.back().right;
      lineEmpty = false;
    }
    // A band from 10 to 30 that wraps once with a lineGap of 4 ends at 54, so later bands move
    // down by 24. Without a wrap the shift stays the same.
    shift = std::max(shift, lineBottom - bandBottom);
  }
  out.extra = shift;
  return out;
}

MemLayout ComputeMemLayout(const MemLayoutInput& in) {
  MemLayout o;
  o.othersShown = !in.dataOnly;
  // Both cases end 5 short of the client's right edge; only the left edge differs.
  if (in.dataOnly)
    o.data = {5, in.fullData.top, 5 + (in.clientWidth - 10), in.clientHeight};
  else
    o.data = {in.fullData.left, in.fullData.top, in.clientWidth - 5, in.clientHeight};
  // The label follows the data view's left edge and each button follows its neighbour by 10, so
  // this order of computation matters.
  o.label1052 = {o.data.left, in.label1052.top, o.data.left + in.label1052.width(), in.label1052.bottom};
  int x = o.label1052.right + 10;
  o.button1043 = {x, in.button1043.top, x + in.button1043.width(), in.button1043.bottom};
  x = o.button1043.right + 10;
  o.button1047 = {x, in.button1047.top, x + in.button1047.width(), in.button1047.bottom};
  return o;
}

}  // namespace zdbg
