#include "foundation/wstring.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/pool.h"
#include "port/port.h"

namespace {

// The one shared empty string of the program: never counted, never freed.
struct SharedEmpty {
  CWStringHeader header;
  char16_t text[2];
};
SharedEmpty g_sharedEmpty = {{-1, 0, 0}, {0, 0}};

char16_t* EmptyText() { return g_sharedEmpty.text; }

int32_t CapacityFor(int n) { return 32 * ((n + 1) / 32 + 1); }

// Bytes of a block with room for capacity characters (header included).
size_t BlockBytes(int32_t capacity) {
  return sizeof(CWStringHeader) + static_cast<size_t>(capacity) * sizeof(char16_t);
}

// A new block for n characters: count 1, length n, terminator at n.
char16_t* AllocBlock(int n) {
  if (n < 0) n = 0;
  int32_t capacity = CapacityFor(n);
  void* block = zt::PoolAlloc(BlockBytes(capacity));
  if (!block) return nullptr;
  CWStringHeader* h = static_cast<CWStringHeader*>(block);
  h->refs = 1;
  h->length = n;
  h->capacity = capacity;
  char16_t* text = reinterpret_cast<char16_t*>(h + 1);
  text[n] = 0;
  return text;
}

CWStringHeader* HeaderOf(char16_t* text) {
  return reinterpret_cast<CWStringHeader*>(reinterpret_cast<char*>(text) - sizeof(CWStringHeader));
}

// Drops one hold on a buffer; frees it when none is left.
void ReleaseBlock(char16_t* text) {
  if (text == EmptyText()) return;
  CWStringHeader* h = HeaderOf(text);
  if (--h->refs <= 0) zt::PoolFree(h, BlockBytes(h->capacity));
}

int TextLength(const char16_t* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}

bool InSet(char16_t c, const char16_t* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

const char16_t kBlanks[] = u" \r\n\t";

}  // namespace

bool CWString::IsSharedEmpty() const { return m_text == EmptyText(); }

CWString::CWString() noexcept : m_text(EmptyText()) {}

CWString::CWString(const char16_t* text) : m_text(EmptyText()) { AssignText(text); }

CWString::CWString(const CWString& other) noexcept : m_text(EmptyText()) { ShareFrom(other); }

CWString::CWString(CWString&& other) noexcept : m_text(other.m_text) { other.m_text = EmptyText(); }

CWString::~CWString() { ReleaseBlock(m_text); }

CWString& CWString::operator=(CWString&& other) noexcept {
  if (this != &other) {
    ReleaseBlock(m_text);
    m_text = other.m_text;
    other.m_text = EmptyText();
  }
  return *this;
}

// Called on an empty string: takes a hold on the other's buffer, or a copy
// of its text when that buffer is locked.
void CWString::ShareFrom(const CWString& other) {
  CWStringHeader* h = other.Header();
  if (h->length == 0) return;  // empty text: the shared empty string
  if (h->refs < 0) {
    AssignText(other.m_text);
    return;
  }
  ++h->refs;
  m_text = other.m_text;
}

CWString CWString::ConstructUnique(const char16_t* text) {
  CWString s;
  int n = TextLength(text);
  char16_t* buf = s.PrepareBuffer(n);
  if (buf && n) std::memcpy(buf, text, n * sizeof(char16_t));
  return s;
}

void CWString::Assign(const CWString& other) {
  if (m_text == other.m_text) return;
  if (other.Header()->length == 0) {
    Release();
    return;
  }
  if (other.Header()->refs < 0 || (!IsSharedEmpty() && Header()->refs < 0)) {
    // A locked buffer on either side: copy the text.
    AssignText(other.m_text);
    return;
  }
  ++other.Header()->refs;
  ReleaseBlock(m_text);
  m_text = other.m_text;
}

void CWString::AssignText(const char16_t* text) {
  int n = TextLength(text);
  if (n == 0) {
    Release();
    return;
  }
  // The text may lie inside our own buffer; PrepareBuffer keeps an own
  // buffer that is large enough, and memmove copes with the overlap. A new
  // buffer is only made after the old one is no longer ours, so keep a hold.
  char16_t* keep = m_text;
  bool inside = !IsSharedEmpty() && text >= m_text && text < m_text + Header()->capacity;
  if (inside) ++Header()->refs;
  char16_t* buf = PrepareBuffer(n);
  if (buf) std::memmove(buf, text, n * sizeof(char16_t));
  if (inside) ReleaseBlock(keep);
}

void CWString::AssignChar(char16_t c) {
  char16_t* buf = PrepareBuffer(1);
  if (buf) buf[0] = c;
}

bool CWString::AssignMultiByte(const char* text) {
  if (!text || !*text) {
    Release();
    return true;
  }
  try {
    std::u16string wide = port::FromSystemCodePage(std::string_view(text, std::strlen(text)));
    AssignText(wide.c_str());
    return GetLength() == static_cast<int>(wide.size());
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
}

void CWString::Release() {
  ReleaseBlock(m_text);
  m_text = EmptyText();
}

// Equals and EqualsChar are inline in the header: they run once or more per word.

int CWString::Find(const char16_t* sub, int start) const {
  if (!sub) return -1;
  int n = GetLength();
  if (start < 0 || start >= n) start = 0;
  int m = TextLength(sub);
  if (m == 0) return start;
  for (int i = start; i + m <= n; ++i) {
    if (m_text[i] == sub[0] && std::memcmp(m_text + i, sub, m * sizeof(char16_t)) == 0) return i;
  }
  return -1;
}

int CWString::FindChar(char16_t c, int start) const {
  int n = GetLength();
  if (start < 0 || start >= n) start = 0;
  for (int i = start; i < n; ++i)
    if (m_text[i] == c) return i;
  return -1;
}

int CWString::ReverseFind(char16_t c) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_text[i] == c) return i;
  return -1;
}

