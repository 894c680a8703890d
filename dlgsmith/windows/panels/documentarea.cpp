/*
 * Runs a tabbed area of editor windows: a strip of tabs at the top, three corner buttons for
 * scrolling left, scrolling right and closing, and the current editor below. A tab holds only a
 * Resource pointer as its key, and lookup_ turns that key into the editor when one is needed.
 * Mouse messages in the tab window are hit-tested against the tab model and lead to SwitchTo,
 * CloseAt or the tab menu. Changes to the model must be followed by PlaceTabWindow, which moves
 * the strip to the model's offset and repaints it. Closing takes a tab out of the model before
 * closed_ hears of its editor, so the callback finds the tab gone.
 */
#include "dlgsmith/windows/panels/documentarea.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/panels/addresource.h"
#include "dlgsmith/windows/kit/filedialog.h"
#include "port/port.h"

namespace dlg {

namespace {
constexpr int kStripHeight = 25;
constexpr UINT_PTR kScrollTimer = 1;
// Menu command numbers. RunTabCommand handles these itself and passes other non-zero ones on to
// the tab's editor.
constexpr int kCloseThis = 10000;
constexpr int kCloseAllTabs = 10001;
constexpr int kResourcePreview = 42012;
constexpr int kSaveView = 40125;
constexpr int kSaveViewAs = 42000;
constexpr int kOpenFolder = 40008;
constexpr int kCopyPath = 40000;

// Copies unit by unit. On Windows both character types are 16 bits wide, so surrogate pairs come
// through unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The close mark: a small cross, darker when hot.
void DrawCross(HDC dc, int x, int y, bool hot) {
  HPEN pen = CreatePen(PS_SOLID, 2, hot ? RGB(0xC0, 0x20, 0x20) : GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, pen);
  Line(dc, x + 2, y + 2, x + 8, y + 8);
  Line(dc, x + 8, y + 2, x + 2, y + 8);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The corner buttons' pictures: a left and a right triangle and a cross.
void DrawButtonPicture(HDC dc, int button, const RECT& r) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (button == 2) {
    DrawCross(dc, r.left + 1, r.top + 1, false);
    return;
  }
  POINT p[3];
  if (button == 0) p[0] = {cx - 2, cy}, p[1] = {cx + 2, cy - 4}, p[2] = {cx + 2, cy + 4};
  else p[0] = {cx + 2, cy}, p[1] = {cx - 2, cy - 4}, p[2] = {cx - 2, cy + 4};
  // The brush and the pen are system objects, so they are put back but not deleted. The null pen
  // leaves the triangle without an outline.
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, p, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}
}  // namespace

// The outer window starts hidden, and ShowDocument shows it with the first tab. The sizes here are
// placeholders until WM_SIZE brings real ones. The tab window is a child of the container, which
// clips it when it is scrolled.
bool DocumentArea::CreateArea(HWND client, EditorLookup lookup, EditorClosed closed) {
  lookup_ = std::move(lookup);
  closed_ = std::move(closed);
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 100, 100, client)) return false;
  container_.Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 1, 1, 50, kStripHeight, hwnd_);
  tabWindow_.Create(0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, kStripHeight, container_.Handle());
  return true;
}

// An index outside the tabs gives null, so a current index of -1 needs no check by the caller.
// Callers also allow for a lookup that finds no editor.
ResourceWindow* DocumentArea::EditorAt(int index) const {
  if (index < 0 || index >= tabs_.Count()) return nullptr;
  return lookup_(static_cast<const Resource*>(tabs_.At(index).key));
}

ResourceWindow* DocumentArea::CurrentEditor() const { return EditorAt(tabs_.Current()); }

// Uses the same font as PaintTabs, since the width stored in the model decides how much room the
// painted title gets.
int DocumentArea::MeasureTitle(const std::u16string& title) {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  std::wstring text = Wide(title);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size.cx;
}

