// Saving runs of games in batches: the library a batch leaves equals the one single saves
// leave, and an engine error loses whole batches only, never a game without its index entries.
#include "savebatch.h"

#include "gamestorage.h"
#include "librarytest.h"
#include "positionindex.h"
#include "storagetestsupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace cb::test {
namespace {

QString journalMode(Database& db)
{
    return db.scalar("PRAGMA journal_mode").value_or(QVariant()).toString();
}

// The files a write-ahead log keeps beside the library while it is in use.
std::vector<std::string> logFilesBeside(const QString& library)
{
    std::vector<std::string> present;
    for (const char* suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(library + suffix)) present.push_back(suffix);
    return present;
}

// Every table a save writes, as comparable lines.
std::vector<std::string> savedTables(Database& db)
{
    std::vector<std::string> all;
    for (const char* sql : {R"(SELECT * FROM "Games" ORDER BY "GameID")",
                            R"(SELECT * FROM "Move Comments" ORDER BY "GameID", "Number")",
                            R"(SELECT * FROM "Move Qualities" ORDER BY "GameID", "Number")",
                            R"(SELECT * FROM "Positions" ORDER BY 1, 2, 3)"}) {
        all.push_back(sql);
        for (std::string& row : rows(db, sql)) all.push_back(std::move(row));
    }
    return all;
}

class SaveBatchTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_notSpecified = GameStorage(db()).notSpecifiedPlayer().value_or(0);
    }

    Documents docs{false};
    int m_notSpecified = 0; // the library's player "Not Specified", as the program's documents have it

    // Game `seed` of a run: random, with variations and annotations.
    GameDocument& game(int seed)
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(m_notSpecified);
        addRandomGame(doc, static_cast<std::uint64_t>(seed), 60 + seed % 30, 3);
        return doc;
    }

    // Checks that every game in "Games" has one index entry per entry up to 255.
    void expectCompleteIndex()
    {
        for (const std::string& line : rows(db(), R"(SELECT "GameID", "Initial Position/Moves" FROM "Games")")) {
            const std::int64_t id = std::stoll(line.substr(0, line.find('|')));
            const std::size_t recordHex = line.size() - line.find('|') - 1;
            const int moves = static_cast<int>((recordHex / 2 - 1) / 2); // standard starts: words and a count byte
            EXPECT_EQ(static_cast<int>(indexEntriesOf(db(), id).size()), std::min(moves, 255)) << "game " << id;
        }
    }
};

TEST_F(SaveBatchTest, ABatchLeavesTheLibraryThatSingleSavesLeave)
{
    // Every fifth game is saved twice, so its first number's rows are removed and its old index
    // entries stay.
    constexpr int Games = 23;
    std::vector<std::string> single;
    {
        TempLibrary other;
        ASSERT_TRUE(other.ok());
        GameStorage storage(other.db());
        for (int g = 0; g < Games; ++g) {
            GameDocument& doc = game(g);
            ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
            if (g % 5 == 0) {
                ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
            }
        }
        single = savedTables(other.db());
    }

    SaveBatch batch(db(), 4);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < Games; ++g) {
        GameDocument& doc = game(g);
        ASSERT_FALSE(batch.save(doc));
        EXPECT_FALSE(doc.isModified());
        if (g % 5 == 0) {
            ASSERT_FALSE(batch.save(doc));
        }
    }
    ASSERT_FALSE(batch.finish());
    EXPECT_FALSE(batch.isRunning());
    EXPECT_EQ(batch.storedGames(), Games + 5);
    EXPECT_EQ(savedTables(db()), single);
}

// A flush of many entries is sorted by several threads, bucket by bucket: the library it leaves
// is the one that many small flushes leave, each position's entries in save order.
TEST_F(SaveBatchTest, OneLargeFlushLeavesTheLibraryThatSmallFlushesLeave)
{
    constexpr int Games = 900; // about 80,000 entries in the large flush
    std::vector<std::string> small;
    {
        TempLibrary other;
        ASSERT_TRUE(other.ok());
        SaveBatch batch(other.db(), 7, 0);
        ASSERT_FALSE(batch.begin());
        for (int g = 0; g < Games; ++g) ASSERT_FALSE(batch.save(game(g)));
        ASSERT_FALSE(batch.finish());
        small = savedTables(other.db());
    }
    SaveBatch batch(db(), Games + 1, 0);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < Games; ++g) ASSERT_FALSE(batch.save(game(g)));
    EXPECT_GT(batch.pendingEntries(), PositionIndex::ParallelSortEntries);
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(savedTables(db()), small);
}

