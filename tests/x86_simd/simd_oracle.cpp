// Case generation and llvm-mc driving of the SIMD oracle.
//
// Generation: for every code and every operand form, a pool of candidate
// operand blocks (MMX, XMM and general registers, memory operands of every
// addressing kind the bit mode has and of every size, immediates of each
// size) goes through CheckInsnOperands. Accepted blocks are grouped by an
// operand signature (register classes and the special registers XMM0, the
// accumulator and ECX, memory size, addressing sample, immediate sizes);
// two of each signature are kept, so every accepted form and size is
// covered with every addressing kind without repeating the same shape.
#include "tests/x86_simd/simd_oracle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/test_files.h"
#include "x86/encoder.h"
#include "x86/insn_names.h"

namespace simdoracle {

namespace {

// The upper half of a code is its group, the lower half the instruction within it: 0x4130000C
// gives 0x4130 and is kept.
bool IsSimdGroup(uint32_t code) {
  uint32_t g = code >> 16;
  return g == 0x4110 || g == 0x4120 || g == 0x4121 || g == 0x4130;
}

// A null pointer gives an empty string. The cast is needed because tolower is undefined for
// negative values, which a plain char can hold.
std::string Lower(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = (char)std::tolower((unsigned char)c);
  return r;
}

// Value initialisation zeroes the fields not set here, so no stray valueHigh gets into an operand
// block.
CImmValue Imm(int size, uint32_t v) {
  CImmValue x{};
  x.size = size;
  x.value = v;
  return x;
}

// memSize stays as Clear set it; withMem in Candidates fills it in for each size it tries.
CRmOperand Mem(uint32_t rmCode, int dispSize, uint32_t disp, uint32_t seg = 0) {
  CRmOperand m;
  m.Clear();
  m.disp.valueHigh = 0;
  m.rmCode = rmCode;
  m.segment = seg;
  m.disp = Imm(dispSize, disp);
  return m;
}

// The base and index codes carry the address width: the 64-bit sample passes RAX and RCX through
// this same ADDR32_SIB form.
CRmOperand Sib(uint32_t base, uint32_t index, int scale, int dispSize, uint32_t disp, uint32_t seg = 0) {
  CRmOperand m = Mem(ADDR32_SIB, dispSize, disp, seg);
  m.base = base;
  m.index = index;
  m.scale = (uint8_t)scale;
  return m;
}

// Registers that have a special role stand beside ordinary ones of their class: XMM0 with XMM2, AL
// with DL, ECX with EDX. A rule that demands one fixed register is thus both met and missed. The
// 64-bit registers stay in the pool for modes 16 and 32, where CheckInsnOperands has to judge
// them.
std::vector<uint32_t> Registers(int mode) {
  std::vector<uint32_t> r = {XREG_MM1, XREG_MM7,  XREG_XMM0, XREG_XMM2, XREG_XMM7, XREG_AL,  XREG_DL,
                             XREG_AH,  XREG_AX,   XREG_DX,   XREG_BP,   XREG_EAX,  XREG_ECX, XREG_EDX,
                             XREG_ESI, XREG_RAX,  XREG_RCX,  XREG_RDX,  XREG_ST1,  XREG_FS};
  if (mode == 64) r.insert(r.end(), {XREG_R9, XREG_R9D, XREG_XMM9});  // need REX bits: refused
  return r;
}

// The position of an entry is its address index in the signature, so no two entries of a mode may
// agree in rmCode, displacement size, segment and base together, or AddressIndex would merge them.
// Each mode also has an address of another width, which calls for the address-size prefix, such as
// BX+DI in mode 32. ESP is sampled because it needs a SIB byte, and EBP without a displacement
// because it has to be written with a zero displacement byte.
std::vector<CRmOperand> Addresses(int mode) {
  if (mode == 16)
    return {Mem(ADDR16_BX_SI, 0, 0), Mem(ADDR16_BP, 1, 0xF0), Mem(ADDR16_ABS, 2, 0x1234, XREG_ES),
            Mem(ADDR32_EBX, 0, 0), Mem(XREG_ESI, 1, 0x11)};
  if (mode == 32)
    return {Mem(ADDR32_EBX, 0, 0), Mem(XREG_ESI, 1, 0x11),
            Sib(XREG_EAX, XREG_ECX, 4, 4, 0x12345678, XREG_FS), Mem(ADDR32_ABS, 4, 0x1000),
            Mem(ADDR16_BX_DI, 2, 0x1234), Mem(XREG_ESP, 0, 0), Mem(XREG_EBP, 0, 0)};
  return {Mem(XREG_RBX, 0, 0), Sib(XREG_RAX, XREG_RCX, 8, 1, 0x7F, XREG_GS), Mem(XREG_EBX, 1, 0x11),
          Mem(ADDR32_ABS, 4, 0x1000), Mem(XREG_RSP, 4, 0x12345678)};
}

// Size 0 is an operand of unstated size, for which MemText prints no "ptr".
const int kMemSizes[] = {0, 1, 2, 4, 8, 10, 16};

// 0x11 and 0xFE differ in bit 7, which Signature records, so a positive and a negative byte are
// kept apart.
std::vector<CImmValue> Immediates() { return {Imm(1, 0x11), Imm(1, 0xFE), Imm(2, 0x2211), Imm(4, 0x44332211)}; }

// Candidate operand blocks of one form.
void Candidates(uint32_t code, int form, int mode, std::vector<CInsnOperands>* out) {
  // Nothing is checked here, and the number of blocks is a product: in mode 32, FORM_REG_MEM_IMM
  // gives 20 registers * 4 immediates * 7 addresses * 7 sizes = 3920 blocks for one code. A new
  // register or address sample therefore lengthens every run noticeably.
  CInsnOperands base;
  base.Clear();
  base.imm.valueHigh = base.imm2.valueHigh = base.rm.disp.valueHigh = 0;
  base.code = code;
  base.form = form;
  base.bitMode = mode;
  const std::vector<uint32_t> regs = Registers(mode);
  const std::vector<CRmOperand> addrs = Addresses(mode);
  const std::vector<CImmValue> imms = Immediates();
  // The block is taken by value, so the caller's copy stays unchanged. Assigning rm replaces
  // memSize as well, which is why the size is set after it.
  auto withMem = [&](CInsnOperands o, auto&& next) {
    for (const CRmOperand& a : addrs)
      for (int size : kMemSizes) {
        o.rm = a;
        o.rm.memSize = size;
        next(o);
      }
  };
  auto push = [&](const CInsnOperands& o) { out->push_back(o); };
  switch (form) {
    case FORM_NONE: push(base); break;
    case FORM_REG:
      for (uint32_t r : regs) { CInsnOperands o = base; o.reg1 = r; push(o); }
      break;
    case FORM_MEM: withMem(base, push); break;
    case FORM_IMM:
    case FORM_REL:
      for (const CImmValue& i : imms) { CInsnOperands o = base; o.imm = i; push(o); }
      break;
    // A far pointer has no memory operand, yet its offset travels in rm.disp, while imm holds the
    // 16-bit selector.
    case FORM_FAR: {
      CInsnOperands o = base;
      o.imm = Imm(2, 0x10);
      o.rm.disp = Imm(4, 0x1000);
      push(o);
      break;
    }
    case FORM_MEM_IMM:
      for (const CImmValue& i : imms) { CInsnOperands o = base; o.imm = i; withMem(o, push); }
      break;
    case FORM_IMM_IMM:
      for (const CImmValue& i : imms) { CInsnOperands o = base; o.imm = i; o.imm2 = Imm(1, 0x22); push(o); }
      break;
    case FORM_REG_REG:
      for (uint32_t r1 : regs)
        for (uint32_t r2 : regs) { CInsnOperands o = base; o.reg1 = r1; o.reg2 = r2; push(o); }
      break;
    // The register sits in reg1 for both directions. The form alone tells which operand is the
    // destination, and IntelText swaps the two when it prints.
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      for (uint32_t r : regs) { CInsnOperands o = base; o.reg1 = r; withMem(o, push); }
      break;
    case FORM_REG_IMM:
      for (uint32_t r : regs)
        for (const CImmValue& i : imms) { CInsnOperands o = base; o.reg1 = r; o.imm = i; push(o); }
      break;
    case FORM_REG_REG_IMM:
      for (uint32_t r1 : regs)
        for (uint32_t r2 : regs)
          for (const CImmValue& i : imms) {
            CInsnOperands o = base; o.reg1 = r1; o.reg2 = r2; o.imm = i; push(o);
          }
      break;
    case FORM_REG_MEM_IMM:
    case FORM_MEM_REG_IMM:
      for (uint32_t r : regs)
        for (const CImmValue& i : imms) {
          CInsnOperands o = base; o.reg1 = r; o.imm = i; withMem(o, push);
        }
      break;
    case FORM_REG_IMM_IMM:
      for (uint32_t r : regs)
        for (const CImmValue& i : imms) {
          CInsnOperands o = base; o.reg1 = r; o.imm = i; o.imm2 = Imm(1, 0x22); push(o);
          // The same block goes out again with a word as second immediate, so the size rule of
          // imm2 is tested apart from that of imm.
          o.imm2 = Imm(2, 0x3322); push(o);
        }
      break;
    // XMM0 is the implicit third operand of the SSE4.1 blends; XMM2 shows whether a different
    // register is accepted in its place.
    case FORM_REG_REG_REG:
      for (uint32_t r1 : regs)
        for (uint32_t r2 : regs)
          for (uint32_t r3 : {XREG_XMM0, XREG_XMM2}) {
            CInsnOperands o = base; o.reg1 = r1; o.reg2 = r2; o.SetReg3(r3); push(o);
          }
      break;
    case FORM_REG_MEM_REG:
    case FORM_MEM_REG_REG:
      for (uint32_t r : regs)
        for (uint32_t r3 : {XREG_XMM0, XREG_XMM2}) {
          CInsnOperands o = base; o.reg1 = r; o.SetReg3(r3); withMem(o, push);
        }
      break;
    case FORM_REG_REG_IMM_IMM:
      for (uint32_t r1 : regs)
        for (uint32_t r2 : regs)
          for (const CImmValue& i : imms) {
            CInsnOperands o = base; o.reg1 = r1; o.reg2 = r2; o.imm = i; o.imm2 = Imm(1, 0x22); push(o);
          }
      break;
    default: break;
  }
}

// Multiplying the class by 8 leaves room below it for the marks. Even their sum, 1 + 2 + 3 = 6,
// stays under 8, so a marked register cannot be taken for one of the next class.
int RegTag(uint32_t reg) {
  int tag = GetRegisterClass(reg) * 8;
  if (reg == XREG_XMM0) tag += 1;
  if (IsAccumulator(reg)) tag += 2;
  if (reg == XREG_ECX) tag += 3;
  return tag;
}

// Blocks with equal strings count as the same shape. Memory fields are -1 in forms without memory,
// and the seventh field is the third register's tag or the size of imm2, depending on the form.
// The last field is 128 for 0xFE and 0 for 0x11. Eight ints of at most 11 characters and seven
// bars fit the buffer.
std::string Signature(const CInsnOperands& o, int addrIndex) {
  char buf[160];
  std::snprintf(buf, sizeof(buf), "%d|%d|%d|%d|%d|%d|%d|%d", o.form, RegTag(o.reg1), RegTag(o.reg2),
                IsMemoryForm(o.form) ? o.rm.memSize : -1, IsMemoryForm(o.form) ? addrIndex : -1, o.imm.size,
                o.form == FORM_REG_REG_REG || o.form == FORM_REG_MEM_REG ? RegTag(o.GetReg3()) : o.imm2.size,
                (int)(o.imm.value & 0x80));
  return buf;
}

// Finds the sample an operand was copied from. Index and scale need no comparison while no two
// samples of a mode differ in them alone. Returns -1 when nothing matches.
int AddressIndex(const CRmOperand& rm, int mode) {
  const std::vector<CRmOperand> addrs = Addresses(mode);
  for (size_t i = 0; i < addrs.size(); ++i)
    if (addrs[i].rmCode == rm.rmCode && addrs[i].disp.size == rm.disp.size && addrs[i].segment == rm.segment &&
        addrs[i].base == rm.base)
      return (int)i;
  return -1;
}

// --- Intel text --------------------------------------------------------------

std::string RegName(uint32_t reg) { return Lower(GetRegisterMnemonic(reg)); }

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "0x%x", v);
  return buf;
}

