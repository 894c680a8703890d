/*
 * Keeps lists and stacks as chains of nodes behind a head node without an item, so linking and
 * unlinking at the front need no special case. In lists, the methods that change the chain keep
 * tail, cursor and count in step with it; the tail is null while the list is empty. List removal
 * passes items to the virtual FreeItem, which lets CWStringList delete its strings with their
 * destructor. Node allocation does not throw: a failure comes back as null or false with the chain
 * unchanged.
 */
#include "foundation/linklist.h"

#include <cstdint>
#include <new>

// --- CLinkOper ---------------------------------------------------------------

CLinkOper::CLinkOper() : m_head(nullptr), m_tail(nullptr), m_cursor(nullptr), m_count(0) {
  AllocHead();
}

CLinkOper::~CLinkOper() { FreeAll(); }

void CLinkOper::FreeItem(void* item) {
  // A plain heap object: its memory only.
  if (item) ::operator delete(item);
}

// An existing head is overwritten, not freed, so call this only on a list that has none.
bool CLinkOper::AllocHead() {
  m_head = new (std::nothrow) CLinkNode{nullptr, nullptr};
  m_tail = nullptr;
  m_cursor = nullptr;
  m_count = 0;
  return m_head != nullptr;
}

void CLinkOper::FreeAll() {
  if (!m_head) return;
  RemoveAll();
  delete m_head;
  m_head = nullptr;
}

bool CLinkOper::RemoveAll() {
  if (!m_head) return false;
  while (CLinkNode* node = m_head->next) {
    // The node is unlinked and freed before its item goes to the hook; tail and cursor are reset
    // after the loop, so a hook must not rely on them.
    m_head->next = node->next;
    void* item = node->item;
    delete node;
    --m_count;
    FreeItem(item);
  }
  m_count = 0;
  m_cursor = nullptr;
  m_tail = nullptr;
  return true;
}

CLinkNode* CLinkOper::Append(void* item) {
  if (!m_head) return nullptr;
  // An empty list has no tail, so the head node stands in and the link step below stays the same.
  if (!m_tail) m_tail = m_head;
  CLinkNode* node = new (std::nothrow) CLinkNode{nullptr, item};
  if (!node) return nullptr;
  m_tail->next = node;
  m_tail = node;
  m_cursor = node;
  ++m_count;
  return node;
}

CLinkNode* CLinkOper::MoveNextTo(CLinkNode* prev, CLinkOper& other) {
  if (!prev || !other.m_head || &other == this) return nullptr;
  CLinkNode* node = prev->next;
  if (!node) return nullptr;
  prev->next = node->next;
  // When prev is the head node and the moved node was the tail, the list is now empty, and its
  // tail must be null rather than the sentinel.
  if (m_tail == node) m_tail = prev == m_head ? nullptr : prev;
  if (m_cursor == node) m_cursor = node->next;
  --m_count;
  node->next = nullptr;
  if (!other.m_tail) other.m_tail = other.m_head;
  other.m_tail->next = node;
  other.m_tail = node;
  other.m_cursor = node;
  ++other.m_count;
  return node;
}

CLinkNode* CLinkOper::InsertAfter(CLinkNode* after, void* item) {
  if (!after) return nullptr;
  CLinkNode* node = new (std::nothrow) CLinkNode{after->next, item};
  if (!node) return nullptr;
  after->next = node;
  // The new node is the tail when it is the last one (after the tail, or
  // after the head node of an empty list).
  if (!node->next) m_tail = node;
  m_cursor = node;
  ++m_count;
  return node;
}

bool CLinkOper::RemoveItem(void* item) {
  if (!m_head) return false;
  for (CLinkNode* prev = m_head; prev->next; prev = prev->next) {
    CLinkNode* node = prev->next;
    // Items are compared by address, not content; after a match the item goes to FreeItem, so the
    // caller's pointer must no longer be used.
    if (node->item != item) continue;
    prev->next = node->next;
    if (m_tail == node) m_tail = (prev == m_head) ? nullptr : prev;
    if (m_cursor == node) m_cursor = node->next;
    delete node;
    --m_count;
    FreeItem(item);
    return true;
  }
  return false;
}

CLinkNode* CLinkOper::MoveFirst() {
  m_cursor = m_head ? m_head->next : nullptr;
  return m_cursor;
}

