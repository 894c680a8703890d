// The table of save roads on Windows: every file either program saves
// (ZLIDE's code, form, companion, project and solution files; Dlgsmith's
// script, header and payloads) under what a Windows disk and its names do:
//   - a fault at every step of the save (the port layer's test seam): the
//     save is refused with a reason and the folder is as it was;
//   - a hard link: both names show the saved text, still one file;
//   - other spellings of the name: letters in another case, the short
//     (8.3) name, forward slashes, "sub\.." — the file the name leads to
//     gets the text, keeps its own name, and no other file appears;
//   - a name of 255 units: saved in place, nothing left beside it;
//   - a file another program changed, deleted or renamed: told.
// Each is judged on disk through the system's own calls. The rows (the
// kinds and their saves) are the native table's (tests/saveroads/kinds.h).
//
//   wine_saveroads [--full-disk DISK] FOLDER ZMLFOLDER FORM
// FOLDER is an empty scratch folder, ZMLFOLDER ZML's folder (its language
// file and headers), FORM a form description with handlers; with
// --full-disk the table runs on the small disk DISK instead (see FullDisk). Prints
// "ok ...", "FAILED ..." and "NOTE ..." lines, then "passed" or "FAILED";
// the exit code is 0 when every check passed.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "foundation/xmlenvelope.h"
#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_paths.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/filesave.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "ide/zfl/zfl_parser.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/saveroads/kinds.h"

using namespace dlg;

namespace {

int g_checks = 0;
int g_failures = 0;

void Check(bool ok, const std::string& what) {
  ++g_checks;
  if (!ok) ++g_failures;
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
}

// A step the checks stand on: told only when it fails.
void Require(bool ok, const std::string& what) {
  if (ok) return;
  ++g_failures;
  std::printf("FAILED %s\n", what.c_str());
  std::fflush(stdout);
}

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
std::u16string U(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }
std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string Join(const std::u16string& folder, const std::u16string& name) { return folder + u"\\" + name; }

std::string ReadAll(const std::u16string& path) {
  std::string bytes;
  port::ReadWholeFile(path, bytes);
  return bytes;
}

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// The folder's file names (as the system lists them) with their bytes.
std::map<std::string, std::string> Snapshot(const std::u16string& folder) {
  std::map<std::string, std::string> files;
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const auto& e : entries)
    if (!e.facts.isFolder) files[U8(e.name)] = ReadAll(Join(folder, e.name));
  return files;
}

std::string Names(const std::map<std::string, std::string>& files) {
  std::string names;
  for (const auto& [name, bytes] : files) names += " " + name;
  return names;
}

void RemoveTree(const std::u16string& folder) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const auto& e : entries) {
    if (e.facts.isFolder) RemoveTree(Join(folder, e.name));
    else port::RemoveFile(Join(folder, e.name));
  }
  port::RemoveFolder(folder);
}

