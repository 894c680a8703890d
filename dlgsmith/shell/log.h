// The message log: every part of Dlgsmith writes to it; the "Messages"
// window shows it. In conversion mode it also echoes errors and warnings to
// standard error, since no window will ever show them.
#pragma once

#include <string>
#include <vector>

#include "dlgsmith/model/messages.h"

namespace dlg {

struct LogRecord {
  int level;
  std::u16string time;  // hh:mm:ss
  std::u16string text;
};

class Log : public LogBase {
 public:
  void AddEntry(int level, std::u16string_view text) override;
  void Clear() override;
  const std::vector<LogRecord>& Entries() const { return entries_; }
  // Echo errors and warnings to standard error in the system code page.
  void SetEcho(bool on) { echo_ = on; }

 private:
  std::vector<LogRecord> entries_;
  bool echo_ = false;
};

Log& GetShellLog();

// The Messages window's level filter: errors, warnings, messages; all on at
// start and kept for the process lifetime.
struct LogFilter {
  bool levels[3] = {true, true, true};
  bool Shows(int level) const { return level >= 0 && level < 3 && levels[level]; }
};
LogFilter& GetLogFilter();
// The positions of the entries the filter shows, in order.
std::vector<size_t> FilterLog(const Log& log, const LogFilter& filter);

// Writes a text to standard error in the system code page, skipping a text
// identical to the one written just before (a message box and its log line).
void PrintToStandardError(std::u16string_view text);

// Message boxes in conversion mode: printed to standard error, answered 0.
class StandardErrorSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override;
};

}  // namespace dlg
