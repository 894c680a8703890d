// The update check with fake downloads, signatures, archives and files:
// what reaches the program's folder for good, damaged and crafted updates.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/shell/update.h"

using namespace dlg;

namespace {

// Stands in for network, signature check, archive reader and disk. Tests edit the fields before a
// run to force a failure and read them afterwards to see what was requested, asked and written.
struct FakeServices : UpdateServices {
  std::map<std::u16string, std::string> server;  // URL -> bytes
  std::vector<std::u16string> requested;
  std::string goodKey = "maker-key";
  std::vector<ArchiveMember> members;
  bool archiveReadable = true;
  std::map<std::u16string, std::string> folder;  // the program's folder
  std::u16string failWrite, failRename;
  std::vector<std::u16string> asked;
  int answer = kIdYes;

  std::optional<std::string> Download(const std::u16string& url, size_t limit) override {
    requested.push_back(url);
    auto it = server.find(url);
    // A download over the limit looks just like a missing one to the caller, which is why an
    // oversized archive ends as kNoConnection.
    if (it == server.end() || it->second.size() > limit) return std::nullopt;
    return it->second;
  }
  bool Verify(const std::string& data, const std::string& signature, const std::string& key) override {
    // The signature contains the data itself, so changing the archive without its .sig entry makes
    // this fail.
    return key == goodKey && signature == "signed:" + data;
  }
  bool Extract(const std::string&, std::vector<ArchiveMember>* out) override {
    if (!archiveReadable) return false;
    *out = members;
    return true;
  }
  bool WriteFile(const std::u16string& name, const std::string& bytes) override {
    if (name == failWrite) return false;
    folder[name] = bytes;
    return true;
  }
  bool RenameFile(const std::u16string& from, const std::u16string& to) override {
    // The source must exist, so a rename before its write fails; an existing target is
    // overwritten.
    if (to == failRename || !folder.count(from)) return false;
    folder[to] = folder[from];
    folder.erase(from);
    return true;
  }
  void RemoveFile(const std::u16string& name) override { folder.erase(name); }
  int Ask(const std::u16string& text, unsigned) override {
    asked.push_back(text);
    return answer;
  }
};

const UpdateSource kSource{u"https://updates.example/dlg", "maker-key"};

struct Fixture {
  FakeServices services;
  // Holds the address of the member above, so services must stay declared first and a copied
  // Fixture would still point into the old one.
  UpdateCheck check{&services};
  Fixture() {
    services.folder[u"Dlgsmith.exe"] = "old program";
    services.folder[u"Dlgsmith.xml"] = "user settings";
    services.server[u"https://updates.example/dlg/v_1.4.8"] = "1.5.0";
    services.members = {{u"Dlgsmith.exe", "new program"}, {u"languages/Deutsch.txt", "texts"},
                        {u"Dlgsmith.xml", "maker settings"}};
    services.server[u"https://updates.example/dlg/Dlgsmith-UNICODE.7z"] = "ARCHIVE";
    services.server[u"https://updates.example/dlg/Dlgsmith-UNICODE.7z.sig"] = "signed:ARCHIVE";
  }
  // The folder as it was before the check.
  bool Untouched() {
    // Compares the whole map, so even one leftover temporary file counts as a change.
    return services.folder == std::map<std::u16string, std::string>{{u"Dlgsmith.exe", "old program"},
                                                                    {u"Dlgsmith.xml", "user settings"}};
  }
};

}  // namespace

TEST(UpdateCheck, GoodArchiveStagesProgramAndKeepsSettings) {
  Fixture f;
  EXPECT_EQ(f.check.Run(kSource, true), UpdateOutcome::kInstalled);
  EXPECT_EQ(f.services.folder[u"Deutsch.txt"], "texts");  // folder part dropped
  EXPECT_EQ(f.services.folder[u"Dlgsmith.xml"], "user settings");
  EXPECT_EQ(f.services.folder[u"Dlgsmith.exe"], "old program");
  // The program is not replaced during the run: its new bytes wait under the pending name, and
  // RunUpdater does the replacing as a separate step.
  ASSERT_FALSE(f.check.PendingUpdate().empty());
  EXPECT_EQ(f.services.folder[f.check.PendingUpdate()], "new program");
  // The two original files, Deutsch.txt and the pending program; a leftover temporary file would
  // make five.
  EXPECT_EQ(f.services.folder.size(), 4u);
}

