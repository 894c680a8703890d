// Operands: variables with member selection and indexing, dereferences,
// addresses, function addresses, size-of and offset-of; temporaries and the
// instruction emitters every lowering goes through.
#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;

namespace {

// Multiplies the dimensions together: 3 and 4 give 12. An empty stack gives 1, so a member without
// dimensions counts as one element and its size can be multiplied by the result without a special
// case.
int32_t ElementCount(CIntStack& dims) {
  int32_t n = 1;
  for (CIntNode* d = dims.GetTop(); d; d = d->next) n *= d->value;
  return n;
}

}  // namespace

// Turns a token code into the operator number that EmitInstruction stores, or 0 when the token is
// no instruction operator. The lowering below writes some of these numbers out as literals (1
// copies, 2 adds, 6 multiplies), so renumbering here means changing those calls too.
int CZMLParseWalk::GetInstructionOperator(int32_t code) {
  switch (code) {
    case kAssign: return 1;
    case 8465: return 2;
    case kInc: return 3;
    case 8466: return 4;
    case kDec: return 5;
    case 8467: return 6;
    case 8468: return 7;
    case 8510: return 8;
    case 8469: return 9;
    case 8470: return 10;
    case kTilde: return 11;
    case 8471: return 12;
    case 8505: return 13;
    case 8717: return 14;
    case 8718: return 15;
    case 8719: return 16;
    case 8452: return 17;
    case 8457: return 18;
    case kGreater: return 19;
    case kLess: return 20;
    case 8221: return 21;
    case 8222: return 22;
    case 8458: return 23;
    case 8459: return 24;
    default: return 0;
  }
}

// --- Temporaries and emitted instructions ------------------------------------------

bool CZMLParseWalk::DeclareTemp(CTreeNode* owner, CClassDefine* type, CMountOperand& out) {
  // A temporary is an ordinary local variable under a generated name, mounted through a sentence
  // of the owner. On success the operand in out stands for the whole variable: symbol, frame
  // offset and type. IsTempName later recognises the name, and that is how other methods tell a
  // value they may overwrite from a variable of the program.
  if (!type) return ErrorCode(187);
  CVarDeclareNode* node = NewVarNode(type, nullptr, nullptr, nullptr, MakeTempName(), 1);
  if (!node) return ErrorCode(187);
  SetString(&node->typeName, type->name);
  // A temporary keeps the node's number -1: unnumbered variables stay out of
  // the debug data, so the debugger's locals list shows only declared names.
  CSentenceNode* s = NewSentenceAt(nullptr, ZM_SENT_LOCAL_VAR, owner);
  if (!s) {
    // No sentence holds the node yet, so it has to be freed here.
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return ErrorCode(187);
  }
  s->var = node;
  CSymbol* sym = zmount_interface_MountLocalVarSentence(ctx, owner, s);
  if (!sym) return ErrorCode(187);
  // A temporary is bounded like a declared local: one that finds no place
  // in a frame below 2 GB is refused where the statement stands.
  if (node->offset < 0) {
    // At the end of the word list there is no word to point at, so the error is reported by its
    // code alone.
    CLexWord* at = Cur();
    return at && !AtListEnd(at) ? Error(kZmlTooLargeError, at) : ErrorCode(kZmlTooLargeError);
  }
  // The operand is reset first, so that an offset, index or mode from an earlier use of out does
  // not stick to the new temporary.
  out = CMountOperand{};
  out.symbol = sym;
  out.value = node->offset;
  out.type = type;
  return true;
}

// Adds one instruction sentence to the owner. Instructions take effect in the order they are
// emitted, so callers must load a temporary before they scale it or add to it.
bool CZMLParseWalk::EmitInstruction(CTreeNode* owner, const CMountOperand& left, int op, const CMountOperand* right) {
  CSentenceNode* s = NewSentenceAt(nullptr, ZM_SENT_INSN, owner);
  auto* e = s ? static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR)) : nullptr;
  if (!e) {
    // Without an expression the sentence is useless; mounting it with keep set to false drops it.
    if (s) MountChild(owner, s, false);
    return ErrorCode(187);
  }
  e->left = left;
  e->op = op;
  // These three operators work on the left operand alone, so form 1 is stored and a right operand
  // passed by the caller is ignored.
  if (op == 3 || op == 5 || op == 11) {
    e->form = 1;
  } else {
    e->form = 2;
    if (right) e->right = *right;
  }
  s->expr = e;
  return MountChild(owner, s, true) || ErrorCode(187);
}

