// The dialog editor driven by scripts of clicks, drags and keys in dialog
// units, as a person uses it; after each group of edits the dialog is saved
// as .rc and .res, and llvm-rc's compilation of the saved script must give
// the same dialog entries as the saved .res.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "dialog_lister.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/dialog/replay.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

// The differences between a saved .res and the compiled saved script that
// the script writer makes by design: a control's default extended style
// 0x4 is not written, and a caption is written only with a title bar.
std::string Normalised(const std::string& listing) {
  std::string out;
  std::istringstream in(listing);
  std::string line;
  std::regex header(R"((STD|EX) ([0-9a-f]{8}) (.*) title "[^"]*")");
  std::regex control(R"(^  ([0-9a-f]{8}) ([0-9a-f]{8}) )");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      uint32_t style = static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16));
      if ((style & 0x00C00000) != 0x00C00000)
        line = std::regex_replace(line, std::regex(R"(title "[^"]*")"), "title \"\"");
    } else if (std::regex_search(line, m, control)) {
      uint32_t ex = static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)) & ~0x4u;
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", ex);
      line = "  " + m[1].str() + " " + hex + line.substr(m[0].length() - 1);
    }
    out += line + "\n";
  }
  return out;
}

class EditorReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    RegisterDialogKind();
    CloseDocument();
    // A document built by hand: nothing of a script read before (its
    // encoding, its resource header) is its own.
    GetDocument().scriptEncoding = -1;
    GetHeaderMemory() = HeaderMemory();
    GetDocument().kind = kFileRes;
    SeedDialogSerials(3);
    ClearControlClipboard();
    auto resource = std::make_unique<DialogResource>();
    std::u16string caption = u"Edited";
    resource->Init(std::make_unique<DialogForm>(8, u"MS Shell Dlg", 400, false, 1, &caption, 0, 0, 200, 120,
                                                0x90C800C8, 0, nullptr),
                   u"IDD_EDITED");
    form_ = resource->GetForm();
    AddResourceToDocument(std::move(resource), false);
    editor_ = std::make_unique<FormEditor>(*form_, recorder_, aids_);
  }
  void TearDown() override {
    editor_.reset();
    CloseDocument();
    ClearControlClipboard();
  }
  std::string Run(const char16_t* script) {
    std::u16string out;
    EXPECT_TRUE(RunEditorScript(*editor_, script, out)) << A(out);
    return A(out);
  }
  // Saves .rc and .res; llvm-rc of the script must give the same dialog.
  void SaveAndCompare(const std::string& name) {
    if (!dlgtest::HaveTool("llvm-rc")) return;
    std::string dir = port::NativePath(port::FullPath(u"editor_replay"));
    std::string out;
    dlgtest::RunTool("sh", {"-c", "rm -rf '" + dir + "' && mkdir -p '" + dir + "'"}, out);
    ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/" + name + ".rc")));
    ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/" + name + ".res")));
    ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-I", dir, "-fo",
                                            dir + "/" + name + ".llvm.res", "--", dir + "/" + name + ".rc"},
                               out),
              0)
        << out;
    std::string ours = Normalised(dlglist::ListingWithDialogs(ReadAll(dir + "/" + name + ".res")));
    std::string theirs = Normalised(dlglist::ListingWithDialogs(ReadAll(dir + "/" + name + ".llvm.res")));
    EXPECT_EQ(ours, theirs) << name;
    EXPECT_NE(ours.find("#5 #100"), std::string::npos) << ours;
  }
  LayoutAids aids_;
  UndoRecorder recorder_;
  DialogForm* form_ = nullptr;
  std::unique_ptr<FormEditor> editor_;
};

TEST_F(EditorReplay, InsertMoveWithGridAndSnap) {
  std::string d = Run(
      u"toolbox Button\n"
      u"click 100 60\n"
      u"dump\n");
  EXPECT_NE(d.find("id=IDC_BUTTON1 text=\"Button1\" du=75,53,50,14"), std::string::npos) << d;
  EXPECT_NE(d.find("primary"), std::string::npos);
  d = Run(
      u"aids grid on\n"
      u"drag 80 58 82 58\n"  // candidate 77 -> 75
      u"drag 80 58 83 58\n"  // candidate 78 -> 80
      u"dump\n");
  EXPECT_NE(d.find("du=80,55,50,14"), std::string::npos) << d;
  d = Run(
      u"aids snap on\n"
      u"toolbox Edit_Control\n"
      u"drag 10 10 60 22\n"
      u"drag 30 15 104 60\n"  // the edit's left lands within 9 of the button's 80
      u"dump\n");
  EXPECT_NE(d.find("Edit Control id=IDC_EDIT1 text=\"\" du=80,55,50,12"), std::string::npos) << d;
  SaveAndCompare("insert");
}

