/*
 * Runs a 32-bit Windows program inside the Unicorn emulator, with C++ handlers standing in for the
 * DLL functions it imports. Load builds a fresh emulator, maps image, stack, stubs and heap, and
 * points each import slot at a stub address of its own. Run emulates from the current EIP;
 * reaching a stub triggers a hook that calls the handler and sends the program back to its caller.
 * The hooks report through shared fields such as stopped_, breakpoint_ and faultAddress_, from
 * which Run picks its StopReason. An image has to be loaded before registers or memory are used,
 * while CallOnFreshStack calls one function of a loaded image and returns its registers.
 */
#include "tests/support/perun.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zt {
namespace {

constexpr uint32_t kStubBase = 0x70000000;
constexpr uint32_t kStubSize = 0x10000;
// OnStub gets a stub's index back as (address - kStubBase) / 16, so 0x70000030 is stub 3. The area
// has 4096 slots, the last of them taken by kCallReturn.
constexpr uint32_t kStubStride = 16;
// The stack is modelled as Windows gives it to a thread: the image's
// SizeOfStackReserve ends at kStackTop; its SizeOfStackCommit is committed
// from the top, and the page below the committed part is the guard page.
// A touch of the guard page commits it and makes the page below it the guard;
// a touch of a reserved page further down is an access violation.
constexpr uint32_t kStackTop = 0x00200000;
constexpr uint32_t kStackLowest = 0x00010000;  // a reserve is cut to end here
constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kStackSlack = 0x10000;  // below the reserve, still told as an overflow
constexpr uint32_t kHeapBase = 0x60000000;
constexpr uint32_t kHeapSize = 0x01000000;
constexpr uint32_t kStdOut = 0xFFFFFFF5;  // (DWORD)-11
constexpr uint32_t kStdErr = 0xFFFFFFF4;  // (DWORD)-12
constexpr char kReturnStub[] = "<return from entry>";
// An int3 in the stubs' area, past any stub: CallOnFreshStack returns there.
constexpr uint32_t kCallReturn = kStubBase + kStubSize - kStubStride;

// A read past the end gives 0 instead of failing, so a truncated header is turned away by the
// signature and magic tests in Load. The top byte is widened before its shift to keep it out of
// int's sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t off) {
  if (off + 4 > b.size()) return 0;
  return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t off) {
  if (off + 2 > b.size()) return 0;
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
// The alignment a must be a power of two: 0x1001 aligned to 0x1000 gives 0x2000. A value in the
// last partial page of the address space wraps to 0.
uint32_t AlignUp(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

}  // namespace

// Picks the symbol lines out of a linker map by their shape alone. If a name occurs more than
// once, the last line wins, and addresses are cut to 32 bits.
std::map<std::string, uint32_t> ReadLinkMapSymbols(const std::string& mapText) {
  // " 0003:0000004c       _name@4             000000000040304c     prog.obj"
  std::map<std::string, uint32_t> out;
  size_t at = 0;
  while (at < mapText.size()) {
    size_t end = mapText.find('\n', at);
    if (end == std::string::npos) end = mapText.size();
    std::string line = mapText.substr(at, end - at);
    at = end + 1;
    char where[32], name[512], address[32];
    if (std::sscanf(line.c_str(), " %31s %511s %31s", where, name, address) != 3) continue;
    // "0003:0000004c" has 13 characters with the colon at index 4; headings and prose do not.
    if (std::strlen(where) != 13 || where[4] != ':') continue;
    char* rest = nullptr;
    unsigned long long value = std::strtoull(address, &rest, 16);
    // The third field must be hexadecimal to its end. This drops section lines such as
    // "0001:00000000 00001234H .text", whose third field is no number.
    if (*rest) continue;
    out[name] = static_cast<uint32_t>(value);
  }
  return out;
}

PeRunner::PeRunner() { AddDefaultImports(); }

PeRunner::~PeRunner() {
  if (uc_) uc_close(uc_);
}

// The key is the function name without its DLL, so equal names from two DLLs share a handler.
// Adding a name again replaces the handler, which lets a caller override a default.
void PeRunner::AddImport(const std::string& name, int argCount, bool stdcall, Handler handler) {
  imports_[name] = Import{argCount, stdcall, std::move(handler)};
}

// The read's status is dropped: an unreadable address gives 0, just like a stored zero. The table
// walks in Load end on such a zero.
uint32_t PeRunner::ReadU32(uint32_t address) {
  uint32_t v = 0;
  uc_mem_read(uc_, address, &v, 4);
  return v;
}

// All or nothing: if any part of the range cannot be read, the result is empty rather than short.
std::string PeRunner::ReadBytes(uint32_t address, uint32_t count) {
  std::string s(count, '\0');
  if (count && uc_mem_read(uc_, address, s.data(), count) != UC_ERR_OK) return std::string();
  return s;
}

// Reads byte by byte, so a string lying just before unmapped memory is still read whole. It ends
// at a NUL, at an unreadable byte or after 1 MiB.
std::string PeRunner::ReadCString(uint32_t address) {
  std::string s;
  for (uint32_t i = 0; i < 1 << 20; ++i) {
    char c;
    if (uc_mem_read(uc_, address + i, &c, 1) != UC_ERR_OK || c == 0) break;
    s += c;
  }
  return s;
}

std::u16string PeRunner::ReadWString(uint32_t address) {
  std::u16string s;
  for (uint32_t i = 0; i < 1 << 20; ++i) {
    char16_t c;
    if (uc_mem_read(uc_, address + 2 * i, &c, 2) != UC_ERR_OK || c == 0) break;
    s += c;
  }
  return s;
}

void PeRunner::WriteBytes(uint32_t address, const void* data, uint32_t count) {
  uc_mem_write(uc_, address, data, count);
}

void PeRunner::WriteU32(uint32_t address, uint32_t value) { WriteBytes(address, &value, 4); }

// Hands out addresses in rising order and takes none back. A size of 0 still uses 16 bytes, so two
// blocks never share an address; 20 bytes advance heapNext_ by 32. The second comparison catches
// sums that wrap: 0x60000000 + 0xB0000000 becomes 0x10000000, which is below heapNext_ and gives
// 0.
uint32_t PeRunner::HeapAlloc(uint32_t size) {
  uint32_t a = heapNext_;
  uint32_t next = AlignUp(heapNext_ + (size ? size : 1), 16);
  if (next > kHeapBase + kHeapSize || next < heapNext_) return 0;
  heapNext_ = next;
  return a;
}

// The orderly end of a program. uc_emu_stop only ends the emulation; stopped_ is what tells OnStub
// to leave the registers alone and Run to report an exit and refuse to go on.
void PeRunner::Stop(uint32_t exitCode) {
  result_.ok = true;
  result_.exitCode = exitCode;
  stopped_ = true;
  uc_emu_stop(uc_);
}

// Rebuilds each conversion as a host format string and feeds it one 32-bit argument; arguments
// missing from args count as 0. A conversion it does not know is copied to the output as text and
// uses up no argument. One converted piece is cut at 511 characters.
std::string PeRunner::Format(uint32_t formatAddress, const std::vector<uint32_t>& args,
                             size_t firstArg) {
  std::string fmt = ReadCString(formatAddress);
  std::string out;
  size_t argi = firstArg;
  auto next = [&]() { return argi < args.size() ? args[argi++] : 0u; };
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    std::string spec = "%";
    ++i;
    while (i < fmt.size() && std::strchr("-+ #0123456789.l", fmt[i])) {
      // The 'l' is left out because the host's long may have 64 bits while the program's has 32:
      // "%-5ld" is passed on as "%-5d".
      if (fmt[i] != 'l') spec += fmt[i];
      ++i;
    }
    if (i >= fmt.size()) break;
    char conv = fmt[i];
    char buf[512];
    switch (conv) {
      case 'd': case 'i':
        std::snprintf(buf, sizeof buf, (spec + "d").c_str(), static_cast<int32_t>(next()));
        out += buf;
        break;
      case 'u': case 'x': case 'X': case 'c':
        std::snprintf(buf, sizeof buf, (spec + conv).c_str(), next());
        out += buf;
        break;
      case 's':
        std::snprintf(buf, sizeof buf, (spec + "s").c_str(), ReadCString(next()).c_str());
        out += buf;
        break;
      case '%':
        out += '%';
        break;
      default:
        out += spec + conv;
    }
  }
  return out;
}

