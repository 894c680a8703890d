/*
 * Exercises the linked list, the pointer stack, the integer stack and the string list built on
 * this header. Small integers stand in for items, and recording subclasses override FreeItem to
 * log which items a container gives up and in what order. The tests then compare that log, the
 * walked contents, the count, the tail and the cursor after each operation. Walking moves the
 * list's own cursor, so cursor checks have to come before a walk or set the cursor again.
 */
#include "foundation/linklist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The number is kept in the pointer itself, so an item must not be dereferenced and owns no
// memory.
void* Item(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t Value(void* p) { return reinterpret_cast<intptr_t>(p); }

// A list of integers stored as item values; records what it frees.
class RecordingList : public CLinkOper {
 public:
  // RemoveAll has to run here, because once the base destructor runs, a virtual call no longer
  // reaches this FreeItem. The freed vector is still alive inside this body.
  ~RecordingList() { RemoveAll(); }
  void FreeItem(void* item) override { freed.push_back(Value(item)); }
  std::vector<intptr_t> Walk() {
    std::vector<intptr_t> out;
    // The walk uses the list's own cursor and leaves it past the last node, which is why IsEnd
    // holds afterwards.
    for (CLinkNode* n = MoveFirst(); n; n = MoveNext()) out.push_back(Value(n->item));
    return out;
  }
  std::vector<intptr_t> freed;
};

class RecordingStack : public CCommonStack {
 public:
  void FreeItem(void* item) override { freed.push_back(Value(item)); }
  std::vector<intptr_t> freed;
};

std::vector<std::u16string> Strings(CWStringList& list) {
  std::vector<std::u16string> out;
  // The node only controls the loop; the text comes from GetCurrent, which follows the cursor that
  // MoveFirst and MoveNext set.
  for (CLinkNode* n = list.MoveFirst(); n; n = list.MoveNext()) out.emplace_back(list.GetCurrent()->GetText());
  return out;
}

TEST(LinkOper, AppendWalkAndCursor) {
  RecordingList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(nullptr, list.MoveFirst());
  EXPECT_TRUE(list.IsEnd());
  EXPECT_EQ(nullptr, list.MoveNext());
  CLinkNode* n1 = list.Append(Item(1));
  list.Append(Item(2));
  CLinkNode* n3 = list.Append(Item(3));
  ASSERT_NE(nullptr, n1);
  // Append leaves the cursor on the node it has just added.
  EXPECT_EQ(n3, list.GetCursor());
  EXPECT_EQ(3, Value(list.GetCurrent()));
  EXPECT_EQ(3, Value(list.GetTailItem()));
  EXPECT_EQ(3, list.GetCount());
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), list.Walk());
  EXPECT_TRUE(list.IsEnd());
  list.SetCursor(n1);
  EXPECT_EQ(1, Value(list.GetCurrent()));
}

TEST(LinkOper, InsertAfterKeepsTailAndCursor) {
  RecordingList list;
  CLinkNode* a = list.Append(Item(1));
  CLinkNode* c = list.Append(Item(3));
  CLinkNode* b = list.InsertAfter(a, Item(2));
  EXPECT_EQ(b, list.GetCursor());
  EXPECT_EQ(c, list.GetTail());
  CLinkNode* d = list.InsertAfter(c, Item(4));
  EXPECT_EQ(d, list.GetTail());
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), list.Walk());
  EXPECT_EQ(4, list.GetCount());

  RecordingList empty;
  // The head is a node in front of the first item, present even in an empty list, so inserting
  // after it fills the first place. The tail must be set too, or the Append below would not link
  // behind 7.
  CLinkNode* first = empty.InsertAfter(empty.GetHead(), Item(7));
  EXPECT_EQ(first, empty.GetTail());
  empty.Append(Item(8));
  EXPECT_EQ((std::vector<intptr_t>{7, 8}), empty.Walk());
}

