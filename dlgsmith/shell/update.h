// The update check: the version text and the signed archive fetched from
// the update address, the archive's members checked and staged beside the
// program, and the new program left pending for the updater. Downloads,
// signature checks, unpacking, files and questions are reached through
// interfaces, so the flow runs and is tested without network or windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dlg {

constexpr const char16_t kProgramVersion[] = u"1.4.8";
constexpr size_t kVersionTextLimit = 11;
constexpr size_t kArchiveLimit = 524288;
constexpr size_t kMemberNameLimit = 31;

// Where updates come from: both settings, empty by default. Without both,
// or with an address that is not https, nothing touches the network.
struct UpdateSource {
  std::u16string address;    // ends with "/" or not; names are appended
  std::string publicKey;     // the maker's key, as the verifier reads it
};
bool UpdateSourceUsable(const UpdateSource& source);

// The file name a member is written under: the last component of its
// name. Empty when the member must not be written: a ".." anywhere, a
// drive or stream colon, control characters, device names (CON, NUL,
// COM1, ...), a trailing dot or blank, more than kMemberNameLimit units.
std::u16string SafeMemberName(const std::u16string& memberName);

struct ArchiveMember {
  std::u16string name;
  std::string bytes;
};

class UpdateServices {
 public:
  virtual ~UpdateServices() = default;
  // The bytes at the URL, or nothing when the download fails or would
  // exceed the limit.
  virtual std::optional<std::string> Download(const std::u16string& url, size_t limit) = 0;
  // true when the signature over the data was made with the key.
  virtual bool Verify(const std::string& data, const std::string& signature, const std::string& publicKey) = 0;
  // Every member that is not a folder, in archive order; false when the
  // archive cannot be read completely.
  virtual bool Extract(const std::string& archive, std::vector<ArchiveMember>* members) = 0;
  // Files in the program's folder.
  virtual bool WriteFile(const std::u16string& name, const std::string& bytes) = 0;
  virtual bool RenameFile(const std::u16string& from, const std::u16string& to) = 0;
  virtual void RemoveFile(const std::u16string& name) = 0;
  // A message box; answers as ShowMessage does.
  virtual int Ask(const std::u16string& text, unsigned type) = 0;
};

enum class UpdateOutcome {
  kDisabled,        // no usable update source
  kBusy,            // a check is already running
  kNoConnection,    // the version text could not be fetched
  kUpToDate,
  kDeclined,
  kRejected,        // the archive failed a check: nothing written
  kWriteFailed,     // staging failed: everything removed again
  kInstalled,       // members in place; a new program may be pending
};

class UpdateCheck {
 public:
  explicit UpdateCheck(UpdateServices* services) : services_(services) {}
  // One check. Manual checks report failures and the latest version.
  UpdateOutcome Run(const UpdateSource& source, bool manual);
  // The staged new program (a temporary name in the program's folder),
  // empty when none.
  const std::u16string& PendingUpdate() const { return pending_; }

 private:
  bool Install(const std::vector<ArchiveMember>& members);

  UpdateServices* services_;
  bool running_ = false;
  std::u16string pending_;
};

// The updater's half: the program file named first is replaced by the file
// named second once it is free. Both must lie in the folder given, the
// program's own; tries is how often it looks (the caller waits between
// tries). Reached through the same file services.
struct UpdaterFiles {
  std::function<bool(const std::u16string& from, const std::u16string& to)> replace;
  std::function<void()> wait;
};
bool RunUpdater(const std::u16string& ownFolder, const std::u16string& program, const std::u16string& newFile,
                int tries, const UpdaterFiles& files);

}  // namespace dlg
