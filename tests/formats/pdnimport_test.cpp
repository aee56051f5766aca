#include "pdngamesink.h"
#include "pdnimport.h"
#include "recordingprogress.h"
#include "recordingsink.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace cb {
namespace {

using test::RecordedGame;
using test::RecordedMove;
using test::RecordingProgress;
using test::RecordingSink;

const std::string TwoGames = "[Result \"1-0\"]\n1. 11-15 1-0\n\n[Result \"0-1\"]\n1. 9-14 0-1\n";

TEST(PdnImportRun, ShowsImportingAndSavingForEveryGameThenReady)
{
    RecordingSink sink;
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress).run(TwoGames);
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Importing PGN game file #1", "Saving PGN game file #1",
                                        "Importing PGN game file #2", "Saving PGN game file #2", "Ready"}));
    EXPECT_EQ(summary.imported, 2);
    EXPECT_EQ(summary.message, "2 games imported.");
    EXPECT_FALSE(summary.stopped);
}

TEST(PdnImportRun, StopBetweenGamesKeepsTheGamesSaved)
{
    RecordingSink sink;
    RecordingProgress progress;
    // The stop takes effect between games: the first one is complete in the sink, and the second
    // is never begun.
    progress.stopAfterChecks = 1;
    const PdnImportSummary summary = PdnImport(sink, progress).run(TwoGames);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.imported, 1);
    EXPECT_EQ(summary.message, "The import was stopped after 1 games.");
    EXPECT_EQ(sink.log(), "begin; 11-15; info ||1-0|| - |; save");
    // A stopped import still ends with the status "Ready", like one that runs to the end.
    EXPECT_EQ(progress.statuses.back(), "Ready");
}

TEST(PdnImportRun, ReportsTheBytesReadBeforeEveryGameAndAtTheEnd)
{
    RecordingSink sink;
    RecordingProgress progress;
    PdnImport(sink, progress).run(TwoGames);
    // One report for each of the two games and one at the end. The indexing below needs all three,
    // hence ASSERT.
    ASSERT_EQ(progress.bytes.size(), 3u);
    // Before the first game only its first line has been looked at.
    EXPECT_EQ(progress.bytes[0].second, TwoGames.size());
    EXPECT_LT(progress.bytes[0].first, progress.bytes[1].first);
    EXPECT_GT(progress.bytes[1].first, 0u);
    EXPECT_LT(progress.bytes[1].first, TwoGames.size());
    EXPECT_EQ(progress.bytes[2], std::make_pair(TwoGames.size(), TwoGames.size()));
}

// Ask-at-error mode: at every failing game the progress is asked; Skip goes on and asks again,
// Skip All goes on without asking, Stop ends the import. The skipped games are listed in the
// completion message with their errors, line and game number included.
struct AskCase {
    const char* name;
    // The answers are given in turn, one for each question. Three games fail, so three times Skip
    // uses up the list, while Skip All or Stop ends the questions early.
    std::vector<FailedGameChoice> choices;
    // Counts the questions, not the skipped games: after Skip All on the first failure it stays 1
    // although three games are skipped.
    int asked;
    int imported;
    std::string message;
};

void PrintTo(const AskCase& row, std::ostream* out)
{
    *out << row.name;
}

// Its instantiated tests are named "Choices/PdnImportAsk", which leaves the plain name free for
// the TEST further down.
class PdnImportAsk : public ::testing::TestWithParam<AskCase> {};

// Four games; the moves 32-28 of games 1, 2 and 4 are refused.
const std::string ThreeBadOfFour = "[Result \"1-0\"]\n1. 32-28 1-0\n\n[Result \"1-0\"]\n1. 32-28 1-0\n\n"
                                   "[Result \"0-1\"]\n1. 9-14 0-1\n\n[Result \"1-0\"]\n1. 32-28 1-0\n";

TEST_P(PdnImportAsk, SkipsAsTheUserChooses)
{
    const AskCase& c = GetParam();
    RecordingSink sink;
    // The sink refuses this move wherever it occurs. The text itself is well-formed PDN, so the
    // failures come from the rules of play and not from the syntax.
    sink.refused.insert("32-28");
    RecordingProgress progress;
    progress.choices.assign(c.choices.begin(), c.choices.end());
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::AskAtError).run(ThreeBadOfFour);
    EXPECT_EQ(static_cast<int>(progress.asked.size()), c.asked);
    if (!progress.asked.empty()) {
        EXPECT_EQ(progress.asked[0].substr(progress.asked[0].size() - 19), "in line 2 (game #1)");
    }
    // In this mode a failure reaches the user through the question and later the completion
    // message, so nothing is reported as an error besides.
    EXPECT_TRUE(progress.errors.empty()) << progress.errorLog();
    EXPECT_EQ(summary.imported, c.imported);
    EXPECT_EQ(summary.message, c.message);
}

