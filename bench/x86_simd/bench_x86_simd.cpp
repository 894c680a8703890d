// SIMD encoder benchmarks.
//
// BM_SimdValidateEncode: validate + encode + write bytes of a mix of MMX,
//   SSE to SSE4.2, 3DNow! and the general-register members of the SIMD
//   groups (CRC32, POPCNT) in 32-bit mode: register and memory forms with
//   displacements and SIB, immediates, MMX/XMM choice, general-register
//   conversions. Instructions per second.
// BM_SimdEncodeOnly: the same without validation (the code generator's path).
// BM_SimdPerCodeEncoders: the per-code encoders alone, into one form.
// BM_AsmjitSimd / BM_AsmjitSimdValidated: the same instructions through
//   asmjit's x86 assembler (without and with its own validation), side by
//   side in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "x86/encoder.h"
#include "x86/insn.h"

#ifdef ZT_HAVE_ASMJIT
#include <asmjit/x86.h>
#endif

namespace {

// The order sets the corpus: entry i gets kind i % kKinds, so kKinds must stay last. With 22 kinds
// and 4,096 entries, the first four kinds occur 187 times and the others 186. A new kind needs a
// case both in ToOps and in AsmjitEmit; the default branches there accept it silently.
enum Kind {
  kAddpsRR, kMulpdRM, kMovapsMR, kMovdquRM, kPadddMmx, kPshufdRRI, kPxorRR, kCvtsi2sdRR, kCvttsd2siRR,
  kPinsrwRMI, kPextrwRRI, kPsllqRI, kMovdRR, kMovqRM, kPmulldRR, kRoundsdRMI, kBlendvpsRR, kCrc32RR,
  kPopcntRM, kPfaddRR, kComisdRM, kShufpsRRI, kKinds
};

// One instruction in neutral form, which ToOps and AsmjitEmit each translate. A kind reads only
// the fields it needs.
struct Entry {
  Kind kind;
  int x1, x2;   // XMM/MMX numbers 0..7
  int g1, g2;   // general registers 0..7 (no ESP)
  int32_t disp;
  uint8_t imm;
};

// Indexed by hardware number, not by name order, so the fixed uses below are [3] for EBX, [5] for
// EBP and [6] for ESI.
const uint32_t kGp32[8] = {0x12010300, 0x12030301, 0x12040302, 0x12020303,
                           0x12050304, 0x12060305, 0x12070306, 0x12080307};
// Only four entries, so an index must be masked with 3 first.
const uint32_t kGp8[4] = {0x10010300, 0x10030301, 0x10040302, 0x10020303};
// Stored in rmCode in place of a base register when the address is given by rm.base, rm.index and
// rm.scale.
constexpr uint32_t kSibForm = 0x1B0E0304;
// The number goes into two bytes of the code: Xmm(3) is 0x19010300 + 0x30000 + 3 = 0x19040303. Mmx
// works the same way from its own base; n must stay within 0..7.
uint32_t Xmm(int n) { return 0x19010300u + ((uint32_t)n << 16) + (uint32_t)n; }
uint32_t Mmx(int n) { return 0x18010300u + ((uint32_t)n << 16) + (uint32_t)n; }

// The seed is fixed, so each benchmark gets the same entries and their times can be compared.
std::vector<Entry> MakeCorpus(size_t n) {
  std::vector<Entry> v;
  uint32_t x = 4242;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The fields below are
    // cut from different bits of this one value; only imm shares bits with x1.
    x = x * 1103515245u + 12345u;
    Entry e;
    e.kind = (Kind)(i % kKinds);
    e.x1 = (x >> 8) & 7;
    e.x2 = (x >> 11) & 7;
    e.g1 = (x >> 14) & 7;
    e.g2 = (x >> 17) & 7;
    // Number 4 is ESP, which cannot be an index and as a base always needs a SIB byte. It is
    // replaced by ECX here and by EDX for g2.
    if (e.g1 == 4) e.g1 = 1;
    if (e.g2 == 4) e.g2 = 2;
    // Gives -200..199, so the memory forms get both one-byte and four-byte displacements.
    e.disp = (int32_t)((x >> 20) % 400) - 200;
    e.imm = (uint8_t)(x >> 3);
    v.push_back(e);
  }
  return v;
}

