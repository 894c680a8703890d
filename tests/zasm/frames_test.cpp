// Frames around and past a page in 32- and 64-bit code, run under the CPU
// emulator with a stack that grows as Windows grows a thread's: committed
// from the top, with one guard page below; a touch of the guard page commits
// it and moves the guard down, a touch further below is an access violation.
// The function writes the lowest byte of its frame first, then the highest;
// sizes around one and two pages, and well past them.
#include <unicorn/unicorn.h>

#include <cstring>

#include "coff_code.h"
#include "zasm_fixture.h"

namespace {

constexpr uint64_t kCode = 0x100000, kStop = 0x200000, kPage = 0x1000;
constexpr uint64_t kStackTop = 0x800000, kReserve = 0x100000;

struct StackModel {
  uint64_t guard = kStackTop - 2 * kPage;  // one page committed
  uint64_t fault = 0;
};

bool OnUnmapped(uc_engine* uc, uc_mem_type, uint64_t address, int, int64_t, void* data) {
  auto* m = static_cast<StackModel*>(data);
  if (m->guard && address >= m->guard && address < m->guard + kPage) {
    if (uc_mem_map(uc, m->guard, kPage, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) return false;
    m->guard = m->guard > kStackTop - kReserve ? m->guard - kPage : 0;
    return true;
  }
  m->fault = address;
  return false;
}

// Runs the function at `entry` in the code from a fresh stack; answers ""
// or what went wrong.
std::string RunFunction(const std::string& code, int bits, int32_t frame, uint64_t entry = 0) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_X86, bits == 64 ? UC_MODE_64 : UC_MODE_32, &uc) != UC_ERR_OK) return "uc_open";
  StackModel model;
  uc_mem_map(uc, kCode, 0x10000, UC_PROT_ALL);
  uc_mem_write(uc, kCode, code.data(), code.size());
  uc_mem_map(uc, kStop, kPage, UC_PROT_ALL);
  uc_mem_map(uc, kStackTop - kPage, kPage, UC_PROT_READ | UC_PROT_WRITE);
  uc_hook hook;
  uc_hook_add(uc, &hook, UC_HOOK_MEM_READ_UNMAPPED | UC_HOOK_MEM_WRITE_UNMAPPED, reinterpret_cast<void*>(&OnUnmapped),
              &model, 1, 0);
  // The frame pointer the function sets up lies on the committed page's
  // start, the worst place for a frame that skips the guard page.
  uint64_t sp = kStackTop - kPage + (bits == 64 ? 8 : 4), ret = kStop;
  uc_mem_write(uc, sp, &ret, bits == 64 ? 8 : 4);
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RSP : UC_X86_REG_ESP, &sp);
  uint64_t marker = 0x5A5A5A5A;
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RCX : UC_X86_REG_ECX, &marker);
  uc_err e = uc_emu_start(uc, kCode + entry, kStop, 0, 1000000);
  std::string what;
  uint64_t pc = 0, rsp = 0, rcx = 0;
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RIP : UC_X86_REG_EIP, &pc);
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RSP : UC_X86_REG_ESP, &rsp);
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RCX : UC_X86_REG_ECX, &rcx);
  if (e != UC_ERR_OK || pc != kStop) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "stopped at %llx: %s, fault at %llx below the frame's top by %lld",
                  static_cast<unsigned long long>(pc), uc_strerror(e), static_cast<unsigned long long>(model.fault),
                  static_cast<long long>(sp - 8 - model.fault));
    what = buf;
  } else {
    uint8_t low = 0, high = 0;
    uint64_t base = sp - (bits == 64 ? 8 : 4);  // the frame pointer inside the call
    uc_mem_read(uc, base - frame, &low, 1);
    uc_mem_read(uc, base - 1, &high, 1);
    if (low != 1 || high != 2) what = "the frame's bytes read back " + std::to_string(low) + ", " + std::to_string(high);
    // The caller's ECX and stack come back as they were (ret removes nothing).
    if ((rcx & 0xFFFFFFFF) != marker) what += " ECX changed";
    if (rsp != sp + (bits == 64 ? 8 : 4)) what += " ESP off by " + std::to_string(static_cast<int64_t>(rsp - sp));
  }
  uc_close(uc);
  return what;
}

