#include "zasm_fixture.h"

#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"

int RunZasm(const std::vector<std::string>& args, std::string& output) {
  return RunTool(ZASM_PROGRAM, args, output);
}

std::string DefaultLanguageFile() { return std::string(ZASM_PROGRAM_DIR) + "/language/default.zic"; }
std::string AsciiLanguageFile() { return std::string(ZASM_PROGRAM_DIR) + "/ascii.zic"; }
std::string ChineseDisassemblerFile() { return std::string(ZT_SOURCE_DIR) + "/dzasm/language/chinese.zic"; }

void FreshContext(const std::string& languageFile) {
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  ASSERT_TRUE(ZasmLoadLanguageFile(Sys(languageFile).c_str())) << languageFile;
  ConfigureSourceTokenizer();
}
