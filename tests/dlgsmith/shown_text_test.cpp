// What the editors show of a resource text and what they hold for the text
// the user leaves: the escapes a script gives for characters (a wide
// string's units, a narrow string's bytes in its code page) show as the
// characters; a text left unchanged keeps its form, so that an unchanged
// save writes it back as read; an edited one reads as typed in every
// compiler; a save in another encoding chosen for the script writes the
// characters as text. windres and llvm-rc judge the written scripts.
// The status bar's encoding is the open document's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dialog_lister.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/edit/menuedit.h"
#include "dlgsmith/edit/tableedit.h"
#include "dlgsmith/edit/versionedit.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;

std::string A(const std::u16string& s) { return port::ToUtf8(s); }
std::u16string U16(const std::string& s) { return port::FromUtf8(s); }

// --- What a held text shows ------------------------------------------------------

TEST(ShownText, EscapesOfCharactersShowAsTheCharacters) {
  struct Case {
    const char* held;  // UTF-8 of the script form
    bool wide;
    uint32_t codePage;
    const char* shown;
  };
  const Case cases[] = {
      {"tail \\xD55C \\x00A9 \\x00FC", true, 936, "tail 한 © ü"},
      {"\\x263A1", true, 936, "☺1"},                      // four digits end the escape
      {"\\xD83D\\xDE00!", true, 936, "😀!"},               // a pair of surrogates
      {"\\xD800x", true, 936, "\\xD800x"},                 // a lone one stays
      {"a\\nb\\tc\\\\d\\x0001\\x007F\\x0085", true, 936, "a\\nb\\tc\\\\d\\x0001\\x007F\\x0085"},
      {"\\\\xD55C", true, 936, "\\\\xD55C"},               // an escaped backslash, then text
      {"\\xB0\\xA1 \\260\\241", false, 936, "啊 啊"},     // hex and octal bytes of one character
      {"\\xB0", false, 936, "\\xB0"},                      // a lead byte alone
      {"\\x81A", false, 936, "\\x81A"},                    // its trail byte is text: kept whole
      {"\\xE9t\\xE9", false, 1252, "été"},
      {"\\x81", false, 1252, "\\x81"},                     // no character of 1252
      {"\\xED\\x95\\x9C", false, 65001, "한"},
      {"\\x41\\101", false, 936, "\\x41\\101"},            // below 80h: as written
      {"plain 中文", false, 936, "plain 中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const std::u16string held = U16(c.held);
    const std::u16string shown = ShowScriptText(held, c.wide, c.codePage);
    EXPECT_EQ(A(shown), c.shown);
    // Held as shown, it reads as the held text.
    EXPECT_EQ(DecodeScriptText(shown, c.wide, c.codePage), DecodeScriptText(held, c.wide, c.codePage));
    if (c.wide)
      EXPECT_EQ(DecodeScriptText(EscapeWideHighCharacters(shown), true, c.codePage),
                DecodeScriptText(held, true, c.codePage));
  }
}

// Drawn texts of the pieces scripts hold: what a text shows, held as typed
// (or, wide, with its characters as escapes), reads as the text held.
TEST(ShownText, DrawnTextsReadAsHeld) {
  const std::vector<std::string> wideBits = {"a", "Z", "0", "f", " ", "\\n", "\\t", "\\\\", "\\x00E9", "\\xD55C",
                                             "\\x4E2D", "\\x0085", "\\xD83D\\xDE00", "\\xDC00", "\\x20AC", "\\101",
                                             "\\q", "\\x", "é", "中", "\\xFFFF"};
  const std::map<uint32_t, std::vector<std::string>> narrowBits = {
      {936, {"a", "F", " ", "\\n", "\\\\", "\\xB0\\xA1", "\\260\\241", "\\xB0", "\\x81", "@", "\\xD6\\xD0", "中", "\\x41"}},
      {1252, {"a", "F", " ", "\\t", "\\xE9", "\\351", "\\x80", "\\x81", "é", "\\x7F", "\\\\"}},
      {65001, {"a", "\\xE4\\xB8\\xAD", "\\xC3", "\\xA9", "中", " ", "\\x41", "\\xED\\x95\\x9C"}},
      {932, {"a", "\\x83\\x5C", "\\x82\\xA0", "\\x83", "\\\\", "x"}}};
  // A fixed draw; ZT_SHOWN_TEXT_ROUNDS asks for a longer one.
  const char* asked = std::getenv("ZT_SHOWN_TEXT_ROUNDS");
  const int rounds = asked ? std::atoi(asked) : 1500;
  std::mt19937 random(20261217);
  for (int round = 0; round < rounds; ++round) {
    const bool wide = round % 2 == 0;
    auto it = narrowBits.begin();
    std::advance(it, static_cast<long>(random() % narrowBits.size()));
    const uint32_t codePage = it->first;
    const std::vector<std::string>& bits = wide ? wideBits : it->second;
    std::string held;
    for (int n = static_cast<int>(random() % 8); n >= 0; --n) held += bits[random() % bits.size()];
    SCOPED_TRACE(held + (wide ? " wide" : " narrow") + " in " + std::to_string(codePage));
    const std::u16string text = U16(held);
    const std::u16string read = DecodeScriptText(text, wide, codePage);
    const std::u16string shown = ShowScriptText(text, wide, codePage);
    ASSERT_EQ(DecodeScriptText(shown, wide, codePage), read) << A(shown);
    if (wide) ASSERT_EQ(DecodeScriptText(EscapeWideHighCharacters(shown), true, codePage), read);
    // Shown again, nothing more changes.
    ASSERT_EQ(ShowScriptText(shown, wide, codePage), shown);
  }
}

// --- Documents -------------------------------------------------------------------

// The entries of a .res but its dialogs and version information (Dlgsmith
// writes a dialog in its own form, and adds a version's translation block:
// their binaries differ by design; their texts are checked apart).
std::map<std::string, std::string> EntriesOf(const std::string& bytes) {
  std::map<std::string, std::string> out;
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(bytes, entries, why)) return out;
  for (const reslist::Entry& e : entries)
    if (e.type != "#0" && e.type != "#5" && e.type != "#16") {
      std::string data = e.data;
      while (!data.empty() && data.back() == '\0') data.pop_back();
      out[e.type + " " + e.name + " " + std::to_string(e.language)] = data;
    }
  return out;
}

