/*
 * Drives one debugged program by its events: after StartProcess succeeds, the caller repeats
 * WaitAndDispatchEvent, which updates the thread records, runs the hooks and continues the
 * program. Breakpoint records only count themselves in or out of a shared site in patches_;
 * SyncPatch then decides whether memory there holds 0xCC or the program's byte. A hit enters its
 * thread in pendingSteps_, takes the int3 out, suspends the other threads and sets the trap flag;
 * the single-step event that follows puts the int3 back and resumes them. Program memory access
 * consults the same patches_ to hide the int3s.
 */
#include "ide/debugger/debugger.h"

#include <vector>

namespace zdbg {

// The target is borrowed: it is neither checked for null nor deleted here.
CZDebugger::CZDebugger(IDebugTarget* target) : target_(target) {}

CZDebugger::~CZDebugger() {
  // Records are freed; nothing is written into a program any more.
  user_.RemoveAll();
  temporary_.RemoveAll();
  threads_.RemoveAll();
}

bool CZDebugger::StartProcess(const std::u16string& program) {
  startError_.clear();
  // A failed start returns before any state is reset; the reason stays in startError_.
  if (!target_->Start(program, &startError_)) return false;
  running_ = true;
  threads_.RemoveAll();
  patches_.clear();
  pendingSteps_.clear();
  suspendedBy_.clear();
  return true;
}

void CZDebugger::Terminate() {
  uint32_t code = 0;
  // A program that has already exited is only marked as not running; the target is asked to kill
  // it only while it is still active or its exit code cannot be read.
  if (target_->GetExitCode(&code) && code != kStillActive) running_ = false;
  if (running_) {
    running_ = false;
    target_->Terminate(0);
  }
}

// False means that no event was handled, because nothing runs or the wait gave none. The program
// stays stopped while the hooks run, until ContinueEvent.
bool CZDebugger::WaitAndDispatchEvent(uint32_t timeoutMs) {
  if (!running_) return false;
  DebugEvent e;
  if (!target_->WaitEvent(e, timeoutMs)) return false;
  uint32_t status = kDbgContinue;
  switch (e.code) {
    case EXCEPTION_DEBUG_EVENT:
      status = HandleException(e);
      break;
    case CREATE_THREAD_DEBUG_EVENT:
      AddThread(e.threadId, e.thread);
      OnCreateThread(e);
      break;
    case CREATE_PROCESS_DEBUG_EVENT:
      // The first thread is announced by this event alone, so it is recorded here, before the hook
      // that may look it up.
      AddThread(e.threadId, e.thread);
      OnCreateProcess(e);
      // Closed after the hook, which can still read the file through the event.
      if (e.hasFileHandle) target_->CloseEventFile(e);
      break;
    case EXIT_THREAD_DEBUG_EVENT:
      RemoveThread(e.threadId);
      OnExitThread(e);
      break;
    case EXIT_PROCESS_DEBUG_EVENT:
      OnExitProcess(e);
      break;
    case LOAD_DLL_DEBUG_EVENT:
      if (e.hasFileHandle) target_->CloseEventFile(e);
      break;
    case UNLOAD_DLL_DEBUG_EVENT:
      break;
    case OUTPUT_DEBUG_STRING_EVENT:
      OnOutputDebugString(e);
      break;
    default:
      status = kDbgExceptionNotHandled;
      break;
  }
  lastContinueStatus_ = status;
  target_->ContinueEvent(e, status);
  return true;
}

uint32_t CZDebugger::HandleException(const DebugEvent& e) {
  switch (e.exceptionCode) {
    case kExceptionBreakpoint: {
      bool temporary = false;
      CBreakpointRecord* record = user_.FindByAddress(e.exceptionAddress);
      if (!record) {
        record = temporary_.FindByAddress(e.exceptionAddress);
        temporary = record != nullptr;
      }
      // Not ours (the system's start-up breakpoint, an int3 of the program):
      // the program goes on after it.
      if (!record) return kDbgContinue;
      // Set before the hooks so that they can ask for it.
      lastBreakpointAddress_ = e.exceptionAddress;
      bool stop = !temporary || AcceptTemporaryHit(e);
      if (temporary) record = temporary_.FindByAddress(e.exceptionAddress);
      if (stop) OnBreakpoint(e);
      CThreadRecord* thread = threads_.FindById(e.threadId);
      CRegisterSet regs;
      // The context is read after OnBreakpoint, so register changes made by the hook are kept.
      // Until here eip is still one past the int3.
      if (thread && target_->GetContext(thread->handle, regs)) {
        // A hit that does not stop keeps its record armed: the site holds
        // the program's byte only while the thread steps over it.
        if (stop && record) DisarmBreakpoint(*record);
        // The program's instruction runs once with its own byte in place.
        pendingSteps_[e.threadId] = e.exceptionAddress;
        // Needed even after the disarm: another record may keep the site armed, and only the
        // pending step entered above makes SyncPatch take the int3 out.
        SyncPatch(e.exceptionAddress);
        SuspendOtherThreads(thread->handle, e.threadId);
        regs.eflags |= kTrapFlag;
        // The int3 is one byte long: after a hit at 0x401000 eip is 0x401001, and it must go back
        // to 0x401000 to run the real instruction.
        regs.eip -= 1;
        target_->SetContext(thread->handle, regs);
      }
      // Every stop ends the step under way, whichever breakpoint made it:
      // its temporary breakpoints go with it.
      if (stop) ClearTemporaryBreakpoints();
      return kDbgContinue;
    }
    case kExceptionSingleStep: {
      OnSingleStep(e);
      auto it = pendingSteps_.find(e.threadId);
      if (it != pendingSteps_.end()) {
        uint32_t address = it->second;
        // Erased before arming, since a step still pending at the address would keep SyncPatch
        // from writing the int3.
        pendingSteps_.erase(it);
        // A stop cleared the user record's flag, so it is armed again here. If the breakpoint was
        // removed meanwhile, no record is found and the site stays clear.
        if (CBreakpointRecord* r = user_.FindByAddress(address)) {
          if (!r->flag) ArmBreakpoint(*r);
        }
        // Covers a record that stayed armed through the step, such as a temporary breakpoint whose
        // hit did not stop.
        SyncPatch(address);
        ResumeOtherThreads(e.threadId);
      }
      return kDbgContinue;
    }
    case kExceptionAccessViolation:
      // Continuing as handled would run the faulting instruction again for
      // ever: the program's own handlers, then the system, decide.
      OnAccessViolation(e);
      return kDbgExceptionNotHandled;
    case kExceptionPrivInstruction:
    default:
      return kDbgExceptionNotHandled;
  }
}

// Looks at all threads, because two may step over one site: the int3 must wait for the last of
// them.
bool CZDebugger::StepPendingAt(uint32_t address) const {
  for (const auto& p : pendingSteps_)
    if (p.second == address) return true;
  return false;
}

bool CZDebugger::WriteByte(uint32_t address, uint8_t byte) {
  uint32_t old = 0, done = 0;
  if (!target_->ProtectMemory(address, 1, kPageExecuteReadWrite, &old)) return false;
  bool ok = target_->WriteMemory(address, &byte, 1, &done) && done == 1;
  uint32_t ignored = 0;
  target_->ProtectMemory(address, 1, old, &ignored);
  // Without the flush the processor could still run the old byte.
  target_->FlushInstructionCache();
  return ok;
}

bool CZDebugger::SyncPatch(uint32_t address) {
  auto it = patches_.find(address);
  if (it == patches_.end()) return true;
  Patch& p = it->second;
  bool want = p.armed > 0 && !StepPendingAt(address);
  if (want != p.written) {
    // On failure the entry stays in patches_, so the program's original byte is not lost.
    if (!WriteByte(address, want ? 0xCC : p.original)) return false;
    p.written = want;
  }
  if (p.armed == 0 && !p.written) patches_.erase(it);
  return true;
}

// A set flag means the record is counted in armed, not that the int3 is in memory: during a
// pending step the write is left to the SyncPatch after it.
bool CZDebugger::ArmBreakpoint(CBreakpointRecord& record) {
  if (record.flag) return true;
  auto it = patches_.find(record.address);
  // Only the first record at a site reads the byte from memory. Later ones share the entry;
  // reading again would take the written 0xCC for the program's own byte.
  if (it == patches_.end()) {
    uint32_t old = 0, done = 0, ignored = 0;
    Patch p;
    if (!target_->ProtectMemory(record.address, 1, kPageExecuteReadWrite, &old)) return false;
    bool ok = target_->ReadMemory(record.address, &p.original, 1, &done) && done == 1;
    target_->ProtectMemory(record.address, 1, old, &ignored);
    if (!ok) return false;
    it = patches_.emplace(record.address, p).first;
  }
  it->second.armed++;
  record.savedByte = it->second.original;
  if (!SyncPatch(record.address)) {
    auto again = patches_.find(record.address);
    if (again != patches_.end()) {
      // Takes back this record's count only; others at the site keep theirs.
      again->second.armed--;
      if (again->second.armed == 0 && !again->second.written) patches_.erase(again);
    }
    return false;
  }
  record.flag = 1;
  return true;
}

bool CZDebugger::DisarmBreakpoint(CBreakpointRecord& record) {
  if (!record.flag) return true;
  auto it = patches_.find(record.address);
  record.flag = 0;
  if (it == patches_.end()) return true;
  // With two records armed, the first disarm goes from 2 to 1 and leaves the int3; the second
  // reaches 0 and restores the byte.
  if (it->second.armed > 0) it->second.armed--;
  return SyncPatch(record.address);
}

bool CZDebugger::SetBreakpoint(const CBreakpointRecord& record) {
  CBreakpointRecord* r = user_.FindByAddress(record.address);
  // An address has one user record: setting it again arms the existing one and ignores the other
  // fields passed in.
  if (r) return r->flag ? true : ArmBreakpoint(*r);
  r = user_.AddCopy(record);
  if (!r) return false;
  // The caller's record may carry a set flag, which would make ArmBreakpoint return without doing
  // anything.
  r->flag = 0;
  return ArmBreakpoint(*r);
}

bool CZDebugger::RemoveBreakpoint(uint32_t address) {
  CBreakpointRecord* r = user_.FindByAddress(address);
  if (!r) return false;
  if (r->flag) DisarmBreakpoint(*r);
  user_.RemoveItem(r);
  return true;
}

void CZDebugger::ClearTemporaryBreakpoints() {
  temporary_.ForEach([this](CBreakpointRecord& r) { DisarmBreakpoint(r); });
  temporary_.RemoveAll();
}

void CZDebugger::ClearUserBreakpoints() {
  user_.ForEach([this](CBreakpointRecord& r) { DisarmBreakpoint(r); });
  user_.RemoveAll();
}

CThreadRecord* CZDebugger::AddThread(uint32_t id, ThreadHandle handle) {
  CRegisterSet regs;
  GetRegisters(handle, regs);
  // The stack pointer at the thread's creation event is kept as its stackStart.
  return threads_.Add(new CThreadRecord{id, handle, regs.esp});
}

void CZDebugger::RemoveThread(uint32_t id) {
  if (CThreadRecord* t = threads_.FindById(id)) threads_.RemoveItem(t);
  pendingSteps_.erase(id);
}

void CZDebugger::SuspendOtherThreads(ThreadHandle handle, uint32_t id) {
  std::vector<uint32_t>& suspended = suspendedBy_[id];
  threads_.ForEach([&](CThreadRecord& t) {
    if (t.handle == handle || pendingSteps_.count(t.id)) return;
    // Only successful suspensions are noted, so that each is matched by one resume.
    if (target_->SuspendThread(t.handle) >= 0) suspended.push_back(t.id);
  });
}

void CZDebugger::ResumeOtherThreads(uint32_t id) {
  auto it = suspendedBy_.find(id);
  if (it == suspendedBy_.end()) return;
  for (uint32_t other : it->second)
    if (CThreadRecord* t = threads_.FindById(other)) target_->ResumeThread(t->handle);
  suspendedBy_.erase(it);
}

bool CZDebugger::GetRegisters(ThreadHandle thread, CRegisterSet& regs) {
  return target_->GetContext(thread, regs);
}

bool CZDebugger::IsPatched(uint32_t address) const {
  auto it = patches_.find(address);
  return it != patches_.end() && it->second.written;
}

bool CZDebugger::ReadProgramMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  if (!target_->ReadMemory(address, buffer, size, done)) return false;
  uint8_t* b = static_cast<uint8_t*>(buffer);
  for (auto it = patches_.lower_bound(address); it != patches_.end(); ++it) {
    uint32_t offset = it->first - address;
    // Only bytes really read are corrected. For 16 bytes from 0x401000, a site at 0x401004 has
    // offset 4; had just 4 bytes arrived, the loop would end there.
    if (it->first < address || offset >= *done) break;
    if (it->second.written) b[offset] = it->second.original;
  }
  return true;
}

bool CZDebugger::WriteProgramMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) {
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
  std::vector<std::map<uint32_t, Patch>::iterator> covered;
  for (auto it = patches_.lower_bound(address); it != patches_.end(); ++it) {
    uint32_t offset = it->first - address;
    if (it->first < address || offset >= size) break;
    covered.push_back(it);
    // The int3 is kept in the copy that goes to memory; a site with its int3 out receives the
    // caller's byte directly.
    if (it->second.written) bytes[offset] = 0xCC;
  }
  *done = 0;
  if (!target_->WriteMemory(address, bytes.data(), size, done)) return false;
  for (auto it : covered) {
    uint32_t offset = it->first - address;
    // Saved only after the write, and only for bytes that arrived, so a later restore puts back
    // what the program should now hold.
    if (offset < *done) it->second.original = static_cast<const uint8_t*>(buffer)[offset];
  }
  return true;
}

}  // namespace zdbg
