// The string table and accelerator editors without windows: rows added,
// edited, deleted, copied and pasted (also into another instance), the
// clipboard records read only within their block, and undo of every step.
// The edited tables are compiled by llvm-rc and compared with our binary
// output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlgsmith/edit/tableedit.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

class Boxes : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned) override {
    shown.push_back(A(std::u16string(caption)) + ": " + A(std::u16string(text)));
    return kIdOk;
  }
  std::vector<std::string> shown;
};

class TableEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    SetMessageSink(&boxes);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
  // A new instance: an empty document and symbol table (the clipboard stays).
  void Fresh() {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    CompleteVirtualKeyTables();
  }
  StringTable* NewStrings() {
    return static_cast<StringTable*>(AddResourceToDocument(std::make_unique<StringTable>(), false));
  }
  AcceleratorTable* NewAccelerators() {
    auto t = std::make_unique<AcceleratorTable>();
    t->InitNew();
    return static_cast<AcceleratorTable*>(AddResourceToDocument(std::move(t), false));
  }
  static void Add(StringTable& t, const std::u16string& name, int32_t value, const std::u16string& text) {
    t.AddEntry(GetSymbolTable().AddItemSymbol(&name, &t, value), text);
  }
  Boxes boxes;
};

template <class E>
void Undo(E& e, int n = 1) {
  e.Recorder().History().Undo(e, n);
}
template <class E>
void Redo(E& e, int n = 1) {
  e.Recorder().History().Redo(e, n);
}

std::vector<uint8_t> Le(std::initializer_list<int> bytes) {
  std::vector<uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

}  // namespace

TEST_F(TableEdit, RowsAddedEditedAndUndone) {
  StringTable* t = NewStrings();
  StringTableEditor e(*t);
  e.AddNew();
  e.AddNew();
  EXPECT_EQ(A(e.DumpRows()), "IDS_STRING1(40000) | Sample text\nIDS_STRING2(40001) | Sample text\n");
  EXPECT_EQ(A(e.Recorder().History().GetNames(true)[0]), "Insert String");
  e.SelectRows({1});
  EXPECT_TRUE(e.SetText(u"Hello"));
  EXPECT_TRUE(e.SetId(u"IDS_HELLO"));
  EXPECT_EQ(A(e.DumpRows()), "IDS_STRING1(40000) | Sample text\nIDS_HELLO(40001) | Hello\n");
  // A name the table uses for another value, and a name with a blank, are refused.
  EXPECT_FALSE(e.SetId(u"IDS_STRING1"));
  EXPECT_FALSE(e.SetId(u"IDS X"));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0], "Error: ID already used in this String Table.");
  EXPECT_EQ(boxes.shown[1], "Error: Invalid ID.");
  EXPECT_EQ(t->TextOf(GetSymbolTable().Find(u"IDS_HELLO")) != nullptr, true);
  Undo(e, 3);  // the ID, the text, the second row
  EXPECT_EQ(A(e.DumpRows()), "IDS_STRING1(40000) | Sample text\n");
  Redo(e, 3);
  EXPECT_EQ(A(e.DumpRows()), "IDS_STRING1(40000) | Sample text\nIDS_HELLO(40001) | Hello\n");
  // Two rows selected: no row properties, the status counts them.
  e.SelectRows({0, 1});
  EXPECT_EQ(e.PropertyRow(), -1);
  EXPECT_EQ(A(e.SelectionStatus()), "2 item(s) selected");
  EXPECT_FALSE(e.SetText(u"x"));
}

