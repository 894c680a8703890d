/*
 * Connects the kinds' editor windows to the shell in two ways. The registration function gives the
 * shell one factory per kind, each building a window around the resource it is handed. The
 * mirroring functions copy the steps an editor's window-free half records into the editor's own
 * history and mark the editor modified.
 */
#include "dlgsmith/windows/editors/kindwindow.h"

#include <memory>

#include "dlgsmith/windows/editors/codewindow.h"
#include "dlgsmith/windows/editors/contentwindow.h"
#include "dlgsmith/windows/editors/filepathrows.h"
#include "dlgsmith/windows/editors/hexwindow.h"
#include "dlgsmith/windows/editors/imagewindow.h"
#include "dlgsmith/windows/editors/menuwindow.h"
#include "dlgsmith/windows/editors/tablewindow.h"
#include "dlgsmith/windows/editors/toolbarwindow.h"
#include "dlgsmith/windows/editors/versionwindow.h"
#include "dlgsmith/kinds/kinds.h"

namespace dlg {

// The callback captures this; mirror_ is a member of the same window, which therefore owns the
// object holding the callback.
void KindEditorWindow::MirrorHistoryOf(UndoRecorder& inner, UndoTarget& target) {
  mirror_ = std::make_unique<MirroredSteps>(Recorder(), inner, target);
  mirror_->onStep = [this] { SetModified(true); };
}

void KindEditorWindow::MirrorSteps(size_t before) {
  // Without a mirror, or when Mirror finds no step to copy since the mark, the editor is neither
  // marked modified nor are its commands refreshed, so a refused edit leaves no trace.
  if (!mirror_ || !mirror_->Mirror(before)) return;
  SetModified(true);
  UpdateEditCommands();
}

void RegisterKindEditors() {
  InstallPathDesignationDialog();
  // The downcasts here are unchecked: each kind number must belong to the resource class its
  // factory casts to.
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
