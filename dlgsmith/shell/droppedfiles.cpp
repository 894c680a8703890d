/*
 * Picks one name out of a dropped list by its last three characters.
 */
#include "dlgsmith/shell/droppedfiles.h"

namespace dlg {

int ChooseDroppedScript(const std::vector<std::u16string>& names) {
  for (size_t i = names.size(); i-- > 0;) {
    const std::u16string& n = names[i];
    // OR with 0x20 folds ASCII case; the size test prevents index wraparound.
    if (n.size() >= 3 && n[n.size() - 3] == u'.' && (n[n.size() - 2] | 0x20) == u'r' && (n[n.size() - 1] | 0x20) == u'c')
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace dlg
