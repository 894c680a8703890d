// What the build driver reaches outside itself: the output pane, the open
// documents, the tool runner and the program launcher. The frame implements
// it on Windows; tests and zt_ws implement it on the port layer.
#pragma once

#include <string>
#include <vector>

#include "port/fs.h"

class BuildHost {
 public:
  virtual ~BuildHost() = default;
  // Appends text to the build output.
  virtual void PrintOutput(const std::u16string& text) = 0;
  virtual void ClearBuildOutput() {}
  // Saves every modified open document in folder or below it; false when
  // one of them could not be saved (the user was told why).
  virtual bool SaveDocumentsUnder(const std::u16string& folder) { return true; }
  // The paths of the open documents with unsaved changes.
  virtual std::vector<std::u16string> ModifiedDocuments() { return {}; }
  // Saves the open document of that path; false when it could not be saved
  // (the user was told why).
  virtual bool SaveDocument(const std::u16string& path) { return true; }
  // Runs a command line with folder as its current folder (empty: the
  // caller's), its output appended to the build output as it arrives.
  // Answers the exit code, or -1 when it cannot be started.
  virtual int RunToolCaptured(const std::u16string& commandLine, const std::u16string& folder) = 0;
  // Starts a built program without waiting for it.
  virtual void StartProgram(const std::u16string& path, const std::u16string& folder) {}
  // The system's short (8.3) form of an existing path; the path itself
  // where there is none.
  virtual std::u16string ShortPath(const std::u16string& path) { return path; }
  // The program folder of the IDE, without a trailing backslash.
  virtual std::u16string ProgramFolder() = 0;
  // File removal, replaceable so that tests can deny access.
  virtual port::FsResult RemoveFile(const std::u16string& path) { return port::RemoveFile(path); }
};
