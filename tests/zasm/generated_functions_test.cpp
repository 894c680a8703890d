// Generated functions in the three bit modes, run under the CPU emulator:
// random parameters, saved registers, locals of one, two and four bytes,
// arrays, now and then an array that takes the frame past a page, a loop and
// a call, pushed constants and constant arguments of every size class, in 16-bit code run in real mode, in 32- and 64-bit code on a stack
// that grows through its guard page as Windows grows a thread's. Each
// function's result (EAX) is what its statements compute with the
// processor's wrapping arithmetic (the generator keeps the values it
// stores); the caller's stack pointer comes back past the arguments, the
// saved registers and the frame pointer come back unchanged, and
// llvm-objdump decodes every byte of each object in its mode. The fixed
// seeds run in every test run; ZT_DIFF_SEEDS=N (or FIRST-LAST) runs more
// (scripts/differential).
#include <unicorn/unicorn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "coff_code.h"
#include "tests/support/test_files.h"

namespace {

struct Rng : SplitMix {
  explicit Rng(uint64_t seed) : SplitMix(seed, 11) {}
};

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// --- The generator -------------------------------------------------------------

struct Local {
  std::string name;
  int size;   // of one element: 1, 2 or 4
  int count;  // 1: a scalar
  std::vector<uint32_t> values;
  std::vector<bool> set;
};

struct Function {
  std::string name;
  std::vector<uint32_t> args;
  uint32_t result = 0;
};

struct Mode {
  int bits;
  int word() const { return bits == 16 ? 2 : bits == 64 ? 8 : 4; }
  std::string param() const { return bits == 16 ? "2°" : "4°"; }
};

uint32_t Mask(int size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

const char* AccOf(int size) { return size == 1 ? "AL" : size == 2 ? "AX" : "EAX"; }

// A constant of every size class the mode pushes: one byte, one word, the
// word's unsigned half (0xB800, the usual segment), the double word; in
// 16-bit code a value past the word is pushed and popped as a double word.
int64_t PushedConstant(Rng& rng, const Mode& m) {
  static const int64_t kEdges[] = {0,      1,      -1,     126,    127,    128,    -126,   -127,  -128,
                                   -129,   255,    256,    32766,  32767,  32768,  -32766, -32767, -32768,
                                   -32769, 40000,  0xB800, 0xFFFF, 0x10000, 0x12345, 0x7FFFFFFF, -0x7FFFFFFF - 1,
                                   0x80000000, 0xFFFFFFFF};
  for (;;) {
    int64_t c = rng.Below(3) ? kEdges[rng.Below(sizeof kEdges / sizeof kEdges[0])]
                             : static_cast<int64_t>(static_cast<int32_t>(rng.Next())) >> (8 * rng.Below(4));
    // 64-bit code sign-extends a pushed double word: 0x80000000 and above
    // are not what they say there (refused as llvm-mc refuses them).
    if (m.bits == 64 && c > 0x7FFFFFFF) continue;
    // Constants are 32-bit values: 0xFFFFFFFF is -1, a word, in 16-bit code.
    if (m.bits == 16 && c >= 0xFFFF8000) continue;
    return c;
  }
}

// `≮ c` and a pop into CX (ECX past a word in 16-bit code, RCX in 64-bit
// code) added to the accumulator, or a call of the leaf with the constant
// as its argument (a word in 16-bit code); `eax` follows.
std::string PushStatement(Rng& rng, const Mode& m, uint32_t& eax) {
  int64_t c = PushedConstant(rng, m);
  const bool word = c >= -32768 && c <= 65535;
  if (rng.Below(3) == 0 && (m.bits != 16 || word)) {
    const uint32_t v = static_cast<uint32_t>(c);
    if (m.bits == 16) {
      eax = (eax & 0xFFFF0000u) | ((v + 1) & 0xFFFF);
    } else {
      eax = v + 1;
    }
    return "  leaf(" + std::to_string(c) + ")\n";
  }
  std::string text = "  ≮ " + std::to_string(c) + "\n";
  if (m.bits == 16 && word) {
    text += "  ≯ CX\n  AX += CX\n";
    eax = (eax & 0xFFFF0000u) | ((eax + static_cast<uint32_t>(c)) & 0xFFFF);
  } else {
    text += std::string(m.bits == 64 ? "  ≯ RCX\n" : "  ≯ ECX\n") + "  EAX += ECX\n";
    eax += static_cast<uint32_t>(c);
  }
  return text;
}

// A function of the mode: its text, and what it returns for its arguments.
// `pushes` (a draw of its own, so that the statements of the other draw stay
// as they were) puts constant pushes and calls between the statements.
std::string Generate(Rng& rng, Rng& pushes, const Mode& m, int index, Function& f) {
  f.name = "g" + std::to_string(index);
  const int params = 1 + rng.Below(3);
  std::string text = "func " + f.name + "(";
  for (int i = 0; i < params; ++i) {
    text += (i ? ", " : "") + m.param() + " p" + std::to_string(i);
    f.args.push_back(static_cast<uint32_t>(rng.Next()) & (m.bits == 16 ? 0xFFFF : 0xFFFFFFFF));
  }
  text += ")\n{";
  // Saved registers: a subset of the ones the caller keeps.
  static const char* const kSaved16[] = {"BX", "SI", "DI"};
  static const char* const kSaved32[] = {"EBX", "ESI", "EDI"};
  static const char* const kSaved64[] = {"RBX", "RSI", "RDI"};
  static const char* const kWrite[] = {"BX", "SI", "DI"};  // written as 16 bits in every mode
  std::vector<int> saved;
  for (int i = 0; i < 3; ++i)
    if (rng.Below(2)) saved.push_back(i);
  if (!saved.empty()) {
    text += " <";
    for (size_t i = 0; i < saved.size(); ++i) {
      int r = saved[i];
      text += (i ? ", " : "") + std::string(m.bits == 16 ? kSaved16[r] : m.bits == 64 ? kSaved64[r] : kSaved32[r]);
    }
    text += ">";
  }
  text += "\n";
  // Locals: scalars and arrays, one in four functions an array past a page.
  std::vector<Local> locals;
  const int count = 1 + rng.Below(5);
  for (int i = 0; i < count; ++i) {
    static const int kSizes[] = {1, 2, 4};
    Local l;
    l.name = "v" + std::to_string(i);
    l.size = kSizes[rng.Below(3)];
    l.count = rng.Below(3) == 0 ? 1 : 1 + rng.Below(7);
    locals.push_back(l);
  }
  if (rng.Below(4) == 0) {
    Local big;
    big.name = "big";
    big.size = 1 + rng.Below(2);
    big.count = (4000 + rng.Below(9000)) / big.size;
    locals.insert(locals.begin() + rng.Below(static_cast<int>(locals.size()) + 1), big);
  }
  for (Local& l : locals) {
    l.values.assign(static_cast<size_t>(l.count), 0);
    l.set.assign(static_cast<size_t>(l.count), false);
    static const char* const kTypes[] = {"", "1°", "2°", "", "4°"};
    text += "  " + std::string(kTypes[l.size]) + " " + l.name + (l.count > 1 ? " .. " + std::to_string(l.count) : "") + "\n";
  }
  auto element = [](const Local& l, int k) { return l.count > 1 ? l.name + ":" + std::to_string(k) : l.name; };
  // The statements, with the value of EAX beside them.
  uint32_t eax = 0;
  text += "  EAX = 0\n";
  const int statements = 6 + rng.Below(10);
  for (int s = 0; s < statements; ++s) {
    if (pushes.Below(3) == 0) text += PushStatement(pushes, m, eax);
    switch (rng.Below(8)) {
      case 0: {  // a parameter into the accumulator
        int p = rng.Below(params);
        if (m.bits == 16) {
          text += "  AX = p" + std::to_string(p) + "\n";
          eax = (eax & 0xFFFF0000u) | f.args[static_cast<size_t>(p)];
        } else {
          text += "  EAX += p" + std::to_string(p) + "\n";
          eax += f.args[static_cast<size_t>(p)];
        }
        break;
      }
      case 1: {  // a constant
        uint32_t c = static_cast<uint32_t>(rng.Next());
        if (rng.Below(2)) c &= 0xFFFF;
        static const char* const kOps[] = {"+=", "-=", "^="};
        int op = rng.Below(3);
        text += "  EAX " + std::string(kOps[op]) + " " + Hex(c) + "\n";
        eax = op == 0 ? eax + c : op == 1 ? eax - c : eax ^ c;
        break;
      }
      case 2:
      case 3: {  // a store into a local or an element
        Local& l = locals[static_cast<size_t>(rng.Below(static_cast<int>(locals.size())))];
        int k = l.count > 1 ? (rng.Below(3) == 0 ? (rng.Below(2) ? 0 : l.count - 1) : rng.Below(l.count)) : 0;
        text += "  " + element(l, k) + " = " + AccOf(l.size) + "\n";
        l.values[static_cast<size_t>(k)] = eax & Mask(l.size);
        l.set[static_cast<size_t>(k)] = true;
        break;
      }
      case 4: {  // a local read back and added
        std::vector<std::pair<Local*, int>> stored;
        for (Local& l : locals)
          for (int k = 0; k < l.count; ++k)
            if (l.set[static_cast<size_t>(k)]) stored.push_back({&l, k});
        if (stored.empty()) break;
        auto [l, k] = stored[static_cast<size_t>(rng.Below(static_cast<int>(stored.size())))];
        text += l->size == 4 ? "  ECX = " + element(*l, k) + "\n" : "  ECX = " + element(*l, k) + " <◎\n";
        text += "  EAX += ECX\n";
        eax += l->values[static_cast<size_t>(k)];
        break;
      }
      case 5: {  // a saved register overwritten (the epilogue restores it)
        if (saved.empty()) break;
        int r = saved[static_cast<size_t>(rng.Below(static_cast<int>(saved.size())))];
        text += "  " + std::string(kWrite[r]) + " = " + Hex(static_cast<uint32_t>(rng.Next()) & 0xFFFF) + "\n";
        break;
      }
      case 6: {  // a loop
        int n = rng.Below(5);
        uint32_t step = 1 + static_cast<uint32_t>(rng.Below(1000));
        text += "  ECX = " + std::to_string(n) + "\n  loop (ECX > 0)\n  {\n    EAX += " + std::to_string(step) +
                "\n    ECX -= 1\n  }\n";
        eax += static_cast<uint32_t>(n) * step;
        break;
      }
      default: {  // a call of the file's leaf, which returns its argument plus one in AX / EAX
        uint32_t c = static_cast<uint32_t>(rng.Next()) & (m.bits == 16 ? 0xFFFF : 0x7FFFFFFF);
        if (m.bits == 16) {
          text += "  CX = " + Hex(c) + "\n  leaf(CX)\n";
          eax = (eax & 0xFFFF0000u) | ((c + 1) & 0xFFFF);
        } else {
          text += "  ECX = " + Hex(c) + "\n  leaf(ECX)\n";
          eax = c + 1;
        }
        break;
      }
    }
  }
  f.result = eax;
  return text + "}\n";
}

std::string Leaf(const Mode& m) {
  return m.bits == 16 ? "func leaf(2° x)\n{\n  AX = x\n  AX += 1\n}\n" : "func leaf(4° x)\n{\n  EAX = x\n  EAX += 1\n}\n";
}

// --- Running a function ----------------------------------------------------------

constexpr uint64_t kPage = 0x1000;

struct GuardStack {
  uint64_t guard = 0, bottom = 0, fault = 0;
};

bool OnUnmapped(uc_engine* uc, uc_mem_type, uint64_t address, int, int64_t, void* data) {
  auto* g = static_cast<GuardStack*>(data);
  if (g->guard && address >= g->guard && address < g->guard + kPage) {
    if (uc_mem_map(uc, g->guard, kPage, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) return false;
    g->guard = g->guard > g->bottom ? g->guard - kPage : 0;
    return true;
  }
  g->fault = address;
  return false;
}

// Calls the function at `entry` of the code with the arguments; answers ""
// and the result in eax, or what went wrong.
std::string Call(const std::string& code, const Mode& m, uint32_t entry, const std::vector<uint32_t>& args,
                 uint32_t& eax) {
  uc_engine* uc = nullptr;
  uc_mode mode = m.bits == 16 ? UC_MODE_16 : m.bits == 64 ? UC_MODE_64 : UC_MODE_32;
  if (uc_open(UC_ARCH_X86, mode, &uc) != UC_ERR_OK) return "uc_open";
  const int w = m.word();
  // Real mode: code in segment 0 (CS = 0, so that an address is the offset),
  // the stack in its own 64 KB segment at 0x10000. Otherwise code at 1 MB and
  // a stack of 1 MB reserved below 8 MB, one page committed with a guard page
  // below it.
  const uint64_t codeAt = m.bits == 16 ? 0x1000 : 0x100000;
  const uint64_t stop = m.bits == 16 ? 0xF000 : 0x200000;
  GuardStack g;
  uint64_t sp;
  uc_hook hook;
  if (m.bits == 16) {
    uc_mem_map(uc, 0, 0x20000, UC_PROT_ALL);
    uint64_t zero = 0, ss = 0x1000;
    uc_reg_write(uc, UC_X86_REG_CS, &zero);
    uc_reg_write(uc, UC_X86_REG_DS, &zero);
    uc_reg_write(uc, UC_X86_REG_ES, &zero);
    uc_reg_write(uc, UC_X86_REG_SS, &ss);
    sp = 0xFFF0;
  } else {
    uc_mem_map(uc, codeAt, 0x10000, UC_PROT_ALL);
    uc_mem_map(uc, stop, kPage, UC_PROT_ALL);
    const uint64_t top = 0x800000;
    uc_mem_map(uc, top - kPage, kPage, UC_PROT_READ | UC_PROT_WRITE);
    g.guard = top - 2 * kPage;
    g.bottom = top - 0x100000;
    uc_hook_add(uc, &hook, UC_HOOK_MEM_READ_UNMAPPED | UC_HOOK_MEM_WRITE_UNMAPPED, reinterpret_cast<void*>(&OnUnmapped),
                &g, 1, 0);
    sp = top - 16 - static_cast<uint64_t>(w) * (args.size() + 1);
  }
  uc_mem_write(uc, codeAt, code.data(), code.size());
  // The arguments right to left above the return address.
  const uint64_t memSp = m.bits == 16 ? 0x10000 + sp : sp;
  std::vector<uint8_t> frame(static_cast<size_t>(w) * (args.size() + 1), 0);
  std::memcpy(frame.data(), &stop, static_cast<size_t>(w));
  for (size_t i = 0; i < args.size(); ++i) std::memcpy(frame.data() + static_cast<size_t>(w) * (i + 1), &args[i], m.bits == 16 ? 2 : 4);
  uc_mem_write(uc, memSp, frame.data(), frame.size());
  // What the caller keeps: markers with both halves set.
  const int kept[] = {UC_X86_REG_RBX, UC_X86_REG_RSI, UC_X86_REG_RDI, UC_X86_REG_RBP};
  const int kept32[] = {UC_X86_REG_EBX, UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP};
  const char* const names[] = {"BX", "SI", "DI", "BP"};
  uint64_t before[4];
  for (int i = 0; i < 4; ++i) {
    before[i] = 0x0123456789ABCDEFull + 0x1111111111111111ull * static_cast<uint64_t>(i);
    if (m.bits != 64) before[i] &= 0xFFFFFFFF;
    if (m.bits == 16 && i == 3) before[i] &= 0xFFFF;  // BP's upper half is left alone in 16-bit code
    uc_reg_write(uc, m.bits == 64 ? kept[i] : kept32[i], &before[i]);
  }
  uc_reg_write(uc, m.bits == 64 ? UC_X86_REG_RSP : m.bits == 16 ? UC_X86_REG_SP : UC_X86_REG_ESP, &sp);
  uc_err e = uc_emu_start(uc, codeAt + entry, stop, 0, 2000000);
  uint64_t pc = 0, spAfter = 0, rax = 0;
  uc_reg_read(uc, m.bits == 64 ? UC_X86_REG_RIP : UC_X86_REG_EIP, &pc);
  uc_reg_read(uc, m.bits == 64 ? UC_X86_REG_RSP : m.bits == 16 ? UC_X86_REG_SP : UC_X86_REG_ESP, &spAfter);
  uc_reg_read(uc, UC_X86_REG_EAX, &rax);
  std::string what;
  if (e != UC_ERR_OK || pc != stop) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "stopped at %llx: %s (fault at %llx)", static_cast<unsigned long long>(pc),
                  uc_strerror(e), static_cast<unsigned long long>(g.fault));
    what = buf;
  } else {
    eax = static_cast<uint32_t>(rax);
    uint64_t expect = sp + static_cast<uint64_t>(w) * (args.size() + 1);
    if (spAfter != expect) what += " the stack pointer came back off by " + std::to_string(static_cast<int64_t>(spAfter - expect));
    for (int i = 0; i < 4; ++i) {
      uint64_t now = 0;
      uc_reg_read(uc, m.bits == 64 ? kept[i] : kept32[i], &now);
      if (m.bits == 16 && i == 3) now &= 0xFFFF;
      if (now != before[i]) what += std::string(" ") + names[i] + " changed";
    }
  }
  uc_close(uc);
  return what;
}

std::string Triple(int bits) { return bits == 16 ? "i386-unknown-unknown-code16" : bits == 64 ? "x86_64" : "i386"; }

std::vector<uint64_t> Seeds() { return DifferentialSeeds({1, 2, 3}); }

TEST(Differential, FunctionsWithLocalsRunInEveryBitMode) {
  std::string dir = MakeScratchDir("differential_functions");
  size_t checked = 0;
  for (uint64_t seed : Seeds()) {
    for (Mode m : {Mode{16}, Mode{32}, Mode{64}}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(m.bits) + "-bit code");
      Rng rng(seed * 3 + static_cast<uint64_t>(m.bits));
      Rng pushes(seed * 7 + static_cast<uint64_t>(m.bits) + 1000);
      std::vector<Function> functions(6);
      std::string source = ".bits " + std::to_string(m.bits) + "\n.code\n{\n" + Leaf(m);
      for (size_t i = 0; i < functions.size(); ++i)
        source += Generate(rng, pushes, m, static_cast<int>(i), functions[i]);
      source += "}\n";
      std::string base = dir + "/s" + std::to_string(seed) + "_" + std::to_string(m.bits);
      WriteText(base + ".zam", source);
      std::string out;
      ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", AsciiLanguageFile(), "-o", base + ".obj"}, out))
          << out << source;
      // Every byte decodes in the mode.
      std::string dump = Tool("/usr/bin/llvm-objdump", {"-d", "--triple=" + Triple(m.bits), base + ".obj"});
      EXPECT_EQ(std::string::npos, dump.find("<unknown>")) << dump;
      std::string code = CodeSectionWithCallsResolved(base + ".obj");
      std::map<std::string, uint32_t> symbols = SymbolOffsets(base + ".obj");
      int failures = 0;
      for (const Function& f : functions) {
        ASSERT_TRUE(symbols.count(f.name)) << f.name;
        uint32_t eax = 0;
        std::string what = Call(code, m, symbols[f.name], f.args, eax);
        if (what.empty() && eax != f.result) what = "returned " + Hex(eax) + ", its statements compute " + Hex(f.result);
        if (!what.empty() && failures++ < 3) ADD_FAILURE() << f.name << ": " << what << "\n" << source;
        ++checked;
      }
    }
  }
  std::printf("%zu functions run\n", checked);
}

}  // namespace

