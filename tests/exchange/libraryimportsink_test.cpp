// The PDN import into a library: games entered into hidden game documents and stored through
// the save batch (record text, comments, markers, information, position index), the errors of
// a game and of the engine, and the session flags around the run.
#include "libraryimportsink.h"

#include "fen.h"
#include "gametestsupport.h"
#include "informationimporter.h"
#include "librarytest.h"
#include "positionindex.h"
#include "recordingprogress.h"
#include "rowname.h"
#include "savebatch.h"
#include "storagetestsupport.h"


#include <gtest/gtest.h>

#include <algorithm>

namespace cb::test {
namespace {

struct ImportRun {
    PdnImportSummary summary;
    std::vector<std::string> errors;
};

class LibraryImport : public LibraryTest {
protected:
    ImportRun import(const std::string& pdn, PdnImportMode mode = PdnImportMode::StopAtError,
                     int flushEvery = SaveBatch::DefaultFlushEvery, bool skipDuplicates = false)
    {
        const QString path =
            m_library.writeFile(QStringLiteral("games.pdn"), QByteArray(pdn.data(), static_cast<qsizetype>(pdn.size())));
        EXPECT_FALSE(path.isEmpty());
        RecordingProgress progress;
        ImportRun run;
        run.summary = importPdnFile(db(), prompter, flags, progress, path.toStdString(), mode, flushEvery,
                                    skipDuplicates);
        run.errors = progress.errors;
        return run;
    }

    QByteArray storedRecord(int gameId)
    {
        return db()
            .scalar(R"(SELECT "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)", {gameId})
            .value_or(QVariant())
            .toByteArray();
    }

