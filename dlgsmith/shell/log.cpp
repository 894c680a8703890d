/*
 * Turns each reported text into a one-line record stamped with local time and keeps the records in
 * order of arrival. Echoed entries and message boxes both print through one function, so its
 * memory of the last text spans the two. Filtering yields positions into the log and leaves the
 * entries alone.
 */
#include "dlgsmith/shell/log.h"

#include <cstdio>
#include <ctime>

#include "port/port.h"

namespace dlg {

void Log::AddEntry(int level, std::u16string_view text) {
  LogRecord r;
  r.level = level;
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  for (const char* p = buffer; *p; ++p) r.time += static_cast<char16_t>(*p);
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb" becomes "a, b" and "a\nb" becomes "a,b"; a lone carriage return is kept.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      r.text += u", ";
      ++i;
    } else if (text[i] == u'\n') {
      r.text += u',';
    } else {
      r.text += text[i];
    }
  }
  if (echo_ && level != kLogMessage) PrintToStandardError(r.text);
  entries_.push_back(std::move(r));
}

void Log::Clear() {
  LogBase::Clear();
  entries_.clear();
}

LogFilter& GetLogFilter() {
  static LogFilter filter;
  return filter;
}

std::vector<size_t> FilterLog(const Log& log, const LogFilter& filter) {
  std::vector<size_t> shown;
  // The positions hold until the log is cleared, since entries are only appended.
  for (size_t i = 0; i < log.Entries().size(); ++i)
    if (filter.Shows(log.Entries()[i].level)) shown.push_back(i);
  return shown;
}

Log& GetShellLog() {
  static Log log;
  return log;
}

void PrintToStandardError(std::u16string_view text) {
  static std::u16string last;
  // Only a direct repeat is dropped: A, B, A prints three lines.
  if (text == last) return;
  last = std::u16string(text);
  std::string bytes = port::ToSystemCodePage(text);
  bytes += '\n';
  port::WriteSystem(stderr, bytes);
  std::fflush(stderr);
}

int StandardErrorSink::Show(std::u16string_view text, std::u16string_view caption, unsigned type) {
  std::u16string line(text);
  for (char16_t& c : line)
    if (c == u'\r') c = u' ';
  PrintToStandardError(line);
  return 0;
}

}  // namespace dlg
