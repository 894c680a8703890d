// The window-free halves of the debugger's windows: CPU texts, memory
// reads and readouts, the hex view, the hex number box and the watch rows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ide/debugger/ui/breakpointscope.h"
#include "ide/debugger/ui/cpuwatch.h"
#include "ide/debugger/ui/hexnumber.h"
#include "ide/debugger/ui/hexview.h"
#include "ide/debugger/ui/memwatch.h"
#include "ide/debugger/ui/watchrows.h"
#include "port/fs.h"
#include "port/port.h"

using namespace zdbg;

namespace {
std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
}  // namespace

// ---- CPU window

// Dialog 385 of the debugger's resource script, read with the dialog units
// turned into pixels as an 8-point font does (3/2 across, 13/8 down).
struct CpuTemplate {
  std::vector<CpuPlace> places;
  int width = 0, height = 0;
};
CpuTemplate ReadCpuTemplate() {
  std::string dza = DZASM_LANGUAGE;  // <source>/dzasm/language/chinese.zic
  std::string root = dza.substr(0, dza.rfind("/dzasm/"));
  std::string rc;
  EXPECT_TRUE(port::ReadWholeFile(port::FromUtf8(root + "/ide/debugger/windows/debugger.rc"), rc));
  CpuTemplate t;
  auto px = [](int v, bool down) { return down ? v * 13 / 8 : v * 3 / 2; };
  size_t at = rc.find("385 DIALOGEX 0, 0, ");
  EXPECT_NE(at, std::string::npos);
  int w = 0, h = 0;
  std::sscanf(rc.c_str() + at, "385 DIALOGEX 0, 0, %d, %d", &w, &h);
  t.width = px(w, false);
  t.height = px(h, true);
  size_t end = rc.find("END", at);
  size_t line = rc.find("BEGIN", at);
  while ((line = rc.find('\n', line)) != std::string::npos && line < end) {
    std::string l = rc.substr(line + 1, rc.find('\n', line + 1) - line - 1);
    ++line;
    if (l.find("LTEXT") == std::string::npos && l.find("EDITTEXT") == std::string::npos &&
        l.find("CONTROL") == std::string::npos)
      continue;
    // The numbers after the text (LTEXT, CONTROL) or the keyword (EDITTEXT).
    size_t q = l.rfind('"');
    std::string rest = q == std::string::npos ? l.substr(l.find("EDITTEXT") + 8) : l.substr(q + 1);
    std::vector<int> n;
    for (size_t i = 0; i < rest.size();) {
      if (rest[i] == '-' || std::isdigit(static_cast<unsigned char>(rest[i]))) {
        size_t used = 0;
        n.push_back(std::stoi(rest.substr(i), &used));
        i += used;
      } else if (std::isalpha(static_cast<unsigned char>(rest[i])) || rest[i] == '_') {
        while (i < rest.size() && rest[i] != ',') ++i;  // a style or class name
      } else {
        ++i;
      }
    }
    if (l.find("CONTROL") != std::string::npos) n.insert(n.begin(), std::atoi(l.c_str() + l.find("\"\",") + 3));
    if (n.size() < 5) continue;
    size_t k = n.size() - 4;
    CpuPlace c;
    c.id = n[0];
    c.rect = {px(n[k], false), px(n[k + 1], true), px(n[k] + n[k + 2], false), px(n[k + 1] + n[k + 3], true)};
    t.places.push_back(c);
  }
  return t;
}

bool Overlap(const CpuRect& a, const CpuRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(CpuWatch, NarrowPanesReflowTheDialog) {
  CpuTemplate t = ReadCpuTemplate();
  ASSERT_EQ(t.places.size(), 31u + 1 + 31 + 1 + 3);  // boxes, list, their labels, the list's, the three lines
  // Wide enough: the template's places.
  CpuLayout wide = ReflowCpu(t.places, t.width, t.height, t.width);
  EXPECT_FALSE(wide.narrow);
  for (size_t i = 0; i < t.places.size(); ++i) EXPECT_EQ(wide.rects[i], t.places[i].rect) << i;
  int narrowWidth = CpuNarrowWidth(t.places, t.width, t.height);
  EXPECT_LT(narrowWidth, t.width * 4 / 5);  // a fifth narrower at least
  for (int client : {narrowWidth, (narrowWidth + t.width) / 2, t.width - 1}) {
    CpuLayout l = ReflowCpu(t.places, t.width, t.height, client);
    ASSERT_TRUE(l.narrow) << client;
    EXPECT_EQ(l.width, narrowWidth);
    for (size_t i = 0; i < l.rects.size(); ++i) {
      const CpuRect& r = l.rects[i];
      EXPECT_GE(r.left, 0) << i;
      EXPECT_LE(r.right, client) << "control " << i << " (id " << t.places[i].id << ") at width " << client;
      EXPECT_LE(r.bottom, l.height) << i;
      for (size_t j = i + 1; j < l.rects.size(); ++j)
        EXPECT_FALSE(Overlap(r, l.rects[j])) << i << " and " << j << " at width " << client;
    }
    // The general and x87 registers keep their places; the flag list keeps
    // its size under its label, at the labels' left edge.
    for (size_t i = 0; i < t.places.size(); ++i) {
      if (t.places[i].id >= 1010 && t.places[i].id <= 1026) EXPECT_EQ(l.rects[i], t.places[i].rect) << t.places[i].id;
      if (t.places[i].id == kCpuFlagListControl) {
        EXPECT_EQ(l.rects[i].width(), t.places[i].rect.width());
        EXPECT_EQ(l.rects[i].height(), t.places[i].rect.height());
        EXPECT_EQ(l.rects[i].left, t.places[0].rect.left);
        EXPECT_GT(l.rects[i].top, l.rects[i - 1].bottom);  // below "标志32："
      }
    }
  }
  // The stream boxes stand in two columns of four below the segment boxes.
  CpuLayout l = ReflowCpu(t.places, t.width, t.height, narrowWidth);
  auto rectOf = [&](int id) {
    for (size_t i = 0; i < t.places.size(); ++i)
      if (t.places[i].id == id) return l.rects[i];
    return CpuRect{};
  };
  for (int k = 0; k < 8; ++k) {
    EXPECT_GT(rectOf(1028 + k).top, rectOf(1041).bottom) << k;
    EXPECT_EQ(rectOf(1028 + k).left, rectOf(1028 + (k < 4 ? 0 : 4)).left) << k;
  }
  EXPECT_LT(rectOf(1028).right, rectOf(1032).left);
  // Lines whose text fits keep one line's height; the content is lower by that much.
  CpuLayout two = ReflowCpu(t.places, t.width, t.height, narrowWidth);
  CpuLayout fit = ReflowCpu(t.places, t.width, t.height, narrowWidth, {10, 10, narrowWidth * 2});
  int lineHeight = 8 * 13 / 8;
  EXPECT_EQ(two.height - fit.height, 2 * lineHeight);
  EXPECT_EQ(ClampScroll(50, 100, 80), 20);
  EXPECT_EQ(ClampScroll(-5, 100, 80), 0);
  EXPECT_EQ(ClampScroll(30, 60, 80), 0);
  EXPECT_EQ(rectOf(1029).top - rectOf(1028).top, rectOf(1010).top - rectOf(1011).top);
}

TEST(CpuWatch, InstructionPointerIsTheBreakpointAddress) {
  struct Case {
    uint32_t eip;
    const char* shown;
  } cases[] = {{0x1001, "00001000"}, {0, "FFFFFFFF"}, {0x00401235, "00401234"}};
  for (const Case& c : cases) {
    CpuWatchModel m;
    CRegisterSet r;
    r.eip = c.eip;
    m.SetRegisters(r);
    EXPECT_EQ(U8(m.text(kCpuEip)), c.shown) << c.eip;
  }
}

TEST(CpuWatch, RegistersGoToTheirBoxes) {
  CpuWatchModel m;
  CRegisterSet r;
  r.eax = 1, r.ebx = 2, r.ecx = 3, r.edx = 4, r.ebp = 5, r.esp = 6, r.esi = 7, r.edi = 0xDEADBEEF;
  r.cs = 0x23, r.ds = 0x2B, r.es = 0x2C, r.ss = 0x2D, r.fs = 0x53, r.gs = 0xFFFF;
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  std::memcpy(r.st[3], one, 10);
  m.SetRegisters(r);
  struct Box {
    int control;
    const char* text;
  } boxes[] = {{1011, "00000001"}, {1010, "00000002"}, {1012, "00000003"}, {1013, "00000004"},
               {1014, "00000005"}, {1015, "00000006"}, {1016, "00000007"}, {1017, "DEADBEEF"},
               {1036, "0023"},     {1037, "002B"},     {1038, "002C"},     {1039, "002D"},
               {1040, "0053"},     {1041, "FFFF"},     {1022, "0000000000000080FF3F"},
               {1019, "00000000000000000000"}, {1028, ""}, {1035, ""}};
  for (const Box& b : boxes) {
    int i = 0;
    while (i < kCpuTextCount && kCpuTextControls[i] != b.control) ++i;
    ASSERT_LT(i, kCpuTextCount) << b.control;
    EXPECT_EQ(U8(m.text(i)), b.text) << b.control;
  }
}

TEST(CpuWatch, FlagTableAndClear) {
  CpuWatchModel m;
  CRegisterSet r;
  r.eflags = 0x202;
  m.SetRegisters(r);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(U8(m.flag(2, c)), "0") << c;
    bool set = U8(m.flag(4, c)) == "IF" || c == 14;  // column 14 is bit 1, named "1"
    EXPECT_EQ(U8(m.flag(5, c)), set ? "1" : "0") << c;
  }
  EXPECT_EQ(U8(m.flag(4, 14)), "1");
  EXPECT_EQ(U8(m.flag(0, 0)), "31");
  EXPECT_EQ(U8(m.flag(3, 15)), "00");
  EXPECT_EQ(U8(m.flag(1, 0)), "－");
  EXPECT_EQ(U8(m.flag(1, 11)), "VP");
  m.Clear();
  for (int i = 0; i < kCpuTextCount; ++i) EXPECT_TRUE(m.text(i).empty());
  for (int c = 0; c < 16; ++c) {
    EXPECT_TRUE(m.flag(2, c).empty());
    EXPECT_TRUE(m.flag(5, c).empty());
    EXPECT_FALSE(m.flag(0, c).empty());
    EXPECT_FALSE(m.flag(4, c).empty());
  }
}

