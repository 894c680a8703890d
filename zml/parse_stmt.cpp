// Statements: blocks, if chains, loops, switch, break and continue, return,
// labels and goto.
//
// A condition carries the sentences that prepare each of its comparisons
// (temporaries for calls, indexing or arithmetic): they run when that
// comparison is reached, so a loop's condition is prepared again each time
// it is tested. A do-while loop tests at the end of its body:
//   loop (1) { body; if (condition) {} else { break; } }
// continue jumps to a label placed after the body, so that a for loop runs
// its step and a do-while loop its test.
#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;

namespace {

// The field is read through a plain cast, so the result means something only when n is a sentence.
// Null gives 0, so an owner without sentences matches none of the types compared below.
int32_t TypeOf(CTreeNode* n) { return n ? static_cast<CSentenceNode*>(n)->sentenceType : 0; }

CTreeNode* LastChild(CTreeNode* n) { return n->firstChild ? n->firstChild->GetLastSibling() : nullptr; }

}  // namespace

// Builds the condition of a loop that never ends by its own test: one comparison with the constant
// 1 on its left. Null when either object cannot be made; the other one is then given back too.
CConditionNode* CZMLParseWalk::AlwaysTrue() {
  auto* cond = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  auto* cmp = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
  if (!cond || !cmp) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CONDITION, cond);
    zmount_interface_DeleteMountObject(ZM_OBJ_COMPARE_EXPR, cmp);
    return nullptr;
  }
  cmp->form = 2;
  cmp->left.value = 1;
  cond->compare = cmp;
  return cond;
}

// Expects the cursor on the opening brace and leaves it on the matching closing one, so callers
// step with Next() first. An inner block is consumed by the statement that owns it, which is why
// the first closing brace seen here is the block's own.
bool CZMLParseWalk::ParseBlock(CTreeNode* owner) {
  CLexWord* w = CurC();
  if (w->code != kLBrace) return Error(266, w);
  for (;;) {
    w = Next();
    if (AtListEnd(w)) return ErrorCode(209);
    if (w->code == kRBrace) return true;
    if (!ParseStatement(owner, w)) return false;
  }
}

