// Conditions, calls with their receivers, and the two-way choice.
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;

namespace {

bool SameTypeName(CClassDefine* a, CClassDefine* b) { return a && b && (a == b || a->name.Equals(b->name)); }

}  // namespace

// --- Conditions ------------------------------------------------------------------

void CZMLParseWalk::DeleteConditionChain(CConditionNode* first) {
  CTreeNode* n = first;
  while (n) {
    CTreeNode* next = n->nextSibling;
    n->nextSibling = nullptr;
    zmount_interface_DeleteMountObject(ZM_OBJ_CONDITION, n);
    n = next;
  }
}

bool CZMLParseWalk::ParseConditionGroup(CSentenceNode* sentence, CTreeNode* prepOwner) {
  CLexWord* w = Next();
  if (w->code != kLParen) return Error(336, w);
  if (Peek()->code == kRParen) return Error(333, Peek());
  CConditionNode* cond = ParseCondition(prepOwner);
  if (!cond) return false;
  CLexWord* c = Next();
  if (c->code != kRParen) {
    DeleteConditionChain(cond);
    return Error(337, c);
  }
  sentence->condition = cond;
  return true;
}

bool CZMLParseWalk::HasComparison() {
  // The cursor is on a "(". One walk from it answers this parenthesis and
  // every one opened inside it, so that deeply nested conditions are scanned
  // once instead of once per level.
  CLexWord* open = Cur();
  auto known = comparisonAhead_.find(open);
  if (known != comparisonAhead_.end()) return known->second;
  struct OpenParen {
    CLexWord* word;
    bool found;
  };
  std::vector<OpenParen> stack{{open, false}};
  L->SaveCursor();
  for (CLexWord* w = L->Next(false); w && !stack.empty(); w = L->Next(false)) {
    int op = GetInstructionOperator(w->code);
    if (op >= 17 && op <= 24) {
      stack.back().found = true;
    } else if (w->code == kLParen) {
      stack.push_back({w, false});
    } else if (w->code == kRParen) {
      OpenParen closed = stack.back();
      stack.pop_back();
      comparisonAhead_[closed.word] = closed.found;
      if (closed.found && !stack.empty()) stack.back().found = true;
    } else if (w->code == kSemicolon || w->code == kLBrace) {
      break;
    }
  }
  L->RestoreCursor(false);
  // Parentheses still open where the walk stopped: a comparison inside one
  // also lies ahead of every one around it.
  for (size_t i = stack.size(); i-- > 0;) {
    if (stack[i].found && i > 0) stack[i - 1].found = true;
    comparisonAhead_[stack[i].word] = stack[i].found;
  }
  return comparisonAhead_[open];
}

// A chain "a && b || c ..." is a list of conditions, each linked to the one
// before it; it is read in a loop. The code generator evaluates a chain left
// to right, and each connective decides on its left condition alone, so the
// connectives group to the right: a && b || c is a && (b || c). Only a
// parenthesised condition nests (bounded like every other nesting).
CConditionNode* CZMLParseWalk::ParseCondition(CTreeNode* prepOwner) {
  CConditionNode* first = nullptr;
  CTreeNode* last = nullptr;
  int32_t link = ZM_COND_NONE;
  for (;;) {
    CConditionNode* term = ParseConditionTerm(prepOwner);
    if (!term) {
      DeleteConditionChain(first);
      return nullptr;
    }
    term->link = link;
    if (!first)
      first = term;
    else
      last->nextSibling = term;
    last = term;
    int32_t code = Peek()->code;
    if (code != kOrOr && code != kAndAnd) break;
    Next();
    link = code == kOrOr ? ZM_COND_OR : ZM_COND_AND;
  }
  if (!first->nextSibling) return first;
  auto* group = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  if (!group) {
    DeleteConditionChain(first);
    ErrorCode(187);
    return nullptr;
  }
  group->compare = nullptr;
  group->owner = prepOwner;
  group->SetChild(first, 0);
  for (CTreeNode* n = first; n; n = n->nextSibling) n->owner = group;
  return group;
}

