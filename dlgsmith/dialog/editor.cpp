// Selection, the canvas's mouse and keyboard protocol, the model operations
// of the undo actions, undo batches, status and the text dump.
#include "dlgsmith/dialog/editor.h"

#include <algorithm>
#include <functional>

#include "dlgsmith/dialog/dialogactions.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// Turns mouse and key events on the canvas into edits of one dialog form. A button press picks a
// drag mode (move, resize or band), mouse moves change just the tracking rectangles kept beside
// the controls, and the release copies them into the controls and records undo actions by control
// serial. The selection, the primary control and the extreme controls are shared by these paths
// and hold raw pointers to controls that the form owns, so the form must outlive the editor.
// Dialog units are what gets stored; pixels serve hit tests and drawing, and the status text is
// rebuilt after each change.
FormEditor::FormEditor(DialogForm& form, UndoRecorder& recorder, LayoutAids& aids)
    : form_(form), recorder_(recorder), aids_(aids) {
  for (const auto& c : form_.Controls()) UpdateHandleRects(*c);
  UpdateExtremes();
  SetStyles(form_.exStyle, form_.style);
  UpdateStatus(false);
}

// The selected flag lives in the controls, not here, so it is cleared while the form still holds
// them.
FormEditor::~FormEditor() {
  for (Control* c : selection_) c->SetSelectedFlag(false);
}

// A clientWidth of zero or less counts as not set, and the dialog's own width in pixels is used
// instead.
int32_t FormEditor::ClientWidth() const { return clientWidth > 0 ? clientWidth : form_.ToPixelX(form_.cx); }
int32_t FormEditor::ClientHeight() const { return clientHeight > 0 ? clientHeight : form_.ToPixelY(form_.cy); }

// --- Selection ---------------------------------------------------------------------

void FormEditor::SelectOnly(Control* c) {
  // Selecting the sole selected control again changes nothing, so a combo box keeps its open list.
  if (c && selection_.size() == 1 && selection_[0] == c && primary_ == c) return;
  dialogSelected_ = false;
  for (Control* s : selection_) s->SetSelectedFlag(false);
  selection_.clear();
  // A null control is allowed: the selection ends up empty with no primary. EndBand uses this to
  // start afresh before it adds a new control.
  primary_ = c;
  if (c) {
    c->SetSelectedFlag(true);
    // A newly selected combo box starts with its list closed; a caller that wants it open has to
    // set listOpen after this call, as ControlMouseDown does.
    if (c->GetTypeCode() == kCtlComboBox) c->Edit().listOpen = false;
    UpdateHandleRects(*c);
    selection_.push_back(c);
  }
  // A single control is the leftmost, topmost, rightmost and bottommost at once; null empties all
  // four entries.
  selExtremes_.fill(c);
  UpdateStatus(false);
}

// Adds a control and makes it the primary; one that is already selected leaves the primary as it
// was. Callers that add several in a loop pass refresh as false and update the status once at the
// end.
void FormEditor::AddToSelection(Control* c, bool refresh) {
  dialogSelected_ = false;
  if (!c->IsSelected()) {
    c->SetSelectedFlag(true);
    if (c->GetTypeCode() == kCtlComboBox) c->Edit().listOpen = false;
    UpdateHandleRects(*c);
    selection_.push_back(c);
    primary_ = c;
  }
  UpdateExtremes();
  if (refresh) UpdateStatus(false);
}

void FormEditor::RemoveFromSelection(Control* c) {
  auto it = std::find(selection_.begin(), selection_.end(), c);
  if (it == selection_.end()) return;
  c->SetSelectedFlag(false);
  selection_.erase(it);
  // When the primary leaves, the most recently added of the remaining controls takes its place, so
  // a selection that is not empty keeps a primary.
  if (primary_ == c) primary_ = selection_.empty() ? nullptr : selection_.back();
  UpdateExtremes();
}

// The dialog counts as current when no control is selected. With primary_ null, UpdateStatus shows
// the dialog's own size.
void FormEditor::SelectDialog() {
  for (Control* s : selection_) s->SetSelectedFlag(false);
  selection_.clear();
  primary_ = nullptr;
  selExtremes_.fill(nullptr);
  dialogSelected_ = true;
  UpdateStatus(false);
}

void FormEditor::SelectAll() {
  // A form without controls keeps its present state, which also makes the front() below valid.
  if (form_.Controls().empty()) return;
  for (Control* s : selection_) s->SetSelectedFlag(false);
  selection_.clear();
  for (const auto& c : form_.Controls()) {
    c->SetSelectedFlag(true);
    selection_.push_back(c.get());
  }
  // Has to follow the loop, since the selection's extremes are taken from selection_.
  UpdateExtremes();
  dialogSelected_ = false;
  primary_ = selection_.front();
  UpdateStatus(false);
}

// Finds the outermost controls, indexed 0 left, 1 top, 2 right, 3 bottom, once for the whole form
// and once for the selection. The entries are raw pointers, so this must run again after controls
// are moved, resized or removed.
void FormEditor::UpdateExtremes() {
  extremes_.fill(nullptr);
  for (const auto& cp : form_.Controls()) {
    Control* c = cp.get();
    // The first control fills all four entries, so entry 0 being null means that none is set, and
    // later comparisons need no null checks. Ties keep the earlier control.
    if (!extremes_[0]) {
      extremes_.fill(c);
      continue;
    }
    if (c->px + c->pcx > extremes_[2]->px + extremes_[2]->pcx) extremes_[2] = c;
    else if (c->px < extremes_[0]->px) extremes_[0] = c;
    if (c->py + LayoutHeightPixels(*c) > extremes_[3]->py + LayoutHeightPixels(*extremes_[3])) extremes_[3] = c;
    else if (c->py < extremes_[1]->py) extremes_[1] = c;
  }
  selExtremes_.fill(nullptr);
  for (Control* c : selection_) {
    if (!selExtremes_[0]) {
      selExtremes_.fill(c);
      continue;
    }
    if (c->px < selExtremes_[0]->px) selExtremes_[0] = c;
    if (c->py < selExtremes_[1]->py) selExtremes_[1] = c;
    if (c->px + c->pcx > selExtremes_[2]->px + selExtremes_[2]->pcx) selExtremes_[2] = c;
    // The selection is measured by display height, the whole form above by layout height.
    if (c->py + DisplayHeightPixels(*c) > selExtremes_[3]->py + DisplayHeightPixels(*selExtremes_[3]))
      selExtremes_[3] = c;
  }
}

