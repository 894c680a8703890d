// The frame's pane groups: which panes share a tab group, where each group
// is (docked on a side, floating, or auto-hidden in a side's tab strip),
// where a floated group goes back to, and the rectangles of it all. Window-
// free: the frame's dock manager keeps windows in step with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "docking/dockrules.h"
#include "ide/framework/docklayout.h"

namespace zfw {

enum class GroupState { Docked, Floating, AutoHidden };

struct PaneGroup {
  int id = 0;
  std::vector<int> panes;  // pane keys in tab order
  int active = 0;          // index into panes
  GroupState state = GroupState::Docked;
  DockSide side = DockSide::Left;  // docked or auto-hidden side; the side it came from while floating
  Rect floatRect;                  // the floating window's last place (screen)
  // Where a floating group docks back: as a tab of homeTab when that group
  // is still docked, else on side at homeIndex in the side's stack.
  int homeTab = 0;
  int homeIndex = 0;
};

// Where a drop puts a dragged group.
struct DropTarget {
  enum Kind { None, Side, Tab, Split } kind = None;
  DockSide side = DockSide::Left;  // Side: the frame side
  int group = 0;                   // Tab, Split: the target group
  bool before = false;             // Split: before the target in its side's stack
  bool outer = false;              // Side: the outermost place (else innermost)
  Rect band;                       // the outline of where the group would go
};

struct StripTab {
  int group = 0, pane = 0;
  DockSide side = DockSide::Left;
  Rect rect;
};

struct DockModelLayout {
  DockResult areas;                     // side areas, splitters, client
  std::vector<std::pair<int, Rect>> groups;  // docked groups shown, with their rectangles
  Rect strips[4];                       // auto-hide strips by side (empty when none)
  std::vector<StripTab> stripTabs;
  Rect dockRect;                        // the frame's docking rectangle (strips inside it)
  const Rect* GroupRect(int group) const {
    for (const auto& g : groups)
      if (g.first == group) return &g.second;
    return nullptr;
  }
};

class DockModel {
 public:
  static constexpr int kStrip = 22;      // the auto-hide strip's depth
  static constexpr int kStripGap = 4;    // between tabs of a strip
  static constexpr int kGroupGap = 4;    // between groups stacked on one side

  DockLayout sizes;  // the side areas' sizes and splitters

  // A new docked group of one pane at the end of the side's stack; the
  // group's id.
  int AddGroup(int pane, DockSide side);
  // The pane joins the group of another as its last tab.
  bool AddTab(int pane, int toPane);

  int GroupOf(int pane) const;
  PaneGroup* Group(int id);
  const PaneGroup* Group(int id) const;
  const std::vector<PaneGroup>& Groups() const { return groups_; }
  // The docked groups of a side, in stack order.
  std::vector<int> SideStack(DockSide side) const;

  // Floats a pane alone (a tab dragged out) or its whole group (the caption
  // dragged or double-clicked); the floating group's id. The window goes
  // to rect (screen).
  int FloatPane(int pane, const Rect& rect);
  bool FloatGroup(int group, const Rect& rect);
  // Docks a group at a drop target; false when the target cannot take it
  // (none, the group itself); a Tab drop merges the group into the target.
  bool Dock(int group, const DropTarget& target);
  // A floating group back where it was docked.
  bool DockBack(int group);
  // Auto-hide on (the group collapses into its side's strip) or off.
  bool SetAutoHide(int group, bool on);

  // Closing hides a pane; showing it again brings it back in its group,
  // as that group's active tab.
  void ShowPane(int pane, bool show);
  bool IsPaneShown(int pane) const;
  bool SetActive(int pane);
  // The panes of a group that are shown (the ones with tabs).
  std::vector<int> ShownPanes(const PaneGroup& g) const;
  int ActivePane(const PaneGroup& g) const;  // 0 when none is shown

  // The rectangles in frame coordinates; tabLength gives a strip tab's
  // length for a pane.
  DockModelLayout Compute(const Rect& frame, const std::function<int(int)>& tabLength) const;
  // Where an auto-hidden group slides out: beside its strip over the client.
  Rect SlideRect(int group, const DockModelLayout& l) const;

  // The drop target of a point while group is dragged: the smart markers
  // (smart) or the outline mode's bands. The target's band is the place the
  // group would take there (for a tab, the whole target).
  // floats: the other floating groups' windows in frame coordinates, the
  // topmost first (a drop on one makes a tab of it).
  using Floats = std::vector<std::pair<int, Rect>>;
  DropTarget FindDrop(const DockModelLayout& l, const Floats& floats, int dragged, int x, int y, bool smart) const;
  // The markers shown at a point (smart mode): the frame's four and the
  // diamond over the group (or the client) under the point.
  docking::MarkerLayout Markers(const DockModelLayout& l, const Floats& floats, int dragged, int x, int y) const;

  // A text picture for tests and the test hook's dumps.
  std::string Dump() const;

 private:
  DropTarget FindTarget(const DockModelLayout& l, const Floats& floats, int dragged, int x, int y, bool smart) const;
  PaneGroup& NewGroup();
  void RemoveGroup(int id);
  int SideSize(DockSide side) const { return sizes.Side(side).size; }

  std::vector<PaneGroup> groups_;  // docked groups keep their stack order here
  std::vector<int> hidden_;        // panes closed by the user
  int nextId_ = 1;
};

}  // namespace zfw
