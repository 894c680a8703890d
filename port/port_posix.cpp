// Linux side of the port layer. The system code page is GBK here; text
// passes to and from the system in the locale's character set.
#include "port/port.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

extern char** environ;

namespace port {
namespace {

// Converts with iconv. Unconvertible input becomes `fallback` (one unit of
// the target) and sets *lossy.
// Opening a converter costs more than converting a short name with it, and
// the tools convert every symbol and message: each thread keeps the
// converters it opened, one per pair of character sets.
iconv_t OpenConverter(const char* to, const char* from) {
  struct Converters {
    struct Entry {
      std::string to, from;
      iconv_t cd;
    };
    std::vector<Entry> open;
    ~Converters() {
      for (Entry& e : open) iconv_close(e.cd);
    }
  };
  thread_local Converters converters;
  for (const auto& e : converters.open)
    if (e.to == to && e.from == from) return e.cd;
  iconv_t cd = iconv_open(to, from);
  if (cd != reinterpret_cast<iconv_t>(-1)) converters.open.push_back({to, from, cd});
  return cd;
}

std::string IconvConvert(const char* to, const char* from, const char* in, size_t inLen,
                         const char* fallback, size_t fallbackLen, size_t inUnit, bool* lossy) {
  std::string out;
  iconv_t cd = OpenConverter(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (lossy) *lossy = true;
    return out;
  }
  // The buffer is written by iconv only (not cleared first), and the result,
  // about as long as the buffer at most, is sized once.
  const size_t bufSize = inLen * 2 + 16;
  std::unique_ptr<char[]> buf(new char[bufSize]);
  out.reserve(bufSize);
  char* src = const_cast<char*>(in);
  size_t left = inLen;
  while (left > 0) {
    char* dst = buf.get();
    size_t room = bufSize;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.get(), dst - buf.get());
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
  char* dst = buf.get();
  size_t room = bufSize;
  // The flush also puts the converter back in its initial state for the
  // next text.
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf.get(), dst - buf.get());
  return out;
}

std::string FromUtf16(const char* charset, std::u16string_view text, bool* lossy) {
  if (lossy) *lossy = false;
  return IconvConvert(charset, "UTF-16LE", reinterpret_cast<const char*>(text.data()),
                      text.size() * 2, "?", 1, 2, lossy);
}

std::u16string ToUtf16(const char* charset, std::string_view bytes) {
  static const char16_t kReplacement = u'\uFFFD';
  // GBK keeps the bytes below 0x80 as the characters of the same number:
  // text made of those alone (most sources) is widened directly instead of
  // going through iconv.
  bool ascii = true;
  for (unsigned char c : bytes) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::u16string(bytes.begin(), bytes.end());
  std::string raw = IconvConvert("UTF-16LE", charset, bytes.data(), bytes.size(),
                                 reinterpret_cast<const char*>(&kReplacement), 2, 1, nullptr);
  std::u16string out(raw.size() / 2, u'\0');
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

// How text passes to and from the system, from the character set of the
// user's locale, asked of the C library once (without changing the
// program's own locale).
struct PlatformCharset {
  std::string name;   // iconv's name of the locale's character set
  bool utf8 = true;   // the locale's character set, or no set beyond ASCII, is UTF-8
  bool ascii = true;  // the locale names no character set beyond ASCII
};

const PlatformCharset& Platform() {
  static const PlatformCharset charset = [] {
    PlatformCharset c;
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
      if (const char* n = nl_langinfo_l(CODESET, loc)) c.name = n;
      freelocale(loc);
    }
    const bool ascii = c.name.empty() || strcasecmp(c.name.c_str(), "ANSI_X3.4-1968") == 0 ||
                       strcasecmp(c.name.c_str(), "ASCII") == 0 || strcasecmp(c.name.c_str(), "US-ASCII") == 0;
    const bool utf8 = strcasecmp(c.name.c_str(), "UTF-8") == 0 || strcasecmp(c.name.c_str(), "UTF8") == 0;
    c.ascii = ascii;
    c.utf8 = ascii || utf8;
    // An iconv that does not know the name (it should) leaves UTF-8.
    if (!c.utf8) {
      iconv_t cd = iconv_open("UTF-16LE", c.name.c_str());
      if (cd == reinterpret_cast<iconv_t>(-1)) c.utf8 = true;
      else iconv_close(cd);
    }
    return c;
  }();
  return charset;
}

}  // namespace

bool FromCodePage(uint32_t codePage, std::string_view bytes, std::u16string& out) {
  out.clear();
  const std::string name = codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(bytes.data());
  size_t left = bytes.size();
  char16_t buf[256];
  while (left > 0) {
    char* dst = reinterpret_cast<char*>(buf);
    size_t room = sizeof buf;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(reinterpret_cast<char16_t*>(dst) - buf));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that starts no character (or a character cut short), after
      // what the converter still holds.
      dst = reinterpret_cast<char*>(buf);
      room = sizeof buf;
      iconv(cd, nullptr, nullptr, &dst, &room);
      out.append(buf, static_cast<size_t>(reinterpret_cast<char16_t*>(dst) - buf));
      out += static_cast<char16_t>(static_cast<unsigned char>(*src));
      ++src;
      --left;
    }
  }
  // A converter that combines characters (1258: a letter and the tone mark
  // after it) holds the last one until it is told the input ends.
  char* dst = reinterpret_cast<char*>(buf);
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf, static_cast<size_t>(reinterpret_cast<char16_t*>(dst) - buf));
  iconv_close(cd);
  return true;
}

