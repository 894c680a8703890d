// An editor window's history kept in step with the history of the
// window-free editor it shows. The window-free editor records its own
// steps; every step it records becomes one step of the window's history
// (the one the shell's Undo and Redo commands, step list and tool strip
// use), which runs the matching step of the inner history.
#pragma once

#include <cstddef>
#include <functional>

#include "dlgsmith/model/undo.h"

namespace dlg {

class MirroredSteps {
 public:
  MirroredSteps(UndoRecorder& outer, UndoRecorder& inner, UndoTarget& innerTarget)
      : outer_(outer), inner_(inner), innerTarget_(innerTarget) {}

  // Call before an edit of the inner editor, and Mirror with the mark
  // after it: true when the edit recorded a step (now also an outer step).
  size_t Mark() const { return inner_.History().GetNames(true).size(); }
  bool Mirror(size_t mark);

  // Runs inner steps (the outer steps' actions do this); then the hook.
  void Step(bool undo, int count);
  std::function<void()> onStep;

 private:
  UndoRecorder& outer_;
  UndoRecorder& inner_;
  UndoTarget& innerTarget_;
};

}  // namespace dlg
