#include "dlgsmith/model/editor.h"

#include <algorithm>
#include <map>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

namespace {
std::map<int, ResourceEditorFactory>& Factories() {
  static std::map<int, ResourceEditorFactory> factories;
  return factories;
}
std::vector<ResourceEditor*>& LiveEditors() {
  static std::vector<ResourceEditor*> editors;
  return editors;
}
}  // namespace

ResourceEditor::ResourceEditor(Resource& resource) : resource_(resource) { LiveEditors().push_back(this); }

ResourceEditor::~ResourceEditor() {
  auto& editors = LiveEditors();
  editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

std::function<void()>& PendingFieldHook() {
  static std::function<void()> hook;
  return hook;
}

void FinishPendingEdits() {
  if (PendingFieldHook()) PendingFieldHook()();
  // A copy: an edit that ends may open or close nothing, but the walk stays
  // sound whatever it does.
  const std::vector<ResourceEditor*> editors = LiveEditors();
  for (ResourceEditor* editor : editors)
    if (std::find(LiveEditors().begin(), LiveEditors().end(), editor) != LiveEditors().end()) editor->FinishTyping();
}

bool CommitOpenEditors() {
  bool ok = true;
  // A copy, so that the walk stays sound whatever a commit does.
  const std::vector<ResourceEditor*> editors = LiveEditors();
  for (ResourceEditor* editor : editors) ok = editor->CommitEdits() && ok;
  return ok;
}

void MarkEditorsSaved() {
  const std::vector<ResourceEditor*> editors = LiveEditors();
  for (ResourceEditor* editor : editors) editor->DocumentSaved();
}

bool AnyEditorModified() {
  for (const ResourceEditor* editor : LiveEditors())
    if (editor->IsModified()) return true;
  return false;
}

void DropEditorMarks() {
  const std::vector<ResourceEditor*> editors = LiveEditors();
  for (ResourceEditor* editor : editors) editor->SetModified(false);
}

int ResourceEditor::GetKind() const { return resource_.GetKind(); }

std::u16string ResourceEditor::GetTitle() const { return resource_.GetTitle(); }

std::function<void(ResourceEditor&)>& ResourceEditor::ModifiedHook() {
  static std::function<void(ResourceEditor&)> hook;
  return hook;
}

void ResourceEditor::SetModified(bool modified) {
  // An editor's change is a change of the document as well: when the
  // editor's own mark goes (its tab closed, its view saved into the
  // resource), the document still knows that its file is behind.
  if (modified) SetDocumentModified(true);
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
