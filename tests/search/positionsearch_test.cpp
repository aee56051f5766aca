// The searches over real libraries: the position and run-up searches with their limits, the
// mask and similarity scans against a plain row-by-row scan of the table, the code columns
// kept current by own saves and read again after another connection's commit, progress
// points and Interrupt, and the threshold text.
#include "positionsearch.h"

#include "codecolumns.h"
#include "fen.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "positioncodes.h"
#include "positionindex.h"
#include "positionlibrary.h"
#include "recordtext.h"
#include "savebatch.h"
#include "scans.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace cb::test {
namespace {

class SearchTest : public LibraryTest {
protected:
    GameStorage storage{db()};
    Documents docs{false};

    GameDocument& newGame(const char* script = "", const char* fen = nullptr)
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        if (fen) {
            Position start;
            EXPECT_FALSE(parseFen(fen, start));
            EXPECT_FALSE(doc.setStartPosition(start));
        }
        EXPECT_TRUE(play(doc, script)) << script;
        return doc;
    }

    std::int64_t saved(GameDocument& doc)
    {
        const std::optional<SaveFailure> failure = storage.save(doc, docs.prompter, docs.flags);
        EXPECT_FALSE(failure) << failure->message.toStdString();
        return doc.gameNumber();
    }

    std::int64_t savedGame(const char* script, const char* fen = nullptr) { return saved(newGame(script, fen)); }

    // Random games through a save batch, as an import stores them.
    void importRandomGames(int games, int plies, std::uint64_t seed)
    {
        SaveBatch batch(db());
        ASSERT_FALSE(batch.begin());
        for (int g = 0; g < games; ++g) {
            GameDocument& doc = docs.make();
            doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
            addRandomGame(doc, seed + static_cast<std::uint64_t>(g), plies, g % 3);
            ASSERT_FALSE(batch.save(doc));
        }
        ASSERT_FALSE(batch.finish());
    }

    // The codes of the position at entry e of a stored game.
    Codes codesAt(std::int64_t game, int e)
    {
        GameDocument& doc = docs.make();
        EXPECT_FALSE(storage.load(doc, game, e));
        return doc.codes().position;
    }

    PositionSearch search{db()};
};

std::vector<SearchHit> hitsOf(std::initializer_list<std::pair<std::int64_t, int>> items)
{
    std::vector<SearchHit> hits;
    for (const auto& [game, entry] : items) hits.push_back({game, entry});
    return hits;
}

// --- Position and run-up ------------------------------------------------------------------

TEST_F(SearchTest, SavedGameFindsItselfAtEachOccurrenceAndNothingElse)
{
    const std::int64_t a = savedGame("11-15 23-19 8-11 22-17");
    const std::int64_t b = savedGame("11-15 23-19 9-14 22-17");
    GameDocument& doc = newGame("11-15 23-19");

    const SearchOutcome both = search.findPosition(doc.codes().position);
    EXPECT_FALSE(both.error);
    EXPECT_EQ(both.hits, hitsOf({{a, 2}, {b, 2}}));
    EXPECT_EQ(both.hitList(), QString("%1,%2").arg(a).arg(b));
    EXPECT_EQ(both.plyList(), QString("|%1/%3|%2/%3").arg(a).arg(b).arg(QChar(2)));

    ASSERT_TRUE(play(doc, "8-11 22-17"));
    EXPECT_EQ(search.findPosition(doc.codes().position).hits, hitsOf({{a, 4}}));

    GameDocument& unsaved = newGame("9-13 24-20");
    EXPECT_TRUE(search.findPosition(unsaved.codes().position).hits.empty());
    EXPECT_TRUE(search.findRunUp(unsaved.codes().position, runUpOf(unsaved)).hits.empty());
    EXPECT_STREQ(notFoundMessage(SearchKind::Position), "This position does not occur in any other games.");
    EXPECT_STREQ(notFoundMessage(SearchKind::RunUp), "This run-up does not occur in any other games.");
}

TEST_F(SearchTest, OtherMoveOrderIsTheSamePositionButNotTheSameRunUp)
{
    const std::int64_t direct = savedGame("11-15 23-19 8-11 22-17");
    const std::int64_t swapped = savedGame("11-15 22-17 8-11 23-19");
    GameDocument& doc = newGame("11-15 23-19 8-11 22-17");
    const Codes here = doc.codes().position;

    EXPECT_EQ(search.findPosition(here).hits, hitsOf({{direct, 4}, {swapped, 4}}));
    EXPECT_EQ(search.findRunUp(here, runUpOf(doc)).hits, hitsOf({{direct, 4}}));
}

