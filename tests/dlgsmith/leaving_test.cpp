// The roads out of an open document (Close project, Quit, opening another
// one): the one save question and what each answer does to the file, the
// editors' held edits and the document; and C code as an export that leaves
// the document its own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/ccode.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

class Answers : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    texts.emplace_back(text);
    types.push_back(type);
    (void)caption;
    return answer;
  }
  int answer = kIdCancel;
  std::vector<std::u16string> texts;
  std::vector<unsigned> types;
};

// An editor holding an edit outside the document until a save commits it.
class HeldEditor : public ResourceEditor {
 public:
  using ResourceEditor::ResourceEditor;
  bool CommitEdits() override {
    ++commits;
    return commitWorks;
  }
  int commits = 0;
  bool commitWorks = true;
};

const char kScript[] =
    "#define IDM_OPEN 101\r\n"
    "1 MENU\r\nBEGIN\r\n  POPUP \"&File\"\r\n  BEGIN\r\n    MENUITEM \"&Open\", IDM_OPEN\r\n  END\r\nEND\r\n";
const char kOnDisk[] = "// what the disk held before\r\n";

class LeavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    previous_ = GetMessageSink();
    SetMessageSink(nullptr);
    GetDocument().saved = true;
    CloseDocument();
    GetShellLog().Clear();
    folder_ = port::FullPath(u"leaving_test_files");
    port::CreateFolderPath(folder_);
    script_ = folder_ + u"\\app.rc";
    ASSERT_TRUE(port::WriteWholeFile(script_, kScript));
    port::RemoveFile(folder_ + u"\\resource.h");
    ASSERT_TRUE(OpenDocument(script_));
    ASSERT_TRUE(GetDocument().open);
    ASSERT_TRUE(GetDocument().saved);
    SetMessageSink(&answers_);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().saved = true;
    DropEditorMarks();
    CloseDocument();
    SetMessageSink(previous_);
  }
  // The script as the disk holds it now is replaced by a marker, so that a
  // save shows as a new text; the document takes it for what it read (a
  // save asks about another program's change after this).
  void MarkDisk() {
    ASSERT_TRUE(port::WriteWholeFile(script_, kOnDisk));
    NoteDiskFiles(GetDocument());
  }
  std::string Disk() {
    std::string bytes;
    port::ReadWholeFile(script_, bytes);
    return bytes;
  }

  MessageSink* previous_ = nullptr;
  Answers answers_;
  std::u16string folder_, script_;
};

}  // namespace

TEST_F(LeavingTest, UnsavedIsTheDocumentsChangesOrAnEditorsHeldEdits) {
  Resource& menu = *GetDocument().resources.at(0);
  HeldEditor editor(menu);
  struct Case {
    bool saved, editorMarked, unsaved;
  } cases[] = {{true, false, false}, {false, false, true}, {true, true, true}, {false, true, true}};
  for (const Case& c : cases) {
    GetDocument().saved = c.saved;
    editor.SetModified(c.editorMarked);
    EXPECT_EQ(HasUnsavedChanges(), c.unsaved) << c.saved << c.editorMarked;
  }
  // An editor's change is the document's too: when the editor's mark goes
  // (its tab closed, keeping the change), the document is still unsaved.
  GetDocument().saved = true;
  editor.SetModified(true);
  editor.SetModified(false);
  EXPECT_TRUE(HasUnsavedChanges());
  EXPECT_FALSE(GetDocument().saved);
  // Nothing open: nothing unsaved, whatever the flags say.
  GetDocument().open = false;
  EXPECT_FALSE(HasUnsavedChanges());
  GetDocument().open = true;
  EXPECT_EQ(SaveChangesQuestion(), u"app.rc has been modified. Do you want to save changes?");
}

TEST_F(LeavingTest, EachAnswerToTheSaveQuestion) {
  Resource& menu = *GetDocument().resources.at(0);
  struct Case {
    const char* what;
    bool documentChange;  // a change at document level, else only an editor's held edit
    int answer;
    bool commitWorks;
    bool leaves;    // the document may close
    bool written;   // the script on disk is the document's
    bool marked;    // the editor keeps its mark
  } cases[] = {
      {"held edit, Yes", false, kIdYes, true, true, true, false},
      {"document change, Yes", true, kIdYes, true, true, true, false},
      {"held edit, No", false, kIdNo, true, true, false, false},
      {"document change, No", true, kIdNo, true, true, false, false},
      {"held edit, Cancel", false, kIdCancel, true, false, false, true},
      {"document change, Cancel", true, kIdCancel, true, false, false, false},
      {"held edit, Yes, the save fails", false, kIdYes, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldEditor editor(menu);
    editor.commitWorks = c.commitWorks;
    GetDocument().saved = !c.documentChange;
    editor.SetModified(!c.documentChange);
    MarkDisk();
    answers_.answer = c.answer;
    answers_.texts.clear();
    answers_.types.clear();
    EXPECT_EQ(ConfirmLeaveDocument(), c.leaves);
    // One question, with Yes, No and Cancel; a failed save then says the
    // document stays open.
    ASSERT_EQ(answers_.texts.size(), c.commitWorks ? 1u : 2u);
    EXPECT_EQ(answers_.texts[0], u"app.rc has been modified. Do you want to save changes?");
    EXPECT_EQ(answers_.types[0] & 0xF, unsigned(kMbYesNoCancel));
    if (!c.commitWorks) EXPECT_EQ(answers_.texts[1], script_ + u" was not saved: it stays open.");
    const std::string disk = Disk();
    if (c.written) {
      EXPECT_NE(disk.find("MENUITEM \"&Open\", IDM_OPEN"), std::string::npos) << disk;
      EXPECT_EQ(editor.commits, 1);  // the held edit went in first, as Save does it
    } else {
      EXPECT_EQ(disk, kOnDisk);
    }
    EXPECT_EQ(editor.IsModified(), c.marked);
    EXPECT_EQ(GetDocument().open, true);  // only the question: closing is the caller's
    EXPECT_EQ(HasUnsavedChanges(), !c.leaves);
    // Once left (saved or dropped), a second road asks nothing.
    if (c.leaves) {
      answers_.texts.clear();
      EXPECT_TRUE(ConfirmLeaveDocument());
      EXPECT_TRUE(answers_.texts.empty());
    }
    editor.SetModified(false);
    GetDocument().saved = true;
  }
}

TEST_F(LeavingTest, CloseDocumentTakesTheSameRoad) {
  Resource& menu = *GetDocument().resources.at(0);
  auto editor = std::make_unique<HeldEditor>(menu);
  editor->SetModified(true);
  MarkDisk();
  answers_.answer = kIdCancel;
  EXPECT_FALSE(CloseDocument());
  EXPECT_TRUE(GetDocument().open);
  EXPECT_EQ(Disk(), kOnDisk);
  answers_.answer = kIdYes;
  editor.reset();  // the editor closes with its tab before the resources go
  GetDocument().saved = false;
  EXPECT_TRUE(CloseDocument());
  EXPECT_FALSE(GetDocument().open);
  EXPECT_NE(Disk().find("POPUP \"&File\""), std::string::npos);
}

TEST_F(LeavingTest, CCodeIsAnExportAndTheDocumentKeepsItsFile) {
  Resource& menu = *GetDocument().resources.at(0);
  HeldEditor editor(menu);
  editor.SetModified(true);
  GetDocument().saved = false;
  const std::u16string code = folder_ + u"\\app.c";
  port::RemoveFile(code);
  MarkDisk();
  ASSERT_TRUE(SaveDocumentAs(code));
  std::string c;
  ASSERT_TRUE(port::ReadWholeFile(code, c));
  EXPECT_NE(c.find("AppendMenu("), std::string::npos) << c;
  // The document is still the script, still unsaved, and the script untouched.
  EXPECT_EQ(GetDocument().path, script_);
  EXPECT_EQ(GetDocument().kind, int(kFileScript));
  EXPECT_EQ(GetDocument().folder, folder_);
  EXPECT_FALSE(GetDocument().saved);
  EXPECT_TRUE(editor.IsModified());
  EXPECT_EQ(Disk(), kOnDisk);
  EXPECT_EQ(CExportNote(code), u"C code written to " + code + u": it holds only the dialogs and menus. The document is "
                               u"still saved to " + script_ + u".");
  // A later save writes the script, held edits included.
  ASSERT_TRUE(SaveDocument(false));
  EXPECT_NE(Disk().find("IDM_OPEN"), std::string::npos);
  EXPECT_EQ(editor.commits, 1);
  EXPECT_FALSE(editor.IsModified());
  // An export that cannot be written changes nothing either (Cancel on the retry box).
  answers_.answer = kIdCancel;
  EXPECT_FALSE(SaveDocumentAs(folder_ + u"\\no such folder\\app.c"));
  EXPECT_EQ(GetDocument().path, script_);
  EXPECT_TRUE(GetDocument().saved);
}

namespace {

// An editor whose user is still typing in a box of its own: the typed name
// reaches the resource only when the typing ends (FinishTyping). Events
// says in which order the typing, the question and the commit came.
class TypingEditor : public ResourceEditor {
 public:
  TypingEditor(Resource& resource, std::vector<std::string>& events) : ResourceEditor(resource), events_(events) {}
  void FinishTyping() override {
    events_.push_back("typing ends");
    if (typed.empty()) return;
    GetResource().Rename(typed, false);
    typed.clear();
    SetModified(true);
  }
  bool CommitEdits() override {
    events_.push_back("commit");
    return true;
  }
  std::u16string typed;

 private:
  std::vector<std::string>& events_;
};

class RecordingAnswers : public Answers {
 public:
  explicit RecordingAnswers(std::vector<std::string>& events) : events_(events) {}
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    events_.push_back("question");
    return Answers::Show(text, caption, type);
  }

 private:
  std::vector<std::string>& events_;
};

bool Logged(const std::u16string& text) {
  for (const LogRecord& r : GetShellLog().Entries())
    if (r.text == text) return true;
  return false;
}

}  // namespace

