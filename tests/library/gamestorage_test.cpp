// Game storage: saving under a new number, the rows a save writes and removes, the position
// index it appends to, loading with the strict attachment of comments and markers, the
// refusals, the rollback of a save the engine fails in the middle, and deleting.
#include "gamestorage.h"

#include "gametestsupport.h"
#include "librarytest.h"
#include "positioncodes.h"
#include "positionindex.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace cb::test {
namespace {

// A trunk with a marker and a comment, an alternative with a nested alternative, and the trunk
// going on after them.
constexpr const char* NestedGame = "11-15 23-19 9-14 ( 8-11 22-17 ( 21-17 ) 11-16 ) 22-17 5-9";

// Gives a test one storage on the library of LibraryTest and a set of documents with a prompter
// that records what is shown. Tests hold references to several documents at a time, such as the
// saved one and a loaded one, so making another document has to leave the earlier ones in place.
class GameStorageTest : public LibraryTest {
protected:
    GameStorage storage{db()};
    Documents docs;

    // The document learns the library's key for the not specified player before anything is
    // played; its players have that key until other information is applied. An empty script plays
    // no moves.
    GameDocument& newGame(const char* script = "")
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        EXPECT_TRUE(play(doc, script));
        return doc;
    }

    // Saves without the information warning getting in the way.
    std::int64_t saved(GameDocument& doc)
    {
        // The flag is switched on again afterwards whatever it was before, so a test that needs it
        // off has to set it after this call, as the warning cases do.
        docs.flags.interactive = false;
        const std::optional<SaveFailure> failure = storage.save(doc, docs.prompter, docs.flags);
        docs.flags.interactive = true;
        // gtest evaluates the streamed text only when the expectation fails, so the empty optional
        // of a good save is not dereferenced.
        EXPECT_FALSE(failure) << failure->message.toStdString();
        return doc.gameNumber();
    }

    // Loads into a fresh document, so nothing left over from the saved one can make a comparison
    // pass. The mark is the entry the game is to stand at, 0 being the start.
    GameDocument& loaded(std::int64_t id, int entryMark = 0)
    {
        GameDocument& doc = docs.make();
        const std::optional<QString> error = storage.load(doc, id, entryMark);
        EXPECT_FALSE(error) << error->toStdString();
        return doc;
    }

    // Works for tables with a GameID column. The position index packs the number into its entries
    // instead, so the tests read it with indexEntriesOf.
    int rowsOf(const char* table, std::int64_t id)
    {
        return count(db(), table, R"("GameID" = ?)", {QVariant::fromValue(id)});
    }
};

TEST_F(GameStorageTest, EverySaveGivesANewNumberAndRemovesTheOldRows)
{
    // The script has nine moves, counting those in the alternatives; the sizes and marks in
    // several tests rest on that number.
    GameDocument& doc = newGame(NestedGame);
    doc.positionAtEntry(2);
    doc.applyAnnotation("!", "the usual reply");
    const std::int64_t first = saved(doc);
    ASSERT_GT(first, 0);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.captionText(), "Game #" + std::to_string(first) + " ");
    EXPECT_EQ(doc.currentEntry(), 2) << "the save positions the game where it stood";
    EXPECT_EQ(rowsOf("Move Comments", first), 1);
    EXPECT_EQ(rowsOf("Move Qualities", first), 1);

    // Goes on from entry 9 with one more move, which makes ten entries and gives the second save
    // something new to store.
    ASSERT_TRUE(play(doc, "@9 26-22"));
    const std::int64_t second = saved(doc);
    EXPECT_GT(second, first);
    // The rows keyed by the old number are gone, and the annotation has moved along: its comment
    // is found once, under the new number.
    EXPECT_EQ(rowsOf("Games", first), 0);
    EXPECT_EQ(rowsOf("Move Comments", first), 0);
    EXPECT_EQ(rowsOf("Move Qualities", first), 0);
    EXPECT_EQ(rowsOf("Games", second), 1);
    EXPECT_EQ(rowsOf("Move Comments", second), 1);

    // The old number's index entries stay, and the new ones come after them in save order.
    EXPECT_EQ(indexEntriesOf(db(), first).size(), 9u);
    EXPECT_EQ(indexEntriesOf(db(), second).size(), 10u);
    // Both saves reach the same position after entry 1, so its index bytes have grown by one
    // four-byte entry for each save, the older one first.
    const QByteArray afterFirstMove = indexBytes(db(), encode(replayTo(doc, 1)).position);
    EXPECT_EQ(afterFirstMove, PositionIndex::entry(first, 1) + PositionIndex::entry(second, 1));
}

