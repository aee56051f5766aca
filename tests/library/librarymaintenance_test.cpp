// Checking and compacting a library: what the compaction drops and keeps, the refusals that
// leave the library as it was, and compactions killed at every point, which leave either the
// old library or the new one, whole.
#include "librarymaintenance.h"

#include "fromtoposition.h"
#include "gamestorage.h"
#include "librarycontent.h"
#include "librarytest.h"
#include "positionindex.h"
#include "programfolder.h"
#include "storagetestsupport.h"
#include "transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cb::test {
namespace {

std::vector<std::string> copiesBeside(const QString& library)
{
    std::vector<std::string> present;
    for (const QString& copy : {compactionCopy(library), compactionSecondCopy(library)})
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            if (QFileInfo::exists(copy + suffix)) present.push_back((QFileInfo(copy).fileName() + suffix).toStdString());
    return present;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A compaction replaces the library's file: the cases run on SQLite files only.
class CompactionTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (!IsSkipped()) CB_SQLITE_ONLY(m_library);
    }

    // A library with games deleted and games saved again under a new number, so that the index
    // holds entries of games that are gone.
    void fillWithStaleEntries(int games)
    {
        const std::vector<std::int64_t> numbers = storeGames(db(), docs, games, 7);
        GameStorage storage(db());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (i % 3 == 0) {
                ASSERT_FALSE(storage.deleteGame(numbers[i]));
            } else if (i % 5 == 1) {
                GameDocument& doc = docs.make();
                ASSERT_FALSE(storage.load(doc, numbers[i]));
                ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
            }
        }
    }

    QString path() const { return m_library.path(); }

    Documents docs{false};
};

TEST_F(CompactionTest, DropsTheEntriesOfGamesGoneAndKeepsEveryOtherRow)
{
    fillWithStaleEntries(60);
    const std::vector<std::string> games = numberedGameContents(db());
    const std::vector<std::string> expected = positionRowsOf(db(), gameNumbers(db()));
    const int staleComments = count(db(), "Move Comments", R"("GameID" NOT IN (SELECT "GameID" FROM "Games"))");
    ASSERT_GT(staleComments, 0);
    ASSERT_LT(expected.size(), positionRows(db()).size());
    const qint64 before = QFileInfo(path()).size();

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or(report.reopenError.value_or("")).toStdString();
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(db().path(), path());
    EXPECT_EQ(numberedGameContents(db()), games);
    // The entries of the games still stored stay, in their order; no row is left empty.
    EXPECT_EQ(positionRows(db()), expected);
    EXPECT_EQ(count(db(), "Positions", R"(length("Games") = 0 OR "Games" IS NULL)"), 0);
    EXPECT_EQ(count(db(), "Move Comments", R"("GameID" NOT IN (SELECT "GameID" FROM "Games"))"), 0);
    EXPECT_EQ(count(db(), "Move Qualities", R"("GameID" NOT IN (SELECT "GameID" FROM "Games"))"), 0);
    EXPECT_GT(report.droppedEntries, 0);
    EXPECT_GT(report.droppedRows, 0);
    EXPECT_GE(report.droppedNotes, staleComments);
    EXPECT_EQ(report.sizeBefore, before);
    EXPECT_EQ(report.sizeAfter, QFileInfo(path()).size());
    EXPECT_LT(report.sizeAfter, report.sizeBefore);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
    EXPECT_FALSE(integrityProblems(db()));

    // Every game still loads, and the library takes new games after it.
    GameStorage storage(db());
    for (const std::int64_t id : gameNumbers(db())) {
        GameDocument& doc = docs.make();
        EXPECT_FALSE(storage.load(doc, id)) << "game " << id;
    }
    const std::int64_t highest = *gameNumbers(db()).rbegin();
    const std::vector<std::int64_t> added = storeGames(db(), docs, 1, 99);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_GT(added[0], highest);
}

