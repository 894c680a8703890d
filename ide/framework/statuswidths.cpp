/*
 * Turns pane widths into right edges, after refitting the spacer to the client width.
 */
#include "ide/framework/statuswidths.h"

#include <algorithm>

namespace zfw {

int SpacerWidth(int clientWidth, const std::vector<int>& widths) {
  int used = 0;
  for (size_t i = 2; i < widths.size() && i < 6; ++i) used += widths[i];
  return std::max(0, clientWidth - used - 300);
}

std::vector<int> StatusPaneEdges(int clientWidth, std::vector<int>& widths) {
  if (widths.size() > 1) widths[1] = SpacerWidth(clientWidth, widths);
  std::vector<int> edges;
  // The message pane takes what the others leave.
  int others = 0;
  for (size_t i = 1; i < widths.size(); ++i) others += widths[i];
  // With client width 1000 and widths 0, 0, 100, 100, 50, 50 the spacer becomes 400 and the edges
  // are 300, 700, 800, 900, 950, -1.
  int x = std::max(0, clientWidth - others);
  edges.push_back(x);
  for (size_t i = 1; i < widths.size(); ++i) {
    x += widths[i];
    edges.push_back(x);
  }
  if (!edges.empty()) edges.back() = -1;
  return edges;
}

}  // namespace zfw
