/*
 * Compares perft's counts of legal move sequences with known totals. One table goes through each
 * position depth by depth. A second test splits the start position's total by first move, which
 * narrows an error down to the move it lies under.
 */
#include "perft.h"

#include "fen.h"
#include "movegen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb {
namespace {

struct PerftCase {
    const char* name;
    const char* fen;
    // Entry 0 is for depth 1. A side that cannot move adds nothing: after either ring capture
    // Black has no pieces left, so that case counts 2, 0, 0.
    std::vector<std::uint64_t> counts; // depth 1, 2, ...
};

class PerftCounts : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftCounts, MatchEveryDepth)
{
    Position p;
    // An empty result means the text was read. Without a valid position the counts below would
    // mean nothing, so the test stops here.
    ASSERT_FALSE(parseFen(GetParam().fen, p).has_value());
    // Depth 0 counts the position itself, even when the side to move has no move.
    EXPECT_EQ(perft(p, 0), 1u);
    for (std::size_t depth = 1; depth <= GetParam().counts.size(); ++depth)
        EXPECT_EQ(perft(p, static_cast<int>(depth)), GetParam().counts[depth - 1]) << "depth " << depth;
}

// The start counts are the published ones; the others were computed independently and agree.
INSTANTIATE_TEST_SUITE_P(
    Positions, PerftCounts,
    testing::Values(
        PerftCase{"start", "B:W21-32:B1-12", {7, 49, 302, 1469, 7361, 36768, 179740, 845931, 3963680}},
        PerftCase{"king_ring_capture", "W:WK6:B9,10,17,18", {2, 0, 0}},
        PerftCase{"kings_of_both_sides",
                  "B:W18,24,27,28,K10,K15:B12,16,20,K22,K25,K29",
                  {5, 38, 178, 1378, 5836, 40745}},
        PerftCase{
            "white_to_move_with_kings", "W:W31,24,K14:BK29,22,16", {8, 31, 133, 443, 2087, 6955, 32978}},
        PerftCase{"eleven_man_ballot",
                  "B:W19,21,22,23,25,26,27,29,30,31,32:B1,2,3,4,5,6,7,9,10,11,12",
                  {9, 56, 300, 1573, 8136, 42681, 217585}},
        PerftCase{"no_pieces_to_move", "B:W1:B", {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PerftDivide, StartAtDepthEight)
{
    // The seven counts add up to 845931, the depth 8 entry for the start position in the table
    // above.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"9-13", 148117}, {"9-14", 92267},   {"10-14", 94412}, {"10-15", 108364},
        {"11-15", 96625}, {"11-16", 163687}, {"12-16", 142459}};
    MoveList list;
    generateMoves(Position::standardStart(), list);
    std::vector<std::pair<std::string, std::uint64_t>> divided;
    for (const Move& m : list) {
        Position next = Position::standardStart();
        makeMove(next, m);
        // One move is already made, so seven remain of the eight. The start position offers only
        // steps, so two squares are enough to name a move.
        divided.emplace_back(std::to_string(m.from) + "-" + std::to_string(m.to), perft(next, 7));
    }
    EXPECT_EQ(divided, expected);
}

} // namespace
} // namespace cb
