// crownbook-cli import-pdn, export and export-pdn, run as programs over a library of the test: the texts
// printed, the exit statuses, and what the library holds afterwards.
#include "librarytest.h"
#include "rowname.h"
#include "storagetestsupport.h"
#include "tinydisk.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace cb::test {
namespace {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        db().close();
    }

    // Runs the tool; "LIB" stands for the test's library and "FILE" for a PDN file holding pdn.
    CliRun run(const QStringList& arguments, const QByteArray& pdn = {})
    {
        const QString file = m_library.file(QStringLiteral("games.pdn"));
        if (!pdn.isNull()) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(pdn);
        }
        QStringList args;
        for (const QString& a : arguments) args << (a == "LIB" ? m_library.path() : a == "FILE" ? file : a);
        QProcess p;
        p.start(QStringLiteral(CB_CLI), args);
        CliRun r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    int games()
    {
        EXPECT_TRUE(db().open(m_library.path()));
        const int n = count(db(), "Games");
        db().close();
        return n;
    }
};

const QByteArray TwoGood =
    "[Event \"Open\"]\n[Round \"3\"]\n[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n1. 9-14 22-17 *\n";
const QByteArray SecondIllegal = "1. 11-15 23-19 *\n\n1. 11-15 25-22 *\n\n1. 9-14 22-17 *\n";

// A broken second game among three good ones, each with its tags and a blank line around its
// move text.
QByteArray secondBroken(const QByteArray& broken)
{
    return "[Event \"A\"]\n[Result \"1-0\"]\n\n1. 11-15 23-19 1-0\n\n" + broken +
           "[Event \"C\"]\n[Result \"0-1\"]\n\n1. 9-14 22-18 0-1\n\n[Event \"D\"]\n[Result \"1-0\"]\n\n"
           "1. 12-16 24-19 1-0\n\n";
}
const QByteArray CommentLeftOpen = secondBroken("[Event \"B\"]\n[Result \"*\"]\n\n1. 10-14 {oops 23-19 *\n\n");

struct ImportCase {
    const char* name;
    QStringList arguments;
    QByteArray pdn; // null: no file written
    int code;
    std::string out;
    std::string err; // the whole of standard error; "usage:" and the like: its start
    int stored;
};

void PrintTo(const ImportCase& row, std::ostream* out)
{
    *out << row.name;
}

class CliImportPdn : public CliTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(CliImportPdn, PrintsTheErrorsAndTheCount)
{
    const ImportCase& c = GetParam();
    QStringList arguments{"import-pdn"};
    arguments << c.arguments;
    const CliRun r = run(arguments, c.pdn);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // Usage texts are checked by their start; every other text whole.
    if (c.code != 2) {
        EXPECT_EQ(r.err.size(), c.err.size()) << r.err;
    }
    EXPECT_EQ(games(), c.stored);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, CliImportPdn, testing::Values(
    ImportCase{"everyGameImported", {"LIB", "FILE"}, TwoGood, 0, "2 games imported.\n", "", 2},
    ImportCase{"keepGoingWithoutFailures", {"--keep-going", "LIB", "FILE"}, TwoGood, 0,
               "2 games imported, 0 games failed.\n", "", 2},
    ImportCase{"stopsAtTheFirstFailingGame", {"LIB", "FILE"}, SecondIllegal, 1, "1 games imported.\n",
               "Illegal move (25-22) in line 3 (game #2)\n", 1},
    ImportCase{"keepGoingPastAFailingGame", {"LIB", "FILE", "--keep-going"}, SecondIllegal, 1,
               "2 games imported, 1 games failed.\n", "Illegal move (25-22) in line 3 (game #2)\n", 2},
    ImportCase{"fileThatCannotBeRead", {"LIB", "/nonexistent/games.pdn"}, {}, 1, "0 games imported.\n",
               "The file /nonexistent/games.pdn could not be read: No such file or directory.\n", 0},
    ImportCase{"libraryThatDoesNotExist", {"/nonexistent/library.db", "FILE"}, TwoGood, 1, "",
               "crownbook-cli: The library /nonexistent/library.db does not exist.\n", 0},
    ImportCase{"skipsDuplicates", {"LIB", "FILE", "--skip-duplicates"}, TwoGood + TwoGood, 0,
               "2 games imported, 2 duplicates skipped.\n", "", 2},
    ImportCase{"keepsDuplicatesUnlessAsked", {"LIB", "FILE"}, TwoGood + TwoGood, 0, "4 games imported.\n", "", 4},
    // A note is printed, and the game counts as imported.
    ImportCase{"noteOnADifferingResult", {"LIB", "FILE"}, "[Result \"1/2-1/2\"] 1. 11-15 *\n", 0,
               "1 games imported.\n", "The Result tag \"1/2-1/2\" differs from the result * that ends the move "
               "text; the tag's result is kept in line 1 (game #1)\n", 1},
    ImportCase{"proseInAVariationWhenGoingOn", {"LIB", "FILE", "--keep-going"},
               "[Result \"1-0\"] 1. 11-15 (a fine move!) 23-19 1-0\n", 0,
               "1 games imported (1 with notes), 0 games failed.\n", "Imported with notes: a variation that could "
               "not be read (Invalid move) is kept as a comment in line 1 (game #1)\n", 1},
    // A broken game ends at the next game, and counts as failed.
    ImportCase{"commentLeftOpenWhenGoingOn", {"LIB", "FILE", "--keep-going"}, CommentLeftOpen, 1,
               "3 games imported, 1 games failed.\n", "A comment is not closed in line 9 (game #2)\n", 3},
    ImportCase{"commentLeftOpenStopping", {"LIB", "FILE"}, CommentLeftOpen, 1, "1 games imported.\n",
               "Result not matching in line 20 (game #2)\n", 1},
    ImportCase{"tagValueLeftOpenWhenGoingOn", {"LIB", "FILE", "--keep-going"},
               secondBroken("[Event \"B\"]\n[Site \"abc]\n[Result \"1-0\"]\n\n1. 10-14 23-19 1-0\n\n"), 1,
               "3 games imported, 1 games failed.\n", "The Site tag value is not closed in line 7 (game #2)\n", 3},
    ImportCase{"strayBracketInAVariationWhenGoingOn", {"LIB", "FILE", "--keep-going"},
               secondBroken("[Event \"B\"]\n[Result \"1-0\"]\n\n1. 10-14 ( [5m ) 23-19 1-0\n\n"), 0,
               "4 games imported (1 with notes), 0 games failed.\n", "Imported with notes: a variation that could not "
               "be read (1 closing bracket(s) missing) is kept as a comment in line 9 (game #2)\n", 4},
    ImportCase{"noFile", {"LIB"}, {}, 2, "",
               "usage: crownbook-cli import-pdn LIBRARY FILE [--keep-going] [--skip-duplicates]", 0},
    ImportCase{"unknownOption", {"LIB", "FILE", "--fast"}, TwoGood, 2, "", "usage: crownbook-cli import-pdn", 0}
), RowName{});
// clang-format on

