// crownbook-cli from and to: the result window's lines and summary on standard output, and the
// command lines they refuse.
#include "gamestorage.h"

#include "clirun.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// The position after 10-14 24-20, Black to move.
const char* const AfterTwoMoves = "B:W20,21,22,23,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,11,12,14";

// Gives every test a closed library with three games that share 10-14 24-20 and then differ: one
// goes on with 11-15, one with 9-13, and one stops there.
class CliFromTo : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        GameStorage storage(db());
        const int none = *storage.notSpecifiedPlayer();
        const int smith = static_cast<int>(*db().insert(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Smith', 'John'))sql"));
        // The order of this list sets the game numbers 1 to 3 that the expected lines name.
        for (const char* moves : {"10-14 24-20 11-15", "10-14 24-20 9-13", "10-14 24-20"}) {
            GameDocument& doc = m_docs.make();
            doc.setNotSpecifiedPlayer(none);
            ASSERT_TRUE(play(doc, moves));
            // Black and White are set in a copy of the current information, which is then applied
            // as a whole, so the other fields keep their values.
            GameInformation info = doc.information();
            info.black = smith;
            info.white = none;
            doc.applyInformation(info);
            ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
        }
        db().close();
    }

    // Puts the real library path in place of LIB, since the argument lists are written before that
    // path is known. The replacement works inside every argument and is case-sensitive, so
    // /nonexistent/library.db is left alone. The list is taken by value, which keeps the test
    // parameters unchanged.
    CliRun cli(QStringList arguments)
    {
        arguments.replaceInStrings(QStringLiteral("LIB"), m_library.path());
        return runCli(arguments);
    }

    Documents m_docs{false};
};

TEST_F(CliFromTo, PrintsTheLinesThenTheSummary)
{
    // Black is to move after 10-14 24-20, so "from" lists what Black played next. Game 3 ends at
    // this position and gets a line of its own but no share in the summary.
    const CliRun from = cli({"from", "LIB", "--moves", "10-14 24-20"});
    EXPECT_EQ(from.code, 0) << from.err.toStdString();
    EXPECT_EQ(from.out.toStdString(), "Smith,John played 9-13 against Not Specified (Game #2)\n"
                                      "Smith,John played 11-15 against Not Specified (Game #1)\n"
                                      "Smith,John had finished play against Not Specified (Game #3)\n"
                                      "Summary: 11-15 x 1   9-13 x 1   \n");
    EXPECT_EQ(from.err, QString());

    // The FEN names the same position as the moves above. "to" looks at the move that led there,
    // White's 24-20 in all three games, so the players change places in the lines.
    const CliRun to = cli({"to", "LIB", "--fen", AfterTwoMoves});
    EXPECT_EQ(to.code, 0) << to.err.toStdString();
    EXPECT_EQ(to.out.toStdString(), "Not Specified played 24-20 against Smith,John (Game #1)\n"
                                    "Not Specified played 24-20 against Smith,John (Game #2)\n"
                                    "Not Specified played 24-20 against Smith,John (Game #3)\n"
                                    "Summary: 24-20 x 3   \n");
}

TEST_F(CliFromTo, APositionNoGameHoldsIsTold)
{
    // The empty move list and the FEN with 12 men each both mean the starting position. It is
    // reported as not found although every game begins there, since the entries searched are
    // positions after a move. Finding nothing is a normal result with status 0.
    for (const QStringList& args :
         {QStringList{"from", "LIB", "--moves", ""}, QStringList{"to", "LIB", "--fen", "B:W21-32:B1-12"},
          QStringList{"from", "LIB", "--moves", "9-13 22-18"}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "This position does not occur in any other games.\n")
            << args.join(' ').toStdString();
    }
}

using FailureCase = CliFailureCase;

// Inherits the filled library, so a refusal here comes from the arguments and not from a lack of
// games.
class CliFromToFailures : public CliFromTo, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliFromToFailures, ExitStatusAndMessage)
{
    const CliRun r = cli(GetParam().arguments);
    EXPECT_EQ(r.code, GetParam().code);
    // The message needs only to be contained, which lets a row give just the telling part of a
    // longer text.
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// Status 2 covers everything wrong with the command line, including an illegal move or a bad FEN;
// the missing library gives 1. Moves are counted singly from 1, so White's first reply is "move
// 2".
INSTANTIATE_TEST_SUITE_P(
    Runs, CliFromToFailures,
    testing::Values(
        FailureCase{"illegalMove",
                    {"from", "LIB", "--moves", "10-14 24-18"},
                    2,
                    "move 2 \"24-18\" cannot be played here"},
        FailureCase{"unreadableMove", {"to", "LIB", "--moves", "10-14 24/20"}, 2, "move 2 \"24/20\""},
        FailureCase{"squareOffTheBoard", {"from", "LIB", "--moves", "10-33"}, 2, "move 1 \"10-33\""},
        FailureCase{"badFen", {"from", "LIB", "--fen", "X:W1:B2"}, 2, "bad position"},
        FailureCase{"noPosition",
                    {"from", "LIB"},
                    2,
                    "usage: crownbook-cli from LIBRARY (--fen FEN | --moves MOVES)"},
        FailureCase{"unknownOption", {"to", "LIB", "--board", "x"}, 2, "usage: crownbook-cli to LIBRARY"},
        FailureCase{"bothOptions", {"from", "LIB", "--fen", AfterTwoMoves, "--moves", "10-14"}, 2, "usage:"},
        FailureCase{
            "missingLibrary", {"from", "/nonexistent/library.db", "--moves", "10-14"}, 1, "does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