// Same as EmitInstruction, but the right side is a constant (form 3): just its value is filled in.
// Its type stays unset unless the caller asks for unsigned, which marks it as uint32.
bool CZMLParseWalk::EmitInstructionValue(CTreeNode* owner, const CMountOperand& left, int op, int32_t value,
                                         bool isUnsigned, const CLexWord* at) {
  CSentenceNode* s = NewSentenceAt(at, ZM_SENT_INSN, owner);
  auto* e = s ? static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR)) : nullptr;
  if (!e) {
    if (s) MountChild(owner, s, false);
    return ErrorCode(187);
  }
  e->left = left;
  e->op = op;
  e->form = 3;
  e->right.value = value;
  if (isUnsigned) e->right.type = BuiltinType(u"uint32");
  s->expr = e;
  return MountChild(owner, s, true) || ErrorCode(187);
}

// Gives the type of the value the operand yields, not of the variable behind it: taking an address
// yields addr, an indirect operand yields what its address points to, and a function type counts
// as addr.
CClassDefine* CZMLParseWalk::GetOperandType(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return BuiltinType(u"addr");
  CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
  if (IsFunctionType(t)) return BuiltinType(u"addr");
  return t;
}

// Addresses and function types take part in arithmetic as numbers; an operand of a structure type
// does not.
bool CZMLParseWalk::IsArithmeticOperand(const CMountOperand& op) {
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return true;
  CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
  if (IsFunctionType(t)) return true;
  return IsInt(t) || IsFloat(t) || IsAddr(t, true);
}

bool CZMLParseWalk::IsFloatOperand(const CMountOperand& op) {
  // The mode has to be tested before the type: the address of a float variable still carries the
  // float type in op.type, yet its value is an address.
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) return false;
  return IsFloat(op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type);
}

// --- Operands ----------------------------------------------------------------------

bool CZMLParseWalk::ParseOperand(CTreeNode* owner, CMountOperand& out, CClassDefine** innerPointee) {
  // Parsing starts at the current word. Each branch fills x, and the result is copied to out at
  // the end, so out is untouched on failure. An operand holds one level of indirection at most;
  // what needs more is loaded into a temporary first. innerPointee tells the caller what an
  // indirect operand's own value points to, where that is known.
  CLexWord* w = CurC();
  OperandX x;
  if (w->code == kString || w->code == kWideString) {
    // The literal is declared before the test below, because ParseSymbolOperand looks the word up
    // in the symbol table like a variable.
    if (!DeclareStringLiteral(w)) return false;
  }
  if (IsValueToken(w)) {
    if (!ParseSymbolOperand(owner, x) || !FinishOffset(owner, x)) return false;
  } else if (IsFunctionToken(w)) {
    CSymbol* sym = zmount_interface_SymbolTableSearch(ctx, w->text);
    if (!sym) return Error(332, w);
    x.op.symbol = sym;
    x.op.mode = ZM_MODE_FUNC_ADDR;
    x.op.type = BuiltinType(u"addr");
  } else if (w->code == kStar || w->code == kKwDeref) {
    CLexWord* star = w;
    // An optional type in angle brackets after the star replaces the declared pointee, so an
    // address without a known pointee can be dereferenced too.
    CClassDefine* view = nullptr;
    if (Peek()->code == kLess) {
      Next();
      CLexWord* t = Next();
      if (!IsTypeToken(t) || !(view = TypeOfWord(t))) return Error(291, t);
      if (Next()->code != kGreater) return Error(292, Cur());
    }
    CLexWord* n = Next();
    if (n->code == kString || n->code == kWideString) {
      if (!DeclareStringLiteral(n)) return false;
    }
    if (!IsValueToken(n)) return Error(283, n);
    // The selectors are read before the dereference is applied, so a star in front of p->q
    // dereferences the member q, not p.
    if (!ParseSymbolOperand(owner, x) || !FinishOffset(owner, x)) return false;
    // The address to follow lies in memory behind another address. It is copied into a temporary,
    // and the operand then goes through that temporary, which keeps it at one level of
    // indirection.
    if (x.op.mode == ZM_MODE_INDIRECT) {
      CClassDefine* objType = x.op.pointeeType;
      if (!IsAddr(objType, false)) return Error(285, n);
      CMountOperand t;
      if (!DeclareTemp(owner, BuiltinType(u"addr"), t) || !EmitInstruction(owner, t, 1, &x.op)) return false;
      CClassDefine* pointee = view ? view : x.innerPointee;
      if (!pointee) return Error(284, star);
      x.op = t;
      x.op.mode = ZM_MODE_INDIRECT;
      x.op.pointeeType = pointee;
      x.innerPointee = nullptr;
    } else {
      // A type name followed by members is accepted by ParseSymbolOperand but has no storage, so
      // there is no address to follow.
      if (x.op.symbol && zmount_interface_GetSymbolClass(x.op.symbol) == ZM_SYM_TYPE) return Error(283, n);
      if (!IsAddr(x.op.type, false)) return Error(285, n);
      CClassDefine* pointee = view ? view : x.op.pointeeType;
      if (!pointee) return Error(284, star);
      x.innerPointee = nullptr;
      // The variable already holds the address, so switching the mode is enough and no instruction
      // is emitted. An offset or index gathered so far stays and says where in the variable that
      // address lies.
      x.op.mode = ZM_MODE_INDIRECT;
      x.op.pointeeType = pointee;
      x.op.blockSize = 0;
    }
  } else if (IsAddressOperator(w)) {
    CLexWord* n = Next();
    if (n->code == kString || n->code == kWideString) {
      if (!DeclareStringLiteral(n)) return false;
    }
    if (!IsValueToken(n)) return Error(283, n);
    if (!ParseSymbolOperand(owner, x) || !FinishOffset(owner, x)) return false;
    // For an object the mode alone changes. For an indirect operand the address wanted is the
    // value its symbol already holds, so the operand becomes that variable, read as an addr.
    if (x.op.mode == ZM_MODE_OBJECT) {
      x.op.mode = ZM_MODE_ADDRESS;
    } else if (x.op.mode == ZM_MODE_INDIRECT) {
      x.op.mode = ZM_MODE_OBJECT;
      x.op.pointeeType = x.op.pointeeType;
      x.op.type = BuiltinType(u"addr");
    }
    // The result is a single address even if the operand was a whole array, so the block size must
    // not survive.
    x.op.blockSize = 0;
  } else {
    return Error(283, w);
  }
  out = x.op;
  if (innerPointee) *innerPointee = x.innerPointee;
  return true;
}

