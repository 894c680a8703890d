#include "ide/debugger/ui/cpuwatch.h"

#include <cstdio>

#include "port/port.h"

namespace zdbg {

const int kCpuTextControls[kCpuTextCount] = {
    1011, 1010, 1012, 1013, 1014, 1015, 1016, 1017, 1018,  // EAX EBX ECX EDX EBP ESP ESI EDI EIP
    1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026,        // x87 0..7
    1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,        // the empty boxes
    1036, 1037, 1038, 1039, 1040, 1041,                    // CS DS ES SS FS GS
};

namespace {

// Names of bits 31..16 and 15..0, left to right.
const char16_t* const kHighNames[kCpuFlagColumns] = {u"－", u"－", u"－", u"－", u"－", u"－", u"－", u"－",
                                                     u"－", u"－", u"ID", u"VP", u"VI", u"AC", u"VM", u"RF"};
const char16_t* const kLowNames[kCpuFlagColumns] = {u"0",  u"NT", u"IO", u"PL", u"OF", u"DF", u"IF", u"TF",
                                                    u"SF", u"ZF", u"0",  u"AF", u"0",  u"PF", u"1",  u"CF"};

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

std::u16string Hex(uint32_t v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return Ascii(b);
}

}  // namespace

CpuWatchModel::CpuWatchModel() {
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", 31 - c);
    flags_[0][c] = Ascii(b);
    std::snprintf(b, sizeof b, "%02d", 15 - c);
    flags_[3][c] = Ascii(b);
    flags_[1][c] = kHighNames[c];
    flags_[4][c] = kLowNames[c];
  }
}

void CpuWatchModel::SetRegisters(const CRegisterSet& r) {
  texts_[kCpuEax] = Hex(r.eax, 8);
  texts_[kCpuEbx] = Hex(r.ebx, 8);
  texts_[kCpuEcx] = Hex(r.ecx, 8);
  texts_[kCpuEdx] = Hex(r.edx, 8);
  texts_[kCpuEbp] = Hex(r.ebp, 8);
  texts_[kCpuEsp] = Hex(r.esp, 8);
  texts_[kCpuEsi] = Hex(r.esi, 8);
  texts_[kCpuEdi] = Hex(r.edi, 8);
  texts_[kCpuEip] = Hex(r.eip - 1u, 8);
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    flags_[2][c] = (r.eflags >> (31 - c)) & 1 ? u"1" : u"0";
    flags_[5][c] = (r.eflags >> (15 - c)) & 1 ? u"1" : u"0";
  }
  texts_[kCpuCs] = Hex(r.cs, 4);
  texts_[kCpuDs] = Hex(r.ds, 4);
  texts_[kCpuEs] = Hex(r.es, 4);
  texts_[kCpuSs] = Hex(r.ss, 4);
  texts_[kCpuFs] = Hex(r.fs, 4);
  texts_[kCpuGs] = Hex(r.gs, 4);
  for (int k = 0; k < 8; ++k) {
    std::u16string t;
    for (int i = 0; i < 10; ++i) t += Hex(r.st[k][i], 2);
    texts_[kCpuSt0 + k] = t;
  }
}

void CpuWatchModel::Clear() {
  for (auto& t : texts_) t.clear();
  for (int c = 0; c < kCpuFlagColumns; ++c) {
    flags_[2][c].clear();
    flags_[5][c].clear();
  }
}

std::string CpuWatchModel::Dump() const {
  std::string out;
  for (int i = 0; i < kCpuTextCount; ++i)
    out += std::to_string(kCpuTextControls[i]) + "=" + port::ToUtf8(texts_[i]) + "\n";
  for (int r = 0; r < kCpuFlagRows; ++r) {
    out += "flags" + std::to_string(r) + "=";
    for (int c = 0; c < kCpuFlagColumns; ++c) out += (c ? "|" : "") + port::ToUtf8(flags_[r][c]);
    out += "\n";
  }
  return out;
}

}  // namespace zdbg
