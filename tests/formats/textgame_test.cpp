// Text games: the start at the first 9 to 12, numbers separated by anything that is not a
// digit, and every way the reading stops.
#include "textgame.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <vector>

namespace cb {
namespace {

struct TextCase {
    const char* name;
    const char* text;
    // The whole pairs read before the end, kept even when the reading stops early.
    std::vector<TextGameMove> moves;
    TextGameEnd end;
    // The from square left without a valid partner, or 0 when there is none. In "11-15 23-19 1-0"
    // the 1 is accepted as a from and the 0 is refused as a to, which leaves 1; in "11-15 33-19"
    // the from itself is refused, which leaves 0.
    int danglingFrom;
};

// Once started, the reader pairs numbers without regard to their role. In "1. 11-15 23-19 2. 8-11"
// the leading 1 is skipped, being no 9 to 12, but the later 2 pairs with 8 and leaves 11 over.
const TextCase TextCases[] = {
    {"four plies", "11-15 23-19 8-11 22-17", {{11, 15}, {23, 19}, {8, 11}, {22, 17}}, TextGameEnd::Complete, 0},
    {"separators", "11x15,23 19\r\n8\n11;22/17.", {{11, 15}, {23, 19}, {8, 11}, {22, 17}}, TextGameEnd::Complete, 0},
    {"heading skipped", "Game 1: 11-15 23-19", {{11, 15}, {23, 19}}, TextGameEnd::Complete, 0},
    {"heading with a start square", "Game 12: 11-15", {{12, 11}}, TextGameEnd::PartialMove, 15},
    {"move numbers read as squares", "1. 11-15 23-19 2. 8-11",
     {{11, 15}, {23, 19}, {2, 8}}, TextGameEnd::PartialMove, 11},
    {"result after the last move", "11-15 23-19 1-0", {{11, 15}, {23, 19}}, TextGameEnd::InvalidSquare, 1},
    {"a lone 11", "11", {}, TextGameEnd::PartialMove, 11},
    {"no 9 to 12", "1. 21-17 5-8 13 14", {}, TextGameEnd::NoStart, 0},
    {"empty", "", {}, TextGameEnd::NoStart, 0},
    {"a start written 09 is none", "09-13 013", {}, TextGameEnd::NoStart, 0},
    {"from above 32", "11-15 33-19", {{11, 15}}, TextGameEnd::InvalidSquare, 0},
    {"from 0", "11-15 0-19", {{11, 15}}, TextGameEnd::InvalidSquare, 0},
    {"to above 32 without overflow", "11-99999999999999999999999", {}, TextGameEnd::InvalidSquare, 11},
    {"leading zeros count their value", "10-014 022-017", {{10, 14}, {22, 17}}, TextGameEnd::Complete, 0},
    {"ends after a from", "11-15 23-", {{11, 15}}, TextGameEnd::PartialMove, 23},
};

class TextGameReading : public testing::TestWithParam<TextCase> {};

TEST_P(TextGameReading, GivesTheMovesAndHowItEnded)
{
    const TextCase& c = GetParam();
    const TextGame game = readTextGame(c.text);
    EXPECT_EQ(game.moves, c.moves);
    EXPECT_EQ(game.end, c.end);
    EXPECT_EQ(game.danglingFrom, c.danglingFrom);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextGameReading, testing::ValuesIn(TextCases), test::RowName{});

TEST(TextGameReadingLimit, StopsAfterTheMostMovesAReadingGives)
{
    std::string text = "11-15";
    // With the opening 11-15 this makes MaxMoves + 11 moves, more than a reading gives.
    for (std::size_t n = 0; n < textgame::MaxMoves + 10; ++n) text += " 23-19";
    // The 99 is no square and would end the reading with InvalidSquare, so Complete below shows
    // that the reader stopped at the limit before reaching it.
    const TextGame game = readTextGame(text + " 99");
    EXPECT_EQ(game.moves.size(), textgame::MaxMoves);
    EXPECT_EQ(game.end, TextGameEnd::Complete);
}

TEST(TextGameMessages, EachEndHasItsMessage)
{
    // A complete reading has nothing to report, hence the empty text.
    EXPECT_EQ(textGameMessage(TextGameEnd::Complete), "");
    EXPECT_EQ(textGameMessage(TextGameEnd::NoStart), "Couldn't find start of game!");
    EXPECT_EQ(textGameMessage(TextGameEnd::PartialMove), "Partial move encountered! Import truncated!");
    EXPECT_EQ(textGameMessage(TextGameEnd::InvalidSquare), "Invalid square number encountered! Import truncated!");
}

} // namespace
} // namespace cb
