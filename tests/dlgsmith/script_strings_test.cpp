// Resource strings are read as the resource compilers read them: escapes by
// letter and by number, narrow numeric escapes as bytes of the script's code
// page; a text read from a .res is written back in a form every compiler
// reads as the same characters. windres and llvm-rc are the oracles. Also:
// accelerator events with "^", string-table strings too long to store, and
// version string blocks given twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"
#include "dialog_lister.h"
#include "res_lister.h"
#include "tool_util.h"

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;
using dlgtest::U;

// id -> the string's UTF-16 units, from the RT_STRING blocks of a .res.
using Strings = std::map<unsigned, std::u16string>;

Strings StringsOf(const std::string& path) {
  Strings out;
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(ReadAll(path), entries, why)) return out;
  for (const reslist::Entry& e : entries) {
    if (e.type != "#6") continue;
    unsigned block = static_cast<unsigned>(std::stoul(e.name.substr(1)));
    size_t p = 0;
    auto word = [&](size_t at) {
      return static_cast<char16_t>(static_cast<unsigned char>(e.data[at]) | static_cast<unsigned char>(e.data[at + 1]) << 8);
    };
    for (unsigned i = 0; i < 16 && p + 2 <= e.data.size(); ++i) {
      size_t n = word(p);
      p += 2;
      std::u16string text;
      for (size_t k = 0; k < n && p + 2 <= e.data.size(); ++k, p += 2) text += word(p);
      if (n) out[(block - 1) * 16 + i] = text;
    }
  }
  return out;
}

std::string Units(const std::u16string& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

class ScriptStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = port::NativePath(port::FullPath(u"script_strings_e2e"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_));
  }
  int Convert(const std::string& in, const std::string& out, std::string& messages) {
    return RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages);
  }
  // A STRINGTABLE of the bodies (ids 1, 2, ...) under the code page's pragma.
  std::string Script(uint32_t codePage, const std::vector<std::string>& bodies) {
    std::string s = "#pragma code_page(" + std::to_string(codePage) + ")\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n";
    for (size_t i = 0; i < bodies.size(); ++i) s += "  " + std::to_string(i + 1) + ", " + bodies[i] + "\n";
    return s + "END\n";
  }
  bool Windres(const std::string& rc, const std::string& res, std::string& out) {
    return RunTool("i686-w64-mingw32-windres", {rc, "-O", "res", "-o", res}, out) == 0;
  }
  bool LlvmRc(const std::string& rc, uint32_t codePage, const std::string& res, std::string& out) {
    return RunTool("llvm-rc", {"/C", std::to_string(codePage), "/FO", res, "--", rc}, out) == 0;
  }
  std::string dir_;
};

// Each case is one string of the script; the compilers' strings are the
// expectation. "\b" (llvm-rc keeps it as two characters), "\f" and "\v"
// (the same) are read as windres reads them, and checked against it only.
TEST_F(ScriptStrings, EscapesReadAsTheCompilersReadThem) {
  const bool windres = HaveTool("i686-w64-mingw32-windres"), llvm = HaveTool("llvm-rc");
  if (!windres && !llvm) GTEST_SKIP() << "no resource compiler";
  struct Table {
    uint32_t codePage;
    std::vector<std::string> both;         // both compilers agree
    std::vector<std::string> windresOnly;  // llvm-rc reads these otherwise (or not at all)
  } tables[] = {
      {1252,
       {R"("\x41BC")", R"("x\x2D1F")", R"("Press \x46\x31")", R"("\101\1014")", R"("a\ab")", R"("a\010b\x08c")",
        R"("\0101")", R"("\x1FF")", R"("\200 \231 \x85")", R"("\xE9 \x80 \x9F")", R"("\xC3\xA9")", R"("a\\b\qc")",
        R"("\x81\x8D")", R"("\7\07\007")", R"(L"\x41BC")", R"(L"\x41BCD")", R"(L"\200\x80")", R"(L"\a\777")",
        R"("tab\there\nline\r")"},
       {R"("a\bb")", R"("\f\v")", R"("\710")"}},
      {936,
       {},
       {R"("\xC4\xE3\xBA\xC3")", R"("a\xC4\xE3b")", R"("\xC4A")", R"("\xC4 x")", R"("\x80")", R"("\xC4")",
        R"("\304\343")", R"("\x41BC\xC4\xE3")", R"(L"\xC4\xE3")"}},
      {65001,
       {},
       {R"("\xC3\xA9")", R"("\xE4\xBD\xA0")", R"("\xF0\x9F\x98\x80")", R"("\xE9")", R"("x\xC3\xA9\x41BC")"}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE("code page " + std::to_string(t.codePage));
    std::vector<std::string> bodies = t.both;
    bodies.insert(bodies.end(), t.windresOnly.begin(), t.windresOnly.end());
    const std::string rc = dir_ + "/cp" + std::to_string(t.codePage) + ".rc";
    port::WriteWholeFile(U(rc), Script(t.codePage, bodies));
    std::string messages, out;
    ASSERT_EQ(Convert(rc, rc + ".res", messages), 0) << messages;
    const Strings mine = StringsOf(rc + ".res");
    auto check = [&](const Strings& oracle, size_t count, const char* who) {
      for (size_t i = 1; i <= count; ++i) {
        auto m = mine.find(static_cast<unsigned>(i)), o = oracle.find(static_cast<unsigned>(i));
        ASSERT_TRUE(o != oracle.end()) << who << " has no string " << i;
        ASSERT_TRUE(m != mine.end()) << "no string " << i;
        EXPECT_EQ(Units(m->second), Units(o->second)) << who << ": " << bodies[i - 1];
      }
    };
    if (windres) {
      ASSERT_TRUE(Windres(rc, rc + ".windres.res", out)) << out;
      check(StringsOf(rc + ".windres.res"), bodies.size(), "windres");
    }
    if (llvm && !t.both.empty()) {
      port::WriteWholeFile(U(rc + ".both.rc"), Script(t.codePage, t.both));
      ASSERT_TRUE(LlvmRc(rc + ".both.rc", t.codePage, rc + ".llvm.res", out)) << out;
      check(StringsOf(rc + ".llvm.res"), t.both.size(), "llvm-rc");
    }
  }
}

// Raw bytes are read in the code page the pragma names, as the escapes are
// (never guessed to be UTF-8), and a byte before a backslash never makes one
// character with it: a table of byte classes per code page against the
// compilers (windres for all, llvm-rc where it reads the code page). The
// script saved from what was read names the code page, keeps the
// characters, and compiles to the same strings.
TEST_F(ScriptStrings, RawBytesReadInThePragmasCodePage) {
  const bool windres = HaveTool("i686-w64-mingw32-windres"), llvm = HaveTool("llvm-rc");
  if (!windres && !llvm) GTEST_SKIP() << "no resource compiler";
  struct Table {
    uint32_t codePage;
    bool llvm;  // llvm-rc reads this code page
    std::vector<std::string> bodies;
  } tables[] = {
      // Single-byte: every byte its own character; UTF-8 bytes are two
      // characters; a raw byte before an escape stays apart from it.
      {1252, true,
       {"\"Copyright \xA9 2020 caf\xE9\"", "\"\xC3\xA9 \xE2\x82\xAC\"", "\"\x80\x9F\xFF\"", "\"\xE9\\n\\xA9\"",
        "\"\xC3\\xA9\"", "L\"\xA9\xE9\\x263A\"", "\"x\xE9\\\\y\""}},
      {1251, false, {"\"\xC0\xFF\"", "\"\xD0\xB0\"", "\"\xE9\\t\xC0\""}},
      // Double-byte: pairs make characters; a lead byte before a backslash
      // is alone (it joins a byte escape after it, as the compilers decode
      // the bytes after the escapes); a byte that begins nothing is the
      // character of its number.
      {936, false,
       {"\"\xC4\xE3\xBA\xC3\"", "\"\xB0\\n\"", "\"\xB0\\xA1\"", "\"\xB0\"", "\"\xB0z\"", "\"\x80\"", "\"\xFFz\"",
        "\"\x81\\n\"", "\"\xC4\xE3\\t\xBA\xC3\"", "\"\xE4\xBD\xA0z\"", "L\"\xC4\xE3\\x41\"", "\"a\xB0\\\\b\"",
        // Characters whose second byte is a backslash that starts no
        // escape: 乗乗法, and one before a letter that is no escape.
        "\"\x81\\\x81\\\xB7\xA8\"", "\"\x81\\z\""}},
      {932, false,
       {"\"\x83\\n\"", "\"\x82\xA0\xA9\"", "\"\xE3\x81\x82\xA0\"", "\"\x82\\x9F\"",
        // ソ表示, ソフト表示, 表示, 能力.
        "\"\x83\\\x95\\\x8E\xA6\"", "\"\x83\\\x83\x74\x83\x67\x95\\\x8E\xA6\"", "\"\x95\\\x8E\xA6\"",
        "\"\x94\\\x97\xCD\""}},
      // 許功夫; 949 has no trail byte 5Ch: a lead byte before one is alone.
      {950, false, {"\"\xB3\\\xA5\\\xA4\xD2\"", "\"\xA4\xA4\xA4\xE5\""}},
      {949, false, {"\"\xC7\xD1\xB1\xDB\"", "\"\xC7\\n\""}},
      {65001, true, {"\"\xC3\xA9\xE4\xBD\xA0\"", "L\"\xF0\x9F\x98\x80\""}},
      // llvm-rc refuses a byte that begins no UTF-8 character.
      {65001, false, {"\"\xC3\\n\"", "\"\xC3\\xA9\"", "\"\xE9z\""}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE("code page " + std::to_string(t.codePage));
    const std::string rc = dir_ + "/raw" + std::to_string(t.codePage) + (t.llvm ? "" : "x") + ".rc";
    port::WriteWholeFile(U(rc), Script(t.codePage, t.bodies));
    std::string messages, out;
    ASSERT_EQ(Convert(rc, rc + ".res", messages), 0) << messages;
    const Strings mine = StringsOf(rc + ".res");
    auto check = [&](const Strings& other, const char* who) {
      for (size_t i = 1; i <= t.bodies.size(); ++i) {
        auto m = mine.find(static_cast<unsigned>(i)), o = other.find(static_cast<unsigned>(i));
        ASSERT_TRUE(o != other.end()) << who << " has no string " << i;
        ASSERT_TRUE(m != mine.end()) << "no string " << i;
        // windres widens the raw bytes of a wide string with their sign.
        if (t.bodies[i - 1][0] == 'L' && who[0] == 'w') continue;
        EXPECT_EQ(Units(m->second), Units(o->second)) << who << ": " << t.bodies[i - 1];
      }
    };
    if (windres) {
      ASSERT_TRUE(Windres(rc, rc + ".windres.res", out)) << out;
      check(StringsOf(rc + ".windres.res"), "windres");
    }
    if (llvm && t.llvm) {
      ASSERT_TRUE(LlvmRc(rc, t.codePage, rc + ".llvm.res", out)) << out;
      check(StringsOf(rc + ".llvm.res"), "llvm-rc");
    }
    // Saved unchanged as a script, in the code page it names.
    const std::string saved = dir_ + "/saved" + std::to_string(t.codePage) + (t.llvm ? "" : "x") + ".rc";
    ASSERT_EQ(Convert(rc, saved, messages), 0) << messages;
    EXPECT_NE(ReadAll(saved).find("#pragma code_page(" + std::to_string(t.codePage) + ")"), std::string::npos);
    ASSERT_EQ(Convert(saved, saved + ".res", messages), 0) << messages;
    check(StringsOf(saved + ".res"), "the saved script");
    if (windres) {
      ASSERT_TRUE(Windres(saved, saved + ".windres.res", out)) << out;
      check(StringsOf(saved + ".windres.res"), "windres on the saved script");
    }
  }
}

// Generated narrow strings (fixed seed) of plain characters, hex escapes of
// one to three digits, octal escapes and escapes by letter, under code page
// 1252, checked against llvm-rc (windres cuts some of these strings short).
TEST_F(ScriptStrings, GeneratedNarrowStringsMatchTheCompiler) {
  if (!HaveTool("llvm-rc")) GTEST_SKIP() << "no llvm-rc";
  std::mt19937 rng(62);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* kPlain = "aZ09fF x-";
  const char* kLetters = "antr\\";
  std::vector<std::string> bodies;
  for (int s = 0; s < 300; ++s) {
    std::string body = "\"";
    for (int k = 1 + pick(6); k > 0; --k) {
      char buf[8];
      switch (pick(4)) {
        case 0: body += kPlain[pick(9)]; break;
        case 1:
          if (pick(3))
            std::snprintf(buf, sizeof buf, pick(2) ? "%X" : "%02x", 1 + pick(255));
          else
            std::snprintf(buf, sizeof buf, "%x", 1 + pick(15));
          body += std::string("\\x") + buf;
          break;
        case 2:  // three digits: a digit after a shorter one would join it
          std::snprintf(buf, sizeof buf, "%03o", 1 + pick(255));
          body += std::string("\\") + buf;
          break;
        default: body += std::string("\\") + kLetters[pick(5)];
      }
    }
    bodies.push_back(body + "\"");
  }
  const std::string rc = dir_ + "/gen.rc";
  port::WriteWholeFile(U(rc), Script(1252, bodies));
  std::string messages, out;
  ASSERT_EQ(Convert(rc, rc + ".res", messages), 0) << messages;
  const Strings mine = StringsOf(rc + ".res");
  ASSERT_TRUE(LlvmRc(rc, 1252, rc + ".llvm.res", out)) << out;
  const Strings oracle = StringsOf(rc + ".llvm.res");
  ASSERT_EQ(oracle.size(), bodies.size());
  for (size_t i = 1; i <= bodies.size(); ++i) {
    auto m = mine.find(static_cast<unsigned>(i)), o = oracle.find(static_cast<unsigned>(i));
    ASSERT_TRUE(m != mine.end() && o != oracle.end()) << bodies[i - 1];
    EXPECT_EQ(Units(m->second), Units(o->second)) << bodies[i - 1];
  }
}

// Wide strings with escapes in every statement that takes a name or a text
// (a dialog's caption, class and font face, control texts and classes,
// menu items and popups, strings, version keys and values), and narrow
// escapes in accelerator keys, drawn from fixed seeds: Dlgsmith's .res is
// what windres and llvm-rc build from the script, and both build it again
// from the script Dlgsmith saves, which Dlgsmith reads back alike. (llvm-rc
// refuses escapes in an accelerator's key: its script has none.)
TEST_F(ScriptStrings, GeneratedWideTextsMatchTheCompilers) {
  const bool windres = HaveTool("i686-w64-mingw32-windres"), llvm = HaveTool("llvm-rc");
  if (!windres && !llvm) GTEST_SKIP() << "neither windres nor llvm-rc is installed";
  const std::string inc = DLG_SOURCE "/include";
  auto listing = [](const std::string& path) { return dlglist::ListingWithDialogs(ReadAll(path)); };
  // A dialog's class compares without case: windres writes it in upper
  // case (a window class name is one in any case).
  auto folded = [](std::string text) {
    for (size_t at = text.find(" menu "); at != std::string::npos; at = text.find(" menu ", at + 1)) {
      const size_t open = text.find(" class \"", at), close = text.find("\" title ", at);
      if (open == std::string::npos || close == std::string::npos) break;
      for (size_t i = open; i < close; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
    }
    return text;
  };
  auto compile = [&](bool gnu, const std::string& rc, const std::string& res, std::string& out) {
    std::remove(res.c_str());
    if (gnu)
      return RunTool("i686-w64-mingw32-windres", {"-c", "65001", "-I", inc, "-O", "res", "-o", res, rc}, out) == 0;
    return RunTool("llvm-rc", {"-I", inc, "/C", "65001", "/FO", res, "--", rc}, out) == 0;
  };
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(0x71de0 + seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A wide literal: characters by escape (\x with four digits, three
    // octal digits, letters) or as written; names take letters only.
    auto wide = [&](bool name) {
      std::string body = "L\"";
      for (int k = 1 + pick(5); k > 0; --k) {
        char buf[16];
        const int kind = pick(name ? 3 : 5);
        if (kind == 0) {
          // Names are saved as text (in the system code page, 936, by
          // default): they draw from what it holds, texts from beyond it.
          static const unsigned kCjk[] = {0x4E2D, 0x5B8B, 0x4F53, 0x6587, 0x0416, 0x9F99, 0x00C4, 0x00E5};
          std::snprintf(buf, sizeof buf, pick(2) ? "\\x%04X" : "\\x%04x", kCjk[pick(name ? 6 : 8)]);
          body += buf;
        } else if (kind == 1) {
          std::snprintf(buf, sizeof buf, "\\x%04X", 'A' + pick(26));
          body += buf;
        } else if (kind == 2) {
          body += static_cast<char>('a' + pick(26));
        } else if (kind == 3) {
          std::snprintf(buf, sizeof buf, "\\%03o", 0x20 + pick(0x5F));
          body += buf;
        } else {
          static const char* const kLetters[] = {"\\t", "\\n", "\\\\", "\"\"", " ", "&"};
          body += kLetters[pick(6)];
        }
      }
      return body + "\"";
    };
    // An accelerator key: a letter or digit, by escape or as written,
    // "^" and a letter (llvm-rc and Dlgsmith read it as the control
    // character, windres as the letter with VIRTKEY and CONTROL: those go
    // where windres does not judge them), a tab or a backslash.
    auto key = [&](bool escapes, bool caret) {
      char buf[16];
      const int c = pick(2) ? 'A' + pick(26) : '0' + pick(10);
      if (caret) {
        std::snprintf(buf, sizeof buf, escapes && pick(2) ? "\"^\\x%02X\"" : "\"^%c\"", escapes ? 'A' + pick(26) : c);
        if (!escapes) std::snprintf(buf, sizeof buf, "\"^%c\"", 'A' + pick(26));
        return std::string(buf);
      }
      if (!escapes) {
        std::snprintf(buf, sizeof buf, "\"%c\"", c);
        return std::string(buf);
      }
      switch (pick(5)) {
        case 0: std::snprintf(buf, sizeof buf, "\"\\x%02X\"", c); break;
        case 1: std::snprintf(buf, sizeof buf, "\"\\%03o\"", c); break;
        case 2: return std::string("\"\\t\"");
        case 3: return std::string("\"\\\\\"");
        default: std::snprintf(buf, sizeof buf, "\"%c\"", c);
      }
      return std::string(buf);
    };
    auto script = [&](bool accelEscapes, bool carets, uint32_t again) {
      rng.seed(0x71de0 + seed * 7 + again);
      std::string s = "#include <windows.h>\nLANGUAGE 9, 1\n";
      for (int d = 0; d < 3; ++d) {
        s += std::to_string(100 + d) + " DIALOGEX 0, 0, 200, 100\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\n";
        s += "CAPTION " + wide(false) + "\n";
        if (pick(2)) s += "CLASS " + wide(true) + "\n";
        s += "FONT 9, " + wide(true) + ", 400, 0, 1\nBEGIN\n";
        s += "  LTEXT " + wide(false) + ", 1, 2, 2, 100, 8\n";
        s += "  CONTROL " + wide(false) + ", 2, " + wide(true) + ", WS_TABSTOP, 2, 20, 100, 10\n";
        s += "  PUSHBUTTON " + wide(false) + ", 3, 2, 40, 50, 14\nEND\n";
      }
      s += "200 MENU\nBEGIN\n  POPUP " + wide(false) + "\n  BEGIN\n";
      for (int m = 0; m < 4; ++m) s += "    MENUITEM " + wide(false) + ", " + std::to_string(300 + m) + "\n";
      s += "  END\nEND\nSTRINGTABLE\nBEGIN\n";
      for (int i = 0; i < 6; ++i) s += "  " + std::to_string(400 + i) + ", " + wide(false) + "\n";
      s += "END\n1 ACCELERATORS\nBEGIN\n";
      for (int a = 0; a < 6; ++a) {
        // No ALT, SHIFT or CONTROL: llvm-rc takes them on VIRTKEY keys only.
        s += "  " + key(accelEscapes, carets && a % 2) + ", " + std::to_string(500 + a);
        s += pick(2) ? ", NOINVERT\n" : "\n";
      }
      s += "END\n1 VERSIONINFO\nFILEVERSION 1, 2, 3, 4\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n"
           "    BLOCK \"040904B0\"\n    BEGIN\n";
      for (int v = 0; v < 3; ++v) s += "      VALUE " + wide(true) + ", " + wide(false) + "\n";
      s += "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n";
      return s;
    };
    struct Variant {
      const char* name;
      bool accelEscapes, carets, gnu, clang;
    } variants[] = {{"escapes", true, false, true, false}, {"carets", true, true, false, false},
                    {"plain", false, false, true, true}};
    for (const Variant& v : variants) {
      const std::string name = "wide" + std::to_string(seed) + v.name;
      SCOPED_TRACE(name);
      const std::string folder = dir_ + "/" + name;
      port::CreateFolderPath(U(folder + "/o"));
      const std::string rc = folder + "/a.rc";
      port::WriteWholeFile(U(rc), script(v.accelEscapes, v.carets, 0));
      std::string messages, out;
      ASSERT_EQ(Convert(rc, folder + "/d.res", messages), 0) << messages << ReadAll(rc);
      const std::string mine = listing(folder + "/d.res");
      // The caret forms without a compiler to judge them: Dlgsmith reads
      // "^\x42" as it reads "^B".
      if (v.carets) {
        std::string plain = ReadAll(rc);
        for (size_t at = plain.find("\"^\\x"); at != std::string::npos; at = plain.find("\"^\\x", at))
          plain.replace(at + 2, 4, std::string(1, static_cast<char>(std::stoi(plain.substr(at + 4, 2), nullptr, 16))));
        port::WriteWholeFile(U(folder + "/p.rc"), plain);
        ASSERT_EQ(Convert(folder + "/p.rc", folder + "/p.res", messages), 0) << messages << plain;
        EXPECT_EQ(listing(folder + "/p.res"), mine) << plain;
      }
      if (windres && v.gnu) {
        ASSERT_TRUE(compile(true, rc, folder + "/w.res", out)) << out;
        EXPECT_EQ(folded(listing(folder + "/w.res")), folded(mine)) << "windres on the script\n" << ReadAll(rc);
      }
      if (llvm && v.clang) {
        ASSERT_TRUE(compile(false, rc, folder + "/l.res", out)) << out;
        EXPECT_EQ(listing(folder + "/l.res"), mine) << "llvm-rc on the script\n" << ReadAll(rc);
      }
      // Saved as a script: both compilers and Dlgsmith build the same again.
      ASSERT_EQ(Convert(rc, folder + "/o/a.rc", messages), 0) << messages;
      const std::string saved = ReadAll(folder + "/o/a.rc");
      ASSERT_EQ(Convert(folder + "/o/a.rc", folder + "/b.res", messages), 0) << messages << saved;
      EXPECT_EQ(listing(folder + "/b.res"), mine) << "Dlgsmith on its save\n" << saved;
      if (windres && !v.carets) {
        ASSERT_TRUE(compile(true, folder + "/o/a.rc", folder + "/ws.res", out)) << out << saved;
        EXPECT_EQ(folded(listing(folder + "/ws.res")), folded(mine)) << "windres on the save\n" << saved;
      }
      if (llvm) {
        // llvm-rc reads no code page but 1252 and UTF-8: the save (in the
        // system code page, 936) goes to it in UTF-8.
        std::u16string text;
        ASSERT_TRUE(port::FromCodePage(936, saved, text));
        std::string utf8 = port::ToUtf8(text);
        const size_t pragma = utf8.find("#pragma code_page(936)");
        if (pragma != std::string::npos) utf8.replace(pragma, 22, "#pragma code_page(65001)");
        port::WriteWholeFile(U(folder + "/o/u.rc"), utf8);
        ASSERT_TRUE(compile(false, folder + "/o/u.rc", folder + "/ls.res", out)) << out << saved;
        EXPECT_EQ(listing(folder + "/ls.res"), mine) << "llvm-rc on the save\n" << saved;
      }
    }
  }
}

// Every character below 80h (and the escapes' right-align mark 8) read from
// a .res is written as a script that both compilers, and Dlgsmith, read back
// as that character: string tables, menu texts and version values.
TEST_F(ScriptStrings, ControlCharactersFromAResReadBackEverywhere) {
  const bool windres = HaveTool("i686-w64-mingw32-windres"), llvm = HaveTool("llvm-rc");
  std::string all;
  for (int c = 1; c < 0x80; ++c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    all += buf;
  }
  const std::string rc = dir_ + "/ctl.rc";
  port::WriteWholeFile(U(rc), "#pragma code_page(1252)\nLANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n  1, \"" + all +
                                  "\"\n  2, \"&Open\\aCtrl+O\"\nEND\n"
                                  "1 MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"&Open\\aCtrl+O\", 100\n"
                                  "  END\nEND\n");
  std::string messages, out;
  ASSERT_EQ(Convert(rc, dir_ + "/ctl.res", messages), 0) << messages;
  Strings first = StringsOf(dir_ + "/ctl.res");
  ASSERT_EQ(first[1].size(), 0x7Fu);
  for (int c = 1; c < 0x80; ++c) EXPECT_EQ(first[1][c - 1], c);
  EXPECT_EQ(first[2], u"&Open\bCtrl+O");
  const std::string menu = reslist::Normalised([&] {
    std::vector<reslist::Entry> e;
    std::string why;
    reslist::List(ReadAll(dir_ + "/ctl.res"), e, why);
    return e;
  }(), true);
  ASSERT_EQ(Convert(dir_ + "/ctl.res", dir_ + "/back.rc", messages), 0) << messages;
  const std::string written = ReadAll(dir_ + "/back.rc");
  EXPECT_NE(written.find("&Open\\aCtrl+O"), std::string::npos) << written;
  EXPECT_EQ(written.find("\\b"), std::string::npos) << written;
  auto listing = [](const std::string& path) {
    std::vector<reslist::Entry> e;
    std::string why;
    reslist::List(ReadAll(path), e, why);
    return reslist::Normalised(e, true);
  };
  ASSERT_EQ(Convert(dir_ + "/back.rc", dir_ + "/back.res", messages), 0) << messages;
  EXPECT_EQ(listing(dir_ + "/back.res"), menu);
  if (windres) {
    ASSERT_TRUE(Windres(dir_ + "/back.rc", dir_ + "/w.res", out)) << out;
    EXPECT_EQ(Units(StringsOf(dir_ + "/w.res")[1]), Units(first[1]));
    EXPECT_EQ(StringsOf(dir_ + "/w.res")[2], first[2]);
  }
  if (llvm) {
    ASSERT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "/C", "1252", "/FO", dir_ + "/l.res", "--",
                                  dir_ + "/back.rc"},
                      out),
              0)
        << out << written;
    EXPECT_EQ(Units(StringsOf(dir_ + "/l.res")[1]), Units(first[1]));
    EXPECT_EQ(StringsOf(dir_ + "/l.res")[2], first[2]);
  }
}

TEST(ScriptText, DecodeAndEncode) {
  struct Case {
    std::u16string text;
    bool wide;
    uint32_t codePage;
    std::u16string plain;
  } cases[] = {
      {u"\\x41BC", false, 1252, u"ABC"},
      {u"\\x41BC", true, 1252, u"\u41BC"},
      {u"\\a\\b", false, 1252, u"\b\b"},
      {u"\\200", false, 1252, u"\u20AC"},
      {u"\\200", true, 1252, u"\u0080"},
      {u"\\xC4\\xE3", false, 936, u"\u4F60"},
      {u"\\xC4A", false, 936, u"\u8141"},
      {u"\\xC4 x", false, 936, u"\u00C4 x"},
      {u"\\xC3\\xA9\\xE9", false, 65001, u"\u00E9\u00E9"},
      {u"\u00E9\\xE9", false, 1252, u"\u00E9\u00E9"},
      {u"a\\?\\'b", false, 1252, u"a\\?\\'b"},
  };
  for (const Case& c : cases) EXPECT_EQ(dlg::DecodeScriptText(c.text, c.wide, c.codePage), c.plain) << Units(c.text);
  for (char16_t c = 1; c < 0x80; ++c) {
    const std::u16string one(1, c);
    EXPECT_EQ(dlg::DecodeScriptText(dlg::EncodeScriptText(one), false, 1252), one) << static_cast<int>(c);
  }
  EXPECT_EQ(dlg::EncodeScriptText(u"\b\a\f\\\n"), u"\\a\\007\\014\\\\\\n");
}

// "^" makes a control character of a letter; before any other character it
// is refused with the line, and nothing is written.
TEST_F(ScriptStrings, CaretBeforeANonLetterIsRefused) {
  std::string messages;
  for (char c : std::string("AzZa5[@`{~0 _-\\")) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const std::string rc = dir_ + "/acc" + std::to_string(c) + ".rc";
    // The backslash is written as its escape: a lone one escapes the quote.
    const std::string key = c == '\\' ? "\\\\" : std::string(1, c);
    port::WriteWholeFile(U(rc), "1 ACCELERATORS\nBEGIN\n  \"^A\", 100\n  \"^" + key + "\", 101, ASCII\nEND\n");
    const std::string res = rc + ".res";
    if (letter) {
      EXPECT_EQ(Convert(rc, res, messages), 0) << messages;
      continue;
    }
    EXPECT_EQ(Convert(rc, res, messages), 1) << static_cast<char>(c);
    EXPECT_NE(messages.find("Line 4"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\"^\" is followed by a letter"), std::string::npos) << messages;
    EXPECT_FALSE(port::FileExists(U(res)));
  }
  // The same key with CONTROL: "{" has a control character (1Bh), "5" none.
  struct Key {
    const char* event;
    int exit;
    unsigned key;
  } keys[] = {{"\"{\"", 0, 0x1B}, {"\"a\"", 0, 1}, {"\"5\"", 1, 0}, {"0x35", 1, 0}, {"\"[\"", 1, 0}};
  for (const Key& k : keys) {
    const std::string rc = dir_ + "/ctl.rc";
    port::WriteWholeFile(U(rc), std::string("1 ACCELERATORS\nBEGIN\n  ") + k.event + ", 100, ASCII, CONTROL\nEND\n");
    std::remove((rc + ".res").c_str());
    ASSERT_EQ(Convert(rc, rc + ".res", messages), k.exit) << k.event << messages;
    if (k.exit) {
      EXPECT_NE(messages.find("Line 3"), std::string::npos) << messages;
      EXPECT_NE(messages.find("has no control character"), std::string::npos) << messages;
      continue;
    }
    std::vector<reslist::Entry> e;
    std::string why;
    ASSERT_TRUE(reslist::List(ReadAll(rc + ".res"), e, why)) << why;
    ASSERT_EQ(e.back().type, "#9");
    EXPECT_EQ(static_cast<unsigned char>(e.back().data[2]), k.key) << k.event;
  }
}

// A string's length is one word: 65535 characters are stored whole, one
// more is refused (counted after the escapes are decoded), not cut.
TEST_F(ScriptStrings, StringLongerThan65535IsRefused) {
  struct Case {
    std::string body;
    size_t stored;  // 0: refused
  } cases[] = {
      {std::string(65535, 'a'), 65535},
      {std::string(65536, 'a'), 0},
      {std::string(65535, 'a') + "\\x41", 0},
      {[] {
         std::string s;
         for (int i = 0; i < 16384; ++i) s += "\\x41";
         return s;
       }(),
       16384},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string rc = dir_ + "/long" + std::to_string(++n) + ".rc";
    port::WriteWholeFile(U(rc), "STRINGTABLE\nBEGIN\n  1, \"" + c.body + "\"\nEND\n");
    std::string messages;
    if (c.stored) {
      ASSERT_EQ(Convert(rc, rc + ".res", messages), 0) << messages;
      EXPECT_EQ(StringsOf(rc + ".res").begin()->second.size(), c.stored);
    } else {
      EXPECT_EQ(Convert(rc, rc + ".res", messages), 1);
      EXPECT_NE(messages.find("at most 65535 characters"), std::string::npos) << messages;
      EXPECT_NE(messages.find("Line 3"), std::string::npos) << messages;
      EXPECT_FALSE(port::FileExists(U(rc + ".res")));
    }
  }
}