// ---- memory window

TEST(MemWatch, StopReadPlan) {
  CDebugRegisterSnapshot s;
  s.registers.eip = 0x401001;
  s.registers.esp = 0x1000;
  s.stackStart = 0x1040;
  s.dataAddress = 0x402000;
  s.dataSize = 0x30;
  MemReadPlan p = PlanStopReads(s, 0x100);
  EXPECT_TRUE(p.code.read);
  EXPECT_EQ(p.code.address, 0x401000u);
  EXPECT_EQ(p.code.size, 0x100u);
  EXPECT_TRUE(p.stack.read);
  EXPECT_EQ(p.stack.address, 0x1000u);
  EXPECT_EQ(p.stack.size, 68u);
  EXPECT_TRUE(p.data.read);
  EXPECT_EQ(p.data.address, 0x402000u);
  // ESP above the stack start: nothing (the span would wrap to about 4 GB).
  s.registers.esp = 0x1044;
  s.dataAddress = 0;
  p = PlanStopReads(s, 0x100);
  EXPECT_FALSE(p.stack.read);
  EXPECT_FALSE(p.data.read);
  // The highest stack start with ESP 0: the span does not fit 32 bits.
  s.registers.esp = 0;
  s.stackStart = 0xFFFFFFFF;
  EXPECT_FALSE(PlanStopReads(s, 0x100).stack.read);
}

TEST(MemWatch, CaretReadout) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t offset;
    const char* texts[kMemReadoutCount];
  } cases[] = {
      {{0xC8, 0, 0, 0}, 0, {"0x00001000", "", "0xC8", "-56", "0x00C8", "200", "0x000000C8", "200"}},
      {{0xFF, 0xFF, 0x41}, 0, {"0x00001000", "", "0xFF", "-1", "0xFFFF", "-1", "0x0041FFFF", "4325375"}},
      {{0x41, 0x42, 0x43, 0x44, 0x45}, 1, {"0x00001001", "B", "0x42", "66", "0x4342", "17218", "0x45444342", "1162101570"}},
      // The last byte alone: zero-extended.
      {{1, 2, 3, 0x90}, 3, {"0x00001003", "", "0x90", "-112", "0x0090", "144", "0x00000090", "144"}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, {"0x00001000", "", "0xFF", "-1", "0xFFFF", "-1", "0xFFFFFFFF", "-1"}},
  };
  for (const Case& c : cases) {
    MemReadoutTexts t = MakeCaretReadout(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0x1000, c.offset);
    for (int i = 0; i < kMemReadoutCount; ++i) {
      if (i == kMemChar && c.texts[i][0] == 0) continue;  // high bytes: whatever the code page makes
      EXPECT_EQ(U8(t[i]), c.texts[i]) << i << " at " << c.offset;
    }
  }
  // A double-byte character of the code page: 0xD6 0xD0 is 中 in GBK.
  const uint8_t gbk[] = {0xD6, 0xD0};
  EXPECT_EQ(U8(MakeCaretReadout(gbk, 2, 0, 0)[kMemChar]), "中");
  // No data: zero.
  MemReadoutTexts none = MakeCaretReadout(nullptr, 0, 0x10, 0);
  EXPECT_EQ(U8(none[kMemU32]), "0x00000000");
  EXPECT_EQ(U8(none[kMemChar]), "");
}

TEST(MemWatch, DisassemblyThroughTheLibrary) {
  void* lib = port::OpenModule(port::FromUtf8(DZASM_LIBRARY));
  ASSERT_NE(lib, nullptr);
  auto load = reinterpret_cast<int (*)(const char*)>(port::FindModuleSymbol(lib, "dzi_LoadLanguageFile"));
  ASSERT_NE(load, nullptr);
  ASSERT_EQ(load(DZASM_LANGUAGE), 1);
  DisassemblerCalls calls;
  calls.init = reinterpret_cast<int (*)(const uint8_t*, unsigned, uint32_t)>(port::FindModuleSymbol(lib, "dzi_DzasmInit"));
  calls.line = reinterpret_cast<int (*)(char*)>(port::FindModuleSymbol(lib, "dzi_DzasmData"));
  calls.isEnd = reinterpret_cast<int (*)()>(port::FindModuleSymbol(lib, "dzi_isEnd"));
  // push ebp; mov ebp, esp; nop; ret
  const uint8_t code[] = {0x55, 0x8B, 0xEC, 0x90, 0xC3};
  std::u16string text = u"old";
  ASSERT_TRUE(DisassembleText(calls, code, sizeof code, 0x401000, text));
  std::string t = U8(text);
  // The byte column is as wide as the longest instruction (8BEC) and two
  // spaces: every instruction text starts in column 18.
  const char* starts[] = {"00401000    55    PUSH ", "00401001    8BEC  基址32", "00401003    90    NOP",
                          "00401004    C3    退回"};
  size_t pos = 0;
  for (const char* s : starts) {
    ASSERT_EQ(t.compare(pos, std::strlen(s), s), 0) << t;
    pos = t.find("\r\n", pos);
    ASSERT_NE(pos, std::string::npos);
    pos += 2;
  }
  EXPECT_EQ(pos, t.size());
  // A missing call leaves the text alone.
  DisassemblerCalls missing = calls;
  missing.isEnd = nullptr;
  EXPECT_FALSE(DisassembleText(missing, code, sizeof code, 0, text));
  EXPECT_EQ(U8(text), t);
  port::CloseModule(lib);
}

