// ZML's built-in messages: one GBK text per message code, and the printer
// of the collected error list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One row of the built-in message table.
struct CErrorMessage {
  int32_t code;
  const char* text;  // zero-terminated GBK
};

// Codes above this one are looked up in the extra-message list.
const int32_t kZmlLastBuiltinCode = 346;

const std::vector<CErrorMessage>& ErrorMessageTable();
// The GBK text of the first row with this code, or nullptr.
const char* FindErrorMessageText(int32_t code);

class CErrorList;
class CErrorStringList;

// Prints every entry of the list in the order of addition (see the .cpp for
// the four line formats) and answers the list's error count. `fileName`
// gives the path of a source-file index (empty for -1 or unknown indexes).
// With warningsOnly, only the entries that do not fail a compile are printed,
// every one in the warning format (what a successful compile says).
int PrintErrorMessages(CErrorList& list, CErrorStringList* extra,
                       const std::function<std::u16string(int32_t)>& fileName, bool warningsOnly = false);
