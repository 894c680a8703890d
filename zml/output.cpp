/*
 * Sends console text through one replaceable sink, g_output, which starts as the stdout sink. The
 * print helpers convert UTF-16 first, to GBK or the system code page.
 */
#include "zml/output.h"

#include <cstdio>

#include "port/port.h"

namespace {

class CStdoutOutput : public CZmlOutput {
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
CZmlOutput* g_output = &g_stdoutOutput;

}  // namespace

CZmlOutput& ZmlOutput() { return *g_output; }

CZmlOutput* SetZmlOutput(CZmlOutput* sink) {
  CZmlOutput* old = g_output;
  // Null brings the stdout sink back, so ZmlOutput can dereference g_output without a check.
  g_output = sink ? sink : &g_stdoutOutput;
  return old;
}

void ZmlPrintBuiltin(std::u16string_view text) { ZmlOutput().WriteGbk(port::ToGbk(text)); }

void ZmlPrintText(std::u16string_view text) {
  ZmlOutput().WriteSystem(port::ToSystemCodePage(text));
}

void ZmlPrintSystem(std::string_view text) { ZmlOutput().WriteSystem(text); }
