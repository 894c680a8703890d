// Resource scripts end to end: the project's scripts in scripts/ (and the
// fixtures app.rc and dialogs.rc) compiled by dlgsmith, llvm-rc and windres
// give the same entries (after the differences Dlgsmith's writers make by
// design); the .res links; a script written back compiles to the same
// entries; errors exit 1 with the file and line and no output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dialog_lister.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;
using dlgtest::U;

const std::string kScripts = std::string(DLG_FIXTURES) + "/../scripts";

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Entries as text: data padded to a DWORD (compilers leave menus and string
// blocks unpadded), dialogs described after the writer's known differences.
// The ids of icon and cursor images are each compiler's own choice: they
// are compared renumbered in the order of their groups. windres takes a
// cursor's bit count from its file's directory: cursors are compared with
// llvm-rc only (upperDialogs, the windres form, leaves them out).
std::string Entries(const std::string& path, bool upperDialogs = false) {
  std::vector<reslist::Entry> entries;
  std::string why;
  EXPECT_TRUE(reslist::List(ReadAll(path), entries, why)) << path << ": " << why;
  reslist::RenumberImages(entries);
  std::vector<std::string> lines;
  for (reslist::Entry& e : entries) {
    if (upperDialogs && (e.type == "#1" || e.type == "#12")) continue;
    // windres's dialogs differ from both (ICON controls sized 1 x 1, WS_GROUP
    // dropped from text controls given a style, WS_TABSTOP added to
    // automatic radio buttons): dialogs are compared with llvm-rc only.
    if (upperDialogs && e.type == "#5") continue;
    // windres makes "^Q" a virtual key with Ctrl; llvm-rc and Dlgsmith the
    // control character: accelerators are compared with llvm-rc only.
    if (upperDialogs && e.type == "#9") continue;
    while (e.data.size() % 4) e.data.push_back(0);
    std::vector<reslist::Entry> one = {e};
    std::string head = reslist::Normalised(one, false);
    while (!head.empty() && head.back() == '\n') head.pop_back();
    std::string text;
    if (e.type == "#5" && dlglist::Describe(e.data, true, text)) {
      // The writer always writes a font block: sizes differ by design.
      head = head.substr(0, head.rfind(' '));
      // windres writes class names in capitals.
      if (upperDialogs)
        for (char& ch : text) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
      size_t at = 0;
      std::string line;
      while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(head + " | " + text.substr(at, end - at));
        at = end + 1;
      }
      continue;
    }
    static const char* hex = "0123456789abcdef";
    std::string data;
    for (unsigned char ch : e.data) {
      data += hex[ch >> 4];
      data += hex[ch & 15];
    }
    lines.push_back(head + " " + data);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Lines of a that b lacks and the other way round, for a readable failure.
std::string Difference(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
      size_t end = s.find('\n', start);
      if (end == std::string::npos) end = s.size();
      out.push_back(s.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  std::vector<std::string> la = lines(a), lb = lines(b);
  std::string out;
  for (const auto& l : la)
    if (std::find(lb.begin(), lb.end(), l) == lb.end()) out += "- " + l.substr(0, 300) + "\n";
  for (const auto& l : lb)
    if (std::find(la.begin(), la.end(), l) == la.end()) out += "+ " + l.substr(0, 300) + "\n";
  return out;
}

class ScriptConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
    dir_ = port::NativePath(port::FullPath(u"script_e2e"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_));
    RunTool("/bin/sh", {"-c", "cp -r '" + kScripts + "'/. '" + std::string(DLG_FIXTURES) + "'/. '" + dir_ + "'/"}, out);
  }
  int Dlgsmith(const std::string& in, const std::string& out, std::string& messages) {
    return RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages);
  }
  // Compiles one script three ways and compares.
  void Check(const std::string& name, const std::vector<std::string>& rcOptions = {}, bool withLlvmRc = true,
             bool backThroughLlvmRc = true) {
    SCOPED_TRACE(name);
    std::string rc = dir_ + "/" + name + ".rc", messages, out;
    ASSERT_EQ(Dlgsmith(rc, dir_ + "/" + name + ".t.res", messages), 0) << messages;
    std::vector<std::string> args = {"-I", "/usr/share/mingw-w64/include"};
    args.insert(args.end(), rcOptions.begin(), rcOptions.end());
    args.insert(args.end(), {"-fo", dir_ + "/" + name + ".l.res", "--", rc});
    std::string ours = Entries(dir_ + "/" + name + ".t.res");
    if (withLlvmRc) {
      ASSERT_EQ(RunTool("llvm-rc", args, out), 0) << out;
      std::string theirs = Entries(dir_ + "/" + name + ".l.res");
      EXPECT_EQ(ours, theirs) << "dlgsmith against llvm-rc:\n" << Difference(ours, theirs);
    }
    if (HaveTool("i686-w64-mingw32-windres")) {
      std::vector<std::string> w = {"-I", "/usr/share/mingw-w64/include", "-i", rc, "-O", "res",
                                    "-o", dir_ + "/" + name + ".w.res"};
      for (const std::string& o : rcOptions)
        if (o.rfind("-c", 0) == 0) w.insert(w.begin(), "--codepage=" + o.substr(2));
      if (RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && i686-w64-mingw32-windres " + Join(w) + " 2>&1"}, out) == 0) {
        std::string windres = Entries(dir_ + "/" + name + ".w.res", true);
        std::string upper = Entries(dir_ + "/" + name + ".t.res", true);
        EXPECT_EQ(upper, windres) << "dlgsmith against windres:\n" << Difference(upper, windres);
      } else {
        ADD_FAILURE() << "windres: " << out;
      }
    }
    if (HaveTool("lld-link")) {
      EXPECT_EQ(RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && lld-link /dll /noentry /machine:x86 /out:" + name +
                                               ".dll " + name + ".t.res 2>&1"},
                        out),
                0)
          << out;
    }
    // Written back as a script, compiled again: the same entries.
    std::string sub = dir_ + "/" + name + "_back";
    port::CreateFolderPath(U(sub));
    ASSERT_EQ(Dlgsmith(dir_ + "/" + name + ".t.res", sub + "/out.rc", messages), 0) << messages;
    // The script comes back through Dlgsmith when llvm-rc cannot read it
    // (MENUEX; scripts written in the system code page 936).
    if (withLlvmRc && backThroughLlvmRc)
      ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + sub + "' && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- out.rc 2>&1"}, out), 0)
          << out << ReadAll(sub + "/out.rc");
    else
      ASSERT_EQ(Dlgsmith(sub + "/out.rc", sub + "/back.res", messages), 0) << messages << ReadAll(sub + "/out.rc");
    std::string back = Entries(sub + "/back.res");
    EXPECT_EQ(ours, back) << "through the script:\n" << Difference(ours, back);

    // The script read and written again as a script, with its header.
    std::string again = dir_ + "/" + name + "_again";
    port::CreateFolderPath(U(again));
    ASSERT_EQ(Dlgsmith(rc, again + "/out.rc", messages), 0) << messages;
    std::string header = ReadAll(again + "/resource.h");
    EXPECT_NE(header.find("#define "), std::string::npos) << header;
    if (withLlvmRc && backThroughLlvmRc)
      ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + again + "' && llvm-rc -I /usr/share/mingw-w64/include -fo again.res -- out.rc 2>&1"}, out), 0)
          << out << ReadAll(again + "/out.rc");
    else
      ASSERT_EQ(Dlgsmith(again + "/out.rc", again + "/again.res", messages), 0) << messages << ReadAll(again + "/out.rc");
    std::string twice = Entries(again + "/again.res");
    EXPECT_EQ(ours, twice) << "script to script:\n" << Difference(ours, twice) << ReadAll(again + "/out.rc");
  }
  static std::string Join(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "'" + a + "' ";
    return s;
  }
  std::string dir_;
};