// Sign-extends the value over two 32-bit halves: -5 becomes 0xFFFFFFFB with a high half of
// 0xFFFFFFFF. The size is in bytes.
void SetImm(CImmValue& v, int size, int32_t value) {
  v.size = size;
  v.value = (uint32_t)value;
  v.valueHigh = value < 0 ? 0xFFFFFFFFu : 0;
}

// Fills only the operand fields its kind uses. The form has to agree with them: all plain
// two-register cases share one number, register-from-memory cases another, and an added immediate
// changes it again. AsmjitEmit must describe the same operands, or the byte comparison fails.
CInsnOperands ToOps(const Entry& e) {
  CInsnOperands o;
  o.Clear();
  // Kinds without an immediate or a displacement never reach SetImm, so the high halves are zeroed
  // here.
  o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
  o.bitMode = 32;
  auto mem = [&](uint32_t base, int32_t disp, int size) {
    o.rm.rmCode = base;
    // Picks the shortest displacement: 0 takes no bytes, 127 takes one, 128 takes four.
    SetImm(o.rm.disp, disp == 0 ? 0 : disp >= -128 && disp < 128 ? 1 : 4, disp);
    o.rm.memSize = size;
  };
  const uint32_t x1 = Xmm(e.x1), x2 = Xmm(e.x2), g1 = kGp32[e.g1], g2 = kGp32[e.g2];
  switch (e.kind) {
    case kAddpsRR: o.code = 0x41100002; o.form = 6; o.reg1 = x1; o.reg2 = x2; break;
    case kMulpdRM: o.code = 0x411000A6; o.form = 7; o.reg1 = x1; mem(g2, e.disp, 16); break;
    // The factor 100 pushes nearly every displacement out of the one-byte range; only -100, 0 and
    // 100 still fit.
    case kMovapsMR: o.code = 0x4110006C; o.form = 8; o.reg1 = x1; mem(kGp32[5], e.disp * 100, 16); break;
    case kMovdquRM:
      o.code = 0x41100081; o.form = 7; o.reg1 = x1;
      o.rm.rmCode = kSibForm; o.rm.base = g2; o.rm.index = kGp32[6]; o.rm.scale = 8; o.rm.memSize = 16;
      // Halving gives -100..99, so one byte is always enough. Division truncates toward zero, so
      // -1 also becomes 0 and takes no displacement.
      SetImm(o.rm.disp, e.disp / 2 == 0 ? 0 : 1, e.disp / 2);
      break;
    case kPadddMmx: o.code = 0x411000C4; o.form = 6; o.reg1 = Mmx(e.x1); o.reg2 = Mmx(e.x2); break;
    case kPshufdRRI: o.code = 0x4110010C; o.form = 14; o.reg1 = x1; o.reg2 = x2; SetImm(o.imm, 1, e.imm); break;
    case kPxorRR: o.code = 0x4110014D; o.form = 6; o.reg1 = x1; o.reg2 = x2; break;
    case kCvtsi2sdRR: o.code = 0x4110002D; o.form = 6; o.reg1 = x1; o.reg2 = g2; break;
    case kCvttsd2siRR: o.code = 0x41100045; o.form = 6; o.reg1 = g1; o.reg2 = x2; break;
    // The mask keeps the index within the eight words of an XMM register.
    case kPinsrwRMI: o.code = 0x411000EC; o.form = 15; o.reg1 = x1; mem(g2, e.disp, 2); SetImm(o.imm, 1, e.imm & 7); break;
    case kPextrwRRI: o.code = 0x411000E5; o.form = 14; o.reg1 = g1; o.reg2 = x2; SetImm(o.imm, 1, e.imm & 7); break;
    case kPsllqRI: o.code = 0x41100126; o.form = 9; o.reg1 = x1; SetImm(o.imm, 1, e.imm & 63); break;
    case kMovdRR: o.code = 0x4110006D; o.form = 6; o.reg1 = x1; o.reg2 = g2; break;
    case kMovqRM: o.code = 0x4110006E; o.form = 7; o.reg1 = x1; mem(g2, e.disp, 8); break;
    case kPmulldRR: o.code = 0x41300061; o.form = 6; o.reg1 = x1; o.reg2 = x2; break;
    case kRoundsdRMI: o.code = 0x41300066; o.form = 15; o.reg1 = x1; mem(g2, e.disp, 8); SetImm(o.imm, 1, e.imm & 15); break;
    // This form of BLENDVPS takes its mask from XMM0 implicitly, so the third register is fixed.
    case kBlendvpsRR: o.code = 0x41300004; o.form = 19; o.reg1 = x1; o.reg2 = x2; o.SetReg3(Xmm(0)); break;
    case kCrc32RR: o.code = 0x41300005; o.form = 6; o.reg1 = g1; o.reg2 = kGp8[e.g2 & 3]; break;
    case kPopcntRM: o.code = 0x41300062; o.form = 7; o.reg1 = g1; mem(g2, e.disp, 4); break;
    case kPfaddRR: o.code = 0x41200006; o.form = 6; o.reg1 = Mmx(e.x1); o.reg2 = Mmx(e.x2); break;
    case kComisdRM: o.code = 0x4110000F; o.form = 7; o.reg1 = x1; mem(g2, e.disp, 8); break;
    case kShufpsRRI: o.code = 0x41100163; o.form = 14; o.reg1 = x1; o.reg2 = x2; SetImm(o.imm, 1, e.imm); break;
    default: break;
  }
  return o;
}

