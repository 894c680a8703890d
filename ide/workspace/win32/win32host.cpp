/*
 * Runs build tools and starts programs for the build host through port and Win32 calls. Tool
 * output is decoded chunk by chunk into PrintOutput, and idle moments pump the UI's messages.
 */
#include "ide/workspace/win32/win32host.h"

#include <windows.h>

#include <string>

#include "ide/workspace/build/processhost.h"
#include "ide/workspace/win32/pump.h"
#include "port/port.h"

namespace {

// Copies unit by unit, which keeps UTF-16 whole because wchar_t has 16 bits on Windows.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

int Win32BuildHost::RunToolCaptured(const std::u16string& commandLine, const std::u16string& folder) {
  ChunkDecoder decoder;
  port::RunOptions options;
  options.currentFolder = folder;
  options.idleMilliseconds = 80;
  options.onChunk = [&](std::string_view chunk) {
    std::u16string text = decoder.Decode(chunk);
    if (!text.empty()) PrintOutput(text);
  };
  options.onIdle = [] { PumpMessagesFor(0); };
  int code = port::RunCommandLine(commandLine, options);
  // The closing call hands over any text the decoder still held back after the last chunk.
  std::u16string rest = decoder.Decode("", true);
  if (!rest.empty()) PrintOutput(rest);
  return code;
}

void Win32BuildHost::StartProgram(const std::u16string& path, const std::u16string& folder) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  std::wstring program = Wide(path);
  std::wstring dir = Wide(folder);
  if (CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                     dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    // Closing the handles does not end the program; it runs on unwatched.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

std::u16string Win32BuildHost::ShortPath(const std::u16string& path) {
  std::wstring wide = Wide(path);
  DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return path;
  // The sizing call counts the terminator and the filling call does not: an 8-character result
  // gives 9, then 8.
  std::wstring shortPath(n, L'\0');
  n = GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (n == 0) return path;
  shortPath.resize(n);
  return std::u16string(shortPath.begin(), shortPath.end());
}
