// Expressions with constant folding, their lowering into instruction
// sentences on temporaries, and the instruction statement.
#include <cmath>

#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;


namespace {

ExprPtr MakeInt(int32_t v, CLexWord* word) {
  auto item = std::make_unique<CExprItem>();
  item->kind = CExprItem::kInt;
  item->ivalue = v;
  item->word = word;
  return item;
}

bool IsConstant(const CExprItem& i) { return i.kind == CExprItem::kInt || i.kind == CExprItem::kFloat; }
double AsDouble(const CExprItem& i) { return i.kind == CExprItem::kInt ? i.IntAsDouble() : i.fvalue; }

// Node operations and the instruction operator each lowers to.
int LoweredOperator(int nodeOp) {
  // Node operations 2, 4 and 11 have no entry here, because LowerExpression emits those itself
  // before it would ask for a translation. A new binary node operation needs a case, or it would
  // be emitted as operator 0.
  switch (nodeOp) {
    case 1: return 2;
    case 3: return 4;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    case 9: return 10;
    case 10: return 12;
    case 12: return 14;
    case 13: return 15;
    default: return 0;
  }
}

}  // namespace

// Decides whether an item may take part in a computation. Constants and inner nodes pass without a
// look inside.
bool CZMLParseWalk::ItemIsArithmetic(const CExprItem& item) {
  switch (item.kind) {
    case CExprItem::kOperand:
      return IsArithmeticOperand(item.operand);
    // A call is not lowered yet and has no operand to inspect, so the type of the callee's first
    // declared result decides. A callee that returns nothing is refused.
    case CExprItem::kCall: {
      CParamsNode* r = item.callee ? item.callee->results : nullptr;
      if (!r) return false;
      CClassDefine* t = r->type;
      return IsFunctionType(t) || IsInt(t) || IsFloat(t) || IsAddr(t, true);
    }
    default:
      return true;
  }
}

// Parses from the current word, not the next one, so the caller must already stand on the
// expression's first word. With an owner the tree is lowered at once, and out ends as a constant
// or a plain operand whose sentences are already mounted. Without an owner nothing is emitted.
bool CZMLParseWalk::ParseExpression(CTreeNode* owner, ExprPtr& out) {
  P.continueHere = true;
  if (!ParseSum(owner, out)) return false;
  if (owner && !LowerExpression(owner, out)) return false;
  return true;
}

// Folding as each operator is read makes chains group to the left: 10 - 3 - 2 becomes 7, then 5.
// For the same reason x + 1 + 2 stays two additions, since the left side is already a node when
// the 2 arrives.
bool CZMLParseWalk::ParseSum(CTreeNode* owner, ExprPtr& out) {
  if (!ParseProduct(owner, out)) return false;
  for (;;) {
    int32_t code = Peek()->code;
    if (code != kPlus && code != kMinus) return true;
    CLexWord* opWord = Next();
    ExprPtr right;
    if (!ParseProduct(owner, right)) return false;
    ExprPtr result;
    if (!Combine(code == kPlus ? 1 : 3, out, std::move(right), opWord, result)) return false;
    out = std::move(result);
  }
}

// The bitwise and shift operators share one level with "*", unlike in C. So 2 + 6 & 3 gives 2 + (6
// & 3) = 4, and 6 | 1 * 2 gives (6 | 1) * 2 = 14.
bool CZMLParseWalk::ParseProduct(CTreeNode* owner, ExprPtr& out) {
  if (!ParsePostfix(owner, out)) return false;
  for (;;) {
    int op;
    switch (Peek()->code) {
      case kStar: op = 5; break;
      case kSlash: op = 6; break;
      case kPercent: op = 7; break;
      case kAmp: op = 8; break;
      case kBar: op = 9; break;
      case kXor: op = 10; break;
      case kShr: op = 12; break;
      case kShl: op = 13; break;
      default: return true;
    }
    CLexWord* opWord = Next();
    ExprPtr right;
    if (!ParsePostfix(owner, right)) return false;
    ExprPtr result;
    if (!Combine(op, out, std::move(right), opWord, result)) return false;
    out = std::move(result);
  }
}

