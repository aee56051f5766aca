// The opening explorer's tree over a small library whose counts are worked out by hand below:
// main lines only, transpositions, the start position (not in the index) and set-up starts,
// colour-reversed twins (which share a position's codes), a game that ends at the position, a
// game that comes to a position twice, and the main lines kept current as this connection and
// another one save and delete, as a compaction replaces the library, and through a background
// read.
#include "openingtree.h"

#include "database.h"
#include "fen.h"
#include "gamesquery.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarymaintenance.h"
#include "librarytest.h"
#include "mainlines.h"
#include "storagetestsupport.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <sstream>

namespace cb::test {
namespace {

Position at(const char* fen)
{
    Position p;
    const std::optional<std::string> problem = parseFen(fen, p);
    EXPECT_FALSE(problem) << fen;
    return p;
}

// The position after moves from the standard start.
Position after(const char* moves)
{
    GameFixture f;
    EXPECT_TRUE(play(f.doc, moves)) << moves;
    return f.doc.position();
}

// A tree as "MOVE GAMES BLACKWINS DRAWS WHITEWINS" lines and "| N games".
std::string listed(const OpeningTreeResult& tree)
{
    std::ostringstream out;
    if (tree.error) return "error: " + tree.error->toStdString();
    for (const TreeMove& m : tree.moves)
        out << m.text().toStdString() << ' ' << m.games << ' ' << m.blackWins << ' ' << m.draws << ' ' << m.whiteWins
            << "; ";
    out << "| " << tree.games;
    return out.str();
}

class OpeningTreeTest : public LibraryTest {
protected:
    std::int64_t store(const char* script, const char* result, const char* fen = nullptr)
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(GameStorage(db()).notSpecifiedPlayer().value_or(0));
        if (fen) {
            EXPECT_FALSE(doc.setStartPosition(at(fen)));
        }
        EXPECT_TRUE(play(doc, script)) << script;
        GameInformation info = doc.information();
        info.result = result;
        doc.setInformation(info);
        EXPECT_FALSE(GameStorage(db()).save(doc, docs.prompter, docs.flags));
        return doc.gameNumber();
    }

    // The held-out games:
    //   G1 11-15 23-19 8-11 22-17 4-8                  1-0      (the Old Fourteenth)
    //   G2 11-15 22-17 8-11 23-19 4-8 17-13            1/2-1/2  (the same by another order)
    //   G3 11-15 23-19 9-14 (8-11 22-17) 22-17         0-1      (the variation does not count)
    //   G4 9-14 22-18                                  *        (no result: counts in games only)
    //   G5 11-15                                       1-0      (ends after its first move)
    //   G6 from 11-15 23-19, Black to move: 8-11 22-17 1/2-1/2  (a set-up start)
    //   G7 from the start board, White to move: 22-18 11-15  0-1 (its first position is the
    //      colour-reversed twin of the one after 11-15)
    void storeGames()
    {
        g1 = store("11-15 23-19 8-11 22-17 4-8", "1-0");
        g2 = store("11-15 22-17 8-11 23-19 4-8 17-13", "1/2-1/2");
        g3 = store("11-15 23-19 9-14 ( 8-11 22-17 ) 22-17", "0-1");
        g4 = store("9-14 22-18", "*");
        g5 = store("11-15", "1-0");
        g6 = store("8-11 22-17", "1/2-1/2", "B:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15");
        g7 = store("22-18 11-15", "0-1", "W:W21-32:B1-12");
    }