CConditionNode* CZMLParseWalk::ParseConditionTerm(CTreeNode* prepOwner) {
  CLexWord* w = Next();
  if (w->code == kLParen && HasComparison()) {
    NestingLevel level(nesting_);
    if (level.TooDeep()) {
      Error(187, w);
      return nullptr;
    }
    if (Peek()->code == kRParen) {
      Error(333, Peek());
      return nullptr;
    }
    CConditionNode* inner = ParseCondition(prepOwner);
    if (!inner) return nullptr;
    CLexWord* c = Next();
    if (c->code != kRParen) {
      DeleteConditionChain(inner);
      Error(337, c);
      return nullptr;
    }
    return inner;
  }
  // One comparison. The node is made first: the sentences that compute its
  // operands (temporaries for calls, indexing, arithmetic) become its
  // children, and the code generator runs them just before this comparison,
  // only when the chain reaches it.
  auto* cmp = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
  auto* node = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  if (!cmp || !node) {
    zmount_interface_DeleteMountObject(ZM_OBJ_COMPARE_EXPR, cmp);
    zmount_interface_DeleteMountObject(ZM_OBJ_CONDITION, node);
    ErrorCode(187);
    return nullptr;
  }
  node->compare = cmp;
  node->owner = prepOwner;
  if (!ParseComparison(node, cmp)) {
    DeleteConditionChain(node);
    return nullptr;
  }
  return node;
}

bool CZMLParseWalk::ParseComparison(CConditionNode* node, CMountExpr* cmp) {
  ExprPtr left;
  if (!ParseExpression(node, left)) return false;
  int op = GetInstructionOperator(Peek()->code);
  const bool compared = op >= 17 && op <= 24;
  ExprPtr right;
  if (compared) {
    Next();
    Next();
    cmp->op = op;
    if (!ParseExpression(node, right)) return false;
  }
  // A floating literal takes the floating type of the operand it is compared
  // with; a literal compared with a literal stays single precision.
  CClassDefine* floatType = nullptr;
  if (compared && left->kind == CExprItem::kOperand && IsFloatOperand(left->operand))
    floatType = GetOperandType(left->operand);
  if (compared && right->kind == CExprItem::kOperand && IsFloatOperand(right->operand))
    floatType = GetOperandType(right->operand);
  auto floatConstant = [&](double value, CMountOperand& out) {
    return floatType ? DeclareFloatConstantAs(value, floatType, out) : DeclareFloatConstant(value, out);
  };
  bool leftInt = left->kind == CExprItem::kInt;
  if (left->kind == CExprItem::kFloat) {
    if (!floatConstant(left->fvalue, cmp->left)) return false;
  } else if (leftInt) {
    cmp->left.value = left->ivalue;
    if (left->isUnsigned) cmp->left.type = BuiltinType(u"uint32");
  } else {
    cmp->left = left->operand;
  }
  cmp->form = leftInt ? 2 : 1;
  if (!compared) {
    if (!leftInt && IsFloatOperand(cmp->left)) {
      // A floating value alone is tested against 0.0.
      if (!DeclareFloatConstantAs(0.0, GetOperandType(cmp->left), cmp->right)) return false;
      cmp->op = 18;
      cmp->form = 3;
    }
    return true;
  }
  bool rightInt = right->kind == CExprItem::kInt;
  if (right->kind == CExprItem::kFloat) {
    if (!floatConstant(right->fvalue, cmp->right)) return false;
  } else if (!rightInt) {
    cmp->right = right->operand;
  }
  if (!rightInt) {
    if (!leftInt) {
      cmp->form = 3;
    } else if (IsFloatOperand(cmp->right)) {
      if (!floatConstant(left->IntAsDouble(), cmp->left)) return false;
      cmp->form = 3;
    } else {
      cmp->form = 5;
    }
    return true;
  }
  cmp->right = CMountOperand{};
  cmp->right.value = right->ivalue;
  // A value of the unsigned class makes the comparison unsigned.
  if (right->isUnsigned) cmp->right.type = BuiltinType(u"uint32");
  if (leftInt) {
    // Two integer constants: the comparison folds, unsigned when either is.
    const bool isUnsigned = left->isUnsigned || right->isUnsigned;
    const int64_t l = isUnsigned ? int64_t{static_cast<uint32_t>(left->ivalue)} : int64_t{left->ivalue};
    const int64_t r = isUnsigned ? int64_t{static_cast<uint32_t>(right->ivalue)} : int64_t{right->ivalue};
    bool holds = false;
    switch (op) {
      case 17: holds = l == r; break;
      case 18: holds = l != r; break;
      case 19: holds = l > r; break;
      case 20: holds = l < r; break;
      case 21: case 24: holds = l >= r; break;  // ">=" and "!<"
      default: holds = l <= r; break;           // "<=" and "!>"
    }
    cmp->left = CMountOperand{};
    cmp->left.value = holds ? 1 : 0;
    cmp->right = CMountOperand{};
    cmp->op = 0;
    cmp->form = 2;
  } else if (IsFloatOperand(cmp->left)) {
    if (!floatConstant(right->IntAsDouble(), cmp->right)) return false;
    cmp->form = 3;
  } else {
    cmp->form = 4;
  }
  return true;
}

