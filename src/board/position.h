#pragma once

#include "boardtypes.h"

#include <cstdint>

namespace cb {

// A position as bitboards, the rules engine's own representation. Bit n - 1 stands for the
// square with standard number n. A king bit is only ever set together with its colour bit.
struct Position {
    std::uint32_t black = 0;
    std::uint32_t white = 0;
    std::uint32_t kings = 0;
    int side = SideBlack;   // side to move

    bool operator==(const Position&) const = default;

    static Position standardStart();
    // Light squares of the board are ignored.
    static Position fromBoard(const Board& board, int side);
    static Position fromLibraryBoard(const LibraryBoard& board, int side);
    Board toBoard() const;
    // Writes the 32 playable inner cells (0, +-2, +-3); light squares and border untouched.
    void writeLibraryBoard(LibraryBoard& board) const;
    // The same two over a library board given by its first cell (100 cells), as the position
    // library's operations receive it.
    static Position fromLibraryCells(const PieceCode* cells, int side);
    void writeLibraryCells(PieceCode* cells) const;

    // The piece code on the square with standard number n (1..32).
    PieceCode at(int standardNumber) const;
    int pieceCount(int side) const;

    // The board turned half round with the colours exchanged and the other side to move.
    Position colourReversed() const;
};

} // namespace cb
