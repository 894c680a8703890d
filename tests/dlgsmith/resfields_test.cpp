// Fields of dialogs and extended menus that few scripts spell but a .res
// holds: a dialog's class given by an ordinal, help IDs, control texts given
// by an ordinal on any control, creation data, and MENUEX type and state
// words with bits no option word names, and popup help IDs. Scripts that
// draw them at random (fixed seeds) are compiled by windres, the oracle;
// every road through Dlgsmith (script to .res, .res to .res, .res to script
// and back, script to script) must give the same resources.
//
// A second draw covers the kinds and fields the domain sweep leaves out:
// toolbars, fonts, DLGINIT, icons and cursors, version blocks, MENUEX with
// every bit, string IDs at block edges, accelerator control keys, and the
// dialog fields compilers keep whole (32-bit control IDs, style bits
// without a name, long font faces, any italic byte, dialogs without a
// font). DLG_FIELD_SEEDS sets how many seeds it draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// --- Kinds and fields --------------------------------------------------------------

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An icon or cursor file of `count` 32-bit 16 x 16 images drawn from rng
// (hot spots for a cursor).
std::string ImageFile(std::mt19937& rng, bool cursor, int count) {
  std::string out;
  PutLe(out, 0, 2), PutLe(out, cursor ? 2 : 1, 2), PutLe(out, count, 2);
  std::vector<std::string> images;
  for (int i = 0; i < count; ++i) {
    const int side = i ? 32 : 16;
    std::string dib;
    PutLe(dib, 40, 4), PutLe(dib, side, 4), PutLe(dib, side * 2, 4), PutLe(dib, 1, 2), PutLe(dib, 32, 2);
    PutLe(dib, 0, 4), PutLe(dib, side * side * 4 + side * 4, 4);
    for (int k = 0; k < 4; ++k) PutLe(dib, 0, 4);
    for (int k = 0; k < side * side; ++k) PutLe(dib, rng() | 0xFF000000u, 4);
    for (int k = 0; k < side; ++k) PutLe(dib, rng() & 0xFFFF0000u, 4);  // AND mask rows
    images.push_back(dib);
  }
  uint32_t offset = 6 + 16 * count;
  for (int i = 0; i < count; ++i) {
    const int side = i ? 32 : 16;
    out += static_cast<char>(side), out += static_cast<char>(side), out += '\0', out += '\0';
    PutLe(out, cursor ? rng() % side : 1, 2), PutLe(out, cursor ? rng() % side : 32, 2);
    PutLe(out, static_cast<uint32_t>(images[i].size()), 4), PutLe(out, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return out;
}

// A font file: a version 2 header (118 bytes) naming its face, then bytes.
std::string FontFile(std::mt19937& rng) {
  std::string out(118, '\0');
  const std::string tail = "Face" + std::to_string(rng() % 100) + '\0' + std::string(1 + rng() % 9, 'g');
  const uint32_t size = static_cast<uint32_t>(out.size() + tail.size());
  for (int i = 0; i < 2; ++i) out[i] = static_cast<char>(0x200 >> (8 * i));
  for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<char>(size >> (8 * i));
  for (int i = 0; i < 4; ++i) out[105 + i] = static_cast<char>(118 >> (8 * i));
  return out + tail;
}

struct Drawn {
  std::string script;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

// With forLlvm, what llvm-rc does not read is drawn but left out (MENUEX,
// toolbars, CONTROL on ASCII keys) and italic is 0 or 1 (llvm-rc takes it
// as a yes or no).
Drawn KindsAndFields(uint32_t seed, bool forLlvm = false) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  Drawn d;
  std::string& rc = d.script;
  std::string left;
  std::string& only = forLlvm ? left : rc;
  rc = "#include <windows.h>\r\n#include <commctrl.h>\r\n";
  // Dialogs: 32-bit IDs, unnamed style bits, extended style 0x4, long faces,
  // italic bytes, with and without FONT.
  for (int n = 0; n < 3; ++n) {
    const bool ex = n != 2;
    const bool font = pick(3) != 0 || ex;
    const uint32_t style = 0x80C00000u | (font ? 0x40u : 0u) | (pick(2) ? 0x4000u : 0u) | (pick(2) ? 0x8000u : 0u);
    rc += std::to_string(101 + n) + (ex ? " DIALOGEX" : " DIALOG") + " 0, 0, 120, 90\r\nSTYLE " + Hex(style) + "\r\n";
    if (pick(2)) rc += "EXSTYLE " + Hex(pick(2) ? 0x4u : 0x10004u) + "\r\n";
    if (font) {
      std::string face = "Face";
      for (uint32_t k = 0, len = 28 + pick(13); face.size() < len; ++k) face += static_cast<char>('a' + pick(26));
      rc += "FONT " + std::to_string(6 + pick(10)) + ", \"" + face + "\"";
      if (ex)
        rc += ", " + std::to_string(pick(1000)) + ", " + std::to_string(pick(forLlvm ? 2 : 256)) + ", " +
              std::to_string(pick(256));
      rc += "\r\n";
    }
    rc += "BEGIN\r\n";
    static const int64_t kIds[] = {1, 65535, 65536, 70000, -2, 0x7FFFFFFF, -65536, 0x12345678};
    static const char* const kTexts[] = {"c", "q\"\"d", "b\\\\s", "t\\tx"};
    for (int k = 0; k < 5; ++k) {
      const int64_t id = ex ? kIds[pick(8)] : static_cast<int64_t>(pick(65535) + 1);
      const bool listView = pick(2);
      const std::string idText = id < 0 ? "(" + std::to_string(id) + ")" : std::to_string(id);
      rc += "  CONTROL \"" + std::string(kTexts[pick(4)]) + "\", " + idText + ", " +
            (listView ? "\"SysListView32\", 0x50010001" : "\"Static\", 0x50000000") + ", 1, " + std::to_string(k * 12) +
            ", 60, 10, " + Hex(pick(2) ? 0x4u : (pick(2) ? 0x204u : 0u)) + "\r\n";
    }
    rc += "END\r\n";
  }
  // MENUEX: every type and state bit, separators with texts and IDs.
  only += "1 MENUEX\r\nBEGIN\r\n  POPUP \"P\", 5, " + Hex(rng() & ~0x800u) + ", " + Hex(rng()) + ", " + Hex(rng()) +
          "\r\n  BEGIN\r\n";
  for (int i = 0; i < 6; ++i) {
    uint32_t type = pick(3) ? rng() : 0x800u;
    only += "    MENUITEM \"" + std::string(pick(2) ? "t\"\"\\\\" : "") + std::to_string(i) + "\", " +
            std::to_string(pick(3) ? rng() : 0) + ", " + Hex(type) + ", " + Hex(rng()) + "\r\n";
  }
  only += "  END\r\nEND\r\n";
  // Strings at block edges: 0, 15, 16, 65519, 65520, 65535; an all-empty block.
  rc += "STRINGTABLE\r\nBEGIN\r\n";
  static const uint32_t kEdges[] = {0, 15, 16, 31, 32, 4095, 4096, 65519, 65520, 65534, 65535};
  for (uint32_t id : kEdges)
    if (pick(3)) rc += "  " + std::to_string(id) + ", \"" + (pick(4) ? "s" + std::to_string(id) : "") + "\"\r\n";
  rc += "  " + std::to_string(16 * (100 + pick(50)) + pick(16)) + ", \"\"\r\nEND\r\n";
  // Accelerators: control keys 1-26 with CONTROL (and SHIFT, ALT). (windres
  // reads "^X" as a virtual key, the other compilers as a control character.)
  only += "1 ACCELERATORS\r\nBEGIN\r\n";
  for (int i = 0; i < 6; ++i) {
    const uint32_t key = 1 + pick(26);
    only += "  " + std::to_string(key) + ", " + std::to_string(300 + i) + ", ASCII, CONTROL" +
            (pick(2) ? ", SHIFT" : "") + (pick(2) ? ", ALT" : "") + "\r\n";
  }
  only += "END\r\n";
  // Version information with every fixed field and a few strings.
  auto quad = [&] {
    return std::to_string(pick(65536)) + ", " + std::to_string(pick(65536)) + ", " + std::to_string(pick(65536)) +
           ", " + std::to_string(pick(65536));
  };
  rc += "1 VERSIONINFO\r\nFILEVERSION " + quad() + "\r\nPRODUCTVERSION " + quad() + "\r\nFILEFLAGSMASK " + Hex(rng()) +
        "\r\nFILEFLAGS " + Hex(rng()) + "\r\nFILEOS " + Hex(rng()) + "\r\nFILETYPE " + Hex(rng()) +
        "\r\nFILESUBTYPE " + Hex(rng()) + "\r\nBEGIN\r\n  BLOCK \"StringFileInfo\"\r\n  BEGIN\r\n"
        "    BLOCK \"040904B0\"\r\n    BEGIN\r\n";
  for (int i = 0, n = 1 + pick(4); i < n; ++i)
    rc += "      VALUE \"Key" + std::to_string(i) + "\", \"v" + std::to_string(rng() % 1000) + "\"\r\n";
  rc += "    END\r\n  END\r\n  BLOCK \"VarFileInfo\"\r\n  BEGIN\r\n    VALUE \"Translation\", 0x409, 1200\r\n"
        "  END\r\nEND\r\n";
  // A toolbar, DLGINIT data, a font, icons and a cursor from files.
  only += "7 TOOLBAR " + std::to_string(8 + pick(17)) + ", " + std::to_string(8 + pick(17)) + "\r\nBEGIN\r\n";
  for (int i = 0, n = 1 + pick(6); i < n; ++i)
    only += pick(4) ? "  BUTTON " + std::to_string(1 + pick(65535)) + "\r\n" : std::string("  SEPARATOR\r\n");
  only += "END\r\n";
  rc += "101 DLGINIT\r\nBEGIN\r\n  1000, 0x403, 6, 0, \"a\\000\\001\\\\b\\000\", " + std::to_string(pick(65536)) +
        ", 0x403, 2, 0, \"x\\000\", 0\r\nEND\r\n";
  d.files.push_back({"f.fnt", FontFile(rng)});
  rc += "3 FONT \"f.fnt\"\r\n";
  for (int i = 0; i < 2; ++i) {
    const std::string name = "i" + std::to_string(i) + ".ico";
    d.files.push_back({name, ImageFile(rng, false, 1 + i)});
    rc += std::to_string(20 + i) + " ICON \"" + name + "\"\r\n";
  }
  d.files.push_back({"c.cur", ImageFile(rng, true, 1)});
  rc += "30 CURSOR \"c.cur\"\r\n";
  return d;
}

// windres writes a toolbar's words as double words, and lays out and names
// the font directory its own way: its listing line is turned into the form
// the other compilers write, and font directories are left out. It also
// writes 1 as every cursor's bit count in a cursor group (llvm-rc and
// Dlgsmith take the image's): that field is not compared.
std::string CompilerForms(const std::string& listing) {
  std::string out;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    if (line.rfind("#7 ", 0) == 0) continue;
    if (line.rfind("#12 ", 0) == 0) {
      const size_t at = line.rfind(' ') + 1;
      for (size_t p = at + 12 + 12; p + 4 <= line.size(); p += 28) line.replace(p, 4, "....");
    }
    if (line.rfind("#241 ", 0) == 0) {
      const size_t at = line.rfind(' ') + 1;
      std::string hex = line.substr(at);
      auto dword = [&](size_t i) { return static_cast<uint32_t>(std::stoul(hex.substr(i * 8, 8), nullptr, 16)); };
      auto swap = [](uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); };
      // Double words: width, height, count and the IDs; the words form
      // starts with version 1.
      if (hex.size() >= 24 && hex.compare(0, 4, "0100") != 0) {
        const uint32_t count = swap(dword(2));
        std::string words;
        auto word = [&](uint32_t v) {
          char b[8];
          std::snprintf(b, sizeof b, "%02x%02x", v & 0xFF, (v >> 8) & 0xFF);
          words += b;
        };
        word(1), word(swap(dword(0))), word(swap(dword(1))), word(count);
        for (uint32_t i = 0; i < count && (3 + i) * 8 < hex.size(); ++i) word(swap(dword(3 + i)));
        while (words.size() % 8) words += "00";
        line = line.substr(0, at) + words;
      }
    }
    out += line + "\n";
  }
  return out;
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
  // The listing of a .res: images numbered in group order, toolbars and
  // font directories in one form (see CompilerForms).
  std::string Listing(const std::string& res) {
    return CompilerForms(dlglist::ListingWithDialogs(ReadAll(res), true));
  }
  std::string Windres(const std::string& rc, const std::string& res) {
    std::string out;
    // Run in the script's folder, where its files are.
    const std::string folder = rc.substr(0, rc.rfind('/'));
    EXPECT_EQ(RunTool("/bin/sh", {"-c", "cd '" + folder + "' && " + kWindres + "'" + res + "' '" + rc + "' 2>&1"}, out),
              0)
        << out << ReadAll(rc);
    return Listing(res);
  }
  std::string Dlgsmith(const std::string& in, const std::string& out) {
    std::string messages;
    EXPECT_EQ(RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages), 0) << messages;
    return out.size() > 4 && out.compare(out.size() - 4, 4, ".res") == 0 ? Listing(out) : std::string();
  }
  // Every road gives the resources windres compiles from the script.
  void Roads(const std::string& name, const std::string& script,
             const std::vector<std::pair<std::string, std::string>>& files = {}) {
    SCOPED_TRACE(name);
    const std::string d = dir_ + "/" + name;
    for (const char* sub : {"/a", "/b"}) port::CreateFolderPath(port::FromUtf8(d + sub));
    port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), script);
    for (const auto& [file, bytes] : files) port::WriteWholeFile(port::FromUtf8(d + "/" + file), bytes);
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

