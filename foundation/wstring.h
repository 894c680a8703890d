// CWString: the text type of the whole tool chain (tokens, names, paths,
// messages, keywords).
//
// A reference-counted, copy-on-write UTF-16 string held as one pointer to
// its NUL-terminated characters. The 12 bytes before the characters are a
// header of three signed 32-bit integers: reference count, length
// (characters, terminator not counted) and capacity (characters the block
// has room for, terminator included). A block made for n characters has
// capacity 32 * ((n + 1) / 32 + 1), so there is always room for the text,
// the terminator and at least one spare character.
//
// Every empty string points at one static shared empty string (count -1,
// length 0, capacity 0) that is never counted and never freed. A count of
// -1 on any other buffer marks a locked buffer: it is never shared, a copy
// of it takes its text into a buffer of its own.
//
// The reference count is NOT atomic. A string (and every copy sharing its
// buffer) must stay on one thread at a time; the tools are single-threaded,
// and the IDE's debug thread must not share strings with the UI thread
// without copying the text (AssignText of GetText()).
#pragma once

#include <cstdint>
#include <cstring>

// The header in front of the characters of every buffer.
struct CWStringHeader {
  int32_t refs;
  int32_t length;
  int32_t capacity;
};
static_assert(sizeof(CWStringHeader) == 12, "the string header is three 32-bit integers");

class CWString {
 public:
  // Size of the caller buffer that ToMultiByte fills.
  static constexpr int kMultiByteBufferSize = 256;

  // The shared empty string.
  CWString() noexcept;
  // ConstructFromText: NULL or empty text gives the shared empty string,
  // anything else a new own buffer holding a copy.
  CWString(const char16_t* text);
  // CopyConstruct: shares the other's buffer (count + 1); a locked buffer
  // is copied instead.
  CWString(const CWString& other) noexcept;
  CWString(CWString&& other) noexcept;
  ~CWString();

  CWString& operator=(const CWString& other) { Assign(other); return *this; }
  CWString& operator=(CWString&& other) noexcept;
  CWString& operator=(const char16_t* text) { AssignText(text); return *this; }
  CWString& operator+=(const CWString& other) { Append(other); return *this; }
  CWString& operator+=(const char16_t* text) { AppendText(text); return *this; }
  CWString& operator+=(char16_t c) { AppendChar(c); return *this; }

  // --- Construction and assignment ---------------------------------------
  static CWString ConstructFromText(const char16_t* text) { return CWString(text); }
  // Always allocates an own buffer, also for NULL or empty text (length 0,
  // capacity 32).
  static CWString ConstructUnique(const char16_t* text);
  // Shares the other's buffer (count + 1) and then releases the old one;
  // safe when both already share one buffer. When either buffer is locked
  // the text is copied into an own buffer instead.
  void Assign(const CWString& other);
  // NULL or empty text releases to the shared empty string; otherwise the
  // text is copied into an own, unshared buffer.
  void AssignText(const char16_t* text);
  void AssignChar(char16_t c);
  // Converts NUL-terminated text from the system code page (port layer) and
  // assigns it. False, with the string left empty, when memory runs out.
  bool AssignMultiByte(const char* text);
  // Drops this string's hold on its buffer; afterwards the string is empty.
  void Release();

  // --- Queries --------------------------------------------------------------
  const char16_t* GetText() const { return m_text; }
  int GetLength() const { return Header()->length; }
  bool IsEmpty() const { return Header()->length == 0; }
  // No range check.
  char16_t GetAt(int index) const { return m_text[index]; }
  int GetRefCount() const { return Header()->refs; }
  int GetCapacity() const { return Header()->capacity; }
  // Same UTF-16 units, compared as unsigned 16-bit values.
  bool Equals(const CWString& other) const;
  bool Equals(const char16_t* text) const;
  // True when the string is exactly that one character.
  bool EqualsChar(char16_t c) const;

  // --- Search (character positions, -1 when absent) -------------------------
  // A start below 0 or at or beyond the length is taken as 0.
  int Find(const char16_t* sub, int start = 0) const;
  int Find(const CWString& sub, int start = 0) const { return Find(sub.GetText(), start); }
  int FindChar(char16_t c, int start = 0) const;
  int ReverseFind(char16_t c) const;

