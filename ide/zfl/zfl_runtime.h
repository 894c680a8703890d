// The form library's exported C interface, runtime side (Windows builds):
// a host window per designed window and live Win32 controls made from
// form-tree nodes. Handles are 32-bit numbers from the library's own
// table, never pointers; 0 is none.
#pragma once

#include <stdint.h>

#include "ide/zfl/zfl.h"

#ifdef __cplusplus
extern "C" {
#endif

// A host window: a child of parent (an HWND). The six numbers are kept for
// callers that pass 6, 0, 0, 0, 0, 1. 0 on failure.
typedef uint32_t(ZFL_CALL* Wnd_CreateWindowFn)(void* parent, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                               int32_t f);
// The window's form-tree node (a CWndNode the caller keeps until Wnd_Delete).
typedef void(ZFL_CALL* Wnd_SetWndDataNodeFn)(uint32_t window, void* node);
// Destroys the host window with its controls and frees their handles.
typedef void(ZFL_CALL* Wnd_DeleteFn)(uint32_t window);
// The HWND of a window or control handle; null for none.
typedef void*(ZFL_CALL* Ctrl_GetHandleFn)(uint32_t handle);
// Caption in the system code page (zero-terminated, 256 bytes at most).
typedef void(ZFL_CALL* Ctrl_SetCaptionFn)(uint32_t handle, const char* text);
// A bitmap file (path in the system code page) as the host window's skin.
typedef void(ZFL_CALL* Ctrl_SetSkinFileFn)(uint32_t window, const char* path);
// A solid colour (COLORREF) as the host window's background.
typedef void(ZFL_CALL* Ctrl_SetSkinColorFn)(uint32_t window, uint32_t colour);
typedef void(ZFL_CALL* Ctrl_EnableFn)(uint32_t handle, int32_t enable);
// Destroys the node's live control; its handle field becomes 0.
typedef void(ZFL_CALL* Ctrl_ClearControlFn)(void* controlNode);
// Creates the live control of a CControlNode on the host window and writes
// its handle into the node. Nonzero: created.
typedef uint8_t(ZFL_CALL* Ctrl_CreateChildControlFn)(uint32_t window, void* controlNode);

ZFL_API uint32_t ZFL_CALL Wnd_CreateWindow(void* parent, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                           int32_t f);
ZFL_API void ZFL_CALL Wnd_SetWndDataNode(uint32_t window, void* node);
ZFL_API void ZFL_CALL Wnd_Delete(uint32_t window);
ZFL_API void* ZFL_CALL Ctrl_GetHandle(uint32_t handle);
ZFL_API void ZFL_CALL Ctrl_SetCaption(uint32_t handle, const char* text);
ZFL_API void ZFL_CALL Ctrl_SetSkinFile(uint32_t window, const char* path);
ZFL_API void ZFL_CALL Ctrl_SetSkinColor(uint32_t window, uint32_t colour);
ZFL_API void ZFL_CALL Ctrl_Enable(uint32_t handle, int32_t enable);
ZFL_API void ZFL_CALL Ctrl_ClearControl(void* controlNode);
ZFL_API uint8_t ZFL_CALL Ctrl_CreateChildControl(uint32_t window, void* controlNode);

#ifdef __cplusplus
}
#endif
