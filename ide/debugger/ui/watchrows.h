// The rows of the variable watch window: one tree row per variable, its
// members and, for arrays of structures, its elements, with the value text
// made from the value bytes by the type's number. Every read stays inside
// the variable's value buffer, whatever sizes and dimensions the debug
// data gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/uisink.h"

namespace zdbg {

struct WatchRow {
  std::u16string name, value, type, dims;  // columns 0 to 3
  int image = 0;                           // 0 value, 1 structure or union
  std::vector<WatchRow> children;
};

// "[%d]" for each value.
std::u16string WatchIndexText(const std::vector<int32_t>& values);
std::vector<WatchRow> BuildWatchRows(const std::vector<WatchVariable>& list);
// Rows as indented "name | value | type | dims | image" lines.
std::string DumpWatchRows(const std::vector<WatchRow>& rows);

}  // namespace zdbg