// The argument counts matter beyond reading: for a stdcall import OnStub removes that many words
// from the program's stack, so a wrong count leaves ESP off after the call.
void PeRunner::AddDefaultImports() {
  // Standard output and standard error go into one string, in the order written. GetStdHandle
  // returns its own argument, so a handle can be compared directly with the two constants; another
  // handle gets 0, the failure value.
  auto write = [](PeRunner& r, uint32_t handle, uint32_t buf, uint32_t len, uint32_t writtenPtr) {
    if (handle != kStdOut && handle != kStdErr) return 0u;
    r.result_.output += r.ReadBytes(buf, len);
    if (writtenPtr) r.WriteU32(writtenPtr, len);
    return 1u;
  };
  AddImport("ExitProcess", 1, true, [](PeRunner& r, const std::vector<uint32_t>& a) {
    r.Stop(a[0]);
    return 0u;
  });
  AddImport("GetStdHandle", 1, true, [](PeRunner&, const std::vector<uint32_t>& a) { return a[0]; });
  AddImport("WriteFile", 5, true, [write](PeRunner& r, const std::vector<uint32_t>& a) {
    return write(r, a[0], a[1], a[2], a[3]);
  });
  AddImport("WriteConsoleA", 5, true, [write](PeRunner& r, const std::vector<uint32_t>& a) {
    return write(r, a[0], a[1], a[2], a[3]);
  });
  // An arbitrary nonzero handle; the HeapAlloc and HeapFree handlers ignore it.
  AddImport("GetProcessHeap", 0, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0x1000u; });
  AddImport("HeapAlloc", 3, true, [](PeRunner& r, const std::vector<uint32_t>& a) {
    uint32_t p = r.HeapAlloc(a[2]);
    if (p && (a[1] & 8)) {  // HEAP_ZERO_MEMORY
      std::vector<uint8_t> zero(a[2]);
      if (!zero.empty()) r.WriteBytes(p, zero.data(), a[2]);
    }
    return p;
  });
  AddImport("HeapFree", 3, true, [](PeRunner&, const std::vector<uint32_t>&) { return 1u; });
  AddImport("GetLastError", 0, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0u; });
  AddImport("SetLastError", 1, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0u; });
  AddImport("GetModuleHandleA", 1, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0x400000u; });
  AddImport("GetModuleHandleW", 1, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0x400000u; });
  // The clock stands still, which keeps runs repeatable. A program that waits for it to advance
  // runs into the instruction limit.
  AddImport("GetTickCount", 0, true, [](PeRunner&, const std::vector<uint32_t>&) { return 1000u; });
  AddImport("Sleep", 1, true, [](PeRunner&, const std::vector<uint32_t>&) { return 0u; });
  AddImport("lstrlenA", 1, true, [](PeRunner& r, const std::vector<uint32_t>& a) {
    return static_cast<uint32_t>(r.ReadCString(a[0]).size());
  });
  // Recorded as "caption|text", the reverse of the argument order, and answered with 1 (IDOK) so
  // that the program goes on.
  AddImport("MessageBoxA", 4, true, [](PeRunner& r, const std::vector<uint32_t>& a) {
    r.result_.messageBoxes.push_back(r.ReadCString(a[2]) + "|" + r.ReadCString(a[1]));
    return 1u;
  });
  AddImport("MessageBoxW", 4, true, [](PeRunner& r, const std::vector<uint32_t>& a) {
    auto narrow = [](const std::u16string& s) {
      std::string o;
      // One '?' replaces each UTF-16 unit, so a character outside the BMP shows as two.
      for (char16_t c : s) o += c < 0x80 ? static_cast<char>(c) : '?';
      return o;
    };
    r.result_.messageBoxes.push_back(narrow(r.ReadWString(a[2])) + "|" + narrow(r.ReadWString(a[1])));
    return 1u;
  });
  // Variadic C functions: only the fixed arguments are counted; Format reads
  // further ones from the stack itself.
  AddImport("wsprintfA", 2, false, [](PeRunner& r, const std::vector<uint32_t>& a) {
    std::string s = r.Format(a[1], a, 2);
    // The terminating NUL is written, but the returned length leaves it out.
    r.WriteBytes(a[0], s.c_str(), static_cast<uint32_t>(s.size() + 1));
    return static_cast<uint32_t>(s.size());
  });
  AddImport("printf", 1, false, [](PeRunner& r, const std::vector<uint32_t>& a) {
    std::string s = r.Format(a[0], a, 1);
    r.result_.output += s;
    return static_cast<uint32_t>(s.size());
  });
}

