// The canvas library's objects and document: size limits, handles and hit
// codes, the text form and its escapes, SplitText, groups, undo and the
// paste buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_container.h"
#include "ide/designer/canvas/diagram_entity.h"

using namespace canvas;

namespace {

CRect RectOf(const CDiagramEntity& e) { return e.GetRect(); }

// The tests go on using the returned pointer after Add and never delete it themselves. A group of
// 0 means ungrouped, as the selection and paste tests below rely on.
CDiagramEntity* Make(CDiagramEntityContainer& doc, double l, double t, double r, double b, int group = 0) {
  auto* e = new CDiagramEntity;
  e->SetRect(l, t, r, b);
  e->m_group = group;
  doc.Add(e);
  return e;
}

}  // namespace

// A limit of -1 switches that bound off. The left and top edges stay put and the right and bottom
// edges give way: 50 to 10 is a width of -40, raised to 1, so the right edge lands on 51.
TEST(CanvasObject, SizeLimits) {
  struct Case {
    double l, t, r, b;
    CSize minimum, maximum;
    CRect expected;
  } cases[] = {
      {5, 5, 5, 5, {1, 1}, {-1, -1}, {5, 5, 6, 6}},           // empty becomes 1 x 1
      {50, 0, 10, 20, {1, 1}, {-1, -1}, {50, 0, 51, 20}},     // inverted width raised, not swapped
      {0, 0, 100, 100, {1, 1}, {40, 30}, {0, 0, 40, 30}},     // maximum
      {0, 0, 3, 3, {10, 20}, {-1, -1}, {0, 0, 10, 20}},       // minimum
      {0, 0, 3, 3, {-1, -1}, {-1, -1}, {0, 0, 3, 3}},         // no limits
      {0, 0, -7, -7, {-1, -1}, {-1, -1}, {0, 0, -7, -7}},     // no limit keeps an inverted rectangle
      {1.9, 2.9, 10.9, 10.2, {1, 1}, {-1, -1}, {1, 2, 10, 10}},  // integers truncate
  };
  for (const Case& c : cases) {
    CDiagramEntity e;
    // The limits go in before the rectangle, so that the result shows SetRect applying them.
    e.SetSizeLimits(c.minimum, c.maximum);
    e.SetRect(c.l, c.t, c.r, c.b);
    EXPECT_EQ(c.expected, RectOf(e)) << c.l << "," << c.t << "," << c.r << "," << c.b;
  }
}

// Unlike SetRect, which keeps the left edge and raises an inverted width, SetBounds swaps edges
// given in the wrong order.
TEST(CanvasObject, SetBoundsOrdersTheEdges) {
  CDiagramEntity e;
  e.SetBounds(30, 40, 10, 20);
  EXPECT_EQ(CRect(10, 20, 30, 40), e.GetRect());
}

TEST(CanvasObject, HitCodes) {
  CDiagramEntity e;  // handles 6 x 6: boxes reach 3 either side of a point
  // The rectangle is passed to HitTestRect, so the entity's own is never set. Boxes are half open:
  // the one around x = 200 covers 197 to 202, so 202 hits and 203 misses. Points just outside the
  // rectangle, such as (99, 130), still hit a handle.
  CRect r(100, 100, 200, 160);
  struct Case { CPoint p; int hit; } cases[] = {
      {{99, 130}, HitLeft},    {{150, 130}, HitBody},     {{97, 97}, HitTopLeft},   {{150, 100}, HitTop},
      {{200, 100}, HitTopRight}, {{100, 160}, HitBottomLeft}, {{150, 160}, HitBottom}, {{202, 162}, HitBottomRight},
      {{202, 130}, HitRight},  {{203, 130}, HitNone},    {{96, 97}, HitNone},      {{200, 130}, HitRight},
      {{120, 110}, HitBody},   {{200, 159}, HitBottomRight},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, e.HitTestRect(c.p, r)) << c.p.x << "," << c.p.y;
  // On a tiny object the boxes overlap: the highest code wins (8 over 3).
  CRect tiny(10, 10, 20, 16);
  // (12, 11) is inside the top-left box (7 to 12 both ways), the top box around (15, 10) and the
  // left box around (10, 13), so precedence alone decides the answer.
  EXPECT_EQ(HitLeft, e.HitTestRect(CPoint(12, 11), tiny));
}

