// Where ZML's console output goes: the tool chain's console sink
// (foundation/consoleout.h) under ZML's names.
#pragma once

#include "foundation/consoleout.h"

using CZmlOutput = CToolOutput;
using CZmlCaptureOutput = CToolCaptureOutput;

inline CZmlOutput& ZmlOutput() { return ToolOutput(); }
inline CZmlOutput* SetZmlOutput(CZmlOutput* sink) { return SetToolOutput(sink); }
inline void ZmlPrintBuiltin(std::u16string_view text) { ToolPrintBuiltin(text); }
inline void ZmlPrintText(std::u16string_view text) { ToolPrintText(text); }
inline void ZmlPrintSystem(std::string_view text) { ToolPrintSystem(text); }
