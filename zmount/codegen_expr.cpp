// Operand access, integer and floating-point expressions, calls and returns.
//
// Every sentence loads its operands from memory into EAX, ECX and EDX (the
// x87 stack for floating point) and stores its result back; no register
// value lives across two sentences.
#include <vector>

#include "zmount/codegen.h"

#include "port/port.h"
#include "x86/encoder.h"

using namespace zcode;

namespace {

// Turns the expression, call or return of one sentence into x86 instructions, choosing the path by
// the class and mode of the operands. GenerateExpression picks among block copies, 64-bit
// assignments, x87 code and 32-bit integer code, and these paths reach memory through
// BuildMemoryOperand, LoadAddress and ObjectAddress. A false return (or -1 from the push helpers,
// 0 from the float compare) stops the work and is passed up by the callers. GenerateCall and the
// push helpers share stackUntouched_, which must follow each move of ESP for the page probes to be
// right. GenerateReturn leaves the first result in EAX, EDX:EAX or ST0, or writes it through a
// hidden pointer, and GenerateCall collects it from the same place.
bool IsIntClass(uint32_t c) { return c >= ZM_TC_INT8 && c <= ZM_TC_UINT32; }
bool IsFloatClass(uint32_t c) { return c >= ZM_TC_FLOAT32 && c <= ZM_TC_FLOAT80; }
bool Is64Class(uint32_t c) { return c == ZM_TC_INT64 || c == ZM_TC_UINT64; }

// Bytes moved by a load or store of the class, 0 when it has none.
int32_t LoadSize(uint32_t c) {
  switch (c) {
    case ZM_TC_INT8: case ZM_TC_UINT8: return 1;
    case ZM_TC_INT16: case ZM_TC_UINT16: return 2;
    case ZM_TC_INT32: case ZM_TC_UINT32: case ZM_TC_ADDR: return 4;
    // Floats, 64-bit integers and structures end here. Callers use the 0 as the test for "does not
    // fit a general register" and then fail or treat the operand as a block of bytes.
    default: return 0;
  }
}

// With edx set the answer is the part of EDX where a division leaves its remainder, otherwise the
// part of EAX that holds a plain result.
uint32_t AccumulatorOf(int32_t size, bool edx) {
  switch (size) {
    case 1: return edx ? XREG_DL : XREG_AL;
    case 2: return edx ? XREG_DX : XREG_AX;
    default: return edx ? XREG_EDX : XREG_EAX;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Classification

uint32_t CCodeGenerator::ClassOf(CClassDefine* type) {
  // PushArgument reads this 0 as "no class" and passes the operand by its size; the load and store
  // routines refuse it.
  if (!type) return 0;
  // A variable of function type holds a code address; an enumeration value
  // is a 32-bit integer.
  if (type->classKind == ZM_CLASS_FUNCTION) return ZM_TC_ADDR;
  if (type->classKind == ZM_CLASS_ENUM) return ZM_TC_INT32;
  return GetTypeClassCode(ctx_, type);
}

// The class of the variable an operand names; an enumeration constant (a
// constant without type) holds a 32-bit integer.
static uint32_t BaseClass(CCodeGenerator& g, const CMountOperand& op) {
  if (!op.type && op.symbol && op.symbol->kind == ZM_SYM_CONSTANT) return ZM_TC_INT32;
  return g.ClassOf(op.type);
}

// For an indirect operand this describes the value pointed at, while BaseClass describes the
// pointer variable itself. LoadOperand32 needs both, one after the other.
uint32_t CCodeGenerator::OperandClass(const CMountOperand& op) {
  return op.mode == ZM_MODE_INDIRECT ? ClassOf(op.pointeeType) : BaseClass(*this, op);
}

// An address counts as unsigned whatever the type of the variable it belongs to, so mixing one
// into a division or a right shift selects the unsigned instruction.
bool CCodeGenerator::IsUnsignedOperand(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return true;
  uint32_t c = OperandClass(op);
  return c == ZM_TC_UINT8 || c == ZM_TC_UINT16 || c == ZM_TC_UINT32 || c == ZM_TC_UINT64 || c == ZM_TC_ADDR;
}

// A value without a type gets class 0 here and is therefore treated as signed.
bool CCodeGenerator::IsUnsignedValue(const CMountOperand& value) {
  uint32_t c = ClassOf(value.type);
  return c == ZM_TC_UINT8 || c == ZM_TC_UINT16 || c == ZM_TC_UINT32;
}

// The mode is tested first because the address of a float variable is itself an integer and must
// not reach the x87 as a float.
bool CCodeGenerator::IsFloatOperand(const CMountOperand& op) {
  if (op.mode != ZM_MODE_OBJECT && op.mode != ZM_MODE_INDIRECT) return false;
  return IsFloatClass(OperandClass(op));
}

// A positive blockSize makes an object a block whatever its element type is. Enumerations count as
// blocks as well, so assigning one copies the size of its type, although ClassOf reports a 32-bit
// integer for arithmetic.
bool CCodeGenerator::IsBlockOperand(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return false;
  if (op.mode == ZM_MODE_OBJECT && op.blockSize > 0) return true;
  CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
  return t && (t->classKind == ZM_CLASS_STRUCT || t->classKind == ZM_CLASS_UNION || t->classKind == ZM_CLASS_ENUM);
}

// Operation 13 takes an address, so a float on its right is not read as a number. The right side
// is looked at for form 2 alone, since form 3 holds a plain value there.
bool CCodeGenerator::HasFloatOperand(const CMountExpr* e) {
  if (e->op == 13) return false;
  return IsFloatOperand(e->left) || (e->form == 2 && IsFloatOperand(e->right));
}

// A result of 0 means the size is unknown because there is no type; EmitBlockCopy and PushArgument
// check for it before they copy anything.
int32_t CCodeGenerator::OperandObjectSize(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return kMachineWord;
  if (op.mode == ZM_MODE_OBJECT && op.blockSize > 0) return op.blockSize;
  CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
  return t ? t->size : 0;
}

// ---------------------------------------------------------------------------
// Operand access

bool CCodeGenerator::BuildMemoryOperand(int32_t size, const CMountOperand& op, CRmOperand& rm) {
  // Neither the index nor the mode of the operand is applied here: the result names the variable
  // itself at its byte offset. Callers with an index or a pointer go through LoadAddress or
  // ObjectAddress instead.
  rm.Clear();
  CSymbol* sym = op.symbol;
  if (!sym) return Fail("operand without variable");
  if (size == 0) {
    size = LoadSize(ClassOf(op.type));
  }
  switch (sym->kind) {
    case ZM_SYM_GLOBAL_VAR:
    case ZM_SYM_CONSTANT:
      rm.memSize = size;
      rm.rmCode = ADDR32_ABS;
      rm.disp.size = 4;
      rm.disp.value = static_cast<uint32_t>(op.byteOffset);
      // The high half repeats the sign of the offset: -4 becomes 0xFFFFFFFC with 0xFFFFFFFF above
      // it.
      rm.disp.valueHigh = op.byteOffset < 0 ? 0xFFFFFFFFu : 0;
      rm.disp.symbol = sym;
      return true;
    case ZM_SYM_LOCAL_VAR: {
      CVarDeclareNode* v = sym->var;
      if (!v) return Fail("local variable without declaration");
      // v->offset is the distance from EBP down to the upper end of the variable, so its size is
      // subtracted too. With offset 4 and size 8 the variable starts at EBP-12 and its last byte
      // is at EBP-5; a byteOffset counts upward from the start.
      rm = BaseDisp(XREG_EBP, op.byteOffset - v->dataSize - v->offset, size);
      return true;
    }
    case ZM_SYM_PARAM: {
      CParamsNode* p = sym->param;
      if (!p) return Fail("parameter without declaration");
      // The extra 4 skips one of the two words at EBP, the saved EBP and the return address; the
      // other is already part of p->offset. An offset of 4 therefore gives EBP+8. GenerateReturn
      // finds the hidden result pointers by the same rule.
      rm = BaseDisp(XREG_EBP, op.byteOffset + p->offset + 4, size);
      return true;
    }
    default:
      return Fail("operand is not a variable: " + std::string(port::ToSystemCodePage(sym->name.GetText())));
  }
}

// Computes the address of the variable, plus the index if there is one, without following a
// pointer. Apart from the flags, reg is the one register that ends up changed.
bool CCodeGenerator::LoadAddress(uint32_t reg, const CMountOperand& op) {
  CRmOperand rm;
  if (!BuildMemoryOperand(4, op, rm)) return false;
  if (!EmitRM(LEA, reg, rm)) return false;
  if (op.indexSymbol) {
    // The index needs a register different from the target, or loading it would destroy the
    // address just computed.
    uint32_t scratch = reg == XREG_EAX ? XREG_ECX : XREG_EAX;
    CMountOperand index{};
    index.symbol = op.indexSymbol;
    index.mode = ZM_MODE_OBJECT;
    switch (op.indexSymbol->kind) {
      case ZM_SYM_GLOBAL_VAR: case ZM_SYM_CONSTANT: case ZM_SYM_LOCAL_VAR:
        index.type = op.indexSymbol->var ? op.indexSymbol->var->type : nullptr;
        break;
      case ZM_SYM_PARAM:
        index.type = op.indexSymbol->param ? op.indexSymbol->param->type : nullptr;
        break;
      default:
        return Fail("index is not a variable");
    }
    // The scratch register is saved because callers may keep a live value in it: StoreRegister
    // asks for an address in ECX while EAX holds the result to store. The index is added unscaled,
    // so it counts bytes. Variables are addressed from EBP or absolutely, so the push does not
    // shift them.
    if (!EmitR(PUSH, scratch) || !LoadOperand32(scratch, index, false) || !EmitRR(ADD, reg, scratch) ||
        !EmitR(POP, scratch))
      return false;
  }
  return true;
}

// Loads a value of class c from memory into the 32-bit register, extended.
static bool LoadByClass(CCodeGenerator& g, uint32_t reg, uint32_t c, CRmOperand rm) {
  // The operand arrives by value, so its memory size can be set to suit the class without changing
  // the caller's copy. Narrow classes are extended by their sign or with zeros: a byte 0xFF
  // becomes -1 as INT8 and 255 as UINT8.
  switch (c) {
    case ZM_TC_INT8: rm.memSize = 1; return g.EmitRM(MOVSX, reg, rm);
    case ZM_TC_UINT8: rm.memSize = 1; return g.EmitRM(MOVZX, reg, rm);
    case ZM_TC_INT16: rm.memSize = 2; return g.EmitRM(MOVSX, reg, rm);
    case ZM_TC_UINT16: rm.memSize = 2; return g.EmitRM(MOVZX, reg, rm);
    case ZM_TC_INT32: case ZM_TC_UINT32: case ZM_TC_ADDR: rm.memSize = 4; return g.EmitRM(MOV, reg, rm);
    default:
      return g.Fail(Is64Class(c) ? "64-bit integer operand in an operation that works on 32 bits"
                                 : "operand of a type that cannot be loaded into a register");
  }
}

// Loads an operand as 32 bits and leaves the other general registers as they were, which lets
// callers fill EAX and then ECX. With deref false an indirect operand yields the pointer held in
// the variable rather than the value it points at.
bool CCodeGenerator::LoadOperand32(uint32_t reg, const CMountOperand& op, bool deref) {
  if (op.mode == ZM_MODE_FUNC_ADDR) {
    CSymbol* sym = op.symbol;
    if (!sym) return Fail("address operand without symbol");
    if (sym->kind == ZM_SYM_LOCAL_VAR || sym->kind == ZM_SYM_PARAM) return LoadAddress(reg, op);
    // Globals, constants and functions have addresses that are fixed by relocation, so an
    // immediate carrying the symbol is enough. Locals and parameters depend on EBP and had to be
    // computed above.
    return EmitRI(MOV, reg, 4, sym->kind == ZM_SYM_FUNCTION || sym->kind == ZM_SYM_FUNCTION_DECL ? 0 : op.byteOffset,
                  sym, 4);
  }
  if (op.mode == ZM_MODE_ADDRESS) return LoadAddress(reg, op);
  uint32_t c = BaseClass(*this, op);
  CRmOperand rm;
  // The register first receives the address and is then overwritten with the value read through
  // it, so no second register is needed. The dereference below uses the same trick.
  if (op.indexSymbol) {
    if (!LoadAddress(reg, op)) return false;
    rm = BaseDisp(reg, 0, 4);
  } else if (!BuildMemoryOperand(4, op, rm)) {
    return false;
  }
  if (!LoadByClass(*this, reg, c, rm)) return false;
  if (deref && op.mode == ZM_MODE_INDIRECT) return LoadByClass(*this, reg, ClassOf(op.pointeeType), BaseDisp(reg, 0, 4));
  return true;
}

bool CCodeGenerator::LoadImmediate(uint32_t reg, int32_t value) {
  // The immediate must have the width of the register, since AL, AX and EAX take 1, 2 and 4 bytes.
  int size = GetRegisterSize(reg);
  return EmitRI(MOV, reg, size == 1 ? 1 : size == 2 ? 2 : 4, value);
}

// The address of the object an operand designates: the address held in the
// variable for mode 2, the variable's own address otherwise.
static bool ObjectAddress(CCodeGenerator& g, uint32_t reg, const CMountOperand& op) {
  if (op.mode == ZM_MODE_INDIRECT) {
    // Marking the copy as a plain object makes LoadOperand32 read the pointer variable. An index
    // or byte offset thus selects which pointer is read, not a place inside the object it points
    // at.
    CMountOperand pointer = op;
    pointer.mode = ZM_MODE_OBJECT;
    return g.LoadOperand32(reg, pointer, false);
  }
  return g.LoadAddress(reg, op);
}

// Stores EAX, or EDX when remainder is set, cut to the width of the operand: 300 (0x12C) stored
// into a UINT8 writes 0x2C, which is 44. ECX is lost when the operand is indirect or indexed.
bool CCodeGenerator::StoreRegister(const CMountOperand& op, bool remainder) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return Fail("assignment to an address");
  uint32_t c = OperandClass(op);
  int32_t size = LoadSize(c);
  if (size == 0) {
    return Fail(Is64Class(c) ? "64-bit integer operand in an operation that works on 32 bits"
                             : "result cannot be stored into an operand of this type");
  }
  uint32_t reg = AccumulatorOf(size, remainder);
  CRmOperand rm;
  if (op.mode == ZM_MODE_INDIRECT || op.indexSymbol) {
    // The address goes into ECX because EAX or EDX holds the value being stored.
    if (!ObjectAddress(*this, XREG_ECX, op)) return false;
    rm = BaseDisp(XREG_ECX, 0, size);
  } else if (!BuildMemoryOperand(size, op, rm)) {
    return false;
  }
  return EmitMR(MOV, rm, reg);
}

// Stores the low `size` bytes of EAX at [ECX + disp].
static bool StoreEaxBytes(CCodeGenerator& g, int32_t size, int32_t disp) {
  switch (size) {
    case 1: return g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_ECX, disp, 1), XREG_AL);
    case 2: return g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_ECX, disp, 2), XREG_AX);
    // Three bytes are written as two and one, so the byte after the block, which may belong to
    // another variable, stays untouched. For EAX = 0x00332211 this writes 11 22, shifts by 16 and
    // writes 33. EAX does not survive this case.
    case 3:
      return g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_ECX, disp, 2), XREG_AX) && g.EmitRI(SHR, XREG_EAX, 1, 16) &&
             g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_ECX, disp + 2, 1), XREG_AL);
    case 4: return g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_ECX, disp, 4), XREG_EAX);
    default: return true;
  }
}