    ScriptedPrompter prompter;
    SessionFlags flags;
};

struct EnteredGame {
    QByteArray record;
    int moves = 0;
};

// The game that a script (gametestsupport's play) enters by hand from fen, or from the standard
// start when fen is empty.
EnteredGame enteredByHand(const std::string& fen, const std::string& script)
{
    GameFixture f;
    f.flags.interactive = false;
    if (!fen.empty()) {
        Position start;
        EXPECT_FALSE(parseFen(fen, start));
        EXPECT_FALSE(f.doc.setStartPosition(start));
    }
    EXPECT_TRUE(play(f.doc, script)) << script;
    std::string record;
    EXPECT_FALSE(f.doc.recordText(record));
    return {QByteArray(record.data(), static_cast<qsizetype>(record.size())), f.doc.moveCount()};
}

// A king walk from "B:WK32:BK1" of `plies` moves, as PDN without move numbers.
std::string kingWalkGame(int plies, const std::string& event = "")
{
    static const char* const cycle[] = {"1-6", "32-27", "6-1", "27-32"};
    std::string text = "[Event \"" + event + "\"]\n[SetUp \"1\"]\n[FEN \"B:WK32:BK1\"]\n";
    for (int i = 0; i < plies; ++i) text += std::string(cycle[i % 4]) + (i % 10 == 9 ? "\n" : " ");
    return text + "*\n";
}

// One game per row: the PDN text, and the game the store must hold, as the script that enters
// it by hand from its start, with the comment and marker rows of its entries.
struct GameCase {
    const char* name;
    std::string pdn;
    std::string fen;
    std::string script;
    std::vector<std::string> comments; // "number|text"
    std::vector<std::string> markers;
};

void PrintTo(const GameCase& row, std::ostream* out)
{
    *out << row.name;
}

class ImportedGame : public LibraryImport, public testing::WithParamInterface<GameCase> {};

TEST_P(ImportedGame, IsStoredAsItWouldBeEnteredByHand)
{
    const GameCase& c = GetParam();
    const ImportRun run = import(c.pdn);
    ASSERT_EQ(run.errors, std::vector<std::string>{});
    EXPECT_EQ(run.summary.message, "1 games imported.");
    ASSERT_EQ(count(db(), "Games"), 1);
    const EnteredGame entered = enteredByHand(c.fen, c.script);
    EXPECT_EQ(storedRecord(1).toHex().toStdString(), entered.record.toHex().toStdString());
    EXPECT_EQ(rows(db(), R"(SELECT "Number", "Comment" FROM "Move Comments" ORDER BY "Number")"), c.comments);
    EXPECT_EQ(rows(db(), R"(SELECT "Number", "Quality" FROM "Move Qualities" ORDER BY "Number")"), c.markers);
    // Every entry of the game stands in the position index.
    EXPECT_EQ(static_cast<int>(indexEntriesOf(db(), 1).size()), entered.moves);
    // Nothing was shown: the documents ran with the interactive flag off.
    EXPECT_EQ(prompter.shown.size(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pdn, ImportedGame, testing::Values(
    GameCase{"standardGame",
             "[Result \"1-0\"]\n1. 11-15 23-19 2. 8-11 22-17 1-0\n", "", "11-15 23-19 8-11 22-17", {}, {}},
    GameCase{"multipleCaptureWithItsLandingSquares",
             "[SetUp \"1\"]\n[FEN \"B:W14,16,22:B10,12\"]\n1. 10x17x26 *\n", "B:W14,16,22:B10,12", "10x26", {}, {}},
    GameCase{"whiteToMoveFromASetUpPosition",
             "[SetUp \"1\"]\n[FEN \"W:W31,24,K14:BK29,22,16\"]\n1... 24-20 2. 16-19 *\n", "W:W31,24,K14:BK29,22,16",
             "24-20 16-19", {}, {}},
    GameCase{"nestedVariationsAsTheExportWritesThem",
             "[Result \"1-0\"]\n1. 11-15 ( 1. 9-14 ( 1. 10-14 24-19 ) 22-17 ) 23-19 1-0\n", "",
             "11-15 ( 9-14 ( 10-14 24-19 ) 22-17 ) 23-19", {}, {}},
    GameCase{"markersGluedToTheMovesAndComments",
             "[Result \"0-1\"]\n1. 11-15! {the usual} 23-19?! 2. 8-11 { a quiet\nmove } 0-1\n", "",
             "11-15 23-19 8-11", {"1|the usual", "3|a quiet\rmove"}, {"1|!", "2|?!"}},
    // Several comments after one move make one, blank-separated; line comments on consecutive
    // lines, line by line. A comment after a variation joins the move it is an alternative to.
    GameCase{"severalCommentsAfterOneMoveJoined",
             "[Result \"*\"]\n1. 11-15 {one} { two } ;three\n;four\n23-19 {a} (22-18 {b}) {c} *\n", "",
             "11-15 23-19 ( 22-18 )", {"1|one two three\rfour", "2|a c", "3|b"}, {}}
), RowName{});
// clang-format on

TEST_F(LibraryImport, TheTagsBecomeTheGamesInformationAndEachGameStartsEmpty)
{
    const ImportRun run = import("[Event \"Open\"]\n[Site \"Leeds\"]\n[Date \"1995.03.12\"]\n[Round \"3\"]\n"
                                 "[Black \"Smith, John\"]\n[White \"J.Jones\"]\n[Result \"1-0\"]\n"
                                 "1. 11-15 23-19 1-0\n\n"
                                 "1. 9-14 22-17 *\n");
    ASSERT_EQ(run.errors, std::vector<std::string>{});
    const QString game = R"sql(SELECT e."Event Description", s."Site Description", g."Date", g."Round/Game",
           p1."Last Name" || ',' || COALESCE(p1."First Name(s)", ''), p2."Last Name" || ',' || COALESCE(p2."First Name(s)", ''),
           r."Result Description"
      FROM "Games" g LEFT JOIN "Events" e ON e."EventID" = g."Event" LEFT JOIN "Sites" s ON s."SiteID" = g."Site"
      LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1" LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2"
      LEFT JOIN "Results" r ON r."ResultID" = g."Result" ORDER BY g."GameID")sql";
    EXPECT_EQ(rows(db(), game),
              (std::vector<std::string>{"Open|Leeds|130745100|3|Smith,John|Jones,J|1-0", "|NULL|0||,|,|*"}));
}

// A failing game as the import reports it, and what the library holds afterwards.
struct FailureCase {
    const char* name;
    std::string pdn;
    PdnImportMode mode;
    std::vector<std::string> errors;
    std::string message;
    int stored;
};

void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

class FailingGame : public LibraryImport, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingGame, IsReportedWithItsLineAndNumber)
{
    const FailureCase& c = GetParam();
    const ImportRun run = import(c.pdn, c.mode);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.summary.message, c.message);
    EXPECT_EQ(count(db(), "Games"), c.stored);
    EXPECT_EQ(run.summary.imported, c.stored);
    // No game is stored half: every stored game has its index entries and only those.
    EXPECT_EQ(count(db(), "Games", R"("Initial Position/Moves" IS NULL)"), 0);
}

const std::string ThreeGamesSecondIllegal = "1. 11-15 23-19 *\n\n1. 11-15 25-22 *\n\n1. 9-14 22-17 *\n";

// A broken second game among three good ones, each with its tags and a blank line around its
// move text.
std::string secondBroken(const std::string& broken)
{
    return "[Event \"A\"]\n[Result \"1-0\"]\n\n1. 11-15 23-19 1-0\n\n" + broken +
           "[Event \"C\"]\n[Result \"0-1\"]\n\n1. 9-14 22-18 0-1\n\n[Event \"D\"]\n[Result \"1-0\"]\n\n"
           "1. 12-16 24-19 1-0\n\n";
}

std::string manyBrokenVariations(int count)
{
    std::string moves = "[Result \"1-0\"]\n\n1. 11-15 ";
    for (int i = 0; i < count; ++i) moves += "(9-14\" 23-19) ";
    return moves + "1-0\n\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pdn, FailingGame, testing::Values(
    FailureCase{"illegalMoveStopsTheImport", ThreeGamesSecondIllegal, PdnImportMode::StopAtError,
                {"Illegal move (25-22) in line 3 (game #2)"}, "1 games imported.", 1},
    FailureCase{"illegalMoveKeepingGoing", ThreeGamesSecondIllegal, PdnImportMode::KeepGoing,
                {"Illegal move (25-22) in line 3 (game #2)"}, "2 games imported, 1 games failed.", 2},
    FailureCase{"moveFromAnEmptySquare", "1. 11-15 23-19 2. 14-18 *\n", PdnImportMode::StopAtError,
                {"Illegal move (14-18) in line 1 (game #1)"}, "0 games imported.", 0},
    FailureCase{"moreMovesThanTheMoveListHolds", kingWalkGame(499) + "1. 11-15 *\n", PdnImportMode::KeepGoing,
                {"The game record is full: a game holds at most 498 moves, trunk and variations together. "
                 "in line 53 (game #1)"}, "1 games imported, 1 games failed.", 1},
    FailureCase{"moreTrunkMovesThanTheRecordHolds", kingWalkGame(256) + "1. 11-15 *\n", PdnImportMode::KeepGoing,
                {"This game cannot be saved: its main line has 256 moves and a game record holds at most 255. "
                 "in line 30 (game #1)"}, "1 games imported, 1 games failed.", 1},
    // What a broken game leaves open ends at the next game, and every game after it is stored.
    FailureCase{"commentLeftOpenKeepingGoing",
                secondBroken("[Event \"B\"]\n[Result \"*\"]\n\n1. 10-14 {oops 23-19 *\n\n"),
                PdnImportMode::KeepGoing, {"A comment is not closed in line 9 (game #2)"},
                "3 games imported, 1 games failed.", 3},
    FailureCase{"tagValueLeftOpenKeepingGoing",
                secondBroken("[Event \"B\"]\n[Site \"abc]\n[Result \"1-0\"]\n\n1. 10-14 23-19 1-0\n\n"),
                PdnImportMode::KeepGoing, {"The Site tag value is not closed in line 7 (game #2)"},
                "3 games imported, 1 games failed.", 3},
    FailureCase{"strayBracketInAVariationKeepingGoing",
                secondBroken("[Event \"B\"]\n[Result \"1-0\"]\n\n1. 10-14 ( [5m ) 23-19 1-0\n\n"),
                PdnImportMode::KeepGoing, {}, "4 games imported (1 with notes), 0 games failed.", 4},
    // Each broken variation is dropped from the game's document where it stands: a thousand of
    // them on one move fit a move list of 498 moves.
    FailureCase{"brokenVariationsDroppedFromTheDocument", manyBrokenVariations(1000),
                PdnImportMode::KeepGoing, {}, "1 games imported (1 with notes), 0 games failed.", 1}
), RowName{});
// clang-format on

