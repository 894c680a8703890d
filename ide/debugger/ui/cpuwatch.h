// What the CPU window shows of a stop: 31 register texts and the six rows
// of the EFLAGS table. The dialog only copies these into its controls.
#pragma once

#include <array>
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
