// Dialog editor core: snapping and grid arithmetic, the canvas controller
// fed with mouse and key events, layout commands, the control clipboard,
// the dialog's property rows and the undo steps they record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogactions.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/dialog/geometry.h"
#include "dlgsmith/dialog/preview.h"
#include "dlgsmith/dialog/snap.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/port.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

// Base units 8 x 16: one dialog unit is two pixels on both axes.
class TwoPixelMetrics : public TextMetrics {
 public:
  // Text is eight pixels for each UTF-16 unit whatever the font, so expected widths can be worked
  // out by hand: 18 characters are 144 pixels, or 72 dialog units.
  int TextWidth(std::u16string_view text) override { return static_cast<int>(text.size()) * 8; }
  // The font arguments are ignored, so choosing another font leaves the base units and with them
  // the pixel rectangles as they were. The font tests count on this when they still expect a
  // 50-unit button to be 100 pixels wide.
  void DialogBaseUnits(std::u16string_view, int, int, bool, int, int& w, int& h) override { w = 8, h = 16; }
  void AdjustWindowFrame(uint32_t, uint32_t, int& w, int& h) override { w += 10, h += 30; }
};

// Stands in for message boxes: each message is kept as "caption: text" and answered at once with
// 1, the value of IDOK. Tests compare the whole string and the number of entries, so a message
// shown twice is noticed.
class RecordingSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned) override {
    texts.emplace_back(A(std::u16string(caption)) + ": " + A(std::u16string(text)));
    return 1;
  }
  std::vector<std::string> texts;
};

// Gives each test an empty .res document, an empty clipboard and one 200 x 100 dialog that is not
// part of the document's resources. Events go in through the editor, and results are read from the
// form, the selection and the names of the undo steps.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    RegisterDialogKind();
    CloseDocument();
    GetDocument().kind = kFileRes;
    GetShellLog().Clear();
    // The metrics are installed before the form is built, so that the form has the two-pixel units
    // from the start. The sink is in place before the editor can report anything.
    SetTextMetrics(&metrics_);
    SetMessageSink(&sink_);
    SeedDialogSerials(7);
    ClearControlClipboard();
    // No caption, 200 x 100 dialog units, which is 400 x 200 pixels here. The style is WS_POPUP,
    // WS_CAPTION, WS_SYSMENU and DS_MODALFRAME, without DS_SETFONT.
    form_ = std::make_unique<DialogForm>(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 200, 100, 0x80C80080, 0,
                                         nullptr);
    editor_ = std::make_unique<FormEditor>(*form_, recorder_, aids_);
  }
  // The editor goes first because it was built on the form. The global sink and metrics pointers
  // are cleared last, and must be, since the objects they point to are members that die with the
  // fixture.
  void TearDown() override {
    editor_.reset();
    form_.reset();
    ClearControlClipboard();
    SetMessageSink(nullptr);
    SetTextMetrics(nullptr);
  }

  // Adds a control straight through the editor and not by mouse, which records no undo step, so
  // tests can count steps from zero. Without an id the template has no name and the editor picks
  // one, such as IDC_BUTTON1. The default style is WS_CHILD, WS_VISIBLE and WS_TABSTOP. The form
  // owns the control that the returned pointer names.
  Control* Add(int type, int x, int y, int cx, int cy, const char16_t* id = nullptr, uint32_t style = 0x50010000) {
    ControlTemplate t;
    t.type = static_cast<uint16_t>(type);
    t.style = style;
    t.hasIdName = id != nullptr;
    if (id) t.idName = id;
    t.x = x, t.y = y, t.cx = cx, t.cy = cy;
    return editor_->AddControl(t);
  }
  // Mouse events in dialog units (two pixels each).
  void Down(int x, int y, uint32_t keys = 0) { editor_->OnLButtonDown(keys, 2 * x, 2 * y); }
  void Move(int x, int y, uint32_t keys = kMkLButton) { editor_->OnMouseMove(keys, 2 * x, 2 * y); }
  // The left button is absent from the default keys, as in a real release message, where the
  // button is already up.
  void Up(int x, int y, uint32_t keys = 0) { editor_->OnLButtonUp(keys, 2 * x, 2 * y); }
  // The drag has a single move event, so snapping and limits are judged at the end point alone. A
  // control travels by the difference of the two points, not to the second one. Extra keys such as
  // Ctrl are held through all three events.
  void Drag(int x0, int y0, int x1, int y1, uint32_t keys = 0) {
    Down(x0, y0, keys);
    Move(x1, y1, keys | kMkLButton);
    Up(x1, y1, keys);
  }
  // Names come newest first: index 0 is the latest step, and after a move followed by a resize the
  // list reads "Resize Control", "Move Control".
  std::vector<std::string> UndoNames() {
    std::vector<std::string> out;
    for (const auto& n : recorder_.History().GetNames(true)) out.push_back(A(n));
    return out;
  }
  void Undo(int n = 1) { recorder_.History().Undo(*editor_, n); }
  void Redo(int n = 1) { recorder_.History().Redo(*editor_, n); }

  // The editor is built on the form, the recorder and the aids, so it is declared after them:
  // members are destroyed in reverse order, and the editor would go first even without TearDown.
  TwoPixelMetrics metrics_;
  RecordingSink sink_;
  LayoutAids aids_;
  UndoRecorder recorder_;
  std::unique_ptr<DialogForm> form_;
  std::unique_ptr<FormEditor> editor_;
};

// --- Grid and snap arithmetic -------------------------------------------------------------

