/*
 * Two separate jobs share this code: turning a register set into display strings, and working out
 * control positions for a narrow pane. The model's constructor writes the fixed bit numbers and
 * names once; after that SetRegisters and Clear touch only the changing texts, which callers read
 * back by index. The layout functions hold no state: they take the template's places and return
 * new rectangles in the same order, so an index means the same control on both sides. They find
 * controls by id and labels by the position just before a box, so the template order matters.
 */
#include "ide/debugger/ui/cpuwatch.h"

#include <algorithm>
#include <cstdio>

#include "port/port.h"

namespace zdbg {

// Entries must follow the order of CpuText, not of the ids: EAX comes first with 1011, EBX second
// with 1010.
const int kCpuTextControls[kCpuTextCount] = {
    1011, 1010, 1012, 1013, 1014, 1015, 1016, 1017, 1018,  // EAX EBX ECX EDX EBP ESP ESI EDI EIP
    1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026,        // x87 0..7
    1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,        // the empty boxes
    1036, 1037, 1038, 1039, 1040, 1041,                    // CS DS ES SS FS GS
};

namespace {

// Names of bits 31..16 and 15..0, left to right.
const char16_t* const kHighNames[kCpuFlagColumns] = {u"－", u"－", u"－", u"－", u"－", u"－", u"－", u"－",
                                                     u"－", u"－", u"ID", u"VP", u"VI", u"AC", u"VM", u"RF"};
// Column c names bit 15 - c, so ZF in column 9 is bit 6. The two-bit IOPL field is split over
// columns 2 and 3 as IO and PL.
const char16_t* const kLowNames[kCpuFlagColumns] = {u"0",  u"NT", u"IO", u"PL", u"OF", u"DF", u"IF", u"TF",
                                                    u"SF", u"ZF", u"0",  u"AF", u"0",  u"PF", u"1",  u"CF"};

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// The digit count is a minimum width: shorter values get leading zeros, longer ones are not cut.
// Eight digits is the most a 32-bit value needs, well within the buffer.
std::u16string Hex(uint32_t v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return Ascii(b);
}

}  // namespace

// Rows 0 to 2 hold number, name and value of bits 31 to 16, rows 3 to 5 the same for bits 15 to 0.
// Only rows 2 and 5 change later.
CpuWatchModel::CpuWatchModel() {
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", 31 - c);
    flags_[0][c] = Ascii(b);
    std::snprintf(b, sizeof b, "%02d", 15 - c);
    flags_[3][c] = Ascii(b);
    flags_[1][c] = kHighNames[c];
    flags_[4][c] = kLowNames[c];
  }
}

void CpuWatchModel::SetRegisters(const CRegisterSet& r) {
  texts_[kCpuEax] = Hex(r.eax, 8);
  texts_[kCpuEbx] = Hex(r.ebx, 8);
  texts_[kCpuEcx] = Hex(r.ecx, 8);
  texts_[kCpuEdx] = Hex(r.edx, 8);
  texts_[kCpuEbp] = Hex(r.ebp, 8);
  texts_[kCpuEsp] = Hex(r.esp, 8);
  texts_[kCpuEsi] = Hex(r.esi, 8);
  texts_[kCpuEdi] = Hex(r.edi, 8);
  // An EIP of 00401001 is shown as 00401000; the subtraction is unsigned, so 0 wraps to FFFFFFFF.
  texts_[kCpuEip] = Hex(r.eip - 1u, 8);
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    flags_[2][c] = (r.eflags >> (31 - c)) & 1 ? u"1" : u"0";
    flags_[5][c] = (r.eflags >> (15 - c)) & 1 ? u"1" : u"0";
  }
  texts_[kCpuCs] = Hex(r.cs, 4);
  texts_[kCpuDs] = Hex(r.ds, 4);
  texts_[kCpuEs] = Hex(r.es, 4);
  texts_[kCpuSs] = Hex(r.ss, 4);
  texts_[kCpuFs] = Hex(r.fs, 4);
  texts_[kCpuGs] = Hex(r.gs, 4);
  for (int k = 0; k < 8; ++k) {
    std::u16string t;
    // The ten bytes are joined in stored order, byte 0 first, giving 20 digits without spaces or
    // conversion to a number.
    for (int i = 0; i < 10; ++i) t += Hex(r.st[k][i], 2);
    texts_[kCpuSt0 + k] = t;
  }
}

