#include "dlgsmith/shell/weblinks.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(WebLinks, FeedbackLinkEncodesTheSubject) {
  struct Case {
    std::u16string box, program, version, link;
  } cases[] = {
      {u"a@b.example", u"Dlgsmith", u"1.4.8", u"mailto:a@b.example?subject=Dlgsmith%201.4.8%20feedback"},
      // Characters that end or split a mail link, and text beyond ASCII as UTF-8.
      {u"x@y", u"A&B?", u"1#2", u"mailto:x@y?subject=A%26B%3F%201%232%20feedback"},
      {u"x@y", u"\u00e9", u"1", u"mailto:x@y?subject=%C3%A9%201%20feedback"},
  };
  for (const Case& c : cases) EXPECT_EQ(FeedbackMailLink(c.box, c.program, c.version), c.link);
}

TEST(WebLinks, AddressesAreSet) {
  const WebAddresses& a = GetWebAddresses();
  EXPECT_EQ(a.help.rfind(u"https://", 0), 0u);
  EXPECT_EQ(a.site.rfind(u"https://", 0), 0u);
  EXPECT_NE(a.feedback.find(u'@'), std::u16string::npos);
}

}  // namespace
}  // namespace dlg
