#include "checkerfont.h"
#include "exportgametext.h"
#include "fen.h"
#include "notation.h"
#include "pdnimport.h"
#include "recordingprogress.h"
#include "recordingsink.h"
#include "squares.h"

#include "rowname.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

using test::RecordedGame;
using test::RecordedMove;
using test::RecordingProgress;
using test::RecordingSink;

RecordedMove rm(int from, int to, int level = 1, std::string marker = "", std::string comment = "")
{
    return {from, to, level, std::move(marker), std::move(comment)};
}

// The export input of a recorded game, with move texts as the window writes them in Standard
// notation.
GameExportInput exportInput(const RecordedGame& game)
{
    GameExportInput input;
    // An unset result is exported as "*", the PDN token for an unfinished or unknown result.
    input.result = input.fundamentalResult = game.information.result.empty() ? "*" : game.information.result;
    input.start = game.start;
    for (const RecordedMove& move : game.moves)
        input.moves.push_back(
            {MoveString(libraryFromStandard(move.from), libraryFromStandard(move.to), NotationMode::Standard),
             move.marker, move.comment, move.level, false});
    return input;
}

// Exports a game in PDN style with move numbers and reads the text back, in the strict reading
// and in the keep-going one (which also ends a comment left open before the next game's tags);
// gives the game the strict reading read.
RecordedGame roundTrip(const RecordedGame& game)
{
    const std::string text = exportGameText(exportInput(game), {true, false, true}, CheckerFont{});
    RecordedGame read;
    for (const PdnImportMode mode : {PdnImportMode::KeepGoing, PdnImportMode::StopAtError}) {
        RecordingSink sink;
        RecordingProgress progress;
        PdnImport(sink, progress, mode).run(text);
        EXPECT_EQ(progress.errorLog(), "") << text;
        EXPECT_EQ(sink.games.size(), 1u) << text;
        read = sink.games.empty() ? RecordedGame{} : sink.games.front();
        EXPECT_EQ(read.moves, game.moves) << text;
    }
    return read;
}

void expectSameGame(const RecordedGame& read, const RecordedGame& original)
{
    EXPECT_EQ(read.moves, original.moves);
    EXPECT_EQ(read.start.has_value(), original.start.has_value());
    // Guarded because the expectation above goes on after a mismatch, and reading an empty
    // optional is undefined.
    if (read.start && original.start) {
        EXPECT_EQ(*read.start, *original.start);
    }
}

// An empty fen leaves the start unset. Moves stand in text order, and level alone gives the
// nesting: levels 1, 2, 3, 3, 2, 1 in the first row mean 11-15 ( 9-14 ( 10-14 24-19 ) 22-17 )
// 23-19.
struct RoundTripCase {
    const char* name;
    std::string fen;
    std::vector<RecordedMove> moves;
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << row.name;
}

class ExportThenImport : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ExportThenImport, GivesTheSameMovesLevelsMarkersAndComments)
{
    RecordedGame game;
    game.information.result = "1-0";
    if (!GetParam().fen.empty()) {
        Position start;
        // parseFen returns an error when it fails, so no value means that start was filled.
        ASSERT_FALSE(parseFen(GetParam().fen, start).has_value());
        game.start = start;
    }
    game.moves = GetParam().moves;
    expectSameGame(roundTrip(game), game);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RoundTrip, ExportThenImport, ::testing::Values(
    RoundTripCase{"NestedVariationsWithMarkersAndComments", "", {
        rm(11, 15, 1, "!", "the usual"), rm(9, 14, 2, "?"), rm(10, 14, 3), rm(24, 19, 3, "", "line two"),
        rm(22, 17, 2, "!?"), rm(23, 19), rm(8, 11), rm(22, 17, 2, "??", "loses"), rm(22, 18)}},
    RoundTripCase{"VariationsReplacingWhitePlies", "", {
        rm(11, 15), rm(23, 19), rm(22, 18, 2), rm(15, 22, 2), rm(25, 18, 2), rm(9, 14), rm(22, 17), rm(21, 17, 2)}},
    RoundTripCase{"WhiteFirstFromASetUp", "W:W32,27:B20,15", {
        rm(27, 23, 1, "!"), rm(20, 27), rm(32, 23, 2, "", "also wins"), rm(23, 18), rm(27, 31)}},
    RoundTripCase{"MultipleCaptureAndMultiLineComment", "", {
        rm(11, 15), rm(24, 20), rm(15, 24, 1, "", "first\rsecond"), rm(28, 19), rm(9, 27)}},
    RoundTripCase{"NoMoves", "B:W19,23:B3,4", {}},
    // Markers the reader builds from a strength in parentheses or a glued mark and glyphs.
    RoundTripCase{"MarkersLongerThanAGluedPair", "", {
        rm(11, 15, 1, "!?!!!"), rm(23, 19, 1, "!!!", "c"), rm(8, 11, 1, "$14!"), rm(22, 17, 1, "?$22!?!"),
        rm(9, 13, 1, "$14$22"), rm(17, 14, 1, "!$14")}},
    // A comment holding what looks like the next game's tag section after a blank line.
    RoundTripCase{"CommentWithALineThatBeginsATagPair", "", {
        rm(11, 15, 1, "", "compare\r\r[Event \"Open\"] here"), rm(23, 19, 1, "", "x\r  [Black \"A\"]"),
        rm(8, 11)}}
), test::RowName{});
// clang-format on

} // namespace
} // namespace cb
