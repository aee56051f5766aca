#pragma once

#include "boardtypes.h"

#include <optional>
#include <string>
#include <string_view>

// The three numberings of the squares and the conversions between them:
//   board index 0..63 (8 * row + column),
//   standard number 1..32 (square 1 is g1, 4 is a1, 5 is h2, 29 is h8, 32 is b8),
//   library square 11..88 on the 10 x 10 library board.
// The tables are compile-time constants, so nothing needs filling at start-up.
namespace cb {

// A square is playable (a dark square) when row + column is even.
bool isPlayable(int boardIndex);

int libraryFromIndex(int boardIndex);          // (i \ 8 + 1) * 10 + i mod 8 + 1
int indexFromLibrary(int librarySquare);       // (s \ 10 - 1) * 8 + s mod 10 - 1
int libraryFromStandard(int standardNumber);   // 1..32
int standardFromIndex(int boardIndex);         // 1..32; 0 for a light square
int indexFromStandard(int standardNumber);     // 1..32
int standardFromLibrary(int librarySquare);    // 1..32; 0 for a light square or border cell

// The board square shown at view index v, and the view index that shows board square b
// (the same rule both ways): v itself, or 63 - v when the board is rotated.
int viewToBoard(int viewIndex, bool rotated);

// Black men on 1..12, White men on 21..32, Black to move.
Board standardStartBoard();

// A whole board as 64 decimal digits, digit i for board index i, each the piece code + 3:
// "0" white king, "1" white man, "3" empty, "4" unused, "5" black man, "6" black king.
std::string boardDigitString(const Board& board);
// The inverse; nothing when the text is not 64 such digits.
std::optional<Board> boardFromDigitString(std::string_view digits);

// Copies the 64 squares of a board into the inner cells of a library board and back.
void toLibraryBoard(const Board& board, LibraryBoard& library);
void fromLibraryBoard(const LibraryBoard& library, Board& board);   // only cells that are not Unused
LibraryBoard emptyLibraryBoard();   // every cell Unused

} // namespace cb