TEST(MemWatch, NarrowByteColumnKeepsOtherLines) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"00401000    55" + std::u16string(28, u' ') + u"push ebp\r\n00401001    8BEC" + std::u16string(26, u' ') + u"mov ebp,esp\r\n",
       u"00401000    55    push ebp\r\n00401001    8BEC  mov ebp,esp\r\n"},
      // A 15-byte instruction keeps its full column; no final CR LF stays so.
      {u"00000000    " + std::u16string(30, u'A') + u"x", u"00000000    " + std::u16string(30, u'A') + u"  x"},
      // Not a listing line: unchanged, also next to one.
      {u"error\r\n", u"error\r\n"},
      {u"", u""},
      {u"0040100G    55" + std::u16string(28, u' ') + u"x\r\n", u"0040100G    55" + std::u16string(28, u' ') + u"x\r\n"},
  };
  for (Case& c : cases) {
    NarrowByteColumn(c.in);
    EXPECT_EQ(U8(c.in), U8(c.out));
  }
}

TEST(MemWatch, Buttons) {
  MemButtons b;
  b.Edited(kMemDataView);
  EXPECT_TRUE(b.save[kMemDataView]);
  EXPECT_FALSE(b.disassemble);
  b.Edited(kMemCodeView);
  EXPECT_TRUE(b.save[kMemCodeView]);
  EXPECT_TRUE(b.disassemble);
  b.Disassembled();
  EXPECT_FALSE(b.disassemble);
  EXPECT_TRUE(b.save[kMemCodeView]);
  b.Written(kMemCodeView);
  EXPECT_FALSE(b.save[kMemCodeView]);
  EXPECT_TRUE(b.save[kMemDataView]);
}

TEST(MemWatch, DataOnlyLayout) {
  MemLayoutInput in;
  in.clientWidth = 900;
  in.clientHeight = 300;
  in.fullData = {620, 140, 870, 290};
  in.label1052 = {630, 120, 680, 132};
  in.button1043 = {720, 115, 757, 136};
  in.button1047 = {775, 115, 850, 136};
  MemLayout full = ComputeMemLayout(in);
  EXPECT_TRUE(full.othersShown);
  EXPECT_EQ(full.data, (MemRect{620, 140, 895, 300}));
  EXPECT_EQ(full.label1052, (MemRect{620, 120, 670, 132}));
  EXPECT_EQ(full.button1043, (MemRect{680, 115, 717, 136}));
  EXPECT_EQ(full.button1047, (MemRect{727, 115, 802, 136}));
  in.dataOnly = true;
  MemLayout only = ComputeMemLayout(in);
  EXPECT_FALSE(only.othersShown);
  EXPECT_EQ(only.data, (MemRect{5, 140, 895, 300}));
  EXPECT_EQ(only.label1052.left, 5);
  EXPECT_EQ(only.button1043.left, 5 + 50 + 10);
}

TEST(MemWatch, TopRowsFlowInsideNarrowPanes) {
  // Dialog 386's two bands above the views, in pixels (3/2 of its units):
  // address, length, the fetch button, the data-only box; then the four
  // columns of readouts.
  auto px = [](int l, int t, int r, int b) { return MemRect{l * 3 / 2, t * 3 / 2, r * 3 / 2, b * 3 / 2}; };
  std::vector<MemFlowBand> bands(2);
  bands[0].groups = {px(4, 7, 129, 22), px(144, 7, 269, 22), px(284, 5, 432, 22), px(444, 9, 524, 19)};
  bands[1].groups = {px(4, 36, 98, 68), px(109, 36, 224, 68), px(234, 36, 349, 68), px(356, 36, 471, 68)};
  MemFlow wide = FlowMemRows(bands, 587 * 3 / 2, 5, 6);
  EXPECT_EQ(wide.extra, 0);
  for (size_t b = 0; b < bands.size(); ++b)
    for (size_t g = 0; g < bands[b].groups.size(); ++g) EXPECT_EQ(wide.groups[b][g], bands[b].groups[g]);
  for (int width : {700, 560, 420, 300, 200}) {
    MemFlow f = FlowMemRows(bands, width, 5, 6);
    EXPECT_GT(f.extra, 0) << width;
    int previousBandBottom = 0;
    for (size_t b = 0; b < bands.size(); ++b) {
      int bandBottom = 0;
      for (size_t g = 0; g < bands[b].groups.size(); ++g) {
        const MemRect& r = f.groups[b][g];
        const MemRect& t = bands[b].groups[g];
        EXPECT_EQ(r.width(), t.width());
        EXPECT_EQ(r.height(), t.height());
        // Inside the right margin unless it starts its line at the left.
        if (r.left != bands[b].groups[0].left) EXPECT_LE(r.right, width - 5) << width;
        EXPECT_GE(r.top, previousBandBottom) << width;
        // No group lies over the one before it.
        if (g) {
          const MemRect& p = f.groups[b][g - 1];
          EXPECT_TRUE(r.left >= p.right || r.top >= p.bottom) << width << " " << b << " " << g;
        }
        bandBottom = std::max(bandBottom, r.bottom);
      }
      previousBandBottom = bandBottom;
    }
    // What is below the bands moves down by exactly what they grew.
    EXPECT_EQ(previousBandBottom - bands[1].groups[0].bottom, f.extra) << width;
  }
  // One group a line at the narrowest: each line is below the one before.
  MemFlow one = FlowMemRows(bands, 10, 5, 6);
  for (size_t b = 0; b < bands.size(); ++b)
    for (size_t g = 1; g < bands[b].groups.size(); ++g)
      EXPECT_EQ(one.groups[b][g].left, bands[b].groups[0].left);
  EXPECT_TRUE(FlowMemRows({}, 100, 5, 6).groups.empty());
}

TEST(MemWatch, ColumnsStayInsideNarrowPanes) {
  // Dialog 386's views and the controls above them, in pixels (3/2 of its units).
  auto px = [](int v) { return v * 3 / 2; };
  MemColumnsInput in;
  in.templateWidth = px(587);
  const int views[4][4] = {{0, 92, 135, 192}, {139, 92, 279, 192}, {283, 91, 413, 191}, {417, 91, 579, 191}};
  const int headers[4] = {135, 254, 357, 570};
  for (int c = 0; c < kMemColumnCount; ++c) {
    in.views[c] = {px(views[c][0]), px(views[c][1]), px(views[c][2]), px(views[c][3])};
    in.headerLeft[c] = in.views[c].left + px(4);
    in.headerRight[c] = px(headers[c]);
  }
  in.clientWidth = in.templateWidth + 100;
  MemColumns wide = ComputeMemColumns(in);
  for (int c = 0; c < kMemColumnCount; ++c) {
    EXPECT_EQ(wide.views[c], in.views[c]);
    EXPECT_EQ(wide.shift[c], 0);
  }
  for (int width : {in.templateWidth - 1, px(530), px(355), 60}) {
    in.clientWidth = width;
    MemColumns n = ComputeMemColumns(in);
    EXPECT_EQ(n.views[kColCode].left, in.views[kColCode].left);
    EXPECT_EQ(n.views[kColData].right, width - 5) << width;  // where ComputeMemLayout ends the data view
    for (int c = 0; c < kMemColumnCount; ++c) {
      EXPECT_GT(n.views[c].width(), 0) << width;
      EXPECT_EQ(n.views[c].top, in.views[c].top);
      // The controls above move with the view, but not onto those before them.
      EXPECT_GE(n.shift[c], n.views[c].left - in.views[c].left);
      if (c) {
        EXPECT_EQ(n.views[c].left - n.views[c - 1].right, in.views[c].left - in.views[c - 1].right) << width;
        EXPECT_GE(in.headerLeft[c] + n.shift[c], in.headerRight[c - 1] + n.shift[c - 1]) << width;
      }
    }
  }
  // With room for the controls above each view, each view is at least as wide as they are.
  in.clientWidth = px(530);
  MemColumns n = ComputeMemColumns(in);
  for (int c = 0; c < kMemColumnCount; ++c) {
    EXPECT_GE(n.views[c].right, in.headerRight[c] + n.shift[c]) << c;
    EXPECT_EQ(n.shift[c], n.views[c].left - in.views[c].left) << c;
  }
  // Content needs that fit: each view gets at least its need; ones that do
  // not fit: shares of the needs, all inside.
  const int needs[4] = {120, 220, 120, 250};
  for (int c = 0; c < kMemColumnCount; ++c) in.need[c] = needs[c];
  in.clientWidth = 120 + 220 + 120 + 250 + 3 * px(4) + 5 + 20;
  n = ComputeMemColumns(in);
  for (int c = 0; c < kMemColumnCount; ++c) EXPECT_GE(n.views[c].width(), needs[c]) << c;
  in.clientWidth = 581;
  n = ComputeMemColumns(in);
  EXPECT_EQ(n.views[kColData].right, 581 - 5);
  for (int c = 1; c < kMemColumnCount; ++c) EXPECT_LT(n.views[c - 1].right, n.views[c].left);
}

