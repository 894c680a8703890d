// The form tree: event table, kind blocks, copies and removal.
#include <gtest/gtest.h>

#include <string>

#include "ide/designer/model/form_nodes.h"
#include "ide/designer/model/form_tables.h"
#include "port/port.h"

namespace {

// Takes the length from the string itself, so the assertions compare the whole text, as UTF-8 that
// also prints readably on failure.
std::string U8(const CWString& s) { return port::ToUtf8(std::u16string(s.GetText(), s.GetLength())); }

// Matching has to be exact in both directions: one probe drops the last character of a real name
// and another adds a trailing space, and neither may match. The answer 0 means no match, also for
// empty and null names, which works because no event in the table has code 0.
TEST(FormEvents, FindEventCodeByExactName) {
  EXPECT_EQ(0x10001, FindEventCode(u"事件_按钮_单击"));
  EXPECT_EQ(1, FindEventCode(u"事件_窗口_创建"));
  EXPECT_EQ(35, FindEventCode(u"事件_窗口_主题改变"));
  EXPECT_EQ(0x10167, FindEventCode(u"事件_菜单_绘制子菜单"));
  EXPECT_EQ(0, FindEventCode(u"事件_按钮_单"));
  EXPECT_EQ(0, FindEventCode(u"事件_按钮_单击 "));
  EXPECT_EQ(0, FindEventCode(u""));
  EXPECT_EQ(0, FindEventCode(nullptr));
  // The next test reaches the same number by adding up the ranges, so a new event changes this
  // count, the total there and that kind's row.
  EXPECT_EQ(218, kFormEventCount);
}

// Every group's codes are consecutive and every kind's range holds exactly
// the events whose name carries that kind's word.
TEST(FormEvents, RangesMatchTheTable) {
  // Both ends of the range are inclusive; word is the middle part of the event names, between the
  // two underscores.
  struct Case {
    int32_t kind;
    int32_t first, last;
    const char16_t* word;
  };
  const Case cases[] = {
      {0, 1, 35, u"窗口"},           {3, 0x10001, 0x10006, u"按钮"},     {4, 0x10010, 0x10017, u"复选框"},
      {5, 0x10020, 0x1002C, u"组合框"}, {7, 0x10030, 0x1003B, u"编辑框"},   {8, 0x10040, 0x10041, u"分组"},
      {13, 0x10050, 0x10060, u"列表框"}, {15, 0x10070, 0x1008F, u"列表视图"}, {20, 0x10160, 0x10167, u"菜单"},
      {24, 0x100A0, 0x100A1, u"进度条"}, {25, 0x100B0, 0x100B7, u"单选按钮"}, {26, 0x100C0, 0x100CB, u"多重工具条"},
      {27, 0x100D0, 0x100D2, u"滚动条"}, {28, 0x10120, 0x10123, u"滑杆"},     {29, 0x10150, 0x10153, u"上下控件"},
      {31, 0x10100, 0x10103, u"文本框"}, {32, 0x100E0, 0x100E6, u"状态条"},   {34, 0x100F0, 0x100F7, u"标签"},
      {36, 0x10110, 0x10118, u"工具条"}, {39, 0x10130, 0x10147, u"树视图"},
  };
  int total = 0;
  for (const Case& c : cases) {
    // Starting from -1 makes a call that leaves its outputs untouched fail. This matters most for
    // the kinds without events below, where the expected answer is 0.
    int32_t first = -1, last = -1;
    GetEventCodeRange(c.kind, first, last);
    EXPECT_EQ(c.first, first) << c.kind;
    EXPECT_EQ(c.last, last) << c.kind;
    std::u16string prefix = std::u16string(u"事件_") + c.word + u"_";
    for (int32_t code = first; code <= last; ++code) {
      // A null name must stop the test here, since the next line builds a string from it.
      const char16_t* name = FindEventName(code);
      ASSERT_NE(nullptr, name) << std::hex << code;
      EXPECT_EQ(0u, std::u16string(name).rfind(prefix, 0)) << std::hex << code;
      // The round trip also catches two codes sharing one name, because the lookup can return only
      // one of them.
      EXPECT_EQ(code, FindEventCode(name));
      ++total;
    }
  }
  // The ranges do not overlap, so a sum equal to the table's count leaves no event outside them:
  // 35 for the window, 6 for the button (0x10001 to 0x10006), and so on up to 218.
  EXPECT_EQ(218, total);
  // For these kinds 0 to 0 means no events, not a range of one code; a loop over it as in the test
  // above would still run once, with code 0.
  for (int32_t kind : {2, 6, 11, 14, 22, 30, 33, 35, 38, 40, -1}) {
    int32_t first = -1, last = -1;
    GetEventCodeRange(kind, first, last);
    EXPECT_EQ(0, first) << kind;
    EXPECT_EQ(0, last) << kind;
  }
}

// Kind blocks hold one 32-bit field (one pointer natively) per field.
TEST(FormKinds, BlockSizesAreFourBytesPerField) {
  struct Case {
    int32_t type;
    int32_t size32;  // bytes in the 32-bit layout
  };
  const Case cases[] = {{3, 32},  {4, 20},  {5, 20},  {7, 48},  {8, 32},  {13, 32}, {15, 108}, {20, 32},
                        {24, 12}, {25, 24}, {27, 4},  {28, 32}, {29, 16}, {31, 52}, {34, 60},  {39, 52},
                        {11, 12}, {22, 4},  {26, 40}, {30, 16}, {32, 8},  {33, 12}, {36, 44},  {37, 16}};
  // Dividing by 4 gives the number of fields, which is then scaled to the native slot. Type 3 has
  // 32 / 4 = 8 slots, indices 0 to 7; type 15 has 108 / 4 = 27, so its last index is 26.
  for (const Case& c : cases)
    EXPECT_EQ(c.size32 / 4 * static_cast<int32_t>(sizeof(FormKindSlot)), KindBlockSize(c.type)) << c.type;
  for (int32_t type : {14, 16, 17, 18, 19, 35, 38}) EXPECT_EQ(0, KindBlockSize(type)) << type;
  // The size is in bytes, so 1 is less than a single slot and these types have no field to index.
  for (int32_t type : {2, 6, 9, 10, 12, 21, 23}) EXPECT_EQ(1, KindBlockSize(type)) << type;
  // The lists above cover types 2 to 39 once each; the neighbours on both sides answer 0.
  EXPECT_EQ(0, KindBlockSize(1));
  EXPECT_EQ(0, KindBlockSize(40));
}

TEST(FormKinds, NewButtonBlockHasItsInitialValues) {
  CControlNode button;
  button.controlType = 3;
  // The first argument is the control type less 2, here 3 - 2, as Control() below computes it.
  CreateKindBlock(1, &button);
  FormKindSlot* s = KindBlockSlots(&button);
  ASSERT_NE(nullptr, s);
  EXPECT_TRUE(s[2].text.IsEmpty());        // 图标
  EXPECT_EQ(0x1000000, s[7].value);        // 文本颜色
  for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(-1, s[i].value) << i;
  s[2].text = u"icon.ico";
  FreeKindBlock(&button);
  EXPECT_EQ(nullptr, button.kindBlock);
}

TEST(FormNodes, NewNodesHaveTheirInitialValues) {
  CWndNode w;
  EXPECT_EQ(kFormNodeWindow, w.kind);
  EXPECT_EQ(-1, w.visible);
  EXPECT_EQ(0, w.windowType);
  EXPECT_EQ(1, w.border);
  EXPECT_EQ(0x1000000, w.backgroundColour);
  EXPECT_EQ(100, w.x);
  EXPECT_EQ(400, w.height);
  EXPECT_EQ(nullptr, w.events);
  CControlNode c;
  EXPECT_EQ(kFormNodeControl, c.kind);
  EXPECT_EQ(-1, c.border);
  EXPECT_EQ(0, c.width);
  EXPECT_EQ(0x1000000, c.borderColour);
  EXPECT_EQ(nullptr, c.kindBlock);
  CEventNode e;
  EXPECT_EQ(kFormNodeEvent, e.kind);
  EXPECT_EQ(-1, e.code);
  CLayerNode l;
  // The kind is found from the tree part in both node families.
  EXPECT_EQ(kFormNodeWindow, FormNodeKind(&w));
  EXPECT_EQ(kFormNodeLayer, FormNodeKind(&l));
  EXPECT_EQ(kFormNodeControl, FormNodeKind(&c));
  EXPECT_EQ(kFormNodeEvent, FormNodeKind(&e));
}

// The tests put the returned heap node on an events list and do not delete it themselves.
CEventNode* Event(int32_t code, const char16_t* handler) {
  auto* e = new CEventNode();
  e->code = code;
  e->handler = handler;
  return e;
}

// The type is set before the block is made, and the block index is derived from it. The caller
// must free the node or put it in a tree that is freed.
CControlNode* Control(int32_t type, const char16_t* name) {
  auto* c = new CControlNode();
  c->controlType = type;
  c->name = name;
  CreateKindBlock(type - 2, c);
  return c;
}

// An empty source list means "leave the target alone", not "clear it". A source with events
// replaces the whole list instead of adding to it: after the second copy the target holds a and b,
// with nothing behind them.
TEST(FormCopies, EmptySourceEventsKeepTheTargetsEvents) {
  CControlNode source, target;
  target.events = Event(0x10001, u"old");
  CopyControlEvents(source.events, &target);
  ASSERT_NE(nullptr, target.events);
  EXPECT_EQ("old", U8(target.events->handler));

  source.events = Event(0x10002, u"a");
  source.events->nextSibling = Event(0x10003, u"b");
  CopyControlEvents(source.events, &target);
  ASSERT_NE(nullptr, target.events);
  EXPECT_EQ("a", U8(target.events->handler));
  ASSERT_NE(nullptr, target.events->nextSibling);
  EXPECT_EQ(0x10003, static_cast<CEventNode*>(target.events->nextSibling)->code);
  EXPECT_EQ(nullptr, target.events->nextSibling->nextSibling);
}

TEST(FormCopies, ControlCopyTakesFieldsBlockChildrenAndSiblings) {
  CControlNode* source = Control(3, u"按钮1");
  source->caption = u"确定";
  source->x = 7;
  source->height = 9;
  source->runtimeHandle = 1234;
  KindBlockSlots(source)[2].text = u"a.ico";
  KindBlockSlots(source)[0].value = 1;
  CControlNode* child = Control(31, u"文本1");
  KindBlockSlots(child)[4].text = u"宋体";
  source->SetChild(child, 0);
  CControlNode* sibling = Control(20, u"菜单1");
  // Copying a control follows nextSibling as well, so one call brings along the rest of the chain,
  // not just the node and its children.
  source->nextSibling = sibling;

  CControlNode target;
  target.controlType = 3;
  // The target's own block must exist before the copy; the copied child and sibling get theirs
  // from the copy itself.
  CreateKindBlock(1, &target);
  CopyControlNode(&target, source);
  EXPECT_EQ("按钮1", U8(target.name));
  EXPECT_EQ("确定", U8(target.caption));
  EXPECT_EQ(7, target.x);
  EXPECT_EQ(9, target.height);
  EXPECT_EQ(0u, target.runtimeHandle);  // never copied
  EXPECT_EQ("a.ico", U8(KindBlockSlots(&target)[2].text));
  EXPECT_EQ(1, KindBlockSlots(&target)[0].value);
  auto* c = static_cast<CControlNode*>(target.firstChild);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(31, c->controlType);
  // The copied child must point to its new parent, not back to the source.
  EXPECT_EQ(&target, c->owner);
  EXPECT_EQ("宋体", U8(KindBlockSlots(c)[4].text));
  auto* s = static_cast<CControlNode*>(target.nextSibling);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(20, s->controlType);
  EXPECT_NE(nullptr, s->kindBlock);
  // The target lives on the stack, so only its copied siblings may go to DeleteFormChain, and the
  // link is cleared so that it does not dangle. Deleting the source's chain then takes the
  // original sibling too.
  DeleteFormChain(target.nextSibling);
  target.nextSibling = nullptr;
  DeleteFormChain(source);
}

// A target whose block could not be made is never written into.
TEST(FormCopies, TargetWithoutBlockIsNotWrittenInto) {
  CControlNode* source = Control(15, u"列表1");
  // Slot 26 is the last one of this type, so the source has a value at the far end of its block.
  KindBlockSlots(source)[26].value = 5;
  CControlNode target;
  target.controlType = 15;  // no block
  CopyControlNode(&target, source);
  // Only the block is skipped; ordinary fields such as the name are still copied.
  EXPECT_EQ(nullptr, target.kindBlock);
  EXPECT_EQ("列表1", U8(target.name));
  DeleteFormNode(source);
}

TEST(FormCopies, WindowCopy) {
  CWndNode source, target;
  source.name = u"窗口1";
  source.icon = u"i.ico";
  source.windowType = 3;
  source.x = -20;
  source.quitOnClose = 1;
  source.events = Event(1, u"创建");
  CopyWindowNode(&target, &source);
  EXPECT_EQ("窗口1", U8(target.name));
  EXPECT_EQ("i.ico", U8(target.icon));
  EXPECT_EQ(3, target.windowType);
  EXPECT_EQ(-20, target.x);
  EXPECT_EQ(1, target.quitOnClose);
  ASSERT_NE(nullptr, target.events);
  EXPECT_EQ(1, target.events->code);
}

TEST(FormNodes, RemoveChildNodeFreesTheSubtree) {
  CLayerNode layer;
  CControlNode* a = Control(3, u"a");
  CControlNode* b = Control(20, u"b");
  CControlNode* c = Control(7, u"c");
  layer.SetChild(a, 0);
  a->nextSibling = b;
  b->nextSibling = c;
  b->SetChild(Control(20, u"item"), 0);
  b->events = Event(0x10160, u"h");
  CControlNode stranger;
  // A node that is not among the layer's children is refused with false.
  EXPECT_FALSE(RemoveChildNode(&layer, &stranger));
  EXPECT_TRUE(RemoveChildNode(&layer, b));  // the menu with its item and event
  // Removing from the middle must join the neighbours, a to c.
  EXPECT_EQ(c, a->nextSibling);
  EXPECT_TRUE(RemoveChildNode(&layer, a));
  EXPECT_EQ(c, layer.firstChild);
  // Only a went through SetChild, while c was linked by hand, so its owner has to be set by the
  // removals that make it the first child.
  EXPECT_EQ(&layer, c->owner);
  EXPECT_TRUE(RemoveChildNode(&layer, c));
  EXPECT_EQ(nullptr, layer.firstChild);
}

}  // namespace