TEST_F(ScriptConversion, StatementCorpus) { Check("kinds"); }

// llvm-rc reads no MENUEX: windres is the oracle.
TEST_F(ScriptConversion, ExtendedMenus) { Check("menuex", {}, false); }

// A UTF-8 script (the compilers are told its code page) and its UTF-16 and
// GBK copies give one .res.
TEST_F(ScriptConversion, EncodingsGiveOneResult) {
  Check("utf8", {"-c65001"}, true, false);
  std::string out, messages;
  ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && iconv -f UTF-8 -t UTF-16 utf8.rc > utf16.rc && "
                                      "iconv -f UTF-8 -t GBK utf8.rc > gbk.rc 2>&1"}, out), 0)
      << out;
  std::string reference = ReadAll(dir_ + "/utf8.t.res");
  for (const char* copy : {"utf16", "gbk"}) {
    ASSERT_EQ(Dlgsmith(dir_ + "/" + copy + ".rc", dir_ + "/" + copy + ".res", messages), 0) << messages;
    EXPECT_EQ(reference, ReadAll(dir_ + "/" + copy + ".res")) << copy;
  }
  EXPECT_NE(Entries(dir_ + "/utf8.t.res").find("\\u8bbe\\u7f6e"), std::string::npos);  // the caption
}

