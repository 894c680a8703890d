// The script reader in process: expressions, the error texts with their
// lines, the preprocessor's and the statements' edge cases, the strings'
// two readers, and the shipped header set against the cross compiler's
// preprocessor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader.h"
#include "dlgsmith/script/rtf.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    CloseDocument();
    GetDocument().saved = true;
    GetShellLog().Clear();
    folder_ = port::FullPath(u"script_test_files");
    port::CreateFolderPath(folder_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
  }
  // Reads a script of that text as the document.
  bool Load(const std::string& text, const char16_t* name = u"t.rc") {
    std::u16string path = folder_ + u"\\" + name;
    port::WriteWholeFile(path, text);
    CloseDocument();
    return OpenDocument(path);
  }
  Resource* Find(uint32_t type, const std::u16string& name) {
    for (auto& r : GetDocument().resources) {
      ResType t = r->GetType();
      if (!t.isName && t.number == type && r->GetName() == name) return r.get();
    }
    return nullptr;
  }
  std::u16string folder_;
};

TEST(ScriptExpressions, TableOfValues) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0x10 / 3", true, 5},
      {"-1 > 0", true, 1},  // unsigned
      {"1 ? 2 : 3", true, 2},
      {"0 ? 2 : 3", true, 3},
      {"0 ? 1 : 0 ? 2 : 4", true, 4},  // right to left
      {"1 + 2 * 3", true, 7},
      {"(1 + 2) * 3", true, 9},
      {"7 % 4 - 1", true, 2},
      {"1 << 4 | 1", true, 17},
      {"0x80000000 >> 31", true, 1},  // logical
      {"-8 / 2", true, 0x7FFFFFFC},  // unsigned division
      {"~0", true, 0xFFFFFFFF},
      {"!5 + !0", true, 1},
      {"3 & 6 ^ 1", true, 3},
      {"1 || 0 && 0", true, 1},
      {"2 == 2 != 0", true, 1},
      {"1 <= 1 && 2 >= 3", true, 0},
      {"0x7fffffffL + 1", true, 0x80000000},
      {"100000 * 100000", true, 1410065408},  // wraps at 32 bits
      {"1 / 0", false, 0},
      {"5 % 0", false, 0},
      {"(1 + 2", false, 0},
      {"1 ? 2", false, 0},
      {"UNKNOWN_NAME", false, 0},
  };
  for (const Case& c : cases) {
    ExpressionResult r = EvaluateScriptExpression(port::FromUtf8(c.text), false, false);
    EXPECT_EQ(r.ok, c.ok) << c.text << " " << U8(r.error);
    if (c.ok) EXPECT_EQ(r.value, c.value) << c.text;
  }
  // Unknown names are 0 while preprocessing; errors name the identifier.
  EXPECT_EQ(EvaluateScriptExpression(u"UNKNOWN_NAME + 2", true, false).value, 2u);
  EXPECT_EQ(EvaluateScriptExpression(u"IDC_X", false, false).error, u"IDC_X: undeclared identifier.");
  EXPECT_EQ(EvaluateScriptExpression(u"(1", false, false).error, u"Integer value expected.");
  EXPECT_EQ(EvaluateScriptExpression(u"1 ? 2", false, false).error, u"':' character expected.");
  // NOT marks removed bits without changing the value.
  ExpressionResult style = EvaluateScriptExpression(u"0x40000000 | NOT 0x10000000 | 0x1", false, true);
  EXPECT_TRUE(style.ok);
  EXPECT_EQ(style.value, 0x50000001u);
  EXPECT_EQ(style.removed, 0x10000000u);
  ExpressionResult again = EvaluateScriptExpression(u"NOT 0x10000000 | 0x10000000", false, true);
  EXPECT_EQ(again.removed, 0u);  // a later plain number gives its bits back
  EXPECT_FALSE(EvaluateScriptExpression(u"NOT 1", false, false).ok);  // only in style fields
}

// Python's arbitrary precision reduced to 32 bits is the oracle for the
// operators both share (unsigned division and comparison written out).
TEST(ScriptExpressions, AgreeWithPython) {
  if (!dlgtest::HaveTool("python3")) GTEST_SKIP();
  std::vector<std::string> exprs = {"0x1234 * 0x10 + 7", "0xFFFF0000 | 0x00FF", "(0x55 ^ 0xFF) & 0xF0",
                                    "12345 % 97 * 3", "0x10 << 20 >> 3", "~0x0F & 0xFF", "1000 - 2000"};
  std::string program;
  for (const std::string& e : exprs) program += "print((" + e + ") & 0xFFFFFFFF)\n";
  std::string out;
  ASSERT_EQ(dlgtest::RunTool("python3", {"-c", program}, out), 0) << out;
  size_t at = 0;
  for (const std::string& e : exprs) {
    size_t end = out.find('\n', at);
    ExpressionResult r = EvaluateScriptExpression(port::FromUtf8(e), false, false);
    ASSERT_TRUE(r.ok) << e;
    EXPECT_EQ(std::to_string(r.value), out.substr(at, end - at)) << e;
    at = end + 1;
  }
}

