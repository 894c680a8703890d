// The toolbar editor without its window: the strip's hit test, the context
// menu's insertions (a seventh button widens a 100-pixel bitmap to 112) and
// removal, and prompts that land in the string table.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dlgsmith/edit/toolbaredit.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "port/port.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

class ToolbarEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    RegisterFileResourceKinds();
    RegisterKindResources();
    auto bitmap = std::make_unique<BitmapResource>();
    bitmap->InitFromData(nullptr, 0, u"300", false, 0x409);
    DibImage strip;
    strip.CreateBlank(100, 15, 24, false);
    bitmap->StoreDib(strip.buffer);
    b = static_cast<BitmapResource*>(AddResourceToDocument(std::move(bitmap), false));
    auto made = std::make_unique<ToolbarResource>(16, 15);
    made->SetName(u"300");
    t = static_cast<ToolbarResource*>(AddToolbarResource(std::move(made)));
  }
  void TearDown() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
  BitmapResource* b = nullptr;
  ToolbarResource* t = nullptr;
};

}  // namespace

TEST_F(ToolbarEdit, StripHitTestAndInsertions) {
  ASSERT_TRUE(b && t);
  ASSERT_EQ(t->ButtonCount(), 6);  // 100 / 16, the 4 pixels left over ignored
  ToolbarEditor e(*t);
  struct Hit {
    int x, y;
    long item;
  } hits[] = {{10, 10, 0}, {31, 31, 0}, {32, 20, 1}, {9, 20, -1}, {20, 9, -1}, {20, 32, -1}, {10 + 6 * 22, 20, -1}};
  for (const Hit& h : hits) EXPECT_EQ(e.HitItem(h.x, h.y), h.item) << h.x << "," << h.y;
  EXPECT_TRUE(e.Click(40, 20));
  EXPECT_EQ(e.Selection(), 1);
  EXPECT_FALSE(e.Click(40, 20));  // no change
  e.InsertSeparator(0, true);     // after the first button
  EXPECT_EQ(e.Selection(), 2);
  EXPECT_EQ(e.HitItem(32 + 5, 20), 1);
  EXPECT_FALSE(e.Click(32 + 5, 20));  // a separator is not selected
  EXPECT_EQ(t->ContentWidth(), 20 + 6 * 22 + 10);
  e.InsertButton(-1, false);  // the seventh, at the end
  EXPECT_EQ(t->ButtonCount(), 7);
  EXPECT_EQ(b->GetImageWidth(), 112);
  EXPECT_EQ(A(t->Items().back()->first), "IDR_COMMAND1");
  EXPECT_TRUE(e.Remove(1));
  EXPECT_EQ(e.Selection(), 1);
  EXPECT_EQ(A(e.Dump()).substr(0, 46), "size 16x15\nbutton ID_BUTTON1\nbutton ID_BUTTON2");
}

TEST_F(ToolbarEdit, PromptsLandInTheStringTable) {
  ToolbarEditor e(*t);
  ASSERT_TRUE(e.Click(10, 10));
  ASSERT_TRUE(e.SetPrompt(u"Open a file"));
  StringTable* table = t->PromptTable();
  ASSERT_TRUE(table);
  const std::u16string* text = table->TextOf(GetSymbolTable().Find(u"ID_BUTTON1"));
  ASSERT_TRUE(text);
  EXPECT_EQ(A(*text), "Open a file");
  EXPECT_EQ(A(e.Prompt()), "Open a file");
  // A new ID takes the prompt along.
  ASSERT_TRUE(e.SetButtonId(u"ID_FILE_OPEN"));
  EXPECT_EQ(A(t->Items()[0]->first), "ID_FILE_OPEN");
  EXPECT_EQ(A(e.Prompt()), "Open a file");
  EXPECT_FALSE(e.SetButtonId(u"bad id"));
}

