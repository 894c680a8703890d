// Encoder benchmarks.
//
// BM_ZxValidateEncode: validate + encode + write bytes of a mixed 32-bit
//   corpus (moves, arithmetic with immediates, memory operands with
//   displacements and SIB, stack, branches, x87 loads and stores, ...),
//   instructions per second.
// BM_AsmjitEncode / BM_AsmjitEncodeValidated: the same instructions through
//   asmjit's x86 assembler in 32-bit mode (without and with its validation),
//   side by side in the same run.
// BM_ListAppendFixup/N: N instructions appended to an instruction list (each
//   encoded on append), then one fix-up pass that gives every branch its
//   displacement from GetOffsetOf and re-encodes it. Time per instruction
//   must stay flat from 10k to 100k (linear growth).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "x86/encoder.h"
#include "x86/insn.h"

#ifdef ZT_HAVE_ASMJIT
#include <asmjit/x86.h>
#endif

namespace {

enum Kind {
  kMovRR, kAddRI, kMovRM, kMovMR, kPush, kPop, kLeaSib, kCmpMI, kImulRRI, kShlRI,
  kJz, kCall, kFld, kFstp, kMovzxRM, kRet, kXorRR, kTestRR, kIncR, kSete, kKinds
};

struct Entry {
  Kind kind;
  int r1, r2;   // hardware numbers 0..7
  int32_t disp;
  int32_t imm;
};

// Register codes by hardware number (0xCCOOFFRR, ordinals A B C D SP BP SI DI).
const uint32_t kGp32[8] = {0x12010300, 0x12030301, 0x12040302, 0x12020303,
                           0x12050304, 0x12060305, 0x12070306, 0x12080307};
const uint32_t kGp8[4] = {0x10010300, 0x10030301, 0x10040302, 0x10020303};
constexpr uint32_t kSibForm = 0x1B0E0304;

std::vector<Entry> MakeCorpus(size_t n) {
  std::vector<Entry> v;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    Entry e;
    e.kind = (Kind)(i % kKinds);
    e.r1 = (x >> 8) % 8;
    e.r2 = (x >> 12) % 8;
    if (e.r1 == 4) e.r1 = 1;  // no ESP as a data register
    if (e.r2 == 4) e.r2 = 2;
    e.disp = (int32_t)((x >> 16) % 200) - 100;
    e.imm = (int32_t)(x >> 4);
    v.push_back(e);
  }
  return v;
}

void SetImm(CImmValue& v, int size, int32_t value) {
  v.size = size;
  v.value = (uint32_t)value;
  v.valueHigh = value < 0 ? 0xFFFFFFFFu : 0;
}

// Our operand block of a corpus entry (32-bit mode).
CInsnOperands ToOps(const Entry& e) {
  CInsnOperands o;
  o.Clear();
  o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
  o.bitMode = 32;
  uint32_t r1 = kGp32[e.r1], r2 = kGp32[e.r2];
  auto mem = [&](uint32_t base, int32_t disp, int size) {
    o.rm.rmCode = base;  // [register + displacement]
    SetImm(o.rm.disp, disp >= -128 && disp < 128 ? 1 : 4, disp);
    o.rm.memSize = size;
  };
  switch (e.kind) {
    case kMovRR: o.code = 0x40000192; o.form = 6; o.reg1 = r1; o.reg2 = r2; break;
    case kAddRI: o.code = 0x40000006; o.form = 9; o.reg1 = r1; SetImm(o.imm, 4, e.imm); break;
    case kMovRM: o.code = 0x40000192; o.form = 7; o.reg1 = r1; mem(r2, e.disp, 4); break;
    case kMovMR: o.code = 0x40000192; o.form = 8; o.reg1 = r1; mem(kGp32[5], e.disp * 1000, 4); break;
    case kPush: o.code = 0x4000024B; o.form = 1; o.reg1 = r1; break;
    case kPop: o.code = 0x40000241; o.form = 1; o.reg1 = r1; break;
    case kLeaSib:
      o.code = 0x40000167; o.form = 7; o.reg1 = r1;
      o.rm.rmCode = kSibForm; o.rm.base = r2; o.rm.index = kGp32[6]; o.rm.scale = 4;
      SetImm(o.rm.disp, 1, e.disp);
      break;
    case kCmpMI: o.code = 0x40000049; o.form = 10; mem(kGp32[3], 8, 4); SetImm(o.imm, 1, 0x11); break;
    case kImulRRI: o.code = 0x40000101; o.form = 14; o.reg1 = r1; o.reg2 = r2; SetImm(o.imm, 1, 3); break;
    case kShlRI: o.code = 0x40000283; o.form = 9; o.reg1 = r1; SetImm(o.imm, 1, 2 + (e.imm & 7)); break;
    case kJz: o.code = 0x4000013D; o.form = 5; SetImm(o.imm, 4, e.disp * 50); break;
    case kCall: o.code = 0x40000020; o.form = 5; SetImm(o.imm, 4, e.imm & 0xFFFFF); break;
    case kFld: o.code = 0x4100004D; o.form = 2; mem(kGp32[5], -8 * (1 + (e.r1 & 3)), 8); break;
    case kFstp: o.code = 0x41000088; o.form = 2; mem(kGp32[5], -16, 8); break;
    case kMovzxRM: o.code = 0x4000019A; o.form = 7; o.reg1 = r1; mem(r2, e.disp, 1); break;
    case kRet: o.code = 0x4000026D; o.form = 0; break;
    case kXorRR: o.code = 0x40000373; o.form = 6; o.reg1 = r1; o.reg2 = r2; break;
    case kTestRR: o.code = 0x40000330; o.form = 6; o.reg1 = r1; o.reg2 = r2; break;
    case kIncR: o.code = 0x40000103; o.form = 1; o.reg1 = r1; break;
    case kSete: o.code = 0x40000293; o.form = 1; o.reg1 = kGp8[e.r1 & 3]; break;
    default: break;
  }
  return o;
}