// Loads a block of at most 4 bytes at [ECX] into EAX, zero-extended.
static bool LoadSmallBlock(CCodeGenerator& g, uint32_t reg, int32_t size) {
  // A block of 3 bytes is read as a full dword, so the top byte of the register is not part of the
  // block. StoreEaxBytes with size 3 leaves that byte out again.
  CRmOperand rm = CCodeGenerator::BaseDisp(XREG_ECX, 0, size >= 3 ? 4 : size);
  if (size == 1) return g.EmitRM(MOVZX, reg, rm);
  if (size == 2) return g.EmitRM(MOVZX, reg, rm);
  return g.EmitRM(MOV, reg, rm);
}

// ---------------------------------------------------------------------------
// Integer expressions

bool CCodeGenerator::GenerateExpression(CMountExpr* e) {
  // Blocks are tested before the float check, so an array or structure is copied as bytes and its
  // elements are not converted.
  if (e->op == 1 && IsBlockOperand(e->left)) {
    if (e->form != 2) return Fail("a structure or array can only be assigned from another one");
    return EmitBlockCopy(e->left, e->right);
  }
  // A 64-bit target assigned from a narrower operand matches neither case below and falls through.
  // A float on the right is then converted by the x87 path, while a 32-bit integer reaches
  // StoreRegister and fails there.
  if (e->op == 1 && (e->left.mode == ZM_MODE_OBJECT || e->left.mode == ZM_MODE_INDIRECT) &&
      Is64Class(OperandClass(e->left))) {
    // 64-bit assignment: a copy of 8 bytes, or a sign-extended value.
    if (e->form == 2 && Is64Class(OperandClass(e->right))) return EmitBlockCopy(e->left, e->right);
    // The 32-bit value is widened by its sign: -5 writes 0xFFFFFFFB to the low half and 0xFFFFFFFF
    // to the high half, 4 bytes further up.
    if (e->form == 3) {
      if (!ObjectAddress(*this, XREG_ECX, e->left)) return false;
      return EmitMI(MOV, BaseDisp(XREG_ECX, 0, 4), 4, e->right.value) &&
             EmitMI(MOV, BaseDisp(XREG_ECX, 4, 4), 4, e->right.value < 0 ? -1 : 0);
    }
  }
  if (HasFloatOperand(e)) return EmitFloatExpression(e);
  return EmitIntegerExpression(e);
}

