// crownbook-cli import-text, import-voltaris and export-voltaris, run as programs over a library
// of the test: the stop messages and "Game #N saved.", the exit statuses, what the library
// holds afterwards, and the file written with the program folder's default file.
#include "gamedocument.h"
#include "gamestorage.h"
#include "librarytest.h"
#include "prompter.h"
#include "rowname.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"
#include "storagetestsupport.h"
#include "tinydisk.h"
#include "voltarisgame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using namespace std::string_literals;

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

const std::string ShippedDefault =
    "VOLTARIS '95 - Game File\r\n\r\n\r\n\r\n\r\n\r\n\x1A\xFF\xFF\xFF"s + std::string(165, '\0');

// The library of the test stands in the program folder (CROWNBOOK_HOME), which the tool
// inherits.
class CliGameFiles : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        db().close();
    }

    QString write(const QString& name, const std::string& bytes)
    {
        QFile f(m_library.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return f.fileName();
    }

    std::string read(const QString& name)
    {
        QFile f(m_library.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(none)");
    }

    // Runs the tool; "LIB" stands for the test's library, any other argument ending in ".gam"
    // or ".txt" for that file in the program folder.
    CliRun run(const QStringList& arguments)
    {
        QStringList args;
        for (const QString& a : arguments) {
            if (a == "LIB")
                args << m_library.path();
            else if (a.endsWith(".gam") || a.endsWith(".txt"))
                args << m_library.file(a);
            else
                args << a;
        }
        QProcess p;
        p.start(QStringLiteral(CB_CLI), args);
        CliRun r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    // The moves of stored game n as "from-to" standard numbers, and its information.
    std::vector<std::string> storedMoves(int n, GameInformation* info = nullptr)
    {
        EXPECT_TRUE(db().open(m_library.path()));
        SilentPrompter prompter;
        SessionFlags flags;
        GameDocument doc(prompter, flags);
        std::vector<std::string> moves;
        if (!GameStorage(db()).load(doc, n)) {
            for (int e = 1; e <= doc.moveCount(); ++e) moves.push_back(doc.moves().entry(e).text);
            if (info) *info = doc.information();
        }
        db().close();
        return moves;
    }

    int games()
    {
        EXPECT_TRUE(db().open(m_library.path()));
        const int n = count(db(), "Games");
        db().close();
        return n;
    }
};

std::string voltaris(const VoltarisInformation& info, std::initializer_list<std::pair<int, int>> standard)
{
    std::vector<VoltarisMove> moves;
    for (const auto& [from, to] : standard) moves.push_back({libraryFromStandard(from), libraryFromStandard(to)});
    return *writeVoltarisGame(info, moves, ShippedDefault);
}

struct TextRun {
    const char* name;
    const char* text;
    int code;
    const char* err;
    int stored; // games in the library afterwards
    std::vector<std::string> moves;
};

class CliImportText : public CliGameFiles, public testing::WithParamInterface<TextRun> {};

TEST_P(CliImportText, PrintsTheStopAndSavesWhatWasEntered)
{
    const TextRun& c = GetParam();
    write("game.txt", c.text);
    const CliRun r = run({"import-text", "LIB", "game.txt"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.stored ? "Game #1 saved.\n" : "");
    EXPECT_EQ(games(), c.stored);
    if (c.stored) {
        EXPECT_EQ(storedMoves(1), c.moves);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliImportText,
    testing::Values(
        TextRun{"fourPlies", "11-15 23-19 8-11 22-17", 0, "", 1, {"11-15", "23-19", "8-11", "22-17"}},
        TextRun{"resultAfterTheLastMove", "Game 1\n11-15 23-19 1-0\n", 1,
                "Invalid square number encountered! Import truncated!\n", 1, {"11-15", "23-19"}},
        TextRun{"moveNumbers", "1. 11-15 23-19 2. 8-11", 1, "Illegal move encountered! Import truncated!\n", 1,
                {"11-15", "23-19"}},
        TextRun{"noStart", "21-17", 1,
                "Couldn't find start of game!\n", 0, {}}),
    RowName{});

TEST_F(CliGameFiles, ImportTextRefusesWrongCalls)
{
    EXPECT_EQ(run({"import-text", "LIB"}).code, 2);
    EXPECT_EQ(run({"import-text", "--all", "LIB", "game.txt"}).code, 2);
    const CliRun missing = run({"import-text", "LIB", "missing.txt"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    EXPECT_EQ(games(), 0);
}

TEST_F(CliGameFiles, ImportVoltarisSavesTheGameWithItsInformation)
{
    write("game.gam", voltaris({"Smith, John", "Not Specified", "1-0", "March 1995", "Open - 3"},
                               {{11, 15}, {22, 13}, {23, 19}}));
    const CliRun r = run({"import-voltaris", "LIB", "game.gam"});
    EXPECT_EQ(r.code, 0);
    // The refused move is reported as the window reports it, and the next one follows.
    EXPECT_EQ(r.err, "Illegal move!\n");
    EXPECT_EQ(r.out, "Game #1 saved.\n");
    GameInformation info;
    EXPECT_EQ(storedMoves(1, &info), (std::vector<std::string>{"11-15", "23-19"}));
    EXPECT_EQ(info.blackName, "Smith,John");
    EXPECT_EQ(info.event, "Open");
    EXPECT_EQ(info.round, "3");
    EXPECT_EQ(info.result, "1-0");
}

TEST_F(CliGameFiles, ImportVoltarisOfACutFileNamesItAndSavesWhatWasRead)
{
    const std::string whole = voltaris({}, {{11, 15}, {23, 19}});
    const QString path = write("cut.gam", whole.substr(0, whole.find('\x1A') + 5));
    const CliRun r = run({"import-voltaris", "LIB", "cut.gam"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "The Voltaris game file \"" + path.toStdString() +
                         "\" ends before the 255 that ends its to list. The game holds what was read before that "
                         "point.\n");
    // The header's information was read, so a game is saved (with no moves).
    EXPECT_EQ(r.out, "Game #1 saved.\n");
    EXPECT_EQ(storedMoves(1), std::vector<std::string>{});

    // A file cut inside its header gives nothing to save.
    write("header.gam", whole.substr(0, 30));
    const CliRun header = run({"import-voltaris", "LIB", "header.gam"});
    EXPECT_EQ(header.code, 1);
    EXPECT_EQ(header.out, "");
    EXPECT_NE(header.err.find("the carriage return of its result line"), std::string::npos) << header.err;

    // A headerless file without moves holds nothing either.
    write("empty.gam", std::string(3 * 511, '\xFF'));
    const CliRun empty = run({"import-voltaris", "LIB", "empty.gam"});
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.err, "crownbook-cli: " + m_library.file("empty.gam").toStdString() + " holds no game to save\n");
    EXPECT_EQ(games(), 1);
}

TEST_F(CliGameFiles, ExportVoltarisWritesTheStoredGame)
{
    write("game.txt", "11-15 23-19 8-11");
    ASSERT_EQ(run({"import-text", "LIB", "game.txt"}).code, 0);

    // Without the default file nothing is written.
    const CliRun missing = run({"export-voltaris", "LIB", "1", "out.gam"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("vlt95def.gam\" is missing"), std::string::npos) << missing.err;
    EXPECT_EQ(read("out.gam"), "(none)");

    write("vlt95def.gam", ShippedDefault);
    write("out.gam", std::string(1000, 'Z'));
    const CliRun r = run({"export-voltaris", "LIB", "1", "out.gam"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Game #1 written to " + m_library.file("out.gam").toStdString() + ".\n");
    EXPECT_EQ(read("out.gam"), voltaris({"Not Specified", "Not Specified", "", "", " - "}, {{11, 15}, {23, 19}, {8, 11}}));

    // Read back, it is the same game.
    ASSERT_EQ(run({"import-voltaris", "LIB", "out.gam"}).code, 0);
    EXPECT_EQ(storedMoves(2), storedMoves(1));

    EXPECT_EQ(run({"export-voltaris", "LIB", "7", "other.gam"}).code, 1);
    EXPECT_EQ(run({"export-voltaris", "LIB", "x", "other.gam"}).code, 2);
    EXPECT_EQ(run({"export-voltaris", "LIB", "1"}).code, 2);
}

// The file named for a Voltaris game file that is the library itself, under any name, is
// refused: the library stays whole.
TEST_F(CliGameFiles, ExportVoltarisNeverWritesOverTheLibrary)
{
    write("game.txt", "11-15 23-19 8-11");
    ASSERT_EQ(run({"import-text", "LIB", "game.txt"}).code, 0);
    write("vlt95def.gam", ShippedDefault);
    const QString library = m_library.path();
    if (m_library.onServer()) GTEST_SKIP() << "a server library is no file";
    ASSERT_TRUE(QFile::link(library, m_library.file("symbolic.db")));
    ASSERT_EQ(::link(QFile::encodeName(library).constData(),
                     QFile::encodeName(m_library.file("hard.db")).constData()),
              0);
    const std::string before = read(QFileInfo(library).fileName());
    for (const QString& target : {library, m_library.file("hard.db"), m_library.file("symbolic.db"),
                                  m_library.file("folder/../crownb2.db"), library + "-journal"}) {
        SCOPED_TRACE(target.toStdString());
        QDir().mkpath(m_library.file("folder"));
        const CliRun r = run({"export-voltaris", "LIB", "1", target});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        const std::string said = target.endsWith("-journal")
                                     ? " is a file that the engine of the library being read keeps beside it"
                                     : " is the library being read";
        EXPECT_EQ(r.err, "crownbook-cli: " + target.toStdString() + said + ": choose another file.\n");
    }
    EXPECT_EQ(read(QFileInfo(library).fileName()), before);
    EXPECT_FALSE(QFile::exists(library + "-journal"));
    EXPECT_EQ(games(), 1);
}

// A write that fails (the files the tool may write limited to 100 bytes, which stands for a full
// disk) leaves the old file as it was, never an empty or partial one.
TEST_F(CliGameFiles, ExportVoltarisThatCannotBeWrittenLeavesTheOldFile)
{
    write("game.txt", "11-15 23-19 8-11");
    ASSERT_EQ(run({"import-text", "LIB", "game.txt"}).code, 0);
    write("vlt95def.gam", ShippedDefault);
    write("out.gam", "the old game file");
    QProcess p;
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QStringLiteral(CB_CLI), {"export-voltaris", m_library.path(), "1", m_library.file("out.gam")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "crownbook-cli: The Voltaris game file \"" +
                                                          m_library.file("out.gam").toStdString() +
                                                          "\" cannot be written: File too large.\n");
    EXPECT_EQ(read("out.gam"), "the old game file");
    EXPECT_EQ(QDir(m_library.home()).entryList({"out.gam*"}, QDir::Files), QStringList{"out.gam"});
}

// The same on a disk that is full: no empty file in place of the old one, and no new one (the
// files are not named *.gam, which run() takes for files of the program folder).
TEST_F(CliGameFiles, ExportVoltarisOnAFullDiskLeavesTheOldFileOrNone)
{
    write("game.txt", "11-15 23-19 8-11");
    ASSERT_EQ(run({"import-text", "LIB", "game.txt"}).code, 0);
    write("vlt95def.gam", ShippedDefault);
    TinyDisk disk(m_library.file("disk"), 16);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    QFile old(disk.file("out-file"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old game file");
    old.close();
    ASSERT_TRUE(disk.fill());
    for (const char* name : {"out-file", "new-file"}) {
        const CliRun r = run({"export-voltaris", "LIB", "1", disk.file(name)});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "crownbook-cli: The Voltaris game file \"" + disk.file(name).toStdString() +
                             "\" cannot be written: No space left on device.\n");
    }
    QFile kept(disk.file("out-file"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the old game file");
    EXPECT_EQ(QDir(disk.file(".")).entryList(QDir::Files), (QStringList{"filler", "out-file"}));
}

} // namespace
} // namespace cb::test
