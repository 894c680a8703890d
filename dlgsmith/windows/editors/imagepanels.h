// The content the image editor gives the shell's Palette and Elements
// panels: the colour swatches, the opacity trackbar and the colour grid,
// and the owner-drawn list of a group's images. Each lives in its panel
// from the first image editor on and is bound to the active image editor.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "dlgsmith/kinds/images.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

class ImageWindow;

// The system colour chooser started with the colour, with one set of
// custom colours for the whole program; the colour changes only on OK.
bool ChooseColour(HWND owner, COLORREF& colour);

class ColourGrid;

class PalettePane : public kit::Window {
 public:
  static PalettePane& Get();
  // Colour count, palette mode (the image has a colour table), opacity
  // controls (mode 3 shows them), the editor, the table (RGBQUADs, not
  // owned). An editor of null unbinds.
  void Bind(int count, bool indexed, int opacityMode, ImageWindow* editor, uint32_t* table);
  ImageWindow* Editor() const { return editor_; }
  // The value a cell gives: cells 0 and 1 are the transparent and inverted
  // pseudo-colours; the others the table's entries (the index in palette
  // mode, else the colour value). Choosing a pseudo-colour sets the
  // transparent flag.
  uint32_t GetColor(int cell) const;
  uint32_t LeftColour() const { return GetColor(left_); }
  uint32_t RightColour() const { return GetColor(right_); }
  bool LeftTransparent() const { return left_ < 2; }
  bool RightTransparent() const { return right_ < 2; }
  int Opacity() const;
  void SetOpacity(int value);
  // A press on a cell: the left (or right) colour becomes that cell.
  void ChooseCell(int cell, bool right);
  int CellCount() const { return count_ + 2; }
  int LeftCell() const { return left_; }
  int RightCell() const { return right_; }
  // The colour a cell shows (a Win32 colour value).
  COLORREF CellColour(int cell) const;
  void TableChanged();
  // The chooser's colour for a table cell: the table entry changes and the
  // bound editor is told.
  void SetTableEntry(int cell, COLORREF colour);
  // The grid's window and a cell's centre in it (scrolled into view).
  HWND GridWindow() const;
  POINT CellPoint(int cell);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Ensure();
  void Layout(int width, int height);
  void UpdateLabel();

  ImageWindow* editor_ = nullptr;
  uint32_t* table_ = nullptr;
  int count_ = 0;
  bool indexed_ = false;
  int opacityMode_ = 0;
  int left_ = 2, right_ = 3;
  HWND label_ = nullptr;
  HWND trackbar_ = nullptr;
  ColourGrid* grid_ = nullptr;
};

class ElementsPane : public kit::Window {
 public:
  static ElementsPane& Get();
  // Empties the list; the owner receives select, context menu and delete.
  void Reset(ImageWindow* owner);
  ImageWindow* Owner() const { return owner_; }
  // Fills the list with the group's images, the current one selected.
  void Fill(ImageGroupResource& group);
  // Repaints the current image's row (its thumbnail is made again).
  void InvalidateEntry(const ImageEntry* entry);
  int Selection() const;
  HWND List() const { return list_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Ensure();
  void DrawItem(const DRAWITEMSTRUCT& item);
  ImageEntry* EntryAt(int index) const;
  void DropIcons();

  ImageWindow* owner_ = nullptr;
  HWND list_ = nullptr;
  std::map<const ImageEntry*, HICON> icons_;
};

}  // namespace dlg
