/*
 * Decides when a mouse press becomes a drag, and keeps the positions of a pair of scroll bars, all
 * as arithmetic on values the caller passes in. A resize runs in two halves: BeginUpdate settles
 * which bars show and limits their positions, then FinishUpdate records the final client size,
 * snaps the positions and clears the updating bit. Scroll and MoveTo change a position between
 * resizes and report the movement that resulted.
 */
#include "dlgsmith/shell/kitrules.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace dlg {

void PressTracker::Press(uintptr_t window, uint16_t x, uint16_t y, int pointX, int pointY) {
  dragStarted_ = false;
  window_ = window;
  x_ = x;
  y_ = y;
  pointX_ = pointX;
  pointY_ = pointY;
}

bool PressTracker::Move(uintptr_t window, bool leftDown, uint16_t x, uint16_t y) {
  // Once dragStarted_ is set, further moves answer false, so a press reports its drag a single
  // time.
  if (!leftDown || dragStarted_ || !window_ || window != window_) return false;
  // Client coordinates are signed 16-bit values (a captured mouse may be
  // left or above the window).
  const int dx = static_cast<int16_t>(x) - static_cast<int16_t>(x_);
  const int dy = static_cast<int16_t>(y_) - static_cast<int16_t>(y);
  // Two pixels either way still count as a click: from x 10, moving to 12 does nothing and moving
  // to 13 starts the drag.
  if (std::abs(dx) <= 2 && dy >= -2 && dy <= 2) return false;
  dragStarted_ = true;
  return true;
}

void PressTracker::Release() {
  dragStarted_ = false;
  window_ = 0;
  x_ = y_ = kNoPress;
}

bool ScrollModel::SetContent(ScrollAxis& axis, int size) {
  if (size == axis.content) return false;
  // Pads by what the client size lacks to a whole step: step 16 and client 100 leave 4, so 12 is
  // added and 500 becomes 512.
  if (axis.step > 0 && axis.client % axis.step != 0) size += axis.step - axis.client % axis.step;
  axis.content = size;
  return true;
}

bool ScrollModel::BeginUpdate(int clientWidth, int clientHeight) {
  // A nested call during an update is refused until FinishUpdate clears the bit.
  if (state & kUpdating) return false;
  state |= kUpdating;
  horz.client = clientWidth;
  vert.client = clientHeight;
  if (clientWidth == 0 || clientHeight == 0) {
    // With an empty client area the update ends here, so the bit must be cleared or later updates
    // would be refused.
    state &= ~kUpdating;
    return false;
  }
  for (ScrollAxis* axis : {&horz, &vert}) {
    // Content exactly as large as the client still shows the bar.
    axis->shown = axis->content >= axis->client;
    if (!axis->shown) axis->position = 0;
    else if (axis->position != 0 && axis->position + axis->client > axis->content)
      axis->position = axis->content - axis->client;
  }
  state = horz.shown ? state | kHorzShown : state & ~kHorzShown;
  state = vert.shown ? state | kVertShown : state & ~kVertShown;
  return true;
}

void ScrollModel::FinishUpdate(int clientWidth, int clientHeight) {
  horz.client = clientWidth;
  vert.client = clientHeight;
  Snap();
  state &= ~kUpdating;
}

void ScrollModel::Snap() {
  for (ScrollAxis* axis : {&horz, &vert}) {
    const int s = axis->step;
    // Rounds up, not to the nearest: with step 16, position 20 becomes 32.
    if (s > 0 && axis->position % s != 0) axis->position += s - axis->position % s;
  }
}

ScrollModel::Result ScrollModel::Scroll(bool vertical, int code, int count, int trackPos) {
  // Without a vertical bar the request goes to the horizontal one (the
  // wheel scrolls sideways there); without that either, nothing happens.
  if (vertical && vert.shown) return ScrollAxisBy(vert, false, code, count, trackPos);
  if (horz.shown) return ScrollAxisBy(horz, true, code, count, trackPos);
  return Result{};
}

ScrollModel::Result ScrollModel::ScrollAxisBy(ScrollAxis& axis, bool horizontal, int code, int count, int trackPos) {
  Result result;
  result.horizontal = horizontal;
  const int old = axis.position;
  state |= kScrolling;
  // Without a step, a line is an eighth of the client size; a page is a quarter in either case.
  const int line = axis.step > 0 ? axis.step : axis.client >> 3;
  int position = old;
  switch (code) {
    case kLineUp: position = old - line; break;
    case kLineDown: position = old + line; break;
    case kPageUp: position = old - (axis.client >> 2); break;
    case kPageDown: position = old + (axis.client >> 2); break;
    case kThumbTrack: position = trackPos; break;
    case kTop: position = 0; break;
    // Content 500 and client 100 give 401, the same upper limit the clamp below applies.
    case kBottom: position = axis.content - axis.client + 1; break;
    case kEnd:
      state &= ~kScrolling;
      result.ended = true;
      return result;
    case kWheel: position = old + count * line; break;
    default:
      return result;  // a thumb position and unknown codes: the scroll stays in progress
  }
  if (position < 0) position = 0;
  else if (position + axis.client - 1 > axis.content) position = axis.content - axis.client + 1;
  // A wheel turn is complete in itself, while other movements keep the scrolling bit until kEnd.
  if (code == kWheel) state &= ~kScrolling;
  axis.position = position;
  Snap();
  if (axis.position != old) {
    result.moved = true;
    // Measured after clamping and snapping, so it can differ from the request: tracking from 0 to
    // 20 with step 16 reports 32.
    result.delta = axis.position - old;
  }
  return result;
}

void ScrollModel::Reset() {
  // The steps are saved because assigning a fresh model overwrites every field.
  const int horzStep = horz.step, vertStep = vert.step;
  *this = ScrollModel{};
  horz.step = horzStep;
  vert.step = vertStep;
}

ScrollModel::Result ScrollModel::MoveTo(bool vertical, int position) {
  ScrollAxis& axis = vertical ? vert : horz;
  Result result;
  result.horizontal = !vertical;
  const int old = axis.position;
  // An axis without a bar is forced to 0, whatever position was asked for.
  if (!axis.shown || position < 0) position = 0;
  else if (position > axis.content - axis.client) position = std::max(0, axis.content - axis.client);
  axis.position = position;
  Snap();
  if (axis.position != old) {
    result.moved = true;
    result.delta = axis.position - old;
  }
  return result;
}

}  // namespace dlg
