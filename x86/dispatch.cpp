// Encoding dispatch: owns the storage of the encoded form, selects the
// per-code encoder and finishes what every instruction shares (a leading
// repeat, lock or operand-size prefix, address-size prefix, 64-bit absolute
// addresses).
#include <cstring>
#include <new>
#include <vector>

#include "x86/encode_internal.h"

// Groups whose table file is not (yet) part of the build have no encoders.
#ifndef ZX86_HAVE_ENC_GP
const EncoderTable g_encGeneral = {nullptr, 0};
#endif
#ifndef ZX86_HAVE_ENC_X87
const EncoderTable g_encX87 = {nullptr, 0};
#endif
#ifndef ZX86_HAVE_ENC_VMX
const EncoderTable g_encVmxEmmi = {nullptr, 0};
#endif
#ifndef ZX86_HAVE_ENC_SIMD
const EncoderTable g_encSimd = {nullptr, 0};
#endif

namespace {

constexpr int kGroupCount = kCodeGroupCount;

// Direct lookup by group and low half, built once from the group tables.
struct EncoderIndex {
  const InsnEncoderFn* table[kGroupCount];
  uint32_t size[kGroupCount];
};

// Kept out of line: the lookup's fast path stays small.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
EncoderIndex BuildIndex() {
  // The tables live as long as the program.
  static std::vector<InsnEncoderFn> byGroup[kGroupCount];
  const EncoderTable* tables[] = {&g_encGeneral, &g_encX87, &g_encVmxEmmi, &g_encSimd};
  for (const EncoderTable* t : tables) {
    for (int i = 0; t->entries && i < t->count; ++i) {
      const EncoderEntry& e = t->entries[i];
      int g = CodeGroupIndex(e.code);
      if (g < 0 || !e.encode) continue;
      uint32_t low = e.code & 0xFFFF;
      std::vector<InsnEncoderFn>& v = byGroup[g];
      if (v.size() <= low) v.resize(low + 1, nullptr);
      v[low] = e.encode;
    }
  }
  EncoderIndex index;
  for (int g = 0; g < kGroupCount; ++g) {
    index.table[g] = byGroup[g].data();
    index.size[g] = (uint32_t)byGroup[g].size();
  }
  return index;
}

const EncoderIndex& Index() {
  static const EncoderIndex index = BuildIndex();
  return index;
}

// Address-size prefix for every memory operand, and the 64-bit form of an
// absolute address.
void FinishMemoryOperand(const CInsnOperands& ops, CInsnEncoding& e) {
  bool memoryModRm = e.modrmLength >= 1 && (e.modrm >> 6) != 3;
  bool memoryOffset = e.modrmLength == 0 && IsMemoryForm(ops.form) && IsAddrForm(ops.rm.rmCode) &&
                      e.dispLength > 0;
  if (memoryModRm || memoryOffset) SetAddressSizePrefix(e, ops.rm, ops.bitMode);
  // Extended base and index registers, also for encoders that wrote the
  // ModRM form without a builder.
  if (memoryModRm) AddRexMem(e, ops.rm, ops.bitMode);
  // In bit mode 64, mod 00 with r/m 101 addresses relative to RIP; an
  // absolute address takes the SIB form with no base and no index.
  if (ops.bitMode == 64 && e.modrmLength == 1 && (e.modrm & 0xC7) == 0x05) {
    e.modrm = (uint8_t)((e.modrm & 0xF8) | 4);
    e.sib = 0x25;
    e.modrmLength = 2;
  }
}

// The leading prefix byte of an operand block: a repeat prefix (F3, F2),
// LOCK (F0), or the operand-size prefix (66) of a RET/RETF that pops a
// 16-bit return address in 32-bit code (the disassembler's records carry
// these). Any other value is none.
uint8_t LeadingPrefix(uint32_t prefix) {
  switch (prefix) {
    case 0xF3: case 0xF2: case 0xF0: case 0x66: return (uint8_t)prefix;
    default: return 0;
  }
}

// Turns the short form in the first five bytes of full into a full form.
void ShortToFull(CInsnEncoding& full) {
  uint8_t bytes[5];
  std::memcpy(bytes, &full, sizeof(bytes));
  full.Clear();
  uint8_t prefix = bytes[0];
  if (prefix >= 0x40 && prefix <= 0x4F) full.rex = prefix;
  else if (prefix) SetPrefix(full, prefix);
  int count = bytes[1] < 1 ? 1 : (bytes[1] > 3 ? 3 : bytes[1]);
  full.opcodeLength = (uint8_t)count;
  for (int i = 0; i < count; ++i) full.opcode[i] = bytes[2 + i];
}

}  // namespace

InsnEncoderFn FindEncoder(uint32_t code) {
  int g = CodeGroupIndex(code);
  if (g < 0) return nullptr;
  const EncoderIndex& index = Index();
  uint32_t low = code & 0xFFFF;
  return low < index.size[g] ? index.table[g][low] : nullptr;
}

bool HasEncoder(uint32_t code) { return FindEncoder(code) != nullptr; }

void EncodeInsnById(const CInsnOperands& ops, CInsnCode& enc) {
  InsnEncoderFn fn = FindEncoder(ops.code);
  if (fn && enc.data) fn(ops, enc);
}

bool EncodeInsn(const CInsnOperands& ops, CInsnCode& enc) {
  // The encoder writes into a cleared form on the stack: the kind may
  // change from one encoding to the next, and old bytes must not survive.
  CInsnEncoding local;
  local.Clear();
  CInsnCode work;
  work.kind = ENC_NONE;
  work.data = &local;
  EncodeInsnById(ops, work);
  int kind = work.kind;

  const uint8_t lead = LeadingPrefix(ops.repPrefix);
  if (kind == ENC_SHORT && lead) {
    CInsnShortEncoding written;
    std::memcpy(&written, &local, sizeof(written));
    if (GetShortEncodingSize(written) > 0) {
      // The short form has no slot for a leading prefix beside its own.
      ShortToFull(local);
      kind = ENC_FULL;
    }
  }
  if (kind == ENC_FULL) {
    FinishMemoryOperand(ops, local);
    if (lead && GetFullEncodingSize(local) > 0) {
      if (lead == 0xF3 || lead == 0xF2)
        local.repPrefix = lead;
      else
        SetPrefix(local, lead);
    }
  }

  // One block of the result's type: the holder's old block when it has that
  // type, a new one otherwise.
  if (kind == ENC_SHORT) {
    CInsnShortEncoding* s;
    if (enc.kind == ENC_SHORT && enc.data) {
      s = static_cast<CInsnShortEncoding*>(enc.data);
    } else {
      enc.Free();
      s = new (std::nothrow) CInsnShortEncoding();
      if (!s) return false;
    }
    std::memcpy(s, &local, sizeof(*s));
    enc.data = s;
  } else {
    // A full form, or what an encoder that set no kind left in one.
    CInsnEncoding* full;
    if ((enc.kind == ENC_FULL || enc.kind == ENC_NONE) && enc.data) {
      full = static_cast<CInsnEncoding*>(enc.data);
    } else {
      enc.Free();
      full = new (std::nothrow) CInsnEncoding();
      if (!full) return false;
    }
    std::memcpy(full, &local, sizeof(*full));
    enc.data = full;
  }
  enc.kind = kind;
  // Validation accepted what no encoder wrote: report it instead of a
  // silent empty instruction.
  if (kind == ENC_SHORT) return GetShortEncodingSize(*static_cast<const CInsnShortEncoding*>(enc.data)) > 0;
  return kind == ENC_FULL && GetFullEncodingSize(local) > 0;
}