// Cuts off bits above the declared size, so 0x1FE of size 1 prints as 0xfe. Sizes other than 1 and
// 2 pass the value through.
uint32_t ValueOfSize(const CImmValue& v) {
  switch (v.size) {
    case 1: return v.value & 0xFF;
    case 2: return v.value & 0xFFFF;
    default: return v.value;
  }
}

// After a register the value is signed: 0xF0 of size 1 becomes "-0x10", as in [bp-0x10]. Standing
// alone it is an absolute address and is printed unsigned.
std::string Displacement(const CImmValue& d, bool alone) {
  if (d.size == 0) return "";
  int32_t v = d.size == 1 ? (int8_t)(d.value & 0xFF) : d.size == 2 ? (int16_t)(d.value & 0xFFFF) : (int32_t)d.value;
  if (alone) return Hex(ValueOfSize(d));
  // The negation is done in 64 bits because -0x80000000 does not fit int32_t.
  if (v < 0) return "-" + Hex((uint32_t)(-(int64_t)v));
  return "+" + Hex((uint32_t)v);
}

std::string Address(const CRmOperand& rm) {
  static const char* const k16[] = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "", "bx", "bp"};
  std::string inner;
  uint32_t c = rm.rmCode;
  if (IsAddrForm16(c)) {
    // Bits 16 to 23 hold the ordinal of the form, counted from 1. The empty table slot keeps the
    // later names in place; ADDR16_ABS, which has no register, is handled before the lookup.
    int ordinal = (int)((c >> 16) & 0xFF);
    if (c == ADDR16_ABS) inner = Displacement(rm.disp, true);
    else inner = k16[ordinal - 1] + Displacement(rm.disp, false);
  } else if (c == ADDR32_ABS) {
    inner = Displacement(rm.disp, true);
  } else if (c == ADDR32_SIB) {
    std::string b = rm.base == XREG_NONE ? "" : RegName(rm.base);
    std::string idx;
    // Index number 4 means "no index" in a SIB byte without REX extension, so a register such as
    // ESP is not printed. A scale of 0 is read as 1.
    if (rm.index != XREG_NONE && (rm.index & 7) != 4) idx = std::to_string(rm.scale ? rm.scale : 1) + "*" + RegName(rm.index);
    inner = b;
    if (!idx.empty()) inner += (inner.empty() ? "" : "+") + idx;
    // The displacement counts as alone when neither base nor index was printed. With both, the FS
    // sample of mode 32 comes out as fs:[eax+4*ecx+0x12345678].
    inner += Displacement(rm.disp, inner.empty());
  } else if (IsAddrForm32(c)) {
    // The 32-bit ordinals start at 0x0A. The two empty slots belong to forms without a single
    // fixed register, which the branches above take.
    static const char* const k32[] = {"eax", "ecx", "edx", "ebx", "", "", "esi", "edi", "ebp"};
    inner = k32[((c >> 16) & 0xFF) - 0x0A] + Displacement(rm.disp, false);
  } else {
    // Here rmCode is itself a register code, so ESI with displacement 0x11 gives [esi+0x11].
    inner = RegName(c) + Displacement(rm.disp, false);
  }
  std::string seg = rm.segment ? RegName(rm.segment) + ":" : "";
  return seg + "[" + inner + "]";
}