// Adds the tab and hides the editor shown before, but does not open the new editor's window; that
// is left to the caller. When the model refuses the tab, it beeps and leaves the old editor on
// view.
bool DocumentArea::ShowDocument(ResourceWindow* editor) {
  if (!editor) return false;
  const Resource* key = &editor->GetResource();
  // Read before Add, so that it is still the editor shown up to now if Add moves the current tab.
  ResourceWindow* previous = CurrentEditor();
  const std::u16string title = editor->GetTitle();
  if (!tabs_.Add(key, title, MeasureTitle(title))) {
    MessageBeep(0);
    return false;
  }
  if (previous && previous != editor && previous->Handle()) ShowWindow(previous->Handle(), SW_HIDE);
  PlaceTabWindow();
  if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOW);
  return true;
}

void DocumentArea::SetTabTitle(const Resource* resource, const std::u16string& title) {
  tabs_.SetTitle(resource, title, MeasureTitle(title));
  PlaceTabWindow();
}

// Does nothing when the target has no editor or is already current. The old editor is looked up
// and hidden before the current index moves, because CurrentEditor depends on that index.
void DocumentArea::SwitchTo(int index) {
  ResourceWindow* old = CurrentEditor();
  ResourceWindow* next = EditorAt(index);
  if (!next || old == next) return;
  if (old) old->Hide();
  tabs_.SetCurrent(index);
  tabs_.ScrollIntoView(index);
  next->Open();
  PlaceTabWindow();
}

// A null resource means the current tab. Returns false only when the editor's save question is
// refused, and then nothing has changed; having no such tab counts as success.
bool DocumentArea::CloseTab(const Resource* resource) {
  if (tabs_.Count() == 0) return true;
  const int index = resource ? tabs_.IndexOf(resource) : tabs_.Current();
  if (index < 0) return true;
  ResourceWindow* editor = EditorAt(index);
  if (editor && !editor->QuerySave()) return false;
  // Both values are taken while the tab still exists, since Remove changes the indexes and the
  // current tab.
  const bool wasCurrent = index == tabs_.Current();
  const void* key = tabs_.At(index).key;
  if (editor) {
    editor->Close();
    if (ActiveEditor() == editor) SetActiveEditor(nullptr);
  }
  tabs_.Remove(key);
  // The editor is not touched after this call, so the callback is free to dispose of it.
  if (editor && closed_) closed_(editor);
  // Remove has left the model with its new current tab, whose editor must now be opened. Closing a
  // background tab leaves the visible editor alone.
  if (wasCurrent && tabs_.Current() >= 0) {
    if (ResourceWindow* next = CurrentEditor()) next->Open();
  }
  PlaceTabWindow();
  if (tabs_.Count() == 0) {
    // With no tabs left the area disappears, and the keyboard focus goes to the main window
    // instead of staying in a hidden one.
    ShowWindow(hwnd_, SW_HIDE);
    SetFocus(GetAncestor(hwnd_, GA_ROOT));
  }
  return true;
}

