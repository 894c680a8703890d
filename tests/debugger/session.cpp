/*
 * Runs a scripted debugger session against one program and gathers everything it reports as text,
 * with a return code of 0 or 2. A target is built from the options and wrapped in a guard that
 * enforces event and instruction budgets. In the full session a second thread runs the debugger
 * while the caller's thread feeds it commands one by one; the two meet in a sink, whose mutex and
 * condition variable carry stops, register snapshots, variable lists and the end of the run. The
 * raw session uses one thread and plain address breakpoints, without debug data.
 */
#include "tests/debugger/session.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "ide/debugger/debugthread.h"
#include "ide/debugger/scripttarget.h"
#include "ide/debugger/tracer.h"
#include "ide/debugger/ui/watchrows.h"
#include "port/port.h"
#if ZDBG_EMULATOR
#include "tests/debugger/emutarget.h"
#endif
#if defined(_WIN32)
#include "ide/debugger/win32/win32target.h"
#endif

namespace zdbg {
namespace {

constexpr uint32_t kSyncMessage = WM_DEBUG_CLEAR_LINE;  // no command: handled with no effect

std::string Utf8(const std::u16string& s) { return port::ToUtf8(s); }
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// Builds the value from little-endian bytes, highest byte first, then narrows it so the sign is
// kept. For bytes FE FF and size 2, v goes FF, then FFFE, and the int16 cast gives -2. An element
// that would run past the end of the bytes reads as 0.
int64_t Element(const std::vector<uint8_t>& bytes, size_t offset, int size) {
  if (offset + static_cast<size_t>(size) > bytes.size()) return 0;
  uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes[offset + i];
  switch (size) {
    case 1: return static_cast<int8_t>(v);
    case 2: return static_cast<int16_t>(v);
    case 4: return static_cast<int32_t>(v);
    default: return static_cast<int64_t>(v);
  }
}

// A scalar of a basic type is written by the watch pane's formatter, in
// decimal: unsigned types unsigned, float32 and float64 as floats.
std::string FormatScalar(const std::vector<uint8_t>& bytes, size_t offset, int size, const WatchVariable& of) {
  const std::u16string& type = of.typeName;
  if (of.hasType && of.typeKind == 1 && offset <= bytes.size()) {
    // Limits the length to the bytes really present, so the formatter is not handed a range past
    // the end. An empty text from it means the type was not handled, and the size-based forms
    // below take over.
    size_t n = std::min(bytes.size() - offset, static_cast<size_t>(size > 0 ? size : 0));
    std::string text = WatchElementText(of.typeNumber, bytes.data() + offset, n, true);
    if (!text.empty()) return text;
  }
  if (size == 8 && (type.find(u"float") != std::u16string::npos || type.find(u"浮点") != std::u16string::npos)) {
    uint8_t d[8] = {};
    if (offset + 8 <= bytes.size()) std::memcpy(d, bytes.data() + offset, 8);
    return WatchElementText(11, d, 8, true);
  }
  // Without a usable type, the common integer sizes print as signed decimals; other sizes are
  // dumped as hex bytes in memory order, cut off where the bytes end.
  if (size == 1 || size == 2 || size == 4 || size == 8) return std::to_string(Element(bytes, offset, size));
  std::string s;
  for (int i = 0; i < size && offset + i < bytes.size(); ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", bytes[offset + i]);
    s += b;
  }
  return s;
}

std::string FormatValue(const WatchVariable& v) {
  if (!v.hasValue) return "?";
  // The dimensions are multiplied into one flat element count: dims {2, 5} and size 40 give 10
  // elements of 4 bytes. A scalar has no dims and keeps count 1, and a product below 1 is raised
  // to 1 so the division is defined.
  int64_t count = 1;
  for (int32_t d : v.dims) count *= d;
  if (count < 1) count = 1;
  int elementSize = static_cast<int>(v.size / count);
  auto one = [&](size_t offset) -> std::string {
    if (!v.members.empty()) {
      std::string s = "{";
      for (size_t i = 0; i < v.members.size(); ++i) {
        const WatchVariable& m = v.members[i];
        // A member's address is used as its offset inside the enclosing element; a member with no
        // known size is read as 4 bytes.
        int msize = m.typeSize > 0 ? m.typeSize : 4;
        int64_t mcount = 1;
        for (int32_t d : m.dims) mcount *= d;
        if (mcount > 1) msize = m.typeSize > 0 ? m.typeSize : 4;
        s += (i ? ", " : "") + Utf8(m.name) + "=" + FormatScalar(v.value, offset + m.address, msize, m);
      }
      return s + "}";
    }
    return FormatScalar(v.value, offset, elementSize, v);
  };
  if (v.dims.empty()) return one(0);
  std::string s = "[";
  // Arrays of several dimensions print as one flat list. Only the first 16 elements are written,
  // and a longer array ends in ", ...".
  for (int64_t i = 0; i < count && i < 16; ++i) s += (i ? ", " : "") + one(static_cast<size_t>(i * elementSize));
  if (count > 16) s += ", ...";
  return s + "]";
}

class Sink : public IDebugUiSink {
 public:
  std::mutex mutex;
  std::condition_variable cv;
  std::string out;
  // Grows by one at each stop and is not reset, so a waiter can compare it with an earlier value
  // and not miss a stop.
  int stops = 0;
  bool ended = false;
  CDebugRegisterSnapshot snapshot;
  bool haveSnapshot = false;
  std::vector<WatchVariable> globals, locals;
  std::map<std::u16string, ViewHandle> open;
  std::map<ViewHandle, std::u16string> viewPaths;
  bool pendingLine = false;
  std::string lineText;

