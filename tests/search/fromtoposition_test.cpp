// From and to this position over real libraries: the lines, their order and the summary, for
// games saved through the real storage.
#include "fromtoposition.h"

#include "fen.h"
#include "gamesquery.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "notation.h"
#include "positioncodes.h"
#include "savebatch.h"
#include "storagetestsupport.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace cb::test {
namespace {

Position fenPosition(const char* fen)
{
    Position p;
    EXPECT_FALSE(parseFen(fen, p)) << fen;
    return p;
}

class FromTo : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_notSpecified = *GameStorage(db()).notSpecifiedPlayer();
    }

    int player(const char* last, const char* first = nullptr)
    {
        return static_cast<int>(*db().insert(
            QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql"),
            {QString::fromUtf8(last), first ? QVariant(QString::fromUtf8(first)) : QVariant()}));
    }

    // A document holding the moves of script (see play()), from start when one is given.
    GameDocument& game(const std::string& script, const Position* start = nullptr)
    {
        GameDocument& doc = m_docs.make();
        doc.setNotSpecifiedPlayer(m_notSpecified);
        if (start) {
            EXPECT_FALSE(doc.setStartPosition(*start));
        }
        EXPECT_TRUE(play(doc, script)) << script;
        return doc;
    }

    // Saves the moves of script as a new game between the two players; its game number.
    std::int64_t save(const std::string& script, int black = 0, int white = 0,
                      const Position* start = nullptr)
    {
        GameDocument& doc = game(script, start);
        GameInformation info = doc.information();
        info.black = black ? black : m_notSpecified;
        info.white = white ? white : m_notSpecified;
        doc.applyInformation(info);
        EXPECT_FALSE(GameStorage(db()).save(doc, m_docs.prompter, m_docs.flags));
        return doc.gameNumber();
    }

    // The list at the position after entry `entry` of script's game (its start for 0).
    FromToList listAt(FromToKind kind, const std::string& script, int entry, const Position* start = nullptr)
    {
        GameDocument& doc = game(script, start);
        doc.positionAtEntry(entry);
        const std::optional<PositionRow> row = lookUpPosition(db(), doc.codes().position);
        EXPECT_TRUE(row && row->found) << script << " @" << entry;
        if (!row || !row->found) return {};
        const std::optional<FromToList> list = fromToPosition(db(), kind, doc.sideToMove(), row->games);
        EXPECT_TRUE(list) << db().lastError().toStdString();
        return list.value_or(FromToList{});
    }

    static std::vector<std::string> texts(const FromToList& list)
    {
        std::vector<std::string> out;
        for (const FromToLine& l : list.lines) out.push_back(l.text.toStdString());
        return out;
    }

    Documents m_docs{false};
    int m_notSpecified = 0;
};

TEST_F(FromTo, ReadsTheEntriesOfAGamesText)
{
    const QByteArray games =
        PositionIndex::entry(0x123456, 7) + PositionIndex::entry(1, 255) + QByteArray("\x01\x02", 2);
    EXPECT_EQ(positionOccurrences(games), (std::vector<PositionOccurrence>{{0x123456, 7}, {1, 255}}));
    EXPECT_TRUE(positionOccurrences({}).empty());
}

TEST_F(FromTo, ASavedGameListsItselfWithTheMoverFirst)
{
    const int smith = player("Smith", "John");
    const int jones = player("Jones");
    const std::int64_t g = save("11-15 23-19 8-11 22-17", smith, jones);

    const FromToList from = listAt(FromToKind::From, "11-15", 1);
    ASSERT_EQ(from.lines.size(), 1u);
    EXPECT_EQ(from.lines[0].text.toStdString(),
              "Jones played 23-19 against Smith,John (Game #" + std::to_string(g) + ")");
    EXPECT_EQ(from.lines[0].gameId, g);
    EXPECT_EQ(from.lines[0].entry, 1);
    EXPECT_EQ(from.summaryText().toStdString(), "Summary: 23-19 x 1   ");

    const FromToList to = listAt(FromToKind::To, "11-15 23-19 8-11", 3);
    EXPECT_EQ(texts(to), std::vector<std::string>{"Smith,John played 8-11 against Jones (Game #1)"});
    EXPECT_EQ(to.lines[0].entry, 3);
}