TEST(SnapArithmetic, SnapToStep) {
  // A remainder over half the step goes up: at step 5, 7 leaves 2 and gives 5, while 8 leaves 3
  // and gives 10. Exactly half goes down, so 6 at step 4 gives 4. Negative values go toward zero,
  // so -9 gives -5 and not the nearer -10. Step 0 returns the value unchanged, with no division by
  // zero.
  struct Case { int v, step, want; } cases[] = {
      {7, 5, 5}, {8, 5, 10}, {0, 5, 0}, {12, 5, 10}, {13, 5, 15}, {-7, 5, -5}, {-8, 5, -5}, {-9, 5, -5},
      {4, 1, 4}, {6, 4, 4}, {7, 4, 8}, {5, 0, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(SnapToStep(c.v, c.step), c.want) << c.v << " step " << c.step;
}

// Grid and snap exclude each other: showing one turns the other off. The step is 5 with the grid
// and 1 without, so callers can use it without asking whether the grid is on. The margin is
// independent of both and gives an offset of 7 or 0.
TEST(SnapArithmetic, AidsKeepGridAndSnapApart) {
  LayoutAids a;
  a.SetGridVisible(true);
  EXPECT_TRUE(a.GridShown());
  a.SetSnapVisible(true);
  EXPECT_TRUE(a.SnapOn());
  EXPECT_FALSE(a.GridShown());
  a.SetGridVisible(true);
  EXPECT_FALSE(a.SnapOn());
  EXPECT_EQ(a.GridStepX(), 5);
  a.SetGridVisible(false);
  EXPECT_EQ(a.GridStepX(), 1);
  EXPECT_EQ(a.MarginOffset(), 0);
  a.SetMarginVisible(true);
  EXPECT_EQ(a.MarginOffset(), 7);
}

TEST_F(EditorTest, ComputeSnapTable) {
  Add(kCtlButton, 50, 50, 40, 14, u"IDC_A");   // unselected target
  Control* sel = Add(kCtlButton, 150, 80, 20, 10, u"IDC_SEL");
  Add(kCtlButton, 250, 10, 40, 14, u"IDC_OUT");  // outside the dialog: no target
  // The moving control must be the selected one, since selected controls are not snap targets.
  // Otherwise its own edges at 150 and 80 would join the candidates.
  editor_->SelectOnly(sel);
  struct Case {
    const char* what;
    bool margin;
    DuRect r;
    // The edges that move, as bits. 0xF0 has all four; 0xA0 leaves x where it was, so the vertical
    // edges lie in the other two bits, 0x10 and 0x40.
    uint8_t edges;
    int wantX, wantY;
  } cases[] = {
      // Rows 25..35 are 10 DU from everything vertically: only x snaps.
      {"left within 9 lands on the left edge", false, {59, 25, 79, 35}, 0xF0, 50, 25},
      {"left at 10 does not snap", false, {60, 25, 80, 35}, 0xF0, 60, 25},
      {"right edges align", false, {72, 25, 82, 35}, 0xF0, 80, 25},
      {"border s first", false, {8, 25, 28, 35}, 0xF0, 5, 25},
      {"border r when nearer", false, {3, 25, 23, 35}, 0xF0, 2, 25},
      {"margin replaces the border spacing", true, {9, 25, 29, 35}, 0xF0, 7, 25},
      {"margin at the far edge", true, {170, 25, 191, 35}, 0xF0, 172, 25},
      // Rows 50..60 overlap the target: spacing after it (90 + 5) or before it.
      {"spacing after the control", false, {97, 50, 117, 60}, 0xF0, 95, 50},
      {"spacing before the control", false, {20, 50, 46, 60}, 0xF0, 19, 50},
      {"no spacing without overlap", false, {97, 70, 117, 80}, 0x10, 97, 70},
      {"no x edge moving", false, {59, 25, 79, 35}, 0xA0, 59, 25},
      {"the control outside the dialog is no target", false, {245, 25, 265, 35}, 0x10, 245, 25},
  };
  // The result is the new left and top, even when another edge did the snapping. A right edge at
  // 82 goes to the target's 90, so left 72 becomes 80. With the margin, a right edge at 191 goes
  // to 200 - 7 = 193, and left 170 becomes 172. A right edge at 46 stops 5 before the target's 50,
  // so left 20 becomes 19.
  for (const auto& c : cases) {
    // The flags are set whole, which leaves the snap aid itself off. ComputeSnap still snaps, so
    // asking whether snapping is wanted is left to its caller.
    aids_.flags = c.margin ? kShowMargin : 0;
    int32_t x = 0, y = 0;
    ComputeSnap(c.r, c.edges, *form_, aids_, x, y);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}

TEST_F(EditorTest, ComputeSnapTieKeepsFirstAndNearerWins) {
  // Left at distance 3 from one control's left (tried first), right at -3
  // from the other's right: the first stays; a later candidate at 2 wins.
  Add(kCtlButton, 33, 60, 20, 10, u"IDC_L");
  // The right edge is 100 + 27 = 127, three units left of the tested rectangle's 130. If this
  // candidate replaced the equally distant first one, x would be 27 and not 33.
  Add(kCtlButton, 100, 70, 27, 10, u"IDC_R");
  int32_t x = 0, y = 0;
  ComputeSnap({30, 20, 130, 30}, 0xF0, *form_, aids_, x, y);
  EXPECT_EQ(x, 33);
  // Its left edge at 28 is two units from 30, nearer than the tie at three, so it wins although it
  // was added last.
  Add(kCtlButton, 28, 80, 10, 10, u"IDC_N");
  ComputeSnap({30, 20, 130, 30}, 0xF0, *form_, aids_, x, y);
  EXPECT_EQ(x, 28);
}

// The kinds are separate lists: 0 for equal left edges, 4 for the spacing from the dialog's left
// border, 6 for the spacing before another control. A guide belongs to an edge already in place,
// so the rectangles here are exact and not merely near.
TEST_F(EditorTest, CollectSnapGuidesKinds) {
  Control* a = Add(kCtlButton, 50, 50, 40, 14, u"IDC_A");
  Add(kCtlButton, 5, 5, 10, 10, u"IDC_SEL");
  // Selecting the second control keeps its own edges out of the lists. Its left edge at 5 would
  // otherwise equal the left edge of the later rectangles.
  editor_->SelectOnly(form_->Controls()[1].get());
  SnapGuideLists g;
  CollectSnapGuides(0xF0, {50, 20, 70, 30}, *form_, aids_, g);
  ASSERT_EQ(g.kinds[0].size(), 1u);
  EXPECT_EQ(g.kinds[0][0], a);
  CollectSnapGuides(0xF0, {5, 52, 45, 60}, *form_, aids_, g);  // border left at s, right 5 before A
  ASSERT_EQ(g.kinds[4].size(), 1u);
  // A null entry stands for the dialog border, as there is no control to point to. Code that walks
  // these lists has to allow for it.
  EXPECT_EQ(g.kinds[4][0], nullptr);
  ASSERT_EQ(g.kinds[6].size(), 1u);
  EXPECT_EQ(g.kinds[6][0], a);
  aids_.SetMarginVisible(true);
  // The same lists are passed again. Kind 4 held an entry from the call before and is empty now,
  // so a call clears what it finds instead of adding to it.
  CollectSnapGuides(0xF0, {5, 52, 45, 60}, *form_, aids_, g);
  EXPECT_TRUE(g.kinds[4].empty());  // no border guides with the margin shown
}

TEST(SnapGuideLines, SameLeftTopRightIsOneLine) {
  SnapGuides s;
  EXPECT_TRUE(s.AddLine({10, 5, 11, 40}));
  // Only the bottom differs from the first line, and bottom is left out of the comparison, so the
  // line is refused. The next one differs in its top and is accepted.
  EXPECT_FALSE(s.AddLine({10, 5, 11, 90}));
  EXPECT_TRUE(s.AddLine({10, 6, 11, 40}));
  EXPECT_EQ(s.Lines().size(), 2u);
  // Clear returns how many lines it removed.
  EXPECT_EQ(s.Clear(), 2u);
  EXPECT_TRUE(s.Lines().empty());
}

TEST(SnapGuideLines, BorderSpacingLineRunsFromTheBorder) {
  SnapGuides s;
  SnapGuideLists g;
  g.kinds[4].push_back(nullptr);
  // The rectangle and the 400 x 200 dialog size are in pixels. The line is one pixel thick, at the
  // middle height (20 + 40) / 2 = 30, and runs from the border at 0 through pixel 10, where the
  // rectangle starts. Its right end, 11, is exclusive.
  s.Build({10, 20, 50, 40}, g, 400, 200);
  ASSERT_EQ(s.Lines().size(), 1u);
  EXPECT_EQ(s.Lines()[0], (DuRect{0, 30, 11, 31}));
}

// --- Moving -----------------------------------------------------------------------------------

TEST_F(EditorTest, GridMoveRoundsToTheNearestLine) {
  aids_.SetGridVisible(true);
  struct Case { bool margin; int startX, to, want; } cases[] = {
      {false, 0, 7, 5}, {false, 0, 8, 10}, {true, 7, 13, 12}, {true, 7, 15, 17},
  };
  for (const auto& c : cases) {
    // With the margin shown the grid starts at 7, so its lines are 7, 12, 17 and so on. A target
    // of 13 is 6 past the origin and rounds to 5, giving 12; 15 is 8 past it and rounds to 10,
    // giving 17.
    aids_.SetMarginVisible(c.margin);
    Control* b = Add(kCtlButton, c.startX, 20, 50, 14, u"IDC_G");
    // The grab point is one unit inside the corner at both ends of the drag, so the candidate
    // position is exactly the "to" value.
    Drag(c.startX + 1, 21, c.to + 1, 21);
    EXPECT_EQ(b->x, c.want) << "to " << c.to << (c.margin ? " with margin" : "");
    editor_->SelectDialog();
    editor_->RemoveControl(b->serial);
  }
}

TEST_F(EditorTest, SnapMoveLandsOnTheEdgeAndShowsAGuide) {
  aids_.SetSnapVisible(true);
  Add(kCtlButton, 50, 20, 40, 14, u"IDC_A");
  Control* b = Add(kCtlButton, 120, 60, 40, 14, u"IDC_B");
  Down(121, 61);
  Move(65, 61);  // candidate left 64: 14 from A's left, no snap
  // While the button is down the new place exists in trackRect alone. The control's own x and y
  // change on release, which is why Escape can drop a move without undoing anything.
  EXPECT_EQ(b->Edit().trackRect.left, 64);
  EXPECT_TRUE(editor_->Guides().Lines().empty());
  Move(60, 61);  // candidate left 59: within 9 of 50
  EXPECT_EQ(b->Edit().trackRect.left, 50);
  EXPECT_FALSE(editor_->Guides().Lines().empty());
  // A move event at an unchanged point does nothing even when the keys differ, so pressing Ctrl
  // takes effect with the next real movement.
  Move(60, 61, kMkLButton | kMkControl);  // same point: ignored
  Move(61, 61, kMkLButton | kMkControl);  // Ctrl: no snapping, guides gone
  EXPECT_TRUE(editor_->Guides().Lines().empty());
  EXPECT_EQ(b->Edit().trackRect.left, 60);
  Up(61, 61, kMkControl);
  EXPECT_EQ(b->x, 60);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"Move Control"});
}

TEST_F(EditorTest, MarginKeepsTheSelectionInside) {
  aids_.SetMarginVisible(true);
  Control* b = Add(kCtlButton, 20, 20, 50, 14, u"IDC_B");
  // The drag asks for 20 units left and up, which would put the control at 0, 0. It stops at the
  // margin, 7 on both axes.
  Drag(21, 21, 1, 1);
  EXPECT_EQ(b->x, 7);
  EXPECT_EQ(b->y, 7);
  // The control now sits at 7, 7, so the grab point is 8, 8. The far limits are 143 and 79, where
  // the right and bottom edges touch 193 and 93.
  Drag(8, 8, 300, 300);
  EXPECT_EQ(b->x, 200 - 7 - 50);
  EXPECT_EQ(b->y, 100 - 7 - 14);
}

TEST_F(EditorTest, ClickOnSelectedControlOfThreeSelectsItAloneAndDragMovesAll) {
  Control* a = Add(kCtlButton, 10, 10, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 40, 10, 20, 10, u"IDC_B");
  Control* c = Add(kCtlButton, 70, 10, 20, 10, u"IDC_C");
  editor_->SelectAll();
  // Pressing on a control that is already selected must not reduce the selection yet, since a drag
  // of all three may follow. It is reduced on release, when the mouse has not moved.
  Down(45, 15);
  Up(45, 15);
  ASSERT_EQ(editor_->Selection().size(), 1u);
  EXPECT_EQ(editor_->Primary(), b);
  EXPECT_TRUE(UndoNames().empty());
  editor_->SelectAll();
  // All three move by the same 3, 5, and the whole drag is one undo step. The control pointers
  // stay valid here because undoing a move changes the controls in place.
  Drag(45, 15, 48, 20);
  EXPECT_EQ(a->x, 13);
  EXPECT_EQ(b->y, 15);
  EXPECT_EQ(c->x, 73);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"Move Control"});
  Undo();
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(c->y, 10);
  EXPECT_EQ(editor_->Selection().size(), 3u);  // the selection survives the undo
  Redo();
  EXPECT_EQ(b->x, 43);
}

TEST_F(EditorTest, EscapeDuringAMoveRecordsNothing) {
  Control* b = Add(kCtlButton, 10, 10, 20, 10, u"IDC_B");
  Down(15, 15);
  Move(30, 30);
  EXPECT_EQ(editor_->Mode(), DragMode::kMove);
  editor_->OnKeyDown(kVkEscape, false, false);
  EXPECT_EQ(editor_->Mode(), DragMode::kNone);
  // The release still arrives after Escape has ended the drag. It must find no drag to finish, or
  // it would commit the position the user has just dropped.
  Up(30, 30);
  EXPECT_EQ(b->x, 10);
  EXPECT_TRUE(UndoNames().empty());
}

// --- Keyboard ---------------------------------------------------------------------------------------

TEST_F(EditorTest, ArrowKeys) {
  aids_.SetGridVisible(true);
  Control* b = Add(kCtlButton, 9, 20, 20, 10, u"IDC_B");
  editor_->SelectOnly(b);
  // The flags after the key are Ctrl, then Shift. With the grid on, Ctrl goes to the next grid
  // line in that direction: 9 goes to 10, then 10 goes to 15. Without Ctrl the step is 1 even with
  // the grid on, so 15 goes to 14.
  editor_->OnKeyDown(kVkRight, true, false);
  EXPECT_EQ(b->x, 10);
  editor_->OnKeyDown(kVkRight, true, false);
  EXPECT_EQ(b->x, 15);
  editor_->OnKeyDown(kVkLeft, false, false);
  EXPECT_EQ(b->x, 14);
  editor_->OnKeyDown(kVkLeft, true, false);  // remainder 4 back to the line
  EXPECT_EQ(b->x, 10);
  aids_.SetGridVisible(false);
  editor_->OnKeyDown(kVkDown, true, false);  // no grid: Ctrl moves by 1
  EXPECT_EQ(b->y, 21);
  // Each key press is a step of its own; presses in a row are not merged.
  EXPECT_EQ(UndoNames().size(), 5u);
  EXPECT_EQ(UndoNames()[0], "Move Control");
}

