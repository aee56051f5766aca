#pragma once

#include "boardtypes.h"

#include <string>

namespace cb {

struct CheckerFont;

// The diagram of a board in checker-font glyphs: rows 8 down to 1, files a to h, each square
// one piece glyph followed, on a playable square when the font applies notation, by the glyphs
// of its standard number (tens digit glyph, then units digit glyph); with the border a frame
// around it. Every line ends with CR LF.
std::string BoardString(const Board& board, const CheckerFont& font);

} // namespace cb
