// The window base of the class layer: a C++ object per HWND with a virtual
// message handler, subclassing of controls, dialogs from templates, and
// the command targets that the router asks.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

#include "ide/framework/commandtable.h"

namespace zfw {

std::wstring W(const std::u16string& s);
std::u16string U(const std::wstring& s);
std::wstring LoadStr(UINT id);

// Every message box of the layer and the program goes through here, so
// that a test hook can record the boxes and answer them.
using MessageBoxHook = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
extern MessageBoxHook g_messageBoxHook;
int AfxMessageBox(HWND owner, const std::wstring& text, UINT type = MB_OK, const std::wstring& caption = L"ZLIDE");
// The system's message box with the text as a box shows it (long paths
// wrapped, see WrapLongRuns), the hook left out.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
  static CWnd* FromHandle(HWND hwnd);

  // Registers a class of the layer (once) and creates the window.
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int w,
                int h, HWND parent, HMENU idOrMenu, HBRUSH background = nullptr, HICON icon = nullptr);
  // Attaches to an existing (control) window, subclassing it; false (and
  // nothing attached) when the window's procedure cannot be replaced.
  bool SubclassCtrl(HWND hwnd);
  void DestroyWindow();

  // Commands the window knows, asked by the router.
  CommandTable& Commands() { return commands_; }
  const CommandTable& Commands() const { return commands_; }

  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, msg, w, l); }
  void MoveTo(int x, int y, int w, int h) const;
  void Show(bool on) const { ::ShowWindow(m_hWnd, on ? SW_SHOWNA : SW_HIDE); }
  std::wstring GetText() const;

 protected:
  virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
  LRESULT Default(UINT msg, WPARAM w, LPARAM l);
  virtual void OnFinalRelease() {}
  // Called last for a subclassed window, after its WM_NCDESTROY, when the
  // object no longer has a window; an object that owns itself may delete
  // itself here.
  virtual void PostNcDestroy() {}
  virtual bool IsMdiChild() const { return false; }

  CommandTable commands_;
  WNDPROC oldProc_ = nullptr;  // subclassed control's procedure
  HWND mdiClient_ = nullptr;   // frames: their MDI client (DefFrameProc)

 private:
  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  friend class CDialog;
};

// Centres a dialog on its owner (the screen's work area when it has none),
// inside the work area.
void CentreDialog(HWND dialog);

// A modal dialog from a template with virtual handlers.
class CDialog {
 public:
  explicit CDialog(UINT templateId) : templateId_(templateId) {}
  virtual ~CDialog() = default;
  INT_PTR DoModal(HWND owner);
  HWND m_hWnd = nullptr;

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { ::EndDialog(m_hWnd, IDOK); }
  virtual void OnCancel() { ::EndDialog(m_hWnd, IDCANCEL); }
  virtual bool OnCommand(WORD id, WORD code) { return false; }

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  UINT templateId_;
};

}  // namespace zfw
