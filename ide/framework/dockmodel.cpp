/*
 * Keeps the dock panes in groups that are docked, floating or auto-hidden, lays them out, and
 * finds where a dragged group would land. The order of groups_ is the stacking order on each side,
 * so docking means removing a group and inserting it again at the right place. Compute turns the
 * model into rectangles, FindDrop turns a point over those rectangles into a DropTarget, and Dock
 * applies that target. The layout given to FindDrop, Markers and SlideRect has to come from the
 * model's present state, since they look its group ids up again.
 */
#include "ide/framework/dockmodel.h"

#include <algorithm>
#include <sstream>

namespace zfw {

namespace {

using docking::DropZone;

// Zones other than top, right and bottom come out as Left, so the caller has to sort out kZoneNone
// beforehand.
DockSide SideOfZone(DropZone z) {
  switch (z) {
    case docking::kZoneTop: return DockSide::Top;
    case docking::kZoneRight: return DockSide::Right;
    case docking::kZoneBottom: return DockSide::Bottom;
    default: return DockSide::Left;
  }
}

bool Across(DockSide s) { return s == DockSide::Left || s == DockSide::Right; }  // stacks top to bottom

// The zones that split a group of the side along its stack.
bool AlongStack(DockSide s, DropZone z) {
  return Across(s) ? (z == docking::kZoneTop || z == docking::kZoneBottom)
                   : (z == docking::kZoneLeft || z == docking::kZoneRight);
}

const char* SideName(DockSide s) {
  return s == DockSide::Left ? "left" : s == DockSide::Right ? "right" : s == DockSide::Bottom ? "bottom" : "top";
}

}  // namespace

// The reference holds only until groups_ next changes. The id comes from a counter and not from
// the position, because positions shift as groups are moved.
PaneGroup& DockModel::NewGroup() {
  groups_.emplace_back();
  groups_.back().id = nextId_++;
  return groups_.back();
}

void DockModel::RemoveGroup(int id) {
  // Erasing shifts the groups behind this one, so pointers into groups_ taken earlier must not be
  // used afterwards.
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [id](const PaneGroup& g) { return g.id == id; }),
                groups_.end());
}

int DockModel::AddGroup(int pane, DockSide side) {
  PaneGroup& g = NewGroup();
  g.panes.push_back(pane);
  g.side = side;
  return g.id;
}

// Refuses a pane that is already in a group, as well as an unknown toPane.
bool DockModel::AddTab(int pane, int toPane) {
  PaneGroup* g = Group(GroupOf(toPane));
  if (!g || GroupOf(pane)) return false;
  g->panes.push_back(pane);
  return true;
}

int DockModel::GroupOf(int pane) const {
  for (const PaneGroup& g : groups_)
    if (std::find(g.panes.begin(), g.panes.end(), pane) != g.panes.end()) return g.id;
  // 0 means that no group holds the pane; callers test it as false.
  return 0;
}

PaneGroup* DockModel::Group(int id) {
  for (PaneGroup& g : groups_)
    if (g.id == id) return &g;
  return nullptr;
}

const PaneGroup* DockModel::Group(int id) const {
  for (const PaneGroup& g : groups_)
    if (g.id == id) return &g;
  return nullptr;
}

// Lists only docked groups, so a floating or auto-hidden group has no index in its side's stack.
std::vector<int> DockModel::SideStack(DockSide side) const {
  std::vector<int> ids;
  for (const PaneGroup& g : groups_)
    if (g.state == GroupState::Docked && g.side == side) ids.push_back(g.id);
  return ids;
}

std::vector<int> DockModel::ShownPanes(const PaneGroup& g) const {
  std::vector<int> shown;
  for (int p : g.panes)
    if (std::find(hidden_.begin(), hidden_.end(), p) == hidden_.end()) shown.push_back(p);
  return shown;
}

// The stored index may point at a hidden pane; then the first shown pane stands in, and 0 means
// that the group has nothing to show.
int DockModel::ActivePane(const PaneGroup& g) const {
  if (g.active >= 0 && g.active < static_cast<int>(g.panes.size()) && IsPaneShown(g.panes[static_cast<size_t>(g.active)]))
    return g.panes[static_cast<size_t>(g.active)];
  std::vector<int> shown = ShownPanes(g);
  return shown.empty() ? 0 : shown.front();
}