// ---- hex view

namespace {
// A view with 8-pixel digits and 16-pixel lines in a multi-line window.
HexViewModel MakeView(uint32_t length, uint32_t bpr = 16, int width = 600, int height = 200, uint8_t fill = 0) {
  HexViewModel v;
  v.SetMetrics(8, 16);
  v.SetBytesPerRow(bpr, false);
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = fill ? fill : static_cast<uint8_t>(i * 0x11);
  v.SetData(length, bytes.data());
  v.SetClientSize(width, height);
  v.SetFocus(true);
  return v;
}
// Client point of a byte's digit.
int DigitX(const HexViewModel& v, uint32_t column, bool high) {
  return HexViewModel::kMargin + static_cast<int>(v.hexX()) + v.charWidth() * (3 * static_cast<int>(column) + (high ? 0 : 1)) + 1;
}
}  // namespace

TEST(HexView, StackLayoutRows) {
  HexViewModel v = MakeView(0x44, 4);
  v.baseAddress = 0x1000;
  v.SetShowAddress(true);
  v.Layout();
  EXPECT_EQ(v.rowCount(), 17u);
  EXPECT_EQ(v.AddressText(0), "00001000");
  EXPECT_EQ(v.AddressText(16), "00001040");
  EXPECT_EQ(v.addressWidth(), 8 * 8 + 5);
  EXPECT_EQ(v.hexX(), 8 * 8 + 5);
  EXPECT_EQ(v.hexWidth(), (3 * 4 - 1) * 8 + 5);
  EXPECT_EQ(v.RowHex(16), "40 51 62 73");  // bytes 0x40 to 0x43, each its offset times 0x11
  // 190 pixels of text area: 11 full rows, 12 visible, the last 14 high.
  EXPECT_EQ(v.fullRows(), 11);
  EXPECT_EQ(v.visibleRows(), 12);
  EXPECT_EQ(v.lastRowHeight(), 14);
  EXPECT_EQ(v.maxTopRow(), 6u);
}

TEST(HexView, AutomaticRowWidth) {
  struct Case {
    int width;
    bool chars;
    uint32_t bpr;
  } cases[] = {
      {10 + 3 * 8 * 10, false, 10},      // exactly ten cells
      {10 + 3 * 8 * 10 + 16, false, 11}, // two more digits' room counts as one more byte
      {10 + 3 * 8 * 10 + 15, false, 10},
      {10 + 5 + 4 * 8 * 6, true, 6},
      {10 + 5 + 4 * 8 * 6 + 24, true, 7},
      {4, false, 1},  // no room at all
  };
  for (const Case& c : cases) {
    HexViewModel v;
    v.SetMetrics(8, 16);
    v.SetShowChars(c.chars);
    v.SetBytesPerRow(16, true);
    v.SetClientSize(c.width, 100);
    EXPECT_EQ(v.bytesPerRow(), c.bpr) << c.width;
  }
}

TEST(HexView, HitTestRoundsByHalfADigit) {
  HexViewModel v = MakeView(64);
  struct Case {
    int x, y;
    uint32_t offset;
    bool high;
  } cases[] = {
      {5, 5, 0, true},
      {5 + 3, 5, 0, true},          // left half of the first digit
      {5 + 4, 5, 0, false},         // right half: the next position
      {5 + 3 * 8 + 1, 5 + 16, 17, true},
      {5 + 2 * 8 + 4, 5, 1, true},  // right half of the blank cell
      {2000, 5, 15, false},         // right of the column: clipped to the last digit
      {5, 2000, 63, false},         // below the data: last byte, low nibble
  };
  for (const Case& c : cases) {
    uint32_t off;
    bool high;
    v.HitTest(c.x, c.y, off, high);
    EXPECT_EQ(off, c.offset) << c.x << "," << c.y;
    EXPECT_EQ(high, c.high) << c.x << "," << c.y;
  }
}

TEST(HexView, KeysAcrossARowEnd) {
  HexViewModel v = MakeView(32);
  v.SetCaret(15, true);
  struct Step {
    HexKey key;
    uint32_t offset;
    bool high;
  } steps[] = {{HexKey::kRight, 15, false}, {HexKey::kRight, 16, true},  {HexKey::kLeft, 15, false},
               {HexKey::kLeft, 15, true},   {HexKey::kDown, 31, true},   {HexKey::kRight, 31, false},
               {HexKey::kRight, 31, false}, {HexKey::kHome, 0, true},    {HexKey::kLeft, 0, true},
               {HexKey::kUp, 0, true},      {HexKey::kEnd, 31, false},   {HexKey::kPageUp, 0, true}};
  for (const Step& s : steps) {
    v.KeyDown(s.key, false);
    EXPECT_EQ(v.caret(), s.offset);
    EXPECT_EQ(v.highNibble(), s.high);
  }
}

TEST(HexView, ShiftKeysSelectFromTheAnchor) {
  HexViewModel v = MakeView(64);
  v.SetCaret(20, true);
  v.KeyDown(HexKey::kRight, true);
  v.KeyDown(HexKey::kRight, true);
  EXPECT_EQ(v.anchor(), 20u);
  EXPECT_EQ(v.selectionStart(), 20u);
  EXPECT_EQ(v.selectionEnd(), 21u);
  v.KeyDown(HexKey::kUp, true);
  EXPECT_EQ(v.selectionStart(), 5u);
  EXPECT_EQ(v.selectionEnd(), 20u);
  v.KeyDown(HexKey::kDown, false);
  EXPECT_FALSE(v.HasSelection());
  EXPECT_EQ(v.anchor(), HexViewModel::kNone);
}

TEST(HexView, NibbleTyping) {
  HexViewModel v = MakeView(4);
  EXPECT_TRUE(v.Char('a', false));
  EXPECT_EQ(v.caret(), 0u);
  EXPECT_FALSE(v.highNibble());
  EXPECT_TRUE(v.Char('5', false));
  EXPECT_EQ(v.data()[0], 0xA5);
  EXPECT_EQ(v.caret(), 1u);
  EXPECT_TRUE(v.highNibble());
  // Refused: not hexadecimal, outside 0..255.
  for (uint32_t c : {uint32_t('g'), uint32_t(' '), uint32_t(8), uint32_t(0x100 + 'a')}) EXPECT_FALSE(v.Char(c, false));
  // Upper-case digits count; the last byte keeps the caret on its low nibble.
  v.SetCaret(3, false);
  EXPECT_TRUE(v.Char('F', false));
  EXPECT_EQ(v.data()[3] & 0x0F, 0x0F);
  EXPECT_EQ(v.caret(), 3u);
  EXPECT_FALSE(v.highNibble());
  // Read-only and no data refuse.
  v.SetReadOnly(true);
  uint8_t before = v.data()[1];
  EXPECT_FALSE(v.Char('1', false));
  EXPECT_EQ(v.data()[1], before);
  HexViewModel empty;
  empty.SetData(0, nullptr);
  EXPECT_FALSE(empty.Char('1', false));
  EXPECT_FALSE(empty.KeyDown(HexKey::kRight, false));
  empty.Wheel(-120);
  EXPECT_EQ(empty.topRow(), 0u);
}

