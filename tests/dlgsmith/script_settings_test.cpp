// What a script save writes is read by the resource compilers as the
// document holds it, whatever the settings: the encoding chosen for the
// document, LANGUAGE statements off, .dlg files, and code pages whose
// characters end in a backslash or lack what the document holds.
// windres reads every file written (llvm-rc where it reads the code page).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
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

// "TYPE NAME LANGUAGE" -> data of every entry of a .res (none when it is no
// .res), without the zero bytes it ends in (the compilers pad differently).
std::map<std::string, std::string> EntriesOf(const std::string& bytes) {
  std::map<std::string, std::string> out;
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(bytes, entries, why)) return out;
  for (const reslist::Entry& e : entries)
    if (e.type != "#0") {
      std::string data = e.data;
      while (!data.empty() && data.back() == '\0') data.pop_back();
      out[e.type + " " + e.name + " " + std::to_string(e.language)] = data;
    }
  return out;
}

std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The errors logged since the log was last cleared.
std::string Errors() {
  std::string out;
  for (const auto& e : GetShellLog().Entries())
    if (e.level == kLogError) out += port::ToUtf8(e.text) + "\n";
  return out;
}

class ScriptSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    saved_ = GetSettings();
    savedLanguages_ = GetLanguageNames();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    GetSettings().encoding = 0;
    dir_ = port::FullPath(u"script_settings");
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(dir_)}, out);
    port::CreateFolderPath(dir_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings() = saved_;
    GetLanguageNames() = savedLanguages_;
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
    return OpenDocument(Path(name));
  }
  // Opens the file and saves it under the other name; false when either fails.
  bool Convert(const std::string& from, const std::string& to) {
    GetShellLog().Clear();
    return Open(from) && SaveDocumentAs(Path(to)) && GetShellLog().errors == 0;
  }
  // windres on a script of the folder (its code page given where the
  // script names none): the entries of the .res it writes, empty when it
  // refuses the script.
  std::map<std::string, std::string> Windres(const std::string& rc, const std::string& codePage = "936") {
    std::string out;
    const std::string command = "cd '" + port::NativePath(dir_) + "' && i686-w64-mingw32-windres -c " + codePage +
                                " -I /usr/share/mingw-w64/include -O res " + rc + " wr.res 2>&1";
    port::RemoveFile(Path("wr.res"));
    if (RunTool("/bin/sh", {"-c", command}, out) != 0) {
      ADD_FAILURE() << "windres refuses " << rc << ": " << out;
      return {};
    }
    return EntriesOf(Read("wr.res"));
  }
  std::u16string dir_;
  Settings saved_;
  LanguageNames savedLanguages_;
};

// Dialogs aside (their binary forms differ by design), what windres reads
// from a script Dlgsmith wrote is what Dlgsmith read.
void ExpectSameBesideDialogs(const std::map<std::string, std::string>& want,
                             const std::map<std::string, std::string>& got, const std::string& what) {
  ASSERT_FALSE(got.empty()) << what;
  for (const auto& [key, data] : want) {
    if (key.compare(0, 3, "#5 ") == 0) continue;
    auto it = got.find(key);
    ASSERT_TRUE(it != got.end()) << what << ": no " << key;
    EXPECT_EQ(it->second, data) << what << ": " << key;
  }
}

// Two characters in a row whose second byte is a backslash (ソ表示 in 932,
// 乗乗法 in 936, 許功夫 in 950) are each one character, as windres reads
// them, in strings, menus, captions and resource names; the script saved
// from them reads back the same.
TEST_F(ScriptSettings, CharactersWhoseSecondByteIsABackslash) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  Write("t.rc",
        "#pragma code_page(932)\r\nLANGUAGE 17, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  9320, \"\x83\\\x95\\\x8E\xA6\"\r\n"
        "  9321, \"\x83\\\x83\x74\x83\x67\x95\\\x8E\xA6\"\r\nEND\r\n"
        "\"\x95\\\x8E\xA6\" MENU\r\nBEGIN\r\n  MENUITEM \"\x83\\\x95\\\x8E\xA6\", 100\r\nEND\r\n"
        "#pragma code_page(950)\r\nLANGUAGE 4, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  9500, \"\xB3\\\xA5\\\xA4\xD2\"\r\nEND\r\n"
        "#pragma code_page(936)\r\nLANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  9360, \"\x81\\\x81\\\xB7\xA8\"\r\nEND\r\n");
  ASSERT_TRUE(Convert("t.rc", "t.res")) << Errors();
  const auto mine = EntriesOf(Read("t.res"));
  ExpectSameBesideDialogs(Windres("t.rc"), mine, "windres on the script");
  // The menu's name and item: 表示, ソ表示.
  EXPECT_TRUE(mine.count("#4 \xE8\xA1\xA8\xE7\xA4\xBA 1041")) << "menu name";
  for (int encoding : {0, 2}) {
    SCOPED_TRACE(encoding);
    ASSERT_TRUE(Open("t.rc"));
    ChooseScriptEncoding(encoding);
    ASSERT_TRUE(SaveDocumentAs(Path("o.rc"))) << Errors();
    ExpectSameBesideDialogs(mine, Windres("o.rc", encoding == 2 ? "65001" : "936"), "windres on the saved script");
    ASSERT_TRUE(Convert("o.rc", "back.res"));
    EXPECT_EQ(EntriesOf(Read("back.res")), mine);
  }
}

