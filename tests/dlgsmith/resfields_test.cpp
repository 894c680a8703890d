// Fields of dialogs and extended menus that few scripts spell but a .res
// holds: a dialog's class given by an ordinal, help IDs, control texts given
// by an ordinal on any control, creation data, and MENUEX type and state
// words with bits no option word names, and popup help IDs. Scripts that
// draw them at random (fixed seeds) are compiled by windres, the oracle;
// every road through Dlgsmith (script to .res, .res to .res, .res to script
// and back, script to script) must give the same resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dialog_lister.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// Creation data as a data block: words, an odd last byte as a string.
std::string DataBlock(const std::vector<uint8_t>& data) {
  std::string out = "  BEGIN\r\n    ";
  for (size_t i = 0; i < data.size(); i += 2) {
    if (i) out += ", ";
    if (i + 1 < data.size()) {
      out += Hex(data[i] | data[i + 1] << 8);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\"\\x%02x\"", data[i]);
      out += b;
    }
  }
  return out + "\r\n  END\r\n";
}

struct ControlKind {
  const char* cls;
  uint32_t style;
};

// A button, a plain static, an edit, a black frame (a picture without an
// image) and a custom class (upper case: windres writes class names so).
const ControlKind kKinds[] = {{"Button", 0x50010000},
                              {"Static", 0x50000000},
                              {"Edit", 0x50810080},
                              {"Static", 0x50000004},
                              {"MYCLASS", 0x50000000}};

std::string Dialogs(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  std::string rc = "#include <windows.h>\r\n";
  for (int d = 0; d < 6; ++d) {
    const bool ex = d != 5;
    const uint32_t help = pick(3) == 0 ? 0 : (pick(2) ? rng() : 0xFFFFFFFFu);
    rc += std::to_string(101 + d) + (ex ? " DIALOGEX 0, 0, 200, 300" : " DIALOG 0, 0, 200, 300");
    if (ex && help) rc += ", " + Hex(help);
    rc += "\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\nCAPTION \"d\"\r\n";
    static const uint32_t kClasses[] = {0, 1, 0x2A, 0x8000, 0xFFFF};
    const uint32_t cls = kClasses[pick(5)];
    if (cls) rc += "CLASS " + Hex(cls) + "\r\n";
    rc += "FONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n";
    for (int k = 0; k < 8; ++k) {
      const ControlKind& kind = kKinds[pick(5)];
      const bool ordinal = pick(3) != 0;
      const std::string text = ordinal ? std::to_string(pick(3) ? pick(0x10000) : (pick(2) ? 0 : 0xFFFF)) : "\"t\"";
      rc += "  CONTROL " + text + ", " + std::to_string(1000 + k) + ", \"" + kind.cls + "\", " + Hex(kind.style) +
            ", 1, " + std::to_string(k * 12) + ", 40, 10";
      const uint32_t controlHelp = pick(2) ? rng() : 0;
      if (ex && controlHelp) rc += ", 0, " + Hex(controlHelp);
      rc += "\r\n";
      static const size_t kSizes[] = {0, 0, 1, 2, 3, 5, 16};
      std::vector<uint8_t> data(kSizes[pick(7)]);
      for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
      if (ex && !data.empty()) rc += DataBlock(data);
    }
    rc += "END\r\n";
  }
  return rc;
}

// MENUEX items with type and state words drawn from their bits, popups with
// help IDs.
std::string Menus(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  auto bits = [&](std::initializer_list<uint32_t> from) {
    uint32_t v = 0;
    for (uint32_t b : from)
      if (pick(3) == 0) v |= b;
    return v;
  };
  auto type = [&] { return bits({0x4, 0x20, 0x40, 0x100, 0x200, 0x2000, 0x4000, 0x10000}); };
  auto state = [&] { return bits({0x1, 0x2, 0x3, 0x8, 0x80, 0x1000, 0x20000}); };
  std::string rc = "#include <windows.h>\r\n";
  int id = 200;
  for (int m = 0; m < 4; ++m) {
    rc += std::to_string(1 + m) + " MENUEX\r\nBEGIN\r\n";
    for (int p = 0; p < 3; ++p) {
      const uint32_t help = pick(2) ? rng() : 0;
      rc += "  POPUP \"P" + std::to_string(p) + "\", " + std::to_string(id++) + ", " + Hex(type()) + ", " +
            Hex(state()) + (help ? ", " + Hex(help) : "") + "\r\n  BEGIN\r\n";
      for (int i = 0; i < 4; ++i) {
        if (pick(6) == 0) {
          rc += "    MENUITEM \"\", 0, MFT_SEPARATOR\r\n";
          continue;
        }
        rc += "    MENUITEM \"i" + std::to_string(i) + "\", " + std::to_string(id++) + ", " + Hex(type()) + ", " +
              Hex(state()) + "\r\n";
      }
      rc += "  END\r\n";
    }
    rc += "  MENUITEM \"Help\", " + std::to_string(id++) + ", MFT_RIGHTJUSTIFY\r\nEND\r\n";
  }
  return rc;
}

