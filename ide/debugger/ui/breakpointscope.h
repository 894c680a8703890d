// Which open documents a debug run gathers breakpoint markers from: those
// whose path begins with the selected project's folder (the project file's
// path up to its last backslash; none gives the empty folder, which every
// path begins with). A plain, case-sensitive prefix test.
#pragma once

#include <string>
#include <string_view>

namespace zdbg {

inline std::u16string ProjectFolderOf(std::u16string_view projectFile) {
  size_t sep = projectFile.rfind(u'\\');
  return sep == std::u16string_view::npos ? std::u16string() : std::u16string(projectFile.substr(0, sep));
}

inline bool DocumentUnderFolder(std::u16string_view documentPath, std::u16string_view folder) {
  return documentPath.substr(0, folder.size()) == folder;
}

}  // namespace zdbg
