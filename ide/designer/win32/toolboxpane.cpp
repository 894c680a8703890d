/*
 * Shows the toolbox entries as a list of captioned icons and starts a drag when one is pulled out.
 * CreatePane makes the window, the list view and the icons, then has FillToolBox insert the rows.
 * An entry's id serves twice: it names the caption's string resource, and it travels as the item's
 * lParam until WindowProc reads it back for the drag.
 */
#include "ide/designer/win32/toolboxpane.h"

#include <commctrl.h>

#include "ide/designer/canvas/zfl_controls.h"
#include "ide/designer/win32/designer_res.h"
#include "ide/framework/win32/toolboxdrag.h"

namespace zdesigner {

namespace {
constexpr UINT kListId = 321;
}

bool CZFLEditorToolBoxPane::CreatePane(HWND frame, UINT titleId, UINT id) {
  if (!Create(zfw::LoadStr(titleId), frame, id)) return false;
  list_ = ::CreateWindowExW(0, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | LVS_LIST |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!list_) return true;  // the pane exists but stays empty
  // The icon strip: 20-pixel images on white; a width that is no multiple
  // of 20 leaves the items without icons.
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  if (HBITMAP strip = static_cast<HBITMAP>(
          ::LoadImageW(inst, MAKEINTRESOURCEW(IDB_FORM_TOOLBOX), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))) {
    BITMAP bm{};
    ::GetObjectW(strip, sizeof bm, &bm);
    if (bm.bmWidth > 0 && bm.bmWidth % 20 == 0) {
      images_ = ::ImageList_Create(20, bm.bmHeight, ILC_COLOR24 | ILC_MASK, bm.bmWidth / 20, 0);
      // White becomes the transparent colour. The image list keeps its own copy, so the strip can
      // be deleted below. A strip 60 pixels wide would give three images.
      if (images_) ::ImageList_AddMasked(images_, strip, RGB(255, 255, 255));
    }
    ::DeleteObject(strip);
  }
  if (images_) ListView_SetImageList(list_, images_, LVSIL_SMALL);
  // Filled after the icons are loaded, since the rows ask for an image only when images_ is set.
  FillToolBox();
  return true;
}

void CZFLEditorToolBoxPane::FillToolBox() {
  // Emptied first, so that a second call does not double the rows.
  ListView_DeleteAllItems(list_);
  int row = 0;
  for (const canvas::ToolboxEntry& item : canvas::kToolboxEntries) {
    std::wstring caption = zfw::LoadStr(static_cast<UINT>(item.id));
    LVITEMW lv{};
    lv.mask = LVIF_TEXT | LVIF_PARAM | (images_ ? LVIF_IMAGE : 0);
    lv.iItem = row++;
    // The list view copies the text on insertion, so a caption local to the loop is enough.
    lv.pszText = caption.data();
    lv.iImage = item.image;
    lv.lParam = item.id;
    ListView_InsertItem(list_, &lv);
  }
}

void CZFLEditorToolBoxPane::AdjustLayout(int cx, int cy) {
  if (list_) ::MoveWindow(list_, 0, 0, cx, cy, TRUE);
}

LRESULT CZFLEditorToolBoxPane::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr && hdr->hwndFrom == list_ && hdr->code == LVN_BEGINDRAG) {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
      LVITEMW lv{};
      lv.mask = LVIF_PARAM;
      lv.iItem = nm->iItem;
      if (ListView_GetItem(list_, &lv)) zfw::DragToolboxItem(static_cast<int>(lv.lParam));
      return 0;
    }
  }
  if (msg == WM_DESTROY && images_) {
    ::ImageList_Destroy(images_);
    images_ = nullptr;
  }
  return zfw::CDockablePane::WindowProc(msg, w, l);
}

std::unique_ptr<zfw::CDockablePane> CreateFormToolBoxPane(HWND frame, UINT titleId, UINT id) {
  auto pane = std::make_unique<CZFLEditorToolBoxPane>();
  // The result of CreatePane is not passed on: a non-null pane does not prove that its window
  // exists.
  pane->CreatePane(frame, titleId, id);
  return pane;
}

}  // namespace zdesigner
