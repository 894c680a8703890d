/*
 * Replays a debug session from text, and records a live one as such text. Load turns the lines
 * into steps, each an event with the registers and memory that come with it; Start applies step 0,
 * and each successful WaitEvent applies and delivers the next one, which ContinueEvent must answer
 * before another comes. The recorder forwards calls to the target it wraps and adds lines as
 * events arrive. Both sides share the header, the register table and the hex helpers, so a change
 * of format must be made for reading and writing together.
 */
#include "ide/debugger/scripttarget.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

namespace zdbg {
namespace {

// Load demands this as the first line that is neither blank nor a comment.
const char kHeader[] = "zdbg-script 1";
// The recorder's unit of comparison: one changed byte writes its whole piece again, and one
// unreadable byte drops the piece.
constexpr uint32_t kChunk = 64;

// Eight digits fill 32 bits, so longer text is refused before the cast could cut it. On failure v
// keeps its old value.
bool ParseHex(const std::string& s, uint32_t& v) {
  if (s.empty() || s.size() > 8) return false;
  char* end = nullptr;
  unsigned long x = std::strtoul(s.c_str(), &end, 16);
  if (*end) return false;
  v = static_cast<uint32_t>(x);
  return true;
}

// Two digits make a byte: "0A1F" gives 0A, 1F. Empty text succeeds with no bytes; after a failure
// out may hold the bytes before the bad pair.
bool ParseBytes(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    uint32_t b = 0;
    if (!ParseHex(s.substr(i, 2), b)) return false;
    out.push_back(static_cast<uint8_t>(b));
  }
  return true;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

std::string Hex32(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// key=value words after the first n words.
std::map<std::string, std::string> Keys(std::istringstream& in) {
  // A word without "=" is dropped and a repeated key keeps its last value. Callers see the keys
  // sorted by name, not in the order of the line.
  std::map<std::string, std::string> keys;
  std::string w;
  while (in >> w) {
    size_t eq = w.find('=');
    if (eq != std::string::npos) keys[w.substr(0, eq)] = w.substr(eq + 1);
  }
  return keys;
}

struct RegField {
  const char* name;
  size_t offset;
  int width;  // 4 or 2
};
// Drives both FormatRegisters and ParseRegisters, so an entry added here is written and read
// alike.
const RegField kRegFields[] = {
    {"eax", offsetof(CRegisterSet, eax), 4}, {"ecx", offsetof(CRegisterSet, ecx), 4},
    {"edx", offsetof(CRegisterSet, edx), 4}, {"ebx", offsetof(CRegisterSet, ebx), 4},
    {"esi", offsetof(CRegisterSet, esi), 4}, {"edi", offsetof(CRegisterSet, edi), 4},
    {"esp", offsetof(CRegisterSet, esp), 4}, {"ebp", offsetof(CRegisterSet, ebp), 4},
    {"eip", offsetof(CRegisterSet, eip), 4}, {"efl", offsetof(CRegisterSet, eflags), 4},
    {"cs", offsetof(CRegisterSet, cs), 2},   {"ds", offsetof(CRegisterSet, ds), 2},
    {"es", offsetof(CRegisterSet, es), 2},   {"fs", offsetof(CRegisterSet, fs), 2},
    {"gs", offsetof(CRegisterSet, gs), 2},   {"ss", offsetof(CRegisterSet, ss), 2},
};

}  // namespace

std::string FormatRegisters(const CRegisterSet& r) {
  std::string s;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&r);
  for (const RegField& f : kRegFields) {
    uint32_t v = 0;
    if (f.width == 4) {
      std::memcpy(&v, base + f.offset, 4);
    } else {
      uint16_t h;
      std::memcpy(&h, base + f.offset, 2);
      // Segment registers are widened to eight digits like the rest: 002B is written as 0000002B,
      // and the parser keeps the low 16 bits.
      v = h;
    }
    s += std::string(s.empty() ? "" : " ") + f.name + "=" + Hex32(v);
  }
  for (int i = 0; i < 8; ++i) s += " st" + std::to_string(i) + "=" + Hex(r.st[i], 10);
  return s;
}

// Changes just the registers that the text names, so a caller can lay a partial line over an
// existing set. A failure may leave some of them already changed.
bool ParseRegisters(const std::string& text, CRegisterSet& r) {
  std::istringstream in(text);
  auto keys = Keys(in);
  uint8_t* base = reinterpret_cast<uint8_t*>(&r);
  for (const auto& kv : keys) {
    bool known = false;
    for (const RegField& f : kRegFields) {
      if (kv.first != f.name) continue;
      uint32_t v = 0;
      if (!ParseHex(kv.second, v)) return false;
      if (f.width == 4) {
        std::memcpy(base + f.offset, &v, 4);
      } else {
        uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(base + f.offset, &h, 2);
      }
      known = true;
    }
    // The last character is the index: "st3" fills r.st[3], while "st8" falls through as unknown
    // and fails the line.
    if (!known && kv.first.size() == 3 && kv.first.compare(0, 2, "st") == 0 && kv.first[2] >= '0' &&
        kv.first[2] <= '7') {
      std::vector<uint8_t> b;
      if (!ParseBytes(kv.second, b) || b.size() != 10) return false;
      std::memcpy(r.st[kv.first[2] - '0'], b.data(), 10);
      known = true;
    }
    if (!known) return false;
  }
  return true;
}

bool ScriptTarget::Load(const std::string& text, std::string* error) {
  // Step 0 exists from the start, so steps_.back() is valid for regs and mem lines that come
  // before any event.
  steps_.assign(1, Step());
  next_ = 1;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "script line " + std::to_string(number) + ": " + why;
    return false;
  };
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the CR of a CRLF line end, which would make the header comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      if (line != kHeader) return fail("not a debugger script");
      header = true;
      continue;
    }
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "event") {
      Step s;
      if (!(words >> s.event.code) || s.event.code == 0) return fail("event code expected");
      auto keys = Keys(words);
      for (const auto& kv : keys) {
        uint32_t v = 0;
        const std::string& k = kv.first;
        if (k == "thread" || k == "first" || k == "queued") {
          char* end = nullptr;
          unsigned long x = std::strtoul(kv.second.c_str(), &end, 10);
          // An empty value also leaves *end at zero, hence the separate test.
          if (*end || kv.second.empty()) return fail("bad number " + kv.second);
          if (k == "thread") s.event.threadId = static_cast<uint32_t>(x);
          else if (k == "queued") s.queued = x != 0;
          else s.event.firstChance = x != 0;
          continue;
        }
        if (k == "text") {
          // Hex keeps blanks and line breaks in the text from splitting the line: "4869" becomes
          // "Hi".
          std::vector<uint8_t> b;
          if (!ParseBytes(kv.second, b)) return fail("bad text");
          s.event.text.assign(b.begin(), b.end());
          continue;
        }
        if (!ParseHex(kv.second, v)) return fail("bad number " + kv.second);
        if (k == "exception") s.event.exceptionCode = v;
        else if (k == "address") s.event.exceptionAddress = v;
        else if (k == "fault") s.event.faultAddress = v;
        else if (k == "base") s.event.imageBase = v;
        else if (k == "exit") s.event.exitCode = v;
        else return fail("unknown key " + k);
      }
      s.event.processId = 1;
      // The thread id doubles as the handle, which lets contexts_ and suspends_ be looked up by
      // either.
      s.event.thread = s.event.threadId;
      if (s.event.code == EXCEPTION_DEBUG_EVENT && s.event.exceptionCode == 0) return fail("exception code expected");
      steps_.push_back(std::move(s));
    } else if (verb == "regs") {
      uint32_t tid = 0;
      if (!(words >> tid)) return fail("thread id expected");
      std::string rest;
      std::getline(words, rest);
      CRegisterSet r;
      // A second regs line for the same thread in one step adds to the first. Otherwise the set
      // starts from a default CRegisterSet, not from the thread's registers of an earlier step.
      auto it = steps_.back().regs.find(tid);
      if (it != steps_.back().regs.end()) r = it->second;
      if (!ParseRegisters(rest, r)) return fail("bad registers");
      steps_.back().regs[tid] = r;
    } else if (verb == "mem") {
      std::string a, b;
      uint32_t address = 0;
      std::vector<uint8_t> bytes;
      if (!(words >> a >> b) || !ParseHex(a, address) || !ParseBytes(b, bytes)) return fail("bad memory line");
      // Computed in 64 bits: at FFFFFFF0 there is room for 16 bytes, and a longer line would wrap
      // round to address 0.
      if (bytes.size() > 0x100000000ull - address) return fail("memory past the address space");
      steps_.back().mem.emplace_back(address, std::move(bytes));
    } else if (verb == "readonly") {
      std::string a, b;
      uint32_t address = 0, size = 0;
      if (!(words >> a >> b) || !ParseHex(a, address) || !ParseHex(b, size)) return fail("bad readonly line");
      // Kept outside the steps: the range holds for the whole run, wherever its line stands.
      readonly_.emplace_back(address, size);
    } else {
      return fail("unknown line " + verb);
    }
  }
  if (!header) return fail("empty script");
  return true;
}

