// The panels' search box: the cue comes and goes with the focus without
// filtering, typing filters, and the filter holds at most 128 characters.
#include "dlgsmith/shell/searchcue.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(SearchCue, CueFollowsTheFocusAndNeverFilters) {
  SearchCue cue;
  EXPECT_TRUE(cue.ShowsCue());
  // Clicking in: the cue is taken out (a programmatic change, no filter).
  EXPECT_TRUE(cue.OnFocus());
  EXPECT_FALSE(cue.ShowsCue());
  cue.SetProgrammatic(true);
  EXPECT_FALSE(cue.OnChange(u""));
  cue.SetProgrammatic(false);
  // Typing filters; each change is told once.
  EXPECT_TRUE(cue.OnChange(u"Cap"));
  EXPECT_FALSE(cue.OnChange(u"Cap"));
  EXPECT_EQ(cue.Text(), u"Cap");
  // Leaving with text keeps the filter and no cue.
  EXPECT_FALSE(cue.OnBlur(u"Cap"));
  EXPECT_FALSE(cue.ShowsCue());
  EXPECT_FALSE(cue.OnFocus());  // nothing to empty
  // Emptied and left: the cue comes back without a filter event.
  EXPECT_TRUE(cue.OnChange(u""));
  EXPECT_TRUE(cue.OnBlur(u""));
  EXPECT_TRUE(cue.ShowsCue());
  cue.SetProgrammatic(true);
  EXPECT_FALSE(cue.OnChange(u"Enter search here"));
  cue.SetProgrammatic(false);
  EXPECT_EQ(cue.Text(), u"");
}

TEST(SearchCue, FilterHoldsAtMost128Characters) {
  SearchCue cue;
  cue.OnFocus();
  const std::u16string longText(200, u'x');
  EXPECT_TRUE(cue.OnChange(longText));
  EXPECT_EQ(cue.Text().size(), SearchCue::kMaxLength);
  cue.SetText(longText);
  EXPECT_EQ(cue.Text(), std::u16string(128, u'x'));
  EXPECT_FALSE(cue.OnBlur(longText));
  EXPECT_EQ(cue.Text().size(), 128u);
}

}  // namespace
}  // namespace dlg
