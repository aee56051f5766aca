#pragma once

#include "position.h"

#include <array>
#include <cstdint>

namespace cb {

// One legal move. A move is identified by its start square and its final landing square;
// a multiple capture also records every landing square in order.
struct Move {
    std::uint8_t from = 0;          // standard number
    std::uint8_t to = 0;            // standard number of the final landing square
    std::uint32_t captured = 0;     // bit n - 1 set for every captured piece on square n
    std::uint8_t landingCount = 0;  // number of jumps; 0 for a plain step
    std::array<std::uint8_t, 12> landings{};   // landing squares of the jumps, in order

    bool isCapture() const { return captured != 0; }
};

// Every legal move of a position. English draughts: capturing is compulsory (any capture may
// be chosen), a multiple capture must be completed, a man crowned by a capture ends its move
// there. King captures that take the same men in another order are listed separately.
struct MoveList {
    static constexpr int Capacity = 256;
    std::array<Move, Capacity> moves;
    int size = 0;

    const Move* begin() const { return moves.data(); }
    const Move* end() const { return moves.data() + size; }
};

void generateMoves(const Position& position, MoveList& list);

// Plays the move with the given start and final landing squares (standard numbers) for the
// side to move; when two capture paths share both squares the first found is played.
// Returns false and leaves the position unchanged when there is no such legal move (a capture
// written only to its first landing square is not a complete move).
bool playMove(Position& position, int fromStandard, int toStandard);

// Plays a move taken from generateMoves of the same position.
void makeMove(Position& position, const Move& move);

} // namespace cb
