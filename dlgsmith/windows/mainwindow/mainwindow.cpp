/*
 * Runs the main window of a resource editor: it builds the menu, tool strip, dockable panels,
 * document area and status bar, then routes commands, keys and panel drags between them. A load
 * runs on a worker thread with the window disabled, and a posted message brings the result back to
 * fill the resource tree. The tree sends its open and remove requests to the main window, which
 * owns the editors in a map keyed by resource pointer. Those raw pointers also sit in tree items,
 * so editors and tree are emptied before the document gives up its resources.
 */
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/mainwindow/toolbox.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <deque>
#include <exception>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/windows/editors/codewindow.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/shell/numberfield.h"
#include "dlgsmith/model/ccode.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/association.h"
#include "dlgsmith/shell/droppedfiles.h"
#include "dlgsmith/shell/keys.h"
#include "dlgsmith/shell/log.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/shell/update.h"
#include "dlgsmith/shell/weblinks.h"
#include "dlgsmith/windows/panels/addresource.h"
#include "dlgsmith/windows/kit/filedialog.h"
#include "dlgsmith/windows/kit/menupainter.h"
#include "dlgsmith/windows/kit/systemerror.h"
#include "dlgsmith/windows/panels/logwindow.h"
#include "dlgsmith/windows/mainwindow/messageloop.h"
#include "dlgsmith/windows/panels/optionsdialog.h"
#include "dlgsmith/windows/panels/symbolsdialog.h"
#include "dlgsmith/windows/panels/commandicons.h"
#include "dlgsmith/update/updateservices.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// Not an owner: the MainWindow constructor sets it and the destructor clears it, so GetMainWindow
// returns null outside that span.
MainWindow* g_main = nullptr;

// Works without a copy because wchar_t is 16 bits wide on Windows. The pointer belongs to the
// string and dies with it; a temporary passed inside a call expression lives until that call has
// returned.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Command identifiers of the main window.
enum : int {
  // Several of these numbers also stand as plain literals in BuildMenu, BuildContextMenu, OnCreate
  // and RunCommand. Changing one here alone would leave a menu entry or button sending a command
  // that no case handles.
  kCmdOpen = 40008, kCmdSave = 40125, kCmdSaveAs = 42000, kCmdClose = 40122, kCmdQuit = 42001,
  kCmdHelp = 40002, kCmdWebPage = 40111, kCmdContact = 40123, kCmdSelectAll = 42002,
  kCmdRemove = 40006, kCmdRename = 42010, kCmdLanguage = 42028, kCmdAutoSaveLayout = 42007,
  kCmdAddDialog = 40102, kCmdAddVersion = 40105, kCmdAddBitmap = 40099, kCmdMessages = 42032, kCmdAbout = 40116, kCmdPreferences = 40132, kCmdSymbols = 40005,
  kCmdNewInstance = 42003, kCmdAssociate = 42004, kCmdNew = 40007,
};
// File > Add a resource..., in menu order.
const std::pair<int, const wchar_t*> kAddCommands[] = {
    {40104, L"Accelerator"}, {40099, L"Bitmap"},  {40110, L"Cursor"},       {40102, L"Dialog\tCtrl+D"},
    {40100, L"Icon"},        {40109, L"Manifest"}, {40101, L"Menu\tCtrl+M"}, {40103, L"String Table"},
    {40106, L"Toolbar"},     {40098, L"User Defined"}, {40105, L"Version Information"},
};
constexpr uint32_t kOptionAutoSaveLayout = 0x80;
constexpr uint32_t kOptionMaximized = 0x100;
constexpr int kToolbarHeight = 26;
constexpr int kStatusHeight = 21;
// Posted by the document loader's thread when its load has ended.
constexpr UINT UM_LOAD_FINISHED = WM_APP + 0x40;

// Shows the model's messages as message boxes. Show can be called from the window's thread and
// from the loader's, so it picks flags and owner anew for each box. While owner is null the box
// has no owner window.
class WindowMessageSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    // MessageBoxW needs terminated strings and a string_view promises no terminator, hence the
    // copies.
    std::u16string t(text), c(caption);
    // A box of the document loader's thread belongs to no window of that
    // thread and would open without the keyboard (Enter then does
    // nothing): it takes the foreground itself.
    if (owner && GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) type |= MB_SETFOREGROUND;
    // A box raised inside a modal dialog (Rename refusing a name) belongs to
    // that dialog: owned by the main window, closing it would hand the
    // activation to the main window and leave the dialog's loop running
    // behind it, with the keys going nowhere for the rest of the session.
    HWND popup = owner && IsWindow(owner) ? GetLastActivePopup(owner) : nullptr;
    // When no popup is open GetLastActivePopup returns the window it was given, so both branches
    // then name the main window. A hidden or disabled popup is passed over, since a box owned by
    // it could not hand the activation back to something usable.
    HWND boxOwner = popup && IsWindowVisible(popup) && IsWindowEnabled(popup) ? popup : owner;
    return MessageBoxW(boxOwner, W(t), W(c), type);
  }
  HWND owner = nullptr;
};

// Built on first use and kept until the program ends, so the pointer given to SetMessageSink stays
// valid for the whole run.
WindowMessageSink& Sink() {
  static WindowMessageSink sink;
  return sink;
}

// Leaves *name untouched when the system does not know the language or its name does not fit in
// 128 characters with the terminator; the caller must look at the result first.
bool SystemLanguageName(uint32_t language, std::u16string* name) {
  wchar_t buffer[128];
  if (!GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SENGLISHDISPLAYNAME, buffer, 128)) return false;
  *name = U16(buffer);
  return true;
}

// Languages offered by the language dialog.
const uint32_t kLanguageTable[] = {0x0404, 0x0407, 0x0409, 0x040C, 0x0410, 0x0411, 0x0412,
                                   0x0416, 0x0419, 0x0804, 0x0809, 0x0816, 0x0C0A};

}  // namespace

MainWindow* GetMainWindow() { return g_main; }

// The owner is stored before the sink is installed, so the first message that goes through it
// already finds its window.
void InstallMessageSink(HWND owner) {
  Sink().owner = owner;
  SetMessageSink(&Sink());
}

int ShowProgramMessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) {
  return Sink().Show(text, caption, type);
}

