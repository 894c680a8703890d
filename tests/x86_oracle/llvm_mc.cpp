// Drives llvm-mc: one disassembler process decodes the bytes of every case
// of a bit mode, one assembler process assembles the text of every case,
// and the outputs are mapped back to the cases.
//
// Disassembler input: one bracketed byte group per case (llvm-mc decodes
// each group on its own, so a wrong length cannot run into the next case),
// each followed by a marker group (VZEROUPPER, which no encoder under test
// produces) that separates the printed decodings. Undecodable bytes are
// reported on stderr with the input line, which names the case.
// Assembler input: a label before each case's text; llvm-mc echoes the
// labels, and its errors name the input line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "oracle.h"

namespace oracle {

namespace {

const char* const kMarkerBytes = "[0xc5 0xf8 0x77]";
const char* const kMarker = "vzeroupper";

std::string Triple(int mode) {
  switch (mode) {
    case 16: return "i386-unknown-unknown-code16";
    case 64: return "x86_64-unknown-unknown";
    default: return "i386-unknown-unknown";
  }
}

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// "<stdin>:LINE:COL: kind: message" -> LINE, kind and message.
bool ParseDiag(const std::string& l, int* line, std::string* kind, std::string* msg) {
  const std::string pfx = "<stdin>:";
  if (l.compare(0, pfx.size(), pfx) != 0) return false;
  size_t p = pfx.size();
  char* end = nullptr;
  long ln = strtol(l.c_str() + p, &end, 10);
  if (!end || *end != ':') return false;
  size_t q = l.find(": ", (size_t)(end - l.c_str()));
  if (q == std::string::npos) return false;
  size_t r = l.find(": ", q + 2);
  if (r == std::string::npos) return false;
  *line = (int)ln;
  *kind = l.substr(q + 2, r - q - 2);
  *msg = l.substr(r + 2);
  return true;
}

int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

// The bytes of an "# encoding: [0x01,0xd1]" comment ("A" for fixup bytes).
std::string EncodingOf(const std::string& line) {
  size_t p = line.find("encoding: [");
  if (p == std::string::npos) return "";
  size_t e = line.find(']', p);
  std::string inner = line.substr(p + 11, e == std::string::npos ? std::string::npos : e - p - 11);
  std::string out;
  std::stringstream ss(inner);
  std::string tok;
  while (std::getline(ss, tok, ',')) {
    if (tok.compare(0, 2, "0x") == 0) tok = tok.substr(2);
    for (auto& ch : tok) ch = (char)toupper((unsigned char)ch);
    if (tok.size() == 1 && tok != "A") tok = "0" + tok;
    out += (out.empty() ? "" : " ") + tok;
  }
  return out;
}

}  // namespace

std::string FindLlvmMc() {
  if (const char* e = getenv("ZT_LLVM_MC")) return e;
  for (const char* p : {"/usr/bin/llvm-mc-14", "/usr/lib/llvm-14/bin/llvm-mc", "/usr/bin/llvm-mc"})
    if (Executable(p)) return p;
  return "";
}

std::string NormalizeAsm(const std::string& line) {
  std::string s = line;
  size_t h = s.find('#');
  if (h != std::string::npos) s = s.substr(0, h);
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

bool RunOracle(std::vector<Case>& cases, int mode, const std::string& workDir,
               std::string* error) {
  std::string mc = FindLlvmMc();
  if (mc.empty()) {
    *error = "llvm-mc not found (set ZT_LLVM_MC)";
    return false;
  }
  std::string base = workDir + "/oracle" + std::to_string(mode);

  // Disassembly of our bytes.
  std::vector<size_t> disIdx;  // submitted cases in order
  std::map<int, size_t> disLine;
  {
    std::ofstream f(base + "_dis.txt");
    int line = 1;
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].bytes.empty()) continue;
      f << "[";
      char b[8];
      for (size_t k = 0; k < cases[i].bytes.size(); ++k) {
        snprintf(b, sizeof b, "%s0x%02x", k ? " " : "", cases[i].bytes[k]);
        f << b;
      }
      f << "]\n" << kMarkerBytes << "\n";
      disLine[line] = disIdx.size();
      disIdx.push_back(i);
      line += 2;
    }
  }
  std::string cmd = ShellQuote(mc) + " -disassemble -triple=" + Triple(mode) +
                    " -output-asm-variant=1 < " + ShellQuote(base + "_dis.txt") + " > " +
                    ShellQuote(base + "_dis.out") + " 2> " + ShellQuote(base + "_dis.err");
  Run(cmd);
  {
    auto lines = ReadLines(base + "_dis.out");
    size_t k = 0;
    std::string acc;
    for (const std::string& raw : lines) {
      std::string l = NormalizeAsm(raw);
      if (l.empty() || l[0] == '.') continue;
      if (l == kMarker) {
        if (k < disIdx.size()) cases[disIdx[k]].ourDecoding = acc;
        ++k;
        acc.clear();
        continue;
      }
      acc += (acc.empty() ? "" : " ; ") + l;
    }
    if (k != disIdx.size()) {
      *error = "disassembler output out of step: " + std::to_string(k) + " markers for " +
               std::to_string(disIdx.size()) + " cases (see " + base + "_dis.out)";
      return false;
    }
    for (const std::string& l : ReadLines(base + "_dis.err")) {
      int ln;
      std::string kind, msg;
      if (!ParseDiag(l, &ln, &kind, &msg)) continue;
      auto it = disLine.find(ln);
      if (it == disLine.end()) continue;
      if (msg.find("invalid instruction encoding") != std::string::npos)
        cases[disIdx[it->second]].ourUndecodable = true;
    }
  }

  // Assembly of the same instructions.
  std::map<int, size_t> asmLine;
  std::map<std::string, size_t> labelCase;
  {
    std::ofstream f(base + "_asm.s");
    f << ".intel_syntax noprefix\n";
    int line = 2;
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].bytes.empty() || cases[i].text.empty()) continue;
      std::string label = "zc" + std::to_string(i);
      labelCase[label] = i;
      f << label << ":\n";
      ++line;
      if (cases[i].att) {
        f << ".att_syntax\n" << cases[i].text << "\n.intel_syntax noprefix\n";
        asmLine[line + 1] = i;
        line += 3;
      } else {
        f << cases[i].text << "\n";
        asmLine[line] = i;
        line += 1;
      }
    }
    f << "zcend:\n";
  }
  cmd = ShellQuote(mc) + " -triple=" + Triple(mode) +
        " -output-asm-variant=1 -show-encoding < " + ShellQuote(base + "_asm.s") + " > " +
        ShellQuote(base + "_asm.out") + " 2> " + ShellQuote(base + "_asm.err");
  Run(cmd);
  {
    auto lines = ReadLines(base + "_asm.out");
    long cur = -1;
    for (const std::string& raw : lines) {
      std::string l = NormalizeAsm(raw);
      if (l.empty() || l[0] == '.') continue;
      if (l.back() == ':' && l.compare(0, 2, "zc") == 0) {
        auto it = labelCase.find(l.substr(0, l.size() - 1));
        cur = it == labelCase.end() ? -1 : (long)it->second;
        continue;
      }
      if (cur < 0) continue;
      Case& c = cases[cur];
      c.refDecoding += (c.refDecoding.empty() ? "" : " ; ") + l;
      std::string enc = EncodingOf(raw);
      if (!enc.empty()) c.refBytes += (c.refBytes.empty() ? "" : " ; ") + enc;
    }
    for (const std::string& l : ReadLines(base + "_asm.err")) {
      int ln;
      std::string kind, msg;
      if (!ParseDiag(l, &ln, &kind, &msg)) continue;
      auto it = asmLine.find(ln);
      if (it == asmLine.end()) continue;
      Case& c = cases[it->second];
      if (c.refError.empty()) c.refError = kind + ": " + msg;
    }
  }
  return true;
}

}  // namespace oracle
