// Build tool: draws the eight board pictures into a folder.
//   cb_boardpictures FOLDER
// Each picture is a whole square, drawn large (256 px) because boards stretch it to any square
// size: a light grey square, an empty green square, and the pieces standing on the green
// square (Black's in red for colour boards and in black for monochrome ones, White's in ivory),
// the kings marked by a crown. Shapes only, no text, so the result is the same everywhere.

#include "boardpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int Size = 256;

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

QImage square(const QColor& colour)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A crown of five points with a ball on each, standing on a band, centred on the piece.
void drawCrown(QPainter& p, const PieceColours& c)
{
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

QImage piece(const PieceColours& c, bool king)
{
    QImage image = square(darkSquare);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(Size / 2.0, Size / 2.0);
    const double radius = Size * 0.40;

    // Shadow on the square, then the piece's side (a little below its top) and its top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(centre + QPointF(Size * 0.025, Size * 0.045), radius, radius);
    p.setBrush(c.edge);
    p.drawEllipse(centre + QPointF(0, Size * 0.025), radius, radius);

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
    p.end();
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: cb_boardpictures FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cb_boardpictures: cannot make %s\n", argv[1]);
        return 1;
    }
    // In the order of BoardPictures::fileNames().
    const QImage pictures[cb::BoardPictures::Count] = {
        square(lightSquare),      square(darkSquare),      piece(redPiece, false),   piece(redPiece, true),
        piece(blackPiece, false), piece(blackPiece, true), piece(whitePiece, false), piece(whitePiece, true),
    };
    for (int i = 0; i < cb::BoardPictures::Count; ++i) {
        const QString path = folder.filePath(cb::BoardPictures::fileNames()[static_cast<std::size_t>(i)]);
        // Written beside the target and renamed, so a board never loads a half-written file.
        const QString partial = path + QStringLiteral(".partial.bmp");
        if (!pictures[i].save(partial, "BMP") || (QFile::exists(path) && !QFile::remove(path)) ||
            !QFile::rename(partial, path)) {
            std::fprintf(stderr, "cb_boardpictures: cannot write %s\n", qPrintable(path));
            QFile::remove(partial);
            return 1;
        }
    }
    return 0;
}