using C = FailedGameChoice;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, PdnImportAsk, ::testing::Values(
    AskCase{"StopAtTheFirst", {C::Stop}, 1, 0, "The import was stopped after 0 games."},
    AskCase{"SkipEachTime", {C::Skip, C::Skip, C::Skip}, 3, 1,
        "1 games imported.\r\n\r\n3 games skipped:\r\nIllegal move (32-28) in line 2 (game #1)\r\n"
        "Illegal move (32-28) in line 5 (game #2)\r\nIllegal move (32-28) in line 11 (game #4)"},
    AskCase{"SkipAllAsksOnce", {C::SkipAll}, 1, 1,
        "1 games imported.\r\n\r\n3 games skipped:\r\nIllegal move (32-28) in line 2 (game #1)\r\n"
        "Illegal move (32-28) in line 5 (game #2)\r\nIllegal move (32-28) in line 11 (game #4)"},
    AskCase{"SkipThenStop", {C::Skip, C::Stop}, 2, 0,
        "The import was stopped after 0 games.\r\n\r\n1 games skipped:\r\nIllegal move (32-28) in line 2 (game #1)"}
), test::RowName{});
// clang-format on

TEST(PdnImportAsk, ListsAtMostTwentySkippedGames)
{
    // The summary is filled by hand, since the message depends on nothing else but the mode. Of 25
    // skipped games, 20 are named and the remaining 5 are counted.
    PdnImportSummary summary;
    summary.imported = 5;
    for (int i = 1; i <= 25; ++i) summary.faultySkipped.push_back("game " + std::to_string(i));
    const std::string message = importCompletionMessage(summary, PdnImportMode::AskAtError);
    EXPECT_NE(message.find("25 games skipped:\r\ngame 1\r\n"), std::string::npos);
    EXPECT_NE(message.find("\r\ngame 20\r\nand 5 more."), std::string::npos);
    EXPECT_EQ(message.find("game 21"), std::string::npos);
}

// Errors of the sink are reported like parse errors, with the line and the game, and the game
// is discarded.
struct SinkErrorCase {
    const char* name;
    // Names the sink call that is to fail. In the log such a call appears with "fails" after its
    // kind.
    const char* kind;
    // Counts calls of that kind from 1 over the whole import, so "begin" with 2 fails at the start
    // of the second game.
    int occurrence;
    // A fatal failure ends the import even in keep-going mode, where another one costs just the
    // game it occurs in. A failure to begin a game also ends it without being fatal, and no
    // discard follows, because no game is open then.
    bool fatal;
    PdnImportMode mode;
    std::string calls;
    std::string errors;
    std::string message;
};

void PrintTo(const SinkErrorCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnImportSinkErrors : public ::testing::TestWithParam<SinkErrorCase> {};

TEST_P(PdnImportSinkErrors, AreReportedWithLineAndGame)
{
    const SinkErrorCase& c = GetParam();
    RecordingSink sink;
    sink.failAt(c.kind, c.occurrence, "The game record is full", c.fatal);
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, c.mode).run(TwoGames);
    EXPECT_EQ(sink.log(), c.calls);
    EXPECT_EQ(progress.errorLog(), c.errors);
    EXPECT_EQ(summary.message, c.message);
}

// What the sink receives for the second game of TwoGames. It follows the discard of the first game
// when the import goes on.
const std::string Game2 = "begin; 9-14; info ||0-1|| - |; save";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sink, PdnImportSinkErrors, ::testing::Values(
    SinkErrorCase{"MoveStopsTheImport", "move", 1, false, PdnImportMode::StopAtError,
        "begin; move fails; discard", "The game record is full in line 2 (game #1)", "0 games imported."},
    SinkErrorCase{"SaveStopsTheImport", "save", 1, false, PdnImportMode::StopAtError,
        "begin; 11-15; info ||1-0|| - |; save; save fails; discard",
        "The game record is full in line 4 (game #1)", "0 games imported."},
    SinkErrorCase{"InformationInKeepGoingMode", "info", 1, false, PdnImportMode::KeepGoing,
        "begin; 11-15; info ||1-0|| - |; info fails; discard; " + Game2,
        "The game record is full in line 4 (game #1)", "1 games imported, 1 games failed."},
    SinkErrorCase{"FatalErrorEndsKeepGoing", "save", 1, true, PdnImportMode::KeepGoing,
        "begin; 11-15; info ||1-0|| - |; save; save fails; discard",
        "The game record is full in line 4 (game #1)", "0 games imported, 1 games failed."},
    SinkErrorCase{"BeginningAGameEndsKeepGoing", "begin", 2, false, PdnImportMode::KeepGoing,
        "begin; 11-15; info ||1-0|| - |; save; begin; begin fails",
        "The game record is full in line 4 (game #2)", "1 games imported, 1 games failed."}
), test::RowName{});
// clang-format on

