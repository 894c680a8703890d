/*
 * Keeps a linear history as a list and a cursor: actions before the cursor are done, those from it
 * on can be redone. UndoRecorder collects actions in an open compound, which becomes one step when
 * closed, or pushes them directly. A process-wide flag is set while steps run.
 */
#include "dlgsmith/model/undo.h"

namespace dlg {

void CompoundAction::Redo(UndoTarget& editor) {
  for (auto& a : actions_) a->Redo(editor);
}

void CompoundAction::Undo(UndoTarget& editor) {
  // Reverse order, since a later action may build on an earlier one.
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) (*it)->Undo(editor);
}

bool& UndoInProgress() {
  static bool flag = false;
  return flag;
}

std::function<void(bool, bool)>& UndoHistory::CommandHook() {
  static std::function<void(bool, bool)> hook;
  return hook;
}

std::function<void()>& UndoHistory::BeepHook() {
  static std::function<void()> hook;
  return hook;
}

void UndoHistory::Push(std::unique_ptr<Action> action) {
  // Drops the redoable steps: with 5 actions and the cursor at 3, the last 2 are destroyed and the
  // new one becomes the fourth.
  actions_.resize(cursor_);
  actions_.push_back(std::move(action));
  cursor_ = actions_.size();
  UpdateCommands();
}

void UndoHistory::Undo(UndoTarget& editor, int n) {
  auto beep = [] {
    if (BeepHook()) BeepHook()();
  };
  if (!CanUndo()) {
    beep();
    return;
  }
  UndoInProgress() = true;
  editor.BeginUndoBatch();
  for (int i = 0; i < n; ++i) {
    if (!CanUndo()) {
      beep();
      break;
    }
    // The cursor is one past the last done action, so it moves first; Redo moves it afterwards.
    --cursor_;
    actions_[cursor_]->Undo(editor);
  }
  UndoInProgress() = false;
  UpdateCommands();
  editor.EndUndoBatch();
}

void UndoHistory::Redo(UndoTarget& editor, int n) {
  auto beep = [] {
    if (BeepHook()) BeepHook()();
  };
  if (!CanRedo()) {
    beep();
    return;
  }
  UndoInProgress() = true;
  editor.BeginUndoBatch();
  for (int i = 0; i < n; ++i) {
    if (!CanRedo()) {
      beep();
      break;
    }
    actions_[cursor_]->Redo(editor);
    ++cursor_;
  }
  UndoInProgress() = false;
  UpdateCommands();
  editor.EndUndoBatch();
}

std::vector<std::u16string> UndoHistory::GetNames(bool undo) const {
  std::vector<std::u16string> names;
  if (undo) {
    // Nearest step first, so the name at index k takes k + 1 steps to reach.
    for (size_t i = cursor_; i > 0; --i) names.push_back(actions_[i - 1]->GetName());
  } else {
    for (size_t i = cursor_; i < actions_.size(); ++i) names.push_back(actions_[i]->GetName());
  }
  return names;
}

void UndoHistory::Clear() {
  actions_.clear();
  cursor_ = 0;
}

void UndoHistory::UpdateCommands() {
  if (CommandHook()) CommandHook()(CanUndo(), CanRedo());
}

void UndoRecorder::AddAction(std::unique_ptr<Action> action) {
  if (!action) action = std::make_unique<Action>();
  if (compound_) compound_->Add(std::move(action));
  else history_.Push(std::move(action));
}

void UndoRecorder::BeginCompound(std::u16string name) { compound_ = std::make_unique<CompoundAction>(std::move(name)); }

void UndoRecorder::EndCompound() {
  // The move leaves compound_ null, so later actions go straight to the history.
  if (compound_) history_.Push(std::move(compound_));
}

}  // namespace dlg