TEST_F(LibraryImport, AnEngineErrorEndsTheRunAndLosesOnlyTheGamesSinceTheLastCommit)
{
    // Game 4 (dated 1995) cannot be stored; with a commit every two games, games 1 and 2 are
    // committed when it fails and game 3 goes back with it. The rest of the file is read, and
    // its games are not stored either: none of them failed.
    failInsertsInto(db(), "Games", "disk is full", R"(NEW."Date" = 130744320)");
    std::string pdn;
    for (int g = 1; g <= 6; ++g)
        pdn += std::string(g == 4 ? "[Date \"1995\"]\n" : "") + "1. 11-15 23-19 *\n\n";

    const ImportRun run = import(pdn, PdnImportMode::KeepGoing, 2);
    EXPECT_EQ(run.errors, (std::vector<std::string>{"disk is full in line 10 (game #4)",
                                                     "1 game read since the last commit was not stored."}));
    EXPECT_EQ(run.summary.message, "2 games imported, 0 games failed, 4 games not stored.");
    EXPECT_EQ(count(db(), "Games"), 2);
    EXPECT_EQ(static_cast<int>(indexEntriesOf(db(), 3).size()), 0);
    EXPECT_TRUE(flags.interactive);
}

// After the library has failed, a keep-going run reads the rest of the file: a game that reads
// is not stored, one that does not is failed, and said so, as before the failure. Stopping at
// the first error, the games after it are not read.
const std::string FullAtGame3 = "1. 11-15 23-19 *\n\n1. 9-14 *\n\n[Date \"1995\"]\n1. 11-15 *\n\n"
                                "1. 11-15 25-22 *\n\n1. 10-14 *\n";