// --- Hover and button press ------------------------------------------------------

int FormEditor::HitSelection(int32_t x, int32_t y) const {
  // With several controls selected, a hit on any handle counts as a hit inside: a group can be
  // moved but not resized by its handles.
  for (Control* c : selection_)
    if (HitTestHandles(*c, x, y) != kHandleNone) return kHandleInside;
  return kHandleNone;
}

int FormEditor::OnHover(int32_t x, int32_t y) {
  if (selection_.size() == 1) handle_ = HitTestHandles(*selection_[0], x, y);
  else if (selection_.size() > 1) handle_ = HitSelection(x, y);
  else handle_ = kHandleNone;
  // Handles 0 to 7 run round the frame, so opposite ones share a cursor: top (1) and bottom (5)
  // both give 1, right (3) and left (7) both give 3.
  if (handle_ >= 0 && handle_ < 8) cursor_ = handle_ % 4;
  else if (handle_ == kHandleInside || handle_ == kHandleDropButton) cursor_ = handle_;
  else cursor_ = kCursorDefault;
  return cursor_;
}

void FormEditor::OnLButtonDown(uint32_t keys, int32_t x, int32_t y) {
  // A second press during a drag is ignored, since it would overwrite the drag's start point and
  // mode.
  if (mode_ != DragMode::kNone) return;
  OnHover(x, y);
  lastX_ = x;
  lastY_ = y;
  // A press on one of the eight sizing handles skips the search for a control, so that it resizes
  // even where another control lies under the handle.
  if (handle_ == kHandleInside || handle_ == kHandleDropButton || handle_ == kHandleNone) {
    auto takes = [&](Control* c) {
      DuRect hit{c->px, c->py, c->px + c->pcx, c->py + DisplayHeightPixels(*c)};
      // A closed drop-down combo is hit by its display height alone; with the list open its full
      // height takes the press.
      if (IsDropDownCombo(*c) && c->Edit().listOpen) hit.bottom = c->py + c->pcy;
      return PointIn(hit, x, y) && ControlHitTest(*c, x, y);
    };
    Control* target = nullptr;
    // Selected controls are asked first, so where controls overlap the present selection can still
    // be dragged.
    for (Control* c : selection_)
      if (takes(c)) {
        target = c;
        break;
      }
    // Among the unselected controls the first in control order that takes the point wins.
    if (!target)
      for (const auto& cp : form_.Controls())
        if (!cp->IsSelected() && takes(cp.get())) {
          target = cp.get();
          break;
        }
    if (target) {
      // ControlMouseDown expects coordinates relative to the control and adds px and py back
      // itself.
      ControlMouseDown(*target, keys, x - target->px, y - target->py);
      return;
    }
  }
  if (handle_ < 0 || handle_ > 7) {
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return;
    // Shift or Ctrl on empty ground keeps the selection, unless a toolbox type is waiting to be
    // inserted.
    if ((keys & (kMkShift | kMkControl)) && toolboxType == 0) return;
    SelectDialog();
    // A new control may not start inside the margin. With a margin of 7 and a dialog 200 units
    // wide, a press at x from 7 to 193 starts the band.
    if (toolboxType != 0 && aids_.MarginShown()) {
      int32_t m = aids_.marginSize, dx = form_.ToDialogX(x), dy = form_.ToDialogY(y);
      if (dx < m || dx > form_.cx - m || dy < m || dy > form_.cy - m) return;
    }
    bandStartX_ = x;
    bandStartY_ = y;
    // When inserting, the start is rounded to a whole dialog unit, so that the band drawn matches
    // the control that EndBand creates.
    if (toolboxType != 0) {
      bandStartX_ = form_.ToPixelX(form_.ToDialogX(x));
      bandStartY_ = form_.ToPixelY(form_.ToDialogY(y));
    }
    band_ = DuRect{0, 0, 0x0FFFFFFF, 0};
    mode_ = DragMode::kBand;
    return;
  }
  // Clearing resized makes a click on a handle without movement record nothing; clearing moved_
  // makes the first mouse move set up the tracking rectangles in ResizeTrack.
  if (selection_.size() == 1) {
    mode_ = DragMode::kResize;
    primary_ = selection_[0];
    primary_->Edit().resized = false;
    moved_ = false;
    cursor_ = handle_ % 4;
  }
}

// Handles a press on a control in order of precedence: the drop-down button without modifiers,
// then Ctrl as a toggle of the selection, then the start of a move.
void FormEditor::ControlMouseDown(Control& c, uint32_t keys, int32_t x, int32_t y) {
  int32_t ax = x + c.px, ay = y + c.py;
  if (IsDropDownCombo(c) && IsOnDropButton(c, ax, ay) && !(keys & (kMkShift | kMkControl))) {
    // The drop-down button opens the list for resizing its height.
    if (!c.IsSelected()) {
      // SelectOnly closes the list, so it must come before listOpen is set.
      SelectOnly(&c);
      c.Edit().listOpen = true;
    } else {
      c.Edit().listOpen = !c.Edit().listOpen;
    }
    UpdateHandleRects(c);
    OnHover(ax, ay);
    return;
  }
  // Ctrl adds or removes the control and starts no drag. Taking away the last selected control
  // selects the dialog instead.
  if (keys & kMkControl) {
    if (!c.IsSelected()) AddToSelection(&c, true);
    else if (selection_.size() == 1) SelectDialog();
    else RemoveFromSelection(&c);
    return;
  }
  // A press on a control that is already selected keeps the whole group, so that it can be
  // dragged. If no movement follows, EndMove reduces the selection to the pressed control.
  if (!c.IsSelected()) SelectOnly(&c);
  cursor_ = kCursorMove;
  BeginMove(&c, ax, ay);
}

void FormEditor::BeginMove(Control* c, int32_t x, int32_t y) {
  moved_ = false;
  mode_ = DragMode::kMove;
  lastX_ = x;
  lastY_ = y;
  // The pressed control leads the move: snapping and the grid are worked out for it, and the rest
  // of the selection follows by the same shift.
  primary_ = c;
}

// --- Mouse moves ------------------------------------------------------------------

