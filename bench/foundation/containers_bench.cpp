// Lookups in the foundation's hash table and keyword table against
// std::unordered_map, and CWString copy/append against std::u16string, on
// the same data.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/wstring.h"

namespace {

// Keyword-like spellings: short ASCII mnemonics and two- to four-character
// Chinese words, as a language file holds them.
std::vector<std::u16string> MakeKeys(int n) {
  std::vector<std::u16string> keys;
  keys.reserve(n);
  for (int i = 0; i < n; ++i) {
    std::u16string k;
    if (i % 2) {
      int len = 2 + i % 3;
      // The first character alone tells these keys apart up to n = 20000, as 7 and 20000 share no
      // factor. i = 1 gives three characters, at offsets 7, 138 and 269 from 0x4E00.
      for (int j = 0; j < len; ++j) k += static_cast<char16_t>(0x4E00 + (i * 7 + j * 131) % 20000);
    } else {
      k = u"op";
      // Base 26 digits of i, lowest first: 28 gives "opcb", and 0 adds nothing and leaves "op".
      // The last digit written is never a zero ('a'), so no two values of i give the same key.
      for (int v = i; v; v /= 26) k += static_cast<char16_t>(u'a' + v % 26);
    }
    keys.push_back(k);
  }
  return keys;
}

// Half the probes hit, half miss.
std::vector<std::u16string> MakeProbes(const std::vector<std::u16string>& keys) {
  std::vector<std::u16string> probes;
  for (size_t i = 0; i < keys.size(); ++i) {
    // 7919 is prime and divides none of the sizes registered below, so this visits every key
    // exactly once in scattered order, not in the order of insertion. With 100 keys the indices
    // run 0, 19, 38 and so on.
    probes.push_back(keys[(i * 7919) % keys.size()]);
    // No generated key contains an underscore, so this probe is certain to miss.
    probes.push_back(keys[i] + u"_");
  }
  return probes;
}

void BM_InterCodeTableFind(benchmark::State& state) {
  auto keys = MakeKeys(static_cast<int>(state.range(0)));
  CInterCodeTable table;
  for (size_t i = 0; i < keys.size(); ++i) table.Add(CWString(keys[i].c_str()), static_cast<int32_t>(i));
  auto probes = MakeProbes(keys);
  // Probes are converted before the timed loop, so that only the lookups are measured.
  std::vector<CWString> wprobes;
  for (auto& p : probes) wprobes.emplace_back(p.c_str());
  for (auto _ : state) {
    int64_t sum = 0;
    for (const CWString& p : wprobes) {
      CInterCodeEntry* e = table.FindEntry(p);
      // A hit adds the key's index and a miss takes off 1, the same sum as in the map benchmark:
      // 100 keys give 4950 - 100 = 4850. Using each result keeps the lookups from being optimized
      // away.
      sum += e ? e->m_code : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  // There are two probes per key, so an iteration counts twice as many items as the table has
  // entries.
  state.SetItemsProcessed(state.iterations() * wprobes.size());
}

void BM_UnorderedMapFind(benchmark::State& state) {
  auto keys = MakeKeys(static_cast<int>(state.range(0)));
  std::unordered_map<std::u16string, int> map;
  for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
  auto probes = MakeProbes(keys);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::u16string& p : probes) {
      auto it = map.find(p);
      sum += it != map.end() ? it->second : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * probes.size());
}

// A table whose values belong to someone else.
class BorrowingTable : public CHashTable {
 public:
  // The clearing has to happen here, while the object is still a BorrowingTable: once the base
  // destructor runs, virtual calls no longer reach the FreeItem below.
  ~BorrowingTable() { RemoveAll(); }
  void FreeItem(void*) override {}
};

void BM_HashTableInsert(benchmark::State& state) {
  auto keys = MakeKeys(static_cast<int>(state.range(0)));
  std::vector<CWString> wkeys;
  for (auto& k : keys) wkeys.emplace_back(k.c_str());
  for (auto _ : state) {
    BorrowingTable table;
    table.Create(0);  // grows on the way
    // The value stored is the address of the key's own element in wkeys. That vector is complete
    // before the loop and outlives each table, so the pointers stay valid and the table must not
    // free them.
    for (CWString& k : wkeys) table.AddIfAbsent(k, &k);
    benchmark::DoNotOptimize(table.GetBucketCount());
  }
  state.SetItemsProcessed(state.iterations() * wkeys.size());
}

void BM_UnorderedMapInsert(benchmark::State& state) {
  auto keys = MakeKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Built and destroyed inside the loop, like the table above, so the time covers growth and
    // teardown as well as the insertions.
    std::unordered_map<std::u16string, int> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

// At 45 UTF-16 units this is too long for the small buffer of the common std::u16string
// implementations, so each copy of that type has to allocate.
const char16_t kText[] = u"\u5BC4\u5B58\u5668 eax, [ebp-8] ; a token of middling length";

void BM_CWStringCopy(benchmark::State& state) {
  CWString s(kText);
  for (auto _ : state) {
    CWString copy(s);
    benchmark::DoNotOptimize(copy.GetText());
  }
}

void BM_U16StringCopy(benchmark::State& state) {
  std::u16string s(kText);
  for (auto _ : state) {
    std::u16string copy(s);
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_CWStringAppendChar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CWString s;
    // The string starts empty in each iteration and nothing is reserved, so the cost of growing is
    // part of the figure. The letters repeat after 26.
    for (int i = 0; i < n; ++i) s.AppendChar(static_cast<char16_t>(u'a' + i % 26));
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_U16StringAppendChar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_CWStringAppendText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CWString s;
    for (int i = 0; i < n; ++i) s.AppendText(u"word ");
    benchmark::DoNotOptimize(s.GetText());
  }
  // Items are appends, not characters: n = 1000 builds a text of 5000 units and counts 1000.
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_U16StringAppendText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += u"word ";
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// Both find benchmarks take the same sizes, as do both insert benchmarks, so their rows compare
// directly. A size above 20000 or a multiple of 7919 would break what MakeKeys and MakeProbes rely
// on.
BENCHMARK(BM_InterCodeTableFind)->Arg(100)->Arg(1500)->Arg(20000);
BENCHMARK(BM_UnorderedMapFind)->Arg(100)->Arg(1500)->Arg(20000);
BENCHMARK(BM_HashTableInsert)->Arg(1500)->Arg(20000);
BENCHMARK(BM_UnorderedMapInsert)->Arg(1500)->Arg(20000);
BENCHMARK(BM_CWStringCopy);
BENCHMARK(BM_U16StringCopy);
BENCHMARK(BM_CWStringAppendChar)->Arg(16)->Arg(1000);
BENCHMARK(BM_U16StringAppendChar)->Arg(16)->Arg(1000);
BENCHMARK(BM_CWStringAppendText)->Arg(16)->Arg(1000);
BENCHMARK(BM_U16StringAppendText)->Arg(16)->Arg(1000);