CWString CWString::Mid(int start, int count) const {
  int n = GetLength();
  if (start < 0) start = 0;
  if (start > n) start = n;
  if (count < 0 || count >= n) {
    // "To the end". The whole string is shared only when it really is the
    // whole string, that is when start is 0.
    if (start == 0) return *this;
    count = n - start;
  }
  if (count > n - start) count = n - start;
  if (start == 0 && count == n) return *this;
  return AllocCopy(count, m_text, start);
}

CWString CWString::MidToEnd(int start) const {
  int n = GetLength();
  if (start < 0) start = 0;
  if (start > n) start = n;
  return Mid(start, n - start);
}

CWString CWString::Left(int count) const {
  int n = GetLength();
  if (count >= n) return *this;
  if (count < 0) count = 0;
  return AllocCopy(count, m_text, 0);
}

CWString CWString::Right(int count) const {
  int n = GetLength();
  if (count >= n) return *this;
  if (count < 0) count = 0;
  return AllocCopy(count, m_text, n - count);
}

CWString CWString::AllocCopy(int count, const char16_t* source, int start) {
  CWString s;
  if (count <= 0 || !source) return s;
  char16_t* buf = AllocBlock(count);
  if (!buf) return s;
  std::memcpy(buf, source + start, count * sizeof(char16_t));
  s.m_text = buf;
  return s;
}

void CWString::AppendChars(int count, const char16_t* text) {
  if (count <= 0 || !text) return;
  int n = GetLength();
  if (MakeUnique() && !IsSharedEmpty() && n + count < Header()->capacity) {
    std::memmove(m_text + n, text, count * sizeof(char16_t));
    Header()->length = n + count;
    m_text[n + count] = 0;
    return;
  }
  char16_t* buf = AllocBlock(n + count);
  if (!buf) return;
  std::memcpy(buf, m_text, n * sizeof(char16_t));
  std::memcpy(buf + n, text, count * sizeof(char16_t));  // text may be our old buffer: still alive
  ReleaseBlock(m_text);
  m_text = buf;
}

void CWString::Append(const CWString& other) { AppendChars(other.GetLength(), other.m_text); }

void CWString::AppendText(const char16_t* text) { AppendChars(TextLength(text), text); }

void CWString::AppendChar(char16_t c) {
  // Fast path: an own buffer with room for one more character.
  if (!IsSharedEmpty()) {
    CWStringHeader* h = Header();
    if (h->refs <= 1 && h->length + 1 < h->capacity) {
      m_text[h->length++] = c;
      m_text[h->length] = 0;
      return;
    }
  }
  AppendChars(1, &c);
}

CWString CWString::Concat(const CWString& a, const CWString& b) {
  int na = a.GetLength(), nb = b.GetLength();
  CWString s;
  if (na + nb == 0) return s;
  char16_t* buf = AllocBlock(na + nb);
  if (!buf) return s;
  std::memcpy(buf, a.m_text, na * sizeof(char16_t));
  std::memcpy(buf + na, b.m_text, nb * sizeof(char16_t));
  s.m_text = buf;
  return s;
}

