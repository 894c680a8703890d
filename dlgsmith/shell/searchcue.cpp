/*
 * Turns the box's focus and text events into the filter, answering when the window has to act.
 */
#include "dlgsmith/shell/searchcue.h"

namespace dlg {

bool SearchCue::OnFocus() {
  focused_ = true;
  return text_.empty();
}

bool SearchCue::OnBlur(const std::u16string& boxText) {
  focused_ = false;
  text_ = boxText.substr(0, kMaxLength);
  return text_.empty();
}

bool SearchCue::OnChange(const std::u16string& boxText) {
  if (programmatic_) return false;
  std::u16string next = boxText.substr(0, kMaxLength);
  // Typing past the 128th unit leaves the cut text equal, so no change is reported.
  if (next == text_) return false;
  text_ = std::move(next);
  return true;
}

void SearchCue::SetText(const std::u16string& text) { text_ = text.substr(0, kMaxLength); }

}  // namespace dlg
