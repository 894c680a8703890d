// The property grid's item model and the settings pages built on it:
// groups built once, read-back by position, booleans as -1 or 0, the
// colour rows' "默认", file items' default extensions, list clamping, and
// the options' round trip through the pages.
#include <gtest/gtest.h>

#include "ide/framework/anchors.h"
#include "ide/framework/propgrid.h"
#include "ide/workspace/commands/optionpages.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/project.h"
#include "port/port.h"

using namespace zcmd;
using namespace zfw;

namespace {

// Walks one group of three items through display, typed edits and lookup. Dump prints the group's
// name, then each item indented as "name = value", with " *" behind those whose value has changed.
TEST(PropGrid, ItemKindsAndMarking) {
  CMFCPropertyGridCtrl grid;
  grid.MarkModifiedProperties(true);
  auto g = std::make_unique<CMFCPropertyGridProperty>(u"组");
  g->AddSubItem(std::make_unique<CBooleanProperty>(u"b", true, u"d"));
  g->AddSubItem(std::make_unique<CListProperty>(u"l", std::vector<std::u16string>{u"x", u"y"}, 1, u""));
  // The colour is a COLORREF, red in the lowest byte, while the text is RRGGBB: 0x123456 has red
  // 56, green 34 and blue 12, hence "563412" in the dump.
  g->AddSubItem(std::make_unique<CMFCPropertyGridColorProperty>(u"c", 0x123456, u""));
  grid.AddProperty(std::move(g));
  EXPECT_EQ(grid.Dump(), u"组\n  b = 是\n  l = y\n  c = 563412\n");
  EXPECT_FALSE(grid.AnyModified());
  auto* b = dynamic_cast<CBooleanProperty*>(grid.Item(0, 0));
  // Built from true yet read as -1, the value that StoreValues later hands to the pages' integer
  // fields.
  EXPECT_EQ(b->GetInt(), -1);
  EXPECT_TRUE(b->SetValueText(u"否"));
  EXPECT_EQ(b->GetInt(), 0);
  // A refused text must leave the value alone; the second dump still shows 否 from the edit before.
  EXPECT_FALSE(b->SetValueText(u"maybe"));
  EXPECT_FALSE(grid.Item(0, 1)->SetValueText(u"z"));  // a fixed list takes only its texts
  // Hex digits are taken in either case and dumped in upper case. Red is FF in the text's first
  // pair, so the COLORREF is 0x0000FF.
  EXPECT_TRUE(grid.Item(0, 2)->SetValueText(u"ff0000"));
  EXPECT_EQ(dynamic_cast<CMFCPropertyGridColorProperty*>(grid.Item(0, 2))->GetColor(), 0x0000FFu);
  // The list item carries no star, since its refused text counts as no change.
  EXPECT_EQ(grid.Dump(), u"组\n  b = 否 *\n  l = y\n  c = FF0000 *\n");
  // The one group has items 0 to 2, so both lookups are one past the end and give null instead of
  // failing.
  EXPECT_EQ(grid.Item(0, 3), nullptr);
  EXPECT_EQ(grid.Item(1, 0), nullptr);
}

// The extension is added when the last part of the path has none. A dot in a folder name ("z.d")
// does not count, another extension ("a.txt") is kept, and an empty path stays empty instead of
// becoming ".zic".
TEST(PropGrid, FileItemsAppendTheirDefaultExtension) {
  struct Row {
    const char16_t *path, *ext, *out;
  } rows[] = {
      {u"C:\\z\\zasm", u"zic", u"C:\\z\\zasm.zic"}, {u"C:\\z\\ZASM", u"exe", u"C:\\z\\ZASM.exe"},
      {u"C:\\z.d\\words", u"zhc", u"C:\\z.d\\words.zhc"}, {u"C:\\z\\a.txt", u"zhc", u"C:\\z\\a.txt"},
      {u"", u"zic", u""},
  };
  for (const auto& r : rows) {
    CMFCPropertyGridFileProperty f(u"f", u"", r.ext, u"", u"");
    f.ApplyDialogResult(r.path);
    EXPECT_EQ(f.GetValueText(), r.out);
  }
}

// Follows the whole trip: CopyFrom fills the pages, Build makes the grid, the edits change its
// items, StoreValues reads them back into the page, and CopyTo writes the options.
TEST(OptionPages, BuiltOnceAndReadByPosition) {
  CSystemOptions o;
  o.SetDefaults();
  o.zasmShowLineNumbers = 1;  // stored as 1, read back as -1
  o.zasmPath = u".\\zasm\\ZASM.exe";
  OptionPages pages;
  pages.CopyFrom(o);
  CMFCPropertyGridCtrl* grid = pages.zasmEdit.Build();
  ASSERT_EQ(grid->GetPropertyCount(), 5u);
  // Values are read back by group and item position, so a second showing must reuse the grid;
  // adding the groups again would give ten.
  EXPECT_EQ(pages.zasmEdit.Build(), grid);
  EXPECT_EQ(grid->GetPropertyCount(), 5u);  // shown twice, groups added once
  EXPECT_FALSE(grid->m_header);
  EXPECT_TRUE(grid->m_descriptionArea);
  // Group 1 holds the colours, and an item's position there is its index in m_colors: items 0 and
  // 12 are checked below as m_colors[0] and zasmColors[12]. Inserting a row in the middle shifts
  // the ones after it.
  EXPECT_EQ(grid->GetProperty(1)->GetSubItemsCount(), 21u);
  EXPECT_EQ(grid->Item(1, 17)->m_name, u"定义字颜色");
  // "默认" on "指令颜色" gives 0xF60783.
  auto* instr = dynamic_cast<CMFCPropertyGridColorProperty*>(grid->Item(1, 12));
  ASSERT_NE(instr, nullptr);
  EXPECT_EQ(instr->m_name, u"指令颜色");
  EXPECT_EQ(instr->m_otherText, u"其他...");
  EXPECT_EQ(instr->m_defaultText, u"默认");
  // Moves away from the default first, so that the result of PressDefault cannot be the colour
  // that was already there.
  instr->SetColor(0x111111);
  instr->PressDefault();
  EXPECT_EQ(instr->GetColor(), 0xF60783u);
  grid->Item(1, 0)->SetValueText(u"000080");  // RRGGBB: navy, 0x800000 as COLORREF
  grid->Item(4, 0)->SetValueText(u"是");
  // The general page's grid is built first; pages never shown keep their values.
  pages.common.Build();
  // This page has no grid, so StoreValues has nothing to read for it and must leave its members as
  // they are.
  EXPECT_FALSE(pages.zasm.Grid());
  pages.zasm.m_programPath = u"kept";
  pages.StoreValues();
  EXPECT_TRUE(pages.AnyPageChanged());
  EXPECT_EQ(pages.zasm.m_programPath, u"kept");
  EXPECT_EQ(pages.zasmEdit.m_showLineNumbers, -1);
  // A boolean nobody touched is normalised as well, to -1 or 0.
  EXPECT_EQ(pages.zasmEdit.m_showBookmarks, o.zasmShowBookmarks ? -1 : 0);
  EXPECT_EQ(pages.zasmEdit.m_autoSave, -1);
  EXPECT_EQ(pages.zasmEdit.m_colors[0], 0x800000u);
  CSystemOptions back = o;
  pages.CopyTo(back);
  EXPECT_EQ(back.zasmShowLineNumbers, -1);
  // The text set on the page wins over the path that CopyFrom brought from the options.
  EXPECT_EQ(back.zasmPath, u"kept");
  EXPECT_EQ(back.zasmColors[12], 0xF60783u);
  // The general page was built and stored too, so this value has passed through its grid and must
  // come out equal to what went in.
  EXPECT_EQ(back.updateAtStart, o.updateAtStart);
}

TEST(OptionPages, ProgramPagesAndTheGeneralPage) {
  OptionPages pages;
  std::vector<int> templates, icons;
  for (GridPage* p : pages.Pages()) {
    templates.push_back(p->TemplateId());
    icons.push_back(p->IconId());
  }
  // Both lists follow the order of Pages(), so reordering the pages breaks them. Icon ids repeat
  // between pages; template ids do not.
  EXPECT_EQ(templates, (std::vector<int>{382, 388, 315, 314, 387, 313, 384}));
  EXPECT_EQ(icons, (std::vector<int>{383, 331, 331, 329, 328, 328, 331}));
  // Set before Build, which copies the members into the grid's items.
  pages.dzasm.m_programPath = u"a";
  pages.dzasm.m_languageFile = u"b";
  CMFCPropertyGridCtrl* g = pages.dzasm.Build();
  EXPECT_EQ(g->Dump(), u"反汇编器\n  Z反汇编程序 = a\n语言文件\n  Z反汇编语言文件 = b\n");
  auto* f = dynamic_cast<CMFCPropertyGridFileProperty*>(g->Item(1, 0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_defaultExtension, u"zic");
  f->ApplyDialogResult(u"C:\\x\\dis");
  EXPECT_EQ(pages.linker.Build()->GetPropertyCount(), 1u);
  // Reads back the pages that have a grid, here dzasm and linker; the general page is built and
  // stored on its own below.
  pages.StoreValues();
  EXPECT_EQ(pages.dzasm.m_languageFile, u"C:\\x\\dis.zic");
  pages.common.m_updateAtStart = 1;
  pages.common.Build();
  pages.common.StoreValues();
  EXPECT_EQ(pages.common.m_updateAtStart, -1);
  CSystemOptions o;
  pages.CopyTo(o);
  EXPECT_TRUE(o.updateAtStart);
}

// An index outside a list falls back to entry 0, both above the range (7) and below it (-2), and
// the clamped value is what gets stored.
TEST(LinkPropertyPage, ClampsAndStoresIndexes) {
  CProjectInfo p;
  p.SetDefaults(u"D:\\S\\P\\P.zpr", u"P", 101);
  p.programType = 7;
  p.subsystem = -2;
  LinkPropertyPage page;
  page.CopyFrom(p);
  CMFCPropertyGridCtrl* g = page.Build();
  EXPECT_EQ(g->Item(1, 0)->GetValueText(), u"运行程序(.EXE)");
  EXPECT_EQ(g->Item(2, 0)->GetValueText(), u"控制台程序(/SUBSYSTEM:CONSOLE)");
  page.StoreValues();
  EXPECT_EQ(page.m_programType, 0);
  EXPECT_EQ(page.m_subsystem, 0);
  // The text chosen is stored as its position in the list: WINDOWS is 1 and the library is 2.
  ASSERT_TRUE(g->Item(2, 0)->SetValueText(u"WINDOWS程序(/SUBSYSTEM:WINDOWS)"));
  ASSERT_TRUE(g->Item(1, 0)->SetValueText(u"库文件(.LIB)"));
  g->Item(0, 0)->SetValueText(u"C:\\abs\\code");
  page.StoreValues();
  // Starts without the project's values, so whatever matches p below was carried by the page.
  CProjectInfo back;
  page.CopyTo(back);
  EXPECT_EQ(back.subsystem, 1);
  EXPECT_EQ(back.programType, 2);
  EXPECT_EQ(back.codeDir, u"C:\\abs\\code");
  EXPECT_EQ(back.resourceDir, p.resourceDir);  // relative paths stay as stored
  EXPECT_EQ(back.debugTargetPath, p.debugTargetPath);
}

// Each folder and output field is stored so that it reads back as the file
// typed, or refused where it is typed with the reason; so is an output over
// a file of the project, a folder or program shared by the two modes, and
// the library kind the build cannot make.
TEST(LinkPropertyPage, PathsReadBackAsTypedOrAreRefused) {
  // Groups 0, 3 and 4 hold the folders, the debug outputs and the release outputs. A path below
  // D:\S\P is stored relative to <工程>, and one elsewhere stays whole. Climbing three levels from
  // D:\S\P passes the drive's root, so that row is refused.
  CProjectInfo p;
  p.SetDefaults(u"D:\\S\\P\\P.zpr", u"P", 102);
  struct Row {
    int group, item;
    const char16_t* typed;
    const char16_t* stored;  // null: refused
    const char16_t* says;
  } rows[] = {
      {3, 1, u"D:\\S\\P\\bin\\P.exe", u"<工程>.\\bin\\P.exe", nullptr},
      {3, 0, u"D:\\S\\P\\obj\\", u"<工程>.\\obj\\", nullptr},
      {0, 0, u"D:\\S\\P\\源码\\", u"<工程>.\\源码\\", nullptr},
      {4, 1, u"E:\\out\\P.exe", u"E:\\out\\P.exe", nullptr},
      {0, 1, u"D:\\共享\\资源\\", u"D:\\共享\\资源\\", nullptr},
      {3, 1, u"bin\\P.exe", nullptr, u"既不是完整路径"},
      {4, 0, u".\\obj\\", nullptr, u"既不是完整路径"},
      {3, 1, u"<工程>.\\P.zpr", nullptr, u"会覆盖工程自己的文件"},
      // Beside the sources or scripts: nothing of the user's is there.
      {4, 1, u"D:\\S\\P\\代码\\b.zmp", u"<工程>.\\代码\\b.zmp", nullptr},
      {3, 1, u"D:\\S\\P\\资源\\P.exe", u"<工程>.\\资源\\P.exe", nullptr},
      {4, 0, u"<工程>.\\输出\\调试\\", nullptr, u"中间文件目录相同"},
      {4, 1, u"<工程>.\\输出\\调试\\P.exe", nullptr, u"生成文件名相同"},
      {3, 0, u"<工程>..\\..\\..\\x\\", nullptr, u"不是可用的路径"},
      {1, 0, u"库文件(.LIB)", nullptr, u"库文件(.LIB) 还不能生成"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(port::ToUtf8(r.typed));
    // A new page for each row, so that one row's edit cannot cause the next row's refusal.
    LinkPropertyPage page;
    page.CopyFrom(p);
    CMFCPropertyGridCtrl* g = page.Build();
    // The grid item takes even a bad path; the reason appears from StoreRefusal, once StoreValues
    // has read the item.
    ASSERT_TRUE(g->Item(r.group, r.item)->SetValueText(r.typed));
    page.StoreValues();
    std::u16string why = page.StoreRefusal();
    if (r.says) {
      EXPECT_NE(why.find(r.says), std::u16string::npos) << port::ToUtf8(why);
      continue;
    }
    EXPECT_EQ(why, u"");
    CProjectInfo back;
    page.CopyTo(back);
    // Indexed by the row's group and item. Groups 1 and 2 have no path fields and hold null
    // pointers; the one row of group 1 is refused and has left the loop before this.
    const std::u16string* fields[5][2] = {{&back.codeDir, &back.resourceDir}, {}, {},
                                          {&back.debugIntermediateDir, &back.debugTargetPath},
                                          {&back.releaseIntermediateDir, &back.releaseTargetPath}};
    EXPECT_EQ(*fields[r.group][r.item], r.stored);
    // What is stored names the file typed.
    back.projectFilePath = p.projectFilePath;
    // <工程> resolves against the folder of projectFilePath, which is why that is set first:
    // <工程>.\bin\P.exe becomes D:\S\P\bin\P.exe again.
    EXPECT_EQ(back.ResolvePath(*fields[r.group][r.item]), r.typed);
  }
}

// An empty or blank 生成文件名 is refused where it is typed, naming which.
TEST(LinkPropertyPage, RefusesAnEmptyOutputName) {
  CProjectInfo p;
  p.SetDefaults(u"D:\\S\\P\\P.zpr", u"P", 101);
  struct Row {
    int group;
    const char16_t* text;
    const char16_t* says;
  } rows[] = {{3, u"", u"调试版"}, {4, u"   ", u"纯净版"}, {3, u"\u3000", u"调试版"}, {3, u"<工程>.\\out\\p.exe", nullptr}};
  for (const Row& r : rows) {
    LinkPropertyPage page;
    page.CopyFrom(p);
    CMFCPropertyGridCtrl* g = page.Build();
    g->Item(r.group, 1)->SetValueText(r.text);
    page.StoreValues();
    std::u16string why = page.StoreRefusal();
    if (!r.says) {
      EXPECT_EQ(why, u"");
      continue;
    }
    // The message must name the build as well as the fault, because groups 3 and 4 both have a
    // field of this name.
    EXPECT_NE(why.find(r.says), std::u16string::npos) << port::ToUtf8(why);
    EXPECT_NE(why.find(u"生成文件名不能为空"), std::u16string::npos) << port::ToUtf8(why);
  }
}

}  // namespace

namespace {

// Each rectangle has one anchor for its top-left corner and one for its bottom-right. A corner
// moves by as much as its anchor does: from 400x300 to 500x400 a right anchor adds 100 to x and a
// bottom anchor adds 100 to y.
TEST(Anchors, ResizeKeepsCornersWhereAnchored) {
  zfw::AnchorLayout l;
  l.SetOriginalSize(400, 300);
  l.Add(1, {10, 10, 390, 250}, zfw::TOP_LEFT, zfw::BOTTOM_RIGHT);    // the sheet
  l.Add(2, {300, 260, 340, 280}, zfw::BOTTOM_RIGHT, zfw::BOTTOM_RIGHT);  // OK
  l.Add(3, {10, 260, 60, 280}, zfw::BOTTOM_LEFT, zfw::BOTTOM_LEFT);      // a label
  l.Add(4, {70, 260, 290, 280}, zfw::BOTTOM_LEFT, zfw::BOTTOM_RIGHT);    // the name field
  zfw::AnchorRect r;
  ASSERT_TRUE(l.RectFor(1, 500, 400, r));
  // 390 + 100 and 250 + 100, while the top-left corner stays at 10.
  EXPECT_EQ(r.right, 490);
  EXPECT_EQ(r.bottom, 350);
  EXPECT_EQ(r.left, 10);
  ASSERT_TRUE(l.RectFor(2, 500, 400, r));
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 360);
  ASSERT_TRUE(l.RectFor(3, 500, 400, r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 360);
  ASSERT_TRUE(l.RectFor(4, 500, 400, r));
  // The two corners are anchored to different sides, so the field widens: left stays at 70, right
  // goes from 290 to 390.
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.right, 390);
  // Shrunk far below the original size: never inside out.
  ASSERT_TRUE(l.RectFor(1, 10, 10, r));
  // At 10x10 the right edge would land at 390 - 390 = 0, left of 10, and the bottom at 250 - 290 =
  // -40, above the top.
  EXPECT_GE(r.right, r.left);
  EXPECT_GE(r.bottom, r.top);
  // No rectangle was added under 9, which is told by the return value.
  EXPECT_FALSE(l.RectFor(9, 500, 400, r));
}

}  // namespace

namespace {

TEST(PropGrid, FontItemReadsBackAndMarks) {
  zcmd::EditorOptionPage page(false);
  page.m_font.lfHeight = -16;
  page.m_font.lfFaceName[0] = u'宋';
  page.m_font.lfFaceName[1] = u'体';
  zfw::CMFCPropertyGridCtrl* g = page.Build();
  auto* f = dynamic_cast<zfw::CMFCPropertyGridFontProperty*>(g->Item(2, 0));
  ASSERT_NE(f, nullptr);
  // The size is shown in points: a height of -16 is 16 pixels, and 16 * 72 / 96 = 12.
  EXPECT_EQ(f->GetValueText(), u"宋体(12)");
  EXPECT_EQ(f->m_dialogFlags, 0x101u);  // CF_EFFECTS | CF_SCREENFONTS
  EXPECT_FALSE(f->IsModified());
  zfw::GridFont changed = f->GetLogFont();
  // The weight is not part of the shown text, which stays 宋体(12), so the mark has to come from
  // comparing the font itself.
  changed.lfWeight = 700;
  f->SetLogFont(changed);
  EXPECT_TRUE(f->IsModified());
  EXPECT_NE(g->Dump().find(u"文本字体 = 宋体(12) *"), std::u16string::npos);
  page.StoreValues();
  EXPECT_EQ(page.m_font.lfWeight, 700);
  // The whole font is written back, so the fields that were not changed survive beside the new
  // weight.
  EXPECT_EQ(page.m_font.lfHeight, -16);
  EXPECT_EQ(page.m_font.lfFaceName[1], u'体');
}

}  // namespace
