// A CLinkOper list that owns records of one type: FreeItem deletes them.
// Every list of the debugger (breakpoints, threads, debug records, types,
// variables, functions) is one of these.
#pragma once

#include <cstddef>

#include "foundation/linklist.h"

template <typename T>
class COwnedList : public CLinkOper {
 public:
  COwnedList() = default;
  ~COwnedList() { RemoveAll(); }
  void FreeItem(void* item) override { delete static_cast<T*>(item); }

  // Appends a record the list then owns; deletes it and answers nullptr when
  // no node can be allocated.
  T* Add(T* record) {
    if (!record) return nullptr;
    if (!Append(record)) {
      delete record;
      return nullptr;
    }
    return record;
  }
  T* Current() const { return static_cast<T*>(GetCurrent()); }
  T* At(int index) const {
    int i = 0;
    for (CLinkNode* n = GetFirst(); n; n = n->next, ++i)
      if (i == index) return static_cast<T*>(n->item);
    return nullptr;
  }
  // Visits the records in order without moving the cursor.
  template <typename F>
  void ForEach(F&& f) const {
    for (CLinkNode* n = GetFirst(); n; n = n->next) f(*static_cast<T*>(n->item));
  }
  // The first record for which the predicate holds; the cursor is left on it
  // (past the end when none).
  template <typename P>
  T* Find(P&& pred) {
    for (MoveFirst(); !IsEnd(); MoveNext())
      if (pred(*Current())) return Current();
    return nullptr;
  }
};
