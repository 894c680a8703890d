#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/propertyitem.h"
#include "dlgsmith/shell/propertyrows.h"

using namespace dlg;

namespace {

// Rows made from a compact description: "#Name" a category, "!Name" a link
// category, "-Name" a collapsed category, anything else a text row.
struct Sheet {
  std::deque<PropertyItem> items;
  std::vector<std::u16string> names;
  PropertyItem* Make(const std::string& description) {
    PropertyItem& item = items.emplace_back();
    std::string name = description;
    if (description[0] == '#' || description[0] == '!' || description[0] == '-') {
      name = description.substr(1);
      item.kind = kItemCategory | (description[0] == '-' ? 0 : kItemExpanded) | (description[0] == '!' ? kItemLink : 0);
    } else {
      item.kind = kItemText;
    }
    item.SetOwnedName(std::u16string(name.begin(), name.end()));
    return &item;
  }
};

std::string Names(const std::vector<PropertyItem*>& rows) {
  std::string out;
  for (PropertyItem* r : rows) {
    if (!out.empty()) out += ' ';
    for (const char16_t* p = r->name; *p; ++p) out += static_cast<char>(*p);
  }
  return out;
}

PropertyRows Fill(Sheet& sheet, const std::vector<std::string>& descriptions, bool sorted = true) {
  PropertyRows rows;
  rows.SetClientSize(200, 5 * PropertyRows::kRowHeight);
  rows.BeginUpdate();
  for (const std::string& s : descriptions) {
    if (sorted) rows.AddItem(sheet.Make(s));
    else rows.AppendItem(sheet.Make(s));
  }
  rows.EndUpdate();
  return rows;
}

}  // namespace

TEST(PropertyRows, AddItemSortsWithinTheLastCategoryOnly) {
  Sheet sheet;
  PropertyRows rows = Fill(sheet, {"#Style", "second", "first", "third", "#Font", "Zoom", "Alpha", "a"});
  EXPECT_EQ(Names(rows.Items()), "Style first second third Font Alpha Zoom a");
  Sheet other;
  PropertyRows appended = Fill(other, {"#Style", "second", "first"}, false);
  EXPECT_EQ(Names(appended.Items()), "Style second first");
}

TEST(PropertyRows, SearchFilter) {
  struct Case {
    std::string search;
    std::string shown;
  } cases[] = {
      {"", "General Caption ID Links"},  // a category without rows is left out
      {"I", "General ID Links"},         // case-sensitive part of the name
      {"i", "General Caption Links"},
      {"zzz", "Links"},                       // only categories marked as links
  };
  for (const Case& c : cases) {
    Sheet sheet;
    PropertyRows rows;
    rows.SetClientSize(200, 400);
    rows.BeginUpdate();
    for (const char* s : {"#General", "Caption", "ID", "#Help", "!Links"}) rows.AddItem(sheet.Make(s));
    rows.SetSearch(std::u16string(c.search.begin(), c.search.end()));
    rows.EndUpdate();
    EXPECT_EQ(Names(rows.ShownRows()), c.shown) << c.search;
  }
  PropertyRows empty;
  empty.SetClientSize(200, 100);
  empty.BeginUpdate();
  empty.EndUpdate();
  EXPECT_EQ(empty.ShownCount(), 0);
  EXPECT_EQ(empty.Current(), nullptr);
  EXPECT_EQ(empty.RowAt(5), nullptr);
}

// The rows of an editor that closes go with their items: a search typed or
// a refill afterwards (the items may be freed by then) brings none back,
// and the next fill keeps no current row of the old items.
TEST(PropertyRows, ClearForgetsTheItems) {
  Sheet sheet;
  PropertyRows rows = Fill(sheet, {"#General", "Caption", "ID"});
  rows.MoveDown();
  ASSERT_NE(rows.Current(), nullptr);
  rows.ClearRows();  // the shown rows only: the items stay for a rebuild
  EXPECT_EQ(Names(rows.Items()), "General Caption ID");
  rows.Clear();
  EXPECT_TRUE(rows.Items().empty());
  EXPECT_EQ(rows.Current(), nullptr);
  rows.SetSearch(u"I");
  rows.RebuildRows();
  EXPECT_EQ(rows.ShownCount(), 0);
  rows.BeginUpdate();
  rows.EndUpdate();
  EXPECT_EQ(rows.ShownCount(), 0);
  EXPECT_EQ(rows.Current(), nullptr);
}

