// The code view's popup lists and call tips, apart from the window: which
// completion word was just typed, the word list's items, the tip under a
// resting mouse, and the size and place of a popup list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CWordTipEntry;

namespace zedit {

// Bytes that may stand before a completion word: tab, line feed, blank and
// the punctuation ! " % & ' ( ) * + , - . / : ; < = > ? [ \ ] ^ { | }.
bool IsBoundaryByte(unsigned char byte);

// The first entry whose word was just typed: s and e are the selection's
// start and end (nothing while a selection exists), tail the document's
// bytes that end at s (as many as the longest word needs and one more, or
// all of them when the document is shorter). ASCII letters compare without
// case. Answers the entry's index, -1 for none.
int FindTypedCompletion(const std::vector<CWordTipEntry>& entries, std::string_view tail, size_t s, size_t e);

// The word list's items: the text cut at every '|', empty pieces kept.
std::vector<std::u16string> SplitWordList(std::u16string_view text);

// The tip to show for a dwell at byte p of a document of length bytes:
// the first entry whose word occurs (ASCII case ignored) in the text from
// max(0, p - n) to min(p + n, length), n the word's length; -1 for none.
// range(from, to) reads the document's bytes.
int FindCallTip(const std::vector<CWordTipEntry>& entries, size_t p, size_t length,
                const std::function<std::string(size_t, size_t)>& range);

// Display width of a text: characters above U+00FF count 2, others 1.
int DisplayWidth(std::u16string_view text);

struct PopupSize {
  int width = 0, height = 0;
  int column0 = 0, column1 = 0;
};
// The word list: h the height of item 0's rectangle.
PopupSize WordListSize(int h, const std::vector<std::u16string>& items);
// The template list: 350 by 160.
PopupSize TemplateListSize();
// The quick-input list without a remembered size.
PopupSize QuickInputSize(int h, const std::vector<std::u16string>& texts, const std::vector<std::u16string>& comments);

// Where the popup goes: the caret position plus 5, kept inside the view's
// client area (moved up or left to end at its edge, to 0 when larger).
struct Point {
  int x = 0, y = 0;
};
Point PlacePopup(int caretX, int caretY, int width, int height, int clientWidth, int clientHeight);

}  // namespace zedit
