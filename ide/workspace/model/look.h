// Portable forms of the two Win32 records that the options store (a
// colour and a font description, with the Win32 field order and sizes),
// and the provider of the system's window colours and GUI font that the
// option defaults take. The shell fills the provider from the system; tests
// fix it.
#pragma once

#include <cstdint>

// 0x00BBGGRR, as Win32's COLORREF.
using ColorRef = uint32_t;

// The fields of Win32's LOGFONTW, in its order and sizes.
struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[32] = {};
};
static_assert(sizeof(LogFont) == 92, "LogFont has LOGFONTW's layout");

struct SystemLook {
  ColorRef windowColor = 0xFFFFFF;  // background of windows
  ColorRef windowTextColor = 0x000000;
  LogFont guiFont;                   // the stock default GUI font
};

// The look the option defaults use. Until SetSystemLook is called: white
// windows, black text and a 9-point font of weight 400 with the Chinese
// character set.
const SystemLook& GetSystemLook();
void SetSystemLook(const SystemLook& look);
