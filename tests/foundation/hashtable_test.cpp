/*
 * Checks an open-addressing hash table, from its hash and probe functions up to the keyword and
 * macro tables that use it. An independent model gets the same inserts and removals as the real
 * table and the two are compared bucket by bucket, so a change in hash, probe order, growth point
 * or reinsert order shows up as a key in the wrong place. The table stores pointers to heap
 * objects: an accepted one is the table's to free, a refused one stays with the caller. A plain
 * table has to be created before it takes keys, and again after RemoveAll.
 */
#include "foundation/hashtable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// --- A small reference model of the table's placement ----------------------
// Written from the description of the algorithm, independent of the library:
// djb2 over UTF-16 units, probe (h + i*i) mod size with i*i in single
// precision, growth before an insert when count > 0.65 * size, reinsert in
// old bucket order.
class PlacementModel {
 public:
  // Takes the first prime strictly above expected / 0.65, cut to a whole number. For 34 that is
  // 52, so 53 buckets do; for 35 it is 53, which is not above itself, so the size becomes 97.
  explicit PlacementModel(int expected) {
    long long threshold = static_cast<long long>(expected / static_cast<double>(0.65f));
    index_ = 0;
    for (int i = 0; i < 26; ++i) {
      if (kPrimes[i] > threshold) {
        index_ = i;
        break;
      }
    }
    buckets_.assign(kPrimes[index_], Bucket());
  }

  // A result of 0 is turned into 1, because 0 is the hash of a bucket that has never held a key
  // and Grow skips such buckets. The sum wraps at 32 bits, as unsigned arithmetic does.
  static uint32_t Hash(const std::u16string& key) {
    uint32_t h = 5381;
    for (char16_t c : key) h = h * 33u + c;
    return h ? h : 1;
  }
  // The volatile variable forces the product into a real float, so extra precision kept in a
  // register cannot change it. Squares are exact up to 4096 * 4096 = 2^24; 4097 * 4097 = 16785409
  // is odd and above that, so it is rounded to 16785408.
  static uint32_t Offset(uint32_t i) {
    volatile float sq = static_cast<float>(i) * static_cast<float>(i);
    return static_cast<uint32_t>(static_cast<int32_t>(sq));
  }

  // The key must not be present yet, since the model looks for no duplicates. The count tested
  // here still includes keys removed since the last growth.
  void Insert(const std::u16string& key) {
    if (count_ > static_cast<double>(0.65f) * buckets_.size()) Grow();
    Place(buckets_, Hash(key), key);
    ++count_;
  }
  // Frees the bucket but does not lower count_, so removed keys go on pushing the table towards
  // its next growth until Grow counts afresh.
  void Remove(const std::u16string& key) {
    for (Bucket& b : buckets_) {
      if (b.used && b.key == key) {
        b.used = false;  // the hash stays
        return;
      }
    }
  }
  size_t Size() const { return buckets_.size(); }
  // The key stored at a bucket, empty when none.
  std::u16string KeyAt(size_t i) const { return buckets_[i].used ? buckets_[i].key : u""; }

