// The code section and the symbols of an object ZASM wrote, read straight
// from the COFF file, for the tests that run its functions under the CPU
// emulator without linking them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/test_files.h"

// The raw bytes of the object's .code section.
inline std::string CodeSection(const std::string& obj) {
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

// The offsets of the object's symbols in their sections, by name without
// the decoration (`_f@4` and `f` are both `f`).
inline std::map<std::string, uint32_t> SymbolOffsets(const std::string& obj) {
  std::string b = ReadAll(obj);
  std::map<std::string, uint32_t> out;
  auto u16 = [&b](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (b.size() < 20) return out;
  size_t table = u32(8), count = u32(12), strings = table + 18 * count;
  for (size_t i = 0; i < count && table + 18 * i + 18 <= b.size(); ++i) {
    size_t at = table + 18 * i;
    std::string name;
    if (u32(at) == 0) {
      size_t from = strings + u32(at + 4);
      if (from < b.size()) name = b.substr(from, b.find('\0', from) - from);
    } else {
      name = b.substr(at, 8);
      name = name.substr(0, name.find('\0'));
    }
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    name = name.substr(0, name.find('@'));
    out[name] = u32(at + 8);
    i += static_cast<uint8_t>(b[at + 17]);
  }
  return out;
}

// The .code section with its REL32 relocations against symbols of the same
// section applied (the calls between the file's own functions in 32- and
// 64-bit code), as a linker would place them; the others are left as they
// are.
inline std::string CodeSectionWithCallsResolved(const std::string& obj) {
  std::string b = ReadAll(obj);
  auto u16 = [&b](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (b.size() < 20) return "";
  size_t sections = u16(2), table = 20 + u16(16), symbols = u32(8), symbolCount = u32(12);
  for (size_t i = 0; i < sections && table + 40 * i + 40 <= b.size(); ++i) {
    size_t h = table + 40 * i;
    if (b.compare(h, 5, ".code") != 0 || u32(h + 20) + u32(h + 16) > b.size()) continue;
    std::string code = b.substr(u32(h + 20), u32(h + 16));
    size_t relocations = u32(h + 24), count = u16(h + 32);
    for (size_t r = 0; r < count && relocations + 10 * r + 10 <= b.size(); ++r) {
      size_t at = relocations + 10 * r;
      uint32_t field = u32(at), symbol = u32(at + 4);
      size_t s = symbols + 18 * static_cast<size_t>(symbol);
      if (u16(at + 8) != 0x14 || symbol >= symbolCount || s + 18 > b.size() || u16(s + 12) != i + 1) continue;
      if (field + 4 > code.size()) continue;
      uint32_t value = 0;
      for (int k = 0; k < 4; ++k) value |= static_cast<uint32_t>(static_cast<uint8_t>(code[field + k])) << (8 * k);
      value += u32(s + 8) - (field + 4);
      for (int k = 0; k < 4; ++k) code[field + k] = static_cast<char>(value >> (8 * k));
    }
    return code;
  }
  return "";
}
