#include "checkerfont.h"
#include "exportgametext.h"
#include "notation.h"
#include "pdnimport.h"
#include "pdnreplaysink.h"
#include "recordingprogress.h"
#include "recordingsink.h"
#include "rowname.h"
#include "squares.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cb {
namespace {

using test::RecordedGame;
using test::RecordingProgress;
using test::RecordingSink;

const std::filesystem::path PdnFolder = std::filesystem::path(CB_SHARED_DATA_DIR) / "pdn";

#define SKIP_WITHOUT_SHARED_DATA()                                                                           \
    if (!std::filesystem::is_directory(PdnFolder))                                                           \
    GTEST_SKIP() << "the shared game files are absent (" << PdnFolder.string() << ")"

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct FileRun {
    PdnImportSummary summary;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::int64_t plies = 0;
};

// Reads a file into a sink that plays every move on a position under the rules.
FileRun replayFile(const std::string& name, PdnImportMode mode)
{
    PdnReplaySink sink;
    RecordingProgress progress;
    FileRun run;
    run.summary = PdnImport(sink, progress, mode).runFile((PdnFolder / name).string());
    run.errors = progress.errors;
    run.notes = progress.notes;
    run.plies = sink.savedPlies();
    return run;
}

TEST(PdnRealFiles, EveryGameOfTheMasterArchiveReadsAndReplaysLegally)
{
    SKIP_WITHOUT_SHARED_DATA();
    const FileRun run = replayFile("oca_2.0.pdn", PdnImportMode::StopAtError);
    EXPECT_EQ(run.errors, std::vector<std::string>{});
    EXPECT_EQ(run.summary.imported, 22621);
    EXPECT_EQ(run.summary.message, "22621 games imported.");
    EXPECT_EQ(run.plies, 1158096);
}

// What every file gives, read with the rules: in keep-going mode the games read and failed, and
// the errors that the file's known breakage causes (each checked by hand against the file).
struct FileCase {
    const char* name; // the file, under the pdn folder
    int imported;
    int failed;
    std::vector<std::string> errors; // every error, or the first ones when firstOnly
    bool firstOnly = false;
    // every note of the keep-going import (the first ones when firstOnly)
    std::vector<std::string> notes = {};
    // The error that stops the strict import, when it differs from the first of keep-going
    // (which reads broken variations as comments).
    std::string stoppingError = {};
};

void PrintTo(const FileCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnRealFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(PdnRealFile, ReadsTheGamesAndReportsTheBrokenOnes)
{
    SKIP_WITHOUT_SHARED_DATA();
    const FileCase& c = GetParam();
    const FileRun keepGoing = replayFile(c.name, PdnImportMode::KeepGoing);
    const FileRun stopping = replayFile(c.name, PdnImportMode::StopAtError);
    std::cout << "  " << c.name << ": keep-going " << keepGoing.summary.message << " / stopping "
              << stopping.summary.message << "\n";
    for (const std::string& error : keepGoing.errors) std::cout << "    " << error << "\n";

    EXPECT_EQ(keepGoing.summary.imported, c.imported);
    EXPECT_EQ(keepGoing.summary.failed, c.failed);
    std::vector<std::string> errors = keepGoing.errors;
    if (c.firstOnly && errors.size() > c.errors.size()) errors.resize(c.errors.size());
    std::vector<std::string> notes = keepGoing.notes;
    if (c.firstOnly && notes.size() > c.notes.size()) notes.resize(c.notes.size());
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(notes, c.notes);
    // Stopping at the first error imports the games before it.
    if (!keepGoing.errors.empty() || !c.stoppingError.empty()) {
        ASSERT_EQ(stopping.errors.size(), 1u);
        EXPECT_EQ(stopping.errors[0], c.stoppingError.empty() ? keepGoing.errors[0] : c.stoppingError);
        EXPECT_LE(stopping.summary.imported, c.imported);
    } else {
        EXPECT_EQ(stopping.summary.imported, c.imported);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SharedData, PdnRealFile, ::testing::Values(
    // One game a line, a FEN tag and "*" only: read as set-up games without moves.
    FileCase{"checkerboard_11_man_ballots.pdn", 2400, 0, {}},
    // Game 541 plays 32-28 with its king on 28; games 623 and 693 have prose glued to the last move.
    FileCase{"checkerboard_tinsley.pdn", 721, 3, {
        "Illegal move (32-28) in line 5588 (game #541)",
        "Result not matching in line 6435 (game #623)",
        "Result not matching in line 7170 (game #693)"}},
    // Parentheses hold prose notes, not variations (kept as comments), and no game has a result
    // token (each keeps its Result tag's): every game is read with notes.
    FileCase{"gamescheckers_british_computer_championship_2002.pdn", 16, 0, {}, true, {
        "Imported with notes: a variation that could not be read (Invalid move) is kept as a comment in line 9 "
        "(game #1)"},
        "Invalid move in line 9 (game #1)"},
    FileCase{"gamescheckers_british_test.pdn", 1, 0, {}},
    FileCase{"pdnstd_beginner_problems.pdn", 58, 0, {}},
    FileCase{"pdnstd_boland_border_classics.pdn", 183, 0, {}},
    // Bridges #14 is an empty board.
    FileCase{"pdnstd_boland_bridges.pdn", 266, 1, {
        "Invalid FEN tag \"W::.\": the position has no pieces in line 127 (game #14)"}},
    FileCase{"pdnstd_gem_problems.pdn", 162, 0, {}},
    FileCase{"pdnstd_goulds_problems.pdn", 262, 0, {}},
    FileCase{"pdnstd_inferno_of_checkers.pdn", 68, 0, {}},
    FileCase{"pdnstd_lpc_problems.pdn", 100, 0, {}},
    FileCase{"pdnstd_principles_of_strategy.pdn", 16, 0, {}},
    FileCase{"pdnstd_tricks_traps_and_shots.pdn", 91, 0, {}},
    FileCase{"raven_german_open_2004.pdn", 1, 0, {}},
    // Its Result tag says 1/2-1/2 but the move text ends with "*".
    FileCase{"raven_sample_double_corner_dyke.pdn", 1, 0, {}, false, {
        "The Result tag \"1/2-1/2\" differs from the result * that ends the move text; the tag's result is kept "
        "in line 16 (game #1)"}},
    // Other games: their first moves are no English draughts moves.
    FileCase{"other_variants/italian_campionato_assoluto_2005.pdn", 0, 53, {
        "Illegal move (21-17) in line 8 (game #1)"}, true},
    FileCase{"other_variants/pool_3_vs_1_king_theory.phn", 0, 1, {"Illegal move (21-14) in line 16 (game #1)"}},
    // Tokenizer fixtures written with the squares of the 10 x 10 board.
    FileCase{"syntax/pdnstd_FAIL_nested_comment.pdn", 0, 1, {"Invalid move in line 1 (game #1)"}},
    FileCase{"syntax/pdnstd_fen.pdn", 1, 2, {
        "Invalid FEN tag \"?:W29,13,11:B22,4,2\": unknown side to move \"?\" (expected B or W) in line 4 (game #1)",
        "Invalid FEN tag \"W:W31-50:B1-20\": square 50 is not on the board (1-32) in line 8 (game #3)"}},
    // The escape line is passed; the escaped quote ends no tag value.
    FileCase{"syntax/pdnstd_linecomment.pdn", 0, 1, {"Illegal move (32-28) in line 3 (game #1)"}},
    FileCase{"syntax/pdnstd_string.pdn", 0, 1, {"Illegal move (32-28) in line 1 (game #1)"}},
    FileCase{"syntax/pdnstd_unicode.pdn", 0, 1, {"Illegal move (32-28) in line 3 (game #1)"}}
), test::RowName{});
// clang-format on

// Every game of real collections, exported in PDN style with move numbers and read again, gives
// the same moves, levels, markers, comments and start position.
TEST(PdnRealFiles, ExportedGamesReadBackTheSame)
{
    SKIP_WITHOUT_SHARED_DATA();
    for (const char* name : {"oca_2.0.pdn", "pdnstd_tricks_traps_and_shots.pdn",
                             "pdnstd_principles_of_strategy.pdn", "checkerboard_tinsley.pdn"}) {
        SCOPED_TRACE(name);
        RecordingSink original;
        original.logCalls = false;
        RecordingProgress progress;
        PdnImport(original, progress, PdnImportMode::KeepGoing).run(readFile(PdnFolder / name));

        std::string exported;
        int games = 0;
        for (const RecordedGame& game : original.games) {
            if (!game.saved) continue;
            ++games;
            GameExportInput input;
            input.fundamentalResult = game.information.result;
            input.start = game.start;
            for (const auto& move : game.moves)
                input.moves.push_back({MoveString(libraryFromStandard(move.from),
                                                  libraryFromStandard(move.to), NotationMode::Standard),
                                       move.marker, move.comment, move.level, false});
            exported += exportGameText(input, {true, false, true}, CheckerFont{}) + "\r\n";
        }

        RecordingSink again;
        again.logCalls = false;
        RecordingProgress againProgress;
        PdnImport(again, againProgress).run(exported);
        EXPECT_EQ(againProgress.errorLog(), "");
        ASSERT_EQ(static_cast<int>(again.games.size()), games);
        int index = 0;
        for (const RecordedGame& game : original.games) {
            if (!game.saved) continue;
            const RecordedGame& read = again.games[index++];
            ASSERT_EQ(read.moves, game.moves) << "game " << index;
            ASSERT_EQ(read.start, game.start) << "game " << index;
            ASSERT_EQ(read.information.result, game.information.result) << "game " << index;
        }
    }
}

} // namespace
} // namespace cb
