/*
 * Fills the system's file dialog structure from a request and returns the picked path, unless an
 * answerer is set, which then replaces the dialog entirely.
 */
#include "dlgsmith/windows/kit/filedialog.h"

#include <commdlg.h>

#include <vector>

namespace dlg::kit {

namespace {
FileDialogAnswerer g_answerer = nullptr;
}

void SetFileDialogAnswerer(FileDialogAnswerer answerer) { g_answerer = answerer; }

bool AskFileName(const FileDialogRequest& request, std::wstring& chosen) {
  if (g_answerer) return g_answerer(request, chosen);
  // The name buffer holds a full path (260 units) and starts with the
  // initial name when it fits.
  std::vector<wchar_t> name(MAX_PATH + 1, L'\0');
  // The buffer is all zeros, so the copy needs no terminator; a name of 260 units or more is left
  // out and the dialog starts without one.
  if (request.initialName.size() < MAX_PATH) request.initialName.copy(name.data(), request.initialName.size());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = request.owner;
  ofn.lpstrFilter = request.filter;
  ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = request.defaultExtension;
  ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (request.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  // A dialog that fails counts as cancelled too, and chosen keeps its old value.
  if (!(request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
  chosen = name.data();
  return !chosen.empty();
}

}  // namespace dlg::kit