// The run-up through games with variations before, inside and after it, nested, side by side
// and from a set-up position with White to move (every position of such a game is stored as its
// colour-reversed twin). Each game is checked by its listing ("move/level"), so the cases show
// the tree the walk reads; the entry found must be the one at which the game stands in the
// searched position.
struct RunUpCase {
    const char* name;
    const char* game;    // the stored game's script
    const char* listing; // its moves as the tree holds them
    const char* runUp;   // the moves played from the start to the searched position
    int entry;           // where the run-up ends in the game; 0 when the game lacks it
    const char* fen = nullptr; // the start of both, when not the standard start
};

void PrintTo(const RunUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunUpThroughVariations : public SearchTest, public testing::WithParamInterface<RunUpCase> {};

TEST_P(RunUpThroughVariations, FindsTheGameAtTheEntryWhereTheRunUpEnds)
{
    const RunUpCase& c = GetParam();
    GameDocument& stored = newGame(c.game, c.fen);
    EXPECT_EQ(listing(stored), c.listing);
    const std::int64_t game = saved(stored);
    GameDocument& doc = newGame(c.runUp, c.fen);
    const Codes here = doc.codes().position;
    // The game holds the position (the walk is asked about it), whether it has the run-up or not.
    ASSERT_FALSE(search.findPosition(here).hits.empty());

    const SearchOutcome outcome = search.findRunUp(here, runUpOf(doc));
    EXPECT_FALSE(outcome.error);
    if (c.entry == 0) {
        EXPECT_TRUE(outcome.hits.empty());
        return;
    }
    EXPECT_EQ(outcome.hits, hitsOf({{game, c.entry}}));
    // The game opens there at the searched position.
    EXPECT_EQ(codesAt(game, c.entry), here);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RunUpThroughVariations,
    testing::Values(
        // An alternative to a move already matched is passed over: the game's line goes on.
        RunUpCase{"VariationBefore", "11-15 ( 9-13 22-18 ) 23-19 8-11 22-17",
                  "11-15/1 9-13/2 22-18/2 23-19/1 8-11/1 22-17/1", "11-15 23-19 8-11", 5},
        RunUpCase{"TwoAlternativesBefore", "11-15 ( 9-14 ( 10-14 24-20 ) 22-18 ) 23-19 8-11",
                  "11-15/1 9-14/2 10-14/3 24-20/3 22-18/2 23-19/1 8-11/1", "11-15 23-19 8-11", 7},
        RunUpCase{"VariationInsideTheRunUpPassedOver", "11-15 23-19 ( 22-18 15x22 25x18 ) 8-11",
                  "11-15/1 23-19/1 22-18/2 15x22/2 25x18/2 8-11/1", "11-15 23-19 8-11", 6},
        RunUpCase{"VariationAfter", "11-15 23-19 8-11 ( 9-13 ) 22-17", "11-15/1 23-19/1 8-11/1 9-13/2 22-17/1",
                  "11-15 23-19 8-11", 3},
        // The run-up takes a variation where its next move is the alternative.
        RunUpCase{"RunUpEndsInAVariation", "11-15 23-19 ( 22-18 15x22 25x18 ) 8-11",
                  "11-15/1 23-19/1 22-18/2 15x22/2 25x18/2 8-11/1", "11-15 22-18 15x22 25x18", 5},
        RunUpCase{"RunUpThroughTheSecondAlternative", "11-15 ( 9-14 ( 10-14 24-20 ) 22-18 ) 23-19",
                  "11-15/1 9-14/2 10-14/3 24-20/3 22-18/2 23-19/1", "10-14 24-20", 4},
        RunUpCase{"RunUpInANestedVariation", "11-15 23-19 ( 22-17 8-11 ( 9-13 17-14 ) 17-13 ) 8-11",
                  "11-15/1 23-19/1 22-17/2 8-11/2 9-13/3 17-14/3 17-13/2 8-11/1", "11-15 22-17 9-13 17-14", 6},
        RunUpCase{"RunUpPastANestedVariation", "11-15 23-19 ( 22-17 8-11 ( 9-13 17-14 ) 17-13 ) 8-11",
                  "11-15/1 23-19/1 22-17/2 8-11/2 9-13/3 17-14/3 17-13/2 8-11/1", "11-15 22-17 8-11 17-13", 7},
        // 22-18 after 11-15 is the alternative to 23-19, not the move after 9-14 in the variation
        // before it.
        RunUpCase{"AlternativeToAMatchedMoveIsNotFollowed", "11-15 ( 9-14 22-18 ) 23-19 ( 22-18 )",
                  "11-15/1 9-14/2 22-18/2 23-19/1 22-18/2", "11-15 22-18", 5},
        // The same move twice among the alternatives: the line of the second has the run-up.
        RunUpCase{"RepeatedAlternative", "11-15 ( 9-13 22-18 ) ( 9-13 24-20 )",
                  "11-15/1 9-13/2 9-13/3 24-20/3 22-18/2", "9-13 24-20", 4},
        // The position is reached by another order inside a variation: no run-up.
        RunUpCase{"OtherOrderInAVariation", "9-13 ( 11-15 22-17 8-11 23-19 ) 22-18",
                  "9-13/1 11-15/2 22-17/2 8-11/2 23-19/2 22-18/1", "11-15 23-19 8-11 22-17", 0},
        // White moves first from the standard arrangement: the record has a start header and each
        // position is stored as its colour-reversed twin.
        RunUpCase{"ColourReversedWithVariations", "22-18 ( 24-20 10-15 ) 12-16 ( 11-16 ) 24-20",
                  "22-18/1 24-20/2 10-15/2 12-16/1 11-16/2 24-20/1", "22-18 12-16 24-20", 6, "W:W21-32:B1-12"},
        RunUpCase{"ColourReversedRunUpInAVariation", "22-18 ( 24-20 10-15 ) 12-16 ( 11-16 ) 24-20",
                  "22-18/1 24-20/2 10-15/2 12-16/1 11-16/2 24-20/1", "24-20 10-15", 3, "W:W21-32:B1-12"}),
    [](const testing::TestParamInfo<RunUpCase>& info) { return std::string(info.param.name); });

TEST_F(SearchTest, ColourReversedTwinIsThePositionButNotTheRunUp)
{
    // After 22-18 9-14 with White moving first, and after 11-15 24-19 from the standard start:
    // the same position with the colours exchanged. The run-up compares the moves as played, so
    // the twin's game, which played the turned moves, is found by the position search only.
    const char* whiteFirst = "W:W21-32:B1-12";
    const std::int64_t same = savedGame("22-18 ( 23-19 ) 9-14", whiteFirst);
    const std::int64_t twin = savedGame("11-15 ( 9-13 ) 24-19");
    GameDocument& doc = newGame("22-18 9-14", whiteFirst);
    EXPECT_EQ(search.findPosition(doc.codes().position).hits, hitsOf({{same, 3}, {twin, 3}}));
    EXPECT_EQ(search.findRunUp(doc.codes().position, runUpOf(doc)).hits, hitsOf({{same, 3}}));
    GameDocument& black = newGame("11-15 24-19");
    EXPECT_EQ(search.findRunUp(black.codes().position, runUpOf(black)).hits, hitsOf({{twin, 3}}));
}

TEST_F(SearchTest, StartPositionHasNoRunUp)
{
    savedGame("11-15 23-19");
    GameDocument& doc = newGame("11-15 23-19");
    doc.positionAtEntry(0);
    EXPECT_TRUE(runUpOf(doc).empty());
    EXPECT_TRUE(search.findRunUp(doc.codes().position, runUpOf(doc)).hits.empty());
    EXPECT_TRUE(search.findPosition(doc.codes().position).hits.empty());
    // Even a row that holds the start board: an empty run-up is never matched.
    EXPECT_EQ(runUpEntry("", {}), 0);
}

// The walk over record texts that end early or hold what no save writes.
TEST(RunUpWalk, EndsWithTheLineOrTheRecord)
{
    Documents docs{false};
    const auto runUp = [&docs](const char* script) {
        GameDocument& doc = docs.make();
        EXPECT_TRUE(play(doc, script)) << script;
        return runUpOf(doc);
    };
    GameDocument& game = docs.make();
    ASSERT_TRUE(play(game, "11-15 23-19 ( 22-18 ) 8-11"));
    std::string record;
    ASSERT_FALSE(game.recordText(record));
    ASSERT_EQ(record.size(), 4 * 2 + 1u);

    EXPECT_EQ(runUpEntry(record, runUp("11-15 23-19 8-11")), 4);
    EXPECT_EQ(runUpEntry(record, runUp("11-15 22-18")), 3);
    // The variation, and the game, end before the run-up does.
    EXPECT_EQ(runUpEntry(record, runUp("11-15 22-18 15x22")), 0);
    EXPECT_EQ(runUpEntry(record, runUp("11-15 23-19 8-11 22-17")), 0);
    EXPECT_EQ(runUpEntry(record, {}), 0);
    EXPECT_EQ(runUpEntry("", runUp("11-15")), 0);

    // Without its count byte the record still holds its four moves; cut inside the last word it
    // holds three.
    const std::string uncounted = record.substr(0, record.size() - 1);
    EXPECT_EQ(runUpEntry(uncounted, runUp("11-15 23-19 8-11")), 4);
    EXPECT_EQ(runUpEntry(uncounted.substr(0, uncounted.size() - 1), runUp("11-15 23-19 8-11")), 0);
    // A word of level 0 ends the moves, as the count byte does.
    std::string stopped = record;
    stopped[2 * 2 + 1] = static_cast<char>(stopped[2 * 2 + 1] & 3);
    EXPECT_EQ(runUpEntry(stopped, runUp("11-15 23-19 8-11")), 0);
    EXPECT_EQ(runUpEntry(stopped, runUp("11-15 23-19")), 2);

    // A set-up game: its header is passed over.
    GameDocument& setUp = docs.make();
    Position start;
    ASSERT_FALSE(parseFen("W:W21-32:B1-12", start));
    ASSERT_FALSE(setUp.setStartPosition(start));
    ASSERT_TRUE(play(setUp, "22-18 9-14"));
    ASSERT_FALSE(setUp.recordText(record));
    EXPECT_EQ(runUpEntry(record, runUpOf(setUp)), 2);
    EXPECT_EQ(runUpEntry(record.substr(0, RecordHeaderSize), runUpOf(setUp)), 0);
}

TEST_F(SearchTest, ColourReversedTwinSharesTheCodes)
{
    // After 11-15 with White to move, and after White's 22-18 from the start with White to
    // move first: the same position seen from the other side.
    const std::int64_t black = savedGame("11-15");
    const std::int64_t white = savedGame("22-18", "W:W21-32:B1-12");
    GameDocument& doc = newGame("11-15");
    EXPECT_EQ(search.findPosition(doc.codes().position).hits, hitsOf({{black, 1}, {white, 1}}));
    EXPECT_EQ(search.findMask(doc.codes()).hits, hitsOf({{black, 1}, {white, 1}}));
}

TEST_F(SearchTest, MoreThan1200OccurrencesGiveExactlyTheFirst1200OfTheRow)
{
    // Two kings walking to and fro: each of four positions occurs 50 times in each game.
    for (int g = 0; g < 25; ++g) {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        addKingWalk(doc, 200);
        saved(doc);
    }
    GameDocument& doc = docs.make();
    addKingWalk(doc, 4);
    const Codes codes = doc.codes().position;
    const QByteArray row = indexBytes(db(), codes);
    ASSERT_EQ(row.size(), 25 * 50 * 4);

    const SearchOutcome outcome = search.findPosition(codes);
    EXPECT_TRUE(outcome.limitReached);
    ASSERT_EQ(outcome.hits.size(), 1200u);
    for (std::size_t i = 0; i < outcome.hits.size(); ++i) {
        ASSERT_EQ(PositionIndex::entry(outcome.hits[i].game, outcome.hits[i].entry), row.mid(4 * i, 4)) << i;
    }
    EXPECT_EQ(outcome.distinctGames(), 24);

    const SearchOutcome runUp = search.findRunUp(codes, runUpOf(doc));
    EXPECT_TRUE(runUp.limitReached);
    ASSERT_EQ(runUp.hits.size(), 1200u);
    // Every entry of the row is a game with the run-up; each is reached after its four moves.
    EXPECT_EQ(runUp.hits.front().entry, 4);
    EXPECT_EQ(runUp.hits.back().game, outcome.hits.back().game);
}

TEST_F(SearchTest, DeletedGameIsListedByThePositionSearchAndSkippedByTheRunUp)
{
    const std::int64_t gone = savedGame("11-15 23-19 8-11");
    const std::int64_t kept = savedGame("11-15 23-19 8-11");
    ASSERT_FALSE(storage.deleteGame(gone));
    GameDocument& doc = newGame("11-15 23-19 8-11");
    EXPECT_EQ(search.findPosition(doc.codes().position).hits, hitsOf({{gone, 3}, {kept, 3}}));
    EXPECT_EQ(search.findRunUp(doc.codes().position, runUpOf(doc)).hits, hitsOf({{kept, 3}}));
}

TEST_F(SearchTest, EmptyIndexFindsNothing)
{
    GameDocument& doc = newGame("11-15 23-19");
    for (const SearchOutcome& o :
         {search.findPosition(doc.codes().position), search.findRunUp(doc.codes().position, runUpOf(doc)),
          search.findMask(doc.codes()), search.findSimilar(doc.codes().position, 32)}) {
        EXPECT_FALSE(o.error);
        EXPECT_TRUE(o.hits.empty());
        EXPECT_FALSE(o.limitReached);
        EXPECT_EQ(o.examined, 0);
    }
}

TEST_F(SearchTest, EngineErrorEndsTheSearchWithTheEngineMessage)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    savedGame("11-15 23-19");
    GameDocument& doc = newGame("11-15 23-19");
    ASSERT_TRUE(db().execute(R"(ALTER TABLE "Positions" RENAME TO "Moved")"));
    for (const SearchOutcome& o : {search.findPosition(doc.codes().position), search.findMask(doc.codes())}) {
        ASSERT_TRUE(o.error);
        EXPECT_TRUE(o.error->contains("Positions")) << o.error->toStdString();
    }
}