namespace {

// 16-bit functions with locals in real mode: `add sp, -frame` takes a
// two-byte immediate there, for scalars, arrays and frames far past a page;
// a frame past the 64 KB stack segment is refused at the local that crosses
// it.
TEST(SixteenBitFrames, FunctionsWithLocalsRunInRealMode) {
  std::string dir = MakeScratchDir("frames16");
  const std::string source =
      ".bits 16\n.code\n{\n"
      "func sum(2° n)\n{ <CX>\n  2° s\n  s = 0\n  CX = 0\n  loop (CX < n)\n  {\n    CX += 1\n    AX = CX\n"
      "    s += AX\n  }\n  AX = s\n}\n"
      "func pair(2° a, 2° b)\n{\n  2° t .. 3\n  4° wide\n  AX = a\n  t:0 = AX\n  AX = b\n  t:2 = AX\n  wide = 0\n"
      "  AX = t:0\n  AX += t:2\n}\n"
      "func large(2° a)\n{ <BX>\n  1° low\n  1° t .. 40000\n  AX = a\n  t:0 = AL\n  t:39999 = AH\n"
      "  AX = t:39999 <◎\n  BX = t:0 <◎\n  AX += BX\n}\n}\n";
  WriteText(dir + "/f.zam", source);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  std::string code = CodeSectionWithCallsResolved(dir + "/f.obj");
  std::map<std::string, uint32_t> symbols = SymbolOffsets(dir + "/f.obj");
  const struct {
    const char* name;
    std::vector<uint32_t> args;
    uint32_t ax;
  } calls[] = {{"sum", {10}, 55}, {"sum", {0}, 0}, {"pair", {30, 12}, 42}, {"large", {0x1234}, 0x12 + 0x34}};
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(symbols.count(c.name));
    uint32_t eax = 0;
    EXPECT_EQ("", Call(code, Mode{16}, symbols[c.name], c.args, eax));
    EXPECT_EQ(c.ax, eax & 0xFFFF);
  }
  WriteText(dir + "/g.zam", ".bits 16\n.code\n{\nfunc f()\n{\n  1° a .. 30000\n  1° b .. 40000\n}\n}\n");
  FreshContext(AsciiLanguageFile());
  EXPECT_EQ("84:b@7:6", MessagesOf(dir + "/g.zam"));
}