// Keep-going mode: every failing game is reported, and reading resumes after the failed game's
// result or at the next tag section, whichever comes first.
struct KeepGoingCase {
    const char* name;
    std::string pdn;
    std::string saved; // first move of every saved game, in order
    std::string errors;
    int imported;
    int failed;
    int withNotes = 0;
    std::optional<std::string> strictErrors; // what the strict import reports, where it matters
};

// A game as most files write one: its tags, a blank line, its move text and a blank line.
std::string pdnGame(const std::string& event, const std::string& result, const std::string& moves)
{
    return "[Event \"" + event + "\"]\n[Result \"" + result + "\"]\n\n" + moves + "\n\n";
}

// A broken second game among good ones, first moves 11-15, 9-14 and 12-16.
std::string amongGoodGames(const std::string& broken)
{
    return pdnGame("A", "1-0", "1. 11-15 23-19 1-0") + broken + pdnGame("C", "0-1", "1. 9-14 22-18 0-1") +
           pdnGame("D", "1-0", "1. 12-16 24-19 1-0");
}

// The first moves of the saved games, "none" for a game without moves.
std::string firstMovesSaved(const RecordingSink& sink)
{
    std::string saved;
    for (const auto& game : sink.games)
        if (game.saved)
            saved += (saved.empty() ? "" : " ") +
                     (game.moves.empty()
                          ? std::string("none")
                          : std::to_string(game.moves[0].from) + "-" + std::to_string(game.moves[0].to));
    return saved;
}

