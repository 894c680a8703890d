/*
 * Binds the shared language-file loader to the assembler context's keyword table and error list.
 */
#include "zasm/language.h"

#include "zasm/context.h"

bool IsZasmLanguageCode(int32_t code) { return code > 0x4000; }

bool CZASMInterCodeLex::Load(const CWString& path) {
  CAsmContext& ctx = GetAsmContext();
  return LoadLanguageFileForRun(path, ctx.keywords, IsZasmLanguageCode, false, ctx.errors, 4);
}
