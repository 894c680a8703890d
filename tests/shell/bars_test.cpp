// The frame's toolbar rules (drop side, insert index, user toolbar ids)
// and the personalised menus' filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "ide/framework/basiccommands.h"
#include "ide/framework/menubarmodel.h"
#include "ide/framework/toolbarmodel.h"

using namespace zfw;

TEST(ToolBarDrop, EdgesDockAndTheMiddleOrOutsideFloats) {
  Rect frame{0, 50, 800, 550};
  struct Case {
    int x, y;
    BarSide side;
  } cases[] = {
      {400, 55, BarSide::Top},       {400, 545, BarSide::Bottom},   {5, 300, BarSide::Left},
      {795, 300, BarSide::Right},    {400, 300, BarSide::Floating}, {-10, 300, BarSide::Floating},
      {400, 40, BarSide::Floating},  {800, 300, BarSide::Floating},  // right edge is outside
      {2, 52, BarSide::Top},                                         // corner tie: top first
      {5, 549, BarSide::Bottom},     {40, 300, BarSide::Left},      {41, 300, BarSide::Floating},
  };
  for (const Case& c : cases) EXPECT_EQ(DropSide(frame, c.x, c.y, 40), c.side) << c.x << "," << c.y;
}

TEST(ToolBarDrop, RowsAndAToolbarsHeightOfTheEdgesDock) {
  // The client area under a 20-pixel menu bar; a top row of toolbars 26
  // high and a left column; no rows at the bottom or on the right.
  const Rect client{0, 0, 800, 560};
  const Rect rows[4] = {{0, 0, 800, 52}, {}, {0, 52, 30, 520}, {}};
  const Rect none[4] = {};
  struct Case {
    int x, y;
    const Rect* rows;
    BarSide side;
  } cases[] = {
      {400, 45, rows, BarSide::Top},        // on the second line of the top row, 45 from the edge
      {400, 45, none, BarSide::Floating},   // the same place with no row there
      {400, -12, none, BarSide::Top},       // on the menu bar
      {400, 20, none, BarSide::Top},        {400, 27, none, BarSide::Floating},
      {400, 550, none, BarSide::Bottom},    {400, 575, none, BarSide::Bottom},  // on the status bar
      {25, 300, rows, BarSide::Left},       {50, 300, rows, BarSide::Floating},
      {785, 300, none, BarSide::Right},     {830, 300, none, BarSide::Floating},  // beyond the reach
      {400, 300, rows, BarSide::Floating},  {3, 3, none, BarSide::Top},            // a corner: top first
      {400, -40, none, BarSide::Floating},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BarDropSide(client, c.rows, c.x, c.y, 26), c.side) << c.x << "," << c.y;
  EXPECT_EQ(BarDropSide(Rect{}, none, 0, 0, 26), BarSide::Floating);  // no client area yet
}

TEST(ToolBarDrop, RowInsertIndexFollowsTheLines) {
  // Two lines of toolbars: A B on the first, C on the second.
  std::vector<Rect> r = {{0, 0, 100, 26}, {100, 0, 250, 26}, {0, 26, 120, 52}};
  struct Case {
    int x, y, index;
  } cases[] = {
      {10, 10, 0},  {90, 10, 1},   {120, 10, 1}, {240, 10, 2},  // halves of A and B
      {400, 10, 2},                                           // past B on the first line
      {10, 30, 2},  {110, 30, 3},  {500, 40, 3},              // on C's line
      {300, 80, 3},                                           // below every line
  };
  for (const Case& c : cases) EXPECT_EQ(RowInsertIndex(r, c.x, c.y, false), c.index) << c.x << "," << c.y;
  EXPECT_EQ(RowInsertIndex({}, 5, 5, false), 0);
  // A left column: toolbars one below the other, read from the top.
  std::vector<Rect> v = {{0, 0, 30, 100}, {0, 100, 30, 180}};
  EXPECT_EQ(RowInsertIndex(v, 10, 20, true), 0);
  EXPECT_EQ(RowInsertIndex(v, 10, 170, true), 2);
  EXPECT_EQ(RowInsertIndex(v, 10, 300, true), 2);
}

TEST(ToolBarDrop, InsertIndexByHalvesAndGaps) {
  // Three buttons of 20 with a separator gap after the second.
  std::vector<Rect> h = {{0, 0, 20, 22}, {20, 0, 40, 22}, {48, 0, 68, 22}};
  EXPECT_EQ(InsertIndexAt(h, 5, 10, false), 0);
  EXPECT_EQ(InsertIndexAt(h, 15, 10, false), 1);
  EXPECT_EQ(InsertIndexAt(h, 25, 10, false), 1);
  EXPECT_EQ(InsertIndexAt(h, 44, 10, false), 2);  // in the gap
  EXPECT_EQ(InsertIndexAt(h, 67, 10, false), 3);
  EXPECT_EQ(InsertIndexAt(h, 300, 10, false), 3);  // past the end
  EXPECT_EQ(InsertIndexAt({}, 3, 3, false), 0);    // an empty toolbar
  std::vector<Rect> v = {{0, 0, 22, 20}, {0, 20, 22, 40}};
  EXPECT_EQ(InsertIndexAt(v, 10, 25, true), 1);
  EXPECT_EQ(InsertIndexAt(v, 10, 35, true), 2);
}