// Each "++" or "--" wraps what was read so far in another node. Nothing changes until
// LowerExpression reaches it, which updates the operand in place and then hands on the same
// operand. With x at 5, x++ * 2 therefore gives 12, not 10.
bool CZMLParseWalk::ParsePostfix(CTreeNode* owner, ExprPtr& out) {
  if (!ParsePrimary(owner, out)) return false;
  for (;;) {
    int32_t code = Peek()->code;
    if (code != kInc && code != kDec) return true;
    CLexWord* w = Next();
    auto node = std::make_unique<CExprItem>();
    node->kind = CExprItem::kNode;
    node->op = code == kInc ? 2 : 4;
    // The operand's word is preferred, so that later errors point at the start of the operand and
    // not at the operator.
    node->word = out->word ? out->word : w;
    node->left = std::move(out);
    if (!SetNodeHeight(*node)) return false;
    out = std::move(node);
  }
}

// Long chains such as a + b + c are built by loops, which the nesting check in ParsePrimary does
// not count, yet each further term deepens the tree by one. LowerExpression recurses over that
// depth, so the limit is enforced here whenever a node is built.
bool CZMLParseWalk::SetNodeHeight(CExprItem& node) {
  int32_t below = 0;
  if (node.left) below = node.left->height;
  if (node.right && node.right->height > below) below = node.right->height;
  node.height = below + 1;
  if (node.height > kMaxNesting) return Error(187, node.word);
  return true;
}

