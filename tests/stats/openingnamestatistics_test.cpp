// Opening statistics by name: each game under the deepest named position of its main line, as
// the library stores it or worked out from the record where it does not yet; results counted as
// the N-move lines count them; both orders.
#include "openingnamestatistics.h"

#include "librarytest.h"
#include "openingnames.h"
#include "openingstatistics.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

int openingId(const char* name)
{
    for (const NamedOpening& o : OpeningNames::standard().all())
        if (o.name == QLatin1String(name)) return o.id;
    return -1;
}

class OpeningNameStatisticsTest : public LibraryTest {
protected:
    // Rows written straight into the tables, without their index.
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_checkAtEnd = false;
    }
    std::vector<std::string> walk(OpeningOrder order, std::string* count = nullptr)
    {
        OpeningNameStatistics openings;
        EXPECT_TRUE(openings.start(db()));
        EXPECT_TRUE(openings.runToEnd());
        if (count) *count = openings.countText().toStdString();
        std::vector<std::string> out;
        for (const QString& l : openings.lines(order)) out.push_back(l.toStdString());
        return out;
    }
};

TEST_F(OpeningNameStatisticsTest, GroupsTheGamesByTheNamesOfTheirOpenings)
{
    // The Old Fourteenth by two orders, the Single Corner, and a game of no named opening; the
    // openings are not in the rows (Null), so the walk works them out.
    addGame(db(), {}, {}, BlackWin, recordOf("11-15 23-19 8-11 22-17 4-8 17-13"));
    addGame(db(), {}, {}, Draw, recordOf("11-15 22-17 8-11 23-19 4-8"));
    addGame(db(), {}, {}, WhiteWin, recordOf("11-15 22-18 15x22 25x18 8-11"));
    addGame(db(), {}, {}, Draw, recordOf("12-16 21-17 16-19"));
    // A game whose result has no row is left out; one of a result that is no win or draw adds
    // to the games played only.
    addGame(db(), {}, {}, 99, recordOf("11-15 22-18 15x22 25x18"));
    addGame(db(), {}, {}, addResult(db(), "*", 0), recordOf("11-15 22-18 15x22 25x18"));
    // The library's own opening counts where it has one: this record would be no named one.
    const qint64 stored = addGame(db(), {}, {}, BlackWin, recordOf("12-16 21-17"));
    ASSERT_TRUE(db().execute(QStringLiteral(R"(UPDATE "Games" SET "Opening" = ? WHERE "GameID" = ?)"),
                             {openingId("Single Corner"), stored}));
    std::string count;
    EXPECT_EQ(walk(OpeningOrder::Opening, &count),
              (std::vector<std::string>{
                  "Old Fourteenth  Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50",
                  "Single Corner  Played 3, Black Wins 1, Draws 0, White Wins 1, Strength +0.00"}));
    EXPECT_EQ(count, "(2 openings)");
    EXPECT_EQ(walk(OpeningOrder::Strength),
              (std::vector<std::string>{
                  "Old Fourteenth  Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50",
                  "Single Corner  Played 3, Black Wins 1, Draws 0, White Wins 1, Strength +0.00"}));
}

TEST_F(OpeningNameStatisticsTest, NamesSortWithoutRegardToCaseAndEqualStrengthsByName)
{
    // The Wilderness (9-13 22-18 11-16), Alma, and 27-20 Second Double Corner, all drawn.
    addGame(db(), {}, {}, Draw, recordOf("9-13 22-18 11-16"));
    addGame(db(), {}, {}, Draw, recordOf("10-15 22-17 7-10 23-19 3-7"));
    addGame(db(), {}, {}, WhiteWin, recordOf("11-15 24-19 15x24 27x20"));
    const std::vector<std::string> byName = walk(OpeningOrder::Opening);
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName[0].substr(0, 26), "27-20 Second Double Corner");
    EXPECT_EQ(byName[1].substr(0, 4), "Alma");
    EXPECT_EQ(byName[2].substr(0, 14), "The Wilderness");
    const std::vector<std::string> byStrength = walk(OpeningOrder::Strength);
    ASSERT_EQ(byStrength.size(), 3u);
    EXPECT_EQ(byStrength[0].substr(0, 4), "Alma");
    EXPECT_EQ(byStrength[1].substr(0, 14), "The Wilderness");
    EXPECT_EQ(byStrength[2].substr(0, 26), "27-20 Second Double Corner");
}

TEST_F(OpeningNameStatisticsTest, AnEmptyLibraryHasNoOpening)
{
    std::string count;
    EXPECT_TRUE(walk(OpeningOrder::Opening, &count).empty());
    EXPECT_EQ(count, "(0 openings)");
}

} // namespace
} // namespace cb::test
