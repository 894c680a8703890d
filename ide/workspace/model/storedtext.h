// What the workspace files (solution, project, options) can hold of a text
// the user typed. The files store system-code-page bytes in fields of fixed
// size; a text that does not fit, or that holds a character the code page
// cannot spell, is refused where it is typed, with a message that says why,
// instead of being cut or turned into '?' on the way to disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The fields' limits in system-code-page bytes, without the terminator.
constexpr size_t kStoredNameBytes = 99;     // solution and project names
constexpr size_t kStoredPathBytes = 259;    // project folders and outputs, solution entries, file paths
constexpr size_t kOptionTextBytes = 255;    // the options' texts
constexpr size_t kOptionFaceBytes = 31;     // the options' font names

enum class StoredTextProblem {
  None,
  OutsideCodePage,  // a character the system code page cannot hold (or U+0000)
  TooLong,          // more bytes than the field holds
  BlankLineBreak    // only white space with a carriage return: it reads back otherwise
};

struct StoredTextCheck {
  StoredTextProblem problem = StoredTextProblem::None;
  size_t bytes = 0;           // the text's length in the system code page
  char32_t character = 0;     // OutsideCodePage: the first such character
};

// Checks text against a field of maxBytes bytes.
StoredTextCheck CheckStoredText(std::u16string_view text, size_t maxBytes);
// The message for the user, naming the field by label; empty for None.
std::u16string StoredTextMessage(const StoredTextCheck& check, std::u16string_view label, size_t maxBytes);
// Both at once: the message, or empty when the text fits.
std::u16string StoredTextRefusal(std::u16string_view text, size_t maxBytes, std::u16string_view label);

// The one rule for the name of a new or renamed item (solution, project,
// folder, file), which also names a file or folder on disk: not empty, not
// blanks only, one name without a path separator, none of : * ? " < > | or
// a control character, not dots only ("." and ".."), no blank (a full-width
// one too) or dot at the end (where Windows would drop it, or it would not
// show), no device name Windows reserves
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, CLOCK$, also with an
// extension: "LPT9.txt"), and the stored-text rule for maxBytes bytes.
// Empty when the name is fine, else the reason naming the field by label.
std::u16string ItemNameRefusal(std::u16string_view name, std::u16string_view label,
                               size_t maxBytes = kStoredNameBytes);

// The device name a file name stands for, as Windows reads it (the part
// before the first dot, blanks at its end left off, in any case: "nul.zmp"
// is the device NUL); empty when it names no device.
std::u16string DeviceNameOf(std::u16string_view name);

// True when a stored text is white space only, as TinyXML drops such a
// text node when it reads a file (written as a CDATA section instead).
bool IsBlankText(std::string_view bytes);
