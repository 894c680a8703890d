// The resource kinds with a model of their own (menus, string tables,
// accelerators, version information): their factory entries.
#pragma once

namespace dlg {

// Registers the binary creators of types 4, 6, 9 and 16 and completes the
// virtual-key tables.
void RegisterKindResources();

}  // namespace dlg
