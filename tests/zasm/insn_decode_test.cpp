// Every statement form's bytes decoded again by the disassembler's decoder:
// the operand block it reads back is the one ZASM made.
#include <cstdio>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "dzasm/decoder.h"
#include "dzasm/formatter.h"
#include "dzasm/nametable.h"
#include "foundation/errorlist.h"
#include "x86/insn.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/tree.h"

namespace {

// Lower-case digits without a 0x prefix. The 24-byte buffer is enough, as 64 bits need at most 16
// digits and the terminator.
std::string Hex(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
  return b;
}

// A value's low `size` bytes, sign-extended.
int64_t Signed(const CImmValue& v) {
  uint64_t raw = v.Get64();
  // Two constants that differ only above their size come out equal: with size 1, both 0xFF and
  // 0xFFFFFFFF give -1, while 0xFF with size 4 stays 255. A size other than 1, 2 or 4 takes the
  // value whole.
  switch (v.size) {
    case 1: return static_cast<int8_t>(raw);
    case 2: return static_cast<int16_t>(raw);
    case 4: return static_cast<int32_t>(raw);
    default: return static_cast<int64_t>(raw);
  }
}

// Keeps the instruction records of the runs in its lifetime, which these
// tests read after assembling.
struct KeepRecords {
  // The flag sits on the shared context, so an instance must exist before ZasmAssemble is called.
  // The destructor also runs when an ASSERT leaves a test early. It sets the flag to false and
  // does not bring back an earlier value, so an inner instance would end the keeping for an outer
  // one.
  KeepRecords() { GetAsmContext().keepInstructionRecords = true; }
  ~KeepRecords() { GetAsmContext().keepInstructionRecords = false; }
};

// The operand block as text, in the fields both sides fill.
std::string Describe(const CInsnOperands& o) {
  // Optional fields are added only when set, so two blocks compare equal as text when they differ
  // just in how they mark a field as absent, and a mismatch can be read in the failure message.
  std::string s = "code " + Hex(o.code) + " form " + std::to_string(o.form);
  auto reg = [&](const char* name, uint32_t r) {
    // Zero and XREG_NONE both count as no register, so one side may leave the field at 0 where the
    // other stores XREG_NONE.
    if (r && r != XREG_NONE) s += std::string(" ") + name + " " + Hex(r);
  };
  reg("reg1", o.reg1);
  // The three forms with a third register leave reg2 out here; their further register is read with
  // GetReg3() below.
  if (o.form != FORM_MEM_REG_REG && o.form != FORM_REG_MEM_REG && o.form != FORM_REG_REG_REG) reg("reg2", o.reg2);
  if (IsMemoryForm(o.form)) {
    const CRmOperand& m = o.rm;
    s += " rm " + Hex(m.rmCode);
    // Base, index and scale are described only under the SIB code. For other codes, values left in
    // these fields do not count as a difference.
    if (m.rmCode == ADDR32_SIB) {
      reg("base", m.base);
      reg("index", m.index);
      s += " scale " + std::to_string(m.scale);
    }
    if (m.segment) s += " seg " + Hex(m.segment);
    if (m.disp.size) s += " disp " + std::to_string(Signed(m.disp));
    // The sign of memSize is dropped: -8 and 8 both read "size 8".
    if (m.memSize) s += " size " + std::to_string(m.memSize < 0 ? -m.memSize : m.memSize);
  } else if (o.form == FORM_REG && o.rm.rmCode && o.rm.rmCode != XREG_NONE) {
    reg("rm", o.rm.rmCode);
  }
  if (o.form == FORM_REG_REG_REG || o.form == FORM_MEM_REG_REG || o.form == FORM_REG_MEM_REG)
    reg("reg3", o.GetReg3());
  // A far pointer is split over two fields, the low 16 bits of imm and the displacement of rm.
  // With 0x10 and 0x1000 this reads "far 10:4096", the first part in hexadecimal and the second in
  // decimal. A relative form adds only "rel", so its distance is not compared.
  if (o.form == FORM_FAR) s += " far " + Hex(o.imm.value & 0xFFFF) + ":" + std::to_string(Signed(o.rm.disp));
  else if (o.form == FORM_REL) s += " rel";
  else if (o.imm.size) s += " imm " + std::to_string(Signed(o.imm));
  if (o.form == FORM_IMM_IMM) s += " imm2 " + std::to_string(Signed(o.imm2));
  if (o.repPrefix == 0xF2 || o.repPrefix == 0xF3) s += " rep " + Hex(o.repPrefix);
  return s;
}

// All statements are assembled as one function, then the instruction list is walked in step with
// them: each instruction's bytes are written, decoded and described beside the original operands.
// This relies on each statement making exactly one instruction outside the prologue and epilogue;
// one that made two would shift every later row.
TEST(InsnDecode, DecoderReadsBackWhatZasmMade) {
  const std::vector<std::string> statements = {
      "EAX = EBX", "AL = CL", "AX = BX", "EAX += 3", "EAX += 1000", "AX += 300", "AL += 5",
      "ECX = [EBX+ESI*4+8]", "ECX = [ESI*4+8]", "ECX = [EBX+1000]", "EDX = [EBP]", "ECX = [ESP+EAX*2]",
      "[4°|EBX] += 1", "[2°|EBX] = 5", "[4°|FS:EBX] = 1", "EAX = p", "≮ 7", "≮ 1000", "≮ EAX", "≯ ECX",
      "EAX ≮◎ 3", "EAX ±≯ CL", "[4°|EBX] ≮± 2", "EAX ++", "[2°|EBX] ~", "AX /= [EBX]", "EAX ∽ [EBX]",
      "↑ 0x21", "↘ EAX", "↘ [EBX]", "Φ", "↖ 8", "REP [EDI] ≌ EAX", "REPNE AL SCAS [EDI]",
      "REPE [4°|ESI] ∞≌ [4°|EDI]", "EAX = [2°|EBX] <±", "== ? AL ∠ 1", "< ? EAX = EBX", "ES : EAX = [EBX]",
      "EDX : EAX /= [EBX]", "EDX : EAX ÷±= ECX", "AX = AL ×± BL", "EDX : EAX = EAX * [EBX]",
      "EAX ×±= [EBX]", "EAX = EBX ×± 100000", "EAX = [EBX] ×± 3", "EAX ≮< EBX , CL", "EAX >≯ EBX , 4",
      "[EBX] ≮< EAX , CL", "EAX >≯ [EBX] , 5", "AL << DX", "EAX >> 0x80", "▽ 16 , 2", "↘↘ 0x10 : 0x1000",
      "→→ [EBX]", "GDTR = [EBX]", "[EBX] = TR", "LDTR = AX", "EAX = MSW", "CR0 = EAX", "EAX = DR6",
      "DS = [EBX]", "CR0 . TS ∠ 0", "§ = AH", "AL AAA", "AX AAM", "EAX BSWAP", "[EBX] ∽+= EAX",
      "EDX : EAX ∞∽ [EBX]", "[EBX] BSF EAX", "EAX BT 3", "EAX @= [EBX+ESI*2+4]", "EAX MOVNTI [EBX]",
      "CLFLUSH [EBX]", "[2°|EDI] <<≌ DX", "REP [1°|ESI] ≌>> DX", "CPUID EAX : EBX : ECX : EDX",
      "ST0 = [8.°|EBX]", "ST0 = [4°|EBX]", "ST0 -= [2°|EBX]", "[8.°|EBX] = ST0 ≯", "[4°|EBX] = ST0 \\",
      "ST0 ∞ [4.°|EBX] ≯", "ST0 = [8.°|EBX] / ST0", "BCD ST0 = [10.°|EBX] ≮", "FLDCW [2°|EBX]",
      "FNSTSW AX", "FFREE ST3", "ST0 √", "| ST0 |", "ST0 ∞ ST3", "ST0 = ST2", "ST0 += ST2",
      "ST2 *= ST0", "ST3 = ST0 ≯", "ST0 ∞§ ST2 ≯", "ST3 -= ST0 ≯", "== ? ST0 = ST2", "ST2 = ST0 / ST2",
      "ST3 = ST0 - ST3 ≯", "ST0 = ㏒ 2 ( e )", "ST1 *= ㏒ 2 ( ST0 + 1 ) ≯",
  };
  std::string dir = MakeScratchDir("insn_decode");
  FreshContext(AsciiLanguageFile());
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  WriteText(dir + "/d.zam", OneFunction(statements));
  std::string source = dir + "/d.zam";
  CZasmOptions options;
  options.sourcePath = source.c_str();
  CLexWordList tokens;
  KeepRecords keep;
  ZasmAssemble(options, tokens);
  ASSERT_EQ(0, ctx.errors.GetErrorCount());
  ASSERT_NE(nullptr, ctx.root.CodeSection());
  CInsnsList* insns = ctx.root.CodeSection()->insns;
  ASSERT_NE(nullptr, insns);
  size_t row = 0;
  for (CLinkNode* n = insns->GetFirst(); n; n = n->next) {
    auto* insn = static_cast<CInsn*>(n->item);
    if (insn->state == 3) continue;  // prologue and epilogue
    // Guards the index into statements when there are more instructions than statements; the check
    // after the loop finds too few.
    ASSERT_LT(row, statements.size());
    uint8_t bytes[kMaxInsnBytes];
    int size = insn->WriteBytes(bytes, true);
    dzasm::DzasmStream stream;
    stream.data = bytes;
    stream.size = static_cast<uint32_t>(size);
    CInsnEncoding enc;
    CInsnOperands back;
    ASSERT_TRUE(dzasm::DecodeInstruction(stream, enc, back)) << statements[row];
    // The decoder must use up every byte; success alone would not show an instruction read too
    // short.
    EXPECT_EQ(static_cast<uint32_t>(size), stream.position) << statements[row];
    // Two names of one encoding (SHL and SAL, SETE and SETZ) and the two
    // operand orders of XCHG: the decoder's reading, encoded again, gives
    // the same bytes; everything else must be equal.
    CInsnOperands mine = insn->ops;
    // A differing form leads here only with equal codes of 0x40000371. For any other code it stays
    // in place and fails the comparison of the descriptions.
    if (mine.code != back.code || (mine.code == 0x40000371 && mine.form != back.form)) {
      CInsn again(0, false);
      again.ops = back;
      ASSERT_TRUE(again.Encode()) << statements[row];
      uint8_t other[kMaxInsnBytes];
      int otherSize = again.WriteBytes(other, true);
      // The length is passed explicitly because instruction bytes may contain zeros, which would
      // end a C string early.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size),
                std::string(reinterpret_cast<char*>(other), otherSize))
          << statements[row];
      // The bytes stand in for code and form, so the decoder's are taken over, and the description
      // below still compares registers, memory operand and constants.
      mine.code = back.code;
      mine.form = back.form;
    }
    // Instructions without a data operand (LEA, LGDT, ...) carry no size
    // on one side or the other.
    if (mine.rm.memSize == 0 || back.rm.memSize == 0) mine.rm.memSize = back.rm.memSize = 0;
    EXPECT_EQ(Describe(mine), Describe(back)) << statements[row];
    ++row;
  }
  EXPECT_EQ(statements.size(), row);
  ctx.ClearRun();
}