// The From and To this position lists of every position of the index, as lines of text.
std::map<std::vector<int>, std::vector<std::string>> everyFromToList(Database& db)
{
    std::map<std::vector<int>, std::vector<std::string>> lists;
    std::vector<std::pair<std::vector<int>, QByteArray>> positions;
    {
        std::optional<QSqlQuery> q = db.select(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")");
        EXPECT_TRUE(q);
        while (q && q->next())
            positions.push_back({{q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()}, q->value(3).toByteArray()});
    }
    for (const auto& [codes, games] : positions) {
        std::vector<std::string>& lines = lists[codes];
        for (const FromToKind kind : {FromToKind::From, FromToKind::To}) {
            const std::optional<FromToList> list = fromToPosition(db, kind, 0, games);
            EXPECT_TRUE(list) << db.lastError().toStdString();
            if (!list) continue;
            for (const FromToLine& line : list->lines)
                lines.push_back(std::to_string(line.gameId) + "/" + std::to_string(line.entry) + " " +
                                line.text.toStdString());
            lines.push_back(list->summaryText().toStdString());
        }
    }
    return lists;
}

TEST_F(CompactionTest, EveryFromAndToThisPositionListStaysTheSame)
{
    fillWithStaleEntries(45);
    const auto before = everyFromToList(db());
    ASSERT_TRUE(compactLibrary(db()).ok());
    const auto after = everyFromToList(db());

    // The positions no stored game reaches any more had lists with no line; every other list
    // is the same line for line.
    ASSERT_LT(after.size(), before.size());
    for (const auto& [codes, lines] : before) {
        const auto kept = after.find(codes);
        if (kept == after.end()) {
            EXPECT_EQ(lines, (std::vector<std::string>{"", ""})) << codes[0] << " " << codes[1] << " " << codes[2];
        } else {
            EXPECT_EQ(kept->second, lines);
        }
    }
}

TEST_F(CompactionTest, ALibraryWithNothingToDropKeepsItsRowsExactly)
{
    storeGames(db(), docs, 20, 3);
    const std::vector<std::string> games = numberedGameContents(db());
    const std::vector<std::string> index = positionRows(db());

    bool told = false;
    const CompactionReport report = compactLibrary(db(), {}, [&](const QString&) { told = true; });

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_FALSE(told);
    EXPECT_EQ(report.droppedEntries + report.droppedRows + report.droppedNotes, 0);
    EXPECT_EQ(numberedGameContents(db()), games);
    EXPECT_EQ(positionRows(db()), index);
    EXPECT_LE(report.sizeAfter, report.sizeBefore);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
}

// A game number beyond the three bytes of an index entry names no entry: the entries of the
// game renumbered so are stale, and no memory is sized by the number.
class CompactionOfHugeGameNumbers : public CompactionTest,
                                    public testing::WithParamInterface<std::int64_t> {};

TEST_P(CompactionOfHugeGameNumbers, DropsTheEntriesTheGameNoLongerHas)
{
    const std::vector<std::int64_t> numbers = storeGames(db(), docs, 6, 11);
    const std::int64_t renumbered = GetParam();
    const std::vector<std::string> expected =
        positionRowsOf(db(), std::set<std::int64_t>(numbers.begin(), numbers.end() - 1));
    for (const char* table : {"Games", "Move Comments", "Move Qualities"})
        ASSERT_TRUE(
            db().execute(QStringLiteral(R"(UPDATE "%1" SET "GameID" = ? WHERE "GameID" = ?)").arg(table),
                         {QVariant::fromValue(renumbered), QVariant::fromValue(numbers.back())}));

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_GT(report.droppedEntries, 0);
    EXPECT_EQ(positionRows(db()), expected);
    EXPECT_EQ(count(db(), "Games", R"("GameID" = ?)", {QVariant::fromValue(renumbered)}), 1);
}

INSTANTIATE_TEST_SUITE_P(Numbers, CompactionOfHugeGameNumbers,
                         testing::Values(std::int64_t{9000000000000000000},
                                         std::int64_t{PositionIndex::MaxGameId} + 1));

TEST_F(CompactionTest, CopiesLeftByAnEarlierCrashAreRemoved)
{
    storeGames(db(), docs, 5, 11);
    const std::vector<std::string> games = numberedGameContents(db());
    writeFile(compactionCopy(path()), "half a copy");
    writeFile(compactionCopy(path()) + "-journal", "its journal");
    writeFile(compactionSecondCopy(path()), QByteArray(5000, 'x'));

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_EQ(numberedGameContents(db()), games);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
}

