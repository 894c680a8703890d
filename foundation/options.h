// Command-line option parser shared by the console tools.
//
// A program registers each option under a long name ("--name") and a short
// character ("-c"), as a value option or a flag; a long name and a character
// registered together share one value slot. It adds its usage lines, hands
// over argc/argv, lets the parser scan them once with ProcessCommandArgs and
// then asks for values and flags by long name or by character.
//
// Long names and usage lines are held by pointer (not copied): the caller's
// strings must outlive the parser. Values are the parser's own copies.
//
// The parser's own texts are ASCII and go to standard output. When memory
// runs out while the tables are built or grown, the parser prints a message
// and ends the process with kAllocFailureExitCode.
#pragma once

#include <cstddef>

class COptionParser {
 public:
  // Option kinds.
  enum { kValueOption = 1, kFlag = 4 };
  // Exit code of the process when the parser runs out of memory.
  static const int kAllocFailureExitCode = -1;

  COptionParser();
  ~COptionParser();
  COptionParser(const COptionParser&) = delete;
  COptionParser& operator=(const COptionParser&) = delete;

  // Registration. Each call hands out one new value slot.
  void SetOption(const char* longName, char ch);
  void SetFlag(const char* longName, char ch);
  void SetFlag(char ch);
  // The long-name and character halves of the calls above: they register
  // under the current value slot without handing out a new one.
  void AddLongName(const char* name, int kind);
  void AddShortName(char ch, int kind);
  void AddUsage(const char* line);

  // Switches (defaults: POSIX short options on, verbose off, usage on
  // errors off).
  void SetPosixShortOptions(bool on) { posixShortOptions_ = on; }
  void SetVerbose(bool on) { verbose_ = on; }
  void SetPrintUsageOnErrors(bool on) { printUsageOnErrors_ = on; }

  void UseCommandArgs(int argc, const char* const* argv);
  // Scans argv[1..] once; later occurrences of an option replace earlier ones.
  void ProcessCommandArgs();

  // The stored value text, or nullptr when the option was not given.
  const char* GetValue(const char* longName);
  const char* GetValueByChar(char ch);
  // True when the flag was given (its slot holds "true").
  bool GetFlag(const char* longName);
  bool GetFlagByChar(char ch);

  // Prints a line end, every usage line with a line end, and a line end;
  // only the first call prints.
  void PrintUsage();

  // Number of command-line words seen (argc, program name included).
  int GetArgCount() const { return argc_; }
  bool HasOptions() const { return hasOptions_; }
  const char* GetProgramName() const { return programName_; }
  // Words that are not options, in command-line order.
  int GetExtraArgCount() const { return extraCount_; }
  const char* GetExtraArg(int i) const;

  // Table capacities (grow by doubling when full).
  int GetLongNameCapacity() const { return longCapacity_; }
  int GetShortNameCapacity() const { return shortCapacity_; }
  int GetUsageCapacity() const { return usageCapacity_; }

  // Test seam: the allocator behind every table (realloc semantics).
  // nullptr restores the C runtime's realloc.
  typedef void* (*ReallocFn)(void* block, size_t bytes);
  static void SetReallocForTesting(ReallocFn fn);

 private:
  enum GrowWhat { kGrowLong, kGrowShort, kGrowUsage };

  void AllocTables();
  void GrowLongNames(const char* adding);
  void GrowShortNames(char adding);
  void GrowUsage(const char* adding);
  [[noreturn]] void FailGrow(GrowWhat what, const char* text, char ch);
  [[noreturn]] void FailAlloc();
  void EnsureValues();
  int FindLong(const char* name) const;   // place in the long-name table, -1
  int FindShort(char ch) const;           // place in the character table, -1
  int ProcessLongOption(const char* text);
  char ProcessShortCluster(const char* text);
  void StoreValue(int slot, const char* text);
  const char* ValueAt(int slot) const;  // nullptr for a slot without a value
  void SetFlagSlot(int slot);
  void PrintUnknown(const char* text);
  void PrintUnknownChar(char ch);
  void Print(const char* ascii);
  void PrintSystem(const char* text);

  int argc_ = 0;
  const char* const* argv_ = nullptr;
  const char* programName_ = nullptr;

  int* extraArgs_ = nullptr;
  int extraCount_ = 0;
  int extraMax_ = 0;

  int longCapacity_ = 10;
  const char** longNames_ = nullptr;
  int* longKinds_ = nullptr;
  int* longSlots_ = nullptr;
  int longCount_ = 0;

  int shortCapacity_ = 10;
  char* shortChars_ = nullptr;
  int* shortKinds_ = nullptr;
  int* shortSlots_ = nullptr;
  int shortCount_ = 0;

  char** values_ = nullptr;
  int valuesSize_ = 0;   // slots the values array has room for
  int slotCount_ = 0;    // slots handed out

  const char** usage_ = nullptr;
  int usageCapacity_ = 3;
  int usageCount_ = 0;

  bool commandSet_ = false;
  bool tablesAllocated_ = false;
  bool posixShortOptions_ = true;
  bool verbose_ = false;
  bool usagePending_ = true;
  bool hasOptions_ = false;
  bool printUsageOnErrors_ = false;

  static const char kOptionPrefix = '-';
  static const char kEquals = '=';
  static const char kBlank = ' ';
};
