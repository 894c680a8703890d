/*
 * Carries an update from the download to the start of the updater. RunUpdateCheck lets one check
 * run at a time, gives UpdateCheck a services object for its downloads, checks, files and
 * questions, and records the staged program's path in g_pending. A Yes to a restart posts the quit
 * command, and FinishPendingUpdate later reads g_pending to launch the updater. Checks may run on
 * their own threads, so the shared path and factory are used under g_mutex and the running flag is
 * atomic.
 */
#include "dlgsmith/update/updateservices.h"

#include <bcrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/updatesettings.h"
#include "dlgsmith/update/sevenzip.h"
#include "dlgsmith/update/signature.h"

namespace dlg {

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::u16string U(const wchar_t* s) { return reinterpret_cast<const char16_t*>(s); }

// Unpacked members of an update or of the updater: far more than any
// update needs, and a bound for a crafted archive's sizes.
constexpr size_t kUnpackLimit = 64u << 20;
constexpr DWORD kTimeoutMs = 30000;

struct InternetHandle {
  HINTERNET h = nullptr;
  ~InternetHandle() {
    if (h) WinHttpCloseHandle(h);
  }
};

// A path that does not fit fills the buffer and answers its full size, so the buffer doubles from
// 260 until the answer is smaller. Once a buffer of 32768 or more is still too small, the result
// is empty.
std::u16string ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return U(buffer.data());
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string FolderOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u'\\');
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// Writes in pieces of at most 1 MiB, since WriteFile counts in a DWORD while the string's size is
// a size_t. A short write counts as a failure and ends the loop; the partial file is left for the
// caller to deal with.
bool WriteWhole(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20)), written = 0;
    ok = ::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  // Pushes the data to disk before success is reported, because callers go on to rename or start
  // the file.
  ok = ok && FlushFileBuffers(file);
  // CloseHandle stands first so that the handle is closed even when ok is already false.
  return CloseHandle(file) && ok;
}

std::unique_ptr<WindowsUpdateServices> DefaultServices() {
  return std::make_unique<WindowsUpdateServices>(FolderOf(ProgramPath()));
}

std::mutex g_mutex;  // guards g_pending and g_factory
std::u16string g_pending;
UpdateServicesFactory g_factory = DefaultServices;
// Set for the whole length of a check, including the handling of its staged file.
std::atomic<bool> g_running{false};

}  // namespace

std::optional<std::string> WindowsUpdateServices::Download(const std::u16string& url, size_t limit) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  wchar_t host[256], path[2048];
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(W(url), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  // Destroyed in reverse order on every return below: the request first, then the connection, then
  // the session.
  InternetHandle session, connection, request;
  session.h = WinHttpOpen(L"Dlgsmith/1.4.8", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session.h) return std::nullopt;
  WinHttpSetTimeouts(session.h, kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
  connection.h = WinHttpConnect(session.h, host, parts.nPort, 0);
  if (!connection.h) return std::nullopt;
  request.h = WinHttpOpenRequest(connection.h, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (!request.h) return std::nullopt;
  // Redirects from https to https are still followed; one that leads to plain http is not.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr))
    return std::nullopt;
  DWORD status = 0, size = sizeof status;
  // The number flag makes WinHTTP deliver the status as a DWORD instead of text.
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status != 200)
    return std::nullopt;
  // Read at most one byte past the limit: a longer body is refused whole.
  std::string body;
  char chunk[8192];
  for (;;) {
    DWORD got = 0;
    // With a limit of 100 and 100 bytes held, this asks for one more: an ended body answers 0
    // bytes and is accepted, while a further byte makes 101 and is refused.
    DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof chunk, limit + 1 - body.size()));
    if (!WinHttpReadData(request.h, chunk, want, &got)) return std::nullopt;
    if (got == 0) break;
    body.append(chunk, got);
    if (body.size() > limit) return std::nullopt;
  }
  return body;
}