const size_t kCorpus = 4096;

void BM_SimdValidateEncode(benchmark::State& state) {
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) ops.push_back(ToOps(e));
  uint8_t buf[64];
  size_t bytes = 0, i = 0;
  for (auto _ : state) {
    // Works on a copy, so the stored block stays as ToOps made it and every pass validates the
    // same input.
    CInsnOperands o = ops[i];
    if (++i == ops.size()) i = 0;
    // SkipWithError does not leave the loop body; the rest of this iteration still runs.
    if (IsCheckError(CheckInsnOperands(o))) state.SkipWithError("validation refused a corpus instruction");
    CInsnCode enc;
    enc.Clear();
    if (!EncodeInsn(o, enc)) state.SkipWithError("an instruction of the corpus did not encode");
    bytes += WriteInsnBytes(enc, buf, true);
    // Runs inside the timed loop, so releasing the encoding is part of the measured cost.
    enc.Free();
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes/insn"] = benchmark::Counter((double)bytes / (double)state.iterations());
}
BENCHMARK(BM_SimdValidateEncode);

void BM_SimdEncodeOnly(benchmark::State& state) {
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) {
    ops.push_back(ToOps(e));
    // Validation is done once here, outside the timed loop, and its result is not looked at;
    // BM_SimdValidateEncode reports refusals.
    CheckInsnOperands(ops.back());
  }
  uint8_t buf[64];
  size_t i = 0;
  for (auto _ : state) {
    CInsnCode enc;
    enc.Clear();
    EncodeInsn(ops[i], enc);
    if (++i == ops.size()) i = 0;
    WriteInsnBytes(enc, buf, true);
    enc.Free();
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimdEncodeOnly);

// The per-code encoders alone: EncodeInsnById into one cleared form (no
// allocation, no dispatcher finishing), to separate their share of the time.
void BM_SimdPerCodeEncoders(benchmark::State& state) {
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) {
    ops.push_back(ToOps(e));
    CheckInsnOperands(ops.back());
  }
  CInsnEncoding form;
  CInsnCode enc;
  size_t i = 0;
  for (auto _ : state) {
    form.Clear();
    enc.kind = ENC_NONE;
    // The form lives on the stack and is reused, so it is cleared on each pass and enc.Free() must
    // not be called on it.
    enc.data = &form;
    EncodeInsnById(ops[i], enc);
    if (++i == ops.size()) i = 0;
    benchmark::DoNotOptimize(form);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimdPerCodeEncoders);