// The number of names and the index of a file, as the system says.
bool FileInfo(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

using saveroads::Kind;
using saveroads::WithEnding;

CFormCodeWords g_words;
FormTexts g_form;

// The rows of the table, shared with the native table.
std::vector<Kind> Kinds() { return saveroads::Kinds(g_form, g_words); }

class Table {
 public:
  explicit Table(std::u16string root) : root_(std::move(root)) {}

  // A fresh folder with the kind's file under the name (and what lies
  // beside it).
  std::u16string Lay(const Kind& kind, const std::u16string& folder, const std::u16string& name) {
    dir_ = Join(root_, folder);
    RemoveTree(dir_);
    port::CreateFolderPath(dir_);
    std::u16string path = Join(dir_, name + kind.ending);
    port::WriteWholeFile(path, kind.old);
    if (kind.beside) kind.beside(path);
    return path;
  }
  std::string Reference(const Kind& kind, const std::u16string& name,
                        std::map<std::string, std::string>* files = nullptr) {
    std::u16string path = Lay(kind, u"reference", name);
    std::u16string why;
    bool saved = kind.save(path, &why);
    Require(saved, kind.name + ": saved to a plain file " + U8(why));
    std::string bytes = ReadAll(path);
    Require(bytes != kind.old, kind.name + ": the save changes the file");
    if (files) *files = Snapshot(dir_);
    return bytes;
  }

  void FaultAtEveryStep(const Kind& kind) {
    std::string expected = Reference(kind, u"a");
    int failAt = 0, told = 0, kept = 0;
    for (;; ++failAt) {
      std::u16string path = Lay(kind, u"fault", u"a");
      auto before = Snapshot(dir_);
      int step = 0;
      bool fired = false;
      port::WriteFaultInjector() = [&](port::WriteStep, std::u16string_view) {
        if (step++ != failAt) return port::WriteFault::None;
        fired = true;
        return port::WriteFault::DiskFull;
      };
      GetShellLog().Clear();
      std::u16string why;
      bool saved = kind.save(path, &why);
      port::WriteFaultInjector() = nullptr;
      if (!fired) {
        Require(saved && ReadAll(path) == expected,
                kind.name + ": with no fault the save goes through (" + U8(why) + ")");
        break;
      }
      if (!saved && !why.empty()) ++told;
      else Check(false, kind.name + ": a fault at step " + std::to_string(failAt) + " is refused with a reason");
      if (Snapshot(dir_) == before) ++kept;
      else Check(false, kind.name + ": a fault at step " + std::to_string(failAt) + " leaves the folder as it was" +
                            Names(Snapshot(dir_)));
      if (failAt > 60) break;
    }
    Check(failAt >= 3 && told == failAt && kept == failAt,
          kind.name + ": a fault at each of " + std::to_string(failAt) + " steps is refused and changes nothing");
  }

  // The system's reason, told by every ZLIDE writer: the file read-only
  // (its attribute), and the file held open by another program with each
  // sharing it may allow (nothing; reading, as an editor holds it; reading,
  // writing and deleting, as many viewers and backup tools do). Refused,
  // told, the folder as it was.
  void Reasons(const Kind& kind) {
    const std::u16string e = kind.ending;
    if (e != u".zl" && e != u".zfl" && e != u".zmh" && e != u".zpr" && e != u".zsl") return;
    // -1: read-only; otherwise the holder's sharing (read 1, write 2, delete 4).
    for (int share = -1; share <= 7; ++share) {
      const bool held = share >= 0;
      std::u16string path = Lay(kind, u"reasons", u"a");
      auto before = Snapshot(dir_);
      HANDLE h = INVALID_HANDLE_VALUE;
      if (held)
        h = CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE, static_cast<DWORD>(share), nullptr,
                        OPEN_EXISTING, 0, nullptr);
      else
        SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_READONLY);
      std::u16string why;
      bool saved = kind.save(path, &why);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      const std::u16string reason = held ? u"文件正被其他程序使用" : u"文件是只读的";
      Check(!saved && why.find(reason) != std::u16string::npos && Snapshot(dir_) == before,
            kind.name + (held ? ": held open by another program sharing " + std::to_string(share) : ": read-only") +
                ", the save is refused with " + U8(reason) + " and changes nothing (" + U8(why) + ")");
    }
  }

  void HardLink(const Kind& kind) {
    std::string expected = Reference(kind, u"t");
    std::u16string a = Lay(kind, u"hardlink", u"t");
    std::u16string b = Join(dir_, u"b" + kind.ending);
    if (!CreateHardLinkW(W(b).c_str(), W(a).c_str(), nullptr)) {
      Check(false, kind.name + ": a hard link can be made");
      return;
    }
    std::u16string why;
    bool saved = kind.save(a, &why);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    bool known = FileInfo(a, ia) && FileInfo(b, ib);
    Check(saved && known && ia.nFileIndexLow == ib.nFileIndexLow && ia.nFileIndexHigh == ib.nFileIndexHigh &&
              ia.nNumberOfLinks == 2 && ReadAll(a) == expected && ReadAll(b) == expected,
          kind.name + ": a hard link stays one file of two names, both with the saved text " + U8(why));
  }

  // The file a spelling leads to gets the text, keeps its name, and no
  // other file appears.
  void Spelling(const Kind& kind, const std::string& what, const std::u16string& name,
                const std::function<std::u16string(const std::u16string& path)>& spell) {
    std::map<std::string, std::string> saved;
    std::string expected = Reference(kind, name, &saved);
    std::u16string path = Lay(kind, u"spelling", name);
    port::CreateFolder(Join(dir_, u"sub"));
    std::u16string spelt = spell(path);
    if (spelt.empty()) {
      Check(false, kind.name + ": " + what + " can be spelt");
      return;
    }
    std::u16string why;
    bool ok = kind.save(spelt, &why);
    // The names a save under the file's own name leaves, letter for letter.
    auto after = Snapshot(dir_);
    bool sameNames = after.size() == saved.size();
    for (const auto& [n, bytes] : saved) sameNames = sameNames && after.count(n);
    Check(ok && ReadAll(path) == expected && sameNames,
          kind.name + ": saved as " + what + " (" + U8(spelt.substr(spelt.find_last_of(u"\\/") + 1)) + "), the file keeps its name:" +
              Names(after) + " " + U8(why));
  }

  void NameAtTheLimit(const Kind& kind) {
    // 255 units, the longest name a Windows file may have (the script of
    // a payload or header ends in ".rc", shorter than its own ending).
    std::u16string name(255 - std::max<size_t>(kind.ending.size(), 4), u'a');
    std::string expected = Reference(kind, name);
    std::u16string path = Lay(kind, u"long", name);
    std::u16string why;
    bool saved = kind.save(path, &why);
    auto files = Snapshot(dir_);
    Check(saved && ReadAll(path) == expected && files.size() == kind.files,
          kind.name + ": a name of " + std::to_string(name.size() + kind.ending.size()) +
              " units saves in place, with nothing beside it:" + Names(files) + " " + U8(why));
  }

  void ChangesOnDisk(const Kind& kind) {
    std::u16string path = Lay(kind, u"changed", u"a");
    zfw::FileStamp read = zfw::StampOfFile(path);
    bool none = zfw::DiskChangeSince(read, path) == zfw::DiskChange::kNone;
    Sleep(20);
    port::WriteWholeFile(path, kind.old + "another program's line\r\n");
    bool changed = zfw::DiskChangeSince(read, path) == zfw::DiskChange::kChanged;
    MoveFileW(W(path).c_str(), W(Join(dir_, u"moved" + kind.ending)).c_str());
    bool gone = zfw::DiskChangeSince(read, path) == zfw::DiskChange::kGone;
    Check(none && changed && gone, kind.name + ": a change, a rename and a deletion by another program are told");
  }

 private:
  std::u16string root_;
  std::u16string dir_;
};

