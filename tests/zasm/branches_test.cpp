// Every structured statement and jump kind in 16-, 32- and 64-bit code: each
// case is one function, assembled in each bit mode. llvm-objdump decodes
// every byte of it in its mode, every branch lands on an instruction of its
// own function, the same instruction as in the other modes, and takes a
// displacement x86 has (rel8, or the near rel16/rel32 of the mode: 64-bit
// code has no rel64). The 32- and 64-bit objects are linked by lld-link and
// each function is run under the CPU emulator in its mode, against a model
// of what it computes.
#include <unicorn/unicorn.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "code_fixture.h"

namespace {

struct Case {
  const char* name;
  const char* body;  // input in ECX, result in EAX
  std::function<uint32_t(uint32_t)> model;
};

int32_t S(uint32_t x) { return static_cast<int32_t>(x); }

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

const std::vector<Case>& Cases() {
  static const std::string longBody = "loop (ECX > 0)\n{\nECX -= 1\n" + Repeat("EAX += 1\n", 40) + "}\n";
  static const std::vector<Case> cases = {
      {"ifonly", "EAX = 0\nif (ECX == 1)\n{\nEAX = 10\n}\n", [](uint32_t x) { return x == 1 ? 10u : 0u; }},
      {"ifelse", "if (ECX > 3)\n{\nEAX = 1\n}\nelse\n{\nEAX = 2\n}\n",
       [](uint32_t x) { return S(x) > 3 ? 1u : 2u; }},
      {"chain",
       "if (ECX == 0)\n{\nEAX = 5\n}\nelif (ECX < 3)\n{\nEAX = 6\n}\nelif (ECX ∨ 8)\n{\nEAX = 7\n}\nelse\n{\nEAX = 8\n}\n",
       [](uint32_t x) { return x == 0 ? 5u : S(x) < 3 ? 6u : x > 8 ? 7u : 8u; }},
      {"elifnoelse", "EAX = 0\nif (ECX == 2)\n{\nEAX = 1\n}\nelif (ECX == 3)\n{\nEAX = 2\n}\nEAX += 100\n",
       [](uint32_t x) { return 100u + (x == 2 ? 1u : x == 3 ? 2u : 0u); }},
      {"counting", "EAX = 0\nloop (ECX > 0)\n{\nEAX += ECX\nECX -= 1\n}\n",
       [](uint32_t x) { return S(x) > 0 ? x * (x + 1) / 2 : 0u; }},
      {"breakcontinue",
       "EAX = 0\nEDX = 0\nloop (1)\n{\nEDX += 1\nif (EDX == 3)\n{\ncontinue\n}\nif (EDX > ECX)\n{\nbreak\n}\nEAX += EDX\n}\n",
       [](uint32_t x) {
         uint32_t s = 0;
         for (int32_t d = 1;; ++d) {
           if (d == 3) continue;
           if (d > S(x)) break;
           s += static_cast<uint32_t>(d);
         }
         return s;
       }},
      {"nested",
       "EAX = 0\nEDX = 0\nloop (EDX < ECX)\n{\nEDX += 1\nif (EDX == 2)\n{\ncontinue\n}\nEBX = 0\nloop (1)\n{\n"
       "EBX += 1\nif (EBX > EDX)\n{\nbreak\n}\nEAX += 1\n}\n}\n",
       [](uint32_t x) {
         uint32_t s = 0;
         for (int32_t d = 1; d <= S(x); ++d)
           if (d != 2) s += static_cast<uint32_t>(d);
         return s;
       }},
      {"andor",
       "EAX = 0\nif (ECX > 2 && (ECX < 5 || ECX == 9))\n{\nEAX += 1\n}\nif ((ECX == 1 || ECX == 4) && ECX != 0)\n{\n"
       "EAX += 2\n}\nif (ECX == 0 && ECX == 5 || ECX == 5)\n{\nEAX += 4\n}\nif (ECX == 6 || ECX == 7 || ECX == 0)\n{\n"
       "EAX += 8\n}\n",
       [](uint32_t x) {
         return (S(x) > 2 && (S(x) < 5 || x == 9) ? 1u : 0u) + (x == 1 || x == 4 ? 2u : 0u) +
                (x == 6 || x == 7 || x == 0 ? 8u : 0u);
       }},
      {"constants",
       "EAX = 1\nif (0)\n{\nEAX = 2\n}\nif (1)\n{\nEAX += 4\n}\nloop (0)\n{\nEAX = 99\n}\nif (ECX == 3)\n{\nEAX += 8\n}\n"
       "elif (1)\n{\nEAX += 16\n}\n",
       [](uint32_t x) { return 5u + (x == 3 ? 8u : 16u); }},
      {"constleft", "if (5 > ECX)\n{\nEAX = 1\n}\nelse\n{\nEAX = 2\n}\n", [](uint32_t x) { return 5 > S(x) ? 1u : 2u; }},
      {"exits", "if (ECX == 2)\n{\nexit 7\n}\nloop (1)\n{\nif (ECX ∨ 4)\n{\nexit 9\n}\nbreak\n}\nEAX = 1\n",
       [](uint32_t x) { return x == 2 ? 7u : x > 4 ? 9u : 1u; }},
      {"labels", "EAX = 0\n→ ahead\n～ again\nEAX += 3\nECX -= 1\n～ ahead\nECX ∞ 0\n> ? → again\n",
       [](uint32_t x) { return S(x) > 0 ? 3 * x : 0u; }},
      {"counter", "if (ECX ∨ 20)\n{\nexit 0\n}\nEAX = 0\nECX == 0 ? → done\n～ back\nEAX += 2\nLOOP back\n～ done\n",
       [](uint32_t x) { return x > 20 ? 0u : 2 * x; }},
      {"calls", "EAX = 0\nbefore()\n↘ after\nif (ECX == 1)\n{\n↘ before\n}\nafter()\n",
       [](uint32_t x) { return 21u + (x == 1 ? 1u : 0u); }},
      {"longbody", longBody.c_str(), [](uint32_t x) { return S(x) > 0 ? 40 * x : 0u; }},
  };
  return cases;
}

std::string Source(int mode) {
  std::string s = ".bits " + std::to_string(mode) + "\n.code\n{\nfunc before()\n{\nEAX += 1\n}\n";
  for (const Case& c : Cases()) s += std::string("func ") + c.name + "()\n{\n" + c.body + "}\n";
  return s + "func after()\n{\nEAX += 10\n}\nentry start()\n{\n}\n}\n";
}

std::string Triple(int mode) {
  return mode == 16 ? "i386-unknown-unknown-code16" : mode == 64 ? "x86_64" : "i386";
}

struct Insn {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  std::string mnemonic;
  int64_t target = -1;  // a branch's target address
};

// Each function's instructions, as llvm-objdump decodes them in the mode.
std::map<std::string, std::vector<Insn>> Decode(const std::string& obj, int mode) {
  std::string dump = Tool("/usr/bin/llvm-objdump", {"-d", "--triple=" + Triple(mode), obj});
  std::map<std::string, std::vector<Insn>> functions;
  std::vector<Insn>* current = nullptr;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    size_t open = line.find(" <"), close = line.rfind(">:");
    if (!line.empty() && line[0] != ' ' && open != std::string::npos && close != std::string::npos) {
      std::string name = line.substr(open + 2, close - open - 2);
      if (name[0] == '_') name.erase(0, 1);
      current = &functions[name.substr(0, name.find('@'))];
      continue;
    }
    size_t colon = line.find(':');
    if (!current || line.empty() || line[0] != ' ' || colon == std::string::npos) continue;
    Insn insn;
    insn.address = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    size_t tab = line.find('\t', colon);
    std::istringstream bytes(line.substr(colon + 1, tab == std::string::npos ? std::string::npos : tab - colon - 1));
    std::string b;
    while (bytes >> b) insn.bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    if (tab != std::string::npos) {
      std::string text = line.substr(tab + 1);
      size_t t2 = text.find('\t');
      insn.mnemonic = text.substr(0, t2);
      if (t2 != std::string::npos && text.compare(t2 + 1, 2, "0x") == 0)
        insn.target = static_cast<int64_t>(std::stoull(text.substr(t2 + 1), nullptr, 16));
    }
    current->push_back(insn);
  }
  return functions;
}

