/*
 * Checks three numberings of the board against each other: the index 0 to 63 counted row by row
 * from a1, the standard numbers 1 to 32 of the dark squares, and the cells of a ten by ten library
 * board with a border. Round trips show that the conversions undo each other, but two matching
 * mistakes could cancel out, so a table of named squares also fixes absolute values. The later
 * tests cover what rests on this numbering: the rotated view, the digit string of a board, and
 * copying to and from the library board.
 */
#include "squares.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cb {
namespace {

TEST(SquareConversions, RoundTripForEveryBoardIndex)
{
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE("board index " + std::to_string(i));
        // Light squares have library cells too, so this holds for all 64 indexes, while the
        // standard number is 0 on a light square.
        EXPECT_EQ(indexFromLibrary(libraryFromIndex(i)), i);
        EXPECT_EQ(isPlayable(i), standardFromIndex(i) != 0);
        if (isPlayable(i)) {
            EXPECT_EQ(indexFromStandard(standardFromIndex(i)), i);
            // The direct route from the index and the one through the library cell must give the
            // same number.
            EXPECT_EQ(standardFromLibrary(libraryFromIndex(i)), standardFromIndex(i));
        }
    }
}

TEST(SquareConversions, RoundTripForEveryStandardNumber)
{
    // A set drops duplicates, so a final size of 32 means that no two squares share a library
    // cell.
    std::set<int> librarySquares;
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE("square " + std::to_string(n));
        const int library = libraryFromStandard(n);
        librarySquares.insert(library);
        EXPECT_EQ(standardFromIndex(indexFromLibrary(library)), n);
        EXPECT_EQ(libraryFromIndex(indexFromStandard(n)), library);
        EXPECT_TRUE(isPlayable(indexFromStandard(n)));
    }
    EXPECT_EQ(librarySquares.size(), 32u);
}

// With row and column counted from 0, the index is 8 * row + column and the library cell is 10 *
// (row + 1) + column + 1. For e3, row 2 and column 4, that gives 20 and 35.
struct NamedSquare {
    const char* name;
    int standard;
    int boardIndex;
    int library;
};

class StandardNumberTable : public testing::TestWithParam<NamedSquare> {};

TEST_P(StandardNumberTable, PlacesTheSquare)
{
    const NamedSquare& s = GetParam();
    EXPECT_EQ(indexFromStandard(s.standard), s.boardIndex);
    EXPECT_EQ(libraryFromStandard(s.standard), s.library);
    EXPECT_EQ(standardFromIndex(s.boardIndex), s.standard);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, StandardNumberTable,
    testing::Values(NamedSquare{"n1_is_g1", 1, 6, 17}, NamedSquare{"n4_is_a1", 4, 0, 11},
                    NamedSquare{"n5_is_h2", 5, 15, 28}, NamedSquare{"n8_is_b2", 8, 9, 22},
                    NamedSquare{"n10_is_e3", 10, 20, 35}, NamedSquare{"n14_is_f4", 14, 29, 46},
                    NamedSquare{"n17_is_g5", 17, 38, 57}, NamedSquare{"n29_is_h8", 29, 63, 88},
                    NamedSquare{"n32_is_b8", 32, 57, 82}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SquareConversions, OffBoardLibraryCellsHaveNoStandardNumber)
{
    // The list mixes values outside the 100 cells (-1, 100, 1000), border cells such as 19 and 20,
    // and two light squares. All of them must give 0, so callers can pass any cell number without
    // a range check of their own.
    for (int cell : {-1, 0, 10, 19, 20, 89, 99, 100, 1000, 12 /* b1, light */, 21 /* a2, light */})
        EXPECT_EQ(standardFromLibrary(cell), 0) << "cell " << cell;
}

TEST(ViewIndex, FollowsTheRotation)
{
    EXPECT_EQ(viewToBoard(0, false), 0);
    EXPECT_EQ(viewToBoard(0, true), 63);
    EXPECT_EQ(viewToBoard(63, true), 0);
    // Turning the view twice must give back every cell, so a mapping that sends two cells to one
    // place fails here.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(viewToBoard(viewToBoard(v, true), true), v);
}

TEST(BoardDigitString, StandardStartRows)
{
    // The string starts at a1 and runs row by row. 5 is a black man, 1 a white man, 3 an empty
    // dark square and 4 a light square, so the row at offset 24 alternates light and empty.
    const std::string digits = boardDigitString(standardStartBoard());
    ASSERT_EQ(digits.size(), 64u);
    EXPECT_EQ(digits.substr(0, 8), "54545454");
    EXPECT_EQ(digits.substr(8, 8), "45454545");
    EXPECT_EQ(digits.substr(16, 8), "54545454");
    EXPECT_EQ(digits.substr(24, 8), "43434343");
    EXPECT_EQ(digits.substr(32, 8), "34343434");
    EXPECT_EQ(digits.substr(40, 8), "41414141");
    EXPECT_EQ(digits.substr(56, 8), "41414141");
}

TEST(BoardDigitString, ReadsBackEveryPieceCode)
{
    Board board = standardStartBoard();
    // The start position has no kings. Adding one of each makes the round trip meet all the digits
    // 0, 1, 3, 4, 5 and 6.
    board[0] = piece::BlackKing;
    board[63] = piece::WhiteKing;
    board[18] = piece::Empty;
    const std::optional<Board> back = boardFromDigitString(boardDigitString(board));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, board);
    EXPECT_EQ(boardDigitString(board)[0], '6');
    EXPECT_EQ(boardDigitString(board)[63], '0');
}