TEST_F(LibraryImport, GamesNotStoredAreCountedApartFromGamesThatFailToRead)
{
    // A server meets the failure only when the rows written ahead reach it, a game or two later
    // (RowsThatFailAheadOfTheFlushEndTheRunWithTheirMessage): the counts are the same run's.
    if (onServer()) GTEST_SKIP() << "the failure comes at the server's own time";
    failInsertsInto(db(), "Games", "disk is full", R"(NEW."Date" = 130744320)");
    const ImportRun run = import(FullAtGame3, PdnImportMode::KeepGoing, 1);
    EXPECT_EQ(run.errors, (std::vector<std::string>{"disk is full in line 8 (game #3)",
                                                    "Illegal move (25-22) in line 8 (game #4)"}));
    EXPECT_EQ(run.summary.message, "2 games imported, 1 games failed, 2 games not stored.");
    EXPECT_EQ(count(db(), "Games"), 2);
}

TEST_F(LibraryImport, StoppingAtTheFirstErrorTheGamesAfterTheLibrarysFailureAreNotRead)
{
    // A server meets the failure only when the rows written ahead reach it, a game or two later
    // (RowsThatFailAheadOfTheFlushEndTheRunWithTheirMessage): the counts are the same run's.
    if (onServer()) GTEST_SKIP() << "the failure comes at the server's own time";
    failInsertsInto(db(), "Games", "disk is full", R"(NEW."Date" = 130744320)");
    const ImportRun run = import(FullAtGame3, PdnImportMode::StopAtError, 1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"disk is full in line 8 (game #3)"});
    EXPECT_EQ(run.summary.message, "2 games imported, 1 games not stored.");
}

