// The system's open and save dialogs behind one call, so that the test
// build can answer them in place of a person.
#pragma once

#include <windows.h>

#include <string>

namespace dlg::kit {

struct FileDialogRequest {
  HWND owner = nullptr;
  bool save = false;
  // Display names and patterns as pairs of zero-terminated strings, ending
  // with an empty one.
  const wchar_t* filter = nullptr;
  int filterIndex = 1;  // 1-based
  const wchar_t* defaultExtension = nullptr;
  std::wstring initialName;
  std::wstring initialFolder;  // empty: the system's choice
};

// The chosen file's path; false when cancelled. The open dialog wants an
// existing file, the save dialog asks before replacing one. The process's
// current folder stays where it was, so relative names keep their meaning.
bool AskFileName(const FileDialogRequest& request, std::wstring& chosen);

// Answers every request in place of the dialogs (nullptr: the dialogs again).
using FileDialogAnswerer = bool (*)(const FileDialogRequest& request, std::wstring& chosen);
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

}  // namespace dlg::kit
