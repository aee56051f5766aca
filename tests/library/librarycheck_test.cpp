// The library check: a library that saves, deletes and re-saves left is sound; each way of
// damaging it is reported on lines of its own, and nothing else is.
#include "librarycheck.h"

#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "positionindex.h"
#include "readerthreads.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include <functional>
#include <limits>
#include <tuple>

namespace cb::test {
namespace {

class LibraryCheckTest : public LibraryTest {
protected:
    // Stores `count` random games with variations, and returns their numbers.
    std::vector<qint64> storeGames(int count)
    {
        GameStorage storage(db());
        std::vector<qint64> ids;
        for (int g = 0; g < count; ++g) {
            GameDocument& doc = m_docs.make();
            doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
            addRandomGame(doc, 100 + g, 40, 2);
            EXPECT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
            ids.push_back(doc.gameNumber());
        }
        return ids;
    }

    void TearDown() override
    {
        LibraryCheck::setParallel(LibraryCheck::Parallel::Auto);
        ReaderThreads::setThreads(0);
        LibraryTest::TearDown();
    }

    // The check's lines and figures; on a library file the check on reader threads (three of
    // them, and one) gives the same lines in the same order and the same figures as the check on
    // one connection.
    std::vector<std::string> check(LibraryCheckReport& report)
    {
        const auto run = [&](LibraryCheck::Parallel parallel, LibraryCheckReport& figures) {
            LibraryCheck::setParallel(parallel, 64);
            std::vector<std::string> lines;
            const std::optional<QString> error = LibraryCheck(db()).run(
                [&](const QString& line) { lines.push_back(line.toStdString()); }, figures);
            EXPECT_FALSE(error) << error->toStdString();
            return lines;
        };
        const std::vector<std::string> lines = run(LibraryCheck::Parallel::Never, report);
        if (onServer()) return lines;
        for (unsigned threads : {3u, 1u}) {
            ReaderThreads::setThreads(threads);
            LibraryCheckReport parallel;
            EXPECT_EQ(run(LibraryCheck::Parallel::Always, parallel), lines) << threads << " threads";
            EXPECT_EQ(
                std::tie(parallel.problems, parallel.games, parallel.indexEntries, parallel.staleEntries),
                std::tie(report.problems, report.games, report.indexEntries, report.staleEntries))
                << threads << " threads";
        }
        return lines;
    }

    // Rewrites the "Games" bytes of the index row of codes.
    void setIndexBytes(const Codes& c, const QByteArray& bytes)
    {
        ASSERT_TRUE(db().execute(R"(UPDATE "Positions" SET "Games" = ? WHERE "Position1to4" = ? AND )"
                                 R"("Position5to8" = ? AND "Position9to12" = ?)",
                                 {bytes, c.c1, c.c2, c.c3}));
    }

    Documents m_docs{false};
};

TEST_F(LibraryCheckTest, SavedDeletedAndResavedGamesLeaveASoundLibrary)
{
    const std::vector<qint64> ids = storeGames(6);
    GameStorage storage(db());
    ASSERT_FALSE(storage.deleteGame(ids[1]));
    // Saving a stored game again gives it a new number; the old number's entries stay behind.
    GameDocument& doc = m_docs.make();
    ASSERT_FALSE(storage.load(doc, ids[2]));
    doc.setModified(true);
    ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));

    LibraryCheckReport report;
    EXPECT_EQ(check(report), std::vector<std::string>{});
    EXPECT_EQ(report.problems, 0);
    EXPECT_EQ(report.games, 5);
    EXPECT_EQ(report.staleEntries, static_cast<std::int64_t>(indexEntriesOf(db(), ids[1]).size() +
                                                             indexEntriesOf(db(), ids[2]).size()));
    EXPECT_GT(report.indexEntries, 0);
}

TEST_F(LibraryCheckTest, AnEmptyLibraryIsSound)
{
    LibraryCheckReport report;
    EXPECT_EQ(check(report), std::vector<std::string>{});
    EXPECT_EQ(report.games, 0);
}