bool CZMLParseWalk::ParsePrimary(CTreeNode* owner, ExprPtr& out) {
  CLexWord* w;
  // The flag holds for one primary only: the first one takes the word already current, and
  // clearing it here makes all later ones advance.
  if (P.continueHere) {
    P.continueHere = false;
    w = CurC();
  } else {
    w = Next();
  }
  NestingLevel level(nesting_);
  if (level.TooDeep()) return Error(187, w);
  // Only the expression's first primary, or a choice there, gives its value
  // to the target function type.
  CClassDefine* target = functionTarget_;
  // Cleared before anything nested is parsed, so that an operand's or a call's own inner
  // expressions do not inherit a target meant for the outer value.
  functionTarget_ = nullptr;
  if (w->code == kLParen) {
    // Parentheses are transparent to the target: the first primary inside them receives it again.
    functionTarget_ = target;
    if (!ParseSum(owner, out)) return false;
    CLexWord* c = Next();
    if (c->code != kRParen) return Error(331, c);
    return true;
  }
  // Operands, calls and choices need a place for their sentences. Without an owner they are not
  // recognised and fall through to the errors at the end, which limits such expressions to
  // constants.
  if (owner) {
    if (IsFunctionToken(w) && Peek()->code == kLParen) {
      auto call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
      if (!call) return ErrorCode(187);
      out = std::make_unique<CExprItem>();
      out->kind = CExprItem::kCall;
      out->call = call;
      out->word = w;
      return ParseCall(owner, call, w, nullptr, &out->callee);
    }
    if (IsAddressOperator(w) && IsTypeToken(Peek())) return ParseOffsetOf(owner, out);
    if (IsFunctionToken(w) || w->code == kStar || w->code == kKwDeref || IsAddressOperator(w) || IsValueToken(w) ||
        w->code == kString || w->code == kWideString) {
      CMountOperand op;
      CClassDefine* inner = nullptr;
      if (!ParseOperand(owner, op, &inner)) return false;
      // A string literal read as a value stands for its address, in every
      // place a value is read.
      StringLiteralAsAddress(op);
      // Through an indirection the value has the pointee's type, so that is the type tested for
      // being callable.
      CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
      // A variable of function type followed by "(" is a call through its value. A function's
      // address is left out here and stays an operand.
      if (op.mode != ZM_MODE_FUNC_ADDR && IsFunctionType(t) && Peek()->code == kLParen) {
        auto call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
        if (!call) return ErrorCode(187);
        zmount_interface_SetFunctionClassVarCallInsnsVar(call, &op);
        out = std::make_unique<CExprItem>();
        out->kind = CExprItem::kCall;
        out->call = call;
        out->word = w;
        return ParseCall(owner, call, w, &op, &out->callee);
      }
      out = std::make_unique<CExprItem>();
      out->kind = CExprItem::kOperand;
      out->operand = op;
      out->word = w;
      return true;
    }
    if (w->code == kQuestion) {
      CMountOperand op;
      if (!ParseChoice(owner, op, target)) return false;
      out = std::make_unique<CExprItem>();
      out->kind = CExprItem::kOperand;
      out->operand = op;
      out->word = w;
      return true;
    }
  }
  if (w->code == kChar || w->code == kWideChar) {
    // The value is the first code unit of the text, so 'A' gives 65; an empty literal gives 0.
    out = MakeInt(w->text.IsEmpty() ? 0 : w->text.GetAt(0), w);
    return true;
  }
  // This test and the one for floating literals rely on the literal codes being contiguous in the
  // word code enumeration.
  if (w->code >= kHex && w->code <= kBinary) {
    // Expressions compute on 32 bits: a literal that needs more keeps its
    // low 32 bits, with the narrowed-immediate warning.
    uint64_t wide = 0;
    bool textNegative = false, beyond64 = false;
    GetUInt64Value(w, wide, textNegative, beyond64);
    // The result is ignored on purpose, as this is only a warning. 0x1FFFFFFFF goes on as
    // 0xFFFFFFFF.
    if (wide > 0xFFFFFFFFull || beyond64) Error(184, w);
    uint32_t u = static_cast<uint32_t>(wide);
    // Negation in unsigned arithmetic gives the two's complement pattern without overflow: 5
    // becomes 0xFFFFFFFB, which reads back as -5. The minus sign in the text then keeps the
    // literal signed, although its pattern is above 0x7FFFFFFF.
    if (textNegative) u = 0u - u;
    out = MakeInt(static_cast<int32_t>(u), w);
    // A literal that does not fit the signed class is unsigned, and so is
    // every constant computed from it.
    out->isUnsigned = u > 0x7FFFFFFFu && !w->text.IsEmpty() && w->text.GetAt(0) != u'-';
    return true;
  }
  if (w->code >= kFloat && w->code <= kFloatLast) {
    out = std::make_unique<CExprItem>();
    out->kind = CExprItem::kFloat;
    out->fvalue = FloatLiteralValue(w);
    out->word = w;
    return true;
  }
  if (w->code == kKwSizeOf) {
    int32_t size = ParseSizeOf(owner);
    if (size < 0) return false;
    out = MakeInt(size, w);
    return true;
  }
  // The sign takes a primary, not a postfix expression, so it binds tighter than a following "++".
  // With x at 5, -x++ negates into a temporary and increments that, giving -4 and leaving x alone.
  if (w->code == kMinus || w->code == kPlus || w->code == kTilde) {
    ExprPtr sub;
    if (!ParsePrimary(owner, sub)) return false;
    if (w->code == kPlus) {
      if (!ItemIsArithmetic(*sub)) return Error(327, sub->word);
      out = std::move(sub);
      return true;
    }
    if (w->code == kMinus) {
      if (sub->kind == CExprItem::kInt) {
        // -2147483648 written out is the smallest signed value, as in
        // initial data, not an unsigned 2147483648 negated.
        if (sub->isUnsigned && sub->ivalue == INT32_MIN && sub->word && sub->word->code >= kHex &&
            sub->word->code <= kBinary)
          sub->isUnsigned = false;
        // Computed modulo 2^32, so the smallest value maps to itself instead of overflowing. The
        // unsigned mark survives: 3000000000 negated is 1294967296.
        sub->ivalue = static_cast<int32_t>(0u - static_cast<uint32_t>(sub->ivalue));
        sub->word = w;
        out = std::move(sub);
        return true;
      }
      if (sub->kind == CExprItem::kFloat) {
        sub->fvalue = -sub->fvalue;
        sub->word = w;
        out = std::move(sub);
        return true;
      }
      if (!ItemIsArithmetic(*sub)) return Error(327, sub->word);
      auto node = std::make_unique<CExprItem>();
      node->kind = CExprItem::kNode;
      // There is no negate operation; the value is subtracted from a constant 0, which
      // LowerExpression turns into a floating zero when the operand is floating.
      node->op = 3;
      node->left = MakeInt(0, w);
      node->right = std::move(sub);
      node->word = w;
      if (!SetNodeHeight(*node)) return false;
      out = std::move(node);
      return true;
    }
    if (sub->kind == CExprItem::kInt) {
      sub->ivalue = ~sub->ivalue;
      out = std::move(sub);
      return true;
    }
    if (sub->kind == CExprItem::kFloat) return Error(324, sub->word);
    if (!ItemIsArithmetic(*sub)) return Error(327, sub->word);
    auto node = std::make_unique<CExprItem>();
    node->kind = CExprItem::kNode;
    // This is the one operation with only a left side besides the increments, so code that walks
    // nodes must accept a null right side.
    node->op = 11;
    node->left = std::move(sub);
    node->word = w;
    if (!SetNodeHeight(*node)) return false;
    out = std::move(node);
    return true;
  }
  if (w->code == kRParen) return Error(331, w);
  return Error(329, w);
}