TEST_F(ScriptTest, ErrorTextsAndLines) {
  struct Case {
    const char* script;
    const char* message;
    int line;
  } cases[] = {
      {"/* open\n\ncomment", "End of file", 3},
      {"#endif\n", "#endif unexpected", 1},
      {"#if 1\n#else\n#elif 1\n#endif\n", "#elif unexpected", 3},
      {"#if 1\n\n", "End of file encountered before #endif", 3},
      {"#if 1 )\n#endif\n", "')' character unexpected", 1},
      {"#define F(a,\n", "Identifier expected in formal arguments list", 1},
      {"#define F(a\n", "')' character expected.", 1},
      {"#define F(a,b) a\n1 DIALOG 0,0,F(1),1\nBEGIN\nEND\n", "Incorrect arguments number", 2},
      {"#define\n", "Control ID expected.", 1},
      {"1 DIALOG 0,0,(1,1\nBEGIN\nEND\n", "Integer value expected.", 1},
      {"\n1 DIALOG 0,0,1,IDD_X\nBEGIN\nEND\n", "IDD_X: undeclared identifier.", 2},
      {"1 MENU\nMENUITEM\n", "BEGIN or { expected.", 2},
      {"1 DIALOG 0,0,1,1\nCAPTION 5\n", "Character string expected.", 2},
      {"1 MENU\nBEGIN\nPOPUP \"a\nBEGIN END END\n", "End of file encountered before the end of a character string.", 3},
      {"1 DIALOG 0,0,1,1\nBOGUS\nBEGIN\nEND\n", "Statement expected.", 2},
      {"1 DIALOG 0,0,1,1\nBEGIN\n\nBOGUS 1\nEND\n", "Unknown DIALOG statement", 4},
      {"1 DIALOG 0,0,1,1\nVERSION 2\nBEGIN\nEND\n", "VERSION is not supported", 2},
      {"1 MENU\nBEGIN\nMENUITEM \"a\", 1, BOLD\nEND\n", "CHECKED, GRAYED, HELP, INACTIVE, MENUBARBREAK or MENUBREAK expected", 3},
      {"1 MENU\nBEGIN\nWIBBLE\nEND\n", "Item or END statement expected.", 3},
      {"1 ACCELERATORS\nBEGIN\n\"a\", 1, VIRTKEY\nEND\n", "VIRTKEY incompatible with specified event.", 3},
      {"1 VERSIONINFO\nBEGIN\nBLOCK \"Other\"\nEND\n",
       "BLOCK \"StringFileInfo\" or BLOCK \"VarFileInfo\" expected.", 3},
      {"A@B DIALOG 0,0,1,1\n", "'@' character unexpected", 1},
      {"1 DIALOG 0 0\n", "',' character expected.", 1},
      {"1 DIALOG 0,0,1,1\nBEGIN\n", "END or } expected.", 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.script)) << c.script;
    const ScriptError& e = LastScriptError();
    EXPECT_EQ(U8(e.text), c.message) << c.script;
    EXPECT_EQ(e.line, c.line) << c.script;
  }
}

