/*
 * Takes a resource editor's window through open, show, hide and close, and keeps the process-wide
 * host and active editor, neither of which it owns. The host must be set before Open, which fails
 * without one. The first Open creates the window through the derived class, and later ones only
 * show it again until Close destroys it. Each step also keeps the property grid, the object
 * selector, the edit commands and the status bar in line with the editor on view.
 */
#include "dlgsmith/windows/editorbase/resourcewindow.h"

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/windows/kit/undolist.h"

namespace dlg {

namespace {
EditorHost* g_host = nullptr;
ResourceWindow* g_active = nullptr;
constexpr int kCmdRedo = 40003;
constexpr int kCmdUndo = 40004;
}  // namespace

void SetEditorHost(EditorHost* host) { g_host = host; }

HFONT BoldUiFont() {
  // Made on the first call and then shared by every caller, so nobody may delete it.
  static HFONT font = [] {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

void DrawSelectorEntry(const DRAWITEMSTRUCT& item) {
  // An owner-drawn combo box sends item -1 when it has nothing selected, and there is no entry to
  // read then.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const auto* holder = reinterpret_cast<const SymbolicId*>(item.itemData);
  if (!holder) return;
  const std::u16string name = holder->GetName();
  HGDIOBJ old = SelectObject(item.hDC, BoldUiFont());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item.rcItem;
  r.left += 3;
  DrawTextW(item.hDC, reinterpret_cast<const wchar_t*>(name.c_str()), -1, &r,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(item.hDC, old);
}

int CompareSelectorEntries(const COMPAREITEMSTRUCT& item) {
  const auto* a = reinterpret_cast<const SymbolicId*>(item.itemData1);
  const auto* b = reinterpret_cast<const SymbolicId*>(item.itemData2);
  const std::u16string x = a ? a->GetName() : std::u16string(), y = b ? b->GetName() : std::u16string();
  // Compares UTF-16 code units, so case counts: "B" (66) sorts before "a" (97). A null holder
  // counts as an empty name and comes first.
  return x < y ? -1 : x > y ? 1 : 0;
}

void ResourceWindow::DrawSelectorItem(const DRAWITEMSTRUCT& item) { DrawSelectorEntry(item); }
int ResourceWindow::CompareSelectorItems(const COMPAREITEMSTRUCT& item) { return CompareSelectorEntries(item); }

int MeasureIdName(const SymbolicId& holder, HDC dc) {
  const std::u16string name = holder.GetName();
  HGDIOBJ old = SelectObject(dc, BoldUiFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(name.c_str()), static_cast<int>(name.size()), &size);
  SelectObject(dc, old);
  // The 10 extra pixels leave room for the 3-pixel left inset that DrawSelectorEntry uses.
  return size.cx + 10;
}
EditorHost* GetEditorHost() { return g_host; }
ResourceWindow* ActiveEditor() { return g_active; }
void SetActiveEditor(ResourceWindow* editor) { g_active = editor; }

kit::PropertyGrid* ResourceWindow::Grid() { return g_host ? g_host->PropertyGridOf() : nullptr; }

ResourceWindow::~ResourceWindow() {
  // Keeps ActiveEditor() from returning a destroyed object.
  if (g_active == this) g_active = nullptr;
}

void ResourceWindow::ShowProperties() {
  if (kit::PropertyGrid* grid = Grid()) {
    grid->BeginUpdate();
    grid->EndUpdate();
  }
}

bool ResourceWindow::OnCommand(int command, LPARAM parameter) {
  if (command == kCmdUndo || command == kCmdRedo) {
    // A parameter above 0xFFFF is a packed point for the history list, not a step count. The casts
    // to short keep negative coordinates: 0x0064FFF6 gives x = -10, y = 100, while a plain 3 goes
    // on to Undo(3) or Redo(3).
    if (static_cast<uintptr_t>(parameter) > 0xFFFF) {
      ShowHistoryList(static_cast<short>(LOWORD(parameter)), static_cast<short>(HIWORD(parameter)), command == kCmdUndo);
      return true;
    }
    kit::PropertyGrid* grid = Grid();
    // An edit open in the grid must end before the history moves, because ShowProperties fills the
    // rows again afterwards.
    if (grid) grid->EndEdit();
    const int count = LOWORD(parameter);
    if (command == kCmdUndo) Undo(count);
    else Redo(count);
    ShowProperties();
    UpdateEditCommands();
    return true;
  }
  return false;
}

void ResourceWindow::ShowHistoryList(int x, int y, bool undo) {
  HWND main = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  kit::UndoListPopup::Show(Recorder().History().GetNames(undo), x, y, undo, main);
}

void ResourceWindow::UpdateEditCommands() {
  if (g_host) g_host->UpdateEditCommands(this);
}

bool ResourceWindow::Open() {
  if (!g_host) return false;
  // Errors reported while the editor opens are shown once it is visible.
  struct Held {
    Held() { HoldErrorMessages(); }
    ~Held() { ReleaseErrorMessages(); }
  } held;
  // The local Held releases the messages on every return, so this path and the failures below show
  // theirs too.
  if (hwnd_) {
    Show();
    return true;
  }
  // Set before the window is created and taken back if creation fails, so the panel never stays
  // aimed at an editor that did not open.
  g_host->SetPropertiesTarget(this);
  if (!CreateEditorWindow(g_host->DocumentWindow()) || !hwnd_) {
    g_host->SetPropertiesTarget(nullptr);
    return false;
  }
  g_host->FitDocumentWindow(hwnd_);
  g_active = this;
  ShowWindow(hwnd_, SW_SHOW);
  OnShown();
  g_host->EditorShown(this);
  ShowProperties();
  UpdateEditCommands();
  g_host->SetStatusReady();
  return true;
}

void ResourceWindow::Show() {
  if (!g_host || !hwnd_) return;
  g_host->SetPropertiesTarget(this);
  g_host->FitDocumentWindow(hwnd_);
  ShowWindow(hwnd_, SW_SHOW);
  OnShown();
  // OnActivate and EditorShown already find this editor through ActiveEditor(), while OnShown
  // above still sees whatever was active before.
  g_active = this;
  OnActivate();
  g_host->EditorShown(this);
  ShowProperties();
  UpdateEditCommands();
  g_host->SetStatusReady();
}

void ResourceWindow::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  if (kit::PropertyGrid* grid = Grid()) {
    grid->BeginUpdate();
    grid->EndUpdate();
  }
  if (g_host) g_host->ClearSelector();
  OnDeactivate();
  // If another editor has become active in the meantime, it stays so.
  if (g_active == this) g_active = nullptr;
  if (g_host) g_host->SetStatusReady();
}

bool ResourceWindow::ExportToFile(const std::u16string&) {
  ShowMessage(u"Not implemented.", u"Dlgsmith", kMbIconWarning);
  return false;
}

// False means the user cancelled and the caller must stop. Answering No also clears the modified
// flag, so a Close that follows does not ask again.
bool ResourceWindow::QuerySave() {
  if (!IsModified()) return true;
  const std::u16string question = GetTitle() + u" has been modified. Do you want to save changes?";
  switch (ShowMessage(question, u"Dlgsmith", kMbYesNoCancel | kMbIconQuestion)) {
    case kIdYes:
      Save();
      SetModified(false);
      return true;
    case kIdNo:
      SetModified(false);
      return true;
    default:
      return false;
  }
}

// Offers no Cancel, so a caller that wants to let the user back out has to ask through QuerySave
// first.
void ResourceWindow::Close() {
  if (IsModified()) {
    if (ShowMessage(GetTitle() + u" has been modified. Do you want to save changes?", u"Dlgsmith",
                    kMbYesNo | kMbIconQuestion) == kIdYes)
      Save();
    SetModified(false);
  }
  if (kit::PropertyGrid* grid = Grid()) grid->ClearRows();
  if (g_host) g_host->ClearSelector();
  DestroyEditorWindow();
  // DestroyEditorWindow may have cleared hwnd_ already; a window still left is destroyed here. The
  // null handle makes the next Open create a new window instead of showing the old one.
  if (hwnd_) {
    HWND window = hwnd_;
    DestroyWindow(window);
    hwnd_ = nullptr;
  }
  // Taking the windows down can select and show again (a control losing
  // its canvas): the grid and the selector must not keep rows or IDs of an
  // editor that goes.
  if (kit::PropertyGrid* grid = Grid()) grid->ClearRows();
  if (g_host) g_host->ClearSelector();
  // The next open starts at the top again.
  ResetScroll();
  if (g_active == this) g_active = nullptr;
  if (g_host) {
    g_host->SetPropertiesTarget(nullptr);
    g_host->UpdateEditCommands(nullptr);
    g_host->SetStatusReady();
  }
}

LRESULT ResourceWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Commands that OnCommand does not take fall through to the scrolling base class.
  if (message == WM_COMMAND && OnCommand(LOWORD(wParam), lParam)) return 0;
  return ScrollWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