bool WindowsUpdateServices::Verify(const std::string& data, const std::string& signature,
                                   const std::string& publicKey) {
  std::string xy, rs;
  // Both formats are checked before any BCrypt provider is opened, so these returns have nothing
  // to release.
  if (!ParseUpdateKey(publicKey, &xy) || !ParseUpdateSignature(signature, &rs)) return false;
  // The SHA-256 of the data.
  BCRYPT_ALG_HANDLE sha = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[32];
  // The chain stops at the first failure. The hash object, if one was made, is destroyed before
  // its provider is closed.
  bool hashed = BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0)) &&
                BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                                              static_cast<ULONG>(data.size()), 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(sha, 0);
  if (!hashed) return false;
  // The key as a public ECC blob: the header, then X and Y.
  std::string blob(sizeof(BCRYPT_ECCKEY_BLOB), '\0');
  // The header's length is that of one coordinate, 32, not of the whole key; with its 8 bytes the
  // blob comes to 72.
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, static_cast<ULONG>(kP256CoordinateSize)};
  std::memcpy(&blob[0], &header, sizeof header);
  blob += xy;
  BCRYPT_ALG_HANDLE ecdsa = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&ecdsa, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) return false;
  BCRYPT_KEY_HANDLE key = nullptr;
  // BCrypt takes the digest, not the data, and the signature as plain r and s, which is why the
  // DER form was unpacked above. Only status 0 counts as a match.
  bool good = BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key,
                                                 reinterpret_cast<PUCHAR>(&blob[0]), static_cast<ULONG>(blob.size()),
                                                 0)) &&
              BCryptVerifySignature(key, nullptr, digest, sizeof digest, reinterpret_cast<PUCHAR>(&rs[0]),
                                    static_cast<ULONG>(rs.size()), 0) == 0;
  if (key) BCryptDestroyKey(key);
  BCryptCloseAlgorithmProvider(ecdsa, 0);
  return good;
}

bool WindowsUpdateServices::Extract(const std::string& archive, std::vector<ArchiveMember>* members) {
  std::vector<SevenZipMember> read;
  // The caller's list is cleared only after a successful read, so on failure it keeps what it
  // held.
  if (ReadSevenZip(archive, &read, kUnpackLimit) != SevenZipResult::kOk) return false;
  members->clear();
  for (SevenZipMember& m : read) members->push_back({std::move(m.name), std::move(m.bytes)});
  return true;
}

bool WindowsUpdateServices::WriteFile(const std::u16string& name, const std::string& bytes) {
  return WriteWhole(PathOf(name), bytes);
}

