// Writes a validated operand block as the assembler text llvm-mc reads:
// Intel syntax for everything but relative branches and direct far
// transfers, which llvm-mc's Intel parser does not take with a numeric
// target; those are written in AT&T syntax with the same operands (the
// printed decoding is Intel either way).
#include <cinttypes>
#include <cstdio>

#include "oracle.h"

namespace oracle {

namespace {

const char* const kGp8[16] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh",
                              "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"};
const char* const kGp8Rex[4] = {"spl", "bpl", "sil", "dil"};
const char* const kGp16[16] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
                               "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
const char* const kGp32[16] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
                               "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
const char* const kGp64[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                               "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"};
const char* const kSeg[6] = {"es", "cs", "ss", "ds", "fs", "gs"};

std::string Signed(int64_t v) { return std::to_string(v); }

// The value of an immediate read with its recorded size, sign-extended.
int64_t ImmSigned(const CImmValue& v) {
  uint64_t x = v.Get64();
  switch (v.size) {
    case 1: return (int8_t)(x & 0xFF);
    case 2: return (int16_t)(x & 0xFFFF);
    case 4: return (int32_t)(x & 0xFFFFFFFF);
    default: return (int64_t)x;
  }
}

uint64_t ImmUnsigned(const CImmValue& v) {
  uint64_t x = v.Get64();
  switch (v.size) {
    case 1: return x & 0xFF;
    case 2: return x & 0xFFFF;
    case 4: return x & 0xFFFFFFFF;
    default: return x;
  }
}

std::string SizeKeyword(int memSize) {
  switch (memSize) {
    case 1: return "byte ptr ";
    case 2: return "word ptr ";
    case 4: return "dword ptr ";
    case 6: return "fword ptr ";
    case 8: return "qword ptr ";
    case 10: return "tbyte ptr ";
    case 16: return "xmmword ptr ";
  }
  return "";
}

// Name of an address register. A register (SIB base and index, or a general
// register standing in rmCode) addresses with its own width, so [ECX] in bit
// mode 64 is a 32-bit address (0x67); only the addressing-form codes follow
// the mode (the 32-bit forms address with the 64-bit registers in mode 64).
std::string AddrReg(uint32_t reg, int mode) {
  int hw = reg & 0xF;
  switch (GetRegisterClass(reg)) {
    case rc::GP16: return kGp16[hw];
    case rc::GP32: return kGp32[hw];
    case rc::GP64: return kGp64[hw];
  }
  return "";
}

std::string AddDisp(const std::string& base, const CImmValue& d) {
  if (d.size == 0) return base;
  int64_t v = ImmSigned(d);
  if (base.empty()) return Signed(v);
  if (v < 0) return base + " - " + std::to_string(-v);
  return base + " + " + std::to_string(v);
}

std::string Address(const CRmOperand& m, int mode) {
  std::string r32 = mode == 64 ? "r" : "e";
  std::string inner;
  switch (m.rmCode) {
    case am::A16_BX_SI: inner = AddDisp("bx + si", m.disp); break;
    case am::A16_BX_DI: inner = AddDisp("bx + di", m.disp); break;
    case am::A16_BP_SI: inner = AddDisp("bp + si", m.disp); break;
    case am::A16_BP_DI: inner = AddDisp("bp + di", m.disp); break;
    case am::A16_SI: inner = AddDisp("si", m.disp); break;
    case am::A16_DI: inner = AddDisp("di", m.disp); break;
    case am::A16_BX: inner = AddDisp("bx", m.disp); break;
    case am::A16_BP: inner = AddDisp("bp", m.disp); break;
    case am::A16_ABS:
    case am::A32_ABS: inner = std::to_string(ImmUnsigned(m.disp)); break;
    case am::A32_EAX: inner = AddDisp(r32 + "ax", m.disp); break;
    case am::A32_ECX: inner = AddDisp(r32 + "cx", m.disp); break;
    case am::A32_EDX: inner = AddDisp(r32 + "dx", m.disp); break;
    case am::A32_EBX: inner = AddDisp(r32 + "bx", m.disp); break;
    case am::A32_ESI: inner = AddDisp(r32 + "si", m.disp); break;
    case am::A32_EDI: inner = AddDisp(r32 + "di", m.disp); break;
    case am::A32_EBP: inner = AddDisp(r32 + "bp", m.disp); break;
    case am::A32_SIB: {
      std::string base = AddrReg(m.base, mode);
      if (base.empty()) return "";
      std::string s = base;
      // Index hardware number 4 means no index.
      if ((m.index & 0xF) != 4) {
        std::string idx = AddrReg(m.index, mode);
        if (idx.empty()) return "";
        int scale = m.scale == 2 || m.scale == 4 || m.scale == 8 ? m.scale : 1;
        s += " + " + idx + "*" + std::to_string(scale);
      }
      inner = AddDisp(s, m.disp);
      break;
    }
    default: {
      std::string r = AddrReg(m.rmCode, mode);
      if (r.empty()) return "";
      inner = AddDisp(r, m.disp);
    }
  }
  std::string seg;
  if (m.segment) {
    seg = RegisterName(m.segment, mode);
    if (seg.empty()) return "";
    seg += ":";
  }
  return seg + "[" + inner + "]";
}

// AT&T form of a memory operand: seg:disp(base,index,scale).
std::string AttAddress(const CRmOperand& m, int mode) {
  auto R = [&](const std::string& n) { return n.empty() ? n : "%" + n; };
  std::string r32 = mode == 64 ? "r" : "e";
  std::string regs;
  switch (m.rmCode) {
    case am::A16_BX_SI: regs = "%bx,%si"; break;
    case am::A16_BX_DI: regs = "%bx,%di"; break;
    case am::A16_BP_SI: regs = "%bp,%si"; break;
    case am::A16_BP_DI: regs = "%bp,%di"; break;
    case am::A16_SI: regs = "%si"; break;
    case am::A16_DI: regs = "%di"; break;
    case am::A16_BX: regs = "%bx"; break;
    case am::A16_BP: regs = "%bp"; break;
    case am::A16_ABS:
    case am::A32_ABS: break;
    case am::A32_EAX: regs = "%" + r32 + "ax"; break;
    case am::A32_ECX: regs = "%" + r32 + "cx"; break;
    case am::A32_EDX: regs = "%" + r32 + "dx"; break;
    case am::A32_EBX: regs = "%" + r32 + "bx"; break;
    case am::A32_ESI: regs = "%" + r32 + "si"; break;
    case am::A32_EDI: regs = "%" + r32 + "di"; break;
    case am::A32_EBP: regs = "%" + r32 + "bp"; break;
    case am::A32_SIB: {
      regs = R(AddrReg(m.base, mode));
      if (regs.empty()) return "";
      if ((m.index & 0xF) != 4) {
        std::string idx = R(AddrReg(m.index, mode));
        if (idx.empty()) return "";
        int scale = m.scale == 2 || m.scale == 4 || m.scale == 8 ? m.scale : 1;
        regs += "," + idx + "," + std::to_string(scale);
      }
      break;
    }
    default:
      regs = R(AddrReg(m.rmCode, mode));
      if (regs.empty()) return "";
  }
  std::string s;
  if (m.segment) {
    std::string seg = RegisterName(m.segment, mode);
    if (seg.empty()) return "";
    s = "%" + seg + ":";
  }
  if (m.rmCode == am::A16_ABS || m.rmCode == am::A32_ABS) return s + std::to_string(ImmUnsigned(m.disp));
  if (m.disp.size) s += std::to_string(ImmSigned(m.disp));
  return s + "(" + regs + ")";
}

std::string MemText(const CodeInfo& ci, const CInsnOperands& o) {
  std::string a = Address(o.rm, o.bitMode);
  if (a.empty()) return "";
  if (ci.flags & kNoMemSize) return a;
  if (ci.flags & kFarMem) {
    // The memory size names the offset width of the far pointer.
    switch (o.rm.memSize) {
      case 2: return "dword ptr " + a;
      case 4: return "fword ptr " + a;
      case 8: return "tbyte ptr " + a;
    }
    return a;
  }
  return SizeKeyword(o.rm.memSize) + a;
}

std::string ImmText(const CImmValue& v) { return Signed(ImmSigned(v)); }

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) return "";
    s += (i ? ", " : " ") + parts[i];
  }
  return s;
}

}  // namespace

