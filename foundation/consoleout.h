// Where the console tools' output goes: built-in texts in GBK, file names
// and tokens in the system code page. The default sink writes both to
// standard output through the port layer; tests install a sink of their own
// to see the exact bytes.
#pragma once

#include <string>
#include <string_view>

class CToolOutput {
 public:
  virtual ~CToolOutput() = default;
  virtual void WriteGbk(std::string_view gbk) = 0;
  virtual void WriteSystem(std::string_view text) = 0;
};

// The sink in use (standard output unless replaced).
CToolOutput& ToolOutput();
// Replaces the sink; nullptr restores standard output. Answers the old one.
CToolOutput* SetToolOutput(CToolOutput* sink);

// Writes a built-in text given in UTF-16 as GBK.
void ToolPrintBuiltin(std::u16string_view text);
// Writes a name or token text as plain text in the system code page (never
// as a format).
void ToolPrintText(std::u16string_view text);
void ToolPrintSystem(std::string_view text);
// A built-in text, a path as given on the command line and a built-in text
// again (the "file cannot be ..." messages of the drivers).
void ToolPrintPathMessage(std::u16string_view before, const char* path, std::u16string_view after);

// The four forms of a message line (each ends with a line feed); which
// codes take which form is each tool's own table:
//   kWarning    "警告 " file " 行: L 列: C  " message
//   kFileError  "错误 " token ":" message (the token is the path)
//   kBare       ":" message
//   kError      "错误 " file " 行: L 列: C  " token " " message
// `message` is the GBK text of the message; names and tokens are written as
// plain text, never used as a format.
enum class ToolMessageForm { kWarning, kFileError, kBare, kError };
void ToolPrintMessageLine(ToolMessageForm form, std::u16string_view file, int line, int column,
                          std::u16string_view token, const char* message);

// A sink that collects everything into one byte string (GBK and system code
// page alike); used by tests.
class CToolCaptureOutput : public CToolOutput {
 public:
  void WriteGbk(std::string_view gbk) override { bytes.append(gbk); }
  void WriteSystem(std::string_view text) override { bytes.append(text); }
  std::string bytes;
};
