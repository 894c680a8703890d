// Every file either program saves takes one road, and the file system
// judges each save: the programs' document kinds (ZLIDE's code, form,
// companion, project and solution files; Dlgsmith's script, header and
// payload files) in a table with the situations users meet: a disk that
// fails at any write, flush, close or rename of the save, a file reached
// through a symbolic link, a hard link or another spelling, a name at the
// length limit, a file another program changed, deleted or renamed. A save that fails leaves every file as it was
// and nothing beside it; a save that goes through writes the bytes the same
// save writes to a plain file, and every name of the file shows them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "foundation/xmlenvelope.h"
#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_paths.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/filesave.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/shell/solutiontree.h"
#include "ide/zfl/zfl_parser.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/saveroads/kinds.h"
#include "tests/workspace/ws_test_util.h"

using namespace dlg;

namespace {

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
std::string Native(const std::u16string& p) { return port::NativePath(p); }

const CFormCodeWords& Words() {
  static CFormCodeWords* words = [] {
    auto* w = new CFormCodeWords();
    std::string program = ZML_PROGRAM;
    EXPECT_TRUE(w->LoadFromZmlFolder(port::FromUtf8(program.substr(0, program.rfind('/')))));
    return w;
  }();
  return *words;
}

// A form with handlers (one of the designer's own fixtures), its texts as
// the designer builds them.
const FormTexts& FixtureTexts() {
  static FormTexts texts = [] {
    std::string form;
    EXPECT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(ZT_SOURCE_DIR) + "/tests/forms/companions/lone-cr.zfl"),
                                    form));
    CZflParser parser;
    EXPECT_TRUE(parser.Parse(port::FromGbk(form), u"f.zfl", 1, 2));
    FormTexts t;
    BuildFormText(DescribeFormTree(parser.Root()->firstChild), u"f.zfl", t);
    EXPECT_FALSE(t.companion.empty());
    return t;
  }();
  return texts;
}

using saveroads::BmpFile;
using saveroads::IconFile;
using saveroads::Kind;
using saveroads::Le;
using saveroads::WithEnding;

// The rows of the table, shared with the table run under wine.
std::vector<Kind> Kinds() { return saveroads::Kinds(FixtureTexts(), Words()); }

// The folder's files (links as links) with their bytes.
std::map<std::string, std::string> Snapshot(const std::u16string& folder) {
  std::map<std::string, std::string> files;
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const auto& e : entries) {
    std::u16string path = wst::Join(folder, e.name);
    struct stat st;
    lstat(Native(path).c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(Native(path).c_str(), target, sizeof target);
      files[U8(e.name)] = "link to " + std::string(target, n > 0 ? n : 0);
    } else {
      files[U8(e.name)] = wst::ReadAll(path);
    }
  }
  return files;
}

class SaveRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
  }
  void TearDown() override {
    port::WriteFaultInjector() = nullptr;
    SetConversionMode(false);
  }
  // A fresh folder with the kind's file under `name` (the file the save
  // touches; a companion's form is beside it, with the old form text).
  std::u16string Lay(const Kind& kind, const std::string& folder, const std::u16string& name) {
    dir_ = wst::ScratchFolder(std::string("saveroads_") + folder);
    std::u16string path = wst::Join(dir_, name + kind.ending);
    EXPECT_TRUE(port::WriteWholeFile(path, kind.old));
    if (kind.beside) kind.beside(path);
    return path;
  }
  // What the save writes to a plain file of that name.
  std::string Reference(const Kind& kind, const std::u16string& name) {
    std::u16string path = Lay(kind, "reference", name);
    std::u16string why;
    EXPECT_TRUE(kind.save(path, &why)) << kind.name << ": " << U8(why);
    std::string bytes = wst::ReadAll(path);
    EXPECT_NE(bytes, kind.old) << kind.name;
    return bytes;
  }
  std::u16string dir_;
};

// A disk that fails at the n-th write, flush, close or rename of the save,
// for every n until the save goes through: each failed save is told, and
// the folder is as it was.
TEST_F(SaveRoads, AFaultAtEveryStepChangesNothing) {
  for (const Kind& kind : Kinds()) {
    std::string expected = Reference(kind, u"a");
    int failAt = 0;
    for (;; ++failAt) {
      std::u16string path = Lay(kind, "fault", u"a");
      auto before = Snapshot(dir_);
      int step = 0;
      bool fired = false;
      port::WriteFaultInjector() = [&](port::WriteStep, std::u16string_view) {
        if (step++ != failAt) return port::WriteFault::None;
        fired = true;
        return port::WriteFault::DiskFull;
      };
      std::u16string why;
      bool saved = kind.save(path, &why);
      port::WriteFaultInjector() = nullptr;
      if (!fired) {
        EXPECT_TRUE(saved) << kind.name << ": " << U8(why);
        EXPECT_EQ(wst::ReadAll(path), expected) << kind.name;
        break;
      }
      EXPECT_FALSE(saved) << kind.name << " fault at step " << failAt;
      EXPECT_FALSE(why.empty()) << kind.name << " fault at step " << failAt;
      EXPECT_EQ(Snapshot(dir_), before) << kind.name << " fault at step " << failAt;
      ASSERT_LT(failAt, 60) << kind.name;
    }
    EXPECT_GE(failAt, 3) << kind.name << ": the save's writes reach the test seam";
  }
}