TEST(ToolBarDrop, TenUserToolBarIdsThenNone) {
  std::vector<unsigned> taken;
  for (int i = 0; i < 10; ++i) {
    unsigned id = NextUserToolBarId(taken);
    EXPECT_EQ(id, kFirstUserToolBar + static_cast<unsigned>(i));
    taken.push_back(id);
  }
  EXPECT_EQ(NextUserToolBarId(taken), 0u);
  taken.erase(taken.begin() + 3);  // a deleted one is reused
  EXPECT_EQ(NextUserToolBarId(taken), kFirstUserToolBar + 3);
  EXPECT_EQ(NewUserToolBarTitle({}), u"自定义 1");
  EXPECT_EQ(NewUserToolBarTitle({u"自定义 1", u"自定义 3"}), u"自定义 2");
}

namespace {
MenuEntry C(int id) { return {MenuEntry::Command, id, {}}; }
MenuEntry S() { return {MenuEntry::Separator, 0, {}}; }
MenuEntry P(std::vector<MenuEntry> items) { return {MenuEntry::Popup, 0, std::move(items)}; }
}  // namespace

TEST(BasicCommands, FilterKeepsBasicAndUsedAndCollapsesSeparators) {
  BasicCommands b;
  b.SetBasic({1, 2, 5});
  // 1 - 3 - - 4 - 2 P(6) P(5) - 7
  std::vector<MenuEntry> menu = {C(1), S(), C(3), S(), S(), C(4), S(), C(2), P({C(6)}), P({S(), C(5)}), S(), C(7)};
  EXPECT_EQ(b.Filter(menu), (std::vector<size_t>{0, 1, 7, 9}));  // 1 - 2 P(5): one separator, none trailing
  EXPECT_TRUE(b.HidesSomething(menu));
  b.MarkUsed(3);
  b.MarkUsed(7);
  EXPECT_EQ(b.Filter(menu), (std::vector<size_t>{0, 1, 2, 3, 7, 9, 10, 11}));
  b.MarkUsed(6);
  b.MarkUsed(4);
  EXPECT_FALSE(b.HidesSomething(menu));  // nothing left out: no expand item
  // Off: everything shows, separators still never doubled or leading.
  BasicCommands off;
  off.enabled = false;
  std::vector<MenuEntry> m2 = {S(), C(8), S(), S(), C(9), S()};
  EXPECT_EQ(off.Filter(m2), (std::vector<size_t>{1, 2, 4}));
  EXPECT_FALSE(off.HidesSomething(m2));
  // A menu of nothing basic is empty; a popup hiding items counts.
  BasicCommands none;
  EXPECT_TRUE(none.Filter({C(8), S(), C(9)}).empty());
  none.SetBasic({5});
  EXPECT_TRUE(none.HidesSomething({P({C(5), C(6)})}));
}

TEST(BasicCommands, ZlideListHasTheSeventyTwoWithoutTheFirstLooks) {
  const std::vector<int>& ids = ZlideBasicCommands();
  EXPECT_EQ(ids.size(), 72u);
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (int look : {210, 211, 212}) EXPECT_EQ(std::count(ids.begin(), ids.end(), look), 0);
  for (int look : {213, 214, 215, 216, 217, 218}) EXPECT_EQ(std::count(ids.begin(), ids.end(), look), 1);
}

TEST(ShortMenus, AnAlwaysShownCommandStaysInTheCollapsedMenu) {
  // A window menu: cascade (not basic), a separator, the windows dialog.
  std::vector<MenuEntry> window = {{MenuEntry::Command, 146}, {MenuEntry::Command, 57650},
                                   {MenuEntry::Separator}, {MenuEntry::Command, 131}};
  BasicCommands b;
  b.SetBasic({146});
  EXPECT_EQ(b.Filter(window), (std::vector<size_t>{0}));
  b.SetAlwaysShown(131);
  EXPECT_EQ(b.Filter(window), (std::vector<size_t>{0, 2, 3}));
  EXPECT_TRUE(b.HidesSomething(window));  // 57650 is still behind the expand item
  b.ClearUsed();                           // forgetting the used commands keeps it
  EXPECT_TRUE(b.Shows(131));
}

TEST(MenuBarText, MnemonicsAndPlainTexts) {
  struct Case {
    const char16_t* text;
    char16_t mnemonic;
    const char16_t* plain;
  } cases[] = {
      {u"文件(&F)", u'F', u"文件(F)"},      {u"&edit", u'E', u"edit"},
      {u"A&&B", 0, u"A&B"},                 {u"A&&&x", u'X', u"A&x"},
      {u"窗口(&W)...\tCtrl+W", u'W', u"窗口(W)..."}, {u"帮助", 0, u"帮助"},
      {u"end&", 0, u"end"},                 {u"\tAlt+&Q", 0, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuMnemonic(c.text), c.mnemonic);
    EXPECT_EQ(MenuPlainText(c.text), c.plain);
  }
}