TEST_F(ScriptConversion, SyntaxErrorNamesFileAndLine) {
  std::string messages;
  EXPECT_EQ(Dlgsmith(dir_ + "/broken.rc", dir_ + "/broken.res", messages), 1);
  EXPECT_NE(messages.find("Error in file"), std::string::npos) << messages;
  EXPECT_NE(messages.find("broken.rc"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Line 12: Unknown DIALOG statement"), std::string::npos) << messages;
  EXPECT_FALSE(port::FileExists(U(dir_ + "/broken.res")));
  // A missing input is an error and is not created.
  EXPECT_EQ(Dlgsmith(dir_ + "/absent.rc", dir_ + "/absent.res", messages), 1);
  EXPECT_FALSE(port::FileExists(U(dir_ + "/absent.rc")));
  EXPECT_FALSE(port::FileExists(U(dir_ + "/absent.res")));
}

// Includes that cannot be read end the conversion: a missing .dlg file,
// a file that includes itself, a resource file that is not there.
TEST_F(ScriptConversion, MissingAndLoopingIncludesFail) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"#include \"nowhere.dlg\"\n", "nowhere.dlg could not be found in any include path."},
      {"#include <nowhere.h>\n", "nowhere.h could not be found"},
      {"#include \"self.rc\"\n", "includes itself"},
      {"1 ICON \"missing.ico\"\n", "Cannot open file missing.ico"},
      {"1 ICON \"app.bmp\"\n", "app.bmp is not a valid icon file."},
      {"1 RCDATA BEGIN 1 END\n", "Data blocks are not supported"},
      {"#define A B\n#define B A\n1 DIALOG 0,0,A,1\nBEGIN\nEND\n", "recursive macro"},
  };
  for (const Case& c : cases) {
    port::WriteWholeFile(U(dir_ + "/self.rc"), c.script);
    std::string messages;
    EXPECT_EQ(Dlgsmith(dir_ + "/self.rc", dir_ + "/self.res", messages), 1) << c.script;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.script << messages;
    EXPECT_FALSE(port::FileExists(U(dir_ + "/self.res")));
  }
}