bool CZMLParseWalk::ParseStatement(CTreeNode* owner, CLexWord* w) {
  // Blocks recurse through this function, so the depth is checked before anything else is parsed;
  // too deep a nesting ends with error 187.
  NestingLevel level(nesting_);
  if (level.TooDeep()) return Error(187, w);
  if (IsTypeToken(w)) return ParseLocalDeclaration(owner, true);
  if (IsValueToken(w) || w->code == kStar || w->code == kKwDeref || IsAddressOperator(w))
    return ParseInstruction(owner, true) != nullptr;
  if (IsFunctionToken(w)) return ParseCallStatement(owner, true, nullptr);
  switch (w->code) {
    // A choice standing alone as a statement: its result goes into an operand nobody reads, and
    // the semicolon after it is optional.
    case kQuestion: {
      CMountOperand unused;
      if (!ParseChoice(owner, unused)) return false;
      if (Peek()->code == kSemicolon) Next();
      return true;
    }
    case kSemicolon:
      return true;
    case kKwIf:
      return ParseIf(owner, w);
    // Reached only when the chain tail did not take the word itself, as in "if (a) { }; else if
    // (b) { }": the semicolon ends the tail, is then read as an empty statement, and the last
    // sentence of owner is still the if.
    case kKwElseIf: {
      int32_t last = TypeOf(zmount_interface_GetLastChildSentence(owner));
      if (last != ZM_SENT_IF && last != ZM_SENT_ELSE_IF) return Error(299, w);
      CSentenceNode* prev = static_cast<CSentenceNode*>(zmount_interface_GetLastChildSentence(owner));
      L->SetCursor(L->GetCursor());
      // Re-enter the chain at this word: the tail parser expects to peek it.
      CLinkNode* here = L->GetCursor();
      // Finds the list node in front of the cursor by walking from the start. When the cursor is
      // on the first node, the walk runs off the end and before becomes null.
      CLinkNode* before = L->GetFirst();
      while (before && before->next != here) before = before->next;
      if (!before) return Error(299, w);
      // With the cursor one word back, Peek() in ParseChainTail sees the else-if word again and
      // handles it like any other link of the chain.
      L->SetCursor(before);
      return ParseChainTail(owner, prev);
    }
    // A detached else, as after "if (a) { };". Being mounted as the last child of owner puts it
    // right behind the if or else-if it belongs to.
    case kKwElse: {
      int32_t last = TypeOf(zmount_interface_GetLastChildSentence(owner));
      if (last != ZM_SENT_IF && last != ZM_SENT_ELSE_IF) return Error(300, w);
      CSentenceNode* s = NewSentenceAt(w, ZM_SENT_ELSE, owner);
      if (!s) return ErrorCode(187);
      Next();
      bool ok = ParseBlock(s);
      // The sentence is handed to MountChild on failure as well, with ok telling whether it
      // becomes part of the tree. The other statement parsers follow the same pattern.
      MountChild(owner, s, ok);
      return ok;
    }
    case kKwWhile:
      return ParseWhile(owner, w);
    case kKwBreak:
      return ParseBreak(owner, w);
    case kKwContinue:
      return ParseContinue(owner, w);
    case kKwReturn:
      return ParseReturn(owner, w);
    case kKwLabel:
      return ParseLabel(owner, w);
    case kKwGoto:
      return ParseGoto(owner, w);
    case kKwFor:
      return ParseFor(owner, w);
    case kKwDo:
      return ParseDoWhile(owner, w);
    case kKwSwitch: {
      CSentenceNode* s = NewSentenceAt(w, ZM_SENT_SWITCH, owner);
      if (!s) return ErrorCode(187);
      bool ok = ParseSwitch(s);
      MountChild(owner, s, ok);
      return ok;
    }
    case kKwCase: {
      // An owner may also be a function node, so its node type is tested along with the sentence
      // type. A case inside a nested block, such as an if within the switch, has that if as owner
      // and is refused.
      if (TypeOf(owner) != ZM_SENT_SWITCH || static_cast<CZMLTreeNode*>(owner)->typeCode != ZM_NODE_SENTENCE)
        return Error(310, w);
      CSentenceNode* s = NewSentenceAt(w, ZM_SENT_CASE, owner);
      if (!s) return ErrorCode(187);
      bool ok = ParseCase(s, static_cast<CSentenceNode*>(owner));
      MountChild(owner, s, ok);
      return ok;
    }
    case kKwDefault: {
      if (TypeOf(owner) != ZM_SENT_SWITCH || static_cast<CZMLTreeNode*>(owner)->typeCode != ZM_NODE_SENTENCE)
        return Error(315, w);
      CSentenceNode* s = NewSentenceAt(w, ZM_SENT_DEFAULT, owner);
      if (!s) return ErrorCode(187);
      bool ok = ParseDefault(s);
      MountChild(owner, s, ok);
      return ok;
    }
    default:
      return Error(210, w);
  }
}

// --- if / else if / else -----------------------------------------------------------

bool CZMLParseWalk::ParseIf(CTreeNode* owner, CLexWord* keyword) {
  CSentenceNode* s = NewSentenceAt(keyword, ZM_SENT_IF, owner);
  if (!s) return ErrorCode(187);
  bool ok = ParseConditionGroup(s, owner);
  if (ok) {
    // The condition group ends on its last word; this step must land on the opening brace, since
    // ParseBlock accepts nothing else.
    Next();
    ok = ParseBlock(s);
  }
  MountChild(owner, s, ok);
  if (!ok) return false;
  // The tail is parsed after the if is mounted, because each further link is mounted as the
  // sibling behind the previous one.
  return ParseChainTail(owner, s);
}

bool CZMLParseWalk::ParseChainTail(CTreeNode* owner, CSentenceNode* previous) {
  // Words are peeked before they are taken, so whatever follows the chain is left for the caller.
  // For if, else if, else if, else, previous moves from the if to the first and then the second
  // else-if, and the else ends the chain.
  for (;;) {
    CLexWord* w = Peek();
    if (w->code == kKwElseIf) {
      Next();
      CSentenceNode* s = NewSentenceAt(w, ZM_SENT_ELSE_IF, owner);
      if (!s) return ErrorCode(187);
      bool ok = ParseConditionGroup(s, owner);
      if (ok) {
        Next();
        ok = ParseBlock(s);
      }
      zmount_interface_MountSiblingSentence(ctx, previous, s, ok);
      if (!ok) return false;
      previous = s;
      continue;
    }
    if (w->code == kKwElse) {
      Next();
      CSentenceNode* e = NewSentenceAt(w, ZM_SENT_ELSE, owner);
      if (!e) return ErrorCode(187);
      Next();
      bool ok = ParseBlock(e);
      zmount_interface_MountSiblingSentence(ctx, previous, e, ok);
      return ok;
    }
    return true;
  }
}

