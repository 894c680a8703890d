// What a script save writes is read by the resource compilers as the
// document holds it, whatever the settings: the encoding chosen for the
// document, LANGUAGE statements off, .dlg files, and code pages whose
// characters end in a backslash or lack what the document holds.
// windres reads every file written (llvm-rc where it reads the code page).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "dlgsmith/edit/toolbaredit.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/toolbar.h"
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
  // Every save road the settings offer (ANSI and UTF-8, .dlg files off
  // and on) writes a script that windres reads as Dlgsmith read the
  // original (dialogs aside), and that Dlgsmith reads back the same; so
  // does llvm-rc where it can: it reads no pragma, only the code page it
  // is given, so it judges the UTF-8 saves.
  // The compilers read the saved script with Dlgsmith's own small set of
  // platform headers: the checks are of text, and the large ones cost
  // most of the time. llvmRc: the script has no quoted names (llvm-rc
  // refuses them).
  void ExpectSaveRoadsReadBack(const std::string& script, const std::map<std::string, std::string>& mine, bool llvmRc);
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

void ScriptSettings::ExpectSaveRoadsReadBack(const std::string& script,
                                             const std::map<std::string, std::string>& mine, bool llvmRc) {
  const std::string headers = "'" + std::string(DLG_SOURCE) + "/include' ";
  for (int encoding : {0, 2}) {
    for (bool dlgFiles : {false, true}) {
      SCOPED_TRACE("encoding " + std::to_string(encoding) + (dlgFiles ? ", .dlg files" : ""));
      GetSettings().Set(kOptGenerateDlgFiles, dlgFiles);
      const std::string folder = "out" + std::to_string(encoding) + (dlgFiles ? "d" : "");
      port::CreateFolderPath(Path(folder));
      GetShellLog().Clear();
      ASSERT_TRUE(Open(script));
      ChooseScriptEncoding(encoding);
      ASSERT_TRUE(SaveDocumentAs(Path(folder + "/o.rc"))) << Errors();
      const std::string codePage = encoding == 2 ? "65001" : "936";
      std::string out;
      const std::string at = "cd '" + port::NativePath(Path(folder)) + "' && ";
      ASSERT_EQ(RunTool("/bin/sh", {"-c", at + "i686-w64-mingw32-windres -c " + codePage + " -I " + headers +
                                              "-O res o.rc w.res 2>&1"},
                        out),
                0)
          << out;
      ExpectSameBesideDialogs(mine, EntriesOf(Read(folder + "/w.res")), "windres on the saved script");
      if (encoding == 2 && llvmRc && HaveTool("llvm-rc")) {
        ASSERT_EQ(RunTool("/bin/sh", {"-c", at + "llvm-rc /C 65001 /I " + headers + "/FO l.res o.rc 2>&1"},
                          out),
                  0)
            << out;
        ExpectSameBesideDialogs(mine, EntriesOf(Read(folder + "/l.res")), "llvm-rc on the saved script");
      }
      ASSERT_TRUE(Convert(folder + "/o.rc", folder + "/back.res")) << Errors();
      ExpectSameBesideDialogs(mine, EntriesOf(Read(folder + "/back.res")), "Dlgsmith reading the saved script");
    }
  }
  GetSettings().Set(kOptGenerateDlgFiles, false);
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

// The same in a dialog's caption, a static text and a control's text, and
// in a menu's quoted name and popup, in each code page.
TEST_F(ScriptSettings, BackslashByteCharactersInDialogsAndNames) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const struct {
    const char* codePage;
    std::string bytes;
    std::u16string text;
  } cases[] = {{"932", "\x83\\\x95\\\x8E\xA6", u"\u30BD\u8868\u793A"},   // ソ表示
               {"936", "\x81\\\x81\\\xB7\xA8", u"\u4E57\u4E57\u6CD5"},   // 乗乗法
               {"950", "\xB3\\\xA5\\\xA4\xD2", u"\u8A31\u529F\u592B"}};  // 許功夫
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    const std::string q = "\"" + c.bytes + "\"";
    Write("d.rc", std::string("#pragma code_page(") + c.codePage + ")\r\nLANGUAGE 4, 1\r\n1 DIALOGEX 0, 0, 100, 50\r\n" +
                      "STYLE 0x80C00000\r\nCAPTION " + q + "\r\nBEGIN\r\n LTEXT " + q + ", 10, 0, 0, 50, 8\r\n" +
                      " CONTROL " + q + ", 11, \"Button\", 0x50010000, 0, 10, 50, 8\r\nEND\r\n" + q +
                      " MENU\r\nBEGIN\r\n POPUP " + q + "\r\n BEGIN\r\n  MENUITEM " + q + ", 1\r\n END\r\nEND\r\n");
    ASSERT_TRUE(Convert("d.rc", "d.res")) << Errors();
    const auto mine = EntriesOf(Read("d.res"));
    ExpectSameBesideDialogs(Windres("d.rc"), mine, "windres on the script");
    ASSERT_TRUE(mine.count("#4 " + port::ToUtf8(c.text) + " 1028"));
    ASSERT_TRUE(mine.count("#5 #1 1028"));
    const std::string& dialog = mine.at("#5 #1 1028");
    const std::string text = Utf16(c.text);
    size_t found = 0;
    for (size_t at = dialog.find(text); at != std::string::npos; at = dialog.find(text, at + 1)) ++found;
    EXPECT_EQ(found, 3u) << "caption, static text, control text";
  }
}