// The left operand is both the first input and the destination. Work is done in 32 bits after
// extension, and the store keeps the low part for narrower operands, so results wrap in the width
// of the left operand.
bool CCodeGenerator::EmitIntegerExpression(CMountExpr* e) {
  const CMountOperand& L = e->left;
  const CMountOperand& R = e->right;
  const int form = e->form;
  auto load = [&](uint32_t reg, const CMountOperand& op) { return LoadOperand32(reg, op, true); };
  auto store = [&]() { return StoreRegister(L, false); };
  // Puts the left operand into EAX and the right one into ECX. Loading ECX cannot disturb EAX,
  // because LoadOperand32 restores any scratch register it borrows.
  auto loadPair = [&]() -> bool {
    if (!load(XREG_EAX, L)) return false;
    if (form == 2) return load(XREG_ECX, R);
    if (form == 3) return EmitRI(MOV, XREG_ECX, 4, R.value);
    return Fail("operation with a missing operand");
  };
  switch (e->op) {
    case 1:
      if (form == 2) {
        if (!load(XREG_EAX, R)) return false;
      } else if (form == 3) {
        if (!EmitRI(MOV, XREG_EAX, 4, R.value)) return false;
      } else {
        return Fail("assignment without a right operand");
      }
      return store();
    case 2: case 4: case 9: case 10: case 12: {
      // These five operations give the same low 32 bits for signed and unsigned inputs, so no
      // signedness test is needed here.
      uint32_t code = e->op == 2 ? ADD : e->op == 4 ? SUB : e->op == 9 ? AND : e->op == 10 ? OR : XOR;
      return loadPair() && EmitRR(code, XREG_EAX, XREG_ECX) && store();
    }
    case 3: case 5: case 11: {
      uint32_t code = e->op == 3 ? INC : e->op == 5 ? DEC : NOT;
      // A plain variable is changed directly in memory at its own width, so a UINT8 of 255
      // incremented becomes 0. Pointers and indexed operands go through EAX and wrap in the same
      // way when the low part is stored.
      if (L.mode == ZM_MODE_OBJECT && !L.indexSymbol) {
        int32_t size = LoadSize(OperandClass(L));
        if (size == 0) return Fail("increment, decrement or not on an operand that is not a 32-bit integer");
        CRmOperand rm;
        if (!BuildMemoryOperand(size, L, rm)) return false;
        return EmitM(code, rm);
      }
      return load(XREG_EAX, L) && EmitR(code, XREG_EAX) && store();
    }
    case 6: {
      // The one-operand forms put a 64-bit product into EDX:EAX, and the store takes from EAX. The
      // low half is equal for both instructions, so the choice does not change the stored value,
      // but EDX is overwritten either way.
      bool unsignedMul = form == 2 ? IsUnsignedOperand(L) && IsUnsignedOperand(R)
                                   : IsUnsignedOperand(L) && R.value >= 0;
      return loadPair() && EmitR(unsignedMul ? MUL : IMUL, XREG_ECX) && store();
    }
    case 7: case 8: {
      // The choice changes the result once bit 31 is set: 0xFFFFFFFE divided by 2 is 0x7FFFFFFF
      // unsigned but -1 signed.
      bool unsignedDiv;
      if (form == 2) {
        bool lu = IsUnsignedOperand(L), ru = IsUnsignedOperand(R);
        // A 32-bit unsigned operand makes the division unsigned (values of
        // 2^31 and more); narrower unsigned values are zero-extended and
        // divide correctly either way.
        unsignedDiv = (lu && ru) || (lu && OperandObjectSize(L) >= 4) || (ru && OperandObjectSize(R) >= 4);
      } else {
        // A value of an unsigned class (a literal above 0x7FFFFFFF) divides
        // unsigned, as the same divisor in a uint32 variable does.
        unsignedDiv = (IsUnsignedOperand(L) && R.value > 0) || IsUnsignedValue(R);
      }
      if (!loadPair()) return false;
      // Both instructions divide the 64-bit EDX:EAX, so EDX must first extend EAX, with zeros for
      // DIV and with copies of the sign for IDIV. A leftover EDX would give a wrong quotient or a
      // divide fault. A zero divisor is not tested here and faults when the program runs.
      if (unsignedDiv) {
        if (!EmitRR(XOR, XREG_EDX, XREG_EDX) || !EmitR(DIV, XREG_ECX)) return false;
      } else {
        if (!Emit0(CDQ) || !EmitR(IDIV, XREG_ECX)) return false;
      }
      // One division yields both answers: operation 7 stores the quotient from EAX, operation 8
      // the remainder from EDX.
      return StoreRegister(L, e->op == 8);
    }
    case 13:
      if (form != 2) return Fail("address-of without an operand");
      // The address of a function or global is a relocated immediate, which LoadOperand32 knows
      // how to emit; the other operands get their address from LEA.
      if (R.mode == ZM_MODE_FUNC_ADDR) {
        if (!LoadOperand32(XREG_EAX, R, false)) return false;
      } else if (!LoadAddress(XREG_EAX, R)) {
        return false;
      }
      return store();
    case 14: case 15: {
      // Right shifts of unsigned operands are logical, of signed ones arithmetic.
      uint32_t code = e->op == 15 ? SHL : (IsUnsignedOperand(L) ? SHR : SAR);
      if (!load(XREG_EAX, L)) return false;
      if (form == 2) {
        if (!load(XREG_ECX, R) || !EmitRR(code, XREG_EAX, XREG_CL)) return false;
      } else if (form == 3) {
        if (!EmitRI(code, XREG_EAX, 1, R.value & 0xFF)) return false;
      } else {
        return Fail("shift without a count");
      }
      return store();
    }
    case 16:
      if (form != 2) return Fail("exchange without a second operand");
      // The old left value waits on the stack while EAX carries the right one. With left 1 and
      // right 2: push 1, store 2 on the left, pop 1, store it on the right.
      return load(XREG_EAX, L) && EmitR(PUSH, XREG_EAX) && load(XREG_EAX, R) && store() && EmitR(POP, XREG_EAX) &&
             StoreRegister(R, false);
    default:
      return Fail("unknown operation");
  }
}

