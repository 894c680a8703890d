// Function heads (declaration pass) and bodies (body pass), goto binding.
#include <cstdlib>

#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;

namespace {

void AppendParam(CFunctionNode* func, CParamsNode* p) {
  p->owner = func;
  if (!func->params) {
    func->params = p;
    return;
  }
  func->params->GetLastSibling()->nextSibling = p;
}

}  // namespace

bool CZMLParseWalk::ParseFunction(bool entry, int mode) {
  auto* func = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  if (!func) return ErrorCode(187);
  CLexWord* name = ParseFunctionHead(func, mode, entry);
  if (!name) {
    bodyStart_.erase(func);
    zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, func);
    return false;
  }
  int32_t code = zmount_interface_MountFunction(ctx, func, entry);
  if (code != 0) {
    bodyStart_.erase(func);
    zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, func);
    return Error(std::abs(code), name);
  }
  // A parameter list whose slots would pass 2 GB is laid out without them.
  for (CTreeNode* n = func->params; n; n = n->nextSibling)
    if (static_cast<CParamsNode*>(n)->offset < 0) return Error(256, name);
  // The callee's `ret imm16` removes at most 64 KB less one byte: a larger
  // area would be left partly on the caller's stack.
  if (ZMountCalleeRemovedBytes(func) > kZMountMaxCalleeRemovedBytes) return Error(256, name);
  return true;
}

CLexWord* CZMLParseWalk::ParseFunctionHead(CFunctionNode* func, int mode, bool entry) {
  bool define = mode == kModeDefine;
  CLexWord* w = Next();
  if (w->code == kKwDefaultCall || w->code == kKwCdecl || w->code == kKwStdcall) {
    uint32_t conv = w->code == kKwDefaultCall ? ZM_CALL_DEFAULT : w->code == kKwCdecl ? ZM_CALL_C : ZM_CALL_STDCALL;
    func->attributes = (func->attributes & ~ZM_CALL_MASK) | conv;
    w = Next();
  }
  uint32_t conv = func->attributes & ZM_CALL_MASK;
  if (!IsNewName(w) && !IsKnownClass(w->code)) {
    if (IsEnd(w)) {
      ErrorCode(209);
    } else {
      Error(212, w);
      Error(248, w);
    }
    return nullptr;
  }
  CLexWord* nameWord = w;
  CLinkNode* nameNode = L->GetCursor();
  SetString(&func->name, w->text);
  if (Peek()->code == kColon) {
    Next();
    CLexWord* second = NextRaw();
    if (!IsNewName(second) && !IsKnownClass(second->code)) {
      Error(212, second);
      return nullptr;
    }
    if (second->text.Equals(nameWord->text)) {
      Error(249, second);
      return nullptr;
    }
    SetString(&func->secondName, second->text);
  }
  w = Next();
  if (w->code != kLParen) {
    Error(245, w);
    return nullptr;
  }
  if (Peek()->code == kRParen) {
    Next();
  } else {
    for (;;) {
      w = Next();
      auto* p = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
      if (!p) {
        ErrorCode(187);
        return nullptr;
      }
      if (w->code == kDotDot) {
        if (conv != ZM_CALL_C) {
          zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS, p);
          Error(255, w);
          return nullptr;
        }
        p->type = nullptr;
        p->size = -1;
      } else {
        CClassDefine* type = IsTypeToken(w) ? TypeOfWord(w) : nullptr;
        if (!type) {
          zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS, p);
          Error(254, w);
          return nullptr;
        }
        CClassDefine* pointee = nullptr;
        if (IsAddr(type, true) && !ParsePointeeType(pointee)) {
          zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS, p);
          return nullptr;
        }
        p->type = type;
        SetString(&p->typeName, type->name);
        p->pointeeType = pointee;
        p->size = type->size;
        CLexWord* n = Peek();
        if (IsNewName(n) || IsKnownClass(n->code)) {
          Next();
          if (FindParam(func, n)) {
            zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS, p);
            Error(257, n);
            return nullptr;
          }
          SetString(&p->name, n->text);
        } else if (define) {
          zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS, p);
          Error(212, n);
          return nullptr;
        }
      }
      AppendParam(func, p);
      w = Next();
      if (w->code == kRParen) break;
      if (w->code != kComma) {
        Error(254, w);
        return nullptr;
      }
    }
  }
  if (Peek()->code == kResults) {
    Next();
    w = Next();
    auto addResult = [&](CLexWord* t) -> bool {
      CClassDefine* type = IsTypeToken(t) ? TypeOfWord(t) : nullptr;
      if (!type) return Error(258, t);
      CClassDefine* pointee = nullptr;
      if (IsAddr(type, true) && !ParsePointeeType(pointee)) return false;
      auto* r = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
      if (!r) return ErrorCode(187);
      r->owner = func;
      r->type = type;
      SetString(&r->typeName, type->name);
      r->pointeeType = pointee;
      r->size = type->size;
      AppendOutParam(func, r);
      return true;
    };
    if (w->code == kLParen) {
      for (;;) {
        if (!addResult(Next())) return nullptr;
        w = Next();
        if (w->code == kRParen) break;
        if (w->code != kComma) {
          Error(259, w);
          return nullptr;
        }
      }
    } else if (!addResult(w)) {
      return nullptr;
    }
    if (CountOutParams(func) > 1) {
      if (conv == ZM_CALL_C) {
        Error(260, nameWord);
        return nullptr;
      }
      if (conv == ZM_CALL_STDCALL) {
        Error(261, nameWord);
        return nullptr;
      }
    }
  }
  w = Next();
  if (!define) {
    if (w->code != kSemicolon) {
      Error(211, w);
      return nullptr;
    }
    func->declaredOnly = 1;
  } else {
    if (w->code != kLBrace) {
      Error(246, w);
      return nullptr;
    }
    CLexWord* open = w;
    NextRaw();
    if (!L->SkipToCloseBrace()) {
      Error(265, open);
      return nullptr;
    }
    bodyStart_[func] = nameNode;
  }
  if (entry) {
    int32_t results = CountOutParams(func);
    if (results > 1 || (results == 1 && !IsInt(func->results->type))) {
      Error(244, nameWord);
      return nullptr;
    }
  }
  return nameWord;
}

