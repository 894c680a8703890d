// Helpers of the code-block tests: running the oracles (llvm-mc,
// llvm-objdump, GNU as), reading their disassembly, and one-function sources.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm_fixture.h"

// Runs a program; its exit code is expected to be `expect` unless negative.
inline std::string Tool(const std::string& program, const std::vector<std::string>& args, int expect = 0) {
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(port::FromUtf8(a));
  std::string out;
  int rc = port::RunProcess(port::FromUtf8(program), wide.data(), static_cast<int>(wide.size()), out);
  if (expect >= 0) {
    EXPECT_EQ(expect, rc) << program << ": " << out;
  }
  return out;
}

// The instruction lines of a disassembly (mnemonic and operands, AT&T).
inline std::vector<std::string> Instructions(const std::string& objdump) {
  std::vector<std::string> lines;
  std::istringstream in(objdump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || (line[0] != '\t' && line[0] != ' ')) continue;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    std::string text = line.substr(first);
    for (char& c : text)
      if (c == '\t') c = ' ';
    lines.push_back(text);
  }
  return lines;
}

inline std::vector<std::string> Disassemble(const std::string& obj) {
  return Instructions(Tool("/usr/bin/llvm-objdump", {"-d", "--no-show-raw-insn", "--no-leading-addr", obj}));
}

// A structure, data of every kind the statements name, an external variable
// and an external function.
inline const char kHead[] =
    "struct pt\n{\n4° x\n2° y .. 3\n}\n"
    ".data\n{\n4° g = 1\n2° h\n1° b\npt q\n4° arr .. 2 .. 3\n}\n"
    ".import\n{\n4° ev\nfunc ExitProcess(4° status)\n}\n";

// A source of one function f(p) holding the statements.
inline std::string OneFunction(const std::vector<std::string>& statements, const std::string& head = kHead) {
  std::string s = head + ".code\n{\nfunc f(4° p)\n{\n";
  for (const std::string& st : statements) s += "  " + st + "\n";
  return s + "}\n}\n";
}

// The messages of an in-process run over one source, as
// "code:text@line:column, ..." (the context's language file stays loaded).
inline std::string MessagesOf(const std::string& sourcePath) {
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  CZasmOptions options;
  options.sourcePath = sourcePath.c_str();
  CLexWordList tokens;
  ZasmAssemble(options, tokens);
  std::string s;
  for (CLinkNode* n = ctx.errors.GetFirst(); n; n = n->next) {
    auto* e = static_cast<CErrorEntry*>(n->item);
    s += (s.empty() ? "" : ", ") + std::to_string(e->code) + ":" + U8(e->text) + "@" + std::to_string(e->line) + ":" +
         std::to_string(e->column);
  }
  ctx.ClearRun();
  return s;
}