TEST_F(ScriptTest, PreprocessorEdgeCases) {
  ASSERT_TRUE(Load("; a comment line\n"
                   "#define Y 1\n"
                   "#define X Y | 4\n"
                   "#if 0\n#define GONE 1\n#undef Y\n#define F(a) a\n#endif\n"
                   "#ifdef GONE\n#error never\n#endif\n"
                   "#define SUM(a, b) ((a) + (b))\n"
                   "#define TEN 10 \n"
                   "IDD_A equ 300\n"
                   "IDD_A DIALOG 0, 0, SUM(X, 1), 20 ; trailing comment\n"
                   "STYLE 0x80000000\n"
                   "CAPTION \"semi; colon\"\n"
                   "BEGIN\n"
                   "  LTEXT \"a\", TEN, 0, 0, 1, 1\n"
                   "  LTEXT \"b\", -1, 0, 0, 1, 1\n"
                   "END\n"))
      << U8(LastScriptError().text) << " line " << LastScriptError().line;
  auto macros = ScriptMacroBodies();
  EXPECT_EQ(macros.count(u"GONE"), 0u);  // defined in a false section
  EXPECT_EQ(macros[u"Y"], u"1");
  EXPECT_EQ(macros[u"IDD_A"], u"300");
  auto* dialog = static_cast<DialogResource*>(Find(5, u"IDD_A"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetValue(), 300);
  DialogForm* form = dialog->GetForm();
  EXPECT_EQ(form->cx, 6);  // X is 1 | 4, plus 1
  EXPECT_EQ(form->caption, u"semi; colon");
  ASSERT_EQ(form->Controls().size(), 2u);
  // TEN's body holds a trailing blank: the control is still named by the
  // macro (its value is the one read); -1 stays -1.
  EXPECT_EQ(form->Controls()[0]->GetName(), u"TEN");
  EXPECT_EQ(form->Controls()[1]->GetValue(), -1);
  // `defined` is no operator in statements.
  EXPECT_FALSE(Load("1 DIALOG 0, 0, defined(X), 1\nBEGIN\nEND\n"));
  EXPECT_EQ(LastScriptError().text, u"defined: undeclared identifier.");
}

TEST_F(ScriptTest, NamesOfResources) {
  ASSERT_TRUE(Load("#define IDD_ABOUT 100\n"
                   "#define IDD_PADDED 101   \n"
                   "#define IDD_NOTED 102 // the about box\n"
                   "IDD_ABOUT DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "IDD_NOTED DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "ABOUTBOX DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "IDD_PADDED DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "ABOUTBOX DIALOG 0, 0, 20, 20\nBEGIN\nEND\n"
                   "STRINGTABLE\nBEGIN\n 1 \"first\"\n 1 \"second\"\n 2, \"x\\ty\"\nEND\n"))
      << U8(LastScriptError().text);
  Resource* about = Find(5, u"IDD_ABOUT");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->GetValue(), 100);
  EXPECT_FALSE(GetSymbolTable().IsStringName(u"IDD_ABOUT"));
  ASSERT_NE(Find(5, u"ABOUTBOX"), nullptr);
  EXPECT_TRUE(GetSymbolTable().IsStringName(u"ABOUTBOX"));
  // Blanks or a comment after the digits still let the macro name the
  // resource: its name is what the script wrote.
  EXPECT_NE(Find(5, u"IDD_PADDED"), nullptr);
  EXPECT_NE(Find(5, u"IDD_NOTED"), nullptr);
  // The second ABOUTBOX takes the first free default name.
  EXPECT_NE(Find(5, u"IDD_DIALOG1"), nullptr);
  StringTable* table = FindStringTable(0x0409);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->RowCount(), 2u);
  EXPECT_EQ(table->EntryAt(0)->GetText(), u"first");  // the duplicate is dropped
  EXPECT_EQ(table->EntryAt(1)->GetText(), u"x\\ty");  // kept in script form
  EXPECT_GE(GetShellLog().warnings, 1);
}

// A parenthesised expression names a resource by its value, as windres
// reads it ("#define IDD_X (103)" gives dialog 103, not the string name
// "(103)"); the macro that is the whole expression keeps naming it.
TEST_F(ScriptTest, ParenthesisedNamesAreNumbers) {
  ASSERT_TRUE(Load("#define IDD_X (103)\n"
                   "#define IDD_Y (100 + 5)\n"
                   "#define IDD_Z ((0x10))\n"
                   "IDD_X DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "IDD_Y DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "IDD_Z MENU\nBEGIN\nMENUITEM \"a\", 1\nEND\n"
                   "(7) DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"
                   "(IDD_X + 1) DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"))
      << U8(LastScriptError().text);
  struct Case {
    int kind;
    const char16_t* name;
    int value;
  } cases[] = {{5, u"IDD_X", 103}, {5, u"IDD_Y", 105}, {4, u"IDD_Z", 16}, {5, u"7", 7}, {5, u"104", 104}};
  for (const Case& c : cases) {
    Resource* r = Find(c.kind, c.name);
    ASSERT_NE(r, nullptr) << U8(c.name);
    EXPECT_EQ(r->GetValue(), c.value) << U8(c.name);
    EXPECT_FALSE(GetSymbolTable().IsStringName(c.name)) << U8(c.name);
  }
  EXPECT_EQ(GetDocument().resources.size(), 5u);
  // Something after the closing parenthesis is no name.
  EXPECT_FALSE(Load("(7)x DIALOG 0, 0, 10, 10\nBEGIN\nEND\n"));
}