bool CZMLParseWalk::ParseFunctionBody(CFunctionNode* func) {
  auto it = bodyStart_.find(func);
  if (it == bodyStart_.end()) return true;  // a function mounted by other means
  L->SetCursor(it->second);
  CLexWord* nameWord = Cur();
  if (!L->SeekOpenBrace()) return ErrorCode(209);
  CSentenceNode* body = zmount_interface_GetMountSentence(ctx, func, ZM_SENT_BODY, nameWord->fileIndex, nameWord->line);
  if (!body) return ErrorCode(187);
  CLinkNode* openNode = L->GetCursor();
  CLexWord* open = Cur();
  loops_.clear();
  labelSeen_ = false;
  lastChild_.clear();
  bool ok = ParseBlock(body);
  if (ok) ok = ResolveGotos(body);
  // A failed body is freed with its sentences: nothing remembered may outlive it.
  lastChild_.clear();
  zmount_interface_MountFunctionOwnerSentence(ctx, func, body, ok);
  if (!ok) {
    L->SetCursor(openNode);
    return false;
  }
  func->endLine = Cur()->line;
  if (func->results) {
    CTreeNode* last = FindLastStatement(body);
    if (!last || static_cast<CSentenceNode*>(last)->sentenceType != ZM_SENT_RETURN) {
      L->SetCursor(openNode);
      return Error(262, open);
    }
  }
  // While the program has no errors, the function gets its code now and the
  // sentences of its body are freed, so the tree never holds every body at
  // once. A program that fails is never generated.
  // Its words go too: nothing refers to them once the sentences are gone.
  if (P.generateAhead && !ProgramFails() && zmount_interface_GenerateFunction(ctx, func) && L->GetSavedDepth() == 0)
    FreeWords(openNode, L->GetCursor());
  return true;
}

void CZMLParseWalk::FreeWords(CLinkNode* after, CLinkNode* stop) {
  if (!after || !stop) return;
  while (after->next && after->next != stop) L->MoveNextTo(after, spentWords_);
  spentWords_.RemoveAll();
}

bool CZMLParseWalk::ProgramFails() {
  CLinkNode* node = errorScan_ ? errorScan_->next : g_zmlErrors.GetFirst();
  for (; node && !errorSeen_; node = node->next) {
    errorScan_ = node;
    auto* entry = static_cast<CErrorEntry*>(node->item);
    if (entry && FailsZmlCompile(entry->code)) errorSeen_ = true;
  }
  return errorSeen_;
}

bool CZMLParseWalk::ResolveGotos(CTreeNode* sentence) {
  for (CTreeNode* n = sentence->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SENTENCE) continue;
    auto* s = static_cast<CSentenceNode*>(n);
    if (s->sentenceType == ZM_SENT_GOTO) {
      CLexWord* target = s->word;
      CSymbol* sym = target ? zmount_interface_SymbolTableSearch(ctx, target->text) : nullptr;
      if (!sym || zmount_interface_GetSymbolClass(sym) != ZM_SYM_LABEL) return Error(276, target);
      s->labelSymbol = sym;
      continue;
    }
    if (!ResolveGotos(s)) return false;
  }
  return true;
}

bool CZMLParseWalk::MountChild(CTreeNode* owner, CSentenceNode* sentence, bool keep) {
  // Sentences that are dropped, or that go elsewhere (local variables join
  // the function's list), are mounted as asked.
  if (!keep || !owner || !sentence || sentence->sentenceType == ZM_SENT_LOCAL_VAR)
    return zmount_interface_MountChildSentence(ctx, owner, sentence, keep);
  // The remembered sentence counts only while the owner has children: an
  // owner without any is new (or was emptied), whatever was remembered for
  // its address before.
  CSentenceNode* previous = nullptr;
  if (owner->firstChild) {
    auto it = lastChild_.find(owner);
    if (it != lastChild_.end() && it->second->owner == owner) previous = it->second;
  }
  // As a sibling of a sentence in the owner's chain, the sentence gets the
  // same owner and the same place as a child of the owner would.
  bool ok = previous ? zmount_interface_MountSiblingSentence(ctx, previous, sentence, true)
                     : zmount_interface_MountChildSentence(ctx, owner, sentence, true);
  if (ok && sentence->owner == owner) {
    lastChild_[owner] = sentence;
  } else {
    lastChild_.erase(owner);
  }
  return ok;
}