TEST_F(SaveBatchTest, AnEngineErrorInASaveLosesTheBatchAndKeepsTheFlushedOnes)
{
    SaveBatch batch(db(), 5);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < 12; ++g) ASSERT_FALSE(batch.save(game(g)));
    const std::vector<std::string> flushed = savedTables(db());
    failInsertsInto(db(), "Move Comments", "no space left");

    // A library file writes a game's rows as it is saved; a server's batch writes them in its
    // flush, after the fifteenth game.
    const int failing = batch.gathers() ? 14 : 12;
    for (int g = 12; g < failing; ++g) ASSERT_FALSE(batch.save(game(g)));
    const std::optional<SaveFailure> failure = batch.save(game(failing));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, SaveFailure::Kind::Engine);
    EXPECT_EQ(failure->message, "no space left");
    EXPECT_FALSE(batch.isRunning());
    EXPECT_EQ(batch.storedGames(), 10);
    EXPECT_EQ(batch.lostGames(), batch.gathers() ? 5 : 2);
    EXPECT_EQ(count(db(), "Games"), 10);
    expectCompleteIndex();
    EXPECT_TRUE(batch.save(game(13))) << "a run that was aborted saves nothing more";
}

TEST_F(SaveBatchTest, AnEngineErrorInAFlushLosesTheWholeBatch)
{
    // The index rows of the third batch cannot be written: its games must go with them.
    failInsertsInto(db(), "Positions", "disk I/O error", R"((SELECT count(*) FROM "Games") > 8)");
    SaveBatch batch(db(), 4);
    ASSERT_FALSE(batch.begin());
    std::optional<SaveFailure> failure;
    int g = 0;
    while (!failure && g < 20) failure = batch.save(game(g++));
    ASSERT_TRUE(failure);
    EXPECT_EQ(g, 12) << "the flush after the twelfth game fails";
    EXPECT_EQ(failure->message, "disk I/O error");
    EXPECT_EQ(batch.storedGames(), 8);
    EXPECT_EQ(batch.lostGames(), 4);
    EXPECT_EQ(count(db(), "Games"), 8);
    EXPECT_EQ(count(db(), "Move Comments", R"("GameID" > 8)"), 0);
    expectCompleteIndex();
}

// On a server the games' rows go in ahead of the flush, every few games (three here), while
// the run gathers the next ones: the library is the one single saves leave, a game saved again
// after its rows went in loses them, and a failure of the rows sent ahead loses the whole batch,
// told by the next save that meets it or by the flush.
class WriteAheadTest : public SaveBatchTest {
protected:
    void SetUp() override
    {
        SaveBatchTest::SetUp();
        if (!IsSkipped() && !onServer()) GTEST_SKIP() << "a server batch's own behaviour";
        SaveBatch::setWriteAheadGames(3);
    }
    void TearDown() override
    {
        SaveBatch::setWriteAheadGames(0);
        SaveBatchTest::TearDown();
    }
};

TEST_F(WriteAheadTest, GamesWrittenAheadLeaveTheLibraryThatSingleSavesLeave)
{
    constexpr int Games = 23;
    std::vector<std::string> single;
    {
        TempLibrary other;
        ASSERT_TRUE(other.ok());
        GameStorage storage(other.db());
        std::vector<GameDocument*> made;
        for (int g = 0; g < Games; ++g) {
            made.push_back(&game(g));
            ASSERT_FALSE(storage.save(*made.back(), docs.prompter, docs.flags));
            // Saved again at once, and a game saved three games before, whose rows went ahead.
            if (g % 5 == 0) {
                ASSERT_FALSE(storage.save(*made.back(), docs.prompter, docs.flags));
            }
            if (g % 7 == 6) {
                ASSERT_FALSE(storage.save(*made[made.size() - 4], docs.prompter, docs.flags));
            }
        }
        single = savedTables(other.db());
    }

    SaveBatch batch(db(), 1000);
    ASSERT_FALSE(batch.begin());
    ASSERT_TRUE(batch.gathers());
    std::vector<GameDocument*> made;
    for (int g = 0; g < Games; ++g) {
        made.push_back(&game(g));
        ASSERT_FALSE(batch.save(*made.back()));
        if (g % 5 == 0) {
            ASSERT_FALSE(batch.save(*made.back()));
        }
        if (g % 7 == 6) {
            ASSERT_FALSE(batch.save(*made[made.size() - 4]));
        }
    }
    EXPECT_GT(count(db(), "Games"), 0) << "rows went in ahead of the flush";
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(savedTables(db()), single);
}