// Every ZLIDE writer (code, form, companion, project, solution) tells the
// system's reason in the same words: a read-only file (the file system's
// mode), and, through the port layer's seam, a folder that refuses the new
// file, a disk that fills up and a file another program holds. Each
// refused save leaves the folder as it was.
TEST_F(SaveRoads, EveryWriterTellsTheSystemsReason) {
  struct Reason {
    const char* name;
    port::WriteStep step;  // the step the seam fails (read-only: none, the file's mode)
    port::WriteFault fault;
    const char16_t* told;
  } reasons[] = {
      {"read-only file", port::WriteStep::Create, port::WriteFault::None, u"文件是只读的"},
      {"refused folder", port::WriteStep::Create, port::WriteFault::AccessDenied, u"没有写入权限"},
      {"full disk", port::WriteStep::Write, port::WriteFault::DiskFull, u"磁盘已满"},
      {"in use", port::WriteStep::Place, port::WriteFault::InUse, u"文件正被其他程序使用"},
  };
  for (const Kind& kind : Kinds()) {
    const std::u16string e = kind.ending;
    if (e != u".zl" && e != u".zfl" && e != u".zmh" && e != u".zpr" && e != u".zsl") continue;
    for (const Reason& r : reasons) {
      std::u16string path = Lay(kind, "reasons", u"a");
      const std::string nativePath = Native(path);
      if (r.fault == port::WriteFault::None) {
        ASSERT_EQ(chmod(nativePath.c_str(), 0444), 0);
      } else {
        port::WriteFaultInjector() = [&r](port::WriteStep step, std::u16string_view) {
          return step == r.step ? r.fault : port::WriteFault::None;
        };
      }
      auto before = Snapshot(dir_);
      std::u16string why;
      bool saved = kind.save(path, &why);
      port::WriteFaultInjector() = nullptr;
      chmod(nativePath.c_str(), 0644);
      EXPECT_FALSE(saved) << kind.name << ", " << r.name;
      EXPECT_NE(why.find(r.told), std::u16string::npos) << kind.name << ", " << r.name << ": " << U8(why);
      EXPECT_EQ(Snapshot(dir_), before) << kind.name << ", " << r.name;
    }
  }
}

// Takes the right to read a file away for a scope, as the file system
// judges it: mode 000, and where the test runs as root (whom the mode does
// not stop) the process's file-system user set to an unprivileged one,
// which loses root's right to read every file. Ready() is false when the
// system still lets the file be read (or cannot be asked about it).
class NoReadRight {
 public:
  explicit NoReadRight(const std::u16string& path) : native_(Native(path)) {
    chmod(native_.c_str(), 0);
    if (geteuid() == 0) {
      // The test's work folder (the current one, made for this user only)
      // lets the other user pass through to the file.
      chmod(".", 0711);
      setfsuid(65534);
      dropped_ = setfsuid(static_cast<uid_t>(-1)) == 65534;
    }
    struct stat st;
    const int fd = open(native_.c_str(), O_RDONLY);
    ready_ = fd < 0 && errno == EACCES && stat(native_.c_str(), &st) == 0;
    if (fd >= 0) close(fd);
  }
  ~NoReadRight() { Restore(); }
  void Restore() {
    if (dropped_) setfsuid(0);
    dropped_ = false;
    chmod(native_.c_str(), 0644);
  }
  bool Ready() const { return ready_; }

 private:
  std::string native_;
  bool dropped_ = false;
  bool ready_ = false;
};