TEST(LinkOper, RemoveItemAndRemoveAll) {
  RecordingList list;
  for (int i = 1; i <= 4; ++i) list.Append(Item(i));
  EXPECT_TRUE(list.RemoveItem(Item(1)));   // first
  EXPECT_TRUE(list.RemoveItem(Item(3)));   // middle
  EXPECT_TRUE(list.RemoveItem(Item(4)));   // tail
  EXPECT_FALSE(list.RemoveItem(Item(9)));  // absent
  EXPECT_EQ((std::vector<intptr_t>{1, 3, 4}), list.freed);
  // With 3 and 4 gone the tail has to step back to 2; otherwise the next Append would link to a
  // removed node.
  EXPECT_EQ(2, Value(list.GetTailItem()));
  list.Append(Item(5));
  EXPECT_EQ((std::vector<intptr_t>{2, 5}), list.Walk());
  EXPECT_TRUE(list.RemoveItem(Item(2)));
  EXPECT_TRUE(list.RemoveItem(Item(5)));
  EXPECT_EQ(nullptr, list.GetTail());
  EXPECT_TRUE(list.IsEmpty());

  // The log still holds the earlier removals, so it is emptied before the order of RemoveAll is
  // compared.
  list.freed.clear();
  for (int i = 1; i <= 3; ++i) list.Append(Item(i));
  EXPECT_TRUE(list.RemoveAll());
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), list.freed);
  EXPECT_EQ(0, list.GetCount());
  EXPECT_TRUE(list.IsEnd());
  EXPECT_EQ(nullptr, list.GetTail());
  list.Append(Item(6));  // usable again
  EXPECT_EQ((std::vector<intptr_t>{6}), list.Walk());
}

TEST(LinkOper, MoveNextToCarriesNodesWithoutFreeing) {
  RecordingList from, to;
  for (int i = 1; i <= 4; ++i) from.Append(Item(i));
  to.Append(Item(9));
  // Middle, first (after the head node), then the tail: count, tail and
  // cursor of both lists follow, and no item is freed on the way.
  CLinkNode* second = from.GetFirst()->next;
  from.SetCursor(second->next);  // on the node that moves
  // MoveNextTo takes the node before the one to move: given the node holding 2, it moves 3 and
  // leaves 1, 2, 4.
  CLinkNode* moved = from.MoveNextTo(second, to);
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(3, Value(moved->item));
  EXPECT_EQ(moved, to.GetTail());
  EXPECT_EQ(moved, to.GetCursor());
  EXPECT_EQ(4, Value(from.GetCurrent()));  // the cursor moved to what followed
  // Passing the head moves the first item, 1, and leaves 2, 4. The next call passes the node
  // holding 2, moves 4, and the tail falls back to 2.
  EXPECT_NE(nullptr, from.MoveNextTo(from.GetHead(), to));
  EXPECT_NE(nullptr, from.MoveNextTo(from.GetFirst(), to));  // the tail
  EXPECT_EQ(2, Value(from.GetTailItem()));
  EXPECT_EQ(nullptr, from.MoveNextTo(from.GetFirst(), to));  // nothing after it
  EXPECT_EQ(nullptr, from.MoveNextTo(from.GetHead(), from));  // not onto itself
  EXPECT_EQ(1, from.GetCount());
  EXPECT_EQ(4, to.GetCount());
  EXPECT_TRUE(from.freed.empty());
  EXPECT_TRUE(to.freed.empty());
  EXPECT_EQ((std::vector<intptr_t>{9, 3, 1, 4}), to.Walk());

  // Emptied: the tail is gone and Append starts from the head node again.
  EXPECT_NE(nullptr, from.MoveNextTo(from.GetHead(), to));
  EXPECT_TRUE(from.IsEmpty());
  EXPECT_EQ(nullptr, from.GetTail());
  from.Append(Item(7));
  EXPECT_EQ((std::vector<intptr_t>{7}), from.Walk());

  // Into an empty list.
  RecordingList empty;
  EXPECT_NE(nullptr, to.MoveNextTo(to.GetHead(), empty));
  EXPECT_EQ(9, Value(empty.GetTailItem()));
  // The list held 9, 3, 1, 4, 2 after the earlier moves, and 9 has just left from the front.
  EXPECT_EQ((std::vector<intptr_t>{3, 1, 4, 2}), to.Walk());
}

