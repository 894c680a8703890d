// The form canvas and its control objects against a stand-in runtime:
// naming, selection numbers, the node following the rectangle, the
// notifications to the host window, and what the form canvas leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ide/designer/canvas/zfl_controls.h"
#include "ide/designer/model/form_tables.h"

using namespace canvas;

namespace {

// Exercises the form editor against a runtime that creates no windows and only counts or records
// what it is asked to do. The fixture installs this runtime globally before the form is created,
// so a control made through the editor gets its handle from it. Tests then compare three views of
// one control: the canvas rectangle, the node with its properties, and the recorded calls. The
// record grows through a whole test, which is why several tests clear it just before the step they
// measure. Names, selection numbers and node order are checked through the editor's store.
std::u16string Digits(int n) {
  std::string d = std::to_string(n);
  return std::u16string(d.begin(), d.end());
}

// Stands in for the live controls. Calls that matter to a test are stored with their arguments,
// moves are only counted, and the two image captures do nothing.
class FakeRuntime : public CFormRuntime {
 public:
  // On success the handle is written into the node, which is how the rest of the code knows that a
  // live control exists. On refusal the node is left as it was.
  bool CreateChildControl(uint32_t, CControlNode* node) override {
    if (!create) return false;
    node->runtimeHandle = ++next;
    return true;
  }
  // Stores the handle as it is at the time of the call, so a test can compare it after the control
  // itself has gone.
  void ClearControl(CControlNode* node) override { cleared.push_back(node->runtimeHandle); }
  void SetCaption(uint32_t, const std::u16string& text) override { captions.push_back(text); }
  void Enable(uint32_t handle, bool on) override { enabled.emplace_back(handle, on); }
  void MoveControl(uint32_t, int, int, int, int) override { ++moves; }
  void SendHostCommand(uint32_t, unsigned command, intptr_t value) override { commands.emplace_back(command, value); }
  void CaptureControlImage(uint32_t, CCanvasSurface&, const CRect&) override {}
  void CaptureWindowImage(uint32_t, CCanvasSurface&, const CRect&) override {}
  // Counts the commands with this number whatever their value is; each comparison adds 0 or 1.
  int Count(unsigned command) const {
    int n = 0;
    for (auto& c : commands) n += c.first == command;
    return n;
  }
  bool create = true;
  // Raised before use, so the first handle is 1001. No handle is 0, the value the tests read as
  // having no live control.
  uint32_t next = 1000;
  std::vector<uint32_t> cleared;
  std::vector<std::u16string> captions;
  std::vector<std::pair<uint32_t, bool>> enabled;
  int moves = 0;
  std::vector<std::pair<unsigned, intptr_t>> commands;
};

class KeyHost : public CDiagramEditorHost {
 public:
  // Only Shift can be held here. The field keeps its value until a test resets it, unlike an
  // argument that lasts for one key.
  bool IsKeyDown(unsigned key) override { return key == kKeyShift && shift; }
  bool shift = false;
};

class FormCanvas : public ::testing::Test {
 protected:
  // The order matters: runtime and host are in place before CreateForm, so the form never works
  // without them. Each test gets a fresh fixture and starts with an empty form.
  void SetUp() override {
    SetFormRuntime(&runtime);
    editor.SetHost(&host);
    editor.CreateForm(CRect(0, 0, 480, 350), 7);
  }
  // The runtime is a member of the fixture, so the global pointer is taken back before the fixture
  // is destroyed and the pointer would dangle.
  void TearDown() override { SetFormRuntime(nullptr); }
  std::u16string Name(int i) { return editor.Store().GetAt(i)->GetName(); }
  // The cast is unchecked. It holds because the form editor puts only CZFLControl objects in its
  // store.
  CZFLControl* At(int i) { return static_cast<CZFLControl*>(editor.Store().GetAt(i)); }

  FakeRuntime runtime;
  KeyHost host;
  CZFLEditor editor;
};

}  // namespace