// A "#pragma code_page" in dead text (a comment, "#if 0", an #ifdef of a
// name not defined) changes nothing, and the save names no such code page.
TEST_F(ScriptSettings, PragmasInDeadTextChangeNothing) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const std::string table = "STRINGTABLE\r\nBEGIN\r\n 1, \"\xD6\xD0\xCE\xC4\"\r\nEND\r\n";  // 中文 in 936
  const std::string scripts[] = {
      "#if 0\r\n#pragma code_page(1252)\r\n#endif\r\n" + table,
      "/*\r\n#pragma code_page(1252)\r\n*/\r\n" + table,
      "#ifdef NOT_DEFINED\r\n#pragma code_page(1252)\r\n#endif\r\n" + table,
      "#if 0\r\n#pragma code_page(65001)\r\n#else\r\n#pragma code_page(936)\r\n#endif\r\n" + table,
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    Write("d.rc", script);
    ASSERT_TRUE(Convert("d.rc", "d.res"));
    const auto mine = EntriesOf(Read("d.res"));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.begin()->second.substr(2, 6), Utf16(u"\x0002\u4E2D\u6587"));
    ExpectSameBesideDialogs(Windres("d.rc"), mine, "windres on the script");
    ASSERT_TRUE(Convert("d.rc", "o.rc"));
    EXPECT_EQ(Read("o.rc").find("code_page(1252)"), std::string::npos) << Read("o.rc");
    ExpectSameBesideDialogs(mine, Windres("o.rc"), "windres on the saved script");
  }
}

// A character an ANSI script's code page lacks (©, ® and 한 in 936) is
// written as an escape in a wide string, which every compiler reads back as
// that character; a string block whose strings come from two code-page
// sections is saved too.
TEST_F(ScriptSettings, CharactersTheCodePageLacksAreEscaped) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  Write("v.rc",
        "#pragma code_page(65001)\n1 VERSIONINFO\nFILEVERSION 1,0,0,1\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n"
        "  BLOCK \"040904b0\"\n  BEGIN\n   VALUE \"CompanyName\", \"Contoso\xC2\xAE Ltd\"\n"
        "   VALUE \"LegalCopyright\", \"Copyright \xC2\xA9 2024\"\n  END\n END\n BLOCK \"VarFileInfo\"\n BEGIN\n"
        "  VALUE \"Translation\", 0x409, 1200\n END\nEND\n"
        "STRINGTABLE\nBEGIN\n 1, \"\xED\x95\x9C \xE2\x86\x90 \xE4\xB8\xAD\"\nEND\n"
        "1 MENU\nBEGIN\n MENUITEM \"Caf\xC3\xA9 \xE2\x80\x93 ready\", 100\nEND\n");
  ASSERT_TRUE(Convert("v.rc", "v.res"));
  const auto mine = EntriesOf(Read("v.res"));
  ASSERT_TRUE(Convert("v.res", "o.rc")) << Errors();
  EXPECT_NE(Read("o.rc").find("#pragma code_page(936)"), std::string::npos);
  ExpectSameBesideDialogs(mine, Windres("o.rc"), "windres on the ANSI script");
  ASSERT_TRUE(Convert("o.rc", "back.res"));
  EXPECT_EQ(EntriesOf(Read("back.res")), mine);

  Write("two.rc",
        "#pragma code_page(1252)\r\nLANGUAGE 0, 0\r\nSTRINGTABLE\r\nBEGIN\r\n 1 \"Caf\xE9\"\r\nEND\r\n"
        "#pragma code_page(1251)\r\nLANGUAGE 0, 0\r\nSTRINGTABLE\r\nBEGIN\r\n 2 \"\xC6\xF3\xEA\"\r\nEND\r\n");
  ASSERT_TRUE(Convert("two.rc", "two.res"));
  const auto two = EntriesOf(Read("two.res"));
  ExpectSameBesideDialogs(Windres("two.rc"), two, "windres on the two sections");
  ASSERT_TRUE(Convert("two.rc", "o2.rc")) << Errors();
  ExpectSameBesideDialogs(two, Windres("o2.rc"), "windres on the saved string block");
}