bool DockModel::IsPaneShown(int pane) const {
  return GroupOf(pane) && std::find(hidden_.begin(), hidden_.end(), pane) == hidden_.end();
}

bool DockModel::SetActive(int pane) {
  PaneGroup* g = Group(GroupOf(pane));
  if (!g) return false;
  // active is an index into panes and not a pane id, so it has to be checked again whenever panes
  // are erased.
  g->active = static_cast<int>(std::find(g->panes.begin(), g->panes.end(), pane) - g->panes.begin());
  return true;
}

void DockModel::ShowPane(int pane, bool show) {
  // Removed first in both cases, so hiding a pane twice leaves a single entry in hidden_.
  hidden_.erase(std::remove(hidden_.begin(), hidden_.end(), pane), hidden_.end());
  if (!show) {
    hidden_.push_back(pane);
    // The group shows another of its panes, if it has one.
    if (PaneGroup* g = Group(GroupOf(pane)))
      if (int other = ActivePane(*g)) SetActive(other);
    return;
  }
  SetActive(pane);
}

int DockModel::FloatPane(int pane, const Rect& rect) {
  PaneGroup* g = Group(GroupOf(pane));
  if (!g) return 0;
  // A lone pane takes its whole group along and keeps the group's id. If that group already
  // floats, FloatGroup refuses and the result is 0.
  if (g->panes.size() == 1) return FloatGroup(g->id, rect) ? g->id : 0;
  // A tab dragged out: the pane alone, going back to the group it left.
  const int from = g->id;
  const DockSide side = g->side;
  std::vector<int> stack = SideStack(side);
  // For a stack of groups 3 and 5, leaving group 5 gives 1. A group that is not docked is not
  // found, which gives the stack's size, 2, and DockBack reads that as the end of the side.
  const int index = static_cast<int>(std::find(stack.begin(), stack.end(), from) - stack.begin());
  // A pane torn from a floating group inherits that group's home, since the floating group is no
  // place to dock back to.
  const int homeTab = g->state == GroupState::Floating ? g->homeTab : from;
  g->panes.erase(std::find(g->panes.begin(), g->panes.end(), pane));
  // With three panes and active at 2, erasing one leaves 2 past the end, so it drops to 1.
  if (g->active >= static_cast<int>(g->panes.size())) g->active = static_cast<int>(g->panes.size()) - 1;
  if (int other = ActivePane(*g)) SetActive(other);
  PaneGroup& n = NewGroup();  // g is not used after this: the vector may move
  n.panes.push_back(pane);
  n.state = GroupState::Floating;
  n.side = side;
  n.floatRect = rect;
  n.homeTab = homeTab;
  n.homeIndex = index;
  return n.id;
}

bool DockModel::FloatGroup(int id, const Rect& rect) {
  PaneGroup* g = Group(id);
  if (!g || g->state == GroupState::Floating) return false;
  std::vector<int> stack = SideStack(g->side);
  // Must be worked out before the state changes, because SideStack would no longer list the group.
  g->homeIndex = static_cast<int>(std::find(stack.begin(), stack.end(), id) - stack.begin());
  // The whole group left, so there is no group to rejoin as a tab; DockBack goes by homeIndex.
  g->homeTab = 0;
  g->state = GroupState::Floating;
  g->floatRect = rect;
  return true;
}