bool IsBranch(const std::string& m) {
  return m[0] == 'j' || m.compare(0, 4, "loop") == 0 || m.compare(0, 4, "call") == 0;
}

// A branch's shape: its mnemonic (calls without their size suffix) and the
// index of the instruction it lands on.
std::vector<std::string> BranchShape(const std::vector<Insn>& code) {
  std::map<uint32_t, size_t> index;
  for (size_t i = 0; i < code.size(); ++i) index[code[i].address] = i;
  std::vector<std::string> shape;
  for (size_t i = 0; i < code.size(); ++i) {
    const Insn& in = code[i];
    if (!IsBranch(in.mnemonic)) continue;
    auto at = index.find(static_cast<uint32_t>(in.target));
    std::string m = in.mnemonic.compare(0, 4, "call") == 0 ? "call" : in.mnemonic;
    shape.push_back(std::to_string(i) + ": " + m + " -> " +
                    (at == index.end() ? "outside the function" : std::to_string(at->second)));
  }
  return shape;
}

// The branch's displacement width, or 0 for an opcode that is no branch
// this test knows.
size_t DisplacementOf(const Insn& in) {
  size_t at = 0;
  // 0x67 selects JECXZ's counter; an operand-size prefix or a REX byte
  // would change the displacement's width, and is no branch here.
  while (at < in.bytes.size() && in.bytes[at] == 0x67) ++at;
  if (at >= in.bytes.size()) return 0;
  uint8_t op = in.bytes[at];
  size_t opcode = op == 0x0F ? 2 : 1;
  bool known = op == 0xE8 || op == 0xE9 || op == 0xEB || (op >= 0x70 && op <= 0x7F) || (op >= 0xE0 && op <= 0xE3) ||
               (op == 0x0F && at + 1 < in.bytes.size() && (in.bytes[at + 1] & 0xF0) == 0x80);
  return known ? in.bytes.size() - at - opcode : 0;
}