// Registers replace the thread's whole set, including what SetContext stored. Memory is laid over
// what is there, later lines winning, and bytes that the step does not name stay.
void ScriptTarget::Apply(const Step& step) {
  for (const auto& r : step.regs) contexts_[r.first] = r.second;
  for (const auto& m : step.mem)
    for (size_t i = 0; i < m.second.size(); ++i) memory_[m.first + static_cast<uint32_t>(i)] = m.second[i];
}

bool ScriptTarget::Start(const std::u16string&, std::string* error) {
  // The list is empty until Load has been called.
  if (steps_.empty()) {
    if (error) *error = "no script loaded";
    return false;
  }
  started_ = true;
  Apply(steps_[0]);
  return true;
}

bool ScriptTarget::WaitEvent(DebugEvent& event, uint32_t) {
  // Answers at once, without using the timeout. An event that has not been continued blocks the
  // next one.
  if (!started_ || exited_ || awaitingContinue_ || next_ >= steps_.size()) return false;
  const Step& s = steps_[next_];
  auto it = suspends_.find(s.event.threadId);
  // A thread that is suspended makes no event, unless the event had already
  // happened (queued=1: two threads stopping at once).
  if (it != suspends_.end() && it->second > 0 && !s.queued) return false;
  // State goes in before the event is handed out, so the debugger reads registers and memory as
  // they were at that event.
  Apply(s);
  event = s.event;
  ++next_;
  awaitingContinue_ = true;
  return true;
}

