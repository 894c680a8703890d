/*
 * Converts paths between relative and absolute forms and text between wide strings and the system
 * code page. The relative and absolute functions work on the text with backslashes as separators,
 * measured from the folder of a base file, and undo each other. Code-page conversions go through
 * the port layer, which also answers the folder questions.
 */
#include "ide/workspace/model/paths.h"

#include <cstring>

#include "port/fs.h"
#include "port/port.h"

namespace {

// Folds ASCII letters only. The length never changes, so positions found in a lowered copy are
// valid in the original path.
char16_t LowerLetter(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Lower(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerLetter(c);
  return out;
}

bool StartsWith(const std::u16string& s, const char16_t* prefix) {
  size_t n = std::char_traits<char16_t>::length(prefix);
  return s.size() >= n && s.compare(0, n, prefix) == 0;
}

bool IsAbsolute(const std::u16string& path) {
  if (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) return true;
  // A drive prefix is enough here: "C:x" counts as absolute too.
  return path.size() >= 2 && path[1] == u':';
}

}  // namespace

bool MakeRelativePath(const std::u16string& base, std::u16string& path) {
  if (!path.empty() && path.back() != u'\\' && port::FolderExists(path)) path += u'\\';
  const std::u16string b = Lower(base);
  std::u16string p = Lower(path);
  // Longest run of leading folders that the path shares with the base.
  std::u16string common, taken;
  // Moves one folder at a time from p to taken. Comparing whole folders with their backslash keeps
  // "C:\AB\" from matching "C:\A\".
  for (size_t slash; (slash = p.find(u'\\')) != std::u16string::npos;) {
    taken += p.substr(0, slash + 1);
    p.erase(0, slash + 1);
    if (b.compare(0, taken.size(), taken) != 0) break;
    common = taken;
  }
  if (common.empty()) return false;
  size_t lastSlash = b.rfind(u'\\');
  std::u16string folder = lastSlash == std::u16string::npos ? std::u16string() : b.substr(0, lastSlash + 1);
  if (folder == common) {
    path = u".\\" + path.substr(folder.size());
    return true;
  }
  std::u16string up;
  // One step up per base folder below the common part. From base "C:\A\B\p.x" to "C:\A\C\f.z" the
  // common part is "c:\a\", the rest of the folder "b\" holds one backslash, and the result is
  // "..\C\f.z".
  for (size_t i = common.size(); i < folder.size(); ++i)
    if (folder[i] == u'\\') up += u"..\\";
  path = up + path.substr(common.size());
  return true;
}

bool MakeAbsolutePath(const std::u16string& base, std::u16string& path) {
  size_t lastSlash = base.rfind(u'\\');
  if (lastSlash == std::u16string::npos) return false;
  // Without its trailing backslash: substr(1) of ".\f" brings one along.
  std::u16string folder = base.substr(0, lastSlash);
  if (StartsWith(path, u".\\")) {
    path = folder + path.substr(1);
    return true;
  }
  if (!StartsWith(path, u"..\\")) return false;
  std::u16string rest = path;
  // Each step drops the last folder: from "C:\A\B", "..\..\f" leaves "C:" and gives "C:\f". A
  // third step finds no backslash and fails; path is assigned only after the loop, so it stays
  // unchanged.
  while (StartsWith(rest, u"..\\")) {
    size_t up = folder.rfind(u'\\');
    if (up == std::u16string::npos) return false;
    folder.erase(up);
    rest.erase(0, 3);
  }
  path = folder + u"\\" + rest;
  return true;
}

bool ResolveFromDirectory(const std::u16string& folder, std::u16string& path) {
  // Joins the folder itself instead of making it the current folder, so
  // that nothing process-wide changes and no length limit applies.
  if (folder.empty()) {
    path = port::FullPath(path);
    return true;
  }
  if (!port::FolderExists(folder)) {
    path.clear();
    return false;
  }
  if (IsAbsolute(path)) {
    path = port::FullPath(path);
  } else {
    std::u16string joined = folder;
    if (joined.back() != u'\\' && joined.back() != u'/') joined += u'\\';
    path = port::FullPath(joined + path);
  }
  return true;
}

std::u16string GetDirectoryPart(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(0, slash + 1);
}

std::u16string GetExtensionPart(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : path.substr(dot + 1);
}

int AnsiToWide(const char* text, std::u16string& out) {
  if (!text) return 0;
  out = port::FromSystemCodePage(text);
  return static_cast<int>(out.size()) + 1;
}

std::u16string ToWideString(const char* text) { return text ? port::FromSystemCodePage(text) : std::u16string(); }

std::string ToAnsiString(const std::u16string& text) { return port::ToSystemCodePage(text); }

size_t CopyToAnsiBuffer(size_t size, const std::u16string& text, char* buffer, bool* cut) {
  if (cut) *cut = false;
  if (!buffer || size == 0) return 0;
  std::string ansi = port::ToSystemCodePage(text);
  // The terminator counts: with size 4, "abcdef" is cut to "abc" and the answer is 4.
  if (ansi.size() + 1 > size) {
    ansi = port::CutAtCharacter(ansi, size - 1);
    if (cut) *cut = true;
  }
  std::memcpy(buffer, ansi.data(), ansi.size());
  buffer[ansi.size()] = '\0';
  return ansi.size() + 1;
}
