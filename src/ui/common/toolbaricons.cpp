/*
 * Draws the toolbar pictures and the king with QPainter calls alone, so no image files are read.
 * The toolbar drawings are plain functions laid out on a 16-unit square and built from a few
 * shared helpers; toolbarPixmap picks one by index from a table, scales the painter to the wanted
 * size and runs it. The helpers set pen and brush as they need and leave them set, so a drawing
 * sets its own again before it goes on. paintKing stands apart: it works in the caller's
 * coordinates, derives its measures from the bounds, and restores the painter when done.
 */
#include "toolbaricons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

namespace cb {

namespace {

// One palette for every picture, so the toolbar reads as one set.
namespace colour {
const QColor Ink(0x33, 0x33, 0x33);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Rule(0x9a, 0xa4, 0xb0);
const QColor Light(0xf3, 0xe3, 0xbd); // light board square
const QColor Dark(0x2f, 0x7d, 0x3a);  // dark (playing) board square
const QColor Red(0xc9, 0x2a, 0x2a);
const QColor RedLight(0xea, 0x6a, 0x5a);
const QColor RedDark(0x86, 0x16, 0x16);
const QColor Blue(0x1f, 0x5f, 0xb4);
const QColor BlueLight(0x6c, 0xa4, 0xe8);
const QColor Green(0x2e, 0x8b, 0x3a);
const QColor GreenLight(0x7c, 0xc8, 0x6e);
const QColor Gold(0xf2, 0xb3, 0x1e);
const QColor GoldDark(0x9c, 0x6a, 0x08);
const QColor Steel(0xb8, 0xc0, 0xc8);
} // namespace colour

// Drawing helpers on the 16-unit grid. A 1-unit outline sits on half units so that it covers
// whole pixels at 16 and 32 px.
QPen inkPen(qreal width = 1.0, const QColor& c = colour::Ink)
{
    QPen pen(c, width);
    // Miter joins and square caps keep the corners of boxes and the ends of lines full; Qt's
    // default bevel join would cut the corners off.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The pen and brush stay set after the call, as they do after disc and shape, so a line drawn next
// needs its own pen first.
void box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line = colour::Ink)
{
    p.setPen(inkPen(1.0, line));
    p.setBrush(fill);
    p.drawRect(r);
}

void disc(QPainter& p, const QPointF& centre, qreal radius, const QColor& fill,
          const QColor& line = colour::Ink)
{
    p.setPen(inkPen(1.0, line));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void shape(QPainter& p, const QPolygonF& polygon, const QColor& fill, const QColor& line = colour::Ink)
{
    p.setPen(inkPen(1.0, line));
    p.setBrush(fill);
    p.drawPolygon(polygon);
}

// A board of n × n squares of `cell` units with its top-left corner at (x, y); the bottom-left
// square is dark, as on a draughts board.
void board(QPainter& p, qreal x, qreal y, int n, qreal cell)
{
    // The bottom-left square has row n - 1 and column 0, so squares whose row + col has the parity
    // of n - 1 are dark. With n = 4 that is an odd sum, with n = 3 an even one, and the corner is
    // dark either way.
    p.setPen(Qt::NoPen);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            p.fillRect(QRectF(x + col * cell, y + row * cell, cell, cell),
                       (row + col) % 2 == (n - 1) % 2 ? colour::Dark : colour::Light);
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen());
    // The frame lies half a unit outside the squares, so its 1-unit line covers none of them. For
    // newGame the squares span 1 to 15, the frame runs from 0.5 to 15.5 and its ink fills 0 to 1
    // and 15 to 16.
    p.drawRect(QRectF(x - 0.5, y - 0.5, n * cell + 1, n * cell + 1));
}

// A red man seen from above: a disc with a lighter ring.
void man(QPainter& p, const QPointF& centre, qreal radius)
{
    disc(p, centre, radius, colour::Red, colour::RedDark);
    p.setPen(QPen(colour::RedLight, 1.0));
    p.setBrush(Qt::NoBrush);
    // The ring lies 1.5 units inside the edge: a man of radius 3.4 gets one of radius 1.9. At 2.5
    // or less it would shrink to a blot, so it is left out.
    if (radius > 2.5) p.drawEllipse(centre, radius - 1.5, radius - 1.5);
}

// A page with a folded top-right corner, from (left, top) to (right, bottom) on half units.
void page(QPainter& p, qreal left, qreal top, qreal right, qreal bottom, qreal fold = 3)
{
    shape(p,
          QPolygonF({{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}),
          colour::Paper);
    shape(p, QPolygonF({{right - fold, top}, {right - fold, top + fold}, {right, top + fold}}),
          colour::Steel);
}

// A thick arrow along the x axis, pointing right, from x0 to x1 at height y; mirrored when x1 < x0.
void arrow(QPainter& p, qreal x0, qreal x1, qreal y, qreal shaft, qreal head, const QColor& fill)
{
    // The head is as long as it is high on each side of the axis. previousMove passes x0 = 14.5,
    // x1 = 1.5 and head = 6.5, so dir is -1 and the neck, where shaft meets head, lies at 1.5 +
    // 6.5 = 8.
    const qreal dir = x1 > x0 ? 1 : -1;
    const qreal neck = x1 - dir * head;
    shape(p,
          QPolygonF({{x0, y - shaft / 2},
                     {neck, y - shaft / 2},
                     {neck, y - head},
                     {x1, y},
                     {neck, y + head},
                     {neck, y + shaft / 2},
                     {x0, y + shaft / 2}}),
          fill);
}

// A circular arrow of the given radius around `centre`, drawn from startDeg through spanDeg
// (counter-clockwise for positive spans, Qt's convention) with a head at its end.
void circularArrow(QPainter& p, const QPointF& centre, qreal radius, qreal startDeg, qreal spanDeg,
                   const QColor& fill)
{
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setBrush(Qt::NoBrush);
    // The arc is stroked twice, 3 units wide in ink and then 1.6 wide in the fill colour, which
    // leaves an outline of 0.7 units on each side. Flat caps end both strokes exactly at the end
    // angle, where the head takes over.
    QPen outer(colour::Ink, 3.0);
    outer.setCapStyle(Qt::FlatCap);
    p.setPen(outer);
    // drawArc counts in sixteenths of a degree, hence the factor 16.
    p.drawArc(ring, static_cast<int>(startDeg * 16), static_cast<int>(spanDeg * 16));
    QPen inner(fill, 1.6);
    inner.setCapStyle(Qt::FlatCap);
    p.setPen(inner);
    p.drawArc(ring, static_cast<int>(startDeg * 16), static_cast<int>(spanDeg * 16));

    // The head: a triangle at the end angle, pointing along the direction of travel.
    const qreal end = (startDeg + spanDeg) * std::numbers::pi / 180.0;
    const qreal sign = spanDeg > 0 ? 1.0 : -1.0;
    // The sine is subtracted because y grows downwards while the angles run counter-clockwise.
    // rotateBoard starts at 100 and spans 270, so its arc ends at 370, the same as 10 degrees: a
    // little above the rightmost point, with the tangent pointing almost straight up.
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const QPointF tangent(-std::sin(end) * sign, -std::cos(end) * sign); // travel direction
    const QPointF normal(std::cos(end), -std::sin(end));
    const qreal size = 2.6;
    // The base of the head reaches 0.6 units back over the arc, which hides the flat end of the
    // stroke and leaves no gap.
    shape(p,
          QPolygonF({tip + tangent * size, tip - tangent * 0.6 + normal * size,
                     tip - tangent * 0.6 - normal * size}),
          fill);
}

// ---- the 18 pictures ------------------------------------------------------------------

void newGame(QPainter& p)
{
    board(p, 1, 1, 4, 3.5);
    man(p, {11.5, 11.5}, 4);
}

void gamesList(QPainter& p)
{
    // The page comes first as the background. The four rows then fall at y = 4, 7, 10 and 13.
    page(p, 2.5, 0.5, 13.5, 15.5);
    for (int row = 0; row < 4; ++row) {
        const qreal y = 4 + row * 3;
        disc(p, {5.5, y}, 1.2, colour::Red, colour::RedDark);
        // disc has just set its own pen, so the line's pen has to be set again in each row.
        p.setPen(inkPen(1.0, colour::Rule));
        p.drawLine(QPointF(8, y), QPointF(11.5, y));
    }
}

void database(QPainter& p, qreal left, qreal top, qreal width, qreal height)
{
    const qreal lid = 3.0;
    QPainterPath body;
    // The outline runs down the left side, along the lower half of the bottom ellipse, up the
    // right side and back along the lower half of the lid. Qt's angles start at three o'clock and
    // grow counter-clockwise, so 180 through +180 and 0 through -180 both pass the lowest point.
    body.moveTo(left, top + lid / 2);
    body.lineTo(left, top + height - lid / 2);
    body.arcTo(QRectF(left, top + height - lid, width, lid), 180, 180);
    body.lineTo(left + width, top + lid / 2);
    body.arcTo(QRectF(left, top, width, lid), 0, -180);
    p.setPen(inkPen());
    p.setBrush(colour::Blue);
    p.drawPath(body);
    p.setBrush(colour::BlueLight);
    // Drawn after the body, so that the whole lid lies over its upper edge.
    p.drawEllipse(QRectF(left, top, width, lid));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::BlueLight, 1.0));
    // Only the front half of the middle band is drawn, since the cylinder would hide the rest.
    p.drawArc(QRectF(left, top + height / 2 - lid / 2, width, lid), 180 * 16, 180 * 16);
}

void changeDatabase(QPainter& p)
{
    database(p, 0.5, 0.5, 10, 13);
    // The arrow is drawn last because it overlaps the cylinder, whose right side is at 10.5.
    arrow(p, 7.5, 15.5, 10, 2.5, 3.5, colour::Green);
}

void help(QPainter& p)
{
    disc(p, {8, 8}, 7.3, colour::Blue, colour::Ink);
    QPen pen(colour::Paper, 2.2);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    q.moveTo(5.4, 6.2);
    // The hook of the question mark goes clockwise from the left, over the top and 50 degrees past
    // the rightmost point. The curve after it leads back to x = 8, the middle of the dot below.
    q.arcTo(QRectF(5.4, 3.4, 5.2, 5.2), 180, -230);
    q.quadTo(8.0, 8.4, 8.0, 10.0);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::Paper);
    p.drawRect(QRectF(6.9, 11.2, 2.2, 2.2));
}