  void Print(const std::string& s) {
    std::lock_guard<std::mutex> l(mutex);
    out += s;
  }
  void MarkBreakpoint(const CBreakpointRecord& r) override {
    Print("breakpoint " + BaseName(Utf8(r.Path())) + ":" + std::to_string(r.line + 1) + "\n");
  }
  ViewHandle FindSourceView(const std::u16string& path) override {
    auto it = open.find(path);
    return it == open.end() ? 0 : it->second;
  }
  void OpenSourceFile(const std::u16string& path) override {
    // Handles start at 1 because FindSourceView returns 0 for a path that is not open.
    ViewHandle h = open.size() + 1;
    open[path] = h;
    viewPaths[h] = path;
  }
  // Only stores the position. Registers prints it, so for a stop to be reported by source line
  // this call has to come before that one.
  void ShowLine(ViewHandle view, int32_t line) override {
    pendingLine = true;
    lineText = BaseName(Utf8(viewPaths[view])) + ":" + std::to_string(line + 1);
  }
  // Marks a completed stop: it stores the registers, writes the stop line, raises the count and
  // wakes the waiter. Without a preceding ShowLine the address eip - 1 is printed, so eip 00401001
  // gives "stop at 00401000", the byte of a one-byte int3 that has just executed.
  void Registers(const CDebugRegisterSnapshot& s, void*) override {
    std::lock_guard<std::mutex> l(mutex);
    snapshot = s;
    haveSnapshot = true;
    // Variables of the previous stop are dropped here, so a stop that delivers no lists shows none
    // rather than stale ones.
    globals.clear();
    locals.clear();
    out += "stop " + (pendingLine ? lineText : "at " + Hex8(s.registers.eip - 1)) + "\n";
    pendingLine = false;
    ++stops;
    cv.notify_all();
  }
  void Variables(const std::vector<WatchVariable>& list, WatchListKind kind) override {
    std::lock_guard<std::mutex> l(mutex);
    (kind == kWatchGlobals ? globals : locals) = list;
  }
  void Message(const std::u16string& text, const std::u16string& caption) override {
    Print("message " + Utf8(caption) + ": " + Utf8(text) + "\n");
  }
  void Ended(ViewHandle) override {
    std::lock_guard<std::mutex> l(mutex);
    ended = true;
    cv.notify_all();
  }
};

bool ResolveBreak(const std::string& where, const CDebugDataItemLine& names, CBreakpointRecord& r) {
  size_t colon = where.rfind(':');
  if (colon == std::string::npos) return false;
  std::string file = where.substr(0, colon);
  int line = std::atoi(where.c_str() + colon + 1);
  std::u16string path = port::FromUtf8(file);
  for (const std::u16string& n : names.fileNames)
    if (n == path || BaseName(Utf8(n)) == file) path = n;
  r.line = line - 1;
  return r.SetPath(path);
}

// The run's guard: forwards to the live target and counts what the run
// did, its debug events and (under the emulator) its instructions. Once a
// budget is spent no more events come, onSpent is called once, and the
// session ends the run as a user would (stop).
class GuardedTarget : public IDebugTarget {
 public:
  // The inner target is borrowed and must outlive the guard. The counter may be empty, in which
  // case the run counts as zero instructions.
  GuardedTarget(IDebugTarget* inner, const SessionOptions& o, std::function<uint64_t()> instructions)
      : inner_(inner), maxInstructions_(o.maxInstructions), maxEvents_(o.maxEvents),
        instructions_(std::move(instructions)) {}
  std::function<void()> onSpent;
  bool spent() const { return spent_.load(); }
  // Why the guard ended the run ("" while it has not).
  std::string why() const {
    std::lock_guard<std::mutex> l(mutex_);
    return why_;
  }

