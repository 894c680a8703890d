/*
 * Checks and converts the file paths that a script stores for its resources. ScriptRelativeForm is
 * the common core: DesignatePath uses it to offer both forms of a chosen file, and
 * SetFilePathAbsolute to switch a stored path. A process-wide callback decides between the forms
 * when both exist.
 */
#include "dlgsmith/edit/filepaths.h"

#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/document.h"
#include "port/port.h"

namespace dlg {

namespace {

// The limit counts the terminating zero of a Windows path, so 259 characters is the longest
// accepted.
constexpr size_t kMaxPath = 260;

}  // namespace

std::u16string CheckTypedPath(const std::u16string& path, bool exists) {
  if (path.size() >= kMaxPath) return u"File name is too long";
  if (!exists) return u"File doesn't exist";
  return {};
}

namespace {

PathDesignator g_designator = nullptr;

// The relative form as a script writes it: without the leading ".\".
bool ScriptRelativeForm(const std::u16string& folder, const std::u16string& path, std::u16string& relative) {
  // Fails without a folder, and also when the result is ".", the folder itself. A leading "..\"
  // does not match ".\" and stays.
  if (folder.empty() || !MakeRelativePath(folder, path, relative)) return false;
  if (relative.rfind(u".\\", 0) == 0) relative.erase(0, 2);
  return relative != u".";
}

}  // namespace

PathDesignation DesignatePath(const std::u16string& folder, const std::u16string& chosen) {
  PathDesignation d;
  d.absolute = chosen;
  std::u16string relative;
  if (ScriptRelativeForm(folder, chosen, relative)) d.relative = relative;
  return d;
}

// Null restores the default, which takes the relative form without asking.
void SetPathDesignator(PathDesignator designator) { g_designator = designator; }

std::u16string AskRelativePath(const std::u16string& folder, const std::u16string& chosen) {
  PathDesignation d = DesignatePath(folder, chosen);
  if (d.relative.empty()) return d.absolute;
  return g_designator ? g_designator(d) : d.relative;
}

bool SetFilePathAbsolute(FileResource& resource, bool absolute) {
  const std::u16string& path = resource.File().GetPath();
  if (absolute) {
    if (!IsAbsolutePathText(path)) resource.File().SetPath(MakeAbsolutePath(PayloadFolder(), path));
    return true;
  }
  if (!IsAbsolutePathText(path)) return true;
  std::u16string relative;
  // Leaves before SetPath, so the stored path stays absolute when no relative form exists.
  if (!ScriptRelativeForm(PayloadFolder(), path, relative)) return false;
  resource.File().SetPath(relative);
  return true;
}

std::u16string SetFilePath(FileResource& resource, const std::u16string& path) {
  // Existence is checked on the path resolved by PayloadPath, while the resource is handed the
  // path as typed.
  std::u16string error = CheckTypedPath(path, port::FileExists(PayloadPath(path)));
  if (!error.empty()) return error;
  if (!resource.ReadFromPath(path)) return u"Invalid file structure";
  return {};
}

}  // namespace dlg
