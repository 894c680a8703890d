/*
 * Fills a local symbol table, turns it into rows and checks which symbols appear, how values read
 * and how clicks set the sort. One vector is sorted in place again after the clicks, so each
 * front-row check depends on the steps before it.
 */
#include <gtest/gtest.h>

#include "dlgsmith/shell/symbolrows.h"

using namespace dlg;

namespace {
// Copies UTF-16 units into chars one by one, which keeps only ASCII names intact.
std::string Names(const std::vector<SymbolRow>& rows) {
  std::string out;
  for (const SymbolRow& r : rows) out += std::string(r.name.begin(), r.name.end()) + " ";
  return out;
}
}  // namespace

TEST(SymbolsDialog, RowsValuesAndSorting) {
  SymbolTable table;
  table.AddResourceSymbol(u"IDD_MAIN", 5, false, 200, 1033);
  table.AddResourceSymbol(u"IDD_ABOUT", 5, false, 101, 1033);
  table.AddResourceSymbol(u"IDR_ZERO", 5, false, 0, 1033);  // gets a free value
  table.AddControlSymbol(u"IDC_OK", reinterpret_cast<const void*>(1), 1);
  std::vector<SymbolRow> rows = CollectSymbolRows(table);
  // RC_INVOKED has value 0; IDC_STATIC is −1 and read-only.
  std::string names = Names(rows);
  EXPECT_EQ(names.find("RC_INVOKED"), std::string::npos);
  EXPECT_NE(names.find("IDC_STATIC"), std::string::npos);
  EXPECT_NE(names.find("IDR_ZERO"), std::string::npos);
  EXPECT_EQ(SymbolValueText(-1), u"-1");
  // The low word decides: 0x1FFFF ends in FFFF and reads -1, while -2 prints unsigned as 2^32 - 2.
  EXPECT_EQ(SymbolValueText(0x1FFFF), u"-1");
  EXPECT_EQ(SymbolValueText(65534), u"65534");
  EXPECT_EQ(SymbolValueText(-2), u"4294967294");

  SymbolSort sort;
  EXPECT_FALSE(sort.Click(3));  // the file column does not sort
  ASSERT_TRUE(sort.Click(1));   // first click: descending
  SortSymbolRows(rows, sort);
  EXPECT_EQ(rows.front().name, u"IDC_STATIC");  // FFFFFFFF as unsigned
  ASSERT_TRUE(sort.Click(1));                    // again: ascending
  SortSymbolRows(rows, sort);
  // Ascending, the smallest value leads: the 1 of IDC_OK.
  EXPECT_EQ(rows.front().name, u"IDC_OK");
  ASSERT_TRUE(sort.Click(0));  // another column starts descending
  EXPECT_TRUE(sort.descending);
  SortSymbolRows(rows, sort);
  // Descending by name, IDR_ sorts ahead of IDD_ and IDC_.
  EXPECT_EQ(rows.front().name, u"IDR_ZERO");
  ASSERT_TRUE(sort.Click(2));
  SortSymbolRows(rows, sort);
  EXPECT_TRUE(rows.front().readOnly);
}
