#pragma once

#include "position.h"

#include <cstdint>

// Position codes. Layout (the position index, the scans and the statistics rely on it):
//   - canonical form: a position with White to move is encoded as its colour-reversed twin
//     (board turned half round, colours exchanged) with Black to move, so a position and its
//     twin share their codes;
//   - 96 bits, 3 per square in standard-number order of the canonical board: square n at
//     bits 3(n-1) .. 3(n-1)+2, code 1 = bits 0-31, code 2 = bits 32-63, code 3 = bits 64-95,
//     each stored as a signed 32-bit integer: 0 empty, 1 black man, 2 black king,
//     3 white man, 4 white king;
//   - mask codes: 7 in the three bits of every occupied square, 0 elsewhere, so
//     (stored And mask) = code finds every stored position with at least these pieces on
//     these squares.
namespace cb {

PositionCodes encode(const Position& position);

// The inverse of encode for a position whose side to move is given.
Position decode(const Codes& codes, int side);

// The number of squares whose 3-bit fields differ.
int countDifferences(const Codes& a, const Codes& b);

// Adds the decoded (canonical) position to the 160 placement counters: five groups of 32,
// one counter per square in standard order. Group 0 empty, 1 black men, 2 black kings,
// 3 white kings, 4 white men.
void accumulate(const Codes& codes, std::int32_t* counters160);

} // namespace cb
