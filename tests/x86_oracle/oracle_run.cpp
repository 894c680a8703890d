// The encoder checked against llvm-mc: for every code of the groups under
// test, every operand form its validator accepts and a few operand samples
// per form, in bit modes 16, 32 and 64, our bytes must decode to what
// llvm-mc makes of the same instruction written as text. The two decodings
// are compared, not the bytes: the encoder may choose another valid encoding
// (03 CA for ADD ECX, EDX where llvm-mc writes 01 D1).
//
// Environment:
//   ZT_ORACLE_PARTIAL=1   skip accepted operand blocks whose encoding is
//                         empty (codes whose encoder has not landed yet);
//                         without it an empty encoding is a failure.
//   ZT_LLVM_MC=path       the llvm-mc to use.
// Every mismatch is written to oracle_<group>_<mode>.txt in the working
// folder, with the operand block, our bytes, both decodings and llvm-mc's
// bytes for the text.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "oracle.h"
#include "oracle_api.h"
#ifdef ZT_HAVE_ZX86_NAMES
#include "x86/insn_names.h"
#endif

namespace oracle {

namespace {

bool Partial() {
  const char* e = getenv("ZT_ORACLE_PARTIAL");
  return e && strcmp(e, "1") == 0;
}

// A deliberate difference between our decoding and llvm-mc's (each with its
// reason), or (in kAcceptedBugs) an encoder fault that is known and agreed.
struct Exception {
  uint32_t code;  // 0: any code
  int form;       // -1: any form
  int mode;       // 0: any mode
  const char* reason;
  std::function<bool(const Case&)> match;  // null: every case of code/form/mode
  bool agreed = true;  // known encoder faults: false until accepted
};

bool Applies(const Exception& e, const Case& c) {
  if (e.code && e.code != c.code) return false;
  if (e.form >= 0 && e.form != c.form) return false;
  if (e.mode && e.mode != c.mode) return false;
  return !e.match || e.match(c);
}

bool HasByte(const Case& c, uint8_t b) {
  for (uint8_t x : c.bytes)
    if (x == b) return true;
  return false;
}

// Deliberate differences.
const std::vector<Exception>& Allowlist() {
  static const std::vector<Exception> list = {
      {0x40000192, 6, 0,
       "MOV Sreg, r16: segment register moves carry no operand-size prefix in any mode (the "
       "encoder's rule); llvm-mc writes 66 for a 16-bit source and prints our form with the "
       "32-bit register name. Both load the selector from the low 16 bits.",
       [](const Case& c) {
         return GetRegisterClass(c.ops.reg1) == rc::SEGMENT &&
                GetRegisterClass(c.ops.reg2) == rc::GP16 && "66 " + HexBytes(c.bytes) == c.refBytes;
       }},
      {0x40000192, 6, 0,
       "MOV r16, Sreg (and MOV r32, Sreg in 16-bit mode): a general register destination takes "
       "the operand-size prefix of its width, as GNU as writes it; llvm-mc 14 leaves the prefix "
       "out and so assembles the other width. llvm-mc decodes our bytes as the text written.",
       [](const Case& c) {
         return GetRegisterClass(c.ops.reg2) == rc::SEGMENT &&
                GetRegisterClass(c.ops.reg1) != rc::SEGMENT && HexBytes(c.bytes) == "66 " + c.refBytes;
       }},
      {0, -1, 0,
       "MOVSX and MOVZX of a 16-bit source into a 16-bit register (66 0F BF / B7): the processor "
       "has it and the disassembler decodes it, llvm-mc refuses the text; llvm-mc decodes our "
       "bytes as that instruction.",
       [](const Case& c) {
         const bool extend = c.code == 0x40000198 || c.code == 0x4000019A;
         const bool word = c.form == 6 ? GetRegisterClass(c.ops.reg2) == rc::GP16 : c.ops.rm.memSize == 2;
         return extend && GetRegisterClass(c.ops.reg1) == rc::GP16 && word && !c.refError.empty() &&
                !c.ourUndecodable && c.ourDecoding.compare(0, 5, c.text, 0, 5) == 0;
       }},
      {0x41F00002, 2, 16,
       "VMCLEAR with a 32-bit address in 16-bit mode (67 66 0F C7 /6): llvm-mc 14 decodes it as "
       "VMPTRLD; GNU objdump -m i8086 decodes the same bytes as addr32 vmclear.",
       [](const Case& c) { return HasByte(c, 0x67); }},
  };
  return list;
}

// ===========================================================================
// KNOWN ENCODER FAULTS found by this oracle. Every entry names one fault;
// its cases are reported with the entry's text. While `agreed` is false they
// still FAIL the test. Set `agreed` to true only when the encoder's owner
// and the lead agree to accept the fault for now; remove the entry with the
// fix.
// ===========================================================================
const std::vector<Exception>& AcceptedBugs() {
  // F1..F5 (validation accepting PREFETCHh in every form, non-general reg1
  // in the arithmetic/TEST/IMUL register, immediate form, shift and MOV
  // memory operands of sizes without an encoding, and the operands that do
  // not exist or change meaning in bit mode 64) are fixed in validation.
  static const std::vector<Exception> list = {};
  return list;
}


// llvm-mc prints an immediate as its encoding types it (a full-width imm32
// of a 32-bit operation unsigned, a sign-extended imm8 signed), while the
// assembled text echoes the literal as written. Numeric operands (outside
// brackets) are therefore compared modulo 2^(8 * size), with the size the
// validated block records for that immediate.
std::string NormalizeNumbers(const std::string& text, const std::vector<int>& widths) {
  std::string out;
  size_t k = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(" ; ", pos);
    std::string insn = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    size_t sp = insn.find(' ');
    std::string res = insn;
    if (sp != std::string::npos) {
      res = insn.substr(0, sp + 1);
      std::string rest = insn.substr(sp + 1);
      size_t p = 0;
      bool first = true;
      while (p <= rest.size()) {
        size_t c = rest.find(", ", p);
        std::string op = rest.substr(p, c == std::string::npos ? std::string::npos : c - p);
        bool numeric = !op.empty() && op.find_first_not_of("-0123456789") == std::string::npos &&
                       op.find('-', 1) == std::string::npos && op != "-";
        if (numeric && k < widths.size() && widths[k] > 0 && widths[k] < 8) {
          try {
            long long v = std::stoll(op);
            unsigned long long m = (unsigned long long)v & ((1ull << (8 * widths[k])) - 1);
            op = "#" + std::to_string(m);
          } catch (const std::exception&) {
            // Out of range for the width: left as printed.
          }
        }
        if (numeric) ++k;
        res += (first ? "" : ", ") + op;
        first = false;
        if (c == std::string::npos) break;
        p = c + 2;
      }
    }
    out += (out.empty() ? "" : " ; ") + res;
    if (end == std::string::npos) break;
    pos = end + 3;
  }
  return out;
}

// llvm-mc prints a SIB byte without index as "+ eiz" ("+ riz"): the same
// address as without it.
std::string DropNoIndex(std::string s) {
  for (const char* z : {" + eiz", " + riz", " + 1*eiz", " + 1*riz"}) {
    size_t p;
    while ((p = s.find(z)) != std::string::npos) s.erase(p, strlen(z));
  }
  return s;
}

std::vector<int> ImmWidths(const Case& c) {
  if (c.form == 4) return {2, c.ops.rm.disp.size};
  if (c.form == 11 || c.form == 17 || c.form == 22) return {c.ops.imm.size, c.ops.imm2.size};
  return {c.ops.imm.size};
}

bool IsLegacyPrefix(uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0x66 ||
         b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3;
}

bool SameUpToPrefixOrder(const std::vector<uint8_t>& ours, const std::string& refHex) {
  std::vector<uint8_t> ref;
  size_t p = 0;
  while (p + 1 < refHex.size() || p + 2 == refHex.size()) {
    std::string tok = refHex.substr(p, 2);
    if (tok.find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
    ref.push_back((uint8_t)std::stoi(tok, nullptr, 16));
    p += 3;
  }
  if (ref.size() != ours.size()) return false;
  size_t a = 0, b = 0;
  while (a < ours.size() && IsLegacyPrefix(ours[a])) ++a;
  while (b < ref.size() && IsLegacyPrefix(ref[b])) ++b;
  if (a != b) return false;
  std::vector<uint8_t> pa(ours.begin(), ours.begin() + a), pb(ref.begin(), ref.begin() + b);
  std::sort(pa.begin(), pa.end());
  std::sort(pb.begin(), pb.end());
  return pa == pb && std::equal(ours.begin() + a, ours.end(), ref.begin() + b);
}

enum Status { kMatch, kAllowed, kAcceptedBug, kSkippedEmpty, kFail };

struct Verdict {
  Status status;
  std::string why;
};

Verdict Judge(const Case& c) {
  std::string problem;
  if (c.bytes.empty()) {
    if (Partial()) return {kSkippedEmpty, ""};
    problem = "accepted by validation (result " + std::to_string(c.checkResult) +
              ") but the encoding is empty";
  } else if (c.text.empty()) {
    problem = "the harness cannot write this operand block as text";
  } else if (c.refError.empty() && HexBytes(c.bytes) == c.refBytes) {
    // llvm-mc encodes the text to exactly our bytes: the same instruction,
    // whatever its decoder prints (its 16-bit decoder misreads a few, such
    // as CBW and BOUND).
    return {kMatch, ""};
  } else if (c.refError.empty() && SameUpToPrefixOrder(c.bytes, c.refBytes)) {
    // The same bytes with the legacy prefixes in another order (llvm-mc 14
    // cannot decode BOUND after 66 67, not even its own encoding).
    return {kMatch, ""};
  } else if (c.ourUndecodable) {
    problem = "llvm-mc cannot decode (all of) our bytes";
  } else if (c.ourDecoding.empty()) {
    problem = "llvm-mc printed nothing for our bytes";
  } else if (!c.refError.empty()) {
    problem = "llvm-mc rejects the instruction text: " + c.refError;
  } else if (NormalizeNumbers(DropNoIndex(c.ourDecoding), ImmWidths(c)) !=
             NormalizeNumbers(DropNoIndex(c.refDecoding), ImmWidths(c))) {
    problem = "decodings differ";
  } else {
    return {kMatch, ""};
  }
  for (const Exception& e : Allowlist())
    if (Applies(e, c)) return {kAllowed, e.reason};
  for (const Exception& e : AcceptedBugs())
    if (Applies(e, c)) return {e.agreed ? kAcceptedBug : kFail, e.reason};
  return {kFail, problem};
}

struct ModeResult {
  std::vector<Case> cases;
  std::string error;
};

// Generates, encodes, renders and runs every case of one mode (once per
// process; the group tests share the result).
const ModeResult& Results(int mode) {
  static std::map<int, std::unique_ptr<ModeResult>> cache;
  auto& slot = cache[mode];
  if (slot) return *slot;
  slot.reset(new ModeResult);
  ModeResult& r = *slot;
  std::vector<CodeInfo> codes;
  for (const CodeInfo& ci : AllCodes())
    if (!(ci.flags & kNotLlvm)) codes.push_back(ci);
  GenOptions opt;
  r.cases = GenerateCases(codes, mode, opt);
  for (Case& c : r.cases) {
    CInsn insn;
    insn.ops = c.ops;
    insn.Encode();
    c.kind = insn.enc.kind;
    uint8_t buf[64] = {};
    int n = insn.GetSize() > 0 ? insn.WriteBytes(buf, true) : 0;
    c.bytes.assign(buf, buf + n);
    RenderCase(c);
  }
  RunOracle(r.cases, mode, ".", &r.error);
  // ZT_ORACLE_DUMP=1 lists every case with both decodings (for review).
  if (const char* d = getenv("ZT_ORACLE_DUMP"); d && strcmp(d, "1") == 0) {
    std::ofstream dump("oracle" + std::to_string(mode) + "_cases.txt");
    for (const Case& c : r.cases)
      dump << std::hex << c.code << std::dec << "\t" << c.form << "\t" << c.text << "\t[" << HexBytes(c.bytes) << "]\t" << c.ourDecoding << "\t" << c.refDecoding
           << "\t[" << c.refBytes << "]\n";
  }
  return r;
}

}  // namespace

GroupReport CheckGroupReport(const std::string& group, int mode) {
  GroupReport rep;
  const ModeResult& r = Results(mode);
  if (!r.error.empty()) {
    rep.error = r.error;
    return rep;
  }
  rep.reportPath = "oracle_" + group + "_" + std::to_string(mode) + ".txt";
  std::map<uint32_t, int> failingCodes;
  std::map<uint32_t, int> perCode;
  // Mismatches grouped by code, form, verdict and reason: a count and the
  // first few cases of each.
  struct Bucket {
    int count = 0;
    std::string examples;
  };
  std::map<std::string, Bucket> buckets;
  for (const Case& c : r.cases) {
    if (GroupOf(c.code) != group) continue;
    ++rep.total;
    ++perCode[c.code];
    Verdict v = Judge(c);
    switch (v.status) {
      case kMatch: ++rep.match; continue;
      case kSkippedEmpty: ++rep.skipped; continue;
      case kAllowed: ++rep.allowed; break;
      case kAcceptedBug: ++rep.acceptedBugs; break;
      case kFail: ++rep.fail; break;
    }
    const CodeInfo* ci = FindCode(c.code);
    const char* status = v.status == kFail ? "FAIL" : v.status == kAllowed ? "ALLOWED" : "ACCEPTED-BUG";
    std::string line = std::string(status) + " " + (ci ? ci->mnemonic : "?") + " " + DescribeOps(c.ops) +
                       "\n  check=" + std::to_string(c.checkResult) + " kind=" + std::to_string(c.kind) +
                       " ours=[" + HexBytes(c.bytes) + "] text=\"" + c.text + "\"" +
                       "\n  our decoding:  " + c.ourDecoding + (c.ourUndecodable ? "  (+undecodable bytes)" : "") +
                       "\n  text decoding: " + c.refDecoding + "  [" + c.refBytes + "]" +
                       (c.refError.empty() ? "" : "\n  assembler: " + c.refError) +
                       "\n  " + v.why + "\n";
    char key[64];
    snprintf(key, sizeof key, "%08X form %2d ", c.code, c.form);
    Bucket& b = buckets[std::string(key) + status + " " + (ci ? ci->mnemonic : "?") + ": " + v.why.substr(0, 60)];
    if (b.count++ < 3) b.examples += line;
    if (v.status == kFail) {
      bool known = v.why.size() > 2 && v.why[0] == 'F' && isdigit((unsigned char)v.why[1]);
      if (known) ++rep.failKnown;
      ++failingCodes[c.code];
      if (rep.failures.size() < 15) rep.failures.push_back(line);
    }
  }
  std::ofstream out(rep.reportPath);
  out << "Mismatches of group " << group << " in bit mode " << mode << " (count, code, form, verdict, reason):\n";
  for (auto& kv : buckets) out << kv.second.count << "\t" << kv.first << "\n";
  out << "\nExamples:\n";
  for (auto& kv : buckets) out << kv.second.examples;
  for (const CodeInfo& ci : AllCodes()) {
    if (GroupOf(ci.code) != group || (ci.flags & kNotLlvm) || perCode.count(ci.code)) continue;
    char b[16];
    snprintf(b, sizeof b, "%08X", ci.code);
    rep.uncovered.push_back(b);
  }
  for (auto& kv : failingCodes) {
    char b[32];
    snprintf(b, sizeof b, "%s%08X(%d)", rep.failingCodes.empty() ? "" : " ", kv.first, kv.second);
    rep.failingCodes += b;
  }
  return rep;
}

std::vector<std::string> CoverageProblems() {
  std::vector<std::string> problems;
  char b[160];
  for (const CodeInfo& ci : AllCodes()) {
    std::string g = GroupOf(ci.code);
    if (g != "gp" && g != "x87" && g != "vmx" && g != "emmi") continue;
    if (!HasEncoder(ci.code)) {
      snprintf(b, sizeof b, "no encoder for 0x%08X %s", ci.code, ci.mnemonic);
      problems.push_back(b);
    }
    // NOT has no rule of its own in the tables; it takes NEG's.
    if (!HasCheckRule(ci.code)) {
      snprintf(b, sizeof b, "no validation rule for 0x%08X %s", ci.code, ci.mnemonic);
      problems.push_back(b);
    }
  }
#ifdef ZT_HAVE_ZX86_NAMES
  // The library's code list and the oracle's table name the same codes in
  // the groups the oracle covers.
  const uint32_t* known = nullptr;
  int n = GetKnownInsnCodes(&known);
  std::set<uint32_t> lib, ours;
  for (int i = 0; i < n; ++i) {
    uint32_t g = known[i] >> 16;
    if (g == 0x4000 || g == 0x4100 || g == 0x41F0 || g == 0x41F1) lib.insert(known[i]);
  }
  for (const CodeInfo& ci : AllCodes()) {
    uint32_t g = ci.code >> 16;
    if (g == 0x4000 || g == 0x4100 || g == 0x41F0 || g == 0x41F1) ours.insert(ci.code);
  }
  for (uint32_t c : lib)
    if (!ours.count(c)) {
      snprintf(b, sizeof b, "library code 0x%08X %s is missing from the oracle's table", c,
               GetInsnMnemonic(c) ? GetInsnMnemonic(c) : "?");
      problems.push_back(b);
    }
  for (uint32_t c : ours)
    if (!lib.count(c)) {
      snprintf(b, sizeof b, "code 0x%08X %s is not in the library's code list", c, FindCode(c)->mnemonic);
      problems.push_back(b);
    }
#endif
  return problems;
}


// EMMI (the Cyrix extended MMX set) is unknown to llvm-mc: fixed expected
// bytes instead, from the processor maker's opcode table (0F 50..5E /r,
// MMX register in ModRM.reg).
std::vector<std::string> EmmiFixedByteProblems() {
  struct Op { uint32_t code; uint8_t opcode; bool regForm; };
  const Op ops[] = {{0x41F10001, 0x51, true},  {0x41F10002, 0x50, true},  {0x41F10003, 0x54, false},
                    {0x41F10004, 0x5E, false}, {0x41F10005, 0x52, true},  {0x41F10006, 0x5D, true},
                    {0x41F10007, 0x58, false}, {0x41F10008, 0x5A, false}, {0x41F10009, 0x5B, false},
                    {0x41F1000A, 0x5C, false}, {0x41F1000B, 0x55, true}};
  struct Sample {
    int form, mode;
    uint32_t reg1, reg2, rmCode, seg;
    int dispSize;
    uint32_t disp;
    std::vector<uint8_t> prefix, tail;  // expected: prefix, 0F, opcode, tail
  };
  const Sample samples[] = {
      {6, 32, reg::MM1, reg::MM3, 0, 0, 0, 0, {}, {0xCB}},
      {7, 32, reg::MM1, 0, am::A32_EBX, 0, 0, 0, {}, {0x0B}},
      {7, 32, reg::MM1, 0, am::A32_EBX, reg::FS, 0, 0, {0x64}, {0x0B}},
      {7, 32, reg::MM3, 0, reg::EBP, 0, 1, 8, {}, {0x5D, 0x08}},
      {7, 16, reg::MM1, 0, am::A16_BX_SI, 0, 0, 0, {}, {0x08}},
      // A 32-bit addressing form in 16-bit mode takes the address-size prefix.
      {7, 16, reg::MM1, 0, am::A32_EBX, 0, 0, 0, {0x67}, {0x0B}},
      {7, 64, reg::MM1, 0, am::A32_EBX, 0, 0, 0, {}, {0x0B}},
  };
  std::vector<std::string> problems;
  for (const Op& op : ops) {
    for (const Sample& s : samples) {
      if (s.form == 6 && !op.regForm) continue;
      CInsnOperands o;
      o.Clear();
      o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
      o.code = op.code;
      o.form = s.form;
      o.bitMode = s.mode;
      o.reg1 = s.reg1;
      o.reg2 = s.reg2 ? s.reg2 : 0;
      if (s.rmCode) {
        o.rm.rmCode = s.rmCode;
        o.rm.segment = s.seg;
        o.rm.memSize = 8;
        o.rm.disp.size = s.dispSize;
        o.rm.disp.value = s.disp;
      }
      int r = CheckInsnOperands(o);
      std::vector<uint8_t> want = s.prefix;
      want.push_back(0x0F);
      want.push_back(op.opcode);
      want.insert(want.end(), s.tail.begin(), s.tail.end());
      CInsn insn;
      insn.ops = o;
      insn.Encode();
      uint8_t buf[64] = {};
      int n = insn.GetSize() > 0 ? insn.WriteBytes(buf, true) : 0;
      std::vector<uint8_t> got(buf, buf + n);
      if (r != 0 || got != want) {
        problems.push_back(FindCode(op.code)->mnemonic + std::string(" ") + DescribeOps(o) +
                           ": validation " + std::to_string(r) + ", bytes [" + HexBytes(got) +
                           "], expected [" + HexBytes(want) + "]");
      }
    }
    if (!op.regForm) {
      // The memory-only instructions take no register, register form.
      CInsnOperands o;
      o.Clear();
      o.code = op.code;
      o.form = 6;
      o.bitMode = 32;
      o.reg1 = reg::MM1;
      o.reg2 = reg::MM3;
      int r = CheckInsnOperands(o);
      if (!IsCheckError(r)) {
        CInsn insn;
        insn.ops = o;
        insn.Encode();
        uint8_t buf[64] = {};
        int n = insn.GetSize() > 0 ? insn.WriteBytes(buf, true) : 0;
        problems.push_back(FindCode(op.code)->mnemonic + std::string(" MM1, MM3: the register form is accepted (") +
                           std::to_string(r) + ") although the instruction has only a memory form; it "
                           "encodes as [" + HexBytes(std::vector<uint8_t>(buf, buf + n)) + "]");
      }
    }
  }
  return problems;
}

bool PartialRun() { return Partial(); }

bool GroupHasEncoders(const std::string& group) {
  for (const CodeInfo& ci : AllCodes())
    if (GroupOf(ci.code) == group && HasEncoder(ci.code)) return true;
  return false;
}

}  // namespace oracle