bool CCodeGenerator::EmitBlockCopy(const CMountOperand& left, const CMountOperand& right) {
  int32_t n;
  int32_t rightSize = OperandObjectSize(right);
  // An array target limits the copy to the smaller of the two sizes: 10 bytes assigned from 6
  // copies 6. A right side of unknown size (0) leaves the left size in force. For other targets
  // the size of the left type decides alone.
  if (left.mode == ZM_MODE_OBJECT && left.blockSize > 0) {
    n = left.blockSize;
    if (rightSize > 0 && rightSize < n) n = rightSize;
  } else {
    n = OperandObjectSize(left);
  }
  if (n <= 0) return Fail("block copy of an empty object");
  // If the right operand has an index, computing its address borrows EAX, but LoadAddress restores
  // it, so the left address is still there for the copy.
  if (!ObjectAddress(*this, XREG_EAX, left) || !ObjectAddress(*this, XREG_ECX, right)) return false;
  int32_t words = n / 4;
  // The copy is unrolled through EDX, whole dwords first and the remaining bytes through DL: 7
  // bytes become one dword at offset 0 and single bytes at 4, 5 and 6. The code therefore grows
  // with the size of the object.
  for (int32_t k = 0; k < words; ++k) {
    if (!EmitRM(MOV, XREG_EDX, BaseDisp(XREG_ECX, 4 * k, 4, true)) || !EmitMR(MOV, BaseDisp(XREG_EAX, 4 * k, 4, true), XREG_EDX))
      return false;
  }
  for (int32_t j = 0; j < n % 4; ++j) {
    int32_t d = 4 * words + j;
    if (!EmitRM(MOV, XREG_DL, BaseDisp(XREG_ECX, d, 1, true)) || !EmitMR(MOV, BaseDisp(XREG_EAX, d, 1, true), XREG_DL))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Calls

// `sub esp, bytes`; the caller writes the area from its lowest byte next.
// When that byte could lie more than a page below the lowest touch, ESP itself
// is touched first and the area entered page by page, each page touched before
// the next.
bool CCodeGenerator::ReserveStack(int32_t bytes, int immSize) {
  if (StackMovePassesPage(stackUntouched_, bytes)) {
    // TEST reads the word at ESP and changes nothing but flags, which is enough to touch the page
    // without spoiling data or registers.
    if (!EmitMR(TEST, StackTop(4), XREG_ESP)) return false;
    // The last step takes what is left, so the steps add up to the request: 10000 bytes become
    // 4096, 4096 and 1808.
    for (int32_t left = bytes; left > 0; left -= kStackPage) {
      if (!EmitRI(SUB, XREG_ESP, 4, left < kStackPage ? left : kStackPage)) return false;
      if (!EmitMR(TEST, StackTop(4), XREG_ESP)) return false;
    }
  } else if (!EmitRI(SUB, XREG_ESP, immSize, bytes)) {
    return false;
  }
  // This holds because the caller writes the lowest byte of the area next; a caller that did not
  // would make the next page check too optimistic.
  stackUntouched_ = 0;
  return true;
}

// Copies n bytes from the address in EAX onto the stack, through CL, and returns the stack bytes
// used or -1 on failure. EAX must stay intact during the copy, which is why ECX does the carrying.
int32_t CCodeGenerator::PushStructValue(int32_t n) {
  // A short structure still takes a whole 4-byte slot, and the bytes above its end are left unset.
  if (n < 4) {
    if (!ReserveStack(4, 1)) return -1;
    for (int32_t i = 0; i < n; ++i)
      if (!EmitRM(MOV, XREG_CL, BaseDisp(XREG_EAX, i, 1)) || !EmitMR(MOV, StackTop(1, i), XREG_CL)) return -1;
    return 4;
  }
  if (n == 4) return EmitM(PUSH, BaseDisp(XREG_EAX, 0, 4)) ? 4 : -1;
  // The copy writes from the lowest byte up.
  int32_t m = (n + 3) / 4 * 4;
  if (!ReserveStack(m, 4)) return -1;
  for (int32_t i = 0; i < n; ++i)
    if (!EmitRM(MOV, XREG_CL, BaseDisp(XREG_EAX, i, 1, true)) || !EmitMR(MOV, StackTop(1, i, true), XREG_CL)) return -1;
  return m;
}

// Pushes one argument and returns the stack bytes it took, or -1 after a failure. GenerateCall
// adds these up, so the number must match what was really pushed. A null param marks an argument
// without a declared parameter.
int32_t CCodeGenerator::PushArgument(CParamsCallNode* arg, bool cStyle, CParamsNode* param) {
  uint32_t pc = param ? ClassOf(param->type) : 0;
  // FSTP both rounds ST0 to the parameter's width and pops it, so the x87 stack is left as it was
  // before the load.
  auto pushFpu = [&](int32_t n) -> int32_t {
    if (!ReserveStack(n, 1)) return -1;
    return EmitM(FSTP, StackTop(n)) ? n : -1;
  };
  if (arg->argKind == ZM_ARG_VALUE) {
    int32_t v = arg->operand.value;
    if (!param) return EmitI(PUSH, 4, v) ? 4 : -1;
    if (IsIntClass(pc) || pc == ZM_TC_ADDR) return EmitI(PUSH, 4, v) ? 4 : -1;
    // The stack grows downward, so the high half goes first and the low half ends at the lower
    // address, the order x86 uses in memory. For -5 this pushes 0xFFFFFFFF and then 0xFFFFFFFB.
    if (Is64Class(pc)) return EmitI(PUSH, 4, v < 0 ? -1 : 0) && EmitI(PUSH, 4, v) ? 8 : -1;
    // The integer is converted to a float of the parameter's width; pushing its bits unchanged
    // would pass a different number.
    if (pc == ZM_TC_FLOAT32 || pc == ZM_TC_FLOAT64)
      return LoadImmediateToFpu(v) ? pushFpu(pc == ZM_TC_FLOAT32 ? 4 : 8) : -1;
    Fail("a value cannot be passed for a parameter of this type");
    return -1;
  }
  const CMountOperand& q = arg->operand;
  if (q.mode == ZM_MODE_FUNC_ADDR) {
    if (q.symbol && (q.symbol->kind == ZM_SYM_LOCAL_VAR || q.symbol->kind == ZM_SYM_PARAM))
      return LoadAddress(XREG_EAX, q) && EmitR(PUSH, XREG_EAX) ? 4 : -1;
    if (!q.symbol) {
      Fail("address operand without symbol");
      return -1;
    }
    bool isFunc = q.symbol->kind == ZM_SYM_FUNCTION || q.symbol->kind == ZM_SYM_FUNCTION_DECL;
    return EmitI(PUSH, 4, isFunc ? 0 : q.byteOffset, q.symbol) ? 4 : -1;
  }
  if (q.mode == ZM_MODE_ADDRESS) return LoadAddress(XREG_EAX, q) && EmitR(PUSH, XREG_EAX) ? 4 : -1;
  uint32_t c = OperandClass(q);
  // These operands do not fit a 32-bit register or have no class, so their bytes are copied
  // unchanged. A float80 also takes this way and is not loaded onto the x87.
  if (IsBlockOperand(q) || Is64Class(c) || c == ZM_TC_FLOAT80 || c == 0) {
    int32_t size = OperandObjectSize(q);
    if (size <= 0) {
      Fail("argument of unknown size");
      return -1;
    }
    if (!ObjectAddress(*this, XREG_EAX, q)) return -1;
    return PushStructValue(size);
  }
  if (c == ZM_TC_FLOAT32 || c == ZM_TC_FLOAT64) {
    // A declared parameter takes the width the callee laid out; an argument
    // without parameter (variadic part of a C-style call) travels as float64.
    int32_t n = 8;
    if (param) n = pc == ZM_TC_FLOAT32 ? 4 : 8;
    return LoadToFpu(q) ? pushFpu(n) : -1;
  }
  (void)cStyle;
  // The value is extended to 32 bits before the push, so a narrow argument fills its whole 4-byte
  // slot.
  return LoadOperand32(XREG_EAX, q, true) && EmitR(PUSH, XREG_EAX) ? 4 : -1;
}

// Emits the argument pushes, the hidden result pointers, the call, the stack cleanup and the store
// of the first result, in that order. Both direct calls and calls through a variable find a
// CFunctionNode first, since it supplies the parameters, results and calling convention.
bool CCodeGenerator::GenerateCall(CSentenceNode* s) {
  CMountCall* k = s->call;
  if (!k) return Fail("call sentence without call");
  CFunctionNode* d = nullptr;
  const CMountOperand* via = nullptr;
  if (k->viaVariable) {
    via = k->calleeOperand;
    if (!via) return Fail("call through a variable without the variable");
    CClassDefine* t = via->mode == ZM_MODE_INDIRECT ? via->pointeeType : via->type;
    if (!t || t->classKind != ZM_CLASS_FUNCTION || !t->function) return Fail("call through a variable that is not of function type");
    d = t->function;
  } else {
    if (!k->callee || (k->callee->kind != ZM_SYM_FUNCTION && k->callee->kind != ZM_SYM_FUNCTION_DECL) ||
        !k->callee->function)
      return Fail("call of something that is not a function");
    d = k->callee->function;
  }
  const uint32_t conv = d->attributes & ZM_CALL_MASK;
  const bool cStyle = conv == ZM_CALL_C;

  std::vector<CParamsCallNode*> args;
  for (CTreeNode* a = k->args; a; a = a->nextSibling) args.push_back(static_cast<CParamsCallNode*>(a));
  std::vector<CParamsNode*> params;
  for (CTreeNode* p = d->params; p; p = p->nextSibling) {
    CParamsNode* pn = static_cast<CParamsNode*>(p);
    if (!pn->type) break;  // the variadic marker: the rest goes unpaired
    params.push_back(pn);
  }
  std::vector<CParamsCallNode*> receivers;
  for (CTreeNode* r = k->results; r; r = r->nextSibling) receivers.push_back(static_cast<CParamsCallNode*>(r));
  std::vector<CParamsNode*> results;
  for (CTreeNode* r = d->results; r; r = r->nextSibling) results.push_back(static_cast<CParamsNode*>(r));

  // Calls start at the frame's bottom; every argument leaves its lowest byte
  // written.
  int32_t count = 0;
  stackUntouched_ = frameUntouched_;
  // Arguments go from last to first, so the first ends at the lowest address. With three arguments
  // and two parameters, the third has no partner and is pushed first with a null param.
  for (size_t i = args.size(); i-- > 0;) {
    int32_t n = PushArgument(args[i], cStyle, i < params.size() ? params[i] : nullptr);
    if (n < 0) return Fail("argument that cannot be passed");
    count += n;
    // The push just wrote the word at ESP, so the next argument starts its page check from zero.
    stackUntouched_ = 0;
  }
  // Hidden result pointers, pushed so that the callee finds the first
  // result's pointer lowest, then the further results' pointers in order.
  if (!results.empty() && receivers.size() < results.size()) return Fail("call without a receiver for every result");
  // These pointers are not added to count, because count serves the C-style cleanup and this
  // branch belongs to another convention.
  if (conv == ZM_CALL_DEFAULT) {
    for (size_t i = results.size(); i-- > 1;) {
      if (receivers[i]->argKind != ZM_ARG_OPERAND) return Fail("result receiver is not a variable");
      if (!ObjectAddress(*this, XREG_EAX, receivers[i]->operand) || !EmitR(PUSH, XREG_EAX)) return false;
    }
  }
  // A first result above 8 bytes does not fit EDX:EAX, so the callee writes it through a pointer.
  // That pointer is pushed last and is counted, so the C-style cleanup removes it as well.
  if (!results.empty() && results[0]->size > 2 * kMachineWord) {
    if (receivers[0]->argKind != ZM_ARG_OPERAND) return Fail("result receiver is not a variable");
    if (!ObjectAddress(*this, XREG_EAX, receivers[0]->operand) || !EmitR(PUSH, XREG_EAX)) return false;
    count += 4;
  }
  // The call.
  if (!via) {
    if (!EmitJump(CALL, k->callee, s)) return false;
  } else if (via->mode == ZM_MODE_INDIRECT) {
    // Here the variable points at a place that holds the code address, so two loads are needed
    // before EAX can be called.
    if (!LoadOperand32(XREG_EAX, *via, true)) return false;
    CInsn* i = NewInsn(CALL, FORM_REG);
    if (!i) return false;
    i->state = 3;
    i->scope = s;
    i->ops.reg1 = XREG_EAX;
    if (!Append(i)) return false;
  } else {
    CRmOperand rm;
    // Without an index the call reads the code address straight from the variable's memory; with
    // one, the address of the element has to be computed in EAX first.
    if (via->indexSymbol) {
      if (!LoadAddress(XREG_EAX, *via)) return false;
      rm = BaseDisp(XREG_EAX, 0, 4);
    } else if (!BuildMemoryOperand(4, *via, rm)) {
      return false;
    }
    CInsn* i = NewInsn(CALL, FORM_MEM);
    if (!i) return false;
    i->state = 3;
    i->scope = s;
    i->ops.rm = rm;
    if (!Append(i)) return false;
  }
  // In a C-style call the caller removes the arguments. ADD on ESP leaves EAX, EDX and ST0 alone,
  // so the result is still there for the code below.
  if (cStyle) {
    CInsn* i = NewInsn(ADD, FORM_REG_IMM);
    if (!i) return false;
    i->state = 3;
    i->ops.reg1 = XREG_ESP;
    // A one-byte immediate is sign-extended, so 127 is the largest count it can hold; 128 would be
    // read as -128 and needs the 4-byte form.
    i->ops.imm.size = count <= 127 ? 1 : 4;
    i->ops.imm.value = static_cast<uint32_t>(count);
    if (!Append(i)) return false;
  }
  // The first result.
  if (results.empty()) return true;
  CParamsNode* r = results[0];
  CParamsCallNode* x = receivers[0];
  if (x->argKind != ZM_ARG_OPERAND) return Fail("result receiver is not a variable");
  uint32_t rc = ClassOf(r->type);
  if (rc == ZM_TC_FLOAT80) return Fail("float80 results are not supported");
  // The result arrives in ST0 and must be popped; StoreFpu does so and converts it when the
  // receiver is an integer.
  if (IsFloatClass(rc)) return StoreFpu(x->operand);
  if (r->size <= 4) {
    // A receiver with a register class is stored at its own width. Blocks get exactly r->size
    // bytes through ECX, which leaves the result in EAX undisturbed.
    if (LoadSize(OperandClass(x->operand)) > 0 && !IsBlockOperand(x->operand)) return StoreRegister(x->operand, false);
    return ObjectAddress(*this, XREG_ECX, x->operand) && StoreEaxBytes(*this, r->size, 0);
  }
  if (r->size <= 8) {
    if (!ObjectAddress(*this, XREG_ECX, x->operand) || !EmitMR(MOV, BaseDisp(XREG_ECX, 0, 4), XREG_EAX)) return false;
    // StoreEaxBytes works from EAX, so the upper part is moved there once the first dword is
    // saved. A 6-byte result stores 4 bytes from EAX and then 2 from the old EDX at offset 4.
    if (!EmitRR(MOV, XREG_EAX, XREG_EDX)) return false;
    return StoreEaxBytes(*this, r->size - 4, 4);
  }
  return true;  // written by the callee
}

// Copies `size` bytes from [ECX] to [EDX] through EAX and AL.
static bool CopyEcxToEdx(CCodeGenerator& g, int32_t size) {
  // EAX is used up by the copy while ECX and EDX keep their addresses, so a result already placed
  // in EAX would be lost.
  int32_t words = size / 4;
  for (int32_t k = 0; k < words; ++k)
    if (!g.EmitRM(MOV, XREG_EAX, CCodeGenerator::BaseDisp(XREG_ECX, 4 * k, 4, true)) ||
        !g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_EDX, 4 * k, 4, true), XREG_EAX))
      return false;
  for (int32_t j = 0; j < size % 4; ++j) {
    int32_t d = 4 * words + j;
    if (!g.EmitRM(MOV, XREG_AL, CCodeGenerator::BaseDisp(XREG_ECX, d, 1, true)) ||
        !g.EmitMR(MOV, CCodeGenerator::BaseDisp(XREG_EDX, d, 1, true), XREG_AL))
      return false;
  }
  return true;
}

