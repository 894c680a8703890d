// Linux side of the port layer. The system code page is GBK here.
#include "port/port.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace port {
namespace {

// Converts with iconv. Unconvertible input becomes `fallback` (one unit of
// the target) and sets *lossy.
std::string IconvConvert(const char* to, const char* from, const char* in, size_t inLen,
                         const char* fallback, size_t fallbackLen, size_t inUnit, bool* lossy) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (lossy) *lossy = true;
    return out;
  }
  std::vector<char> buf(inLen * 2 + 16);
  char* src = const_cast<char*>(in);
  size_t left = inLen;
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one input unit and put the fallback.
      if (lossy) *lossy = true;
      out.append(fallback, fallbackLen);
      size_t skip = left < inUnit ? left : inUnit;
      src += skip;
      left -= skip;
    }
  }
  char* dst = buf.data();
  size_t room = buf.size();
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf.data(), dst - buf.data());
  iconv_close(cd);
  return out;
}

std::string FromUtf16(const char* charset, std::u16string_view text, bool* lossy) {
  if (lossy) *lossy = false;
  return IconvConvert(charset, "UTF-16LE", reinterpret_cast<const char*>(text.data()),
                      text.size() * 2, "?", 1, 2, lossy);
}

std::u16string ToUtf16(const char* charset, std::string_view bytes) {
  static const char16_t kReplacement = u'\uFFFD';
  std::string raw = IconvConvert("UTF-16LE", charset, bytes.data(), bytes.size(),
                                 reinterpret_cast<const char*>(&kReplacement), 2, 1, nullptr);
  std::u16string out(raw.size() / 2, u'\0');
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

bool LocaleIsUtf8() {
  static int cached = -1;
  if (cached < 0) {
    const char* vars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    cached = 0;
    for (const char* v : vars) {
      const char* s = std::getenv(v);
      if (s && *s) {
        cached = (strcasestr(s, "utf-8") || strcasestr(s, "utf8")) ? 1 : 0;
        break;
      }
    }
  }
  return cached == 1;
}

}  // namespace

std::string ToGbk(std::u16string_view text, bool* lossy) { return FromUtf16("GBK", text, lossy); }
std::u16string FromGbk(std::string_view bytes) { return ToUtf16("GBK", bytes); }
std::string ToSystemCodePage(std::u16string_view text, bool* lossy) { return ToGbk(text, lossy); }
std::u16string FromSystemCodePage(std::string_view bytes) { return FromGbk(bytes); }

std::string NativePath(std::u16string_view path) {
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  return ToUtf8(p);
}

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  return std::fopen(NativePath(path).c_str(), mode);
}

std::u16string ProgramFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::u16string();
    if (static_cast<size_t>(n) < buf.size()) {
      std::string path(buf.data(), n);
      size_t slash = path.rfind('/');
      path = slash == std::string::npos ? std::string() : path.substr(0, slash);
      std::u16string out = FromUtf8(path);
      for (auto& c : out)
        if (c == u'/') c = u'\\';
      return out;
    }
    buf.resize(buf.size() * 2);
  }
}

void WriteGbk(std::FILE* stream, std::string_view gbk) {
  if (LocaleIsUtf8()) {
    std::string utf8 = ToUtf8(FromGbk(gbk));
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
  } else {
    std::fwrite(gbk.data(), 1, gbk.size(), stream);
  }
}

void WriteSystem(std::FILE* stream, std::string_view text) { WriteGbk(stream, text); }

int RunProcess(const std::u16string& program, const std::u16string* args, int argCount,
               std::string& output) {
  output.clear();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> storage;
  storage.push_back(NativePath(program));
  for (int i = 0; i < argCount; ++i) storage.push_back(ToUtf8(args[i]));
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output.append(buf, n);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return static_cast<signed char>(WEXITSTATUS(status));
  return -1;
}

}  // namespace port
