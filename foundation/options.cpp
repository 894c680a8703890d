/*
 * Parses command arguments into one string value per option slot. Registration fills parallel
 * arrays that map a long or short name to a kind and a slot, and the two names of one option share
 * the slot. ProcessCommandArgs walks the arguments and stores copies of their values; the queries
 * go from name to slot to value. Register the options and call UseCommandArgs before
 * ProcessCommandArgs, and query after it. Names, usage lines and argv are kept as pointers, so
 * they must outlive their use here. A failed allocation ends the process.
 */
#include "foundation/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/port.h"

namespace {

void* DefaultRealloc(void* block, size_t bytes) { return std::realloc(block, bytes); }

// The tables and the value copies are allocated through this hook but released with std::free, so
// a replacement must hand out blocks that std::free accepts.
COptionParser::ReallocFn g_realloc = DefaultRealloc;

// Reallocates an array to `count` elements of T through the hookable
// allocator. Answers nullptr (leaving *array untouched) on failure.
template <typename T>
bool Resize(T*& array, int count) {
  void* p = g_realloc(array, sizeof(T) * static_cast<size_t>(count));
  if (!p) return false;
  array = static_cast<T*>(p);
  return true;
}

// A set flag is stored as this text, so flags and value options share the same slots and lookup. A
// value option given the word true therefore also reads as a set flag.
const char kTrue[] = "true";

}  // namespace

void COptionParser::SetReallocForTesting(ReallocFn fn) { g_realloc = fn ? fn : DefaultRealloc; }

COptionParser::COptionParser() { AllocTables(); }

// The value strings are copies owned by the parser. Names and usage lines belong to the caller, so
// for them just the arrays of pointers are freed.
COptionParser::~COptionParser() {
  std::free(longNames_);
  std::free(longKinds_);
  std::free(longSlots_);
  std::free(shortChars_);
  std::free(shortKinds_);
  std::free(shortSlots_);
  std::free(usage_);
  if (values_) {
    for (int i = 0; i < valuesSize_; ++i) std::free(values_[i]);
    std::free(values_);
  }
  std::free(extraArgs_);
}

void COptionParser::AllocTables() {
  // Every table keeps one spare place beyond its capacity.
  if (!Resize(longNames_, longCapacity_ + 1) || !Resize(longKinds_, longCapacity_ + 1) ||
      !Resize(longSlots_, longCapacity_ + 1) || !Resize(shortChars_, shortCapacity_ + 1) ||
      !Resize(shortKinds_, shortCapacity_ + 1) || !Resize(shortSlots_, shortCapacity_ + 1) ||
      !Resize(usage_, usageCapacity_ + 1))
    FailAlloc();
  for (int i = 0; i <= longCapacity_; ++i) {
    longNames_[i] = nullptr;
    longKinds_[i] = 0;
    longSlots_[i] = -1;
  }
  for (int i = 0; i <= shortCapacity_; ++i) {
    shortChars_[i] = '0';
    shortKinds_[i] = 0;
    shortSlots_[i] = -1;
  }
  for (int i = 0; i <= usageCapacity_; ++i) usage_[i] = nullptr;
  tablesAllocated_ = true;
}

// --- Output -----------------------------------------------------------------

void COptionParser::Print(const char* ascii) { port::WriteGbk(stdout, ascii); }

// Option names and argument text go through here, while the parser's own wording goes through
// Print.
void COptionParser::PrintSystem(const char* text) { port::WriteSystem(stdout, text); }

void COptionParser::FailAlloc() {
  Print("\nOPTIONS ERROR : Failed allocating memory\nExiting.\n");
  std::fflush(stdout);
  std::exit(kAllocFailureExitCode);
}

// For a long name or a usage line text is printed, for a short name ch; the callers pass nullptr
// or 0 for the one not used.
void COptionParser::FailGrow(GrowWhat what, const char* text, char ch) {
  Print("\nOPTIONS ERROR : Failed allocating extra memory \n");
  switch (what) {
    case kGrowLong:
      Print("While adding the option : \"");
      PrintSystem(text);
      break;
    case kGrowShort: {
      char s[2] = {ch, 0};
      Print("While adding the option: \"");
      PrintSystem(s);
      break;
    }
    case kGrowUsage:
      Print("While adding the usage/help  : \"");
      port::WriteGbk(stdout, text);
      break;
  }
  Print("\"\nExiting.\n\n");
  std::fflush(stdout);
  std::exit(kAllocFailureExitCode);
}

