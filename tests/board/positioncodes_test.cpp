/*
 * Pins the three 32-bit codes that stand for a position, and the operations that work on them
 * directly. encode gives position codes and a mask, both seen with Black to move: a White-to-move
 * position shares the codes of its colour-reversed twin, and decode needs the side to turn the
 * result back. The mask serves pattern search, countDifferences compares two positions square by
 * square, and accumulate adds a position to counters kept per square and kind of piece.
 */
#include "positioncodes.h"

#include "fen.h"
#include "testpositions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace cb {
namespace {

using test::fromFen;

// Stored libraries hold these numbers, so the layout is pinned bit for bit.
struct CodesCase {
    const char* name;
    const char* fen;
    // Square n takes three bits from bit 3 * (n - 1) of the 96 that c1, c2 and c3 form, lowest
    // first. 000 is empty, 001 a black man, 010 a black king, 011 a white man and 100 a white
    // king.
    Codes position;
    // Holds 111 for an occupied square and 000 for an empty one, so a pattern demands nothing of
    // the squares it leaves empty.
    Codes mask;
};

class CodeLayout : public testing::TestWithParam<CodesCase> {};

TEST_P(CodeLayout, GivesTheseNumbers)
{
    const PositionCodes codes = encode(fromFen(GetParam().fen));
    EXPECT_EQ(codes.position, GetParam().position);
    EXPECT_EQ(codes.mask, GetParam().mask);
}

// Written unsigned and then cast, because 0x80000000 is beyond the largest std::int32_t.
constexpr std::int32_t bit31 = static_cast<std::int32_t>(0x80000000u);

// Square 22 starts at bit 63, the last of c2, and has its other two bits in c3. A white king
// there, 100, thus gives c2 = 0 and c3 = 2 under a mask of bit 31 and 3. A white man there, 011,
// sets bit 31 of c2 and bit 0 of c3, as in the start position.
INSTANTIATE_TEST_SUITE_P(
    Squares, CodeLayout,
    testing::Values(
        // Fields 1..10 hold black men (001), square 11's field runs across codes 1 and 2.
        CodesCase{"start",
                  "B:W21-32:B1-12",
                  {0x49249249, static_cast<std::int32_t>(0xB0000002u), 0x6DB6DB6D},
                  {-1, static_cast<std::int32_t>(0xF000000Fu), -1}},
        CodesCase{"black_man_on_1", "B:W:B1", {1, 0, 0}, {7, 0, 0}},
        CodesCase{"white_man_on_2", "B:W2:B", {3 << 3, 0, 0}, {7 << 3, 0, 0}},
        CodesCase{"black_king_on_11_across_codes_1_and_2",
                  "B:W:BK11",
                  {bit31, 0, 0},
                  {static_cast<std::int32_t>(0xC0000000u), 1, 0}},
        CodesCase{"white_king_on_22_across_codes_2_and_3", "B:WK22:B", {0, 0, 2}, {0, bit31, 3}},
        CodesCase{"white_king_on_32_top_field",
                  "B:WK32:B",
                  {0, 0, bit31},
                  {0, 0, static_cast<std::int32_t>(7u << 29)}},
        // White to move: the twin with Black to move, so the white man on 32 is a black man on 1.
        CodesCase{"white_to_move_is_encoded_as_its_twin", "W:W32:B", {1, 0, 0}, {7, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PositionCodes, DecodeInvertsEncodeForBothSides)
{
    for (const Position& p : test::randomLegalPositions(20000, 1)) {
        const PositionCodes codes = encode(p);
        // The codes do not tell who is to move; decoding with the other side returns the twin
        // instead.
        ASSERT_EQ(decode(codes.position, p.side), p) << toFen(p);
    }
}

TEST(PositionCodes, MenOnTheirCrowningRowRoundTrip)
{
    // A man standing on its crowning row must come back as a man, not as a king.
    for (const char* fen : {"W:W18,K15,1:BK30,K26,2", "B:W1,2,3,4:B29,30,31,32", "W:W1:B32"}) {
        const Position p = fromFen(fen);
        EXPECT_EQ(decode(encode(p).position, p.side), p) << fen;
    }
}

TEST(PositionCodes, ColourReversedTwinsShareCodes)
{
    for (const Position& p : test::randomLegalPositions(2000, 2)) {
        EXPECT_EQ(encode(p), encode(p.colourReversed())) << toFen(p);
        EXPECT_EQ(decode(encode(p).position, 1 - p.side), p.colourReversed());
    }
}

TEST(PositionCodes, DifferentPositionsGetDifferentCodes)
{
    const Position a = fromFen("B:W21-32:B1-10,12,15");
    // Seen as its twin, the White-to-move position has black men on 1-12 and white men on 18, 21
    // and 23-32, which is not the arrangement in a.
    EXPECT_NE(encode(a).position, encode(fromFen("W:W21-32:B1-10,12,15")).position) << "side to move counts";
    EXPECT_NE(encode(a).position, encode(fromFen("B:W21-32:B1-10,K12,15")).position) << "a king is not a man";
    EXPECT_NE(encode(a).position, encode(fromFen("B:W21-32:B1-10,12,16")).position);
    EXPECT_EQ(encode(fromFen("B:W21-32:B1-12")), encode(fromFen("W:W21-32:B1-12")))
        << "the start position is its own twin";
}

// Compares only the bits under the pattern's mask. Each pattern piece must be there with the same
// colour and rank, while further pieces in the stored position are ignored.
bool matchesMask(const Codes& stored, const PositionCodes& pattern)
{
    return (stored.c1 & pattern.mask.c1) == pattern.position.c1 &&
           (stored.c2 & pattern.mask.c2) == pattern.position.c2 &&
           (stored.c3 & pattern.mask.c3) == pattern.position.c3;
}

struct MaskCase {
    const char* name;
    const char* pattern;
    const char* stored;
    bool found;
};

class MaskScan : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskScan, FindsPositionsHoldingThePattern)
{
    const PositionCodes pattern = encode(fromFen(GetParam().pattern));
    EXPECT_EQ(matchesMask(encode(fromFen(GetParam().stored)).position, pattern), GetParam().found);
}

// In the last case the white man on 21 is searched for as a black man on 12. The stored position
// is encoded with black men on 11 and 12 and a white man on 28, so it matches.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MaskScan,
    testing::Values(MaskCase{"same_position", "B:W21,22:B1,11", "B:W21,22:B1,11", true},
                    MaskCase{"more_pieces_elsewhere", "B:W22:B11", "B:W21-32:B1-12", true},
                    MaskCase{"king_straddling_codes", "B:W:BK11,K22", "B:W1,2,3:BK11,K22,5", true},
                    MaskCase{"a_pattern_piece_missing", "B:W22:B11,13", "B:W21-32:B1-12", false},
                    MaskCase{"man_where_the_pattern_has_a_king", "B:W:BK11", "B:W:B11", false},
                    MaskCase{"other_colour_on_the_square", "B:W11:B", "B:W:B11", false},
                    MaskCase{"white_to_move_pattern_uses_the_twin", "W:W21:B", "W:W21,22:B5", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountDifferences, CountsSquaresNotBits)
{
    const Codes start = encode(Position::standardStart()).position;
    EXPECT_EQ(countDifferences(start, start), 0);
    // One man moved: two squares differ.
    EXPECT_EQ(countDifferences(start, encode(fromFen("B:W21-32:B1-10,12,15")).position), 2);
    // A black man (001) crowned (010) differs in two bits but on one square, across codes 1 and 2.
    EXPECT_EQ(countDifferences(encode(fromFen("B:W:B11")).position, encode(fromFen("B:W:BK11")).position), 1);
    // Black man (001) against white king (100) on square 22, across codes 2 and 3.
    EXPECT_EQ(countDifferences(encode(fromFen("B:W:B22")).position, encode(fromFen("B:WK22:B")).position), 1);
    // An empty board is 000 in every field, so just the 24 occupied squares differ.
    EXPECT_EQ(countDifferences(start, Codes{}), 24);
    // Men of swapped colours, 001 against 011, differ in one bit on each of 24 squares; 13-20 are
    // empty in both.
    EXPECT_EQ(countDifferences(encode(fromFen("B:W1-12:B21-32")).position, start), 24);
}

TEST(Accumulate, StartPositionFillsItsGroups)
{
    // Five groups of 32 counters, with square n of a group at group * 32 + n - 1. The last, for a
    // white man on 32, is 4 * 32 + 31 = 159.
    std::array<std::int32_t, 160> counters{};
    accumulate(encode(Position::standardStart()).position, counters.data());
    // The second call must add to the counters, giving 2 where a plain store would leave 1.
    accumulate(encode(Position::standardStart()).position, counters.data());
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE("square " + std::to_string(n));
        const auto at = [&](int group) { return counters[static_cast<std::size_t>(group * 32 + n - 1)]; };
        EXPECT_EQ(at(0), n >= 13 && n <= 20 ? 2 : 0) << "empty";
        EXPECT_EQ(at(1), n <= 12 ? 2 : 0) << "black men";
        EXPECT_EQ(at(2), 0) << "black kings";
        EXPECT_EQ(at(3), 0) << "white kings";
        EXPECT_EQ(at(4), n >= 21 ? 2 : 0) << "white men";
    }
}

// The groups do not follow the field values: a white man is 011 and a white king 100, yet the king
// belongs to group 3 and the man to group 4.
TEST(Accumulate, WhiteKingsComeBeforeWhiteMen)
{
    std::array<std::int32_t, 160> counters{};
    accumulate(encode(fromFen("B:W5,K9:B1,K2")).position, counters.data());
    EXPECT_EQ(counters[1 * 32 + 0], 1); // black man on 1
    EXPECT_EQ(counters[2 * 32 + 1], 1); // black king on 2
    EXPECT_EQ(counters[3 * 32 + 8], 1); // white king on 9
    EXPECT_EQ(counters[4 * 32 + 4], 1); // white man on 5
    int total = 0;
    for (std::int32_t c : counters) total += c;
    EXPECT_EQ(total, 32) << "each square lands in exactly one group";
}

TEST(Accumulate, WhiteToMoveCountsTheTwin)
{
    std::array<std::int32_t, 160> counters{};
    accumulate(encode(fromFen("W:W32:B")).position, counters.data());
    EXPECT_EQ(counters[1 * 32 + 0], 1) << "the white man on 32 is seen as a black man on 1";
}

} // namespace
} // namespace cb