TEST(Frames, PastAPageAreEnteredPageByPageIn32And64BitCode) {
  std::string dir = MakeScratchDir("frames_guard");
  const int32_t sizes[] = {4092, 4093, 4094, 4095, 4096, 4097, 8191, 8192, 8193, 12289, 65539, 200001};
  for (int bits : {32, 64}) {
    for (int32_t n : sizes) {
      SCOPED_TRACE(std::to_string(bits) + "-bit frame of " + std::to_string(n));
      std::string base = dir + "/f" + std::to_string(bits) + "_" + std::to_string(n);
      WriteText(base + ".zam", ".bits " + std::to_string(bits) + "\n.code\n{\nfunc f()\n{\n  1° t .. " +
                                   std::to_string(n) + "\n  t:0 = 1\n  t:" + std::to_string(n - 1) + " = 2\n}\n}\n");
      std::string out;
      ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", AsciiLanguageFile(), "-o", base + ".obj"}, out)) << out;
      std::string code = CodeSection(base + ".obj");
      ASSERT_FALSE(code.empty());
      EXPECT_EQ("", RunFunction(code, bits, n));
      // A frame (the locals' end rounded up to a stack slot) that leaves room
      // for a push within the page keeps the one-instruction prologue.
      int32_t slot = bits == 64 ? 8 : 4;
      if ((n + slot - 1) / slot * slot + slot <= 4096) {
        EXPECT_EQ(bits == 64 ? "\x48\x81\xC4" : "\x81\xC4", code.substr(bits == 64 ? 5 : 3, bits == 64 ? 3 : 2));
      }
    }
  }
  // 64-bit frames around the first three page multiples, their first write
  // below the saved frame pointer a saved register or the lowest local byte:
  // a frame (rounded up to 8) keeps its one `add rsp` unless a push below it
  // could pass a page.
  std::string source = ".bits 64\n.code\n{\n";
  std::vector<int32_t> frames;
  for (int32_t page = 1; page <= 3; ++page) {
    for (int32_t d = -16; d <= 16; ++d) {
      int32_t n = 4096 * page + d;
      for (bool saved : {true, false}) {
        source += "func g" + std::to_string(frames.size()) + "()\n{" + (saved ? " <RBX>" : "") + "\n  1° t .. " +
                  std::to_string(n) + "\n  t:0 = 1\n  t:" + std::to_string(n - 1) + " = 2\n  RBX = 0\n}\n";
        frames.push_back(n);
      }
    }
  }
  WriteText(dir + "/g64.zam", source + "}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/g64.zam", "-l", AsciiLanguageFile(), "-o", dir + "/g64.obj"}, out)) << out;
  std::string code = CodeSection(dir + "/g64.obj");
  std::map<std::string, uint32_t> offsets = SymbolOffsets(dir + "/g64.obj");
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string name = "g" + std::to_string(i);
    SCOPED_TRACE("64-bit frame of " + std::to_string(frames[i]) + (i % 2 ? "" : ", saved register first"));
    ASSERT_TRUE(offsets.count(name));
    uint32_t at = offsets[name];
    EXPECT_EQ("", RunFunction(code, 64, frames[i], at));
    bool probed = (frames[i] + 7) / 8 * 8 + 8 > 4096;
    EXPECT_EQ(probed ? "\xE9" : "\x48\x81\xC4", code.substr(at + 5, probed ? 1 : 3));
  }
  // The model refuses a store that skips the guard page.
  std::string skip = std::string("\x8B\xDC\x81\xEB\x00\x20\x00\x00\x89\x03\xC3", 11);  // mov ebx, esp; sub ebx, 0x2000; mov [ebx], eax; ret
  EXPECT_NE("", RunFunction(skip, 32, 0));
}

}  // namespace

