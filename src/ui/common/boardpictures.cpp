/*
 * Supplies the board pictures either by painting them or by reading them from files. Painting
 * starts from a filled square; a piece adds shadow, side, lit top and grooves, and a king a crown
 * as well. load() and useDrawn() both fill m_pictures in BoardPicture order and set m_loaded,
 * load() only after all its files have been read.
 */
#include "boardpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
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

QImage square(const QColor& colour, int size)
{
    // This format has no transparency: the picture stays opaque, and translucent paint laid on it
    // later blends with the square's colour.
    QImage image(size, size, QImage::Format_RGB32);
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

    // The outline runs from the band's top left over five tips and four valleys to its top right.
    // As y grows downwards, the middle tip at 87.04 - 10.24 = 76.8 units stands highest and the
    // outer two at 92.16 lowest.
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
    // Painted after the points, so the band's outline covers the line that closes the path along
    // their foot.
    p.drawRoundedRect(QRectF(cx - halfWidth - Size * 0.01, base - band, 2 * (halfWidth + Size * 0.01), band),
                      Size * 0.015, Size * 0.015);

    const double r = Size * 0.028;
    // These repeat the tip coordinates of the path above; moving a tip there means moving its ball
    // here.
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

QImage piece(const PieceColours& c, bool king, int size)
{
    QImage image = square(darkSquare, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in 256-unit coordinates. At size 64 the factor is 0.25, so the radius of
    // 102.4 units becomes 25.6 pixels.
    p.scale(size / Size, size / Size);
    const QPointF centre(Size / 2.0, Size / 2.0);
    const double radius = Size * 0.40;

    // Shadow on the square, then the piece's side (a little below its top) and its top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(centre + QPointF(Size * 0.025, Size * 0.045), radius, radius);
    p.setBrush(c.edge);
    p.drawEllipse(centre + QPointF(0, Size * 0.025), radius, radius);

    // The light is centred 46.08 units left of and 51.2 above the middle, so the top is brightest
    // at its upper left and darkens towards the lower right rim.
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

    // The crown comes last because it has to cover the grooves.
    if (king) drawCrown(p, c);
    p.end();
    return image;
}

} // namespace

QImage BoardPictures::draw(BoardPicture picture, int size)
{
    switch (picture) {
    case BoardPicture::EmptyGrey:
        return square(lightSquare, size);
    case BoardPicture::EmptyGreen:
        // Leaves the switch for the green square returned at the end, which also serves a value
        // outside the enumeration.
        break;
    case BoardPicture::BlackManColour:
        return piece(redPiece, false, size);
    case BoardPicture::BlackKingColour:
        return piece(redPiece, true, size);
    case BoardPicture::BlackManMono:
        return piece(blackPiece, false, size);
    case BoardPicture::BlackKingMono:
        return piece(blackPiece, true, size);
    case BoardPicture::WhiteMan:
        return piece(whitePiece, false, size);
    case BoardPicture::WhiteKing:
        return piece(whitePiece, true, size);
    }
    return square(darkSquare, size);
}

// draw() works on QImage, but the conversion to QPixmap needs the GUI application object to exist
// already.
void BoardPictures::useDrawn(int size)
{
    for (int i = 0; i < Count; ++i)
        m_pictures[static_cast<std::size_t>(i)] =
            QPixmap::fromImage(draw(static_cast<BoardPicture>(i), size));
    m_loaded = true;
}

const std::array<QString, BoardPictures::Count>& BoardPictures::fileNames()
{
    // The order has to match BoardPicture, whose values index this array. Being static, it
    // outlives the call, so the returned reference stays valid.
    static const std::array<QString, Count> names{"emptygry.bmp", "emptygrn.bmp", "rmc.bmp", "rkc.bmp",
                                                  "rmm.bmp",      "rkm.bmp",      "wm.bmp",  "wk.bmp"};
    return names;
}

std::optional<QString> BoardPictures::load(const QString& folder)
{
    // Gathered aside, so that a failure at the sixth file, say, discards the first five and leaves
    // m_pictures untouched.
    std::array<QPixmap, Count> loaded;
    for (int i = 0; i < Count; ++i) {
        const QString path = QDir(folder).filePath(fileNames()[static_cast<std::size_t>(i)]);
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) {
            return QStringLiteral("The board picture %1 could not be loaded: %2")
                .arg(QDir::toNativeSeparators(path), QFileInfo::exists(path)
                                                         ? reader.errorString()
                                                         : QStringLiteral("the file does not exist"));
        }
        loaded[static_cast<std::size_t>(i)] = QPixmap::fromImage(image);
    }
    m_pictures = std::move(loaded);
    m_loaded = true;
    return std::nullopt;
}

} // namespace cb
