// Test harness: runs a linked 32-bit Windows program's code in-process under
// the Unicorn CPU emulator. The image is mapped at its preferred base, its
// imports are bound to small handlers written here, and the run ends at
// ExitProcess, at a return from the entry point, or at an instruction limit.
// The stack grows as on Windows, one guard page at a time: code that moves
// ESP down past a page and touches memory further below before the pages
// between ends with an access violation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct uc_struct;

namespace zt {

struct PeRunResult {
  bool ok = false;          // the program ended by ExitProcess or by returning
  std::string error;        // why it did not
  uint32_t exitCode = 0;
  std::string output;       // bytes written to standard output / error
  std::vector<std::string> messageBoxes;  // "caption|text" of every MessageBox
};

// The public symbols of a linker map (lld-link's /MAP): decorated name to
// address.
std::map<std::string, uint32_t> ReadLinkMapSymbols(const std::string& mapText);

class PeRunner {
 public:
  // A handler gets the stack arguments and answers EAX.
  using Handler = std::function<uint32_t(PeRunner&, const std::vector<uint32_t>& args)>;

  PeRunner();
  ~PeRunner();
  PeRunner(const PeRunner&) = delete;
  PeRunner& operator=(const PeRunner&) = delete;

  // Adds or replaces an import handler; stdcall handlers remove their
  // arguments, cdecl ones (variadic functions) leave them to the caller.
  void AddImport(const std::string& name, int argCount, bool stdcall, Handler handler);

  // Convenience: load and run to the end.
  PeRunResult RunFile(const std::string& path, uint64_t maxInstructions = 50'000'000);
  PeRunResult RunImage(const std::vector<uint8_t>& image, uint64_t maxInstructions = 50'000'000);

  // Step by step use (the debugger's tests): load, then run or step.
  // loadBase 0 maps the image at its preferred base; another base applies
  // the image's base relocations.
  bool LoadFile(const std::string& path, uint32_t loadBase = 0);
  bool Load(const std::vector<uint8_t>& image, uint32_t loadBase = 0);
  enum class StopReason { kExited, kBreakpoint, kStep, kLimit, kFault };
  // Runs from the current EIP until the program ends, executes an int3
  // (EIP is then just after it), or maxInstructions have run.
  StopReason Run(uint64_t maxInstructions = 50'000'000);
  StopReason StepOne();
  enum Reg { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi, kEip, kEflags };
  uint32_t GetReg(Reg r);
  void SetReg(Reg r, uint32_t value);
  // Segment registers (CS, DS, ES, FS, GS, SS) and the x87 registers in
  // stack order (ST0 first), 10 bytes each as the FPU saves them.
  enum Segment { kCs, kDs, kEs, kFs, kGs, kSs };
  uint16_t GetSegment(Segment s);
  void GetX87(int index, uint8_t out[10]);
  // Faults: by default a fault ends the run with an error. With resumable
  // faults, Run answers kFault, faultAddress() tells the address touched
  // (EIP stays on the faulting instruction) and the program can be run again.
  void SetFaultsResumable(bool resumable) { faultsResumable_ = resumable; }
  uint32_t faultAddress() const { return faultAddress_; }
  // Calls the function at `address` with the arguments pushed as a stdcall
  // or C caller pushes them, on the stack as the thread had it at the load
  // (the pages committed since are given back and the guard page lies again
  // right under the first commit), placed so that the function's frame
  // pointer after `push ebp / mov ebp, esp` is exactly the lowest committed
  // page's start: the worst place for code that skips the guard page. The
  // function returns into an int3 outside the image. Faults do not end the
  // program: the next call starts afresh.
  struct CallResult {
    std::string error;    // "" when the function returned
    uint32_t frameBase;   // the frame pointer the function sets up
    uint32_t eax, ecx, edx, ebx, esp, ebp, esi, edi;  // at the return
  };
  CallResult CallOnFreshStack(uint32_t address, const std::vector<uint32_t>& args,
                              uint64_t maxInstructions = 10'000'000);

  // Drops translated code after the program's code was patched: all of
  // the image's, or what covers the bytes of a range (a cost that follows
  // the range, not the image).
  void FlushCode();
  void FlushCode(uint32_t address, uint32_t size);
  bool exited() const { return stopped_; }
  uint32_t imageBase() const { return imageBase_; }
  uint32_t imageSize() const { return imageSize_; }
  uint32_t entryPoint() const { return entry_; }

  // Memory access for handlers.
  uint32_t ReadU32(uint32_t address);
  std::string ReadBytes(uint32_t address, uint32_t count);
  std::string ReadCString(uint32_t address);
  std::u16string ReadWString(uint32_t address);
  void WriteBytes(uint32_t address, const void* data, uint32_t count);
  void WriteU32(uint32_t address, uint32_t value);
  uint32_t HeapAlloc(uint32_t size);
  void Stop(uint32_t exitCode);
  // Formats a printf-style text (%d %i %u %x %X %c %s %%, flags and width).
  std::string Format(uint32_t formatAddress, const std::vector<uint32_t>& args, size_t firstArg);

  PeRunResult& result() { return result_; }

 private:
  struct Import {
    int argCount;
    bool stdcall;
    Handler handler;
  };
  static void CodeHook(uc_struct* uc, uint64_t address, uint32_t size, void* self);
  static void InterruptHook(uc_struct* uc, uint32_t number, void* self);
  static bool InvalidMemoryHook(uc_struct* uc, int type, uint64_t address, int size, int64_t value, void* self);
  void OnStub(uint64_t address);
  void AddDefaultImports();

  uc_struct* uc_ = nullptr;
  std::map<std::string, Import> imports_;
  std::vector<std::string> stubNames_;
  uint32_t heapNext_ = 0;
  bool stopped_ = false;
  bool breakpoint_ = false;
  uint32_t imageBase_ = 0;
  uint32_t imageSize_ = 0;
  uint32_t entry_ = 0;
  bool faultsResumable_ = false;
  uint32_t faultAddress_ = 0;
  // The stack: its reserve's lowest address, the guard page (0 once the
  // reserve is used up), and whether the last fault was a touch below it.
  uint32_t stackReserveBase_ = 0;
  uint32_t stackCommitBase_ = 0;  // the lowest page committed at the load
  uint32_t stackGuard_ = 0;
  bool stackViolation_ = false;
  bool stackOverflow_ = false;
  PeRunResult result_;
};

}  // namespace zt
