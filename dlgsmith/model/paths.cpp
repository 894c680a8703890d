/*
 * Resolves paths as text: Split cuts a path into root and names, dropping "." and folding "..",
 * and Join puts it together with backslashes. Absolute and relative paths are both built from
 * these split forms, so either separator is accepted and names are compared by the system's rules.
 */
#include "dlgsmith/model/paths.h"

#include <vector>

#include "port/fs.h"

namespace dlg {

namespace {

constexpr size_t kMaxPath = 260;

// Names as the system compares file names.
bool SameName(const std::u16string& a, const std::u16string& b) { return port::SameFileName(a, b); }

// The root ("C:", "" for a path from the root) and the resolved names.
struct SplitPath {
  std::u16string root;
  bool absolute = false;
  std::vector<std::u16string> names;
};

SplitPath Split(const std::u16string& path) {
  SplitPath out;
  size_t i = 0;
  if (path.size() >= 2 && path[1] == u':') {
    out.root = path.substr(0, 2);
    out.absolute = true;
    i = 2;
  }
  if (i < path.size() && (path[i] == u'\\' || path[i] == u'/')) out.absolute = true;
  std::u16string name;
  // A ".." cancels the name before it; with none to cancel it is dropped in an absolute path and
  // kept in a relative one, so "C:\..\a" gives "C:\a" and "a\..\..\b" gives "..\b".
  auto flush = [&] {
    if (name.empty() || name == u".") {
    } else if (name == u"..") {
      if (!out.names.empty() && out.names.back() != u"..")
        out.names.pop_back();
      else if (!out.absolute)
        out.names.push_back(name);
    } else {
      out.names.push_back(name);
    }
    name.clear();
  };
  for (; i < path.size(); ++i) {
    if (path[i] == u'\\' || path[i] == u'/')
      flush();
    else
      name += path[i];
  }
  flush();
  return out;
}

std::u16string Join(const SplitPath& p) {
  std::u16string out = p.root;
  if (p.absolute) out += u'\\';
  for (size_t i = 0; i < p.names.size(); ++i) {
    if (i) out += u'\\';
    out += p.names[i];
  }
  return out;
}

}  // namespace

bool IsAbsolutePathText(const std::u16string& path) {
  if (path.size() >= 2 && path[1] == u':') return true;
  return !path.empty() && (path[0] == u'\\' || path[0] == u'/');
}

std::u16string MakeAbsolutePath(const std::u16string& folder, const std::u16string& path) {
  if (IsAbsolutePathText(path)) return Join(Split(path));
  return Join(Split(folder + u"\\" + path));
}

bool MakeRelativePath(const std::u16string& folder, const std::u16string& path, std::u16string& relative) {
  SplitPath from = Split(folder), to = Split(path);
  if (!from.absolute || !to.absolute || !SameName(from.root, to.root)) return false;
  size_t common = 0;
  while (common < from.names.size() && common < to.names.size() && SameName(from.names[common], to.names[common]))
    ++common;
  std::u16string out;
  // One ".." stands for each folder name past the common part: from C:\a\b to C:\a\c\x.h gives
  // "..\c\x.h", while a file directly in the folder gives ".\x.h".
  if (common == from.names.size()) out = u".";
  for (size_t i = common; i < from.names.size(); ++i) out += i == common ? u".." : u"\\..";
  for (size_t i = common; i < to.names.size(); ++i) out += u"\\" + to.names[i];
  // The longest result is 259 characters, which leaves room for a terminating null; on failure
  // relative is untouched.
  if (out.size() >= kMaxPath) return false;
  relative = out;
  return true;
}

std::u16string FileNameKey(std::u16string_view name) { return port::FileNameCaseKey(name); }

}  // namespace dlg