// A U+0000 inside a text a template ends with U+0000 would cut it or break
// the template: the script is refused, nothing is written.
TEST_F(ScriptConversion, TextsWithZeroAreRefused) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "1 DIALOGEX 0, 0, 50, 20\nCAPTION \"a\0b\"\nBEGIN\nEND\n"s,
      "1 DIALOG 0, 0, 50, 20\nBEGIN\n PUSHBUTTON \"x\0y\", 7, 1, 1, 20, 10\nEND\n"s,
      "1 DIALOG 0, 0, 50, 20\nBEGIN\n LTEXT \"x\\0y\", 7, 1, 1, 20, 10\nEND\n"s,
      "1 MENUEX\nBEGIN\n POPUP \"a\0b\", 5\n BEGIN\n  MENUITEM \"c\", 6\n END\nEND\n"s,
      "1 MENU\nBEGIN\n MENUITEM \"c\\x0\", 6\nEND\n"s,
      // A version key or value: a raw U+0000 anywhere, an escaped one in a
      // key or with other characters after it.
      "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"Comments\", \"a\0b\"\n  END\n END\nEND\n"s,
      "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"Co\0x\", \"c\"\n  END\n END\nEND\n"s,
      "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"Comments\", \"c\0\"\n  END\n END\nEND\n"s,
      "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"Comments\", \"a\\0b\"\n  END\n END\nEND\n"s,
      "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"Co\\0\", \"c\"\n  END\n END\nEND\n"s,
  };
  for (const std::string& script : cases) {
    port::WriteWholeFile(U(dir_ + "/zero.rc"), script);
    std::string messages;
    EXPECT_EQ(Dlgsmith(dir_ + "/zero.rc", dir_ + "/zero.res", messages), 1) << script;
    EXPECT_NE(messages.find("holds the character U+0000"), std::string::npos) << messages;
    EXPECT_FALSE(port::FileExists(U(dir_ + "/zero.res")));
  }
  // In a string table, where texts are counted, it is kept.
  port::WriteWholeFile(U(dir_ + "/zero.rc"), "STRINGTABLE\nBEGIN\n 1, \"a\\0b\"\nEND\n");
  std::string messages;
  EXPECT_EQ(Dlgsmith(dir_ + "/zero.rc", dir_ + "/zero.res", messages), 0) << messages;
}

// Escaped U+0000 characters that end a version value ("1.0.0.1\0", as
// scripts write it) are part of the value: they go into the .res and come
// back from it, to a .res and through a written script, unchanged.
TEST_F(ScriptConversion, VersionValuesKeepTheirTrailingZeros) {
  port::WriteWholeFile(U(dir_ + "/nul.rc"),
                       "1 VERSIONINFO\nFILEVERSION 1,0,0,1\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n"
                       "  BLOCK \"040904b0\"\n  BEGIN\n   VALUE \"FileVersion\", \"1.0.0.1\\0\"\n"
                       "   VALUE \"Comments\", \"x\\0\\000\"\n   VALUE \"ProductName\", \"P\"\n  END\n END\nEND\n");
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/nul.rc", dir_ + "/nul.res", messages), 0) << messages;
  std::string first = ReadAll(dir_ + "/nul.res");
  // "1.0.0.1", its escaped zero and the terminator: nine characters.
  const std::string fileVersion = std::string("\x09\x00\x01\x00", 4);
  EXPECT_NE(first.find(fileVersion), std::string::npos);
  ASSERT_EQ(Dlgsmith(dir_ + "/nul.res", dir_ + "/again.res", messages), 0) << messages;
  EXPECT_EQ(ReadAll(dir_ + "/again.res"), first);
  port::CreateFolderPath(U(dir_ + "/nul_script"));
  ASSERT_EQ(Dlgsmith(dir_ + "/nul.res", dir_ + "/nul_script/nul.rc", messages), 0) << messages;
  std::string script = ReadAll(dir_ + "/nul_script/nul.rc");
  EXPECT_NE(script.find("\"1.0.0.1\\0\""), std::string::npos) << script;
  EXPECT_NE(script.find("\"x\\0\\0\""), std::string::npos) << script;
  ASSERT_EQ(Dlgsmith(dir_ + "/nul_script/nul.rc", dir_ + "/back.res", messages), 0) << messages;
  EXPECT_EQ(ReadAll(dir_ + "/back.res"), first);
}

