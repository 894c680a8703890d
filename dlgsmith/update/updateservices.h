// The update check on Windows: downloads over WinHTTP (https only), the
// signature checked with BCrypt (P-256 ECDSA over SHA-256; the key and
// signature formats are described in dlgsmith/update/signature.h), the
// archive unpacked with the 7z reader, members written to temporary names
// in the program's folder and renamed into place, and at exit the updater
// unpacked from the program's resources (type 100, id 101) and started.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "dlgsmith/shell/update.h"

namespace dlg {

constexpr int kUpdaterResourceType = 100;
constexpr int kUpdaterResourceId = 101;
constexpr char16_t kUpdaterName[] = u"DlgsmithUpdate.exe";
constexpr int kQuitCommand = 42001;

class WindowsUpdateServices : public UpdateServices {
 public:
  // folder: the program's folder, without a trailing backslash.
  explicit WindowsUpdateServices(std::u16string folder) : folder_(std::move(folder)) {}

  // GET over https; nothing for another scheme, a status other than 200,
  // a redirect to plain http, or a body longer than limit.
  std::optional<std::string> Download(const std::u16string& url, size_t limit) override;
  bool Verify(const std::string& data, const std::string& signature, const std::string& publicKey) override;
  bool Extract(const std::string& archive, std::vector<ArchiveMember>* members) override;
  bool WriteFile(const std::u16string& name, const std::string& bytes) override;
  bool RenameFile(const std::u16string& from, const std::u16string& to) override;
  void RemoveFile(const std::u16string& name) override;
  // Through the program's message routine, caption "Dlgsmith".
  int Ask(const std::u16string& text, unsigned type) override;

  int LastAnswer() const { return lastAnswer_; }
  const std::u16string& Folder() const { return folder_; }

 protected:
  std::u16string PathOf(const std::u16string& name) const { return folder_ + u"\\" + name; }

 private:
  std::u16string folder_;
  int lastAnswer_ = 0;
};

// Makes the services each check uses; by default WindowsUpdateServices on
// the program's folder. A test serves a local folder in place of the
// downloads through it.
using UpdateServicesFactory = std::unique_ptr<WindowsUpdateServices> (*)();
void SetUpdateServicesFactory(UpdateServicesFactory factory);

// "Check for update" (manual) and the start-up check (silent). With an
// update pending, first offers the restart; then runs the check on a thread
// of its own unless one is running. A Yes to a restart question posts Quit
// to the main window.
void StartUpdateCheck(HWND mainWindow, bool manual);
// The same check on the calling thread; answers its outcome.
UpdateOutcome RunUpdateCheck(HWND mainWindow, bool manual);

// The staged new program's full path; empty when no update is pending.
std::u16string PendingUpdatePath();

// At exit: with an update pending, unpacks the updater from the program's
// resources into its folder and starts it by full path with the program's
// path and the pending file's path, each in double quotes. false when
// nothing is pending or the updater could not be started.
bool FinishPendingUpdate();

}  // namespace dlg