TEST_F(FromTo, SummaryCountsEachMoveHighestFirstAndLeavesFinishedGamesOut)
{
    for (const char* tail :
         {" 11-15 22-18", " 11-15", " 9-13 22-18", " 11-15 28-24", " 9-13", " 11-15", " 11-15"})
        save(std::string("10-14 24-20") + tail);
    save("10-14 24-20");

    const FromToList list = listAt(FromToKind::From, "10-14 24-20", 2);
    EXPECT_EQ(list.summaryText().toStdString(), "Summary: 11-15 x 5   9-13 x 2   ");
    EXPECT_EQ(list.summary, (std::vector<FromToMoveCount>{{"11-15", 5}, {"9-13", 2}}));
    ASSERT_EQ(list.lines.size(), 8u);
    // By the from square: 9-13 before 11-15, the finished game (square 29) last.
    EXPECT_EQ(list.lines[0].text.toStdString(), "Not Specified played 9-13 against Not Specified (Game #3)");
    EXPECT_EQ(list.lines[2].text.toStdString(), "Not Specified played 11-15 against Not Specified (Game #1)");
    EXPECT_EQ(list.lines[7].text.toStdString(),
              "Not Specified had finished play against Not Specified (Game #8)");
    EXPECT_EQ(list.lines[7].fromNumber, 29);
    EXPECT_EQ(list.lines[7].toNumber, 29);

    // Equal counts go by move text.
    save("10-14 24-20 9-13");
    save("10-14 24-20 9-13");
    save("10-14 24-20 9-13");
    EXPECT_EQ(listAt(FromToKind::From, "10-14 24-20", 2).summaryText().toStdString(),
              "Summary: 11-15 x 5   9-13 x 5   ");
}

// A finished game sorts as a move from square 29 to 29: after White's 22-18, before 32-28.
TEST_F(FromTo, AFinishedGameStandsAmongTheMovesFromSquare29)
{
    save("11-15 24-20 8-11 28-24 4-8 32-28");
    save("11-15 24-20 8-11 28-24 4-8");
    save("11-15 24-20 8-11 28-24 4-8 22-18");
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 24-20 8-11 28-24 4-8", 5)),
              (std::vector<std::string>{"Not Specified played 22-18 against Not Specified (Game #3)",
                                        "Not Specified had finished play against Not Specified (Game #2)",
                                        "Not Specified played 32-28 against Not Specified (Game #1)"}));
}

TEST_F(FromTo, AGameThatEndedInThePositionIsAlone)
{
    save("9-14 22-18");
    const FromToList list = listAt(FromToKind::From, "9-14 22-18", 2);
    EXPECT_EQ(texts(list),
              std::vector<std::string>{"Not Specified had finished play against Not Specified (Game #1)"});
    EXPECT_TRUE(list.summary.empty());
    EXPECT_EQ(list.summaryText(), QString());
    // The move into it is still shown and counted.
    EXPECT_EQ(listAt(FromToKind::To, "9-14 22-18", 2).summaryText().toStdString(), "Summary: 22-18 x 1   ");
}

TEST_F(FromTo, LinesGoByMoveThenEntryThenText)
{
    const int adams = player("Adams");
    const int baker = player("baker");
    const int carter = player("Carter");
    // P = the position after 11-15 23-19 9-14, reached at entry 3 in the trunk of games 1 to 3
    // and at entries 4 (inside a variation) and 6 in game 4.
    save("11-15 23-19 9-14 24-20", adams, baker);
    save("11-15 23-19 9-14 24-20", adams, carter);
    save("11-15 23-19 9-14 22-18", adams, adams);
    const std::int64_t g4 = save("11-15 ( 9-14 23-19 11-15 ) 23-19 9-14");

    // Equal moves and entries by the line's text as people read it: baker before Carter.
    const FromToList from = listAt(FromToKind::From, "11-15 23-19 9-14", 3);
    EXPECT_EQ(texts(from), (std::vector<std::string>{
                               "Adams played 22-18 against Adams (Game #3)",
                               "baker played 24-20 against Adams (Game #1)",
                               "Carter played 24-20 against Adams (Game #2)",
                               "Not Specified had finished play against Not Specified (Game #4)",
                               "Not Specified had finished play against Not Specified (Game #4)",
                           }));
    EXPECT_EQ(from.lines[3].entry, 4);
    EXPECT_EQ(from.lines[4].entry, 6);
    EXPECT_EQ(from.lines[3].gameId, g4);

    const FromToList to = listAt(FromToKind::To, "11-15 23-19 9-14", 3);
    std::vector<std::pair<std::string, int>> shown;
    for (const FromToLine& l : to.lines) shown.push_back({l.text.toStdString(), l.entry});
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{
                         {"Adams played 9-14 against Adams (Game #3)", 3},
                         {"Adams played 9-14 against baker (Game #1)", 3},
                         {"Adams played 9-14 against Carter (Game #2)", 3},
                         {"Not Specified played 9-14 against Not Specified (Game #4)", 6},
                         {"Not Specified played 11-15 against Not Specified (Game #4)", 4},
                     }));
    EXPECT_EQ(to.summaryText().toStdString(), "Summary: 9-14 x 4   11-15 x 1   ");
}

