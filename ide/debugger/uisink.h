// The debugger thread's side of the window messages: what the tracer tells
// the frame, the code views and the watch windows. Every record that
// crosses is a copy the receiver owns, so the debugger thread may rewrite
// its own at the next stop. The Windows frame implements it with its window
// messages; the test tool with text output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/debugrecords.h"

namespace zdbg {

// A code view of the UI; 0 for none.
using ViewHandle = uintptr_t;

// A variable as the watch windows get it: its description and value bytes,
// with the members of its structure or union type (offsets in address).
struct WatchVariable {
  std::u16string typeName;
  std::u16string name;
  int32_t size = 0;
  std::vector<int32_t> dims;
  uint32_t address = 0;
  bool hasValue = false;
  std::vector<uint8_t> value;
  bool hasType = false;  // false: no type record matched the variable
  int32_t typeKind = 0;  // 0 when the type is unknown
  int32_t typeSize = 0;
  int32_t typeNumber = -1;  // the type record's number (basic types 0 to 14)
  std::vector<WatchVariable> members;
};

enum WatchListKind { kWatchGlobals = 1, kWatchLocals = 2 };

class IDebugUiSink {
 public:
  virtual ~IDebugUiSink() = default;
  virtual void UnmarkBreakpoint(const CBreakpointRecord&) {}
  virtual void MarkBreakpoint(const CBreakpointRecord&) {}
  // The first code view of the open document of the path, or 0.
  virtual ViewHandle FindSourceView(const std::u16string& path) { return 0; }
  // Opens or activates the document of the path.
  virtual void OpenSourceFile(const std::u16string& path) {}
  virtual void ShowLine(ViewHandle view, int32_t line) {}
  virtual void ClearLine(ViewHandle view) {}
  // The run has ended: first the view with the arrow (0 when none), then the frame.
  virtual void Ended(ViewHandle arrowView) {}
  virtual void Registers(const CDebugRegisterSnapshot& snapshot, void* disassemblerModule) {}
  virtual void Variables(const std::vector<WatchVariable>& list, WatchListKind kind) {}
  // A message box without owner (warning icon, OK).
  virtual void Message(const std::u16string& text, const std::u16string& caption) {}
  virtual void ActivateFrame() {}
};

}  // namespace zdbg
