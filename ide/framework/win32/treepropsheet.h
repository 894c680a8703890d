// The settings dialogs' kit: resizable modal dialogs with anchored
// controls, pages made from child dialog templates, and a tree property
// sheet that lists its pages (caption and icon) in a tree beside the
// active page, with pages that can be disabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/framework/anchors.h"
#include "ide/framework/win32/wnd.h"

#include <commctrl.h>

namespace zfw {

// Anchored children of a dialog window, laid out again at every WM_SIZE.
class CAnchorSet {
 public:
  void Begin(HWND parent);
  void Add(HWND parent, int id, AnchorPoint tl, AnchorPoint br);
  void AddWindow(HWND parent, HWND child, AnchorPoint tl, AnchorPoint br);
  void Layout(HWND parent) const;

 private:
  AnchorLayout layout_;
  std::vector<std::pair<int, HWND>> windows_;
};

// A page: a child dialog made from its template the first time the sheet
// shows it.
class CResizablePage {
 public:
  explicit CResizablePage(UINT templateId, int iconId = 0) : m_templateId(templateId), m_iconId(iconId) {}
  virtual ~CResizablePage();
  CResizablePage(const CResizablePage&) = delete;
  CResizablePage& operator=(const CResizablePage&) = delete;

  bool Create(HWND parent);
  std::wstring Caption() const;  // the template's caption
  void AddAnchor(int id, AnchorPoint tl, AnchorPoint br) { anchors_.Add(m_hWnd, id, tl, br); }

  HWND m_hWnd = nullptr;
  UINT m_templateId;
  int m_iconId;
  bool m_whiteBackground = false;
  bool m_enabled = true;

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnSize(int cx, int cy) { anchors_.Layout(m_hWnd); }
  virtual INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l, bool& handled) { return 0; }
  CAnchorSet anchors_;

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
};

class CTreePropSheet : public CWnd {
 public:
  void AddPage(CResizablePage* page) { pages_.push_back(page); }
  bool Create(HWND parent, const RECT& rect);
  // Shows page i (creating it the first time); false for a disabled page.
  bool SetActivePage(int i);
  int GetActiveIndex() const { return active_; }
  CResizablePage* GetActivePage() const { return active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr; }
  CResizablePage* GetPage(int i) const { return pages_[static_cast<size_t>(i)]; }
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  void EnablePage(int i, bool on);
  HWND TreeWindow() const { return tree_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void LayoutPages();
  std::vector<CResizablePage*> pages_;
  std::vector<HTREEITEM> items_;
  HWND tree_ = nullptr;
  HWND caption_ = nullptr;
  HIMAGELIST images_ = nullptr;
  int active_ = -1;
  bool selecting_ = false;
};

// A modal dialog whose controls keep their anchors when it is resized.
class CResizableDialog {
 public:
  explicit CResizableDialog(UINT templateId) : templateId_(templateId) {}
  virtual ~CResizableDialog() = default;
  INT_PTR DoModal(HWND owner);
  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }
  void AddAnchor(int id, AnchorPoint tl, AnchorPoint br) { anchors_.Add(m_hWnd, id, tl, br); }
  // Places the sheet over the placeholder control; false without one.
  bool EmbedPropertySheet(CTreePropSheet& sheet, int placeholderId);
  // The innermost modal dialog of this kind that is open (the test hook's handle).
  static CResizableDialog* Active();
  HWND m_hWnd = nullptr;

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual bool OnCommand(WORD id, WORD code) { return false; }
  virtual INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l, bool& handled) { return 0; }
  CAnchorSet anchors_;

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  UINT templateId_;
  CResizableDialog* outer_ = nullptr;
};

// The folder picker; false when cancelled.
bool PickFolder(HWND owner, const std::wstring& title, const std::wstring& start, std::wstring& chosen);

}  // namespace zfw
