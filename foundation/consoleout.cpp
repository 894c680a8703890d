/*
 * Routes the console tools' text through one replaceable sink, g_output, which starts as a writer
 * to standard output. The print helpers convert UTF-16 text to GBK or the system code page before
 * the sink sees it, so a sink handles only bytes. ToolPrintMessageLine builds on those helpers, so
 * one message line reaches the sink as several writes in order.
 */
#include "foundation/consoleout.h"

#include <cstdio>

#include "port/port.h"

namespace {

class CStdoutOutput : public CToolOutput {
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
CToolOutput* g_output = &g_stdoutOutput;

}  // namespace

CToolOutput& ToolOutput() { return *g_output; }

CToolOutput* SetToolOutput(CToolOutput* sink) {
  CToolOutput* old = g_output;
  // A null sink selects the built-in one, so ToolOutput can dereference g_output without a test.
  // The old sink is not deleted here: ownership stays with the caller.
  g_output = sink ? sink : &g_stdoutOutput;
  return old;
}

void ToolPrintBuiltin(std::u16string_view text) { ToolOutput().WriteGbk(port::ToGbk(text)); }

void ToolPrintText(std::u16string_view text) {
  ToolOutput().WriteSystem(port::ToSystemCodePage(text));
}

void ToolPrintSystem(std::string_view text) { ToolOutput().WriteSystem(text); }

void ToolPrintPathMessage(std::u16string_view before, const char* path, std::u16string_view after) {
  ToolPrintBuiltin(before);
  // A null path prints as empty text, because a string_view cannot be built from a null pointer.
  ToolPrintSystem(path ? path : "");
  ToolPrintBuiltin(after);
}

void ToolPrintMessageLine(ToolMessageForm form, std::u16string_view file, int line, int column,
                          std::u16string_view token, const char* message) {
  CToolOutput& out = ToolOutput();
  std::string position = " 行: " + std::to_string(line) + " 列: " + std::to_string(column) + "  ";
  // The text is taken as UTF-8, so it passes through UTF-16 to reach GBK.
  std::string positionGbk = port::ToGbk(port::FromUtf8(position));
  switch (form) {
    case ToolMessageForm::kWarning:
      ToolPrintBuiltin(u"警告 ");
      ToolPrintText(file);
      out.WriteGbk(positionGbk);
      out.WriteGbk(message);
      break;
    case ToolMessageForm::kFileError:
      ToolPrintBuiltin(u"错误 ");
      ToolPrintText(token);
      out.WriteGbk(":");
      out.WriteGbk(message);
      break;
    case ToolMessageForm::kBare:
      out.WriteGbk(":");
      out.WriteGbk(message);
      break;
    case ToolMessageForm::kError:
      ToolPrintBuiltin(u"错误 ");
      ToolPrintText(file);
      out.WriteGbk(positionGbk);
      ToolPrintText(token);
      out.WriteGbk(" ");
      out.WriteGbk(message);
      break;
  }
  out.WriteGbk("\n");
}
