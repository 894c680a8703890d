#include "ide/workspace/model/look.h"

#include <cstddef>

#ifdef _WIN32
#include <windows.h>

// The portable records must match the Win32 ones field for field, so that
// the shell can copy them across.
static_assert(sizeof(ColorRef) == sizeof(COLORREF), "COLORREF size");
static_assert(sizeof(LogFont) == sizeof(LOGFONTW), "LOGFONTW size");
static_assert(offsetof(LogFont, lfWeight) == offsetof(LOGFONTW, lfWeight), "lfWeight");
static_assert(offsetof(LogFont, lfItalic) == offsetof(LOGFONTW, lfItalic), "lfItalic");
static_assert(offsetof(LogFont, lfPitchAndFamily) == offsetof(LOGFONTW, lfPitchAndFamily), "lfPitchAndFamily");
static_assert(offsetof(LogFont, lfFaceName) == offsetof(LOGFONTW, lfFaceName), "lfFaceName");
#endif

namespace {

SystemLook MakeStartLook() {
  SystemLook look;
  look.guiFont.lfHeight = -12;
  look.guiFont.lfWeight = 400;
  look.guiFont.lfCharSet = 134;  // GB2312_CHARSET
  return look;
}

SystemLook& CurrentLook() {
  static SystemLook look = MakeStartLook();
  return look;
}

}  // namespace

const SystemLook& GetSystemLook() { return CurrentLook(); }

void SetSystemLook(const SystemLook& look) { CurrentLook() = look; }
