// The "File" properties of file-backed resources without the window: whether
// a stored path is absolute, the path made absolute against the script's
// folder or relative to it, and the checks of a typed path.
#pragma once

#include <string>

#include "dlgsmith/model/paths.h"

namespace dlg {

// A typed path: "File name is too long" (260 characters or more) or "File
// doesn't exist"; empty when it may be taken.
std::u16string CheckTypedPath(const std::u16string& path, bool exists);

// The two ways a script can name a file the user chose: its absolute path,
// and the path relative to the script's folder as the script writes it
// ("a.bmp" inside the folder, "res\a.bmp", "..\art\a.bmp"; empty when
// there is none: another drive, or no folder yet).
struct PathDesignation {
  std::u16string absolute;
  std::u16string relative;
};
PathDesignation DesignatePath(const std::u16string& folder, const std::u16string& chosen);

// The question "Path designation" of the window layer: which of the two
// forms the script stores. Without one (no user interface) the relative
// form is taken.
using PathDesignator = std::u16string (*)(const PathDesignation& choice);
void SetPathDesignator(PathDesignator designator);
// The path a script stores for a chosen file: the absolute path when no
// relative one exists, else the form the user chose.
std::u16string AskRelativePath(const std::u16string& folder, const std::u16string& chosen);

}  // namespace dlg

namespace dlg {

class FileResource;

// The "File" properties of a file-backed resource over the document's
// payload folder.
// "Absolute path" set or cleared: the stored path in the other form; false
// (path unchanged) when no relative form exists.
bool SetFilePathAbsolute(FileResource& resource, bool absolute);
// A typed or chosen path: the error text of CheckTypedPath, or "Invalid
// file structure" for a file of the wrong form (the resource stays as it
// was); empty when the resource now reads the new file.
std::u16string SetFilePath(FileResource& resource, const std::u16string& path);

}  // namespace dlg
