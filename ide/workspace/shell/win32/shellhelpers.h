// The IDE's shell and system helpers: renaming and deleting through the
// shell, Explorer on a file, the registration of the file kinds, and the
// update check over HTTP.
#pragma once

#include <string>

bool RenameFileReport(const std::wstring& oldPath, const std::wstring& newPath);
// The shell's delete, to the recycle bin unless permanent; on failure why
// (when given) receives the reason for the user.
bool DeleteToRecycleBin(const std::wstring& path, bool permanent, std::wstring* why = nullptr);
// The reason for the user of a failed delete's error code.
std::wstring DeleteFailureText(unsigned long code);
void OpenContainingFolder(const std::wstring& path);

// Writes the registry entries of the seven file kinds (HKEY_CLASSES_ROOT).
// Unless forced, a kind whose extension key can already be opened for
// writing counts as registered and is left as it is.
void RegisterFileAssociations(const std::wstring& programPath, bool force);

// The update settings in the profile (section "Settings"): the addresses
// of the version text, the download page and the home page; all empty
// unless set.
std::wstring ProfileText(const wchar_t* section, const wchar_t* entry);
// Reads the version text (at most 1023 bytes); false without an answer.
bool DownloadUpdateInfo(const std::wstring& address, std::wstring& text);
// The whole check: a question only when a newer version is offered.
void CheckForUpdate();
// Opens an http(s) address in the browser; anything else is not opened.
void OpenWebAddress(const std::wstring& address);
