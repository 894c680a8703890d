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
using dlgtest::RunTool;
using dlgtest::U;

struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::pair<const char*, const char*>> files;  // files the script includes or names
  bool windres;        // windres agrees with llvm-rc on this form
  bool llvmRc = true;  // llvm-rc knows the form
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
    // Dialog controls: the size read is the size written (a 7 x 7 size
    // grip), IDC_STATIC has the script's own value, RichEdit20A stays.
    {"dialog_controls",
     "#define IDC_STATIC 101\n#include <windows.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
     "IDD_MAIN DIALOGEX 0, 0, 95, 80\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME\nCAPTION \"Sizes\"\n"
     "FONT 9, \"Segoe UI\", 0, 0, 0x0\nBEGIN\n  EDITTEXT 101, 5, 5, 80, 10, ES_AUTOHSCROLL\n"
     "  CONTROL \"\", 102, \"SCROLLBAR\", SBS_SIZEGRIP, 88, 43, 7, 7\n  EDITTEXT 103, 5, 20, 3, 4\n"
     "  GROUPBOX \"Drop Item Here\", IDC_STATIC, 5, 30, 40, 30\n  LTEXT \"minus one\", -1, 50, 30, 20, 8\n"
     "  ICON 1, 104, 50, 40, 0, 0\n"
     "  CONTROL \"\", 105, \"RichEdit20A\", ES_MULTILINE | WS_BORDER | WS_TABSTOP, 5, 62, 40, 12\n"
     "  CONTROL \"\", 106, \"RichEdit20W\", ES_MULTILINE | WS_BORDER | WS_TABSTOP, 50, 62, 40, 12\nEND\n",
     {}, false},
    // The accelerator flag NOINVERT reaches the entry.
    {"noinvert",
     "#include <windows.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\nIDR_ACCEL ACCELERATORS\nBEGIN\n"
     "  \"S\", 100, VIRTKEY, CONTROL, NOINVERT\n  \"T\", 101, NOINVERT\n  VK_F1, 102, VIRTKEY\nEND\n",
     {}, true},
    // DLGINIT data (RT_DLGINIT, 240): words, L-suffixed double words and
    // strings; llvm-rc does not know the type (it names it "DLGINIT").
    {"dlginit",
     "LANGUAGE 9, 1\n100 DLGINIT\nBEGIN\n    1000, 0x403, 4, 0,\n    0x4e4f, 0x0045,\n    0,\n"
     "    1001, 0x403, 6L, \"ab\", \"cd\", 7\nEND\n",
     {}, true, false},
    // The fixed part of version information keeps its flags, mask and
    // subtype (script, .res, script again).
    {"version_flags",
     "LANGUAGE 9, 1\n1 VERSIONINFO\nFILEVERSION 1,2,3,4\nFILEFLAGSMASK 0x3fL\nFILEFLAGS 0x1L | 0x2\n"
     "FILEOS 0x40004L\nFILETYPE 0x3\nFILESUBTYPE 7\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n"
     "    BLOCK \"040904b0\"\n    BEGIN\n      VALUE \"FileDescription\", \"driver\"\n    END\n  END\n"
     "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n",
     {}, true},
    // Menu items keep HELP, INACTIVE and OWNERDRAW (MF_HELP 0x4000,
    // MF_DISABLED 0x0002, MF_OWNERDRAW 0x0100) with the other options.
    {"menu_flags",
     "LANGUAGE 9, 1\n1 MENU\nBEGIN\n  POPUP \"&File\", INACTIVE\n  BEGIN\n"
     "    MENUITEM \"&Open\", 100\n    MENUITEM \"&Save\", 101, INACTIVE, CHECKED\n"
     "    MENUITEM \"&Quit\", 102, GRAYED, MENUBREAK\n  END\n  MENUITEM \"&Help\", 103, HELP\n"
     "  POPUP \"&More\", HELP\n  BEGIN\n    MENUITEM \"&About\", 104, MENUBARBREAK\n  END\nEND\n",
     {}, true},
    // OWNERDRAW (llvm-rc does not know it).
    {"menu_ownerdraw",
     "LANGUAGE 9, 1\n1 MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"&Open\", 100, OWNERDRAW\n"
     "    MENUITEM \"&Save\", 101, OWNERDRAW, HELP, INACTIVE\n  END\nEND\n",
     {}, true, false},
    // The shipped headers define the manifest IDs (a manifest named by
    // a string would never be loaded) and the styles of the header, status
    // bar and link controls.
    {"shipped_headers",
     "#include <windows.h>\n#include <commctrl.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
     "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"app.manifest\"\n"
     "ISOLATIONAWARE_MANIFEST_RESOURCE_ID RT_MANIFEST \"app.manifest\"\n"
     "IDD_MAIN DIALOGEX 0, 0, 100, 50\nSTYLE DS_SETFONT | WS_POPUP\nFONT 8, \"MS Shell Dlg\"\nBEGIN\n"
     "  CONTROL \"\", 100, \"msctls_statusbar32\", SBARS_SIZEGRIP | SBARS_TOOLTIPS, 0, 40, 100, 10\n"
     "  CONTROL \"\", 101, \"SysHeader32\", HDS_BUTTONS | HDS_FLAT | HDS_HOTTRACK | HDS_DRAGDROP, 0, 0, 100, 12\n"
     "  CONTROL \"\", 102, \"tooltips_class32\", TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 14, 50, 10\n"
     "  CONTROL \"<a>x</a>\", 103, \"SysLink\", LWS_TRANSPARENT | LWS_IGNORERETURN | WS_TABSTOP, 50, 14, 50, 10\n"
     "END\n",
     {{"app.manifest", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<assembly manifestVersion=\"1.0\"/>\n"}},
     false},  // windres writes class names in capitals
    // Split buttons, command links and an owner-drawn static: controls no
    // type covers stay controls of their class with their styles.
    {"command_links",
     "#include <windows.h>\n#include <commctrl.h>\nLANGUAGE 9, 1\n200 DIALOGEX 0, 0, 277, 161\n"
     "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\nCAPTION \"Library Backup\"\nFONT 9, \"Segoe UI\", 400, 0, 0x1\nBEGIN\n"
     "  CONTROL \"Backup\\nCreate a new backup.\", 1000, \"Button\", BS_COMMANDLINK | WS_TABSTOP | 0x2001, 16, 9, 254, 65\n"
     "  CONTROL \"Find\", 1001, \"Button\", BS_SPLITBUTTON | WS_TABSTOP, 16, 86, 80, 17\n"
     "  CONTROL \"More\", 1002, \"Button\", BS_DEFSPLITBUTTON, 100, 86, 80, 17\n"
     "  CONTROL \"Other\", 1003, \"Button\", BS_DEFCOMMANDLINK, 16, 110, 80, 17\n"
     "  CONTROL \"\", 1004, \"Static\", SS_OWNERDRAW, 100, 110, 80, 17\nEND\n",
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
  std::string Listing(const std::string& path) { return dlglist::ListingWithDialogs(ReadAll(path), true); }
  // Compiles a script with dlgsmith and the oracles and compares; then the
  // .res comes back through a written script.
  void Check(const ScriptCase& c) {
    SCOPED_TRACE(c.name);
    std::string base = dir_ + "/" + c.name, out, messages;
    port::WriteWholeFile(U(base + ".rc"), c.script);
    for (const auto& [file, text] : c.files) port::WriteWholeFile(U(dir_ + "/" + file), text);
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", base + ".rc", base + ".t.res"}, messages), 0) << messages;
    std::string ours = Listing(base + ".t.res");
    if (c.llvmRc) {
      ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + dir_ + "' && llvm-rc -I /usr/share/mingw-w64/include -fo " +
                                            c.name + ".l.res -- " + c.name + ".rc 2>&1"},
                      out),
                0)
          << out;
      EXPECT_EQ(ours, Listing(base + ".l.res")) << "dlgsmith against llvm-rc";
    }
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
    if (c.llvmRc)
      ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + back + "' && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- "
                                            "out.rc 2>&1"},
                        out),
                0)
          << out << ReadAll(back + "/out.rc");
    else
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", back + "/out.rc", back + "/back.res"}, messages), 0)
          << messages << ReadAll(back + "/out.rc");
    EXPECT_EQ(ours, Listing(back + "/back.res")) << ReadAll(back + "/out.rc");
    // The script read and written again as a script compiles to the same.
    std::string again = base + "_again";
    port::CreateFolderPath(U(again));
    for (const auto& [file, text] : c.files) port::WriteWholeFile(U(again + "/" + file), text);
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", base + ".rc", again + "/out.rc"}, messages), 0) << messages;
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", again + "/out.rc", again + "/again.res"}, messages), 0)
        << messages << ReadAll(again + "/out.rc");
    EXPECT_EQ(ours, Listing(again + "/again.res")) << ReadAll(again + "/out.rc");
  }
  std::string dir_;
};

