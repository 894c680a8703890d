// The windows of the resource kinds' editors over their window-free
// halves (dlgsmith/edit/). Each keeps the half's own undo
// history and mirrors every step it records into the editor's history, so
// the shell's Undo and Redo commands, the step list and the tool strip see
// the same steps the half applies.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "dlgsmith/edit/undomirror.h"
#include "dlgsmith/model/undo.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"

namespace dlg {

class KindEditorWindow : public ResourceWindow {
 public:
  using ResourceWindow::ResourceWindow;

  // The half's Dump() text: what the editor shows, for the test hook.
  virtual std::u16string DumpText() = 0;

 protected:
  // Call once the half exists (from the kind's constructor).
  void MirrorHistoryOf(UndoRecorder& inner, UndoTarget& target);
  // Brings the window up to date with the half.
  virtual void Reload() = 0;
  void Refresh() override { Reload(); }

  // Call before and after an edit of the half: a step it recorded becomes
  // a step of the editor, which is then modified.
  size_t CoreSteps() { return mirror_ ? mirror_->Mark() : 0; }
  void MirrorSteps(size_t before);

 private:
  std::unique_ptr<MirroredSteps> mirror_;
};

// Registers the kinds' editors with the shell.
void RegisterKindEditors();

}  // namespace dlg