// Either folds two constants into a new one or builds a node. The result keeps the left side's
// word, so an error found later points at the start of the subexpression. When a node is built,
// both sides are moved into it and left is empty afterwards.
bool CZMLParseWalk::Combine(int op, ExprPtr& left, ExprPtr right, CLexWord* opWord, ExprPtr& out) {
  if (IsConstant(*left) && IsConstant(*right)) {
    bool floating = left->kind == CExprItem::kFloat || right->kind == CExprItem::kFloat;
    out = std::make_unique<CExprItem>();
    out->word = left->word;
    // Integer constants fold in their class, as the generated code computes:
    // unsigned when either operand is unsigned.
    const bool isUnsigned = !floating && (left->isUnsigned || right->isUnsigned);
    out->isUnsigned = isUnsigned;
    // Sums, differences and products use these unsigned copies because signed overflow is
    // undefined in C++. 2147483647 + 1 wraps to -2147483648, and the low 32 bits are the same for
    // both classes.
    uint32_t a = static_cast<uint32_t>(left->ivalue), b = static_cast<uint32_t>(right->ivalue);
    switch (op) {
      case 1:
      case 3:
      case 5:
        if (floating) {
          double x = AsDouble(*left), y = AsDouble(*right);
          out->kind = CExprItem::kFloat;
          out->fvalue = op == 1 ? x + y : op == 3 ? x - y : x * y;
        } else {
          out->kind = CExprItem::kInt;
          out->ivalue = static_cast<int32_t>(op == 1 ? a + b : op == 3 ? a - b : a * b);
        }
        return true;
      case 6:
        // Comparing as a double catches an integer 0 and a floating 0.0 with one test, before
        // either division is made.
        if (AsDouble(*right) == 0) return Error(323, right->word);
        if (floating) {
          out->kind = CExprItem::kFloat;
          out->fvalue = AsDouble(*left) / AsDouble(*right);
        } else {
          out->kind = CExprItem::kInt;
          // The class matters here, unlike for sums: 4294967294 / 2 is 2147483647 unsigned, but
          // the same bits read as signed would give -1. The signed branch answers INT32_MIN / -1
          // itself, since that quotient does not fit and the division is undefined.
          if (isUnsigned)
            out->ivalue = static_cast<int32_t>(a / b);
          else
            out->ivalue = (left->ivalue == INT32_MIN && right->ivalue == -1) ? INT32_MIN : left->ivalue / right->ivalue;
        }
        return true;
      case 7:
      case 8:
      case 9:
      case 10:
        if (floating) return Error(324, left->kind == CExprItem::kFloat ? left->word : right->word);
        out->kind = CExprItem::kInt;
        if (op == 7) {
          if (right->ivalue == 0) return Error(323, right->word);
          // As with division, the class changes the result: 4294967295 % 10 is 5 unsigned and -1
          // signed. A signed divisor of -1 leaves remainder 0 for every left value, and answering
          // directly avoids the undefined INT32_MIN % -1.
          if (isUnsigned)
            out->ivalue = static_cast<int32_t>(a % b);
          else
            out->ivalue = right->ivalue == -1 ? 0 : left->ivalue % right->ivalue;
        } else {
          out->ivalue = static_cast<int32_t>(op == 8 ? (a & b) : op == 9 ? (a | b) : (a ^ b));
        }
        return true;
      // The two shifts end here: a shift between two constants is refused at its operator.
      default:
        return Error(326, opWord);
    }
  }
  if (!ItemIsArithmetic(*left)) return Error(327, left->word);
  if (!ItemIsArithmetic(*right)) return Error(327, right->word);
  out = std::make_unique<CExprItem>();
  out->kind = CExprItem::kNode;
  out->op = op;
  out->word = left->word;
  out->left = std::move(left);
  out->right = std::move(right);
  return SetNodeHeight(*out);
}