// On a server the games' rows that go in ahead of the flush fail while the run reads on: the
// run ends at its next write with their message, and the games since the last commit are lost.
TEST_F(LibraryImport, RowsThatFailAheadOfTheFlushEndTheRunWithTheirMessage)
{
    if (!onServer()) GTEST_SKIP() << "a server import's own behaviour";
    struct Ahead {
        Ahead() { SaveBatch::setWriteAheadGames(2); }
        ~Ahead() { SaveBatch::setWriteAheadGames(0); }
    } writingAhead;
    failInsertsInto(db(), "Games", "disk is full", R"(NEW."Date" = 130744320)");
    // Five games: the rows of games 3 and 4 fail while game 5 is read, and the flush meets the
    // failure. Six: the next rows to go ahead, after game 6, meet it.
    const struct {
        int games;
        std::vector<std::string> errors;
        std::string summary;
    } cases[] = {
        {5,
         {"disk is full (the games read since the last commit were not stored)"},
         "0 games imported, 0 games failed, 5 games not stored."},
        {6,
         {"disk is full in line 19 (game #6)", "5 games read since the last commit were not stored."},
         "0 games imported, 0 games failed, 6 games not stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.games);
        std::string pdn;
        for (int g = 1; g <= c.games; ++g)
            pdn += "[Black \"Player " + std::to_string(g) + "\"]\n" + (g == 4 ? "[Date \"1995\"]\n" : "") +
                   "1. 11-15 23-19 *\n\n";
        const ImportRun run = import(pdn, PdnImportMode::KeepGoing, 100);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.summary.message, c.summary);
        EXPECT_EQ(count(db(), "Games"), 0);
        EXPECT_EQ(count(db(), "Positions"), 0);
    }
}

// On a server the run's new players are found or added in its flush, so their failure shows
// there; those added before it in the flush's group of players go back with it.
TEST_F(LibraryImport, AnEngineErrorInTheInformationEndsAKeepGoingRunToo)
{
    failInsertsInto(db(), "Players", "database is locked", R"(NEW."Last Name" = 'Broken')");
    const ImportRun run =
        import("[Black \"Smith\"]\n1. 11-15 *\n\n[Black \"Broken\"]\n1. 11-15 *\n\n1. 11-15 *\n",
               PdnImportMode::KeepGoing);
    if (onServer()) {
        EXPECT_EQ(run.errors, std::vector<std::string>{
                                  "database is locked (the games read since the last commit were not stored)"});
        EXPECT_EQ(run.summary.message, "0 games imported, 0 games failed, 3 games not stored.");
    } else {
        EXPECT_EQ(run.errors, (std::vector<std::string>{"database is locked in line 7 (game #2)",
                                                         "1 game read since the last commit was not stored."}));
        EXPECT_EQ(run.summary.message, "0 games imported, 0 games failed, 3 games not stored.");
    }
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = 'Smith')"), 0);
}