TEST_F(EditorTest, ArrowKeysStopAtTheMarginAndEdge) {
  aids_.SetMarginVisible(true);
  Control* a = Add(kCtlButton, 7, 20, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 60, 20, 20, 10, u"IDC_B");
  editor_->SelectAll();
  // One control already touches the margin, so the whole selection stays. Moving the other one
  // alone would change the distance between them.
  editor_->OnKeyDown(kVkLeft, false, false);
  EXPECT_EQ(a->x, 7);
  EXPECT_EQ(b->x, 60);
  editor_->SelectOnly(b);
  // The position 172 is written directly and not through the editor, so the handle rectangles and
  // the selection's extremes have to be brought up to date by hand. The arrow key limits would
  // otherwise work from the old position, 60.
  b->x = 200 - 7 - 20 - 1;
  UpdateHandleRects(*b);
  editor_->UpdateExtremes();
  editor_->OnKeyDown(kVkRight, false, false);
  EXPECT_EQ(b->x, 173);  // touches cx - m
  editor_->OnKeyDown(kVkRight, false, false);  // would pass it
  EXPECT_EQ(b->x, 173);
}

TEST_F(EditorTest, ShiftArrowsResizeOnlyASingleControl) {
  Control* a = Add(kCtlButton, 10, 20, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 60, 20, 20, 10, u"IDC_B");
  editor_->SelectOnly(a);
  editor_->OnKeyDown(kVkRight, false, true);
  editor_->OnKeyDown(kVkDown, false, true);
  EXPECT_EQ(a->cx, 21);
  EXPECT_EQ(a->cy, 11);
  EXPECT_EQ(UndoNames()[0], "Resize Control");
  editor_->SelectAll();
  // With two controls selected Shift has no resizing meaning, and the same key moves both by 1
  // instead.
  editor_->OnKeyDown(kVkLeft, false, true);
  EXPECT_EQ(a->x, 9);
  EXPECT_EQ(b->x, 59);
  EXPECT_EQ(a->cx, 21);
}

TEST_F(EditorTest, TabWalksTheControlsAndTheDialog) {
  Control* a = Add(kCtlButton, 10, 20, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 60, 20, 20, 10, u"IDC_B");
  editor_->OnKeyDown(kVkTab, false, false);
  EXPECT_EQ(editor_->Primary(), a);
  editor_->OnKeyDown(kVkTab, false, false);
  EXPECT_EQ(editor_->Primary(), b);
  editor_->OnKeyDown(kVkTab, false, false);
  EXPECT_TRUE(editor_->DialogSelected());
  // Shift+Tab walks backwards. The dialog is one stop in the ring, between the last control and
  // the first, so going back from it gives the last control.
  editor_->OnKeyDown(kVkTab, false, true);
  EXPECT_EQ(editor_->Primary(), b);
  Down(15, 25);
  Move(30, 30);
  // Keys that would change the selection or the position are refused while a drag is under way,
  // since the drag works on the selection it began with. Each refusal counts one beep.
  editor_->OnKeyDown(kVkTab, false, false);  // during a drag: a beep
  editor_->OnKeyDown(kVkLeft, false, false);
  EXPECT_EQ(editor_->beeps, 2);
  editor_->CancelDrag();
}

// --- Resizing ---------------------------------------------------------------------------------

TEST_F(EditorTest, ResizeLimits) {
  // A drop-down combo box (minimum 16 x 12) resizes only its width while
  // the list is closed and never below 16.
  Control* combo = Add(kCtlComboBox, 20, 20, 60, 80, u"IDC_C", 0x50210002);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->minWidth, 16);
  editor_->SelectOnly(combo);
  // A closed drop-down shows 13 units, while the stored height of 80 includes the list that drops
  // down. Code that draws or hit-tests must use the shown height, and code that saves must use the
  // stored one.
  EXPECT_EQ(DisplayHeightDU(*combo), 13);
  // Handle rectangles are in pixels. The point lies 2 pixels inside the right middle handle, and
  // it is taken before the drag because the handle moves with the control.
  int right = combo->Edit().handles[3].left + 2, mid = combo->Edit().handles[3].top + 2;
  EXPECT_EQ(editor_->OnHover(right, mid), 3);
  editor_->OnLButtonDown(0, right, mid);
  EXPECT_EQ(editor_->Mode(), DragMode::kResize);
  // The drag asks for 60 - 55 = 5 units, so the width stops at the minimum of 16. The 40 pixels
  // downwards are ignored by a side handle, and the stored height stays 80.
  editor_->OnMouseMove(kMkLButton, right - 2 * 55, mid + 40);
  editor_->OnLButtonUp(0, right - 2 * 55, mid + 40);
  EXPECT_EQ(combo->cx, 16);
  EXPECT_EQ(combo->cy, 80);
  EXPECT_EQ(UndoNames()[0], "Resize Control");
  // The bottom handle is not usable while the list is closed.
  int bottom = combo->Edit().handles[5].left + 1, by = combo->Edit().handles[5].top + 1;
  EXPECT_NE(editor_->OnHover(bottom, by), 1);

  // The grid at the dialog edge: the right edge stops at the last step inside.
  aids_.SetGridVisible(true);
  Control* b = Add(kCtlButton, 100, 40, 50, 14, u"IDC_B");
  // A width of 198 is chosen to fall between grid lines. Steps of 5 from the left edge at 100
  // reach 195 and then 200, which is outside, so 195 is the last usable line.
  form_->cx = 198;
  editor_->SelectOnly(b);
  right = b->Edit().handles[3].left + 1, mid = b->Edit().handles[3].top + 1;
  editor_->OnLButtonDown(0, right, mid);
  editor_->OnMouseMove(kMkLButton, right + 2 * 13, mid);
  EXPECT_EQ(b->Edit().trackRect.right, 165);  // width 63 -> 65 on the grid from the left
  // A width far past the dialog must not end at 198, which is off the grid, nor at 200, which is
  // past the edge.
  editor_->OnMouseMove(kMkLButton, right + 2 * 120, mid);
  editor_->OnLButtonUp(0, right + 2 * 120, mid);
  EXPECT_EQ(b->x + b->cx, 195);
}

TEST_F(EditorTest, HitTestsOfSpecialTypes) {
  // 0x50000007 has the BS_GROUPBOX type. A group box surrounds other controls, so its inside must
  // not take the click. The frame and the caption band are what a user can grab.
  Control* g = Add(kCtlGroupBox, 10, 10, 100, 60, u"IDC_G", 0x50000007);
  ASSERT_TRUE(g);
  EXPECT_TRUE(ControlHitTest(*g, g->px + 2, g->py + 20));    // the frame
  EXPECT_FALSE(ControlHitTest(*g, g->px + 40, g->py + 40));  // inside
  EXPECT_TRUE(ControlHitTest(*g, g->px + 40, g->py + 5));    // the caption band
}

// --- Inserting and the band ---------------------------------------------------------------------------

TEST_F(EditorTest, ToolboxClickInsertsACentredButton) {
  // A nonzero toolboxType turns the next press on the canvas into an insertion. It falls back to 0
  // after one control unless Ctrl is held.
  editor_->toolboxType = kCtlButton;
  Down(100, 50);
  Up(100, 50);
  ASSERT_EQ(form_->Controls().size(), 1u);
  Control* c = form_->Controls()[0].get();
  EXPECT_EQ(A(c->GetName()), "IDC_BUTTON1");
  EXPECT_EQ(A(c->GetScriptText()), "Button1");
  // A click without a drag gives the default 50 x 14 size centred on the point: 100 - 25 = 75 and
  // 50 - 7 = 43.
  EXPECT_EQ(DialogRect(*c), (DuRect{75, 43, 125, 57}));
  EXPECT_EQ(editor_->toolboxType, 0);
  EXPECT_EQ(editor_->Primary(), c);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"Create Control"});
  // With Ctrl held the type stays until Ctrl is released.
  editor_->toolboxType = kCtlButton;
  Down(100, 80, kMkControl);
  Up(100, 80, kMkControl);
  EXPECT_EQ(editor_->toolboxType, kCtlButton);
  editor_->OnCtrlReleased();
  EXPECT_EQ(editor_->toolboxType, 0);
  Undo(2);
  EXPECT_TRUE(form_->Controls().empty());
  Redo(2);
  ASSERT_EQ(form_->Controls().size(), 2u);
  // The control is looked up in the form again, since undoing the creation took out the one that c
  // pointed to.
  EXPECT_EQ(DialogRect(*form_->Controls()[0]), (DuRect{75, 43, 125, 57}));
}

TEST_F(EditorTest, BandSelectsTouchedControlsAndShiftClickKeepsSelection) {
  Control* a = Add(kCtlButton, 10, 10, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 50, 10, 20, 10, u"IDC_B");
  Add(kCtlButton, 90, 10, 20, 10, u"IDC_C");
  // The band ends at x 50, exactly where the second control begins, and touching is enough to be
  // selected. The third one starts at 90 and stays out.
  Drag(5, 5, 50, 30);  // touches B's left edge
  EXPECT_EQ(editor_->Selection(), (std::vector<Control*>{a, b}));
  Down(150, 80, kMkShift);
  Up(150, 80, kMkShift);
  EXPECT_EQ(editor_->Selection().size(), 2u);
  Down(150, 80);
  Up(150, 80);
  EXPECT_TRUE(editor_->DialogSelected());
}

TEST_F(EditorTest, BandWithAToolboxTypeStaysInsideTheMargin) {
  aids_.SetMarginVisible(true);
  editor_->toolboxType = kCtlEdit;
  // A press in the 7-unit margin starts no band. The toolbox type survives it, so the next press
  // inside still inserts the edit control.
  Down(3, 3);  // outside the margin: nothing
  EXPECT_EQ(editor_->Mode(), DragMode::kNone);
  Down(20, 20);
  Move(300, 300);
  // The band is kept in pixels, unlike the control it will become, hence the factor 2. It is held
  // at the margin while the mouse goes on to 300.
  EXPECT_EQ(editor_->Band().right, 2 * (200 - 7));
  Up(300, 300);
  ASSERT_EQ(form_->Controls().size(), 1u);
  EXPECT_EQ(DialogRect(*form_->Controls()[0]), (DuRect{20, 20, 193, 93}));
}