// Texts whose characters end in a backslash byte in 936 (乗 is 81 5C)
// next to what a backslash may join: the closing quote, a quote, a
// backslash, an escape. Each is saved, in strings, menus, captions and
// control texts, so that windres reads it as it read the script they came
// from, in an ANSI script (936: as a wide string with escapes where the
// bytes would not read back) and in UTF-8.
TEST_F(ScriptSettings, TextsEndingInABackslashByteAreSavedSoTheyReadBack) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* const texts[] = {
      "\\x4E57\\x4E57\\x6CD5",  // 乗乗法
      "\\x4E57\\x4E57",         // ending in one
      "\\x4E57",
      "\\x4E57\"\"x",           // before a quote
      "\\x4E57\\x4E57\\\\",     // before a backslash at the end
      "x\\x4E57\\x4E57\\n\\x6CD5",
      "\\x4E57\\\\\\x4E57",
      "\"\"\\x4E57\"\"",
  };
  std::string script = "LANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n";
  for (size_t i = 0; i < std::size(texts); ++i)
    script += " " + std::to_string(100 + i) + ", L\"" + texts[i] + "\"\r\n";
  script += "END\r\n1 MENU\r\nBEGIN\r\n POPUP L\"\\x4E57\"\r\n BEGIN\r\n";
  for (size_t i = 0; i < std::size(texts); ++i)
    script += "  MENUITEM L\"" + std::string(texts[i]) + "\", " + std::to_string(200 + i) + "\r\n";
  script += " END\r\nEND\r\n2 DIALOGEX 0, 0, 100, 80\r\nSTYLE 0x80C00000\r\nCAPTION L\"\\x4E57\\x4E57\"\r\nBEGIN\r\n";
  for (size_t i = 0; i < std::size(texts); ++i)
    script += " LTEXT L\"" + std::string(texts[i]) + "\", " + std::to_string(300 + i) + ", 0, " +
              std::to_string(9 * i) + ", 90, 8\r\n";
  script += "END\r\n";
  Write("s.rc", script);
  const auto theirs = Windres("s.rc");
  ASSERT_EQ(theirs.size(), 3u);
  // The texts come from a .res, as characters (a script's escapes would be
  // kept as written).
  Write("s.res", Read("wr.res"));
  for (int encoding : {0, 2}) {
    SCOPED_TRACE(encoding);
    ASSERT_TRUE(Open("s.res"));
    ChooseScriptEncoding(encoding);
    GetShellLog().Clear();
    ASSERT_TRUE(SaveDocumentAs(Path("o.rc"))) << Errors();
    std::string out;
    const std::string command = "cd '" + port::NativePath(dir_) + "' && i686-w64-mingw32-windres -c " +
                                (encoding == 2 ? "65001" : "936") + " -I '" + DLG_SOURCE +
                                "/include' -O res o.rc w.res 2>&1";
    ASSERT_EQ(RunTool("/bin/sh", {"-c", command}, out), 0) << out;
    EXPECT_EQ(EntriesOf(Read("w.res")), theirs) << Read("o.rc");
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

// The compilers read the text before a script's first live "#pragma
// code_page" in the code page in force where the script begins (the
// system's, given to windres as -c 936), whatever follows: a live pragma,
// one in dead text, none. Its narrow escapes are bytes of that code page.
TEST_F(ScriptSettings, TextBeforeTheFirstLivePragmaIsInTheStartingCodePage) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  // 中文 and the escapes of 中, and 乗乗法 (both 乗 end in 5Ch), in 936;
  // a menu named 中文 and a menu item.
  const std::string before =
      "STRINGTABLE\r\nBEGIN\r\n 1, \"\xD6\xD0\xCE\xC4 \\xD6\\xD0\"\r\n 2, \"\x81\\\x81\\\xB7\xA8\"\r\nEND\r\n"
      "\"\xD6\xD0\xCE\xC4\" MENU\r\nBEGIN\r\n MENUITEM \"\x81\\\x81\\\xB7\xA8\", 100\r\nEND\r\n";
  const std::string after = "STRINGTABLE\r\nBEGIN\r\n 3, \"\xCE\xC4\"\r\nEND\r\n";
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"a live pragma", before + "#pragma code_page(1252)\r\nSTRINGTABLE\r\nBEGIN\r\n 4, \"caf\xE9 na\xEFve\"\r\nEND\r\n"},
      {"a live 932 pragma",
       before + "#pragma code_page(932)\r\nLANGUAGE 17, 1\r\nSTRINGTABLE\r\nBEGIN\r\n 5, \"\x83\\\x95\\\x8E\xA6\"\r\nEND\r\n"},
      {"a live UTF-8 pragma", before + "#pragma code_page(65001)\r\nSTRINGTABLE\r\nBEGIN\r\n 6, \"caf\xC3\xA9\"\r\nEND\r\n"},
      {"a pragma in #if 0", before + "#if 0\r\n#pragma code_page(1252)\r\n#endif\r\n" + after},
      {"a pragma under an undefined #ifdef", before + "#ifdef NOT_DEFINED\r\n#pragma code_page(1252)\r\n#endif\r\n" + after},
      {"a pragma in a comment", before + "/*\r\n#pragma code_page(1252)\r\n*/\r\n" + after},
      {"a dead pragma, then a live one",
       before + "#ifdef NOT_DEFINED\r\n#pragma code_page(65001)\r\n#endif\r\n" + after +
           "#pragma code_page(1252)\r\nSTRINGTABLE\r\nBEGIN\r\n 4, \"caf\xE9\"\r\nEND\r\n"},
      {"no pragma", before + after},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("p.rc", c.script);
    ASSERT_TRUE(Convert("p.rc", "p.res")) << Errors();
    const auto mine = EntriesOf(Read("p.res"));
    ASSERT_TRUE(mine.count("#6 #1 1033"));
    EXPECT_EQ(mine.at("#6 #1 1033").substr(2, 2 * 5), Utf16(u"\x0004\u4E2D\u6587 \u4E2D"));
    EXPECT_EQ(mine, Windres("p.rc"));
    // A pragma no compiler reads is not written live.
    ASSERT_TRUE(Convert("p.rc", "o.rc"));
    if (c.script.find("#pragma code_page(1252)\r\n#endif") != std::string::npos)
      EXPECT_EQ(Read("o.rc").find("code_page(1252)"), std::string::npos) << Read("o.rc");
    ExpectSaveRoadsReadBack("p.rc", mine, false);
  }
}