void COptionParser::PrintUnknown(const char* text) {
  Print("Unknown command argument option : ");
  PrintSystem(text);
  Print("\n");
}

void COptionParser::PrintUnknownChar(char ch) {
  char s[2] = {ch, 0};
  PrintUnknown(s);
}

// --- Registration -----------------------------------------------------------

void COptionParser::GrowLongNames(const char* adding) {
  int cap = longCapacity_ * 2;
  // The three arrays are read with one common index and must grow together. If a later one fails
  // after an earlier one has grown, FailGrow exits, so no mismatch is left behind.
  if (!Resize(longNames_, cap + 1) || !Resize(longKinds_, cap + 1) || !Resize(longSlots_, cap + 1))
    FailGrow(kGrowLong, adding, 0);
  // The old spare place was already set, so filling starts one past it. Growing from 4 to 8,
  // places 0 to 4 keep their contents and 5 to 8 are filled.
  for (int i = longCapacity_ + 1; i <= cap; ++i) {
    longNames_[i] = nullptr;
    longKinds_[i] = 0;
    longSlots_[i] = -1;
  }
  longCapacity_ = cap;
}

void COptionParser::GrowShortNames(char adding) {
  int cap = shortCapacity_ * 2;
  if (!Resize(shortChars_, cap + 1) || !Resize(shortKinds_, cap + 1) ||
      !Resize(shortSlots_, cap + 1))
    FailGrow(kGrowShort, nullptr, adding);
  for (int i = shortCapacity_ + 1; i <= cap; ++i) {
    shortChars_[i] = '0';
    shortKinds_[i] = 0;
    shortSlots_[i] = -1;
  }
  shortCapacity_ = cap;
}

void COptionParser::GrowUsage(const char* adding) {
  int cap = usageCapacity_ * 2;
  if (!Resize(usage_, cap + 1)) FailGrow(kGrowUsage, adding, 0);
  for (int i = usageCapacity_ + 1; i <= cap; ++i) usage_[i] = nullptr;
  usageCapacity_ = cap;
}

// The name takes the slot that the next SetOption or SetFlag will hand out, which makes it an
// alias. On a new parser, AddLongName of colour followed by SetOption of color puts both names on
// slot 0.
void COptionParser::AddLongName(const char* name, int kind) {
  if (longCount_ >= longCapacity_) GrowLongNames(name);
  longNames_[longCount_] = name;
  longKinds_[longCount_] = kind;
  longSlots_[longCount_] = slotCount_;
  ++longCount_;
}

void COptionParser::AddShortName(char ch, int kind) {
  // With POSIX options off the short name is not stored, but SetOption and SetFlag still advance
  // slotCount_, so slot numbers do not depend on this setting.
  if (!posixShortOptions_) {
    if (verbose_) {
      char s[2] = {ch, 0};
      Print("Ignoring the option character \"");
      PrintSystem(s);
      Print("\" ( POSIX options are turned off )\n");
    }
    return;
  }
  if (shortCount_ >= shortCapacity_) GrowShortNames(ch);
  shortChars_[shortCount_] = ch;
  shortKinds_[shortCount_] = kind;
  shortSlots_[shortCount_] = slotCount_;
  ++shortCount_;
}

void COptionParser::SetOption(const char* longName, char ch) {
  AddLongName(longName, kValueOption);
  AddShortName(ch, kValueOption);
  // Advancing after both names were added is what gives them the same slot.
  ++slotCount_;
}

void COptionParser::SetFlag(const char* longName, char ch) {
  AddLongName(longName, kFlag);
  AddShortName(ch, kFlag);
  ++slotCount_;
}

void COptionParser::SetFlag(char ch) {
  AddShortName(ch, kFlag);
  ++slotCount_;
}

void COptionParser::AddUsage(const char* line) {
  if (usageCount_ >= usageCapacity_) GrowUsage(line);
  usage_[usageCount_++] = line;
}