  bool Start(const std::u16string& program, std::string* error) override { return inner_->Start(program, error); }
  // Both budgets are checked here after each wait, even one that timed out, so a program that
  // loops without raising events still meets the instruction limit. Once spent, it returns false
  // at once without asking the inner target again.
  bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) override {
    if (spent_.load()) return false;
    bool got = inner_->WaitEvent(event, timeoutMs);
    if (got) ++events_;
    uint64_t ran = instructions_ ? instructions_() : 0;
    // The limits are inclusive: with maxEvents 5, the fifth event is still delivered and the sixth
    // ends the run.
    if (events_ > maxEvents_ || ran > maxInstructions_) {
      {
        // The reason is stored before spent_ is set, so whoever sees spent() can read it. The lock
        // is released before onSpent runs: that callback takes the sink's mutex, while waitStop
        // calls why() with the sink's mutex held, and nesting the two locks here in the opposite
        // order could deadlock.
        std::lock_guard<std::mutex> l(mutex_);
        why_ = events_ > maxEvents_ ? "more than " + std::to_string(maxEvents_) + " debug events"
                                    : "more than " + std::to_string(maxInstructions_) + " emulated instructions";
      }
      spent_ = true;
      if (onSpent) onSpent();
      // The event is held back and not continued: the debugger sees a
      // program that makes no more progress, and the session stops it.
      return false;
    }
    return got;
  }
  bool ContinueEvent(const DebugEvent& event, uint32_t status) override { return inner_->ContinueEvent(event, status); }
  void CloseEventFile(const DebugEvent& e) override { inner_->CloseEventFile(e); }
  bool ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) override {
    return inner_->ReadMemory(address, buffer, size, done);
  }
  bool WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) override {
    return inner_->WriteMemory(address, buffer, size, done);
  }
  bool ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) override {
    return inner_->ProtectMemory(address, size, protection, old);
  }
  bool FlushInstructionCache() override { return inner_->FlushInstructionCache(); }
  bool GetContext(ThreadHandle thread, CRegisterSet& regs) override { return inner_->GetContext(thread, regs); }
  bool SetContext(ThreadHandle thread, const CRegisterSet& regs) override { return inner_->SetContext(thread, regs); }
  int32_t SuspendThread(ThreadHandle thread) override { return inner_->SuspendThread(thread); }
  int32_t ResumeThread(ThreadHandle thread) override { return inner_->ResumeThread(thread); }
  bool GetExitCode(uint32_t* code) override { return inner_->GetExitCode(code); }
  bool Terminate(uint32_t exitCode) override { return inner_->Terminate(exitCode); }
  void CloseHandles() override { inner_->CloseHandles(); }
  uint32_t ProcessId() const override { return inner_->ProcessId(); }

 private:
  IDebugTarget* inner_;
  uint64_t maxInstructions_;
  uint64_t maxEvents_;
  std::function<uint64_t()> instructions_;
  uint64_t events_ = 0;
  // Atomic because the session's thread polls it while the debug thread sets it.
  std::atomic<bool> spent_{false};
  mutable std::mutex mutex_;
  std::string why_;
};

