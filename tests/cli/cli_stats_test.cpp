// crownbook-cli stats: the Statistics window's line and each statistics window's final texts,
// over a library that the tool itself imports a small PDN file into.
#include "clirun.h"
#include "librarytest.h"


#include <gtest/gtest.h>

namespace cb::test {
namespace {

// Four games: two that share their first three moves, a White win without players or event,
// and a game whose result "*" has no meaning.
const char* const Pdn =
    "[Event \"County Open\"]\n[Date \"1995.03.12\"]\n[Black \"Smith, John\"]\n[White \"Jones, Ann\"]\n"
    "[Result \"1-0\"]\n\n11-15 23-19 8-11 22-17 1-0\n\n"
    "[Event \"County Open\"]\n[Black \"Jones, Ann\"]\n[White \"Smith, John\"]\n[Result \"1/2-1/2\"]\n\n"
    "11-15 23-19 8-11 22-18 (24-20) 15x22 25x18 1/2-1/2\n\n"
    "[Result \"0-1\"]\n\n9-14 22-18 5-9 0-1\n\n"
    "[Result \"*\"]\n\n11-15 22-18 15x22 25x18 *\n";

// Each test gets its own library filled by a real import-pdn run, so these tests depend on the
// import as well as on the statistics.
class CliStats : public LibraryTest {
protected:
    void SetUp() override
    {
        // The base setup has to come first, as it provides the library. The connection is then
        // closed before the tool, another process, writes to the same library.
        LibraryTest::SetUp();
        db().close();
        const QString pdn = m_library.writeFile(QStringLiteral("club.pdn"), Pdn);
        ASSERT_FALSE(pdn.isEmpty());
        const CliRun r = runCli({"import-pdn", m_library.path(), pdn});
        // A fatal failure in SetUp makes gtest skip the test body, so a failed import is reported
        // here and not as wrong statistics.
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }

    // Runs stats on the imported library, expects success with nothing on the error stream, and
    // returns the printed lines without their line ends.
    QStringList stats(const QStringList& arguments)
    {
        const CliRun r = runCli(QStringList{"stats", m_library.path()} + arguments);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // Splitting "a\nb\n" gives "a", "b" and an empty last piece. Taking that piece off both
        // checks the final line end and leaves just the real lines.
        QStringList lines = r.out.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.takeLast(), QString()); // every line ends with a line end
        return lines;
    }
};

// A run of the tool and the lines it prints.
struct StatsCase {
    const char* name;
    QStringList arguments;
    QStringList lines;
};

// Joins the imported library with the table of cases; SetUp runs again for each case, so none sees
// another's library.
class CliStatsKinds : public CliStats, public testing::WithParamInterface<StatsCase> {};

TEST_P(CliStatsKinds, PrintsTheWindowsTextsInOrder)
{
    // Both lists are joined into one std::string, so a mismatch in text, order or number of lines
    // shows up as a single readable difference.
    EXPECT_EQ(stats(GetParam().arguments).join(QLatin1Char('\n')).toStdString(),
              GetParam().lines.join(QLatin1Char('\n')).toStdString());
}

// The values follow from the four games in Pdn. Positions: the start, 4 from the first game, then
// 3 new ones from each of the others, 14 in all; the bracketed 24-20 adds none. Lengths 4, 6, 3
// and 4 average 4.25, printed as 4. Strength is Black wins less White wins over games played, so 1
// win and 1 draw give +0.50. Only the second game reaches five moves. A draw counts half a win:
// Smith has 1.5 of 2, or 75%. Games without names count once for each side, so two of them make
// "Not Specified" 4 played.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliStatsKinds,
    testing::Values(
        StatsCase{"counts", {}, {"Database contains 4 games and 14 unique positions."}},
        StatsCase{"games",
                  {"games"},
                  {"Shortest game=3 moves", "Not Specified v Not Specified    ", "Longest game=6 moves",
                   "Jones,Ann v Smith,John    County Open", "Average game=4 moves"}},
        StatsCase{"results",
                  {"results"},
                  {"1 Draws", "1 White Wins", "1 Black Wins", "1 others unrecognised",
                   "A decisive result every 1 to 2 games"}},
        StatsCase{"openings",
                  {"openings"},
                  {"(3 openings)",
                   "9-14 22-18 5-9   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00",
                   "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 0, White Wins 0, Strength +0.00",
                   "11-15 23-19 8-11   Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50"}},
        StatsCase{"openingsByStrength",
                  {"openings", "--by-strength"},
                  {"(3 openings)",
                   "11-15 23-19 8-11   Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50",
                   "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 0, White Wins 0, Strength +0.00",
                   "9-14 22-18 5-9   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00"}},
        StatsCase{"openingsOfFiveMovesAnyOrder",
                  {"openings", "--by-strength", "5"},
                  {"(1 openings)",
                   "11-15 23-19 8-11 22-18 15x22   Played 1, Black Wins 0, Draws 1, White Wins 0, Strength +0.00"}},
        StatsCase{"players",
                  {"players"},
                  {"(3 Players)", "Jones,Ann   Played 2, Won 0, Drawn 1, Lost 1, Win percentage=25.00%",
                   "Not Specified   Played 4, Won 1, Drawn 2, Lost 1, Win percentage=50.00%",
                   "Smith,John   Played 2, Won 1, Drawn 1, Lost 0, Win percentage=75.00%"}},
        StatsCase{"playersByPercentage",
                  {"players", "--by-percentage"},
                  {"(3 Players)", "Smith,John   Played 2, Won 1, Drawn 1, Lost 0, Win percentage=75.00%",
                   "Not Specified   Played 4, Won 1, Drawn 2, Lost 1, Win percentage=50.00%",
                   "Jones,Ann   Played 2, Won 0, Drawn 1, Lost 1, Win percentage=25.00%"}}),
    [](const testing::TestParamInfo<StatsCase>& info) { return std::string(info.param.name); });