void FormEditor::OnMouseMove(uint32_t keys, int32_t x, int32_t y) {
  switch (mode_) {
    case DragMode::kNone:
      OnHover(x, y);
      return;
    case DragMode::kMove:
      // A mouse message without a change of place must not set moved_, or a plain click would end
      // as a move.
      if (x == lastX_ && y == lastY_) return;
      cursor_ = kCursorMove;
      MoveStep(keys, x - lastX_, y - lastY_);
      // Set after MoveStep, which takes a false moved_ as the sign of the drag's first step.
      moved_ = true;
      UpdateStatus(true);
      lastX_ = x;
      lastY_ = y;
      return;
    case DragMode::kResize:
      cursor_ = handle_ % 4;
      if (primary_) ResizeTrack(*primary_, handle_, x - lastX_, y - lastY_, !moved_);
      moved_ = true;
      UpdateStatus(true);
      lastX_ = x;
      lastY_ = y;
      return;
    case DragMode::kBand:
      BandStep(x, y);
      return;
  }
}

// Works out one shift in dialog units from the drag's start, passing it through snapping, the
// margin and the grid in that order, so the grid has the last word. Only tracking rectangles
// change; the controls keep their old positions until EndMove.
void FormEditor::MoveStep(uint32_t keys, int32_t dx, int32_t dy) {
  if (!primary_) return;
  Control& p = *primary_;
  if (!moved_) {
    for (Control* c : selection_) {
      c->Edit().trackRect = DialogRect(*c);
      c->Edit().trackInUse = true;
    }
    dragPixLeft_ = p.px;
    dragPixTop_ = p.py;
  }
  // The raw pixel position is summed up apart from the adjusted one. Small steps therefore add up
  // instead of being lost to rounding or held back by a snap.
  dragPixLeft_ += dx;
  dragPixTop_ += dy;
  const DuRect start = DialogRect(p);
  int32_t sx = form_.ToDialogX(dragPixLeft_) - start.left;
  int32_t sy = form_.ToDialogY(dragPixTop_) - start.top;
  const bool snapping = aids_.SnapOn() && !(keys & kMkControl);
  // Ctrl suspends snapping for as long as it is held, and guides from an earlier step would no
  // longer fit.
  if (aids_.SnapOn() && (keys & kMkControl)) ClearGuides();
  if (snapping) {
    DuRect r = DisplayRect(p);
    r.left += sx, r.right += sx, r.top += sy, r.bottom += sy;
    int32_t nx = 0, ny = 0;
    // ComputeSnap delivers a new left and top in nx and ny, which are turned back into a shift
    // from the start.
    ComputeSnap(r, kEdgesAll, form_, aids_, nx, ny);
    sx = nx - start.left;
    sy = ny - start.top;
  }
  // The outermost selected controls stand for the whole group, so no selected control is judged
  // alone. With margin 7, a left edge at 10 and a shift of -5, left is 5 and the shift becomes -3,
  // which ends at 7.
  if (aids_.MarginShown() && selExtremes_[0]) {
    const int32_t m = aids_.marginSize;
    int32_t left = selExtremes_[0]->x + sx, right = selExtremes_[2]->x + selExtremes_[2]->cx + sx;
    if (left < m) sx += m - left;
    else if (right > form_.cx - m) sx -= right - (form_.cx - m);
    int32_t top = selExtremes_[1]->y + sy, bottom = selExtremes_[3]->y + sy + DisplayHeightDU(*selExtremes_[3]);
    if (top < m) sy += m - top;
    else if (bottom > form_.cy - m) sy -= bottom - (form_.cy - m);
  }
  if (aids_.GridShown()) {
    const int32_t mo = aids_.MarginOffset();
    // Rounds the shifted low edge to the nearest grid line and returns the new shift. With offset
    // 0, step 5, start 13 and size 20 in an ample extent, a shift of 4 gives 17, which goes down
    // to 15 (shift 2); a shift of 5 gives 18, which goes up to 20 (shift 7).
    auto gridAxis = [&](int32_t startLow, int32_t size, int32_t ext, int32_t step, int32_t shift) {
      int32_t startHigh = startLow + size;
      int32_t low = startHigh + shift > ext ? ext - size : startLow + shift;
      if (low < 0) low = 0;
      int32_t r = (low - mo) % step;
      low -= r;
      if (r > step / 2) low += step;
      shift = low - startLow;
      // Rounding up can pass the far edge again. With offset 0, extent 98, step 5, size 20, start
      // 50 and shift 40, the low edge is held at 78, rounds to 80 and would end at 100, so one
      // step comes off and it lands at 75.
      if (startHigh + shift > ext && startLow != 0) shift -= step;
      return shift;
    };
    sx = gridAxis(start.left, p.cx, form_.cx, aids_.GridStepX(), sx);
    sy = gridAxis(start.top, DisplayHeightDU(p), form_.cy, aids_.GridStepY(), sy);
  }
  // Each rectangle is measured from the control's stored position, so the distances within the
  // group stay as they were.
  for (Control* c : selection_) {
    DuRect r = DialogRect(*c);
    c->Edit().trackRect = {r.left + sx, r.top + sy, r.right + sx, r.bottom + sy};
  }
  if (snapping) {
    DuRect r = DisplayRect(p);
    r.left += sx, r.right += sx, r.top += sy, r.bottom += sy;
    // Guides are collected again for the final place, because the margin and the grid may have
    // changed the snapped shift.
    CollectSnapGuides(kEdgesAll, r, form_, aids_, guideLists_);
    DuRect m{form_.ToPixelX(r.left), form_.ToPixelY(r.top), form_.ToPixelX(r.left) + p.pcx,
             form_.ToPixelY(r.top) + DisplayHeightPixels(p)};
    guides_.Build(m, guideLists_, ClientWidth(), ClientHeight());
  }
}

