// The menu editor without windows: in-place typing on placeholders, keys,
// dragging with its threshold and class changes, properties, snapshots and
// the undo actions on index paths. The script of an edited menu is checked
// against llvm-rc's reading of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dlgsmith/edit/menuedit.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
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

std::string Script(Resource& r) {
  TextBuffer t;
  r.WriteScript(t);
  return A(t.ToString());
}

class MenuEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    menu = std::make_unique<MenuResource>(false);
    menu->InitNew();
    editor = std::make_unique<MenuEditor>(*menu);
  }
  void TearDown() override {
    editor.reset();
    menu.reset();
    GetSymbolTable().Reset();
  }
  // Types a text on the current item and presses Enter.
  void Type(const std::u16string& text) {
    ASSERT_TRUE(editor->Char(text[0]));
    editor->TypeText(text);
    editor->CommitEdit(true);
  }
  std::string Dump() { return A(editor->Dump()); }
  // The tree alone: no selection mark, no state line.
  std::string Tree() {
    std::string d = Dump();
    d = d.substr(0, d.find("\ncurrent "));
    for (size_t at; (at = d.find(" <current>")) != std::string::npos;) d.erase(at, 10);
    return d;
  }
  void Undo(int n = 1) { editor->Recorder().History().Undo(*editor, n); }
  void Redo(int n = 1) { editor->Recorder().History().Redo(*editor, n); }

  std::unique_ptr<MenuResource> menu;
  std::unique_ptr<MenuEditor> editor;
};

}  // namespace

TEST_F(MenuEdit, TypingOnTheBarPlaceholderMakesAPopupAndUndoRemovesIt) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  EXPECT_EQ(Dump(),
            "MENU\n"
            "  popup \"&File\"\n"
            "    placeholder <current>\n"
            "  placeholder\n"
            "current 0/0 open 0\n");
  // The new popup holds only its placeholder: 3 + 19 pixels high.
  EXPECT_EQ(menu->bar.items[0]->popup->height, 22);
  Undo();
  EXPECT_EQ(Dump(), "MENU\n  placeholder <current>\ncurrent 0 open -\n");
  Redo();
  EXPECT_EQ(menu->bar.items.size(), 2u);
  EXPECT_TRUE(menu->bar.items[0]->popup != nullptr);
  EXPECT_TRUE(menu->bar.items[1]->IsPlaceholder());
}

TEST_F(MenuEdit, ItemsTypedIntoAPopupTakeTextShortcutAndCommandId) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open\\tCtrl+O");
  Type(u"E&xit");
  EXPECT_EQ(Dump(),
            "MENU\n"
            "  popup \"&File\"\n"
            "    item \"&Open\\tCtrl+O\" id=IDM_OPEN(40000)\n"
            "    item \"E&xit\" id=IDM_EXIT(40001)\n"
            "    placeholder <current>\n"
            "  placeholder\n"
            "current 0/2 open 0\n");
  EXPECT_EQ(Script(*menu),
            "IDR_MENU1 MENU\r\n{\r\n    POPUP \"&File\"\r\n    {\r\n        MENUITEM \"&Open\\tCtrl+O\", IDM_OPEN\r\n"
            "        MENUITEM \"E&xit\", IDM_EXIT\r\n    }\r\n}");
  // The popup is as wide as its widest text and shortcut + 58.
  PopupMenuEditor& popup = *menu->bar.items[0]->popup;
  EXPECT_EQ(popup.width, popup.widestText + popup.widestShortcut + 58);
  EXPECT_EQ(popup.height, 3 + 3 * 19);
}

TEST_F(MenuEdit, EscapeOnAPopupPlaceholderLeavesOnePlaceholder) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  ASSERT_TRUE(editor->Char(u'x'));
  EXPECT_EQ(menu->bar.items[0]->popup->items.size(), 2u);  // a new placeholder while typing
  editor->TypeText(u"xyz");
  editor->CancelEdit();
  const auto& items = menu->bar.items[0]->popup->items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0]->IsPlaceholder());
  EXPECT_EQ(A(items[0]->text), "Type here");
  EXPECT_EQ(menu->bar.items[0]->popup->height, 22);
  // Enter on an empty box is the same as Escape.
  ASSERT_TRUE(editor->OpenEdit(true));
  editor->CommitEdit(true);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_FALSE(editor->Recorder().History().CanRedo());
}