// Closes the offset of an operand once its selectors are read. A run-time part absorbs the
// constant part and becomes the index symbol. For a[i].y with 12-byte elements and y at 4, the
// temporary holds i * 12, gets 4 added, and byteOffset returns to 0. A purely constant offset
// stays in byteOffset. Clearing haveTemp makes a second call harmless.
bool CZMLParseWalk::FinishOffset(CTreeNode* owner, OperandX& x) {
  if (!x.haveTemp) return true;
  if (x.op.byteOffset != 0 && !EmitInstructionValue(owner, x.temp, 2, x.op.byteOffset)) return false;
  x.op.byteOffset = 0;
  x.op.indexSymbol = x.temp.symbol;
  x.haveTemp = false;
  return true;
}

// The first run-time part is taken over as the operand's offset temporary, and later parts are
// added into it. The temporary passed in must therefore be one that may be overwritten, which
// ParseIndex ensures.
bool CZMLParseWalk::AddToOffset(CTreeNode* owner, OperandX& x, bool haveTemp, const CMountOperand& temp) {
  if (!haveTemp) return true;
  if (!x.haveTemp) {
    x.haveTemp = true;
    x.temp = temp;
    return true;
  }
  return EmitInstruction(owner, x.temp, 2, &temp);
}

bool CZMLParseWalk::ParseSymbolOperand(CTreeNode* owner, OperandX& x) {
  CLexWord* w = CurC();
  CSymbol* sym = zmount_interface_SymbolTableSearch(ctx, w->text);
  if (!sym) return Error(332, w);
  x.op = CMountOperand{};
  x.op.symbol = sym;
  switch (zmount_interface_GetSymbolClass(sym)) {
    // A type name has no storage. Its operand carries a type so that the selectors can add up
    // member offsets.
    case ZM_SYM_TYPE:
      x.op.type = sym->classDefine;
      break;
    case ZM_SYM_CONSTANT:
      // A constant without a type takes constValue and the enum class. One with a type takes the
      // node's offset instead, as variables do. Neither can be followed by selectors, hence the
      // direct return.
      x.op.value = sym->var ? sym->var->constValue : 0;
      x.op.type = sym->var && sym->var->type ? sym->var->type : zmount_interface_GetEnumClass(ctx);
      if (sym->var && sym->var->type) x.op.value = sym->var->offset;
      return true;
    case ZM_SYM_EXTERN:
    case ZM_SYM_GLOBAL_VAR:
    case ZM_SYM_LOCAL_VAR: {
      CVarDeclareNode* v = sym->var;
      x.op.type = v->type;
      x.op.pointeeType = v->pointeeType;
      x.op.value = v->offset;
      x.isLiteral = IsTempName(v->name);
      if (v->dims.GetCount() > 0) {
        int32_t constOffset = 0;
        bool haveTemp = false, indexed = false;
        CMountOperand temp{};
        // The element count bounds the constant index. A missing or zero-sized type gives 0, which
        // avoids the division and switches off that check in ParseIndex.
        int32_t count = v->type && v->type->size > 0 ? v->dataSize / v->type->size : 0;
        if (!ParseIndex(owner, v->dims, v->type, count, constOffset, haveTemp, temp, indexed)) return false;
        if (!indexed) {
          // Without an index the operand stands for the whole array, and blockSize records its
          // bytes; with one it stands for an element.
          x.op.blockSize = v->dataSize;
        } else {
          x.op.byteOffset += constOffset;
          if (!AddToOffset(owner, x, haveTemp, temp)) return false;
        }
      }
      break;
    }
    case ZM_SYM_PARAM: {
      CParamsNode* p = sym->param;
      x.op.type = p->type;
      x.op.value = p->offset;
      x.op.pointeeType = p->pointeeType;
      break;
    }
    default:
      return Error(332, w);
  }
  return ParseSelectors(owner, x);
}