// --- Scanning ---------------------------------------------------------------

void COptionParser::UseCommandArgs(int argc, const char* const* argv) {
  argc_ = argc;
  // The array is kept, not copied: ProcessCommandArgs reads it later and GetExtraArg answers
  // pointers out of it.
  argv_ = argv;
  commandSet_ = true;
  programName_ = (argc > 0 && argv) ? argv[0] : nullptr;
  hasOptions_ = argc > 1;
}

// Values are allocated on first need, one per slot handed out so far. Slots
// registered after that extend the array, so every slot index stays inside it.
void COptionParser::EnsureValues() {
  // This return also covers a parser without slots, so Resize is not asked for zero bytes, which
  // realloc may answer with null.
  if (slotCount_ <= valuesSize_) return;
  if (!Resize(values_, slotCount_)) FailAlloc();
  for (int i = valuesSize_; i < slotCount_; ++i) values_[i] = nullptr;
  valuesSize_ = slotCount_;
}

// A repeated option replaces its earlier value, so the last one on the command line wins. The copy
// is made before the old value is freed, so text may even point into the value being replaced. A
// slot outside the array is ignored.
void COptionParser::StoreValue(int slot, const char* text) {
  if (slot < 0 || slot >= valuesSize_) return;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(g_realloc(nullptr, n));
  if (!copy) FailAlloc();
  std::memcpy(copy, text, n);
  std::free(values_[slot]);
  values_[slot] = copy;
}

void COptionParser::SetFlagSlot(int slot) { StoreValue(slot, kTrue); }

int COptionParser::FindLong(const char* name) const {
  for (int i = 0; i < longCount_; ++i)
    if (longNames_[i] && std::strcmp(longNames_[i], name) == 0) return i;
  return -1;
}

int COptionParser::FindShort(char ch) const {
  for (int i = 0; i < shortCount_; ++i)
    if (shortChars_[i] == ch) return i;
  return -1;
}

// Handles the text after the long prefix. Answers the value slot when the
// value is the next argument, otherwise -1.
int COptionParser::ProcessLongOption(const char* text) {
  const char* eq = std::strchr(text, kEquals);
  if (eq && eq > text) {
    size_t nameLen = static_cast<size_t>(eq - text);
    int place = -1;
    for (int i = 0; i < longCount_; ++i) {
      const char* n = longNames_[i];
      // The name in text ends at the separator, not at a NUL, so FindLong cannot be used.
      // Comparing lengths first keeps a registered size from matching siz or sizes.
      if (n && std::strlen(n) == nameLen && std::strncmp(n, text, nameLen) == 0) {
        place = i;
        break;
      }
    }
    if (place >= 0 && longKinds_[place] == kValueOption) {
      // The value starts after the first kEquals, so later ones stay part of it, and nothing after
      // it stores an empty string.
      StoreValue(longSlots_[place], eq + 1);
    } else {
      if (place >= 0 && longKinds_[place] == kFlag) SetFlagSlot(longSlots_[place]);
      if (verbose_) PrintUnknown(text);
    }
    return -1;
  }
  int place = FindLong(text);
  if (place < 0) {
    if (verbose_) PrintUnknown(text);
    return -1;
  }
  if (longKinds_[place] == kValueOption) return longSlots_[place];
  if (longKinds_[place] == kFlag) SetFlagSlot(longSlots_[place]);
  return -1;
}

// Handles a cluster of option characters (the text after '-'). Answers the
// value option's character when its value is the next argument, else '0'.
char COptionParser::ProcessShortCluster(const char* text) {
  // Flags may stand before a value option, which takes the rest of the cluster. With v a flag and
  // o a value option, vo5 sets v and stores 5 for o, while vo sets v and answers o so that the
  // caller takes the next argument.
  for (const char* p = text; *p; ++p) {
    int place = FindShort(*p);
    if (place < 0) {
      if (verbose_) PrintUnknownChar(*p);
      continue;
    }
    if (shortKinds_[place] == kFlag) {
      SetFlagSlot(shortSlots_[place]);
      continue;
    }
    if (shortKinds_[place] != kValueOption) continue;
    if (p[1] == '\0') return *p;
    const char* value = p + 1;
    while (*value == kBlank || *value == kEquals) ++value;
    StoreValue(shortSlots_[place], value);
    return '0';
  }
  if (verbose_) PrintUnknown(text);
  return '0';
}

