// The debugger thread's side of the window messages: what the tracer tells
// the frame, the code views and the watch windows. Every record that
// crosses is a copy the receiver owns, so the debugger thread may rewrite
// its own at the next stop. The Windows frame implements it with its window
// messages; the test tool with text output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ide/debugger/debugrecords.h"

namespace zdbg {

// A code view of the UI; 0 for none.
using ViewHandle = uintptr_t;

struct WatchVariable;

// The members of a structure or union type as the watch windows get them.
// Copies share one list, so that a type used by many variables and members
// (or by its own members) is held once however often it is reached; writing
// through operator[] or push_back copies a shared list first.
class WatchMembers {
 public:
  WatchMembers() = default;
  WatchMembers(std::initializer_list<WatchVariable> members);
  explicit WatchMembers(std::shared_ptr<const std::vector<WatchVariable>> shared) : list_(std::move(shared)) {}
  bool empty() const { return size() == 0; }
  size_t size() const;
  const WatchVariable& operator[](size_t i) const;
  WatchVariable& operator[](size_t i);
  const WatchVariable* begin() const;
  const WatchVariable* end() const;
  void push_back(WatchVariable member);

 private:
  std::vector<WatchVariable>& Own();
  std::shared_ptr<const std::vector<WatchVariable>> list_;
};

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
  WatchMembers members;
};

inline WatchMembers::WatchMembers(std::initializer_list<WatchVariable> members)
    : list_(std::make_shared<const std::vector<WatchVariable>>(members)) {}
inline size_t WatchMembers::size() const { return list_ ? list_->size() : 0; }
inline const WatchVariable& WatchMembers::operator[](size_t i) const { return (*list_)[i]; }
inline WatchVariable& WatchMembers::operator[](size_t i) { return Own()[i]; }
inline const WatchVariable* WatchMembers::begin() const { return list_ ? list_->data() : nullptr; }
inline const WatchVariable* WatchMembers::end() const { return begin() + size(); }
inline void WatchMembers::push_back(WatchVariable member) { Own().push_back(std::move(member)); }
inline std::vector<WatchVariable>& WatchMembers::Own() {
  if (!list_)
    list_ = std::make_shared<const std::vector<WatchVariable>>();
  else if (list_.use_count() > 1)
    list_ = std::make_shared<const std::vector<WatchVariable>>(*list_);
  // The list was made here, not const: only the pointer says so.
  return const_cast<std::vector<WatchVariable>&>(*list_);
}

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
