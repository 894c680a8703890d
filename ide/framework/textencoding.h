// How a code view reads a file's bytes and writes them back. A file in the
// system code page is edited as such; a file with a UTF-8 signature, or one
// that is valid UTF-8 and holds at least one multi-byte sequence, is edited
// as UTF-8 and saved as UTF-8 (with its signature when it had one). Bytes
// that do not come back unchanged from a read are never written back
// silently: such a file cannot be saved (the caller says why). Text whose
// code-page bytes happen to form UTF-8 (a few characters whose GBK bytes do,
// such as 茅台 or 注 in an otherwise ASCII file) is written all the same:
// those bytes are what the compilers read, and the file only shows as other
// characters when it is opened again (the caller tells the user).
#pragma once

#include <string>
#include <string_view>

namespace zfw {

enum class TextEncoding { kCodePage, kUtf8, kUtf8Signature };

// The encoding a file's bytes are read in (the rule above).
TextEncoding DetectTextEncoding(std::string_view bytes);
// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF); *multiByte tells whether any sequence had more
// than one byte.
bool IsValidUtf8(std::string_view bytes, bool* multiByte = nullptr);

struct DecodedText {
  TextEncoding encoding = TextEncoding::kCodePage;
  std::string utf8;    // the text as the editing component holds it (UTF-8)
  bool exact = false;  // encoding the text again gives the bytes back
};
DecodedText DecodeText(std::string_view bytes);

// Why a text cannot be written in an encoding.
enum class EncodeFailure {
  kNone,
  kNotInCodePage,  // a character the code page does not hold
};

// The bytes of the text (UTF-8 from the component) in the encoding; false
// (out empty, *why set) when a character cannot be written: nothing is ever
// replaced. *readsBackOther tells whether the code-page bytes written would
// be read back as UTF-8, so the file reopens showing other characters.
bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& out, EncodeFailure* why = nullptr,
                bool* readsBackOther = nullptr);

// The first character of the text (UTF-8 from the component) that the
// system code page does not hold, and its line counted from 1 (CR LF, LF
// and a lone CR each end a line); false when every character fits.
bool FirstCharacterNotInCodePage(std::string_view utf8, std::u16string& character, int& line);

// What the user is told when a text cannot be saved in the code page:
// "第 N 行的字符“X”(U+XXXX)不能用系统代码页表示".
std::u16string CharacterNotInCodePageText(std::string_view utf8);

}  // namespace zfw
