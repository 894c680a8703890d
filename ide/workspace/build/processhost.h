// A BuildHost on the port layer: tools run through port::RunCommandLine,
// their output (system code page) is decoded chunk by chunk without
// splitting a double-byte character, and the build output is kept as text
// and passed to a sink (zt_ws prints it).
#pragma once

#include <functional>
#include <string>

#include "ide/workspace/build/buildhost.h"

// Turns system-code-page chunks into wide text, carrying a lead byte that
// ends a chunk over to the next one.
class ChunkDecoder {
 public:
  std::u16string Decode(std::string_view chunk, bool last = false);

 private:
  std::string carry_;
};

class ProcessBuildHost : public BuildHost {
 public:
  explicit ProcessBuildHost(std::u16string programFolder) : programFolder_(std::move(programFolder)) {}

  std::function<void(const std::u16string&)> sink;  // every PrintOutput text
  std::function<void()> idle;                       // called while a tool runs
  std::u16string output;                            // everything printed since the last clear

  void PrintOutput(const std::u16string& text) override;
  void ClearBuildOutput() override { output.clear(); }
  int RunToolCaptured(const std::u16string& commandLine, const std::u16string& folder) override;
  void StartProgram(const std::u16string& path, const std::u16string& folder) override;
  std::u16string ProgramFolder() override { return programFolder_; }

 private:
  std::u16string programFolder_;
};
