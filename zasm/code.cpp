/*
 * Parses code blocks into functions and nested sentences, then turns each instruction sentence
 * into an encoded instruction. GenerateInstruction first tries fixed token patterns, then
 * classifies operands and matches their shapes, with CEvaluator reading the expressions. An
 * operand naming a label or function not placed yet is marked and resolved later, by FinishCode
 * when its target is known or else by FixUpBranches. The token list's cursor, the context's bit
 * mode and its open scopes are shared state that helpers move, so callers save, set or restore
 * them around a call.
 */
#include "zasm/code.h"
#include "zasm/codegen.h"
#include "x86/insn.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <new>
#include <vector>

#include "x86/encoder.h"
#include "zasm/insn_forms.h"
#include "zasm/context.h"
#include "zasm/data.h"
#include "zasm/messages.h"
#include "zasm/types.h"

namespace zasmgen {

constexpr int32_t kEnd = zasm::kEndOfStatement;
constexpr int32_t kColon = 8238;
constexpr int32_t kComma = zasm::kComma;
constexpr int32_t kLParen = 8306, kRParen = 8307, kLBracket = 8304, kRBracket = 8305;
constexpr int32_t kAmp = 8227, kBar = 8228;
constexpr int32_t kFunctionWord = 8256, kEntryWord = 8240;
constexpr int32_t kLabelWord = 8313;
constexpr int32_t kCodeClose = 8295;

// Instruction codes the generator uses.
constexpr uint32_t kPush = 0x4000024B, kPop = 0x40000241, kMov = 0x40000192, kAdd = 0x40000006;
constexpr uint32_t kLeave = 0x40000168, kRet = 0x4000026D, kCall = 0x40000020, kJmp = 0x40000141;

// Resolution marks of an instruction.
constexpr int32_t kResolved = 1, kResolveAgain = 2, kGenerated = 3;

CAsmContext& Ctx() { return GetAsmContext(); }
bool IsEnd(const CLexWord* t) { return !t || t->code == kEnd; }
void SkipLine(CLexWordList& list) { list.FindCode(kEnd, false); }
bool IsRegister(int32_t c) { return (uint32_t)c >= 0x10000001u && (uint32_t)c <= 0x1FFEFFFFu; }
bool IsInsnWord(int32_t c) { return (uint32_t)c >= 0x40000001u && (uint32_t)c <= 0x41FFFFFEu; }
bool IsOperator(int32_t c) { return c >= 8193 && c <= 8966 && c != kEnd; }
// The width of a symbol's field, a direct address and a branch: it stays 4 in 64-bit code, where
// MachineWord gives 8 for stack slots and indirect targets. Mixing the two up changes encodings in
// 64-bit code only.
int32_t Word() { return Ctx().bitMode == 16 ? 2 : 4; }
int32_t MachineWord() { return Ctx().bitMode == 16 ? 2 : Ctx().bitMode == 64 ? 8 : 4; }
// A near branch's displacement: rel16 in 16-bit code, rel32 in 32- and
// 64-bit code (no jump or call takes an eight-byte displacement).
int32_t BranchWord() { return Word(); }
bool IsGeneralRegister(uint32_t r) {
  uint32_t c = r >> 24;
  return (c >= 0x10 && c <= 0x16) || (c >= 0x18 && c <= 0x1B);
}

// The token of a list node, reclassified by the symbol it names.
CLexWord* TokenAt(CLexWordList& list, CLinkNode* node) {
  // Moves the list's cursor to the node as a side effect. Code that walks by nodes is not
  // disturbed, but a caller that relies on the cursor must set it again afterwards.
  if (!node) return nullptr;
  list.SetCursor(node);
  return GetToken(list);
}

CFunctionNode* FunctionOf(CAsmSymbol* s) {
  return s && (s->kind == zasmsym::kFunction || s->kind == zasmsym::kDeclaredFunction)
             ? static_cast<CFunctionNode*>(s->object)
             : nullptr;
}

// --- Symbol references ---------------------------------------------------------

// The `:` indices of a declaration with dimensions, then a `.member` chain,
// read from the node after the name. `offset` receives the index and member
// offsets, `size` the size of what is referenced (0 for a whole array),
// `after` the node after the reference. 0 or a message code.
int32_t ReadReferenceTail(CLexWordList& list, CLinkNode* node, CLinkNode* limit, const CClassDefine::CVar& decl,
                          int32_t& offset, int32_t& size, CLinkNode*& after,
                          const CClassDefine::CVar** last) {
  // Each turn of the loop handles one declaration: first its indices, then, if a dot follows, the
  // member that becomes the next declaration. The offset is summed in 64 bits and narrowed once at
  // the end. The message codes start as those for the variable itself and change to the member's
  // codes after the first dot.
  const CClassDefine::CVar* current = &decl;
  int64_t off = 0;
  int32_t indexError = 50, rangeError = 51;
  for (;;) {
    const CClassDefine* type = current->type;
    int32_t elementSize = type ? type->size : 0;
    std::vector<int32_t> dims;
    // The stack's top is the innermost count, so inserting at the front leaves dims outermost
    // first, in the order in which the indices are written.
    for (CIntNode* n = current->dimensions.GetTop(); n; n = n->next) dims.insert(dims.begin(), n->value);
    int used = 0;
    int64_t linear = 0;
    while (node != limit && node && used < static_cast<int>(dims.size())) {
      CLexWord* t = TokenAt(list, node);
      if (!t || t->code != kColon) break;
      CLexWord* n = node->next && node->next != limit ? TokenAt(list, node->next) : nullptr;
      uint32_t v = 0;
      bool overflow = false;
      if (!n || n->code != zasm::kDecimalNumber || !ZasmNumberValue(n, v, &overflow) || overflow) return indexError;
      int64_t stride = 1;
      // The stride of an index is the product of the dimensions to its right. With dimensions 2
      // and 3, the indices :1:2 give 1*3 + 2 = 5, and with four-byte elements the byte offset is
      // 20.
      for (size_t k = static_cast<size_t>(used) + 1; k < dims.size(); ++k) stride *= dims[k];
      linear += static_cast<int64_t>(v) * stride;
      ++used;
      node = node->next->next;
    }
    // The check is made on the linear index: with dimensions 2 and 3 there are 6 elements, so :2
    // gives 2*3 = 6 and is refused. Without an index there is nothing to check.
    if (used > 0 && linear >= current->ElementCount()) return rangeError;
    off += linear * elementSize;
    // Size 0 is the mark of a whole array named without an index. SizeOf turns it into the full
    // size, while ResolveMemory passes it on as a memory operand without a size.
    size = dims.empty() || used > 0 ? elementSize : 0;
    CLexWord* dot = node && node != limit ? TokenAt(list, node) : nullptr;
    if (!dot || dot->code != zasm::kDot) break;
    CLexWord* name = node->next && node->next != limit ? TokenAt(list, node->next) : nullptr;
    const CClassDefine::CVar* member = name && type ? type->FindMember(name->text) : nullptr;
    // An offset still at -1 means the type has not been laid out, so such a member is refused like
    // one that does not exist; adding the -1 would shift the address by a byte.
    if (!member || member->offset < 0) return 104;
    off += member->offset;
    current = member;
    indexError = 105;
    rangeError = 106;
    node = node->next->next;
  }
  if (off > INT32_MAX) return 51;
  offset = static_cast<int32_t>(off);
  after = node;
  if (last) *last = current;
  return 0;
}

// A named constant gets nullptr here although its symbol has an object, so callers that accept
// constants test for kConstant themselves. A symbol whose declaration left no record gets nullptr
// too.
const CClassDefine::CVar* DeclOf(CAsmSymbol* s) {
  if (!s || !s->object) return nullptr;
  if (s->kind == zasmsym::kParameter) return &static_cast<CParamsNode*>(s->object)->decl;
  if (s->kind == zasmsym::kGlobalVariable || s->kind == zasmsym::kExternalVariable ||
      s->kind == zasmsym::kLocalVariable)
    return &static_cast<CVarDeclareNode*>(s->object)->decl;
  return nullptr;
}

// --- Expression evaluator ----------------------------------------------------

class CEvaluator {
 public:
  // The range is half open: end is the first node that does not belong to the expression, and may
  // be null. The memory flag admits the size and segment prefixes and the frame-relative addresses
  // of parameters and locals.
  CEvaluator(CLexWordList& list, CLinkNode* start, CLinkNode* end, bool memory)
      : m_list(list), m_pos(start), m_end(end), m_memory(memory) {}

  // Reads the optional prefixes, then one sum, and finally brings the register terms into the
  // shape ResolveMemory expects. The error field carries the outcome: 0 for success, a positive
  // message code, or -1 for a label or function whose place is not known yet.
  CExprOperand Run() {
    CExprOperand r;
    if (m_memory) {
      // Size prefix "type |" and segment prefix "seg :".
      CLexWord* t = Peek();
      if (t && t->code == zasm::kTypeName) {
        CClassDefine* type = FindType(t);
        int32_t size = type ? type->size : 0;
        static const int32_t kSizes[] = {1, 2, 4, 8, 10, 14, 16, 28, 94, 108, 512};
        bool ok = false;
        for (int32_t s : kSizes) ok = ok || s == size;
        if (!ok) return Fail(r, 113);
        Advance();
        if (!Peek() || Peek()->code != kBar) return Fail(r, 114);
        Advance();
        // A float type's size is stored negative, so that the operand forms can tell a four-byte
        // float (-4) from a four-byte integer (4).
        r.size = CAsmContext::IsFloatType(type) ? -size : size;
        t = Peek();
      }
      if (t && (uint32_t)t->code >= 0x1A000001u && (uint32_t)t->code <= 0x1AFEFFFFu) {
        Advance();
        if (!Peek() || Peek()->code != kColon) return Fail(r, 112);
        Advance();
        // The token pointer t still refers to the segment register although the position has moved
        // past the colon.
        r.segment = (uint32_t)t->code;
      }
    }
    CExprOperand v = Additive();
    // Additive starts from a fresh operand, so the prefixes read above are copied in before the
    // error test and the other checks.
    v.segment = r.segment;
    v.size = r.size;
    if (v.error) return v;
    // Additive stops at the first token it cannot use; if that is not the end of the range,
    // something is left over and the whole expression is refused.
    if (m_pos != m_end) return Fail(v, 110);
    if (m_memory) {
      if (v.mul1 < 0 || v.mul2 < 0) return Fail(v, 132);
      if (v.mul1 >= 2 && v.mul2 >= 2) return Fail(v, 130);
      // An address can scale one register, and that one must be the first. In [eax + ebx*4] the
      // multipliers arrive as 1 and 4, so the swap makes ebx*4 the first term and eax the second.
      // After this the second multiplier is 0 or 1.
      if (v.mul1 == 1 && v.mul2 > 1) {
        std::swap(v.mul1, v.mul2);
        std::swap(v.reg1, v.reg2);
      }
      // Cancelling can empty the first term: eax + ebx - eax leaves multipliers 0 and 1. Moving
      // the second term down keeps the rule that a lone register stands in the first place, where
      // ResolveMemory looks for it.
      if (v.mul1 == 0 && v.mul2 != 0) {
        v.mul1 = v.mul2;
        v.reg1 = v.reg2;
        v.mul2 = 0;
        v.reg2 = 0;
      }
      if (v.mul1 != 0 && v.mul1 != 1 && v.mul1 != 2 && v.mul1 != 4 && v.mul1 != 8) return Fail(v, 131);
    }
    // Labels are counted with their signs. A single label gives 1, an address in the code section;
    // the difference of two gives 0, a plain number; a sum of two labels has no meaning as an
    // address and is refused.
    if (v.labels != 0 && v.labels != 1) return Fail(v, 117);
    return v;
  }

 private:
  static CExprOperand Fail(CExprOperand v, int32_t code) {
    v.error = code;
    return v;
  }
  // Sets the list's cursor on each call, so the parser's place is m_pos alone and a helper may
  // move the cursor freely in between. At the end of the range it gives nullptr, which callers
  // treat as no further token.
  CLexWord* Peek() { return m_pos == m_end ? nullptr : TokenAt(m_list, m_pos); }
  void Advance() {
    if (m_pos != m_end && m_pos) m_pos = m_pos->next;
  }

  // Folds terms from left to right, so 9 - 4 - 2 is (9 - 4) - 2 = 3. An error in either operand
  // ends the loop at once and is handed up unchanged, including the -1 of an unplaced name.
  CExprOperand Additive() {
    CExprOperand a = Multiplicative();
    while (!a.error) {
      CLexWord* t = Peek();
      if (!t || (t->code != zasm::kPlus && t->code != zasm::kMinus)) break;
      Advance();
      CExprOperand b = Multiplicative();
      if (b.error) return b;
      a = Combine(a, b, t->code);
    }
    return a;
  }

  // The bitwise & and | bind here as tightly as * and /, not more loosely as in C: 1 + 6 & 3 is 1
  // + (6 & 3) = 3. An & at the start of a term is the address operator instead and is read by
  // Primary.
  CExprOperand Multiplicative() {
    CExprOperand a = Primary(false);
    while (!a.error) {
      CLexWord* t = Peek();
      if (!t || (t->code != 8225 && t->code != 8226 && t->code != kAmp && t->code != kBar && t->code != 8273)) break;
      Advance();
      CExprOperand b = Primary(false);
      if (b.error) return b;
      a = Combine(a, b, t->code);
    }
    return a;
  }

  // A term for a register already present is added to its multiplier, so eax + eax becomes eax*2.
  // Otherwise it takes the first free place, where free means multiplier 0. A third different
  // register finds none and the result is false. Matching is tried before placing, so that one
  // register does not occupy both places.
  static bool MergeTerm(CExprOperand& r, uint32_t reg, int32_t mul) {
    if (mul == 0) return true;
    if (r.mul1 != 0 && r.reg1 == reg) {
      r.mul1 += mul;
      return true;
    }
    if (r.mul2 != 0 && r.reg2 == reg) {
      r.mul2 += mul;
      return true;
    }
    if (r.mul1 == 0) {
      r.reg1 = reg;
      r.mul1 = mul;
      return true;
    }
    if (r.mul2 == 0) {
      r.reg2 = reg;
      r.mul2 = mul;
      return true;
    }
    return false;
  }

  static bool HasTerms(const CExprOperand& v) { return v.mul1 != 0 || v.mul2 != 0; }
  // Keeps the low 32 bits, going through the unsigned type because signed overflow would be
  // undefined: 0x7FFFFFFF + 1 becomes the most negative 32-bit value.
  static int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

  static int64_t Wrap64(uint64_t v) { return static_cast<int64_t>(v); }

  // The 64-bit value of a op b beside the 32-bit one (ZasmIsNumber leaves).
  static void CombineWide(CExprOperand& r, const CExprOperand& a, const CExprOperand& b, int32_t op) {
    // The sums and products are done on the unsigned copies, where wrapping is defined. The lost
    // mark is passed on from either operand, so once a subexpression has no usable 64-bit value
    // the whole expression has none.
    const int64_t x = a.Wide(), y = b.Wide();
    const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    r.wideLost = a.wideLost || b.wideLost;
    r.wideSet = true;
    switch (op) {
      case zasm::kPlus: r.wide = Wrap64(ux + uy); break;
      case zasm::kMinus: r.wide = Wrap64(ux - uy); break;
      case 8225: r.wide = Wrap64(ux * uy); break;
      case kAmp: r.wide = x & y; break;
      case kBar: r.wide = x | y; break;
      default:  // / and %, truncating toward zero
        if (y == 0) {
          // CombineNarrow has already refused a 32-bit divisor of zero, but the two values can
          // differ. A 64-bit zero here loses the wide value without making the expression an
          // error.
          r.wideLost = true;
          r.wide = 0;
        } else if (y == -1) {
          // Division by -1 is done as a negation, because the most negative 64-bit value divided
          // by -1 does not fit and can trap. The remainder of a division by -1 is 0.
          r.wide = op == 8226 ? Wrap64(0 - ux) : 0;
        } else {
          r.wide = op == 8226 ? x / y : x % y;
        }
        break;
    }
  }