// Entry n followed by alternatives to itself: the move shown is n's own continuation, not the
// first move of the alternative that the record stores next.
TEST_F(FromTo, FromFollowsTheEntrysOwnLinePastItsAlternatives)
{
    save("11-15 23-19 ( 22-18 15x22 25x18 ) 8-11 22-17");
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 23-19", 2)),
              std::vector<std::string>{"Not Specified played 8-11 against Not Specified (Game #1)"});
    // Alternatives nested two deep are passed over as well.
    save("11-15 23-19 ( 22-18 ( 21-17 ) 15x22 ) 9-13");
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 23-19", 2)),
              (std::vector<std::string>{"Not Specified played 8-11 against Not Specified (Game #1)",
                                        "Not Specified played 9-13 against Not Specified (Game #2)"}));
    // Inside the variation its own next move is shown.
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 22-18", 2)),
              (std::vector<std::string>{"Not Specified played 15x22 against Not Specified (Game #1)",
                                        "Not Specified played 15x22 against Not Specified (Game #2)"}));
}

// A variation that ends at entry n: the game finished there in that line, although the record
// goes on with the trunk; and a trunk that ends while variations follow in the record.
TEST_F(FromTo, FinishedOnlyWhereTheEntrysLineEnds)
{
    save("11-15 23-19 ( 22-18 15x22 ) 8-11 22-17");
    const FromToList inVariation = listAt(FromToKind::From, "11-15 22-18 15x22", 3);
    EXPECT_EQ(texts(inVariation),
              std::vector<std::string>{"Not Specified had finished play against Not Specified (Game #1)"});
    EXPECT_EQ(inVariation.lines[0].entry, 4);

    save("11-15 23-19 8-11 ( 9-13 22-18 )");
    // Game 1 goes on from there in its trunk.
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 23-19 8-11", 3)),
              (std::vector<std::string>{"Not Specified played 22-17 against Not Specified (Game #1)",
                                        "Not Specified had finished play against Not Specified (Game #2)"}));
    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15 23-19 9-13", 3)),
              std::vector<std::string>{"Not Specified played 22-18 against Not Specified (Game #2)"});
    // The move into the position is the entry itself, also inside a variation.
    EXPECT_EQ(texts(listAt(FromToKind::To, "11-15 22-18 15x22", 3)),
              std::vector<std::string>{"Not Specified played 15x22 against Not Specified (Game #1)"});
}

// A game from a set-up start, White to move at the standard start's board, reaches the twin of
// the position after 11-15: shown turned, with the stored move, counted under the turned move.
TEST_F(FromTo, AColourReversedGameShowsTheTurnedMove)
{
    const int black = player("Black");
    const int white = player("White");
    Position start = Position::standardStart();
    start.side = SideWhite;
    const std::int64_t reversed = save("22-18 9-14", black, white, &start);
    const std::int64_t plain = save("11-15 24-19", black, white);

    const FromToList from = listAt(FromToKind::From, "11-15", 1);
    EXPECT_EQ(texts(from),
              (std::vector<std::string>{
                  "Black played 24-19 [9-14 CR] against White (Game #" + std::to_string(reversed) + ")",
                  "White played 24-19 against Black (Game #" + std::to_string(plain) + ")",
              }));
    EXPECT_EQ(from.summary, (std::vector<FromToMoveCount>{{"24-19", 2}}));

    const FromToList to = listAt(FromToKind::To, "11-15", 1);
    EXPECT_EQ(texts(to),
              (std::vector<std::string>{
                  "Black played 11-15 against White (Game #" + std::to_string(plain) + ")",
                  "White played 11-15 [22-18 CR] against Black (Game #" + std::to_string(reversed) + ")",
              }));
    EXPECT_EQ(to.summaryText().toStdString(), "Summary: 11-15 x 2   ");
}

