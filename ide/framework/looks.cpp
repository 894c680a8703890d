/*
 * Holds the table of palettes and finds one by id with a linear scan, returning a reference into
 * static storage that the caller does not own.
 */
#include "ide/framework/looks.h"

namespace zfw {

namespace {
const LookPalette kLooks[] = {
    {210, u"Windows 2000(&2)", false, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x404040},
    {211, u"Office XP(&X)", false, 0xE3EFF1, 0xC5A68C, 0x000000, 0x8A867A},
    {212, u"Windows XP(&W)", true, 0, 0, 0, 0},
    {213, u"Office 2003(&3)", false, 0xF7DDC3, 0xD79A6A, 0xFFFFFF, 0x9C613B},
    {214, u"Visual Studio.NET 2005(&5)", false, 0xDCE6E9, 0xC1CDD2, 0x000000, 0x7F9DB9},
    {215, u"蓝色样式(&B)", false, 0xFFE9D5, 0xEBC9A5, 0x8B3E15, 0xB88A65},
    {216, u"黑色样式(&L)", false, 0x535353, 0x3B3B3B, 0xFFFFFF, 0x202020},
    {217, u"银色样式(&S)", false, 0xEEE8E6, 0xDBD3D0, 0x3B3B3B, 0xA39C99},
    {218, u"水绿色样式(&A)", false, 0xE6EED7, 0xC9D9B0, 0x2E4A14, 0x8EA56B},
};
}  // namespace

const LookPalette& FindLook(int id) {
  for (const LookPalette& l : kLooks)
    if (l.id == id) return l;
  // An unknown id looks up the default instead; kDefaultLook must stay in kLooks, or this
  // recursion would not end.
  return FindLook(kDefaultLook);
}

}  // namespace zfw