void PeRunner::CodeHook(uc_struct* uc, uint64_t address, uint32_t, void* self) {
  static_cast<PeRunner*>(self)->OnStub(address);
}

// Acts as the imported function. On arrival ESP points at the return address with the arguments
// above it, as after any call instruction.
void PeRunner::OnStub(uint64_t address) {
  uint32_t index = static_cast<uint32_t>((address - kStubBase) / kStubStride);
  // The slot of kCallReturn has no name and is passed over here, so its int3 executes and reaches
  // InterruptHook.
  if (index >= stubNames_.size()) return;
  const std::string& name = stubNames_[index];
  uint32_t esp = 0;
  uc_reg_read(uc_, UC_X86_REG_ESP, &esp);
  if (name == kReturnStub) {
    uint32_t eax = 0;
    uc_reg_read(uc_, UC_X86_REG_EAX, &eax);
    Stop(eax);
    return;
  }
  auto it = imports_.find(name);
  // An import without a handler is an error only when it is called; an image that merely lists it
  // still loads and runs.
  if (it == imports_.end()) {
    result_.error = "call of an import the harness does not provide: " + name;
    stopped_ = true;
    uc_emu_stop(uc_);
    return;
  }
  uint32_t ret = ReadU32(esp);
  // Variadic handlers may read beyond their fixed count: give them a window.
  int count = it->second.stdcall ? it->second.argCount : it->second.argCount + 16;
  std::vector<uint32_t> args;
  for (int i = 0; i < count; ++i) args.push_back(ReadU32(esp + 4 + 4 * i));
  uint32_t eax = it->second.handler(*this, args);
  // After ExitProcess there is no caller to return to, and the registers stay as they were at the
  // call.
  if (stopped_) return;
  uc_reg_write(uc_, UC_X86_REG_EAX, &eax);
  // Does the work of the ret instruction. A stdcall function with 5 arguments moves ESP by 4 + 20
  // = 24; a cdecl one only by 4, since its caller removes the arguments.
  esp += 4 + (it->second.stdcall ? 4 * it->second.argCount : 0);
  uc_reg_write(uc_, UC_X86_REG_ESP, &esp);
  uc_reg_write(uc_, UC_X86_REG_EIP, &ret);
}