// Black men on 9 and 24 (a square and its turned square) with Black to move; a stored game
// holds the twin with White to move and plays 24-19 from it. Which side stands to move in the
// stored game tells the twin apart, whatever the squares of the move.
TEST_F(FromTo, TheTwinIsToldBySideToMoveNotBySquares)
{
    const Position storedStart = fenPosition("B:W9,24:B10");
    save("10-14 24-19", 0, 0, &storedStart);
    const Position current = fenPosition("B:W19:B9,24");

    EXPECT_EQ(
        texts(listAt(FromToKind::From, "", 0, &current)),
        std::vector<std::string>{"Not Specified played 9-14 [24-19 CR] against Not Specified (Game #1)"});
    const FromToList to = listAt(FromToKind::To, "", 0, &current);
    EXPECT_EQ(texts(to), std::vector<std::string>{
                             "Not Specified played 23-19 [10-14 CR] against Not Specified (Game #1)"});
    EXPECT_EQ(to.lines[0].fromNumber, 23);
    EXPECT_EQ(to.lines[0].toNumber, 19);
}

// Every entry of a game with alternatives nested three deep, against the game's own tree and
// replay: the From line of the entry shows the entry's continuation in its own line (or "had
// finished play" where that line ends), the To line the entry itself, each with the player of
// the side that moved. A second game, the first turned half round and started with White to
// move, holds every position as its colour-reversed twin at the same entry: its lines show the
// first game's moves with its own stored moves in " [... CR]".
TEST_F(FromTo, EveryEntryOfANestedGameAgreesWithItsTree)
{
    // Alternatives to 11-15 (9-14, then 12-16 one level deeper), to 22-18 inside the first of
    // them (22-17), to 23-19 in the trunk, and to the trunk's last move, so that the trunk ends
    // while a variation follows in the record.
    const char* const script = "11-15 23-19 8-11 22-17 9-13 @0 9-14 22-18 @0 12-16 24-20 @2 22-17 11-15 "
                               "@1 22-18 15x22 25x18 @13 4-8 17-13";
    const char* const turned = "22-18 10-14 25-22 11-16 24-20 @0 24-19 11-15 @0 21-17 9-13 @2 11-16 22-18 "
                               "@1 11-15 18x11 8x15 @13 29-25 16-20";
    Position whiteFirst = Position::standardStart();
    whiteFirst.side = SideWhite;
    const std::int64_t g = save(script, player("Adams"), player("Brown"));
    const std::int64_t t = save(turned, player("Clark"), player("Davis"), &whiteFirst);
    GameDocument& doc = game(script);
    GameDocument& twin = game(turned, &whiteFirst);
    ASSERT_EQ(doc.moveCount(), twin.moveCount());
    ASSERT_EQ(doc.moves().deepestLevel(), 3);

    const auto move = [](const GameDocument& d, int e) {
        const MoveEntry& m = d.moves().entry(e);
        return MoveString(m.from, m.to, NotationMode::Standard);
    };
    const auto lineOf = [](const FromToList& list, std::int64_t id, int entry) {
        std::vector<std::string> found;
        for (const FromToLine& l : list.lines)
            if (l.gameId == id && l.entry == entry) found.push_back(l.text.toStdString());
        return found;
    };
    const auto tag = [](std::int64_t id) { return " (Game #" + std::to_string(id) + ")"; };

    for (int n = 1; n <= doc.moveCount(); ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(doc.positionAtEntry(n));
        const std::optional<PositionRow> row = lookUpPosition(db(), doc.codes().position);
        ASSERT_TRUE(row && row->found);
        const int side = doc.sideToMove();
        const std::string mover = side == SideBlack ? "Adams" : "Brown";
        const std::string other = side == SideBlack ? "Brown" : "Adams";
        const std::string twinMover = side == SideBlack ? "Davis" : "Clark";
        const std::string twinOther = side == SideBlack ? "Clark" : "Davis";

        const std::optional<FromToList> from = fromToPosition(db(), FromToKind::From, side, row->games);
        ASSERT_TRUE(from);
        const int next = doc.moves().nextAtOrAbove(n);
        if (next <= doc.moveCount() && doc.moves().level(next) == doc.moves().level(n)) {
            EXPECT_EQ(lineOf(*from, g, n),
                      std::vector<std::string>{mover + " played " + move(doc, next) + " against " + other + tag(g)});
            EXPECT_EQ(lineOf(*from, t, n),
                      std::vector<std::string>{twinMover + " played " + move(doc, next) + " [" + move(twin, next) +
                                               " CR] against " + twinOther + tag(t)});
        } else {
            EXPECT_EQ(lineOf(*from, g, n), std::vector<std::string>{"Adams had finished play against Brown" + tag(g)});
            EXPECT_EQ(lineOf(*from, t, n), std::vector<std::string>{"Clark had finished play against Davis" + tag(t)});
        }

        const std::optional<FromToList> to = fromToPosition(db(), FromToKind::To, side, row->games);
        ASSERT_TRUE(to);
        EXPECT_EQ(lineOf(*to, g, n),
                  std::vector<std::string>{other + " played " + move(doc, n) + " against " + mover + tag(g)});
        EXPECT_EQ(lineOf(*to, t, n), std::vector<std::string>{twinOther + " played " + move(doc, n) + " [" +
                                                              move(twin, n) + " CR] against " + twinMover + tag(t)});
    }
}