TEST_F(ScriptTest, StylesAndControls) {
  ASSERT_TRUE(Load("1 DIALOGEX 0, 0, 100, 100\n"
                   "STYLE 0x80000000 | NOT 0x10000000\n"
                   "CAPTION \"c\"\n"
                   "FONT 9, \"Segoe UI\", 700, 1, 0\n"
                   "BEGIN\n"
                   "  CONTROL \"r\", 5, \"Button\", 9, 0, 0, 10, 10\n"
                   "  CONTROL \"x\", 6, \"SomeClass\", 0, 0, 0, 10, 10\n"
                   "  LTEXT \"t\", 7, 0, 0, 10, 10, NOT 0x20000\n"
                   "END\n"))
      << U8(LastScriptError().text);
  auto* dialog = static_cast<DialogResource*>(Find(5, u"1"));
  ASSERT_NE(dialog, nullptr);
  DialogForm* form = dialog->GetForm();
  EXPECT_EQ(form->style, 0x80C00040u);  // WS_CAPTION from CAPTION, DS_SETFONT from FONT
  EXPECT_EQ(form->font.weight, 700);
  EXPECT_TRUE(form->font.italic);
  EXPECT_EQ(form->font.charset, 0);
  ASSERT_EQ(form->Controls().size(), 3u);
  EXPECT_EQ(form->Controls()[0]->GetTypeCode(), kCtlRadioButton);
  EXPECT_EQ(form->Controls()[1]->GetTypeCode(), kCtlCustom);
  EXPECT_EQ(form->Controls()[1]->GetClassName(), u"SomeClass");
  // A predefined class with a style no type covers (a command link, an
  // owner-drawn static) is a control of that class, kept with its style.
  ASSERT_TRUE(Load("1 DIALOG 0,0,1,1\nBEGIN\nCONTROL \"a\", 1, \"Button\", 0x5001200F, 0,0,1,1\n"
                   "CONTROL \"\", 2, \"Static\",\n 10, 0,0,1,1\nEND\n"))
      << U8(LastScriptError().text);
  form = static_cast<DialogResource*>(Find(5, u"1"))->GetForm();
  ASSERT_EQ(form->Controls().size(), 2u);
  EXPECT_EQ(form->Controls()[0]->GetTypeCode(), kCtlCustom);
  EXPECT_EQ(form->Controls()[0]->GetClassName(), u"Button");
  EXPECT_EQ(form->Controls()[0]->style, 0x5001200Fu);
  EXPECT_EQ(form->Controls()[1]->GetClassName(), u"Static");
  EXPECT_EQ(form->Controls()[1]->style, 0x5000000Au);
  // The same three values after a DIALOG font are an error.
  EXPECT_FALSE(Load("1 DIALOG 0, 0, 1, 1\nFONT 9, \"Segoe UI\", 700, 1, 0\nBEGIN\nEND\n"));
  EXPECT_EQ(LastScriptError().text, u"Statement expected.");
  // A DLGINIT block is kept as its data (RT_DLGINIT, 240) beside the dialog.
  ASSERT_TRUE(Load("1 DLGINIT\nBEGIN\n 1, 0x403, 3, 0\n \"ab\\000\"\nEND\n2 DIALOG 0,0,1,1\nBEGIN\nEND\n"));
  ASSERT_EQ(GetDocument().resources.size(), 2u);
  int dlgInit = 0;
  for (const auto& r : GetDocument().resources)
    if (!r->GetType().isName && r->GetType().number == 240) ++dlgInit;
  EXPECT_EQ(dlgInit, 1);
}

TEST_F(ScriptTest, StringReaders) {
  struct Case {
    const char* text;
    const char* copied;   // CopyScriptString
    const char* literal;  // ReadStringLiteral with escapes
  } cases[] = {
      {"\"a\\tb\"", "a\\tb", "a\tb"},
      {"\"dir\\\\file.ico\"", "dir\\\\file.ico", "dir\\file.ico"},
      {"\"say \"\"hi\"\"\"", "say \"hi\"", "say \"hi\""},
      {"L\"wide\"", "wide", "wide"},
      {"\"one\" \"two\"", "onetwo", "onetwo"},  // adjacent strings join
      {"\"\\x41\\101\"", "\\x41\\101", "\\x41\\101"},
  };
  for (const Case& c : cases) {
    std::u16string copied, literal;
    ASSERT_TRUE(CopyScriptStringForTest(port::FromUtf8(c.text), copied)) << c.text;
    ASSERT_TRUE(ReadStringLiteralForTest(port::FromUtf8(c.text), true, literal)) << c.text;
    EXPECT_EQ(U8(copied), c.copied) << c.text;
    EXPECT_EQ(U8(literal), c.literal) << c.text;
  }
  std::u16string out;
  EXPECT_FALSE(CopyScriptStringForTest(u"no quote", out));
  EXPECT_TRUE(CopyScriptStringForTest(u"\"unterminated", out));  // ends without an error
  EXPECT_EQ(out, u"unterminated");
  EXPECT_FALSE(ReadStringLiteralForTest(u"\"unterminated", false, out));
  EXPECT_TRUE(CopyScriptStringForTest(u"\"joined \\\n   line\"", out));
  EXPECT_EQ(out, u"joined line");
}