// An int3 sets breakpoint_ but not stopped_, so a later Run can continue from there. Other
// interrupts end the run with an error.
void PeRunner::InterruptHook(uc_struct* uc, uint32_t number, void* self) {
  PeRunner* r = static_cast<PeRunner*>(self);
  if (number == 3) {
    r->breakpoint_ = true;
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "interrupt %u", number);
    r->result_.error = buf;
    r->stopped_ = true;
  }
  uc_emu_stop(uc);
}

// Returning true makes Unicorn retry the access, which works only once the page is mapped; false
// lets the fault stand. Only reads and writes of unmapped memory can grow the stack, so fetches
// and protection faults are turned away first.
bool PeRunner::InvalidMemoryHook(uc_struct* uc, int type, uint64_t address, int, int64_t, void* self) {
  PeRunner* r = static_cast<PeRunner*>(self);
  r->faultAddress_ = static_cast<uint32_t>(address);
  if (type != UC_MEM_READ_UNMAPPED && type != UC_MEM_WRITE_UNMAPPED) return false;
  if (r->stackGuard_ && address >= r->stackGuard_ && address < static_cast<uint64_t>(r->stackGuard_) + kPage) {
    // The guard page: committed now, the page below becomes the guard (none
    // once the reserve is used up).
    if (uc_mem_map(uc, r->stackGuard_, kPage, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) return false;
    // With a reserve base of 0x100000, a touched guard at 0x101000 moves to 0x100000; touching
    // that one leaves 0, meaning no guard is left.
    r->stackGuard_ = r->stackGuard_ >= r->stackReserveBase_ + kPage ? r->stackGuard_ - kPage : 0;
    return true;  // the access runs again
  }
  // Below the guard page, or just below a reserve that is used up (a frame
  // that moved ESP past its end).
  if (address + kStackSlack >= r->stackReserveBase_ && address < kStackTop) {
    r->stackViolation_ = true;
    // Tells two failures apart for the message in Run: the reserve is exhausted, or the program
    // jumped over the guard page while reserve was still left.
    r->stackOverflow_ = !r->stackGuard_ || address < r->stackReserveBase_;
  }
  return false;  // not mapped here: the access faults
}

uint16_t PeRunner::GetSegment(Segment s) {
  // Indexed by the enumerator's value, so the order here must match that of Segment.
  static const int map[] = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                            UC_X86_REG_FS, UC_X86_REG_GS, UC_X86_REG_SS};
  uint32_t v = 0;
  uc_reg_read(uc_, map[s], &v);
  return static_cast<uint16_t>(v);
}