TEST_F(FromTo, DeletedAndResavedGamesAreLeftOut)
{
    GameStorage storage(db());
    const std::int64_t deleted = save("11-15 23-19");
    const std::int64_t kept = save("11-15 22-18");
    ASSERT_FALSE(storage.deleteGame(deleted));

    GameDocument& doc = game("11-15 24-20");
    ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
    const std::int64_t before = doc.gameNumber();
    ASSERT_TRUE(play(doc, "@2 8-11"));
    ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
    ASSERT_NE(doc.gameNumber(), before);

    const FromToList list = listAt(FromToKind::From, "11-15", 1);
    std::vector<std::int64_t> ids;
    for (const FromToLine& l : list.lines) ids.push_back(l.gameId);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{kept, doc.gameNumber()}));
    EXPECT_EQ(list.summaryText().toStdString(), "Summary: 22-18 x 1   24-20 x 1   ");
}

TEST_F(FromTo, PositionsNoStoredGameReachesHaveNoRow)
{
    save("11-15 23-19 8-11");
    // The standard start is never indexed: no move leads back to it.
    GameDocument& start = game("");
    const std::optional<PositionRow> atStart = lookUpPosition(db(), start.codes().position);
    ASSERT_TRUE(atStart);
    EXPECT_FALSE(atStart->found);
    // An unsaved game's position that no stored game reaches.
    GameDocument& other = game("9-13 22-18");
    const std::optional<PositionRow> unsaved = lookUpPosition(db(), other.codes().position);
    ASSERT_TRUE(unsaved);
    EXPECT_FALSE(unsaved->found);
}

// Several statements' worth of games.
TEST_F(FromTo, ReadsGamesInBatches)
{
    if (!onServer()) {
        ASSERT_TRUE(db().execute(QStringLiteral("PRAGMA synchronous = OFF")));
    }
    const int games = GamesPerRead + 7;
    for (int i = 0; i < games; ++i) save(i % 2 ? "9-14 22-18 11-15" : "9-14 22-18 10-15");
    const FromToList list = listAt(FromToKind::From, "9-14 22-18", 2);
    ASSERT_EQ(list.lines.size(), static_cast<std::size_t>(games));
    EXPECT_EQ(list.summaryText().toStdString(), "Summary: 10-15 x " + std::to_string((games + 1) / 2) +
                                                    "   11-15 x " + std::to_string(games / 2) + "   ");
}