  // The 32-bit calculation decides whether the operation is allowed; the 64-bit value is added
  // only to a successful result, so messages come from one place.
  CExprOperand Combine(const CExprOperand& a, const CExprOperand& b, int32_t op) {
    CExprOperand r = CombineNarrow(a, b, op);
    if (!r.error) CombineWide(r, a, b, op);
    return r;
  }

  CExprOperand CombineNarrow(const CExprOperand& a, const CExprOperand& b, int32_t op) {
    CExprOperand r;
    if (op == zasm::kPlus || op == zasm::kMinus) {
      int32_t sign = op == zasm::kPlus ? 1 : -1;
      r = a;
      // Subtraction negates the multipliers of the right side, so a register can cancel. The sums
      // may pass through negative multipliers on the way; Run refuses those that remain in a
      // memory operand.
      if (!MergeTerm(r, b.reg1, sign * b.mul1) || !MergeTerm(r, b.reg2, sign * b.mul2)) return Fail(r, 123);
      r.constant = Wrap(static_cast<int64_t>(a.constant) + sign * static_cast<int64_t>(b.constant));
      if (b.symbol) {
        // A symbol's address is known only to the linker, and one field takes one symbol: it can
        // be added to a number or a register, but neither subtracted nor joined with a different
        // symbol.
        if (op == zasm::kMinus || (r.symbol && r.symbol != b.symbol)) return Fail(r, 121);
        r.symbol = b.symbol;
      }
      // A label's constant is its offset in the code. For labels at 48 and 16, the difference has
      // the constant 32 and the count 1 - 1 = 0, which makes it an ordinary number.
      r.labels = a.labels + sign * b.labels;
      return r;
    }
    // Past this point the operation is not a sum or difference. The place of a symbol or label may
    // still move with its section, so scaling or masking it would give no relocatable value.
    if (a.symbol || b.symbol || a.labels || b.labels) return Fail(r, 117);
    switch (op) {
      case 8225:  // *
        if (HasTerms(a) && HasTerms(b)) return Fail(r, 124);
        // Multiplying scales the registers together with the constant: (eax + 4) * 2 gives eax*2
        // and the constant 8. One side has to be free of registers, which the test above has made
        // sure of.
        if (HasTerms(a)) {
          r = a;
          r.mul1 = Wrap(static_cast<int64_t>(a.mul1) * b.constant);
          r.mul2 = Wrap(static_cast<int64_t>(a.mul2) * b.constant);
        } else if (HasTerms(b)) {
          r = b;
          r.mul1 = Wrap(static_cast<int64_t>(b.mul1) * a.constant);
          r.mul2 = Wrap(static_cast<int64_t>(b.mul2) * a.constant);
        }
        r.constant = Wrap(static_cast<int64_t>(a.constant) * b.constant);
        return r;
      case 8226:  // /
        // The divisor must be a plain non-zero number. Division is applied to each part on its
        // own, so (eax*4 + 8) / 2 becomes eax*2 + 4; each quotient is truncated separately.
        if (HasTerms(b)) return Fail(r, 125);
        if (b.constant == 0) return Fail(r, 126);
        r = a;
        r.mul1 = Div(a.mul1, b.constant);
        r.mul2 = Div(a.mul2, b.constant);
        r.constant = Div(a.constant, b.constant);
        return r;
      case kAmp:
        if (HasTerms(a) || HasTerms(b)) return Fail(r, 127);
        r.constant = a.constant & b.constant;
        return r;
      case kBar:
        if (HasTerms(a) || HasTerms(b)) return Fail(r, 128);
        r.constant = a.constant | b.constant;
        return r;
      default:  // %
        if (HasTerms(a) || HasTerms(b)) return Fail(r, 129);
        if (b.constant == 0) return Fail(r, 126);
        // INT_MIN % -1 traps on the host; the wrapped result is 0.
        r.constant = b.constant == -1 ? 0 : a.constant % b.constant;
        return r;
    }
  }

  // Signed division truncating toward zero; INT_MIN / -1 wraps.
  static int32_t Div(int32_t a, int32_t b) { return b == -1 ? Wrap(-static_cast<int64_t>(a)) : a / b; }

  // The operand of the size-of operator at the cursor: its size in bytes,
  // or a message code negated.
  int32_t SizeOf() {
    // The result shares one integer with the error: sizes are returned as they are and message
    // codes negated, and Primary turns a negative result back into the message. Each accepted
    // operand is passed over before returning, so the expression goes on after it.
    CLexWord* t = Peek();
    if (!t) return -115;
    if (IsRegister(t->code)) {
      Advance();
      return GetRegisterSize(static_cast<uint32_t>(t->code));
    }
    if (t->code == zasm::kTypeName) {
      CClassDefine* type = FindType(t);
      if (!type) return -115;
      Advance();
      return type->size;
    }
    CAsmSymbol* s = Ctx().FindSymbol(t->text);
    // Tested before DeclOf, which knows no constants. A constant counts as one Word, the same size
    // ResolveMemory gives it as a memory operand.
    if (s && s->kind == zasmsym::kConstant) {
      Advance();
      return Word();
    }
    const CClassDefine::CVar* decl = DeclOf(s);
    if (!decl) return -115;
    // The position must be past the name here, since ReadReferenceTail starts at the node after
    // it.
    Advance();
    int32_t inner = 0, size = 0;
    CLinkNode* after = m_pos;
    const CClassDefine::CVar* last = nullptr;
    if (int32_t e = ReadReferenceTail(m_list, m_pos, m_end, *decl, inner, size, after, &last)) return -e;
    m_pos = after;
    // A whole array: its elements' size times their count.
    if (size == 0 && last && last->type) size = last->type->size * static_cast<int32_t>(last->ElementCount());
    return size;
  }

  // Parentheses and unary signs recurse; a nesting far deeper than any
  // real expression is refused ("out of memory", as for deep blocks)
  // before the stack runs out.
  static constexpr int kMaxNesting = 200;
  // Counts the depth up on construction and down on destruction, so that each of the many returns
  // of Primary leaves the counter balanced. The reference binds to the evaluator's own counter.
  struct CNest {
    explicit CNest(int& depth) : m_depth(++depth) {}
    ~CNest() { --m_depth; }
    int& m_depth;
  };

  // Reads one operand: a parenthesised sum, a number, a character, a register, a signed operand, a
  // size-of, an address or a name. The start is remembered so that an unplaced function or label
  // can put the position back and give -1, which asks for a later attempt and is not a message.
  CExprOperand Primary(bool inParens) {
    CExprOperand r;
    CLinkNode* begin = m_pos;
    CLexWord* t = Peek();
    if (!t) return Fail(r, 111);
    CNest nest(m_depth);
    if (m_depth > kMaxNesting) return Fail(r, 2);
    int32_t c = t->code;
    if (c == kLParen) {
      Advance();
      CLexWord* close = Peek();
      if (close && close->code == kRParen) return Fail(r, 122);
      CExprOperand v = Additive();
      if (v.error) return v;
      if (!Peek() || Peek()->code != kRParen) return Fail(v, 116);
      Advance();
      return v;
    }
    if (ZasmIsNumber(c)) {
      uint32_t value = 0;
      bool overflow = false;
      ZasmNumberValue(t, value, &overflow);
      if (overflow) return Fail(r, 117);
      r.constant = static_cast<int32_t>(value);
      // The wide value is the literal without its sign reinterpreted: 0xFFFFFFFF has the constant
      // -1 but the wide value 4294967295. That difference is what WideImmediateFits later depends
      // on.
      r.wide = value;
      r.wideSet = true;
      Advance();
      return r;
    }
    if (c == zasm::kCharLiteral || c == zasm::kWideCharLiteral) {
      r.constant = t->text.IsEmpty() ? 0 : static_cast<int32_t>(t->text.GetAt(0));
      Advance();
      return r;
    }
    if (IsRegister(c)) {
      r.reg1 = static_cast<uint32_t>(c);
      r.mul1 = 1;
      Advance();
      return r;
    }
    // A unary sign applies to the next primary only, so -2 + 3 is (-2) + 3 = 1. Registers, symbols
    // and labels are refused after it; a register is subtracted with the binary minus, which goes
    // through MergeTerm.
    if (c == zasm::kMinus || c == zasm::kPlus || c == 8274 || c == 8212) {
      Advance();
      CExprOperand v = Primary(inParens);
      if (v.error) return v;
      if (v.mul1 != 0 || v.mul2 != 0 || v.symbol || v.labels) return Fail(v, 117);
      // Taken before the constant is overwritten, so that the 32-bit and the 64-bit result both
      // start from the same operand.
      const int64_t w = v.Wide();
      if (c == zasm::kMinus) v.constant = Wrap(-static_cast<int64_t>(v.constant));
      else if (c == 8274) v.constant = v.constant == 0 ? 1 : 0;
      else if (c == 8212) v.constant = ~v.constant;
      v.wide = c == zasm::kMinus ? Wrap64(0 - static_cast<uint64_t>(w)) : c == 8274 ? (w == 0 ? 1 : 0)
               : c == 8212                 ? ~w
                                           : w;
      v.wideSet = true;
      return v;
    }
    if (c == 8262) {  // ° size-of
      Advance();
      int32_t size = SizeOf();
      if (size < 0) return Fail(r, -size);
      r.constant = size;
      return r;
    }
    if (c == kAmp) {
      Advance();
      CLexWord* n = Peek();
      // After the & the name is looked up by its text, whatever the token's own class is. The
      // symbol's kind then decides the result: a frame address for parameters and locals, a symbol
      // with an addend for globals and constants, a plain number for a type.
      CAsmSymbol* s = n ? Ctx().FindSymbol(n->text) : nullptr;
      if (!s) return Fail(r, 118);
      Advance();
      int32_t inner = 0;
      // A type name stands for its layout: a member chain after it gives the
      // member's offset.
      CClassDefine::CVar typeRef;
      const CClassDefine::CVar* decl = DeclOf(s);
      if (!decl && s->kind == zasmsym::kType && s->object) {
        // The temporary record has no dimensions, so ReadReferenceTail goes straight to the member
        // chain. For a member 8 bytes into the type the result is the number 8, with no symbol.
        typeRef.type = static_cast<CClassDefine*>(s->object);
        decl = &typeRef;
      }
      if (decl) {
        int32_t size = 0;
        CLinkNode* after = m_pos;
        if (int32_t e = ReadReferenceTail(m_list, m_pos, m_end, *decl, inner, size, after)) return Fail(r, e);
        m_pos = after;
      }
      r.constant = inner;
      switch (s->kind) {
        case zasmsym::kParameter: {
          // A parameter's address depends on the frame register at run time, so it exists only
          // inside brackets; as an immediate it would have no fixed value.
          if (!m_memory) return Fail(r, 120);
          auto* p = static_cast<CParamsNode*>(s->object);
          r.reg1 = static_cast<uint32_t>(GetStackPointerRegister(false));
          r.mul1 = 1;
          // The same sum as in ResolveMemory, so [&p] and p name the same place: for a record
          // offset of 8 and a member offset of 0 in 32-bit code the displacement is 8 + 0 + 4 =
          // 12. The two must be changed together.
          r.constant = p->decl.offset + inner + MachineWord();
          return r;
        }
        case zasmsym::kLocalVariable: {
          // A local of size z at frame offset o lies below the frame pointer.
          if (!m_memory) return Fail(r, 119);
          auto* v = static_cast<CVarDeclareNode*>(s->object);
          // A local whose declaration failed (reported there) has no record.
          if (!v) return Fail(r, 118);
          r.reg1 = static_cast<uint32_t>(GetStackPointerRegister(false));
          r.mul1 = 1;
          // A local at frame offset 4 with 8 bytes of data starts at -12; a member 4 bytes into it
          // lies at 4 - 4 - 8 = -8. ResolveMemory computes the same displacement for a local named
          // without brackets.
          r.constant = Wrap(static_cast<int64_t>(inner) - v->decl.offset - v->dataSize);
          return r;
        }
        case zasmsym::kType:
          return r;
        case zasmsym::kGlobalVariable:
        case zasmsym::kExternalVariable:
        case zasmsym::kConstant:
          r.symbol = s;
          return r;
        default:
          return Fail(r, 118);
      }
    }
    if (c == 4213 || c == 4214) {  // a function or a declared function
      auto* fs = static_cast<CAsmFunctionSymbol*>(Ctx().FindSymbol(t->text));
      // With several overloads the bare name does not say which function is meant, so it is
      // refused instead of taking the first.
      if (!fs || fs->nextOverload) return Fail(r, 89);
      CFunctionNode* fn = FunctionOf(fs);
      // A function of this source has codeOffset below 0 until it is coded. The position goes back
      // to the start and -1 asks for another attempt. A function that is merely declared has no
      // offset here and is used through its symbol at once.
      if (fs->kind == zasmsym::kFunction && fn && fn->codeOffset < 0) {
        m_pos = begin;
        return Fail(r, -1);
      }
      r.symbol = fs;
      Advance();
      return r;
    }
    if (c == 4219) {  // a label
      CAsmSymbol* s = Ctx().FindSymbol(t->text);
      // A label's object pointer holds an integer, not an address: ParseBlock sets it to -1, and a
      // value of 0 or more is the label's code offset. A missing symbol is treated like a label
      // not yet placed.
      intptr_t offset = s ? reinterpret_cast<intptr_t>(s->object) : -1;
      if (offset < 0) {
        m_pos = begin;
        return Fail(r, -1);
      }
      r.constant = static_cast<int32_t>(offset);
      // The count marks the constant as an offset in the code section, so that ResolveImmediate
      // and ResolveMemory attach the section's symbol to it.
      r.labels = 1;
      Advance();
      return r;
    }
    if (c == 4211 || c == 4215 || c == 4216 || c == 4218) {
      // A variable's name in an expression: its address (memory mode) or a
      // constant's value.
      CAsmSymbol* s = Ctx().FindSymbol(t->text);
      Advance();
      // Only a constant has a value the assembler can use in an expression. Another variable has
      // to be written with & for its address, and gets message 118 here.
      if (s && s->kind == zasmsym::kConstant && s->object) {
        r.constant = static_cast<int32_t>(static_cast<CVarDeclareNode*>(s->object)->value);
        return r;
      }
      return Fail(r, 118);
    }
    if (c == kRParen) return Fail(r, inParens ? 122 : 116);
    return Fail(r, 110);
  }

  CLexWordList& m_list;
  CLinkNode* m_pos;
  CLinkNode* m_end;
  bool m_memory;
  int m_depth = 0;
};

}  // namespace zasmgen

// --- Operands -----------------------------------------------------------------

