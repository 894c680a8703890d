// The addresses the Help menu opens: the documentation page, the web site
// and the feedback mail box, and the mail link made for the feedback.
#pragma once

#include <string>
#include <string_view>

namespace dlg {

struct WebAddresses {
  std::u16string help;      // the online documentation page
  std::u16string site;      // the program's web site
  std::u16string feedback;  // the maker's feedback mail box
};

const WebAddresses& GetWebAddresses();

// "mailto:" the box, with the subject "<program> <version> feedback"
// written as a URL allows (blanks and anything outside the unreserved
// characters percent-encoded as UTF-8).
std::u16string FeedbackMailLink(std::u16string_view box, std::u16string_view program, std::u16string_view version);

}  // namespace dlg
