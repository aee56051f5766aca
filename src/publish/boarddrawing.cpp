/*
 * Paints a board of piece codes as vector shapes. paintBoard lays out 64 cells, asks pictureOf
 * which picture a code gets and passes it to paintBoardPicture, which fills the square and, for a
 * piece, maps a fixed 256-unit square onto the cell before drawPiece and drawCrown paint in those
 * units. Later shapes cover earlier ones, so the order from shadow to crown is part of the
 * picture. Both functions that take a target leave the painter's state as they found it.
 */
#include "boarddrawing.h"

#include "squares.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace cb {

namespace {

// The drawings are made in units of a 256-unit square and painted at any size.
constexpr double Size = 256;

const QColor lightSquare(206, 206, 200);
const QColor darkSquare(38, 120, 62);

// The colours of one kind of piece.
struct PieceColours {
    QColor body;      // the flat top
    QColor highlight; // where the light falls
    QColor edge;      // rim and grooves
    QColor crown;     // the king's crown
    QColor crownEdge;
};

const PieceColours redPiece{{196, 30, 36}, {240, 110, 100}, {110, 12, 18}, {250, 206, 60}, {120, 80, 0}};
const PieceColours blackPiece{{34, 34, 34}, {110, 110, 110}, {0, 0, 0}, {235, 235, 235}, {60, 60, 60}};
const PieceColours whitePiece{
    {238, 232, 214}, {255, 255, 250}, {150, 140, 120}, {214, 160, 30}, {110, 72, 0}};

// A crown of five points with a ball on each, standing on a band, centred on the piece.
void drawCrown(QPainter& p, const PieceColours& c)
{
    // Y grows downwards, so a smaller factor is higher: the band runs from 139.5 to 158.7 units,
    // and the middle tip, at 0.30 of the square, is highest at 76.8.
    const double cx = Size / 2.0;
    const double base = Size * 0.62;  // bottom of the band
    const double band = Size * 0.075; // band height
    const double halfWidth = Size * 0.21;
    const double tipY = Size * 0.34;
    const double valleyY = Size * 0.47;

    QPainterPath crown;
    crown.moveTo(cx - halfWidth, base - band);
    crown.lineTo(cx - halfWidth - Size * 0.02, tipY + Size * 0.02);
    crown.lineTo(cx - halfWidth * 0.5, valleyY);
    crown.lineTo(cx - halfWidth * 0.45, tipY - Size * 0.01);
    crown.lineTo(cx - halfWidth * 0.12, valleyY - Size * 0.02);
    crown.lineTo(cx, tipY - Size * 0.04);
    crown.lineTo(cx + halfWidth * 0.12, valleyY - Size * 0.02);
    crown.lineTo(cx + halfWidth * 0.45, tipY - Size * 0.01);
    crown.lineTo(cx + halfWidth * 0.5, valleyY);
    crown.lineTo(cx + halfWidth + Size * 0.02, tipY + Size * 0.02);
    crown.lineTo(cx + halfWidth, base - band);
    crown.closeSubpath();

    QPen outline(c.crownEdge, Size * 0.014);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(c.crown);
    p.drawPath(crown);
    p.drawRoundedRect(QRectF(cx - halfWidth - Size * 0.01, base - band, 2 * (halfWidth + Size * 0.01), band),
                      Size * 0.015, Size * 0.015);

    const double r = Size * 0.028;
    // These repeat the tip points of the path above; a tip moved there has to move here too, or
    // its ball floats beside it.
    const QPointF tips[] = {{cx - halfWidth - Size * 0.02, tipY + Size * 0.02},
                            {cx - halfWidth * 0.45, tipY - Size * 0.01},
                            {cx, tipY - Size * 0.04},
                            {cx + halfWidth * 0.45, tipY - Size * 0.01},
                            {cx + halfWidth + Size * 0.02, tipY + Size * 0.02}};
    for (const QPointF& tip : tips) p.drawEllipse(tip, r, r);

    // Three jewels on the band.
    p.setPen(Qt::NoPen);
    p.setBrush(c.crownEdge);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(cx + i * halfWidth * 0.6, base - band / 2), r * 0.7, r * 0.7);
}

