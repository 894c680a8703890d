// RTF colouring of script text for the code view.
#include "dlgsmith/script/rtf.h"

#include <set>
#include <string>

#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// Turns script text into RTF in one pass, putting colour or bold switches around directives,
// keywords, comments and quoted runs and copying the rest. WriteRcAsRtf picks a branch by the
// character at the current position, and the branch writes its run and moves past it. Script
// characters go through WriteRtfChar, which escapes them; control words and matched keywords go
// through WriteTextA, which does not.
const std::set<std::string>& Keywords() {
  static const std::set<std::string> words = {
      "AUTO3STATE", "LANGUAGE", "BLOCK", "RCDATA", "ALT", "VIRTKEY", "SHIFT", "VALUE", "STRINGTABLE", "BUTTON",
      "SEPARATOR", "VERSIONINFO", "TOOLBAR", "CURSOR", "FILEVERSION", "PRODUCTVERSION", "FILEOS", "FILETYPE",
      "ACCELERATORS", "DEFPUSHBUTTON", "PUSHBUTTON", "CTEXT", "LTEXT", "RTEXT", "CONTROL", "GROUPBOX",
      "AUTOCHECKBOX", "COMBOBOX", "LISTBOX", "EDITTEXT", "SCROLLBAR", "RADIOBUTTON", "AUTORADIOBUTTON", "POPUP",
      "MENUITEM", "BITMAP", "ICON", "MENU", "MENUEX", "DIALOG", "DIALOGEX", "BEGIN", "END", "FONT", "CAPTION",
      "STYLE", "EXSTYLE"};
  return words;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsWordChar(char16_t c) { return IsLetter(c) || c == u'_' || (c >= u'0' && c <= u'9'); }

// One character of RTF text.
void WriteRtfChar(TextStream& s, char16_t c) {
  // The carriage return written after \par ends that control word, so the script text that follows
  // cannot run into it.
  if (c == u'\r') {
    WriteTextA(s, "\\par");
    s.PutChar(c);
  } else if (c == u'\\' || c == u'{' || c == u'}') {
    s.PutChar(u'\\');
    s.PutChar(c);
  } else if (c > 0xFF) {
    WriteTextA(s, ("\\u" + std::to_string(static_cast<unsigned>(c)) + "?").c_str());
  } else {
    s.PutChar(c);
  }
}

}  // namespace

int WriteTextA(TextStream& stream, const char* text) {
  std::u16string wide;
  // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is signed, not
  // 0xFFE9.
  for (const char* p = text; *p; ++p) wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return stream.PutString(wide.data(), wide.size());
}

// Returns 1 at the end of the text and 0 when it ends inside a block comment or quoted run; what
// was written by then stays in the stream.
int WriteRcAsRtf(std::u16string_view text, TextStream& s) {
  WriteTextA(s,
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
             "{\\colortbl ;\\red0\\green0\\blue255;\\red42\\green0\\blue255;\\red63\\green127\\blue95;\\red127\\green0\\blue85;}\r\n"
             "\\viewkind4\\uc1\\pard\\tx852\\f0\\fs20\r\n");
  const size_t n = text.size();
  // Set after a letter or underscore, so that the MENU in IDR_MENU is not tried as a keyword.
  bool afterWord = false;
  size_t i = 0;
  while (i < n) {
    char16_t c = text[i];
    if (c == u'#') {
      WriteTextA(s, "\\b \\cf4 ");
      while (i < n && text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
        WriteRtfChar(s, text[i++]);
      WriteTextA(s, "\\b0 \\cf0 ");
      afterWord = false;
      continue;
    }
    if ((IsLetter(c) || c == u'_') && !afterWord) {
      std::string word;
      bool matched = false;
      for (size_t j = i; j < n && word.size() < 30 && (IsLetter(text[j]) || text[j] == u'_'); ++j) {
        word += static_cast<char>(text[j]);
        // The prefix grows letter by letter and counts only when no word character follows: in
        // MENUITEM, MENU is refused because of the I, and the scan goes on to the whole word.
        if (Keywords().count(word) && (j + 1 >= n || !IsWordChar(text[j + 1]))) {
          WriteTextA(s, "\\b \\cf4 ");
          WriteTextA(s, word.c_str());
          WriteTextA(s, "\\b0 \\cf0 ");
          i = j + 1;
          matched = true;
          break;
        }
      }
      if (matched) {
        afterWord = true;
        continue;
      }
    }
    if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
      WriteTextA(s, "\\cf3 ");
      while (i < n && text[i] != u'\r' && text[i] != u'\n') WriteRtfChar(s, text[i++]);
      WriteTextA(s, "\\b0 \\cf0 ");
      afterWord = false;
      continue;
    }
    if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
      WriteTextA(s, "\\cf3 ");
      for (;;) {
        if (i >= n) return 0;
        if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/') {
          WriteRtfChar(s, text[i++]);
          WriteRtfChar(s, text[i++]);
          break;
        }
        WriteRtfChar(s, text[i++]);
      }
      WriteTextA(s, "\\b0 \\cf0 ");
      afterWord = false;
      continue;
    }
    if (c == u'"' || c == u'\'' || c == u'<') {
      char16_t close = c == u'<' ? u'>' : c;
      WriteTextA(s, "\\cf2 ");
      WriteRtfChar(s, c);
      ++i;
      char16_t last = c;
      for (;;) {
        if (i >= n) return 0;
        char16_t d = text[i++];
        WriteRtfChar(s, d);
        last = d;
        // A line end also closes the run, so an unpaired quote or a lone < colours no further than
        // its own line.
        if (d == close || d == u'\r' || d == u'\n') break;
      }
      WriteTextA(s, "\\cf0 ");
      afterWord = IsLetter(last) || last == u'_';
      continue;
    }
    WriteRtfChar(s, c);
    ++i;
    afterWord = IsLetter(c) || c == u'_';
  }
  return 1;
}

}  // namespace dlg