// Game numbers far apart, beyond what an index entry can name or below 1: such games have no
// entries and are counted like any other, and reader threads that cut the numbers into parts
// are not asked for parts by the billion.
TEST_F(LibraryCheckTest, GamesNumberedFarApartAreCheckedLikeAnyOthers)
{
    if (onServer())
        GTEST_SKIP() << "a server's game numbers are 32-bit, and its check runs on one connection";
    const std::vector<qint64> ids = storeGames(3);
    for (const qint64 id : {qint64{1} << 40, std::numeric_limits<qint64>::max(), qint64{-5}})
        ASSERT_TRUE(db().execute(R"(INSERT INTO "Games" ("GameID", "Player1", "Player2", "Result", )"
                                 R"("Initial Position/Moves") SELECT ?, "Player1", "Player2", "Result", )"
                                 R"("Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)",
                                 {id, ids[0]}));

    LibraryCheckReport report;
    EXPECT_EQ(check(report), std::vector<std::string>{});
    EXPECT_EQ(report.problems, 0);
    EXPECT_EQ(report.games, 6);
    EXPECT_EQ(report.staleEntries, 0);
}

TEST_F(LibraryCheckTest, IndexDamageIsReportedEntryByEntry)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    const std::vector<qint64> ids = storeGames(3);
    const std::vector<IndexedEntry> entries = indexEntriesOf(db(), ids[0]);
    ASSERT_GT(entries.size(), 10u);

    // Entry a's occurrence is dropped from its row; entry b's is listed twice; entry c's word
    // is given another entry number.
    const IndexedEntry& a = entries[3];
    const IndexedEntry& b = entries[6];
    const IndexedEntry& c = entries[9];
    auto without = [&](QByteArray bytes, std::int64_t id, int entry) {
        const QByteArray word = PositionIndex::entry(id, entry);
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            if (bytes.mid(at, 4) == word) return bytes.remove(at, 4);
        return bytes;
    };
    setIndexBytes(a.codes, without(indexBytes(db(), a.codes), ids[0], a.entry));
    setIndexBytes(b.codes, indexBytes(db(), b.codes) + PositionIndex::entry(ids[0], b.entry));
    setIndexBytes(c.codes, without(indexBytes(db(), c.codes), ids[0], c.entry) + PositionIndex::entry(ids[0], 250));

    LibraryCheckReport report;
    std::vector<std::string> lines = check(report);
    std::sort(lines.begin(), lines.end());
    const std::string g = "Game #" + std::to_string(ids[0]) + ": ";
    auto codes = [](const Codes& k) { return std::to_string(k.c1) + " " + std::to_string(k.c2) + " " + std::to_string(k.c3); };
    std::vector<std::string> expected{
        g + "the position after entry " + std::to_string(a.entry) + " is not in the index.",
        g + "the position after entry " + std::to_string(c.entry) + " is not in the index.",
        g + "the index lists entry " + std::to_string(b.entry) + " more than once (position " + codes(b.codes) + ").",
        g + "the index lists entry 250 at a position the game does not reach there (position " + codes(c.codes) + ").",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(report.problems, 4);
}

TEST_F(LibraryCheckTest, GamesAndRowsThatCannotBeReadAreReported)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    const std::vector<qint64> ids = storeGames(3);
    // A record of half a move word and no count byte; its index entries are then not judged.
    ASSERT_TRUE(db().execute(R"(UPDATE "Games" SET "Initial Position/Moves" = ? WHERE "GameID" = ?)",
                             {QByteArray("\x01\x02\x03", 3), ids[1]}));
    // A player, an event and a result that do not exist.
    ASSERT_TRUE(db().execute(R"(UPDATE "Games" SET "Player2" = 9999, "Result" = 777, "Event" = 4242 WHERE "GameID" = ?)",
                             {ids[2]}));
    // An opening that its moves do not reach (Null, not worked out yet, would be none of the check's
    // business).
    ASSERT_TRUE(db().execute(R"(UPDATE "Games" SET "Opening" = 99 WHERE "GameID" = ?)", {ids[0]}));
    // An index row whose bytes are not whole entries.
    const IndexedEntry e = indexEntriesOf(db(), ids[0]).at(5);
    setIndexBytes(e.codes, indexBytes(db(), e.codes) + QByteArray("\x01\x02", 2));

    LibraryCheckReport report;
    const std::vector<std::string> lines = check(report);
    auto has = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(has("Game #" + std::to_string(ids[1]) + ": its moves cannot be read ("), 1);
    EXPECT_EQ(has("Game #" + std::to_string(ids[2]) + ": its White player (9999) does not exist."), 1);
    EXPECT_EQ(has("Game #" + std::to_string(ids[2]) + ": its result (777) does not exist."), 1);
    EXPECT_EQ(has("Game #" + std::to_string(ids[2]) + ": its event (4242) does not exist."), 1);
    EXPECT_EQ(has("Index row "), 1);
    EXPECT_EQ(has("Game #" + std::to_string(ids[0]) + ": its opening (99) is not the one its main line reaches ("), 1);
    EXPECT_EQ(report.problems, static_cast<std::int64_t>(lines.size()));
    EXPECT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
}