// --- Mask and similarity against a plain row-by-row scan ------------------------------------

// The scans as a row-by-row pass over the table in its stored order, with the hit list kept as
// text and searched for each game.
SearchOutcome plainScan(Database& db, bool mask, const PositionCodes& board, int threshold,
                        std::int64_t rows = -1)
{
    SearchOutcome outcome;
    std::optional<QSqlQuery> q = db.select(R"(SELECT * FROM "Positions" ORDER BY 1, 2, 3)");
    EXPECT_TRUE(q);
    QString hitList = ",";
    while (q && q->next() && outcome.examined != rows) {
        const Codes s{q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()};
        bool match;
        if (mask) {
            match = (s.c1 & board.mask.c1) == board.position.c1 && (s.c2 & board.mask.c2) == board.position.c2 &&
                    (s.c3 & board.mask.c3) == board.position.c3;
        } else {
            std::int16_t differences = 0;
            poslib::countdifferences(s.c1, s.c2, s.c3, board.position.c1, board.position.c2, board.position.c3,
                                     static_cast<std::int16_t>(threshold), differences);
            match = differences <= threshold;
        }
        if (match) {
            QByteArray games = q->value(3).toByteArray();
            while (games.size() >= 4 && outcome.hits.size() < 1200) {
                const auto* b = reinterpret_cast<const unsigned char*>(games.constData());
                const std::int64_t id = b[0] | (b[1] << 8) | (b[2] << 16);
                const QString item = QString::number(id) + ',';
                if (!hitList.contains(',' + item)) {
                    hitList += item;
                    outcome.hits.push_back({id, b[3]});
                }
                games.remove(0, 4);
            }
        }
        if (outcome.hits.size() >= 1200) {
            outcome.limitReached = true;
            break;
        }
        ++outcome.examined;
    }
    return outcome;
}

class ScanTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        importRandomGames(120, 40, 77);
    }
};

TEST_F(ScanTest, FastScanListsWhatThePlainScanLists)
{
    ASSERT_GT(count(db(), "Positions"), 3000);
    // Boards from the library's own games, early, middle and late, and a thin endgame board
    // whose mask keeps many rows.
    std::vector<PositionCodes> boards;
    for (const auto& [game, entry] : {std::pair{1, 1}, {7, 6}, {33, 15}, {64, 30}, {101, 38}}) {
        GameDocument& doc = docs.make();
        ASSERT_FALSE(storage.load(doc, game, entry));
        boards.push_back(doc.codes());
    }
    Position thin;
    ASSERT_FALSE(parseFen("B:W27:B9", thin));
    boards.push_back(encode(thin));

    for (std::size_t b = 0; b < boards.size(); ++b) {
        SCOPED_TRACE(b);
        const SearchOutcome fastMask = search.findMask(boards[b]);
        const SearchOutcome plainMask = plainScan(db(), true, boards[b], 0);
        EXPECT_FALSE(fastMask.error);
        EXPECT_EQ(fastMask.hits, plainMask.hits);
        EXPECT_EQ(fastMask.limitReached, plainMask.limitReached);
        for (int threshold : {0, 1, 3, 6, 12, 32}) {
            SCOPED_TRACE(threshold);
            const SearchOutcome fast = search.findSimilar(boards[b].position, threshold);
            const SearchOutcome plain = plainScan(db(), false, boards[b], threshold);
            EXPECT_EQ(fast.hits, plain.hits);
            EXPECT_EQ(fast.limitReached, plain.limitReached);
            if (!fast.limitReached) {
                EXPECT_EQ(fast.examined, plain.examined);
            }
        }
    }
    // The board's own position is 0 squares away: threshold 0 finds game 33 there.
    const std::vector<SearchHit> own = search.findSimilar(boards[2].position, 0).hits;
    EXPECT_NE(std::find_if(own.begin(), own.end(), [](const SearchHit& h) { return h.game == 33; }), own.end());
    EXPECT_TRUE(search.findSimilar(boards[2].position, -1).hits.empty());
    // A library file's columns are read once; a server's again after any transaction of
    // another client ended, of the server's other databases too (the tests that run beside).
    if (!onServer()) {
        EXPECT_EQ(CodeColumns::of(db()).loads(), 1);
    }
}