// --- Loops --------------------------------------------------------------------------

bool CZMLParseWalk::MountInnerTest(CSentenceNode* loop, CSentenceNode* test, const CLexWord* at) {
  // test is an if sentence holding the condition, made with the loop as owner.
  MountChild(loop, test, true);
  // The if has no body of its own, so a true condition falls through to the next round, while a
  // false one reaches this else and its break. The condition is thus used as written, without
  // being negated.
  CSentenceNode* e = NewSentenceAt(at, ZM_SENT_ELSE, loop);
  if (!e) return ErrorCode(187);
  CSentenceNode* b = NewSentenceAt(at, ZM_SENT_BREAK, e);
  if (!b) {
    MountChild(loop, e, false);
    return ErrorCode(187);
  }
  MountChild(e, b, true);
  MountChild(loop, e, true);
  return true;
}

bool CZMLParseWalk::PlaceContinueLabel(CTreeNode* loop, CLoopFrame& frame) {
  // The label is made only if a continue in the body asked for one. It must be placed right after
  // the body is parsed, before any step or test is appended, because its position decides what a
  // continue still runs.
  if (!frame.continueLabel) return true;
  CSentenceNode* s = NewSentenceAt(nullptr, ZM_SENT_LABEL, loop);
  if (!s) return ErrorCode(187);
  s->word = frame.continueLabel;
  if (!MountChild(loop, s, true)) return ErrorCode(187);
  return true;
}

bool CZMLParseWalk::ParseWhile(CTreeNode* owner, CLexWord* keyword) {
  CSentenceNode* loop = NewSentenceAt(keyword, ZM_SENT_LOOP, owner);
  if (!loop) return ErrorCode(187);
  // ParseConditionGroup fills a sentence, so an if sentence serves as a temporary holder; only its
  // condition is kept.
  CSentenceNode* test = NewSentenceAt(keyword, ZM_SENT_IF, loop);
  if (!test) {
    MountChild(owner, loop, false);
    return ErrorCode(187);
  }
  bool ok = ParseConditionGroup(test, loop);
  if (ok) {
    loop->condition = test->condition;
    // Cleared before test is given up, so that the condition has one holder, the loop.
    test->condition = nullptr;
  }
  MountChild(loop, test, false);
  if (ok) {
    Next();
    loops_.push_back(CLoopFrame());
    ok = ParseBlock(loop);
    // ParseContinue may have stored a label in the frame while the body was parsed. The frame is
    // copied because the pop destroys the original.
    CLoopFrame frame = loops_.back();
    loops_.pop_back();
    if (ok) ok = PlaceContinueLabel(loop, frame);
  }
  MountChild(owner, loop, ok);
  return ok;
}

