// Throughput of code generation plus object writing, against llvm-mc
// assembling the same code (recovered from our own object by llvm-objdump).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "port/port.h"
#include "zmount/codegen.h"
#include "zmount/objout.h"
#include "zmount/zmount_interface.h"

namespace {

// Wraps the text in a CWString that lives only for this call and passes its address on. Callers
// can thus give a literal or a scratch buffer, such as the name array in BuildTree.
void SetText(CWString* field, const char16_t* text) {
  CWString t(text);
  zmount_interface_CopyWString(field, &t);
}

// Resolves the name at the moment of the call and takes the operand's type from the symbol found.
// The result is dereferenced unchecked, so the variable must be mounted in the context first.
CMountOperand Var(CMountContext* ctx, const char16_t* name) {
  CMountOperand o{};
  o.symbol = zmount_interface_SymbolTableSearch(ctx, CWString(name));
  o.type = o.symbol->var->type;
  return o;
}

// Appends one instruction sentence to parent. The expression is filled in and hung on the sentence
// before mounting. The parent itself may still be unmounted: BuildTree fills a loop this way
// before it attaches the loop.
void Insn(CMountContext* ctx, CTreeNode* parent, int op, int form, CMountOperand l, CMountOperand r) {
  CSentenceNode* s = zmount_interface_GetMountSentence(ctx, parent, ZM_SENT_INSN, 0, 1);
  CMountExpr* e = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
  e->op = op;
  e->form = form;
  e->left = l;
  e->right = r;
  s->expr = e;
  zmount_interface_MountChildSentence(ctx, parent, s, true);
}

// `functions` functions; each body holds `repeat` copies of a loop that sums
// and compares, and a call of the previous function.
CMountContext* BuildTree(int functions, int repeat) {
  // The tree is handed to the caller, and the benchmarks release it with MountClear.
  CMountContext* ctx = zmount_interface_MountInit(0);
  CClassDefine* i32 = zmount_interface_GetClassDefine(ctx, CWString(u"int32"));
  // Null only for the first function, which therefore contains no call.
  CSymbol* previous = nullptr;
  for (int f = 0; f < functions; ++f) {
    CFunctionNode* fn = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
    // Room for the letter, the digits and the terminator: the largest int has ten digits, so
    // twelve of the sixteen units suffice.
    char16_t name[16];
    std::u16string n = u"f" + port::FromUtf8(std::to_string(f));
    std::copy(n.begin(), n.end(), name);
    // std::copy writes no terminator, and both SetText and the lookup at the end of the pass read
    // the buffer up to one.
    name[n.size()] = 0;
    SetText(&fn->name, name);
    fn->attributes = ZM_CALL_DEFAULT;
    CParamsNode* p = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
    p->type = i32;
    p->size = 4;
    SetText(&p->name, u"a");
    fn->params = p;
    // The function goes in with its parameter but without a body. The body is built afterwards and
    // joined to it by MountFunctionOwnerSentence.
    zmount_interface_MountFunction(ctx, fn, false);
    CSentenceNode* body = zmount_interface_GetMountSentence(ctx, fn, ZM_SENT_BODY, 0, 1);
    // Both locals must be mounted before the loops below, because Var looks up "i" and "s" while
    // the sentences are being built.
    for (const char16_t* local : {u"i", u"s"}) {
      CSentenceNode* ls = zmount_interface_GetMountSentence(ctx, body, ZM_SENT_LOCAL_VAR, 0, 1);
      CVarDeclareNode* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
      v->type = i32;
      v->dataSize = 4;
      SetText(&v->name, local);
      ls->var = v;
      zmount_interface_MountLocalVarSentence(ctx, body, ls);
    }
    // Each copy adds four instruction sentences, one before the loop and three in it, plus the
    // loop's comparison. With 10000 functions and repeat 10 that makes 400000 instruction
    // sentences.
    for (int r = 0; r < repeat; ++r) {
      CMountOperand zero{};
      Insn(ctx, body, 1, 3, Var(ctx, u"i"), zero);
      // The loop gets its condition and its three instructions first and is mounted in the body
      // last, as a complete subtree.
      CSentenceNode* loop = zmount_interface_GetMountSentence(ctx, body, ZM_SENT_LOOP, 0, 1);
      CConditionNode* c = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
      CMountExpr* e = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
      e->form = 4;
      e->op = 20;
      e->left = Var(ctx, u"i");
      e->right.value = 10;
      c->compare = e;
      loop->condition = c;
      Insn(ctx, loop, 2, 2, Var(ctx, u"s"), Var(ctx, u"i"));
      CMountOperand seven{};
      seven.value = 7;
      Insn(ctx, loop, 6, 3, Var(ctx, u"s"), seven);
      Insn(ctx, loop, 3, 1, Var(ctx, u"i"), zero);
      zmount_interface_MountChildSentence(ctx, body, loop, true);
    }
    if (previous) {
      CSentenceNode* cs = zmount_interface_GetMountSentence(ctx, body, ZM_SENT_CALL, 0, 1);
      CMountCall* k = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
      k->callee = previous;
      CParamsCallNode* a = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
      a->argKind = ZM_ARG_OPERAND;
      // One int32 operand, to match the single parameter that every function here declares.
      a->operand = Var(ctx, u"s");
      k->args = a;
      cs->call = k;
      zmount_interface_MountChildSentence(ctx, body, cs, true);
    }
    zmount_interface_MountFunctionOwnerSentence(ctx, fn, body, true);
    // A call needs the CSymbol, not the CFunctionNode built here, so the mounted function is
    // looked up by name for the next pass to call.
    previous = zmount_interface_SymbolTableSearch(ctx, CWString(name));
  }
  return ctx;
}

// Times the two stages separately on a fresh tree per iteration and reports their sum as the
// iteration time. Reading the object back and clearing the tree also stay outside the clock.
void BM_GenerateAndWrite(benchmark::State& state) {
  const int functions = static_cast<int>(state.range(0));
  const int repeat = static_cast<int>(state.range(1));
  int64_t bytes = 0, insns = 0;
  double generate = 0, write = 0;
  for (auto _ : state) {
    // Only generation and writing are timed; building the tree is not.
    CMountContext* ctx = BuildTree(functions, repeat);
    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    bool ok = GenerateCode(ctx, &error);
    auto t1 = std::chrono::steady_clock::now();
    // Writing is skipped when generation failed, so error still holds the generator's message.
    ok = ok && WriteObjectFile(ctx, "bench_zmount.obj", &error);
    auto t2 = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    // Assigned, not summed: the two per-instruction counters describe the last iteration, while
    // the reported time covers all of them.
    generate = std::chrono::duration<double>(t1 - t0).count();
    write = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(generate + write);
    std::string obj;
    port::ReadWholeFile(u"bench_zmount.obj", obj);
    bytes = static_cast<int64_t>(obj.size());
    // The count lives in the context, so it has to be read before MountClear.
    insns = static_cast<CMountContext*>(ctx)->codeSection->insns->GetCount();
    zmount_interface_MountClear(ctx);
  }
  // This flag multiplies the value by the iteration count and divides by the elapsed time: 10000
  // functions in 5 iterations of 0.02 s give 50000 / 0.1 = 500000 per second.
  state.counters["functions/s"] = benchmark::Counter(static_cast<double>(functions), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["insns"] = static_cast<double>(insns);
  // Generation (with its fix-up pass) per instruction: the same for both
  // body sizes when the work is linear.
  state.counters["gen_ns/insn"] = insns ? generate * 1e9 / static_cast<double>(insns) : 0;
  // Seconds to nanoseconds, then per instruction: 0.01 s for 500000 instructions is 20 ns. The
  // zero check covers a run that failed before any instruction was counted.
  state.counters["write_ns/insn"] = insns ? write * 1e9 / static_cast<double>(insns) : 0;
}
// Ten times the loops at the same number of functions, so that cost per instruction can be
// compared across body sizes. UseManualTime makes the library take the value given to
// SetIterationTime.
BENCHMARK(BM_GenerateAndWrite)->Args({10000, 1})->Args({10000, 10})->Unit(benchmark::kMillisecond)->UseManualTime();

// `count` functions that another object defines, declared here (every
// second one beside an overload of the same stack bytes) and each called
// once from one function: every call is written as a weak external by its
// typed name with its plain name's entry as fallback. The object writing
// per called function stays the same at both sizes when the work is linear.
CMountContext* BuildCallsToOtherObjects(int count) {
  CMountContext* ctx = zmount_interface_MountInit(0);
  CClassDefine* i32 = zmount_interface_GetClassDefine(ctx, CWString(u"int32"));
  CClassDefine* u32 = zmount_interface_GetClassDefine(ctx, CWString(u"uint32"));
  // Mounts a function that never gets a body. Both overloads take one 4-byte parameter, so they
  // differ in its type alone.
  auto declare = [&](const std::u16string& name, CClassDefine* type) {
    CFunctionNode* fn = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
    SetText(&fn->name, name.c_str());
    fn->attributes = ZM_CALL_DEFAULT;
    fn->declaredOnly = 1;
    CParamsNode* p = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
    p->type = type;
    p->size = 4;
    SetText(&p->name, u"a");
    fn->params = p;
    zmount_interface_MountFunction(ctx, fn, false);
  };
  // For a count of 2000 this mounts 3000 declarations: e0 to e1999 with int32, and the 1000 even
  // ones again with uint32.
  for (int k = 0; k < count; ++k) {
    const std::u16string name = u"e" + port::FromUtf8(std::to_string(k));
    declare(name, i32);
    if (k % 2 == 0) declare(name, u32);
  }
  CFunctionNode* fn = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  SetText(&fn->name, u"caller");
  fn->attributes = ZM_CALL_DEFAULT;
  zmount_interface_MountFunction(ctx, fn, false);
  CSentenceNode* body = zmount_interface_GetMountSentence(ctx, fn, ZM_SENT_BODY, 0, 1);
  // The caller has no parameters, so this local supplies the argument of every call.
  CSentenceNode* ls = zmount_interface_GetMountSentence(ctx, body, ZM_SENT_LOCAL_VAR, 0, 1);
  CVarDeclareNode* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
  v->type = i32;
  v->dataSize = 4;
  SetText(&v->name, u"s");
  ls->var = v;
  zmount_interface_MountLocalVarSentence(ctx, body, ls);
  for (int k = 0; k < count; ++k) {
    const std::u16string name = u"e" + port::FromUtf8(std::to_string(k));
    CSentenceNode* cs = zmount_interface_GetMountSentence(ctx, body, ZM_SENT_CALL, 0, 1);
    CMountCall* call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
    // The lookup goes by plain name, so for an even k the search, not this code, settles which of
    // the two overloads is called.
    call->callee = zmount_interface_SymbolTableSearch(ctx, CWString(name.c_str()));
    call->callee->used = 1;  // as the compiler marks a function it calls
    CParamsCallNode* a = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
    a->argKind = ZM_ARG_OPERAND;
    a->operand = Var(ctx, u"s");
    call->args = a;
    cs->call = call;
    zmount_interface_MountChildSentence(ctx, body, cs, true);
  }
  zmount_interface_MountFunctionOwnerSentence(ctx, fn, body, true);
  return ctx;
}

// Only the object writing is timed; code generation finishes before the first clock reading.
void BM_WriteCallsToOtherObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double write = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    CMountContext* ctx = BuildCallsToOtherObjects(count);
    std::string error;
    bool ok = GenerateCode(ctx, &error);
    auto t0 = std::chrono::steady_clock::now();
    ok = ok && WriteObjectFile(ctx, "bench_zmount_calls.obj", &error);
    auto t1 = std::chrono::steady_clock::now();
    // Cleared before the result is checked, so the failure path releases the tree too.
    zmount_interface_MountClear(ctx);
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    write += seconds;
    ++runs;
    state.SetIterationTime(seconds);
  }
  // Unlike in BM_GenerateAndWrite, write is a sum over the runs, hence the division by runs: 0.06
  // s over 3 runs of 2000 calls is 10000 ns per call.
  state.counters["write_ns/call"] = runs ? write * 1e9 / static_cast<double>(runs) / static_cast<double>(count) : 0;
}
BENCHMARK(BM_WriteCallsToOtherObjects)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same code as assembly text: our object's code section disassembled,
// with a label at every instruction so that branches name their targets.
std::string AssemblyOf(const std::string& obj) {
  // Leaving out the raw bytes keeps the second group of the line pattern down to the instruction
  // text. The Intel syntax has to agree with the directive written at the top of the output.
  std::u16string args[] = {u"-d", u"--no-show-raw-insn", u"--x86-asm-syntax=intel", u"--triple=i386",
                           port::FromUtf8(obj)};
  std::string out;
  port::RunProcess(u"/usr/bin/llvm-objdump", args, 5, out);
  std::istringstream in(out);
  std::ostringstream s;
  s << ".intel_syntax noprefix\n.text\n";
  // Splits "  1a: mov eax, ebx" into the address 1a and the instruction. Headings and symbol lines
  // such as "00000000 <name>:" have no colon right after the hex digits and do not match.
  std::regex insn("^\\s*([0-9a-f]+):\\s*(.*)$");
  // Takes the address together with the symbol note behind it, so "0x1a <name+0x5>" becomes L_1a,
  // the label written for the instruction at 1a.
  std::regex target("0x([0-9a-f]+)( <[^>]*>)?");
  std::smatch m;
  std::string line;
  int sections = 0;
  while (std::getline(in, line)) {
    // The program's code section only (the plain names' jumps follow it).
    if (line.rfind("Disassembly of section", 0) == 0 && ++sections > 1) break;
    if (!std::regex_match(line, m, insn)) continue;
    std::string text = m[2];
    // Only jumps and calls are rewritten; a hex constant in any other instruction must stay a
    // number.
    if (text.rfind("j", 0) == 0 || text.rfind("call", 0) == 0) text = std::regex_replace(text, target, "L_$1");
    s << "L_" << m[1] << ": " << text << "\n";
  }
  return s.str();
}

