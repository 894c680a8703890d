// ZASM's built-in message table (codes 2..165 errors, 168..176 warnings,
// 177..180 errors added after the warnings) and the printer of the collected
// error list.
#pragma once

#include <cstdint>

class CErrorList;
class CZASMLexList;

struct CAsmMessage {
  int32_t code;
  const char* text;  // zero-terminated GBK
};

constexpr int kZasmMessageCount = 177;

// A symbol named in a field of 16-bit code: the object's relocations write
// 32 bits, so it cannot be linked.
constexpr int32_t kZasmNarrowRelocationError = 180;

// The table in ascending code order.
const CAsmMessage* ZasmMessageTable();
// The GBK text of a code, nullptr when the table has no row for it.
const char* ZasmMessageText(int32_t code);
inline bool ZasmIsWarningCode(int32_t code) { return code >= 168 && code <= 176; }

// Prints every entry in the order recorded (warnings, the two file
// messages 3 and 4, the bare message 5, and the token form of the rest),
// naming files by their place in `files`. Entries whose code has no text
// are skipped. Answers the list's error count.
int ZasmPrintMessages(CErrorList& errors, const CZASMLexList& files);
