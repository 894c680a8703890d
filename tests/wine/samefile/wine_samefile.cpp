// Asks port::SameFile, port::SameFileName, port::FileNameCaseKey and
// port::ReservedDeviceName about spellings the system resolves, and checks
// each answer against the system itself:
//   - one file reached by a second drive letter (a drive letter mapped onto
//     a folder, as subst does), through a linked folder, by a hard link;
//   - case pairs of file names: every UTF-16 unit the system's upper-case
//     table changes, and pairs other tables fold, drawn with a fixed seed;
//     a file is made under one spelling and opened under the other, and the
//     file system's answer is the one that counts;
//   - device names, as GetFullPathNameW reads them.
//
//   wine_samefile BASE SECOND LINKED
// BASE is an empty folder, SECOND the same folder by another drive letter
// ("Y:\"), LINKED the same folder through a linked folder. Prints "ok ...",
// "FAILED ...", "DIFF ..." for what the system answers otherwise than a
// rule that does not decide (reported, not failed), "CASE ..." for the
// named case pairs' answers and "NOTE ..." for what this system cannot
// make; exit code 1 on failure.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "port/fs.h"
#include "port/port.h"

namespace {

int g_failures = 0;
// How many of the pairs the system's table makes are drawn.
constexpr size_t kDrawn = 240;

std::u16string U(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }
std::wstring W(const std::u16string& u) { return std::wstring(u.begin(), u.end()); }
std::string Show(const std::u16string& u) { return port::ToUtf8(u); }

std::string Hex(const std::u16string& u) {
  std::string out;
  for (char16_t c : u) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

void Say(const char* kind, const std::string& text) {
  std::printf("%s %s\n", kind, text.c_str());
  std::fflush(stdout);
}
void Check(bool good, const std::string& text) {
  if (!good) ++g_failures;
  Say(good ? "ok" : "FAILED", text);
}

bool MakeFile(const std::u16string& path, const char* text) {
  HANDLE h = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
  CloseHandle(h);
  return true;
}

// The file system's own answer: does opening `other` reach the file made
// as `made`?
bool SystemOpensAsOne(const std::u16string& made, const std::u16string& other) {
  port::FileIdentity a, b;
  return port::GetFileIdentity(made, a) && port::GetFileIdentity(other, b) && a == b;
}

void SpellingsOfOneFile(const std::u16string& base, const std::u16string& second, const std::u16string& linked) {
  std::u16string a = base + u"\\a.zmp";
  CreateDirectoryW(W(base + u"\\sub").c_str(), nullptr);
  Check(MakeFile(a, "a") && MakeFile(base + u"\\b.zmp", "b"), "made a.zmp and b.zmp in " + Show(base));
  Check(CopyFileW(W(a).c_str(), W(base + u"\\copy.zmp").c_str(), TRUE) != 0, "copied a.zmp to copy.zmp");
  // A drive letter mapped onto the folder.
  Check(SystemOpensAsOne(a, second + u"a.zmp"), "the system opens " + Show(second) + "a.zmp as a.zmp");
  Check(port::SameFile(a, second + u"a.zmp"), "SameFile: a.zmp by the second drive letter");
  Check(port::SameFile(second + u"SUB", base + u"\\sub"), "SameFile: a folder by the second drive letter");
  Check(port::SameFile(second + u"new\\Neu.zmp", base + u"\\NEW\\neu.zmp"),
        "SameFile: a name that does not exist yet, below the folder by either letter");
  Check(!port::SameFile(second + u"b.zmp", a), "SameFile: b.zmp by the second letter is not a.zmp");
  Check(!port::SameFile(second + u"copy.zmp", a), "SameFile: a copy is another file");
  // The folder through a link to it.
  Check(SystemOpensAsOne(a, linked + u"\\a.zmp"), "the system opens " + Show(linked) + "\\a.zmp as a.zmp");
  Check(port::SameFile(linked + u"\\A.ZMP", a), "SameFile: A.ZMP through the linked folder");
  Check(!port::SameFile(linked + u"\\b.zmp", a), "SameFile: b.zmp through the linked folder is not a.zmp");
  // A hard link.
  std::u16string hard = base + u"\\sub\\hard.zmp";
  if (CreateHardLinkW(W(hard).c_str(), W(a).c_str(), nullptr)) {
    Check(SystemOpensAsOne(a, hard), "the system opens the hard link as a.zmp");
    Check(port::SameFile(hard, second + u"A.zmp"), "SameFile: a hard link and the second letter's spelling");
  } else {
    Check(false, "CreateHardLinkW failed: " + std::to_string(GetLastError()));
  }
  // A drive letter given to the folder as subst gives it (DefineDosDeviceW),
  // and a junction or symbolic link made by the system: told when this
  // system does not make them.
  if (DefineDosDeviceW(0, L"R:", W(base).c_str()) && GetFileAttributesW(L"R:\\a.zmp") != INVALID_FILE_ATTRIBUTES) {
    Check(port::SameFile(u"R:\\a.zmp", a) && !port::SameFile(u"R:\\b.zmp", a), "SameFile: a.zmp by subst's R:");
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"R:", nullptr);
  } else {
    Say("NOTE", "DefineDosDeviceW gives no drive R: here (the check's own drive letter stands for it)");
  }
  std::u16string jl = base + u"\\jl";
  if (CreateSymbolicLinkW(W(jl).c_str(), W(base + u"\\sub").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
      GetFileAttributesW(W(jl + u"\\hard.zmp").c_str()) != INVALID_FILE_ATTRIBUTES) {
    Check(port::SameFile(jl + u"\\hard.zmp", a), "SameFile: a.zmp's hard link through a symbolic link folder");
  } else {
    Say("NOTE", "CreateSymbolicLinkW makes no folder link here (the check's linked folder stands for it)");
  }
}

// Pairs of units to try: every unit the system's upper case changes, with
// that upper case, and pairs that other case tables fold.
std::vector<std::pair<char16_t, char16_t>> CasePairs(size_t& systemPairs) {
  std::vector<std::pair<char16_t, char16_t>> system, other;
  for (uint32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    std::u16string c(1, static_cast<char16_t>(u)), key = port::FileNameCaseKey(c);
    if (key != c) system.push_back({c[0], key[0]});
  }
  systemPairs = system.size();
  const std::pair<char16_t, char16_t> others[] = {
      {0x03C2, 0x03A3}, {0x03C2, 0x03C3}, {0x03C3, 0x03A3},  // ς Σ σ
      {0x017F, u's'},   {0x017F, u'S'},   {0x0131, u'I'},   {0x0130, u'i'},   {0x00DF, 0x1E9E},
      {0x212A, u'k'},   {0x212B, 0x00E5}, {0x2126, 0x03C9}, {0x01C5, 0x01C6}, {0x01C4, 0x01C5},
      {0x10D0, 0x1C90}, {0xAB70, 0x13A0}, {0x13F8, 0x13F0}, {0x1E9B, 0x1E60}, {0x0345, 0x0399},
      {0x03D0, 0x0392}, {0x03F5, 0x0395}, {0x1FBE, 0x0399}, {0x00B5, 0x039C}, {0x00FF, 0x0178},
      {0x2170, 0x2160}, {0x24D0, 0x24B6}, {0x0561, 0x0531}, {0x0461, 0x0460}, {0xFF41, 0xFF21},
      {0x03AC, 0x0386}, {0x1F00, 0x1F08}, {0x2C30, 0x2C00}, {0xA641, 0xA640}, {0x0250, 0x2C6F},
  };
  std::mt19937 draw(86);
  std::shuffle(system.begin(), system.end(), draw);
  if (system.size() > kDrawn) system.resize(kDrawn);
  system.insert(system.end(), std::begin(others), std::end(others));
  return system;
}

void CasePairsJudgedByTheSystem(const std::u16string& base) {
  // The key and CompareStringOrdinal agree on every unit.
  int keyFaults = 0;
  for (uint32_t u = 1; u < 0x10000; ++u) {
    std::u16string c(1, static_cast<char16_t>(u)), key = port::FileNameCaseKey(c);
    bool same = CompareStringOrdinal(reinterpret_cast<const wchar_t*>(c.data()), 1,
                                     reinterpret_cast<const wchar_t*>(key.data()), 1, TRUE) == CSTR_EQUAL;
    if (!same || port::FileNameCaseKey(key) != key || !port::SameFileName(c, key)) {
      if (++keyFaults <= 5) Say("FAILED", "the case key of U+" + Hex(c) + " is U+" + Hex(key));
    }
  }
  Check(keyFaults == 0, "every unit's case key is the same name for CompareStringOrdinal (" +
                            std::to_string(keyFaults) + " faults)");
  size_t systemPairs = 0;
  auto pairs = CasePairs(systemPairs);
  Say("ok", "the system's upper-case table changes " + std::to_string(systemPairs) + " units; " +
                std::to_string(pairs.size()) + " pairs drawn");
  std::u16string dir = base + u"\\case";
  CreateDirectoryW(W(dir).c_str(), nullptr);
  int n = 0, ruleFaults = 0, newNameDiffs = 0, foldedByFs = 0;
  for (const auto& [x, y] : pairs) {
    // A folder for each pair: two units may share one upper case.
    std::u16string d = dir + u"\\" + port::FromUtf8(std::to_string(++n));
    CreateDirectoryW(W(d).c_str(), nullptr);
    std::u16string nx = u"第" + std::u16string(1, x) + u"章.zmp", ny = u"第" + std::u16string(1, y) + u"章.zmp";
    if (!MakeFile(d + u"\\" + nx, "x")) {
      Check(false, "no file can be named " + Hex(nx) + " (error " + std::to_string(GetLastError()) + ")");
      continue;
    }
    bool fs = SystemOpensAsOne(d + u"\\" + nx, d + u"\\" + ny);
    foldedByFs += fs ? 1 : 0;
    // The rule asks the file system about a file that exists.
    if (port::SameFile(d + u"\\" + nx, d + u"\\" + ny) != fs) {
      ++ruleFaults;
      Say("FAILED", "SameFile of " + Show(nx) + " (" + Hex(nx) + ") and " + Show(ny) + " (" + Hex(ny) + ") is " +
                        (fs ? "false" : "true") + "; the file system opens them as " + (fs ? "one" : "two"));
    }
    // Names that do not exist yet are the system's name comparison's to
    // judge; where the file system folds otherwise, say so.
    bool byName = port::SameFile(d + u"\\新\\" + nx, d + u"\\新\\" + ny);
    bool compare = CompareStringOrdinal(reinterpret_cast<const wchar_t*>(nx.data()), static_cast<int>(nx.size()),
                                        reinterpret_cast<const wchar_t*>(ny.data()), static_cast<int>(ny.size()),
                                        TRUE) == CSTR_EQUAL;
    if (byName != compare) {
      ++ruleFaults;
      Say("FAILED", "SameFile of new names " + Hex(nx) + " and " + Hex(ny) + " differs from CompareStringOrdinal");
    }
    if (static_cast<size_t>(n) > kDrawn || (x < 0x80 && y < 0x80) || x == 0x2170)
      Say("CASE", "U+" + Hex(std::u16string(1, x)) + " U+" + Hex(std::u16string(1, y)) + " (" + Show(nx) + ", " +
                      Show(ny) + "): " + (fs ? "one file" : "two files"));
    if (byName != fs) {
      ++newNameDiffs;
      Say("DIFF", "U+" + Hex(std::u16string(1, x)) + " U+" + Hex(std::u16string(1, y)) + ": the file system opens them as " +
                      (fs ? "one" : "two") + ", CompareStringOrdinal compares them as " + (compare ? "one" : "two"));
    }
  }
  Check(ruleFaults == 0, "SameFile answers as the file system for every existing case pair, and as "
                         "CompareStringOrdinal for new names (" + std::to_string(n) + " pairs, " +
                             std::to_string(foldedByFs) + " one file)");
  Say("ok", std::to_string(newNameDiffs) + " pairs where the file system and CompareStringOrdinal differ");
}

void DeviceNames() {
  std::vector<std::u16string> names;
  const char16_t* const stems[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$", u"CLOCK$", u"CONIN",
                                   u"NULL", u"COM", u"LPT", u"COM10", u"LPT10", u"COM\u00b9", u"COM\u00b2",
                                   u"COM\u00b3", u"LPT\u00b9", u"LPT\u00b3", u"COM\u00b4", u"\uff2e\uff35\uff2c"};
  for (const char16_t* s : stems) names.push_back(s);
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    names.push_back(std::u16string(u"COM") + d);
    names.push_back(std::u16string(u"lpt") + d);
  }
  const char16_t* const tails[] = {u"", u".txt", u" ", u" .zmp", u".", u". .", u".tar.gz", u"x", u"\u3000"};
  std::vector<std::u16string> all;
  for (const auto& n : names)
    for (const char16_t* t : tails) {
      all.push_back(n + t);
      std::u16string lower = n + t;
      for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      all.push_back(lower);
    }
  int missed = 0, extra = 0;
  for (const auto& name : all) {
    std::wstring path = L"C:\\w\\" + W(name);
    wchar_t full[512] = {};
    DWORD len = GetFullPathNameW(path.c_str(), 511, full, nullptr);
    bool system = len > 4 && wcsncmp(full, L"\\\\.\\", 4) == 0;
    bool rule = !port::ReservedDeviceName(name).empty();
    if (system && !rule) {
      ++missed;
      Say("FAILED", "the system reads '" + Show(name) + "' as a device, the rule does not");
    } else if (rule && !system) {
      // Told once for each device name, by its bare capitals.
      if (++extra && name == port::ReservedDeviceName(name))
        Say("DIFF", "the rule refuses '" + Show(name) + "' as a device (with every ending), this system reads it as a file name");
    }
  }
  Check(missed == 0, "every name this system reads as a device is a device by the rule (" +
                         std::to_string(all.size()) + " names, " + std::to_string(extra) + " refused beyond it)");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wine_samefile BASE SECOND LINKED\n");
    return 2;
  }
  std::u16string base = U(argv[1]), second = U(argv[2]), linked = U(argv[3]);
  if (!second.empty() && second.back() != u'\\') second += u'\\';
  SpellingsOfOneFile(base, second, linked);
  CasePairsJudgedByTheSystem(base);
  DeviceNames();
  std::printf("%s\n", g_failures ? "FAILED" : "passed");
  return g_failures ? 1 : 0;
}