const size_t kCorpus = 4096;

void BM_ZxValidateEncode(benchmark::State& state) {
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) ops.push_back(ToOps(e));
  uint8_t buf[64];
  size_t bytes = 0, i = 0;
  for (auto _ : state) {
    CInsnOperands o = ops[i];
    if (++i == ops.size()) i = 0;
    int r = CheckInsnOperands(o);
    if (IsCheckError(r)) state.SkipWithError("validation refused a corpus instruction");
    CInsnCode enc;
    enc.Clear();
    EncodeInsn(o, enc);
    bytes += WriteInsnBytes(enc, buf, true);
    enc.Free();
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes/insn"] = benchmark::Counter((double)bytes / (double)state.iterations());
}
BENCHMARK(BM_ZxValidateEncode);

// Encoding only (the code-generation library's path: no validation).
void BM_ZxEncodeOnly(benchmark::State& state) {
  std::vector<Entry> corpus = MakeCorpus(kCorpus);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) {
    ops.push_back(ToOps(e));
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
BENCHMARK(BM_ZxEncodeOnly);

#ifdef ZT_HAVE_ASMJIT
void AsmjitEmit(asmjit::x86::Assembler& a, const Entry& e, const asmjit::Label& target) {
  using namespace asmjit;
  x86::Gp r1 = x86::gpd(e.r1), r2 = x86::gpd(e.r2);
  switch (e.kind) {
    case kMovRR: a.mov(r1, r2); break;
    case kAddRI: a.add(r1, imm(e.imm)); break;
    case kMovRM: a.mov(r1, x86::dword_ptr(r2, e.disp)); break;
    case kMovMR: a.mov(x86::dword_ptr(x86::ebp, e.disp * 1000), r1); break;
    case kPush: a.push(r1); break;
    case kPop: a.pop(r1); break;
    case kLeaSib: a.lea(r1, x86::ptr(r2, x86::esi, 2, e.disp)); break;
    case kCmpMI: a.cmp(x86::dword_ptr(x86::ebx, 8), imm(0x11)); break;
    case kImulRRI: a.imul(r1, r2, imm(3)); break;
    case kShlRI: a.shl(r1, imm(2 + (e.imm & 7))); break;
    case kJz: a.long_().jz(target); break;
    case kCall: a.call(target); break;
    case kFld: a.fld(x86::qword_ptr(x86::ebp, -8 * (1 + (e.r1 & 3)))); break;
    case kFstp: a.fstp(x86::qword_ptr(x86::ebp, -16)); break;
    case kMovzxRM: a.movzx(r1, x86::byte_ptr(r2, e.disp)); break;
    case kRet: a.ret(); break;
    case kXorRR: a.xor_(r1, r2); break;
    case kTestRR: a.test(r1, r2); break;
    case kIncR: a.inc(r1); break;
    case kSete: a.sete(x86::gpb_lo(e.r1 & 3)); break;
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
  Label target = a.newLabel();
  a.bind(target);
  size_t start = a.offset();
  size_t i = 0;
  for (auto _ : state) {
    AsmjitEmit(a, corpus[i], target);
    if (++i == corpus.size()) {
      i = 0;
      a.setOffset(start);  // reuse the buffer for the next pass
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AsmjitEncode(benchmark::State& state) { RunAsmjit(state, false); }
void BM_AsmjitEncodeValidated(benchmark::State& state) { RunAsmjit(state, true); }
BENCHMARK(BM_AsmjitEncode);
BENCHMARK(BM_AsmjitEncodeValidated);
#endif

// Append N instructions (each encoded on append) and run one fix-up pass
// over the branches, as the assembler and the code generator do.
void ListAppendFixup(benchmark::State& state, bool fixup) {
  const size_t n = (size_t)state.range(0);
  std::vector<Entry> corpus = MakeCorpus(n);
  std::vector<CInsnOperands> ops;
  for (const Entry& e : corpus) {
    ops.push_back(ToOps(e));
    CheckInsnOperands(ops.back());
  }
  std::vector<CInsn*> insns(n);
  for (auto _ : state) {
    // Making the records and destroying the list are not timed: the
    // measure is append (with its encoding) and the fix-up pass.
    state.PauseTiming();
    for (size_t i = 0; i < n; ++i) {
      insns[i] = new CInsn();
      insns[i]->ops = ops[i];
    }
    std::optional<CInsnsList> holder;
    holder.emplace();
    CInsnsList* list = &*holder;
    state.ResumeTiming();
    for (size_t i = 0; i < n; ++i) list->Append(insns[i]);
    // Fix-up: branches alternate between a target 7 instructions ahead and
    // 5 behind.
    for (size_t i = 0; fixup && i < n; ++i) {
      CInsn* in = insns[i];
      if (!IsRelativeBranchId(in->ops.code)) continue;
      size_t t = (i & 1) ? (i + 7 < n ? i + 7 : 0) : (i >= 5 ? i - 5 : 0);
      int target = list->GetOffsetOf(insns[t]);
      int here = list->GetOffsetOf(in);
      in->ops.imm.value = (uint32_t)(target - (here + in->GetSize()));
      in->Encode();
    }
    benchmark::DoNotOptimize(list->size);
    state.PauseTiming();
    holder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
  state.SetComplexityN((int64_t)n);
}
void BM_ListAppendFixup(benchmark::State& state) { ListAppendFixup(state, true); }
void BM_ListAppendOnly(benchmark::State& state) { ListAppendFixup(state, false); }
BENCHMARK(BM_ListAppendFixup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ListAppendOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
