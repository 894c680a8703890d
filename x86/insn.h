// Instruction records of the x86 encoder: operand block, encoded forms,
// instruction record and instruction list, with the register codes,
// addressing-form codes and operand forms that fill them.
//
// The same records serve the assembler (which validates, encodes and lists
// instructions), the code-generation library (which fills and encodes them
// without validation) and the disassembler (whose decoder fills the operand
// block and the full encoded form).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/pool.h"

// ---------------------------------------------------------------------------
// Register codes: 0xCCOOFFRR (class byte, ordinal, flag byte, hardware
// number). The flag byte is carried as the language file gives it and is
// never interpreted here. Bit 3 of the hardware number is the REX extension
// bit.
// ---------------------------------------------------------------------------

// The constants are named XREG_*: glibc's <sys/ucontext.h> (pulled in by
// <signal.h>) declares REG_RAX, REG_R8 ... REG_CR2 as enumerators.
constexpr uint32_t XREG_NONE = 0x10000000;  // "no register" in every register field

// Class bytes.
constexpr uint32_t REGCLASS_BYTE_8 = 0x10;
constexpr uint32_t REGCLASS_BYTE_16 = 0x11;
constexpr uint32_t REGCLASS_BYTE_32 = 0x12;
constexpr uint32_t REGCLASS_BYTE_64 = 0x13;
constexpr uint32_t REGCLASS_BYTE_CONTROL = 0x14;
constexpr uint32_t REGCLASS_BYTE_SYS15 = 0x15;
constexpr uint32_t REGCLASS_BYTE_DEBUG = 0x16;
constexpr uint32_t REGCLASS_BYTE_X87 = 0x17;
constexpr uint32_t REGCLASS_BYTE_MMX = 0x18;
constexpr uint32_t REGCLASS_BYTE_XMM = 0x19;
constexpr uint32_t REGCLASS_BYTE_SEGMENT = 0x1A;
constexpr uint32_t REGCLASS_BYTE_ADDRFORM = 0x1B;

// Register classes as GetRegisterClass answers them.
enum RegisterClass {
  RC_NONE = 0,
  RC_GP8 = 1,
  RC_GP16 = 2,
  RC_GP32 = 3,
  RC_GP64 = 4,
  RC_CONTROL = 5,
  RC_SYS15 = 6,
  RC_DEBUG = 7,
  RC_X87 = 8,
  RC_MMX = 9,
  RC_XMM = 10,
  RC_SEGMENT = 11,
};

// 8-bit general registers. Ordinals: A 1, B 2, C 3, D 4, AH 5, BH 6, CH 7,
// DH 8; the registers reachable only with a REX prefix follow from 9 on.
constexpr uint32_t XREG_AL = 0x10010300;
constexpr uint32_t XREG_CL = 0x10030301;
constexpr uint32_t XREG_DL = 0x10040302;
constexpr uint32_t XREG_BL = 0x10020303;
constexpr uint32_t XREG_AH = 0x10050104;
constexpr uint32_t XREG_CH = 0x10070105;
constexpr uint32_t XREG_DH = 0x10080106;
constexpr uint32_t XREG_BH = 0x10060107;
constexpr uint32_t XREG_SPL = 0x10090204;
constexpr uint32_t XREG_BPL = 0x100A0205;
constexpr uint32_t XREG_SIL = 0x100B0206;
constexpr uint32_t XREG_DIL = 0x100C0207;
constexpr uint32_t XREG_R8B = 0x100D0208;
constexpr uint32_t XREG_R9B = 0x100E0209;
constexpr uint32_t XREG_R10B = 0x100F020A;
constexpr uint32_t XREG_R11B = 0x1010020B;
constexpr uint32_t XREG_R12B = 0x1011020C;
constexpr uint32_t XREG_R13B = 0x1012020D;
constexpr uint32_t XREG_R14B = 0x1013020E;
constexpr uint32_t XREG_R15B = 0x1014020F;