 private:
  // used alone tells whether a key is present; a hash other than 0 may be left over from a removed
  // one.
  struct Bucket {
    uint32_t hash = 0;
    bool used = false;
    std::u16string key;
  };
  static constexpr long long kPrimes[26] = {
      53,       97,       193,      389,       769,       1543,      3079,      6151,      12289,
      24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,   6291469,
      12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

  static void Place(std::vector<Bucket>& buckets, uint32_t h, const std::u16string& key) {
    for (uint32_t i = 0;; ++i) {
      // The cast keeps the sum at 32 bits before the modulo. Without it, a sum done in a wider
      // type would not wrap and could land in another bucket.
      Bucket& b = buckets[static_cast<uint32_t>(h + Offset(i)) % buckets.size()];
      if (!b.used) {
        b.hash = h;
        b.used = true;
        b.key = key;
        return;
      }
    }
  }
  // Moves up one size in kPrimes and counts just the keys it carries over, which is where removed
  // keys leave the count. Walking the old buckets from first to last matters: among colliding
  // keys, the one placed first gets the earlier probe position.
  void Grow() {
    std::vector<Bucket> grown(kPrimes[++index_]);
    count_ = 0;
    for (const Bucket& b : buckets_) {
      if (b.hash != 0 && b.used) {
        Place(grown, b.hash, b.key);
        ++count_;
      }
    }
    buckets_.swap(grown);
  }

  int index_;
  int count_ = 0;
  std::vector<Bucket> buckets_;
};

// A table of heap strings keyed by their own text.
class StringTable : public CHashTable {
 public:
  // RemoveAll has to run here: once the base destructor runs, virtual calls no longer reach this
  // class's FreeItem.
  ~StringTable() { RemoveAll(); }
  void FreeItem(void* value) override {
    ++freed;
    delete static_cast<CWString*>(value);
  }
  // The string is both key and value, so the key text lives as long as the stored value. When the
  // table refuses it, it is deleted here and not through FreeItem, so freed does not count it.
  CWString* Add(const std::u16string& key) {
    CWString* s = new CWString(key.c_str());
    if (!AddIfAbsent(*s, s)) {
      delete s;
      return nullptr;
    }
    return s;
  }
  CWString* At(int bucket) const { return static_cast<CWString*>(GetValueAt(bucket)); }
  int freed = 0;
};

// Gives an empty text for an empty bucket, as the model's KeyAt does, so the two can be compared
// directly.
std::u16string KeyAt(const StringTable& t, int bucket) {
  CWString* s = t.At(bucket);
  return s ? std::u16string(s->GetText()) : u"";
}

std::u16string NumberedKey(const char16_t* prefix, int n) {
  std::u16string key(prefix);
  for (char c : std::to_string(n)) key += static_cast<char16_t>(c);
  return key;
}

TEST(HashTable, HashIsDjb2OverUnits) {
  EXPECT_EQ(5381u, HashWideString(u""));
  EXPECT_EQ(5381u * 33 + u'a', HashWideString(u"a"));
  EXPECT_EQ(PlacementModel::Hash(u"\u4E2D\u6587\uFFFF"), HashWideString(u"\u4E2D\u6587\uFFFF"));
  // 32-bit wrap-around on long keys.
  std::u16string longKey(200, u'\u9F99');
  EXPECT_EQ(PlacementModel::Hash(longKey), HashWideString(longKey.c_str()));
}

TEST(HashTable, ProbeOffsetsAreSinglePrecisionSquares) {
  for (uint32_t i = 0; i < kHashMaxProbes; ++i) {
    ASSERT_EQ(PlacementModel::Offset(i), HashProbeOffset(i)) << i;
  }
  EXPECT_EQ(4096u * 4096u, HashProbeOffset(4096));
  EXPECT_NE(4097u * 4097u, HashProbeOffset(4097));  // no longer exact
}

TEST(HashTable, CreateSizes) {
  struct Case { int expected; int buckets; };
  // For 2000000000 the threshold is about 3.08 billion, above the largest prime; the search finds
  // no size and the first one, 53, stands.
  const Case cases[] = {{0, 53}, {-5, 53}, {34, 53}, {35, 97}, {50, 97}, {100, 193},
                        {125, 193}, {126, 389}, {2000000000, 53}};
  for (const Case& c : cases) {
    CHashTable t;
    ASSERT_TRUE(t.Create(c.expected));
    EXPECT_EQ(c.buckets, t.GetBucketCount()) << c.expected;
  }
}

TEST(HashTable, GrowthStepsAndPlacementFollowTheModel) {
  StringTable table;
  ASSERT_TRUE(table.Create(0));
  PlacementModel model(0);
  std::vector<std::u16string> keys;
  for (int i = 0; i < 700; ++i) keys.push_back(NumberedKey(i % 3 ? u"k" : u"\u5B57\u6BB5", i));
  for (int i = 0; i < 26; ++i) keys.push_back(std::u16string(1, static_cast<char16_t>(u'A' + i)));

  // A failed ASSERT in here leaves just the lambda, not the test; the stage text tells which
  // comparison failed.
  auto compare = [&](const char* stage) {
    ASSERT_EQ(model.Size(), static_cast<size_t>(table.GetBucketCount())) << stage;
    for (int b = 0; b < table.GetBucketCount(); ++b) {
      ASSERT_EQ(model.KeyAt(b), KeyAt(table, b)) << stage << " bucket " << b;
    }
  };
  std::vector<int> growthAt;  // insertion number at which the table grew
  int lastSize = table.GetBucketCount();
  for (size_t i = 0; i < 500; ++i) {
    ASSERT_NE(nullptr, table.Add(keys[i]));
    model.Insert(keys[i]);
    ASSERT_EQ(model.Size(), static_cast<size_t>(table.GetBucketCount())) << i;
    if (table.GetBucketCount() != lastSize) growthAt.push_back(static_cast<int>(i) + 1);
    lastSize = table.GetBucketCount();
  }
  // 36th insert: 35 > 0.65 * 53; 65th: 64 > 0.65 * 97; and so on.
  EXPECT_EQ((std::vector<int>{36, 65, 127, 254}), growthAt);
  compare("after inserts");

  // Removals leave the hash; later inserts reuse the freed buckets.
  for (size_t i = 0; i < 500; i += 7) {
    CWString* s = static_cast<CWString*>(table.Find(keys[i].c_str()));
    ASSERT_NE(nullptr, s);
    ASSERT_TRUE(table.RemoveValue(s));
    model.Remove(keys[i]);
  }
  compare("after removals");
  // The first of these inserts makes the model grow: its count is still 500, above 0.65 * 769 =
  // 499.85. It moves to 1543 buckets and counts 428 keys, the 72 removed ones being dropped. The
  // table has to do the same to match.
  for (size_t i = 500; i < keys.size(); ++i) {
    ASSERT_NE(nullptr, table.Add(keys[i]));
    model.Insert(keys[i]);
  }
  compare("after reinserts");
  for (size_t i = 0; i < keys.size(); ++i) {
    bool removed = i < 500 && i % 7 == 0;
    EXPECT_EQ(removed, table.Find(keys[i].c_str()) == nullptr) << i;
  }
}

TEST(HashTable, CollidingKeys) {
  // Three keys of one bucket in a 53-bucket table.
  std::vector<std::u16string> same;
  // The target is k0's own bucket, so the search below takes k0 first and then the next two
  // numbered keys that share it.
  uint32_t target = HashWideString(u"k0") % 53;
  for (int n = 0; same.size() < 3; ++n) {
    std::u16string key = NumberedKey(u"k", n);
    if (HashWideString(key.c_str()) % 53 == target) same.push_back(key);
  }
  StringTable table;
  ASSERT_TRUE(table.Create(0));
  CWString* a = table.Add(same[0]);
  CWString* b = table.Add(same[1]);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a, table.At(target));
  // The second key finds its home bucket taken and goes one further, since the probe offset for i
  // = 1 is 1.
  uint32_t h1 = HashWideString(same[1].c_str());
  EXPECT_EQ(b, table.At((h1 + 1) % 53));
  EXPECT_EQ(a, table.Find(same[0].c_str()));
  EXPECT_EQ(b, table.Find(same[1].c_str()));
  EXPECT_EQ(nullptr, table.Add(same[1]));  // present: refused
  // Removing the first keeps the second findable past the freed bucket; a
  // third key of the bucket reuses the freed bucket.
  EXPECT_TRUE(table.RemoveValue(a));
  EXPECT_EQ(1, table.freed);
  EXPECT_FALSE(table.RemoveValue(a));
  EXPECT_EQ(nullptr, table.Find(same[0].c_str()));
  EXPECT_EQ(b, table.Find(same[1].c_str()));
  CWString* c = table.Add(same[2]);
  EXPECT_EQ(c, table.At(target));
}

