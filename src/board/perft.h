#pragma once

#include "position.h"

#include <cstdint>

namespace cb {

// The number of leaf nodes of the legal-move tree of the given depth; every distinct capture
// sequence counts (also king captures that take the same men in another order).
std::uint64_t perft(const Position& position, int depth);

} // namespace cb