// What the target counts of a run's instructions (nothing but under the
// emulator).
std::function<uint64_t()> InstructionCounter(IDebugTarget* target) {
#if ZDBG_EMULATOR
  // The returned function keeps a plain pointer to the target, so it must not be called after the
  // target is destroyed. For other kinds of target an empty function is returned.
  if (auto* emu = dynamic_cast<EmuTarget*>(target)) return [emu] { return emu->instructionsRun(); };
#endif
  (void)target;
  return nullptr;
}

}  // namespace

// Chooses the target in a fixed order: a replay script wins over emulation, and emulation over the
// native Windows target. On failure it returns null and leaves the reason in error; asking for
// emulation in a build without the emulator is such a failure and does not fall back to a native
// run.
std::unique_ptr<IDebugTarget> MakeTarget(const SessionOptions& o, std::string* error) {
  if (!o.replay.empty()) {
    std::string text;
    auto t = std::make_unique<ScriptTarget>();
    if (!port::ReadWholeFile(port::FromUtf8(o.replay), text)) {
      *error = "cannot read " + o.replay;
      return nullptr;
    }
    if (!t->Load(text, error)) return nullptr;
    return t;
  }
#if ZDBG_EMULATOR
  if (o.emulate) {
    auto t = std::make_unique<EmuTarget>(o.base);
    for (const auto& r : o.readOnly) t->AddReadOnly(r.first, r.second);
    return t;
  }
#endif
#if defined(_WIN32)
  if (!o.emulate) return std::make_unique<Win32Target>();
#endif
  *error = "no such debug target in this build";
  return nullptr;
}

