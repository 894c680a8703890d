// Instruction records, encoded-form sizes and byte output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "x86_test_util.h"

// Pins down the records beneath the encoders: cleared state, operand counts, sizes, offsets, byte
// output and raw data. Many tests fill a record on the stack by hand and point a CInsnCode at it,
// so the expected bytes follow from the fields alone. The kind in the holder tells the size and
// output functions how to read its data, so the two must match. Such stack records are not passed
// to Free, while the holder filled by EncodeInsn in the last test is.
TEST(X86Records, ClearSetsNoneCodesAndKeepsHighWords) {
  CInsnOperands ops;
  // A visible fill shows which fields Clear sets and which it leaves alone.
  std::memset(&ops, 0xAB, sizeof(ops));
  ops.Clear();
  EXPECT_EQ(ops.repPrefix, 0u);
  EXPECT_EQ(ops.code, 0u);
  EXPECT_EQ(ops.rm.rmCode, XREG_NONE);
  EXPECT_EQ(ops.rm.index, XREG_NONE);
  EXPECT_EQ(ops.rm.base, XREG_NONE);
  EXPECT_EQ(ops.rm.scale, 0);
  EXPECT_EQ(ops.rm.disp.size, 0);
  EXPECT_EQ(ops.rm.disp.symbol, nullptr);
  EXPECT_EQ(ops.imm.size, 0);
  EXPECT_EQ(ops.imm2.value, 0u);
  EXPECT_EQ(ops.bitMode, 0);
  // A caller that stores an 8-byte value sets both words itself.
  EXPECT_EQ(ops.imm.valueHigh, 0xABABABABu);
  EXPECT_EQ(ops.rm.disp.valueHigh, 0xABABABABu);
}

