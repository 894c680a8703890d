// Error boxes raised while an editor opens are held and shown once, after
// it: the last one wins, questions and warnings are never held, and holds
// nest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlgsmith/model/messages.h"

namespace dlg {
namespace {

class RecordingSink : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view, unsigned type) override {
    shown.emplace_back(text);
    return (type & 0xF) == kMbYesNo ? kIdNo : kIdOk;
  }
  std::vector<std::u16string> shown;
};

TEST(HeldErrorMessages, LastErrorShownWhenTheHoldEnds) {
  RecordingSink sink;
  MessageSink* before = GetMessageSink();
  SetMessageSink(&sink);
  HoldErrorMessages();
  EXPECT_EQ(ShowMessage(u"first", u"Error", kMbIconError), kIdOk);
  HoldErrorMessages();  // nested: the outer hold decides
  EXPECT_EQ(ShowMessage(u"second", u"Error", kMbOk | kMbIconError), kIdOk);
  // A question and a warning are never held: they need their answer now.
  EXPECT_EQ(ShowMessage(u"question", u"Dlgsmith", kMbYesNo | kMbIconError), kIdNo);
  ShowMessage(u"warning", u"Dlgsmith", kMbIconWarning);
  ReleaseErrorMessages();
  EXPECT_EQ(sink.shown, (std::vector<std::u16string>{u"question", u"warning"}));
  ReleaseErrorMessages();
  EXPECT_EQ(sink.shown, (std::vector<std::u16string>{u"question", u"warning", u"second"}));
  // Nothing held: releasing shows nothing, and errors show at once again.
  HoldErrorMessages();
  ReleaseErrorMessages();
  ShowMessage(u"now", u"Error", kMbIconError);
  EXPECT_EQ(sink.shown.back(), u"now");
  EXPECT_EQ(sink.shown.size(), 4u);
  ReleaseErrorMessages();  // an unmatched release changes nothing
  EXPECT_EQ(sink.shown.size(), 4u);
  SetMessageSink(before);
}

}  // namespace
}  // namespace dlg
