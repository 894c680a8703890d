/*
 * Runs an update in two halves. UpdateCheck::Run fetches a version text, asks, fetches the archive
 * and its signature, verifies, unpacks and checks the member names, and only then lets Install
 * write files. Install stages everything under temporary names before renaming, and leaves a new
 * program file under its temporary name in pending_. RunUpdater is the second half, which puts
 * such a file in the program's place. SafeMemberName is the shared rule for file names in both
 * halves.
 */
#include "dlgsmith/shell/update.h"

#include <algorithm>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "port/fs.h"

namespace dlg {

namespace {

constexpr char16_t kArchiveName[] = u"Dlgsmith-UNICODE.7z";
constexpr char16_t kSignatureSuffix[] = u".sig";
constexpr size_t kSignatureLimit = 512;

// Names compared as the system compares file names.
bool SameNoCase(std::u16string_view a, std::u16string_view b) { return port::SameFileName(a, b); }

std::u16string Url(const UpdateSource& source, std::u16string_view name) {
  std::u16string url = source.address;
  if (url.empty() || url.back() != u'/') url += u'/';
  return url + std::u16string(name);
}

}  // namespace

bool UpdateSourceUsable(const UpdateSource& source) {
  return !source.publicKey.empty() && source.address.size() > 8 && source.address.compare(0, 8, u"https://") == 0;
}

// Splits at both kinds of slash and keeps the last part: "bin/tool.dll" gives "tool.dll",
// "a/../tool.dll" gives an empty string. A name ending in a slash has an empty last part and is
// refused too.
std::u16string SafeMemberName(const std::u16string& memberName) {
  // Every component is looked at: a ".." anywhere marks a crafted archive.
  size_t start = 0;
  std::u16string last;
  for (;;) {
    size_t end = memberName.find_first_of(u"/\\", start);
    std::u16string part = memberName.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (part == u"..") return {};
    last = part;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  if (last.empty() || last == u"." || last.size() > kMemberNameLimit) return {};
  for (char16_t c : last)
    if (c < 0x20 || c == 0x7F || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
        c == u'|')
      return {};
  if (last.back() == u'.' || last.back() == u' ') return {};
  if (!port::ReservedDeviceName(last).empty()) return {};
  return last;
}

UpdateOutcome UpdateCheck::Run(const UpdateSource& source, bool manual) {
  if (!UpdateSourceUsable(source)) return UpdateOutcome::kDisabled;
  if (running_) return UpdateOutcome::kBusy;
  running_ = true;
  // Resets running_ on every return path below; a Run entered while this one is still going gets
  // kBusy.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{running_};

  // Only a manual check shows the message; an automatic one fails silently at this stage.
  auto noConnection = [&] {
    if (manual) services_->Ask(GetUiString(70), kMbOk | kMbIconError);
    return UpdateOutcome::kNoConnection;
  };
  std::optional<std::string> version =
      services_->Download(Url(source, std::u16string(u"v_") + kProgramVersion), kVersionTextLimit);
  if (!version) return noConnection();
  // ASCII, widened byte by byte; anything else is no version text.
  std::u16string text;
  for (char c : *version) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) return noConnection();
    text.push_back(static_cast<char16_t>(b));
  }
  // A test for equality only, with no ordering of versions: any other printable text leads to the
  // question below, in automatic checks too.
  if (text == kProgramVersion) {
    if (manual) services_->Ask(GetUiString(72), kMbOk | kMbIconInformation);
    return UpdateOutcome::kUpToDate;
  }
  if (services_->Ask(u"Dlgsmith " + text + GetUiString(71), kMbYesNo | kMbIconQuestion) != kIdYes)
    return UpdateOutcome::kDeclined;

