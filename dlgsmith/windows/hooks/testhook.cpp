// The test hook of the 64-bit test build: DLGSMITH_TEST_SCRIPT names a file
// of commands, one a line, that a thread timer plays after start-up, also
// while a modal dialog runs. They drive the main window as a person would
// (commands, keys, dialog fields and buttons, panel drags), answer message
// boxes, and write text dumps and screenshots.
//
//   open PATH | saveas PATH | command ID | key NAME | search TEXT | select LABEL
//   answer N (the next message box's answer: 1 OK, 2 Cancel, 6 Yes, 7 No)
//   boxes real|answered (unanswered boxes shown for real, answered by the next lines;
//     or, as at start, taking their first button)
//   dlg-rtf ID FILE (a rich-edit control of the dialog as RTF)
//   press-ctrl LETTER (Ctrl+LETTER through the system's input)
//   drop-files PATH[|PATH...] (files dropped on the main window)
//   hold-file PATH|release (a file held open without sharing, as another program would)
//   remove-file PATH (a file deleted behind the program's back, as in Explorer)
//   file-answer PATH|cancel (the next open or save dialog's answer; each dialog is logged)
//   dlg-text ID TEXT | dlg-check ID | dlg-combo TEXT | dlg-button ID | dlg-select ID TEXT
//   options-page KEY (the Preferences page with that template) | dlg-char ID TEXT
//   dlg-lvselect ID TEXT (list view row by its first column) | dlg-lvsort ID COLUMN
//   float PANEL | dock PANEL TARGET ZONE | hide PANEL | show PANEL | resize W H
//   grid-sample (fills the Properties panel with a sheet of every row kind)
//   grid-search TEXT | grid-click ROW [name|value|button|glyph] | grid-dblclick ROW [name|value]
//   grid-key UP|DOWN | grid-type TEXT (then Enter) | grid-escape TEXT
//   grid-divider X | grid-list N (chooses entry N of the open list) | grid-undo
//   dump-grid FILE
//   sample-editors (an editor for every kind that has none) | activate LABEL
//   tab-click N | tab-close N | tab-menu N CHOICE | area-button 0|1|2 [TICKS] | dump-tabs FILE
//   toolbar-click ID [arrow] | dump-toolbar FILE | toggle-panels | splitter-drag DELTA [escape]
//   image-handle (the selected bitmap as a screen bitmap, size into the log)
//   dump-dialog FILE (the modal dialog's title, controls and list rows) | status-dblclick
//   history-open undo|redo | history-pick ROW | dump-history FILE
//   dump-window FILE (enabled, active, tree shown and scrolled sideways, status and title)
//   dump-menus FILE (the main menu's items: id, owner-drawn, state, measured size, text)
//   menu-picture N FILE [SELECTED] (submenu N of the main menu drawn as shown)
//   dump-tree FILE | dump-layout FILE | dump-status FILE | dump-log FILE
//   screenshot FILE | wait MS | quit
//   and the verbs that act as a person does (userhook.cpp): menu, keys, type,
//   click, dblclick, rclick, drag, dump-toolbox, expect-shown
#include "dlgsmith/windows/hooks/testhook.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/windows/hooks/dialoghook.h"
#include "dlgsmith/windows/hooks/editorhook.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/propertyitem.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/windows/editorbase/imagehandles.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/shell/log.h"
#include "dlgsmith/shell/optionpages.h"
#include "dlgsmith/windows/kit/filedialog.h"
#include "dlgsmith/windows/kit/menupainter.h"
#include "dlgsmith/windows/kit/undolist.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/hooks/userhook.h"
#include "dlgsmith/windows/hooks/scrollhook.h"
#include "dlgsmith/windows/hooks/wheelhook.h"
#include "port/fs.h"
#include "port/port.h"
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"

namespace dlg {

namespace {

std::vector<std::string> g_lines;
size_t g_next = 0;
DWORD g_resumeAt = 0;
std::deque<int> g_answers;
std::vector<std::string> g_messages;
std::string g_hookLog;
// The last line asked to be tried again.
bool g_again = false;
// When the "open" line that is still loading started.
LARGE_INTEGER g_openStart{};

// "boxes real": message boxes without a queued answer are shown as the
// program shows them, and the next lines (screenshot, click dialog:ID) run
// inside the box's own loop, as a person answers it.
bool g_realBoxes = false;

class HookMessageSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    g_messages.push_back(port::ToUtf8(caption) + ": " + port::ToUtf8(text));
    if (!g_answers.empty()) {
      int answer = g_answers.front();
      g_answers.pop_front();
      return answer;
    }
    if (g_realBoxes) {
      // The box the program itself shows, with its owner.
      const int answer = ShowProgramMessageBox(text, caption, type);
      g_messages.push_back("answered " + std::to_string(answer));
      return answer;
    }
    // Unanswered boxes take their first button; Retry/Cancel takes Cancel,
    // as retrying the same failure would never end.
    unsigned buttons = type & 0xF;
    return buttons == kMbYesNo || buttons == kMbYesNoCancel ? kIdYes : buttons == kMbRetryCancel ? kIdCancel : kIdOk;
  }
};

std::u16string U(const std::string& s) { return port::FromUtf8(s); }
std::string Narrow(const wchar_t* s) { return port::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(s))); }
std::wstring Wide(const std::string& s) {
  std::u16string u = port::FromUtf8(s);
  return std::wstring(u.begin(), u.end());
}

void WriteFileText(const std::string& path, const std::string& text) { port::WriteWholeFile(U(path), text); }

// Answers for the open and save dialogs: a path, or empty for Cancel.
std::deque<std::string> g_fileAnswers;

bool AnswerFileDialog(const kit::FileDialogRequest& request, std::wstring& chosen) {
  // What the dialog would have shown: its kind, the filter it starts at, the
  // default extension and the initial name.
  const wchar_t* filter = request.filter;
  for (int i = 1; filter && *filter && i < request.filterIndex; ++i) filter += wcslen(filter) + 1, filter += wcslen(filter) + 1;
  g_hookLog += std::string("filedialog ") + (request.save ? "save" : "open") + " | " +
               (filter && *filter ? Narrow(filter) : std::string()) + " | " +
               (request.defaultExtension ? Narrow(request.defaultExtension) : std::string()) + " | " +
               Narrow(request.initialName.c_str()) + "\n";
  if (g_fileAnswers.empty()) return false;
  const std::string answer = g_fileAnswers.front();
  g_fileAnswers.pop_front();
  if (answer.empty()) return false;
  chosen = Wide(port::ToUtf8(port::FullPath(U(answer))));
  return true;
}

