// Where the dialog lies on the dialog editor's canvas: frame and origin,
// scrolling limits and the dialog's own resize handle.
#include <gtest/gtest.h>

#include <memory>

#include "dlgsmith/dialog/canvas.h"
#include "dlgsmith/dialog/dialogform.h"

using namespace dlg;

namespace {

// 200 x 150 DU with a caption and a modal frame, 6 x 13 base units: a
// client area of 300 x 244 pixels in a 306 x 269 window.
std::unique_ptr<DialogForm> MakeForm() {
  auto form = std::make_unique<DialogForm>(8, u"MS Shell Dlg", 400, false, 1, nullptr, 0, 0, 200, 150, 0x80C800C0,
                                           0, nullptr);
  form->baseWidth = 6;
  form->baseHeight = 13;
  form->UpdatePixelSize();
  return form;
}

void AddControl(DialogForm& form, int x, int y, int cx, int cy) {
  ControlTemplate t;
  t.type = kCtlButton;
  t.style = 0x50010000;
  t.x = x, t.y = y, t.cx = cx, t.cy = cy;
  form.AddControl(t);
}

}  // namespace

TEST(CanvasLayout, FrameAndOrigin) {
  auto form = MakeForm();
  CanvasLayout l = MakeCanvasLayout(*form, 0, 0);
  EXPECT_EQ(l.outerWidth, 306);
  EXPECT_EQ(l.outerHeight, 269);
  EXPECT_EQ(l.FrameLeft(), 3);
  EXPECT_EQ(l.FrameTop(), 22);  // frame 3 + caption 19
  EXPECT_EQ(l.OriginX(), 13);
  EXPECT_EQ(l.OriginY(), 32);
  l = MakeCanvasLayout(*form, 20, 7);
  EXPECT_EQ(l.OriginX(), -7);
  EXPECT_EQ(l.OriginY(), 25);
  // Without a frame the client area starts at the content offset.
  form->style = 0x80000000;
  form->UpdatePixelSize();
  l = MakeCanvasLayout(*form, 0, 0);
  EXPECT_EQ(l.FrameLeft(), 0);
  EXPECT_EQ(l.FrameTop(), 0);
  EXPECT_EQ(l.OriginX(), CanvasLayout::kOffset);
}

TEST(CanvasLayout, DialogHandleDrag) {
  auto form = MakeForm();
  // The corner handle dragged to the point of a 230 x 170 client area:
  // offset 10, frame 6 x 25, then 345 x 276 pixels.
  CanvasLayout l = MakeCanvasLayout(*form, 0, 0);
  int32_t cx = 0, cy = 0;
  DialogHandleDragSize(*form, l, 4, 10 + 6 + 345, 10 + 25 + 276, 0, cx, cy);
  EXPECT_EQ(cx, 230);
  EXPECT_EQ(cy, 170);
  // Scrolled by 30 x 20 the same content point lies 30 x 20 closer.
  l = MakeCanvasLayout(*form, 30, 20);
  DialogHandleDragSize(*form, l, 4, 10 + 6 + 345 - 30, 10 + 25 + 276 - 20, 0, cx, cy);
  EXPECT_EQ(cx, 230);
  EXPECT_EQ(cy, 170);
  // The right handle keeps the height, the bottom one the width.
  l = MakeCanvasLayout(*form, 0, 0);
  DialogHandleDragSize(*form, l, 3, 10 + 6 + 345, 10 + 25 + 276, 0, cx, cy);
  EXPECT_EQ(cx, 230);
  EXPECT_EQ(cy, 150);
  DialogHandleDragSize(*form, l, 5, 10 + 6 + 345, 10 + 25 + 276, 0, cx, cy);
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(cy, 170);
  // Without controls the dialog keeps at least 5 DU.
  DialogHandleDragSize(*form, l, 4, 0, 0, 0, cx, cy);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 5);
  // With a control it stays around it, the margin added while shown.
  AddControl(*form, 150, 100, 50, 14);
  DialogHandleDragSize(*form, l, 4, 0, 0, 0, cx, cy);
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(cy, 114);
  DialogHandleDragSize(*form, l, 4, 0, 0, 7, cx, cy);
  EXPECT_EQ(cx, 207);
  EXPECT_EQ(cy, 121);
}

// A dialog widened by 40 and made 20 taller: both sides stretch, the far
// side moves, the near side stays.
TEST(Anchors, ChildrenFollowTheirAnchors) {
  const AnchorRect start{10, 10, 50, 30};
  struct Case {
    int flags;
    AnchorRect expected;
  };
  const Case cases[] = {
      {kAnchorLeft | kAnchorTop, {10, 10, 50, 30}},
      {kAnchorLeft | kAnchorRight | kAnchorTop, {10, 10, 90, 30}},
      {kAnchorRight | kAnchorTop, {50, 10, 90, 30}},
      {15, {10, 10, 90, 50}},
      {kAnchorLeft | kAnchorBottom, {10, 30, 50, 50}},
      {0, {10, 10, 50, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(Anchored(start, c.flags, 40, 20), c.expected) << c.flags;
  // Shrinking moves the other way.
  EXPECT_EQ(Anchored(start, kAnchorRight | kAnchorBottom, -5, -5), (AnchorRect{5, 5, 45, 25}));
}

TEST(Anchors, WizardControlsAndMinimumSize) {
  EXPECT_EQ(WizardAnchor(1001), 15);
  EXPECT_EQ(WizardAnchor(1010), 6);
  EXPECT_EQ(WizardAnchor(1017), 13);
  EXPECT_EQ(WizardAnchor(1016), 9);
  EXPECT_EQ(WizardAnchor(1), 12);
  EXPECT_EQ(WizardAnchor(1081), 12);
  // The dragged edge gives way: right and bottom grow, left and top move back.
  const AnchorRect small{100, 100, 300, 200};
  EXPECT_EQ(KeepMinimumSize(small, 8, 400, 300), (AnchorRect{100, 100, 500, 400}));
  EXPECT_EQ(KeepMinimumSize(small, 4, 400, 300), (AnchorRect{-100, -100, 300, 200}));
  EXPECT_EQ(KeepMinimumSize(small, 5, 400, 300), (AnchorRect{100, -100, 500, 200}));
  const AnchorRect big{0, 0, 500, 400};
  EXPECT_EQ(KeepMinimumSize(big, 8, 400, 300), big);
}