TEST_F(ScriptTest, RunawayInputEndsWithAnError) {
  // Self-referencing macros, in statements and in #if.
  EXPECT_FALSE(Load("#define A A + 1\n1 DIALOG 0,0,A,1\nBEGIN\nEND\n"));
  EXPECT_FALSE(Load("#define A B\n#define B A\n#if A\n#endif\n"));
  // A macro body longer than 256 units is evaluated whole.
  std::string body = "1";
  for (int i = 0; i < 200; ++i) body += " + 1";
  ASSERT_TRUE(Load("#define LONG " + body + "\n1 DIALOG 0,0,LONG,1\nBEGIN\nEND\n")) << U8(LastScriptError().text);
  auto* dialog = static_cast<DialogResource*>(Find(5, u"1"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetForm()->cx, 201);
  // Deep nesting of parentheses.
  EXPECT_FALSE(Load("1 DIALOG 0,0," + std::string(5000, '(') + "1" + std::string(5000, ')') + ",1\nBEGIN\nEND\n"));
  // An include of itself.
  EXPECT_FALSE(Load("#include \"t.rc\"\n"));
}

// A picture names its image the way the script did: a macro stays a macro
// (kept in the header even when no resource carries it), a number stays a
// number, a string name stays quoted, and an expression is its value.
TEST_F(ScriptTest, PicturesKeepTheirImageNames) {
  std::string ico, bmp;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.ico"), ico));
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.bmp"), bmp));
  port::WriteWholeFile(folder_ + u"\\a.ico", ico);
  port::WriteWholeFile(folder_ + u"\\a.bmp", bmp);
  ASSERT_TRUE(Load("#define IDI_APP 104\n"
                   "#define IDB_LOGO 105\n"
                   "#define IDI_SPARE 300\n"
                   "#define ICO_BASE 400\n"
                   "1 DIALOGEX 0, 0, 200, 100\n"
                   "BEGIN\n"
                   "  ICON IDI_APP, 10, 0, 0, 20, 20\n"
                   "  CONTROL IDB_LOGO, 11, \"Static\", 0xE, 0, 0, 20, 20\n"
                   "  ICON IDI_SPARE, 12, 0, 0, 20, 20\n"
                   "  ICON 104, 13, 0, 0, 20, 20\n"
                   "  ICON ICO_BASE + 1, 14, 0, 0, 20, 20\n"
                   "  ICON \"named\", 15, 0, 0, 20, 20\n"
                   "END\n"
                   "IDI_APP ICON \"a.ico\"\n"
                   "IDB_LOGO BITMAP \"a.bmp\"\n"))
      << U8(LastScriptError().text);
  auto* dialog = static_cast<DialogResource*>(Find(5, u"1"));
  ASSERT_NE(dialog, nullptr);
  const char* expected[] = {
      "ICON            IDI_APP, 10, 0, 0, 20, 20",
      "CONTROL         IDB_LOGO, 11, WC_STATIC, SS_BITMAP, 0, 0, 20, 20",
      "ICON            IDI_SPARE, 12, 0, 0, 20, 20",
      "ICON            104, 13, 0, 0, 20, 20",
      "ICON            401, 14, 0, 0, 20, 20",
      "ICON            \"named\", 15, 0, 0, 20, 20",
  };
  const auto& controls = dialog->GetForm()->Controls();
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < controls.size(); ++i) {
    TextBuffer b;
    controls[i]->WriteRcStatement(b);
    EXPECT_EQ(U8(b.ToString()).rfind(expected[i], 0), 0u) << U8(b.ToString());
  }
  // The picture linked to the document's icon, and the header defines every
  // macro a picture names.
  EXPECT_EQ(static_cast<PictureControl*>(controls[0].get())->imageResource, Find(14, u"IDI_APP"));
  TextBuffer header;
  GetSymbolTable().WriteHeader(header);
  std::string h = U8(header.ToString());
  EXPECT_NE(h.find("#define IDI_SPARE"), std::string::npos) << h;
  EXPECT_EQ(h.find("ICO_BASE"), std::string::npos) << h;
}

