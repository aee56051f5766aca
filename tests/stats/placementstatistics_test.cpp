// Placement statistics: the counts per square over the distinct positions of the library.
#include "placementstatistics.h"

#include "fen.h"
#include "libraryimportsink.h"
#include "pdnimportprogress.h"
#include "silentprompter.h"
#include "sessionflags.h"
#include "librarytest.h"
#include "position.h"
#include "positioncodes.h"
#include "statstestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using Counts = PlacementStatistics::Counts;

Counts squares(std::initializer_list<int> standard, std::int64_t each = 1)
{
    Counts c{};
    for (int s : standard) c[static_cast<std::size_t>(s - 1)] = each;
    return c;
}

Counts range(int first, int last, std::int64_t each = 1)
{
    Counts c{};
    for (int s = first; s <= last; ++s) c[static_cast<std::size_t>(s - 1)] = each;
    return c;
}

class PlacementStatisticsTest : public LibraryTest {};

TEST_F(PlacementStatisticsTest, StartPositionFillsBothSidesAndTheMiddle)
{
    addPosition(db(), encode(Position::standardStart()).position);
    PlacementStatistics p;
    ASSERT_TRUE(p.start(db()));
    ASSERT_TRUE(p.runToEnd());
    EXPECT_EQ(p.group(PlacementGroup::BlackMen), range(1, 12));
    EXPECT_EQ(p.group(PlacementGroup::WhiteMen), range(21, 32));
    EXPECT_EQ(p.group(PlacementGroup::Empty), range(13, 20));
    EXPECT_EQ(p.group(PlacementGroup::BlackKings), Counts{});
    EXPECT_EQ(p.group(PlacementGroup::WhiteKings), Counts{});
    EXPECT_EQ(p.processed(), 1);
}

TEST_F(PlacementStatisticsTest, WhiteToMoveIsCountedAsSeenWithBlackToMove)
{
    // White to move with a white king on 1 and a black man on 20: stored as the twin with Black
    // to move, a black king on 32 and a white man on 13.
    Position position;
    ASSERT_EQ(parseFen("W:WK1:B20", position), std::nullopt);
    addPosition(db(), encode(position).position);
    PlacementStatistics p;
    ASSERT_TRUE(p.start(db()));
    ASSERT_TRUE(p.runToEnd());
    EXPECT_EQ(p.group(PlacementGroup::BlackKings), squares({32}));
    EXPECT_EQ(p.group(PlacementGroup::WhiteMen), squares({13}));
    EXPECT_EQ(p.group(PlacementGroup::WhiteKings), Counts{});
    EXPECT_EQ(p.group(PlacementGroup::BlackMen), Counts{});
}

TEST_F(PlacementStatisticsTest, CountsAddUpOverSlices)
{
    // 130 distinct rows that all hold a black man on square 1, in slices of 64: the counts
    // gathered within each slice reach the totals.
    const Codes start = encode(Position::standardStart()).position;
    ASSERT_TRUE(db().begin());
    for (int i = 0; i < 130; ++i) addPosition(db(), {start.c1, start.c2, start.c3 ^ (i << 20)});
    ASSERT_TRUE(db().commit());
    PlacementStatistics p;
    std::chrono::steady_clock::time_point now{};
    p.setClock([&] { return now += std::chrono::milliseconds(200); });
    ASSERT_TRUE(p.start(db()));
    EXPECT_FALSE(p.runSlice());
    EXPECT_EQ(p.group(PlacementGroup::BlackMen)[0], 64);
    ASSERT_TRUE(p.runToEnd());
    std::int64_t total = 0;
    for (int g = 0; g < PlacementStatistics::GroupCount; ++g)
        for (std::int64_t c : p.group(static_cast<PlacementGroup>(g))) total += c;
    EXPECT_EQ(total, 130 * 32);
    EXPECT_EQ(p.group(PlacementGroup::BlackMen)[0], 130);
}

struct QuietProgress : PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { ADD_FAILURE() << text; }
};

// Two games saved by the PDN import that pass through the same positions (the second repeats
// the first and goes on by one move): the positions both games hold count once. The positions
// after 11-15 and after 8-11 have White to move and are counted as their colour-reversed twins.
TEST_F(PlacementStatisticsTest, PositionOfManyGamesCountsOnce)
{
    const QString pdn = m_library.writeFile(
        QStringLiteral("two.pdn"), "[Result \"*\"]\n\n11-15 23-19 *\n\n[Result \"*\"]\n\n11-15 23-19 8-11 *\n");
    ASSERT_FALSE(pdn.isEmpty());
    SilentPrompter prompter;
    SessionFlags flags;
    QuietProgress progress;
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, progress, pdn.toStdString(), PdnImportMode::StopAtError);
    ASSERT_EQ(summary.imported, 2) << summary.message;

    PlacementStatistics p;
    ASSERT_TRUE(p.start(db()));
    ASSERT_TRUE(p.runToEnd());
    EXPECT_EQ(p.processed(), 3); // after 11-15, after 23-19, after 8-11
    const Counts blackMen = p.group(PlacementGroup::BlackMen);
    // Counted per game instead, square 1 would read 5, square 11 3 and square 15 2.
    EXPECT_EQ(blackMen[0], 3);  // in all three
    EXPECT_EQ(blackMen[10], 2); // the twins after 11-15 and after 8-11
    EXPECT_EQ(blackMen[14], 1); // after 23-19
}

} // namespace
} // namespace cb::test
