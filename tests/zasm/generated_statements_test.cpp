// Generated statements against llvm-mc, where an assembler could silently
// make something other than the statement says: constants at the edges of 32
// bits with a 64-bit destination (which the processor sign-extends from 32
// bits), memory operands with 32-bit and 64-bit base and index registers in
// 64-bit code (a 32-bit register needs the address-size prefix), string
// instructions with the address registers of every size in every bit mode,
// and words standing alone in every bit mode. Each statement is refused by both, or
// assembled by both to the same instruction (llvm-objdump's text of the two
// objects). The fixed seeds run in every test run; ZT_DIFF_SEEDS=N (or
// FIRST-LAST) runs more (scripts/differential).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "tests/support/test_files.h"

namespace {

struct Rng : SplitMix {
  explicit Rng(uint64_t seed) : SplitMix(seed, 13) {}
};

struct Row {
  std::string zasm;
  std::string intel;
};

struct Outcome {
  std::set<size_t> refused;
  std::vector<std::string> text;  // of the statements taken, in order
};

std::string Triple(int bits) { return bits == 16 ? "i386-unknown-unknown-code16" : bits == 64 ? "x86_64" : "i386"; }

std::vector<std::string> Decode(const std::string& obj, int bits) {
  return Instructions(Tool("/usr/bin/llvm-objdump",
                           {"-d", "--triple=" + Triple(bits), "--no-show-raw-insn", "--no-leading-addr", obj}));
}

// The line numbers after each "<marker>" in a tool's messages.
std::set<size_t> Lines(const std::string& said, const std::string& marker) {
  std::set<size_t> lines;
  for (size_t at = said.find(marker); at != std::string::npos; at = said.find(marker, at + 1))
    lines.insert(static_cast<size_t>(std::strtoul(said.c_str() + at + marker.size(), nullptr, 10)));
  return lines;
}

// ZASM, each statement alone in a function's body (in process, with the
// vocabulary loaded): refused when it gives an error; the others then
// assembled together.
Outcome ZasmOneByOne(const std::string& dir, int bits, const std::vector<Row>& rows) {
  auto source = [&](const std::vector<size_t>& taken) {
    std::string s = ".bits " + std::to_string(bits) + "\n.code\n{\nfunc f()\n{\n";
    for (size_t i : taken) s += "  " + rows[i].zasm + "\n";
    return s + "}\n}\n";
  };
  Outcome o;
  FreshContext(AsciiLanguageFile());
  CAsmContext& ctx = GetAsmContext();
  std::vector<size_t> taken;
  for (size_t i = 0; i < rows.size(); ++i) {
    WriteText(dir + "/one.zam", source({i}));
    ctx.ClearRun();
    std::string path = dir + "/one.zam";
    CZasmOptions options;
    options.sourcePath = path.c_str();
    CLexWordList tokens;
    ZasmAssemble(options, tokens);
    if (ctx.errors.GetErrorCount() != 0) o.refused.insert(i);
    else taken.push_back(i);
  }
  ctx.ClearRun();
  WriteText(dir + "/z.zam", source(taken));
  std::string out;
  EXPECT_EQ(0, RunZasm({"-s", dir + "/z.zam", "-l", AsciiLanguageFile(), "-o", dir + "/z.obj"}, out)) << out;
  std::vector<std::string> text = Decode(dir + "/z.obj", bits);
  if (text.size() >= 4) o.text.assign(text.begin() + 2, text.end() - 2);
  return o;
}

// ZASM: the statements as one function's body (statement i on line 6 + i);
// the refused ones by their errors' lines, then the others assembled again.
Outcome Zasm(const std::string& dir, int bits, const std::vector<Row>& rows) {
  auto source = [&](const std::set<size_t>& leave) {
    std::string s = ".bits " + std::to_string(bits) + "\n.code\n{\nfunc f()\n{\n";
    for (size_t i = 0; i < rows.size(); ++i)
      if (!leave.count(i)) s += "  " + rows[i].zasm + "\n";
    return s + "}\n}\n";
  };
  Outcome o;
  WriteText(dir + "/z.zam", source({}));
  std::string out;
  int rc = RunZasm({"-s", dir + "/z.zam", "-l", AsciiLanguageFile(), "-o", dir + "/z.obj"}, out);
  std::string said = port::ToUtf8(port::FromSystemCodePage(out));
  std::string errors;
  for (size_t at = 0, end; at < said.size(); at = end + 1) {
    end = said.find('\n', at);
    if (end == std::string::npos) end = said.size();
    if (said.compare(at, std::string("错误").size(), "错误") == 0) errors += said.substr(at, end - at) + "\n";
  }
  for (size_t line : Lines(errors, "行: ")) o.refused.insert(line - 6);
  EXPECT_EQ(rc != 0, !o.refused.empty()) << said;
  if (!o.refused.empty()) {
    WriteText(dir + "/z.zam", source(o.refused));
    EXPECT_EQ(0, RunZasm({"-s", dir + "/z.zam", "-l", AsciiLanguageFile(), "-o", dir + "/z.obj"}, out)) << out;
  }
  std::vector<std::string> text = Decode(dir + "/z.obj", bits);
  // push / mov of the frame pointer before, leave and ret after.
  if (text.size() >= 4) o.text.assign(text.begin() + 2, text.end() - 2);
  return o;
}

// llvm-mc: Intel syntax, statement i on line 3 + i.
Outcome Mc(const std::string& dir, int bits, const std::vector<Row>& rows) {
  auto source = [&](const std::set<size_t>& leave) {
    std::string s = ".intel_syntax noprefix\n" + std::string(bits == 16 ? ".code16\n" : "\n");
    for (size_t i = 0; i < rows.size(); ++i)
      if (!leave.count(i)) s += rows[i].intel + "\n";
    return s;
  };
  const std::string triple = bits == 64 ? "x86_64" : "i386";
  Outcome o;
  WriteFileBytes(dir + "/m.s", source({}));
  std::string said = Tool("/usr/bin/llvm-mc", {"-triple=" + triple, "-filetype=obj", dir + "/m.s", "-o", dir + "/m.o"}, -1);
  for (size_t line : Lines(said, "m.s:")) o.refused.insert(line - 3);
  if (!o.refused.empty()) {
    WriteFileBytes(dir + "/m.s", source(o.refused));
    Tool("/usr/bin/llvm-mc", {"-triple=" + triple, "-filetype=obj", dir + "/m.s", "-o", dir + "/m.o"});
  }
  o.text = Decode(dir + "/m.o", bits);
  return o;
}

// Both refuse the same statements and make the same instructions of the rest.
void ExpectAgreement(const std::string& dir, int bits, const std::vector<Row>& rows, bool oneByOne = false) {
  Outcome ours = oneByOne ? ZasmOneByOne(dir, bits, rows) : Zasm(dir, bits, rows), theirs = Mc(dir, bits, rows);
  int shown = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (ours.refused.count(i) != theirs.refused.count(i) && shown++ < 10)
      ADD_FAILURE() << bits << "-bit " << rows[i].zasm << " (" << rows[i].intel << "): "
                    << (ours.refused.count(i) ? "refused by ZASM, taken by llvm-mc" : "taken by ZASM, refused by llvm-mc");
  if (ours.refused != theirs.refused) return;
  ASSERT_EQ(theirs.text.size(), ours.text.size());
  for (size_t i = 0, k = 0; i < rows.size(); ++i) {
    if (ours.refused.count(i)) continue;
    EXPECT_EQ(theirs.text[k], ours.text[k]) << bits << "-bit " << rows[i].zasm;
    ++k;
  }
}

// A constant as both write it: numbers at the edges of 8, 16, 32 bits, with
// a sign, joined by + or -.
std::string Constant(Rng& rng) {
  static const char* const kNumbers[] = {"0",          "1",          "5",          "0x7F",       "0x80",
                                         "0xFF",       "0x7FFF",     "0x8000",     "0xFFFF",     "0x7FFFFFFF",
                                         "0x80000000", "0x80000001", "0xFFFFFFFE", "0xFFFFFFFF", "2147483647",
                                         "2147483648", "4294967295", "0x12345678", "0x9ABCDEF0", "1000000"};
  auto number = [&] {
    std::string n = kNumbers[rng.Below(sizeof kNumbers / sizeof kNumbers[0])];
    switch (rng.Below(6)) {
      case 0: return "-" + n;
      case 1: return "~" + n;
      default: return n;
    }
  };
  std::string c = number();
  // (llvm-mc takes no sign right after a binary operator.)
  if (rng.Below(4) == 0) c += std::string(rng.Below(2) ? " + " : " - ") + kNumbers[rng.Below(sizeof kNumbers / sizeof kNumbers[0])];
  return c;
}

std::vector<uint64_t> Seeds() { return DifferentialSeeds({1, 2}); }

TEST(Differential, SixtyFourBitConstantsAgreeWithLlvmMc) {
  std::string dir = MakeScratchDir("differential_wide_constants");
  for (uint64_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    static const char* const kRegisters[] = {"RAX", "RCX", "RBX", "R9", "R12"};
    static const struct {
      const char* zasm;
      const char* intel;
    } kOps[] = {{"=", "mov"},  {"+=", "add"}, {"-=", "sub"}, {"&=", "and"},  {"|=", "or"},
                {"^=", "xor"}, {"∞", "cmp"},  {"ADC", "adc"}, {"TEST", "test"}};
    std::vector<Row> rows;
    for (int i = 0; i < 80; ++i) {
      const auto& op = kOps[rng.Below(sizeof kOps / sizeof kOps[0])];
      std::string c = Constant(rng);
      bool memory = rng.Below(3) == 0;
      std::string reg = kRegisters[rng.Below(sizeof kRegisters / sizeof kRegisters[0])];
      std::string lower = reg;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // MOV of a 64-bit register by a constant is written with eight bytes.
      std::string mnemonic = !memory && std::string(op.intel) == "mov" ? "movabs" : op.intel;
      if (memory)
        rows.push_back({"[8°|RBX+8] " + std::string(op.zasm) + " " + c, mnemonic + " qword ptr [rbx+8], " + c});
      else
        rows.push_back({reg + " " + op.zasm + " " + c, mnemonic + " " + lower + ", " + c});
    }
    ExpectAgreement(dir, 64, rows);
  }
}

TEST(Differential, SixtyFourBitMemoryOperandsAgreeWithLlvmMc) {
  std::string dir = MakeScratchDir("differential_wide_memory");
  for (uint64_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    static const char* const kBases[] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP", "R8D",
                                         "R12D", "R13D", "RAX", "RBX", "RBP", "R12", "R13"};
    static const char* const kIndexes[] = {"EAX", "ECX", "EDI", "R9D", "R14D", "RAX", "RCX", "R9", "R14"};
    auto lower = [](std::string s) {
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return s;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 80; ++i) {
      std::string base = kBases[rng.Below(sizeof kBases / sizeof kBases[0])];
      std::string zasm = base, intel = lower(base);
      std::string index = kIndexes[rng.Below(sizeof kIndexes / sizeof kIndexes[0])];
      // (The same register twice is one term to ZASM, EAX*5 here.)
      if (rng.Below(3) == 0 && index != base) {
        std::string scale = std::to_string(1 << rng.Below(4));
        zasm += "+" + index + "*" + scale;
        // Of two register terms with the multiplier 1, ZASM takes the first
        // as the index and the second as the base.
        intel = scale == "1" ? lower(index) + "+" + intel : intel + "+" + lower(index) + "*" + scale;
      }
      static const char* const kDisplacements[] = {"", "+8", "-8", "+300", "-129", "+0x7FFFFFF0"};
      std::string d = kDisplacements[rng.Below(sizeof kDisplacements / sizeof kDisplacements[0])];
      zasm += d;
      intel += d;
      switch (rng.Below(4)) {
        case 0: rows.push_back({"ECX = [4°|" + zasm + "]", "mov ecx, dword ptr [" + intel + "]"}); break;
        case 1: rows.push_back({"[4°|" + zasm + "] = EDX", "mov dword ptr [" + intel + "], edx"}); break;
        case 2: rows.push_back({"[8°|" + zasm + "] += 5", "add qword ptr [" + intel + "], 5"}); break;
        default: rows.push_back({"RSI @= [" + zasm + "]", "lea rsi, [" + intel + "]"}); break;
      }
    }
    ExpectAgreement(dir, 64, rows);
  }
}