// Follows a drag of handle h: first the raw edges, then minimum size, snapping, grid and margin.
// Just the edges that belong to the handle move, and the control itself is unchanged until
// ApplyTrackRect.
void FormEditor::ResizeTrack(Control& c, int h, int32_t dx, int32_t dy, bool begin) {
  ControlEditState& e = c.Edit();
  if (begin) {
    e.trackRect = DialogRect(c);
    // The frame lies 6 pixels outside the tracked edges on each side. These pixel edges follow the
    // mouse without any adjustment, so rounding does not build up over the drag.
    e.trackPixels = {e.frame.left + 6, e.frame.top + 6, e.frame.right - 6, e.frame.bottom - 6};
    e.trackInUse = true;
  }
  DuRect& t = e.trackRect;
  DuRect& p = e.trackPixels;
  const uint8_t edges = HandleEdges(h);
  const bool mvL = edges & kEdgeLeft, mvT = edges & kEdgeTop, mvR = edges & kEdgeRight, mvB = edges & kEdgeBottom;
  if (mvT) p.top += dy, t.top = form_.ToDialogY(p.top);
  if (mvB) p.bottom += dy, t.bottom = form_.ToDialogY(p.bottom);
  if (mvL) p.left += dx, t.left = form_.ToDialogX(p.left);
  if (mvR) p.right += dx, t.right = form_.ToDialogX(p.right);
  // Gives way on the side being dragged, so the opposite edge stays put. With a minimum width of
  // 10 and the right edge at 60, a left edge dragged to 58 goes back to 50.
  auto minimum = [&] {
    if (t.bottom - t.top <= c.minHeight) {
      if (mvB) t.bottom = t.top + c.minHeight;
      else t.top = t.bottom - c.minHeight;
    }
    if (t.right - t.left <= c.minWidth) {
      if (mvR) t.right = t.left + c.minWidth;
      else t.left = t.right - c.minWidth;
    }
  };
  minimum();
  if (aids_.SnapOn()) {
    int32_t nx = 0, ny = 0;
    ComputeSnap(t, edges, form_, aids_, nx, ny);
    if (mvT) t.top = ny;
    else if (mvB) t.bottom += ny - t.top;
    if (mvL) t.left = nx;
    else if (mvR) t.right += nx - t.left;
    // Snapping may have brought the edges too close together again.
    minimum();
  }
  if (aids_.GridShown()) {
    const int32_t gw = aids_.GridStepX(), gh = aids_.GridStepY(), W = form_.cx, H = form_.cy;
    if (mvT) t.top = std::max(SnapToStep(t.top, gh), 0);
    if (mvB) {
      // For bottom and right the size is rounded, not the edge, so a control that starts off the
      // grid still gets a size in whole steps.
      t.bottom = t.top + SnapToStep(t.bottom - t.top, gh);
      if (t.bottom > H) {
        // Past the dialog's edge, the last grid line that fits is used: for a height of 98 and
        // step 5, a rounding to 100 is taken back to 95.
        t.bottom = SnapToStep(H, gh);
        if (t.bottom > H) t.bottom -= gh;
      }
    }
    if (mvL) t.left = std::max(SnapToStep(t.left, gw), 0);
    if (mvR) {
      t.right = t.left + SnapToStep(t.right - t.left, gw);
      if (t.right > W) {
        t.right = SnapToStep(W, gw);
        if (t.right > W) t.right -= gw;
      }
    }
  }
  if (aids_.MarginShown()) {
    const int32_t m = aids_.marginSize;
    if (mvT) t.top = std::max(t.top, m);
    if (mvB) t.bottom = std::min(t.bottom, form_.cy - m);
    if (mvL) t.left = std::max(t.left, m);
    if (mvR) t.right = std::min(t.right, form_.cx - m);
  }
  // The grid and the margin may cut below the minimum size: the minimum wins.
  if (t.bottom - t.top < c.minHeight || t.right - t.left < c.minWidth) minimum();
  if (aids_.SnapOn()) {
    CollectSnapGuides(edges, t, form_, aids_, guideLists_);
    DuRect m{form_.ToPixelX(t.left), form_.ToPixelY(t.top), form_.ToPixelX(t.right), form_.ToPixelY(t.bottom)};
    guides_.Build(m, guideLists_, ClientWidth(), ClientHeight());
  }
  // Compared with the stored rectangle, so dragging back to the starting size counts as no resize
  // and leaves no undo step.
  e.resized = t != DialogRect(c);
}

// Makes the tracked rectangle the control's real one and ends tracking, after which the status
// reads the control again.
void FormEditor::ApplyTrackRect(Control& c) {
  const DuRect& t = c.Edit().trackRect;
  c.x = t.left;
  c.y = t.top;
  c.cx = t.right - t.left;
  c.cy = t.bottom - t.top;
  c.Edit().trackInUse = false;
  UpdateHandleRects(c);
  UpdateExtremes();
}

void FormEditor::BandStep(int32_t x, int32_t y) {
  int32_t lx = 0, ly = 0;
  // While inserting, the moving corner is rounded to whole dialog units and kept off the edges by
  // the margin offset. A selection band may reach over the whole client area.
  if (toolboxType != 0) {
    x = form_.ToPixelX(form_.ToDialogX(x));
    y = form_.ToPixelY(form_.ToDialogY(y));
    lx = form_.ToPixelX(aids_.MarginOffset());
    ly = form_.ToPixelY(aids_.MarginOffset());
    cursor_ = kCursorDefault;
  }
  x = std::max(lx, std::min(x, ClientWidth() - lx));
  y = std::max(ly, std::min(y, ClientHeight() - ly));
  // The corners are put in order, so the band can be drawn in any direction: a start of 50,40 and
  // a mouse at 20,60 give 20,40,50,60.
  band_ = {std::min(bandStartX_, x), std::min(bandStartY_, y), std::max(bandStartX_, x), std::max(bandStartY_, y)};
  if (toolboxType != 0) UpdateStatus(true);
}

// --- Button release, cancel ---------------------------------------------------------

void FormEditor::ClearGuides() {
  guides_.Clear();
  guideLists_.Clear();
}

void FormEditor::OnLButtonUp(uint32_t keys, int32_t x, int32_t y) {
  dragText.clear();
  ClearGuides();
  switch (mode_) {
    case DragMode::kResize: {
      mode_ = DragMode::kNone;
      // An unchanged size just drops the tracking; a changed one is recorded with the rectangles
      // before and after.
      if (primary_ && primary_->Edit().resized) {
        Control& c = *primary_;
        DuRect before = DialogRect(c);
        ApplyTrackRect(c);
        RecordAction(std::make_unique<ResizeControlAction>(c.serial, before, DialogRect(c)));
        UpdateExtremes();
      } else if (primary_) {
        primary_->Edit().trackInUse = false;
      }
      break;
    }
    case DragMode::kMove:
      mode_ = DragMode::kNone;
      // The order matters: the start positions must be saved while the controls still hold them,
      // then EndMove changes the controls, and RecordMoves compares the two.
      SaveStartPositions();
      EndMove();
      RecordMoves();
      break;
    case DragMode::kBand:
      mode_ = DragMode::kNone;
      EndBand(keys);
      break;
    case DragMode::kNone:
      break;
  }
  moved_ = false;
  UpdateStatus(false);
  OnHover(x, y);
}

