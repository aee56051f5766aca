// crownbook-cli on a library on a PostgreSQL server: new-library makes the schema in an empty
// server database, and four importers that run at once on one server library lose nothing.
// These cases run in the server run only.
#include "database.h"
#include "gameexport.h"
#include "gamestorage.h"
#include "sqltext.h"
#include "storagetestsupport.h"

#include "clirun.h"
#include "librarytest.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class CliServer : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (!IsSkipped() && !onServer()) GTEST_SKIP() << "a server library's own behaviour";
    }
};

TEST_F(CliServer, NewLibraryMakesTheSchemaInAnEmptyDatabaseOnly)
{
    const std::optional<QString> address = m_library.makeServerDatabase();
    ASSERT_TRUE(address) << m_library.problem().toStdString();

    const CliRun made = runCli({"new-library", *address});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, "Created the library " + *address + "\n");
    const CliRun info = runCli({"info", *address});
    EXPECT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_EQ(info.out, "Database contains 0 games and 0 unique positions.\n");

    const CliRun again = runCli({"new-library", *address});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.indexOf("is not empty"), -1) << again.err.toStdString();

    const CliRun password = runCli({"info", "postgresql://club:secret@localhost/games"});
    EXPECT_EQ(password.code, 1);
    EXPECT_NE(password.err.indexOf("PGPASSWORD"), -1) << password.err.toStdString();
    EXPECT_EQ(password.err.indexOf("secret"), -1) << password.err.toStdString();
}

// Writes `games` random games (moves, variations, comments, markers and players) from seed on
// as a PDN file at path, through a scratch library of their own.
void writeRandomGames(const QString& path, int games, std::uint64_t seed)
{
    TempLibrary scratch(Database::Engine::SQLite);
    ASSERT_TRUE(scratch.ok()) << scratch.problem().toStdString();
    Documents docs{false};
    GameStorage storage(scratch.db());
    const int notSpecified = *storage.notSpecifiedPlayer();
    ExportSettings settings;
    settings.options = {true, false, true};
    std::string file;
    for (int g = 0; g < games; ++g) {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(notSpecified);
        addRandomGame(doc, seed + static_cast<std::uint64_t>(g), 20 + g % 50, g % 3);
        std::string text;
        ASSERT_FALSE(gameExportFileText(scratch.db(), doc, settings, text));
        file += text;
    }
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.data(), static_cast<qint64>(file.size()));
}

TEST_F(CliServer, FourImportersAtOnceLoseNoGameAndNoIndexEntry)
{
    constexpr int Importers = 4;
    constexpr int Games = 400;
    QStringList files;
    for (int i = 0; i < Importers; ++i) {
        files << m_library.file(QStringLiteral("club%1.pdn").arg(i));
        writeRandomGames(files.back(), Games, 1000u * static_cast<std::uint64_t>(i + 1));
        if (HasFatalFailure()) return;
    }
    db().close();

    // All four at once, each with its own file, on the one server library.
    std::vector<std::unique_ptr<QProcess>> importers;
    for (const QString& file : files) {
        importers.push_back(std::make_unique<QProcess>());
        importers.back()->start(QStringLiteral(CB_CLI), {"import-pdn", m_library.path(), file});
    }
    for (std::size_t i = 0; i < importers.size(); ++i) {
        QProcess& p = *importers[i];
        ASSERT_TRUE(p.waitForFinished(240000)) << "importer " << i;
        EXPECT_EQ(p.exitCode(), 0) << "importer " << i << ": " << p.readAllStandardError().toStdString();
    }

    // Every game's positions are in the index exactly once per occurrence, with nothing else.
    const CliRun check = runCli({"check", m_library.path()});
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(check.out, "Library is sound.\n");

    // The same files imported one after the other into a library file give the same counts.
    TempLibrary reference(Database::Engine::SQLite);
    ASSERT_TRUE(reference.ok()) << reference.problem().toStdString();
    reference.db().close();
    for (const QString& file : files) ASSERT_EQ(runCli({"import-pdn", reference.path(), file}).code, 0);
    const CliRun expected = runCli({"info", reference.path()});
    ASSERT_EQ(expected.code, 0);
    ASSERT_TRUE(expected.out.startsWith(QStringLiteral("Database contains %1 games").arg(Importers * Games)))
        << expected.out.toStdString();
    EXPECT_EQ(runCli({"info", m_library.path()}).out, expected.out);

    // Each game number was handed out once, from the server's counter (which the importers
    // draw from in blocks), so the next game saved gets a number above them all.
    ASSERT_TRUE(db().open(m_library.path())) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(R"(SELECT count(DISTINCT "GameID") FROM "Games")")->toInt(), Importers * Games);
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games" WHERE "GameID" > )"
                          R"((SELECT last_value FROM pg_sequences WHERE sequencename = 'Games_GameID_seq'))")
                  ->toInt(),
              0);
}

