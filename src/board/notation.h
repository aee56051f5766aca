#pragma once

#include <string>

namespace cb {

enum class NotationMode { Standard = 0, Algebraic = 1 };

// The notation of one square given by board index: its standard number (1..32) in Standard
// mode, the file letter and rank digit (a1..h8) in Algebraic mode.
std::string NotationText(int boardIndex, NotationMode mode);

// A move between two library squares: the notation of both squares separated by "-" when
// they are diagonal neighbours (difference 9 or 11) and "x" otherwise (any capture, also a
// multiple capture that ends on its own start square).
std::string MoveString(int fromLibrary, int toLibrary, NotationMode mode);

} // namespace cb
