#pragma once

#include "position.h"

#include <string>

namespace cb::cli {

// A move written with standard numbers, "11-15" or "15x22" (a multiple capture by its first
// and last squares); false for any other text.
bool readMove(const std::string& text, int& from, int& to);

// The position of "--fen" FEN, or of "--moves" MOVES played from the standard start; prints the
// reason (the position's fault, or the move that cannot be played, by its place and text) and
// returns false when it cannot be read.
bool readBoard(const std::string& option, const std::string& value, Position& position);

} // namespace cb::cli
