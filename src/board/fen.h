#pragma once

#include "position.h"

#include <optional>
#include <string>
#include <string_view>

namespace cb {

// Reads a position in PDN FEN form: "W:W21,22,K30:B1,2,3" or "B:...", kings marked K. Also
// reads what real files write: pieces unsorted, ranges such as 1-12, a final dot, lower-case
// colour letters. Returns the error message for malformed text (nothing on success).
std::optional<std::string> parseFen(std::string_view text, Position& out);

// Writes the PDN FEN form, side first, squares in ascending order, kings marked K.
std::string toFen(const Position& position);

// The limits of the position model: at least one piece, at most twelve pieces a side.
// Returns the message for a position outside them.
std::optional<std::string> positionLimitsError(const Position& position);

} // namespace cb
