// The window kit's rules that need no window: the redraw lock, the press
// that becomes a drag, and the scroll positions of a scrolled window over a
// virtual content size with positions snapped to unit steps. The kit's
// windows (shell/windows/kit) apply them to real windows.
#pragma once

#include <cstdint>

namespace dlg {

// Nested locks: while held, redraws and invalidations do nothing; the last
// unlock redraws once.
class RedrawLock {
 public:
  void Lock() { ++count_; }
  // True when the window is to be redrawn now: the count reached 0 (an
  // unlock of a lock that was not held redraws too).
  bool Unlock() {
    if (count_ > 0) --count_;
    return count_ == 0;
  }
  // Gives up one lock without a redraw; never below 0.
  void Release() {
    if (count_ > 0) --count_;
  }
  bool Held() const { return count_ > 0; }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// The left-button press of the process (one at a time) and the drag it
// starts: a move of more than 2 pixels from the press on either axis, with
// the left button down, in the pressed window, at most once per press.
class PressTracker {
 public:
  static constexpr uint16_t kNoPress = 65535;
  // window identifies the pressed window; x, y are the press's client
  // coordinates as the message carries them; pointX, pointY the press
  // relative to the window's outer top-left corner.
  void Press(uintptr_t window, uint16_t x, uint16_t y, int pointX, int pointY);
  // A move in window with the button state; true exactly when this move
  // starts the drag (the caller then calls its drag start with PointX/Y).
  bool Move(uintptr_t window, bool leftDown, uint16_t x, uint16_t y);
  void Release();
  // A double click: the next move may start a new drag.
  void DoubleClick() { dragStarted_ = false; }
  bool DragStarted() const { return dragStarted_; }
  uintptr_t Window() const { return window_; }
  uint16_t X() const { return x_; }
  uint16_t Y() const { return y_; }
  int PointX() const { return pointX_; }
  int PointY() const { return pointY_; }

 private:
  uintptr_t window_ = 0;
  uint16_t x_ = kNoPress, y_ = kNoPress;
  int pointX_ = 0, pointY_ = 0;
  bool dragStarted_ = false;
};

// One axis of a scrolled window, in pixels.
struct ScrollAxis {
  int content = 1;   // the virtual content size (the bar's range maximum)
  int client = 0;    // the visible size (the bar's page)
  int position = 0;  // the scroll position
  int step = 0;      // the unit step positions snap to; 0 = none
  bool shown = false;
};

class ScrollModel {
 public:
  // Scroll request codes (the system's SB_ values) and the wheel's own.
  enum Code : int {
    kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
    kTop = 6, kBottom = 7, kEnd = 8, kWheel = 100,
  };
  // State bits.
  enum : uint32_t { kScrolling = 0x1, kVertShown = 0x10, kHorzShown = 0x20, kUpdating = 0x100 };
  static constexpr int kFullUpdate = 65535;  // the delta told after a full update

  ScrollAxis horz, vert;
  uint32_t state = 0x2 | 0x4 | 0x8;

  // A new content size; false when it is the current one (nothing to do),
  // else the bars are to be updated. With a step, the size grows so that
  // the client size's remainder to the step fits below the last step.
  bool SetContentWidth(int width) { return SetContent(horz, width); }
  bool SetContentHeight(int height) { return SetContent(vert, height); }

  // The first half of a bar update, with the client size before the bars
  // change: which bars are needed (a content as large as the client needs
  // one) and the positions clamped for them. False when an update is
  // already running or the client is empty (nothing changes then).
  bool BeginUpdate(int clientWidth, int clientHeight);
  // The second half, with the client size after the bars were shown or
  // hidden: positions snapped, the update bit cleared.
  void FinishUpdate(int clientWidth, int clientHeight);

  // A scroll request on the vertical (or horizontal) bar. count is the
  // wheel's signed line count; trackPos the thumb's track position.
  struct Result {
    bool horizontal = false;  // the axis that moved
    bool moved = false;       // the position changed: set the bar, tell delta
    int delta = 0;            // new minus old position
    bool ended = false;       // SB_ENDSCROLL: the end-of-scroll hook runs
  };
  Result Scroll(bool vertical, int code, int count, int trackPos);
  // The owner moves an axis itself (a row kept in view, a point brought on
  // screen): the position is kept within the content (0 without a bar),
  // then snapped to the step.
  Result MoveTo(bool vertical, int position);
  // Back to the state of a new window; the steps stay.
  void Reset();

  // Positions that are not a multiple of their step round up to the next
  // one (no clamp follows).
  void Snap();

 private:
  static bool SetContent(ScrollAxis& axis, int size);
  Result ScrollAxisBy(ScrollAxis& axis, bool horizontal, int code, int count, int trackPos);
};

}  // namespace dlg