TEST(CanvasObject, TextEscapesRoundTrip) {
  CDiagramEntity e;
  e.SetRect(10, 20, 110, 70);
  // Field order is left, top, right, bottom, title, name, group, with six decimals for the edges
  // and a closing semicolon.
  EXPECT_EQ(u"basic:10.000000,20.000000,110.000000,70.000000,,,0;", e.ToText());
  e.SetTitle(u"a:b;c,d\r\n");
  e.SetName(u"x\ny\rz\\");
  std::u16string line = e.ToText();
  // In the title the separators and the CR LF pair become words behind a backslash. The name's
  // lone LF, lone CR and backslash are written raw, and its final backslash must not swallow the
  // comma that follows.
  EXPECT_NE(std::u16string::npos, line.find(u"a\\colonb\\semicolonc\\commad\\newline,x\ny\rz\\,0;"));
  CDiagramEntity back;
  ASSERT_TRUE(back.ParseText(line));
  EXPECT_EQ(u"a:b;c,d\r\n", back.GetTitle());
  EXPECT_EQ(u"x\ny\rz\\", back.GetName());
  EXPECT_EQ(CRect(10, 20, 110, 70), back.GetRect());
}

TEST(CanvasObject, AbsurdNumbersStayReadable) {
  // Numbers of any size are written in full and read back; the integer
  // geometry holds them inside the canvas's range.
  CDiagramEntity e;
  ASSERT_TRUE(e.ParseText(u"basic:1e308,-1e308,nan,inf,,,99999999999;"));
  CDiagramEntity back;
  ASSERT_TRUE(back.ParseText(e.ToText()));
  // Texts are compared because the integer rectangle is clamped and would hide a difference in the
  // stored numbers.
  EXPECT_EQ(e.ToText(), back.ToText());
  EXPECT_EQ(kCanvasLimit, e.GetRect().left);
  EXPECT_EQ(-kCanvasLimit, e.GetRect().top);
  // The group number saturates instead of wrapping around.
  EXPECT_EQ(INT32_MAX, e.m_group);
}

TEST(CanvasObject, RejectedLinesChangeNothing) {
  const char16_t* lines[] = {
      u"box:1,2,3,4,t,n,0;",        // another type
      u"basic 1,2,3,4,t,n,0;",      // no colon
      u"basic:1,2,3,4,t:x,n,0;",    // a second colon
      u"basic:1,2,3,4,t,n;",        // six fields
      u"basic:",                    // no data
  };
  for (const char16_t* line : lines) {
    CDiagramEntity e;
    // Known values go in first, so a parser that stored some fields before rejecting the line
    // would be caught.
    e.SetRect(7, 8, 9, 10);
    e.SetTitle(u"keep");
    // The message narrows the first five characters, so each line in the table must be ASCII and
    // at least that long.
    EXPECT_FALSE(e.ParseText(line)) << std::string(line, line + 5);
    EXPECT_EQ(CRect(7, 8, 9, 10), e.GetRect());
    EXPECT_EQ(u"keep", e.GetTitle());
  }
}

TEST(CanvasObject, BaseFieldsLeaveTheRest) {
  CDiagramEntity e;
  std::u16string data = u"1,2,3,4,t,n,7,x,y;";
  ASSERT_TRUE(e.ParseBaseFields(data));
  EXPECT_EQ(CRect(1, 2, 3, 4), e.GetRect());
  EXPECT_EQ(u"t", e.GetTitle());
  EXPECT_EQ(u"n", e.GetName());
  EXPECT_EQ(7, e.m_group);
  // The string is consumed in place: the seven base fields and the closing semicolon are gone, and
  // what remains is left for the caller to parse.
  EXPECT_EQ(u"x,y", data);
  CDiagramEntity f;
  ASSERT_TRUE(f.ParseText(u" basic : 1,2,3,4,t,n,7,x,y;"));
  // Fields that are not numbers read as 0. Four zero edges make an empty rectangle, which the
  // default minimum size raises to 1 x 1.
  std::u16string noNumbers = u"q,w,e,r,,,z";
  ASSERT_TRUE(f.ParseBaseFields(noNumbers));
  EXPECT_EQ(CRect(0, 0, 1, 1), f.GetRect());
  EXPECT_EQ(0, f.m_group);
}

