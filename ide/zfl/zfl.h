// The form library's exported C interface, parser side: nine cdecl
// functions over one process-wide parse state. The library is loaded at
// run time (zfl.dll on Windows, libzfl.so natively) and bound by name; the
// typedefs below are the bindings' types.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#if defined(ZFL_BUILDING)
#define ZFL_API __declspec(dllexport)
#else
#define ZFL_API __declspec(dllimport)
#endif
#define ZFL_CALL __cdecl
#else
#define ZFL_API __attribute__((visibility("default")))
#define ZFL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Resets the library (parse tree, settings); nonzero: ready. The argument
// is kept for callers that pass -1.
typedef uint8_t(ZFL_CALL* ZFDefaultInitFn)(int32_t mode);
// Kept for the designer; it has no effect.
typedef void(ZFL_CALL* ZFSetNoSearchFunctionFn)(int32_t on);
// 1: relative icon and picture paths become absolute against the form file's
// folder; 0: they stay as written.
typedef void(ZFL_CALL* ZFSetAbsolutePathTypeFn)(int32_t type);
// Parses a form file (GBK text; path in the system code page). Nonzero:
// parsed. The second argument is kept for callers that pass 1.
typedef uint8_t(ZFL_CALL* ZFParseFn)(const char* path, int32_t flag);
// Parses a form text in the system code page: file names the source in
// messages and is the base of relative paths, languageType is the language
// of a text without the "<LanguageType = n>" header (2), line the number of
// the text's first line. Nonzero: parsed; otherwise the messages have been
// printed.
typedef uint8_t(ZFL_CALL* ZFParseStringFn)(const char* text, const char* file, int32_t languageType, int32_t line,
                                            int32_t flag);
// The canonical text of the last parse, zero-terminated in the system code
// page, in a new buffer of the library's heap (free it with ZFFreeMem);
// null without a parse tree.
typedef char*(ZFL_CALL* ZFGetParseTextFn)(void);
typedef void(ZFL_CALL* ZFFreeMemFn)(void* memory);
// The root of the last parse tree as a CTreeNode* (the address the tree's
// links hold); its first child starts the windows. Null without a tree.
typedef void*(ZFL_CALL* ZFGetCodeRootNodeFn)(void);
// Releases the parse tree.
typedef void(ZFL_CALL* ZFClearFn)(void);

ZFL_API uint8_t ZFL_CALL ZFDefaultInit(int32_t mode);
ZFL_API void ZFL_CALL ZFSetNoSearchFunction(int32_t on);
ZFL_API void ZFL_CALL ZFSetAbsolutePathType(int32_t type);
ZFL_API uint8_t ZFL_CALL ZFParse(const char* path, int32_t flag);
ZFL_API uint8_t ZFL_CALL ZFParseString(const char* text, const char* file, int32_t languageType, int32_t line,
                                       int32_t flag);
ZFL_API char* ZFL_CALL ZFGetParseText(void);
ZFL_API void ZFL_CALL ZFFreeMem(void* memory);
ZFL_API void* ZFL_CALL ZFGetCodeRootNode(void);
ZFL_API void ZFL_CALL ZFClear(void);

#ifdef __cplusplus
}
#endif