TEST_F(FormCanvas, NamesTakeTheLowestUnusedNumber) {
  editor.CreateControl(CPoint(10, 10), 502);
  editor.CreateControl(CPoint(10, 50), 502);
  editor.CreateControl(CPoint(10, 90), 503);
  EXPECT_EQ(u"按钮1", Name(0));
  EXPECT_EQ(u"按钮2", Name(1));
  EXPECT_EQ(u"多选按钮1", Name(2));
  // Frees number 1 while number 2 stays in use. Numbering by count would now give 2 again, as one
  // such button is left; searching for the lowest free number gives 1.
  editor.Store().RemoveAt(0);
  editor.CreateControl(CPoint(10, 130), 502);
  EXPECT_EQ(u"按钮1", Name(2));  // never a second 按钮2
  // Both scroll-bar entries make scroll bars, each named by its own title.
  CZFLControl* h = editor.CreateControl(CPoint(100, 10), 511);
  CZFLControl* v = editor.CreateControl(CPoint(100, 50), 512);
  EXPECT_EQ(27, h->m_node.controlType);
  EXPECT_EQ(27, v->m_node.controlType);
  EXPECT_EQ(u"滚动条1", h->GetName());
  EXPECT_EQ(u"垂直滚动条1", v->GetName());
  EXPECT_EQ(u"垂直滚动条", v->GetTitle());
}

TEST_F(FormCanvas, EveryKindWithItsTypeAndSize) {
  // Each row holds the toolbox id, the control type and the default size. The id and the type are
  // separate number ranges with no fixed distance: 502 is type 3 and 503 is type 4, but 504 is
  // type 7.
  struct Case { int id; int32_t type; int w, h; } cases[] = {
      {502, 3, 60, 30},   {503, 4, 80, 20},   {504, 7, 80, 20},   {505, 5, 80, 25},  {506, 13, 80, 80},
      {507, 8, 80, 80},   {508, 25, 80, 20},  {509, 31, 80, 20},  {511, 27, 80, 20}, {512, 27, 80, 20},
      {513, 28, 80, 20},  {514, 29, 20, 20},  {515, 24, 100, 20}, {517, 15, 80, 80}, {518, 39, 80, 80},
      {519, 34, 80, 80},  {527, 20, 40, 20},
  };
  for (const Case& c : cases) {
    CZFLControl* o = editor.CreateControl(CPoint(24, 32), c.id);
    ASSERT_NE(nullptr, o) << c.id;
    EXPECT_EQ(c.type, o->m_node.controlType);
    // The drop point becomes the top-left corner, so a button of 60 x 30 dropped at (24, 32) ends
    // at (84, 62). The node must hold the same position and size as the rectangle.
    EXPECT_EQ(CRect(24, 32, 24 + c.w, 32 + c.h), o->GetRect()) << c.id;
    EXPECT_EQ(24, o->m_node.x);
    EXPECT_EQ(c.h, o->m_node.height);
    // Compares two conditions: the handle is 0 exactly when the type is 20. A live menu control
    // and a missing handle on another kind would both fail.
    EXPECT_EQ(c.type == 20, o->m_node.runtimeHandle == 0) << "only the menu has no live control";
    EXPECT_EQ(std::u16string(o->GetTitle()), std::u16string(o->m_node.caption.GetText()));
  }
  // Ids without an object kind are refused with a null result, at the gaps inside the range as
  // well as just outside it.
  for (int id : {500, 501, 510, 516, 520, 526, 528})
    EXPECT_EQ(nullptr, editor.CreateControl(CPoint(0, 0), id)) << id;
  // When the runtime refuses, the editor must return null and leave the store as it was, so no
  // half-made control remains. The menu still succeeds because it never asks the runtime.
  runtime.create = false;
  int before = editor.Store().GetSize();
  EXPECT_EQ(nullptr, editor.CreateControl(CPoint(0, 0), 502));
  EXPECT_EQ(before, editor.Store().GetSize());
  EXPECT_NE(nullptr, editor.CreateControl(CPoint(0, 0), 527));  // a menu needs no runtime control
}

// Reads only the static toolbox table and the kind lookup, so it needs no fixture. The table has
// 16 entries though 17 ids can be created above: 512 can still be made by its id but is not
// offered.
TEST(FormToolbox, SixteenKindsEachWithAnObject) {
  std::vector<int> ids, images;
  for (const ToolboxEntry& e : kToolboxEntries) {
    ASSERT_NE(nullptr, FindControlKind(e.id)) << e.id;
    ids.push_back(e.id);
    images.push_back(e.image);
    EXPECT_GE(e.image, 0);
    EXPECT_LE(e.image, 24);
  }
  EXPECT_EQ(16u, ids.size());
  // Sorting puts equal numbers next to each other, so adjacent_find reaching the end proves that
  // there are no duplicates. The sorted ids also serve the binary search below.
  std::sort(ids.begin(), ids.end());
  std::sort(images.begin(), images.end());
  EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
  EXPECT_EQ(images.end(), std::adjacent_find(images.begin(), images.end()));
  // The pointer, the second scroll-bar entry and the captions without an
  // object are not offered.
  for (int absent : {500, 501, 510, 512, 516, 520, 521, 522, 523, 524, 525, 526})
    EXPECT_FALSE(std::binary_search(ids.begin(), ids.end(), absent)) << absent;
  // The order of the table is fixed too: the menu comes first and 519 last. These are read from
  // the table itself, not from the sorted copy.
  EXPECT_EQ(527, kToolboxEntries[0].id);
  EXPECT_EQ(519, kToolboxEntries[15].id);
}

