// The engine's headers name the debug-event codes themselves: they come
// before <windows.h>.
#include "ide/debugger/debugthread.h"
#include "ide/debugger/scripttarget.h"
#include "ide/debugger/tracer.h"
#include "ide/debugger/ui/breakpointscope.h"
#include "ide/debugger/win32/win32target.h"

#include "ide/workspace/shell/win32/debugcommands.h"

#include <atomic>
#include "ide/debugger/windows/debugwindows.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/outputwnd.h"
#include "port/port.h"
#ifdef ZLIDE_TEST_HOOK
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"
#endif

namespace {

using namespace zdbg;

// Private frame messages of the sink: the code view of a path (wParam =
// const std::u16string*, result = its window or 0) and the activation of
// the frame.
constexpr UINT kFindSourceView = WM_APP + 0x41;
constexpr UINT kActivateFrame = WM_APP + 0x42;
// A box of the debugger's (wParam = const BoxText*), raised by the frame's
// thread with the frame as its owner, so that it stays above the frame
// and keeps the frame's commands away until it is answered.
constexpr UINT kShowBox = WM_APP + 0x43;
// The record sits on the debugger thread's stack while SendMessage blocks, so the kShowBox handler
// may use it only until it returns.
struct BoxText {
  std::u16string text, caption;
};

// SCI_MARKERGET answers with a bit mask, so marker 3 is tested as 1 << 3 = 8 and marker 4 as 1 <<
// 4 = 16; a line carrying both reads at least 24.
constexpr int kMarkerBreakpoint = 3, kMarkerArrow = 4;
constexpr unsigned SCI_GOTOLINE = 2024, SCI_MARKERADD = 2043, SCI_MARKERDELETE = 2044, SCI_MARKERDELETEALL = 2045,
                   SCI_MARKERGET = 2046, SCI_GETLINECOUNT = 2154, SCI_GETCURRENTPOS = 2008,
                   SCI_LINEFROMPOSITION = 2166, SCI_ENSUREVISIBLE = 2232;

intptr_t Sci(CZLIDEView* v, unsigned m, uintptr_t w = 0, intptr_t l = 0) { return v->GetCtrl().Call(m, w, l); }

// Gives null for a null document, for another document type and for a view that is not a code
// view, so callers can pass a failed lookup straight in and test only the result.
CZLIDEView* FirstCodeView(zfw::CDocument* doc) {
  return doc && dynamic_cast<CZLIDEDoc*>(doc) ? dynamic_cast<CZLIDEView*>(doc->GetView()) : nullptr;
}

// The debugger thread's reports, as window messages to the UI thread.
// Records passed by pointer live on the debugger thread's stack while
// SendMessage runs; registers and variables are posted as copies that the
// frame frees.
class Win32UiSink : public IDebugUiSink {
 public:
  explicit Win32UiSink(HWND frame) : frame_(frame) {}
  // Set by Ended and read by DebugThreadMain once the engine returns, so that the fallback end
  // message is posted only when no end was reported.
  std::atomic<bool> endedSent{false};

  void UnmarkBreakpoint(const CBreakpointRecord& r) override {
    ::SendMessageW(frame_, WM_DEBUG_UNMARK_BREAKPOINT, reinterpret_cast<WPARAM>(&r), 0);
  }
  void MarkBreakpoint(const CBreakpointRecord& r) override {
    ::SendMessageW(frame_, WM_DEBUG_MARK_BREAKPOINT, reinterpret_cast<WPARAM>(&r), 0);
  }
  // The handle is the code view's HWND in another type, and 0 when the path has no open code view.
  // ShowLine, ClearLine and Ended cast it back to a window.
  ViewHandle FindSourceView(const std::u16string& path) override {
    return static_cast<ViewHandle>(::SendMessageW(frame_, kFindSourceView, reinterpret_cast<WPARAM>(&path), 0));
  }
  void OpenSourceFile(const std::u16string& path) override {
    // The converted string must outlive the call below; SendMessage returns only after the frame
    // has handled it, so a local is enough.
    std::wstring p = zfw::W(path);
    ::SendMessageW(frame_, zdbg::WM_OPEN_SOURCE_FILE, reinterpret_cast<WPARAM>(p.c_str()), 0);
  }
  void ShowLine(ViewHandle view, int32_t line) override {
    ::SendMessageW(reinterpret_cast<HWND>(view), WM_DEBUG_SHOW_LINE, static_cast<WPARAM>(line), 0);
  }
  void ClearLine(ViewHandle view) override { ::SendMessageW(reinterpret_cast<HWND>(view), WM_DEBUG_CLEAR_LINE, 0, 0); }
  // The view goes first so that its arrow is removed before the frame closes the run. The flag is
  // set before the frame is told, and the frame's OnDebugEnded has finished by the time the second
  // SendMessage returns.
  void Ended(ViewHandle view) override {
    if (view) ::SendMessageW(reinterpret_cast<HWND>(view), WM_DEBUG_ENDED, 0, 0);
    endedSent = true;
    ::SendMessageW(frame_, WM_DEBUG_ENDED, 0, 0);
  }
  void Registers(const CDebugRegisterSnapshot& s, void* module) override {
    // Posting lets the debugger thread go on without waiting for the panes. A successful post
    // hands the copy to HandleMessage, which frees it; a failed one leaves it here to delete.
    auto* copy = new CDebugRegisterSnapshot(s);
    if (!::PostMessageW(frame_, WM_DEBUG_REGISTERS, reinterpret_cast<WPARAM>(copy), reinterpret_cast<LPARAM>(module)))
      delete copy;
  }
  void Variables(const std::vector<WatchVariable>& list, WatchListKind kind) override {
    auto* copy = new std::vector<WatchVariable>(list);
    if (!::PostMessageW(frame_, WM_DEBUG_VARIABLES, reinterpret_cast<WPARAM>(copy), kind)) delete copy;
  }
  // Sent rather than posted, so the debugger thread stands still until the user has answered the
  // box.
  void Message(const std::u16string& text, const std::u16string& caption) override {
    BoxText box{text, caption};
    ::SendMessageW(frame_, kShowBox, reinterpret_cast<WPARAM>(&box), 0);
  }
  void ActivateFrame() override { ::PostMessageW(frame_, kActivateFrame, 0, 0); }

