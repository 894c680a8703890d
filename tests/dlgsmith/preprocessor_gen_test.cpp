// The script reader's preprocessor against the C preprocessor that windres
// runs and the one llvm-rc runs: generated scripts (fixed seeds) of
// object-like and function-like macros, chains defined in any order, #
// and ## operators, #undef and conditionals of every form, whose results
// land in a string table: a condition's branch as a string ID, a value as
// an ID, a stringified argument as a string's text. Dlgsmith's .res must
// hold what the compilers' do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using dlgtest::HaveTool;
using dlgtest::RunTool;

namespace {

// "id=[text]" for every string of the .res, in ID order.
std::string Strings(const std::string& bytes) {
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(bytes, entries, why)) return "not a .res: " + why;
  std::map<unsigned, std::string> strings;
  for (const reslist::Entry& e : entries) {
    if (e.type != "#6" || e.name.size() < 2) continue;
    const unsigned block = static_cast<unsigned>(std::atoi(e.name.c_str() + 1));
    size_t at = 0;
    for (unsigned i = 0; i < 16 && at + 2 <= e.data.size(); ++i) {
      const unsigned length = static_cast<unsigned char>(e.data[at]) | static_cast<unsigned char>(e.data[at + 1]) << 8;
      at += 2;
      std::u16string text;
      for (unsigned k = 0; k < length && at + 2 <= e.data.size(); ++k, at += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(e.data[at]) | static_cast<unsigned char>(e.data[at + 1]) << 8);
      if (length) strings[(block - 1) * 16 + i] = port::ToUtf8(text);
    }
  }
  std::string out;
  for (const auto& [id, text] : strings) out += std::to_string(id) + "=[" + text + "]\n";
  return out;
}

// One generated script.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // values: with the table of values as string IDs, whose expressions
  // (products, remainders) llvm-rc's statement parser does not take.
  std::string Script(bool values) {
    std::string s = "#define STR2(s) #s\n#define STR(s) STR2(s)\n#define CAT(a, b) a##b\n"
                    "#define ADD(a, b) ((a) + (b))\n#define TWICE(x) (x * 2)\n#define NONE()\n";
    // Object-like macros: numbers, sums with and without parentheses,
    // chains from a base, some read before the macro they name is defined.
    for (int i = 0; i < 24; ++i) {
      const std::string name = "M" + std::to_string(i);
      std::string body;
      switch (Pick(8)) {
        case 0: body = std::to_string(1 + Pick(40)); break;
        case 1: body = "(" + Operand() + " + " + std::to_string(Pick(9)) + ")"; break;
        case 2: body = Operand() + " + " + Operand(); break;
        case 3: body = "0x" + Hex(1 + Pick(200)); break;
        case 4: body = "ADD(" + Operand() + ", " + Operand() + ")"; break;
        case 5: body = "TWICE(" + Operand() + " + 1)"; break;
        case 6: body = "(" + Operand() + "  *  " + std::to_string(1 + Pick(3)) + ")"; break;
        default: {
          // The macro ## makes is expanded in CAT's rescan, where a CAT in
          // it stays unexpanded for the C preprocessor and is a recursive
          // macro for Dlgsmith: only macros that reach no CAT.
          const int j = i > 0 ? Pick(i) : 0;
          body = i > 0 && !usesCat_[static_cast<size_t>(j)] ? "CAT(M, " + std::to_string(j) + ")" : "7";
        }
      }
      bool cat = body.find("CAT") != std::string::npos;
      for (const std::string& used : picked_) cat = cat || (used[0] == 'M' && usesCat_[std::stoul(used.substr(1))]);
      picked_.clear();
      usesCat_.push_back(cat);
      defined_.push_back(name);
      s += "#define " + name + " " + body + "\n";
      // Now and then one is given again: the macros read it from now on.
      if (Pick(6) == 0) s += "#undef " + name + "\n#define " + name + " " + std::to_string(Pick(30)) + "\n";
    }
    // Forward names used above get their definitions now.
    for (int i = 0; i < 4; ++i) s += "#define F" + std::to_string(i) + " " + std::to_string(2 + Pick(20)) + "\n";
    s += "#define FN(x) x\n#define DEF_TEST defined(M1) && !defined(NOPE)\n";

    // Conditions: each branch taken shows as its string ID.
    std::string table;
    for (int k = 0; k < 40; ++k) {
      const int id = 100 + k * 4;
      std::string cond;
      switch (Pick(9)) {
        case 0: s += "#ifdef " + MacroName() + "\n"; break;
        case 1: s += "#ifndef " + MacroName() + "\n"; break;
        case 2: cond = Operand() + " * 2 == " + std::to_string(Pick(60)); break;
        case 3: cond = "defined(" + MacroName() + ") || defined " + MacroName(); break;
        case 4: cond = Operand() + " > " + Operand() + " && " + Operand() + " < 100"; break;
        case 5: cond = "DEF_TEST"; break;
        case 6: cond = "ADD(" + Operand() + ", 1) % 3 == " + std::to_string(Pick(3)); break;
        case 7: cond = "(" + Operand() + " | " + Operand() + ") & 1"; break;
        default: cond = Operand() + " + " + Operand() + " > 20"; break;
      }
      if (!cond.empty()) s += "#if " + cond + "\n";
      s += "STRINGTABLE\nBEGIN\n  " + std::to_string(id) + ", \"a\"\nEND\n";
      if (Pick(2)) s += "#elif " + Operand() + " > 10\nSTRINGTABLE\nBEGIN\n  " + std::to_string(id + 1) + ", \"b\"\nEND\n";
      if (Pick(2)) s += "#else\nSTRINGTABLE\nBEGIN\n  " + std::to_string(id + 2) + ", \"c\"\nEND\n";
      s += "#endif\n";
    }
    // Values as string IDs (in a range of their own), and stringified
    // arguments as texts.
    for (int k = 0; k < 40; ++k) {
      const int base = 1000 + k * 64;
      const std::string value = Operand();
      if (values) table += "  " + std::to_string(base) + " + ((" + value + ") & 31), \"v\"\n";
      table += "  " + std::to_string(base + 63) + ", STR(" + Tokens() + ")\n";
    }
    s += "STRINGTABLE\nBEGIN\n" + table + "END\n";
    return s;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::string Hex(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
  }
  // A macro defined so far, a forward one, or a function-like one.
  std::string MacroName() {
    switch (Pick(6)) {
      case 0: return "FN";
      case 1: return "STR";
      case 2: return "NOPE";
      case 3: return "F" + std::to_string(Pick(4));
      default: return defined_.empty() ? "M0" : defined_[static_cast<size_t>(Pick(static_cast<int>(defined_.size())))];
    }
  }
  // A small operand: a number, a macro, a forward one, a call.
  std::string Operand() {
    switch (Pick(7)) {
      case 0: return std::to_string(Pick(20));
      case 1: return "F" + std::to_string(Pick(4));
      case 2: return "FN(" + std::to_string(Pick(9)) + ")";
      case 3: return "(" + std::to_string(Pick(9)) + ")";
      default:
        if (defined_.empty()) return "1";
        picked_.push_back(defined_[static_cast<size_t>(Pick(static_cast<int>(defined_.size())))]);
        return picked_.back();
    }
  }
  // An argument for #: macros, numbers and punctuation, blanks or none
  // between them.
  std::string Tokens() {
    static const char* const kPunct[] = {".", "-", "+", "*", "%", "(", ")", ":", "|"};
    std::string out;
    const int count = 1 + Pick(5);
    int open = 0;
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += Pick(3) == 0 ? "  " : Pick(2) ? " " : "";
      switch (Pick(5)) {
        case 0: out += std::to_string(Pick(100)); break;
        case 1: out += "NONE()"; break;
        case 2: {
          std::string p = kPunct[Pick(9)];
          if (p == ")" && open == 0) p = ".";
          if (p == "(") ++open;
          if (p == ")") --open;
          out += p;
          break;
        }
        default: out += MacroName() == "FN" ? "FN(3)" : Operand();
      }
    }
    while (open-- > 0) out += ")";
    return out;
  }

  std::mt19937 rng_;
  std::vector<std::string> defined_;
  std::vector<bool> usesCat_;         // per M: its expansion reaches a CAT
  std::vector<std::string> picked_;   // the macros Operand named since the last definition
};