TEST_F(MenuEdit, DragStartsBeyondTwoPixels) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  struct Case {
    int x, y;
    bool drags;
  } cases[] = {{12, 10, false}, {10, 12, false}, {8, 8, false}, {12, 12, false},
               {13, 10, true},  {10, 7, true},   {7, 10, true}, {10, 13, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(editor->ButtonDown({0, 0}, 10, 10));
    EXPECT_EQ(editor->MouseMove(c.x, c.y), c.drags) << c.x << "," << c.y;
    EXPECT_EQ(editor->IsDragging(), c.drags);
    if (c.drags) {
      EXPECT_EQ(A(editor->StatusText()), "Press Escape to cancel");
      EXPECT_TRUE(editor->Key(MenuKey::Escape));
      EXPECT_FALSE(editor->IsDragging());
    }
    editor->ButtonUp({});
    editor->CancelEdit();
  }
  // The placeholder never drags.
  ASSERT_TRUE(editor->ButtonDown({0, 1}, 10, 10));
  EXPECT_FALSE(editor->MouseMove(40, 40));
}

TEST_F(MenuEdit, ABarItemDashDroppedIntoAPopupIsASeparator) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  // A plain bar item "-" after the popup.
  auto dash = std::make_unique<MenuBarItem>(menu.get(), u"-", 0);
  menu->bar.items.insert(menu->bar.items.begin() + 1, std::move(dash));
  LayoutBar(menu->bar);
  ASSERT_TRUE(editor->ButtonDown({1}, 100, 5));
  ASSERT_TRUE(editor->MouseMove(100, 40));
  ASSERT_TRUE(editor->Drop({0}, 1));  // after &Open
  EXPECT_EQ(Dump(),
            "MENU\n"
            "  popup \"&File\"\n"
            "    item \"&Open\" id=IDM_OPEN(40000)\n"
            "    separator <current>\n"
            "    placeholder\n"
            "  placeholder\n"
            "current 0/1 open 0\n");
  EXPECT_NE(Script(*menu).find("MENUITEM SEPARATOR"), std::string::npos);
  EXPECT_EQ(menu->bar.items[0]->popup->height, 3 + 19 + 9 + 19);
  Undo();
  ASSERT_EQ(menu->bar.items.size(), 3u);
  EXPECT_EQ(A(menu->bar.items[1]->text), "-");
  EXPECT_TRUE(menu->bar.items[1]->IsBarItem());
  EXPECT_FALSE(menu->bar.items[1]->IsSeparator());
  EXPECT_EQ(menu->bar.items[0]->popup->items.size(), 2u);
}

TEST_F(MenuEdit, MovingBetweenLevelsChangesTheClassAndKeepsTheId) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  editor->SelectPath({1}, false);
  Type(u"&Edit");
  Type(u"&Copy");
  std::string before = Tree();
  // &Open into the &Edit popup, in front of its placeholder.
  ASSERT_TRUE(editor->ButtonDown({0, 0}, 20, 30));
  ASSERT_TRUE(editor->MouseMove(80, 30));
  ASSERT_TRUE(editor->Drop({1}, 1));
  EXPECT_EQ(A(MenuItemAt(*menu, {1, 1})->text), "&Open");
  EXPECT_EQ(A(MenuItemAt(*menu, {1, 1})->GetName()), "IDM_OPEN");
  // &Copy into the bar, first.
  ASSERT_TRUE(editor->ButtonDown({1, 0}, 60, 30));
  ASSERT_TRUE(editor->MouseMove(0, 0));
  ASSERT_TRUE(editor->Drop({}, 0));
  MenuItem* copy = MenuItemAt(*menu, {0});
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsBarItem());
  EXPECT_EQ(A(copy->GetName()), "IDM_COPY");
  EXPECT_EQ(copy->GetValue(), 40001);
  // Dropping on its own place or into its own popup does nothing.
  ASSERT_TRUE(editor->ButtonDown({1}, 60, 5));
  ASSERT_TRUE(editor->MouseMove(90, 5));
  EXPECT_FALSE(editor->Drop({1}, 0));
  ASSERT_TRUE(editor->ButtonDown({1}, 60, 5));
  ASSERT_TRUE(editor->MouseMove(90, 5));
  EXPECT_FALSE(editor->Drop({}, 2));
  Undo(2);
  EXPECT_EQ(Tree(), before);
  Redo(2);
  EXPECT_EQ(A(MenuItemAt(*menu, {0})->text), "&Copy");
  EXPECT_TRUE(MenuItemAt(*menu, {0})->IsBarItem());
}

