#include "database.h"
#include "libraryfile.h"
#include "librarytest.h"
#include "transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace cb {
namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file that must not open as a library, how it is made, and what the message names.
struct BadFile {
    const char* name;
    std::function<void(const QString& path)> make; // nothing: the path does not exist
    const char* messagePart;
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An SQLite file holding the named tables and nothing else.
void makeSqlite(const QString& path, const QStringList& tables)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& t : tables)
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE %1 (x)").arg(quotedName(t))));
        db.close();
    }
    QSqlDatabase::removeDatabase("maker");
}

QStringList tablesWithout(const QString& missing)
{
    QStringList tables = libraryTables();
    tables.removeAll(missing);
    return tables;
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(BadFileTest, FailsWithAClearMessageAndLeavesTheFileAlone)
{
    const BadFile& c = GetParam();
    const QString path = m_dir.filePath("library.db");
    if (c.make) c.make(path);
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = bytesOf(path);
    const QDateTime modified = QFileInfo(path).lastModified();

    Database db;
    EXPECT_FALSE(db.open(path));
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.path().isEmpty());
    EXPECT_NE(db.lastError().indexOf(c.messagePart), -1) << db.lastError().toStdString();

    EXPECT_EQ(QFileInfo::exists(path), existed);
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    // No journal or other side file appeared next to it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), existed ? 1 : 0);
}

const BadFile badFiles[] = {
    {"Missing", nullptr, "does not exist"},
    {"EmptyFile", [](const QString& p) { writeFile(p, ""); }, "not a database file"},
    {"TextFile", [](const QString& p) { writeFile(p, "[Settings]\nLeft=0\n"); }, "not a database file"},
    {"DamagedHeader",
     [](const QString& p) { writeFile(p, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'x')); },
     "cannot be read"},
    {"SqliteWithOtherTables", [](const QString& p) { makeSqlite(p, {"Accounts"}); },
     "has no table \"Games\""},
    {"SqliteWithoutPositions", [](const QString& p) { makeSqlite(p, tablesWithout("Positions")); },
     "has no table \"Positions\""},
    {"Folder", [](const QString& p) { QDir().mkpath(p); }, "is a folder"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadFileTest, ::testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

using DatabaseTest = test::LibraryTest;

TEST_F(DatabaseTest, BoundTextsRoundTripUnchanged)
{
    const QString awkward = "O'Neill's \"Cup\"; DROP TABLE Games; --";
    const std::optional<qint64> id = db().insert(
        R"(INSERT INTO "Events" ("Event Description", "Comments") VALUES (?, ?))", {awkward, QVariant()});
    ASSERT_TRUE(id) << db().lastError().toStdString();
    EXPECT_GT(*id, 1);

    std::optional<QSqlQuery> q =
        db().select(R"(SELECT "Event Description", "Comments" FROM "Events" WHERE "EventID" = ?)", {*id});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), awkward);
    EXPECT_TRUE(q->value(1).isNull());
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games")").value_or(-1).toInt(), 0);
}

TEST_F(DatabaseTest, EngineErrorsCarryTheEngineText)
{
    EXPECT_FALSE(db().execute(R"(SELECT * FROM "No Such Table")"));
    EXPECT_NE(db().lastError().indexOf(onServer() ? "does not exist" : "no such table"), -1)
        << db().lastError().toStdString();

    EXPECT_FALSE(db().insert(R"(INSERT INTO "Players" ("Last Name") VALUES (?))", {QVariant()}));
    EXPECT_NE(db().lastError().indexOf(onServer() ? "not-null" : "NOT NULL"), -1) << db().lastError().toStdString();
    EXPECT_FALSE(db().scalar("SELEKT 1"));
}

TEST_F(DatabaseTest, PreparedStatementRunsAgainWithNewValues)
{
    std::optional<QSqlQuery> add = db().prepare(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))");
    ASSERT_TRUE(add);
    for (const char* site : {"Leeds", "Glasgow", "Dublin"}) ASSERT_TRUE(db().run(*add, {site}));
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites")").value_or(0).toInt(), 3);
}

TEST_F(DatabaseTest, TransactionGuardRollsBackUnlessCommitted)
{
    const QString add = R"(INSERT INTO "Sites" ("Site Description") VALUES (?))";
    {
        Transaction t(db());
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(db().insert(add, {"Forgotten"}));
    }
    {
        Transaction t(db());
        ASSERT_TRUE(db().insert(add, {"Kept"}));
        EXPECT_TRUE(t.commit());
    }
    {
        Transaction t(db());
        ASSERT_TRUE(db().insert(add, {"Undone"}));
        t.rollback();
        EXPECT_FALSE(t.commit());
    }
    std::optional<QSqlQuery> q = db().select(R"(SELECT "Site Description" FROM "Sites")");
    ASSERT_TRUE(q);
    QStringList sites;
    while (q->next()) sites << q->value(0).toString();
    EXPECT_EQ(sites, QStringList{"Kept"});
}