// Replaces the item by a constant or an operand, mounting the needed sentences under owner with
// the left side first. For a - b * c the order is t1 = b, t1 *= c, t2 = a, t2 -= t1, so the named
// operands are only read.
bool CZMLParseWalk::LowerExpression(CTreeNode* owner, ExprPtr& item) {
  if (item->kind == CExprItem::kCall) {
    CMountCall* call = item->call;
    // A call used as a value must deliver one; its first result's operand stands for the call from
    // here on.
    if (!call->results) return Error(335, item->word);
    CSentenceNode* s = NewSentenceAt(nullptr, ZM_SENT_CALL, owner);
    if (!s) return ErrorCode(187);
    s->call = call;
    // The sentence holds the call now, so the item lets go of it and the two do not both refer to
    // it.
    item->call = nullptr;
    CMountOperand result = call->results->operand;
    if (!MountChild(owner, s, true)) return ErrorCode(187);
    item->kind = CExprItem::kOperand;
    item->operand = result;
    return true;
  }
  if (item->kind != CExprItem::kNode) return true;
  if (!LowerExpression(owner, item->left)) return false;
  CLexWord* word = item->word;
  if (item->op == 2 || item->op == 4) {
    ExprPtr left = std::move(item->left);
    if (left->kind == CExprItem::kOperand) {
      // The instruction works on the operand itself, with no temporary, and the operand then
      // becomes the item's value.
      if (!EmitInstruction(owner, left->operand, item->op == 2 ? 3 : 5, nullptr)) return false;
    } else if (left->kind == CExprItem::kInt) {
      left->ivalue += item->op == 2 ? 1 : -1;
    } else if (left->kind == CExprItem::kFloat) {
      left->fvalue += item->op == 2 ? 1 : -1;
    }
    item = std::move(left);
    return true;
  }
  if (item->right && !LowerExpression(owner, item->right)) return false;
  // A floating constant takes the floating type of the operand it meets, so
  // that a double-precision computation keeps its precision.
  CExprItem* sides[2] = {item->left.get(), item->right.get()};
  for (int i = 0; i < 2; ++i) {
    CExprItem* side = sides[i];
    CExprItem* other = sides[1 - i];
    if (side && side->kind == CExprItem::kFloat) {
      CClassDefine* t = other && other->kind == CExprItem::kOperand && IsFloatOperand(other->operand)
                            ? GetOperandType(other->operand)
                            : nullptr;
      if (!DeclareFloatConstantAs(side->fvalue, t, side->operand)) return false;
      side->kind = CExprItem::kOperand;
    }
  }
  CExprItem* l = item->left.get();
  CExprItem* r = item->right.get();
  // The left operand's type decides the temporary's type; a constant on the left has none of its
  // own and takes the right side's, so 5 - x is computed in the type of x.
  CClassDefine* type = l->kind == CExprItem::kOperand ? GetOperandType(l->operand)
                                                      : (r ? GetOperandType(r->operand) : BuiltinType(u"int32"));
  // An unsigned constant on the left keeps the operation unsigned, as a
  // uint32 temporary, when the other side is a signed integer.
  if (l->kind == CExprItem::kInt && l->isUnsigned &&
      (type == BuiltinType(u"int32") || type == BuiltinType(u"int16") || type == BuiltinType(u"int8")))
    type = BuiltinType(u"uint32");
  // "/", "%" and ">>" of a constant by an 8- or 16-bit operand compute with
  // the constant's whole value on 32 bits (a temporary of the narrow type
  // would first cut it: 1000 / a byte at 200 would give 1); the result then
  // takes the right operand's type. The other operations give the same low
  // bits either way.
  CClassDefine* resultType = nullptr;
  if (l->kind == CExprItem::kInt && r && r->kind == CExprItem::kOperand &&
      (item->op == 6 || item->op == 7 || item->op == 12) && IsInt(type) && type->size < 4) {
    resultType = type;
    // Only an unsigned narrow operand can meet an unsigned constant here, because the step before
    // has already moved signed ones to uint32, which is no longer narrow.
    type = BuiltinType(l->isUnsigned ? u"uint32" : u"int32");
  }
  // "%", "&", "|", "^", ">>", "<<" and "~" take integers only, as their
  // instruction statements do: a floating side is refused at its first word.
  switch (item->op) {
    case 7: case 8: case 9: case 10: case 11: case 12: case 13: {
      CExprItem* floating = nullptr;
      for (CExprItem* side : sides)
        if (!floating && side && side->kind == CExprItem::kOperand && IsFloatOperand(side->operand)) floating = side;
      if (floating) return Error(297, floating->word ? floating->word : word);
      break;
    }
    default:
      break;
  }
  // Integers that meet a floating temporary become floating constants of
  // its type, as in an instruction statement.
  if (IsFloat(type)) {
    // Must run before the temporary is filled, because the code below chooses between operand and
    // immediate by each side's kind. An integer side changed here is then emitted as an operand.
    for (CExprItem* side : sides) {
      if (side && side->kind == CExprItem::kInt) {
        if (!DeclareFloatConstantAs(side->IntAsDouble(), type, side->operand)) return false;
        side->kind = CExprItem::kOperand;
      }
    }
  }
  CMountOperand temp;
  if (!DeclareTemp(owner, type, temp)) return false;
  // Copying the left side first lets the two-address instruction below change the temporary and
  // not the source operand.
  bool ok = l->kind == CExprItem::kOperand ? EmitInstruction(owner, temp, 1, &l->operand)
                                           : EmitInstructionValue(owner, temp, 1, l->ivalue);
  if (!ok) return false;
  if (item->op == 11) {
    if (!EmitInstruction(owner, temp, 11, nullptr)) return false;
  } else {
    int insn = LoweredOperator(item->op);
    ok = r->kind == CExprItem::kOperand ? EmitInstruction(owner, temp, insn, &r->operand)
                                        : EmitInstructionValue(owner, temp, insn, r->ivalue, r->isUnsigned);
    if (!ok) return false;
  }
  if (resultType) {
    // The 32-bit temporary is kept as the source while temp is declared anew in the narrow type,
    // so the narrowing happens after the computation.
    CMountOperand wide = temp;
    if (!DeclareTemp(owner, resultType, temp) || !EmitInstruction(owner, temp, 1, &wide)) return false;
  }
  // Destroys the old node with both sides, so l, r and sides must not be used past this point.
  item = std::make_unique<CExprItem>();
  item->kind = CExprItem::kOperand;
  item->operand = temp;
  item->word = word;
  return true;
}