TEST_F(GameStorageTest, AGameWithoutMovesStoresOnlyItsGameRow)
{
    GameDocument& doc = newGame();
    const std::int64_t id = saved(doc);
    // The columns are joined with a bar and the record is shown in hex: a single zero byte is the
    // whole record of a game without moves, and Source is 0.
    EXPECT_EQ(rows(db(), R"(SELECT "Initial Position/Moves", "Source" FROM "Games" WHERE "GameID" = ?)",
                   {QVariant::fromValue(id)}),
              std::vector<std::string>{"00|0"});
    EXPECT_EQ(count(db(), "Positions"), 0);
    EXPECT_EQ(count(db(), "Move Comments"), 0);
    EXPECT_EQ(count(db(), "Move Qualities"), 0);
}

TEST_F(GameStorageTest, TheIndexEntryHoldsTheGameIdInThreeBytesThenTheEntry)
{
    // 70000 is hex 011170 and is written low byte first as 70 11 01, then entry 5 follows as 05.
    // The largest number and the largest entry fill all four bytes.
    EXPECT_EQ(PositionIndex::entry(70000, 5).toHex(), "70110105");
    EXPECT_EQ(PositionIndex::entry(PositionIndex::MaxGameId, 255).toHex(), "ffffffff");

    // A number above 65535 puts a value into the third byte, which the small numbers of a fresh
    // library would leave at zero.
    setNextGameId(db(), 70000);
    GameDocument& doc = newGame("11-15 23-19 9-14 22-17 5-9");
    ASSERT_EQ(saved(doc), 70000);
    EXPECT_EQ(indexBytes(db(), encode(replayTo(doc, 5)).position).toHex(), "70110105");
}

TEST_F(GameStorageTest, TheIndexHoldsTheCodesAReplayGivesForEveryEntry)
{
    GameDocument& doc = newGame(NestedGame);
    addRandomGame(doc, 7, 40, 4);
    // Entries above MaxEntry are not indexed, so a longer game would fail the count below for a
    // reason this test is not about.
    ASSERT_LE(doc.moveCount(), PositionIndex::MaxEntry);
    const std::int64_t id = saved(doc);

    std::vector<IndexedEntry> entries = indexEntriesOf(db(), id);
    ASSERT_EQ(static_cast<int>(entries.size()), doc.moveCount());
    // Once sorted, element n - 1 has to belong to entry n, which shows that no entry is missing or
    // doubled.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.entry < b.entry; });
    for (int n = 1; n <= doc.moveCount(); ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        EXPECT_EQ(entries[static_cast<std::size_t>(n - 1)].entry, n);
        // The expected codes come from a replay up to this entry, so a save that goes on from the
        // wrong position after an alternative is noticed here.
        EXPECT_EQ(entries[static_cast<std::size_t>(n - 1)].codes, encode(replayTo(doc, n)).position);
    }
}