// Sets up the target chain and breakpoints, starts the debug thread, plays the script and then
// collects the exit code. Returns 2 when setup fails, the program was never run or the recording
// cannot be written, and 0 otherwise, including a run ended by its budget.
int RunSession(const SessionOptions& o, std::string& output) {
  std::string error;
  std::unique_ptr<IDebugTarget> target = MakeTarget(o, &error);
  if (!target) {
    output += "zdbg: " + error + "\n";
    return 2;
  }
  std::u16string program = port::FromUtf8(o.program);
  std::u16string zdb = o.debugData.empty() ? GetDebugTargetPaths(program) : port::FromUtf8(o.debugData);
  std::unique_ptr<RecordingTarget> recorder;
  // The guard wraps the target and the optional recorder wraps the guard, so the recorder sees the
  // run as the guard lets it through.
  GuardedTarget guard(target.get(), o, InstructionCounter(target.get()));
  IDebugTarget* used = &guard;
  if (!o.record.empty()) {
    std::string bytes;
    PeImageFacts facts;
    uint32_t imageSize = 0x10000;
    if (port::ReadWholeFile(program, bytes) &&
        ParsePe32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), facts)) {
      for (const auto& s : facts.sections) {
        // A section's end uses the larger of its virtual and raw sizes, and the highest end
        // becomes the image size. It is later rounded up to a 4096-byte page: 0x12345 becomes
        // 0x13000. If the file cannot be parsed, 0x10000 stands.
        uint32_t end = s.virtualAddress + (s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize);
        if (end > imageSize) imageSize = end;
      }
    }
    recorder = std::make_unique<RecordingTarget>(&guard, (imageSize + 0xFFF) & ~0xFFFu);
    used = recorder.get();
  }

  // A missing or unreadable .zdb is named here, before the debugger's own
  // refusal (which does not say which file it wanted).
  std::string zdbBytes;
  if (!port::ReadWholeFile(zdb, zdbBytes)) {
    output += "zdbg: cannot open the debug-data file " + Utf8(zdb) + "\n";
    return 2;
  }
  // The markers of the "open views".
  CDebugDataItemLine names;
  names.ReadDebugDataFile(zdb);
  // The breakpoint list is global and outlives a session, so entries from an earlier run in this
  // process are removed first. It is filled before the debug thread exists.
  g_breakpoints.RemoveAll();
  for (const std::string& b : o.breaks) {
    CBreakpointRecord r;
    if (!ResolveBreak(b, names, r)) {
      output += "zdbg: bad breakpoint " + b + "\n";
      return 2;
    }
    g_breakpoints.AddCopy(r);
  }

  Sink sink;
  guard.onSpent = [&] {
    // spent_ is not guarded by the sink's mutex. Taking the mutex before notifying prevents the
    // wake-up from falling between waitStop's test of spent() and its going to sleep, which would
    // leave it waiting for good.
    std::lock_guard<std::mutex> l(sink.mutex);
    sink.cv.notify_all();
  };
  DebugCommandQueue queue;
  std::mutex inspectMutex;
  std::vector<std::function<void(CZTracer&)>> inspections;
  DebugThreadContext ctx;
  ctx.target = used;
  ctx.owner = &sink;
  ctx.queue = &queue;
  ctx.startupProgram = [&](std::u16string& p) {
    p = program;
    return true;
  };
  ctx.debugDataPath = zdb;
  ctx.toolFolder = port::FromUtf8(o.toolFolder);
  // Runs the queued inspections, which need the live tracer, and empties the list so each runs
  // once. The mutex is needed because the script loop adds to the list from the session's thread.
  ctx.eachPass = [&](CZTracer& t) {
    std::lock_guard<std::mutex> l(inspectMutex);
    for (auto& f : inspections) f(t);
    inspections.clear();
  };
  // The thread works on ctx, sink, queue and other locals by reference, so it must be joined
  // before this function returns once it has been started.
  std::thread thread([&] { DebugThreadProc(ctx); });

  // Waits for the end of the run, a stop beyond the seen count, or a spent budget. With seen 3 it
  // returns true as soon as the count is 4, even if that stop came before the wait began. False
  // means the budget ran out with no new stop, and the caller then leaves the script.
  auto waitStop = [&](int seen) {
    std::unique_lock<std::mutex> l(sink.mutex);
    sink.cv.wait(l, [&] { return sink.ended || sink.stops > seen || guard.spent(); });
    if (sink.ended || sink.stops > seen) return true;
    sink.out += "run stopped: " + guard.why() + "\n";
    return false;
  };
  auto post = [&](uint32_t message, uintptr_t w = 0, intptr_t lp = 0) {
    return PostDebugCommandAndWait(queue, DebugCommand{message, w, lp});
  };
  auto stops = [&] {
    std::lock_guard<std::mutex> l(sink.mutex);
    return sink.stops;
  };
  auto ended = [&] {
    std::lock_guard<std::mutex> l(sink.mutex);
    return sink.ended;
  };

  // The first stop is awaited before any command is read; if the budget runs out first, the script
  // is skipped.
  bool timedOut = !waitStop(0);
  std::stringstream commands(o.script);
  std::string cmd;
  while (!timedOut && std::getline(commands, cmd, ';')) {
    while (!cmd.empty() && cmd.front() == ' ') cmd.erase(cmd.begin());
    while (!cmd.empty() && cmd.back() == ' ') cmd.pop_back();
    if (cmd.empty()) continue;
    std::istringstream words(cmd);
    std::string verb;
    words >> verb;
    static const std::map<std::string, uint32_t> kRun = {
        {"c", WM_DEBUG_CONTINUE}, {"n", WM_DEBUG_STEP_OVER}, {"s", WM_DEBUG_STEP_INTO}, {"o", WM_DEBUG_STEP_OUT}};
    auto run = kRun.find(verb);
    if (run != kRun.end()) {
      if (ended()) continue;
      // The count is taken before the command is posted, since the next stop may arrive before
      // waitStop is entered.
      int seen = stops();
      post(run->second);
      timedOut = !waitStop(seen);
    } else if (verb == "regs" || verb == "globals" || verb == "locals") {
      // Posted before the sink is locked: the debug thread's callbacks need the same mutex, so
      // waiting on that thread while holding it could block both.
      post(kSyncMessage);
      std::lock_guard<std::mutex> l(sink.mutex);
      if (verb == "regs" && sink.haveSnapshot) {
        const CRegisterSet& r = sink.snapshot.registers;
        char b[256];
        std::snprintf(b, sizeof b,
                      "EAX=%08X ECX=%08X EDX=%08X EBX=%08X ESI=%08X EDI=%08X ESP=%08X EBP=%08X EIP=%08X EFL=%08X\n"
                      "CS=%04X DS=%04X ES=%04X FS=%04X GS=%04X SS=%04X\n",
                      r.eax, r.ecx, r.edx, r.ebx, r.esi, r.edi, r.esp, r.ebp, r.eip, r.eflags, r.cs, r.ds, r.es,
                      r.fs, r.gs, r.ss);
        // Appended directly because the mutex is already held; Print would lock it a second time,
        // and std::mutex is not recursive.
        sink.out += b;
      } else if (verb != "regs") {
        const auto& list = verb == "globals" ? sink.globals : sink.locals;
        const char* label = verb == "globals" ? "global " : "local ";
        for (const WatchVariable& v : list)
          if (v.name.rfind(u"_$", 0) != 0)  // compiler temporaries
            sink.out += label + Utf8(v.name) + " = " + FormatValue(v) + "\n";
      }
    } else if (verb == "b" || verb == "d") {
      std::string where;
      words >> where;
      CBreakpointRecord r;
      if (!ResolveBreak(where, names, r)) {
        sink.Print("bad breakpoint " + where + "\n");
        continue;
      }
      r.flag = verb == "b" ? 1 : 0;
      // The command carries a pointer to this local record, and its line is read back afterwards
      // to report where the breakpoint ended up. A negative line is printed unchanged, others as
      // one-based.
      post(WM_DEBUG_TOGGLE_BREAKPOINT, reinterpret_cast<uintptr_t>(&r));
      sink.Print("toggle " + where + " -> " + std::to_string(r.line >= 0 ? r.line + 1 : r.line) + "\n");
    } else if (verb == "x") {
      post(WM_DEBUG_CLEAR_BREAKPOINTS);
    } else if (verb == "mem" || verb == "wmem") {
      std::string a, b;
      words >> a >> b;
      // The address is hex in both commands, but the second word differs: "mem 403000 16" reads 16
      // bytes, a decimal count, while "wmem 403000 0A0B" writes the two bytes 0A and 0B. An odd
      // last hex digit is dropped.
      uint32_t address = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 16));
      std::vector<uint8_t> buf;
      if (verb == "mem") {
        buf.resize(std::strtoul(b.c_str(), nullptr, 10));
      } else {
        for (size_t i = 0; i + 1 < b.size(); i += 2)
          buf.push_back(static_cast<uint8_t>(std::strtoul(b.substr(i, 2).c_str(), nullptr, 16)));
      }
      CMemoryRequest m;
      m.address = address;
      m.size = static_cast<uint32_t>(buf.size());
      m.buffer = buf.data();
      // The request passes the buffer by pointer, and the last argument is 1 for a write. The
      // reply reports bytesDone, so a partial read prints just the bytes that arrived.
      post(verb == "mem" ? WM_DEBUG_READ_MEMORY : WM_DEBUG_WRITE_MEMORY, reinterpret_cast<uintptr_t>(&m),
           verb == "wmem" ? 1 : 0);
      std::string s = verb + " " + Hex8(address) + " done " + std::to_string(m.bytesDone);
      if (verb == "mem") {
        s += " ";
        for (uint32_t i = 0; i < m.bytesDone; ++i) {
          char h[4];
          std::snprintf(h, sizeof h, "%02X", buf[i]);
          s += h;
        }
      }
      sink.Print(s + "\n");
    } else if (verb == "code") {
      // The program's code against a fresh load of its file: only armed
      // breakpoint addresses may differ, and they hold an int3.
#if ZDBG_EMULATOR
      std::string result;
      {
        std::lock_guard<std::mutex> l(inspectMutex);
        // The comparison is queued rather than run here because it needs the tracer's breakpoint
        // lists and memory. It fills result by reference and stops at the first unexpected
        // difference.
        inspections.push_back([&](CZTracer& t) {
          zt::PeRunner fresh;
          uint32_t base = o.base;
          if (!fresh.LoadFile(o.program, base)) {
            result = "code: cannot load";
            return;
          }
          const CDebugDataItemLine& m = t.model();
          std::set<uint32_t> armed;
          auto collect = [&](CBreakPointList& list) {
            list.ForEach([&](CBreakpointRecord& r) {
              if (r.flag) armed.insert(r.address);
            });
          };
          collect(t.userBreakpoints());
          collect(t.temporaryBreakpoints());
          std::string want = fresh.ReadBytes(m.codeAddress, m.codeSize);
          // Starts as zeros, so bytes that a short read does not deliver are compared as 00.
          std::string have(m.codeSize, '\0');
          uint32_t done = 0;
          t.target().ReadMemory(m.codeAddress, have.data(), m.codeSize, &done);
          int int3s = 0;
          result = "code ok";
          for (uint32_t i = 0; i < m.codeSize; ++i) {
            if (want[i] == have[i]) continue;
            uint32_t a = m.codeAddress + i;
            bool pending = false;
            // An address with a step pending must hold its original byte for now, so a difference
            // there is reported even if its breakpoint is armed.
            for (const auto& p : t.pendingSteps()) pending = pending || p.second == a;
            if (static_cast<uint8_t>(have[i]) != 0xCC || !armed.count(a) || pending) {
              result = "code differs at " + Hex8(a);
              return;
            }
            ++int3s;
          }
          result += ", " + std::to_string(int3s) + " int3";
        });
      }
      post(kSyncMessage);
      post(kSyncMessage);
      // An empty result means the queued check has not run, and this is printed instead of passing
      // as ok.
      sink.Print((result.empty() ? std::string("code: not checked") : result) + "\n");
#endif
    } else if (verb == "stop") {
      post(WM_DEBUG_STOP);
    } else {
      sink.Print("unknown command " + verb + "\n");
    }
  }
  // Whether the script ran out or the budget did, a run still alive is told to stop so that the
  // debug thread can finish and the join returns.
  if (!ended()) post(WM_DEBUG_STOP);
  thread.join();
  uint32_t code = 0;
  bool exited = used->GetExitCode(&code) && code != kStillActive;
  // Read without the lock, which is fine only after the join, when no other thread can touch the
  // sink.
  output += sink.out;
  // A run the debugger refused never started: it has no exit code.
  bool neverRan = !exited && sink.stops == 0;
  if (neverRan)
    output += "zdbg: the program was not run\n";
  else
    output += "exit code " + std::to_string(code) + "\n";
  if (recorder) {
    if (!port::WriteWholeFile(port::FromUtf8(o.record), recorder->script())) {
      output += "zdbg: cannot write " + o.record + "\n";
      return 2;
    }
  }
  return neverRan ? 2 : 0;
}

