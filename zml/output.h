// Where ZML's console output goes. Built-in texts are GBK; file names and
// token texts are in the system code page. The default sink writes both to
// standard output through the port layer; tests install a sink of their own
// to see the exact bytes.
#pragma once

#include <string>
#include <string_view>

class CZmlOutput {
 public:
  virtual ~CZmlOutput() = default;
  virtual void WriteGbk(std::string_view gbk) = 0;
  virtual void WriteSystem(std::string_view text) = 0;
};

// The sink in use (standard output unless replaced).
CZmlOutput& ZmlOutput();
// Replaces the sink; nullptr restores standard output. Answers the old one.
CZmlOutput* SetZmlOutput(CZmlOutput* sink);

// Writes a built-in text given in UTF-16 as GBK.
void ZmlPrintBuiltin(std::u16string_view text);
// Writes a name or token text as plain text in the system code page.
void ZmlPrintText(std::u16string_view text);
void ZmlPrintSystem(std::string_view text);

// A sink that collects everything into one byte string (GBK and system code
// page alike); used by tests.
class CZmlCaptureOutput : public CZmlOutput {
 public:
  void WriteGbk(std::string_view gbk) override { bytes.append(gbk); }
  void WriteSystem(std::string_view text) override { bytes.append(text); }
  std::string bytes;
};