// Scripts that write texts L"..." and name their code page: the script
// Dlgsmith writes back compiles, with llvm-rc and with windres, to what the
// original compiles to. A numeric escape means a character in a wide string
// and a byte of the named code page in a narrow one, so the L and the
// code page stay as the script wrote them.
TEST_F(ScriptConversion, WrittenScriptsKeepWideStringsAndCodePages) {
  struct Case {
    const char* name;
    std::string text;
    const char* llvmRcOption;  // null: llvm-rc refuses the original (it ignores code_page)
    std::vector<std::string> windresOptions;
  };
  const Case cases[] = {
      {"wide_escapes",
       "#include <windows.h>\nLANGUAGE 9, 1\n1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n"
       "    BLOCK \"040904B0\"\n    BEGIN\n      VALUE \"Comments\", L\"\\x263A \" L\"joined\"\n"
       "      VALUE \"LegalCopyright\", L\"\\251 Example Corp.\"\n    END\n  END\n"
       "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n"
       "STRINGTABLE\nBEGIN\n  1, L\"\\251 Example Corp.\"\n  2, L\"\\x263A smile\"\n  3, \"plain\"\nEND\n"
       "100 DIALOGEX 0, 0, 100, 50\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\nCAPTION L\"\\251 About\"\nFONT 8, \"MS Shell Dlg\"\nBEGIN\n"
       "  LTEXT L\"\\x263A\", 5, 1, 1, 40, 8\n  CONTROL L\"\\251\", 6, \"Button\", 0x50010000, 1, 10, 40, 14\n"
       "  PUSHBUTTON \"OK\", 1, 1, 30, 40, 14\nEND\n"
       "200 MENU\nBEGIN\n  POPUP L\"\\251 File\"\n  BEGIN\n    MENUITEM L\"\\x263A Open\\tCtrl+O\", 201\n  END\nEND\n",
       "/C 65001", {"", "-c 65001"}},
      {"codepage_1252",
       "#pragma code_page(1252)\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n  1, \"Copyright \\251 Example Corp.\"\n"
       "  2, \"ASCII only\"\nEND\n200 MENU\nBEGIN\n  MENUITEM \"\\251 Item\", 201\nEND\n",
       nullptr, {"", "-c 65001"}},
      {"utf8_wide",
       "#pragma code_page(65001)\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n  1, \"Caf\xC3\xA9 \xE2\x98\x83\"\n"
       "  2, L\"\\x263A \\251\"\nEND\n",
       "/C 65001", {"-c 65001"}},
  };
  const std::string include = "/usr/share/mingw-w64/include";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string original = dir_ + "/" + c.name + ".rc", folder = dir_ + "/" + c.name + "_out", messages, out;
    port::WriteWholeFile(U(original), c.text);
    port::CreateFolderPath(U(folder));
    ASSERT_EQ(Dlgsmith(original, folder + "/" + c.name + ".rc", messages), 0) << messages;
    std::string written = folder + "/" + c.name + ".rc";
    auto llvmRc = [&](const std::string& rc, const std::string& res) {
      return RunTool("/bin/sh", {"-c", "llvm-rc " + std::string(c.llvmRcOption) + " -I " + include + " -fo '" + res +
                                           "' -- '" + rc + "' 2>&1"},
                     out);
    };
    if (c.llvmRcOption) {
      ASSERT_EQ(llvmRc(original, original + ".l.res"), 0) << out;
      ASSERT_EQ(llvmRc(written, written + ".l.res"), 0) << out << ReadAll(written);
      std::string a = Entries(original + ".l.res"), b = Entries(written + ".l.res");
      EXPECT_EQ(a, b) << Difference(a, b) << ReadAll(written);
    }
    if (!HaveTool("i686-w64-mingw32-windres")) continue;
    for (const std::string& option : c.windresOptions) {
      SCOPED_TRACE("windres " + option);
      auto windres = [&](const std::string& rc, const std::string& res) {
        return RunTool("/bin/sh", {"-c", "i686-w64-mingw32-windres " + option + " -I " + include + " -i '" + rc +
                                             "' -O res -o '" + res + "' 2>&1"},
                       out);
      };
      ASSERT_EQ(windres(original, original + ".w.res"), 0) << out;
      ASSERT_EQ(windres(written, written + ".w.res"), 0) << out << ReadAll(written);
      std::string a = Entries(original + ".w.res", true), b = Entries(written + ".w.res", true);
      EXPECT_EQ(a, b) << Difference(a, b) << ReadAll(written);
    }
  }
}

