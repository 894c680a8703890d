/*
 * Runs a program under the Win32 debug API and turns the system's structures into the engine's own
 * records. Start launches the program and keeps its process and main thread handles; WaitEvent
 * then hands over one event at a time, and the program stays stopped until ContinueEvent answers
 * it. In between, the memory and context methods work on the stopped program. CloseHandles saves
 * the exit code before dropping the handles, so GetExitCode still answers afterwards. The thread
 * that called Start must also wait and continue, as Windows ties a debuggee to the thread that
 * created it.
 */
#include "ide/debugger/win32/win32target.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "port/port.h"

namespace zdbg {
namespace {

// Enables "SeDebugPrivilege" for this process; the result does not matter.
void EnableDebugPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token)) return;
  TOKEN_PRIVILEGES tp = {};
  if (LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &tp.Privileges[0].Luid)) {
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr);
  }
  CloseHandle(token);
}

// The system's own words for an error code, in the system's language,
// with the code after them: "<reason> (错误 1359)".
std::string SystemReason(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast of a pointer to a pointer and the LocalFree below. IGNORE_INSERTS leaves marks such as %1
  // as they are, since there are no arguments to fill them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string reason;
  if (n && text) reason.assign(text, text + n);
  if (text) LocalFree(text);
  // System messages end with a line break, which would split the reason from its number: "Access
  // is denied.\r\n" with code 5 becomes "Access is denied. (错误 5)". With no text at all, the
  // number stands alone.
  while (!reason.empty() && (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u' '))
    reason.pop_back();
  std::u16string number = u"(错误 " + port::FromUtf8(std::to_string(code)) + u")";
  return port::ToUtf8(reason.empty() ? number : reason + u" " + number);
}

// Going through uintptr_t widens without a sign: 0x80000000 stays 0x0000000080000000 in a 64-bit
// build.
void* Ptr(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }
uint32_t Low(uintptr_t v) { return static_cast<uint32_t>(v); }

}  // namespace

Win32Target::Win32Target() { EnableDebugPrivilege(); }

Win32Target::~Win32Target() { CloseHandles(); }

// On success the two handles belong to this object until CloseHandles. On failure the members keep
// their values and error, which may be null, gets the system's reason.
bool Win32Target::Start(const std::u16string& program, std::string* error) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::wstring path(program.begin(), program.end());
  // The path goes in as the application name, so no command line is parsed and spaces in it need
  // no quotes. DEBUG_ONLY_THIS_PROCESS keeps processes that the program starts itself out of the
  // debug session.
  if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                      &si, &pi)) {
    if (error) *error = SystemReason(GetLastError());
    return false;
  }
  process_ = pi.hProcess;
  mainThread_ = pi.hThread;
  processId_ = pi.dwProcessId;
  return true;
}