// Places the returned values where GenerateCall expects them and then leaves the function. Without
// a value, a declared result or one of the handled conventions, no value is loaded and just the
// jump may remain.
bool CCodeGenerator::GenerateReturn(CSentenceNode* s) {
  CFunctionNode* f = function_;
  if (!f) return Fail("return outside a function");
  const uint32_t conv = f->attributes & ZM_CALL_MASK;
  CParamsCallNode* v = s->ref ? static_cast<CParamsCallNode*>(s->ref->node) : nullptr;
  CParamsNode* r = f->results;
  if (v && r && conv >= ZM_CALL_DEFAULT && conv <= ZM_CALL_STDCALL) {
    // Further results through their hidden pointers.
    if (conv == ZM_CALL_DEFAULT) {
      CTreeNode* vn = v->nextSibling;
      // Declared results and given values advance together, and the loop stops at the end of the
      // shorter list.
      for (CTreeNode* rn = r->nextSibling; rn && vn; rn = rn->nextSibling, vn = vn->nextSibling) {
        CParamsNode* rk = static_cast<CParamsNode*>(rn);
        CParamsCallNode* vk = static_cast<CParamsCallNode*>(vn);
        // The caller pushed this pointer like an argument, so it is found with the same EBP +
        // offset + 4 rule as a parameter.
        CRmOperand hidden = BaseDisp(XREG_EBP, rk->offset + 4, 4, true);
        uint32_t kc = ClassOf(rk->type);
        if (kc == ZM_TC_FLOAT80) return Fail("float80 results are not supported");
        if (IsFloatClass(kc)) {
          if (vk->argKind == ZM_ARG_VALUE ? !LoadImmediateToFpu(vk->operand.value) : !LoadToFpu(vk->operand)) return false;
          if (!EmitRM(MOV, XREG_EDX, hidden) || !EmitM(FSTP, BaseDisp(XREG_EDX, 0, kc == ZM_TC_FLOAT32 ? 4 : 8))) return false;
        } else if (rk->size > 4) {
          if (vk->argKind == ZM_ARG_VALUE) {
            // The value is widened to 8 bytes by its sign, so -1 writes 0xFFFFFFFF to both halves.
            if (!EmitRM(MOV, XREG_EDX, hidden) || !EmitMI(MOV, BaseDisp(XREG_EDX, 0, 4), 4, vk->operand.value) ||
                !EmitMI(MOV, BaseDisp(XREG_EDX, 4, 4), 4, vk->operand.value < 0 ? -1 : 0))
              return false;
          } else if (!EmitRM(MOV, XREG_EDX, hidden) || !ObjectAddress(*this, XREG_ECX, vk->operand) ||
                     !CopyEcxToEdx(*this, rk->size)) {
            return false;
          }
        } else {
          // A 3-byte result is handled in EAX like a 4-byte one; the difference comes at the store
          // below.
          int32_t size = rk->size <= 1 ? 1 : rk->size <= 2 ? 2 : 4;
          uint32_t w = AccumulatorOf(size, false);
          if (vk->argKind == ZM_ARG_VALUE) {
            if (!LoadImmediate(w, vk->operand.value)) return false;
          } else if (LoadSize(OperandClass(vk->operand)) > 0 && !IsBlockOperand(vk->operand)) {
            if (!LoadOperand32(XREG_EAX, vk->operand, true)) return false;
          } else if (!ObjectAddress(*this, XREG_ECX, vk->operand) || !LoadSmallBlock(*this, XREG_EAX, rk->size)) {
            return false;
          }
          if (!EmitRM(MOV, XREG_EDX, hidden)) return false;
          if (rk->size == 3) {
            // StoreEaxBytes expects the target in ECX. It writes 3 bytes here, where a dword store
            // would overwrite the byte after the caller's variable.
            if (!EmitRR(MOV, XREG_ECX, XREG_EDX) || !StoreEaxBytes(*this, 3, 0)) return false;
          } else if (!EmitMR(MOV, BaseDisp(XREG_EDX, 0, size), w)) {
            return false;
          }
        }
      }
    }
    // The first result last: the further results pass through EAX.
    auto firstResult = [&]() -> bool {
      // First result.
      uint32_t rc = ClassOf(r->type);
      if (rc == ZM_TC_FLOAT80) return Fail("float80 results are not supported");
      if (IsFloatClass(rc)) {
        if (v->argKind == ZM_ARG_VALUE ? !LoadImmediateToFpu(v->operand.value) : !LoadToFpu(v->operand)) return false;
      } else if (r->size <= 4) {
        if (v->argKind == ZM_ARG_VALUE) {
          if (!EmitRI(MOV, XREG_EAX, 4, v->operand.value)) return false;
        } else if (LoadSize(OperandClass(v->operand)) > 0 && !IsBlockOperand(v->operand)) {
          if (!LoadOperand32(XREG_EAX, v->operand, true)) return false;
        } else {
          if (!ObjectAddress(*this, XREG_ECX, v->operand) || !LoadSmallBlock(*this, XREG_EAX, r->size)) return false;
        }
      } else if (r->size <= 8) {
        if (v->argKind == ZM_ARG_VALUE) {
          // EDX receives the sign of the value, so -2 returns as 0xFFFFFFFE in EAX and 0xFFFFFFFF
          // in EDX.
          if (!EmitRI(MOV, XREG_EAX, 4, v->operand.value) ||
              !EmitRI(MOV, XREG_EDX, 4, v->operand.value < 0 ? -1 : 0))
            return false;
        } else if (!ObjectAddress(*this, XREG_ECX, v->operand) || !EmitRM(MOV, XREG_EAX, BaseDisp(XREG_ECX, 0, 4)) ||
                   !EmitRM(MOV, XREG_EDX, BaseDisp(XREG_ECX, 4, 4))) {
          return false;
        }
      } else {
        if (v->argKind != ZM_ARG_OPERAND) return Fail("a structure result cannot be a value");
        // The target pointer is loaded into EDX after the source address is in ECX, which is the
        // register pair CopyEcxToEdx works on.
        if (!ObjectAddress(*this, XREG_ECX, v->operand) || !EmitRM(MOV, XREG_EDX, BaseDisp(XREG_EBP, r->offset + 4, 4, true)) ||
            !CopyEcxToEdx(*this, r->size))
          return false;
      }

      return true;
    };
    if (!firstResult()) return false;
  }
  // The jump to the end label is left out when this return is already the last sentence, since
  // nothing remains to be skipped.
  if (FindLastSentence(s) != s) return EmitJump(JMP, endLabel_, s);
  return true;
}

