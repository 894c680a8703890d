// The scoped symbol table of a mount context.
#include <atomic>
#include <new>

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

void CSymbolTable::Destroy() {
  scopes.Destroy();
  scopeStack.Clear();
  lastBlockId = 0;
}
