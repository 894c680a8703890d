// The caption search box of a panel without its window: the filter text,
// the grey cue ("Enter search here") that stands in the empty box while it
// lacks the focus, and which of the box's text changes are the user's.
#pragma once

#include <string>

namespace dlg {

class SearchCue {
 public:
  static constexpr size_t kMaxLength = 128;

  // The filter text (empty: no filter).
  const std::u16string& Text() const { return text_; }
  // The box's text shows the cue: the filter is empty and the box lacks
  // the focus.
  bool ShowsCue() const { return text_.empty() && !focused_; }

  // The box gets the focus; true when its text (the cue) is to be emptied.
  bool OnFocus();
  // The box loses the focus with that text; true when the cue is to be put
  // back (the box is empty). The filter becomes the text.
  bool OnBlur(const std::u16string& boxText);
  // The box's text changed; true when the filter changed through it (the
  // user's typing), false for the cue's own changes.
  bool OnChange(const std::u16string& boxText);
  // While the box's text is set by the program (the cue put in or taken
  // out), changes do not filter.
  void SetProgrammatic(bool on) { programmatic_ = on; }
  // A filter set from outside (as typed into the box).
  void SetText(const std::u16string& text);

 private:
  std::u16string text_;
  bool focused_ = false;
  bool programmatic_ = false;
};

}  // namespace dlg