// Renaming an image resource: the pictures that show it name it by its new
// name (an ID with its value, or a string name written in quotes), the old
// macro is no longer held for them, and they still show the same image.
TEST_F(ScriptTest, PicturesFollowARenamedImage) {
  std::string ico, bmp;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.ico"), ico));
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.bmp"), bmp));
  port::WriteWholeFile(folder_ + u"\\a.ico", ico);
  port::WriteWholeFile(folder_ + u"\\a.bmp", bmp);
  ASSERT_TRUE(Load("#define IDI_APP 104\n"
                   "#define IDB_LOGO 105\n"
                   "1 DIALOGEX 0, 0, 200, 100\n"
                   "BEGIN\n"
                   "  ICON IDI_APP, 10, 0, 0, 20, 20\n"
                   "  CONTROL IDB_LOGO, 11, \"Static\", 0xE, 0, 0, 20, 20\n"
                   "  ICON 104, 12, 0, 0, 20, 20\n"
                   "  ICON IDI_APP, 13, 0, 0, 20, 20\n"
                   "END\n"
                   "IDI_APP ICON \"a.ico\"\n"
                   "IDB_LOGO BITMAP \"a.bmp\"\n"))
      << U8(LastScriptError().text);
  auto* dialog = static_cast<DialogResource*>(Find(5, u"1"));
  ASSERT_NE(dialog, nullptr);
  Resource* icon = Find(14, u"IDI_APP");
  Resource* logo = Find(2, u"IDB_LOGO");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(logo, nullptr);
  ASSERT_TRUE(icon->Rename(u"IDI_MAIN", false));
  ASSERT_TRUE(logo->Rename(u"LOGO", true));
  const auto& controls = dialog->GetForm()->Controls();
  const std::string expected[] = {
      "ICON            IDI_MAIN, 10, 0, 0, 20, 20",
      "CONTROL         \"LOGO\", 11, WC_STATIC, SS_BITMAP, 0, 0, 20, 20",
      "ICON            IDI_MAIN, 12, 0, 0, 20, 20",
      "ICON            IDI_MAIN, 13, 0, 0, 20, 20",
  };
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < controls.size(); ++i) {
    TextBuffer b;
    controls[i]->WriteRcStatement(b);
    EXPECT_EQ(U8(b.ToString()).rfind(expected[i], 0), 0u) << U8(b.ToString());
  }
  auto* first = static_cast<PictureControl*>(controls[0].get());
  EXPECT_EQ(first->imageResource, icon);
  EXPECT_EQ(first->imageId, icon->GetValue());
  EXPECT_EQ(static_cast<PictureControl*>(controls[1].get())->imageResource, logo);
  EXPECT_EQ(U8(static_cast<PictureControl*>(controls[1].get())->imageName), "LOGO");
  // The header defines the new name and no longer the old one.
  TextBuffer header;
  GetSymbolTable().WriteHeader(header);
  const std::string h = U8(header.ToString());
  EXPECT_NE(h.find("#define IDI_MAIN"), std::string::npos) << h;
  EXPECT_EQ(h.find("IDI_APP"), std::string::npos) << h;
  EXPECT_EQ(h.find("IDB_LOGO"), std::string::npos) << h;
}

// Bitmaps, icons and cursors become their image kinds on the file named;
// a toolbar keeps its buttons and separators and finds the bitmap of its
// ID value when the load ends.
TEST_F(ScriptTest, ImagesAndToolbars) {
  std::string bmp, ico, cur;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/kinds/grey4.bmp"), bmp));
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.ico"), ico));
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.cur"), cur));
  port::WriteWholeFile(folder_ + u"\\tb.bmp", bmp);
  port::WriteWholeFile(folder_ + u"\\a.ico", ico);
  port::WriteWholeFile(folder_ + u"\\a.cur", cur);
  ASSERT_TRUE(Load("#define IDR_MAIN 128\n"
                   "#define ID_OPEN 200\n"
                   "IDR_MAIN BITMAP \"tb.bmp\"\n"
                   "IDI_APP ICON \"a.ico\"\n"
                   "IDC_PEN CURSOR \"a.cur\"\n"
                   "IDR_MAIN TOOLBAR 16, 15\n"
                   "BEGIN\n"
                   "  BUTTON ID_OPEN\n"
                   "  SEPARATOR\n"
                   "  BUTTON 201\n"
                   "END\n"))
      << U8(LastScriptError().text);
  auto* bitmap = dynamic_cast<BitmapResource*>(Find(2, u"IDR_MAIN"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetValue(), 128);
  EXPECT_EQ(bitmap->GetExternalFile(), u"tb.bmp");
  EXPECT_NE(dynamic_cast<IconGroupResource*>(Find(14, u"IDI_APP")), nullptr);
  EXPECT_NE(dynamic_cast<CursorGroupResource*>(Find(12, u"IDC_PEN")), nullptr);
  ASSERT_EQ(Toolbars().size(), 1u);
  ToolbarResource* toolbar = Toolbars()[0];
  EXPECT_EQ(toolbar->GetName(), u"IDR_MAIN");
  EXPECT_EQ(toolbar->ButtonWidth(), 16);
  EXPECT_EQ(toolbar->ButtonHeight(), 15);
  EXPECT_EQ(toolbar->GetBitmap(), bitmap);
  ASSERT_EQ(toolbar->Items().size(), 3u);
  ASSERT_NE(toolbar->Items()[0], nullptr);
  EXPECT_EQ(toolbar->Items()[0]->first, u"ID_OPEN");
  EXPECT_EQ(toolbar->Items()[1], nullptr);
  ASSERT_NE(toolbar->Items()[2], nullptr);
  EXPECT_EQ(toolbar->Items()[2]->first, u"201");
  dlg::MemoryTextStream s;
  toolbar->WriteScript(s);
  std::string script = s.ToString();
  EXPECT_NE(script.find("IDR_MAIN TOOLBAR 16, 15"), std::string::npos) << script;
  EXPECT_NE(script.find("BUTTON      ID_OPEN"), std::string::npos) << script;

  // A failed toolbar leaves nothing behind.
  EXPECT_FALSE(Load("1 TOOLBAR 16, 15\nBEGIN\n  BUTTON 5\n  WIBBLE\nEND\n"));
  EXPECT_EQ(LastScriptError().text, u"END or } expected.");
  EXPECT_TRUE(Toolbars().empty());

  // Files the image kinds cannot read stop the script at its line.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"\n1 ICON \"tb.bmp\"\n", "tb.bmp is not a valid icon file."},
      {"\n1 CURSOR \"a.ico\"\n", "a.ico is not a valid cursor file."},
      {"\n1 BITMAP \"a.ico\"\n", "a.ico is not a valid bitmap file."},
      {"\n1 ICON \"none.ico\"\n", "Cannot open file none.ico"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.script)) << c.script;
    EXPECT_EQ(U8(LastScriptError().text), c.message) << c.script;
    EXPECT_EQ(LastScriptError().line, 2) << c.script;
  }
}

