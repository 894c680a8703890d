// The entry of SciLexer.dll in place of Scintilla's own: registers the
// "Scintilla" window class and puts a thin procedure in front of Scintilla's,
// which turns the lexer-number message (SCI_SETLEXER, 4001; Scintilla 5 no
// longer knows it) with 89 or 90 into SCI_SETILEXER with a new lexer object
// of ours, and any other number into no lexer. The direct functions that the
// component hands out (SCI_GETDIRECTFUNCTION and SCI_GETDIRECTSTATUSFUNCTION)
// and the exported Scintilla_DirectFunction do the same mapping.
#include <windows.h>

#include "ILexer.h"
#include "Scintilla.h"
#include "ScintillaTypes.h"
#include "ScintillaWin.h"
#include "ide/scilexer/zlexers.h"

using Scintilla::sptr_t;
using Scintilla::uptr_t;

namespace {

constexpr UINT kSetLexerNumber = 4001;  // SCI_SETLEXER of earlier versions

using DirectFn = sptr_t(__cdecl*)(sptr_t, unsigned int, uptr_t, sptr_t);
using DirectStatusFn = sptr_t(__cdecl*)(sptr_t, unsigned int, uptr_t, sptr_t, int*);

HINSTANCE g_instance = nullptr;
WNDPROC g_scintillaProc = nullptr;
DirectFn g_direct = nullptr;
DirectStatusFn g_directStatus = nullptr;
ATOM g_classAtom = 0;

// The lexer-number message as SCI_SETILEXER: lexer objects for 89 and 90,
// none for any other number.
bool MapMessage(UINT& message, uptr_t& wParam, sptr_t& lParam) {
  if (message != kSetLexerNumber) return false;
  lParam = reinterpret_cast<sptr_t>(zlex::CreateLexer(static_cast<int>(wParam)));
  wParam = 0;
  message = SCI_SETILEXER;
  return true;
}

sptr_t __cdecl DirectFunction(sptr_t ptr, unsigned int message, uptr_t wParam, sptr_t lParam);
sptr_t __cdecl DirectStatusFunction(sptr_t ptr, unsigned int message, uptr_t wParam, sptr_t lParam,
                                    int* status);

// Answers the questions for the direct functions with ours; remembers
// Scintilla's so that ours can forward to them.
bool DirectFunctionQuery(HWND hwnd, UINT message, LRESULT* result) {
  if (message == SCI_GETDIRECTFUNCTION) {
    if (!g_direct)
      g_direct = reinterpret_cast<DirectFn>(CallWindowProcW(g_scintillaProc, hwnd, message, 0, 0));
    *result = g_direct ? reinterpret_cast<LRESULT>(&DirectFunction) : 0;
    return true;
  }
  if (message == SCI_GETDIRECTSTATUSFUNCTION) {
    if (!g_directStatus)
      g_directStatus =
          reinterpret_cast<DirectStatusFn>(CallWindowProcW(g_scintillaProc, hwnd, message, 0, 0));
    *result = g_directStatus ? reinterpret_cast<LRESULT>(&DirectStatusFunction) : 0;
    return true;
  }
  return false;
}

sptr_t __cdecl DirectFunction(sptr_t ptr, unsigned int message, uptr_t wParam, sptr_t lParam) {
  UINT m = message;
  MapMessage(m, wParam, lParam);
  return g_direct(ptr, m, wParam, lParam);
}

sptr_t __cdecl DirectStatusFunction(sptr_t ptr, unsigned int message, uptr_t wParam, sptr_t lParam,
                                    int* status) {
  UINT m = message;
  MapMessage(m, wParam, lParam);
  return g_directStatus(ptr, m, wParam, lParam, status);
}

LRESULT CALLBACK ShimProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  if (DirectFunctionQuery(hwnd, message, &result)) return result;
  uptr_t w = wParam;
  sptr_t l = lParam;
  MapMessage(message, w, l);
  return CallWindowProcW(g_scintillaProc, hwnd, message, static_cast<WPARAM>(w),
                         static_cast<LPARAM>(l));
}

// Scintilla registers its class; the class is then registered again with the
// same attributes and our procedure in front.
bool RegisterShimClass(HINSTANCE instance) {
  if (!Scintilla::Internal::RegisterClasses(instance)) return false;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, L"Scintilla", &wc)) return false;
  g_scintillaProc = wc.lpfnWndProc;
  if (!UnregisterClassW(L"Scintilla", instance)) return false;
  wc.lpfnWndProc = ShimProc;
  wc.hInstance = instance;
  g_classAtom = RegisterClassExW(&wc);
  return g_classAtom != 0;
}

}  // namespace

// The exported direct function: the component pointer of SCI_GETDIRECTPOINTER,
// a message and its parameters.
extern "C" __declspec(dllexport) sptr_t __stdcall Scintilla_DirectFunction(
    Scintilla::Internal::ScintillaWin* sci, UINT message, uptr_t wParam, sptr_t lParam) {
  MapMessage(message, wParam, lParam);
  return Scintilla::Internal::DirectFunction(sci, message, wParam, lParam);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    if (!RegisterShimClass(instance)) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_classAtom) UnregisterClassW(MAKEINTATOM(g_classAtom), g_instance);
    g_classAtom = 0;
    if (reserved == nullptr) Scintilla::Internal::ResourcesRelease(true);
  }
  return TRUE;
}
