// The time-sliced walk every statistics window drives, and the library's two counts.
#include "librarycounts.h"
#include "resultstatistics.h"

#include "librarytest.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cb::test {
namespace {

using namespace std::chrono_literals;

class StatisticsWalkTest : public LibraryTest {
protected:
    // The walks read rows the tests write straight into the tables, without their index.
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_checkAtEnd = false;
    }

    void addGames(int n)
    {
        ASSERT_TRUE(db().begin());
        for (int i = 0; i < n; ++i) addGame(db(), {}, {}, i % 3 == 0 ? Draw : BlackWin, recordOf("11-15"));
        ASSERT_TRUE(db().commit());
    }
};

// A clock that moves on by `step` at every reading and counts its readings.
struct SteppingClock {
    std::chrono::steady_clock::duration step;
    int readings = 0;
    StatisticsWalk::TimePoint now{};

    StatisticsWalk::Clock clock()
    {
        return [this] {
            ++readings;
            now += step;
            return now;
        };
    }
};

TEST_F(StatisticsWalkTest, EmptyLibraryCountsAndFinishesAtOnce)
{
    const std::optional<LibraryCounts> counts = libraryCounts(db());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->text().toStdString(), "Database contains 0 games and 0 unique positions.");

    ResultStatistics results;
    ASSERT_TRUE(results.start(db()));
    EXPECT_TRUE(results.runSlice());
    EXPECT_TRUE(results.atEnd());
    EXPECT_FALSE(results.failed());
    EXPECT_EQ(results.processed(), 0);
    EXPECT_EQ(StatisticsWalk::percent(0, 0), std::nullopt);
}

TEST_F(StatisticsWalkTest, CountsGamesAndDistinctPositions)
{
    addGames(5);
    addPosition(db(), {1, 2, 3});
    addPosition(db(), {1, 2, 4});
    EXPECT_EQ(libraryCounts(db())->text().toStdString(), "Database contains 5 games and 2 unique positions.");
}

// The clock is read at every 64th row; a slice ends at the first reading more than 0.3 s after
// the slice began, so with 200 ms between readings each slice takes exactly 64 rows.
TEST_F(StatisticsWalkTest, SliceEndsAtTheFirst64thRowPastItsTime)
{
    addGames(150);
    SteppingClock clock{200ms};
    ResultStatistics walk;
    walk.setClock(clock.clock());
    ASSERT_TRUE(walk.start(db()));

    EXPECT_FALSE(walk.runSlice());
    EXPECT_EQ(walk.processed(), 64);
    EXPECT_EQ(clock.readings, 3); // the start of the slice, row 0, row 64
    EXPECT_EQ(walk.draws() + walk.blackWins(), 64); // the counts read between slices are whole

    EXPECT_FALSE(walk.runSlice());
    EXPECT_EQ(walk.processed(), 128);
    EXPECT_TRUE(walk.runSlice());
    EXPECT_EQ(walk.processed(), 150);
    EXPECT_EQ(walk.draws(), 50);
    EXPECT_EQ(walk.blackWins(), 100);
    EXPECT_EQ(StatisticsWalk::percent(walk.processed(), 150), 100);
}

TEST_F(StatisticsWalkTest, SliceWithinItsTimeTakesEveryRowReadingTheClockEvery64)
{
    addGames(200);
    SteppingClock clock{1ms};
    ResultStatistics walk;
    walk.setClock(clock.clock());
    ASSERT_TRUE(walk.start(db()));
    EXPECT_TRUE(walk.runSlice());
    EXPECT_EQ(walk.processed(), 200);
    EXPECT_EQ(clock.readings, 1 + 4); // the start, rows 0, 64, 128 and 192
}

TEST_F(StatisticsWalkTest, PercentIsWholeNumberDivision)
{
    EXPECT_EQ(StatisticsWalk::percent(1, 3), 33);
    EXPECT_EQ(StatisticsWalk::percent(2, 3), 66);
    EXPECT_EQ(StatisticsWalk::percent(3, 3), 100);
    // Beyond 32 bits the product must not wrap.
    EXPECT_EQ(StatisticsWalk::percent(3'000'000'000LL, 4'000'000'000LL), 75);
}

TEST_F(StatisticsWalkTest, StartingAgainCountsEveryGameOnce)
{
    addGames(10);
    ResultStatistics walk;
    ASSERT_TRUE(walk.start(db()));
    ASSERT_TRUE(walk.runToEnd());
    ASSERT_TRUE(walk.start(db()));
    EXPECT_FALSE(walk.atEnd());
    EXPECT_EQ(walk.processed(), 0);
    EXPECT_EQ(walk.draws() + walk.blackWins(), 0);
    ASSERT_TRUE(walk.runToEnd());
    EXPECT_EQ(walk.processed(), 10);
    EXPECT_EQ(walk.draws() + walk.blackWins(), 10);
}

TEST_F(StatisticsWalkTest, EngineErrorEndsTheWalkWithTheEnginesMessage)
{
    // A server keeps the views over the table from going without them.
    ASSERT_TRUE(db().execute(onServer() ? QStringLiteral(R"(DROP TABLE "Results" CASCADE)")
                                        : QStringLiteral(R"(DROP TABLE "Results")")));
    ResultStatistics walk;
    EXPECT_FALSE(walk.start(db()));
    EXPECT_TRUE(walk.atEnd());
    ASSERT_TRUE(walk.error());
    EXPECT_NE(walk.error()->indexOf(QStringLiteral("Results")), -1) << walk.error()->toStdString();
    EXPECT_TRUE(walk.runSlice());
}

TEST_F(StatisticsWalkTest, CountsFailWithTheEnginesMessage)
{
    ASSERT_TRUE(db().execute(QStringLiteral(R"(DROP TABLE "Positions")")));
    EXPECT_FALSE(libraryCounts(db()));
    EXPECT_NE(db().lastError().indexOf(QStringLiteral("Positions")), -1);
}

} // namespace
} // namespace cb::test