TEST_F(TableEdit, UndoOfADeletedRowRestoresRowIdAndText) {
  StringTable* t = NewStrings();
  Add(*t, u"IDS_A", 101, u"Alpha");
  Add(*t, u"IDS_B", 102, u"Beta\\tTab");
  Add(*t, u"IDS_C", 103, u"Gamma");
  StringTableEditor e(*t);
  e.SelectRows({0, 1});
  ASSERT_TRUE(e.DeleteSelected());
  EXPECT_EQ(A(e.DumpRows()), "IDS_C(103) | Gamma\n");
  // The names went with their rows.
  EXPECT_EQ(GetSymbolTable().Find(u"IDS_B"), nullptr);
  EXPECT_EQ(A(e.Recorder().History().GetNames(true)[0]), "Delete item");
  Undo(e);
  EXPECT_EQ(A(e.DumpRows()), "IDS_A(101) | Alpha\nIDS_B(102) | Beta\\tTab\nIDS_C(103) | Gamma\n");
  EXPECT_EQ(A(*t->TextOf(GetSymbolTable().Find(u"IDS_B"))), "Beta\\tTab");
  e.SelectRows({});
  EXPECT_FALSE(e.DeleteSelected());  // nothing selected: the caller beeps

  AcceleratorTable* k = NewAccelerators();
  std::u16string name = u"ID_SAVE";
  k->AddVirtKeyEntry(GetSymbolTable().AddItemSymbol(&name, k, 57603), false, true, true, 0x53);
  AcceleratorEditor a(*k);
  a.SelectRows({0});
  ASSERT_TRUE(a.DeleteSelected());
  EXPECT_EQ(k->RowCount(), 0u);
  Undo(a);
  EXPECT_EQ(A(a.DumpRows()), "ID_SAVE(57603) | Ctrl + Shift | 83 | Virtual Key\n");
  // Each key comes back in its own form: a letter or digit as itself, a
  // name, a number; the rows at their places.
  std::u16string names[] = {u"ID_N", u"ID_F5", u"ID_7"};
  k->AddVirtKeyCharEntry(GetSymbolTable().AddItemSymbol(&names[0], k, 40001), false, true, false, u'N');
  k->AddVirtKeyEntry(GetSymbolTable().AddItemSymbol(&names[1], k, 40002), false, false, false, 0x74);
  k->AddVirtKeyCharEntry(GetSymbolTable().AddItemSymbol(&names[2], k, 40003), true, false, false, u'7');
  const std::string all = A(a.DumpRows());
  EXPECT_EQ(all, "ID_SAVE(57603) | Ctrl + Shift | 83 | Virtual Key\nID_N(40001) | Ctrl | N | Virtual Key\n"
                 "ID_F5(40002) |  | VK_F5 | Virtual Key\nID_7(40003) | Alt | 7 | Virtual Key\n");
  for (std::vector<size_t> rows : {std::vector<size_t>{1}, {0, 1, 2, 3}, {1, 3}}) {
    a.SelectRows(rows);
    ASSERT_TRUE(a.DeleteSelected());
    Undo(a);
    EXPECT_EQ(A(a.DumpRows()), all);
    Redo(a);
    Undo(a);
    EXPECT_EQ(A(a.DumpRows()), all);
  }
}

