// Scripts laid out as projects lay them out, and names that read back
// otherwise when written bare: each rule judged by windres (and llvm-rc
// where it reads the script), resource by resource with the data whole.
// The generated form of these rules is DomainRoundTrip's layouts check.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/paths.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "domain_gen.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

const char kInclude[] = "/usr/share/mingw-w64/include";

class ScriptLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    saved_ = GetSettings();
    savedLanguages_ = GetLanguageNames();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    folder_ = port::FullPath(u"script_layout_" + port::FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::string ignored;
    dlgtest::RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, ignored);
    port::CreateFolderPath(folder_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings() = saved_;
    GetLanguageNames() = savedLanguages_;  // the headers read here leave no names behind
    GetShellLog().Clear();
  }
  bool Open(const std::u16string& path) {
    GetDocument().saved = true;
    CloseDocument();
    return OpenDocument(path);
  }
  std::u16string Path(const std::string& name) const { return folder_ + u"/" + port::FromUtf8(name); }
  void Write(const std::string& name, const std::string& bytes) { port::WriteWholeFile(Path(name), bytes); }
  std::string Read(const std::string& name) const {
    std::string bytes;
    port::ReadWholeFile(Path(name), bytes);
    return bytes;
  }
  // The entries of a .res, data padded to whole dwords; keep filters them.
  std::string Entries(const std::string& name, const std::function<bool(const reslist::Entry&)>& keep = nullptr) {
    std::vector<reslist::Entry> entries, kept;
    std::string why;
    if (!reslist::List(Read(name), entries, why)) return "(not a .res file: " + why + ")";
    for (reslist::Entry& e : entries) {
      if (keep && !keep(e)) continue;
      while (e.data.size() % 4) e.data.push_back(0);
      kept.push_back(e);
    }
    return reslist::Normalised(kept, true);
  }
  // Dlgsmith's .res of a script or .res file.
  std::string Converted(const std::string& input, const std::string& output) {
    if (!Open(Path(input))) return "(does not open)";
    if (!SaveDocumentAs(Path(output))) return "(not saved)";
    return Entries(output);
  }
  // A compiler's .res of a script in the folder ("" when it refuses).
  std::string Compiled(const std::string& tool, const std::string& script, const std::string& options) {
    std::string said;
    const std::string out = script + "." + tool + ".res";
    const std::string command =
        tool == "windres" ? "i686-w64-mingw32-windres " + options + " -I " + kInclude + " -J rc -O res " + script + " " + out
                          : "llvm-rc " + options + " -I " + kInclude + " -fo " + out + " -- " + script;
    if (dlgtest::RunTool("/bin/sh", {"-c", "cd '" + port::NativePath(folder_) + "' && " + command + " 2>&1"}, said) != 0)
      return "";
    return Entries(out);
  }
  static bool HaveWindres() { return dlgtest::HaveTool("i686-w64-mingw32-windres"); }

  Settings saved_;
  LanguageNames savedLanguages_;
  std::u16string folder_;
};

// A .res file from (type, name, data) entries, names as "#N" or text.
std::string ResFile(const std::vector<std::vector<std::u16string>>& entries) {
  std::string out;
  auto put16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  put32(out, 0), put32(out, 32), put32(out, 0xFFFF), put32(out, 0xFFFF);
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (const auto& e : entries) {
    std::string h;
    for (size_t k = 0; k < 2; ++k) {
      if (e[k][0] == u'#') {
        put16(h, 0xFFFF), put16(h, static_cast<uint32_t>(std::stoul(port::ToUtf8(e[k].substr(1)))));
      } else {
        for (char16_t c : e[k]) put16(h, c);
        put16(h, 0);
      }
    }
    while (h.size() % 4) h += '\0';
    put32(h, 0), put16(h, 0x1030), put16(h, 0x409), put32(h, 0), put32(h, 0);
    const std::string data = port::ToUtf8(e[2]);
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, static_cast<uint32_t>(h.size() + 8));
    out += h + data;
    while (out.size() % 4) out += '\0';
  }
  return out;
}

// Several "#pragma code_page" lines: each section is read in its own code
// page (a pragma in a comment or a skipped branch is none), and written
// back so that windres reads every section the same.
TEST_F(ScriptLayout, EachSectionIsReadAndWrittenInItsOwnCodePage) {
  if (!HaveWindres()) GTEST_SKIP();
  Write("two.rc",
        "#pragma code_page(1252)\r\n/*\r\n#pragma code_page(1253)\r\n*/\r\n#if 0\r\n#pragma code_page(1253)\r\n#endif\r\n"
        "LANGUAGE 9, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  1, \"\xe9\"\r\nEND\r\n"
        "#pragma code_page(1251)\r\nLANGUAGE 0x19, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  2, \"\xc6\"\r\n  3, \"\\xc6\"\r\nEND\r\n"
        "#pragma code_page(936)\r\nLANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  5, \"\xd6\xd0\\\\\"\r\nEND\r\n"
        "#pragma code_page(1252)\r\nLANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  4, \"\xe9\\xe9\"\r\nEND\r\n");
  const std::string wanted = Compiled("windres", "two.rc", "");
  ASSERT_NE(wanted, "");
  EXPECT_EQ(Converted("two.rc", "two.res"), wanted);
  // Saved as an ANSI script (the encoding it was read in), with .dlg files
  // or without: windres and Dlgsmith read it as before; saved again
  // unchanged it keeps its bytes.
  for (bool dlgFiles : {false, true}) {
    GetSettings().Set(kOptGenerateDlgFiles, dlgFiles);
    ASSERT_TRUE(Open(Path("two.rc")));
    ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
    EXPECT_EQ(Compiled("windres", "w.rc", ""), wanted) << Read("w.rc");
    EXPECT_EQ(Converted("w.rc", "back.res"), wanted);
    const std::string bytes = Read("w.rc");
    ASSERT_TRUE(Open(Path("w.rc")));
    ASSERT_TRUE(SaveDocument(false));
    EXPECT_EQ(Read("w.rc"), bytes);
  }
}