struct ExportCase {
    const char* name;
    QStringList arguments;
    int code;
    std::string out; // the whole text, or its start when ends is set
    std::string ends;
    std::string err;
};

void PrintTo(const ExportCase& row, std::ostream* out)
{
    *out << row.name;
}

class CliExport : public CliTest, public testing::WithParamInterface<ExportCase> {};

TEST_P(CliExport, PrintsTheExportText)
{
    ASSERT_EQ(run({"import-pdn", "LIB", "FILE"}, TwoGood).code, 0);
    const ExportCase& c = GetParam();
    QStringList arguments{"export"};
    arguments << c.arguments;
    const CliRun r = run(arguments);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.ends.empty()) {
        EXPECT_EQ(r.out, c.out);
    } else {
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        ASSERT_GE(r.out.size(), c.ends.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.ends.size()), c.ends);
    }
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, CliExport, testing::Values(
    ExportCase{"informal", {"LIB", "1"}, 0,
               "Event:Open\r\nRound/Game:3\r\nResult:1-0\r\n\r\n11-15 23-19 1-0\r\n\r\n", "", ""},
    ExportCase{"pdnStyleWithMoveNumbers", {"--pdn", "LIB", "1", "--numbers"}, 0,
               "[Event \"Open\"]\r\n[Round \"3\"]\r\n[Result \"1-0\"]\r\n\r\n1. 11-15 23-19 1-0\r\n\r\n", "", ""},
    // The result "*" counts as no result, which PDN writes as "*".
    ExportCase{"pdnStyleUnfinishedGame", {"LIB", "2", "--pdn"}, 0, "[Result \"*\"]\r\n\r\n9-14 22-17 *\r\n\r\n", "", ""},
    // The diagram of the end of the main line in the default checker font, with its frame.
    ExportCase{"boardAfterTheLastMove", {"LIB", "1", "--board"}, 0,
               "Event:Open\r\nRound/Game:3\r\nResult:1-0\r\n\r\n11-15 23-19 1-0\r\nQRRRRRRRRS\r\n", "VWWWWWWWWX\r\n\r\n", ""},
    ExportCase{"gameNotInTheLibrary", {"LIB", "5"}, 1, "", "", "crownbook-cli: Game #5 is not in this library."},
    ExportCase{"badGameNumber", {"LIB", "first"}, 2, "", "", "crownbook-cli: bad game number \"first\""},
    ExportCase{"unknownOption", {"LIB", "1", "--html"}, 2, "", "", "usage: crownbook-cli export LIBRARY GAME"}
), RowName{});
// clang-format on

class CliExportPdn : public CliTest, public testing::WithParamInterface<ExportCase> {};

// export-pdn: the whole library in number order or the listed games in their order, on standard
// output in the standard form; a game not in the library reported and the status 1.
TEST_P(CliExportPdn, WritesTheGamesAsOnePdnFile)
{
    ASSERT_EQ(run({"import-pdn", "LIB", "FILE"}, TwoGood).code, 0);
    const ExportCase& c = GetParam();
    QStringList arguments{"export-pdn"};
    arguments << c.arguments;
    const CliRun r = run(arguments);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
}

