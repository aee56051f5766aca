// Opening statistics: which games make an opening, the move text, the two orders and N.
#include "openingstatistics.h"

#include "librarytest.h"
#include "position.h"
#include "positioncodes.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// Each test writes its games with game() or addGame() and then calls walk(), which counts the
// whole library and hands back the finished lines. Lines are compared as whole text, so a change
// in the spacing or wording of a line fails tests that are really about counting.
class OpeningStatisticsTest : public LibraryTest {
protected:
    // The walks read rows the tests write straight into the tables, without their index.
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Set after the base class's SetUp, so that nothing done there can put it back.
        m_checkAtEnd = false;
    }

    // The lines come back as std::string, which a failed comparison prints as readable text.
    std::vector<std::string> walk(int moves = 3, OpeningOrder order = OpeningOrder::Opening,
                                  std::string* count = nullptr)
    {
        // A new object for each call, so a test can walk the same games again with another order
        // or N and carry no counts over.
        OpeningStatistics openings(moves);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns one.
        EXPECT_TRUE(openings.start(db()));
        EXPECT_TRUE(openings.runToEnd());
        if (count) *count = openings.countText().toStdString();
        std::vector<std::string> out;
        for (const QString& l : openings.lines(order)) out.push_back(l.toStdString());
        return out;
    }

    // The result is a QVariant so that a test can also pass the number addResult() gave it.
    void game(std::string_view moves, const QVariant& result = Draw)
    {
        addGame(db(), {}, {}, result, recordOf(moves));
    }
};

// Which games of N = 3 count, and under which key.
struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    const char* moves;
    const char* line; // "" when the game is not counted
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one the fixture already has.
class OpeningKeys : public OpeningStatisticsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(OpeningKeys, GameCountsUnderItsFirstThreeTrunkMoves)
{
    game(GetParam().moves);
    const std::vector<std::string> lines = walk();
    if (std::string(GetParam().line).empty()) {
        // The message after << is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
        // Comparing the whole list also checks that the game made one opening and no more.
        EXPECT_EQ(lines, std::vector<std::string>{GetParam().line});
    }
}

