// The hexadecimal viewer of data resources (resources of numbered types
// without a kind of their own and of named types): the offset column, 16
// bytes a row in two groups of eight and the text column, scrolled
// vertically; a click selects a byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dlgsmith/windows/editors/kindwindow.h"

namespace dlg {

class HexWindow : public KindEditorWindow {
 public:
  explicit HexWindow(Resource& resource) : KindEditorWindow(resource) {}
  ~HexWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  // Every row as the viewer shows it, then the selected byte.
  std::u16string DumpText() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Reload() override;

 private:
  void Paint(HDC dc);
  void SetScroll();
  void OnVScrolled(int delta) override;

  std::vector<uint8_t> payload_;
  bool readable_ = true;
  int64_t selected_ = -1;
  HFONT font_ = nullptr;
};

}  // namespace dlg