std::string RegisterName(uint32_t code, int mode) {
  int cls = GetRegisterClass(code);
  int hw = code & 0xFF;
  if (hw > 15) return "";
  switch (cls) {
    case rc::GP8:
      // Hardware numbers 4..7 are AH..BH, unless the code is one of the
      // REX-only byte registers (flag byte 02, ordinal from 9 on).
      if (hw >= 4 && hw < 8 && ((code >> 16) & 0xFF) >= 9) return kGp8Rex[hw - 4];
      return kGp8[hw];
    case rc::GP16: return kGp16[hw];
    case rc::GP32: return kGp32[hw];
    case rc::GP64: return kGp64[hw];
    case rc::CONTROL: return "cr" + std::to_string(hw);
    case rc::DEBUG: return "dr" + std::to_string(hw);
    case rc::X87: return "st(" + std::to_string(hw) + ")";
    case rc::MMX: return hw < 8 ? "mm" + std::to_string(hw) : "";
    case rc::XMM: return "xmm" + std::to_string(hw);
    case rc::SEGMENT: return hw < 6 ? kSeg[hw] : "";
    default: return "";  // class 0x15 has no assembler name
  }
}

std::string HexBytes(const std::vector<uint8_t>& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[i]);
    s += buf;
  }
  return s;
}