bool CZMLParseWalk::ParseFor(CTreeNode* owner, CLexWord* keyword) {
  CLexWord* w = Next();
  if (w->code != kLParen) return Error(303, w);
  if (Peek()->code != kSemicolon) {
    Next();
    // The start statements are mounted in owner, ahead of the loop, so they run once.
    if (!ParseSimpleStatements(owner)) return false;
    w = Next();
    if (w->code != kSemicolon) return Error(304, w);
  } else {
    Next();
  }
  CLexWord* condWord = Peek();
  CSentenceNode* loop = NewSentenceAt(condWord, ZM_SENT_LOOP, owner);
  if (!loop) return ErrorCode(187);
  CSentenceNode* test = NewSentenceAt(condWord, ZM_SENT_IF, loop);
  if (!test) {
    MountChild(owner, loop, false);
    return ErrorCode(187);
  }
  CConditionNode* cond = ParseCondition(loop);
  MountChild(loop, test, false);
  if (!cond) {
    MountChild(owner, loop, false);
    return false;
  }
  bool ok = true;
  loop->condition = cond;
  if (ok) {
    w = Next();
    if (w->code != kSemicolon) ok = Error(305, w);
  }
  // Marks the end of the children present before the step is parsed; whatever follows it
  // afterwards belongs to the step. Null means the loop had no children yet.
  CTreeNode* lastBefore = LastChild(loop);
  if (ok) {
    if (Peek()->code != kRParen) {
      Next();
      ok = ParseSimpleStatements(loop);
      if (ok && Peek()->code == kSemicolon) Next();
      if (ok) {
        w = Next();
        if (w->code != kRParen) ok = Error(304, w);
      }
    } else {
      Next();
    }
  }
  // The step sentences are held apart while the body is parsed and follow
  // it (and the continue label) afterwards.
  CTreeNode* steps = lastBefore ? lastBefore->nextSibling : loop->firstChild;
  // Example: "for (i = 0; i < 3; i = i + 1) { a = i; }" first gets the step as a child of the
  // loop. It is cut off here, the body is mounted, and the step is appended again, which leaves a
  // = i, then i = i + 1.
  if (lastBefore)
    lastBefore->nextSibling = nullptr;
  else
    loop->firstChild = nullptr;
  // The sibling links were changed by hand, so anything remembered about the loop's last child no
  // longer holds and must be dropped before the body is mounted.
  ForgetLastChild(loop);
  CLoopFrame frame;
  if (ok) {
    Next();
    loops_.push_back(CLoopFrame());
    ok = ParseBlock(loop);
    frame = loops_.back();
    loops_.pop_back();
  }
  if (ok) ok = PlaceContinueLabel(loop, frame);
  // Done on failure too, so that the steps held apart return to the loop before it is given up.
  if (steps) loop->AppendChild(steps);
  ForgetLastChild(loop);
  MountChild(owner, loop, ok);
  return ok;
}

bool CZMLParseWalk::ParseDoWhile(CTreeNode* owner, CLexWord* keyword) {
  CSentenceNode* loop = NewSentenceAt(keyword, ZM_SENT_LOOP, owner);
  if (!loop) return ErrorCode(187);
  // The loop's own condition always holds; the written one is tested by the if mounted at the end
  // of the body.
  loop->condition = AlwaysTrue();
  bool ok = loop->condition != nullptr;
  if (ok) {
    Next();
    loops_.push_back(CLoopFrame());
    ok = ParseBlock(loop);
    CLoopFrame frame = loops_.back();
    loops_.pop_back();
    // The label goes in before the test is parsed, so a continue still reaches the condition and
    // the sentences that prepare it.
    if (ok) ok = PlaceContinueLabel(loop, frame);
  }
  if (ok) {
    CLexWord* w = Next();
    if (w->code != kKwWhile) {
      ok = Error(306, w);
    } else {
      CSentenceNode* test = NewSentenceAt(w, ZM_SENT_IF, loop);
      if (!test) {
        ok = ErrorCode(187);
      } else if (!ParseConditionGroup(test, loop)) {
        MountChild(loop, test, false);
        ok = false;
      } else {
        // From here MountInnerTest takes care of test; only the failure branch above has to give
        // it up itself.
        ok = MountInnerTest(loop, test, w);
      }
    }
  }
  MountChild(owner, loop, ok);
  return ok;
}

// Parses the comma-separated statements in a for header, such as "i = 0, j = 5". It starts on the
// first word and stops on the last one, leaving the semicolon or closing parenthesis to the
// caller.
bool CZMLParseWalk::ParseSimpleStatements(CTreeNode* owner) {
  for (;;) {
    CLexWord* w = CurC();
    if (IsTypeToken(w)) {
      // A declaration ends the list at once: no further statement is looked for after it.
      return ParseLocalDeclaration(owner, false);
    } else if (IsValueToken(w) || w->code == kStar || w->code == kKwDeref || IsAddressOperator(w)) {
      if (!ParseInstruction(owner, false)) return false;
    } else if (IsFunctionToken(w)) {
      if (!ParseCallStatement(owner, false, nullptr)) return false;
    } else if (w->code == kComma) {
      // skipped
    } else if (w->code == kLParen) {
      Next();
      if (!ParseSimpleStatements(owner)) return false;
      CLexWord* c = Next();
      if (c->code != kRParen) return Error(331, c);
    } else {
      return Error(210, w);
    }
    if (Peek()->code != kComma) return true;
    // The first step moves onto the comma, the second onto the first word of the next statement.
    Next();
    Next();
  }
}