bool DockModel::Dock(int id, const DropTarget& t) {
  PaneGroup* g = Group(id);
  if (!g || t.kind == DropTarget::None) return false;
  if (t.kind == DropTarget::Tab) {
    PaneGroup* to = Group(t.group);
    if (!to || to == g) return false;
    // Read before the merge: RemoveGroup makes g invalid, and the pane gets a new index in the
    // receiving group. SetActive finds it again by its id.
    const int active = ActivePane(*g);
    to->panes.insert(to->panes.end(), g->panes.begin(), g->panes.end());
    RemoveGroup(id);
    if (active) SetActive(active);
    return true;
  }
  // A copy, because RemoveGroup destroys the original. It keeps its id, panes and active tab, so
  // ids held by callers stay valid after the move.
  PaneGroup moved = *g;
  moved.state = GroupState::Docked;
  if (t.kind == DropTarget::Side) {
    moved.side = t.side;
    RemoveGroup(id);
    // The outermost place is the first of the side's stack.
    std::vector<int> stack = SideStack(t.side);
    // The end of groups_ is the last place in the side's stack. The stack was read after the
    // removal, so the moved group cannot be its own neighbour.
    auto at = groups_.end();
    if (t.outer && !stack.empty())
      at = std::find_if(groups_.begin(), groups_.end(), [&](const PaneGroup& x) { return x.id == stack.front(); });
    groups_.insert(at, moved);
    return true;
  }
  const PaneGroup* to = Group(t.group);
  if (!to || to->id == id || to->state != GroupState::Docked) return false;
  moved.side = to->side;
  // Saved because the pointer to the target may no longer be right after RemoveGroup.
  const int target = to->id;
  RemoveGroup(id);
  auto at = std::find_if(groups_.begin(), groups_.end(), [&](const PaneGroup& x) { return x.id == target; });
  // With groups 1 and 2 on a side, dropping 3 on 1 gives 1, 3, 2 without before and 3, 1, 2 with
  // it. Groups of other sides in between do not matter, as only the relative order within a side
  // counts.
  if (!t.before) ++at;
  groups_.insert(at, moved);
  return true;
}

bool DockModel::DockBack(int id) {
  const PaneGroup* g = Group(id);
  if (!g || g->state != GroupState::Floating) return false;
  // The home group may have been removed since; the lookup then gives null and the place in the
  // stack is used.
  const PaneGroup* home = g->homeTab ? Group(g->homeTab) : nullptr;
  DropTarget t;
  // An auto-hidden home also takes its pane back as a tab.
  if (home && home->state != GroupState::Floating) {
    t.kind = DropTarget::Tab;
    t.group = home->id;
    return Dock(id, t);
  }
  std::vector<int> stack = SideStack(g->side);
  // With homeIndex 1 and a stack of 4 and 7, the group goes before 7 and is second again. If the
  // stack has become too short, it goes to the end of the side.
  if (g->homeIndex < static_cast<int>(stack.size())) {
    t.kind = DropTarget::Split;
    t.group = stack[static_cast<size_t>(g->homeIndex)];
    t.before = true;
  } else {
    t.kind = DropTarget::Side;
    t.side = g->side;
  }
  return Dock(id, t);
}

bool DockModel::SetAutoHide(int id, bool on) {
  PaneGroup* g = Group(id);
  if (!g || g->state == GroupState::Floating) return false;
  // The group keeps its place in groups_, so switching auto-hide off returns it to the same spot
  // among its neighbours.
  g->state = on ? GroupState::AutoHidden : GroupState::Docked;
  return true;
}