void information(QPainter& p)
{
    page(p, 2.5, 0.5, 13.5, 15.5);
    disc(p, {8, 8.5}, 4.6, colour::Blue, colour::Blue);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::Paper);
    p.drawRect(QRectF(7, 5, 2, 2));
    p.drawRect(QRectF(7, 8, 2, 4));
}

void save(QPainter& p)
{
    shape(p, QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}), colour::Blue);
    box(p, QRectF(4.5, 1.5, 7, 5), colour::Paper);
    // fillRect uses neither pen nor brush, so this slot gets no outline.
    p.fillRect(QRectF(9, 2, 2, 4), colour::Steel);
    box(p, QRectF(3.5, 9.5, 9, 5), colour::Light);
    p.setPen(inkPen(1.0, colour::Rule));
    p.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
}

void rotateBoard(QPainter& p)
{
    circularArrow(p, {8, 8}, 6.0, 100, 270, colour::Green);
    man(p, {8, 8}, 3.4);
}

void previousMove(QPainter& p)
{
    arrow(p, 14.5, 1.5, 8, 5, 6.5, colour::Green);
}

void nextMove(QPainter& p)
{
    arrow(p, 1.5, 14.5, 8, 5, 6.5, colour::Green);
}

void magnifier(QPainter& p, const QPointF& lens, qreal radius)
{
    QPen handle(colour::Ink, 3.0);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    // 0.7071 is the cosine of 45 degrees, so the handle starts on the rim of the lens, down and to
    // the right. In findPosition a radius of 5.5 gives a reach of about 3.89. The lens is drawn
    // afterwards and covers the round inner end of the handle.
    const qreal reach = radius * 0.7071;
    p.drawLine(lens + QPointF(reach, reach), QPointF(14.5, 14.5));
    p.setPen(QPen(colour::Ink, 1.6));
    p.setBrush(QColor(0xdd, 0xec, 0xfb));
    p.drawEllipse(lens, radius, radius);
}