namespace zasmgen {

// Tells ClassifyOperand where an expression ends. The codes of *, /, & and | lie in the gap
// between the listed ranges, so they stay inside an expression. An instruction word or a register
// also ends it, which is why a size-of has to step over its operand first.
bool IsTerminator(int32_t c) {
  if (c == kComma || c == 8234 || c == 8259 || c == 8260) return true;
  if ((c >= 8214 && c <= 8216) || (c >= 8219 && c <= 8222) || (c >= 8229 && c <= 8231)) return true;
  if ((c >= 8450 && c <= 8463) || c == 8705 || c == 8706) return true;
  if (c == 8213 || (c >= 8465 && c <= 8499) || (c >= 8707 && c <= 8716) || c == 8195 || c == 8197) return true;
  return IsInsnWord(c) || IsRegister(c);
}

// Reads one operand from the cursor; false after a recorded error.
bool ClassifyOperand(CLexWordList& list, CCodeRootNode& root, CInsnArg& arg) {
  // Sorts the next operand by its first token into the kinds the matchers test: 1 an instruction
  // word, 2 a register, 3 a bracketed address, 4 an expression, 5 a named variable, 6 an operator,
  // 8 the end of the line. It finds only the operand's extent; values are worked out by
  // ResolveMemory and ResolveImmediate.
  CLexWord* t = GetToken(list);
  arg.start = list.GetCursor();
  arg.token = t;
  if (IsEnd(t)) {
    arg.kind = 8;
    arg.end = arg.start;
    return true;
  }
  int32_t c = t->code;
  // For operands that end at the current token. The end is the node after it, so start and end
  // form a half-open range like the one the evaluator takes.
  auto advance = [&](intptr_t kind) {
    list.MoveNext();
    arg.kind = kind;
    arg.end = list.GetCursor();
    return true;
  };
  if (IsInsnWord(c)) return advance(1);
  if (IsRegister(c)) return advance(2);
  if (c == 4211 || c == 4215 || c == 4216 || c == 4217 || c == 4218) {
    const CClassDefine::CVar* decl = DeclOf(Ctx().FindSymbol(t->text));
    // A constant has no declaration from DeclOf and is taken here as a single token; ResolveMemory
    // has its own branch for it and reports names it cannot resolve.
    if (!decl) return advance(5);
    int32_t offset = 0, size = 0;
    CLinkNode* after = nullptr;
    // Read here only to find where the reference ends and to report a wrong index or member early.
    // The offset and size are dropped, and ResolveMemory reads the tail again.
    if (int32_t e = ReadReferenceTail(list, arg.start->next, nullptr, *decl, offset, size, after)) {
      Ctx().Record(e, t);
      return false;
    }
    list.SetCursor(after);
    arg.kind = 5;
    arg.end = after;
    return true;
  }
  if (c == zasm::kStringLiteral || c == zasm::kWideStringLiteral) {
    Ctx().Record(96, t);
    return false;
  }
  if (c == kAmp) {
    // A string after & is turned into a constant before the operand is read, so that the evaluator
    // finds a name to look up. The cursor is put back to the & afterwards, because the shared code
    // below steps over the first token itself.
    CLexWord* n = list.Next(true);
    if (n && (n->code == zasm::kStringLiteral || n->code == zasm::kWideStringLiteral)) {
      if (!MakeStringConstant(root, n)) return false;
    }
    list.SetCursor(arg.start);
    n = NextToken(list);
    if (n && n->code == 4218) {
      Ctx().Record(140, t);
      return false;
    }
    list.SetCursor(arg.start);
  } else if (c == kLBracket) {
    int depth = 0;
    // Counts the brackets so that an inner pair does not end the operand. A line that ends before
    // the count returns to 0 has an unclosed bracket and gets message 108.
    for (CLexWord* w = t; !IsEnd(w); w = list.Next(false)) {
      if (w->code == kLBracket) ++depth;
      if (w->code == kRBracket && --depth == 0) return advance(3);
    }
    Ctx().Record(108, t);
    return false;
  } else if (IsOperator(c) &&
             !((c == zasm::kMinus || c == zasm::kPlus || c == 8212 || c == 8274) && list.Next(true) &&
               ZasmIsLiteral(list.Next(true)->code)) &&
             c != kLParen && c != 8262) {
    // A sign or a complement directly before a literal does not reach this line and starts an
    // expression, so -5 is one operand. In other places such a token stands as an operator of its
    // own.
    return advance(6);
  }
  // An expression up to a terminator. The operand of a size-of belongs to
  // the expression, a register too.
  list.MoveNext();
  if (c == 8262) list.MoveNext();
  // The first token has been passed over without a test, since it may itself be an operator. The
  // empty loop leaves the cursor on the terminator, which becomes both this operand's end and the
  // next one's start.
  for (CLexWord* w = GetToken(list); !IsEnd(w) && !IsTerminator(w->code); w = NextToken(list)) {
  }
  arg.kind = 4;
  arg.end = list.GetCursor();
  return true;
}

CCodeSectionNode* CodeSection(CCodeRootNode& root) { return root.CodeSection(); }

// A label or function reference inside the code section carries the code
// section's own symbol (relocated against the section).
CAsmSymbol* CodeSymbol(CCodeRootNode& root) {
  CCodeSectionNode* s = CodeSection(root);
  return s ? s->symbol : nullptr;
}

// The addressing form of a parameter or local: [BP], [EBP], or in 64-bit
// code the frame pointer's own register code.
uint32_t FrameForm() {
  uint32_t fp = static_cast<uint32_t>(GetStackPointerRegister(false));
  if (fp == XREG_BP) return ADDR16_BP;
  return fp == XREG_RBP ? XREG_RBP : ADDR32_EBP;
}

// In 64-bit code a single base register may be any 64-bit register, or a
// 32-bit one but ESP; it stands as its own code, so that a 32-bit one gets the
// address-size prefix ([EBX+8] is EBX+8, not RBX+8, whatever RBX's upper
// half holds).
bool IsRegisterBase64(uint32_t r) {
  if (Ctx().bitMode != 64) return false;
  int c = RegClassByte(r);
  return c == REGCLASS_BYTE_64 || (c == REGCLASS_BYTE_32 && r != XREG_ESP);
}

// Resolves a memory operand (kinds 3 and 5) into ops.rm.
bool ResolveMemory(CStatement& st, const CInsnArg& arg) {
  // Fills the statement's single memory block, so an instruction can have one such operand. It is
  // cleared first, because ResolveOperands comes back with a block that still holds the earlier
  // result.
  CRmOperand& rm = st.ops.rm;
  rm.Clear();
  if (arg.kind == 5) {
    CAsmSymbol* s = Ctx().FindSymbol(arg.token->text);
    if (!s) {
      Ctx().Record(118, arg.token);
      return false;
    }
    if (s->kind == zasmsym::kConstant) {
      // A constant used as an operand is read from memory through its symbol with a four-byte
      // address; its value is not used here. To get the value, the name is written inside an
      // expression.
      rm.memSize = Word();
      rm.rmCode = ADDR32_ABS;
      rm.disp.size = 4;
      rm.disp.symbol = s;
      return true;
    }
    CClassDefine::CVar* decl = nullptr;
    if (s->kind == zasmsym::kParameter) decl = &static_cast<CParamsNode*>(s->object)->decl;
    else if (s->object) decl = &static_cast<CVarDeclareNode*>(s->object)->decl;
    if (!decl) {
      Ctx().Record(118, arg.token);
      return false;
    }
    int32_t size = 0, inner = 0;
    CLinkNode* after = nullptr;
    const CClassDefine::CVar* last = nullptr;
    if (int32_t e = ReadReferenceTail(*st.list, arg.start->next, arg.end, *decl, inner, size, after, &last)) {
      Ctx().Record(e, arg.token);
      return false;
    }
    // A whole array has no operand size; a member or element has its type's,
    // negative for a float type (the x87 forms tell floats from integers by
    // it), whatever name the type was declared with.
    const CClassDefine* referenced = last ? last->type : decl->type;
    rm.memSize = CAsmContext::IsFloatType(referenced) && size == referenced->size ? -size : size;
    if (s->kind == zasmsym::kParameter) {
      rm.rmCode = FrameForm();
      int32_t d = decl->offset + inner + MachineWord();
      rm.disp.value = static_cast<uint32_t>(d);
      // Even a displacement of 0 gets one byte: the ModR/M code for [BP] or [EBP] without a
      // displacement means a direct address instead.
      rm.disp.size = DispSize(d) ? DispSize(d) : 1;
      return true;
    }
    if (s->kind == zasmsym::kLocalVariable) {
      // A local of size z at frame offset o lies below the frame pointer.
      auto* v = static_cast<CVarDeclareNode*>(s->object);
      rm.rmCode = FrameForm();
      int32_t d = -decl->offset - v->dataSize + inner;
      rm.disp.value = static_cast<uint32_t>(d);
      rm.disp.size = DispSize(d) ? DispSize(d) : 1;
      return true;
    }
    rm.rmCode = Ctx().bitMode == 16 ? ADDR16_ABS : ADDR32_ABS;
    rm.disp.size = Word();
    // The member or element offset goes into the field as the relocation's addend, and the linker
    // adds the symbol's address to it.
    rm.disp.value = static_cast<uint32_t>(inner);
    rm.disp.symbol = s;
    return true;
  }
  // A bracketed expression: inside the brackets.
  CLinkNode* inner = arg.start->next;
  // Walks to the last node before the operand's end, which is the closing bracket. Passing it as
  // the evaluator's end leaves the brackets out of the range.
  CLinkNode* close = inner;
  while (close && close->next != arg.end) close = close->next;
  CExprOperand v = EvaluateExpression(*st.list, inner, close, true);
  if (v.error > 0) {
    Ctx().Record(v.error, arg.token);
    return false;
  }
  if (v.error == -1) {
    // The instruction is encoded now with a zero in the field, and the mark lets the fix-up fill
    // it in. The code below gives the field its full width for this case, since the final value is
    // unknown and the length must not change later.
    st.mark = kResolveAgain;
    v.constant = 0;
  }
  rm.segment = v.segment;
  rm.memSize = v.size;
  // A label has no symbol of its own for the linker. It is expressed as the code section's symbol
  // plus the label's offset, which already stands in the constant.
  CAsmSymbol* symbol = v.symbol ? v.symbol : (v.labels == 1 ? CodeSymbol(*st.root) : nullptr);
  if (symbol || v.error == -1) {
    rm.disp.size = Word();
    rm.disp.symbol = symbol;
  } else {
    rm.disp.size = DispSize(v.constant);
  }
  // The constant stays as the displacement (the relocation's addend).
  rm.disp.value = static_cast<uint32_t>(v.constant);
  if (v.mul2 != 0) {
    uint32_t a = v.reg1, b = v.reg2;
    // 16-bit addressing knows just these four pairs, each with a code of its own and without a
    // scale. The lookup below tries both orders, so [SI+BX] works like [BX+SI].
    auto pair16 = [](uint32_t x, uint32_t y) -> uint32_t {
      if (x == XREG_BX && y == XREG_SI) return ADDR16_BX_SI;
      if (x == XREG_BX && y == XREG_DI) return ADDR16_BX_DI;
      if (x == XREG_BP && y == XREG_SI) return ADDR16_BP_SI;
      if (x == XREG_BP && y == XREG_DI) return ADDR16_BP_DI;
      return 0;
    };
    if (uint32_t f = pair16(a, b) ? pair16(a, b) : pair16(b, a)) {
      rm.rmCode = f;
      if (!rm.disp.size && (f == ADDR16_BP_SI || f == ADDR16_BP_DI)) rm.disp.size = 0;
      return true;
    }
    // A SIB byte takes both registers in one address size, so a pair such as EAX and RBX, or two
    // 16-bit registers outside the four pairs, is refused.
    if (RegClassByte(a) != RegClassByte(b) || (RegClassByte(a) != REGCLASS_BYTE_32 && RegClassByte(a) != REGCLASS_BYTE_64)) {
      Ctx().Record(132, arg.token);
      return false;
    }
    int32_t scale = v.mul1;
    // The stack pointer cannot be an index in a SIB byte. In [esp + ecx] it arrives as the first
    // register, so the two are exchanged and ecx becomes the index with scale 1. A scaled stack
    // pointer, or the same register in both places, cannot be saved that way.
    if ((a & 0xFFFF00FF) == (XREG_ESP & 0xFFFF00FF) || a == XREG_RSP) {
      if (scale > 1 || b == a) {
        Ctx().Record(133, arg.token);
        return false;
      }
      std::swap(a, b);
      scale = 1;
    }
    rm.rmCode = ADDR32_SIB;
    rm.index = a;
    rm.base = b;
    rm.scale = static_cast<uint8_t>(scale);
    return true;
  }
  if (v.mul1 != 0) {
    uint32_t r = v.reg1;
    if (v.mul1 > 1) {
      // [reg*s + d]: SIB without a base, four-byte displacement.
      bool index64 = Ctx().bitMode == 64 && RegClassByte(r) == REGCLASS_BYTE_64;
      if (r == XREG_ESP || r == XREG_RSP || (RegClassByte(r) != REGCLASS_BYTE_32 && !index64)) {
        Ctx().Record(132, arg.token);
        return false;
      }
      rm.rmCode = ADDR32_SIB;
      rm.index = r;
      rm.base = XREG_NONE;
      rm.scale = static_cast<uint8_t>(v.mul1);
      rm.disp.size = 4;
      return true;
    }
    // Comes before the table of 32-bit forms, so that in 64-bit code a register such as EBX stands
    // as itself and does not become the form code that the switch would choose.
    if (IsRegisterBase64(r)) {
      rm.rmCode = r;
      return true;
    }
    switch (r) {
      case XREG_EAX: rm.rmCode = ADDR32_EAX; break;
      case XREG_ECX: rm.rmCode = ADDR32_ECX; break;
      case XREG_EDX: rm.rmCode = ADDR32_EDX; break;
      case XREG_EBX: rm.rmCode = ADDR32_EBX; break;
      case XREG_EBP: rm.rmCode = ADDR32_EBP; break;
      case XREG_ESI: rm.rmCode = ADDR32_ESI; break;
      case XREG_EDI: rm.rmCode = ADDR32_EDI; break;
      case XREG_BX: rm.rmCode = ADDR16_BX; break;
      case XREG_BP: rm.rmCode = ADDR16_BP; break;
      case XREG_SI: rm.rmCode = ADDR16_SI; break;
      case XREG_DI: rm.rmCode = ADDR16_DI; break;
      default:
        if (IsRegisterBase64(r)) {
          rm.rmCode = r;
          return true;
        }
        Ctx().Record(132, arg.token);
        return false;
    }
    // The ModR/M slot of [EBP] or [BP] without a displacement is taken by the direct address, so a
    // zero displacement byte is added: [ebp] is encoded as [ebp + 0].
    if ((r == XREG_EBP || r == XREG_BP) && rm.disp.size == 0) rm.disp.size = 1;
    return true;
  }
  // No register is left, so the constant itself is the address. The field gets its full width even
  // for a small value such as 5, because a direct address has no one-byte form.
  if (Ctx().bitMode == 16) {
    rm.rmCode = ADDR16_ABS;
    rm.disp.size = 2;
  } else {
    rm.rmCode = ADDR32_ABS;
    rm.disp.size = 4;
  }
  return true;
}

// Resolves a constant expression (kind 4) into an immediate.
bool ResolveImmediate(CStatement& st, const CInsnArg& arg, CImmValue& imm) {
  // Works on any immediate block the caller passes. A size already set there is kept for a plain
  // number, which is how callers ask for a one-byte shift count or a two-byte stack adjustment;
  // size 0 lets the value choose.
  CExprOperand v = EvaluateExpression(*st.list, arg.start, arg.end, false);
  if (v.error > 0) {
    Ctx().Record(v.error, arg.token);
    return false;
  }
  if (v.error == -1) {
    // The target is not placed yet: a zero of the preset width, or of a Word, holds the space.
    // Returning true lets the instruction be encoded and appended, so the code after it gets its
    // place.
    st.mark = kResolveAgain;
    imm.value = 0;
    imm.valueHigh = 0;
    if (imm.size == 0) imm.size = Word();
    imm.symbol = nullptr;
    return true;
  }
  imm.Set64(static_cast<uint64_t>(static_cast<int64_t>(v.constant)));
  imm.symbol = v.symbol ? v.symbol : (v.labels == 1 ? CodeSymbol(*st.root) : nullptr);
  // The 64-bit facts belong to the statement's main immediate, the one WideImmediateFits checks.
  // For another block they would overwrite what is known about that one.
  if (&imm == &st.ops.imm) {
    st.immInexact = !imm.symbol && !v.WideExact();
    st.immWideLost = v.wideLost;
    st.immWide = v.Wide();
  }
  // A symbol overrides a preset size, because the relocation needs a full field. Without a symbol
  // or a preset, the value decides: 100 takes one byte and 300 takes two.
  if (imm.symbol) imm.size = Word();
  else if (imm.size == 0) imm.size = ImmSizeClass(v.constant);
  return true;
}

// The target of a relative branch: a label's offset (no symbol), or a
// function or external with its symbol.
bool ResolveTarget(CStatement& st, const CInsnArg& arg) {
  // The value left in the immediate is the absolute offset of the target, not a displacement;
  // MakeRelative subtracts the instruction's end once its offset is known. A target that is not
  // placed passes through with value 0 and the mark set.
  CImmValue& imm = st.ops.imm;
  int32_t width = st.oneByteTarget ? 1 : BranchWord();
  imm.size = width;
  if (!ResolveImmediate(st, arg, imm)) return false;
  if (imm.symbol == CodeSymbol(*st.root)) imm.symbol = nullptr;  // a label: the fix-up makes it relative
  // Set a second time because ResolveImmediate widens the field to a Word whenever it finds a
  // symbol, and a label starts out with the code section's symbol. Without this line a one-byte
  // branch to a label would grow.
  imm.size = width;
  // A symbol that remains names a function or an external, whose distance is left to a relocation
  // of full width, so a one-byte branch cannot reach it.
  if (st.oneByteTarget && imm.symbol) {
    Ctx().Record(102, arg.token);
    return false;
  }
  return true;
}

bool IsMemory(const CInsnArg& a) { return a.kind == 3 || a.kind == 5; }
bool IsConstant(const CInsnArg& a) { return a.kind == 4; }
bool IsOp(const CInsnArg& a, int32_t code) { return a.kind == 6 && a.token->code == code; }
bool IsGReg(const CInsnArg& a) { return a.kind == 2 && IsGeneralRegister(static_cast<uint32_t>(a.token->code)); }
// Reads the token's code without a test of the kind. It is also used on instruction words, so the
// caller must have checked what the operand is.
uint32_t Reg(const CInsnArg& a) { return static_cast<uint32_t>(a.token->code); }

// Checks, encodes and appends the statement's instruction with its operands.
// In 64-bit code the immediate of these instructions with a 64-bit operand
// is 32 bits, sign-extended (MOV to a register takes eight bytes).
bool ImmediateSignExtendsTo64(const CInsnOperands& ops) {
  static const uint32_t kCodes[] = {0x40000005, 0x40000006, 0x40000007, 0x40000049, 0x40000101, 0x40000192,
                                    0x40000220, 0x4000024B, 0x40000285, 0x40000318, 0x40000330, 0x40000373};
  if (ops.bitMode != 64 || std::find(std::begin(kCodes), std::end(kCodes), ops.code) == std::end(kCodes)) return false;
  // The listed codes matter only when the operand really has 64 bits. For registers the size comes
  // from the first one; for memory it must have been given as 8, so an operand without a size is
  // not counted.
  switch (ops.form) {
    case FORM_IMM: return ops.code == 0x4000024B;  // PUSH: an eight-byte slot
    case FORM_REG_IMM:
    case FORM_REG_REG_IMM:
    case FORM_REG_MEM_IMM: return GetRegisterSize(ops.reg1) == 8;
    case FORM_MEM_IMM: return ops.rm.memSize == 8;
    default: return false;
  }
}

// A constant that a 64-bit operand would receive sign-extended from 32 bits
// although it was written otherwise (0xFFFFFFFF, 0x7FFFFFFF + 1): MOV to a
// register takes it as written, in its eight bytes; every other form is
// refused (llvm-mc refuses them too), rather than load -1 for 0xFFFFFFFF.
// False after a recorded error.
bool WideImmediateFits(CStatement& st) {
  if (!st.immInexact || !ImmediateSignExtendsTo64(st.ops)) return true;
  // For MOV RAX with 0xFFFFFFFF the 32-bit constant is -1 and the wide value 4294967295, so the
  // immediate becomes eight bytes with the wide value. A value whose 64-bit result was lost has
  // nothing to load and is refused.
  if (st.ops.code == 0x40000192 && st.ops.form == FORM_REG_IMM && !st.immWideLost) {
    st.ops.imm.size = 8;
    st.ops.imm.Set64(static_cast<uint64_t>(st.immWide));
    return true;
  }
  Ctx().Record(154, st.first);
  return false;
}

// The common end of the matchers. It returns 0 once the instruction is in the list and -1 after it
// has recorded a message, so a caller can hand the result straight on. The operands must already
// be in st.ops.
int32_t Emit(CStatement& st, uint32_t code, int32_t form) {
  st.ops.code = code;
  st.ops.form = form;
  st.ops.bitMode = st.insns->bitMode;
  // A code without an encoding (the SCAS word alone) would assemble to no
  // bytes: refused as every form without an encoding is.
  if (!HasEncoder(code)) {
    Ctx().Record(CHECK_BAD_FORM, st.first);
    return -1;
  }
  if (!WideImmediateFits(st)) return -1;
  int check = CheckInsnOperands(st.ops);
  // Recorded whether it is an error or only a remark. A remark does not stop the instruction from
  // being appended.
  if (check != 0) Ctx().Record(check, st.first);
  if (IsCheckError(check)) return -1;
  // The operands are copied into the instruction because ResolveOperands evaluates them again in
  // the fix-up. They point to nodes of the token list, which therefore has to live as long as the
  // instruction may need resolving.
  auto* insn = new (std::nothrow) CInsn(st.count, true);
  if (!insn) {
    Ctx().Record(2, st.first);
    return -1;
  }
  for (int i = 0; i < st.count; ++i)
    *reinterpret_cast<CInsnArg*>(static_cast<char*>(insn->args) + i * CInsn::kWideArgSize) = st.args[i];
  insn->ops = st.ops;
  // Takes over the statement's mark, by which the fix-up finds instructions whose operands named
  // something not placed. The sentence stored next leads back to the scopes in which those names
  // are looked up.
  insn->state = st.mark;
  insn->scope = st.sentence;
  if (!st.insns->Append(insn)) {
    delete insn;
    Ctx().Record(2, st.first);
    return -1;
  }
  return 0;
}

}  // namespace zasmgen

