// Windows made with CreateWindowEx of the hex view's self-creating class:
// each gets its own view object, which works as a hex view and goes away
// with its window. Prints one line per check; exits non-zero on a failure.
#include <cstdio>

#include "ide/debugger/windows/debugwindows.h"

namespace {
int g_failures = 0;
void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++g_failures;
}

// A parent that records the views' EN_CHANGE notifications.
int g_changes = 0;
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND && HIWORD(w) == EN_CHANGE && LOWORD(w) == 77) ++g_changes;
  return ::DefWindowProcW(h, msg, w, l);
}
}  // namespace

int main() {
  using zdbgwin::CHexEditBase;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSW pc = {};
  pc.lpfnWndProc = ParentProc;
  pc.hInstance = inst;
  pc.lpszClassName = L"HexTestParent";
  ::RegisterClassW(&pc);
  HWND parent = ::CreateWindowExW(0, L"HexTestParent", L"hex", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr, inst, nullptr);
  Check(parent != nullptr, "parent window");

  // The class exists once a view has been constructed (as the memory window does).
  { CHexEditBase first; }
  Check(CHexEditBase::LiveCount() == 0, "a view on the stack is gone at scope end");
  WNDCLASSEXW wc = {sizeof wc};
  Check(::GetClassInfoExW(inst, L"CHexEditBase_SC", &wc) != 0, "class CHexEditBase_SC registered");
  Check((wc.style & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS)) == (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS),
        "class styles");

  HWND views[3] = {};
  for (int i = 0; i < 3; ++i)
    views[i] = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"CHexEditBase_SC", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                                 10, 10 + 80 * i, 360, 70, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)),
                                 inst, nullptr);
  Check(views[0] && views[1] && views[2], "three windows created with CreateWindowEx");
  Check(CHexEditBase::LiveCount() == 3, "one live view per window");
  auto* view = dynamic_cast<CHexEditBase*>(zfw::CWnd::FromHandle(views[0]));
  Check(view != nullptr && view->m_hWnd == views[0], "the view is attached to its window");
  Check(view && view->AutoDelete(), "its auto-delete flag is set");
  Check(zfw::CWnd::FromHandle(views[1]) != view, "each window has its own view");

  if (view) {
    // It works as a hex view: data, typing a digit, the change notification.
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    view->SetData(4, bytes);
    ::SetFocus(views[0]);
    ::SendMessageW(views[0], WM_CHAR, L'A', 0);
    Check(view->model().length() == 4 && view->model().data()[0] == 0xA2, "typing overwrites the high nibble");
    Check(g_changes == 1, "EN_CHANGE reaches the parent with the window's id");
    ::UpdateWindow(views[0]);
  }

  ::DestroyWindow(views[0]);
  Check(CHexEditBase::LiveCount() == 2, "destroying a window deletes its view");
  ::DestroyWindow(parent);  // the other two go with their parent
  Check(CHexEditBase::LiveCount() == 0, "destroying the parent deletes the children's views");

  // A view attached to a window it did not make is not deleted with it.
  HWND plain = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, inst, nullptr);
  {
    CHexEditBase own;
    Check(own.SubclassCtrl(plain), "a view attaches to an existing window");
    ::DestroyWindow(plain);
    Check(CHexEditBase::LiveCount() == 1 && own.m_hWnd == nullptr, "without auto-delete the view outlives its window");
  }
  Check(CHexEditBase::LiveCount() == 0, "and is deleted by its owner");
  std::printf("%d failure(s)\n", g_failures);
  return g_failures ? 1 : 0;
}
