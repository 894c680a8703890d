// What associating ".rc" files with the program writes into the class
// registry: each key below HKEY_CLASSES_ROOT with its default value, in the
// order written.
#pragma once

#include <string>
#include <vector>

namespace dlg {

struct RegistryDefault {
  std::u16string key, value;
};

// programPath: the program's full path.
std::vector<RegistryDefault> RcAssociationValues(const std::u16string& programPath);

}  // namespace dlg