std::string Errors() {
  std::string out;
  for (const auto& e : GetShellLog().Entries())
    if (e.level == kLogError) out += port::ToUtf8(e.text) + "\n";
  return out;
}

class ShownDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    saved_ = GetSettings();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    GetSettings().encoding = 0;
    dir_ = port::FullPath(u"shown_text");
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(dir_)}, out);
    port::CreateFolderPath(dir_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings() = saved_;
    GetShellLog().Clear();
  }
  std::u16string Path(const std::string& name) { return dir_ + u"/" + port::FromUtf8(name); }
  void Write(const std::string& name, const std::string& bytes) { port::WriteWholeFile(Path(name), bytes); }
  std::string Read(const std::string& name) {
    std::string bytes;
    port::ReadWholeFile(Path(name), bytes);
    return bytes;
  }
  bool Open(const std::string& name) {
    GetDocument().saved = true;
    CloseDocument();
    GetShellLog().Clear();
    return OpenDocument(Path(name));
  }
  template <class Kind>
  Kind* First(int kind) {
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kind) return static_cast<Kind*>(r.get());
    return nullptr;
  }
  // windres (and llvm-rc where it reads the code page) on a script of the
  // folder: the .res entries, empty when it refuses.
  std::map<std::string, std::string> Compiled(const std::string& tool, const std::string& rc,
                                               const std::string& codePage) {
    std::string out;
    const std::string at = "cd '" + port::NativePath(dir_) + "' && ";
    const std::string headers = "'" + std::string(DLG_SOURCE) + "/include'";
    const std::string command =
        tool == "windres" ? "i686-w64-mingw32-windres -c " + codePage + " -I " + headers + " -O res " + rc + " c.res 2>&1"
                          : "llvm-rc /C " + codePage + " /I " + headers + " /FO c.res " + rc + " 2>&1";
    port::RemoveFile(Path("c.res"));
    compiled_.clear();
    if (RunTool("/bin/sh", {"-c", at + command}, out) != 0) {
      ADD_FAILURE() << tool << " refuses " << rc << ": " << out << Read(rc);
      return {};
    }
    compiled_ = Read("c.res");
    return EntriesOf(compiled_);
  }
  // Does the .res Compiled read last hold the text (UTF-16) ended by a zero?
  bool CompiledHolds(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text + u'\0') {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return compiled_.find(bytes) != std::string::npos;
  }
  std::string compiled_;
  std::u16string dir_;
  Settings saved_;
};