namespace {

// Breaks at given offsets from the image base and writes one line per hit. Text goes straight into
// the caller's string, which must outlive this object.
class RawDebugger : public CZDebugger {
 public:
  RawDebugger(IDebugTarget* t, const std::vector<uint32_t>& rvas, std::string& out)
      : CZDebugger(t), rvas_(rvas), out_(out) {}
  int hits = 0;
  int OnCreateProcess(const DebugEvent& e) override {
    char b[64];
    std::snprintf(b, sizeof b, "process loaded at %08X\n", e.imageBase);
    out_ += b;
    for (uint32_t rva : rvas_) {
      CBreakpointRecord r;
      // Breakpoints wait for this event because the load address is known only now: base 00400000
      // and offset 1000 give 00401000.
      r.address = e.imageBase + rva;
      if (!SetBreakpoint(r)) out_ += "cannot set a breakpoint at " + Hex8(r.address) + "\n";
    }
    return 1;
  }
  int OnBreakpoint(const DebugEvent& e) override {
    ++hits;
    CRegisterSet regs;
    CThreadRecord* t = threads().FindById(e.threadId);
    bool haveRegs = t && GetRegisters(t->handle, regs);
    // Zeroed first, so bytes that cannot be read print as 00, and the read count at the end of the
    // line tells them from real zeros. In the same way eip prints as 0 when the thread or its
    // registers are not available.
    uint8_t code[4] = {};
    uint32_t done = 0;
    ReadProgramMemory(e.exceptionAddress, code, 4, &done);
    char b[160];
    std::snprintf(b, sizeof b, "hit %d at %08X eip %08X bytes %02X%02X%02X%02X (%u read)\n", hits, e.exceptionAddress,
                  haveRegs ? regs.eip : 0, code[0], code[1], code[2], code[3], done);
    out_ += b;
    return 0;
  }

