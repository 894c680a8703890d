// The docking layout tree: layout arithmetic, showing and hiding, drops and
// the layout file, against a placer that only records window positions.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "dlgsmith/shell/docklayout.h"

using namespace dlg;

namespace dlg {
// Tests the tree of docked panels through DockLayout's public calls, with plain numbers standing
// for windows. A Fixture builds or loads a tree, LayoutAll gives it a size, and showing, hiding,
// dragging or dropping then changes it; each change reaches FakePlacer as window moves, whose
// recorded rectangles the tests compare. The last tests cover the layout file: capture, writing,
// parsing and the fallback to the default. Coordinates are edges, and neighbours are 3 pixels
// apart for the splitter between them. The printer for LayoutRect sits in that type's namespace so
// that GoogleTest finds it.
void PrintTo(const LayoutRect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
}  // namespace dlg

namespace {

// Stands in for the window system. It keeps the last rectangle and the last shown state of each
// window, so a hidden window still has the rectangle it had before.
struct FakePlacer : LayoutPlacer {
  std::map<LayoutWindow, LayoutRect> rects;
  std::map<LayoutWindow, bool> shown;
  int splitters = 0;
  // Splitter handles count up from 1000, apart from the small numbers used for the document and
  // the plain test leaves, and from 4242, which serves as an unknown handle.
  intptr_t nextSplitter = 1000;
  void MoveWindow(LayoutWindow w, int x, int y, int width, int height) override {
    rects[w] = LayoutRect{x, y, x + width, y + height};
  }
  void ShowWindow(LayoutWindow w, bool show) override { shown[w] = show; }
  LayoutWindow CreateSplitter(bool) override {
    ++splitters;
    return reinterpret_cast<LayoutWindow>(nextSplitter++);
  }
  // Creating counts up and destroying counts down, so the counter gives the splitters now alive
  // and not the number ever made.
  void DestroySplitter(LayoutWindow) override { --splitters; }
};

// The number only has to identify a window. It is never used as an address.
LayoutWindow Win(intptr_t n) { return reinterpret_cast<LayoutWindow>(n); }
const LayoutWindow kDoc = Win(1);

struct Fixture {
  FakePlacer placer;
  // The layout keeps a pointer to the placer, so the placer must be declared first: members are
  // built in this order and destroyed in reverse, which leaves the placer alive for as long as the
  // layout.
  DockLayout layout{&placer};
  Fixture() {
    layout.SetDocumentWindow(kDoc);
    for (int32_t id : DockLayout::kPanelOrder) layout.SetPanelWindow(id, Win(id));
  }
  // An id of 0 means the document window. Looking up a window that was never moved adds an empty
  // rectangle to the map and does not fail, so a forgotten layout shows up as zeros.
  LayoutRect R(int32_t id) { return placer.rects[id ? Win(id) : kDoc]; }
  // A root [column(Resources, Properties), document area], laid out in w x h.
  DockSplitNode* Column(int res, int props, int colWidth, int w, int h) {
    // The flag tells the direction of a split: false puts children side by side, true stacks them.
    auto* root = new DockSplitNode(&layout, false);
    auto* column = new DockSplitNode(&layout, true);
    column->width = colWidth;
    layout.AddLeaf(Win(kPanelResources), 0, colWidth, res, kPanelResources, column);
    layout.AddLeaf(Win(kPanelProperties), 0, colWidth, props, kPanelProperties, column);
    layout.AddChild(column, root);
    // The document leaf is added with size 0, since it takes whatever width the column and the
    // splitter leave over.
    layout.AddLeaf(kDoc, kLeafDocumentArea, 0, 0, 0, root);
    layout.AddChild(root, layout.Top());
    layout.LayoutAll(0, 0, w, h);
    return column;
  }
  // Every visible leaf's window must sit where the leaf says.
  void ExpectWindowsMatchTree() {
    for (int32_t id : DockLayout::kPanelOrder) {
      DockLeafNode* leaf = layout.PanelLeaf(id);
      // Hidden panels are skipped, because their windows keep the last rectangle they were given.
      if (!leaf || !leaf->IsVisible()) continue;
      EXPECT_EQ(R(id), (LayoutRect{leaf->x, leaf->y, leaf->x + leaf->width, leaf->y + leaf->height})) << id;
    }
  }
};

}  // namespace

TEST(DockLayout, DefaultLayoutAbsorbsResizeInDocumentArea) {
  Fixture f;
  LayoutRect main = f.layout.BuildDefault(1600, 1200);
  // The main window takes half the screen each way, centred: 1600 / 4 = 400 and 1200 / 4 = 300 are
  // the margins.
  EXPECT_EQ(main, (LayoutRect{400, 300, 1200, 900}));
  f.layout.LayoutAll(0, 0, 1000, 700);
  // The column's 497 extra pixels: 249 to the first panel, 248 to the second.
  EXPECT_EQ(f.R(kPanelResources), (LayoutRect{0, 0, 200, 349}));
  EXPECT_EQ(f.R(kPanelProperties), (LayoutRect{0, 352, 200, 700}));
  EXPECT_EQ(f.R(0), (LayoutRect{203, 0, 1000, 700}));
  EXPECT_FALSE(f.layout.PanelLeaf(kPanelToolbox)->IsVisible());
  EXPECT_FALSE(f.layout.PanelLeaf(kPanelElements)->IsVisible());
  // All of the 300 extra pixels go to the document. The column keeps its 200, unlike in a split
  // without a document area, where the children share a change.
  f.layout.LayoutAll(0, 0, 1300, 700);
  EXPECT_EQ(f.R(kPanelResources).Width(), 200);
  EXPECT_EQ(f.R(0), (LayoutRect{203, 0, 1300, 700}));
  EXPECT_EQ(f.placer.splitters, 2);  // one in the root, one in the left column
}

TEST(DockLayout, EvenShareOfNegativeChange) {
  Fixture f;
  auto* root = new DockSplitNode(&f.layout, false);
  for (int i = 0; i < 3; ++i) f.layout.AddLeaf(Win(10 + i), 0, 100, 50, 0, root);
  f.layout.AddChild(root, f.layout.Top());
  f.layout.LayoutAll(0, 0, 306, 50);  // stored extent 306: no change
  // The change is -7 over three leaves. It does not divide evenly, so the first leaf gives 3 and
  // the others 2 each: 97, 98 and 98, which with two splitters make 299 again.
  f.layout.LayoutAll(0, 0, 299, 50);
  EXPECT_EQ(f.placer.rects[Win(10)].Width(), 97);
  EXPECT_EQ(f.placer.rects[Win(11)].Width(), 98);
  EXPECT_EQ(f.placer.rects[Win(12)].Width(), 98);
  EXPECT_EQ(f.placer.rects[Win(12)].left, 97 + 3 + 98 + 3);
}

TEST(DockLayout, HideAndShowInColumn) {
  Fixture f;
  // The height fits the stored sizes exactly, 300 + 3 + 200 = 503, so the first layout changes
  // nothing and later differences come from hiding and showing alone.
  DockSplitNode* column = f.Column(300, 200, 150, 800, 503);
  DockLeafNode* props = f.layout.PanelLeaf(kPanelProperties);
  EXPECT_EQ(f.R(kPanelResources).Height(), 300);
  ASSERT_TRUE(f.layout.ShowLayoutLeaf(props, false));
  // The remaining panel gains the 200 of the hidden one and the 3 of the splitter, which is no
  // longer needed. The hidden leaf keeps its own 200 for its return.
  EXPECT_EQ(f.R(kPanelResources).Height(), 503);
  EXPECT_EQ(column->splitters.size(), 0u);
  EXPECT_FALSE(f.placer.shown[Win(kPanelProperties)]);
  ASSERT_TRUE(f.layout.ShowLayoutLeaf(props, true));
  EXPECT_EQ(f.R(kPanelResources).Height(), 300);
  EXPECT_EQ(f.R(kPanelProperties), (LayoutRect{0, 303, 150, 503}));
  EXPECT_TRUE(f.layout.ShowLayoutLeaf(props, true));  // already shown
  f.ExpectWindowsMatchTree();
  // Showing again at a larger stored size takes at most half the column.
  f.layout.ShowLayoutLeaf(props, false);
  props->height = 400;
  f.layout.ShowLayoutLeaf(props, true);
  // Half of 503 is 251 after rounding down. With the splitter that makes 254 pixels taken from the
  // other panel.
  EXPECT_EQ(f.R(kPanelProperties).Height(), 251);
  EXPECT_EQ(f.R(kPanelResources).Height(), 503 - 254);
}

TEST(DockLayout, SplitterDragMovesNeighboursWithinLimits) {
  Fixture f;
  DockSplitNode* column = f.Column(300, 200, 150, 800, 503);
  ASSERT_EQ(column->splitters.size(), 1u);
  LayoutWindow bar = column->splitters[0];
  // The cases build on each other: 300 + 50 = 350, then 350 - 100 = 250. The last two ask for too
  // much and stop where one panel is down to 50: 500 - 50 = 450, and then 50 itself.
  struct Case { int delta; int resources; } cases[] = {{50, 350}, {-100, 250}, {1000, 450}, {-1000, 50}};
  for (const Case& c : cases) {
    ASSERT_TRUE(f.layout.MoveSplitter(bar, c.delta));
    EXPECT_EQ(f.R(kPanelResources).Height(), c.resources) << c.delta;
    EXPECT_EQ(f.R(kPanelResources).Height() + 3 + f.R(kPanelProperties).Height(), 503);
    EXPECT_EQ(f.placer.rects[bar].top, f.R(kPanelResources).bottom);
  }
  // A handle that belongs to no splitter is refused, and nothing moves.
  EXPECT_FALSE(f.layout.MoveSplitter(reinterpret_cast<LayoutWindow>(intptr_t{4242}), 5));
  // A neighbour of 120 pixels lets the bar move at most 70 toward it; one
  // of 80 pixels at most 30.
  int lowest = 0, highest = 0;
  ASSERT_TRUE(f.layout.MoveSplitter(bar, 120 - f.R(kPanelResources).Height()));
  ASSERT_EQ(f.R(kPanelResources).Height(), 120);
  ASSERT_TRUE(f.layout.SplitterRange(bar, &lowest, &highest));
  EXPECT_EQ(lowest, -70);
  // With 120 above the bar, 503 - 123 = 380 remain below it. That panel may shrink to 50, so the
  // bar can go down by 330.
  EXPECT_EQ(highest, 503 - 123 - 50);
  ASSERT_TRUE(f.layout.MoveSplitter(bar, f.R(kPanelProperties).Height() - 80));
  ASSERT_EQ(f.R(kPanelProperties).Height(), 80);
  ASSERT_TRUE(f.layout.SplitterRange(bar, &lowest, &highest));
  EXPECT_EQ(highest, 30);
  EXPECT_FALSE(f.layout.SplitterRange(reinterpret_cast<LayoutWindow>(intptr_t{4242}), &lowest, &highest));
}

TEST(DockLayout, HidingLastLeafClosesColumn) {
  Fixture f;
  DockSplitNode* root = f.Column(300, 200, 150, 800, 503);
  (void)root;
  f.layout.ShowLayoutLeaf(f.layout.PanelLeaf(kPanelProperties), false);
  f.layout.ShowLayoutLeaf(f.layout.PanelLeaf(kPanelResources), false);
  // With both panels hidden the column itself closes, and the splitter next to it goes too, so the
  // document starts at 0 and not at 3.
  EXPECT_EQ(f.R(0), (LayoutRect{0, 0, 800, 503}));
  EXPECT_EQ(f.layout.Root()->splitters.size(), 0u);
  // Showing one panel again opens the column at its old width.
  f.layout.ShowLayoutLeaf(f.layout.PanelLeaf(kPanelResources), true);
  EXPECT_EQ(f.R(kPanelResources), (LayoutRect{0, 0, 150, 503}));
  EXPECT_EQ(f.R(0), (LayoutRect{153, 0, 800, 503}));
  EXPECT_EQ(f.layout.Root()->splitters.size(), 1u);
}

TEST(DockLayout, ShowLeafNotInParentFails) {
  Fixture f;
  f.Column(300, 200, 150, 800, 503);
  DockLeafNode stray(&f.layout);
  stray.flags = kLeafHidden;
  // The leaf names the root as its parent, but the root does not list it among its children.
  // Showing it has to fail instead of using a position that does not exist.
  stray.parent = f.layout.Root();
  EXPECT_FALSE(f.layout.ShowLayoutLeaf(&stray, true));
  // The leaf lives on the stack, so its link to the root is cut before it is destroyed.
  stray.parent = nullptr;
}

TEST(DockLayout, DropOnTopBandOfDocumentArea) {
  Fixture f;
  f.layout.BuildDefault(1600, 1200);
  f.layout.LayoutAll(0, 0, 1000, 700);
  DockLeafNode* toolbox = f.layout.PanelLeaf(kPanelToolbox);
  // A drop starts from a floating panel, so the leaf is put into that state first; the drop has to
  // clear both the floating and the hidden flag.
  f.layout.SetLeafFloating(toolbox, true);
  ASSERT_TRUE(f.layout.DropLeaf(toolbox, f.layout.DocumentLeaf(), kZoneTop));
  // The root places its children side by side, so it cannot hold a panel above the document. A new
  // vertical split takes the document's place and holds both.
  DockSplitNode* n = toolbox->parent;
  ASSERT_TRUE(n->Vertical());
  ASSERT_EQ(n->children.size(), 2u);
  EXPECT_EQ(n->children[0], toolbox);
  EXPECT_EQ(n->children[1], f.layout.DocumentLeaf());
  EXPECT_EQ(f.R(kPanelToolbox), (LayoutRect{203, 0, 1000, 100}));
  EXPECT_EQ(f.R(0), (LayoutRect{203, 103, 1000, 700}));
  EXPECT_EQ(toolbox->flags & (kLeafHidden | kLeafFloating), 0u);
  f.ExpectWindowsMatchTree();
}

TEST(DockLayout, DropAlongColumnSharesEvenly) {
  Fixture f;
  DockSplitNode* column = f.Column(300, 297, 150, 800, 600);
  DockLeafNode* toolbox = f.layout.AddLeaf(Win(kPanelToolbox), kLeafHidden, 150, 150, kPanelToolbox, f.layout.Root());
  f.layout.SetLeafFloating(toolbox, true);
  ASSERT_TRUE(f.layout.DropLeaf(toolbox, f.layout.PanelLeaf(kPanelProperties), kZoneBottom));
  ASSERT_EQ(column->children.size(), 3u);
  EXPECT_EQ(column->children[2], toolbox);
  EXPECT_EQ(f.R(kPanelToolbox).Height(), 150);
  // The new panel needs 150 plus 3 for its splitter. The column's 597 pixels of panels drop to
  // 444, and the 153 are an odd number to split in two, so the next check allows the shares to
  // differ by 1.
  EXPECT_EQ(f.R(kPanelResources).Height() + f.R(kPanelProperties).Height(), 597 - 153);
  EXPECT_LE(std::abs(f.R(kPanelResources).Height() - 300 - (f.R(kPanelProperties).Height() - 297)), 1);
  EXPECT_EQ(f.R(kPanelToolbox).bottom, 600);
  f.ExpectWindowsMatchTree();
}

TEST(DockLayout, DropOnLeftBandOfDocumentAreaInsertsBefore) {
  Fixture f;
  f.Column(300, 200, 150, 800, 503);
  DockLeafNode* toolbox = f.layout.AddLeaf(Win(kPanelToolbox), kLeafHidden, 120, 120, kPanelToolbox, f.layout.Root());
  f.layout.SetLeafFloating(toolbox, true);
  ASSERT_TRUE(f.layout.DropLeaf(toolbox, f.layout.DocumentLeaf(), kZoneLeft));
  DockSplitNode* root = f.layout.Root();
  // The drop goes along the root's own direction, so no new split is needed: the leaf moves from
  // its place behind the document to the one just before it.
  ASSERT_EQ(root->IndexOf(toolbox) + 1, root->IndexOf(f.layout.DocumentLeaf()));
  EXPECT_EQ(f.R(kPanelToolbox), (LayoutRect{153, 0, 273, 503}));
  EXPECT_EQ(f.R(0), (LayoutRect{276, 0, 800, 503}));
}

TEST(DockLayout, DropCollapsesEmptiedColumn) {
  Fixture f;
  f.layout.BuildDefault(1600, 1200);
  f.layout.LayoutAll(0, 0, 1000, 700);
  // Properties leaves the left column: the column holds Resources alone and
  // collapses into it.
  DockLeafNode* props = f.layout.PanelLeaf(kPanelProperties);
  f.layout.SetLeafFloating(props, true);
  ASSERT_TRUE(f.layout.DropLeaf(props, f.layout.DocumentLeaf(), kZoneRight));
  DockLeafNode* res = f.layout.PanelLeaf(kPanelResources);
  // A split with a single child is replaced by that child, so Resources now hangs directly from
  // the root and has the full height of 700.
  EXPECT_EQ(res->parent, f.layout.Root());
  EXPECT_EQ(f.R(kPanelResources), (LayoutRect{0, 0, 200, 700}));
  EXPECT_EQ(f.R(kPanelProperties).right, 1000);
  f.ExpectWindowsMatchTree();
}

TEST(DockLayout, DropZones) {
  LayoutRect t{100, 100, 400, 700};  // 300 x 600: bands of 100 both ways
  // The point (120, 120) lies in both the left and the top band; the left one is expected to win.
  // Outside all bands the rectangle comes back empty.
  struct Case { int x, y; DropZone zone; LayoutRect band; } cases[] = {
      {150, 400, kZoneLeft, {100, 100, 200, 700}},   {250, 150, kZoneTop, {100, 100, 400, 200}},
      {350, 400, kZoneRight, {300, 100, 400, 700}},  {250, 650, kZoneBottom, {100, 600, 400, 700}},
      {250, 400, kZoneNone, {}}, {120, 120, kZoneLeft, {100, 100, 200, 700}},
  };
  for (const Case& c : cases) {
    LayoutRect band;
    EXPECT_EQ(ComputeDropZone(t, c.x, c.y, &band), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(band, c.band) << c.x << "," << c.y;
  }
  LayoutRect small{0, 0, 30, 60};  // a third of the width: 10
  EXPECT_EQ(ComputeDropZone(small, 9, 30, nullptr), kZoneLeft);
  // The band is 10 wide and covers x from 0 to 9, so 10 is the first point outside. The rectangle
  // is optional, and null may be passed for it.
  EXPECT_EQ(ComputeDropZone(small, 10, 30, nullptr), kZoneNone);
}

TEST(DockLayout, FileRoundTripRestoresTree) {
  Fixture f;
  f.layout.BuildDefault(1600, 1200);
  f.layout.LayoutAll(0, 0, 1000, 700);
  DockLeafNode* props = f.layout.PanelLeaf(kPanelProperties);
  f.layout.SetLeafFloating(props, true);
  // An open frame is what makes Load report the panel in floatAgain, so that the caller can float
  // it again. Until then the leaf stays hidden in the new tree.
  props->frameOpen = true;
  props->floatRect = LayoutRect{10, 20, 310, 420};
  std::string bytes = SerializeLayoutFile(f.layout.Capture(LayoutRect{1, 2, 801, 602}));
  std::map<LayoutWindow, LayoutRect> before = f.placer.rects;

  Fixture g;
  std::vector<int32_t> floatAgain;
  LayoutRect main = g.layout.Load(bytes, 1600, 1200, &floatAgain);
  EXPECT_EQ(main, (LayoutRect{1, 2, 801, 602}));
  ASSERT_EQ(floatAgain, std::vector<int32_t>{kPanelProperties});
  EXPECT_EQ(g.layout.PanelLeaf(kPanelProperties)->floatRect, (LayoutRect{10, 20, 310, 420}));
  g.layout.LayoutAll(0, 0, 1000, 700);
  // The visible windows come back where they were (hidden leaves keep only
  // their size along their split).
  for (LayoutWindow w : {kDoc, Win(kPanelResources)}) EXPECT_EQ(g.placer.rects[w], before[w]);
  EXPECT_FALSE(g.layout.PanelLeaf(kPanelProperties)->IsVisible());
  // Only the lengths are compared here; the positions were checked window by window above.
  EXPECT_EQ(SerializeLayoutFile(g.layout.Capture(LayoutRect{1, 2, 801, 602})).size(), bytes.size());
}

TEST(DockLayout, FileRejections) {
  Fixture f;
  f.layout.BuildDefault(1600, 1200);
  LayoutFile good = f.layout.Capture(LayoutRect{0, 0, 10, 10});
  std::string bytes = SerializeLayoutFile(good);
  LayoutFile parsed;
  ASSERT_TRUE(ParseLayoutFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &parsed));
  // Every truncation fails, and no parse reads beyond the bytes it has.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string cut = bytes.substr(0, n);
    EXPECT_FALSE(ParseLayoutFile(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &parsed)) << n;
  }
  // Edits one field of a valid layout, writes it and parses it again, so a rejection comes from
  // that edit. A successful parse leaves its result in parsed, which the check of a converted ID
  // relies on.
  auto mutate = [&](auto edit) {
    LayoutFile copy = good;
    edit(copy);
    std::string b = SerializeLayoutFile(copy);
    return ParseLayoutFile(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &parsed);
  };
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[0].type = 7; }));
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[0].children[0].commandId = 40115; }));
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[2].commandId = kPanelResources; }));  // twice
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[1].commandId = kPanelToolbox; }));    // no document area
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[1].size = -1; }));
  EXPECT_FALSE(mutate([](LayoutFile& l) { l.root.children[1].size = kLayoutSizeLimit + 1; }));
  // The size limit itself is still allowed; the line before shows that one more is not.
  EXPECT_TRUE(mutate([](LayoutFile& l) { l.root.children[1].size = kLayoutSizeLimit; }));
  EXPECT_TRUE(mutate([](LayoutFile& l) { l.root.children[0].children[0].commandId = 40060; }));
  EXPECT_EQ(parsed.root.children[0].children[0].commandId, kPanelResources);
  EXPECT_FALSE(mutate([](LayoutFile& l) {
    LayoutRecord* r = &l.root;
    for (int i = 0; i < 40; ++i) {
      LayoutRecord s;
      s.type = 1 + i % 2;
      r->children.insert(r->children.begin(), s);
      // Each round adds a split as the first child and steps into it, which makes a chain 40
      // levels deep. The pointer is taken after the insertion, because inserting can move the
      // elements.
      r = &r->children[0];
    }
  }));
  // A huge child count in a short file.
  std::string b = bytes.substr(0, 20) + std::string("\xff\xff\xff\x7f", 4);
  EXPECT_FALSE(ParseLayoutFile(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &parsed));
  std::string big(kLayoutFileLimit, '\0');
  EXPECT_FALSE(ParseLayoutFile(reinterpret_cast<const uint8_t*>(big.data()), big.size(), &parsed));
  // A rejected file falls back to the default layout.
  Fixture g;
  LayoutRect main = g.layout.Load(big, 800, 600, nullptr);
  // The default is worked out from the screen size passed in: 800 / 4 = 200 and 600 / 4 = 150 give
  // the margins.
  EXPECT_EQ(main, (LayoutRect{200, 150, 600, 450}));
  EXPECT_NE(g.layout.DocumentLeaf(), nullptr);
}