// String instructions with the address registers of every size in every
// mode: the size the statement names is the address size (the 67 prefix
// where it is not the mode's, the count register of that size with a
// repeat), and registers that are not the instruction's are refused.
TEST(Differential, StringInstructionsAgreeWithLlvmMcInEveryBitMode) {
  std::string dir = MakeScratchDir("differential_string_insns");
  for (uint64_t seed : Seeds()) {
    for (int bits : {16, 32, 64}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(bits) + "-bit code");
      Rng rng(seed * 5 + static_cast<uint64_t>(bits));
      static const char* const kDi[] = {"DI", "EDI", "RDI"};
      static const char* const kSi[] = {"SI", "ESI", "RSI"};
      static const char* const kOther[] = {"BX", "EBX", "RBX", "ECX"};
      static const char* const kAcc[] = {"AL", "AX", "EAX", "RAX"};
      static const char* const kPtr[] = {"byte", "word", "dword", "qword"};
      static const char* const kSuffix[] = {"b", "w", "d", "q"};
      auto lower = [](std::string t) {
        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
      };
      std::vector<Row> rows;
      for (int i = 0; i < 40; ++i) {
        // (Bytes, words and double words: llvm-mc writes the REX prefix of
        // a quadword form before the 67 prefix, where the processor ignores it.)
        const int size = rng.Below(3);
        const int address = rng.Below(3);
        std::string di = kDi[address], si = kSi[address];
        // Now and then a register that is not the instruction's, or one of
        // another size than its partner.
        switch (rng.Below(10)) {
          case 0: di = kOther[rng.Below(4)]; break;
          case 1: si = kOther[rng.Below(4)]; break;
          case 2: si = kSi[(address + 1 + rng.Below(2)) % 3]; break;
          default: break;
        }
        const std::string type = std::to_string(1 << size) + "°", ptr = kPtr[size], acc = kAcc[size];
        const std::string dst = ptr + " ptr es:[" + lower(di) + "]", src = ptr + " ptr [" + lower(si) + "]";
        std::string zasm, intel, rep;
        switch (rng.Below(5)) {
          case 0:
            zasm = "[" + type + "|" + di + "] ≌ [" + type + "|" + si + "]";
            intel = "movs" + std::string(kSuffix[size]) + " " + dst + ", " + src;
            rep = "REP";
            break;
          case 1:
            zasm = "[" + type + "|" + si + "] ∞≌ [" + type + "|" + di + "]";
            intel = "cmps" + std::string(kSuffix[size]) + " " + src + ", " + dst;
            rep = rng.Below(2) ? "REPE" : "REPNE";
            break;
          case 2:
            zasm = acc + " SCAS [" + di + "]";
            intel = "scas" + std::string(kSuffix[size]) + " " + lower(acc) + ", " + dst;
            rep = rng.Below(2) ? "REPE" : "REPNE";
            break;
          case 3:
            zasm = acc + " ≌ [" + si + "]";
            intel = "lods" + std::string(kSuffix[size]) + " " + lower(acc) + ", " + src;
            rep = "REP";
            break;
          default:
            zasm = "[" + di + "] ≌ " + acc;
            intel = "stos" + std::string(kSuffix[size]) + " " + dst + ", " + lower(acc);
            rep = "REP";
            break;
        }
        if (rng.Below(2)) {
          zasm = rep + " " + zasm;
          intel = lower(rep) + " " + intel;
        }
        rows.push_back({zasm, intel});
      }
      ExpectAgreement(dir, bits, rows);
    }
  }
}

// Words alone: a word that no pattern takes alone is refused, whatever it
// is; one that makes an instruction makes the one its name says.
TEST(Differential, WordsAloneAgreeWithLlvmMcInEveryBitMode) {
  const char* const words[] = {"SCAS",  "SCASB", "SCASW", "SCASD", "MOVSB", "MOVSW", "MOVSD", "LODSB", "LODSD",
                               "STOSB", "STOSW", "CMPSB", "CMPSD", "CPUID", "RDTSC", "CLC",   "STD",   "CWDE",
                               "CDQ",   "PAUSE", "UD2",   "ADD",   "MOV",   "PUSH",  "INC",   "XCHG",  "SFENCE"};
  std::string dir = MakeScratchDir("differential_lone_words");
  for (int bits : {16, 32, 64}) {
    std::vector<Row> rows;
    for (const char* w : words) {
      std::string intel = w;
      for (char& ch : intel) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      rows.push_back({w, intel});
    }
    ExpectAgreement(dir, bits, rows, true);
  }
}

}  // namespace
