// Frames around and past a page in 32- and 64-bit code, run under the CPU
// emulator with a stack that grows as Windows grows a thread's: committed
// from the top, with one guard page below; a touch of the guard page commits
// it and moves the guard down, a touch further below is an access violation.
// The function writes the lowest byte of its frame first, then the highest;
// sizes around one and two pages, and well past them.
#include <unicorn/unicorn.h>

#include <cstring>

#include "zasm_fixture.h"

namespace {

constexpr uint64_t kCode = 0x100000, kStop = 0x200000, kPage = 0x1000;
constexpr uint64_t kStackTop = 0x800000, kReserve = 0x100000;

// The raw bytes of the object's .code section.
std::string CodeSection(const std::string& obj) {
  std::string b = ReadAll(obj);
  auto u16 = [&b](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (b.size() < 20) return "";
  size_t sections = u16(2), table = 20 + u16(16);
  for (size_t i = 0; i < sections && table + 40 * i + 40 <= b.size(); ++i) {
    size_t h = table + 40 * i;
    if (b.compare(h, 5, ".code") == 0 && u32(h + 20) + u32(h + 16) <= b.size()) return b.substr(u32(h + 20), u32(h + 16));
  }
  return "";
}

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

// Runs the function at the start of the code from a fresh stack; answers ""
// or what went wrong.
std::string RunFunction(const std::string& code, int bits, int32_t frame) {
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
  uint64_t sp = kStackTop - 64, ret = kStop;
  uc_mem_write(uc, sp, &ret, bits == 64 ? 8 : 4);
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RSP : UC_X86_REG_ESP, &sp);
  uint64_t marker = 0x5A5A5A5A;
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RCX : UC_X86_REG_ECX, &marker);
  uc_err e = uc_emu_start(uc, kCode, kStop, 0, 1000000);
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
  // The model refuses a store that skips the guard page.
  std::string skip = std::string("\x8B\xDC\x81\xEB\x00\x20\x00\x00\x89\x03\xC3", 11);  // mov ebx, esp; sub ebx, 0x2000; mov [ebx], eax; ret
  EXPECT_NE("", RunFunction(skip, 32, 0));
}

}  // namespace
