// Windows side of the port layer: the real code pages and Win32 files.
#include "port/port.h"

#include <windows.h>

#include <vector>

namespace port {
namespace {

// Code pages for which WideCharToMultiByte refuses any flag and the
// used-default pointer: with them the call fails outright.
bool RefusesFlags(UINT cp) {
  return cp == CP_UTF8 || cp == CP_UTF7 || cp == 42 || cp == 54936 || (cp >= 50220 && cp <= 50229) ||
         (cp >= 57002 && cp <= 57011);
}

// flags go to WideCharToMultiByte where the code page takes them; where it
// does not, the text is converted without them and is lossy unless it comes
// back the same.
std::string FromUtf16(UINT cp, std::u16string_view text, bool* lossy, DWORD flags = 0) {
  if (lossy) *lossy = false;
  if (text.empty()) return std::string();
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
  const int len = static_cast<int>(text.size());
  if (cp == CP_ACP) cp = GetACP();  // a UTF-8 system code page refuses flags too
  const bool plain = RefusesFlags(cp);
  if (plain) flags = 0;
  BOOL used = FALSE;
  BOOL* usedPtr = plain ? nullptr : &used;
  int n = WideCharToMultiByte(cp, flags, w, len, nullptr, 0, nullptr, usedPtr);
  if (n <= 0) {
    if (lossy) *lossy = true;
    return std::string();
  }
  std::string out(n, '\0');
  n = WideCharToMultiByte(cp, flags, w, len, out.data(), n, nullptr, usedPtr);
  if (n <= 0) {
    if (lossy) *lossy = true;
    return std::string();
  }
  out.resize(static_cast<size_t>(n));
  if (!lossy) return out;
  if (!plain) {
    *lossy = used != FALSE;
  } else {
    int k = MultiByteToWideChar(cp, 0, out.data(), n, nullptr, 0);
    std::u16string back(k > 0 ? k : 0, u'\0');
    if (k > 0) MultiByteToWideChar(cp, 0, out.data(), n, reinterpret_cast<wchar_t*>(back.data()), k);
    *lossy = k <= 0 || back != text;
  }
  return out;
}

std::u16string ToUtf16(UINT cp, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(n, u'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::wstring Wide(std::u16string_view s) {
  return std::wstring(reinterpret_cast<const wchar_t*>(s.data()), s.size());
}

}  // namespace

bool FromCodePage(uint32_t codePage, std::string_view bytes, std::u16string& out) {
  out.clear();
  if (!IsValidCodePage(codePage)) return false;
  // Strict first; where that fails, one character at a time: the shortest
  // run of at most four bytes that decodes, else the byte on its own.
  auto decode = [codePage](const char* p, int n, std::u16string& to) {
    int k = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, p, n, nullptr, 0);
    if (k <= 0) return false;
    size_t at = to.size();
    to.resize(at + static_cast<size_t>(k));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, p, n, reinterpret_cast<wchar_t*>(&to[at]), k);
    return true;
  };
  if (bytes.empty() || decode(bytes.data(), static_cast<int>(bytes.size()), out)) return true;
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    size_t n = 1;
    for (; n <= 4 && i + n <= bytes.size(); ++n)
      if (decode(bytes.data() + i, static_cast<int>(n), out)) break;
    if (n > 4 || i + n > bytes.size()) {
      out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
      n = 1;
    }
    i += n;
  }
  return true;
}

std::string ToCodePage(uint32_t codePage, std::u16string_view text, bool* lossy) {
  if (lossy) *lossy = false;
  if (text.empty()) return std::string();
  if (!IsValidCodePage(codePage)) {
    if (lossy) *lossy = true;
    return std::string(text.size(), '?');
  }
  // No best-fit letters: a character the code page lacks is a loss, not a
  // look-alike.
  return FromUtf16(codePage, text, lossy, WC_NO_BEST_FIT_CHARS);
}

std::string ToGbk(std::u16string_view text, bool* lossy) { return FromUtf16(936, text, lossy); }
std::u16string FromGbk(std::string_view bytes) { return ToUtf16(936, bytes); }
std::string ToSystemCodePage(std::u16string_view text, bool* lossy) { return FromUtf16(CP_ACP, text, lossy); }
std::u16string FromSystemCodePage(std::string_view bytes) { return ToUtf16(CP_ACP, bytes); }
uint32_t SystemCodePageNumber() { return GetACP(); }

std::string ToPlatformText(std::u16string_view text, bool* lossy) { return ToSystemCodePage(text, lossy); }
std::u16string FromPlatformText(std::string_view bytes) { return FromSystemCodePage(bytes); }