// False means no event came within the timeout or the wait failed; e is then untouched.
bool Win32Target::WaitEvent(DebugEvent& e, uint32_t timeoutMs) {
  DEBUG_EVENT de = {};
  if (!WaitForDebugEvent(&de, timeoutMs)) return false;
  // Clears what the caller's record held from the previous event, as each case below fills only
  // its own fields.
  e = DebugEvent();
  e.code = de.dwDebugEventCode;
  e.processId = de.dwProcessId;
  e.threadId = de.dwThreadId;
  switch (de.dwDebugEventCode) {
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& r = de.u.Exception.ExceptionRecord;
      e.exceptionCode = r.ExceptionCode;
      e.exceptionAddress = Low(reinterpret_cast<uintptr_t>(r.ExceptionAddress));
      e.firstChance = de.u.Exception.dwFirstChance != 0;
      // For an access violation the first parameter tells the kind of access and the second the
      // address that was touched, so both must be present.
      if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r.NumberParameters >= 2)
        e.faultAddress = Low(r.ExceptionInformation[1]);
      break;
    }
    case CREATE_THREAD_DEBUG_EVENT:
      e.thread = reinterpret_cast<ThreadHandle>(de.u.CreateThread.hThread);
      break;
    case CREATE_PROCESS_DEBUG_EVENT:
      e.thread = reinterpret_cast<ThreadHandle>(de.u.CreateProcessInfo.hThread);
      e.imageBase = Low(reinterpret_cast<uintptr_t>(de.u.CreateProcessInfo.lpBaseOfImage));
      e.hasFileHandle = de.u.CreateProcessInfo.hFile != nullptr;
      e.fileHandle = reinterpret_cast<uintptr_t>(de.u.CreateProcessInfo.hFile);
      break;
    case EXIT_THREAD_DEBUG_EVENT:
      e.exitCode = de.u.ExitThread.dwExitCode;
      break;
    case EXIT_PROCESS_DEBUG_EVENT:
      e.exitCode = de.u.ExitProcess.dwExitCode;
      break;
    case LOAD_DLL_DEBUG_EVENT:
      e.hasFileHandle = de.u.LoadDll.hFile != nullptr;
      e.fileHandle = reinterpret_cast<uintptr_t>(de.u.LoadDll.hFile);
      break;
    case OUTPUT_DEBUG_STRING_EVENT: {
      const OUTPUT_DEBUG_STRING_INFO& s = de.u.DebugString;
      // Only ANSI strings are fetched; for a Unicode one the text stays empty. The length counts
      // the terminating null, so strnlen cuts the text there, and got bounds the search when no
      // null was read.
      if (!s.fUnicode && s.nDebugStringLength > 0) {
        std::vector<char> buf(s.nDebugStringLength);
        SIZE_T got = 0;
        if (ReadProcessMemory(process_, s.lpDebugStringData, buf.data(), buf.size(), &got))
          e.text.assign(buf.data(), strnlen(buf.data(), got));
      }
      break;
    }
    default:
      break;
  }
  return true;
}

bool Win32Target::ContinueEvent(const DebugEvent& e, uint32_t status) {
  return ContinueDebugEvent(e.processId, e.threadId, status) != 0;
}

// The file handles of process creation and DLL load events are the debugger's to close. Events
// without a file carry 0 and are skipped; the record is not changed, so call this once per event.
void Win32Target::CloseEventFile(const DebugEvent& e) {
  if (e.fileHandle) CloseHandle(reinterpret_cast<HANDLE>(e.fileHandle));
}

// A failed call reports 0 bytes done, even if the system copied a part before it met an unreadable
// page.
bool Win32Target::ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) {
  SIZE_T got = 0;
  BOOL ok = ReadProcessMemory(process_, Ptr(address), buffer, size, &got);
  *done = ok ? static_cast<uint32_t>(got) : 0;
  return ok != 0;
}

bool Win32Target::WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) {
  SIZE_T put = 0;
  BOOL ok = WriteProcessMemory(process_, Ptr(address), buffer, size, &put);
  *done = ok ? static_cast<uint32_t>(put) : 0;
  return ok != 0;
}

// The system changes whole pages, so neighbours of the range in the same pages are affected too.
// old is written only on success and is what a caller needs to restore the protection.
bool Win32Target::ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) {
  DWORD previous = 0;
  if (!VirtualProtectEx(process_, Ptr(address), size, protection, &previous)) return false;
  *old = previous;
  return true;
}

// A null address with size 0 flushes the whole process. The leading :: reaches the API function
// instead of this method of the same name.
bool Win32Target::FlushInstructionCache() { return ::FlushInstructionCache(process_, nullptr, 0) != 0; }

