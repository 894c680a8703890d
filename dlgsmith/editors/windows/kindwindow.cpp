#include "dlgsmith/editors/windows/kindwindow.h"

#include <memory>

#include "dlgsmith/editors/windows/menuwindow.h"
#include "dlgsmith/editors/windows/tablewindow.h"
#include "dlgsmith/kinds/kinds.h"

namespace dlg {

namespace {

// A step of the editor's history that runs the matching step of the half's.
class MirrorAction : public Action {
 public:
  explicit MirrorAction(std::u16string name) : name_(std::move(name)) {}
  std::u16string GetName() const override { return name_; }
  void Undo(UndoTarget& target) override {
    if (auto* w = dynamic_cast<KindEditorWindow*>(&target)) w->StepCore(true, 1);
  }
  void Redo(UndoTarget& target) override {
    if (auto* w = dynamic_cast<KindEditorWindow*>(&target)) w->StepCore(false, 1);
  }

 private:
  std::u16string name_;
};

}  // namespace

void KindEditorWindow::StepCore(bool undo, int count) {
  UndoHistory& history = CoreRecorder().History();
  if (undo) history.Undo(CoreTarget(), count);
  else history.Redo(CoreTarget(), count);
  // The outer run of steps is still going on.
  UndoInProgress() = true;
  SetModified(true);
}

void KindEditorWindow::MirrorSteps(size_t before) {
  std::vector<std::u16string> names = CoreRecorder().History().GetNames(true);
  if (names.size() <= before) return;
  // Newest first.
  Recorder().AddAction(std::make_unique<MirrorAction>(names.front()));
  SetModified(true);
  UpdateEditCommands();
}

void RegisterKindEditors() {
  RegisterResourceEditor(kKindMenu, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<MenuWindow>(static_cast<MenuResource&>(r));
  });
  RegisterResourceEditor(kKindStringTable, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<StringTableWindow>(static_cast<StringTable&>(r));
  });
  RegisterResourceEditor(kKindAccelerator, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<AcceleratorWindow>(static_cast<AcceleratorTable&>(r));
  });
}

}  // namespace dlg
