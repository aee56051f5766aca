/*
 * Drives the poslib functions through their plain arguments: a side, pointers to board cells and
 * numbers passed by reference. Boards are built from FEN in the ten-by-ten library form with its
 * border, and the codes are checked against the engine's own encode. The tests also fix what may
 * be touched: encode depends on the playable cells alone, decode writes no others, and a refused
 * updatemove leaves board and codes as they were. updatemove is told who moves, so a caller
 * playing a game must alternate the side itself.
 */
#include "positionlibrary.h"

#include "positioncodes.h"
#include "squares.h"
#include "testpositions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace cb {
namespace {

// A library board as the program keeps it: every cell 1, then the 64 inner cells written.
LibraryBoard libraryBoardOf(const std::string& fen)
{
    LibraryBoard board = emptyLibraryBoard();
    toLibraryBoard(test::fromFen(fen).toBoard(), board);
    return board;
}

// Holds for cells 0 to 99, where the tens digit is the row and the units digit the column: 35 is
// an inner cell, 19 is border because of its column.
bool isBorder(int cell)
{
    return cell / 10 == 0 || cell / 10 == 9 || cell % 10 == 0 || cell % 10 == 9;
}

// The position codes in p and the mask codes in m, in the order poslib::encode takes them.
struct Outputs {
    std::int32_t p[3] = {0, 0, 0};
    std::int32_t m[3] = {0, 0, 0};
};

Outputs encodeBoard(std::int16_t side, const LibraryBoard& board)
{
    Outputs o;
    poslib::encode(side, board.data(), o.p[0], o.p[1], o.p[2], o.m[0], o.m[1], o.m[2]);
    return o;
}

TEST(PositionLibrary, EncodeMatchesTheEngine)
{
    for (const char* fen :
         {"B:W21-32:B1-12", "W:W18,24,27,28,K10,K15:B12,16,20,K22,K25,K29", "W:W31,24,K14:BK29,22,16"}) {
        const Position p = test::fromFen(fen);
        const PositionCodes expected = encode(p);
        const Outputs o = encodeBoard(static_cast<std::int16_t>(p.side), libraryBoardOf(fen));
        EXPECT_EQ((Codes{o.p[0], o.p[1], o.p[2]}), expected.position) << fen;
        EXPECT_EQ((Codes{o.m[0], o.m[1], o.m[2]}), expected.mask) << fen;
    }
}

TEST(PositionLibrary, EncodeReadsOnlyThePlayableCells)
{
    const LibraryBoard clean = libraryBoardOf("W:W18,24,K10:B12,K29");
    for (PieceCode stray : {piece::BlackMan, piece::BlackKing, piece::WhiteMan, piece::WhiteKing}) {
        LibraryBoard board = clean;
        for (int cell = 0; cell < 100; ++cell) {
            // standardFromLibrary gives 0 for light squares as well as for border cells. A stray
            // piece on one of them would change the codes if encode took it into account.
            if (standardFromLibrary(cell) == 0) board[static_cast<std::size_t>(cell)] = stray;
        }
        const Outputs expected = encodeBoard(SideWhite, clean);
        const Outputs got = encodeBoard(SideWhite, board);
        EXPECT_EQ((Codes{got.p[0], got.p[1], got.p[2]}), (Codes{expected.p[0], expected.p[1], expected.p[2]}))
            << "piece code " << stray << " on light squares and border cells";
    }
}

TEST(PositionLibrary, DecodeWritesOnlyThePlayableCells)
{
    const LibraryBoard original = libraryBoardOf("W:W18,24,K10:B12,K29");
    const Outputs o = encodeBoard(SideWhite, original);
    LibraryBoard board;
    board.fill(7); // a value no cell ever holds, to see which cells decode writes
    poslib::decode(SideWhite, board.data(), o.p[0], o.p[1], o.p[2]);
    for (int cell = 0; cell < 100; ++cell) {
        const bool playable = standardFromLibrary(cell) != 0;
        // Empty playable cells count too: decode has to write the empty code there, or the 7 would
        // remain and spoil the comparison.
        EXPECT_EQ(board[static_cast<std::size_t>(cell)],
                  playable ? original[static_cast<std::size_t>(cell)] : 7)
            << "cell " << cell;
    }
}

TEST(PositionLibrary, UpdatemovePlaysAGameAndKeepsTheBorder)
{
    LibraryBoard board = libraryBoardOf("B:W21-32:B1-12");
    // 11-15 24-20 15-19 23x16 12x19: steps, then a capture for each side.
    const std::array<std::pair<int, int>, 5> moves = {{{11, 15}, {24, 20}, {15, 19}, {23, 16}, {12, 19}}};
    std::int16_t side = SideBlack;
    std::array<std::int16_t, 48> work{};
    for (const auto& [from, to] : moves) {
        std::int16_t legal = 0;
        std::int16_t workValue = 0;
        std::int32_t p1 = 0, p2 = 0, p3 = 0;
        poslib::updatemove(side, static_cast<std::int16_t>(libraryFromStandard(from)),
                           static_cast<std::int16_t>(libraryFromStandard(to)), board.data(), work.data(),
                           legal, workValue, p1, p2, p3);
        // Stops the test at a refused move, since the later moves need the position this one
        // leaves.
        ASSERT_NE(legal, 0) << from << "-" << to;
        // p1 to p3 describe the position after the move, with the opponent to move. The side must
        // therefore change before encodeBoard is asked for the same codes.
        side = static_cast<std::int16_t>(1 - side);
        const Outputs o = encodeBoard(side, board);
        EXPECT_EQ(p1, o.p[0]);
        EXPECT_EQ(p2, o.p[1]);
        EXPECT_EQ(p3, o.p[2]);
    }
    // Each side has lost one man: 23x16 took the black man that had gone from 11 to 19, and 12x19
    // took the white man that had just landed on 16. The white man from 24 now stands on 20.
    EXPECT_EQ(board, libraryBoardOf("W:W20,21,22,25-32:B1-10,19"));
    for (int cell = 0; cell < 100; ++cell) {
        if (isBorder(cell)) {
            EXPECT_EQ(board[static_cast<std::size_t>(cell)], piece::Unused) << "cell " << cell;
        }
    }
}

struct IllegalCase {
    const char* name;
    // Ten times the row plus the column, so squares 10, 17 and 26 are cells 35, 57 and 75.
    int from; // library squares
    int to;
};

class UpdatemoveRefuses : public testing::TestWithParam<IllegalCase> {};

TEST_P(UpdatemoveRefuses, AndChangesNothing)
{
    // Black to move with a double capture 10x17x26 due.
    const LibraryBoard original = libraryBoardOf("B:W14,16,22:B10,12,1");
    LibraryBoard board = original;
    std::array<std::int16_t, 48> work{};
    // Starts at 1 so that the refusal has to write the 0 itself.
    std::int16_t legal = 1;
    std::int16_t workValue = 0;
    // Three distinct values, so that a refusal that overwrote or swapped the codes would show.
    std::int32_t p1 = 11, p2 = 22, p3 = 33;
    poslib::updatemove(SideBlack, static_cast<std::int16_t>(GetParam().from),
                       static_cast<std::int16_t>(GetParam().to), board.data(), work.data(), legal, workValue,
                       p1, p2, p3);
    EXPECT_EQ(legal, 0);
    EXPECT_EQ(board, original);
    EXPECT_EQ(p1, 11);
    EXPECT_EQ(p2, 22);
    EXPECT_EQ(p3, 33);
}

// The negative case becomes the legal capture 10x26 if the sign is dropped, and 120 lies beyond
// the 100 cells. Such values have to be refused before they serve as an index into the board.
INSTANTIATE_TEST_SUITE_P(Moves, UpdatemoveRefuses,
                         testing::Values(IllegalCase{"first_landing_only", 35, 57},     // 10x17 of 10x17x26
                                         IllegalCase{"step_while_capture_due", 17, 28}, // 1-5
                                         IllegalCase{"border_cell", 35, 0},
                                         IllegalCase{"light_square", 35, 36},
                                         IllegalCase{"outside_the_board", 35, 120},
                                         IllegalCase{"negative", -35, 75},
                                         IllegalCase{"opponents_piece", 46, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PositionLibrary, UpdatemovePlaysTheCompleteCapture)
{
    LibraryBoard board = libraryBoardOf("B:W14,16,22:B10,12,1");
    std::array<std::int16_t, 48> work{};
    std::int16_t legal = 0;
    std::int16_t workValue = 0;
    std::int32_t p1 = 0, p2 = 0, p3 = 0;
    // The two ends differ by 40 cells: a jump of 22 over the man on 14, then one of 18 over the
    // man on 22.
    poslib::updatemove(SideBlack, 35, 75, board.data(), work.data(), legal, workValue, p1, p2, p3); // 10x26
    EXPECT_NE(legal, 0);
    EXPECT_EQ(board, libraryBoardOf("W:W16:B1,12,26"));
}

TEST(PositionLibrary, CountdifferencesAndAccumulateall)
{
    const Outputs start = encodeBoard(SideBlack, libraryBoardOf("B:W21-32:B1-12"));
    // Seen as its twin, this position has black men on 1-12 and white men on 18, 21 and 23-32.
    // Against the start position, squares 18 and 22 differ.
    const Outputs moved = encodeBoard(SideWhite, libraryBoardOf("W:W21-32:B1-10,12,15"));
    // No count can be -1, so a call that wrote nothing would be noticed.
    std::int16_t count = -1;
    poslib::countdifferences(start.p[0], start.p[1], start.p[2], moved.p[0], moved.p[1], moved.p[2], 0,
                             count);
    // The White-to-move position is compared through its twin, so more squares differ.
    EXPECT_EQ(count, countDifferences(Codes{start.p[0], start.p[1], start.p[2]},
                                      Codes{moved.p[0], moved.p[1], moved.p[2]}));
    poslib::countdifferences(start.p[0], start.p[1], start.p[2], start.p[0], start.p[1], start.p[2], 0,
                             count);
    EXPECT_EQ(count, 0);

    std::array<std::int32_t, 160> counters{};
    poslib::accumulateall(start.p[0], start.p[1], start.p[2], counters.data());
    // The three checks are a black man on 1, an empty square 13 and a white man on 32, in groups
    // 1, 0 and 4.
    EXPECT_EQ(counters[1 * 32 + 0], 1);
    EXPECT_EQ(counters[0 * 32 + 12], 1);
    EXPECT_EQ(counters[4 * 32 + 31], 1);
}

TEST(PositionLibrary, MaxAndMin)
{
    EXPECT_EQ(poslib::max(3, -4), 3);
    EXPECT_EQ(poslib::max(-4, 3), 3);
    EXPECT_EQ(poslib::min(3, -4), -4);
    // These are the ends of the signed 16-bit range. Their difference, 65535, does not fit that
    // range, so the comparison must not depend on a 16-bit subtraction.
    EXPECT_EQ(poslib::min(-32768, 32767), -32768);
    EXPECT_EQ(poslib::max(5, 5), 5);
}

} // namespace
} // namespace cb