// --- Calls -----------------------------------------------------------------------

bool CZMLParseWalk::ItemToArgument(CExprItem& item, CParamsCallNode* arg) {
  if (item.kind == CExprItem::kInt) {
    arg->argKind = ZM_ARG_VALUE;
    arg->operand = CMountOperand{};
    arg->operand.value = item.ivalue;
    return true;
  }
  if (item.kind == CExprItem::kFloat) {
    if (!DeclareFloatConstant(item.fvalue, item.operand)) return false;
    item.kind = CExprItem::kOperand;
  }
  arg->argKind = ZM_ARG_OPERAND;
  arg->operand = item.operand;
  return true;
}

CSymbol* CZMLParseWalk::MatchFloatLiterals(CLexWord* calleeWord, CParamsCallNode* args,
                                          const std::vector<std::pair<CParamsCallNode*, double>>& floatArgs) {
  // Floating literals are single precision by default. Each candidate
  // function in turn gives every floating literal argument the floating type
  // of its own parameter (double precision past the fixed parameters of a
  // variadic function, as C passes them), until one candidate accepts them.
  CSymbol* first = zmount_interface_SymbolTableSearch(ctx, calleeWord->text);
  if (!first || (first->kind != ZM_SYM_FUNCTION && first->kind != ZM_SYM_FUNCTION_DECL)) return nullptr;
  for (CSymbol* cand = first; cand;
       cand = cand->isFunctionForm ? static_cast<CFunctionSymbol*>(cand)->nextOverload : nullptr) {
    CFunctionNode* func = cand->function;
    if (!func) continue;
    if (!FloatLiteralsAsParameters(func, args, floatArgs)) return nullptr;
    if (CSymbol* sym = zmount_interface_SearchFunction(ctx, calleeWord->text, args)) return sym;
  }
  return nullptr;
}

bool CZMLParseWalk::FloatLiteralsAsParameters(CFunctionNode* func, CParamsCallNode* args,
                                              const std::vector<std::pair<CParamsCallNode*, double>>& floatArgs) {
  for (const auto& fa : floatArgs) {
    CTreeNode* param = func->params;
    for (CTreeNode* a = args; a && a != fa.first && param; a = a->nextSibling) param = param->nextSibling;
    CClassDefine* type = nullptr;
    if (!param || !static_cast<CParamsNode*>(param)->type)
      type = BuiltinType(u"float64");
    else if (IsFloat(static_cast<CParamsNode*>(param)->type))
      type = static_cast<CParamsNode*>(param)->type;
    if (!type) continue;  // not a floating parameter: the literal stays as it is
    if (!DeclareFloatConstantAs(fa.second, type, fa.first->operand)) return false;
  }
  return true;
}

bool CZMLParseWalk::ParseCallStatement(CTreeNode* owner, bool endFlag, const CMountOperand* fnOperand) {
  CLexWord* w = CurC();
  CSentenceNode* s = NewSentenceAt(w, ZM_SENT_CALL, owner);
  auto* call = s ? static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL)) : nullptr;
  if (!call) {
    if (s) MountChild(owner, s, false);
    return ErrorCode(187);
  }
  if (fnOperand) zmount_interface_SetFunctionClassVarCallInsnsVar(call, fnOperand);
  CFunctionNode* callee = nullptr;
  bool ok = ParseCall(owner, call, w, fnOperand, &callee);
  if (ok && endFlag && Next()->code != kSemicolon) ok = Error(211, Cur());
  if (!ok) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CALL, call);
    MountChild(owner, s, false);
    return false;
  }
  s->call = call;
  MountChild(owner, s, true);
  return true;
}