TEST_F(EditorTest, ZoomOutAtZeroChangesNothing) {
  // True means zoom out, which stops at 0; false raises the zoom by one.
  editor_->SetZoom(true);
  EXPECT_EQ(form_->zoom, 0);
  editor_->SetZoom(false);
  EXPECT_EQ(form_->zoom, 1);
  editor_->SetZoom(true);
  EXPECT_EQ(form_->zoom, 0);
}

TEST_F(EditorTest, ZoomMessageGrowsWithZeroAndShrinksWithOne) {
  struct Step {
    uintptr_t wParam;
    int zoom;
  };
  // The meaning of wParam is the reverse of what one might expect: 0 grows and 1 shrinks. The
  // first and last steps shrink at zoom 0 and have to stay there.
  const Step steps[] = {{1, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, 0}};
  for (const Step& s : steps) {
    editor_->OnZoomMessage(s.wParam);
    EXPECT_EQ(form_->zoom, s.zoom) << "wParam " << s.wParam;
    EXPECT_EQ(form_->font.pointSize, 8);  // the real font stays
  }
}

// A double click on a middle handle of a single push button puts its text
// on that side: one "Set property" step, undone as one.
TEST_F(EditorTest, DoubleClickOnAMiddleHandleAlignsAButtonsText) {
  struct Case {
    int handle;
    uint32_t bits;  // BS_TOP, BS_RIGHT, BS_BOTTOM, BS_LEFT
  };
  // Handles are numbered clockwise from the top left corner, so the odd ones are the middles: 1
  // top, 3 right, 5 bottom, 7 left.
  const Case cases[] = {{1, 0x400}, {3, 0x200}, {5, 0x800}, {7, 0x100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.handle);
    Control* b = Add(kCtlButton, 20, 20, 50, 14, u"IDC_B");
    editor_->SelectOnly(b);
    const DuRect& h = b->Edit().handles[k.handle];
    // The centre is worked out before the double click, and the same point is used for the second
    // one.
    const int x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
    const size_t before = UndoNames().size();
    editor_->OnDoubleClick(x, y);
    // The mask 0xF00 covers all four alignment bits, so the test also shows that no other
    // alignment is set.
    EXPECT_EQ(b->style & 0xF00, k.bits);
    ASSERT_EQ(UndoNames().size(), before + 1);
    EXPECT_EQ(UndoNames()[0], "Set property");
    editor_->OnDoubleClick(x, y);  // already so: nothing more
    EXPECT_EQ(UndoNames().size(), before + 1);
    Undo();
    EXPECT_EQ(b->style & 0xF00, 0u);
    editor_->RemoveControl(b->serial);
    editor_->SelectDialog();
  }
}

TEST_F(EditorTest, DoubleClickElsewhereChangesNothing) {
  Control* b = Add(kCtlButton, 20, 20, 50, 14, u"IDC_B");
  Control* c = Add(kCtlCheckBox, 20, 50, 50, 10, u"IDC_C", 0x50010003);
  editor_->SelectOnly(c);
  const DuRect& h = c->Edit().handles[3];
  editor_->OnDoubleClick((h.left + h.right) / 2, (h.top + h.bottom) / 2);  // not a push button
  editor_->SelectOnly(b);
  const DuRect& corner = b->Edit().handles[0];
  editor_->OnDoubleClick((corner.left + corner.right) / 2, (corner.top + corner.bottom) / 2);  // a corner
  editor_->OnDoubleClick(2 * 40, 2 * 27);  // inside
  // The button and the check box are now both selected. The alignment applies to a single
  // selection, so the button's own right handle does nothing either.
  editor_->AddToSelection(c, false);
  const DuRect& right = b->Edit().handles[3];
  editor_->OnDoubleClick((right.left + right.right) / 2, (right.top + right.bottom) / 2);  // two selected
  EXPECT_TRUE(UndoNames().empty());
  EXPECT_EQ(b->style, 0x50010000u);
  EXPECT_EQ(c->style, 0x50010003u);
}

TEST_F(EditorTest, FontChoiceRecreatesTheFontAsOneUndoStep) {
  Control* b = Add(kCtlButton, 20, 20, 50, 14, u"IDC_B");
  const DialogFont before = form_->font;
  const std::vector<std::string> stepsBefore = UndoNames();
  // The flag is cleared first, so that finding the document unsaved further down can be put down
  // to the font change and not to the set-up.
  SetDocumentModified(false);
  // The same font again is no change and no step.
  editor_->SetFont(before.face, before.weight, before.italic != 0, before.charset, before.pointSize);
  EXPECT_EQ(UndoNames(), stepsBefore);
  editor_->SetFont(u"Tahoma", 700, true, 0, 11);
  EXPECT_EQ(A(form_->font.face), "Tahoma");
  EXPECT_EQ(form_->font.pointSize, 11);
  EXPECT_EQ(form_->font.weight, 700);
  EXPECT_TRUE(form_->font.italic);
  EXPECT_EQ(form_->font.charset, 0);
  EXPECT_EQ(A(editor_->FontText()), "Tahoma (11)");
  ASSERT_FALSE(UndoNames().empty());
  EXPECT_EQ(UndoNames()[0], "Font");
  EXPECT_FALSE(GetDocument().saved);
  // The button is still 50 units of two pixels, as the test metrics give the same base units for
  // every font.
  EXPECT_EQ(b->pcx, 100);  // pixel rectangles recomputed
  // Undo gives the FONT line back whole; redo the chosen one.
  Undo();
  EXPECT_EQ(A(form_->font.face), A(before.face));
  EXPECT_EQ(form_->font.pointSize, before.pointSize);
  EXPECT_EQ(form_->font.weight, before.weight);
  EXPECT_EQ(form_->font.charset, before.charset);
  Redo();
  EXPECT_EQ(A(editor_->FontText()), "Tahoma (11)");
  // A long face is cut to 31 characters; sizes stay within 1 to 1638.
  editor_->SetFont(std::u16string(40, u'F'), 400, false, 1, 0);
  // A Windows LOGFONT face has room for 32 characters including the closing zero, which leaves 31.
  EXPECT_EQ(form_->font.face.size(), 31u);
  EXPECT_EQ(form_->font.pointSize, 1);
  editor_->SetFont(u"Tahoma", 400, false, 1, 999999999);
  EXPECT_EQ(form_->font.pointSize, 1638);
}

// A font box left alone gives back the dialog's own font: a face longer
// than the box holds, a weight of 700 and an italic byte of 255 stay as
// read, and nothing is recorded.
TEST_F(EditorTest, TheDialogsOwnFontGivenBackIsNoChange) {
  // Forty characters, longer than the 31 a font box can hold, so the box would return a shortened
  // face for a dialog nobody changed.
  const std::u16string face = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  form_ = std::make_unique<DialogForm>(9, face, 700, 255, 0, nullptr, 0, 0, 200, 100, 0x80C80080, 0, nullptr);
  editor_ = std::make_unique<FormEditor>(*form_, recorder_, aids_);
  SetDocumentModified(false);
  // The italic argument is a bool while the dialog holds the byte 255. Any nonzero byte counts as
  // italic in the comparison, and the byte itself must stay 255, or the saved dialog would differ
  // from the one read.
  editor_->SetFont(face, 700, true, 0, 9);
  EXPECT_TRUE(UndoNames().empty());
  EXPECT_TRUE(form_->font.face == face);
  EXPECT_EQ(form_->font.italic, 255);
  EXPECT_EQ(form_->font.weight, 700);
  EXPECT_EQ(form_->font.pointSize, 9);
  // The box's 31 characters of that face are that face too.
  editor_->SetFont(face.substr(0, 31), 700, true, 0, 9);
  EXPECT_TRUE(UndoNames().empty());
  EXPECT_TRUE(form_->font.face == face);
}

TEST_F(EditorTest, MenuRowListsTheDocumentsMenus) {
  std::vector<std::u16string> names = editor_->MenuChoices();
  ASSERT_EQ(names.size(), 1u);
  // The empty first choice means no menu, and it is there even when the document has no menu at
  // all.
  EXPECT_TRUE(names[0].empty());
}

// --- Layout commands --------------------------------------------------------------------------------------

TEST_F(EditorTest, AlignLeftsIndividuallyAndAsGroup) {
  Control* p = Add(kCtlButton, 10, 10, 20, 10, u"IDC_P");
  Control* a = Add(kCtlButton, 30, 30, 20, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 50, 50, 20, 10, u"IDC_B");
  editor_->SelectOnly(a);
  editor_->AddToSelection(b, false);
  // The control added last is the primary one, and it is the reference for the layout commands.
  // That is why IDC_P is added at the end although it was created first.
  editor_->AddToSelection(p, false);
  editor_->AlignIndividually(40021);
  // The primary's left edge is 10 units, so 20 pixels.
  EXPECT_EQ(a->px, 20);
  EXPECT_EQ(b->px, 20);
  EXPECT_EQ(UndoNames()[0], "Layout");
  Undo();
  EXPECT_EQ(a->x, 30);
  EXPECT_EQ(b->x, 50);
  // As group: the left-most of the others (A at 30) lands on P's left.
  editor_->SelectOnly(a);
  editor_->AddToSelection(b, false);
  editor_->AddToSelection(p, false);
  // The group moves as one: the left-most of the others goes from 30 to 10, and the same -20 takes
  // the second from 50 to 30. Individual alignment would have put both at 10.
  editor_->AlignAsGroup(40021);
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(b->x, 30);
  EXPECT_EQ(UndoNames()[0], "Align As group");
}

TEST_F(EditorTest, VerticalSpacing) {
  Control* a = Add(kCtlButton, 10, 10, 20, 14, u"IDC_A");
  Control* b = Add(kCtlButton, 10, 15, 20, 14, u"IDC_B");
  Control* c = Add(kCtlButton, 10, 60, 20, 14, u"IDC_C");
  editor_->SelectAll();
  // The outer controls stay and the gaps between are made equal. The span from 10 to 74 is 64
  // units, the three heights take 42, and the remaining 22 give two gaps of 11. The middle one
  // goes to 10 + 14 + 11 = 35.
  editor_->SpaceVertically();
  EXPECT_EQ(a->y, 10);
  EXPECT_EQ(b->y, 35);
  EXPECT_EQ(c->y, 60);
  EXPECT_EQ(UndoNames()[0], "Vertically space");
}

