// The form tree: windows, their layers, controls (with child controls) and
// the event handlers of windows and controls.
//
// The node records are a memory layout shared between the designer and the
// form library (zfl): the form library builds them when it parses a form
// description, and its runtime reads the designer's own window and control
// nodes. In 32-bit builds every field sits at a fixed offset (checked below);
// 64-bit builds share the classes but not the offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/wstring.h"
#include "zmount/zmount_records.h"

// Node kind codes (offset 16 of every form node).
enum FormNodeKind : int32_t {
  kFormNodeWindow = 2,
  kFormNodeLayer = 3,
  kFormNodeControl = 4,
  kFormNodeEvent = 5,
};

// "Not set" for a 32-bit property, and "no colour" for a colour.
constexpr int32_t kFormUnset = -1;
constexpr int32_t kFormNoColour = 0x1000000;

class CEventNode;

// Base of windows, layers and controls: the tree node plus kind and name.
// The four virtual operations keep their slot order: SetChild, GetSelf,
// DeleteChain, DeleteNode.
class CZFLTreeNode : public CTreeNode {
 public:
  explicit CZFLTreeNode(int32_t nodeKind);
  virtual void SetChild(CTreeNode* child, int index);
  virtual CTreeNode* GetSelf();
  // DeleteNode on the given node and on every node of its sibling chain.
  virtual void DeleteChain(CTreeNode* first);
  // Frees one node by its kind code: windows, layers and controls with their
  // contents, event nodes alone; any other code is left alone.
  virtual void DeleteNode(CTreeNode* node);

  int32_t kind;
  CWString name;

 protected:
  ~CZFLTreeNode() = default;  // freed through DeleteNode only
};

// One event handler: the event code and the handler function's name.
class CEventNode : public CTreeNode {
 public:
  CEventNode();
  virtual void SetChild(CTreeNode* child, int index);
  virtual CTreeNode* GetSelf();

  int32_t kind;        // kFormNodeEvent
  int32_t code;        // event code, -1 when not set
  CWString handler;    // handler function name
};

// A window of the form.
class CWndNode : public CZFLTreeNode {
 public:
  CWndNode();
  ~CWndNode();
  // Sets the head and every property to the value of a new window.
  void Init();

  int32_t visible;          // 可视
  int32_t windowType;       // 类型: 1 custom, 2 overlapped, 3 modal, 4 modeless, 5 tool window
  CWString caption;         // 标题
  CWString icon;            // 图标 (path)
  int32_t border;           // 边框
  int32_t resizable;        // 可调大小
  int32_t clientStyle;      // 客户区风格
  int32_t backgroundKind;   // 背景类型
  int32_t backgroundColour;         // 背景色
  int32_t backgroundColourBottom;   // 右下背景色
  CWString backgroundPicture;       // 背景图片 (path)
  int32_t x, y, width, height;      // 坐标X, 坐标Y, 宽度, 高度
  int32_t minimizeButton;   // 最小化按钮
  int32_t maximizeButton;   // 最大化按钮
  int32_t helpButton;       // 帮助按钮
  int32_t closeButton;      // 关闭按钮
  int32_t horizontalScroll; // 水平滚动条
  int32_t verticalScroll;   // 垂直滚动条
  int32_t leftScroll;       // 左边垂直滚动条
  int32_t enabled;          // 可用
  int32_t quitOnClose;      // 关闭时退出程序
  uint32_t runtimeHandle;   // the form runtime's window handle
  CEventNode* events;       // first event node

  // Frees children, events and strings (the node itself stays).
  void DestroyContents();
};

// A layer of a window; its children are controls.
class CLayerNode : public CZFLTreeNode {
 public:
  CLayerNode();
  ~CLayerNode();
  void DestroyContents();
};

// A control; its children are controls too (a menu's items).
class CControlNode : public CZFLTreeNode {
 public:
  CControlNode();
  ~CControlNode();

  int32_t visible;          // 可视
  int32_t controlType;      // 类型
  CWString caption;         // 标题
  CWString backgroundPicture;  // 背景图片 (path)
  int32_t enabled;          // 可用
  int32_t anchor;           // 锚点
  int32_t border;           // 边框
  int32_t parentSkin;       // 父皮肤
  int32_t borderColour;     // 边框颜色
  int32_t backgroundColour; // 背景色
  int32_t x, y, width, height;  // 坐标X, 坐标Y, 宽度, 高度
  uint32_t runtimeHandle;   // the form runtime's control handle, 0 = none
  void* kindBlock;          // the kind's own properties (FormKindSlot array), owned
  CEventNode* events;       // first event node

  void DestroyContents();
};

// One field of a kind block: a 32-bit value or a string, one pointer wide
// (so a block of n fields is 4 * n bytes in 32-bit builds).
union FormKindSlot {
  int32_t value;
  CWString text;
  FormKindSlot() : value(0) {}
  ~FormKindSlot() {}
};
static_assert(sizeof(FormKindSlot) == sizeof(void*), "a kind-block field is one pointer wide");

