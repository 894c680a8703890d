// Dialog model: statements of single controls, the property rows against
// the style words, binary template edge cases, keyword defaults checked
// against llvm-rc, and C code compiled by the mingw cross compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

// Tests the dialog model from several sides: the statement written for one control, property rows
// set and read back, binary templates read and written, and the C code for a whole dialog. Control
// tests fill a ControlTemplate, hand it to DialogForm::AddControl and examine the Control that
// comes back; template tests build bytes by hand and pass them to ReadDialogTemplate. Both often
// finish by writing the result out again and comparing it. The document, log, type table, metrics
// and serial numbers are shared by the whole process, so the fixture sets them before each test.
// Text is compared as UTF-8, which keeps failure messages readable.
std::string A(const std::u16string& s) { return port::ToUtf8(s); }

// Chosen metrics: base units 7 x 14, frame 5 pixels, caption 20.
class FakeMetrics : public TextMetrics {
 public:
  // Seven pixels for each UTF-16 unit, whatever the characters are, so an expected width can be
  // worked out by hand: "Button1" is 7 x 7 = 49 pixels.
  int TextWidth(std::u16string_view text) override { return static_cast<int>(text.size()) * 7; }
  // A dialog unit is a quarter of the base width across and an eighth of the base height down,
  // here 1.75 pixels both ways. Sizes that are not a multiple of 4 therefore need rounding, which
  // makes the rounding rule visible in the expected values: 50 units are 87.5 pixels and come out
  // as 88.
  void DialogBaseUnits(std::u16string_view, int, int, bool, int, int& w, int& h) override { w = 7, h = 14; }
  // The frame adds 5 pixels on each side, 10 in all; the height gains the same 10 plus the caption
  // of 20. The style words are ignored, so each window grows by the same amount.
  void AdjustWindowFrame(uint32_t, uint32_t, int& w, int& h) override { w += 10, h += 30; }
};

// Holds the shared state at known values around each test. The metrics object is a member, so each
// test gets its own, and it lives exactly as long as the fixture.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    RegisterDialogKind();
    // Closing comes before the kind is set, so that kFileRes applies to the empty document the
    // test starts with. The log is cleared as well, because one test expects an exact number of
    // warnings.
    CloseDocument();
    GetDocument().kind = kFileRes;
    GetShellLog().Clear();
    SetTextMetrics(&metrics_);
    SeedDialogSerials(1);
    // Type codes run from 1 to 24 and index the table directly. A flag left on by one test would
    // turn another test's PUSHBUTTON into a CONTROL statement.
    for (int i = 1; i < 25; ++i) ControlTypeTable()[i].forceControlStatement = false;
  }
  void TearDown() override {
    // The global pointer aims at a member of this fixture, so it has to be cleared before the
    // fixture is destroyed. The flags are reset here too, because a failing ASSERT leaves a test
    // before its own reset runs.
    SetTextMetrics(nullptr);
    for (int i = 1; i < 25; ++i) ControlTypeTable()[i].forceControlStatement = false;
  }
  // The style is WS_POPUP, WS_CAPTION, WS_SYSMENU and DS_MODALFRAME. The form owns its controls,
  // and the tests hold only raw pointers to them, so the returned form must stay alive as long as
  // those pointers are used.
  static std::unique_ptr<DialogForm> Form() {
    return std::make_unique<DialogForm>(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 200, 100, 0x80C80080, 0,
                                        nullptr);
  }
  FakeMetrics metrics_;
};

// Adds a control that brings its own ID, text and size, as one read from a file or pasted does,
// instead of having them generated. A null id leaves hasIdName false. The pointer returned belongs
// to the form.
Control* Add(DialogForm& f, int type, uint32_t style, uint32_t exStyle, const char16_t* id, const char16_t* text,
             int x = 7, int y = 7, int cx = 50, int cy = 14, const char16_t* cls = u"") {
  ControlTemplate t;
  t.type = static_cast<uint16_t>(type);
  t.style = style;
  t.exStyle = exStyle;
  t.hasIdName = id != nullptr;
  if (id) t.idName = id;
  t.text = text;
  t.x = x, t.y = y, t.cx = cx, t.cy = cy;
  t.className = cls;
  return f.AddControl(t);
}

std::string Statement(Control* c) {
  TextBuffer b;
  c->WriteRcStatement(b);
  return A(b.ToString());
}