// ---------------------------------------------------------------------------
// Floating point

bool CCodeGenerator::FloatMemoryOperand(const CMountOperand& op, CRmOperand& rm) {
  // Also accepts 64-bit integers, because FILD and FISTP use the same 8-byte memory form. For
  // pointers and indexed operands EAX is overwritten with the address, so callers keep their
  // pending values on the x87 stack.
  uint32_t c = OperandClass(op);
  int32_t size = c == ZM_TC_FLOAT32 ? 4 : c == ZM_TC_FLOAT64 ? 8 : Is64Class(c) ? 8 : 0;
  if (size == 0) return Fail(c == ZM_TC_FLOAT80 ? "float80 operands are not supported in expressions"
                                                : "operand is not a floating-point variable");
  if (op.mode == ZM_MODE_INDIRECT || op.indexSymbol) {
    if (!ObjectAddress(*this, XREG_EAX, op)) return false;
    rm = BaseDisp(XREG_EAX, 0, size);
    return true;
  }
  return BuildMemoryOperand(size, op, rm);
}

bool CCodeGenerator::LoadToFpu(const CMountOperand& op) {
  // An address is a whole number even when it points at a float, so it goes through the integer
  // load.
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR || !IsFloatClass(OperandClass(op)))
    return LoadIntegerToFpu(op);
  return LoadFloatToFpu(op);
}

