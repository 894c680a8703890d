/*
 * Checks the text rules of a numeric edit field and the size line for a new bitmap: which text may
 * be typed, how a finished entry is brought into its range, and how the sides and depth give a
 * size on disk.
 */
#include <gtest/gtest.h>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/shell/numberfield.h"

using namespace dlg;

TEST(NumberField, TakesDigitsOnly) {
  struct Case {
    const char16_t* text;
    bool taken;
  } cases[] = {{u"42", true}, {u"", true}, {u"-1", false}, {u"12a", false}, {u"1 2", false}, {u"\uFF11", false}};
  for (const Case& c : cases) EXPECT_EQ(IsNumberFieldText(c.text), c.taken);
}

TEST(NumberField, SettlesIntoItsRange) {
  struct Case {
    const char16_t* text;
    const char16_t* settled;  // null: left as typed
  } cases[] = {
      {u"0", u"1"},         {u"20000", u"10000"}, {u"", u"1"},     {u"5", nullptr},
      {u"10000", nullptr},  {u"1", nullptr},      {u"0007", nullptr},
      {u"99999999999999999999", u"10000"},  // far past any int
  };
  // Both ends belong to the range, so 1 and 10000 stay as typed. Empty text may be typed, but
  // settles to 1.
  for (const Case& c : cases) {
    std::optional<std::u16string> r = SettleNumberField(c.text, 1, 10000);
    if (c.settled) {
      ASSERT_TRUE(r.has_value()) << static_cast<int>(c.text[0]);
      EXPECT_EQ(*r, c.settled);
    } else {
      EXPECT_FALSE(r.has_value());
    }
  }
}

TEST(NumberField, NewBitmapSizeOnDisk) {
  // A zero side gives empty text. Rows pad to four bytes: 30 bytes become 32, and 33 bits need 5
  // bytes, so 8.
  EXPECT_EQ(NewBitmapSizeText(0, 10, 3), u"");
  EXPECT_EQ(NewBitmapSizeText(10, 0, 3), u"");
  // 24-bit, 10 pixels: rows of 32 bytes; 54 bytes of headers.
  EXPECT_EQ(NewBitmapSizeText(10, 10, 3), u"Size on disk: " + FormatByteSize(32 * 10 + 54));
  // 1-bit, 33 pixels: rows of 8 bytes; two palette entries.
  EXPECT_EQ(NewBitmapSizeText(33, 2, 0), u"Size on disk: " + FormatByteSize(8 * 2 + 62));
  EXPECT_EQ(ClampBitmapSide(0), 1);
  EXPECT_EQ(ClampBitmapSide(-5), 1);
  EXPECT_EQ(ClampBitmapSide(20000), 10000);
  EXPECT_EQ(ClampBitmapSide(640), 640);
}
