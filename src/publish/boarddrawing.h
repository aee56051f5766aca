#pragma once

#include "boardtypes.h"
#include "notation.h"

#include <QRectF>

class QPainter;

namespace cb {

// The eight square pictures every board is drawn with, in the order of their files. Each is a
// whole square (the pieces stand on the green square).
enum class BoardPicture {
    EmptyGrey,       // emptygry.bmp: a light square
    EmptyGreen,      // emptygrn.bmp: an empty playable square
    BlackManColour,  // rmc.bmp
    BlackKingColour, // rkc.bmp
    BlackManMono,    // rmm.bmp: Black's pieces when the board is shown in monochrome
    BlackKingMono,   // rkm.bmp
    WhiteMan,        // wm.bmp
    WhiteKing,       // wk.bmp
};

// The picture of a piece code: a light square for Unused, the green square for Empty, the
// monochrome pictures for Black's pieces when asked.
BoardPicture pictureOf(PieceCode code, bool monochrome);

// Paints one square picture into target as shapes: a light grey square, an empty green square,
// or a piece standing on the green square (Black's red, or black for monochrome boards; White's
// ivory), a king marked by a crown. No text and no bitmap, so the picture is as sharp at any
// size and on any device (a screen image, a printer, a PDF) and the same everywhere.
void paintBoardPicture(QPainter& painter, BoardPicture picture, const QRectF& target);

// How a drawn board looks: rotation (the board turned half round, square 32 bottom left), the
// square labels (standard numbers or algebraic names in the top-left corner of the playable
// squares, none when showNotation is false) and Black's pieces in monochrome.
struct BoardDrawing {
    bool rotated = false;
    NotationMode notation = NotationMode::Standard;
    bool showNotation = true;
    bool monochrome = false;
};

// Paints a whole board into the square target: 64 squares painted as paintBoardPicture does,
// the labels, and a thin frame round it.
void paintBoard(QPainter& painter, const QRectF& target, const Board& board, const BoardDrawing& look);

} // namespace cb