// 16-bit general registers (ordinals A, B, C, D, SP, BP, SI, DI = 1..8).
constexpr uint32_t XREG_AX = 0x11010300;
constexpr uint32_t XREG_CX = 0x11030301;
constexpr uint32_t XREG_DX = 0x11040302;
constexpr uint32_t XREG_BX = 0x11020303;
constexpr uint32_t XREG_SP = 0x11050304;
constexpr uint32_t XREG_BP = 0x11060305;
constexpr uint32_t XREG_SI = 0x11070306;
constexpr uint32_t XREG_DI = 0x11080307;
constexpr uint32_t XREG_R8W = 0x11090208;
constexpr uint32_t XREG_R9W = 0x110A0209;
constexpr uint32_t XREG_R10W = 0x110B020A;
constexpr uint32_t XREG_R11W = 0x110C020B;
constexpr uint32_t XREG_R12W = 0x110D020C;
constexpr uint32_t XREG_R13W = 0x110E020D;
constexpr uint32_t XREG_R14W = 0x110F020E;
constexpr uint32_t XREG_R15W = 0x1110020F;

// 32-bit general registers.
constexpr uint32_t XREG_EAX = 0x12010300;
constexpr uint32_t XREG_ECX = 0x12030301;
constexpr uint32_t XREG_EDX = 0x12040302;
constexpr uint32_t XREG_EBX = 0x12020303;
constexpr uint32_t XREG_ESP = 0x12050304;
constexpr uint32_t XREG_EBP = 0x12060305;
constexpr uint32_t XREG_ESI = 0x12070306;
constexpr uint32_t XREG_EDI = 0x12080307;
constexpr uint32_t XREG_R8D = 0x12090208;
constexpr uint32_t XREG_R9D = 0x120A0209;
constexpr uint32_t XREG_R10D = 0x120B020A;
constexpr uint32_t XREG_R11D = 0x120C020B;
constexpr uint32_t XREG_R12D = 0x120D020C;
constexpr uint32_t XREG_R13D = 0x120E020D;
constexpr uint32_t XREG_R14D = 0x120F020E;
constexpr uint32_t XREG_R15D = 0x1210020F;

// 64-bit general registers.
constexpr uint32_t XREG_RAX = 0x13010200;
constexpr uint32_t XREG_RCX = 0x13030201;
constexpr uint32_t XREG_RDX = 0x13040202;
constexpr uint32_t XREG_RBX = 0x13020203;
constexpr uint32_t XREG_RSP = 0x13050204;
constexpr uint32_t XREG_RBP = 0x13060205;
constexpr uint32_t XREG_RSI = 0x13070206;
constexpr uint32_t XREG_RDI = 0x13080207;
constexpr uint32_t XREG_R8 = 0x13090208;
constexpr uint32_t XREG_R9 = 0x130A0209;
constexpr uint32_t XREG_R10 = 0x130B020A;
constexpr uint32_t XREG_R11 = 0x130C020B;
constexpr uint32_t XREG_R12 = 0x130D020C;
constexpr uint32_t XREG_R13 = 0x130E020D;
constexpr uint32_t XREG_R14 = 0x130F020E;
constexpr uint32_t XREG_R15 = 0x1310020F;

// Control registers.
constexpr uint32_t XREG_CR0 = 0x14010300;
constexpr uint32_t XREG_CR2 = 0x14020302;
constexpr uint32_t XREG_CR3 = 0x14030303;
constexpr uint32_t XREG_CR4 = 0x14040304;
constexpr uint32_t XREG_CR8 = 0x14050208;

// Class 0x15: eight further system registers, hardware numbers 0..7.
constexpr uint32_t XREG_SYS15_0 = 0x15010300;  // ..0x15080307 in the same pattern