// Ends a band. With a toolbox type set it creates a control, otherwise it selects what the band
// touches.
void FormEditor::EndBand(uint32_t keys) {
  if (toolboxType != 0) {
    ControlTemplate t;
    t.type = static_cast<uint16_t>(toolboxType);
    if (BandDrawn()) {
      t.x = form_.ToDialogX(band_.left);
      t.y = form_.ToDialogY(band_.top);
      t.cx = form_.ToDialogX(band_.Width());
      t.cy = form_.ToDialogY(band_.Height());
    } else {
      t.x = form_.ToDialogX(bandStartX_);
      t.y = form_.ToDialogY(bandStartY_);
      // A click without a drawn band has no size to offer, so -1 is passed for both.
      t.cx = t.cy = -1;
    }
    // The form may refuse the control and return null; then nothing is recorded or selected, but
    // the tool is still handled below.
    if (Control* c = AddControl(t)) {
      RecordAction(std::make_unique<CreateControlAction>(*c));
      // The press left the dialog selected; clearing first makes the new control the sole selected
      // one and the primary.
      SelectOnly(nullptr);
      AddToSelection(c, true);
    }
    // Holding Ctrl keeps the toolbox type for further controls until OnCtrlReleased drops it;
    // without Ctrl one insertion uses it up.
    if (keys & kMkControl) {
      stickyInsert = 0;
    } else {
      stickyInsert = -1;
      toolboxType = 0;
    }
  } else if (BandDrawn()) {
    for (const auto& cp : form_.Controls()) {
      Control* c = cp.get();
      DuRect r{c->px, c->py, c->px + c->pcx, c->py + DisplayHeightPixels(*c)};
      // Touching is enough: a band whose right edge is 40 takes a control whose left edge is 40.
      if (band_.left <= r.right && r.left <= band_.right && band_.top <= r.bottom && r.top <= band_.bottom)
        AddToSelection(c, false);
    }
  }
  if (selection_.empty()) SelectDialog();
  band_ = DuRect{0, 0, 0x0FFFFFFF, 0};
}

void FormEditor::SaveStartPositions() {
  startPositions_.clear();
  // Keyed by serial, which RecordMoves looks up again, rather than by pointer.
  for (Control* c : selection_) startPositions_.emplace_back(c->serial, DialogRect(*c));
}

void FormEditor::EndMove() {
  // After a real move the tracked positions become the stored ones. Without one the press was a
  // click, which reduces a group to the control pressed.
  if (moved_) {
    for (Control* c : selection_) {
      ApplyPosition(*c, c->Edit().trackRect.left, c->Edit().trackRect.top);
      c->Edit().trackInUse = false;
    }
  } else if (selection_.size() > 1 && primary_) {
    SelectOnly(primary_);
  }
  UpdateExtremes();
  moved_ = false;
}

void FormEditor::ApplyPosition(Control& c, int32_t x, int32_t y) {
  c.x = x;
  c.y = y;
  UpdateHandleRects(c);
}

// Builds undo actions from the difference between saved and present positions: a control taken
// from x 10 to 15 gives a move of 5. Controls that stayed put are left out, and several moves go
// into one compound so that a single undo takes the whole group back.
void FormEditor::RecordMoves() {
  std::vector<std::unique_ptr<Action>> moves;
  for (const auto& [serial, before] : startPositions_) {
    Control* c = form_.FindControl(serial);
    if (!c || (c->x == before.left && c->y == before.top)) continue;
    moves.push_back(std::make_unique<MoveControlAction>(serial, c->x - before.left, c->y - before.top));
  }
  startPositions_.clear();
  if (moves.empty()) return;
  if (moves.size() == 1) {
    RecordAction(std::move(moves[0]));
    return;
  }
  auto compound = std::make_unique<CompoundAction>(GetUiString(836));
  for (auto& m : moves) compound->Add(std::move(m));
  RecordAction(std::move(compound));
}

// A drag leaves the controls' stored rectangles alone, so giving up the tracking rectangles and
// the band is enough to return to the state before it.
void FormEditor::CancelDrag() {
  dragText.clear();
  if (mode_ == DragMode::kMove) moved_ = false;
  mode_ = DragMode::kNone;
  for (Control* c : selection_) c->Edit().trackInUse = false;
  band_ = DuRect{0, 0, 0x0FFFFFFF, 0};
  ClearGuides();
  UpdateStatus(false);
}

void FormEditor::OnCtrlReleased() {
  if (toolboxType != 0 && stickyInsert == 0) {
    toolboxType = 0;
    stickyInsert = -1;
  }
}

// A double click on an edge handle of a single selected button aligns its text to that edge;
// corner handles do nothing.
void FormEditor::OnDoubleClick(int32_t x, int32_t y) {
  if (mode_ != DragMode::kNone) return;
  OnHover(x, y);
  if (!primary_ || selection_.size() != 1 || primary_->GetTypeCode() != kCtlButton) return;
  // Rows "Horizontal Alignment" (47: 1 Left, 2 Right) and "Vertical
  // Alignment" (112: 1 Top, 2 Bottom).
  int row = 0, value = 0;
  switch (handle_) {
    case 1: row = 112, value = 1; break;
    case 3: row = 47, value = 2; break;
    case 5: row = 112, value = 2; break;
    case 7: row = 47, value = 1; break;
    default: return;
  }
  // An alignment that is already in force is not set again.
  if (primary_->GetPropertyValue(row) == value) return;
  OnControlPropertyChanged(row, value);
}

// --- Keyboard ----------------------------------------------------------------------

