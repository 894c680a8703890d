/*
 * Runs a modal dialog that lists the identifiers of the symbol table, shows who uses the selected
 * one and lets its value be changed. ShowSymbolsDialog keeps the state on its stack and publishes
 * it through g_state for the length of the modal call; the dialog procedure and its helpers find
 * it there. The rows are collected once, on WM_INITDIALOG, and list item i stands for rows[i], so
 * sorting reorders the vector and then refills the list. Modify opens a second modal dialog that
 * writes to the symbol table itself; afterwards the row, the list cell and the set of changed
 * names are brought into line.
 */
#include "dlgsmith/windows/panels/symbolsdialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/symbolrows.h"

namespace dlg {

namespace {

constexpr int kList = 1100;
constexpr int kUsers = 1102;
constexpr int kModify = 1103;
// This id and the next belong to the Modify dialog, the ones above to the symbol list.
constexpr int kValueEdit = 1105;
constexpr int kDefinedIn = 1107;

// Copies code unit by code unit, which loses nothing on Windows, where wchar_t also has 16 bits.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

struct SymbolsState {
  std::vector<SymbolRow> rows;
  SymbolSort sort;
  // Holds names, not row numbers, so that the marks survive a sort. It lasts for one showing of
  // the dialog.
  std::set<std::u16string> changed;
};

// Passed both ways: value is the number shown at the start and, after IDOK, the one the symbol
// table accepted.
struct ModifyState {
  std::u16string name;
  int32_t value = 0;
};

// Points to a local of ShowSymbolsDialog and is null outside its modal call, so no pointer taken
// from it may be kept.
SymbolsState* g_state = nullptr;

// Rebuilds the list in the order of rows. This drops the selection, which is why the users' list
// is emptied and Modify disabled at the end.
void FillRows(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  int row = 0;
  for (const SymbolRow& r : g_state->rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row++;
    std::wstring name = Wide(r.name), value = Wide(SymbolValueText(r.value));
    std::wstring readOnly = Wide(GetUiString(r.readOnly ? 42 : 43));
    item.pszText = name.data();
    const int at = ListView_InsertItem(list, &item);
    ListView_SetItemText(list, at, 1, value.data());
    ListView_SetItemText(list, at, 2, readOnly.data());
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  SendDlgItemMessageW(dialog, kUsers, LB_RESETCONTENT, 0, 0);
  EnableWindow(GetDlgItem(dialog, kModify), FALSE);
}

void ShowSortArrows(HWND dialog) {
  HWND header = ListView_GetHeader(GetDlgItem(dialog, kList));
  for (int c = 0; c < 4; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    // The present format is read first because fmt also holds the alignment. Both arrow bits are
    // then cleared, so the column sorted before loses its arrow.
    Header_GetItem(header, c, &item);
    item.fmt &= ~(HDF_SORTDOWN | HDF_SORTUP);
    if (c == g_state->sort.column) item.fmt |= g_state->sort.descending ? HDF_SORTDOWN : HDF_SORTUP;
    Header_SetItem(header, c, &item);
  }
}

// Gives -1 when nothing is selected; callers check the range.
int SelectedRow(HWND dialog) { return ListView_GetNextItem(GetDlgItem(dialog, kList), -1, LVNI_SELECTED); }

void ShowUsers(HWND dialog, int row) {
  SendDlgItemMessageW(dialog, kUsers, LB_RESETCONTENT, 0, 0);
  bool modifiable = false;
  if (row >= 0 && row < static_cast<int>(g_state->rows.size())) {
    const SymbolRow& r = g_state->rows[static_cast<size_t>(row)];
    // The entry is looked up by name each time, and Modify is enabled only if it is still found
    // and not read-only. An invalid row leaves the users' list empty and the button disabled.
    if (SymbolEntry* entry = GetSymbolTable().Find(r.name)) {
      for (const std::u16string& user : SymbolUsers(entry->second, GetDocument().resources))
        SendDlgItemMessageW(dialog, kUsers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(user).c_str()));
      modifiable = !entry->second.readOnly;
    }
  }
  EnableWindow(GetDlgItem(dialog, kModify), modifiable);
}

INT_PTR CALLBACK ModifyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ModifyState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Later messages get the state back from DWLP_USER.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<ModifyState*>(lParam);
      SetWindowTextW(dialog, Wide(state->name).c_str());
      SetDlgItemTextW(dialog, kValueEdit, Wide(SymbolValueText(state->value)).c_str());
      SetDlgItemTextW(dialog, kDefinedIn, Wide(GetDocument().headerPath).c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        wchar_t text[32] = {};
        GetDlgItemTextW(dialog, kValueEdit, text, 32);
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text, &end, 10);
        // The whole text must be a number: "12x" stops at x and is refused, and an empty field
        // leaves end at text. A minus sign is accepted: "-1" wraps to the largest unsigned long,
        // which the cast turns into -1.
        const bool number = end != text && end && *end == 0;
        // The table is changed here, before the dialog closes. If it refuses the value, the dialog
        // stays open for another try.
        if (number && GetSymbolTable().ChangeValue(state->name, static_cast<int32_t>(value))) {
          state->value = static_cast<int32_t>(value);
          EndDialog(dialog, IDOK);
        } else {
          ShowMessage(GetUiString(899), GetUiString(174), kMbIconError);
        }
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

void Modify(HWND dialog) {
  const int row = SelectedRow(dialog);
  if (row < 0 || row >= static_cast<int>(g_state->rows.size())) return;
  SymbolRow& r = g_state->rows[static_cast<size_t>(row)];
  SymbolEntry* entry = GetSymbolTable().Find(r.name);
  if (!entry || entry->second.readOnly) return;
  ModifyState state{r.name, r.value};
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(143), dialog, ModifyDialogProc,
                      reinterpret_cast<LPARAM>(&state)) != IDOK)
    return;
  // Only the copies need updating now. The one cell is rewritten in place, so selection and row
  // order stay as they are even when the list is sorted by value.
  r.value = state.value;
  g_state->changed.insert(r.name);
  std::wstring value = Wide(SymbolValueText(r.value));
  ListView_SetItemText(GetDlgItem(dialog, kList), row, 1, value.data());
  SetDocumentModified(true);
}

