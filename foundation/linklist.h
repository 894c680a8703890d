// The containers every list of the tool chain is built on:
//   CLinkOper     singly linked list of untyped items with a cursor,
//   CCommonStack  stack of untyped items,
//   CIntStack     stack of 32-bit integers,
//   CWStringList  list of CWString values.
//
// Lists and stacks own their nodes; whether they own their items is decided
// by the FreeItem hook, their one virtual operation. The base hook frees the
// item as a plain heap object (its memory only, no destructor); derived
// classes that hold objects with destructors override it.
//
// Destructors are not virtual. Note that C++ calls the base FreeItem while
// the base destructor runs: a derived class that overrides FreeItem must
// call RemoveAll() (Clear(true) for stacks) in its own destructor so that its
// items go through its own hook.
#pragma once

#include <cstdint>

#include "foundation/pool.h"
#include "foundation/wstring.h"

// One node of CLinkOper and one cell of CCommonStack.
struct CLinkNode {
  CLinkNode* next;
  void* item;
  ZT_POOLED_CLASS
};

// One cell of CIntStack. Values may be overwritten in place.
struct CIntNode {
  CIntNode* next;
  int32_t value;
  ZT_POOLED_CLASS
};

class CLinkOper {
 public:
  // AllocHead: the head node (a sentinel without item) is allocated here;
  // without it the list stays unusable and every removal answers false.
  CLinkOper();
  // FreeAll: RemoveAll, then the head node is freed.
  ~CLinkOper();

  // Frees one item; the base form releases it as a plain heap object.
  virtual void FreeItem(void* item);

  bool AllocHead();
  void FreeAll();

  // Every item goes to FreeItem and its node is freed; the head node stays.
  // False when there is no head node.
  bool RemoveAll();
  // A new node after the tail; it becomes the tail and the cursor. Answers
  // the new node, or NULL (nothing linked) when out of memory.
  CLinkNode* Append(void* item);
  // A new node after the given one; it becomes the cursor (and the tail when
  // the given node was the tail). NULL when out of memory.
  CLinkNode* InsertAfter(CLinkNode* node, void* item);
  // Moves the node after prev (a node of this list or its head node) with its
  // item to the end of other, where it becomes the tail and the cursor; no
  // node is made or freed. This list's cursor, when on the node, moves to the
  // node that follows it. Answers the node, NULL when prev has no next node
  // or other has no head node.
  CLinkNode* MoveNextTo(CLinkNode* prev, CLinkOper& other);
  // Removes the first node holding the item, frees the item through
  // FreeItem. False when no node holds it.
  bool RemoveItem(void* item);

  // Cursor; NULL means past the end.
  CLinkNode* MoveFirst();
  CLinkNode* MoveNext();
  bool IsEnd() const { return m_cursor == nullptr; }
  void* GetCurrent() const { return m_cursor ? m_cursor->item : nullptr; }
  void SetCursor(CLinkNode* node) { m_cursor = node; }
  CLinkNode* GetCursor() const { return m_cursor; }

  int GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  void* GetTailItem() const { return m_tail ? m_tail->item : nullptr; }
  CLinkNode* GetHead() const { return m_head; }
  CLinkNode* GetTail() const { return m_tail; }
  // The first node (after the head node), NULL when empty.
  CLinkNode* GetFirst() const { return m_head ? m_head->next : nullptr; }

 protected:
  CLinkNode* m_head;    // sentinel, holds no item
  CLinkNode* m_tail;    // NULL while empty
  CLinkNode* m_cursor;  // NULL = past the end
  int32_t m_count;

 private:
  CLinkOper(const CLinkOper&) = delete;
  CLinkOper& operator=(const CLinkOper&) = delete;
};

// Stack of untyped items; the top is the cell after the head cell.
class CCommonStack {
 public:
  CCommonStack();
  // Frees the cells, not the items (Destroy(false)).
  ~CCommonStack();

  virtual void FreeItem(void* item);

  // False when out of memory.
  bool Push(void* item);
  // The top item, or kEmptyPop when the stack is empty.
  void* Pop();
  int GetDepth() const { return m_depth; }
  // The top cell (NULL when empty); next pointers lead to older items.
  CLinkNode* GetTop() const { return m_head ? m_head->next : nullptr; }
  CLinkNode* GetHead() const { return m_head; }
  // Pops everything; with freeItems each item goes to FreeItem.
  void Clear(bool freeItems);
  // Clear, then the head cell is freed.
  void Destroy(bool freeItems);

  // What Pop answers on an empty stack: -1 as an item value.
  static void* const kEmptyPop;

 protected:
  CLinkNode* m_head;
  int32_t m_depth;

 private:
  CCommonStack(const CCommonStack&) = delete;
  CCommonStack& operator=(const CCommonStack&) = delete;
};

// Stack of 32-bit integers; no virtual operation.
class CIntStack {
 public:
  CIntStack();
  ~CIntStack();

  // False when out of memory.
  bool Push(int32_t value);
  // The top value, or 0 when empty.
  int32_t Pop();
  // The top cell (NULL when empty); walking on lists the values from the
  // most recent push to the oldest.
  CIntNode* GetTop() const { return m_head ? m_head->next : nullptr; }
  CIntNode* GetHead() const { return m_head; }
  int GetCount() const { return m_count; }
  int GetDepth() const { return m_count; }
  // Pops everything, keeps the head cell.
  void Clear();
  // Clear, then frees the head cell.
  void Destroy();

 protected:
  CIntNode* m_head;
  int32_t m_count;

 private:
  CIntStack(const CIntStack&) = delete;
  CIntStack& operator=(const CIntStack&) = delete;
};

// List of heap-allocated CWString values owned by the list.
class CWStringList : public CLinkOper {
 public:
  CWStringList() = default;
  ~CWStringList();

  void FreeItem(void* item) override;

  // Appends a new string sharing the given one's text. False when out of
  // memory.
  bool Add(const CWString& text);
  // 0-based index of the first equal string, -1 when none. Moves the cursor
  // (to the match, or past the end).
  int IndexOf(const CWString& text);
  // The string at the index, NULL past the end. Moves the cursor.
  CWString* GetAt(int index);
  CWString* GetCurrent() const { return static_cast<CWString*>(CLinkOper::GetCurrent()); }
  // Appends each string of the other list (walked with its cursor); with
  // unique only those this list lacks. True when at least one was appended.
  bool AddMissing(CWStringList& other, bool unique);
  void Clear() { RemoveAll(); }
};
