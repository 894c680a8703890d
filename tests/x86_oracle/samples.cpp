// Operand samples: for every form a pool of candidate operand blocks
// (registers of every class, memory operands with 16-bit, 32-bit, SIB,
// absolute and register-code addressing and every memory size the
// validators know, immediates of each size). Every candidate goes through
// CheckInsnOperands; the accepted ones are grouped by an operand signature
// (register classes, special registers, memory size and addressing kind,
// immediate size and value class) and a few of each signature are kept, so
// every accepted form and size combination is covered without testing the
// same shape hundreds of times.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "oracle.h"

namespace oracle {

namespace {

// The full set has 41 registers, or 50 in mode 64. Two-register forms pair it with itself, which
// gives 1681 or 2500 candidates.
std::vector<uint32_t> Registers(int mode, bool small) {
  std::vector<uint32_t> r = {
      reg::AL, reg::CL, reg::DH, reg::BH,                          // 8-bit
      reg::AX, reg::CX, reg::DX, reg::SP, reg::BP, reg::DI,          // 16-bit
      reg::EAX, reg::ECX, reg::EDX, reg::ESP, reg::EBP, reg::EDI,    // 32-bit
      reg::RAX, reg::RCX, reg::RDX, reg::RSP, reg::RDI,             // 64-bit (143 outside mode 64)
      reg::CR0, reg::CR2, reg::CR4, reg::SYS15_0, reg::DR0, reg::DR7,
      reg::ST0, reg::ST1, reg::ST3, reg::MM0, reg::MM3, reg::XMM0, reg::XMM2, reg::XMM7,
      reg::ES, reg::CS, reg::SS, reg::DS, reg::FS, reg::GS};
  if (mode == 64) {
    // Registers that need REX bits: the encoder may only accept them where
    // it can express them (REX.W forms).
    r.insert(r.end(), {reg::R9, reg::R12, reg::R13, reg::R9D, reg::R9W, reg::R9B, reg::SPL, reg::CR8,
                       reg::XMM9});
  }
  // This assignment replaces the whole list, including what mode 64 added above, so the extended
  // registers wanted here have to be inserted again afterwards. The result is 18 registers, or 20
  // in mode 64, which keeps three nested register loops at 5832 or 8000 candidates instead of
  // 68921 or 125000.
  if (small) {
    // One or two of each class for the three-operand forms.
    r = {reg::AL, reg::CL, reg::AX, reg::DX, reg::EAX, reg::ECX, reg::EDX, reg::RAX, reg::RCX,
         reg::CR0, reg::DR7, reg::ST0, reg::ST3, reg::MM3, reg::XMM0, reg::XMM2, reg::ES, reg::FS};
    if (mode == 64) r.insert(r.end(), {reg::R9, reg::R9D});
  }
  return r;
}

CImmValue Imm(int size, uint64_t v) {
  CImmValue x{};
  x.size = size;
  x.Set64(v);
  return x;
}

std::vector<CImmValue> Immediates(bool small) {
  if (small)
    return {Imm(1, 0x11), Imm(1, 1), Imm(2, 0x2211), Imm(4, 0x44332211)};
  // The byte patterns rise from the low byte (11 22 33 44), so a truncated or misplaced immediate
  // shows in the encoding. The values 1 and 3 get signatures of their own in ImmSig, while 0x11,
  // 0xFE and 0x80 share one and compete for the same sample slots.
  return {Imm(1, 0x11), Imm(1, 0xFE), Imm(1, 1), Imm(1, 3), Imm(1, 0x80),
          Imm(2, 0x2211), Imm(2, 0xFFFE), Imm(4, 0x44332211), Imm(4, 0xFFFFFF00),
          Imm(8, 0x8877665544332211ull)};
}

// A dispSize of 0 means no displacement, and seg 0 means no segment override. The memory size is
// not set here; Memories fills it in for each address.
CRmOperand Mem(uint32_t rmCode, int dispSize, uint64_t disp, uint32_t seg = 0) {
  CRmOperand m;
  m.Clear();
  m.rmCode = rmCode;
  m.segment = seg;
  m.disp = Imm(dispSize, disp);
  return m;
}

// The A32_SIB code makes base, index and scale count. An index whose low four bits are 4 stands
// for no index, so Sib(ESP, ESP, 1, 1, 4) is [ESP + 4].
CRmOperand Sib(uint32_t base, uint32_t index, int scale, int dispSize, uint64_t disp) {
  CRmOperand m = Mem(am::A32_SIB, dispSize, disp);
  m.base = base;
  m.index = index;
  m.scale = (uint8_t)scale;
  return m;
}

// The EBP and ESP entries are deliberate edge cases: a ModRM byte cannot express [EBP] without a
// displacement, and an ESP base always needs a SIB byte.
std::vector<CRmOperand> Addresses(int mode, bool small) {
  std::vector<CRmOperand> a = {
      // 16-bit addressing
      Mem(am::A16_BX_SI, 0, 0, reg::ES), Mem(am::A16_BP_DI, 1, 0xFE), Mem(am::A16_SI, 2, 0x1234),
      Mem(am::A16_BP, 1, 4), Mem(am::A16_ABS, 2, 0x1234), Mem(am::A16_BX, 0, 0),
      // 32-bit addressing
      Mem(am::A32_EBX, 0, 0), Mem(am::A32_EBX, 0, 0, reg::FS), Mem(am::A32_EAX, 1, 0x11),
      Mem(am::A32_ECX, 4, 0x12345678), Mem(am::A32_EBP, 1, 8), Mem(am::A32_EBP, 0, 0),
      Mem(am::A32_ABS, 4, 0x12345678), Mem(am::A32_ABS, 4, 0x1234, reg::FS),
      Sib(reg::EBX, reg::ESI, 4, 0, 0), Sib(reg::EBP, reg::ECX, 2, 0, 0),
      Sib(reg::ESP, reg::ESP, 1, 1, 4), Sib(reg::EDX, reg::EDI, 8, 4, 0xFFFFFF00),
      // a general register in rmCode: [register + displacement]
      Mem(reg::EBX, 0, 0), Mem(reg::ESP, 0, 0), Mem(reg::EBP, 0, 0), Mem(reg::ECX, 1, 0x10),
      Mem(am::A32_EBP, 4, 0x12345678), Mem(reg::BX, 0, 0), Mem(reg::DI, 1, 0x20, reg::SS),
  };
  {
    CRmOperand m = Sib(reg::EBP, reg::ESP, 1, 0, 0);  // [EBP] through SIB, no index
    m.segment = reg::GS;
    a.push_back(m);
  }
  if (mode == 64) {
    a.push_back(Sib(reg::R9, reg::RCX, 2, 0, 0));
    a.push_back(Mem(reg::R13, 0, 0));
    a.push_back(Mem(reg::RBX, 1, 8));
  }
  // As in Registers, the small list replaces everything above, so the mode 64 additions are not
  // part of it.
  if (small)
    a = {Mem(am::A16_BP_DI, 1, 0xFE), Mem(am::A32_EBX, 0, 0, reg::FS), Mem(am::A32_ABS, 4, 0x1234),
         Sib(reg::EBP, reg::ECX, 2, 0, 0), Mem(reg::ESP, 0, 0)};
  return a;
}

const int kMemSizes[] = {0, 1, 2, 4, 6, 8, 10, 14, 16, 28, 94, 108, 512};

std::vector<CRmOperand> Memories(int mode, bool small) {
  std::vector<CRmOperand> out;
  for (const CRmOperand& a : Addresses(mode, small))
    for (int s : kMemSizes) {
      // Small pools stop at 16 bytes, which leaves 9 sizes for each of the 5 small addresses, or
      // 45 memory operands.
      if (small && s > 16) continue;
      CRmOperand m = a;
      m.memSize = s;
      out.push_back(m);
    }
  return out;
}

// Signature of an accepted block: what makes two samples test the same path.
std::string RegSig(uint32_t r) {
  // Both 0 and NONE count as an absent register.
  if (r == 0 || r == reg::NONE) return "-";
  int cls = GetRegisterClass(r);
  std::string s = std::to_string(cls);
  // The accumulator, CL, DX and ST0 are marked because x86 has encodings that accept or imply just
  // these registers, such as the short accumulator forms, shifts by CL and port access through DX.
  // Without the marks, a sample with another register of the class could use up their slots.
  if (IsAccumulator(r)) s += "a";
  if (r == reg::CL) s += "c";
  if (r == reg::DX) s += "d";
  if (r == reg::ST0) s += "s";
  // Segment registers are told apart one by one, since pushing or popping them uses a different
  // opcode for each.
  if (cls == rc::SEGMENT) s += "g" + std::to_string(r & 0xFF);
  if ((r & 0xFF) >= 8) s += "x";
  return s;
}

// The absolute and SIB codes are tested before Is16 and Is32, so they keep their own signature
// whatever those predicates cover. Base EBP with index ECX gives "sib51"; scale and displacement
// size are left out. A plain ECX in rmCode with a one-byte displacement gives "r1d1". For a
// segment override only its presence counts.
std::string AddrSig(const CRmOperand& m) {
  uint32_t c = m.rmCode;
  std::string s;
  if (c == am::A16_ABS) s = "a16";
  else if (c == am::A32_ABS) s = "a32";
  else if (c == am::A32_SIB) s = "sib" + std::to_string(m.base & 7) + std::to_string(m.index & 0xF);
  else if (am::Is16(c)) s = "m16";
  else if (am::Is32(c)) s = (c == am::A32_EBP && m.disp.size == 0) ? "ebp0" : "m32";
  else s = "r" + std::to_string(c & 0xF) + "d" + std::to_string(m.disp.size);
  if (m.segment) s += "s";
  return s + ":" + std::to_string(m.memSize);
}

// One is marked because shifts by 1 have their own opcode, and three because RenderCase writes
// that interrupt as int3. The zero test looks at the low 16 bits only: Imm(4, 0x10000) gives
// "4zero", while Imm(4, 0xFFFFFF00) gives just "4".
std::string ImmSig(const CImmValue& v) {
  std::string s = std::to_string(v.size);
  if ((v.value & 0xFF) == 1) s += "one";
  if ((v.value & 0xFF) == 3) s += "three";
  if ((v.value & 0xFFFF) == 0) s += "zero";
  return s;
}

// Only the fields that the form uses go in. The instruction code is left out because GenerateCases
// counts signatures separately for each code. The repeat prefix is included, so prefixed string
// instructions do not compete with the plain one.
std::string Signature(const CInsnOperands& o) {
  std::string s = std::to_string(o.form) + "|" + std::to_string(o.repPrefix) + "|";
  switch (o.form) {
    case 0: break;
    case 1: s += RegSig(o.reg1); break;
    case 2: s += AddrSig(o.rm); break;
    case 3: case 5: s += ImmSig(o.imm); break;
    // In form 4 the immediate is the selector and rm.disp the offset, so the offset width has to
    // be part of the signature.
    case 4: s += ImmSig(o.imm) + "/" + std::to_string(o.rm.disp.size); break;
    case 6: s += RegSig(o.reg1) + "," + RegSig(o.reg2); break;
    case 7: case 8: s += RegSig(o.reg1) + "," + AddrSig(o.rm); break;
    case 9: s += RegSig(o.reg1) + "," + ImmSig(o.imm); break;
    case 10: s += AddrSig(o.rm) + "," + ImmSig(o.imm); break;
    case 11: s += ImmSig(o.imm) + "," + ImmSig(o.imm2); break;
    case 14: s += RegSig(o.reg1) + "," + RegSig(o.reg2) + "," + ImmSig(o.imm); break;
    case 15: case 16: s += RegSig(o.reg1) + "," + AddrSig(o.rm) + "," + ImmSig(o.imm); break;
    case 17: s += RegSig(o.reg1) + "," + ImmSig(o.imm) + "," + ImmSig(o.imm2); break;
    case 19: s += RegSig(o.reg1) + "," + RegSig(o.reg2) + "," + RegSig(o.GetReg3()); break;
    case 20: case 21: s += RegSig(o.reg1) + "," + AddrSig(o.rm) + "," + RegSig(o.GetReg3()); break;
    case 22: s += RegSig(o.reg1) + "," + RegSig(o.reg2) + "," + ImmSig(o.imm) + "," + ImmSig(o.imm2); break;
  }
  return s;
}

// The high halves are zeroed explicitly, so no candidate depends on what Clear does with them.
CInsnOperands Base(uint32_t code, int form, int mode) {
  CInsnOperands o;
  o.Clear();
  o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
  o.code = code;
  o.form = form;
  o.bitMode = mode;
  return o;
}

// Candidate blocks of one form (code and mode filled in by the caller).
std::vector<CInsnOperands> Candidates(int form, int mode) {
  // One block b is reused through the loops. Each iteration must therefore set every field its
  // form varies before pushing the copy. A form without a case yields an empty pool.
  std::vector<CInsnOperands> out;
  auto regs = Registers(mode, false);
  auto sregs = Registers(mode, true);
  auto imms = Immediates(false);
  auto simms = Immediates(true);
  auto mems = Memories(mode, false);
  auto smems = Memories(mode, true);
  CInsnOperands b = Base(0, form, mode);
  switch (form) {
    case 0: out.push_back(b); break;
    case 1:
      for (uint32_t r : regs) { b.reg1 = r; out.push_back(b); }
      break;
    case 2:
      for (auto& m : mems) { b.rm = m; out.push_back(b); }
      break;
    case 3:
      for (auto& i : imms) { b.imm = i; out.push_back(b); }
      break;
    case 4:
      for (int ss : {2, 4})
        for (int os : {2, 4}) {
          b.imm = Imm(ss, 0x2211);
          b.rm.disp = Imm(os, os == 2 ? 0x4433 : 0x66554433);
          out.push_back(b);
        }
      break;
    case 5:
      // Form 5 has its own values because they serve as signed branch distances: 0xF0 in one byte
      // is -16 and 0xFFFFFF00 is -256. Zero and 0x10000 cover a zero low word.
      for (auto& i : {Imm(1, 0x11), Imm(1, 0xF0), Imm(1, 0), Imm(2, 0x2211), Imm(4, 0x11),
                      Imm(4, 0xFFFFFF00), Imm(4, 0x10000)}) {
        b.imm = i;
        out.push_back(b);
      }
      break;
    case 6:
      for (uint32_t r1 : regs)
        for (uint32_t r2 : regs) { b.reg1 = r1; b.reg2 = r2; out.push_back(b); }
      break;
    case 7: case 8:
      for (uint32_t r : regs)
        for (auto& m : mems) { b.reg1 = r; b.rm = m; out.push_back(b); }
      break;
    case 9:
      for (uint32_t r : regs)
        for (auto& i : imms) { b.reg1 = r; b.imm = i; out.push_back(b); }
      break;
    case 10:
      for (auto& m : mems)
        for (auto& i : imms) { b.rm = m; b.imm = i; out.push_back(b); }
      break;
    case 11:
      for (auto& i : simms)
        for (auto& j : simms) { b.imm = i; b.imm2 = j; out.push_back(b); }
      break;
    case 14:
      for (uint32_t r1 : sregs)
        for (uint32_t r2 : sregs)
          for (auto& i : simms) { b.reg1 = r1; b.reg2 = r2; b.imm = i; out.push_back(b); }
      break;
    case 15: case 16:
      // 18 registers, 45 memory operands and 4 immediates make 3240 candidates per form outside
      // mode 64.
      for (uint32_t r : sregs)
        for (auto& m : smems)
          for (auto& i : simms) { b.reg1 = r; b.rm = m; b.imm = i; out.push_back(b); }
      break;
    case 17:
      for (uint32_t r : sregs)
        for (auto& i : simms)
          for (auto& j : simms) { b.reg1 = r; b.imm = i; b.imm2 = j; out.push_back(b); }
      break;
    case 19:
      for (uint32_t r1 : sregs)
        for (uint32_t r2 : sregs)
          for (uint32_t r3 : sregs) {
            // imm2 is emptied before SetReg3 and must stay ahead of it, since a later reset would
            // discard anything SetReg3 keeps there.
            b.reg1 = r1; b.reg2 = r2; b.imm2 = CImmValue{}; b.SetReg3(r3);
            out.push_back(b);
          }
      break;
    case 20: case 21:
      for (uint32_t r1 : sregs)
        for (auto& m : smems)
          for (uint32_t r3 : sregs) {
            b.reg1 = r1; b.rm = m; b.imm2 = CImmValue{}; b.SetReg3(r3);
            out.push_back(b);
          }
      break;
    case 22:
      for (uint32_t r1 : sregs)
        for (uint32_t r2 : sregs)
          for (auto& i : simms) {
            // The second immediate stays fixed at one byte, so only the first one varies here.
            b.reg1 = r1; b.reg2 = r2; b.imm = i; b.imm2 = Imm(1, 0x22);
            out.push_back(b);
          }
      break;
  }
  return out;
}

// Forms 12, 13 and 18 are not generated. A new form needs an entry here and a case in Candidates,
// Signature and RenderCase; without the Signature case all its blocks would share one signature
// and nearly all be dropped.
const int kForms[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 19, 20, 21, 22};

// String instructions, which also take a repeat prefix.
bool IsStringCode(uint32_t c) {
  // The ranges are inclusive. In those with four codes, the last is one that oracle_test.cpp lists
  // as valid in 64-bit mode alone.
  return (c >= 0x4000004A && c <= 0x4000004D) || (c >= 0x40000104 && c <= 0x40000106) ||
         (c >= 0x4000016F && c <= 0x40000172) || (c >= 0x40000194 && c <= 0x40000197) ||
         (c >= 0x40000222 && c <= 0x40000224) || (c >= 0x40000286 && c <= 0x40000289) ||
         (c >= 0x40000313 && c <= 0x40000316);
}

}  // namespace

// The candidate pools are built once per form and reused for all codes. The cases come out ordered
// by code, then by form.
std::vector<Case> GenerateCases(const std::vector<CodeInfo>& codes, int mode,
                                const GenOptions& opt) {
  std::vector<Case> cases;
  std::map<int, std::vector<CInsnOperands>> pools;
  for (int form : kForms) {
    auto p = Candidates(form, mode);
    // A fixed shuffle, so that the first samples kept for a signature are
    // spread over the pool (not all with the same first register).
    std::mt19937 rng(0x5eed + form * 131 + mode);
    // The seed depends only on form and mode, so repeated runs of one build pick the same samples.
    // The standard does not fix the algorithm of std::shuffle, so another standard library may
    // pick others.
    std::shuffle(p.begin(), p.end(), rng);
    pools[form] = std::move(p);
  }
  for (const CodeInfo& ci : codes) {
    for (int form : kForms) {
      std::map<std::string, int> kept;
      // The pool is copied because prefixed variants may be appended below; they must not reach
      // the codes that follow.
      std::vector<CInsnOperands> pool = pools[form];
      if (form == 0 && IsStringCode(ci.code)) {
        // Form 0 has exactly one candidate, so a string instruction ends up with three: plain, F3
        // and F2.
        CInsnOperands r = pool[0];
        r.repPrefix = 0xF3;
        pool.push_back(r);
        r.repPrefix = 0xF2;
        pool.push_back(r);
      }
      for (const CInsnOperands& cand : pool) {
        CInsnOperands o = cand;
        o.code = ci.code;
        int r = CheckInsnOperands(o);
        if (IsCheckError(r)) continue;
        // The signature is taken after the check and only for accepted blocks, so rejected ones
        // never use up a slot.
        std::string sig = Signature(o);
        // A new signature starts at zero. With perSignature at 2, the third accepted block of the
        // same shape is skipped.
        int& n = kept[sig];
        if (n >= opt.perSignature) continue;
        ++n;
        Case c;
        c.code = ci.code;
        c.form = form;
        c.mode = mode;
        c.ops = o;
        c.checkResult = r;
        cases.push_back(std::move(c));
      }
    }
  }
  return cases;
}

}  // namespace oracle