// The 64 KB of a 16-bit frame hold the locals, the saved BP, the return
// address, the parameters and the saved registers: a frame that fills them
// exactly runs without touching its parameters; one byte more is refused at
// the local that crosses, where [BP - n] would wrap onto a parameter.
TEST(SixteenBitFrames, LocalsLeaveRoomForParametersAndSavedWords) {
  std::string dir = MakeScratchDir("frames16_edge");
  auto source = [](int bytes) {
    return ".bits 16\n.code\n{\nfunc edge(2° a, 2° b)\n{ <BX>\n  1° t .. " + std::to_string(bytes) +
           "\n  AL = 0x7F\n  t:0 = AL\n  t:" + std::to_string(bytes - 1) +
           " = AL\n  BX = 0x7F7F\n  AX = a\n  AX += b\n}\n}\n";
  };
  // 65536 - 2 (BP) - 2 (return) - 4 (a, b) - 2 (BX) = 65526 bytes of locals.
  WriteText(dir + "/fits.zam", source(65526));
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/fits.zam", "-l", AsciiLanguageFile(), "-o", dir + "/fits.obj"}, out)) << out;
  std::string code = CodeSectionWithCallsResolved(dir + "/fits.obj");
  std::map<std::string, uint32_t> symbols = SymbolOffsets(dir + "/fits.obj");
  ASSERT_TRUE(symbols.count("edge"));
  uint32_t eax = 0;
  EXPECT_EQ("", Call(code, Mode{16}, symbols["edge"], {0x1234, 0x0101}, eax));
  EXPECT_EQ(0x1335u, eax & 0xFFFF);
  WriteText(dir + "/wraps.zam", source(65527));
  FreshContext(AsciiLanguageFile());
  EXPECT_EQ(0u, MessagesOf(dir + "/wraps.zam").find("84:t@6:6"));
}

}  // namespace
