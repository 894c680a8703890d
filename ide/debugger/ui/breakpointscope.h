// Which open documents a debug run gathers breakpoint markers from: those
// in the selected project's folder (the project file's path up to its last
// backslash) or below it, under any spelling of the folder. A project file
// without a folder gathers from every document.
#pragma once

#include <string>
#include <string_view>

#include "ide/framework/documents.h"

namespace zdbg {

inline std::u16string ProjectFolderOf(std::u16string_view projectFile) {
  size_t sep = projectFile.rfind(u'\\');
  return sep == std::u16string_view::npos ? std::u16string() : std::u16string(projectFile.substr(0, sep));
}

inline bool DocumentUnderFolder(std::u16string_view documentPath, std::u16string_view folder) {
  return folder.empty() || zfw::PathInFolder(std::u16string(documentPath), std::u16string(folder));
}

}  // namespace zdbg
