// Instruction records, encoded-form sizes and byte output, and the
// instruction list with its running size and offsets.
#include "x86/insn.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "x86/encoder.h"

// Builds, measures and writes out encoded x86 instructions, and keeps them in a list that knows
// each one's byte offset. CInsn::Encode turns the operand block into an encoded form, and the
// holder's kind then decides how the size functions and WriteInsnBytes read that form. CInsnsList
// encodes an instruction as it links it and adds its size to the running totals. A later
// re-encoding reports its size difference back to the list. Offsets are cached, marked stale by
// changes in the middle, and rebuilt on the next GetOffsetOf.
void CRmOperand::Clear() {
  segment = 0;
  memSize = 0;
  rmCode = XREG_NONE;
  scale = 0;
  index = XREG_NONE;
  base = XREG_NONE;
  disp.size = 0;
  disp.value = 0;
  disp.symbol = nullptr;
}

// Leaves the valueHigh words of the displacement and both immediates as they were; the CInsn
// constructors zero those separately.
void CInsnOperands::Clear() {
  repPrefix = 0;
  code = 0;
  form = 0;
  reg1 = 0;
  reg2 = 0;
  rm.Clear();
  imm.size = 0;
  imm.value = 0;
  imm.symbol = nullptr;
  imm2.size = 0;
  imm2.value = 0;
  imm2.symbol = nullptr;
  bitMode = 0;
  reserved = 0;
}

void CInsnEncoding::Clear() { std::memset(this, 0, sizeof(*this)); }
void CInsnShortEncoding::Clear() { std::memset(this, 0, sizeof(*this)); }

// data is untyped, so kind must still describe it here: it selects the type to delete. Raw blocks
// also own their malloc'ed bytes, which go first. The final Clear makes a second call harmless.
void CInsnCode::Free() {
  if (data) {
    if (kind == ENC_RAW) {
      CInsnRawBlock* raw = static_cast<CInsnRawBlock*>(data);
      if (raw->data) std::free(raw->data);
      delete raw;
    } else if (kind == ENC_SHORT) {
      delete static_cast<CInsnShortEncoding*>(data);
    } else {
      // Kind 2, and a full form whose encoder set no kind.
      delete static_cast<CInsnEncoding*>(data);
    }
  }
  Clear();
}

// ---------------------------------------------------------------------------
// Sizes and byte output
// ---------------------------------------------------------------------------

// The seven prefix slots are the record's first seven bytes.
static_assert(offsetof(CInsnEncoding, segPrefix) == 0 && offsetof(CInsnEncoding, rex) == 6,
              "prefix slots lead the full form");

// The prefix slots as one word, the opcode length (the eighth byte) masked
// out. The hosts and targets are little-endian x86.
static inline uint64_t PrefixWord(const CInsnEncoding& e) {
  uint64_t w;
  // memcpy avoids an unaligned or aliasing read of the byte record. In little-endian order
  // opcodeLength lands in the top byte, which the mask drops.
  std::memcpy(&w, &e, 8);
  return w & 0x00FFFFFFFFFFFFFFull;
}

// Number of non-zero bytes of a word.
static inline int CountNonZeroBytes(uint64_t w) {
  // The shifts fold each byte's bits into its own bit 0, and the multiplication sums the eight
  // flags into the top byte. With 0x66 and 0x48 as the only non-zero bytes, two flags remain and
  // the result is 2.
  w |= w >> 4;
  w |= w >> 2;
  w |= w >> 1;
  w &= 0x0101010101010101ull;
  return (int)((w * 0x0101010101010101ull) >> 56);
}

static inline int CountPrefixes(const CInsnEncoding& e) { return CountNonZeroBytes(PrefixWord(e)); }

int GetShortEncodingSize(const CInsnShortEncoding& s) { return s.count + (s.prefix != 0 ? 1 : 0); }

