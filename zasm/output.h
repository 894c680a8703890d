// Where ZASM's console output goes: the tool chain's console sink
// (foundation/consoleout.h) under ZASM's names.
#pragma once

#include "foundation/consoleout.h"

using CZasmOutput = CToolOutput;
using CZasmCaptureOutput = CToolCaptureOutput;

inline CZasmOutput& ZasmOutput() { return ToolOutput(); }
inline CZasmOutput* SetZasmOutput(CZasmOutput* sink) { return SetToolOutput(sink); }
inline void ZasmPrintBuiltin(std::u16string_view text) { ToolPrintBuiltin(text); }
inline void ZasmPrintText(std::u16string_view text) { ToolPrintText(text); }
inline void ZasmPrintSystem(std::string_view text) { ToolPrintSystem(text); }