// In the variations case the trunk is 11-15 23-19 8-11 22-17: the bracketed moves, nested ones
// too, are skipped, and the fourth trunk move stays out of the key. The last argument names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningKeys,
    testing::Values(
        KeyCase{"TwoMoves", "11-15 23-19", ""},
        KeyCase{"TwoTrunkMovesAndAVariation", "11-15 ( 10-14 ) 23-19", ""},
        KeyCase{"ExactlyThree", "11-15 23-19 8-11",
                "11-15 23-19 8-11   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00"},
        KeyCase{"VariationsAmongTheFirstMovesPassedOver", "11-15 ( 9-14 22-18 ) 23-19 ( 22-17 ( 24-20 ) ) 8-11 22-17",
                "11-15 23-19 8-11   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00"},
        KeyCase{"CapturesWrittenWithAnX", "11-15 22-18 15x22 25x18",
                "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(OpeningStatisticsTest, TrunksDifferingFromMoveFourShareAnOpening)
{
    game("11-15 23-19 8-11 22-17", BlackWin);
    game("11-15 23-19 8-11 22-18 ( 27-24 )", BlackWin);
    game("11-15 23-19 8-11 26-22", WhiteWin);
    game("11-15 23-19 8-11 25-22", Draw);
    std::string count;
    // Strength is (2 - 1) / 4 = 0.25, with the draw counted in the games played.
    EXPECT_EQ(walk(3, OpeningOrder::Opening, &count),
              std::vector<std::string>{
                  "11-15 23-19 8-11   Played 4, Black Wins 2, Draws 1, White Wins 1, Strength +0.25"});
    // The text has no singular form, so one opening still reads "openings".
    EXPECT_EQ(count, "(1 openings)");
}

TEST_F(OpeningStatisticsTest, SortKeyOfElevenFifteen)
{
    OpeningRecord opening;
    // A move is packed as 1024 plus the from square less one plus 32 times the to square less one:
    // 11-15 gives 1024 + 10 + 448 = 1482.
    opening.moves = {1024 + (11 - 1) + 32 * (15 - 1), 1024 + (23 - 1) + 32 * (19 - 1), 1024 + (8 - 1) + 32 * (11 - 1)};
    // Each square becomes one character, 64 plus its number: 11 is 0x4b and 15 is 0x4f. With one
    // character a square, 9 (0x49) sorts before 10 (0x4a), which the move text would not do.
    EXPECT_EQ(OpeningStatistics::sortKey(opening, 3),
              QString::fromLatin1("\x4b\x4f\x57\x53\x48\x4b"));
}

TEST_F(OpeningStatisticsTest, OrderedByMovesSquareBySquareOrByStrength)
{
    // The games go in by neither of the two expected orders, so the lists below can't come out
    // right merely by insertion order.
    game("9-14 22-18 5-9", WhiteWin);
    game("11-15 23-19 8-11", BlackWin);
    game("11-15 22-18 15x22", Draw);
    game("10-14 24-20 6-10", BlackWin);
    game("10-14 24-20 6-10", WhiteWin);
    EXPECT_EQ(walk(3, OpeningOrder::Opening),
              (std::vector<std::string>{
                  "9-14 22-18 5-9   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00",
                  "10-14 24-20 6-10   Played 2, Black Wins 1, Draws 0, White Wins 1, Strength +0.00",
                  "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00",
                  "11-15 23-19 8-11   Played 1, Black Wins 1, Draws 0, White Wins 0, Strength +1.00"}));
    // The strongest for Black first; equal strengths by their lines' text.
    EXPECT_EQ(walk(3, OpeningOrder::Strength),
              (std::vector<std::string>{
                  "11-15 23-19 8-11   Played 1, Black Wins 1, Draws 0, White Wins 0, Strength +1.00",
                  "10-14 24-20 6-10   Played 2, Black Wins 1, Draws 0, White Wins 1, Strength +0.00",
                  "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00",
                  "9-14 22-18 5-9   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00"}));
}

// By strength the list compares the strength with two decimals and then the line's text, so
// 4/11 (0.36) and 5/14 (0.357) tie, and "11-15 ..." comes before "9-14 ..." both there and among
// the draws.
TEST_F(OpeningStatisticsTest, StrengthsThatShowAlikeGoByTheLineText)
{
    for (int i = 0; i < 11; ++i) game("9-14 22-18 5-9", i < 4 ? BlackWin : Draw);
    for (int i = 0; i < 14; ++i) game("11-15 23-19 8-11", i < 5 ? BlackWin : Draw);
    game("9-13 22-18 6-9", Draw);
    game("12-16 24-20 8-12", Draw);
    game("10-14 22-17 11-16", WhiteWin);
    // Unrounded, 4/11 (0.364) would put 9-14 ahead of 5/14 (0.357), so the first two lines show
    // that the rounded figures are compared. 10-14 would lead by text alone, but its -1.00 puts it
    // last.
    EXPECT_EQ(walk(3, OpeningOrder::Strength),
              (std::vector<std::string>{
                  "11-15 23-19 8-11   Played 14, Black Wins 5, Draws 9, White Wins 0, Strength +0.36",
                  "9-14 22-18 5-9   Played 11, Black Wins 4, Draws 7, White Wins 0, Strength +0.36",
                  "12-16 24-20 8-12   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00",
                  "9-13 22-18 6-9   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00",
                  "10-14 22-17 11-16   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00"}));
}

TEST_F(OpeningStatisticsTest, LeftOutGames)
{
    // From a set-up position: its moves are no opening.
    addGame(db(), {}, {}, Draw, setUpRecordOf(0, encode(Position::standardStart()).position, "11-15 23-19 8-11"));
    // Enough units, but fewer than three of them on the trunk.
    game("11-15 ( 9-14 10-14 ) 23-19");
    // No result row, and no result.
    addGame(db(), {}, {}, 999, recordOf("11-15 23-19 8-11"));
    addGame(db(), {}, {}, QVariant(), recordOf("11-15 23-19 8-11"));
    // No moves at all.
    addGame(db(), {}, {}, Draw, recordOf(""));
    // The game above has a record without moves; this one has a null byte array for its record.
    addGame(db(), {}, {}, Draw, QByteArray());
    std::string count;
    // A walk that failed could leave the list empty too, so the checks inside walk() on start()
    // and runToEnd() matter here.
    EXPECT_TRUE(walk(3, OpeningOrder::Opening, &count).empty());
    EXPECT_EQ(count, "(0 openings)");
}

TEST_F(OpeningStatisticsTest, ResultWithoutMeaningAddsToPlayedOnly)
{
    // This result has a row, unlike 999 above, so the game counts as played. Played is therefore
    // not always the sum of wins and draws.
    game("11-15 23-19 8-11", addResult(db(), QStringLiteral("*"), 0));
    EXPECT_EQ(walk(), std::vector<std::string>{
                          "11-15 23-19 8-11   Played 1, Black Wins 0, Draws 0, White Wins 0, Strength +0.00"});
}

TEST_F(OpeningStatisticsTest, OneAndNineMoveOpenings)
{
    game("11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14 4-8", BlackWin);
    // Two moves are enough for N = 1 but not for N = 9, so this game drops out of the second walk.
    // The first game has exactly nine.
    game("11-15 22-18", Draw);
    EXPECT_EQ(walk(1), (std::vector<std::string>{
                           "11-15   Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50"}));
    EXPECT_EQ(walk(9), (std::vector<std::string>{"11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14 4-8   "
                                                 "Played 1, Black Wins 1, Draws 0, White Wins 0, Strength +1.00"}));
}

TEST_F(OpeningStatisticsTest, MovesAsTyped)
{
    struct Typed {
        const char* text;
        // Empty when the text is refused.
        std::optional<int> moves;
    };
    // The whole text must be a number from 1 to 9, with 0 and 10 just outside. Spaces around it
    // and a leading zero are accepted.
    for (const Typed& t : {Typed{"0", {}}, Typed{"10", {}}, Typed{"abc", {}}, Typed{"", {}}, Typed{"-3", {}},
                           Typed{"3.5", {}}, Typed{"5", 5}, Typed{" 9 ", 9}, Typed{"1", 1}, Typed{"05", 5}})
        EXPECT_EQ(OpeningStatistics::movesFromText(QString::fromLatin1(t.text)), t.moves) << t.text;
}

TEST_F(OpeningStatisticsTest, NewNumberOfMovesTakesEffectAtTheNextStart)
{
    game("11-15 23-19 8-11 22-17", Draw);
    game("11-15 23-19 8-11 22-18", Draw);
    OpeningStatistics openings;
    ASSERT_TRUE(openings.start(db()));
    ASSERT_TRUE(openings.runToEnd());
    // The two games part only at move four, so they make one opening under the default N.
    EXPECT_EQ(openings.openings().size(), 1u);
    openings.setMoves(4);
    EXPECT_EQ(openings.lines(OpeningOrder::Opening).size(), 1); // the finished walk stays as it was
    // The second start on the same object counts afresh: each opening below has Played 1, with
    // nothing left from the first walk.
    ASSERT_TRUE(openings.start(db()));
    ASSERT_TRUE(openings.runToEnd());
    EXPECT_EQ(openings.lines(OpeningOrder::Opening),
              (QStringList{"11-15 23-19 8-11 22-17   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00",
                           "11-15 23-19 8-11 22-18   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00"}));
}

TEST(OpeningStrength, ASignAlwaysAndNoMinusBeforeNothing)
{
    // (Black wins - White wins) / played: 1 - 2 of 250 games is -0.004, which rounds to nothing.
    const std::pair<double, const char*> cases[] = {
        {-1.0 / 250, "+0.00"}, {-0.0, "+0.00"},  {0.0, "+0.00"},  {1.0 / 250, "+0.00"},
        {0.25, "+0.25"},       {-0.25, "-0.25"}, {-1.0, "-1.00"}, {1.0, "+1.00"},
    };
    // Plain formatting to two decimals would give "-0.00" for -0.004 and for -0.0, so the sign has
    // to follow the rounded value.
    for (const auto& [strength, text] : cases)
        EXPECT_EQ(OpeningStatistics::strengthText(strength).toStdString(), text) << strength;
}

} // namespace
} // namespace cb::test
