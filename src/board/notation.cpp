/*
 * Forms the text of a square or a move; library squares become board indices first, so both
 * notations share one path.
 */
#include "notation.h"

#include "squares.h"

#include <cstdlib>

namespace cb {

std::string NotationText(int boardIndex, NotationMode mode)
{
    if (boardIndex < 0 || boardIndex >= 64) return {};
    if (mode == NotationMode::Algebraic)
        return {static_cast<char>('a' + boardIndex % 8), static_cast<char>('1' + boardIndex / 8)};
    const int number = standardFromIndex(boardIndex);
    // Number 0 marks a light square, which gives empty text rather than "0".
    return number == 0 ? std::string() : std::to_string(number);
}

std::string MoveString(int fromLibrary, int toLibrary, NotationMode mode)
{
    // For example, 31 to 42 differs by 11, a step, while 31 to 53 differs by 22.
    const int difference = std::abs(fromLibrary - toLibrary);
    const char* separator = (difference == 9 || difference == 11) ? "-" : "x";
    return NotationText(indexFromLibrary(fromLibrary), mode) + separator +
           NotationText(indexFromLibrary(toLibrary), mode);
}

} // namespace cb
