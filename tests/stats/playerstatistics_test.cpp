// Player statistics: the counts from both sides, the percentages and the two orders.
#include "playerstatistics.h"

#include "librarytest.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// Each test puts its players and games into a fresh library, runs a PlayerStatistics walk over
// them and mostly compares the finished lines as text, so the counts, the percentage with its two
// decimals and the order are checked together.
class PlayerStatisticsTest : public LibraryTest {
protected:
    // The walks read rows the tests write straight into the tables, without their index.
    void SetUp() override
    {
        // When the base skips or fails, it returns only from its own function and the next line
        // still runs; GoogleTest then leaves out the test body.
        LibraryTest::SetUp();
        m_checkAtEnd = false;
    }

    std::vector<std::string> walk(PlayerOrder order, std::string* count = nullptr)
    {
        // A new object for each call, so a test that walks twice counts from nothing both times.
        // ASSERT_ macros cannot be used in a function that returns a value, so a failed step is
        // reported and the walk goes on, with missing lines taken as an empty list.
        PlayerStatistics players;
        EXPECT_TRUE(players.start(db()));
        EXPECT_TRUE(players.runToEnd());
        if (count) *count = players.countText().toStdString();
        std::vector<std::string> out;
        const std::optional<QStringList> lines = players.lines(order);
        EXPECT_TRUE(lines);
        for (const QString& l : lines.value_or(QStringList())) out.push_back(l.toStdString());
        return out;
    }

    void game(qint64 black, qint64 white, const QVariant& result)
    {
        // All games share one record, so only the sides and the result can change the figures.
        addGame(db(), black, white, result, recordOf("11-15"));
    }
};

TEST_F(PlayerStatisticsTest, WinDrawAndLossMakeFiftyPercent)
{
    const qint64 smith = addPlayer(db(), QStringLiteral("Smith"), QStringLiteral("John"));
    const qint64 jones = addPlayer(db(), QStringLiteral("Jones"));
    // Smith wins as Black, then draws and loses as White, so both players end with 1.5 points from
    // 3 games, which is 50.00%.
    game(smith, jones, BlackWin);
    game(jones, smith, Draw);
    game(jones, smith, BlackWin);
    std::string count;
    EXPECT_EQ(walk(PlayerOrder::Name, &count),
              (std::vector<std::string>{
                  "Jones   Played 3, Won 1, Drawn 1, Lost 1, Win percentage=50.00%",
                  "Smith,John   Played 3, Won 1, Drawn 1, Lost 1, Win percentage=50.00%"}));
    EXPECT_EQ(count, "(2 Players)");
}

TEST_F(PlayerStatisticsTest, ResultsWithoutMeaningAreDrawnAndMissingResultsCountForNobody)
{
    const qint64 a = addPlayer(db(), QStringLiteral("Adams"));
    const qint64 b = addPlayer(db(), QStringLiteral("Baker"));
    const qint64 c = addPlayer(db(), QStringLiteral("Clark"));
    game(a, b, addResult(db(), QStringLiteral("*"), 0)); // added by an import: no meaning
    game(a, b, WhiteWin);
    game(a, c, 999);      // no such result row
    game(c, a, QVariant()); // no result at all
    // Adams has a draw and a loss, 0.5 of 2, and Baker a draw and a win, 1.5 of 2. Both of Clark's
    // games lack a usable result, so Clark gets no line at all rather than one with zeros.
    EXPECT_EQ(walk(PlayerOrder::Name),
              (std::vector<std::string>{
                  "Adams   Played 2, Won 0, Drawn 1, Lost 1, Win percentage=25.00%",
                  "Baker   Played 2, Won 1, Drawn 1, Lost 0, Win percentage=75.00%"}));
}

TEST_F(PlayerStatisticsTest, NotSpecifiedPlayerIsListedLikeAnyOther)
{
    const qint64 smith = addPlayer(db(), QStringLiteral("Smith"), QStringLiteral("John"));
    // Key 1 is the "Not Specified" row that a fresh library already holds.
    game(1, smith, WhiteWin);
    game(1, 1, Draw); // both sides unknown: counted from each side
    // One loss and two draws give 1 point from 3 games, shown as 33.33.
    EXPECT_EQ(walk(PlayerOrder::Name),
              (std::vector<std::string>{
                  "Not Specified   Played 3, Won 0, Drawn 2, Lost 1, Win percentage=33.33%",
                  "Smith,John   Played 1, Won 1, Drawn 0, Lost 0, Win percentage=100.00%"}));
}

TEST_F(PlayerStatisticsTest, ByPercentageHighestFirstAndEqualPercentagesByName)
{
    const qint64 zed = addPlayer(db(), QStringLiteral("Zed"));
    const qint64 amy = addPlayer(db(), QStringLiteral("amy"));
    const qint64 bob = addPlayer(db(), QStringLiteral("Bob"));
    const qint64 cat = addPlayer(db(), QStringLiteral("Cat"));
    game(zed, cat, BlackWin); // Zed 1/1
    game(amy, bob, Draw);     // amy and Bob 1/2 each
    game(cat, zed, Draw);     // Cat 1/4 over two, Zed 3/4 over two
    // The games name the players in the order Zed, Cat, amy, Bob, so Cat has to move from second
    // place to last.
    EXPECT_EQ(walk(PlayerOrder::WinPercentage),
              (std::vector<std::string>{
                  "Zed   Played 2, Won 1, Drawn 1, Lost 0, Win percentage=75.00%",
                  "amy   Played 1, Won 0, Drawn 1, Lost 0, Win percentage=50.00%",
                  "Bob   Played 1, Won 0, Drawn 1, Lost 0, Win percentage=50.00%",
                  "Cat   Played 2, Won 0, Drawn 1, Lost 1, Win percentage=25.00%"}));
    // By name without regard to case.
    const std::vector<std::string> byName = walk(PlayerOrder::Name);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(byName.size(), 4u);
    // A plain character comparison would put the capital B before the small a.
    EXPECT_EQ(byName[0].substr(0, 3), "amy");
    EXPECT_EQ(byName[1].substr(0, 3), "Bob");
}

TEST_F(PlayerStatisticsTest, PlayersKeptInOrderOfFirstAppearance)
{
    const qint64 a = addPlayer(db(), QStringLiteral("A"));
    const qint64 b = addPlayer(db(), QStringLiteral("B"));
    // B is Black in the first game and so is met before A, although A was added first and comes
    // first by name. The second game swaps the sides and must add to the two existing entries.
    game(b, a, Draw);
    game(a, b, Draw);
    PlayerStatistics players;
    ASSERT_TRUE(players.start(db()));
    ASSERT_TRUE(players.runToEnd());
    ASSERT_EQ(players.players().size(), 2u);
    EXPECT_EQ(players.players()[0].playerId, b);
    EXPECT_EQ(players.players()[1].playerId, a);
    EXPECT_EQ(players.players()[0].played, 2);
}

TEST_F(PlayerStatisticsTest, EmptyLibraryListsNobody)
{
    std::string count;
    EXPECT_TRUE(walk(PlayerOrder::WinPercentage, &count).empty());
    EXPECT_EQ(count, "(0 Players)");
}

} // namespace
} // namespace cb::test
