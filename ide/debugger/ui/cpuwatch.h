// What the CPU window shows of a stop: 31 register texts and the six rows
// of the EFLAGS table. The dialog only copies these into its controls.
#pragma once

#include <array>
#include <vector>
#include <string>

#include "ide/debugger/debugrecords.h"

namespace zdbg {

// The 31 text boxes in the order of kCpuTextControls.
enum CpuText {
  kCpuEax, kCpuEbx, kCpuEcx, kCpuEdx, kCpuEbp, kCpuEsp, kCpuEsi, kCpuEdi, kCpuEip,
  kCpuSt0,                 // kCpuSt0 + k: x87 register k
  kCpuStream0 = kCpuSt0 + 8,  // the eight boxes that always stay empty
  kCpuCs = kCpuStream0 + 8, kCpuDs, kCpuEs, kCpuSs, kCpuFs, kCpuGs,
  kCpuTextCount
};
static_assert(kCpuTextCount == 31, "the CPU window has 31 text boxes");

// Control id of each text box, indexed by CpuText.
extern const int kCpuTextControls[kCpuTextCount];
constexpr int kCpuFlagListControl = 1027;
constexpr int kCpuFlagRows = 6;
constexpr int kCpuFlagColumns = 16;

class CpuWatchModel {
 public:
  CpuWatchModel();
  // Fills every text from the registers of a stop (EIP shown minus 1: the
  // address of the breakpoint's int3).
  void SetRegisters(const CRegisterSet& r);
  // Empties the texts and the two value rows; numbers and names stay.
  void Clear();

  const std::u16string& text(int i) const { return texts_[i]; }
  const std::u16string& flag(int row, int column) const { return flags_[row][column]; }
  // Every box and the table as "id=text" lines, for the test hook.
  std::string Dump() const;

 private:
  std::array<std::u16string, kCpuTextCount> texts_;
  std::u16string flags_[kCpuFlagRows][kCpuFlagColumns];
};

}  // namespace zdbg

namespace zdbg {

// The CPU window's controls reflowed for a pane narrower than the dialog
// template: the stream boxes ("流0：" to "流7：", always empty) move from
// the right-hand column into two columns of four below the segment boxes,
// and the three lines that explain the flag bits wrap onto two lines each.
// Everything is in client pixels of the dialog; the places of the template
// are the input, so the dialog's font decides the sizes.
struct CpuRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  CpuRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const CpuRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
// One control of the template, in template order (a label, id -1, stands
// right before its box).
struct CpuPlace {
  int id = -1;
  CpuRect rect;
};
struct CpuLayout {
  bool narrow = false;
  std::vector<CpuRect> rects;  // by template order
  int width = 0, height = 0;   // what the content needs
};
// The template's places when the width holds them, else the narrow flow.
// templateWidth and templateHeight: the dialog's client size as created.
// textWidths: the explanation lines' text widths, in pixels, in their order;
// a line whose text fits keeps one line's height (none given: two lines).
CpuLayout ReflowCpu(const std::vector<CpuPlace>& places, int templateWidth, int templateHeight, int clientWidth,
                    const std::vector<int>& textWidths = {});
// The width the narrow flow needs (the least width that shows everything).
int CpuNarrowWidth(const std::vector<CpuPlace>& places, int templateWidth, int templateHeight);
// The indexes of the lines that explain the flag bits (labels between the
// flag list and the first segment box's label).
std::vector<int> CpuExplanationLines(const std::vector<CpuPlace>& places);
// The pane's vertical scroll position kept in range: 0 when the content
// fits, at most content - page.
int ClampScroll(int position, int content, int page);

}  // namespace zdbg