// The reproducer: a 936 script, a string typed with characters 936 lacks.
// The ANSI save writes them as escapes; reopened, the grid shows what was
// typed, an unchanged save writes the script back byte for byte, and a
// save with UTF-8 chosen writes the characters as text.
TEST_F(ShownDocument, TypedCharactersComeBackAsTyped) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "windres is not installed";
  Write("app.rc", "#include <windows.h>\r\n#pragma code_page(936)\r\nLANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\r\n"
                  "STRINGTABLE\r\nBEGIN\r\n    1, \"\xB5\xDA\xD2\xBB\"\r\n    2, \"tail\"\r\nEND\r\n");
  const std::u16string typed = u"tail 한 © ü";
  ASSERT_TRUE(Open("app.rc"));
  {
    StringTableEditor editor(*First<StringTable>(kKindStringTable));
    editor.SelectRows({1});
    ASSERT_TRUE(editor.SetText(typed));
  }
  ASSERT_TRUE(SaveDocumentAs(Path("saved.rc"))) << Errors();
  const std::string saved = Read("saved.rc");
  EXPECT_NE(saved.find("\\xD55C"), std::string::npos) << saved;
  const auto want = Compiled("windres", "saved.rc", "936");
  ASSERT_FALSE(want.empty());

  ASSERT_TRUE(Open("saved.rc"));
  StringTable* table = First<StringTable>(kKindStringTable);
  ASSERT_TRUE(table);
  StringTableEditor editor(*table);
  EXPECT_EQ(A(editor.ShownText(1)), A(typed));
  EXPECT_EQ(A(editor.ShownText(0)), "第一");
  // The text shown, given back unchanged, changes nothing.
  editor.SelectRows({1});
  EXPECT_FALSE(editor.SetText(editor.ShownText(1)));
  ASSERT_TRUE(SaveDocumentAs(Path("again.rc"))) << Errors();
  EXPECT_EQ(Read("again.rc"), saved);

  // UTF-8 chosen: the characters as text, read as before by every compiler.
  ChooseScriptEncoding(2);
  ASSERT_TRUE(SaveDocumentAs(Path("u8.rc"))) << Errors();
  const std::string u8 = Read("u8.rc");
  EXPECT_NE(u8.find(A(typed)), std::string::npos) << u8;
  EXPECT_EQ(u8.find("\\x"), std::string::npos) << u8;
  EXPECT_EQ(Compiled("windres", "u8.rc", "65001"), want);
  if (HaveTool("llvm-rc")) EXPECT_EQ(Compiled("llvm-rc", "u8.rc", "65001"), want);
  ASSERT_TRUE(Open("u8.rc"));
  StringTableEditor back(*First<StringTable>(kKindStringTable));
  EXPECT_EQ(A(back.ShownText(1)), A(typed));
}