// --- switch -------------------------------------------------------------------------

bool CZMLParseWalk::ParseSwitch(CSentenceNode* sw) {
  CLexWord* first = Next();
  ExprPtr item;
  // The selector's own instructions (temporaries for v + 1, a call) go to the
  // switch's owner, before the switch: inside the switch they would follow
  // the compares that read their result.
  CTreeNode* prepOwner = sw->owner ? sw->owner : sw;
  if (!ParseExpression(prepOwner, item)) return false;
  if (item->kind == CExprItem::kFloat) return Error(307, first);
  auto* expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
  if (!expr) return ErrorCode(187);
  if (item->kind == CExprItem::kOperand) {
    // For an indirect operand the selector is the value pointed to, so the pointee type is the one
    // to check.
    CClassDefine* t = item->operand.mode == ZM_MODE_INDIRECT ? item->operand.pointeeType : item->operand.type;
    if (item->operand.mode == ZM_MODE_OBJECT && item->operand.blockSize > 0) {
      zmount_interface_DeleteMountObject(ZM_OBJ_INSN_EXPR, expr);
      return Error(309, first);
    }
    if (!IsInt(t) && !IsAddr(t, true)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_INSN_EXPR, expr);
      return Error(308, first);
    }
    // An operand is stored whole and read at run time; a constant selector keeps just its integer
    // value, under a different form.
    expr->form = 7;
    expr->right = item->operand;
  } else {
    expr->form = 8;
    expr->right.value = item->ivalue;
  }
  sw->expr = expr;
  Next();
  CLoopFrame frame;
  // The frame lets break be used inside the switch, while isLoop = false makes ParseContinue pass
  // over it to the enclosing loop.
  frame.isLoop = false;
  loops_.push_back(frame);
  bool ok = ParseBlock(sw);
  loops_.pop_back();
  return ok;
}

bool CZMLParseWalk::ParseCase(CSentenceNode* cs, CSentenceNode* sw) {
  CLexWord* keyword = Cur();
  CLexWord* first = Next();
  ExprPtr item;
  if (!ParseExpression(cs, item)) return false;
  CLexWord* w = Next();
  if (w->code != kColon) return Error(311, w);
  int32_t value = 0;
  if (item->kind == CExprItem::kFloat) return Error(312, first);
  if (item->kind == CExprItem::kOperand) {
    // An operand is accepted only if its symbol is a constant, whose value is known now. A
    // variable gives error 313.
    CSymbol* sym = item->operand.symbol;
    if (!sym || zmount_interface_GetSymbolClass(sym) != ZM_SYM_CONSTANT || !sym->var) return Error(313, first);
    value = sym->var->constValue;
  } else {
    value = item->ivalue;
  }
  // Compares by value, so a named constant 4 and a literal 4 clash with error 314. The new case is
  // not mounted until this function returns, so it cannot meet itself here.
  bool afterDefault = false;
  for (CTreeNode* n = sw->firstChild; n; n = n->nextSibling) {
    auto* c = static_cast<CSentenceNode*>(n);
    if (c->sentenceType == ZM_SENT_CASE && c->expr && c->expr->right.value == value) return Error(314, first);
    afterDefault = afterDefault || c->sentenceType == ZM_SENT_DEFAULT;
  }
  // The dispatch tests the cases in order and jumps to the default where it
  // stands, so a case behind the default is never chosen by its value: only
  // the bodies before it can run on into it.
  if (afterDefault) Error(kZmlCaseAfterDefaultWarning, keyword);
  auto* expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
  if (!expr) return ErrorCode(187);
  expr->form = 10;
  expr->right.value = value;
  cs->expr = expr;
  // Braces are optional. With them the body goes under the case; without them the following
  // statements are parsed by the switch's block and become its children, behind the case.
  if (Peek()->code == kLBrace) {
    Next();
    return ParseBlock(cs);
  }
  return true;
}

bool CZMLParseWalk::ParseDefault(CSentenceNode* ds) {
  CLexWord* w = Next();
  if (w->code != kColon) return Error(316, w);
  // As for a case, an unbraced body is left to the switch's block.
  if (Peek()->code == kLBrace) {
    Next();
    return ParseBlock(ds);
  }
  return true;
}