std::vector<std::u16string> ProgramArguments(int, const char* const*) {
  const wchar_t* line = GetCommandLineW();
  return SplitCommandLine(std::u16string_view(reinterpret_cast<const char16_t*>(line), line ? wcslen(line) : 0));
}

std::vector<std::string> SystemCodePageArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string NativePath(std::u16string_view path) { return ToPlatformText(path); }

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  std::wstring wmode;
  for (const char* m = mode; *m; ++m) wmode += static_cast<wchar_t>(*m);
  return _wfopen(Wide(path).c_str(), wmode.c_str());
}

std::u16string ProgramFolder() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::u16string();
    if (n < buf.size()) {
      std::u16string path(reinterpret_cast<const char16_t*>(buf.data()), n);
      size_t slash = path.find_last_of(u"\\/");
      return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    }
    buf.resize(buf.size() * 2);
  }
}

void WriteGbk(std::FILE* stream, std::string_view gbk) {
  std::fwrite(gbk.data(), 1, gbk.size(), stream);
}

void WriteSystem(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

namespace {

// Starts a command line (with an explicit program file when program is
// given), hidden, its standard output and standard error on one pipe.
// Output goes to options.onChunk as soon as the pipe holds some; while it
// is empty, the process's end or a short wait is awaited and
// options.onIdle runs at least every idleMilliseconds. The loop ends when
// every writer has closed the pipe.
int Spawn(const std::u16string* program, const std::u16string& commandLine, const RunOptions& options) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE rd, wr;
  if (!CreatePipe(&rd, &wr, &sa, 0)) return -1;
  SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdOutput = wr;
  si.hStdError = wr;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line: give it a copy, and no
  // length limit of our own (the system refuses lines past 32,767).
  std::wstring wcmd = Wide(commandLine);
  std::wstring wprog = program ? Wide(*program) : std::wstring();
  std::wstring folder = Wide(options.currentFolder);
  BOOL ok = CreateProcessW(program ? wprog.c_str() : nullptr, wcmd.data(), nullptr, nullptr, TRUE,
                           program ? CREATE_NO_WINDOW : 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                           &si, &pi);
  CloseHandle(wr);
  if (!ok) {
    CloseHandle(rd);
    return -1;
  }
  char buf[4096];
  const DWORD idle = options.idleMilliseconds > 0 ? static_cast<DWORD>(options.idleMilliseconds) : 80;
  DWORD lastIdle = GetTickCount();
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(rd, nullptr, 0, nullptr, &available, nullptr)) break;  // every writer closed it
    if (available > 0) {
      DWORD n = 0;
      if (!ReadFile(rd, buf, available < sizeof buf ? available : sizeof buf, &n, nullptr) || n == 0) break;
      if (options.onChunk) options.onChunk(std::string_view(buf, n));
    }
    bool message = false;
    if (available == 0) {
      // Nothing yet: wait a little for the process's end or, when there is
      // an idle callback (a UI's pump), for a message of this thread (data
      // has no waitable handle on an anonymous pipe).
      DWORD woke = options.onIdle ? MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10, QS_ALLINPUT)
                                  : WaitForSingleObject(pi.hProcess, 10);
      if (woke == WAIT_OBJECT_0) Sleep(10);  // ended: only the pipe's last data is left
      message = options.onIdle && woke == WAIT_OBJECT_0 + 1;
    }
    if (options.onIdle && (message || available > 0 || GetTickCount() - lastIdle >= idle)) {
      options.onIdle();
      lastIdle = GetTickCount();
    }
  }
  CloseHandle(rd);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

}  // namespace

int RunProcess(const std::u16string& program, const std::u16string* args, int argCount,
               std::string& output) {
  output.clear();
  // Builds a command line with the standard quoting rules of the C runtime.
  auto quote = [](const std::u16string& a) {
    if (!a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos) return a;
    std::u16string q = u"\"";
    size_t backslashes = 0;
    for (char16_t c : a) {
      if (c == u'\\') {
        ++backslashes;
      } else if (c == u'"') {
        q.append(backslashes + 1, u'\\');
        q += c;
        backslashes = 0;
        continue;
      } else {
        backslashes = 0;
      }
      q += c;
    }
    q.append(backslashes, u'\\');
    q += u'"';
    return q;
  };
  std::u16string cmd = quote(program);
  for (int i = 0; i < argCount; ++i) cmd += u" " + quote(args[i]);
  RunOptions options;
  options.onChunk = [&output](std::string_view chunk) { output.append(chunk); };
  return Spawn(&program, cmd, options);
}

int RunCommandLine(const std::u16string& commandLine, const RunOptions& options) {
  return Spawn(nullptr, commandLine, options);
}

}  // namespace port