// Debug registers DR0..DR7.
constexpr uint32_t XREG_DR0 = 0x16010300;
constexpr uint32_t XREG_DR1 = 0x16020301;
constexpr uint32_t XREG_DR2 = 0x16030302;
constexpr uint32_t XREG_DR3 = 0x16040303;
constexpr uint32_t XREG_DR4 = 0x16050304;
constexpr uint32_t XREG_DR5 = 0x16060305;
constexpr uint32_t XREG_DR6 = 0x16070306;
constexpr uint32_t XREG_DR7 = 0x16080307;

// x87 stack registers ST0..ST7 (hardware number = stack position).
constexpr uint32_t XREG_ST0 = 0x17010300;
constexpr uint32_t XREG_ST1 = 0x17020301;
constexpr uint32_t XREG_ST2 = 0x17030302;
constexpr uint32_t XREG_ST3 = 0x17040303;
constexpr uint32_t XREG_ST4 = 0x17050304;
constexpr uint32_t XREG_ST5 = 0x17060305;
constexpr uint32_t XREG_ST6 = 0x17070306;
constexpr uint32_t XREG_ST7 = 0x17080307;

// MMX registers MM0..MM7.
constexpr uint32_t XREG_MM0 = 0x18010300;
constexpr uint32_t XREG_MM1 = 0x18020301;
constexpr uint32_t XREG_MM2 = 0x18030302;
constexpr uint32_t XREG_MM3 = 0x18040303;
constexpr uint32_t XREG_MM4 = 0x18050304;
constexpr uint32_t XREG_MM5 = 0x18060305;
constexpr uint32_t XREG_MM6 = 0x18070306;
constexpr uint32_t XREG_MM7 = 0x18080307;

// XMM registers XMM0..XMM15.
constexpr uint32_t XREG_XMM0 = 0x19010300;
constexpr uint32_t XREG_XMM1 = 0x19020301;
constexpr uint32_t XREG_XMM2 = 0x19030302;
constexpr uint32_t XREG_XMM3 = 0x19040303;
constexpr uint32_t XREG_XMM4 = 0x19050304;
constexpr uint32_t XREG_XMM5 = 0x19060305;
constexpr uint32_t XREG_XMM6 = 0x19070306;
constexpr uint32_t XREG_XMM7 = 0x19080307;
constexpr uint32_t XREG_XMM8 = 0x19090208;
constexpr uint32_t XREG_XMM9 = 0x190A0209;
constexpr uint32_t XREG_XMM10 = 0x190B020A;
constexpr uint32_t XREG_XMM11 = 0x190C020B;
constexpr uint32_t XREG_XMM12 = 0x190D020C;
constexpr uint32_t XREG_XMM13 = 0x190E020D;
constexpr uint32_t XREG_XMM14 = 0x190F020E;
constexpr uint32_t XREG_XMM15 = 0x1910020F;

// Segment registers (hardware numbers ES 0, CS 1, SS 2, DS 3, FS 4, GS 5).
constexpr uint32_t XREG_ES = 0x1A030200;
constexpr uint32_t XREG_CS = 0x1A010301;
constexpr uint32_t XREG_SS = 0x1A040202;
constexpr uint32_t XREG_DS = 0x1A020203;
constexpr uint32_t XREG_FS = 0x1A050304;
constexpr uint32_t XREG_GS = 0x1A060305;

// Transitional spellings for encoder files written before the XREG_ names;
// the 64-bit one is left out where glibc's enumerator is already declared.
constexpr uint32_t REG_NONE = XREG_NONE;
constexpr uint32_t REG_AL = XREG_AL;
constexpr uint32_t REG_CL = XREG_CL;
constexpr uint32_t REG_AX = XREG_AX;
constexpr uint32_t REG_DX = XREG_DX;
constexpr uint32_t REG_EAX = XREG_EAX;
constexpr uint32_t REG_ECX = XREG_ECX;
constexpr uint32_t REG_ST0 = XREG_ST0;
constexpr uint32_t REG_XMM0 = XREG_XMM0;
constexpr uint32_t REG_ES = XREG_ES;
constexpr uint32_t REG_CS = XREG_CS;
constexpr uint32_t REG_SS = XREG_SS;
constexpr uint32_t REG_DS = XREG_DS;
constexpr uint32_t REG_FS = XREG_FS;
constexpr uint32_t REG_GS = XREG_GS;
#ifndef REG_RAX
constexpr uint32_t REG_RAX = XREG_RAX;
#endif

