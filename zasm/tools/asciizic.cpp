// Writes the assembler's ASCII test vocabulary: the hand-written head, then
// one line per instruction code and register code that the encoder names.
//   zasm_asciizic HEAD OUT
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "x86/insn_names.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zasm_asciizic HEAD OUT\n");
    return 2;
  }
  std::ifstream head(argv[1], std::ios::binary);
  if (!head) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << head.rdbuf();

  std::set<std::string> spelled;  // a spelling keeps its first code
  const uint32_t* codes = nullptr;
  int count = GetKnownInsnCodes(&codes);
  char line[64];
  for (int i = 0; i < count; ++i) {
    const char* name = GetInsnMnemonic(codes[i]);
    if (!name || !spelled.insert(name).second) continue;
    std::snprintf(line, sizeof line, "%s %08" PRIX32 "\n", name, codes[i]);
    text << line;
  }
  // Register codes: class byte 0x10..0x1A, ordinal, flags byte, number.
  for (uint32_t cls = 0x10; cls <= 0x1A; ++cls)
    for (uint32_t ordinal = 1; ordinal <= 0x20; ++ordinal)
      for (uint32_t flags = 0; flags <= 3; ++flags)
        for (uint32_t number = 0; number <= 0x0F; ++number) {
          uint32_t code = cls << 24 | ordinal << 16 | flags << 8 | number;
          const char* name = GetRegisterMnemonic(code);
          if (!name || !spelled.insert(name).second) continue;
          std::snprintf(line, sizeof line, "%s %08" PRIX32 "\n", name, code);
          text << line;
        }

  std::ofstream out(argv[2], std::ios::binary);
  out << text.str();
  return out ? 0 : 1;
}