// Without a known size the text has no "ptr", and the assembler must infer the size from the
// mnemonic and the other operands.
std::string MemText(const CRmOperand& rm) {
  const char* size = nullptr;
  switch (rm.memSize) {
    case 1: size = "byte"; break;
    case 2: size = "word"; break;
    case 4: size = "dword"; break;
    case 8: size = "qword"; break;
    case 10: size = "tbyte"; break;
    case 16: size = "xmmword"; break;
    default: break;
  }
  return (size ? std::string(size) + " ptr " : std::string()) + Address(rm);
}

}  // namespace

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof(buf), "%02X", bytes[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

std::string CanonicalPrefixes(const std::string& hex) {
  std::vector<std::string> bytes;
  std::stringstream ss(hex);
  std::string b;
  while (ss >> b) bytes.push_back(b);
  // The entries are upper case, as HexOf and EncodingHex write them; lower-case input would not
  // match. For two-digit upper-case text, string order is also numeric order.
  static const std::set<std::string> kLegacy = {"26", "2E", "36", "3E", "64", "65", "66", "67"};
  size_t n = 0;
  while (n < bytes.size() && kLegacy.count(bytes[n])) ++n;
  // A 0x66 right before the opcode or REX may be the mandatory prefix: it
  // keeps its place when no F2/F3 follows.
  size_t sortEnd = n;
  bool mandatoryFollows = n < bytes.size() && (bytes[n] == "F2" || bytes[n] == "F3");
  // For "67 64 66 0F 58 0B" three prefixes are found, the last 66 is left out of the sort, and the
  // result is "64 67 66 0F 58 0B". In "67 66 F2 0F 38 F1 CA" the F2 is mandatory, so the 66 is an
  // operand-size prefix and is sorted too: "66 67 F2 ...".
  if (!mandatoryFollows && n > 0 && bytes[n - 1] == "66") --sortEnd;
  std::sort(bytes.begin(), bytes.begin() + (long)sortEnd);
  std::string r;
  for (const std::string& x : bytes) r += (r.empty() ? "" : " ") + x;
  return r;
}

// Filters without sorting, so the ascending order is that of the library's table.
std::vector<uint32_t> SimdCodes() {
  const uint32_t* codes = nullptr;
  int n = GetKnownInsnCodes(&codes);
  std::vector<uint32_t> r;
  for (int i = 0; i < n; ++i)
    if (IsSimdGroup(codes[i])) r.push_back(codes[i]);
  return r;
}

// Operands are listed in Intel order, destination first, whatever field they are stored in:
// FORM_MEM_REG_IMM prints rm, reg1, imm, as in "pextrw word ptr [ebx], xmm1, 0x11".
std::string IntelText(const CInsnOperands& o) {
  std::string m = Lower(GetInsnMnemonic(o.code));
  std::vector<std::string> ops;
  auto imm = [](const CImmValue& v) { return Hex(ValueOfSize(v)); };
  switch (o.form) {
    case FORM_NONE: break;
    case FORM_REG: ops = {RegName(o.reg1)}; break;
    case FORM_MEM: ops = {MemText(o.rm)}; break;
    case FORM_REG_REG: ops = {RegName(o.reg1), RegName(o.reg2)}; break;
    case FORM_REG_MEM: ops = {RegName(o.reg1), MemText(o.rm)}; break;
    case FORM_MEM_REG: ops = {MemText(o.rm), RegName(o.reg1)}; break;
    case FORM_REG_IMM: ops = {RegName(o.reg1), imm(o.imm)}; break;
    case FORM_REG_REG_IMM: ops = {RegName(o.reg1), RegName(o.reg2), imm(o.imm)}; break;
    case FORM_REG_MEM_IMM: ops = {RegName(o.reg1), MemText(o.rm), imm(o.imm)}; break;
    case FORM_MEM_REG_IMM: ops = {MemText(o.rm), RegName(o.reg1), imm(o.imm)}; break;
    case FORM_REG_IMM_IMM: ops = {RegName(o.reg1), imm(o.imm), imm(o.imm2)}; break;
    case FORM_REG_REG_REG: ops = {RegName(o.reg1), RegName(o.reg2), RegName(o.GetReg3())}; break;
    case FORM_REG_MEM_REG: ops = {RegName(o.reg1), MemText(o.rm), RegName(o.GetReg3())}; break;
    case FORM_REG_REG_IMM_IMM: ops = {RegName(o.reg1), RegName(o.reg2), imm(o.imm), imm(o.imm2)}; break;
    default: break;
  }
  for (size_t i = 0; i < ops.size(); ++i) m += (i ? ", " : " ") + ops[i];
  return m;
}

std::vector<Case> GenerateCases(const std::vector<uint32_t>& codes, int mode) {
  // Every operand form, also those no SIMD code takes: a validator that
  // accepted one of them would show up as a case our encoder left empty.
  static const int kForms[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 19, 20, 21, 22};
  const int kKeep = 2;
  std::vector<Case> cases;
  for (uint32_t code : codes) {
    // Counted anew for each code, so a shape seen with one instruction does not use up the places
    // of another.
    std::map<std::string, int> kept;
    for (int form : kForms) {
      std::vector<CInsnOperands> cands;
      Candidates(code, form, mode, &cands);
      for (CInsnOperands& o : cands) {
        // Looked up before validation, while the address is still exactly as Candidates built it.
        int addr = IsMemoryForm(form) ? AddressIndex(o.rm, mode) : -1;
        // Refused blocks leave before the count, so they take no place from accepted ones of the
        // same signature.
        if (IsCheckError(CheckInsnOperands(o))) continue;
        std::string sig = Signature(o, addr);
        // A new signature starts at 0, so the first two blocks pass and later ones are dropped.
        if (kept[sig]++ >= kKeep) continue;
        Case c;
        c.code = code;
        c.mode = mode;
        c.ops = o;
        CInsnCode enc;
        enc.Clear();
        bool ok = EncodeInsn(o, enc);
        uint8_t buf[kMaxInsnBytes + 8];
        // The bytes must be written before Free releases the encoding. A block that was accepted
        // but not encoded still becomes a case, with encoded false, so that a disagreement between
        // validator and encoder stays visible.
        int n = WriteInsnBytes(enc, buf, true);
        enc.Free();
        c.bytes.assign(buf, buf + n);
        c.encoded = ok && n > 0;
        c.text = IntelText(o);
        cases.push_back(c);
      }
    }
  }
  return cases;
}

namespace {

// One printed instruction: comment removed, blanks collapsed, lower case.
std::string Normalize(std::string line, std::string* encoding) {
  // The encoding sits in the comment, so it is taken out before the comment is erased. The word
  // "encoding" is required, or brackets in another comment would be read as bytes.
  size_t hash = line.find('#');
  if (hash != std::string::npos) {
    if (encoding) {
      size_t open = line.find('[', hash), close = line.find(']', hash);
      if (open != std::string::npos && close != std::string::npos && line.find("encoding", hash) != std::string::npos)
        *encoding = line.substr(open + 1, close - open - 1);
    }
    line.erase(hash);
  }
  std::string out;
  bool blank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written before the next character, which drops leading
      // and trailing blanks.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += (char)std::tolower((unsigned char)c);
  }
  // Assembler directives such as .text come back empty, and the callers skip them.
  if (out.empty() || out[0] == '.') return "";
  return out;
}

// "0x66,0x0f" -> "66 0F"
std::string EncodingHex(const std::string& e) {
  std::string r;
  std::stringstream ss(e);
  std::string item;
  while (std::getline(ss, item, ',')) {
    unsigned v = (unsigned)std::strtoul(item.c_str(), nullptr, 16);
    char buf[4];
    std::snprintf(buf, sizeof(buf), "%02X", v & 0xFF);
    if (!r.empty()) r += ' ';
    r += buf;
  }
  return r;
}

// Line numbers named by llvm-mc's diagnostics ("file:LINE:COL: ...").
std::map<int, std::string> DiagnosticLines(const std::string& err, const std::string& file) {
  std::map<int, std::string> r;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    // Echoed source lines and caret lines do not begin with the file name and are passed over.
    if (line.compare(0, file.size() + 1, file + ":") != 0) continue;
    int n = std::atoi(line.c_str() + file.size() + 1);
    // The first message for a line wins. "x.s:5:1: error" is stored under 5 as "5:1: error".
    if (n > 0 && !r.count(n)) r[n] = line.substr(file.size() + 1);
  }
  return r;
}

}  // namespace