namespace {

// Two parallel lists: save[i] is the answer for editors[i]. CloseAll gives save its full length
// before the dialog runs, because the dialog writes by index.
struct SaveChoice {
  std::vector<ResourceWindow*> editors;
  std::vector<bool> save;
};

// Reaches the caller's SaveChoice through DWLP_USER. That slot is empty until WM_INITDIALOG, so
// choice may only be used from then on.
INT_PTR CALLBACK SaveResourcesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* choice = reinterpret_cast<SaveChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
  HWND list = GetDlgItem(dialog, 1121);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      choice = reinterpret_cast<SaveChoice*>(lParam);
      ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = const_cast<wchar_t*>(L"Title");
      column.cx = 500;
      ListView_InsertColumn(list, 0, &column);
      int row = 0;
      for (ResourceWindow* editor : choice->editors) {
        // The string need only live for this pass, as the list view keeps its own copy of the
        // text.
        std::wstring title = Wide(editor->GetTitle());
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Rows are inserted in the order of the editors, which lets IDOK use the row number as the
        // index into save.
        item.iItem = row++;
        item.pszText = title.data();
        ListView_InsertItem(list, &item);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1122:
        case 1123:
          // Button 1122 checks every row and 1123 clears them: the comparison yields the state to
          // set.
          for (int i = 0; i < ListView_GetItemCount(list); ++i) ListView_SetCheckState(list, i, LOWORD(wParam) == 1122);
          return TRUE;
        case IDOK:
          for (size_t i = 0; i < choice->editors.size(); ++i)
            choice->save[i] = ListView_GetCheckState(list, static_cast<int>(i)) != 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Works in two stages: all questions come first, and tabs are taken down only once nothing can be
// cancelled any more.
bool DocumentArea::CloseAll() {
  // More than one modified editor: one question with a checked list; one:
  // the editor's own question. A cancel keeps every tab.
  SaveChoice choice;
  for (int i = 0; i < tabs_.Count(); ++i)
    if (ResourceWindow* editor = EditorAt(i))
      if (editor->IsModified()) choice.editors.push_back(editor);
  if (choice.editors.size() > 1) {
    choice.save.assign(choice.editors.size(), false);
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(140), GetAncestor(hwnd_, GA_ROOT), SaveResourcesProc,
                        reinterpret_cast<LPARAM>(&choice)) != IDOK)
      return false;
    for (size_t i = 0; i < choice.editors.size(); ++i) {
      if (choice.save[i]) choice.editors[i]->Save();
      // Editors left unchecked lose their modified mark too, as the user chose to give up those
      // edits.
      choice.editors[i]->SetModified(false);
    }
  } else if (choice.editors.size() == 1 && !choice.editors[0]->QuerySave()) {
    return false;
  }
  // Goes from the last tab to the first and opens no neighbour in between, unlike repeated calls
  // of CloseTab. The editor must be looked up before Remove, while its index is still valid.
  while (tabs_.Count() > 0) {
    const void* key = tabs_.At(tabs_.Count() - 1).key;
    ResourceWindow* editor = EditorAt(tabs_.Count() - 1);
    tabs_.Remove(key);
    if (editor) {
      editor->SetModified(false);
      editor->Close();
      if (closed_) closed_(editor);
    }
  }
  tabs_.Clear();
  SetActiveEditor(nullptr);
  PlaceTabWindow();
  ShowWindow(hwnd_, SW_HIDE);
  return true;
}

// Places an editor below the strip, inside the one-pixel frame. An area of 800 × 600 gives
// position (1, 26) and size 798 × 573, so the editor ends at row 599 and the frame's last row
// stays free. A tiny area gives size 0, not a negative one.
void DocumentArea::Fit(HWND window) {
  SetWindowPos(window, nullptr, 1, kStripHeight + 1, std::max(0, width_ - 2), std::max(0, height_ - 27), SWP_NOZORDER);
}

// Brings the windows into line with the model. The container stops short of the corner buttons: at
// width 800 it covers columns 1 to 750, and the first button starts at 752.
void DocumentArea::PlaceTabWindow() {
  tabs_.SetAreaWidth(width_);
  SetWindowPos(container_.Handle(), nullptr, 1, 1, std::max(0, width_ - 50), kStripHeight, SWP_NOZORDER);
  // At least as wide as the strip, so that its band runs to the buttons.
  const int width = std::max(tabs_.Total() + 1, tabs_.VisibleWidth() - tabs_.Offset());
  // Scrolling is done by moving this window inside the container. With an offset of -100 and a
  // visible width of 750 it is at least 850 wide, so its right edge still reaches 750.
  SetWindowPos(tabWindow_.Handle(), nullptr, tabs_.Offset(), 0, width, kStripHeight, SWP_NOZORDER);
  RepaintTabs();
}

void DocumentArea::RepaintTabs() {
  // No erase is needed here, as the tab window repaints its whole surface from a bitmap.
  InvalidateRect(tabWindow_.Handle(), nullptr, FALSE);
  InvalidateRect(container_.Handle(), nullptr, TRUE);
}

// Takes 0 for left, 1 for right and 2 for close; other values would read past the array. At width
// 800 the buttons span 752 to 765, 767 to 780 and 782 to 795.
RECT DocumentArea::ButtonRect(int button) const {
  const int left[3] = {width_ - 48, width_ - 33, width_ - 18};
  return RECT{left[button], 5, left[button] + 13, 18};
}