TEST_F(RealWorldScripts, AgreeWithTheCompilers) {
  for (const ScriptCase& c : kCases) Check(c);
}

// A TOOLBAR reaches the .res as RT_TOOLBAR (241) in the layout programs
// load toolbars from (version 1, button size, count, IDs with 0 for a
// separator; windres writes 32-bit fields of its own, llvm-rc has no
// TOOLBAR), and comes back from a script written from the model.
TEST_F(RealWorldScripts, ToolbarReachesTheRes) {
  std::string rc = dir_ + "/toolbar.rc", messages;
  port::WriteWholeFile(U(rc), "LANGUAGE 9, 1\n#define ID_OPEN 101\nIDR_MAIN TOOLBAR 16, 15\nBEGIN\n"
                              "  BUTTON 100\n  SEPARATOR\n  BUTTON ID_OPEN\nEND\n");
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", rc, dir_ + "/toolbar.res"}, messages), 0) << messages;
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(ReadAll(dir_ + "/toolbar.res"), entries, why)) << why;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, "#241");
  EXPECT_EQ(entries[0].name, "IDR_MAIN");
  // Padded to a DWORD, as every entry written from the model.
  const unsigned char expected[] = {1, 0, 16, 0, 15, 0, 3, 0, 100, 0, 0, 0, 101, 0, 0, 0};
  EXPECT_EQ(entries[0].data, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  std::string back = dir_ + "/toolbar_back";
  port::CreateFolderPath(U(back));
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", rc, back + "/out.rc"}, messages), 0) << messages;
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", back + "/out.rc", back + "/out.res"}, messages), 0) << messages;
  EXPECT_EQ(ReadAll(dir_ + "/toolbar.res"), ReadAll(back + "/out.res")) << ReadAll(back + "/out.rc");
}

