// The update check of Dlgsmith.exe with everything real but the network:
// downloads are served from a local folder (same names, same limits), the
// signature goes through BCrypt, the archive through the 7z reader, files
// into this program's folder, and at exit the updater is unpacked from this
// program's resources and started. scripts/wine-smoke copies the program
// into a scratch folder as "Dlgsmith.exe" and runs:
//
//   wine_update_check SERVE_FOLDER [no]
//
// SERVE_FOLDER holds "key.txt" (the public key setting) and the files of
// the update address; "no" answers No to the restart question. Prints each
// message box, the outcome and the pending file, one per line.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/shell/updatesettings.h"
#include "dlgsmith/update/updateservices.h"
#include "port/port.h"

using namespace dlg;

namespace {

const char16_t kAddress[] = u"https://updates.invalid/dlgsmith/";
std::u16string g_serve;
bool g_answerNo = false;

std::u16string U(const wchar_t* s) { return reinterpret_cast<const char16_t*>(s); }

class PrintingSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    std::string t = port::ToUtf8(std::u16string(text));
    for (char& c : t)
      if (c == '\r' || c == '\n') c = ' ';
    std::printf("message: %s\n", t.c_str());
    if ((type & 0xF) == kMbYesNo) return g_answerNo && t.find("restart") != std::string::npos ? kIdNo : kIdYes;
    return kIdOk;
  }
};

// The update address answered from the serve folder.
class LocalServices : public WindowsUpdateServices {
 public:
  using WindowsUpdateServices::WindowsUpdateServices;
  std::optional<std::string> Download(const std::u16string& url, size_t limit) override {
    std::u16string prefix = kAddress;
    if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string bytes;
    if (!port::ReadWholeFile(g_serve + u"\\" + url.substr(prefix.size()), bytes) || bytes.size() > limit)
      return std::nullopt;
    return bytes;
  }
};

std::unique_ptr<WindowsUpdateServices> MakeLocal() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string folder = U(path);
  folder.resize(folder.find_last_of(u'\\'));
  return std::make_unique<LocalServices>(folder);
}

const char* OutcomeName(UpdateOutcome o) {
  switch (o) {
    case UpdateOutcome::kDisabled: return "disabled";
    case UpdateOutcome::kBusy: return "busy";
    case UpdateOutcome::kNoConnection: return "no-connection";
    case UpdateOutcome::kUpToDate: return "up-to-date";
    case UpdateOutcome::kDeclined: return "declined";
    case UpdateOutcome::kRejected: return "rejected";
    case UpdateOutcome::kWriteFailed: return "write-failed";
    case UpdateOutcome::kInstalled: return "installed";
  }
  return "?";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wine_update_check SERVE_FOLDER [no]\n");
    return 2;
  }
  g_serve = U(argv[1]);
  g_answerNo = argc > 2 && std::wstring(argv[2]) == L"no";
  static PrintingSink sink;
  SetMessageSink(&sink);

  // The real WinHTTP side refuses anything but https before any traffic.
  WindowsUpdateServices real(u".");
  std::printf("http refused: %s\n", real.Download(u"http://127.0.0.1:9/v_1.4.8", 11) ? "no" : "yes");

  std::string key;
  port::ReadWholeFile(g_serve + u"\\key.txt", key);
  GetUpdateSource() = {kAddress, key};
  SetUpdateServicesFactory(MakeLocal);
  UpdateOutcome outcome = RunUpdateCheck(nullptr, true);
  std::printf("outcome: %s\n", OutcomeName(outcome));
  std::u16string pending = PendingUpdatePath();
  std::printf("pending: %s\n", pending.empty() ? "-" : port::ToUtf8(pending).c_str());
  // What Dlgsmith does after its message loop ends.
  std::printf("updater started: %s\n", FinishPendingUpdate() ? "yes" : "no");
  std::fflush(stdout);
  return 0;
}