bool WindowsUpdateServices::RenameFile(const std::u16string& from, const std::u16string& to) {
  // Write-through makes the call return only once the move has reached the disk.
  return MoveFileExW(W(PathOf(from)), W(PathOf(to)), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void WindowsUpdateServices::RemoveFile(const std::u16string& name) { DeleteFileW(W(PathOf(name))); }

int WindowsUpdateServices::Ask(const std::u16string& text, unsigned type) {
  // Kept so that RunUpdateCheck can tell, after the check has ended, whether the last question was
  // answered with Yes.
  lastAnswer_ = ShowMessage(text, u"Dlgsmith", type);
  return lastAnswer_;
}

void SetUpdateServicesFactory(UpdateServicesFactory factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A null factory restores the default one.
  g_factory = factory ? factory : DefaultServices;
}

std::u16string PendingUpdatePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_pending;
}

UpdateOutcome RunUpdateCheck(HWND mainWindow, bool manual) {
  // Sets the flag and reads its old value in one step, so two callers cannot both start. The
  // refused caller leaves the flag alone, as it belongs to the running check.
  if (g_running.exchange(true)) return UpdateOutcome::kBusy;
  UpdateServicesFactory factory;
  {
    // Held only to copy the pointer: PendingUpdatePath takes the same mutex and must not wait for
    // a whole check with its downloads.
    std::lock_guard<std::mutex> lock(g_mutex);
    factory = g_factory;
  }
  std::unique_ptr<WindowsUpdateServices> services = factory();
  UpdateCheck check(services.get());
  UpdateOutcome outcome = check.Run(GetUpdateSource(), manual);
  // Asked for by hand, a check that cannot run says why.
  if (outcome == UpdateOutcome::kDisabled && manual)
    services->Ask(u"Updates are not set up: Dlgsmith.xml holds no https update address and public key.",
                  kMbOk | kMbIconInformation);
  if (!check.PendingUpdate().empty()) {
    // The staged program moves to a name of its own from the system's
    // temporary-name service, so that a later check's staging cannot
    // touch it; a program staged by an earlier check gives way.
    std::u16string staged = services->Folder() + u"\\" + check.PendingUpdate();
    wchar_t unique[MAX_PATH + 16];
    std::u16string pending = staged;
    // With 0 as its number the call creates an empty file under the new name, which is why the
    // move must replace an existing one. If the move fails, that empty file is deleted and the
    // staged name stays the pending one.
    if (GetTempFileNameW(W(services->Folder()), L"Dlg", 0, unique)) {
      if (MoveFileExW(W(staged), unique, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        pending = U(unique);
      else
        DeleteFileW(unique);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // The comparison matters when both checks kept the plain staged name: deleting the old path
    // would then delete the new program.
    if (!g_pending.empty() && g_pending != pending) DeleteFileW(W(g_pending));
    g_pending = pending;
  }
  // The last question of an installed update offers the restart.
  if (outcome == UpdateOutcome::kInstalled && services->LastAnswer() == kIdYes && mainWindow)
    PostMessageW(mainWindow, WM_COMMAND, kQuitCommand, 0);
  // Cleared only after the staged file has its final name and g_pending is set, so the next check
  // cannot stage over it.
  g_running = false;
  return outcome;
}

void StartUpdateCheck(HWND mainWindow, bool manual) {
  // The question comes up on the calling thread, and only when a program is pending. The check
  // below starts whatever the answer is.
  if (!PendingUpdatePath().empty() && ShowMessage(GetUiString(963), u"Dlgsmith", kMbYesNo | kMbIconQuestion) == kIdYes)
    PostMessageW(mainWindow, WM_COMMAND, kQuitCommand, 0);
  // The thread outlives this call, so it takes its arguments by value. If a check is already
  // running, it ends at once with kBusy.
  std::thread([mainWindow, manual] { RunUpdateCheck(mainWindow, manual); }).detach();
}

bool FinishPendingUpdate() {
  std::u16string pending = PendingUpdatePath();
  std::u16string program = ProgramPath();
  std::u16string folder = FolderOf(program);
  if (pending.empty() || folder.empty()) return false;
  // Resource memory belongs to the loaded program and needs no release; it is copied into a string
  // below because ReadSevenZip takes one.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kUpdaterResourceId), MAKEINTRESOURCEW(kUpdaterResourceType));
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  std::string archive(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
  std::vector<SevenZipMember> members;
  if (ReadSevenZip(archive, &members, kUnpackLimit) != SevenZipResult::kOk) return false;
  std::u16string updater = folder + u"\\" + kUpdaterName;
  bool written = false;
  // The file is written under the fixed updater path, not under the member's stored name. If no
  // member matches or the write fails, nothing is started.
  for (const SevenZipMember& m : members)
    if (SafeMemberName(m.name) == kUpdaterName) written = WriteWhole(updater, m.bytes);
  if (!written) return false;
  // The quotes keep a path with spaces in one piece. The updater counts three arguments: its own
  // path, the program and the pending file.
  std::u16string line = u"\"" + updater + u"\" \"" + program + u"\" \"" + pending + u"\"";
  // CreateProcessW may write into its command line, so it gets a modifiable copy with a closing
  // zero.
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Giving the full path as the application name means Windows does not search for the program by
  // name.
  if (!CreateProcessW(W(updater), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, W(folder), &startup,
                      &process))
    return false;
  // Closing the handles does not end the updater, which runs on and waits for this program's file
  // to be free.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace dlg
