// What the shell's windows compute, kept apart from them so that it is
// tested natively: languages by extension, the line-number margin, Enter's
// indentation, the output pane's message-line parse, the frame's key
// table and what the command line opens.
#pragma once

#include <string>
#include <vector>

namespace zshell {

enum Language { kLangNone = 0, kLangZasm = 1, kLangZml = 2 };

// Text after the last '.', ASCII-lowered, compared exactly.
Language LanguageFromPath(const std::u16string& path);
int LexerOfLanguage(Language lang);  // 89, 90 or 0

// The styles a view sets for its language, in the order sent, each with
// the index of its colour in the options' colour array of that language.
struct StyleColor {
  int style;
  int colorIndex;
};
const std::vector<StyleColor>& StyleColors(Language lang);

// Width of margin 0: digits of the line count (at least 1) times
// (default style size + zoom), never below 4 pixels.
int LineNumberMarginWidth(int lineCount, int styleSize, int zoom);

// What Enter inserts on a line: the document's line end (a line feed
// unless given), the line's leading blanks and tabs (at most 256), and four
// blanks when "{" follows them.
std::u16string EnterText(const std::u16string& currentLine, const std::u16string& lineEnd = u"\n");

// A tool message's place, from an output line.
struct MessagePlace {
  bool isMessage = false;  // "错误 " or "警告 " found
  bool hasPlace = false;   // " 行: " found: file, line and column are set
  std::u16string file;
  int line = 1;    // one-based as printed
  int column = 1;
};
MessagePlace ParseMessageLine(std::u16string line);

// Where OpenSourceAt puts the caret: a document it had to open gets a
// negative line or column raised to 0; the caret moves only when both are
// 0 or more.
struct SourceJump {
  bool moveCaret = false;
  int line = 0, column = 0;
};
SourceJump PlanSourceJump(bool wasOpen, int line, int column);

// Whether a tree file item opens in the IDE (else the shell opens it).
bool OpensInIde(const std::u16string& path);

// What a command-line path does at start-up.
enum class StartAction { OpenSolution, RefuseProject, OpenDocument, Nothing };
StartAction StartActionOf(const std::u16string& path);

// The frame's own keys, looked at before the accelerators.
enum KeyEffect { kKeyPass = 0, kKeyCommand = 1, kKeyConsume = 2, kKeyCommandToView = 3, kKeyCopyOutput = 4 };
struct KeyResult {
  KeyEffect effect = kKeyPass;
  int command = 0;
};
struct KeyInput {
  int vk = 0;
  bool shift = false, ctrl = false;
  bool sysKey = false;        // arrived as WM_SYSKEYDOWN
  bool inCodeView = false;    // target is the active code view's editor
  bool inOutput = false;      // target is the build output control
};
KeyResult TranslateFrameKey(const KeyInput& key);

// printf-like "行:%d 列:%d" with one-based numbers.
std::u16string LineColumnText(int zeroLine, int zeroColumn);

}  // namespace zshell
