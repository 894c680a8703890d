/*
 * Keeps a tree of splits and leaves that says how the panels and the document window share the
 * main window, and moves the real windows to match through the LayoutPlacer. Layout runs from a
 * split down to its leaves; the edits change sizes and counts first and then call Layout to spread
 * the difference. They work on the rule that a split's extent is the sum of its visible children
 * plus one splitter per gap. An x of -1 marks a split not placed yet, which edits do not lay out.
 * ParseLayoutFile and SerializeLayoutFile convert the tree's records to and from bytes.
 */
#include "dlgsmith/shell/docklayout.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace dlg {

// This list also decides which ids IsPanelId accepts from a layout file, which panels
// BuildFromFile adds when the file lacks them, and the order in which FindDropTarget tries them.
const int32_t DockLayout::kPanelOrder[5] = {kPanelResources, kPanelToolbox, kPanelProperties, kPanelPalette,
                                            kPanelElements};

namespace {

bool IsPanelId(int32_t id) {
  for (int32_t p : DockLayout::kPanelOrder)
    if (p == id) return true;
  return false;
}

// Earlier versions numbered three panels differently.
int32_t MapOldPanelId(int32_t id) {
  // Other ids pass through unchanged, so the result still has to be checked with IsPanelId.
  switch (id) {
    case 40060: return kPanelResources;
    case 40061: return kPanelToolbox;
    case 40062: return kPanelProperties;
    default: return id;
  }
}

}  // namespace

// ---- nodes

DockSplitNode::DockSplitNode(DockLayout* layout, bool vertical) {
  owner = layout;
  // Not placed yet: code that edits the tree tests for -1 before it calls Layout on a split.
  x = -1;
  flags = vertical ? kSplitVertical : 0;
}

// A split owns its children. A child that is to outlive it must be taken out of the list first, as
// RemoveNode does.
DockSplitNode::~DockSplitNode() {
  for (DockLayoutNode* child : children) delete child;
  if (owner)
    for (LayoutWindow s : splitters) owner->Placer()->DestroySplitter(s);
}

// Looks at direct children only; -1 means the node is not among them.
int DockSplitNode::IndexOf(const DockLayoutNode* node) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == node) return static_cast<int>(i);
  return -1;
}

bool DockSplitNode::ContainsDocumentArea() const {
  for (const DockLayoutNode* child : children)
    if (child->ContainsDocumentArea()) return true;
  return false;
}

void DockSplitNode::InvalidateSplitters() {
  for (LayoutWindow s : splitters) owner->Placer()->InvalidateWindow(s);
  for (DockLayoutNode* child : children) child->InvalidateSplitters();
}

// Fits the visible children one after another into the given rectangle, each getting its full size
// across the split. The difference from the former extent goes to one flexible child: the one
// passed in, or else the one holding the document area, so that panels keep their size when the
// main window is resized. A split with neither shares the difference among all its visible
// children.
void DockSplitNode::Layout(int nx, int ny, int w, int h, DockLayoutNode* flexible) {
  x = nx;
  y = ny;
  std::vector<DockLayoutNode*> visible;
  for (DockLayoutNode* child : children)
    if (child->IsVisible()) visible.push_back(child);
  // Only the size is recorded, and the division by the number of children below is never reached
  // with zero.
  if (visible.empty()) {
    width = w;
    height = h;
    return;
  }
  const bool vertical = Vertical();
  if (!flexible)
    for (DockLayoutNode* child : visible)
      if (child->ContainsDocumentArea()) {
        flexible = child;
        break;
      }
  // Measured against the extent as it stood before this call, so width and height may be
  // overwritten only at the end. Callers that lower the extent beforehand and pass the former size
  // use this to hand freed room to the children.
  const int32_t change = (vertical ? h : w) - Extent();
  const int n = static_cast<int>(visible.size());
  const int32_t share = change / n;
  // With three children and a change of 4, share is 1 and extra 1, so they grow by 2, 1 and 1.
  // With -4 both are -1, as division truncates towards zero, and they shrink by 2, 1 and 1.
  int32_t extra = change % n;  // the first |extra| children get one pixel more in its direction
  int32_t pos = vertical ? ny : nx;
  size_t splitterIndex = 0;
  for (int i = 0; i < n; ++i) {
    DockLayoutNode* child = visible[i];
    int32_t size = child->SizeAlong(vertical);
    if (flexible) {
      if (child == flexible) size += change;
    } else {
      size += share;
      if (extra > 0) {
        ++size;
        --extra;
      } else if (extra < 0) {
        --size;
        ++extra;
      }
    }
    if (size < 0) size = 0;
    if (vertical)
      child->Layout(nx, pos, w, size, nullptr);
    else
      child->Layout(pos, ny, size, h, nullptr);
    pos += child->SizeAlong(vertical);
    if (i + 1 < n) {
      // Splitters belong to gaps by index, not to particular children. While the panels are hidden
      // the splitter windows stay put, but their thickness is still counted in the positions.
      if (splitterIndex < splitters.size() && !owner->PanelsHidden()) {
        LayoutWindow s = splitters[splitterIndex];
        if (vertical)
          owner->Placer()->MoveWindow(s, nx, pos, w, kSplitterThickness);
        else
          owner->Placer()->MoveWindow(s, pos, ny, kSplitterThickness, h);
      }
      ++splitterIndex;
      pos += kSplitterThickness;
    }
  }
  width = w;
  height = h;
}