// Must agree with what WriteInsnBytes emits, since list offsets are built from it. A 0x66 prefix,
// one opcode byte, ModRM and a 2-byte immediate give 1 + 1 + 1 + 2 = 5.
int GetFullEncodingSize(const CInsnEncoding& e) {
  return CountPrefixes(e) + e.opcodeLength + e.modrmLength + e.dispLength + e.immLength;
}

int GetEncodingSize(const CInsnCode& code) {
  if (!code.data) return 0;
  switch (code.kind) {
    case ENC_SHORT: return GetShortEncodingSize(*static_cast<const CInsnShortEncoding*>(code.data));
    case ENC_FULL: return GetFullEncodingSize(*static_cast<const CInsnEncoding*>(code.data));
    case ENC_RAW: return static_cast<const CInsnRawBlock*>(code.data)->length;
    default: return 0;
  }
}

// Counts from the instruction's first byte: REX, two opcode bytes, ModRM and SIB put the
// displacement at 5. Short and raw forms have no such field and answer 0.
int GetDisplacementOffset(const CInsnCode& code) {
  if (code.kind == ENC_SHORT || code.kind == ENC_RAW || !code.data) return 0;
  const CInsnEncoding& e = *static_cast<const CInsnEncoding*>(code.data);
  return CountPrefixes(e) + e.opcodeLength + e.modrmLength;
}

// The immediate directly follows the displacement, so with a displacement at 5 that is 4 bytes
// long it starts at 9.
int GetImmediateOffset(const CInsnCode& code) {
  if (code.kind == ENC_SHORT || code.kind == ENC_RAW || !code.data) return 0;
  const CInsnEncoding& e = *static_cast<const CInsnEncoding*>(code.data);
  return GetDisplacementOffset(code) + e.dispLength;
}

int WriteInsnBytes(const CInsnCode& code, uint8_t* buffer, bool inOrder) {
  if (!code.data) return 0;
  int n = 0;
  if (code.kind == ENC_RAW) {
    const CInsnRawBlock* raw = static_cast<const CInsnRawBlock*>(code.data);
    if (raw->length > 0 && raw->data) {
      std::memcpy(buffer, raw->data, (size_t)raw->length);
      return raw->length;
    }
    return 0;
  }
  if (code.kind == ENC_SHORT) {
    const CInsnShortEncoding& s = *static_cast<const CInsnShortEncoding*>(code.data);
    if (s.prefix) buffer[n++] = s.prefix;
    for (int i = 0; i < s.count && i < 3; ++i) buffer[n++] = s.bytes[i];
    return n;
  }
  const CInsnEncoding& e = *static_cast<const CInsnEncoding*>(code.data);
  // The limits are the sizes of the record's arrays. Seven prefixes, 3 opcode bytes, ModRM, SIB, 4
  // displacement and 8 immediate bytes add up to kMaxInsnBytes, 24.
  const int ol = e.opcodeLength > 3 ? 3 : e.opcodeLength;
  const int dl = e.dispLength > 4 ? 4 : e.dispLength;
  const int il = e.immLength > 8 ? 8 : e.immLength;
  // Straight into the buffer, no byte past the instruction's end written.
  // A repeat prefix comes first; the other slots follow in record order.
  if (PrefixWord(e) != 0) {
    if (ol >= 1) {
      // The opcode follows: a slot holding 0 may be written at the cursor
      // and is overwritten by the next byte.
      buffer[n] = e.repPrefix; n += e.repPrefix != 0;
      // With only 0x66 and REX 0x48 set, the zeros before 0x66 go to buffer[0] and are replaced by
      // it; the zeros after it go to buffer[1], where 0x48 replaces them.
      buffer[n] = e.segPrefix; n += e.segPrefix != 0;
      buffer[n] = e.opSizePrefix; n += e.opSizePrefix != 0;
      buffer[n] = e.addrSizePrefix; n += e.addrSizePrefix != 0;
      buffer[n] = e.lockPrefix; n += e.lockPrefix != 0;
      buffer[n] = e.mandatoryPrefix; n += e.mandatoryPrefix != 0;
      // REX stays last because the processor honours it only directly before the opcode.
      buffer[n] = e.rex; n += e.rex != 0;
    } else {
      // Without an opcode nothing would cover a trailing zero, so only the non-zero slots are
      // stored.
      const uint8_t prefixes[7] = {e.repPrefix, e.segPrefix, e.opSizePrefix, e.addrSizePrefix,
                                   e.lockPrefix, e.mandatoryPrefix, e.rex};
      for (uint8_t p : prefixes)
        if (p) buffer[n++] = p;
    }
  }
  for (int i = 0; i < ol; ++i) buffer[n + i] = e.opcode[i];
  n += ol;
  if (e.modrmLength >= 1) {
    buffer[n++] = e.modrm;
    if (e.modrmLength >= 2) buffer[n++] = e.sib;
  }
  if (inOrder) {
    switch (dl) {
      case 4: std::memcpy(buffer + n, e.dispBytes, 4); break;
      case 2: std::memcpy(buffer + n, e.dispBytes, 2); break;
      default:
        for (int i = 0; i < dl; ++i) buffer[n + i] = e.dispBytes[i];
        break;
    }
    n += dl;
    switch (il) {
      case 8: std::memcpy(buffer + n, e.immBytes, 8); break;
      case 4: std::memcpy(buffer + n, e.immBytes, 4); break;
      case 2: std::memcpy(buffer + n, e.immBytes, 2); break;
      default:
        for (int i = 0; i < il; ++i) buffer[n + i] = e.immBytes[i];
        break;
    }
    n += il;
  } else {
    // Each field is reversed on its own: displacement bytes 34 12 00 00 come out as 00 00 12 34,
    // still ahead of the immediate.
    for (int i = dl - 1; i >= 0; --i) buffer[n++] = e.dispBytes[i];
    for (int i = il - 1; i >= 0; --i) buffer[n++] = e.immBytes[i];
  }
  return n;
}

