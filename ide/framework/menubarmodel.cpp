/*
 * Tracks keyboard use of a menu bar and turns keys into actions for the caller to carry out.
 * Toggle starts or ends a selection, Key moves or opens within it, and AltLetter opens an item by
 * its mnemonic. An Open action leaves the mode as it is; the mode changes when the caller reports
 * back through Opened and Closed. Separate helpers read item labels, place a popup and test
 * pointer movement.
 */
#include "ide/framework/menubarmodel.h"

#include <cstdlib>

namespace zfw {

namespace {
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
}  // namespace

char16_t MenuMnemonic(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'\t') break;
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;  // "&&": a plain '&'
      continue;
    }
    return Upper(text[i + 1]);
  }
  return 0;
}

std::u16string MenuPlainText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\t') break;
    if (text[i] == u'&') {
      // The increment steps over the second '&', so "a&&b" yields "a&b", while a single '&' is
      // dropped.
      if (i + 1 < text.size() && text[i + 1] == u'&') out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

void MenuBarKeys::SetItems(const std::vector<std::u16string>& texts) {
  texts_ = texts;
  // A shorter list can leave current_ past its end, and an emptied one would give Key a modulo by
  // zero.
  if (current_ >= static_cast<int>(texts_.size())) Leave();
}

int MenuBarKeys::FindMnemonic(char16_t letter) const {
  char16_t key = Upper(letter);
  // MenuMnemonic returns 0 for a text without a mnemonic, so a zero letter would otherwise match
  // such an item.
  if (!key) return -1;
  for (size_t i = 0; i < texts_.size(); ++i)
    if (MenuMnemonic(texts_[i]) == key) return static_cast<int>(i);
  return -1;
}

MenuBarAction MenuBarKeys::Toggle() {
  MenuBarAction a;
  a.consumed = true;
  if (mode_ != Mode::Idle || texts_.empty()) {
    Leave();
    a.kind = MenuBarAction::Leave;
    return a;
  }
  mode_ = Mode::Selected;
  current_ = 0;
  a.kind = MenuBarAction::Select;
  a.index = 0;
  return a;
}

MenuBarAction MenuBarKeys::AltLetter(char16_t letter) {
  MenuBarAction a;
  int i = FindMnemonic(letter);
  if (i < 0) return a;
  a.kind = MenuBarAction::Open;
  a.index = i;
  a.consumed = true;
  return a;
}

MenuBarAction MenuBarKeys::Key(int vk, char16_t letter) {
  MenuBarAction a;
  if (mode_ != Mode::Selected) return a;
  a.consumed = true;
  int n = static_cast<int>(texts_.size());
  switch (vk) {
    case kKeyLeft:
    case kKeyRight:
      // Left adds n - 1 instead of subtracting 1, which keeps the sum from going negative: with
      // three items, 0 becomes 2 % 3 = 2.
      current_ = (current_ + (vk == kKeyLeft ? n - 1 : 1)) % n;
      a.kind = MenuBarAction::Select;
      a.index = current_;
      return a;
    case kKeyDown:
    case kKeyUp:
    case kKeyReturn:
      a.kind = MenuBarAction::Open;
      a.index = current_;
      return a;
    case kKeyEscape:
    case kKeyAlt:
    case kKeyF10:
      Leave();
      a.kind = MenuBarAction::Leave;
      return a;
    default:
      break;
  }
  int i = FindMnemonic(letter);
  if (i >= 0) {
    a.kind = MenuBarAction::Open;
    a.index = i;
  }
  // Other keys do nothing while the bar is selected (as in a menu).
  return a;
}

void MenuBarKeys::Opened(int index) {
  mode_ = Mode::Open;
  current_ = index;
}

void MenuBarKeys::Closed(bool keepSelection) {
  if (keepSelection && current_ >= 0) {
    mode_ = Mode::Selected;
  } else {
    Leave();
  }
}

void MenuBarKeys::Leave() {
  mode_ = Mode::Idle;
  current_ = -1;
}

int MenuBarKeys::Neighbour(int delta) const {
  int n = static_cast<int>(texts_.size());
  if (n == 0 || current_ < 0) return -1;
  // The remainder of a negative sum is negative in C++, hence the second step: with n = 3,
  // current_ = 0 and delta = -1, -1 becomes 2.
  return ((current_ + delta) % n + n) % n;
}

MenuPopupPlace PlaceMenuPopup(BarSide side, const Rect& item) {
  MenuPopupPlace p;
  switch (side) {
    case BarSide::Bottom:
      p.x = item.left;
      p.y = item.top;
      p.alignBottom = true;
      break;
    case BarSide::Left:
      p.x = item.right;
      p.y = item.top;
      p.besideItem = true;
      break;
    case BarSide::Right:
      p.x = item.left;
      p.y = item.top;
      p.alignRight = true;
      p.besideItem = true;
      break;
    case BarSide::Top:
    case BarSide::Floating:
      p.x = item.left;
      p.y = item.bottom;
      break;
  }
  return p;
}

bool StillPointerGuard::Holds(int x, int y) {
  if (!armed_) return false;
  // The distance is measured from the stored point, which is not moved here, so slow drift adds
  // up. Once it exceeds kTolerance on either axis the guard disarms, and coming back does not
  // restore it.
  if (std::abs(x - x_) <= kTolerance && std::abs(y - y_) <= kTolerance) return true;
  armed_ = false;
  return false;
}

}  // namespace zfw