void COptionParser::ProcessCommandArgs() {
  EnsureValues();
  if (slotCount_ == 0 || !commandSet_ || !argv_) return;
  // Fewer than argc_ arguments can be extra ones, so with this default none is dropped for lack of
  // room.
  if (extraMax_ == 0) extraMax_ = argc_;
  // The added place keeps the request above zero bytes even when argc_ is 0.
  if (!Resize(extraArgs_, extraMax_ + 1)) FailAlloc();
  extraCount_ = 0;

  for (int i = 1; i < argc_; ++i) {
    const char* arg = argv_[i];
    if (!arg) continue;
    // The doubled prefix must be tested first; otherwise the single-prefix branches would take
    // these arguments too.
    if (arg[0] == kOptionPrefix && arg[1] == kOptionPrefix) {
      int slot = ProcessLongOption(arg + 2);
      // The next argument is taken as the value whatever it looks like, even when it starts with
      // the prefix, and the loop then steps past it. When the option is the last argument nothing
      // is stored; a null entry is stored as an empty string.
      if (slot >= 0 && i + 1 < argc_) StoreValue(slot, argv_[++i] ? argv_[i] : "");
    } else if (arg[0] == kOptionPrefix && posixShortOptions_) {
      char ch = ProcessShortCluster(arg + 1);
      if (ch != '0' && i + 1 < argc_) {
        int place = FindShort(ch);
        ++i;
        if (place >= 0) StoreValue(shortSlots_[place], argv_[i] ? argv_[i] : "");
      }
    } else if (arg[0] == kOptionPrefix) {
      // With POSIX options off, a single prefix introduces a long name instead of a cluster.
      int slot = ProcessLongOption(arg + 1);
      if (slot >= 0 && i + 1 < argc_) StoreValue(slot, argv_[++i] ? argv_[i] : "");
    } else {
      if (extraCount_ < extraMax_) {
        // The index is kept, not the text, so after UseCommandArgs with another argv the arguments
        // must be processed again before GetExtraArg is used.
        extraArgs_[extraCount_++] = i;
      } else if (verbose_) {
        Print("Ignoring extra argument: ");
        PrintSystem(arg);
        Print("\n");
      }
      if (verbose_) PrintUnknown(arg);
      if (printUsageOnErrors_) PrintUsage();
    }
  }
}

const char* COptionParser::GetExtraArg(int i) const {
  if (i < 0 || i >= extraCount_ || !argv_) return nullptr;
  return argv_[extraArgs_[i]];
}

// --- Queries ----------------------------------------------------------------

// A name registered by AddLongName/AddShortName alone points at the slot the
// next SetOption/SetFlag hands out, which has no value yet.
const char* COptionParser::ValueAt(int slot) const {
  if (!values_ || slot < 0 || slot >= valuesSize_) return nullptr;
  return values_[slot];
}

const char* COptionParser::GetValue(const char* longName) {
  EnsureValues();
  if (!longName) return nullptr;
  int place = FindLong(longName);
  return place < 0 ? nullptr : ValueAt(longSlots_[place]);
}

const char* COptionParser::GetValueByChar(char ch) {
  EnsureValues();
  int place = FindShort(ch);
  return place < 0 ? nullptr : ValueAt(shortSlots_[place]);
}

bool COptionParser::GetFlag(const char* longName) {
  const char* v = GetValue(longName);
  return v && std::strcmp(v, kTrue) == 0;
}

bool COptionParser::GetFlagByChar(char ch) {
  const char* v = GetValueByChar(ch);
  return v && std::strcmp(v, kTrue) == 0;
}

void COptionParser::PrintUsage() {
  // ProcessCommandArgs may ask for the usage text at several extra arguments; clearing
  // usagePending_ keeps it from being printed more than once.
  if (!usagePending_) return;
  usagePending_ = false;
  Print("\n");
  for (int i = 0; i < usageCount_; ++i) {
    if (usage_[i]) port::WriteGbk(stdout, usage_[i]);
    Print("\n");
  }
  Print("\n");
}
