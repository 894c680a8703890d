// The toolbar editor without its window: the strip's hit test, the context
// menu's insertions (a seventh button widens a 100-pixel bitmap to 112) and
// removal, and prompts that land in the string table.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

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
  EXPECT_EQ(b->GetImageWidth(), 96);  // 112 after the insertion; the removed button's slice went with it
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
  // A .res holds the size in a word: a larger one is refused, not cut.
  EXPECT_FALSE(e.SetSizeText(true, u"100000"));
  EXPECT_FALSE(e.SetSizeText(false, u"65536"));
  EXPECT_EQ(t->ButtonWidth(), 20);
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

namespace {

// Paints slice k of a strip (16 pixels wide) in colour k + 1.
void PaintSlices(DibImage& strip) {
  for (uint32_t x = 0; x < strip.width; ++x)
    for (uint32_t y = 0; y < strip.height; ++y) strip.SetPixel(x, y, x / 16 + 1);
}

// The colour each whole slice of the bitmap shows (its middle pixel);
// slices past the bitmap's right edge show nothing (0).
std::vector<uint32_t> SliceColours(BitmapResource& b, size_t count) {
  DibImage image;
  EXPECT_TRUE(image.Load(b.ReadDib(), 0));
  std::vector<uint32_t> colours;
  for (size_t k = 0; k < count; ++k)
    colours.push_back((k + 1) * 16 <= image.width ? image.GetPixel(static_cast<uint32_t>(k * 16 + 8), 7) : 0);
  return colours;
}

}  // namespace

// The k-th button shows the k-th slice, whatever is inserted or removed
// where: every button keeps the picture it showed, a new button shows a
// blank slice. Random insertions and removals (fixed seed) around
// separators, then undo back to the first picture.
TEST_F(ToolbarEdit, SlicesMoveWithTheirButtons) {
  DibImage strip;
  strip.CreateBlank(100, 15, 24, false);
  PaintSlices(strip);
  b->StoreDib(strip.buffer);
  const std::vector<uint8_t> first = b->ReadDib();
  ToolbarEditor e(*t);
  // The picture each button should show, by button.
  std::vector<uint32_t> shown = SliceColours(*b, 6);
  ASSERT_EQ(shown, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto buttonIndex = [&](size_t item) {
    size_t k = 0;
    for (size_t i = 0; i < item; ++i)
      if (t->Items()[i]) ++k;
    return k;
  };
  for (int step = 0; step < 60; ++step) {
    const size_t items = t->Items().size();
    const long at = static_cast<long>(next(static_cast<uint32_t>(items)));
    const uint32_t op = next(4);
    std::string what;
    if (op == 0 || (op == 3 && t->ButtonCount() <= 2)) {
      const bool after = next(2) == 1;
      const size_t where = static_cast<size_t>(at) + (after ? 1 : 0);
      shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(buttonIndex(where)), 0);
      e.InsertButton(at, after);
      what = "insert button " + std::to_string(at) + (after ? " after" : " before");
    } else if (op == 1) {
      e.InsertButton(-1, false);
      shown.push_back(0);
      what = "insert button at the end";
    } else if (op == 2) {
      e.InsertSeparator(at, next(2) == 1);
      what = "insert separator";
    } else {
      if (t->Items()[static_cast<size_t>(at)]) shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(buttonIndex(static_cast<size_t>(at))));
      ASSERT_TRUE(e.Remove(at));
      what = "remove " + std::to_string(at);
    }
    ASSERT_EQ(static_cast<size_t>(t->ButtonCount()), shown.size()) << what;
    EXPECT_EQ(SliceColours(*b, shown.size()), shown) << "step " << step << ": " << what;
    EXPECT_GE(b->GetImageWidth(), 16 * t->ButtonCount()) << what;
  }
  e.Recorder().History().Undo(e, static_cast<int>(e.Recorder().History().GetNames(true).size()));
  EXPECT_EQ(b->ReadDib(), first);
  EXPECT_EQ(t->ButtonCount(), 6);
}

