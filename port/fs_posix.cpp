// Linux side of the file-system layer.
#include "port/fs.h"
#include "port/port.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace port {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600LL;

// EEXIST comes back from mkdir and ENOTEMPTY from rmdir, and both become AlreadyExists. InUse is
// not produced here, so a busy file ends as Failed.
FsResult FromErrno(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return FsResult::NotFound;
    case EACCES: case EPERM: case EROFS: return FsResult::AccessDenied;
    case EEXIST: case ENOTEMPTY: return FsResult::AlreadyExists;
    default: return FsResult::Failed;
  }
}

// The caller chooses lstat or stat; only lstat can set isReparsePoint. readOnly looks at the
// owner's write bit alone, not at whether this process may write.
void FillFacts(const struct stat& st, FileFacts& facts) {
  facts.isFolder = S_ISDIR(st.st_mode);
  facts.isReparsePoint = S_ISLNK(st.st_mode);
  facts.readOnly = (st.st_mode & S_IWUSR) == 0;
  facts.size = facts.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
  // Counts 100 ns ticks since 1601: the Unix epoch itself gives 116444736000000000, and 250 ns
  // past a second adds 2.
  facts.lastWrite = (static_cast<int64_t>(st.st_mtim.tv_sec) + kEpochDelta) * 10000000LL +
                    st.st_mtim.tv_nsec / 100;
}

std::u16string ToToolForm(const std::string& native) {
  std::u16string out = FromPlatformText(native);
  for (auto& c : out)
    if (c == u'/') c = u'\\';
  return out;
}

}  // namespace

// lstat lets a link whose target is gone still count as present, so StagingPath will not pick its
// name. Size, time and mode are those of the link itself.
bool GetFileFacts(std::u16string_view path, FileFacts& facts) {
  struct stat st;
  if (lstat(NativePath(path).c_str(), &st) != 0) return false;
  FillFacts(st, facts);
  if (facts.isReparsePoint) {
    // A link to a folder counts as a folder that walks do not enter.
    struct stat target;
    if (stat(NativePath(path).c_str(), &target) == 0 && S_ISDIR(target.st_mode)) facts.isFolder = true;
  }
  return true;
}

bool FolderExists(std::u16string_view path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Entries keep the order readdir gives them, unsorted. The list is emptied even when the folder
// cannot be opened.
bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::string base = NativePath(folder);
  // An empty path lists the current folder; base stays empty, so the entry names below resolve
  // against that same folder.
  DIR* dir = opendir(base.empty() ? "." : base.c_str());
  if (!dir) return false;
  if (!base.empty() && base.back() != '/') base += '/';
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry e;
    e.name = FromPlatformText(name);
    struct stat st;
    // An entry that vanishes between readdir and lstat is still listed, only without its facts
    // filled in.
    if (lstat((base + name).c_str(), &st) == 0) {
      FillFacts(st, e.facts);
      if (e.facts.isReparsePoint) {
        struct stat target;
        if (stat((base + name).c_str(), &target) == 0 && S_ISDIR(target.st_mode)) e.facts.isFolder = true;
      }
    }
    entries.push_back(std::move(e));
  }
  closedir(dir);
  return true;
}

// Makes one level only, so the parent must exist; CreateFolderPath supplies the levels in turn.
// The process's umask narrows the 0777.
FsResult CreateFolder(std::u16string_view path) {
  if (mkdir(NativePath(path).c_str(), 0777) == 0) return FsResult::Ok;
  return FromErrno(errno);
}

FsResult ReadAccess(std::u16string_view path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
  int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FromErrno(errno);
  close(fd);
  return FsResult::Ok;
}

FsResult RemoveFile(std::u16string_view path) {
  std::string p = NativePath(path);
  struct stat st;
  // A link to a folder passes this check, since lstat sees the link; unlink then removes the link
  // and leaves the folder alone.
  if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FsResult::AccessDenied;
  if (unlink(p.c_str()) == 0) return FsResult::Ok;
  return FromErrno(errno);
}

FsResult RemoveFolder(std::u16string_view path) {
  if (rmdir(NativePath(path).c_str()) == 0) return FsResult::Ok;
  return FromErrno(errno);
}

FsResult CopyOneFile(std::u16string_view from, std::u16string_view to, bool overwrite) {
  int in = open(NativePath(from).c_str(), O_RDONLY);
  if (in < 0) return FromErrno(errno);
  int flags = O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL);
  int out = open(NativePath(to).c_str(), flags, 0666);
  if (out < 0) {
    // close may change errno, so it is kept first.
    int err = errno;
    close(in);
    return FromErrno(err);
  }
  std::vector<char> buf(1 << 16);
  FsResult result = FsResult::Ok;
  for (;;) {
    ssize_t n = read(in, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) { result = FsResult::Failed; break; }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf.data() + done, n - done);
      if (w <= 0) { result = FsResult::Failed; break; }
      done += w;
    }
    if (result != FsResult::Ok) break;
  }
  close(in);
  // Some file systems report a failed write only at close, so its result decides too. After a
  // failure no partial copy is left under the new name.
  if (close(out) != 0) result = FsResult::Failed;
  if (result != FsResult::Ok) unlink(NativePath(to).c_str());
  return result;
}