  std::optional<std::string> archive = services_->Download(Url(source, kArchiveName), kArchiveLimit);
  if (!archive) return noConnection();
  std::optional<std::string> signature =
      services_->Download(Url(source, std::u16string(kArchiveName) + kSignatureSuffix), kSignatureLimit);
  std::vector<ArchiveMember> members;
  // The order matters: the short-circuit keeps Extract from seeing an archive whose signature is
  // missing or did not verify.
  if (!signature || !services_->Verify(*archive, *signature, source.publicKey) ||
      !services_->Extract(*archive, &members)) {
    services_->Ask(GetUiString(70), kMbOk | kMbIconError);
    return UpdateOutcome::kRejected;
  }
  // Every member name is checked before anything is written.
  for (const ArchiveMember& m : members)
    if (SafeMemberName(m.name).empty()) {
      services_->Ask(GetUiString(70), kMbOk | kMbIconError);
      return UpdateOutcome::kRejected;
    }
  if (!Install(members)) {
    services_->Ask(u"The update could not be written. Nothing was changed.", kMbOk | kMbIconError);
    return UpdateOutcome::kWriteFailed;
  }
  services_->Ask(GetUiString(964), kMbYesNo | kMbIconQuestion);
  return UpdateOutcome::kInstalled;
}

bool UpdateCheck::Install(const std::vector<ArchiveMember>& members) {
  // Stage every member under a temporary name; only when all are written
  // do they take their names. The new program stays staged: the updater
  // puts it in place after exit.
  struct Staged {
    std::u16string temp, name;
  };
  std::vector<Staged> staged;
  auto undo = [&] {
    for (const Staged& s : staged) services_->RemoveFile(s.temp);
  };
  int serial = 0;
  for (const ArchiveMember& m : members) {
    std::u16string name = SafeMemberName(m.name);
    if (SameNoCase(name, u"Dlgsmith.xml")) continue;  // the user's settings stay
    // Two decimal digits number the files: serial 7 gives "~dlgupd07.tmp", serial 12 gives
    // "~dlgupd12.tmp".
    std::u16string temp = u"~dlgupd" + std::u16string(1, static_cast<char16_t>(u'0' + serial / 10 % 10)) +
                          std::u16string(1, static_cast<char16_t>(u'0' + serial % 10)) + u".tmp";
    ++serial;
    if (!services_->WriteFile(temp, m.bytes)) {
      // This file is not in staged yet, so undo would miss whatever part of it was written.
      services_->RemoveFile(temp);
      undo();
      return false;
    }
    staged.push_back({temp, name});
  }
  std::u16string program;
  std::vector<Staged> renamed;
  for (const Staged& s : staged) {
    if (SameNoCase(s.name, u"Dlgsmith.exe")) {
      program = s.temp;
      continue;
    }
    if (!services_->RenameFile(s.temp, s.name)) {
      // What was renamed already stays (it cannot be told from the old
      // files any more); what was not is removed.
      for (const Staged& t : staged)
        if (std::none_of(renamed.begin(), renamed.end(), [&](const Staged& r) { return r.temp == t.temp; }))
          services_->RemoveFile(t.temp);
      return false;
    }
    renamed.push_back(s);
  }
  // Set only after every rename has succeeded; a failed install leaves the earlier value alone.
  if (!program.empty()) pending_ = program;
  return true;
}

// Both paths must name a file directly in ownFolder, which has to come without a trailing
// separator. With "C:\app", "C:\app\new.exe" passes; "C:\apple\new.exe" fails because an "l"
// stands where the separator belongs, and "C:\app\sub\new.exe" because the rest holds another
// separator.
bool RunUpdater(const std::u16string& ownFolder, const std::u16string& program, const std::u16string& newFile,
                int tries, const UpdaterFiles& files) {
  auto inFolder = [&](const std::u16string& path) {
    // Asks for at least one unit after the separator, which also keeps the index and the substr
    // below in range.
    if (ownFolder.empty() || path.size() <= ownFolder.size() + 1) return false;
    if (!SameNoCase(std::u16string_view(path).substr(0, ownFolder.size()), ownFolder)) return false;
    char16_t sep = path[ownFolder.size()];
    if (sep != u'\\' && sep != u'/') return false;
    std::u16string rest = path.substr(ownFolder.size() + 1);
    return rest.find_first_of(u"/\\") == std::u16string::npos && !SafeMemberName(rest).empty();
  };
  if (!inFolder(program) || !inFolder(newFile) || SameNoCase(program, newFile)) return false;
  for (int i = 0; i < tries; ++i) {
    if (files.replace(newFile, program)) return true;
    // wait may be left empty. It also runs after the last failed try; with tries at 0 neither
    // function is called.
    if (files.wait) files.wait();
  }
  return false;
}

}  // namespace dlg