TEST(CommonStack, PushPopClear) {
  RecordingStack stack;
  // An empty stack answers with a marker equal to -1 and not with null, so a stored null item can
  // be told from an empty stack.
  EXPECT_EQ(CCommonStack::kEmptyPop, stack.Pop());
  EXPECT_EQ(-1, Value(stack.Pop()));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(stack.Push(Item(i)));
  EXPECT_EQ(3, stack.GetDepth());
  EXPECT_EQ(3, Value(stack.GetTop()->item));
  EXPECT_EQ(3, Value(stack.Pop()));
  EXPECT_EQ(2, stack.GetDepth());
  // Passing false drops the remaining two items without handing them to FreeItem; passing true
  // below frees them from the top down, so 4, 5, 6 come out as 6, 5, 4.
  stack.Clear(false);
  EXPECT_TRUE(stack.freed.empty());
  EXPECT_EQ(0, stack.GetDepth());
  for (int i = 4; i <= 6; ++i) stack.Push(Item(i));
  stack.Clear(true);
  EXPECT_EQ((std::vector<intptr_t>{6, 5, 4}), stack.freed);
  stack.Destroy(false);
  // Unlike Clear, Destroy leaves the stack unusable: Push is refused from here on.
  EXPECT_FALSE(stack.Push(Item(1)));
  EXPECT_EQ(CCommonStack::kEmptyPop, stack.Pop());
}

TEST(IntStack, PushPopWalk) {
  CIntStack stack;
  // Zero is also a value that can be stored, so only GetTop or the depth tells an empty stack from
  // a popped 0.
  EXPECT_EQ(0, stack.Pop());
  EXPECT_EQ(nullptr, stack.GetTop());
  for (int v : {5, 7, 9}) EXPECT_TRUE(stack.Push(v));
  std::vector<int> walked;
  for (CIntNode* n = stack.GetTop(); n; n = n->next) walked.push_back(n->value);
  EXPECT_EQ((std::vector<int>{9, 7, 5}), walked);
  EXPECT_EQ(3, stack.GetCount());
  stack.GetTop()->value = 10;  // values may be rewritten in place
  EXPECT_EQ(10, stack.Pop());
  EXPECT_EQ(7, stack.Pop());
  stack.Clear();
  EXPECT_EQ(0, stack.GetDepth());
  EXPECT_TRUE(stack.Push(-3));
  EXPECT_EQ(-3, stack.Pop());
  stack.Destroy();
  EXPECT_FALSE(stack.Push(1));
  EXPECT_EQ(0, stack.Pop());
}

TEST(WStringList, AddIndexOfGetAt) {
  CWStringList list;
  CWString a(u"alpha");
  ASSERT_TRUE(list.Add(a));
  // Both sides are pointers, so this compares addresses, not characters. The count of 2 below is
  // the local string plus the list's entry.
  EXPECT_EQ(a.GetText(), list.GetCurrent()->GetText());  // shares the text
  EXPECT_EQ(2, a.GetRefCount());
  list.Add(CWString(u"beta"));
  list.Add(CWString(u"gamma"));
  EXPECT_EQ(1, list.IndexOf(CWString(u"beta")));
  EXPECT_EQ(u"beta", std::u16string(list.GetCurrent()->GetText()));  // cursor at the match
  EXPECT_EQ(-1, list.IndexOf(CWString(u"delta")));
  // A failed search walks the cursor off the end, so the position held before IndexOf is lost.
  EXPECT_TRUE(list.IsEnd());
  ASSERT_NE(nullptr, list.GetAt(2));
  EXPECT_EQ(u"gamma", std::u16string(list.GetAt(2)->GetText()));
  EXPECT_EQ(nullptr, list.GetAt(3));
  EXPECT_EQ(nullptr, list.GetAt(-1));
  list.Clear();
  EXPECT_EQ(1, a.GetRefCount());  // every string released
  list.Add(CWString(u"again"));
  EXPECT_EQ(1, list.GetCount());
}

TEST(WStringList, AddMissing) {
  CWStringList ab, target;
  ab.Add(CWString(u"a"));
  ab.Add(CWString(u"b"));
  target.Add(CWString(u"b"));
  // With true, strings already in the target are skipped, so only "a" is added. The result tells
  // whether anything was added, hence false on the repeat; with false both strings are appended
  // again as duplicates.
  EXPECT_TRUE(target.AddMissing(ab, true));
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"a"}), Strings(target));
  EXPECT_FALSE(target.AddMissing(ab, true));
  EXPECT_TRUE(target.AddMissing(ab, false));
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"a", u"a", u"b"}), Strings(target));
  CWStringList empty;
  EXPECT_FALSE(target.AddMissing(empty, false));
}

}  // namespace