// --- Jumps ----------------------------------------------------------------------------

bool CZMLParseWalk::ParseBreak(CTreeNode* owner, CLexWord* keyword) {
  // A break outside every loop and switch has no target.
  if (loops_.empty()) return Error(277, keyword);
  CSentenceNode* s = NewSentenceAt(keyword, ZM_SENT_BREAK, owner);
  if (!s) return ErrorCode(187);
  bool ok = Next()->code == kSemicolon;
  if (!ok) Error(277, Cur());
  MountChild(owner, s, ok);
  return ok;
}

bool CZMLParseWalk::ParseContinue(CTreeNode* owner, CLexWord* keyword) {
  CLoopFrame* frame = nullptr;
  // Searches from the innermost frame outwards. The pointer into loops_ stays valid because
  // nothing is pushed or popped before its last use.
  for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
    if (it->isLoop) {
      frame = &*it;
      break;
    }
  if (!frame) return Error(278, keyword);
  if (Next()->code != kSemicolon) return Error(278, Cur());
  // The first continue of a loop makes the label word and later ones reuse it, so one label serves
  // them all. The word comes from no source text, hence the -1 positions.
  if (!frame->continueLabel) {
    auto word = std::make_unique<CLexWord>();
    word->text = MakeTempName();
    word->fileIndex = -1;
    word->line = -1;
    word->column = -1;
    word->code = kUnknown;
    frame->continueLabel = word.get();
    // madeWords_ keeps the word alive after the frame is popped, since the goto and label
    // sentences go on pointing to it. Moving the unique_ptr does not move the word.
    madeWords_.push_back(std::move(word));
  }
  CSentenceNode* s = NewSentenceAt(keyword, ZM_SENT_GOTO, owner);
  if (!s) return ErrorCode(187);
  s->word = frame->continueLabel;
  MountChild(owner, s, true);
  return true;
}

bool CZMLParseWalk::ParseLabel(CTreeNode* owner, CLexWord* keyword) {
  CLexWord* name = Next();
  if (!CheckNewName(name, true, false)) return false;
  CLexWord* w = Next();
  if (w->code != kColon) return Error(275, w);
  CSentenceNode* s = NewSentenceAt(keyword, ZM_SENT_LABEL, owner);
  if (!s) return ErrorCode(187);
  s->word = name;
  // A refused mount is reported as an error at the label's name, not as a lack of memory.
  if (!MountChild(owner, s, true)) return Error(213, name);
  labelSeen_ = true;
  return true;
}

bool CZMLParseWalk::ParseGoto(CTreeNode* owner, CLexWord* keyword) {
  // The target is stored as a word and not looked up here, so a goto may name a label that comes
  // later.
  CLexWord* target = NextRaw();
  if (target->code == kSemicolon || IsEnd(target)) return Error(276, target);
  if (Next()->code != kSemicolon) return Error(211, Cur());
  CSentenceNode* s = NewSentenceAt(keyword, ZM_SENT_GOTO, owner);
  if (!s) return ErrorCode(187);
  s->word = target;
  MountChild(owner, s, true);
  return true;
}

// --- return ------------------------------------------------------------------------------