TEST(UpdateCheck, NothingWithoutSourceOrHttps) {
  for (UpdateSource source : {UpdateSource{}, UpdateSource{u"https://x", ""}, UpdateSource{u"", "k"},
                              UpdateSource{u"http://updates.example/dlg", "maker-key"}}) {
    Fixture f;
    EXPECT_EQ(f.check.Run(source, true), UpdateOutcome::kDisabled);
    // The source is judged before any download: a missing address, a missing key or plain http
    // stops the check without a request.
    EXPECT_TRUE(f.services.requested.empty());
  }
}

TEST(UpdateCheck, VersionTexts) {
  struct Case { const char* text; bool present; UpdateOutcome outcome; size_t asked; } cases[] = {
      {"1.4.8", true, UpdateOutcome::kUpToDate, 1},
      {"1.4.7", true, UpdateOutcome::kInstalled, 2},            // any difference is offered
      {"1.4.8-extra-x", true, UpdateOutcome::kNoConnection, 1},  // over 11 bytes: refused
      {"1.\n4", true, UpdateOutcome::kNoConnection, 1},
      {"", false, UpdateOutcome::kNoConnection, 1},
  };
  // The file name carries the running version and the text inside names the offered one, so
  // "1.4.8" means up to date. "1.\n4" is only four bytes long, so its refusal comes from the line
  // break, not the length.
  for (const Case& c : cases) {
    Fixture f;
    if (c.present)
      f.services.server[u"https://updates.example/dlg/v_1.4.8"] = c.text;
    else
      f.services.server.erase(u"https://updates.example/dlg/v_1.4.8");
    EXPECT_EQ(f.check.Run(kSource, true), c.outcome) << c.text;
    EXPECT_EQ(f.services.asked.size(), c.asked) << c.text;
  }
  // A silent check without network says nothing.
  Fixture f;
  f.services.server.clear();
  EXPECT_EQ(f.check.Run(kSource, false), UpdateOutcome::kNoConnection);
  EXPECT_TRUE(f.services.asked.empty());
}

TEST(UpdateCheck, BadArchivesWriteNothing) {
  // Each case gets a fresh Fixture, spoils one thing and then runs. The folder must match exactly
  // and nothing may be pending, whatever the outcome.
  auto run = [](auto spoil) {
    Fixture f;
    spoil(f);
    UpdateOutcome outcome = f.check.Run(kSource, false);
    EXPECT_TRUE(f.Untouched());
    EXPECT_TRUE(f.check.PendingUpdate().empty());
    return outcome;
  };
  const std::u16string sig = u"https://updates.example/dlg/Dlgsmith-UNICODE.7z.sig";
  const std::u16string arc = u"https://updates.example/dlg/Dlgsmith-UNICODE.7z";
  EXPECT_EQ(run([&](Fixture& f) { f.services.server[arc] = "ARCHIVE, tampered"; }), UpdateOutcome::kRejected);
  // A missing signature is a rejection, unlike a missing version text, which counts as no
  // connection.
  EXPECT_EQ(run([&](Fixture& f) { f.services.server.erase(sig); }), UpdateOutcome::kRejected);
  EXPECT_EQ(run([&](Fixture& f) { f.services.goodKey = "another key"; }), UpdateOutcome::kRejected);
  EXPECT_EQ(run([&](Fixture& f) { f.services.archiveReadable = false; }), UpdateOutcome::kRejected);
  EXPECT_EQ(run([&](Fixture& f) { f.services.server[arc] = std::string(kArchiveLimit + 1, 'x'); }),
            UpdateOutcome::kNoConnection);
  // One bad member name refuses the whole archive, so the good members beside it are not written
  // either.
  EXPECT_EQ(run([&](Fixture& f) { f.services.members.push_back({u"../x", "escape"}); }), UpdateOutcome::kRejected);
  EXPECT_EQ(run([&](Fixture& f) { f.services.members.push_back({u"NUL.txt", "device"}); }), UpdateOutcome::kRejected);
  // A write or rename failure takes back every staged file.
  EXPECT_EQ(run([&](Fixture& f) { f.services.failWrite = u"~dlgupd01.tmp"; }), UpdateOutcome::kWriteFailed);
  // Files are written under temporary names and then renamed, so this failure comes after writes
  // have succeeded, and those must be removed again.
  EXPECT_EQ(run([&](Fixture& f) { f.services.failRename = u"Deutsch.txt"; }), UpdateOutcome::kWriteFailed);
  EXPECT_EQ(run([&](Fixture& f) { f.services.answer = kIdNo; }), UpdateOutcome::kDeclined);
}

