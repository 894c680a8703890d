#include "dlgsmith/edit/undomirror.h"

#include <memory>
#include <string>
#include <vector>

namespace dlg {

namespace {

// An outer step: runs one step of the inner history.
class MirrorAction : public Action {
 public:
  MirrorAction(std::u16string name, MirroredSteps& steps) : name_(std::move(name)), steps_(steps) {}
  std::u16string GetName() const override { return name_; }
  void Undo(UndoTarget&) override { steps_.Step(true, 1); }
  void Redo(UndoTarget&) override { steps_.Step(false, 1); }

 private:
  std::u16string name_;
  MirroredSteps& steps_;
};

}  // namespace

bool MirroredSteps::Mirror(size_t mark) {
  const std::vector<std::u16string> names = inner_.History().GetNames(true);
  if (names.size() <= mark) return false;
  // A new inner step dropped the inner redo steps; adding the outer one
  // drops the outer redo steps likewise. Names come newest first.
  outer_.AddAction(std::make_unique<MirrorAction>(names.front(), *this));
  return true;
}

void MirroredSteps::Step(bool undo, int count) {
  UndoHistory& history = inner_.History();
  if (undo) history.Undo(innerTarget_, count);
  else history.Redo(innerTarget_, count);
  // The inner run ends by clearing the flag; the outer run is still going on.
  UndoInProgress() = true;
  if (onStep) onStep();
}

}  // namespace dlg
