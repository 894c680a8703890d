/*
 * Treats paths as plain text and never asks the file system. ResolveRelativePath brings a path
 * into a dotted form, then JoinRelativePath consumes its leading dots while MoveFolderUp shortens
 * the base.
 */
#include "foundation/paths.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

CWString FolderOf(const CWString& path) {
  int last = -1;
  for (int i = 0; i < path.GetLength(); ++i)
    if (IsSeparator(path.GetAt(i))) last = i;
  return last < 0 ? CWString() : path.Left(last + 1);
}

void MoveFolderUp(CWString& base) {
  int len = base.GetLength();
  while (len > 0 && IsSeparator(base.GetAt(len - 1))) --len;
  int cut = -1;
  // With "a\b\" the trimmed length is 3, the last separator before it is at 1, and "a\" remains;
  // "a\" itself becomes empty.
  for (int i = 0; i < len; ++i)
    if (IsSeparator(base.GetAt(i))) cut = i;
  base = cut < 0 ? CWString() : base.Left(cut + 1);
}

CWString JoinRelativePath(CWString base, CWString path) {
  if (path.GetLength() >= 2 && path.GetAt(0) == u'.' && path.GetAt(1) == u'\\')
    path = path.MidToEnd(2);
  // Once the base is empty, further "..\" steps are still consumed and leave it empty. Dots deeper
  // in the path stay as text.
  while (path.GetLength() > 2 && path.GetAt(0) == u'.' && path.GetAt(1) == u'.' &&
         path.GetAt(2) == u'\\') {
    path = path.MidToEnd(3);
    MoveFolderUp(base);
  }
  return base + path;
}

CWString ResolveRelativePath(const CWString& base, CWString path) {
  path.SlashesToBackslashes();
  if (!path.IsEmpty() && path.GetAt(0) == u'\\') {
    path = CWString(u".") + path;
  } else if (path.IsEmpty() || path.GetAt(0) != u'.') {
    path = CWString(u".\\") + path;
  }
  return JoinRelativePath(base, path);
}

std::u16string DeriveOutputPath(std::u16string_view path, std::u16string_view ext) {
  std::u16string out(path);
  size_t len = out.size();
  // The dot must be within the last four characters, so "a.html" with "obj" gives "a.html.obj".
  for (size_t back = 1; back <= 4 && back <= len; ++back) {
    char16_t c = out[len - back];
    if (c == u'\\' || c == u'/') break;  // only the file name's own dot counts
    if (c == u'.') {
      out.resize(len - back + 1);
      out.append(ext);
      return out;
    }
  }
  out.push_back(u'.');
  out.append(ext);
  return out;
}