class PreprocessorGen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = port::NativePath(port::FullPath(u"preprocessor_gen"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(port::FromUtf8(dir_));
  }
  std::string Compile(const std::string& tool) {
    std::string out;
    const std::string cmd =
        tool == "windres" ? "cd '" + dir_ + "' && i686-w64-mingw32-windres -O res app.rc c.res 2>&1"
                          : "cd '" + dir_ + "' && llvm-rc -fo c.res -- app.rc 2>&1 | grep -v -e warning -e '^ ' | tail -5; "
                                            "test -f c.res";
    if (RunTool("/bin/sh", {"-c", cmd}, out) != 0) return "refused: " + out;
    const std::string strings = Strings(ReadAll(dir_ + "/c.res"));
    RunTool("/bin/rm", {"-f", dir_ + "/c.res"}, out);
    return strings;
  }
  std::string dir_;
};

}  // namespace

TEST_F(PreprocessorGen, ScriptsReadAsTheCompilersPreprocessThem) {
  const bool windres = HaveTool("i686-w64-mingw32-windres"), llvmrc = HaveTool("llvm-rc");
  if (!windres && !llvmrc) GTEST_SKIP() << "neither windres nor llvm-rc is installed";
  // A few seeds in CI; DLG_PP_SEEDS=N runs N.
  const char* more = std::getenv("DLG_PP_SEEDS");
  const uint32_t seeds = more ? static_cast<uint32_t>(std::atoi(more)) : 6;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (bool values : {false, true}) {
      // llvm-rc judges the script without the values, windres both.
      if (values && !windres) continue;
      const std::string script = Generator(0x9e37 + seed).Script(values);
      port::WriteWholeFile(port::FromUtf8(dir_ + "/app.rc"), script);
      const std::string expected = Compile(windres ? "windres" : "llvm-rc");
      ASSERT_EQ(expected.rfind("refused", 0), std::string::npos) << expected << script;
      if (windres && llvmrc && !values) EXPECT_EQ(Compile("llvm-rc"), expected) << "llvm-rc and windres differ\n" << script;
      std::string out;
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", dir_ + "/app.rc", dir_ + "/d.res"}, out), 0) << out << script;
      EXPECT_EQ(Strings(ReadAll(dir_ + "/d.res")), expected) << script;
    }
  }
}
