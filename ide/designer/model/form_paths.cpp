// Relative paths for the form writer.
#include "ide/designer/model/form_paths.h"

namespace {
// Only A to Z change and each code unit maps to exactly one, so offsets found in the lowered
// copies also hold in the caller's path.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }
std::u16string LowerCopy(const std::u16string& s) {
  std::u16string out = s;
  for (char16_t& c : out) c = Lower(c);
  return out;
}
}  // namespace

bool FormRelativePath(const std::u16string& base, std::u16string& path) {
  const std::u16string b = LowerCopy(base);
  std::u16string p = LowerCopy(path);
  // Longest run of whole leading folders that the two share.
  size_t common = 0;
  size_t taken = 0;
  for (;;) {
    size_t slash = p.find(u'\\', taken);
    if (slash == std::u16string::npos) break;
    taken = slash + 1;
    // The compared run includes its backslash, so c:\ab never matches c:\abc; a base shorter than
    // the run ends the loop too.
    if (b.compare(0, taken, p, 0, taken) != 0) break;
    common = taken;
  }
  if (common == 0) return false;
  size_t lastSlash = b.rfind(u'\\');
  size_t folderLength = lastSlash == std::u16string::npos ? 0 : lastSlash + 1;
  if (folderLength == common) {
    path = u".\\" + path.substr(folderLength);
    return true;
  }
  std::u16string rest = path.substr(common);
  std::u16string up;
  // With base c:\a\b\f and path c:\a\x\i, common is 5 and folderLength 7: one backslash between
  // them gives ..\x\i.
  for (size_t i = common; i < folderLength; ++i)
    if (b[i] == u'\\') up += u"..\\";
  path = up + rest;
  return true;
}