bool ScriptTarget::ContinueEvent(const DebugEvent& event, uint32_t status) {
  // One answer per delivered event; a second call is refused and adds no status.
  if (!awaitingContinue_) return false;
  awaitingContinue_ = false;
  statuses_.push_back(status);
  // The exit takes effect when the event is continued; until then GetExitCode still reports the
  // process as active.
  if (event.code == EXIT_PROCESS_DEBUG_EVENT) {
    exited_ = true;
    exitCode_ = event.exitCode;
  }
  return true;
}

bool ScriptTarget::ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  uint8_t* b = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < size; ++i) {
    auto it = memory_.find(address + i);
    // One missing byte fails the whole read with *done at 0, though the buffer may already hold
    // the bytes before it.
    if (it == memory_.end()) return false;
    b[i] = it->second;
  }
  *done = size;
  return true;
}

bool ScriptTarget::WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  // All bytes are checked before the first is stored, so a refused write changes nothing and
  // creates no new memory.
  for (uint32_t i = 0; i < size; ++i)
    if (!memory_.count(address + i)) return false;
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < size; ++i) memory_[address + i] = b[i];
  *done = size;
  return true;
}

bool ScriptTarget::ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) {
  // Overlap of half-open ranges: with 1000 and size 100 (hex) listed, a request for 10FF is
  // refused and one for 1100 passes. WriteMemory does not consult this list.
  for (const auto& r : readonly_)
    if (address < r.first + r.second && r.first < address + size) return false;
  *old = protection;
  return true;
}

bool ScriptTarget::GetContext(ThreadHandle thread, CRegisterSet& regs) {
  auto it = contexts_.find(static_cast<uint32_t>(thread));
  // Fails until a regs line for the thread has been applied.
  if (it == contexts_.end()) return false;
  regs = it->second;
  return true;
}

bool ScriptTarget::SetContext(ThreadHandle thread, const CRegisterSet& regs) {
  auto it = contexts_.find(static_cast<uint32_t>(thread));
  if (it == contexts_.end()) return false;
  it->second = regs;
  return true;
}

// Answers the count before the call, as Windows does; a thread not seen before starts at 0.
int32_t ScriptTarget::SuspendThread(ThreadHandle thread) { return suspends_[static_cast<uint32_t>(thread)]++; }

int32_t ScriptTarget::ResumeThread(ThreadHandle thread) {
  int32_t& c = suspends_[static_cast<uint32_t>(thread)];
  int32_t previous = c;
  // The count stops at 0, so surplus resumes cannot offset a later suspend.
  if (c > 0) --c;
  return previous;
}

int32_t ScriptTarget::suspendCount(uint32_t threadId) const {
  auto it = suspends_.find(threadId);
  return it == suspends_.end() ? 0 : it->second;
}

bool ScriptTarget::GetExitCode(uint32_t* code) {
  *code = exited_ ? exitCode_ : kStillActive;
  return started_;
}

bool ScriptTarget::Terminate(uint32_t exitCode) {
  // Takes effect at once: WaitEvent delivers nothing more, even if steps are left.
  exited_ = true;
  exitCode_ = exitCode;
  return true;
}

RecordingTarget::RecordingTarget(IDebugTarget* inner, uint32_t imageSize) : inner_(inner), imageSize_(imageSize) {
  out_ = std::string(kHeader) + "\n";
}