// The modal dialog over the main window, if one is up.
HWND ActiveDialog() {
  MainWindow* main = GetMainWindow();
  HWND popup = GetLastActivePopup(main->Handle());
  return popup != main->Handle() ? popup : nullptr;
}

// A control of the dialog by its id, also inside child dialogs (option
// pages): the visible one first.
HWND FindControl(HWND dialog, int id) {
  if (HWND direct = GetDlgItem(dialog, id)) return direct;
  struct Search {
    int id;
    HWND found, visible;
  } search{id, nullptr, nullptr};
  EnumChildWindows(dialog, [](HWND child, LPARAM data) -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    if (GetDlgCtrlID(child) != s->id) return TRUE;
    if (!s->found) s->found = child;
    if (IsWindowVisible(child)) {
      s->visible = child;
      return FALSE;
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.visible ? search.visible : search.found;
}

// A 24-bit bottom-up DIB as a .bmp file.
bool WriteBmpFile(const BITMAPINFOHEADER& header, const void* bits, const std::string& path) {
  const uint32_t stride = (static_cast<uint32_t>(header.biWidth) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(header.biHeight);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + imageSize;
  std::string out(reinterpret_cast<const char*>(&file), sizeof file);
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  out.append(static_cast<const char*>(bits), imageSize);
  return port::WriteWholeFile(U(path), out);
}

// The main menu's submenus as the painter measures them: one line per
// item, nested items indented.
void DumpMenu(HMENU menu, const std::string& indent, std::string& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_SUBMENU;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    std::wstring text;
    const bool record = kit::MenuRecordText(info.dwItemData, text);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = info.dwItemData;
    kit::MeasureMenuItem(measure);
    out += indent + std::to_string(info.wID) + ((info.fType & MFT_OWNERDRAW) && record ? " owner" : " plain") +
           ((info.fState & MFS_GRAYED) ? " grayed" : "") + ((info.fState & MFS_CHECKED) ? " checked" : "") + " " +
           std::to_string(measure.itemWidth) + "x" + std::to_string(measure.itemHeight) + " " +
           Narrow(text.c_str()) + "\n";
    if (info.hSubMenu) DumpMenu(info.hSubMenu, indent + "  ", out);
  }
}

// A submenu of the main menu drawn as the menu shows it, item under item,
// the item at position `selected` (-1: none) as under the mouse.
bool MenuPicture(HMENU menu, int selected, const std::string& path) {
  const int count = GetMenuItemCount(menu);
  std::vector<MEASUREITEMSTRUCT> sizes(static_cast<size_t>(count));
  int width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    sizes[i].CtlType = ODT_MENU;
    sizes[i].itemData = info.dwItemData;
    if (!kit::MeasureMenuItem(sizes[i])) return false;
    width = std::max(width, static_cast<int>(sizes[i].itemWidth) + 60);
    height += static_cast<int>(sizes[i].itemHeight);
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bmp{};
  bmp.bmiHeader.biSize = sizeof bmp.bmiHeader;
  bmp.bmiHeader.biWidth = width;
  bmp.bmiHeader.biHeight = height;
  bmp.bmiHeader.biPlanes = 1;
  bmp.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bmp, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  int top = 0;
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_DATA;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = info.wID;
    draw.itemData = info.dwItemData;
    draw.hDC = memory;
    draw.rcItem = RECT{0, top, width, top + static_cast<int>(sizes[i].itemHeight)};
    if (info.fState & MFS_GRAYED) draw.itemState |= ODS_GRAYED;
    if (info.fState & MFS_CHECKED) draw.itemState |= ODS_CHECKED;
    if (i == selected) draw.itemState |= ODS_SELECTED;
    kit::DrawMenuItem(draw);
    SelectClipRgn(memory, nullptr);
    top = draw.rcItem.bottom;
  }
  GdiFlush();
  SelectObject(memory, old);
  const bool written = WriteBmpFile(bmp.bmiHeader, bits, path);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

// A sheet of rows of every kind for the grid checks, with a target that
// logs what the grid asks of it and keeps the grid's undo steps.
struct SampleTarget : PropertyTarget {
  UndoRecorder recorder;
  std::string log;
  bool OnPropertyChanged(PropertyItem* item) override {
    log += "changed " + port::ToUtf8(item->name) + "\n";
    return true;
  }
  UndoRecorder* PropertyUndo() override { return &recorder; }
};

// Accepts digits-only identifiers as numbers, refuses texts with blanks.
uint32_t SampleTextHandler(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t serial) {
  if (std::u16string_view(text, static_cast<size_t>(length)).find(u' ') != std::u16string_view::npos) {
    FreePropertyText(text);
    return 0;
  }
  return OwnedStringHandler(item, text, length, target, serial);
}

intptr_t SampleCommand(PropertyItem* item, PropertyTarget* target) {
  static_cast<SampleTarget*>(target)->log += "command " + port::ToUtf8(item->name) + "\n";
  if (!item->Is(kItemButton)) return 0;
  item->SetText(NewPropertyText(u"MS Shell Dlg, 9"));
  return 1;
}

ChoiceValue g_menus[] = {ChoiceValue(0), ChoiceValue(u"IDR_MAIN"), ChoiceValue(u"IDR_EDIT"), ChoiceValue(u"IDR_VIEW")};

uint32_t SampleFiller(void* list, PropertyItem*, PropertyTarget*) {
  for (ChoiceValue& v : g_menus)
    SendMessageW(static_cast<HWND>(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<PropertyValue*>(&v)));
  return static_cast<uint32_t>(std::size(g_menus)) | (120u << 16);
}

struct SampleSheet {
  SampleTarget target;
  std::deque<PropertyItem> items;
  ChoiceTable align{3, kAlignTexts, -1};
  static constexpr int32_t kAlignTexts[3] = {0, 1, 2};  // "Left", "Right", "Close"
  PropertyItem& Row(const char16_t* name, uint32_t kind, const char16_t* value = nullptr) {
    PropertyItem& item = items.emplace_back();
    if (kind & kItemCategory) {
      InitCategoryItem(item, name);
      item.kind |= kind;
      return item;
    }
    InitStringPropertyItem(item, name, u"Help text of the row.");
    item.kind = kind | kItemOwnsValue;
    item.handler.change = SampleTextHandler;
    if (value) item.SetText(NewPropertyText(value));
    return item;
  }
  void Fill(kit::PropertyGrid& grid) {
    grid.BeginUpdate();
    for (PropertyItem* item : Build()) grid.AddItem(item);
    grid.EndUpdate();
  }
  std::vector<PropertyItem*> Build() {
    if (!items.empty()) {
      std::vector<PropertyItem*> all;
      for (PropertyItem& i : items) all.push_back(&i);
      return all;
    }
    Row(u"General", kItemCategory);
    Row(u"Caption", kItemText, u"About");
    Row(u"ID", kItemText, u"IDD_ABOUT");
    Row(u"Class", kItemText | kItemReadOnly, u"#32770");
    PropertyItem& align = Row(u"Align", kItemChoice);
    align.kind = kItemChoice;
    align.handler.choices = &this->align;
    align.SetChoice(2);
    PropertyItem& menu = Row(u"Menu", kItemObjectList);
    menu.kind = kItemObjectList;
    menu.filler = SampleFiller;
    menu.SetObject(&g_menus[1]);
    PropertyItem& font = Row(u"Font", kItemButton, u"Tahoma, 8");
    font.handler.command = SampleCommand;
    Row(u"Position", kItemCategory);
    Row(u"X", kItemNumber, u"10");
    Row(u"Y", kItemNumber, u"20");
    Row(u"Width", kItemNumber, u"180");
    Row(u"Height", kItemNumber, u"90");
    PropertyItem& more = Row(u"Styles", kItemCategory);
    more.kind &= ~kItemExpanded;
    Row(u"Border", kItemText, u"Dialog frame");
    Row(u"System menu", kItemText, u"True");
    Row(u"Actions", kItemCategory | kItemLink);
    PropertyItem& link = Row(u"Edit the script", kItemLink);
    link.kind = kItemLink;
    link.handler.command = SampleCommand;
    std::vector<PropertyItem*> all;
    for (PropertyItem& i : items) all.push_back(&i);
    return all;
  }
};
SampleSheet* g_sheet = nullptr;

// A plain editor for kinds without one: a window that shows the resource's
// title, and two rows in the grid, the second of which marks it modified.
class SampleEditor : public ResourceWindow {
 public:
  explicit SampleEditor(Resource& resource) : ResourceWindow(resource) {
    InitCategoryItem(category_, u"Resource");
    InitStringPropertyItem(name_, u"Name", u"The resource's identifier.");
    name_.kind |= kItemReadOnly;
    name_.SetText(NewPropertyText(GetTitle()));
    InitStringPropertyItem(note_, u"Note", u"A text kept by the editor.");
    note_.handler.change = [](PropertyItem* item, char16_t* text, int32_t, PropertyTarget* target, int32_t) -> uint32_t {
      item->SetText(text);
      static_cast<SampleEditor*>(target)->SetModified(true);
      return kPropAccepted;
    };
  }
  bool CreateEditorWindow(HWND parent) override {
    return Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent);
  }
  void ShowProperties() override {
    kit::PropertyGrid* grid = Grid();
    if (!grid) return;
    grid->BeginUpdate();
    grid->AddItem(&category_);
    grid->AddItem(&name_);
    grid->AddItem(&note_);
    grid->EndUpdate();
    // The selector lists the resource itself.
    if (EditorHost* host = GetEditorHost()) {
      host->ClearSelector();
      host->AddSelectorObject(&GetResource());
      host->SelectSelectorObject(&GetResource());
    }
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      std::u16string title = GetTitle();
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(title.c_str()), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    return ResourceWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  PropertyItem category_, name_, note_;
};

kit::PropertyGrid& Grid() { return GetMainWindow()->Properties()->Grid(); }

// Client coordinates of a part of a shown row; false when it is not on screen.
bool GridPoint(const std::string& rowName, const std::string& part, POINT& at) {
  const PropertyRows& rows = Grid().Rows();
  const auto& shown = rows.ShownRows();
  int row = -1;
  for (int i = 0; i < rows.ShownCount() && row < 0; ++i)
    if (port::ToUtf8(shown[static_cast<size_t>(i)]->name) == rowName) row = i;
  if (row < 0) return false;
  RECT client;
  GetClientRect(Grid().Handle(), &client);
  // A row scrolled out of the panel, or cut off at its bottom so that the
  // place to click is hidden, is scrolled into it first, line by line, as a
  // person does with the scroll bar.
  for (int n = 0; n <= rows.ShownCount(); ++n) {
    const int top = row >= rows.TopRow() ? rows.RowTop(row - rows.TopRow()) : 0;
    const bool below = row >= rows.TopRow() + rows.RowSlots() || top + 12 > client.bottom;
    const int was = rows.TopRow();
    if (row < rows.TopRow())
      SendMessageW(Grid().Handle(), WM_VSCROLL, SB_LINEUP, 0);
    else if (below)
      SendMessageW(Grid().Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    else
      break;
    if (rows.TopRow() == was) break;  // at the end: as far as it goes
  }
  if (row < rows.TopRow() || row >= rows.TopRow() + rows.RowSlots()) return false;
  const int top = rows.RowTop(row - rows.TopRow());
  at.y = top + 8;
  if (part == "glyph") at.x = 7, at.y = top + 6;
  else if (part == "button") at.x = client.right - 4;
  else if (part == "value") at.x = rows.Divider() + 20;
  else at.x = 30;
  return true;
}

DropZone ParseZone(const std::string& z) {
  if (z == "left") return kZoneLeft;
  if (z == "top") return kZoneTop;
  if (z == "right") return kZoneRight;
  if (z == "bottom") return kZoneBottom;
  return kZoneNone;
}

UINT KeyCode(const std::string& name) {
  if (name == "F2") return VK_F2;
  if (name == "DELETE") return VK_DELETE;
  if (name == "RETURN") return VK_RETURN;
  if (name == "ESCAPE") return VK_ESCAPE;
  if (name.size() == 1) return static_cast<UINT>(name[0]);
  return 0;
}

void RunGridLine(const std::string& command, const std::string& rest) {
  kit::PropertyGrid& grid = Grid();
  HWND g = grid.Handle();
  std::istringstream args(rest);
  if (command == "grid-sample") {
    if (!g_sheet) g_sheet = new SampleSheet;
    GetMainWindow()->Properties()->SetTarget(&g_sheet->target);
    g_sheet->Fill(grid);
  } else if (command == "grid-search") {
    GetMainWindow()->Properties()->SetSearchText(Wide(rest));
  } else if (command == "grid-click" || command == "grid-dblclick") {
    std::string name = rest, part = "name";
    const size_t space = rest.rfind(' ');
    if (space != std::string::npos) {
      const std::string last = rest.substr(space + 1);
      if (last == "name" || last == "value" || last == "button" || last == "glyph") name = rest.substr(0, space), part = last;
    }
    POINT at{};
    if (!GridPoint(name, part, at)) {
      g_hookLog += "no such row\n";
      return;
    }
    const LPARAM p = MAKELPARAM(at.x, at.y);
    SendMessageW(g, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageW(g, WM_LBUTTONUP, 0, p);
    if (command == "grid-dblclick") {
      SendMessageW(g, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
      SendMessageW(g, WM_LBUTTONUP, 0, p);
    }
  } else if (command == "grid-key") {
    SendMessageW(g, WM_KEYDOWN, rest == "UP" ? VK_UP : VK_DOWN, 0);
  } else if (command == "grid-type" || command == "grid-escape") {
    HWND edit = grid.EditHandle();
    if (!edit) {
      g_hookLog += "no edit\n";
      return;
    }
    SetFocus(edit);
    SetWindowTextW(edit, Wide(rest).c_str());
    SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    SendMessageW(edit, WM_CHAR, command == "grid-type" ? VK_RETURN : VK_ESCAPE, 0);
  } else if (command == "grid-divider") {
    int x = 0;
    args >> x;
    const int y = 5;
    SendMessageW(g, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grid.Rows().Divider(), y));
    SendMessageW(g, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(g, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  } else if (command == "grid-list") {
    HWND list = grid.DropDownList();
    if (!list) {
      g_hookLog += "no list\n";
      return;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::stoi(rest)), 0);
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  } else if (command == "grid-undo") {
    if (g_sheet) g_sheet->target.recorder.History().Undo(g_sheet->target, 1);
    grid.Relayout(false);
  } else if (command == "dump-grid") {
    std::string text = grid.Dump();
    std::istringstream selector(GetMainWindow()->Properties()->DumpSelector());
    for (std::string line; std::getline(selector, line);) text += "selector " + line + "\n";
    if (g_sheet) {
      for (const std::u16string& n : g_sheet->target.recorder.History().GetNames(true)) text += "undo " + port::ToUtf8(n) + "\n";
      text += g_sheet->target.log;
    }
    WriteFileText(rest, text);
  } else {
    g_hookLog += "unknown command\n";
  }
}

void DoOpen(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  if (!main->OpenFile(port::FullPath(U(rest)))) {
    g_hookLog += "open failed\n";
    g_openStart.QuadPart = 0;
  }
}

void DoSaveas(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  if (!main->SaveAs(port::FullPath(U(rest)))) g_hookLog += "save failed\n";
}

void DoCommand(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  SendMessageW(main->Handle(), WM_COMMAND, std::stoi(rest), 0);
}

void DoKey(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  HWND focus = main->Tree()->Tree();
  if (HWND dialog = ActiveDialog()) focus = GetFocus() ? GetFocus() : dialog;
  SendMessageW(focus, WM_KEYDOWN, KeyCode(rest), 0);
}

void DoSearch(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  main->Tree()->SetSearchText(Wide(rest));
}

void DoSelect(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  if (!main->Tree()->SelectByLabel(Wide(rest))) g_hookLog += "no such item\n";
}

void DoDlgRtf(const std::string&, const std::string& rest) {
  std::istringstream args(rest);
  // A rich-edit control's text as RTF (its colours and fonts).
  int id = 0;
  std::string file;
  args >> id >> file;
  HWND dialog = ActiveDialog();
  HWND control = dialog ? FindControl(dialog, id) : nullptr;
  std::string rtf;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&rtf);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* done) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    *done = count;
    return 0;
  };
  if (control) SendMessageW(control, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  if (rtf.empty()) g_hookLog += "no rtf\n";
  WriteFileText(file, rtf);
}

void DoPressCtrl(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  // Ctrl with a letter, typed into the foreground window through the
  // system's input (so that the message loop's accelerators see it).
  SetForegroundWindow(main->Handle());
  INPUT keys[4]{};
  const WORD letter = static_cast<WORD>(rest.empty() ? 0 : rest[0]);
  const WORD codes[4] = {VK_CONTROL, letter, letter, VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, keys, sizeof(INPUT));
}

void DoDropFiles(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  // Files dropped on the main window, as the shell drops them.
  std::vector<std::wstring> names;
  for (size_t at = 0; at <= rest.size();) {
    size_t bar = rest.find('|', at);
    if (bar == std::string::npos) bar = rest.size();
    if (bar > at) names.push_back(Wide(port::ToUtf8(port::FullPath(U(rest.substr(at, bar - at))))));
    at = bar + 1;
  }
  size_t units = 1;
  for (const std::wstring& n : names) units += n.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES));
  for (const std::wstring& n : names) {
    n.copy(text, n.size());
    text += n.size() + 1;
  }
  GlobalUnlock(memory);
  SendMessageW(main->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void DoFileAnswer(const std::string&, const std::string& rest) {
  g_fileAnswers.push_back(rest == "cancel" ? std::string() : rest);
}

void DoAnswer(const std::string&, const std::string& rest) {
  g_answers.push_back(std::stoi(rest));
}

// Files held open without sharing, as another program holding them would.
std::vector<HANDLE> g_heldFiles;

void DoHoldFile(const std::string&, const std::string& rest) {
  if (rest == "release") {
    for (HANDLE h : g_heldFiles) CloseHandle(h);
    g_heldFiles.clear();
    return;
  }
  HANDLE h = CreateFileW(Wide(rest).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) g_hookLog += "FAIL hold-file: cannot open " + rest + "\n";
  else g_heldFiles.push_back(h);
}

void DoRemoveFile(const std::string&, const std::string& rest) {
  if (!DeleteFileW(Wide(rest).c_str())) g_hookLog += "FAIL remove-file: cannot delete " + rest + "\n";
}

void DoBoxes(const std::string&, const std::string& rest) {
  if (rest == "real") g_realBoxes = true;
  else if (rest == "answered") g_realBoxes = false;
  else g_hookLog += "boxes real|answered\n";
}

// "ID TEXT": a control's id, then the rest of the line after one blank.
std::pair<int, std::string> ReadIdAndText(const std::string& rest) {
  std::istringstream args(rest);
  int id = 0;
  args >> id;
  std::string text;
  std::getline(args, text);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return {id, text};
}

void DoDlgText(const std::string& command, const std::string& rest) {
  HWND dialog = ActiveDialog();
  const auto [id, text] = ReadIdAndText(rest);
  if (!dialog) {
    g_hookLog += "no dialog\n";
  } else if (command == "dlg-text") {
    HWND control = FindControl(dialog, id);
    SetFocus(control);
    SetWindowTextW(control, Wide(text).c_str());
  } else if (command == "dlg-check") {
    SendMessageW(FindControl(dialog, id), BM_CLICK, 0, 0);
  } else {
    HWND control = FindControl(dialog, id);
    SendMessageW(control ? GetParent(control) : dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  }
}

void DoDlgChar(const std::string&, const std::string& rest) {
  // Typed characters, one WM_CHAR each, into a control of the dialog.
  HWND dialog = ActiveDialog();
  const auto [id, text] = ReadIdAndText(rest);
  HWND control = dialog ? FindControl(dialog, id) : nullptr;
  if (!control) {
    g_hookLog += "no control\n";
    return;
  }
  SetFocus(control);
  for (wchar_t c : Wide(text)) SendMessageW(control, WM_CHAR, c, 1);
}

void DoDlgLvselect(const std::string& command, const std::string& rest) {
  // A list view's row by its first column's text, or a click on a column
  // header.
  HWND dialog = ActiveDialog();
  const auto [id, text] = ReadIdAndText(rest);
  HWND list = dialog ? FindControl(dialog, id) : nullptr;
  if (!list) {
    g_hookLog += "no control\n";
    return;
  }
  if (command == "dlg-lvsort") {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(id);
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = std::stoi(text);
    SendMessageW(GetParent(list), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&click));
    return;
  }
  std::wstring wide = Wide(text);
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = wide.c_str();
  const int row = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  if (row < 0) {
    g_hookLog += "no such row\n";
    return;
  }
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void DoDlgSelect(const std::string&, const std::string& rest) {
  // A drop-down list by id: the entry with that text, as a person picks it.
  HWND dialog = ActiveDialog();
  const auto [id, text] = ReadIdAndText(rest);
  HWND combo = dialog ? FindControl(dialog, id) : nullptr;
  if (!combo || SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(Wide(text).c_str())) == CB_ERR) {
    g_hookLog += "no such entry\n";
  } else {
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
}

void DoOptionsPage(const std::string&, const std::string& rest) {
  HWND dialog = ActiveDialog();
  HWND tree = dialog ? GetDlgItem(dialog, 1027) : nullptr;
  const int index = GetOptionsPages().IndexForKey(std::stoi(rest));
  bool found = false;
  std::vector<HTREEITEM> todo;
  if (tree) todo.push_back(TreeView_GetRoot(tree));
  while (!todo.empty() && !found) {
    HTREEITEM item = todo.back();
    todo.pop_back();
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      TVITEMW tv{};
      tv.mask = TVIF_PARAM;
      tv.hItem = item;
      TreeView_GetItem(tree, &tv);
      if (tv.lParam == index) {
        TreeView_SelectItem(tree, item);
        found = true;
        break;
      }
      if (HTREEITEM child = TreeView_GetChild(tree, item)) todo.push_back(child);
    }
  }
  if (!found) g_hookLog += "no such page\n";
}

void DoDlgCombo(const std::string&, const std::string& rest) {
  HWND dialog = ActiveDialog();
  if (dialog) {
    HWND combo = nullptr;
    EnumChildWindows(dialog, [](HWND child, LPARAM out) -> BOOL {
      wchar_t name[32];
      GetClassNameW(child, name, 32);
      if (lstrcmpiW(name, L"ComboBox") != 0) return TRUE;
      *reinterpret_cast<HWND*>(out) = child;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&combo));
    if (!combo || SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(Wide(rest).c_str())) == CB_ERR)
      g_hookLog += "no such entry\n";
  }
}

void DoFloat(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  main->FloatPanel(std::stoi(rest), nullptr);
}

void DoDock(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  int32_t panel = 0, target = 0;
  std::string zone;
  args >> panel >> target >> zone;
  if (!main->DockPanelAt(panel, target, ParseZone(zone))) g_hookLog += "dock failed\n";
}

void DoHide(const std::string& command, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  main->ShowPanel(std::stoi(rest), command == "show");
}

void DoResize(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  int w = 0, h = 0;
  args >> w >> h;
  SetWindowPos(main->Handle(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

void DoSampleEditors(const std::string&, const std::string&) {
  for (int kind = 0; kind <= kKindUser; ++kind) {
    if (!HasResourceEditor(kind))
      RegisterResourceEditor(kind, [](Resource& r) { return std::make_unique<SampleEditor>(r); });
  }
}

void DoActivate(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  if (!main->Tree()->SelectByLabel(Wide(rest))) g_hookLog += "no such item\n";
  else if (!main->ActivateResource(main->Tree()->SelectedResource())) g_hookLog += "no editor\n";
}

void DoDumpWindow(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  // The main window's state after a load: enabled, active, the tree shown.
  std::string out = std::string("enabled ") + (IsWindowEnabled(main->Handle()) ? "yes" : "no") + "\n";
  out += std::string("active ") + (GetActiveWindow() == main->Handle() ? "yes" : "no") + "\n";
  out += std::string("tree ") + (IsWindowVisible(main->Tree()->Tree()) ? "shown" : "hidden") + "\n";
  // How far the tree is scrolled sideways (0: its labels show from their start).
  SCROLLINFO sideways{sizeof sideways, SIF_POS};
  if (!GetScrollInfo(main->Tree()->Tree(), SB_HORZ, &sideways)) sideways.nPos = 0;
  out += "tree-scroll " + std::to_string(sideways.nPos) + "\n";
  out += main->DumpStatus();
  WriteFileText(rest, out);
}

void DoDumpMenus(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::string out;
  HMENU bar = GetMenu(main->Handle());
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(bar, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    out += "bar " + Narrow(text) + "\n";
    if (HMENU sub = GetSubMenu(bar, i)) DumpMenu(sub, "  ", out);
  }
  WriteFileText(rest, out);
}

void DoMenuPicture(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  int index = 0, selected = -1;
  std::string file;
  args >> index >> file >> selected;
  HMENU sub = GetSubMenu(GetMenu(main->Handle()), index);
  if (!sub || !MenuPicture(sub, selected, file)) g_hookLog += "no menu picture\n";
}

void DoTabClick(const std::string& command, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  main->Area()->ClickTab(std::stoi(rest), command == "tab-close");
}

void DoTabMenu(const std::string& command, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  // The tab menu's items, and the choice of one of them (by command).
  int index = 0, choice = 0;
  args >> index >> choice;
  HMENU menu = main->Area()->BuildTabMenu(index);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    g_hookLog += "menu " + std::to_string(GetMenuItemID(menu, i)) + " " + Narrow(text) + "\n";
  }
  DestroyMenu(menu);
  main->Area()->RunTabCommand(index, choice);
}

void DoSplitterDrag(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  // The first splitter bar of the main window dragged along its split
  // by DELTA pixels, released or cancelled with Escape.
  int delta = 0;
  std::string how;
  args >> delta >> how;
  HWND bar = nullptr;
  for (HWND child = GetWindow(main->Handle(), GW_CHILD); child && !bar; child = GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<kit::SplitterBar*>(kit::Window::FromHandle(child)) && IsWindowVisible(child)) bar = child;
  if (!bar) {
    g_hookLog += "no splitter\n";
    return;
  }
  RECT r;
  GetClientRect(bar, &r);
  const bool stacked = r.right > r.bottom;  // a bar between nodes above each other
  const LPARAM from = MAKELPARAM(1, 1);
  const LPARAM to = stacked ? MAKELPARAM(1, 1 + delta) : MAKELPARAM(1 + delta, 1);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, from);
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, to);
  if (how == "escape") SendMessageW(bar, WM_KEYDOWN, VK_ESCAPE, 0);
  else SendMessageW(bar, WM_LBUTTONUP, 0, to);
}

void DoImageHandle(const std::string&, const std::string&) {
  MainWindow* main = GetMainWindow();
  // The selected bitmap resource's picture as a screen bitmap: its size
  // and depth as the system reports them.
  auto* bitmap = dynamic_cast<BitmapResource*>(main->Tree()->SelectedResource());
  DibImage image;
  if (!bitmap || !image.Load(bitmap->ReadDib(), 0)) {
    g_hookLog += "no bitmap\n";
    return;
  }
  HBITMAP handle = CreateScreenBitmap(image);
  BITMAP facts{};
  if (handle && GetObjectW(handle, sizeof facts, &facts))
    g_hookLog += "bitmap handle " + std::to_string(facts.bmWidth) + "x" + std::to_string(facts.bmHeight) + "\n";
  else
    g_hookLog += "bitmap handle failed\n";
  if (handle) DeleteObject(handle);
}

void DoTogglePanels(const std::string&, const std::string&) {
  MainWindow* main = GetMainWindow();
  main->TogglePanelsHidden();
}

void DoToolbarClick(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  int id = 0;
  std::string part;
  args >> id >> part;
  main->MainToolbar()->ClickItem(id, part == "arrow");
}

void DoDumpToolbar(const std::string& command, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::string text;
  for (const ToolStripModel::Item& item : main->MainToolbar()->Model().Items()) {
    if (item.kind == ToolStripModel::kSeparator) {
      text += "separator\n";
      continue;
    }
    text += "item " + std::to_string(item.command) + " " + port::ToUtf8(item.tooltip) +
            (item.enabled ? " enabled" : " disabled") + "\n";
  }
  WriteFileText(rest, text);
}

void DoAreaButton(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::istringstream args(rest);
  int button = 0, ticks = 1;
  args >> button >> ticks;
  main->Area()->PressButton(button, ticks);
}

void DoHistoryOpen(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  RECT m;
  GetWindowRect(main->Handle(), &m);
  if (ResourceWindow* editor = ActiveEditor()) editor->ShowHistoryList(m.left + 300, m.top + 60, rest != "redo");
  else g_hookLog += "no editor\n";
}

void DoHistoryPick(const std::string&, const std::string& rest) {
  HWND list = kit::UndoListPopup::List();
  if (!list) {
    g_hookLog += "no list\n";
    return;
  }
  const LPARAM at = MAKELPARAM(5, std::stoi(rest) * kit::UndoListPopup::kRowHeight + 3);
  SendMessageW(list, WM_MOUSEMOVE, 0, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
}

void DoDumpHistory(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::string text;
  if (HWND list = kit::UndoListPopup::List()) {
    RECT r, m;
    GetWindowRect(GetParent(list), &r);
    GetWindowRect(main->Handle(), &m);
    text += "popup " + std::to_string(r.left - m.left) + " " + std::to_string(r.top - m.top) + " " +
            std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) +
            (IsWindowVisible(GetParent(list)) ? " visible\n" : " hidden\n");
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t name[256] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      text += (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? "* " : "  ") + Narrow(name) + "\n";
    }
  } else {
    text = "no list\n";
  }
  WriteFileText(rest, text);
}

void DoDumpDialog(const std::string&, const std::string& rest) {
  HWND dialog = ActiveDialog();
  std::string text;
  if (dialog) {
    wchar_t buffer[512];
    GetWindowTextW(dialog, buffer, 512);
    text += "title " + Narrow(buffer) + "\n";
    std::vector<HWND> children;
    EnumChildWindows(dialog, [](HWND child, LPARAM out) -> BOOL {
      reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
      return TRUE;
    }, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
      wchar_t cls[64];
      GetClassNameW(child, cls, 64);
      GetWindowTextW(child, buffer, 512);
      text += "control " + std::to_string(GetDlgCtrlID(child)) + " " + Narrow(cls) + " \"" + Narrow(buffer) + "\"";
      if (SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED && lstrcmpiW(cls, L"Button") == 0) text += " checked";
      text += "\n";
      if (lstrcmpiW(cls, L"ListBox") == 0) {
        const int rows = static_cast<int>(SendMessageW(child, LB_GETCOUNT, 0, 0));
        for (int r = 0; r < rows && SendMessageW(child, LB_GETTEXTLEN, static_cast<WPARAM>(r), 0) < 500; ++r) {
          SendMessageW(child, LB_GETTEXT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(buffer));
          text += "item " + Narrow(buffer) + "\n";
        }
      }
      if (lstrcmpiW(cls, L"SysListView32") == 0) {
        const int rows = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < rows; ++r) {
          text += "row";
          for (int c = 0; c < 3; ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = buffer;
            item.cchTextMax = 512;
            SendMessageW(child, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            text += " | " + Narrow(buffer);
          }
          text += "\n";
        }
      }
    }
  } else {
    text = "no dialog\n";
  }
  WriteFileText(rest, text);
}

void DoStatusDblclick(const std::string&, const std::string&) {
  MainWindow* main = GetMainWindow();
  RECT pane = main->Status()->EncodingPane();
  const LPARAM at = MAKELPARAM((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2);
  SendMessageW(main->Status()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(main->Status()->Handle(), WM_LBUTTONUP, 0, at);
  SendMessageW(main->Status()->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(main->Status()->Handle(), WM_LBUTTONUP, 0, at);
}

void DoDumpTabs(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  std::string text = main->Area()->Dump();
  if (ResourceWindow* editor = ActiveEditor()) text += "active " + port::ToUtf8(editor->GetTitle()) + "\n";
  WriteFileText(rest, text);
}

void DoDumpTree(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  WriteFileText(rest, main->Tree()->DumpTree());
}

void DoDumpLayout(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  WriteFileText(rest, main->DumpLayout());
}

void DoDumpStatus(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  WriteFileText(rest, main->DumpStatus());
}

void DoDumpLog(const std::string&, const std::string& rest) {
  std::string text;
  for (const LogRecord& r : GetShellLog().Entries())
    text += "log " + std::to_string(r.level) + " " + port::ToUtf8(r.text) + "\n";
  for (const std::string& m : g_messages) text += "message " + m + "\n";
  text += g_hookLog;
  WriteFileText(rest, text);
}

void DoScreenshot(const std::string&, const std::string& rest) {
  MainWindow* main = GetMainWindow();
  HWND dialog = ActiveDialog();
  RedrawWindow(main->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Pop-ups (drop-down lists) paint before the picture is taken too.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
    if (IsWindowVisible(w)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
  }, 0);
  testhook::Screenshot(dialog ? dialog : main->Handle(), Wide(rest));
}

void DoWait(const std::string&, const std::string& rest) {
  g_resumeAt = GetTickCount() + static_cast<DWORD>(std::stoi(rest));
}

void DoQuit(const std::string&, const std::string&) {
  MainWindow* main = GetMainWindow();
  PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
}

// Each verb's row: the verb's name and its handler, which gets the verb and
// the rest of the line after one space.
using Handler = void (*)(const std::string& command, const std::string& rest);
struct Row {
  const char* name;
  Handler run;
};
const Row kRows[] = {
    {"open", DoOpen},
    {"saveas", DoSaveas},
    {"command", DoCommand},
    {"key", DoKey},
    {"search", DoSearch},
    {"select", DoSelect},
    {"dlg-rtf", DoDlgRtf},
    {"press-ctrl", DoPressCtrl},
    {"drop-files", DoDropFiles},
    {"file-answer", DoFileAnswer},
    {"answer", DoAnswer},
    {"boxes", DoBoxes},
    {"hold-file", DoHoldFile},
    {"remove-file", DoRemoveFile},
    {"dlg-text", DoDlgText},
    {"dlg-check", DoDlgText},
    {"dlg-button", DoDlgText},
    {"dlg-char", DoDlgChar},
    {"dlg-lvselect", DoDlgLvselect},
    {"dlg-lvsort", DoDlgLvselect},
    {"dlg-select", DoDlgSelect},
    {"options-page", DoOptionsPage},
    {"dlg-combo", DoDlgCombo},
    {"float", DoFloat},
    {"dock", DoDock},
    {"hide", DoHide},
    {"show", DoHide},
    {"resize", DoResize},
    {"sample-editors", DoSampleEditors},
    {"activate", DoActivate},
    {"dump-window", DoDumpWindow},
    {"dump-menus", DoDumpMenus},
    {"menu-picture", DoMenuPicture},
    {"tab-click", DoTabClick},
    {"tab-close", DoTabClick},
    {"tab-menu", DoTabMenu},
    {"splitter-drag", DoSplitterDrag},
    {"image-handle", DoImageHandle},
    {"toggle-panels", DoTogglePanels},
    {"toolbar-click", DoToolbarClick},
    {"dump-toolbar", DoDumpToolbar},
    {"area-button", DoAreaButton},
    {"history-open", DoHistoryOpen},
    {"history-pick", DoHistoryPick},
    {"dump-history", DoDumpHistory},
    {"dump-dialog", DoDumpDialog},
    {"status-dblclick", DoStatusDblclick},
    {"dump-tabs", DoDumpTabs},
    {"dump-tree", DoDumpTree},
    {"dump-layout", DoDumpLayout},
    {"dump-status", DoDumpStatus},
    {"dump-log", DoDumpLog},
    {"screenshot", DoScreenshot},
    {"wait", DoWait},
    {"quit", DoQuit},
    {"grid-sample", RunGridLine},
    {"grid-search", RunGridLine},
    {"grid-click", RunGridLine},
    {"grid-dblclick", RunGridLine},
    {"grid-key", RunGridLine},
    {"grid-type", RunGridLine},
    {"grid-escape", RunGridLine},
    {"grid-divider", RunGridLine},
    {"grid-list", RunGridLine},
    {"grid-undo", RunGridLine},
    {"dump-grid", RunGridLine},
};

const testhook::VerbTable& Verbs() {
  static testhook::VerbTable t = [] {
    testhook::VerbTable v;
    AddUserHookVerbs(v, g_hookLog, g_again);
    for (const Row& row : kRows) {
      const std::string name = row.name;
      const Handler run = row.run;
      AddHookVerb(v, name, [name, run](const std::string& rest) { run(name, rest); });
    }
    AddAddHookVerbs(v, g_hookLog);
    AddTabHookVerbs(v, g_hookLog);
    AddWheelHookVerbs(v, g_hookLog);
    AddScrollHookVerbs(v, g_hookLog);
    return v;
  }();
  return t;
}

void RunLine(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  if (!g_again) g_hookLog += "> " + line + "\n";
  if (command.empty() || command[0] == '#') return;
  // The dialog editor's canvas and form verbs go by their prefixes; it also
  // steps aside on "sample-editors" before the shell's own row runs.
  if (RunDialogEditorHookLine(command, rest, g_hookLog)) return;
  testhook::Args args;
  args.raw = port::FromUtf8(rest);
  if (const testhook::Verb* verb = Verbs().Find(port::FromUtf8(command))) {
    verb->run(args);
  } else if (!RunEditorHookVerb(command, rest, g_hookLog)) {
    g_hookLog += "unknown command\n";
  }
}

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  if (!GetMainWindow() || (g_next >= g_lines.size() && !g_openStart.QuadPart)) return;
  if (g_resumeAt && static_cast<int32_t>(GetTickCount() - g_resumeAt) < 0) return;
  g_resumeAt = 0;
  // The index moves first: a step that opens a modal dialog runs the next
  // steps from inside the dialog's own message loop.
  if (g_next == 0) {
    // Start-up to the first idle moment: from the process's creation.
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    g_hookLog += "startup " + std::to_string((ticks(now) - ticks(created)) / 10000) + " ms\n";
  }
  // A load runs on its own thread: the next line waits for its end.
  if (GetMainWindow()->Loading()) return;
  if (g_openStart.QuadPart) {
    LARGE_INTEGER frequency, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&end);
    if (!GetDocument().open) g_hookLog += "open failed\n";
    char text[96];
    std::snprintf(text, sizeof text, "open %.1f ms, tree fill %.1f ms\n",
                  1000.0 * static_cast<double>(end.QuadPart - g_openStart.QuadPart) / static_cast<double>(frequency.QuadPart),
                  GetMainWindow()->LastTreeFillMs());
    g_hookLog += text;
    g_openStart.QuadPart = 0;
  }
  if (g_next >= g_lines.size()) return;
  // The last step's input and posted messages are taken first, so that the
  // next step finds the state it left however slow a loaded machine is (the
  // limits are for a program that has stopped taking them; a window may post
  // to itself again and again).
  static DWORD settleSince = 0;
  if (const DWORD pending = HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE))) {
    if (!settleSince) settleSince = GetTickCount() | 1;
    if (GetTickCount() - settleSince < ((pending & QS_INPUT) ? 20000u : 5000u)) return;
  }
  settleSince = 0;
  std::string line = g_lines[g_next++];
  if (line.rfind("open ", 0) == 0) QueryPerformanceCounter(&g_openStart);
  RunLine(line);
  if (g_again) {
    --g_next;
    g_resumeAt = GetTickCount() + 50;
  }
}

}  // namespace

