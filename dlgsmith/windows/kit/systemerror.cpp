/*
 * Turns a Win32 error code into readable text with its decimal number, or the number alone when
 * the system has no text.
 */
#include "dlgsmith/windows/kit/systemerror.h"

namespace dlg::kit {

std::u16string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string number;
  // Digits go in front, lowest first: 32 gives "2", then "32". Testing after the insert lets code
  // 0 still give "0".
  for (DWORD c = code;; c /= 10) {
    number.insert(number.begin(), static_cast<char16_t>(u'0' + c % 10));
    if (c < 10) break;
  }
  if (!length || !text) {
    if (text) LocalFree(text);
    return u"Error " + number + u".";
  }
  std::u16string out(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  while (!out.empty() && (out.back() == u'\n' || out.back() == u'\r' || out.back() == u' ')) out.pop_back();
  return out + u" (error " + number + u")";
}

}  // namespace dlg::kit