// Every editor's text field: the dialog's caption and a control's text, a
// menu item (Caption row and edit box), a version value and a string show
// the characters; given back unchanged the text keeps its form; edited it
// reads as typed. windres judges the saved script, in ANSI and in UTF-8.
TEST_F(ShownDocument, EveryEditorShowsAndTakesTheCharacters) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "windres is not installed";
  const std::string escapes = "\\x786E\\x5B9A \\xD55C";  // 确定 한
  const std::string chars = "确定 한";
  auto script = [&](const std::string& text, const std::string& narrowText) {
    return "#include <windows.h>\r\n#pragma code_page(936)\r\nLANGUAGE 4, 2\r\n"
           "1 DIALOGEX 0, 0, 100, 50\r\nSTYLE WS_POPUP | WS_CAPTION\r\nCAPTION L\"" + text + "\"\r\n"
           "FONT 9, \"MS Shell Dlg\"\r\nBEGIN\r\n    PUSHBUTTON L\"" + text + "\", 100, 5, 5, 50, 14\r\nEND\r\n"
           "2 MENU\r\nBEGIN\r\n    POPUP L\"" + text + "\"\r\n    BEGIN\r\n        MENUITEM L\"" + text +
           "\", 200\r\n    END\r\nEND\r\n"
           "1 VERSIONINFO\r\nFILEVERSION 1,0,0,0\r\nBEGIN\r\n    BLOCK \"StringFileInfo\"\r\n    BEGIN\r\n"
           "        BLOCK \"080404b0\"\r\n        BEGIN\r\n            VALUE \"Comments\", L\"" + text +
           "\"\r\n        END\r\n    END\r\nEND\r\n"
           "STRINGTABLE\r\nBEGIN\r\n    1, L\"" + text + "\"\r\n    2, \"" + narrowText + "\"\r\nEND\r\n";
  };
  // 936 bytes of 第一 as escapes in a narrow string.
  Write("app.rc", script(escapes, "\\xB5\\xDA\\xD2\\xBB"));
  Write("want.rc", script(escapes + "!", "\\xB5\\xDA\\xD2\\xBB!"));
  const auto want = Compiled("windres", "want.rc", "936");
  ASSERT_FALSE(want.empty());
  const std::u16string shown = U16(chars), edited = U16(chars + "!");

  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edited" : "given back unchanged");
    ASSERT_TRUE(Open("app.rc"));
    std::vector<std::u16string> seen;
    {  // The editors end before the document is saved and opened again.
      // The dialog.
      auto* dialog = First<DialogResource>(kKindDialog);
      ASSERT_TRUE(dialog && dialog->GetForm());
      DialogForm& form = *dialog->GetForm();
      LayoutAids aids;
      UndoRecorder recorder;
      FormEditor formEditor(form, recorder, aids);
      seen.push_back(formEditor.CaptionShown());
      formEditor.OnCaptionChanged(edit ? edited : formEditor.CaptionShown());
      ASSERT_FALSE(form.Controls().empty());
      Control& button = *form.Controls()[0];
      seen.push_back(formEditor.ControlTextShown(button));
      formEditor.SelectOnly(&button);
      formEditor.OnControlTextRow(edit ? edited : formEditor.ControlTextShown(button), nullptr);
      // The menu: the popup by its Caption row, the item through the edit box.
      auto* menu = First<MenuResource>(kKindMenu);
      ASSERT_TRUE(menu);
      MenuEditor menuEditor(*menu);
      menuEditor.SelectPath({0}, false);
      seen.push_back(menu->bar.items[0]->ShownText());
      menuEditor.SetCaption(edit ? edited : menu->bar.items[0]->ShownText());
      menuEditor.SelectPath({0, 0}, false);
      ASSERT_TRUE(menuEditor.OpenEdit(true));
      seen.push_back(menuEditor.EditText());
      menuEditor.TypeText(edit ? edited : menuEditor.EditText());
      ASSERT_TRUE(menuEditor.CommitEdit(false));
      // The version value.
      auto* version = First<VersionResource>(kKindVersion);
      ASSERT_TRUE(version);
      VersionEditor versionEditor(*version);
      for (const VersionItem& item : version->Items())
        if (item.kind == VersionItemKind::kText && item.name == u"Comments") {
          seen.push_back(versionEditor.ShownValue(item));
          versionEditor.SetValue(item.blockKey, item.name, edit ? edited : versionEditor.ShownValue(item));
          break;
        }
      // The strings.
      StringTableEditor strings(*First<StringTable>(kKindStringTable));
      seen.push_back(strings.ShownText(0));
      strings.SelectRows({0});
      strings.SetText(edit ? edited : strings.ShownText(0));
      EXPECT_EQ(A(strings.ShownText(1)), "第一");
      strings.SelectRows({1});
      strings.SetText(edit ? u"第一!" : strings.ShownText(1));
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const std::u16string& s : seen) EXPECT_EQ(A(s), chars);

    SetDocumentModified(true);
    ASSERT_TRUE(SaveDocumentAs(Path("ansi.rc"))) << Errors();
    if (!edit) {
      EXPECT_EQ(Compiled("windres", "ansi.rc", "936"), Compiled("windres", "app.rc", "936"));
      // Every text keeps its escapes as read.
      const std::string written = Read("ansi.rc");
      size_t count = 0;
      for (size_t at = written.find(escapes); at != std::string::npos; at = written.find(escapes, at + 1)) ++count;
      EXPECT_EQ(count, 6u) << written;
      continue;
    }
    EXPECT_EQ(Compiled("windres", "ansi.rc", "936"), want) << Read("ansi.rc");
    EXPECT_TRUE(CompiledHolds(edited)) << "the version value";
    ChooseScriptEncoding(2);
    ASSERT_TRUE(SaveDocumentAs(Path("utf8.rc"))) << Errors();
    const std::string utf8 = Read("utf8.rc");
    EXPECT_EQ(utf8.find("\\x"), std::string::npos) << utf8;
    EXPECT_EQ(Compiled("windres", "utf8.rc", "65001"), want) << utf8;
    EXPECT_TRUE(CompiledHolds(edited)) << "the version value";
    // Reopened, the dialog's texts read as typed.
    for (const char* saved : {"ansi.rc", "utf8.rc"}) {
      ASSERT_TRUE(Open(saved));
      DialogForm& again = *First<DialogResource>(kKindDialog)->GetForm();
      EXPECT_EQ(A(ResourceTextOf(again.caption, again.wideCaption)), A(edited)) << saved;
      EXPECT_EQ(A(again.Controls()[0]->GetDisplayText()), A(edited)) << saved;
    }
  }
}

