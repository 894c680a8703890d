// Fuzz target: an assembler language file (system code page) through the
// shared loader into the keyword table, then a short source lexed with it.
// Include lines resolve beside the input in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "port/port.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"

namespace {

std::string g_dir;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    g_dir = (std::filesystem::temp_directory_path() / ("zasm_language_fuzz_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(g_dir + "/sub");
    Write(g_dir + "/common.zic", "common 4100\n");
    Write(g_dir + "/sub/extra.zic", "extra 4101\n\xA1\xB6..\\common.zic\xA1\xB7\n");
    Write(g_dir + "/s.zam", "common extra MOV x 0x1F \xA1\xDF a b\n");
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find("dev") != std::string_view::npos || text.find("proc") != std::string_view::npos ||
      text.find("sys") != std::string_view::npos)
    return 0;
  Write(g_dir + "/lang.zic", std::string(text));
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  if (ZasmLoadLanguageFile((g_dir + "/lang.zic").c_str())) {
    ConfigureSourceTokenizer();
    ctx.files.Open(CWString(port::FromUtf8(g_dir + "/s.zam").c_str()));
  }
  ctx.ClearRun();
  return 0;
}