TEST(HexView, CopyTextAndBlock) {
  HexViewModel v = MakeView(6);  // 00 11 22 33 44 55
  v.ButtonDown(DigitX(v, 2, true), 6, 0, 0);
  v.MouseMove(DigitX(v, 4, true), 6, true);
  ASSERT_EQ(v.selectionStart(), 2u);
  ASSERT_EQ(v.selectionEnd(), 4u);
  EXPECT_EQ(v.CopyText(), "22 33 44\n");
  EXPECT_EQ(v.CopyBlock(), (std::vector<uint8_t>{3, 0, 0, 0, 0x22, 0x33, 0x44}));
}

TEST(HexView, CopyTextFollowsTheRowsWhenLongerThanARow) {
  HexViewModel v = MakeView(12, 4);  // rows of four
  v.SetCaret(2, true);
  for (int i = 0; i < 6; ++i) v.KeyDown(HexKey::kRight, true), v.KeyDown(HexKey::kRight, true);
  ASSERT_EQ(v.selectionStart(), 2u);
  ASSERT_EQ(v.selectionEnd(), 8u);
  EXPECT_EQ(v.CopyText(), "      22 33\n44 55 66 77\n88\n");
  // One row plus one byte: not indented.
  v.KeyDown(HexKey::kLeft, true), v.KeyDown(HexKey::kLeft, true);
  v.KeyDown(HexKey::kLeft, true), v.KeyDown(HexKey::kLeft, true);
  ASSERT_EQ(v.selectionEnd(), 6u);
  EXPECT_EQ(v.CopyText(), "22 33 44 55\n66\n");
}