bool CZMLParseWalk::ParseIndex(CTreeNode* owner, CIntStack& dims, CClassDefine* elemType, int32_t elemCount,
                               int32_t& constOffset, bool& haveTemp, CMountOperand& temp, bool& indexed) {
  // Reads the brackets after an array, written [i][j] or [i, j]. Constant indexes are summed in
  // elemIndex, run-time ones in temp, and the sum is scaled to bytes once at the end. With
  // dimensions 3 and 4 of int32, [2][1] is element 2 * 4 + 1 = 9, so constOffset is 36; [i][1]
  // emits i * 4, then adds 1, then multiplies by 4. If no bracket follows, indexed stays false and
  // nothing is consumed.
  constOffset = 0;
  haveTemp = false;
  indexed = false;
  if (Peek()->code != kLBracket) return true;
  CLexWord* open = Next();
  std::vector<int32_t> d;
  for (CIntNode* n = dims.GetTop(); n; n = n->next) d.push_back(n->value);
  if (d.empty()) return Error(231, open);
  indexed = true;
  int32_t elemIndex = 0;
  size_t k = 0;
  bool commaBracket = false;
  for (;;) {
    CLexWord* first = Next();
    if (k >= d.size()) return Error(231, first);
    int32_t stride = 1;
    // One step in this dimension skips the product of all later ones; the last dimension has
    // stride 1.
    for (size_t j = k + 1; j < d.size(); ++j) stride *= d[j];
    ExprPtr item;
    if (!ParseExpression(owner, item)) return false;
    if (item->kind == CExprItem::kInt || item->kind == CExprItem::kFloat) {
      // A float constant is cut towards zero before the range check, so 2.9 selects element 2.
      int32_t v = item->kind == CExprItem::kInt ? item->ivalue : static_cast<int32_t>(item->fvalue);
      if (v < 0 || v >= d[k]) return Error(231, first);
      elemIndex += v * stride;
    } else {
      CClassDefine* t = GetOperandType(item->operand);
      if (!IsInt(t)) return Error(327, first);
      CMountOperand ti;
      // The index is scaled in place below. A 4-byte temporary left by the expression can be
      // overwritten; anything else is copied first, or the program's own variable would change.
      bool isTemp = item->operand.mode == ZM_MODE_OBJECT && item->operand.symbol && !item->operand.indexSymbol &&
                    IsTempName(*zmount_interface_GetSymbolName(item->operand.symbol)) &&
                    t->size == 4;
      if (isTemp) {
        ti = item->operand;
      } else {
        // Narrow indexes are widened so that the scaled offset cannot overflow.
        if (!DeclareTemp(owner, t->size < 4 ? BuiltinType(u"int32") : t, ti) ||
            !EmitInstruction(owner, ti, 1, &item->operand))
          return false;
      }
      if (stride > 1 && !EmitInstructionValue(owner, ti, 6, stride)) return false;
      // The first run-time index provides the accumulator; later ones, already scaled by their
      // strides, are added to it.
      if (!haveTemp) {
        haveTemp = true;
        temp = ti;
      } else if (!EmitInstruction(owner, temp, 2, &ti)) {
        return false;
      }
    }
    ++k;
    CLexWord* w = Next();
    if (w->code == kComma) {
      commaBracket = true;
      continue;
    }
    if (w->code != kRBracket) return Error(commaBracket ? 231 : (k > 1 ? 233 : 231), w);
    // Once every dimension has its index, a further bracket is left unread. ParseSelectors then
    // takes it as an index through the address stored in the element.
    if (Peek()->code != kLBracket || k >= d.size()) break;
    Next();
  }
  int32_t size = elemType ? elemType->size : 0;
  if (haveTemp) {
    // The constant part still counts elements, so it must be added before the multiplication by
    // the element size.
    if (elemIndex > 0 && !EmitInstructionValue(owner, temp, 2, elemIndex)) return false;
    if (size > 1 && !EmitInstructionValue(owner, temp, 6, size)) return false;
    return true;
  }
  // An elemCount of 0 means the caller sets no overall limit; each constant index has still been
  // checked against its own dimension.
  if (elemCount > 0 && elemIndex >= elemCount) return Error(232, open);
  constOffset = elemIndex * size;
  return true;
}