TEST_F(GameStorageTest, EntriesBeyond255AreStoredButNotIndexed)
{
    GameDocument& doc = newGame();
    // A walk of 250 moves and ten more added from entry 8 give 260 entries. The extra length comes
    // from an alternative because a single walk of 256 moves is refused by the save.
    addKingWalk(doc, 250);
    doc.positionAtEntry(8);
    ASSERT_TRUE(play(doc, "1-5 32-28 5-1 28-32 1-5 32-28 5-1 28-32 1-5 32-28"));
    doc.positionAtEntry(260);
    doc.Annotate("?", "past the index");
    ASSERT_EQ(doc.moveCount(), 260);
    const std::int64_t id = saved(doc);

    std::set<int> indexed;
    for (const IndexedEntry& e : indexEntriesOf(db(), id)) indexed.insert(e.entry);
    // 255 different numbers running from 1 to 255 leave no gap, so entries 256 to 260 are the ones
    // left out.
    EXPECT_EQ(indexed.size(), 255u);
    EXPECT_EQ(*indexed.begin(), 1);
    EXPECT_EQ(*indexed.rbegin(), 255);
    EXPECT_EQ(rows(db(), R"(SELECT "Number", "Comment" FROM "Move Comments" WHERE "GameID" = ?)",
                   {QVariant::fromValue(id)}),
              std::vector<std::string>{"260|past the index"});
    // Being left out of the index costs an entry nothing else: its move, comment and marker are
    // stored and come back.
    EXPECT_EQ(loaded(id).moves().entry(260).marker, "?");
}

TEST_F(GameStorageTest, CommentsMarkersAndInformationRoundTrip)
{
    GameDocument& doc = newGame(NestedGame);
    for (int n : {1, 4, 6, 8}) {
        doc.positionAtEntry(n);
        // Entries 4 and 8 get "!!", entries 1 and 6 get "?". Entry 6 has a marker but no comment,
        // so the two kinds of rows do not run in step, and the apostrophe in the comments has to
        // reach the engine as data.
        doc.applyAnnotation(n % 4 == 0 ? "!!" : "?", n == 6 ? "" : "it's move " + std::to_string(n));
    }
    // The event and the site have to exist before the save, which looks up the key of a
    // description but does not add a row for an unknown one.
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Events" ("Event Description") VALUES ('O''Neill Cup'))"));
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Sites" ("Site Description") VALUES ('St. Mary''s'))"));
    GameInformation info = doc.information();
    info.event = "O'Neill Cup";
    info.site = "St. Mary's";
    info.round = "3";
    info.notes = "played \"blind\"";
    info.result = "1-0";
    info.date = 130745100;
    doc.applyInformation(info);
    const std::int64_t id = saved(doc);

    GameDocument& back = loaded(id);
    EXPECT_EQ(listing(back), listing(doc));
    EXPECT_EQ(back.moveText(), doc.moveText());
    EXPECT_EQ(back.information(), doc.information());
    EXPECT_EQ(back.gameNumber(), id);
    EXPECT_FALSE(back.isModified());
    EXPECT_EQ(back.currentEntry(), 0);

    // The references are stored by key: a text that names no row is stored as Null.
    info.site = "Nowhere";
    doc.applyInformation(info);
    EXPECT_EQ(loaded(saved(doc)).information().site, "");
}

TEST_F(GameStorageTest, TheEntryMarkPositionsTheLoadedGame)
{
    const std::int64_t id = saved(newGame(NestedGame));
    // With nine moves in the game, mark 6 lies inside it and mark 11 beyond its end.
    EXPECT_EQ(loaded(id, 6).currentEntry(), 6);
    EXPECT_EQ(loaded(id, 6).position(), replayTo(loaded(id), 6));
    EXPECT_EQ(loaded(id, 11).currentEntry(), 0) << "a mark beyond the moves starts at the start";
}

TEST_F(GameStorageTest, NullFieldsReadAsEmptyAndTheNotSpecifiedPlayer)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    const qint64 smith = *db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Smith', 'John'))sql");
    const qint64 jones = *db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Jones', ''))sql");
    // Only the record is given, the single zero byte of a game without moves, so the loaded
    // information shows what the unset columns are read as.
    const qint64 bare = *db().insert(
        R"(INSERT INTO "Games" ("Initial Position/Moves") VALUES (?))", {QByteArray(1, '\0')});
    // Site 99 names no row, yet the game loads with an empty site and not with an error. Result 2
    // is the key of 1-0.
    const qint64 full = *db().insert(
        R"(INSERT INTO "Games" ("Event", "Site", "Date", "Player1", "Player2", "Result", "Initial Position/Moves") )"
        R"(VALUES (1, 99, 130744320, ?, ?, 2, ?))",
        {smith, jones, QByteArray(1, '\0')});

    const GameInformation none = loaded(bare).information();
    const int notSpecified = *storage.notSpecifiedPlayer();
    // The values follow the order of the fields: event, site, date, round, result, notes, the keys
    // of Black and White, then their names.
    EXPECT_EQ(none, (GameInformation{"", "", 0, "", "", "", notSpecified, notSpecified, "", ""}));
    EXPECT_EQ(loaded(bare).captionText(), "Game #" + std::to_string(bare) + " ");

    const GameInformation some = loaded(full).information();
    // A player's name is the last name and the first names joined by a comma; with empty first
    // names the comma goes too, as for Jones.
    EXPECT_EQ(some, (GameInformation{"", "", 130744320, "", "1-0", "", static_cast<int>(smith),
                                     static_cast<int>(jones), "Smith,John", "Jones"}));
    EXPECT_EQ(loaded(full).captionText(), "Game #" + std::to_string(full) + "  - Smith,John v Jones");
}