// The fields of one case each, every road against windres.
TEST_F(ResourceFields, FieldsKeptWhole) {
  Roads("fields",
        "#include <windows.h>\r\n"
        // 32-bit control IDs; unnamed style bits; extended style 0x4.
        "1 DIALOGEX 0, 0, 100, 50\r\nSTYLE 0x80C8C040\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n"
        "  CONTROL \"a\", 70000, \"Static\", 0x50000000, 0, 0, 5, 5\r\n"
        "  CONTROL \"b\", (-2), \"Static\", 0x50000000, 0, 0, 5, 5\r\n"
        "  CONTROL \"c\", 0x7FFFFFFF, \"Static\", 0x50000000, 0, 0, 5, 5\r\n"
        "  CONTROL \"\", 9, \"SysListView32\", 0x50010001, 0, 9, 50, 30, 0x4\r\nEND\r\n"
        // A face of 40 characters, italic 255.
        "2 DIALOGEX 0, 0, 100, 50\r\nSTYLE 0x80C80040\r\n"
        "FONT 8, \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd\", 400, 255, 0\r\nBEGIN\r\nEND\r\n"
        // No FONT: no font block, no DS_SETFONT.
        "3 DIALOG 0, 0, 100, 50\r\nSTYLE WS_POPUP | WS_CAPTION\r\nCAPTION \"x\"\r\nBEGIN\r\n"
        "  CONTROL \"t\", 5, \"Static\", 0x50000000, 1, 1, 40, 8\r\nEND\r\n"
        // A separator beside a text and an ID.
        "1 MENUEX\r\nBEGIN\r\n  POPUP \"&File\", 10\r\n  BEGIN\r\n    MENUITEM \"Text\", 20, 0x0800, 0\r\n"
        "    MENUITEM \"all\", 21, 0xFFFFFFFF, 0xFFFFFFFF\r\n  END\r\nEND\r\n"
        // A block whose only string is empty.
        "STRINGTABLE\r\nBEGIN\r\n  200, \"\"\r\n  300, \"x\"\r\nEND\r\n"
        // Control keys with CONTROL as windres writes them.
        "1 ACCELERATORS\r\nBEGIN\r\n  1, 100, ASCII, CONTROL\r\n  26, 101, CONTROL\r\n"
        "  5, 104, ASCII, CONTROL, SHIFT, ALT\r\nEND\r\n");
  // The script written for the dialog without FONT keeps its STYLE line.
  const std::string written = ReadAll(dir_ + "/fields/a/app.rc");
  EXPECT_NE(written.find("3 DIALOG 0, 0, 100, 50\r\nSTYLE WS_BORDER | WS_CAPTION | WS_DLGFRAME | WS_POPUP\r\n"),
            std::string::npos)
      << written;
}

