// Which file a path names, and the one device-name rule: the parts that are
// the same on every system. The file system's identity and the system's
// comparison of names come from fs_win32.cpp / fs_posix.cpp.
#include <vector>

#include "port/fs.h"

namespace port {

namespace {

bool IsDriveRooted(std::u16string_view p) { return p.size() >= 2 && p[1] == u':'; }

// A full path cut into its root ("C:\", "\\server\share" or "\") and its
// names, "." and ".." resolved (never above the root).
struct SplitFull {
  std::u16string root;
  std::vector<std::u16string> names;
};

SplitFull Split(std::u16string_view raw) {
  std::u16string p(raw);
#ifndef _WIN32
  // Natively a drive path names nothing the system could resolve: it is
  // taken as it stands.
  if (!IsDriveRooted(p))
#endif
    p = FullPath(p);
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  SplitFull out;
  size_t at = 0;
  if (IsDriveRooted(p)) {
    out.root = p.substr(0, 2) + u"\\";
    at = 2;
  } else if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    // "\\server\share" (also "\\?\C:" and "\\.\C:": the system resolves
    // what exists behind them).
    out.root = u"\\\\";
    at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < p.size() && p[at] == u'\\') ++at;
      size_t end = p.find(u'\\', at);
      if (end == std::u16string::npos) end = p.size();
      if (part == 1) out.root += u'\\';
      out.root += p.substr(at, end - at);
      at = end;
    }
  } else {
    out.root = u"\\";
  }
  while (at <= p.size()) {
    size_t end = p.find(u'\\', at);
    if (end == std::u16string::npos) end = p.size();
    std::u16string name = p.substr(at, end - at);
    if (name == u"..") {
      if (!out.names.empty()) out.names.pop_back();
    } else if (!name.empty() && name != u".") {
      out.names.push_back(name);
    }
    at = end + 1;
  }
#ifndef _WIN32
  // What Windows drops from names (GetFullPathNameW does it there), as
  // text: one dot at the end of a folder's name, the dots and blanks at
  // the end of the last name.
  for (size_t i = 0; i + 1 < out.names.size(); ++i) {
    std::u16string& name = out.names[i];
    if (name.size() >= 2 && name.back() == u'.' && name[name.size() - 2] != u'.') name.pop_back();
  }
  while (!out.names.empty()) {
    std::u16string& last = out.names.back();
    while (!last.empty() && (last.back() == u'.' || last.back() == u' ')) last.pop_back();
    if (!last.empty()) break;
    out.names.pop_back();
  }
#endif
  return out;
}

std::u16string Join(const SplitFull& s, size_t count) {
  std::u16string out = s.root;
  for (size_t i = 0; i < count; ++i) {
    if (!out.empty() && out.back() != u'\\') out += u'\\';
    out += s.names[i];
  }
  // A share's root is opened as "\\server\share\".
  if (count == 0 && out.size() > 2 && out.back() != u'\\') out += u'\\';
  return out;
}

// How many names at the end of the path do not exist (the identity of the
// part before them in `id`); -1 when not even the root exists.
int MissingNames(const SplitFull& s, FileIdentity& id) {
  for (size_t keep = s.names.size() + 1; keep-- > 0;)
    if (GetFileIdentity(Join(s, keep), id)) return static_cast<int>(s.names.size() - keep);
  return -1;
}

bool SameNames(const SplitFull& a, const SplitFull& b, size_t from) {
  if (a.names.size() != b.names.size()) return false;
  for (size_t i = from; i < a.names.size(); ++i)
    if (!SameFileName(a.names[i], b.names[i])) return false;
  return true;
}

}  // namespace

bool SameFile(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  SplitFull sa = Split(a), sb = Split(b);
  FileIdentity ia, ib;
  int ma = MissingNames(sa, ia), mb = MissingNames(sb, ib);
  if (ma == 0 && mb == 0) return ia == ib;
  if (ma < 0 || mb < 0) return SameFileName(sa.root, sb.root) && SameNames(sa, sb, 0);
  // The names that do not exist on one side are compared by name on both,
  // below folders that exist on both.
  size_t missing = static_cast<size_t>(ma > mb ? ma : mb);
  if (sa.names.size() < missing || sb.names.size() < missing) return false;
  size_t ka = sa.names.size() - missing, kb = sb.names.size() - missing;
  if (static_cast<size_t>(ma) != missing && !GetFileIdentity(Join(sa, ka), ia)) return false;
  if (static_cast<size_t>(mb) != missing && !GetFileIdentity(Join(sb, kb), ib)) return false;
  if (ia != ib) return false;
  for (size_t i = 0; i < missing; ++i)
    if (!SameFileName(sa.names[ka + i], sb.names[kb + i])) return false;
  return true;
}

std::u16string ReservedDeviceName(std::u16string_view name) {
  size_t sep = name.find_last_of(u"\\/");
  if (sep != std::u16string_view::npos) name.remove_prefix(sep + 1);
  std::u16string_view stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  std::u16string upper(stem);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (const char16_t* d : kDevices)
    if (upper == d) return upper;
  if (upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0)) {
    char16_t n = upper[3];
    if ((n >= u'1' && n <= u'9') || n == 0xB9 || n == 0xB2 || n == 0xB3) return upper;
  }
  return {};
}

}  // namespace port