  // --- Substrings -------------------------------------------------------------
  // A result that is the whole string shares the buffer; any other result is
  // a new buffer (AllocCopy).
  // start is clamped to 0..length; a count below 0 or above the length means
  // "to the end"; the whole buffer is shared only when start is 0.
  CWString Mid(int start, int count) const;
  CWString MidToEnd(int start) const;
  CWString Left(int count) const;
  CWString Right(int count) const;
  // count characters of source from start in a new buffer; count 0 gives the
  // shared empty string.
  static CWString AllocCopy(int count, const char16_t* source, int start);

  // --- Modification (a shared buffer is detached first) ---------------------
  void AppendChars(int count, const char16_t* text);
  void Append(const CWString& other);
  void AppendText(const char16_t* text);
  void AppendChar(char16_t c);
  static CWString Concat(const CWString& a, const CWString& b);
  // Replaces every occurrence; answers how many were replaced.
  int Replace(char16_t oldChar, char16_t newChar);
  int SlashesToBackslashes() { return Replace(u'/', u'\\'); }
  // Remove leading / trailing characters found in the NUL-terminated set.
  void TrimLeftSet(const char16_t* set);
  void TrimRightSet(const char16_t* set);
  // Blank set: space, CR, LF, tab.
  void TrimLeft();
  void TrimRight();
  void Trim();
  void TrimRightChar(char16_t c);

  // --- Conversion to the system code page ----------------------------------
  // Converts into a caller buffer of kMultiByteBufferSize bytes. Text that
  // does not fit is cut at a character boundary so that it and the
  // terminator fit; *truncated (when given) tells whether that happened.
  // Answers the byte count written (terminator not counted). Callers with
  // paths or other unbounded text use ToMultiByteAlloc.
  int ToMultiByte(char* buffer, bool* truncated = nullptr) const;
  // The whole conversion in a new zero-terminated buffer sized by the
  // conversion; NULL when out of memory. Free it with free().
  char* ToMultiByteAlloc() const;

  // --- Buffer management ----------------------------------------------------
  // Gives the string an own buffer with room for n characters without keeping
  // the text (length n, terminator at n, characters undefined). Answers the
  // characters to fill, or NULL (string left empty) when out of memory. Use
  // SetLength afterwards when fewer than n characters were written.
  char16_t* PrepareBuffer(int n);
  // Sets the length of an own buffer (n below its capacity) and writes the
  // terminator.
  void SetLength(int n);
  // Detach: a shared buffer (count 2 or more) is copied into an own one.
  // False only when that copy cannot be allocated (the buffer stays shared).
  bool MakeUnique();

 private:
  CWStringHeader* Header() const {
    return reinterpret_cast<CWStringHeader*>(reinterpret_cast<char*>(m_text) - sizeof(CWStringHeader));
  }
  bool IsSharedEmpty() const;
  void ShareFrom(const CWString& other);
  void TrimFinish();

  char16_t* m_text;
};

static_assert(sizeof(CWString) == sizeof(void*), "a CWString is exactly one pointer");

inline bool CWString::Equals(const CWString& other) const {
  if (m_text == other.m_text) return true;
  const int n = GetLength();
  if (n != other.GetLength()) return false;
  // Words and delimiters are short: a loop beats the call into memcmp.
  if (n <= 8) {
    for (int i = 0; i < n; ++i)
      if (m_text[i] != other.m_text[i]) return false;
    return true;
  }
  return std::memcmp(m_text, other.m_text, n * sizeof(char16_t)) == 0;
}

inline bool CWString::Equals(const char16_t* text) const {
  const int n = GetLength();
  if (!text) return n == 0;
  for (int i = 0; i < n; ++i)
    if (text[i] != m_text[i]) return false;  // also stops at text's terminator
  return text[n] == 0;
}

inline bool CWString::EqualsChar(char16_t c) const { return GetLength() == 1 && m_text[0] == c; }

inline bool operator==(const CWString& a, const CWString& b) { return a.Equals(b); }
inline bool operator!=(const CWString& a, const CWString& b) { return !a.Equals(b); }
inline CWString operator+(const CWString& a, const CWString& b) { return CWString::Concat(a, b); }

// Writes the two upper-case hexadecimal digits of a byte (high digit first)
// to out[0] and out[1]; no terminator.
void FormatHexByte(uint8_t byte, char16_t* out);