TEST_F(EditorTest, SameSizeCentringAndOrder) {
  Control* p = Add(kCtlButton, 10, 10, 40, 20, u"IDC_P");
  Control* a = Add(kCtlButton, 170, 60, 20, 10, u"IDC_A");
  Control* pic = Add(kCtlPicture, 100, 10, 20, 20, u"IDC_I", 0x50000003);  // shows an icon
  editor_->SelectOnly(a);
  editor_->AddToSelection(pic, false);
  editor_->AddToSelection(p, false);
  // Taking the primary's 40 x 20 would put the right edge at 170 + 40 = 210, so the control is
  // moved left to 160. The picture shows an icon and keeps its own size.
  editor_->AlignIndividually(40016);
  EXPECT_EQ(DialogRect(*a), (DuRect{160, 60, 200, 80}));  // pushed back inside
  EXPECT_EQ(pic->cx, 20);
  // The primary's centre is 20 down and 30 across. A control of 40 x 20 centred there has its top
  // at 10 and, after the second command, its left at 10.
  editor_->CenterOnControl(40025);
  EXPECT_EQ(a->y, 10);
  editor_->CenterOnControl(40027);
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(UndoNames()[0], "Center control");
  // Order: Bring To Front on the last control records nothing.
  size_t steps = UndoNames().size();
  editor_->SelectOnly(pic);
  // The front is the end of the template order. The picture is there already, so nothing changes
  // and no step may be recorded. The next command sends it to the beginning.
  editor_->OrderCommand(40117);
  EXPECT_EQ(UndoNames().size(), steps);
  editor_->OrderCommand(40118);
  EXPECT_EQ(form_->Controls()[0].get(), pic);
  EXPECT_EQ(UndoNames()[0], "Set Control Order");
  Undo();
  EXPECT_EQ(form_->Controls()[2].get(), pic);
}

TEST_F(EditorTest, TabOrderSorts) {
  Control* a = Add(kCtlButton, 10, 10, 10, 10, u"IDC_A");
  Control* b = Add(kCtlButton, 50, 10, 10, 10, u"IDC_B");
  Control* c = Add(kCtlButton, 10, 40, 10, 10, u"IDC_C");
  Control* d = Add(kCtlButton, 50, 40, 10, 10, u"IDC_D");
  // Three bits choose the order. Bit 4 goes row by row, and without it column by column; bit 1
  // goes from right to left; bit 2 goes from the bottom up. Flags 5 thus read the rows from the
  // right: b, a, then d, c.
  struct Case { int flags; std::vector<Control*> want; } cases[] = {
      {4, {a, b, c, d}}, {5, {b, a, d, c}}, {0, {a, c, b, d}}, {2, {c, a, d, b}},
      {6, {c, d, a, b}}, {7, {d, c, b, a}}, {1, {b, d, a, c}}, {3, {d, b, c, a}},
  };
  for (const auto& k : cases) {
    // The list starts in reverse, so most expected orders cannot come out right by being left
    // alone.
    std::vector<Control*> v{d, c, b, a};
    SortControlsByPosition(v, k.flags);
    EXPECT_EQ(v, k.want) << "flags " << k.flags;
  }
  std::vector<Control*> v{c, a, d, b};
  // True sorts the IDs in descending order.
  SortControlsById(v, true);
  EXPECT_EQ(v, (std::vector<Control*>{d, c, b, a}));
  // The wizard with tab stops only: the listed controls change places among
  // the places they held, the others stay.
  std::vector<Control*> all{a, b, c, d};
  // The listed controls hold places 1 and 3. Place 1 takes d and place 3 takes b, in the order of
  // the list, while a and c do not move.
  ReorderSubset(all, {d, b});
  EXPECT_EQ(all, (std::vector<Control*>{a, d, c, b}));
  editor_->ApplyTabOrder({d, b});
  EXPECT_EQ(form_->Controls()[1].get(), d);
  EXPECT_EQ(form_->Controls()[3].get(), b);
}

// --- Clipboard ----------------------------------------------------------------------------------------------

TEST_F(EditorTest, PasteTwiceStepsAndFits) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
  editor_->SelectOnly(a);
  editor_->CopySelection();
  editor_->Paste(false);
  ASSERT_EQ(form_->Controls().size(), 2u);
  Control* first = form_->Controls()[1].get();
  // Each paste lies 5 units right of and below the one before, so copies do not hide each other.
  // The step is kept in the clipboard entry itself, which the test changes below to set up the
  // next case.
  EXPECT_EQ(first->x, 15);
  EXPECT_EQ(first->y, 15);
  EXPECT_EQ(A(first->GetName()), "IDC_A1");  // the name is taken in this dialog
  editor_->Paste(false);
  EXPECT_EQ(form_->Controls()[2]->x, 20);
  EXPECT_EQ(UndoNames(), (std::vector<std::string>{"Paste", "Paste"}));
  // Reaching past the right edge puts it at the margin (or 0).
  ControlClipboard()[0].x = 160;
  aids_.SetMarginVisible(true);
  editor_->Paste(false);
  // From 160 the paste would reach past 200 with its width of 50, so x restarts at the margin. The
  // new position is written back to the clipboard, and later pastes go on from there.
  EXPECT_EQ(form_->Controls()[3]->x, 7);
  EXPECT_EQ(ControlClipboard()[0].x, 7);
  // Paste here centres on the point.
  editor_->Paste(true, 100, 50);
  // The point is given in dialog units, and the 50 x 14 control is centred on it: 75 to 125 and 43
  // to 57.
  EXPECT_EQ(DialogRect(*form_->Controls()[4]), (DuRect{75, 43, 125, 57}));
  Undo();
  EXPECT_EQ(form_->Controls().size(), 4u);
  Redo();
  EXPECT_EQ(form_->Controls().size(), 5u);
}

TEST_F(EditorTest, PasteIntoAnotherDialogKeepsTheId) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
  editor_->SelectOnly(a);
  editor_->CopySelection();
  DialogForm other(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 200, 100, 0x80C80080, 0, nullptr);
  UndoRecorder otherUndo;
  FormEditor otherEditor(other, otherUndo, aids_);
  // The clipboard is shared by all editors, so what one editor copied another can paste. Names are
  // taken per dialog, so here IDC_A is free and is kept together with its value.
  otherEditor.Paste(false);
  ASSERT_EQ(other.Controls().size(), 1u);
  EXPECT_EQ(A(other.Controls()[0]->GetName()), "IDC_A");
  EXPECT_EQ(other.Controls()[0]->GetValue(), a->GetValue());
}

TEST_F(EditorTest, CutUndoRestoresAndKeepsTheClipboard) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
  Add(kCtlEdit, 10, 40, 50, 14, u"IDC_E");
  editor_->SelectOnly(a);
  editor_->CutSelection();
  ASSERT_EQ(form_->Controls().size(), 1u);
  EXPECT_TRUE(editor_->DialogSelected());
  // Cutting is recorded as an ordinary deletion. The undo therefore restores the control and
  // leaves the clipboard as the cut filled it.
  EXPECT_EQ(UndoNames()[0], "Delete");
  Undo();
  ASSERT_EQ(form_->Controls().size(), 2u);
  EXPECT_EQ(A(form_->Controls()[0]->GetName()), "IDC_A");
  EXPECT_EQ(DialogRect(*form_->Controls()[0]), (DuRect{10, 10, 60, 24}));
  EXPECT_EQ(ControlClipboard().size(), 1u);
  Redo();
  EXPECT_EQ(form_->Controls().size(), 1u);
  // Deleting with the dialog current does nothing.
  editor_->SelectDialog();
  editor_->DeleteSelection();
  EXPECT_EQ(form_->Controls().size(), 1u);
}

// Undoing a deletion puts every control back at its place in the template
// (the tab order), whatever the order they were selected in; redo and undo
// again keep it.
TEST_F(EditorTest, UndoingADeletionKeepsTheTemplateOrder) {
  const char16_t* ids[] = {u"IDC_0", u"IDC_1", u"IDC_2", u"IDC_3", u"IDC_4", u"IDC_5"};
  std::vector<Control*> made;
  for (int i = 0; i < 6; ++i) made.push_back(Add(kCtlButton, 10, 10 + 16 * i, 50, 14, ids[i]));
  // Gives the template order as a string of digits: each name loses its "IDC_", so an untouched
  // form reads "012345".
  auto order = [&] {
    std::string names;
    for (const auto& c : form_->Controls()) names += A(c->GetName()).substr(4);
    return names;
  };
  struct Case {
    std::vector<int> picked;  // in the order they are selected
    const char* left;
  } cases[] = {{{2}, "01345"}, {{0}, "12345"}, {{5}, "01234"}, {{4, 1, 2}, "035"}, {{5, 0, 3}, "124"},
               {{3, 2, 1, 0, 4, 5}, ""}};
  // The orders in which controls are picked differ from the template order on purpose. For {4, 1,
  // 2}, putting the controls back in the order they were selected would scramble the tab order.
  for (const Case& k : cases) {
    editor_->SelectOnly(made[k.picked[0]]);
    for (size_t i = 1; i < k.picked.size(); ++i) editor_->AddToSelection(made[k.picked[i]], false);
    editor_->DeleteSelection();
    EXPECT_EQ(order(), k.left);
    Undo();
    EXPECT_EQ(order(), "012345");
    Redo();
    EXPECT_EQ(order(), k.left);
    Undo();
    EXPECT_EQ(order(), "012345");
    // A control that was deleted and brought back need not be the same object, so the pointers are
    // read from the form again before the next case uses them. The order has just been checked, so
    // index and name still match.
    made.clear();
    for (const auto& c : form_->Controls()) made.push_back(c.get());
  }
}

TEST_F(EditorTest, SelectAllOnAnEmptyDialogChangesNothing) {
  editor_->SelectAll();
  EXPECT_TRUE(editor_->DialogSelected());
  EXPECT_TRUE(editor_->Selection().empty());
}

// --- Dialog properties ----------------------------------------------------------------------------------

