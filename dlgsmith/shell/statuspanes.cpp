/*
 * Lays the status bar out from its right edge, the first pane taking the remaining width, and
 * steps the encoding.
 */
#include "dlgsmith/shell/statuspanes.h"

namespace dlg {

StatusPanes LayoutStatusPanes(int width, int height, bool gripShown) {
  StatusPanes s;
  const int w = gripShown ? width - StatusPanes::kGripWidth : width;
  // With width 800 and the grip, w is 779 and this pane ends at 527.
  s.panes[0] = {0, 2, w - 252, height};
  s.panes[1] = {w - 250, 2, w - 52, height};
  s.panes[2] = {w - 50, 2, w, height};
  if (gripShown) s.grip = {w, 2, w + StatusPanes::kGripWidth, height};
  return s;
}

int NextEncoding(int encoding) { return encoding >= 0 && encoding < 2 ? encoding + 1 : 0; }

}  // namespace dlg
