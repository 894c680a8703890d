/*
 * Implements an open-addressing hash table with quadratic probing, and the keyword and macro
 * tables on top of it. The free functions work on a CHashCore and know nothing of value ownership;
 * CHashTable adds that through the virtual FreeItem. An insert hashes the key, grows the core when
 * it is too full, then takes the first free bucket, and a lookup walks the same probe sequence.
 * Keys are pointers into the stored values, so a value must not be freed while its bucket still
 * carries the key.
 */
#include "foundation/hashtable.h"

#include <cstdlib>
#include <new>

// Each size is a prime, roughly double the one before. Changing one moves entries to other buckets
// and so changes the order in which a bucket walk meets them.
const uint32_t kHashPrimes[kHashPrimeCount] = {
    53,       97,       193,      389,       769,       1543,      3079,      6151,      12289,
    24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,   6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

namespace {

const double kLoadLimit = static_cast<double>(kHashLoadLimit);  // 0.6499999761581421

// i*i as single-precision arithmetic gives it, truncated to an integer.
// The rounding to a 24-bit mantissa (nearest, ties to even) is done in
// integers, so the result does not depend on how a compiler evaluates float
// expressions (x87 extended precision on i686).
uint32_t ProbeOffsetOf(uint32_t i) {
  uint64_t sq = static_cast<uint64_t>(i) * i;
  // Squares below 2^24 fit the mantissa exactly, so rounding matters only from i = 4097 on. There
  // the square 16785409 has 25 bits, which gives unit 2 and low 1: a tie. The bits kept are even,
  // so it rounds down to 16785408.
  if (sq < (1u << 24)) return static_cast<uint32_t>(sq);
  int bits = 0;
  for (uint64_t v = sq; v; v >>= 1) ++bits;
  int shift = bits - 24;
  uint64_t unit = uint64_t(1) << shift;
  uint64_t low = sq & (unit - 1);
  uint64_t rounded = sq - low;
  uint64_t half = unit >> 1;
  if (low > half || (low == half && ((sq >> shift) & 1))) rounded += unit;
  return static_cast<uint32_t>(rounded);
}

uint32_t BucketOf(uint32_t hash, uint32_t i, uint32_t size) {
  // The sum wraps at 32 bits before the remainder is taken. Hash 5 at step 8 with 53 buckets gives
  // 69 % 53 = 16.
  return static_cast<uint32_t>(hash + ProbeOffsetOf(i)) % size;
}

bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Stores the entry in the first free bucket of its probe sequence. False
// when the bounded sequence meets none.
bool PlaceEntry(CHashEntry* buckets, uint32_t size, uint32_t hash, const char16_t* key, void* value) {
  for (uint32_t i = 0; i < kHashMaxProbes; ++i) {
    CHashEntry& e = buckets[BucketOf(hash, i, size)];
    // A removed entry's bucket also has a null key, so it is reused and its old hash overwritten.
    if (e.key == nullptr) {
      e.hash = hash;
      e.key = key;
      e.value = value;
      return true;
    }
  }
  return false;
}

CHashEntry* AllocBuckets(uint32_t size) {
  // Zeroed memory marks every bucket as never used, which ends lookups.
  return static_cast<CHashEntry*>(std::calloc(size, sizeof(CHashEntry)));
}

}  // namespace

CHashCore* CreateHashCore(int expected) {
  // Picks the first prime above expected / 0.65, truncated: 100 gives 153 and so 193 buckets, 50
  // gives 76 and so 97.
  double threshold = static_cast<double>(static_cast<long long>(expected / kLoadLimit));
  int index = 0;
  for (int i = 0; i < kHashPrimeCount; ++i) {
    if (static_cast<double>(kHashPrimes[i]) > threshold) {
      index = i;
      break;
    }
  }
  CHashCore* core = static_cast<CHashCore*>(std::malloc(sizeof(CHashCore)));
  if (!core) return nullptr;
  core->buckets = AllocBuckets(kHashPrimes[index]);
  if (!core->buckets) {
    std::free(core);
    return nullptr;
  }
  core->count = 0;
  core->sizeIndex = index;
  return core;
}

void DestroyHashCore(CHashCore* core) {
  if (!core) return;
  std::free(core->buckets);
  std::free(core);
}

uint32_t HashProbeOffset(uint32_t i) { return ProbeOffsetOf(i); }

uint32_t HashWideString(const char16_t* text) {
  uint32_t h = 5381;
  if (text)
    for (; *text; ++text) h = h * 33 + static_cast<uint16_t>(*text);
  // Hash 0 is reserved for never-used buckets, so no key may produce it. For scale, "a" hashes to
  // 5381 * 33 + 97 = 177670.
  return h ? h : 1;
}

int GrowHashCore(CHashCore* core) {
  // Normally one step; should the bounded probing fail to place an entry in
  // the new array (the old code would have looped forever), the next size
  // up is tried.
  for (int index = core->sizeIndex + 1; index < kHashPrimeCount; ++index) {
    uint32_t oldSize = kHashPrimes[core->sizeIndex];
    uint32_t size = kHashPrimes[index];
    CHashEntry* buckets = AllocBuckets(size);
    if (!buckets) return -1;
    int32_t count = 0;
    bool placed = true;
    for (uint32_t b = 0; b < oldSize; ++b) {
      const CHashEntry& e = core->buckets[b];
      // Removed entries are left behind, so the new count covers live entries only.
      if (e.hash == 0 || e.key == nullptr) continue;
      if (!PlaceEntry(buckets, size, e.hash, e.key, e.value)) {
        placed = false;
        break;
      }
      ++count;
    }
    if (!placed) {
      std::free(buckets);
      continue;
    }
    // The old array is released only after every entry has a place in the new one; any earlier
    // failure leaves the table as it was.
    std::free(core->buckets);
    core->buckets = buckets;
    core->count = count;
    core->sizeIndex = index;
    return 0;
  }
  return -1;
}

int InsertHashEntry(CHashCore* core, const char16_t* key, void* value) {
  if (!key || !*key) return -2;
  if (!core) return -1;
  uint32_t hash = HashWideString(key);
  // Tested before the new entry is counted. With 53 buckets the limit is about 34.45, so an insert
  // that finds count 35 grows first.
  if (core->count > kLoadLimit * kHashPrimes[core->sizeIndex]) {
    if (GrowHashCore(core) != 0) return -1;
  }
  // This ends because each successful growth raises sizeIndex, and at the last size GrowHashCore
  // fails.
  for (;;) {
    if (PlaceEntry(core->buckets, kHashPrimes[core->sizeIndex], hash, key, value)) {
      ++core->count;
      return 0;
    }
    if (GrowHashCore(core) != 0) return -1;
  }
}

void* FindHashEntry(const CHashCore* core, const char16_t* key) {
  if (!core || !key) return nullptr;
  uint32_t hash = HashWideString(key);
  uint32_t size = kHashPrimes[core->sizeIndex];
  for (uint32_t i = 0; i < kHashMaxProbes; ++i) {
    const CHashEntry& e = core->buckets[BucketOf(hash, i, size)];
    // An insert would have taken this never-used bucket, so the key cannot lie further on. Removed
    // buckets keep a nonzero hash and do not stop the search.
    if (e.hash == 0) return nullptr;
    if (e.hash == hash && e.key && SameText(e.key, key)) return e.value;
  }
  return nullptr;
}

// --- CHashTable --------------------------------------------------------------

CHashTable::CHashTable() : m_core(nullptr) {}

CHashTable::~CHashTable() { RemoveAll(); }

void CHashTable::FreeItem(void* value) {
  // Releases raw memory without running a destructor, so values that have one need an override.
  if (value) ::operator delete(value);
}

bool CHashTable::Create(int expected) {
  // The old contents are gone even if the new core cannot be allocated.
  if (m_core) RemoveAll();
  m_core = CreateHashCore(expected);
  return m_core != nullptr;
}

void* CHashTable::Find(const CWString& key) const { return Find(key.GetText()); }

void* CHashTable::Find(const char16_t* key) const {
  if (!m_core) return nullptr;
  return FindHashEntry(m_core, key);
}

bool CHashTable::AddIfAbsent(const CWString& key, void* value) {
  if (!m_core) return false;
  if (Find(key)) return false;
  // Stores the key's text pointer, not a copy, so pass the string held inside the value. On false
  // the value still belongs to the caller.
  return InsertHashEntry(m_core, key.GetText(), value) == 0;
}

bool CHashTable::RemoveValue(void* value) {
  if (!m_core) return false;
  uint32_t size = kHashPrimes[m_core->sizeIndex];
  for (uint32_t b = 0; b < size; ++b) {
    CHashEntry& e = m_core->buckets[b];
    if (e.value != value || e.key == nullptr) continue;
    // The key goes before FreeItem because it points into the value. The hash must stay, or
    // entries placed further along the same probe sequence could no longer be found.
    e.key = nullptr;
    e.value = nullptr;
    FreeItem(value);
    return true;
  }
  return false;
}

void CHashTable::RemoveAll() {
  if (!m_core) return;
  CHashCore* core = m_core;
  // Detached before anything is freed, so a FreeItem that looks at the table finds it empty. It
  // also makes a second call do nothing, as when a base destructor follows a derived one.
  m_core = nullptr;
  uint32_t size = kHashPrimes[core->sizeIndex];
  for (uint32_t b = 0; b < size; ++b) {
    if (core->buckets[b].value) FreeItem(core->buckets[b].value);
  }
  DestroyHashCore(core);
}

int CHashTable::GetBucketCount() const {
  return m_core ? static_cast<int>(kHashPrimes[m_core->sizeIndex]) : 0;
}

void* CHashTable::GetValueAt(int index) const {
  if (!m_core || index < 0 || index >= GetBucketCount()) return nullptr;
  return m_core->buckets[index].value;
}

// --- CInterCodeTable ---------------------------------------------------------

CInterCodeTable::CInterCodeTable() { Create(kDefaultExpected); }

CInterCodeTable::~CInterCodeTable() { RemoveAll(); }

void CInterCodeTable::FreeItem(void* value) { delete static_cast<CInterCodeEntry*>(value); }

bool CInterCodeTable::Add(const CWString& keyword, int32_t code) {
  if (!m_core) return false;
  if (Find(keyword)) return true;  // the first definition of a spelling wins
  CInterCodeEntry* entry = new (std::nothrow) CInterCodeEntry{keyword, code};
  if (!entry) return false;
  // The key must be the text of the entry's own m_keyword, which lives as long as the entry does.
  if (InsertHashEntry(m_core, entry->m_keyword.GetText(), entry) != 0) {
    // Out of memory, or an empty spelling, which no lookup could find.
    delete entry;
    return keyword.IsEmpty();
  }
  return true;
}

// --- CMacroEntry / CMacroTable -----------------------------------------------

CMacroEntry::CMacroEntry() : m_fileIndex(0), m_line(0), m_column(0) {}

int CMacroEntry::IndexOfParam(const CWString& text) { return m_params.IndexOf(text); }

CMacroTable::~CMacroTable() { RemoveAll(); }

void CMacroTable::FreeItem(void* value) {
  CMacroEntry* entry = static_cast<CMacroEntry*>(value);
  if (!entry) return;
  entry->m_body.RemoveAll();
  entry->m_params.RemoveAll();
  entry->m_name.Release();
  delete entry;
}

bool CMacroTable::RemoveByName(const CWString& name) {
  void* entry = Find(name);
  // The name is not read after the lookup, so it may be the entry's own m_name.
  return entry && RemoveValue(entry);
}