// Applies the selectors after an operand one by one, with x describing the object reached so far.
// A dot on a variable merely moves the offset; an arrow or an address index loads the address into
// a new temporary and makes the operand indirect. Words are peeked at before they are taken, so
// the one that ends the operand is left for the caller.
bool CZMLParseWalk::ParseSelectors(CTreeNode* owner, OperandX& x) {
  for (;;) {
    int32_t code = Peek()->code;
    if (code == kDot) {
      Next();
      CLexWord* mw = NextRaw();
      CClassDefine* t = x.op.mode == ZM_MODE_INDIRECT ? x.op.pointeeType : x.op.type;
      CClassDefine::CVar* m = FindMember(t, mw);
      if (!m) return Error(318, mw);
      int32_t constOffset = 0;
      bool haveTemp = false, indexed = false;
      CMountOperand temp{};
      int32_t count = ElementCount(m->dims);
      if (m->dims.GetCount() > 0 &&
          !ParseIndex(owner, m->dims, m->type, count, constOffset, haveTemp, temp, indexed))
        return false;
      int32_t memberSize = (m->type ? m->type->size : 0) * count;
      if (x.op.mode == ZM_MODE_INDIRECT) {
        // The member lies at an offset from the address held in the temporary.
        if (!IsTempName(*zmount_interface_GetSymbolName(x.op.symbol)) || x.op.byteOffset || x.op.indexSymbol) {
          CMountOperand t2;
          CMountOperand src = x.op;
          src.mode = ZM_MODE_OBJECT;
          src.type = BuiltinType(u"addr");
          if (!DeclareTemp(owner, src.type, t2) || !EmitInstruction(owner, t2, 1, &src)) return false;
          t2.mode = ZM_MODE_INDIRECT;
          t2.pointeeType = x.op.pointeeType;
          x.op = t2;
        }
        CMountOperand base = x.op;
        // In object mode the additions work on the address held in the temporary; in indirect mode
        // they would change the data it points to.
        base.mode = ZM_MODE_OBJECT;
        base.pointeeType = nullptr;
        int32_t add = m->offset + constOffset;
        if (add != 0 && !EmitInstructionValue(owner, base, 2, add)) return false;
        if (haveTemp && !EmitInstruction(owner, base, 2, &temp)) return false;
        x.op.pointeeType = m->type;
        // In an indirect operand pointeeType is the type of the object itself, so what a member of
        // address type points to has to be kept beside it, in innerPointee.
        x.innerPointee = m->pointeeType;
      } else {
        // Constant offsets cost no instruction: members at 8 and then at 4 inside it give a
        // byteOffset of 12.
        x.op.byteOffset += m->offset + constOffset;
        if (!AddToOffset(owner, x, haveTemp, temp)) return false;
        x.op.type = m->type;
        x.op.pointeeType = m->pointeeType;
      }
      // An array member without an index stands for all its bytes; a single element or plain
      // member is no block.
      x.op.blockSize = (m->dims.GetCount() > 0 && !indexed) ? memberSize : 0;
      continue;
    }
    if (code == kArrow || code == kLBracket) {
      CLexWord* opWord = Next();
      bool arrow = code == kArrow;
      if (x.op.symbol && zmount_interface_GetSymbolClass(x.op.symbol) == ZM_SYM_TYPE) return Error(arrow ? 286 : 287, opWord);
      CClassDefine* objType = x.op.mode == ZM_MODE_INDIRECT ? x.op.pointeeType : x.op.type;
      CClassDefine* objPointee = x.op.mode == ZM_MODE_INDIRECT ? x.innerPointee : x.op.pointeeType;
      if (!IsAddr(objType, true)) return Error(arrow ? 286 : 287, opWord);
      // The address may itself lie at a run-time offset, as in a[i]->x. Closing the offset first
      // lets the copy in src carry its index, and leaves no offset temporary behind to be added to
      // the new operand.
      if (!FinishOffset(owner, x)) return false;
      CMountOperand src = x.op;
      if (arrow) {
        if (!objPointee) return Error(289, opWord);
        CLexWord* mw = NextRaw();
        CClassDefine::CVar* m = FindMember(objPointee, mw);
        if (!m) return Error(318, mw);
        int32_t constOffset = 0;
        bool haveTemp = false, indexed = false;
        CMountOperand temp{};
        int32_t count = ElementCount(m->dims);
        if (m->dims.GetCount() > 0 &&
            !ParseIndex(owner, m->dims, m->type, count, constOffset, haveTemp, temp, indexed))
          return false;
        CMountOperand t;
        if (!DeclareTemp(owner, BuiltinType(u"addr"), t) || !EmitInstruction(owner, t, 1, &src)) return false;
        // Member offset and constant index are joined into one addition: with v at 8 and int32
        // elements, p->v[2] adds 16.
        int32_t add = m->offset + constOffset;
        if (add != 0 && !EmitInstructionValue(owner, t, 2, add)) return false;
        if (haveTemp && !EmitInstruction(owner, t, 2, &temp)) return false;
        x.op = t;
        x.op.mode = ZM_MODE_INDIRECT;
        x.op.pointeeType = m->type;
        x.innerPointee = m->pointeeType;
        x.op.blockSize = (m->dims.GetCount() > 0 && !indexed) ? (m->type ? m->type->size : 0) * count : 0;
        continue;
      }
      // ParseExpression begins at the current word and leaves the closing bracket for the next
      // read, so the first word of the index is fetched here.
      CLexWord* first = Next();
      ExprPtr item;
      if (!ParseExpression(owner, item)) return false;
      if (Next()->code != kRBracket) return Error(288, Cur());
      CMountOperand t;
      if (!DeclareTemp(owner, BuiltinType(u"addr"), t) || !EmitInstruction(owner, t, 1, &src)) return false;
      int32_t psize = objPointee ? objPointee->size : 0;
      if (item->kind == CExprItem::kOperand) {
        CClassDefine* it = GetOperandType(item->operand);
        if (!IsInt(it)) return Error(327, first);
        CMountOperand ti;
        // The index is copied because it is scaled in place; types under 4 bytes are widened to
        // int32 for the multiplication.
        if (!DeclareTemp(owner, it->size < 4 ? BuiltinType(u"int32") : it, ti) ||
            !EmitInstruction(owner, ti, 1, &item->operand))
          return false;
        if (psize > 1 && !EmitInstructionValue(owner, ti, 6, psize)) return false;
        if (!EmitInstruction(owner, t, 2, &ti)) return false;
      } else if (item->kind == CExprItem::kInt) {
        // A negative constant index reaches before the address, as a
        // run-time index of the same value does.
        int64_t prod = static_cast<int64_t>(item->ivalue) * psize;
        // On 4-byte elements p[-2] adds -8, and an index of 0 emits nothing.
        if (prod != 0 && !EmitInstructionValue(owner, t, 2, static_cast<int32_t>(prod))) return false;
      } else {
        return Error(327, first);
      }
      x.op = t;
      x.op.mode = ZM_MODE_INDIRECT;
      x.op.pointeeType = objPointee;
      // What the element itself points to is not recorded. An arrow straight after such an index
      // therefore ends in error 289, while a dereference with a type in angle brackets still
      // works.
      x.innerPointee = nullptr;
      continue;
    }
    return true;
  }
}

