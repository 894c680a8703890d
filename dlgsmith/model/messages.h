// Message boxes, the log and text measuring, behind small interfaces so that
// the model runs without a window: before a user interface exists a message
// box shows nothing and answers 0, and conversion mode installs a sink that
// prints to standard error instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dlg {

// Message box types and answers, with the values Win32 gives them.
enum : unsigned {
  kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4, kMbRetryCancel = 0x5,
  kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };

// Log levels.
enum LogLevel : int { kLogError = 0, kLogWarning = 1, kLogMessage = 2 };

// Where message boxes go. The window kit installs one that shows a real box;
// without any sink ShowMessage is silent and answers 0.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual int Show(std::u16string_view text, std::u16string_view caption, unsigned type) = 0;
};
void SetMessageSink(MessageSink* sink);
MessageSink* GetMessageSink();

int ShowMessage(std::u16string_view text, std::u16string_view caption, unsigned type);
// While an editor opens, the error boxes (error icon, OK only) it raises are
// held: the last one is kept, a later one replacing an earlier, and shown
// when the holding ends, once the editor is visible. Holds nest.
void HoldErrorMessages();
void ReleaseErrorMessages();
// The text, CR LF and the system's message for the last error code.
int ShowLastError(std::u16string_view text, unsigned type);
// Records the last error code that ShowLastError describes (errno natively).
void SetLastErrorText(std::u16string text);
// The system's text for an error code (an errno value): "No space left on
// device"; empty for 0.
std::u16string ErrorCodeText(int error);
// "An error occurred while writing FILE", with the system's reason for the
// error code when there is one: "...: No space left on device".
std::u16string WriteErrorText(std::u16string_view file, int error);

// The log's abstract side; the shell's Log implements it.
class LogBase {
 public:
  virtual ~LogBase() = default;
  virtual void AddEntry(int level, std::u16string_view text) = 0;
  virtual void Clear() { errors = warnings = messages = 0; }
  int Total() const { return errors + warnings + messages; }
  int errors = 0, warnings = 0, messages = 0;
};
void SetLog(LogBase* log);
LogBase* GetLog();
// Counts the entry under its level and adds it to the installed log.
void LogEntry(int level, std::u16string_view text);

// "0 bytes", "1023 bytes", "1 Kb", "1.5 Mb".
std::u16string FormatByteSize(uint32_t count);
// Eight upper-case hexadecimal digits.
std::u16string FormatHex32(uint32_t value);

// Text measuring in the UI font. The Windows builds measure with GDI; the
// default answers with a fixed cell of 6 x 13 pixels per character.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int TextWidth(std::u16string_view text) = 0;
  // Dialog base units (average character width and height in pixels) of a
  // dialog font. The default is a fixed table: 6 x 13 at 8 points, scaled.
  virtual void DialogBaseUnits(std::u16string_view face, int pointSize, int weight, bool italic, int charset,
                               int& width, int& height);
  // The base units of a dialog that names no font (the system font). The
  // default is the table's 8-point entry.
  virtual void SystemDialogBaseUnits(int& width, int& height) {
    DialogBaseUnits(u"", 8, 400, false, 1, width, height);
  }
  // Grows a client size to the window size of a window with these styles.
  virtual void AdjustWindowFrame(uint32_t style, uint32_t exStyle, int& width, int& height);
  // Pixels per logical inch vertically.
  virtual int LogPixelsY() { return 96; }
};
void SetTextMetrics(TextMetrics* metrics);
TextMetrics& GetTextMetrics();
int GetTextWidth(std::u16string_view text);
// Lines separated by LF (a CR right after the LF belongs to the break) and
// the width of the widest line.
int MeasureMultilineText(std::u16string_view text, int& width);

}  // namespace dlg