// Parts of a register code.
inline uint32_t RegClassByte(uint32_t code) { return code >> 24; }
inline uint32_t RegOrdinal(uint32_t code) { return (code >> 16) & 0xFF; }
inline uint32_t RegHardwareNumber(uint32_t code) { return code & 0xFF; }
inline uint32_t RegLow3(uint32_t code) { return code & 7; }
inline bool RegIsExtended(uint32_t code) { return (code & 8) != 0; }

// ---------------------------------------------------------------------------
// Addressing-form codes (class byte 0x1B) for the rmCode of a memory
// operand; the low four bits are the ModRM r/m value.
// ---------------------------------------------------------------------------

// 16-bit addressing.
constexpr uint32_t ADDR16_BX_SI = 0x1B010100;
constexpr uint32_t ADDR16_BX_DI = 0x1B020101;
constexpr uint32_t ADDR16_BP_SI = 0x1B030102;
constexpr uint32_t ADDR16_BP_DI = 0x1B040103;
constexpr uint32_t ADDR16_SI = 0x1B050104;
constexpr uint32_t ADDR16_DI = 0x1B060105;
constexpr uint32_t ADDR16_ABS = 0x1B070106;  // absolute 16-bit displacement
constexpr uint32_t ADDR16_BX = 0x1B080107;
constexpr uint32_t ADDR16_BP = 0x1B090106;  // [BP] + displacement (always one)
// 32-bit addressing.
constexpr uint32_t ADDR32_EAX = 0x1B0A0300;
constexpr uint32_t ADDR32_ECX = 0x1B0B0301;
constexpr uint32_t ADDR32_EDX = 0x1B0C0302;
constexpr uint32_t ADDR32_EBX = 0x1B0D0303;
constexpr uint32_t ADDR32_SIB = 0x1B0E0304;  // base + index * scale + displacement
constexpr uint32_t ADDR32_ABS = 0x1B0F0305;  // absolute 32-bit displacement
constexpr uint32_t ADDR32_ESI = 0x1B100306;
constexpr uint32_t ADDR32_EDI = 0x1B110307;
constexpr uint32_t ADDR32_EBP = 0x1B120305;  // [EBP] + displacement (always one)

// The ordinal (bits 16..23) numbers the eighteen forms 1..18; a code is
// one of them when it equals the form of its ordinal exactly.
namespace zx86_detail {
constexpr uint32_t kAddrForms[19] = {
    0,          ADDR16_BX_SI, ADDR16_BX_DI, ADDR16_BP_SI, ADDR16_BP_DI, ADDR16_SI, ADDR16_DI,
    ADDR16_ABS, ADDR16_BX,    ADDR16_BP,    ADDR32_EAX,   ADDR32_ECX,   ADDR32_EDX, ADDR32_EBX,
    ADDR32_SIB, ADDR32_ABS,   ADDR32_ESI,   ADDR32_EDI,   ADDR32_EBP};
inline uint32_t AddrFormOrdinal(uint32_t code) {
  uint32_t ordinal = (code >> 16) & 0xFF;
  return (code >> 24) == 0x1B && ordinal >= 1 && ordinal <= 18 && kAddrForms[ordinal] == code ? ordinal : 0;
}
}  // namespace zx86_detail

// One of the nine 16-bit forms.
inline bool IsAddrForm16(uint32_t code) {
  uint32_t o = zx86_detail::AddrFormOrdinal(code);
  return o >= 1 && o <= 9;
}
// One of the nine 32-bit forms.
inline bool IsAddrForm32(uint32_t code) { return zx86_detail::AddrFormOrdinal(code) >= 10; }
inline bool IsAddrForm(uint32_t code) { return zx86_detail::AddrFormOrdinal(code) != 0; }

