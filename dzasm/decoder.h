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

// Inline: the decoder asks for one or two per instruction.
inline uint32_t RegisterCode(int n, RegKind kind) {
    if (n < 0 || n > 7) return 0;
    // Ordinals of the general registers by hardware number: A C D B SP BP SI DI.
    static constexpr uint8_t kGeneralOrdinal[8] = {1, 3, 4, 2, 5, 6, 7, 8};
    static constexpr uint32_t k8[8] = {0x10010300, 0x10030301, 0x10040302, 0x10020303,
                                       0x10050104, 0x10070105, 0x10080106, 0x10060107};
    static constexpr uint32_t kSeg[8] = {0x1A030200, 0x1A010301, 0x1A040202, 0x1A020203,
                                         0x1A050304, 0x1A060305, 0, 0};
    static constexpr uint32_t kCr[8] = {0x14010300, 0, 0x14020302, 0x14030303, 0x14040304, 0, 0, 0};
    auto simple = [n](uint32_t cls) { return (cls << 24) | (uint32_t(n + 1) << 16) | 0x0300u | uint32_t(n); };
    switch (kind) {
        case kReg8: return k8[n];
        case kReg16: return 0x11000300u | (uint32_t(kGeneralOrdinal[n]) << 16) | uint32_t(n);
        case kReg32: return 0x12000300u | (uint32_t(kGeneralOrdinal[n]) << 16) | uint32_t(n);
        case kRegControl: return kCr[n];
        case kRegSpecial: return simple(0x15);
        case kRegDebug: return simple(0x16);
        case kRegX87: return simple(0x17);
        case kRegMmx: return simple(0x18);
        case kRegXmm: return simple(0x19);
        case kRegSegment: return kSeg[n];
    }
    return 0;
}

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