bool CZMLParseWalk::IsFunctionValue(const CMountOperand& op) {
  if (op.mode == ZM_MODE_FUNC_ADDR) return true;
  if (op.mode == ZM_MODE_INDIRECT) return IsFunctionType(op.pointeeType);
  // An array of functions, with a positive blockSize, is not itself a function value.
  return op.mode == ZM_MODE_OBJECT && op.blockSize <= 0 && IsFunctionType(op.type);
}

// Returns true whenever there is nothing to compare, so callers may pass any source. For a named
// function it may also change src, selecting the overload that fits the type.
bool CZMLParseWalk::FitFunctionToType(CMountOperand& src, CClassDefine* type, const CLexWord* at) {
  if (!IsFunctionType(type) || !type->function) return true;
  const CWString* given = nullptr;
  if (src.mode == ZM_MODE_FUNC_ADDR) {
    if (!src.symbol) return true;
    // Overloads are tried in chain order and the first that fits wins. Only function-form symbols
    // carry the link, so the cast is made after that test and the chain ends at any other symbol.
    for (CSymbol* cand = src.symbol; cand;
         cand = cand->isFunctionForm ? static_cast<CFunctionSymbol*>(cand)->nextOverload : nullptr) {
      if ((cand->kind == ZM_SYM_FUNCTION || cand->kind == ZM_SYM_FUNCTION_DECL) && cand->function &&
          zmount_interface_FunctionFitsType(ctx, cand->function, type->function)) {
        // The overload taken is used, as a call's is: the object holds its
        // entry.
        src.symbol = cand;
        zmount_interface_SetSymbolUsed(cand, true);
        return true;
      }
    }
    given = zmount_interface_GetSymbolName(src.symbol);
  } else if (src.mode == ZM_MODE_OBJECT || src.mode == ZM_MODE_INDIRECT) {
    // A value that already has a function type cannot switch overloads; it passes when the types
    // are the same object or fit each other.
    CClassDefine* other = src.mode == ZM_MODE_INDIRECT ? src.pointeeType : src.type;
    if (!IsFunctionType(other) || !other->function || other == type ||
        zmount_interface_FunctionFitsType(ctx, other->function, type->function))
      return true;
    given = &other->name;
  } else {
    return true;
  }
  // The message names what was given and the type it was given to.
  CWString both;
  if (given) both = *given;
  both.AppendText(u" \u2192 ");
  both += type->name;
  // Without a usable word there is no position to attach the two names to, so only the bare code
  // is reported.
  if (!at || AtListEnd(at)) return ErrorCode(kZmlFunctionTypeMismatchError);
  g_zmlErrors.Add(both, kZmlFunctionTypeMismatchError, at->fileIndex, at->line, at->column);
  return false;
}