// ---------------------------------------------------------------------------
// Operand forms (the form word of CInsnOperands).
// ---------------------------------------------------------------------------
enum OperandForm {
  FORM_NONE = 0,            // no operand
  FORM_REG = 1,             // reg1
  FORM_MEM = 2,             // rm
  FORM_IMM = 3,             // imm
  FORM_FAR = 4,             // imm = selector, rm.disp = offset
  FORM_REL = 5,             // imm = displacement, imm.symbol = target
  FORM_REG_REG = 6,         // reg1, reg2
  FORM_REG_MEM = 7,         // reg1, rm
  FORM_MEM_REG = 8,         // rm, reg1 (register second in the source)
  FORM_REG_IMM = 9,         // reg1, imm
  FORM_MEM_IMM = 10,        // rm, imm
  FORM_IMM_IMM = 11,        // imm, imm2
  FORM_REG_MOFFS = 12,      // decoder only: reg1, memory offset in rm
  FORM_MOFFS_REG = 13,      // decoder only: memory offset in rm, reg1
  FORM_REG_REG_IMM = 14,    // reg1, reg2, imm
  FORM_REG_MEM_IMM = 15,    // reg1, rm, imm
  FORM_MEM_REG_IMM = 16,    // rm, reg1, imm (register second in the source)
  FORM_REG_IMM_IMM = 17,    // reg1, imm, imm2
  FORM_REG_REG_REG = 19,    // reg1, reg2, reg3 (reg3 in imm2.size)
  FORM_MEM_REG_REG = 20,    // rm, reg1, reg3
  FORM_REG_MEM_REG = 21,    // reg1, rm, reg3
  FORM_REG_REG_IMM_IMM = 22 // reg1, reg2, imm, imm2
};

// True for the forms whose rm field holds a memory operand
// (2, 7, 8, 10, 15, 16, 20, 21).
inline bool IsMemoryForm(int form) {
  return form >= 0 && form < 32 && ((1u << form) & (1u << FORM_MEM | 1u << FORM_REG_MEM | 1u << FORM_MEM_REG |
                                                    1u << FORM_MEM_IMM | 1u << FORM_REG_MEM_IMM |
                                                    1u << FORM_MEM_REG_IMM | 1u << FORM_MEM_REG_REG |
                                                    1u << FORM_REG_MEM_REG)) != 0;
}

// ---------------------------------------------------------------------------
// Records.
// ---------------------------------------------------------------------------

// A value with its size: an immediate or a displacement. The value is stored
// little-endian over value (low word) and valueHigh, so its first `size`
// bytes are the encoded bytes.
struct CImmValue {
  int32_t size;        // 0 (no value), 1, 2, 4 or 8
  uint32_t value;      // low word
  uint32_t valueHigh;  // high word
  void* symbol;        // not owned: the symbol the value refers to, or NULL

  uint64_t Get64() const { return (uint64_t)valueHigh << 32 | value; }
  void Set64(uint64_t v) { value = (uint32_t)v; valueHigh = (uint32_t)(v >> 32); }
};

// The r/m side of an instruction.
struct CRmOperand {
  uint32_t segment;  // segment register code of an override, 0 = none
  int32_t memSize;   // memory operand size in bytes, 0 = not given
  uint32_t rmCode;   // addressing-form code, or a general-register code; XREG_NONE = none
  uint8_t scale;     // 1, 2, 4 or 8 (SIB form only)
  uint32_t index;    // SIB index register, XREG_NONE = none
  uint32_t base;     // SIB base register, XREG_NONE = none
  CImmValue disp;    // displacement: size 0, 1, 2 or 4; symbol = its variable or label

  void Clear();
};