TEST(DockLayout, MissingPanelsAddedHiddenAndToolPanelsStartHidden) {
  LayoutFile file;
  file.mainWindow = LayoutRect{0, 0, 100, 100};
  file.root.type = 2;
  LayoutRecord doc;
  doc.size = 0;
  LayoutRecord tb;
  tb.size = 150;
  tb.commandId = kPanelToolbox;
  // Only the document and the toolbox are in the file. The toolbox was saved without a hidden flag
  // being set here, and it still has to start hidden, as do the panels that Load adds itself.
  file.root.children = {doc, tb};
  std::string bytes = SerializeLayoutFile(file);
  Fixture f;
  f.layout.Load(bytes, 800, 600, nullptr);
  for (int32_t id : DockLayout::kPanelOrder) {
    ASSERT_NE(f.layout.PanelLeaf(id), nullptr) << id;
    EXPECT_FALSE(f.layout.PanelLeaf(id)->IsVisible()) << id;
  }
  EXPECT_EQ(f.layout.PanelLeaf(kPanelResources)->floatRect, (LayoutRect{0, 0, 200, 200}));
  f.layout.LayoutAll(0, 0, 640, 480);
  // With each panel hidden there are no splitters to make room for, and the document fills the
  // whole area.
  EXPECT_EQ(f.R(0), (LayoutRect{0, 0, 640, 480}));
}