void FormEditor::OnKeyDown(int vk, bool ctrl, bool shift) {
  const bool arrow = vk >= kVkLeft && vk <= kVkDown;
  // Shift with an arrow changes the size by one unit, and SetControlSize applies the limits and
  // records the step.
  if (shift && arrow && selection_.size() == 1 && mode_ == DragMode::kNone) {
    Control* c = selection_[0];
    int32_t cx = c->cx + (vk == kVkLeft ? -1 : vk == kVkRight ? 1 : 0);
    int32_t cy = c->cy + (vk == kVkUp ? -1 : vk == kVkDown ? 1 : 0);
    SetControlSize(cx, cy, c);
    return;
  }
  const int32_t mo = aids_.MarginOffset();
  int32_t rx = 0, ry = 0;
  // The primary's distance past the last grid line. With offset 0, step 5 and x 13 it is 3, so
  // Ctrl+Left moves by 3 to 10 and Ctrl+Right by 2 to 15; from a grid line a full step is taken.
  if (ctrl && aids_.GridShown() && primary_) {
    rx = (primary_->x - mo) % aids_.GridStepX();
    ry = (primary_->y - mo) % aids_.GridStepY();
  }
  if (vk == kVkTab) {
    if (mode_ != DragMode::kNone) {
      ++beeps;
      return;
    }
    const auto& list = form_.Controls();
    if (list.empty()) return;
    Control* next = nullptr;
    // Tab walks the controls in their order with the dialog as one more stop: past either end the
    // dialog is selected, and from there Tab goes to the first control and Shift+Tab to the last.
    if (!shift) next = primary_ && !dialogSelected_ ? NextControl(primary_) : list.front().get();
    else next = primary_ && !dialogSelected_ ? PreviousControl(primary_) : list.back().get();
    if (next) SelectOnly(next);
    else SelectDialog();
    return;
  }
  if (vk == kVkEscape) {
    CancelDrag();
    return;
  }
  if (vk == kVkDelete) {
    // The drag holds the selection: deleting it under the mouse only beeps.
    if (mode_ != DragMode::kNone) {
      ++beeps;
      return;
    }
    DeleteSelection();
    return;
  }
  if (!arrow || selection_.empty()) return;
  int32_t dx = 0, dy = 0;
  const int32_t gx = aids_.GridStepX(), gy = aids_.GridStepY();
  switch (vk) {
    case kVkLeft:
      // The outermost selected control decides for the group: if it has reached the margin offset,
      // nothing moves.
      if (selExtremes_[0]->x <= mo) return;
      dx = rx != 0 ? -rx : ctrl ? -gx : -1;
      break;
    case kVkUp:
      if (selExtremes_[1]->y <= mo) return;
      dy = ry != 0 ? -ry : ctrl ? -gy : -1;
      break;
    case kVkRight: {
      int32_t step = rx != 0 ? gx - rx : ctrl ? gx : 1;
      const Control* r = selExtremes_[2];
      // Checked with the full step. In a dialog 200 wide with offset 7 and a right edge at 190, a
      // step of 5 gives 202 and is refused, while a step of 1 gives 198 and goes ahead.
      if (r->x + r->cx + mo + step > form_.cx) return;
      dx = step;
      break;
    }
    case kVkDown: {
      int32_t step = ry != 0 ? gy - ry : ctrl ? gy : 1;
      const Control* b = selExtremes_[3];
      if (b->y + b->cy + mo + step > form_.cy) return;
      dy = step;
      break;
    }
  }
  // A drag measures its shift from the stored positions, so the keys must not change them
  // meanwhile.
  if (mode_ != DragMode::kNone) {
    ++beeps;
    return;
  }
  if (!primary_) return;
  // As on a mouse release, the old positions are saved before the controls change and RecordMoves
  // compares afterwards.
  SaveStartPositions();
  for (Control* c : selection_) {
    c->Edit().trackInUse = false;
    ApplyPosition(*c, c->x + dx, c->y + dy);
  }
  RecordMoves();
  UpdateExtremes();
  UpdateStatus(false);
}

// --- Status and zoom ------------------------------------------------------------------

void FormEditor::UpdateStatus(bool duringDrag) {
  // The dialog's own size at 0, 0 is the fallback when there is neither a band nor a primary
  // control.
  int32_t x = 0, y = 0, w = form_.cx, h = form_.cy;
  if (mode_ == DragMode::kBand && BandDrawn()) {
    x = form_.ToDialogX(band_.left);
    y = form_.ToDialogY(band_.top);
    w = form_.ToDialogX(band_.Width());
    h = form_.ToDialogY(band_.Height());
  } else if (primary_) {
    // During a drag the control still holds its old place, so the figures come from the tracking
    // rectangle.
    if (duringDrag && primary_->Edit().trackInUse) {
      const DuRect& t = primary_->Edit().trackRect;
      x = t.left, y = t.top, w = t.Width(), h = t.Height();
    } else {
      x = form_.ToDialogX(primary_->px);
      y = form_.ToDialogY(primary_->py);
      w = form_.ToDialogX(primary_->pcx);
      h = form_.ToDialogY(primary_->pcy);
    }
  }
  statusPosition = FormatInt(x) + u", " + FormatInt(y);
  statusSize = FormatInt(w) + u" x " + FormatInt(h);
  if (duringDrag) {
    // The text beside the mouse shows the position while moving, and the size while resizing or
    // drawing.
    if (mode_ == DragMode::kMove) dragText = u"(" + FormatInt(std::max(x, 0)) + u", " + FormatInt(y) + u")";
    else dragText = FormatInt(w) + u"x" + FormatInt(h);
  }
}

void FormEditor::SetZoom(bool out) {
  if (out) {
    // Zoom 0 is the lowest level; zooming out from there does nothing.
    if (form_.zoom == 0) return;
    --form_.zoom;
  } else {
    ++form_.zoom;
  }
  // The point size stays the same; the call is for its recalculation of base units, pixel sizes
  // and handles.
  SetPointSize(form_.font.pointSize);
}

