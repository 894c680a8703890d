// CHashTable: the open-addressing hash table of the tool chain, keyed by
// UTF-16 text, whose values are pointers; and the tables built on it: the
// keyword table CInterCodeTable and the macro table CMacroTable.
//
// The table never owns its keys: each key points at text inside the stored
// value, which must keep that text alive and unchanged while it is stored.
//
// Hash: djb2 over UTF-16 units in 32-bit unsigned arithmetic (0 becomes 1).
// Probing: bucket (h + i*i) mod size for i = 0, 1, 2, ..., where i*i is
// computed in single precision and truncated. Symbol order in object files
// follows bucket order, so placement is part of the tools' output. Probing
// is bounded: an insert that finds no free bucket grows the table and tries
// again, a lookup that runs out answers "not found".
#pragma once

#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/wstring.h"

// One bucket. hash 0 = never used; key NULL = free (a removed entry keeps
// its hash so that probe sequences run on past it).
struct CHashEntry {
  uint32_t hash;
  const char16_t* key;
  void* value;
};

struct CHashCore {
  CHashEntry* buckets;
  // Insertions since the last creation or growth; removals do not lower it.
  int32_t count;
  // Index of the current size in kHashPrimes.
  int32_t sizeIndex;
};

constexpr int kHashPrimeCount = 26;
extern const uint32_t kHashPrimes[kHashPrimeCount];
// The load limit, a single-precision constant widened to double for the
// comparisons.
constexpr float kHashLoadLimit = 0.65f;
// Probe steps tried before an insert grows or a lookup gives up: every i
// whose square is below 2^31.
constexpr uint32_t kHashMaxProbes = 46341;

// Core functions.
// A zero-filled core sized for the expected entries, NULL when out of memory.
CHashCore* CreateHashCore(int expected);
// Frees the buckets and the core (not the values). NULL is allowed.
void DestroyHashCore(CHashCore* core);
uint32_t HashWideString(const char16_t* text);
// The offset of probe step i: i*i rounded to single precision and truncated.
uint32_t HashProbeOffset(uint32_t i);
// 0 done, -2 NULL or empty key, -1 the table had to grow and could not.
// Never checks for an equal key.
int InsertHashEntry(CHashCore* core, const char16_t* key, void* value);
// The stored value, or NULL.
void* FindHashEntry(const CHashCore* core, const char16_t* key);
// 0, or -1 (at the last size, or out of memory; the table is unchanged).
int GrowHashCore(CHashCore* core);

class CHashTable {
 public:
  CHashTable();
  // RemoveAll.
  ~CHashTable();

  // Frees one value; the base form releases it as a plain heap object.
  // A derived class overriding it must call RemoveAll() in its destructor.
  virtual void FreeItem(void* value);

  // RemoveAll when a core exists, then a new core. False when out of memory.
  bool Create(int expected);
  bool IsCreated() const { return m_core != nullptr; }
  void* Find(const CWString& key) const;
  void* Find(const char16_t* key) const;
  // False when the key is present (or the insert fails); otherwise stores
  // the value under the key's own text pointer and answers true.
  bool AddIfAbsent(const CWString& key, void* value);
  // The first bucket (in index order) holding this value: the value goes to
  // FreeItem, the bucket's key and value are cleared. False when none holds it.
  bool RemoveValue(void* value);
  // Every value goes to FreeItem, the core is freed; Create again before use.
  void RemoveAll();
  int GetBucketCount() const;
  void* GetValueAt(int index) const;
  const CHashCore* GetCore() const { return m_core; }

 protected:
  CHashCore* m_core;

 private:
  CHashTable(const CHashTable&) = delete;
  CHashTable& operator=(const CHashTable&) = delete;
};

// One keyword: its spelling (the key) and its 32-bit code.
struct CInterCodeEntry {
  CWString m_keyword;
  int32_t m_code;
};

// The keyword table: every spelling of a language file to its code.
class CInterCodeTable : public CHashTable {
 public:
  static constexpr int kDefaultExpected = 100;  // 193 buckets

  // Created for 100 expected entries.
  CInterCodeTable();
  ~CInterCodeTable();

  void FreeItem(void* value) override;

  // A new entry with a shared copy of the keyword, stored unless the
  // spelling is present (the first definition wins). False only when out of
  // memory (or when the table has not been created).
  bool Add(const CWString& keyword, int32_t code);
  // The entry of a spelling, NULL when absent.
  CInterCodeEntry* FindEntry(const CWString& keyword) const {
    return static_cast<CInterCodeEntry*>(Find(keyword));
  }
  CInterCodeEntry* FindEntry(const char16_t* keyword) const {
    return static_cast<CInterCodeEntry*>(Find(keyword));
  }
};

// One macro: name (the key), where it was defined, parameter names and
// body words.
class CMacroEntry {
 public:
  // Empty name and lists, position 0.
  CMacroEntry();

  // 0-based index of the first parameter with that name, -1 when absent.
  int IndexOfParam(const CWString& text);

  CWString m_name;
  int32_t m_fileIndex;
  int32_t m_line;
  int32_t m_column;
  CWStringList m_params;
  CWStringList m_body;
};

// The preprocessor's macro table; created per run (50 entries, 97 buckets).
class CMacroTable : public CHashTable {
 public:
  static constexpr int kDefaultExpected = 50;

  CMacroTable() = default;
  ~CMacroTable();

  // Releases the body list, the parameter list and the name, then deletes
  // the entry.
  void FreeItem(void* value) override;

  // AddIfAbsent keyed by the entry's name: false when a macro of that name
  // exists (the entry then stays the caller's).
  bool Add(CMacroEntry* entry) { return entry && AddIfAbsent(entry->m_name, entry); }
  CMacroEntry* FindMacro(const CWString& name) const {
    return static_cast<CMacroEntry*>(Find(name));
  }
  // Find, then RemoveValue (which frees the entry). False when absent.
  bool RemoveByName(const CWString& name);
  void Clear() { RemoveAll(); }
};
