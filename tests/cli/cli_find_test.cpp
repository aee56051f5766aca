// crownbook-cli find over a library the tool imports three small games into (find_games.pdn):
// 1 and 2 reach the same position after four moves by different orders, 3 opens 9-14 22-18.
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

} // namespace
} // namespace cb::test