// A LANGUAGE statement inside a file resource holds for that resource only,
// and so does the way it gave the language: a number stays a number there,
// and the resource after it keeps the names its own statement gave.
TEST_F(ScriptConversion, LanguageOfAFileResourceEndsWithIt) {
  std::string original = dir_ + "/filelang.rc", folder = dir_ + "/filelang_out", messages;
  port::WriteWholeFile(U(dir_ + "/data.bin"), "data");
  port::WriteWholeFile(U(original),
                       "#include <windows.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                       "1 RCDATA\nLANGUAGE 7, 1\n\"data.bin\"\n"
                       "STRINGTABLE\nBEGIN\n  1, \"text\"\nEND\n");
  port::CreateFolderPath(U(folder));
  ASSERT_EQ(Dlgsmith(original, folder + "/filelang.rc", messages), 0) << messages;
  std::string written = ReadAll(folder + "/filelang.rc");
  size_t data = written.find("\"data.bin\""), table = written.find("STRINGTABLE");
  ASSERT_NE(data, std::string::npos) << written;
  ASSERT_NE(table, std::string::npos) << written;
  auto languageBefore = [&](size_t at) {
    size_t l = written.rfind("LANGUAGE", at);
    return l == std::string::npos ? std::string() : written.substr(l, written.find_first_of("\r\n", l) - l);
  };
  EXPECT_EQ(languageBefore(data).rfind("LANGUAGE 7, ", 0), 0u) << written;
  EXPECT_EQ(languageBefore(table), "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US") << written;
}

// mingw's dialog files wrapped in a script: Dlgsmith searches its own
// header set first, then mingw's folder (for <dlgs.h>). A copy of the
// program in a folder of its own gets that settings file.
TEST_F(ScriptConversion, MingwDialogFiles) {
  std::string program = dir_ + "/program";
  std::string staged = FolderOf(DLGSMITH_EXE);
  std::string out, messages;
  port::CreateFolderPath(U(program));
  ASSERT_EQ(RunTool("/bin/cp", {DLGSMITH_EXE, program + "/dlgsmith"}, out), 0) << out;
  port::WriteWholeFile(U(program + "/Dlgsmith.xml"),
                       "<config><includes><include path=\"" + staged + "/include\" />"
                       "<include path=\"/usr/share/mingw-w64/include\" /></includes></config>");
  for (const char* name : {"oledlg", "prnsetup", "font", "findtext"}) {
    std::string path = std::string("/usr/share/mingw-w64/include/") + name + ".dlg";
    if (!port::FileExists(U(path))) continue;
    SCOPED_TRACE(name);
    std::string rc = dir_ + "/" + name + ".rc";
    port::WriteWholeFile(U(rc), std::string("#include <windows.h>\n#include <dlgs.h>\n"
                                            "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n#include \"") +
                                    path + "\"\n");
    ASSERT_EQ(RunTool(program + "/dlgsmith", {"-convert", rc, dir_ + "/" + name + ".t.res"}, messages), 0) << messages;
    ASSERT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", dir_ + "/" + name + ".l.res", "--", rc}, out), 0)
        << out;
    std::string ours = Entries(dir_ + "/" + name + ".t.res"), theirs = Entries(dir_ + "/" + name + ".l.res");
    EXPECT_EQ(ours, theirs) << Difference(ours, theirs);
  }
}

// # and ## in function-like macros, in statements and in #if; a macro used
// in its own argument.
TEST_F(ScriptConversion, MacroOperators) { Check("macros"); }

// Styles a written script must keep: WS_EX_DLGMODALFRAME without
// DS_MODALFRAME, IDC_STATIC as 32 bits in extended dialogs, controls of an
// unknown class without WS_VISIBLE or WS_CHILD.
TEST_F(ScriptConversion, FramesAndStyles) { Check("frames"); }

