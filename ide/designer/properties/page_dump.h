// Pages as text, for the pages-dump tool and for tests: one line per row
// with its place, name, kind, state, value and description.
#pragma once

#include <string>

#include "ide/designer/properties/prop_grid.h"

namespace formprops {

// The grid as UTF-8 lines:
//   group 4 静态文本控件专有属性
//     4.6 字体粗细 | choice 100/200/.../900 | 400 | 指定静态文本字体粗细
// Nested groups (menu items) are indented under their group.
std::string DumpGrid(const PropGrid& grid);
// One row's value as the dump shows it (colours 0xRRGGBB as stored, yes/no
// as the grid's labels).
std::u16string ValueText(const PropItem& item);

// A control node as the designer makes it for a new control of the type:
// kind block, default size, the type text as caption and `name` as name.
void InitNewControl(CControlNode& node, int32_t type, const char16_t* name);

}  // namespace formprops
