#include "dlgsmith/model/editor.h"

#include <map>

#include "dlgsmith/model/resource.h"

namespace dlg {

namespace {
std::map<int, ResourceEditorFactory>& Factories() {
  static std::map<int, ResourceEditorFactory> factories;
  return factories;
}
}  // namespace

int ResourceEditor::GetKind() const { return resource_.GetKind(); }

std::u16string ResourceEditor::GetTitle() const { return resource_.GetTitle(); }

std::function<void(ResourceEditor&)>& ResourceEditor::ModifiedHook() {
  static std::function<void(ResourceEditor&)> hook;
  return hook;
}

void ResourceEditor::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  if (ModifiedHook()) ModifiedHook()(*this);
}

void ResourceEditor::Undo(int count) {
  recorder_.History().Undo(*this, count <= 0 ? 1 : count);
  Refresh();
}

void ResourceEditor::Redo(int count) {
  recorder_.History().Redo(*this, count <= 0 ? 1 : count);
  Refresh();
}

void RegisterResourceEditor(int kind, ResourceEditorFactory factory) {
  if (factory) Factories()[kind] = std::move(factory);
  else Factories().erase(kind);
}

bool HasResourceEditor(int kind) { return Factories().count(kind) != 0; }

std::unique_ptr<ResourceEditor> CreateResourceEditor(Resource& resource) {
  auto it = Factories().find(resource.GetKind());
  return it == Factories().end() ? nullptr : it->second(resource);
}

}  // namespace dlg