void DockLeafNode::Layout(int nx, int ny, int w, int h, DockLayoutNode*) {
  x = nx;
  y = ny;
  width = w;
  height = h;
  // The rectangle above is recorded even so; just the document window itself stays where it is
  // while the panels are hidden.
  if (ContainsDocumentArea() && owner->PanelsHidden()) return;
  if (window) owner->Placer()->MoveWindow(window, nx, ny, w, h);
}

// ---- the layout

DockLayout::DockLayout(LayoutPlacer* placer) : placer_(placer), top_(this, false) {
  // The top is its own parent, which ends the walk in RecountVisible and lets ShowLayoutLeaf see
  // that there is no split further up.
  top_.parent = &top_;
  top_.x = 0;
}

DockLayout::~DockLayout() { Clear(); }

void DockLayout::Clear() {
  // top_ is a member and outlives the tree, so its lists, count and size are reset by hand here
  // instead of by a destructor.
  for (DockLayoutNode* child : top_.children) delete child;
  top_.children.clear();
  for (LayoutWindow s : top_.splitters) placer_->DestroySplitter(s);
  top_.splitters.clear();
  top_.visibleCount = 0;
  top_.width = top_.height = 0;
  // The leaf it pointed to has just been deleted with the tree.
  documentLeaf_ = nullptr;
}

// Finds hidden leaves too, and returns null when the tree has no leaf for the panel.
DockLeafNode* DockLayout::PanelLeaf(int32_t commandId) {
  DockLeafNode* found = nullptr;
  std::function<void(DockLayoutNode*)> walk = [&](DockLayoutNode* node) {
    if (found) return;
    if (node->IsLeaf()) {
      auto* leaf = static_cast<DockLeafNode*>(node);
      if (leaf->commandId == commandId && !leaf->ContainsDocumentArea()) found = leaf;
      return;
    }
    for (DockLayoutNode* child : static_cast<DockSplitNode*>(node)->children) walk(child);
  };
  for (DockLayoutNode* child : top_.children) walk(child);
  return found;
}

// Shows or hides the panel windows as a group without touching the leaves' own kLeafHidden flags
// or sizes, so the same arrangement comes back afterwards.
void DockLayout::SetPanelsHidden(bool hidden) {
  if (hidden == panelsHidden_) return;
  panelsHidden_ = hidden;
  for (int32_t id : kPanelOrder) {
    DockLeafNode* leaf = PanelLeaf(id);
    if (leaf && leaf->window && leaf->IsVisible()) placer_->ShowWindow(leaf->window, !hidden);
  }
  if (!hidden && Root()) Root()->InvalidateSplitters();
}

// It does not matter which gap a new splitter is meant for: Layout assigns them by index, so
// adding and removing at the back is enough.
void DockLayout::AddSplitter(DockSplitNode* split) { split->splitters.push_back(placer_->CreateSplitter(split->Vertical())); }

void DockLayout::RemoveSplitter(DockSplitNode* split) {
  if (split->splitters.empty()) return;
  placer_->DestroySplitter(split->splitters.back());
  split->splitters.pop_back();
}

// Appends a node and, if it is visible, grows the parent's extent by it and by a splitter when it
// is not the first visible one. The node's size and flags, and a split's own children, must
// therefore be complete before it is added. The parent owns the node from here on.
void DockLayout::AddChild(DockLayoutNode* node, DockSplitNode* parent) {
  node->parent = parent;
  node->owner = this;
  if (node->IsVisible()) {
    if (parent->visibleCount > 0) {
      parent->Extent() += kSplitterThickness;
      AddSplitter(parent);
    }
    parent->Extent() += node->SizeAlong(parent->Vertical());
    ++parent->visibleCount;
  }
  parent->children.push_back(node);
}

DockLeafNode* DockLayout::AddLeaf(LayoutWindow window, uint32_t flags, int32_t width, int32_t height,
                                  int32_t commandId, DockSplitNode* parent) {
  // The fields are filled before AddChild, which reads the flags and the size.
  auto* leaf = new DockLeafNode(this);
  leaf->window = window;
  leaf->flags = flags;
  leaf->width = width;
  leaf->height = height;
  leaf->commandId = commandId;
  AddChild(leaf, parent);
  if (leaf->ContainsDocumentArea()) documentLeaf_ = leaf;
  return leaf;
}

