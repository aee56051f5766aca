// Saving runs of games in batches: the library a batch leaves equals the one single saves
// leave, and an engine error loses whole batches only, never a game without its index entries.
#include "savebatch.h"

#include "gamestorage.h"
#include "librarytest.h"
#include "positionindex.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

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
    Documents docs{false};

    // Game `seed` of a run: random, with variations and annotations.
    GameDocument& game(int seed)
    {
        GameDocument& doc = docs.make();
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

TEST_F(SaveBatchTest, AnEngineErrorInASaveLosesTheBatchAndKeepsTheFlushedOnes)
{
    SaveBatch batch(db(), 5);
    ASSERT_FALSE(batch.begin());
    for (int g = 0; g < 12; ++g) ASSERT_FALSE(batch.save(game(g)));
    const std::vector<std::string> flushed = savedTables(db());
    failInsertsInto(db(), "Move Comments", "no space left");

    const std::optional<SaveFailure> failure = batch.save(game(12));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, SaveFailure::Kind::Engine);
    EXPECT_EQ(failure->message, "no space left");
    EXPECT_FALSE(batch.isRunning());
    EXPECT_EQ(batch.storedGames(), 10);
    EXPECT_EQ(batch.lostGames(), 2);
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

} // namespace
} // namespace cb::test
