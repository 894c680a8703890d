/*
 * Runs the assembler, links its objects and executes the result for the tests. LinkAndRun hands
 * lld-link its arguments through ToolOutput and gives the linked file to the emulator; a failed
 * link returns early with the linker's text as the error. FreshContext works in process instead,
 * on the one shared assembler context.
 */
#include "zasm_fixture.h"

#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"

int RunZasm(const std::vector<std::string>& args, std::string& output) {
  return RunTool(ZASM_PROGRAM, args, output);
}

zt::PeRunResult LinkAndRun(const std::vector<std::string>& objects, const std::string& exe,
                           const std::vector<std::string>& libraries, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:" + exe};
  args.insert(args.end(), flags.begin(), flags.end());
  args.insert(args.end(), objects.begin(), objects.end());
  // With /NODEFAULTLIB, imports resolve only from what is named here: "kernel32" becomes
  // lib/kernel32.lib under the program folder.
  for (const std::string& library : libraries) args.push_back(std::string(ZASM_PROGRAM_DIR) + "/lib/" + library + ".lib");
  int rc = 0;
  const std::string said = ToolOutput("/usr/bin/lld-link", args, &rc);
  if (rc != 0) {
    zt::PeRunResult failed;
    failed.error = "lld-link exited with " + std::to_string(rc) + ":\n" + said;
    return failed;
  }
  zt::PeRunner runner;
  return runner.RunFile(exe);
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
  // ASSERT_TRUE returns from this function only, so after a failed load the tokenizer is not
  // configured, yet the calling test carries on.
  ASSERT_TRUE(ZasmLoadLanguageFile(Sys(languageFile).c_str())) << languageFile;
  ConfigureSourceTokenizer();
}