// Two string tables of one language in sections of two code pages (as a
// script written with LANGUAGE statements off has them): a narrow escape
// of the second names a byte of its own code page (1251's \xC6 is Ж, not
// 1252's Æ), read as windres reads it and saved so in every encoding.
TEST_F(ScriptSettings, NarrowEscapesOfASecondSectionKeepTheirCodePage) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  Write("s.rc",
        "#pragma code_page(1252)\r\nSTRINGTABLE\r\nBEGIN\r\n 1 \"Caf\xE9 \\xE9\"\r\nEND\r\n"
        "#pragma code_page(1251)\r\nSTRINGTABLE\r\nBEGIN\r\n 17 \"\\xC6 \xC6\"\r\nEND\r\n");
  ASSERT_TRUE(Convert("s.rc", "s.res")) << Errors();
  const auto mine = EntriesOf(Read("s.res"));
  ASSERT_EQ(mine.count("#6 #2 1033"), 1u);
  EXPECT_NE(mine.at("#6 #2 1033").find(Utf16(u"\x0416 \x0416")), std::string::npos);
  ExpectSameBesideDialogs(Windres("s.rc"), mine, "windres on the script");
  for (int encoding : {0, 2, 1}) {
    SCOPED_TRACE(encoding);
    ASSERT_TRUE(Open("s.rc"));
    ChooseScriptEncoding(encoding);
    ASSERT_TRUE(SaveDocumentAs(Path("o.rc"))) << Errors();
    if (encoding != 1) ExpectSameBesideDialogs(mine, Windres("o.rc", encoding == 2 ? "65001" : "936"), "windres");
    ASSERT_TRUE(Convert("o.rc", "back.res"));
    EXPECT_EQ(EntriesOf(Read("back.res")), mine);
  }
}

// The encoding chosen for the document is the one its script is saved in,
// also where the script named a code page: UTF-8 and UTF-16 hold what the
// ANSI code page cannot.
TEST_F(ScriptSettings, TheChosenEncodingIsUsed) {
  Write("m.rc", "#pragma code_page(936)\r\nLANGUAGE 4, 2\r\n\"\xB1\xED\" MENU\r\nBEGIN\r\n MENUITEM \"\xD6\xD0\", 100\r\nEND\r\n");
  struct Case {
    int encoding;
    bool insertBom;
    std::string start;
  } cases[] = {{2, false, ""}, {2, true, "\xEF\xBB\xBF"}, {1, true, "\xFF\xFE"}, {0, false, ""}};
  ASSERT_TRUE(Convert("m.rc", "m.res"));
  const auto mine = EntriesOf(Read("m.res"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    GetSettings().Set(kOptInsertBom, c.insertBom);
    ASSERT_TRUE(Open("m.rc"));
    ChooseScriptEncoding(c.encoding);
    ASSERT_TRUE(SaveDocumentAs(Path("o.rc")));
    const std::string bytes = Read("o.rc");
    EXPECT_EQ(bytes.compare(0, c.start.size(), c.start), 0);
    bool pragma = false, marked = false;
    EXPECT_EQ(ScriptTextEncoding(bytes, &pragma, &marked), c.encoding);
    ASSERT_TRUE(Convert("o.rc", "back.res"));
    EXPECT_EQ(EntriesOf(Read("back.res")), mine);
    if (c.encoding != 1 && HaveTool("i686-w64-mingw32-windres"))
      ExpectSameBesideDialogs(mine, Windres("o.rc", c.encoding == 2 ? "65001" : "936"), "windres");
  }
}

// With LANGUAGE statements off, a file resource followed by a resource
// whose name is written in quotes is no pair of strings a reader joins.
TEST_F(ScriptSettings, LanguageStatementsOffKeepStringsApart) {
  GetSettings().Set(kOptGenerateLanguageStatements, false);
  Write("b.bmp", std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                             "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\0", 58));
  Write("in.rc", "LANGUAGE 9, 1\r\n1 BITMAP \"b.bmp\"\r\nLANGUAGE 9, 1\r\n\"HELP\" MENU\r\nBEGIN\r\n MENUITEM \"A\", 100\r\n"
                 "END\r\n2 BITMAP \"b.bmp\"\r\nLANGUAGE 9, 1\r\n\"\xB2\xCB\xB5\xA5\" MENU\r\nBEGIN\r\n MENUITEM \"B\", 101\r\n"
                 "END\r\n");
  ASSERT_TRUE(Convert("in.rc", "in.res"));
  const auto mine = EntriesOf(Read("in.res"));
  port::CreateFolderPath(Path("out"));
  ASSERT_TRUE(Convert("in.res", "out/o.rc"));
  EXPECT_EQ(Read("out/o.rc").find("LANGUAGE LANG"), std::string::npos);
  ASSERT_TRUE(Convert("out/o.rc", "back.res")) << Errors();
  EXPECT_EQ(EntriesOf(Read("back.res")), mine);
  if (HaveTool("i686-w64-mingw32-windres")) {
    std::string out;
    const std::string command = "cd '" + port::NativePath(Path("out")) +
                                "' && i686-w64-mingw32-windres -c 936 -I /usr/share/mingw-w64/include -O res o.rc w.res 2>&1";
    ASSERT_EQ(RunTool("/bin/sh", {"-c", command}, out), 0) << out;
    std::string bytes;
    port::ReadWholeFile(Path("out/w.res"), bytes);
    ExpectSameBesideDialogs(mine, EntriesOf(bytes), "windres");
  }
}