bool CZMLParseWalk::ParseCall(CTreeNode* owner, CMountCall* call, CLexWord* calleeWord,
                              const CMountOperand* fnOperand, CFunctionNode** calleeOut) {
  CLexWord* w = Next();
  if (w->code != kLParen) return Error(268, w);
  std::vector<std::pair<CParamsCallNode*, double>> floatArgs;
  std::vector<CLexWord*> argWords;  // each argument's first word
  if (Peek()->code == kRParen) {
    Next();
  } else {
    for (;;) {
      auto* arg = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
      if (!arg) return ErrorCode(187);
      if (!call->args)
        call->args = arg;
      else
        call->args->GetLastSibling()->nextSibling = arg;
      argWords.push_back(Next());
      ExprPtr item;
      // An argument for a parameter of function type goes to that type (a
      // choice between functions takes it), when the callee's parameter is
      // known before the arguments choose among overloads.
      const size_t index = argWords.size() - 1;
      if (fnOperand) {
        CClassDefine* t = fnOperand->mode == ZM_MODE_INDIRECT ? fnOperand->pointeeType : fnOperand->type;
        CTreeNode* p = IsFunctionType(t) && t->function ? t->function->params : nullptr;
        for (size_t i = 0; p && i < index; ++i) p = p->nextSibling;
        functionTarget_ = p ? static_cast<CParamsNode*>(p)->type : nullptr;
      } else {
        functionTarget_ = FunctionParameterTarget(calleeWord->text, index);
      }
      const bool parsed = ParseExpression(owner, item);
      functionTarget_ = nullptr;
      if (!parsed) return false;
      if (item->kind == CExprItem::kFloat) floatArgs.push_back({arg, item->fvalue});
      if (!ItemToArgument(*item, arg)) return false;
      CLexWord* n = Next();
      if (n->code == kRParen) break;
      if (n->code != kComma) return Error(269, n);
    }
  }
  CFunctionNode* func = nullptr;
  if (!fnOperand) {
    CSymbol* sym = zmount_interface_SearchFunction(ctx, calleeWord->text, call->args);
    if (!sym && !floatArgs.empty()) sym = MatchFloatLiterals(calleeWord, call->args, floatArgs);
    if (!sym) {
      // A function that is not overloaded names the function value that
      // does not fit its parameter, rather than the call as a whole.
      CSymbol* only = zmount_interface_SymbolTableSearch(ctx, calleeWord->text);
      if (only && only->function &&
          !(only->isFunctionForm && static_cast<CFunctionSymbol*>(only)->nextOverload)) {
        size_t k = 0;
        CTreeNode* p = only->function->params;
        for (CTreeNode* a = call->args; a && p && k < argWords.size(); a = a->nextSibling, p = p->nextSibling, ++k) {
          auto* arg = static_cast<CParamsCallNode*>(a);
          if (arg->argKind == ZM_ARG_OPERAND && IsFunctionValue(arg->operand) &&
              !FitFunctionToType(arg->operand, static_cast<CParamsNode*>(p)->type, argWords[k]))
            return false;
        }
      }
      return Error(270, calleeWord);
    }
    zmount_interface_SetSymbolUsed(sym, true);
    call->callee = sym;
    func = static_cast<CFunctionNode*>(zmount_interface_GetSymbolExAttr(sym));
  } else {
    CClassDefine* t = fnOperand->mode == ZM_MODE_INDIRECT ? fnOperand->pointeeType : fnOperand->type;
    func = IsFunctionType(t) ? t->function : nullptr;
    // The arguments must fit the type's parameters as a direct call's do
    // (floating literals taking the floating types of their parameters).
    if (!func) return Error(270, calleeWord);
    if (!zmount_interface_CallFitsFunction(ctx, func, call->args)) {
      if (floatArgs.empty() || !FloatLiteralsAsParameters(func, call->args, floatArgs) ||
          !zmount_interface_CallFitsFunction(ctx, func, call->args)) {
        size_t k = 0;
        CTreeNode* p = func->params;
        for (CTreeNode* a = call->args; a && p && k < argWords.size(); a = a->nextSibling, p = p->nextSibling, ++k) {
          auto* arg = static_cast<CParamsCallNode*>(a);
          if (arg->argKind == ZM_ARG_OPERAND && IsFunctionValue(arg->operand) &&
              !FitFunctionToType(arg->operand, static_cast<CParamsNode*>(p)->type, argWords[k]))
            return false;
        }
        return Error(270, calleeWord);
      }
    }
  }
  // A function value passed for a parameter of function type must fit that
  // type (a name takes the overload that does).
  size_t k = 0;
  CTreeNode* p = func->params;
  for (CTreeNode* a = call->args; a && p && k < argWords.size(); a = a->nextSibling, p = p->nextSibling, ++k) {
    auto* arg = static_cast<CParamsCallNode*>(a);
    if (arg->argKind == ZM_ARG_OPERAND && IsFunctionValue(arg->operand) &&
        !FitFunctionToType(arg->operand, static_cast<CParamsNode*>(p)->type, argWords[k]))
      return false;
  }
  if (calleeOut) *calleeOut = func;
  return ParseCallResults(func, owner, call);
}

