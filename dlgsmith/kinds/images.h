// Image resources as other kinds find them (picture controls of dialogs):
// bitmaps (RT_BITMAP 2), icon groups (RT_GROUP_ICON 14) and cursor groups
// (RT_GROUP_CURSOR 12), looked up by name and type.
#pragma once

#include <cstdint>
#include <string_view>

#include "dlgsmith/model/resource.h"

namespace dlg {

// The document's resource of that numbered type whose name matches (ASCII
// letters compared without case, as binary names are), or null. A language
// of 0 matches any language; else the language must match.
Resource* FindImageResource(std::u16string_view name, uint32_t type, uint32_t language = 0);

}  // namespace dlg
