// cb_appicon FOLDER
// Draws the program's icon: FOLDER/crownbook.svg and FOLDER/crownbook-<size>.png for the sizes
// a desktop asks for. Both come from the one drawing below, so the scalable icon and the
// pictures agree: a corner of the board, green and light squares, and a red king on it.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// The drawing, in a 256 x 256 box.
constexpr double Box = 256;

// A figure in box units, read by both svg() and picture(). What points holds depends on kind, so a
// new kind needs a case in both of them.
struct Shape {
    enum Kind { Rectangle, Circle, Polygon } kind;
    std::vector<QPointF> points; // Rectangle: top left, size; Circle: centre, (radius, 0)
    QColor fill;
    QColor stroke;        // invalid: none
    double strokeWidth = 0;
    double cornerRadius = 0; // Rectangle only
};

// The order of the list is the painting order: a later shape covers the earlier ones.
std::vector<Shape> drawing()
{
    const QColor frame(0x5d, 0x40, 0x37);
    const QColor light(0xf3, 0xe5, 0xc8);
    const QColor green(0x2e, 0x7d, 0x32);
    const QColor red(0xc6, 0x28, 0x28);
    const QColor darkRed(0x7f, 0x12, 0x12);
    const QColor gold(0xff, 0xd5, 0x4f);

    std::vector<Shape> shapes;
    // From 8 to 248 both ways, which leaves a clear margin of 8 units around the frame.
    shapes.push_back({Shape::Rectangle, {{8, 8}, {240, 240}}, frame, {}, 0, 36});
    // Four by four squares, the light one in the top left corner.
    const double side = 52, left = 24;
    // The squares run from 24 to 24 + 4 * 52 = 232, so the same width of frame shows on every
    // side. Row 0, column 1 starts at x 76 and is green, its sum being odd.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            shapes.push_back({Shape::Rectangle,
                              {{left + column * side, left + row * side}, {side, side}},
                              (row + column) % 2 == 0 ? light : green, {}, 0, 0});
    // A king: two stacked discs with a crown on the upper one.
    shapes.push_back({Shape::Circle, {{134, 142}, {74, 0}}, darkRed, {}, 0, 0});
    // Lies 6 units left of and 14 above the dark disc, which shows as a rim at the lower right.
    shapes.push_back({Shape::Circle, {{128, 128}, {74, 0}}, red, darkRed, 6, 0});
    // Has the same fill as the disc under it, so only its outline is seen, as an inner ring.
    shapes.push_back({Shape::Circle, {{128, 128}, {52, 0}}, red, darkRed, 4, 0});
    // Mirrored about x = 128, the centre of the upper disc. The last point is not joined to the
    // first here; both outputs close the polygon themselves.
    shapes.push_back({Shape::Polygon,
                      {{92, 150}, {86, 100}, {109, 122}, {128, 92}, {147, 122}, {170, 100}, {164, 150}},
                      gold, darkRed, 4, 0});
    return shapes;
}

QString colour(const QColor& c)
{
    // Gives #rrggbb without alpha, so a translucent colour would come out opaque in the SVG but
    // not in the pictures.
    return c.name(QColor::HexRgb);
}

QString svg(const std::vector<Shape>& shapes)
{
    QString text;
    QTextStream out(&text);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Box << "\" height=\"" << Box
        << "\" viewBox=\"0 0 " << Box << ' ' << Box << "\">\n";
    for (const Shape& s : shapes) {
        QString paint = QStringLiteral("fill=\"%1\"").arg(colour(s.fill));
        // Without these attributes SVG draws no outline, which matches the NoPen in picture(). The
        // round joins match its pen too.
        if (s.stroke.isValid())
            paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\"")
                         .arg(colour(s.stroke))
                         .arg(s.strokeWidth);
        switch (s.kind) {
        case Shape::Rectangle:
            out << "  <rect x=\"" << s.points[0].x() << "\" y=\"" << s.points[0].y() << "\" width=\""
                << s.points[1].x() << "\" height=\"" << s.points[1].y() << '"';
            // SVG takes ry from rx when only rx is given, so the corners are evenly round.
            if (s.cornerRadius > 0) out << " rx=\"" << s.cornerRadius << '"';
            out << ' ' << paint << "/>\n";
            break;
        case Shape::Circle:
            out << "  <circle cx=\"" << s.points[0].x() << "\" cy=\"" << s.points[0].y() << "\" r=\""
                << s.points[1].x() << "\" " << paint << "/>\n";
            break;
        case Shape::Polygon: {
            out << "  <polygon points=\"";
            // Writes pairs parted by spaces, such as "92,150 86,100".
            for (std::size_t i = 0; i < s.points.size(); ++i)
                out << (i ? " " : "") << s.points[i].x() << ',' << s.points[i].y();
            out << "\" " << paint << "/>\n";
            break;
        }
        }
    }
    out << "</svg>\n";
    return text;
}

QImage picture(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels, and the area outside the frame has to stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales outlines as well as positions: at 48 pixels the factor is 0.1875, so the frame starts
    // at 1.5 and a stroke of 6 becomes 1.125 pixels wide.
    painter.scale(size / Box, size / Box);
    for (const Shape& s : shapes) {
        painter.setBrush(s.fill);
        if (s.stroke.isValid()) {
            QPen pen(s.stroke, s.strokeWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        switch (s.kind) {
        case Shape::Rectangle:
            // The second point is a size and not a corner. A radius of 0 gives square corners.
            painter.drawRoundedRect(QRectF(s.points[0], QSizeF(s.points[1].x(), s.points[1].y())), s.cornerRadius,
                                    s.cornerRadius);
            break;
        case Shape::Circle:
            painter.drawEllipse(s.points[0], s.points[1].x(), s.points[1].x());
            break;
        case Shape::Polygon:
            painter.drawPolygon(QPolygonF(QList<QPointF>(s.points.begin(), s.points.end())));
            break;
        }
    }
    return image;
}

} // namespace

// Returns 2 for a wrong call and 1 when something cannot be written. It stops at the first
// failure, and files written before that stay in the folder.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: cb_appicon FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Makes missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cb_appicon: cannot make %s\n", argv[1]);
        return 1;
    }
    const std::vector<Shape> shapes = drawing();
    QFile file(folder.filePath(QStringLiteral("crownbook.svg")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg(shapes).toUtf8()) < 0) {
        std::fprintf(stderr, "cb_appicon: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    file.close();
    // Each size is drawn afresh from the shapes rather than shrunk from a larger picture.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = folder.filePath(QStringLiteral("crownbook-%1.png").arg(size));
        if (!picture(shapes, size).save(path, "PNG")) {
            std::fprintf(stderr, "cb_appicon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