// A code page an included file leaves in force (its last live pragma: an
// included script's, a .dlg file's, the resource header's) holds for the
// including file's text after the #include, as windres reads it; an
// included file that names none is read in the including file's.
TEST_F(ScriptSettings, TheCodePageAnIncludedFileLeavesHoldsAfterIt) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const std::string table936 = "STRINGTABLE\r\nBEGIN\r\n 1, \"\xD6\xD0\xCE\xC4\"\r\nEND\r\n";     // 中文
  const std::string table1252 = "STRINGTABLE\r\nBEGIN\r\n 2, \"caf\xE9\xE8s\"\r\nEND\r\n";     // cafés
  const std::string ids = "#define IDS_A 101\r\n#define IDD_X 200\r\n";
  const std::string dialog936 = "#pragma code_page(936)\r\nLANGUAGE 4, 2\r\nIDD_X DIALOGEX 0,0,100,50\r\n"
                                "CAPTION \"\xB9\xD8\xD3\xDA\"\r\nBEGIN\r\nEND\r\n";
  const struct {
    const char* what;
    std::map<std::string, std::string> files;  // app.rc and what it includes
  } cases[] = {
      {"an included script switches",
       {{"app.rc", "#pragma code_page(1252)\r\n#include \"in.rc\"\r\n" + table936},
        {"in.rc", "#pragma code_page(936)\r\nSTRINGTABLE\r\nBEGIN\r\n 3, \"\xD6\xD0\"\r\nEND\r\n"}}},
      {"an included script without a pragma",
       {{"app.rc", "#pragma code_page(1252)\r\n#include \"in.rc\"\r\n" + table1252},
        {"in.rc", "STRINGTABLE\r\nBEGIN\r\n 3, \"na\xEFve\xE8s\"\r\nEND\r\n"}}},
      {"the resource header switches",
       {{"app.rc", "#include \"resource.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n IDS_A, \"caf\xE9\xE8s\"\r\nEND\r\n"},
        {"resource.h", "#pragma code_page(1252)\r\n" + ids}}},
      {"the resource header switches to UTF-8",
       {{"app.rc", "#pragma code_page(1252)\r\n#include \"resource.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n IDS_A, \"caf\xC3\xA9\"\r\nEND\r\n"
                   "#pragma code_page(1252)\r\n" + table1252},
        {"resource.h", ids + "#pragma code_page(65001)\r\n"}}},
      {"a nested include switches",
       {{"app.rc", "#pragma code_page(1252)\r\n#include \"a.rc\"\r\n" + table936},
        {"a.rc", "#include \"b.rc\"\r\nSTRINGTABLE\r\nBEGIN\r\n 4, \"\xCE\xC4\"\r\nEND\r\n"},
        {"b.rc", "#pragma code_page(936)\r\n"}}},
      {"an included script switches and back",
       {{"app.rc", "#pragma code_page(1252)\r\n#include \"in.rc\"\r\n" + table1252},
        {"in.rc", "#pragma code_page(936)\r\nSTRINGTABLE\r\nBEGIN\r\n 3, \"\xD6\xD0\"\r\nEND\r\n#pragma code_page(1252)\r\n"}}},
      {"a .dlg file switches",
       {{"app.rc", "#include \"resource.h\"\r\n#pragma code_page(1252)\r\n#include \"x.dlg\"\r\nLANGUAGE 4, 2\r\n" + table936},
        {"resource.h", ids},
        {"x.dlg", dialog936}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(dir_)}, out);
    port::CreateFolderPath(dir_);
    for (const auto& [name, bytes] : c.files) Write(name, bytes);
    ASSERT_TRUE(Convert("app.rc", "app.res")) << Errors();
    const auto mine = EntriesOf(Read("app.res"));
    ExpectSameBesideDialogs(Windres("app.rc"), mine, "windres on the script");
    ExpectSaveRoadsReadBack("app.rc", mine, true);
  }
}