// Damage the engine's own check cannot see: the schema of the script (stored queries, indexes)
// changed, a move's comment or marker row twice, a reference name held by two rows. Each is
// reported on a line of its own.
struct SchemaDamage {
    const char* name;
    std::vector<const char*> statements;
    std::vector<std::string> reported;
};

class SchemaDamageTest : public LibraryCheckTest, public testing::WithParamInterface<SchemaDamage> {};

TEST_P(SchemaDamageTest, IsReportedAsAProblemOfItsOwn)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    GameDocument& doc = m_docs.make();
    GameStorage storage(db());
    doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
    addRandomGame(doc, 5, 20, 0);
    ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
    ASSERT_EQ(doc.gameNumber(), 1);
    ASSERT_TRUE(db().execute(R"(DELETE FROM "Move Comments")") && db().execute(R"(DELETE FROM "Move Qualities")"));
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (1, 1, 'first'), )"
                             R"((1, 2, 'second'))"));
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (1, 3, '!'))"));
    for (const char* statement : GetParam().statements)
        ASSERT_TRUE(db().execute(QString::fromUtf8(statement))) << statement << ": " << db().lastError().toStdString();
    LibraryCheckReport report;
    EXPECT_EQ(check(report), GetParam().reported);
    EXPECT_EQ(report.problems, static_cast<std::int64_t>(GetParam().reported.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SchemaDamageTest,
    testing::Values(
        SchemaDamage{"storedQueriesDropped",
                     {R"sql(DROP VIEW "qryGamesList")sql", R"sql(DROP VIEW "qryResultsScore")sql"},
                     {"Schema: the stored query \"qryGamesList\" is missing.",
                      "Schema: the stored query \"qryResultsScore\" is missing."}},
        SchemaDamage{"aStoredQueryOfAnotherShape",
                     {R"sql(DROP VIEW "qrySites")sql", R"sql(CREATE VIEW "qrySites" AS SELECT "SiteID" FROM "Sites")sql"},
                     {"Schema: the stored query \"qrySites\" differs from the program's: its columns are SiteID, not "
                      "Site, SiteID, Site Description."}},
        SchemaDamage{"uniqueIndexesDropped",
                     {R"sql(DROP INDEX "Move Comments Move")sql", R"sql(DROP INDEX "Markers Characters")sql"},
                     {"Schema: the index \"Markers Characters\" is missing.",
                      "Schema: the index \"Move Comments Move\" is missing."}},
        SchemaDamage{"anIndexNoLongerUnique",
                     {R"sql(DROP INDEX "Move Qualities Move")sql",
                      R"sql(CREATE INDEX "Move Qualities Move" ON "Move Qualities" ("GameID", "Number"))sql"},
                     {"Schema: the index \"Move Qualities Move\" differs from the program's: it is not unique."}},
        SchemaDamage{"aCommentRowTwice",
                     {R"sql(DROP INDEX "Move Comments Move")sql",
                      R"sql(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (1, 1, 'first'))sql"},
                     {"Schema: the index \"Move Comments Move\" is missing.",
                      "Game #1: entry 1 has 2 comment rows, where a move has one; the game's later comments are not "
                      "read."}},
        SchemaDamage{"aMarkerRowTwice",
                     {R"sql(DROP INDEX "Move Qualities Move")sql",
                      R"sql(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (1, 3, '?'))sql"},
                     {"Schema: the index \"Move Qualities Move\" is missing.",
                      "Game #1: entry 3 has 2 marker rows, where a move has one; the game's later markers are not "
                      "read."}},
        SchemaDamage{"referenceNamesTwice",
                     {R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Anderson', 'A.'))sql",
                      R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Anderson', 'A.'))sql",
                      R"sql(INSERT INTO "Players" ("Last Name") VALUES ('Brown'))sql",
                      R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Brown', ''))sql",
                      R"sql(INSERT INTO "Events" ("Event Description") VALUES ('Open'))sql",
                      R"sql(INSERT INTO "Events" ("Event Description") VALUES ('Open'))sql",
                      R"sql(INSERT INTO "Sites" ("Site Description") VALUES ('Leeds'))sql",
                      R"sql(INSERT INTO "Sites" ("Site Description") VALUES ('Leeds'))sql",
                      R"sql(INSERT INTO "Results" ("Result Description", "Category") VALUES ('1-0', 1))sql"},
                     {"Players: 2 rows hold the name \"Anderson,A.\" (keys 2, 3).",
                      "Players: 2 rows hold the name \"Brown\" (keys 4, 5).",
                      "Events: 2 rows hold the description \"Open\" (keys 2, 3).",
                      "Sites: 2 rows hold the description \"Leeds\" (keys 1, 2).",
                      "Results: 2 rows hold the description \"1-0\" (keys 2, 5)."}}),
    [](const testing::TestParamInfo<SchemaDamage>& info) { return std::string(info.param.name); });

// Damage only the engine's own checks see: the check on reader threads, whose quick check of the
// file leaves out the indexes' contents and the order of the index's rows, finds each and
// reports the engine's full check's lines, as the check on one connection does.
TEST_F(LibraryCheckTest, DamageToPagesAndIndexesGivesTheEnginesLines)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    if (onServer()) GTEST_SKIP() << "the engine's checks are those of a library file";
    storeGames(40);
    const QString path = m_library.path();
    const int pageSize = db().scalar("PRAGMA page_size")->toInt();
    std::vector<int> leaves;
    db().close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    // The leaf pages of the index (pages of kind 10 after the schema's) hold its rows.
    for (int page = 2; page * pageSize <= sound.size(); ++page)
        if (sound[(page - 1) * pageSize] == '\x0a') leaves.push_back(page);
    ASSERT_FALSE(leaves.empty());
    const qint64 leafAt = static_cast<qint64>(leaves.back() - 1) * pageSize;

    struct Damage {
        const char* what;
        std::function<void(QByteArray&)> make;
    };
    const Damage damages[] = {
        {"two rows of an index page swapped",
         [&](QByteArray& bytes) {
             // The cell pointers of the page's first and third rows change places.
             const QByteArray first = bytes.mid(leafAt + 8, 2);
             bytes.replace(leafAt + 8, 2, bytes.mid(leafAt + 12, 2));
             bytes.replace(leafAt + 12, 2, first);
         }},
        {"noise over the rows of an index page",
         [&](QByteArray& bytes) {
             const qint64 at = static_cast<qint64>(leaves.front() - 1) * pageSize;
             for (int i = pageSize / 2; i < pageSize; ++i) bytes[at + i] = static_cast<char>(i * 7);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        QByteArray damaged = sound;
        damage.make(damaged);
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(damaged), damaged.size());
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(db().open(path)) << db().lastError().toStdString();
        LibraryCheckReport report;
        const std::vector<std::string> lines = check(report);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_EQ(line.rfind("Integrity check: ", 0), 0u) << line;
        db().close();
    }
    // An index whose rows are another's: only the engine's check of the table's indexes tells.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(sound), sound.size());
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(db().open(path));
    const std::optional<qint64> smith =
        db().insert(R"(INSERT INTO "Players" ("Last Name") VALUES ('Smith'))");
    ASSERT_TRUE(smith);
    ASSERT_TRUE(db().execute(R"(UPDATE "Games" SET "Player1" = ?)", {*smith}));
    const int player1 =
        db().scalar(R"(SELECT "rootpage" FROM sqlite_schema WHERE "name" = 'Games Player1')")->toInt();
    const int player2 =
        db().scalar(R"(SELECT "rootpage" FROM sqlite_schema WHERE "name" = 'Games Player2')")->toInt();
    ASSERT_TRUE(db().execute("PRAGMA writable_schema = ON"));
    ASSERT_TRUE(
        db().execute(R"(UPDATE sqlite_schema SET "rootpage" = ? WHERE "name" = 'Games Player1')", {player2}));
    ASSERT_TRUE(
        db().execute(R"(UPDATE sqlite_schema SET "rootpage" = ? WHERE "name" = 'Games Player2')", {player1}));
    ASSERT_TRUE(db().execute("PRAGMA writable_schema = OFF"));
    db().close();
    ASSERT_TRUE(db().open(path));
    LibraryCheckReport report;
    const std::vector<std::string> lines = check(report);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("Integrity check: ", 0), 0u) << line;
}

} // namespace
} // namespace cb::test
