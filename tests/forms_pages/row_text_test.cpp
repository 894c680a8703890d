// Typed and chosen texts as row values, as the grid window hands them over.
#include "ide/designer/properties/row_text.h"

#include "tests/forms_pages/pages_support.h"

namespace pagetest {
namespace {

// Just the value's type is set; the cases below show that this is enough for ParseRowText to
// choose how it reads a text.
PropItem RowOf(ValueType type) {
  PropItem r;
  r.value.type = type;
  return r;
}

TEST(RowText, TextsAsValuesOfTheRowsType) {
  // The number is compared just where ok is true, so the 0 in the refused rows means nothing.
  // Yes/no rows give 1 or 0 in the same field. A colour is typed red first but stored with red in
  // the lowest byte: 123456 is red 12, green 34, blue 56 and becomes 0x563412.
  struct Case {
    ValueType type;
    const char* text;
    bool ok;
    int32_t number;
  } cases[] = {
      {ValueType::kInt, "0", true, 0},
      {ValueType::kInt, "120", true, 120},
      {ValueType::kInt, "-1", true, -1},
      {ValueType::kInt, "2147483647", true, INT32_MAX},
      {ValueType::kInt, "-2147483648", true, INT32_MIN},
      {ValueType::kInt, "2147483648", false, 0},
      {ValueType::kInt, "-2147483649", false, 0},
      {ValueType::kInt, "99999999999999999999", false, 0},
      {ValueType::kInt, "", false, 0},
      {ValueType::kInt, "-", false, 0},
      {ValueType::kInt, " 5", false, 0},
      {ValueType::kInt, "5 ", false, 0},
      {ValueType::kInt, "+5", false, 0},
      {ValueType::kInt, "1e3", false, 0},
      {ValueType::kInt, "0x10", false, 0},
      {ValueType::kBool, "是", true, 1},
      {ValueType::kBool, "否", true, 0},
      {ValueType::kBool, "True", false, 0},
      {ValueType::kBool, "", false, 0},
      {ValueType::kColour, "FF0000", true, 0x0000FF},
      {ValueType::kColour, "00ff80", true, 0x80FF00},
      {ValueType::kColour, "123456", true, 0x563412},
      {ValueType::kColour, "12345", false, 0},
      {ValueType::kColour, "1234567", false, 0},
      {ValueType::kColour, "GG0000", false, 0},
      {ValueType::kColour, "0x1234", false, 0},
  };
  for (const Case& c : cases) {
    PropItem row = RowOf(c.type);
    // No case asks for a text row, so this value differs from every expected type, and a refused
    // parse that wrote a type or text into it shows in the else branch.
    PropValue out = PropValue::Text(u"untouched");
    EXPECT_EQ(c.ok, ParseRowText(row, W(c.text), out)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.type, out.type) << c.text;
      EXPECT_EQ(c.number, out.number) << c.text;
    } else {
      EXPECT_EQ(ValueType::kText, out.type) << c.text;
      EXPECT_EQ(u"untouched", out.text) << c.text;
    }
  }
}

// The same texts are judged otherwise in rows of other types: an empty text is refused by a number
// row, and "-5" would become a number there, while here both are kept as typed.
TEST(RowText, TextRowsTakeAnyText) {
  for (const char* t : {"", "按钮 1", "-5", "是"}) {
    PropItem row = RowOf(ValueType::kText);
    PropValue out;
    ASSERT_TRUE(ParseRowText(row, W(t), out)) << t;
    EXPECT_EQ(ValueType::kText, out.type);
    EXPECT_EQ(W(t), out.text);
  }
}

// What every page shows for a row reads back as the same value: a row left
// as it is, handed back by the grid window, changes nothing.
TEST(RowText, EveryShownValueReadsBackAsItself) {
  for (int k = 0; k < kPageTypeCount; ++k) {
    // A fresh control for each kind, so the values read back are those its page shows before any
    // edit.
    NewControl c(kPageTypes[k]);
    Pane pane;
    pane.ShowControlProperties(c.Object());
    for (auto& g : pane.m_propertyGrid.groups)
      for (auto& r : g->children) {
        // Colour rows are left out, so this test says nothing about reading back a shown colour.
        if (r->isGroup || r->value.type == ValueType::kColour) continue;
        PropValue back;
        ASSERT_TRUE(ParseRowText(*r, ValueText(*r), back)) << kPageTypes[k] << " " << U8(r->name);
        EXPECT_EQ(r->value.type, back.type);
        EXPECT_EQ(r->value.number, back.number) << U8(r->name);
        EXPECT_EQ(r->value.text, back.text) << U8(r->name);
      }
  }
}

}  // namespace
}  // namespace pagetest
