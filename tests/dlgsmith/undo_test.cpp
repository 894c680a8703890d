/*
 * Checks the order in which a history runs its steps: each Step logs "+" and its name on redo, "-"
 * and its name on undo, into the Editor passed as target. One test drives an UndoHistory directly,
 * the other goes through an UndoRecorder that groups steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/model/undo.h"

using namespace dlg;

namespace {

struct Editor : UndoTarget {
  std::string log;
  int batches = 0;
  void BeginUndoBatch() override { ++batches; }
};

struct Step : Action {
  explicit Step(char n) : name(n) {}
  std::u16string GetName() const override { return std::u16string(1, static_cast<char16_t>(name)); }
  void Redo(UndoTarget& e) override { static_cast<Editor&>(e).log += std::string("+") + name; }
  void Undo(UndoTarget& e) override { static_cast<Editor&>(e).log += std::string("-") + name; }
  char name;
};

}  // namespace

TEST(UndoHistory, CursorNamesAndBeeps) {
  int beeps = 0;
  UndoHistory::BeepHook() = [&] { ++beeps; };
  Editor e;
  UndoHistory h;
  for (char c : {'A', 'B', 'C'}) h.Push(std::make_unique<Step>(c));
  h.Undo(e, 1);
  EXPECT_EQ(h.GetNames(true), (std::vector<std::u16string>{u"B", u"A"}));
  EXPECT_EQ(h.GetNames(false), (std::vector<std::u16string>{u"C"}));
  h.Undo(e, 1);
  // Only A is still applied here, so pushing D discards both B and C.
  h.Push(std::make_unique<Step>('D'));
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.GetNames(true), (std::vector<std::u16string>{u"D", u"A"}));
  e.log.clear();
  // Five steps are asked for and two exist: both run, and the shortfall beeps once, not three
  // times.
  h.Undo(e, 5);
  EXPECT_EQ(e.log, "-D-A");
  EXPECT_EQ(beeps, 1);
  h.Undo(e, 1);
  EXPECT_EQ(beeps, 2);
  h.Redo(e, 2);
  EXPECT_EQ(e.log, "-D-A+A+D");
  EXPECT_FALSE(UndoInProgress());
  // The hook outlives this test but captures its local counter by reference, so it must be
  // cleared.
  UndoHistory::BeepHook() = nullptr;
}

TEST(UndoHistory, CompoundsAndPlaceholders) {
  Editor e;
  UndoRecorder r;
  r.BeginCompound(u"Move and resize");
  r.AddAction(std::make_unique<Step>('M'));
  r.AddAction(std::make_unique<Step>('R'));
  r.EndCompound();
  r.AddAction(nullptr);
  EXPECT_EQ(r.History().GetNames(true), (std::vector<std::u16string>{u"Unknown action", u"Move and resize"}));
  r.History().Undo(e, 2);
  // The compound undoes its parts last first; the placeholder made from null logs nothing.
  EXPECT_EQ(e.log, "-R-M");
}