TEST_F(EditorTest, DialogRowsTable) {
  // Row numbers are indexes into this table, and the row constants and bare numbers used in these
  // tests rely on its order. A row inserted in the middle would shift all that follow.
  const auto& t = DialogPropertyTable();
  EXPECT_EQ(A(GetUiString(t[0].uiText)), "Appearance");
  EXPECT_EQ(A(GetUiString(t[9].uiText)), "Layout RTL");
  EXPECT_EQ(A(GetUiString(t[19].uiText)), "Tool Window ");
  EXPECT_EQ(A(GetUiString(t[52].uiText)), "Height");
  EXPECT_EQ(A(GetUiString(t[3].choiceTexts[3])), "Dialog Frame");
  // SetStyles round trip of the default dialog's words.
  editor_->SetStyles(0, 0x90C8088C);
  // The extended style is passed first, then the style. 0x90C8088C includes DS_CENTER,
  // DS_MODALFRAME, DS_FIXEDSYS and DS_3DLOOK, and border choice 3 is "Dialog Frame".
  EXPECT_EQ(editor_->DialogRowValue(kRowBorder), 3);
  EXPECT_EQ(editor_->DialogRowValue(kRowStyle), 1);
  EXPECT_EQ(editor_->DialogRowValue(kRowSystemFont), kFalse);  // DS_FIXEDSYS without DS_SETFONT
  EXPECT_EQ(editor_->DialogRowValue(kRowTitleBar), kTrue);
  EXPECT_EQ(editor_->DialogRowValue(48), kTrue);  // Center
  EXPECT_EQ(editor_->DialogRowValue(1), kTrue);   // 3DLook
  EXPECT_EQ(editor_->DialogRowValue(2), kFalse);
}

TEST_F(EditorTest, DialogRowChanges) {
  editor_->SetStyles(0, 0x90C8088C);
  editor_->OnDialogPropertyChanged(9, kTrue);
  // WS_EX_LAYOUTRTL alone. The next row adds 0x4000, WS_EX_LEFTSCROLLBAR, without disturbing it.
  EXPECT_EQ(form_->exStyle, 0x00400000u);
  EXPECT_EQ(editor_->DialogRowValue(10), kFalse);
  editor_->OnDialogPropertyChanged(10, kTrue);
  EXPECT_EQ(form_->exStyle, 0x00404000u);
  EXPECT_EQ(editor_->DialogRowValue(9), kTrue);
  // Border None removes the caption and both boxes.
  editor_->OnDialogPropertyChanged(kRowBorder, 0);
  // The mask is WS_CAPTION, the minimize and maximize box bits and DS_MODALFRAME. Rows that depend
  // on a caption become read-only, since setting them would contradict the border.
  EXPECT_EQ(form_->style & 0x00C30080u, 0u);
  EXPECT_EQ(editor_->DialogRowValue(kRowTitleBar), kFalse);
  EXPECT_TRUE(editor_->DialogRowReadOnly(kRowCaption));
  EXPECT_TRUE(editor_->DialogRowReadOnly(kRowMinimizeBox));
  // Use System Font False keeps DS_SETFONT.
  editor_->OnDialogPropertyChanged(kRowSystemFont, kFalse);
  // 0x48 is DS_SETFONT with DS_FIXEDSYS, together DS_SHELLFONT. The style began with DS_FIXEDSYS
  // alone; after False that bit is gone and DS_SETFONT is set.
  EXPECT_EQ(form_->style & 0x48u, 0x40u);
  form_->font.face = u"Arial";
  editor_->OnDialogPropertyChanged(kRowSystemFont, kTrue);
  // Turning the system font on replaces the face as well as the style bits. The Arial above was
  // written directly to the form and is no undo step, so the count below is five for five row
  // changes.
  EXPECT_EQ(A(form_->font.face), "Ms Shell Dlg");
  EXPECT_EQ(UndoNames().size(), 5u);
  EXPECT_EQ(UndoNames()[0], "Dialog Property");
  Undo(5);
  EXPECT_EQ(form_->style, 0x90C8088Cu);
  EXPECT_EQ(form_->exStyle, 0u);
  EXPECT_EQ(editor_->DialogRowValue(kRowBorder), 3);
}

TEST_F(EditorTest, DialogNumberRows) {
  Add(kCtlButton, 100, 10, 60, 14, u"IDC_A");
  // A number row returns 0 when the text is refused and 3 when it is taken.
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowX, u"12a"), 0);
  ASSERT_EQ(sink_.texts.size(), 1u);
  EXPECT_EQ(sink_.texts[0], "Error: Integer value expected.");
  // Empty text counts as 0 and is not an error.
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowX, u""), 3);
  EXPECT_EQ(form_->x, 0);
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowY, u"40"), 3);
  EXPECT_EQ(form_->y, 40);
  EXPECT_EQ(UndoNames()[0], "Set Position");
  Undo();
  EXPECT_EQ(form_->y, 0);
  // The step left is the one of the X row, recorded although x stayed at 0.
  EXPECT_EQ(UndoNames().size(), 1u);  // the undo recorded nothing
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowWidth, u"3"), 3);
  // A dialog cannot be made narrower than its controls: the button ends at 100 + 60 = 160. Once it
  // is removed, the floor is 5.
  EXPECT_EQ(form_->cx, 160);  // the right edge of the right-most control
  editor_->RemoveControl(form_->Controls()[0]->serial);
  editor_->OnDialogNumberRow(kRowWidth, u"3");
  EXPECT_EQ(form_->cx, 5);
  // A width the template holds is limited so that the pixel width stays
  // within 32767; one it cannot hold is refused with the range.
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowWidth, u"99999999999999"), 0);
  EXPECT_EQ(sink_.texts.back(), "Error: Enter a whole number from 0 to 32767.");
  EXPECT_EQ(form_->cx, 5);
  editor_->OnDialogNumberRow(kRowWidth, u"32767");
  // 0x1FFFC is 32767 * 4, and a pixel width is units * 8 / 4 here. The limit is therefore 16383
  // units, or 32766 pixels.
  EXPECT_EQ(form_->cx, 0x1FFFC / 8);
  EXPECT_EQ(UndoNames()[0], "Resize Dialog");
  Undo();
  EXPECT_EQ(form_->cx, 5);
  EXPECT_EQ(editor_->OnDialogNumberRow(kRowY, u"40000"), 0);
  EXPECT_EQ(sink_.texts.back(), "Error: Enter a whole number from -32768 to 32767.");
}

// Every number row of the dialog and of a control: what each takes, what it
// refuses (once, with the range for a number outside it), and that a
// refused text changes nothing.
TEST_F(EditorTest, NumberRowsTakeTheirRangeAndRefuseTheRestOnce) {
  const std::string notNumber = "Error: Integer value expected.";
  // The bounds are those of a signed 16-bit number, which is how a dialog template stores
  // positions. Sizes have the same upper bound but cannot be negative.
  const std::string position = "Error: Enter a whole number from -32768 to 32767.";
  const std::string size = "Error: Enter a whole number from 0 to 32767.";
  struct Case {
    bool control;
    int row;
    const char16_t* text;
    int32_t stored;     // the value the row then holds
    std::string told;   // the one box shown, or empty
  } cases[] = {
      {false, kRowX, u"-5", -5, ""},
      {false, kRowX, u"-32768", -32768, ""},
      {false, kRowX, u"32767", 32767, ""},
      {false, kRowX, u"32768", 0, position},
      {false, kRowX, u"-32769", 0, position},
      {false, kRowY, u"-99999999999999999999", 0, position},
      {false, kRowY, u"4294967249", 0, position},  // no wrap to -47
      {false, kRowX, u"-", 0, notNumber},
      {false, kRowX, u"5-", 0, notNumber},
      {false, kRowX, u"--5", 0, notNumber},
      {false, kRowX, u"+5", 0, notNumber},
      {false, kRowX, u" 5", 0, notNumber},
      {false, kRowWidth, u"-1", 200, size},
      {false, kRowHeight, u"32768", 100, size},
      {false, kRowHeight, u"1x", 100, notNumber},
      {true, 161, u"-47", -47, ""},
      {true, 162, u"-32768", -32768, ""},
      {true, 161, u"-32769", 10, position},
      {true, 162, u"65535", 10, position},
      {true, 161, u"abc", 10, notNumber},
      {true, 163, u"-3", 50, size},
      {true, 164, u"32768", 14, size},
      {true, 164, u"2.5", 14, notNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(A(c.text));
    // Position and size are reset for each case, so a refused text must leave these very values: 0
    // for the position, 200 and 100 for the size, and 10, 10, 50, 14 for the control.
    form_->x = form_->y = 0;
    form_->cx = 200, form_->cy = 100;
    Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
    editor_->SelectOnly(a);
    sink_.texts.clear();
    const int result = c.control ? editor_->OnControlNumberRow(c.row, c.text) : editor_->OnDialogNumberRow(c.row, c.text);
    EXPECT_EQ(result, c.told.empty() ? 3 : 0);
    if (c.told.empty()) EXPECT_TRUE(sink_.texts.empty());
    else EXPECT_EQ(sink_.texts, std::vector<std::string>{c.told});
    int32_t now = 0;
    if (!c.control) now = c.row == kRowX ? form_->x : c.row == kRowY ? form_->y : c.row == kRowWidth ? form_->cx : form_->cy;
    else now = c.row == 161 ? a->x : c.row == 162 ? a->y : c.row == 163 ? a->cx : a->cy;
    // For a refused text the expected value is the one set above, which proves that nothing was
    // stored before the check failed.
    EXPECT_EQ(now, c.stored);
    editor_->RemoveControl(a->serial);
  }
  // Only the positions take a minus sign in the window.
  EXPECT_TRUE(NumberRowTakesSign(kRowX, false) && NumberRowTakesSign(kRowY, false));
  EXPECT_TRUE(NumberRowTakesSign(161, true) && NumberRowTakesSign(162, true));
  EXPECT_FALSE(NumberRowTakesSign(kRowWidth, false) || NumberRowTakesSign(163, true) || NumberRowTakesSign(164, true));
}

TEST_F(EditorTest, ChoiceRowOnThreeControlsIsOneStep) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A", 0x50010000);
  Control* b = Add(kCtlButton, 10, 30, 50, 14, u"IDC_B", 0x50000000);
  Control* c = Add(kCtlButton, 10, 50, 50, 14, u"IDC_C", 0x50010000);
  editor_->SelectAll();
  // The second control lacks WS_TABSTOP, so the three have no common value, and -1 says so.
  EXPECT_EQ(editor_->CommonControlValue(158), -1);
  editor_->OnControlPropertyChanged(158, kFalse);  // Tabstop
  EXPECT_EQ(a->style & 0x10000u, 0u);
  EXPECT_EQ(c->style & 0x10000u, 0u);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"Set property"});
  EXPECT_EQ(editor_->CommonControlValue(158), kFalse);
  // One undo has to give each control its own earlier value back: the second had no tab stop
  // before the change and must not gain one.
  Undo();
  EXPECT_EQ(a->style, 0x50010000u);
  EXPECT_EQ(b->style, 0x50000000u);
  EXPECT_EQ(c->GetPropertyValue(158), kTrue);
  EXPECT_EQ(b->GetPropertyValue(158), kFalse);
}