// A script opened by a path written with "/", "\" or both, whose includes
// and files are named relative to it in either form and nest one folder
// deeper: every form reads the same resources, and a file missing under a
// nested folder still fails with its name.
TEST_F(ScriptTest, PathsWithEitherSeparator) {
  std::string ico;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_FIXTURES) + "/app.ico"), ico));
  const std::u16string top = folder_ + u"\\paths\\top";
  port::CreateFolderPath(top + u"\\inc\\deeper");
  port::CreateFolderPath(top + u"\\img");
  port::WriteWholeFile(top + u"\\img\\app.ico", ico);
  // Each header includes the next relative to its own folder.
  port::WriteWholeFile(top + u"\\inc\\defs.h", "#include \"deeper/more.h\"\n#define IDI_APP 104\n");
  port::WriteWholeFile(top + u"\\inc\\deeper\\more.h", "#include \"..\\\\last.h\"\n#define IDI_TWO 105\n");
  port::WriteWholeFile(top + u"\\inc\\last.h", "#define IDI_THREE 106\n");
  port::WriteWholeFile(top + u"\\m.rc",
                       "#include \"inc/defs.h\"\n"
                       "IDI_APP ICON \"img/app.ico\"\n"
                       "IDI_TWO ICON \"img\\\\app.ico\"\n"
                       "IDI_THREE ICON \"./img/../img\\\\app.ico\"\n");
  port::WriteWholeFile(top + u"\\mixed.rc", "#include \"inc\\\\deeper/more.h\"\nIDI_TWO ICON \"img/app.ico\"\n");
  port::WriteWholeFile(top + u"\\missing.rc", "#include \"inc/defs.h\"\n\nIDI_APP ICON \"img/none.ico\"\n");
  // Relative paths are taken from the test's folder (an open moves the
  // current folder to the document's).
  const std::u16string start = port::CurrentFolder();
  const std::u16string relative = u"script_test_files/paths/top/";
  struct Case {
    std::u16string path;
    std::vector<std::u16string> names;
  } cases[] = {
      {top + u"\\m.rc", {u"IDI_APP", u"IDI_TWO", u"IDI_THREE"}},
      {relative + u"m.rc", {u"IDI_APP", u"IDI_TWO", u"IDI_THREE"}},
      {folder_ + u"/paths\\top/m.rc", {u"IDI_APP", u"IDI_TWO", u"IDI_THREE"}},
      {folder_ + u"\\paths/./top\\inc/../m.rc", {u"IDI_APP", u"IDI_TWO", u"IDI_THREE"}},
      {relative + u"mixed.rc", {u"IDI_TWO"}},
  };
  for (const Case& c : cases) {
    CloseDocument();
    port::SetCurrentFolder(start);
    ASSERT_TRUE(OpenDocument(c.path)) << U8(c.path) << ": " << U8(LastScriptError().text);
    std::vector<std::u16string> names;
    for (auto& r : GetDocument().resources)
      if (!r->GetType().isName && r->GetType().number == 14) names.push_back(r->GetName());
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << U8(c.path);
  }
  CloseDocument();
  port::SetCurrentFolder(start);
  EXPECT_FALSE(OpenDocument(relative + u"missing.rc"));
  EXPECT_EQ(U8(LastScriptError().text), "Cannot open file img/none.ico");
  EXPECT_EQ(LastScriptError().line, 3);
}

