// Every short control statement form, with and without a text, and classes
// given by an ordinal: a script written from a script or from a .res keeps
// the text and the class, as llvm-rc (and windres, where it reads the form)
// compiles the original and the written script to the same dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dialog_lister.h"
#include "res_lister.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;

struct ShortForm {
  const char* keyword;  // the short statement the class and style make
  const char* cls;
  const char* style;
};

const ShortForm kForms[] = {
    {"PUSHBUTTON", "Button", "BS_PUSHBUTTON | WS_TABSTOP"},
    {"DEFPUSHBUTTON", "Button", "BS_DEFPUSHBUTTON | WS_TABSTOP"},
    {"CHECKBOX", "Button", "BS_CHECKBOX | WS_TABSTOP"},
    {"AUTOCHECKBOX", "Button", "BS_AUTOCHECKBOX | WS_TABSTOP"},
    {"STATE3", "Button", "BS_3STATE | WS_TABSTOP"},
    {"AUTO3STATE", "Button", "BS_AUTO3STATE | WS_TABSTOP"},
    {"RADIOBUTTON", "Button", "BS_RADIOBUTTON"},
    {"AUTORADIOBUTTON", "Button", "BS_AUTORADIOBUTTON"},
    {"GROUPBOX", "Button", "BS_GROUPBOX"},
    {"EDITTEXT", "Edit", "ES_LEFT | WS_BORDER | WS_TABSTOP"},
    {"EDITTEXT", "Edit", "ES_PASSWORD | WS_BORDER"},
    {"COMBOBOX", "ComboBox", "CBS_DROPDOWN"},
    {"LISTBOX", "ListBox", "LBS_NOTIFY | WS_BORDER"},
    {"LTEXT", "Static", "SS_LEFT | WS_GROUP"},
    {"CTEXT", "Static", "SS_CENTER | WS_GROUP"},
    {"RTEXT", "Static", "SS_RIGHT | WS_GROUP"},
    {"ICON", "Static", "SS_ICON"},
    {"SCROLLBAR", "ScrollBar", "SBS_VERT"},
};

// Classes by ordinal: the six predefined ones and others.
const char* const kOrdinals[] = {"0x80", "0x81", "0x82", "0x83", "0x84", "0x85", "0x86", "0x1234", "1", "0xFFFF"};

std::string Dialog(const std::string& controls) {
  return "#include <windows.h>\r\n1 DIALOGEX 0, 0, 300, 400\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n" + controls + "END\r\n";
}

// Where the compilers read a short statement otherwise than Dlgsmith's
// reader (RADIOBUTTON and AUTORADIOBUTTON get WS_TABSTOP there; LTEXT,
// CTEXT and RTEXT with a style lose WS_GROUP; ICON loses its size), the
// written form is checked through Dlgsmith's own reader only.
bool CompilersDiffer(const ShortForm& f) {
  const std::string k = f.keyword;
  return k == "RADIOBUTTON" || k == "AUTORADIOBUTTON" || k == "LTEXT" || k == "CTEXT" || k == "RTEXT" || k == "ICON";
}

std::string ShortForms(bool compilers) {
  std::string rc;
  int id = 100, y = 0;
  for (const ShortForm& f : kForms) {
    if (compilers && CompilersDiffer(f)) continue;
    for (const char* text : {"", "t \"\"q\"\""}) {
      rc += "  CONTROL \"" + std::string(text) + "\", " + std::to_string(id++) + ", \"" + f.cls + "\", " + f.style +
            ", 2, " + std::to_string(y) + ", 40, 8\r\n";
      y += 9;
    }
  }
  return Dialog(rc);
}

std::string Ordinals() {
  std::string rc;
  int id = 200, y = 0;
  for (const char* ordinal : kOrdinals) {
    for (const char* style : {"0x50000000", "0x5001000F"}) {
      rc += "  CONTROL \"o\", " + std::to_string(id++) + ", " + ordinal + ", " + style + ", 60, " + std::to_string(y) +
            ", 40, 8\r\n";
      y += 9;
    }
  }
  return Dialog(rc);
}

// Every control class and type in the CONTROL form (which every compiler
// reads alike), each with every style bit above its type in turn and a
// drawn few of the window bits a dialog's tab order and look follow. The
// written script is judged by windres and llvm-rc: each must build the
// original's style bits from it, whatever short statement it chooses.
struct StyleBase {
  const char* cls;
  uint32_t type;       // the type bits
  uint32_t typeMask;   // the bits that make the type
};