// A .dlg file that names another code page than the script's names the
// script's again at its end: windres reads the sections after its #include
// as written ("Café naïve" stays whole).
TEST_F(ScriptSettings, DlgFilesLeaveTheScriptsCodePageInForce) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  GetSettings().Set(kOptGenerateDlgFiles, true);
  Write("app.rc",
        "#include <windows.h>\r\n#pragma code_page(1252)\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\nSTRINGTABLE\r\n"
        "BEGIN\r\n 1 \"Caf\xE9 na\xEFve \x96 ready\"\r\nEND\r\n#pragma code_page(936)\r\n"
        "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\r\n101 DIALOGEX 0,0,100,50\r\nSTYLE WS_POPUP | WS_CAPTION\r\n"
        "CAPTION \"\xB9\xD8\xD3\xDA\"\r\nFONT 9, \"\xCB\xCE\xCC\xE5\"\r\nBEGIN\r\nEND\r\n"
        "STRINGTABLE\r\nBEGIN\r\n 2 \"\xB9\xD8\xD3\xDA\"\r\nEND\r\n");
  ASSERT_TRUE(Convert("app.rc", "app.res"));
  const auto mine = EntriesOf(Read("app.res"));
  for (int encoding : {0, 2}) {
    SCOPED_TRACE(encoding);
    port::CreateFolderPath(Path("out"));
    ASSERT_TRUE(Open("app.rc"));
    ChooseScriptEncoding(encoding);
    ASSERT_TRUE(SaveDocumentAs(Path("out/app.rc")));
    std::string out;
    const std::string command = "cd '" + port::NativePath(Path("out")) + "' && i686-w64-mingw32-windres -c " +
                                (encoding == 2 ? "65001" : "936") +
                                " -I /usr/share/mingw-w64/include -O res app.rc w.res 2>&1";
    ASSERT_EQ(RunTool("/bin/sh", {"-c", command}, out), 0) << out;
    std::string bytes;
    port::ReadWholeFile(Path("out/w.res"), bytes);
    ExpectSameBesideDialogs(mine, EntriesOf(bytes), "windres");
  }
}