// A script written to another folder names a payload that lay outside its
// own folder by the path from the new one (the file is not copied out of
// the folder tree); the written script compiles to the same entries.
TEST_F(ScriptConversion, PayloadOutsideTheFolderIsStillFound) {
  std::string messages, out;
  const std::string rc = dir_ + "/outside/app/payload.rc";
  ASSERT_EQ(Dlgsmith(rc, dir_ + "/outside.res", messages), 0) << messages;
  for (const std::string& target : {dir_ + "/moved/deeper", dir_ + "/outside/app/sub", dir_ + "/outside"}) {
    SCOPED_TRACE(target);
    port::CreateFolderPath(U(target));
    ASSERT_EQ(Dlgsmith(rc, target + "/out.rc", messages), 0) << messages;
    ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + target + "' && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- out.rc 2>&1"}, out), 0)
        << out << ReadAll(target + "/out.rc");
    EXPECT_EQ(Entries(dir_ + "/outside.res"), Entries(target + "/back.res"));
  }
  EXPECT_FALSE(port::FileExists(U(dir_ + "/moved/shared.txt")));
}

// IDs read from a header found through the include paths: the written
// script includes that header, as the original did, and compiles with the
// same include path to the same entries.
TEST_F(ScriptConversion, HeadersFromTheIncludePathsAreIncluded) {
  std::string program = dir_ + "/program", out, messages;
  port::CreateFolderPath(U(program));
  ASSERT_EQ(RunTool("/bin/cp", {DLGSMITH_EXE, program + "/dlgsmith"}, out), 0) << out;
  port::WriteWholeFile(U(program + "/Dlgsmith.xml"),
                       "<config><includes><include path=\"" + FolderOf(DLGSMITH_EXE) + "/include\" />"
                       "<include path=\"" + dir_ + "/searched/inc\" /></includes></config>");
  const std::string rc = dir_ + "/searched/app/searched.rc", written = dir_ + "/searched/out";
  port::CreateFolderPath(U(written));
  ASSERT_EQ(RunTool(program + "/dlgsmith", {"-convert", rc, dir_ + "/searched.res"}, messages), 0) << messages;
  ASSERT_EQ(RunTool(program + "/dlgsmith", {"-convert", rc, written + "/out.rc"}, messages), 0) << messages;
  std::string script = ReadAll(written + "/out.rc");
  EXPECT_NE(script.find("#include \"searchids.h\""), std::string::npos) << script;
  ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + written + "' && llvm-rc -I /usr/share/mingw-w64/include -I ../inc "
                                      "-fo back.res -- out.rc 2>&1"}, out), 0)
      << out << script;
  EXPECT_EQ(Entries(dir_ + "/searched.res"), Entries(written + "/back.res"));
}

// The resource header keeps every definition the document did not change:
// written unchanged it is byte-identical, and a script that adds a symbol
// adds one line; the written scripts compile to the same entries.
TEST_F(ScriptConversion, ResourceHeaderKeepsTheUsersDefinitions) {
  const std::string folder = dir_ + "/keptheader", original = ReadAll(folder + "/resource.h");
  std::string messages, out;
  for (const char* name : {"app", "more"}) {
    SCOPED_TRACE(name);
    const std::string rc = folder + "/" + name + ".rc", written = folder + "/" + name + "_out";
    port::CreateFolderPath(U(written));
    ASSERT_EQ(Dlgsmith(rc, dir_ + "/" + name + ".kept.res", messages), 0) << messages;
    ASSERT_EQ(Dlgsmith(rc, written + "/out.rc", messages), 0) << messages;
    std::string header = ReadAll(written + "/resource.h");
    if (std::string(name) == "app") {
      EXPECT_EQ(header, original);
    } else {
      EXPECT_EQ(header.substr(0, header.find("#define IDS_HELLO")) + header.substr(header.find("7\n") + 2), original)
          << header;
    }
    ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + written + "' && llvm-rc -I /usr/share/mingw-w64/include "
                                        "-fo back.res -- out.rc 2>&1"}, out), 0)
        << out << ReadAll(written + "/out.rc");
    EXPECT_EQ(Entries(dir_ + "/" + name + ".kept.res"), Entries(written + "/back.res"));
  }
  // Written next to itself, unchanged: the same bytes.
  ASSERT_EQ(Dlgsmith(folder + "/app.rc", folder + "/again.rc", messages), 0) << messages;
  EXPECT_EQ(ReadAll(folder + "/resource.h"), original);
}

