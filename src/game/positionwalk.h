#pragma once

#include "position.h"

#include <optional>
#include <vector>

namespace cb {

class GameTree;

// The position after every entry of a move list, found in one walk over the list: each move is
// played from its line's position before it, and the first move of an alternative from the
// position before the move it replaces. after[0] is the start position, after[e] the position
// after entry e; this is what a replay to e from the start gives.
//
// Returns the first entry whose move is not legal in its position (after is then filled only
// up to the entry before it), or nothing when every move is legal.
std::optional<int> positionsAfterEntries(const GameTree& moves, const Position& start,
                                         std::vector<Position>& after);

// Plays one move of a list (library squares) on a position; false when it is not legal there.
bool playListMove(Position& position, int fromLibrary, int toLibrary);

} // namespace cb