// llvm-rc reads dialogs (not MENUEX, nor CONTROL on an ASCII key, and it
// takes the italic byte as a yes or no): the dialog fields Dlgsmith writes
// read back there as windres compiles the script.
TEST_F(ResourceFields, DialogFieldsReadByLlvmRc) {
  if (!HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
  const std::string d = dir_ + "/llvm";
  port::CreateFolderPath(port::FromUtf8(d + "/a"));
  port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"),
                       "1 DIALOGEX 0, 0, 100, 50\r\nSTYLE 0x80C8C040\r\nEXSTYLE 0x4\r\n"
                       "FONT 8, \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd\", 700, 1, 2\r\nBEGIN\r\n"
                       "  CONTROL \"a\", 70000, \"Static\", 0x50000000, 0, 0, 5, 5\r\n"
                       "  CONTROL \"b\", (-2), \"Static\", 0x50000000, 0, 0, 5, 5\r\n"
                       "  CONTROL \"c\", 0x7FFFFFFF, \"SysListView32\", 0x50010001, 0, 0, 5, 5, 0x4\r\nEND\r\n"
                       "2 DIALOG 0, 0, 100, 50\r\nSTYLE 0x80C00000\r\nBEGIN\r\n"
                       "  CONTROL \"t\", 5, \"Static\", 0x50000000, 1, 1, 40, 8\r\nEND\r\n");
  const std::string original = Windres(d + "/orig.rc", d + "/orig.res");
  Dlgsmith(d + "/orig.rc", d + "/a/app.rc");
  std::string out;
  ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + d + "/a' && llvm-rc /I /usr/share/mingw-w64/include /FO ../llvm.res "
                                      "app.rc 2>&1"},
                    out),
            0)
      << out;
  EXPECT_EQ(Listing(d + "/llvm.res"), original) << ReadAll(d + "/a/app.rc");
}