// The texts that name one player give its one row, whether the player was in the library
// before, came earlier in the same flush or in an earlier one, and whether the run compares
// games by their players (on a server the new players then go in at once, else in the flush).
// On a server the same holds when the games' rows go in ahead of the flush after every game,
// and the new players are looked up two at a time as they come.
TEST_F(LibraryImport, EveryTextOfAPlayerGivesItsOneRow)
{
    struct Ahead {
        explicit Ahead(bool on)
        {
            SaveBatch::setWriteAheadGames(on ? 1 : 0);
            InformationImporter::setPlayersPerRoundTrip(on ? 2 : 0);
        }
        ~Ahead()
        {
            SaveBatch::setWriteAheadGames(0);
            InformationImporter::setPlayersPerRoundTrip(0);
        }
    };
    for (const auto& [skipDuplicates, ahead] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(testing::Message() << "skip duplicates " << skipDuplicates << ", ahead " << ahead);
        const Ahead writingAhead(ahead);
        ASSERT_TRUE(db().execute(R"(DELETE FROM "Games")"));
        ASSERT_TRUE(db().execute(R"(DELETE FROM "Players" WHERE "Last Name" <> '')"));
        ASSERT_TRUE(db().execute(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Tinsley', 'Marion'))sql"));
        const char* const pairs[][2] = {{"Marion Tinsley", "Smith, John"}, {"J.Smith", "M.Tinsley"},
                                        {"Jones", "John Smith"},           {"Smith,John", "Jones"},
                                        {"Ann Jones", "Jones, Ann"},       {"Tinsley, Marion", "J.Smith"}};
        std::string pdn;
        int round = 0;
        for (const auto& [black, white] : pairs)
            pdn += std::string("[Black \"") + black + "\"]\n[White \"" + white + "\"]\n[Round \"" +
                   std::to_string(++round) + "\"]\n1. 11-15 23-19 *\n\n";
        // Two games a flush: a flush's second game finds the rows of its first, a later flush
        // those of the earlier ones. Written ahead, all in one flush.
        const ImportRun run = import(pdn, PdnImportMode::StopAtError, ahead ? 100 : 2, skipDuplicates);
        ASSERT_EQ(run.errors, std::vector<std::string>{});
        ASSERT_EQ(run.summary.message, "6 games imported.");
        EXPECT_EQ(rows(db(), R"sql(SELECT p1."Last Name" || ',' || COALESCE(p1."First Name(s)", ''),
                                          p2."Last Name" || ',' || COALESCE(p2."First Name(s)", '')
                                     FROM "Games" g LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1"
                                     LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2" ORDER BY g."GameID")sql"),
                  (std::vector<std::string>{"Tinsley,Marion|Smith,John", "Smith,John|Tinsley,Marion",
                                            "Jones,|Smith,John", "Smith,John|Jones,", "Jones,Ann|Jones,Ann",
                                            "Tinsley,Marion|Smith,John"}));
        EXPECT_EQ(rows(db(), R"sql(SELECT "Last Name" || ',' || COALESCE("First Name(s)", '') FROM "Players"
                                     WHERE "Last Name" <> '' ORDER BY "PlayerID")sql"),
                  (std::vector<std::string>{"Tinsley,Marion", "Smith,John", "Jones,", "Jones,Ann"}));
    }
}

TEST_F(LibraryImport, BatchesOfAnyLengthStoreEveryGame)
{
    std::string pdn;
    for (int g = 0; g < 7; ++g)
        pdn += "[Round \"" + std::to_string(g + 1) + "\"]\n1. 11-15 23-19 2. 8-11 *\n";
    for (int flushEvery : {1, 3, 7, 100}) {
        SCOPED_TRACE(flushEvery);
        ASSERT_TRUE(db().execute(R"(DELETE FROM "Games")"));
        const ImportRun run = import(pdn, PdnImportMode::StopAtError, flushEvery);
        EXPECT_EQ(run.summary.message, "7 games imported.");
        EXPECT_EQ(rows(db(), R"(SELECT "Round/Game" FROM "Games" ORDER BY "GameID")"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    }
}

// The session's flags: off while the import drives its documents, given back afterwards, so
// that an illegal move shows nothing during the run and the program is interactive again after.
class FlagWatch : public RecordingProgress {
public:
    explicit FlagWatch(const SessionFlags& flags) : m_flags(flags) {}
    void setStatus(const std::string& text) override
    {
        if (text.rfind("Saving", 0) == 0) interactiveWhileSaving.push_back(m_flags.interactive);
        RecordingProgress::setStatus(text);
    }
    std::vector<bool> interactiveWhileSaving;

private:
    const SessionFlags& m_flags;
};

// The commits' index writing is told to the progress, and the status comes back to "Ready"
// after the last commit's.
TEST_F(LibraryImport, TheIndexWritingIsToldAndReadyComesBackAfterIt)
{
    struct WritingProgress : RecordingProgress {
        void whileWriting() override { statuses.push_back("(writing)"); }
    };
    PositionIndex::setFlushProgressRows(4);
    const std::string pdn = kingWalkGame(30) + "\n" + kingWalkGame(12) + "\n1. 11-15 23-19 2. 8-11 22-17 *\n";
    const QString path =
        m_library.writeFile(QStringLiteral("games.pdn"), QByteArray(pdn.data(), static_cast<qsizetype>(pdn.size())));
    WritingProgress progress;
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, progress, path.toStdString(), PdnImportMode::StopAtError, 2);
    PositionIndex::setFlushProgressRows(0);
    EXPECT_EQ(summary.message, "3 games imported.");
    EXPECT_EQ(progress.errors, std::vector<std::string>{});
    const std::vector<std::string>& s = progress.statuses;
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s.back(), "Ready");
    EXPECT_EQ(s[s.size() - 2], "(writing)") << "the last commit writes after the reading's Ready";
    // The first commit (two games) writes before the third game is read.
    const auto third = std::find(s.begin(), s.end(), "Importing PGN game file #3");
    ASSERT_NE(third, s.end());
    EXPECT_NE(std::find(s.begin(), third, "(writing)"), third);
}

TEST_F(LibraryImport, TheInteractiveFlagIsOffOnlyWhileTheImportRuns)
{
    const QString path =
        m_library.writeFile(QStringLiteral("games.pdn"), "1. 11-15 23-19 *\n1. 11-15 24-19 *\n1. 11-15 25-22 *\n");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(flags.interactive);
    FlagWatch watch(flags);
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, watch, path.toStdString(), PdnImportMode::StopAtError);
    EXPECT_EQ(summary.message, "2 games imported.");
    EXPECT_EQ(watch.interactiveWhileSaving, (std::vector<bool>{false, false}));
    EXPECT_TRUE(flags.interactive);
    EXPECT_EQ(prompter.shown.size(), 0u);
}

// Skipping duplicates: a game equal in moves, start position, players, event, date, round and
// result to one in the library or earlier in the file is left out and counted, whatever its
// site (which is not compared); a game that differs in any one of them is stored.
TEST_F(LibraryImport, DuplicatesAreSkippedOnlyWhenAsked)
{
    const std::string game =
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n";
    const std::string file =
        game + game + // the same game twice
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Site \"Glasgow\"][Result \"1-0\"]\n1. 11-15 23-19 1-0\n" + // only the site differs: the same
        "[Event \"Open\"][Round \"2\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n" + // another round
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Brown\"][White \"Smith, J\"]"
        "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n" + // sides exchanged
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Result \"0-1\"]\n1. 11-15 23-19 0-1\n" + // another result
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.22\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n" + // another date
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[Result \"1-0\"]\n1. 11-15 24-19 1-0\n" + // another move
        "[Event \"Open\"][Round \"1\"][Date \"1995.05.21\"][Black \"Smith, J\"][White \"Brown\"]"
        "[SetUp \"1\"][FEN \"W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,15\"]"
        "[Result \"1-0\"]\n1... 23-19 1-0\n"; // a set-up start

    const ImportRun first = import(file, PdnImportMode::KeepGoing, SaveBatch::DefaultFlushEvery, true);
    EXPECT_EQ(first.errors, std::vector<std::string>{});
    EXPECT_EQ(first.summary.imported, 7);
    EXPECT_EQ(first.summary.skipped, 2);
    EXPECT_EQ(first.summary.message, "7 games imported, 0 games failed, 2 duplicates skipped.");

    // Importing the file again adds nothing; without the check it adds every game.
    const ImportRun again = import(file, PdnImportMode::StopAtError, SaveBatch::DefaultFlushEvery, true);
    EXPECT_EQ(again.summary.imported, 0);
    EXPECT_EQ(again.summary.message, "0 games imported, 9 duplicates skipped.");
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toInt(), 7);
    const ImportRun unchecked = import(file);
    EXPECT_EQ(unchecked.summary.message, "9 games imported.");
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toInt(), 16);
}

