/*
 * Scripts one answer, shows three messages through a ScriptedPrompter, and checks the title, icon
 * and buttons recorded for a question and for an error.
 */
#include "scriptedprompter.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

TEST(Prompter, FixedMessageKindsCarryTheirTitlesIconsAndButtons)
{
    test::ScriptedPrompter p;
    p.script({Answer::Yes});
    EXPECT_TRUE(p.confirm("Save game changes?"));
    p.error("Illegal move!");
    EXPECT_FALSE(p.confirm("Sure?"));   // empty script answers No

    // Fatal, so the indexing below can't run past the recorded messages.
    ASSERT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.shown[0].title, "Confirm...");
    EXPECT_EQ(p.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(p.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(p.shown[1].title, "Error!");
    EXPECT_EQ(p.shown[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(p.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(p.texts()[1], "Illegal move!");
}

} // namespace
} // namespace cb