TEST_F(GameStorageTest, MissingOrDamagedGamesAreReportedAndLeaveTheDocumentAlone)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    GameDocument& doc = newGame("11-15 23-19");
    // -1 is the number of a game that has not been saved. The last check of the test shows that
    // neither failed load replaced it.
    doc.setGameNumber(-1);
    const std::string before = listing(doc);

    const std::optional<QString> missing = storage.load(doc, 4242);
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, "Game #4242 is not in this library.");

    const qint64 damaged = *db().insert(R"(INSERT INTO "Games" ("Initial Position/Moves") VALUES (?))",
                                        {QByteArray("\xca\x09\x00", 3)}); // one move, on level 2
    const std::optional<QString> error = storage.load(doc, damaged);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("Game #%1 cannot be opened.").arg(damaged)))
        << error->toStdString();
    // The record has to be read and found good before the document is touched, or the two moves of
    // the old game would be lost here.
    EXPECT_EQ(listing(doc), before);
    EXPECT_EQ(doc.gameNumber(), -1);
}

// Comment rows a game carries and what the loaded game shows: rows are taken strictly in
// number order, so a row that no entry can take ends the attachment of the rows after it.
struct AttachCase {
    const char* name;
    // The numbers are inserted straight into both tables, so they can be ones that fit no move of
    // the game.
    std::vector<int> numbers;
    // The entries that have to show their comment and marker after loading. In a game of nine
    // moves, rows 2, 10 and 40 give entry 2 alone; rows 0, 2 and 5 give none, because row 0 comes
    // first and no entry takes it.
    std::vector<int> attached;
};

class StrictAttachment : public GameStorageTest, public testing::WithParamInterface<AttachCase> {};

TEST_P(StrictAttachment, CommentsAndMarkers)
{
    const std::int64_t id = saved(newGame(NestedGame));
    for (int n : GetParam().numbers) {
        // The text carries its own number, so a comment that ends up at another entry is not
        // counted as attached below.
        ASSERT_TRUE(db().execute(R"(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (?, ?, ?))",
                                 {QVariant::fromValue(id), n, QStringLiteral("c%1").arg(n)}));
        ASSERT_TRUE(db().execute(R"(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (?, ?, '!'))",
                                 {QVariant::fromValue(id), n}));
    }
    const GameDocument& doc = loaded(id);
    std::vector<int> withComment;
    std::vector<int> withMarker;
    for (int n = 1; n <= doc.moveCount(); ++n) {
        if (doc.moves().entry(n).comment == "c" + std::to_string(n)) withComment.push_back(n);
        if (doc.moves().entry(n).marker == "!") withMarker.push_back(n);
    }
    EXPECT_EQ(withComment, GetParam().attached);
    EXPECT_EQ(withMarker, GetParam().attached);
}