INT_PTR CALLBACK SymbolsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowTextW(dialog, Wide(GetUiString(211)).c_str());
      SetDlgItemTextW(dialog, 1101, Wide(GetUiString(212)).c_str());
      SetDlgItemTextW(dialog, kModify, Wide(GetUiString(897)).c_str());
      SetDlgItemTextW(dialog, IDOK, Wide(GetUiString(2)).c_str());
      HWND list = GetDlgItem(dialog, kList);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
      RECT r;
      GetClientRect(list, &r);
      const int w = r.right;
      // The widths add up to five quarters of the list: 400 pixels give 200, 100, 100 and 100, so
      // the list scrolls sideways.
      struct { std::u16string title; int width; } columns[] = {
          {GetUiString(41), w / 2}, {GetUiString(40), w / 4}, {GetUiString(39), w / 4}, {u"File", w / 4}};
      for (int i = 0; i < 4; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        std::wstring title = Wide(columns[i].title);
        c.pszText = title.data();
        c.cx = columns[i].width;
        ListView_InsertColumn(list, i, &c);
      }
      g_state->rows = CollectSymbolRows(GetSymbolTable());
      FillRows(dialog);
      return TRUE;
    }
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{200, 300};
      return TRUE;
    case WM_SIZE: {
      // The list on all four edges, the users' list and label at the bottom,
      // the buttons at the bottom right.
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      RECT button;
      GetWindowRect(GetDlgItem(dialog, IDOK), &button);
      const int bw = button.right - button.left, bh = button.bottom - button.top;
      SetWindowPos(GetDlgItem(dialog, IDOK), nullptr, w - bw - 10, h - bh - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      SetWindowPos(GetDlgItem(dialog, kModify), nullptr, w - 2 * bw - 16, h - bh - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // Worked from the bottom up. With a client area of 400 by 300 and a button of 75 by 23, the
      // buttons start at y 267, the users' list at 193, its label at 177, and the symbol list runs
      // from 10 to 173.
      const int usersTop = h - bh - 20 - 64;
      SetWindowPos(GetDlgItem(dialog, kUsers), nullptr, 10, usersTop, std::max(10, w - 20), 64, SWP_NOZORDER);
      SetWindowPos(GetDlgItem(dialog, 1101), nullptr, 10, usersTop - 16, std::max(10, w - 20), 14, SWP_NOZORDER);
      SetWindowPos(GetDlgItem(dialog, kList), nullptr, 10, 10, std::max(10, w - 20), std::max(10, usersTop - 30),
                   SWP_NOZORDER);
      InvalidateRect(dialog, nullptr, TRUE);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom != kList) return FALSE;
      if (header->code == LVN_ITEMCHANGED) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
        // This notification also comes for focus changes and deselection; only a row that becomes
        // selected refreshes the users.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) ShowUsers(dialog, change->iItem);
      } else if (header->code == NM_DBLCLK) {
        // The button's state carries the read-only rule set by ShowUsers, so a double click obeys
        // it too.
        if (IsWindowEnabled(GetDlgItem(dialog, kModify))) Modify(dialog);
      } else if (header->code == LVN_COLUMNCLICK) {
        auto* click = reinterpret_cast<NMLISTVIEW*>(lParam);
        if (g_state->sort.Click(click->iSubItem)) {
          // The rows must be sorted before the refill, as clicks and colours find a symbol by its
          // list index.
          SortSymbolRows(g_state->rows, g_state->sort);
          FillRows(dialog);
          ShowSortArrows(dialog);
        }
      } else if (header->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        LRESULT result = CDRF_DODEFAULT;
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
          // Without this answer the list view would send no per-item stage, and no row could be
          // coloured.
          result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          const size_t row = draw->nmcd.dwItemSpec;
          if (row < g_state->rows.size()) {
            const SymbolRow& r = g_state->rows[row];
            // Tested before read-only, so a changed symbol keeps its green in either case.
            if (g_state->changed.count(r.name)) draw->clrText = RGB(0, 128, 0);
            else if (r.readOnly) draw->clrText = RGB(192, 0, 0);
          }
        }
        // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; TRUE only
        // says that it was handled.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kModify) Modify(dialog);
      else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowSymbolsDialog(HWND owner) {
  SymbolsState state;
  // Must be set before the dialog is created, since WM_INITDIALOG already fills the rows through
  // it.
  g_state = &state;
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(121), owner, SymbolsDialogProc, 0);
  g_state = nullptr;
}

}  // namespace dlg
