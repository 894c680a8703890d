// DzasmDll's exported C interface: nine cdecl functions over one process-wide
// disassembly stream and name table.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#if defined(DZASM_BUILDING)
#define DZI_API __declspec(dllexport)
#else
#define DZI_API __declspec(dllimport)
#endif
#define DZI_CALL __cdecl
#else
#define DZI_API __attribute__((visibility("default")))
#define DZI_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Loads the name table and language type; 1, or -5 on failure.
DZI_API int DZI_CALL dzi_LoadLanguageFile(const char* path);
// Language type of the last header read; 0 before any.
DZI_API int DZI_CALL dzi_GetLanguageType(void);
// Starts the stream over the caller's bytes (kept alive by the caller); 0.
DZI_API int DZI_CALL dzi_DzasmInit(const uint8_t* data, unsigned size, uint32_t baseAddress);
// Loads a language file, then starts the stream; 1, or -5 (stream untouched).
DZI_API int DZI_CALL dzi_DzasmBegin(const char* languageFile, const uint8_t* data, unsigned size,
                                    uint32_t baseAddress);
// Offset of the next instruction.
DZI_API unsigned DZI_CALL dzi_GetDzasmDataCurPos(void);
// Writes the noted external address and its kind; returns the kind.
DZI_API int DZI_CALL dzi_GetDzasmExternAddr(uint32_t* address, int* kind);
DZI_API void DZI_CALL dzi_SetDzasmExternAddr(uint32_t address, int kind);
// Writes one line (at most 1023 bytes and a terminator) and advances;
// -17 when the instruction's code has no name in the language file.
DZI_API int DZI_CALL dzi_DzasmData(char* line);
// 1 when the position has reached the size, else 0.
DZI_API int DZI_CALL dzi_isEnd(void);

#ifdef __cplusplus
}
#endif