INSTANTIATE_TEST_SUITE_P(Rows, StrictAttachment,
                         testing::Values(AttachCase{"inOrder", {1, 3, 9}, {1, 3, 9}},
                                         AttachCase{"beyondTheLastMove", {2, 10, 40}, {2}},
                                         AttachCase{"numberZeroStopsTheRest", {0, 2, 5}, {}},
                                         AttachCase{"negativeNumberStopsTheRest", {-3, 1}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the save warns about missing information, and what the information hook then changes.
struct WarningCase {
    const char* name;
    bool interactive;
    bool savedBefore;
    bool complete;
    // The first row of the table warns: an interactive save of an incomplete game without a
    // number. Each of the other rows changes one of these three conditions, and one change is
    // enough to keep the warning away.
    bool warns;
};

class InformationWarning : public GameStorageTest, public testing::WithParamInterface<WarningCase> {};

TEST_P(InformationWarning, BeforeTheFirstSave)
{
    const WarningCase& c = GetParam();
    GameDocument& doc = newGame("11-15");
    // This save has to come before the flag is set from the case, since the helper leaves
    // interactive switched on.
    if (c.savedBefore) saved(doc);
    if (c.complete) {
        const qint64 p = *db().insert(R"(INSERT INTO "Players" ("Last Name") VALUES ('Smith'))");
        doc.applyInformation({"Open", "Leeds", 130745100, "1", "1-0", "", static_cast<int>(p), static_cast<int>(p),
                              "Smith", "Smith"});
    }
    docs.flags.interactive = c.interactive;
    int hookCalls = 0;
    // The hook has to run before the game row is written: the round it sets is found in the stored
    // row, and the document counts as unmodified afterwards.
    const std::optional<SaveFailure> failure = storage.save(doc, docs.prompter, docs.flags, [&](GameDocument& d) {
        ++hookCalls;
        GameInformation info = d.information();
        info.round = "from the dialog";
        d.applyInformation(info);
    });
    ASSERT_FALSE(failure);
    EXPECT_EQ(hookCalls, c.warns ? 1 : 0);
    ASSERT_EQ(docs.prompter.shown.size(), c.warns ? 1u : 0u);
    if (c.warns) {
        EXPECT_EQ(docs.prompter.last().title, "Warning!");
        EXPECT_EQ(docs.prompter.last().icon, MessageIcon::Exclamation);
        EXPECT_EQ(docs.prompter.last().text, GameStorage::MissingInformationWarning);
        EXPECT_EQ(rows(db(), R"(SELECT "Round/Game" FROM "Games" WHERE "GameID" = ?)",
                       {QVariant::fromValue(doc.gameNumber())}),
                  std::vector<std::string>{"from the dialog"});
        EXPECT_FALSE(doc.isModified()) << "the dialog's changes were saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, InformationWarning,
                         testing::Values(WarningCase{"newIncompleteInteractive", true, false, false, true},
                                         WarningCase{"newIncompleteImport", false, false, false, false},
                                         WarningCase{"newComplete", true, false, true, false},
                                         WarningCase{"savedBefore", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStorageTest, AnEngineErrorInMidSaveRollsEverythingBack)
{
    GameDocument& doc = newGame(NestedGame);
    // The first save has no comment and no marker, so the comment count of zero at the end shows
    // that the comment of the failed save was taken back.
    const std::int64_t id = saved(doc);
    // The index as it was before the failing save. The fixed order keeps the comparison
    // independent of the order in which the engine returns rows.
    const std::vector<std::string> positions = rows(db(), R"(SELECT * FROM "Positions" ORDER BY 1, 2, 3)");
    doc.positionAtEntry(3);
    doc.applyAnnotation("??", "a blunder");
    ASSERT_TRUE(play(doc, "@9 26-22"));
    // The marker set above makes the save insert into this table; a game without markers would not
    // run into the failure.
    failInsertsInto(db(), "Move Qualities", "disk full");

    const std::optional<SaveFailure> failure = storage.save(doc, docs.prompter, docs.flags);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, SaveFailure::Kind::Engine);
    EXPECT_EQ(failure->message, "disk full");
    EXPECT_EQ(docs.prompter.last().title, "Error!");
    EXPECT_EQ(docs.prompter.last().text, "disk full");

    // The document has to keep its old number, since that is still the one with a row in Games,
    // and it stays modified so that the unsaved changes are not taken for stored ones.
    EXPECT_EQ(doc.gameNumber(), id);
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.moveCount(), 10);
    EXPECT_EQ(count(db(), "Games"), 1);
    EXPECT_EQ(rowsOf("Games", id), 1);
    EXPECT_EQ(rows(db(), R"(SELECT * FROM "Positions" ORDER BY 1, 2, 3)"), positions);
    EXPECT_EQ(count(db(), "Move Comments"), 0);
}

TEST_F(GameStorageTest, AFailedSaveCanBeRepeatedOnceTheEngineRecovers)
{
    GameDocument& doc = newGame("11-15 23-19");
    doc.positionAtEntry(1);
    doc.applyAnnotation("!", "");
    // The condition limits the failure to the marker "!", so changing the marker to "!!" further
    // down plays the part of an engine that works again.
    failInsertsInto(db(), "Move Qualities", "locked", "NEW.\"Quality\" = '!'");
    docs.flags.interactive = false;
    ASSERT_TRUE(storage.save(doc, docs.prompter, docs.flags));
    EXPECT_TRUE(docs.prompter.shown.empty()) << "an import is told, not shown";
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(count(db(), "Positions"), 0);

    doc.applyAnnotation("!!", "");
    // The repeat uses the same storage and connection, so the failed save must not have left a
    // transaction open behind it.
    ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
    EXPECT_EQ(indexEntriesOf(db(), doc.gameNumber()).size(), 2u);
}

TEST_F(GameStorageTest, GamesTheRecordOrTheIndexCannotHoldAreRefused)
{
    GameDocument& longGame = newGame();
    // This refusal is about the moves, not the number: its message names the 256, nothing is
    // stored and the document stays without a number.
    addKingWalk(longGame, 256);
    const std::optional<SaveFailure> tooLong = storage.save(longGame, docs.prompter, docs.flags);
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->kind, SaveFailure::Kind::Refused);
    EXPECT_TRUE(tooLong->message.contains("256")) << tooLong->message.toStdString();
    EXPECT_EQ(docs.prompter.last().title, "Error!");
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(longGame.gameNumber(), -1);

    // 16777216 is the first number that no longer fits into three bytes. The refusal has to leave
    // no game row, no index entries and no number in the document, and the last save below shows
    // that the limit itself can still be used.
    setNextGameId(db(), PositionIndex::MaxGameId + 1);
    GameDocument& doc = newGame("11-15");
    doc.setModified(true);
    docs.flags.interactive = false;
    const std::optional<SaveFailure> noNumber = storage.save(doc, docs.prompter, docs.flags);
    ASSERT_TRUE(noNumber);
    EXPECT_EQ(noNumber->kind, SaveFailure::Kind::Refused);
    EXPECT_TRUE(noNumber->message.contains("16777215")) << noNumber->message.toStdString();
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(count(db(), "Positions"), 0);
    EXPECT_EQ(doc.gameNumber(), -1);
    EXPECT_TRUE(doc.isModified());

    setNextGameId(db(), PositionIndex::MaxGameId);
    EXPECT_EQ(saved(doc), PositionIndex::MaxGameId) << "the last number that fits is used";
}

TEST_F(GameStorageTest, DeletingRemovesOnlyTheGameRow)
{
    GameDocument& doc = newGame("11-15 23-19");
    doc.positionAtEntry(2);
    doc.applyAnnotation("!", "fine");
    const std::int64_t id = saved(doc);
    const std::int64_t other = saved(newGame("9-14"));

    EXPECT_FALSE(storage.deleteGame(id));
    EXPECT_FALSE(storage.deleteGame(id)) << "a game deleted already is no error";
    EXPECT_EQ(rowsOf("Games", id), 0);
    EXPECT_EQ(rowsOf("Games", other), 1);
    // The comment, the marker and the index entries of the deleted game stay behind, so code that
    // reads these tables has to expect numbers without a row in Games.
    EXPECT_EQ(rowsOf("Move Comments", id), 1);
    EXPECT_EQ(rowsOf("Move Qualities", id), 1);
    EXPECT_EQ(indexEntriesOf(db(), id).size(), 2u);
    // A value is an error text here: without its game row the game cannot be loaded, whatever
    // other rows remain.
    EXPECT_TRUE(storage.load(docs.make(), id));
}

} // namespace
} // namespace cb::test