// A 7-bit script saved as UTF-8: a narrow escape keeps the character it
// meant in the code page it was read in (936 here), as windres reads a
// UTF-8 script.
TEST_F(ScriptLayout, NarrowEscapesKeepTheirMeaningInAUtf8Save) {
  if (!HaveWindres()) GTEST_SKIP();
  Write("seven.rc", "STRINGTABLE\r\nBEGIN\r\n  1, \"\\xD6\\xD0\"\r\n  2, \"a\\x41\"\r\nEND\r\n");
  const std::string read = Converted("seven.rc", "seven.res");
  EXPECT_NE(read.find("2d4e"), std::string::npos) << read;  // U+4E2D
  GetSettings().encoding = 2;
  ASSERT_TRUE(Open(Path("seven.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  EXPECT_EQ(Compiled("windres", "w.rc", "-c 65001"), read) << Read("w.rc");
  EXPECT_EQ(Converted("w.rc", "back.res"), read);
}

// A code page named by a file the script includes, at any depth or found
// through the include folders, or by the script template, stays in force
// after the #include for the compilers: every save leaves the resources
// after it in the script's own code page, for windres and for Dlgsmith
// reading the written set back.
TEST_F(ScriptLayout, IncludedCodePagesLeaveTheScriptsOwnInForce) {
  if (!HaveWindres()) GTEST_SKIP();
  const std::string french = "LANGUAGE 12, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_HELLO \"Caf\xe9 na\xefve\\xe9\"\r\n"
                             "  IDS_BYE \"\xc0 bient\xf4t\"\r\nEND\r\n";
  struct Layout {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // app.rc first
    bool searched;      // inc/ is an include folder
    const char* tpl;    // the script template, or null for the default
  };
  const std::string japanese = "#include <windows.h>\r\n#pragma code_page(932)\r\nLANGUAGE 17, 1\r\n"
                               "1 MENU\r\nBEGIN\r\n  MENUITEM \"\x95\\\x8e\xa6(&V)\", 200\r\n"
                               "  MENUITEM \"\x8b@\x94\\\x82\xcc\x90\xdd\x92\xe8\", 201\r\nEND\r\n";
  const std::vector<Layout> layouts = {
      {"nested",
       {{"app.rc", "#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(1252)\r\n" + french},
        {"resource.h", "#include \"ids2.h\"\r\n#define IDS_HELLO 1\r\n"},
        {"ids2.h", "#pragma code_page(1253)\r\n#define IDS_BYE 2\r\n"}},
       false, nullptr},
      {"deeper",
       {{"app.rc", "#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(1252)\r\n" + french},
        {"resource.h", "#include \"a.h\"\r\n#define IDS_HELLO 1\r\n"},
        {"a.h", "#define IDS_BYE 2\r\n#include \"b.h\"\r\n"},
        {"b.h", "#ifndef B_H\r\n#define B_H\r\n#pragma code_page(1251)\r\n#endif\r\n"}},
       false, nullptr},
      {"searched",
       {{"app.rc", "#include <windows.h>\r\n#include <shared.h>\r\n#pragma code_page(1252)\r\n" + french},
        {"inc/shared.h", "#pragma code_page(1253)\r\n#define IDS_HELLO 1\r\n#define IDS_BYE 2\r\n"}},
       true, nullptr},
      {"template", {{"app.rc", japanese}}, false,
       "#include <windows.h>\r\n#include \"%RESOURCE_HEADER%\"\r\n#pragma code_page(65001)\r\n\r\n%RESOURCES%"},
      {"template first", {{"app.rc", japanese}}, false,
       "#pragma code_page(1253)\r\n#include <windows.h>\r\n#include \"%RESOURCE_HEADER%\"\r\n\r\n%RESOURCES%"},
  };
  const std::vector<std::u16string> paths = GetSettings().includePaths;
  for (const Layout& layout : layouts) {
    for (int encoding : {0, 2}) {
      const std::string dir = std::string(layout.name == std::string("template first") ? "tf" : layout.name) +
                              (encoding ? "-u8" : "-ansi");
      for (const auto& [file, bytes] : layout.files) {
        const std::u16string full = Path(dir + "/" + file);
        port::CreateFolderPath(full.substr(0, full.rfind(u'/')));
        Write(dir + "/" + file, bytes);
      }
      GetSettings().includePaths = paths;
      if (layout.searched) GetSettings().includePaths.push_back(Path(dir + "/inc"));
      GetSettings().scriptTemplate = layout.tpl ? port::FromUtf8(layout.tpl) : saved_.scriptTemplate;
      const std::string options = std::string("-c 936") + (layout.searched ? " -I " + dir + "/inc" : "");
      const std::string wanted = Compiled("windres", dir + "/app.rc", options);
      ASSERT_NE(wanted, "") << layout.name;
      EXPECT_EQ(Converted(dir + "/app.rc", dir + "/app.res"), wanted) << layout.name;
      ASSERT_TRUE(Open(Path(dir + "/app.rc"))) << layout.name;
      GetDocument().scriptEncoding = encoding;
      ASSERT_TRUE(SaveDocument(false)) << layout.name;
      const std::string written = Read(dir + "/app.rc");
      EXPECT_EQ(Compiled("windres", dir + "/app.rc", options), wanted) << layout.name << " " << encoding << "\n" << written;
      EXPECT_EQ(Converted(dir + "/app.rc", dir + "/back.res"), wanted) << layout.name << " " << encoding << "\n" << written;
    }
  }
}

// A script saved once and then opened and saved in place unchanged keeps
// its bytes, wherever it names its code page: first, or only after its
// #include lines (a header named another one, and the script named none
// before it), in ANSI and UTF-8; windres reads both saves as the script
// the user wrote.
TEST_F(ScriptLayout, ASecondSaveKeepsWhereTheScriptNamesItsCodePage) {
  const std::string gbk = "LANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_A \"\xd6\xd0\xce\xc4\"\r\nEND\r\n";
  const std::string escaped = "LANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_A L\"\\x4E2D\\x6587\"\r\nEND\r\n";
  const std::string utf8 = "LANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_A \"\xe4\xb8\xad\xe6\x96\x87\"\r\nEND\r\n";
  const std::string ids = "#define IDS_A 1\r\n";
  struct Case {
    const char* name;
    std::string script, header;
    int encoding;
    bool namedFirst;  // the saved script names its code page before its #include lines
  };
  const std::string switches = "#pragma code_page(932)\r\n" + ids;
  const std::vector<Case> cases = {
      {"header switches, 7-bit script", "#include <windows.h>\r\n#include \"resource.h\"\r\n" + escaped, switches, 0,
       false},
      {"header switches, UTF-8 script named after it",
       "#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(65001)\r\n" + utf8, switches, 2, false},
      {"header switches, script named after it",
       "#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(936)\r\n" + gbk, switches, 0, false},
      {"header switches, script named first and after it",
       "#pragma code_page(936)\r\n#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(936)\r\n" + gbk,
       switches, 0, true},
      {"plain header, script named after it",
       "#include <windows.h>\r\n#include \"resource.h\"\r\n#pragma code_page(936)\r\n" + gbk, ids, 0, true},
      {"plain header, GBK text named nowhere", "#include <windows.h>\r\n#include \"resource.h\"\r\n" + gbk, ids, 0,
       true},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const std::string dir = "second" + std::to_string(k);
    port::CreateFolderPath(Path(dir + "/w"));
    Write(dir + "/app.rc", c.script);
    Write(dir + "/resource.h", c.header);
    ASSERT_TRUE(Open(Path(dir + "/app.rc"))) << c.name;
    GetDocument().scriptEncoding = c.encoding;
    ASSERT_TRUE(SaveDocumentAs(Path(dir + "/w/app.rc"))) << c.name;
    const std::string first = Read(dir + "/w/app.rc");
    const size_t include = first.find("#include"), pragma = first.find("#pragma code_page(");
    ASSERT_NE(pragma, std::string::npos) << c.name << "\n" << first;
    EXPECT_EQ(pragma < include, c.namedFirst) << c.name << "\n" << first;
    const std::string header = Read(dir + "/w/resource.h");
    ASSERT_TRUE(Open(Path(dir + "/w/app.rc"))) << c.name;
    ASSERT_TRUE(SaveDocument(false)) << c.name;
    EXPECT_EQ(Read(dir + "/w/app.rc"), first) << c.name;
    EXPECT_EQ(Read(dir + "/w/resource.h"), header) << c.name;
    if (!HaveWindres()) continue;
    const std::string wanted = Compiled("windres", dir + "/app.rc", "-c 936");
    ASSERT_NE(wanted, "") << c.name;
    EXPECT_NE(wanted.find("2d4e87650000"), std::string::npos) << c.name << wanted;  // 中文 in the string block
    Write(dir + "/w/first.rc", first);
    EXPECT_EQ(Compiled("windres", dir + "/w/first.rc", "-c 936"), wanted) << c.name;
    EXPECT_EQ(Compiled("windres", dir + "/w/app.rc", "-c 936"), wanted) << c.name;
  }
}

// Line ends as the compilers read them: LF, CR LF and a lone CR each end a
// line, the directive's as the statement's; a backslash before one joins
// the next line, so a "#pragma" there is part of a #define's body.
TEST_F(ScriptLayout, EveryLineEndKindIsALineEnd) {
  if (!HaveWindres()) GTEST_SKIP();
  const std::vector<std::string> lines = {
      "#include <windows.h>", "#define IDS_ONE 1", "#define BODY 1 \\", "#pragma code_page(1253)",
      "#pragma code_page(1252)", "LANGUAGE 9, 1", "1 DIALOGEX 0, 0, 100, 50", "STYLE WS_POPUP | WS_CAPTION",
      "CAPTION \"Caf\xe9 \\xe9\"", "BEGIN", "  LTEXT \"na\xefve\", 10, 5, 5, 50, 8", "END",
      "STRINGTABLE", "BEGIN", "  IDS_ONE \"\xc0 bient\xf4t \\xe0\"", "END"};
  const std::vector<std::pair<const char*, std::vector<const char*>>> kinds = {
      {"lf", {"\n"}}, {"crlf", {"\r\n"}}, {"cr", {"\r"}}, {"mixed", {"\r", "\n", "\r\n"}}};
  for (const auto& [kind, ends] : kinds) {
    std::string script;
    for (size_t i = 0; i < lines.size(); ++i) script += lines[i] + ends[i % ends.size()];
    const std::string name = std::string(kind) + ".rc";
    Write(name, script);
    const std::string wanted = Compiled("windres", name, "-c 936");
    ASSERT_NE(wanted, "") << kind;
    EXPECT_NE(wanted.find("#6 "), std::string::npos) << kind << wanted;  // the string table is read
    EXPECT_EQ(Converted(name, std::string(kind) + ".res"), wanted) << kind;
    ASSERT_TRUE(Open(Path(name)));
    const std::string written = std::string(kind) + "-w.rc";
    ASSERT_TRUE(SaveDocumentAs(Path(written)));
    EXPECT_EQ(Compiled("windres", written, "-c 936"), wanted) << kind << "\n" << Read(written);
    EXPECT_EQ(Converted(written, "back.res"), wanted) << kind;
  }
}

// A narrow escape keeps the character it meant in the code page it was
// read in (the system's for a UTF-16 script) on every change of encoding,
// whether the encoding is chosen as the status bar does or set on the
// document: UTF-16 to UTF-8, and 936 to UTF-16 to UTF-8.
TEST_F(ScriptLayout, NarrowEscapesKeepTheirMeaningOnEveryEncodingChange) {
  std::u16string wide = u"\uFEFF#include <windows.h>\r\nLANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  1, \"\u6587 \\xCE\\xC4\"\r\nEND\r\n";
  std::string utf16;
  for (char16_t ch : wide) utf16 += static_cast<char>(ch & 0xFF), utf16 += static_cast<char>(ch >> 8);
  Write("app16.rc", utf16);
  Write("app936.rc", "#include <windows.h>\r\n#pragma code_page(936)\r\nLANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n"
                     "  1, \"\xce\xc4 \\xCE\\xC4\"\r\nEND\r\n");
  const std::string wanted = Converted("app16.rc", "app16.res");
  EXPECT_NE(wanted.find("8765200087650000"), std::string::npos) << wanted;  // "文 文" in the string block
  EXPECT_EQ(Converted("app936.rc", "app936.res"), wanted);
  for (bool statusBar : {false, true}) {
    auto saveAs = [&](const std::string& from, int encoding, const std::string& to) {
      ASSERT_TRUE(Open(Path(from)));
      if (statusBar) ChooseScriptEncoding(encoding);
      else GetDocument().scriptEncoding = encoding;
      ASSERT_TRUE(SaveDocumentAs(Path(to)));
    };
    saveAs("app16.rc", 2, "u8.rc");
    EXPECT_EQ(Converted("u8.rc", "u8.res"), wanted) << statusBar << "\n" << Read("u8.rc");
    if (HaveWindres()) EXPECT_EQ(Compiled("windres", "u8.rc", "-c 936"), wanted) << statusBar;
    saveAs("app936.rc", 1, "u16.rc");
    saveAs("u16.rc", 2, "u8b.rc");
    EXPECT_EQ(Converted("u8b.rc", "u8b.res"), wanted) << statusBar << "\n" << Read("u8b.rc");
    saveAs("u8b.rc", 0, "ansi.rc");
    EXPECT_EQ(Converted("ansi.rc", "ansi.res"), wanted) << statusBar << "\n" << Read("ansi.rc");
  }
  GetSettings().encoding = saved_.encoding;
}

// A LANGUAGE statement in an included script file (.rc2, .dlg, at any
// depth) stays in force after the #include for windres and llvm-rc: the
// resources after it take that language, and a save writes them so.
TEST_F(ScriptLayout, AnIncludedLanguageStaysInForceAfterTheInclude) {
  if (!HaveWindres()) GTEST_SKIP();
  Write("app.rc",
        "#include <windows.h>\r\nLANGUAGE 9, 1\r\n1 MENU\r\nBEGIN\r\n  MENUITEM \"a\", 1\r\nEND\r\n"
        "#include \"more.rc2\"\r\n2 MENU\r\nBEGIN\r\n  MENUITEM \"b\", 2\r\nEND\r\n"
        "#include \"one.dlg\"\r\nSTRINGTABLE\r\nBEGIN\r\n  1 \"s\"\r\nEND\r\n"
        "#include \"plain.rc2\"\r\n4 MENU\r\nBEGIN\r\n  MENUITEM \"d\", 4\r\nEND\r\n"
        "LANGUAGE 10, 3\r\n5 MENU\r\nBEGIN\r\n  MENUITEM \"e\", 5\r\nEND\r\n");
  Write("more.rc2", "LANGUAGE 7, 1\r\n10 MENU\r\nBEGIN\r\n  MENUITEM \"g\", 10\r\nEND\r\n");
  Write("one.dlg", "LANGUAGE 12, 1\r\n100 DIALOGEX 0, 0, 50, 50\r\nSTYLE WS_POPUP\r\nBEGIN\r\nEND\r\n"
                   "#include \"inner.rc2\"\r\n");
  Write("inner.rc2", "LANGUAGE 0x19, 1\r\n11 MENU\r\nBEGIN\r\n  MENUITEM \"r\", 11\r\nEND\r\n");
  Write("plain.rc2", "3 MENU\r\nBEGIN\r\n  MENUITEM \"c\", 3\r\nEND\r\n");
  const std::string wanted = Compiled("windres", "app.rc", "-c 936");
  ASSERT_NE(wanted, "");
  EXPECT_EQ(Compiled("llvm-rc", "app.rc", ""), wanted);
  EXPECT_EQ(Converted("app.rc", "app.res"), wanted);
  for (bool dlgFiles : {false, true}) {
    GetSettings().Set(kOptGenerateDlgFiles, dlgFiles);
    ASSERT_TRUE(Open(Path("app.rc")));
    ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
    EXPECT_EQ(Compiled("windres", "w.rc", "-c 936"), wanted) << dlgFiles << "\n" << Read("w.rc");
    EXPECT_EQ(Converted("w.rc", "back.res"), wanted) << dlgFiles;
  }
}

// The resources of an included script file that stand before its own first
// LANGUAGE statement take the language in force at its #include (the
// including file's, or the one an earlier include left), at any depth and
// also through a C header that includes a script; strings of one block
// from both files make one table. Read so, and every save writes them so.
TEST_F(ScriptLayout, IncludedResourcesBeforeTheirOwnLanguageTakeTheIncludingOne) {
  if (!HaveWindres() || !dlgtest::HaveTool("llvm-rc")) GTEST_SKIP();
  auto menu = [](int id) {
    const std::string n = std::to_string(id);
    return n + " MENU\r\nBEGIN\r\n  MENUITEM \"m" + n + "\", " + n + "\r\nEND\r\n";
  };
  Write("app.rc", "#include <windows.h>\r\nLANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  10 \"main\"\r\nEND\r\n"
                  "#include \"first.rc2\"\r\n" + menu(4) +
                  "LANGUAGE 0x19, 1\r\n#include \"one.dlg\"\r\n" + menu(6) +
                  "LANGUAGE 7, 1\r\n#include \"plain.rc2\"\r\nLANGUAGE 9, 1\r\n#include \"plain2.rc2\"\r\n"
                  "LANGUAGE 0x10, 1\r\n#include \"ids.h\"\r\n" + menu(9));
  Write("first.rc2", "STRINGTABLE\r\nBEGIN\r\n  1 \"before\"\r\nEND\r\n" + menu(2) + "LANGUAGE 12, 1\r\n" + menu(3));
  Write("one.dlg", "#include \"inner.rc2\"\r\n100 DIALOGEX 0, 0, 50, 50\r\nSTYLE WS_POPUP\r\nBEGIN\r\nEND\r\n"
                   "LANGUAGE 0x15, 1\r\n101 DIALOGEX 0, 0, 60, 60\r\nSTYLE WS_POPUP\r\nBEGIN\r\nEND\r\n");
  Write("inner.rc2", menu(5));
  Write("plain.rc2", menu(7));
  Write("plain2.rc2", menu(8));
  Write("ids.h", "#define IDS_X 5\r\n#include \"deep.rc2\"\r\n");
  Write("deep.rc2", menu(10) + "LANGUAGE 0x0E, 1\r\n");
  const std::string wanted = Compiled("windres", "app.rc", "-c 936");
  ASSERT_NE(wanted, "");
  ASSERT_EQ(Compiled("llvm-rc", "app.rc", ""), wanted);
  EXPECT_EQ(Converted("app.rc", "app.res"), wanted);
  // (.dlg files, encoding): the compilers here read no UTF-16 script.
  for (const auto& [dlgFiles, encoding] : std::vector<std::pair<bool, int>>{{false, 0}, {true, 0}, {true, 2}, {false, 1}}) {
    GetSettings().Set(kOptGenerateDlgFiles, dlgFiles);
    GetSettings().encoding = encoding;
    ASSERT_TRUE(Open(Path("app.rc")));
    ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
    const std::string how = std::to_string(dlgFiles) + " " + std::to_string(encoding);
    EXPECT_EQ(Converted("w.rc", "back.res"), wanted) << how << "\n" << Read("w.rc");
    if (encoding == 1) continue;
    EXPECT_EQ(Compiled("windres", "w.rc", encoding == 2 ? "-c 65001" : "-c 936"), wanted) << how << "\n" << Read("w.rc");
    if (dlgFiles && encoding == 0) EXPECT_EQ(Compiled("llvm-rc", "w.rc", ""), wanted) << how;
  }
  GetSettings().encoding = saved_.encoding;
}

// Sections whose code page needs care in an ANSI save, after a section
// of another: 1258 text (its converter holds a letter until the tone mark
// after it, or the end, comes) reads whole and saves; a quoted name whose
// 950 character ends in a backslash byte before an escape letter ("許x")
// goes out as octal escapes of its bytes, which windres reads as the name.
TEST_F(ScriptLayout, SectionsThatNeedCareSaveInAnsi) {
  struct Case {
    const char* name;
    std::string script;
    std::string wantedHex;  // what the .res listing holds (a text as UTF-16 LE in hex, a name as UTF-8)
    bool windres;           // windres reads the code page as Dlgsmith does
  };
  const std::string head = "#include <windows.h>\r\n#pragma code_page(1252)\r\nLANGUAGE 9, 1\r\n"
                           "STRINGTABLE\r\nBEGIN\r\n  1 \"Caf\xe9\"\r\nEND\r\n";
  const std::vector<Case> cases = {
      {"1258",
       head + "#pragma code_page(1258)\r\nLANGUAGE 0x2A, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  2 \"Ti\xea\xecng Vi\xea\xf2t\"\r\n"
              "  3 \"C\xe0 ph\xea\"\r\nEND\r\n1 MENU\r\nBEGIN\r\n  MENUITEM \"Ph\xea\", 1\r\nEND\r\n",
       "56006900c71e7400", false},  // Việt
      {"950 name", head + "#pragma code_page(950)\r\nLANGUAGE 4, 1\r\n\"\xb3\\x\" MENU\r\nBEGIN\r\n  MENUITEM \"m\", 1\r\nEND\r\n",
       "#4 \xe8\xa8\xb1X ", true},  // the menu named 許X
  };
  for (const Case& c : cases) {
    Write("in.rc", c.script);
    const std::string read = Converted("in.rc", "in.res");
    EXPECT_NE(read.find(c.wantedHex), std::string::npos) << c.name << "\n" << read;
    ASSERT_TRUE(Open(Path("in.rc")));
    EXPECT_TRUE(SaveDocumentAs(Path("w.rc"))) << c.name;
    EXPECT_EQ(Converted("w.rc", "back.res"), read) << c.name << "\n" << Read("w.rc");
    if (c.windres && HaveWindres()) EXPECT_EQ(Compiled("windres", "w.rc", "-c 936"), read) << c.name << "\n" << Read("w.rc");
  }
}

// Names and types written in forms the compilers read back as the same:
// line breaks and backslashes as escapes, keywords, characters above 7Fh
// and string types spelt like a numbered type's word in quotes.
TEST_F(ScriptLayout, NamesAndTypesReadBackAsTheyWere) {
  if (!HaveWindres()) GTEST_SKIP();
  Write("names.res", ResFile({{u"#10", u"A\nB", u"1"},
                              {u"#10", u"X\\Y", u"2"},
                              {u"#10", u"BEGIN", u"3"},
                              {u"#10", u"DIALOG", u"4"},
                              {u"#10", u"\u4E2D\u6587", u"5"},
                              {u"#10", u"\u00C9", u"6"},
                              {u"#10", u"IDC_STATIC", u"7"},
                              {u"#10", u"#65535", u"8"},
                              {u"ICON", u"#1", u"9"},
                              {u"BITMAP", u"#1", u"10"},
                              {u"HTML", u"#2", u"11"},
                              {u"FONT", u"#3", u"12"},
                              {u"RCDATA", u"#4", u"13"},
                              {u"X\\T", u"#5", u"14"}}));
  const std::string read = Converted("names.res", "names2.res");
  EXPECT_EQ(read, Entries("names.res"));  // the string name IDC_STATIC beside 65535 stays apart
  GetSettings().encoding = 2;
  ASSERT_TRUE(Open(Path("names.res")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  EXPECT_EQ(Compiled("windres", "w.rc", "-c 65001"), read) << Read("w.rc");
  EXPECT_EQ(Converted("w.rc", "back.res"), read);
}

// Every word the compilers take as a keyword wherever it stands, used as a
// string name and as a string type: the script names it in quotes, and
// windres reads each back as the string it was (llvm-rc takes no name or
// type in quotes at all).
TEST_F(ScriptLayout, NamesAndTypesSpeltLikeKeywordsReadBack) {
  if (!HaveWindres()) GTEST_SKIP();
  static const char16_t* const kWords[] = {
      u"ACCELERATORS", u"ALT", u"ANICURSOR", u"ANIICON", u"ASCII", u"AUTO3STATE", u"AUTOCHECKBOX",
      u"AUTORADIOBUTTON", u"BEDIT", u"BEGIN", u"BITMAP", u"BLOCK", u"BUTTON", u"CAPTION", u"CHARACTERISTICS",
      u"CHECKBOX", u"CHECKED", u"CLASS", u"COMBOBOX", u"CONTROL", u"CTEXT", u"CURSOR", u"DEFPUSHBUTTON",
      u"DIALOG", u"DIALOGEX", u"DISCARDABLE", u"DLGINCLUDE", u"DLGINIT", u"EDITTEXT", u"END", u"EXSTYLE",
      u"FILEFLAGS", u"FILEFLAGSMASK", u"FILEOS", u"FILESUBTYPE", u"FILETYPE", u"FILEVERSION", u"FIXED",
      u"FONT", u"FONTDIR", u"GRAYED", u"GROUPBOX", u"HEDIT", u"HELP", u"HTML", u"ICON", u"IEDIT", u"IMPURE",
      u"INACTIVE", u"LANGUAGE", u"LISTBOX", u"LOADONCALL", u"LTEXT", u"MANIFEST", u"MENU", u"MENUBARBREAK",
      u"MENUBREAK", u"MENUEX", u"MENUITEM", u"MESSAGETABLE", u"MOVEABLE", u"NOINVERT", u"NOT", u"PLUGPLAY",
      u"POPUP", u"PRELOAD", u"PRODUCTVERSION", u"PURE", u"PUSHBOX", u"PUSHBUTTON", u"RADIOBUTTON", u"RCDATA",
      u"RT_MANIFEST", u"RTEXT", u"SCROLLBAR", u"SEPARATOR", u"SHIFT", u"STATE3", u"STRINGTABLE", u"STYLE",
      u"TOOLBAR", u"USERBUTTON", u"VALUE", u"VERSION", u"VERSIONINFO", u"VIRTKEY", u"VXD"};
  std::vector<std::vector<std::u16string>> entries;
  uint32_t n = 0;
  for (const char16_t* word : kWords) {
    entries.push_back({u"#10", word, port::FromUtf8(std::to_string(++n))});
    entries.push_back({word, u"#" + port::FromUtf8(std::to_string(n)), port::FromUtf8(std::to_string(1000 + n))});
  }
  Write("words.res", ResFile(entries));
  const std::string read = Converted("words.res", "words2.res");
  EXPECT_EQ(read, Entries("words.res"));
  ASSERT_TRUE(Open(Path("words.res")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  EXPECT_EQ(Compiled("windres", "w.rc", ""), read) << Read("w.rc");
  EXPECT_EQ(Converted("w.rc", "back.res"), read);
}

// Escapes in a dialog's CLASS and FONT face, a CONTROL's class and a
// version key are read as the compilers read them in captions.
TEST_F(ScriptLayout, EscapesInClassesFacesAndKeys) {
  if (!dlgtest::HaveTool("llvm-rc")) GTEST_SKIP();
  Write("esc.rc",
        "1 DIALOGEX 0, 0, 100, 50\r\nSTYLE 0x80C80040\r\nCAPTION \"cap\\\\tion\\tx\"\r\nCLASS \"a\\\\b\\tc\"\r\n"
        "FONT 8, \"Face\\\\x\\tF\"\r\nBEGIN\r\n  CONTROL \"t\\\\x\", 1, \"my\\\\ctl\\tz\", 0x50000000, 0, 0, 5, 5\r\nEND\r\n"
        "1 VERSIONINFO\r\nBEGIN\r\n  BLOCK \"StringFileInfo\"\r\n  BEGIN\r\n    BLOCK \"040904B0\"\r\n    BEGIN\r\n"
        "      VALUE \"Key\\\\One\\tTwo\", \"v\"\r\n    END\r\n  END\r\nEND\r\n");
  const std::string wanted = Compiled("llvm-rc", "esc.rc", "");
  ASSERT_NE(wanted, "");
  // The dialog as llvm-rc compiles it (the version block is laid out
  // Dlgsmith's own way).
  auto dialog = [](const reslist::Entry& e) { return e.type == "#5"; };
  Converted("esc.rc", "esc.res");
  EXPECT_EQ(Entries("esc.res", dialog), Entries("esc.rc.llvm-rc.res", dialog));
  // The version key holds one backslash and a TAB.
  EXPECT_NE(Read("esc.res").find(std::string("K\0e\0y\0\\\0O\0n\0e\0\t\0T", 17)), std::string::npos);
  ASSERT_TRUE(Open(Path("esc.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  EXPECT_EQ(Converted("w.rc", "back.res"), Entries("esc.res"));
}

// A string name spelt like a macro of the script is its own resource: the
// macro keeps its number for the items and controls that use it.
TEST_F(ScriptLayout, StringNameSpeltLikeAMacroLeavesItsNumberAlone) {
  if (!HaveWindres()) GTEST_SKIP();
  Write("macro.rc",
        "#include <windows.h>\r\n#define IDC_GO 1001\r\n#define IDD_X 7\r\n\"IDC_GO\" MENU\r\nBEGIN\r\n  MENUITEM \"Go\", IDC_GO\r\n"
        "END\r\nLANGUAGE 9, 1\r\n\"IDD_X\" MENU\r\nBEGIN\r\n  MENUITEM \"X\", IDD_X\r\nEND\r\nLANGUAGE 9, 1\r\nIDD_X MENU\r\n"
        "BEGIN\r\n  MENUITEM \"Y\", IDC_GO\r\nEND\r\n");
  const std::string wanted = Compiled("windres", "macro.rc", "");
  ASSERT_NE(wanted, "");
  EXPECT_EQ(Converted("macro.rc", "macro.res"), wanted);
  ASSERT_TRUE(Open(Path("macro.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  EXPECT_EQ(Compiled("windres", "w.rc", ""), wanted) << Read("w.rc");
  EXPECT_NE(Read("resource.h").find("IDC_GO"), std::string::npos);
}

// .dlg files: names kept apart as Windows compares file names, device and
// overlong names left in the script, and a 7-bit script's .dlg file that
// holds other characters named in a pragma, as the script would be.
TEST_F(ScriptLayout, DlgFilesFollowTheScriptsRules) {
  if (!HaveWindres()) GTEST_SKIP();
  std::string script = "#include <windows.h>\r\n#pragma code_page(65001)\r\n";
  const std::vector<std::string> names = {"\xC3\x9C" "ber", "\xC3\xBC" "ber", "\xC3\x89", "\xC3\xA9",
                                          "\xD0\x94\xD0\x98\xD0\x90\xD0\x9B\xD0\x9E\xD0\x93",
                                          "\xD0\xB4\xD0\xB8\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xB3", "CONIN$", "CONOUT$",
                                          std::string(300, 'L')};
  for (const std::string& name : names)
    script += "LANGUAGE 9, 1\r\n\"" + name +
              "\" DIALOGEX 0, 0, 50, 20\r\nSTYLE DS_SETFONT | WS_POPUP\r\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\r\n"
              "BEGIN\r\n  PUSHBUTTON \"\xE4\xB9\x97\", 1, 2, 2, 20, 10\r\nEND\r\n";
  Write("dlgs.rc", script);
  const std::string read = Converted("dlgs.rc", "dlgs.res");
  GetSettings().Set(kOptGenerateDlgFiles, true);
  ASSERT_TRUE(Open(Path("dlgs.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path("w.rc")));
  std::vector<port::FolderEntry> files;
  ASSERT_TRUE(port::ListFolder(folder_, files));
  std::set<std::u16string> keys;
  int dlg = 0;
  for (const auto& f : files) {
    if (f.name.size() < 4 || f.name.substr(f.name.size() - 4) != u".dlg") continue;
    ++dlg;
    EXPECT_TRUE(keys.insert(FileNameKey(f.name)).second) << port::ToUtf8(f.name);
    EXPECT_LE(f.name.size(), 255u);
    EXPECT_EQ(f.name.find(u"CON"), std::u16string::npos);
  }
  EXPECT_EQ(dlg, 6);  // the device and overlong names stay in the script
  EXPECT_EQ(Compiled("windres", "w.rc", "-c 65001"), Compiled("windres", "dlgs.rc", "-c 65001"));
  EXPECT_EQ(Converted("w.rc", "back.res"), read);
  // A script whose only text beyond 7 bits is in a dialog that goes to a
  // .dlg file: the .dlg file names its code page, as the script would, and
  // windres reads it without being told.
  Write("seven.rc", "#include <windows.h>\r\n1 DIALOGEX 0, 0, 50, 20\r\nSTYLE DS_SETFONT | WS_POPUP\r\n"
                    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\n  PUSHBUTTON \"A\xE4\xB9\x97" "B\", 1, 2, 2, 20, 10\r\nEND\r\n");
  const std::string seven = Converted("seven.rc", "seven.res");
  ASSERT_TRUE(Open(Path("seven.rc")));
  ASSERT_TRUE(SaveDocumentAs(Path("s.rc")));
  const std::string dlgFile = Read("1.dlg");
  EXPECT_NE(dlgFile.find("#pragma code_page(65001)"), std::string::npos) << dlgFile;
  EXPECT_EQ(Compiled("windres", "s.rc", ""), Compiled("windres", "seven.rc", "-c 65001"));
  EXPECT_EQ(Converted("s.rc", "s.res"), seven);
}

// The save checks each resource's text once and puts the script's text for
// its checks together from those texts: what it checks is what a script
// written by itself holds.
TEST_F(ScriptLayout, TheCheckedTextIsTheWrittenText) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    for (bool dlgFiles : {false, true}) {
      GetSettings().Set(kOptGenerateDlgFiles, dlgFiles);
      Write("g.res", domaingen::Generate(seed, {}).res);
      ASSERT_TRUE(Open(Path("g.res")));
      std::vector<std::u16string> texts;
      for (auto& r : GetDocument().resources) {
        TextBuffer one;
        WriteRcText(*r, one);
        texts.push_back(one.ToString());
      }
      TextBuffer whole, joined;
      WriteRcScript(whole, true);
      WriteRcScript(joined, true, &texts);
      EXPECT_EQ(whole.ToString(), joined.ToString()) << seed;
    }
  }
}

}  // namespace