 private:
  HWND frame_;
};

}  // namespace

// One debug run: its target, sink, command queue and thread context.
struct CDebugCommands::Run {
  std::unique_ptr<IDebugTarget> target;
  std::unique_ptr<Win32UiSink> sink;
  DebugCommandQueue queue;
  // Holds raw pointers to the target, sink and queue of this same Run. The Run therefore stays at
  // one heap address, and must live until its thread has ended.
  DebugThreadContext context;
  HWND frame = nullptr;
  // Run does not close this handle itself. The next OnDebugStart or the CDebugCommands destructor
  // waits on it and closes it.
  HANDLE thread = nullptr;
  std::u16string program;
};

namespace {

// The parameter is borrowed, not owned. The Run is still read after DebugThreadProc returns, which
// is why the UI side must not free it before this thread has exited.
DWORD WINAPI DebugThreadMain(void* param) {
  auto* run = static_cast<CDebugCommands::Run*>(param);
  DebugThreadProc(run->context);
  // A thread that ends without reporting the end (no start-up project)
  // still closes the run.
  if (!run->sink->endedSent) ::PostMessageW(run->frame, WM_DEBUG_ENDED, 0, 0);
  return 0;
}

// The UI thread's wait for one command: sleeps until a message arrives,
// the debugger thread ends or 10 ms pass, then dispatches every message but
// the keyboard's. Keys stay queued for the main loop, where the frame's
// keys (F10, F11, ...) are translated: a key pressed while a pane reads
// the program's memory is not lost to the window under the focus.
bool PeekNonKey(MSG& msg) {
  // Two filtered peeks cover the numbers on either side of WM_KEYFIRST to WM_KEYLAST, and the
  // second is tried only when the first finds nothing.
  return ::PeekMessageW(&msg, nullptr, 0, WM_KEYFIRST - 1, PM_REMOVE) ||
         ::PeekMessageW(&msg, nullptr, WM_KEYLAST + 1, 0xFFFFFFFF, PM_REMOVE);
}

// Peeking also delivers messages sent from other threads. That is how the sink's SendMessage calls
// are answered while the UI thread waits for a command; without it the two threads would block
// each other.
void PumpOnce(HANDLE thread) {
  if (thread) ::MsgWaitForMultipleObjects(1, &thread, FALSE, 10, QS_ALLINPUT);
  MSG msg;
  while (PeekNonKey(msg)) {
    // The peek has taken the quit message meant for the main loop, so it is posted again. Leaving
    // the loop at once keeps this pump from fetching it a second time.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

// Installs the two global functions through which the debuggee's memory is read and written. Both
// capture this object, so the destructor has to clear them.
CDebugCommands::CDebugCommands(CMainFrame* frame) : frame_(frame) {
  // Returns 1 with the byte count in done, or 0 with done left at 0. A partial read is a success:
  // 256 bytes asked and 100 read gives 1 and done = 100, so the caller has to look at done.
  zdbgwin::g_readDebuggee = [this](uint32_t& done, uint32_t address, uint32_t size, uint8_t* buffer) {
    done = 0;
    if (!ThreadRunning()) return 0;
    CMemoryRequest r;
    r.address = address;
    r.size = size;
    r.buffer = buffer;
    if (!PostAndWait(WM_DEBUG_READ_MEMORY, reinterpret_cast<uintptr_t>(&r)) || r.bytesDone == 0) return 0;
    done = r.bytesDone;
    return 1;
  };
  // Any byte written counts as success, and the caller is not told how many were. The cast is
  // needed because reads and writes share one request type with a writable buffer pointer.
  zdbgwin::g_writeDebuggee = [this](uint32_t address, const uint8_t* buffer, uint32_t size) {
    if (!ThreadRunning()) return 0;
    CMemoryRequest r;
    r.address = address;
    r.size = size;
    r.buffer = const_cast<uint8_t*>(buffer);
    return PostAndWait(WM_DEBUG_WRITE_MEMORY, reinterpret_cast<uintptr_t>(&r), 1) && r.bytesDone > 0 ? 1 : 0;
  };
}

// The hooks go first because they capture this object. Both the current and the finished run may
// still have a thread using their Run, so each is given up to five seconds to end before the
// members are destroyed.
CDebugCommands::~CDebugCommands() {
  zdbgwin::g_readDebuggee = nullptr;
  zdbgwin::g_writeDebuggee = nullptr;
  for (auto* r : {run_.get(), finished_.get()})
    if (r && r->thread) {
      ::WaitForSingleObject(r->thread, 5000);
      ::CloseHandle(r->thread);
      r->thread = nullptr;
    }
}

// The frame owns the panes; the pointers kept here only borrow them. This has to run before a
// debug message or Dump arrives, since those use the panes without a null check.
void CDebugCommands::CreatePanes() {
  auto cpu = std::make_unique<zdbgwin::CCPUWatchPane>();
  cpu->CreatePane(zfw::LoadStr(101), frame_->m_hWnd, 317);
  cpu_ = cpu.get();
  frame_->m_cpuPane = std::move(cpu);
  auto memory = std::make_unique<zdbgwin::CMemWatchPane>();
  memory->CreatePane(zfw::LoadStr(102), frame_->m_hWnd, 318);
  memory_ = memory.get();
  frame_->m_memoryPane = std::move(memory);
  auto globals = std::make_unique<zdbgwin::CVarWatchPane>();
  globals->CreatePane(zfw::LoadStr(103), frame_->m_hWnd, 319);
  globals_ = globals.get();
  frame_->m_globalsPane = std::move(globals);
  auto locals = std::make_unique<zdbgwin::CVarWatchPane>();
  locals->CreatePane(zfw::LoadStr(104), frame_->m_hWnd, 320);
  locals_ = locals.get();
  frame_->m_localsPane = std::move(locals);
}

// Asks the system rather than m_debugThreadId: the id stays set until WM_DEBUG_ENDED is handled,
// so for a moment it can name a thread that has already exited.
bool CDebugCommands::ThreadRunning() const {
  DWORD code = 0;
  return m_debugThread && ::GetExitCodeThread(m_debugThread, &code) && code == STILL_ACTIVE;
}

// Returns false without a run. While it waits, PumpOnce dispatches other messages, so handlers of
// this class, OnDebugEnded among them, can run before it returns.
bool CDebugCommands::PostAndWait(UINT message, uintptr_t w, intptr_t l) {
  if (!run_) return false;
  // Copied now because the wait may dispatch WM_DEBUG_ENDED, which moves run_ into finished_ and
  // would leave run_ null inside the lambda. The Run and its queue keep their address through that
  // move.
  HANDLE thread = run_->thread;
  DebugCommand c;
  c.message = message;
  c.wParam = w;
  c.lParam = l;
  return PostDebugCommandAndWait(run_->queue, c, [thread] { PumpOnce(thread); });
}

// Stop and the three steps are enabled only while a run is open. Start, clear and toggle have no
// such condition, because Start also means continue and breakpoints can be edited without a run.
void CDebugCommands::AddCommands(zfw::CommandTable& c) {
  c.On(33092, [this] { OnDebugStart(); });
  c.On(33094, [this] { OnDebugStop(); }, [this](zfw::CmdUI& ui) { ui.Enable(m_debugThreadId != 0); });
  c.On(33098, [this] { OnStep(WM_DEBUG_STEP_OVER); }, [this](zfw::CmdUI& ui) { ui.Enable(m_debugThreadId != 0); });
  c.On(33145, [this] { OnStep(WM_DEBUG_STEP_INTO); }, [this](zfw::CmdUI& ui) { ui.Enable(m_debugThreadId != 0); });
  c.On(33147, [this] { OnStep(WM_DEBUG_STEP_OUT); }, [this](zfw::CmdUI& ui) { ui.Enable(m_debugThreadId != 0); });
  c.On(33097, [this] { OnClearAllBreakpoints(); });
  c.On(33088, [this] { OnToggleBreakpoint(); });
}

void CDebugCommands::OnDebugStart() {
  // During a run the start command resumes the program, and nothing below is done again.
  if (m_debugThread) {
    PostAndWait(WM_DEBUG_CONTINUE);
    return;
  }
  frame_->ReadBuildMode();
  zshell::TreeItem* startup = frame_->m_fileView->m_tree.m_startupProjectItem;
  if (!startup || !startup->data || startup->data->kind != 2 || !startup->data->project) {
    // Say why nothing starts.
    frame_->ClearBuildOutput();
    frame_->PrintOutput(L"没有启动工程：请在文件视图中右击要调试的工程，选择“设为启动项目”\n");
    return;
  }
  // The side sizes are taken on both sides of the loop that shows the panes, so that OnDebugEnded
  // can tell which sides the panes changed. Showing a pane outside this bracket would falsify the
  // comparison.
  for (int side = 0; side < 4; ++side) sideBeforeRun_[side] = frame_->DockSideSize(static_cast<zfw::DockSide>(side));
  for (zfw::CDockablePane* p : {frame_->m_cpuPane.get(), frame_->m_memoryPane.get(), frame_->m_localsPane.get(),
                                frame_->m_globalsPane.get()})
    frame_->ShowPaneKeepFocus(p);
  for (int side = 0; side < 4; ++side) sideDuringRun_[side] = frame_->DockSideSize(static_cast<zfw::DockSide>(side));
  // The list is rebuilt from the editor markers before the new thread is created, so the run
  // starts with what the user sees marked.
  CollectBreakpoints();
  // The previous run's thread has sent its end; let it finish first.
  if (finished_) {
    // The old thread still reads its sink after sending the end, so its Run is released only after
    // this wait.
    if (finished_->thread) {
      ::WaitForSingleObject(finished_->thread, 5000);
      ::CloseHandle(finished_->thread);
    }
    finished_.reset();
  }
  // Stays local until the thread exists. An early return below destroys it and leaves run_ and the
  // thread members as they were, so a failed start does not look like a run.
  auto run = std::make_unique<Run>();
  run->frame = frame_->m_hWnd;
  run->program = startup->data->project->GetTargetPath(frame_->m_options.debugBuild);
#ifdef ZLIDE_TEST_HOOK
  // Test-only: the scripted target replays a recorded run.
  wchar_t script[1024] = {};
  if (::GetEnvironmentVariableW(L"ZLIDE_DEBUG_SCRIPT", script, 1023)) {
    auto target = std::make_unique<ScriptTarget>();
    std::string text, error;
    if (!port::ReadWholeFile(zfw::U(script), text) || !target->Load(text, &error)) {
      zfw::AfxMessageBox(frame_->m_hWnd, L"debug script: " + zfw::W(port::FromUtf8(error)));
      return;
    }
    run->target = std::move(target);
  }
#endif
  // Applies when no scripted target was set above, which is always so without ZLIDE_TEST_HOOK.
  if (!run->target) run->target = std::make_unique<Win32Target>();
  run->sink = std::make_unique<Win32UiSink>(frame_->m_hWnd);
  run->context.target = run->target.get();
  run->context.owner = run->sink.get();
  run->context.queue = &run->queue;
  std::u16string program = run->program;
  // Captures its own copy of the path, so the callback does not reach into the project tree when
  // the engine calls it. It returns false for an empty path.
  run->context.startupProgram = [program](std::u16string& out) {
    out = program;
    return !program.empty();
  };
  run->context.toolFolder = zfw::U(frame_->GetProgramDirectory());
  DWORD id = 0;
  // The thread starts at once, before run_ and the members below are set. Its messages to the
  // frame are handled only when this thread next takes messages, after this function has filled
  // them in.
  HANDLE thread = ::CreateThread(nullptr, 0, DebugThreadMain, run.get(), 0, &id);
  if (!thread) return;
  run->thread = thread;
  m_debugThread = thread;
  m_debugThreadId = id;
  run_ = std::move(run);
}

void CDebugCommands::OnDebugStop() {
  if (m_debugThreadId) PostAndWait(WM_DEBUG_STOP);
}

void CDebugCommands::StopBeforeClose() {
  if (m_debugThreadId) PostAndWait(WM_DEBUG_STOP);
}

void CDebugCommands::OnStep(UINT message) {
  // A thread that has exited while its end message is still queued gets no step, although the
  // command still looks enabled.
  if (ThreadRunning()) PostAndWait(message);
}

// The flag tells a missing selection from a project whose folder comes out empty; both give an
// empty string.
std::wstring CDebugCommands::SelectedProjectFolder(bool* found) const {
  CProjectInfo* p = frame_->m_fileView->GetSelectedProject();
  *found = p != nullptr;
  if (!p) return L"";
  return zfw::W(ProjectFolderOf(p->projectFilePath));
}

// Takes breakpoints only from open documents under the selected project's folder. With no project
// selected the list stays empty, since it has been cleared first.
void CDebugCommands::CollectBreakpoints() {
  g_breakpoints.RemoveAll();
  bool found = false;
  std::wstring folder = SelectedProjectFolder(&found);
  if (!found) return;
  for (zfw::CDocument* d : g_app.AllDocuments()) {
    // A document that has never been saved has no path to put in a record, so its markers are
    // passed over.
    if (d->m_path.empty() || !DocumentUnderFolder(zfw::U(d->m_path), zfw::U(folder))) continue;
    CZLIDEView* v = FirstCodeView(d);
    if (!v) continue;
    int lines = static_cast<int>(Sci(v, SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line) {
      if (!(Sci(v, SCI_MARKERGET, static_cast<uintptr_t>(line)) & (1 << kMarkerBreakpoint))) continue;
      CBreakpointRecord r;
      if (!r.SetPath(zfw::U(d->m_path))) continue;
      // Scintilla counts lines from 0 and the record keeps that number, which is used unchanged
      // when markers are set again.
      r.line = line;
      g_breakpoints.AddCopy(r);
    }
  }
}

void CDebugCommands::OnClearAllBreakpoints() {
  if (zfw::AfxMessageBox(frame_->m_hWnd, L"确实要删除所有的断点吗?", MB_YESNO | MB_ICONQUESTION, L"警告") != IDYES)
    return;
  // The engine's breakpoints are cleared only when a thread is there to do it; without one,
  // removing the markers is enough, because the next start collects the list from them.
  if (ThreadRunning()) PostAndWait(WM_DEBUG_CLEAR_BREAKPOINTS);
  bool found = false;
  std::wstring folder = SelectedProjectFolder(&found);
  if (!found) return;
  for (zfw::CDocument* d : g_app.AllDocuments())
    if (DocumentUnderFolder(zfw::U(d->m_path), zfw::U(folder)))
      if (CZLIDEView* v = FirstCodeView(d)) Sci(v, SCI_MARKERDELETEALL, kMarkerBreakpoint);
}

void CDebugCommands::OnToggleBreakpoint() {
  CZLIDEView* v = frame_->ActiveCodeView();
  if (!v || !v->GetDocument()) return;
  int line = static_cast<int>(Sci(v, SCI_LINEFROMPOSITION, static_cast<uintptr_t>(Sci(v, SCI_GETCURRENTPOS))));
  bool marked = (Sci(v, SCI_MARKERGET, static_cast<uintptr_t>(line)) & (1 << kMarkerBreakpoint)) != 0;
  // Without a run the marker itself is the breakpoint, and CollectBreakpoints picks it up at the
  // next start. With a run the engine is asked first, and the marker follows its answer.
  if (!m_debugThreadId) {
    if (marked)
      Sci(v, SCI_MARKERDELETE, static_cast<uintptr_t>(line), kMarkerBreakpoint);
    else
      Sci(v, SCI_MARKERADD, static_cast<uintptr_t>(line), kMarkerBreakpoint);
    return;
  }
  CBreakpointRecord r;
  if (!r.SetPath(zfw::U(v->GetDocument()->m_path))) return;
  r.line = line;
  // On the way in the flag is the wish: 1 to set, 0 to remove. It is read again after the wait,
  // together with the line, because the engine can change both in this record.
  r.flag = marked ? 0 : 1;
  if (!PostAndWait(WM_DEBUG_TOGGLE_BREAKPOINT, reinterpret_cast<uintptr_t>(&r))) return;
  if (r.flag == 1 && r.line >= 0) Sci(v, SCI_MARKERADD, static_cast<uintptr_t>(r.line), kMarkerBreakpoint);
  if (r.flag == 0 && r.line == line) Sci(v, SCI_MARKERDELETE, static_cast<uintptr_t>(line), kMarkerBreakpoint);
}

void CDebugCommands::OnDebugEnded() {
  // An end message that arrives when no run is open changes nothing.
  if (!run_) return;
  m_debugThread = nullptr;
  m_debugThreadId = 0;
  // Moved, not destroyed: the debugger thread may still be inside the sink's Ended call and goes
  // on to read the sink. The thread handle stays in the Run for the later wait.
  finished_ = std::move(run_);  // its thread ends right after this message
  ::SendMessageW(cpu_->child(), WM_DEBUG_CLEAR_WATCH, 0, 0);
  ::SendMessageW(memory_->child(), WM_DEBUG_CLEAR_WATCH, 0, 0);
  ::SendMessageW(globals_->m_hWnd, WM_DEBUG_CLEAR_WATCH, 0, 0);
  ::SendMessageW(locals_->m_hWnd, WM_DEBUG_CLEAR_WATCH, 0, 0);
  if (frame_->m_outputWnd && frame_->m_outputWnd->m_hWnd) frame_->ShowPaneKeepFocus(frame_->m_outputWnd.get());
  if (frame_->m_fileView && frame_->m_fileView->m_hWnd) frame_->ShowPaneKeepFocus(frame_->m_fileView.get());
  // Every side the debug panes widened or heightened (the CPU pane's, the
  // bottom one under the memory and watch panes) goes back to its size, and
  // widens again for the next run, unless it was resized during the run.
  for (int side = 0; side < 4; ++side) {
    auto s = static_cast<zfw::DockSide>(side);
    // For example, a side of 200 that the panes took to 320 goes back to 200 if it is still 320
    // now; if the user dragged it to 350, it stays at 350. A side the panes did not change is left
    // alone.
    if (sideBeforeRun_[side] > 0 && sideDuringRun_[side] != sideBeforeRun_[side] &&
        frame_->DockSideSize(s) == sideDuringRun_[side]) {
      frame_->SetDockSideSize(s, sideBeforeRun_[side]);
      for (zfw::CDockablePane* p : {frame_->m_cpuPane.get(), frame_->m_memoryPane.get(), frame_->m_localsPane.get(),
                                    frame_->m_globalsPane.get()})
        if (p && p->m_area && p->m_area->side == s) p->m_shownOnce = false;
    }
    // -1 marks the side as not recorded, which the "> 0" test above rejects until the next start
    // fills it in.
    sideBeforeRun_[side] = sideDuringRun_[side] = -1;
  }
}

// Runs on the UI thread, from the main loop or from within PumpOnce. True means *result is the
// answer; false leaves the message to the caller.
bool CDebugCommands::HandleMessage(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  switch (msg) {
    case WM_DEBUG_MARK_BREAKPOINT:
    case WM_DEBUG_UNMARK_BREAKPOINT: {
      // The record belongs to the blocked sender and is only read here. A file without an open
      // code view gets no marker, and the answer is still 1.
      const auto* r = reinterpret_cast<const CBreakpointRecord*>(w);
      if (r)
        if (CZLIDEView* v = FirstCodeView(g_app.FindOpenDocument(zfw::W(r->Path()))))
          Sci(v, msg == WM_DEBUG_MARK_BREAKPOINT ? SCI_MARKERADD : SCI_MARKERDELETE, static_cast<uintptr_t>(r->line),
              kMarkerBreakpoint);
      *result = 1;
      return true;
    }
    case kFindSourceView: {
      CZLIDEView* v = FirstCodeView(g_app.FindOpenDocument(zfw::W(*reinterpret_cast<const std::u16string*>(w))));
      *result = v ? reinterpret_cast<LRESULT>(v->m_hWnd) : 0;
      return true;
    }
    case kShowBox: {
      const auto* box = reinterpret_cast<const BoxText*>(w);
      zfw::AfxMessageBox(frame_->m_hWnd, zfw::W(box->text), MB_OK | MB_ICONWARNING, zfw::W(box->caption));
      *result = 0;
      return true;
    }
    case kActivateFrame:
      if (::IsIconic(frame_->m_hWnd))
        ::ShowWindow(frame_->m_hWnd, SW_RESTORE);
      else if (!::IsWindowVisible(frame_->m_hWnd))
        ::ShowWindow(frame_->m_hWnd, SW_SHOWNORMAL);
      ::SetForegroundWindow(frame_->m_hWnd);
      *result = 0;
      return true;
    case WM_DEBUG_REGISTERS: {
      // Takes over the copy made by the sink and frees it on leaving. The panes get the same
      // pointer through SendMessage, which is done before that, so they must copy what they want
      // to keep.
      std::unique_ptr<CDebugRegisterSnapshot> s(reinterpret_cast<CDebugRegisterSnapshot*>(w));
      ++stops_;  // every stop sends its registers once
      ::SendMessageW(cpu_->child(), WM_DEBUG_REGISTERS, w, l);
      ::SendMessageW(memory_->child(), WM_DEBUG_REGISTERS, w, l);
      *result = 1;
      return true;
    }
    case WM_DEBUG_VARIABLES: {
      // Owned here as well, so the panes get a reference that ends with this case. The kind in l
      // picks the pane, and another kind is simply freed.
      std::unique_ptr<std::vector<WatchVariable>> list(reinterpret_cast<std::vector<WatchVariable>*>(w));
      if (l == kWatchGlobals) globals_->OnDebugVariables(*list);
      if (l == kWatchLocals) locals_->OnDebugVariables(*list);
      *result = 0;
      return true;
    }
    case WM_DEBUG_ENDED:
      OnDebugEnded();
      *result = 1;
      return true;
    default: return false;
  }
}

// The line in w counts from 0. The breakpoint markers are untouched by these messages; only the
// arrow comes and goes.
bool HandleCodeViewDebugMessage(CZLIDEView* view, UINT msg, WPARAM w, LPARAM, LRESULT* result) {
  switch (msg) {
    case WM_DEBUG_SHOW_LINE:
      // The stop's document comes forward, whichever tab was active.
      if (zfw::CDocument* d = view->GetDocument(); d && d->m_frame) d->m_frame->Activate();
      // Unfolds the line before the caret is moved there, so that the stop is not hidden in a
      // folded block.
      Sci(view, SCI_ENSUREVISIBLE, w);
      Sci(view, SCI_GOTOLINE, w);
      Sci(view, SCI_MARKERADD, w, kMarkerArrow);
      *result = 1;
      return true;
    case WM_DEBUG_CLEAR_LINE:
    case WM_DEBUG_ENDED:
      // Clears the arrow from the whole document, so the sender need not know which line had it.
      Sci(view, SCI_MARKERDELETEALL, kMarkerArrow);
      *result = 1;
      return true;
    default: return false;
  }
}

// Writes the run state, the four panes and the markers as text sections. Marker lines count from
// 0, so a stop on a breakpoint in the fourth line ends in ":3 breakpoint arrow".
std::string CDebugCommands::Dump() const {
  std::string out = "[run]\nthread=" + std::to_string(m_debugThreadId ? 1 : 0) + "\nstops=" + std::to_string(stops_) + "\n";
  out += "[cpu]\n" + cpu_->Dump();
  out += "[memory]\n" + memory_->Dump();
  out += "[globals]\n" + globals_->Dump();
  out += "[locals]\n" + locals_->Dump();
  out += "[markers]\n";
  for (zfw::CDocument* d : g_app.AllDocuments()) {
    CZLIDEView* v = FirstCodeView(d);
    if (!v) continue;
    int lines = static_cast<int>(Sci(v, SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line) {
      intptr_t m = Sci(v, SCI_MARKERGET, static_cast<uintptr_t>(line));
      if (m & ((1 << kMarkerBreakpoint) | (1 << kMarkerArrow)))
        out += port::ToUtf8(zfw::U(d->m_path)) + ":" + std::to_string(line) + ((m & (1 << kMarkerBreakpoint)) ? " breakpoint" : "") +
               ((m & (1 << kMarkerArrow)) ? " arrow" : "") + "\n";
    }
  }
  return out;
}

#ifdef ZLIDE_TEST_HOOK
namespace {

// Any name other than "data" or "code" selects the stack view, so a misspelt one does not fail.
zdbg::MemView MemViewNamed(const std::u16string& name) {
  return name == u"data" ? zdbg::kMemDataView : name == u"code" ? zdbg::kMemCodeView : zdbg::kMemStackView;
}

// The copied flag is the caller's and is only printed. If the clipboard cannot be opened, that
// line is the whole dump; a format that is not there leaves its line out.
std::string ClipboardDump(HWND owner, bool copied) {
  std::string out = std::string("copied=") + (copied ? "1" : "0") + "\n";
  if (!::OpenClipboard(owner)) return out;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    const wchar_t* t = static_cast<const wchar_t*>(::GlobalLock(h));
    out += "text=" + port::ToUtf8(zfw::U(t ? t : L"")) + "\n";
    ::GlobalUnlock(h);
  }
  if (HANDLE h = ::GetClipboardData(zdbgwin::CHexEditBase::ClipboardFormat())) {
    const uint8_t* p = static_cast<const uint8_t*>(::GlobalLock(h));
    // GlobalSize may report more than was asked for at allocation, so the hex text can run past
    // the copied bytes.
    SIZE_T n = ::GlobalSize(h);
    out += "block=";
    char b[4];
    for (SIZE_T i = 0; p && i < n; ++i) {
      snprintf(b, sizeof b, "%02X", p[i]);
      out += b;
    }
    out += "\n";
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return out;
}

}  // namespace

void AddDebugHookVerbs(testhook::VerbTable& v, CMainFrame* const* frame, void (*log)(const std::wstring&)) {
  using testhook::Args;
  // Each verb runs with the frame's debugger, or fails without one.
  auto with = [frame, log](std::function<void(CMainFrame&, CDebugCommands&, const Args&)> run) {
    return [frame, log, run](const Args& a) {
      if (!*frame || !(*frame)->m_debug) return log(L"FAIL no debugger for this step");
      run(**frame, *(*frame)->m_debug, a);
    };
  };
  // The second argument describes the step's operands: "n" fills a.ints, "word" a.words and "text"
  // a.text, each indexed from 0 in its own list.
  v.Add(u"debug-dump", u"text", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          port::WriteWholeFile(a.text, d.Dump());
        }));
  v.Add(u"debug-expand", u"", with([](CMainFrame&, CDebugCommands& d, const Args&) {
          d.globals()->ExpandAll();
          d.locals()->ExpandAll();
        }));
  v.Add(u"debug-show", u"n", with([](CMainFrame& f, CDebugCommands&, const Args& a) {
          for (zfw::CDockablePane* p : {f.m_cpuPane.get(), f.m_memoryPane.get(), f.m_globalsPane.get(),
                                        f.m_localsPane.get()})
            if (p && static_cast<int>(p->m_id) == a.ints[0]) f.ShowPaneKeepFocus(p);
        }));
  // "debug-click stack|data|code X Y": a left click in a memory view.
  v.Add(u"debug-click", u"word n n", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          // Sent straight to the view, so both button messages have been handled when the step
          // returns.
          HWND h = d.memory()->view(MemViewNamed(a.words[0])).m_hWnd;
          ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.ints[0], a.ints[1]));
          ::SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(a.ints[0], a.ints[1]));
        }));
  // "debug-rclick stack|data|code X Y": a right click there, through the
  // view's own message loop (its context menu opens as for a person).
  v.Add(u"debug-rclick", u"word n n", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          testhook::Click(d.memory()->view(MemViewNamed(a.words[0])).m_hWnd, POINT{a.ints[0], a.ints[1]},
                          testhook::Button::Right);
        }));
  // "debug-type stack|data|code TEXT": characters typed into a memory view.
  v.Add(u"debug-type", u"word text", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          for (char16_t ch : a.text)
            ::SendMessageW(d.memory()->view(MemViewNamed(a.words[0])).m_hWnd, WM_CHAR, ch, 1);
        }));
  // "debug-button ID": a click on a button of the memory window.
  v.Add(u"debug-button", u"n", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          HWND dialog = d.memory()->child();
          ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(a.ints[0], BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(dialog, a.ints[0])));
        }));
  // "debug-set ID TEXT": the text of a memory-window box.
  v.Add(u"debug-set", u"n text", with([](CMainFrame&, CDebugCommands& d, const Args& a) {
          ::SetDlgItemTextW(d.memory()->child(), a.ints[0], zfw::W(a.text).c_str());
        }));
  // "debug-copy FILE": the stack view copied, the clipboard read back.
  v.Add(u"debug-copy", u"text", with([](CMainFrame& f, CDebugCommands& d, const Args& a) {
          zdbgwin::CMemWatchHexEdit& view = d.memory()->view(zdbg::kMemStackView);
          // Copy works on the selection, so everything is selected first.
          view.SelectAll();
          bool copied = view.Copy();
          port::WriteWholeFile(a.text, ClipboardDump(f.m_hWnd, copied));
        }));
  // "debug-clipboard FILE": the clipboard as it is now.
  v.Add(u"debug-clipboard", u"text", with([](CMainFrame& f, CDebugCommands&, const Args& a) {
          // The dump's copied=1 is fixed here and says nothing about an earlier copy.
          port::WriteWholeFile(a.text, ClipboardDump(f.m_hWnd, true));
        }));
  // "watch-click globals|locals ROW COLUMN": a click on a cell of a
  // variable pane, at the cell's centre.
  v.Add(u"watch-click", u"word n n", with([log](CMainFrame&, CDebugCommands& d, const Args& a) {
          zdbgwin::CVarWatchPane* pane = a.words[0] == u"globals" ? d.globals() : d.locals();
          HWND list = pane->list();
          RECT r = {};
          // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column in top and
          // the kind of rectangle in left.
          r.top = a.ints[1];
          r.left = LVIR_BOUNDS;
          if (!::IsWindowVisible(list) ||
              !::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(a.ints[0]), reinterpret_cast<LPARAM>(&r)))
            return log(L"FAIL no visible cell " + zfw::W(a.raw));
          // For column 0 the bounds are those of the whole row. With three columns of 100 the
          // centre would be x = 150, in column 1; a label from 20 to 100 gives 60, inside the
          // first cell.
          if (a.ints[1] == 0) {
            RECT label = {};
            label.left = LVIR_LABEL;
            ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(a.ints[0]), reinterpret_cast<LPARAM>(&label));
            r = label;
          }
          testhook::Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }));
}
#endif
