/*
 * Supplies the fixed addresses and builds the feedback mail link, encoding the subject byte by
 * byte; the box is appended as it is given.
 */
#include "dlgsmith/shell/weblinks.h"

#include "port/port.h"

namespace dlg {

const WebAddresses& GetWebAddresses() {
  // Reserved example addresses until the program has a home of its own.
  static const WebAddresses addresses{u"https://dlgsmith.example/help/", u"https://dlgsmith.example/",
                                      u"feedback@dlgsmith.example"};
  return addresses;
}

std::u16string FeedbackMailLink(std::u16string_view box, std::u16string_view program, std::u16string_view version) {
  std::u16string subject(program);
  subject += u' ';
  subject += version;
  subject += u" feedback";
  std::u16string link = u"mailto:";
  link += box;
  link += u"?subject=";
  static const char kHex[] = "0123456789ABCDEF";
  // The unsigned type keeps byte >> 4 within 0 to 15 for bytes from 0x80 up, so it can index kHex.
  // A blank, 0x20, gives digits 2 and 0: "Dlgsmith 1.4.8 feedback" becomes
  // "Dlgsmith%201.4.8%20feedback".
  for (unsigned char byte : port::ToUtf8(subject)) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      link += static_cast<char16_t>(byte);
    } else {
      link += u'%';
      link += static_cast<char16_t>(kHex[byte >> 4]);
      link += static_cast<char16_t>(kHex[byte & 15]);
    }
  }
  return link;
}

}  // namespace dlg