// PtInRect leaves out the right and bottom edges, so the two-pixel gaps between buttons give -1.
int DocumentArea::ButtonAt(int x, int y) const {
  POINT p{x, y};
  for (int b = 0; b < 3; ++b) {
    RECT r = ButtonRect(b);
    if (PtInRect(&r, p)) return b;
  }
  return -1;
}

// Ticks apply to the scroll buttons only, and the loop ends early once the model reports that it
// cannot scroll further.
void DocumentArea::PressButton(int button, int ticks) {
  if (button == 2) {
    CloseTab(nullptr);
    return;
  }
  for (int i = 0; i < ticks; ++i) {
    if (!(button == 0 ? tabs_.TickLeft() : tabs_.TickRight())) break;
  }
  PlaceTabWindow();
}

// Imitates a mouse click on a tab. If the tab's right edge is at 120, the close point is 103, the
// middle of the cross that PaintTabs draws from 98.
void DocumentArea::ClickTab(int index, bool onClose) {
  if (index < 0 || index >= tabs_.Count()) return;
  const int right = tabs_.TabLeft(index) + tabs_.At(index).width + TabStripModel::kGap;
  // A point inside the tab, or on its close mark (22 .. 30 pixels from the
  // running position, which is 8 pixels past the tab's right edge).
  const int x = onClose ? right + 8 - 25 : tabs_.TabLeft(index) + 12;
  const LPARAM p = MAKELPARAM(x, 10);
  // Sent, not posted, so the switch or close has been carried out on return. The press must come
  // first, as the release closes only a tab whose mark was pressed.
  SendMessageW(tabWindow_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  SendMessageW(tabWindow_.Handle(), WM_LBUTTONUP, 0, p);
}

// The caller owns the menu and must destroy it, which also destroys an attached submenu. An index
// outside the tabs gives just the two closing commands.
HMENU DocumentArea::BuildTabMenu(int index) const {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kCloseThis, L"Close this resource");
  AppendMenuW(menu, MF_STRING, kCloseAllTabs, L"Close all resources");
  if (index >= 0 && index < tabs_.Count()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The content views the editor offers, the current one checked.
    ResourceWindow* editor = EditorAt(index);
    static const struct {
      int command;
      const wchar_t* text;
    } kViews[] = {{42014, L"XML Tree"}, {42015, L"Plain Text"}, {42016, L"Hexadecimal Viewer"},
                  {42017, L"Icon Editor"}, {42018, L"Bitmap Editor"}};
    HMENU views = CreatePopupMenu();
    for (const auto& view : kViews)
      if (editor && editor->IsViewAvailable(view.command))
        AppendMenuW(views, MF_STRING | (editor->CurrentView() == view.command ? MF_CHECKED : 0), view.command,
                    view.text);
    // An empty submenu is never attached, so it has to be destroyed here by itself.
    if (GetMenuItemCount(views) > 0) AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(views), L"Open with");
    else DestroyMenu(views);
    const Resource* resource = static_cast<const Resource*>(tabs_.At(index).key);
    if (resource->IsResource()) AppendMenuW(menu, MF_STRING, kResourcePreview, L"Resource Preview");
    // A file-backed resource's view writes its edits into the resource.
    if (resource->IsFileBacked()) {
      AppendMenuW(menu, MF_STRING | (editor && editor->IsModified() ? 0 : MF_GRAYED), kSaveView, L"Save");
      AppendMenuW(menu, MF_STRING, kSaveViewAs, L"Save As...");
      // Data read from a file of its own: where that file is.
      if (!resource->GetExternalFile().empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kOpenFolder, L"Open containing folder");
        AppendMenuW(menu, MF_STRING, kCopyPath, L"Copy file path");
      }
    }
    // No trailing separator.
    const int last = GetMenuItemCount(menu) - 1;
    // A separator has the number 0, while a submenu reports -1 and is therefore kept. The case
    // arises when the tab offers nothing after the first separator.
    if (GetMenuItemID(menu, last) == 0) DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
  }
  return menu;
}