TEST_F(CompactionTest, ALibraryFailingTheIntegrityCheckIsLeftAsItWas)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    storeGames(db(), docs, 40, 5);
    const int pageSize = db().scalar("PRAGMA page_size").value_or(0).toInt();
    const int root = db().scalar(R"(SELECT rootpage FROM sqlite_master WHERE name = 'Games Date')").value_or(0).toInt();
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(root, 1);
    db().close();
    {
        // The index's page overwritten: the tables still read, the check finds the damage.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64{root - 1} * pageSize));
        file.write(QByteArray(pageSize, '\x5a'));
    }
    ASSERT_TRUE(db().open(path())) << db().lastError().toStdString();
    const QByteArray damaged = fileBytes(path());

    std::vector<CompactionStage> stages;
    std::vector<QString> told;
    const CompactionReport report = compactLibrary(
        db(), [&](CompactionStage s) { stages.push_back(s); }, [&](const QString& error) { told.push_back(error); });

    ASSERT_TRUE(report.error);
    EXPECT_EQ(told, std::vector<QString>{*report.error});
    EXPECT_TRUE(report.error->startsWith("The library failed its integrity check:")) << report.error->toStdString();
    EXPECT_TRUE(report.error->contains(QStringLiteral("Page %1").arg(root)) || report.error->contains("Games Date"))
        << report.error->toStdString();
    EXPECT_EQ(stages, std::vector<CompactionStage>{CompactionStage::Checking});
    EXPECT_FALSE(report.reopenError);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(fileBytes(path()), damaged);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
}

TEST_F(CompactionTest, ALogOfAnotherWriterBesideTheLibraryStopsTheReplacement)
{
    storeGames(db(), docs, 5, 13);
    const QByteArray before = fileBytes(path());
    const QString log = path() + "-wal";
    // The failure is told while the library is still closed, before it is opened again.
    std::vector<std::pair<QString, bool>> told;
    const CompactionReport report = compactLibrary(
        db(),
        [&](CompactionStage s) {
            if (s == CompactionStage::Copied) writeFile(log, {});
        },
        [&](const QString& error) { told.push_back({error, db().isOpen()}); });
    QFile::remove(log);

    ASSERT_TRUE(report.error);
    EXPECT_TRUE(report.error->contains("another program")) << report.error->toStdString();
    EXPECT_EQ(told, (std::vector<std::pair<QString, bool>>{{*report.error, false}}));
    EXPECT_FALSE(report.reopenError);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
}

TEST_F(CompactionTest, ALibraryReachedThroughALinkIsReplacedWhereItLies)
{
    storeGames(db(), docs, 8, 17);
    const std::vector<std::string> games = numberedGameContents(db());
    const QString link = m_library.file("linked.db");
    ASSERT_TRUE(QFile::link(path(), link));
    ASSERT_TRUE(db().open(link));

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_EQ(db().path(), link);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path());
    EXPECT_EQ(numberedGameContents(db()), games);
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
    EXPECT_EQ(copiesBeside(link), std::vector<std::string>{});
}

// Another connection's write (one that had the library open before the compaction began, so on
// the old file) at each point of the run: from the check to the rename the compaction holds the
// library's write lock, so the writer waits and, past its busy timeout, is told the library is
// busy; nothing it could store goes with the old file.
class CompactionBesideAWriter : public CompactionTest, public testing::WithParamInterface<CompactionStage> {};

TEST_P(CompactionBesideAWriter, HoldsTheWriterOffFromTheCheckToTheRename)
{
    fillWithStaleEntries(30);
    Database writer;
    ASSERT_TRUE(writer.open(path()));
    writer.setBusyTimeout(50);
    std::optional<QString> refused;
    const CompactionReport report = compactLibrary(db(), [&](CompactionStage s) {
        if (s != GetParam()) return;
        Transaction write(writer);
        if (!write.ok()) refused = writer.lastError();
    });
    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    ASSERT_TRUE(refused) << "the writer took the library's write lock";
    EXPECT_TRUE(refused->startsWith("The library is busy")) << refused->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stages, CompactionBesideAWriter,
                         testing::Values(CompactionStage::Checking, CompactionStage::Compacting,
                                         CompactionStage::Copied, CompactionStage::Synced,
                                         CompactionStage::Renamed),
                         [](const testing::TestParamInfo<CompactionStage>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });

TEST_F(CompactionTest, AProgramThatHadTheLibraryOpenWritesNothingToTheReplacedFile)
{
    storeGames(db(), docs, 6, 3);
    Database before;
    ASSERT_TRUE(before.open(path()));
    const CompactionReport report = compactLibrary(db());
    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    const std::vector<std::string> games = numberedGameContents(db());

    // Its save would go to the file that has lost its name: the engine refuses it, and the
    // message says why.
    GameDocument& doc = docs.make();
    GameStorage late(before);
    doc.setNotSpecifiedPlayer(*late.notSpecifiedPlayer());
    addRandomGame(doc, 99, 20, 1);
    const std::optional<SaveFailure> failure = late.save(doc, docs.prompter, docs.flags);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message.startsWith("The library was replaced by another program")) << failure->message.toStdString();
    EXPECT_EQ(numberedGameContents(db()), games);

    // Opened again, it writes to the library as it stands.
    ASSERT_TRUE(before.open(path()));
    GameStorage again(before);
    ASSERT_FALSE(again.save(doc, docs.prompter, docs.flags));
    EXPECT_EQ(count(db(), "Games"), static_cast<int>(games.size()) + 1);
}

// The compacted file has the library's access rights (and owner and group, which a test cannot
// change without the administrator's rights): a read-only library stays read-only, one the group
// may read stays so.
TEST_F(CompactionTest, TheLibraryKeepsItsAccessRights)
{
    fillWithStaleEntries(12);
    for (const mode_t mode : {0600, 0640, 0664, 0440, 0400}) {
        SCOPED_TRACE(mode);
        db().close();
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        ASSERT_TRUE(db().open(path()));
        const QByteArray before = fileBytes(path());
        const CompactionReport report = compactLibrary(db());
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, ::geteuid());
        if ((mode & 0200) == 0 && ::geteuid() != 0) {
            // The engine itself may not write a read-only file; nor may the compaction replace it.
            ASSERT_TRUE(report.error);
            EXPECT_TRUE(report.error->endsWith("cannot be written: the file is read-only.")) << report.error->toStdString();
            EXPECT_EQ(fileBytes(path()), before);
        } else {
            EXPECT_TRUE(report.ok()) << report.error.value_or("").toStdString();
        }
    }
    db().close();
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    ASSERT_TRUE(db().open(path()));
}

