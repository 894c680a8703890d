// The form tree's nodes: construction, kind blocks, copies and freeing.
#include "ide/designer/model/form_nodes.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ide/designer/model/form_tables.h"

namespace {
// Frees a node allocated with new of its own class. The classes have no
// virtual destructor (their tables of virtual operations are a shared
// layout), so every free goes by the kind code to the right class.
template <class T>
void Free(T* node) {
  // Runs the destructor of exactly T, since nothing here dispatches virtually: naming the wrong
  // class would skip that class's own cleanup. The destructors of windows, layers and controls
  // free their subtree through DestroyContents, so this must come before the memory goes.
  node->~T();
  ::operator delete(node);
}
}  // namespace

// --- Heads ---------------------------------------------------------------------

CZFLTreeNode::CZFLTreeNode(int32_t nodeKind) : kind(nodeKind) {
  // The links start null because DestroyContents walks firstChild: a node that was never given
  // children must still be freeable.
  firstChild = nullptr;
  owner = nullptr;
  nextSibling = nullptr;
}

// CTreeNode is just three links without a virtual table, so this class declares its own virtual
// operations and forwards to the plain base function.
void CZFLTreeNode::SetChild(CTreeNode* child, int index) { CTreeNode::SetChild(child, index); }
CTreeNode* CZFLTreeNode::GetSelf() { return this; }
void CZFLTreeNode::DeleteChain(CTreeNode* first) {
  while (first) {
    // The link is read before the free, because the node that holds it is gone afterwards.
    // DeleteNode is called virtually here, unlike in DeleteFormChain.
    CTreeNode* next = first->nextSibling;
    DeleteNode(first);
    first = next;
  }
}
void CZFLTreeNode::DeleteNode(CTreeNode* node) { DeleteFormNode(node); }

CEventNode::CEventNode() : kind(kFormNodeEvent), code(-1) {
  firstChild = nullptr;
  owner = nullptr;
  nextSibling = nullptr;
}
void CEventNode::SetChild(CTreeNode* child, int index) { CTreeNode::SetChild(child, index); }
CTreeNode* CEventNode::GetSelf() { return this; }

int32_t FormNodeKind(const CTreeNode* node) {
  // Both node families lay out the table of virtual operations, the tree
  // part and then the kind code, so the kind directly follows the tree part
  // whichever family the node belongs to. Read as bytes: the node's class is
  // not known yet.
  int32_t kind = 0;
  // A CTreeNode pointer to a form node points past the table pointer. In a 32-bit build the tree
  // part starts at offset 4 and is 12 bytes long, so the kind is read at 4 + 12 = 16. The node
  // must not be null, and must be one of the form classes.
  std::memcpy(&kind, reinterpret_cast<const char*>(node) + sizeof(CTreeNode), sizeof kind);
  return kind;
}

void DeleteFormNode(CTreeNode* node) {
  if (!node) return;
  // The static_casts below also move the pointer back from the tree part to the start of the
  // object, which is the address operator delete needs; a reinterpret_cast would pass a wrong one.
  // Siblings are not followed, so the caller unlinks the node or walks the chain itself.
  switch (FormNodeKind(node)) {
    case kFormNodeWindow:
      Free(static_cast<CWndNode*>(node));
      break;
    case kFormNodeLayer:
      Free(static_cast<CLayerNode*>(node));
      break;
    case kFormNodeControl:
      Free(static_cast<CControlNode*>(node));
      break;
    case kFormNodeEvent:
      Free(static_cast<CEventNode*>(node));
      break;
    default:
      break;
  }
}

void DeleteFormChain(CTreeNode* first) {
  while (first) {
    CTreeNode* next = first->nextSibling;
    DeleteFormNode(first);
    first = next;
  }
}

// Takes the pointer by reference so that the owner's field becomes null, and a second
// DestroyContents finds no events to free.
static void FreeEvents(CEventNode*& events) {
  DeleteFormChain(events);
  events = nullptr;
}

static void FreeChildren(CZFLTreeNode* node) {
  CTreeNode* child = node->firstChild;
  DeleteFormChain(child);
  node->SetChild(nullptr, 0);
}