// A file that is there but cannot be read is never taken for an absent
// one: the port layer tells why it cannot be opened, and a save that must
// read the file first (a form's companion, the form's companion under the
// name a Save As starts from, a project or solution file) is refused with
// the file's name and that reason, writing nothing. (A file another
// program holds without sharing is the wine check's case.)
TEST_F(SaveRoads, AFileThatCannotBeReadIsNoAbsentFile) {
  dir_ = wst::ScratchFolder("saveroads_unreadable");
  const std::u16string there = wst::Join(dir_, u"there.txt");
  ASSERT_TRUE(port::WriteWholeFile(there, "x"));
  EXPECT_EQ(port::ReadAccess(there), port::FsResult::Ok);
  EXPECT_EQ(port::ReadAccess(wst::Join(dir_, u"none.txt")), port::FsResult::NotFound);
  EXPECT_EQ(port::ReadAccess(wst::Join(wst::Join(dir_, u"nofolder"), u"none.txt")), port::FsResult::NotFound);
  {
    NoReadRight guard(there);
    if (!guard.Ready()) GTEST_SKIP() << "the system lets " << Native(there) << " be read at mode 000 (" << strerror(errno) << ")";
    EXPECT_EQ(port::ReadAccess(there), port::FsResult::AccessDenied);
  }
  const std::string userCode = wst::Ansi(u"// 用户的代码\r\n");
  struct Case {
    const char* name;
    bool companionExpected;
    bool saveAs;  // saved under the name n.zfl from the form f.zfl
  } cases[] = {
      {"companion seen at the open", true, false},
      {"companion not seen at the open", false, false},
      {"Save As from a form whose companion cannot be read", true, true},
  };
  for (const Case& c : cases) {
    dir_ = wst::ScratchFolder("saveroads_unreadable");
    const std::u16string form = wst::Join(dir_, u"f.zfl"), zmh = wst::Join(dir_, u"f.zmh");
    ASSERT_TRUE(port::WriteWholeFile(form, "old form\r\n"));
    ASSERT_TRUE(port::WriteWholeFile(zmh, userCode));
    const std::u16string saved = c.saveAs ? wst::Join(dir_, u"n.zfl") : form;
    auto before = Snapshot(dir_);
    std::u16string why;
    bool ok;
    {
      NoReadRight guard(zmh);
      ASSERT_TRUE(guard.Ready()) << c.name;
      ok = SaveFormFiles(saved, FixtureTexts(), &why, &Words(), nullptr, c.saveAs ? form : std::u16string(),
                         c.companionExpected);
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_NE(why.find(zmh + u" (没有读取权限)"), std::u16string::npos) << c.name << ": " << U8(why);
    EXPECT_EQ(why.find(u"不见了"), std::u16string::npos) << c.name << ": " << U8(why);
    EXPECT_EQ(Snapshot(dir_), before) << c.name;
  }
  // The project and solution writers read the file they keep the rest of.
  struct Writer {
    const char* name;
    std::u16string ending;
    std::function<bool(const std::u16string&, std::u16string*)> write;
  } writers[] = {
      {"project", u".zpr",
       [](const std::u16string& path, std::u16string* why) {
         CProjectFileData data;
         std::string name = wst::Ansi(u"新的工程");
         std::copy(name.begin(), name.end(), data.name);
         return WriteProjectFile(wst::Ansi(path).c_str(), data, why, false);
       }},
      {"solution", u".zsl",
       [](const std::u16string& path, std::u16string* why) {
         CSolutionFileData data;
         data.SetName(u"新的方案");
         return WriteSolutionFile(wst::Ansi(path).c_str(), data, why, false);
       }},
  };
  for (const Writer& w : writers) {
    dir_ = wst::ScratchFolder("saveroads_unreadable");
    const std::u16string path = wst::Join(dir_, u"a" + w.ending);
    TiXmlDocument envelope;
    InitXmlDocument("e", &envelope, w.ending == u".zpr" ? kXmlTypeProject : kXmlTypeSolution, false);
    ASSERT_TRUE(port::WriteWholeFile(path, XmlFileBytes(&envelope)));
    auto before = Snapshot(dir_);
    std::u16string why;
    bool ok;
    {
      NoReadRight guard(path);
      ASSERT_TRUE(guard.Ready()) << w.name;
      ok = w.write(path, &why);
    }
    EXPECT_FALSE(ok) << w.name;
    EXPECT_NE(why.find(u"没有读取权限"), std::u16string::npos) << w.name << ": " << U8(why);
    EXPECT_EQ(Snapshot(dir_), before) << w.name;
    // Nothing there is told as such.
    why.clear();
    EXPECT_FALSE(w.write(wst::Join(dir_, u"none" + w.ending), &why)) << w.name;
    EXPECT_EQ(why, u"文件不存在。") << w.name;
  }
}

// A project or solution save nobody asked for (after a build, at the
// close) that would write what the file holds writes nothing: a read-only
// file (as version-control tools leave them) is no refusal then, and the
// file keeps its bytes and its identity; so is a file of the same content
// under the other system's line breaks (CR LF on Windows, LF elsewhere),
// as a checkout shared between systems holds. A save the user asks for
// writes, and a read-only file refuses it with its reason.
TEST_F(SaveRoads, ProjectAndSolutionSavesThatChangeNothingWriteNothing) {
  struct Writer {
    const char* name;
    std::u16string ending;
    std::function<bool(const std::u16string&, std::u16string*, bool)> write;
  } writers[] = {
      {"project", u".zpr",
       [](const std::u16string& path, std::u16string* why, bool onlyWhenChanged) {
         CProjectFileData data;
         std::string name = wst::Ansi(u"新的工程");
         std::copy(name.begin(), name.end(), data.name);
         return WriteProjectFile(wst::Ansi(path).c_str(), data, why, onlyWhenChanged);
       }},
      {"solution", u".zsl",
       [](const std::u16string& path, std::u16string* why, bool onlyWhenChanged) {
         CSolutionFileData data;
         data.SetName(u"新的方案");
         return WriteSolutionFile(wst::Ansi(path).c_str(), data, why, onlyWhenChanged);
       }},
  };
  for (const Writer& w : writers) {
    for (bool otherBreaks : {false, true}) {
      dir_ = wst::ScratchFolder("saveroads_unchanged");
      const std::u16string path = wst::Join(dir_, u"a" + w.ending);
      TiXmlDocument envelope;
      InitXmlDocument("e", &envelope, w.ending == u".zpr" ? kXmlTypeProject : kXmlTypeSolution, false);
      ASSERT_TRUE(port::WriteWholeFile(path, XmlFileBytes(&envelope)));
      std::u16string why;
      ASSERT_TRUE(w.write(path, &why, true)) << w.name << ": " << U8(why);
      if (otherBreaks) {
        std::string text = wst::ReadAll(path), crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        ASSERT_TRUE(port::WriteWholeFile(path, crlf));
      }
      const std::string nativePath = Native(path);
      struct stat was;
      ASSERT_EQ(stat(nativePath.c_str(), &was), 0);
      ASSERT_EQ(chmod(nativePath.c_str(), 0444), 0);
      auto before = Snapshot(dir_);
      int steps = 0;
      port::WriteFaultInjector() = [&steps](port::WriteStep, std::u16string_view) {
        ++steps;
        return port::WriteFault::None;
      };
      EXPECT_TRUE(w.write(path, &why, true)) << w.name << ": " << U8(why);
      port::WriteFaultInjector() = nullptr;
      EXPECT_EQ(steps, 0) << w.name << ": the save wrote";
      EXPECT_EQ(Snapshot(dir_), before) << w.name;
      struct stat now;
      ASSERT_EQ(stat(nativePath.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, was.st_ino) << w.name << ": the file was replaced";
      // Asked for, the save writes, and the read-only file says no.
      why.clear();
      EXPECT_FALSE(w.write(path, &why, false)) << w.name;
      EXPECT_NE(why.find(u"文件是只读的"), std::u16string::npos) << w.name << ": " << U8(why);
      EXPECT_EQ(Snapshot(dir_), before) << w.name;
      chmod(nativePath.c_str(), 0644);
    }
  }
}

// The file a name leads to gets the text; no name is split off.
TEST_F(SaveRoads, LinksAndSpellingsWriteTheFileTheNameLeadsTo) {
  for (const Kind& kind : Kinds()) {
    std::string expected = Reference(kind, u"t");
    {  // a symbolic link stays a link; its target gets the text
      std::u16string target = Lay(kind, "symlink", u"t");
      std::u16string link = wst::Join(dir_, u"l" + kind.ending);
      ASSERT_EQ(symlink(Native(target).c_str(), Native(link).c_str()), 0);
      if (kind.beside) kind.beside(link);
      std::u16string why;
      ASSERT_TRUE(kind.save(link, &why)) << kind.name << ": " << U8(why);
      struct stat st;
      ASSERT_EQ(lstat(Native(link).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << kind.name << ": the link was replaced";
      EXPECT_EQ(wst::ReadAll(target), expected) << kind.name;
    }
    {  // a hard link: both names are one file with the text
      std::u16string a = Lay(kind, "hardlink", u"t");
      std::u16string b = wst::Join(dir_, u"b" + kind.ending);
      ASSERT_EQ(link(Native(a).c_str(), Native(b).c_str()), 0);
      std::u16string why;
      ASSERT_TRUE(kind.save(a, &why)) << kind.name << ": " << U8(why);
      struct stat sa, sb;
      ASSERT_EQ(stat(Native(a).c_str(), &sa), 0);
      ASSERT_EQ(stat(Native(b).c_str(), &sb), 0);
      EXPECT_EQ(sa.st_ino, sb.st_ino) << kind.name << ": the names were split";
      EXPECT_EQ(wst::ReadAll(a), expected) << kind.name;
      EXPECT_EQ(wst::ReadAll(b), expected) << kind.name;
    }
    {  // another spelling of the same path
      std::u16string path = Lay(kind, "spelling", u"t");
      port::CreateFolder(wst::Join(dir_, u"sub"));
      std::u16string why;
      ASSERT_TRUE(kind.save(dir_ + u"\\sub\\..\\.\\t" + kind.ending, &why)) << kind.name << ": " << U8(why);
      EXPECT_EQ(wst::ReadAll(path), expected) << kind.name;
    }
  }
}

// Names at the length limit (255 bytes, as under wine; a Chinese name in
// three-byte units) save in place, and nothing is left beside them.
TEST_F(SaveRoads, NamesAtTheLimitSave) {
  for (const Kind& kind : Kinds()) {
    // Room for the longest ending of the files laid (".zfl", ".rc").
    const size_t room = 255 - std::max<size_t>(kind.ending.size(), 4);
    for (const std::u16string& name : {std::u16string(room, u'a'), std::u16string(room / 3, u'长')}) {
      std::string expected = Reference(kind, name);
      std::u16string path = Lay(kind, "long", name);
      std::u16string why;
      ASSERT_TRUE(kind.save(path, &why)) << kind.name << ": " << U8(why);
      EXPECT_EQ(wst::ReadAll(path), expected) << kind.name;
      auto files = Snapshot(dir_);
      std::string names;
      for (const auto& [n, bytes] : files) names += " " + n;
      // The file and what the save writes beside it (the form's companion,
      // the script's header).
      EXPECT_EQ(files.size(), kind.files)
          << kind.name << ":" << names;
    }
  }
}

// A file another program changed, deleted or renamed since it was read is
// told: ZLIDE's editor and designer ask with what DiskChangeSince says.
TEST_F(SaveRoads, ChangesOnDiskAreTold) {
  for (const Kind& kind : Kinds()) {
    std::u16string path = Lay(kind, "changed", u"a");
    zfw::FileStamp read = zfw::StampOfFile(path);
    EXPECT_EQ(zfw::DiskChangeSince(read, path), zfw::DiskChange::kNone) << kind.name;
    ASSERT_TRUE(port::WriteWholeFile(path, kind.old + "another program's line\n"));
    EXPECT_EQ(zfw::DiskChangeSince(read, path), zfw::DiskChange::kChanged) << kind.name;
    ASSERT_EQ(port::RenamePath(path, wst::Join(dir_, u"moved" + kind.ending)), port::FsResult::Ok);
    EXPECT_EQ(zfw::DiskChangeSince(read, path), zfw::DiskChange::kGone) << kind.name;
  }
}

// --- Another program's change to a project or solution file ---------------
//
// ZLIDE re-reads its project and solution files at every save and replaces
// only its own parts (the project's name and properties; the solution's
// name, project list and start-up project): what another program changed in
// those parts since ZLIDE read the file would be written over. A save the
// user asked for (a project's properties, a rename, a project added or
// removed) asks the code editor's question; a save nobody asked for (a
// build's record, settings carried by a move, the close) keeps the other
// program's file and tells the user.

// The ways another program leaves a file ZLIDE read.
enum class Other { kChanged, kDeleted, kRenamed };
const char* OtherName(Other o) {
  return o == Other::kChanged ? "changed" : o == Other::kDeleted ? "deleted" : "renamed";
}

// ZLIDE's saves: nobody asked (background), or the user asked and answers
// the question no or yes.
struct DiskRoad {
  const char* name;
  bool asked;
  bool answer;
};
const DiskRoad kDiskRoads[] = {{"background", false, false}, {"asked, no", true, false}, {"asked, yes", true, true}};

// A solution of one project, opened in a tree as ZLIDE opens it.
struct OpenSolution {
  std::u16string sln, zpr;
  zshell::CSolutionTree tree;
  zshell::CFileViewModel view{tree};
  std::vector<std::u16string> told, asked;
  bool answer = false;

  explicit OpenSolution(const std::u16string& dir) {
    sln = wst::Join(dir, u"方案.zsl");
    std::u16string folder = wst::Join(dir, u"工程");
    port::CreateFolderPath(folder);
    zpr = wst::Join(folder, u"工程.zpr");
    EXPECT_TRUE(CreateProjectFile(wst::Ansi(zpr).c_str()));
    CProjectInfo info;
    info.SetDefaults(zpr, u"工程", 101);
    EXPECT_TRUE(SaveProjectFile(info, zpr));
    EXPECT_TRUE(CreateSolutionFile(wst::Ansi(sln).c_str()));
    CSolutionFileData data;
    data.SetName(u"方案");
    CSolutionProjectEntry entry;
    entry.SetPath(u".\\工程\\工程.zpr");
    data.AppendProject(entry);
    EXPECT_TRUE(WriteSolutionFile(wst::Ansi(sln).c_str(), data));
    tree.m_saveFailed = [this](const std::u16string& why) { told.push_back(why); };
    tree.m_askDiskChange = [this](const std::u16string& question) {
      asked.push_back(question);
      return answer;
    };
    EXPECT_TRUE(view.OpenSolution(sln));
  }
  zshell::TreeItem* Project() const { return tree.SolutionItem()->children.at(0).get(); }
};

// What another program writes: the file as it was with a text of ZLIDE's
// own parts changed (the project's or solution's name) and
// an element of its own.
std::string OtherProgramsText(const std::u16string& path, bool project) {
  std::string bytes = wst::ReadAll(path);
  std::string from = wst::Ansi(project ? u"工程" : u"方案");
  std::string to = wst::Ansi(project ? u"其他程序的工程" : u"其他程序的方案");
  size_t at = bytes.find(">" + from + "<");
  EXPECT_NE(at, std::string::npos) << bytes;
  if (at != std::string::npos) bytes.replace(at + 1, from.size(), to);
  size_t end = bytes.rfind("</");
  bytes.insert(end, "<OtherProgram>kept</OtherProgram>\n");
  return bytes;
}

TEST_F(SaveRoads, ProjectAndSolutionSavesKeepAnotherProgramsChange) {
  for (bool project : {true, false}) {
    for (Other other : {Other::kChanged, Other::kDeleted, Other::kRenamed}) {
      for (const DiskRoad& road : kDiskRoads) {
        std::string what = std::string(project ? "project" : "solution") + ", " + OtherName(other) + ", " + road.name;
        dir_ = wst::ScratchFolder("saveroads_disk_change");
        OpenSolution open(dir_);
        open.answer = road.answer;
        const std::u16string path = project ? open.zpr : open.sln;
        const std::u16string moved = wst::Join(GetDirectoryPart(path), project ? u"改名.zpr" : u"改名.zsl");
        // ZLIDE's own change, then the other program's.
        if (project) open.Project()->data->project->codeDir = u"<工程>.\\新代码\\";
        else open.tree.SolutionItem()->data->name = u"新方案";
        const std::string read = wst::ReadAll(path);
        const std::string others = OtherProgramsText(path, project);
        if (other == Other::kChanged) ASSERT_TRUE(port::WriteWholeFile(path, others));
        if (other == Other::kDeleted) ASSERT_EQ(port::RemoveFile(path), port::FsResult::Ok);
        if (other == Other::kRenamed) ASSERT_EQ(port::RenamePath(path, moved), port::FsResult::Ok);
        bool saved = project ? open.tree.SaveProjectOfItem(open.Project(), road.asked) : open.view.SaveSolution(road.asked);
        const bool wrote = road.asked && road.answer;
        EXPECT_EQ(saved, wrote) << what;
        // The question is the code editor's, naming the file; nothing else is told.
        if (road.asked) {
          DiskChange change = other == Other::kChanged ? DiskChange::kChanged : DiskChange::kGone;
          EXPECT_EQ(open.asked, std::vector<std::u16string>{DiskChangeQuestion(change, path)}) << what;
          EXPECT_TRUE(open.told.empty()) << what;
        } else {
          EXPECT_TRUE(open.asked.empty()) << what;
          ASSERT_EQ(open.told.size(), 1u) << what;
          EXPECT_NE(open.told[0].find(path), std::u16string::npos) << what << ": " << U8(open.told[0]);
        }
        // Judged on disk.
        if (other == Other::kRenamed) EXPECT_EQ(wst::ReadAll(moved), read) << what;
        if (!wrote) {
          if (other == Other::kChanged) EXPECT_EQ(wst::ReadAll(path), others) << what;
          else EXPECT_FALSE(port::FileExists(path)) << what;
          continue;
        }
        // Written: ZLIDE's parts are ZLIDE's, what else the other program
        // wrote stays.
        std::string now = wst::ReadAll(path);
        if (project) {
          CProjectInfo back;
          ASSERT_TRUE(LoadProjectInfo(path, back)) << what;
          EXPECT_EQ(back.codeDir, u"<工程>.\\新代码\\") << what;
        } else {
          CSolutionFileData back;
          ASSERT_TRUE(ReadSolutionFile(wst::Ansi(path).c_str(), back)) << what;
          EXPECT_EQ(std::string(back.name), wst::Ansi(u"新方案")) << what;
          ASSERT_EQ(back.projects.size(), 1u) << what;
        }
        EXPECT_EQ(now.find("<OtherProgram>kept</OtherProgram>") != std::string::npos, other == Other::kChanged)
            << what;
        // The file as written is the one the next save compares with: it
        // asks nothing and tells nothing.
        open.asked.clear();
        EXPECT_TRUE(project ? open.tree.SaveProjectOfItem(open.Project(), true) : open.view.SaveSolution(true)) << what;
        EXPECT_TRUE(open.asked.empty() && open.told.empty()) << what;
      }
    }
  }
}

// A save with no change on disk since the read asks and tells nothing, on
// every road, and a build's save of its record takes the background road.
TEST_F(SaveRoads, ProjectAndSolutionSavesOverTheirOwnFileAskNothing) {
  for (const DiskRoad& road : kDiskRoads) {
    dir_ = wst::ScratchFolder("saveroads_disk_same");
    OpenSolution open(dir_);
    open.Project()->data->project->codeDir = u"<工程>.\\新代码\\";
    open.tree.SolutionItem()->data->name = u"新方案";
    EXPECT_TRUE(open.tree.SaveProjectOfItem(open.Project(), road.asked)) << road.name;
    EXPECT_TRUE(open.view.SaveSolution(road.asked)) << road.name;
    EXPECT_TRUE(open.asked.empty() && open.told.empty()) << road.name;
    CProjectInfo back;
    ASSERT_TRUE(LoadProjectInfo(open.zpr, back));
    EXPECT_EQ(back.codeDir, u"<工程>.\\新代码\\") << road.name;
  }
  // The build's road: a record saved over another program's change is not.
  dir_ = wst::ScratchFolder("saveroads_disk_build");
  OpenSolution open(dir_);
  CProjectInfo& info = *open.Project()->data->project;
  info.buildRecord->Append(u"a.zmp", u"1", u"2");
  const std::string others = OtherProgramsText(open.zpr, true);
  ASSERT_TRUE(port::WriteWholeFile(open.zpr, others));
  std::u16string why = SaveProjectOnRoad(info, DiskChangeAsk());
  EXPECT_NE(why.find(open.zpr), std::u16string::npos) << U8(why);
  EXPECT_EQ(wst::ReadAll(open.zpr), others);
}

// --- Another program's change to Dlgsmith's script or header --------------
//
// Dlgsmith writes its script whole and its header merged with what it read:
// a change another program made to either since the document read them is
// asked about before the save writes anything; unanswered (a conversion,
// which has no one to ask) or answered no, both files stay as they are.

class Answer : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    texts.emplace_back(text);
    return answer;
  }
  int answer = kIdNo;
  std::vector<std::u16string> texts;
};

TEST_F(SaveRoads, DlgsmithSavesKeepAnotherProgramsChange) {
  const std::string script = "#include \"resource.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_A, \"a\"\r\nEND\r\n";
  const std::string header = "#define IDS_A 1\r\n";
  // 0: no one to ask (a conversion); then the answers no and yes.
  const int answers[] = {0, kIdNo, kIdYes};
  MessageSink* kept = GetMessageSink();
  for (bool onHeader : {false, true}) {
    for (Other other : {Other::kChanged, Other::kDeleted, Other::kRenamed}) {
      for (int answer : answers) {
        std::string what = std::string(onHeader ? "header" : "script") + ", " + OtherName(other) + ", " +
                           (answer == 0 ? "conversion" : answer == kIdNo ? "no" : "yes");
        dir_ = wst::ScratchFolder("saveroads_dlgsmith_change");
        const std::u16string rc = wst::Join(dir_, u"d.rc"), h = wst::Join(dir_, u"resource.h");
        ASSERT_TRUE(port::WriteWholeFile(rc, script));
        ASSERT_TRUE(port::WriteWholeFile(h, header));
        SetConversionMode(answer == 0);
        Answer box;
        box.answer = answer;
        SetMessageSink(&box);
        ASSERT_TRUE(OpenDocument(rc)) << what;
        const std::u16string path = onHeader ? h : rc;
        const std::u16string moved = wst::Join(dir_, onHeader ? u"moved.h" : u"moved.rc");
        const std::string others = (onHeader ? header : script) + "// another program's line\r\n";
        if (other == Other::kChanged) ASSERT_TRUE(port::WriteWholeFile(path, others));
        if (other == Other::kDeleted) ASSERT_EQ(port::RemoveFile(path), port::FsResult::Ok);
        if (other == Other::kRenamed) ASSERT_EQ(port::RenamePath(path, moved), port::FsResult::Ok);
        const auto before = Snapshot(dir_);
        GetDocument().saved = false;
        const bool saved = SaveDocument(false);
        const bool wrote = answer == kIdYes;
        EXPECT_EQ(saved, wrote) << what;
        // One question naming the file, when there is someone to ask.
        EXPECT_EQ(box.texts.size(), answer == 0 ? 0u : 1u) << what;
        if (!box.texts.empty()) EXPECT_EQ(box.texts[0].find(path), 0u) << what << ": " << U8(box.texts[0]);
        if (!wrote) {
          // Nothing written: the other program's files, as it left them.
          EXPECT_EQ(Snapshot(dir_), before) << what;
        } else {
          // Written: both files hold the document.
          EXPECT_TRUE(port::FileExists(rc) && port::FileExists(h)) << what;
          if (other == Other::kRenamed) EXPECT_EQ(wst::ReadAll(moved), onHeader ? header : script) << what;
          EXPECT_NE(wst::ReadAll(rc).find("IDS_A"), std::string::npos) << what;
          EXPECT_NE(wst::ReadAll(h).find("IDS_A"), std::string::npos) << what;
          // The files as written are what the next save compares with.
          box.texts.clear();
          GetDocument().saved = false;
          EXPECT_TRUE(SaveDocument(false)) << what;
          EXPECT_TRUE(box.texts.empty()) << what;
        }
        GetDocument().saved = true;
        CloseDocument();
        SetMessageSink(kept);
      }
    }
  }
  SetConversionMode(true);
}

// --- Another program's change to a payload file Dlgsmith edits ------------
//
// The payload files a script names are edited in Dlgsmith's editors: the
// picture editors hold their edits until the document's save writes them
// over the file; the text and data views write the file through its source
// at the save. Either way the file was read first (to show it), and a
// change another program made to it since (changed, deleted, renamed) is
// asked about before the save writes over it: declined or in a conversion,
// every file stays as the other program left it and the edits stay, so a
// later save can still write them; answered yes, the file holds the edit
// and the next save asks nothing.

// An editor that shows a payload (it reads it when it opens) and writes
// its own bytes over it when the document is saved, as the text and data
// views do.
class WritingEditor : public ResourceEditor {
 public:
  WritingEditor(Resource& r, std::vector<uint8_t> bytes) : ResourceEditor(r), bytes_(std::move(bytes)) {
    std::vector<uint8_t> shown;
    GetResource().GetDataSource()->ReadAll(shown, 0);
    SetModified(true);
  }
  bool CommitEdits() override {
    if (!IsModified()) return true;
    if (!WritePayload(*GetResource().GetDataSource(), bytes_)) return false;
    if (StagedFiles* files = RunningSave()) files->AfterCommit([this] { SetModified(false); });
    else SetModified(false);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> LastByteFlipped(std::vector<uint8_t> data) {
  if (!data.empty()) data.back() ^= 0x5A;
  return data;
}

struct PayloadEdit {
  const char* name;
  std::u16string ending;
  std::string bytes;   // the payload file as the document was opened
  std::string script;  // the script's statements before the file name
  // Shows the payload as its editor does when it opens (the first read).
  std::function<void(FileResource&)> show;
  // The editor's edit; the editor that writes it at the save, or null when
  // the edit is held in the resource until the save.
  std::function<std::unique_ptr<ResourceEditor>(FileResource&)> edit;
};

std::vector<PayloadEdit> PayloadEdits() {
  auto showDib = [](FileResource& r) { static_cast<BitmapResource&>(r).ReadDib(); };
  auto editDib = [](FileResource& r) -> std::unique_ptr<ResourceEditor> {
    auto& bitmap = static_cast<BitmapResource&>(r);
    EXPECT_TRUE(bitmap.EditDib(LastByteFlipped(bitmap.ReadDib())));
    return nullptr;
  };
  auto showIcon = [](FileResource& r) {
    // The image editor reads the group's images when it opens.
    auto& group = static_cast<ImageGroupResource&>(r);
    if (group.Entries().empty()) EXPECT_TRUE(group.Reload());
  };
  // A stroke in the image editor: the picture held, the image's bytes
  // changed, the group rebuilt.
  auto editIcon = [](FileResource& r) -> std::unique_ptr<ResourceEditor> {
    auto& group = static_cast<ImageGroupResource&>(r);
    EXPECT_TRUE(group.HoldEdits());
    ImageEntry* image = group.current ? group.current : group.Entries().front().get();
    std::vector<uint8_t> data = LastByteFlipped(image->Data());
    EXPECT_TRUE(image->StoreImageData(data.data(), data.size()));
    group.OnDataChanged();
    return nullptr;
  };
  // The toolbar's new first button moves the strip's slices (its bitmap edited).
  auto editStrip = [](FileResource& r) -> std::unique_ptr<ResourceEditor> {
    ToolbarResource* toolbar = static_cast<BitmapResource&>(r).toolbar;
    EXPECT_TRUE(toolbar);
    if (toolbar) toolbar->InsertButton(0);
    EXPECT_TRUE(r.HasHeldEdits());
    return nullptr;
  };
  auto editData = [](FileResource& r) -> std::unique_ptr<ResourceEditor> {
    const std::string text = "edited data\r\n";
    return std::make_unique<WritingEditor>(r, std::vector<uint8_t>(text.begin(), text.end()));
  };
  return {
      {"bitmap", u".bmp", BmpFile(4, 2), "PICTURE BITMAP \"", showDib, editDib},
      {"icon", u".ico", IconFile(1), "APPICON ICON \"", showIcon, editIcon},
      {"toolbar strip", u".bmp", BmpFile(32, 15),
       "TOOLS TOOLBAR 16, 15\r\nBEGIN\r\n  BUTTON 100\r\n  SEPARATOR\r\n  BUTTON 101\r\nEND\r\nTOOLS BITMAP \"",
       showDib, editStrip},
      {"data", u".bin", std::string("\x00\x01\x02payload\xff\r\n", 13), "BLOB RCDATA \"", nullptr, editData},
  };
}

FileResource* PayloadOf(Document& doc) {
  FileResource* payload = nullptr;
  for (auto& r : doc.resources)
    if (r->IsFileBacked()) payload = static_cast<FileResource*>(r.get());
  return payload;
}

TEST_F(SaveRoads, DlgsmithPayloadSavesKeepAnotherProgramsChange) {
  MessageSink* kept = GetMessageSink();
  const std::string others = "// another program's bytes\r\n";
  for (const PayloadEdit& row : PayloadEdits()) {
    // The file a save writes when nobody else touched the payload, from
    // the bytes it was opened with.
    auto reference = [&](const std::string& bytes) {
      dir_ = wst::ScratchFolder("saveroads_payload_reference");
      const std::u16string rc = wst::Join(dir_, u"d.rc"), file = wst::Join(dir_, u"p" + row.ending);
      EXPECT_TRUE(port::WriteWholeFile(file, bytes));
      EXPECT_TRUE(port::WriteWholeFile(rc, row.script + "p" + U8(row.ending) + "\"\r\n"));
      SetConversionMode(true);
      EXPECT_TRUE(OpenDocument(rc)) << row.name;
      FileResource* payload = PayloadOf(GetDocument());
      EXPECT_TRUE(payload) << row.name;
      std::string written;
      if (payload) {
        if (row.show) row.show(*payload);
        std::unique_ptr<ResourceEditor> editor = row.edit(*payload);
        GetDocument().saved = false;
        EXPECT_TRUE(SaveDocument(false)) << row.name;
        written = wst::ReadAll(file);
      }
      GetDocument().saved = true;
      CloseDocument();
      EXPECT_NE(written, bytes) << row.name;
      return written;
    };
    // The other program's change made after the edit, or (the image
    // editor's case) between the first read that showed the payload and
    // the first edit, which then edits the other program's bytes.
    for (bool between : {false, true}) {
      if (between && !row.show) continue;
      const std::string edited = reference(between ? row.bytes + others : row.bytes);
      for (Other other : {Other::kChanged, Other::kDeleted, Other::kRenamed}) {
        // What was there to read in between is the other program's file.
        if (between && other != Other::kChanged) continue;
        for (int answer : {0, int(kIdNo), int(kIdYes)}) {
          std::string what = std::string(row.name) + ", " + OtherName(other) + (between ? " before the edit" : "") +
                             ", " + (answer == 0 ? "conversion" : answer == kIdNo ? "no" : "yes");
          dir_ = wst::ScratchFolder("saveroads_payload_change");
          const std::u16string rc = wst::Join(dir_, u"d.rc"), file = wst::Join(dir_, u"p" + row.ending);
          const std::u16string moved = wst::Join(dir_, u"moved" + row.ending);
          ASSERT_TRUE(port::WriteWholeFile(file, row.bytes));
          ASSERT_TRUE(port::WriteWholeFile(rc, row.script + "p" + U8(row.ending) + "\"\r\n"));
          SetConversionMode(answer == 0);
          Answer box;
          box.answer = answer;
          SetMessageSink(&box);
          ASSERT_TRUE(OpenDocument(rc)) << what;
          FileResource* payload = PayloadOf(GetDocument());
          ASSERT_TRUE(payload) << what;
          auto change = [&] {
            if (other == Other::kChanged) ASSERT_TRUE(port::WriteWholeFile(file, row.bytes + others));
            if (other == Other::kDeleted) ASSERT_EQ(port::RemoveFile(file), port::FsResult::Ok);
            if (other == Other::kRenamed) ASSERT_EQ(port::RenamePath(file, moved), port::FsResult::Ok);
          };
          std::unique_ptr<ResourceEditor> editor;
          if (row.show) row.show(*payload);
          if (between) change();
          editor = row.edit(*payload);
          if (!between) change();
          const bool held = payload->HasHeldEdits();
          EXPECT_EQ(held, !editor) << what;
          const auto before = Snapshot(dir_);
          GetDocument().saved = false;
          const bool wrote = answer == kIdYes;
          EXPECT_EQ(SaveDocument(false), wrote) << what;
          // One question naming the payload file, when there is someone to ask.
          EXPECT_EQ(box.texts.size(), answer == 0 ? 0u : 1u) << what;
          if (!box.texts.empty())
            EXPECT_NE(box.texts[0].find(u"p" + row.ending), std::u16string::npos) << what << ": " << U8(box.texts[0]);
          if (!wrote) {
            // Nothing written: the other program's files as it left them,
            // the edits still there for a later save.
            EXPECT_EQ(Snapshot(dir_), before) << what;
            EXPECT_EQ(payload->HasHeldEdits(), held) << what;
            if (editor) EXPECT_TRUE(editor->IsModified()) << what;
            if (answer == kIdNo) {
              // The next Ctrl+S asks again, and yes writes the edit.
              box.texts.clear();
              box.answer = kIdYes;
              GetDocument().saved = false;
              EXPECT_TRUE(SaveDocument(false)) << what;
              EXPECT_EQ(box.texts.size(), 1u) << what;
              EXPECT_EQ(wst::ReadAll(file), edited) << what;
            }
          } else {
            EXPECT_EQ(wst::ReadAll(file), edited) << what;
            if (other == Other::kRenamed) EXPECT_EQ(wst::ReadAll(moved), row.bytes) << what;
          }
          if (answer != 0) {
            // The file as written is what the next save compares with.
            box.texts.clear();
            GetDocument().saved = false;
            EXPECT_TRUE(SaveDocument(false)) << what;
            EXPECT_TRUE(box.texts.empty()) << what;
            EXPECT_EQ(wst::ReadAll(file), edited) << what;
            EXPECT_FALSE(payload->HasHeldEdits()) << what;
          }
          editor.reset();
          GetDocument().saved = true;
          CloseDocument();
          SetMessageSink(kept);
        }
      }
    }
  }
  SetConversionMode(true);
}

}  // namespace

namespace {

// --- A real full disk -------------------------------------------------------
// A small file system of its own (tmpfs in a private mount namespace: as
// root directly, else in a user namespace) is filled so that only N bytes
// are left, for every N from none up to what the save needs: each save
// that runs out of room is refused with a message, and the folder is as it
// was. tmpfs hands out whole pages, so N steps by its block size; a text of
// several pages is among the rows, so that the disk fills within a file's
// writes as well as between its files.

constexpr const char* kFullDiskSize = "size=128k";

// Enters a private mount namespace with a tmpfs on `folder`; the reason
// when the system offers neither root nor user namespaces.
std::string MountTinyDisk(const std::string& folder) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("no mount namespace (") + strerror(errno) + "): neither root nor user namespaces";
    auto put = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY);
      bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
      return std::string("the user namespace's identity cannot be set (") + strerror(errno) + ")";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("the mounts cannot be made private (") + strerror(errno) + ")";
  if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kFullDiskSize) != 0)
    return std::string("tmpfs cannot be mounted (") + strerror(errno) + ")";
  return {};
}