bool CZMLParseWalk::ParseCallResults(CFunctionNode* func, CTreeNode* owner, CMountCall* call) {
  CParamsNode* result = func->results;
  auto addReceiver = [&](const CMountOperand& op) -> bool {
    auto* node = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
    if (!node) return ErrorCode(187);
    node->argKind = ZM_ARG_OPERAND;
    node->operand = op;
    node->owner = nullptr;
    if (!call->results)
      call->results = node;
    else
      call->results->GetLastSibling()->nextSibling = node;
    return true;
  };
  auto parseReceiver = [&](CLexWord* w) -> bool {
    if (!IsValueToken(w)) return Error(271, w);
    if (!result) return Error(273, w);
    CMountOperand op;
    if (!ParseOperand(owner, op)) return false;
    CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
    if (IsFunctionType(t) && IsFunctionType(result->type) && IsFunctionValue(op)) {
      // A function result received in a variable of another function type
      // must fit it.
      CMountOperand given{};
      given.mode = ZM_MODE_OBJECT;
      given.type = result->type;
      if (!FitFunctionToType(given, t, w)) return false;
    } else if (!SameTypeName(t, result->type)) {
      return Error(274, w);
    }
    if (!addReceiver(op)) return false;
    result = static_cast<CParamsNode*>(result->nextSibling);
    return true;
  };
  if (Peek()->code == kResults) {
    Next();
    CLexWord* w = Next();
    if (w->code == kLParen) {
      for (;;) {
        w = Next();
        if (w->code == kComma) {
          if (!result) return Error(273, w);
          CMountOperand t;
          if (!DeclareTemp(owner, result->type, t) || !addReceiver(t)) return false;
          result = static_cast<CParamsNode*>(result->nextSibling);
          continue;
        }
        if (w->code == kRParen) break;
        if (!parseReceiver(w)) return false;
        CLexWord* n = Next();
        if (n->code == kRParen) break;
        if (n->code != kComma) return Error(272, n);
      }
    } else if (!parseReceiver(w)) {
      return false;
    }
  }
  for (; result; result = static_cast<CParamsNode*>(result->nextSibling)) {
    CMountOperand t;
    if (!DeclareTemp(owner, result->type, t) || !addReceiver(t)) return false;
  }
  return true;
}

CClassDefine* CZMLParseWalk::FunctionParameterTarget(const CWString& name, size_t index) {
  CClassDefine* found = nullptr;
  for (CSymbol* cand = zmount_interface_SymbolTableSearch(ctx, name); cand;
       cand = cand->isFunctionForm ? static_cast<CFunctionSymbol*>(cand)->nextOverload : nullptr) {
    if ((cand->kind != ZM_SYM_FUNCTION && cand->kind != ZM_SYM_FUNCTION_DECL) || !cand->function) return nullptr;
    CTreeNode* p = cand->function->params;
    for (size_t i = 0; p && i < index; ++i) p = p->nextSibling;
    if (!p) continue;
    CClassDefine* t = static_cast<CParamsNode*>(p)->type;
    if (!IsFunctionType(t)) return nullptr;
    if (found && found != t && !found->name.Equals(t->name)) return nullptr;
    found = t;
  }
  return found;
}

// --- The two-way choice --------------------------------------------------------------

