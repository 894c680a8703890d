/*
 * Runs outside programs through port::RunProcess, converting paths and arguments to UTF-16, after
 * a shell lookup has turned a bare name into a path.
 */
#include "tool_util.h"

#include "port/port.h"

namespace dlgtest {

std::u16string U(const std::string& s) { return port::FromUtf8(s); }

int RunTool(const std::string& program, std::vector<std::string> args, std::string& output) {
  std::string path = program;
  // A name with a slash, such as HaveTool's "/bin/sh", skips the lookup. The newline ending the
  // shell's answer must go before the answer serves as a path.
  if (program.find('/') == std::string::npos) {
    std::u16string lookup[] = {u"-c", U("command -v " + program)};
    std::string found;
    if (port::RunProcess(u"/bin/sh", lookup, 2, found) != 0) return -1;
    while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
    path = found;
  }
  std::vector<std::u16string> a;
  for (const std::string& s : args) a.push_back(U(s));
  return port::RunProcess(U(path), a.data(), static_cast<int>(a.size()), output);
}

bool HaveTool(const char* tool) {
  std::string out;
  return RunTool("/bin/sh", {"-c", std::string("command -v ") + tool}, out) == 0;
}

}  // namespace dlgtest
