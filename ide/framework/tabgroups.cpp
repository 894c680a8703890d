/*
 * Keeps open documents in an ordered row of tab groups, each with its own active tab, and works
 * out where the tabs lie and what a drag does. LayoutAll splits the area into groups and places
 * their tabs; HitTest and DropTarget read that layout together with the current groups, so it must
 * be computed again after any change to them. A drag runs from DropTarget through Apply to MoveTo
 * or NewGroup. Groups that lose their last document are dropped at once, and one split direction
 * holds for all groups.
 */
#include "ide/framework/tabgroups.h"

#include <algorithm>

namespace zfw {

void TabGroups::Add(int doc) {
  // A document already open keeps its place and is not activated; that is left to Activate.
  if (Contains(doc)) return;
  if (groups_.empty()) {
    groups_.emplace_back();
    activeGroup_ = 0;
  }
  if (activeGroup_ < 0 || activeGroup_ >= static_cast<int>(groups_.size())) activeGroup_ = 0;
  TabGroup& g = groups_[static_cast<size_t>(activeGroup_)];
  g.docs.push_back(doc);
  g.active = static_cast<int>(g.docs.size()) - 1;
  // The colour belongs to the document and not to its tab position, so it survives moves between
  // groups.
  colours_[doc] = nextColour_;
  nextColour_ = (nextColour_ + 1) % kPalette;
}

namespace {
// Takes the document at index i out of its group; the active tab becomes
// the one that took its place (or the new last).
void TakeOut(TabGroup& g, int i) {
  g.docs.erase(g.docs.begin() + i);
  if (g.active > i) {
    // The active document moved one place left, so its index follows it.
    --g.active;
  } else if (g.active == i) {
    // With active 1 in A, B, C, taking out B makes C active; taking out the only document gives
    // min(0, -1) = -1, meaning no active tab.
    g.active = std::min(i, static_cast<int>(g.docs.size()) - 1);
  }
}

int IndexIn(const TabGroup& g, int doc) {
  auto it = std::find(g.docs.begin(), g.docs.end(), doc);
  return it == g.docs.end() ? -1 : static_cast<int>(it - g.docs.begin());
}
}  // namespace

void TabGroups::Remove(int doc) {
  int g = GroupOf(doc);
  if (g < 0) return;
  TakeOut(groups_[static_cast<size_t>(g)], IndexIn(groups_[static_cast<size_t>(g)], doc));
  colours_.erase(doc);
  if (groups_[static_cast<size_t>(g)].docs.empty()) DropEmpty(g);
}

void TabGroups::DropEmpty(int group) {
  groups_.erase(groups_.begin() + group);
  // Groups after the erased one shift down, so an active index beyond it must shift too. When the
  // last group goes, the index becomes -1.
  if (activeGroup_ > group) {
    --activeGroup_;
  } else if (activeGroup_ == group) {
    activeGroup_ = std::min(group, static_cast<int>(groups_.size()) - 1);
  }
  // With a single group left, the next split may go in either direction.
  if (groups_.size() <= 1) split_ = GroupSplit::None;
}

void TabGroups::Activate(int doc) {
  int g = GroupOf(doc);
  if (g < 0) return;
  groups_[static_cast<size_t>(g)].active = IndexIn(groups_[static_cast<size_t>(g)], doc);
  activeGroup_ = g;
}

int TabGroups::GroupOf(int doc) const {
  for (size_t g = 0; g < groups_.size(); ++g)
    if (IndexIn(groups_[g], doc) >= 0) return static_cast<int>(g);
  return -1;
}

int TabGroups::ActiveDoc() const {
  if (activeGroup_ < 0 || activeGroup_ >= static_cast<int>(groups_.size())) return -1;
  const TabGroup& g = groups_[static_cast<size_t>(activeGroup_)];
  return g.active >= 0 ? g.docs[static_cast<size_t>(g.active)] : -1;
}

std::vector<int> TabGroups::ShownDocs() const {
  std::vector<int> shown;
  for (const TabGroup& g : groups_)
    if (g.active >= 0) shown.push_back(g.docs[static_cast<size_t>(g.active)]);
  return shown;
}

bool TabGroups::CanNewGroup(int doc, GroupSplit split) const {
  int g = GroupOf(doc);
  if (g < 0 || split == GroupSplit::None) return false;
  // The document must leave another behind, so NewGroup never has an empty group to drop.
  if (groups_[static_cast<size_t>(g)].docs.size() < 2) return false;
  return groups_.size() == 1 || split_ == split;
}

bool TabGroups::NewGroup(int doc, GroupSplit split) {
  if (!CanNewGroup(doc, split)) return false;
  int g = GroupOf(doc);
  TakeOut(groups_[static_cast<size_t>(g)], IndexIn(groups_[static_cast<size_t>(g)], doc));
  TabGroup fresh;
  fresh.docs.push_back(doc);
  fresh.active = 0;
  // The new group lands directly after its source, whose index g stays valid.
  groups_.insert(groups_.begin() + g + 1, fresh);
  split_ = split;
  activeGroup_ = g + 1;
  return true;
}

bool TabGroups::MoveTo(int doc, int group, int index) {
  int from = GroupOf(doc);
  if (from < 0 || group < 0 || group >= static_cast<int>(groups_.size())) return false;
  TabGroup& src = groups_[static_cast<size_t>(from)];
  int at = IndexIn(src, doc);
  TabGroup& dst = groups_[static_cast<size_t>(group)];
  // The index names a gap between tabs, counted with the dragged tab still in place; one out of
  // range means the end.
  if (index < 0 || index > static_cast<int>(dst.docs.size())) index = static_cast<int>(dst.docs.size());
  if (from == group) {
    // Moving A in A, B, C, D to gap 2 becomes index 1 once A is out, giving B, A, C, D. Gaps 0 and
    // 1 both leave A where it is.
    if (index > at) --index;  // the tab leaves its old place first
    if (index == at) {
      Activate(doc);
      // False means that the order is unchanged, though the active tab or group may have changed.
      return false;
    }
    TakeOut(src, at);
    src.docs.insert(src.docs.begin() + index, doc);
    src.active = index;
    activeGroup_ = group;
    return true;
  }
  TakeOut(src, at);
  dst.docs.insert(dst.docs.begin() + index, doc);
  dst.active = index;
  activeGroup_ = group;
  // This comes last because erasing a group invalidates src and dst. It also corrects
  // activeGroup_: moving from group 0 to 1 and dropping 0 leaves the target active as 0.
  if (src.docs.empty()) DropEmpty(from);
  return true;
}

int TabGroups::Neighbour(int doc, int step) const {
  int g = GroupOf(doc);
  if (g < 0) return -1;
  // The result is a group index, not a document, and it does not wrap at the ends.
  int n = g + step;
  return n >= 0 && n < static_cast<int>(groups_.size()) ? n : -1;
}

bool TabGroups::Apply(int doc, const TabDrop& drop) {
  switch (drop.kind) {
    case TabDrop::Reorder:
    case TabDrop::ToGroup: return MoveTo(doc, drop.group, drop.index);
    case TabDrop::NewVertical: return NewGroup(doc, GroupSplit::Vertical);
    case TabDrop::NewHorizontal: return NewGroup(doc, GroupSplit::Horizontal);
    // The other kinds, Ask among them, change nothing here and leave the decision to the caller.
    default: return false;
  }
}

int TabGroups::ColourOf(int doc) const {
  auto it = colours_.find(doc);
  return it == colours_.end() ? 0 : it->second;
}

std::vector<Rect> TabGroups::GroupRects(const Rect& area) const {
  std::vector<Rect> rects;
  int n = static_cast<int>(groups_.size());
  if (n == 0) return rects;
  bool across = Split() == GroupSplit::Vertical;
  int total = across ? area.Width() : area.Height();
  int each = std::max(0, (total - kGap * (n - 1)) / n);
  int pos = across ? area.left : area.top;
  for (int i = 0; i < n; ++i) {
    // The last group takes the remainder of the division. With a gap of 4, say, three groups in
    // 102 pixels get 31, 31 and 32.
    int end = i == n - 1 ? (across ? area.right : area.bottom) : pos + each;
    rects.push_back(across ? Rect{pos, area.top, end, area.bottom} : Rect{area.left, pos, area.right, end});
    pos = end + kGap;
  }
  return rects;
}

GroupLayout TabGroups::Layout(int group, const Rect& r, const TabWidth& tabWidth) const {
  GroupLayout l;
  l.group = r;
  l.strip = {r.left, r.top, r.right, std::min(r.bottom, r.top + kStripHeight)};
  l.content = {r.left, l.strip.bottom, r.right, r.bottom};
  l.list = {r.right - kButton - 3, r.top + 3, r.right - 3, r.top + 3 + kButton};
  if (group < 0 || group >= static_cast<int>(groups_.size())) return l;
  const TabGroup& g = groups_[static_cast<size_t>(group)];
  size_t n = g.docs.size();
  // One entry per document, in the same order; a hidden tab keeps its empty rectangle, which
  // DropTarget tests for.
  l.tabs.assign(n, Rect{});
  std::vector<int> widths(n);
  for (size_t i = 0; i < n; ++i)
    widths[i] = std::max(kMinTab, tabWidth ? tabWidth(g.docs[i]) : kMinTab) + kSlant +
                (static_cast<int>(i) == g.active ? kButton : 0);
  // Tabs overlap by half a slant; those that do not fit stay hidden (the
  // list button reaches them), and the active one is always among the shown.
  int left = r.left + 2, right = l.list.left - 4;
  // The width of tabs first to last with their overlaps taken off.
  auto span = [&](size_t first, size_t last) {
    int w = 0;
    for (size_t i = first; i <= last; ++i) w += widths[i] - (i > first ? kSlant / 2 : 0);
    return w;
  };
  // Tabs are dropped from the left until the active one fits. For widths of 100, an overlap of 10
  // and room for 250, three tabs need 280, so an active third tab makes the row start at the
  // second.
  size_t first = 0;
  if (g.active >= 0)
    while (first < static_cast<size_t>(g.active) && span(first, static_cast<size_t>(g.active)) > right - left) ++first;
  int x = left;
  for (size_t i = first; i < n; ++i) {
    // Only an active tab that is too wide even on its own gets past this test, and it is then cut
    // off at the right limit.
    if (x + widths[i] > right && !(static_cast<int>(i) == g.active)) break;
    l.tabs[i] = {x, r.top + 2, std::min(x + widths[i], right), l.strip.bottom};
    x += widths[i] - kSlant / 2;
  }
  if (g.active >= 0 && !l.tabs[static_cast<size_t>(g.active)].Empty()) {
    const Rect& t = l.tabs[static_cast<size_t>(g.active)];
    l.close = {t.right - kButton - 2, t.top + 3, t.right - 4, t.top + 3 + kButton - 2};
  }
  return l;
}

std::vector<GroupLayout> TabGroups::LayoutAll(const Rect& area, const TabWidth& tabWidth) const {
  std::vector<GroupLayout> all;
  std::vector<Rect> rects = GroupRects(area);
  for (size_t i = 0; i < rects.size(); ++i) all.push_back(Layout(static_cast<int>(i), rects[i], tabWidth));
  return all;
}

TabHit TabGroups::HitTest(const std::vector<GroupLayout>& layout, int x, int y) const {
  TabHit hit;
  for (size_t gi = 0; gi < layout.size() && gi < groups_.size(); ++gi) {
    const GroupLayout& l = layout[gi];
    const TabGroup& g = groups_[gi];
    // Set before the tests, so it still names the last group tried when nothing matches; the final
    // return therefore hands back a fresh TabHit.
    hit.group = static_cast<int>(gi);
    if (l.strip.Contains(x, y)) {
      if (l.list.Contains(x, y)) {
        hit.part = TabHit::List;
        return hit;
      }
      // The active tab lies over its neighbours; of the others, the right
      // one lies over the left one.
      if (g.active >= 0 && l.tabs[static_cast<size_t>(g.active)].Contains(x, y)) {
        hit.doc = g.docs[static_cast<size_t>(g.active)];
        hit.part = l.close.Contains(x, y) ? TabHit::Close : TabHit::Tab;
        return hit;
      }
      // Going from the right finds the upper tab first where two overlap.
      for (size_t i = g.docs.size(); i-- > 0;)
        if (l.tabs[i].Contains(x, y)) {
          hit.doc = g.docs[i];
          hit.part = TabHit::Tab;
          return hit;
        }
      hit.part = TabHit::Strip;
      return hit;
    }
    if (l.content.Contains(x, y)) {
      hit.part = TabHit::Content;
      return hit;
    }
  }
  return TabHit{};
}

TabDrop TabGroups::DropTarget(const std::vector<GroupLayout>& layout, int doc, int x, int y) const {
  TabDrop drop;
  int own = GroupOf(doc);
  if (own < 0) return drop;
  for (size_t gi = 0; gi < layout.size() && gi < groups_.size(); ++gi) {
    const GroupLayout& l = layout[gi];
    const TabGroup& g = groups_[gi];
    int group = static_cast<int>(gi);
    if (l.strip.Contains(x, y)) {
      // Before the first shown tab whose middle lies right of the point.
      int index = static_cast<int>(g.docs.size());
      for (size_t i = 0; i < g.docs.size(); ++i)
        if (!l.tabs[i].Empty() && x < (l.tabs[i].left + l.tabs[i].right) / 2) {
          index = static_cast<int>(i);
          break;
        }
      // The index counts the dragged tab too when it is in this group; MoveTo makes the
      // correction.
      drop.kind = group == own ? TabDrop::Reorder : TabDrop::ToGroup;
      drop.group = group;
      drop.index = index;
      return drop;
    }
    if (!l.content.Contains(x, y)) continue;
    if (group != own) {
      drop.kind = TabDrop::ToGroup;
      drop.group = group;
      return drop;
    }
    const Rect& c = l.content;
    // The right edge is tried before the bottom, so the corner gives a vertical split where one is
    // allowed. If kEdgeShare were 4, a content width of 400 would make the last 100 pixels the
    // edge.
    if (x >= c.right - c.Width() / kEdgeShare && CanNewGroup(doc, GroupSplit::Vertical)) {
      drop.kind = TabDrop::NewVertical;
    } else if (y >= c.bottom - c.Height() / kEdgeShare && CanNewGroup(doc, GroupSplit::Horizontal)) {
      drop.kind = TabDrop::NewHorizontal;
    } else if (g.docs.size() > 1 || groups_.size() > 1) {
      // Away from a usable edge the drop stays open, unless this is the only document, which has
      // nowhere to go.
      drop.kind = TabDrop::Ask;
    }
    drop.group = own;
    return drop;
  }
  return drop;
}

}  // namespace zfw