// Generated scripts (fixed seeds): string tables between live pragmas,
// pragmas in dead text, and included scripts, .dlg files and headers that
// switch the code page, nested two deep. Each string is written in the
// code page windres has in force where it stands; Dlgsmith reads every
// string as windres does, and every fourth script's saves read back too.
class CodePageDraw {
 public:
  // write: puts an included file's bytes in the folder.
  CodePageDraw(uint32_t seed, std::function<void(const std::string&, const std::string&)> write)
      : write_(std::move(write)), rng_(seed) {}
  // The main script's bytes; it begins in 936, the code page windres is given.
  std::string Main() {
    std::string bytes;
    uint32_t codePage = 936;
    for (int n = Pick(2, 8); n > 0; --n) codePage = Block(codePage, 0, bytes);
    return bytes;
  }

 private:
  std::function<void(const std::string&, const std::string&)> write_;
  struct Page {
    uint32_t codePage;
    const char16_t* characters;
  };
  static constexpr Page kPages[] = {{932, u"\u30BD\u8868\u793A\u80FD\u4E88\u30A2\u65E5\u672C"},   // ソ表示能予ア日本
                                    {936, u"\u4E57\u6CD5\u4E2D\u6587\u7B80\u4F53\u5173\u4E8E"},   // 乗法中文简体关于
                                    {950, u"\u8A31\u529F\u592B\u84CB\u7E41\u9AD4\u4E2D"},         // 許功夫蓋繁體中
                                    {1252, u"\u00E9\u00E8\u00E0\u00E7\u00F1\u00FC\u2013\u00A9"},  // éèàçñü–©
                                    {1251, u"\u0416\u0414\u042F\u0436\u0431\u043B\u0429"},        // ЖДЯжблЩ
                                    {65001, u"\u00E9\u4E2D\u0416\u30BD\u03A9\uD55C"}};           // é中ЖソΩ한
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  uint32_t AnyCodePage() { return kPages[Pick(0, 5)].codePage; }
  // Characters of the code page and letters that start no escape, ending
  // in z: no character whose second byte is a backslash is followed by
  // what would make it an escape.
  std::string Text(uint32_t codePage) {
    std::u16string chars = u"YZ -kq";
    for (const Page& p : kPages)
      if (p.codePage == codePage) chars += p.characters;
    std::u16string text;
    for (int n = Pick(1, 6); n > 0; --n) text += chars[static_cast<size_t>(Pick(0, static_cast<int>(chars.size()) - 1))];
    text += u'z';
    return port::ToCodePage(codePage, text);
  }
  uint32_t Block(uint32_t codePage, int depth, std::string& out) {
    const int r = Pick(0, 99);
    if (r < 35) {
      out += "STRINGTABLE\r\nBEGIN\r\n";
      for (int n = Pick(1, 2); n > 0; --n) out += " " + std::to_string(nextId_++) + ", \"" + Text(codePage) + "\"\r\n";
      out += "END\r\n";
      return codePage;
    }
    const uint32_t other = AnyCodePage();
    const std::string pragma = "#pragma code_page(" + std::to_string(other) + ")\r\n";
    if (r < 55) {
      out += pragma;
      return other;
    }
    if (r < 70) {
      const int form = Pick(0, 2);
      out += form == 0 ? "#if 0\r\n" + pragma + "#endif\r\n"
             : form == 1 ? "#ifdef NOT_DEFINED\r\n" + pragma + "#endif\r\n"
                         : "/*\r\n" + pragma + "*/\r\n";
      return codePage;
    }
    if (depth < 2 && r < 90) {
      static const char* const kKinds[] = {"rc", "dlg", "h"};
      const std::string kind = kKinds[Pick(0, 2)];
      const std::string name = "f" + std::to_string(++files_) + "." + kind;
      std::string bytes;
      uint32_t inner = codePage;
      for (int n = Pick(1, 4); n > 0; --n) {
        if (kind != "h") {
          inner = Block(inner, depth + 1, bytes);
        } else if (Pick(0, 1)) {
          inner = AnyCodePage();
          bytes += "#pragma code_page(" + std::to_string(inner) + ")\r\n";
        } else {
          bytes += "#define F" + std::to_string(files_) + "_" + std::to_string(n) + " " + std::to_string(n) + "\r\n";
        }
      }
      write_(name, bytes);
      out += "#include \"" + name + "\"\r\n";
      return inner;
    }
    out += "// nothing\r\n";
    return codePage;
  }
  std::mt19937 rng_;
  int nextId_ = 1, files_ = 0;
};

