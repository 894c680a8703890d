// Forms that resource scripts of real programs use, each compiled by
// dlgsmith and by llvm-rc (and windres where the two compilers agree) and
// compared entry by entry; then the .res written back as a script and
// compiled again gives the same entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_lister.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::Read;
using dlgtest::RunTool;
using dlgtest::U;

struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::pair<const char*, const char*>> files;  // files the script includes or names
  bool windres;  // windres agrees with llvm-rc on this form
};

const ScriptCase kCases[] = {
    // An ID is an expression: IDM_BASE + 1 is not IDM_BASE.
    {"expr_ids",
     "#include <windows.h>\n#define IDM_BASE 40000\n#define IDS_BASE 1000\n"
     "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
     "IDR_MENU MENU\nBEGIN\n  POPUP \"&Variables\"\n  BEGIN\n"
     "    MENUITEM \"&Path\", IDM_BASE + 0\n    MENUITEM \"&Directory\", IDM_BASE + 1\n"
     "    MENUITEM \"&Name\", IDM_BASE + 2\n  END\nEND\n"
     "IDR_ACCEL ACCELERATORS\nBEGIN\n  \"P\", IDM_BASE + 0, VIRTKEY, CONTROL\n"
     "  \"D\", IDM_BASE + 1, VIRTKEY, CONTROL\n  \"N\", IDM_BASE | 2, VIRTKEY, ALT\nEND\n"
     "STRINGTABLE\nBEGIN\n  IDS_BASE \"Path\"\n  IDS_BASE + 1 \"Directory\"\n  IDM_BASE + 2 \"Name prompt\"\nEND\n",
     {}, false},
    // Statements of an included .ver, .rc2 or .rcv file are compiled; a C
    // header gives its definitions only.
    {"ver_include",
     "LANGUAGE 9, 1\n#define VER_DESC \"Sample component\"\n#include \"ver_include.ver\"\n"
     "#include \"ver_include.h\"\nSTRINGTABLE\nBEGIN\n  IDS_ONE \"one\"\nEND\n",
     {{"ver_include.h", "#define IDS_ONE 7\nSTRINGTABLE\nBEGIN\n  8 \"C code is no statement\"\nEND\n"},
      {"ver_include.ver",
       "1 VERSIONINFO\nFILEVERSION 1,2,3,4\nPRODUCTVERSION 1,2,3,4\nFILEOS 0x40004\nFILETYPE 2\n"
     "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904b0\"\n    BEGIN\n"
     "      VALUE \"FileDescription\", VER_DESC\n    END\n  END\n"
     "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n"}},
     true},
    // A function-like macro in #if expands as it does in statements.
    {"if_function_macro",
     "#define GNUC_PREREQ(maj, min) ((4 << 16) + 8 >= ((maj) << 16) + (min))\n"
     "#define NEWER GNUC_PREREQ(5, 0)\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n"
     "#if GNUC_PREREQ(4, 3) && !NEWER\n  1 \"gcc 4.3 or later\"\n#else\n  1 \"older\"\n#endif\n"
     "#if defined(NEWER) && GNUC_PREREQ (4, 9)\n  2 \"never\"\n#elif GNUC_PREREQ(3, 0)\n  2 \"elif\"\n#endif\n"
     "END\n",
     {}, true},
    // VarFileInfo values and the block's ENDs on one line (a version block
    // made by a function-like macro).
    {"varfileinfo_line",
     "LANGUAGE 9, 1\n#define MY_VERSION_INFO(descr) \\\n1 VERSIONINFO \\\nFILEVERSION 1,0,0,0 \\\nBEGIN \\\n"
     "BLOCK \"StringFileInfo\" \\\nBEGIN \\\nBLOCK \"040904b0\" \\\nBEGIN \\\nVALUE \"FileDescription\", descr \\\n"
     "END \\\nEND \\\nBLOCK \"VarFileInfo\" \\\nBEGIN \\\nVALUE \"Translation\", 0x409, 1200 \\\nEND \\\nEND\n"
     "MY_VERSION_INFO(\"LZMA library\")\nSTRINGTABLE\nBEGIN\n  1 \"after\"\nEND\n",
     {}, true},
    // The DOS end-of-file byte ends the script.
    {"ctrl_z", "LANGUAGE 9, 1\r\nSTRINGTABLE\r\nBEGIN\r\n    1 \"Ready\"\r\nEND\r\n\x1A", {}, true},
};

class RealWorldScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
    dir_ = port::NativePath(port::FullPath(u"realworld_e2e"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_));
  }
  std::string Listing(const std::string& path) { return dlglist::ListingWithDialogs(Read(path), true); }
  // Compiles a script with dlgsmith and the oracles and compares; then the
  // .res comes back through a written script.
  void Check(const ScriptCase& c) {
    SCOPED_TRACE(c.name);
    std::string base = dir_ + "/" + c.name, out, messages;
    port::WriteWholeFile(U(base + ".rc"), c.script);
    for (const auto& [file, text] : c.files) port::WriteWholeFile(U(dir_ + "/" + file), text);
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", base + ".rc", base + ".t.res"}, messages), 0) << messages;
    ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && llvm-rc -I /usr/share/mingw-w64/include -fo " +
                                            c.name + ".l.res -- " + c.name + ".rc 2>&1"},
                      out),
              0)
        << out;
    std::string ours = Listing(base + ".t.res");
    EXPECT_EQ(ours, Listing(base + ".l.res")) << "dlgsmith against llvm-rc";
    if (c.windres && HaveTool("i686-w64-mingw32-windres")) {
      ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && i686-w64-mingw32-windres -I /usr/share/mingw-w64/include"
                                              " -i " + std::string(c.name) + ".rc -O res -o " + c.name + ".w.res 2>&1"},
                        out),
                0)
          << out;
      EXPECT_EQ(ours, Listing(base + ".w.res")) << "dlgsmith against windres";
    }
    std::string back = base + "_back";
    port::CreateFolderPath(U(back));
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", base + ".t.res", back + "/out.rc"}, messages), 0) << messages;
    ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + back + "' && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- "
                                          "out.rc 2>&1"},
                      out),
              0)
        << out << Read(back + "/out.rc");
    EXPECT_EQ(ours, Listing(back + "/back.res")) << Read(back + "/out.rc");
  }
  std::string dir_;
};

TEST_F(RealWorldScripts, AgreeWithTheCompilers) {
  for (const ScriptCase& c : kCases) Check(c);
}

}  // namespace