FsResult RenameOnce(std::u16string_view from, std::u16string_view to) {
  std::string dst = NativePath(to);
  struct stat st;
  // rename would silently replace an existing file, so a taken name is refused first. This also
  // refuses two names of one file, which is why RenamePath goes through a temporary name.
  if (lstat(dst.c_str(), &st) == 0) return FsResult::AlreadyExists;
  if (rename(NativePath(from).c_str(), dst.c_str()) == 0) return FsResult::Ok;
  return FromErrno(errno);
}

FsResult ReplaceWithFile(std::u16string_view from, std::u16string_view to) {
  // As Windows: never over a folder, nor over a file that is read-only.
  std::string dst = NativePath(to);
  struct stat st;
  // rename asks for write permission on the folder, not on the file it replaces, so a read-only
  // target has to be refused here.
  if (lstat(dst.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) return FsResult::AccessDenied;
  if (rename(NativePath(from).c_str(), dst.c_str()) == 0) return FsResult::Ok;
  return FromErrno(errno);
}

// Resolves only when the last name is itself a link. A path that is no link, or a link realpath
// cannot follow, comes back unchanged.
std::u16string LinkTarget(std::u16string_view path) {
  std::string native = NativePath(path);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::u16string(path);
  char* resolved = realpath(native.c_str(), nullptr);
  if (!resolved) return std::u16string(path);
  std::u16string out = ToToolForm(resolved);
  free(resolved);
  return out;
}

bool CopyFileMode(std::u16string_view from, std::u16string_view to) {
  struct stat st;
  if (stat(NativePath(from).c_str(), &st) != 0) return false;
  return chmod(NativePath(to).c_str(), st.st_mode & 07777) == 0;
}

namespace {

WriteFault WriteFaultOf(int err) {
  switch (err) {
    case ENOSPC: case EDQUOT: case EFBIG: return WriteFault::DiskFull;
    case EACCES: case EPERM: case EROFS: case EISDIR: return WriteFault::AccessDenied;
    case ENAMETOOLONG: return WriteFault::NameTooLong;
    case ENOENT: case ENOTDIR: return WriteFault::FolderMissing;
    case ETXTBSY: case EBUSY: return WriteFault::InUse;
    default: return WriteFault::Failed;
  }
}

WriteFault Injected(WriteStep step, std::u16string_view path) {
  const auto& inject = WriteFaultInjector();
  return inject ? inject(step, path) : WriteFault::None;
}

}  // namespace

// In place, the file must exist and is overwritten from its start without being emptied first;
// otherwise the name must be new (O_EXCL). A failed write leaves the file as it stands: StageFile
// removes it, and PutStagedFile puts the old content back.
WriteFault WriteFileChecked(std::u16string_view path, std::string_view bytes, bool inPlace) {
  if (WriteFault f = Injected(WriteStep::Create, path); f != WriteFault::None) return f;
  std::string native = NativePath(path);
  int fd = inPlace ? open(native.c_str(), O_WRONLY | O_CLOEXEC)
                   : open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return WriteFaultOf(errno);
  WriteFault fault = WriteFault::None;
  // In pieces, each write checked (a short write is taken up again).
  constexpr size_t kPiece = 1 << 16;
  for (size_t done = 0; done < bytes.size() && fault == WriteFault::None;) {
    if ((fault = Injected(WriteStep::Write, path)) != WriteFault::None) break;
    // 150000 bytes go out as 65536, 65536 and 18928 when no write falls short.
    size_t piece = std::min(kPiece, bytes.size() - done);
    ssize_t n = write(fd, bytes.data() + done, piece);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; trying again could loop forever.
    if (n <= 0) fault = n < 0 ? WriteFaultOf(errno) : WriteFault::DiskFull;
    else done += static_cast<size_t>(n);
  }
  // Shorter new text leaves the old tail behind: 60 bytes over 100 would keep the last 40. A new
  // file has no tail to cut.
  if (fault == WriteFault::None && inPlace && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
    fault = WriteFaultOf(errno);
  // An injected fault stands in for fsync, which is then skipped.
  if (fault == WriteFault::None && (fault = Injected(WriteStep::Flush, path)) == WriteFault::None &&
      fsync(fd) != 0)
    fault = WriteFaultOf(errno);
  if (fault == WriteFault::None) fault = Injected(WriteStep::Close, path);
  // The descriptor is closed on every path, but an earlier fault is the one reported.
  if (close(fd) != 0 && fault == WriteFault::None) fault = WriteFaultOf(errno);
  return fault;
}

// fsync works on the file, not on the descriptor, so a fresh open also flushes what was written
// through one already closed.
WriteFault FlushWrittenFile(std::u16string_view path) {
  int fd = open(NativePath(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return WriteFaultOf(errno);
  WriteFault fault = Injected(WriteStep::Flush, path);
  if (fault == WriteFault::None && fsync(fd) != 0) fault = WriteFaultOf(errno);
  if (fault == WriteFault::None) fault = Injected(WriteStep::Close, path);
  if (close(fd) != 0 && fault == WriteFault::None) fault = WriteFaultOf(errno);
  return fault;
}

// StageFile works on this path, so that the final rename replaces the file behind a link and the
// link stays.
std::u16string WrittenFile(std::u16string_view path) { return LinkTarget(path); }

uint32_t FileLinkCount(std::u16string_view path) {
  struct stat st;
  // When the count cannot be read, 1 makes StageFile choose replacement over writing in place.
  if (stat(NativePath(path).c_str(), &st) != 0 || st.st_nlink < 1) return 1;
  return static_cast<uint32_t>(st.st_nlink);
}

std::u16string CurrentFolder() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::u16string();
    buf.resize(buf.size() * 2);
  }
  return ToToolForm(buf.data());
}

bool SetCurrentFolder(std::u16string_view path) { return chdir(NativePath(path).c_str()) == 0; }

std::u16string LongPathName(std::u16string_view path) { return std::u16string(path); }

std::u16string FullPath(std::u16string_view path) {
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  if (p.empty() || p[0] != u'\\') {
    std::u16string cwd = CurrentFolder();
    p = p.empty() ? cwd : cwd + u"\\" + p;
  }
  // Resolve "." and ".." segments.
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(u'\\', i);
    if (j == std::u16string::npos) j = p.size();
    std::u16string seg = p.substr(i, j - i);
    if (seg == u"..") {
      // A ".." at the root has nothing to drop and is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != u".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::u16string out;
  for (auto& s : parts) out += u"\\" + s;
  if (out.empty()) out = u"\\";
  if (p.size() > 1 && p.back() == u'\\' && out != u"\\") out += u'\\';
  return out;
}

bool GetFileIdentity(std::u16string_view path, FileIdentity& id) {
  if (path.empty() || !ReservedDeviceName(path).empty()) return false;
  struct stat st;
  // stat follows links, so a link and its target share one identity; FolderLeadsBackUp relies on
  // this to notice a link to a folder above.
  if (stat(NativePath(path).c_str(), &st) != 0) return false;
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.high = 0;
  id.low = static_cast<uint64_t>(st.st_ino);
  return true;
}

namespace {

// The stand-in for Windows' upper-case table of file names: the C
// library's simple upper case in the C.UTF-8 locale, unit by unit, taken
// only where the upper case's lower case is the unit again, as Windows'
// table keeps its pairs (ς, ı, ſ, µ and the title-case letters stay
// themselves); a unit whose upper case lies outside the BMP keeps its own
// value, as Windows maps one UTF-16 unit to one. On Debian 12 this gives
// the 1163 units wine's table changes, each to the same capital.
char16_t NameCapital(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  // Made once and kept for the life of the process. Without this locale only ASCII letters are
  // folded.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8 || (c >= 0xD800 && c <= 0xDFFF)) return c;
  wint_t up = towupper_l(static_cast<wint_t>(c), utf8);
  // ä goes to Ä and back, so it is folded; ς goes to Σ, whose lower case is σ, so ς stays.
  if (up >= 0x10000 || towlower_l(up, utf8) != c) return c;
  return static_cast<char16_t>(up);
}

}  // namespace

// Two names get equal keys exactly when SameFileName holds for them, so the key can stand for the
// name in a sorted or hashed container.
std::u16string FileNameCaseKey(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key) c = NameCapital(c);
  return key;
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && NameCapital(a[i]) != NameCapital(b[i])) return false;
  return true;
}

// CutAtCharacter counts a lead byte and its follower as one: "a" plus a two-byte character, cut at
// 2 bytes, keeps only "a".
bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }  // GBK

// RTLD_NOW makes a module with unresolved symbols fail here instead of at a later call; RTLD_LOCAL
// keeps its symbols from modules loaded afterwards.
void* OpenModule(std::u16string_view path) { return dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL); }
void* FindModuleSymbol(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }
void CloseModule(void* module) {
  if (module) dlclose(module);
}
std::u16string ModuleFileName(std::u16string_view baseName) {
  return u"lib" + std::u16string(baseName) + u".so";
}
std::u16string LoadedModulePath(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return std::u16string();
  // The loader may hold a relative name, which FullPath completes from the folder current at this
  // call.
  return FullPath(FromUtf8(info.dli_fname));
}

}  // namespace port
