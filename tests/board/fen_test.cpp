/*
 * Checks the reading and writing of FEN text and the separate check of piece counts. Tables of
 * named cases feed three parameterised tests: accepted spellings, refused texts with their
 * messages, and positions within or beyond the limits. Two plain tests cover the writer, one
 * against fixed strings and one by reading back generated positions.
 */
#include "fen.h"

#include "testpositions.h"

#include <gtest/gtest.h>

#include <string>

namespace cb {
namespace {

struct ReadCase {
    const char* name;
    const char* text;
    const char* written; // toFen of what was read
};

// An accepted text is compared by writing the position out again, so a case passes only if parser
// and writer agree on the normal form.
class FenReads : public testing::TestWithParam<ReadCase> {};

TEST_P(FenReads, WhatRealFilesWrite)
{
    Position p;
    const auto error = parseFen(GetParam().text, p);
    // Has to stop the test, since after an error there is no position worth comparing. The message
    // is streamed only on failure, when the error holds a value.
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(toFen(p), GetParam().written);
}

// The expected texts show the normal form: the white list first, squares ascending, ranges spelled
// out and a K on each king. So "WK1-3" is written as K1,K2,K3, because the K applies to the whole
// range. A man on its crowning row stays a man: white 1 does not turn into K1. Case names become
// test names, which allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, FenReads,
    testing::Values(ReadCase{"plain", "W:W21,22,K30:B1,2,3", "W:W21,22,K30:B1,2,3"},
                    ReadCase{"black_to_move", "B:W21,22,K30:B1,2,3", "B:W21,22,K30:B1,2,3"},
                    ReadCase{"unsorted_lists", "B:W23,19,22:B4,3,12,K2", "B:W19,22,23:BK2,3,4,12"},
                    ReadCase{"black_list_first", "W:B1,2:W31", "W:W31:B1,2"},
                    ReadCase{"ranges", "B:W21-32:B1-12",
                             "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"},
                    ReadCase{"king_range", "W:WK1-3:B32", "W:WK1,K2,K3:B32"},
                    ReadCase{"final_dot", "W:W29,25,21,18,15:B13,8,6,5,4.", "W:W15,18,21,25,29:B4,5,6,8,13"},
                    ReadCase{"lower_case_letters", "w:wk4,28:bk11,19", "W:WK4,28:BK11,19"},
                    ReadCase{"spaces_around", "  B : W 21 , K22 : B 1 .  ", "B:W21,K22:B1"},
                    ReadCase{"empty_board", "W::.", "W:W:B"}, ReadCase{"one_side_only", "B:B5", "B:W:B5"},
                    ReadCase{"man_on_its_crowning_row", "W:W18,K15,1:BK30,K26,2.", "W:W1,K15,18:B2,K26,K30"}),
    [](const auto& info) { return std::string(info.param.name); });

// Matching only a part lets the wording around it change without breaking a case.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* message; // part of the message
};

class FenRefuses : public testing::TestWithParam<ErrorCase> {};

TEST_P(FenRefuses, WithAClearMessage)
{
    // Starts from a filled board, not an empty one, so that a parser that clears or partly fills
    // the position before it fails is noticed.
    Position p = Position::standardStart();
    const auto error = parseFen(GetParam().text, p);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(GetParam().message), std::string::npos) << *error;
    EXPECT_EQ(p, Position::standardStart()) << "the position is left as it was";
}