TEST_F(EditorReplay, LayoutClipboardAndUndo) {
  Run(u"toolbox Button\nclick 30 17\ntoolbox Button\nclick 60 22\ntoolbox Button\nclick 90 67\n");
  // Buttons at y 10, 15, 60 (50 x 14 centred on the clicks).
  std::string d = Run(u"select all\ncommand 40024\ndump\n");
  EXPECT_NE(d.find("IDC_BUTTON2 text=\"Button2\" du=35,35,"), std::string::npos) << d;
  EXPECT_NE(d.find("undo: [Vertically space]"), std::string::npos) << d;
  d = Run(u"select 0\nclick 96 67 ctrl\ncommand 40021\ndump\n");
  EXPECT_NE(d.find("IDC_BUTTON3 text=\"Button3\" du=65,60"), std::string::npos) << d;
  d = Run(u"undo\ndump\nredo\n");
  EXPECT_NE(d.find("IDC_BUTTON3 text=\"Button3\" du=65,60"), std::string::npos) << d;
  d = Run(u"select 0\ncommand 40117\ndump\n");
  EXPECT_NE(d.find("control 2 Button id=IDC_BUTTON1"), std::string::npos) << d;
  SaveAndCompare("layout");
  d = Run(u"command 40000\ncommand 40009\ndump\n");
  EXPECT_NE(d.find("control 3 Button id=IDC_BUTTON4 text=\"Button1\" du=70,15,50,14"), std::string::npos) << d;
  d = Run(u"key delete\ndump\n");
  EXPECT_EQ(d.find("control 3"), std::string::npos) << d;
  d = Run(u"undo\ndump\n");
  EXPECT_NE(d.find("control 3 Button id=IDC_BUTTON4"), std::string::npos) << d;
  d = Run(u"undo 2\ndump\nredo 2\ndump\n");
  EXPECT_NE(d.find("redo: [Set Control Order] [Paste] [Delete]"), std::string::npos) << d;
  EXPECT_NE(d.find("redo: [Delete]"), std::string::npos) << d;
  SaveAndCompare("clipboard");
}

TEST_F(EditorReplay, DialogRowsAndResize) {
  std::string d = Run(
      u"toolbox Button\nclick 100 50\n"
      u"select 0\nrow 139 0\n"  // Owner Draw True on the push button
      u"select dialog\nrow 3 0\n"  // Border None
      u"row 51 3\n"
      u"dump\n");
  EXPECT_NE(d.find("dialog du=0,0,125,120"), std::string::npos) << d;
  EXPECT_NE(d.find("style=0x5001000B"), std::string::npos) << d;
  SaveAndCompare("rows");
}

TEST_F(EditorReplay, FontMenuZoomAndDoubleClick) {
  RegisterKindResources();
  auto menu = std::make_unique<MenuResource>(false);
  menu->InitNew();
  auto* m = static_cast<MenuResource*>(AddResourceToDocument(std::move(menu), false));
  ASSERT_TRUE(m);
  std::vector<std::u16string> names = editor_->MenuChoices();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].empty());
  EXPECT_EQ(names[1], m->GetName());
  std::string d = Run(
      u"toolbox Button\nclick 100 50\n"
      u"zoom 0\nzoom 0\nzoom 1\n"
      u"font Courier_New 10 bold\n");
  Run((u"menu " + m->GetName() + u"\n").c_str());
  EXPECT_EQ(form_->zoom, 1);
  EXPECT_EQ(editor_->MenuName(), m->GetName());
  // The button's right middle handle: its text goes right.
  const Control& b = *form_->Controls()[0];
  const DuRect& h = b.Edit().handles[3];
  editor_->OnDoubleClick((h.left + h.right) / 2, (h.top + h.bottom) / 2);
  EXPECT_EQ(b.style & 0x300, 0x200u);
  d = Run(u"dump\n");
  EXPECT_NE(d.find("[Set property]"), std::string::npos) << d;
  TextBuffer text;
  WriteRcDialog(text, *form_, u"IDD_EDITED");
  const std::string rc = A(text.ToString());
  // The unzoomed size; the linked menu; the alignment.
  EXPECT_NE(rc.find("FONT 10, \"Courier New\""), std::string::npos) << rc;
  EXPECT_NE(rc.find("MENU " + A(m->GetName())), std::string::npos) << rc;
  EXPECT_NE(rc.find("BS_RIGHT"), std::string::npos) << rc;
  // llvm-rc reads no MENU line in a dialog: compared without the link.
  Run(u"menu -\n");
  EXPECT_TRUE(editor_->MenuName().empty());
  SaveAndCompare("font");
}

TEST_F(EditorReplay, BadLinesAreReported) {
  std::u16string out;
  EXPECT_FALSE(RunEditorScript(*editor_, u"click 1\nwobble\nkey sideways\nundo 0\n", out));
  EXPECT_EQ(A(out), "line 1: not understood\nline 2: not understood\nline 3: not understood\nline 4: not understood\n");
}

}  // namespace

namespace {

// Pictures that name the document's bitmap and icon by an ID number of the
// header find them: in a script (the bitmap is named by its symbol) and in
// its compiled .res (named by the number).
TEST(PictureImages, NumbersFindTheDocumentsImages) {
  const std::string dir = port::NativePath(port::FullPath(u"picture_images"));
  std::string out;
  dlgtest::RunTool("/bin/rm", {"-rf", dir}, out);
  port::CreateFolderPath(port::FromUtf8(dir));
  const std::string editor = std::string(DLG_FIXTURES) + "/../editor/";
  port::CopyOneFile(port::FromUtf8(editor + "more.rc"), port::FromUtf8(dir + "/more.rc"), true);
  port::CopyOneFile(port::FromUtf8(editor + "logo.bmp"), port::FromUtf8(dir + "/logo.bmp"), true);
  port::CopyOneFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.ico"), port::FromUtf8(dir + "/app.ico"), true);
  if (!dlgtest::HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
  ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", dir + "/more.res", "--",
                                         dir + "/more.rc"}, out),
            0)
      << out;
  port::WriteWholeFile(port::FromUtf8(dir + "/plain.rc"),
                       "#define IDB_LOGO 103\n#define IDI_MARK 104\n"
                       "IDB_LOGO BITMAP \"logo.bmp\"\nIDI_MARK ICON \"app.ico\"\n"
                       "IDD_MORE DIALOGEX 0, 0, 200, 120\nBEGIN\n"
                       "    CONTROL IDB_LOGO, -1, \"Static\", 0x5000000E, 10, 10, 30, 20\n"
                       "    CONTROL IDI_MARK, -1, \"Static\", 0x50000003, 60, 10, 20, 20\nEND\n");
  const std::vector<std::string> inputs{"more.res", "plain.rc"};
  // Opening a document makes its folder the current one: restored after.
  struct KeepFolder {
    std::u16string folder = port::CurrentFolder();
    ~KeepFolder() { port::SetCurrentFolder(folder); }
  } keep;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    InitializeDlgsmith();
    RegisterDialogKind();
    ASSERT_TRUE(OpenDocument(port::FromUtf8(dir + "/" + input)));
    DialogForm* form = nullptr;
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kKindDialog) form = static_cast<DialogResource*>(r.get())->GetForm();
    ASSERT_TRUE(form);
    ASSERT_GE(form->Controls().size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const auto& picture = static_cast<const PictureControl&>(*form->Controls()[static_cast<size_t>(i)]);
      ASSERT_EQ(picture.GetTypeCode(), kCtlPicture);
      ASSERT_TRUE(picture.imageResource) << i;
      EXPECT_EQ(static_cast<Resource*>(picture.imageResource)->GetKind(), i == 0 ? kKindBitmap : kKindIconGroup);
    }
    CloseDocument();
  }
}

}  // namespace

// The wine check's session (tests/dlgsmith/editor/session.txt) on its
// dialog gives the same dialog units and guides whatever base units the
// installed font gives the dialog.
TEST(EditorSession, PositionsHoldAtAnyFont) {
  // Metrics whose dialog base units are chosen by the test; text is measured
  // in the same cells.
  struct Units : TextMetrics {
    int width = 6, height = 13;
    int TextWidth(std::u16string_view text) override { return static_cast<int>(text.size()) * width; }
    void DialogBaseUnits(std::u16string_view, int, int, bool, int, int& w, int& h) override {
      w = width;
      h = height;
    }
  } metrics;
  SetTextMetrics(&metrics);
  struct Restore {
    ~Restore() { SetTextMetrics(nullptr); }
  } restore;
  const std::string editorDir = std::string(DLG_FIXTURES) + "/../editor/";
  std::string session;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(editorDir + "session.txt"), session));
  struct KeepFolder {
    std::u16string folder = port::CurrentFolder();
    ~KeepFolder() { port::SetCurrentFolder(folder); }
  } keep;
  for (int32_t width = 4; width <= 12; ++width) {
    for (int32_t height = 8; height <= 24; ++height) {
      metrics.width = width;
      metrics.height = height;
      InitializeDlgsmith();
      RegisterDialogKind();
      SetConversionMode(true);
      ClearControlClipboard();
      GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
      ASSERT_TRUE(OpenDocument(port::FromUtf8(editorDir + "alltypes.rc")));
      DialogForm* form = nullptr;
      for (auto& r : GetDocument().resources)
        if (r->GetKind() == kKindDialog && r->GetName() == u"IDD_ALLTYPES") form = static_cast<DialogResource*>(r.get())->GetForm();
      ASSERT_TRUE(form);
      ASSERT_EQ(form->baseWidth, width);
      ASSERT_EQ(form->baseHeight, height);
      LayoutAids aids;
      UndoRecorder recorder;
      std::string d;
      {
        FormEditor editor(*form, recorder, aids);
        std::u16string script, out;
        for (char c : session)
          if (c != '\r') script += static_cast<char16_t>(c == '\n' ? u'\n' : static_cast<unsigned char>(c));
        // "picture" lines belong to the check; the editor script has none.
        std::u16string plain;
        size_t at = 0;
        while (at < script.size()) {
          size_t end = script.find(u'\n', at);
          if (end == std::u16string::npos) end = script.size();
          std::u16string line = script.substr(at, end - at);
          if (line != u"picture") plain += line + u"\n";
          at = end + 1;
        }
        RunEditorScript(editor, plain, out);
        d = A(out);
      }
      const std::string units = "base units " + std::to_string(width) + "x" + std::to_string(height);
      EXPECT_NE(d.find("IDC_BUTTON1 text=\"Button1\" du=140,195,50,14"), std::string::npos) << units << "\n" << d;
      EXPECT_NE(d.find("\nguide"), std::string::npos) << units << "\n" << d;
      CloseDocument();
    }
  }
}

// A dialog whose live controls place and size themselves (auto-buddy
// up-downs, integral-height list boxes, a ComboBoxEx32's drop-down height,
// a rebar) keeps every rectangle as read: opening its dialogs in the editor
// changes no byte of the .res, whatever base units the system's font gives.
TEST(EditorSession, OpeningKeepsTheRectanglesAsRead) {
  struct Units : TextMetrics {
    int width = 6, height = 13;
    int TextWidth(std::u16string_view text) override { return static_cast<int>(text.size()) * width; }
    void DialogBaseUnits(std::u16string_view, int, int, bool, int, int& w, int& h) override {
      w = width;
      h = height;
    }
  } metrics;
  SetTextMetrics(&metrics);
  struct Restore {
    ~Restore() { SetTextMetrics(nullptr); }
  } restore;
  struct KeepFolder {
    std::u16string folder = port::CurrentFolder();
    ~KeepFolder() { port::SetCurrentFolder(folder); }
  } keep;
  const std::string fixtures = std::string(DLG_FIXTURES) + "/editors/";
  const std::string dir = port::NativePath(port::FullPath(dlgtest::U("editor_opening")));
  std::string out;
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  for (const char* name : {"probe.rc", "probe.ico"})
    port::CopyOneFile(port::FromUtf8(fixtures + name), port::FromUtf8(dir + "/" + name), true);
  std::string first;
  for (const auto& [w, h] : {std::pair{6, 13}, std::pair{7, 16}, std::pair{8, 15}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    metrics.width = w;
    metrics.height = h;
    InitializeDlgsmith();
    RegisterDialogKind();
    SetConversionMode(true);
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    ASSERT_TRUE(OpenDocument(port::FromUtf8(dir + "/probe.rc")));
    ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/before.res")));
    size_t dialogs = 0;
    for (auto& r : GetDocument().resources) {
      if (r->GetKind() != kKindDialog) continue;
      ++dialogs;
      DialogForm& form = *static_cast<DialogResource*>(r.get())->GetForm();
      LayoutAids aids;
      UndoRecorder recorder;
      FormEditor editor(form, recorder, aids);
      // A click on each control selects it without moving it.
      for (const auto& c : form.Controls()) {
        const int x = c->px + c->pcx / 2, y = c->py + std::min(c->pcy, 8) / 2;
        editor.OnLButtonDown(kMkLButton, x, y);
        editor.OnLButtonUp(0, x, y);
      }
      EXPECT_TRUE(recorder.History().GetNames(true).empty());
    }
    ASSERT_GE(dialogs, 1u);
    ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/after.res")));
    const std::string before = ReadAll(dir + "/before.res"), after = ReadAll(dir + "/after.res");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, after);
    if (first.empty()) first = after;
    EXPECT_EQ(after, first) << "the rectangles depend on the font";
    CloseDocument();
    SetConversionMode(false);
  }
}

namespace {

// The controls of a form as "NAME=VALUE" in template order.
std::string IdList(const DialogForm& form) {
  std::string s;
  for (const auto& c : form.Controls()) s += A(c->GetName()) + "=" + std::to_string(c->GetValue()) + " ";
  return s;
}

// The same in name order: a paste puts its control last.
std::string IdSet(const DialogForm& form) {
  std::vector<std::string> ids;
  for (const auto& c : form.Controls()) ids.push_back(A(c->GetName()) + "=" + std::to_string(c->GetValue()));
  std::sort(ids.begin(), ids.end());
  std::string s;
  for (const std::string& id : ids) s += id + " ";
  return s;
}

// Saves the document as .rc and .res into dir; llvm-rc's compilation of the
// script must give the same dialogs as the .res, and the header must give
// none of windows.h's IDs a number of its own.
void SaveAndJudge(const std::string& dir, const std::string& name, std::string& listing) {
  ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/" + name + ".rc")));
  const std::string header = ReadAll(dir + "/resource.h");
  for (const char* standard : {"IDOK", "IDCANCEL", "IDHELP"})
    EXPECT_EQ(header.find(std::string(standard) + " "), std::string::npos) << header;
  ASSERT_TRUE(SaveDocumentAs(port::FromUtf8(dir + "/" + name + ".res")));
  listing = dlglist::ListingWithDialogs(ReadAll(dir + "/" + name + ".res"));
  if (!dlgtest::HaveTool("llvm-rc")) return;
  std::string out;
  ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-I", dir, "-fo",
                                          dir + "/" + name + ".llvm.res", "--", dir + "/" + name + ".rc"},
                             out),
            0)
      << out;
  EXPECT_EQ(Normalised(listing), Normalised(dlglist::ListingWithDialogs(ReadAll(dir + "/" + name + ".llvm.res"))))
      << name;
}

struct KeepCurrentFolder {
  std::u16string folder = port::CurrentFolder();
  ~KeepCurrentFolder() { port::SetCurrentFolder(folder); }
};

}  // namespace

// windows.h's IDOK, IDCANCEL and IDHELP stay themselves, with their numbers,
// through every road that takes a control out and puts it back: Delete then
// Undo (one control, then all), Cut then Paste, and Paste into another
// dialog; the saved script and .res agree.
TEST(StandardIds, DeleteUndoCutAndPasteKeepThem) {
  KeepCurrentFolder keep;
  const std::string dir = port::NativePath(port::FullPath(dlgtest::U("standard_ids")));
  std::string out;
  dlgtest::RunTool("sh", {"-c", "rm -rf '" + dir + "' && mkdir -p '" + dir + "'"}, out);
  port::WriteWholeFile(port::FromUtf8(dir + "/resource.h"), "#define IDD_IDS 101\r\n#define IDD_TWO 102\r\n"
                                                            "#define IDC_NAME 1001\r\n");
  port::WriteWholeFile(port::FromUtf8(dir + "/ids.rc"),
                       "#include \"resource.h\"\r\n#include <windows.h>\r\nLANGUAGE 9, 1\r\n"
                       "IDD_IDS DIALOGEX 0, 0, 220, 120\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\n"
                       "FONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\n"
                       "    EDITTEXT IDC_NAME, 45, 10, 100, 14\r\n"
                       "    PUSHBUTTON \"Plain 1234\", 1234, 10, 40, 60, 14\r\n"
                       "    PUSHBUTTON \"Help\", IDHELP, 80, 40, 50, 14\r\n"
                       "    DEFPUSHBUTTON \"OK\", IDOK, 100, 100, 50, 14\r\n"
                       "    PUSHBUTTON \"Cancel\", IDCANCEL, 160, 100, 50, 14\r\nEND\r\n"
                       "IDD_TWO DIALOGEX 0, 0, 220, 120\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\n"
                       "FONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\nEND\r\n");
  InitializeDlgsmith();
  RegisterDialogKind();
  SetConversionMode(true);
  ClearControlClipboard();
  GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
  ASSERT_TRUE(OpenDocument(port::FromUtf8(dir + "/ids.rc")));
  DialogForm* form = nullptr;
  DialogForm* two = nullptr;
  for (auto& r : GetDocument().resources) {
    if (r->GetKind() != kKindDialog) continue;
    (r->GetName() == u"IDD_IDS" ? form : two) = static_cast<DialogResource*>(r.get())->GetForm();
  }
  ASSERT_TRUE(form && two);
  ASSERT_EQ(IdList(*form), "IDC_NAME=1001 1234=1234 IDHELP=9 IDOK=1 IDCANCEL=2 ");
  const std::string all = IdSet(*form);
  {
    // The editors end before the document closes: they hold its controls.
    LayoutAids aids;
    UndoRecorder recorder;
    FormEditor editor(*form, recorder, aids);
    auto find = [&](const char16_t* name) -> Control* {
      for (const auto& c : form->Controls())
        if (c->GetName() == name) return c.get();
      return nullptr;
    };
    for (const char16_t* name : {u"IDOK", u"IDCANCEL", u"IDHELP"}) {
      SCOPED_TRACE(A(name));
      ASSERT_TRUE(find(name));
      editor.SelectOnly(find(name));
      editor.DeleteSelection();
      recorder.History().Undo(editor, 1);
      EXPECT_EQ(IdSet(*form), all);
      // Twice, so that the second undo finds the name as the first left it.
      editor.SelectOnly(find(name));
      editor.DeleteSelection();
      recorder.History().Undo(editor, 1);
      EXPECT_EQ(IdSet(*form), all);
      editor.SelectOnly(find(name));
      editor.CutSelection();
      editor.SelectDialog();
      editor.Paste(false);
      EXPECT_EQ(IdSet(*form), all);
    }
    editor.SelectAll();
    editor.DeleteSelection();
    EXPECT_EQ(IdList(*form), "");
    recorder.History().Undo(editor, 1);
    EXPECT_EQ(IdSet(*form), all);
    // Copied into another dialog, where they are free.
    editor.SelectAll();
    editor.CopySelection();
    {
      UndoRecorder otherUndo;
      FormEditor other(*two, otherUndo, aids);
      other.Paste(false);
    }
    for (const char* id : {"IDOK=1 ", "IDCANCEL=2 ", "IDHELP=9 "})
      EXPECT_NE(IdList(*two).find(id), std::string::npos) << IdList(*two);
  }
  std::string listing;
  SaveAndJudge(dir, "saved", listing);
  const std::string script = ReadAll(dir + "/saved.rc");
  EXPECT_EQ(script.find("IDOK1"), std::string::npos);
  EXPECT_EQ(script.find("IDCANCEL1"), std::string::npos);
  CloseDocument();
  SetConversionMode(false);
}

// A new project's new dialog: its OK and Cancel are 1 and 2 in the .res as
// in the script; a dialog added to a .res document too.
TEST(StandardIds, NewDialogOkAndCancelAreOneAndTwo) {
  KeepCurrentFolder keep;
  const std::string dir = port::NativePath(port::FullPath(dlgtest::U("standard_ids_new")));
  std::string out;
  dlgtest::RunTool("sh", {"-c", "rm -rf '" + dir + "' && mkdir -p '" + dir + "'"}, out);
  for (const std::string first : {"new.rc", "plain.res"}) {
    SCOPED_TRACE(first);
    InitializeDlgsmith();
    RegisterDialogKind();
    SetConversionMode(true);
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    if (first == "new.rc") {
      ASSERT_TRUE(NewDocument(port::FromUtf8(dir + "/" + first)));
    } else {
      CloseDocument();
      GetDocument().kind = kFileRes;
      GetDocument().open = true;
    }
    auto resource = std::make_unique<DialogResource>();
    resource->Init(nullptr, u"");
    DialogForm* form = resource->GetForm();
    AddResourceToDocument(std::move(resource), false);
    EXPECT_EQ(IdList(*form), "IDOK=1 IDCANCEL=2 ");
    std::string listing;
    SaveAndJudge(dir, std::string("saved-") + first.substr(0, first.find('.')), listing);
    CloseDocument();
    SetConversionMode(false);
  }
}