// A game named twice in the row is read once and listed twice; a number no game has is skipped.
TEST_F(FromTo, EveryOccurrenceIsOneLine)
{
    const std::int64_t g = save("11-15 23-19 8-11");
    const std::vector<PositionOccurrence> occurrences{{g, 1}, {999999, 1}, {g, 1}};
    const std::optional<FromToGames> games = readFromToGames(db(), occurrences);
    ASSERT_TRUE(games);
    EXPECT_EQ(games->size(), 1u);
    const FromToList list = buildFromToList(FromToKind::From, SideWhite, occurrences, *games);
    EXPECT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.summaryText().toStdString(), "Summary: 23-19 x 2   ");
    // An entry the game does not have is left out too.
    EXPECT_TRUE(buildFromToList(FromToKind::To, SideWhite, {{g, 4}, {g, 0}}, *games).lines.empty());
}

// Players as the games list names them: a game without a player, or with a key that no player
// row has, reads "Not Specified"; a record whose words do not come out whole is left out.
TEST_F(FromTo, MissingPlayersAndBrokenRecords)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    const int smith = player("Smith", "John");
    const qint64 nobody = save("11-15 23-19", smith, smith);
    const qint64 unknown = save("11-15 22-18", smith, smith);
    const qint64 broken = save("11-15 24-20", smith, smith);
    ASSERT_TRUE(
        db().execute(QStringLiteral(R"(UPDATE "Games" SET "Player2" = NULL WHERE "GameID" = ?)"), {nobody}));
    ASSERT_TRUE(
        db().execute(QStringLiteral(R"(UPDATE "Games" SET "Player1" = 9999 WHERE "GameID" = ?)"), {unknown}));
    ASSERT_TRUE(
        db().execute(QStringLiteral(R"(UPDATE "Games" SET "Initial Position/Moves" = ? WHERE "GameID" = ?)"),
                     {QByteArray("\x0a\x0c\x01\x02", 4), broken}));

    EXPECT_EQ(texts(listAt(FromToKind::From, "11-15", 1)),
              (std::vector<std::string>{"Smith,John played 22-18 against Not Specified (Game #2)",
                                        "Not Specified played 23-19 against Smith,John (Game #1)"}));
}

// A long list is made and sorted by several threads: every line is the one the occurrence makes
// alone, in the order the lines of one thread take (by move, entry, the text without regard to
// case and the exact text, stable), names written in any case and alphabet among them.
TEST_F(FromTo, ALongListIsTheLinesOfEachOccurrenceInOrder)
{
    const char* const scripts[] = {"11-15 23-19 8-11 22-17", "11-15 22-18 15x22 25x18",
                                   "11-15 ( 9-13 ) 23-19 9-14", "11-15", "11-15 24-20 ( 23-19 ) 8-11"};
    std::vector<QByteArray> records;
    for (const char* script : scripts) {
        const std::int64_t g = save(script);
        records.push_back(
            db().scalar(QStringLiteral(R"(SELECT "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)"),
                        {QVariant::fromValue(g)})
                ->toByteArray());
    }
    const QStringList names{QStringLiteral("Smith,John"),
                            QStringLiteral("smith,john"),
                            QStringLiteral("SMITH"),
                            QStringLiteral("Ångström"),
                            QStringLiteral("ångström"),
                            QStringLiteral("Émile"),
                            QStringLiteral("Zoë"),
                            QStringLiteral("zoe"),
                            QStringLiteral("Ωmega"),
                            QStringLiteral("ωmega"),
                            QStringLiteral("Straße"),
                            QStringLiteral("STRASSE"),
                            QString::fromUtf8("\xf0\x9d\x92\x9c"
                                              "lpha"),
                            QStringLiteral("Not Specified")};
    FromToGames games;
    std::vector<PositionOccurrence> occurrences;
    for (int i = 0; i < 3 * static_cast<int>(ParallelLines); ++i) {
        const std::int64_t id = 1 + (i * 7919) % 20011;
        FromToGame& game = games[id];
        game.record = records[static_cast<std::size_t>(id) % records.size()];
        game.black = names[static_cast<int>(id % names.size())];
        game.white = names[static_cast<int>((id / 3) % names.size())];
        occurrences.push_back({id, 1 + i % 3});
    }
    occurrences.push_back({999999, 1}); // no such game

    for (FromToKind kind : {FromToKind::From, FromToKind::To}) {
        const FromToList list = buildFromToList(kind, SideWhite, occurrences, games);
        std::vector<FromToLine> alone;
        std::map<QString, int> counts;
        for (const PositionOccurrence& o : occurrences) {
            const FromToList one = buildFromToList(kind, SideWhite, {o}, games);
            for (const FromToLine& line : one.lines) alone.push_back(line);
            for (const FromToMoveCount& m : one.summary) counts[m.move] += m.count;
        }
        std::stable_sort(alone.begin(), alone.end(), [](const FromToLine& a, const FromToLine& b) {
            if (std::tie(a.fromNumber, a.toNumber, a.entry) != std::tie(b.fromNumber, b.toNumber, b.entry))
                return std::tie(a.fromNumber, a.toNumber, a.entry) <
                       std::tie(b.fromNumber, b.toNumber, b.entry);
            if (const int c = a.text.compare(b.text, Qt::CaseInsensitive); c != 0) return c < 0;
            return a.text < b.text;
        });
        ASSERT_EQ(list.lines.size(), alone.size());
        ASSERT_GT(alone.size(), ParallelLines);
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(list.lines[i].text, alone[i].text) << i;
            EXPECT_EQ(std::tie(list.lines[i].gameId, list.lines[i].entry, list.lines[i].fromNumber,
                               list.lines[i].toNumber),
                      std::tie(alone[i].gameId, alone[i].entry, alone[i].fromNumber, alone[i].toNumber))
                << i;
        }
        std::vector<FromToMoveCount> summary;
        for (const auto& [move, count] : counts) summary.push_back({move, count});
        std::stable_sort(
            summary.begin(), summary.end(),
            [](const FromToMoveCount& a, const FromToMoveCount& b) { return a.count > b.count; });
        EXPECT_EQ(list.summary, summary);
    }
}