// A FONT statement brings the font directory (RT_FONTDIR) with it: the
// font count, then the font's ordinal, the first 113 bytes of its header
// and the device and face names the header points to. A directory read
// with the fonts is kept instead of a second one.
TEST_F(RealWorldScripts, FontsBringTheirDirectory) {
  std::string font(0x94, '\0');
  font[1] = 3;                                   // dfVersion 0x300
  font[2] = static_cast<char>(0x9B);             // dfSize
  font.replace(6, 11, "Sample font");            // dfCopyright
  font[0x69] = static_cast<char>(0x94);          // dfFace
  font += std::string("Sample\0", 7);
  port::WriteWholeFile(U(dir_ + "/sample.fnt"), font);
  port::WriteWholeFile(U(dir_ + "/fonts.rc"), "LANGUAGE 9, 1\n5 FONT \"sample.fnt\"\n");
  std::string messages;
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", dir_ + "/fonts.rc", dir_ + "/fonts.res"}, messages), 0) << messages;
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(ReadAll(dir_ + "/fonts.res"), entries, why)) << why;
  ASSERT_EQ(entries.size(), 2u);
  const reslist::Entry& dir = entries[0].type == "#7" ? entries[0] : entries[1];
  const reslist::Entry& fnt = entries[0].type == "#7" ? entries[1] : entries[0];
  EXPECT_EQ(fnt.type, "#8");
  EXPECT_EQ(fnt.data.substr(0, font.size()), font);
  EXPECT_EQ(dir.type, "#7");
  EXPECT_EQ(dir.name, "FONTDIR");
  std::string expected = std::string("\x01\x00\x05\x00", 4) + font.substr(0, 113) + std::string("\0Sample\0", 8);
  while (expected.size() % 4) expected.push_back('\0');
  EXPECT_EQ(dir.data, expected);
  // Through a .res and back: one directory.
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", dir_ + "/fonts.res", dir_ + "/again.res"}, messages), 0) << messages;
  entries.clear();
  ASSERT_TRUE(reslist::List(ReadAll(dir_ + "/again.res"), entries, why)) << why;
  EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