namespace zasmgen {

// x op y with one operator.
int32_t BinaryForm(CStatement& st, uint32_t code, const CInsnArg& x, const CInsnArg& y, bool shift = false) {
  // Tries the operand shapes in turn and returns 101 when none fits. That value is not recorded
  // here: it tells GenerateInstruction to try the further forms first. A resolved but refused
  // operand gives -1 instead, which ends the search.
  if (IsGReg(x)) {
    st.ops.reg1 = Reg(x);
    if (IsConstant(y)) {
      // Presetting the size keeps the count in one byte, since ResolveImmediate would otherwise
      // choose a width by value.
      if (shift) st.ops.imm.size = 1;
      if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
      return Emit(st, code, FORM_REG_IMM);
    }
    if (IsMemory(y) && !shift) {
      if (!ResolveMemory(st, y)) return -1;
      return Emit(st, code, FORM_REG_MEM);
    }
    // A variable shift count can only be in CL, so other registers fall through to 101.
    if (shift && y.kind == 2 && Reg(y) == XREG_CL) {
      st.ops.reg2 = XREG_CL;
      return Emit(st, code, FORM_REG_REG);
    }
    return 101;
  }
  if (IsMemory(x)) {
    if (!ResolveMemory(st, x)) return -1;
    if (IsGReg(y) && (!shift || Reg(y) == XREG_CL)) {
      st.ops.reg1 = Reg(y);
      return Emit(st, code, FORM_MEM_REG);
    }
    if (IsConstant(y)) {
      if (shift) st.ops.imm.size = 1;
      if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
      return Emit(st, code, FORM_MEM_IMM);
    }
  }
  return 101;
}

int32_t MatchTwo(CStatement& st) {
  // Handles a leading operator with its operand, an instruction word with a short target, and
  // memory followed by a postfix operator. As in the other matchers, 0 means done, -1 a recorded
  // error, and a positive value a message that the caller still has to record.
  const CInsnArg& a = st.args[0];
  const CInsnArg& b = st.args[1];
  if (a.kind == 6) {
    switch (a.token->code) {
      case 8202:  // ↑ INT
        if (!IsConstant(b)) return 101;
        st.ops.imm.size = 1;
        if (!ResolveImmediate(st, b, st.ops.imm)) return -1;
        return Emit(st, 0x40000107, FORM_IMM);
      case 8200:  // ↘ CALL
      case 8204:  // → JMP
        if (IsConstant(b)) {
          if (!ResolveTarget(st, b)) return -1;
          return Emit(st, a.token->code == 8200 ? kCall : kJmp, FORM_REL);
        }
        if (IsMemory(b)) {
          if (!ResolveMemory(st, b)) return -1;
          // A near indirect target is a machine word.
          if (st.ops.rm.memSize == 0) st.ops.rm.memSize = MachineWord();
          return Emit(st, a.token->code == 8200 ? kCall : kJmp, FORM_MEM);
        }
        return 101;
      case 8201:  // ↖ RET n
      case 8490:
        if (!IsConstant(b)) return 101;
        // The operand of a return is a two-byte field whatever its value, so the size is fixed
        // before the value is read.
        st.ops.imm.size = 2;
        if (!ResolveImmediate(st, b, st.ops.imm)) return -1;
        return Emit(st, a.token->code == 8201 ? kRet : 0x4000026E, FORM_IMM);
      case 8209:  // ≮ PUSH
        if (IsConstant(b)) {
          if (!ResolveImmediate(st, b, st.ops.imm)) return -1;
          // A two-byte push outside 16-bit mode would move the stack by 2.
          if (Ctx().bitMode != 16 && st.ops.imm.size == 2) st.ops.imm.size = 4;
          // Has an effect in 16-bit code only: 40000 is classed as four bytes there, yet it fits
          // the word that is pushed, so it is narrowed to two.
          NarrowWordPush(st.ops.imm);
          return Emit(st, kPush, FORM_IMM);
        }
        if (IsMemory(b)) {
          if (!ResolveMemory(st, b)) return -1;
          return Emit(st, kPush, FORM_MEM);
        }
        return 101;
      case 8208:  // ≯ POP
      case 8198:  // Φ NOP
      case 8489:
      case 8497:
        // Separates two failures: an operand that is not memory gives 101 and leaves room for
        // other forms, while memory that cannot be resolved has been reported already and gives
        // -1.
        if (!IsMemory(b) || !ResolveMemory(st, b)) return IsMemory(b) ? -1 : 101;
        // A far indirect target's size is its offset's: the machine word.
        if ((a.token->code == 8489 || a.token->code == 8497) && st.ops.rm.memSize == 0)
          st.ops.rm.memSize = MachineWord();
        return Emit(st, a.token->code == 8208 ? kPop : a.token->code == 8198 ? 0x40000211
                        : a.token->code == 8489 ? 0x40000021 : 0x40000142, FORM_MEM);
      default:
        return 101;
    }
  }
  if (a.kind == 1) {
    uint32_t code = Reg(a);
    // Branches with a one-byte displacement. The flag must be set before ResolveTarget, which
    // takes the field's width from it and refuses functions and externals.
    if (code >= 0x40000173 && code <= 0x40000177 && IsConstant(b)) {
      st.oneByteTarget = true;
      if (!ResolveTarget(st, b)) return -1;
      return Emit(st, code, FORM_REL);
    }
    return 101;
  }
  // The postfix forms, with the operator after the memory operand. The operator is looked up
  // first, so that an unsuitable one leaves the statement unresolved and open to the further
  // forms.
  if (IsMemory(a) && b.kind == 6) {
    uint32_t code = 0;
    switch (b.token->code) {
      case 8476: code = 0x40000072; break;
      case 8477: code = 0x40000103; break;
      case 8265: code = 0x40000210; break;
      case 8212: code = 0x40000212; break;
      default: return 101;
    }
    if (!ResolveMemory(st, a)) return -1;
    return Emit(st, code, FORM_MEM);
  }
  return 101;
}

int32_t MatchThree(CStatement& st) {
  // Dispatches on the middle operand, which is an operator or the TEST word. The final argument
  // true marks the shift and rotate rows, where BinaryForm accepts just a constant or CL on the
  // right.
  const CInsnArg& x = st.args[0];
  const CInsnArg& op = st.args[1];
  const CInsnArg& y = st.args[2];
  if ((x.kind == 2 && RegClassByte(Reg(x)) == REGCLASS_BYTE_X87) ||
      (y.kind == 2 && RegClassByte(Reg(y)) == REGCLASS_BYTE_X87))
    return 101;  // x87 memory forms are not supported here
  if (op.kind == 6) {
    switch (op.token->code) {
      case 8707: return BinaryForm(st, 0x40000005, x, y);
      case 8465: return BinaryForm(st, 0x40000006, x, y);
      case 8708: return BinaryForm(st, 0x40000285, x, y);
      case 8466: return BinaryForm(st, 0x40000318, x, y);
      case 8469: return BinaryForm(st, 0x40000007, x, y);
      case 8470: return BinaryForm(st, 0x40000220, x, y);
      case 8471: return BinaryForm(st, 0x40000373, x, y);
      case 8195: return BinaryForm(st, 0x40000049, x, y);
      case 8213: return BinaryForm(st, kMov, x, y);
      case 8711: return BinaryForm(st, 0x40000260, x, y, true);
      case 8712: return BinaryForm(st, 0x40000261, x, y, true);
      case 8478: return BinaryForm(st, 0x40000262, x, y, true);
      case 8479: return BinaryForm(st, 0x40000263, x, y, true);
      case 8480: return BinaryForm(st, 0x40000281, x, y, true);
      case 8481: return BinaryForm(st, 0x40000282, x, y, true);
      case 8482: return BinaryForm(st, 0x40000283, x, y, true);
      case 8483: return BinaryForm(st, 0x40000284, x, y, true);
      case 8468:
      case 8710:
        // AX /= m8: DIV / IDIV of a byte.
        if (x.kind != 2 || Reg(x) != XREG_AX || !IsMemory(y)) return 101;
        if (!ResolveMemory(st, y)) return -1;
        // Without a size prefix or type the divisor is taken as a byte, which is what AX as the
        // dividend implies. A larger size contradicts it and gives 160.
        if (st.ops.rm.memSize == 0) st.ops.rm.memSize = 1;
        if (st.ops.rm.memSize != 1) return 160;
        return Emit(st, op.token->code == 8468 ? 0x40000073 : 0x40000100, FORM_MEM);
      case 8197:  // ∽ XCHG
        // An exchange has the same effect in both directions, so the two branches differ only in
        // which side supplies the register and which the memory block.
        if (IsGReg(x) && IsMemory(y)) {
          st.ops.reg1 = Reg(x);
          if (!ResolveMemory(st, y)) return -1;
          return Emit(st, 0x40000371, FORM_REG_MEM);
        }
        if (IsMemory(x) && IsGReg(y)) {
          st.ops.reg1 = Reg(y);
          if (!ResolveMemory(st, x)) return -1;
          return Emit(st, 0x40000371, FORM_MEM_REG);
        }
        return 101;
      default:
        return 101;
    }
  }
  if (op.kind == 1 && Reg(op) == 0x40000330) {  // TEST
    if (IsGReg(x) && IsConstant(y)) {
      st.ops.reg1 = Reg(x);
      if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
      return Emit(st, 0x40000330, FORM_REG_IMM);
    }
    if (!IsMemory(x)) return 101;  // TEST's other rows test memory
    return BinaryForm(st, 0x40000330, x, y);
  }
  return 101;
}

int32_t ConditionJump(int32_t op) {
  // Maps a condition operator to the code of its jump; the table holds the low part, so 8214 gives
  // 0x40000120. An operator that is no condition gives 0, which MatchFour takes as no match.
  static const int32_t kOps[][2] = {
      {8214, 0x120}, {8450, 0x121}, {8215, 0x122}, {8451, 0x123}, {8216, 0x124}, {8452, 0x125},
      {8219, 0x126}, {8221, 0x127}, {8220, 0x128}, {8222, 0x129}, {8454, 0x12A}, {8705, 0x12B},
      {8455, 0x12C}, {8706, 0x12D}, {8456, 0x12E}, {8457, 0x12F}, {8458, 0x130}, {8461, 0x131},
      {8459, 0x132}, {8460, 0x133}, {8462, 0x134}, {8230, 0x135}, {8223, 0x136}, {8463, 0x137},
      {8229, 0x138}, {8453, 0x139}, {8224, 0x13C}, {8231, 0x13D}};
  for (const auto& o : kOps)
    if (o[0] == op) return 0x40000000 | o[1];
  return 0;
}

// SETcc and CMOVcc codes of a condition operator; false for other tokens.
bool ConditionCodes(int32_t op, uint32_t& set, uint32_t& move) {
  static const uint32_t kCodes[][3] = {
      {8214, 0x4000029A, 0x4000002B}, {8450, 0x40000292, 0x4000002C}, {8215, 0x4000028D, 0x4000002D},
      {8451, 0x40000297, 0x4000002E}, {8216, 0x4000028E, 0x4000002F}, {8452, 0x40000294, 0x40000030},
      {8219, 0x40000308, 0x40000031}, {8221, 0x40000304, 0x40000032}, {8220, 0x40000301, 0x40000033},
      {8222, 0x40000305, 0x40000034}, {8223, 0x4000029C, 0x40000041}, {8224, 0x4000029B, 0x40000047},
      {8229, 0x4000028B, 0x40000043}, {8230, 0x4000029F, 0x40000040}, {8453, 0x4000029D, 0x40000044},
      {8231, 0x40000293, 0x40000048}, {8454, 0x40000298, 0x40000035}, {8705, 0x4000028F, 0x40000036},
      {8455, 0x40000290, 0x40000037}, {8706, 0x40000299, 0x40000038}, {8456, 0x40000291, 0x40000039},
      {8457, 0x40000296, 0x4000003A}, {8458, 0x40000306, 0x4000003B}, {8461, 0x40000302, 0x4000003C},
      {8459, 0x40000303, 0x4000003D}, {8460, 0x40000307, 0x4000003E}, {8462, 0x4000028C, 0x4000003F},
      {8463, 0x40000295, 0x40000042}};
  for (const auto& c : kCodes)
    if (static_cast<uint32_t>(op) == c[0]) {
      set = c[1];
      move = c[2];
      return true;
    }
  return false;
}

int32_t MatchFive(CStatement& st) {
  // Covers a conditional set of memory, a conditional load of a register, and a far pointer load
  // written as segment : register = memory. The register-only versions have been taken by
  // Recognise before this is reached.
  const CInsnArg* a = st.args;
  uint32_t set = 0, move = 0;
  if (a[0].kind == 6 && IsOp(a[1], 8234) && ConditionCodes(a[0].token->code, set, move)) {
    // cond ? m ∠ 1: SETcc of memory.
    if (IsMemory(a[2]) && IsOp(a[3], 8211) && IsConstant(a[4])) {
      // The 1 is evaluated, not compared as text, so 2 - 1 serves as well. A value other than 1,
      // or one not known yet, is no match, while a malformed expression is reported.
      CExprOperand one = EvaluateExpression(*st.list, a[4].start, a[4].end, false);
      if (one.error > 0) {
        Ctx().Record(one.error, a[4].token);
        return -1;
      }
      if (one.error || one.constant != 1 || one.symbol) return 101;
      if (!ResolveMemory(st, a[2])) return -1;
      st.ops.imm = CImmValue{};
      return Emit(st, set, FORM_MEM);
    }
    // cond ? r = m: CMOVcc.
    if (IsGReg(a[2]) && IsOp(a[3], 8213) && IsMemory(a[4])) {
      st.ops.reg1 = Reg(a[2]);
      if (!ResolveMemory(st, a[4])) return -1;
      return Emit(st, move, FORM_REG_MEM);
    }
  }
  // s : r = m: LDS, LSS, LES, LFS, LGS.
  if (a[0].kind == 2 && IsOp(a[1], kColon) && IsGReg(a[2]) && IsOp(a[3], 8213) && IsMemory(a[4])) {
    // The segment register does not become an operand: it selects the instruction, and only the
    // general register and the memory are passed on. A segment register without a row gives 101.
    uint32_t code = 0;
    switch (Reg(a[0])) {
      case XREG_DS: code = 0x40000162; break;
      case XREG_SS: code = 0x40000163; break;
      case XREG_ES: code = 0x40000164; break;
      case XREG_FS: code = 0x40000165; break;
      case XREG_GS: code = 0x40000166; break;
      default: return 101;
    }
    st.ops.reg1 = Reg(a[2]);
    if (!ResolveMemory(st, a[4])) return -1;
    return Emit(st, code, FORM_REG_MEM);
  }
  return 101;
}

int32_t MatchFour(CStatement& st) {
  // r = m <± / <◎: MOVSX(D) / MOVZX.
  const CInsnArg* a = st.args;
  if (IsGReg(a[0]) && IsOp(a[1], 8213) && IsMemory(a[2]) && (IsOp(a[3], 8486) || IsOp(a[3], 8487))) {
    st.ops.reg1 = Reg(a[0]);
    if (!ResolveMemory(st, a[2])) return -1;
    // Chosen after ResolveMemory because it depends on the memory's size: a four-byte source
    // extended into a 64-bit register has its own code, other signed sources share one, and 8487
    // selects the zero-extending one.
    uint32_t code = a[3].token->code == 8487                                                  ? 0x4000019A
                    : RegClassByte(Reg(a[0])) == REGCLASS_BYTE_64 && st.ops.rm.memSize == 4 ? 0x40000199
                                                                                            : 0x40000198;
    return Emit(st, code, FORM_REG_MEM);
  }
  // cond ? → c
  if (st.args[0].kind == 6 && IsOp(st.args[1], 8234) && IsOp(st.args[2], 8204) && IsConstant(st.args[3])) {
    // The conditional jump takes a full-width target through ResolveTarget, so it reaches
    // functions as well as labels.
    int32_t jcc = ConditionJump(st.args[0].token->code);
    if (!jcc) return 101;
    if (!ResolveTarget(st, st.args[3])) return -1;
    return Emit(st, static_cast<uint32_t>(jcc), FORM_REL);
  }
  return 101;
}

int32_t MatchSix(CStatement& st) {
  // CX / ECX / RCX == 0 ? → c
  const CInsnArg* a = st.args;
  if (a[0].kind != 2 || !IsOp(a[1], 8452) || !IsConstant(a[2]) || !IsOp(a[3], 8234) || !IsOp(a[4], 8204) ||
      !IsConstant(a[5]))
    return 101;
  // The count register picks the instruction. Registers other than these three are left to the
  // further forms.
  uint32_t code = Reg(a[0]) == XREG_CX ? 0x4000013E : Reg(a[0]) == XREG_ECX ? 0x4000013F
                  : Reg(a[0]) == XREG_RCX ? 0x40000140 : 0;
  if (!code) return 101;
  // The comparison must be with exactly zero, since the instruction tests the count register
  // against nothing else. The expression may be any that evaluates to 0 without a symbol.
  CExprOperand zero = EvaluateExpression(*st.list, a[2].start, a[2].end, false);
  if (zero.error > 0) {
    Ctx().Record(zero.error, a[2].token);
    return -1;
  }
  if (zero.error != 0 || zero.constant != 0 || zero.symbol) return 101;
  // These jumps have a one-byte displacement only, so the flag is set before the target is
  // resolved. Whether a label is near enough is found out in MakeRelative.
  st.oneByteTarget = true;
  if (!ResolveTarget(st, a[5])) return -1;
  return Emit(st, code, FORM_REL);
}

// --- Symbolic recogniser (register forms) ------------------------------------

// The address registers a string instruction names (XREG_NONE where it names
// none): DI as the destination, SI as the source, both of one size. That size
// is the instruction's address size, as for every other memory operand: a
// size other than the code's gets the 67 prefix (and with a repeat the count
// register of that size), so the register stands in the memory operand.
// 16-bit addresses do not exist in 64-bit code, nor 64-bit ones outside it.
bool StringAddress(CStatement& st, uint32_t destination, uint32_t source) {
  auto size = [](uint32_t r, uint32_t r16, uint32_t r32, uint32_t r64) {
    return r == r16 ? 16 : r == r32 ? 32 : r == r64 ? 64 : r == XREG_NONE ? 0 : -1;
  };
  // Each size is 16, 32 or 64 for a fitting register, 0 where none is named, and -1 for a register
  // that does not belong there, such as a source in the destination's place.
  const int d = size(destination, XREG_DI, XREG_EDI, XREG_RDI), s = size(source, XREG_SI, XREG_ESI, XREG_RSI);
  if (d < 0 || s < 0 || (d && s && d != s) || (!d && !s)) return false;
  const int bits = d ? d : s;
  const int mode = st.insns->bitMode;
  if ((bits == 16 && mode == 64) || (bits == 64 && mode != 64)) return false;
  // The register is stored only when its size differs from the code's mode. ESI and EDI in 64-bit
  // code set it and lead to the address-size prefix; in 32-bit code the block stays clear.
  if (bits != mode) st.ops.rm.rmCode = d ? destination : source;
  return true;
}

// The codes that accept a repeat prefix. The groups have to stay in step with the codes Recognise
// builds for string statements, or a valid repeat would be refused with 103.
bool IsStringInsn(uint32_t c) {
  return (c >= 0x4000004A && c <= 0x4000004D) || (c >= 0x40000104 && c <= 0x40000106) ||
         (c >= 0x4000016F && c <= 0x40000172) || (c >= 0x40000194 && c <= 0x40000197) ||
         (c >= 0x40000222 && c <= 0x40000224) || (c >= 0x40000286 && c <= 0x40000289) ||
         (c >= 0x40000313 && c <= 0x40000316);
}

// The index is added to the first code of a string group, whose codes run in the order byte, word,
// double word, quad word: EAX gives 2, so the scan group starting at 0x40000286 yields 0x40000288.
int32_t RegSizeIndex(uint32_t r) {
  switch (r) {
    case XREG_AL: return 0;
    case XREG_AX: return 1;
    case XREG_EAX: return 2;
    case XREG_RAX: return 3;
    default: return -1;
  }
}

// The register-only patterns; 0 when an instruction was made (or refused
// with its message), -1 when the statement is left to the operand parser.
int32_t Recognise(CStatement& st, CLexWord** t, int n) {
  // An operand register: any class but the x87 stack and the system registers.
  auto reg = [&](int i) {
    // The upper byte of a register code is its class, so the two ranges test classes. The
    // operators stay outside them, since their codes are far smaller.
    uint32_t c = static_cast<uint32_t>(t[i]->code);
    return (c > 0x10000000u && c < 0x17000000u) || (c > 0x17FF0000u && c < 0x1C000000u);
  };
  auto code = [&](int i) { return t[i]->code; };
  // Ignores the result of Emit on purpose of the return protocol: 0 means that the statement
  // belongs to this pattern, even when the instruction was refused. GenerateInstruction sees the
  // refusal in the error count, and the statement is not parsed a second time.
  auto make = [&](uint32_t c, int32_t form) {
    Emit(st, c, form);
    return 0;
  };
  if (n == 1) {
    static const int32_t kOne[][2] = {
        {8193, 0x40000360}, {8194, 0x410000A9}, {8198, 0x40000211}, {8199, 0x4100006A}, {8201, 0x4000026D},
        {8203, 0x40000090}, {8259, 0x40000240}, {8315, 0x40000168}, {8448, 0x40000242}, {8449, 0x4000024C},
        {8490, 0x4000026E}, {8491, 0x4000010B}, {8492, 0x40000108}, {8493, 0x4000031A}, {8494, 0x4000031D},
        {8495, 0x4000031B}, {8496, 0x4000031C}, {8499, 0x40000244}, {8500, 0x4000024E}};
    for (const auto& o : kOne)
      if (code(0) == o[0]) return make(static_cast<uint32_t>(o[1]), FORM_NONE);
    // Any other instruction word standing alone is passed on with its own code; Emit refuses it if
    // it has no encoding or needs operands.
    if (IsInsnWord(code(0))) return make(static_cast<uint32_t>(code(0)), FORM_NONE);
    return -1;
  }
  if (n == 2) {
    static const int32_t kTwo[][2] = {
        {8208, 0x40000241}, {8209, 0x4000024B}, {8198, 0x40000211}, {8200, 0x40000020}, {8204, 0x40000141}};
    if (reg(1))
      for (const auto& o : kTwo)
        if (code(0) == o[0]) {
          st.ops.reg1 = static_cast<uint32_t>(code(1));
          return make(static_cast<uint32_t>(o[1]), FORM_REG);
        }
    // The postfix operators apply to general registers only, a narrower test than the one for
    // pushing and popping above.
    if (reg(0) && IsGeneralRegister(code(0))) {
      static const int32_t kUnary[][2] = {{8212, 0x40000212}, {8265, 0x40000210}, {8476, 0x40000072}, {8477, 0x40000103}};
      for (const auto& o : kUnary)
        if (code(1) == o[0]) {
          st.ops.reg1 = static_cast<uint32_t>(code(0));
          return make(static_cast<uint32_t>(o[1]), FORM_REG);
        }
    }
    return -1;
  }
  if (n == 3 && reg(0) && reg(2)) {
    // A move that names CS on either side is not made here; -1 hands it to the recognisers and
    // matchers that follow.
    if (code(1) == 8213 && (static_cast<uint32_t>(code(0)) == XREG_CS || static_cast<uint32_t>(code(2)) == XREG_CS))
      return -1;
    static const int32_t kThree[][2] = {
        {8197, 0x40000371}, {8213, 0x40000192}, {8707, 0x40000005}, {8465, 0x40000006}, {8469, 0x40000007},
        {8195, 0x40000049}, {8472, 0x4000004E}, {8470, 0x40000220}, {8708, 0x40000285}, {8466, 0x40000318},
        {0x40000330, 0x40000330}, {8713, 0x40000370}, {8471, 0x40000373}, {0x40000014, 0x40000014},
        {0x40000015, 0x40000015}, {0x40000016, 0x40000016}, {0x40000017, 0x40000017}, {8709, 0x40000101},
        {0x40000161, 0x40000161}, {0x40000178, 0x40000178},
        // The instruction words of the operator rows are accepted too.
        {0x40000192, 0x40000192}, {0x40000005, 0x40000005}, {0x40000006, 0x40000006}, {0x40000007, 0x40000007},
        {0x40000220, 0x40000220}, {0x40000285, 0x40000285}, {0x40000318, 0x40000318}, {0x40000373, 0x40000373}};
    for (const auto& o : kThree)
      if (code(1) == o[0]) {
        st.ops.reg1 = static_cast<uint32_t>(code(0));
        st.ops.reg2 = static_cast<uint32_t>(code(2));
        return make(static_cast<uint32_t>(o[1]), FORM_REG_REG);
      }
    // For these instructions the register written last becomes the first operand of the encoding,
    // so the two are stored the other way round.
    static const int32_t kSwapped[] = {0x40000008, 0x40000011, 0x40000012};
    for (int32_t o : kSwapped)
      if (code(1) == o) {
        st.ops.reg1 = static_cast<uint32_t>(code(2));
        st.ops.reg2 = static_cast<uint32_t>(code(0));
        return make(static_cast<uint32_t>(o), FORM_REG_REG);
      }
    return -1;
  }
  if (n == 3 && reg(0)) {
    static const int32_t kShift[][2] = {{8711, 0x40000260}, {8712, 0x40000261}, {8478, 0x40000262}, {8479, 0x40000263},
                                        {8480, 0x40000281}, {8481, 0x40000282}, {8482, 0x40000283}, {8483, 0x40000284}};
    for (const auto& o : kShift)
      if (code(1) == o[0]) {
        uint32_t one = 0;
        // Only the literal 1 is taken here. Other counts, CL included, return -1; a constant count
        // is then handled by the operand parser through BinaryForm.
        if (!ZasmIsNumber(code(2)) || !ZasmNumberValue(t[2], one) || one != 1) return -1;
        st.ops.reg1 = static_cast<uint32_t>(code(0));
        st.ops.imm.size = 1;
        st.ops.imm.value = 1;
        return make(static_cast<uint32_t>(o[1]), FORM_REG_IMM);
      }
    return -1;
  }
  if (n == 4) {
    // § C|D|I ∠ 1|0: STC STD STI / CLC CLD CLI.
    if (code(0) == 8210 && code(2) == 8211 && ZasmIsNumber(code(3))) {
      // Starts at 2, a value neither branch below accepts, so a number that cannot be read does
      // not pass for 0. For D and 1 the code is 0x40000310 + 1 = 0x40000311.
      uint32_t v = 2;
      ZasmNumberValue(t[3], v);
      const CWString& f = t[1]->text;
      int k = f.Equals(u"C") ? 0 : f.Equals(u"D") ? 1 : f.Equals(u"I") ? 2 : -1;
      if (k >= 0 && v == 1) return make(0x40000310u + static_cast<uint32_t>(k), FORM_NONE);
      if (k >= 0 && v == 0) return make(k == 0 ? 0x40000025u : k == 1 ? 0x40000026u : 0x40000028u, FORM_NONE);
      return -1;
    }
    if (reg(0) && code(1) == 8213 && reg(2) && (code(3) == 8486 || code(3) == 8487)) {
      uint32_t r0 = static_cast<uint32_t>(code(0)), r2 = static_cast<uint32_t>(code(2));
      if (code(3) == 8486) {
        // Extending the accumulator into its own wider form has instructions without operands, so
        // these pairs are tested before the general form. AX from BL, for example, goes on to the
        // two-register form.
        if (r0 == XREG_AX && r2 == XREG_AL) return make(0x40000022, FORM_NONE);
        if (r0 == XREG_EAX && r2 == XREG_AX) return make(0x40000023, FORM_NONE);
        if (r0 == XREG_RAX && r2 == XREG_EAX) return make(0x40000024, FORM_NONE);
      }
      st.ops.reg1 = r0;
      st.ops.reg2 = r2;
      if (code(3) == 8487) return make(0x4000019A, FORM_REG_REG);
      // A 32-bit source has a code of its own; narrower ones share the other. The zero-extending
      // case has already returned.
      return make(RegClassByte(r2) == REGCLASS_BYTE_32 ? 0x40000199u : 0x40000198u, FORM_REG_REG);
    }
    return -1;
  }
  if (n == 6 && reg(0) && code(1) == kColon && reg(2) && code(3) == 8213 && reg(4) && code(5) == 8486 &&
      code(2) == code(4)) {
    // The pattern high : low = low with sign extension. The source must repeat the low register,
    // and only the three matching accumulator pairs exist, again without operands.
    uint32_t hi = static_cast<uint32_t>(code(0)), lo = static_cast<uint32_t>(code(2));
    if (hi == XREG_DX && lo == XREG_AX) return make(0x40000052, FORM_NONE);
    if (hi == XREG_EDX && lo == XREG_EAX) return make(0x40000053, FORM_NONE);
    if (hi == XREG_RDX && lo == XREG_RAX) return make(0x40000054, FORM_NONE);
    return -1;
  }
  if (n == 5) {
    uint32_t set = 0, move = 0;
    if (code(1) == 8234 && ConditionCodes(code(0), set, move) && reg(2)) {
      // cc ? r ∠ 1: SETcc; cc ? r = r: CMOVcc.
      uint32_t one = 0;
      // Only a literal 1 is accepted on this path. The memory versions of the same statement go
      // through MatchFive, which evaluates the value.
      if (code(3) == 8211 && ZasmIsNumber(code(4)) && ZasmNumberValue(t[4], one) && one == 1) {
        st.ops.reg1 = static_cast<uint32_t>(code(2));
        return make(set, FORM_REG);
      }
      if (code(3) == 8213 && reg(4)) {
        st.ops.reg1 = static_cast<uint32_t>(code(2));
        st.ops.reg2 = static_cast<uint32_t>(code(4));
        return make(move, FORM_REG_REG);
      }
      return -1;
    }
    // acc SCAS [DI]; acc ≌ [SI]; [DI] ≌ acc
    auto named = [&](int i) { return static_cast<uint32_t>(code(i)); };
    if (reg(0) && code(2) == kLBracket && code(4) == kRBracket) {
      // The accumulator on the left gives the element size, the bracketed register the address
      // size. A register of another kind makes k -1, and the statement goes on to the operand
      // parser.
      int32_t k = RegSizeIndex(static_cast<uint32_t>(code(0)));
      if (k >= 0 && code(1) == 0x4000028A && StringAddress(st, named(3), XREG_NONE))
        return make(0x40000286u + static_cast<uint32_t>(k), FORM_NONE);
      if (k >= 0 && code(1) == 8196 && StringAddress(st, XREG_NONE, named(3)))
        return make(0x4000016Fu + static_cast<uint32_t>(k), FORM_NONE);
    }
    if (code(0) == kLBracket && code(2) == kRBracket && code(3) == 8196 && reg(4)) {
      int32_t k = RegSizeIndex(static_cast<uint32_t>(code(4)));
      if (k >= 0 && StringAddress(st, named(1), XREG_NONE)) return make(0x40000313u + static_cast<uint32_t>(k), FORM_NONE);
    }
    return -1;
  }
  if (n == 11 && code(0) == kLBracket && code(2) == kBar && code(4) == kRBracket && code(6) == kLBracket &&
      code(10) == kRBracket && code(1) == zasm::kTypeName && code(7) == zasm::kTypeName &&
      t[1]->text.Equals(t[7]->text)) {
    // Both sides must name the same type, and its size of 1, 2, 4 or 8 bytes selects the code
    // within the group. Other sizes have no string instruction.
    CClassDefine* type = FindType(t[1]);
    int32_t k = !type ? -1 : type->size == 1 ? 0 : type->size == 2 ? 1 : type->size == 4 ? 2 : type->size == 8 ? 3 : -1;
    if (k < 0) return -1;
    // These two tokens have not been tested to be registers; StringAddress does that, since it
    // accepts nothing but the index registers in their proper places.
    const uint32_t left = static_cast<uint32_t>(code(3)), right = static_cast<uint32_t>(code(9));
    // CMPS compares [SI] with [DI]; MOVS copies [SI] to [DI].
    if (code(5) == 8473 && StringAddress(st, right, left)) return make(0x4000004Au + static_cast<uint32_t>(k), FORM_NONE);
    if (code(5) == 8196 && StringAddress(st, left, right)) return make(0x40000194u + static_cast<uint32_t>(k), FORM_NONE);
  }
  return -1;
}

// --- Statements -----------------------------------------------------------------


// An instruction statement: the recogniser, then the operand parser.
bool GenerateInstruction(CGenState& gs, CSentenceNode* sentence) {
  // Each attempt works on the same statement block, and the cursor ends past the line whatever the
  // outcome, so the caller can go on with the next sentence. True means that an instruction was
  // made and no error was counted on the way.
  CLexWordList& list = *gs.list;
  CStatement st;
  st.list = &list;
  st.root = gs.root;
  st.insns = gs.insns;
  st.sentence = sentence;
  st.ops.Clear();
  CLinkNode* firstNode = reinterpret_cast<CLinkNode*>(sentence->payload);
  list.SetCursor(firstNode);
  CLexWord* first = GetToken(list);
  uint32_t prefix = 0;
  const CLexWord* prefixToken = nullptr;
  if (first && (uint32_t)first->code >= 0x40000268u && (uint32_t)first->code <= 0x4000026Cu) {
    // The first three repeat words become F3 and the remaining two F2. The prefix is stripped from
    // the tokens here, so that the patterns see the plain string instruction.
    prefix = (uint32_t)first->code <= 0x4000026Au ? 0xF3 : 0xF2;
    prefixToken = first;
    first = NextToken(list);
    firstNode = list.GetCursor();
  }
  st.first = first;
  if (IsEnd(first)) {
    Ctx().Record(101, prefixToken);
    return false;
  }
  // The recogniser reads the plain tokens.
  CLexWord* tokens[12];
  int n = 0;
  for (CLexWord* t = first; !IsEnd(t); t = NextToken(list)) {
    // Counting goes on past the array's end without storing, so a long line is recognised as too
    // long. The recognisers are called only for up to 11 tokens, all of which are stored.
    if (n < 12) tokens[n] = t;
    ++n;
  }
  size_t errorsBefore = static_cast<size_t>(Ctx().errors.GetErrorCount());
  int32_t result = -1;
  st.ops.repPrefix = prefix;
  if (n <= 11) {
    CInsnsList* insns = gs.insns;
    int before = insns->GetCount();
    result = Recognise(st, tokens, n);
    if (result == -1) result = RecogniseFurther(st, tokens, n);
    if (result == 0 && prefix) {
      // Whether the prefix is allowed can be told only from the finished code. The count taken
      // before shows if an instruction was really added, so that an older one at the tail is not
      // examined after a refusal.
      CInsn* made = insns->GetCount() > before ? static_cast<CInsn*>(insns->GetTailItem()) : nullptr;
      if (made && !IsStringInsn(made->ops.code)) {
        Ctx().Record(103, prefixToken);
        SkipLine(list);
        return false;
      }
    }
  }
  if (result == -1) {
    // The string instructions are recognised from their tokens alone, so a prefixed statement that
    // reaches this point cannot be one and is refused without reading operands.
    if (prefix) {
      Ctx().Record(103, prefixToken);
      SkipLine(list);
      return false;
    }
    // The general operand parser.
    list.SetCursor(firstNode);
    st.count = 0;
    bool ok = true;
    for (;;) {
      CInsnArg arg{};
      if (!ClassifyOperand(list, *gs.root, arg)) {
        ok = false;
        break;
      }
      if (arg.kind == 8) break;
      // Tested before the store, so at most seven operands are kept. The matchers index the array
      // by the count and need no test of their own.
      if (st.count == 7) {
        Ctx().Record(101, first);
        ok = false;
        break;
      }
      st.args[st.count++] = arg;
    }
    if (!ok) {
      SkipLine(list);
      return false;
    }
    switch (st.count) {
      case 2: result = MatchTwo(st); break;
      case 3: result = MatchThree(st); break;
      case 4: result = MatchFour(st); break;
      case 5: result = MatchFive(st); break;
      case 6: result = MatchSix(st); break;
      default: result = 101; break;
    }
    if (result == 101) {
      // The further rows start from a clean operand block.
      st.ops.Clear();
      st.mark = kResolved;
      st.oneByteTarget = false;
      result = MatchFurtherForms(st);
    }
    // Positive results are messages not recorded yet; -1 means that the place of the failure has
    // already reported it, so recording again would double the message.
    if (result > 0) Ctx().Record(result, first);
  }
  SkipLine(list);
  return result == 0 && static_cast<size_t>(Ctx().errors.GetErrorCount()) == errorsBefore;
}

// A generated instruction (prologue, epilogue): appended without a check.
CInsn* AddGenerated(CInsnsList& insns, uint32_t code, int32_t form, uint32_t reg1, uint32_t reg2, int32_t immSize,
                    int32_t imm) {
  // Built without operands, so there is nothing to resolve later. The caller answers for a valid
  // combination, since CheckInsnOperands is not consulted, and gets nullptr when memory runs out.
  // The list owns the instruction once it is appended.
  auto* insn = new (std::nothrow) CInsn(0, false);
  if (!insn) return nullptr;
  insn->ops.Clear();
  insn->ops.code = code;
  insn->ops.form = form;
  insn->ops.reg1 = reg1;
  insn->ops.reg2 = reg2;
  insn->ops.imm.size = immSize;
  insn->ops.imm.Set64(static_cast<uint64_t>(static_cast<int64_t>(imm)));
  insn->ops.bitMode = insns.bitMode;
  insn->state = kGenerated;
  if (!insns.Append(insn)) {
    delete insn;
    return nullptr;
  }
  return insn;
}

// --- First pass: functions and bodies --------------------------------------------

bool ParseBlock(CLexWordList& list, CFunctionNode* fn, CSentenceNode* block);

// Blocks nest by recursion here and in the code generation: a nesting far
// deeper than any real function is refused ("out of memory", as the
// compiler says for its own nesting limit) before the stack runs out.
constexpr int kMaxBlockNesting = 200;
// Counts the blocks open at the moment, not those seen. It is raised only around the recursive
// call in ParseNestedBlock, which lowers it again whatever that call returns.
int g_blockNesting = 0;

// A nested block: "{" alone on the next line, then its lines.
bool ParseNestedBlock(CLexWordList& list, CFunctionNode* fn, CSentenceNode* owner) {
  // The owner's line has been passed over already, so the brace is looked for on the following
  // lines, and empty ones are allowed. On success the cursor is past the line of the closing
  // brace.
  CLexWord* t = NextToken(list);
  while (t && t->code == kEnd) t = NextToken(list);
  if (!t || t->code != zasm::kOpenBrace) {
    Ctx().Record(80, t);
    SkipLine(list);
    return false;
  }
  if (g_blockNesting >= kMaxBlockNesting) {
    // The whole block is passed over, up to its "}" and that line's end.
    Ctx().Record(2, t);
    list.MoveNext();
    if (list.SkipToCloseBrace()) SkipLine(list);
    return false;
  }
  list.MoveNext();
  if (!ExpectLineEnd(list, 80)) return false;
  auto* block = new (std::nothrow) CSentenceNode();
  if (!block) return false;
  block->sentenceType = 1;
  // Attached before its lines are parsed, so the tree holds the block even if parsing fails
  // halfway.
  owner->AppendChild(block);
  ++g_blockNesting;
  bool ok = ParseBlock(list, fn, block);
  --g_blockNesting;
  return ok;
}

// Reads one block after its opening brace, giving each line a sentence with a type number, and
// checks little beyond that: instructions keep their first token and are generated later. Each way
// out leaves the scope that was opened here. False is returned at the end of the source, when
// memory runs out, or when text follows the closing brace.
bool ParseBlock(CLexWordList& list, CFunctionNode* fn, CSentenceNode* block) {
  CAsmContext& ctx = Ctx();
  if (!ctx.OpenScope()) return false;
  block->blockScope = ctx.CurrentScope();
  for (;;) {
    CLexWord* t = NextToken(list);
    if (!t) {
      ctx.Record(24, nullptr);
      ctx.LeaveScope();
      return false;
    }
    if (t->code == kEnd) continue;
    if (t->code == zasm::kCloseBrace) {
      ctx.LeaveScope();
      list.MoveNext();
      return ExpectLineEnd(list, 80);
    }
    auto* s = new (std::nothrow) CSentenceNode();
    if (!s) {
      ctx.Record(2, t);
      ctx.LeaveScope();
      return false;
    }
    s->firstToken = t;
    // The node of the first token is what GenerateInstruction starts from. For a label it is
    // replaced below by the symbol, so the sentence type has to be known before the payload is
    // read.
    s->payload = list.GetCursor();
    s->blockScope = block->blockScope;
    block->AppendChild(s);
    switch (t->code) {
      case kLabelWord: {
        s->sentenceType = 4;
        CLexWord* name = NextToken(list);
        // Labels live in the function body's scope.
        ctx.EnterScope(fn->body->blockScope);
        CAsmSymbol* sym = IsEnd(name) ? nullptr : DeclareNewSymbol(name);
        ctx.LeaveScope();
        if (!sym) {
          if (IsEnd(name)) ctx.Record(79, name);
          SkipLine(list);
          break;
        }
        sym->kind = zasmsym::kLabel;
        // The pointer carries the code offset as an integer, with -1 for not placed yet; Primary
        // reads it in that form. As it is no allocation, ownership is switched off, or the symbol
        // would try to free it.
        sym->object = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
        sym->ownsObject = 0;
        s->payload = sym;
        CLexWord* after = NextToken(list);
        if (after && after->code == kColon) list.MoveNext();
        ExpectLineEnd(list, 79);
        break;
      }
      case 8257:  // if
      case 8197:  // while
        s->sentenceType = t->code == 8257 ? 6 : 9;
        SkipLine(list);
        // The result is not used: a bad nested block has reported itself, and the loop goes on
        // with the following lines to find further errors.
        ParseNestedBlock(list, fn, s);
        break;
      case 8506:
      case 8258:
        s->sentenceType = t->code == 8506 ? 7 : 8;
        SkipLine(list);
        ParseNestedBlock(list, fn, s);
        break;
      case 8205: s->sentenceType = 10; SkipLine(list); break;
      case 8206: s->sentenceType = 11; SkipLine(list); break;
      case 8207: s->sentenceType = 12; SkipLine(list); break;
      case 16544: s->sentenceType = 14; SkipLine(list); break;
      default:
        s->sentenceType = 5;
        // A line beginning with a type name declares a local, and the flag notes for the whole
        // function that it has some.
        if (t->code == zasm::kTypeName) fn->hasLocals = 1;
        SkipLine(list);
        break;
    }
  }
}

bool ParseFunctionBody(CLexWordList& list, CFunctionNode* fn) {
  // Reads the opening brace with its optional list of registers and then the lines. The body is
  // also typed as a block, so the functions that walk the enclosing scopes treat it like a nested
  // one.
  CAsmContext& ctx = Ctx();
  CLexWord* t = NextToken(list);
  while (t && t->code == kEnd) t = NextToken(list);
  if (!t || t->code != zasm::kOpenBrace) {
    ctx.Record(80, t);
    SkipLine(list);
    return false;
  }
  t = NextToken(list);
  if (t && t->code == zasm::kLess) {
    fn->savedToken = t;
    for (;;) {
      CLexWord* r = NextToken(list);
      if (!r || !IsRegister(r->code)) {
        ctx.Record(81, r);
        SkipLine(list);
        return false;
      }
      // Pushed in the order written, so the register named last ends on top of the stack.
      fn->savedRegisters.Push(r->code);
      CLexWord* sep = NextToken(list);
      if (sep && sep->code == zasm::kGreater) break;
      if (!sep || sep->code != kComma) {
        ctx.Record(81, sep);
        SkipLine(list);
        return false;
      }
    }
    list.MoveNext();
  }
  if (!ExpectLineEnd(list, 80)) return false;
  auto* body = new (std::nothrow) CSentenceNode();
  if (!body) return false;
  body->sentenceType = 1;
  // Must be set before ParseBlock, which reaches the label scope through fn->body; ParseBlock
  // stores the scope in it before reading the first line.
  fn->body = body;
  return ParseBlock(list, fn, body);
}

}  // namespace zasmgen

