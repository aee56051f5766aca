// crownbook-cli tree and the opening line of show, over a library the tool imports seven small
// games into (tree_games.pdn), whose counts are worked out by hand:
//   G1 11-15 23-19 8-11 22-17 4-8             1-0      the Old Fourteenth
//   G2 11-15 22-17 8-11 23-19 4-8 17-13       1/2-1/2  the same position by another order
//   G3 11-15 23-19 9-14 (8-11 22-17) 22-17    0-1      the variation does not count; the main
//                                                      line is the Rattlesnake (9-14 23-19 11-15)
//   G4 9-14 22-18                             *        counts in games only
//   G5 11-15                                  1-0      ends after its first move
//   G6 from 11-15 23-19: 8-11 22-17           1/2-1/2  a set-up start
//   G7 from the start board, White to move: 22-18 11-15  0-1
#include "clirun.h"
#include "librarytest.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class CliTreeLibrary : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        db().close();
        const CliRun r =
            runCli({"import-pdn", m_library.path(), QStringLiteral(CB_SOURCE_DIR "/tests/cli/tree_games.pdn")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out, "7 games imported.\n");
    }
};

struct TreeCase {
    const char* name;
    QStringList arguments;
    const char* out;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliTree : public CliTreeLibrary, public testing::WithParamInterface<TreeCase> {};

TEST_P(CliTree, PrintsTheMovesAndTheGames)
{
    const CliRun r = runCli(QStringList{"tree", m_library.path()} + GetParam().arguments);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.out.toStdString(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOut, CliTree,
    testing::Values(
        TreeCase{"start", {}, "11-15 4 2 1 1\n9-14 1 0 0 0\n5 games reach this position.\n"},
        TreeCase{"afterAMove", {"--moves", "11-15"}, "23-19 2 1 0 1\n22-17 1 0 1 0\n4 games reach this position.\n"},
        TreeCase{"setUpStartAndVariation",
                 {"--moves", "11-15 23-19"},
                 "8-11 2 1 1 0\n9-14 1 0 0 1\n3 games reach this position.\n"},
        TreeCase{"transposition",
                 {"--moves", "11-15 22-17 8-11 23-19"},
                 "4-8 2 1 1 0\n3 games reach this position.\n"},
        TreeCase{"whereAGameEnds", {"--moves", "11-15 23-19 8-11 22-17 4-8 17-13"}, "1 games reach this position.\n"},
        TreeCase{"colourReversedTwin",
                 {"--fen", "B:W18,21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"},
                 "11-15 1 0 0 1\n1 games reach this position.\n"},
        TreeCase{"setUpStartOfWhite", {"--fen", "W:W21-32:B1-12"}, "22-18 1 0 0 1\n1 games reach this position.\n"},
        TreeCase{"nowhere", {"--moves", "12-16 24-20"}, "0 games reach this position.\n"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

using FailureCase = CliFailureCase;

class CliTreeFailures : public LibraryTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliTreeFailures, ExitStatusAndMessage)
{
    db().close();
    expectCliFailure(QStringLiteral("tree"), GetParam(), m_library.path());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliTreeFailures,
    testing::Values(
        FailureCase{"missingLibrary", {"/nonexistent/library.db"}, 1, "does not exist"},
        FailureCase{"noLibrary", {}, 2, "usage: crownbook-cli tree LIBRARY [--moves"},
        FailureCase{"movesWithoutMoves", {"LIB", "--moves"}, 2, "usage: crownbook-cli tree"},
        FailureCase{"unknownOption", {"LIB", "--runup", "x"}, 2, "usage: crownbook-cli tree"},
        FailureCase{"bothPositions", {"LIB", "--moves", "11-15", "--fen", "B:W21:B1"}, 2, "usage:"},
        FailureCase{"moveThatCannotBePlayed", {"LIB", "--moves", "11-15 23-19 15-19"}, 2,
                    "move 3 \"15-19\" cannot be played here"},
        FailureCase{"noMoveAtAll", {"LIB", "--moves", "11-15 23"}, 2, "move 2 \"23\" cannot be played here"},
        FailureCase{"badFen", {"LIB", "--fen", "X:W1:B2"}, 2, "bad position \"X:W1:B2\""},
        FailureCase{"tooManyPieces", {"LIB", "--fen", "B:W32:B1-13"}, 2, "Black has 13 pieces"}),
    [](const auto& info) { return std::string(info.param.name); });

// The opening a game's main line reaches follows its information in show; a game without one has
// no such line.
TEST_F(CliTreeLibrary, ShowNamesTheOpeningOfTheMainLine)
{
    const CliRun first = runCli({"show", m_library.path(), "1"});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.toStdString(), "Game #1 \n"
                                       "Event: G1 Old Fourteenth\n"
                                       "Black: Not Specified\n"
                                       "White: Not Specified\n"
                                       "Result: 1-0\n"
                                       "Opening: Old Fourteenth\n"
                                       "\n"
                                       "[Event:G1 Old Fourteenth Result:1-0] 11-15 23-19 8-11 22-17 4-8 \n");
    const CliRun third = runCli({"show", m_library.path(), "3"});
    EXPECT_TRUE(third.out.contains("Result: 0-1\nOpening: The Rattlesnake\n\n")) << third.out.toStdString();
    for (const char* none : {"4", "5", "6", "7"}) {
        const CliRun r = runCli({"show", m_library.path(), none});
        EXPECT_EQ(r.code, 0);
        EXPECT_FALSE(r.out.contains("Opening:")) << none << ": " << r.out.toStdString();
    }
}

} // namespace
} // namespace cb::test