constexpr uint64_t kStop = 0x200000, kStackTop = 0x120000, kPage = 0x1000;

// Calls the function at `address` in the linked image in the bit mode, with
// x in ECX; answers "" and the result in eax, or what went wrong.
std::string Call(const std::string& image, uint32_t base, uint32_t address, int bits, uint32_t x, uint32_t& eax) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_X86, bits == 64 ? UC_MODE_64 : UC_MODE_32, &uc) != UC_ERR_OK) return "uc_open";
  uc_mem_map(uc, base, (image.size() + kPage - 1) / kPage * kPage, UC_PROT_ALL);
  uc_mem_write(uc, base, image.data(), image.size());
  uc_mem_map(uc, kStop, kPage, UC_PROT_ALL);
  uc_mem_map(uc, kStackTop - 16 * kPage, 16 * kPage, UC_PROT_READ | UC_PROT_WRITE);
  const uint64_t word = bits == 64 ? 8 : 4;
  uint64_t sp = kStackTop - 256, ret = kStop, rcx = x;
  uc_mem_write(uc, sp, &ret, word);
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RSP : UC_X86_REG_ESP, &sp);
  uc_reg_write(uc, bits == 64 ? UC_X86_REG_RCX : UC_X86_REG_ECX, &rcx);
  uc_err e = uc_emu_start(uc, address, kStop, 0, 2000000);
  uint64_t pc = 0, rsp = 0, rax = 0;
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RIP : UC_X86_REG_EIP, &pc);
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RSP : UC_X86_REG_ESP, &rsp);
  uc_reg_read(uc, bits == 64 ? UC_X86_REG_RAX : UC_X86_REG_EAX, &rax);
  uc_close(uc);
  eax = static_cast<uint32_t>(rax);
  char buf[128];
  if (e != UC_ERR_OK || pc != kStop) {
    std::snprintf(buf, sizeof buf, "stopped at %llx: %s", static_cast<unsigned long long>(pc), uc_strerror(e));
    return buf;
  }
  if (rsp != sp + word) return "the stack comes back off by " + std::to_string(static_cast<int64_t>(rsp - sp - word));
  return "";
}