// --- size-of and offset-of -----------------------------------------------------------

int32_t CZMLParseWalk::ParseSizeOf(CTreeNode* owner) {
  // Returns the size in bytes, or -1 once an error has been reported, so callers must test for a
  // negative result.
  CLexWord* w = Next();
  CSymbol* sym = (IsValueToken(w) || w->code == kTypeName) ? zmount_interface_SymbolTableSearch(ctx, w->text) : nullptr;
  // Words in this code range need no symbol; their type comes from the word itself.
  if (!sym && w->code >= 0x101000 && w->code <= 0x10100B) {
    CClassDefine* t = TypeOfWord(w);
    return t ? t->size : (Error(330, w), -1);
  }
  if (!sym) {
    Error(330, w);
    return -1;
  }
  int32_t size = -1;
  CClassDefine* type = nullptr;
  switch (zmount_interface_GetSymbolClass(sym)) {
    case ZM_SYM_CONSTANT:
      return zmount_interface_GetMachineWordLength(ctx);
    case ZM_SYM_TYPE:
      type = sym->classDefine;
      size = type->size;
      break;
    case ZM_SYM_EXTERN:
    case ZM_SYM_GLOBAL_VAR:
    case ZM_SYM_LOCAL_VAR: {
      CVarDeclareNode* v = sym->var;
      type = v->type;
      // Without an index the whole variable counts: ten int32 elements give 40.
      size = v->dataSize;
      if (v->dims.GetCount() > 0 && Peek()->code == kLBracket) {
        // An element: its index is read and only the element size counts.
        int32_t c = 0;
        bool t = false, indexed = false;
        CMountOperand tmp{};
        // The count of 0 leaves out the overall limit; offset and temporary are discarded, since
        // the size does not depend on which element is named.
        if (!ParseIndex(owner, v->dims, v->type, 0, c, t, tmp, indexed)) return -1;
        size = v->type ? v->type->size : 0;
      }
      break;
    }
    case ZM_SYM_PARAM:
      type = sym->param->type;
      size = type ? type->size : 0;
      break;
    default:
      Error(330, w);
      return -1;
  }
  // Each member replaces type and size, so the last one in the chain decides the result. An arrow
  // is not followed here.
  while (Peek()->code == kDot) {
    Next();
    CLexWord* mw = NextRaw();
    CClassDefine::CVar* m = FindMember(type, mw);
    if (!m) {
      Error(318, mw);
      return -1;
    }
    type = m->type;
    int32_t count = ElementCount(m->dims);
    size = (type ? type->size : 0) * count;
    if (m->dims.GetCount() > 0 && Peek()->code == kLBracket) {
      int32_t c = 0;
      bool t = false, indexed = false;
      CMountOperand tmp{};
      if (!ParseIndex(owner, m->dims, m->type, 0, c, t, tmp, indexed)) return -1;
      size = type ? type->size : 0;
    }
  }
  return size;
}

