// Checks against the real game files of the shared data folder; skipped when it is absent.
#include "archivegames.h"
#include "fen.h"
#include "movegen.h"
#include "positioncodes.h"
#include "positionlibrary.h"
#include "squares.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cb {
namespace {

std::string dataFile(const char* name)
{
    return std::string(CB_SHARED_DATA_DIR) + "/pdn/" + name;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// ahead of the first read of the file. In a helper it would leave only the helper, and the test
// would go on to fail on the missing data.
#define REQUIRE_DATA_FILE(name)                                                                              \
    if (!std::filesystem::exists(dataFile(name)))                                                            \
    GTEST_SKIP() << "shared data file " << dataFile(name) << " is not there (no ../shared/data)"

// Every ply of the master archive is legal; the engine and the position library agree on
// every position, and every position's codes decode back to it.
TEST(MasterArchive, EveryGameReplays)
{
    REQUIRE_DATA_FILE("oca_2.0.pdn");
    const auto games = test::readArchiveGames(dataFile("oca_2.0.pdn"));
    ASSERT_TRUE(games.has_value());
    // The exact totals, here and for the plies at the end, catch a reader that silently drops
    // games or moves; the loop alone would still pass on a shortened archive.
    EXPECT_EQ(games->size(), 22621u);
    std::size_t plies = 0;
    for (std::size_t g = 0; g < games->size(); ++g) {
        // The engine advances p and the position library advances board, each by its own rules.
        // They are set equal once per game and not synchronised again, so a difference shows up at
        // the ply that causes it.
        Position p = Position::standardStart();
        LibraryBoard board = emptyLibraryBoard();
        toLibraryBoard(p.toBoard(), board);
        for (std::size_t m = 0; m < (*games)[g].size(); ++m) {
            const auto [from, to] = (*games)[g][m];
            ASSERT_TRUE(playMove(p, from, to))
                << "game " << g + 1 << " ply " << m + 1 << ": " << from << "-" << to;
            std::int16_t legal = 0;
            std::int16_t workValue = 0;
            std::int16_t work[48] = {};
            std::int32_t c1 = 0, c2 = 0, c3 = 0;
            // playMove has already passed the turn, so 1 - p.side is the side that made this move.
            // Both squares are converted because board is addressed by library cells.
            poslib::updatemove(static_cast<std::int16_t>(1 - p.side),
                               static_cast<std::int16_t>(libraryFromStandard(from)),
                               static_cast<std::int16_t>(libraryFromStandard(to)), board.data(), work, legal,
                               workValue, c1, c2, c3);
            // legal starts at 0 on each ply, so a call that leaves it untouched counts as a
            // refusal.
            ASSERT_NE(legal, 0) << "game " << g + 1 << " ply " << m + 1;
            const Codes codes = encode(p).position;
            ASSERT_EQ((Codes{c1, c2, c3}), codes) << "game " << g + 1 << " ply " << m + 1;
            // The side is passed separately because decode does not take it from the codes.
            ASSERT_EQ(decode(codes, p.side), p) << "game " << g + 1 << " ply " << m + 1;
            ++plies;
        }
    }
    EXPECT_EQ(plies, 1158096u);
}

TEST(BallotFile, EveryFenIsAnElevenManPosition)
{
    REQUIRE_DATA_FILE("checkerboard_11_man_ballots.pdn");
    const auto fens = test::readFenTags(dataFile("checkerboard_11_man_ballots.pdn"));
    ASSERT_TRUE(fens.has_value());
    EXPECT_EQ(fens->size(), 2400u);
    for (const std::string& fen : *fens) {
        Position p;
        const auto error = parseFen(fen, p);
        // The streamed text is evaluated only when the assertion fails, which is exactly when
        // error holds a value to dereference.
        ASSERT_FALSE(error.has_value()) << fen << ": " << *error;
        EXPECT_EQ(p.side, SideBlack) << fen;
        EXPECT_EQ(p.pieceCount(SideBlack), 11) << fen;
        EXPECT_EQ(p.pieceCount(SideWhite), 11) << fen;
        EXPECT_EQ(p.kings, 0u) << fen;
        EXPECT_FALSE(positionLimitsError(p).has_value()) << fen;
        Position back;
        // The round trip compares positions, not texts, so a FEN written differently from the one
        // in the file still passes if it means the same.
        ASSERT_FALSE(parseFen(toFen(p), back).has_value());
        EXPECT_EQ(back, p) << fen;
    }
}

class ProblemFile : public testing::TestWithParam<const char*> {};

// Problem sets: unsorted lists, final dots, kings, an empty board, men on their crowning row.
TEST_P(ProblemFile, EveryFenReadsAndPositionsHaveMoveLists)
{
    // The parameter is a file name, so an absent file skips its own instance and the others still
    // run.
    REQUIRE_DATA_FILE(GetParam());
    const auto fens = test::readFenTags(dataFile(GetParam()));
    ASSERT_TRUE(fens.has_value());
    // No exact count is fixed here, but an empty list would let the loop pass without checking
    // anything.
    EXPECT_FALSE(fens->empty());
    for (const std::string& fen : *fens) {
        Position p;
        const auto error = parseFen(fen, p);
        ASSERT_FALSE(error.has_value()) << fen << ": " << *error;
        Position back;
        ASSERT_FALSE(parseFen(toFen(p), back).has_value());
        EXPECT_EQ(back, p) << fen;
        MoveList list;
        generateMoves(p, list);
        for (const Move& m : list) {
            // Each listed move is tried on a fresh copy, since playMove changes the position it is
            // given. An empty move list passes, as it must for an empty board.
            Position next = p;
            EXPECT_TRUE(playMove(next, m.from, m.to)) << fen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProblemFile,
                         testing::Values("pdnstd_beginner_problems.pdn", "pdnstd_boland_border_classics.pdn",
                                         "pdnstd_boland_bridges.pdn", "pdnstd_gem_problems.pdn",
                                         "pdnstd_goulds_problems.pdn", "pdnstd_lpc_problems.pdn",
                                         "pdnstd_tricks_traps_and_shots.pdn",
                                         "gamescheckers_british_test.pdn"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "pdnstd_gem_problems.pdn" becomes "pdnstd_gem_problems_pdn". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace cb
