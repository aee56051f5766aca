/*
 * Draws a board as lines of checker-font text. BoardString() walks the squares from the top row
 * down, takes each glyph from the font through pieceGlyph(), and adds square numbers and a frame
 * when the font asks for them.
 */
#include "boardstring.h"

#include "checkerfont.h"
#include "squares.h"

namespace cb {

namespace {

// Returns a reference into font, so nothing is copied; codes outside the five named ones get the
// unused glyph.
const std::string& pieceGlyph(PieceCode code, const CheckerFont& font)
{
    switch (code) {
    case piece::Empty:
        return font.empty;
    case piece::BlackMan:
        return font.blackMan;
    case piece::BlackKing:
        return font.blackKing;
    case piece::WhiteMan:
        return font.whiteMan;
    case piece::WhiteKing:
        return font.whiteKing;
    default:
        return font.unused;
    }
}

// 32 gives notation30 then notation[2], while 7 has no tens glyph and gives notation[7] alone.
// Tens above 3 would add no glyph.
void appendNumber(std::string& text, int number, const CheckerFont& font)
{
    const int tens = number / 10;
    if (tens == 1) text += font.notation10;
    if (tens == 2) text += font.notation20;
    if (tens == 3) text += font.notation30;
    text += font.notation[number % 10];
}

void appendFrameLine(std::string& text, const std::string& left, const std::string& edge,
                     const std::string& right)
{
    text += left;
    for (int column = 0; column < 8; ++column) text += edge;
    text += right;
    text += "\r\n";
}

} // namespace

std::string BoardString(const Board& board, const CheckerFont& font)
{
    std::string text;
    if (font.applyBorder) appendFrameLine(text, font.topLeftCorner, font.topEdge, font.topRightCorner);
    // Index 0 is the first square of the bottom row, so rows count down from 7 to put the top row
    // first.
    for (int row = 7; row >= 0; --row) {
        if (font.applyBorder) text += font.leftEdge;
        for (int column = 0; column < 8; ++column) {
            const int index = 8 * row + column;
            const PieceCode code = board[index];
            text += pieceGlyph(code, font);
            // A square counts as playable by what it holds; a light square holds Unused.
            const int number = standardFromIndex(index);
            // The number needs both a square that is not Unused and a non-zero standard number.
            if (code != piece::Unused && font.applyNotation && number != 0) appendNumber(text, number, font);
        }
        if (font.applyBorder) text += font.rightEdge;
        text += "\r\n";
    }
    if (font.applyBorder)
        appendFrameLine(text, font.bottomLeftCorner, font.bottomEdge, font.bottomRightCorner);
    return text;
}

} // namespace cb
