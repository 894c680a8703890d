// Relative paths for the form writer.
#pragma once

#include <string>

// Rewrites path (backslashes) relative to the folder of the file base: ".\"
// before a path in that folder or below it, one "..\" per folder to climb
// otherwise; letter case is ignored in the comparison. false, path
// unchanged, when the two share no leading folder (two drives).
//
// The workspace's path helpers hold the same rule for solutions and
// projects; this is the form designer's one call into it.
bool FormRelativePath(const std::u16string& base, std::u16string& path);