void PrintTo(const KeepGoingCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnImportKeepGoing : public ::testing::TestWithParam<KeepGoingCase> {};

TEST_P(PdnImportKeepGoing, ResumesAtTheNextGame)
{
    const KeepGoingCase& c = GetParam();
    RecordingSink sink;
    sink.refused.insert("32-28");
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(c.pdn);
    EXPECT_EQ(firstMovesSaved(sink), c.saved);
    EXPECT_EQ(progress.errorLog(), c.errors);
    EXPECT_EQ(summary.imported, c.imported);
    EXPECT_EQ(summary.failed, c.failed);
    const std::string notes = c.withNotes == 0 ? "" : " (" + std::to_string(c.withNotes) + " with notes)";
    EXPECT_EQ(summary.message, std::to_string(c.imported) + " games imported" + notes + ", " +
                                   std::to_string(c.failed) + " games failed.");
    if (c.strictErrors) {
        RecordingSink strictSink;
        RecordingProgress strict;
        PdnImport(strictSink, strict).run(c.pdn);
        EXPECT_EQ(strict.errorLog(), *c.strictErrors);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Resync, PdnImportKeepGoing, ::testing::Values(
    KeepGoingCase{"AfterTheFailedGamesResultOnTheSameLine",
        "[Result \"1-0\"]\n1. 11-15 1-0\n[Result \"0-1\"]\n1. 32-28 23-19 0-1[Result \"*\"] 1. 9-14 *\n",
        "11-15 9-14", "Illegal move (32-28) in line 4 (game #2)", 2, 1, 0, {}},
    // (Without the stray "<" the game would be imported with notes, keeping its tag's result.)
    KeepGoingCase{"AtTheNextTagSectionWhenTheResultIsMissing",
        "[Result \"1-0\"]\n1. 11-15 < 23-19\n[Result \"0-1\"] 1. 9-14 0-1",
        "9-14", "Result not matching in line 2 (game #1)", 1, 1, 0, {}},
    KeepGoingCase{"BrokenTagSectionSkipsTheWholeGame",
        "[Event \"A\"]\n[Result \"2-0\"]\n[Site \"S\"]\n1. 11-15 1-0\n[Result \"1-0\"] 1. 9-14 1-0",
        "9-14", "Invalid result in line 2 (game #1)", 1, 1, 0, {}},
    KeepGoingCase{"TagWithoutItsBracketBeforeTheNextTag",
        "[Event \"A\"\n[Result \"1-0\"]\n1. 11-15 1-0\n[Result \"1-0\"] 1. 10-14 1-0",
        "10-14", "Missing right bracket in line 2 (game #1)", 1, 1, 0, {}},
    KeepGoingCase{"OneLineGamesAfterABrokenOne",
        "[Result \"*\"] *\n[Result \"2-0\"] *\n[Result \"*\"] *\n",
        "none none", "Invalid result in line 2 (game #2)", 2, 1, 0, {}},
    KeepGoingCase{"GarbageBetweenGames",
        "[Result \"1-0\"] 1. 11-15 1-0\n~~ %%% \x01\x02\n[Result \"1-0\"] 1. 9-14 1-0",
        "11-15 9-14", "Unrecognised character in line 2 (game #2)", 2, 1, 0, {}},
    KeepGoingCase{"EveryGameFails",
        "[Result \"1-0\"] 1. 32-28 1-0\n[Result \"1-0\"] 1. 32-28 1-0\n",
        "", "Illegal move (32-28) in line 1 (game #1); Illegal move (32-28) in line 2 (game #2)", 0, 2, 0, {}},
    // What a broken game leaves open ends at the next game, a tag pair that begins a line after a
    // blank line: its game fails, named at the line where the open part begins, and every game
    // after it is read. The strict reading goes on as the standard reads.
    KeepGoingCase{"CommentLeftOpen", amongGoodGames(pdnGame("B", "*", "1. 10-14 {oops 23-19 *")),
        "11-15 9-14 12-16", "A comment is not closed in line 9 (game #2)", 3, 1, 0,
        "Result not matching in line 20 (game #2)"},
    KeepGoingCase{"CommentLeftOpenAmongTheTags", amongGoodGames("[Event \"B\"] {a note\n[Result \"1-0\"]\n\n"),
        "11-15 9-14 12-16", "A comment is not closed in line 6 (game #2)", 3, 1, 0, {}},
    KeepGoingCase{"TagValueLeftOpen",
        amongGoodGames("[Event \"B\"]\n[Site \"abc]\n[Result \"1-0\"]\n\n1. 10-14 23-19 1-0\n\n") +
        pdnGame("E", "0-1", "1. 9-13 22-18 0-1"),
        "11-15 9-14 12-16 9-13", "The Site tag value is not closed in line 7 (game #2)", 4, 1, 0,
        "Missing right bracket in line 8 (game #2)"},
    // A "[" that begins no tag pair is text of the game it stands in: inside a variation that
    // closes it is kept with the variation as a comment; a variation that never closes fails its
    // game alone, and the stray "[" starts no game.
    KeepGoingCase{"StrayBracketInAVariation", amongGoodGames(pdnGame("B", "1-0", "1. 10-14 ( [5m ) 23-19 1-0")),
        "11-15 10-14 9-14 12-16", "", 4, 0, 1, "1 closing bracket(s) missing in line 9 (game #2)"},
    KeepGoingCase{"StrayBracketInAVariationLeftOpen",
        amongGoodGames(pdnGame("B", "1-0", "1. 10-14 ( 9-13 [5m 23-19 1-0")),
        "11-15 9-14 12-16", "1 closing bracket(s) missing in line 9 (game #2)", 3, 1, 0,
        "1 closing bracket(s) missing in line 9 (game #2)"},
    // Nor does a stray "[" after the last move make the game one that runs into the next.
    KeepGoingCase{"StrayBracketAfterTheMoves",
        pdnGame("A", "1-0", "1. 11-15 23-19 [5m") + pdnGame("B", "0-1", "1. 9-14 22-18 0-1"),
        "9-14", "Result not matching in line 4 (game #1)", 1, 1, 0, {}}
), test::RowName{});

// A comment left open before thousands of games: the comment's limit no longer fails the games
// after it, and each of them is read.
TEST(PdnImportKeepGoingRescue, ACommentLeftOpenLeavesEveryGameAfterIt)
{
    std::string pdn = pdnGame("A", "1-0", "1. 11-15 23-19 1-0") + pdnGame("B", "*", "1. 11-15 {oops 23-19 *");
    for (int g = 3; g <= 3000; ++g)
        pdn += pdnGame("G" + std::to_string(g), "1-0", "1. 11-15 23-19 2. 8-11 22-17 1-0");
    RecordingSink sink;
    sink.logCalls = false;
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(pdn);
    EXPECT_EQ(progress.errorLog(), "A comment is not closed in line 9 (game #2)");
    EXPECT_EQ(summary.message, "2999 games imported, 1 games failed.");
    ASSERT_EQ(sink.games.size(), 3000u);
    EXPECT_EQ(sink.games.back().information.eventAndRound, "G3000 - ");
}

// However many broken variations a game keeps as comments, it is read once when the sink drops
// each of them, and once more when it cannot, then with all of them kept from the start: the
// work stays in proportion to the file.
TEST(PdnImportKeepGoingRescue, AGameIsReadABoundedNumberOfTimes)
{
    std::string moves = "1. 11-15 ";
    for (int i = 0; i < 1000; ++i) moves += "(9-14\" 23-19) ";
    const std::string pdn = pdnGame("A", "1-0", moves + "1-0") + pdnGame("B", "0-1", "1. 9-14 22-18 0-1");
    std::vector<RecordedGame> saved[2];
    for (const bool canDrop : {true, false}) {
        SCOPED_TRACE(canDrop);
        RecordingSink sink;
        sink.canDrop = canDrop;
        RecordingProgress progress;
        const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(pdn);
        EXPECT_EQ(summary.message, "2 games imported (1 with notes), 0 games failed.");
        EXPECT_EQ(progress.notes.size(), 1000u);
        EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "begin"), canDrop ? 2 : 3);
        for (const RecordedGame& game : sink.games)
            if (game.saved) saved[canDrop].push_back(game);
    }
    ASSERT_EQ(saved[1].size(), 2u);
    ASSERT_EQ(saved[0].size(), 2u);
    for (int g = 0; g < 2; ++g) EXPECT_EQ(saved[0][g].moves, saved[1][g].moves);
    ASSERT_EQ(saved[1][0].moves.size(), 1u);
    EXPECT_EQ(saved[1][0].moves[0].comment.size(), 1000 * std::string("9-14\" 23-19 ").size() - 1);
}
// clang-format on