TEST(HashTable, RefusedKeysAndMissingCore) {
  CHashCore* core = CreateHashCore(0);
  ASSERT_NE(nullptr, core);
  int value = 0;
  // A null or empty key is refused with -2 before anything is counted. This differs from the -1
  // given when the table cannot grow.
  EXPECT_EQ(-2, InsertHashEntry(core, nullptr, &value));
  EXPECT_EQ(-2, InsertHashEntry(core, u"", &value));
  EXPECT_EQ(0, core->count);
  DestroyHashCore(core);

  CHashTable table;  // not created
  EXPECT_EQ(nullptr, table.Find(u"x"));
  EXPECT_FALSE(table.AddIfAbsent(CWString(u"x"), &value));
  EXPECT_FALSE(table.RemoveValue(&value));
  EXPECT_EQ(0, table.GetBucketCount());
  EXPECT_EQ(nullptr, table.GetValueAt(0));
  table.RemoveAll();
}

// Every bucket holds a key: the old unbounded probe looped forever here.
// The count is 0, so only the failed probe can make the insert grow.
TEST(HashTable, ExhaustedProbeSequenceEndsAndGrows) {
  CHashCore* core = CreateHashCore(0);
  ASSERT_NE(nullptr, core);
  static const char16_t kOther[] = u"other";
  // The buckets are filled directly, past the insert code, which is why the count stays at 0 and
  // the load rule sees an empty table.
  for (int b = 0; b < 53; ++b) core->buckets[b] = CHashEntry{7, kOther, nullptr};
  EXPECT_EQ(nullptr, FindHashEntry(core, u"missing"));
  int value = 0;
  EXPECT_EQ(0, InsertHashEntry(core, u"new", &value));
  EXPECT_EQ(1, core->sizeIndex);
  // Growth counts the 53 filler entries it carries over, though they share one hash and one key,
  // and the new key makes 54. Reinserting therefore does not merge equal keys.
  EXPECT_EQ(54, core->count);
  EXPECT_EQ(&value, FindHashEntry(core, u"new"));
  DestroyHashCore(core);
}