// Five groups of 32 counts; every distinct position puts each square in exactly one group, and
// none of them has a white man on Black's back rank or a black man on White's.
TEST_F(CliStats, PlacementPrintsFiveGroupsOfThirtyTwoCounts)
{
    const QStringList lines = stats({"placement"});
    // Fatal, because the loop below indexes lines up to 4.
    ASSERT_EQ(lines.size(), 5);
    const QStringList names{"Black Men", "Black Kings", "White Men", "White Kings", "Empty"};
    std::array<int, 32> perSquare{};
    for (int g = 0; g < 5; ++g) {
        const QStringList fields = lines[g].split(QLatin1Char('\t'));
        // One label and 32 counts; fatal too, since the inner loop reads up to fields[32].
        ASSERT_EQ(fields.size(), 33) << lines[g].toStdString();
        EXPECT_EQ(fields[0], names[g]);
        // The label sits in field 0, so the count for zero-based square s is in field s + 1.
        for (int s = 0; s < 32; ++s) perSquare[static_cast<std::size_t>(s)] += fields[s + 1].toInt();
    }
    // A square is in one group per position, so its five counts add up to the number of unique
    // positions, the same 14 that the "counts" case expects.
    for (int count : perSquare) EXPECT_EQ(count, 14);
    // Field numbers equal square numbers here: fields 1 to 4 are Black's back rank, and fields 29
    // to 32 below are White's.
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).mid(1, 4).join(QLatin1Char(' ')), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).mid(29, 4).join(QLatin1Char(' ')), QStringLiteral("0 0 0 0"));
}

// Command lines that fail, the exit status and a part of the message.
struct FailureCase {
    const char* name;
    QStringList arguments; // "LIB" stands for the test's library
    int code;
    const char* message;
};

// Deriving from CliStats gives "LIB" a filled library, so a case that names it fails because of
// its other arguments and not for lack of games.
class CliStatsFailures : public CliStats, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliStatsFailures, ExitStatusAndMessage)
{
    QStringList arguments{"stats"};
    for (const QString& a : GetParam().arguments) arguments << (a == "LIB" ? m_library.path() : a);
    const CliRun r = runCli(arguments);
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    // A failing run must leave standard output empty, so a script reading it can't take a message
    // for a result.
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// 0 and 10 lie just outside the accepted range of 1 to 9 moves. With two move counts the message
// names the second, "4", as the first was acceptable. The ordering options belong to one kind
// each: --by-strength is refused for players and for games.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliStatsFailures,
    testing::Values(FailureCase{"noLibrary", {}, 2, "usage: crownbook-cli stats LIBRARY [games"},
                    FailureCase{"missingLibrary", {"/nonexistent/library.db", "games"}, 1, "does not exist"},
                    FailureCase{"unknownKind", {"LIB", "moves"}, 2, "usage: crownbook-cli stats"},
                    FailureCase{"zeroMoves", {"LIB", "openings", "0"}, 2, "openings take 1 to 9 moves, not \"0\""},
                    FailureCase{"tenMoves", {"LIB", "openings", "10"}, 2, "not \"10\""},
                    FailureCase{"movesAsText", {"LIB", "openings", "three"}, 2, "not \"three\""},
                    FailureCase{"twoMoveCounts", {"LIB", "openings", "3", "4"}, 2, "not \"4\""},
                    FailureCase{"playersByStrength", {"LIB", "players", "--by-strength"}, 2, "usage:"},
                    FailureCase{"gamesWithAnOption", {"LIB", "games", "--by-strength"}, 2, "usage:"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