std::vector<StyleBase> StyleBases() {
  std::vector<StyleBase> bases;
  for (uint32_t t = 0; t < 12; ++t) bases.push_back({"Button", t, 0xF});
  for (uint32_t t = 0; t <= 0x12; ++t) bases.push_back({"Static", t, 0x1F});
  for (uint32_t t = 0; t < 4; ++t) bases.push_back({"ComboBox", t, 0x3});
  for (const char* cls : {"Edit", "ListBox", "ScrollBar", "msctls_trackbar32", "msctls_updown32", "msctls_progress32",
                          "SysListView32", "SysTreeView32", "SysTabControl32", "SysDateTimePick32", "SysMonthCal32"})
    bases.push_back({cls, 0, 0});
  return bases;
}

// icons: with the icon statics (SS_ICON), which windres reads otherwise in
// every form (the text as an image name in capitals, no size).
std::string StyleSweep(uint32_t seed, int dialogs, bool icons) {
  std::mt19937 draw(seed);
  const uint32_t kWindowBits[] = {0x10000, 0x20000, 0x800000, 0x8000000, 0x100000, 0x200000};
  std::string rc = "#include <windows.h>\r\n";
  const std::vector<StyleBase> bases = StyleBases();
  int id = 100, dialog = 0, inDialog = 0;
  auto control = [&](const StyleBase& b, uint32_t style) {
    if (inDialog == 0) rc += "BEGIN\r\n";
    style |= b.type;
    for (uint32_t bit : kWindowBits)
      if (draw() % 3 == 0) style |= bit;
    // One draw after another: the order of a call's arguments is not fixed.
    const bool hidden = draw() % 8 == 0;
    // Positions left of and above the dialog's edge too.
    const int x = static_cast<int>(draw() % 70) - 20, y = static_cast<int>(draw() % 70) - 20;
    const unsigned cx = draw() % 3 == 0 ? 0 : draw() % 40 + 1;
    const unsigned cy = cx == 0 ? 0 : draw() % 20 + 1;
    char line[200];
    std::snprintf(line, sizeof line, "  CONTROL \"c\", %d, \"%s\", 0x%08X%s, %d, %d, %u, %u\r\n", id++, b.cls,
                  static_cast<unsigned>(style), hidden ? " | NOT WS_VISIBLE" : "", x, y, cx, cy);
    rc += line;
    if (++inDialog == 120) {
      rc += "END\r\n";
      inDialog = 0;
      ++dialog;
    }
  };
  for (int d = 0; d < dialogs; ++d) {
    for (const StyleBase& b : bases) {
      if (!icons && std::string(b.cls) == "Static" && b.type == 3) continue;
      control(b, 0);
      for (uint32_t bit = 1; bit < 0x10000; bit <<= 1)
        if (!(bit & b.typeMask)) control(b, bit);
    }
  }
  if (inDialog) rc += "END\r\n";
  // The dialogs' headers, now that their number is known.
  std::string out;
  size_t at = 0;
  int n = 1;
  while ((at = rc.find("BEGIN\r\n", at)) != std::string::npos) {
    const std::string head = std::to_string(n++) + " DIALOGEX 0, 0, 300, 400\r\nFONT 8, \"MS Shell Dlg\"\r\n";
    rc.insert(at, head);
    at += head.size() + 7;
  }
  return rc;
}

const std::string kLlvmRc = "llvm-rc -I /usr/share/mingw-w64/include -fo OUT -- IN";
const std::string kWindres = "i686-w64-mingw32-windres -I /usr/share/mingw-w64/include -O res -o OUT IN";