DockModelLayout DockModel::Compute(const Rect& frame, const std::function<int(int)>& tabLength) const {
  DockModelLayout l;
  l.dockRect = frame;
  Rect inner = frame;
  // The strips first: left and right the full height, then bottom and top.
  for (DockSide side : {DockSide::Left, DockSide::Right, DockSide::Bottom, DockSide::Top}) {
    std::vector<const PaneGroup*> hidden;
    for (const PaneGroup& g : groups_)
      if (g.state == GroupState::AutoHidden && g.side == side && !ShownPanes(g).empty()) hidden.push_back(&g);
    // A side without hidden groups keeps an empty strip and takes no room.
    if (hidden.empty()) continue;
    Rect& s = l.strips[static_cast<int>(side)];
    switch (side) {
      // Each strip also shrinks inner, so the later ones run between those already placed.
      case DockSide::Left: s = {inner.left, inner.top, inner.left + kStrip, inner.bottom}; inner.left += kStrip; break;
      case DockSide::Right: s = {inner.right - kStrip, inner.top, inner.right, inner.bottom}; inner.right -= kStrip; break;
      case DockSide::Bottom: s = {inner.left, inner.bottom - kStrip, inner.right, inner.bottom}; inner.bottom -= kStrip; break;
      case DockSide::Top: s = {inner.left, inner.top, inner.right, inner.top + kStrip}; inner.top += kStrip; break;
    }
    int at = (Across(side) ? s.top : s.left) + kStripGap;
    for (const PaneGroup* g : hidden) {
      for (int p : ShownPanes(*g)) {
        // The minimum of 8 also covers a tabLength that returns 0, as the one in FindDrop does.
        int len = std::max(tabLength ? tabLength(p) : 60, 8);
        StripTab t{g->id, p, side, {}};
        t.rect = Across(side) ? Rect{s.left + 2, at, s.right - 2, at + len} : Rect{at, s.top + 2, at + len, s.bottom - 2};
        l.stripTabs.push_back(t);
        at += len + 1;
      }
      at += kStripGap * 2;
    }
  }
  // The side areas hold the docked groups that show a pane.
  DockLayout s = sizes;
  std::vector<const PaneGroup*> stacks[4];
  for (const PaneGroup& g : groups_)
    if (g.state == GroupState::Docked && !ShownPanes(g).empty()) stacks[static_cast<int>(g.side)].push_back(&g);
  // Set on the copy, so a side that is empty for now keeps its stored settings in sizes.
  for (int i = 0; i < 4; ++i) s.Side(static_cast<DockSide>(i)).visible = !stacks[i].empty();
  l.areas = s.Compute(inner);
  for (int i = 0; i < 4; ++i) {
    const DockSide side = static_cast<DockSide>(i);
    const Rect& area = l.areas.Area(side);
    const int n = static_cast<int>(stacks[i].size());
    // An area dropped for lack of room leaves its docked groups without a rectangle in l.groups.
    if (area.Empty() || n == 0) continue;
    const int span = Across(side) ? area.Height() : area.Width();
    const int each = (span - kGroupGap * (n - 1)) / n;
    int at = Across(side) ? area.top : area.left;
    for (int k = 0; k < n; ++k) {
      // The last group runs to the area's edge and so takes up the pixels that the division left
      // over.
      const int end = k == n - 1 ? (Across(side) ? area.bottom : area.right) : at + each;
      Rect r = Across(side) ? Rect{area.left, at, area.right, end} : Rect{at, area.top, end, area.bottom};
      l.groups.emplace_back(stacks[i][static_cast<size_t>(k)]->id, r);
      at = end + kGroupGap;
    }
  }
  return l;
}

Rect DockModel::SlideRect(int id, const DockModelLayout& l) const {
  const PaneGroup* g = Group(id);
  if (!g || g->state != GroupState::AutoHidden) return Rect{};
  const Rect& s = l.strips[static_cast<int>(g->side)];
  const Rect& d = l.dockRect;
  // The pane's own size, leaving the far side of the frame a little room.
  const int room = (Across(g->side) ? d.Width() : d.Height()) - kStrip - DockLayout::kMinClient;
  // The minimum wins over the room, so in a very small frame the pane may reach past the space
  // meant to stay free.
  const int size = std::max(DockLayout::kMinArea, std::min(SideSize(g->side), room));
  switch (g->side) {
    case DockSide::Left: return {s.right, s.top, s.right + size, s.bottom};
    case DockSide::Right: return {s.left - size, s.top, s.left, s.bottom};
    case DockSide::Bottom: return {s.left, s.top - size, s.right, s.top};
    case DockSide::Top: return {s.left, s.bottom, s.right, s.bottom + size};
  }
  return Rect{};
}

docking::MarkerLayout DockModel::Markers(const DockModelLayout& l, const Floats& floats, int dragged, int x,
                                         int y) const {
  Rect target;
  unsigned arms = 0;
  // The first float in the list that contains the point wins, and floats go before docked groups,
  // so the caller's order decides between overlapping ones.
  for (const auto& f : floats)
    if (f.first != dragged && f.second.Contains(x, y)) {
      target = f.second;
      arms = docking::kArmCentre;
      break;
    }
  if (!arms)
    for (const auto& g : l.groups)
      if (g.first != dragged && g.second.Contains(x, y)) {
        target = g.second;
        const bool across = Across(Group(g.first)->side);
        // A docked group can be split only along its stack: top and bottom on the left and right
        // sides, left and right on the others.
        arms = docking::kArmCentre | (across ? docking::kArmTop | docking::kArmBottom : docking::kArmLeft | docking::kArmRight);
        break;
      }
  if (!arms && l.areas.client.Contains(x, y)) {
    target = l.areas.client;
    // No centre arm here, because the client is not a group that could take tabs.
    arms = docking::kArmLeft | docking::kArmTop | docking::kArmRight | docking::kArmBottom;
  }
  return docking::LayOutMarkers(l.dockRect, arms ? target : Rect{}, arms);
}