// Keep-going mode: a game whose only fault lies inside a variation (prose in parentheses, a
// broken line) is imported with that variation's text as a comment on the move before it, and
// one whose moves run on to the next game or the end of the file without a result keeps its
// tag's result; both count as imported with notes. The strict import refuses them as before.
struct BrokenVariationCase {
    const char* name;
    std::string pdn;
    // The sink has already taken moves when the fault is found, so the game is discarded and begun
    // again, this time with the broken variation as a comment. The first row shows it: "begin;
    // 11-15; discard; begin; 11-15; annotate ...". A second broken variation in the same game
    // costs another such round. If the move already has a comment, the new text is joined to it
    // with a blank, as in "good 9-14 32-28".
    std::string calls; // the sink calls of the keep-going import
    // Each note gives the error that the variation would otherwise have caused, with line and
    // game. A game may have several notes.
    std::string notes;
    // A game with notes is counted once among the imported ones, however many notes it has: the
    // row with two kept variations and a missing result says "1 with notes".
    std::string message;
    // The strict import ends at the first failing game, so this is a single error even where a
    // later game has a fault too.
    std::string strictError;
};

void PrintTo(const BrokenVariationCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnImportBrokenVariation : public ::testing::TestWithParam<BrokenVariationCase> {};

TEST_P(PdnImportBrokenVariation, IsKeptAsACommentOnlyWhenGoingOn)
{
    const BrokenVariationCase& c = GetParam();
    RecordingSink sink;
    sink.refused.insert("32-28");
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(c.pdn);
    EXPECT_EQ(sink.log(), c.calls);
    std::string notes;
    for (const std::string& note : progress.notes) notes += (notes.empty() ? "" : "; ") + note;
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(summary.message, c.message);

    // A sink that cannot drop a variation gets the same games, the game read once more.
    RecordingSink keeping;
    keeping.refused.insert("32-28");
    keeping.canDrop = false;
    RecordingProgress again;
    EXPECT_EQ(PdnImport(keeping, again, PdnImportMode::KeepGoing).run(c.pdn).message, c.message);
    EXPECT_EQ(again.notes, progress.notes);
    std::vector<std::vector<RecordedMove>> dropped, kept;
    for (const RecordedGame& game : sink.games)
        if (game.saved) dropped.push_back(game.moves);
    for (const RecordedGame& game : keeping.games)
        if (game.saved) kept.push_back(game.moves);
    EXPECT_EQ(kept, dropped);

    RecordingSink strictSink;
    strictSink.refused.insert("32-28");
    RecordingProgress strict;
    PdnImport(strictSink, strict).run(c.pdn);
    EXPECT_EQ(strict.errorLog(), c.strictError);
    EXPECT_EQ(strict.notes, std::vector<std::string>{});
}

// The opening parenthesis at the end is closed by the rows, which put the error text between: Kept
// + "Invalid move) is kept as a comment ...".
const std::string Kept = "Imported with notes: a variation that could not be read (";

// clang-format off
INSTANTIATE_TEST_SUITE_P(KeepGoing, PdnImportBrokenVariation, ::testing::Values(
    BrokenVariationCase{"ProseInParentheses",
        "[Result \"1-0\"]\n1. 11-15 (outside the capability of even a 10 piece db!) 23-19 1-0",
        "begin; 11-15; annotate |outside the capability of even a 10 piece db!; 23-19; info ||1-0|| - |; save",
        Kept + "Invalid move) is kept as a comment in line 2 (game #1)",
        "1 games imported (1 with notes), 0 games failed.", "Invalid move in line 2 (game #1)"},
    BrokenVariationCase{"IllegalMoveInAVariationAfterALegalOne",
        "[Result \"1-0\"] 1. 11-15 {good} (9-14 32-28) (10-14) 23-19 1-0",
        "begin; 11-15; open; 9-14; 32-28 refused; drop; open; 10-14; close; annotate |good 9-14 32-28; 23-19; "
        "info ||1-0|| - |; save",
        Kept + "Illegal move (32-28)) is kept as a comment in line 1 (game #1)",
        "1 games imported (1 with notes), 0 games failed.", "Illegal move (32-28) in line 1 (game #1)"},
    // The inner note is found first; then the outer one, which holds it, is kept whole.
    BrokenVariationCase{"NestedProseOverTwoLines",
        "[Result \"1-0\"] 1. 11-15 (9-14 22-17 (x!)\n more) 23-19 1-0\n[Result \"0-1\"] 1. 9-13 (?? $) 0-1",
        "begin; 11-15; open; 9-14; 22-17; drop; annotate |9-14 22-17 (x!)\r more; 23-19; info ||1-0|| - |; save; "
        "begin; 9-13; annotate |?? $; info ||0-1|| - |; save",
        Kept + "Invalid move) is kept as a comment in line 1 (game #1); " +
        Kept + "Unrecognised character) is kept as a comment in line 3 (game #2)",
        "2 games imported (2 with notes), 0 games failed.", "Invalid move in line 1 (game #1)"},
    // Without its ")" before the next game a variation is no note: the game fails.
    BrokenVariationCase{"UnclosedVariationFails",
        "[Result \"1-0\"] 1. 11-15 (9-14 x 1-0\n[Result \"0-1\"] 1. 9-13 0-1",
        "begin; 11-15; open; 9-14; discard; begin; 9-13; info ||0-1|| - |; save", "",
        "1 games imported, 1 games failed.", "Invalid move in line 1 (game #1)"},
    // The prose is kept as comments, and the moves run on to the next game without a result: the
    // game keeps its tag's result.
    BrokenVariationCase{"ProseInParenthesesAndNoResultToken",
        "[Result \"0-1\"]\n9-13 22-18 (Roberto's first choice.) 18-14 (a note) 10-17\n\n"
        "[Result \"0-1\"]\n11-15 23-19 0-1\n",
        "begin; 9-13; 22-18; annotate |Roberto's first choice.; 18-14; annotate |a note; 10-17; info ||0-1|| - |; "
        "save; begin; 11-15; 23-19; info ||0-1|| - |; save",
        Kept + "Invalid move) is kept as a comment in line 2 (game #1); " + Kept +
        "Invalid move) is kept as a comment in line 2 (game #1); Imported with notes: the move text ends without "
        "a result; the Result tag's result is kept in line 2 (game #1)",
        "2 games imported (1 with notes), 0 games failed.", "Invalid move in line 2 (game #1)"},
    BrokenVariationCase{"NoResultAtTheEndOfTheFile",
        "[Result \"1-0\"] 1. 11-15 23-19\n",
        "begin; 11-15; 23-19; info ||1-0|| - |; save",
        "Imported with notes: the move text ends without a result; the Result tag's result is kept in line 1 "
        "(game #1)",
        "1 games imported (1 with notes), 0 games failed.", "Result not matching in line 1 (game #1)"},
    // A move text that stops at something else is still refused.
    BrokenVariationCase{"NoResultBeforeAStrayToken",
        "[Result \"1-0\"] 1. 11-15 23-19 $ <\n",
        "begin; 11-15; 23-19; discard", "", "0 games imported, 1 games failed.",
        "Result not matching in line 1 (game #1)"},
    // A fault outside every variation is no note either.
    BrokenVariationCase{"FaultInTheMainLineFails",
        "[Result \"1-0\"] 1. 11-15 (9-14) x 1-0",
        "begin; 11-15; open; 9-14; close; discard", "",
        "0 games imported, 1 games failed.", "Invalid move in line 1 (game #1)"}
), test::RowName{});
// clang-format on

TEST(PdnImportFile, ReadsAFileAndReportsOneThatCannotBeOpened)
{
    const auto folder = std::filesystem::temp_directory_path() / "cb_pdnimport_test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "games.pdn";
    // Binary mode keeps "\r\n" as written on platforms that translate line ends. The unnamed
    // stream is destroyed at the end of the statement, so the file is flushed and closed before
    // the import opens it.
    std::ofstream(path, std::ios::binary) << "[Result \"1-0\"]\r\n1. 11-15 1-0\r\n";

    RecordingSink sink;
    RecordingProgress progress;
    PdnImport import(sink, progress);
    EXPECT_EQ(import.runFile(path.string()).message, "1 games imported.");

    // The same import object runs a second time, and its summary starts again from 0 instead of
    // carrying over the game read before.
    const PdnImportSummary missing = import.runFile((folder / "absent.pdn").string());
    // The message alone would not tell a missing file from one without games; this flag does.
    EXPECT_TRUE(missing.unreadable);
    EXPECT_EQ(missing.message, "0 games imported.");
    // The file and the reason; no line or game, as none was read.
    EXPECT_EQ(progress.errorLog(),
              "The file " + (folder / "absent.pdn").string() + " could not be read: No such file or directory.");
    std::filesystem::remove_all(folder);
}

// Files an import meets: a folder, a FIFO and a device are refused before anything is read
// (a FIFO would block the reading, /dev/zero never end), and a file that another program cuts
// short while it is read.
class PdnImportFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() / ("cb-pdnimport-files-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "folder");
        ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string at(const std::string& name) const { return (m_folder / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }

    std::filesystem::path m_folder;
};

TEST_F(PdnImportFiles, AFileThatIsNoRegularFileIsReportedAndNothingIsRead)
{
    for (const std::string& path : {at("folder"), at("fifo"), std::string("/dev/zero")}) {
        RecordingSink sink;
        RecordingProgress progress;
        const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).runFile(path);
        EXPECT_TRUE(summary.unreadable);
        EXPECT_EQ(summary.message, "0 games imported, 0 games failed.");
        ASSERT_EQ(progress.errors.size(), 1u);
        EXPECT_EQ(progress.errors[0].rfind("The file " + path + " could not be read: it is ", 0), 0u)
            << progress.errors[0];
        EXPECT_TRUE(sink.calls.empty());
    }
}

// Another program cuts the file short while the first game is stored: the games read before
// stay, and the import says that the file could not be read to its end.
TEST_F(PdnImportFiles, AFileCutShortWhileItIsReadIsReportedAfterTheGamesRead)
{
    std::string pdn;
    for (int g = 0; g < 2000; ++g) pdn += "[Event \"" + std::to_string(g) + "\"]\n1. 11-15 23-19 *\n\n";
    const std::string path = write("games.pdn", pdn);

    class Cutting : public RecordingSink {
    public:
        explicit Cutting(std::string path) : m_path(std::move(path)) {}
        SinkError saveGame() override
        {
            if (++m_saved == 1 && ::truncate(m_path.c_str(), 40) != 0)
                return SinkFailure{"truncate failed", true};
            return RecordingSink::saveGame();
        }

    private:
        std::string m_path;
        int m_saved = 0;
    } sink(path);
    sink.logCalls = false;
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).runFile(path);
    EXPECT_TRUE(summary.unreadable);
    EXPECT_GE(summary.imported, 1);
    EXPECT_LT(summary.imported, 2000);
    ASSERT_FALSE(progress.errors.empty());
    EXPECT_EQ(progress.errors.back(),
              "The file " + path +
                  " could not be read to its end: another program cut it short while it was read.");
}