// The bytes of the code section's statements (prologue and epilogue left
// out), assembled in this process; empty after an error.
std::vector<std::string> AssembleStatements(const std::string& path) {
  // Entry i of the result belongs to statement i only if each statement made one instruction, so
  // callers compare the counts before indexing.
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  CZasmOptions options;
  options.sourcePath = path.c_str();
  CLexWordList tokens;
  KeepRecords keep;
  ZasmAssemble(options, tokens);
  std::vector<std::string> out;
  if (ctx.errors.GetErrorCount() > 0 || !ctx.root.CodeSection() || !ctx.root.CodeSection()->insns) return out;
  for (CLinkNode* n = ctx.root.CodeSection()->insns->GetFirst(); n; n = n->next) {
    auto* insn = static_cast<CInsn*>(n->item);
    if (insn->state == 3) continue;
    uint8_t bytes[kMaxInsnBytes];
    int size = insn->WriteBytes(bytes, true);
    // The bytes are copied out here because the instructions hang on the context's tree, and the
    // run is cleared before returning.
    out.emplace_back(reinterpret_cast<char*>(bytes), size);
  }
  ctx.ClearRun();
  return out;
}

// Goes full circle: statement to bytes, bytes to operands, operands to printed text, text to bytes
// again. Only the first and last bytes are compared, so the printed spelling may differ from the
// statement.
TEST(InsnDecode, PrintedRegisterFormsAssembleToTheSameBytes) {
  // The disassembler prints numbers as bare hexadecimal, which the
  // assembler reads as decimal: register-only forms round-trip. Left out
  // are the forms it prints otherwise than the assembler reads them: NOT and
  // the one-operand IMUL by name, FLD1 as 1.0, FCOMPP with two pops, FCOMIP
  // by name, FYL2XP1 with ST0 on the left.
  const std::vector<std::string> statements = {
      "EAX = EBX", "AL = CL", "AX = BX", "EAX += ECX", "EAX -= ECX", "EAX &= EDX", "EAX |= EDX", "EAX ^= EAX",
      "EAX ∞ EBX", "EAX +`= EBX", "EAX -`= EBX", "EAX ∽ EBX", "EAX TEST EBX", "≮ EAX", "≯ ECX", "EAX ±≯ CL",
      "EAX ≮◎ 1", "EAX ++", "EAX --", "EAX ˉ", "↘ EAX", "→ EAX", "Φ", "△", "↖", "EAX BSF EBX",
      "§ C ∠ 1", "§ D ∠ 0", "AX = AL <±", "EAX = AX <±", "EAX = BX <±", "EAX = CL <◎", "EDX : EAX = EAX <±",
      "== ? AL ∠ 1", "< ? EAX = EBX", "EDX : EAX /= ECX", "DX : AX ÷±= CX", "AX /= BL",
      "AX = AL * BL", "EDX : EAX = EAX * ECX", "EAX ×±= EBX", "EAX ≮< EBX , CL",
      "EAX >≯ EBX , CL", "AL << DX", "AX >> DX", "LDTR = AX", "EAX = MSW", "CR0 = EAX", "EAX = DR6",
      "DS = AX", "§ = AH", "AH = §", "AL AAA", "AX AAM", "EAX BSWAP", "EAX ∽+= EBX", "EAX ∞∽ ECX",
      "EAX BT ECX", "EAX LSL ECX", "CPUID EAX : EBX : ECX : EDX", "FNSTSW AX", "FFREE ST3", "ST0 √",
      "ST0 -", "| ST0 |", "ST0 ∞ ST3", "ST0 ∞ ST1", "ST0 = ST2", "ST0 = π", "ST0 += ST2",
      "ST2 *= ST0", "ST2 = ST0", "ST3 = ST0 ≯", "ST1 += ST0 ≯",
      "ST3 -= ST0 ≯", "== ? ST0 = ST2", "ST0 = ST2 / ST0", "ST2 = ST0 - ST2", "ST3 = ST0 / ST3 ≯",
      "ST0 *= 2 ＾ ST1", "ST0 = ㏑ ( 2 )", "ST0 = ㏒ 2 ( e )", "ST1 = arctan ( ST1 / ST0 )",
  };
  std::string dir = MakeScratchDir("insn_printed");
  FreshContext(AsciiLanguageFile());
  WriteText(dir + "/a.zam", OneFunction(statements));
  std::vector<std::string> ours = AssembleStatements(dir + "/a.zam");
  ASSERT_EQ(statements.size(), ours.size());

  // Printed with the Chinese disassembler vocabulary, assembled again with
  // the assembler's default (Chinese) vocabulary.
  dzasm::CZASMInterCodeArrayDB names;
  ASSERT_TRUE(dzasm::LoadNameTable(ChineseDisassemblerFile().c_str(), names));
  std::string source = Sys(".代码段\n{\n函数 f()\n{\n");
  std::vector<std::string> printed;
  for (const std::string& bytes : ours) {
    dzasm::DzasmStream stream;
    stream.data = reinterpret_cast<const uint8_t*>(bytes.data());
    stream.size = static_cast<uint32_t>(bytes.size());
    CInsnEncoding enc;
    CInsnOperands ops;
    ASSERT_TRUE(dzasm::DecodeInstruction(stream, enc, ops));
    char line[256];
    dzasm::Text text(line, sizeof line);
    ASSERT_TRUE(dzasm::FormatInstruction(text, ops, names).ok);
    printed.push_back(text.Str());
    source += "  " + printed.back() + "\n";
  }
  source += "}\n}\n";
  // The vocabulary has to change before the printed text is assembled, since its words are Chinese
  // while the first pass used the ASCII ones.
  FreshContext(DefaultLanguageFile());
  WriteFileBytes(dir + "/b.zam", source);
  std::vector<std::string> again = AssembleStatements(dir + "/b.zam");
  // Put back ahead of the size check, so that a failure there does not leave the shared context
  // with the other vocabulary.
  FreshContext(AsciiLanguageFile());
  ASSERT_EQ(ours.size(), again.size());
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], again[i]) << statements[i] << " printed as " << U8(W(printed[i]));
}

}  // namespace