// Resources named by a number and by a string spelt alike, of one type and
// of two, in both orders, and a string name spelt like a menu item's or a
// control's ID: each is a resource of its own; dialogs name either of two
// such menus.
std::string TwinNames() {
  std::string rc = "#include <windows.h>\r\n";
  auto dialog = [&](const std::string& name, const std::string& text) {
    rc += name + " DIALOGEX 0, 0, 50, 50\r\nSTYLE DS_SETFONT | WS_POPUP\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n"
          "  CONTROL \"" + text + "\", 300, \"Static\", 0x50000000, 1, 1, 40, 10\r\nEND\r\n";
  };
  auto menu = [&](const std::string& name, const std::string& item) {
    rc += name + " MENU\r\nBEGIN\r\n  MENUITEM \"m\", " + item + "\r\nEND\r\n";
  };
  dialog("101", "ordinal first");
  dialog("\"101\"", "string second");
  dialog("\"102\"", "string first");
  dialog("102", "ordinal second");
  menu("\"103\"", "1");
  dialog("103", "another type");
  menu("104", "105");
  dialog("\"105\"", "spelt like an item's ID");
  dialog("\"300\"", "spelt like a control's ID");
  dialog("\"0x10\"", "a string that reads as a number");
  dialog("16", "that number");
  // A dialog's menu named by the string of a number and string twin.
  menu("106", "2");
  menu("\"106\"", "3");
  rc += "107 DIALOGEX 0, 0, 50, 50\r\nSTYLE DS_SETFONT | WS_POPUP\r\nMENU \"106\"\r\nFONT 8, \"MS Shell Dlg\"\r\n"
        "BEGIN\r\nEND\r\n";
  rc += "108 DIALOGEX 0, 0, 50, 50\r\nSTYLE DS_SETFONT | WS_POPUP\r\nMENU 106\r\nFONT 8, \"MS Shell Dlg\"\r\n"
        "BEGIN\r\nEND\r\n";
  return rc;
}

const std::string kWindres = "i686-w64-mingw32-windres -I /usr/share/mingw-w64/include -O res -o ";

class ResourceFields : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "windres is not installed";
    dir_ = port::NativePath(port::FullPath(u"resfields"));
    std::string out;
    RunTool("/bin/sh", {"-c", "rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'"}, out);
  }
  std::string Windres(const std::string& rc, const std::string& res) {
    std::string out;
    EXPECT_EQ(RunTool("/bin/sh", {"-c", kWindres + "'" + res + "' '" + rc + "' 2>&1"}, out), 0) << out << ReadAll(rc);
    return dlglist::ListingWithDialogs(ReadAll(res));
  }
  std::string Dlgsmith(const std::string& in, const std::string& out) {
    std::string messages;
    EXPECT_EQ(RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages), 0) << messages;
    return out.size() > 4 && out.compare(out.size() - 4, 4, ".res") == 0 ? dlglist::ListingWithDialogs(ReadAll(out))
                                                                          : std::string();
  }
  // Every road gives the resources windres compiles from the script.
  void Roads(const std::string& name, const std::string& script) {
    SCOPED_TRACE(name);
    const std::string d = dir_ + "/" + name;
    for (const char* sub : {"/a", "/b"}) port::CreateFolderPath(port::FromUtf8(d + sub));
    port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), script);
    const std::string original = Windres(d + "/orig.rc", d + "/orig.res");
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(Dlgsmith(d + "/orig.rc", d + "/fromrc.res"), original);
    EXPECT_EQ(Dlgsmith(d + "/orig.res", d + "/same.res"), original);
    Dlgsmith(d + "/orig.res", d + "/b/app.rc");
    EXPECT_EQ(Windres(d + "/b/app.rc", d + "/b.res"), original) << ReadAll(d + "/b/app.rc");
    EXPECT_EQ(Dlgsmith(d + "/b/app.rc", d + "/back.res"), original) << ReadAll(d + "/b/app.rc");
    Dlgsmith(d + "/orig.rc", d + "/a/app.rc");
    EXPECT_EQ(Windres(d + "/a/app.rc", d + "/a.res"), original) << ReadAll(d + "/a/app.rc");
  }
  std::string dir_;
};

TEST_F(ResourceFields, DialogOrdinalsHelpIdsAndCreationData) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::string script = Dialogs(seed);
    // The draw holds each field.
    ASSERT_NE(script.find("CLASS 0x"), std::string::npos);
    ASSERT_NE(script.find("  BEGIN\r\n"), std::string::npos);
    Roads("dialogs" + std::to_string(seed), script);
  }
}

// Creation data in every form a data block takes: words, double words (an
// L suffix; a macro whose name ends in L is a word), narrow and wide strings,
// octal and hexadecimal escapes.
TEST_F(ResourceFields, CreationDataForms) {
  Roads("dataforms",
        "#include <windows.h>\r\n#define IDC_SMALL 3\r\n101 DIALOGEX 0, 0, 200, 100\r\nSTYLE DS_SETFONT | WS_POPUP\r\n"
        "FONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n"
        "  CONTROL 7, 1000, \"Button\", 0x50010000, 1, 1, 40, 10\r\n"
        "  BEGIN\r\n    1, 2L, \"ab\", L\"c\", \"\\001\\x7f\\\\\"\"\", 0x10000L, IDC_SMALL\r\n  END\r\n"
        "  CONTROL \"t\", 1001, \"Static\", 0x50000000, 1, 12, 40, 10 { -1 }\r\nEND\r\n");
}

TEST_F(ResourceFields, MenuExWordsAndPopupHelpIds) {
  for (uint32_t seed : {1u, 2u}) Roads("menus" + std::to_string(seed), Menus(seed));
}

TEST_F(ResourceFields, NumbersAndStringNamesSpeltAlikeAreTwoResources) {
  const std::string script = TwinNames();
  Roads("twins", script);
  EXPECT_NE(ReadAll(dir_ + "/twins/b/app.rc").find("\"101\" DIALOGEX"), std::string::npos);
}

}  // namespace