// No input may crash the reader or keep it from ending: every cut of a file full of the
// constructs the reader knows, and random bytes, run to the end in keep-going mode, and every
// game begun is either saved or discarded.
class CountingSink : public RecordingSink {
public:
    // The limit is the number of games that may be begun before the sink gives up on the reader.
    explicit CountingSink(std::size_t limit) : m_limit(limit) {}
    SinkError beginGame() override
    {
        // A reader that begins games without moving forward would loop for ever in keep-going
        // mode. The fatal failure ends such an import. The refused begin is counted as well, which
        // takes begun above the limit and lets expectEnds notice it.
        if (++begun > m_limit) return SinkFailure{"the reader does not move on", true};
        return RecordingSink::beginGame();
    }
    std::size_t begun = 0;

private:
    std::size_t m_limit;
};

void expectEnds(const std::string& pdn)
{
    // One more than the number of bytes, so that even an empty input may begin a game.
    CountingSink sink(pdn.size() + 1);
    RecordingProgress progress;
    const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(pdn);
    // ASSERT leaves this function at once when the limit was passed, because the counts below
    // would not add up for the refused begin. The calling test goes on with its next input.
    ASSERT_LE(sink.begun, pdn.size() + 1) << "input: " << pdn;
    int saves = 0, discards = 0;
    for (const std::string& call : sink.calls) {
        // The comparison gives 0 or 1. It matches the whole call text, so other entries of the log
        // are not counted.
        saves += call == "save";
        discards += call == "discard";
    }
    EXPECT_EQ(saves, summary.imported);
    EXPECT_EQ(discards, summary.failed);
    EXPECT_EQ(static_cast<std::size_t>(saves + discards), sink.begun);
}