// Links the node in and nothing more: unlike AddChild it leaves extent, count and splitters alone.
// DropLeaf inserts a leaf that is still hidden this way, and ShowLayoutLeaf then makes the room.
void DockLayout::InsertNode(DockLayoutNode* node, int position, DockSplitNode* parent) {
  node->parent = parent;
  position = std::clamp(position, 0, static_cast<int>(parent->children.size()));
  parent->children.insert(parent->children.begin() + position, node);
}

// The former child is neither deleted nor resized; the caller has to keep or free it.
void DockLayout::ReplaceChild(DockSplitNode* parent, DockLayoutNode* former, DockLayoutNode* replacement) {
  int i = parent->IndexOf(former);
  if (i < 0) return;
  parent->children[i] = replacement;
  replacement->parent = parent;
}

// Counts again from the given split upwards until it reaches the top.
void DockLayout::RecountVisible(DockSplitNode* split) {
  for (;;) {
    int32_t count = 0;
    for (DockLayoutNode* child : split->children)
      if (child->IsVisible()) ++count;
    split->visibleCount = count;
    if (split->parent == split || !split->parent) break;
    split = split->parent;
  }
}

// Takes a node out without deleting it, then tidies the split it leaves behind. Returns the parent
// if that still stands, the only remaining child if it took the parent's place, or null if the
// emptied parent was deleted. After the last two the parent pointer is dangling, so callers must
// go by the return value or read the parent afresh from a node.
DockLayoutNode* DockLayout::RemoveNode(DockSplitNode* parent, DockLayoutNode* node) {
  int index = parent->IndexOf(node);
  if (index < 0) return parent;
  // Noted before the count changes below, because an emptied split has to give its room back if it
  // had any.
  const bool parentWasVisible = parent->IsVisible();
  parent->children.erase(parent->children.begin() + index);
  // SetLeafFloating has already taken a floating leaf's room out of the split, so it must not be
  // subtracted again.
  const bool floating = node->IsLeaf() && (node->flags & kLeafFloating);
  if (node->IsVisible() && !floating) {
    const int32_t formerW = parent->width, formerH = parent->height;
    --parent->visibleCount;
    if (parent->visibleCount > 0) {
      parent->Extent() -= kSplitterThickness;
      RemoveSplitter(parent);
    }
    parent->Extent() -= node->SizeAlong(parent->Vertical());
    if (parent->Extent() < 0) parent->Extent() = 0;
    // The extent is now smaller than the size passed, and Layout gives that difference to the
    // children that remain. If a splitter were 4 thick, removing a child of 100 from an extent of
    // 304 leaves 200, and the remaining child grows by 104 to 304.
    if (parent->x != -1) parent->Layout(parent->x, parent->y, formerW, formerH, nullptr);
  }
  DockSplitNode* grand = parent->parent;
  if (parent == &top_ || grand == nullptr) return parent;
  // A split with one child is replaced by that child. The exception keeps a split directly below
  // the top even when a single leaf remains, because Root() is used as a split.
  if (parent->children.size() == 1 && !(grand == &top_ && parent->children[0]->IsLeaf())) {
    DockLayoutNode* only = parent->children[0];
    // Without this, deleting the parent would delete the child that is moving up.
    parent->children.clear();
    ReplaceChild(grand, parent, only);
    // The remaining child takes the room the split had in its parent.
    only->SizeAlong(grand->Vertical()) = parent->SizeAlong(grand->Vertical());
    delete parent;
    return only;
  }
  if (parent->children.empty()) {
    // A split that still took room gives it back to its parent.
    if (parentWasVisible) {
      const int32_t formerW = grand->width, formerH = grand->height;
      if (grand->visibleCount > 1) {
        grand->Extent() -= kSplitterThickness;
        RemoveSplitter(grand);
      }
      grand->Extent() -= parent->SizeAlong(grand->Vertical());
      if (grand->Extent() < 0) grand->Extent() = 0;
      --grand->visibleCount;
      parent->visibleCount = 0;
      int gi = grand->IndexOf(parent);
      // Unlinked before the layout below and before the delete, so that neither grand's layout nor
      // its destructor meets the emptied split.
      if (gi >= 0) grand->children.erase(grand->children.begin() + gi);
      if (grand->x != -1) grand->Layout(grand->x, grand->y, formerW, formerH, nullptr);
    } else {
      // The split took no room, so no sizes change, but grand may now be left with one child or
      // none and collapse in turn.
      RemoveNode(grand, parent);
    }
    delete parent;
    return nullptr;
  }
  return parent;
}

