// Fuzz target: an assembler source through the lexer, the macro and include
// pass, the context reset, the top-level statement loop (type definitions,
// data blocks, layout, code blocks with their generation and fix-up) and
// the object model, in process.
// The input is the main source file (system code page); a small vocabulary
// and two include files sit beside it in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "port/port.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"
#include "zasm/macro.h"
#include "zasm/objout.h"
#include "zasm/toplevel.h"

namespace {

std::string g_dir;
std::u16string g_folder;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void Setup() {
  g_dir = (std::filesystem::temp_directory_path() / ("zasm_source_fuzz_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_dir + "/prog/Include");
  Write(g_dir + "/lang.zic",
        "bits 4051\ninclude 4052\nlibrary 4053\ninsnset 4054\ntypedef 4055\nmacro 4056\n"
        "struct 4057\nunion 4058\nenum 4059\ndata 4061\nconst 4062\nbss 4063\ncode 4064\nimport 4065\n"
        "entry 4070\nfunc 4071\nif 4072\nelif 4073\nelse 4074\nloop 4075\nbreak 4076\ncontinue 4077\nexit 4078\nMOV 40000192\nADD 40000006\nTEST 40000330\nSCAS 4000028A\n"
        "REP 40000268\nREPNE 4000026B\nEAX 12010300\nEBX 12020303\nECX 12030301\nESP 12050304\n"
        "EBP 12060305\nESI 12070306\nEDI 12080307\nAX 11010300\nAL 10010300\nCL 10030301\nFS 1A050304\n"
        "SSE 30000001\nEDX 12040302\nDX 11040302\nAH 10050104\nBL 10020303\nST0 17010300\n"
        "ST1 17020301\nST2 17030302\nCR0 14010300\nDR7 16080307\nDS 1A020203\nGDTR 1C000001\n"
        "LDTR 1C000003\nTR 1C000004\nMSW 1C000005\nCPUID 40000051\nBT 40000014\nBSF 40000011\n"
        "ARPL 40000008\nMOVNTI 40000193\nFLDCW 41000065\nFFREE 41000043\nFSTSW 4100008D\n"
        "AAA 40000001\nBSWAP 40000013\nLOOP 40000173\n"
        "RAX 13010200\nRBX 13020203\nRSP 13050204\nRBP 13060205\nR8 13090208\nR12 130D020C\n"
        "R13 130E020D\nR9D 120A0209\nR10W 110B020A\nSIL 100B0206\nR8B 100D0208\n");
  Write(g_dir + "/a.zah", "\xA1\xDF A(x) x+1\nA(2)\n");
  Write(g_dir + "/prog/Include/win.zah", "{ }\n");
  g_folder = port::FromUtf8(g_dir + "/prog");
  SetZasmProgramFolder(&g_folder);
  if (!ZasmLoadLanguageFile((g_dir + "/lang.zic").c_str())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) Setup();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Include paths come from the input: keep them off device files that
  // never end.
  if (text.find("dev") != std::string_view::npos || text.find("proc") != std::string_view::npos ||
      text.find("sys") != std::string_view::npos)
    return 0;
  Write(g_dir + "/main.zam", std::string(text));

  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  ConfigureSourceTokenizer();
  CLexWordList tokens;
  CZasmOptions options;
  std::string source = g_dir + "/main.zam";
  options.sourcePath = source.c_str();
  ZasmAssemble(options, tokens);
  tokens.Clear();
  if (ctx.errors.GetErrorCount() == 0) {
    CCoffWriter writer;
    zobj::ObjectFile object;
    writer.Open(g_dir + "/out.obj", &ctx.root, &ctx.scopes);
    if (writer.Build(object, nullptr)) zobj::SerializeObject(object, 0);
  }
  ctx.ClearRun();
  return 0;
}