// The encoding a save writes and the status bar shows is the open
// document's: the one it was read in, then the one chosen for it; a script
// that tells none (7-bit) takes the setting.
TEST_F(ShownDocument, EncodingIsTheOpenDocuments) {
  Write("u8.rc", "#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 1, \"\xC3\xA9\"\nEND\n");
  std::string u16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"STRINGTABLE\nBEGIN\n 1, \"\u00E9\"\nEND\n")) {
    u16 += static_cast<char>(c & 0xFF);
    u16 += static_cast<char>(c >> 8);
  }
  Write("u16.rc", u16);
  Write("ansi.rc", "#pragma code_page(1252)\nSTRINGTABLE\nBEGIN\n 1, \"\xE9\"\nEND\n");
  Write("seven.rc", "STRINGTABLE\nBEGIN\n 1, \"e\"\nEND\n");
  GetSettings().encoding = 0;
  ASSERT_TRUE(Open("u8.rc"));
  EXPECT_EQ(DocumentScriptEncoding(), 2);
  ChooseScriptEncoding(1);
  EXPECT_EQ(DocumentScriptEncoding(), 1);
  ASSERT_TRUE(SaveDocumentAs(Path("o16.rc"))) << Errors();
  EXPECT_EQ(Read("o16.rc").substr(0, 2), std::string("/\0", 2));  // UTF-16
  EXPECT_EQ(DocumentScriptEncoding(), 1);  // after Save As in it
  // Another document shows its own, not the last choice.
  ASSERT_TRUE(Open("ansi.rc"));
  EXPECT_EQ(DocumentScriptEncoding(), 0);
  ASSERT_TRUE(Open("u16.rc")) << Errors();
  EXPECT_EQ(DocumentScriptEncoding(), 1);
  ASSERT_TRUE(Open("u8.rc"));
  EXPECT_EQ(DocumentScriptEncoding(), 2);
  // Setting it sets the document's, which the next save writes.
  ChooseScriptEncoding(0);
  EXPECT_EQ(DocumentScriptEncoding(), 0);
  ASSERT_TRUE(SaveDocumentAs(Path("o.rc"))) << Errors();
  const std::string ansi = Read("o.rc");
  EXPECT_EQ(ansi.find("\xC3\xA9"), std::string::npos) << ansi;
  EXPECT_EQ(ansi.find("code_page(65001)"), std::string::npos) << ansi;
  EXPECT_NE(ansi.find("code_page("), std::string::npos) << ansi;
  // A 7-bit script tells none: the setting (the last choice) applies.
  ASSERT_TRUE(Open("seven.rc"));
  EXPECT_EQ(DocumentScriptEncoding(), GetSettings().encoding);
}

}  // namespace