// The operand block that validators and encoders share.
struct CInsnOperands {
  uint32_t repPrefix;  // leading prefix: 0xF3 / 0xF2 from a repeat keyword; the
                       // disassembler also records 0xF0 (LOCK) and 0x66 (RET/RETF
                       // with a 16-bit operand size); else 0
  uint32_t code;       // instruction code
  int32_t form;        // operand form, 0..22
  uint32_t reg1;
  uint32_t reg2;
  CRmOperand rm;
  CImmValue imm;   // immediate; also offset of a memory-offset form, selector of
                   // a far pointer and displacement of a relative branch
  CImmValue imm2;  // second immediate; reg3 in imm2.size in forms 19, 20, 21
  int32_t bitMode; // 16, 32 or 64
  int32_t reserved;

  void Clear();
  uint32_t GetReg3() const { return (uint32_t)imm2.size; }
  void SetReg3(uint32_t reg) { imm2.size = (int32_t)reg; }
};

// Full encoded form: every field a single byte, in emission order except the
// repeat slot (see WriteInsnBytes). A prefix slot holding 0 is absent.
struct CInsnEncoding {
  uint8_t segPrefix;        // 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65 or 0
  uint8_t opSizePrefix;     // 0x66 or 0
  uint8_t addrSizePrefix;   // 0x67 or 0
  uint8_t lockPrefix;       // 0xF0 or 0 (no encoder fills it)
  uint8_t repPrefix;        // 0xF3 / 0xF2 of a repeat keyword (the further slot); written first
  uint8_t mandatoryPrefix;  // 0x66, 0xF2, 0xF3 or 0 (SSE encoders)
  uint8_t rex;              // 0x40..0x4F or 0
  uint8_t opcodeLength;     // 1..3
  uint8_t opcode[3];
  uint8_t modrm;
  uint8_t sib;
  uint8_t modrmLength;      // 0 none, 1 ModRM, 2 ModRM and SIB
  uint8_t dispLength;       // 0, 1, 2 or 4
  uint8_t dispBytes[4];     // least significant first
  uint8_t immLength;        // 0, 1, 2, 4 or 8
  uint8_t immBytes[8];      // least significant first

  void Clear();
  ZT_POOLED_CLASS
};
static_assert(sizeof(CInsnEncoding) == 28, "full encoded form is 28 bytes");

// Short form of a fixed encoding: lives in the first five bytes of a full
// record while an encoder writes it.
struct CInsnShortEncoding {
  uint8_t prefix;     // 0 = none; 0x48 (REX.W) or 0x66
  uint8_t count;      // 1..3
  uint8_t bytes[3];

  void Clear();
  ZT_POOLED_CLASS
};
static_assert(sizeof(CInsnShortEncoding) == 5, "short encoded form is 5 bytes");

// Raw bytes (data in a code section).
struct CInsnRawBlock {
  uint8_t* data;   // owned; malloc'ed by the caller, released with free
  int32_t length;
  ZT_POOLED_CLASS
};

// Encoded form holder. One type for the assembler and the code-generation
// library: kind 0 not encoded, 1 short form, 2 full form, 3 raw bytes.
enum { ENC_NONE = 0, ENC_SHORT = 1, ENC_FULL = 2, ENC_RAW = 3 };

struct CInsnCode {
  int32_t kind;
  void* data;  // CInsnShortEncoding (1), CInsnEncoding (2), CInsnRawBlock (3)

  void Clear() { kind = ENC_NONE; data = nullptr; }
  // Releases the form of any kind (kind 0 included) and clears the holder.
  void Free();
  CInsnEncoding* Full() const { return kind != ENC_SHORT && kind != ENC_RAW ? (CInsnEncoding*)data : nullptr; }
  CInsnShortEncoding* Short() const { return kind == ENC_SHORT ? (CInsnShortEncoding*)data : nullptr; }
  CInsnRawBlock* Raw() const { return kind == ENC_RAW ? (CInsnRawBlock*)data : nullptr; }
};