TEST(PropertyRows, DividerLimitsAndRatio) {
  PropertyRows rows;
  rows.SetClientSize(215, 100);
  EXPECT_EQ(rows.Divider(), 115);  // (215 − 15) × 0.5 + 15
  struct Case {
    int x, divider;
  } cases[] = {{10, 40}, {39, 40}, {100, 100}, {190, 190}, {191, 190}, {5000, 190}};
  for (const Case& c : cases) {
    rows.DragDivider(c.x);
    EXPECT_EQ(rows.Divider(), c.divider) << c.x;
  }
  rows.DragDivider(65);
  rows.EndDividerDrag();
  EXPECT_DOUBLE_EQ(rows.Ratio(), 0.25);
  rows.SetClientSize(415, 100);
  EXPECT_EQ(rows.Divider(), 115);  // keeps its ratio after a resize
  EXPECT_TRUE(rows.NearDivider(112));
  EXPECT_TRUE(rows.NearDivider(118));
  EXPECT_FALSE(rows.NearDivider(119));
  EXPECT_FALSE(rows.NearDivider(111));
  // A grid made narrow pulls the divider in to width − 25 at its layout.
  rows.DragDivider(390);
  rows.EndDividerDrag();  // ratio 0.9375
  rows.SetClientSize(100, 100);
  EXPECT_EQ(rows.Divider(), 94);
  rows.Relayout(false);
  EXPECT_EQ(rows.Divider(), 75);
}

TEST(PropertyRows, KeysOverCollapsedCategories) {
  Sheet sheet;
  PropertyRows rows = Fill(sheet, {"#A", "a1", "a2", "-B", "b1", "b2", "#C", "c1"});
  EXPECT_EQ(Names(rows.ShownRows()), "A a1 a2 B C c1");
  auto current = [&] { return Names({rows.Current()}); };
  EXPECT_EQ(current(), "A");
  EXPECT_FALSE(rows.MoveUp());  // at the first row
  std::string path;
  while (rows.MoveDown()) path += current() + " ";
  EXPECT_EQ(path, "a1 a2 B C c1 ");  // down from collapsed B jumps to C
  EXPECT_FALSE(rows.MoveDown());   // at the last row
  path.clear();
  while (rows.MoveUp()) path += current() + " ";
  EXPECT_EQ(path, "C B a2 a1 A ");  // up onto collapsed B stops on it
  // Expanding B brings its rows back between B and C.
  rows.ToggleExpanded(rows.ShownRows()[3]);
  rows.Relayout(false);
  EXPECT_EQ(Names(rows.ShownRows()), "A a1 a2 B b1 b2 C c1");
}

TEST(PropertyRows, ScrollingAndHitTesting) {
  Sheet sheet;
  std::vector<std::string> descriptions = {"#Cat"};
  for (char c = 'a'; c <= 'l'; ++c) descriptions.push_back(std::string(1, c));
  PropertyRows rows = Fill(sheet, descriptions);  // 13 rows, 5 slots of 17 pixels
  EXPECT_EQ(rows.RowSlots(), 5);
  EXPECT_EQ(rows.ContentHeight(), 13 * 17);
  struct Case {
    int position, top;
  } cases[] = {{0, 0}, {6, 0}, {7, 1}, {17, 1}, {40, 2}, {41, 3}, {500, 8}};
  for (const Case& c : cases) {
    rows.ScrollTo(c.position);
    EXPECT_EQ(rows.TopRow(), c.top) << c.position;
  }
  EXPECT_EQ(rows.Position(), 13 * 17 - 5 * 17);  // clamped to the content
  rows.ScrollTo(17);
  int top = 0;
  EXPECT_EQ(Names({rows.RowAt(1, &top)}), "a");
  EXPECT_EQ(top, 1);
  EXPECT_EQ(Names({rows.RowAt(18, &top)}), "b");
  EXPECT_EQ(top, 18);
  EXPECT_EQ(rows.RowAt(0), nullptr);
  EXPECT_EQ(rows.RowAt(5 * 17 + 1), nullptr);  // below the slots
  // Moving past the last whole row scrolls it into view.
  rows.ScrollTo(0);
  for (int i = 0; i < 7; ++i) rows.MoveDown();
  EXPECT_EQ(Names({rows.Current()}), "g");
  EXPECT_EQ(rows.TopRow(), 3);
  EXPECT_EQ(rows.CurrentScreenIndex(), 4);
}