class ControlForms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = port::NativePath(port::FullPath(u"controlforms"));
    std::string out;
    RunTool("/bin/sh", {"-c", "rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'"}, out);
  }
  // The dialog listing of a script compiled by the compiler's command.
  std::string Compile(const std::string& command, const std::string& rc, const std::string& res) {
    if (command.empty()) {
      // Dlgsmith's own reader.
      std::string messages;
      EXPECT_EQ(Convert(rc, res, messages), 0) << messages;
      return Controls(ReadAll(res));
    }
    // Both places are found in the command before either is filled in: a
    // path (the test's temporary folder has a random name) may itself hold
    // "IN" or "OUT".
    std::string cmd = command;
    const size_t in_at = cmd.find(" IN"), out_at = cmd.find(" OUT");
    const auto fill = [&](size_t at, size_t length, const std::string& path) { cmd.replace(at + 1, length, "'" + path + "'"); };
    if (in_at > out_at) {
      fill(in_at, 2, rc);
      fill(out_at, 3, res);
    } else {
      fill(out_at, 3, res);
      fill(in_at, 2, rc);
    }
    std::string out;
    EXPECT_EQ(RunTool("/bin/sh", {"-c", cmd + " 2>&1"}, out), 0) << out << ReadAll(rc);
    return Controls(ReadAll(res));
  }
  // The controls of the listing: the dialog's own line is left out (the
  // compilers give a dialog without STYLE their own default style).
  static std::string Controls(const std::string& res) {
    std::string listing = dlglist::ListingWithDialogs(res), out;
    size_t at = 0;
    while (at < listing.size()) {
      size_t end = listing.find('\n', at);
      end = end == std::string::npos ? listing.size() : end + 1;
      if (listing.compare(at, 3, "#5 ") != 0) out.append(listing, at, end - at);
      at = end;
    }
    return out;
  }
  int Convert(const std::string& in, const std::string& out, std::string& messages) {
    return RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages);
  }
  // The script compiled by the compiler, then written by Dlgsmith from the
  // script and from the .res: each written script compiles to the same
  // dialog, and reads back through Dlgsmith to it.
  void RoundTrips(const std::string& name, const std::string& script, const std::string& compiler) {
    SCOPED_TRACE(name);
    const std::string d = dir_ + "/" + name;
    port::CreateFolderPath(port::FromUtf8(d + "/a"));
    port::CreateFolderPath(port::FromUtf8(d + "/b"));
    port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), script);
    const std::string original = Compile(compiler, d + "/orig.rc", d + "/orig.res");
    ASSERT_NE(original.find(" id "), std::string::npos) << original;
    std::string messages;
    ASSERT_EQ(Convert(d + "/orig.rc", d + "/a/app.rc", messages), 0) << messages;
    EXPECT_EQ(Compile(compiler, d + "/a/app.rc", d + "/a.res"), original) << ReadAll(d + "/a/app.rc");
    ASSERT_EQ(Convert(d + "/orig.res", d + "/b/app.rc", messages), 0) << messages;
    EXPECT_EQ(Compile(compiler, d + "/b/app.rc", d + "/b.res"), original) << ReadAll(d + "/b/app.rc");
    ASSERT_EQ(Convert(d + "/b/app.rc", d + "/back.res", messages), 0) << messages;
    EXPECT_EQ(Controls(ReadAll(d + "/back.res")), original);
    ASSERT_EQ(Convert(d + "/orig.res", d + "/same.res", messages), 0) << messages;
    EXPECT_EQ(Controls(ReadAll(d + "/same.res")), original);
  }
  std::string dir_;
};

// Every short form, with and without a text. The forms without a text stay
// short; one with a text is written in the CONTROL form.
TEST_F(ControlForms, ShortFormsKeepTheirTexts) {
  RoundTrips("dlgsmith", ShortForms(false), "");
  const std::string written = ReadAll(dir_ + "/dlgsmith/a/app.rc");
  EXPECT_NE(written.find("    EDITTEXT        118, "), std::string::npos) << written;
  EXPECT_NE(written.find("\"t \"\"q\"\"\", 121, WC_EDIT, WS_BORDER | ES_PASSWORD, "), std::string::npos) << written;
  if (HaveTool("llvm-rc")) RoundTrips("llvm", ShortForms(true), kLlvmRc);
  if (HaveTool("i686-w64-mingw32-windres")) RoundTrips("windres", ShortForms(true), kWindres);
}

// A class given by an ordinal is written as that number: windres (and
// Dlgsmith's reader) read it back as the ordinal. llvm-rc 14 takes no
// number for a class and has no form that gives one, so windres is the
// oracle here.
TEST_F(ControlForms, OrdinalClassesComeBack) {
  if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "windres is not installed";
  RoundTrips("ordinals", Ordinals(), kWindres);
  EXPECT_NE(ReadAll(dir_ + "/ordinals/b/app.rc").find(", 0x1234, "), std::string::npos) << ReadAll(dir_ + "/ordinals/b/app.rc");
}