// ---------------------------------------------------------------------------
// CInsn
// ---------------------------------------------------------------------------

CInsn::CInsn() : args(nullptr), state(0), scope(nullptr), count(0) {
  ops.Clear();
  ops.rm.disp.valueHigh = 0;
  ops.imm.valueHigh = 0;
  ops.imm2.valueHigh = 0;
  enc.Clear();
}

CInsn::CInsn(int n, bool wide) : args(nullptr), state(0), scope(nullptr) {
  ops.Clear();
  ops.rm.disp.valueHigh = 0;
  ops.imm.valueHigh = 0;
  ops.imm2.valueHigh = 0;
  enc.Clear();
  if (n < 0) n = 0;
  // Two wide arguments are stored as 102. Narrow counts must stay below 100, or GetOperandCount
  // and IsWide would read them as wide.
  count = wide ? n + 100 : n;
  // Operand arguments are a few dozen bytes per instruction: pooled, like
  // the record itself, instead of one malloc each.
  if (n > 0) args = zt::PoolAlloc((size_t)n * (wide ? kWideArgSize : kNarrowArgSize));
}

CInsn::~CInsn() {
  // The byte size is recomputed from count, so count must not change after construction. A wide
  // record without arguments has count 100 and is skipped by the args test.
  if (count > 0 && args)
    zt::PoolFree(args, (size_t)GetOperandCount() * (IsWide() ? kWideArgSize : kNarrowArgSize));
  args = nullptr;
  enc.Free();
}

void CInsn::Delete(int flags) {
  if (flags & 1) {
    delete this;
  } else {
    // Runs the destructor only; the storage stays with the caller.
    this->~CInsn();
  }
}

bool CInsn::SetRawBytes(uint8_t* data, int length) {
  CInsnRawBlock* raw;
  if (enc.kind == ENC_RAW && enc.data) {
    raw = static_cast<CInsnRawBlock*>(enc.data);
    // Passing the current pointer again just updates the length, so the block must not be freed
    // then.
    if (raw->data && raw->data != data) std::free(raw->data);
  } else {
    raw = new (std::nothrow) CInsnRawBlock();
    // On failure the old form is untouched and data still belongs to the caller.
    if (!raw) return false;
    enc.Free();  // a form of another kind would leak otherwise
    enc.data = raw;
  }
  raw->data = data;
  raw->length = length < 0 ? 0 : length;
  enc.kind = ENC_RAW;
  return true;
}

