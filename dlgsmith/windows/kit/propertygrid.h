// The property grid on Win32: the owner-drawn rows of the row model
// (PropertyRows) with an in-place Edit, drop-down lists and "..." buttons,
// the help pane below it, and the view that holds both with a draggable
// band between them.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/model/propertyitem.h"
#include "dlgsmith/shell/propertyrows.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

class PropertyView;

// The name and help text of the current row.
class PropertyHelpPane : public Window {
 public:
  bool CreatePane(HWND parent);
  void Show(const char16_t* name, const char16_t* help);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::wstring TitleText() const;

 private:
  HWND title_ = nullptr, text_ = nullptr;
};

class PropertyGrid : public ScrollWindow {
 public:
  bool CreateGrid(PropertyView* view, PropertyHelpPane* help);
  ~PropertyGrid() override;

  // Filling, as an editor does it.
  void BeginUpdate();
  void AddItem(PropertyItem* item) { rows_.AddItem(item); }
  void AppendItem(PropertyItem* item) { rows_.AppendItem(item); }
  void EndUpdate();
  // Ends the in-place edit (applying a changed text) and any drop-down,
  // then empties the rows.
  void ClearRows();
  // The search box's text; hasSearchBox false shows every row.
  void OnSearchChanged(const std::u16string& text, bool hasSearchBox = true);
  void Relayout(bool keepPosition);
  // VK_UP and VK_DOWN move the current row.
  void OnKeyDown(UINT key);
  // Applies and ends the in-place edit.
  void EndEdit();
  // Applies a changed text of the in-place edit as Enter does; the field
  // stays open on its row.
  void CommitEdit();

  const PropertyRows& Rows() const { return rows_; }
  HWND EditHandle() const { return edit_; }
  HWND DropDownList() const;
  // Text dump for the test hook: the rows, the help pane and the edit.
  std::string Dump() const;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The drop-down pop-up's procedure ("ListBoxOwner").
  static LRESULT CALLBACK PopupProc(HWND, UINT, WPARAM, LPARAM);

 private:
  friend class PropertyView;
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  PropertyTarget* Target() const;
  bool ViewActive() const;
  void Paint(HDC dc);
  void PlaceEditor();
  void DestroyEditor();
  bool ApplyEdit();
  void ShowValueInEditor();
  void UpdateScrollBar();
  void OnVScrolled(int delta) override;
  void UpdateHelp();
  void UpdateButtonRect();
  bool HasButton(const PropertyItem* item) const;
  void PressButton();
  void OpenDropDown();
  void CommitDropDown();
  void CloseDropDown();
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnMouseMove(int x, int y, WPARAM keys);
  void OnDoubleClick(int x, int y);
  void SetButtonState(int state);

  PropertyRows rows_;
  PropertyView* view_ = nullptr;
  PropertyHelpPane* help_ = nullptr;
  RECT client_{};
  RECT button_{};
  bool dividerDrag_ = false;
  bool syncing_ = false;  // the rows' position is being given to the bar
  int pressShift_ = 0;    // how far the last press scrolled its row up
  HWND edit_ = nullptr;
  PropertyItem* editItem_ = nullptr;
  bool buttonCaptured_ = false;
  int buttonState_ = 0;  // 0 normal, 1 pressed, 2 hot
  HFONT font_ = nullptr, bold_ = nullptr, underline_ = nullptr;
};

class PropertyView : public Window {
 public:
  bool CreateView(HWND parent);
  void SetTarget(PropertyTarget* target) { target_ = target; }
  PropertyTarget* Target() const { return target_; }
  void SetActive(bool active);
  bool IsActive() const { return active_; }
  PropertyGrid& Grid() { return grid_; }
  PropertyHelpPane& Help() { return help_; }
  int HelpHeight() const { return helpHeight_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void DrawDragLine();
  PropertyTarget* target_ = nullptr;
  bool active_ = false;
  PropertyGrid grid_;
  PropertyHelpPane help_;
  int helpHeight_ = 60;
  bool dragging_ = false;
  int dragY_ = 0;
  RECT gridFrame_{}, helpFrame_{};
};

// Registers "ListBoxOwner", the drop-down lists' pop-up class. 0 when the
// class cannot be registered.
int RegisterPropertyGridClasses(HINSTANCE instance);
// The grid of the properties panel; editors end its in-place edit before
// starting one of their own.
PropertyGrid* ActivePropertyGrid();
void SetActivePropertyGrid(PropertyGrid* grid);
void EndPropertyGridEdit();

}  // namespace dlg::kit