// Handles one statement of the form destination, operator, optional source. It returns the mounted
// sentence, or null after a failure. Sentences that compute the source are mounted during parsing
// and so precede it: x = a + b gives t = a, t += b, x = t.
CSentenceNode* CZMLParseWalk::ParseInstruction(CTreeNode* owner, bool endFlag) {
  CLexWord* first = CurC();
  if (IsAddressOperator(first)) {
    Error(290, first);
    return nullptr;
  }
  CMountOperand dest;
  if (!ParseOperand(owner, dest)) return nullptr;
  CClassDefine* dt = dest.mode == ZM_MODE_INDIRECT ? dest.pointeeType : dest.type;
  // A destination followed by "(" is a call through a function variable, not an assignment. The
  // call parser only reports success, so the sentence is fetched as the owner's last child.
  if (dest.mode != ZM_MODE_FUNC_ADDR && IsFunctionType(dt) && Peek()->code == kLParen) {
    if (!ParseCallStatement(owner, endFlag, &dest)) return nullptr;
    return static_cast<CSentenceNode*>(zmount_interface_GetLastChildSentence(owner));
  }
  CLexWord* opWord = Next();
  int op = GetInstructionOperator(opWord->code);
  if (op < 1 || op > 16) {
    Error(293, opWord);
    return nullptr;
  }
  auto* expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
  if (!expr) {
    ErrorCode(187);
    return nullptr;
  }
  // Frees the expression on every early return below; ownership passes to the sentence only at the
  // end.
  std::unique_ptr<CMountExpr, void (*)(CMountExpr*)> guard(
      expr, [](CMountExpr* e) { zmount_interface_DeleteMountObject(ZM_OBJ_INSN_EXPR, e); });
  expr->left = dest;
  expr->op = op;
  bool destFloat = IsFloatOperand(dest);
  bool srcOperand = false;
  CLexWord* srcWord = nullptr;
  // These operators take no source. Form 1 means none, form 2 a source operand and form 3 an
  // immediate value.
  if (op == 3 || op == 5 || op == 11) {
    expr->form = 1;
  } else {
    // ParseExpression starts at the current word, so the source's first word must be made current
    // here. It is also kept as the position for errors about the source.
    srcWord = Next();
    ExprPtr src;
    // A value stored whole in a function-type destination goes to its type.
    functionTarget_ = (op == 1 || op == 13) && dest.mode != ZM_MODE_FUNC_ADDR && IsFunctionType(dt) ? dt : nullptr;
    const bool parsed = ParseExpression(owner, src);
    // Reset before the result is checked, so that a failed parse cannot leave the target behind
    // for a later expression.
    functionTarget_ = nullptr;
    if (!parsed) return nullptr;
    if (src->kind == CExprItem::kFloat) {
      // A floating constant takes the destination's own floating type.
      if (!DeclareFloatConstantAs(src->fvalue, destFloat ? GetOperandType(dest) : nullptr, expr->right))
        return nullptr;
      expr->form = 2;
      srcOperand = true;
    } else if (src->kind == CExprItem::kInt) {
      // An integer constant is converted to the destination's floating type first, so that 3 is
      // stored as 3.0 and not as an integer bit pattern.
      if (destFloat) {
        if (!DeclareFloatConstantAs(src->IntAsDouble(), GetOperandType(dest), expr->right))
          return nullptr;
        expr->form = 2;
        srcOperand = true;
      } else {
        expr->form = 3;
        expr->right.value = src->ivalue;
        if (src->isUnsigned) expr->right.type = BuiltinType(u"uint32");
      }
    } else {
      expr->form = 2;
      expr->right = src->operand;
      srcOperand = true;
    }
  }
  // An array takes a string literal's characters, and "@=" the address of
  // the literal itself: both want the literal whole.
  if (srcOperand && (op == 13 || (dest.mode == ZM_MODE_OBJECT && dest.blockSize > 0)))
    StringLiteralAsArray(expr->right);
  // Arrays are left out because they receive contents and not a single function value.
  if ((op == 1 || op == 13) && srcOperand && !(dest.mode == ZM_MODE_OBJECT && dest.blockSize > 0) &&
      !FitFunctionToType(expr->right, dt, srcWord))
    return nullptr;
  // An exchange moves each side's value into the other: two function values
  // must fit each other's types (a plain address may meet either).
  if (op == 16 && srcOperand && IsFunctionValue(dest) && IsFunctionValue(expr->right) &&
      !FitFunctionToType(expr->right, dt, srcWord))
    return nullptr;
  const CMountOperand& src = expr->right;
  if (op == 1 && srcOperand && dest.mode != ZM_MODE_INDIRECT && !(dest.mode == ZM_MODE_OBJECT && dest.blockSize > 0) &&
      IsAddr(GetOperandType(dest), true) && src.mode == ZM_MODE_OBJECT && src.blockSize > 0 && src.type &&
      src.type->classKind != ZM_CLASS_STRUCT && src.type->classKind != ZM_CLASS_UNION) {
    // An array assigned to an address gives its address, as it does when
    // passed as an argument (a string literal is already an address here).
    op = 13;
    // Both copies of the operator must change: the checks below read op, while the sentence
    // carries expr->op. With op at 13 the source is no longer required to be arithmetic.
    expr->op = op;
  }
  // Plain assignment from an operand has three cases: an array takes only an array, an arithmetic
  // destination only an arithmetic source, and everything else needs the same type.
  if (op == 1 && srcOperand) {
    if (dest.mode == ZM_MODE_OBJECT && dest.blockSize > 0) {
      if (!(src.mode == ZM_MODE_OBJECT && src.blockSize > 0)) {
        Error(295, srcWord);
        return nullptr;
      }
    } else if (IsArithmeticOperand(dest)) {
      if (!IsArithmeticOperand(src)) {
        Error(294, srcWord);
        return nullptr;
      }
    } else {
      CClassDefine* a = GetOperandType(dest);
      CClassDefine* b = GetOperandType(src);
      // Type objects may differ and still describe the same type, so equal names are accepted too.
      if (!a || !b || (a != b && !a->name.Equals(b->name))) {
        Error(296, srcWord);
        return nullptr;
      }
    }
  } else {
    // Immediate assignments also come this way, so a constant cannot be stored into a destination
    // that is not arithmetic.
    if (!IsArithmeticOperand(dest)) {
      Error(294, first);
      return nullptr;
    }
    // "@=" stores the address of any object.
    if (srcOperand && op != 13 && !IsArithmeticOperand(src)) {
      Error(294, srcWord);
      return nullptr;
    }
  }
  switch (op) {
    case 8: case 9: case 10: case 12: case 14: case 15:
      // These are the remainder, bitwise and shift operators, which need integers on both sides.
      if (destFloat || (srcOperand && IsFloatOperand(src))) {
        Error(297, destFloat ? first : srcWord);
        return nullptr;
      }
      break;
    case 11: case 13:
      if (destFloat) {
        Error(297, first);
        return nullptr;
      }
      break;
    default:
      break;
  }
  if ((op == 3 || op == 5) && dest.mode == ZM_MODE_OBJECT && IsAddr(dest.type, true) && dest.pointeeType &&
      dest.pointeeType->size > 1) {
    // Stepping an address moves by whole elements: "++" on an address of a 4-byte type becomes an
    // addition of the immediate 4. A pointee of size 1 keeps the plain increment.
    expr->op = op == 3 ? 2 : 4;
    expr->form = 3;
    expr->right = CMountOperand{};
    expr->right.value = dest.pointeeType->size;
  }
  // With endFlag unset the terminator is left for the caller to read. The check comes before
  // mounting, so a missing semicolon adds no sentence for this instruction.
  if (endFlag && Next()->code != kSemicolon) {
    Error(211, Cur());
    return nullptr;
  }
  CSentenceNode* s = NewSentenceAt(first, ZM_SENT_INSN, owner);
  if (!s) {
    ErrorCode(187);
    return nullptr;
  }
  s->expr = guard.release();
  if (!MountChild(owner, s, true)) {
    ErrorCode(187);
    return nullptr;
  }
  return s;
}
