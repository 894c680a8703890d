// The status bar's pane edges. The second pane (a spacer) takes what the
// frame's width leaves after the fixed indicators and 300 pixels for the
// message pane.
#pragma once

#include <vector>

namespace zfw {

// widths: every pane's width; widths[1] is recomputed from the client width
// (never below 0). Answers the right edges for the status control, the last
// one -1 (to the border).
std::vector<int> StatusPaneEdges(int clientWidth, std::vector<int>& widths);

// The spacer's width alone: client width minus panes three to six minus 300.
int SpacerWidth(int clientWidth, const std::vector<int>& widths);

}  // namespace zfw
