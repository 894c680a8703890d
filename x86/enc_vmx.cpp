// Encoders of the VMX group (codes 0x41F0xxxx) and of the extended MMX
// instructions of the Cyrix 6x86MX (EMMI, codes 0x41F1xxxx).
#include "x86/enc_gp_builders.h"

namespace {

template <uint8_t B2>
void EncVmxFixed(const CInsnOperands& o, CInsnCode& e) {
  SetShortForm(e, 0, 3, 0x0F, 0x01, B2);
}

// VMPTRST, VMCLEAR, VMPTRLD, VMXON: [mandatory prefix] 0F C7 /DIGIT on an
// 8-byte memory operand, any form word; nothing for another size.
template <uint8_t MANDATORY, uint8_t DIGIT>
void EncVmxMemory(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.rm.memSize != 8 || !HasMemoryOperand(o.rm)) return;
  BuildPlainMemOperand(f, DIGIT, o.rm, o.bitMode);
  if (MANDATORY) SetMandatoryPrefix(f, MANDATORY);
  SetOpcode(f, 0x0F, 0xC7);
}

// VMREAD r/m, r (0F 78): the register form has reg2 in ModRM.reg.
void EncVmread(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, 0x78);
    BuildRegRegOperands(f, o.reg2, o.reg1, o.bitMode, REXMODE_REG);
  } else if (o.form == FORM_MEM_REG) {
    SetOpcode(f, 0x0F, 0x78);
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
  }
}

// VMWRITE r, r/m (0F 79): reg1 in ModRM.reg in both forms.
void EncVmwrite(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, 0x79);
    BuildRegRegOperands(f, o.reg1, o.reg2, o.bitMode, REXMODE_REG);
  } else if (o.form == FORM_MEM_REG) {
    SetOpcode(f, 0x0F, 0x79);
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
  }
}

// EMMI register, register or register, memory: 0F OP /r, no operand-size or
// REX prefix.
template <uint8_t OP>
void EncEmmi(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    Build0FRegReg(f, o.reg1, o.reg2, OP);
  } else if (o.form == FORM_REG_MEM) {
    SetAddressSizePrefix(f, o.rm, o.bitMode);
    Build0FRegMem(f, o.reg1, o.rm, OP);
  }
}

// EMMI memory-only instructions: register, memory whatever the form word.
template <uint8_t OP>
void EncEmmiMemory(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  SetAddressSizePrefix(f, o.rm, o.bitMode);
  Build0FRegMem(f, o.reg1, o.rm, OP);
}

const EncoderEntry kVmxEmmi[] = {
    {0x41F00001, EncVmxMemory<0, 7>},        // VMPTRST
    {0x41F00002, EncVmxMemory<0x66, 6>},     // VMCLEAR
    {0x41F00003, EncVmxMemory<0, 6>},        // VMPTRLD
    {0x41F00004, EncVmread},                 // VMREAD
    {0x41F00005, EncVmwrite},                // VMWRITE
    {0x41F00006, EncVmxFixed<0xC1>},         // VMCALL
    {0x41F00007, EncVmxFixed<0xC2>},         // VMLAUNCH
    {0x41F00008, EncVmxFixed<0xC3>},         // VMRESUME
    {0x41F00009, EncVmxFixed<0xC4>},         // VMXOFF
    {0x41F0000A, EncVmxMemory<0xF3, 6>},     // VMXON
    {0x41F10001, EncEmmi<0x51>},             // PADDSIW
    {0x41F10002, EncEmmi<0x50>},             // PAVEB
    {0x41F10003, EncEmmiMemory<0x54>},       // PDISTIB
    {0x41F10004, EncEmmiMemory<0x5E>},       // PMACHRIW
    {0x41F10005, EncEmmi<0x52>},             // PMAGW
    {0x41F10006, EncEmmi<0x5D>},             // PMULHRIW
    {0x41F10007, EncEmmiMemory<0x58>},       // PMVZB
    {0x41F10008, EncEmmiMemory<0x5A>},       // PMVNZB
    {0x41F10009, EncEmmiMemory<0x5B>},       // PMVLZB
    {0x41F1000A, EncEmmiMemory<0x5C>},       // PMVGEZB
    {0x41F1000B, EncEmmi<0x55>},             // PSUBSIW
};

}  // namespace

const EncoderTable g_encVmxEmmi = {kVmxEmmi, (int)(sizeof(kVmxEmmi) / sizeof(kVmxEmmi[0]))};