TEST(X86Records, OperandCountNarrowAndWide) {
  CInsn wide(3, true);
  // The wide flag is kept inside count as an extra 100: 3 operands are stored as 103, and
  // GetOperandCount takes the 100 off again. Code that needs the number of operands must not read
  // count directly.
  EXPECT_EQ(wide.count, 103);
  EXPECT_EQ(wide.GetOperandCount(), 3);
  EXPECT_NE(wide.args, nullptr);
  CInsn narrow(2, false);
  EXPECT_EQ(narrow.count, 2);
  EXPECT_EQ(narrow.GetOperandCount(), 2);
  CInsn none;
  EXPECT_EQ(none.GetOperandCount(), 0);
  EXPECT_EQ(none.args, nullptr);
  EXPECT_EQ(none.enc.kind, ENC_NONE);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(X86Records, ShortFormSizeAndBytes) {
  CInsnShortEncoding s;
  s.Clear();
  s.prefix = 0x48;
  s.count = 2;
  s.bytes[0] = 0x0F;
  s.bytes[1] = 0x35;
  CInsnCode code;
  code.kind = ENC_SHORT;
  code.data = &s;
  // One prefix byte plus the two counted bytes. A prefix of 0 means none, as the second half
  // shows, where the size drops to 2.
  EXPECT_EQ(GetEncodingSize(code), 3);
  EXPECT_EQ(EncodedBytes(code), (Bytes{0x48, 0x0F, 0x35}));
  // A short record has no displacement or immediate, and both offsets report this as 0.
  EXPECT_EQ(GetDisplacementOffset(code), 0);
  EXPECT_EQ(GetImmediateOffset(code), 0);
  s.prefix = 0;
  EXPECT_EQ(GetEncodingSize(code), 2);
  EXPECT_EQ(EncodedBytes(code), (Bytes{0x0F, 0x35}));
}

TEST(X86Records, FullFormSizeOffsetsAndByteOrder) {
  CInsnEncoding e;
  e.Clear();
  e.segPrefix = 0x2E;
  e.rex = 0x48;
  e.opcodeLength = 2;
  e.opcode[0] = 0x0F;
  e.opcode[1] = 0xAF;
  e.modrm = 0x45;
  e.modrmLength = 1;
  e.dispLength = 1;
  e.dispBytes[0] = 0x10;
  e.immLength = 4;
  const uint8_t imm[4] = {0x78, 0x56, 0x34, 0x12};
  std::memcpy(e.immBytes, imm, 4);
  CInsnCode code;
  code.kind = ENC_FULL;
  code.data = &e;
  // Segment 1, REX 1, opcode 2, ModRM 1, displacement 1 and immediate 4 add up to 10. The
  // displacement starts after the first four pieces, at 5, and the immediate one byte later, at 6.
  EXPECT_EQ(GetEncodingSize(code), 10);
  EXPECT_EQ(GetDisplacementOffset(code), 5);
  EXPECT_EQ(GetImmediateOffset(code), 6);
  uint8_t buf[kMaxInsnBytes];
  ASSERT_EQ(WriteInsnBytes(code, buf, true), 10);
  EXPECT_EQ(Bytes(buf, buf + 10), (Bytes{0x2E, 0x48, 0x0F, 0xAF, 0x45, 0x10, 0x78, 0x56, 0x34, 0x12}));
  // With false the immediate is written highest byte first. The length is the same either way.
  ASSERT_EQ(WriteInsnBytes(code, buf, false), 10);
  EXPECT_EQ(Bytes(buf + 6, buf + 10), (Bytes{0x12, 0x34, 0x56, 0x78}));
}

TEST(X86Records, EmptyHolderWritesNothing) {
  CInsnCode code;
  code.Clear();
  uint8_t buf[kMaxInsnBytes];
  EXPECT_EQ(WriteInsnBytes(code, buf, true), 0);
  EXPECT_EQ(GetEncodingSize(code), 0);
}

TEST(X86Records, RawBlocks) {
  CInsn insn;
  // The block is handed over: the instruction keeps this very pointer, as GetRawData shows, and
  // the test does not free it afterwards.
  uint8_t* data = static_cast<uint8_t*>(std::malloc(3));
  data[0] = 1;
  data[1] = 2;
  data[2] = 3;
  ASSERT_TRUE(insn.SetRawBytes(data, 3));
  EXPECT_TRUE(insn.IsRaw());
  EXPECT_EQ(insn.GetRawData(), data);
  EXPECT_EQ(insn.GetSize(), 3);
  EXPECT_TRUE(insn.Encode());  // raw blocks are left alone
  EXPECT_EQ(EncodedBytes(insn.enc), (Bytes{1, 2, 3}));

  CInsn empty;
  // A null pointer is accepted with length 0 and gives an instruction that takes up no space.
  ASSERT_TRUE(empty.SetRawBytes(nullptr, 0));
  EXPECT_EQ(empty.GetSize(), 0);
  uint8_t buf[4];
  EXPECT_EQ(empty.WriteBytes(buf, true), 0);
}

TEST(X86Records, SetRawBytesReplacesAnEncodedForm) {
  CInsn insn;
  insn.ops = MakeOps(0x40000211, FORM_NONE);  // NOP
  insn.Encode();
  // Makes sure there is an encoded form to replace; otherwise the test would only repeat the raw
  // block case.
  ASSERT_GT(insn.GetSize(), 0);
  uint8_t* data = static_cast<uint8_t*>(std::malloc(2));
  data[0] = 0xCC;
  data[1] = 0xCC;
  ASSERT_TRUE(insn.SetRawBytes(data, 2));
  EXPECT_EQ(EncodedBytes(insn.enc), (Bytes{0xCC, 0xCC}));
}

TEST(X86Records, DeleteWithFlag) {
  CInsn* insn = new CInsn(2, true);
  insn->Delete(1);  // frees args and the record; checked by the sanitizer builds
  SUCCEED();
}

// Every combination of present prefix slots and piece lengths: the bytes
// follow the record's order (repeat slot first), and nothing is written
// past the instruction's end.
TEST(X86Records, FullFormBytesForEveryShapeAndNothingPastTheEnd) {
  // Bit k of mask switches on prefixValues[k] and slots[k], so both arrays must stay in the order
  // in which the bytes are written.
  const uint8_t prefixValues[7] = {0xF3, 0x2E, 0x66, 0x67, 0xF0, 0xF2, 0x48};
  const int dispLengths[] = {0, 1, 2, 4};
  const int immLengths[] = {0, 1, 2, 4, 8};
  int checked = 0;
  for (int mask = 0; mask < 128; ++mask) {
    for (int ol = 0; ol <= 3; ++ol) {
      // 0 means no ModRM, 1 a ModRM alone, 2 a ModRM with SIB.
      for (int ml = 0; ml <= 2; ++ml) {
        for (int dl : dispLengths) {
          for (int il : immLengths) {
            CInsnEncoding e;
            e.Clear();
            uint8_t* slots[7] = {&e.repPrefix, &e.segPrefix, &e.opSizePrefix, &e.addrSizePrefix,
                                 &e.lockPrefix, &e.mandatoryPrefix, &e.rex};
            Bytes want;
            for (int k = 0; k < 7; ++k)
              if (mask & (1 << k)) {
                *slots[k] = prefixValues[k];
                want.push_back(prefixValues[k]);
              }
            e.opcodeLength = (uint8_t)ol;
            // The arrays are filled to their full length whatever ol, dl and il say, so output
            // that ignores a length shows up as extra bytes.
            for (int i = 0; i < 3; ++i) e.opcode[i] = (uint8_t)(0x10 + i);
            for (int i = 0; i < ol; ++i) want.push_back((uint8_t)(0x10 + i));
            e.modrmLength = (uint8_t)ml;
            e.modrm = 0x44;
            e.sib = 0x24;
            if (ml >= 1) want.push_back(0x44);
            if (ml >= 2) want.push_back(0x24);
            e.dispLength = (uint8_t)dl;
            for (int i = 0; i < 4; ++i) e.dispBytes[i] = (uint8_t)(0x30 + i);
            e.immLength = (uint8_t)il;
            for (int i = 0; i < 8; ++i) e.immBytes[i] = (uint8_t)(0x40 + i);
            // The copy is taken here because prefixes, opcode, ModRM and SIB are the same in both
            // orders. Only the displacement and the immediate are turned round, each within
            // itself: with two bytes each, 30 31 40 41 becomes 31 30 41 40.
            Bytes reversed = want;
            for (int i = 0; i < dl; ++i) want.push_back((uint8_t)(0x30 + i));
            for (int i = 0; i < il; ++i) want.push_back((uint8_t)(0x40 + i));
            for (int i = dl - 1; i >= 0; --i) reversed.push_back((uint8_t)(0x30 + i));
            for (int i = il - 1; i >= 0; --i) reversed.push_back((uint8_t)(0x40 + i));

            CInsnCode code;
            code.kind = ENC_FULL;
            code.data = &e;
            ASSERT_EQ(GetEncodingSize(code), (int)want.size());
            for (bool inOrder : {true, false}) {
              // The longest shape has 7 + 3 + 2 + 4 + 8 = 24 bytes. The 8 spare bytes and the fill
              // 0xA5, which occurs in none of the pieces, make a write past the end visible.
              uint8_t buf[kMaxInsnBytes + 8];
              std::memset(buf, 0xA5, sizeof(buf));
              int n = WriteInsnBytes(code, buf, inOrder);
              ASSERT_EQ(n, (int)want.size()) << mask << " " << ol << " " << ml << " " << dl << " " << il;
              EXPECT_EQ(Bytes(buf, buf + n), inOrder ? want : reversed)
                  << mask << " " << ol << " " << ml << " " << dl << " " << il;
              for (size_t i = (size_t)n; i < sizeof(buf); ++i)
                ASSERT_EQ(buf[i], 0xA5) << "byte " << i << " written past the end: " << mask << " " << ol << " "
                                        << ml << " " << dl << " " << il;
              ++checked;
            }
          }
        }
      }
    }
  }
  // 61440 outputs in all; a loop that was cut short would show here.
  EXPECT_EQ(checked, 128 * 4 * 3 * 4 * 5 * 2);
}

// Encoding again into the same holder: a form of the same kind is reused,
// and no field of the earlier encoding survives into the new one.
TEST(X86Records, ReencodingInPlaceLeavesNoStaleFields) {
  CInsnOperands wide = MakeOps(0x40000192, FORM_MEM_IMM);  // MOV dword [EBP+0x100], 0x12345678
  wide.rm = MakeMem(ADDR32_EBP, 4, 0x100, 4);
  wide.imm = MakeImm(4, 0x12345678);
  wide.rm.segment = XREG_FS;
  // Together with the segment, the displacement and the immediate, this fills many fields that the
  // register form must not inherit.
  wide.repPrefix = 0xF0;
  CInsnOperands narrow = MakeOps(0x40000192, FORM_REG_REG);  // MOV EAX, ECX
  narrow.reg1 = XREG_EAX;
  narrow.reg2 = XREG_ECX;
  CInsnOperands fixed = MakeOps(0x4000026D, FORM_NONE);  // RET

  // These bytes are the reference for the sequence below. They must not be empty, or a failed
  // encoding could match a failed one.
  const Bytes wideBytes = Encode(wide), narrowBytes = Encode(narrow), fixedBytes = Encode(fixed);
  ASSERT_FALSE(wideBytes.empty());
  ASSERT_FALSE(narrowBytes.empty());
  ASSERT_FALSE(fixedBytes.empty());

  CInsnCode enc;
  enc.Clear();
  // The order covers the changes that matter: wide to narrow has to drop prefixes, displacement
  // and immediate, wide to fixed and back swaps quite different shapes, and the doubled entries
  // encode the same block twice in a row.
  const CInsnOperands* sequence[] = {&wide, &narrow, &wide, &fixed, &fixed, &wide, &narrow, &narrow};
  for (const CInsnOperands* ops : sequence) {
    // There is no Free or Clear between rounds, so the holder still has the previous result when
    // the next encoding starts.
    ASSERT_TRUE(EncodeInsn(*ops, enc));
    const Bytes& want = ops == &wide ? wideBytes : ops == &narrow ? narrowBytes : fixedBytes;
    EXPECT_EQ(EncodedBytes(enc), want) << Hex(want);
    EXPECT_EQ(GetEncodingSize(enc), (int)want.size());
  }
  enc.Free();
}