// A game saved by hand (through a document, not an import) is met like an imported one, and a
// game whose players are Null in its row counts as played by the not-specified player.
TEST_F(LibraryImport, DuplicateCheckReadsTheLibraryAsItStands)
{
    ASSERT_EQ(import("[Result \"*\"] 1. 9-14 *\n").summary.imported, 1);
    ASSERT_TRUE(
        db().execute(R"(UPDATE "Games" SET "Player1" = NULL, "Player2" = NULL, "Round/Game" = NULL)"));
    const ImportRun run =
        import("[Result \"*\"] 1. 9-14 *\n[Result \"*\"] 1. 9-13 *\n", PdnImportMode::StopAtError, 1, true);
    EXPECT_EQ(run.summary.message, "1 games imported, 1 duplicates skipped.");
}


// While the user is asked about a failed game the library holds no transaction of the import:
// another program sees the games stored before it and may write. The run then goes on.
class AskedBesideAnotherProgram : public RecordingProgress {
public:
    explicit AskedBesideAnotherProgram(const QString& library) : m_library(library) {}
    FailedGameChoice askAboutFailedGame(const std::string& text) override
    {
        Database other;
        if (other.open(m_library)) {
            other.setBusyTimeout(0);
            gamesSeen.push_back(other.scalar(R"(SELECT count(*) FROM "Games")").value_or(-1).toInt());
            writes.push_back(other.insert(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))",
                                          {QStringLiteral("Meanwhile %1").arg(writes.size() + 1)})
                                 .has_value());
        }
        return RecordingProgress::askAboutFailedGame(text);
    }
    std::vector<int> gamesSeen;
    std::vector<bool> writes;

