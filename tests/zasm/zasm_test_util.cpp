#include "zasm_fixture.h"

#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"

int RunZasm(const std::vector<std::string>& args, std::string& output) {
  return RunTool(ZASM_PROGRAM, args, output);
}

std::string ToolOutput(const std::string& program, const std::vector<std::string>& args, int* rc) {
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(port::FromUtf8(a));
  std::string out;
  int r = port::RunProcess(port::FromUtf8(program), wide.data(), static_cast<int>(wide.size()), out);
  if (rc) *rc = r;
  return out;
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
