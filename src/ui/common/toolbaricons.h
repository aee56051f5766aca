#pragma once

class QIcon;
class QPainter;
class QPixmap;
class QRectF;

namespace cb {

// The pictures of the 18 toolbar buttons, indexed as the toolbar table (0 "New Game" ... 17
// "Delete"). Each icon holds a 16 × 16 pixmap and a 32 × 32 one drawn at twice the scale for
// screens of twice the density. An index outside 0-17 gives an empty icon.
QIcon toolbarIcon(int index);

// Button `index` drawn at size × size pixels (a null pixmap outside 0-17). The drawings are
// laid out on a 16-pixel grid, so 16 and 32 come out sharp.
QPixmap toolbarPixmap(int index, int size);

// The program icon of the main window and its child windows: a red draughts king seen from
// above, at 16 to 256 pixels.
QIcon programIcon();

// Paints the red draughts king inside `bounds` (a square), turned by `turnDegrees` about its
// upright axis: 0 shows the crowned face, ±90 the edge. Positive turns show the rim on the
// right. The About window's animation and the program icon both use it.
void paintKing(QPainter& painter, const QRectF& bounds, double turnDegrees);

} // namespace cb
