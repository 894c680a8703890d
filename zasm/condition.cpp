// Condition expressions of if, else-if and while: parsed from the
// statement's tokens into a chain of comparison nodes joined by "and" and
// "or" (with parenthesised groups), then turned into compare instructions and
// conditional jumps to the statement's labels.
#include <memory>
#include <new>

#include "x86/encoder.h"
#include "zasm/codegen.h"
#include "zasm/context.h"
#include "zasm/lexer.h"

namespace zasmgen {
namespace {

constexpr int32_t kEnd = zasm::kEndOfStatement;
constexpr int32_t kLParen = 8306, kRParen = 8307;
constexpr int32_t kOr = 8259, kAnd = 8260;
constexpr uint32_t kCmp = 0x40000049, kJmp = 0x40000141;

CAsmContext& Ctx() { return GetAsmContext(); }

// The comparison of a condition node: two operands and the operator, or a
// single constant value (no operator).
struct CComparison : public CTreePayload {
  CInsnArg left{};
  CInsnArg right{};
  const CLexWord* op = nullptr;
  const CLexWord* first = nullptr;
};

bool IsConditionOperator(int32_t c) {
  return (c >= 8214 && c <= 8216) || (c >= 8219 && c <= 8222) || (c >= 8229 && c <= 8231) ||
         (c >= 8450 && c <= 8463) || c == 8705 || c == 8706;
}

bool IsJoiner(int32_t c) { return c == kOr || c == kAnd; }

// The ")" matching the "(" at node, or null (the statement's end stops).
CLinkNode* MatchingParen(CLexWordList& list, CLinkNode* open) {
  int depth = 0;
  for (CLinkNode* n = open; n; n = n->next) {
    CLexWord* t = TokenAt(list, n);
    if (!t || t->code == kEnd) return nullptr;
    if (t->code == kLParen) ++depth;
    if (t->code == kRParen && --depth == 0) return n;
  }
  return nullptr;
}

// An operand bounded by `end`: a constant expression stops at the bound, a
// joiner, a condition operator or an unmatched ")".
bool ReadOperand(CLexWordList& list, CCodeRootNode& root, CLinkNode* end, CInsnArg& arg) {
  if (list.GetCursor() == end) {
    arg = CInsnArg{};
    arg.start = arg.end = end;
    arg.kind = 8;
    arg.token = TokenAt(list, end);
    list.SetCursor(end);
    return true;
  }
  if (!ClassifyOperand(list, root, arg)) return false;
  if (arg.kind == 4) {
    // Within what the operand reader took (it stops at a terminator).
    int depth = 0;
    CLinkNode* n = arg.start;
    for (; n && n != end && n != arg.end; n = n->next) {
      CLexWord* t = TokenAt(list, n);
      if (!t || t->code == kEnd) break;
      if (t->code == kLParen) ++depth;
      if (t->code == kRParen && --depth < 0) break;
    }
    arg.end = n;
    list.SetCursor(n);
  } else {
    // Registers, memory and symbols end where they end; never past `end`.
    for (CLinkNode* n = arg.start; n && n != arg.end; n = n->next)
      if (n == end) {
        arg.end = end;
        list.SetCursor(end);
        break;
      }
  }
  return true;
}

bool IsOperandKind(intptr_t k) { return k >= 2 && k <= 5; }
bool IsMemoryKind(intptr_t k) { return k == 3 || k == 5; }

CConditionNode* ParseCondition(CLexWordList& list, CCodeRootNode& root, CLinkNode* end);

// Groups nest by recursion, here and when their code is generated: a
// nesting far deeper than any real condition is refused ("out of memory",
// as for deep blocks) before the stack runs out.
constexpr int kMaxGroupNesting = 200;
int g_groupNesting = 0;

// "(" at the cursor: the group up to its ")" (122, 116), the cursor after it.
CConditionNode* ParseGroup(CLexWordList& list, CCodeRootNode& root, CLinkNode* end) {
  CLinkNode* open = list.GetCursor();
  CLexWord* openToken = TokenAt(list, open);
  if (g_groupNesting >= kMaxGroupNesting) {
    Ctx().Record(2, openToken);
    return nullptr;
  }
  CLexWord* next = open->next && open->next != end ? TokenAt(list, open->next) : nullptr;
  if (next && next->code == kRParen) {
    Ctx().Record(122, openToken);
    return nullptr;
  }
  CLinkNode* close = MatchingParen(list, open);
  if (!close) {
    Ctx().Record(116, openToken);
    return nullptr;
  }
  list.SetCursor(open->next);
  ++g_groupNesting;
  CConditionNode* inner = ParseCondition(list, root, close);
  --g_groupNesting;
  if (inner) list.SetCursor(close->next);
  return inner;
}

// One member of a chain: a group or a comparison; the cursor after it.
CConditionNode* ParseMember(CLexWordList& list, CCodeRootNode& root, CLinkNode* end) {
  CLexWord* t = TokenAt(list, list.GetCursor());
  if (t && t->code == kLParen && list.GetCursor() != end) return ParseGroup(list, root, end);
  auto cmp = std::make_unique<CComparison>();
  cmp->first = t;
  if (!ReadOperand(list, root, end, cmp->left)) return nullptr;
  if (!IsOperandKind(cmp->left.kind)) {
    Ctx().Record(136, cmp->left.token);
    return nullptr;
  }
  if (cmp->left.kind != 4 || list.GetCursor() != end) {
    CInsnArg op{};
    if (!ReadOperand(list, root, end, op)) return nullptr;
    if (op.kind != 6 || !IsConditionOperator(op.token->code)) {
      Ctx().Record(137, op.token);
      return nullptr;
    }
    cmp->op = op.token;
    if (!ReadOperand(list, root, end, cmp->right)) return nullptr;
    if (!IsOperandKind(cmp->right.kind)) {
      Ctx().Record(136, cmp->right.token);
      return nullptr;
    }
    if (IsMemoryKind(cmp->left.kind) && IsMemoryKind(cmp->right.kind)) {
      Ctx().Record(138, cmp->first);
      return nullptr;
    }
    if (cmp->left.kind == 4 && cmp->right.kind == 4) {
      Ctx().Record(139, cmp->first);
      return nullptr;
    }
  }
  auto* node = new (std::nothrow) CConditionNode();
  if (!node) {
    Ctx().Record(2, cmp->first);
    return nullptr;
  }
  node->comparison = cmp.release();
  return node;
}

// The chain from the cursor up to `end`; the cursor on `end`.
CConditionNode* ParseCondition(CLexWordList& list, CCodeRootNode& root, CLinkNode* end) {
  CConditionNode* head = ParseMember(list, root, end);
  if (!head) return nullptr;
  CConditionNode* tail = head;
  int count = 1;
  while (list.GetCursor() != end) {
    CLexWord* j = TokenAt(list, list.GetCursor());
    if (!j || !IsJoiner(j->code)) {
      Ctx().Record(137, j);
      CTreeNode::DeleteChain(head);
      return nullptr;
    }
    list.SetCursor(list.GetCursor()->next);
    CConditionNode* next = ParseMember(list, root, end);
    if (!next) {
      CTreeNode::DeleteChain(head);
      return nullptr;
    }
    next->link = j->code == kOr ? 2 : 1;
    tail->AppendSibling(next);
    tail = next;
    ++count;
  }
  if (count == 1) return head;
  auto* group = new (std::nothrow) CConditionNode();
  if (!group) {
    CTreeNode::DeleteChain(head);
    return nullptr;
  }
  group->SetChild(head);
  return group;
}

// cmp of a comparison; the jump code of "true", 0 after an error.
uint32_t GenerateCompare(CGenState& gs, CSentenceNode* sentence, const CComparison& c) {
  uint32_t jcc = ConditionForOperator(c.op->code);
  CStatement st;
  st.list = gs.list;
  st.root = gs.root;
  st.insns = gs.insns;
  st.sentence = sentence;
  st.ops.Clear();
  st.first = c.left.token;
  CInsnArg a = c.left, b = c.right;
  if (a.kind == 4) {
    // A constant on the left: operands exchanged, the condition mirrored.
    std::swap(a, b);
    jcc = MirrorCondition(jcc);
    // At most four bytes: a 64-bit compare takes a sign-extended imm32.
    st.ops.imm.size = Word();
  }
  st.args[0] = a;
  st.args[1] = b;
  st.count = 2;
  int32_t form = 0;
  if (a.kind == 2) {
    st.ops.reg1 = static_cast<uint32_t>(a.token->code);
    if (b.kind == 2) {
      st.ops.reg2 = static_cast<uint32_t>(b.token->code);
      form = FORM_REG_REG;
    } else if (b.kind == 4) {
      if (!ResolveImmediate(st, b, st.ops.imm)) return 0;
      form = FORM_REG_IMM;
    } else {
      if (!ResolveMemory(st, b)) return 0;
      form = FORM_REG_MEM;
    }
  } else {
    if (!ResolveMemory(st, a)) return 0;
    if (b.kind == 2) {
      st.ops.reg1 = static_cast<uint32_t>(b.token->code);
      form = FORM_MEM_REG;
    } else {
      if (!ResolveImmediate(st, b, st.ops.imm)) return 0;
      form = FORM_MEM_IMM;
    }
  }
  if (Emit(st, kCmp, form) != 0) return 0;
  return jcc;
}

// The value of a single constant condition.
bool ConstantValue(CGenState& gs, const CInsnArg& arg, int32_t& value) {
  CExprOperand v = EvaluateExpression(*gs.list, arg.start, arg.end, false);
  if (v.error > 0) {
    Ctx().Record(v.error, arg.token);
    return false;
  }
  if (v.error == -1 || v.symbol || v.labels) {
    // An address is never zero.
    value = 1;
    return true;
  }
  value = v.constant;
  return true;
}

}  // namespace

uint32_t ConditionForOperator(int32_t token) {
  switch (token) {
    case 8214: return 0x40000120;
    case 8450: return 0x40000121;
    case 8215: return 0x40000122;
    case 8451: return 0x40000123;
    case 8216: return 0x40000124;
    case 8452: return 0x40000125;
    case 8219: return 0x40000126;
    case 8221: return 0x40000127;
    case 8220: return 0x40000128;
    case 8222: return 0x40000129;
    case 8454: return 0x4000012A;
    case 8705: return 0x4000012B;
    case 8455: return 0x4000012C;
    case 8706: return 0x4000012D;
    case 8456: return 0x4000012E;
    case 8457: return 0x4000012F;
    case 8458: return 0x40000130;
    case 8461: return 0x40000131;
    case 8459: return 0x40000132;
    case 8460: return 0x40000133;
    case 8462: return 0x40000134;
    case 8230: return 0x40000135;
    case 8223: return 0x40000136;
    case 8463: return 0x40000137;
    case 8229: return 0x40000138;
    case 8453: return 0x40000139;
    case 8224: return 0x4000013C;
    case 8231: return 0x4000013D;
    default: return 0;
  }
}

uint32_t InvertCondition(uint32_t jcc) {
  uint32_t c = jcc - 0x40000000u;
  if (c >= 0x120 && c <= 0x129) return jcc + 10;
  if (c >= 0x12A && c <= 0x133) return jcc - 10;
  switch (c) {
    case 0x134: return 0x40000138;
    case 0x138: return 0x40000134;
    case 0x135: return 0x40000139;
    case 0x139: return 0x40000135;
    case 0x136: return 0x4000013C;
    case 0x13C: return 0x40000136;
    case 0x137: return 0x4000013D;
    case 0x13D: return 0x40000137;
    default: return jcc;
  }
}

uint32_t MirrorCondition(uint32_t jcc) {
  switch (jcc - 0x40000000u) {
    // Carry is "below": exchanged operands make it "above".
    case 0x124: return 0x40000120;
    case 0x12E: return 0x4000012A;
    case 0x120: return 0x40000122;
    case 0x122: return 0x40000120;
    case 0x121: return 0x40000123;
    case 0x123: return 0x40000121;
    case 0x126: return 0x40000128;
    case 0x128: return 0x40000126;
    case 0x127: return 0x40000129;
    case 0x129: return 0x40000127;
    case 0x12A: return 0x4000012C;
    case 0x12C: return 0x4000012A;
    case 0x12B: return 0x4000012D;
    case 0x12D: return 0x4000012B;
    case 0x130: return 0x40000132;
    case 0x132: return 0x40000130;
    case 0x131: return 0x40000133;
    case 0x133: return 0x40000131;
    default: return jcc;
  }
}

bool ParseConditionStatement(CLexWordList& list, CCodeRootNode& root, CSentenceNode* sentence) {
  list.SetCursor(static_cast<CLinkNode*>(sentence->payload));
  CLexWord* open = NextToken(list);
  if (!open || open->code != kLParen) {
    Ctx().Record(136, open);
    return false;
  }
  CLinkNode* openNode = list.GetCursor();
  CLexWord* next = NextToken(list);
  if (next && next->code == kRParen) {
    Ctx().Record(122, open);
    return false;
  }
  CLinkNode* close = MatchingParen(list, openNode);
  if (!close) {
    Ctx().Record(116, open);
    return false;
  }
  list.SetCursor(openNode->next);
  CConditionNode* chain = ParseCondition(list, root, close);
  if (!chain) return false;
  list.SetCursor(close->next);
  sentence->payload = chain;
  sentence->ownsPayload = 1;
  return true;
}

bool EmitJump(CGenState& gs, uint32_t code, CGenLabel* label) {
  CInsn* insn = AddGenerated(*gs.insns, code, FORM_REL, 0, 0, BranchWord(), label->offset < 0 ? 0 : label->offset);
  if (!insn) {
    Ctx().Record(2, nullptr);
    return false;
  }
  if (label->offset < 0) label->pending.push_back(insn);
  return true;
}

void PlaceLabel(CGenState& gs, CGenLabel* label) {
  label->offset = gs.insns->size;
  for (CInsn* insn : label->pending) insn->ops.imm.Set64(static_cast<uint64_t>(static_cast<int64_t>(label->offset)));
  label->pending.clear();
}

bool GenerateCondition(CGenState& gs, CSentenceNode* sentence, CConditionNode* chain, CGenLabel* trueLabel,
                       CGenLabel* falseLabel) {
  bool ok = true;
  for (CConditionNode* node = chain; node; node = static_cast<CConditionNode*>(node->GetNext())) {
    auto* next = static_cast<CConditionNode*>(node->GetNext());
    bool andNext = next && next->link == 1;
    bool orNext = next && next->link == 2;
    CGenLabel* after = nullptr;
    if (!node->comparison) {
      // A group: its own targets, then the label of the next member.
      CGenLabel* t = trueLabel;
      CGenLabel* f = falseLabel;
      if (next) {
        after = gs.NewLabel();
        if (andNext) t = after;
        else f = after;
      }
      auto* inner = static_cast<CConditionNode*>(node->GetChild());
      if (!GenerateCondition(gs, sentence, inner, t, f)) ok = false;
      // A group's code falls through when it is true; before an "or" that
      // must not run into the next alternative, so a true group jumps to the
      // chain's true label.
      if (orNext && !EmitJump(gs, kJmp, trueLabel)) ok = false;
    } else {
      auto* c = static_cast<CComparison*>(node->comparison);
      if (!c->op) {
        int32_t value = 0;
        if (!ConstantValue(gs, c->left, value)) {
          ok = false;
        } else if (orNext) {
          if (value != 0 && !EmitJump(gs, kJmp, trueLabel)) ok = false;
        } else if (value == 0 && !EmitJump(gs, kJmp, falseLabel)) {
          ok = false;
        }
      } else {
        uint32_t jcc = GenerateCompare(gs, sentence, *c);
        if (!jcc) ok = false;
        else if (orNext) ok = EmitJump(gs, jcc, trueLabel) && ok;
        else ok = EmitJump(gs, InvertCondition(jcc), falseLabel) && ok;
      }
    }
    if (after) PlaceLabel(gs, after);
  }
  return ok;
}

}  // namespace zasmgen