namespace {

// The stack's guard page, generated: no write may land more than a page below
// the lowest stack address written before it. Every frame from a page - 16 to
// a page + 16 around the first three page multiples, each function with its
// first write below the saved frame pointer a saved register, a pushed
// argument (a call) or the frame's lowest local byte, is called on its own
// fresh stack with its frame pointer on the lowest committed page's start,
// the worst place. A frame keeps its one `add esp` unless a push below it
// could pass a page; the frame is its locals rounded up to 4.
TEST(Frames, EveryFrameAroundThreePageEdgesKeepsItsFirstWriteWithinTheGuardPage) {
  std::string dir = MakeScratchDir("frames_edges");
  std::string source = ".code\n{\nfunc leaf(4° x)\n{\n  EAX = x\n}\n";
  struct Case {
    std::string name;
    int32_t frame;
  };
  std::vector<Case> cases;
  const char* const kinds[] = {"saved", "push", "local"};
  for (int32_t page = 1; page <= 3; ++page) {
    for (int32_t d = -16; d <= 16; ++d) {
      int32_t n = 4096 * page + d;
      for (const char* kind : kinds) {
        std::string name = "f" + std::to_string(cases.size()), kindText = kind;
        source += "func " + name + "(4° k)\n{" + (kindText == "saved" ? " <EBX>" : "") + "\n  1° a .. " +
                  std::to_string(n) + "\n" + (kindText == "push" ? "  leaf(k)\n" : "") + "  a:0 = 1\n  a:" +
                  std::to_string(n - 1) + " = 2\n  EBX = 0\n  EAX = k\n}\n";
        cases.push_back({name, (n + 3) / 4 * 4});
      }
    }
  }
  // Controls of the placement: right at the guard page's bottom, and a byte
  // below it.
  source += "func atguard(4° k)\n{\n  ECX = EBP\n  ECX -= 4096\n  [ECX] = AL\n  EAX = k\n}\n"
            "func pastguard(4° k)\n{\n  ECX = EBP\n  ECX -= 4097\n  [ECX] = AL\n  EAX = k\n}\n"
            "entry start()\n{\n}\n}\n";
  WriteText(dir + "/p.zam", source);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o", dir + "/p.obj"}, out)) << out;
  int rc = 0;
  out = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/FIXED",
                                         "/OUT:" + dir + "/p.exe", "/MAP:" + dir + "/p.map", dir + "/p.obj"},
                   &rc);
  ASSERT_EQ(0, rc) << out;
  std::map<std::string, uint32_t> symbols = zt::ReadLinkMapSymbols(ReadAll(dir + "/p.map"));
  zt::PeRunner runner;
  ASSERT_TRUE(runner.LoadFile(dir + "/p.exe")) << runner.result().error;
  ASSERT_TRUE(symbols.count("_atguard@4") && symbols.count("_pastguard@4"));
  EXPECT_EQ("", runner.CallOnFreshStack(symbols["_atguard@4"], {7}).error);
  EXPECT_NE(std::string::npos,
            runner.CallOnFreshStack(symbols["_pastguard@4"], {7}).error.find("below the guard page"));
  int failures = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto at = symbols.find("_" + c.name + "@4");
    ASSERT_NE(at, symbols.end()) << c.name;
    uint32_t k = 1000 + static_cast<uint32_t>(i);
    zt::PeRunner::CallResult r = runner.CallOnFreshStack(at->second, {k});
    SCOPED_TRACE(c.name + ", frame " + std::to_string(c.frame) + ", first write " + kinds[i % 3]);
    EXPECT_EQ("", r.error);
    if (!r.error.empty() && ++failures > 20) FAIL() << "more failures left out";
    if (!r.error.empty()) continue;
    EXPECT_EQ(k, r.eax);
    EXPECT_EQ(r.frameBase + 12, r.esp);
    // push ebp / mov ebp, esp, then `add esp, -frame` or the jump to the
    // out-of-line probe in its place.
    std::string prologue = runner.ReadBytes(at->second + 3, 6);
    bool probed = c.frame + 4 > 4096;
    if (probed) {
      EXPECT_EQ('\xE9', prologue[0]);
    } else {
      int32_t imm = 0;
      std::memcpy(&imm, prologue.data() + 2, 4);
      EXPECT_EQ("\x81\xC4", prologue.substr(0, 2));
      EXPECT_EQ(-c.frame, imm);
    }
  }
}

}  // namespace

namespace {

// A frame is its locals' end rounded up to 4, so that ESP stays on a whole
// stack slot for every push and call in the function: what ESP holds in the
// body, mod 4, comes back 0 for locals of every size and mix.
TEST(Frames, AFrameKeepsTheStackOnWholeSlots) {
  std::string dir = MakeScratchDir("frames_slots");
  const char* const locals[] = {"1° a",          "1° a .. 2",          "1° a .. 3",        "1° a .. 5",
                                "1° a .. 6",     "1° a .. 7",          "2° a\n  1° b",     "1° a\n  2° b\n  1° c",
                                "2° a .. 3",     "1° a .. 3\n  4° b\n  1° c", "8° a\n  1° b", "4° a\n  2° b .. 3"};
  std::string source = ".code\n{\n";
  size_t count = sizeof locals / sizeof locals[0];
  for (size_t i = 0; i < count; ++i)
    source += "func s" + std::to_string(i) + "(4° k)\n{\n  " + locals[i] + "\n  EAX = ESP\n  EAX &= 3\n  EAX += k\n}\n";
  WriteText(dir + "/p.zam", source + "entry start()\n{\n}\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o", dir + "/p.obj"}, out)) << out;
  int rc = 0;
  out = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/FIXED",
                                         "/OUT:" + dir + "/p.exe", "/MAP:" + dir + "/p.map", dir + "/p.obj"},
                   &rc);
  ASSERT_EQ(0, rc) << out;
  std::map<std::string, uint32_t> symbols = zt::ReadLinkMapSymbols(ReadAll(dir + "/p.map"));
  zt::PeRunner runner;
  ASSERT_TRUE(runner.LoadFile(dir + "/p.exe")) << runner.result().error;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(locals[i]);
    uint32_t at = symbols["_s" + std::to_string(i) + "@4"];
    ASSERT_NE(0u, at);
    zt::PeRunner::CallResult r = runner.CallOnFreshStack(at, {100});
    ASSERT_EQ("", r.error);
    EXPECT_EQ(100u, r.eax);
  }
}

}  // namespace
