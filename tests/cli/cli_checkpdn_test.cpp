// crownbook-cli check-pdn, run as a program: it reads and plays a file as the import does and
// stores nothing, so every file gives the same error texts as import-pdn --keep-going of that
// file, the games read are the games that import stores, and the exit status says whether any
// game failed.
#include "clirun.h"
#include "librarytest.h"
#include "rowname.h"
#include "storagetestsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// A king walk from "B:WK32:BK1" of `plies` moves, as PDN without move numbers.
std::string kingWalkGame(int plies)
{
    // The four moves bring both kings back to where they began, so the walk stays legal for any
    // number of plies.
    static const char* const cycle[] = {"1-6", "32-27", "6-1", "27-32"};
    std::string text = "[SetUp \"1\"]\n[FEN \"B:WK32:BK1\"]\n";
    for (int i = 0; i < plies; ++i) text += std::string(cycle[i % 4]) + (i % 10 == 9 ? "\n" : " ");
    return text + "*\n";
}

struct CheckCase {
    const char* name;
    std::string pdn;
    int code;
    std::string out;
    std::string err; // the whole of standard error
};

// Lets the test framework print a failing row by its name instead of as a dump of its bytes.
void PrintTo(const CheckCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string out(const CliRun& r)
{
    return r.out.toStdString();
}

std::string err(const CliRun& r)
{
    return r.err.toStdString();
}

// Deriving from WithParamInterface lets TEST_P and TEST_F share this fixture. The TEST_F tests
// have no parameter and must not call GetParam().
class CliCheckPdn : public LibraryTest, public testing::WithParamInterface<CheckCase> {
protected:
    void SetUp() override
    {
        // The base must run first, since it provides the library that is then closed for the tool
        // to use.
        LibraryTest::SetUp();
        db().close();
    }

    // The file is flushed and closed when f goes out of scope on return, so the tool finds the
    // complete text. Truncate keeps an earlier, longer text from leaving a tail.
    QString write(const std::string& pdn)
    {
        const QString file = m_library.file(QStringLiteral("games.pdn"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(pdn.data(), static_cast<qint64>(pdn.size()));
        return file;
    }
};

TEST_P(CliCheckPdn, ReportsWhatTheImportReportsAndStoresNothing)
{
    const CheckCase& c = GetParam();
    const QString file = write(c.pdn);
    // The check runs before the import on the same library, so the count of 0 games can be put
    // down to the check alone. The library is closed again before each run of the tool.
    const CliRun check = runCli({"check-pdn", file});
    EXPECT_EQ(check.code, c.code) << err(check);
    EXPECT_EQ(out(check), c.out);
    EXPECT_EQ(err(check), c.err);
    ASSERT_TRUE(db().open(m_library.path()));
    EXPECT_EQ(count(db(), "Games"), 0);
    db().close();

    const CliRun import = runCli({"import-pdn", "--keep-going", m_library.path(), file});
    EXPECT_EQ(err(import), err(check));
    ASSERT_TRUE(db().open(m_library.path()));
    // Only the text before the comma is compared: for "2 games read, 0 games failed." the import
    // must have stored 2 games.
    EXPECT_EQ(std::to_string(count(db(), "Games")) + " games read", out(check).substr(0, out(check).find(',')));
}

const std::string SecondIllegal = "1. 11-15 23-19 *\n\n1. 11-15 25-22 *\n\n1. 9-14 22-17 *\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, CliCheckPdn, testing::Values(
    CheckCase{"everyGameGood", "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n1. 9-14 22-17 *\n", 0,
              "2 games read, 0 games failed.\n", ""},
    CheckCase{"emptyFile", "\n\n", 0, "0 games read, 0 games failed.\n", ""},
    CheckCase{"illegalMoveAndReadingGoesOn", SecondIllegal, 1, "2 games read, 1 games failed.\n",
              "Illegal move (25-22) in line 3 (game #2)\n"},
    CheckCase{"brokenTagThenIllegalMove", "[Result \"2-0\"]\n1. 11-15 *\n\n1. 9-14 9-13 *\n\n1. 9-14 *\n", 1,
              "1 games read, 2 games failed.\n",
              "Invalid result in line 1 (game #1)\nIllegal move (9-13) in line 4 (game #2)\n"},
    CheckCase{"moreMovesThanTheMoveListHolds", kingWalkGame(499) + "1. 11-15 *\n", 1,
              "1 games read, 1 games failed.\n",
              "The game record is full: a game holds at most 498 moves, trunk and variations together. "
              "in line 52 (game #1)\n"},
    CheckCase{"moreTrunkMovesThanTheRecordHolds", kingWalkGame(256) + "1. 11-15 *\n", 1,
              "1 games read, 1 games failed.\n",
              "This game cannot be saved: its main line has 256 moves and a game record holds at most 255. "
              "in line 29 (game #1)\n"}
), RowName{});
// clang-format on

TEST_F(CliCheckPdn, AFileThatCannotBeReadFails)
{
    const CliRun r = runCli({"check-pdn", "/nonexistent/games.pdn"});
    EXPECT_EQ(r.code, 1);
    // The summary is printed even when the file cannot be opened, so the exit status and standard
    // error are what tell this apart from an empty file.
    EXPECT_EQ(out(r), "0 games read, 0 games failed.\n");
    EXPECT_EQ(err(r), "The file /nonexistent/games.pdn could not be read: No such file or directory.\n");
}

TEST_F(CliCheckPdn, TakesOneFile)
{
    // An unknown option is refused like a wrong number of files: status 2, nothing on standard
    // output.
    for (const QStringList& args : {QStringList{"check-pdn"}, QStringList{"check-pdn", "a.pdn", "b.pdn"},
                                    QStringList{"check-pdn", "--fast"}}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(out(r), "");
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with the usage line.
        EXPECT_EQ(err(r).rfind("usage: crownbook-cli check-pdn FILE", 0), 0u) << err(r);
    }
}

} // namespace
} // namespace cb::test