void PeRunner::GetX87(int index, uint8_t out[10]) {
  // Unicorn gives the 64-bit mantissa, then the 16-bit sign and exponent:
  // the FPU's own 10-byte layout.
  uint8_t raw[16] = {};
  uc_reg_read(uc_, UC_X86_REG_ST0 + (index & 7), raw);
  std::memcpy(out, raw, 10);
}

// Unicorn keeps translated code. After bytes of the image have been changed, this makes it
// translate them again instead of running the old instructions.
void PeRunner::FlushCode() {
  if (uc_) uc_ctl_remove_cache(uc_, imageBase_, static_cast<uint64_t>(imageBase_) + imageSize_);
}

void PeRunner::FlushCode(uint32_t address, uint32_t size) {
  // The end is exclusive and computed in 64 bits, so a range that reaches the top of the address
  // space does not wrap.
  if (uc_ && size) uc_ctl_remove_cache(uc_, address, static_cast<uint64_t>(address) + size);
}

bool PeRunner::LoadFile(const std::string& path, uint32_t loadBase) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    result_ = PeRunResult();
    result_.error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Load(image, loadBase);
}

PeRunResult PeRunner::RunFile(const std::string& path, uint64_t maxInstructions) {
  if (!LoadFile(path)) return result_;
  Run(maxInstructions);
  return result_;
}

PeRunResult PeRunner::RunImage(const std::vector<uint8_t>& image, uint64_t maxInstructions) {
  if (!Load(image)) return result_;
  Run(maxInstructions);
  return result_;
}