TEST_F(DatabaseTest, KeysAreNeverHandedOutTwice)
{
    const QString add = R"(INSERT INTO "Games" ("Source") VALUES (0))";
    const std::optional<qint64> first = db().insert(add);
    ASSERT_TRUE(first);
    ASSERT_TRUE(db().execute(R"(DELETE FROM "Games" WHERE "GameID" = ?)", {*first}));
    const std::optional<qint64> second = db().insert(add);
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first);
}

TEST_F(DatabaseTest, ReopeningClosesTheFormerLibrary)
{
    const QString other = m_library.file("other.db");
    ASSERT_FALSE(createLibrary(m_library.templatePath(), other));
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('First'))"));

    ASSERT_TRUE(db().open(other)) << db().lastError().toStdString();
    EXPECT_EQ(db().path(), other);
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 0);

    // A failed open leaves nothing open rather than the former library.
    EXPECT_FALSE(db().open(m_library.file("missing.db")));
    EXPECT_FALSE(db().isOpen());
    EXPECT_FALSE(db().execute("SELECT 1"));
    EXPECT_FALSE(QFileInfo::exists(m_library.file("missing.db")));
}

TEST_F(DatabaseTest, TwoHandlesOnOneFileSeeEachOthersCommits)
{
    Database second;
    ASSERT_TRUE(second.open(m_library.path()));
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Shared'))"));
    EXPECT_EQ(second.scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 1);
}

// A statement sent ahead to a server runs while the program goes on; whatever runs next on the
// connection waits for it and sees what it did, and a failure it came to is told by the commit,
// which does not end the transaction as if it had worked. A library file sends nothing ahead.
TEST_F(DatabaseTest, AStatementSentAheadIsWaitedForAndItsFailureFailsTheCommit)
{
    if (!m_library.onServer()) {
        EXPECT_FALSE(db().sendAhead(R"(DELETE FROM "Sites")"));
        return;
    }
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(db().sendAhead(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Ahead'))"));
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites" WHERE "Site Description" = 'Ahead')").value_or(-1).toInt(), 1);
    EXPECT_FALSE(db().awaitAhead());
    ASSERT_TRUE(db().commit());

    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Lost'))"));
    ASSERT_TRUE(db().sendAhead("SELECT 1 / 0"));
    EXPECT_FALSE(db().commit());
    EXPECT_TRUE(db().lastError().contains("division by zero")) << db().lastError().toStdString();
    db().rollback();
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites" WHERE "Site Description" = 'Lost')").value_or(-1).toInt(), 0);

    // The failure belonged to that transaction only.
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(db().sendAhead(R"(DELETE FROM "Sites" WHERE "Site Description" = 'Ahead')"));
    ASSERT_TRUE(db().commit()) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites" WHERE "Site Description" = 'Ahead')").value_or(-1).toInt(), 0);
}

// A disk that fills up during a commit: the engine ends the transaction itself, so the guard's
// rollback fails too; the message that comes back is the first one, which says what happened.
TEST_F(DatabaseTest, AFailedRollbackKeepsTheFirstFailure)
{
    CB_SQLITE_ONLY(m_library);
    {
        // The commit fails (the transaction is gone, as the engine ends it on a full disk) and
        // so does the guard's rollback after it: the commit's message stays.
        Transaction t(db());
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(QSqlQuery(db().connection()).exec("ROLLBACK"));
        EXPECT_FALSE(t.commit());
        EXPECT_TRUE(db().lastError().contains("cannot commit")) << db().lastError().toStdString();
    }
    {
        Transaction t(db());
        EXPECT_FALSE(db().execute(R"(INSERT INTO "No Such Table" VALUES (1))"));
        const QString first = db().lastError();
        ASSERT_TRUE(QSqlQuery(db().connection()).exec("ROLLBACK"));
        t.rollback();
        EXPECT_EQ(db().lastError(), first);
    }
    // Without an earlier failure a rollback's own failure is the message.
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(QSqlQuery(db().connection()).exec("ROLLBACK"));
    EXPECT_FALSE(db().rollback());
    EXPECT_TRUE(db().lastError().contains("cannot rollback")) << db().lastError().toStdString();
}

QStringList g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type >= QtWarningMsg) g_warnings << text;
}