struct BadDigits {
    const char* name;
    std::string text;
};

class BoardDigitStringRefuses : public testing::TestWithParam<BadDigits> {};

TEST_P(BoardDigitStringRefuses, MalformedText)
{
    EXPECT_FALSE(boardFromDigitString(GetParam().text).has_value());
}

// Each row breaks one rule only. The rows with a wrong character are still 64 long, for example 32
// + 1 + 31 for the letter, so they cannot be refused for their length.
INSTANTIATE_TEST_SUITE_P(Malformed, BoardDigitStringRefuses,
                         testing::Values(BadDigits{"empty", ""}, BadDigits{"one_short", std::string(63, '3')},
                                         BadDigits{"one_long", std::string(65, '3')},
                                         BadDigits{"digit_2_is_no_piece", std::string(63, '3') + "2"},
                                         BadDigits{"digit_7_is_no_piece", "7" + std::string(63, '3')},
                                         BadDigits{"letter",
                                                   std::string(32, '3') + "x" + std::string(31, '3')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryBoard, CopiesInnerCellsAndKeepsTheBorder)
{
    LibraryBoard library = emptyLibraryBoard();
    const Board start = standardStartBoard();
    // The border must already be in place, because the copy is expected to write the inner cells
    // only.
    toLibraryBoard(start, library);
    for (int cell = 0; cell < 100; ++cell) {
        const int row = cell / 10;
        const int column = cell % 10;
        if (row == 0 || row == 9 || column == 0 || column == 9) {
            EXPECT_EQ(library[static_cast<std::size_t>(cell)], piece::Unused) << "border cell " << cell;
        }
    }
    EXPECT_EQ(library[11], piece::BlackMan); // a1
    EXPECT_EQ(library[88], piece::WhiteMan); // h8

    Board back;
    // The fill gives the light squares their expected value beforehand. A dark square that the
    // copy missed would stay Unused and make the comparison fail.
    back.fill(piece::Unused);
    fromLibraryBoard(library, back);
    EXPECT_EQ(back, start);
}

TEST(LibraryBoard, FromLibraryBoardLeavesUnusedCellsAlone)
{
    LibraryBoard library = emptyLibraryBoard();
    // Cell 35 is row 3, column 5 of the bordered board, which is index 8 * 2 + 4 = 20, the one
    // index expected to change below.
    library[35] = piece::BlackKing; // e3
    Board board;
    board.fill(piece::Unused);
    fromLibraryBoard(library, board);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(board[static_cast<std::size_t>(i)], i == 20 ? piece::BlackKing : piece::Unused)
            << "index " << i;
}

} // namespace
} // namespace cb