const std::string FirstGame =
    "[Event \"Open\"]\r\n[Round \"3\"]\r\n[Result \"1-0\"]\r\n\r\n1. 11-15 23-19 1-0\r\n\r\n";
const std::string SecondGame = "[Result \"*\"]\r\n\r\n1. 9-14 22-17 *\r\n\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, CliExportPdn, testing::Values(
    ExportCase{"wholeLibrary", {"LIB"}, 0, FirstGame + SecondGame, "", ""},
    ExportCase{"listedGamesInTheirOrder", {"LIB", "2", "1", "2"}, 0, SecondGame + FirstGame + SecondGame, "", ""},
    ExportCase{"gameNotInTheLibrary", {"LIB", "2", "7"}, 1, SecondGame, "",
               "crownbook-cli: Game #7 is not in this library."},
    ExportCase{"badGameNumber", {"LIB", "0"}, 2, "", "", "crownbook-cli: bad game number \"0\""},
    ExportCase{"noLibrary", {}, 2, "", "", "usage: crownbook-cli export-pdn LIBRARY [GAME...]"}
), RowName{});
// clang-format on

// A library that cannot be written is refused once, in one sentence, before anything is read;
// the library is left as it was. Run as root, the tool is started as the unprivileged nobody,
// for whom the file and folder modes below hold (root writes through them).
TEST_F(CliTest, LibraryThatCannotBeWrittenIsRefusedOnce)
{
    CB_SQLITE_ONLY(m_library);
    const QString folder = QFileInfo(m_library.path()).absolutePath();
    const QString pdn = m_library.file(QStringLiteral("games.pdn"));
    {
        QFile f(pdn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TwoGood);
    }
    struct Row {
        const char* name;
        QFile::Permissions file;
        QFile::Permissions folder;
        std::string said;
    };
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const Row rows[] = {
        {"ReadOnlyFile", readable, readable | enterable | QFile::WriteOwner, "the file is read-only."},
        {"ReadOnlyFolder", readable | writable, readable | enterable,
         "its folder is read-only, and a library needs its folder to write in."},
    };
    if (::geteuid() == 0) {
        // nobody must reach the tool and the test's folder (a clone in root's home is out of its reach).
        ASSERT_TRUE(QFile::setPermissions(folder, readable | enterable | QFile::WriteOwner));
        for (const QString& reached : {QStringLiteral(CB_CLI), folder}) {
            QProcess probe;
            probe.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                    QStringLiteral("--clear-groups"), QStringLiteral("test"),
                                                    QStringLiteral("-x"), reached});
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                GTEST_SKIP() << "the unprivileged account cannot reach " << reached.toStdString();
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QFile::setPermissions(m_library.path(), row.file));
        ASSERT_TRUE(QFile::setPermissions(pdn, readable));
        ASSERT_TRUE(QFile::setPermissions(folder, row.folder));
        QStringList args{QStringLiteral(CB_CLI), QStringLiteral("import-pdn"), m_library.path(), pdn};
        if (::geteuid() == 0)
            args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")} +
                   args;
        QProcess p;
        p.start(::geteuid() == 0 ? QStringLiteral("setpriv") : args.takeFirst(), args);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_TRUE(QFile::setPermissions(folder, readable | writable | enterable));
        ASSERT_TRUE(QFile::setPermissions(m_library.path(), readable | writable));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(p.readAllStandardError().toStdString(),
                  "The library " + m_library.path().toStdString() + " cannot be written: " + row.said + "\n");
        EXPECT_EQ(games(), 0);
    }
}

// A full disk under a keep-going import of two games: it says that the disk is full and that
// both games were not stored, and counts no game as failed, as none failed to read.
TEST_F(CliTest, KeepGoingOnAFullDiskSaysSoAndCountsTheGamesNotStored)
{
    if (m_library.onServer()) GTEST_SKIP() << "a server library keeps its files on the server";
    TinyDisk disk(m_library.file("disk"), 400);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    const QString library = disk.file("library.db");
    ASSERT_TRUE(QFile::copy(m_library.path(), library));
    ASSERT_TRUE(disk.fill());

    QStringList arguments{"import-pdn", library, "FILE", "--keep-going"};
    const CliRun r =
        run(arguments, "[Black \"Smith\"]\n[White \"Jones\"]\n[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n"
                       "[Black \"Brown\"]\n[Result \"0-1\"]\n1. 9-14 22-17 0-1\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "0 games imported, 0 games failed, 2 games not stored.\n");
    EXPECT_NE(
        r.err.find(
            "The disk is full: the library cannot grow (database or disk is full) in line 6 (game #1)\n"),
        std::string::npos)
        << r.err;

    // The library is whole, and takes the games once there is room.
    ASSERT_TRUE(QFile::remove(disk.file("filler")));
    const CliRun check = run({"check", library});
    EXPECT_EQ(check.out, "Library is sound.\n") << check.err;
    EXPECT_EQ(run(arguments).out, "2 games imported, 0 games failed.\n");
}

} // namespace
} // namespace cb::test
