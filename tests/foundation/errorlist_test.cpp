/*
 * Checks a list of numbered error entries and a small lookup of extra texts by code. Adding stores
 * an entry whatever its code, while a separate error count grows just for codes inside the ranges
 * given to the constructor. The list has one cursor, which adding moves to the new entry, so a
 * walk has to begin with MoveFirst and go on until IsEnd. Entry texts are shared by reference
 * count, which the tests read to see who still holds a text.
 */
#include "foundation/errorlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LimitCase {
  int limit;
  std::vector<int> codes;
  int entries;
  int errors;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in LimitCase's
// namespace; without it a failing case is printed as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << "limit " << c.limit << ", " << c.codes.size() << " codes"; }

class ErrorListCounting : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ErrorListCounting, CountsCodesInTheProgramsErrorRange) {
  const LimitCase& c = GetParam();
  CErrorList list(c.limit);
  for (int code : c.codes) ASSERT_NE(nullptr, list.Add(CWString(u"t"), code, 0, 1, 1));
  EXPECT_EQ(c.entries, list.GetCount());
  EXPECT_EQ(c.errors, list.GetErrorCount());
}

// Repeated codes are not merged: 2, 2, 2 makes three entries and three errors. Under the
// assembler's limit 1, 0 and -5 are stored but not counted, so the range has a lower end too.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorListCounting,
    ::testing::Values(LimitCase{kZmlErrorLimit, {1, 2, 173, 174, 210}, 5, 2},
                      LimitCase{kZasmErrorLimit, {165, 166}, 2, 1},
                      LimitCase{kZasmErrorLimit, {1, 0, -5, 168, 176}, 5, 0},
                      LimitCase{kZmlErrorLimit, {2, 2, 2}, 3, 3}));

TEST(ErrorList, LaterErrorsAfterTheWarnings) {
  // The assembler's errors numbered after its warnings count; the warnings
  // between do not.
  CErrorList list(kZasmErrorLimit, kZasmLaterErrorsFirst, kZasmLaterErrorsLast);
  // 176 and 181 lie just outside the second range, 177 and 180 just inside, so moving either end
  // by one changes the total.
  for (int code : {165, 166, 168, 176, 177, 179, 180, 181, 9999})
    ASSERT_NE(nullptr, list.Add(CWString(u"t"), code, 0, 1, 1));
  EXPECT_EQ(4, list.GetErrorCount());  // 165, 177, 179, 180
}

TEST(ErrorList, EntriesKeepOrderAndFields) {
  CErrorList list(kZmlErrorLimit);
  CWString token(u"name");
  CErrorEntry* a = list.Add(token, 210, 1, 3, 5);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, list.GetCurrent());  // the cursor moves to the new entry
  EXPECT_EQ(2, token.GetRefCount());  // the entry shares the text
  CErrorEntry* b = list.AddCode(209);
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(b->text.IsEmpty());
  EXPECT_EQ(0, b->fileIndex);
  EXPECT_EQ(0, b->line);
  EXPECT_EQ(0, b->column);
  list.Add(CWString(u"c:\\x.zmp"), 188, -1, -1, -1);

  std::vector<int> order;
  for (list.MoveFirst(); !list.IsEnd(); list.MoveNext()) order.push_back(list.GetCurrent()->code);
  EXPECT_EQ((std::vector<int>{210, 209, 188}), order);
  list.MoveFirst();
  CErrorEntry* first = list.GetCurrent();
  EXPECT_TRUE(first->text.Equals(u"name"));
  EXPECT_EQ(1, first->fileIndex);
  EXPECT_EQ(3, first->line);
  EXPECT_EQ(5, first->column);
  EXPECT_FALSE(first->HasSecondPosition());
}

TEST(ErrorList, SecondPositionAndPreparedEntries) {
  CErrorList list(kZasmErrorLimit);
  CErrorEntry* e = list.Add(CWString(u"f"), 31, 0, 9, 2);
  ASSERT_NE(nullptr, e);
  e->SetSecondPosition(1, 4, 7);
  EXPECT_TRUE(e->HasSecondPosition());

  CErrorEntry prepared(CWString(u"g"), 64, 2, 10, 1);
  prepared.SetSecondPosition(0, 3, 3);
  CErrorEntry* copy = list.AddEntry(prepared);
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(&prepared, copy);
  EXPECT_EQ(64, copy->code);
  EXPECT_TRUE(copy->text.Equals(u"g"));
  // Two holders: the prepared entry and its copy in the list share one text.
  EXPECT_EQ(2, prepared.text.GetRefCount());
  EXPECT_EQ(0, copy->secondFileIndex);
  EXPECT_EQ(3, copy->secondLine);
  EXPECT_EQ(3, copy->secondColumn);
  EXPECT_EQ(2, list.GetErrorCount());
}

TEST(ErrorList, ResetEmptiesListAndCount) {
  CErrorList list(kZmlErrorLimit);
  CWString token(u"shared text");
  list.Add(token, 5, 0, 1, 1);
  list.AddCode(6);
  list.Reset();
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(0, list.GetErrorCount());
  EXPECT_EQ(1, token.GetRefCount());  // the entry's hold was released
  EXPECT_EQ(nullptr, list.MoveFirst());
  list.AddCode(180);
  // The limit outlives Reset: 7 counts as an error and 180 does not, though both are stored.
  list.AddCode(7);
  EXPECT_EQ(2, list.GetCount());
  EXPECT_EQ(1, list.GetErrorCount());
  list.MoveFirst();
  EXPECT_EQ(180, list.GetCurrent()->code);
}

TEST(ErrorStringList, LooksUpExtraTexts) {
  CErrorStringList extra;
  EXPECT_EQ(346, extra.GetBaseCode());
  EXPECT_EQ(nullptr, extra.Find(400));
  // A writable array, so that its first byte can be changed after Add; Find still giving the old
  // bytes proves the copy.
  char text[] = "\xb4\xed\xce\xf3";  // GBK bytes, copied by the list
  ASSERT_TRUE(extra.Add(400, text));
  ASSERT_TRUE(extra.Add(401, "second"));
  // A second text for a code is accepted, but Find goes on giving the first.
  ASSERT_TRUE(extra.Add(400, "shadowed"));
  text[0] = 'x';
  EXPECT_STREQ("\xb4\xed\xce\xf3", extra.Find(400));
  EXPECT_STREQ("second", extra.Find(401));
  EXPECT_EQ(nullptr, extra.Find(402));
}

}  // namespace