bool CZMLParseWalk::ParseChoice(CTreeNode* owner, CMountOperand& out, CClassDefine* target) {
  if (!IsFunctionType(target)) target = nullptr;
  CLexWord* q = CurC();
  CSentenceNode* ifs = NewSentenceAt(q, ZM_SENT_IF, owner);
  if (!ifs) return ErrorCode(187);
  CSentenceNode* elses = nullptr;
  bool ok = ParseConditionGroup(ifs, owner);
  ExprPtr first, second;
  CLexWord* colon = nullptr;
  if (ok) {
    Next();
    functionTarget_ = target;
    ok = ParseExpression(ifs, first);
    functionTarget_ = nullptr;
  }
  if (ok) {
    colon = Next();
    if (colon->code != kColon) ok = Error(301, colon);
  }
  if (ok) {
    elses = NewSentenceAt(colon, ZM_SENT_ELSE, owner);
    if (!elses) ok = ErrorCode(187);
  }
  if (ok) {
    Next();
    functionTarget_ = target;
    ok = ParseExpression(elses, second);
    functionTarget_ = nullptr;
  }
  if (ok) {
    CExprItem* a = first.get();
    CExprItem* b = second.get();
    bool aOp = a->kind == CExprItem::kOperand, bOp = b->kind == CExprItem::kOperand;
    const bool aFunction = aOp && IsFunctionValue(a->operand), bFunction = bOp && IsFunctionValue(b->operand);
    CClassDefine* type = nullptr;
    bool indirect = false;
    if (a->kind == CExprItem::kFloat || b->kind == CExprItem::kFloat) {
      ok = Error(302, colon);
    } else if (target && (aFunction || bFunction)) {
      // A choice going to a function type: each arm that is a function goes
      // through the one function-type check (an overloaded name takes the
      // overload that fits), and the value has the target's type. The other
      // arm may be a plain address or integer, as in an assignment.
      if (aFunction && !FitFunctionToType(a->operand, target, a->word)) {
        ok = false;
      } else if (bFunction && !FitFunctionToType(b->operand, target, b->word)) {
        ok = false;
      } else {
        for (CExprItem* arm : {a, b}) {
          if (arm->kind == CExprItem::kOperand && !IsFunctionValue(arm->operand)) {
            CClassDefine* t = GetOperandType(arm->operand);
            if (!IsInt(t) && !IsAddr(t, true)) ok = Error(302, colon);
          }
        }
        type = target;
      }
    } else if (aOp && bOp) {
      CClassDefine* ta = GetOperandType(a->operand);
      CClassDefine* tb = GetOperandType(b->operand);
      bool intA = IsInt(ta) || IsAddr(ta, true), intB = IsInt(tb) || IsAddr(tb, true);
      if (intA && intB) {
        type = tb->size > ta->size ? tb : ta;
      } else if (IsFloat(ta) && IsFloat(tb)) {
        type = tb->size > ta->size ? tb : ta;
      } else if (SameTypeName(ta, tb)) {
        type = ta;
        indirect = true;
      } else {
        ok = Error(302, colon);
      }
    } else if (!aOp && !bOp) {
      type = BuiltinType(u"int32");
    } else {
      CClassDefine* t = GetOperandType(aOp ? a->operand : b->operand);
      if (!IsInt(t) && !IsAddr(t, true)) {
        ok = Error(302, colon);
      } else {
        type = t->size < 4 ? BuiltinType(u"int32") : t;
      }
    }
    if (ok && indirect) {
      CMountOperand temp;
      ok = DeclareTemp(owner, BuiltinType(u"addr"), temp) && EmitInstruction(ifs, temp, 13, &a->operand) &&
           EmitInstruction(elses, temp, 13, &b->operand);
      if (ok) {
        out = temp;
        out.mode = ZM_MODE_INDIRECT;
        out.pointeeType = type;
      }
    } else if (ok) {
      CMountOperand temp;
      ok = DeclareTemp(owner, type, temp);
      if (ok)
        ok = aOp ? EmitInstruction(ifs, temp, 1, &a->operand) : EmitInstructionValue(ifs, temp, 1, a->ivalue);
      if (ok)
        ok = bOp ? EmitInstruction(elses, temp, 1, &b->operand) : EmitInstructionValue(elses, temp, 1, b->ivalue);
      if (ok) out = temp;
    }
  }
  // Each mount closes one scope; both blocks' scopes are closed afterwards.
  MountChild(owner, ifs, ok);
  if (elses) MountChild(owner, elses, ok);
  return ok;
}