// Order matters: headers are checked first, sections are copied into the new emulator, then
// relocations and imports are patched in emulated memory, and registers are set last. On failure
// the reason is in result_.error.
bool PeRunner::Load(const std::vector<uint8_t>& b, uint32_t loadBase) {
  result_ = PeRunResult();
  stopped_ = false;
  breakpoint_ = false;
  stubNames_.clear();
  heapNext_ = kHeapBase;
  auto fail = [&](const std::string& why) {
    result_.ok = false;
    result_.error = why;
    return false;
  };
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return fail("not an MZ image");
  uint32_t pe = Get32(b, 0x3C);
  if (Get32(b, pe) != 0x00004550) return fail("no PE signature");
  uint32_t fh = pe + 4;
  if (Get16(b, fh) != 0x14C) return fail("not an i386 image");
  uint16_t sections = Get16(b, fh + 2);
  uint16_t optSize = Get16(b, fh + 16);
  uint32_t opt = fh + 20;
  if (Get16(b, opt) != 0x10B) return fail("not a PE32 image");
  uint32_t entry = Get32(b, opt + 16);
  uint32_t preferred = Get32(b, opt + 28);
  uint32_t imageSize = AlignUp(Get32(b, opt + 56), 0x1000);
  uint32_t headerSize = Get32(b, opt + 60);
  // The clamping leaves at least one reserved page below the committed part, so there is always
  // room for a guard page. A reserve of 0x100000 with a commit of 0x1000 gives a reserve base of
  // 0x100000, committed memory from 0x1FF000 and the guard at 0x1FE000.
  uint32_t stackReserve = AlignUp(std::max<uint32_t>(Get32(b, opt + 72), 2 * kPage), kPage);
  uint32_t stackCommit = AlignUp(std::max<uint32_t>(Get32(b, opt + 76), kPage), kPage);
  stackReserve = std::min(stackReserve, kStackTop - kStackLowest);
  stackCommit = std::min(stackCommit, stackReserve - kPage);
  uint32_t importRva = Get32(b, opt + 96 + 8);
  uint32_t relocRva = Get32(b, opt + 96 + 5 * 8), relocSize = Get32(b, opt + 96 + 5 * 8 + 4);
  uint32_t base = loadBase ? loadBase : preferred;
  // Without relocations the absolute addresses in the code hold only at the preferred base.
  if (base != preferred && !relocRva) return fail("the image cannot move: it has no base relocations");
  imageBase_ = base;
  imageSize_ = imageSize;
  entry_ = base + entry;

  if (uc_) uc_close(uc_);
  uc_ = nullptr;
  if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc_) != UC_ERR_OK) return fail("uc_open failed");
  // The whole image is readable, writable and executable; the sections' own protections are not
  // applied.
  if (uc_mem_map(uc_, base, imageSize, UC_PROT_ALL) != UC_ERR_OK) return fail("cannot map the image");
  stackReserveBase_ = kStackTop - stackReserve;
  stackCommitBase_ = kStackTop - stackCommit;
  stackGuard_ = stackCommitBase_ - kPage;
  stackViolation_ = false;
  // Only the committed part is mapped. The guard page and the rest of the reserve stay unmapped so
  // that touching them reaches InvalidMemoryHook.
  uc_mem_map(uc_, kStackTop - stackCommit, stackCommit, UC_PROT_READ | UC_PROT_WRITE);
  uc_mem_map(uc_, kStubBase, kStubSize, UC_PROT_ALL);
  uc_mem_map(uc_, kHeapBase, kHeapSize, UC_PROT_READ | UC_PROT_WRITE);
  uc_mem_write(uc_, base, b.data(), std::min<size_t>(headerSize, b.size()));
  uint32_t sh = opt + optSize;
  for (uint16_t i = 0; i < sections; ++i, sh += 40) {
    uint32_t vsize = Get32(b, sh + 8), va = Get32(b, sh + 12);
    uint32_t rawSize = Get32(b, sh + 16), raw = Get32(b, sh + 20);
    // File data is padded, so no more than the virtual size is copied: raw 0x200 with virtual 0x4C
    // copies 0x4C bytes. A virtual size of 0 falls back to the raw size.
    uint32_t n = std::min(rawSize, vsize ? vsize : rawSize);
    if (raw + n > b.size() || va + n > imageSize) return fail("section outside the image");
    if (n) uc_mem_write(uc_, base + va, b.data() + raw, n);
  }
  if (base != preferred) {
    // The difference may wrap when the image moves down; 32-bit addition still gives the right
    // address. Moving from 0x400000 to 0x500000 turns a stored 0x401234 into 0x501234.
    uint32_t delta = base - preferred;
    for (uint32_t blk = relocRva; blk + 8 <= relocRva + relocSize;) {
      uint32_t page = ReadU32(base + blk), size = ReadU32(base + blk + 4);
      // A block is at least its own 8-byte header. A smaller size ends the walk, as a size of 0
      // would never advance it.
      if (size < 8) break;
      for (uint32_t e = 8; e + 2 <= size; e += 2) {
        uint16_t entryWord = 0;
        uc_mem_read(uc_, base + blk + e, &entryWord, 2);
        // The top 4 bits are the type and the low 12 the offset in the page: 0x3010 patches the
        // dword at page + 0x10. Other types, padding among them, are skipped.
        if ((entryWord >> 12) == 3) {  // IMAGE_REL_BASED_HIGHLOW
          uint32_t at = base + page + (entryWord & 0xFFF);
          WriteU32(at, ReadU32(at) + delta);
        }
      }
      blk += size;
    }
  }
  // Every stub is a HLT that the code hook intercepts before it executes.
  std::vector<uint8_t> hlt(kStubSize, 0xF4);
  hlt[kCallReturn - kStubBase] = 0xCC;
  uc_mem_write(uc_, kStubBase, hlt.data(), kStubSize);
  // Must be the first name: the entry point's return address is kStubBase, which is stub 0.
  stubNames_.push_back(kReturnStub);
  if (importRva) {
    for (uint32_t d = importRva;; d += 20) {
      uint32_t ilt = ReadU32(base + d), nameRva = ReadU32(base + d + 12), iat = ReadU32(base + d + 16);
      if (!nameRva && !iat) break;
      // Without a separate lookup table the names are read from the address table itself. That
      // works because each entry is read before its slot is overwritten.
      if (!ilt) ilt = iat;
      for (uint32_t k = 0;; ++k) {
        uint32_t e = ReadU32(base + ilt + 4 * k);
        if (!e) break;
        // An import by ordinal is named "#" and its number, so ordinal 12 needs a handler called
        // "#12". For the others, 2 skips the hint word before the name.
        std::string name = (e & 0x80000000) ? "#" + std::to_string(e & 0xFFFF) : ReadCString(base + e + 2);
        uint32_t stub = kStubBase + kStubStride * static_cast<uint32_t>(stubNames_.size());
        stubNames_.push_back(name);
        WriteU32(base + iat + 4 * k, stub);
      }
    }
  }
  uc_hook hook;
  uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&PeRunner::CodeHook), this,
              kStubBase, kStubBase + kStubSize - 1);
  uc_hook invalid;
  // A begin of 1 and an end of 0 form an empty range, which Unicorn takes as the whole address
  // space.
  uc_hook_add(uc_, &invalid, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&PeRunner::InvalidMemoryHook), this, 1,
              0);
  uc_hook intr;
  uc_hook_add(uc_, &intr, UC_HOOK_INTR, reinterpret_cast<void*>(&PeRunner::InterruptHook), this, 1, 0);
  // Leaves 64 bytes above the start, so argument reads near the top still meet mapped memory; ESP
  // starts at 0x1FFFBC.
  uint32_t esp = kStackTop - 64;
  esp -= 4;
  WriteU32(esp, kStubBase);  // the entry point returns into the return stub
  SetReg(kEsp, esp);
  SetReg(kEbp, 0);
  SetReg(kEip, entry_);
  // Windows starts a process with the x87 unit in 53-bit precision (0x027F).
  uint16_t fpcw = 0x027F;
  uc_reg_write(uc_, UC_X86_REG_FPCW, &fpcw);
  return true;
}