 private:
  std::vector<uint32_t> rvas_;
  std::string& out_;
};

}  // namespace

// Runs the whole debug loop on the caller's thread, so the guard needs no onSpent callback and is
// simply polled between events. A run cut short by its budget or by maxHits still returns 0; only
// a failure to create the target or start the program gives 2.
int RunRawSession(const SessionOptions& o, std::string& output) {
  std::string error;
  std::unique_ptr<IDebugTarget> target = MakeTarget(o, &error);
  if (!target) {
    output += "zdbg: " + error + "\n";
    return 2;
  }
  GuardedTarget guard(target.get(), o, InstructionCounter(target.get()));
  RawDebugger d(&guard, o.rawBreaks, output);
  if (!d.StartProcess(port::FromUtf8(o.program))) {
    output += "zdbg: cannot start " + o.program + ": " + d.startError() + "\n";
    return 2;
  }
  while (d.running()) {
    uint32_t code = 0;
    if (target->GetExitCode(&code) && code != kStillActive) break;
    if (guard.spent()) {
      output += "run stopped: " + guard.why() + "\n";
      d.Terminate();
      break;
    }
    d.WaitAndDispatchEvent(100);
    // A maxHits of 0 means no limit.
    if (o.maxHits > 0 && d.hits >= o.maxHits) {
      output += "stop\n";
      d.Terminate();
      // The end of the process is an event of its own.
      for (int i = 0; i < 50; ++i) {
        uint32_t c = 0;
        if (target->GetExitCode(&c) && c != kStillActive) break;
        DebugEvent e;
        if (target->WaitEvent(e, 100)) target->ContinueEvent(e, kDbgContinue);
      }
      break;
    }
  }
  uint32_t code = 0;
  target->GetExitCode(&code);
  target->CloseHandles();
  output += "hits " + std::to_string(d.hits) + "\nexit code " + std::to_string(code) + "\n";
  return 0;
}

}  // namespace zdbg
