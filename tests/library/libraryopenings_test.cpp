// The openings of a library's games: written as games are saved (one at a time and in a run of
// saves, whose server path gathers its rows), gained by a library made before the named
// openings when it is opened (the schema) and brought up to date (the games), and read by the
// games lists (the table's column, the sort, the quick search and the filter).
#include "libraryopenings.h"

#include "database.h"
#include "gamesfilter.h"
#include "gamesquery.h"
#include "gamessort.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "openingnames.h"
#include "savebatch.h"
#include "serverlibrary.h"
#include "sqlscript.h"
#include "storagetestsupport.h"
#include "transaction.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace cb::test {
namespace {

int openingId(const char* name)
{
    for (const NamedOpening& o : OpeningNames::standard().all())
        if (o.name == QLatin1String(name)) return o.id;
    ADD_FAILURE() << "no opening " << name;
    return -1;
}

// The games of the held-out lines: their openings by other orders of moves than the data
// file's, and one with none.
struct Line {
    const char* moves;
    const char* opening; // nullptr: none
};
const Line Lines[] = {
    {"11-15 23-19 8-11 22-17 4-8 17-13", "Old Fourteenth"},
    {"11-15 22-18 15x22 25x18 8-11", "Single Corner"},
    {"12-16 21-17 16-19", nullptr},
    {"11-15 23-18 8-11 26-23 ( 27-23 ) 9-14", "Crescent Cross"},
};

std::string expectedOpenings()
{
    std::string out;
    for (const Line& l : Lines) out += std::to_string(l.opening ? openingId(l.opening) : 0) + ";";
    return out;
}

std::string storedOpenings(Database& db)
{
    std::string out;
    std::optional<QSqlQuery> q =
        db.select(QStringLiteral(R"(SELECT "Opening" FROM "Games" ORDER BY "GameID")"));
    if (!q) return "<error: " + db.lastError().toStdString() + ">";
    while (q->next()) out += (q->value(0).isNull() ? std::string("null") : q->value(0).toString().toStdString()) + ";";
    return out;
}

class LibraryOpeningsTest : public LibraryTest {
protected:
    GameDocument& line(const Line& l)
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(GameStorage(db()).notSpecifiedPlayer().value_or(0));
        EXPECT_TRUE(play(doc, l.moves)) << l.moves;
        return doc;
    }
    Documents docs{false};
};

TEST_F(LibraryOpeningsTest, ASavedGameGetsItsOpening)
{
    GameStorage storage(db());
    for (const Line& l : Lines) ASSERT_FALSE(storage.save(line(l), docs.prompter, docs.flags));
    EXPECT_EQ(storedOpenings(db()), expectedOpenings());
}

TEST_F(LibraryOpeningsTest, ARunOfSavesGivesEachGameItsOpening)
{
    // Every few games ahead of the flush, so that a server's gathered rows go in both ways.
    SaveBatch::setWriteAheadGames(2);
    SaveBatch batch(db(), 3);
    ASSERT_FALSE(batch.begin());
    for (const Line& l : Lines) ASSERT_FALSE(batch.save(line(l)));
    ASSERT_FALSE(batch.finish());
    SaveBatch::setWriteAheadGames(0);
    EXPECT_EQ(storedOpenings(db()), expectedOpenings());
}

TEST_F(LibraryOpeningsTest, GamesWithoutAnOpeningGetTheirsAndTheNamesTheLibraryLacks)
{
    // Games saved as a program without opening names saves them: the opening Null. One of them
    // holds a record that cannot be played. (Without their index entries.)
    m_checkAtEnd = false;
    for (const Line& l : Lines) {
        std::string record;
        ASSERT_FALSE(line(l).recordText(record));
        ASSERT_TRUE(db().insert(QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
                                {QByteArray::fromStdString(record)}));
    }
    ASSERT_TRUE(db().insert(QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
                            {QByteArray("\xca\x05\xca\x05\x02", 5)}));
    ASSERT_TRUE(db().execute(QStringLiteral(R"(DELETE FROM "Openings" WHERE "OpeningID" IN (1, 48))")));
    LibraryOpenings openings(db());
    EXPECT_EQ(openings.gamesToWorkOut(), 5);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    ASSERT_FALSE(openings.bringUpToDate([&](std::int64_t done, std::int64_t total) {
        progress.emplace_back(done, total);
        return true;
    }));
    EXPECT_EQ(storedOpenings(db()), expectedOpenings() + "0;");
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 5}}));
    EXPECT_EQ(openings.gamesToWorkOut(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "Openings")"))->toInt(), 78);
    EXPECT_EQ(db().scalar(QStringLiteral(R"(SELECT "o" FROM "qryGamesList" ORDER BY "GameID" LIMIT 1)"))->toString(),
              QStringLiteral("Old Fourteenth"));
    // Nothing more to do the second time.
    progress.clear();
    ASSERT_FALSE(openings.bringUpToDate([&](std::int64_t done, std::int64_t total) {
        progress.emplace_back(done, total);
        return true;
    }));
    EXPECT_TRUE(progress.empty());
}

