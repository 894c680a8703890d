// The editor side of a resource, and how each kind's editor registers.
//
// A resource stays free of windows: its editor is a separate object that
// the shell creates the first time the resource is opened (through the
// factory its kind registered) and deletes when the editor closes. In the
// Windows build editors derive from ResourceWindow
// (dlgsmith/windows/editorbase/resourcewindow.h), which adds the window and the
// open / show / hide / close cycle; what is here is what the shell and the
// property grid need without windows: the resource, the tab title, the
// modified flag and the undo history.
//
// A kind's editor:
//   class MenuEditor : public ResourceWindow { ... };
//   RegisterResourceEditor(kKindMenu, [](Resource& r) { return std::make_unique<MenuEditor>(r); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dlgsmith/model/propertyitem.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

class Resource;

class ResourceEditor : public PropertyTarget {
 public:
  explicit ResourceEditor(Resource& resource);
  ~ResourceEditor() override;
  ResourceEditor(const ResourceEditor&) = delete;
  ResourceEditor& operator=(const ResourceEditor&) = delete;

  Resource& GetResource() const { return resource_; }
  // The kind code of the resource (the document area compares kinds to
  // keep tool panels when switching between two editors of one kind).
  int GetKind() const;
  // The tab's title: the resource's name.
  virtual std::u16string GetTitle() const;

  // The "*" on the tab and in the tree label; a change calls the hook.
  // Marking an editor modified marks the document modified too.
  bool IsModified() const { return modified_; }
  void SetModified(bool modified);
  static std::function<void(ResourceEditor&)>& ModifiedHook();

  // Undo history. Editors record their steps with Recorder().AddAction
  // after applying a change (never while UndoInProgress()); the grid
  // records its "Property" steps here too.
  UndoRecorder& Recorder() { return recorder_; }
  UndoRecorder* PropertyUndo() override { return &recorder_; }
  // Count 0 means one step. Refresh runs afterwards.
  void Undo(int count);
  void Redo(int count);
  bool CanUndo() const { return recorder_.History().CanUndo(); }
  bool CanRedo() const { return recorder_.History().CanRedo(); }
  // Re-reads the editor's data after undo or redo steps.
  virtual void Refresh() {}
  // Writes the editor's view into the resource; false when it has none.
  virtual bool Save() { return false; }
  // Edits the editor keeps outside the document are written where the
  // document's save finds them; false when that fails. The document's
  // save asks every editor first (CommitOpenEditors).
  virtual bool CommitEdits() { return true; }
  // A box of the editor's own that the user is still typing in (a cell's
  // in-place box) ends as Enter ends it, so that the resource holds what
  // the editor shows. Saves and every road out of the document run this
  // first (FinishPendingEdits).
  virtual void FinishTyping() {}
  // The document was written: edits that the editor made in the resource
  // are saved, and its mark goes. Editors whose edits stay in a view until
  // their own Save keep it.
  virtual void DocumentSaved() { SetModified(false); }

 private:
  Resource& resource_;
  UndoRecorder recorder_;
  bool modified_ = false;
};

using ResourceEditorFactory = std::function<std::unique_ptr<ResourceEditor>(Resource&)>;
// One factory per kind code; an empty factory removes the kind's entry.
void RegisterResourceEditor(int kind, ResourceEditorFactory factory);
bool HasResourceEditor(int kind);
// Null when the resource's kind has no editor.
std::unique_ptr<ResourceEditor> CreateResourceEditor(Resource& resource);
// What the user is still typing ends as Enter ends it: first the field
// that the hook names (the Properties panel's, which belongs to no
// editor), then every editor's own box (FinishTyping). Every save, and
// every road out of the document before it asks or closes anything, runs
// this first.
void FinishPendingEdits();
std::function<void()>& PendingFieldHook();
// CommitEdits of every editor that exists; false when one of them fails
// (all are asked).
bool CommitOpenEditors();
// DocumentSaved of every editor that exists.
void MarkEditorsSaved();
// Whether an editor that exists holds changes not yet saved.
bool AnyEditorModified();
// The document is left without saving: every editor's mark goes, so that
// closing them asks nothing.
void DropEditorMarks();

}  // namespace dlg