TEST_F(ScanTest, InterruptStopsAtTheNextProgressPoint)
{
    std::vector<std::int64_t> points;
    const PositionCodes everything{};
    const SearchOutcome outcome = search.findMask(everything, [&](std::int64_t examined, int found) {
        points.push_back(examined);
        EXPECT_LE(found, 1200);
        return examined < 2 * ScanProgressRows;
    });
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(outcome.examined, 2 * ScanProgressRows);
    EXPECT_EQ(points, (std::vector<std::int64_t>{ScanProgressRows, 2 * ScanProgressRows}));
    EXPECT_EQ(outcome.hits, plainScan(db(), true, everything, 0, 2 * ScanProgressRows).hits);

    // Uninterrupted: a point after every whole stretch, none for the rest.
    points.clear();
    const SearchOutcome whole = search.findSimilar(Codes{}, -1, [&](std::int64_t examined, int) {
        points.push_back(examined);
        return true;
    });
    const std::int64_t rows = count(db(), "Positions");
    EXPECT_EQ(whole.examined, rows);
    EXPECT_EQ(static_cast<std::int64_t>(points.size()), rows / ScanProgressRows);
}

TEST_F(ScanTest, OwnSavesAreMergedAndOtherProgramsCommitsReadAgain)
{
    CodeColumns& columns = CodeColumns::of(db());
    const PositionCodes everything{};
    // A library file's columns are read again only after another connection's commit; a
    // server's after any transaction ended, the own save's too: there once per search at most.
    auto expectLoads = [&](int fileLoads, int searches) {
        if (onServer())
            EXPECT_LE(columns.loads(), searches);
        else
            EXPECT_EQ(columns.loads(), fileLoads);
    };
    const std::int64_t before = search.findSimilar(Codes{}, -1).examined;
    EXPECT_EQ(columns.loads(), 1);

    // An own save: its new positions are in the columns, in code order, without a reload.
    GameDocument& doc = newGame();
    addKingWalk(doc, 3);
    const std::int64_t mine = saved(doc);
    for (const Codes& c : doc.codesAfterEntries())
        if (c != doc.codesAfterEntries().front()) {
            ASSERT_EQ(indexBytes(db(), c).size(), 4);
        }
    const SearchOutcome afterSave = search.findSimilar(doc.codes().position, 0);
    expectLoads(1, 2);
    EXPECT_EQ(afterSave.examined, count(db(), "Positions"));
    EXPECT_GT(afterSave.examined, before);
    EXPECT_EQ(afterSave.hits, plainScan(db(), false, doc.codes(), 0).hits);
    EXPECT_NE(std::find(afterSave.hits.begin(), afterSave.hits.end(), SearchHit{mine, 3}), afterSave.hits.end());
    EXPECT_EQ(search.findMask(everything).hits, plainScan(db(), true, everything, 0).hits);

    // Another connection's commit: the columns are read again.
    {
        Database other;
        ASSERT_TRUE(other.open(db().path()));
        GameStorage otherStorage(other);
        Documents otherDocs{false};
        GameDocument& theirs = otherDocs.make();
        theirs.setNotSpecifiedPlayer(*otherStorage.notSpecifiedPlayer());
        addKingWalk(theirs, 5);
        ASSERT_FALSE(otherStorage.save(theirs, otherDocs.prompter, otherDocs.flags));
    }
    const int loadsBeforeOther = columns.loads();
    const SearchOutcome afterOther = search.findMask(everything);
    EXPECT_GT(columns.loads(), loadsBeforeOther);
    expectLoads(2, 4);
    EXPECT_EQ(afterOther.hits, plainScan(db(), true, everything, 0).hits);
    EXPECT_EQ(search.findSimilar(Codes{}, -1).examined, count(db(), "Positions"));
}