// The grid's scroll bar holds the position: the rows take it as it is
// (whole rows; past the last whole one at the end) and count the top row and
// the current row's screen line from it.
TEST(PropertyRows, FollowTheScrollBarsPosition) {
  Sheet sheet;
  std::vector<std::string> descriptions = {"#Cat"};
  for (char c = 'a'; c <= 'l'; ++c) descriptions.push_back(std::string(1, c));
  PropertyRows rows = Fill(sheet, descriptions);  // 13 rows, 5 slots
  rows.SetCurrent(rows.ShownRows()[9]);
  struct Case {
    int position, top, screen;
  } cases[] = {{51, 3, -1}, {136, 8, 1}, {153, 9, 0}, {-17, 0, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    rows.FollowScroll(c.position);
    EXPECT_EQ(rows.Position(), std::max(0, c.position));
    EXPECT_EQ(rows.TopRow(), c.top) << c.position;
    EXPECT_EQ(rows.CurrentScreenIndex(), c.screen) << c.position;
  }
}

TEST(PropertyRows, RefillKeepsTheCurrentRowOnItsScreenLine) {
  Sheet sheet;
  std::vector<PropertyItem*> made;
  PropertyRows rows;
  rows.SetClientSize(200, 5 * 17);
  rows.BeginUpdate();
  made.push_back(sheet.Make("#Cat"));
  for (char c = 'a'; c <= 'l'; ++c) made.push_back(sheet.Make(std::string(1, c)));
  for (PropertyItem* p : made) rows.AddItem(p);
  rows.EndUpdate();
  for (int i = 0; i < 9; ++i) rows.MoveDown();
  const int line = rows.CurrentScreenIndex();
  ASSERT_GE(line, 0);
  // The same items again, one more row at the top of the category.
  rows.BeginUpdate();
  for (PropertyItem* p : made) rows.AddItem(p);
  rows.AddItem(sheet.Make("0"));
  rows.EndUpdate();
  EXPECT_EQ(Names({rows.Current()}), "i");
  EXPECT_EQ(rows.CurrentScreenIndex(), line);
  // A refill without the current item starts at the first row.
  rows.BeginUpdate();
  rows.AddItem(made[0]);
  rows.AddItem(made[1]);
  rows.EndUpdate();
  EXPECT_EQ(Names({rows.Current()}), "Cat");
  EXPECT_EQ(rows.Position(), 0);
}

// An editor that makes its rows again after every edit (the dialog editor)
// keeps the row the user edited and the scroll position: the row of the
// same name in the same category (the n-th of that name) takes the old
// one's place, whether the old addresses are reused or not.
TEST(PropertyRows, RowsMadeAgainKeepTheRowAndTheScroll) {
  const std::vector<std::string> layout = {"#General", "a", "b", "c", "d", "e", "#Position", "a", "b", "c", "d",
                                           "x", "x", "y", "z"};  // 15 rows, 5 slots
  struct Case {
    int moves;          // Down presses from the top
    int scrollTo;       // then the scroll bar moved here (-1: left alone)
    std::string current;  // the row that is current
    int height = 5 * 17;  // the pane's client height
  } cases[] = {
      {9, -1, "c"},    // the second category's "c", not the first one's
      {12, -1, "x"},   // the second "x"
      {11, -1, "x"},   // the first "x"
      {14, -1, "z"},   // the last row
      {2, 153, "b"},   // the current row scrolled out of view below
      {0, -1, "General"},
      // A pane of 3.5 rows scrolled to its end: the last row shows whole,
      // the top row at 12 (the bar's whole-row position past the content).
      {14, 204, "z", 60},
      {13, 204, "y", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    std::deque<PropertyItem> items;  // made again in place, as the dialog editor does
    auto fill = [&](PropertyRows& rows) {
      rows.BeginUpdate();
      items.clear();
      for (const std::string& d : layout) {
        PropertyItem& item = items.emplace_back();
        const bool category = d[0] == '#';
        item.kind = category ? kItemCategory | kItemExpanded : kItemText;
        const std::string name = category ? d.substr(1) : d;
        item.SetOwnedName(std::u16string(name.begin(), name.end()));
      }
      for (PropertyItem& item : items) rows.AppendItem(&item);
      rows.EndUpdate();
    };
    PropertyRows rows;
    rows.SetClientSize(200, c.height);
    fill(rows);
    for (int i = 0; i < c.moves; ++i) rows.MoveDown();
    if (c.scrollTo >= 0) rows.FollowScroll(c.scrollTo);
    const int index = rows.CurrentShownIndex();
    const int line = rows.CurrentScreenIndex();
    const int position = rows.Position();
    const int top = rows.TopRow();
    if (c.scrollTo == 204) EXPECT_EQ(rows.TopRow(), 12);
    fill(rows);
    EXPECT_EQ(Names({rows.Current()}), c.current);
    EXPECT_EQ(rows.CurrentShownIndex(), index);
    EXPECT_EQ(rows.CurrentScreenIndex(), line);
    EXPECT_EQ(rows.Position(), position);
    EXPECT_EQ(rows.TopRow(), top);
  }
}

TEST(PropertyItems, ChoiceStepsAndValueTexts) {
  static const int32_t texts[] = {0, 1, 2};  // "Left", "Right", "Close"
  ChoiceTable table{3, texts, -1};
  PropertyItem item;
  item.kind = kItemChoice;
  item.handler.choices = &table;
  struct Case {
    int32_t value, next;
  } cases[] = {{2, 0}, {0, 1}, {-1, 0}};
  for (const Case& c : cases) {
    item.SetChoice(c.value);
    EXPECT_TRUE(PropertyRows::StepChoice(item));
    EXPECT_EQ(item.Choice(), c.next);
  }
  item.SetChoice(1);
  EXPECT_EQ(PropertyValueText(item), u"Right");
  item.SetChoice(-1);
  EXPECT_EQ(PropertyValueText(item), u"");  // no choice shows nothing
  item.kind |= kItemReadOnly;
  EXPECT_FALSE(PropertyRows::StepChoice(item));
  EXPECT_EQ(PropertyRows::DropDownHeight(12), 172);
  EXPECT_EQ(PropertyRows::DropDownHeight(3), 53);

  ChoiceValue plain(u"IDR_MENU"), marker(0), none;
  PropertyItem object;
  object.kind = kItemObjectList;
  object.SetObject(&plain);
  EXPECT_EQ(PropertyValueText(object), u"IDR_MENU");
  object.SetObject(&marker);
  EXPECT_EQ(PropertyValueText(object), u"No menu");
  object.SetObject(&none);
  EXPECT_EQ(PropertyValueText(object), u"");
  object.SetObject(nullptr);
  EXPECT_EQ(PropertyValueText(object), u"");
  // The value word holds a pointer whole in the 64-bit build.
  EXPECT_EQ(object.Object(), nullptr);
  object.SetObject(&plain);
  EXPECT_EQ(object.Object(), &plain);
}

namespace {

struct Editor : PropertyTarget {
  UndoRecorder recorder;
  UndoRecorder* PropertyUndo() override { return &recorder; }
};

uint32_t g_result = kPropAccepted;
int g_calls = 0;
uint32_t CountingHandler(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t serial) {
  ++g_calls;
  if (!(g_result & kPropAccepted)) {
    FreePropertyText(text);
    return g_result;
  }
  return OwnedStringHandler(item, text, length, target, serial) ? g_result : 0;
}

}  // namespace

TEST(PropertyItems, ApplyingEditsAndTheirUndoSteps) {
  struct Case {
    const char16_t* typed;
    uint32_t result;
    int calls;
    const char16_t* value;
    size_t undoSteps;
  } cases[] = {
      {u"IDD_MAIN", kPropAccepted, 0, u"IDD_MAIN", 0},             // equal text: no call
      {u"IDD_OTHER", kPropAccepted, 1, u"IDD_OTHER", 1},           // accepted: one step
      {u"IDD_QUIET", kPropAccepted | kPropNoUndo, 1, u"IDD_QUIET", 0},  // 3: no step
      {u"bad name", 0, 1, u"IDD_MAIN", 0},                        // refused: unchanged
  };
  for (const Case& c : cases) {
    Editor editor;
    PropertyItem item;
    InitStringPropertyItem(item, u"ID", u"The identifier");
    item.handler.change = CountingHandler;
    item.SetText(NewPropertyText(u"IDD_MAIN"));
    g_calls = 0;
    g_result = c.result;
    PropertyEditResult r = ApplyPropertyEdit(item, c.typed, &editor);
    EXPECT_EQ(g_calls, c.calls) << c.result;
    EXPECT_EQ(std::u16string(item.Text()), c.value);
    EXPECT_EQ(r.applied, c.value == std::u16string(c.typed) && c.calls == 1);
    EXPECT_EQ(editor.recorder.History().GetNames(true).size(), c.undoSteps);
    if (c.undoSteps) {
      EXPECT_EQ(editor.recorder.History().GetNames(true)[0], u"Property");
      g_result = kPropAccepted;
      editor.recorder.History().Undo(editor, 1);
      EXPECT_EQ(std::u16string(item.Text()), u"IDD_MAIN");
      editor.recorder.History().Redo(editor, 1);
      EXPECT_EQ(std::u16string(item.Text()), c.typed);
    }
  }
  // Rows that are not text or number rows, and read-only ones, apply nothing.
  PropertyItem choice;
  choice.kind = kItemChoice;
  EXPECT_FALSE(ApplyPropertyEdit(choice, u"x", nullptr).applied);
  PropertyItem locked;
  InitStringPropertyItem(locked, u"ID", nullptr);
  locked.kind |= kItemReadOnly;
  EXPECT_FALSE(ApplyPropertyEdit(locked, u"x", nullptr).applied);
  EXPECT_EQ(std::u16string(locked.Text()), u"");  // the shared empty text, never freed
}