TEST_F(FormCanvas, ParsedTypesMapToTheToolbox) {
  // The mapping also covers types that have an id but no object, such as 6 with 522. Unknown
  // types, below, above or inside the range, give 0.
  struct Case { int32_t type; int id; } cases[] = {
      {3, 502}, {6, 522}, {9, 516}, {12, 524}, {20, 527}, {21, 523}, {27, 511}, {39, 518}, {22, 0}, {2, 0}, {40, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.id, ToolboxIdOfType(c.type)) << c.type;
  CControlNode parsed;
  parsed.controlType = 31;
  // The kind block's index is the control type less 2, so 31 gives 29. The block is made before
  // the node is handed to the editor.
  CreateKindBlock(31 - 2, &parsed);
  parsed.name = u"标签";
  parsed.caption = u"你好";
  parsed.x = 30;
  parsed.y = 40;
  parsed.width = 120;
  parsed.height = 24;
  parsed.enabled = 0;
  CZFLControl* o = editor.CreateControlFromNode(&parsed);
  ASSERT_NE(nullptr, o);
  // The size comes from the node and not from the kind's default: 30 + 120 = 150 and 40 + 24 = 64,
  // where the default for this type is 80 x 20.
  EXPECT_EQ(CRect(30, 40, 150, 64), o->GetRect());
  EXPECT_EQ(u"标签", o->GetName());
  EXPECT_NE(0u, o->m_node.runtimeHandle);
  // The parsed caption and the disabled state must reach the live control as well, not just the
  // node. The last entry is read, so earlier calls during creation do not matter.
  ASSERT_FALSE(runtime.captions.empty());
  EXPECT_EQ(u"你好", runtime.captions.back());
  ASSERT_FALSE(runtime.enabled.empty());
  EXPECT_FALSE(runtime.enabled.back().second);
  parsed.controlType = 6;  // date picker: no object kind
  // Only the type was changed, so the type alone decides the refusal. A toolbox id for it exists,
  // 522, but that does not make it creatable.
  EXPECT_EQ(nullptr, editor.CreateControlFromNode(&parsed));
}

// Opening a large form: every control keeps the name its node gives (empty
// and repeated names included, as the file has them), the controls keep the
// file's order, and only the last one is selected, with number 1. A control
// dropped afterwards takes the lowest name no control has.
TEST_F(FormCanvas, LargeFormKeepsItsNamesAndSelection) {
  const int n = 3000;
  // The kinds take turns by index, so names of different stems mix in one file order.
  struct Kind { int32_t type; const char16_t* stem; } kinds[] = {{3, u"按钮"}, {31, u"标签"}, {7, u"编辑框"}};
  std::vector<std::u16string> names;
  for (int i = 0; i < n; ++i) {
    const Kind& k = kinds[i % 3];
    CControlNode parsed;
    parsed.controlType = k.type;
    CreateKindBlock(k.type - 2, &parsed);
    std::u16string name;
    // Index 0 is divisible by 7 and so has no name, which also means that names.back() is never
    // reached while the list is empty. Index 11 repeats the name of index 10, and index 22 repeats
    // the empty name of index 21.
    if (i % 7 == 0)
      name = u"";  // a control without a name
    else if (i % 11 == 0)
      name = names.back();  // the name of the control before it
    else
      name = k.stem + Digits(i + 1);
    // Both the node and the string end with this pass of the loop, while the names are read back
    // after it. The control therefore has to keep its own copy.
    parsed.name = name.c_str();
    parsed.x = i % 400;
    parsed.y = i / 400;
    parsed.width = 20;
    parsed.height = 10;
    ASSERT_NE(nullptr, editor.CreateControlFromNode(&parsed)) << i;
    names.push_back(name);
  }
  ASSERT_EQ(n, editor.Store().GetSize());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(names[static_cast<size_t>(i)], Name(i)) << i;
    // Select numbers are checked for all controls, so a leftover selection anywhere in the 3000
    // would show, not just one on the neighbour.
    EXPECT_EQ(i == n - 1 ? 1 : 0, At(i)->IsSelected()) << i;
  }
  EXPECT_EQ(At(n - 1), editor.GetSelectedObject());
  // The lowest name of the stem that no control has.
  std::u16string lowest;
  // Searches the expected names independently of the editor. Index 0 would have carried number 1
  // but has no name, so the search ends at once with 1.
  for (int k = 1;; ++k) {
    lowest = u"按钮" + Digits(k);
    if (std::find(names.begin(), names.end(), lowest) == names.end()) break;
  }
  CZFLControl* dropped = editor.CreateControl(CPoint(5, 5), 502);
  ASSERT_NE(nullptr, dropped);
  EXPECT_EQ(lowest, dropped->GetName());
  EXPECT_EQ(1, dropped->IsSelected());
  // Creating by drop also has to take the selection away from the control that the loading left
  // selected.
  EXPECT_EQ(0, At(n - 1)->IsSelected());
}