// A program that only reads (the command-line tool's show and export) while another writes
// through the write-ahead log: it opens, reads what was committed and closes without a word,
// and without waiting to change the journal of a library it does not write.
TEST_F(DatabaseTest, AReaderLeavesTheJournalOfAnotherWriterAlone)
{
    CB_SQLITE_ONLY(m_library);
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Committed'))"));
    ASSERT_TRUE(db().enterBulkMode());
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Pending'))"));

    g_warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordWarning);
    const QDateTime start = QDateTime::currentDateTime();
    {
        Database reader;
        ASSERT_TRUE(reader.open(m_library.path())) << reader.lastError().toStdString();
        EXPECT_EQ(reader.scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 1);
        reader.close();
    }
    const qint64 waited = start.msecsTo(QDateTime::currentDateTime());
    qInstallMessageHandler(before);
    EXPECT_EQ(g_warnings, QStringList{});
    EXPECT_LT(waited, Database::BusyTimeoutMs) << "the reader waited for the writer";

    EXPECT_TRUE(db().commit());
    db().leaveBulkMode();
    EXPECT_FALSE(QFileInfo::exists(m_library.path() + "-wal"));
}

// A run of writes that ends while another program has the library open through the log (a
// games list that read meanwhile) cannot go back to the rollback journal: it ends without a
// word and without waiting, every row kept; the next program to open the library alone goes
// back to the journal.
TEST_F(DatabaseTest, ARunEndingBesideAReaderOfTheLogEndsQuietly)
{
    CB_SQLITE_ONLY(m_library);
    ASSERT_TRUE(db().enterBulkMode());
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('In the run'))"));
    auto reader = std::make_unique<Database>();
    ASSERT_TRUE(reader->open(m_library.path()));
    EXPECT_EQ(reader->scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 1);

    g_warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordWarning);
    const QDateTime start = QDateTime::currentDateTime();
    db().leaveBulkMode();
    const qint64 waited = start.msecsTo(QDateTime::currentDateTime());
    qInstallMessageHandler(before);
    EXPECT_EQ(g_warnings, QStringList{});
    EXPECT_LT(waited, Database::BusyTimeoutMs);
    EXPECT_FALSE(db().inBulkMode());
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").value_or("").toString(), "wal") << "the reader holds the log";

    reader.reset();
    db().close();
    ASSERT_TRUE(db().open(m_library.path()));
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").value_or("").toString(), "delete");
    EXPECT_FALSE(QFileInfo::exists(m_library.path() + "-wal"));
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites" WHERE "Site Description" = 'In the run')").value_or(-1).toInt(), 1);
}

// The engine's full disk is said so in words: a library that may not grow (its page count held
// where it is, as a full disk holds it) refuses the rows that need a new page.
TEST_F(DatabaseTest, AWriteThatFindsTheDiskFullSaysSo)
{
    CB_SQLITE_ONLY(m_library);
    const int pages = db().scalar("PRAGMA page_count").value_or(0).toInt();
    ASSERT_GT(pages, 0);
    ASSERT_TRUE(db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    bool refused = false;
    for (int i = 0; i < 1000 && !refused; ++i)
        refused = !db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))",
                               {QString::number(i) + QString(200, QChar(0x78))});
    ASSERT_TRUE(refused);
    EXPECT_EQ(db().lastError().toStdString(),
              "The disk is full: the library cannot grow (database or disk is full)");
}

// Two programs on one library: a writer that finds another one writing waits, and past its
// timeout is told in words that the library is busy; nothing of its own write is left.
TEST_F(DatabaseTest, AWriterPastTheBusyTimeoutIsToldTheLibraryIsBusy)
{
    CB_SQLITE_ONLY(m_library);
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('First writer'))"));

    Database second;
    ASSERT_TRUE(second.open(m_library.path()));
    second.setBusyTimeout(200);
    EXPECT_FALSE(second.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Second writer'))"));
    EXPECT_TRUE(second.lastError().startsWith("The library is busy: another program is writing to it."))
        << second.lastError().toStdString();
    EXPECT_TRUE(second.lastError().contains("database is locked")) << second.lastError().toStdString();
    // The reader sees what was committed, not the first writer's pending row.
    EXPECT_EQ(second.scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 0);

    ASSERT_TRUE(db().commit());
    EXPECT_TRUE(second.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Second writer'))"));
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Sites")").value_or(-1).toInt(), 2);
}