TEST_F(ScriptSettings, GeneratedCodePageSectionsReadAsWindresReadsThem) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  int compared = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(dir_)}, out);
    port::CreateFolderPath(dir_);
    CodePageDraw draw(seed, [this](const std::string& name, const std::string& bytes) { Write(name, bytes); });
    const std::string main = draw.Main();
    // A main script that is UTF-8 throughout is read as UTF-8 from its start.
    if (main.find("STRINGTABLE") == std::string::npos && main.find("#include") == std::string::npos) continue;
    if (IsValidUtf8(main) && std::any_of(main.begin(), main.end(), [](char b) { return (b & 0x80) != 0; })) continue;
    Write("main.rc", main);
    ASSERT_TRUE(Convert("main.rc", "main.res")) << Errors() << main;
    const auto mine = EntriesOf(Read("main.res"));
    if (mine.empty()) continue;  // strings only in a header: windres finds no resources
    EXPECT_EQ(mine, Windres("main.rc")) << main;
    ++compared;
    if (seed % 4 == 0) ExpectSaveRoadsReadBack("main.rc", mine, false);
  }
  EXPECT_GE(compared, 25);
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

// With LANGUAGE statements off, resources of one type and name (or strings
// of one ID, an empty string too) in two languages would be read as one:
// the save is refused, naming them by their statement's keyword and the
// setting, and writes nothing. Other IDs save, and with the setting on the
// same project saves whole. The same from the project's .res: a block of
// empty strings there is one empty string at the block's first ID.
TEST_F(ScriptSettings, LanguageStatementsOffRefuseResourcesThatWouldMerge) {
  struct Case {
    const char* name;
    const char* second;  // the German part of the script
    const char* named;   // what the message names from the script; empty: the save goes through
    const char* fromRes; // the same from the .res
  };
  const Case cases[] = {
      {"same menu", "128 MENU\r\nBEGIN\r\n MENUITEM \"Datei\", 100\r\nEND\r\n", "MENU 128", "MENU 128"},
      {"same string", "STRINGTABLE\r\nBEGIN\r\n 7 \"Hallo\"\r\nEND\r\n", "string 7", "string 7"},
      {"same quoted name in another case", "\"help\" MENU\r\nBEGIN\r\n MENUITEM \"Hilfe\", 100\r\nEND\r\n", "MENU help",
       "MENU HELP"},
      {"other string of the same block", "STRINGTABLE\r\nBEGIN\r\n 8 \"Hallo\"\r\nEND\r\n", "", ""},
      {"other menu", "129 MENU\r\nBEGIN\r\n MENUITEM \"Datei\", 100\r\nEND\r\n", "", ""},
      {"same string, empty", "STRINGTABLE\r\nBEGIN\r\n 7 \"\"\r\nEND\r\n", "string 7", ""},
      {"empty string beside the other's first of its block", "STRINGTABLE\r\nBEGIN\r\n 18 \"\"\r\nEND\r\n", "",
       "string 16"},
      // A toolbar without its bitmap comes from a .res as data of its type.
      {"same toolbar", "5 TOOLBAR 16, 15\r\nBEGIN\r\n BUTTON 101\r\nEND\r\n", "TOOLBAR 5", "241 5"},
      {"same accelerators", "6 ACCELERATORS\r\nBEGIN\r\n \"B\", 101\r\nEND\r\n", "ACCELERATORS 6", "ACCELERATORS 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("in.rc", std::string("LANGUAGE 9, 1\r\n128 MENU\r\nBEGIN\r\n MENUITEM \"File\", 100\r\nEND\r\n"
                               "\"HELP\" MENU\r\nBEGIN\r\n MENUITEM \"Help\", 100\r\nEND\r\n"
                               "5 TOOLBAR 16, 15\r\nBEGIN\r\n BUTTON 100\r\nEND\r\n"
                               "6 ACCELERATORS\r\nBEGIN\r\n \"A\", 100\r\nEND\r\n"
                               "STRINGTABLE\r\nBEGIN\r\n 7 \"Hello\"\r\n 16 \"Sixteen\"\r\nEND\r\nLANGUAGE 7, 1\r\n") +
                   c.second);
    GetSettings().Set(kOptGenerateLanguageStatements, true);
    ASSERT_TRUE(Convert("in.rc", "in.res")) << Errors();
    for (const char* from : {"in.rc", "in.res"}) {
      SCOPED_TRACE(from);
      const char* named = from[3] == 'r' && from[4] == 'c' ? c.named : c.fromRes;
      port::RemoveFile(Path("out.rc"));
      port::RemoveFile(Path("resource.h"));
      GetSettings().Set(kOptGenerateLanguageStatements, false);
      const bool saved = Convert(from, "out.rc");
      GetSettings().Set(kOptGenerateLanguageStatements, true);
      if (*named) {
        EXPECT_FALSE(saved);
        EXPECT_NE(Errors().find(std::string(": ") + named + " (languages"), std::string::npos) << Errors();
        EXPECT_NE(Errors().find("Generate LANGUAGE statements"), std::string::npos) << Errors();
        EXPECT_FALSE(port::FileExists(Path("out.rc")));
        continue;
      }
      ASSERT_TRUE(saved) << Errors();
      // What the save keeps reads back with every string it held: no
      // string of the project is lost to another language's.
      auto expectStrings = [](const std::map<std::string, std::string>& entries, const char* reader) {
        std::string strings;
        for (const auto& [key, data] : entries)
          if (key.rfind("#6 ", 0) == 0) strings += data;
        for (const char* text : {"Hello", "Sixteen"}) {
          std::string wide;
          for (const char* p = text; *p; ++p) wide += std::string(1, *p) + std::string(1, '\0');
          wide.pop_back();  // EntriesOf drops the data's last zero bytes
          EXPECT_NE(strings.find(wide), std::string::npos) << reader << " loses " << text;
        }
      };
      ASSERT_TRUE(Convert("out.rc", "o.res")) << Errors();
      EXPECT_EQ(Errors(), "");
      expectStrings(EntriesOf(Read("o.res")), "Dlgsmith");
      if (HaveTool("i686-w64-mingw32-windres")) expectStrings(Windres("out.rc"), "windres");
    }
    ASSERT_TRUE(Convert("in.rc", "on.rc")) << Errors();
    ASSERT_TRUE(Convert("on.rc", "back.res")) << Errors();
    EXPECT_EQ(EntriesOf(Read("back.res")), EntriesOf(Read("in.res")));
  }
}

