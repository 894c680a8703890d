/*
 * Sends console text to a replaceable sink, by default a stdout writer that flushes after every
 * write. The print helpers convert UTF-16 text to GBK or the system code page before handing it
 * over.
 */
#include "zasm/output.h"

#include <cstdio>

#include "port/port.h"

namespace {

class CStdoutOutput : public CZasmOutput {
 public:
  void WriteGbk(std::string_view gbk) override {
    port::WriteGbk(stdout, gbk);
    std::fflush(stdout);
  }
  void WriteSystem(std::string_view text) override {
    port::WriteSystem(stdout, text);
    std::fflush(stdout);
  }
};

CStdoutOutput g_stdoutOutput;
CZasmOutput* g_output = &g_stdoutOutput;

}  // namespace

CZasmOutput& ZasmOutput() { return *g_output; }

// Returns the previous sink so the caller can restore it; null selects the stdout sink, so
// g_output is never null.
CZasmOutput* SetZasmOutput(CZasmOutput* sink) {
  CZasmOutput* old = g_output;
  g_output = sink ? sink : &g_stdoutOutput;
  return old;
}

void ZasmPrintBuiltin(std::u16string_view text) { ZasmOutput().WriteGbk(port::ToGbk(text)); }

void ZasmPrintText(std::u16string_view text) {
  ZasmOutput().WriteSystem(port::ToSystemCodePage(text));
}

void ZasmPrintSystem(std::string_view text) { ZasmOutput().WriteSystem(text); }