// The field count is always one more than the number of separators, so empty text gives one empty
// field, not none.
TEST(CanvasObject, SplitText) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> fields;
  } cases[] = {
      {u"a,,b", {u"a", u"", u"b"}},
      {u"", {u""}},
      {u",", {u"", u""}},
      {u"abc", {u"abc"}},
      {u"a,b,", {u"a", u"b", u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fields, SplitText(c.text, u','));
}

TEST(CanvasObject, GroupSelectionAndClones) {
  CDiagramEntityContainer doc;
  CDiagramEntity* a = Make(doc, 0, 0, 10, 10, 5);
  CDiagramEntity* b = Make(doc, 20, 0, 30, 10, 5);
  CDiagramEntity* c = Make(doc, 40, 0, 50, 10, 0);
  CDiagramEntity* d = Make(doc, 60, 0, 70, 10, 0);
  a->Select(1);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(c->IsSelected());
  doc.UnselectAll();
  c->Select(1);
  EXPECT_EQ(1, doc.GetSelectedCount());
  // Both c and d have group 0, which must not act as a shared group.
  EXPECT_FALSE(d->IsSelected());
  // The caller owns the clone. It leaves group 5, so it does not get selected along with the
  // originals.
  std::unique_ptr<CDiagramEntity> clone(a->Clone());
  EXPECT_EQ(0, clone->m_group);
  EXPECT_EQ(a->GetRect(), clone->GetRect());
  EXPECT_EQ(a->GetType(), clone->GetType());
}

TEST(CanvasDocument, UndoHistory) {
  CDiagramEntityContainer doc;
  doc.Undo();  // empty history: nothing
  EXPECT_EQ(0, doc.GetSize());
  doc.SetUndoLimit(3);
  for (int i = 1; i <= 4; ++i) {
    doc.SetVirtualSize(CSize(100 * i, 50 * i));
    Make(doc, i, i, i + 10, i + 10);
    doc.Snapshot();  // snapshot i holds i objects, paper 100i x 50i
  }
  // With a limit of 3 the fourth snapshot pushes out the first. The undos then restore snapshots
  // 4, 3 and 2 in turn; the first one only brings back the current state, because each snapshot
  // was taken after its object was added.
  EXPECT_EQ(3, doc.GetUndoCount());
  doc.Undo();
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(2, doc.GetSize());  // the second snapshot
  EXPECT_EQ(CSize(200, 100), doc.GetVirtualSize());
  doc.Undo();  // history exhausted
  EXPECT_EQ(2, doc.GetSize());
}

TEST(CanvasDocument, StackingOrderAtTheEnds) {
  CDiagramEntityContainer doc;
  CDiagramEntity* a = Make(doc, 0, 0, 1, 1);
  CDiagramEntity* b = Make(doc, 0, 0, 1, 1);
  // Clearing the flag after the setup lets the check below see only the moves. Index 0 is the
  // back, so b is already on top and a already at the bottom.
  doc.SetModified(false);
  doc.MoveUp(b);
  doc.MoveDown(a);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(a, doc.GetAt(0));
  doc.MoveToBack(b);
  EXPECT_EQ(b, doc.GetAt(0));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(nullptr, doc.GetAt(2));
  EXPECT_EQ(nullptr, doc.GetAt(-1));
}

TEST(CanvasDocument, PasteRegroupsEachSet) {
  CDiagramEntityContainer doc;
  Make(doc, 0, 0, 10, 10, 4)->Select(1);
  Make(doc, 20, 0, 30, 10, 4)->Select(1);
  Make(doc, 40, 0, 50, 10, 0)->Select(1);
  doc.CopySelected();
  EXPECT_EQ(3, doc.GetPasteCount());
  doc.Paste();
  doc.Paste();
  ASSERT_EQ(9, doc.GetSize());
  // Indexes 0 to 2 are the originals, 3 to 5 the first paste and 6 to 8 the second. Each paste
  // needs a group number of its own, or its objects would be selected together with the originals
  // or the other paste.
  int first = doc.GetAt(3)->m_group, second = doc.GetAt(6)->m_group;
  EXPECT_NE(0, first);
  EXPECT_NE(4, first);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, doc.GetAt(4)->m_group);
  EXPECT_EQ(second, doc.GetAt(7)->m_group);
  EXPECT_EQ(0, doc.GetAt(5)->m_group);
  EXPECT_EQ(0, doc.GetAt(8)->m_group);
  for (int i = 3; i < 9; ++i) {
    EXPECT_TRUE(doc.GetAt(i)->IsSelected());
    // i % 3 finds the original of each copy. Both pastes sit 10 from the original, so the offset
    // does not add up: object 6 is at 10, not 20.
    EXPECT_EQ(doc.GetAt(i % 3)->GetLeft() + 10, doc.GetAt(i)->GetLeft());
    EXPECT_EQ(doc.GetAt(i % 3)->GetTop() + 10, doc.GetAt(i)->GetTop());
  }
}