void CpuWatchModel::Clear() {
  for (auto& t : texts_) t.clear();
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    flags_[2][c].clear();
    flags_[5][c].clear();
  }
}

std::string CpuWatchModel::Dump() const {
  std::string out;
  for (int i = 0; i < kCpuTextCount; ++i)
    out += std::to_string(kCpuTextControls[i]) + "=" + port::ToUtf8(texts_[i]) + "\n";
  for (int r = 0; r < kCpuFlagRows; ++r) {
    out += "flags" + std::to_string(r) + "=";
    for (int c = 0; c < kCpuFlagColumns; ++c) out += (c ? "|" : "") + port::ToUtf8(flags_[r][c]);
    out += "\n";
  }
  return out;
}

}  // namespace zdbg

namespace zdbg {

namespace {

// Returns the first match, or -1 when the template lacks the control; callers test for that before
// indexing.
int IndexOf(const std::vector<CpuPlace>& p, int id) {
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].id == id) return static_cast<int>(i);
  return -1;
}
// The label standing right before a box (its own index when none).
int LabelOf(const std::vector<CpuPlace>& p, int box) {
  return box > 0 && p[static_cast<size_t>(box) - 1].id == -1 ? box - 1 : box;
}

constexpr int kStreamFirst = 1028, kStreamCount = 8, kSegFirst = 1036, kSegCount = 6;

}  // namespace

