/*
 * Applies and reverses the dialog editor's recorded edits. Each Redo or Undo first casts the
 * UndoTarget to a FormEditor and does nothing when the target is of another kind. The stored
 * values then go through the editor's own operations, with controls named by serial. Creation,
 * pasting and deletion share Create() and Remove(), which differ only in which of the two Redo
 * calls.
 */
#include "dlgsmith/dialog/dialogactions.h"

#include "dlgsmith/dialog/editor.h"

namespace dlg {

FormEditor* ControlAction::Editor(UndoTarget& target) { return dynamic_cast<FormEditor*>(&target); }

namespace {
// The actions on the dialog itself derive from Action, so they cannot reach the protected
// ControlAction::Editor() and use this cast instead.
FormEditor* AsEditor(UndoTarget& target) { return dynamic_cast<FormEditor*>(&target); }
}  // namespace

CustomClassAction::CustomClassAction(int32_t serial, std::u16string before, std::u16string after)
    : ControlAction(serial), before_(std::move(before)), after_(std::move(after)) {}

void CustomClassAction::Redo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlClassName(serial_, after_);
}

void CustomClassAction::Undo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlClassName(serial_, before_);
}

// Looks the control up on each run, since another action may have deleted and re-created it in
// between. A serial that is not in the form makes this a no-op.
void ControlPropertyAction::Apply(UndoTarget& e, const std::u16string& text) {
  FormEditor* f = Editor(e);
  if (!f) return;
  Control* c = f->Form().FindControl(serial_);
  if (!c) return;
  if (row_ == kText) f->OnControlTextRow(text, c);
  else f->OnControlIdRow(text, c, false);
}

void ControlStyleAction::Redo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlStyles(serial_, newStyle_, newEx_);
}

void ControlStyleAction::Undo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlStyles(serial_, oldStyle_, oldEx_);
}

CreateControlAction::CreateControlAction(const Control& c) : ControlAction(c.serial) {
  template_.type = static_cast<uint16_t>(c.GetTypeCode());
  template_.x = c.x, template_.y = c.y, template_.cx = c.cx, template_.cy = c.cy;
  if (c.GetTypeCode() == kCtlCustom) c.FillTemplateExtras(template_);
}

void CreateControlAction::Create(UndoTarget& e) {
  FormEditor* f = Editor(e);
  if (!f) return;
  // The editor gets a copy, so template_ stays as recorded for the next run. Reusing the old
  // serial lets the other actions that name this control find it again.
  ControlTemplate t = template_;
  t.serial = serial_;
  Control* c = f->AddControl(t);
  if (c && index_ != static_cast<size_t>(-1)) f->SetControlOrder(c, index_);
}

void CreateControlAction::Remove(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->RemoveControl(serial_);
}

PasteDeleteAction::PasteDeleteAction(const ControlTemplate& t, int32_t serial, int kind, size_t index)
    : CreateControlAction(serial, t), kind_(kind) {
  index_ = index;
  // Looked up when the action is built, not when it runs, so a later change in the symbol table
  // does not alter what is given back.
  if (template_.hasIdName && template_.idValue == 0) template_.idValue = GetSymbolTable().GetValue(template_.idName);
  // Undoing a deletion, or redoing a paste, gives back the control exactly
  // as it was: its name with its value (a macro of 0, or one that other
  // controls of the dialog share, included), never a new name or number.
  template_.idValueGiven = template_.hasIdName;
}

void MoveControlAction::Redo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->MoveControl(serial_, dx_, dy_);
}

void MoveControlAction::Undo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->MoveControl(serial_, -dx_, -dy_);
}

void ResizeControlAction::Redo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlRect(after_, serial_);
}

void ResizeControlAction::Undo(UndoTarget& e) {
  if (FormEditor* f = Editor(e)) f->SetControlRect(before_, serial_);
}

void ResizeDialogAction::Redo(UndoTarget& e) {
  // The stored change is old minus new, so redo negates it: a width going from 186 to 200 is kept
  // as -14, redo passes 14 and undo -14.
  if (FormEditor* f = AsEditor(e)) f->ResizeBy(-dcx_, -dcy_);
}

void ResizeDialogAction::Undo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->ResizeBy(dcx_, dcy_);
}

void ControlOrderAction::Apply(UndoTarget& e, size_t index) {
  FormEditor* f = Editor(e);
  if (!f) return;
  if (Control* c = f->Form().FindControl(serial_)) f->SetControlOrder(c, index);
}

void DialogTextPropertyAction::Redo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->SetMenuByName(after_, row_);
}

void DialogTextPropertyAction::Undo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->SetMenuByName(before_, row_);
}

void DialogFontAction::Redo(UndoTarget& e) {
  // after_ is always a chosen font, hence true; undo passes hadFont_, because the dialog may have
  // had no font of its own before.
  if (FormEditor* f = AsEditor(e)) f->RestoreFont(after_, true);
}

void DialogFontAction::Undo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->RestoreFont(before_, hadFont_);
}

void DialogStyleAction::Redo(UndoTarget& e) {
  // SetStyles takes the extended style first, the other way round from SetControlStyles. Both
  // values have the same type, so the compiler would not notice a swap.
  if (FormEditor* f = AsEditor(e)) f->SetStyles(newEx_, newStyle_);
}

void DialogStyleAction::Undo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->SetStyles(oldEx_, oldStyle_);
}

void DialogPositionAction::Redo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->SetX(newX_), f->SetY(newY_);
}

void DialogPositionAction::Undo(UndoTarget& e) {
  if (FormEditor* f = AsEditor(e)) f->SetX(oldX_), f->SetY(oldY_);
}

}  // namespace dlg
