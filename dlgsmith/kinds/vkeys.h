// Virtual-key tables: key code to VK_ name, name to key code, and the key
// names the accelerator editor offers. Binary documents complete them from
// the built-in list; a script load adds the definitions of its headers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dlg {

struct VirtualKeyName {
  const char16_t* name;
  uint16_t value;
};
constexpr int kVirtualKeyNameCount = 160;
extern const VirtualKeyName kVirtualKeyNames[kVirtualKeyNameCount];

struct VirtualKeyTables {
  std::map<uint16_t, std::u16string> nameOf;
  std::map<std::u16string, uint16_t, std::less<>> codeOf;
  std::vector<std::u16string> keyNames;
};
VirtualKeyTables& GetVirtualKeyTables();

// Enters every built-in name whose value has no name yet (aliases that
// share a value with an earlier name are skipped).
void CompleteVirtualKeyTables();
// Enters one name (a header definition); false when its value already has a name.
bool AddVirtualKeyName(std::u16string_view name, uint16_t value);
// The name of a code, or null.
const std::u16string* VirtualKeyNameOf(uint16_t code);
// The code of a name; false when the name is unknown.
bool VirtualKeyCodeOf(std::u16string_view name, uint16_t& code);

}  // namespace dlg
