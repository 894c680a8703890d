// The variable watch panes: a list view in report style with the rows of
// the watch model as a tree in its first column (indent, a yellow cell or
// a cell with a plus). A double click or "+" / "-" opens and closes a row;
// "*" opens a row with everything under it, Delete hides a row with its
// children; every stop rebuilds all rows.
#include <algorithm>

#include "ide/debugger/windows/debugwindows.h"
#include "port/port.h"

namespace zdbgwin {

namespace {
constexpr int kListId = 321;
}

bool CVarWatchPane::CreatePane(const std::wstring& title, HWND frame, UINT id) {
  if (!Create(title, frame, id)) return false;
  child_ = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                             0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (!child_) return false;
  images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 0);
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(397), IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
  if (!images_ || !bmp) return false;
  ImageList_Add(images_, bmp, nullptr);
  ::DeleteObject(bmp);
  ::SendMessageW(child_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  const struct {
    const wchar_t* heading;
    int width;
  } columns[] = {{L"变量名", 150}, {L"变量值", 200}, {L"变量类型", 200}, {L"数组大小", 150}};
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.fmt = LVCFMT_LEFT;
    c.cx = columns[i].width;
    c.pszText = const_cast<wchar_t*>(columns[i].heading);
    ::SendMessageW(child_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  ::SendMessageW(child_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES);
  return true;
}

CVarWatchPane::~CVarWatchPane() {
  if (images_) ImageList_Destroy(images_);
}

void CVarWatchPane::OnDebugVariables(const std::vector<zdbg::WatchVariable>& list) {
  tree_ = zdbg::WatchTree(list);
  expanded_.clear();
  removed_.clear();
  Refill();
}

void CVarWatchPane::OnDebugClear() {
  tree_ = zdbg::WatchTree();
  expanded_.clear();
  removed_.clear();
  Refill();
}

void CVarWatchPane::Refill() {
  shown_.clear();
  std::function<void(const std::vector<zdbg::WatchRow>&, int)> walk = [&](const std::vector<zdbg::WatchRow>& rows,
                                                                          int depth) {
    for (const zdbg::WatchRow& r : rows) {
      if (std::find(removed_.begin(), removed_.end(), &r) != removed_.end()) continue;
      bool open = std::find(expanded_.begin(), expanded_.end(), &r) != expanded_.end();
      shown_.push_back({&r, depth, open});
      if (open) walk(r.children, depth + 1);
    }
  };
  walk(tree_.Roots(), 0);
  ::SendMessageW(child_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(child_, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const zdbg::WatchRow& r = *shown_[i].row;
    std::wstring texts[4] = {zfw::W(r.name), zfw::W(r.value), zfw::W(r.type), zfw::W(r.dims)};
    LVITEMW it = {};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
    it.iItem = static_cast<int>(i);
    it.iImage = r.image;
    it.iIndent = shown_[i].depth;
    it.pszText = texts[0].data();
    ::SendMessageW(child_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    for (int c = 1; c < 4; ++c) {
      LVITEMW s = {};
      s.iSubItem = c;
      s.pszText = texts[c].data();
      ::SendMessageW(child_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&s));
    }
  }
  ::SendMessageW(child_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(child_, nullptr, TRUE);
}

void CVarWatchPane::Toggle(int item) {
  if (item < 0 || static_cast<size_t>(item) >= shown_.size()) return;
  const zdbg::WatchRow* r = shown_[static_cast<size_t>(item)].row;
  if (!tree_.Expand(*r)) return;
  auto at = std::find(expanded_.begin(), expanded_.end(), r);
  if (at == expanded_.end())
    expanded_.push_back(r);
  else
    expanded_.erase(at);
  Refill();
  ::SendMessageW(child_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

void CVarWatchPane::ExpandAll() {
  expanded_.clear();
  for (const zdbg::WatchRow& r : tree_.Roots()) tree_.ExpandAll(r, expanded_);
  Refill();
}

LRESULT CVarWatchPane::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case zdbg::WM_DEBUG_CLEAR_WATCH: OnDebugClear(); return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->hwndFrom == child_ && hdr->code == NM_DBLCLK) {
        Toggle(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
        return 0;
      }
      if (hdr->hwndFrom == child_ && hdr->code == LVN_KEYDOWN) {
        WORD key = reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey;
        int item = static_cast<int>(::SendMessageW(child_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (item < 0) return 0;
        const zdbg::WatchRow* row = shown_[static_cast<size_t>(item)].row;
        if (key == VK_ADD || key == VK_SUBTRACT) {
          bool open = shown_[static_cast<size_t>(item)].expanded;
          if (open == (key == VK_SUBTRACT)) Toggle(item);
        } else if (key == VK_MULTIPLY) {
          // The row and everything under it, up to the tree's budget of rows.
          std::vector<const zdbg::WatchRow*> opened;
          tree_.ExpandAll(*row, opened);
          for (const zdbg::WatchRow* r : opened)
            if (std::find(expanded_.begin(), expanded_.end(), r) == expanded_.end()) expanded_.push_back(r);
          Refill();
        } else if (key == VK_DELETE) {
          // Gone from the display until the next stop rebuilds the rows.
          removed_.push_back(row);
          Refill();
        }
        return 0;
      }
      break;
    }
    default: break;
  }
  return CWatchPaneBase::WindowProc(msg, w, l);
}

std::string CVarWatchPane::Dump() const {
  std::string out;
  int n = static_cast<int>(::SendMessageW(child_, LVM_GETITEMCOUNT, 0, 0));
  out += "rows=" + std::to_string(n) + "\n";
  wchar_t buf[512];
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      LVITEMW it = {};
      it.iSubItem = c;
      it.pszText = buf;
      it.cchTextMax = 511;
      buf[0] = 0;
      ::SendMessageW(child_, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      out += (c ? " | " : std::string(2 * static_cast<size_t>(shown_[static_cast<size_t>(i)].depth), ' ')) +
             port::ToUtf8(zfw::U(buf));
    }
    out += "\n";
  }
  return out;
}

}  // namespace zdbgwin