// Everything is measured from the template rectangles in p and written to out.rects, so no step
// depends on a rectangle another step has already moved.
CpuLayout ReflowCpu(const std::vector<CpuPlace>& p, int templateWidth, int templateHeight, int clientWidth,
                    const std::vector<int>& textWidths) {
  CpuLayout out;
  for (const CpuPlace& c : p) out.rects.push_back(c.rect);
  out.width = templateWidth;
  out.height = templateHeight;
  int eax = IndexOf(p, 1011), ebx = IndexOf(p, 1010), st0 = IndexOf(p, 1019), list = IndexOf(p, kCpuFlagListControl),
      stream0 = IndexOf(p, kStreamFirst), cs = IndexOf(p, kSegFirst);
  // A missing landmark control gives the unchanged template with narrow false, since the distances
  // below are measured between these controls.
  if (clientWidth >= templateWidth || eax < 0 || ebx < 0 || st0 < 0 || list < 0 || stream0 < 0 || cs < 0) return out;
  std::vector<int> lines = CpuExplanationLines(p);
  const CpuRect& eaxBox = p[static_cast<size_t>(eax)].rect;
  int margin = p[static_cast<size_t>(LabelOf(p, eax))].rect.left;
  // Spacing is taken from the template: EBX one row below EAX gives the row step, and the space
  // between the EAX box and the x87 label gives the column gap.
  int rowStep = p[static_cast<size_t>(ebx)].rect.top - eaxBox.top;
  int columnGap = p[static_cast<size_t>(LabelOf(p, st0))].rect.left - eaxBox.right;
  const CpuRect& streamBox = p[static_cast<size_t>(stream0)].rect;
  const CpuRect& streamLabel = p[static_cast<size_t>(LabelOf(p, stream0))].rect;
  int labelWidth = streamBox.left - streamLabel.left;
  // Two columns of stream boxes, each a label and a box.
  int column0 = margin, column1 = column0 + labelWidth + streamBox.width() + columnGap;
  // The flag list moves under its label, to the labels' left edge.
  int flagLabel = LabelOf(p, list);
  const CpuRect& listRect = p[static_cast<size_t>(list)].rect;
  const CpuRect& flagRect = p[static_cast<size_t>(flagLabel)].rect;
  int smallGap = rowStep - eaxBox.height();
  CpuRect newFlag = {margin, listRect.top, margin + flagRect.width(), listRect.top + flagRect.height()};
  CpuRect newList = {margin, newFlag.bottom + smallGap, margin + listRect.width(),
                     newFlag.bottom + smallGap + listRect.height()};
  if (flagLabel != list) out.rects[static_cast<size_t>(flagLabel)] = newFlag;
  out.rects[static_cast<size_t>(list)] = newList;
  // How far the list's bottom edge moved; whatever stands below the list has to follow by this
  // much.
  int listShift = newList.bottom - listRect.bottom;
  int width = std::max(newList.right, column1 + labelWidth + streamBox.width()) + margin;
  out.narrow = true;
  // The explanation lines take two lines each within the width.
  int bottomBefore = 0, y = 0, gap = 0;
  if (!lines.empty()) {
    const CpuRect& first = p[static_cast<size_t>(lines.front())].rect;
    bottomBefore = p[static_cast<size_t>(lines.back())].rect.bottom;
    gap = lines.size() > 1 ? p[static_cast<size_t>(lines[1])].rect.top - first.bottom : 0;
    y = first.top + listShift;
    // The lines may use a pane wider than the minimum, but the reported width does not grow with
    // it.
    int right = std::max(width, clientWidth) - margin;
    for (size_t n = 0; n < lines.size(); ++n) {
      int i = lines[n];
      CpuRect& r = out.rects[static_cast<size_t>(i)];
      bool fits = n < textWidths.size() && textWidths[n] <= right - margin;
      int h = p[static_cast<size_t>(i)].rect.height() * (fits ? 1 : 2);
      r = {margin, y, std::max(margin + 1, right), y + h};
      y = r.bottom + gap;
    }
  }
  int dy = lines.empty() ? listShift : (y - gap) - bottomBefore;
  // The segment boxes and their labels move down by what the lines grew.
  int segBottom = 0;
  for (int k = 0; k < kSegCount; ++k) {
    int box = IndexOf(p, kSegFirst + k);
    if (box < 0) continue;
    // A box without a label appears twice here, which is harmless because the move starts from the
    // template rectangle each time.
    for (int i : {LabelOf(p, box), box}) {
      out.rects[static_cast<size_t>(i)] = p[static_cast<size_t>(i)].rect.Moved(0, dy);
      segBottom = std::max(segBottom, out.rects[static_cast<size_t>(i)].bottom);
    }
  }
  // The stream boxes below them: 0 to 3 in the first column, 4 to 7 in the second.
  int top0 = segBottom + (rowStep - streamBox.height());
  int bottom = segBottom;
  for (int k = 0; k < kStreamCount; ++k) {
    int box = IndexOf(p, kStreamFirst + k);
    if (box < 0) continue;
    int label = LabelOf(p, box);
    const CpuRect& b = p[static_cast<size_t>(box)].rect;
    const CpuRect& l = p[static_cast<size_t>(label)].rect;
    // Box 5 lands in the second column, second row: 5 is not below 4, and 5 % 4 is 1.
    int left = k < 4 ? column0 : column1, top = top0 + (k % 4) * rowStep;
    out.rects[static_cast<size_t>(box)] = {left + labelWidth, top, left + labelWidth + b.width(), top + b.height()};
    if (label != box) out.rects[static_cast<size_t>(label)] = l.Moved(left - l.left, top + (l.top - b.top) - l.top);
    bottom = std::max(bottom, top + b.height());
  }
  out.width = width;
  out.height = bottom + margin;
  return out;
}

std::vector<int> CpuExplanationLines(const std::vector<CpuPlace>& p) {
  std::vector<int> lines;
  int list = IndexOf(p, kCpuFlagListControl), cs = IndexOf(p, kSegFirst);
  if (list < 0 || cs < 0) return lines;
  // Stops before the label of the CS box, so that label is not taken for an explanation line.
  for (int i = list + 1; i < LabelOf(p, cs); ++i)
    if (p[static_cast<size_t>(i)].id == -1) lines.push_back(i);
  return lines;
}

int ClampScroll(int position, int content, int page) {
  // The outer max must come last: content 300 in a page of 400 gives an upper limit of -100, which
  // has to end as 0.
  return std::max(0, std::min(position, content - page));
}

int CpuNarrowWidth(const std::vector<CpuPlace>& places, int templateWidth, int templateHeight) {
  // A client width of 0 forces the narrow flow for any real template. The width it reports does
  // not depend on the client width, so it serves as the minimum.
  CpuLayout l = ReflowCpu(places, templateWidth, templateHeight, 0);
  return l.narrow ? std::min(l.width, templateWidth) : templateWidth;
}

}  // namespace zdbg