    Documents docs{false};
    std::int64_t g1 = 0, g2 = 0, g3 = 0, g4 = 0, g5 = 0, g6 = 0, g7 = 0;
};

struct TreeCase {
    const char* name;
    const char* moves; // from the standard start; nullptr: fen
    const char* fen;
    const char* tree;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeAt : public OpeningTreeTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(TreeAt, CountsTheMainLinesThatPassThroughThePosition)
{
    storeGames();
    const TreeCase& c = GetParam();
    const Position position = c.moves ? after(c.moves) : at(c.fen);
    EXPECT_EQ(listed(OpeningTree(db()).at(position)), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOut, TreeAt,
    testing::Values(
        // G1-G5 start there; the set-up games do not (G7's board is the start's, but White moves).
        TreeCase{"start", "", nullptr, "11-15 4 2 1 1; 9-14 1 0 0 0; | 5"},
        // G5 ends here; G7's first position shares these codes with Black to move.
        TreeCase{"after11to15", "11-15", nullptr, "23-19 2 1 0 1; 22-17 1 0 1 0; | 4"},
        // G3's variation 8-11 does not count; G6 starts here.
        TreeCase{"afterTwoMoves", "11-15 23-19", nullptr, "8-11 2 1 1 0; 9-14 1 0 0 1; | 3"},
        // G1 and G2 by their two orders; G6 ends here; G3's variation reaches it but does not count.
        TreeCase{"transposition", "11-15 23-19 8-11 22-17", nullptr, "4-8 2 1 1 0; | 3"},
        TreeCase{"transpositionTheOtherWay", "11-15 22-17 8-11 23-19", nullptr, "4-8 2 1 1 0; | 3"},
        TreeCase{"oldFourteenth", "11-15 23-19 8-11 22-17 4-8", nullptr, "17-13 1 0 1 0; | 2"},
        // The twin of the position after 11-15: only G7 stands there with Black to move.
        TreeCase{"colourReversedTwin", nullptr, "B:W18,21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12",
                 "11-15 1 0 0 1; | 1"},
        TreeCase{"setUpStart", nullptr, "W:W21-32:B1-12", "22-18 1 0 0 1; | 1"},
        TreeCase{"nowhere", "12-16 24-20", nullptr, "| 0"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST_F(OpeningTreeTest, AGameThatComesBackCountsOnceUnderEachOfItsMoves)
{
    // Two kings: the start comes back after four moves, and Black then plays another move.
    const char* start = "B:WK32:BK1";
    const std::int64_t game = store("1-6 32-27 6-1 27-32 1-5 32-28", "1/2-1/2", start);
    EXPECT_EQ(listed(OpeningTree(db()).at(at(start))), "1-5 1 0 1 0; 1-6 1 0 1 0; | 1");
    // Its games open at the visit where the move was played.
    EXPECT_EQ(OpeningTree(db()).gamesOf(at(start), 1, 6), (std::vector<SearchHit>{{game, 0}}));
    EXPECT_EQ(OpeningTree(db()).gamesOf(at(start), 1, 5), (std::vector<SearchHit>{{game, 4}}));
}

TEST_F(OpeningTreeTest, TheGamesOfAMoveOpenAtThePosition)
{
    storeGames();
    OpeningTree tree(db());
    EXPECT_EQ(tree.gamesOf(Position::standardStart(), 11, 15),
              (std::vector<SearchHit>{{g1, 0}, {g2, 0}, {g3, 0}, {g5, 0}}));
    // G1 and G2 reach the position after four and G6 after two of its entries.
    const Position four = after("11-15 23-19 8-11 22-17");
    EXPECT_EQ(tree.gamesOf(four, 4, 8), (std::vector<SearchHit>{{g1, 4}, {g2, 4}}));
    EXPECT_EQ(tree.gamesOf(after("11-15 23-19"), 8, 11), (std::vector<SearchHit>{{g1, 2}, {g6, 0}}));
    EXPECT_EQ(tree.gamesOf(after("11-15 23-19"), 9, 14), (std::vector<SearchHit>{{g3, 2}}));
    EXPECT_TRUE(tree.gamesOf(four, 9, 14).empty());
}

TEST_F(OpeningTreeTest, TheScoreIsForTheSideToMove)
{
    const TreeMove m{11, 15, 5, 2, 1, 1};
    EXPECT_DOUBLE_EQ(m.scoreFor(SideBlack).value_or(-1), 62.5);
    EXPECT_DOUBLE_EQ(m.scoreFor(SideWhite).value_or(-1), 37.5);
    EXPECT_FALSE((TreeMove{9, 14, 1, 0, 0, 0}).scoreFor(SideBlack));
    EXPECT_EQ((TreeMove{15, 22}).text(), QStringLiteral("15x22"));
    EXPECT_EQ((TreeMove{11, 15}).text(), QStringLiteral("11-15"));
}

// ---- Staying current ----------------------------------------------------------------------------

TEST_F(OpeningTreeTest, SavesDeletesAndRenumberingsOfThisConnectionAreFollowed)
{
    storeGames();
    MainLines& lines = MainLines::of(db());
    OpeningTree tree(db());
    ASSERT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
    EXPECT_EQ(lines.loads(), 1);
    // Nothing changed: nothing is read. A server's stamp is its snapshot, which shows every
    // transaction of the server ending, other databases' too: there a busy server may reconcile.
    const int reconciles = lines.reconciles();
    tree.at(Position::standardStart());
    if (!onServer()) {
        EXPECT_EQ(lines.reconciles(), reconciles);
    }

    store("9-14 23-18", "0-1");
    EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 2 0 0 1; | 6");
    ASSERT_TRUE(GamesQuery(db()).deleteGame(g5));
    EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 3 1 1 1; 9-14 2 0 0 1; | 5");
    // G4 saved again: a new number, the old one gone.
    GameDocument& again = docs.make();
    ASSERT_FALSE(GameStorage(db()).load(again, g4));
    GameInformation info = again.information();
    info.result = "1-0";
    again.applyInformation(info);
    ASSERT_FALSE(GameStorage(db()).save(again, docs.prompter, docs.flags));
    EXPECT_NE(again.gameNumber(), g4);
    EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 3 1 1 1; 9-14 2 1 0 1; | 5");
    EXPECT_EQ(lines.loads(), 1);
    m_checkAtEnd = false; // the deleted game's index entries stay, as a delete leaves them
}

TEST_F(OpeningTreeTest, AnotherConnectionsSavesAndDeletesAreFollowed)
{
    storeGames();
    Database other;
    ASSERT_TRUE(other.open(m_library.path())) << other.lastError().toStdString();
    OpeningTree tree(other);
    ASSERT_EQ(listed(tree.at(after("11-15"))), "23-19 2 1 0 1; 22-17 1 0 1 0; | 4");
    store("11-15 22-17 9-13", "0-1");
    EXPECT_EQ(listed(tree.at(after("11-15"))), "22-17 2 0 1 1; 23-19 2 1 0 1; | 5");
    ASSERT_TRUE(GamesQuery(db()).deleteGame(g1));
    EXPECT_EQ(listed(tree.at(after("11-15"))), "22-17 2 0 1 1; 23-19 1 0 0 1; | 4");
    EXPECT_EQ(MainLines::of(other).loads(), 1);
    m_checkAtEnd = false;
}

TEST_F(OpeningTreeTest, WhatAnOpenTransactionWroteIsNotTakenUntilItCommits)
{
    storeGames();
    OpeningTree tree(db());
    ASSERT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
    {
        Transaction transaction(db());
        ASSERT_TRUE(db().insert(QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
                                {QByteArray("\x8a\x05\x00\x01", 4)}));
        EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
        transaction.rollback();
    }
    EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
}

TEST_F(OpeningTreeTest, GamesFirstReadInsideATransactionThatIsRolledBackAreReadAgain)
{
    // The first tree of this connection is asked for inside its own open transaction, after it
    // wrote a game (9-13 at the start) that is then rolled back; on a file the next game saved
    // takes the rolled-back game's number again.
    storeGames();
    OpeningTree tree(db());
    std::int64_t provisional = 0;
    {
        Transaction transaction(db());
        const std::optional<qint64> id = db().insert(
            QStringLiteral(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))"),
            {QByteArray("\x88\x05\x01", 3)});
        ASSERT_TRUE(id);
        provisional = *id;
        ASSERT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-13 1 0 0 0; 9-14 1 0 0 0; | 6");
        transaction.rollback();
    }
    const std::int64_t next = store("10-14", "1-0");
    if (!onServer()) {
        EXPECT_EQ(next, provisional);
    }
    EXPECT_EQ(listed(tree.at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; 10-14 1 1 0 0; | 6");
}

TEST_F(OpeningTreeTest, ACompactionReadsTheGamesAgain)
{
    CB_SQLITE_ONLY(m_library);
    storeGames();
    ASSERT_TRUE(GamesQuery(db()).deleteGame(g2));
    OpeningTree tree(db());
    const std::string before = listed(tree.at(after("11-15")));
    EXPECT_EQ(before, "23-19 2 1 0 1; | 3");
    const CompactionReport report = compactLibrary(db());
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(listed(tree.at(after("11-15"))), before);
    EXPECT_EQ(MainLines::of(db()).loads(), 2);
}

TEST_F(OpeningTreeTest, ABackgroundReadGivesTheSameTree)
{
    storeGames();
    MainLines& lines = MainLines::of(db());
    QObject receiver;
    bool done = false;
    ASSERT_TRUE(lines.load(&receiver, [&] { done = true; }));
    EXPECT_TRUE(lines.isLoading());
    EXPECT_FALSE(lines.load(&receiver, [] {})); // one at a time
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_TRUE(lines.isLoaded());
    EXPECT_TRUE(lines.loadError().isEmpty()) << lines.loadError().toStdString();
    EXPECT_EQ(lines.liveGames(), 7u);
    EXPECT_EQ(listed(OpeningTree(db()).at(Position::standardStart(), false)), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
    // A game saved after the read is taken by the next refresh, without reading all again.
    store("10-14", "1-0");
    EXPECT_EQ(listed(OpeningTree(db()).at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; 10-14 1 1 0 0; | 6");
    EXPECT_EQ(lines.loads(), 1);
}

TEST_F(OpeningTreeTest, AReadOfALibraryClosedMeanwhileIsDropped)
{
    storeGames();
    MainLines& lines = MainLines::of(db());
    QObject receiver;
    bool done = false;
    ASSERT_TRUE(lines.load(&receiver, [&] { done = true; }));
    const QString path = db().path();
    db().close();
    ASSERT_TRUE(db().open(path));
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_FALSE(lines.isLoaded());
    EXPECT_EQ(listed(OpeningTree(db()).at(Position::standardStart())), "11-15 4 2 1 1; 9-14 1 0 0 0; | 5");
}

} // namespace
} // namespace cb::test
