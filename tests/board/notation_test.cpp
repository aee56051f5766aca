/*
 * Checks how squares and moves are written in the two notation modes. NotationText takes a square
 * as an index from 0 to 63, counted along the ranks from a1, whereas MoveString takes cells of a
 * board ten cells wide. The same input goes through both modes, so each table row pins a pair of
 * texts.
 */
#include "notation.h"

#include <gtest/gtest.h>

#include <string>

namespace cb {
namespace {

struct SquareText {
    const char* name;
    // With rank and file counted from 0 this is 8 * rank + file: e3 is 8 * 2 + 4 = 20. Light
    // squares have no standard number, hence the empty text for b1.
    int boardIndex;
    const char* standard;
    const char* algebraic;
};

class NotationTextOf : public testing::TestWithParam<SquareText> {};

TEST_P(NotationTextOf, BothModes)
{
    const SquareText& s = GetParam();
    EXPECT_EQ(NotationText(s.boardIndex, NotationMode::Standard), s.standard);
    EXPECT_EQ(NotationText(s.boardIndex, NotationMode::Algebraic), s.algebraic);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, NotationTextOf,
    testing::Values(SquareText{"index0_a1", 0, "4", "a1"}, SquareText{"index63_h8", 63, "29", "h8"},
                    SquareText{"index6_g1", 6, "1", "g1"}, SquareText{"index57_b8", 57, "32", "b8"},
                    SquareText{"index20_e3", 20, "10", "e3"}, SquareText{"light_square_b1", 1, "", "b1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveText {
    const char* name;
    int from;
    int to;
    const char* standard;
    const char* algebraic;
};

class MoveStringOf : public testing::TestWithParam<MoveText> {};

TEST_P(MoveStringOf, SeparatorFollowsTheDistance)
{
    const MoveText& m = GetParam();
    EXPECT_EQ(MoveString(m.from, m.to, NotationMode::Standard), m.standard);
    EXPECT_EQ(MoveString(m.from, m.to, NotationMode::Algebraic), m.algebraic);
}

// Here a cell is 10 * rank + file, both counted from 1, so e3 is 35. A difference of 9 or 11 in
// either direction is a step and gets a hyphen. A jump such as 35 to 57 differs by 22 and gets an
// x, and so must a capture that ends where it began, with a difference of 0.
INSTANTIATE_TEST_SUITE_P(Moves, MoveStringOf,
                         testing::Values(MoveText{"step_difference_11", 35, 46, "10-14", "e3-f4"},
                                         MoveText{"step_difference_9", 35, 44, "10-15", "e3-d4"},
                                         MoveText{"step_backwards", 46, 35, "14-10", "f4-e3"},
                                         MoveText{"single_jump", 35, 57, "10x17", "e3xg5"},
                                         MoveText{"double_jump", 35, 75, "10x26", "e3xe7"},
                                         MoveText{"capture_back_to_its_start", 35, 35, "10x10", "e3xe3"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb
