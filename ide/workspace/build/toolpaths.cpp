/*
 * Quotes paths, tests whether they exist, cuts or reads extensions, and turns a file's time and
 * size into texts. The quoting and extension helpers work on the string alone and never look at
 * the disk. The others ask port::GetFileFacts anew on each call and keep nothing, so an answer
 * holds only for that moment; a path without facts gives false or an empty text.
 */
#include "ide/workspace/build/toolpaths.h"

#include <ctime>

#include "port/fs.h"
#include "port/port.h"

void QuotePath(std::u16string& text) { text = u"\"" + text + u"\""; }

std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

bool PathExists(const std::u16string& path, bool folderAllowed) {
  port::FileFacts facts;
  if (path.empty() || !port::GetFileFacts(path, facts)) return false;
  return folderAllowed || !facts.isFolder;
}

std::u16string StripExtension(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  size_t slash = path.rfind(u'\\');
  // A dot before the last backslash belongs to a folder: "a.b\c" stays whole, while "a.b\c.rc"
  // becomes "a.b\c".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::u16string LowerExtension(const std::u16string& name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return std::u16string();
  std::u16string ext = name.substr(dot + 1);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}

std::u16string FileTimeText(const std::u16string& path) {
  port::FileFacts facts;
  if (!port::GetFileFacts(path, facts)) return std::u16string();
  // FILETIME units (100 ns since 1601) to seconds since 1970.
  std::time_t seconds = static_cast<std::time_t>(facts.lastWrite / 10000000 - 11644473600LL);
  const char* text = std::ctime(&seconds);
  // ctime answers null for a time it cannot convert, which then reads like a missing file.
  return text ? port::FromUtf8(text) : std::u16string();
}

std::u16string FileVersionText(const std::u16string& path) {
  port::FileFacts facts;
  if (path.empty() || !port::GetFileFacts(path, facts) || facts.isFolder) return std::u16string();
  return port::FromUtf8(std::to_string(facts.lastWrite) + " " + std::to_string(facts.size));
}
