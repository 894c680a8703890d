// The content views without their windows: the hexadecimal viewer's layout
// (columns, rows, hit test, the text of a row) and the bytes the plain text
// view saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dlg {

class DataSource;

// Hexadecimal viewer layout, in pixels.
struct HexLayout {
  static constexpr int kHeaderHeight = 17;
  static constexpr int kFirstRowTop = 18;
  static constexpr int kRowHeight = 16;
  static constexpr int kOffsetLeft = 10;
  static constexpr int kTextLeft = 522;
  static constexpr int kCellWidth = 8;
  static constexpr uint32_t kSelectionColour = 0x00FFE0E0;

  // Rows of a payload (the last may be short).
  static uint64_t RowCount(uint64_t size) { return (size + 15) / 16; }
  // 16 per whole row, + 20, + 16 for a short last row.
  static uint64_t ContentHeight(uint64_t size) { return 16 * (size / 16) + 20 + (size % 16 ? 16 : 0); }
  // Left of byte k (0-15) of a row.
  static int ByteLeft(int k) { return k < 8 ? 106 + 24 * k : 306 + 24 * (k - 8); }
  // The byte under a point of the content (y counts from the content top,
  // the scroll position added); -1 outside every byte cell.
  static int64_t HitByte(int x, int64_t y, uint64_t size);
  // First row and row count that a window height shows from a scroll position.
  static uint64_t FirstVisibleRow(int64_t scrollY) { return scrollY <= 0 ? 0 : static_cast<uint64_t>(scrollY) / 16; }
};

// "0000001F": 8 upper-case hexadecimal digits.
std::u16string HexOffsetText(uint64_t offset);
// Two upper-case hexadecimal digits.
std::u16string HexByteText(uint8_t byte);
// The text column's character of a byte: "." below 33, else the byte's own character.
char16_t HexTextChar(uint8_t byte);
// One row as the viewer shows it: the offset, the 16 (or fewer) bytes, the
// text column, separated by two blanks (used by the test hook's dumps).
std::u16string HexRowText(const uint8_t* bytes, size_t count, uint64_t offset);

// The plain text view shows any payload as 8-bit text in the system code page.
std::u16string PlainTextOfPayload(const std::vector<uint8_t>& payload);

// A payload as the plain text view reads it: in its own encoding (a
// byte-order mark, else the text-file guess: UTF-16 by its zero bytes,
// valid UTF-8 (7-bit text stays ANSI), else the system code page), with what a save needs to write
// the parts the user did not touch back byte for byte.
struct PlainTextPayload {
  int encoding = 0;                // 0 ANSI, 1 UTF-16 little-endian, 2 UTF-8
  std::vector<uint8_t> signature;  // the byte-order mark read (FF FE or EF BB BF), or none
  std::vector<uint8_t> bytes;      // the shown part, after the mark, up to the first zero character
  std::vector<uint8_t> tail;       // the first zero character and what follows: not shown, kept
  std::u16string text;             // the shown part decoded
  // Places where the text and its bytes can be cut (character offset, byte
  // offset into `bytes`), rising; the start and the end among them: every
  // character of UTF-16 and UTF-8 text, the start of every line of ANSI
  // text (a line feed is never the second byte of a character).
  std::vector<std::pair<size_t, size_t>> cuts;
};
// `forced` (0-2) reads the payload in that encoding instead (a save's bytes
// read back in the encoding they were written in).
PlainTextPayload ReadPlainText(const std::vector<uint8_t>& payload, int forced = -1);

// The bytes a plain text save writes for the edited text in an encoding
// (0 ANSI, 1 Unicode, 2 UTF-8). In the encoding it was read in, the parts
// before the first and after the last change keep their bytes (text the
// user did not touch stays as it was), and the mark and the tail stay. In
// another encoding the whole text is written in it: Unicode with FF FE,
// UTF-8 with its mark only when it was read with one. false (with a message
// in `error`) when the ANSI code page cannot hold a character. What it
// writes opens again as the same text in the same encoding: UTF-16 or UTF-8
// that would be read otherwise without a byte-order mark gets one, and
// bytes that would show other text (ANSI bytes that are valid UTF-8, a kept
// lone lead byte joining typed text) are refused with a message instead.
bool PlainTextSave(const PlainTextPayload& read, const std::u16string& text, int encoding,
                   std::vector<uint8_t>& out, std::u16string& error);
// The status texts of a caret offset: " line" and " column", both from 1
// (lines end at LF; a CR before it belongs to the line end).
void CaretStatusTexts(const std::u16string& text, size_t caret, std::u16string& line, std::u16string& column);

// The Edit menu's clipboard and undo commands in the Plain Text view: each
// is offered exactly when the edit control's own key for it works.
enum class TextFieldCommand { Undo, Cut, Copy, Paste };
struct TextFieldFacts {
  bool hasSelection = false;
  bool readOnly = false;
  bool clipboardHasText = false;
  bool canUndo = false;  // the control's own undo buffer holds a step
};
bool TextFieldAllows(TextFieldCommand command, const TextFieldFacts& facts);
// The command of an Edit menu id (40004 Undo, 40001 Cut, 40000 Copy, 40009
// Paste); false for any other id.
bool TextFieldCommandOf(int menuId, TextFieldCommand& command);

// The bytes a plain text save writes: Unicode (charset 1) is FF FE and the
// UTF-16 text, ANSI (0) the text in the system code page; no terminating zero.
std::vector<uint8_t> PlainTextSaveBytes(const std::u16string& text, int charset);

// Replaces the payload held by a data source (its external file or its
// memory) with these bytes: what the text and XML views write when the
// resource window saves. An empty payload empties the memory too. False
// when the file cannot be written (the source has reported it).
bool WritePayload(DataSource& source, const std::vector<uint8_t>& bytes);

}  // namespace dlg
