// Encoding dispatch and the instruction list: sizes, offsets, re-encoding.
#include <gtest/gtest.h>

#include <vector>

#include "x86/encode_internal.h"
#include "x86_test_util.h"

namespace {

// Checks the instruction list's bookkeeping and the choice of encoding form. Appending or
// inserting an instruction encodes it and adds its length to the list's size; a later Encode on a
// linked instruction passes the change in length on, so offsets of the instructions behind it stay
// right. The dispatch tests use EncodeInsn without a list and look at prefixes and at the kind of
// form chosen. Instructions made with NewInsn pass to the list, while a CInsnCode holder filled
// directly is freed by the test.
constexpr uint32_t NOP = 0x40000211, JMP = 0x40000141, ADD = 0x40000006, MOV = 0x40000192,
                   MOVSB = 0x40000194, MOVSW = 0x40000195, LGDT = 0x4000016A, FADD = 0x41000004;

// The pointer is meant for a list, which deletes its instructions when it is released. The caller
// must not delete it as well.
CInsn* NewInsn(const CInsnOperands& ops) {
  CInsn* insn = new CInsn();
  insn->ops = ops;
  return insn;
}

CInsnOperands Nop() { return MakeOps(NOP, FORM_NONE); }

// immSize is the width of the immediate asked for: 4 with ECX makes a 6-byte instruction, 1 with
// EDX a 3-byte one.
CInsnOperands AddRegImm(uint32_t reg, int immSize, uint32_t value) {
  CInsnOperands ops = MakeOps(ADD, FORM_REG_IMM);
  ops.reg1 = reg;
  ops.imm = MakeImm(immSize, value);
  return ops;
}

// The size picks the opcode: 1 gives EB with a byte, 4 gives E9 with four bytes. disp goes into
// the instruction as given.
CInsnOperands JmpRel(int size, uint32_t disp) {
  CInsnOperands ops = MakeOps(JMP, FORM_REL);
  ops.imm = MakeImm(size, disp);
  return ops;
}

}  // namespace

TEST(X86List, AppendSizesAndOffsets) {
  CInsnsList list;
  CInsn* a = NewInsn(Nop());                           // 90
  CInsn* b = NewInsn(AddRegImm(XREG_ECX, 4, 0x1000));  // 81 C1 id
  CInsn* c = NewInsn(Nop());
  list.Append(a);
  list.Append(b);
  CLinkNode* tail = list.Append(c);
  EXPECT_EQ(tail->item, c);
  EXPECT_EQ(list.GetCount(), 3);
  // Nothing here calls Encode; the sizes exist because Append has encoded. 1 + 6 + 1 gives the
  // list size of 8, and c starts at 1 + 6 = 7.
  EXPECT_EQ(a->GetSize(), 1);
  EXPECT_EQ(b->GetSize(), 6);
  EXPECT_EQ(list.size, 8);
  EXPECT_EQ(list.GetOffsetOf(a), 0);
  EXPECT_EQ(list.GetOffsetOf(c), 7);
  EXPECT_EQ(list.GetCurrent(), c);  // the cursor stays on the instruction found
  EXPECT_EQ(list.GetOffsetOf(b), 1);
  EXPECT_EQ(list.GetCurrent(), b);
  CInsn other;
  EXPECT_EQ(list.GetOffsetOf(&other), 8);  // not in the list: the whole list
  // A search that finds nothing leaves the cursor past the last instruction.
  EXPECT_TRUE(list.IsEnd());
}

TEST(X86List, InsertAfterMovesLaterOffsets) {
  CInsnsList list;
  CInsn* a = NewInsn(Nop());
  CInsn* c = NewInsn(Nop());
  CLinkNode* first = list.Append(a);
  list.Append(c);
  // Asked before the insertion on purpose: an offset already handed out must not be kept. Five
  // bytes go in ahead of c, so 1 becomes 6.
  EXPECT_EQ(list.GetOffsetOf(c), 1);
  CInsn* b = NewInsn(AddRegImm(XREG_EAX, 4, 5));  // 05 id: accumulator form
  CLinkNode* node = list.InsertAfter(first, b);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(b->GetSize(), 5);
  EXPECT_EQ(list.size, 7);
  EXPECT_EQ(list.GetOffsetOf(b), 1);
  EXPECT_EQ(list.GetOffsetOf(c), 6);
}

