/*
 * Implements two owning lists on top of CLinkOper: the messages a tool collects, with a running
 * count of real errors, and extra message texts looked up by code. Items are stored as untyped
 * pointers, so each class frees its own kind in FreeItem, which the base reaches through a virtual
 * call.
 */
#include "foundation/errorlist.h"

#include <cstdlib>
#include <cstring>
#include <new>

// --- CErrorList ---------------------------------------------------------------

CErrorList::CErrorList(int32_t errorLimit, int32_t laterFirst, int32_t laterLast)
    : m_errorLimit(errorLimit), m_laterFirst(laterFirst), m_laterLast(laterLast) {}

// The base destructor would free the entries through the base hook; free
// them through ours first.
CErrorList::~CErrorList() { RemoveAll(); }

void CErrorList::FreeItem(void* item) { delete static_cast<CErrorEntry*>(item); }

CErrorEntry* CErrorList::AppendEntry(CErrorEntry* entry) {
  if (!entry) return nullptr;
  // Takes ownership at once: an entry that cannot be linked is deleted here, and the count stays
  // as it was.
  if (!CLinkOper::Append(entry)) {
    delete entry;
    return nullptr;
  }
  // With limit 165 and later errors 177 to 180, code 170 is stored but not counted, while 178 is
  // counted.
  if (IsErrorCode(entry->code)) ++m_errorCount;
  return entry;
}

CErrorEntry* CErrorList::Add(const CWString& text, int32_t code, int32_t fileIndex, int32_t line,
                             int32_t column) {
  return AppendEntry(new (std::nothrow) CErrorEntry(text, code, fileIndex, line, column));
}

CErrorEntry* CErrorList::AddEntry(const CErrorEntry& entry) {
  return AppendEntry(new (std::nothrow) CErrorEntry(entry));
}

CErrorEntry* CErrorList::AddCode(int32_t code) {
  return AppendEntry(new (std::nothrow) CErrorEntry(CWString(), code, 0, 0, 0));
}

void CErrorList::Reset() {
  RemoveAll();
  m_errorCount = 0;
}

// --- CErrorStringList ----------------------------------------------------------

namespace {

struct CErrorString {
  int32_t code;
  char* text;
};

}  // namespace

// Runs while this class's FreeItem is still in force; in the base destructor the override would no
// longer be reached.
CErrorStringList::~CErrorStringList() { RemoveAll(); }

void CErrorStringList::FreeItem(void* item) {
  CErrorString* s = static_cast<CErrorString*>(item);
  if (!s) return;
  std::free(s->text);
  delete s;
}

bool CErrorStringList::Add(int32_t code, const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (!copy) return false;
  std::memcpy(copy, text, n);
  CErrorString* s = new (std::nothrow) CErrorString{code, copy};
  if (!s) {
    std::free(copy);
    return false;
  }
  // Once the record holds the copy, FreeItem releases both.
  if (!CLinkOper::Append(s)) {
    FreeItem(s);
    return false;
  }
  return true;
}

const char* CErrorStringList::Find(int32_t code) const {
  for (CLinkNode* n = GetFirst(); n; n = n->next) {
    const CErrorString* s = static_cast<const CErrorString*>(n->item);
    if (s && s->code == code) return s->text;
  }
  return nullptr;
}