TEST_F(CompactionTest, TheTemplateIsNeverCompacted)
{
    // Reached through a hard link under another name, it is still the file new libraries are
    // made from.
    const QString link = m_library.file("renamed.db");
    ASSERT_EQ(::link(QFile::encodeName(m_library.templatePath()).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray before = fileBytes(m_library.templatePath());
    for (const QString& name : {m_library.templatePath(), link}) {
        SCOPED_TRACE(name.toStdString());
        Database opened;
        ASSERT_TRUE(opened.open(name));
        const CompactionReport report = compactLibrary(opened);
        EXPECT_EQ(report.error, templateRefusal());
        EXPECT_TRUE(opened.isOpen());
    }
    EXPECT_EQ(fileBytes(m_library.templatePath()), before);
}

// Compaction puts back what the schema script gives every library: dropped stored queries and
// indexes, one of another shape, and a move's comment row that repeats another exactly (which
// hid the game's later comments). Nothing of a table is changed.
TEST_F(CompactionTest, PutsBackTheSchemasIndexesAndStoredQueries)
{
    storeGames(db(), docs, 3, 21);
    ASSERT_TRUE(db().execute(R"(DELETE FROM "Move Comments" WHERE "GameID" = 1)"));
    ASSERT_TRUE(db().execute(R"sql(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (1, 1, 'first'), (1, 2, 'second'))sql"));
    const std::vector<std::string> tables = rows(db(), R"(SELECT * FROM "Games")");
    for (const char* statement :
         {R"(DROP VIEW "qryGamesList")", R"(DROP VIEW "qryPlayers")", R"(DROP INDEX "Games Date")",
          R"(DROP VIEW "qrySites")", R"(CREATE VIEW "qrySites" AS SELECT 1 AS "Site")", R"(DROP INDEX "Move Comments Move")",
          R"sql(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (1, 1, 'first'))sql"})
        ASSERT_TRUE(db().execute(statement)) << statement;
    {
        GameDocument& doc = docs.make();
        ASSERT_FALSE(GameStorage(db()).load(doc, 1));
        ASSERT_EQ(doc.moves().entry(2).comment, "") << "the repeated row hides the second comment";
    }

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_EQ(report.droppedRepeats, 1);
    EXPECT_EQ(report.restored, (QStringList{"index \"Games Date\"", "index \"Move Comments Move\"",
                                            "stored query \"qryGamesList\"", "stored query \"qryPlayers\"",
                                            "stored query \"qrySites\""}));
    EXPECT_EQ(report.unrestored, QStringList{});
    EXPECT_EQ(rows(db(), R"(SELECT * FROM "Games")"), tables);
    GameDocument& doc = docs.make();
    ASSERT_FALSE(GameStorage(db()).load(doc, 1));
    EXPECT_EQ(doc.moves().entry(1).comment, "first");
    EXPECT_EQ(doc.moves().entry(2).comment, "second");
    // The library check at the end finds the library sound.
}

TEST_F(CompactionTest, WhatOnlyAChangeOfTheRowsOrTablesWouldMendIsListedNotRestored)
{
    m_checkAtEnd = false; // its library stays damaged
    storeGames(db(), docs, 2, 23);
    for (const char* statement :
         {R"(DROP INDEX "Move Comments Move")",
          R"sql(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (1, 1, 'one'), (1, 1, 'another'))sql",
          R"(DROP INDEX "Games Site")", R"(ALTER TABLE "Sites" ADD COLUMN "Country" TEXT)"})
        ASSERT_TRUE(db().execute(statement)) << statement;

    const CompactionReport report = compactLibrary(db());

    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_EQ(report.restored, QStringList{"index \"Games Site\""});
    ASSERT_EQ(report.unrestored.size(), 2) << report.unrestored.join('\n').toStdString();
    EXPECT_TRUE(report.unrestored[0].startsWith("the index \"Move Comments Move\" is missing (UNIQUE constraint failed"))
        << report.unrestored[0].toStdString();
    EXPECT_EQ(report.unrestored[1], "the table \"Sites\" differs from the program's: its columns are SiteID, Site "
                                    "Description, Country, not SiteID, Site Description");
    EXPECT_EQ(count(db(), "Move Comments", R"("GameID" = 1 AND "Number" = 1)"), 2);
}

TEST_F(LibraryTest, ALibraryOnAServerIsLeftToTheServerToCompact)
{
    if (!onServer()) GTEST_SKIP() << "a server library's own behaviour";
    Documents docs{false};
    storeGames(db(), docs, 3, 5);
    const std::vector<std::string> before = numberedGameContents(db());
    const CompactionReport report = compactLibrary(db());
    ASSERT_TRUE(report.error);
    EXPECT_NE(report.error->indexOf("compacted by its server"), -1) << report.error->toStdString();
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(numberedGameContents(db()), before);
}

TEST(TemplateLibrary, TheProgramFoldersTemplateInAnyCaseIsTheTemplateAndCopiesAreNot)
{
    TempLibrary library;
    ASSERT_TRUE(library.ok());
    const QString home = library.home();
    EXPECT_TRUE(isTemplateLibrary(programFile("crownb2t.db")));
    EXPECT_TRUE(isTemplateLibrary(home + "/CROWNB2T.DB"));
    EXPECT_TRUE(isTemplateLibrary(home + "/CrownB2t.db"));
    EXPECT_TRUE(isTemplateLibrary(home + "/export/../crownb2t.db"));
    ASSERT_TRUE(QFile::link(programFile("crownb2t.db"), home + "/link.db"));
    EXPECT_TRUE(isTemplateLibrary(home + "/link.db"));
    // A hard link is the template by its inode alone, under any name and in any folder.
    QDir(home).mkdir("elsewhere");
    ASSERT_EQ(::link(QFile::encodeName(programFile("crownb2t.db")).constData(),
                     QFile::encodeName(home + "/elsewhere/mine.db").constData()),
              0);
    EXPECT_TRUE(isTemplateLibrary(home + "/elsewhere/mine.db"));
    ASSERT_TRUE(QFile::copy(programFile("crownb2t.db"), home + "/mytemplate.db"));
    EXPECT_FALSE(isTemplateLibrary(home + "/mytemplate.db"));
    EXPECT_FALSE(isTemplateLibrary(home + "/crownb2.db"));
    QDir(home).mkdir("sub");
    EXPECT_FALSE(isTemplateLibrary(home + "/sub/crownb2t.db"));
    EXPECT_FALSE(isTemplateLibrary(QString()));
}

// ---- Compactions killed in a child process --------------------------------------------------

class CompactionCrash : public CompactionTest {
protected:
    void SetUp() override
    {
        CompactionTest::SetUp();
        if (IsSkipped()) return;
        fillWithStaleEntries(150);
        m_games = numberedGameContents(db());
        m_oldIndex = positionRows(db());
        m_newIndex = positionRowsOf(db(), gameNumbers(db()));
        db().close();
        m_master = m_library.file("master.db");
        ASSERT_TRUE(QFile::copy(path(), m_master));
    }

    // Starts a compaction of the library in a child process of its own, which ends itself at
    // stage when one is given. The library must not be open here meanwhile.
    pid_t startChild(std::optional<CompactionStage> stage)
    {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        Database child;
        if (!child.open(path())) _exit(3);
        const CompactionReport report = compactLibrary(child, [&](CompactionStage s) {
            if (s == stage) _exit(0);
        });
        _exit(report.ok() ? 0 : 4);
    }

    static int waitFor(pid_t pid)
    {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }

    // The library opens with every game, and its index is the old one or the new one, whole.
    // Gives whether it was the new one.
    bool expectWholeLibrary(const std::string& when)
    {
        EXPECT_TRUE(db().open(path())) << when << ": " << db().lastError().toStdString();
        EXPECT_FALSE(integrityProblems(db())) << when;
        EXPECT_EQ(numberedGameContents(db()), m_games) << when;
        const std::vector<std::string> index = positionRows(db());
        const bool compacted = index == m_newIndex;
        EXPECT_TRUE(compacted || index == m_oldIndex) << when << ": the index is neither the old nor the new one";
        db().close();
        return compacted;
    }

    QString m_master;
    std::vector<std::string> m_games, m_oldIndex, m_newIndex;
};

class CompactionStopped : public CompactionCrash, public testing::WithParamInterface<CompactionStage> {};

TEST_P(CompactionStopped, LeavesAWholeLibraryThatTheNextCompactionFinishes)
{
    const int status = waitFor(startChild(GetParam()));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    const bool compacted = expectWholeLibrary("after the stop");
    EXPECT_EQ(compacted, GetParam() == CompactionStage::Renamed);
    if (GetParam() == CompactionStage::Copied || GetParam() == CompactionStage::Synced) {
        EXPECT_NE(copiesBeside(path()), std::vector<std::string>{});
    }

    ASSERT_TRUE(db().open(path()));
    const CompactionReport report = compactLibrary(db());
    EXPECT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    EXPECT_EQ(copiesBeside(path()), std::vector<std::string>{});
    db().close();
    EXPECT_TRUE(expectWholeLibrary("after the next compaction"));
}

INSTANTIATE_TEST_SUITE_P(Stages, CompactionStopped,
                         testing::Values(CompactionStage::Compacting, CompactionStage::Copied,
                                         CompactionStage::Synced, CompactionStage::Renamed),
                         [](const testing::TestParamInfo<CompactionStage>& info) {
                             switch (info.param) {
                             case CompactionStage::Checking:
                                 return "Checking";
                             case CompactionStage::Compacting:
                                 return "BeforeTheCopy";
                             case CompactionStage::Copied:
                                 return "BeforeTheIndexIsCleaned";
                             case CompactionStage::Synced:
                                 return "JustBeforeTheRename";
                             case CompactionStage::Renamed:
                                 return "JustAfterTheRename";
                             }
                             return "Unknown";
                         });

TEST_F(CompactionCrash, KilledAtAnyMomentLeavesTheOldLibraryOrTheNewOne)
{
    QElapsedTimer timer;
    timer.start();
    const int status = waitFor(startChild(std::nullopt));
    const qint64 fullRun = timer.nsecsElapsed() / 1000;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(expectWholeLibrary("after a whole compaction"));

    // Kills spread over the whole run and a little beyond it.
    constexpr int Kills = 24;
    int old = 0;
    int compacted = 0;
    for (int k = 0; k < Kills; ++k) {
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QFile::copy(m_master, path()));
        const pid_t pid = startChild(std::nullopt);
        usleep(static_cast<useconds_t>(fullRun * k * 5 / (Kills * 4)));
        kill(pid, SIGKILL);
        waitFor(pid);
        (expectWholeLibrary("killed after " + std::to_string(fullRun * k * 5 / (Kills * 4)) + " us") ? compacted
                                                                                                       : old)++;
    }
    std::printf("compaction of %lld us killed %d times: %d old libraries, %d new ones\n",
                static_cast<long long>(fullRun), Kills, old, compacted);
}

} // namespace
} // namespace cb::test