// --- Windows -------------------------------------------------------------------

CWndNode::CWndNode() : CZFLTreeNode(kFormNodeWindow) { Init(); }
CWndNode::~CWndNode() { DestroyContents(); }

// Leaves the strings and tree links as they are, and sets events to null without freeing, so a
// node that already holds events needs DestroyContents first.
void CWndNode::Init() {
  kind = kFormNodeWindow;
  visible = kFormUnset;
  windowType = 0;
  border = 1;
  resizable = kFormUnset;
  clientStyle = 0;
  backgroundKind = 0;
  // kFormNoColour is 0x1000000, one above 0xFFFFFF, so it cannot be mistaken for any 24-bit
  // colour.
  backgroundColour = kFormNoColour;
  backgroundColourBottom = kFormNoColour;
  x = 100;
  y = 100;
  width = 500;
  height = 400;
  minimizeButton = maximizeButton = helpButton = closeButton = kFormUnset;
  horizontalScroll = verticalScroll = leftScroll = kFormUnset;
  enabled = kFormUnset;
  quitOnClose = kFormUnset;
  runtimeHandle = 0;
  events = nullptr;
}

void CWndNode::DestroyContents() {
  FreeChildren(this);
  FreeEvents(events);
  backgroundPicture.Release();
  icon.Release();
  caption.Release();
  name.Release();
}

// --- Layers --------------------------------------------------------------------

CLayerNode::CLayerNode() : CZFLTreeNode(kFormNodeLayer) {}
CLayerNode::~CLayerNode() { DestroyContents(); }
// A layer has neither events nor a kind block, so its children and its name are all it has to
// free.
void CLayerNode::DestroyContents() {
  FreeChildren(this);
  name.Release();
}

// --- Controls ------------------------------------------------------------------

CControlNode::CControlNode()
    : CZFLTreeNode(kFormNodeControl),
      visible(kFormUnset),
      controlType(0),
      enabled(kFormUnset),
      anchor(kFormUnset),
      border(kFormUnset),
      parentSkin(kFormUnset),
      borderColour(kFormNoColour),
      backgroundColour(kFormNoColour),
      x(0),
      y(0),
      width(0),
      height(0),
      runtimeHandle(0),
      kindBlock(nullptr),
      events(nullptr) {}
CControlNode::~CControlNode() { DestroyContents(); }

void CControlNode::DestroyContents() {
  FreeChildren(this);
  FreeEvents(events);
  // Needs controlType unchanged since the block was made, because the type tells which slots hold
  // strings.
  FreeKindBlock(this);
  backgroundPicture.Release();
  caption.Release();
  name.Release();
}

// --- Kind blocks ---------------------------------------------------------------

int32_t KindBlockSize(int32_t controlType) {
  // For a type with 5 fields the result is 20 bytes in a 32-bit build and 40 in a 64-bit one. A
  // placeholder kind has a single byte and no slots.
  const FormKindInfo* k = FindFormKind(controlType);
  if (!k) return 0;
  if (k->placeholder) return 1;
  return k->fieldCount * static_cast<int32_t>(sizeof(FormKindSlot));
}

void CreateKindBlock(int32_t kindIndex, CControlNode* node) {
  if (!node) return;
  // Any earlier block is dropped without being freed, so call FreeKindBlock first on a node that
  // has one. The node's controlType must end up as kindIndex + 2, since the block is later read
  // and freed by that type.
  node->kindBlock = nullptr;
  const FormKindInfo* k = FindFormKind(kindIndex + 2);
  if (!k) return;
  if (k->placeholder) {
    // The block is non-null but holds no fields; KindBlockSlots answers null for it.
    node->kindBlock = std::calloc(1, 1);
    return;
  }
  if (k->fieldCount == 0) return;
  // Raw memory: no slot constructor runs, so each slot is set up below according to its value
  // class.
  auto* slots = static_cast<FormKindSlot*>(std::malloc(sizeof(FormKindSlot) * k->fieldCount));
  if (!slots) return;
  for (int i = 0; i < k->fieldCount; ++i) {
    const FormKindField& f = k->fields[i];
    // Text and path slots must be constructed in place before anything is assigned to them. They
    // start as empty strings, and the table's initial value is used only for the other classes.
    if (f.valueClass == FormValueClass::kText || f.valueClass == FormValueClass::kPath)
      new (&slots[i].text) CWString();
    else
      slots[i].value = f.initial;
  }
  node->kindBlock = slots;
}

