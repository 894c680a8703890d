// Layout aids of the dialog canvas: the margin, the grid and snapping to
// other controls, with the guide lines that show what a rectangle snapped
// to. The snap computation is arithmetic on dialog-unit rectangles; the
// guide lines are pixel rectangles that the canvas paints.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dlgsmith/dialog/controls.h"

namespace dlg {

class DialogForm;

// Flags of the dialog editor's flag word.
enum DialogEditorFlag : uint32_t { kShowMargin = 0x100, kShowGrid = 0x200, kSnapToControls = 0x400 };
// Edges of a rectangle that move.
enum EdgeFlag : uint8_t { kEdgeLeft = 0x10, kEdgeTop = 0x20, kEdgeRight = 0x40, kEdgeBottom = 0x80, kEdgesAll = 0xF0 };

// Settings of the three aids, all sizes in dialog units.
struct LayoutAids {
  uint32_t flags = 0;
  int32_t marginSize = 7;
  int32_t gridWidth = 5, gridHeight = 5;
  int32_t snapDistance = 5, reducedSnapDistance = 2;

  bool MarginShown() const { return (flags & kShowMargin) != 0; }
  bool GridShown() const { return (flags & kShowGrid) != 0; }
  bool SnapOn() const { return (flags & kSnapToControls) != 0; }
  // Grid and snapping exclude each other: showing the grid turns snapping
  // off, turning snapping on hides the grid.
  void SetMarginVisible(bool on);
  void SetGridVisible(bool on);
  void SetSnapVisible(bool on);
  // m': the margin size while the margin is shown, else 0.
  int32_t MarginOffset() const { return MarginShown() ? marginSize : 0; }
  int32_t GridStepX() const { return GridShown() && gridWidth > 0 ? gridWidth : 1; }
  int32_t GridStepY() const { return GridShown() && gridHeight > 0 ? gridHeight : 1; }
  void Reset() { *this = LayoutAids(); }
};

// The process-wide settings the canvas uses.
LayoutAids& GetLayoutAids();

// Rounds v to a multiple of step: the remainder (sign of v) is dropped, and
// one step is added when it is more than half a step.
int32_t SnapToStep(int32_t v, int32_t step);

// Where a rectangle should be placed so that its moving edges snap to the
// dialog border or to unselected controls; returns its own left and top
// when nothing is within 9 dialog units.
void ComputeSnap(const DuRect& r, uint8_t edges, const DialogForm& form, const LayoutAids& aids, int32_t& x,
                 int32_t& y);

// Guide kinds: 0 left edges, 1 tops, 2 rights, 3 bottoms aligned; 4 left
// edge at spacing after a control or the border, 5 top, 6 right, 7 bottom.
struct SnapGuideLists {
  std::array<std::vector<const Control*>, 8> kinds;  // null = the dialog's border
  void Clear() {
    for (auto& k : kinds) k.clear();
  }
  bool Empty() const;
};

// Fills the lists for a snapped rectangle (exact equality only).
void CollectSnapGuides(uint8_t edges, const DuRect& r, const DialogForm& form, const LayoutAids& aids,
                       SnapGuideLists& guides);

// The guide lines: one-pixel-wide rectangles in the form's client pixels,
// ordered by left, top, right; a rectangle equal in these three to one in
// the set is not added again.
class SnapGuides {
 public:
  // Replaces the lines by those of a moving pixel rectangle and the lists.
  // The rectangles dropped and added are reported through invalidated().
  void Build(const DuRect& moving, const SnapGuideLists& guides, int32_t clientWidth, int32_t clientHeight);
  bool AddLine(const DuRect& r);
  size_t Clear();
  const std::vector<DuRect>& Lines() const { return lines_; }
  std::vector<DuRect>& Invalidated() { return invalidated_; }

 private:
  std::vector<DuRect> lines_;
  std::vector<DuRect> invalidated_;
};

}  // namespace dlg