// Shows or hides a leaf and moves room between it and its neighbours, one level up as well when
// its split becomes visible or empty. Returns true when the leaf is already in the wanted state,
// and false only when it is not linked into a parent.
bool DockLayout::ShowLayoutLeaf(DockLeafNode* leaf, bool show) {
  if (leaf->IsVisible() == show) return true;
  DockSplitNode* split = leaf->parent;
  if (!split || split->IndexOf(leaf) < 0) return false;
  const bool vertical = split->Vertical();
  DockSplitNode* grand = split->parent;
  if (show) {
    if (split->visibleCount > 0) {
      const int32_t formerW = split->width, formerH = split->height;
      AddSplitter(split);
      // The leaf gets the size it remembers, but at most an equal share: a leaf of 200 joining two
      // visible children in an extent of 300 gets 300 / 3 = 100.
      int32_t size = std::min(leaf->SizeAlong(vertical), split->Extent() / (split->visibleCount + 1));
      if (size < 0) size = 0;
      leaf->SizeAlong(vertical) = size;
      // First pass: with the leaf still hidden, the others are laid out in the room that is left
      // for them.
      if (split->x != -1) {
        if (vertical)
          split->Layout(split->x, split->y, formerW, formerH - size - kSplitterThickness, nullptr);
        else
          split->Layout(split->x, split->y, formerW - size - kSplitterThickness, formerH, nullptr);
        split->Extent() = (vertical ? formerH : formerW) - size - kSplitterThickness;
      }
      leaf->flags &= ~kLeafHidden;
      ++split->visibleCount;
      // The room the others gave up is the leaf's: nothing changes size now.
      split->Extent() += size + kSplitterThickness;
      if (split->x != -1) split->Layout(split->x, split->y, formerW, formerH, leaf);
    } else {
      // As the only visible child the leaf fills its split, and the room has to come from grand
      // instead.
      leaf->SizeAlong(vertical) = split->Extent();
      if (grand != split) {
        const bool gv = grand->Vertical();
        const int32_t formerW = grand->width, formerH = grand->height;
        // What the split will occupy in grand, with a splitter if it gets a visible neighbour
        // there.
        int32_t take = split->SizeAlong(gv) + (grand->visibleCount > 0 ? kSplitterThickness : 0);
        if (grand->x != -1) {
          if (gv)
            grand->Layout(grand->x, grand->y, formerW, formerH - take, nullptr);
          else
            grand->Layout(grand->x, grand->y, formerW - take, formerH, nullptr);
        }
        const bool grandHadVisible = grand->visibleCount > 0;
        ++split->visibleCount;
        leaf->flags &= ~kLeafHidden;
        // The former size goes back because the others have already given up the room. The layout
        // that follows then sees no change, and the split gets just the size it remembered.
        grand->width = formerW;
        grand->height = formerH;
        if (grandHadVisible) AddSplitter(grand);
        ++grand->visibleCount;
        if (grand->x != -1) grand->Layout(grand->x, grand->y, formerW, formerH, nullptr);
      } else {
        ++split->visibleCount;
        leaf->flags &= ~kLeafHidden;
      }
      if (split->x != -1) split->Layout(split->x, split->y, split->width, split->height, leaf);
    }
  } else {
    // Kept because the extent is lowered below; laying out to the former size is what hands the
    // leaf's room to the others.
    const int32_t formerW = split->width, formerH = split->height;
    if (!split->splitters.empty()) RemoveSplitter(split);
    --split->visibleCount;
    leaf->flags |= kLeafHidden;
    int32_t formerGW = 0, formerGH = 0;
    if (grand != split) {
      formerGW = grand->width;
      formerGH = grand->height;
    }
    split->Extent() -= leaf->SizeAlong(vertical) + kSplitterThickness;
    // The last visible leaf has no splitter beside it, so subtracting one takes the extent below
    // zero. Its split then leaves grand as well, which loses the split's size and a splitter.
    if (split->Extent() < 0) {
      split->Extent() = 0;
      if (split->visibleCount == 0 && grand != split) {
        grand->Extent() -= split->SizeAlong(grand->Vertical()) + kSplitterThickness;
        if (grand->Extent() < 0) grand->Extent() = 0;
      }
    }
    // When nothing is visible any more, Layout merely writes the former size back. A later show
    // reads it to know how much room to claim.
    if (split->x != -1) split->Layout(split->x, split->y, formerW, formerH, nullptr);
    if (split->visibleCount == 0 && grand != split) {
      RemoveSplitter(grand);
      --grand->visibleCount;
      if (grand->x != -1) grand->Layout(grand->x, grand->y, formerGW, formerGH, nullptr);
    }
  }
  // The flag in the tree changes in either case, but the window stays off screen while the panels
  // are hidden as a group.
  if (leaf->window) placer_->ShowWindow(leaf->window, show && !panelsHidden_);
  if (grand != split) RecountVisible(grand);
  return true;
}