using namespace zasmgen;

// --- Public interface -------------------------------------------------------------

int32_t ImmSizeClass(int64_t v) {
  // The limits are a little tighter than the fields themselves: 126 takes one byte, 127 already
  // takes two, and 32767 takes four. The result is a starting choice that callers may widen or
  // fix.
  if (v >= -126 && v <= 126) return 1;
  if (v >= -32766 && v <= 32766) return 2;
  if (v >= -2147483646LL && v <= 2147483646LL) return 4;
  return 8;
}

void zasmgen::NarrowWordPush(CImmValue& imm) {
  // The class for 40000 is 4, but a 16-bit push moves one word, and 40000 fits it as an unsigned
  // value. Both the signed and the unsigned reading of a word are admitted, from -32768 to 65535;
  // a symbol's field keeps its size.
  if (Ctx().bitMode != 16 || imm.symbol || imm.size != 4) return;
  const int64_t v = static_cast<int64_t>(imm.Get64());
  if (v >= -32768 && v <= 65535) imm.size = 2;
}

int32_t DispSize(int32_t v) {
  // 0 stands for no displacement field at all, 127 takes one byte and 128 a full Word. Addressing
  // forms that cannot do without a field have to correct the 0 themselves.
  if (v == 0) return 0;
  if (v >= -127 && v <= 127) return 1;
  return Word();
}