// Bitmaps with the V4 and V5 headers (32 bits, BI_BITFIELDS, as common
// controls' images have them) are bitmaps: kept byte for byte in a .res,
// written to a script as .bmp files whose pixels start after the header,
// and compiled back to the same entries.
TEST_F(ScriptConversion, BitmapsWithLongHeaders) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  auto bitmap = [&](uint32_t headerSize) {
    std::string d;
    put32(d, headerSize);
    put32(d, 2);
    put32(d, 2);
    put16(d, 1);
    put16(d, 32);
    put32(d, 3);  // BI_BITFIELDS
    put32(d, 16);
    put32(d, 0), put32(d, 0), put32(d, 0), put32(d, 0);
    put32(d, 0x00FF0000), put32(d, 0x0000FF00), put32(d, 0x000000FF), put32(d, 0xFF000000);
    while (d.size() < headerSize) d += '\0';
    for (uint32_t p : {0x80112233u, 0xFF445566u, 0x00778899u, 0xFFAABBCCu}) put32(d, p);
    return d;
  };
  std::string res(32, '\0');
  res[4] = 32;
  res[8] = res[9] = res[12] = res[13] = static_cast<char>(0xFF);
  uint16_t id = 120;
  for (uint32_t headerSize : {108u, 124u}) {
    std::string data = bitmap(headerSize), entry;
    put32(entry, static_cast<uint32_t>(data.size()));
    put32(entry, 32);
    put16(entry, 0xFFFF), put16(entry, 2), put16(entry, 0xFFFF), put16(entry, id++);
    put32(entry, 0), put16(entry, 0x30), put16(entry, 0x409), put32(entry, 0), put32(entry, 0);
    res += entry + data;
    while (res.size() % 4) res += '\0';
  }
  port::WriteWholeFile(U(dir_ + "/long.res"), res);
  std::string messages, out;
  const std::string sub = dir_ + "/long_back";
  port::CreateFolderPath(U(sub));
  ASSERT_EQ(Dlgsmith(dir_ + "/long.res", dir_ + "/long2.res", messages), 0) << messages;
  EXPECT_EQ(messages.find("kept unchanged"), std::string::npos) << messages;
  EXPECT_EQ(Entries(dir_ + "/long2.res"), Entries(dir_ + "/long.res"));
  ASSERT_EQ(Dlgsmith(dir_ + "/long.res", sub + "/out.rc", messages), 0) << messages;
  std::string script = ReadAll(sub + "/out.rc");
  EXPECT_NE(script.find("BITMAP"), std::string::npos) << script;
  ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + sub + "' && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- out.rc 2>&1"}, out), 0)
      << out << script;
  EXPECT_EQ(Entries(dir_ + "/long.res"), Entries(sub + "/back.res"));
  // The .bmp files name where their pixels start.
  size_t quote = script.find("BITMAP");
  quote = script.find('"', quote);
  std::string file = script.substr(quote + 1, script.find('"', quote + 1) - quote - 1);
  std::replace(file.begin(), file.end(), '\\', '/');
  file.erase(std::unique(file.begin(), file.end(), [](char a, char b) { return a == '/' && b == '/'; }), file.end());
  std::string bmp = ReadAll(sub + "/" + file);
  ASSERT_GT(bmp.size(), 14u) << file;
  uint32_t offBits = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
  EXPECT_EQ(offBits, 14u + static_cast<uint8_t>(bmp[14])) << file;
}

TEST_F(ScriptConversion, FixtureScripts) {
  Check("app");
  Check("dialogs");
}

}  // namespace
