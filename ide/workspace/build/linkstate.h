// What a link reads, for the decision that a program must be linked again:
// the settings that enter the link line, and the version of every file the
// linker takes (objects, compiled resources, .def files and the import
// libraries the objects ask for).
#pragma once

#include <string>
#include <utility>
#include <vector>

// The libraries an object file asks the linker for (the paths of its
// /DEFAULTLIB:"…" directives, in system-code-page text), in order, each
// once. Any bytes are accepted; what is not such a directive is passed over.
std::vector<std::u16string> ObjectLibraries(const std::string& objectBytes);

struct LinkState {
  int programType = 0;
  int subsystem = 0;
  std::u16string linker;
  std::u16string target;
  // Full paths, in the order the link line names them.
  std::vector<std::u16string> objects, resources, defFiles;
};

// A short text (a 64-bit digest in hex) of the settings and of the path and
// version (FileVersionText) of every file the link reads, the libraries
// named by the objects included; a file that is missing enters as such.
std::u16string LinkStateText(const LinkState& state);

// A short text of the same kind for the tools of a compile (the compiler
// and the language file it reads, or the resource compiler): the path and
// version of each. An output made by other tools is stale.
std::u16string ToolStateText(const std::vector<std::u16string>& files);
// The same over files whose versions were taken earlier (path, version):
// equal to ToolStateText of the paths while none of them changed.
std::u16string FilesStateText(const std::vector<std::pair<std::u16string, std::u16string>>& files);