// Runs the normal selectors on an operand that has a type but no variable, so that the offset they
// gather is the answer. For a member v at 8 with int32 elements, v[2] gives the constant 16, while
// v[i] gives a temporary holding i * 4 + 8.
bool CZMLParseWalk::ParseOffsetOf(CTreeNode* owner, ExprPtr& item) {
  CLexWord* amp = Cur();
  CLexWord* w = Next();
  if (!IsTypeToken(w)) return Error(322, w);
  OperandX x;
  x.op.type = TypeOfWord(w);
  if (!x.op.type) return Error(322, w);
  // With the type's symbol set, ParseSelectors refuses an arrow or an address index on the bare
  // type, which holds no address.
  if (w->code == kTypeName) x.op.symbol = zmount_interface_SymbolTableSearch(ctx, w->text);
  if (!ParseSelectors(owner, x)) return false;
  item = std::make_unique<CExprItem>();
  item->word = amp;
  // FinishOffset would turn the temporary into an index of the operand. Here the temporary is
  // itself the value wanted, so the constant part is added directly.
  if (x.haveTemp) {
    if (x.op.byteOffset && !EmitInstructionValue(owner, x.temp, 2, x.op.byteOffset)) return false;
    item->kind = CExprItem::kOperand;
    item->operand = x.temp;
  } else {
    item->kind = CExprItem::kInt;
    item->ivalue = x.op.byteOffset;
  }
  return true;
}