TEST(MenuBarKeyboard, AltSelectsArrowsMoveAndWrapEnterOpensEscLeaves) {
  MenuBarKeys k;
  k.SetItems({u"文件(&F)", u"编辑(&E)", u"帮助(&H)"});
  // Keys in Idle mode belong to the windows.
  EXPECT_FALSE(k.Key(kKeyLeft).consumed);
  MenuBarAction a = k.Toggle();
  EXPECT_EQ(a.kind, MenuBarAction::Select);
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(k.mode(), MenuBarKeys::Mode::Selected);
  EXPECT_EQ(k.Key(kKeyLeft).index, 2);  // wraps to the last
  EXPECT_EQ(k.Key(kKeyRight).index, 0);
  EXPECT_EQ(k.Key(kKeyRight).index, 1);
  a = k.Key(kKeyDown);
  EXPECT_EQ(a.kind, MenuBarAction::Open);
  EXPECT_EQ(a.index, 1);
  k.Opened(1);
  EXPECT_EQ(k.Neighbour(+1), 2);
  EXPECT_EQ(k.Neighbour(-1), 0);
  k.Closed(true);  // Esc in the popup: the item stays selected
  EXPECT_EQ(k.mode(), MenuBarKeys::Mode::Selected);
  EXPECT_EQ(k.current(), 1);
  // A letter opens its item; one no item has is eaten, as in a menu.
  a = k.Key('h', u'h');
  EXPECT_EQ(a.kind, MenuBarAction::Open);
  EXPECT_EQ(a.index, 2);
  a = k.Key('Q', u'q');
  EXPECT_TRUE(a.consumed);
  EXPECT_EQ(a.kind, MenuBarAction::None);
  EXPECT_EQ(k.Key(kKeyEscape).kind, MenuBarAction::Leave);
  EXPECT_EQ(k.mode(), MenuBarKeys::Mode::Idle);
  // Alt or F10 again leaves too; a closed popup after a command is Idle.
  k.Toggle();
  EXPECT_EQ(k.Toggle().kind, MenuBarAction::Leave);
  k.Opened(0);
  k.Closed(false);
  EXPECT_EQ(k.mode(), MenuBarKeys::Mode::Idle);
}

TEST(MenuBarKeyboard, AltLetterOpensOnlyAKnownMnemonic) {
  MenuBarKeys k;
  k.SetItems({u"文件(&F)", u"视图(&V)"});
  MenuBarAction a = k.AltLetter(u'v');
  EXPECT_TRUE(a.consumed);
  EXPECT_EQ(a.kind, MenuBarAction::Open);
  EXPECT_EQ(a.index, 1);
  EXPECT_FALSE(k.AltLetter(u'x').consumed);  // left to the system (a beep)
  MenuBarKeys empty;
  EXPECT_EQ(empty.Toggle().kind, MenuBarAction::Leave);  // nothing to select
  EXPECT_EQ(empty.Neighbour(1), -1);
}

TEST(MenuBarPointer, TheGuardHoldsUntilThePointerMoves) {
  StillPointerGuard g;
  EXPECT_FALSE(g.Holds(10, 10));  // not armed
  g.Arm(100, 200);
  EXPECT_TRUE(g.Holds(100, 200));
  EXPECT_TRUE(g.Holds(102, 198));  // a jitter is no move
  EXPECT_TRUE(g.Armed());
  EXPECT_FALSE(g.Holds(100, 210));  // moved: the menu acts again
  EXPECT_FALSE(g.Armed());
  EXPECT_FALSE(g.Holds(100, 200));  // back at the point: still free
}

TEST(MenuBarPopup, OpensAwayFromTheSideTheBarIsOn) {
  Rect item{100, 200, 160, 220};
  struct Case {
    BarSide side;
    int x, y;
    bool right, bottom, beside;
  } cases[] = {
      {BarSide::Top, 100, 220, false, false, false},    {BarSide::Floating, 100, 220, false, false, false},
      {BarSide::Bottom, 100, 200, false, true, false},  {BarSide::Left, 160, 200, false, false, true},
      {BarSide::Right, 100, 200, true, false, true},
  };
  for (const Case& c : cases) {
    MenuPopupPlace p = PlaceMenuPopup(c.side, item);
    EXPECT_EQ(p.x, c.x) << static_cast<int>(c.side);
    EXPECT_EQ(p.y, c.y) << static_cast<int>(c.side);
    EXPECT_EQ(p.alignRight, c.right) << static_cast<int>(c.side);
    EXPECT_EQ(p.alignBottom, c.bottom) << static_cast<int>(c.side);
    EXPECT_EQ(p.besideItem, c.beside) << static_cast<int>(c.side);
  }
}