// The game numbers come in blocks drawn beside the run's transaction, the next block drawn
// while the run uses up the last one: the numbers rise in the order the games were saved.
TEST_F(WriteAheadTest, NumbersRiseInSaveOrderAcrossTheBlocksDrawn)
{
    SaveBatch::setWriteAheadGames(500);
    constexpr int Games = 64 + 128 + 256 + 512 + 1024 + 10;
    SaveBatch batch(db(), 100000);
    ASSERT_FALSE(batch.begin());
    std::vector<int> numbers;
    for (int g = 0; g < Games; ++g) {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(m_notSpecified);
        GameInformation info = doc.information();
        info.round = std::to_string(g);
        doc.setInformation(info);
        ASSERT_FALSE(batch.save(doc));
        numbers.push_back(doc.gameNumber());
    }
    ASSERT_FALSE(batch.finish());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a number given twice";
    std::vector<std::string> rounds;
    for (int g = 0; g < Games; ++g) rounds.push_back(std::to_string(g));
    EXPECT_EQ(rows(db(), R"(SELECT "Round/Game" FROM "Games" ORDER BY "GameID")"), rounds);
}

TEST_F(WriteAheadTest, AFailureOfTheRowsSentAheadLosesTheWholeBatch)
{
    // The second time rows go ahead, the server refuses them (the save that sent them has
    // returned by then).
    failInsertsInto(db(), "Games", "disk I/O error", R"(NEW."GameID" > 3 + (SELECT min("GameID") FROM "Games"))");
    SaveBatch batch(db(), 1000);
    ASSERT_FALSE(batch.begin());
    std::optional<SaveFailure> failure;
    int g = 0;
    while (!failure && g < 20) failure = batch.save(game(g++));
    ASSERT_TRUE(failure);
    EXPECT_EQ(g, 9) << "the next time rows go ahead, the failure is met";
    EXPECT_EQ(failure->kind, SaveFailure::Kind::Engine);
    EXPECT_EQ(failure->message, "disk I/O error");
    EXPECT_FALSE(batch.isRunning());
    EXPECT_EQ(batch.storedGames(), 0);
    EXPECT_EQ(batch.lostGames(), 9);
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(count(db(), "Positions"), 0);

    // Failing in the flush: the rows of the last games went ahead and failed.
    SaveBatch second(db(), 1000);
    ASSERT_FALSE(second.begin());
    for (int h = 0; h < 6; ++h) ASSERT_FALSE(second.save(game(h)));
    const std::optional<QString> flushed = second.finish();
    ASSERT_TRUE(flushed);
    EXPECT_EQ(*flushed, "disk I/O error");
    EXPECT_EQ(second.lostGames(), 6);
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(count(db(), "Positions"), 0);
}

TEST_F(SaveBatchTest, ARefusedGameIsSkippedAndTheRunGoesOn)
{
    SaveBatch batch(db(), 3);
    ASSERT_FALSE(batch.begin());
    ASSERT_FALSE(batch.save(game(1)));
    GameDocument& tooLong = docs.make();
    addKingWalk(tooLong, 256);
    const std::optional<SaveFailure> refused = batch.save(tooLong);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, SaveFailure::Kind::Refused);
    EXPECT_TRUE(batch.isRunning());
    EXPECT_EQ(tooLong.gameNumber(), -1);
    ASSERT_FALSE(batch.save(game(2)));
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(batch.storedGames(), 2);
    EXPECT_EQ(count(db(), "Games"), 2);
    expectCompleteIndex();
}

TEST_F(SaveBatchTest, AnUnfinishedRunIsRolledBack)
{
    {
        SaveBatch batch(db(), 2);
        ASSERT_FALSE(batch.begin());
        for (int g = 0; g < 3; ++g) ASSERT_FALSE(batch.save(game(g)));
        EXPECT_EQ(batch.pendingGames(), 1);
    }
    EXPECT_EQ(count(db(), "Games"), 2);
    expectCompleteIndex();

    GameStorage storage(db());
    EXPECT_FALSE(storage.save(game(9), docs.prompter, docs.flags)) << "the library's transaction was released";
}