// Finds which split holds the splitter and the two nodes it separates. Splitter i lies between
// visible children i and i + 1: with children A, hidden B and C, splitter 0 separates A and C. The
// outputs are written only on success.
bool DockLayout::FindSplitterNeighbours(LayoutWindow splitter, DockSplitNode** owner, DockLayoutNode** before,
                                        DockLayoutNode** after) {
  DockSplitNode* found = nullptr;
  size_t index = 0;
  std::function<void(DockSplitNode*)> find = [&](DockSplitNode* split) {
    for (size_t i = 0; i < split->splitters.size() && !found; ++i)
      if (split->splitters[i] == splitter) {
        found = split;
        index = i;
      }
    for (DockLayoutNode* child : split->children)
      if (!found && !child->IsLeaf()) find(static_cast<DockSplitNode*>(child));
  };
  if (DockSplitNode* root = Root()) find(root);
  if (!found) return false;
  std::vector<DockLayoutNode*> visible;
  for (DockLayoutNode* child : found->children)
    if (child->IsVisible()) visible.push_back(child);
  if (index + 1 >= visible.size()) return false;
  *owner = found;
  *before = visible[index];
  *after = visible[index + 1];
  return true;
}

// Gives the limits as offsets from the splitter's present position. With neighbours of 150 and 60
// and a minSize of 80, lowest is -(150 - 80) = -70 and highest is 60 - 60 = 0, since a neighbour
// already below the minimum may not shrink further. MoveSplitter applies the same limits.
bool DockLayout::SplitterRange(LayoutWindow splitter, int* lowest, int* highest, int minSize) {
  DockSplitNode* owner = nullptr;
  DockLayoutNode *first = nullptr, *second = nullptr;
  if (!FindSplitterNeighbours(splitter, &owner, &first, &second)) return false;
  const bool vertical = owner->Vertical();
  const int32_t before = first->SizeAlong(vertical);
  const int32_t after = second->SizeAlong(vertical);
  *lowest = -(before - std::min(before, minSize));
  *highest = after - std::min(after, minSize);
  return true;
}

bool DockLayout::MoveSplitter(LayoutWindow splitter, int delta, int minSize) {
  DockSplitNode* owner = nullptr;
  DockLayoutNode *first = nullptr, *second = nullptr;
  if (!FindSplitterNeighbours(splitter, &owner, &first, &second)) return false;
  const bool vertical = owner->Vertical();
  // References into the nodes, so the additions below change the tree itself.
  int32_t& before = first->SizeAlong(vertical);
  int32_t& after = second->SizeAlong(vertical);
  // Keep both neighbours at least minSize (or as small as they already are).
  const int32_t lowest = -(before - std::min(before, minSize));
  const int32_t highest = after - std::min(after, minSize);
  delta = std::clamp(delta, lowest, highest);
  // What one neighbour gains the other loses, so the split's extent stays the same and the layout
  // merely moves windows. A delta of -100 on sizes 150 and 60 with a minSize of 80 is held to -70
  // and gives 80 and 130.
  before += delta;
  after -= delta;
  if (owner->x != -1) owner->Layout(owner->x, owner->y, owner->width, owner->height, nullptr);
  return true;
}

void DockLayout::LayoutAll(int x, int y, int width, int height) {
  top_.x = x;
  top_.y = y;
  if (DockSplitNode* root = Root()) {
    root->Layout(x, y, width, height, nullptr);
  }
  // The top just records the rectangle. RemoveNode and ShowLayoutLeaf read it when the split they
  // change hangs directly below the top.
  top_.width = width;
  top_.height = height;
}

void DockLayout::SetLeafFloating(DockLeafNode* leaf, bool floating) {
  if (floating) {
    // Must come before the flags are set: ShowLayoutLeaf does nothing for a leaf that is already
    // hidden, and its room would not go back to its neighbours.
    ShowLayoutLeaf(leaf, false);
    leaf->flags |= kLeafFloating | kLeafHidden;
  } else {
    // The leaf stays hidden; the caller shows it once it has its new place, as DropLeaf does.
    leaf->flags &= ~kLeafFloating;
  }
}

