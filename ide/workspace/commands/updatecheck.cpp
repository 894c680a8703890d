/*
 * Turns the server's version text into four numbers and compares them field by field with another
 * version, and tests whether an address starts with a web scheme. The functions share no state and
 * report bad input only through their results.
 */
#include "ide/workspace/commands/updatecheck.h"

#include <climits>

namespace zcmd {

namespace {

// Clamping inside the loop keeps v small enough that the next multiplication by ten cannot
// overflow, however many digits follow.
unsigned ReadNumber(std::u16string_view part) {
  size_t i = 0;
  while (i < part.size() && (part[i] == u' ' || (part[i] >= u'\t' && part[i] <= u'\r'))) ++i;
  unsigned long long v = 0;
  for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
    v = v * 10 + static_cast<unsigned>(part[i] - u'0');
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<unsigned>(v);
}

// The prefix must be given in lower case, since only text is folded.
bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

Version ParseVersionText(std::u16string_view text) {
  std::u16string_view parts[4];
  std::u16string_view rest = text;
  // "1.2" gives 1, 0, 0, 2: the text after the last dot found lands in the revision.
  for (int i = 0; i < 3; ++i) {
    size_t dot = rest.find(u'.');
    if (dot == std::u16string_view::npos) continue;  // this part stays empty
    parts[i] = rest.substr(0, dot);
    rest.remove_prefix(dot + 1);
  }
  parts[3] = rest;
  return Version{ReadNumber(parts[0]), ReadNumber(parts[1]), ReadNumber(parts[2]), ReadNumber(parts[3])};
}

bool IsNewerVersion(const Version& v, const Version& own) {
  const unsigned a[4] = {v.major, v.minor, v.build, v.revision};
  const unsigned b[4] = {own.major, own.minor, own.build, own.revision};
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] > b[i];
  return false;
}

bool IsWebAddress(std::u16string_view address) {
  return (StartsNoCase(address, u"http://") && address.size() > 7) ||
         (StartsNoCase(address, u"https://") && address.size() > 8);
}

}  // namespace zcmd