// A dialog's MENU option is written with its escapes, in quotes where it
// is spelt like a keyword; a class name longer than 31 characters and
// DS_FIXEDSYS without FONT come back as written.
TEST_F(ScriptSettings, DialogFieldsComeBackAsWritten) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  Write("d.rc",
        "#include <windows.h>\n\"m\\\\n\" MENU\nBEGIN\n  MENUITEM \"x\", 100\nEND\n"
        "\"SCROLLBAR\" MENU\nBEGIN\n  MENUITEM \"y\", 101\nEND\n"
        "1 DIALOGEX 0, 0, 100, 50\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\nMENU \"m\\\\n\"\nFONT 8, \"MS Shell Dlg\"\n"
        "BEGIN\n  CONTROL \"x\", 1001, \"MyCompanyCustomGridControlClass_V2\", WS_CHILD | WS_VISIBLE, 5, 5, 100, 40\nEND\n"
        "2 DIALOGEX 0, 0, 100, 50\nSTYLE DS_FIXEDSYS | WS_POPUP\nMENU \"OWNERDRAW\"\nBEGIN\nEND\n"
        "\"OWNERDRAW\" MENU\nBEGIN\n  MENUITEM \"z\", 102\nEND\n"
        "3 DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP\nMENU \"SCROLLBAR\"\nBEGIN\nEND\n");
  ASSERT_TRUE(Convert("d.rc", "d.res")) << Errors();
  const auto mine = EntriesOf(Read("d.res"));
  const std::string dialog1 = mine.count("#5 #1 1033") ? mine.at("#5 #1 1033") : "";
  EXPECT_NE(dialog1.find(Utf16(u"m\\n")), std::string::npos);
  EXPECT_NE(dialog1.find(Utf16(u"MyCompanyCustomGridControlClass_V2")), std::string::npos);
  const std::string dialog2 = mine.count("#5 #2 1033") ? mine.at("#5 #2 1033") : "";
  ASSERT_GE(dialog2.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(dialog2[12]) & 0x8, 0x8) << "DS_FIXEDSYS";
  ASSERT_TRUE(Convert("d.rc", "o.rc"));
  ASSERT_TRUE(Convert("o.rc", "back.res")) << Errors();
  EXPECT_EQ(EntriesOf(Read("back.res")), mine);
  ExpectSameBesideDialogs(mine, Windres("o.rc"), "windres");
  const auto theirs = Windres("o.rc");
  ASSERT_TRUE(theirs.count("#5 #1 1033"));
  // windres writes a menu name and a class name in capitals.
  EXPECT_NE(theirs.at("#5 #1 1033").find(Utf16(u"M\\N")), std::string::npos);
  EXPECT_NE(theirs.at("#5 #1 1033").find(Utf16(u"MYCOMPANYCUSTOMGRIDCONTROLCLASS_V2")), std::string::npos);
  for (const char* text : {"MENU \"m\\\\n\"", "MENU \"OWNERDRAW\"", "MENU \"SCROLLBAR\""})
    EXPECT_NE(Read("o.rc").find(text), std::string::npos) << text;
}

}  // namespace

namespace {

// The C export writes the characters a narrow string's escapes stand for
// in its resource's code page (1251's \xC6 is Ж, 936's \xD6\xD0 中), not
// the escapes, which a UNICODE build would read as other characters.
TEST_F(ScriptSettings, CExportWritesTheCharactersOfNarrowEscapes) {
  Write("c.rc",
        "#include <windows.h>\r\n#pragma code_page(1252)\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\n1 MENU\r\nBEGIN\r\n"
        " MENUITEM \"E \\xE9 \\351 caf\xE9\", 100\r\nEND\r\n#pragma code_page(1251)\r\n"
        "LANGUAGE LANG_RUSSIAN, SUBLANG_DEFAULT\r\n2 MENU\r\nBEGIN\r\n MENUITEM \"R \\xC6 \xC6\", 100\r\nEND\r\n"
        "#pragma code_page(936)\r\nLANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\r\n3 DIALOGEX 0,0,100,50\r\n"
        "STYLE DS_SETFONT | WS_POPUP\r\nCAPTION \"C \\xD6\\xD0 \xD6\xD0\"\r\nFONT 9, \"\\xCB\\xCE\\xCC\\xE5\"\r\nBEGIN\r\n"
        " LTEXT \"T \\xCE\\xC4 \xCE\xC4\", 1, 0,0,10,10\r\nEND\r\n");
  GetSettings().encoding = 2;
  ASSERT_TRUE(Convert("c.rc", "c.c")) << Errors();
  const std::string c = Read("c.c");
  for (const char* text : {"TEXT(\"E \xC3\xA9 \xC3\xA9 caf\xC3\xA9\")", "TEXT(\"R \xD0\x96 \xD0\x96\")",
                           "TEXT(\"C \xE4\xB8\xAD \xE4\xB8\xAD\")", "TEXT(\"T \xE6\x96\x87 \xE6\x96\x87\")"})
    EXPECT_NE(c.find(text), std::string::npos) << text << "\n" << c;
}

}  // namespace
