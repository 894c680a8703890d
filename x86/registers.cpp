// Register classification and the small code tests shared by validation,
// encoding, the assembler and the code-generation library.
#include "x86/encoder.h"
#include "x86/insn.h"

int GetMachineWordSize(int bitMode) {
  switch (bitMode) {
    case 16: return 2;
    case 32: return 4;
    case 64: return 8;
    default: return 0;
  }
}

bool IsRelativeBranchId(uint32_t code) {
  return code == 0x40000020 || code == 0x40000021 || (code >= 0x40000120 && code <= 0x4000013F) ||
         code == 0x40000141 || code == 0x40000142 || (code >= 0x40000173 && code <= 0x40000177);
}

uint8_t GetSegmentPrefix(uint32_t segmentCode) {
  switch (segmentCode) {
    case XREG_CS: return 0x2E;
    case XREG_DS: return 0x3E;
    case XREG_ES: return 0x26;
    case XREG_SS: return 0x36;
    case XREG_FS: return 0x64;
    case XREG_GS: return 0x65;
    default: return 0;
  }
}
