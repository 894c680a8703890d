/*
 * Checks how symbols get names and values, how uses by resources, dialogs and item owners keep
 * them alive, and how the header text is written. Most tests build their own SymbolTable, so the
 * counters start fresh; the header option and the SymbolicId test touch global state and put it
 * back. Owners are plain addresses of locals, used to tell one user from another. The later tests
 * cover ID text classes and the flat containers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dlgsmith/model/options.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"

using namespace dlg;

namespace {
constexpr uint32_t kDialog = 4, kMenu = 3, kEn = 0x409, kDe = 0x407;
}

TEST(SymbolTable, ResourceIdAllocation) {
  SymbolTable t;
  SymbolEntry* d1 = t.AddResourceSymbol(u"IDD_DIALOG1", kDialog, false, 0, kEn);
  ASSERT_TRUE(d1);
  EXPECT_EQ(d1->second.value, 100);
  EXPECT_EQ(t.NextResourceId(), 101);
  // Passing 0 asks for a free value, so this one takes the 101 that was announced above.
  EXPECT_EQ(t.AddResourceSymbol(u"IDD_DIALOG2", kDialog, false, 0, kEn)->second.value, 101);
  // Value 100 asked again in the same language: another value; elsewhere shared.
  EXPECT_NE(t.AddResourceSymbol(u"IDD_X", kDialog, false, 100, kEn)->second.value, 100);
  EXPECT_EQ(t.AddResourceSymbol(u"IDD_Y", kDialog, false, 100, kDe)->second.value, 100);
  // A value is refused only for the same type in the same language, so a menu may share 100 with
  // the English dialog.
  EXPECT_EQ(t.AddResourceSymbol(u"IDR_Z", kMenu, false, 100, kEn)->second.value, 100);
  // Names that are numbers.
  SymbolTable u;
  EXPECT_EQ(u.AddResourceSymbol(u"300", kDialog, false, 0, kEn)->second.value, 300);
  EXPECT_EQ(u.NextResourceId(), 301);
  // A name that is a number supplies its own value. 300 moved the counter to 301, but 2000 leaves
  // it there.
  EXPECT_EQ(u.AddResourceSymbol(u"2000", kDialog, false, 0, kEn)->second.value, 2000);
  EXPECT_EQ(u.NextResourceId(), 301);
  EXPECT_EQ(u.AddResourceSymbol(u"0x20", kMenu, false, 0, kEn)->second.value, 32);
  // A number taken under another name in this language: the next free one,
  // and its name becomes that number (the caller's text is not touched).
  SymbolTable v;
  v.AddResourceSymbol(u"IDD_A", kDialog, false, 100, kEn);
  std::u16string asked = u"100";
  SymbolEntry* moved = v.AddResourceSymbol(asked, kDialog, false, 0, kEn);
  ASSERT_TRUE(moved);
  EXPECT_NE(moved->second.value, 100);
  EXPECT_EQ(moved->first, FormatInt(moved->second.value));
  EXPECT_EQ(asked, u"100");
  EXPECT_EQ(v.AddResourceSymbol(moved->first, kDialog, false, 0, kEn), nullptr);  // known, same use
  // String names have value 0 and no value entry.
  SymbolEntry* s = v.AddResourceSymbol(u"MyName", kDialog, true, 55, kEn);
  ASSERT_TRUE(s);
  // The 55 passed in is dropped, because a string name has no number.
  EXPECT_EQ(s->second.value, 0);
  EXPECT_TRUE(v.IsStringName(u"MyName"));
  EXPECT_EQ(v.AddResourceSymbol(u"MyName", kDialog, true, 0, kEn), nullptr);
  EXPECT_TRUE(v.AddResourceSymbol(u"MyName", kDialog, true, 0, kDe));
  // Unique names: trailing digits cut, suffixes tried.
  SymbolEntry* u1 = v.AddUniqueResourceSymbol(u"IDD_DIALOG7", kDialog, 0);
  // The 7 is cut from IDD_DIALOG7 and suffix 1 is free, giving IDD_DIALOG1; the next call finds
  // that taken and gets 2. Cutting the digits of "42" leaves nothing, so the suffix alone is the
  // name.
  EXPECT_EQ(u1->first, u"IDD_DIALOG1");
  EXPECT_EQ(v.AddUniqueResourceSymbol(u"IDD_DIALOG", kDialog, 0)->first, u"IDD_DIALOG2");
  EXPECT_EQ(v.AddUniqueResourceSymbol(u"42", kDialog, 0)->first, u"1");
}

TEST(SymbolTable, ReleaseAndHeader) {
  SymbolTable t;
  t.AddResourceSymbol(u"IDD_DIALOG1", kDialog, false, 100, kEn);
  void* dialog = &t;
  SymbolEntry* edit = t.AddControlSymbol(u"IDC_EDIT1", dialog, 1000);
  ASSERT_TRUE(edit);
  TextBuffer header;
  t.WriteHeader(header);
  EXPECT_EQ(header.ToString(),
            u"#ifndef IDC_STATIC\r\n#define IDC_STATIC (-1)\r\n#endif\r\n\r\n"
            u"#define IDD_DIALOG1                             100\r\n"
            u"#define IDC_EDIT1                               1000\r\n");
  GetSettings().Set(kOptAsmDefine, true);
  TextBuffer asmHeader;
  t.WriteHeader(asmHeader);
  // The option is global, so it is switched off again as soon as the text is written, before the
  // check.
  GetSettings().Set(kOptAsmDefine, false);
  EXPECT_EQ(asmHeader.ToString(),
            u"IDC_STATIC equ -1\r\n\r\nIDD_DIALOG1                             equ 100\r\nIDC_EDIT1                               equ 1000\r\n");
  t.ReleaseResourceSymbol(u"IDD_DIALOG1", kDialog, kEn);
  EXPECT_EQ(t.Find(u"IDD_DIALOG1"), nullptr);
  // Releasing the last use removes the symbol from the value index as well as from the names,
  // which frees 100.
  EXPECT_EQ(t.ByValue().count(100), 0u);
  t.ReleaseControlSymbol(u"IDC_EDIT1", dialog);
  EXPECT_EQ(t.Find(u"IDC_EDIT1"), nullptr);
  EXPECT_EQ(t.NextControlId(), 1000);
  // Read-only symbols stay.
  t.ReleaseControlSymbol(u"IDC_STATIC", dialog);
  EXPECT_TRUE(t.Find(u"IDC_STATIC"));
  t.ReleaseResourceSymbol(u"UNKNOWN", kDialog, kEn);  // ignored
}

TEST(SymbolTable, ControlsItemsAndValues) {
  SymbolTable t;
  int d1 = 0, d2 = 0, menu = 0;
  EXPECT_EQ(t.AddControlSymbol(u"IDC_STATIC", &d1, 0), t.GetIdcStatic());
  // IDC_STATIC is one shared entry: adding it returns that entry and records no use, so there is
  // nothing to release per dialog.
  EXPECT_TRUE(t.GetIdcStatic()->second.dialogUses.empty());
  SymbolEntry* b1 = t.AddControlSymbol(u"IDC_BUTTON1", &d1, 0);
  ASSERT_TRUE(b1);
  EXPECT_EQ(b1->second.value, 1000);
  // A second add by the same dialog gives null, while another dialog joins the existing symbol and
  // shares its 1000.
  EXPECT_EQ(t.AddControlSymbol(u"IDC_BUTTON1", &d1, 0), nullptr);
  EXPECT_EQ(t.AddControlSymbol(u"IDC_BUTTON1", &d2, 0)->second.value, 1000);
  EXPECT_TRUE(t.IsUsedByDialog(u"IDC_BUTTON1", &d2));

  SymbolEntry* c1 = t.AddItemSymbolAuto(u"ID_FILE_OPEN", &menu);
  EXPECT_EQ(c1->second.value, 40000);
  // Items are counted per owner, unlike controls: two adds by one menu need two releases before
  // the name goes.
  t.AddItemSymbolAuto(u"ID_FILE_OPEN", &menu);
  EXPECT_EQ(t.UseCountByOwner(u"ID_FILE_OPEN", &menu), 2);
  EXPECT_EQ(t.AddUniqueCommandSymbol(u"ID_CMD", &menu)->first, u"ID_CMD1");
  // With an empty base the new number itself becomes the name; 40000 and 40001 are already in use.
  EXPECT_EQ(t.AddUniqueCommandSymbol(u"", &menu)->first, u"40002");
  EXPECT_EQ(t.FindOwnedBy(u"ID_FILE_OPEN", &d1), nullptr);
  t.ReleaseItemSymbol(u"ID_FILE_OPEN", &menu);
  EXPECT_TRUE(t.Find(u"ID_FILE_OPEN"));
  t.ReleaseItemSymbol(u"ID_FILE_OPEN", &menu);
  EXPECT_EQ(t.Find(u"ID_FILE_OPEN"), nullptr);

  t.AddResourceSymbol(u"IDD_A", kDialog, false, 100, kEn);
  t.AddResourceSymbol(u"IDD_B", kDialog, false, 101, kEn);
  EXPECT_FALSE(t.ChangeValue(u"IDD_A", 101));  // same kind and language there
  EXPECT_TRUE(t.ChangeValue(u"IDD_A", 300));
  EXPECT_EQ(t.GetValue(u"IDD_A"), 300);
  // ChangeValue must move the entry in the value index too, or 100 would still look taken.
  EXPECT_EQ(t.ByValue().count(100), 0u);
  EXPECT_FALSE(t.ChangeValue(u"NOPE", 5));
}

// A new command ID is one that nothing in the document uses: not another
// owner's item (a menu's command sent by an accelerator), not a dialog's
// control, not a resource.
TEST(SymbolTable, NewCommandIdsAreFreeInTheWholeDocument) {
  SymbolTable t;
  int menu = 0, accels = 0, toolbar = 0, dialog = 0;
  std::u16string open = u"IDM_FILE1";
  t.AddItemSymbol(&open, &menu, 40000);
  EXPECT_EQ(t.AddUniqueCommandSymbol(u"ID_ACCELERATOR", &accels)->second.value, 40001);
  t.AddControlSymbol(u"IDC_HIGH", &dialog, 40002);
  t.AddResourceSymbol(u"IDR_HIGH", kDialog, false, 40003, kEn);
  // 40000 to 40003 are held by a menu item, an accelerator, a control and a resource, so the
  // toolbar gets 40004.
  EXPECT_EQ(t.AddItemSymbolAuto(u"ID_BUTTON1", &toolbar)->second.value, 40004);
  EXPECT_EQ(t.AddUniqueItemSymbol(u"IDM_EDIT", &menu)->second.value, 40005);
  EXPECT_EQ(t.AddUniqueCommandSymbol(u"", &accels)->first, u"40006");
  // A freed number is taken again.
  t.ReleaseItemSymbol(u"ID_ACCELERATOR1", &accels);
  // 40001 is the gap left by the release; it is used before 40007, the number after the last one
  // given.
  EXPECT_EQ(t.AddItemSymbolAuto(u"ID_NEXT", &toolbar)->second.value, 40001);
}

// After a control release the counter restarts at the largest value left
// (as a 16-bit number, negative values skipped), at least 1000.
TEST(SymbolTable, ControlCounterAfterRelease) {
  // The counter takes the largest value itself, not one more. 0x10000 + 3000 counts as 3000 and
  // beats 1200, while 0x20000 + 10 counts as 10 and loses to 4000. -7 would read as 65529 if it
  // were not skipped.
  struct Case {
    std::vector<int32_t> kept;
    uint16_t next;
  } cases[] = {{{}, 1000}, {{5}, 1000}, {{1500}, 1500}, {{-7, 1200}, 1200},
               {{1200, 0x10000 + 3000}, 3000}, {{4000, 0x20000 + 10}, 4000}, {{65535}, 65535}};
  for (const Case& c : cases) {
    SymbolTable t;
    int dialog = 0, menu = 0;
    for (size_t i = 0; i < c.kept.size(); ++i) {
      std::u16string name = u"ID_" + std::u16string(1, static_cast<char16_t>(u'A' + i));
      // The kept symbols belong to a menu, so the restart looks at more than controls.
      t.AddItemSymbol(&name, &menu, c.kept[i]);
    }
    // This control exists only to be released, which triggers the recount; its 900 is below the
    // floor of 1000.
    t.AddControlSymbol(u"IDC_GONE", &dialog, 900);
    t.ReleaseControlSymbol(u"IDC_GONE", &dialog);
    EXPECT_EQ(t.NextControlId(), c.next) << c.kept.size();
  }
}

TEST(SymbolTable, ClassifyIdText) {
  // Class 0 is a usable name, 1 a number in range and 2 a number too large, even one of twenty
  // digits that no 64-bit integer holds. A blank or @ gives 4; a leading digit, a hyphen or empty
  // text gives 3.
  struct Case {
    const char16_t* text;
    int cls;
  } cases[] = {{u"IDOK", 0}, {u"12", 1}, {u"-5", 1}, {u"70000", 2}, {u"1a", 3}, {u"a b", 4},
               {u"", 3},     {u"_x9", 0}, {u"名字", 0}, {u"a@b", 4}, {u"a-b", 3}, {u"99999999999999999999", 2}};
  // Only the first character is printed on failure; for the empty text that is its terminating
  // zero, so the read stays within the literal.
  for (const Case& c : cases) EXPECT_EQ(ClassifyIdText(c.text), c.cls) << std::string(c.text, c.text + 1);
}

TEST(SymbolicId, CacheFollowsValueChanges) {
  // SymbolicId is given no table, so the test works on the global one and resets it before and
  // after.
  SymbolTable& t = GetSymbolTable();
  t.Reset();
  SymbolicId id;
  id.SetSymbol(t.AddResourceSymbol(u"IDD_C", kDialog, false, 150, kEn));
  // Reading once before the change matters: a value remembered from this call would show up as 150
  // below.
  EXPECT_EQ(id.GetValue(), 150);
  ASSERT_TRUE(t.ChangeValue(u"IDD_C", 151));
  EXPECT_EQ(id.GetValue(), 151);
  t.Reset();
}

// A symbol's use lists: keys stay unique and in key order whatever the order
// of insertion, and erasing keeps the rest.
TEST(SymbolUses, FlatSetAndMapKeepKeyOrder) {
  FlatSet<uint32_t> set;
  for (uint32_t k : {5u, 1u, 9u, 5u, 3u}) set.insert(k);
  EXPECT_EQ(std::vector<uint32_t>(set.begin(), set.end()), (std::vector<uint32_t>{1, 3, 5, 9}));
  EXPECT_EQ(set.erase(5), 1u);
  EXPECT_EQ(set.erase(5), 0u);
  EXPECT_EQ(set.count(5), 0u);
  EXPECT_EQ(set.count(9), 1u);

  FlatMap<const void*, int> map;
  int a = 0, b = 0, c = 0;
  // A missing key starts at zero, so the two increments of &a end at 2 and the map holds three
  // keys.
  ++map[&c];
  ++map[&a];
  ++map[&b];
  ++map[&a];
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.find(&a)->second, 2);
  // The addresses of a, b and c have no fixed order, so the test checks sortedness instead of a
  // sequence. std::less gives a total order even for unrelated pointers, which a plain < does not
  // promise.
  EXPECT_TRUE(std::is_sorted(map.begin(), map.end(), [](const auto& x, const auto& y) {
    return std::less<const void*>()(x.first, y.first);
  }));
  map.erase(map.find(&b));
  EXPECT_EQ(map.count(&b), 0u);
  EXPECT_EQ(map.count(&c), 1u);
  EXPECT_TRUE(map.find(&b) == map.end());
}
