// The scope containers that ZMount's and the assembler's symbol tables share
// (a header-only template), exercised with a symbol record of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/symscope.h"

namespace {

struct TestSym {
  CWString name;
  int id = 0;
  static int live;
  TestSym(const std::u16string& n, int i) : name(n.c_str()), id(i) { ++live; }
  ~TestSym() { --live; }
};
int TestSym::live = 0;

struct TestPolicy {
  static void Free(TestSym* s) { delete s; }
};

using Slot = TScopeSlot<TestSym, TestPolicy>;
using Table = TScopeTable<TestSym, TestPolicy>;

std::u16string Name(int i) { return u"s" + std::u16string(1, u'a' + i / 26) + std::u16string(1, u'a' + i % 26); }

TEST(SymbolScopes, ListTurnsIntoHashAtTheTwentyFirstSymbol) {
  {
    Slot slot;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(slot.Insert(new TestSym(Name(i), i)));
    EXPECT_FALSE(slot.isHash);
    ASSERT_TRUE(slot.Insert(new TestSym(Name(20), 20)));
    EXPECT_TRUE(slot.isHash);
    EXPECT_EQ(slot.GetHash()->GetBucketCount(), 97);
    for (int i = 0; i <= 20; ++i) {
      TestSym* s = slot.Find(CWString(Name(i).c_str()));
      ASSERT_NE(s, nullptr) << i;
      EXPECT_EQ(s->id, i);
    }
    // A hash scope refuses a name it holds and stays as it was.
    TestSym* dup = new TestSym(Name(3), 99);
    EXPECT_FALSE(slot.Insert(dup));
    delete dup;
    EXPECT_EQ(slot.Find(CWString(Name(3).c_str()))->id, 3);
    EXPECT_EQ(TestSym::live, 21);
    slot.Clear();
    EXPECT_EQ(TestSym::live, 0);
  }
  EXPECT_EQ(TestSym::live, 0);
}

TEST(SymbolScopes, ListFindsTheNewestAndRemoves) {
  Slot slot;
  TestSym* a = new TestSym(u"x", 1);
  TestSym* b = new TestSym(u"x", 2);
  ASSERT_TRUE(slot.Insert(a));
  ASSERT_TRUE(slot.Insert(b));  // a list scope does not look for equal names
  TestSym* c = new TestSym(u"x", 3);
  EXPECT_FALSE(slot.Insert(c, true));  // refused when asked to look
  delete c;
  EXPECT_EQ(slot.Find(u"x"), b);
  EXPECT_TRUE(slot.Remove(b));
  EXPECT_EQ(slot.Find(u"x"), a);
  slot.Clear();
  EXPECT_EQ(TestSym::live, 0);
}

TEST(SymbolScopes, TableGrowsAndWalksInScopeOrder) {
  Table table;
  ASSERT_TRUE(table.Create(50));
  EXPECT_EQ(table.slotCount, 50);
  ASSERT_TRUE(table.EnsureSlot(50));
  EXPECT_EQ(table.slotCount, 100);
  // Slot 0: a list of three; slot 1 empty; slot 2: a hash of 25.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(table.GetSlot(0)->Insert(new TestSym(Name(i), i)));
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(table.GetSlot(2)->Insert(new TestSym(Name(100 + i), 100 + i)));
  ASSERT_TRUE(table.GetSlot(2)->isHash);
  // A slot at the end of the table is walked too.
  ASSERT_TRUE(table.GetSlot(99)->Insert(new TestSym(u"last", 999)));

  std::vector<int> order;
  table.ForEachSymbol([&](TestSym* s) { order.push_back(s->id); });
  ASSERT_EQ(order.size(), 29u);
  EXPECT_EQ(order[0], 2);  // newest first
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 0);
  // Then the hash in bucket order.
  std::vector<int> hashIds;
  const auto* h = table.GetSlot(2)->GetHash();
  for (int b = 0; b < h->GetBucketCount(); ++b)
    if (auto* s = static_cast<TestSym*>(h->GetValueAt(b))) hashIds.push_back(s->id);
  EXPECT_EQ(std::vector<int>(order.begin() + 3, order.end() - 1), hashIds);
  EXPECT_EQ(order.back(), 999);

  // Growing keeps the scopes.
  ASSERT_TRUE(table.Grow());
  EXPECT_EQ(table.GetSlot(0)->Find(u"saa")->id, 0);
  table.Destroy();
  EXPECT_EQ(TestSym::live, 0);

  Table empty;
  int n = 0;
  empty.ForEachSymbol([&](TestSym*) { ++n; });
  EXPECT_EQ(n, 0);
}

TEST(SymbolScopes, TableGrowsGeometricallyAndKeepsItsScopes) {
  Table table;
  ASSERT_TRUE(table.EnsureSlot(0));
  EXPECT_EQ(table.slotCount, 50);  // never fewer than 50 slots at a time
  ASSERT_TRUE(table.GetSlot(0)->Insert(new TestSym(u"first", 1)));
  // Opening block ids one by one doubles the table: few copies in all.
  int grows = 0;
  for (int id = 1; id < 100000; ++id) {
    int before = table.slotCount;
    ASSERT_TRUE(table.EnsureSlot(id));
    if (table.slotCount != before) {
      ++grows;
      EXPECT_EQ(table.slotCount, 2 * before);
    }
  }
  EXPECT_LE(grows, 12);
  // A far id gets its slot in one step.
  ASSERT_TRUE(table.EnsureSlot(table.slotCount * 3));
  ASSERT_NE(table.GetSlot(table.slotCount - 1), nullptr);
  EXPECT_EQ(table.GetSlot(0)->Find(u"first")->id, 1);
  table.Destroy();
  EXPECT_EQ(TestSym::live, 0);
}

}  // namespace