private:
    QString m_library;
};

TEST_F(LibraryImport, AQuestionAboutAFailedGameWaitsWithTheGamesBeforeItCommitted)
{
    const QString path = m_library.writeFile(QStringLiteral("games.pdn"), "1. 11-15 *\n\n1. 9-14 *\n\n1. 32-28 *\n\n"
                                                                          "1. 10-15 *\n\n1. 11-16 *\n\n1. 32-28 *\n");
    AskedBesideAnotherProgram progress(m_library.path());
    progress.choices = {FailedGameChoice::Skip, FailedGameChoice::Skip};
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, progress, path.toStdString(), PdnImportMode::AskAtError);
    EXPECT_EQ(progress.asked, (std::vector<std::string>{"Illegal move (32-28) in line 5 (game #3)",
                                                         "Illegal move (32-28) in line 11 (game #6)"}));
    EXPECT_EQ(progress.gamesSeen, (std::vector<int>{2, 4}));
    EXPECT_EQ(progress.writes, (std::vector<bool>{true, true}));
    EXPECT_EQ(progress.errors, std::vector<std::string>{});
    EXPECT_EQ(summary.imported, 4);
    EXPECT_EQ(rows(db(), R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(count(db(), "Sites", R"("Site Description" LIKE 'Meanwhile %')"), 2);
    EXPECT_TRUE(flags.interactive);
}

// The desktop's import asks about a game that a keep-going reading ends at the next game; the
// games after it are stored.
TEST_F(LibraryImport, TheQuestionAboutABrokenGameComesOnceAndTheGamesAfterItAreStored)
{
    const std::string pdn = secondBroken("[Event \"B\"]\n[Result \"*\"]\n\n1. 10-14 {oops 23-19 *\n\n");
    const QString path =
        m_library.writeFile(QStringLiteral("games.pdn"), QByteArray(pdn.data(), static_cast<qsizetype>(pdn.size())));
    RecordingProgress progress;
    progress.choices = {FailedGameChoice::Skip};
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, progress, path.toStdString(), PdnImportMode::AskAtError);
    EXPECT_EQ(progress.asked, std::vector<std::string>{"A comment is not closed in line 9 (game #2)"});
    EXPECT_EQ(summary.message, "3 games imported.\r\n\r\n1 games skipped:\r\nA comment is not closed in line 9 (game #2)");
    EXPECT_EQ(rows(db(), R"(SELECT e."Event Description" FROM "Games" g JOIN "Events" e ON e."EventID" = g."Event" )"
                         R"(ORDER BY g."GameID")"),
              (std::vector<std::string>{"A", "C", "D"}));
}

// The commit before the question fails: nothing is asked, and the run ends as at any engine
// error, losing the games since the last commit.
TEST_F(LibraryImport, AFailedCommitBeforeTheQuestionEndsTheRun)
{
    failInsertsInto(db(), "Positions", "disk I/O error");
    const QString path = m_library.writeFile(QStringLiteral("games.pdn"), "1. 11-15 *\n\n1. 9-14 *\n\n1. 32-28 *\n\n"
                                                                          "1. 10-15 *\n");
    RecordingProgress progress;
    progress.choices = {FailedGameChoice::Skip};
    const PdnImportSummary summary =
        importPdnFile(db(), prompter, flags, progress, path.toStdString(), PdnImportMode::AskAtError);
    EXPECT_EQ(progress.asked, std::vector<std::string>{});
    EXPECT_EQ(progress.errors, (std::vector<std::string>{"disk I/O error in line 5 (game #3)",
                                                          "2 games read since the last commit were not stored."}));
    EXPECT_TRUE(summary.fatal);
    EXPECT_EQ(summary.imported, 0);
    EXPECT_EQ(count(db(), "Games"), 0);
    EXPECT_TRUE(flags.interactive);
}

} // namespace
} // namespace cb::test