CExprOperand EvaluateExpression(CLexWordList& list, CLinkNode* start, CLinkNode* end, bool memoryMode) {
  // Creates a fresh evaluator for each expression, so no state carries over apart from the list's
  // cursor, which is left wherever the last look put it. Callers must tell a positive error, which
  // is a message, from -1, which asks for a later attempt.
  CEvaluator e(list, start, end, memoryMode);
  return e.Run();
}

namespace {

// A fresh name, or a function's name (a further overload).
// A fresh name or another symbol's (a function's gives a further overload,
// any other kind is refused with 63 when declared).
bool UsableName(const CLexWord* t) { return t && (ClassifyName(t) == 0 || ClassifyName(t) == 1); }

// Declares a function name (or alias): new, or a further overload.
CAsmSymbol* DeclareFunctionSymbol(const CLexWord* nameToken, const CWString& name, CFunctionNode* fn, int32_t kind,
                                  bool isAlias) {
  CAsmContext& ctx = Ctx();
  CAsmSymbol* existing = ctx.FindSymbol(name);
  if (!existing) {
    CAsmFunctionSymbol* s = ctx.AddFunctionSymbol(name);
    if (!s) {
      ctx.Record(2, nameToken);
      return nullptr;
    }
    s->kind = kind;
    s->object = fn;
    // One symbol at most may own the node. A declared function belongs to its main name; an alias
    // shares the node, and a function with a body belongs to its code section. Owning it twice
    // would free it twice.
    s->ownsObject = kind == zasmsym::kDeclaredFunction && !isAlias ? 1 : 0;
    s->token = nameToken;
    return s;
  }
  if (existing->kind != zasmsym::kFunction && existing->kind != zasmsym::kDeclaredFunction) {
    CErrorEntry* e = ctx.Record(63, nameToken);
    (void)e;
    return nullptr;
  }
  auto* fs = static_cast<CAsmFunctionSymbol*>(existing);
  // The new function is compared with each existing overload, not just the first. Equal slot
  // counts would leave a call ambiguous, and at most one overload may have the C attribute.
  for (CAsmFunctionSymbol* o = fs; o; o = o->nextOverload) {
    CFunctionNode* other = FunctionOf(o);
    if (!other) continue;
    // Overloads differ in their number of parameter slots: a call pushes one
    // slot per argument, whatever the parameter's size.
    if (other->ParamSlots() == fn->ParamSlots() || other->ParamSlots() < 0) {
      ctx.Record(64, nameToken);
      return nullptr;
    }
    if ((fn->attributes & 1) && (other->attributes & 1)) {
      ctx.Record(65, nameToken);
      return nullptr;
    }
  }
  auto* s = new (std::nothrow) CAsmFunctionSymbol();
  if (!s) return nullptr;
  s->kind = kind;
  s->object = fn;
  s->ownsObject = kind == zasmsym::kDeclaredFunction && !isAlias ? 1 : 0;
  s->name = name;
  s->token = nameToken;
  // Added at the end, so the first symbol stays the one that a lookup by name finds, and the
  // others are reached from it through nextOverload.
  CAsmFunctionSymbol* tail = fs;
  while (tail->nextOverload) tail = tail->nextOverload;
  tail->nextOverload = s;
  return s;
}

}  // namespace

