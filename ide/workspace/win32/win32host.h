// The build host's Windows side for the frame: tools run hidden with their
// output passed on chunk by chunk while the UI's messages are dispatched,
// built programs start shown and unwatched, and tools start by their short
// paths.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ide/workspace/build/buildhost.h"

class Win32BuildHost : public BuildHost {
 public:
  explicit Win32BuildHost(std::u16string programFolder) : programFolder_(std::move(programFolder)) {}

  std::function<void(const std::u16string&)> print;  // the frame's PrintOutput
  std::function<void()> clear;                       // the frame's ClearBuildOutput
  std::function<bool(const std::u16string&)> saveDocumentsUnder;
  std::function<std::vector<std::u16string>()> modifiedDocuments;
  std::function<bool(const std::u16string&)> saveDocument;

  void PrintOutput(const std::u16string& text) override {
    if (print) print(text);
  }
  void ClearBuildOutput() override {
    if (clear) clear();
  }
  bool SaveDocumentsUnder(const std::u16string& folder) override {
    return !saveDocumentsUnder || saveDocumentsUnder(folder);
  }
  std::vector<std::u16string> ModifiedDocuments() override {
    return modifiedDocuments ? modifiedDocuments() : std::vector<std::u16string>();
  }
  bool SaveDocument(const std::u16string& path) override { return !saveDocument || saveDocument(path); }
  int RunToolCaptured(const std::u16string& commandLine, const std::u16string& folder) override;
  void StartProgram(const std::u16string& path, const std::u16string& folder) override;
  std::u16string ShortPath(const std::u16string& path) override;
  std::u16string ProgramFolder() override { return programFolder_; }

 private:
  std::u16string programFolder_;
};