TEST(Branches, EveryStatementAndJumpDecodesAndRunsInEachBitMode) {
  std::string dir = MakeScratchDir("branches");
  std::map<int, std::map<std::string, std::vector<Insn>>> decoded;
  for (int mode : {16, 32, 64}) {
    const std::string base = dir + "/m" + std::to_string(mode);
    WriteText(base + ".zam", Source(mode));
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", AsciiLanguageFile(), "-o", base + ".obj"}, out)) << out;
    EXPECT_EQ("", out) << mode;  // no warning either
    decoded[mode] = Decode(base + ".obj", mode);
  }
  for (int mode : {16, 32, 64}) {
    SCOPED_TRACE(std::to_string(mode) + "-bit code");
    const std::string base = dir + "/m" + std::to_string(mode);
    std::string out;
    const size_t near = mode == 16 ? 2 : 4;
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name);
      const std::vector<Insn>& code = decoded[mode][c.name];
      ASSERT_FALSE(code.empty());
      for (size_t i = 0; i < code.size(); ++i) {
        const Insn& in = code[i];
        // Every byte decodes, each instruction right after the one before.
        EXPECT_EQ(std::string::npos, in.mnemonic.find("unknown")) << std::hex << in.address;
        EXPECT_FALSE(in.bytes.empty()) << std::hex << in.address;
        if (i + 1 < code.size()) {
          EXPECT_EQ(in.address + in.bytes.size(), code[i + 1].address);
        }
        if (!IsBranch(in.mnemonic)) continue;
        size_t disp = DisplacementOf(in);
        EXPECT_TRUE(disp == 1 || disp == near) << in.mnemonic << " at " << std::hex << in.address << " takes "
                                               << std::dec << disp << " displacement bytes";
        // LOOP and JECXZ have only rel8.
        if (in.mnemonic.compare(0, 4, "loop") == 0 || in.mnemonic.find("cxz") != std::string::npos) {
          EXPECT_EQ(1u, disp) << in.mnemonic;
        }
      }
      // Each branch lands where it lands in 32-bit code. A call of 16-bit
      // code to a function of the file needs no relocation (the object's
      // relocations write 32 bits): it reaches the function's first
      // instruction already in the object.
      const bool resolvedCalls = mode == 16;
      auto shapeOf = [&](const std::vector<Insn>& insns) {
        std::string text;
        for (const std::string& s : BranchShape(insns))
          if (!resolvedCalls || s.find(": call ") == std::string::npos) text += s + "\n";
        return text;
      };
      if (mode != 32) {
        EXPECT_EQ(shapeOf(decoded[32][c.name]), shapeOf(code));
        EXPECT_EQ(decoded[32][c.name].size(), code.size());
      }
      for (const std::string& s : BranchShape(code)) {
        if (resolvedCalls && s.find(": call ") != std::string::npos) continue;
        EXPECT_EQ(std::string::npos, s.find("outside")) << s;
      }
      if (resolvedCalls) {
        std::set<uint64_t> starts;
        for (const auto& f : decoded[mode])
          if (!f.second.empty()) starts.insert(f.second.front().address);
        for (const Insn& in : code)
          if (in.mnemonic.compare(0, 4, "call") == 0) {
            EXPECT_EQ(1u, starts.count(in.target)) << in.mnemonic << " at " << std::hex << in.address;
          }
      }
    }
    if (mode == 16) continue;
    // Linked: calls reach their functions through lld-link's relocations.
    int rc = 0;
    out = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/FIXED",
                                           "/OUT:" + base + ".exe", "/MAP:" + base + ".map", base + ".obj"},
                     &rc);
    ASSERT_EQ(0, rc) << out;
    std::map<std::string, uint32_t> symbols = zt::ReadLinkMapSymbols(ReadAll(base + ".map"));
    zt::PeRunner loader;
    ASSERT_TRUE(loader.LoadFile(base + ".exe")) << loader.result().error;
    const std::string image = loader.ReadBytes(loader.imageBase(), loader.imageSize());
    ASSERT_FALSE(image.empty());
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name);
      auto at = symbols.find(std::string("_") + c.name + "@0");
      ASSERT_NE(symbols.end(), at);
      for (uint32_t x : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 21u, 0xFFFFFFFFu}) {
        uint32_t eax = 0;
        EXPECT_EQ("", Call(image, loader.imageBase(), at->second, mode, x, eax)) << "x = " << x;
        EXPECT_EQ(c.model(x), eax) << "x = " << S(x);
      }
    }
  }
}

}  // namespace