// Within one snapshot nothing can have changed: the columns are not read again (on a server its
// snapshot shows that no transaction ended meanwhile).
TEST_F(ScanTest, SearchesInOneSnapshotReadTheColumnsOnce)
{
    CodeColumns& columns = CodeColumns::of(db());
    ASSERT_TRUE(db().beginSnapshot());
    ASSERT_FALSE(columns.refresh());
    const int loads = columns.loads();
    ASSERT_FALSE(columns.refresh());
    EXPECT_EQ(columns.loads(), loads);
    EXPECT_EQ(static_cast<std::int64_t>(columns.size()), count(db(), "Positions"));
    ASSERT_TRUE(db().commit());
}

// The index notifications behind the columns: told at commit, forgotten at rollback, at once
// outside a transaction, and the last call when the Database goes.
TEST_F(SearchTest, IndexWritesReachObserversOnlyWhenCommitted)
{
    struct Recorder : IndexObserver {
        std::vector<Codes> written;
        std::vector<bool> closed;
        void positionsWritten(const std::vector<Codes>& codes) override
        {
            written.insert(written.end(), codes.begin(), codes.end());
        }
        void libraryClosed(bool destroyed) override { closed.push_back(destroyed); }
    } recorder;
    {
        Database other;
        ASSERT_TRUE(other.open(db().path()));
        other.addIndexObserver(&recorder);
        ASSERT_TRUE(other.begin());
        other.notePositionsWritten({{1, 2, 3}});
        ASSERT_TRUE(other.rollback());
        EXPECT_TRUE(recorder.written.empty());
        ASSERT_TRUE(other.begin());
        other.notePositionsWritten({{1, 2, 3}});
        other.notePositionsWritten({{4, 5, 6}});
        EXPECT_TRUE(recorder.written.empty());
        ASSERT_TRUE(other.commit());
        EXPECT_EQ(recorder.written, (std::vector<Codes>{{1, 2, 3}, {4, 5, 6}}));
        other.notePositionsWritten({{7, 8, 9}});
        EXPECT_EQ(recorder.written.size(), 3u);
        // A real save tells of every position it wrote.
        recorder.written.clear();
        GameStorage otherStorage(other);
        GameDocument& doc = newGame("11-15 23-19 8-11");
        ASSERT_FALSE(otherStorage.save(doc, docs.prompter, docs.flags));
        EXPECT_EQ(recorder.written.size(), 3u);
        EXPECT_NE(std::find(recorder.written.begin(), recorder.written.end(), doc.codes().position),
                  recorder.written.end());
    }
    EXPECT_EQ(recorder.closed, (std::vector<bool>{false, true}));
}