// Reads the attributes, the name, an optional alias and the parameters, and declares the symbols
// last, so that a bad header leaves none behind. On false the caller still owns the node and
// deletes it. The symbol kind decides whether parameters must have names.
bool ParseFunctionHeader(CLexWordList& list, CFunctionNode* fn, int32_t symbolKind) {
  CAsmContext& ctx = Ctx();
  fn->functionToken = list.GetCurrent();
  CLexWord* t = NextToken(list);
  if (IsEnd(t)) {
    ctx.Record(59, t);
    return false;
  }
  while (t->code == kColon) {
    CLexWord* a = NextToken(list);
    if (!a || !(a->text.Equals(u"C") || a->text.Equals(u"c"))) {
      ctx.Record(60, a);
      SkipLine(list);
      return false;
    }
    // The bit is tested twice later: it permits the parameter marker without a fixed size, and
    // limits a name to one overload of this sort.
    fn->attributes |= 1;
    t = NextToken(list);
  }
  if (!UsableName(t)) {
    ctx.Record(61, t);
    SkipLine(list);
    return false;
  }
  const CLexWord* nameToken = t;
  fn->name = t->text;
  const CLexWord* aliasToken = nullptr;
  t = NextToken(list);
  if (t && t->code == kColon) {
    t = NextToken(list);
    if (!UsableName(t)) {
      ctx.Record(61, t);
      SkipLine(list);
      return false;
    }
    if (t->text.Equals(fn->name)) {
      ctx.Record(62, t);
      SkipLine(list);
      return false;
    }
    aliasToken = t;
    fn->alias = t->text;
    t = NextToken(list);
  }
  if (!t || t->code != kLParen) {
    ctx.Record(59, t);
    SkipLine(list);
    return false;
  }
  // A parameter may not be larger than this Word: 2 bytes in 16-bit code and 4 in the other modes.
  // The distance between slots is set separately, by MachineWord, after the list has been read.
  int32_t w = Word();
  t = NextToken(list);
  if (t && t->code == kRParen) {
    t = NextToken(list);
  } else {
    for (;;) {
      auto* p = new (std::nothrow) CParamsNode();
      if (!p) return false;
      if (t && t->code == 8275) {
        // The marker without a type is allowed only with the C attribute. It is stored with the
        // size -1, which sets it apart from parameters with a real size.
        if (!(fn->attributes & 1)) {
          delete p;
          ctx.Record(68, t);
          SkipLine(list);
          return false;
        }
        p->kind = 5;
        p->size = -1;
        t = NextToken(list);
      } else {
        CClassDefine* type = t && t->code == zasm::kTypeName ? FindType(t) : nullptr;
        if (!type) {
          delete p;
          ctx.Record(67, t);
          SkipLine(list);
          return false;
        }
        if (type->size > w) {
          delete p;
          ctx.Record(69, t);
          SkipLine(list);
          return false;
        }
        p->decl.typeName = t->text;
        p->decl.type = type;
        p->size = type->size;
        t = NextToken(list);
        if (t && (t->code == 0 || t->code == zasm::kUnknownName || (t->code >= 4211 && t->code <= 4219))) {
          // A name that already belongs to a symbol elsewhere is accepted, as its token class
          // shows; only a repetition within the same function is refused.
          if (fn->FindParam(t->text)) {
            delete p;
            ctx.Record(70, t);
            SkipLine(list);
            return false;
          }
          p->decl.name = t->text;
          p->decl.token = t;
          t = NextToken(list);
        } else if (symbolKind == zasmsym::kFunction) {
          delete p;
          ctx.Record(66, t);
          SkipLine(list);
          return false;
        }
      }
      // From here the function owns the record. Errors before this point must delete it, those
      // after it must not.
      fn->AppendChild(p);
      if (t && t->code == kComma) {
        t = NextToken(list);
        continue;
      }
      if (t && t->code == kRParen) {
        t = NextToken(list);
        break;
      }
      ctx.Record(67, t);
      SkipLine(list);
      return false;
    }
  }
  if (!ExpectLineEnd(list, 59)) return false;
  fn->SetParamOffsets(MachineWord(), true);  // 64-bit code: eight-byte slots
  CAsmSymbol* alias = nullptr;
  // The alias is declared before the main name, and if it is refused the main name is not declared
  // at all, so the node the caller deletes has no symbol left pointing to it.
  if (aliasToken && !(alias = DeclareFunctionSymbol(aliasToken, fn->alias, fn, symbolKind, true))) return false;
  CAsmSymbol* name = DeclareFunctionSymbol(nameToken, fn->name, fn, symbolKind, false);
  if (!name) {
    // The caller deletes the node: the alias must not keep pointing at it.
    if (alias) alias->object = nullptr;
    return false;
  }
  if (alias) {
    // Linked both ways, so that either name leads to the other, whichever one the source uses.
    static_cast<CAsmFunctionSymbol*>(alias)->linked = name;
    static_cast<CAsmFunctionSymbol*>(name)->linked = alias;
  }
  return true;
}