// A payload file named by several resources (toolbar strips of two
// languages) keeps what the others read when one of them is edited: the
// edit goes to a file of its own, which the script names; windres reads the
// untouched resource as before and the edited one as edited.
TEST_F(ScriptSettings, AnEditOfASharedPayloadChangesNoOtherResource) {
  // The file's bytes, and the bitmap's data as the editors hold it (the
  // file without its 14-byte file header).
  const std::string before = "BM" + std::string(56, '\x01'), after(44, '\x02');
  Write("tb.bmp", before);
  Write("two.rc", "LANGUAGE 9, 1\r\n100 BITMAP \"tb.bmp\"\r\nLANGUAGE 7, 1\r\n100 BITMAP \"tb.bmp\"\r\n"
                  "LANGUAGE 12, 1\r\n101 BITMAP \"tb.bmp\"\r\n");
  ASSERT_TRUE(Open("two.rc"));
  FileResource* english = nullptr;
  for (auto& r : GetDocument().resources)
    if (r->language == 0x409) english = static_cast<FileResource*>(r.get());
  ASSERT_NE(english, nullptr);
  ASSERT_TRUE(english->HoldEdits());
  english->Memory().SetData(after.data(), after.size());
  GetShellLog().Clear();
  ASSERT_TRUE(SaveDocument(false)) << Errors();
  EXPECT_EQ(Read("tb.bmp"), before);
  EXPECT_EQ(Read("tb1.bmp").substr(14), after);
  EXPECT_NE(Read("two.rc").find("\"tb1.bmp\""), std::string::npos) << Read("two.rc");
  if (HaveTool("i686-w64-mingw32-windres")) {
    const auto entries = Windres("two.rc");
    EXPECT_EQ(entries.count("#2 #100 1033") ? entries.at("#2 #100 1033") : "", after);
    EXPECT_EQ(entries.count("#2 #100 1031") ? entries.at("#2 #100 1031") : "", before.substr(14));
    EXPECT_EQ(entries.count("#2 #101 1036") ? entries.at("#2 #101 1036") : "", before.substr(14));
  }
  // A file no other resource names is written in place.
  ASSERT_TRUE(Open("two.rc"));
  for (auto& r : GetDocument().resources)
    if (r->language == 0x409) english = static_cast<FileResource*>(r.get());
  ASSERT_TRUE(english->HoldEdits());
  english->Memory().SetData(before.data() + 14, before.size() - 14);
  ASSERT_TRUE(SaveDocument(false)) << Errors();
  EXPECT_EQ(Read("tb1.bmp").substr(14), before.substr(14));
  EXPECT_FALSE(port::FileExists(Path("tb2.bmp")));
  // All three edited in one save: the first two each get a file of their
  // own, and the last, then the file's only reader, is written in place.
  Write("two.rc", "LANGUAGE 9, 1\r\n100 BITMAP \"tb.bmp\"\r\nLANGUAGE 7, 1\r\n100 BITMAP \"tb.bmp\"\r\n"
                  "LANGUAGE 12, 1\r\n101 BITMAP \"tb.bmp\"\r\n");
  Write("tb.bmp", before);
  port::RemoveFile(Path("tb1.bmp"));
  ASSERT_TRUE(Open("two.rc"));
  std::map<uint32_t, std::string> edits;
  for (auto& r : GetDocument().resources) {
    auto* payload = static_cast<FileResource*>(r.get());
    ASSERT_TRUE(payload->HoldEdits());
    const std::string edit(44, static_cast<char>('a' + edits.size()));
    payload->Memory().SetData(edit.data(), edit.size());
    edits[r->language] = edit;
  }
  ASSERT_TRUE(SaveDocument(false)) << Errors();
  const std::string script = Read("two.rc");
  EXPECT_EQ(Read("tb.bmp").substr(14), edits[0x40C]);
  std::set<std::string> moved = {Read("tb1.bmp").substr(14), Read("tb2.bmp").substr(14)};
  EXPECT_EQ(moved, (std::set<std::string>{edits[0x409], edits[0x407]}));
  EXPECT_NE(script.find("\"tb1.bmp\""), std::string::npos) << script;
  EXPECT_NE(script.find("\"tb2.bmp\""), std::string::npos) << script;
  EXPECT_NE(script.find("\"tb.bmp\""), std::string::npos) << script;
  EXPECT_FALSE(port::FileExists(Path("tb3.bmp")));
}