std::string ToCodePage(uint32_t codePage, std::u16string_view text, bool* lossy) {
  const std::string name = codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
  return FromUtf16(name.c_str(), text, lossy);
}

std::string ToGbk(std::u16string_view text, bool* lossy) {
  // GBK keeps the characters below 0x80 as bytes of the same number: text
  // made of those alone (most names) is narrowed directly.
  bool ascii = true;
  for (char16_t c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    if (lossy) *lossy = false;
    return std::string(text.begin(), text.end());
  }
  return FromUtf16("GBK", text, lossy);
}
std::u16string FromGbk(std::string_view bytes) { return ToUtf16("GBK", bytes); }
std::string ToSystemCodePage(std::u16string_view text, bool* lossy) { return ToGbk(text, lossy); }
std::u16string FromSystemCodePage(std::string_view bytes) { return FromGbk(bytes); }
uint32_t SystemCodePageNumber() { return 936; }

std::string ToPlatformText(std::u16string_view text, bool* lossy) {
  const PlatformCharset& platform = Platform();
  if (!platform.utf8) return FromUtf16(platform.name.c_str(), text, lossy);
  if (lossy) *lossy = false;
  return ToUtf8(text);
}

std::u16string FromPlatformText(std::string_view bytes) {
  const PlatformCharset& platform = Platform();
  return platform.utf8 ? FromUtf8(bytes) : ToUtf16(platform.name.c_str(), bytes);
}

std::vector<std::u16string> ProgramArguments(int argc, const char* const* argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc && argv && argv[i]; ++i) args.push_back(FromPlatformText(argv[i]));
  return args;
}

std::vector<std::string> SystemCodePageArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (const std::u16string& a : ProgramArguments(argc, argv)) args.push_back(ToSystemCodePage(a));
  return args;
}

std::string NativePath(std::u16string_view path) {
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  return ToPlatformText(p);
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
      std::u16string out = FromPlatformText(path);
      for (auto& c : out)
        if (c == u'/') c = u'\\';
      return out;
    }
    buf.resize(buf.size() * 2);
  }
}

void WriteGbk(std::FILE* stream, std::string_view gbk) {
  if (Platform().ascii) {
    std::fwrite(gbk.data(), 1, gbk.size(), stream);
  } else {
    std::string text = ToPlatformText(FromGbk(gbk));
    std::fwrite(text.data(), 1, text.size(), stream);
  }
}

void WriteSystem(std::FILE* stream, std::string_view text) { WriteGbk(stream, text); }

namespace {

// Starts argv[0] with the arguments in folder (empty: ours), its standard
// output and standard error on one pipe, and passes what it writes to
// options.onChunk as it arrives; calls options.onIdle at least every
// idleMilliseconds. Answers the exit code, -1 when it cannot start.
int Spawn(const std::vector<std::string>& args, const std::string& folder, const RunOptions& options) {
  int fds[2];
  if (args.empty() || pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buf[4096];
  int idle = options.idleMilliseconds > 0 ? options.idleMilliseconds : 80;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, options.onIdle ? idle : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (options.onIdle) options.onIdle();
      continue;
    }
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (options.onChunk) options.onChunk(std::string_view(buf, static_cast<size_t>(n)));
    if (options.onIdle) options.onIdle();
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return static_cast<signed char>(WEXITSTATUS(status));
  return -1;
}

}  // namespace

int RunProcess(const std::u16string& program, const std::u16string* args, int argCount,
               std::string& output) {
  output.clear();
  std::vector<std::string> argv;
  argv.push_back(NativePath(program));
  for (int i = 0; i < argCount; ++i) argv.push_back(ToPlatformText(args[i]));
  // An explicit program path is not searched for on the PATH.
  if (argv[0].find('/') == std::string::npos) argv[0] = "./" + argv[0];
  RunOptions options;
  options.onChunk = [&output](std::string_view chunk) { output.append(chunk); };
  return Spawn(argv, std::string(), options);
}

int RunCommandLine(const std::u16string& commandLine, const RunOptions& options) {
  std::vector<std::u16string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return -1;
  std::vector<std::string> argv;
  // The program is a path in the tools' form; a bare name is looked up on
  // the PATH as the shell would.
  argv.push_back(words[0].find_first_of(u"\\/") == std::u16string::npos ? ToPlatformText(words[0])
                                                                           : NativePath(words[0]));
  // Arguments arrive as platform text, the way every program here (the
  // tools among them) reads its command line.
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(ToPlatformText(words[i]));
  std::string folder = options.currentFolder.empty() ? std::string() : NativePath(options.currentFolder);
  return Spawn(argv, folder, options);
}

}  // namespace port