// A library that another program holds locked while it writes (its commit, or a write too
// large for its cache) cannot be opened meanwhile: the one that tries is told the library is
// busy, not that it cannot be read, and opens it once the writer is done.
TEST_F(DatabaseTest, OpeningALibraryAnotherProgramHoldsLockedSaysItIsBusy)
{
    CB_SQLITE_ONLY(m_library);
    ASSERT_TRUE(db().execute("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Writing'))"));

    Database second;
    EXPECT_FALSE(second.open(m_library.path()));
    EXPECT_TRUE(second.lastError().startsWith("The library is busy: another program is writing to it."))
        << second.lastError().toStdString();

    ASSERT_TRUE(db().execute("COMMIT"));
    ASSERT_TRUE(second.open(m_library.path())) << second.lastError().toStdString();
    EXPECT_EQ(second.scalar(R"(SELECT count(*) FROM "Sites" WHERE "Site Description" = 'Writing')").value_or(-1).toInt(),
              1);
}

using DatabaseDeathTest = DatabaseTest;

TEST_F(DatabaseDeathTest, AWriteCutShortByACrashIsRolledBackWhenTheLibraryOpens)
{
    CB_SQLITE_ONLY(m_library);
    const QString path = m_library.path();
    db().close();
    // Another process writes a transaction big enough to spill into the file and dies before
    // it commits, leaving its journal beside the library.
    EXPECT_EXIT(
        {
            Database crashing;
            if (!crashing.open(path)) std::_Exit(2);
            if (!crashing.execute("PRAGMA cache_size = 2") || !crashing.begin()) std::_Exit(3);
            for (int i = 0; i < 2000; ++i)
                if (!crashing.execute(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))",
                                      {QStringLiteral("Site %1 ").arg(i).repeated(20)}))
                    std::_Exit(4);
            std::_Exit(QFileInfo::exists(path + "-journal") ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_FALSE(checkLibrary(path)) << checkLibrary(path)->toStdString();
    ASSERT_TRUE(db().open(path)) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(R"(SELECT COUNT(*) FROM "Sites")")->toInt(), 0);
    EXPECT_EQ(db().scalar("PRAGMA integrity_check")->toString(), QString("ok"));
}

TEST(LibraryFile, NewLibraryNeverOverwritesAFile)
{
    test::TempLibrary lib;
    ASSERT_TRUE(lib.ok()) << lib.problem().toStdString();
    const QString existing = lib.file("mine.db");
    writeFile(existing, "precious");

    const std::optional<QString> problem = createLibrary(lib.templatePath(), existing);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->indexOf("exists already"), -1);
    EXPECT_EQ(bytesOf(existing), "precious");

    // Nor does it copy something that is not a library.
    const std::optional<QString> fromBad = createLibrary(existing, lib.file("new.db"));
    ASSERT_TRUE(fromBad);
    EXPECT_FALSE(QFileInfo::exists(lib.file("new.db")));

    ASSERT_FALSE(createLibrary(lib.templatePath(), lib.file("new.db")));
    EXPECT_FALSE(checkLibrary(lib.file("new.db")));
}

TEST(LibraryFile, ANameTooLongForItsJournalIsRefused)
{
    test::TempLibrary lib;
    ASSERT_TRUE(lib.ok());
    const QString longest = lib.file(QString(MaxLibraryNameBytes - 3, 'a') + ".db");
    const QString tooLong = lib.file(QString(MaxLibraryNameBytes - 2, 'a') + ".db");
    const std::optional<QString> refused = createLibrary(lib.templatePath(), tooLong);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("248 bytes long")) << refused->toStdString();
    EXPECT_FALSE(QFileInfo::exists(tooLong));

    ASSERT_FALSE(createLibrary(lib.templatePath(), longest));
    Database db;
    ASSERT_TRUE(db.open(longest)) << db.lastError().toStdString();
    EXPECT_TRUE(db.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('x'))"))
        << db.lastError().toStdString();
    db.close();

    // A file made by other means with such a name is refused when it is opened.
    ASSERT_TRUE(QFile::copy(longest, tooLong));
    EXPECT_FALSE(db.open(tooLong));
    EXPECT_TRUE(db.lastError().contains("journal")) << db.lastError().toStdString();
}

TEST(LibraryFile, PathsWithUriCharactersOpen)
{
    test::TempLibrary lib;
    ASSERT_TRUE(lib.ok());
    const QString odd = lib.file("a b#c?d%20e'f.db");
    ASSERT_FALSE(createLibrary(lib.templatePath(), odd));
    Database db;
    ASSERT_TRUE(db.open(odd)) << db.lastError().toStdString();
    EXPECT_TRUE(db.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES ('x'))"));
    db.close();
    EXPECT_EQ(QDir(lib.home()).entryList({"a b*"}, QDir::Files), QStringList{"a b#c?d%20e'f.db"});
}

} // namespace
} // namespace cb
