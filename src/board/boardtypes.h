#pragma once

#include <array>
#include <cstdint>

namespace cb {

// Piece codes, one per square: the sign is the colour (positive Black, negative White),
// magnitude 2 a man and 3 a king. Light squares and the border cells of the library
// board hold Unused at all times.
using PieceCode = std::int16_t;
namespace piece {
inline constexpr PieceCode Empty = 0;
inline constexpr PieceCode Unused = 1;
inline constexpr PieceCode BlackMan = 2;
inline constexpr PieceCode BlackKing = 3;
inline constexpr PieceCode WhiteMan = -2;
inline constexpr PieceCode WhiteKing = -3;
} // namespace piece

// Side to move. A game's start side is StandardStartSide when it starts from the standard
// start position (no stored start position).
inline constexpr int SideBlack = 0;
inline constexpr int SideWhite = 1;
inline constexpr int StandardStartSide = 99;

// 64 squares by board index = 8 * row + column; row 0 is rank 1, column 0 is file a.
using Board = std::array<PieceCode, 64>;

// The 10 x 10 board of the position library: library square = 10 * (row + 1) + (column + 1),
// so the 8 x 8 board occupies 11..18, 21..28, ..., 81..88 and the cells around it are a
// border that always holds Unused.
using LibraryBoard = std::array<PieceCode, 100>;

// The three 32-bit codes that identify a position (Position1to4, Position5to8, Position9to12).
struct Codes {
    std::int32_t c1 = 0;
    std::int32_t c2 = 0;
    std::int32_t c3 = 0;
    bool operator==(const Codes&) const = default;
};

// A position's codes and its mask codes (used only by the mask and similarity scans).
struct PositionCodes {
    Codes position;
    Codes mask;
    bool operator==(const PositionCodes&) const = default;
};

} // namespace cb
