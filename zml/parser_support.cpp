/*
 * Looks up, extends and walks the singly linked chains that the parser builds in statement trees.
 * Members sit in a separate link list, while parameters, receivers and statements hang together
 * through nextSibling, and both are searched from the front.
 */
#include "zml/parser_support.h"

#include "foundation/tokenizer.h"

CClassDefine::CVar* FindMember(CClassDefine* type, const CLexWord* name) {
  if (!type || !name || !type->members) return nullptr;
  for (CLinkNode* node = type->members->GetFirst(); node; node = node->next) {
    auto* member = static_cast<CClassDefine::CVar*>(node->item);
    if (member && member->name.Equals(name->text)) return member;
  }
  return nullptr;
}

CParamsNode* FindParam(CFunctionNode* function, const CLexWord* name) {
  if (!function || !name) return nullptr;
  for (CTreeNode* node = function->params; node; node = node->nextSibling) {
    auto* param = static_cast<CParamsNode*>(node);
    if (param->name.Equals(name->text)) return param;
  }
  return nullptr;
}

// Links `node` at the end of the chain that starts at `first`; an empty
// chain gets it as its first node.
template <typename Node>
static void AppendToChain(Node*& first, Node* node) {
  if (!node) return;
  if (!first) {
    first = node;
    return;
  }
  // Later nodes take over the first node's owner; the first node keeps the one it came with.
  node->owner = first->owner;
  first->GetLastSibling()->nextSibling = node;
}

void AppendOutParam(CFunctionNode* function, CParamsNode* param) {
  if (function) AppendToChain(function->results, param);
}

int32_t CountOutParams(CFunctionNode* function) {
  int32_t count = 0;
  if (!function) return 0;
  for (CTreeNode* node = function->results; node; node = node->nextSibling) ++count;
  return count;
}

void AppendCallReceiver(CMountCall* call, CParamsCallNode* receiver) {
  if (call) AppendToChain(call->results, receiver);
}

// The node type is tested first because sentenceType exists in sentence nodes alone.
static bool IsElseSentence(CTreeNode* node) {
  auto* zml = static_cast<CZMLTreeNode*>(node);
  return zml->typeCode == ZM_NODE_SENTENCE &&
         static_cast<CSentenceNode*>(node)->sentenceType == ZM_SENT_ELSE;
}

CTreeNode* FindLastStatement(CTreeNode* node) {
  if (!node || !node->firstChild) return nullptr;
  CTreeNode* last = node->firstChild->GetLastSibling();
  // For a body ending in `else { a; b; }` the loop steps into the else block and yields b. An
  // empty else block gives NULL, not the statement before it.
  while (IsElseSentence(last)) {
    if (!last->firstChild) return nullptr;
    last = last->firstChild->GetLastSibling();
  }
  return last;
}