bool Win32Target::GetContext(ThreadHandle thread, CRegisterSet& r) {
  CONTEXT c = {};
  c.ContextFlags = CONTEXT_FULL | CONTEXT_FLOATING_POINT;
  if (!GetThreadContext(reinterpret_cast<HANDLE>(thread), &c)) return false;
#if defined(_WIN64)
  r.eax = Low(c.Rax), r.ecx = Low(c.Rcx), r.edx = Low(c.Rdx), r.ebx = Low(c.Rbx);
  r.esi = Low(c.Rsi), r.edi = Low(c.Rdi), r.esp = Low(c.Rsp), r.ebp = Low(c.Rbp);
  r.eip = Low(c.Rip);
  // Each x87 register sits in a 16-byte slot here, of which the first 10 bytes are the value.
  for (int i = 0; i < 8; ++i) std::memcpy(r.st[i], &c.FltSave.FloatRegisters[i], 10);
#else
  r.eax = c.Eax, r.ecx = c.Ecx, r.edx = c.Edx, r.ebx = c.Ebx;
  r.esi = c.Esi, r.edi = c.Edi, r.esp = c.Esp, r.ebp = c.Ebp;
  r.eip = c.Eip;
  // The 32-bit save area packs the registers without gaps: register 3 starts at byte 30.
  for (int i = 0; i < 8; ++i) std::memcpy(r.st[i], c.FloatSave.RegisterArea + 10 * i, 10);
#endif
  r.eflags = c.EFlags;
  r.cs = static_cast<uint16_t>(c.SegCs), r.ds = static_cast<uint16_t>(c.SegDs);
  r.es = static_cast<uint16_t>(c.SegEs), r.fs = static_cast<uint16_t>(c.SegFs);
  r.gs = static_cast<uint16_t>(c.SegGs), r.ss = static_cast<uint16_t>(c.SegSs);
  return true;
}

// Reads the context first and then overwrites the engine's registers in it, so that what r does
// not supply goes back unchanged. Segment and floating-point values in r are not written to the
// thread.
bool Win32Target::SetContext(ThreadHandle thread, const CRegisterSet& r) {
  CONTEXT c = {};
  c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  HANDLE h = reinterpret_cast<HANDLE>(thread);
  if (!GetThreadContext(h, &c)) return false;
#if defined(_WIN64)
  // Only the low halves are the engine's; the high halves stay.
  auto set = [](DWORD64& reg, uint32_t v) { reg = (reg & ~DWORD64(0xFFFFFFFF)) | v; };
  set(c.Rax, r.eax), set(c.Rcx, r.ecx), set(c.Rdx, r.edx), set(c.Rbx, r.ebx);
  set(c.Rsi, r.esi), set(c.Rdi, r.edi), set(c.Rsp, r.esp), set(c.Rbp, r.ebp);
  set(c.Rip, r.eip);
#else
  c.Eax = r.eax, c.Ecx = r.ecx, c.Edx = r.edx, c.Ebx = r.ebx;
  c.Esi = r.esi, c.Edi = r.edi, c.Esp = r.esp, c.Ebp = r.ebp;
  c.Eip = r.eip;
#endif
  c.EFlags = r.eflags;
  return SetThreadContext(h, &c) != 0;
}

// Gives the suspend count from before the call; the API's failure value 0xFFFFFFFF comes out as
// -1. ResumeThread follows the same rule.
int32_t Win32Target::SuspendThread(ThreadHandle thread) {
  return static_cast<int32_t>(::SuspendThread(reinterpret_cast<HANDLE>(thread)));
}

int32_t Win32Target::ResumeThread(ThreadHandle thread) {
  return static_cast<int32_t>(::ResumeThread(reinterpret_cast<HANDLE>(thread)));
}

// While the handle is open this asks the system and remembers the answer; afterwards it repeats
// the remembered one. If the query itself fails, it returns false and leaves code alone.
bool Win32Target::GetExitCode(uint32_t* code) {
  DWORD c = 0;
  if (process_ && GetExitCodeProcess(process_, &c)) lastExitCode_ = c;
  else if (process_) return false;
  *code = lastExitCode_;
  return true;
}

bool Win32Target::Terminate(uint32_t exitCode) { return process_ && TerminateProcess(process_, exitCode) != 0; }

// The exit code must be fetched before the process handle goes. Nulling the members makes a second
// call, such as the destructor's, harmless.
void Win32Target::CloseHandles() {
  uint32_t code = 0;
  GetExitCode(&code);
  if (mainThread_) CloseHandle(mainThread_);
  if (process_) CloseHandle(process_);
  mainThread_ = process_ = nullptr;
}

}  // namespace zdbg