DropTarget DockModel::FindDrop(const DockModelLayout& l, const Floats& floats, int dragged, int x, int y,
                               bool smart) const {
  DropTarget t = FindTarget(l, floats, dragged, x, y, smart);
  if (t.kind == DropTarget::Side || t.kind == DropTarget::Split) {
    // The outline shows the very place the group would get: docked on a
    // copy of the model and laid out there.
    DockModel trial = *this;
    if (trial.Dock(dragged, t)) {
      // Tab lengths affect only the strip tabs and not the group rectangles, so 0 will do.
      const DockModelLayout after = trial.Compute(l.dockRect, [](int) { return 0; });
      // If the trial layout has no rectangle for the group, the band from FindTarget stays.
      if (const Rect* r = after.GroupRect(dragged)) t.band = *r;
    }
  }
  return t;
}

DropTarget DockModel::FindTarget(const DockModelLayout& l, const Floats& floats, int dragged, int x, int y,
                                 bool smart) const {
  DropTarget t;
  const Rect* under = nullptr;
  int group = 0;
  bool floating = false;
  // Searches in the same order as Markers. The two have to agree, because the zone hit on a marker
  // is applied to the group found here.
  for (const auto& f : floats)
    if (f.first != dragged && f.second.Contains(x, y)) {
      under = &f.second;
      group = f.first;
      floating = true;
      break;
    }
  if (!under)
    for (const auto& g : l.groups)
      if (g.first != dragged && g.second.Contains(x, y)) {
        under = &g.second;
        group = g.first;
        break;
      }
  DropZone zone = docking::kZoneNone;
  bool outer = false;
  if (smart) {
    // In smart mode only the markers count: a point over a group but off its markers gives no
    // zone.
    docking::MarkerHit hit = docking::HitMarker(Markers(l, floats, dragged, x, y), x, y);
    zone = hit.zone;
    outer = hit.outer;
  } else if (under) {
    zone = docking::ComputeDropZone(*under, x, y, nullptr);
    // The middle of a group (and any band not along its stack) makes a tab.
    if (floating || zone == docking::kZoneNone || !AlongStack(Group(group)->side, zone)) zone = docking::kZoneCentre;
  } else {
    // Over no group, the bands along the client's edges choose a frame side.
    zone = docking::ComputeDropZone(l.areas.client, x, y, nullptr);
  }
  if (zone == docking::kZoneNone) return t;
  // An outer marker wins even when a group lies under the point.
  if (outer || !under) {
    // A frame side: the outer markers and the client's diamond or bands.
    t.kind = DropTarget::Side;
    t.side = SideOfZone(zone);
    t.outer = outer;
    t.band = docking::ZoneBand(outer ? l.dockRect : l.areas.client, zone, SideSize(t.side));
    return t;
  }
  t.group = group;
  if (zone == docking::kZoneCentre) {
    t.kind = DropTarget::Tab;
    t.band = *under;
  } else {
    t.kind = DropTarget::Split;
    t.before = zone == docking::kZoneLeft || zone == docking::kZoneTop;
    // The band covers half the group along its stack: for a group 300 high on the left side, 150.
    t.band = docking::ZoneBand(*under, zone, (Across(Group(group)->side) ? under->Height() : under->Width()) / 2);
  }
  return t;
}

// Writes one line per group in groups_ order, such as "group 3 docked left: 5* (7)", where the
// star marks the active pane and brackets a hidden one.
std::string DockModel::Dump() const {
  std::ostringstream o;
  for (const PaneGroup& g : groups_) {
    o << "group " << g.id << " "
      << (g.state == GroupState::Docked ? "docked" : g.state == GroupState::Floating ? "floating" : "autohide") << " "
      << SideName(g.side) << ":";
    const int active = ActivePane(g);
    for (int p : g.panes) {
      o << " " << (IsPaneShown(p) ? "" : "(") << p << (p == active ? "*" : "") << (IsPaneShown(p) ? "" : ")");
    }
    o << "\n";
  }
  return o.str();
}

}  // namespace zfw
