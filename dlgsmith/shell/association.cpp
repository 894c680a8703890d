#include "dlgsmith/shell/association.h"

namespace dlg {

std::vector<RegistryDefault> RcAssociationValues(const std::u16string& programPath) {
  return {
      {u".rc", u"DlgsmithFile"},
      // The program's second icon (icon group 101).
      {u"DlgsmithFile\\DefaultIcon", programPath + u",1"},
      {u"DlgsmithFile\\shell\\Open\\Command", u"\"" + programPath + u"\" \"%1\""},
  };
}

}  // namespace dlg
