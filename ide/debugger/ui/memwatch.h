// The memory window's decisions without a window: which ranges a stop
// reads, the readout of the bytes under a caret, the disassembly text,
// the buttons' states and the data-only layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/debugrecords.h"

namespace zdbg {

struct MemRange {
  bool read = false;
  uint32_t address = 0;
  uint32_t size = 0;
};
struct MemReadPlan {
  MemRange code, stack, data;
};
// The reads of one stop: code at EIP - 1 of codeLength bytes; the stack
// from ESP up to and including the dword at the stack start (nothing when
// ESP lies above the stack start); the ".data" section when it has an
// address.
MemReadPlan PlanStopReads(const CDebugRegisterSnapshot& s, uint32_t codeLength);

enum MemReadout { kMemAddress, kMemChar, kMemU8, kMemS8, kMemU16, kMemS16, kMemU32, kMemS32, kMemReadoutCount };
// Control ids of the readout boxes, in MemReadout order.
extern const int kMemReadoutControls[kMemReadoutCount];
using MemReadoutTexts = std::array<std::u16string, kMemReadoutCount>;
// The readout of up to four bytes at offset (fewer near the end, zero-extended).
MemReadoutTexts MakeCaretReadout(const uint8_t* data, uint32_t length, uint32_t baseAddress, uint32_t offset);

// The disassembler library's three calls (looked up by name by the window).
struct DisassemblerCalls {
  int (*init)(const uint8_t* data, unsigned size, uint32_t base) = nullptr;
  int (*line)(char* buffer) = nullptr;
  int (*isEnd)() = nullptr;
};
// One line per instruction, each ended by CR LF; false (text untouched)
// when a call is missing or there are no bytes. The library pads every
// byte column to fifteen bytes; here it is cut to the longest instruction
// of the listing (and two spaces), so that the instruction texts stand
// within a pane's width.
bool DisassembleText(const DisassemblerCalls& calls, const uint8_t* data, uint32_t length, uint32_t base,
                     std::u16string& text);

// Cuts the byte column of the library's lines ("%08X" and four spaces,
// then 30 characters of bytes, then the text) to the widest one in text.
// Lines of another shape stay as they are.
void NarrowByteColumn(std::u16string& text);

enum MemView { kMemCodeView, kMemDataView, kMemStackView };
// The four buttons that change state: three "保存" and "代码反汇编".
struct MemButtons {
  bool save[3] = {false, false, false};  // by MemView
  bool disassemble = false;
  void Edited(MemView v) {
    save[v] = true;
    if (v == kMemCodeView) disassemble = true;
  }
  void Written(MemView v) { save[v] = false; }
  void Disassembled() { disassemble = false; }
};
constexpr int kMemSaveButton[3] = {1042, 1043, 1044};  // by MemView
constexpr int kMemViewControl[3] = {1028, 1040, 1041};

struct MemRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const MemRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
struct MemLayoutInput {
  bool dataOnly = false;
  int clientWidth = 0, clientHeight = 0;
  MemRect fullData;  // the data view's rectangle at initialisation
  MemRect label1052, button1043, button1047;
};
struct MemLayout {
  bool othersShown = true;  // code view, disassembly, stack view and their labels and buttons
  MemRect data, label1052, button1043, button1047;
};
MemLayout ComputeMemLayout(const MemLayoutInput& in);

// The views side by side across the window's width, left to right: code,
// disassembly, stack and data. Wide enough, they keep the template's
// places (the data view then runs to the right edge, by ComputeMemLayout).
// Narrower, the views shrink (each scrolls its own content) so that all
// four stay inside the window: each keeps, while the width allows, what its
// content needs (need; 0: the width of the labels and buttons above it),
// and the rest of the width is shared in the proportion of the template's
// widths; with less room every view gets its share of the needs. The
// controls above a view move with its left edge, but never onto the
// controls above the view before it.
enum MemColumn { kColCode, kColDisassembly, kColStack, kColData, kMemColumnCount };
constexpr int kMemColumnView[kMemColumnCount] = {1028, 1045, 1041, 1040};
struct MemColumnsInput {
  int clientWidth = 0, templateWidth = 0;
  MemRect views[kMemColumnCount];   // template places
  int headerLeft[kMemColumnCount] = {};   // left edge of the controls above each view (template)
  int headerRight[kMemColumnCount] = {};  // right edge of the controls above each view (template)
  int need[kMemColumnCount] = {};         // what each view's content needs, 0 when unknown
};
struct MemColumns {
  MemRect views[kMemColumnCount];
  int shift[kMemColumnCount] = {};  // how far the controls above each view move
};
MemColumns ComputeMemColumns(const MemColumnsInput& in);
// The rows above the views (address, length, the fetch button and the
// data-only box; then the readouts, a label and its box in pairs) flow as
// words do in a line: each band of the template is a row of groups that keep
// their order, their gaps and the places of their controls within them; a
// group that would reach past the right margin starts a new line, below the
// line before it by lineGap. A group alone on its line stays there even when
// it is too wide. Each band starts below the band before it as in the
// template, and what is below the bands moves down by `extra`.
struct MemFlowBand {
  std::vector<MemRect> groups;  // the groups' bounds in the template, left to right
};
struct MemFlow {
  std::vector<std::vector<MemRect>> groups;  // by band, the groups' new bounds
  int extra = 0;                             // how much lower the bands end than in the template
};
MemFlow FlowMemRows(const std::vector<MemFlowBand>& bands, int clientWidth, int rightMargin, int lineGap);
// The controls that the data-only mode hides.
constexpr int kMemDataOnlyHidden[] = {1028, 1049, 1053, 1042, 1045, 1050, 1046, 1041, 1051, 1044};

}  // namespace zdbg