TEST_F(ResourceFields, KindsAndFieldsDrawnReadByLlvmRc) {
  if (!HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
  const char* more = std::getenv("DLG_FIELD_SEEDS");
  const uint32_t seeds = more ? static_cast<uint32_t>(std::strtoul(more, nullptr, 10)) : 1;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    const Drawn drawn = KindsAndFields(seed, true);
    const std::string d = dir_ + "/llvmkinds" + std::to_string(seed);
    port::CreateFolderPath(port::FromUtf8(d + "/a"));
    port::WriteWholeFile(port::FromUtf8(d + "/orig.rc"), drawn.script);
    for (const auto& [file, bytes] : drawn.files) port::WriteWholeFile(port::FromUtf8(d + "/" + file), bytes);
    const std::string original = Windres(d + "/orig.rc", d + "/orig.res");
    Dlgsmith(d + "/orig.rc", d + "/a/app.rc");
    std::string out;
    ASSERT_EQ(RunTool("/bin/sh", {"-c", "cd '" + d + "/a' && llvm-rc /I /usr/share/mingw-w64/include /FO ../llvm.res "
                                        "app.rc 2>&1"},
                      out),
              0)
        << out << ReadAll(d + "/a/app.rc");
    EXPECT_EQ(Listing(d + "/llvm.res"), original) << ReadAll(d + "/a/app.rc");
  }
}