// A PDN file of `games` short games under many players, events and sites, each name met in
// several games.
QByteArray namedGames(int games, int offset)
{
    const char* const moves[] = {"1. 11-15 23-19 2. 8-11 22-17 1-0", "1. 9-14 22-17 2. 11-15 25-22 0-1",
                                 "1. 10-15 21-17 2. 11-16 17-13 1/2-1/2"};
    QByteArray pdn;
    for (int g = offset; g < offset + games; ++g)
        pdn += "[Event \"Open " + QByteArray::number(g % 97) + "\"]\n[Site \"Town " + QByteArray::number(g % 31) +
               "\"]\n[Black \"Player" + QByteArray::number(g % 151) + ", A.\"]\n[White \"Other" +
               QByteArray::number(g % 89) + "\"]\n\n" + moves[g % 3] + "\n\n";
    return pdn;
}

// The rows of table that share their name with another row ("Players" by last and first names).
int repeatedNames(Database& db, const char* table)
{
    const QString name = QLatin1String(table) == QLatin1String("Players")
                             ? QStringLiteral(R"sql("Last Name" || ',' || COALESCE("First Name(s)", ''))sql")
                         : QLatin1String(table) == QLatin1String("Events") ? QStringLiteral(R"("Event Description")")
                                                                            : QStringLiteral(R"("Site Description")");
    return db.scalar(QStringLiteral("SELECT count(*) - count(DISTINCT %1) FROM %2").arg(name, quotedName(QLatin1String(table))))
        .value_or(-1)
        .toInt();
}

struct Importers {
    const char* name;
    int libraryImports; // import-library runs of the one source library, at once
    bool pdnImport;     // and an import-pdn of a file of the same names beside them
};

class CliServerImporters : public CliServer, public testing::WithParamInterface<Importers> {};

// Importers at once into one empty server library leave each name of their sources exactly
// once: every player, event and site is found or added under the lock all importers' additions
// take, whichever path adds it.
TEST_P(CliServerImporters, LeaveEachNameOnce)
{
    TempLibrary source(Database::Engine::SQLite);
    ASSERT_TRUE(source.ok()) << source.problem().toStdString();
    source.db().close();
    const QString file = m_library.writeFile("named.pdn", namedGames(600, 0));
    const QString more = m_library.writeFile("more.pdn", namedGames(300, 7));
    ASSERT_EQ(runCli({"import-pdn", source.path(), file}).code, 0);
    db().close();

    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < GetParam().libraryImports; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral(CB_CLI), {"import-library", m_library.path(), source.path()});
    }
    if (GetParam().pdnImport) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral(CB_CLI), {"import-pdn", m_library.path(), more});
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(runs[i]->waitForFinished(240000)) << "importer " << i;
        EXPECT_EQ(runs[i]->exitCode(), 0) << "importer " << i << ": " << runs[i]->readAllStandardError().toStdString();
    }

    ASSERT_TRUE(db().open(m_library.path())) << db().lastError().toStdString();
    for (const char* table : {"Players", "Events", "Sites"}) EXPECT_EQ(repeatedNames(db(), table), 0) << table;
    // 151 + 89 players and the not-specified one, 97 events and the not-specified one, 31 sites.
    EXPECT_EQ(count(db(), "Players"), 241);
    EXPECT_EQ(count(db(), "Events"), 98);
    EXPECT_EQ(count(db(), "Sites"), 31);
    EXPECT_EQ(count(db(), "Games"), 600 * GetParam().libraryImports + (GetParam().pdnImport ? 300 : 0));
    const CliRun check = runCli({"check", m_library.path()});
    EXPECT_EQ(check.out, "Library is sound.\n") << check.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, CliServerImporters,
                         testing::Values(Importers{"twoLibraryImports", 2, false}, Importers{"fourLibraryImports", 4, false},
                                         Importers{"aPdnImportBesideALibraryImport", 1, true},
                                         Importers{"aPdnImportBesideTwoLibraryImports", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
