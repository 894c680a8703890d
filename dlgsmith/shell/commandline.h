// The command line: a file to open, "-delete" with a file to remove, and
// "-convert" with an input and an output, the road by which the IDE uses
// Dlgsmith as its resource compiler.
#pragma once

#include <string>
#include <vector>

namespace dlg {

struct ScanResult {
  bool converted = false;  // a conversion ran; exitCode is the process's
  int exitCode = 0;
  std::u16string fileToOpen;
};

// args[0] is the program's own path.
ScanResult ScanCommandLine(const std::vector<std::u16string>& args);

// Loads input and saves it as output in the format of output's extension,
// with no window. 0 on success; 1 when anything failed, after printing the
// messages to standard error; no output is left behind then.
int RunConversion(const std::u16string& input, const std::u16string& output);

// Start-up shared by both entries: log, settings, resource kinds.
void InitializeDlgsmith();

}  // namespace dlg