// A new control leaves no other control selected, whatever selected it.
TEST_F(FormCanvas, NewControlIsTheOnlySelection) {
  CControlNode parsed;
  parsed.controlType = 3;
  CreateKindBlock(1, &parsed);
  parsed.width = parsed.height = 10;
  CZFLControl* a = editor.CreateControlFromNode(&parsed);
  CZFLControl* b = editor.CreateControlFromNode(&parsed);
  // Now a is selected although b was created last. Clearing only the control made before the new
  // one would leave a selected.
  a->Select(1);  // two selected now
  CZFLControl* c = editor.CreateControlFromNode(&parsed);
  EXPECT_EQ(0, a->IsSelected());
  EXPECT_EQ(0, b->IsSelected());
  EXPECT_EQ(1, c->IsSelected());
  editor.Store().SelectAll();
  CZFLControl* d = editor.CreateControl(CPoint(50, 50), 502);
  for (CZFLControl* o : {a, b, c}) EXPECT_EQ(0, o->IsSelected());
  EXPECT_EQ(1, d->IsSelected());
  // The selected control removed: the next one still ends alone.
  editor.Store().Remove(d);
  b->Select(1);
  CZFLControl* e = editor.CreateControlFromNode(&parsed);
  for (CZFLControl* o : {a, b, c}) EXPECT_EQ(0, o->IsSelected());
  EXPECT_EQ(1, e->IsSelected());
}

TEST_F(FormCanvas, SelectionNumbersPickTheReference) {
  // The buttons measure 60 x 30, so the click points below each lie inside exactly one of them.
  CZFLControl* a = editor.CreateControl(CPoint(10, 10), 502);
  CZFLControl* b = editor.CreateControl(CPoint(100, 60), 502);
  CZFLControl* c = editor.CreateControl(CPoint(200, 110), 502);
  editor.OnLButtonDown(0, CPoint(210, 115));  // C
  editor.OnLButtonUp(0, CPoint(210, 115));
  editor.OnLButtonDown(kMouseControl, CPoint(15, 15));  // then A
  editor.OnLButtonUp(kMouseControl, CPoint(15, 15));
  editor.OnLButtonDown(kMouseControl, CPoint(105, 65));  // then B: selected last
  editor.OnLButtonUp(kMouseControl, CPoint(105, 65));
  // B was clicked last, while C was created last. The reference must follow the order of
  // selection, not the order in the store.
  EXPECT_EQ(b, editor.GetSelectedObject());
  EXPECT_GT(b->IsSelected(), a->IsSelected());
  // Aligning to B's left edge gives 100. Had C been the reference, the result would be 200, so the
  // numbers tell the two orders apart.
  editor.AlignLeft();
  EXPECT_EQ(100, a->m_node.x);
  EXPECT_EQ(100, c->m_node.x);
  editor.Store().UnselectAll();
  EXPECT_EQ(nullptr, editor.GetSelectedObject());
  // The left button reports the control selected last, or activates the window.
  runtime.commands.clear();
  editor.OnLButtonDown(0, CPoint(400, 300));
  editor.OnLButtonUp(0, CPoint(400, 300));
  ASSERT_FALSE(runtime.commands.empty());
  EXPECT_EQ(kNotifyActivate, runtime.commands.back().first);
  // The value is 1 when the window is activated with no control to show. The drop test sees 0 when
  // a control's own notification follows.
  EXPECT_EQ(1, runtime.commands.back().second);
}