// Takes the number picked in the menu; 0, a menu dismissed without a choice, does nothing.
void DocumentArea::RunTabCommand(int index, int command) {
  if (index < 0 || index >= tabs_.Count()) return;
  const void* key = tabs_.At(index).key;
  if (command == kCloseThis) {
    CloseTab(static_cast<const Resource*>(key));
  } else if (command == kCloseAllTabs) {
    CloseAll();
  } else if (command == kSaveView) {
    if (ResourceWindow* editor = EditorAt(index))
      if (editor->IsModified()) editor->Save();
  } else if (command == kSaveViewAs) {
    if (ResourceWindow* editor = EditorAt(index)) {
      std::u16string path;
      if (AskExportFile(path)) editor->ExportToFile(path);
    }
  } else if (command == kCopyPath || command == kOpenFolder) {
    const std::u16string path = FullPathOf(static_cast<const Resource*>(key)->GetExternalFile());
    if (path.empty()) return;
    if (command == kCopyPath) CopyTextToClipboard(path);
    else OpenContainingFolder(path);
  } else if (command == kResourcePreview) {
    // Posted, so the main window acts on it after this handler has returned. The message carries
    // the bare resource pointer, which must still be valid by then.
    PostMessageW(GetAncestor(hwnd_, GA_ROOT), WM_COMMAND, kResourcePreview, reinterpret_cast<LPARAM>(key));
  } else if (command != 0) {
    // The rest, such as the view commands 42014 to 42018, are sent to the editor's own window.
    if (ResourceWindow* editor = EditorAt(index))
      if (editor->Handle()) SendMessageW(editor->Handle(), WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
}

// Leaves path as it was and returns false when no file is chosen.
bool DocumentArea::AskExportFile(std::u16string& path) {
  kit::FileDialogRequest request;
  request.owner = GetAncestor(hwnd_, GA_ROOT);
  request.save = true;
  request.filter = L"All Files (*.*)\0*.*\0";
  request.defaultExtension = L"*.*";
  std::wstring chosen;
  if (!kit::AskFileName(request, chosen)) return false;
  path = std::u16string(chosen.begin(), chosen.end());
  return true;
}

std::u16string DocumentArea::FullPathOf(const std::u16string& path) {
  if (path.empty()) return {};
  // Script paths may be relative to the script's folder.
  const std::wstring wide = Wide(PayloadPath(path));
  // The first call returns the size with the terminator, the second the length without it. For
  // C:\a.bin these are 9 and 8, and the resize drops the spare character. A second result of 9 or
  // more would mean that the path no longer fits, which gives an empty string.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (!size) return {};
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (!got || got >= size) return {};
  full.resize(got);
  return std::u16string(full.begin(), full.end());
}

void DocumentArea::CopyTextToClipboard(const std::u16string& text) {
  if (!OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  // Room for the terminator is included, as CF_UNICODETEXT needs it: four characters take 10
  // bytes.
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(block)) {
      std::memcpy(p, text.c_str(), bytes);
      GlobalUnlock(block);
      // After a successful call the system owns the block, so it is freed here only on failure.
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

void DocumentArea::OpenContainingFolder(const std::u16string& path) {
  // Explorer by its full path, never found through the search path.
  wchar_t folder[MAX_PATH] = L"";
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (!length || length >= MAX_PATH) return;
  const std::u16string line = ExplorerCommandLine(std::u16string(folder, folder + length), path);
  if (line.empty()) return;
  // Relies on the line starting with the quoted program. For C:\Windows\explorer.exe the closing
  // quote is at 24, and characters 1 to 23 become the application name.
  const size_t quote = line.find(u'"', 1);
  const std::wstring application(line.begin() + 1, line.begin() + static_cast<std::ptrdiff_t>(quote));
  // CreateProcessW may write into its command line, so it gets a modifiable copy.
  std::wstring commandLine = Wide(line);
  // A launcher, when set, receives the program and the line in place of a process being started.
  if (launcher_) {
    launcher_(std::u16string(application.begin(), application.end()), line);
    return;
  }
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  if (CreateProcessW(application.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // Closing the handles does not end the process; it only gives up this program's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// The range check matters for clicks that miss the tabs: passing null on to CloseTab would close
// the current tab instead.
void DocumentArea::CloseAt(int index) {
  if (index >= 0 && index < tabs_.Count()) CloseTab(static_cast<const Resource*>(tabs_.At(index).key));
}

// One line for the area, then one for each tab, with a star before the current one, as in "*tab
// Name modified".
std::string DocumentArea::Dump() const {
  std::string out = "area " + std::string(IsWindowVisible(hwnd_) ? "visible" : "hidden") + " offset " +
                    std::to_string(tabs_.Offset()) + " total " + std::to_string(tabs_.Total()) + "\n";
  for (int i = 0; i < tabs_.Count(); ++i) {
    ResourceWindow* editor = EditorAt(i);
    out += std::string(i == tabs_.Current() ? "*" : " ") + "tab " + port::ToUtf8(tabs_.At(i).title);
    if (editor && editor->IsModified()) out += " modified";
    out += "\n";
  }
  return out;
}

// Draws in the tab window's own coordinates, so scrolling plays no part here. The band and its
// lines must come first, because the current tab is painted over them.
void DocumentArea::PaintTabs(HDC dc, int width) {
  RECT all{0, 0, width, kStripHeight};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const InterfaceColours& colours = kit::Interface();
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  RECT band{0, 22, width, 24};
  FillSolid(dc, band, colours.barBottom);
  Line(dc, 0, 21, width, 21);
  Line(dc, 0, 24, width, 24);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < tabs_.Count(); ++i) {
    const int x = tabs_.TabLeft(i);
    const int r = x + tabs_.At(i).width + TabStripModel::kGap;
    const bool current = i == tabs_.Current();
    // The bottom edge is exclusive. The current tab's 22 covers the line at row 21 and joins the
    // tab to the band, while 21 leaves that line visible under the others.
    RECT inside{x + 1, 3, r, current ? 22 : 21};
    if (current) kit::FillGradient(dc, colours.barTop, colours.barBottom, true, inside);
    else kit::FillGradient(dc, GetSysColor(COLOR_BTNFACE), colours.barTop, true, inside);
    POINT outline[6] = {{x, 21}, {x, 4}, {x + 2, 2}, {r - 2, 2}, {r, 4}, {r, 21}};
    Polyline(dc, outline, 6);
    std::wstring title = Wide(tabs_.At(i).title);
    ResourceWindow* editor = EditorAt(i);
    if (editor && editor->IsModified()) title += L"*";
    // Ends four pixels before the cross, which starts at r - 22. A title that grows too long, for
    // instance by the star, is cut with an ellipsis.
    RECT text{x + 10, 3, r - 26, 21};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    DrawCross(dc, r - 22, 7, i == hotTab_);
  }
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(shadow);
}

void DocumentArea::PaintArea(HDC dc) {
  RECT client{0, 0, width_, height_};
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
  for (int b = 0; b < 3; ++b) {
    RECT r = ButtonRect(b);
    if (b == hovered_) {
      kit::FillGradient(dc, kit::Interface().hotTop, kit::Interface().hotBottom, true, r);
      HBRUSH frame = CreateSolidBrush(kit::Interface().itemFrame);
      FrameRect(dc, &r, frame);
      DeleteObject(frame);
    }
    DrawButtonPicture(dc, b, r);
  }
}

// A button press is spread over several messages: the press stores pressed_, the timer scrolls
// while the button is held, and the close button acts on release.
LRESULT DocumentArea::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE: {
      // A click in the area or its editor gives the editor the keyboard back
      // from a panel.
      ResourceWindow* editor = CurrentEditor();
      HWND holder = editor && editor->Handle() ? editor->Handle() : hwnd_;
      SendMessageW(GetAncestor(hwnd_, GA_ROOT), kit::UM_ACTIVATE, reinterpret_cast<WPARAM>(holder), 0);
      // Leaves the switch so that the base class still gives the message its answer.
      break;
    }
    case WM_SIZE:
      width_ = LOWORD(lParam);
      height_ = HIWORD(lParam);
      PlaceTabWindow();
      if (ResourceWindow* editor = CurrentEditor())
        if (editor->Handle()) Fit(editor->Handle());
      return 0;
    case WM_ERASEBKGND:
      PaintArea(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_MOUSEMOVE: {
      const int b = ButtonAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (b != hovered_) {
        hovered_ = b;
        // Moving off the buttons ends the scrolling for good, as only a new press starts the timer
        // again.
        if (b < 0) KillTimer(hwnd_, kScrollTimer);
        InvalidateRect(hwnd_, nullptr, TRUE);
      }
      if (b >= 0) {
        // Windows reports leaving just once per request, so tracking is asked for again on each
        // move over a button.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      hovered_ = -1;
      KillTimer(hwnd_, kScrollTimer);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture brings the release here even if the mouse has left the window. A double click
      // counts as a press, so that fast clicking loses none.
      SetCapture(hwnd_);
      pressed_ = ButtonAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (pressed_ == 0 || pressed_ == 1) SetTimer(hwnd_, kScrollTimer, 10, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kScrollTimer && (pressed_ == 0 || pressed_ == 1)) PressButton(pressed_, 1);
      return 0;
    case WM_LBUTTONUP: {
      ReleaseCapture();
      KillTimer(hwnd_, kScrollTimer);
      const int b = ButtonAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Both press and release must be on the close button, which lets the user back out by
      // sliding off it.
      if (b == 2 && pressed_ == 2) CloseTab(nullptr);
      pressed_ = -1;
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

LRESULT DocumentArea::TabWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  TabStripModel& tabs = area_->tabs_;
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background is erased without painting it, which avoids flicker; WM_PAINT covers
      // the full client area.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC target = BeginPaint(hwnd_, &ps);
      RECT r;
      GetClientRect(hwnd_, &r);
      HDC dc = CreateCompatibleDC(target);
      // At least one pixel wide, so that a bitmap can be created for an empty client area too.
      HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(1, r.right), kStripHeight);
      HGDIOBJ old = SelectObject(dc, bitmap);
      area_->PaintTabs(dc, r.right);
      BitBlt(target, 0, 0, r.right, kStripHeight, dc, 0, 0, SRCCOPY);
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      TabStripModel::Hit hit = tabs.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Only the close mark lights up, so the window is repainted just when the mouse enters or
      // leaves a mark.
      const int hot = hit.onClose ? hit.index : -1;
      if (hot != area_->hotTab_) {
        area_->hotTab_ = hot;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      TabStripModel::Hit hit = tabs.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Remembers whose close mark was pressed. Pressing the mark of a background tab first
      // switches to that tab; the release then closes it.
      area_->pressedClose_ = message == WM_LBUTTONDOWN && hit.onClose ? hit.index : -1;
      if (hit.index >= 0 && hit.index != tabs.Current()) area_->SwitchTo(hit.index);
      if (message == WM_RBUTTONDOWN && hit.index >= 0) {
        HMENU menu = area_->BuildTabMenu(hit.index);
        POINT at;
        GetCursorPos(&at);
        // The choice comes back as the return value, 0 if there was none, and no WM_COMMAND is
        // sent for it.
        const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr);
        DestroyMenu(menu);
        area_->RunTabCommand(hit.index, chosen);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (area_->togglePanels_) area_->togglePanels_();
      return 0;
    // The second of two quick middle clicks arrives as this message, so it closes a tab just as a
    // single one does.
    case WM_MBUTTONDBLCLK: {
      TabStripModel::Hit hit = tabs.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      area_->CloseAt(hit.index);
      return 0;
    }
    case WM_LBUTTONUP: {
      TabStripModel::Hit hit = tabs.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The release must be on the mark that was pressed; a release on another tab's mark closes
      // nothing.
      if (hit.onClose && hit.index == area_->pressedClose_) area_->CloseAt(hit.index);
      area_->pressedClose_ = -1;
      return 0;
    }
    case WM_MBUTTONDOWN: {
      TabStripModel::Hit hit = tabs.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      area_->CloseAt(hit.index);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
