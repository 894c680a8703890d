// x86 decoder of the disassembler: turns the bytes at the stream position
// into the encoder's own records (CInsnEncoding for the raw bytes,
// CInsnOperands for the decoded instruction).
#pragma once

#include <cstdint>

#include "x86/insn.h"

namespace dzasm {

// The one byte stream of the library.
struct DzasmStream {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
    uint32_t baseAddress = 0;
};

// Register kinds of RegisterCode.
enum RegKind {
    kReg8,
    kReg16,
    kReg32,
    kRegControl,
    kRegSpecial,  // class 0x15
    kRegDebug,
    kRegX87,
    kRegMmx,
    kRegXmm,
    kRegSegment,
};

constexpr uint32_t kNoRegister = 0x10000000;

uint32_t RegisterCode(int number, RegKind kind);
uint32_t AddressFormCode(uint8_t modrm, bool addr16);
// Segment register code of a segment-override prefix byte; 0 for none.
uint32_t SegmentOfPrefix(uint8_t prefix);

// Initialises both records as the decoder expects them.
void InitRecords(CInsnEncoding& enc, CInsnOperands& ops);

// Reads the byte at the position and advances; false at the end.
bool ReadStreamByte(DzasmStream& s, uint8_t& b);

// Stage 1 then stage 2. True when stage 1 succeeded; the instruction is
// decoded when the result is true and ops.code is not 0.
bool ScanInstruction(DzasmStream& s, CInsnEncoding& enc, CInsnOperands& ops);
// Stage 2: fills ops from enc alone; sets code only for a known row.
void DecodeOperands(const CInsnEncoding& enc, CInsnOperands& ops);
// One decode step at the stream position (InitRecords + ScanInstruction).
bool DecodeInstruction(DzasmStream& s, CInsnEncoding& enc, CInsnOperands& ops);

// Helpers on the records' 8-byte values.
uint64_t ImmRaw(const CImmValue& v);
void SetImmRaw(CImmValue& v, int size, uint64_t raw);

}  // namespace dzasm