namespace {
int UcReg(PeRunner::Reg r) {
  // Indexed by the value of Reg, so both must keep the same order.
  static const int map[] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_EBX,
                            UC_X86_REG_ESP, UC_X86_REG_EBP, UC_X86_REG_ESI, UC_X86_REG_EDI,
                            UC_X86_REG_EIP, UC_X86_REG_EFLAGS};
  return map[r];
}
}  // namespace

uint32_t PeRunner::GetReg(Reg r) {
  uint32_t v = 0;
  uc_reg_read(uc_, UcReg(r), &v);
  return v;
}

void PeRunner::SetReg(Reg r, uint32_t value) { uc_reg_write(uc_, UcReg(r), &value); }

// Goes on from the current EIP, so it can be called again after a breakpoint or a step. With no
// image, or after the program has ended, it returns kExited at once. What the hooks recorded is
// checked before Unicorn's own error code.
PeRunner::StopReason PeRunner::Run(uint64_t maxInstructions) {
  if (!uc_ || stopped_) return StopReason::kExited;
  breakpoint_ = false;
  faultAddress_ = 0;
  stackViolation_ = false;
  stackOverflow_ = false;
  uc_err err = uc_emu_start(uc_, GetReg(kEip), 0xFFFFFFFF, 0, maxInstructions);
  if (stopped_) return result_.error.empty() ? StopReason::kExited : StopReason::kFault;
  if (breakpoint_) return StopReason::kBreakpoint;
  // With faultsResumable_ set, a fault leaves result_ and stopped_ untouched, so the caller can
  // deal with it and run on.
  if (err != UC_ERR_OK && faultsResumable_) {
    // Errors that are no memory access have no address to report. The field may still hold one
    // from a guard page that was committed earlier in this run.
    if (err != UC_ERR_READ_UNMAPPED && err != UC_ERR_WRITE_UNMAPPED && err != UC_ERR_FETCH_UNMAPPED &&
        err != UC_ERR_READ_PROT && err != UC_ERR_WRITE_PROT && err != UC_ERR_FETCH_PROT)
      faultAddress_ = 0;
    if (err == UC_ERR_FETCH_UNMAPPED || err == UC_ERR_FETCH_PROT) faultAddress_ = GetReg(kEip);
    return StopReason::kFault;
  }
  if (err != UC_ERR_OK) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "emulation error at %08X: ", GetReg(kEip));
    result_.ok = false;
    result_.error = buf + std::string(uc_strerror(err));
    if (stackViolation_) {
      if (!stackOverflow_)
        std::snprintf(buf, sizeof buf, " (access violation: stack address %08X lies below the guard page at %08X)",
                      faultAddress_, stackGuard_);
      else
        std::snprintf(buf, sizeof buf, " (stack overflow at %08X: the stack's reserve is used up)", faultAddress_);
      result_.error += buf;
    }
    stopped_ = true;
    return StopReason::kFault;
  }
  // No hook and no error ended the run, so the count was used up. For a count of 1 that is a
  // finished step, otherwise a program that did not end.
  if (maxInstructions == 1) return StopReason::kStep;
  result_.ok = false;
  result_.error = "instruction limit reached (the program did not end)";
  return StopReason::kLimit;
}