std::string DescribeOps(const CInsnOperands& o) {
  char buf[512];
  snprintf(buf, sizeof buf,
           "code=0x%08X form=%d mode=%d reg1=0x%08X reg2=0x%08X rm{seg=0x%X size=%d rmCode=0x%08X "
           "scale=%u index=0x%08X base=0x%08X disp=%d:0x%X} imm=%d:0x%X:%X imm2=%d:0x%X",
           o.code, o.form, o.bitMode, o.reg1, o.reg2, o.rm.segment, o.rm.memSize, o.rm.rmCode,
           o.rm.scale, o.rm.index, o.rm.base, o.rm.disp.size, o.rm.disp.value, o.imm.size,
           o.imm.value, o.imm.valueHigh, o.imm2.size, o.imm2.value);
  return buf;
}

bool RenderCase(Case& c) {
  const CodeInfo* ci = FindCode(c.code);
  if (!ci) return false;
  const CInsnOperands& o = c.ops;
  int mode = o.bitMode;
  auto R = [&](uint32_t r) { return RegisterName(r, mode); };
  auto M = [&]() { return MemText(*ci, o); };
  std::string mn = ci->mnemonic;
  c.att = false;

  // Relative branches: AT&T syntax, the target written as the displacement
  // (llvm-mc prints a decoded branch target the same way).
  if (o.form == 5 && (ci->flags & kBranch)) {
    c.att = true;
    c.text = mn + " " + ImmText(o.imm);
    return true;
  }
  // Direct far transfer: AT&T "ljmp $sel, $off", with the operand-size
  // suffix when the offset width differs from the mode's.
  if (o.form == 4 && (ci->flags & kFarDirect)) {
    c.att = true;
    std::string suffix;
    if (o.rm.disp.size == 2 && mode != 16) suffix = "w";
    if (o.rm.disp.size == 4 && mode == 16) suffix = "l";
    c.text = mn + suffix + " $" + std::to_string(o.imm.value & 0xFFFF) + ", $" +
             std::to_string(ImmUnsigned(o.rm.disp));
    return true;
  }
  // Indirect near and far transfers through memory: AT&T syntax, whose
  // suffix names the operand (or far pointer offset) width; llvm-mc's Intel
  // parser ignores the width of a far pointer and reads an absolute near
  // target [n] as a direct branch.
  if (o.form == 2 && (ci->flags & (kIndirect | kFarMem))) {
    std::string a = AttAddress(o.rm, mode);
    const char* suffix = o.rm.memSize == 2 ? "w" : o.rm.memSize == 4 ? "l" : o.rm.memSize == 8 ? "q" : "";
    if (a.empty() || !*suffix) return false;
    c.att = true;
    c.text = mn + suffix + " *" + a;
    return true;
  }
  if ((ci->flags & kInt) && (o.imm.value & 0xFF) == 3) {
    c.text = "int3";
    return true;
  }

  // PUSHF/POPF: the plain spelling is the 16-bit form outside bit mode 64.
  if (mode != 64 && (mn == "pushfw" || mn == "popfw")) mn.pop_back();
  // SYSEXIT in bit mode 64 is the REX.W form (return to 64-bit code).
  if (ci->code == 0x4000031C && mode == 64) mn = "sysexitq";
  // MOV with an 8-byte immediate is the B8+r form with a 64-bit immediate.
  if (ci->code == 0x40000192 && o.form == 9 && o.imm.size == 8) mn = "movabs";
  // A segment register load or store always moves 16 bits, whatever
  // memory size the block records (validation admits 2 and 8).
  if (ci->code == 0x40000192 && (o.form == 7 || o.form == 8) &&
      GetRegisterClass(o.reg1) == rc::SEGMENT) {
    std::string a = Address(o.rm, mode);
    if (a.empty() || R(o.reg1).empty()) return false;
    c.text = mn + (o.form == 7 ? " " + R(o.reg1) + ", word ptr " + a : " word ptr " + a + ", " + R(o.reg1));
    return true;
  }

  std::string ops;
  switch (o.form) {
    case 0: ops = ""; break;
    case 1: ops = Join({R(o.reg1)}); break;
    case 2: ops = Join({M()}); break;
    case 3: ops = Join({ImmText(o.imm)}); break;
    case 6:
      if (ci->flags & kOut) ops = Join({R(o.reg2), R(o.reg1)});
      else ops = Join({R(o.reg1), R(o.reg2)});
      break;
    case 7: ops = Join({R(o.reg1), M()}); break;
    case 8:
      if (ci->flags & kVmwriteMem) ops = Join({R(o.reg1), M()});
      else ops = Join({M(), R(o.reg1)});
      break;
    case 9:
      if (ci->flags & kOut) ops = Join({std::to_string(ImmUnsigned(o.imm)), R(o.reg1)});
      else if (ci->code == 0x40000102) ops = Join({R(o.reg1), std::to_string(ImmUnsigned(o.imm))});
      else ops = Join({R(o.reg1), ImmText(o.imm)});
      break;
    case 10: ops = Join({M(), ImmText(o.imm)}); break;
    case 11: ops = Join({std::to_string(ImmUnsigned(o.imm)), std::to_string(ImmUnsigned(o.imm2))}); break;
    case 14: ops = Join({R(o.reg1), R(o.reg2), ImmText(o.imm)}); break;
    case 15: ops = Join({R(o.reg1), M(), ImmText(o.imm)}); break;
    case 16: ops = Join({M(), R(o.reg1), ImmText(o.imm)}); break;
    case 17: ops = Join({R(o.reg1), ImmText(o.imm), ImmText(o.imm2)}); break;
    case 19: ops = Join({R(o.reg1), R(o.reg2), R(o.GetReg3())}); break;
    case 20: ops = Join({M(), R(o.reg1), R(o.GetReg3())}); break;
    case 21: ops = Join({R(o.reg1), M(), R(o.GetReg3())}); break;
    case 22: ops = Join({R(o.reg1), R(o.reg2), ImmText(o.imm), ImmText(o.imm2)}); break;
    default: return false;
  }
  if (o.form != 0 && ops.empty()) return false;
  // A repeat prefix recorded by the assembler (string instructions).
  std::string rep = o.repPrefix == 0xF3 ? "rep " : o.repPrefix == 0xF2 ? "repne " : "";
  c.text = rep + mn + ops;
  return true;
}

}  // namespace oracle
