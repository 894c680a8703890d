// Undo history: actions that redo and undo themselves against the editor
// that owns the history, compound actions, and the history with its cursor.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dlg {

// The editor side of an undo history; the dialog editor restores its
// selection and layout around a run of steps.
class UndoTarget {
 public:
  virtual ~UndoTarget() = default;
  virtual void BeginUndoBatch() {}
  virtual void EndUndoBatch() {}
};

class Action {
 public:
  virtual ~Action() = default;
  virtual std::u16string GetName() const { return u"Unknown action"; }
  virtual void Redo(UndoTarget& editor) {}
  virtual void Undo(UndoTarget& editor) {}
};

class CompoundAction : public Action {
 public:
  explicit CompoundAction(std::u16string name) : name_(std::move(name)) {}
  std::u16string GetName() const override { return name_; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;
  virtual void SetName(std::u16string name) { name_ = std::move(name); }
  void Add(std::unique_ptr<Action> action) { actions_.push_back(std::move(action)); }
  size_t Size() const { return actions_.size(); }

 private:
  std::u16string name_;
  std::vector<std::unique_ptr<Action>> actions_;
};

// Set while undo or redo steps run: editors record no actions then.
bool& UndoInProgress();

class UndoHistory {
 public:
  void Push(std::unique_ptr<Action> action);
  void Undo(UndoTarget& editor, int n);
  void Redo(UndoTarget& editor, int n);
  bool CanUndo() const { return cursor_ > 0; }
  bool CanRedo() const { return cursor_ < actions_.size(); }
  std::vector<std::u16string> GetNames(bool undo) const;
  void Clear();
  void UpdateCommands();

  // Hooks of the window kit: enabling Undo (40004) and Redo (40003), and the
  // system beep.
  static std::function<void(bool canUndo, bool canRedo)>& CommandHook();
  static std::function<void()>& BeepHook();

 private:
  std::vector<std::unique_ptr<Action>> actions_;
  size_t cursor_ = 0;
};

// Records actions for one editor, grouping them while a compound is open.
class UndoRecorder {
 public:
  void AddAction(std::unique_ptr<Action> action);
  void BeginCompound(std::u16string name);
  void EndCompound();
  // Drops the compound being recorded without a step.
  void AbandonCompound() { compound_.reset(); }
  UndoHistory& History() { return history_; }
  const UndoHistory& History() const { return history_; }

 private:
  UndoHistory history_;
  std::unique_ptr<CompoundAction> compound_;
};

}  // namespace dlg