bool CCodeGenerator::LoadFloatToFpu(const CMountOperand& op) {
  CRmOperand rm;
  return FloatMemoryOperand(op, rm) && EmitM(FLD, rm);
}

bool CCodeGenerator::LoadIntegerToFpu(const CMountOperand& op) {
  // FILD reads signed integers, so unsigned 32-bit values are pushed with a zero high half and
  // read as 8 bytes. 0xFFFFFFFF then loads as 4294967295, where a 4-byte FILD would give -1.
  auto fildQwordAndPop = [&]() { return EmitM(FILD, StackTop(8)) && EmitRI(ADD, XREG_ESP, 4, 8); };
  if (op.mode == ZM_MODE_FUNC_ADDR && op.symbol && op.symbol->kind != ZM_SYM_LOCAL_VAR &&
      op.symbol->kind != ZM_SYM_PARAM) {
    bool isFunc = op.symbol->kind == ZM_SYM_FUNCTION || op.symbol->kind == ZM_SYM_FUNCTION_DECL;
    return EmitI(PUSH, 4, 0) && EmitI(PUSH, 4, isFunc ? 0 : op.byteOffset, op.symbol) && fildQwordAndPop();
  }
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR)
    return LoadAddress(XREG_EAX, op) && EmitI(PUSH, 4, 0) && EmitR(PUSH, XREG_EAX) && fildQwordAndPop();
  uint32_t c = OperandClass(op);
  if (c == ZM_TC_INT64) {
    CRmOperand rm;
    return FloatMemoryOperand(op, rm) && EmitM(FILD, rm);
  }
  if (c == ZM_TC_UINT64) return Fail("uint64 operands are not supported in floating-point expressions");
  // A signed 32-bit variable already has the form FILD reads, so it needs neither a register nor
  // stack space.
  if (op.mode == ZM_MODE_OBJECT && !op.indexSymbol && c == ZM_TC_INT32) {
    CRmOperand rm;
    return BuildMemoryOperand(4, op, rm) && EmitM(FILD, rm);
  }
  if (!LoadOperand32(XREG_EAX, op, true)) return false;
  if (c == ZM_TC_UINT32 || c == ZM_TC_ADDR) return EmitI(PUSH, 4, 0) && EmitR(PUSH, XREG_EAX) && fildQwordAndPop();
  // What arrives here is signed or narrower than 32 bits. UINT8 and UINT16 were extended with
  // zeros and stay non-negative, so the signed 4-byte form reads them correctly.
  return EmitR(PUSH, XREG_EAX) && EmitM(FILD, StackTop(4)) && EmitRI(ADD, XREG_ESP, 4, 4);
}

bool CCodeGenerator::LoadImmediateToFpu(int32_t value) {
  return EmitI(PUSH, 4, value) && EmitM(FILD, StackTop(4)) && EmitRI(ADD, XREG_ESP, 4, 4);
}

bool CCodeGenerator::StoreFpu(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return Fail("assignment to an address");
  if (!IsFloatClass(OperandClass(op))) return StoreFpuToInteger(op);
  return StoreFpuToFloat(op);
}

bool CCodeGenerator::StoreFpuToFloat(const CMountOperand& op) {
  CRmOperand rm;
  return FloatMemoryOperand(op, rm) && EmitM(FSTP, rm);
}

