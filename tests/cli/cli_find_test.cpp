// crownbook-cli find over a library the tool imports three small games into (find_games.pdn):
// 1 and 2 reach the same position after four moves by different orders, 3 opens 9-14 22-18;
// and the run-up over a library of games with variations (find_variations.pdn).
// After a move of Black the codes are those of the colour-reversed twin, so a board with Black
// to move matches positions after Black's moves, seen from the other side.
#include "clirun.h"
#include "librarytest.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// A search and what the tool prints: game and entry pairs, then the count.
struct FindCase {
    const char* name;
    QStringList arguments;
    const char* out;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliFind : public LibraryTest, public testing::WithParamInterface<FindCase> {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        db().close();
        const CliRun r =
            runCli({"import-pdn", m_library.path(), QStringLiteral(CB_SOURCE_DIR "/tests/cli/find_games.pdn")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out, "3 games imported.\n");
    }
};

TEST_P(CliFind, PrintsTheGamesAndEntriesFound)
{
    const CliRun r = runCli(QStringList{"find", m_library.path()} + GetParam().arguments);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.out.toStdString(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, CliFind,
    testing::Values(FindCase{"position", {"--moves", "11-15 23-19 8-11 22-17"}, "1 4\n2 4\n2 games found.\n"},
                    FindCase{"runUp", {"--moves", "11-15 23-19 8-11 22-17", "--runup"}, "1 4\n1 games found.\n"},
                    FindCase{"mask", {"--fen", "B:W18:B14", "--mask"}, "2 5\n1 5\n3 2\n3 games found.\n"},
                    FindCase{"similarZero", {"--moves", "11-15 23-19", "--similar", "0"}, "1 2\n1 games found.\n"},
                    FindCase{"similarWide", {"--moves", "11-15", "--similar", "32"}, "2 5\n1 5\n3 2\n3 games found.\n"},
                    FindCase{"positionNowhere",
                             {"--moves", "9-13 24-20"},
                             "This position does not occur in any other games.\n"},
                    FindCase{"runUpNowhere",
                             {"--moves", "11-15 22-17 8-11 23-19 9-13", "--runup"},
                             "This run-up does not occur in any other games.\n"},
                    FindCase{"maskNowhere",
                             {"--fen", "B:WK1:BK32", "--mask"},
                             "This mask was not found in the scanned positions.\n"}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// The run-up over games with variations (find_variations.pdn): 1 has an alternative to 11-15
// written before 23-19, 2 has none, 3 an alternative to 23-19 that continues 22-18 15x22 25x18,
// 4 an alternative to 23-19 with an alternative to 8-11 nested in it. Every game that plays the
// run-up is listed at the entry where it ends, the one the position search gives.
class CliFindVariations : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        db().close();
        const CliRun r = runCli(
            {"import-pdn", m_library.path(), QStringLiteral(CB_SOURCE_DIR "/tests/cli/find_variations.pdn")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out, "4 games imported.\n");
    }
};

TEST_F(CliFindVariations, RunUpReadsTheVariations)
{
    const struct {
        const char* moves;
        const char* out;
    } cases[] = {
        {"11-15 23-19 8-11", "1 5\n2 3\n3 6\n4 8\n4 games found.\n"},
        {"11-15 22-18 15x22 25x18", "3 5\n1 games found.\n"},
        {"11-15 22-17 9-13 17-14", "4 6\n1 games found.\n"},
        {"11-15 22-17 8-11 17-13", "4 7\n1 games found.\n"},
        // The position after other moves that no game plays in this order.
        {"11-15 22-17 8-11 23-19", "This run-up does not occur in any other games.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        const CliRun runUp = runCli({"find", m_library.path(), "--moves", c.moves, "--runup"});
        EXPECT_EQ(runUp.code, 0) << runUp.err.toStdString();
        EXPECT_EQ(runUp.out.toStdString(), c.out);
        if (runUp.out.endsWith(" found.\n")) {
            EXPECT_EQ(runCli({"find", m_library.path(), "--moves", c.moves}).out.toStdString(), c.out);
        }
    }
}

} // namespace
} // namespace cb::test
