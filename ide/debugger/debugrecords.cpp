/*
 * Keeps breakpoints findable by address and hands single commands to the debugger thread. A sender
 * raises g_debugCommandPending, queues the command and waits until the flag is 0 or the queue has
 * ended. The address index mirrors the breakpoint list, so a record must leave both together.
 */
#include "ide/debugger/debugrecords.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zdbg {

CBreakPointList g_breakpoints;
std::atomic<int32_t> g_debugCommandPending{0};
CDebugRegisterSnapshot g_debugRegisterSnapshot;

bool CBreakpointRecord::SetPath(std::u16string_view text) {
  path[0] = 0;
  if (text.size() >= kBreakpointPathUnits) return false;
  for (size_t i = 0; i < text.size(); ++i) path[i] = text[i];
  path[text.size()] = 0;
  return true;
}

CBreakpointRecord* CBreakPointList::AddCopy(const CBreakpointRecord& record) {
  CBreakpointRecord* r = Add(new CBreakpointRecord(record));
  if (r) byAddress_[r->address].push_back(r);
  return r;
}

CBreakpointRecord* CBreakPointList::FindByAddress(uint32_t address) const {
  auto it = byAddress_.find(address);
  return it == byAddress_.end() ? nullptr : it->second.front();
}

void CBreakPointList::FreeItem(void* item) {
  auto* r = static_cast<CBreakpointRecord*>(item);
  auto it = byAddress_.find(r->address);
  if (it != byAddress_.end()) {
    std::vector<CBreakpointRecord*>& same = it->second;
    same.erase(std::remove(same.begin(), same.end(), r), same.end());
    // FindByAddress takes front() unchecked, so an empty vector must not stay in the map.
    if (same.empty()) byAddress_.erase(it);
  }
  COwnedList::FreeItem(item);
}

void DebugCommandQueue::Post(const DebugCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested under the lock that MarkEnded holds, so no command can slip in after its clear.
  if (ended_.load()) return;
  queue_.push_back(command);
}

bool DebugCommandQueue::Peek(DebugCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  command = queue_.front();
  queue_.pop_front();
  return true;
}

void DebugCommandQueue::MarkEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_.store(true);
  queue_.clear();
}

bool PumpUntilDebugCommandDone(const std::function<void()>& pump, const std::function<bool()>& threadEnded) {
  while (g_debugCommandPending.load() != 0) {
    if (threadEnded && threadEnded()) {
      // Nobody will handle the command any more: the run is over.
      g_debugCommandPending.store(0);
      return false;
    }
    if (pump) {
      pump();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

bool PostDebugCommandAndWait(DebugCommandQueue& queue, const DebugCommand& command,
                             const std::function<void()>& pump) {
  if (queue.Ended()) return false;
  // Raised before the post: set afterwards, it could overwrite the 0 of a command already handled.
  // If the run ends before the post, the command is dropped and the wait returns false through
  // Ended().
  g_debugCommandPending.store(1);
  queue.Post(command);
  return PumpUntilDebugCommandDone(pump, [&queue] { return queue.Ended(); });
}

}  // namespace zdbg