// Some cases fix which fault is named. "W31-50" has to complain about 50, the end of the range,
// not about 33, the first square beyond the board. "1-5,3-8" names 3, the first square that
// repeats. "W-3" is a bad number, not a range without a start.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FenRefuses,
    testing::Values(ErrorCase{"empty", "", "empty"}, ErrorCase{"only_a_dot", " . ", "empty"},
                    ErrorCase{"no_colons", "W21,22", "separated by colons"},
                    ErrorCase{"unknown_side", "?:W29,13:B22", "unknown side to move \"?\""},
                    ErrorCase{"side_word", "White:W29:B22", "unknown side to move"},
                    ErrorCase{"red_is_not_a_colour_here", "W:W19:R2,6",
                              "\"R2,6\" does not start with W or B"},
                    ErrorCase{"square_zero", "W:W0:B1", "square 0 is not on the board"},
                    ErrorCase{"square_33", "W:W33:B1", "square 33 is not on the board"},
                    ErrorCase{"international_range", "W:W31-50:B1-20", "square 50 is not on the board"},
                    ErrorCase{"not_a_number", "W:W2x:B1", "\"2x\" is not a square number"},
                    ErrorCase{"negative_number", "W:W-3:B1", "\"-3\" is not a square number"},
                    ErrorCase{"king_without_square", "W:WK:B1", "\"K\" is not a square number"},
                    ErrorCase{"empty_entry", "W:W1,,2:B5", "empty entry in the W piece list"},
                    ErrorCase{"trailing_comma", "W:W1,2,:B5", "empty entry in the W piece list"},
                    ErrorCase{"backward_range", "B:W12-1:B20", "runs backwards"},
                    ErrorCase{"square_in_both_lists", "B:W5,6:B6", "square 6 is given twice"},
                    ErrorCase{"square_twice_in_a_list", "B:W5,K5:B1", "square 5 is given twice"},
                    ErrorCase{"overlapping_ranges", "B:W1-5,3-8:B20", "square 3 is given twice"},
                    ErrorCase{"colour_listed_twice", "B:W5:W6:B1", "the W pieces are listed twice"},
                    ErrorCase{"extra_field", "B:W5:B1:H0", "\"H0\" does not start with W or B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FenWrites, SideFirstSquaresAscendingKingsMarked)
{
    EXPECT_EQ(toFen(Position::standardStart()),
              "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    Position p;
    p.side = SideWhite;
    // Square n is bit n - 1, so bit 29 is square 30 and bit 20 is square 21.
    p.white = (1u << 29) | (1u << 20); // 30 and 21
    p.black = 1u;                      // 1
    // kings only marks pieces that are also in white or black; square 30 is set in both masks and
    // comes out as K30, while 21 stays a man.
    p.kings = 1u << 29;
    EXPECT_EQ(toFen(p), "W:W21,K30:B1");
}

TEST(FenWrites, ReadsBackWhatItWrites)
{
    // Positions are compared rather than texts, so anything the writer left out would show as a
    // difference. A new Position for each round keeps results of an earlier one out.
    for (const Position& p : test::randomLegalPositions(3000, 3)) {
        Position back;
        ASSERT_FALSE(parseFen(toFen(p), back).has_value()) << toFen(p);
        EXPECT_EQ(back, p) << toFen(p);
    }
}

struct LimitsCase {
    const char* name;
    const char* fen;
    const char* message; // nullptr: within the limits
};

// The limits are apart from the syntax: a text with 13 pieces on one side has to parse, and only
// positionLimitsError may object.
class PositionLimits : public testing::TestWithParam<LimitsCase> {};

TEST_P(PositionLimits, OfTheModel)
{
    Position p;
    ASSERT_FALSE(parseFen(GetParam().fen, p).has_value());
    const auto error = positionLimitsError(p);
    // A null message marks a position that has to be accepted.
    if (GetParam().message == nullptr) {
        EXPECT_FALSE(error.has_value()) << *error;
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(GetParam().message), std::string::npos) << *error;
    }
}

// The cases sit on both sides of the limit: 21-32 is 12 pieces and passes, 20-32 and 1-13 are 13
// and fail. One side may be empty, as in "W:WK4:B", but not both.
INSTANTIATE_TEST_SUITE_P(Counts, PositionLimits,
                         testing::Values(LimitsCase{"start", "B:W21-32:B1-12", nullptr},
                                         LimitsCase{"one_piece", "W:WK4:B", nullptr},
                                         LimitsCase{"no_pieces", "W::", "no pieces"},
                                         LimitsCase{"thirteen_black", "B:W32:B1-13", "Black has 13 pieces"},
                                         LimitsCase{"thirteen_white", "B:W20-32:B1", "White has 13 pieces"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb
