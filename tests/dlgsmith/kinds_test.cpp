// Menus, string tables, accelerators and version information: binary forms
// (bytes in, model, bytes out), statements, version numbers, the virtual-key
// table against mingw's winuser.h, and round trips through llvm-rc and
// windres.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"
#include "dialog_lister.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

using dlgtest::U;
using dlgtest::RunTool;
using dlgtest::HaveTool;

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  int hi = -1;
  for (char c : text) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) s += k[b >> 4], s += k[b & 15];
  return s;
}

// UTF-16 LE hex of an ASCII text with its zero.
std::string W(const std::string& text) {
  std::string s;
  static const char k[] = "0123456789abcdef";
  for (unsigned char c : text) s += k[c >> 4], s += k[c & 15], s += "00";
  return s + "0000";
}

std::vector<uint8_t> Bytes(Resource& r) {
  BinaryBuffer b;
  r.Serialise(b);
  return b.ToArray();
}

std::string Script(Resource& r) {
  TextBuffer t;
  r.WriteScript(t);
  return A(t.ToString());
}

class Kinds : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    RegisterFileResourceKinds();
    RegisterKindResources();
  }
  void TearDown() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    // Tests that read blocks of other languages leave the language as the
    // program has it between documents.
    LanguageInEffect() = 0x409;
  }
};

}  // namespace

TEST_F(Kinds, MenuBinaryForms) {
  struct Case {
    const char* what;
    std::string in;
    std::string script;  // statement body lines after the name, joined with '|'
    std::string out;     // empty: same as in
  };
  const std::string open = "0000" "6500" + W("&Open\tCtrl+O");
  const Case cases[] = {
      {"empty MENU", "00000000", "MENU|{|}", ""},
      {"empty MENUEX", "0100040000000000", "MENUEX|{|}", ""},
      {"tab splits text and shortcut",
       "00000000" "9000" + W("&File") + "8000" "6500" + W("&Open\tCtrl+O"),
       "MENU|{|    POPUP \"&File\"|    {|        MENUITEM \"&Open\\tCtrl+O\", 101|    }|}", ""},
      {"empty text is a separator; both breaks read as a bar break",
       "00000000" "0000" "0000" "0000" "e900" "0700" + W("X"),
       "MENU|{|    MENUITEM SEPARATOR|    MENUITEM \"X\", 7, CHECKED, GRAYED, MENUBARBREAK|}",
       "00000000" "0000" "0000" "0000" "a900" "0700" + W("X")},
      {"quotes and escapes", "00000000" "8000" "0100" + W("a\"b\\c"),
       "MENU|{|    MENUITEM \"a\"\"b\\\\c\", 1|}", ""},
      {"MENUEX skips the help ID and keeps type and state",
       "01000400" "00000000"
       "00010000" "08100000" "c8000000" "8100" + W("&Pop") + "00000000"
       "00080000" "00000000" "00000000" "0000" + W("") +
       "40000000" "03000000" "c9000000" "8000" + W("Sub"),
       "MENUEX|{|    POPUP \"&Pop\", 200, MFT_OWNERDRAW, MFS_CHECKED | MFS_DEFAULT|    {|        MENUITEM \"\", 0, "
       "MFT_SEPARATOR|        MENUITEM \"Sub\", 201, MFT_MENUBREAK, MFS_GRAYED|    }|}",
       ""},
      // wine's wordpad has a literal backslash-t in one text: it is text,
      // not the shortcut separator.
      {"backslash before t is text", "00000000" "8000" "0500" + W("All (&S)\\tCtrl+A"),
       "MENU|{|    MENUITEM \"All (&S)\\\\tCtrl+A\", 5|}", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<uint8_t> in = Hex(c.in);
    std::unique_ptr<MenuResource> menu;
    try {
      menu = CreateMenuResource(in.data(), in.size(), u"9", false, 0x409);
    } catch (const ReadPastEnd&) {
    }
    ASSERT_TRUE(menu) << c.what;
    std::string script = Script(*menu);
    for (size_t p; (p = script.find("\r\n")) != std::string::npos;) script.replace(p, 2, "|");
    EXPECT_EQ(script, "9 " + c.script) << c.what;
    EXPECT_EQ(ToHex(Bytes(*menu)), ToHex(Hex(c.out.empty() ? c.in : c.out))) << c.what;
  }
  (void)open;
}

TEST_F(Kinds, MenuReadersRefuseBadData) {
  // 65 nested popups: deeper than the reader follows.
  std::string deep = "00000000";
  for (int i = 0; i < 65; ++i) deep += "9000" + W("p");
  deep += "8000" "0100" + W("x");
  std::vector<uint8_t> in = Hex(deep);
  EXPECT_THROW(ParseMenuData(in.data(), in.size()), ReadPastEnd);
  // 60 levels are fine.
  std::string ok = "00000000";
  for (int i = 0; i < 60; ++i) ok += "9000" + W("p");
  ok += "8000" "0100" + W("x");
  in = Hex(ok);
  EXPECT_NO_THROW(ParseMenuData(in.data(), in.size()));
  // No last mark: the data ends early.
  in = Hex("00000000" "0000" "0100" + W("x"));
  EXPECT_THROW(ParseMenuData(in.data(), in.size()), ReadPastEnd);
  // The factory keeps such data as generic data.
  CreateResourceFromData(in.data(), in.size(), u"5", 5, ResType::Number(4), false, true);
  ASSERT_EQ(GetDocument().resources.size(), 1u);
  EXPECT_EQ(GetDocument().resources[0]->GetKind(), kKindUser);
}

TEST_F(Kinds, MenuIdWordsFromTheText) {
  struct Case {
    const char16_t* text;
    const char* words;
  } cases[] = {{u"&Open...", "OPEN"}, {u"Save &As", "SAVE_AS"}, {u"E&xit", "EXIT"}, {u"File 1", "FILE_1"},
               {u"  --  ", ""},       {u"a&&b", "AB"},        {u"Zoom 100%", "ZOOM_100"}};
  for (const Case& c : cases) EXPECT_EQ(A(MenuIdWords(c.text)), c.words) << c.words;
}

TEST_F(Kinds, MenuDefaultIdsAndCCode) {
  MenuResource menu;
  menu.InitNew();
  EXPECT_EQ(A(menu.GetName()), "IDR_MENU1");
  auto file = std::make_unique<MenuBarItem>(&menu, u"&File", 0);
  EXPECT_EQ(A(file->GetName()), "IDM_FILE");
  auto file2 = std::make_unique<MenuBarItem>(&menu, u"&File", 0);
  EXPECT_EQ(A(file2->GetName()), "IDM_FILE1");
  auto edit = std::make_unique<MenuBarItem>(&menu, u"Edit", 0);
  AttachMenuPopup(nullptr, *edit);
  auto item = std::make_unique<MenuItem>(&menu);
  item->SetText(u"Item 2\\tCtrl+2");
  EXPECT_EQ(A(item->text), "Item 2");
  EXPECT_EQ(A(item->shortcut), "Ctrl+2");
  item->ownerPopup = edit->popup.get();
  item->MakeDefaultId();
  EXPECT_EQ(A(item->GetName()), "IDM_EDIT_ITEM_2");
  edit->popup->AppendItem(std::move(item));
  menu.bar.items.insert(menu.bar.items.begin(), std::move(edit));
  TextBuffer c;
  EXPECT_EQ(menu.WriteCCode(c, 3), 1);
  std::string code = A(c.ToString());
  EXPECT_NE(code.find("HMENU hmenu3 = CreateMenu();\r\n"), std::string::npos) << code;
  EXPECT_NE(code.find("HMENU hmenu3_1 = CreatePopupMenu();\r\n"), std::string::npos) << code;
  EXPECT_NE(code.find("AppendMenu(hmenu3_1, MF_STRING, IDM_EDIT_ITEM_2, TEXT(\"Item 2\\tCtrl+2\"));"),
            std::string::npos)
      << code;
  EXPECT_NE(code.find("AppendMenu(hmenu3, MF_STRING | MF_POPUP, (UINT_PTR)hmenu3_1, TEXT(\"Edit\"));"),
            std::string::npos)
      << code;
}

TEST_F(Kinds, AcceleratorForms) {
  // ASCII "a" with Ctrl, F1 with Shift, a virtual 0x41 from binary, "^A".
  AcceleratorTable t;
  t.InitNew();
  SymbolEntry* id = GetSymbolTable().AddUniqueCommandSymbol(u"ID_X", &t);
  // Every row holds a use of its symbol: one more use of ID_X1 per row.
  auto use = [](const void* owner) {
    std::u16string name = u"ID_X1";
    return GetSymbolTable().AddItemSymbol(&name, owner, 0);
  };
  t.AddAsciiEntry(id, false, true, false, u'a');
  t.AddVirtKeyEntry(use(&t), false, false, true, 0x70);
  EXPECT_EQ(ToHex(Bytes(t)), "0000010040" "9c" "0000" "8500700040" "9c" "0000");
  EXPECT_EQ(A(FormatModifierText(*t.EntryAt(0))), "Ctrl");
  t.AddVirtKeyEntry(use(&t), true, false, true, 0);
  EXPECT_EQ(A(FormatModifierText(*t.EntryAt(2))), "Alt + Shift");

  std::vector<uint8_t> in = Hex("01004100e803000000000100e903000090004200ea030000" "0102");  // trailing part ignored
  auto table = CreateAcceleratorTable(in.data(), in.size(), u"7", false, 0x409);
  ASSERT_EQ(table->RowCount(), 3u);
  std::string s = Script(*table);
  EXPECT_NE(s.find("    65,            1000, VIRTKEY\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("    1,             1001, ASCII"), std::string::npos) << s;
  EXPECT_NE(s.find("    \"B\",            1002, ASCII, ALT"), std::string::npos) << s;
  EXPECT_EQ(ToHex(Bytes(*table)), "01004100e8030000" "00000100e9030000" "90004200ea030000");

  AcceleratorTable empty;
  empty.InitNew();
  EXPECT_TRUE(Bytes(empty).empty());
  EXPECT_EQ(Script(empty), "IDR_ACCELERATOR2 ACCELERATORS\r\n{\r\n}");
  // A letter given as a virtual key keeps its letter form.
  AcceleratorTable letter;
  letter.InitNew();
  letter.AddVirtKeyCharEntry(use(&letter), false, false, false, u'a');
  EXPECT_NE(Script(letter).find("\"A\",            ID_X1, VIRTKEY"), std::string::npos) << Script(letter);
  EXPECT_EQ(ToHex(Bytes(letter)), "8100410040" "9c" "0000");
}

TEST_F(Kinds, StringBlocks) {
  // Block 2 with slot 5 filled gives ID 21; escapes are held in script form.
  std::string block = "";
  for (int i = 0; i < 16; ++i) block += i == 5 ? "03006100" "0a00" "2200" : "0000";
  std::vector<uint8_t> in = Hex(block);
  StringTable* t = LoadStringTableBlock(in.data(), in.size(), 2);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->RowCount(), 1u);
  EXPECT_EQ(t->EntryAt(0)->GetValue(), 21);
  EXPECT_EQ(A(t->EntryAt(0)->GetText()), "a\\n\"");
  EXPECT_EQ(Script(*t), "STRINGTABLE\r\n{\r\n    21                            \"a\\n\"\"\"\r\n}");
  // Rows 17, 3, 18: block 2 (17, 18) first, then block 1; escapes decoded.
  t->InsertEntry(t->RowCount(), u"17", u"x\\ty");
  t->InsertEntry(t->RowCount(), u"3", u"three");
  t->InsertEntry(t->RowCount(), u"18", u"");
  auto blocks = t->BuildBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->GetNumericName(), 2);
  EXPECT_EQ(blocks[1]->GetNumericName(), 1);
  BinaryBuffer b;
  blocks[0]->Serialise(b);
  std::string expect = "0000" "03007800" "09007900" "0000" "0000" "0000" "03006100" "0a002200";
  for (int i = 6; i < 16; ++i) expect += "0000";
  EXPECT_EQ(ToHex(b.ToArray()), expect);
  // A second language gets its own table; the highest ID stays in range.
  LanguageInEffect() = 0x407;
  in = Hex(std::string(30 * 2, '0') + "01004100");
  StringTable* german = LoadStringTableBlock(in.data(), in.size(), 4096);
  ASSERT_NE(german, t);
  EXPECT_EQ(german->EntryAt(0)->GetValue(), 65535);
  EXPECT_EQ(german->BuildBlocks().size(), 1u);
  // Truncated block: nothing is added, the factory keeps the data.
  in = Hex("05004100");
  EXPECT_THROW(ParseStringBlock(in.data(), in.size()), ReadPastEnd);
  StringTable empty;
  EXPECT_TRUE(empty.BuildBlocks().empty());
  EXPECT_EQ(Script(empty), "STRINGTABLE\r\n{\r\n}");
}

TEST_F(Kinds, StringTableFoundAmongOtherTypes) {
  // Tables of three languages among resources of lower, equal and higher
  // type numbers and of custom types, added in mixed order: each language
  // finds its own table, a missing language none. The truncated block of
  // type 6 is kept as data beside the tables.
  std::vector<uint8_t> data = {1, 2, 3, 4};
  std::vector<uint8_t> block = Hex("01004100" + std::string(15 * 4, '0'));
  std::vector<uint8_t> truncated = Hex("05004100");
  const uint32_t languages[] = {0x40C, 0x409, 0x407};
  StringTable* tables[3] = {};
  for (int i = 0; i < 3; ++i) {
    LanguageInEffect() = languages[i];
    std::u16string n = u"BLOB" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    CreateResourceFromData(data.data(), data.size(), u"10", 0, ResType::Number(10), false, true);
    CreateResourceFromData(data.data(), data.size(), n, 0, ResType::Name(u"DATA"), true, false);
    CreateResourceFromData(data.data(), data.size(), u"7", 0, ResType::Number(5), false, true);
    CreateResourceFromData(truncated.data(), truncated.size(), u"2", 0, ResType::Number(6), false, true);
    tables[i] = LoadStringTableBlock(block.data(), block.size(), 1 + i);
    ASSERT_NE(tables[i], nullptr);
  }
  EXPECT_GE(GetDocument().resources.size(), 15u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FindStringTable(languages[i]), tables[i]);
    EXPECT_EQ(tables[i]->language, languages[i]);
  }
  EXPECT_EQ(FindStringTable(0x411), nullptr);
  // A block read again in a language joins that language's table.
  LanguageInEffect() = 0x409;
  EXPECT_EQ(LoadStringTableBlock(block.data(), block.size(), 7), tables[1]);
  EXPECT_EQ(tables[1]->RowCount(), 2u);
  GetDocument().DeleteAll();
  EXPECT_EQ(FindStringTable(0x409), nullptr);
}

TEST_F(Kinds, VersionNumbers) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t v[4];
  };
  const Case cases[] = {
      {"1 ,2", true, {1, 2, 0, 0}},     {"1, 2", false, {}},           {"1.2.3.4", false, {}},
      {"1,2,3,4,5", false, {}},          {"0x10,65535", true, {16, 65535, 0, 0}},
      {"1,2,3,4 x", false, {}},          {"1,2,3,-1", false, {}},       {"-1", false, {}},
      {"1,2,3,4 ", true, {1, 2, 3, 4}},
      {"0x10,65536", false, {}},         {"70000", false, {}},          {"1,0x10000", false, {}},
      {"4294967296", false, {}},         {"0,00065535", true, {0, 65535, 0, 0}}, {"1,,3", true, {1, 0, 3, 0}},
      {"", true, {0, 0, 0, 0}},          {"7L,8", true, {7, 8, 0, 0}},  {"a", false, {}},
  };
  for (const Case& c : cases) {
    uint16_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseVersionNumber(U(c.text), v), c.ok) << c.text;
    if (c.ok)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " field " << i;
  }
  VersionResource r;
  EXPECT_FALSE(EditVersionNumber(r, true, u"1.2"));
  EXPECT_EQ(A(r.Items()[1].value), "0,0,0,0");
  EXPECT_TRUE(EditVersionNumber(r, true, u"1,2,3,4"));
  EXPECT_EQ(A(r.Items()[1].value), "1,2,3,4");
  // A number too large for its field is refused as typed, with why.
  std::u16string why;
  uint16_t v[4];
  EXPECT_FALSE(ParseVersionNumber(u"1,70000", v, &why));
  EXPECT_EQ(A(why), "The number 70000 does not fit in a version field: each of the four numbers is 0 to 65535.");
  // A negative number and a fifth one are refused with why, not stored as
  // 0 or dropped.
  EXPECT_FALSE(ParseVersionNumber(u"1,2,3,-1", v, &why));
  EXPECT_EQ(A(why), "The number -1 does not fit in a version field: each of the four numbers is 0 to 65535.");
  EXPECT_FALSE(ParseVersionNumber(u"1,2,3,4,5", v, &why));
  EXPECT_EQ(A(why), "A version is four numbers: \"1,2,3,4,5\" has more.");
  for (const char16_t* refused : {u"1,2,3,-1", u"1,2,3,4,5", u"-1"}) {
    EXPECT_FALSE(EditVersionNumber(r, true, refused));
    EXPECT_EQ(A(r.Items()[1].value), "1,2,3,4") << A(refused);
  }
  for (const char16_t* big : {u"65536", u"1,2,3,70000", u"0x10000,1"}) {
    EXPECT_FALSE(EditVersionNumber(r, true, big));
    EXPECT_FALSE(EditVersionNumber(r, false, big));
  }
  EXPECT_EQ(A(r.Items()[1].value), "1,2,3,4");
  EXPECT_EQ(A(r.Items()[2].value), "0,0,0,0");
}

TEST_F(Kinds, VersionBlocks) {
  auto r = std::make_unique<VersionResource>();
  r->SetName(nullptr);
  r->SetFileVersion(1, 2, 3, 4);
  VersionStringBlock us, de;
  us.SetKey(0x409, 1200);
  us.SetValue(u"Custom", u"x");
  de.SetKey(0x407, 1252);
  EXPECT_TRUE(r->AddStringBlock(us));
  EXPECT_TRUE(r->AddStringBlock(de));
  EXPECT_FALSE(r->AddStringBlock(de));
  std::string s = Script(*r);
  EXPECT_NE(s.find("VALUE \"Translation\", 1031, 1252, 1033, 1200"), std::string::npos) << s;
  EXPECT_NE(s.find("BLOCK \"040704e4\"\r\n        {\r\n        }"), std::string::npos) << s;
  std::vector<uint8_t> bytes = Bytes(*r);
  // dwFileVersionMS/LS after the 40-byte header and the signature/struct version.
  ASSERT_GT(bytes.size(), 60u);
  EXPECT_EQ(ToHex({bytes.begin() + 48, bytes.begin() + 56}), "0200010004000300");
  // Read back: the same blocks, the non-standard key without help text.
  auto back = CreateVersionResource(bytes.data(), bytes.size(), u"2", false, 0x409);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->BlockCount(), 2u);
  EXPECT_EQ(ToHex(Bytes(*back)), ToHex(bytes));
  bool found = false;
  for (const VersionItem& item : back->Items())
    if (item.name == u"Custom") {
      found = true;
      EXPECT_FALSE(item.standard);
      EXPECT_TRUE(item.help.empty());
    }
  EXPECT_TRUE(found);
  r->RemoveStringBlock(0x04090000 | 1200);
  EXPECT_EQ(r->BlockCount(), 1u);
  EXPECT_EQ(r->Items().back().kind, VersionItemKind::kAddBlock);
  // Truncated and self-overlapping data are refused.
  for (size_t cut : {size_t{3}, size_t{40}, bytes.size() - 2}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(ParseVersionData(part.data(), part.size()), ReadPastEnd) << cut;
  }
  std::vector<uint8_t> bad = bytes;
  bad[92] = 0xFF;  // StringFileInfo longer than its parent
  bad[93] = 0x7F;
  EXPECT_THROW(ParseVersionData(bad.data(), bad.size()), ReadPastEnd);
}

// One VS_VERSION_INFO node as hex: header with its length, key, padding,
// value, padding, children (lengths without trailing padding).
std::string VersionNode(const std::string& key, uint16_t valueLength, uint16_t type, const std::string& value,
                        const std::vector<std::string>& children = {}) {
  auto pad = [](std::string& hex) {
    while (hex.size() % 8) hex += "00";
  };
  std::string body = W(key);
  std::string head(12, '0');
  std::string node = head + body;
  pad(node);
  node += value;
  for (const std::string& child : children) {
    pad(node);
    node += child;
  }
  size_t length = node.size() / 2;
  static const char k[] = "0123456789abcdef";
  auto word = [&](uint16_t v) {
    return std::string{k[(v >> 4) & 15], k[v & 15], k[(v >> 12) & 15], k[(v >> 8) & 15]};
  };
  return word(static_cast<uint16_t>(length)) + word(valueLength) + word(type) + node.substr(12);
}

TEST_F(Kinds, VersionKeepsWhatItReads) {
  // The fixed fields the editor does not show, and keys given with an
  // empty value (wine's DLLs have InternalName ""), survive a round trip.
  const std::string fixed = "bd04effe" "00000100" "01000200" "03000400" "01000200" "03000400"
                            "3f000000" "02000000" "04000400" "02000000" "05000000" "11000000" "22000000";
  const std::string strings = VersionNode(
      "StringFileInfo", 0, 1, "",
      {VersionNode("040904b0", 0, 1, "",
                   {VersionNode("CompanyName", 2, 1, W("W")), VersionNode("InternalName", 1, 1, W("")),
                    VersionNode("OLESelfRegister", 1, 1, W(""))})});
  const std::string vars =
      VersionNode("VarFileInfo", 0, 1, "", {VersionNode("Translation", 4, 0, "0904b004")});
  const std::string in = VersionNode("VS_VERSION_INFO", 52, 0, fixed, {strings, vars});
  std::vector<uint8_t> bytes = Hex(in);
  auto r = CreateVersionResource(bytes.data(), bytes.size(), u"1", false, 0x409);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->fileFlagsMask, 0x3Fu);
  EXPECT_EQ(ToHex(Bytes(*r)), in);
  std::string s = Script(*r);
  for (const char* line : {"FILEFLAGSMASK   0x0000003f", "FILEFLAGS       0x00000002", "FILESUBTYPE     0x00000005",
                           "VALUE \"InternalName\", \"\"", "VALUE \"OLESelfRegister\", \"\""})
    EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
  // The standard keys a new block is pre-filled with stay unwritten.
  EXPECT_EQ(s.find("Comments"), std::string::npos) << s;
}

// A block key keeps the case it was given in, from a script or from the
// data, in both outputs; a value's U+0000 characters after its text are kept
// from the data, and one that other characters follow refuses the data.
TEST_F(Kinds, VersionBlockKeysAndValueZeros) {
  for (const char* key : {"040904B0", "040904b0", "0407Ab12"}) {
    SCOPED_TRACE(key);
    GetSymbolTable().Reset();
    const std::string strings = VersionNode(
        "StringFileInfo", 0, 1, "",
        {VersionNode(key, 0, 1, "", {VersionNode("FileVersion", 5, 1, "31002e0030000000" "0000")})});
    const std::string in = VersionNode("VS_VERSION_INFO", 52, 0, std::string(104, '0'), {strings});
    std::vector<uint8_t> bytes = Hex(in);
    VersionData data = ParseVersionData(bytes.data(), bytes.size());
    ASSERT_EQ(data.blocks.size(), 1u);
    EXPECT_EQ(A(data.blocks[0].values[u"FileVersion"]), "1.0\\0");
    auto r = CreateVersionResource(bytes.data(), bytes.size(), u"1", false, 0x409);
    ASSERT_TRUE(r);
    std::string bin = ToHex(Bytes(*r));
    EXPECT_NE(bin.find(ToHex(Hex(W(key)))), std::string::npos) << bin;
    EXPECT_NE(bin.find("0500010046"), std::string::npos) << bin;  // five characters with the terminator
    std::string s = Script(*r);
    EXPECT_NE(s.find("BLOCK \"" + std::string(key) + "\""), std::string::npos) << s;
    EXPECT_NE(s.find("VALUE \"FileVersion\", \"1.0\\0\""), std::string::npos) << s;
    // The block's title names the key in lower case.
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return char(std::tolower(ch)); });
    bool titled = false;
    for (const VersionItem& item : r->Items())
      titled |= item.kind == VersionItemKind::kCategory && A(item.name).size() > 8 &&
                A(item.name).substr(A(item.name).size() - 8) == lower;
    EXPECT_TRUE(titled);
  }
  const std::string broken = VersionNode(
      "StringFileInfo", 0, 1, "",
      {VersionNode("040904b0", 0, 1, "", {VersionNode("Comments", 4, 1, "610000006200" "0000")})});
  std::vector<uint8_t> bytes = Hex(VersionNode("VS_VERSION_INFO", 52, 0, std::string(104, '0'), {broken}));
  EXPECT_THROW(ParseVersionData(bytes.data(), bytes.size()), ReadPastEnd);
}

TEST_F(Kinds, VirtualKeysMatchWinuserH) {
  std::string defs;
  std::u16string args[] = {u"-c", u"echo '#include <windows.h>' | i686-w64-mingw32-cpp -dM -"};
  if (port::RunProcess(u"/bin/sh", args, 2, defs) != 0 || defs.empty()) GTEST_SKIP() << "no mingw cpp";
  for (const VirtualKeyName& k : kVirtualKeyNames) {
    std::string name = A(k.name);
    size_t at = defs.find("#define " + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    std::string value = defs.substr(at + 9 + name.size(), defs.find('\n', at) - at - 9 - name.size());
    EXPECT_EQ(std::stoul(value, nullptr, 0), k.value) << name;
  }
  // Aliases keep the first name of their value.
  EXPECT_EQ(A(*VirtualKeyNameOf(0x15)), "VK_KANA");
  EXPECT_EQ(A(*VirtualKeyNameOf(0x19)), "VK_HANJA");
  EXPECT_EQ(A(*VirtualKeyNameOf(0x92)), "VK_OEM_NEC_EQUAL");
  EXPECT_EQ(GetVirtualKeyTables().keyNames.size(), 156u);
}

TEST_F(Kinds, ImageLookupByNameAndType) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  CreateResourceFromData(bytes, 4, u"Logo", 0, ResType::Number(2), true, true);
  CreateResourceFromData(bytes, 4, u"7", 7, ResType::Number(14), false, true);
  ASSERT_EQ(GetDocument().resources.size(), 2u);
  EXPECT_NE(FindImageResource(u"LOGO", 2), nullptr);
  EXPECT_EQ(FindImageResource(u"logo", 14), nullptr);
  EXPECT_NE(FindImageResource(u"7", 14, 0x409), nullptr);
  EXPECT_EQ(FindImageResource(u"7", 14, 0x407), nullptr);
}

// --- Round trips through the resource compilers -----------------------------------------

namespace {

// Entries padded alike; icon group entries without their colour count (the
// editor writes 0, the compilers copy the .ico directory's); with
// renumber, images numbered in group order (a script's images are numbered
// by the compiler).
// With renumber the sizes of ICON controls are left out too: windres gives an
// ICON statement read back from a script a size of 1 x 1.
std::string Listing(const std::string& path, bool renumber = false) {
  std::string bytes;
  port::ReadWholeFile(U(path), bytes);
  std::vector<reslist::Entry> entries;
  std::string why;
  EXPECT_TRUE(reslist::List(bytes, entries, why)) << path << ": " << why;
  if (renumber) reslist::RenumberImages(entries);
  for (reslist::Entry& e : entries) {
    if (e.type == "#14")
      for (size_t at = 6; at + 14 <= e.data.size(); at += 14) e.data[at + 2] = 0;
    std::string text;
    if (e.type == "#5" && dlglist::Describe(e.data, true, text)) {
      if (renumber)
        text = std::regex_replace(text, std::regex("(5[0-9a-f]{6}3 [0-9a-f]{8} help [0-9a-f]{8} -?[0-9]+,-?[0-9]+),[0-9]+,[0-9]+"), "$1");
      e.data = text;
    }
    while (e.data.size() % 4) e.data.push_back(0);
  }
  return reslist::Normalised(entries, true);
}

// The icotool -l lines of the .ico and .cur files in a folder, without the
// index, sorted.
std::string IconListing(const std::string& dir, const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  for (const std::string& f : files) {
    std::string out;
    if (RunTool("icotool", {"-l", dir + "/" + f}, out) != 0) return "icotool failed on " + f;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(std::regex_replace(line, std::regex(" --index=[0-9]+"), ""));
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

struct Compiler {
  const char* tool;
  std::vector<std::string> (*args)(const std::string& in, const std::string& out);
};

void RoundTrip(const char* fixture, const Compiler& compiler) {
  std::string out;
  if (RunTool(compiler.tool, {"--version"}, out) < 0) GTEST_SKIP() << compiler.tool << " is not installed";
  std::string dir = port::NativePath(port::FullPath(U(std::string("kinds_e2e_") + fixture)));
  RunTool("rm", {"-rf", dir}, out);
  port::CreateFolderPath(U(dir + "/script"));
  for (const char* f : {"kinds.rc", "menuex.rc", "pictures.rc", "app.ico", "few.ico", "pen.cur", "mono.bmp",
                        "grey4.bmp", "pal8.bmp", "true24.bmp", "rle8.bmp", "app.manifest", "page.html", "blob.bin"})
    port::CopyOneFile(U(std::string(DLG_FIXTURES) + "/kinds/" + f), U(dir + "/" + f), true);
  ASSERT_EQ(RunTool(compiler.tool, compiler.args(dir + "/" + fixture, dir + "/k.res"), out), 0) << out;
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", dir + "/k.res", dir + "/out.res"}, out), 0) << out;
  EXPECT_EQ(Listing(dir + "/k.res"), Listing(dir + "/out.res"));
  ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", dir + "/k.res", dir + "/script/out.rc"}, out), 0) << out;
  ASSERT_EQ(RunTool(compiler.tool, compiler.args(dir + "/script/out.rc", dir + "/script/back.res"), out), 0) << out;
  EXPECT_EQ(Listing(dir + "/k.res", true), Listing(dir + "/script/back.res", true));
  // Icon and cursor files written for the script list as the originals do.
  std::vector<std::string> exported, originals;
  std::vector<port::FolderEntry> listed;
  port::ListFolder(U(dir + "/script"), listed);
  for (const port::FolderEntry& entry : listed) {
    std::string name = port::ToUtf8(entry.name);
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".ico" || name.substr(name.size() - 4) == ".cur"))
      exported.push_back(name);
  }
  std::string script = ReadAll(dir + "/" + fixture);
  for (const char* f : {"app.ico", "few.ico", "pen.cur"})
    for (size_t at = script.find(std::string("\"") + f + "\""); at != std::string::npos;
         at = script.find(std::string("\"") + f + "\"", at + 1))
      originals.push_back(f);
  if (HaveTool("icotool")) EXPECT_EQ(IconListing(dir, originals), IconListing(dir + "/script", exported));
}

}  // namespace

TEST(KindsRoundTrip, LlvmRc) {
  RoundTrip("kinds.rc", {"llvm-rc", [](const std::string& in, const std::string& out) {
                           return std::vector<std::string>{"-I", "/usr/share/mingw-w64/include", "-fo", out, "--", in};
                         }});
}

TEST(KindsRoundTrip, WindresDialogMenusAndPictures) {
  RoundTrip("pictures.rc", {"i686-w64-mingw32-windres", [](const std::string& in, const std::string& out) {
                              return std::vector<std::string>{"-i", in, "-O", "res", "-o", out};
                            }});
}

TEST(KindsRoundTrip, WindresMenuEx) {
  RoundTrip("menuex.rc", {"i686-w64-mingw32-windres", [](const std::string& in, const std::string& out) {
                            return std::vector<std::string>{"-i", in, "-O", "res", "-o", out};
                          }});
}