TEST_F(EditorTest, IdRow) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
  Add(kCtlButton, 10, 30, 50, 14, u"IDC_B");
  editor_->SelectOnly(a);
  // Both texts are refused with one message each, and the name stays. The second is refused
  // because another control of the same dialog has it.
  EXPECT_EQ(editor_->OnControlIdRow(u"70000", nullptr, true), 0);
  EXPECT_EQ(editor_->OnControlIdRow(u"IDC_B", nullptr, true), 0);
  ASSERT_EQ(sink_.texts.size(), 2u);
  EXPECT_EQ(sink_.texts[1], "Error: This ID is already used by another control of this dialog resource.");
  EXPECT_EQ(editor_->OnControlIdRow(u"IDC_NEW", nullptr, true), 3);
  EXPECT_EQ(A(a->GetName()), "IDC_NEW");
  Undo();
  EXPECT_EQ(A(a->GetName()), "IDC_A");
  // The same ID in another dialog is accepted.
  DialogForm other(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 200, 100, 0x80C80080, 0, nullptr);
  UndoRecorder otherUndo;
  FormEditor otherEditor(other, otherUndo, aids_);
  ControlTemplate t;
  t.type = kCtlButton;
  t.x = 5, t.y = 5, t.cx = 50, t.cy = 14;
  // The template has no name, so this control gets an automatic one first and is then renamed to
  // IDC_B.
  Control* x = otherEditor.AddControl(t);
  otherEditor.SelectOnly(x);
  EXPECT_EQ(otherEditor.OnControlIdRow(u"IDC_B", nullptr, true), 3);
}

TEST_F(EditorTest, ControlPositionRowsAreLimited) {
  Control* a = Add(kCtlButton, 10, 10, 50, 14, u"IDC_A");
  editor_->SelectOnly(a);
  editor_->OnControlNumberRow(161, u"190");
  // 190 + 50 would pass the right edge, so x becomes 200 - 50 = 150.
  EXPECT_EQ(a->x, 150);
  editor_->OnControlNumberRow(163, u"2");
  // Widths under the control type's minimum are raised to it, and the row still records a step.
  EXPECT_EQ(a->cx, a->minWidth);
  EXPECT_EQ(UndoNames(), (std::vector<std::string>{"Resize Control", "Move Control"}));
}

// --- Progress sample --------------------------------------------------------------------------------------

TEST(ProgressSample, ChunksAndSmooth) {
  ProgressSample s;
  int32_t chunk = 0, gap = 0;
  auto spans = ComputeProgressSpans(0, 98, 13, s, false, -1, -1, &chunk, &gap);
  EXPECT_EQ(chunk, 9);
  EXPECT_EQ(gap, 2);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_TRUE(spans[0].bar);
  // With a chunk of 9 and a gap of 2 each place takes 11 pixels. The bar fills the chunk it has
  // begun, so it ends at 7 * 11 = 77, where the smooth bar ends at 69.
  EXPECT_EQ(spans[0].to, 77);
  auto smooth = ComputeProgressSpans(0x1, 98, 13, s, false, -1, -1);
  EXPECT_EQ(smooth[0].to, 69);
  // Themed: smooth does not apply, the theme's chunk and gap do.
  auto themed = ComputeProgressSpans(0x1, 98, 13, s, true, 6, 2);
  // The theme's 6 and 2 make places of 8, and the chunk begun at 64 is filled up to 72.
  EXPECT_EQ(themed[0].to, 72);
  auto chunks = SplitIntoChunks(spans[0], 9, 2);
  ASSERT_EQ(chunks.size(), 14u);  // seven chunks, the last gap cut at 77
  // The seventh chunk starts at 6 * 11 = 66. Chunks and gaps alternate, so it has index 12.
  EXPECT_EQ(chunks[12].from, 66);
  EXPECT_EQ(chunks[12].to, 75);
  EXPECT_FALSE(chunks.back().bar);
  EXPECT_EQ(chunks.back().to, 77);
  // An empty range draws no bar instead of a negative one.
  s.maximum = s.minimum = 5;
  auto empty = ComputeProgressSpans(0, 98, 13, s, false, -1, -1);
  // With no range there is no share to compute, and one span that is not bar covers the whole
  // width.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(empty[0].bar);
}

TEST(ProgressSample, Marquee) {
  ProgressSample s;
  s.marqueePosition = 0;
  auto spans = ComputeProgressSpans(0x8, 98, 13, s, false, -1, -1);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_TRUE(spans[0].bar);
  // The marquee is five places long: 5 * 11 = 55 from position 0.
  EXPECT_EQ(spans[0].to, 55);
  s.marqueePosition = 7;  // n = 9, e = 12: wraps
  spans = ComputeProgressSpans(0x8, 98, 13, s, false, -1, -1);
  // Places 7 to 11 are wanted but there are 9, so three wrap to the start. The bar is 0 to 33,
  // then comes a gap up to 7 * 11 = 77, then bar again to the right end.
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].to, 33);
  EXPECT_EQ(spans[1].to, 77);
  EXPECT_TRUE(spans[2].bar);
}

}  // namespace

namespace {

// --- Windows the layer creates ----------------------------------------------------------------

TEST_F(EditorTest, PreviewAndTestWindowSpecs) {
  Control* custom = Add(kCtlCustom, 10, 10, 40, 20, u"IDC_X", 0x50000000);
  ASSERT_TRUE(custom);
  // The comparison ignores case, as window class names do. The preview and the test dialog have to
  // agree for each name, so both are asked.
  struct Case { const char16_t* cls; bool create; } cases[] = {
      {u"DlgsmithWnd", false}, {u"dlgsmithwnd", false}, {u"Window", false}, {u"Link", false},
      {u"MyMDIClient", false}, {u"ListBoxOwner", false}, {u"NotifyWnd", false}, {u"NativeFontCtl", false},
      {u"SysLink", true}, {u"MyOwnClass", true},
  };
  for (const auto& k : cases) {
    static_cast<CustomControl*>(custom)->className = k.cls;
    EXPECT_EQ(PreviewWindowSpec(*custom).create, k.create) << A(k.cls);
    EXPECT_EQ(TestWindowSpec(*custom).create, k.create) << A(k.cls);
  }
  Control* rich = Add(kCtlRichEdit, 10, 40, 40, 20, u"IDC_R", 0x50810000);
  ControlWindowSpec p = PreviewWindowSpec(*rich);
  // The preview uses a plain EDIT in place of the rich edit class. It is hidden, and its WS_BORDER
  // becomes WS_EX_CLIENTEDGE (0x200). The test window gets the real class and stays visible.
  EXPECT_EQ(A(p.className), "EDIT");
  EXPECT_EQ(p.style & 0x10800000u, 0u);  // hidden, border turned into a client edge
  EXPECT_EQ(p.exStyle & 0x200u, 0x200u);
  ControlWindowSpec t = TestWindowSpec(*rich);
  EXPECT_EQ(A(t.className), "RichEdit20W");
  EXPECT_EQ(t.style & 0x10000000u, 0x10000000u);
  Control* owner = Add(kCtlButton, 60, 10, 50, 14, u"IDC_O", 0x5001000B);
  // Type 0xB is BS_OWNERDRAW. The preview replaces it with an ordinary push button, while the test
  // window keeps the type.
  EXPECT_EQ(PreviewWindowSpec(*owner).style & 0xFu, 0u);
  EXPECT_EQ(TestWindowSpec(*owner).style & 0xFu, 0xBu);
  EXPECT_EQ(PreviewWindowSpec(*owner).pixels, (DuRect{120, 20, 220, 48}));
}

TEST_F(EditorTest, DialogHeaderForTheDialogManager) {
  form_->style = 0x90C808CC;  // with DS_SETFONT
  form_->x = 3, form_->y = 4;
  auto bytes = DialogHeaderBytes(*form_, PreviewHeaderStyle(form_->style));
  // A DLGTEMPLATE takes 18 bytes, and the menu, class and title add an empty 16-bit word each. No
  // font follows, so DS_SETFONT must be cleared, or the dialog manager would read past the end for
  // one.
  ASSERT_EQ(bytes.size(), 24u);
  uint32_t style = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  // The mask removes WS_POPUP, WS_CHILD, WS_VISIBLE, WS_DISABLED and WS_CLIPCHILDREN. Then child,
  // disabled and clip children are put in, so the preview is a hidden, disabled child.
  EXPECT_EQ(style, (0x90C808CCu & 0x25FFFFFFu & ~0x40u) | 0x4A000000u);
  EXPECT_EQ(bytes[10], 3);
  EXPECT_EQ(bytes[14], 200);
  EXPECT_EQ(bytes[16], 100);
  EXPECT_EQ(TestDialogStyle(0x4A000000), 0x96000000u);  // child and disabled go, clip children stays
}

TEST_F(EditorTest, DialogHandlesAndResizeLimits) {
  // Handles are numbered as on controls: 3 right, 4 bottom right, 5 bottom. Those that would move
  // the dialog's left or top edge give -1.
  EXPECT_EQ(HitDialogHandle(100, 60, 112, 42), 3);
  EXPECT_EQ(HitDialogHandle(100, 60, 112, 72), 4);
  EXPECT_EQ(HitDialogHandle(100, 60, 60, 72), 5);
  EXPECT_EQ(HitDialogHandle(100, 60, 6, 6), -1);  // fixed handles are not active
  int32_t cx = 0, cy = 0;
  // The wanted size is in pixels and the result in dialog units. The floor is 5 on each axis.
  DialogResizeStep(*form_, 4, 2, 2, 0, cx, cy);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 5);
  Add(kCtlButton, 100, 10, 60, 14, u"IDC_A");
  // The button ends at 160, 24, and the margin of 7 is kept beyond it, so the smallest size is 167
  // x 31.
  DialogResizeStep(*form_, 4, 20, 20, 7, cx, cy);
  EXPECT_EQ(cx, 167);
  EXPECT_EQ(cy, 31);
  // The bottom handle leaves the width at 200 whatever x is asked for; 400 pixels of height are
  // 200 units.
  DialogResizeStep(*form_, 5, 20, 400, 0, cx, cy);
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(cy, 200);
}

}  // namespace