TEST(UpdateCheck, ArchiveWithoutProgramLeavesNothingPending) {
  Fixture f;
  f.services.members = {{u"readme.txt", "hello"}};
  // An archive without the program still counts as installed; only a staged Dlgsmith.exe sets a
  // pending name.
  EXPECT_EQ(f.check.Run(kSource, false), UpdateOutcome::kInstalled);
  EXPECT_EQ(f.services.folder[u"readme.txt"], "hello");
  EXPECT_TRUE(f.check.PendingUpdate().empty());
}

TEST(UpdateCheck, MemberNames) {
  struct Case { const char16_t* name; const char16_t* file; } cases[] = {
      {u"Dlgsmith.exe", u"Dlgsmith.exe"}, {u"a/b/c.txt", u"c.txt"}, {u"a\\b.txt", u"b.txt"},
      {u"../x", u""}, {u"a/../x", u""}, {u"..", u""}, {u"a/", u""}, {u"C:x", u""}, {u"x.txt:stream", u""},
      {u"con", u""}, {u"COM1.log", u""}, {u"lpt9", u""}, {u"COM10", u"COM10"}, {u"name.", u""}, {u"name ", u""},
      {u"tab\there", u""}, {u"a*b", u""}, {u"1234567890123456789012345678901", u"1234567890123456789012345678901"},
      {u"12345678901234567890123456789012", u""}, {u"中文.txt", u"中文.txt"},
  };
  // An empty result means refused. Folder parts are dropped, but ".." anywhere refuses the name.
  // Device names match in any letter case and with an extension, while COM10 passes because the
  // reserved ones end at a single digit. The length limit is 31 characters: the 31-digit name is
  // kept, the 32-digit one is not.
  for (const Case& c : cases) EXPECT_EQ(SafeMemberName(c.name), std::u16string(c.file));
}

TEST(Updater, ReplacesOnlyInsideItsFolder) {
  int replaced = 0, waits = 0, busyFor = 2;
  UpdaterFiles files{[&](const std::u16string&, const std::u16string&) {
                       // Plays a file still in use: with busyFor at 2, the first two calls fail
                       // and the third replaces, which gives two waits and one replacement.
                       if (busyFor-- > 0) return false;
                       ++replaced;
                       return true;
                     },
                     [&] { ++waits; }};
  const std::u16string dir = u"C:\\Tools\\Dlgsmith";
  EXPECT_TRUE(RunUpdater(dir, dir + u"\\Dlgsmith.exe", dir + u"\\~dlgupd00.tmp", 5, files));
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(waits, 2);
  // More failures than the three tries allowed, so the updater must give up instead of waiting on.
  busyFor = 100;
  EXPECT_FALSE(RunUpdater(dir, dir + u"\\Dlgsmith.exe", dir + u"\\~dlgupd00.tmp", 3, files));  // bounded
  // Replacing would now succeed at once, so a false result can only come from the path check, and
  // a wrongly accepted path would raise the replaced count.
  busyFor = 0;
  // The target must lie directly in the folder: not elsewhere, in a subfolder, behind "..", or the
  // folder itself. "DlgsmithX" shares the folder's text as a prefix, so a plain prefix comparison
  // without the separator would let it through.
  for (const std::u16string& bad : {std::u16string(u"C:\\Windows\\system32\\x.dll"), dir + u"\\sub\\x.exe",
                                    dir + u"\\..\\x.exe", std::u16string(u"C:\\Tools\\DlgsmithX\\x.exe"), dir})
    EXPECT_FALSE(RunUpdater(dir, bad, dir + u"\\~dlgupd00.tmp", 3, files)) << std::string(bad.begin(), bad.end());
  // Source and target may not be the same file, even inside the folder.
  EXPECT_FALSE(RunUpdater(dir, dir + u"\\Dlgsmith.exe", dir + u"\\Dlgsmith.exe", 3, files));
  // Still one from the first run: none of the refused calls reached the replace function
  // successfully.
  EXPECT_EQ(replaced, 1);
}