TEST(HexView, PasteIsClippedToTheBufferAndTheBlock) {
  struct Case {
    uint32_t target;
    std::vector<uint8_t> block;
    bool changed;
    uint32_t selStart, selEnd;
  } cases[] = {
      {250, {10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, 250, 255},
      // A count larger than the block: only the block's bytes.
      {0, {0xFF, 0xFF, 0xFF, 0xFF, 7, 8}, true, 0, 1},
      // A count that would wrap a 32-bit sum.
      {255, {0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9}, true, 255, 255},
      {10, {0, 0, 0, 0, 1}, false, 0, 0},
      {10, {1, 0, 0}, false, 0, 0},  // shorter than a count
  };
  for (const Case& c : cases) {
    HexViewModel v = MakeView(256);
    v.SetCaret(c.target, true);
    std::vector<uint8_t> before(v.data(), v.data() + v.length());
    EXPECT_EQ(v.Paste(c.block.data(), c.block.size()), c.changed) << c.target;
    EXPECT_EQ(v.length(), 256u);
    if (!c.changed) {
      EXPECT_TRUE(std::equal(before.begin(), before.end(), v.data()));
      continue;
    }
    EXPECT_EQ(v.selectionStart(), c.selStart);
    EXPECT_EQ(v.selectionEnd(), c.selEnd);
    EXPECT_EQ(v.caret(), c.selEnd);
    EXPECT_FALSE(v.highNibble());
    EXPECT_EQ(v.data()[c.selStart], c.block[4]);
    if (c.selEnd + 1u < 256u) {
      EXPECT_EQ(v.data()[c.selEnd + 1], before[c.selEnd + 1]);
    }
  }
  HexViewModel ro = MakeView(16);
  ro.SetReadOnly(true);
  const uint8_t block[] = {1, 0, 0, 0, 0x77};
  EXPECT_FALSE(ro.Paste(block, sizeof block));
}

TEST(HexView, DoubleClickSelectsOneByte) {
  HexViewModel v = MakeView(64);
  v.DoubleClick(DigitX(v, 3, false), 5 + 16 + 2);
  EXPECT_EQ(v.selectionStart(), 19u);
  EXPECT_EQ(v.selectionEnd(), 19u);
  EXPECT_EQ(v.CopyText(), "43\n");  // 19 * 0x11
}

TEST(HexView, EnsureVisibleWheelAndScrollBars) {
  HexViewModel v = MakeView(1024, 16, 600, 10 + 16 * 4);  // four full rows of 64
  EXPECT_EQ(v.fullRows(), 4);
  EXPECT_EQ(v.maxTopRow(), 60u);
  v.EnsureVisible(200, 200);  // row 12 below: on the last full row
  EXPECT_EQ(v.topRow(), 9u);
  v.EnsureVisible(150, 160);  // row 9 already shown
  EXPECT_EQ(v.topRow(), 9u);
  v.EnsureVisible(20, 20);  // above: to the top
  EXPECT_EQ(v.topRow(), 1u);
  v.EnsureVisible(100, 400);  // longer than the view, starting below the top: start's row on top
  EXPECT_EQ(v.topRow(), 6u);
  v.Wheel(-240);
  EXPECT_EQ(v.topRow(), 8u);
  v.Wheel(120 * 20);
  EXPECT_EQ(v.topRow(), 0u);
  v.VScroll(kScrollThumbTrack, 1000);
  EXPECT_EQ(v.topRow(), 60u);
  v.VScroll(kScrollPageUp, 0);
  EXPECT_EQ(v.topRow(), 56u);
  v.KeyDown(HexKey::kHome, false);
  EXPECT_EQ(v.topRow(), 0u);
  v.KeyDown(HexKey::kEnd, false);
  EXPECT_EQ(v.topRow(), 60u);
}

TEST(HexView, HorizontalVisibility) {
  HexViewModel v = MakeView(64, 16, 10 + 100, 200);  // 100 pixels for a 389-pixel row
  EXPECT_EQ(v.maxHOffset(), static_cast<uint32_t>((3 * 16 - 1) * 8 - 100));
  v.SetCaret(0, true);
  v.KeyDown(HexKey::kEnd, false);  // byte 63, column 15: its second digit at x = 45 * 8 + 8
  EXPECT_EQ(v.hOffset(), v.maxHOffset());
  v.KeyDown(HexKey::kHome, false);
  EXPECT_EQ(v.hOffset(), 0u);
}

TEST(HexView, AutoScrollSpeed) {
  HexViewModel v = MakeView(1024, 16, 600, 10 + 16 * 4);
  v.ButtonDown(DigitX(v, 0, true), 6, 4, 4);
  struct Case {
    int y;
    bool on;
    int reload, direction;
  } cases[] = {{5 + 64 + 3, true, 7, 1},   // 3 below: speed 0
               {5 + 64 + 9, true, 5, 1},   // speed 2
               {5 + 64 + 200, true, 1, 1}, // capped at 6
               {2, true, 7, -1},           // 3 above
               {30, false, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(v.MouseMove(DigitX(v, 0, true), c.y, true), c.on) << c.y;
    if (c.on) {
      EXPECT_EQ(v.autoScrollReload(), c.reload) << c.y;
      EXPECT_EQ(v.autoScrollDirection(), c.direction) << c.y;
    }
  }
  // Downward at full speed: one row per two ticks, the selection following.
  v.MouseMove(DigitX(v, 0, true), 5 + 64 + 200, true);
  uint32_t top = v.topRow();
  for (int i = 0; i < 6; ++i) v.Timer();
  EXPECT_EQ(v.topRow(), top + 3);
  EXPECT_EQ(v.selectionStart(), 0u);
  EXPECT_GE(v.selectionEnd(), (top + 3 + 3) * 16u);
  v.ButtonUp();
  EXPECT_FALSE(v.autoScrolling());
}

TEST(HexView, CaretPlacement) {
  HexViewModel v = MakeView(64, 16, 600, 10 + 16 * 2 + 8);  // 2 full rows, 3 visible
  v.SetCaret(17, false);
  HexCaretPlace p = v.Caret();
  ASSERT_TRUE(p.shown);
  EXPECT_EQ(p.x, 5 + 8 * 4);
  EXPECT_EQ(p.y, 5 + 16 + 1);
  EXPECT_EQ(p.height, 15);
  v.SetCaret(33, true);  // the partly shown last row
  EXPECT_EQ(v.Caret().height, 7);
  v.SetCaret(60, true);  // below the view
  EXPECT_FALSE(v.Caret().shown);
  v.SetFocus(false);
  v.SetCaret(0, true);
  EXPECT_FALSE(v.Caret().shown);
}

// ---- hex number box

TEST(HexNumber, TypingSequences) {
  struct Case {
    const char16_t* typed;
    const char16_t* text;
    bool hex;
    uint32_t value;
  } cases[] = {{u"0x1f", u"0x1F", true, 31},   {u"12", u"12", false, 12},  {u"b", u"B", true, 11},
               {u"1g 2", u"12", false, 12},    {u"0X10", u"0x10", true, 16}, {u"", u"", false, 0},
               {u"ff", u"FF", true, 255}};
  for (const Case& c : cases) {
    HexNumberEdit e;
    for (const char16_t* p = c.typed; *p; ++p) {
      char16_t ch = *p;
      if (HexNumberFilterChar(e, &ch)) {
        e.text.insert(e.selStart, 1, ch);
        e.selStart = e.selEnd = e.selStart + 1;
      }
    }
    EXPECT_EQ(U8(e.text), U8(c.text));
    EXPECT_EQ(HexNumberIsHex(e.text), c.hex) << U8(e.text);
    EXPECT_EQ(HexNumberValue(e.text), c.value) << U8(e.text);
  }
}

TEST(HexNumber, ValueAndConvert) {
  struct Case {
    const char16_t* text;
    uint32_t value;
    const char16_t* converted;
  } cases[] = {{u"12", 12, u"0xC"},        {u"0x100", 256, u"256"}, {u"0x", 0, u"0"},
               {u"", 0, u"0x0"},          {u"FFFFFFFF", 0xFFFFFFFF, u"4294967295"},
               {u"4294967295", 4294967295u, u"0xFFFFFFFF"}, {u"-1", 0xFFFFFFFF, u"0xFFFFFFFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(HexNumberValue(c.text), c.value) << U8(c.text);
    EXPECT_EQ(U8(HexNumberConvert(c.text)), U8(c.converted)) << U8(c.text);
  }
}

TEST(HexNumber, KeystrokeTable) {
  struct Case {
    const char16_t* text;
    uint32_t s, e;
    char16_t ch;
    bool pass;
    char16_t passedAs;
  } cases[] = {
      {u"0x10", 1, 1, 8, false, 0},     // backspace into the prefix
      {u"0x10", 2, 2, 8, true, 8},
      {u"0x10", 0, 0, u'5', false, 0},  // typing inside the prefix
      {u"0x10", 1, 1, u'5', false, 0},
      {u"0x10", 0, 3, u'5', true, u'5'},  // replaces a selection that holds the prefix
      {u"0", 1, 1, u'X', true, u'x'},
      {u"1", 1, 1, u'x', false, 0},
      {u"", 0, 0, u'a', true, u'A'},
      {u"", 0, 0, u'G', false, 0},
      {u"", 0, 0, u' ', false, 0},
  };
  for (const Case& c : cases) {
    HexNumberEdit e{c.text, c.s, c.e};
    char16_t ch = c.ch;
    EXPECT_EQ(HexNumberFilterChar(e, &ch), c.pass) << U8(c.text) << " " << int(c.ch);
    if (c.pass) {
      EXPECT_EQ(ch, c.passedAs);
    }
  }
  HexNumberEdit p{u"0x10", 0, 1};
  EXPECT_FALSE(HexNumberFilterKey(p, HexNumberKey::kCtrlX, nullptr));
  EXPECT_FALSE(HexNumberFilterKey(p, HexNumberKey::kDelete, nullptr));
  p.selEnd = 2;
  EXPECT_TRUE(HexNumberFilterKey(p, HexNumberKey::kCtrlX, nullptr));
  EXPECT_FALSE(HexNumberFilterKey(p, HexNumberKey::kCtrlV, nullptr));
}

TEST(HexNumber, PasteCheck) {
  struct Case {
    const char16_t* text;
    uint32_t s, e;
    const char16_t* paste;
    bool ok;
  } cases[] = {{u"", 0, 0, u"0x1a", true},     {u"12", 1, 1, u"0x1a", false}, {u"0x12", 0, 1, u"0x5", false},
               {u"0x12", 0, 2, u"0x5", true},  {u"0", 1, 1, u"x5", true},     {u"1", 1, 1, u"x5", false},
               {u"", 0, 0, u"12 3", false},    {u"0x12", 2, 4, u"Ab", true},  {u"0x12", 1, 1, u"5", false}};
  for (const Case& c : cases) {
    HexNumberEdit e{c.text, c.s, c.e};
    EXPECT_EQ(HexNumberPasteAcceptable(e, c.paste), c.ok) << U8(c.text) << " <- " << U8(c.paste);
  }
  EXPECT_EQ(U8(HexNumberNormalizePaste(u"0Xab1x")), "0xAB1x");
}

TEST(HexNumber, MenuStates) {
  std::u16string clip = u"12";
  HexNumberMenuState s = HexNumberMenu({u"0x", 0, 0}, false, false, &clip);
  EXPECT_FALSE(s.convert);
  EXPECT_FALSE(s.cut);
  EXPECT_FALSE(s.paste);  // prefixed, selection ends before the digits
  s = HexNumberMenu({u"0x1", 0, 3}, true, false, &clip);
  EXPECT_TRUE(s.cut && s.copy && s.convert && s.undo);
  EXPECT_FALSE(s.selectAll);
  s = HexNumberMenu({u"0x1", 0, 1}, true, true, nullptr);
  EXPECT_FALSE(s.cut || s.del || s.undo || s.paste);
  EXPECT_TRUE(s.copy);
}

// ---- watch rows

namespace {
WatchVariable Var(const char16_t* name, int number, std::vector<uint8_t> value, std::vector<int32_t> dims = {},
                  const char16_t* typeName = u"t") {
  WatchVariable v;
  v.name = name;
  v.typeName = typeName;
  v.hasType = true;
  v.typeKind = 1;
  v.typeNumber = number;
  v.dims = std::move(dims);
  v.value = std::move(value);
  v.hasValue = true;
  v.size = static_cast<int32_t>(v.value.size());
  return v;
}
std::vector<uint8_t> Le32(uint32_t x) { return {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)}; }
}  // namespace

// Floats read back as the values they show, small and negative ones too
// (six fixed decimals showed 1e-7 as 0.000000): the C library's own reading
// of each text (strtof for a float32, strtod for a float64) gives the same
// bits, and no shorter text would.
TEST(WatchRows, FloatsShowTextsThatReadBackAsTheSameValue) {
  const float floats[] = {1.5f, 1e-7f, 1.5e-8f, -1e-7f, 0.1f, -0.125f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          16777217.0f, -0.0f, 123456.789f};
  for (float f : floats) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    std::string text = WatchElementText(10, Le32(u).data(), 4, true);
    float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(0, std::memcmp(&back, &f, 4)) << text;
    EXPECT_NE(text, "0.000000") << text;
  }
  const double doubles[] = {1.5, 1e-7, 1.5e-8, -2.5e-300, 0.1, 1.0 / 3, 4.9e-324, 1.7976931348623157e308,
                            -0.0, 123456789.125, 1e21};
  for (double d : doubles) {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    std::string text = WatchElementText(11, b, 8, true);
    double back = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(0, std::memcmp(&back, &d, 8)) << text;
  }
  struct Shown {
    int type;
    double value;
    const char* text;
  } shown[] = {{11, 1e-7, "1e-07"}, {11, 1.5e-8, "1.5e-08"}, {11, 0.1, "0.1"}, {11, -0.125, "-0.125"},
               {10, 0.1, "0.1"},    {10, 1e-7, "1e-07"},     {11, 2.5, "2.5"}, {11, 100, "100"}};
  for (const Shown& c : shown) {
    uint8_t b[8];
    if (c.type == 10) {
      float f = static_cast<float>(c.value);
      std::memcpy(b, &f, 4);
    } else {
      std::memcpy(b, &c.value, 8);
    }
    EXPECT_EQ(c.text, WatchElementText(c.type, b, c.type == 10 ? 4 : 8, false)) << c.text;
  }
  // Infinities and NaNs have their names.
  double inf = std::numeric_limits<double>::infinity();
  uint8_t b[8];
  std::memcpy(b, &inf, 8);
  EXPECT_EQ("inf", WatchElementText(11, b, 8, false));
  double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(b, &nan, 8);
  EXPECT_EQ("nan", WatchElementText(11, b, 8, false));
}

TEST(WatchRows, ValueTextByTypeNumber) {
  std::vector<uint8_t> onePointFive = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  struct Case {
    WatchVariable v;
    const char* value;
    const char* dims;
  } cases[] = {
      {Var(u"i", 4, Le32(7)), "0x00000007", ""},
      {Var(u"a", 0, {0x80}), "0xFFFFFF80", ""},
      {Var(u"b", 1, {0x80}), "0x80", ""},
      {Var(u"c", 2, {0x00, 0x80}), "0xFFFF8000", ""},
      {Var(u"d", 3, {0x00, 0x80}), "0x8000", ""},
      {Var(u"e", 5, Le32(0xFFFFFFFF)), "0xFFFFFFFF", ""},
      {Var(u"f", 13, Le32(0x401000)), "0x00401000", ""},
      {Var(u"g", 10, {0, 0, 0xC0, 0x3F}), "1.5", ""},
      {Var(u"h", 11, onePointFive), "1.5", ""},
      {Var(u"j", 6, {1, 2, 3, 4, 5, 6, 7, 8}), "", ""},
      {Var(u"k", 12, std::vector<uint8_t>(10, 1)), "", ""},
      {Var(u"l", 3, {1, 0, 2, 0, 3, 0}, {3}), "0x0001,0x0002,0x0003", "[3]"},
      {Var(u"m", 0, {'a', 'b', 'c', 0, 'x', 0, 0, 0}, {8}), "abc", "[8]"},
      {Var(u"n", 2, {0xFF, 0xFF, 1, 0}, {2}), "0xFFFFFFFF,0x0001", "[2]"},
      {Var(u"o", 7, std::vector<uint8_t>(24), {3}), ",,", "[3]"},
      {Var(u"p", 4, std::vector<uint8_t>(24), {2, 3}), "0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000", "[2][3]"},
      // Buffers shorter than the declaration: only whole elements inside the buffer.
      {Var(u"q", 4, {1, 2}), "", ""},
      {Var(u"r", 3, {1, 0, 2}, {3}), "0x0001", "[3]"},
      {Var(u"s", 0, {'a', 'b'}, {100}), "ab", "[100]"},
      {Var(u"u", 0, {}, {4}), "", "[4]"},
      {Var(u"w", 0, {'z'}, {-3}), "", "[-3]"},
      {Var(u"t", 4, Le32(5), {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}), "0x00000005", "[2147483647][2147483647][2147483647]"},
  };
  for (const Case& c : cases) {
    std::vector<WatchRow> rows = BuildWatchRows({c.v});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(U8(rows[0].value), c.value) << U8(c.v.name);
    EXPECT_EQ(U8(rows[0].dims), c.dims) << U8(c.v.name);
    EXPECT_EQ(rows[0].image, 0);
    EXPECT_EQ(U8(rows[0].name), U8(c.v.name));
  }
}

TEST(WatchRows, FunctionEnumerationAndUntyped) {
  WatchVariable fn = Var(u"fp", 99, Le32(0x401234), {}, u"回调");
  fn.typeKind = 5;
  WatchVariable en = Var(u"color", 14, Le32(2), {}, u"颜色");
  WatchVariable none = Var(u"x", 4, Le32(1), {}, u"未知");
  none.hasType = false;
  none.typeKind = 0;
  std::vector<WatchRow> rows = BuildWatchRows({fn, en, none});
  EXPECT_EQ(U8(rows[0].value), "0x00401234");
  EXPECT_EQ(U8(rows[0].type), "回调");
  EXPECT_EQ(U8(rows[1].value), "0x00000002");
  EXPECT_EQ(U8(rows[1].type), "枚举");
  EXPECT_EQ(U8(rows[2].value), "");
  EXPECT_EQ(U8(rows[2].type), "未知");
}

namespace {
WatchVariable Pair(std::vector<uint8_t> value, std::vector<int32_t> dims = {}) {
  WatchVariable s;
  s.name = u"pt";
  s.typeName = u"对";
  s.hasType = true;
  s.typeKind = 2;
  s.typeSize = 8;
  s.dims = std::move(dims);
  s.value = std::move(value);
  s.hasValue = true;
  WatchVariable a = Var(u"a", 4, {});
  a.address = 0;
  WatchVariable b = Var(u"b", 1, {});
  b.address = 4;
  s.members = {a, b};
  return s;
}
}  // namespace

TEST(WatchRows, StructuresAndArraysOfStructures) {
  std::vector<uint8_t> one = {7, 0, 0, 0, 9, 0, 0, 0};
  std::vector<WatchRow> rows = BuildWatchRows({Pair(one)});
  EXPECT_EQ(DumpWatchRows(rows),
            "pt |  | 对 |  | 1\n"
            "  a | 0x00000007 | t |  | 0\n"
            "  b | 0x09 | t |  | 0\n");
  std::vector<uint8_t> four;
  for (int i = 0; i < 4; ++i) four.insert(four.end(), {uint8_t(i), 0, 0, 0, uint8_t(0x10 + i), 0, 0, 0});
  rows = BuildWatchRows({Pair(four, {2, 2})});
  ASSERT_EQ(rows[0].children.size(), 4u);
  EXPECT_EQ(U8(rows[0].dims), "[2][2]");
  const char* names[] = {"[0][0]", "[0][1]", "[1][0]", "[1][1]"};
  for (int i = 0; i < 4; ++i) {
    const WatchRow& e = rows[0].children[i];
    EXPECT_EQ(U8(e.name), names[i]);
    EXPECT_EQ(e.image, 1);
    EXPECT_EQ(U8(e.dims), "");
    ASSERT_EQ(e.children.size(), 2u);
    EXPECT_EQ(e.children[0].value[9] - u'0', i);
  }
  // A buffer with one and a half elements: two rows, the second without b.
  rows = BuildWatchRows({Pair({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, {1000000000})});
  ASSERT_EQ(rows[0].children.size(), 2u);
  EXPECT_EQ(U8(rows[0].children[1].children[0].value), "0x00000003");
  EXPECT_EQ(U8(rows[0].children[1].children[1].value), "");
  // A member offset past the buffer reads nothing.
  WatchVariable far = Pair(one);
  far.members[1].address = 0xFFFFFFF0;
  rows = BuildWatchRows({far});
  EXPECT_EQ(U8(rows[0].children[1].value), "");
}

// A variable whose bytes could not be read (a local on a stack page the
// program has not touched yet) keeps its row, marked, with nothing to open,
// between the rows of the variables that were read; in a tree as in the
// rows built whole.
TEST(WatchRows, AnUnreadableVariableIsMarkedAndTheOthersShown) {
  WatchVariable unread = Var(u"乙", 4, {});
  unread.hasValue = false;
  WatchVariable unreadPair = Pair({});
  unreadPair.hasValue = false;
  WatchVariable unreadArray = Var(u"c", 3, {}, {3});
  unreadArray.hasValue = false;
  std::vector<WatchVariable> list = {Var(u"甲", 4, Le32(41)), unread, unreadPair, unreadArray, Var(u"丙", 1, {7})};
  const std::string dump =
      "甲 | 0x00000029 | t |  | 0\n"
      "乙 | (无法读取) | t |  | 0\n"
      "pt | (无法读取) | 对 |  | 1\n"
      "c | (无法读取) | t | [3] | 0\n"
      "丙 | 0x07 | t |  | 0\n";
  EXPECT_EQ(DumpWatchRows(BuildWatchRows(list)), dump);
  WatchTree tree(list);
  EXPECT_EQ(DumpWatchRows(tree.Roots()), dump);
  EXPECT_FALSE(tree.Roots()[2].expandable);
  EXPECT_FALSE(tree.Expand(tree.Roots()[2]));
}

namespace {
// A structure "node" of k members of its own type, as the debugger hands it
// over: each depth shares one member list, members at the depth limit have
// none (the tracer copies eight levels).
WatchVariable SelfReferencing(int k, int levels) {
  WatchMembers below;
  for (int depth = levels; depth >= 1; --depth) {
    std::vector<WatchVariable> members;
    for (int i = 0; i < k; ++i) {
      WatchVariable m;
      m.name = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      m.typeName = u"node";
      m.hasType = true;
      m.typeKind = 2;
      m.typeSize = 4 * k;
      m.address = static_cast<uint32_t>(4 * i);
      m.members = below;
      members.push_back(m);
    }
    below = WatchMembers(std::make_shared<const std::vector<WatchVariable>>(std::move(members)));
  }
  WatchVariable root;
  root.name = u"root";
  root.typeName = u"node";
  root.hasType = true;
  root.typeKind = 2;
  root.typeSize = 4 * k;
  root.value.assign(static_cast<size_t>(4 * k), 0);
  root.hasValue = true;
  root.members = below;
  return root;
}

size_t CountRows(const std::vector<WatchRow>& rows) {
  size_t n = rows.size();
  for (const WatchRow& r : rows) n += CountRows(r.children);
  return n;
}
}  // namespace

// A structure whose members are of its own type: the rows are built as
// they are opened, so six members eight levels deep (1.7 million rows when
// built whole) cost a handful of rows; every row still opens on demand,
// down to the depth the debugger hands over; opening everything under a
// row stops at its budget.
TEST(WatchTree, SelfReferencingStructureBuildsRowsOnDemand) {
  WatchTree tree({SelfReferencing(6, 8)});
  ASSERT_EQ(tree.Roots().size(), 1u);
  EXPECT_EQ(tree.RowCount(), 1u);
  const WatchRow* row = &tree.Roots()[0];
  EXPECT_TRUE(row->expandable);
  EXPECT_TRUE(row->children.empty());
  for (int depth = 1; depth <= 8; ++depth) {
    ASSERT_TRUE(tree.Expand(*row)) << depth;
    ASSERT_EQ(row->children.size(), 6u) << depth;
    EXPECT_EQ(U8(row->children[5].name), "p5");
    EXPECT_EQ(U8(row->children[5].type), "node");
    row = &row->children[5];
  }
  EXPECT_FALSE(row->expandable);  // the ninth level has no members
  EXPECT_FALSE(tree.Expand(*row));
  EXPECT_EQ(tree.RowCount(), 1u + 8 * 6);
  // Opening a row twice builds nothing more.
  EXPECT_TRUE(tree.Expand(tree.Roots()[0]));
  EXPECT_EQ(tree.RowCount(), 1u + 8 * 6);

  std::vector<const WatchRow*> opened;
  tree.ExpandAll(tree.Roots()[0], opened, 1000);
  EXPECT_GE(tree.RowCount(), 1000u);
  EXPECT_LT(tree.RowCount(), 1000u + 6 + 1 + 8 * 6);
  EXPECT_EQ(opened.front(), &tree.Roots()[0]);
  for (const WatchRow* r : opened) EXPECT_TRUE(r->built);
  std::vector<const WatchRow*> defaultBudget;
  WatchTree big({SelfReferencing(6, 8)});
  big.ExpandAll(big.Roots()[0], defaultBudget);
  EXPECT_LT(big.RowCount(), WatchTree::kExpandAllRows + 8);
}

// Built on demand or whole, ordinary variables give the same rows: each
// row opened through the tree, everything opened, equals BuildWatchRows.
TEST(WatchTree, OpenedRowsEqualTheWholeRows) {
  std::vector<uint8_t> four;
  for (int i = 0; i < 4; ++i) four.insert(four.end(), {uint8_t(i), 0, 0, 0, uint8_t(0x10 + i), 0, 0, 0});
  std::vector<WatchVariable> list = {Var(u"x", 4, {7, 0, 0, 0}), Pair(four, {2, 2}), Pair({1, 2, 3, 4, 5, 6, 7, 8}),
                                     SelfReferencing(3, 3)};
  std::vector<WatchRow> whole = BuildWatchRows(list);
  WatchTree tree(list);
  std::vector<const WatchRow*> opened;
  for (const WatchRow& r : tree.Roots()) tree.ExpandAll(r, opened, 1u << 20);
  EXPECT_EQ(DumpWatchRows(tree.Roots()), DumpWatchRows(whole));
  EXPECT_EQ(tree.RowCount(), CountRows(whole));
  for (const WatchRow* r : opened) EXPECT_FALSE(r->children.empty());
  // The tree keeps its own copy: the list may go away.
  WatchTree moved(std::vector<WatchVariable>{Pair(four, {2, 2})});
  WatchTree kept = std::move(moved);
  ASSERT_TRUE(kept.Expand(kept.Roots()[0]));
  ASSERT_TRUE(kept.Expand(kept.Roots()[0].children[3]));
  EXPECT_EQ(U8(kept.Roots()[0].children[3].children[1].value), "0x13");
}

TEST(WatchRows, ArrowsMoveCellByCell) {
  using A = WatchArrow;
  struct Case {
    WatchCell from;
    A arrow;
    int rows;
    WatchCell to;
  } cases[] = {
      {{0, 0}, A::Right, 3, {0, 1}}, {{0, 3}, A::Right, 3, {0, 3}},  // stops at the last column
      {{1, 2}, A::Left, 3, {1, 1}},  {{1, 0}, A::Left, 3, {1, 0}},   // and at the first
      {{1, 2}, A::Down, 3, {2, 2}},  {{2, 2}, A::Down, 3, {2, 2}},   // the column stays with the row
      {{1, 1}, A::Up, 3, {0, 1}},    {{0, 1}, A::Up, 3, {0, 1}},
      {{-1, 0}, A::Down, 3, {0, 0}},  // no row yet: the first
      {{-1, 1}, A::Right, 3, {0, 2}},
      {{7, 9}, A::Left, 3, {2, 2}},   // out of range: brought inside first
      {{0, 2}, A::Right, 0, {-1, 0}},  // an empty grid has no cell
  };
  for (const Case& c : cases) {
    WatchCell got = MoveWatchCell(c.from, c.arrow, c.rows);
    EXPECT_EQ(got, c.to) << c.from.row << "," << c.from.column << " -> " << got.row << "," << got.column;
  }
}

TEST(WatchRows, IndexText) {
  EXPECT_EQ(U8(WatchIndexText({3, 4})), "[3][4]");
  EXPECT_EQ(U8(WatchIndexText({})), "");
}

// ---- breakpoints gathered for a run

TEST(BreakpointScope, ProjectFolderAndPrefix) {
  struct Case {
    const char16_t* project;
    const char16_t* document;
    bool gathered;
  } cases[] = {
      {u"C:\\S\\P\\P.zpr", u"C:\\S\\P\\代码\\a.zmp", true},
      {u"C:\\S\\P\\P.zpr", u"C:\\S\\Q\\a.zmp", false},
      {u"C:\\S\\P\\P.zpr", u"c:\\s\\p\\a.zmp", true},      // one folder in any case
      {u"C:\\S\\P\\P.zpr", u"C:\\S\\Q\\..\\P\\a.zmp", true},  // and any spelling
      {u"C:\\S\\P\\P.zpr", u"C:\\S\\PX\\a.zmp", false},     // another project's folder
      {u"P.zpr", u"D:\\anything.zmp", true},                  // no backslash: empty folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentUnderFolder(c.document, ProjectFolderOf(c.project)), c.gathered) << U8(c.document);
  EXPECT_EQ(U8(ProjectFolderOf(u"C:\\S\\P\\P.zpr")), "C:\\S\\P");
}
