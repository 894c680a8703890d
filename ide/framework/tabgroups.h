// The MDI area's tab groups, window-free: which group each document lives
// in, how the groups split the MDI area (side by side or stacked), where
// each group's tab strip, tabs, close and list buttons lie, what a point
// hits, where a dragged tab would go, and each document's tab colour. The
// frame's tab-strip windows only draw and move windows by these answers.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "ide/framework/docklayout.h"

namespace zfw {

// How several groups share the MDI area: Vertical puts them side by side
// (a vertical divider), Horizontal stacks them.
enum class GroupSplit { None, Vertical, Horizontal };

struct TabGroup {
  std::vector<int> docs;  // document ids in tab order
  int active = -1;        // index into docs
};

// Where the pieces of one group lie (MDI-area coordinates).
struct GroupLayout {
  Rect group, strip, content;
  Rect list;               // the document-list button at the strip's right end
  std::vector<Rect> tabs;  // one per document; empty when it does not fit
  Rect close;              // the close button on the active tab (empty when none)
};

struct TabHit {
  enum Part { None, Tab, Close, List, Strip, Content } part = None;
  int group = -1;
  int doc = -1;  // the document of the tab hit (Tab, Close)
};

// Where a tab dragged from its strip would go if let go at a point.
struct TabDrop {
  enum Kind {
    None,           // nowhere (outside the area): the drag is cancelled
    Reorder,        // another place in its own strip
    ToGroup,        // into another group's strip (at index) or content (at the end)
    NewVertical,    // a new group to the right of its own (let go in its right half)
    NewHorizontal,  // a new group below its own (let go in its lower half)
    Ask,            // elsewhere in its own group's content: a menu asks what to do
  } kind = None;
  int group = -1;  // the target group (Reorder, ToGroup)
  int index = -1;  // the insertion index in the target strip (-1: the end)
};

class TabGroups {
 public:
  static constexpr int kStripHeight = 24;
  static constexpr int kGap = 5;         // between groups
  static constexpr int kSlant = 10;      // the slanted left edge of a tab
  static constexpr int kButton = 18;     // the list and close buttons
  static constexpr int kMinTab = 48;
  static constexpr int kPalette = 8;     // tab colours
  static constexpr int kEdgeShare = 2;   // the right or lower half of a group offers a new group

  // A new document goes into the active group, after its last tab, and
  // becomes that group's active tab (the first one makes the first group).
  void Add(int doc);
  // Drops a document; a group left empty goes away unless it is the last.
  void Remove(int doc);
  // The document's tab becomes its group's active one and the group the active group.
  void Activate(int doc);
  bool Contains(int doc) const { return GroupOf(doc) >= 0; }
  int GroupOf(int doc) const;
  int ActiveGroup() const { return activeGroup_; }
  int ActiveDoc() const;
  // The active document of each group (the ones shown).
  std::vector<int> ShownDocs() const;
  const std::vector<TabGroup>& Groups() const { return groups_; }
  GroupSplit Split() const { return groups_.size() > 1 ? split_ : GroupSplit::None; }

  // A new group for the document, right after its own group, split the way
  // asked. Refused (false) when the document is its group's only one, or
  // when groups already split the other way.
  bool CanNewGroup(int doc, GroupSplit split) const;
  bool NewGroup(int doc, GroupSplit split);
  // Moves the document into another group (at index; -1 the end) or within
  // its own; it becomes active there. A group left empty goes away.
  bool MoveTo(int doc, int group, int index = -1);
  // The group after (+1) or before (-1) the document's own, or -1.
  int Neighbour(int doc, int step) const;
  // Carries out a drop; false when it changed nothing.
  bool Apply(int doc, const TabDrop& drop);

  // The document's colour, an index into a palette of kPalette colours,
  // given in the order documents arrive and kept for their lifetime.
  int ColourOf(int doc) const;

  // The groups' rectangles: the area shared evenly, kGap between them.
  std::vector<Rect> GroupRects(const Rect& area) const;
  // tabWidth gives the width a document's tab wants (text and margins).
  using TabWidth = std::function<int(int doc)>;
  GroupLayout Layout(int group, const Rect& groupRect, const TabWidth& tabWidth) const;
  std::vector<GroupLayout> LayoutAll(const Rect& area, const TabWidth& tabWidth) const;
  TabHit HitTest(const std::vector<GroupLayout>& layout, int x, int y) const;
  // Where the tab of doc goes when let go at (x, y).
  TabDrop DropTarget(const std::vector<GroupLayout>& layout, int doc, int x, int y) const;

 private:
  void DropEmpty(int group);
  std::vector<TabGroup> groups_;
  int activeGroup_ = -1;
  GroupSplit split_ = GroupSplit::None;
  std::map<int, int> colours_;
  int nextColour_ = 0;
};

}  // namespace zfw