int CWString::Replace(char16_t oldChar, char16_t newChar) {
  if (FindChar(oldChar, 0) < 0 || oldChar == newChar) return 0;
  if (!MakeUnique()) return 0;
  int n = GetLength(), replaced = 0;
  for (int i = 0; i < n; ++i) {
    if (m_text[i] == oldChar) {
      m_text[i] = newChar;
      ++replaced;
    }
  }
  return replaced;
}

// After a trim: a buffer with 32 or more unused characters is moved into one
// sized for the new length.
void CWString::TrimFinish() {
  CWStringHeader* h = Header();
  if (h->capacity - h->length < 32) return;
  char16_t* buf = AllocBlock(h->length);
  if (!buf) return;
  std::memcpy(buf, m_text, h->length * sizeof(char16_t));
  ReleaseBlock(m_text);
  m_text = buf;
}

void CWString::TrimLeftSet(const char16_t* set) {
  if (!set) return;
  int n = GetLength(), k = 0;
  while (k < n && InSet(m_text[k], set)) ++k;
  if (k == 0 || !MakeUnique()) return;
  std::memmove(m_text, m_text + k, (n - k) * sizeof(char16_t));
  Header()->length = n - k;
  m_text[n - k] = 0;
  TrimFinish();
}

void CWString::TrimRightSet(const char16_t* set) {
  if (!set) return;
  int n = GetLength(), keep = n;
  while (keep > 0 && InSet(m_text[keep - 1], set)) --keep;
  if (keep == n || !MakeUnique()) return;
  Header()->length = keep;
  m_text[keep] = 0;
  TrimFinish();
}

void CWString::TrimLeft() { TrimLeftSet(kBlanks); }

void CWString::TrimRight() { TrimRightSet(kBlanks); }

void CWString::Trim() {
  TrimLeft();
  TrimRight();
}

void CWString::TrimRightChar(char16_t c) {
  const char16_t set[2] = {c, 0};
  TrimRightSet(set);
}

int CWString::ToMultiByte(char* buffer, bool* truncated) const {
  if (truncated) *truncated = false;
  if (!buffer) return 0;
  std::u16string_view text(m_text, GetLength());
  std::string bytes = port::ToSystemCodePage(text);
  const size_t room = kMultiByteBufferSize - 1;
  if (bytes.size() > room) {
    // The longest prefix of whole characters whose conversion fits. The
    // conversion of a prefix grows with the prefix, so search for it.
    size_t lo = 0, hi = text.size();
    std::string best;
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      size_t cut = mid;
      if (cut < text.size() && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF && cut > 0 &&
          text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;  // never split a surrogate pair
      std::string part = port::ToSystemCodePage(text.substr(0, cut));
      if (part.size() <= room) {
        if (part.size() >= best.size()) best = std::move(part);
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    bytes = std::move(best);
    if (truncated) *truncated = true;
  }
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = 0;
  return static_cast<int>(bytes.size());
}

char* CWString::ToMultiByteAlloc() const {
  std::string bytes;
  try {
    bytes = port::ToSystemCodePage(std::u16string_view(m_text, GetLength()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  char* out = static_cast<char*>(std::calloc(bytes.size() + 1, 1));
  if (!out) return nullptr;
  std::memcpy(out, bytes.data(), bytes.size());
  return out;
}

char16_t* CWString::PrepareBuffer(int n) {
  if (n < 0) n = 0;
  if (!IsSharedEmpty() && Header()->refs <= 1 && Header()->capacity > n) {
    // Own (or locked) buffer that is large enough: keep it.
    Header()->length = n;
    m_text[n] = 0;
    return m_text;
  }
  Release();
  char16_t* buf = AllocBlock(n);
  if (!buf) return nullptr;
  m_text = buf;
  return m_text;
}

void CWString::SetLength(int n) {
  if (IsSharedEmpty()) return;
  CWStringHeader* h = Header();
  if (n < 0) n = 0;
  if (n >= h->capacity) n = h->capacity - 1;
  h->length = n;
  m_text[n] = 0;
}

bool CWString::MakeUnique() {
  if (IsSharedEmpty()) return true;
  CWStringHeader* h = Header();
  if (h->refs < 2) return true;
  char16_t* buf = AllocBlock(h->length);
  if (!buf) return false;
  std::memcpy(buf, m_text, h->length * sizeof(char16_t));
  --h->refs;
  m_text = buf;
  return true;
}

void FormatHexByte(uint8_t byte, char16_t* out) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  out[0] = kDigits[byte >> 4];
  out[1] = kDigits[byte & 0x0F];
}