TEST(X86List, ReencodingFollowsSizeChanges) {
  CInsnsList list;
  CInsn* jmp = NewInsn(JmpRel(1, 0));
  CInsn* after = NewInsn(Nop());
  list.Append(jmp);
  list.Append(after);
  EXPECT_EQ(EncodedBytes(jmp->enc), (Bytes{0xEB, 0x00}));
  EXPECT_EQ(list.GetOffsetOf(after), 2);
  // The fix-up pass widens the branch and encodes it again: the running size
  // and the offsets after it follow.
  jmp->ops.imm = MakeImm(4, 0x100);
  // The branch grows from 2 to 5 bytes, so the list goes from 3 to 6 and the following instruction
  // from 2 to 5.
  EXPECT_TRUE(jmp->Encode());
  EXPECT_EQ(EncodedBytes(jmp->enc), (Bytes{0xE9, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(list.size, 6);
  EXPECT_EQ(list.GetOffsetOf(after), 5);
  // Encoding again with the same operands gives the same bytes.
  EXPECT_TRUE(jmp->Encode());
  EXPECT_EQ(EncodedBytes(jmp->enc), (Bytes{0xE9, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(list.size, 6);
}

// The code stays NOP and only the form changes, which is enough to switch between the short and
// the full record. The instruction is in no list, so Encode has to work without one.
TEST(X86List, ReencodingChangesKind) {
  CInsn insn;
  insn.ops = Nop();
  ASSERT_TRUE(insn.Encode());
  EXPECT_EQ(insn.enc.kind, ENC_SHORT);
  EXPECT_EQ(EncodedBytes(insn.enc), (Bytes{0x90}));
  // Short to full: the old five-byte record must not be reused.
  insn.ops.form = FORM_REG;
  insn.ops.reg1 = XREG_EAX;
  ASSERT_TRUE(insn.Encode());
  EXPECT_EQ(insn.enc.kind, ENC_FULL);
  EXPECT_EQ(EncodedBytes(insn.enc), (Bytes{0x0F, 0x1F, 0xC0}));
  // Full to short: no stale bytes survive.
  insn.ops.form = FORM_NONE;
  ASSERT_TRUE(insn.Encode());
  EXPECT_EQ(insn.enc.kind, ENC_SHORT);
  EXPECT_EQ(EncodedBytes(insn.enc), (Bytes{0x90}));
  // 0 means there is no displacement; a real one has an opcode ahead of it and cannot start at 0.
  EXPECT_EQ(insn.GetDisplacementOffset(), 0);
}

TEST(X86List, EmptyEncodingIsAnError) {
  CInsnCode enc;
  enc.Clear();
  CInsnOperands unknown = MakeOps(0x40000140, FORM_NONE);
  EXPECT_FALSE(EncodeInsn(unknown, enc));
  EXPECT_EQ(enc.kind, ENC_NONE);
  EXPECT_EQ(GetEncodingSize(enc), 0);
  EXPECT_EQ(EncodedBytes(enc), Bytes{});
  enc.Free();  // a form of kind 0 is released too

  CInsnOperands addNone = MakeOps(ADD, FORM_NONE);  // a form no encoder handles
  EXPECT_FALSE(EncodeInsn(addNone, enc));
  EXPECT_EQ(GetEncodingSize(enc), 0);
  enc.Free();

  // The list still links the instruction and adds nothing to its size.
  CInsnsList list;
  CInsn* bad = NewInsn(unknown);
  // Append encodes here too and gets nothing, but the node stays linked. GetCount and size can
  // therefore disagree on whether the list is empty.
  list.Append(bad);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.size, 0);
  EXPECT_FALSE(bad->Encode());
}

TEST(X86List, ReleasingTheListDeletesInstructions) {
  {
    CInsnsList list;
    for (int i = 0; i < 100; ++i) list.Append(NewInsn(AddRegImm(XREG_EDX, 1, (uint32_t)i)));
    // Values 0 to 99 fit a signed byte, so each of the 100 instructions takes 3 bytes.
    EXPECT_EQ(list.size, 300);
  }  // the sanitizer builds check that nothing leaks
}

TEST(X86Dispatch, RepeatPrefixComesFirst) {
  CInsnOperands ops = MakeOps(MOVSW, FORM_NONE, 32);
  ops.repPrefix = 0xF3;
  CInsnCode enc;
  enc.Clear();
  ASSERT_TRUE(EncodeInsn(ops, enc));
  // The short record is given up when a repeat prefix is present. The operand size prefix 66,
  // needed for a word move in 32-bit code, then stands behind F3.
  EXPECT_EQ(enc.kind, ENC_FULL);
  EXPECT_EQ(EncodedBytes(enc), (Bytes{0xF3, 0x66, 0xA5}));
  EXPECT_EQ(GetEncodingSize(enc), 3);
  enc.Free();

  // The holder is used again without Clear: Free leaves it ready for the next encoding.
  ops = MakeOps(MOVSB, FORM_NONE, 32);
  ops.repPrefix = 0xF2;
  ASSERT_TRUE(EncodeInsn(ops, enc));
  EXPECT_EQ(EncodedBytes(enc), (Bytes{0xF2, 0xA4}));
  enc.Free();

  // Without a repeat keyword the short form stays.
  ops.repPrefix = 0;
  ASSERT_TRUE(EncodeInsn(ops, enc));
  EXPECT_EQ(enc.kind, ENC_SHORT);
  EXPECT_EQ(EncodedBytes(enc), (Bytes{0xA4}));
  enc.Free();

  // A full form keeps its layout behind the repeat prefix; the immediate
  // offset counts it.
  CInsnOperands add = AddRegImm(XREG_ECX, 4, 0x11223344);
  add.repPrefix = 0xF3;
  ASSERT_TRUE(EncodeInsn(add, enc));
  EXPECT_EQ(EncodedBytes(enc), (Bytes{0xF3, 0x81, 0xC1, 0x44, 0x33, 0x22, 0x11}));
  // F3, 81 and C1 come before the immediate. Anything that patches the value later relies on this
  // count.
  EXPECT_EQ(GetImmediateOffset(enc), 3);
  enc.Free();
}

// The prefix depends on address width and mode, not on the instruction family: [ebx] in 16-bit
// code needs 67 for LGDT and for FADD alike, while [bx] in 16-bit or [ebx] in 32-bit code needs
// none.
TEST(X86Dispatch, AddressSizePrefixOnEveryMemoryOperand) {
  struct Case {
    const char* what;
    CInsnOperands ops;
    Bytes expect;
  };
  CInsnOperands lgdt = MakeOps(LGDT, FORM_MEM, 16);
  lgdt.rm = MakeMem(ADDR32_EBX, 0, 0, 4);
  CInsnOperands lgdt32 = lgdt;
  lgdt32.bitMode = 32;
  CInsnOperands fadd = MakeOps(FADD, FORM_MEM, 16);
  fadd.rm = MakeMem(ADDR32_EBX, 0, 0, 4);
  CInsnOperands fadd16 = MakeOps(FADD, FORM_MEM, 16);
  fadd16.rm = MakeMem(ADDR16_BX, 0, 0, 4);
  const Case cases[] = {
      {"lgdt [ebx] in 16", lgdt, {0x67, 0x0F, 0x01, 0x13}},
      {"lgdt [ebx] in 32", lgdt32, {0x0F, 0x01, 0x13}},
      {"fadd dword [ebx] in 16", fadd, {0x67, 0xD8, 0x03}},
      {"fadd dword [bx] in 16", fadd16, {0xD8, 0x07}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Encode(c.ops)), Hex(c.expect)) << c.what;
}

// In 64-bit code mod 00 with r/m 101 means an address relative to RIP. A plain address therefore
// takes the longer way: ModRM 0C (00 001 100) calls for a SIB, and SIB 25 (00 100 101) has neither
// index nor base, followed by four address bytes.
TEST(X86Dispatch, AbsoluteAddressIn64BitMode) {
  CInsnOperands ops = MakeOps(MOV, FORM_REG_MEM, 64);
  ops.reg1 = XREG_RCX;
  ops.rm = MakeMem(ADDR32_ABS, 4, 0x1000, 8);
  ASSERT_EQ(CheckInsnOperands(ops), 0);
  Bytes ours = Encode(ops);
  EXPECT_EQ(Hex(ours), Hex(Bytes{0x48, 0x8B, 0x0C, 0x25, 0x00, 0x10, 0x00, 0x00}));
  if (HaveLlvmMc()) {
    std::vector<Bytes> llvm = LlvmAssemble(64, {"mov rcx, qword ptr [4096]"});
    EXPECT_EQ(Hex(ours), Hex(llvm[0]));
  }
}

// movsw needs the operand size prefix in 32-bit code and not in 16-bit code, and stosd needs it in
// 16-bit code, so the rows mix repeat prefixes with and without 66.
TEST(X86Dispatch, RepeatAndSizePrefixesAgainstLlvm) {
  if (!HaveLlvmMc()) GTEST_SKIP() << "llvm-mc not installed";
  struct Case {
    int mode;
    uint32_t code;
    uint32_t rep;
    const char* text;
  } cases[] = {
      {32, MOVSW, 0xF3, "rep movsw"},
      {16, MOVSW, 0xF3, "rep movsw"},
      {32, MOVSB, 0xF3, "rep movsb"},
      {32, 0x40000286, 0xF2, "repne scasb"},
      {16, 0x40000315, 0xF3, "rep stosd"},
  };
  for (const Case& c : cases) {
    CInsnOperands ops = MakeOps(c.code, FORM_NONE, c.mode);
    ops.repPrefix = c.rep;
    std::vector<Bytes> llvm = LlvmAssemble(c.mode, {c.text});
    EXPECT_EQ(Hex(NormalizePrefixes(Encode(ops))), Hex(NormalizePrefixes(llvm[0]))) << c.text;
  }
}

TEST(X86List, OffsetsOfALongListAfterChanges) {
  CInsnsList list;
  std::vector<CInsn*> insns;
  for (int i = 0; i < 5000; ++i) {
    CInsn* insn = NewInsn(i % 3 == 0 ? JmpRel(1, 0) : (i % 3 == 1 ? Nop() : AddRegImm(XREG_EBX, 4, 1)));
    insns.push_back(insn);
    list.Append(insn);
  }
  // Widen every tenth branch, then remove one instruction.
  for (size_t i = 0; i < insns.size(); i += 30) {
    // Steps of 30 are multiples of 3, so only branches are hit. There are 167 of them, each
    // growing by 3 bytes.
    insns[i]->ops.imm = MakeImm(4, 0);
    insns[i]->Encode();
  }
  ASSERT_TRUE(list.RemoveItem(insns[7]));
  // The pointer leaves the vector too, since the loop below may only ask for instructions still in
  // the list.
  insns.erase(insns.begin() + 7);
  int expect = 0;
  for (CInsn* insn : insns) {
    // The expected offset is summed up from the sizes alone, independently of whatever the list
    // keeps. It stops at the first mismatch, as later offsets build on it.
    ASSERT_EQ(list.GetOffsetOf(insn), expect);
    expect += insn->GetSize();
  }
  CInsn outside;
  EXPECT_EQ(list.GetOffsetOf(&outside), expect);
}
