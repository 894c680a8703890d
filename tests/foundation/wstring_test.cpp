/*
 * Checks a reference-counted UTF-16 string whose characters follow a header with count, length and
 * capacity. Many tests compare text pointers and reference counts as well as contents, because
 * sharing a buffer and detaching from it before a write are part of the tested behaviour. Beyond
 * that they cover the growth of buffers, index arguments outside the text, trimming, direct buffer
 * access and conversion to and from the system code page.
 */
#include "foundation/wstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "port/port.h"

namespace {

// Copies by stored length, so a wrong length shows up in a comparison even if the characters are
// right.
std::u16string Str(const CWString& s) { return std::u16string(s.GetText(), s.GetLength()); }

// Steps back from the first character by the size of the header. The result is writable, which one
// test uses to set the reference count by hand. It has to be fetched again after anything that may
// replace the buffer.
CWStringHeader* HeaderOf(const CWString& s) {
  return reinterpret_cast<CWStringHeader*>(
      const_cast<char*>(reinterpret_cast<const char*>(s.GetText())) - sizeof(CWStringHeader));
}

TEST(WString, HeaderStandsBeforeTheCharacters) {
  CWString s(u"abc");
  CWStringHeader* h = HeaderOf(s);
  EXPECT_EQ(1, h->refs);
  EXPECT_EQ(3, h->length);
  // Capacity counts character units and goes in steps of 32, so even three characters get 32.
  EXPECT_EQ(32, h->capacity);
  // A terminating zero follows the characters and isn't part of the length.
  EXPECT_EQ(0, s.GetText()[3]);
}

TEST(WString, CapacityRule) {
  struct Case { int length; int capacity; };
  // The rows sit on both sides of each step. They all fit the smallest multiple of 32 that is
  // greater than the length plus one: 30 gives 31 and stays at 32, while 31 gives 32 and goes to
  // 64.
  const Case cases[] = {{1, 32}, {30, 32}, {31, 64}, {62, 64}, {63, 96}, {100, 128}};
  for (const Case& c : cases) {
    std::u16string text(c.length, u'x');
    CWString s(text.c_str());
    EXPECT_EQ(c.length, s.GetLength());
    EXPECT_EQ(c.capacity, s.GetCapacity()) << "length " << c.length;
  }
  // In contrast to an ordinary empty string, this one gets its own writable buffer with a count of
  // 1.
  CWString unique = CWString::ConstructUnique(nullptr);
  EXPECT_EQ(0, unique.GetLength());
  EXPECT_EQ(32, unique.GetCapacity());
  EXPECT_EQ(1, unique.GetRefCount());
}

TEST(WString, EmptyStringsShareTheStaticEmpty) {
  CWString a, b(u""), c(nullptr);
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(a.GetText(), c.GetText());
  // A count of -1 marks a buffer that takes no part in counting. The capacity of 0 means that it
  // has no room to write in.
  EXPECT_EQ(-1, a.GetRefCount());
  EXPECT_EQ(0, a.GetCapacity());
  CWString d(u"text");
  d.AssignText(u"");
  EXPECT_EQ(a.GetText(), d.GetText());
  d.AssignText(u"x");
  d.AssignText(nullptr);
  EXPECT_EQ(a.GetText(), d.GetText());
  // A copy of an own empty buffer is the shared empty string, not a second
  // hold on a buffer that the other string may write.
  CWString unique = CWString::ConstructUnique(u"");
  CWString copy(unique);
  EXPECT_EQ(a.GetText(), copy.GetText());
  // Writes into the string's own buffer; had the copy shared it, the copy would change too.
  unique.AppendChar(u'z');
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(WString, CopyOnWrite) {
  CWString first(u"hello");
  CWString second(first);
  EXPECT_EQ(first.GetText(), second.GetText());
  EXPECT_EQ(2, first.GetRefCount());
  // The append moves `second` to a new buffer and gives up its hold on the old one, so both counts
  // end at 1.
  second.AppendText(u" world");
  EXPECT_EQ(u"hello", Str(first));
  EXPECT_EQ(u"hello world", Str(second));
  EXPECT_EQ(1, first.GetRefCount());
  EXPECT_EQ(1, second.GetRefCount());

  // Every modifying operation detaches a shared buffer first.
  struct Op { const char* name; void (*apply)(CWString&); const char16_t* result; };
  // The common input has blanks at both ends, a slash and the letter a, so that each operation
  // really has something to change.
  const Op ops[] = {
      {"Replace", [](CWString& s) { s.Replace(u'a', u'b'); }, u"  bb/c\t"},
      {"Slashes", [](CWString& s) { s.SlashesToBackslashes(); }, u"  aa\\c\t"},
      {"Trim", [](CWString& s) { s.Trim(); }, u"aa/c"},
      {"TrimLeft", [](CWString& s) { s.TrimLeft(); }, u"aa/c\t"},
      {"TrimRightChar", [](CWString& s) { s.TrimRightChar(u'\t'); }, u"  aa/c"},
      {"AppendChar", [](CWString& s) { s.AppendChar(u'!'); }, u"  aa/c\t!"},
  };
  for (const Op& op : ops) {
    CWString a(u"  aa/c\t");
    CWString b(a);
    op.apply(b);
    EXPECT_EQ(u"  aa/c\t", Str(a)) << op.name;
    EXPECT_EQ(op.result, Str(b)) << op.name;
    // A count of 1 shows that `b` has let go of the shared buffer, beyond the contents being
    // right.
    EXPECT_EQ(1, a.GetRefCount()) << op.name;
  }
}

TEST(WString, AssignSharesAndReleases) {
  CWString a(u"one"), b(u"two");
  b = a;
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(2, a.GetRefCount());
  b = b;  // same buffer: nothing changes
  EXPECT_EQ(2, a.GetRefCount());
  b.Release();
  EXPECT_EQ(1, a.GetRefCount());
  EXPECT_TRUE(b.IsEmpty());
  b.AssignChar(u'Q');
  EXPECT_TRUE(b.EqualsChar(u'Q'));
  // True only if the character is the whole string, not just its first one.
  EXPECT_FALSE(a.EqualsChar(u'o'));
  // Text that lies inside the string's own buffer.
  CWString c(u"abcdef");
  // The source overlaps the destination, so the text must be read before its buffer is overwritten
  // or given up.
  c.AssignText(c.GetText() + 2);
  EXPECT_EQ(u"cdef", Str(c));
}

TEST(WString, LockedBufferIsCopiedNotShared) {
  CWString locked(u"locked");
  // Sets by hand the same mark that the static empty string carries. Such a buffer can't be
  // counted, so a copy has to duplicate the characters.
  HeaderOf(locked)->refs = -1;
  CWString copy(locked);
  EXPECT_NE(locked.GetText(), copy.GetText());
  EXPECT_EQ(u"locked", Str(copy));
  EXPECT_EQ(1, copy.GetRefCount());
  CWString assigned(u"x");
  assigned = locked;
  EXPECT_NE(locked.GetText(), assigned.GetText());
  EXPECT_EQ(u"locked", Str(assigned));
  // A locked target takes a copy too, the source stays unshared.
  CWString source(u"source");
  locked = source;
  EXPECT_EQ(u"source", Str(locked));
  EXPECT_NE(source.GetText(), locked.GetText());
  // The characters were copied into the locked string, so the source gains no second holder.
  EXPECT_EQ(1, source.GetRefCount());
  HeaderOf(locked)->refs = 1;  // hand it back to ordinary counting
}

TEST(WString, Equality) {
  CWString a(u"abc");
  EXPECT_TRUE(a.Equals(CWString(u"abc")));
  EXPECT_FALSE(a.Equals(CWString(u"abd")));
  EXPECT_FALSE(a.Equals(CWString(u"ab")));
  EXPECT_TRUE(a.Equals(u"abc"));
  EXPECT_FALSE(a.Equals(u"abcd"));
  EXPECT_FALSE(a.Equals(u"ab"));
  // A null pointer counts as empty text.
  EXPECT_TRUE(CWString().Equals(nullptr));
  // Units compare as unsigned 16-bit values, surrogates included.
  const char16_t hi[] = {0xD83D, 0xDE00, 0};
  const char16_t other[] = {0xD83D, 0xDE01, 0};
  // The first units are equal and only the second ones differ, so the comparison must go through
  // the whole pair.
  EXPECT_FALSE(CWString(hi).Equals(CWString(other)));
  EXPECT_TRUE(CWString(u"x").EqualsChar(u'x'));
  EXPECT_FALSE(CWString(u"xx").EqualsChar(u'x'));
  // The terminating zero isn't a character of the string.
  EXPECT_FALSE(CWString().EqualsChar(0));
}

TEST(WString, Search) {
  CWString abc(u"abcabc");
  struct Case { const char16_t* sub; int start; int expected; };
  // A start below 0 or not below the length searches from index 0: with six characters, starts 6,
  // 9 and -4 all do so. An empty search text is found at the start itself.
  const Case finds[] = {{u"b", 0, 1}, {u"b", 2, 4}, {u"b", 9, 1}, {u"b", -4, 1},
                        {u"ca", 0, 2}, {u"abcd", 0, -1}, {u"c", 6, 2}, {u"", 3, 3}};
  for (const Case& c : finds) EXPECT_EQ(c.expected, abc.Find(c.sub, c.start)) << c.start;
  EXPECT_EQ(1, CWString(u"abc").Find(u"b", 9));
  EXPECT_EQ(-1, CWString().Find(u"b", 0));
  EXPECT_EQ(5, abc.FindChar(u'c', 3));
  EXPECT_EQ(-1, abc.FindChar(u'z', 0));
  // FindChar treats a start outside the text in the same way.
  EXPECT_EQ(2, abc.FindChar(u'c', 100));
  EXPECT_EQ(4, abc.ReverseFind(u'b'));
  EXPECT_EQ(-1, abc.ReverseFind(u'z'));
}

TEST(WString, Substrings) {
  CWString s(u"abcdef");
  struct Case { int start; int count; const char16_t* text; bool shares; };
  // A count of -1, or one too large, reaches to the end. A negative start becomes 0 without
  // shortening the count, so -3 with 2 gives `ab`. A start past the end gives an empty string. The
  // buffer is shared only if the result is the whole text; any real part is a new copy.
  const Case cases[] = {
      {2, 100, u"cdef", false}, {0, 6, u"abcdef", true}, {2, 6, u"cdef", false},
      {4, 5, u"ef", false},     {0, -1, u"abcdef", true}, {3, -1, u"def", false},
      {-3, 2, u"ab", false},    {10, 2, u"", false},      {1, 0, u"", false},
      {0, 5, u"abcde", false},
  };
  for (const Case& c : cases) {
    CWString m = s.Mid(c.start, c.count);
    EXPECT_EQ(c.text, Str(m)) << c.start << "," << c.count;
    EXPECT_EQ(c.shares, m.GetText() == s.GetText()) << c.start << "," << c.count;
  }
  EXPECT_EQ(u"def", Str(s.MidToEnd(3)));
  EXPECT_EQ(s.GetText(), s.MidToEnd(-2).GetText());
  EXPECT_TRUE(s.MidToEnd(9).IsEmpty());

  CWString abc(u"abc");
  EXPECT_EQ(abc.GetText(), abc.Left(10).GetText());
  EXPECT_EQ(abc.GetText(), abc.Right(3).GetText());
  EXPECT_EQ(u"ab", Str(abc.Left(2)));
  EXPECT_EQ(u"bc", Str(abc.Right(2)));
  EXPECT_TRUE(abc.Left(0).IsEmpty());
  EXPECT_EQ(1, CWString::AllocCopy(2, u"xyz", 1).GetRefCount());
  // The arguments are count, source and start: two characters from index 1 of `xyz`.
  EXPECT_EQ(u"yz", Str(CWString::AllocCopy(2, u"xyz", 1)));
  // A count of 0 allocates nothing and gives the shared empty string.
  EXPECT_EQ(CWString().GetText(), CWString::AllocCopy(0, u"xyz", 1).GetText());
}

TEST(WString, Append) {
  CWString s;
  s.AppendChars(0, u"ignored");
  EXPECT_TRUE(s.IsEmpty());
  std::u16string expected;
  // A hundred single appends cross the buffer steps at 32, 64 and 96, and the text must survive
  // each move.
  for (int i = 0; i < 100; ++i) {
    char16_t c = static_cast<char16_t>(u'a' + i % 26);
    s.AppendChar(c);
    expected += c;
    ASSERT_EQ(expected, Str(s));
    // The capacity must stay above the length to leave room for the terminating zero.
    ASSERT_GT(s.GetCapacity(), s.GetLength());
  }
  // In place while there is room, a new buffer when not.
  CWString t(u"0123456789");  // capacity 32
  const char16_t* before = t.GetText();
  t.AppendText(u"0123456789012345678");  // 29 characters: fits
  EXPECT_EQ(before, t.GetText());
  t.AppendText(u"012");  // 32 characters: needs a new buffer
  EXPECT_EQ(32, t.GetLength());
  EXPECT_EQ(64, t.GetCapacity());
  // Appending a string to itself.
  CWString self(u"ab");
  // Source and target are the same buffer, which may be replaced while it is being read. The text
  // doubles each time, from 2 to 4 to 8 characters.
  self.Append(self);
  self += self;
  EXPECT_EQ(u"abababab", Str(self));
  EXPECT_EQ(u"abcd", Str(CWString::Concat(CWString(u"ab"), CWString(u"cd"))));
  EXPECT_EQ(u"ab", Str(CWString(u"ab") + CWString()));
  EXPECT_TRUE(CWString::Concat(CWString(), CWString()).IsEmpty());
}

TEST(WString, Trim) {
  struct Case { const char16_t* in; const char16_t* left; const char16_t* right; const char16_t* both; };
  const Case cases[] = {
      {u" \t a b \r\n", u"a b \r\n", u" \t a b", u"a b"},
      {u"ab", u"ab", u"ab", u"ab"},
      {u" \r\n\t", u"", u"", u""},
  };
  // Three separate copies, since each trim changes its string. Space, tab, CR and LF are trimmed,
  // and blanks between the letters stay.
  for (const Case& c : cases) {
    CWString l(c.in), r(c.in), b(c.in);
    l.TrimLeft();
    r.TrimRight();
    b.Trim();
    EXPECT_EQ(c.left, Str(l));
    EXPECT_EQ(c.right, Str(r));
    EXPECT_EQ(c.both, Str(b));
  }
  CWString sets(u"xxabcyy");
  sets.TrimLeftSet(u"x");
  // The argument is a set of characters, not a suffix: from `abcyy` both y and then c are removed,
  // until b stops it.
  sets.TrimRightSet(u"cy");
  EXPECT_EQ(u"ab", Str(sets));
  CWString semi(u"a;;");
  semi.TrimRightChar(u';');
  EXPECT_EQ(u"a", Str(semi));
  // A string trimmed far below its capacity moves into a smaller buffer.
  CWString big((std::u16string(38, u' ') + u"ab").c_str());
  EXPECT_EQ(64, big.GetCapacity());
  big.TrimLeft();
  EXPECT_EQ(u"ab", Str(big));
  EXPECT_EQ(32, big.GetCapacity());
  CWString small(u"ab   ");
  small.TrimRight();
  EXPECT_EQ(32, small.GetCapacity());
}

TEST(WString, Replace) {
  CWString s(u"a/b/c");
  // The result is the number of characters replaced, so the repeated search below gives 0.
  EXPECT_EQ(2, s.SlashesToBackslashes());
  EXPECT_EQ(u"a\\b\\c", Str(s));
  EXPECT_EQ(0, s.Replace(u'/', u'x'));
}

TEST(WString, PrepareBuffer) {
  CWString s(u"abc");
  CWString shared(s);
  char16_t* buf = s.PrepareBuffer(4);
  ASSERT_NE(nullptr, buf);
  EXPECT_NE(shared.GetText(), buf);  // a shared buffer is never written
  // The size is in bytes, 8 for four units. PrepareBuffer has already set the length to 4, which
  // is why the text can be read back without SetLength.
  std::memcpy(buf, u"wxyz", 8);
  EXPECT_EQ(u"wxyz", Str(s));
  EXPECT_EQ(u"abc", Str(shared));
  const char16_t* own = s.GetText();
  buf = s.PrepareBuffer(10);  // own and large enough: kept
  EXPECT_EQ(own, buf);
  std::memcpy(buf, u"12", 4);
  // The length was 10 after PrepareBuffer, but only two units were written; SetLength cuts the
  // string to those.
  s.SetLength(2);
  EXPECT_EQ(u"12", Str(s));
  ASSERT_NE(nullptr, s.PrepareBuffer(32));  // capacity 32 is not greater than 32
  EXPECT_EQ(64, s.GetCapacity());
  EXPECT_EQ(32, s.GetLength());
}

// Conversions against the port layer's codec (itself tested against iconv).
TEST(WString, MultiByteConversions) {
  const std::string gbk = "\xD6\xD0\xCE\xC4 abc";  // 中文 abc
  CWString s;
  ASSERT_TRUE(s.AssignMultiByte(gbk.c_str()));
  EXPECT_EQ(port::FromSystemCodePage(gbk), Str(s));
  // Compared with fixed characters as well, so the check doesn't rest on the port codec alone.
  EXPECT_EQ(u"\u4E2D\u6587 abc", Str(s));
  char buf[CWString::kMultiByteBufferSize];
  // Starts as true, so the check below passes only if the call itself writes false.
  bool truncated = true;
  EXPECT_EQ(static_cast<int>(gbk.size()), s.ToMultiByte(buf, &truncated));
  EXPECT_FALSE(truncated);
  EXPECT_EQ(gbk, std::string(buf));
  char* all = s.ToMultiByteAlloc();
  ASSERT_NE(nullptr, all);
  EXPECT_EQ(gbk, std::string(all));
  // The caller owns the result and must give it back with free, not with delete.
  std::free(all);
  s.AssignMultiByte(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(WString, ToMultiByteCutsAtCharacterBoundaries) {
  struct Case { std::u16string text; int bytes; bool truncated; };
  // The buffer has room for 255 bytes and a terminator. A two-byte character is never split: 127
  // of them fill 254 bytes, and the one left over stays unused. With one single-byte character in
  // front, 1 + 254 fills all 255.
  const Case cases[] = {
      {std::u16string(255, u'a'), 255, false},
      {std::u16string(256, u'a'), 255, true},
      {std::u16string(300, u'\u4E2D'), 254, true},          // two bytes each
      {u"a" + std::u16string(300, u'\u4E2D'), 255, true},  // 1 + 127 * 2
      {u"ab" + std::u16string(300, u'\u4E2D'), 254, true},  // 2 + 126 * 2
  };
  for (const Case& c : cases) {
    CWString s(c.text.c_str());
    char buf[CWString::kMultiByteBufferSize + 16];
    // Fills the buffer and 16 extra bytes with a known value, so that a write past the allowed
    // size can be seen.
    std::memset(buf, 0x55, sizeof buf);
    bool truncated = false;
    int n = s.ToMultiByte(buf, &truncated);
    EXPECT_EQ(c.bytes, n);
    EXPECT_EQ(c.truncated, truncated);
    EXPECT_EQ(0, buf[n]);
    EXPECT_EQ(0x55, buf[CWString::kMultiByteBufferSize]);  // nothing beyond 256 bytes
    std::string full = port::ToSystemCodePage(c.text);
    // What was kept must be an unchanged prefix of the full conversion.
    EXPECT_EQ(full.substr(0, n), std::string(buf, n));
    // The allocating form is sized by the conversion, not by the length.
    char* all = s.ToMultiByteAlloc();
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(full, std::string(all));
    std::free(all);
  }
}

TEST(WString, FormatHexByte) {
  struct Case { uint8_t byte; const char16_t* digits; };
  const Case cases[] = {{0x00, u"00"}, {0x09, u"09"}, {0x0A, u"0A"}, {0xA0, u"A0"}, {0xFF, u"FF"}, {0x5C, u"5C"}};
  for (const Case& c : cases) {
    // The third unit is a guard: exactly two digits are written, in upper case with a leading
    // zero, and no terminator follows.
    char16_t out[3] = {0, 0, u'#'};
    FormatHexByte(c.byte, out);
    EXPECT_EQ(c.digits, std::u16string(out, 2));
    EXPECT_EQ(u'#', out[2]);
  }
}

}  // namespace
