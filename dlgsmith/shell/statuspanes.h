// The status bar's geometry: the message pane, the editor's pane and the
// encoding pane, with the size grip at the right end while the main window
// is not maximized.
#pragma once

namespace dlg {

struct PaneRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct StatusPanes {
  PaneRect panes[3];  // outer rectangles
  PaneRect grip;      // empty while hidden
  static constexpr int kGripWidth = 21;
};

StatusPanes LayoutStatusPanes(int width, int height, bool gripShown);
// The encoding after a double click on its pane: 0 → 1 → 2 → 0.
int NextEncoding(int encoding);

}  // namespace dlg