void FormEditor::SetFont(const std::u16string& face, int32_t weight, bool italic, uint8_t charset, int32_t points) {
  points = std::max(1, std::min(points, kMaxFontPoints));
  DialogFont& f = form_.font;
  // A font box holds at most 31 characters of a face and says only whether
  // the font is italic: a face that box cut and an unchanged italic keep
  // what the dialog holds (a longer face, an italic byte other than 1).
  // The dialog's own face given back (a font box left alone) stays whole.
  std::u16string cut = face == f.face ? f.face : face.substr(0, std::min<size_t>(face.size(), 31));
  if (cut.size() == 31 && f.face.size() > 31 && f.face.compare(0, 31, cut) == 0) cut = f.face;
  // An italic byte of 255 stays 255 when the box says italic; it is replaced when the answer
  // changes, by 1 or 0.
  const uint8_t italicByte = (f.italic != 0) == italic ? f.italic : static_cast<uint8_t>(italic ? 1 : 0);
  const bool changed = !form_.hasFont || f.face != cut || f.weight != weight || f.italic != italicByte ||
                       f.charset != charset || f.pointSize != points;
  // A copy, because f refers to the form's own font and is overwritten below.
  const DialogFont before = f;
  const bool hadFont = form_.hasFont;
  form_.hasFont = true;
  f.face = cut;
  f.weight = weight;
  f.italic = italicByte;
  f.charset = charset;
  // Must come before the undo action is built, so that f already holds the new point size and
  // height. It runs for an unchanged font as well.
  SetPointSize(points);
  if (!changed) return;
  SetDocumentModified(true);
  // A changed font is one step: undo gives the FONT line back whole.
  RecordAction(std::make_unique<DialogFontAction>(before, hadFont, f));
}

// Puts a font back whole without recording an action, and works out the height anew from its point
// size.
void FormEditor::RestoreFont(const DialogFont& font, bool hasFont) {
  form_.hasFont = hasFont;
  form_.font = font;
  SetPointSize(font.pointSize);
  SetDocumentModified(true);
}

void FormEditor::SetPointSize(int32_t points) {
  form_.font.pointSize = points;
  // Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) / 72 =
  // 11, stored as -11. A negative height asks Windows for the character height rather than the
  // cell height.
  form_.font.height = -((points * GetTextMetrics().LogPixelsY() + 36) / 72);
  // Each step uses the one before: base units, then pixel sizes, then handle rectangles, then
  // extremes and status.
  form_.ComputeBaseUnits();
  form_.UpdatePixelSize();
  for (const auto& c : form_.Controls()) UpdateHandleRects(*c);
  UpdateExtremes();
  UpdateStatus(false);
}

std::array<bool, 12> FormEditor::ContextMenuState() const {
  // Entries start as off, so 4, 6, 8 and 10, which are not set below, stay off.
  std::array<bool, 12> on{};
  const bool controls = !selection_.empty() && !dialogSelected_;
  on[0] = on[1] = on[3] = controls;
  on[2] = !ControlClipboard().empty();
  on[5] = controls && selection_.size() == 1;
  // One control that can fit its contents is enough to enable this entry for the whole selection.
  on[7] = controls && std::any_of(selection_.begin(), selection_.end(),
                                  [](const Control* c) { return c->CanFitToContents(); });
  on[9] = !controls;
  on[11] = true;
  return on;
}

bool CompareSelectorItems(const Control* a, const Control* b) {
  // Null sorts before any control, and two nulls are equal.
  if (!a || !b) return !a && b;
  std::u16string na = a->GetName(), nb = b->GetName();
  if (na != nb) return na < nb;
  // Controls with the same name are told apart by address, so distinct ones do not compare as
  // equal. std::less gives a consistent order even for unrelated pointers, which the plain
  // operator does not promise.
  return std::less<const Control*>()(a, b);
}

// --- Model operations ----------------------------------------------------------------

void FormEditor::RecordAction(std::unique_ptr<Action> action) {
  // Undo and redo run through the same model operations; recording then would add new steps to the
  // history being replayed.
  if (UndoInProgress()) return;
  SetDocumentModified(true);
  recorder_.AddAction(std::move(action));
}

// Returns null if the form does not take the control. No undo action is made here; EndBand records
// one itself.
Control* FormEditor::AddControl(ControlTemplate& t) {
  Control* c = form_.AddControl(t);
  if (!c) return nullptr;
  UpdateHandleRects(*c);
  UpdateExtremes();
  return c;
}

void FormEditor::RemoveControl(int32_t serial) {
  Control* c = form_.FindControl(serial);
  if (!c) return;
  // Deselected first, while the pointer is still valid, because the selection holds raw pointers.
  RemoveFromSelection(c);
  form_.RemoveControl(serial);
  remembered_.erase(std::remove(remembered_.begin(), remembered_.end(), serial), remembered_.end());
  // Needed although RemoveFromSelection did the same: at that time the control was still in the
  // form and could be one of its extremes.
  UpdateExtremes();
  // During undo the choice of selection is left to EndUndoBatch.
  if (selection_.empty() && !UndoInProgress()) SelectDialog();
}

// Moves by a distance without limits or recording. The extremes are not refreshed here; within an
// undo batch EndUndoBatch does that.
void FormEditor::MoveControl(int32_t serial, int32_t dx, int32_t dy) {
  if (Control* c = form_.FindControl(serial)) ApplyPosition(*c, c->x + dx, c->y + dy);
}

// Sets the rectangle exactly as given, without applying the minimum size or the dialog's edges.
void FormEditor::SetControlRect(const DuRect& r, int32_t serial) {
  Control* c = form_.FindControl(serial);
  if (!c) return;
  c->x = r.left;
  c->y = r.top;
  c->cx = r.Width();
  c->cy = r.Height();
  UpdateHandleRects(*c);
}

// Changes the dialog's size by a difference, which may be negative. The property values are kept
// in step, and the flag makes EndUndoBatch work out the pixel size again.
void FormEditor::ResizeBy(int32_t dcx, int32_t dcy) {
  form_.cx += dcx;
  form_.cy += dcy;
  form_.UpdatePixelSize();
  dialogValues_[kRowWidth] = form_.cx;
  dialogValues_[kRowHeight] = form_.cy;
  batchSizeChanged_ = true;
}

size_t FormEditor::IndexOfControl(const Control* c) const {
  const auto& list = form_.Controls();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) return i;
  // The list size stands for not found; NextControl and PreviousControl then return null.
  return list.size();
}

Control* FormEditor::NextControl(const Control* c) const {
  size_t i = IndexOfControl(c);
  const auto& list = form_.Controls();
  return i + 1 < list.size() ? list[i + 1].get() : nullptr;
}

Control* FormEditor::PreviousControl(const Control* c) const {
  size_t i = IndexOfControl(c);
  const auto& list = form_.Controls();
  return i > 0 && i < list.size() ? list[i - 1].get() : nullptr;
}