// The document area fills the client window whatever size it is given.
LRESULT CALLBACK FitAreaToClient(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  // Runs as a subclass procedure of the window around the area. WM_SIZE carries the new client
  // width in the low word and the height in the high word. The area arrives as a raw pointer in
  // the reference data, so it has to stay alive while this window still gets size messages.
  if (m == WM_SIZE) {
    auto* area = reinterpret_cast<DocumentArea*>(data);
    SetWindowPos(area->Handle(), nullptr, 0, 0, LOWORD(l), HIWORD(l), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return DefSubclassProc(h, m, w, l);
}

// ---- properties panel

namespace {
PropertiesPanel* g_properties = nullptr;
constexpr int kSelectorId = 5;
constexpr int kPropertySearchId = 6;
}  // namespace

// Null until CreateContent has run, since the pointer is stored there and not in the constructor.
PropertiesPanel* GetPropertiesPanel() { return g_properties; }

PropertiesPanel::PropertiesPanel(kit::PanelHost* host) : DockPanel(host, kPanelProperties, L"Properties") {}

bool PropertiesPanel::CreateContent() {
  g_properties = this;
  // An owner-drawn combo box without CBS_HASSTRINGS stores the value passed to CB_ADDSTRING as the
  // item itself, so each entry is a SymbolicId pointer and no text. With CBS_SORT the control then
  // asks for the order through WM_COMPAREITEM, which HandleMessage answers. Adding CBS_HASSTRINGS
  // would make it read those pointers as strings.
  selector_ = CreateWindowExW(WS_EX_OVERLAPPEDWINDOW & ~WS_EX_WINDOWEDGE, L"COMBOBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST, 0,
                              3, 100, 200, ContentHandle(), reinterpret_cast<HMENU>(kSelectorId),
                              kit::KitInstance(), nullptr);
  const bool searchMade = search_.Create(ContentHandle(), kPropertySearchId, 0, 28, 100, 22);
  const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(selector_, WM_SETFONT, font, 0);
  if (!view_.CreateView(ContentHandle())) return false;
  kit::SetActivePropertyGrid(&view_.Grid());
  // The grid filters by the search box from the start.
  view_.Grid().OnSearchChanged(u"", true);
  return selector_ && searchMade;
}

void PropertiesPanel::OnContentResize(int width, int height) {
  // The 200 includes the drop-down list, not just the closed box. Below it the search box starts
  // at 28 and the grid at 52; a content height of 300 gives the grid 249 pixels, and 51 or less
  // gives 0 instead of a negative size.
  SetWindowPos(selector_, nullptr, 0, 3, width, 200, SWP_NOZORDER);
  FitSelectorWidth();
  SetWindowPos(search_.Handle(), nullptr, 0, 28, width, 22, SWP_NOZORDER | SWP_FRAMECHANGED);
  SetWindowPos(view_.Handle(), nullptr, 0, 52, width, height > 51 ? height - 51 : 0, SWP_NOZORDER);
}

LRESULT PropertiesPanel::OnCommand(WPARAM wParam, LPARAM) {
  // Reacts only to a choice made by the user. The target need not be an editor and may be null;
  // dynamic_cast yields null in both cases and the choice is then ignored.
  if (LOWORD(wParam) == kSelectorId && HIWORD(wParam) == CBN_SELCHANGE) {
    const LRESULT at = SendMessageW(selector_, CB_GETCURSEL, 0, 0);
    auto* editor = dynamic_cast<ResourceWindow*>(Target());
    if (at != CB_ERR && editor) {
      editor->SelectFromSelector(
          reinterpret_cast<const SymbolicId*>(SendMessageW(selector_, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
      // The editor becomes the active pane.
      if (editor->Handle()) SendMessageW(editor->Handle(), WM_MOUSEACTIVATE, 0, 0);
    }
    return 0;
  }
  return 0;
}

void PropertiesPanel::OnSearchChanged(const std::u16string& text) { view_.Grid().OnSearchChanged(text, true); }

void PropertiesPanel::SetTarget(PropertyTarget* target) { view_.SetTarget(target); }

// Only the address is stored. Drawing, sorting and measuring read through it later, so the
// identifier must be taken out with RemoveObject or ClearObjects before it is destroyed.
void PropertiesPanel::AddObject(const SymbolicId* holder) {
  if (!holder) return;
  SendMessageW(selector_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(holder));
  FitSelectorWidth();
}

// Measures each entry again after every change, because removing the widest one has to shrink the
// list as well. An empty selector asks for width 0; the system never makes the list narrower than
// the box itself.
void PropertiesPanel::FitSelectorWidth() {
  HDC dc = GetDC(selector_);
  int widest = 0;
  const int count = static_cast<int>(SendMessageW(selector_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto* holder =
        reinterpret_cast<const SymbolicId*>(SendMessageW(selector_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (holder) widest = std::max(widest, MeasureIdName(*holder, dc));
  }
  ReleaseDC(selector_, dc);
  SendMessageW(selector_, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
}

// Finds the entry by address, not by name, so two identifiers with equal names are kept apart. An
// address that is not in the list changes nothing.
void PropertiesPanel::RemoveObject(const SymbolicId* holder) {
  const int count = static_cast<int>(SendMessageW(selector_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (SendMessageW(selector_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == reinterpret_cast<LRESULT>(holder)) {
      SendMessageW(selector_, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
      FitSelectorWidth();
      return;
    }
  }
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so an editor can call this to mirror its own selection
// without OnCommand sending the choice back to it.
void PropertiesPanel::SelectObject(const SymbolicId* holder) {
  const int count = static_cast<int>(SendMessageW(selector_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (SendMessageW(selector_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == reinterpret_cast<LRESULT>(holder)) {
      SendMessageW(selector_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

// Writes one line per entry in the order the list shows, with "* " before the selected one and two
// spaces before the others. With no selection CB_GETCURSEL gives -1, which equals no index, so no
// line gets the star.
std::string PropertiesPanel::DumpSelector() {
  std::string out;
  const int count = static_cast<int>(SendMessageW(selector_, CB_GETCOUNT, 0, 0));
  const int current = static_cast<int>(SendMessageW(selector_, CB_GETCURSEL, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto* holder =
        reinterpret_cast<const SymbolicId*>(SendMessageW(selector_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    out += std::string(i == current ? "* " : "  ") + (holder ? port::ToUtf8(holder->GetName()) : std::string()) + "\n";
  }
  return out;
}

LRESULT PropertiesPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = dynamic_cast<ResourceWindow*>(Target());
  switch (message) {
    case WM_MEASUREITEM:
      // Tested by control id, not by handle: the combo box asks for its item height while
      // CreateWindowExW is still running, when selector_ has not been assigned yet.
      if (wParam == kSelectorId) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (wParam == kSelectorId) {
        const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The editor draws its own entries; without one as target the general routine does.
        // WM_COMPAREITEM makes the same choice.
        if (editor) editor->DrawSelectorItem(item);
        else DrawSelectorEntry(item);
        return TRUE;
      }
      break;
    case WM_COMPAREITEM:
      if (wParam == kSelectorId) {
        const auto& item = *reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        return editor ? editor->CompareSelectorItems(item) : CompareSelectorEntries(item);
      }
      break;
  }
  return DockPanel::HandleMessage(message, wParam, lParam);
}

void PropertiesPanel::ClearObjects() { SendMessageW(selector_, CB_RESETCONTENT, 0, 0); }

void PropertiesPanel::Refresh() {
  InvalidateRect(selector_, nullptr, TRUE);
  view_.Grid().Relayout(false);
}

void PropertiesPanel::SetSearchText(const std::wstring& text) {
  search_.SetText(text);  // EN_CHANGE filters
}

void PropertiesPanel::SetActive(bool active) {
  DockPanel::SetActive(active);
  view_.SetActive(active);
}

// ---- resource tree panel

ResourceTreePanel::ResourceTreePanel(MainWindow* main) : DockPanel(main, kPanelResources, L"Resources"), main_(main) {}

bool ResourceTreePanel::CreateContent() {
  const bool searchMade = search_.Create(ContentHandle(), 1, 0, 0, 100, 22);
  tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS,
                          0, 22, 100, 100, ContentHandle(), reinterpret_cast<HMENU>(2), kit::KitInstance(), nullptr);
  // TreeProc sees the tree's messages before the control does, which lets it add the Delete and F2
  // keys, selection by right click and the hint for an empty document. The panel travels along as
  // reference data.
  SetWindowSubclass(tree_, &ResourceTreePanel::TreeProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return searchMade && tree_;
}

void ResourceTreePanel::OnContentResize(int width, int height) {
  SetWindowPos(search_.Handle(), nullptr, 0, 0, width, 22, SWP_NOZORDER | SWP_FRAMECHANGED);
  SetWindowPos(tree_, nullptr, 0, 22, width, height > 22 ? height - 22 : 0, SWP_NOZORDER);
}

// All four go together: the tree items and items_ hold Resource addresses, and folderItems_ is
// keyed by folder addresses taken from model_. Leaving one filled would keep pointers into a
// document that is going away.
void ResourceTreePanel::Clear() {
  TreeView_DeleteAllItems(tree_);
  model_.Clear();
  folderItems_.clear();
  items_.clear();
}

void ResourceTreePanel::ShowTree(bool show) {
  showing_ = show;
  ::ShowWindow(tree_, show ? SW_SHOW : SW_HIDE);
}

// An lParam of 0 marks the item as a folder; SelectedResource relies on it to return null here.
// TVI_SORT keeps the folders in alphabetical order, whatever order they are created in. The
// control copies the text, so the local string may end with the call.
HTREEITEM ResourceTreePanel::InsertFolderItem(const TreeFolder& folder) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_SORT;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  std::wstring text = Wide(folder.text);
  ins.item.pszText = text.data();
  ins.item.lParam = 0;
  HTREEITEM item = TreeView_InsertItem(tree_, &ins);
  folderItems_[&folder] = item;
  return item;
}

// Stores the link in both directions: lParam leads from item to resource, items_ from resource to
// item. Code that deletes the item must erase the map entry too, or a later lookup would use a
// dead handle.
HTREEITEM ResourceTreePanel::InsertResourceItem(HTREEITEM folder, Resource* resource, HTREEITEM after) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = folder;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  std::wstring text = Wide(GetTreeLabel(*resource));
  ins.item.pszText = text.data();
  ins.item.lParam = reinterpret_cast<LPARAM>(resource);
  HTREEITEM item = TreeView_InsertItem(tree_, &ins);
  items_[resource] = item;
  return item;
}

// The model learns of the resource first, even if the filter hides it, so that clearing the filter
// later brings it up. With a filter set, the visible tree is rebuilt from the model; during a fill
// that is put off, so that Fill does it once and not once per resource.
void ResourceTreePanel::AddResource(Resource* resource) {
  bool created = false;
  TreeFolder* folder = model_.Add(resource, &created);
  if (!searchText_.empty()) {
    if (filling_) return;
    Refill();
    SelectResource(resource);
    return;
  }
  // Without a filter a folder known to the model is expected to have its item already, so only a
  // newly created one is inserted.
  HTREEITEM folderItem = created ? InsertFolderItem(*folder) : folderItems_[folder];
  HTREEITEM item = InsertResourceItem(folderItem, resource);
  if (filling_) return;  // the fill expands each folder once at its end
  TreeView_Expand(tree_, folderItem, TVE_EXPAND);
  TreeView_SelectItem(tree_, item);
}

// Adds to what is there, so callers clear the tree first. Painting is off during the work, and
// filling_ stops AddResource from expanding, selecting or rebuilding for each single resource.
// With a filter set the loop only feeds the model, and Refill then makes the visible items.
void ResourceTreePanel::Fill(const std::vector<std::unique_ptr<Resource>>& resources) {
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  filling_ = true;
  for (auto& r : resources) AddResource(r.get());
  filling_ = false;
  if (!searchText_.empty()) Refill();
  for (auto& [folder, item] : folderItems_) TreeView_Expand(tree_, item, TVE_EXPAND);
  ScrollToLabelStarts();
  SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree_, nullptr, TRUE);
}

void ResourceTreePanel::ScrollToLabelStarts() {
  // A new fill shows the labels from their start: a sideways scroll left
  // from the last document's (longer) labels does not carry over.
  SendMessageW(tree_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
}

// Builds the visible tree anew from the model, which itself stays as it is. The selection is lost
// with the old items, so AddResource selects its resource again afterwards.
void ResourceTreePanel::Refill() {
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree_);
  folderItems_.clear();
  items_.clear();
  auto label = [](Resource* r) { return GetTreeLabel(*r); };
  for (const auto& ff : model_.Filter(U16(searchText_), label)) {
    HTREEITEM folder = InsertFolderItem(*ff.folder);
    for (Resource* r : ff.items) InsertResourceItem(folder, r);
    TreeView_Expand(tree_, folder, TVE_EXPAND);
  }
  ScrollToLabelStarts();
  SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree_, nullptr, TRUE);
}

// Changes only what differs between the tree and the new filter result, so items that stay keep
// their handles. Refill does the full rebuild instead.
void ResourceTreePanel::ApplyFilter() {
  auto label = [](Resource* r) { return GetTreeLabel(*r); };
  // items_ holds exactly the resources that have a tree item, so being in the map means being
  // shown.
  auto shown = [this](Resource* r) { return items_.count(r) != 0; };
  const std::vector<ResourceTreeModel::FilterStep> steps = model_.FilterSteps(U16(searchText_), label, shown);
  // When the typed letter changes nothing, the tree is neither repainted nor scrolled.
  if (steps.empty()) return;
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  std::vector<HTREEITEM> filled;  // folders that got items: shown open
  for (const ResourceTreeModel::FilterStep& step : steps) {
    if (!step.insert) {
      // The result is used without a check: a removal step may only name a resource that the shown
      // test above reported as present.
      auto it = items_.find(step.resource);
      TreeView_DeleteItem(tree_, it->second);
      items_.erase(it);
      continue;
    }
    auto folder = folderItems_.find(step.folder);
    HTREEITEM folderItem = folder != folderItems_.end() ? folder->second : InsertFolderItem(*step.folder);
    // The steps must run in the order given, because step.after may be an item that an earlier
    // step inserted. With no predecessor the item goes to the top of its folder.
    InsertResourceItem(folderItem, step.resource, step.after ? items_[step.after] : TVI_FIRST);
    // Steps for one folder that follow each other add it once. Expanding waits until the end, as a
    // folder without children cannot be opened.
    if (filled.empty() || filled.back() != folderItem) filled.push_back(folderItem);
  }
  for (HTREEITEM folder : filled) TreeView_Expand(tree_, folder, TVE_EXPAND);
  ScrollToLabelStarts();
  SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree_, nullptr, TRUE);
}

void ResourceTreePanel::OnSearchChanged(const std::u16string& text) {
  searchText_.assign(text.begin(), text.end());
  // Read before filtering, because deleting the selected item moves the selection to another one.
  // If the resource is filtered out, SelectResource finds no item and leaves the selection alone.
  Resource* selected = SelectedResource();
  ApplyFilter();
  if (selected) SelectResource(selected);
}

void ResourceTreePanel::SetSearchText(const std::wstring& text) {
  search_.SetText(text);  // EN_CHANGE refills
  // Applies the text directly as well, so the tree is up to date on return. If the change notice
  // has already done the work, ApplyFilter gets no steps and returns at once.
  OnSearchChanged(search_.Text());
}

void ResourceTreePanel::RemoveResource(Resource* resource) {
  auto it = items_.find(resource);
  // Asked before the removal, after which the model no longer places the resource. If the folder
  // goes too, this pointer may no longer be read; below it serves only as a key to look up in
  // folderItems_.
  TreeFolder* folder = model_.FolderOf(resource);
  bool folderGone = false;
  model_.Remove(resource, &folderGone);
  // A resource hidden by the filter has no item, yet it still had to leave the model above.
  if (it != items_.end()) {
    TreeView_DeleteItem(tree_, it->second);
    items_.erase(it);
  }
  if (folderGone) {
    auto f = folderItems_.find(folder);
    if (f != folderItems_.end()) {
      TreeView_DeleteItem(tree_, f->second);
      folderItems_.erase(f);
    }
  }
}

void ResourceTreePanel::UpdateLabel(Resource* resource) {
  auto it = items_.find(resource);
  if (it == items_.end()) return;
  std::wstring text = Wide(GetTreeLabel(*resource, main_->HasUnsavedEdits(resource)));
  // The mask names only the text, so lParam and with it the link to the resource survive the
  // change.
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = it->second;
  item.pszText = text.data();
  TreeView_SetItem(tree_, &item);
  // An open editor's tab carries the name too (a rename changes it).
  main_->RetitleTab(resource);
}

void ResourceTreePanel::SelectResource(Resource* resource) {
  auto it = items_.find(resource);
  if (it != items_.end()) TreeView_SelectItem(tree_, it->second);
}

// The first root item is a folder, so SelectedResource returns null afterwards until the user
// picks a resource. In an empty tree the root is null and the selection is simply cleared.
void ResourceTreePanel::SelectFirst() { TreeView_SelectItem(tree_, TreeView_GetRoot(tree_)); }

// Null means either no selection or a selected folder, whose lParam is 0. Callers that need to
// tell them apart ask SelectedFolder as well.
Resource* ResourceTreePanel::SelectedResource() {
  HTREEITEM item = TreeView_GetSelection(tree_);
  if (!item) return nullptr;
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  TreeView_GetItem(tree_, &tv);
  return reinterpret_cast<Resource*>(tv.lParam);
}

// Searches only the items on display, so a resource hidden by the filter is not found. The label
// must match in full, including upper and lower case.
bool ResourceTreePanel::SelectByLabel(const std::wstring& label) {
  for (auto& [resource, item] : items_)
    if (Wide(GetTreeLabel(*resource)) == label) {
      TreeView_SelectItem(tree_, item);
      return true;
    }
  return false;
}

std::string ResourceTreePanel::DumpTree() {
  // What the tree view shows, item by item.
  std::string out;
  wchar_t buffer[512];
  for (HTREEITEM folder = TreeView_GetRoot(tree_); folder; folder = TreeView_GetNextSibling(tree_, folder)) {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = folder;
    tv.pszText = buffer;
    tv.cchTextMax = 512;
    TreeView_GetItem(tree_, &tv);
    out += port::ToUtf8(U16(buffer)) + "\n";
    for (HTREEITEM item = TreeView_GetChild(tree_, folder); item; item = TreeView_GetNextSibling(tree_, item)) {
      // tv still points at the same buffer, so only the handle changes. Each call overwrites the
      // previous text, which has already been added to out. Texts are cut at 511 characters.
      tv.hItem = item;
      TreeView_GetItem(tree_, &tv);
      out += "  " + port::ToUtf8(U16(buffer)) + "\n";
    }
  }
  return out;
}

void ResourceTreePanel::AskRemove() {
  Resource* resource = SelectedResource();
  if (!resource) {
    MessageBeep(MB_OK);
    return;
  }
  // Sent, not posted, because the answer is needed: 1 means the user agreed and the resource was
  // removed. It has been destroyed by then, so the pointer must not be used below.
  if (SendMessageW(main_->Handle(), kit::UM_RESOURCE_COMMAND, 14, reinterpret_cast<LPARAM>(resource)) == 1) {
    SetDocumentModified(true);
    main_->UpdateTitle();
  }
}

namespace {

// Lives on the stack of RenameResource, which is enough because DialogBoxParamW returns only after
// the dialog has closed.
struct RenameState {
  Resource* resource;
};

INT_PTR CALLBACK RenameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for the messages that arrive before WM_INITDIALOG, which stores the pointer. Only the OK
  // branch reads it after that.
  auto* state = reinterpret_cast<RenameState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<RenameState*>(lParam);
      // Two pairs of controls belong together: radio button 1016 with field 1068 for a string
      // name, and 1015 with field 1000 for the other form. The present name fills the field of its
      // own form and starts out selected, so typing replaces it.
      const bool stringName = state->resource->IsStringNamed();
      int edit = stringName ? 1068 : 1000;
      CheckRadioButton(dialog, 1015, 1016, stringName ? 1016 : 1015);
      SetDlgItemTextW(dialog, edit, W(state->resource->GetName()));
      SendDlgItemMessageW(dialog, edit, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, edit));
      // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move
      // it to the first control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1000:
        case 1068:
          // Typing in a field picks the radio button beside it. The focus test leaves out the
          // EN_UPDATE that SetDlgItemTextW causes during setup, when the field does not have the
          // focus yet.
          if (HIWORD(wParam) == EN_UPDATE && GetFocus() == reinterpret_cast<HWND>(lParam))
            CheckRadioButton(dialog, 1015, 1016, LOWORD(wParam) == 1000 ? 1015 : 1016);
          return TRUE;
        case IDOK: {
          const bool stringName = IsDlgButtonChecked(dialog, 1016) == BST_CHECKED;
          wchar_t text[256];
          GetDlgItemTextW(dialog, stringName ? 1068 : 1000, text, 256);
          // Rename does the change itself and returns false to refuse it. An empty or refused name
          // only beeps and keeps the dialog open for another try, so IDOK as the dialog's result
          // means the resource already has its new name.
          if (!text[0] || !state->resource->Rename(U16(text), stringName)) {
            MessageBeep(MB_OK);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// current goes in and preselects an entry; chosen comes out and is written only when OK is pressed
// with an entry selected.
struct LanguageState {
  uint32_t current;
  uint32_t chosen;
};

INT_PTR CALLBACK LanguageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<LanguageState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<LanguageState*>(lParam);
      HWND combo = GetDlgItem(dialog, 1009);
      // The fixed list is extended by the languages the document already uses, each once, so that
      // a resource in a language outside the table still finds its own entry selected.
      std::vector<uint32_t> languages(std::begin(kLanguageTable), std::end(kLanguageTable));
      for (auto& r : GetDocument().resources)
        if (std::find(languages.begin(), languages.end(), r->language) == languages.end())
          languages.push_back(r->language);
      for (uint32_t language : languages) {
        int index = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(LanguageDisplayName(language)))));
        // The language number travels as item data, because the display text is not turned back
        // into a number. CB_ADDSTRING returns the place the entry really got, which may differ
        // from the loop's order in a sorted list.
        SendMessageW(combo, CB_SETITEMDATA, index, language);
        if (language == state->current) SendMessageW(combo, CB_SETCURSEL, index, 0);
      }
      SendMessageW(combo, CB_SETMINVISIBLE, 10, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND combo = GetDlgItem(dialog, 1009);
        LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // Nothing is selected when the current language was not in the list and the user picked
        // none; the dialog then stays open.
        if (index == CB_ERR) {
          MessageBeep(MB_OK);
          return TRUE;
        }
        state->chosen = static_cast<uint32_t>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// language is both the starting choice and the result. On Cancel it keeps its value and the
// function returns false.
bool ChooseLanguage(HWND owner, uint32_t& language) {
  LanguageState state{language, language};
  if (DialogBoxParamW(kit::KitInstance(), MAKEINTRESOURCEW(144), owner, LanguageProc,
                      reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  language = state.chosen;
  return true;
}

void ResourceTreePanel::RenameResource() {
  Resource* resource = SelectedResource();
  if (!resource || !resource->CanRename()) {
    MessageBeep(MB_OK);
    return;
  }
  RenameState state{resource};
  // RenameProc has already renamed the resource when this returns IDOK; what remains is to bring
  // the label, the modified mark and the title up to date.
  if (DialogBoxParamW(kit::KitInstance(), MAKEINTRESOURCEW(145), main_->Handle(), RenameProc,
                      reinterpret_cast<LPARAM>(&state)) == IDOK) {
    UpdateLabel(resource);
    SetDocumentModified(true);
    main_->UpdateTitle();
  }
}

void ResourceTreePanel::ChangeLanguage() {
  Resource* resource = SelectedResource();
  if (!resource) {
    MessageBeep(MB_OK);
    return;
  }
  // Goes round again after a clash, so the user can pick another language. Cancel, or picking the
  // language the resource already has, leaves without marking the document modified.
  for (;;) {
    LanguageState state{resource->language, resource->language};
    if (DialogBoxParamW(kit::KitInstance(), MAKEINTRESOURCEW(144), main_->Handle(), LanguageProc,
                        reinterpret_cast<LPARAM>(&state)) != IDOK ||
        state.chosen == resource->language)
      return;
    // Another resource of this kind with this ID in that language?
    bool clash = false;
    // A clash takes the same kind, the same language and the same name with ASCII case ignored:
    // IDD_MAIN and idd_main of one kind cannot both be 0x0409. The resource itself is skipped, or
    // it would be compared with its own name.
    for (auto& other : GetDocument().resources)
      if (other.get() != resource && other->GetSymbolKind() == resource->GetSymbolKind() &&
          other->language == state.chosen && UpperAscii(other->GetName()) == UpperAscii(resource->GetName()))
        clash = true;
    if (clash) {
      // String tables would be merged here; that step arrives with the string table editor.
      ShowMessage(GetUiString(965), u"Error", kMbOk | kMbIconError);
      continue;
    }
    // Kept because the symbol table is told which language the entry moves away from. For a change
    // from 0x0409 to 0x0407 it gets 0x0409 here, while resource->language already holds 0x0407.
    const uint32_t old = resource->language;
    Document& doc = GetDocument();
    // The resource leaves the document while its language changes and is inserted again
    // afterwards, so that Insert files it with the new value. held owns it in between, which keeps
    // the raw pointer valid throughout.
    std::unique_ptr<Resource> held = doc.Remove(resource);
    resource->language = state.chosen;
    NewResourceLanguage() = state.chosen;
    if (SymbolEntry* e = resource->GetSymbol())
      GetSymbolTable().ChangeResourceLanguage(e->first, resource->GetSymbolKind(), old);
    if (held) doc.Insert(std::move(held));
    UpdateLabel(resource);
    SetDocumentModified(true);
    main_->UpdateTitle();
    return;
  }
}

LRESULT ResourceTreePanel::OnCommand(WPARAM, LPARAM) { return 0; }

LRESULT ResourceTreePanel::OnNotify(NMHDR* header) {
  // The search box and other children send notices too; only those of the tree count here.
  if (header->hwndFrom != tree_) return 0;
  if (header->code == NM_DBLCLK) {
    // Falls through to return 0, so the tree view still does its own work on a double click, such
    // as opening or closing a folder.
    if (Resource* r = SelectedResource())
      SendMessageW(main_->Handle(), kit::UM_RESOURCE_COMMAND, 13, reinterpret_cast<LPARAM>(r));
  }
  if (header->code == NM_RCLICK && GetDocument().open) {
    // TreeProc has already selected the item under the pointer when the button went down, so the
    // selection is the item that was clicked.
    Resource* resource = SelectedResource();
    HMENU menu = BuildContextMenu();
    POINT at{};
    GetCursorPos(&at);
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, main_->Handle(), nullptr));
    // The menu goes before the command runs, so the state of the manifest entry is restored and
    // the insert submenu is detached before a command can open a dialog or change the document.
    // Closing the menu without a choice gives command 0.
    FreeContextMenu(menu);
    RunContextCommand(resource, chosen);
    return 1;
  }
  return 0;
}

// Folder items carry no pointer of their own, so the folder is found by searching folderItems_ for
// the selected handle.
const TreeFolder* ResourceTreePanel::SelectedFolder() {
  HTREEITEM item = TreeView_GetSelection(tree_);
  if (!item) return nullptr;
  for (auto& [folder, folderItem] : folderItems_)
    if (folderItem == item) return folder;
  return nullptr;
}

// Builds one of three menus: resource commands plus insert commands for a resource, insert
// commands alone for a folder, and only the submenu when nothing is selected. Each menu must go
// back through FreeContextMenu, which undoes the changes made to the shared submenu.
HMENU ResourceTreePanel::BuildContextMenu() {
  HMENU menu = CreatePopupMenu();
  HMENU add = main_->AddMenu();
  Resource* resource = SelectedResource();
  const TreeFolder* folder = resource ? nullptr : SelectedFolder();
  // One manifest per document: its insert command is greyed while one exists.
  bool manifest = false;
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindManifest) manifest = true;
  // The File menu keeps its own state: restored when the menu goes.
  if (add) manifestInsertState_ = EnableMenuItem(add, 40109, MF_BYCOMMAND | (manifest ? MF_GRAYED : MF_ENABLED));
  if (resource) {
    AppendMenuW(menu, MF_STRING, 40008, L"Open");
    AppendMenuW(menu, MF_STRING, 42010, L"Rename");
    AppendMenuW(menu, MF_STRING, 42028, L"Change language");
    AppendMenuW(menu, MF_STRING, 42012, L"Resource Preview");
    AppendMenuW(menu, MF_STRING, 40006, L"Remove from project");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (add) AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(add), L"Add Resource...");
  // The selected kind's own insert command: after the separator of the
  // resource menu, after "Add Resource..." in the folder menu.
  const uint32_t kind = resource ? resource->GetSymbolKind() : folder && !folder->custom ? folder->kind : 0;
  // kind is 0 for a custom folder or no selection. A kind without an insert command of its own
  // gives command 0, and the menu then gets no extra entry.
  const KindInsertCommand insert = InsertCommandOfKind(kind);
  if (insert.command && (resource || folder)) {
    const UINT flags = MF_BYPOSITION | MF_STRING | (insert.command == 40109 && manifest ? MF_GRAYED : 0);
    // Positions count from 0. The resource menu has five commands at 0 to 4 and the separator at
    // 5, so 6 lands between the separator and "Add Resource...". In the folder menu the submenu is
    // at 0 and the entry goes to 1. Adding an entry above means changing the 6.
    InsertMenuW(menu, resource ? 6u : 1u, flags, static_cast<UINT_PTR>(insert.command), W(insert.text));
  }
  return menu;
}

void ResourceTreePanel::FreeContextMenu(HMENU menu) {
  // The insert submenu is the application's: taken out before the menu goes.
  HMENU add = main_->AddMenu();
  // Counts down because RemoveMenu moves the later entries up. DestroyMenu also destroys every
  // submenu still attached, which would take the File menu's own insert list with it; RemoveMenu
  // only detaches.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (add && GetSubMenu(menu, i) == add) RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  // EnableMenuItem returned the earlier state, or -1 if the entry does not exist. The same -1
  // marks that nothing is waiting to be restored, so a state is put back once only.
  if (add && manifestInsertState_ != static_cast<DWORD>(-1))
    EnableMenuItem(add, 40109, MF_BYCOMMAND | (manifestInsertState_ & (MF_GRAYED | MF_DISABLED)));
  manifestInsertState_ = static_cast<DWORD>(-1);
  DestroyMenu(menu);
}

// Remove, rename and change language work on the tree's selection, while open and the posted
// commands use the resource passed in, which was read before the menu opened.
void ResourceTreePanel::RunContextCommand(Resource* resource, int command) {
  switch (TreeMenuActionOf(command)) {
    case TreeMenuAction::kRemove:
      AskRemove();
      break;
    case TreeMenuAction::kOpen:
      if (resource) SendMessageW(main_->Handle(), kit::UM_RESOURCE_COMMAND, 13, reinterpret_cast<LPARAM>(resource));
      else MessageBeep(MB_OK);
      break;
    case TreeMenuAction::kPostToMain:
      // The resource rides in lParam, which the main window keeps as commandParameter_ for the
      // code preview and the editors. Posting lets the tree finish its own notification first.
      PostMessageW(main_->Handle(), WM_COMMAND, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(resource));
      break;
    case TreeMenuAction::kRename:
      RenameResource();
      break;
    case TreeMenuAction::kChangeLanguage:
      ChangeLanguage();
      break;
    case TreeMenuAction::kNone:
      break;
  }
}

LRESULT CALLBACK ResourceTreePanel::TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data) {
  auto* panel = reinterpret_cast<ResourceTreePanel*>(data);
  if (message == WM_KEYDOWN) {
    if (wParam == VK_DELETE) {
      panel->AskRemove();
      return 0;
    }
    if (wParam == VK_F2) {
      panel->RenameResource();
      return 0;
    }
  }
  // A tree view does not move its selection on a right click by itself, so without this the
  // context menu would act on the item selected before. The casts to short keep coordinates
  // negative when they lie left of or above the window.
  if (message == WM_RBUTTONDOWN || message == WM_LBUTTONDOWN) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (HTREEITEM item = TreeView_HitTest(tree, &hit)) TreeView_SelectItem(tree, item);
  }
  // Takes over painting only for an open document without resources and shows a grey hint instead.
  // BeginPaint and EndPaint mark the area as painted; returning without them would bring WM_PAINT
  // back without end.
  if (message == WM_PAINT && GetDocument().open && GetDocument().resources.empty()) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tree, &ps);
    RECT r;
    GetClientRect(tree, &r);
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    SetTextColor(dc, RGB(0x80, 0x80, 0x80));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, W(GetUiString(976)), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(tree, &ps);
    return 0;
  }
  return DefSubclassProc(tree, message, wParam, lParam);
}

// ---- main window

MainWindow::MainWindow() : layout_(this) { g_main = this; }

// The cast is sound because OnCreate stores only a PropertiesPanel under this id. Before that
// Panel returns null, and so does this.
PropertiesPanel* MainWindow::Properties() { return static_cast<PropertiesPanel*>(Panel(kPanelProperties)); }

MainWindow::~MainWindow() {
  // The loader thread works through this object, so the object may not go before the thread has
  // ended.
  if (loader_) {
    WaitForSingleObject(loader_, INFINITE);
    CloseHandle(loader_);
  }
  // These hooks and the editor host hold this window's address and would be called on a dead
  // object if left in place. The beep hook captures nothing and needs no reset.
  UndoHistory::CommandHook() = nullptr;
  ResourceEditor::ModifiedHook() = nullptr;
  PendingFieldHook() = nullptr;
  SetEditorHost(nullptr);
  g_main = nullptr;
}

bool MainWindow::CreateMain(int showCommand) {
  layoutPath_ = Wide(JoinPath(port::ProgramFolder(), u"Dlgsmith.layout"));
  // Files dropped on the window open (WS_EX_ACCEPTFILES).
  if (!Create(WS_EX_ACCEPTFILES, L"Dlgsmith", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 800,
              600, nullptr))
    return false;
  // The program's icon (icon group 100) on the caption and in the task bar.
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (HICON bigIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(100), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), 0)))
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (HICON smallIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(100), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)))
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::string bytes;
  std::vector<int32_t> floatAgain;
  {
    // A file of the limit's size or more is ignored unread.
    std::u16string path = U16(layoutPath_);
    port::FileFacts facts;
    // A missing file, or one that is too large, leaves bytes empty. Load is called in any case and
    // gets the screen size along with them.
    if (port::GetFileFacts(path, facts) && facts.size < kLayoutFileLimit) port::ReadWholeFile(path, bytes);
  }
  LayoutRect rect = layout_.Load(bytes, w, h, &floatAgain);
  // Create has sent WM_CREATE by now, so OnCreate has made the panels and they only need to be
  // shown or hidden as the layout says.
  for (int32_t id : DockLayout::kPanelOrder) {
    DockLeafNode* leaf = layout_.PanelLeaf(id);
    if (leaf) ::ShowWindow(Panel(id)->Handle(), leaf->IsVisible() ? SW_SHOW : SW_HIDE);
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd_, &placement);
  placement.rcNormalPosition = RECT{rect.left, rect.top, rect.right, rect.bottom};
  // The stored option wins over the command the program was started with. rcNormalPosition is set
  // either way, so leaving the maximised state brings back the saved rectangle.
  placement.showCmd = GetSettings().Has(kOptionMaximized) ? SW_SHOWMAXIMIZED : showCommand;
  SetWindowPlacement(hwnd_, &placement);
  // Set only now: the WM_SIZE messages during creation and placement would otherwise overwrite the
  // maximised option that was just read.
  placed_ = true;
  // Panels that were floating go back into their frames after the main window has its place.
  // frameOpen records that the frame is open, as FloatPanel does.
  for (int32_t id : floatAgain) {
    DockLeafNode* leaf = layout_.PanelLeaf(id);
    RECT at{leaf->floatRect.left, leaf->floatRect.top, leaf->floatRect.right, leaf->floatRect.bottom};
    Panel(id)->SetFloating(true, &at);
    leaf->frameOpen = true;
  }
  LayoutMainWindow();
  ActivatePanel(tree_.get());
  EnableDocumentCommands(false);
  UpdateTitle();
  SetStatus(L"Ready");
  return true;
}

// Runs inside Create, while WM_CREATE is handled. The message sink comes first, so that a message
// from any later step has an owner, and the menu precedes the undo hook, which greys entries in
// it. CreateMain loads the layout afterwards and needs every panel window registered here.
void MainWindow::OnCreate() {
  InstallMessageSink(hwnd_);
  SetLanguageNameSource(SystemLanguageName);
  GetLanguageNames().display = SystemLanguageName;
  BuildMenu();
  tree_ = std::make_unique<ResourceTreePanel>(this);
  tree_->CreatePanel(hwnd_);
  tree_->CreateContent();
  {
    auto properties = std::make_unique<PropertiesPanel>(this);
    properties->CreatePanel(hwnd_);
    properties->CreateContent();
    panels_[kPanelProperties] = std::move(properties);
  }
  {
    auto toolbox = std::make_unique<Toolbox>(this);
    toolbox->CreatePanel(hwnd_);
    toolbox->CreateContent();
    panels_[kPanelToolbox] = std::move(toolbox);
  }
  struct { int32_t id; const wchar_t* title; } others[] = {{kPanelPalette, L"Palette"}, {kPanelElements, L"Elements"}};
  for (auto& o : others) {
    auto panel = std::make_unique<PlainPanel>(this, o.id, o.title);
    panel->CreatePanel(hwnd_);
    panels_[o.id] = std::move(panel);
  }
  // A plain window class in spite of its name: DefWindowProcW handles its messages, and the
  // system's MDI client is not used. The background is a system colour index plus one, the form
  // WNDCLASS expects in place of a brush.
  WNDCLASSW mdi{};
  mdi.lpfnWndProc = DefWindowProcW;
  mdi.hInstance = kit::KitInstance();
  mdi.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  mdi.lpszClassName = L"MyMDIClient";
  RegisterClassW(&mdi);
  documentArea_ = CreateWindowExW(0, L"MyMDIClient", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  0, 0, 10, 10, hwnd_, nullptr, kit::KitInstance(), nullptr);
  status_ = std::make_unique<kit::StatusBar>();
  status_->CreateBar(hwnd_);
  // The main tool strip in the host bar at the top.
  kit::SetCommandIconPainter(DrawCommandIcon);
  toolbarHost_ = std::make_unique<kit::ToolbarHost>();
  toolbarHost_->CreateHost(hwnd_);
  mainStrip_ = std::make_unique<kit::ToolStrip>(true);
  mainStrip_->CreateStrip(toolbarHost_->Handle(), hwnd_);
  mainStrip_->AddButton(40007, true, L"New project");
  mainStrip_->AddButton(kCmdOpen, true, L"Open a resource file");
  mainStrip_->AddButton(kCmdSave, false, L"Save");
  mainStrip_->AddButton(40010, false, L"Code preview");
  mainStrip_->AddSeparator();
  mainStrip_->AddButton(40001, false, L"Cut selected controls");
  mainStrip_->AddButton(40000, false, L"Copy selected controls");
  mainStrip_->AddButton(40009, false, L"Paste");
  mainStrip_->AddSeparator();
  mainStrip_->AddDropDownButton(40004, false, L"Undo");
  mainStrip_->AddDropDownButton(40003, false, L"Redo");
  mainStrip_->AddSeparator();
  mainStrip_->AddButton(kCmdAddDialog, false, L"Insert a Dialog");
  mainStrip_->AddButton(40101, false, L"Insert a Menu");
  mainStrip_->AddButton(kCmdSymbols, false, L"Symbol list");
  toolbarHost_->AddToolbar(mainStrip_->Handle());
  // The dock preview: a translucent pop-up parked off-screen while idle.
  dockPreview_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kit::kWindowClass,
                                 L"", WS_POPUP, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 10, 10,
                                 hwnd_, nullptr, kit::KitInstance(), nullptr);
  // A layered window stays invisible until its attributes are set. An alpha of 128 out of 255 is
  // about half transparent.
  if (dockPreview_) SetLayeredWindowAttributes(dockPreview_, 0, 128, LWA_ALPHA);
  layout_.SetDocumentWindow(documentArea_);
  // The document area fills the client window whatever size it is given.
  area_ = std::make_unique<DocumentArea>();
  // The area does not own editors. It asks for them through the first callback and reports a
  // closed one through the second, while editors_ keeps the ownership.
  area_->CreateArea(
      documentArea_,
      [this](const Resource* r) {
        // find and not operator[], since asking for a resource without an editor must not leave an
        // empty entry in the map.
        auto it = editors_.find(r);
        return it == editors_.end() ? nullptr : dynamic_cast<ResourceWindow*>(it->second.get());
      },
      [this](ResourceWindow* editor) {
        const Resource* key = &editor->GetResource();
        // Deleted after the message that closed it has been handled.
        auto it = editors_.find(key);
        if (it != editors_.end()) {
          // The closing may have been started by a method of this same editor, so it is only
          // parked here. The WM_NULL posted below comes back through the message loop, once those
          // calls have returned, and HandleMessage then destroys it.
          closedEditors_.push_back(std::move(it->second));
          editors_.erase(it);
          PostMessageW(hwnd_, WM_NULL, 0, 0);
        }
        // Hidden panels come back when an editor closes.
        if (layout_.PanelsHidden()) TogglePanelsHidden();
      });
  SetWindowSubclass(documentArea_, &FitAreaToClient, 1, reinterpret_cast<DWORD_PTR>(area_.get()));
  area_->SetPanelToggle([this] { TogglePanelsHidden(); });
  SetEditorHost(this);
  // Undo and Redo follow the history that changed last (the active editor's).
  UndoHistory::CommandHook() = [this](bool canUndo, bool canRedo) {
    EnableMenuItem(menu_, 40004, MF_BYCOMMAND | (canUndo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu_, 40003, MF_BYCOMMAND | (canRedo ? MF_ENABLED : MF_GRAYED));
    if (mainStrip_) {
      mainStrip_->SetItemEnabled(canUndo, 40004);
      mainStrip_->SetItemEnabled(canRedo, 40003);
    }
    // Every recorded, undone or redone step may change what is unsaved.
    UpdateTitle();
  };
  UndoHistory::BeepHook() = [] { MessageBeep(0xFFFFFFFF); };
  // The Properties field being typed in commits before a save and before
  // the document is left.
  PendingFieldHook() = [this] {
    if (PropertiesPanel* properties = Properties()) properties->Grid().CommitEdit();
  };
  ResourceEditor::ModifiedHook() = [this](ResourceEditor& editor) {
    if (area_) area_->RepaintTabs();
    if (tree_) tree_->UpdateLabel(&editor.GetResource());
    UpdateTitle();
  };
  // From here on the layout can move and show the panels by their windows. The resource tree is
  // registered by itself because it is not kept in panels_.
  layout_.SetPanelWindow(kPanelResources, tree_->Handle());
  for (auto& [id, panel] : panels_) layout_.SetPanelWindow(id, panel->Handle());
}

// The resource tree has its own member and the other panels live in panels_. An unknown id, or a
// panel not created yet, gives null.
kit::DockPanel* MainWindow::Panel(int32_t id) {
  if (id == kPanelResources) return tree_.get();
  auto it = panels_.find(id);
  return it == panels_.end() ? nullptr : it->second.get();
}

void MainWindow::BuildMenu() {
  menu_ = CreateMenu();
  // An id of 0 stands for a separator.
  auto item = [](HMENU m, int id, const wchar_t* text) { AppendMenuW(m, id ? MF_STRING : MF_SEPARATOR, id, text); };
  HMENU file = CreatePopupMenu(), edit = CreatePopupMenu(), view = CreatePopupMenu(), add = CreatePopupMenu();
  // Kept because the tree's context menu shows this same submenu; it stays part of the File menu
  // and is only borrowed there.
  addMenu_ = add;
  item(file, 40007, L"&New project...\tCtrl+N");
  item(file, kCmdOpen, L"&Open project...\tCtrl+O");
  item(file, kCmdSave, L"&Save\tCtrl+S");
  item(file, kCmdSaveAs, L"Save As...");
  item(file, 0, nullptr);
  HMENU preview = CreatePopupMenu();
  item(preview, 40121, L"C/C++ source");
  item(preview, 40010, L"Resource");
  AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(preview), L"Code preview");
  item(file, kCmdClose, L"Close project");
  item(file, 0, nullptr);
  for (const auto& [id, text] : kAddCommands) item(add, id, text);
  AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(add), L"Add a resource...");
  item(file, 0, nullptr);
  item(file, kCmdNewInstance, L"New instance");
  item(file, 0, nullptr);
  item(file, kCmdQuit, L"&Quit\tCtrl+Q");
  item(edit, 40004, L"Undo\tCtrl+Z");
  item(edit, 40003, L"Redo\tCtrl+Y");
  item(edit, 0, nullptr);
  item(edit, 40001, L"Cut\tCtrl+X");
  item(edit, 40000, L"Copy\tCtrl+C");
  item(edit, 40009, L"Paste\tCtrl+V");
  item(edit, kCmdRemove, L"Delete\tDel");
  item(edit, 0, nullptr);
  item(edit, kCmdSelectAll, L"Select All\tCtrl+A");
  item(edit, 0, nullptr);
  item(edit, kCmdRename, L"Rename");
  item(edit, kCmdLanguage, L"Change language");
  item(view, kPanelResources, L"Resource Tree");
  item(view, kPanelProperties, L"Properties");
  item(view, 0, nullptr);
  AppendMenuW(view, MF_STRING | (GetSettings().Has(kOptionAutoSaveLayout) ? MF_CHECKED : 0), kCmdAutoSaveLayout,
              L"Auto Save Layout");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  HMENU options = CreatePopupMenu(), tools = CreatePopupMenu(), help = CreatePopupMenu();
  item(options, kCmdPreferences, L"Preferences...\tCtrl+P");
  // File, Edit and View take positions 0 to 2, and SetEditorMenu inserts the editor's popup at 3,
  // before Options. A new menu ahead of this one would need that position changed.
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Options");
  item(tools, kCmdAssociate, L"Associate .rc files with Dlgsmith");
  item(tools, kCmdMessages, L"Messages");
  item(help, kCmdHelp, L"Help\tF1");
  item(help, kCmdWebPage, L"Dlgsmith Web page");
  AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  item(help, 40115, L"Check for update");
  AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  item(help, kCmdContact, L"Contact author");
  item(help, kCmdAbout, L"About");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"Tools");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  // These depend on an editor's selection and history, so they start greyed and are switched by
  // UpdateEditCommands and the undo hook.
  for (int id : {40004, 40003, 40001, 40000, 40009, int(kCmdRemove), int(kCmdSelectAll)})
    EnableMenuItem(menu_, id, MF_BYCOMMAND | MF_GRAYED);
  // Pictures beside the commands: the submenus are drawn by the window.
  kit::MakeSubmenusOwnerDrawn(menu_);
  SetMenu(hwnd_, menu_);
}

void MainWindow::EnableDocumentCommands(bool open) {
  for (int id : {kCmdSave, kCmdSaveAs, kCmdClose, kCmdRename, kCmdLanguage})
    EnableMenuItem(menu_, id, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED));
  // Closing greys Delete, but opening does not enable it: that depends on the active editor's
  // selection and is left to UpdateEditCommands.
  if (!open) EnableMenuItem(menu_, kCmdRemove, MF_BYCOMMAND | MF_GRAYED);
  for (const auto& add : kAddCommands) EnableMenuItem(menu_, add.first, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED));
  if (!mainStrip_) return;
  for (int id : {int(kCmdSave), 40011, 40010, int(kCmdAddDialog), 40101, int(kCmdSymbols)})
    mainStrip_->SetItemEnabled(open, id);
  // Off in both cases, as a freshly opened document has no editor yet that could cut, copy or
  // paste.
  for (int id : {40001, 40000, 40009}) mainStrip_->SetItemEnabled(false, id);
}

// Called after every command and every undo step, so it compares with the title on display first
// and leaves an unchanged caption alone. For C:\work\app.rc with unsaved edits it gives "app.rc* -
// Dlgsmith". A path without a separator makes find_last_of return npos, and npos + 1 is 0, so the
// whole path is used.
void MainWindow::UpdateTitle() {
  if (!hwnd_) return;
  const Document& doc = GetDocument();
  std::u16string title = u"Dlgsmith";
  // "*" while anything is unsaved: the document's own changes or an edit
  // an open editor still holds.
  if (doc.open)
    title = doc.path.substr(doc.path.find_last_of(u"\\/") + 1) + (HasUnsavedChanges() ? u"*" : u"") + u" - Dlgsmith";
  wchar_t shown[600] = {};
  GetWindowTextW(hwnd_, shown, 600);
  if (title != U16(shown)) SetWindowTextW(hwnd_, W(title));
}

void MainWindow::SetStatus(const std::wstring& text) {
  // Kept apart from the bar, so that DumpStatus can report it and the preferences command can set
  // it again.
  statusText_ = text;
  if (status_) status_->SetText(text);
}

void MainWindow::TogglePanelsHidden() {
  layout_.SetPanelsHidden(!layout_.PanelsHidden());
  // The splitters go with the panels while the document area covers their place.
  for (auto& [handle, bar] : splitters_) ::ShowWindow(handle, layout_.PanelsHidden() ? SW_HIDE : SW_SHOWNA);
  LayoutMainWindow();
}

// Places the bars at the top and bottom and gives the rest to the layout. For a client height of
// 600 the middle starts at 26 + 3 = 29 and is 600 - 26 - 24 = 550 high, so it ends at 579, exactly
// where the 21 pixel status bar begins.
void MainWindow::LayoutMainWindow() {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  if (toolbarHost_) SetWindowPos(toolbarHost_->Handle(), nullptr, 0, 0, w, kit::ToolbarHost::kHeight, SWP_NOZORDER);
  if (status_) {
    status_->SetGripHidden(IsZoomed(hwnd_) != 0);
    SetWindowPos(status_->Handle(), nullptr, 0, h - kStatusHeight, w, kStatusHeight, SWP_NOZORDER);
  }
  const int top = kToolbarHeight + 3;
  // A very small window would give a negative height; 0 is the least the layout gets.
  const int height = std::max(0, h - kToolbarHeight - 24);
  // While the panels are hidden the layout tree is not run, since it would move the document area
  // back between them.
  if (layout_.PanelsHidden())
    SetWindowPos(documentArea_, nullptr, 0, top, w, height, SWP_NOZORDER);
  else
    layout_.LayoutAll(0, top, w, height);
  RepaintPanelArea();
}

// Bars and frames that went away leave their pixels behind until the
// windows under them repaint.
void MainWindow::RepaintPanelArea() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

// LayoutPlacer: the tree moves windows of the main window's client area.
void MainWindow::MoveWindow(LayoutWindow window, int x, int y, int width, int height) {
  SetWindowPos(static_cast<HWND>(window), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
void MainWindow::ShowWindow(LayoutWindow window, bool show) { ::ShowWindow(static_cast<HWND>(window), show ? SW_SHOW : SW_HIDE); }
LayoutWindow MainWindow::CreateSplitter(bool vertical) {
  // The bar reports drags through plain functions that get this window as owner and pass the work
  // to layout_. It has no size until the next layout pass. splitters_ owns it, and DestroySplitter
  // destroys it by erasing the entry.
  auto bar = std::make_unique<kit::SplitterBar>(
      vertical, [](void* owner, HWND h, int delta) { static_cast<MainWindow*>(owner)->layout_.MoveSplitter(h, delta); },
      this, [](void* owner, HWND h, int* lowest, int* highest) {
        return static_cast<MainWindow*>(owner)->layout_.SplitterRange(h, lowest, highest);
      });
  bar->Create(0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_);
  HWND h = bar->Handle();
  splitters_[h] = std::move(bar);
  return h;
}
void MainWindow::DestroySplitter(LayoutWindow splitter) { splitters_.erase(static_cast<HWND>(splitter)); }
void MainWindow::InvalidateWindow(LayoutWindow window) { InvalidateRect(static_cast<HWND>(window), nullptr, TRUE); }

void MainWindow::ShowPanel(int32_t id, bool show) {
  kit::DockPanel* panel = Panel(id);
  DockLeafNode* leaf = layout_.PanelLeaf(id);
  if (!panel || !leaf) return;
  // A floating panel is shown or hidden through its frame, and frameOpen remembers that for the
  // layout file. A docked one goes through the layout tree, which has to share out its space.
  if (panel->IsFloating()) {
    ::ShowWindow(panel->Frame()->Handle(), show ? SW_SHOW : SW_HIDE);
    leaf->frameOpen = show;
    return;
  }
  layout_.ShowLayoutLeaf(leaf, show);
  RepaintPanelArea();
}

// Takes a docked panel out of the layout and into a frame of its own. The place is the given
// rectangle, else the one it last floated at, else where it stands now. The current rectangle is
// read before anything moves, since the docked position is gone afterwards.
void MainWindow::FloatPanel(int32_t id, const RECT* at) {
  kit::DockPanel* panel = Panel(id);
  DockLeafNode* leaf = layout_.PanelLeaf(id);
  if (!panel || !leaf || panel->IsFloating()) return;
  RECT r;
  if (at) {
    r = *at;
  } else if (leaf->floatRect.left != kNeverFloated) {
    r = RECT{leaf->floatRect.left, leaf->floatRect.top, leaf->floatRect.right, leaf->floatRect.bottom};
  } else {
    GetWindowRect(panel->Handle(), &r);
  }
  layout_.SetLeafFloating(leaf, true);
  panel->SetFloating(true, &r);
  leaf->frameOpen = true;
  leaf->floatRect = LayoutRect{r.left, r.top, r.right, r.bottom};
  RepaintPanelArea();
}

// A targetId of 0 means the document area. Returns false without touching anything if a panel or
// target is missing or no zone was chosen.
bool MainWindow::DockPanelAt(int32_t id, int32_t targetId, DropZone zone) {
  kit::DockPanel* panel = Panel(id);
  DockLeafNode* leaf = layout_.PanelLeaf(id);
  DockLeafNode* target = targetId ? layout_.PanelLeaf(targetId) : layout_.DocumentLeaf();
  if (!panel || !leaf || !target || zone == kZoneNone) return false;
  // A docked panel is floated first, so moving one from dock to dock takes the same path as
  // dropping a floating one: its old place has been given up before it gets the new one.
  if (!panel->IsFloating()) FloatPanel(id, nullptr);
  RECT r;
  GetWindowRect(panel->Frame()->Handle(), &r);
  // The frame's place is noted while the frame still exists, so the next float can return to it.
  leaf->floatRect = LayoutRect{r.left, r.top, r.right, r.bottom};
  leaf->frameOpen = false;
  panel->SetFloating(false, nullptr);
  bool ok = layout_.DropLeaf(leaf, target, zone);
  LayoutMainWindow();
  return ok;
}

// A docked panel becomes floating as soon as the drag starts. The pointer then holds the frame at
// the middle of its width and 7 pixels down: for a 200 pixel wide frame and the pointer at (500,
// 300), the corner goes to (400, 293). A panel that already floats keeps the point where it was
// grabbed.
void MainWindow::BeginPanelDrag(kit::DockPanel* panel, int x, int y) {
  if (!panel->IsFloating()) {
    FloatPanel(panel->GetCommandId(), nullptr);
    RECT r;
    GetWindowRect(panel->Frame()->Handle(), &r);
    dragOffset_ = POINT{(r.right - r.left) / 2, 7};
  } else {
    dragOffset_ = POINT{x, y};
  }
  dropTarget_ = nullptr;
  dropZone_ = kZoneNone;
}

// Runs for each move of the drag: moves the frame, then looks for a drop place under the pointer.
// It only notes target and zone; nothing is docked until DropPanel.
void MainWindow::TrackPanelDrag(kit::DockPanel* panel) {
  if (!panel->IsFloating()) return;
  POINT p;
  GetCursorPos(&p);
  SetWindowPos(panel->Frame()->Handle(), nullptr, p.x - dragOffset_.x, p.y - dragOffset_.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::map<LayoutWindow, LayoutRect> rects;
  auto add = [&](HWND h) {
    RECT r;
    if (h && IsWindowVisible(h) && GetWindowRect(h, &r)) rects[h] = LayoutRect{r.left, r.top, r.right, r.bottom};
  };
  add(documentArea_);
  // Only visible docked windows can take a drop. The dragged panel and other floating ones are
  // left out.
  for (int32_t id : DockLayout::kPanelOrder)
    if (Panel(id) != panel && !Panel(id)->IsFloating()) add(Panel(id)->Handle());
  dropTarget_ = layout_.FindDropTarget(p.x, p.y, rects);
  // kNeverFloated in the left edge stands for no band at all and stays there when no zone is
  // found.
  LayoutRect band{kNeverFloated, 0, 0, 0};
  dropZone_ = dropTarget_ ? ComputeDropZone(rects[dropTarget_->window], p.x, p.y, &band) : kZoneNone;
  // The preview moves only when the band changes, not with each mouse move. Without a zone it is
  // parked beyond the screen's lower right corner and not hidden.
  if (!(band == dropRect_)) {
    dropRect_ = band;
    if (dropZone_ == kZoneNone)
      SetWindowPos(dockPreview_, nullptr, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWindowPos(dockPreview_, HWND_TOPMOST, band.left, band.top, band.Width(), band.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void MainWindow::DropPanel(kit::DockPanel* panel) {
  SetWindowPos(dockPreview_, nullptr, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Back to the value for no band, so that the next drag notices its first band as a change even
  // if it is the same one.
  dropRect_ = LayoutRect{kNeverFloated, 0, 0, 0};
  // Released away from any target, the panel simply stays floating where it was dropped.
  if (dropZone_ == kZoneNone || !dropTarget_) return;
  // The document area is passed on as 0, which is how DockPanelAt recognises it.
  int32_t target = dropTarget_->ContainsDocumentArea() ? 0 : dropTarget_->commandId;
  DockPanelAt(panel->GetCommandId(), target, dropZone_);
}

void MainWindow::PanelClosed(kit::DockPanel* panel) { ShowPanel(panel->GetCommandId(), false); }

void MainWindow::FloatPanelFromCaption(kit::DockPanel* panel) {
  if (panel->IsFloating()) return;
  // Floated where it stands (the content's rectangle with the frame round it).
  RECT r;
  GetWindowRect(panel->Handle(), &r);
  // Grows the rectangle by caption and borders, so the panel's content stays at its place on the
  // screen while the frame appears around it.
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
  FloatPanel(panel->GetCommandId(), &r);
}

void MainWindow::DockPanelFromCaption(kit::DockPanel* panel) {
  DockLeafNode* leaf = layout_.PanelLeaf(panel->GetCommandId());
  if (!leaf || !panel->IsFloating()) return;
  // Back into its old leaf; the frame's place is kept for the next float.
  RECT r;
  GetWindowRect(panel->Frame()->Handle(), &r);
  leaf->floatRect = LayoutRect{r.left, r.top, r.right, r.bottom};
  leaf->frameOpen = false;
  panel->SetFloating(false, nullptr);
  layout_.SetLeafFloating(leaf, false);
  // The leaf may have been hidden, for instance when the frame was closed, so it is shown
  // explicitly.
  layout_.ShowLayoutLeaf(leaf, true);
  LayoutMainWindow();
  RepaintPanelArea();
}

void MainWindow::ActivatePanel(kit::DockPanel* panel) {
  // The panel takes the keyboard: the editor that held it hears so, and the
  // clipboard keys go to the panel from now on.
  if (panel && panel->Handle()) SendMessageW(hwnd_, kit::UM_ACTIVATE, reinterpret_cast<WPARAM>(panel->Handle()), 0);
  // Comes after the message above on purpose: an editor can take the keyboard without activePanel_
  // changing, so a click on the same panel still has to bring the keyboard back.
  if (activePanel_ == panel) return;
  if (activePanel_) activePanel_->SetActive(false);
  activePanel_ = panel;
  if (panel) panel->SetActive(true);
}

// Goes by the real keyboard focus, not by activePanel_, and counts any window inside a panel, such
// as its search box. Command routing, accelerator keys and the Edit menu states all ask here
// whether the clipboard commands belong to a panel.
kit::DockPanel* MainWindow::PanelWithKeyboard() {
  HWND focus = GetFocus();
  if (!focus) return nullptr;
  for (int32_t id : DockLayout::kPanelOrder) {
    kit::DockPanel* panel = Panel(id);
    HWND window = panel ? panel->Handle() : nullptr;
    if (window && (focus == window || IsChild(window, focus))) return panel;
  }
  return nullptr;
}

// The position in the normal state, even while the window is maximised or minimised; the plain
// window rectangle would store the full screen.
LayoutRect MainWindow::RestoredRect() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd_, &placement);
  const RECT& r = placement.rcNormalPosition;
  return LayoutRect{r.left, r.top, r.right, r.bottom};
}

void MainWindow::SaveLayoutFile() {
  // Dragging a frame moves only the window, so each floating panel's leaf is brought up to date
  // here before the layout is written.
  for (int32_t id : DockLayout::kPanelOrder) {
    kit::DockPanel* panel = Panel(id);
    DockLeafNode* leaf = layout_.PanelLeaf(id);
    if (!panel || !leaf || !panel->IsFloating()) continue;
    RECT r;
    GetWindowRect(panel->Frame()->Handle(), &r);
    leaf->floatRect = LayoutRect{r.left, r.top, r.right, r.bottom};
    leaf->frameOpen = IsWindowVisible(panel->Frame()->Handle()) != 0;
  }
  std::string bytes = SerializeLayoutFile(layout_.Capture(RestoredRect()));
  if (port::WriteFileWhole(U16(layoutPath_), bytes) != port::WholeWrite::Ok) ShowLastError(U16(layoutPath_), kMbOk | kMbIconError);
}

std::string MainWindow::DumpLayout() {
  std::string out = layout_.Dump();
  for (int32_t id : DockLayout::kPanelOrder) {
    kit::DockPanel* panel = Panel(id);
    RECT r;
    GetWindowRect(panel->IsFloating() ? panel->Frame()->Handle() : panel->Handle(), &r);
    char line[160];
    std::snprintf(line, sizeof line, "panel %d %s %s %ld,%ld,%ld,%ld\n", id, panel->IsFloating() ? "floating" : "docked",
                  IsWindowVisible(panel->Handle()) ? "visible" : "hidden", r.left, r.top, r.right, r.bottom);
    out += line;
  }
  return out;
}

std::string MainWindow::DumpStatus() {
  std::string out = "status " + port::ToUtf8(U16(statusText_)) + "\n";
  out += "encoding " + port::ToUtf8(EncodingName(DocumentScriptEncoding())) + "\n";
  wchar_t title[256];
  GetWindowTextW(hwnd_, title, 256);
  out += "title " + port::ToUtf8(U16(title)) + "\n";
  return out;
}

bool MainWindow::OpenFile(const std::u16string& path) {
  // The path is captured by value, because the function runs later on the loader thread when the
  // caller's string may be gone. A result of true means that the load was started, not that the
  // file could be read.
  return StartLoad([path] { return OpenDocument(path); });
}

// Hands the load to a worker thread and returns; FinishOpen does the rest on the window's thread.
// Returns false if a load is running already or the user keeps the open document. The posted end
// message is handled only after this has returned to the message loop, so even a very short load
// finds loader_ set.
bool MainWindow::StartLoad(std::function<bool()> load) {
  // One load at a time; the window stays disabled while it runs.
  if (loader_) return false;
  if (GetDocument().open && !CloseFile()) return false;
  SetStatus(L"Loading...");
  tree_->Clear();
  // Stored for FinishOpen, which restores it when the load fails.
  treeShownBeforeLoad_ = tree_->Showing();
  tree_->ShowTree(false);
  // Both values are read before the window is disabled, because disabling takes the activation and
  // the focus away.
  activeBeforeLoad_ = GetActiveWindow() == hwnd_;
  focusBeforeLoad_ = GetFocus();
  EnableWindow(hwnd_, FALSE);
  load_ = std::move(load);
  loadResult_ = false;
  // The file is read on a worker thread, so that the window keeps painting
  // through a long load; the thread posts UM_LOAD_FINISHED when it ends.
  loader_ = CreateThread(nullptr, 0, &MainWindow::LoadThread, this, 0, nullptr);
  // Without a thread the load runs right here and is finished at once. loader_ is null then, so
  // FinishOpen has nothing to wait for.
  if (!loader_) {
    loadResult_ = load_();
    FinishOpen();
  }
  return true;
}

// Returns false if the user cancels. The filter texts are pairs of label and pattern, each ended
// by a zero; the literal's own terminator adds the second zero that ends the list. Filter
// positions count from 1, so the position chosen below must follow the order of the save list.
bool MainWindow::AskDocumentName(bool save, int kind, const std::wstring& initial, std::wstring& chosen) {
  static const wchar_t kOpenFilter[] =
      L"All compatible files\0*.rc;*.dll;*.exe;*.ocx;*.res\0"
      L"Resource Scripts (*.rc)\0*.rc\0"
      L"Win32 Portable Executable Files (*.exe, *.dll, *.ocx)\0*.exe;*.dll;*.ocx\0"
      L"Compiled Resource Scripts (*.res)\0*.res\0";
  static const wchar_t kSaveFilter[] =
      L"Resource Scripts (*.rc)\0*.rc\0"
      L"Win32 Portable Executable Files (*.exe, *.dll, *.ocx)\0*.exe;*.dll;*.ocx\0"
      L"Compiled Resource Scripts (*.res)\0*.res\0"
      L"C/C++ Source Files (*.c, *.cpp)\0*.c;*.cpp\0";
  kit::FileDialogRequest request;
  request.owner = hwnd_;
  request.save = save;
  request.filter = save ? kSaveFilter : kOpenFilter;
  // The save dialog starts at the filter of the document's kind.
  request.filterIndex = !save ? 1 : kind == kFilePe ? 2 : kind == kFileRes ? 3 : 1;
  request.defaultExtension = L"rc";
  request.initialName = initial;
  return kit::AskFileName(request, chosen);
}

DWORD WINAPI MainWindow::LoadThread(void* self) {
  auto* window = static_cast<MainWindow*>(self);
  // Nothing may leave the thread: a load that runs out of memory ends as a
  // failed one.
  try {
    window->loadResult_ = window->load_();
  } catch (const std::exception&) {
    window->loadResult_ = false;
    LogEntry(kLogError, u"Out of memory.");
  }
  // Posted last, when loadResult_ is final. The handle is still valid because WM_CLOSE is ignored
  // while loader_ is set.
  PostMessageW(window->hwnd_, UM_LOAD_FINISHED, 0, 0);
  return 0;
}

// Runs on the window's thread once the load has ended, and undoes what StartLoad did: it enables
// the window, gives back activation and focus, and then either restores the old tree state or
// fills the tree from the new document.
void MainWindow::FinishOpen() {
  if (loader_) {
    // The thread posts its message just before it returns, so it may still be running for a
    // moment. After the wait its result can be read without a lock.
    WaitForSingleObject(loader_, INFINITE);
    CloseHandle(loader_);
    loader_ = nullptr;
  }
  EnableWindow(hwnd_, TRUE);
  // Disabling the window gave the activation away: it comes back, with the
  // focus where it was.
  if (activeBeforeLoad_ && GetActiveWindow() != hwnd_) SetActiveWindow(hwnd_);
  if (focusBeforeLoad_ && IsWindow(focusBeforeLoad_) && IsWindowVisible(focusBeforeLoad_)) SetFocus(focusBeforeLoad_);
  // A script that did not exist was created empty and is open, though the
  // load reports no file read.
  if (!loadResult_ && !GetDocument().open) {
    tree_->ShowTree(treeShownBeforeLoad_);
    UpdateTitle();
    SetStatus(L"Ready");
    return;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // The tree is still hidden during the fill. If an old filter is set, this shows just its
  // matches, and clearing the text afterwards inserts the rest.
  tree_->Fill(GetDocument().resources);
  // A filter typed for the last file is not this file's.
  if (!tree_->Search().Text().empty()) tree_->SetSearchText(L"");
  QueryPerformanceCounter(&end);
  // Counter ticks to milliseconds: 25,000 ticks at 10,000,000 per second give 2.5.
  lastTreeFillMs_ = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  InvalidateRect(tree_->Tree(), nullptr, TRUE);
  tree_->ShowTree(true);
  tree_->SelectFirst();
  EnableDocumentCommands(true);
  UpdateTitle();
  SetStatus(L"Ready");
}

bool MainWindow::SaveAs(const std::u16string& path) {
  // Judged by the name chosen for the save, not by the kind of the open document.
  const bool exported = GetFileKind(path) == kFileC;
  bool ok = SaveDocumentAs(path);
  UpdateTitle();
  // C code is an export: the status says what went into it and that the
  // document still saves to its own file.
  if (exported && ok) SetStatus(Wide(CExportNote(port::FullPath(path))));
  else SetStatus(ok ? L"Saved" : L"Not saved");
  return ok;
}

bool MainWindow::Save() {
  if (!GetDocument().open) return false;
  const bool ok = SaveDocument(false);
  UpdateTitle();
  SetStatus(ok ? L"Saved" : L"Not saved");
  return ok;
}

// Returns true only when nothing of the document is left open. StartLoad and WM_CLOSE stop if it
// returns false, so every way out before the end must leave a usable document behind.
bool MainWindow::CloseFile() {
  // One question for the whole document, editors' held edits included:
  // Yes saves as Save does, No drops the changes, Cancel (or a save that
  // failed) keeps everything open.
  if (!ConfirmLeaveDocument()) {
    UpdateTitle();
    SetStatus(L"Not closed");
    return false;
  }
  if (!area_->CloseAll()) return false;
  // The editors and the tree refer to the document's resources by address, so both are emptied
  // before CloseDocument gives the resources up.
  editors_.clear();
  closedEditors_.clear();
  tree_->Clear();
  if (!CloseDocument()) {
    // The document is still there, so the tree that was just emptied is filled again.
    tree_->Fill(GetDocument().resources);
    tree_->SelectFirst();
    return false;
  }
  // The properties panel shows nothing of the closed document.
  if (PropertiesPanel* properties = Properties()) {
    properties->SetTarget(nullptr);
    properties->ClearObjects();
    properties->Grid().BeginUpdate();
    properties->Grid().EndUpdate();
  }
  EnableDocumentCommands(false);
  UpdateTitle();
  return true;
}

// Returns false if the command added nothing. Every added resource gets a tree item, one is
// selected, and an editor opens only if the command named a resource to activate; otherwise the
// last one added is merely selected.
bool MainWindow::AddNewResource(int command) {
  AddedResources added = RunAddCommand(hwnd_, command);
  if (added.filed.empty()) return false;
  for (Resource* r : added.filed) tree_->AddResource(r);
  tree_->SelectResource(added.activate ? added.activate : added.filed.back());
  UpdateTitle();
  if (added.activate) {
    GetDocument().current = added.activate;
    ActivateResource(added.activate);
  }
  return true;
}

void MainWindow::OpenAddress(const std::u16string& address) {
  // A function set here takes the place of the shell call and gets the address unchanged.
  if (opener_) {
    opener_(address);
    return;
  }
  // The shell's handler for the address (browser or mail program), maximised.
  const std::wstring target = Wide(address);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(hwnd_, L"open", target.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
  // ShellExecuteW reports success with a value above 32; anything up to that is an error code.
  if (result <= 32) SetStatus(L"No program opens " + target);
}

bool MainWindow::AssociateRcFiles() {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, and a cut path must not reach the registry.
  // Zero means the call failed and GetLastError has the reason.
  if (!length || length >= MAX_PATH) {
    ShowMessage(kit::SystemErrorText(length ? ERROR_INSUFFICIENT_BUFFER : GetLastError()), u"Dlgsmith", kMbIconError);
    return false;
  }
  // Every key and value is checked: the first failure is shown with the
  // system's text in place of the confirmation.
  for (const RegistryDefault& entry : RcAssociationValues(U16(program))) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(entry.key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr);
    if (status == ERROR_SUCCESS) {
      const std::wstring value = Wide(entry.value);
      // The size is in bytes and includes the terminator: a value of three characters is stored as
      // (3 + 1) * 2 = 8 bytes.
      status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
      // The key is closed whether or not the write worked. An error from closing counts only if
      // the write itself succeeded, so the earlier cause is the one shown.
      const LONG closed = RegCloseKey(key);
      if (status == ERROR_SUCCESS) status = closed;
    }
    if (status != ERROR_SUCCESS) {
      ShowMessage(u"Resource files could not be associated with Dlgsmith (HKEY_CLASSES_ROOT\\" + entry.key + u").\r\n" +
                      kit::SystemErrorText(static_cast<DWORD>(status)),
                  u"Dlgsmith", kMbIconError);
      return false;
    }
  }
  // Tells the shell that file associations have changed, so that it reads them anew.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  ShowMessage(u"Resource files are now associated with Dlgsmith.", u"Dlgsmith", kMbIconInformation);
  return true;
}

// Reached through WM_COMMAND, which drops commands while a load is running, so the cases need not
// check for that. Ids without a case of their own go to the active editor.
void MainWindow::RunCommand(int id) {
  switch (id) {
    case kCmdNew: {
      // A new script under a name the save dialog asks for, written at
      // once with its header, then read as any other.
      std::wstring file;
      if (!AskDocumentName(true, kFileScript, L"", file)) break;
      const std::u16string path = U16(file);
      StartLoad([path] { return NewDocument(path); });
      break;
    }
    case kCmdOpen: {
      std::wstring file;
      if (AskDocumentName(false, 0, L"", file)) OpenFile(U16(file));
      break;
    }
    case kCmdSave:
      Save();
      break;
    case kCmdSaveAs: {
      if (!GetDocument().open) break;
      std::wstring file;
      if (AskDocumentName(true, GetDocument().kind, Wide(GetDocument().path), file)) SaveAs(U16(file));
      break;
    }
    case kCmdClose:
      CloseFile();
      break;
    case kCmdQuit:
      // Posted, so this command finishes before WM_CLOSE begins to take the window down.
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case 40115:  // Check for update
      StartUpdateCheck(hwnd_, true);
      break;
    // Edit > Delete (and Shift+Delete) acts on the active editor's selection,
    // as Cut, Copy and Paste do; the resource tree removes resources through
    // its own menu and key.
    case kCmdRename:
      tree_->RenameResource();
      break;
    case kCmdLanguage:
      tree_->ChangeLanguage();
      break;
    case 40098: case 40099: case 40100: case 40101: case 40102: case 40103:
    case 40104: case 40105: case 40106: case 40109: case 40110:
      AddNewResource(id);
      break;
    case 40010:  // Code preview: the whole script, the C code, one resource's script
    case 40121:
    case 42012:
      // The parameter is the resource when the command came from the tree's context menu and 0
      // when it came from a key.
      RunCodeViewCommand(id, commandParameter_, [this](Resource* r) { return ActivateResource(r); });
      break;
    case kCmdMessages:
      ShowMessagesDialog(hwnd_);
      break;
    case kCmdAssociate:
      AssociateRcFiles();
      break;
    case kCmdNewInstance: {
      // The program's own path, no arguments.
      wchar_t program[MAX_PATH];
      const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      if (length && length < MAX_PATH &&
          CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        // Closing the handles does not end the new process; it only gives up this program's hold
        // on it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
      } else {
        ShowMessage(u"Dlgsmith could not be started again.\r\n" + kit::SystemErrorText(GetLastError()), u"Dlgsmith",
                    kMbIconError);
      }
      break;
    }
    case kCmdAbout:
      ShowAboutBox(hwnd_);
      break;
    case kCmdHelp:
      OpenAddress(GetWebAddresses().help);
      break;
    case kCmdWebPage:
      OpenAddress(GetWebAddresses().site);
      break;
    case kCmdContact:
      OpenAddress(FeedbackMailLink(GetWebAddresses().feedback, u"Dlgsmith", kProgramVersion));
      break;
    case kCmdSymbols:
      if (GetDocument().open) {
        ShowSymbolsDialog(hwnd_);
        UpdateTitle();
      }
      break;
    case kCmdPreferences:
      ShowOptionsDialog(hwnd_, -1);
      SetStatus(statusText_);
      break;
    case kCmdAutoSaveLayout: {
      Settings& s = GetSettings();
      s.Set(kOptionAutoSaveLayout, !s.Has(kOptionAutoSaveLayout));
      CheckMenuItem(menu_, kCmdAutoSaveLayout, MF_BYCOMMAND | (s.Has(kOptionAutoSaveLayout) ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    case kPanelResources:
    case kPanelProperties:
    case kPanelToolbox:
    case kPanelPalette:
    case kPanelElements: {
      DockLeafNode* leaf = layout_.PanelLeaf(id);
      kit::DockPanel* panel = Panel(id);
      // A floating panel counts as shown when its frame is visible, a docked one when its leaf is.
      // The command never hides a panel: one that is already shown is only activated.
      bool shown = panel->IsFloating() ? IsWindowVisible(panel->Frame()->Handle()) != 0 : leaf->IsVisible();
      if (!shown) ShowPanel(id, true);
      ActivatePanel(panel);
      break;
    }
    default:
      // What the main window does not handle goes to the active editor; the
      // clipboard commands only while no panel has the keyboard.
      if (IsSelectionCommand(id) && PanelWithKeyboard()) break;
      if (ResourceWindow* editor = ActiveEditor()) editor->OnCommand(id, commandParameter_);
      break;
  }
}

// ---- editors

HWND MainWindow::DocumentWindow() { return area_->Handle(); }
void MainWindow::FitDocumentWindow(HWND window) { area_->Fit(window); }
kit::PropertyGrid* MainWindow::PropertyGridOf() { return &Properties()->Grid(); }
void MainWindow::SetPropertiesTarget(PropertyTarget* target) { Properties()->SetTarget(target); }
void MainWindow::EditorShown(ResourceWindow* editor) {
  area_->RepaintTabs();
  // The shown editor holds the keyboard; the focus stays where the user put it.
  HWND window = editor ? editor->Handle() : nullptr;
  // The holder is changed before the previous one is told, so a handler that asks in between
  // already sees the new state. A wParam of 0 tells the previous window that it has lost the
  // keyboard.
  if (!window || window == focusHolder_) return;
  HWND previous = focusHolder_;
  focusHolder_ = window;
  if (previous && previous != hwnd_ && IsWindow(previous)) SendMessageW(previous, kit::UM_ACTIVATE, 0, 0);
}

namespace {
// A text field of the system's classes: an edit box, a rich edit, the edit
// of a combo box.
bool IsTextField(HWND window) {
  wchar_t name[32] = {};
  if (!window || !GetClassNameW(window, name, 32)) return false;
  return lstrcmpiW(name, L"Edit") == 0 || lstrcmpiW(name, L"RichEdit20W") == 0 || lstrcmpiW(name, L"RichEdit20A") == 0 ||
         lstrcmpiW(name, L"RICHEDIT50W") == 0;
}
}  // namespace

// Returns kKeyTaken when the key ran a command and 0 when it should go its normal way. With the
// focus in an edit box, Ctrl+C may have a command in the map, but the key is left to the box and 0
// comes back.
LRESULT MainWindow::DispatchAcceleratorKey(WPARAM key, LPARAM flags) {
  // The modifiers as they were when this key went down (the state of the
  // message queue): keys that arrive in one burst, as a paste of input or a
  // fast typist sends them, keep their Ctrl and Shift.
  uint32_t modifiers = 0;
  if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= kKeyCtrl;
  if (GetKeyState(VK_MENU) & 0x8000) modifiers |= kKeyAlt;
  if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= kKeyShift;
  const uint32_t code = KeyCode(modifiers, static_cast<uint32_t>(key));
  const int command = GetAcceleratorMap().Find(code);
  // A text field keeps its own clipboard, undo and select-all keys; a panel
  // with the keyboard gets the clipboard, delete and select-all keys as
  // plain keys instead of the editor's commands.
  const bool focusedWindowKey =
      (IsTextFieldKey(code) && IsTextField(GetFocus())) || (IsFocusedWindowKey(code) && PanelWithKeyboard());
  if (command && !focusedWindowKey) {
    // Set before the command is sent, because a command that opens a dialog runs a message loop
    // before SendMessageW returns. UM_CHAR reads it to drop the character belonging to this key.
    keyTaken_ = true;
    SendMessageW(hwnd_, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return kit::kKeyTaken;
  }
  keyTaken_ = false;
  // The window with the mouse capture or the keyboard holder gets the key
  // when the keyboard focus rests on no window that takes keys itself (the
  // main window or none); a focused window gets the key message anyway.
  HWND target = GetCapture();
  if (!target) target = focusHolder_;
  HWND focus = GetFocus();
  if (target && target != hwnd_ && IsWindow(target) && (!focus || focus == hwnd_))
    PostMessageW(target, kit::UM_KEYDOWN, key, flags);
  return 0;
}
void MainWindow::SetStatusReady() { SetStatus(L"Ready"); }

void MainWindow::SetEditorMenu(HMENU popup, const wchar_t* title) {
  if (!menu_) return;
  // The editor's popup is the fourth entry while it is there.
  for (int i = GetMenuItemCount(menu_) - 1; i >= 0; --i)
    if (editorMenu_ && GetSubMenu(menu_, i) == editorMenu_) RemoveMenu(menu_, static_cast<UINT>(i), MF_BYPOSITION);
  editorMenu_ = popup;
  if (popup) InsertMenuW(menu_, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title ? title : L"");
  DrawMenuBar(hwnd_);
}

void MainWindow::SetStatusPainter(std::function<void(HDC, const RECT&)> painter) {
  if (status_) status_->SetInfoPainter(std::move(painter));
}

void MainWindow::InvalidateStatusPane() {
  if (status_) status_->InvalidateInfoPane();
}

bool MainWindow::IsSelectionCommand(int id) {
  return id == 40000 || id == 40001 || id == 40009 || id == 40006 || id == kCmdSelectAll;
}

void MainWindow::UpdateEditCommands(ResourceWindow* editor) {
  // While a panel has the keyboard, the clipboard commands are not the
  // editor's.
  ResourceWindow* selection = PanelWithKeyboard() ? nullptr : editor;
  // Undo and Redo ask the editor itself, so they stay available while a panel has the keyboard;
  // the other entries go through selection, which is null then. Without an editor everything is
  // greyed.
  struct { int id; bool on; } states[] = {
      {40000, selection && selection->CanCopy()},  {40001, selection && selection->CanCut()},
      {40009, selection && selection->CanPaste()}, {40004, editor && editor->CanUndoCommand()},
      {40003, editor && editor->CanRedo()},        {40006, selection && selection->CanDeleteSelection()},
      {kCmdSelectAll, selection && selection->CanSelectAll()},
  };
  for (auto& s : states) {
    EnableMenuItem(menu_, s.id, MF_BYCOMMAND | (s.on ? MF_ENABLED : MF_GRAYED));
    if (mainStrip_) mainStrip_->SetItemEnabled(s.on, s.id);
  }
}

void MainWindow::RetitleTab(Resource* resource) {
  auto it = editors_.find(resource);
  if (it == editors_.end() || !area_) return;
  const std::u16string title = it->second->GetTitle();
  // The tab is found by its resource. A title that has not changed causes no repaint, which
  // matters because each label update in the tree comes through here.
  for (int i = 0; i < area_->Tabs().Count(); ++i)
    if (area_->Tabs().At(i).key == resource && area_->Tabs().At(i).title != title) {
      area_->SetTabTitle(resource, title);
      area_->RepaintTabs();
    }
}

// A resource without an open editor has no held edits; changes already written to the document are
// not counted here.
bool MainWindow::HasUnsavedEdits(Resource* resource) const {
  auto it = editors_.find(resource);
  return it != editors_.end() && it->second->IsModified();
}

// Shows the editor of a resource, making it on first use. Returns false if there is no editor for
// it, if the area refuses to show it or if it fails to open. Editors parked by an earlier close
// are destroyed first.
bool MainWindow::ActivateResource(Resource* resource) {
  if (!resource) return false;
  closedEditors_.clear();
  auto it = editors_.find(resource);
  bool made = false;
  if (it == editors_.end()) {
    std::unique_ptr<ResourceEditor> editor = CreateResourceEditor(*resource);
    // Only an editor that is also a ResourceWindow can be shown in the area; any other is dropped
    // here before it gets into the map.
    if (!editor || !dynamic_cast<ResourceWindow*>(editor.get())) {
      SetStatus(L"Ready");
      return false;
    }
    // Stored before ShowDocument, because the area looks editors up in this map through its
    // callback.
    it = editors_.emplace(resource, std::move(editor)).first;
    made = true;
  }
  auto* editor = static_cast<ResourceWindow*>(dynamic_cast<ResourceWindow*>(it->second.get()));
  // Read before the new editor is shown, as it would be the active one afterwards.
  ResourceWindow* previous = ActiveEditor();
  if (!area_->ShowDocument(editor)) {
    // Only an editor made in this call is thrown away; one that was open before stays.
    if (made) editors_.erase(it);
    return false;
  }
  if (previous && previous != editor) previous->Hide();
  if (!editor->Open()) {
    // The close callback takes the editor out of editors_ and parks it for deletion, so neither
    // the iterator nor the editor is used after this.
    area_->CloseTab(resource);
    return false;
  }
  return true;
}

// Code 13 opens a resource and 14 removes it after a question. The result is 1 only if the
// resource was really removed, and AskRemove marks the document modified on that value alone.
LRESULT MainWindow::OnResourceCommand(WPARAM code, Resource* resource) {
  if (code == 13) {
    GetDocument().current = resource;
    ActivateResource(resource);
    return 0;
  }
  if (code != 14 || !resource) return 0;
  if (ShowMessage(GetUiString(78), u"Dlgsmith", kMbYesNo | kMbIconQuestion) != kIdYes) return 0;
  if (!resource->CanDelete()) return 0;
  // Its editor closes first; a cancelled save question keeps the resource.
  if (!area_->CloseTab(resource)) return 0;
  // The tree goes first because its items point to the resource. Remove then hands over the
  // ownership, the name is released while the resource still exists, and it is destroyed when held
  // goes out of scope.
  tree_->RemoveResource(resource);
  std::unique_ptr<Resource> held = GetDocument().Remove(resource);
  if (held) held->ReleaseName();
  return 1;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SIZE:
      // The maximised state becomes the option that the next start reads
      // (not while the window is being placed, nor when minimised).
      if (placed_ && wParam != SIZE_MINIMIZED) GetSettings().Set(kOptionMaximized, wParam == SIZE_MAXIMIZED);
      LayoutMainWindow();
      return 0;
    case WM_INITMENUPOPUP:
      // What the clipboard holds may have changed since the editor last
      // said what its Edit commands do (another program copied).
      if (!loader_) UpdateEditCommands(ActiveEditor());
      break;
    case WM_COMMAND:
      // Commands wait for the document loader.
      if (loader_) return 0;
      // Kept for RunCommand, which gets only the id. The tree's context menu puts a resource here.
      commandParameter_ = lParam;
      RunCommand(LOWORD(wParam));
      // A command (the editors' own ones included) may have changed what is unsaved.
      UpdateTitle();
      return 0;
    case UM_LOAD_FINISHED:
      FinishOpen();
      return 0;
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::u16string> names;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the terminator and the second needs room for it.
        // For C:\a.rc the buffer holds 8 characters and is then cut back to the 7 that were
        // copied.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        names.push_back(U16(name));
      }
      DragFinish(drop);
      // -2 stands for a drop during a load and is ignored without a word; -1 means no usable file
      // was among the names. The names were copied out, so the drop handle could be released
      // above.
      const int chosen = loader_ ? -2 : ChooseDroppedScript(names);
      if (chosen == -1) SetStatus(L"No RC file found");
      else if (chosen >= 0) OpenFile(names[static_cast<size_t>(chosen)]);
      return 0;
    }
    case WM_MEASUREITEM:
      // A wParam of 0 marks a menu entry, anything else a control. The entries ask for this
      // because BuildMenu made the submenus owner-drawn.
      if (!wParam && kit::MeasureMenuItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_DRAWITEM:
      if (!wParam && kit::DrawMenuItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case kit::UM_RESOURCE_COMMAND:
      return OnResourceCommand(wParam, reinterpret_cast<Resource*>(lParam));
    case kit::UM_KEYDOWN:
      return DispatchAcceleratorKey(wParam, lParam);
    case kit::UM_CHAR: {
      // The character of a key that was a command is no character.
      if (keyTaken_) return 0;
      HWND target = GetCapture();
      if (!target) target = focusHolder_;
      HWND focus = GetFocus();
      if (GetForegroundWindow() == hwnd_ && target && target != hwnd_ && IsWindow(target) && (!focus || focus == hwnd_))
        PostMessageW(target, kit::UM_CHAR, wParam, lParam);
      return 0;
    }
    case kit::UM_ACTIVATE: {
      HWND window = reinterpret_cast<HWND>(wParam);
      // Nothing happens for the window that already holds the keyboard, which also ends the
      // exchange if handling the message sends it again.
      if (!window || !IsWindow(window) || window == focusHolder_) return 0;
      HWND previous = focusHolder_;
      focusHolder_ = window;
      if (previous && previous != hwnd_ && IsWindow(previous)) SendMessageW(previous, kit::UM_ACTIVATE, 0, 0);
      // The keyboard moves to the holder unless it is already inside it.
      HWND focus = GetFocus();
      // A focus already inside the window stays where it is; moving it to the outer window would
      // take the caret out of a field the user just clicked.
      if (focus != window && !IsChild(window, focus)) SetFocus(window);
      UpdateEditCommands(ActiveEditor());
      return 0;
    }
    case kit::UM_REDRAW_OBJECT:
      if (auto* object = reinterpret_cast<kit::Window*>(wParam)) InvalidateRect(object->Handle(), nullptr, TRUE), UpdateWindow(object->Handle());
      return 0;
    case WM_ENTERIDLE:
      // A menu or a modal box took over: the hovered window is left.
      ForgetHoveredWindow();
      break;
    case WM_NULL:
      // Posted by the callback for a closed tab. The calls that closed the editor have returned by
      // now, so it can be destroyed.
      closedEditors_.clear();
      return 0;
    case WM_SYSCOLORCHANGE:
      kit::ComputeInterfaceColours();
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_CLOSE:
      // The document closes first: a cancelled question keeps the program.
      if (loader_ || !CloseFile()) return 0;
      // Saved while the window and the floating frames still exist, since the layout is read from
      // their positions.
      if (GetSettings().Has(kOptionAutoSaveLayout)) SaveLayoutFile();
      SaveSettings();
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      // The holder is a child window that goes down with this one, so its handle is dropped here.
      focusHolder_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
