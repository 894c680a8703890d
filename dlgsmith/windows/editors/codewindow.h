// The code view: a read-only document tab showing generated text (one
// resource's statements, the document's C code or the whole script)
// coloured in a rich edit control.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dlgsmith/windows/editors/kindwindow.h"

namespace dlg {

class Resource;

// The code view's kind code; it is no resource of the document.
constexpr int kKindCodeView = 1000;

// The one code view document the tab belongs to (made on first use).
Resource& CodeViewDocument();

class CodeWindow : public KindEditorWindow {
 public:
  explicit CodeWindow(Resource& document) : KindEditorWindow(document) {}
  ~CodeWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  // "Preview".
  std::u16string GetTitle() const override;
  // The rich edit's plain text.
  std::u16string DumpText() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Shows the resource's script text when one is given, else the
  // document's C code when cCode is set, else the whole script.
  void RefreshCodeView(bool cCode, Resource* resource);
  HWND RichEdit() const { return rich_; }

 protected:
  void Reload() override {}

 private:
  HWND rich_ = nullptr;
};

// Sets the text, coloured, as the rich edit window's content in the code font.
void ShowRtfText(HWND richEdit, const std::u16string& text);

// The main window's code view commands: 40010 the whole script, 40121 the
// C code, 42012 the script of the resource in the parameter (one of the
// document's; anything else shows nothing). activate makes the code view
// the active document tab. False when nothing was shown.
bool RunCodeViewCommand(int command, LPARAM parameter, const std::function<bool(Resource*)>& activate);

}  // namespace dlg