bool DockLayout::DropLeaf(DockLeafNode* leaf, DockLeafNode* target, DropZone zone) {
  // Only the four edge zones split a target here.
  if (zone < kZoneLeft || zone > kZoneBottom || !target || target == leaf || !leaf->parent || !target->parent) return false;
  // Floating the leaf first returns its room to its old neighbours, so RemoveNode only has to
  // unlink it.
  if (!(leaf->flags & kLeafFloating)) SetLeafFloating(leaf, true);
  RemoveNode(leaf->parent, leaf);
  SetLeafFloating(leaf, false);
  // Read only after the removal, which may have collapsed a split and given the target a new
  // parent.
  DockSplitNode* p = target->parent;
  const bool zoneVertical = zone == kZoneTop || zone == kZoneBottom;
  const bool before = zone == kZoneTop || zone == kZoneLeft;
  // If the parent already runs in the zone's direction, the leaf goes in beside the target.
  // Otherwise a new split takes the target's place and holds both.
  if (zoneVertical == p->Vertical()) {
    int index = p->IndexOf(target);
    InsertNode(leaf, before ? index : index + 1, p);
  } else {
    auto* split = new DockSplitNode(this, zoneVertical);
    // Only a wish, which ShowLayoutLeaf cuts to half of the new split. A leaf dropped above a
    // panel 300 high asks for 300 and gets 150.
    leaf->SizeAlong(zoneVertical) = target->ContainsDocumentArea() ? 100 : target->SizeAlong(zoneVertical);
    const LayoutRect old{target->x, target->y, target->x + target->width, target->y + target->height};
    ReplaceChild(p, target, split);
    // The extent starts at zero because AddChild adds the target's size to it; the size across is
    // taken over from the target.
    split->width = zoneVertical ? target->width : 0;
    split->height = zoneVertical ? 0 : target->height;
    if (before) {
      leaf->parent = split;
      split->children.push_back(leaf);
      AddChild(target, split);
    } else {
      AddChild(target, split);
      leaf->parent = split;
      split->children.push_back(leaf);
    }
    // Gives the new split a position in place of the initial -1, so that ShowLayoutLeaf below lays
    // it out.
    split->Layout(old.left, old.top, old.Width(), old.Height(), nullptr);
    if (p->x != -1) p->Layout(p->x, p->y, p->width, p->height, nullptr);
  }
  ShowLayoutLeaf(leaf, true);
  return true;
}

// The document window is tried first and then the visible panels in kPanelOrder. A window without
// an entry in rects cannot be hit.
DockLeafNode* DockLayout::FindDropTarget(int x, int y, const std::map<LayoutWindow, LayoutRect>& rects) {
  auto inside = [&](DockLeafNode* leaf) {
    if (!leaf || !leaf->window) return false;
    auto it = rects.find(leaf->window);
    return it != rects.end() && it->second.Contains(x, y);
  };
  if (inside(documentLeaf_)) return documentLeaf_;
  for (int32_t id : kPanelOrder) {
    DockLeafNode* leaf = PanelLeaf(id);
    if (leaf && leaf->IsVisible() && inside(leaf)) return leaf;
  }
  return nullptr;
}

// ---- default layout and the file

LayoutRect DockLayout::BuildDefault(int w, int h) {
  Clear();
  // A main window area 1600 wide gives columns of 200.
  const int32_t b = w / 8;
  auto* root = new DockSplitNode(this, false);
  root->width = root->height = 0;
  auto* left = new DockSplitNode(this, true);
  left->width = b;
  AddLeaf(panelWindows_[kPanelResources], 0, b, 100, kPanelResources, left);
  AddLeaf(panelWindows_[kPanelProperties], 0, b, 100, kPanelProperties, left);
  AddChild(left, root);
  // It starts with no width. Being the document area, it is the flexible child of the root and
  // receives what the columns leave over at the next layout.
  AddLeaf(documentWindow_, kLeafDocumentArea, 0, 0, 0, root);
  DockLeafNode* toolbox = AddLeaf(panelWindows_[kPanelToolbox], 0, b, 0, kPanelToolbox, root);
  auto* right = new DockSplitNode(this, true);
  right->width = b;
  DockLeafNode* palette = AddLeaf(panelWindows_[kPanelPalette], 0, b, 100, kPanelPalette, right);
  DockLeafNode* elements = AddLeaf(panelWindows_[kPanelElements], 0, b, 100, kPanelElements, right);
  AddChild(right, root);
  AddChild(root, &top_);
  // Hiding them through ShowLayoutLeaf, not by flag alone, also takes their room and splitters out
  // again and hides their windows.
  ShowLayoutLeaf(toolbox, false);
  ShowLayoutLeaf(palette, false);
  ShowLayoutLeaf(elements, false);
  // A window half as wide and high as the area, centred in it: 1600 by 800 gives 400,200 to
  // 1200,600.
  return LayoutRect{w / 4, h / 4, w / 2 + w / 4, h / 2 + h / 4};
}

