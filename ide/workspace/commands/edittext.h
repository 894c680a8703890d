// The code view's text commands, apart from the window: the fixed texts of
// the symbol, register, statement and reference commands, the indentation
// and comment transforms of a selection, and the indentation that a
// skeleton or a picked snippet takes from the caret's line.
#pragma once

#include <string>
#include <string_view>

namespace zedit {

enum Language { kNoLanguage = 0, kZasm = 1, kZml = 2 };

// The text a symbol, register, statement or fixed reference command
// inserts in a view of the language; nullptr when the command does nothing
// there (another language's command, no language, an unknown id).
const char16_t* InsertTextOf(int command, Language view);
// True when the command is one of the statement skeletons (they are
// indented to the caret before insertion).
bool IsStatementCommand(int command);

// "增加缩进": four blanks before the text and after every line feed.
std::u16string IncreaseIndent(std::u16string_view text);
// "减小缩进": later lines' leading tab becomes four blanks; then up to four
// times a leading blank of the text and one blank after every line feed go.
std::u16string DecreaseIndent(std::u16string_view text);
// "增加注释": "//" before the text, and on every later line after one
// leading tab or up to four leading blanks.
std::u16string CommentLines(std::u16string_view text);
// "减少注释": a leading "//" of the text, and the first "//" after the
// leading blanks and tabs of every later line, go.
std::u16string UncommentLines(std::u16string_view text);

// A skeleton indented to the caret: caretOffset is the caret's byte offset
// in its line and line the line's bytes as the component reports them.
// Every line feed is followed by caretOffset fill characters: a tab when
// the byte at caretOffset (within the first 255 bytes of the line) is a
// tab, a blank otherwise (also past the line's end).
std::u16string IndentSkeleton(std::u16string_view skeleton, int caretOffset, std::string_view line);

// A picked snippet or template indented like the caret's line: every line
// feed is followed by the line's leading blanks and tabs (at most 256).
std::u16string IndentLikeLine(std::u16string_view text, std::u16string_view line);

// The file-picking reference commands (local and system includes and
// libraries) of both languages.
struct ReferencePick {
  int command;
  Language language;
  bool system;   // the tool's include or library folder, else the document's
  bool library;  // a ".引用库" line, else a ".包含文" line
};
const ReferencePick* FindReferencePick(int command);
const char16_t* ReferenceTitle(const ReferencePick& pick);
// The dialog filter: '|'-separated pairs of description and pattern.
const char16_t* ReferenceFilter(const ReferencePick& pick);
// The line inserted for one chosen file (its path already made relative).
std::u16string ReferenceLine(const ReferencePick& pick, std::u16string_view path);

// The scheme commands: 33110 ZASM, 33111 ZML.
Language SchemeOf(int command);

}  // namespace zedit