TEST(CanvasDocument, PaperText) {
  CDiagramEntityContainer doc;
  doc.SetVirtualSize(CSize(640, 480));
  EXPECT_EQ(u"paper:640,480;", doc.GetPaperText());
  struct Case { const char16_t* line; bool ok; CSize size; } cases[] = {
      {u"paper:300,200;", true, {300, 200}},
      {u" paper : 300,200;", true, {300, 200}},
      {u"paper:300,200", true, {300, 20}},  // the last character is dropped whatever it is
      {u"Paper:300,200;", false, {640, 480}},
      {u"paper:300;", false, {640, 480}},
      {u"paper:1,2,3;", false, {640, 480}},
      {u"paper;300,200;", false, {640, 480}},
  };
  for (const Case& c : cases) {
    // The size is reset for each row, so a rejected line must show 640 x 480 untouched and not the
    // result of an earlier row.
    doc.SetVirtualSize(CSize(640, 480));
    EXPECT_EQ(c.ok, doc.ParsePaperText(c.line));
    EXPECT_EQ(c.size, doc.GetVirtualSize());
  }
}

TEST(CanvasDocument, RemoveSelectedKeepsOrder) {
  CDiagramEntityContainer doc;
  std::vector<CDiagramEntity*> all;
  for (int i = 0; i < 5; ++i) all.push_back(Make(doc, i, 0, i + 1, 1));
  all[1]->Select(1);
  all[3]->Select(1);
  // Removing index 1 shifts the later objects down, so the second selected one is no longer at
  // index 3 by then.
  doc.RemoveSelected();
  ASSERT_EQ(3, doc.GetSize());
  EXPECT_EQ(all[0], doc.GetAt(0));
  EXPECT_EQ(all[2], doc.GetAt(1));
  EXPECT_EQ(all[4], doc.GetAt(2));
}

TEST(CanvasDocument, DuplicateAndCommands) {
  CDiagramEntityContainer doc;
  CDiagramEntity* a = Make(doc, 0, 0, 10, 10);
  CDiagramEntity* b = Make(doc, 50, 0, 60, 10);
  a->Select(1);
  b->Select(1);
  // Commands 100 to 107 reach only the first selected object.
  doc.SendCommand(kCmdDuplicate, true, nullptr, nullptr);
  // One copy, not two, although both objects are selected. It is placed 10 right and 10 down, and
  // the selection is taken from the object that was duplicated, while b keeps its own.
  ASSERT_EQ(3, doc.GetSize());
  EXPECT_EQ(CRect(10, 10, 20, 20), doc.GetAt(2)->GetRect());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
}
