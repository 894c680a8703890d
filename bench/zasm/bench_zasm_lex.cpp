// Lexer plus macro and include pass of the assembler, in process, on one
// source: prints "bytes tokens seconds" (the best of the given runs).
//   bench_zasm_lex LANGUAGE SOURCE [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "port/port.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/lexer.h"
#include "zasm/macro.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_zasm_lex LANGUAGE SOURCE [RUNS]\n");
    return 2;
  }
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  if (!ZasmLoadLanguageFile(argv[1])) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  // Included files count: every .zam/.zah under the source's folder.
  uintmax_t bytes = 0;
  std::filesystem::path root = std::filesystem::path(argv[2]).parent_path();
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    if (ext == ".zam" || ext == ".zah") bytes += e.file_size();
  }
  double best = 1e30;
  long tokens = 0;
  CAsmContext& ctx = GetAsmContext();
  for (int r = 0; r < runs; ++r) {
    ctx.ClearRun();
    ConfigureSourceTokenizer();
    CLexWordList out;
    auto start = std::chrono::steady_clock::now();
    CZASMLex* main = ctx.files.Open(CWString(port::FromUtf8(argv[2]).c_str()));
    if (!main) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    CZasmMacroPass pass(ctx);
    pass.Run(main, out);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ctx.errors.GetErrorCount() > 0) {
      std::fprintf(stderr, "the source has %d errors\n", ctx.errors.GetErrorCount());
      return 1;
    }
    tokens = out.GetCount();
    if (seconds < best) best = seconds;
  }
  std::printf("%ju %ld %.6f\n", bytes, tokens, best);
  return 0;
}