// Many games are read by reader threads inside the command's snapshot: the same games, names
// and records as through the connection, games that are gone left out, numbers far apart read
// one by one.
TEST_F(FromTo, ManyGamesReadOnThreadsAsThroughTheConnection)
{
    const int smith = player("Smith", "John");
    const int jones = player("Jones");
    SaveBatch batch(db());
    ASSERT_FALSE(batch.begin());
    const char* const scripts[] = {"9-14 22-18", "9-14 22-18 11-15", "10-14 24-20 6-10"};
    std::vector<PositionOccurrence> occurrences;
    for (int i = 0; i < static_cast<int>(ParallelGames) + 300; ++i) {
        GameDocument& doc = game(scripts[i % 3]);
        GameInformation info = doc.information();
        info.black = i % 5 == 0 ? m_notSpecified : smith;
        info.white = i % 7 == 0 ? smith : jones;
        doc.applyInformation(info);
        ASSERT_FALSE(batch.save(doc));
        occurrences.push_back({doc.gameNumber(), 1 + i % 2});
    }
    ASSERT_FALSE(batch.finish());
    GamesQuery(db()).deleteGame(occurrences[17].gameId);
    for (int i = 0; i < 900; ++i) occurrences.push_back({1000000 + 977 * i, 1});
    const std::optional<FromToGames> through = readFromToGames(db(), occurrences);
    ASSERT_TRUE(through);
    Transaction snapshot(db(), Transaction::Kind::Snapshot);
    ASSERT_TRUE(db().scalar(QStringLiteral("SELECT 1 FROM \"Games\" LIMIT 1")));
    const std::optional<FromToGames> threads = readFromToGames(db(), occurrences);
    ASSERT_TRUE(threads);
    snapshot.commit();
    ASSERT_EQ(threads->size(), through->size());
    EXPECT_EQ(threads->size(), ParallelGames + 299);
    for (const auto& [id, game] : *through) {
        const auto found = threads->find(id);
        ASSERT_NE(found, threads->end()) << id;
        EXPECT_EQ(found->second.black, game.black) << id;
        EXPECT_EQ(found->second.white, game.white) << id;
        EXPECT_EQ(found->second.record, game.record) << id;
    }
}

} // namespace
} // namespace cb::test