// --- Limits and first occurrences, on rows written directly ---------------------------------

class SyntheticIndexTest : public LibraryTest {
protected:
    // Writes rows (codes, entries) through a second connection, as another program would.
    void writeRows(const std::vector<std::pair<Codes, QByteArray>>& rows)
    {
        Database other;
        ASSERT_TRUE(other.open(db().path()));
        ASSERT_TRUE(other.begin());
        for (const auto& [codes, games] : rows)
            ASSERT_TRUE(other.execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))",
                                      {codes.c1, codes.c2, codes.c3, games}))
                << other.lastError().toStdString();
        ASSERT_TRUE(other.commit());
    }
    PositionSearch search{db()};
};

TEST_F(SyntheticIndexTest, EachGameOnceWithItsFirstOccurrenceInCodeOrder)
{
    // Game 5 after entries 3 and 9 in one row, and again in an earlier and a later row.
    writeRows({{{2, 0, 0}, PositionIndex::entry(5, 3) + PositionIndex::entry(6, 1) + PositionIndex::entry(5, 9)},
               {{-7, 0, 0}, PositionIndex::entry(7, 2)},
               {{9, 0, 0}, PositionIndex::entry(5, 4) + PositionIndex::entry(70000, 5)}});
    const SearchOutcome outcome = search.findSimilar(Codes{}, 32);
    // Codes compare as signed numbers: the row of -7 comes first.
    EXPECT_EQ(outcome.hits, hitsOf({{7, 2}, {5, 3}, {6, 1}, {70000, 5}}));
    EXPECT_EQ(outcome.examined, 3);
    EXPECT_EQ(outcome.plyList(), QString("|7/%1|5/%2|6/%3|70000/%4").arg(QChar(2), QChar(3), QChar(1), QChar(5)));
}