TEST(PdnImportRobustness, TruncatedAndGarbageInputsEnd)
{
    // The sample starts with a UTF-8 byte order mark and has a comment before the tags, a byte
    // that is not valid UTF-8, a set-up position, nested variations, both comment forms, a second
    // game on the line of a result, and an unmatched parenthesis.
    const std::string sample =
        "\xEF\xBB\xBF{file comment}\r\n[Event \"Open \xFC\"]\r\n[Setup \"1\"]\r\n[FEN "
        "\"W:W32,K27:B20,15.\"]\r\n"
        "[Result \"0-1\"]\r\n1... 27-23! {a\r\nb} ( 32-28?! ( 27-24 ) 20-24 ) 20x27 2. 23-18 ; line\r\n"
        "0-1[Event \"x\"] 1. 11x18x25 $1 <> \"str\" 1/2-1/2\n[Result \"*\"] 1. 9-14 ) *";
    // Both ends are included: a cut at 0 gives the empty input and one at size() the whole sample.
    // The cuts between leave marks, tags, quotes, comments and variations open at each possible
    // place.
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) expectEnds(sample.substr(0, cut));

    // A fixed seed with mt19937 gives the same inputs on each platform, so a failure can be
    // repeated. The remainders are taken directly because the standard distributions may differ
    // between libraries.
    std::mt19937 random(20240611);
    const std::string alphabet = "[]{}()<>\"*.;$!? \n\r\t0123456789-x/Result1-0Event\xFC";
    // Even rounds draw from characters that PDN uses, which gets further into the reader than odd
    // rounds with arbitrary bytes, zero included. Lengths run from 0 to 199.
    for (int round = 0; round < 300; ++round) {
        std::string garbage;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            garbage +=
                round % 2 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
        expectEnds(garbage);
    }
}

