/*
 * Renders a parsed syntax tree as one line of text that can be compared with an expected string.
 * BodyShape finds a function's sentences and passes them to Shape, which sets up the table of
 * temporary names and starts the walk. Sentences, Condition and Args then follow the sibling
 * chains, recursing into nested nodes, and format operands through OperandText. That function can
 * also be called alone, with a table of its own.
 */
#include <map>

#include "parse_fixture.h"

namespace {

// Points at a map on the stack of the running Shape or OperandText call, and is null between such
// calls. Name dereferences it for temporaries, so one of those two must be on the stack.
std::map<CSymbol*, std::string>* g_names = nullptr;

std::string Name(CSymbol* s) {
  if (!s) return "?";
  std::string n = U8(s->name);
  // Temporaries are renumbered t1, t2 and so on as they are first rendered, so the text doesn't
  // depend on their generated suffixes. The same symbol keeps its number within one table.
  if (n.rfind("_$AddVar@", 0) != 0) return n;
  auto it = g_names->find(s);
  if (it != g_names->end()) return it->second;
  std::string t = "t" + std::to_string(g_names->size() + 1);
  (*g_names)[s] = t;
  return t;
}

const char* OpText(int op) {
  static const char* const kOps[] = {"?",  "=",  "+=", "++", "-=",  "--",  "*=",  "/=",  "%=",
                                     "&=", "|=", "~",  "^=", "@=",  ">>=", "<<=", "<=>", "==",
                                     "!=", ">",  "<",  ">=", "<=",  "!>",  "!<"};
  // The bound must match the last index of kOps: 17 gives "==", 24 gives "!<".
  return op >= 0 && op <= 24 ? kOps[op] : "?";
}

// Declared early because Condition and Sentences call each other.
std::string Sentences(CTreeNode* first);

// A comparison's preparing sentences are shown in brackets before it.
std::string Condition(CConditionNode* c) {
  std::string out;
  for (CTreeNode* n = c; n; n = n->nextSibling) {
    auto* cn = static_cast<CConditionNode*>(n);
    if (cn->link == ZM_COND_AND) out += " && ";
    if (cn->link == ZM_COND_OR) out += " || ";
    // A node without a comparison is a parenthesised group whose conditions are its children.
    if (!cn->compare) {
      out += "(" + Condition(static_cast<CConditionNode*>(cn->firstChild)) + ")";
      continue;
    }
    if (cn->firstChild) out += "[" + Sentences(cn->firstChild) + "] ";
    CMountExpr* e = cn->compare;
    // Here forms 2, 5 and 6 hold a constant on the left, 4 and 6 one on the right. With form 4,
    // operator 17 and constant 3, the text is "a==#3/4".
    std::string l = (e->form == 2 || e->form == 5 || e->form == 6) ? "#" + std::to_string(e->left.value)
                                                                    : OperandText(e->left);
    std::string r = (e->form == 4 || e->form == 6) ? "#" + std::to_string(e->right.value) : OperandText(e->right);
    out += l;
    if (e->op) out += std::string(OpText(e->op)) + r;
    out += "/" + std::to_string(e->form);
  }
  return out;
}

std::string Args(CTreeNode* first) {
  std::string out;
  for (CTreeNode* n = first; n; n = n->nextSibling) {
    auto* a = static_cast<CParamsCallNode*>(n);
    if (!out.empty()) out += ",";
    out += a->argKind == ZM_ARG_VALUE ? "#" + std::to_string(a->operand.value) : OperandText(a->operand);
  }
  return out;
}

std::string Sentences(CTreeNode* first) {
  std::string out;
  for (CTreeNode* n = first; n; n = n->nextSibling) {
    auto* s = static_cast<CSentenceNode*>(n);
    if (!out.empty()) out += " ";
    switch (s->sentenceType) {
      case ZM_SENT_LOCAL_VAR: out += "var " + U8(s->var->name); break;
      case ZM_SENT_INSN: {
        CMountExpr* e = s->expr;
        out += OperandText(e->left) + OpText(e->op);
        // Other forms print no right side, as in "i++".
        if (e->form == 2) out += OperandText(e->right);
        if (e->form == 3) out += "#" + std::to_string(e->right.value);
        break;
      }
      case ZM_SENT_LABEL: out += "label"; break;
      case ZM_SENT_GOTO: out += "goto"; break;
      case ZM_SENT_IF: out += "if(" + Condition(s->condition) + ")"; break;
      case ZM_SENT_ELSE_IF: out += "elseif(" + Condition(s->condition) + ")"; break;
      case ZM_SENT_ELSE: out += "else"; break;
      case ZM_SENT_LOOP: out += "loop(" + Condition(s->condition) + ")"; break;
      case ZM_SENT_BREAK: out += "break"; break;
      case ZM_SENT_CONTINUE: out += "continue"; break;
      case ZM_SENT_RETURN: out += "return(" + Args(s->ref ? s->ref->node : nullptr) + ")"; break;
      case ZM_SENT_CALL:
        out += "call " + (s->call->viaVariable ? std::string("*") : Name(s->call->callee)) + "(" +
               Args(s->call->args) + ")=>(" + Args(s->call->results) + ")";
        break;
      case ZM_SENT_SWITCH:
        out += "switch(" + (s->expr->form == 7 ? OperandText(s->expr->right) : "#" + std::to_string(s->expr->right.value)) + ")";
        break;
      case ZM_SENT_CASE: out += "case #" + std::to_string(s->expr->right.value); break;
      case ZM_SENT_DEFAULT: out += "default"; break;
      // An unlisted kind still shows up, by its number.
      default: out += "s" + std::to_string(s->sentenceType); break;
    }
    if (s->firstChild) out += " {" + Sentences(s->firstChild) + "}";
  }
  return out;
}

}  // namespace

std::string OperandText(const CMountOperand& op) {
  std::map<CSymbol*, std::string> local;
  bool own = !g_names;
  // Inside Shape the existing table is shared, so numbering stays consistent across the tree.
  if (own) g_names = &local;
  std::string out;
  if (op.mode == ZM_MODE_ADDRESS || op.mode == ZM_MODE_FUNC_ADDR) out += "&";
  if (op.mode == ZM_MODE_INDIRECT) out += "*";
  out += Name(op.symbol);
  // An address of a with offset 8 and index i reads "&a+8[i]".
  if (op.byteOffset) out += "+" + std::to_string(op.byteOffset);
  if (op.indexSymbol) out += "[" + Name(op.indexSymbol) + "]";
  if (own) g_names = nullptr;
  return out;
}

std::string Shape(CTreeNode* first) {
  std::map<CSymbol*, std::string> names;
  g_names = &names;
  std::string out = Sentences(first);
  g_names = nullptr;
  return out;
}

std::string BodyShape(CFunctionNode* f) {
  // A body without sentences gives an empty string instead, so the two cases stay distinct.
  if (!f || !f->firstChild) return "<no body>";
  return Shape(f->firstChild->firstChild);
}
