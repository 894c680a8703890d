// Dialogs end to end: llvm-rc compiles the project's dialog script and
// mingw's dialog files; dlgsmith converts the .res to .res (compared with an
// independent template reader after the differences the writer makes by
// design), to .rc (compiled again by llvm-rc: the same dialogs) and to C
// (compiled with the mingw cross compiler's syntax check).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_lister.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/support/test_files.h"

namespace {

std::u16string U(const std::string& s) { return port::FromUtf8(s); }

// The whole command goes to /bin/sh as one argument, so callers can use quotes, redirection and
// &&, and must themselves quote paths that may hold spaces. Callers take 0 as success.
int Shell(const std::string& command, std::string& output) {
  std::u16string args[] = {u"-c", U(command)};
  return port::RunProcess(u"/bin/sh", args, 2, output);
}

// The lookup has to go through Shell because "command -v" is built into the shell; it exits with a
// non-zero status when the tool is not found.
bool Have(const std::string& tool) {
  std::string out;
  return Shell("command -v " + tool, out) == 0;
}

const std::string kInclude = "-I /usr/share/mingw-w64/include";

// The tests share one folder name, which SetUp empties before each of them, so no test can read
// files left by an earlier one. A skip in SetUp keeps the test's body from running, so the tests
// need no llvm-rc check of their own; the C compiler is looked up separately in RoundTrips.
class DialogConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
    dir_ = port::NativePath(port::FullPath(u"dialog_e2e"));
    std::string out;
    Shell("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'", out);
  }
  // Compiles a script; the .res path.
  std::string Compile(const std::string& rc, const std::string& res) {
    std::string out;
    // The "--" ends the options: llvm-rc also takes options that start with a slash, and the
    // script's path is absolute. A failed compile is recorded but does not stop the caller, which
    // still gets the path.
    EXPECT_EQ(Shell("llvm-rc " + kInclude + " -fo '" + res + "' -- '" + rc + "' 2>&1", out), 0) << out;
    return res;
  }
  // The same switch serves all three conversions; callers change only the extension of the output
  // name: .res, .rc or .c.
  int Dlgsmith(const std::string& in, const std::string& out, std::string& messages) {
    return Shell(std::string("'") + DLGSMITH_EXE + "' -convert '" + in + "' '" + out + "' 2>&1", messages);
  }
  // The three conversions of one compiled script.
  void RoundTrips(const std::string& name, const std::string& res) {
    std::string messages;
    // A failed ASSERT leaves RoundTrips only; the calling test goes on with its next statement.
    ASSERT_EQ(Dlgsmith(res, dir_ + "/" + name + ".out.res", messages), 0) << messages;
    std::string original = dlglist::ListingWithDialogs(ReadAll(res));
    std::string converted = dlglist::ListingWithDialogs(ReadAll(dir_ + "/" + name + ".out.res"));
    EXPECT_EQ(original, converted) << name << ": .res to .res";
    // Two listings could also agree because neither file could be read or neither holds a dialog.
    // Type #5 is the dialog resource type, so this line demands at least one.
    EXPECT_NE(original.find("#5 "), std::string::npos);

    std::string sub = dir_ + "/" + name + "_script";
    port::CreateFolderPath(U(sub));
    ASSERT_EQ(Dlgsmith(res, sub + "/out.rc", messages), 0) << messages;
    std::string back = Compile(sub + "/out.rc", sub + "/back.res");
    // The script is held against the converted .res rather than the original, so a difference made
    // in the first conversion is reported once, above, and not again here.
    EXPECT_EQ(converted, dlglist::ListingWithDialogs(ReadAll(back))) << name << ": through the script\n"
                                                                  << ReadAll(sub + "/out.rc");

    ASSERT_EQ(Dlgsmith(res, dir_ + "/" + name + ".c", messages), 0) << messages;
    if (Have("i686-w64-mingw32-gcc")) {
      std::string wrapped = dir_ + "/" + name + "_wrapped.c";
      std::string code = ReadAll(dir_ + "/" + name + ".c");
      // The written C is a run of statements, not a whole source file, so it needs a function body
      // and the Windows headers around it before a compiler can take it.
      port::WriteWholeFile(U(wrapped), "#include <windows.h>\n#include <commctrl.h>\n#include <richedit.h>\n"
                                      "void BuildDialogs(void) {\n" + code + "\n}\n");
      std::string out;
      EXPECT_EQ(Shell("cd '" + dir_ + "' && i686-w64-mingw32-gcc -fsyntax-only -Wall -Wno-unused-variable '" + wrapped +
                        "' 2>&1",
                    out),
                0)
          << out << code;
    }
  }
  std::string dir_;
};

TEST_F(DialogConversion, ProjectScriptRoundTrips) {
  port::CopyOneFile(U(std::string(DLG_FIXTURES) + "/dialogs.rc"), U(dir_ + "/dialogs.rc"), true);
  RoundTrips("dialogs", Compile(dir_ + "/dialogs.rc", dir_ + "/d.res"));
}

// Split buttons and command links, which no control type covers, come
// through every conversion as controls of class "Button" with their styles.
TEST_F(DialogConversion, CommandLinksRoundTrip) {
  port::WriteWholeFile(U(dir_ + "/links.rc"),
                       "200 DIALOGEX 0, 0, 277, 161\nSTYLE 0x80C80840\nCAPTION \"Library Backup\"\n"
                       "FONT 9, \"Segoe UI\", 400, 0, 0x1\nBEGIN\n"
                       "  CONTROL \"Backup\\nCreate a new backup.\", 1000, \"Button\", 0x5001200F, 16, 9, 254, 65\n"
                       "  CONTROL \"Find\", 1001, \"Button\", 0x5001000C, 16, 86, 80, 17\nEND\n");
  std::string res = Compile(dir_ + "/links.rc", dir_ + "/links.res");
  RoundTrips("links", res);
  std::string listing = dlglist::ListingWithDialogs(ReadAll(dir_ + "/links.out.res"));
  // RoundTrips only compares listings with each other; these checks pin the actual values. The
  // class was given as "Button" and is listed as #128, since the lister turns predefined names
  // into their atoms (0x80 is 128). The style already holds WS_CHILD and WS_VISIBLE (0x50000000),
  // so it comes back as the number written in the script.
  EXPECT_NE(listing.find("5001200f 00000000 help 00000000 16,9,254,65 id 1000 class #128"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("5001000c 00000000 help 00000000 16,86,80,17 id 1001 class #128"), std::string::npos)
      << listing;
}

TEST_F(DialogConversion, MingwDialogFilesRoundTrip) {
  for (const char* name : {"oledlg", "prnsetup", "font", "findtext"}) {
    std::string path = std::string("/usr/share/mingw-w64/include/") + name + ".dlg";
    // The set of .dlg files depends on the installed mingw headers, so an absent one is passed
    // over.
    if (!port::FileExists(U(path))) continue;
    std::string rc = dir_ + "/" + name + ".rc";
    // The .dlg files hold dialogs that lean on constants from windows.h and dlgs.h, so a small
    // script includes those first and then the file by its full path.
    port::WriteWholeFile(U(rc), std::string("#include <windows.h>\n#include <dlgs.h>\n"
                                            "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n#include \"") +
                                    path + "\"\n");
    RoundTrips(name, Compile(rc, dir_ + "/" + name + ".res"));
  }
}

}  // namespace