// What the user is still typing (a Properties field, a cell's in-place box)
// is an edit like any other on every road: Save, Save As, and the roads out
// of the document, where it ends before the question is asked, so that the
// question is asked for it and Cancel leaves it in place.
TEST_F(LeavingTest, TypingEndsFirstOnEveryRoad) {
  Resource& menu = *GetDocument().resources.at(0);
  std::vector<std::string> events;
  RecordingAnswers answers(events);
  SetMessageSink(&answers);
  int fieldEnds = 0;
  PendingFieldHook() = [&] {
    ++fieldEnds;
    events.push_back("field ends");
  };
  struct Case {
    const char* road;
    int answer;
    bool written;
    bool asked;  // the save question is asked
  } cases[] = {
      {"Save", kIdCancel, true, false},      {"Save As .rc", kIdYes, true, false},
      {"Save As .res", kIdYes, true, false}, {"leave, Yes", kIdYes, true, true},
      {"leave, Cancel", kIdCancel, false, true}, {"leave, No", kIdNo, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    const std::u16string name = u"IDR_TYPED" + port::FromUtf8(std::to_string(++n));
    TypingEditor editor(menu, events);
    editor.typed = name;
    GetDocument().saved = true;
    MarkDisk();
    events.clear();
    answers.answer = c.answer;
    const std::string road = c.road;
    std::u16string written = script_;
    if (road == "Save") {
      EXPECT_TRUE(SaveDocument(false));
    } else if (road.rfind("Save As", 0) == 0) {
      written = folder_ + (road == "Save As .rc" ? u"\\typed.rc" : u"\\typed.res");
      port::RemoveFile(written);
      EXPECT_TRUE(SaveDocumentAs(written));
    } else {
      // The typed text is the only change: the question is still asked.
      EXPECT_EQ(ConfirmLeaveDocument(), c.answer != kIdCancel);
    }
    // The field, then the editors' boxes, before any question, commit or write.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "field ends");
    EXPECT_EQ(events[1], "typing ends");
    const bool asked = std::find(answers.texts.begin(), answers.texts.end(), SaveChangesQuestion()) != answers.texts.end();
    EXPECT_EQ(asked, c.asked);
    answers.texts.clear();
    EXPECT_EQ(menu.GetName(), name);
    std::string bytes;
    port::ReadWholeFile(written, bytes);
    if (c.written) {
      // A .res names the menu by its number.
      if (road != "Save As .res") EXPECT_NE(bytes.find(port::ToUtf8(name)), std::string::npos) << bytes;
      EXPECT_TRUE(GetDocument().saved);
    } else {
      EXPECT_EQ(bytes, kOnDisk);
    }
    // Cancel keeps the document with the typed name in it, still unsaved.
    if (c.answer == kIdCancel && !c.written) EXPECT_TRUE(HasUnsavedChanges());
    editor.SetModified(false);
    // Back to the script for the next road.
    if (GetDocument().path != script_) ASSERT_TRUE(SaveDocumentAs(script_));
  }
  PendingFieldHook() = nullptr;
  SetMessageSink(&answers_);
  EXPECT_GT(fieldEnds, 0);
}

// A Save As whose header cannot be written (its path is a folder) says so
// in a box and in the log, which does not say "saved"; nothing is written
// and the document keeps its name.
TEST_F(LeavingTest, AFailedSaveAsSaysSoAndNeverThatItSaved) {
  const std::u16string other = folder_ + u"\\other";
  port::CreateFolderPath(other + u"\\resource.h");
  const std::u16string target = other + u"\\app.rc";
  port::RemoveFile(target);
  GetDocument().saved = false;
  answers_.answer = kIdYes;  // overwrite the header: yes
  answers_.texts.clear();
  GetShellLog().Clear();
  EXPECT_FALSE(SaveDocumentAs(target));
  EXPECT_FALSE(port::FileExists(target));
  EXPECT_EQ(GetDocument().path, script_);
  EXPECT_FALSE(GetDocument().saved);
  ASSERT_FALSE(answers_.texts.empty());
  // With the system's reason, as a script that cannot be created has.
  const std::u16string said = u"Cannot create " + other + u"\\resource.h: " + ErrorCodeText(EISDIR);
  EXPECT_EQ(answers_.texts.back(), said);
  EXPECT_TRUE(Logged(said));
  EXPECT_FALSE(Logged(target + u" saved"));
  // The save that works logs it, after the files are in place.
  EXPECT_TRUE(SaveDocument(false));
  EXPECT_TRUE(Logged(script_ + u" saved"));
}