CLinkNode* CLinkOper::MoveNext() {
  if (m_cursor) m_cursor = m_cursor->next;
  return m_cursor;
}

// --- CCommonStack ------------------------------------------------------------

void* const CCommonStack::kEmptyPop = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

CCommonStack::CCommonStack() : m_head(new (std::nothrow) CLinkNode{nullptr, nullptr}), m_depth(0) {}

CCommonStack::~CCommonStack() { Destroy(false); }

void CCommonStack::FreeItem(void* item) {
  if (item) ::operator delete(item);
}

bool CCommonStack::Push(void* item) {
  if (!m_head) return false;
  CLinkNode* cell = new (std::nothrow) CLinkNode{m_head->next, item};
  if (!cell) return false;
  m_head->next = cell;
  ++m_depth;
  return true;
}

void* CCommonStack::Pop() {
  // An item that itself equals kEmptyPop looks like an empty stack to the caller.
  if (m_depth <= 0 || !m_head || !m_head->next) return kEmptyPop;
  CLinkNode* cell = m_head->next;
  m_head->next = cell->next;
  void* item = cell->item;
  delete cell;
  --m_depth;
  return item;
}

void CCommonStack::Clear(bool freeItems) {
  // These checks keep the empty-stack answer of Pop from reaching FreeItem.
  while (m_depth > 0 && m_head && m_head->next) {
    void* item = Pop();
    if (freeItems) FreeItem(item);
  }
  m_depth = 0;
}

void CCommonStack::Destroy(bool freeItems) {
  if (!m_head) return;
  Clear(freeItems);
  delete m_head;
  m_head = nullptr;
}

// --- CIntStack ---------------------------------------------------------------

CIntStack::CIntStack() : m_head(new (std::nothrow) CIntNode{nullptr, 0}), m_count(0) {}

CIntStack::~CIntStack() { Destroy(); }

bool CIntStack::Push(int32_t value) {
  if (!m_head) return false;
  CIntNode* cell = new (std::nothrow) CIntNode{m_head->next, value};
  if (!cell) return false;
  m_head->next = cell;
  ++m_count;
  return true;
}

int32_t CIntStack::Pop() {
  // A pushed 0 gives the same answer as an empty stack; GetCount tells them apart.
  if (m_count <= 0 || !m_head || !m_head->next) return 0;
  CIntNode* cell = m_head->next;
  m_head->next = cell->next;
  int32_t value = cell->value;
  delete cell;
  --m_count;
  return value;
}

void CIntStack::Clear() {
  while (m_count > 0 && m_head && m_head->next) Pop();
  m_count = 0;
}

void CIntStack::Destroy() {
  if (!m_head) return;
  Clear();
  delete m_head;
  m_head = nullptr;
}

// --- CWStringList ------------------------------------------------------------

CWStringList::~CWStringList() { RemoveAll(); }

void CWStringList::FreeItem(void* item) { delete static_cast<CWString*>(item); }

bool CWStringList::Add(const CWString& text) {
  CWString* copy = new (std::nothrow) CWString(text);
  if (!copy) return false;
  // The list takes ownership only when Append succeeds, so the copy is deleted here otherwise.
  if (!Append(copy)) {
    delete copy;
    return false;
  }
  return true;
}

int CWStringList::IndexOf(const CWString& text) {
  int index = 0;
  for (CLinkNode* node = MoveFirst(); node; node = MoveNext(), ++index) {
    if (static_cast<CWString*>(node->item)->Equals(text)) return index;
  }
  return -1;
}

CWString* CWStringList::GetAt(int index) {
  if (index < 0) return nullptr;
  CLinkNode* node = MoveFirst();
  for (int i = 0; node && i < index; ++i) node = MoveNext();
  return node ? static_cast<CWString*>(node->item) : nullptr;
}

bool CWStringList::AddMissing(CWStringList& other, bool unique) {
  // The other list is walked with its own cursor while IndexOf and Add move this list's cursor, so
  // the two must be different lists.
  if (&other == this) return false;
  bool added = false;
  for (CLinkNode* node = other.MoveFirst(); node; node = other.MoveNext()) {
    const CWString& s = *static_cast<CWString*>(node->item);
    // IndexOf also sees strings added earlier in this call: {a} plus {a, b, b} with unique gives
    // {a, b}.
    if (unique && IndexOf(s) >= 0) continue;
    if (Add(s)) added = true;
  }
  return added;
}