// Toolbars of two languages with one ID, each with a bitmap of its own
// language naming one strip: each toolbar shows its own language's bitmap,
// and a button inserted in one widens that bitmap alone. The saved script
// gives the other toolbar its bitmap as before (windres).
TEST_F(ScriptSettings, ToolbarsOfTwoLanguagesKeepTheirOwnBitmaps) {
  // A 64 x 16, 24-bit strip.
  std::string bmp = "BM" + std::string(12, '\0');
  std::string info(40, '\0');
  const auto put = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(info, 0, 40), put(info, 4, 64), put(info, 8, 16), info[12] = 1, info[14] = 24;
  std::string pixels;
  for (int i = 0; i < 64 * 16; ++i) pixels += std::string{static_cast<char>(i), static_cast<char>(i / 64), '\x55'};
  bmp += info + pixels;
  put(bmp, 2, static_cast<uint32_t>(bmp.size()));
  put(bmp, 10, 54);
  Write("tb.bmp", bmp);
  const std::string items = "TOOLBAR 16, 16\r\nBEGIN\r\n BUTTON 40001\r\n BUTTON 40002\r\n SEPARATOR\r\n"
                            " BUTTON 40003\r\n BUTTON 40004\r\nEND\r\n";
  for (int germanFirst = 0; germanFirst < 2; ++germanFirst) {
    SCOPED_TRACE(germanFirst);
    const std::string en = "LANGUAGE 9, 1\r\n100 BITMAP \"tb.bmp\"\r\n100 " + items;
    const std::string de = "LANGUAGE 7, 1\r\n100 BITMAP \"tb.bmp\"\r\n100 " + items;
    Write("tb.bmp", bmp);
    port::RemoveFile(Path("tb1.bmp"));
    Write("two.rc", germanFirst ? de + en : en + de);
    const auto before = HaveTool("i686-w64-mingw32-windres") ? Windres("two.rc") : std::map<std::string, std::string>{};
    ASSERT_TRUE(Open("two.rc"));
    ToolbarResource* german = nullptr;
    for (ToolbarResource* t : Toolbars()) {
      ASSERT_NE(t->GetBitmap(), nullptr);
      EXPECT_EQ(t->GetBitmap()->language, t->language);
      if (t->language == 0x407) german = t;
    }
    ASSERT_NE(german, nullptr);
    ToolbarEditor editor(*german);
    editor.InsertButton(0, true);
    EXPECT_EQ(german->GetBitmap()->GetImageWidth(), 80);
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kKindBitmap && r->language == 0x409) {
        EXPECT_EQ(static_cast<BitmapResource*>(r.get())->GetImageWidth(), 64);
      }
    ASSERT_TRUE(SaveDocument(false)) << Errors();
    EXPECT_EQ(Read("tb.bmp"), bmp);
    if (!before.empty()) {
      const auto after = Windres("two.rc");
      EXPECT_EQ(after.count("#2 #100 1033") ? after.at("#2 #100 1033") : "", before.at("#2 #100 1033"));
      EXPECT_EQ(after.count("#241 #100 1033") ? after.at("#241 #100 1033") : "", before.at("#241 #100 1033"));
      EXPECT_NE(after.count("#2 #100 1031") ? after.at("#2 #100 1031") : "", before.at("#2 #100 1031"));
    }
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