TEST_F(TableEdit, StringRowsPastedIntoAnotherInstanceTakeIdsFrom40000) {
  StringTable* t = NewStrings();
  Add(*t, u"IDS_OPEN", 101, u"Open");
  Add(*t, u"IDS_SAVE", 102, u"Save \"all\"");
  Add(*t, u"IDS_QUIT", 103, u"Quit");
  StringTableEditor e(*t);
  e.SelectRows({0, 1, 2});
  std::vector<uint8_t> clip = e.CopySelection();

  Fresh();
  StringTable* other = NewStrings();
  Add(*other, u"IDS_OPEN1", 7, u"Kept");
  StringTableEditor o(*other);
  ASSERT_EQ(o.Paste(clip.data(), clip.size()), 3u);
  EXPECT_EQ(A(o.DumpRows()),
            "IDS_OPEN1(7) | Kept\nIDS_OPEN2(40000) | Open\nIDS_SAVE1(40001) | Save \"all\"\nIDS_QUIT1(40002) | Quit\n");
  EXPECT_EQ(o.Selected(), (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(A(o.Recorder().History().GetNames(true)[0]), "Paste");
  Undo(o);
  EXPECT_EQ(A(o.DumpRows()), "IDS_OPEN1(7) | Kept\n");
  Redo(o);
  EXPECT_EQ(other->RowCount(), 4u);
  EXPECT_EQ(A(*other->TextOf(GetSymbolTable().Find(u"IDS_QUIT1"))), "Quit");
  // Pasted into the same table again: new names, new values.
  o.SelectRows({1});
  std::vector<uint8_t> one = o.CopySelection();
  ASSERT_EQ(o.Paste(one.data(), one.size()), 1u);
  EXPECT_EQ(A(o.DumpRows()).substr(A(o.DumpRows()).rfind("IDS_")), "IDS_OPEN3(40003) | Open\n");
}

// Rows copied into another language's table keep their IDs where no row
// there has the number (a translator's road), by name and by number; an ID
// whose number the table holds takes a new one, as in the same table.
TEST_F(TableEdit, StringRowsPastedIntoAnotherLanguageKeepFreeIds) {
  StringTable* english = NewStrings();
  Add(*english, u"IDS_HELLO", 101, u"Hello");
  Add(*english, u"65519", 65519, u"high-edge");
  Add(*english, u"IDS_BYE", 102, u"Bye");
  LanguageInEffect() = 0x407;
  StringTable* german = NewStrings();
  ASSERT_NE(english, german);
  Add(*german, u"0", 0, u"null");
  Add(*german, u"65535", 65535, u"top");
  Add(*german, u"IDS_TAKEN", 102, u"besetzt");
  StringTableEditor e(*english);
  e.SelectRows({0, 1, 2});
  std::vector<uint8_t> clip = e.CopySelection();
  StringTableEditor g(*german);
  ASSERT_EQ(g.Paste(clip.data(), clip.size()), 3u);
  EXPECT_EQ(A(g.DumpRows()), "0(0) | null\n65535(65535) | top\nIDS_TAKEN(102) | besetzt\nIDS_HELLO(101) | Hello\n"
                             "65519(65519) | high-edge\nIDS_BYE1(40000) | Bye\n");
  Undo(g);
  EXPECT_EQ(german->RowCount(), 3u);
  Redo(g);
  EXPECT_EQ(A(g.DumpRows()).substr(A(g.DumpRows()).find("IDS_HELLO")),
            "IDS_HELLO(101) | Hello\n65519(65519) | high-edge\nIDS_BYE1(40000) | Bye\n");
  // The English table still has its own rows, and a paste there takes new IDs.
  ASSERT_EQ(e.Paste(clip.data(), clip.size()), 3u);
  EXPECT_EQ(A(e.DumpRows()).find("IDS_HELLO(101) | Hello\n65519(65519) | high-edge\nIDS_BYE(102) | Bye\nIDS_HELLO1"), 0u)
      << A(e.DumpRows());
}

TEST_F(TableEdit, ClipboardBlocksThatDoNotHoldTheirCountPasteNothing) {
  StringTable* t = NewStrings();
  Add(*t, u"IDS_A", 1, u"a");
  StringTableEditor e(*t);
  std::vector<uint8_t> good = WriteStringClipRecords({{u"IDS_X", u"x"}, {u"IDS_Y", u""}});
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t rows;
  } cases[] = {
      {"two whole records", good, 2},
      {"empty block", {}, 0},
      {"count cut short", Le({2, 0}), 0},
      {"count 0", Le({0, 0, 0, 0}), 0},
      {"count beyond the data", Le({0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0, 0, 0}), 0},
      {"three claimed, two held", [&] { auto d = good; d[0] = 3; return d; }(), 0},
      {"text without its zero", std::vector<uint8_t>(good.begin(), good.end() - 2), 0},
      {"odd length", [&] { auto d = good; d.pop_back(); return d; }(), 0},
  };
  for (const Case& c : cases) {
    size_t before = t->RowCount();
    size_t steps = e.Recorder().History().GetNames(true).size();
    EXPECT_EQ(e.Paste(c.data.data(), c.data.size()), c.rows) << c.what;
    EXPECT_EQ(t->RowCount(), before + c.rows) << c.what;
    EXPECT_EQ(e.Recorder().History().GetNames(true).size(), steps + (c.rows ? 1 : 0)) << c.what;
  }
  // Accelerator records: 6 bytes at least each.
  std::vector<AcceleratorClipRecord> read;
  EXPECT_FALSE(ReadAcceleratorClipRecords(Le({1, 0, 0, 0, 0, 0, 1}).data(), 7, read));
  EXPECT_TRUE(ReadAcceleratorClipRecords(Le({1, 0, 0, 0, 0, 0, 1, 0, 'A', 0}).data(), 10, read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].flags, 1);
  EXPECT_EQ(read[0].key, 'A');
  // A pasted name that is no identifier takes the kind's base name; control
  // characters in the text become escapes.
  std::vector<uint8_t> odd = WriteStringClipRecords({{u"bad name\"", u"a\nb"}});
  ASSERT_EQ(e.Paste(odd.data(), odd.size()), 1u);
  EXPECT_EQ(A(e.DumpRows()).substr(A(e.DumpRows()).rfind("IDS_")), "IDS_STRING1(40002) | a\\nb\n");
}

TEST_F(TableEdit, AcceleratorsPastedAcrossKeepKeysAndModifiers) {
  AcceleratorTable* t = NewAccelerators();
  std::u16string open = u"ID_FILE_OPEN", about = u"ID_ABOUT";
  t->AddVirtKeyEntry(GetSymbolTable().AddItemSymbol(&open, t, 57601), false, true, false, 'O');
  t->AddAsciiEntry(GetSymbolTable().AddItemSymbol(&about, t, 57664), true, false, false, u'a');
  AcceleratorEditor e(*t);
  EXPECT_EQ(A(e.DumpRows()), "ID_FILE_OPEN(57601) | Ctrl | 79 | Virtual Key\nID_ABOUT(57664) | Alt | a | ASCII\n");
  e.SelectAll();
  std::vector<uint8_t> clip = e.CopySelection();
  // The records: count, then name, flag word (0x01 virtual, 0x08 Ctrl, 0x10 Alt) and key.
  std::vector<AcceleratorClipRecord> read;
  ASSERT_TRUE(ReadAcceleratorClipRecords(clip.data(), clip.size(), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].flags, 0x09);
  EXPECT_EQ(read[1].flags, 0x10);
  EXPECT_EQ(read[1].key, 'a');

  Fresh();
  AcceleratorTable* other = NewAccelerators();
  AcceleratorEditor o(*other);
  ASSERT_EQ(o.Paste(clip.data(), clip.size()), 2u);
  std::string pasted = "ID_FILE_OPEN1(40000) | Ctrl | 79 | Virtual Key\nID_ABOUT1(40001) | Alt | a | ASCII\n";
  EXPECT_EQ(A(o.DumpRows()), pasted);
  Undo(o);
  EXPECT_EQ(other->RowCount(), 0u);
  Redo(o);
  EXPECT_EQ(A(o.DumpRows()), pasted);
  // Cut leaves the rows on the clipboard and removes them.
  o.SelectRows({0});
  std::vector<uint8_t> cut = o.Cut();
  EXPECT_EQ(other->RowCount(), 1u);
  ASSERT_EQ(o.Paste(cut.data(), cut.size()), 1u);
  EXPECT_NE(A(o.DumpRows()).find("| Ctrl | 79 | Virtual Key"), std::string::npos);
}

TEST_F(TableEdit, AcceleratorPropertyEdits) {
  AcceleratorTable* t = NewAccelerators();
  AcceleratorEditor e(*t);
  e.AddNew();
  EXPECT_EQ(A(e.DumpRows()), "ID_ACCELERATOR1(40000) |  | a | ASCII\n");
  // Ctrl and Shift are read-only for ASCII keys.
  EXPECT_FALSE(e.SetModifier(kAccelCtrl, true));
  EXPECT_TRUE(e.SetModifier(kAccelAlt, true));
  EXPECT_TRUE(e.SetKey(u"b"));
  EXPECT_TRUE(e.SetAscii(false));
  EXPECT_TRUE(e.SetModifier(kAccelCtrl, true));
  struct Key {
    const char16_t* text;
    bool ok;
    const char* shown;
  } keys[] = {{u"VK_F5", true, "VK_F5"}, {u"112", true, "VK_F1"}, {u"q", true, "Q"}, {u"%", false, "Q"}};
  for (const Key& k : keys) {
    EXPECT_EQ(e.SetKey(k.text), k.ok) << A(k.text);
    EXPECT_EQ(A(t->EntryAt(0)->KeyText()), k.shown) << A(k.text);
  }
  EXPECT_TRUE(e.SetId(u"ID_RUN"));
  EXPECT_EQ(A(e.DumpRows()), "ID_RUN(40000) | Alt + Ctrl | Q | Virtual Key\n");
  auto names = e.Recorder().History().GetNames(true);
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(A(names[0]), "Accelerator ID");
  EXPECT_EQ(A(names[1]), "Set Virtual Key");
  EXPECT_EQ(A(names[4]), "Key");
  EXPECT_EQ(A(names[6]), "Set ASCII Key");
  EXPECT_EQ(A(names[8]), "Insert Accelerator");
  Undo(e, 8);
  EXPECT_EQ(A(e.DumpRows()), "ID_ACCELERATOR1(40000) |  | a | ASCII\n");
  Redo(e, 8);
  EXPECT_EQ(A(e.DumpRows()), "ID_RUN(40000) | Alt + Ctrl | Q | Virtual Key\n");
}

// Switching the type keeps the key; text that names no key is refused with
// a message and changes nothing; undo brings the key back with the type.
TEST_F(TableEdit, AcceleratorTypeSwitchAndKeyText) {
  AcceleratorTable* t = NewAccelerators();
  AcceleratorEditor e(*t);
  e.AddNew();  // ASCII 'a'
  EXPECT_TRUE(e.SetAscii(false));
  EXPECT_EQ(A(e.DumpRows()), "ID_ACCELERATOR1(40000) |  | A | Virtual Key\n");
  EXPECT_EQ(t->EntryAt(0)->GetKeyCode(), u'A');
  Undo(e);
  EXPECT_EQ(A(e.DumpRows()), "ID_ACCELERATOR1(40000) |  | a | ASCII\n");
  EXPECT_EQ(t->EntryAt(0)->GetKeyCode(), u'a');
  Redo(e);
  EXPECT_EQ(t->EntryAt(0)->GetKeyCode(), u'A');
  EXPECT_TRUE(boxes.shown.empty());

  struct Step {
    bool ascii;         // the row's type before the step
    const char16_t* text;
    bool ok;
    const char* shown;  // the key field afterwards
  } steps[] = {
      {false, u"VK_F5", true, "VK_F5"}, {false, u"7", true, "7"},     {false, u"113", true, "VK_F2"},
      {false, u"VK_NOPE", false, "VK_F2"}, {false, u"12abc", false, "VK_F2"}, {false, u"ab", false, "VK_F2"},
      {false, u"-4", false, "VK_F2"},   {true, u"x", true, "x"},       {true, u"VK_F5", false, "x"},
      {true, u"^c", true, "Ctrl+C"},    {true, u"^", true, "^"},       {true, u"%%", false, "^"},
      {true, u"\\t", true, "\\t"},       {true, u"ctrl+z", true, "Ctrl+Z"}, {true, u"Ctrl+1", false, "Ctrl+Z"},
      {true, u"\\x7f", true, "\\x7F"},   {true, u"\\q", false, "\\x7F"}, {true, u"\\0", true, "\\0"},
  };
  for (const Step& st : steps) {
    AcceleratorEntry* row = t->EntryAt(0);
    if (row->IsAscii() != st.ascii) row->SetFlagsAndKey(st.ascii ? kAccelAscii : 0, st.ascii ? u'z' : u'Z');
    boxes.shown.clear();
    EXPECT_EQ(e.SetKey(st.text), st.ok) << A(st.text);
    EXPECT_EQ(A(t->EntryAt(0)->KeyText()), st.shown) << A(st.text);
    EXPECT_EQ(boxes.shown.size(), st.ok ? 0u : 1u) << A(st.text);
  }

  // A virtual key that is no character stays a virtual key; a character
  // that is no key stays ASCII.
  t->EntryAt(0)->SetFlagsAndKey(0, 0x74);
  boxes.shown.clear();
  EXPECT_FALSE(e.SetAscii(true));
  EXPECT_EQ(A(t->EntryAt(0)->KeyText()), "VK_F5");
  t->EntryAt(0)->SetFlagsAndKey(kAccelAscii, u'%');
  EXPECT_FALSE(e.SetAscii(false));
  EXPECT_EQ(A(t->EntryAt(0)->KeyText()), "%");
  EXPECT_EQ(boxes.shown.size(), 2u);
  // Digits and letters go both ways unchanged.
  t->EntryAt(0)->SetFlagsAndKey(kAccelAscii, u'7');
  EXPECT_TRUE(e.SetAscii(false));
  EXPECT_EQ(A(t->EntryAt(0)->KeyText()), "7");
  EXPECT_TRUE(e.SetAscii(true));
  EXPECT_EQ(A(t->EntryAt(0)->KeyText()), "7");
}

// An ASCII key that shows no glyph is shown as a person types it, and that
// text names the same key again: every key of the first 256 goes round.
TEST_F(TableEdit, AsciiKeyTextsNameTheirKeys) {
  struct Shown {
    uint16_t key;
    const char* text;
  } shown[] = {{1, "Ctrl+A"}, {2, "Ctrl+B"}, {9, "\\t"},  {10, "\\n"},  {13, "\\r"},    {0, "\\0"},
               {27, "Ctrl+["}, {31, "Ctrl+_"}, {u'a', "a"}, {u'^', "^"}, {0x7F, "\\x7F"}, {0xE9, "\xC3\xA9"}};
  for (const Shown& s : shown) EXPECT_EQ(A(AsciiKeyText(s.key)), s.text) << s.key;
  for (uint16_t key = 0; key < 256; ++key) {
    uint16_t back = 0xFFFF;
    EXPECT_TRUE(AsciiKeyOfText(AsciiKeyText(key), back)) << key;
    EXPECT_EQ(back, key);
  }
  // A script's control-character keys ("^A", "\t", "^\x42") show so in the rows.
  AcceleratorTable* t = NewAccelerators();
  AcceleratorEditor e(*t);
  for (uint16_t key : {1, 9, 2}) {
    e.AddNew();
    t->EntryAt(t->RowCount() - 1)->SetAsciiKey(static_cast<char16_t>(key));
  }
  const std::string rows = A(e.DumpRows());
  for (const char* text : {"| Ctrl+A | ASCII", "| \\t | ASCII", "| Ctrl+B | ASCII"})
    EXPECT_NE(rows.find(text), std::string::npos) << text << "\n" << rows;
}

// Edited tables compile with llvm-rc to the bytes our writer gives.
TEST_F(TableEdit, EditedTablesAgreeWithLlvmRc) {
  std::string out;
  if (dlgtest::RunTool("llvm-rc", {"--version"}, out) < 0) GTEST_SKIP() << "llvm-rc is not installed";
  StringTable* s = NewStrings();
  StringTableEditor se(*s);
  se.AddNew();
  se.AddNew();
  se.SelectRows({1});
  se.SetText(u"Second \"quoted\"");
  AcceleratorTable* k = NewAccelerators();
  AcceleratorEditor ke(*k);
  ke.AddNew();
  ke.AddNew();
  ke.SelectRows({1});
  ke.SetAscii(false);
  ke.SetKey(u"VK_F5");
  ke.SetModifier(kAccelShift, true);
  std::string rc = "#define VK_F5 0x74\n";
  for (const auto& [name, sym] : GetSymbolTable().ByName())
    if (name.rfind(u"ID", 0) == 0) rc += "#define " + A(name) + " " + std::to_string(sym.value) + "\n";
  TextBuffer text;
  s->WriteScript(text);
  WriteNewLine(text);
  text.PutChar(u'1');
  text.PutChar(u' ');
  std::u16string accel;
  {
    TextBuffer a;
    k->WriteScript(a);
    accel = a.ToString();
  }
  rc += A(text.ToString()) + A(accel.substr(accel.find(u' ') + 1)) + "\n";
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("tableedit_e2e")));
  dlgtest::RunTool("rm", {"-rf", dir}, out);
  port::CreateFolderPath(dlgtest::U(dir));
  port::WriteWholeFile(dlgtest::U(dir + "/t.rc"), rc);
  ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-fo", dir + "/t.res", "--", dir + "/t.rc"}, out), 0) << out << rc;
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(dlgtest::U(dir + "/t.res"), bytes));
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(bytes, entries, why)) << why;
  BinaryBuffer kb;
  k->Serialise(kb);
  std::vector<uint8_t> ours = kb.ToArray();
  int strings = 0, accels = 0;
  for (const reslist::Entry& e : entries) {
    if (e.type == "#9") {
      ++accels;
      EXPECT_EQ(e.data, std::string(ours.begin(), ours.end()));
    }
    if (e.type == "#6") {
      ++strings;
      for (auto& block : s->BuildBlocks()) {
        if ("#" + std::to_string(block->GetNumericName()) != e.name) continue;
        BinaryBuffer b;
        block->Serialise(b);
        std::vector<uint8_t> mine = b.ToArray();
        std::string theirs = e.data;
        while (theirs.size() < mine.size()) theirs.push_back(0);
        EXPECT_EQ(theirs, std::string(mine.begin(), mine.end()));
      }
    }
  }
  EXPECT_EQ(accels, 1);
  EXPECT_EQ(strings, 1);
}