// A bitmap in an external file: the toolbar's edits of its picture stay in
// memory until the document is saved (closing without a save leaves the
// file as it was), and the written file's headers match its pixels.
TEST_F(ToolbarEdit, BitmapFileChangesOnlyOnSave) {
  const std::string dir = port::NativePath(port::FullPath(dlgtest::U("toolbaredit_file")));
  std::string out;
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  const std::u16string path = dlgtest::U(dir + "/strip.bmp");
  // A 96 x 15 strip whose image-size field is set (many tools write it).
  DibImage strip;
  strip.CreateBlank(96, 15, 24, false);
  PaintSlices(strip);
  const uint32_t pixels = strip.stride * 15;
  strip.buffer[20] = uint8_t(pixels), strip.buffer[21] = uint8_t(pixels >> 8);
  std::vector<uint8_t> file = {'B', 'M'};
  for (uint32_t v : {uint32_t(14 + strip.buffer.size()), 0u, 54u})
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  file.insert(file.end(), strip.buffer.begin(), strip.buffer.end());
  std::FILE* f = port::OpenFile(path, "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);
  auto readFile = [&] {
    std::vector<uint8_t> bytes;
    if (std::FILE* in = port::OpenFile(path, "rb")) {
      int c;
      while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
      std::fclose(in);
    }
    return bytes;
  };

  GetDocument().DeleteAll();
  GetSymbolTable().Reset();
  auto bitmap = std::make_unique<BitmapResource>();
  bitmap->SetNameAndPath(u"300", &path);
  b = static_cast<BitmapResource*>(AddResourceToDocument(std::move(bitmap), false));
  auto made = std::make_unique<ToolbarResource>(16, 15);
  made->SetName(u"300");
  t = static_cast<ToolbarResource*>(AddToolbarResource(std::move(made)));
  ASSERT_EQ(t->ButtonCount(), 6);
  ToolbarEditor e(*t);
  e.InsertButton(1, false);
  e.InsertButton(-1, false);
  ASSERT_TRUE(e.Remove(3));
  EXPECT_EQ(b->GetImageWidth(), 16 * 7);
  EXPECT_EQ(SliceColours(*b, 7), (std::vector<uint32_t>{1, 0, 2, 4, 5, 6, 0}));
  EXPECT_EQ(readFile(), file) << "the file changed before a save";
  // The save writes the held picture into the file.
  ASSERT_TRUE(b->ExportDataToFile());
  const std::vector<uint8_t> saved = readFile();
  ASSERT_GE(saved.size(), 54u);
  auto get32 = [&](size_t at) { return saved[at] | saved[at + 1] << 8 | saved[at + 2] << 16 | uint32_t(saved[at + 3]) << 24; };
  EXPECT_EQ(get32(2), saved.size());                 // bfSize
  EXPECT_EQ(get32(14 + 4), 16u * 7);                  // biWidth
  const uint32_t stride = (16 * 7 * 3 + 3) / 4 * 4;
  EXPECT_EQ(get32(14 + 20), stride * 15);            // biSizeImage
  EXPECT_EQ(saved.size() - get32(10), stride * 15);  // the pixels after bfOffBits
  EXPECT_EQ(SliceColours(*b, 7), (std::vector<uint32_t>{1, 0, 2, 4, 5, 6, 0}));
  GetDocument().DeleteAll();
}

// A toolbar named by a string (no #define gives it a number) shows the
// bitmap of its own name, not the first bitmap named by a string; one named
// by a number takes the bitmap of that number only.
TEST(ToolbarBitmap, EachToolbarFindsTheStripOfItsOwnName) {
  GetDocument().DeleteAll();
  GetSymbolTable().Reset();
  LanguageInEffect() = 0x409;
  RegisterFileResourceKinds();
  RegisterKindResources();
  auto addBitmap = [](const char16_t* name, bool isString, int32_t width) {
    auto bitmap = std::make_unique<BitmapResource>();
    bitmap->InitFromData(nullptr, 0, name, isString, 0x409);
    DibImage strip;
    strip.CreateBlank(width, 15, 24, false);
    bitmap->StoreDib(strip.buffer);
    return static_cast<BitmapResource*>(AddResourceToDocument(std::move(bitmap), false));
  };
  BitmapResource* other = addBitmap(u"OTHER", true, 32);
  BitmapResource* own = addBitmap(u"TB", true, 48);
  BitmapResource* numbered = addBitmap(u"300", false, 64);
  ASSERT_TRUE(other && own && numbered);
  struct Case {
    const char16_t* name;
    bool isString;
    BitmapResource* expected;
  } cases[] = {{u"TB", true, own}, {u"tb", true, own}, {u"300", false, numbered}, {u"NONE", true, nullptr},
               {u"301", false, nullptr}};
  for (const Case& c : cases) {
    auto toolbar = std::make_unique<ToolbarResource>(16, 15);
    ASSERT_TRUE(toolbar->SetBinaryName(c.name, c.isString));
    auto* t = static_cast<ToolbarResource*>(AddToolbarResource(std::move(toolbar)));
    ASSERT_TRUE(t);
    t->SyncWithBitmap();
    EXPECT_EQ(t->GetBitmap(), c.expected) << A(c.name);
    GetDocument().Remove(t).reset();
  }
  GetDocument().DeleteAll();
  GetSymbolTable().Reset();
}