// The StringFileInfo values of a .res: "block/name=value" lines, sorted.
std::string VersionValues(const std::string& path) {
  std::vector<reslist::Entry> entries;
  std::string why;
  std::vector<std::string> lines;
  if (!reslist::List(ReadAll(path), entries, why)) return why;
  for (const reslist::Entry& e : entries) {
    if (e.type != "#16") continue;
    const std::string& d = e.data;
    auto word = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8); };
    auto text = [&](size_t& at) {
      std::string s;
      for (; at + 1 < d.size() && word(at); at += 2) s += static_cast<char>(word(at));
      at += 2;
      return s;
    };
    auto align = [](size_t at) { return (at + 3) & ~size_t{3}; };
    // Walks the nodes: root, then children; string tables under StringFileInfo.
    std::function<void(size_t, size_t, const std::string&)> walk = [&](size_t at, size_t end, const std::string& path) {
      while (at + 6 <= end) {
        size_t length = word(at), valueLength = word(at + 2), type = word(at + 4);
        if (!length) break;
        size_t p = at + 6;
        std::string key = text(p);
        p = align(p);
        const size_t nodeEnd = at + length;
        if (type == 1 && path.find("StringFileInfo/") == 0 && std::count(path.begin(), path.end(), '/') == 2) {
          std::string value;
          size_t q = p;
          for (size_t k = 0; k < valueLength && q + 1 < nodeEnd; ++k, q += 2)
            if (word(q)) value += static_cast<char>(word(q));
          lines.push_back(path.substr(15) + key + "=" + value);
        } else if (path.empty() && key == "VS_VERSION_INFO") {
          walk(align(p + valueLength), nodeEnd, "");
        } else if (key == "StringFileInfo" || path == "StringFileInfo/") {
          walk(p, nodeEnd, path + key + "/");
        }
        at = align(nodeEnd);
        if (path.empty() && key == "VS_VERSION_INFO") break;
      }
    };
    walk(0, d.size(), "");
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Two StringFileInfo blocks of one key: the compilers keep both; Dlgsmith
// holds one block a key and gives it the values of both, with a warning,
// through .rc -> .res and .rc -> .rc -> .res. A value the two blocks give
// different texts would be lost: the script is refused.
TEST_F(ScriptStrings, VersionBlockGivenTwiceKeepsEveryValue) {
  const std::string head = "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n";
  auto block = [](const std::string& values) {
    return "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n" + values + "    END\n  END\n";
  };
  const std::string rc = dir_ + "/ver.rc";
  port::WriteWholeFile(U(rc), head + block("      VALUE \"CompanyName\", \"First\"\n") +
                                  block("      VALUE \"ProductName\", \"Second\"\n      VALUE \"CompanyName\", \"First\"\n") +
                                  "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040704E4\"\n    BEGIN\n"
                                  "      VALUE \"Comments\", \"Third\"\n    END\n  END\nEND\n");
  std::string messages, out;
  ASSERT_EQ(Convert(rc, dir_ + "/ver.res", messages), 0) << messages;
  EXPECT_NE(messages.find("040904B0 appears twice"), std::string::npos) << messages;
  const std::string expected = "040704E4/Comments=Third\n040904B0/CompanyName=First\n040904B0/ProductName=Second\n";
  EXPECT_EQ(VersionValues(dir_ + "/ver.res"), expected);
  ASSERT_EQ(Convert(rc, dir_ + "/ver2.rc", messages), 0) << messages;
  ASSERT_EQ(Convert(dir_ + "/ver2.rc", dir_ + "/ver2.res", messages), 0) << messages;
  EXPECT_EQ(VersionValues(dir_ + "/ver2.res"), expected);
  if (HaveTool("i686-w64-mingw32-windres")) {
    ASSERT_TRUE(Windres(rc, dir_ + "/w.res", out)) << out;
    std::string theirs = VersionValues(dir_ + "/w.res");
    // windres keeps CompanyName=First twice, once in each block.
    EXPECT_EQ(theirs, "040704E4/Comments=Third\n040904B0/CompanyName=First\n040904B0/CompanyName=First\n"
                      "040904B0/ProductName=Second\n");
    // Dlgsmith reads windres's output with both blocks to the same values.
    ASSERT_EQ(Convert(dir_ + "/w.res", dir_ + "/w2.res", messages), 0) << messages;
    EXPECT_EQ(VersionValues(dir_ + "/w2.res"), expected);
  }
  port::WriteWholeFile(U(rc), head + block("      VALUE \"CompanyName\", \"First\"\n") +
                                  block("      VALUE \"CompanyName\", \"Other\"\n") + "END\n");
  EXPECT_EQ(Convert(rc, dir_ + "/clash.res", messages), 1);
  EXPECT_NE(messages.find("gives the value CompanyName twice"), std::string::npos) << messages;
  EXPECT_FALSE(port::FileExists(U(dir_ + "/clash.res")));
}

}  // namespace
