// Scope containers of a scoped symbol table, shared by ZMount's symbol table
// and the assembler's (each with its own symbol record).
//
// A scope keeps up to 20 symbols as a stack (newest on top); adding the 21st
// moves them all into a hash table created for 50 entries (97 buckets), which
// then holds the scope. A table of scope slots is indexed by block id and grows
// geometrically (by at least 50 slots).
//
// TSym: the symbol record; it has a CWString member `name` that stays
// unchanged while the symbol is stored (the hash keys point at its text).
// TPolicy: `static void Free(TSym*)` destroys a symbol record.
#ifndef FOUNDATION_SYMSCOPE_H
#define FOUNDATION_SYMSCOPE_H

#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/hashtable.h"
#include "foundation/linklist.h"
#include "foundation/wstring.h"

constexpr int kScopeListLimit = 20;        // symbols a list scope holds
constexpr int kScopeHashExpected = 50;     // a hash scope starts with 97 buckets
constexpr int kScopeTableGrowth = 50;      // fewest slots added per growth

// A list scope: the symbols as a stack, the most recent on top.
template <class TSym, class TPolicy>
class TSymbolLink final : public CCommonStack {
 public:
  CLinkNode* cursor = nullptr;  // walk cursor

  ~TSymbolLink() { Clear(true); }
  void FreeItem(void* item) override { TPolicy::Free(static_cast<TSym*>(item)); }

  // The first symbol from the top whose name equals, or NULL.
  TSym* Find(const CWString& name) const {
    for (CLinkNode* c = GetTop(); c; c = c->next) {
      TSym* s = static_cast<TSym*>(c->item);
      if (s->name.Equals(name)) return s;
    }
    return nullptr;
  }
  TSym* Find(const char16_t* name) const {
    for (CLinkNode* c = GetTop(); c; c = c->next) {
      TSym* s = static_cast<TSym*>(c->item);
      if (s->name.Equals(name)) return s;
    }
    return nullptr;
  }
  // Unlinks the symbol's cell without freeing the symbol. False when absent.
  bool Unlink(TSym* sym) {
    CLinkNode* prev = GetHead();
    if (!prev) return false;
    for (CLinkNode* c = prev->next; c; prev = c, c = c->next) {
      if (c->item == sym) {
        prev->next = c->next;
        delete c;
        --m_depth;
        if (cursor == c) cursor = nullptr;
        return true;
      }
    }
    return false;
  }
  // Drops the cells, leaving the symbols alone (they moved elsewhere).
  void DropCells() { Clear(false); }
};

// A hash scope: the symbols keyed by their own name text.
template <class TSym, class TPolicy>
class TSymbolHash final : public CHashTable {
 public:
  int32_t position = 0;  // walk position (bucket index)

  ~TSymbolHash() { RemoveAll(); }
  void FreeItem(void* item) override { TPolicy::Free(static_cast<TSym*>(item)); }

  TSym* FindSymbol(const CWString& name) const { return static_cast<TSym*>(Find(name)); }
  TSym* FindSymbol(const char16_t* name) const { return static_cast<TSym*>(Find(name)); }
  // Clears the symbol's bucket without freeing the symbol. False when absent.
  bool Unlink(TSym* sym) {
    if (!m_core) return false;
    int n = GetBucketCount();
    for (int i = 0; i < n; ++i) {
      CHashEntry& e = m_core->buckets[i];
      if (e.key && e.value == sym) {
        e.key = nullptr;
        e.value = nullptr;
        return true;
      }
    }
    return false;
  }
};

// One slot of the scope table: the container of one scope.
template <class TSym, class TPolicy>
struct TScopeSlot {
  using Link = TSymbolLink<TSym, TPolicy>;
  using Hash = TSymbolHash<TSym, TPolicy>;

  uint8_t isHash = 0;
  void* container = nullptr;  // NULL while the scope has no symbol

  Link* GetLink() const { return isHash ? nullptr : static_cast<Link*>(container); }
  Hash* GetHash() const { return isHash ? static_cast<Hash*>(container) : nullptr; }

  TSym* Find(const CWString& name) const {
    if (!container) return nullptr;
    return isHash ? GetHash()->FindSymbol(name) : GetLink()->Find(name);
  }
  TSym* Find(const char16_t* name) const {
    if (!container) return nullptr;
    return isHash ? GetHash()->FindSymbol(name) : GetLink()->Find(name);
  }

  // Adds a symbol record to this scope. A hash scope refuses a name it holds;
  // a list scope does not look (callers search before they declare) unless
  // refuseDuplicate is set. On false the record stays the caller's.
  bool Insert(TSym* sym, bool refuseDuplicate = false) {
    if (!container) {
      Link* link = new (std::nothrow) Link();
      if (!link || !link->GetHead()) {
        delete link;
        return false;
      }
      if (!link->Push(sym)) {
        delete link;
        return false;
      }
      container = link;
      isHash = 0;
      return true;
    }
    if (isHash) return GetHash()->AddIfAbsent(sym->name, sym);
    Link* link = GetLink();
    if (refuseDuplicate && link->Find(sym->name)) return false;
    if (link->GetDepth() < kScopeListLimit) return link->Push(sym);
    return MoveToHash(link, sym);
  }

  // Removes a symbol record from this scope and frees it. False when absent.
  bool Remove(TSym* sym) {
    if (!container) return false;
    if (isHash) return GetHash()->RemoveValue(sym);
    if (!GetLink()->Unlink(sym)) return false;
    TPolicy::Free(sym);
    return true;
  }

  // Destroys the container with every symbol in it.
  void Clear() {
    if (!container) return;
    if (isHash)
      delete GetHash();
    else
      delete GetLink();
    container = nullptr;
    isHash = 0;
  }