uint64_t FreeBytes(const std::string& folder, uint64_t* block) {
  struct statvfs st;
  if (statvfs(folder.c_str(), &st) != 0) return 0;
  *block = st.f_frsize;
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

// Fills the disk with one file so that `left` bytes stay free.
bool FillDisk(const std::string& filler, const std::string& disk, uint64_t left) {
  uint64_t block = 0;
  uint64_t free = FreeBytes(disk, &block);
  if (free < left) return false;
  int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::string chunk(65536, 'f');
  for (uint64_t n = free - left; n > 0;) {
    ssize_t w = write(fd, chunk.data(), std::min<uint64_t>(n, chunk.size()));
    if (w <= 0) break;
    n -= static_cast<uint64_t>(w);
  }
  close(fd);
  return FreeBytes(disk, &block) == left;
}

std::string ShellLogText() {
  std::string text;
  for (const auto& e : GetShellLog().Entries()) text += U8(e.text) + "\n";
  return text;
}

// The rows of the table and a text of several pages, each saved on a disk
// with N bytes left, N from none up: every save that runs out of room is
// refused, says so, and leaves the folder as it was; the first that has
// room writes what the same save writes to a roomy disk.
TEST_F(SaveRoads, AFullDiskAtEveryWriteChangesNothing) {
  std::vector<Kind> kinds = Kinds();
  const std::string longText = [] {
    std::string text;
    for (int i = 0; text.size() < 5 * 4096 + 300; ++i) text += wst::Ansi(u"  变量 数") + std::to_string(i) + " = 0;\r\n";
    return text;
  }();
  kinds.push_back({"code of several pages", u".zl", "old\r\n",
                   [longText](const std::u16string& path, std::u16string* why) {
                     return zfw::WriteFileWhole(path, longText, why);
                   }});
  const std::u16string disk = wst::ScratchFolder("saveroads_fulldisk");
  const std::string nativeDisk = Native(disk);
  fflush(stdout);
  int reason[2];
  ASSERT_EQ(pipe(reason), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reason[0]);
    std::string why = MountTinyDisk(nativeDisk);
    if (!why.empty()) {
      (void)!write(reason[1], why.data(), why.size());
      _exit(77);
    }
    close(reason[1]);
    const std::string filler = nativeDisk + "/filler";
    for (const Kind& kind : kinds) {
      std::string expected = Reference(kind, u"a");
      uint64_t block = 0;
      FreeBytes(nativeDisk, &block);
      int refused = 0;
      for (uint64_t left = 0;; left += block) {
        unlink(filler.c_str());
        // The kind's files as another program left them, on the small disk.
        const std::u16string folder = wst::ScratchFolder("saveroads_fulldisk\\docs");
        dir_ = folder;
        const std::u16string path = wst::Join(folder, u"a" + kind.ending);
        ASSERT_TRUE(port::WriteWholeFile(path, kind.old));
        if (kind.beside) kind.beside(path);
        const auto before = Snapshot(folder);
        ASSERT_TRUE(FillDisk(filler, nativeDisk, left)) << kind.name << " with " << left << " bytes left";
        GetShellLog().Clear();
        std::u16string why;
        const bool saved = kind.save(path, &why);
        unlink(filler.c_str());
        if (saved) {
          EXPECT_EQ(wst::ReadAll(path), expected) << kind.name << " with " << left << " bytes left";
          break;
        }
        ++refused;
        const std::string told = U8(why) + "\n" + ShellLogText();
        EXPECT_EQ(Snapshot(folder), before) << kind.name << " with " << left << " bytes left";
        EXPECT_FALSE(why.empty()) << kind.name << " with " << left << " bytes left";
        // ZLIDE's documents say why in their box (the box names the file);
        // the designer's texts and Dlgsmith's log name the file as well.
        const std::u16string ending = kind.ending;
        if (ending == u".zl" || ending == u".zfl" || ending == u".zmh" || ending == u".zpr" || ending == u".zsl") {
          EXPECT_NE(told.find(U8(u"磁盘已满")), std::string::npos) << kind.name << ": " << told;
        }
        if (ending == u".zfl" || ending == u".zmh" || std::string(kind.name).rfind("dlgsmith", 0) == 0) {
          EXPECT_NE(told.find(U8(folder)), std::string::npos) << kind.name << ": " << told;
        }
        if (std::string(kind.name).rfind("dlgsmith", 0) == 0) {
          EXPECT_NE(told.find(strerror(ENOSPC)), std::string::npos) << kind.name << ": " << told;
        }
        ASSERT_LT(left, 64u * 4096) << kind.name << ": never saved";
      }
      EXPECT_GE(refused, 1) << kind.name << ": the save needs room";
    }
    fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  close(reason[1]);
  std::string why;
  char buffer[512];
  for (ssize_t n; (n = read(reason[0], buffer, sizeof buffer)) > 0;) why.append(buffer, n);
  close(reason[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the run on the small disk ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small disk to fill: " << why;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the saves on the small disk failed (see above)";
}

}  // namespace
