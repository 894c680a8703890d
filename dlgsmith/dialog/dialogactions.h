// Undo actions of the dialog editor. They name a control by its serial
// number in the form, never by pointer, so they stay valid when controls
// are deleted and re-created, and act through the editor's operations.
#pragma once

#include <cstdint>
#include <string>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

class FormEditor;

class ControlAction : public Action {
 public:
  explicit ControlAction(int32_t serial) : serial_(serial) {}
  int32_t Serial() const { return serial_; }

 protected:
  static FormEditor* Editor(UndoTarget& target);
  int32_t serial_;
};

class CustomClassAction : public ControlAction {
 public:
  CustomClassAction(int32_t serial, std::u16string before, std::u16string after);
  std::u16string GetName() const override { return u"Custom Control Class"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  std::u16string before_, after_;
};

// A text row of a control applied through its handler (text, ID).
class ControlPropertyAction : public ControlAction {
 public:
  enum Row { kText, kId };
  ControlPropertyAction(int32_t serial, Row row, std::u16string before, std::u16string after)
      : ControlAction(serial), row_(row), before_(std::move(before)), after_(std::move(after)) {}
  std::u16string GetName() const override { return u"Property"; }
  void Redo(UndoTarget& e) override { Apply(e, after_); }
  void Undo(UndoTarget& e) override { Apply(e, before_); }

 private:
  void Apply(UndoTarget& e, const std::u16string& text);
  Row row_;
  std::u16string before_, after_;
};

class ControlStyleAction : public ControlAction {
 public:
  ControlStyleAction(int32_t serial, uint32_t oldStyle, uint32_t oldEx, uint32_t newStyle, uint32_t newEx)
      : ControlAction(serial), oldStyle_(oldStyle), oldEx_(oldEx), newStyle_(newStyle), newEx_(newEx) {}
  std::u16string GetName() const override { return u"Control Style"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  uint32_t oldStyle_, oldEx_, newStyle_, newEx_;
};

class CreateControlAction : public ControlAction {
 public:
  // A new control of the toolbox: type, rectangle and class.
  CreateControlAction(const Control& c);
  std::u16string GetName() const override { return u"Create Control"; }
  void Redo(UndoTarget& e) override { Create(e); }
  void Undo(UndoTarget& e) override { Remove(e); }

 protected:
  CreateControlAction(int32_t serial, ControlTemplate t) : ControlAction(serial), template_(std::move(t)) {}
  // Adds the control again: at its place in the template (and so the tab
  // order) when one is known, else at the end.
  void Create(UndoTarget& e);
  void Remove(UndoTarget& e);
  ControlTemplate template_;
  size_t index_ = static_cast<size_t>(-1);
};

// The full description of a pasted (kind 0) or deleted (kind 1) control; a
// deleted one keeps its place in the template. A deletion of several
// controls lists them from the last place to the first, so that its undo
// (which runs backwards) puts each back at its place.
class PasteDeleteAction : public CreateControlAction {
 public:
  PasteDeleteAction(const ControlTemplate& t, int32_t serial, int kind, size_t index = static_cast<size_t>(-1));
  std::u16string GetName() const override { return kind_ == 0 ? u"Paste" : u"Delete"; }
  void Redo(UndoTarget& e) override { kind_ == 0 ? Create(e) : Remove(e); }
  void Undo(UndoTarget& e) override { kind_ == 0 ? Remove(e) : Create(e); }

 private:
  int kind_;
};

class MoveControlAction : public ControlAction {
 public:
  MoveControlAction(int32_t serial, int32_t dx, int32_t dy) : ControlAction(serial), dx_(dx), dy_(dy) {}
  std::u16string GetName() const override { return u"Move Control"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  int32_t dx_, dy_;
};

class ResizeControlAction : public ControlAction {
 public:
  ResizeControlAction(int32_t serial, const DuRect& before, const DuRect& after)
      : ControlAction(serial), before_(before), after_(after) {}
  std::u16string GetName() const override { return u"Resize Control"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  DuRect before_, after_;
};

class ResizeDialogAction : public Action {
 public:
  // The change is stored as old minus new.
  ResizeDialogAction(int32_t dcx, int32_t dcy) : dcx_(dcx), dcy_(dcy) {}
  std::u16string GetName() const override { return u"Resize Dialog"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  int32_t dcx_, dcy_;
};

class ControlOrderAction : public ControlAction {
 public:
  ControlOrderAction(int32_t serial, size_t before, size_t after)
      : ControlAction(serial), before_(before), after_(after) {}
  std::u16string GetName() const override { return u"Set Control Order"; }
  void Redo(UndoTarget& e) override { Apply(e, after_); }
  void Undo(UndoTarget& e) override { Apply(e, before_); }

 private:
  void Apply(UndoTarget& e, size_t index);
  size_t before_, after_;
};

class DialogTextPropertyAction : public Action {
 public:
  DialogTextPropertyAction(int row, std::u16string before, std::u16string after)
      : row_(row), before_(std::move(before)), after_(std::move(after)) {}
  std::u16string GetName() const override { return u"Dialog Property"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  int row_;
  std::u16string before_, after_;
};

class DialogStyleAction : public Action {
 public:
  DialogStyleAction(uint32_t oldStyle, uint32_t oldEx, uint32_t newStyle, uint32_t newEx)
      : oldStyle_(oldStyle), oldEx_(oldEx), newStyle_(newStyle), newEx_(newEx) {}
  std::u16string GetName() const override { return u"Dialog Property"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  uint32_t oldStyle_, oldEx_, newStyle_, newEx_;
};

// A font chosen in the font box: the whole FONT line before and after.
class DialogFontAction : public Action {
 public:
  DialogFontAction(const DialogFont& before, bool hadFont, const DialogFont& after)
      : before_(before), after_(after), hadFont_(hadFont) {}
  std::u16string GetName() const override { return u"Font"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  DialogFont before_, after_;
  bool hadFont_;
};

class DialogPositionAction : public Action {
 public:
  DialogPositionAction(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY)
      : oldX_(oldX), oldY_(oldY), newX_(newX), newY_(newY) {}
  std::u16string GetName() const override { return u"Set Position"; }
  void Redo(UndoTarget& e) override;
  void Undo(UndoTarget& e) override;

 private:
  int32_t oldX_, oldY_, newX_, newY_;
};

}  // namespace dlg