// Reads one code block in either of its two forms, which differ in the opening and closing tokens.
// The functions in it are parsed and attached to the section, but no instruction is made here.
// Most errors are reported and passed over, so one bad function does not hide the messages of the
// next.
bool ParseCodeBlock(CLexWordList& list, CCodeRootNode& root, bool braceForm) {
  CAsmContext& ctx = Ctx();
  CLexWord* opening = list.GetCurrent();
  list.MoveNext();
  if (!ExpectLineEnd(list, 73)) return false;
  if (braceForm) {
    CLexWord* t = NextToken(list);
    if (!t || t->code != zasm::kOpenBrace) {
      ctx.Record(73, t);
      SkipLine(list);
      return false;
    }
    list.MoveNext();
    if (!ExpectLineEnd(list, 73)) return false;
  }
  CSectionNode* section = GetTopSection(root, zasmsection::kCode, opening);
  if (!section) {
    ctx.Record(2, opening);
    return false;
  }
  section->bitMode = root.bitMode;
  ctx.bitMode = root.bitMode;
  // The mode is kept in three places with different readers: the section, the context that Word
  // and MachineWord consult, and the instruction list that Emit copies from. They must agree while
  // the block's functions are handled.
  if (auto* code = static_cast<CCodeSectionNode*>(section); code->insns) code->insns->bitMode = root.bitMode;
  for (;;) {
    CLexWord* t = NextToken(list);
    if (!t) {
      ctx.Record(24, nullptr);
      return false;
    }
    if (t->code == kEnd) continue;
    if ((braceForm && t->code == zasm::kCloseBrace) || (!braceForm && t->code == kCodeClose)) {
      list.MoveNext();
      return ExpectLineEnd(list, 73);
    }
    // A stray line is reported and skipped, and the loop continues with the next one in place of
    // giving up the block.
    if (t->code != kFunctionWord && t->code != kEntryWord) {
      ctx.Record(74, t);
      SkipLine(list);
      continue;
    }
    // A program has one entry, across all code blocks of the root, so a second one ends this
    // block.
    if (t->code == kEntryWord && root.entry) {
      ctx.Record(75, t);
      // The rest of the block is passed over.
      if (braceForm ? list.SkipToCloseBrace() : list.FindCode(kCodeClose, false)) SkipLine(list);
      return false;
    }
    auto* fn = new (std::nothrow) CFunctionNode();
    if (!fn) {
      ctx.Record(2, t);
      return false;
    }
    fn->bitMode = root.bitMode;
    if (!ParseFunctionHeader(list, fn, zasmsym::kFunction)) {
      delete fn;
      SkipLine(list);
      // The body of a refused header is passed over too, so that its lines
      // are not read as functions of the block.
      CLinkNode* here = list.GetCursor();
      // Looks ahead for a body in parentheses or braces. If the next filled line starts with
      // neither, the refused header had no body, and the cursor goes back so that the line is read
      // in its turn.
      CLexWord* next = NextToken(list);
      while (next && next->code == kEnd) next = NextToken(list);
      if (next && (next->code == kLParen || next->code == zasm::kOpenBrace)) {
        bool paren = next->code == kLParen;
        list.MoveNext();
        if (paren ? list.SkipToClose(kLParen, kRParen, -1) : list.SkipToCloseBrace()) SkipLine(list);
      } else {
        list.SetCursor(here);
      }
      continue;
    }
    ctx.NumberFunction(fn, t->fileIndex);
    // The section takes the function over here, so a failure in the body below must not delete it;
    // what has been parsed stays in the tree.
    section->AppendChild(fn);
    if (t->code == kEntryWord) root.entry = fn;
    if (!ParseFunctionBody(list, fn)) {
      // Skip to the end of the body.
      list.SkipToCloseBrace();
      SkipLine(list);
    }
    fn->lastToken = list.GetCurrent();
  }
}

namespace zasmgen {

void EnterScopes(CSentenceNode* sentence) {
  // The enclosing blocks, outermost first.
  CSentenceNode* chain[256];
  int n = 0;
  for (CTreeNode* node = sentence; node && n < 256; node = node->GetOwner())
    if (node->GetType() == zasmtree::kSentence && static_cast<CSentenceNode*>(node)->sentenceType == 1)
      chain[n++] = static_cast<CSentenceNode*>(node);
  for (int i = n - 1; i >= 0; --i) Ctx().EnterScope(chain[i]->blockScope);
}

int LeaveScopes(CSentenceNode* sentence) {
  // Walks the same owners as EnterScopes and leaves one scope for each block found, so the two
  // stay paired as long as the tree is not changed in between. The count is returned for the
  // caller's use.
  int n = 0;
  for (CTreeNode* node = sentence; node; node = node->GetOwner())
    if (node->GetType() == zasmtree::kSentence && static_cast<CSentenceNode*>(node)->sentenceType == 1) {
      Ctx().LeaveScope();
      ++n;
    }
  return n;
}


// Re-resolves the operands of an instruction whose operands named what was
// not placed, into ops; false when something is still not placed.
bool ResolveOperands(CGenState& gs, const CInsn* insn, CInsnOperands& ops) {
  // The instruction itself is not changed: the work is done on a copy of its operands, which is
  // written to ops at the end. The scopes and the bit mode are restored before returning.
  auto* sentence = static_cast<CSentenceNode*>(insn->scope);
  // The fix-up pass runs after every function is coded: the instruction is
  // resolved in the bit mode of its own function.
  CAsmContext& ctx = Ctx();
  const int32_t mode = ctx.bitMode;
  if (insn->ops.bitMode) ctx.bitMode = insn->ops.bitMode;
  EnterScopes(sentence);
  CStatement st;
  st.list = gs.list;
  st.root = gs.root;
  st.insns = gs.insns;
  st.sentence = sentence;
  st.ops = insn->ops;
  st.count = insn->GetOperandCount();
  // The flag is not stored with the instruction, so it is derived from the width of the branch
  // field; losing it would let ResolveTarget widen a short branch.
  st.oneByteTarget = insn->ops.imm.size == 1 && IsRelativeBranchId(insn->ops.code);
  for (int i = 0; i < st.count; ++i) {
    const CInsnArg& a = *reinterpret_cast<const CInsnArg*>(static_cast<char*>(insn->args) + i * CInsn::kWideArgSize);
    if (a.kind == 3 || a.kind == 5) {
      // The field widths must stay as first encoded. The code after this instruction has its
      // offsets already, so a displacement shrinking from four bytes to one would move labels that
      // others have used.
      CRmOperand keep = st.ops.rm;
      if (ResolveMemory(st, a)) {
        // The width chosen first stays.
        st.ops.rm.disp.size = keep.disp.size;
        if (keep.memSize) st.ops.rm.memSize = keep.memSize;
      }
    } else if (a.kind == 4) {
      // Saved for the same reason: the value is filled in, but the field's width stays what it was
      // when the following code was placed.
      int32_t size = st.ops.imm.size;
      if (IsRelativeBranchId(st.ops.code)) {
        ResolveTarget(st, a);
      } else {
        ResolveImmediate(st, a, st.ops.imm);
      }
      st.ops.imm.size = size;
    }
  }
  LeaveScopes(sentence);
  ctx.bitMode = mode;
  ops = st.ops;
  return st.mark != kResolveAgain;
}

void ResolveAgain(CGenState& gs, CInsn* insn) {
  // Source and result may be the same block, since ResolveOperands works on a copy and assigns at
  // the end. The encoding is renewed afterwards, because it was made with zeros in the open
  // fields.
  ResolveOperands(gs, insn, insn->ops);
  insn->Encode();
}

bool IsLabelBranch(const CInsnOperands& ops) {
  // A branch without a symbol has an absolute code offset in its immediate, as ResolveTarget
  // leaves it for labels. With a symbol the displacement is left to a relocation.
  return IsRelativeBranchId(ops.code) && ops.form == FORM_REL && !ops.imm.symbol;
}

// A label branch's displacement from its absolute target; false (error 154
// at the statement, when record is set) when a one-byte width cannot hold it.
bool MakeRelative(CInsn* insn, int32_t offset, bool record) {
  // Displacements count from the end of the instruction: a two-byte jump at offset 30 to a label
  // at 16 gets 16 - (30 + 2) = -16. The absolute target is overwritten, so this must be done once
  // for each instruction.
  int64_t target = static_cast<int32_t>(insn->ops.imm.value);
  int64_t disp = target - (offset + insn->GetSize());
  bool fits = insn->ops.imm.size != 1 || (disp >= -128 && disp <= 127);
  // Leaves before anything is changed, so that FinishEarly can keep the instruction for the final
  // pass, which makes the same test again and reports it.
  if (!fits && !record) return false;
  if (!fits) {
    auto* sentence = static_cast<CSentenceNode*>(insn->scope);
    Ctx().Record(154, sentence ? sentence->firstToken : nullptr);
  }
  insn->ops.imm.Set64(static_cast<uint64_t>(disp));
  insn->Encode();
  return fits;
}

// Whether the instruction names a symbol in a field narrower than 32 bits
// (16-bit code): the object's relocations write 32 bits, so the linker
// would write past the field into the code after it.
bool HasNarrowRelocation(const CInsn* insn) {
  // Raw data has no encoding to look at and gives false. The field lengths come from the finished
  // encoding, since the operand's wish and the bytes written may differ.
  const CInsnEncoding* e = insn->IsRaw() ? nullptr : insn->enc.Full();
  const CInsnOperands& ops = insn->ops;
  if (!e || ops.bitMode != 16) return false;
  if (ops.imm.symbol && insn->GetImmediateOffset() >= 0 && e->immLength < 4) return true;
  // A direct address without a ModR/M byte (moffs) is written where the
  // immediate goes.
  const int addressLength = e->dispLength ? e->dispLength : e->immLength;
  return IsMemoryForm(ops.form) && ops.rm.disp.symbol && insn->GetDisplacementOffset() >= 0 && addressLength < 4;
}

// A relative call or jump of 16-bit code to a function of this file needs no
// relocation: its displacement is known once every function is placed.
bool BranchToOwnFunction(const CInsn* insn) {
  // True only for a function with a body here that has its code offset. A declared function stays
  // with the linker, so FixUpBranches reports it when the field is narrow.
  const CInsnOperands& ops = insn->ops;
  if (!IsRelativeBranchId(ops.code) || ops.form != FORM_REL || !ops.imm.symbol) return false;
  auto* sym = static_cast<CAsmSymbol*>(ops.imm.symbol);
  if (sym->kind != zasmsym::kFunction) return false;
  auto* fn = static_cast<CFunctionNode*>(sym->object);
  return fn && fn->codeOffset >= 0;
}

// Gives an instruction at offset its final form now when the final pass
// would give it the same one without reporting anything: its operands
// resolve (everything they name is placed) and a label branch's
// displacement fits. False leaves the instruction as it was.
bool FinishEarly(CGenState& gs, CInsn* insn, int32_t offset) {
  if (insn->IsRaw()) return true;
  // A narrow field that names a symbol is left to the final pass.
  if (HasNarrowRelocation(insn)) return false;
  // Kept because the operands may be replaced before the branch test fails. Going back to them,
  // and encoding again, keeps the promise that a false result changes nothing.
  CInsnOperands before = insn->ops;
  if (insn->state == kResolveAgain) {
    CAsmContext& ctx = Ctx();
    int32_t records = ctx.quietRecords;
    // While quiet is raised, messages are meant to be counted, not reported; the comparison of
    // quietRecords shows whether the final pass would have something to say. Such an instruction
    // is left for it, so that the message appears once and in its order.
    ++ctx.quiet;
    CInsnOperands ops;
    bool placed = ResolveOperands(gs, insn, ops);
    --ctx.quiet;
    if (!placed || ctx.quietRecords != records) return false;
    insn->ops = ops;
    insn->Encode();
  }
  if (IsLabelBranch(insn->ops) && !MakeRelative(insn, offset, false)) {
    insn->ops = before;
    insn->Encode();
    return false;
  }
  return true;
}

void AppendEncoded(CCodeSectionNode& code, const CInsn* insn, int32_t offset) {
  // Appends the bytes, then notes the places the linker must fill. A relocation's position is the
  // instruction's offset plus that of the field: for an instruction at 100 with its field at byte
  // 1 it is 101. The number beside it is 1 for a relative branch and 0 for an absolute address.
  int size = insn->GetSize();
  if (insn->IsRaw()) {
    const uint8_t* raw = insn->GetRawData();
    code.encoded.insert(code.encoded.end(), raw, raw + size);
    return;
  }
  uint8_t buffer[kMaxInsnBytes];
  int length = insn->WriteBytes(buffer, true);
  code.encoded.insert(code.encoded.end(), buffer, buffer + length);
  const CInsnOperands& ops = insn->ops;
  if (ops.imm.symbol && insn->GetImmediateOffset() >= 0)
    code.encodedRelocations.push_back({static_cast<uint32_t>(offset + insn->GetImmediateOffset()),
                                       IsRelativeBranchId(ops.code) && ops.form == FORM_REL ? 1u : 0u,
                                       ops.imm.symbol});
  if (IsMemoryForm(ops.form) && ops.rm.disp.symbol && insn->GetDisplacementOffset() >= 0)
    code.encodedRelocations.push_back(
        {static_cast<uint32_t>(offset + insn->GetDisplacementOffset()), 0u, ops.rm.disp.symbol});
}

void FinishCode(CGenState& gs, CLinkNode* after, int32_t offset) {
  CCodeSectionNode* code = gs.root->CodeSection();
  // Runs only when the bytes encoded so far end exactly where this stretch of instructions begins.
  // Otherwise the appended code would not lie at the offsets already given to labels, and the work
  // is left to the final pass.
  if (!code || code->insns != gs.insns || code->EncodedSize() != offset) return;
  CInsnsList done;
  // The node before the current one is held, because MoveNextTo takes out the node that follows
  // it. After a removal prev stays and its next is the following instruction; a kept instruction
  // becomes the new prev.
  CLinkNode* prev = after;
  for (CLinkNode* node = prev->next; node; node = prev->next) {
    auto* insn = static_cast<CInsn*>(node->item);
    if (FinishEarly(gs, insn, offset)) {
      AppendEncoded(*code, insn, offset);
      // Moved to a local list and not deleted yet, since its size is still read below to advance
      // the offset. The list is emptied after the loop.
      gs.insns->MoveNextTo(prev, done);
    } else {
      // A kept instruction leaves a gap of zeros of its own size and has its offset remembered, so
      // the bytes appended after it stand in their final places.
      code->keptOffsets[insn] = offset;
      code->encoded.resize(code->encoded.size() + static_cast<size_t>(insn->GetSize()), 0);
      prev = node;
    }
    offset += insn->GetSize();
  }
  done.RemoveAll();
}

void FixUpBranches(CGenState& gs) {
  // The last pass, run when the functions have been coded. For each instruction left in the list
  // the order matters: operands are resolved first, then a branch within the file loses its
  // symbol, then label targets become relative, and only then is a remaining narrow symbol
  // reported.
  CInsnsList& insns = *gs.insns;
  CCodeSectionNode* code = gs.root->CodeSection();
  int32_t running = code ? code->EncodedSize() : 0;
  for (CLinkNode* n = insns.GetFirst(); n; n = n->next) {
    auto* insn = static_cast<CInsn*>(n->item);
    if (insn->state == kResolveAgain) ResolveAgain(gs, insn);
    // An instruction kept by FinishCode lies in a gap inside the encoded bytes, so its offset is
    // asked from the section and not summed over the list. Without a section the running sum below
    // is used.
    int32_t offset = code ? code->ListedOffset(insn, insn->GetSize(), running) : running;
    if (!code) running += insn->GetSize();
    if (HasNarrowRelocation(insn) && BranchToOwnFunction(insn)) {
      // The function's own offset, made relative like a label's.
      insn->ops.imm.value = static_cast<CFunctionNode*>(static_cast<CAsmSymbol*>(insn->ops.imm.symbol)->object)->codeOffset;
      // Dropping the symbol makes this a label branch in the sense of IsLabelBranch, so the next
      // step turns the function's offset into a displacement and no relocation remains to be
      // refused.
      insn->ops.imm.symbol = nullptr;
    }
    if (IsLabelBranch(insn->ops)) MakeRelative(insn, offset, true);
    // Any other symbol in a narrow field would need a relocation the object
    // cannot hold.
    if (HasNarrowRelocation(insn)) {
      auto* sentence = static_cast<CSentenceNode*>(insn->scope);
      Ctx().Record(kZasmNarrowRelocationError, sentence ? sentence->firstToken : nullptr);
    }
  }
}

}  // namespace zasmgen