TEST_F(ResourceFields, KindsAndFieldsDrawn) {
  const char* more = std::getenv("DLG_FIELD_SEEDS");
  const uint32_t seeds = more ? static_cast<uint32_t>(std::strtoul(more, nullptr, 10)) : 2;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    const Drawn drawn = KindsAndFields(seed);
    const std::string d = dir_ + "/kinds" + std::to_string(seed);
    Roads("kinds" + std::to_string(seed), drawn.script, drawn.files);
    // The C export of the same resources is C a compiler takes.
    if (HaveTool("i686-w64-mingw32-gcc")) {
      std::string out;
      ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", d + "/orig.rc", d + "/out.c"}, out), 0) << out;
      port::WriteWholeFile(port::FromUtf8(d + "/wrap.c"),
                           "#include <windows.h>\n#include <commctrl.h>\nvoid f(void) {\n#include \"out.c\"\n}\n");
      EXPECT_EQ(RunTool("i686-w64-mingw32-gcc", {"-fsyntax-only", "-Werror", d + "/wrap.c"}, out), 0)
          << out << ReadAll(d + "/out.c");
    }
  }
}

// A string ID outside one word is refused where it is read, naming it.
TEST_F(ResourceFields, StringIdsOutsideOneWordAreRefused) {
  struct Case {
    const char* id;
    bool accepted;
  } const cases[] = {{"65535", true}, {"0", true}, {"65536", false}, {"70000", false}, {"-1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string rc = dir_ + "/ids.rc", res = dir_ + "/ids.res";
    std::remove(res.c_str());
    port::WriteWholeFile(port::FromUtf8(rc), std::string("STRINGTABLE\r\nBEGIN\r\n  1, \"one\"\r\n  ") + c.id +
                                                 ", \"x\"\r\nEND\r\n");
    std::string messages;
    EXPECT_EQ(RunTool(DLGSMITH_EXE, {"-convert", rc, res}, messages) == 0, c.accepted) << messages;
    EXPECT_EQ(port::FileExists(port::FromUtf8(res)), c.accepted);
    if (!c.accepted) EXPECT_NE(messages.find("does not fit in 16 bits"), std::string::npos) << messages;
  }
}

// Quotes and backslashes in menu texts, control classes and captions give
// C that a C compiler takes.
TEST_F(ResourceFields, CExportCompiles) {
  if (!HaveTool("i686-w64-mingw32-gcc")) GTEST_SKIP() << "no C compiler";
  const std::string rc = dir_ + "/c.rc", c = dir_ + "/out.c", wrapper = dir_ + "/wrap.c";
  port::WriteWholeFile(port::FromUtf8(rc),
                       "#include <windows.h>\r\n1 DIALOGEX 0, 0, 100, 50\r\n"
                       "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\n"
                       "CAPTION \"a \"\"q\"\" \\\\ b\\a\"\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n"
                       "  CONTROL \"t\"\"x\\\\y\", 1000, \"My\"\"Cls\\\\z\", 0x50000000, 0, 0, 5, 5\r\nEND\r\n"
                       "2 MENU\r\nBEGIN\r\n  POPUP \"P\"\"o\\\\p\"\r\n  BEGIN\r\n"
                       "    MENUITEM \"a\"\"b\\\\c\\tCtrl+\"\"Q\"\"\", 100\r\n  END\r\nEND\r\n");
  std::string out;
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", rc, c}, out), 0) << out;
  port::WriteWholeFile(port::FromUtf8(wrapper), "#include <windows.h>\n#include <commctrl.h>\nvoid f(void) {\n"
                                                "#include \"out.c\"\n}\n");
  EXPECT_EQ(RunTool("i686-w64-mingw32-gcc", {"-fsyntax-only", "-Werror", wrapper}, out), 0) << out << ReadAll(c);
  const std::string code = ReadAll(c);
  EXPECT_NE(code.find("TEXT(\"a\\\"b\\\\c\\tCtrl+\\\"Q\\\"\")"), std::string::npos) << code;
}

}  // namespace