FormKindSlot* KindBlockSlots(const CControlNode* node) {
  if (!node || !node->kindBlock) return nullptr;
  const FormKindInfo* k = FindFormKind(node->controlType);
  // A placeholder's one byte must not be read as a slot, so it is answered like a missing block.
  if (!k || k->placeholder || k->fieldCount == 0) return nullptr;
  return static_cast<FormKindSlot*>(node->kindBlock);
}

void FreeKindBlock(CControlNode* node) {
  if (!node || !node->kindBlock) return;
  const FormKindInfo* k = FindFormKind(node->controlType);
  if (!k) return;  // a type outside 2..39 frees nothing
  if (!k->placeholder) {
    auto* slots = static_cast<FormKindSlot*>(node->kindBlock);
    for (int i = 0; i < k->fieldCount; ++i) {
      FormValueClass c = k->fields[i].valueClass;
      // The union's destructor does nothing, so each string has to be destroyed by hand before the
      // block's memory is released.
      if (c == FormValueClass::kText || c == FormValueClass::kPath) slots[i].text.~CWString();
    }
  }
  // Matches the malloc and calloc in CreateKindBlock; operator delete would be the wrong
  // counterpart.
  std::free(node->kindBlock);
  node->kindBlock = nullptr;
}

// --- Copies ----------------------------------------------------------------------

static CEventNode* CopyEventList(const CEventNode* source) {
  // Appending at last keeps the handlers in the source's order. The copies are linked by
  // nextSibling alone, and their owner stays null.
  CEventNode* first = nullptr;
  CEventNode* last = nullptr;
  for (const CEventNode* s = source; s; s = static_cast<const CEventNode*>(s->nextSibling)) {
    auto* e = new (std::nothrow) CEventNode();
    if (!e) break;  // out of memory: the copy keeps the nodes made so far
    e->code = s->code;
    e->handler = s->handler;
    if (last)
      last->nextSibling = e;
    else
      first = e;
    last = e;
  }
  return first;
}

void CopyControlEvents(const CEventNode* source, CControlNode* target) {
  if (!source || !target) return;
  // The old list is freed before the source is read, so source must not be the target's own list.
  // A null source has already returned, leaving the target's events in place.
  DeleteFormChain(target->events);
  target->events = CopyEventList(source);
}

void CopyWindowEvents(const CEventNode* source, CWndNode* target) {
  if (!source || !target) return;
  DeleteFormChain(target->events);
  target->events = CopyEventList(source);
}

// A new control of the source's type with its block, filled from the source
// (with its subtrees); null when memory runs out.
static CControlNode* NewControlCopy(const CControlNode* source) {
  auto* node = new (std::nothrow) CControlNode();
  if (!node) return nullptr;
  node->controlType = source->controlType;
  // The block must exist before CopyControlNode runs, which fills a block but never makes one.
  // Types outside 2..39 keep the null block from the constructor.
  if (source->controlType >= 2 && source->controlType <= 39) CreateKindBlock(source->controlType - 2, node);
  CopyControlNode(node, source);
  return node;
}