uint8_t* CInsn::GetRawData() const {
  const CInsnRawBlock* raw = enc.Raw();
  return raw ? raw->data : nullptr;
}

bool CInsn::Encode() {
  if (enc.kind == ENC_RAW) return true;
  // Measured first because encoding replaces the form. Growing from 2 to 5 bytes reports a delta
  // of 3, and a failed encoding is compared the same way.
  int oldSize = GetSize();
  bool ok = EncodeInsn(ops, enc);
  int newSize = GetSize();
  if (list_ && newSize != oldSize) list_->OnSizeChanged(newSize - oldSize);
  return ok;
}

// ---------------------------------------------------------------------------
// CInsnsList
// ---------------------------------------------------------------------------

CInsnsList::CInsnsList() : size(0), bitMode(32) {}

CInsnsList::~CInsnsList() {
  // The base destructor would call the base hook; our items are CInsn.
  RemoveAll();
}

void CInsnsList::FreeItem(void* item) {
  CInsn* insn = static_cast<CInsn*>(item);
  if (!insn) return;
  if (insn->list_ == this) {
    // The size has to be read before the delete releases the encoded form.
    total_ -= insn->GetSize();
    offsetsValid_ = false;
  }
  delete insn;
}

CLinkNode* CInsnsList::Append(CInsn* insn) {
  if (!insn) return CLinkOper::Append(nullptr);
  // Detached while encoding, so Encode reports no delta and the full size is counted once below.
  insn->list_ = nullptr;
  insn->Encode();
  int sz = insn->GetSize();
  size += sz;
  CLinkNode* node = CLinkOper::Append(insn);
  if (node && node->item == insn) {
    insn->list_ = this;
    insn->node_ = node;
    // A new tail starts where the old total ended: after sizes 2 and 3 it gets offset 5. Earlier
    // offsets do not move, so the cache needs no invalidation.
    insn->offset_ = total_;
    total_ += sz;
  }
  return node;
}

CLinkNode* CInsnsList::InsertAfter(CLinkNode* node, CInsn* insn) {
  if (insn) {
    insn->list_ = nullptr;
    insn->Encode();
    size += insn->GetSize();
  }
  CLinkNode* added = CLinkOper::InsertAfter(node, insn);
  if (added && insn) {
    insn->list_ = this;
    insn->node_ = added;
    total_ += insn->GetSize();
    // Instructions behind the new node shift, so their offsets are rebuilt on demand.
    offsetsValid_ = false;
  }
  return added;
}

void CInsnsList::OnSizeChanged(int delta) {
  size += delta;
  total_ += delta;
  offsetsValid_ = false;
}

// Also refreshes each record's list and node links. Nodes with a null item take no space.
void CInsnsList::RecomputeOffsets() {
  int32_t offset = 0;
  for (CLinkNode* n = GetFirst(); n; n = n->next) {
    CInsn* insn = static_cast<CInsn*>(n->item);
    if (!insn) continue;
    insn->list_ = this;
    insn->node_ = n;
    insn->offset_ = offset;
    offset += insn->GetSize();
  }
  total_ = offset;
  offsetsValid_ = true;
}

int CInsnsList::GetOffsetOf(const CInsn* insn) {
  // Confirms that the remembered node still holds this instruction before its cached offset is
  // used.
  auto linked = [this, insn]() {
    return insn && insn->list_ == this && insn->node_ &&
           static_cast<CLinkNode*>(insn->node_)->item == insn;
  };
  // Rebuilds when offsets are stale, or when insn names this list but its node link no longer
  // matches.
  if (!offsetsValid_ || (insn && insn->list_ == this && !linked())) RecomputeOffsets();
  if (linked()) {
    SetCursor(static_cast<CLinkNode*>(insn->node_));
    return insn->offset_;
  }
  SetCursor(nullptr);
  return total_;
}
