// The property grid's window: draws a CMFCPropertyGridCtrl model (groups
// and items in two columns, modified values in bold, the description area
// below), and edits its items in place: an edit box for text, a drop-down
// for booleans and lists, and the "..." dialogs of file, folder, colour and
// font items.
#pragma once

#include <memory>

#include "ide/framework/propgrid.h"
#include "ide/framework/win32/wnd.h"

namespace zfw {

class CPropertyGridWnd : public CWnd {
 public:
  ~CPropertyGridWnd() override;
  // The model stays owned by the caller.
  bool Create(HWND parent, UINT id, CMFCPropertyGridCtrl* model);
  CMFCPropertyGridCtrl* Model() const { return model_; }
  // Draws the grid in this font (and its bold form for changed values).
  void SetGridFont(const LOGFONTW& font);

  // What the user's edits do, by position (also the test hook's entry).
  bool SetValue(size_t group, size_t item, const std::u16string& text);
  bool PressDefault(size_t group, size_t item);
  bool ChooseFile(size_t group, size_t item, const std::u16string& path);
  void Select(CMFCPropertyGridProperty* prop);
  // Runs the value column's editor of the selected item (the "..." button
  // or the in-place control).
  void EditSelected();
  // A point in the value column of the item's row, where a click edits it;
  // false when the row is not shown.
  bool ValuePoint(CMFCPropertyGridProperty* prop, POINT* at) const;
  // Sizes the name column to the longest name of the rows now in the model
  // (as a list view sizes a column to its contents), leaving the value
  // column some room; until then the name column takes a share of the
  // width.
  void FitNameColumn();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void Paint(HDC dc);
  int RowHeight() const { return 20; }
  int DescriptionHeight() const;
  int NameWidth() const;
  int RowAt(int y) const;
  void CloseEditor(bool commit);
  void RunDialog(CMFCPropertyGridProperty* p);
  void Changed();

  CMFCPropertyGridCtrl* model_ = nullptr;
  HWND editor_ = nullptr;  // in-place edit or combo box
  CMFCPropertyGridProperty* editing_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  int scroll_ = 0;  // first visible row
  int fittedNameWidth_ = 0;  // FitNameColumn's width; 0: a share of the width
};

}  // namespace zfw
