#include "ide/framework/documents.h"

#include "port/fs.h"

namespace zfw {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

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

bool SameFilePath(const std::u16string& a, const std::u16string& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return port::SameFile(NormalFilePath(a), NormalFilePath(b));
}

bool PathInFolder(const std::u16string& path, const std::u16string& folder, std::u16string* rest) {
  if (path.empty() || folder.empty()) return false;
  std::u16string p = NormalFilePath(path), f = NormalFilePath(folder);
  // The root ("C:\\", "\\\\server\\share", "\\") is the last place looked at.
  size_t root = 1;
  if (p.size() >= 3 && p[1] == u':') {
    root = 3;
  } else if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    size_t share = p.find(u'\\', 2);
    root = share == std::u16string::npos ? p.size() : p.find(u'\\', share + 1);
    if (root == std::u16string::npos) root = p.size();
  }
  // The path itself, then each folder above it: the one the file system
  // (or, for names that do not exist, the name rule) finds to be `folder`.
  for (size_t end = p.size();;) {
    if (port::SameFile(p.substr(0, end), f)) {
      if (rest) *rest = p.substr(end);
      return true;
    }
    if (end <= root) return false;
    size_t sep = p.rfind(u'\\', end - 1);
    end = sep == std::u16string::npos || sep < root ? root : sep;
  }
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