void findPosition(QPainter& p)
{
    magnifier(p, {6.5, 6.5}, 5.5);
    // Two squares of 2 units from 4.5 span 4.5 to 8.5, which centres the small board on the lens
    // at 6.5.
    board(p, 4.5, 4.5, 2, 2);
}

void fromThisPosition(QPainter& p)
{
    board(p, 1, 1, 3, 3);
    arrow(p, 6.5, 15.5, 12, 2.5, 3.5, colour::Green);
}

void filter(QPainter& p)
{
    shape(p, QPolygonF({{0.5, 1.5}, {15.5, 1.5}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 15.5}, {6.5, 8.5}}),
          colour::Blue);
    p.setPen(QPen(colour::BlueLight, 1.0));
    p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
}

void sort(QPainter& p)
{
    QPen shaft(colour::Ink, 2.0);
    shaft.setCapStyle(Qt::FlatCap);
    p.setPen(shaft);
    // The shaft runs half a unit into the head, which starts at 10.5, so no seam shows between
    // them.
    p.drawLine(QPointF(4, 1), QPointF(4, 11));
    shape(p, QPolygonF({{0.5, 10.5}, {7.5, 10.5}, {4, 15}}), colour::Ink);
    for (int row = 0; row < 4; ++row)
        box(p, QRectF(9.5, 1.5 + row * 3.5, 2 + row * 1.5, 2), colour::Green, colour::Green);
}

