#include "ide/framework/documents.h"

#include "port/fs.h"

namespace zfw {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The capital the file system compares a letter as. Windows folds case by
// a table of simple upper-case mappings; this covers the scripts whose
// letters have case in names people type (Latin, Greek, Cyrillic and the
// full-width Latin letters). Every mapping keeps one unit for one, so a
// folded path has its normal form's length.
char16_t Capital(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    if (oddUpper) return (c & 1) == 0 ? static_cast<char16_t>(c - 1) : c;
    return (c & 1) == 1 ? static_cast<char16_t>(c - 1) : c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

// The normal form with every letter at its capital: equal keys, one file.
std::u16string FileKey(const std::u16string& path) {
  std::u16string key = NormalFilePath(path);
  for (char16_t& c : key) c = Capital(c);
  return key;
}

}  // namespace

namespace {

// One round of the normal form's text rules (the disk is not asked).
std::u16string NormalFormOnce(const std::u16string& raw) {
  if (raw.empty()) return raw;
  // "\\?\C:\x" and "\\?\UNC\srv\share\x" (and the "\\.\" forms) name
  // what the path after the prefix names.
  std::u16string path = raw;
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
      IsSeparator(path[3])) {
    std::u16string rest = path.substr(4);
    if (rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') && (rest[1] == u'N' || rest[1] == u'n') &&
        (rest[2] == u'C' || rest[2] == u'c') && IsSeparator(rest[3]))
      path = u"\\\\" + rest.substr(4);
    else if (rest.size() >= 2 && rest[1] == u':')
      path = rest;
  }
  bool driveRooted = path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]);
  std::u16string p = driveRooted || IsSeparator(path[0]) ? path : port::FullPath(path);
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  // The root the ".." segments stop at: "C:\", "\\server\share" or "\".
  std::u16string root;
  size_t at = 0;
  if (p.size() >= 3 && p[1] == u':' && p[2] == u'\\') {
    root = p.substr(0, 3);
    at = 3;
  } else if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    root = u"\\\\";
    at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < p.size() && p[at] == u'\\') ++at;
      size_t end = p.find(u'\\', at);
      if (end == std::u16string::npos) end = p.size();
      if (part == 1) root += u'\\';
      root += p.substr(at, end - at);
      at = end;
    }
  } else if (!p.empty() && p[0] == u'\\') {
    root = u"\\";
    at = 1;
  }
  std::vector<std::u16string> segments;
  while (at <= p.size()) {
    size_t end = p.find(u'\\', at);
    if (end == std::u16string::npos) end = p.size();
    std::u16string seg = p.substr(at, end - at);
    if (seg == u"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != u".") {
      segments.push_back(seg);
    }
    at = end + 1;
  }
  // Windows drops what a name cannot end in: one dot at the end of a
  // folder's name ("x.\\a" is "x\\a"), and every dot and blank at the end
  // of the last name ("a.zmp. ." is "a.zmp"; a last name of dots and
  // blanks only is dropped, and the name before it is the last).
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    std::u16string& seg = segments[i];
    if (seg.size() >= 2 && seg.back() == u'.' && seg[seg.size() - 2] != u'.') seg.pop_back();
  }
  while (!segments.empty()) {
    std::u16string& last = segments.back();
    while (!last.empty() && (last.back() == u'.' || last.back() == u' ')) last.pop_back();
    if (!last.empty()) break;
    segments.pop_back();
  }
  std::u16string out = root;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0 || (!out.empty() && out.back() != u'\\')) out += u'\\';
    out += segments[i];
  }
  return out;
}

}  // namespace

std::u16string NormalFilePath(const std::u16string& raw) {
  // A round can leave what the next reads otherwise ("\\\\?\\UNC\\..." with
  // a run of separators before the "?"): the rounds go on until the text
  // stands still. Every change shortens it or resolves what the next round
  // keeps, so a few rounds are enough.
  std::u16string out = NormalFormOnce(raw);
  for (int round = 0; round < 8; ++round) {
    std::u16string again = NormalFormOnce(out);
    if (again == out) break;
    out.swap(again);
  }
  // A short name ("LONG~SUC.ZMP") of a file or folder that exists is that
  // item's long name.
  if (out.find_first_not_of(u"\\") != std::u16string::npos && !(out.size() == 3 && out[1] == u':'))
    out = port::LongPathName(out);
  return out;
}

bool SameFilePath(const std::u16string& a, const std::u16string& b) { return FileKey(a) == FileKey(b); }

bool PathInFolder(const std::u16string& path, const std::u16string& folder, std::u16string* rest) {
  if (path.empty() || folder.empty()) return false;
  std::u16string p = FileKey(path), f = FileKey(folder);
  if (p.compare(0, f.size(), f) != 0) return false;
  if (p.size() > f.size() && f.back() != u'\\' && p[f.size()] != u'\\') return false;
  if (rest) *rest = NormalFilePath(path).substr(f.size());
  return true;
}

size_t OtherDocumentWithPath(const std::vector<std::u16string>& paths, size_t self, const std::u16string& target) {
  if (target.empty()) return static_cast<size_t>(-1);
  for (size_t i = 0; i < paths.size(); ++i)
    if (i != self && SameFilePath(paths[i], target)) return i;
  return static_cast<size_t>(-1);
}

std::u16string SaveAsStartFolder(const std::u16string& path, const std::u16string& fallback) {
  size_t sep = path.find_last_of(u"\\/");
  if (sep == std::u16string::npos) return fallback;
  // "C:\a.zmp" starts in "C:\", not in the drive's current folder.
  if (sep == 0 || (sep == 2 && path[1] == u':')) return path.substr(0, sep + 1);
  return path.substr(0, sep);
}

std::vector<size_t> WindowMenuDocuments(size_t count, size_t active, size_t max) {
  std::vector<size_t> listed;
  for (size_t i = 0; i < count && i < max; ++i) listed.push_back(i);
  if (active < count && active >= max && !listed.empty()) listed.back() = active;
  return listed;
}

}  // namespace zfw