// Each row gives a style word and the exact statement expected for it. A keyword implies some
// styles, so only differences appear: PUSHBUTTON implies WS_TABSTOP, hence 0x50010000 adds nothing
// and 0x50000000 adds NOT WS_TABSTOP. CONTROL implies only WS_CHILD and WS_VISIBLE, so there the
// tab stop is spelled out.
TEST_F(DialogTest, StatementTexts) {
  // Some rows guard fields that are values and not single bits. 0xC000 must give SS_WORDELLIPSIS
  // alone, although it contains the 0x4000 of SS_ENDELLIPSIS. The extended style 0x304 holds both
  // edges, 0x200 and 0x100, and becomes WS_EX_OVERLAPPEDWINDOW plus 0x4. When only an extended
  // style has to be written, a 0 fills the style position before it, since the parameters go by
  // position.
  struct Case {
    int type;
    uint32_t style, exStyle;
    bool force;
    const char* expected;
  } cases[] = {
      {1, 0x50010000, 0, false, "PUSHBUTTON      \"Button1\", IDC_BUTTON1, 7, 7, 50, 14"},
      {1, 0x50000000, 0, false, "PUSHBUTTON      \"Button1\", IDC_BUTTON1, 7, 7, 50, 14, NOT WS_TABSTOP"},
      {1, 0x50010000, 0, true,
       "CONTROL         \"Button1\", IDC_BUTTON1, WC_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 7, 7, 50, 14"},
      {1, 0x40010000, 0, false, "PUSHBUTTON      \"Button1\", IDC_BUTTON1, 7, 7, 50, 14, NOT WS_VISIBLE"},
      {1, 0x5001000B, 0, false,
       "CONTROL         \"Button1\", IDC_BUTTON1, WC_BUTTON, WS_TABSTOP | BS_OWNERDRAW, 7, 7, 50, 14"},
      {1, 0x5001000C, 0, false, "PUSHBUTTON      \"Button1\", IDC_BUTTON1, 7, 7, 50, 14, WS_TABSTOP | 0x0000000C"},
      {3, 0x50810080, 0, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14, ES_AUTOHSCROLL"},
      {3, 0x50010080, 0, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14, NOT WS_BORDER | ES_AUTOHSCROLL"},
      {3, 0x50810000, 0, true, "CONTROL         \"\", IDC_EDIT1, WC_EDIT, WS_BORDER | WS_TABSTOP, 7, 7, 50, 14"},
      {3, 0x50000000, 0, true, "CONTROL         \"\", IDC_EDIT1, WC_EDIT, 0, 7, 7, 50, 14"},
      {3, 0x50810000, 0x204, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14, 0, WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY"},
      {3, 0x50810000, 0x304, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14, 0, WS_EX_OVERLAPPEDWINDOW | WS_EX_NOPARENTNOTIFY"},
      {3, 0x50810000, 0x4, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14, 0, WS_EX_NOPARENTNOTIFY"},
      {3, 0x50810000, 0, false, "EDITTEXT        IDC_EDIT1, 7, 7, 50, 14"},
      {5, 0x50A10103, 0, false,
       "LISTBOX         IDC_LIST1, 7, 7, 50, 14, WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_SORT | LBS_NOTIFY"},
      {4, 0x50000202, 0, false, "COMBOBOX        IDC_COMBO1, 7, 7, 50, 14, CBS_DROPDOWN | CBS_HASSTRINGS"},
      {4, 0x50010202, 0, false, "COMBOBOX        IDC_COMBO1, 7, 7, 50, 14, WS_TABSTOP | CBS_DROPDOWN | CBS_HASSTRINGS"},
      {6, 0x50000007, 0, true, "CONTROL         \"Static\", IDC_STATIC, WC_BUTTON, BS_GROUPBOX, 7, 7, 50, 14"},
      {2, 0x50010003, 0, true,
       "CONTROL         \"Check1\", IDC_CHECKBOX1, WC_BUTTON, WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 50, 14"},
      {8, 0x50020000, 0, false, "LTEXT           \"Static\", IDC_STATIC, 7, 7, 50, 14"},
      {8, 0x5002C000, 0, false, "LTEXT           \"Static\", IDC_STATIC, 7, 7, 50, 14, WS_GROUP | SS_WORDELLIPSIS"},
      {8, 0x50024000, 0, false, "LTEXT           \"Static\", IDC_STATIC, 7, 7, 50, 14, WS_GROUP | SS_ENDELLIPSIS"},
      {8, 0x50000001, 0, false, "CTEXT           \"Static\", IDC_STATIC, 7, 7, 50, 14, NOT WS_GROUP"},
      {8, 0x5002000B, 0, false, "CONTROL         \"Static\", IDC_STATIC, WC_STATIC, WS_GROUP | SS_SIMPLE, 7, 7, 50, 14"},
      {17, 0x50000002, 0, false, "CONTROL         \"\", IDC_TAB1, WC_TABCONTROL, TCS_BOTTOM | TCS_RIGHT, 7, 7, 50, 14"},
      {20, 0x50000009, 0, false,
       "CONTROL         \"\", IDC_DATETIMEPICKER1, DATETIMEPICK_CLASS, DTS_TIMEFORMAT | DTS_UPDOWN, 7, 7, 50, 14"},
      {15, 0x50000000, 0, false, "CONTROL         \"\", IDC_LIST1, WC_LISTVIEW, LVS_ICON, 7, 7, 50, 14"},
      {14, 0x50000880, 0, false, "CONTROL         \"\", IDC_HOTKEY1, HOTKEY_CLASS, 0x00000880, 7, 7, 50, 14"},
      {19, 0x50000000, 0, false, "CONTROL         \"Rich Edit\", IDC_RICHEDIT1, \"RichEdit20W\", 0, 7, 7, 50, 14"},
      {9, 0x50000007, 0, false, "CONTROL         \"\", IDC_STATIC, WC_STATIC, SS_BLACKFRAME, 7, 7, 50, 14"},
      {24, 0x50010003, 0x20004, false,
       "CONTROL         \"1\", IDC_CUSTOM1, \"Cls\", 0x50010003, 7, 7, 50, 14, 0x00020004"},
      {1, 0x5001000C, 0x24, false, "PUSHBUTTON      \"Button1\", IDC_BUTTON1, 7, 7, 50, 14, WS_TABSTOP | 0x0000000C, WS_EX_NOPARENTNOTIFY | WS_EX_TRANSPARENT"},
  };
  for (const Case& c : cases) {
    auto form = Form();
    // The flag has to be set before the statement is written. Some rows expect CONTROL without it,
    // such as a button with style 0xB, because no button keyword stands for BS_OWNERDRAW.
    ControlTypeTable()[c.type].forceControlStatement = c.force;
    ControlTemplate t;
    t.type = static_cast<uint16_t>(c.type);
    t.x = 7, t.y = 7, t.cx = 50, t.cy = 14;
    t.className = u"Cls";
    Control* ctl = form->AddControl(t);  // a new control: generated ID and text
    ASSERT_NE(ctl, nullptr);
    // The style words are replaced only after AddControl has generated the ID and text.
    // SetStyleProperties then decodes them into the property rows, so that words and rows agree
    // before the statement is written.
    ctl->style = c.style;
    ctl->exStyle = c.exStyle;
    ctl->SetStyleProperties(c.style, c.exStyle);
    // The cast is valid for type 24 alone. Calling through CustomControl reaches the version that
    // class declares, whether or not the one in Control is virtual.
    if (c.type == 24) static_cast<CustomControl*>(ctl)->SetStyleProperties(c.style, c.exStyle);
    EXPECT_EQ(Statement(ctl), c.expected) << "type " << c.type << " style " << std::hex << c.style;
    ControlTypeTable()[c.type].forceControlStatement = false;
  }
}

TEST_F(DialogTest, NewControlsTakeNamesTextsAndSizes) {
  auto form = Form();
  ControlTemplate t;
  t.type = kCtlButton;
  t.x = 100, t.y = 50;  // a click: cx = cy = -1
  Control* b = form->AddControl(t);
  EXPECT_EQ(A(b->GetName()), "IDC_BUTTON1");
  EXPECT_EQ(A(b->GetScriptText()), "Button1");
  EXPECT_EQ(b->style, 0x50010000u);
  // A click gives a point and no size, so the control takes its type's default width and is
  // centred on the point: 100 - 50 / 2 = 75.
  EXPECT_EQ(b->x, 75);
  EXPECT_EQ(b->cx, 50);
  ControlTemplate t2;
  t2.type = kCtlButton;
  Control* b2 = form->AddControl(t2);
  // The first button already holds IDC_BUTTON1, so the generated name moves on to the next number.
  EXPECT_EQ(A(b2->GetName()), "IDC_BUTTON2");
  ControlTemplate c;
  c.type = kCtlCheckBox;
  Control* check = form->AddControl(c);
  // "Check1": 6 characters of 7 pixels = 42 pixels = 24 DU (base width 7), + 16.
  EXPECT_EQ(check->cx, 40);
  EXPECT_EQ(check->cy, 10);
  ControlTemplate s;
  s.type = kCtlStaticText;
  Control* st = form->AddControl(s);
  EXPECT_EQ(A(st->GetName()), "IDC_STATIC");
  // IDC_STATIC is the one generated name without a number here. It has the value -1, which
  // controls may share because nothing needs to tell them apart.
  EXPECT_EQ(st->GetValue(), -1);
  ControlTemplate r;
  r.type = kCtlRichEdit;
  EXPECT_EQ(A(form->AddControl(r)->GetScriptText()), "Rich Edit");
  // A control read with a size below its type's minimum keeps that size
  // (an edit 3 x 20, a size grip 7 x 7); the minimum still bounds resizing.
  Control* e = Add(*form, kCtlEdit, 0x50810000, 0, u"IDC_E", u"", 10, 10, 3, 20);
  EXPECT_EQ(e->cx, 3);
  EXPECT_EQ(e->cy, 20);
  EXPECT_EQ(e->x, 10);
  EXPECT_EQ(e->minWidth, 6);
  Control* grip = Add(*form, kCtlScrollBar, 0x50000010, 0, u"102", u"", 88, 43, 7, 7);
  EXPECT_EQ(grip->x, 88);
  EXPECT_EQ(grip->y, 43);
  EXPECT_EQ(grip->cx, 7);
  EXPECT_EQ(grip->cy, 7);
  // A spin drawn from the toolbox is 11 wide.
  ControlTemplate sp;
  sp.type = kCtlSpin;
  sp.cx = 30, sp.cy = 30;
  EXPECT_EQ(form->AddControl(sp)->cx, 11);
  // A pasted control whose ID is taken is renumbered; a number repeats freely.
  Control* e2 = Add(*form, kCtlEdit, 0x50810000, 0, u"IDC_E", u"");
  EXPECT_EQ(A(e2->GetName()), "IDC_E1");
  Control* n1 = Add(*form, kCtlEdit, 0x50810000, 0, u"0", u"");
  Control* n2 = Add(*form, kCtlEdit, 0x50810000, 0, u"0", u"");
  EXPECT_EQ(A(n1->GetName()), "0");
  EXPECT_EQ(A(n2->GetName()), "0");
  // Serials are unique.
  std::vector<int> serials;
  for (const auto& ctl : form->Controls()) serials.push_back(ctl->serial);
  std::sort(serials.begin(), serials.end());
  // std::unique only drops equal neighbours, so the list is sorted first. If it returns the old
  // end, nothing was dropped and no serial occurs twice.
  EXPECT_EQ(std::unique(serials.begin(), serials.end()), serials.end());
}

// Every control, of every type, shows its position and size rows in the
// properties panel once each, after its type's own rows, and they are
// number rows.
TEST_F(DialogTest, EveryControlShowsItsPositionAndSizeRows) {
  for (int code = 1; code <= 24; ++code) {
    const std::vector<int> rows = ControlPanelRows(code);
    const std::vector<int>& own = ControlTypeRows(code);
    // The size has to be asserted first, since the three-iterator form of std::equal below reads
    // as many elements from rows as own holds and does not check where rows ends.
    ASSERT_EQ(rows.size(), own.size() + 4) << "type " << code;
    EXPECT_TRUE(std::equal(own.begin(), own.end(), rows.begin())) << "type " << code;
    for (int row = 161; row <= 164; ++row) {
      EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1) << "type " << code << " row " << row;
      EXPECT_EQ(ControlPropertyTable()[row].kind, kPropNumber) << row;
    }
  }
}

// Applying any value of any row and decoding the style words again gives
// that value back, for every type.
TEST_F(DialogTest, StylePropertiesInvertTheRowHandlers) {
  const auto& table = ControlPropertyTable();
  int checked = 0;
  for (int code = 1; code <= 24; ++code) {
    for (int row : ControlTypeRows(code)) {
      const PropertyRow& r = table[row];
      // Rows whose effect is kEffNone and row 157 take no part, either as the row changed or as a
      // row compared. The custom type is skipped altogether.
      if (r.effect == kEffNone || row == 157 || code == kCtlCustom) continue;
      int count = PropertyChoiceCount(row);
      for (int v = 0; v < count; ++v) {
        // A fresh form for each value makes the change start from the type's defaults, so a
        // mismatch can be put down to this one row and value.
        auto form = Form();
        ControlTemplate t;
        t.type = static_cast<uint16_t>(code);
        Control* c = form->AddControl(t);
        ASSERT_NE(c, nullptr);
        if (!c->SupportsProperty(row)) continue;
        c->ApplyControlProperty(row, v);
        if (c->GetPropertyValue(row) != v) continue;  // a linked row refused the value (etched rectangle)
        auto form2 = Form();
        ControlTemplate t2;
        t2.type = static_cast<uint16_t>(code);
        Control* d = form2->AddControl(t2);
        d->style = c->style;
        d->exStyle = c->exStyle;
        // Only the two style words pass from c to d. Anything c remembers outside them is lost
        // here, which is what makes the comparison below a test of the decoding.
        d->SetStyleProperties(c->style, c->exStyle);
        for (int other : ControlTypeRows(code)) {
          if (table[other].effect == kEffNone || other == 157 || !d->SupportsProperty(other)) continue;
          // The rich edit control's "Disable No Scroll" and "Number" share 0x2000.
          if (code == kCtlRichEdit && (other == 30 || other == 75) && (row == 30 || row == 75)) continue;
          EXPECT_EQ(d->GetPropertyValue(other), c->GetPropertyValue(other))
              << "type " << code << " row " << row << " value " << v << " -> row " << other << " style " << std::hex
              << c->style;
        }
        ++checked;
      }
    }
  }
  // The loops skip a good deal with continue. Without this lower bound the test would also pass if
  // a change to the tables made it skip everything.
  EXPECT_GT(checked, 500);
}

// Covers rows that act on other rows or on the control's size, which a single set and read back of
// one row would not show.
TEST_F(DialogTest, RowHandlerEdgeCases) {
  auto form = Form();
  ControlTemplate t;
  t.type = kCtlButton;
  Control* b = form->AddControl(t);
  EXPECT_EQ(b->GetPropertyValue(158), kTrue);
  EXPECT_EQ(b->GetPropertyValue(150), kTrue);
  EXPECT_EQ(b->GetPropertyValue(129), kFalse);
  b->ApplyControlProperty(18, kTrue);  // Bitmap
  b->ApplyControlProperty(49, kTrue);  // Icon turns Bitmap off
  EXPECT_EQ(b->GetPropertyValue(18), kFalse);
  // BS_ICON is 0x40 and BS_BITMAP is 0x80. The mask 0xC0 covers both, so the check also fails if
  // the bitmap bit is left behind: that would give 0xC0 and not 0x40.
  EXPECT_EQ(b->style & 0xC0, 0x40u);
  ControlTemplate l;
  l.type = kCtlListBox;
  Control* list = form->AddControl(l);
  // Windows accepts LBS_NODATA only together with LBS_OWNERDRAWFIXED and without LBS_SORT or
  // LBS_HASSTRINGS. Setting this one row therefore has to change others: row 140 goes to 1, and
  // rows 131 and 146 go off.
  list->ApplyControlProperty(136, kTrue);  // No Data
  EXPECT_EQ(list->GetPropertyValue(140), 1);
  EXPECT_EQ(list->GetPropertyValue(131), kFalse);
  EXPECT_EQ(list->GetPropertyValue(146), kFalse);
  EXPECT_NE(list->style & 0x2000, 0u);
  EXPECT_NE(Statement(list).find("LBS_NODATA | LBS_OWNERDRAWFIXED"), std::string::npos) << Statement(list);
  ControlTemplate s;
  s.type = kCtlScrollBar;
  s.cx = 11, s.cy = 40;
  Control* sb = form->AddControl(s);
  EXPECT_TRUE(sb->SupportsProperty(3));
  // Turning the bar swaps its sides, so the 11 x 40 bar becomes 40 wide. The supported alignment
  // row changes with the direction, from row 3 to row 2.
  sb->ApplyControlProperty(77, 0);  // horizontal
  EXPECT_EQ(sb->cx, 40);
  EXPECT_TRUE(sb->SupportsProperty(2));
  ControlTemplate d;
  d.type = kCtlDateTimePicker;
  Control* dt = form->AddControl(d);
  dt->ApplyControlProperty(43, 3);
  // The format is a value spread over the bits 0x1, 0x4 and 0x8, which is the mask 0xD.
  // DTS_TIMEFORMAT is 0x9, so going back to choice 0 must clear two bits and not just one.
  EXPECT_EQ(dt->style & 0xD, 0x9u);
  dt->ApplyControlProperty(43, 0);
  EXPECT_EQ(dt->style & 0xD, 0u);
  // Values from elsewhere are range-checked before they index a list.
  uint32_t before = dt->style;
  dt->ApplyControlProperty(43, 9);
  dt->ApplyControlProperty(43, -1);
  EXPECT_EQ(dt->style, before);
}

// Writes the form as template bytes. Comparing these is stricter than comparing fields, because
// padding, order and the choice between atom and name all count.
std::vector<uint8_t> Template(const DialogForm& f) {
  BinaryBuffer b;
  WriteDialogTemplate(f, b);
  return b.ToArray();
}

// Templates are little-endian, so the low byte goes first. Put32 keeps to the same order with its
// two halves: 0xFFFF0001 becomes 01 00 FF FF.
void Put16(std::vector<uint8_t>& v, unsigned w) {
  v.push_back(w & 0xFF);
  v.push_back(w >> 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t d) {
  Put16(v, d & 0xFFFF);
  Put16(v, d >> 16);
}
// Strings in a template are UTF-16 and end with a zero unit; an empty string is that zero alone.
void PutSz(std::vector<uint8_t>& v, const std::u16string& s) {
  for (char16_t c : s) Put16(v, c);
  Put16(v, 0);
}
// Each item of a template starts at a multiple of 4 bytes from the template's start. The vector's
// size can serve as the offset because the template begins at index 0.
void Align4(std::vector<uint8_t>& v) {
  while (v.size() % 4) v.push_back(0);
}

TEST_F(DialogTest, TemplateEdgeCases) {
  // Extended: ID 0xFFFFFFFF, a 40-character class, 6 bytes of creation
  // data, an ordinal text, then a standard item after it.
  std::vector<uint8_t> v;
  // Version 1 followed by the signature 0xFFFF marks an extended template. A standard one has its
  // style word in this place, as the template s further down shows.
  Put32(v, 0xFFFF0001);
  Put32(v, 77);  // help ID, dropped
  Put32(v, 0);
  // The bits 0xC0 include DS_SETFONT (0x40), which announces the font block after the caption. In
  // an extended template that block also holds a weight, an italic byte and a character set byte.
  Put32(v, 0x80C800C0);
  Put16(v, 3);
  for (int i = 0; i < 4; ++i) Put16(v, 10 * (i + 1));
  Put16(v, 0xFFFF);
  Put16(v, 0x65);  // menu 101
  Put16(v, 0);
  PutSz(v, u"T\tab");
  Put16(v, 8);
  Put16(v, 400);
  v.push_back(0);
  v.push_back(1);
  PutSz(v, u"MS Shell Dlg");
  // Appends one extended item with a 32-bit ID. An empty class name stands for the static atom
  // 0x82, and ordinalText writes resource number 0x66 in place of a string. Style 3 is SS_ICON for
  // a static control, which is why the last two items are read as pictures.
  auto item = [&](uint32_t id, std::u16string cls, bool ordinalText, unsigned extra) {
    Align4(v);
    Put32(v, 5);
    Put32(v, 0);
    Put32(v, 0x50000003);
    Put16(v, 1), Put16(v, 2), Put16(v, 30), Put16(v, 20);
    Put32(v, id);
    if (cls.empty()) Put16(v, 0xFFFF), Put16(v, 0x82);
    else PutSz(v, cls);
    if (ordinalText) Put16(v, 0xFFFF), Put16(v, 0x66);
    else PutSz(v, u"x");
    Put16(v, extra);
    for (unsigned i = 0; i < extra; ++i) v.push_back(0xAB);
  };
  item(0xFFFFFFFF, std::u16string(40, u'C'), false, 6);
  item(12, u"", true, 0);
  item(13, u"static", false, 0);
  auto form = ReadDialogTemplate(v.data(), v.size());
  ASSERT_TRUE(form->extended);
  EXPECT_EQ(form->menuNumber, 101);
  // The caption is held as script text: the tab character that was read has become a backslash and
  // a t.
  EXPECT_EQ(A(form->caption), "T\\tab");
  ASSERT_EQ(form->Controls().size(), 3u);
  Control* custom = form->Controls()[0].get();
  EXPECT_EQ(custom->GetTypeCode(), kCtlCustom);
  EXPECT_EQ(A(custom->GetClassName()), std::string(40, 'C'));  // kept whole
  // -1 in the 32-bit ID of an extended template is IDC_STATIC.
  EXPECT_EQ(A(custom->GetName()), "IDC_STATIC");
  Control* picture = form->Controls()[1].get();
  EXPECT_EQ(picture->GetTypeCode(), kCtlPicture);
  EXPECT_EQ(static_cast<PictureControl*>(picture)->imageId, 102);
  EXPECT_TRUE(picture->IsTextUnquoted());
  EXPECT_EQ(form->Controls()[2]->GetTypeCode(), kCtlPicture);  // class names without case
  // Written back: the help ID, IDs 32 bits (-1 sign-extended), the ordinal
  // text, the menu ordinal, the creation data.
  std::vector<uint8_t> out = Template(*form);
  ASSERT_GT(out.size(), 60u);
  // 'M' has the code 77, the value put at offset 4 of the input, where an extended template keeps
  // its help ID.
  EXPECT_EQ(out[4], 'M');  // help ID
  EXPECT_EQ(custom->creationData, std::vector<uint8_t>(6, 0xAB));
  auto again = ReadDialogTemplate(out.data(), out.size());
  EXPECT_EQ(again->menuNumber, 101);
  EXPECT_EQ(A(again->Controls()[0]->GetName()), "IDC_STATIC");
  EXPECT_EQ(again->Controls()[1]->GetValue(), 12);
  EXPECT_EQ(static_cast<PictureControl*>(again->Controls()[1].get())->imageId, 102);
  EXPECT_EQ(A(again->caption), "T\\tab");
  // The second writing is compared with the first and not with the hand-made input. It shows that
  // reading the writer's own output loses nothing more.
  EXPECT_EQ(Template(*again), out);
  EXPECT_NE(Statement(again->Controls()[1].get()).find("ICON            102, 12, 1, 2, 30, 20"), std::string::npos)
      << Statement(again->Controls()[1].get());

  // A standard template without DS_SETFONT is written back without it and
  // without a font block (the system font); a template that claims more
  // controls than its data holds throws.
  std::vector<uint8_t> s;
  Put32(s, 0x80000000);
  Put32(s, 0);
  Put16(s, 0);
  for (int i = 0; i < 4; ++i) Put16(s, 5);
  // Menu, class and caption are all empty. The whole template is 4 + 4 + 2 + 8 + 6 = 24 bytes,
  // with no control and no font.
  Put16(s, 0), Put16(s, 0), Put16(s, 0);
  auto plain = ReadDialogTemplate(s.data(), s.size());
  EXPECT_FALSE(plain->hasFont);
  std::vector<uint8_t> w = Template(*plain);
  EXPECT_EQ(w, s);
  // DS_SETFONT given by the editor (the system-font row) brings the block.
  plain->style |= 0x40;
  w = Template(*plain);
  EXPECT_EQ(w[0] & 0x40, 0x40);
  // A point size alone would add 2 bytes. Anything beyond that means that a face name was written
  // after it.
  EXPECT_GT(w.size(), s.size() + 2);
  // Offset 8 is the low byte of the control count, after the 4 bytes of style and the 4 of
  // extended style.
  s[8] = 200;  // 200 controls, none present
  EXPECT_THROW(ReadDialogTemplate(s.data(), s.size()), ReadPastEnd);
  // The first 30 bytes of v end right behind the menu ordinal, so the read of the window class is
  // the first to run out of data.
  EXPECT_THROW(ReadDialogTemplate(v.data(), 30), ReadPastEnd);
}

// A control that no type covers (split buttons and command links, owner-
// drawn or unknown static styles) is kept as a control of its class with its
// style, and its template is written back as read: the class by atom or by
// name as the template gave it.
TEST_F(DialogTest, ControlsNoTypeCoversAreKept) {
  struct Case {
    unsigned atom;
    const char16_t* name;
    uint32_t style;
  };
  const Case cases[] = {
      {0x80, u"Button", 0x5001000C},   {0x80, u"Button", 0x5001200F}, {0x80, u"Button", 0x5001000D},
      {0x80, u"Button", 0x5001000E},   {0x80, u"Button", 0x50010008}, {0x80, u"Button", 0x5001000A},
      {0x82, u"Static", 0x5000000A},   {0x82, u"Static", 0x50000013}, {0x82, u"Static", 0x5000001F},
      {0, u"BUTTON", 0x5001000C},      {0, u"static", 0x5000000A},
      {0x90, u"", 0x50000000},  // an atom no class name stands for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(A(c.name) + " " + std::to_string(c.style));
    // The symbol table outlives the forms, so it is emptied for each case; names entered for one
    // case cannot affect how the IDs of the next are shown.
    GetSymbolTable().Reset();
    std::vector<uint8_t> v;
    Put32(v, 0x80C80040);
    Put32(v, 0);
    Put16(v, 2);
    for (int i = 0; i < 4; ++i) Put16(v, 100);
    Put16(v, 0), Put16(v, 0), Put16(v, 0);
    Put16(v, 8);
    PutSz(v, u"MS Shell Dlg");
    // The second item shows that the reader finds the right end of the first, including its
    // alignment. It is checked through the comparison of the whole template.
    for (unsigned id : {1000u, 1001u}) {
      Align4(v);
      Put32(v, c.style);
      Put32(v, 0);
      Put16(v, 1), Put16(v, 2), Put16(v, 30), Put16(v, 20);
      // Items of a standard template have 16-bit IDs, unlike the 32-bit ones in the extended
      // template above.
      Put16(v, id);
      if (c.atom) Put16(v, 0xFFFF), Put16(v, c.atom);
      else PutSz(v, c.name);
      PutSz(v, u"Go\nOn");
      Put16(v, 0);
    }
    auto form = ReadDialogTemplate(v.data(), v.size());
    ASSERT_EQ(form->Controls().size(), 2u);
    Control* kept = form->Controls()[0].get();
    EXPECT_EQ(kept->GetTypeCode(), kCtlCustom);
    EXPECT_EQ(A(kept->GetClassName()), A(c.name));
    EXPECT_EQ(kept->style, c.style);
    EXPECT_EQ(kept->GetClassAtom(), c.atom);
    // Equality with the input covers the form of the class as well: a class given by atom must not
    // come back as a name, nor a name as an atom.
    EXPECT_EQ(Template(*form), v);
    // A class that is only an atom is written as its number.
    const std::string cls = c.name[0] ? "\"" + A(c.name) + "\"" : "0x0090";
    EXPECT_NE(Statement(kept).find("CONTROL         \"Go\\nOn\", 1000, " + cls + ", 0x"), std::string::npos)
        << Statement(kept);
  }
}

// A dialog that cannot be read must not be lost or stop the loading. It is expected to arrive as a
// generic resource, with exactly one warning in the log that SetUp cleared.
TEST_F(DialogTest, TruncatedTemplateFallsBackToGenericResource) {
  GetSymbolTable().Reset();
  auto form = Form();
  std::vector<uint8_t> data = Template(*form);
  data[8] = 50;  // the count goes beyond the data
  CreateResourceFromData(data.data(), data.size(), u"IDD_BAD", 0, ResType::Number(5), true, true);
  ASSERT_EQ(GetDocument().resources.size(), 1u);
  EXPECT_EQ(GetDocument().resources[0]->GetKind(), kKindUser);
  EXPECT_EQ(GetShellLog().warnings, 1);
}

TEST_F(DialogTest, ControlLimit) {
  auto form = Form();
  for (size_t i = 0; i < DialogForm::kMaxControls; ++i) {
    ControlTemplate t;
    t.type = kCtlEdit;
    // The numeric ID may repeat, so no control has to be renamed while the form is filled.
    t.hasIdName = true;
    t.idName = u"7";
    t.cx = 10, t.cy = 12;
    ASSERT_NE(form->AddControl(t), nullptr) << i;
  }
  ControlTemplate t;
  t.type = kCtlEdit;
  t.hasIdName = true;
  t.idName = u"7";
  EXPECT_EQ(form->AddControl(t), nullptr);
  // The template stores its control count in 16 bits, and 65535 is the largest number that fits.
  // The control refused above must leave the list as it was.
  EXPECT_EQ(form->Controls().size(), 65535u);
  ControlTemplate bad;
  bad.type = 25;
  EXPECT_EQ(form->AddControl(bad), nullptr);
}

TEST_F(DialogTest, DefaultDialogScriptAndCCode) {
  GetSymbolTable().Reset();
  auto resource = std::make_unique<DialogResource>();
  resource->language = 0x409;
  // Init without data builds the default dialog, with its generated name and two buttons, instead
  // of reading one.
  resource->Init(nullptr, u"");
  DialogForm* form = resource->GetForm();
  ASSERT_EQ(form->Controls().size(), 2u);
  EXPECT_EQ(A(form->Controls()[0]->GetName()), "IDOK");
  TextBuffer script;
  resource->WriteScript(script);
  std::string text = A(script.ToString());
  EXPECT_NE(text.find("IDD_DIALOG1 DIALOG 0, 0, 186, 95\r\nSTYLE DS_3DLOOK | DS_CENTER | DS_MODALFRAME | DS_FIXEDSYS | "
                      "WS_VISIBLE | WS_BORDER | WS_CAPTION | WS_DLGFRAME | WS_POPUP | WS_SYSMENU\r\nCAPTION \"Dialog\"\r\n"
                      "FONT 8, \"Ms Shell Dlg\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("DEFPUSHBUTTON   \"OK\", IDOK, 129, 7, 50, 14"), std::string::npos) << text;
  TextBuffer code;
  EXPECT_EQ(resource->WriteCCode(code, 1), 1);
  std::string c = A(code.ToString());
  // Base units 7 x 14: 186 DU = 326 px (+10), 95 DU = 166 px (+30).
  EXPECT_NE(c.find("TEXT(\"WndClass1\"), TEXT(\"Dialog\"), WS_VISIBLE | WS_BORDER | WS_CAPTION | WS_DLGFRAME | WS_POPUP | "
                   "WS_SYSMENU, 0, 0, 336, 196, 0, 0, hInst, 0);"),
            std::string::npos)
      << c;
  // The button's units are converted with the same base units: 129 x 7 / 4 = 225.75 becomes 226, 7
  // x 14 / 8 = 12.25 becomes 12, 50 wide is 87.5 and becomes 88, and 14 high is 24.5 and becomes
  // 25.
  EXPECT_NE(c.find("HWND hCtrl1_0 = CreateWindowEx(0, WC_BUTTON, TEXT(\"OK\"), WS_VISIBLE | WS_CHILD | WS_TABSTOP | "
                   "BS_DEFPUSHBUTTON, 226, 12, 88, 25, hwnd, (HMENU)IDOK, hInst, 0);"),
            std::string::npos)
      << c;
  std::string out;
  std::u16string probe[] = {u"-c", u"command -v i686-w64-mingw32-gcc"};
  // The compiler is optional: where the probe does not find it, this part is left out and the test
  // can still pass. "command -v" is built into the shell, hence the call through /bin/sh.
  if (port::RunProcess(u"/bin/sh", probe, 2, out) == 0) {
    std::string file = port::NativePath(port::FullPath(u"dialog_default.c"));
    // The generated code is a fragment that uses hInst and wcex without declaring them, so the
    // wrapper supplies both, inside a function.
    port::WriteWholeFile(port::FromUtf8(file),
                         "#include <windows.h>\n#include <commctrl.h>\nvoid f(void) {\n"
                         "HINSTANCE hInst = 0; WNDCLASSEX wcex; ZeroMemory(&wcex, sizeof wcex);\n" +
                             c + "}\n");
    // The compiler writes its messages to standard error. Redirecting them to standard output lets
    // them appear in the text printed when the check fails.
    std::u16string cmd[] = {u"-c", port::FromUtf8("i686-w64-mingw32-gcc -fsyntax-only '" + file + "' 2>&1")};
    EXPECT_EQ(port::RunProcess(u"/bin/sh", cmd, 2, out), 0) << out;
  }
  // The template of the default dialog reads back the same.
  std::vector<uint8_t> bytes = Template(*form);
  auto again = ReadDialogTemplate(bytes.data(), bytes.size());
  EXPECT_EQ(Template(*again), bytes);
  resource.reset();
}

}  // namespace