TEST_F(SyntheticIndexTest, ScanStopsAt1200Games)
{
    std::vector<std::pair<Codes, QByteArray>> rows;
    for (int i = 0; i < 1300; ++i) rows.push_back({{i, 0, 0}, PositionIndex::entry(1000 + i, 1 + i % 200)});
    // Two more games in the row that reaches the limit: only the first is taken.
    rows[1199].second += PositionIndex::entry(9000, 1) + PositionIndex::entry(9001, 1);
    writeRows(rows);
    const SearchOutcome outcome = search.findSimilar(Codes{}, 32);
    EXPECT_TRUE(outcome.limitReached);
    ASSERT_EQ(outcome.hits.size(), 1200u);
    EXPECT_EQ(outcome.hits[1198], (SearchHit{2198, 1 + 1198 % 200}));
    EXPECT_EQ(outcome.hits[1199], (SearchHit{2199, 1 + 1199 % 200}));
    EXPECT_EQ(outcome.examined, 1199);
    EXPECT_EQ(outcome.distinctGames(), 1200);
}

// --- The scan's square count and the threshold text ---------------------------------------

TEST(ScanLoops, DifferencesEqualThePositionLibrarysCount)
{
    std::mt19937 engine(5);
    const auto rng = [&engine] { return static_cast<std::uint32_t>(engine()); };
    std::vector<std::array<std::uint32_t, 6>> cases;
    for (int i = 0; i < 20000; ++i)
        cases.push_back({rng(), rng(), rng(), rng(), rng(), rng()});
    // Only the squares that straddle two words: square 11 (bits 30-32) and 22 (bits 63-65).
    for (std::uint32_t a : {0u, 1u << 30, 1u << 31, 3u << 30})
        for (std::uint32_t b : {0u, 1u, 1u << 31})
            for (std::uint32_t c : {0u, 1u, 2u, 3u}) cases.push_back({a, b, c, 0, 0, 0});
    for (const auto& k : cases) {
        const Codes a{static_cast<std::int32_t>(k[0]), static_cast<std::int32_t>(k[1]), static_cast<std::int32_t>(k[2])};
        const Codes b{static_cast<std::int32_t>(k[3]), static_cast<std::int32_t>(k[4]), static_cast<std::int32_t>(k[5])};
        ASSERT_EQ(scan::differences(k[0], k[1], k[2], k[3], k[4], k[5]), countDifferences(a, b));
    }
    // The marking loops over the same cases.
    std::vector<std::uint32_t> c1, c2, c3;
    for (const auto& k : cases) {
        c1.push_back(k[0]);
        c2.push_back(k[1]);
        c3.push_back(k[2]);
    }
    std::vector<std::uint8_t> flags(cases.size());
    const Codes board{static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng())};
    for (int threshold : {0, 10, 16, 20, 32}) {
        scan::markSimilar(c1.data(), c2.data(), c3.data(), cases.size(), board, threshold, flags.data());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Codes row{static_cast<std::int32_t>(c1[i]), static_cast<std::int32_t>(c2[i]),
                            static_cast<std::int32_t>(c3[i])};
            ASSERT_EQ(flags[i], countDifferences(row, board) <= threshold) << i;
        }
    }
}

TEST(ThresholdText, NumbersRoundedAndEverythingElseRefused)
{
    const struct {
        const char* text;
        std::optional<int> threshold;
    } cases[] = {
        {"2", 2},        {" 3 ", 3},        {"0", 0},         {"2.5", 2},      {"3.5", 4},
        {"-1", -1},      {"1e1", 10},       {"32767", 32767}, {"-32768", -32768},
        {"32768", {}},   {"100000", {}},    {"abc", {}},      {"", {}},        {"   ", {}},
        {"2 squares", {}}, {"inf", {}},     {"nan", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(thresholdFromText(c.text), c.threshold) << c.text;
}

} // namespace
} // namespace cb::test