// A dialog without a STYLE statement is a popup with a border and a system
// menu for every compiler (with a caption: and the caption's bits): Dlgsmith
// reads it so, and its written script keeps it so for windres and llvm-rc.
TEST_F(ControlForms, DialogsWithoutStyleKeepTheCompilersStyle) {
  if (!HaveTool("llvm-rc") || !HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "llvm-rc or windres is missing";
  const std::string script =
      "#include <windows.h>\r\n"
      "1 DIALOGEX 0, 0, 100, 50\r\nBEGIN\r\n  DEFPUSHBUTTON \"OK\", IDOK, 10, 10, 50, 14\r\nEND\r\n"
      "2 DIALOG 0, 0, 100, 50\r\nCAPTION \"cap\"\r\nBEGIN\r\nEND\r\n"
      "3 DIALOG 0, 0, 100, 50\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\nEND\r\n"
      "4 DIALOGEX 0, 0, 100, 50\r\nEXSTYLE WS_EX_TOPMOST\r\nCAPTION \"c\"\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\nEND\r\n"
      "5 DIALOG 0, 0, 100, 50\r\nSTYLE WS_CHILD\r\nBEGIN\r\nEND\r\n"
      "6 DIALOG 0, 0, 100, 50\r\nSTYLE NOT WS_SYSMENU\r\nCAPTION \"x\"\r\nBEGIN\r\nEND\r\n";
  const std::string d = dir_ + "/nostyle";
  port::CreateFolderPath(port::FromUtf8(d + "/a"));
  port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), script);
  // Each dialog's own line, with its style.
  const auto dialogs = [](const std::string& res) {
    std::vector<reslist::Entry> entries;
    std::string why, out;
    EXPECT_TRUE(reslist::List(ReadAll(res), entries, why)) << why;
    for (const reslist::Entry& e : entries) {
      if (e.type != "#5" || e.data.size() < 16) continue;
      const bool extended = e.data.compare(0, 4, "\x01\x00\xFF\xFF", 4) == 0;
      uint32_t style;
      std::memcpy(&style, e.data.data() + (extended ? 12 : 0), 4);
      char line[40];
      std::snprintf(line, sizeof line, "%s %08X\n", e.name.c_str(), static_cast<unsigned>(style));
      out += line;
    }
    return out;
  };
  Compile(kWindres, d + "/orig.rc", d + "/w.res");
  const std::string original = dialogs(d + "/w.res");
  EXPECT_NE(original.find("#1 80880000"), std::string::npos) << original;
  Compile(kLlvmRc, d + "/orig.rc", d + "/l.res");
  EXPECT_EQ(dialogs(d + "/l.res"), original);
  Compile("", d + "/orig.rc", d + "/mine.res");
  EXPECT_EQ(dialogs(d + "/mine.res"), original);
  std::string messages;
  ASSERT_EQ(Convert(d + "/orig.rc", d + "/a/app.rc", messages), 0) << messages;
  Compile(kWindres, d + "/a/app.rc", d + "/aw.res");
  EXPECT_EQ(dialogs(d + "/aw.res"), original) << ReadAll(d + "/a/app.rc");
  Compile(kLlvmRc, d + "/a/app.rc", d + "/al.res");
  EXPECT_EQ(dialogs(d + "/al.res"), original) << ReadAll(d + "/a/app.rc");
}