void FormEditor::SetControlOrder(Control* c, size_t index) {
  auto& list = form_.MutableControls();
  size_t from = IndexOfControl(c);
  if (from >= list.size()) return;
  if (index > list.size() - 1) index = list.size() - 1;
  RecordAction(std::make_unique<ControlOrderAction>(c->serial, from, index));
  // The index counts places after the removal. Moving A in A B C D to index 2 leaves B C D and
  // then gives B C A D, so the control ends at the index asked for.
  std::unique_ptr<Control> taken = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(taken));
}

void FormEditor::SetControlStyles(int32_t serial, uint32_t style, uint32_t exStyle) {
  Control* c = form_.FindControl(serial);
  if (!c) return;
  c->style = style;
  c->exStyle = exStyle;
  c->SetStyleProperties(style, exStyle);
  UpdateHandleRects(*c);
}

void FormEditor::SetControlClassName(int32_t serial, const std::u16string& name) {
  Control* c = form_.FindControl(serial);
  // The type check is what makes the cast below valid.
  if (!c || c->GetTypeCode() != kCtlCustom) return;
  static_cast<CustomControl*>(c)->className = name;
}

void FormEditor::SetControlPosition(int32_t x, int32_t y, Control* c) {
  if (!c) return;
  // The far edges are held inside the dialog: with a width of 200 and a control 50 wide, x 180
  // becomes 150.
  x = std::min(x, form_.cx - c->cx);
  y = std::min(y, form_.cy - c->cy);
  if (x == c->x && y == c->y) return;
  // Recorded before the move, since the distance is taken from the old position.
  RecordAction(std::make_unique<MoveControlAction>(c->serial, x - c->x, y - c->y));
  ApplyPosition(*c, x, y);
  UpdateExtremes();
}

void FormEditor::SetControlSize(int32_t cx, int32_t cy, Control* c) {
  if (!c) return;
  // The minimum is applied last and wins over the dialog's edge: in a dialog 100 wide, a control
  // at x 95 with minimum width 10 is first cut to 5 and then set to 10.
  cx = std::max(std::min(cx, form_.cx - c->x), c->minWidth);
  cy = std::max(std::min(cy, form_.cy - c->y), c->minHeight);
  if (cx == c->cx && cy == c->cy) return;
  DuRect before = DialogRect(*c);
  c->cx = cx;
  c->cy = cy;
  UpdateHandleRects(*c);
  RecordAction(std::make_unique<ResizeControlAction>(c->serial, before, DialogRect(*c)));
  UpdateExtremes();
}

// Marks the document as modified but records no undo action.
void FormEditor::SetControlText(Control* c, const std::u16string& scriptText) {
  c->SetScriptText(scriptText);
  SetDocumentModified(true);
}

// --- Undo batches ---------------------------------------------------------------------

void FormEditor::BeginUndoBatch() {
  // Undo steps may delete the controls a drag holds: the drag ends first.
  if (mode_ != DragMode::kNone) CancelDrag();
  // Serials are kept instead of pointers, because undo steps may delete controls and create them
  // again.
  remembered_.clear();
  for (Control* c : selection_) {
    remembered_.push_back(c->serial);
    c->SetSelectedFlag(false);
  }
  selection_.clear();
  primary_ = nullptr;
  batchStyleChanged_ = batchSizeChanged_ = false;
}

void FormEditor::EndUndoBatch() {
  if (batchStyleChanged_ || batchSizeChanged_) form_.UpdatePixelSize();
  for (const auto& c : form_.Controls()) UpdateHandleRects(*c);
  // Steps in the batch may have selected controls of their own; these give way to the remembered
  // selection.
  for (Control* c : selection_) c->SetSelectedFlag(false);
  selection_.clear();
  primary_ = nullptr;
  // A serial that no longer exists is skipped. The last control found becomes the primary, and if
  // none is left the dialog is selected.
  for (int32_t serial : remembered_)
    if (Control* c = form_.FindControl(serial)) AddToSelection(c, false);
  remembered_.clear();
  UpdateExtremes();
  if (selection_.empty()) SelectDialog();
  batchStyleChanged_ = batchSizeChanged_ = false;
  UpdateStatus(false);
}

// --- Dump ---------------------------------------------------------------------------------

namespace {

std::u16string Rect4(int32_t a, int32_t b, int32_t c, int32_t d) {
  return FormatInt(a) + u"," + FormatInt(b) + u"," + FormatInt(c) + u"," + FormatInt(d);
}

}  // namespace

// Writes the form, its controls in control order, the guides and the undo and redo names as plain
// text, one item per line. Frames appear for selected controls alone.
std::u16string FormEditor::Dump() const {
  std::u16string out;
  out += u"dialog du=" + Rect4(form_.x, form_.y, form_.cx, form_.cy) + u" px=" +
         Rect4(0, 0, form_.ToPixelX(form_.cx), form_.ToPixelY(form_.cy)) + u" style=0x" + FormatHex32(form_.style) +
         u" ex=0x" + FormatHex32(form_.exStyle) + (dialogSelected_ ? u" current" : u"") + u"\n";
  size_t i = 0;
  for (const auto& cp : form_.Controls()) {
    const Control& c = *cp;
    out += u"control " + FormatInt(static_cast<int32_t>(i++)) + u" " + c.GetType().displayName + u" id=" +
           c.GetName() + u" text=\"" + c.GetScriptText() + u"\" du=" + Rect4(c.x, c.y, c.cx, c.cy) + u" px=" +
           Rect4(c.px, c.py, c.pcx, c.pcy) + u" style=0x" + FormatHex32(c.style) + u" ex=0x" +
           FormatHex32(c.exStyle);
    if (c.IsSelected()) {
      out += primary_ == &c ? u" primary" : u" selected";
      out += u" frame=" + Rect4(c.Edit().frame.left, c.Edit().frame.top, c.Edit().frame.right, c.Edit().frame.bottom);
    }
    out += u"\n";
  }
  for (const DuRect& r : guides_.Lines()) out += u"guide " + Rect4(r.left, r.top, r.right, r.bottom) + u"\n";
  out += u"undo:";
  // Passing true lists the undo names, false the redo names.
  for (const auto& n : const_cast<UndoRecorder&>(recorder_).History().GetNames(true)) out += u" [" + n + u"]";
  out += u"\nredo:";
  for (const auto& n : const_cast<UndoRecorder&>(recorder_).History().GetNames(false)) out += u" [" + n + u"]";
  out += u"\n";
  return out;
}

}  // namespace dlg