// A piece on the green square, in the 256-unit square.
void drawPiece(QPainter& p, const PieceColours& c, bool king)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(Size / 2.0, Size / 2.0);
    // 102.4 units, which leaves room for the shadow: it reaches 236.8 on the right and 241.9 at
    // the bottom, still within 256.
    const double radius = Size * 0.40;

    // Shadow on the square, then the piece's side (a little below its top) and its top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(centre + QPointF(Size * 0.025, Size * 0.045), radius, radius);
    p.setBrush(c.edge);
    p.drawEllipse(centre + QPointF(0, Size * 0.025), radius, radius);

    // The light falls from a point 46 units left of and 51 above the centre. The highlight fades
    // into the body colour 74 units from there (0.45 of 163.8), then darkens towards the lower
    // right rim.
    QRadialGradient light(centre - QPointF(radius * 0.45, radius * 0.5), radius * 1.6);
    light.setColorAt(0.0, c.highlight);
    light.setColorAt(0.45, c.body);
    light.setColorAt(1.0, c.body.darker(125));
    p.setBrush(light);
    p.setPen(QPen(c.edge, Size * 0.012));
    p.drawEllipse(centre, radius, radius);

    // The grooves of a draughtsman: two rings inside the rim.
    p.setBrush(Qt::NoBrush);
    QColor groove = c.edge;
    groove.setAlpha(170);
    p.setPen(QPen(groove, Size * 0.012));
    p.drawEllipse(centre, radius * 0.80, radius * 0.80);
    p.drawEllipse(centre, radius * 0.62, radius * 0.62);

    if (king) drawCrown(p, c);
}

} // namespace

// A code without a case of its own falls to the default and shows as an empty green square. The
// white pieces look the same with monochrome on or off.
BoardPicture pictureOf(PieceCode code, bool monochrome)
{
    switch (code) {
    case piece::Unused:
        return BoardPicture::EmptyGrey;
    case piece::BlackMan:
        return monochrome ? BoardPicture::BlackManMono : BoardPicture::BlackManColour;
    case piece::BlackKing:
        return monochrome ? BoardPicture::BlackKingMono : BoardPicture::BlackKingColour;
    case piece::WhiteMan:
        return BoardPicture::WhiteMan;
    case piece::WhiteKing:
        return BoardPicture::WhiteKing;
    default:
        return BoardPicture::EmptyGreen;
    }
}

void paintBoardPicture(QPainter& painter, BoardPicture picture, const QRectF& target)
{
    if (picture == BoardPicture::EmptyGrey) {
        painter.fillRect(target, lightSquare);
        return;
    }
    painter.fillRect(target, darkSquare);
    // Stays null for the empty green square, where the default case returns before the pointer is
    // used. A new piece picture needs its own case, or it shows as an empty square.
    const PieceColours* colours = nullptr;
    bool king = false;
    switch (picture) {
    case BoardPicture::BlackManColour:
        colours = &redPiece;
        break;
    case BoardPicture::BlackKingColour:
        colours = &redPiece;
        king = true;
        break;
    case BoardPicture::BlackManMono:
        colours = &blackPiece;
        break;
    case BoardPicture::BlackKingMono:
        colours = &blackPiece;
        king = true;
        break;
    case BoardPicture::WhiteMan:
        colours = &whitePiece;
        break;
    case BoardPicture::WhiteKing:
        colours = &whitePiece;
        king = true;
        break;
    default:
        return;
    }
    painter.save();
    // The offset comes before the scale, so it is in the caller's units: for a target 64 wide at x
    // 128, a unit becomes 0.25 and the piece's centre, unit 128, lands at 160.
    painter.translate(target.topLeft());
    painter.scale(target.width() / Size, target.height() / Size);
    drawPiece(painter, *colours, king);
    painter.restore();
}

void paintBoard(QPainter& painter, const QRectF& target, const Board& board, const BoardDrawing& look)
{
    // The width alone sets the cell size in both directions, so target has to be square.
    const double square = target.width() / 8.0;
    painter.save();
    QFont labelFont(QStringLiteral("Serif"));
    // A cell 45 wide gives labels of 10 pixels. The lower limit matters on a tiny board, since Qt
    // does not accept a pixel size of 0.
    labelFont.setPixelSize(std::max(1, static_cast<int>(square / 4.5)));
    painter.setFont(labelFont);
    for (int view = 0; view < 64; ++view) {
        // view counts the cells as drawn, from the bottom left: view 0 is column 0 of the lowest
        // row, view 63 column 7 of the top one. Rotation changes index alone, so piece and label
        // turn together.
        const int index = viewToBoard(view, look.rotated);
        const QRectF cell(target.left() + (view % 8) * square, target.top() + (7 - view / 8) * square, square,
                          square);
        paintBoardPicture(painter, pictureOf(board[static_cast<std::size_t>(index)], look.monochrome), cell);
        if (look.showNotation && isPlayable(index)) {
            const QString label = QString::fromStdString(NotationText(index, look.notation));
            const QRectF corner = cell.adjusted(square * 0.05, 0, 0, 0);
            // Light text with a dark edge reads on the green square and on every piece.
            painter.setPen(QColor(0, 0, 0, 160));
            painter.drawText(corner.translated(square * 0.02, square * 0.02), Qt::AlignLeft | Qt::AlignTop,
                             label);
            painter.setPen(Qt::white);
            painter.drawText(corner, Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
    // The frame comes last, so the cells do not cover its inner half. The brush is cleared because
    // one set by the caller would fill over the board.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, std::max(1.0, square / 40.0)));
    painter.drawRect(target);
    painter.restore();
}

} // namespace cb