void bin(QPainter& p)
{
    shape(p, QPolygonF({{3.5, 4.5}, {12.5, 4.5}, {11.5, 15.5}, {4.5, 15.5}}), colour::Steel);
    p.setPen(inkPen());
    for (qreal x : {6.5, 9.5}) p.drawLine(QPointF(x, 7), QPointF(x, 13));
    box(p, QRectF(1.5, 2.5, 13, 2), colour::Steel);
    box(p, QRectF(6.5, 0.5, 3, 2), colour::Steel);
}

void refresh(QPainter& p)
{
    // The two arcs start 180 degrees apart and end at 160 and 340, which leaves gaps of 40 degrees
    // for the heads.
    circularArrow(p, {8, 8}, 5.5, 20, 140, colour::Green);
    circularArrow(p, {8, 8}, 5.5, 200, 140, colour::Green);
}

void edit(QPainter& p)
{
    // A pencil lying from top right to bottom left.
    p.save();
    // The pencil is drawn lying along the x axis with its point at -8.5. A negative angle turns
    // counter-clockwise in Qt, which brings the point to about (2, 14) on the grid.
    p.translate(8, 8);
    p.rotate(-45);
    shape(p, QPolygonF({{-4.5, -2}, {5, -2}, {5, 2}, {-4.5, 2}}), colour::Gold, colour::GoldDark);
    shape(p, QPolygonF({{5, -2}, {7.5, -2}, {7.5, 2}, {5, 2}}), colour::RedLight, colour::RedDark);
    shape(p, QPolygonF({{-4.5, -2}, {-8.5, 0}, {-4.5, 2}}), colour::Light, colour::Ink);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::Ink);
    // The lead keeps to the slope of the wooden cone: 1.3 units behind the point the cone is 2 ×
    // 1.3 / 4 = 0.65 high on each side.
    p.drawPolygon(QPolygonF({{-7.2, -0.65}, {-8.5, 0}, {-7.2, 0.65}}));
    p.restore();
}

