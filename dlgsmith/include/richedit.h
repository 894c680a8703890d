/* Dlgsmith's own richedit.h for resource scripts: plain definitions only. */
#ifndef DLGSMITH_RICHEDIT_H
#define DLGSMITH_RICHEDIT_H
#include <windows.h>
#define RICHEDIT_CLASS "RichEdit20A"
#define ES_SAVESEL 0x8000
#define ES_SUNKEN 0x4000
#define ES_DISABLENOSCROLL 0x2000
#define ES_SELECTIONBAR 0x1000000
#define ES_NOOLEDRAGDROP 0x8
#define ES_EX_NOCALLOLEINIT 0x0
#define ES_VERTICAL 0x400000
#define ES_NOIME 0x80000
#define ES_SELFIME 0x40000
#endif
