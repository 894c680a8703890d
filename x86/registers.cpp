// Register classification and the small code tests shared by validation,
// encoding, the assembler and the code-generation library.
#include "x86/encoder.h"
#include "x86/insn.h"

int GetRegisterClass(uint32_t code) {
  uint32_t top = code >> 24;
  uint32_t low = code & 0xFFFFFF;
  if (top < REGCLASS_BYTE_8 || top > REGCLASS_BYTE_SEGMENT) return RC_NONE;
  if (low == 0 || low >= 0xFF0000) return RC_NONE;
  return (int)(top - REGCLASS_BYTE_8) + 1;
}

int GetRegisterClassSize(int regClass) {
  switch (regClass) {
    case RC_GP8: return 1;
    case RC_GP16: return 2;
    case RC_GP32: return 4;
    case RC_GP64: return 8;
    case RC_CONTROL:
    case RC_SYS15:
    case RC_DEBUG: return 7;  // a marker that matches no operand size
    case RC_X87: return 10;
    case RC_MMX: return 8;
    case RC_XMM: return 16;
    case RC_SEGMENT: return 2;
    default: return 0;
  }
}

int GetRegisterSize(uint32_t code) { return GetRegisterClassSize(GetRegisterClass(code)); }

int GetMachineWordSize(int bitMode) {
  switch (bitMode) {
    case 16: return 2;
    case 32: return 4;
    case 64: return 8;
    default: return 0;
  }
}

bool IsAccumulator(uint32_t code) {
  return code == XREG_AL || code == XREG_AX || code == XREG_EAX || code == XREG_RAX;
}

bool IsGeneralRegisterClass(int regClass) { return regClass >= RC_GP8 && regClass <= RC_GP64; }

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

bool IsAddrForm16(uint32_t code) {
  switch (code) {
    case ADDR16_BX_SI: case ADDR16_BX_DI: case ADDR16_BP_SI: case ADDR16_BP_DI:
    case ADDR16_SI: case ADDR16_DI: case ADDR16_ABS: case ADDR16_BX: case ADDR16_BP:
      return true;
    default:
      return false;
  }
}

bool IsAddrForm32(uint32_t code) {
  switch (code) {
    case ADDR32_EAX: case ADDR32_ECX: case ADDR32_EDX: case ADDR32_EBX: case ADDR32_SIB:
    case ADDR32_ABS: case ADDR32_ESI: case ADDR32_EDI: case ADDR32_EBP:
      return true;
    default:
      return false;
  }
}

bool IsMemoryForm(int form) {
  switch (form) {
    case FORM_MEM: case FORM_REG_MEM: case FORM_MEM_REG: case FORM_MEM_IMM:
    case FORM_REG_MEM_IMM: case FORM_MEM_REG_IMM: case FORM_MEM_REG_REG: case FORM_REG_MEM_REG:
      return true;
    default:
      return false;
  }
}