void add(QPainter& p)
{
    shape(p,
          QPolygonF({{5.5, 1.5},
                     {10.5, 1.5},
                     {10.5, 5.5},
                     {14.5, 5.5},
                     {14.5, 10.5},
                     {10.5, 10.5},
                     {10.5, 14.5},
                     {5.5, 14.5},
                     {5.5, 10.5},
                     {1.5, 10.5},
                     {1.5, 5.5},
                     {5.5, 5.5}}),
          colour::Green);
}

void remove(QPainter& p)
{
    QPainterPath cross;
    cross.moveTo(2, 2);
    cross.lineTo(14, 14);
    cross.moveTo(14, 2);
    cross.lineTo(2, 14);
    QPen outline(colour::RedDark, 5.0);
    outline.setCapStyle(Qt::SquareCap);
    // Both strokes of the cross are outlined before either is filled, otherwise the dark edge of
    // one would cut across the other at the crossing. The widths of 5 and 3 leave a 1-unit edge.
    p.strokePath(cross, outline);
    QPen fill(colour::Red, 3.0);
    fill.setCapStyle(Qt::SquareCap);
    p.strokePath(cross, fill);
}

using Drawing = void (*)(QPainter&);

// The position in this table is the button index that callers pass, so the order must follow the
// toolbar. If the size were raised without a new entry, the last pointer would be null and
// toolbarPixmap would call it.
constexpr std::array<Drawing, 18> Drawings{
    newGame,  gamesList,    changeDatabase,   help,   information, save, rotateBoard, previousMove,
    nextMove, findPosition, fromThisPosition, filter, sort,        bin,  refresh,     edit,
    add,      remove,
};

// The crown on a king's face, in a square of side 2 centred on the origin.
void crown(QPainter& p)
{
    // The pen width is in the crown's own units and grows with the painter's scale, so paintKing
    // must scale before it calls this.
    QPen line(colour::GoldDark, 0.09);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(colour::Gold);
    p.drawPolygon(QPolygonF(
        {{-0.58, 0.34}, {-0.68, -0.3}, {-0.32, 0.0}, {0.0, -0.5}, {0.32, 0.0}, {0.68, -0.3}, {0.58, 0.34}}));
    p.drawRect(QRectF(-0.58, 0.34, 1.16, 0.2));
    for (const QPointF& tip : {QPointF(-0.68, -0.3), QPointF(0.0, -0.5), QPointF(0.68, -0.3)})
        p.drawEllipse(tip, 0.1, 0.1);
}

} // namespace

