#include "dlgsmith/model/paths.h"

#include <vector>

namespace dlg {

namespace {

constexpr size_t kMaxPath = 260;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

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
  if (common == from.names.size()) out = u".";
  for (size_t i = common; i < from.names.size(); ++i) out += i == common ? u".." : u"\\..";
  for (size_t i = common; i < to.names.size(); ++i) out += u"\\" + to.names[i];
  if (out.size() >= kMaxPath) return false;
  relative = out;
  return true;
}

namespace {

// The simple upper case of a character, for the scripts whose letters come
// in case pairs; others are their own upper case.
char16_t UpperLetter(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return u'I';
    if (c == 0x130 || c == 0x138 || c == 0x149) return c;
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x17F) return u'S';
    return oddUpper ? static_cast<char16_t>((c & 1) ? c : c - 1) : static_cast<char16_t>(c & ~1u);
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 0x3F);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return static_cast<char16_t>(c & ~1u);
  if (c >= 0x4C1 && c <= 0x4CE) return static_cast<char16_t>((c & 1) ? c : c - 1);
  if (c == 0x4CF) return 0x4C0;
  if (c >= 0x561 && c <= 0x586) return static_cast<char16_t>(c - 0x30);
  if (c >= 0x1E00 && c <= 0x1EFF && !(c >= 0x1E96 && c <= 0x1E9F)) return static_cast<char16_t>(c & ~1u);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

}  // namespace

std::u16string FileNameKey(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = UpperLetter(c);
  return out;
}

}  // namespace dlg
