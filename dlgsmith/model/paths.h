// Paths as scripts name files: absolute or relative to the script's folder,
// "." and ".." resolved, names compared without case, backslashes written.
#pragma once

#include <string>
#include <string_view>

namespace dlg {

// A drive path ("C:..."), or one from the root ("\..." or "/...").
bool IsAbsolutePathText(const std::u16string& path);
// The folder joined with a relative path by a backslash, "." and ".."
// resolved; an absolute path is only resolved. Separators become backslashes.
std::u16string MakeAbsolutePath(const std::u16string& folder, const std::u16string& path);
// The path relative to the folder (".\name" inside it, "..\" steps above
// it; names compared as the system compares file names); false when there is none (another
// drive or root) or it would reach 260 characters.
bool MakeRelativePath(const std::u16string& folder, const std::u16string& path, std::u16string& relative);

// A file name in the form the system compares names in (port::FileNameCaseKey:
// each UTF-16 unit at the system's upper case), so that two names that
// differ only in case have one key.
std::u16string FileNameKey(std::u16string_view name);

}  // namespace dlg
