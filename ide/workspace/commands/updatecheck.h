// The update check's decisions: reading the server's version text, the
// comparison with the IDE's own version, and which addresses may be used.
#pragma once

#include <string>
#include <string_view>

namespace zcmd {

struct Version {
  unsigned major = 0, minor = 0, build = 0, revision = 0;
};

// The IDE's own version.
constexpr Version kOwnVersion{1, 0, 2, 5};

// The most of the answer that is read.
constexpr size_t kUpdateAnswerLimit = 1023;

// Four parts split at the first three dots (a missing dot leaves its part
// empty and passes the rest on), each read as its leading decimal digits
// after leading white space; an empty or digitless part is 0, a number too
// large for an int is clamped to INT_MAX.
Version ParseVersionText(std::u16string_view text);

// True when v is newer than own: greater at the first field that differs.
bool IsNewerVersion(const Version& v, const Version& own = kOwnVersion);

// An address the update check may connect to or open: non-empty and
// beginning with "http://" or "https://" (ASCII case ignored).
bool IsWebAddress(std::u16string_view address);

}  // namespace zcmd
