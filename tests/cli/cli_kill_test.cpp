// An import killed (SIGKILL) at several points of its run loses nothing it committed: the library
// opens, passes the engine's integrity check, holds whole games only, and its index agrees with
// its games; importing the file again afterwards works.
#include "database.h"
#include "librarycheck.h"
#include "libraryimportsink.h"

#include "clirun.h"
#include "librarytest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// A file of `games` games: three openings with a variation and a comment each, under fifty
// events and a hundred players.
QByteArray manyGames(int games)
{
    const char* const moves[] = {"1. 11-15 23-19 (22-17 15-18) 2. 8-11 22-17 {quiet} 3. 4-8 17-13 1-0\n\n",
                                 "1. 9-14 22-17 2. 11-15 (10-15) 25-22 0-1\n\n",
                                 "1. 10-15 21-17 {an old line} 2. 11-16 (6-10) 17-13 1/2-1/2\n\n"};
    QByteArray pdn;
    for (int g = 0; g < games; ++g)
        pdn += "[Event \"Run " + QByteArray::number(g % 50) + "\"]\n[Black \"Player" + QByteArray::number(g % 100) +
               "\"]\n[White \"Player" + QByteArray::number((g + 7) % 100) + "\"]\n" + moves[g % 3];
    return pdn;
}

// The import commits every LibraryImportSink::DefaultFlushEvery games: the file holds two
// commits' worth and half of one more, so an import can be killed after each of its commits.
constexpr int Games = 2 * LibraryImportSink::DefaultFlushEvery + LibraryImportSink::DefaultFlushEvery / 2;

struct KillPoint {
    const char* name;
    int gamesStored; // kill once at least this many games are committed; 0: at once
};

class CliKill : public LibraryTest, public testing::WithParamInterface<KillPoint> {};

TEST_P(CliKill, AKilledImportLosesNothingCommitted)
{
    // A server rolls a killed client's transaction back itself, and these runs of two and a half
    // commit intervals take minutes there.
    CB_SQLITE_ONLY(m_library);
    const QString file = m_library.file("many.pdn");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(manyGames(Games));
    }
    db().close();

    QProcess import;
    import.start(QStringLiteral(CB_CLI), {"import-pdn", m_library.path(), file});
    ASSERT_TRUE(import.waitForStarted());
    Database watcher;
    ASSERT_TRUE(watcher.open(m_library.path()));
    QElapsedTimer clock;
    clock.start();
    while (GetParam().gamesStored > 0 && import.state() == QProcess::Running && clock.elapsed() < 60000) {
        if (watcher.scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toInt() >= GetParam().gamesStored) break;
        QThread::msleep(5);
    }
    watcher.close();
    const bool killed = import.state() == QProcess::Running;
    if (killed) ::kill(static_cast<pid_t>(import.processId()), SIGKILL);
    ASSERT_TRUE(import.waitForFinished(30000));
    if (GetParam().gamesStored > 0 && GetParam().gamesStored < Games) {
        EXPECT_TRUE(killed) << "the import ended first";
    }

    ASSERT_TRUE(db().open(m_library.path())) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar("PRAGMA integrity_check")->toString(), QString("ok"));
    const int stored = db().scalar(R"(SELECT count(*) FROM "Games")")->toInt();
    EXPECT_GE(stored, GetParam().gamesStored);
    LibraryCheckReport report;
    std::vector<std::string> problems;
    ASSERT_FALSE(LibraryCheck(db()).run([&](const QString& p) { problems.push_back(p.toStdString()); }, report));
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(report.games, stored);
    EXPECT_EQ(report.staleEntries, 0);
    // Every stored game has its comment: all but the second of each three games carry one.
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Move Comments")")->toInt(), stored - (stored + 1) / 3);
    db().close();

    // The library takes the next import as usual.
    const CliRun again = runCli({"import-pdn", m_library.path(), file});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    ASSERT_TRUE(db().open(m_library.path()));
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games")")->toInt(), stored + Games);
}

INSTANTIATE_TEST_SUITE_P(Points, CliKill,
                         testing::Values(KillPoint{"atOnce", 0}, KillPoint{"afterTheFirstCommit", 1},
                                         KillPoint{"afterTheSecondCommit", LibraryImportSink::DefaultFlushEvery + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