bool CCodeGenerator::ConvertFpuTruncating(uint32_t reg) {
  // Pops ST0 into reg, rounding toward zero, so 2.9 gives 2. EAX is used on the way, but ECX is
  // preserved, and StoreFpuToInteger relies on that to keep the target address there.
  int size = GetRegisterSize(reg);
  // The old control word is kept at ESP+8 and the changed one at ESP+4; 0x0C00 sets both rounding
  // bits, which selects truncation. For a 32-bit register the result is stored as 8 bytes, so
  // 3000000000 fits although it exceeds the signed 32-bit range. That store overlaps ESP+4, which
  // has been used by then, and stops short of ESP+8, from which the old mode is restored.
  return EmitRI(SUB, XREG_ESP, 4, 12) && EmitM(FNSTCW, StackTop(2, 8)) && EmitRM(MOVZX, XREG_EAX, StackTop(2, 8)) &&
         EmitRI(OR, XREG_EAX, 4, 0x0C00) && EmitMR(MOV, StackTop(4, 4), XREG_EAX) && EmitM(FLDCW, StackTop(2, 4)) &&
         EmitM(FISTP, StackTop(size == 4 ? 8 : 4)) && EmitM(FLDCW, StackTop(2, 8)) &&
         EmitRM(MOV, reg, StackTop(size)) && EmitRI(ADD, XREG_ESP, 4, 12);
}

bool CCodeGenerator::StoreFpuToInteger(const CMountOperand& op) {
  uint32_t c = OperandClass(op);
  if (c == ZM_TC_INT64) {
    CRmOperand rm;
    return FloatMemoryOperand(op, rm) && EmitM(FISTP, rm);
  }
  int32_t size = LoadSize(c);
  if (size == 0) return Fail("floating-point value cannot be stored into an operand of this type");
  bool isUnsigned = c == ZM_TC_UINT8 || c == ZM_TC_UINT16 || c == ZM_TC_UINT32 || c == ZM_TC_ADDR;
  uint32_t reg = AccumulatorOf(size, false);
  if (op.mode == ZM_MODE_OBJECT && !op.indexSymbol) {
    CRmOperand rm;
    if (!BuildMemoryOperand(size, op, rm)) return false;
    if (isUnsigned) return ConvertFpuTruncating(reg) && EmitMR(MOV, rm, reg);
    // FISTP has no 1-byte form, so the integer passes through a stack slot and AL. The wider
    // signed types are stored directly below.
    if (c == ZM_TC_INT8)
      return EmitI(PUSH, 4, 0) && EmitM(FISTP, StackTop(4)) && EmitR(POP, XREG_EAX) && EmitMR(MOV, rm, XREG_AL);
    return EmitM(FISTP, rm);
  }
  // The address is held in ECX across the conversion; both ways of converting work through EAX and
  // the stack and do not touch it.
  if (!ObjectAddress(*this, XREG_ECX, op)) return false;
  if (isUnsigned) {
    if (!ConvertFpuTruncating(reg)) return false;
  } else if (!EmitI(PUSH, 4, 0) || !EmitM(FISTP, StackTop(4)) || !EmitR(POP, XREG_EAX)) {
    return false;
  }
  return EmitMR(MOV, BaseDisp(XREG_ECX, 0, size), reg);
}

bool CCodeGenerator::EmitFloatExpression(CMountExpr* e) {
  const CMountOperand& L = e->left;
  const CMountOperand& R = e->right;
  CRmOperand rm;
  switch (e->op) {
    case 1:
      if (e->form == 2) return LoadToFpu(R) && StoreFpu(L);
      if (e->form == 3) return LoadImmediateToFpu(R.value) && StoreFpu(L);
      return Fail("assignment without a right operand");
    case 2: case 4: case 6: case 7: {
      uint32_t op = e->op == 2 ? FADD : e->op == 4 ? FSUB : e->op == 6 ? FMUL : FDIV;
      // When the right operand is loaded first, the left one is in memory and the reversed form is
      // needed to keep the order. For 5 - 3, ST0 holds 3 and FSUBR with 5 in memory gives 2, where
      // FSUB would give -2.
      uint32_t reversed = op == FSUB ? FSUBR : op == FDIV ? FDIVR : op;
      if (e->form == 2 && !IsFloatOperand(L)) {
        if (L.mode == ZM_MODE_ADDRESS || L.mode == ZM_MODE_FUNC_ADDR) return Fail("assignment to an address");
        // An integer left operand has to be converted, so it is the one in ST0 and the plain
        // instruction has the operands in order. The result is converted back to the integer type.
        return LoadIntegerToFpu(L) && FloatMemoryOperand(R, rm) && EmitM(op, rm) && StoreFpuToInteger(L);
      }
      if (e->form == 2) {
        if (!LoadToFpu(R) || !FloatMemoryOperand(L, rm) || !EmitM(reversed, rm)) return false;
        return StoreFpuToFloat(L);
      }
      if (e->form == 3) {
        if (!LoadImmediateToFpu(R.value) || !FloatMemoryOperand(L, rm) || !EmitM(reversed, rm)) return false;
        return StoreFpuToFloat(L);
      }
      return Fail("operation with a missing operand");
    }
    case 3:
    case 5:
      // With 1 in ST0, FADD gives left + 1 and FSUBR gives left - 1.
      if (!Emit0(FLD1) || !FloatMemoryOperand(L, rm) || !EmitM(e->op == 3 ? FADD : FSUBR, rm)) return false;
      return StoreFpuToFloat(L);
    case 16:
      if (e->form != 2) return Fail("exchange without a second operand");
      // Both values are on the x87 stack before either variable is written. The right one lies on
      // top, so the first store puts it into the left variable, and the second puts the old left
      // value into the right one.
      return LoadFloatToFpu(L) && LoadFloatToFpu(R) && StoreFpuToFloat(L) && StoreFpuToFloat(R);
    default:
      return Fail("operation not defined on floating-point operands");
  }
}

uint32_t CCodeGenerator::EmitFloatCompare(CMountExpr* e) {
  // Operand and operand (form 3), operand and value (4), value and operand (5).
  const bool leftIsValue = e->form == 5, rightIsValue = e->form == 4;
  // The 1 sends the caller to the integer compare; it is distinct from 0, which reports a failure
  // or an operation outside the table.
  if (e->form != 3 && e->form != 4 && e->form != 5) return 1;
  if (!(!leftIsValue && IsFloatOperand(e->left)) && !(!rightIsValue && IsFloatOperand(e->right))) return 1;
  // After FNSTSW, AH has bit 0x01 when left is greater, 0x40 when equal, and 0x01, 0x04 and 0x40
  // together when a NaN is involved. The parity jumps tell one set bit from none or two. For
  // "equal" with mask 0x44, equal leaves 0x40 and JNP is taken; unequal leaves 0 and a NaN leaves
  // 0x44, both even. With a NaN, the second entry (not equal) is the one whose jump is taken.
  static const struct {
    uint8_t mask;
    uint32_t jump;
  } kTests[8] = {{0x44, JNP}, {0x44, JP}, {0x05, JNP}, {0x41, JE}, {0x41, JNP}, {0x01, JE}, {0x01, JE}, {0x41, JNP}};
  // Operations 17 to 24 map to the table in this order: equal, not equal, greater, less, greater
  // or equal, less or equal, not greater, not less.
  int idx = e->op - 17;
  if (idx < 0 || idx > 7) return 0;
  // The left side is loaded first, so the right one ends in ST0 and FCOMPP compares right with
  // left; the table is written for that order. FCOMPP pops both values and leaves the x87 stack as
  // it was.
  bool loaded = leftIsValue ? LoadImmediateToFpu(e->left.value) : LoadToFpu(e->left);
  loaded = loaded && (rightIsValue ? LoadImmediateToFpu(e->right.value) : LoadToFpu(e->right));
  if (!loaded || !Emit0(FCOMPP) || !EmitR(FNSTSW, XREG_AX) || !EmitRI(TEST, XREG_AH, 1, kTests[idx].mask)) return 0;
  return kTests[idx].jump;
}