#ifdef ZT_HAVE_ASMJIT
// The counterpart of ToOps: displacements, masks and fixed registers are repeated here and must
// change together with it.
void AsmjitEmit(asmjit::x86::Assembler& a, const Entry& e) {
  using namespace asmjit;
  const x86::Xmm x1 = x86::xmm(e.x1), x2 = x86::xmm(e.x2);
  const x86::Gp g1 = x86::gpd(e.g1), g2 = x86::gpd(e.g2);
  switch (e.kind) {
    case kAddpsRR: a.addps(x1, x2); break;
    case kMulpdRM: a.mulpd(x1, x86::xmmword_ptr(g2, e.disp)); break;
    case kMovapsMR: a.movaps(x86::xmmword_ptr(x86::ebp, e.disp * 100), x1); break;
    // asmjit takes the scale as a shift, so 3 here matches the scale of 8 in ToOps.
    case kMovdquRM: a.movdqu(x1, x86::xmmword_ptr(g2, x86::esi, 3, e.disp / 2)); break;
    case kPadddMmx: a.paddd(x86::mm(e.x1), x86::mm(e.x2)); break;
    case kPshufdRRI: a.pshufd(x1, x2, imm(e.imm)); break;
    case kPxorRR: a.pxor(x1, x2); break;
    case kCvtsi2sdRR: a.cvtsi2sd(x1, g2); break;
    case kCvttsd2siRR: a.cvttsd2si(g1, x2); break;
    case kPinsrwRMI: a.pinsrw(x1, x86::word_ptr(g2, e.disp), imm(e.imm & 7)); break;
    case kPextrwRRI: a.pextrw(g1, x2, imm(e.imm & 7)); break;
    case kPsllqRI: a.psllq(x1, imm(e.imm & 63)); break;
    case kMovdRR: a.movd(x1, g2); break;
    case kMovqRM: a.movq(x1, x86::qword_ptr(g2, e.disp)); break;
    case kPmulldRR: a.pmulld(x1, x2); break;
    case kRoundsdRMI: a.roundsd(x1, x86::qword_ptr(g2, e.disp), imm(e.imm & 15)); break;
    case kBlendvpsRR: a.blendvps(x1, x2, x86::xmm0); break;
    case kCrc32RR: a.crc32(g1, x86::gpb_lo(e.g2 & 3)); break;
    case kPopcntRM: a.popcnt(g1, x86::dword_ptr(g2, e.disp)); break;
    case kPfaddRR: a.pfadd(x86::mm(e.x1), x86::mm(e.x2)); break;
    case kComisdRM: a.comisd(x1, x86::qword_ptr(g2, e.disp)); break;
    case kShufpsRRI: a.shufps(x1, x2, imm(e.imm)); break;
    default: break;
  }
}

void RunAsmjit(benchmark::State& state, bool validate) {
  using namespace asmjit;
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  CodeHolder code;
  code.init(Environment(Arch::kX86));
  x86::Assembler a(&code);
  if (validate) a.addDiagnosticOptions(DiagnosticOptions::kValidateAssembler);
  size_t start = a.offset();
  size_t i = 0;
  for (auto _ : state) {
    AsmjitEmit(a, corpus[i]);
    if (++i == corpus.size()) {
      i = 0;
      // Without the rewind the code buffer would grow with the number of iterations.
      a.setOffset(start);  // reuse the buffer for the next pass
    }
  }
  state.SetItemsProcessed(state.iterations());
  // Offset and i both restart at each wrap, so this averages the last partial pass only: after
  // 10,000 iterations, the final 1,808 instructions. If the run ends exactly on a wrap, the
  // divisor 1 avoids 0/0 and the counter reads 0.
  state.counters["bytes/insn"] = benchmark::Counter((double)(a.offset() - start) / (double)(i ? i : 1));
}

// Both encoders on the whole corpus once: the instructions whose bytes
// differ (a sanity check that the two sides do the same work).
void BM_SimdSameBytesAsAsmjit(benchmark::State& state) {
  using namespace asmjit;
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  int differ = 0;
  for (auto _ : state) {
    differ = 0;
    for (const Entry& e : corpus) {
      // A new holder for each instruction, so the section buffer contains the bytes of that one
      // alone.
      CodeHolder code;
      code.init(Environment(Arch::kX86));
      x86::Assembler a(&code);
      AsmjitEmit(a, e);
      const CodeBuffer& b = code.textSection()->buffer();
      CInsnOperands o = ToOps(e);
      CheckInsnOperands(o);
      CInsnCode enc;
      enc.Clear();
      EncodeInsn(o, enc);
      uint8_t buf[64];
      int n = WriteInsnBytes(enc, buf, true);
      enc.Free();
      // Lengths are compared first, so memcmp runs only when both sides have n bytes.
      if ((size_t)n != b.size() || std::memcmp(buf, b.data(), (size_t)n) != 0) ++differ;
    }
  }
  state.counters["differ"] = differ;
  if (differ) state.SkipWithError("asmjit and zx86 encode some corpus instructions differently");
}
// One pass is enough, as this compares bytes and its time is of no interest.
BENCHMARK(BM_SimdSameBytesAsAsmjit)->Iterations(1);

void BM_AsmjitSimd(benchmark::State& state) { RunAsmjit(state, false); }
void BM_AsmjitSimdValidated(benchmark::State& state) { RunAsmjit(state, true); }
BENCHMARK(BM_AsmjitSimd);
BENCHMARK(BM_AsmjitSimdValidated);
#endif

}  // namespace
