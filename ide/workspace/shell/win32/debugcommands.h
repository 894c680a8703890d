// The frame's side of debugging: the four watch panes, the debug commands
// (start or continue, stop, steps, clear all breakpoints, toggle), the
// debugger thread with its Win32 UI sink, the hand-over of one command at
// a time, and the frame's and code views' handlers of the debugger's
// window messages.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <memory>
#include <string>

#include "ide/framework/commandtable.h"

class CMainFrame;
class CZLIDEView;
namespace zdbgwin {
class CCPUWatchPane;
class CMemWatchPane;
class CVarWatchPane;
}  // namespace zdbgwin

class CDebugCommands {
 public:
  explicit CDebugCommands(CMainFrame* frame);
  ~CDebugCommands();

  // Creates the CPU, memory, globals and locals panes into the frame's members.
  void CreatePanes();
  void AddCommands(zfw::CommandTable& c);
  // The frame's window messages of the debugger; false for others.
  bool HandleMessage(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  // A close during a run stops it first.
  void StopBeforeClose();

  HANDLE m_debugThread = nullptr;
  DWORD m_debugThreadId = 0;
  bool ThreadRunning() const;

  zdbgwin::CCPUWatchPane* cpu() const { return cpu_; }
  zdbgwin::CMemWatchPane* memory() const { return memory_; }
  zdbgwin::CVarWatchPane* globals() const { return globals_; }
  zdbgwin::CVarWatchPane* locals() const { return locals_; }
  // Every pane's text and the code views' markers, for the test hook.
  std::string Dump() const;
  // How many stops this session of the IDE has shown (the test hook waits for them).
  int stopCount() const { return stops_; }

  struct Run;

 private:
  void OnDebugStart();
  void OnDebugStop();
  void OnStep(UINT message);
  void OnClearAllBreakpoints();
  void OnToggleBreakpoint();
  void CollectBreakpoints();
  void OnDebugEnded();
  bool PostAndWait(UINT message, uintptr_t w = 0, intptr_t l = 0);
  std::wstring SelectedProjectFolder(bool* found) const;

  CMainFrame* frame_;
  zdbgwin::CCPUWatchPane* cpu_ = nullptr;
  zdbgwin::CMemWatchPane* memory_ = nullptr;
  zdbgwin::CVarWatchPane* globals_ = nullptr;
  zdbgwin::CVarWatchPane* locals_ = nullptr;
  std::unique_ptr<Run> run_;
  std::unique_ptr<Run> finished_;  // a run whose thread may still be ending
  // The sides grow to fit the debug panes when a run shows them; the run's
  // end gives each side back its size unless the user has resized it since.
  // Each side's size (left, right, bottom, top) before a run and once its
  // panes are shown; -1 when not taken.
  int sideBeforeRun_[4] = {-1, -1, -1, -1}, sideDuringRun_[4] = {-1, -1, -1, -1};
  int stops_ = 0;
};

// The code view's debugger messages (arrow, end of run); false for others.
bool HandleCodeViewDebugMessage(CZLIDEView* view, UINT msg, WPARAM w, LPARAM l, LRESULT* result);

#ifdef ZLIDE_TEST_HOOK
namespace testhook {
class VerbTable;
}
// Test hook verbs of the debugger (win64 test build), rows of the hook's
// verb table: "debug-dump FILE", "debug-expand", "debug-show PANE-ID",
// "debug-click VIEW X Y" and "debug-rclick VIEW X Y" (a click in the code,
// data or stack view), "debug-type VIEW TEXT", "debug-button ID" and
// "debug-set ID TEXT" (memory window), "debug-copy FILE" (the stack view
// copied, the clipboard read back), "debug-clipboard FILE", and
// "watch-click globals|locals ROW COLUMN" (a click on a variable's cell).
// *frame is read when a step runs; log takes the FAIL lines.
void AddDebugHookVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring&));
#endif
