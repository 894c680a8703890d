/*
 * Runs the resource editor registry and the undo path against a stub editor with a single text
 * row. One test registers a factory for the version kind, creates an editor through it and
 * unregisters it again. The other applies two property edits, whose change handler updates the
 * note, the row and the modified flag, then steps back and forward through them. Both change
 * process-wide state, the registry or the modified hook, and reset it at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/editor.h"

using namespace dlg;

namespace {

// An editor with one text row whose handler writes into the editor.
struct NoteEditor : ResourceEditor {
  using ResourceEditor::ResourceEditor;
  std::u16string note = u"first";
  int refreshes = 0;
  PropertyItem row;
  void Refresh() override { ++refreshes; }
  static uint32_t SetNote(PropertyItem* item, char16_t* text, int32_t, PropertyTarget* target, int32_t) {
    auto* editor = static_cast<NoteEditor*>(target);
    editor->note = text;
    item->SetText(text);
    editor->SetModified(true);
    return kPropAccepted;
  }
  // The unnamed bool only selects this constructor over the inherited one, which would leave row
  // without its text and change handler.
  NoteEditor(Resource& r, bool) : ResourceEditor(r) {
    InitStringPropertyItem(row, u"Note", nullptr);
    row.handler.change = SetNote;
    row.SetText(NewPropertyText(note));
  }
};

}  // namespace

TEST(ResourceEditors, FactoriesByKind) {
  VersionResource version;
  EXPECT_FALSE(HasResourceEditor(kKindVersion));
  EXPECT_EQ(CreateResourceEditor(version), nullptr);
  RegisterResourceEditor(kKindVersion, [](Resource& r) { return std::make_unique<NoteEditor>(r, true); });
  ASSERT_TRUE(HasResourceEditor(kKindVersion));
  std::unique_ptr<ResourceEditor> editor = CreateResourceEditor(version);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(&editor->GetResource(), &version);
  EXPECT_EQ(editor->GetKind(), kKindVersion);
  EXPECT_EQ(editor->GetTitle(), version.GetName());
  RegisterResourceEditor(kKindVersion, nullptr);
  EXPECT_FALSE(HasResourceEditor(kKindVersion));
}

TEST(ResourceEditors, GridEditsBecomeUndoStepsOfTheEditor) {
  VersionResource version;
  NoteEditor editor(version, true);
  int told = 0;
  // The lambda holds told by reference, so the hook must be cleared before this test returns.
  ResourceEditor::ModifiedHook() = [&](ResourceEditor&) { ++told; };
  ASSERT_TRUE(ApplyPropertyEdit(editor.row, u"second", &editor).applied);
  ASSERT_TRUE(ApplyPropertyEdit(editor.row, u"third", &editor).applied);
  EXPECT_TRUE(editor.IsModified());
  EXPECT_EQ(told, 1);  // told of the change, not of every edit
  EXPECT_TRUE(editor.CanUndo());
  editor.Undo(0);  // 0 is one step
  EXPECT_EQ(editor.note, u"second");
  editor.Undo(5);  // as many as there are
  EXPECT_EQ(editor.note, u"first");
  EXPECT_FALSE(editor.CanUndo());
  editor.Redo(2);
  EXPECT_EQ(editor.note, u"third");
  EXPECT_EQ(std::u16string(editor.row.Text()), u"third");
  // One refresh per call, not per step: Undo(0), Undo(5) and Redo(2) replay four steps in three
  // calls.
  EXPECT_EQ(editor.refreshes, 3);
  // Steps replayed by undo record nothing new.
  EXPECT_EQ(editor.Recorder().History().GetNames(true).size(), 2u);
  editor.SetModified(false);
  EXPECT_EQ(told, 2);
  ResourceEditor::ModifiedHook() = nullptr;
}