TEST_F(TableEdit, UndoOfAnIdEditBringsBackItsValue) {
  StringTable* t = NewStrings();
  Add(*t, u"IDS_A", 101, u"Alpha");
  StringTableEditor e(*t);
  e.SelectRows({0});
  ASSERT_TRUE(e.SetId(u"IDS_Z"));
  EXPECT_EQ(GetSymbolTable().Find(u"IDS_A"), nullptr);  // the old name fell out of use
  Undo(e);
  EXPECT_EQ(A(e.DumpRows()), "IDS_A(101) | Alpha\n");
  Redo(e);
  EXPECT_EQ(A(e.DumpRows()).substr(0, 6), "IDS_Z(");

  AcceleratorTable* k = NewAccelerators();
  std::u16string name = u"ID_SAVE";
  k->AddVirtKeyEntry(GetSymbolTable().AddItemSymbol(&name, k, 57603), false, true, false, 0x53);
  AcceleratorEditor a(*k);
  a.SelectRows({0});
  ASSERT_TRUE(a.SetId(u"ID_STORE"));
  Undo(a);
  EXPECT_EQ(A(a.DumpRows()), "ID_SAVE(57603) | Ctrl | 83 | Virtual Key\n");
}

TEST_F(TableEdit, UndoOfARenameBringsBackANumericId) {
  // Rows read from a .res have IDs that are plain numbers, in both tables.
  StringTable* t = NewStrings();
  t->AddEntry(GetSymbolTable().AddItemSymbol(nullptr, t, 201), u"Loaded");
  StringTableEditor e(*t);
  e.SelectRows({0});
  EXPECT_FALSE(e.SetId(u"305"));  // a typed number leaves the ID as it is
  ASSERT_TRUE(e.SetId(u"IDS_NAMED"));
  Undo(e);
  EXPECT_EQ(A(e.DumpRows()), "201(201) | Loaded\n");
  Redo(e);
  EXPECT_EQ(A(e.DumpRows()).substr(0, 10), "IDS_NAMED(");
  Undo(e);
  EXPECT_EQ(A(e.DumpRows()), "201(201) | Loaded\n");

  AcceleratorTable* k = NewAccelerators();
  k->AddVirtKeyEntry(GetSymbolTable().AddItemSymbol(nullptr, k, 301), false, true, false, 0x53);
  AcceleratorEditor a(*k);
  a.SelectRows({0});
  EXPECT_FALSE(a.SetId(u"302"));
  ASSERT_TRUE(a.SetId(u"ID_NAMED"));
  Undo(a);
  EXPECT_EQ(A(a.DumpRows()), "301(301) | Ctrl | 83 | Virtual Key\n");
  Redo(a);
  EXPECT_EQ(A(a.DumpRows()).substr(0, 9), "ID_NAMED(");
}