// --- A real full disk ---------------------------------------------------
// DISK is a small file system of its own (the calling script mounts a
// tmpfs of a few pages there, which this program's wine server sees). For
// each kind the disk is filled so that N bytes stay free, for N from none
// up by the disk's unit of allocation, and the kind's save runs: a save
// that runs out of room is refused with a reason and leaves the folder as
// it was; the first with room writes what a roomy disk gets.

uint64_t FreeBytes(const std::u16string& disk) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExW(W(disk).c_str(), &available, &total, &free)) return 0;
  return available.QuadPart;
}

// One file fills the disk so that `left` bytes stay free.
bool FillDisk(const std::u16string& filler, const std::u16string& disk, uint64_t left) {
  const uint64_t free = FreeBytes(disk);
  if (free < left) return false;
  HANDLE h = CreateFileW(W(filler).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string chunk(65536, 'f');
  for (uint64_t n = free - left; n > 0;) {
    DWORD piece = static_cast<DWORD>(std::min<uint64_t>(n, chunk.size())), written = 0;
    if (!WriteFile(h, chunk.data(), piece, &written, nullptr) || written == 0) break;
    n -= written;
  }
  CloseHandle(h);
  return FreeBytes(disk) == left;
}

void FullDisk(const std::u16string& disk, Table& roomy) {
  const std::u16string filler = Join(disk, u"filler");
  const std::u16string folder = Join(disk, u"docs");
  // The unit the disk hands out: what one byte written costs.
  const uint64_t empty = FreeBytes(disk);
  port::WriteWholeFile(filler, "x");
  const uint64_t unit = empty - FreeBytes(disk);
  port::RemoveFile(filler);
  Require(unit > 0 && empty > 16 * unit, "the small disk has room (" + std::to_string(empty) + " bytes, units of " +
                                             std::to_string(unit) + ")");
  if (unit == 0) return;
  std::vector<Kind> kinds = Kinds();
  std::string longText;
  for (int i = 0; longText.size() < 5 * 4096 + 300; ++i) longText += "  x" + std::to_string(i) + " = 0;\r\n";
  kinds.push_back({"code of several pages", u".zl", "old\r\n", [longText](const std::u16string& path, std::u16string* why) {
                     return zfw::WriteFileWhole(path, longText, why);
                   }});
  for (const Kind& kind : kinds) {
    const std::string expected = roomy.Reference(kind, u"a");
    int refused = 0, kept = 0, told = 0;
    bool saved = false;
    uint64_t left = 0;
    for (; left <= 64 * unit; left += unit) {
      port::RemoveFile(filler);
      RemoveTree(folder);
      port::CreateFolderPath(folder);
      const std::u16string path = Join(folder, u"a" + kind.ending);
      port::WriteWholeFile(path, kind.old);
      if (kind.beside) kind.beside(path);
      const auto before = Snapshot(folder);
      if (!FillDisk(filler, disk, left)) {
        Require(false, kind.name + ": the disk cannot be filled to leave " + std::to_string(left) + " bytes");
        break;
      }
      GetShellLog().Clear();
      std::u16string why;
      saved = kind.save(path, &why);
      port::RemoveFile(filler);
      if (saved) {
        Require(ReadAll(path) == expected, kind.name + ": with " + std::to_string(left) +
                                               " bytes left the save writes what a roomy disk gets");
        break;
      }
      ++refused;
      // ZLIDE's documents, projects and solutions and Dlgsmith's files say
      // the disk is full.
      const bool ide = kind.ending == u".zl" || kind.ending == u".zfl" || kind.ending == u".zmh" ||
                       kind.ending == u".zpr" || kind.ending == u".zsl";
      const bool dlgsmith = kind.name.rfind("dlgsmith", 0) == 0;
      const std::string reason = ide ? U8(u"磁盘已满") : dlgsmith ? std::string(std::strerror(ENOSPC)) : std::string();
      if (!why.empty() && U8(why).find(reason) != std::string::npos) ++told;
      else Require(false, kind.name + ": refused with " + std::to_string(left) + " bytes left, without the reason " +
                              reason + ": " + U8(why));
      if (Snapshot(folder) == before) ++kept;
      else Require(false, kind.name + ": refused with " + std::to_string(left) + " bytes left, the folder changed:" +
                              Names(Snapshot(folder)) + " " + U8(why));
    }
    Check(saved && refused >= 1 && kept == refused && told == refused,
          kind.name + ": on a full disk " + std::to_string(refused) +
              " saves are refused with a reason and change nothing; saved with " + std::to_string(left) +
              " bytes left");
  }
}

std::u16string ShortName(const std::u16string& path) {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetShortPathNameW(W(path).c_str(), buffer, sizeof buffer / sizeof buffer[0]);
  if (n == 0 || n >= sizeof buffer / sizeof buffer[0]) return {};
  std::u16string shortPath(buffer, buffer + n);
  return shortPath == path ? std::u16string() : shortPath;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::u16string disk;
  if (argc == 6 && U(argv[1]) == u"--full-disk") {
    disk = port::FullPath(U(argv[2]));
    argv += 2;
    argc -= 2;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: wine_saveroads [--full-disk DISK] FOLDER ZMLFOLDER FORM\n");
    return 2;
  }
  const std::u16string root = port::FullPath(U(argv[1]));
  if (!g_words.LoadFromZmlFolder(U(argv[2]))) {
    std::printf("FAILED ZML's words cannot be read from %s\n", U8(U(argv[2])).c_str());
    return 1;
  }
  std::string form;
  CZflParser parser;
  if (!port::ReadWholeFile(U(argv[3]), form) || !parser.Parse(port::FromGbk(form), u"f.zfl", 1, 2)) {
    std::printf("FAILED the form %s cannot be read\n", U8(U(argv[3])).c_str());
    return 1;
  }
  BuildFormText(DescribeFormTree(parser.Root()->firstChild), u"f.zfl", g_form);
  InitializeDlgsmith();
  SetConversionMode(true);
  Table table(root);
  if (!disk.empty()) {
    FullDisk(disk, table);
    SetConversionMode(false);
    std::printf("%d checks\n%s\n", g_checks, g_failures ? "FAILED" : "passed");
    return g_failures ? 1 : 0;
  }
  for (const Kind& kind : Kinds()) {
    table.FaultAtEveryStep(kind);
    table.Reasons(kind);
    table.HardLink(kind);
    table.Spelling(kind, "upper case", u"t", [&](const std::u16string& p) {
      size_t sep = p.find_last_of(u'\\');
      return p.substr(0, sep + 1) + Upper(p.substr(sep + 1));
    });
    // A short name is the file's own: a save that derives another file's
    // name from it (the companion's form, a payload's script) names none.
    if (kind.direct)
      table.Spelling(kind, "the short name", u"a long file name", [](const std::u16string& p) { return ShortName(p); });
    table.Spelling(kind, "forward slashes", u"t", [](const std::u16string& p) {
      std::u16string s = p;
      for (char16_t& c : s)
        if (c == u'\\') c = u'/';
      return s;
    });
    table.Spelling(kind, "a way through another folder", u"t", [](const std::u16string& p) {
      size_t sep = p.find_last_of(u'\\');
      return p.substr(0, sep) + u"\\sub\\..\\." + p.substr(sep);
    });
    table.NameAtTheLimit(kind);
    table.ChangesOnDisk(kind);
  }
  SetConversionMode(false);
  std::printf("%d checks\n%s\n", g_checks, g_failures ? "FAILED" : "passed");
  return g_failures ? 1 : 0;
}
