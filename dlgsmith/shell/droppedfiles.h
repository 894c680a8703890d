// Files dropped on the main window: which one opens.
#pragma once

#include <string>
#include <vector>

namespace dlg {

// The index of the script to open: the names are examined from the last to
// the first, and the first ending in ".rc" (any case) wins; -1 for none.
int ChooseDroppedScript(const std::vector<std::u16string>& names);

}  // namespace dlg