#if defined(_WIN32) && !defined(_WIN64)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CZFLTreeNode, firstChild) == 4 && offsetof(CZFLTreeNode, owner) == 8 &&
                  offsetof(CZFLTreeNode, nextSibling) == 12 && offsetof(CZFLTreeNode, kind) == 16 &&
                  offsetof(CZFLTreeNode, name) == 20,
              "form node head");
static_assert(offsetof(CEventNode, kind) == 16 && offsetof(CEventNode, code) == 20 &&
                  offsetof(CEventNode, handler) == 24 && sizeof(CEventNode) == 28,
              "event node");
static_assert(offsetof(CWndNode, visible) == 24 && offsetof(CWndNode, windowType) == 28 &&
                  offsetof(CWndNode, caption) == 32 && offsetof(CWndNode, icon) == 36 &&
                  offsetof(CWndNode, border) == 40 && offsetof(CWndNode, resizable) == 44 &&
                  offsetof(CWndNode, clientStyle) == 48 && offsetof(CWndNode, backgroundKind) == 52 &&
                  offsetof(CWndNode, backgroundColour) == 56 && offsetof(CWndNode, backgroundColourBottom) == 60 &&
                  offsetof(CWndNode, backgroundPicture) == 64 && offsetof(CWndNode, x) == 68 &&
                  offsetof(CWndNode, y) == 72 && offsetof(CWndNode, width) == 76 &&
                  offsetof(CWndNode, height) == 80 && offsetof(CWndNode, minimizeButton) == 84 &&
                  offsetof(CWndNode, maximizeButton) == 88 && offsetof(CWndNode, helpButton) == 92 &&
                  offsetof(CWndNode, closeButton) == 96 && offsetof(CWndNode, horizontalScroll) == 100 &&
                  offsetof(CWndNode, verticalScroll) == 104 && offsetof(CWndNode, leftScroll) == 108 &&
                  offsetof(CWndNode, enabled) == 112 && offsetof(CWndNode, quitOnClose) == 116 &&
                  offsetof(CWndNode, runtimeHandle) == 120 && offsetof(CWndNode, events) == 124 &&
                  sizeof(CWndNode) == 128,
              "window node");
static_assert(sizeof(CLayerNode) == 24, "layer node");
static_assert(offsetof(CControlNode, visible) == 24 && offsetof(CControlNode, controlType) == 28 &&
                  offsetof(CControlNode, caption) == 32 && offsetof(CControlNode, backgroundPicture) == 36 &&
                  offsetof(CControlNode, enabled) == 40 && offsetof(CControlNode, anchor) == 44 &&
                  offsetof(CControlNode, border) == 48 && offsetof(CControlNode, parentSkin) == 52 &&
                  offsetof(CControlNode, borderColour) == 56 && offsetof(CControlNode, backgroundColour) == 60 &&
                  offsetof(CControlNode, x) == 64 && offsetof(CControlNode, y) == 68 &&
                  offsetof(CControlNode, width) == 72 && offsetof(CControlNode, height) == 76 &&
                  offsetof(CControlNode, runtimeHandle) == 80 && offsetof(CControlNode, kindBlock) == 84 &&
                  offsetof(CControlNode, events) == 88 && sizeof(CControlNode) == 92,
              "control node");
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(CTreeNode) == 3 * sizeof(void*), "the tree part is the three links");

// --- Kind blocks --------------------------------------------------------------

// The fields of the kind block of control type = kindIndex + 2 with their
// initial values; stored in the node (null when out of memory or when the
// type has no block). The caller sets the node's type.
void CreateKindBlock(int32_t kindIndex, CControlNode* node);
// Frees the node's block by its type (strings first); the field becomes null.
void FreeKindBlock(CControlNode* node);
// The block's fields (null when there is no block of fields).
FormKindSlot* KindBlockSlots(const CControlNode* node);
// Bytes of the block of a control type (0: no block).
int32_t KindBlockSize(int32_t controlType);

// --- Copies -----------------------------------------------------------------

// Copies the source control (with its child and sibling subtrees) into the
// target, whose block the caller made for the source's type. A kind block
// that could not be made is never written into.
CControlNode* CopyControlNode(CControlNode* target, const CControlNode* source);
CWndNode* CopyWindowNode(CWndNode* target, const CWndNode* source);
// Replace the target's event list by a copy of the source list (an empty
// source list changes nothing).
void CopyControlEvents(const CEventNode* source, CControlNode* target);
void CopyWindowEvents(const CEventNode* source, CWndNode* target);

// Unlinks the child from the parent's child chain and frees it with its
// subtree (through DeleteNode). false when the child is not in the chain.
bool RemoveChildNode(CTreeNode* parent, CTreeNode* child);

// The kind code of any form node given by its tree part.
int32_t FormNodeKind(const CTreeNode* node);
// Frees any form node with its contents (windows, layers, controls, events).
void DeleteFormNode(CTreeNode* node);
// Frees a sibling chain of form nodes.
void DeleteFormChain(CTreeNode* first);