// Size operations.
int GetShortEncodingSize(const CInsnShortEncoding& s);
int GetFullEncodingSize(const CInsnEncoding& e);
int GetEncodingSize(const CInsnCode& code);
int GetDisplacementOffset(const CInsnCode& code);
int GetImmediateOffset(const CInsnCode& code);
// Largest number of bytes one full form writes.
constexpr int kMaxInsnBytes = 24;
// Writes the encoded bytes; buffer has room for kMaxInsnBytes (or the raw
// length). inOrder false writes displacement and immediate bytes reversed.
int WriteInsnBytes(const CInsnCode& code, uint8_t* buffer, bool inOrder);

class CInsnsList;

// One instruction.
class CInsn {
 public:
  // Room of one operand argument: narrow elements hold one pointer or 32-bit
  // word, wide elements four (16 bytes on the 32-bit target).
  static constexpr size_t kNarrowArgSize = sizeof(void*) > 4 ? sizeof(void*) : 4;
  static constexpr size_t kWideArgSize = 4 * kNarrowArgSize;

  void* args;        // owned: count operand arguments, uninitialised
  int32_t state;     // fix-up state of the caller; never read here
  void* scope;       // not owned: statement-tree node for re-resolution
  CInsnOperands ops;
  int32_t count;     // operand argument count, + 100 when the elements are wide
  CInsnCode enc;

  CInsn();
  CInsn(int count, bool wide);
  ~CInsn();
  CInsn(const CInsn&) = delete;
  CInsn& operator=(const CInsn&) = delete;
  ZT_POOLED_CLASS

  // Destructor; frees the record too when bit 0 of flags is set.
  void Delete(int flags);

  int GetOperandCount() const { return count >= 100 ? count - 100 : count; }
  bool IsWide() const { return count >= 100; }

  // Makes the instruction a raw byte block; takes over data (malloc'ed).
  bool SetRawBytes(uint8_t* data, int length);
  bool IsRaw() const { return enc.kind == ENC_RAW; }
  uint8_t* GetRawData() const;

  // Encodes ops into enc (raw blocks stay as they are). A re-encoding
  // releases the old form first; when the instruction is in a list, the
  // list's running size follows a change of size.
  bool Encode();
  int GetSize() const { return GetEncodingSize(enc); }
  int GetDisplacementOffset() const { return ::GetDisplacementOffset(enc); }
  int GetImmediateOffset() const { return ::GetImmediateOffset(enc); }
  int WriteBytes(uint8_t* buffer, bool inOrder) const { return WriteInsnBytes(enc, buffer, inOrder); }

 private:
  friend class CInsnsList;
  CInsnsList* list_ = nullptr;  // list that owns the record
  void* node_ = nullptr;        // its node there
  int32_t offset_ = 0;          // cached offset in the list
};

// Instruction list of a code section; owns its instructions.
class CInsnsList final : public CLinkOper {
 public:
  int32_t size;     // running byte size of the section
  int32_t bitMode;  // bit mode of the section (set by the assembler)

  CInsnsList();
  ~CInsnsList();
  CInsnsList(const CInsnsList&) = delete;
  CInsnsList& operator=(const CInsnsList&) = delete;

  // Encodes insn, adds its size and links it; returns the new tail node.
  CLinkNode* Append(CInsn* insn);
  // Encodes insn, adds its size and links it after node; returns the new node.
  CLinkNode* InsertAfter(CLinkNode* node, CInsn* insn);
  // Sum of the sizes of the instructions before insn (the whole list when
  // insn is not in it). Leaves the cursor on insn's node (past the end when
  // not found).
  int GetOffsetOf(const CInsn* insn);

  // Deletes the CInsn (nothing for NULL).
  void FreeItem(void* item) override;

 private:
  friend class CInsn;
  void OnSizeChanged(int delta);
  void RecomputeOffsets();
  bool offsetsValid_ = true;
  int32_t total_ = 0;  // sum of the current sizes
};
