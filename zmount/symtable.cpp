// The scoped symbol table of a mount context.
#include <atomic>
#include <new>
#include <vector>

#include "zmount/context.h"

CSymbol* NewSymbol(const CWString& name, bool functionForm, bool shareName) {
  CSymbol* sym;
  if (functionForm) {
    CFunctionSymbol* f = new (std::nothrow) CFunctionSymbol();
    sym = f;
  } else {
    sym = new (std::nothrow) CSymbol();
  }
  if (!sym) return nullptr;
  // A copy of the text in this library's heap (the caller's buffer may live
  // in another heap), or the same buffer when it is already one of ours.
  if (shareName)
    sym->name = name;
  else
    sym->name.AssignText(name.GetText());
  sym->isFunctionForm = functionForm ? 1 : 0;
  sym->fileSymbolIndex = -1;
  sym->labelOffset = -1;
  // Declaration order, the same on every build (the hash scopes' order
  // depends on the UTF-16 text of the names, which depends on the code page
  // the source was read in).
  static std::atomic<uint64_t> counter{0};
  sym->sequence = ++counter;
  return sym;
}

void FreeSymbol(CSymbol* sym) {
  if (!sym) return;
  if (sym->isFunctionForm) {
    CFunctionSymbol* f = static_cast<CFunctionSymbol*>(sym);
    // Further overloads are owned by the symbol that starts their chain.
    CFunctionSymbol* next = f->nextOverload;
    while (next) {
      CFunctionSymbol* after = next->nextOverload;
      next->nextOverload = nullptr;
      delete next;
      next = after;
    }
    delete f;
    return;
  }
  delete sym;
}

bool CSymbolTable::Reset() {
  scopeStack.Clear();
  lastBlockId = 0;
  if (!scopes.EnsureSlot(0)) return false;
  return scopeStack.Push(0);
}

CSymbol* CSymbolTable::Search(const CWString& name) const {
  for (CIntNode* c = scopeStack.GetTop(); c; c = c->next) {
    CScopeSlot* slot = scopes.GetSlot(c->value);
    if (!slot) continue;
    if (CSymbol* s = slot->Find(name)) return s;
  }
  return nullptr;
}

int32_t CSymbolTable::OpenBlockScope() {
  int32_t id = lastBlockId + 1;
  if (!scopes.EnsureSlot(id)) return -1;
  if (!scopeStack.Push(id)) return -1;
  lastBlockId = id;
  return id;
}

void CSymbolTable::ReopenBlockScope(int32_t id) { scopeStack.Push(id); }

void CSymbolTable::CloseScope() {
  if (scopeStack.GetCount() > 0) scopeStack.Pop();
}

int32_t CSymbolTable::CurrentBlock() const {
  CIntNode* top = scopeStack.GetTop();
  return top ? top->value : -1;
}

CSymbol* CSymbolTable::AddSymbol(const CWString& name, bool functionForm, bool shareName) {
  CScopeSlot* slot = scopes.GetSlot(CurrentBlock());
  if (!slot) return nullptr;
  CSymbol* sym = NewSymbol(name, functionForm, shareName);
  if (!sym) return nullptr;
  if (!slot->Insert(sym)) {
    FreeSymbol(sym);
    return nullptr;
  }
  return sym;
}

bool CSymbolTable::RemoveFromCurrent(CSymbol* sym) {
  CScopeSlot* slot = scopes.GetSlot(CurrentBlock());
  return slot && slot->Remove(sym);
}

void CSymbolTable::ReleaseFunctionScopes(int32_t first, int32_t last) {
  std::vector<CSymbol*> locals;
  for (int32_t id = first < 1 ? 1 : first; id <= last; ++id) {
    CScopeSlot* slot = scopes.GetSlot(id);
    if (!slot || !slot->container) continue;
    locals.clear();
    bool others = false;
    auto visit = [&](CSymbol* s) {
      if (!s) return;
      if (s->kind == ZM_SYM_LOCAL_VAR || s->kind == ZM_SYM_PARAM || s->kind == ZM_SYM_LABEL)
        locals.push_back(s);
      else
        others = true;  // e.g. a constant the body declared: the object file names it
    };
    if (slot->isHash) {
      const auto* hash = slot->GetHash();
      for (int i = 0, n = hash->GetBucketCount(); i < n; ++i) visit(static_cast<CSymbol*>(hash->GetValueAt(i)));
    } else {
      for (CLinkNode* c = slot->GetLink()->GetTop(); c; c = c->next) visit(static_cast<CSymbol*>(c->item));
    }
    if (!others) {
      slot->Clear();
      continue;
    }
    for (CSymbol* s : locals) slot->Remove(s);
  }
}

void CSymbolTable::Destroy() {
  scopes.Destroy();
  scopeStack.Clear();
  lastBlockId = 0;
}