PeRunner::StopReason PeRunner::StepOne() { return Run(1); }

// Calls a function as if from outside the program and waits for it to return to the int3 at
// kCallReturn. An empty error in the result means that it returned. The registers from before the
// call are not restored, and the bottom of the committed stack is overwritten.
PeRunner::CallResult PeRunner::CallOnFreshStack(uint32_t address, const std::vector<uint32_t>& args,
                                                uint64_t maxInstructions) {
  CallResult c{};
  if (!uc_) {
    c.error = "no image loaded";
    return c;
  }
  // Undoes earlier stack growth so that each call starts with the guard in its first place. With
  // committed memory from 0x1FF000 and the guard grown down to 0x1FC000, the pages 0x1FD000 and
  // 0x1FE000 are unmapped and the guard returns to 0x1FE000.
  uint32_t lowest = stackGuard_ ? stackGuard_ + kPage : stackReserveBase_;
  for (uint32_t p = lowest; p < stackCommitBase_; p += kPage) uc_mem_unmap(uc_, p, kPage);
  stackGuard_ = stackCommitBase_ > stackReserveBase_ ? stackCommitBase_ - kPage : 0;
  c.frameBase = stackCommitBase_;
  // The return address sits right above the saved frame pointer, the
  // arguments above it.
  uint32_t esp = c.frameBase + 4;
  // With one committed page, 0x1000 - 8 bytes are free for arguments, which makes 1022 of them.
  if (esp + 4 + 4 * static_cast<uint64_t>(args.size()) > kStackTop) {
    c.error = "too many arguments for the committed stack";
    return c;
  }
  WriteU32(esp, kCallReturn);
  for (size_t i = 0; i < args.size(); ++i) WriteU32(esp + 4 + 4 * static_cast<uint32_t>(i), args[i]);
  SetReg(kEsp, esp);
  SetReg(kEip, address);
  // Run refuses to start while stopped_ is set and reads a leftover error as a fault, so both are
  // cleared; a call thus works even after the program has exited.
  stopped_ = false;
  result_.error.clear();
  bool resumable = faultsResumable_;
  faultsResumable_ = true;
  StopReason why = Run(maxInstructions);
  faultsResumable_ = resumable;
  uint32_t eip = GetReg(kEip);
  // After an int3 EIP is one past it, hence the + 1. A breakpoint elsewhere, or a call of
  // ExitProcess, counts as not having returned.
  if (why != StopReason::kBreakpoint || eip != kCallReturn + 1) {
    char buf[200];
    if (why == StopReason::kFault && stackViolation_)
      std::snprintf(buf, sizeof buf, "access violation at %08X: stack address %08X lies below the guard page at %08X "
                    "(frame pointer %08X)", eip, faultAddress_, stackGuard_, c.frameBase);
    else if (why == StopReason::kFault)
      std::snprintf(buf, sizeof buf, "fault at %08X touching %08X", eip, faultAddress_);
    else if (why == StopReason::kLimit)
      std::snprintf(buf, sizeof buf, "instruction limit reached at %08X", eip);
    else
      std::snprintf(buf, sizeof buf, "stopped at %08X", eip);
    c.error = buf;
    if (!result_.error.empty()) c.error += ": " + result_.error;
  }
  stopped_ = false;
  c.eax = GetReg(kEax);
  c.ecx = GetReg(kEcx);
  c.edx = GetReg(kEdx);
  c.ebx = GetReg(kEbx);
  // Shows who removed the arguments: a cdecl function leaves frameBase + 8, a stdcall one with two
  // arguments frameBase + 16.
  c.esp = GetReg(kEsp);
  c.ebp = GetReg(kEbp);
  c.esi = GetReg(kEsi);
  c.edi = GetReg(kEdi);
  return c;
}

}  // namespace zt
