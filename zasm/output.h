// Where ZASM's console output goes: built-in texts in GBK, file names and
// tokens in the system code page. The default sink writes to standard
// output through the port layer; tests install a sink of their own.
#pragma once

#include <string>
#include <string_view>

class CZasmOutput {
 public:
  virtual ~CZasmOutput() = default;
  virtual void WriteGbk(std::string_view gbk) = 0;
  virtual void WriteSystem(std::string_view text) = 0;
};

CZasmOutput& ZasmOutput();
// Replaces the sink; nullptr restores standard output. Answers the old one.
CZasmOutput* SetZasmOutput(CZasmOutput* sink);

// A built-in text given in UTF-16, written as GBK.
void ZasmPrintBuiltin(std::u16string_view text);
// A name or token, written in the system code page (never as a format).
void ZasmPrintText(std::u16string_view text);
void ZasmPrintSystem(std::string_view text);

class CZasmCaptureOutput : public CZasmOutput {
 public:
  void WriteGbk(std::string_view gbk) override { bytes.append(gbk); }
  void WriteSystem(std::string_view text) override { bytes.append(text); }
  std::string bytes;
};