void AddHookVerb(testhook::VerbTable& table, const std::string& name, std::function<void(const std::string& rest)> run) {
  table.Add(port::FromUtf8(name), u"any", [run = std::move(run)](const testhook::Args& a) { run(port::ToUtf8(a.raw)); });
}

bool HookGridPoint(const std::string& rowName, POINT& screen) {
  if (!GridPoint(rowName, "value", screen)) return false;
  ClientToScreen(Grid().Handle(), &screen);
  return true;
}

bool HookGridButtonPoint(const std::string& rowName, POINT& screen) {
  if (!GridPoint(rowName, "button", screen)) return false;
  ClientToScreen(Grid().Handle(), &screen);
  return true;
}

HWND HookDialogControl(int id) {
  HWND dialog = ActiveDialog();
  return dialog ? FindControl(dialog, id) : nullptr;
}

bool LoadTestHook() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"DLGSMITH_TEST_SCRIPT", path, MAX_PATH);
  if (!length) return true;
  if (length >= MAX_PATH) {
    ReportTestHookExit(1, u"DLGSMITH_TEST_SCRIPT is longer than MAX_PATH");
    return false;
  }
  std::string text;
  std::u16string p(reinterpret_cast<const char16_t*>(path));
  if (!port::ReadWholeFile(p, text)) {
    ReportTestHookExit(1, u"cannot read the script " + p);
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    g_lines.push_back(line);
  }
  // An exception nothing caught ends the program: say which and where.
  std::set_terminate([] {
    std::string what = "an uncaught C++ exception";
    if (std::exception_ptr current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        what += std::string(": ") + e.what();
      } catch (...) {
      }
    }
    if (g_next > 0 && g_next <= g_lines.size()) what += " at script line " + std::to_string(g_next) + " (" + g_lines[g_next - 1] + ")";
    ReportTestHookExit(3, port::FromUtf8(what));
    std::abort();
  });
  return true;
}

void StartTestHook() {
  if (g_lines.empty()) return;
  // In place of the main window's message boxes.
  static HookMessageSink sink;
  SetMessageSink(&sink);
  kit::SetFileDialogAnswerer(AnswerFileDialog);
  SetTimer(nullptr, 0, 40, Step);
}

void ReportTestHookExit(int code, std::u16string_view why) {
  PrintToStandardError(u"Dlgsmith test hook: exit code " + port::FromUtf8(std::to_string(code)) + u": " + std::u16string(why));
}

}  // namespace dlg