// The shipped headers hold the values the cross compiler's preprocessor
// gives the same names in a resource script.
TEST(ScriptHeaders, ValuesMatchTheCrossPreprocessor) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-cpp")) GTEST_SKIP();
  std::string folder = std::string(DLG_SOURCE) + "/include";
  std::vector<std::pair<std::string, std::string>> defines;
  for (const char* header : {"windows.h", "commctrl.h", "richedit.h"}) {
    std::string text = ReadAll(folder + "/" + header);
    size_t at = 0;
    while ((at = text.find("#define ", at)) != std::string::npos) {
      size_t end = text.find_first_of("\r\n", at);
      std::string line = text.substr(at + 8, end - at - 8);
      at = end;
      size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      std::string name = line.substr(0, blank);
      if (name.rfind("DLGSMITH_", 0) == 0 || name == "IDC_STATIC") continue;
      defines.emplace_back(name, line.substr(blank + 1));
    }
  }
  ASSERT_GT(defines.size(), 800u);
  std::string probe = "#include <windows.h>\n#include <commctrl.h>\n#include <richedit.h>\n";
  for (const auto& d : defines) probe += "@@ \"" + d.first + "\" " + d.first + "\n";
  port::WriteWholeFile(u"headers_probe.h", probe);
  std::string out;
  ASSERT_EQ(dlgtest::RunTool("i686-w64-mingw32-cpp", {"-P", "-DRC_INVOKED", "headers_probe.h"}, out), 0);
  size_t compared = 0;
  for (const auto& d : defines) {
    std::string key = "@@ \"" + d.first + "\" ";
    size_t at = out.find(key);
    ASSERT_NE(at, std::string::npos) << d.first;
    size_t end = out.find('\n', at);
    std::string theirs = out.substr(at + key.size(), end - at - key.size());
    if (d.second[0] == '"') {
      EXPECT_EQ(d.second, theirs) << d.first;
      ++compared;
      continue;
    }
    ExpressionResult mine = EvaluateScriptExpression(port::FromUtf8(d.second), false, false);
    ExpressionResult cpp = EvaluateScriptExpression(port::FromUtf8(theirs), false, false);
    ASSERT_TRUE(mine.ok) << d.first;
    if (!cpp.ok) continue;  // casts our evaluator does not read
    EXPECT_EQ(mine.value, cpp.value) << d.first << " = " << theirs;
    ++compared;
  }
  EXPECT_GT(compared, 800u);
}

}  // namespace

namespace {

std::string Rtf(const std::u16string& text, int* result = nullptr) {
  dlg::MemoryTextStream s;
  int r = dlg::WriteRcAsRtf(text, s);
  if (result) *result = r;
  std::string out = s.ToString();
  return out.substr(out.find("\\fs20\r\n") + 7);  // the body after the header
}

TEST(ScriptColouring, KeywordsStringsCommentsAndCharacters) {
  struct Case {
    const char16_t* text;
    const char* rtf;
    int result;
  } cases[] = {
      {u"BEGIN", "\\b \\cf4 BEGIN\\b0 \\cf0 ", 1},
      {u"BEGIN1 BEGINX begin", "BEGIN1 BEGINX begin", 1},
      {u"IDC_BEGIN", "IDC_BEGIN", 1},
      {u"1BEGIN", "1\\b \\cf4 BEGIN\\b0 \\cf0 ", 1},
      {u"MENUEX", "\\b \\cf4 MENUEX\\b0 \\cf0 ", 1},
      {u"#include", "\\b \\cf4 #include\\b0 \\cf0 ", 1},
      {u"#define X 1", "\\b \\cf4 #define\\b0 \\cf0  X 1", 1},
      {u"\"a\\\"b\"", "\\cf2 \"a\\\\\"\\cf0 b\\cf2 \"", 0},
      {u"<windows.h>", "\\cf2 <windows.h>\\cf0 ", 1},
      {u"// note\r\nEND", "\\cf3 // note\\b0 \\cf0 \\par\r\n\\b \\cf4 END\\b0 \\cf0 ", 1},
      {u"/* open", "\\cf3 /* open", 0},
      {u"/* a */x", "\\cf3 /* a */\\b0 \\cf0 x", 1},
      {u"\x4E2D\xE9{}", "\\u20013?\xE9\\{\\}", 1},
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(Rtf(c.text, &result), c.rtf) << port::ToUtf8(c.text);
    EXPECT_EQ(result, c.result) << port::ToUtf8(c.text);
  }
  dlg::MemoryTextStream s;
  dlg::WriteRcAsRtf(u"", s);
  EXPECT_EQ(s.ToString().rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl", 0), 0u);
}

}  // namespace