bool CZMLParseWalk::ParseReturn(CTreeNode* owner, CLexWord* keyword) {
  // Climbs the owners from the innermost block to the enclosing function, whose result list the
  // values are checked against.
  CTreeNode* f = owner;
  while (f && static_cast<CZMLTreeNode*>(f)->typeCode != ZM_NODE_FUNCTION) f = f->owner;
  auto* func = static_cast<CFunctionNode*>(f);
  if (!func) return Error(279, keyword);
  int32_t resultCount = CountOutParams(func);
  CParamsNode* result = func->results;
  CParamsCallNode* first = nullptr;
  bool ok = true;

  // Handles one returned value: adds its node to the chain at first, checks it against the current
  // result and moves on to the next result. With results int and float, a third value finds result
  // null and gives error 282.
  auto check = [&](CExprItem& item) -> bool {
    auto* node = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
    if (!node) return ErrorCode(187);
    node->owner = nullptr;
    // Linked before any check, so that the cleanup at the end also finds the node of a value that
    // fails.
    if (!first)
      first = node;
    else
      first->GetLastSibling()->nextSibling = node;
    if (!result) return Error(282, item.word);
    CClassDefine* rt = result->type;
    bool match = false;
    // An integer constant fits an integer result and also an address result.
    if (item.kind == CExprItem::kInt) {
      node->argKind = ZM_ARG_VALUE;
      node->operand.value = item.ivalue;
      match = IsInt(rt) || IsAddr(rt, true);
    } else {
      if (item.kind == CExprItem::kFloat) {
        // A float constant needs a declared constant to stand for it, in the result's own type
        // when that is a float type. It then goes on as an operand through the checks below.
        if (!DeclareFloatConstantAs(item.fvalue, IsFloat(rt) ? rt : nullptr, item.operand)) return false;
        item.kind = CExprItem::kOperand;
      }
      node->argKind = ZM_ARG_OPERAND;
      node->operand = item.operand;
      const CMountOperand& op = item.operand;
      if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) {
        match = IsAddr(rt, false);
        // A function returned as a function type must fit it.
        if (match && !FitFunctionToType(node->operand, rt, item.word)) return false;
      } else if (IsFunctionType(rt) && IsFunctionValue(op)) {
        // A value of another function type returned as this one must fit it.
        if (!FitFunctionToType(node->operand, rt, item.word)) return false;
        match = true;
      } else {
        CClassDefine* t = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
        // Types are matched by name, so an operand of another type is refused and not converted.
        match = t && rt && t->name.Equals(rt->name);
      }
    }
    result = static_cast<CParamsNode*>(result->nextSibling);
    if (!match) return Error(282, item.word);
    return true;
  };

  // Three forms are told apart: "return;", "return x;" and "return (a, b);". A parenthesis right
  // after the keyword is taken as the start of the list.
  CLexWord* w = Peek();
  if (w->code == kLParen) {
    Next();
    if (Peek()->code == kRParen) {
      Next();
      if (resultCount > 0) ok = Error(280, w);
    } else {
      for (;;) {
        Next();
        ExprPtr item;
        // Tells the expression parser which result type the value is meant for. It is reset right
        // after the call, on failure too, so that it does not leak into later expressions.
        functionTarget_ = result ? result->type : nullptr;
        const bool parsed = ParseExpression(owner, item);
        functionTarget_ = nullptr;
        if (!parsed || !check(*item)) {
          ok = false;
          break;
        }
        CLexWord* n = Next();
        if (n->code == kRParen) break;
        if (n->code != kComma) {
          ok = Error(269, n);
          break;
        }
      }
    }
  } else if (w->code == kSemicolon) {
    if (resultCount > 0) ok = Error(280, w);
  } else {
    Next();
    ExprPtr item;
    functionTarget_ = result ? result->type : nullptr;
    ok = ParseExpression(owner, item);
    functionTarget_ = nullptr;
    ok = ok && check(*item);
    // The form without parentheses carries one value, so a function with more results is refused
    // here.
    if (ok && resultCount > 1) ok = Error(281, Peek());
  }
  if (ok && Next()->code != kSemicolon) ok = Error(211, Cur());
  // The sentence is made after the values are parsed, so the sentences that prepare them already
  // stand in owner and run before the return.
  CSentenceNode* s = ok ? NewSentenceAt(keyword, ZM_SENT_RETURN, owner) : nullptr;
  auto* ref = s ? static_cast<CMountNodeRef*>(zmount_interface_NewMountObject(ZM_OBJ_NODE_REF)) : nullptr;
  if (!ok || !s || !ref) {
    for (CTreeNode* n = first; n;) {
      CTreeNode* next = n->nextSibling;
      // Each node is unlinked before it is deleted, with next saved beforehand, so that the chain
      // is taken down one node at a time.
      n->nextSibling = nullptr;
      zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS_CALL, n);
      n = next;
    }
    if (s) MountChild(owner, s, false);
    // If ok is still true, an object could not be made and 187 is reported; otherwise the parse
    // had already failed.
    return ok ? ErrorCode(187) : false;
  }
  // Null for a return without values; the reference is attached all the same.
  ref->node = first;
  s->ref = ref;
  MountChild(owner, s, true);
  return true;
}