TEST_F(MenuEdit, KeysMoveThroughBarAndPopups) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  Type(u"&Save");
  editor->SelectPath({1}, false);
  Type(u"&Edit");
  editor->SelectPath({0}, false);
  struct Step {
    MenuKey key;
    const char* path;
  } steps[] = {
      {MenuKey::Left, "2"},     // wraps to the placeholder
      {MenuKey::Right, "0"},    // and back
      {MenuKey::Down, "0/0"},   // opens the popup on its first row
      {MenuKey::Down, "0/1"},   {MenuKey::Down, "0/2"},  // the placeholder row
      {MenuKey::Down, "0"},     // beyond the last row of a first-level popup: the bar item
      {MenuKey::Up, "0/2"},     // its last row
      {MenuKey::Up, "0/1"},     {MenuKey::Left, "0"},    // closes the popup
      {MenuKey::Right, "1"},
  };
  for (const Step& s : steps) {
    editor->Key(s.key);
    std::string d = Dump();
    std::string current = d.substr(d.find("current ") + 8);
    current = current.substr(0, current.find(' '));
    EXPECT_EQ(current, s.path);
  }
  // The wheel acts as Up and Down.
  editor->SelectPath({0, 1}, false);
  editor->Wheel(false);
  EXPECT_EQ(editor->CurrentPath(), (MenuPath{0, 2}));
  editor->Wheel(true);
  EXPECT_EQ(editor->CurrentPath(), (MenuPath{0, 1}));
  // Delete on the placeholder and Right on a plain item have no target.
  editor->SelectPath({0, 2}, false);
  EXPECT_FALSE(editor->Key(MenuKey::Delete));
  editor->SelectPath({0, 0}, false);
  EXPECT_FALSE(editor->Key(MenuKey::Right));
}

TEST_F(MenuEdit, DeleteAndUndoBringBackTextIdAndPosition) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open\\tCtrl+O");
  Type(u"&Save");
  // An ID read from a header keeps its value through delete and undo.
  MenuItem* open = MenuItemAt(*menu, {0, 0});
  std::u16string name = u"ID_FILE_OPEN";
  open->ReleaseId();
  open->SetSymbol(GetSymbolTable().AddItemSymbol(&name, menu.get(), 57601));
  editor->SelectPath({0, 0}, false);
  ASSERT_TRUE(editor->Key(MenuKey::Delete));
  EXPECT_EQ(GetSymbolTable().Find(u"ID_FILE_OPEN"), nullptr);
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->text), "&Save");
  EXPECT_EQ(editor->CurrentPath(), (MenuPath{0, 0}));
  Undo();
  MenuItem* back = MenuItemAt(*menu, {0, 0});
  ASSERT_TRUE(back);
  EXPECT_EQ(A(back->text), "&Open");
  EXPECT_EQ(A(back->shortcut), "Ctrl+O");
  EXPECT_EQ(A(back->GetName()), "ID_FILE_OPEN");
  EXPECT_EQ(back->GetValue(), 57601);
  EXPECT_EQ(editor->CurrentPath(), (MenuPath{0, 0}));
  EXPECT_EQ(menu->bar.items[0]->popup->height, 3 + 3 * 19);
}

TEST_F(MenuEdit, PropertiesRecordNamedStepsAndDefaultMakesMenuEx) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  editor->SelectPath({0, 0}, false);
  EXPECT_TRUE(editor->SetFlag(kMenuChecked, true));
  EXPECT_TRUE(editor->SetFlag(kMenuGrayed, true));
  EXPECT_TRUE(editor->SetBreak(2));
  EXPECT_FALSE(editor->SetFlag(kMenuChecked, true));  // unchanged: no step
  auto names = editor->Recorder().History().GetNames(true);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(A(names[0]), "Set Menu Break");
  EXPECT_EQ(A(names[1]), "Gray Menu Item");
  EXPECT_EQ(A(names[2]), "Check Menu Item");
  EXPECT_NE(Script(*menu).find("MENUITEM \"&Open\", IDM_OPEN, CHECKED, GRAYED, MENUBARBREAK"), std::string::npos);
  // Checked is read-only for bar items.
  editor->SelectPath({0}, false);
  EXPECT_FALSE(editor->SetFlag(kMenuChecked, true));
  editor->SelectPath({0, 0}, false);
  EXPECT_FALSE(menu->extended);
  EXPECT_TRUE(editor->SetFlag(kMenuDefault, true));
  EXPECT_TRUE(menu->extended);
  EXPECT_EQ(Script(*menu).rfind("IDR_MENU1 MENUEX", 0), 0u);
  Undo(4);
  EXPECT_EQ(MenuItemAt(*menu, {0, 0})->flags & ~kMenuSelected, 0);
  EXPECT_TRUE(menu->extended);  // nothing sets it back
  // The ID property: a bad text is refused, a good one recorded.
  EXPECT_FALSE(editor->SetItemId(u"has space"));
  EXPECT_TRUE(editor->SetItemId(u"ID_OPEN"));
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->GetName()), "ID_OPEN");
  Undo();
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->GetName()), "IDM_OPEN");
  // The caption keeps the shortcut.
  MenuItemAt(*menu, {0, 0})->SetText(u"&Open\\tCtrl+O");
  EXPECT_TRUE(editor->SetCaption(u"&Load"));
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->shortcut), "Ctrl+O");
  Undo();
  Redo();
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->text), "&Load");
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->shortcut), "Ctrl+O");
  // The Caption row shows text and shortcut: given back unchanged it changes
  // nothing, an edit of either part is taken once, a shortcut left out goes.
  struct RowCase {
    const char16_t* row;
    const char* text;
    const char* shortcut;
  };
  EXPECT_FALSE(editor->SetCaptionRow(u"&Load\\tCtrl+O"));
  for (const RowCase& c : {RowCase{u"&Save\\tCtrl+O", "&Save", "Ctrl+O"}, RowCase{u"&Save\\tCtrl+S", "&Save", "Ctrl+S"},
                           RowCase{u"&Save", "&Save", ""}, RowCase{u"&Open\\tCtrl+O", "&Open", "Ctrl+O"}}) {
    EXPECT_TRUE(editor->SetCaptionRow(c.row));
    EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->text), c.text);
    EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->shortcut), c.shortcut);
  }
  Undo();
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->text), "&Save");
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->shortcut), "");
}

TEST_F(MenuEdit, PopupAndSeparatorProperties) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Recent");
  Type(u"&Exit");
  editor->SelectPath({0, 0}, false);
  ASSERT_TRUE(editor->SetPopup(true));
  EXPECT_EQ(MenuItemAt(*menu, {0, 0})->GetSymbol(), nullptr);  // a popup has no ID
  editor->Key(MenuKey::Right);
  Type(u"&One");
  ASSERT_EQ(MenuItemAt(*menu, {0, 0, 0})->text, u"&One");
  editor->SelectPath({0, 0}, false);
  ASSERT_TRUE(editor->SetPopup(false));
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->GetName()), "IDM_FILE_RECENT");
  Undo();  // the popup and its item come back
  ASSERT_TRUE(MenuItemAt(*menu, {0, 0})->popup);
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0, 0})->text), "&One");
  Redo();
  EXPECT_FALSE(MenuItemAt(*menu, {0, 0})->popup);
  // Separator: checked cleared, ID dropped, the row 10 pixels lower.
  editor->SelectPath({0, 1}, false);
  editor->SetFlag(kMenuChecked, true);
  int height = menu->bar.items[0]->popup->height;
  ASSERT_TRUE(editor->SetSeparator(true));
  MenuItem* sep = MenuItemAt(*menu, {0, 1});
  EXPECT_TRUE(sep->IsSeparator());
  EXPECT_FALSE(sep->flags & kMenuChecked);
  EXPECT_EQ(sep->GetSymbol(), nullptr);
  EXPECT_EQ(menu->bar.items[0]->popup->height, height - 10);
  Undo();
  EXPECT_FALSE(MenuItemAt(*menu, {0, 1})->IsSeparator());
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 1})->GetName()), "IDM_EXIT");
}

TEST_F(MenuEdit, SecondClickOpensTheEditBoxAndEditingStateSurvivesDeactivation) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open\\tCtrl+O");
  ASSERT_TRUE(editor->ButtonDown({0, 0}, 30, 30));
  editor->ButtonUp({0, 0});
  EXPECT_FALSE(editor->IsEditing());  // first click selects
  ASSERT_TRUE(editor->ButtonDown({0, 0}, 30, 30));
  editor->ButtonUp({0, 0});
  ASSERT_TRUE(editor->IsEditing());
  EXPECT_EQ(A(editor->EditText()), "&Open\\tCtrl+O");
  // While a press is pending a character beeps.
  editor->CancelEdit();
  ASSERT_TRUE(editor->ButtonDown({0, 0}, 30, 30));
  EXPECT_FALSE(editor->Char(u'x'));
  editor->ButtonUp({});
  // Deactivation commits and saves the current item; activation restores it.
  ASSERT_TRUE(editor->Char(u'Q'));
  editor->Deactivate();
  EXPECT_EQ(A(MenuItemAt(*menu, {0, 0})->text), "Q");
  EXPECT_EQ(menu->savedCurrentPath, (MenuPath{0, 0}));
  MenuEditor again(*menu);
  again.Activate();
  EXPECT_EQ(again.CurrentPath(), (MenuPath{0, 0}));
  menu->SetName(nullptr);
  EXPECT_TRUE(menu->savedCurrentPath.empty());
}

TEST_F(MenuEdit, SnapshotsRebuildWholeTrees) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  editor->SelectPath({0, 0}, false);
  editor->SetPopup(true);
  editor->Key(MenuKey::Right);
  Type(u"&Deep\\tF2");
  MenuItemSnapshot snap = MenuItemSnapshot::Take(*menu->bar.items[0]);
  EXPECT_EQ(snap.barItem, 1u);
  EXPECT_EQ(snap.childCount, 1);
  ASSERT_TRUE(snap.children);
  EXPECT_EQ((*snap.children)[0].childCount, 1);
  EXPECT_EQ(snap.flags & kMenuSelected, 0);
  std::string before = Script(*menu);
  RestoreMenuItemAt(*menu, {0}, snap);
  EXPECT_EQ(Script(*menu), before);
  MenuItem* deep = MenuItemAt(*menu, {0, 0, 0});
  ASSERT_TRUE(deep);
  EXPECT_EQ(A(deep->shortcut), "F2");
  EXPECT_TRUE(deep->ownerPopup && deep->ownerPopup->items.back()->IsPlaceholder());
}