// Dialog and control positions and sizes over the template's signed 16-bit
// fields (drawn with a fixed seed, the edges among them), in DIALOG and
// DIALOGEX: windres and llvm-rc read the written script's coordinates as
// the original's, and so does Dlgsmith's own .res. A negative dialog
// position is written in parentheses, as windres needs.
TEST_F(ControlForms, SignedCoordinatesComeBack) {
  if (!HaveTool("llvm-rc") || !HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "llvm-rc or windres is missing";
  std::mt19937 draw(0x51d0);
  const int edges[] = {-32768, -32767, -1, 0, 1, 32767};
  const auto position = [&] { return draw() % 4 == 0 ? edges[draw() % 6] : static_cast<int>(draw() % 400) - 200; };
  const auto size = [&] { return draw() % 4 == 0 ? (draw() % 2 ? 32767 : 0) : static_cast<int>(draw() % 300); };
  std::string script = "#include <windows.h>\r\n";
  for (int n = 1; n <= 24; ++n) {
    char line[200];
    std::snprintf(line, sizeof line, "%d %s (%d), (%d), %d, %d\r\nBEGIN\r\n", n, n % 2 ? "DIALOGEX" : "DIALOG",
                  position(), position(), size(), size());
    script += line;
    for (int c = 0; c < 3; ++c) {
      std::snprintf(line, sizeof line, "  PUSHBUTTON \"b\", %d, %d, %d, %d, %d\r\n", 100 + c, position(), position(),
                    size(), size());
      script += line;
    }
    script += "END\r\n";
  }
  const std::string d = dir_ + "/signed";
  port::CreateFolderPath(port::FromUtf8(d + "/a"));
  port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), script);
  // Each dialog's coordinates and its controls', one line each.
  const auto coordinates = [](const std::string& res) {
    std::vector<reslist::Entry> entries;
    std::string why, out;
    EXPECT_TRUE(reslist::List(ReadAll(res), entries, why)) << why;
    for (const reslist::Entry& e : entries) {
      if (e.type != "#5") continue;
      const std::string& t = e.data;
      const bool extended = t.compare(0, 4, "\x01\x00\xFF\xFF", 4) == 0;
      const auto word = [&](size_t at) { return at + 2 <= t.size() ? static_cast<int16_t>(uint8_t(t[at]) | uint8_t(t[at + 1]) << 8) : 0; };
      size_t at = extended ? 18 : 10;
      const int count = uint16_t(word(at - 2));
      out += e.name + " " + std::to_string(word(at)) + "," + std::to_string(word(at + 2)) + "," +
             std::to_string(word(at + 4)) + "," + std::to_string(word(at + 6));
      at += 8;
      // Menu, class, title (no font: no DS_SETFONT).
      for (int field = 0; field < 3; ++field) {
        if (uint16_t(word(at)) == 0xFFFF) at += 4;
        else {
          while (word(at) != 0) at += 2;
          at += 2;
        }
      }
      for (int c = 0; c < count; ++c) {
        at = (at + 3) & ~size_t(3);
        at += extended ? 12 : 8;
        out += " " + std::to_string(word(at)) + "," + std::to_string(word(at + 2)) + "," +
               std::to_string(word(at + 4)) + "," + std::to_string(word(at + 6));
        at += extended ? 12 : 10;
        for (int field = 0; field < 2; ++field) {
          if (uint16_t(word(at)) == 0xFFFF) at += 4;
          else {
            while (word(at) != 0) at += 2;
            at += 2;
          }
        }
        at += 2 + uint16_t(word(at));
      }
      out += "\n";
    }
    // By name: the written script may hold the dialogs in another order.
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
      lines.push_back(out.substr(from, end - from + 1));
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines) sorted += line;
    return sorted;
  };
  Compile(kWindres, d + "/orig.rc", d + "/w.res");
  const std::string original = coordinates(d + "/w.res");
  EXPECT_NE(original.find("-32768"), std::string::npos) << original;
  Compile(kLlvmRc, d + "/orig.rc", d + "/l.res");
  EXPECT_EQ(coordinates(d + "/l.res"), original);
  Compile("", d + "/orig.rc", d + "/mine.res");
  EXPECT_EQ(coordinates(d + "/mine.res"), original);
  std::string messages;
  ASSERT_EQ(Convert(d + "/orig.rc", d + "/a/app.rc", messages), 0) << messages;
  Compile(kWindres, d + "/a/app.rc", d + "/aw.res");
  EXPECT_EQ(coordinates(d + "/aw.res"), original) << ReadAll(d + "/a/app.rc");
  Compile(kLlvmRc, d + "/a/app.rc", d + "/al.res");
  EXPECT_EQ(coordinates(d + "/al.res"), original) << ReadAll(d + "/a/app.rc");
}

// Every control class and type with every style bit, drawn with fixed seeds
// (DLG_STYLE_SEEDS=N draws N more): windres and llvm-rc build the written
// script's controls with the original's bits, and so does Dlgsmith reading
// it back.
TEST_F(ControlForms, EveryStyleBitReadsAlike) {
  if (!HaveTool("llvm-rc") || !HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "llvm-rc or windres is missing";
  int seeds = 1;
  if (const char* more = std::getenv("DLG_STYLE_SEEDS")) seeds += std::atoi(more);
  for (int seed = 0; seed < seeds; ++seed) {
    const std::string script = StyleSweep(0x5eed0 + seed, 1, true);
    RoundTrips("sweep-dlgsmith-" + std::to_string(seed), script, "");
    RoundTrips("sweep-llvm-" + std::to_string(seed), script, kLlvmRc);
    RoundTrips("sweep-windres-" + std::to_string(seed), StyleSweep(0x5eed0 + seed, 1, false), kWindres);
  }
}

}  // namespace
