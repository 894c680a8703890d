/*
 * Builds operands for the x86 tests, turns encodings into plain bytes and gets reference bytes
 * from llvm-mc. Operand builders zero their structure before filling it, so a test sets just the
 * fields it cares about. Encoder output and llvm-mc output both end up as Bytes, which can be
 * compared after the prefixes are put in a common order.
 */
#include "x86_test_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

CInsnOperands MakeOps(uint32_t code, int form, int bitMode) {
  CInsnOperands ops;
  // Must come before Clear(), which may set values other than zero. It also requires the type to
  // stay trivially copyable.
  std::memset(&ops, 0, sizeof(ops));
  ops.Clear();
  ops.code = code;
  ops.form = form;
  ops.bitMode = bitMode;
  return ops;
}

CRmOperand MakeMem(uint32_t rmCode, int dispSize, uint32_t disp, int memSize) {
  CRmOperand rm;
  std::memset(&rm, 0, sizeof(rm));
  rm.Clear();
  rm.rmCode = rmCode;
  rm.disp.size = dispSize;
  rm.disp.value = disp;
  rm.memSize = memSize;
  return rm;
}

CRmOperand SibMem(uint32_t base, uint32_t index, int scale, int dispSize, uint32_t disp) {
  CRmOperand rm = MakeMem(ADDR32_SIB, dispSize, disp);
  rm.base = base;
  rm.index = index;
  rm.scale = (uint8_t)scale;
  return rm;
}

CImmValue MakeImm(int size, uint32_t value) {
  CImmValue v;
  std::memset(&v, 0, sizeof(v));
  // The value is not cut to the size, and the high half stays zero until a test sets it.
  v.size = size;
  v.value = value;
  return v;
}

Bytes EncodedBytes(const CInsnCode& code) {
  uint8_t buf[64] = {0};
  int n = WriteInsnBytes(code, buf, true);
  return Bytes(buf, buf + n);
}

Bytes EncodedBytes(const CInsnEncoding& full) {
  // The code needs a mutable pointer, and this one points to the stack, so Free() must not be
  // called on it.
  CInsnEncoding copy = full;
  CInsnCode code;
  code.kind = ENC_FULL;
  code.data = &copy;
  return EncodedBytes(code);
}

Bytes Encode(const CInsnOperands& ops) {
  CInsnCode enc;
  enc.Clear();
  EncodeInsn(ops, enc);
  // Copy the bytes out before Free() releases the encoding.
  Bytes b = EncodedBytes(enc);
  enc.Free();
  return b;
}

// REX bytes are left out because they must stay directly before the opcode.
static bool IsLegacyPrefix(uint8_t b) {
  switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
    case 0x66: case 0x67: case 0xF0: case 0xF2: case 0xF3:
      return true;
    default:
      return false;
  }
}

// Sorts only the leading run of prefixes, so 67 66 8B becomes 66 67 8B and the opcode never moves.
Bytes NormalizePrefixes(const Bytes& bytes) {
  size_t n = 0;
  while (n < bytes.size() && IsLegacyPrefix(bytes[n])) ++n;
  Bytes out(bytes);
  std::sort(out.begin(), out.begin() + (long)n);
  return out;
}

std::string Hex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof(buf), "%02X ", b);
    s += buf;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

bool HaveLlvmMc() {
  // -1 means not yet tried; the command runs once per process.
  static int have = -1;
  if (have < 0) have = std::system("llvm-mc --version > /dev/null 2>&1") == 0 ? 1 : 0;
  return have == 1;
}

// Returns one entry per line, left empty if llvm-mc refuses the line or cannot be started. No line
// may itself be a plain nop, which would count as a marker.
std::vector<Bytes> LlvmAssemble(int bitMode, const std::vector<std::string>& lines) {
  std::vector<Bytes> result(lines.size());
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zt_x86_llvm_" + std::to_string(getpid()) + ".s")).string();
  {
    // The inner scope closes the file, so its text is written out before llvm-mc reads it.
    std::ofstream out(path);
    if (bitMode == 16) out << ".code16\n";
    // A marker before each instruction keeps the answers in step with the
    // lines even when llvm-mc refuses one of them.
    for (size_t i = 0; i < lines.size(); ++i) out << "nop\n" << lines[i] << "\n";
    out << "nop\n";
  }
  std::string triple = bitMode == 64 ? "x86_64" : "i386";
  std::string cmd = "llvm-mc -triple=" + triple +
                    " -show-encoding -x86-asm-syntax=intel -output-asm-variant=1 " + path +
                    " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) text.append(buf, n);
  pclose(p);
  std::remove(path.c_str());
  std::istringstream in(text);
  std::string line;
  // The first marker moves this to 0, the first line.
  int index = -1;
  while (std::getline(in, line)) {
    size_t at = line.find("encoding: [");
    if (at == std::string::npos) continue;
    std::string list = line.substr(at + 11, line.find(']', at) - at - 11);
    Bytes b;
    size_t pos = 0;
    while (pos < list.size()) {
      size_t comma = list.find(',', pos);
      if (comma == std::string::npos) comma = list.size();
      b.push_back((uint8_t)std::strtoul(list.substr(pos, comma - pos).c_str(), nullptr, 16));
      pos = comma + 1;
    }
    if (b.size() == 1 && b[0] == 0x90 && line.find("nop") != std::string::npos) {
      ++index;  // marker
      continue;
    }
    // If the second of three lines is refused, the next marker still advances the index and
    // result[1] stays empty. The closing marker moves it past the end, hence the bound.
    if (index >= 0 && index < (int)result.size()) result[(size_t)index] = b;
  }
  return result;
}