// The script of an edited menu reads back through llvm-rc as the binary
// form the editor's model writes.
TEST_F(MenuEdit, EditedMenuAgreesWithLlvmRc) {
  std::string out;
  if (dlgtest::RunTool("llvm-rc", {"--version"}, out) < 0) GTEST_SKIP() << "llvm-rc is not installed";
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open\\tCtrl+O");
  Type(u"E&xit");
  editor->SelectPath({1}, false);
  Type(u"&Edit");
  Type(u"&Copy");
  editor->SelectPath({1, 0}, false);
  editor->SetFlag(kMenuChecked, true);
  // Numbered IDs, so that the script needs no header.
  int n = 0;
  for (MenuPath p : {MenuPath{0, 0}, MenuPath{0, 1}, MenuPath{1, 0}}) {
    editor->SelectPath(p, false);
    ASSERT_TRUE(editor->SetItemId(u"ID_" + FormatInt(++n))) << n;
  }
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("menuedit_e2e")));
  dlgtest::RunTool("rm", {"-rf", dir}, out);
  port::CreateFolderPath(dlgtest::U(dir));
  std::string header;
  for (int i = 1; i <= n; ++i)
    header += "#define ID_" + std::to_string(i) + " " + std::to_string(MenuItemAt(*menu, i < 3 ? MenuPath{0, i - 1} : MenuPath{1, 0})->GetValue()) + "\n";
  std::string rc = header + "1 " + Script(*menu).substr(Script(*menu).find(' ') + 1) + "\n";
  port::WriteWholeFile(dlgtest::U(dir + "/m.rc"), rc);
  ASSERT_EQ(dlgtest::RunTool("llvm-rc", {"-fo", dir + "/m.res", "--", dir + "/m.rc"}, out), 0) << out << rc;
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(dlgtest::U(dir + "/m.res"), bytes));
  std::vector<reslist::Entry> entries;
  std::string why;
  ASSERT_TRUE(reslist::List(bytes, entries, why)) << why;
  BinaryBuffer b;
  menu->Serialise(b);
  std::vector<uint8_t> ours = b.ToArray();
  bool found = false;
  for (const reslist::Entry& e : entries)
    if (e.type == "#4") {
      found = true;
      EXPECT_EQ(e.data, std::string(ours.begin(), ours.end()));
    }
  EXPECT_TRUE(found);
}

TEST_F(MenuEdit, HitTestsAndDropPlaces) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  editor->Key(MenuKey::Down);  // the placeholder row
  editor->Key(MenuKey::Up);
  editor->SelectPath({0, 1}, false);
  Type(u"&Save");
  editor->SelectPath({1}, false);
  Type(u"&Edit");
  const MenuBarEditor& bar = menu->bar;
  const MenuItem& file = *bar.items[0];
  const MenuItem& edit = *bar.items[1];
  // Bar cells are text width + 12 wide, left to right.
  EXPECT_EQ(file.position, 0);
  EXPECT_EQ(edit.position, file.textWidth + 12);
  EXPECT_EQ(HitBarCell(bar, 0), 0);
  EXPECT_EQ(HitBarCell(bar, edit.position), 1);
  EXPECT_EQ(HitBarCell(bar, -1), -1);
  // In front of the first cell whose right part (text width + 6) lies right of x.
  EXPECT_EQ(BarInsertIndex(bar, file.textWidth + 5), 0);
  EXPECT_EQ(BarInsertIndex(bar, file.textWidth + 6), 1);
  EXPECT_EQ(BarInsertIndex(bar, 10000), 2);  // the placeholder
  const PopupMenuEditor& popup = *file.popup;
  ASSERT_EQ(popup.items.size(), 3u);
  struct Row {
    int y, hit, insert;
  } rows[] = {{1, 0, 1}, {19, 0, 1}, {20, 1, 2}, {38, 1, 2}, {39, 2, 2}, {57, 2, 2}, {58, -1, 2}, {0, -1, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(HitPopupRow(popup, r.y), r.hit) << r.y;
    EXPECT_EQ(PopupInsertIndex(popup, r.y), r.insert) << r.y;
  }
  // Menu Break on a bar item sets a break, and Break is for popup items only.
  editor->SelectPath({1}, false);
  EXPECT_FALSE(editor->SetBreak(1));
  EXPECT_TRUE(editor->SetMenuBreak(true));
  EXPECT_NE(Script(*menu).find("POPUP \"&Edit\", MENUBREAK"), std::string::npos) << Script(*menu);
  EXPECT_TRUE(editor->SetMenuBreak(false));
  EXPECT_EQ(menu->bar.items[1]->flags & (kMenuBreak | kMenuBarBreak), 0);
}

