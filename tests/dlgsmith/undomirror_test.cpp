// An editor's history mirroring the steps of the window-free editor it
// shows: the outer Undo and Redo (one or several steps at once) run the
// inner steps, names follow, and a new edit after an undo drops the redo
// steps of both histories alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dlgsmith/edit/tableedit.h"
#include "dlgsmith/edit/undomirror.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "port/port.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

class MirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    table = static_cast<StringTable*>(AddResourceToDocument(std::make_unique<StringTable>(), false));
    outer = std::make_unique<ResourceEditor>(*table);
    core = std::make_unique<StringTableEditor>(*table);
    mirror = std::make_unique<MirroredSteps>(outer->Recorder(), core->Recorder(), *core);
    mirror->onStep = [this] { ++steps; };
  }
  void TearDown() override {
    mirror.reset();
    core.reset();
    outer.reset();
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
  // One gesture: the edit, then its step mirrored.
  template <class F>
  bool Edit(F f) {
    const size_t mark = mirror->Mark();
    f();
    return mirror->Mirror(mark);
  }
  std::string Names(bool undo) {
    std::string out;
    for (const std::u16string& n : outer->Recorder().History().GetNames(undo)) out += A(n) + ";";
    return out;
  }

  StringTable* table = nullptr;
  std::unique_ptr<ResourceEditor> outer;
  std::unique_ptr<StringTableEditor> core;
  std::unique_ptr<MirroredSteps> mirror;
  int steps = 0;
};

TEST_F(MirrorTest, OuterStepsRunTheInnerSteps) {
  EXPECT_TRUE(Edit([&] { core->AddNew(); }));
  core->SelectRows({0});
  EXPECT_TRUE(Edit([&] { core->SetText(u"Hello"); }));
  EXPECT_TRUE(Edit([&] { core->SetId(u"IDS_HELLO"); }));
  // A refused edit records nothing on either side.
  EXPECT_FALSE(Edit([&] { core->SetId(u"IDS_HELLO"); }));
  EXPECT_EQ(Names(true), "Item ID;Item text;Insert String;");
  const std::string edited = A(core->DumpRows());
  EXPECT_EQ(edited, "IDS_HELLO(40000) | Hello\n");

  outer->Undo(2);  // the ID and the text at once
  EXPECT_EQ(A(core->DumpRows()), "IDS_STRING1(40000) | Sample text\n");
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(UndoInProgress());
  EXPECT_EQ(Names(false), "Item text;Item ID;");
  outer->Redo(1);
  EXPECT_EQ(A(core->DumpRows()), "IDS_STRING1(40000) | Hello\n");
  outer->Undo(0);  // one step
  outer->Undo(1);
  EXPECT_EQ(table->RowCount(), 0u);
  EXPECT_FALSE(outer->CanUndo());
  EXPECT_FALSE(core->Recorder().History().CanUndo());
  outer->Redo(3);
  EXPECT_EQ(A(core->DumpRows()), edited);
}

TEST_F(MirrorTest, NewEditAfterUndoDropsRedoOnBothSides) {
  Edit([&] { core->AddNew(); });
  Edit([&] { core->AddNew(); });
  outer->Undo(1);
  EXPECT_TRUE(outer->CanRedo());
  core->SelectRows({0});
  EXPECT_TRUE(Edit([&] { core->SetText(u"Changed"); }));
  EXPECT_FALSE(outer->CanRedo());
  EXPECT_FALSE(core->Recorder().History().CanRedo());
  EXPECT_EQ(Names(true), "Item text;Insert String;");
  outer->Undo(2);
  EXPECT_EQ(table->RowCount(), 0u);
  outer->Redo(2);
  EXPECT_EQ(A(core->DumpRows()), "IDS_STRING1(40000) | Changed\n");
}

}  // namespace