// Building the tree, disassembling and rewriting the text happen once, before the loop, so the
// timed part is just the llvm-mc process, its start-up included.
void BM_LlvmMcSameCode(benchmark::State& state) {
  const int functions = static_cast<int>(state.range(0));
  const int repeat = static_cast<int>(state.range(1));
  CMountContext* ctx = BuildTree(functions, repeat);
  std::string error;
  if (!GenerateCode(ctx, &error) || !WriteObjectFile(ctx, "bench_mc_src.obj", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  zmount_interface_MountClear(ctx);
  port::WriteWholeFile(u"bench_mc.s", AssemblyOf("bench_mc_src.obj"));
  std::u16string args[] = {u"-filetype=obj", u"-triple=i386", u"-o", u"bench_mc.o", u"bench_mc.s"};
  int64_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    if (port::RunProcess(u"/usr/bin/llvm-mc", args, 5, out) != 0) {
      state.SkipWithError(("llvm-mc failed: " + out.substr(0, 300)).c_str());
      break;
    }
  }
  // Read once after the loop: every iteration assembles the same input over the same output file.
  std::string o;
  port::ReadWholeFile(u"bench_mc.o", o);
  bytes = static_cast<int64_t>(o.size());
  state.counters["functions/s"] = benchmark::Counter(static_cast<double>(functions), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
}
// Real time, because the work is done in a child process and would not show in this process's CPU
// time.
BENCHMARK(BM_LlvmMcSameCode)->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