CControlNode* CopyControlNode(CControlNode* target, const CControlNode* source) {
  if (!target || !source) return target;
  // Sets the type without rebuilding the block, so a target whose block belongs to another type
  // would have its slots misread. runtimeHandle is not copied: a new control keeps 0.
  target->controlType = source->controlType;
  target->name = CWString(source->name.GetText());
  target->caption = CWString(source->caption.GetText());
  target->backgroundPicture = CWString(source->backgroundPicture.GetText());
  target->enabled = source->enabled;
  target->anchor = source->anchor;
  target->border = source->border;
  target->parentSkin = source->parentSkin;
  target->borderColour = source->borderColour;
  target->backgroundColour = source->backgroundColour;
  target->x = source->x;
  target->y = source->y;
  target->width = source->width;
  target->height = source->height;
  target->visible = source->visible;
  CopyControlEvents(source->events, target);

  // The kind block: copied field by field into the target's block of the
  // same type; a target without a block (it could not be made) is skipped.
  const FormKindInfo* k = FindFormKind(source->controlType);
  if (k && !k->placeholder && k->fieldCount > 0 && source->kindBlock && target->kindBlock) {
    auto* from = static_cast<const FormKindSlot*>(source->kindBlock);
    auto* to = static_cast<FormKindSlot*>(target->kindBlock);
    for (int i = 0; i < k->fieldCount; ++i) {
      // Slots are copied by class, not as raw bytes: a byte copy would leave two blocks destroying
      // the same string.
      FormValueClass c = k->fields[i].valueClass;
      if (c == FormValueClass::kText || c == FormValueClass::kPath)
        to[i].text = CWString(from[i].text.GetText());
      else
        to[i].value = from[i].value;
    }
  }

  // NewControlCopy calls back into CopyControlNode, so one child link and one sibling link cover
  // the whole tree. For items A, B, C, the copy of A brings B as its sibling, and B brings C,
  // before A is attached here.
  if (source->firstChild) {
    if (CControlNode* child = NewControlCopy(static_cast<const CControlNode*>(source->firstChild)))
      target->SetChild(child, 0);
  }
  if (source->nextSibling) {
    // Replaces the target's link without freeing what it pointed to, so the target should be a
    // node without siblings of its own.
    if (CControlNode* sibling = NewControlCopy(static_cast<const CControlNode*>(source->nextSibling)))
      target->nextSibling = sibling;
  }
  return target;
}

// Unlike the control copy, this takes neither children nor siblings, and it does carry over
// runtimeHandle, so both nodes then hold the same handle value.
CWndNode* CopyWindowNode(CWndNode* target, const CWndNode* source) {
  if (!target || !source) return target;
  target->windowType = source->windowType;
  target->name = CWString(source->name.GetText());
  target->caption = CWString(source->caption.GetText());
  target->icon = CWString(source->icon.GetText());
  target->backgroundPicture = CWString(source->backgroundPicture.GetText());
  target->border = source->border;
  target->resizable = source->resizable;
  target->clientStyle = source->clientStyle;
  target->backgroundKind = source->backgroundKind;
  target->backgroundColour = source->backgroundColour;
  target->backgroundColourBottom = source->backgroundColourBottom;
  target->x = source->x;
  target->y = source->y;
  target->width = source->width;
  target->height = source->height;
  target->minimizeButton = source->minimizeButton;
  target->maximizeButton = source->maximizeButton;
  target->helpButton = source->helpButton;
  target->closeButton = source->closeButton;
  target->horizontalScroll = source->horizontalScroll;
  target->verticalScroll = source->verticalScroll;
  target->leftScroll = source->leftScroll;
  target->enabled = source->enabled;
  target->quitOnClose = source->quitOnClose;
  target->runtimeHandle = source->runtimeHandle;
  target->visible = source->visible;
  CopyWindowEvents(source->events, target);
  return target;
}

// On false nothing has been unlinked or freed and the caller still has the child; on true the
// child pointer is no longer valid.
bool RemoveChildNode(CTreeNode* parent, CTreeNode* child) {
  if (!parent || !child) return false;
  if (parent->firstChild == child) {
    parent->firstChild = child->nextSibling;
    // The node that moves to the front must point back to the parent. In the other branch the
    // first child stays the same, so no owner needs updating.
    if (parent->firstChild) parent->firstChild->owner = parent;
  } else {
    CTreeNode* p = parent->firstChild;
    while (p && p->nextSibling != child) p = p->nextSibling;
    // Reached with null when the parent has no children or the chain ends without the child. With
    // A, B, C and child B, p stops at A, which is then linked to C.
    if (!p) return false;
    p->nextSibling = child->nextSibling;
  }
  child->nextSibling = nullptr;
  DeleteFormNode(child);
  return true;
}