// Recreates one record and what lies below it under the given parent.
void DockLayout::BuildNode(const LayoutRecord& record, DockSplitNode* parent, std::vector<int32_t>* floatAgain) {
  if (record.type != 0) {
    auto* split = new DockSplitNode(this, record.type == 1);
    // A record's size runs along its parent, taken here as the direction opposite to the split's
    // own. The extent along the split itself is summed up by AddChild.
    if (record.type == 1)
      split->width = record.size;
    else
      split->height = record.size;
    // The children go in first, because AddChild below reads the split's size and visibility.
    for (const LayoutRecord& child : record.children) BuildNode(child, split, floatAgain);
    AddChild(split, parent);
    return;
  }
  if (record.commandId == 0) {
    AddLeaf(documentWindow_, kLeafDocumentArea, record.size, record.size, 0, parent);
    return;
  }
  // Just these two flags are taken from the file, so a panel's record cannot mark it as the
  // document area.
  uint32_t flags = record.flags & (kLeafHidden | kLeafFloating);
  const bool keepsHidden = record.commandId == kPanelResources || record.commandId == kPanelProperties;
  // Panels other than these two start hidden whatever the file says.
  if (!keepsHidden) flags |= kLeafHidden;
  if (flags & kLeafFloating) {
    // Saved as floating but not hidden means that its frame was open. The leaf itself is built
    // hidden, and the caller learns from this list which panels to float again.
    if (!(record.flags & kLeafHidden) && keepsHidden && floatAgain) floatAgain->push_back(record.commandId);
    flags |= kLeafHidden;
  }
  DockLeafNode* leaf = AddLeaf(panelWindows_[record.commandId], flags, record.size, record.size, record.commandId, parent);
  leaf->floatRect = record.floatRect;
}

void DockLayout::BuildFromFile(const LayoutFile& file, std::vector<int32_t>* floatAgain) {
  Clear();
  auto* root = new DockSplitNode(this, file.root.type == 1);
  for (const LayoutRecord& child : file.root.children) BuildNode(child, root, floatAgain);
  AddChild(root, &top_);
  // Panels the file does not mention are added hidden, so PanelLeaf finds a leaf for each panel
  // afterwards.
  for (int32_t id : kPanelOrder) {
    if (PanelLeaf(id)) continue;
    DockLeafNode* leaf = AddLeaf(panelWindows_[id], kLeafHidden, 200, 200, id, root);
    leaf->floatRect = LayoutRect{0, 0, 200, 200};
  }
}

LayoutRect DockLayout::Load(const std::string& bytes, int w, int h, std::vector<int32_t>* floatAgain) {
  LayoutFile file;
  // Bytes that do not parse give the default layout and its window rectangle, with floatAgain left
  // as it was.
  if (!ParseLayoutFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &file)) return BuildDefault(w, h);
  BuildFromFile(file, floatAgain);
  return file.mainWindow;
}

void DockLayout::CaptureNode(DockLayoutNode* node, LayoutRecord* record) {
  if (node->IsLeaf()) {
    auto* leaf = static_cast<DockLeafNode*>(node);
    record->type = 0;
    record->flags = leaf->flags;
    // SetLeafFloating gives a floating leaf the hidden flag too. Clearing it in the record when
    // the frame is open is the mark BuildNode looks for on loading.
    if ((leaf->flags & kLeafFloating) && leaf->frameOpen) record->flags &= ~kLeafHidden;
    record->commandId = leaf->ContainsDocumentArea() ? 0 : leaf->commandId;
    record->floatRect = leaf->floatRect;
    return;
  }
  auto* split = static_cast<DockSplitNode*>(node);
  record->type = split->Vertical() ? 1 : 2;
  for (DockLayoutNode* child : split->children) {
    LayoutRecord r;
    // The size is stored by the parent's loop because only the parent knows the direction it is
    // measured in.
    r.size = child->SizeAlong(split->Vertical());
    CaptureNode(child, &r);
    record->children.push_back(std::move(r));
  }
}

LayoutFile DockLayout::Capture(const LayoutRect& mainWindow) {
  LayoutFile file;
  file.mainWindow = mainWindow;
  if (Root()) CaptureNode(Root(), &file.root);
  return file;
}

namespace {

// Reads little-endian integers in order. pos never passes size, so the subtraction in Int cannot
// wrap, and a read that would run short fails without moving pos.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool Int(int32_t* v) {
    if (size - pos < 4) return false;
    uint32_t u = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                 uint32_t(data[pos + 3]) << 24;
    std::memcpy(v, &u, 4);
    pos += 4;
    return true;
  }
  bool Rect(LayoutRect* r) { return Int(&r->left) && Int(&r->top) && Int(&r->right) && Int(&r->bottom); }
};

// One instance serves the whole recursion, so a duplicate is found wherever in the tree it stands.
struct ParseState {
  bool documentSeen = false;
  std::vector<int32_t> panels;
};