TEST_F(MenuEdit, UndoOfIdChangesBringsBackValues) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  MenuItem* open = MenuItemAt(*menu, {0, 0});
  std::u16string name = u"ID_FILE_OPEN";
  open->ReleaseId();
  open->SetSymbol(GetSymbolTable().AddItemSymbol(&name, menu.get(), 57601));
  editor->SelectPath({0, 0}, false);
  struct Step {
    const char* what;
    std::function<bool()> edit;
  } steps[] = {
      {"ID", [&] { return editor->SetItemId(u"ID_LOAD"); }},
      {"separator", [&] { return editor->SetSeparator(true); }},
      {"popup", [&] { return editor->SetPopup(true); }},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(s.edit()) << s.what;
    EXPECT_EQ(GetSymbolTable().Find(u"ID_FILE_OPEN"), nullptr) << s.what;
    Undo();
    MenuItem* back = MenuItemAt(*menu, {0, 0});
    EXPECT_EQ(A(back->GetName()), "ID_FILE_OPEN") << s.what;
    EXPECT_EQ(back->GetValue(), 57601) << s.what;
    editor->SelectPath({0, 0}, false);
  }
}

// The Properties panel's rows per kind of item: values and read-only rules.
TEST_F(MenuEdit, PropertyRowsFollowTheKindOfItem) {
  editor->SelectPath({0}, false);
  Type(u"&File");
  Type(u"&Open");
  Type(u"-");
  editor->SelectPath({0, 0}, false);
  ASSERT_TRUE(editor->SetFlag(kMenuChecked, true));
  ASSERT_TRUE(editor->SetBreak(1));
  ASSERT_TRUE(editor->SetFlag(kMenuDefault, true));
  editor->SelectPath({0, 1}, false);
  ASSERT_TRUE(editor->SetSeparator(true));
  using R = MenuItemRows;
  struct Case {
    MenuPath path;
    R::Shape shape;
    // checked, default, popup, separator, break, menu break: value/read-only
    int checked, defaultItem, popup, separator, breakKind, menuBreak;
    bool checkedRo, separatorRo, breakRo, menuBreakRo, idRo;
  } cases[] = {
      // The bar item "&File": a popup, no ID; Checked and Separator read-only.
      {{0}, R::kBarItem, 1, 1, 0, 1, 0, 1, true, true, true, false, true},
      // "&Open": checked, default, column break (Menu Break, not shown, says so).
      {{0, 0}, R::kPopupItem, 0, 0, 1, 1, 1, 0, false, false, false, true, false},
      // The separator: everything False and read-only but Separator.
      {{0, 1}, R::kPopupItem, 1, 1, 1, 0, 0, 1, true, false, true, true, true},
      // The placeholders: no rows.
      {{0, 2}, R::kNone, 1, 1, 1, 1, 0, 1, true, true, true, true, true},
      {{1}, R::kNone, 1, 1, 1, 1, 0, 1, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    const R rows = MenuRowsOf(MenuItemAt(*menu, c.path));
    const std::string where = "item " + std::to_string(c.path.back()) + " of " + std::to_string(c.path.size());
    EXPECT_EQ(rows.shape, c.shape) << where;
    EXPECT_EQ(rows.checked.value, c.checked) << where;
    EXPECT_EQ(rows.defaultItem.value, c.defaultItem) << where;
    EXPECT_EQ(rows.popup.value, c.popup) << where;
    EXPECT_EQ(rows.separator.value, c.separator) << where;
    EXPECT_EQ(rows.breakKind.value, c.breakKind) << where;
    EXPECT_EQ(rows.menuBreak.value, c.menuBreak) << where;
    EXPECT_EQ(rows.checked.readOnly, c.checkedRo) << where;
    EXPECT_EQ(rows.separator.readOnly, c.separatorRo) << where;
    EXPECT_EQ(rows.breakKind.readOnly, c.breakRo) << where;
    EXPECT_EQ(rows.menuBreak.readOnly, c.menuBreakRo) << where;
    EXPECT_EQ(rows.idReadOnly, c.idRo) << where;
    if (c.path == MenuPath{0, 1}) {
      EXPECT_TRUE(rows.grayed.readOnly && rows.help.readOnly && rows.popup.readOnly && rows.captionReadOnly);
    }
  }
  EXPECT_EQ(MenuRowsOf(nullptr).shape, R::kNone);
}