TEST(PdnImportRobustness, LongLinesAndLongComments)
{
    std::string moves;
    // All 4000 moves stand on one line. The sink does not check them against the rules, so two
    // moves can be repeated for ever.
    for (int i = 0; i < 4000; ++i) moves += i % 2 == 0 ? "11-15 " : "23-19 ";
    std::string comment;
    for (int i = 0; i < 2000; ++i) comment += "a line of a long comment\r\n";
    // Drops the last line end, so that the closing brace follows the text directly and the comment
    // has no empty last line.
    comment.resize(comment.size() - 2);
    RecordingSink sink;
    // Switches off the log of calls; the games with their moves are still recorded and are
    // compared below.
    sink.logCalls = false;
    RecordingProgress progress;
    const PdnImportSummary summary =
        PdnImport(sink, progress).run("[Result \"1-0\"]\n" + moves + "{" + comment + "} 1-0\n");
    EXPECT_EQ(progress.errorLog(), "");
    EXPECT_EQ(summary.imported, 1);
    ASSERT_EQ(sink.games.size(), 1u);
    EXPECT_EQ(sink.games[0].moves.size(), 4000u);
    std::string expected = comment;
    // Removes the line feed behind each carriage return, so "ab\r\ncd" becomes "ab\rcd". The
    // search goes on one character later, since the pair just handled is gone.
    for (std::size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at + 1))
        expected.erase(at + 1, 1); // every line end reads as one carriage return
    // A comment belongs to the move before it, here the last of the 4000.
    EXPECT_EQ(sink.games[0].moves.back().comment, expected);
}

} // namespace
} // namespace cb