bool RecordingTarget::Start(const std::u16string& program, std::string* error) {
  return inner_->Start(program, error);
}

void RecordingTarget::RecordRange(uint32_t from, uint32_t to) {
  std::vector<uint8_t> buf(kChunk);
  // The second test ends the loop when the address wraps: FFFFFFC0 plus 64 is 0, which is below
  // from.
  for (uint32_t a = from; a < to && a >= from; a += kChunk) {
    // The last piece may be short: 1000 to 1050 (hex) gives 64 bytes, then 16.
    uint32_t n = to - a < kChunk ? to - a : kChunk;
    uint32_t done = 0;
    if (!inner_->ReadMemory(a, buf.data(), n, &done) || done != n) continue;
    bool same = true;
    for (uint32_t i = 0; i < n && same; ++i) {
      auto it = shadow_.find(a + i);
      // A byte not recorded before counts as changed, so the first pass writes every readable
      // piece.
      same = it != shadow_.end() && it->second == buf[i];
    }
    if (same) continue;
    for (uint32_t i = 0; i < n; ++i) shadow_[a + i] = buf[i];
    out_ += "mem " + Hex32(a) + " " + Hex(buf.data(), n) + "\n";
  }
}

bool RecordingTarget::WaitEvent(DebugEvent& e, uint32_t timeoutMs) {
  if (!inner_->WaitEvent(e, timeoutMs)) return false;
  // Kept by thread id, so that the registers can be fetched at the thread's later events.
  if (e.code == CREATE_PROCESS_DEBUG_EVENT || e.code == CREATE_THREAD_DEBUG_EVENT) handles_[e.threadId] = e.thread;
  if (e.code == CREATE_PROCESS_DEBUG_EVENT) imageBase_ = e.imageBase;
  out_ += "event " + std::to_string(e.code) + " thread=" + std::to_string(e.threadId);
  if (e.code == EXCEPTION_DEBUG_EVENT) {
    out_ += " exception=" + Hex32(e.exceptionCode) + " address=" + Hex32(e.exceptionAddress) +
            " first=" + (e.firstChance ? "1" : "0");
    if (e.faultAddress) out_ += " fault=" + Hex32(e.faultAddress);
  }
  if (e.code == CREATE_PROCESS_DEBUG_EVENT) out_ += " base=" + Hex32(e.imageBase);
  if (e.code == EXIT_PROCESS_DEBUG_EVENT || e.code == EXIT_THREAD_DEBUG_EVENT) out_ += " exit=" + Hex32(e.exitCode);
  if (e.code == OUTPUT_DEBUG_STRING_EVENT && !e.text.empty())
    out_ += " text=" + Hex(reinterpret_cast<const uint8_t*>(e.text.data()), e.text.size());
  out_ += "\n";
  auto h = handles_.find(e.threadId);
  CRegisterSet regs;
  if (h != handles_.end() && e.code != EXIT_PROCESS_DEBUG_EVENT && inner_->GetContext(h->second, regs)) {
    out_ += "regs " + std::to_string(e.threadId) + " " + FormatRegisters(regs) + "\n";
    // A new entry is 0, so the thread's first recorded ESP becomes its top. It only grows, which
    // keeps outer frames in the range as the stack gets deeper.
    uint32_t& top = stackTop_[e.threadId];
    if (regs.esp > top) top = regs.esp;
    // From one page below ESP's page up to the page end past the top: ESP and top at 0012FF40 give
    // 0012E000 to 00130000.
    uint32_t low = (regs.esp & ~0xFFFu) - 0x1000;
    uint32_t high = (top + 0x40 + 0xFFF) & ~0xFFFu;
    // Drops a range whose ends wrapped round, and one above 1 MB, as when ESP has moved to a
    // distant stack.
    if (low < high && high - low <= 0x100000) RecordRange(low, high);
    // The base is set above, so the process-creation event already records the image if its
    // registers can be read.
    if (imageBase_) RecordRange(imageBase_, imageBase_ + imageSize_);
  }
  return true;
}

bool RecordingTarget::WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) {
  bool ok = inner_->WriteMemory(address, buffer, size, done);
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  // The debugger's own writes, such as an int3, are noted as known so that they do not come out as
  // program changes in a later mem line. Replay gets them from the debugger through
  // ScriptTarget::WriteMemory.
  for (uint32_t i = 0; ok && i < *done; ++i)
    if (shadow_.count(address + i)) shadow_[address + i] = b[i];
  return ok;
}

bool RecordingTarget::Terminate(uint32_t exitCode) { return inner_->Terminate(exitCode); }

}  // namespace zdbg