TEST_F(FormCanvas, NodesFollowMovesAndNotifyOnlyOnChange) {
  CZFLControl* a = editor.CreateControl(CPoint(10, 10), 502);
  CZFLControl* b = editor.CreateControl(CPoint(100, 10), 502);
  CZFLControl* c = editor.CreateControl(CPoint(200, 10), 502);
  editor.SelectAll();
  editor.OnLButtonDown(0, CPoint(20, 20));
  // The difference is 13 across and 27 down and is not snapped, so each top edge goes from 10 to
  // 37. The nodes of all three must follow, not only that of the one under the mouse.
  editor.OnMouseMove(kMouseLeft, CPoint(33, 47));
  editor.OnLButtonUp(0, CPoint(33, 47));
  for (CZFLControl* o : {a, b, c}) {
    EXPECT_EQ(o->GetRect().left, o->m_node.x);
    EXPECT_EQ(o->GetRect().top, o->m_node.y);
    EXPECT_EQ(37, o->m_node.y);
  }
  runtime.commands.clear();
  CRect r = a->GetRect();
  // Setting the rectangle a control already has must send nothing, through either setter.
  // Otherwise a plain refresh would mark the form as modified.
  a->SetRect(r.left, r.top, r.right, r.bottom);
  a->SetBounds(r.left, r.top, r.right, r.bottom);
  EXPECT_EQ(0, runtime.Count(kNotifyControlMoved));
  EXPECT_EQ(0, runtime.Count(kNotifyModified));
  // A shift by one pixel is a real change and sends each of the two notifications exactly once.
  a->SetRect(r.left + 1, r.top, r.right + 1, r.bottom);
  EXPECT_EQ(1, runtime.Count(kNotifyControlMoved));
  EXPECT_EQ(1, runtime.Count(kNotifyModified));
}

TEST_F(FormCanvas, DuplicatesHaveAFreshNameAndNoLiveControl) {
  CZFLControl* a = editor.CreateControl(CPoint(10, 10), 502);
  // Insert without Shift duplicates the selected control, which is the button just created.
  editor.OnKeyDown(kKeyInsert);
  ASSERT_EQ(2, editor.Store().GetSize());
  CZFLControl* copy = At(1);
  EXPECT_EQ(u"按钮2", copy->GetName());
  // The copy must not share the source's handle, or two canvas objects would stand for one live
  // control. It starts at 0 until a control is created for it.
  EXPECT_EQ(0u, copy->m_node.runtimeHandle);
  EXPECT_EQ(a->m_node.x + 10, copy->m_node.x);
  EXPECT_EQ(a->m_node.y + 10, copy->m_node.y);
}

TEST_F(FormCanvas, NoClipboardAndNoUndo) {
  CZFLControl* a = editor.CreateControl(CPoint(10, 10), 502);
  (void)a;
  host.shift = true;
  editor.OnKeyDown(kKeyDelete);  // Shift+Delete: cut does nothing
  editor.OnKeyDown(kKeyInsert);  // Shift+Insert: paste does nothing
  host.shift = false;
  EXPECT_EQ(1, editor.Store().GetSize());
  // The drag moves the button by 40 both ways. It records no undo state, so the Undo call below
  // has nothing to go back to and x stays at 10 + 40 = 50.
  editor.OnLButtonDown(0, CPoint(20, 20));
  editor.OnMouseMove(kMouseLeft, CPoint(60, 60));
  editor.OnLButtonUp(0, CPoint(60, 60));
  EXPECT_EQ(0, editor.Store().GetUndoCount());
  editor.Undo();
  EXPECT_EQ(50, At(0)->m_node.x);
}