// A pause commits the games saved so far and leaves the library to others until the next save,
// which goes on with the run: its numbers and counts follow on, and every game has its index.
// Another program that opens the library and writes to it during each of two pauses finds the
// rollback journal and leaves every row in its indexes.
TEST_F(SaveBatchTest, APauseCommitsAndTheNextSaveGoesOn)
{
    SaveBatch batch(db(), 3, 0.0);
    ASSERT_FALSE(batch.begin());
    int saved = 0;
    for (int pause = 1; pause <= 2; ++pause) {
        SCOPED_TRACE(pause);
        for (int g = 0; g < 4; ++g) {
            GameDocument& doc = game(saved);
            ASSERT_FALSE(batch.save(doc));
            EXPECT_EQ(doc.gameNumber(), ++saved);
            if (!onServer()) {
                EXPECT_TRUE(db().inBulkMode()) << "a save after a pause takes up the bulk settings again";
            }
        }
        ASSERT_FALSE(batch.pause());
        ASSERT_FALSE(batch.pause()) << "a second pause does nothing";
        EXPECT_TRUE(batch.isRunning());
        EXPECT_FALSE(db().inBulkMode());
        EXPECT_EQ(batch.storedGames(), saved);
        EXPECT_EQ(batch.pendingGames(), 0);

        Database other;
        ASSERT_TRUE(other.open(m_library.path()));
        other.setBusyTimeout(0);
        EXPECT_EQ(other.scalar(R"(SELECT count(*) FROM "Games")").value_or(-1).toInt(), saved);
        EXPECT_TRUE(other.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))",
                                 {QStringLiteral("Meanwhile %1").arg(pause)}));
    }
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(batch.storedGames(), 8);
    EXPECT_EQ(count(db(), "Games"), 8);
    EXPECT_EQ(count(db(), "Sites", R"("Site Description" LIKE 'Meanwhile %')"), 2);
    if (!onServer()) {
        EXPECT_EQ(rows(db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
    expectCompleteIndex();
}

// How a run ends. Each ending leaves the library in its rollback journal with no log files
// beside it and its normal page cache, holding the games of the flushes that succeeded.
struct RunEnding {
    const char* name;
    // Ends the run of *batch (which may be reset); the engine may be made to fail first.
    std::function<void(std::unique_ptr<SaveBatch>& batch, Database& db)> end;
    int storedGames;
};

void PrintTo(const RunEnding& e, std::ostream* os)
{
    *os << e.name;
}

class RunEndingTest : public SaveBatchTest, public ::testing::WithParamInterface<RunEnding> {};

TEST_P(RunEndingTest, LeavesOneFileInItsRollbackJournal)
{
    CB_SQLITE_ONLY(m_library);
    const int normalCache = db().scalar("PRAGMA cache_size")->toInt();
    auto batch = std::make_unique<SaveBatch>(db(), 3, 0.0);
    ASSERT_FALSE(batch->begin());
    for (int g = 0; g < 5; ++g) ASSERT_FALSE(batch->save(game(g)));
    EXPECT_TRUE(db().inBulkMode());
    EXPECT_EQ(journalMode(db()), "wal");
    EXPECT_EQ(logFilesBeside(m_library.path()), (std::vector<std::string>{"-wal", "-shm"}));

    GetParam().end(batch, db());
    EXPECT_FALSE(db().inBulkMode());
    EXPECT_EQ(journalMode(db()), "delete");
    EXPECT_EQ(db().scalar("PRAGMA cache_size")->toInt(), normalCache);
    EXPECT_TRUE(logFilesBeside(m_library.path()).empty());
    EXPECT_EQ(count(db(), "Games"), GetParam().storedGames);
    expectCompleteIndex();

    GameStorage storage(db());
    EXPECT_FALSE(storage.save(game(9), docs.prompter, docs.flags));
    EXPECT_EQ(journalMode(db()), "delete") << "an interactive save stays in the rollback journal";
}

const RunEnding runEndings[] = {
    {"Finish", [](std::unique_ptr<SaveBatch>& b, Database&) { ASSERT_FALSE(b->finish()); }, 5},
    {"Abort", [](std::unique_ptr<SaveBatch>& b, Database&) { b->abort(); }, 3},
    {"PauseThenFinish",
     [](std::unique_ptr<SaveBatch>& b, Database&) {
         ASSERT_FALSE(b->pause());
         ASSERT_FALSE(b->finish());
     },
     5},
    {"PauseThenDestruction",
     [](std::unique_ptr<SaveBatch>& b, Database&) {
         ASSERT_FALSE(b->pause());
         b.reset();
     },
     5},
    {"Destruction", [](std::unique_ptr<SaveBatch>& b, Database&) { b.reset(); }, 3},
    {"EngineErrorInTheLastFlush",
     [](std::unique_ptr<SaveBatch>& b, Database& db) {
         failInsertsInto(db, "Positions", "disk I/O error");
         EXPECT_EQ(b->finish(), QString("disk I/O error"));
     },
     3},
    {"EngineErrorInTheNextSave",
     [](std::unique_ptr<SaveBatch>& b, Database& db) {
         failInsertsInto(db, "Games", "database or disk is full");
         Documents docs{false};
         GameDocument& doc = docs.make();
         addRandomGame(doc, 77, 40, 1);
         EXPECT_TRUE(b->save(doc));
     },
     3},
};

INSTANTIATE_TEST_SUITE_P(Endings, RunEndingTest, ::testing::ValuesIn(runEndings),
                         [](const auto& info) { return std::string(info.param.name); });

using SaveBatchDeathTest = SaveBatchTest;

TEST_F(SaveBatchDeathTest, ACrashMidRunLeavesALibraryWithTheFlushedGames)
{
    CB_SQLITE_ONLY(m_library);
    const QString path = m_library.path();
    db().close();
    // Another process saves seven games, a flush every three, and dies with the seventh
    // unflushed. Its page cache is cut down so that the unflushed game's pages have reached
    // the log before it dies.
    EXPECT_EXIT(
        {
            Database crashing;
            if (!crashing.open(path)) std::_Exit(2);
            SaveBatch batch(crashing, 3, 0.0);
            if (batch.begin() || !crashing.execute("PRAGMA cache_size = 2")) std::_Exit(3);
            for (int g = 0; g < 7; ++g)
                if (batch.save(game(g))) std::_Exit(4);
            std::_Exit(batch.storedGames() == 6 && batch.pendingGames() == 1 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(logFilesBeside(path), (std::vector<std::string>{"-wal", "-shm"})) << "the crash left the log";

    ASSERT_TRUE(db().open(path)) << db().lastError().toStdString();
    EXPECT_TRUE(logFilesBeside(path).empty());
    EXPECT_EQ(journalMode(db()), "delete");
    EXPECT_EQ(rows(db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    // Exactly what a run of the six flushed games leaves.
    TempLibrary finished;
    ASSERT_TRUE(finished.ok());
    SaveBatch batch(finished.db(), 3, 0.0);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < 6; ++g) ASSERT_FALSE(batch.save(game(g)));
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(savedTables(db()), savedTables(finished.db()));
}

// A run into an empty index writes its first flush through the rollback journal (its pages
// are new, written once to the file) and the later ones through the log; a run into an index
// that holds rows goes through the log from its start.
TEST_F(SaveBatchTest, TheFirstFlushIntoAnEmptyIndexGoesThroughTheRollbackJournal)
{
    CB_SQLITE_ONLY(m_library);
    const QString path = m_library.path();
    auto batch = std::make_unique<SaveBatch>(db(), 3, 0.0);
    ASSERT_FALSE(batch->begin());
    for (int g = 0; g < 2; ++g) ASSERT_FALSE(batch->save(game(g)));
    EXPECT_TRUE(db().inBulkMode());
    EXPECT_EQ(journalMode(db()), "delete");
    EXPECT_TRUE(QFileInfo::exists(path + "-journal"));
    EXPECT_TRUE(logFilesBeside(path).empty());

    ASSERT_FALSE(batch->save(game(2)));
    EXPECT_EQ(batch->storedGames(), 3);
    EXPECT_EQ(journalMode(db()), "wal") << "the flushes after the first go through the log";
    for (int g = 3; g < 5; ++g) ASSERT_FALSE(batch->save(game(g)));
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(logFilesBeside(path), (std::vector<std::string>{"-wal", "-shm"}));
    ASSERT_FALSE(batch->finish());
    EXPECT_EQ(journalMode(db()), "delete");
    EXPECT_EQ(count(db(), "Games"), 5);
    expectCompleteIndex();

    batch = std::make_unique<SaveBatch>(db(), 3, 0.0);
    ASSERT_FALSE(batch->begin());
    EXPECT_EQ(journalMode(db()), "wal") << "an index with rows: the log from the first flush on";
    ASSERT_FALSE(batch->save(game(5)));
    ASSERT_FALSE(batch->finish());
    EXPECT_EQ(count(db(), "Games"), 6);
    EXPECT_EQ(rows(db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(SaveBatchDeathTest, ACrashInTheFirstFlushIntoAnEmptyIndexLeavesTheLibraryAsItWas)
{
    CB_SQLITE_ONLY(m_library);
    const QString path = m_library.path();
    const std::vector<std::string> before = savedTables(db());
    db().close();
    // Another process saves five games into the new library, with a page cache so small that
    // their pages reach the file before the flush, and dies before it.
    EXPECT_EXIT(
        {
            Database crashing;
            if (!crashing.open(path)) std::_Exit(2);
            SaveBatch batch(crashing, 1000, 0.0);
            if (batch.begin() || !crashing.execute("PRAGMA cache_size = 2")) std::_Exit(3);
            for (int g = 0; g < 5; ++g)
                if (batch.save(game(g))) std::_Exit(4);
            std::_Exit(batch.storedGames() == 0 && batch.pendingGames() == 5 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(QFileInfo::exists(path + "-journal")) << "the crash left the journal";
    EXPECT_GT(QFileInfo(path).size(), 0);

    ASSERT_TRUE(db().open(path)) << db().lastError().toStdString();
    EXPECT_EQ(savedTables(db()), before);
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(rows(db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// A flush tells its progress every so many rows it writes, and reads back for a rewrite, through
// the engine's own interface and through QtSql; a save between flushes tells none.
TEST_F(SaveBatchTest, AFlushTellsItsProgressAsItWritesTheIndex)
{
    CB_SQLITE_ONLY(m_library);
    constexpr int Every = 16;
    PositionIndex::setFlushProgressRows(Every);
    // The same six games each time: the first run writes their rows, the second (the table no
    // larger than twice the flush) reads them back and writes them again, the third appends to
    // them through QtSql.
    auto run = [&](bool engine) {
        PositionIndex::useEngineInterface(engine);
        int calls = 0;
        SaveBatch batch(db(), 1000, 0.0);
        batch.setFlushProgress([&] { ++calls; });
        EXPECT_FALSE(batch.begin());
        for (int g = 0; g < 6; ++g) EXPECT_FALSE(batch.save(game(g)));
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(batch.finish());
        PositionIndex::useEngineInterface(true);
        return calls;
    };
    const int first = run(true);
    const int rows = static_cast<int>(count(db(), "Positions"));
    ASSERT_GT(rows, 4 * Every);
    EXPECT_EQ(first, rows / Every);
    EXPECT_EQ(run(true), 2 * rows / Every);
    EXPECT_EQ(run(false), rows / Every);
    PositionIndex::setFlushProgressRows(0);
    EXPECT_EQ(count(db(), "Games"), 18);
    expectCompleteIndex();
}

TEST_F(SaveBatchTest, ARunBesideAStatementStillReadingKeepsTheRollbackJournal)
{
    CB_SQLITE_ONLY(m_library);
    // The engine changes its journal only when nothing reads on the connection.
    std::optional<QSqlQuery> reading = db().select(R"(SELECT "MarkerID" FROM "Markers")");
    ASSERT_TRUE(reading && reading->next());
    SaveBatch batch(db(), 2, 0.0);
    ASSERT_FALSE(batch.begin());
    EXPECT_EQ(journalMode(db()), "delete");
    for (int g = 0; g < 5; ++g) ASSERT_FALSE(batch.save(game(g)));
    ASSERT_FALSE(batch.finish());
    reading->finish();
    EXPECT_EQ(count(db(), "Games"), 5);
    expectCompleteIndex();
    EXPECT_TRUE(logFilesBeside(m_library.path()).empty());
}

TEST_F(SaveBatchTest, AStatementReadingAtTheEndOfARunKeepsTheLogUntilTheLibraryCloses)
{
    CB_SQLITE_ONLY(m_library);
    SaveBatch batch(db(), 2, 0.0);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < 3; ++g) ASSERT_FALSE(batch.save(game(g)));
    std::optional<QSqlQuery> reading = db().select(R"(SELECT "GameID" FROM "Games")");
    ASSERT_TRUE(reading && reading->next());
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(journalMode(db()), "wal");
    reading->finish();

    db().close();
    EXPECT_TRUE(logFilesBeside(m_library.path()).empty());
    ASSERT_TRUE(db().open(m_library.path()));
    EXPECT_EQ(journalMode(db()), "delete");
    EXPECT_EQ(count(db(), "Games"), 3);
    expectCompleteIndex();
}

struct FlushPolicy {
    const char* name;
    int flushEvery;
    double indexGrowth;
};

void PrintTo(const FlushPolicy& p, std::ostream* os)
{
    *os << p.name;
}

class FlushPolicyTest : public SaveBatchTest, public ::testing::WithParamInterface<FlushPolicy> {};

TEST_P(FlushPolicyTest, AFlushIsDueOnceEnoughGamesAndEntriesWait)
{
    const FlushPolicy& policy = GetParam();
    {
        // An index that holds a few games already.
        SaveBatch earlier(db(), 100, 0.0);
        ASSERT_FALSE(earlier.begin());
        for (int g = 100; g < 104; ++g) ASSERT_FALSE(earlier.save(game(g)));
        ASSERT_FALSE(earlier.finish());
    }
    SaveBatch batch(db(), policy.flushEvery, policy.indexGrowth);
    ASSERT_FALSE(batch.begin());
    int flushes = 0;
    for (int g = 0; g < 16; ++g) {
        // The index changes only in a flush, so its rows now are its rows at the last flush.
        const int rowsAtLastFlush = count(db(), "Positions");
        GameDocument& doc = game(g);
        const int games = batch.pendingGames() + 1;
        const std::size_t entries =
            batch.pendingEntries() + static_cast<std::size_t>(std::min(doc.moveCount(), 255));
        const bool due = games >= policy.flushEvery &&
                         static_cast<double>(entries) >= policy.indexGrowth * rowsAtLastFlush;
        ASSERT_FALSE(batch.save(doc));
        EXPECT_EQ(batch.pendingGames() == 0, due) << "game " << g << ": " << games << " games and " << entries
                                                  << " entries waiting, " << rowsAtLastFlush << " rows";
        flushes += due ? 1 : 0;
    }
    EXPECT_GE(flushes, 2) << "the run should see more than one flush";
    ASSERT_FALSE(batch.finish());
    EXPECT_EQ(count(db(), "Games"), 20);
    expectCompleteIndex();
}

const FlushPolicy flushPolicies[] = {
    {"EveryThreeGames", 3, 0.0},
    {"EntriesHalfTheRows", 1, 0.5},
    {"TwoGamesAndEntriesAsManyAsTheRows", 2, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Policies, FlushPolicyTest, ::testing::ValuesIn(flushPolicies),
                         [](const auto& info) { return std::string(info.param.name); });

// One flush of the index writer: `positions` distinct positions, each standing after entry
// i + 1 of every one of `games` games, onto an index that may hold those positions already,
// and rows of other positions. The rows of a flush go to the engine in statements of
// PositionIndex::RowsPerStatement rows; into a table of up to PositionIndex::RewriteFactor
// times the rows it writes, the engine's flush rewrites the table whole.
struct IndexFlush {
    const char* name;
    int positions;
    int games;
    bool alreadyIndexed; // game 1 was flushed before
    bool olderLayout;    // "Positions" as libraries of the first template have it
    int otherRows = 0;   // rows of other positions, before, between and after the flush's own
};

void PrintTo(const IndexFlush& f, std::ostream* os)
{
    *os << f.name;
}

// Each flush runs with both writers: the engine's own interface and QtSql.
class IndexFlushTest : public LibraryTest, public ::testing::WithParamInterface<std::tuple<IndexFlush, bool>> {
protected:
    void TearDown() override
    {
        PositionIndex::useEngineInterface(true);
        LibraryTest::TearDown();
    }
};

TEST_P(IndexFlushTest, EveryRowGetsItsEntriesInSaveOrder)
{
    const IndexFlush& f = std::get<0>(GetParam());
    PositionIndex::useEngineInterface(std::get<1>(GetParam()));
    if (f.olderLayout) {
        // A rowid table beside a unique index on the codes.
        ASSERT_TRUE(db().execute(R"(DROP TABLE "Positions")"));
        ASSERT_TRUE(db().execute(
            QStringLiteral(R"(CREATE TABLE "Positions" ("Position1to4" INTEGER NOT NULL, )"
                           R"("Position5to8" INTEGER NOT NULL, "Position9to12" INTEGER NOT NULL, "Games" %1))")
                .arg(db().dialect().byteString)));
        ASSERT_TRUE(db().execute(R"(CREATE UNIQUE INDEX "Positions Codes" ON "Positions" )"
                                 R"(("Position1to4", "Position5to8", "Position9to12"))"));
    }
    // Codes that sort differently from their numbers, the first code negative for some.
    std::vector<Codes> codes(1);
    for (int i = 0; i < f.positions; ++i) codes.push_back({(i * 7919) % 1000 - 500, -i, i % 3});

    // Inside a transaction, as a batch flushes (and without a commit to disk for every statement).
    ASSERT_TRUE(db().begin());
    PositionIndex index(db());
    // The other positions' codes lie around and between the flush's own: the first code runs
    // from -600 to 600 against -500 to 499.
    std::vector<Codes> others(1);
    for (int i = 0; i < f.otherRows; ++i) others.push_back({(i * 104729) % 1201 - 600, i + 1, -7});
    const std::int64_t otherGame = 1000;
    if (f.otherRows > 0) {
        index.add(otherGame, others);
        ASSERT_FALSE(index.flush());
    }
    int firstGame = 1;
    if (f.alreadyIndexed) {
        index.add(1, codes);
        ASSERT_FALSE(index.flush());
        firstGame = 2;
    }
    for (int g = firstGame; g <= f.games; ++g) index.add(g, codes);
    EXPECT_EQ(index.pendingEntries(), static_cast<std::size_t>((f.games - firstGame + 1) * f.positions));
    ASSERT_FALSE(index.flush());
    EXPECT_EQ(index.pendingEntries(), 0u);
    ASSERT_TRUE(db().commit());

    EXPECT_EQ(count(db(), "Positions"), f.positions + f.otherRows);
    // A server's column holds bytes by its type; SQLite's would take the text || makes.
    if (!onServer()) {
        EXPECT_EQ(count(db(), "Positions", R"(typeof("Games") <> 'blob')"), 0);
    }
    for (int i = 0; i < f.otherRows; ++i)
        ASSERT_EQ(indexBytes(db(), others[static_cast<std::size_t>(i) + 1]), PositionIndex::entry(otherGame, i + 1))
            << "other position " << i;
    for (int i = 0; i < f.positions; ++i) {
        QByteArray expected;
        for (int g = 1; g <= f.games; ++g) expected += PositionIndex::entry(g, i + 1);
        EXPECT_EQ(indexBytes(db(), codes[static_cast<std::size_t>(i) + 1]), expected) << "position " << i;
    }
}

const IndexFlush indexFlushes[] = {
    {"OneRow", 1, 1, false, false},
    {"OneStatementShort", PositionIndex::RowsPerStatement - 1, 1, false, false},
    {"OneStatement", PositionIndex::RowsPerStatement, 1, false, false},
    {"OneStatementAndARow", PositionIndex::RowsPerStatement + 1, 1, false, false},
    {"TwoStatementsAndARow", 2 * PositionIndex::RowsPerStatement + 1, 1, false, false},
    {"ThreeGamesPerRow", PositionIndex::RowsPerStatement + 5, 3, false, false},
    {"AppendedToIndexedRows", PositionIndex::RowsPerStatement + 5, 3, true, false},
    {"OlderLayout", PositionIndex::RowsPerStatement + 5, 3, false, true},
    {"OlderLayoutAppended", PositionIndex::RowsPerStatement + 5, 3, true, true},
    // A table the flush rewrites whole (other rows as many as its own, twice as many), and one
    // it appends to in place (more than twice as many).
    {"RewrittenWithOtherRows", PositionIndex::RowsPerStatement + 5, 3, true, false,
     PositionIndex::RowsPerStatement + 5 - 1},
    {"RewrittenAtTheLimit", 100, 2, true, false, 100},
    {"AppendedJustPastTheLimit", 100, 2, true, false, 101},
    {"AppendedBesideManyOtherRows", 100, 2, true, false, 250},
    {"OlderLayoutRewritten", 100, 2, true, true, 50},
    // Enough entries for the flush's sort to run on several threads, each game's entries in
    // another thread's stretch.
    {"SortedByThreads", PositionIndex::MaxEntry, 260, false, false},
};

// Two clients of one server flush at once: one adds a position (its transaction still open)
// that the other's flush finds new. The other's insert waits for it, meets the key once it is
// committed, and goes round again, when its entry is appended to that row: nothing is lost and
// nothing is there twice.
TEST_F(SaveBatchTest, APositionAnotherClientAddsDuringAFlushGetsItsEntriesAppended)
{
    if (!onServer()) GTEST_SKIP() << "clients of one server library";
    const Codes held{11, 12, 13}, contested{21, 22, 23}, own{31, 32, 33};
    {
        // An index that holds a row, so that the flush goes through its merge.
        PositionIndex index(db());
        index.add(1, {Codes{}, held});
        ASSERT_TRUE(db().begin());
        ASSERT_FALSE(index.flush());
        ASSERT_TRUE(db().commit());
    }
    Database other;
    ASSERT_TRUE(other.open(m_library.path())) << other.lastError().toStdString();
    ASSERT_TRUE(other.begin());
    ASSERT_TRUE(other.execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))",
                              {contested.c1, contested.c2, contested.c3, PositionIndex::entry(7, 1)}));

    std::optional<QString> failure = QStringLiteral("not run");
    std::thread flushing([&] {
        Database mine;
        if (!mine.open(m_library.path()) || !mine.begin()) return;
        PositionIndex index(mine);
        index.add(2, {Codes{}, held, contested, own});
        failure = index.flush();
        if (!failure && !mine.commit()) failure = mine.lastError();
    });
    // The flush waits for the other client's row meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other.commit());
    flushing.join();
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(indexBytes(db(), held), PositionIndex::entry(1, 1) + PositionIndex::entry(2, 1));
    EXPECT_EQ(indexBytes(db(), contested), PositionIndex::entry(7, 1) + PositionIndex::entry(2, 2));
    EXPECT_EQ(indexBytes(db(), own), PositionIndex::entry(2, 3));
    EXPECT_EQ(count(db(), "Positions"), 3);
    // Rows of no game of the library, for this test only.
    ASSERT_TRUE(db().execute(R"(DELETE FROM "Positions")"));
}

INSTANTIATE_TEST_SUITE_P(Flushes, IndexFlushTest,
                         ::testing::Combine(::testing::ValuesIn(indexFlushes), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Engine" : "_QtSql");
                         });

} // namespace
} // namespace cb::test