// Each edit is one step; undo puts back the items, the bitmap's width, the
// prompt rows and the sizes, redo makes the edit again.
TEST_F(ToolbarEdit, StepsUndoAndRedo) {
  ToolbarEditor e(*t);
  ASSERT_TRUE(e.Click(10, 10));
  StringTable* table = t->PromptTable();
  const size_t rows = table->RowCount();
  auto dump = [&] { return A(e.Dump()) + "w=" + std::to_string(b->GetImageWidth()) + " rows=" + std::to_string(table->RowCount()) + " prompt=" + A(e.Prompt()); };
  struct Case {
    const char* name;
    std::function<bool()> edit;
  } cases[] = {
      {"Insert Button", [&] { e.InsertButton(-1, false); return true; }},
      {"Insert Separator", [&] { e.InsertSeparator(0, false); return true; }},
      {"Remove", [&] { return e.Remove(2); }},
      {"Prompt", [&] { return e.SetPrompt(u"Open a file"); }},
      {"Prompt", [&] { return e.SetPrompt(u"Open another file"); }},
      {"ID", [&] { return e.SetButtonId(u"ID_FILE_OPEN"); }},
      {"Width", [&] { return e.SetSizeText(true, u"20"); }},
      {"Height", [&] { return e.SetSizeText(false, u"18"); }},
  };
  std::vector<std::string> states{dump()};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.edit()) << c.name;
    EXPECT_EQ(A(e.Recorder().History().GetNames(true).front()), c.name);
    states.push_back(dump());
  }
  EXPECT_EQ(b->GetImageWidth(), 112);
  EXPECT_EQ(table->RowCount(), rows + 2);  // the old ID keeps its row, the new one has the prompt too
  EXPECT_EQ(A(e.Prompt()), "Open another file");
  EXPECT_EQ(t->ContentWidth(), 20 + 6 * 26 + 10);  // width 20: buttons of 26
  UndoHistory& history = e.Recorder().History();
  for (size_t i = std::size(cases); i-- > 0;) {
    history.Undo(e, 1);
    EXPECT_EQ(dump(), states[i]) << "undo of " << cases[i].name;
  }
  EXPECT_EQ(table->RowCount(), rows);
  EXPECT_EQ(t->ContentWidth(), 20 + 6 * 22);
  history.Redo(e, static_cast<int>(std::size(cases)));
  EXPECT_EQ(dump(), states.back());
  // Nothing changes, nothing is recorded.
  const size_t steps = history.GetNames(true).size();
  EXPECT_FALSE(e.SetPrompt(u"Open another file"));
  EXPECT_FALSE(e.SetSizeText(true, u"20"));
  EXPECT_FALSE(e.SetSizeText(true, u"2x"));
  EXPECT_EQ(history.GetNames(true).size(), steps);
}

// The items re-made under the editor (the bitmap narrowed): a selection
// past their end is none, and the prompt and ID edits do nothing.
TEST_F(ToolbarEdit, SelectionPastRemadeItems) {
  ToolbarEditor e(*t);
  ASSERT_TRUE(e.Click(10 + 5 * 22, 20));
  EXPECT_EQ(e.Selection(), 5);
  DibImage narrow;
  narrow.CreateBlank(40, 15, 24, false);
  b->StoreDib(narrow.buffer);
  b->OnDataChanged();
  ASSERT_EQ(t->ButtonCount(), 2);
  EXPECT_EQ(e.Selection(), -1);
  EXPECT_EQ(A(e.Prompt()), "");
  EXPECT_FALSE(e.SetPrompt(u"x"));
  EXPECT_FALSE(e.SetButtonId(u"ID_X"));
  EXPECT_EQ(A(e.Dump()), "size 16x15\nbutton ID_BUTTON1\nbutton ID_BUTTON2\n");
  e.InsertButton(-1, false);
  EXPECT_EQ(e.Selection(), -1);
  EXPECT_EQ(b->GetImageWidth(), 48);
}