TEST_F(FormCanvas, DeleteKey) {
  runtime.commands.clear();
  editor.OnKeyDown(kKeyDelete);  // nothing selected: ask about the window
  ASSERT_EQ(1u, runtime.commands.size());
  EXPECT_EQ(kNotifyDeleteWindow, runtime.commands[0].first);
  CZFLControl* a = editor.CreateControl(CPoint(10, 10), 502);
  // The handle is read before the key is sent, because the control may no longer be used once it
  // has been deleted.
  uint32_t handle = a->m_node.runtimeHandle;
  runtime.commands.clear();
  editor.OnKeyDown(kKeyDelete);  // deletes the selected control with its live control
  EXPECT_EQ(0, editor.Store().GetSize());
  // With a control selected the key must not also ask about the window; the two meanings exclude
  // each other.
  EXPECT_EQ(0, runtime.Count(kNotifyDeleteWindow));
  ASSERT_EQ(1u, runtime.cleared.size());
  EXPECT_EQ(handle, runtime.cleared[0]);
}

TEST_F(FormCanvas, DropAndApplyProperty) {
  runtime.commands.clear();
  editor.Drop(CPoint(40, 30), 502);
  ASSERT_EQ(1, editor.Store().GetSize());
  ASSERT_GE(runtime.commands.size(), 2u);
  // Only the last two commands are compared, so the drop may send others before them. Their order
  // counts: the window is activated first and then the control is shown.
  auto last = runtime.commands.back(), before = runtime.commands[runtime.commands.size() - 2];
  EXPECT_EQ(kNotifyActivate, before.first);
  EXPECT_EQ(0, before.second);
  EXPECT_EQ(kNotifyShowControl, last.first);
  runtime.commands.clear();
  editor.Drop(CPoint(40, 30), 516);  // a caption without a kind: only activates
  ASSERT_EQ(1u, runtime.commands.size());
  EXPECT_EQ(1, runtime.commands[0].second);
  CZFLControl* o = At(0);
  // Any value other than 0 enables the control, including -1 and 5, so the number has to be turned
  // into a plain yes or no before it reaches the runtime.
  struct Case { int32_t enabled; bool on; } cases[] = {{-1, true}, {0, false}, {1, true}, {5, true}};
  for (const Case& c : cases) {
    o->m_node.enabled = c.enabled;
    o->ApplyProperty(11);
    EXPECT_EQ(c.on, runtime.enabled.back().second) << c.enabled;
  }
  // Here the change runs the other way: the node is edited first, and ApplyProperty carries it to
  // the rectangle and the live control.
  o->m_node.width = 99;
  o->ApplyProperty(7);
  EXPECT_EQ(99, o->GetRect().Width());
  // The counter is never cleared in this test, so 1 also shows that neither the drop nor the four
  // enable changes moved the live control.
  EXPECT_EQ(1, runtime.moves);
}

TEST_F(FormCanvas, MenuItemsAreDescribedWithTheirOwnItems) {
  CZFLControl* menu = editor.CreateControl(CPoint(0, 0), 527);
  ASSERT_NE(nullptr, menu);
  auto* file = new CControlNode();
  file->name = u"文件";
  auto* open = new CControlNode();
  open->name = u"打开";
  auto* quit = new CControlNode();
  quit->name = u"退出";
  file->AppendChild(open);
  file->AppendChild(quit);
  // The items hang below the menu control's own node and are not canvas objects. The store still
  // holds one control, so the description has one top entry.
  menu->m_node.AppendChild(file);
  std::vector<FormControlEntry> controls = editor.DescribeControls();
  ASSERT_EQ(1u, controls.size());
  ASSERT_EQ(1u, controls[0].children.size());
  // Entries point at the nodes themselves, not at copies, so a description is usable only while
  // those nodes exist.
  EXPECT_EQ(file, controls[0].children[0].node);
  ASSERT_EQ(2u, controls[0].children[0].children.size());
  EXPECT_EQ(open, controls[0].children[0].children[0].node);
  EXPECT_EQ(quit, controls[0].children[0].children[1].node);
  EXPECT_TRUE(controls[0].children[0].children[1].children.empty());
}

TEST_F(FormCanvas, WriterSeesTheControlsInCanvasOrder) {
  editor.CreateControl(CPoint(10, 10), 502);
  editor.CreateControl(CPoint(10, 50), 509);
  // The order of the store is the order of the entries. The second row also shows that the
  // position comes through the node, since an entry carries no coordinates that the test could
  // read instead.
  std::vector<FormControlEntry> controls = editor.DescribeControls();
  ASSERT_EQ(2u, controls.size());
  EXPECT_EQ(3, controls[0].node->controlType);
  EXPECT_EQ(31, controls[1].node->controlType);
  EXPECT_EQ(10, controls[1].node->x);
  EXPECT_EQ(50, controls[1].node->y);
}