namespace {

TEST_F(EditorTest, ContextMenuEnabling) {
  // Over the dialog: only Paste here (with a filled clipboard), Preview and Properties.
  auto on = editor_->ContextMenuState();
  // SetUp emptied the clipboard and nothing is selected, so the entries that need either of them
  // are off.
  EXPECT_FALSE(on[0] || on[1] || on[2] || on[3] || on[5] || on[7]);
  EXPECT_TRUE(on[9] && on[11]);
  Control* b = Add(kCtlButton, 10, 10, 50, 14, u"IDC_B");
  Control* e = Add(kCtlEdit, 10, 40, 50, 14, u"IDC_E");
  editor_->SelectOnly(b);
  editor_->CopySelection();
  on = editor_->ContextMenuState();
  EXPECT_TRUE(on[0] && on[1] && on[2] && on[3] && on[5] && on[7]);
  EXPECT_FALSE(on[9]);
  editor_->AddToSelection(e, false);
  on = editor_->ContextMenuState();
  EXPECT_FALSE(on[5]);  // Order needs a single control
}

TEST_F(EditorTest, SelectorOrderAndPointSize) {
  Control* b = Add(kCtlButton, 10, 10, 50, 14, u"IDC_B");
  Control* a = Add(kCtlButton, 10, 40, 50, 14, u"IDC_A");
  std::vector<const Control*> items{b, nullptr, a};
  // A null item sorts before the controls, and the controls go by name, not in the order they were
  // added.
  std::stable_sort(items.begin(), items.end(), CompareSelectorItems);
  EXPECT_EQ(items, (std::vector<const Control*>{nullptr, a, b}));
  editor_->SetPointSize(10);
  EXPECT_EQ(form_->font.pointSize, 10);
  // The font height is negative, as Windows counts character height, and comes from 10 * 96 / 72 =
  // 13.3, rounded to 13.
  EXPECT_EQ(form_->font.height, -13);
  EXPECT_EQ(b->px, 20);  // base units come from the metrics, unchanged here
}

}  // namespace

namespace {

TEST_F(EditorTest, CustomStyleRowsAndTextRow) {
  Control* c = Add(kCtlCustom, 10, 10, 40, 20, u"IDC_X", 0x50000000);
  Control* d = Add(kCtlCustom, 10, 40, 40, 20, u"IDC_Y", 0x50010000);
  editor_->SelectAll();
  // No evaluator is installed yet, and the text ends in an operator without an operand. The first
  // argument chooses between the style (false) and the extended style (true), and so the message.
  EXPECT_EQ(editor_->OnCustomStyleRow(false, u"WS_CHILD |"), 0);
  ASSERT_EQ(sink_.texts.size(), 1u);
  EXPECT_EQ(sink_.texts[0], "Dlgsmith: Invalid style");
  EXPECT_EQ(editor_->OnCustomStyleRow(true, u"0x20q"), 0);
  EXPECT_EQ(sink_.texts[1], "Error: Invalid extended style");
  EXPECT_EQ(editor_->OnCustomStyleRow(false, u"0x50010000"), 3);  // only the first control differs
  EXPECT_EQ(c->style, 0x50010000u);
  // The typed text is kept beside the number it stands for.
  EXPECT_EQ(A(static_cast<CustomControl*>(c)->styleText), "0x50010000");
  EXPECT_EQ(UndoNames()[0], "Custom Control Style");
  Undo();
  EXPECT_EQ(c->style, 0x50000000u);
  EXPECT_EQ(d->style, 0x50010000u);
  // The evaluator of the owner is used when installed.
  editor_->evaluateStyle = [](std::u16string_view text, uint32_t& v) {
    v = text == u"WS_CHILD" ? 0x40000000u : 0;
    return text == u"WS_CHILD";
  };
  EXPECT_EQ(editor_->OnCustomStyleRow(true, u"WS_CHILD"), 3);
  EXPECT_EQ(d->exStyle, 0x40000000u);
  // Text row: "Name change" for the selection, then the fit by the auto-resize type.
  Control* b = Add(kCtlButton, 10, 70, 20, 14, u"IDC_B");
  editor_->SelectOnly(b);
  editor_->autoResizeType = 3;
  editor_->OnControlTextRow(u"A much longer text", nullptr);
  EXPECT_EQ(A(b->GetScriptText()), "A much longer text");
  // The text would need 18 * 8 = 144 pixels, or 72 units, but auto-resize type 3 leaves the width
  // alone.
  EXPECT_EQ(b->cx, 20);
  // The text change is the older of two steps, and the fit after it is the newer, hence Undo(2) to
  // get the old text back.
  EXPECT_EQ(UndoNames()[1], "Name change");
  Undo(2);
  EXPECT_EQ(A(b->GetScriptText()), "");
}

}  // namespace

// State 4 is for WS_DISABLED (0x08000000) and 6 for ES_READONLY (0x800), and disabled wins when
// both are set. Part 0 means there is no theme part to draw, which also happens for types that do
// have a themed border.
TEST(ThemedBorder, TypesPartsAndStates) {
  struct Case {
    int code;
    uint32_t style;
    bool border;
    int part, state;
  };
  const Case cases[] = {
      {kCtlEdit, 0x50810080, true, 1, 1},       {kCtlEdit, 0x58810080, true, 1, 4},
      {kCtlEdit, 0x50810880, true, 1, 6},       {kCtlEdit, 0x58810880, true, 1, 4},
      {kCtlListBox, 0x50A10003, true, 1, 1},    {kCtlListBox, 0x58A10003, true, 1, 4},
      {kCtlListView, 0x50010001, true, 1, 1},   {kCtlRichEdit, 0x50810080, true, 0, 0},
      {kCtlHotKey, 0x50010000, true, 0, 0},     {kCtlDateTimePicker, 0x50010000, true, 0, 0},
      {kCtlIpAddress, 0x50010000, true, 0, 0},  {kCtlButton, 0x50010000, false, 0, 0},
      {kCtlComboBox, 0x50010002, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasThemedBorder(c.code), c.border) << c.code;
    // Both start at -1, so a call that leaves them unwritten fails here. Part 0 and state 0 must
    // be set explicitly.
    int part = -1, state = -1;
    ThemedBorderPartState(c.code, c.style, part, state);
    EXPECT_EQ(part, c.part) << c.code << " " << std::hex << c.style;
    EXPECT_EQ(state, c.state) << c.code << " " << std::hex << c.style;
  }
}

// A control placed from the toolbox takes its kind's first free name
// (IDC_BUTTON1, IDC_BUTTON2, ...), and a pasted one whose name the dialog
// uses the first free name of its stem. Drawn: placements, pastes, deletes,
// undos and names of another dialog whose values this dialog holds (a name
// refused for its value until the control holding the value goes). Each new
// name is judged by asking the table for every lower number of its stem.
TEST_F(EditorTest, NewAndPastedControlsTakeTheLowestFreeNumber) {
  SymbolTable& table = GetSymbolTable();
  // Only the address matters: it is the owner under which the table files the other dialog's
  // names.
  const int other = 0;  // another dialog of the document
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    // The mt19937 sequence for a seed is fixed by the C++ standard, and the plain remainder avoids
    // the library-dependent distributions. A failing seed and step can therefore be repeated
    // anywhere.
    std::mt19937 draw(seed);
    auto pick = [&](int n) { return static_cast<int>(draw() % static_cast<uint32_t>(n)); };
    for (int step = 0; step < 160; ++step) {
      // Out of ten draws, three place a control, two paste, three delete, one undoes and one adds
      // a foreign name. With no controls left, pastes and deletes turn into undos.
      const int what = pick(10);
      auto& controls = form_->Controls();
      Control* added = nullptr;
      if (what < 3) {
        added = Add(pick(2) ? kCtlButton : kCtlEdit, 5, 5, 20, 10);
      } else if (what < 5 && !controls.empty()) {
        // A paste keeps the name when the dialog has it not.
        SymbolEntry* e = controls[pick(static_cast<int>(controls.size()))]->GetSymbol();
        ASSERT_NE(e, nullptr);
        const std::u16string name = SymbolText(*e);
        // The name is in use by the control it was read from, so the new control has to get
        // another number of the same stem.
        added = Add(kCtlButton, 5, 5, 20, 10, name.c_str());
      } else if (what < 8 && !controls.empty()) {
        editor_->SelectDialog();
        editor_->RemoveControl(controls[pick(static_cast<int>(controls.size()))]->serial);
      } else if (what < 9) {
        Undo();
      } else if (!controls.empty()) {
        // Another dialog's name of a higher number, holding a value this
        // dialog's controls use.
        SymbolEntry* e = controls[pick(static_cast<int>(controls.size()))]->GetSymbol();
        const std::u16string name = u"IDC_BUTTON" + port::FromUtf8(std::to_string(1 + pick(40)));
        // A name already in the table is left alone. The foreign name takes a value that a control
        // here holds, so this dialog cannot use the name until that control is gone.
        if (e && e->second.value > 0 && !table.Find(name)) table.AddControlSymbol(name, &other, e->second.value);
      }
      if (!added) continue;
      SymbolEntry* e = added->GetSymbol();
      ASSERT_NE(e, nullptr) << "seed " << seed << " step " << step;
      const std::u16string name = SymbolText(*e);
      // Splits the name at its trailing digits: IDC_BUTTON12 gives the stem IDC_BUTTON and the
      // number 12.
      size_t digits = name.size();
      while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
      const std::u16string stem = name.substr(0, digits);
      const int number = std::stoi(A(name.substr(digits)));
      for (int j = 1; j < number; ++j) {
        const std::u16string lower = stem + port::FromUtf8(std::to_string(j));
        // Asking whether a name is free takes it when it is, so a successful probe is a failure of
        // the test. The name is released again at once, or the probe would disturb the steps that
        // follow.
        if (table.AddControlSymbol(lower, form_.get(), 0)) {
          ADD_FAILURE() << "seed " << seed << " step " << step << ": " << A(name) << " given, " << A(lower)
                        << " was free";
          table.ReleaseControlSymbol(lower, form_.get());
        }
      }
    }
    // Each seed starts with an empty form. The other dialog's names are not released, so later
    // seeds also run against a table that is already partly filled.
    editor_->SelectDialog();
    while (!form_->Controls().empty()) editor_->RemoveControl(form_->Controls().back()->serial);
  }
}
