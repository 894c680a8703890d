// Oracle harness for the x86 encoder: every instruction code, every operand
// form its validator accepts, a few operand samples per form, in bit modes
// 16, 32 and 64. Our bytes are decoded by llvm-mc, the same instruction is
// assembled from Intel text by llvm-mc, and the two decodings are compared.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "x86/encoder.h"
#include "x86/insn.h"

namespace oracle {

// Register and addressing-form codes as the encoder's code tables give them
// (0xCCOOFFRR; the REX-only registers follow the same layout with their
// hardware numbers). Kept here rather than taken from the library so that
// the oracle does not share the encoder's tables.
namespace reg {
constexpr uint32_t NONE = 0x10000000;
constexpr uint32_t AL = 0x10010300, CL = 0x10030301, DH = 0x10080106, BH = 0x10060107;
constexpr uint32_t SPL = 0x10090204, R9B = 0x100E0209;
constexpr uint32_t AX = 0x11010300, CX = 0x11030301, DX = 0x11040302, BX = 0x11020303;
constexpr uint32_t SP = 0x11050304, BP = 0x11060305, SI = 0x11070306, DI = 0x11080307;
constexpr uint32_t R9W = 0x110A0209;
constexpr uint32_t EAX = 0x12010300, ECX = 0x12030301, EDX = 0x12040302, EBX = 0x12020303;
constexpr uint32_t ESP = 0x12050304, EBP = 0x12060305, ESI = 0x12070306, EDI = 0x12080307;
constexpr uint32_t R9D = 0x120A0209;
constexpr uint32_t RAX = 0x13010200, RCX = 0x13030201, RDX = 0x13040202, RBX = 0x13020203;
constexpr uint32_t RSP = 0x13050204, RDI = 0x13080207;
constexpr uint32_t R9 = 0x130A0209, R12 = 0x130D020C, R13 = 0x130E020D;
constexpr uint32_t CR0 = 0x14010300, CR2 = 0x14020302, CR4 = 0x14040304, CR8 = 0x14050208;
constexpr uint32_t SYS15_0 = 0x15010300;
constexpr uint32_t DR0 = 0x16010300, DR7 = 0x16080307;
constexpr uint32_t ST0 = 0x17010300, ST1 = 0x17020301, ST3 = 0x17040303;
constexpr uint32_t MM0 = 0x18010300, MM1 = 0x18020301, MM3 = 0x18040303;
constexpr uint32_t XMM0 = 0x19010300, XMM2 = 0x19030302, XMM7 = 0x19080307, XMM9 = 0x190A0209;
constexpr uint32_t ES = 0x1A030200, CS = 0x1A010301, SS = 0x1A040202, DS = 0x1A020203;
constexpr uint32_t FS = 0x1A050304, GS = 0x1A060305;
}  // namespace reg

namespace am {
constexpr uint32_t A16_BX_SI = 0x1B010100, A16_BX_DI = 0x1B020101, A16_BP_SI = 0x1B030102;
constexpr uint32_t A16_BP_DI = 0x1B040103, A16_SI = 0x1B050104, A16_DI = 0x1B060105;
constexpr uint32_t A16_ABS = 0x1B070106, A16_BX = 0x1B080107, A16_BP = 0x1B090106;
constexpr uint32_t A32_EAX = 0x1B0A0300, A32_ECX = 0x1B0B0301, A32_EDX = 0x1B0C0302;
constexpr uint32_t A32_EBX = 0x1B0D0303, A32_SIB = 0x1B0E0304, A32_ABS = 0x1B0F0305;
constexpr uint32_t A32_ESI = 0x1B100306, A32_EDI = 0x1B110307, A32_EBP = 0x1B120305;
inline bool Is16(uint32_t c) { return (c >> 24) == 0x1B && ((c >> 16) & 0xFF) >= 0x01 && ((c >> 16) & 0xFF) <= 0x09; }
inline bool Is32(uint32_t c) { return (c >> 24) == 0x1B && ((c >> 16) & 0xFF) >= 0x0A && ((c >> 16) & 0xFF) <= 0x12; }
}  // namespace am

namespace rc {
enum { NONE = 0, GP8, GP16, GP32, GP64, CONTROL, SYS15, DEBUG, X87, MMX, XMM, SEGMENT };
}  // namespace rc

// Rendering flags of an instruction code.
enum CodeFlags : unsigned {
  kNoMemSize = 1u << 0,   // the memory operand is written without "ptr" size
  kBranch = 1u << 1,      // relative target: written in AT&T syntax with the displacement
  kFarDirect = 1u << 2,   // form 4 in AT&T syntax (ljmp/lcall $sel, $off)
  kFarMem = 1u << 3,      // indirect far pointer: memSize 2/4/8 names m16:16/m16:32/m16:64
  kOut = 1u << 4,         // OUT: the accumulator in reg1 is the second source operand
  kInt = 1u << 5,         // INT: value 3 is the one-byte breakpoint
  kVmwriteMem = 1u << 6,  // VMWRITE form 8: the register is the destination
  kNotLlvm = 1u << 7,     // llvm-mc does not know the instruction (fixed-byte tests instead)
  kIndirect = 1u << 8,    // near CALL/JMP: the memory form is written in AT&T syntax
};

struct CodeInfo {
  uint32_t code;
  const char* mnemonic;  // as llvm-mc spells it in Intel syntax (lower case)
  unsigned flags;
};

// All codes of the groups the oracle covers, in code order.
const std::vector<CodeInfo>& AllCodes();
const CodeInfo* FindCode(uint32_t code);
// Group name of a code ("gp", "x87", "vmx", "emmi", ...).
std::string GroupOf(uint32_t code);

// One accepted operand block with everything the comparison needs.
struct Case {
  uint32_t code = 0;
  int form = 0;
  int mode = 0;
  CInsnOperands ops{};     // after validation (the block the encoder saw)
  int checkResult = 0;     // 0 or a warning
  std::vector<uint8_t> bytes;  // our encoding
  int kind = 0;
  std::string text;        // the instruction written for llvm-mc
  bool att = false;        // text is in AT&T syntax
  std::string describe;    // readable operand description
  // Filled by the oracle run.
  std::string ourDecoding;     // llvm-mc's decoding of our bytes
  bool ourUndecodable = false; // llvm-mc reported bytes it could not decode
  std::string refDecoding;     // llvm-mc's printing of the assembled text
  std::string refBytes;        // llvm-mc's encoding of the assembled text
  std::string refError;        // assembler error, if any
};

// Operand samples and case generation (samples.cpp).
struct GenOptions {
  int perSignature = 2;  // accepted samples kept per operand signature
};
// Validates every candidate operand block of every code in `codes` in
// `mode`; keeps accepted ones. Encoding is done by the caller.
std::vector<Case> GenerateCases(const std::vector<CodeInfo>& codes, int mode,
                                const GenOptions& opt);

// Rendering (text.cpp).
std::string RegisterName(uint32_t code, int mode);  // "" when unknown
// Intel (or AT&T for branches) text of a validated block; "" when it
// cannot be written.
bool RenderCase(Case& c);
std::string DescribeOps(const CInsnOperands& ops);
std::string HexBytes(const std::vector<uint8_t>& b);

// llvm-mc driving (llvm_mc.cpp).
std::string FindLlvmMc();
// Runs one disassembler and one assembler process for all cases of one
// mode and fills the decoding fields. False with a message when llvm-mc
// could not be run at all.
bool RunOracle(std::vector<Case>& cases, int mode, const std::string& workDir,
               std::string* error);
// Normalises one printed instruction line (whitespace, comments).
std::string NormalizeAsm(const std::string& line);

}  // namespace oracle
