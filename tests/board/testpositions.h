#pragma once

#include "position.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cb::test {

// The position of a FEN text the test itself wrote; a malformed one fails the test.
Position fromFen(const std::string& text);

// Reproducible random legal positions: up to twelve pieces a side, at least one piece, men
// never on their own crowning row, kings anywhere; the side to move alternates.
std::vector<Position> randomLegalPositions(int count, std::uint32_t seed);

} // namespace cb::test
