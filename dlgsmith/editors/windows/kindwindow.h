// The windows of the resource kinds' editors over their window-free
// halves (dlgsmith/editors/core/edit/). Each keeps the half's own undo
// history and mirrors every step it records into the editor's history, so
// the shell's Undo and Redo commands, the step list and the tool strip see
// the same steps the half applies.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/model/undo.h"
#include "dlgsmith/model/windows/resourcewindow.h"

namespace dlg {

class KindEditorWindow : public ResourceWindow {
 public:
  using ResourceWindow::ResourceWindow;

  // The half's Dump() text: what the editor shows, for the test hook.
  virtual std::u16string DumpText() = 0;

  // Runs steps of the half's own history (count > 0) and repaints.
  void StepCore(bool undo, int count);

 protected:
  // The half's history and the target its actions apply to.
  virtual UndoRecorder& CoreRecorder() = 0;
  virtual UndoTarget& CoreTarget() = 0;
  // Brings the window up to date with the half.
  virtual void Reload() = 0;
  void Refresh() override { Reload(); }

  // Call before and after an edit of the half: a step it recorded becomes
  // a step of the editor, which is then modified.
  size_t CoreSteps() { return CoreRecorder().History().GetNames(true).size(); }
  void MirrorSteps(size_t before);
};

// Registers the kinds' editors with the shell.
void RegisterKindEditors();

}  // namespace dlg
