#include "dlgsmith/editors/windows/kindwindow.h"

#include <memory>

#include "dlgsmith/editors/windows/codewindow.h"
#include "dlgsmith/editors/windows/contentwindow.h"
#include "dlgsmith/editors/windows/filepathrows.h"
#include "dlgsmith/editors/windows/hexwindow.h"
#include "dlgsmith/editors/windows/imagewindow.h"
#include "dlgsmith/editors/windows/menuwindow.h"
#include "dlgsmith/editors/windows/tablewindow.h"
#include "dlgsmith/editors/windows/toolbarwindow.h"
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
  InstallPathDesignationDialog();
  RegisterResourceEditor(kKindVersion, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<VersionWindow>(static_cast<VersionResource&>(r));
  });
  // File-backed resources: data of numbered types without a kind of their
  // own and of named types, manifests and HTML pages.
  for (int kind : {kKindCustom, kKindUser, kKindManifest, kKindHtml})
    RegisterResourceEditor(kind, [](Resource& r) -> std::unique_ptr<ResourceEditor> { return std::make_unique<FileResourceWindow>(r); });
  RegisterResourceEditor(kKindCodeView, [](Resource& r) -> std::unique_ptr<ResourceEditor> { return std::make_unique<CodeWindow>(r); });
  RegisterResourceEditor(kKindMenu, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<MenuWindow>(static_cast<MenuResource&>(r));
  });
  RegisterResourceEditor(kKindStringTable, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<StringTableWindow>(static_cast<StringTable&>(r));
  });
  RegisterResourceEditor(kKindAccelerator, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    return std::make_unique<AcceleratorWindow>(static_cast<AcceleratorTable&>(r));
  });
  RegisterResourceEditor(kKindToolbar, [](Resource& r) -> std::unique_ptr<ResourceEditor> { return std::make_unique<ToolbarWindow>(static_cast<ToolbarResource&>(r)); });
  RegisterImageEditor();
}

}  // namespace dlg
