#include "dlgsmith/editors/windows/kindwindow.h"

#include <memory>

#include "dlgsmith/editors/windows/hexwindow.h"
#include "dlgsmith/editors/windows/imagewindow.h"
#include "dlgsmith/editors/windows/menuwindow.h"
#include "dlgsmith/editors/windows/tablewindow.h"
#include "dlgsmith/editors/windows/versionwindow.h"
#include "dlgsmith/kinds/kinds.h"

namespace dlg {

void KindEditorWindow::MirrorHistoryOf(UndoRecorder& inner, UndoTarget& target) {
  mirror_ = std::make_unique<MirroredSteps>(Recorder(), inner, target);
  mirror_->onStep = [this] { SetModified(true); };
}

void KindEditorWindow::MirrorSteps(size_t before) {
  if (!mirror_ || !mirror_->Mirror(before)) return;
  SetModified(true);
  UpdateEditCommands();
}

void RegisterKindEditors() {
  RegisterResourceEditor(kKindVersion, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<VersionWindow>(static_cast<VersionResource&>(r));
  });
  // Data of numbered types without a kind of their own and of named types.
  for (int kind : {kKindCustom, kKindUser})
    RegisterResourceEditor(kind, [](Resource& r) -> std::unique_ptr<ResourceEditor> { return std::make_unique<HexWindow>(r); });
  RegisterResourceEditor(kKindMenu, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<MenuWindow>(static_cast<MenuResource&>(r));
  });
  RegisterResourceEditor(kKindStringTable, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<StringTableWindow>(static_cast<StringTable&>(r));
  });
  RegisterResourceEditor(kKindAccelerator, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<AcceleratorWindow>(static_cast<AcceleratorTable&>(r));
  });
  RegisterImageEditor();
}

}  // namespace dlg