TEST_F(LibraryOpeningsTest, AStopBetweenBatchesKeepsWhatIsDone)
{
    {
        Transaction transaction(db());
        for (int i = 0; i < LibraryOpenings::BatchGames + 5; ++i)
            ASSERT_TRUE(db().insert(
                QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
                {QByteArray(1, '\0')}));
        ASSERT_TRUE(transaction.commit());
    }
    LibraryOpenings openings(db());
    int calls = 0;
    ASSERT_FALSE(openings.workOut([&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(done, LibraryOpenings::BatchGames);
        EXPECT_EQ(total, LibraryOpenings::BatchGames + 5);
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(openings.gamesToWorkOut(), 5);
    ASSERT_FALSE(openings.workOut());
    EXPECT_EQ(openings.gamesToWorkOut(), 0);
}

// ---- A library made before the named openings --------------------------------------------------

// Runs work on a connection of its own to the library at path or address (as another program
// would); the engine's message when it cannot.
std::optional<QString> onOwnConnection(bool server, const QString& library,
                                       const std::function<std::optional<QString>(QSqlDatabase&)>& work)
{
    if (server) return withServerConnection(library, work);
    std::optional<QString> problem;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(library);
        problem = other.open() ? work(other) : other.lastError().text();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return problem;
}

// Makes a library of schema version 1 (tests/library/schema-version1.sql) beside the test's
// own, with the given games as such a program saved them; its path or address.
std::optional<QString> firstVersionLibrary(TempLibrary& library, const std::vector<QByteArray>& records)
{
    QFile file(QStringLiteral(CB_SOURCE_DIR "/tests/library/schema-version1.sql"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QString script = QString::fromUtf8(file.readAll());
    const SchemaDialect dialect = library.onServer() ? postgresqlDialect() : sqliteDialect();
    script.replace(QStringLiteral("@KEY@"), dialect.counterKey);
    script.replace(QStringLiteral("@BYTES@"), dialect.byteString);
    script.replace(QStringLiteral("@KEYORDERED@"), dialect.keyOrdered);
    const auto fill = [&](QSqlDatabase& db) -> std::optional<QString> {
        QSqlQuery query(db);
        for (const QString& statement : sqlStatements(script))
            if (!query.exec(statement)) return query.lastError().text();
        for (const QByteArray& record : records) {
            query.prepare(QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source", "Result") )"
                                         R"(VALUES (?, 0, 2))"));
            query.addBindValue(record);
            if (!query.exec()) return query.lastError().text();
        }
        if (!db.driverName().contains(QLatin1String("PSQL")) && !query.exec(QStringLiteral("PRAGMA user_version = 1")))
            return query.lastError().text();
        return std::nullopt;
    };
    const std::optional<QString> made = library.onServer()
                                            ? library.makeServerDatabase()
                                            : std::optional<QString>(library.file(QStringLiteral("first-version.db")));
    if (!made || onOwnConnection(library.onServer(), *made, fill)) return std::nullopt;
    return made;
}

QStringList columnsOf(Database& db, const QString& relation)
{
    QStringList names;
    std::optional<QSqlQuery> q = db.select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName(relation)));
    if (!q) return {};
    for (int i = 0; i < q->record().count(); ++i) names << q->record().fieldName(i);
    return names;
}

TEST_F(LibraryOpeningsTest, AFirstVersionLibraryGainsTheOpeningsWhenItIsOpened)
{
    std::vector<QByteArray> records;
    for (const Line& l : Lines) {
        std::string record;
        ASSERT_FALSE(line(l).recordText(record));
        records.push_back(QByteArray::fromStdString(record));
    }
    const std::optional<QString> old = firstVersionLibrary(m_library, records);
    ASSERT_TRUE(old);
    Database db;
    // Opened for reading only, it is left as it is.
    ASSERT_TRUE(db.open(*old, Database::Access::ReadOnly)) << db.lastError().toStdString();
    EXPECT_FALSE(columnsOf(db, QStringLiteral("Games")).contains(QStringLiteral("Opening")));
    EXPECT_FALSE(db.execute(QStringLiteral(R"(DELETE FROM "Games")")));
    db.close();
    ASSERT_TRUE(db.open(*old)) << db.lastError().toStdString();
    EXPECT_EQ(columnsOf(db, QStringLiteral("Games")).last(), QStringLiteral("Opening"));
    EXPECT_EQ(columnsOf(db, QStringLiteral("Openings")), (QStringList{"OpeningID", "Opening Name"}));
    EXPECT_TRUE(columnsOf(db, QStringLiteral("qryGamesList")).contains(QStringLiteral("o")));
    if (!db.onServer()) {
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version"))->toInt(), SchemaVersion);
    }
    // Its games wait for their openings; the names are not there yet either.
    EXPECT_EQ(storedOpenings(db), "null;null;null;null;");
    EXPECT_EQ(db.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "Openings")"))->toInt(), 0);
    ASSERT_FALSE(LibraryOpenings(db).bringUpToDate());
    EXPECT_EQ(storedOpenings(db), expectedOpenings());
    GamesQuery query(db);
    const std::optional<std::vector<qint64>> ids = query.gameIds(QString(), orderByClause(QString()));
    ASSERT_TRUE(ids);
    const auto rows = query.gameRows(*ids);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value(ids->front()).columns.last(), QStringLiteral("Old Fourteenth"));

    // Opening it again changes nothing; a game a program of the first version saves meanwhile
    // (the opening left out) gets its opening the next time.
    db.close();
    ASSERT_TRUE(db.open(*old));
    ASSERT_TRUE(db.insert(QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
                          {records.front()}));
    EXPECT_EQ(LibraryOpenings(db).gamesToWorkOut(), 1);
    ASSERT_FALSE(LibraryOpenings(db).bringUpToDate());
    EXPECT_EQ(storedOpenings(db), expectedOpenings() + std::to_string(openingId("Old Fourteenth")) + ";");
}

TEST_F(LibraryOpeningsTest, AFirstVersionLibraryThatCannotBeChangedIsNotOpened)
{
    // Another program writes the library all through the busy timeout: the schema cannot be
    // brought up to date, so the library does not open, and it stays as it was.
    CB_SQLITE_ONLY(m_library);
    const std::optional<QString> old = firstVersionLibrary(m_library, {QByteArray(1, '\0')});
    ASSERT_TRUE(old);
    QFile before(*old);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(*old);
        ASSERT_TRUE(writer.open());
        QSqlQuery hold(writer);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        Database db;
        EXPECT_FALSE(db.open(*old));
        EXPECT_TRUE(db.lastError().startsWith(QStringLiteral("The library ")));
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("was made by an earlier version of Crownbook")))
            << db.lastError().toStdString();
        EXPECT_FALSE(db.isOpen());
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        writer.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    QFile after(*old);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // Once nothing holds it, it opens and is brought up to date.
    Database db;
    ASSERT_TRUE(db.open(*old)) << db.lastError().toStdString();
    EXPECT_EQ(columnsOf(db, QStringLiteral("Games")).last(), QStringLiteral("Opening"));
}