 private:
  // The 21st symbol: every symbol of the list goes into a new hash, from the
  // top down; then the list's cells (not the symbols) are dropped.
  bool MoveToHash(Link* link, TSym* sym) {
    Hash* hash = new (std::nothrow) Hash();
    if (!hash) return false;
    if (!hash->Create(kScopeHashExpected)) {
      delete hash;
      return false;
    }
    bool ok = true;
    for (CLinkNode* c = link->GetTop(); c; c = c->next) {
      TSym* s = static_cast<TSym*>(c->item);
      if (!hash->AddIfAbsent(s->name, s)) {
        // A duplicate in the list (or no memory): keep the list scope.
        ok = false;
        break;
      }
    }
    if (!ok) {
      // Take the symbols back out of the half-built hash without freeing them.
      for (CLinkNode* c = link->GetTop(); c; c = c->next) hash->Unlink(static_cast<TSym*>(c->item));
      delete hash;
      return false;
    }
    link->DropCells();
    delete link;
    container = hash;
    isHash = 1;
    return hash->AddIfAbsent(sym->name, sym);
  }
};

// The scope table: one slot per block id, grown by at least 50 slots, with a
// walk over every symbol in block-id order (a hash scope in bucket order, a
// list scope newest first).
template <class TSym, class TPolicy>
class TScopeTable {
 public:
  using Slot = TScopeSlot<TSym, TPolicy>;

  Slot* slots = nullptr;
  int32_t slotCount = 0;
  int32_t walkIndex = 0;  // the walk's current slot

  TScopeTable() = default;
  ~TScopeTable() { Destroy(); }
  TScopeTable(const TScopeTable&) = delete;
  TScopeTable& operator=(const TScopeTable&) = delete;

  // A new table of `count` empty slots (the old one destroyed). False when out of memory.
  bool Create(int count) {
    Destroy();
    if (count <= 0) return true;
    slots = new (std::nothrow) Slot[count];
    if (!slots) return false;
    slotCount = count;
    return true;
  }
  // count more empty slots; the old table stays when out of memory.
  bool Grow(int count = kScopeTableGrowth) {
    Slot* grown = new (std::nothrow) Slot[slotCount + count];
    if (!grown) return false;
    for (int i = 0; i < slotCount; ++i) grown[i] = slots[i];
    delete[] slots;
    slots = grown;
    slotCount += count;
    return true;
  }
  // Grows until block id `id` has a slot. The table at least doubles (by no
  // less than the growth step), so that opening n blocks one after another
  // copies O(n) slots in all rather than O(n^2 / 50).
  bool EnsureSlot(int id) {
    if (id <= slotCount - 1) return true;
    int64_t want = static_cast<int64_t>(id) + 1 - slotCount;
    int64_t step = slotCount > kScopeTableGrowth ? slotCount : kScopeTableGrowth;
    if (step < want) step = want;
    if (static_cast<int64_t>(slotCount) + step > INT32_MAX) step = INT32_MAX - static_cast<int64_t>(slotCount);
    if (step < want) return false;
    return Grow(static_cast<int>(step));
  }
  Slot* GetSlot(int id) const { return (id >= 0 && id < slotCount) ? &slots[id] : nullptr; }

  // Clears every slot and frees the array.
  void Destroy() {
    for (int i = 0; i < slotCount; ++i) slots[i].Clear();
    delete[] slots;
    slots = nullptr;
    slotCount = 0;
    walkIndex = 0;
  }

  // Walk: BeginSymbolWalk, then Current/NextSymbol until IsWalkDone.
  void BeginSymbolWalk() {
    walkIndex = 0;
    if (slotCount > 0) {
      ResetPosition(slots[0]);
      if (!IsValid(slots[0])) NextSymbol();
    }
  }
  bool IsWalkDone() const { return walkIndex >= slotCount; }
  // The symbol at the walk position; NULL for an empty bucket of a hash
  // scope, which the caller skips.
  TSym* CurrentSymbol() const {
    if (IsWalkDone()) return nullptr;
    const Slot& s = slots[walkIndex];
    if (!s.container) return nullptr;
    if (s.isHash) {
      const auto* h = s.GetHash();
      return static_cast<TSym*>(h->GetValueAt(h->position));
    }
    const auto* l = s.GetLink();
    return l->cursor ? static_cast<TSym*>(l->cursor->item) : nullptr;
  }
  void NextSymbol() {
    if (IsWalkDone()) return;
    Slot& cur = slots[walkIndex];
    if (IsValid(cur)) {
      Step(cur);
      if (IsValid(cur)) return;
    }
    for (;;) {
      ++walkIndex;
      if (walkIndex >= slotCount) return;
      ResetPosition(slots[walkIndex]);
      if (IsValid(slots[walkIndex])) return;
    }
  }
  // Calls fn(TSym*) for every symbol of every scope, in walk order.
  template <class Fn>
  void ForEachSymbol(Fn fn) {
    for (BeginSymbolWalk(); !IsWalkDone(); NextSymbol())
      if (TSym* s = CurrentSymbol()) fn(s);
  }

 private:
  static void ResetPosition(Slot& s) {
    if (!s.container) return;
    if (s.isHash)
      s.GetHash()->position = 0;
    else
      s.GetLink()->cursor = s.GetLink()->GetTop();
  }
  static bool IsValid(const Slot& s) {
    if (!s.container) return false;
    if (s.isHash) return s.GetHash()->position < s.GetHash()->GetBucketCount();
    return s.GetLink()->cursor != nullptr;
  }
  static void Step(Slot& s) {
    if (s.isHash)
      ++s.GetHash()->position;
    else
      s.GetLink()->cursor = s.GetLink()->cursor->next;
  }
};

#endif