// Results are matched to cases by position, so all cases must be of this one mode and keep their
// order during the call. Six files whose names start with base are written and stay on disk.
bool RunLlvmMc(std::vector<Case>& cases, int mode, const std::string& base, std::string* error) {
  if (std::system("llvm-mc --version > /dev/null 2>&1") != 0) {
    *error = "llvm-mc is not installed";
    return false;
  }
  // The disassembler learns the bit mode from the triple alone. The assembler run gets it from the
  // .code directive at the top of the reference file.
  const char* triple = mode == 16 ? "i386-unknown-unknown-code16" : mode == 64 ? "x86_64" : "i386";
  // Our bytes: one case per line, each ended by UD2 (0F 0B) so that the
  // decodings can be split even where llvm-mc reads prefixes as part of the
  // next instruction.
  const std::string ours = base + "_ours.txt", ref = base + "_ref.s";
  {
    // The inner block closes the stream, so the file is complete before llvm-mc reads it.
    std::ofstream out(ours);
    for (const Case& c : cases) {
      for (uint8_t b : c.bytes) {
        char buf[8];
        std::snprintf(buf, sizeof(buf), "0x%02x ", b);
        out << buf;
      }
      // A case without bytes still gets its separator, which keeps line numbers and UD2 counts in
      // step with the case index.
      out << "0x0f 0x0b\n";
    }
  }
  {
    std::ofstream out(ref);
    out << (mode == 16 ? ".code16\n" : mode == 64 ? ".code64\n" : ".code32\n");
    for (size_t i = 0; i < cases.size(); ++i) out << "c" << i << ":\n" << cases[i].text << "\n";
  }
  std::string cmd = std::string("llvm-mc -disassemble -show-encoding -output-asm-variant=1 -triple=") + triple +
                    " " + ours + " > " + base + "_ours.out 2> " + base + "_ours.err";
  // Invalid encodings can also give a failing exit status, so the run counts as failed only if
  // nothing was printed.
  if (std::system(cmd.c_str()) != 0 && ReadAll(base + "_ours.out").empty()) {
    *error = "llvm-mc -disassemble failed: " + ReadAll(base + "_ours.err");
    return false;
  }
  cmd = std::string("llvm-mc -show-encoding -x86-asm-syntax=intel -output-asm-variant=1 -triple=") +
        (mode == 64 ? "x86_64" : "i386") + " " + ref + " > " + base + "_ref.out 2> " + base + "_ref.err";
  // The status is ignored because a rejected text is an expected result; it is read from the error
  // file case by case below.
  std::system(cmd.c_str());

  // Decodings of our bytes, split at the UD2 separators.
  {
    std::map<int, std::string> bad = DiagnosticLines(ReadAll(base + "_ours.err"), ours);
    for (const auto& b : bad)
      if (b.first - 1 < (int)cases.size()) cases[(size_t)b.first - 1].oursInvalid = true;
    std::istringstream in(ReadAll(base + "_ours.out"));
    std::string line;
    size_t index = 0;
    while (std::getline(in, line) && index < cases.size()) {
      std::string text = Normalize(line, nullptr);
      if (text.empty()) continue;
      if (text == "ud2") {
        ++index;
        continue;
      }
      std::string& o = cases[index].ours;
      // Bytes that decode as more than one instruction show up joined by " | " and so differ from
      // a single printed one.
      o += (o.empty() ? "" : " | ") + text;
    }
  }
  // Reference decodings and bytes, split at the labels.
  {
    std::map<int, std::string> bad = DiagnosticLines(ReadAll(base + "_ref.err"), ref);
    for (const auto& b : bad) {
      int idx = (b.first - 2) / 2;  // line 1 is the mode directive; label, text per case
      if (idx >= 0 && idx < (int)cases.size()) cases[(size_t)idx].refError = b.second;
    }
    std::istringstream in(ReadAll(base + "_ref.out"));
    std::string line;
    long index = -1;
    while (std::getline(in, line)) {
      // Printed instructions are indented, so one that begins with c is not mistaken for a label.
      if (!line.empty() && line[0] == 'c' && line.back() == ':') {
        index = std::strtol(line.c_str() + 1, nullptr, 10);
        continue;
      }
      std::string enc;
      std::string text = Normalize(line, &enc);
      if (text.empty() || index < 0 || index >= (long)cases.size()) continue;
      Case& c = cases[(size_t)index];
      c.ref += (c.ref.empty() ? "" : " | ") + text;
      std::string hex = EncodingHex(enc);
      c.refBytes += (c.refBytes.empty() || hex.empty() ? "" : " ") + hex;
    }
  }
  return true;
}

}  // namespace simdoracle
