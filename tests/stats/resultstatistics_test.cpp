// Result statistics: the three fundamental results, the unrecognised rest and the decisive text.
#include "resultstatistics.h"

#include "librarytest.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class ResultStatisticsTest : public LibraryTest {
protected:
    // The walks read rows the tests write straight into the tables, without their index.
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_checkAtEnd = false;
    }

    ResultTexts walk()
    {
        ResultStatistics results;
        EXPECT_TRUE(results.start(db()));
        EXPECT_TRUE(results.runToEnd());
        return results.texts();
    }

    void games(int n, const QVariant& result)
    {
        for (int i = 0; i < n; ++i) addGame(db(), {}, {}, result, recordOf("11-15"));
    }
};

TEST_F(ResultStatisticsTest, SixDrawsThreeWhiteWinsOneBlackWin)
{
    games(6, Draw);
    games(3, WhiteWin);
    games(1, BlackWin);
    const ResultTexts t = walk();
    EXPECT_EQ(t.draws.toStdString(), "6 Draws");
    EXPECT_EQ(t.whiteWins.toStdString(), "3 White Wins");
    EXPECT_EQ(t.blackWins.toStdString(), "1 Black Wins");
    EXPECT_EQ(t.others.toStdString(), "");
    EXPECT_EQ(t.decisive.toStdString(), "A decisive result every 2 to 3 games");
}

TEST_F(ResultStatisticsTest, DrawsOnlyLeaveTheDecisiveTextEmpty)
{
    games(4, Draw);
    const ResultTexts t = walk();
    EXPECT_EQ(t.draws.toStdString(), "4 Draws");
    EXPECT_EQ(t.whiteWins.toStdString(), "0 White Wins");
    EXPECT_EQ(t.decisive.toStdString(), "");
}

TEST_F(ResultStatisticsTest, ResultsWithoutMeaningOrRowAreUnrecognised)
{
    // "*" as an import adds it (no meaning), the not-specified result, a key that has no row and
    // no key at all; a user's own result that means a draw is a draw.
    games(1, addResult(db(), QStringLiteral("*"), 0));
    games(1, 1);
    games(1, 999);
    games(1, QVariant());
    games(1, addResult(db(), QStringLiteral("agreed"), Draw));
    games(2, WhiteWin);
    const ResultTexts t = walk();
    EXPECT_EQ(t.others.toStdString(), "4 others unrecognised");
    EXPECT_EQ(t.draws.toStdString(), "1 Draws");
    // The unrecognised games stay out of the decisive figure: 3 games, 2 decisive.
    EXPECT_EQ(t.decisive.toStdString(), "A decisive result every 1 to 2 games");
}

TEST_F(ResultStatisticsTest, EmptyLibraryShowsZeros)
{
    const ResultTexts t = walk();
    EXPECT_EQ(t.draws.toStdString(), "0 Draws");
    EXPECT_EQ(t.blackWins.toStdString(), "0 Black Wins");
    EXPECT_EQ(t.others.toStdString(), "");
    EXPECT_EQ(t.decisive.toStdString(), "");
}

} // namespace
} // namespace cb::test