bool ParseRecord(Reader& in, LayoutRecord* record, int depth, ParseState& state) {
  // Bounds the recursion, here and in the functions that later walk the tree, however deeply the
  // bytes nest.
  if (depth > kLayoutDepthLimit) return false;
  if (!in.Int(&record->type)) return false;
  if (record->type == 0) {
    int32_t flags = 0;
    if (!in.Int(&flags) || !in.Int(&record->commandId)) return false;
    record->flags = static_cast<uint32_t>(flags);
    // Mapped before the checks, so a panel listed under both its old and its new number counts as
    // a duplicate.
    record->commandId = MapOldPanelId(record->commandId);
    if (record->commandId == 0) {
      // There is a single documentLeaf_, so a second document record makes the layout invalid.
      if (state.documentSeen) return false;
      state.documentSeen = true;
      return true;
    }
    if (!IsPanelId(record->commandId)) return false;
    if (std::find(state.panels.begin(), state.panels.end(), record->commandId) != state.panels.end()) return false;
    state.panels.push_back(record->commandId);
    return in.Rect(&record->floatRect);
  }
  if (record->type != 1 && record->type != 2) return false;
  int32_t count = 0;
  if (!in.Int(&count) || count < 0) return false;
  // Every child needs at least a size and a type: a count beyond the bytes
  // left is a short file.
  if (static_cast<size_t>(count) > (in.size - in.pos) / 8) return false;
  for (int32_t i = 0; i < count; ++i) {
    LayoutRecord child;
    // Limits the sizes that Layout and AddChild later add up.
    if (!in.Int(&child.size) || child.size < 0 || child.size > kLayoutSizeLimit) return false;
    if (!ParseRecord(in, &child, depth + 1, state)) return false;
    record->children.push_back(std::move(child));
  }
  return true;
}

// The counterpart of Reader::Int, lowest byte first: 258 becomes the bytes 2, 1, 0, 0.
void PutInt(std::string& out, int32_t v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Writes what ParseRecord reads, field by field, so the two must change together. A child's size
// comes before its record, and the document's record has no float rectangle.
void PutRecord(std::string& out, const LayoutRecord& record) {
  PutInt(out, record.type);
  if (record.type == 0) {
    PutInt(out, static_cast<int32_t>(record.flags));
    PutInt(out, record.commandId);
    if (record.commandId != 0) {
      PutInt(out, record.floatRect.left);
      PutInt(out, record.floatRect.top);
      PutInt(out, record.floatRect.right);
      PutInt(out, record.floatRect.bottom);
    }
    return;
  }
  PutInt(out, static_cast<int32_t>(record.children.size()));
  for (const LayoutRecord& child : record.children) {
    PutInt(out, child.size);
    PutRecord(out, child);
  }
}

}  // namespace

// Writes to out only on success, so a refused file leaves the caller's value as it was.
bool ParseLayoutFile(const uint8_t* data, size_t size, LayoutFile* out) {
  if (size >= kLayoutFileLimit) return false;
  Reader in{data, size};
  LayoutFile file;
  ParseState state;
  if (!in.Rect(&file.mainWindow)) return false;
  if (!ParseRecord(in, &file.root, 0, state)) return false;
  // BuildFromFile turns the root record into a split, and the document area must be present to
  // take up the room the panels leave.
  if (file.root.type == 0 || !state.documentSeen) return false;
  *out = std::move(file);
  return true;
}

std::string SerializeLayoutFile(const LayoutFile& file) {
  std::string out;
  PutInt(out, file.mainWindow.left);
  PutInt(out, file.mainWindow.top);
  PutInt(out, file.mainWindow.right);
  PutInt(out, file.mainWindow.bottom);
  PutRecord(out, file.root);
  return out;
}

// Lists the tree as text, one node per line and two spaces per level, with hidden nodes included;
// the document leaf is shown as 0.
std::string DockLayout::Dump() {
  std::string out;
  std::function<void(DockLayoutNode*, int)> walk = [&](DockLayoutNode* node, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    char line[160];
    if (node->IsLeaf()) {
      auto* leaf = static_cast<DockLeafNode*>(node);
      std::snprintf(line, sizeof line, "leaf %d%s%s %d,%d %dx%d\n", leaf->ContainsDocumentArea() ? 0 : leaf->commandId,
                    leaf->IsVisible() ? "" : " hidden", (leaf->flags & kLeafFloating) ? " floating" : "", leaf->x,
                    leaf->y, leaf->width, leaf->height);
      out += line;
      return;
    }
    auto* split = static_cast<DockSplitNode*>(node);
    std::snprintf(line, sizeof line, "split %s %d,%d %dx%d visible %d\n", split->Vertical() ? "V" : "H", split->x,
                  split->y, split->width, split->height, split->visibleCount);
    out += line;
    for (DockLayoutNode* child : split->children) walk(child, depth + 1);
  };
  if (Root()) walk(Root(), 0);
  return out;
}

}  // namespace dlg