// The size comes from the height of the bounds alone; their width only sets the centre. With a
// height of 100 and a turn of 60 degrees the diameter is 92, the face 46 wide and the shift about
// 19.1.
void paintKing(QPainter& p, const QRectF& bounds, double turnDegrees)
{
    const double turn = turnDegrees * std::numbers::pi / 180.0;
    const qreal diameter = bounds.height() * 0.92;
    const qreal thickness = diameter * 0.24;
    // The absolute value keeps the width positive beyond 90 degrees, so 120 gives the same picture
    // as 60. The lower limit of 0.5 stops the face, and with it the crown's scale, from collapsing
    // to zero when seen edge on.
    const qreal faceWidth = std::max<qreal>(diameter * std::abs(std::cos(turn)), 0.5);
    const qreal shift = thickness * std::sin(turn); // rim offset, signed
    const QPointF centre = bounds.center();
    // Face and back move apart by half the shift each, so the piece stays centred while it turns.
    const QPointF face(centre.x() - shift / 2, centre.y());
    const QPointF back(centre.x() + shift / 2, centre.y());
    const qreal rx = faceWidth / 2;
    const qreal ry = diameter / 2;
    const qreal outline = std::max<qreal>(bounds.height() / 40.0, 0.6);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The rim: the solid between the face and the back ellipse.
    QPainterPath rim;
    rim.setFillRule(Qt::WindingFill); // the ellipse and the band overlap; both stay filled
    rim.addEllipse(back, rx, ry);
    rim.addRect(QRectF(std::min(face.x(), back.x()), centre.y() - ry, std::abs(shift), diameter));
    // Merges the ellipse and the band into one outline; otherwise the pen would also trace their
    // edges inside the rim. The face, drawn later, covers the near end of the band.
    rim = rim.simplified();
    QLinearGradient rimShade(QPointF(centre.x(), centre.y() - ry), QPointF(centre.x(), centre.y() + ry));
    rimShade.setColorAt(0.0, colour::Red);
    rimShade.setColorAt(1.0, colour::RedDark.darker(130));
    p.setPen(QPen(colour::RedDark.darker(150), outline));
    p.setBrush(rimShade);
    p.drawPath(rim);
    // Milled ridges on the visible part of the rim.
    if (std::abs(shift) > 1.0) {
        p.setPen(QPen(colour::RedDark.darker(140), outline * 0.6));
        for (double k : {-0.6, -0.3, 0.0, 0.3, 0.6}) {
            const qreal y = centre.y() + k * ry;
            // Half the width of the face ellipse at height k × ry: for k = 0.6 it is 0.8 × rx.
            // Each ridge starts there on the side where the rim shows and runs the length of the
            // shift to the back edge.
            const qreal dx = rx * std::sqrt(1 - k * k);
            const qreal sideX = shift > 0 ? face.x() + dx : face.x() - dx;
            p.drawLine(QPointF(sideX, y), QPointF(sideX + shift, y));
        }
    }

    // The face, lit from the top left.
    QRadialGradient faceShade(face + QPointF(-rx * 0.4, -ry * 0.4), diameter * 0.8);
    faceShade.setColorAt(0.0, colour::RedLight);
    faceShade.setColorAt(0.6, colour::Red);
    faceShade.setColorAt(1.0, colour::RedDark);
    p.setPen(QPen(colour::RedDark.darker(150), outline));
    p.setBrush(faceShade);
    p.drawEllipse(face, rx, ry);
    // Small pictures leave out the groove and enlarge the crown, so that it stays legible.
    const bool small = bounds.height() < 30;
    if (!small) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour::RedDark, outline));
        p.drawEllipse(face, rx * 0.78, ry * 0.78);
    }

    // The crown, drawn on the face and turned with it.
    const qreal crownScale = small ? 0.8 : 0.62;
    // This comes last because everything before it uses the caller's coordinates. The two scales
    // differ once the king turns, so the crown narrows with the face.
    p.translate(face);
    p.scale(rx * crownScale, ry * crownScale);
    crown(p);
    p.restore();
}

QPixmap toolbarPixmap(int index, int size)
{
    // This test guards the table lookup and also rejects a size of zero or less.
    if (index < 0 || index >= static_cast<int>(Drawings.size()) || size <= 0) return {};
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap: at size 32 a unit is 2 pixels.
    p.scale(size / 16.0, size / 16.0);
    Drawings[static_cast<std::size_t>(index)](p);
    return pixmap;
}

QIcon toolbarIcon(int index)
{
    QIcon icon;
    if (index < 0 || index >= static_cast<int>(Drawings.size())) return icon;
    icon.addPixmap(toolbarPixmap(index, 16));
    icon.addPixmap(toolbarPixmap(index, 32));
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // The sizes 16 and 24 lie below paintKing's limit of 30 and so get the larger crown
        // without the groove.
        paintKing(p, QRectF(0, 0, size, size), 0.0);
        // Painting must have ended before the icon takes its copy of the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace cb