TEST_F(LibraryOpeningsTest, AFirstVersionLibraryWithoutItsGamesListQueryOpensAndGainsIt)
{
    // A stored query gone missing is a fault the check reports and a compaction mends; it must
    // not keep the library from opening.
    const std::optional<QString> old = firstVersionLibrary(m_library, {QByteArray(1, '\0')});
    ASSERT_TRUE(old);
    const auto drop = [](QSqlDatabase& db) -> std::optional<QString> {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral(R"(DROP VIEW "qryGamesList")"))) return query.lastError().text();
        return std::nullopt;
    };
    const std::optional<QString> problem = onOwnConnection(onServer(), *old, drop);
    ASSERT_FALSE(problem) << problem->toStdString();
    Database db;
    ASSERT_TRUE(db.open(*old)) << db.lastError().toStdString();
    EXPECT_EQ(columnsOf(db, QStringLiteral("Games")).last(), QStringLiteral("Opening"));
    EXPECT_TRUE(columnsOf(db, QStringLiteral("qryGamesList")).contains(QStringLiteral("o")));
}

TEST_F(LibraryOpeningsTest, TwoProgramsOpeningAFirstVersionLibraryAtOnceBothOpenIt)
{
    // Another program has begun the same upgrade (it holds the library's write lock, or on a
    // server the table's lock, and has added the column) when this one finds the column
    // missing; this one waits for it, and then has nothing left to do.
    const std::optional<QString> old = firstVersionLibrary(m_library, {QByteArray(1, '\0')});
    ASSERT_TRUE(old);
    bool opened = false;
    QString error;
    const auto race = [&](QSqlDatabase& other) -> std::optional<QString> {
        QSqlQuery query(other);
        if (!query.exec(onServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")) ||
            !query.exec(QStringLiteral(R"(ALTER TABLE "Games" ADD COLUMN "Opening" INTEGER)")))
            return query.lastError().text();
        std::thread opening([&] {
            Database db;
            opened = db.open(*old);
            error = db.lastError();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool committed = query.exec(QStringLiteral("COMMIT"));
        opening.join();
        if (!committed) return query.lastError().text();
        return std::nullopt;
    };
    const std::optional<QString> problem = onOwnConnection(onServer(), *old, race);
    ASSERT_FALSE(problem) << problem->toStdString();
    EXPECT_TRUE(opened) << error.toStdString();
}

// ---- The games lists ----------------------------------------------------------------------------

class OpeningsInGamesLists : public LibraryOpeningsTest {
protected:
    void SetUp() override
    {
        LibraryOpeningsTest::SetUp();
        if (IsSkipped()) return;
        GameStorage storage(db());
        for (const Line& l : Lines) ASSERT_FALSE(storage.save(line(l), docs.prompter, docs.flags));
        const std::optional<std::vector<qint64>> ids = query.gameIds(QString(), orderByClause(QString()));
        ASSERT_TRUE(ids);
        games = *ids; // Old Fourteenth, Single Corner, none, Crescent Cross
    }
    std::vector<qint64> listed(const QString& where, const QString& orderBy, const QVariantList& values = {})
    {
        return query.gameIds(where, orderBy, values).value_or(std::vector<qint64>{});
    }
    GamesQuery query{db()};
    std::vector<qint64> games;
};

TEST_F(OpeningsInGamesLists, TheTableShowsTheOpeningAndSortsByIt)
{
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(GamesQuery::tableColumns().last(), QStringLiteral("Opening"));
    const auto rows = query.gameRows(games);
    ASSERT_TRUE(rows);
    QStringList shown;
    for (const qint64 id : games) shown << rows->value(id).columns.last();
    EXPECT_EQ(shown, (QStringList{"Old Fourteenth", "Single Corner", "", "Crescent Cross"}));
    // By name, the game without one first; and the other way round.
    EXPECT_EQ(listed(QString(), orderByClause(QStringLiteral("Opening - Ascending,"))),
              (std::vector<qint64>{games[2], games[3], games[0], games[1]}));
    EXPECT_EQ(listed(QString(), orderByClause(QStringLiteral("Opening - Descending,Game # - Ascending,"))),
              (std::vector<qint64>{games[1], games[0], games[3], games[2]}));
}

TEST_F(OpeningsInGamesLists, TheQuickSearchAndTheFilterFindTheOpening)
{
    const BoundClause search = quickSearchClause(QString(), QStringLiteral("fourTEENTH"));
    EXPECT_EQ(listed(search.text, orderByClause(QString()), search.values), (std::vector<qint64>{games[0]}));
    EXPECT_EQ(query.count(search.text, search.values), 1);
    const BoundClause corner = quickSearchClause(QString(), QStringLiteral("corner"));
    EXPECT_EQ(listed(corner.text, orderByClause(QString()), corner.values), (std::vector<qint64>{games[1]}));

    GamesFilter filter;
    filter.openings = {openingId("Crescent Cross"), openingId("Single Corner")};
    const QString where = filterWhereClause(std::nullopt, filter);
    EXPECT_EQ(listed(where, orderByClause(QString())), (std::vector<qint64>{games[1], games[3]}));
    EXPECT_EQ(query.count(where), 2);

    const auto choices = query.openingChoices();
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->size(), 78u);
    EXPECT_EQ(choices->front().text, QStringLiteral("27-20 Second Double Corner"));
    EXPECT_EQ(choices->at(1).text, QStringLiteral("Alma"));
}

} // namespace
} // namespace cb::test