TEST(HashTable, NoGrowthBeyondTheLastSize) {
  // The bucket pointer is null, so both calls have to fail before they touch a bucket. The huge
  // count makes the insert ask for growth, and the last size index makes that growth impossible.
  CHashCore core{nullptr, INT32_MAX, kHashPrimeCount - 1};
  int value = 0;
  EXPECT_EQ(-1, GrowHashCore(&core));
  EXPECT_EQ(-1, InsertHashEntry(&core, u"key", &value));
  EXPECT_EQ(kHashPrimeCount - 1, core.sizeIndex);
}

TEST(HashTable, RemoveAllFreesValuesAndNeedsCreate) {
  StringTable table;
  ASSERT_TRUE(table.Create(10));
  for (int i = 0; i < 20; ++i) table.Add(NumberedKey(u"v", i));
  table.RemoveAll();
  EXPECT_EQ(20, table.freed);
  EXPECT_FALSE(table.IsCreated());
  EXPECT_EQ(nullptr, table.Add(u"v1"));
  ASSERT_TRUE(table.Create(10));
  EXPECT_NE(nullptr, table.Add(u"v1"));
  // Create on a live table empties it first.
  ASSERT_TRUE(table.Create(10));
  // 20 from RemoveAll and one for the v1 that was live when Create ran again. The v1 refused in
  // between was deleted by Add and is not counted.
  EXPECT_EQ(21, table.freed);
  EXPECT_EQ(nullptr, table.Find(u"v1"));
}

TEST(InterCodeTable, FirstDefinitionWins) {
  CInterCodeTable table;
  EXPECT_EQ(193, table.GetBucketCount());
  EXPECT_TRUE(table.Add(CWString(u"\u4F20\u9001"), 1));
  // A repeated spelling also returns true, so the result does not tell whether the code was
  // stored; the lookup below still gives 1.
  EXPECT_TRUE(table.Add(CWString(u"\u4F20\u9001"), 2));
  EXPECT_TRUE(table.Add(CWString(u"mov"), 0x40000192));
  CInterCodeEntry* e = table.FindEntry(u"\u4F20\u9001");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(1, e->m_code);
  EXPECT_EQ(0x40000192, table.FindEntry(CWString(u"mov"))->m_code);
  EXPECT_EQ(nullptr, table.FindEntry(u"MOV"));
  // The entry holds a shared copy of the spelling.
  CWString spelling(u"push");
  table.Add(spelling, 3);
  // Equal pointers, not just equal texts: the entry refers to the same character buffer as the
  // caller's string.
  EXPECT_EQ(spelling.GetText(), table.FindEntry(u"push")->m_keyword.GetText());
  EXPECT_TRUE(table.Add(CWString(), 4));  // empty spelling: nothing stored
  EXPECT_EQ(nullptr, table.Find(u""));
}

TEST(MacroTable, DefineFindUndefine) {
  CMacroTable table;
  EXPECT_EQ(nullptr, table.FindMacro(CWString(u"M")));
  ASSERT_TRUE(table.Create(CMacroTable::kDefaultExpected));
  EXPECT_EQ(97, table.GetBucketCount());
  CMacroEntry* m = new CMacroEntry;
  EXPECT_TRUE(m->m_name.IsEmpty());
  EXPECT_EQ(0, m->m_params.GetCount());
  m->m_name = u"MAX";
  m->m_line = 3;
  m->m_params.Add(CWString(u"a"));
  m->m_params.Add(CWString(u"b"));
  m->m_body.Add(CWString(u"a"));
  EXPECT_EQ(1, m->IndexOfParam(CWString(u"b")));
  EXPECT_EQ(-1, m->IndexOfParam(CWString(u"c")));
  // From here the table owns the macro, so the test deletes the refused twin but never m or again.
  ASSERT_TRUE(table.Add(m));
  EXPECT_EQ(m, table.FindMacro(CWString(u"MAX")));

  CMacroEntry* twin = new CMacroEntry;
  twin->m_name = u"MAX";
  EXPECT_FALSE(table.Add(twin));  // stays the caller's
  delete twin;

  EXPECT_TRUE(table.RemoveByName(CWString(u"MAX")));
  EXPECT_EQ(nullptr, table.FindMacro(CWString(u"MAX")));
  EXPECT_FALSE(table.RemoveByName(CWString(u"MAX")));
  // Removing a name makes it free for a new definition, whose own line number is then found.
  CMacroEntry* again = new CMacroEntry;
  again->m_name = u"MAX";
  again->m_line = 9;
  ASSERT_TRUE(table.Add(again));
  ASSERT_NE(nullptr, table.FindMacro(CWString(u"MAX")));
  EXPECT_EQ(9, table.FindMacro(CWString(u"MAX"))->m_line);
  EXPECT_TRUE(table.RemoveValue(again));
  table.Clear();
  EXPECT_FALSE(table.IsCreated());
}

}  // namespace
