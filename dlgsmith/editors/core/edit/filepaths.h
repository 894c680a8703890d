// The "File" properties of file-backed resources without the window: whether
// a stored path is absolute, the path made absolute against the script's
// folder or relative to it, and the checks of a typed path.
#pragma once

#include <string>

namespace dlg {

// A drive path ("C:..."), or one from the root ("\..." or "/...").
bool IsAbsolutePathText(const std::u16string& path);
// The folder joined with a relative path by a backslash, "." and ".."
// resolved; an absolute path is only resolved. Separators become backslashes.
std::u16string MakeAbsolutePath(const std::u16string& folder, const std::u16string& path);
// The path relative to the folder (".\name" inside it, "..\" steps above
// it; names compared without case); false when there is none (another
// drive or root) or it would reach 260 characters.
bool MakeRelativePath(const std::u16string& folder, const std::u16string& path, std::u16string& relative);
// A typed path: "File name is too long" (260 characters or more) or "File
// doesn't exist"; empty when it may be taken.
std::u16string CheckTypedPath(const std::u16string& path, bool exists);

}  // namespace dlg
