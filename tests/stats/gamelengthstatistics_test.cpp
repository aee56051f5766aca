// Game-length statistics: the extremes with the games that hold them, the average, the
// histogram and the games left out.
#include "gamelengthstatistics.h"

#include "datenumber.h"
#include "librarytest.h"
#include "position.h"
#include "positioncodes.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace cb::test {
namespace {

// A trunk of n moves (never judged: the statistics read only the record).
std::string trunkOf(int n)
{
    // Repeats the same two moves in turn, so trunkOf(3) gives "11-15 23-19 11-15 " and trunkOf(0)
    // an empty string; what counts is the number of moves.
    std::string moves;
    for (int i = 0; i < n; ++i) moves += i % 2 == 0 ? "11-15 " : "23-19 ";
    return moves;
}

class GameLengthStatisticsTest : public LibraryTest {
protected:
    // The walks read rows the tests write straight into the tables, without their index.
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_checkAtEnd = false;
    }

    // Takes the object by reference so that a test can still read its numbers, such as shortest()
    // or histogram(), after the texts are returned. The checks are EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    GameLengthTexts walk(GameLengthStatistics& lengths)
    {
        EXPECT_TRUE(lengths.start(db()));
        EXPECT_TRUE(lengths.runToEnd());
        return lengths.texts();
    }

    // Player 1 is the row printed as "Not Specified", date 0 means no date, and a null event
    // leaves the event part of the description empty.
    void game(int length, const QVariant& black = 1, const QVariant& white = 1, std::int32_t date = 0,
              const QVariant& event = {})
    {
        addGame(db(), black, white, Draw, recordOf(trunkOf(length)), date, event);
    }
};

TEST_F(GameLengthStatisticsTest, EqualExtremesAreJoined)
{
    const qint64 smith = addPlayer(db(), QStringLiteral("Smith"), QStringLiteral("John"));
    const qint64 jones = addPlayer(db(), QStringLiteral("Jones"));
    const qint64 open = addEvent(db(), QStringLiteral("County Open"));
    // Two games share the shortest length and two the longest, with dates and events missing in
    // different places. Each list must keep the order in which the games were added.
    game(20, smith, jones, dateNumber(1995, 3, 12), open);
    game(35, jones, smith, dateNumber(1996, 0, 0));
    game(20, jones, 1, 0, open);
    game(35, smith, jones);
    GameLengthStatistics lengths;
    const GameLengthTexts t = walk(lengths);
    EXPECT_EQ(t.shortest.toStdString(), "Shortest game=20 moves");
    // The names, the date and the event are separated by two spaces even when a part is missing,
    // hence the four spaces before the last "County Open".
    EXPECT_EQ(t.shortestGames.toStdString(),
              "Smith,John v Jones  12 March 1995  County Open  &&  Jones v Not Specified    County Open");
    EXPECT_EQ(t.longest.toStdString(), "Longest game=35 moves");
    EXPECT_EQ(t.longestGames.toStdString(), "Jones v Smith,John  1996    &&  Smith,John v Jones    ");
    EXPECT_EQ(t.average.toStdString(), "Average game=28 moves"); // 110 / 4 = 27.5, rounded up
}

TEST_F(GameLengthStatisticsTest, AveragesRoundHalfUp)
{
    {
        // 33 / 3 is exactly 11, the case with nothing to round.
        game(10);
        game(11);
        game(12);
        GameLengthStatistics lengths;
        EXPECT_EQ(walk(lengths).average.toStdString(), "Average game=11 moves");
    }
    // Without this the second walk would still see the game of 12 moves and average 11 exactly, so
    // the half would go untested.
    ASSERT_TRUE(db().execute(QStringLiteral(R"(DELETE FROM "Games")")));
    game(10);
    game(11);
    GameLengthStatistics lengths;
    // 21 / 2 = 10.5, which must go up to 11.
    EXPECT_EQ(walk(lengths).average.toStdString(), "Average game=11 moves");
    EXPECT_EQ(lengths.average(), 11);
}

TEST_F(GameLengthStatisticsTest, NewExtremeReplacesTheGamesBefore)
{
    // The first game holds both extremes until 25 takes the shortest and 40 the longest, so
    // "First" has to vanish from both lists.
    game(30, addPlayer(db(), QStringLiteral("First")));
    game(25, addPlayer(db(), QStringLiteral("Second")));
    game(40, addPlayer(db(), QStringLiteral("Third")));
    GameLengthStatistics lengths;
    const GameLengthTexts t = walk(lengths);
    EXPECT_EQ(t.shortestGames.toStdString(), "Second v Not Specified    ");
    EXPECT_EQ(t.longestGames.toStdString(), "Third v Not Specified    ");
    EXPECT_EQ(lengths.shortest(), 25);
    EXPECT_EQ(lengths.longest(), 40);
}

TEST_F(GameLengthStatisticsTest, HistogramRunsFromZeroToTheLongest)
{
    game(3);
    game(1);
    game(3);
    // Counting the moves in the parentheses as well would make this game 5 long and stretch the
    // histogram.
    addGame(db(), 1, 1, Draw, recordOf("11-15 ( 9-14 10-14 22-18 ) 23-19")); // 2 trunk moves
    GameLengthStatistics lengths;
    walk(lengths);
    // The index is the length: none of 0, one of 1, one of 2, two of 3. The sum 1 + 2 + 3 + 3 is
    // the total of 9 below.
    EXPECT_EQ(lengths.histogram(), (std::vector<std::int64_t>{0, 1, 1, 2}));
    EXPECT_EQ(lengths.measured(), 4);
    EXPECT_EQ(lengths.totalLength(), 9);
}

TEST_F(GameLengthStatisticsTest, SetUpGamesAndGamesWithoutMovesLeaveTheTextsEmpty)
{
    // The set-up position here equals the standard start, yet the game is still left out: being
    // set up decides it, not where the pieces stand.
    addGame(db(), 1, 1, Draw, setUpRecordOf(0, encode(Position::standardStart()).position, "11-15 23-19"));
    addGame(db(), 1, 1, Draw, setUpRecordOf(1, encode(Position::standardStart()).position, "22-18"));
    addGame(db(), 1, 1, Draw, recordOf(""));
    addGame(db(), 1, 1, Draw, QByteArray());
    GameLengthStatistics lengths;
    const GameLengthTexts t = walk(lengths);
    // Games left out still count as processed; measured() takes in just those that have a length.
    EXPECT_EQ(lengths.processed(), 4);
    EXPECT_EQ(lengths.measured(), 0);
    EXPECT_TRUE(t.shortest.isEmpty());
    EXPECT_TRUE(t.shortestGames.isEmpty());
    EXPECT_TRUE(t.longest.isEmpty());
    EXPECT_TRUE(t.average.isEmpty());
    // The bin for length 0 exists even when nothing was measured, and the two games without moves
    // are not counted in it.
    EXPECT_EQ(lengths.histogram(), std::vector<std::int64_t>{0});
}

TEST_F(GameLengthStatisticsTest, DescriptionParts)
{
    // With neither date nor event both separators stay, which gives the four trailing spaces; a
    // day of 0 prints the month and year alone.
    EXPECT_EQ(GameLengthStatistics::description("A", "B", 0, "").toStdString(), "A v B    ");
    EXPECT_EQ(GameLengthStatistics::description("A", "B", dateNumber(1995, 5, 0), "Open").toStdString(),
              "A v B  May 1995  Open");
}

} // namespace
} // namespace cb::test
