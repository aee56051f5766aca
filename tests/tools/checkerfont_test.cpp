// The checker font the build makes, drawn as a word processor draws the export's diagrams: each
// diagram line of an exported game in the font, the lines one line height apart. Every square
// must show what the board holds, the square numbers over the right squares, and the frame
// closed around the board.
//
// CB_FONT_TEST_IMAGES=FOLDER keeps the drawn diagrams there as PNG files.

#include "boardstring.h"
#include "checkerfont.h"
#include "exportgametext.h"
#include "squares.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace cb;

namespace {

constexpr int PixelSize = 60; // one square: 60 pixels wide and one 60-pixel line high
constexpr int Margin = 12;

enum class Seen { Empty, BlackMan, BlackKing, WhiteMan, WhiteKing, Light, Unclear };

const char* nameOf(Seen seen)
{
    switch (seen) {
    case Seen::Empty: return "empty";
    case Seen::BlackMan: return "black man";
    case Seen::BlackKing: return "black king";
    case Seen::WhiteMan: return "white man";
    case Seen::WhiteKing: return "white king";
    case Seen::Light: return "light square";
    case Seen::Unclear: return "unclear";
    }
    return "?";
}

Seen expected(PieceCode code)
{
    switch (code) {
    case piece::Empty: return Seen::Empty;
    case piece::BlackMan: return Seen::BlackMan;
    case piece::BlackKing: return Seen::BlackKing;
    case piece::WhiteMan: return Seen::WhiteMan;
    case piece::WhiteKing: return Seen::WhiteKing;
    default: return Seen::Light;
    }
}

Board emptyBoard()
{
    Board board{};
    for (int index = 0; index < 64; ++index) board[index] = standardFromIndex(index) == 0 ? piece::Unused : piece::Empty;
    return board;
}

Board boardWith(const std::map<int, PieceCode>& pieces)
{
    Board board = emptyBoard();
    for (const auto& [square, code] : pieces) board[indexFromStandard(square)] = code;
    return board;
}

Board startBoard()
{
    std::map<int, PieceCode> pieces;
    for (int square = 1; square <= 12; ++square) pieces[square] = piece::BlackMan;
    for (int square = 21; square <= 32; ++square) pieces[square] = piece::WhiteMan;
    return boardWith(pieces);
}

// Every kind of piece, on the board's edges and corners too.
Board mixedBoard()
{
    return boardWith({{1, piece::BlackKing}, {4, piece::WhiteKing}, {5, piece::WhiteMan}, {12, piece::BlackMan},
                      {13, piece::BlackMan}, {14, piece::WhiteKing}, {18, piece::BlackKing}, {19, piece::WhiteMan},
                      {27, piece::BlackKing}, {28, piece::WhiteMan}, {29, piece::BlackMan}, {32, piece::WhiteKing}});
}

// The diagram lines of an exported game whose current move asks for the diagram of board.
QStringList exportedDiagram(const Board& board, bool pdnStyle, const CheckerFont& font)
{
    GameExportInput game;
    game.event = "Club night";
    game.result = "1-0";
    game.fundamentalResult = "1-0";
    game.currentBoard = board;
    game.moves = {ExportMove{"11-15", "", "", 1, false}, ExportMove{"23-19", "", "", 1, true}};
    GameExportOptions options;
    options.pdnStyle = pdnStyle;
    options.includeBoard = true;
    options.includeMoveNumbers = true;
    const QString text = QString::fromStdString(exportGameText(game, options, font));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QString corner = QString::fromStdString(font.topLeftCorner);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.startsWith(corner) || line.startsWith(QLatin1Char('%') + corner)) return lines.mid(i, 10);
    }
    return {};
}

class Drawing {
public:
    Drawing(const QFont& font, const QStringList& lines) : m_metrics(font)
    {
        m_square = m_metrics.horizontalAdvance(QLatin1Char('a'));
        m_frame = m_metrics.horizontalAdvance(QLatin1Char('T'));
        m_line = m_metrics.lineSpacing();
        m_ascent = m_metrics.ascent();
        const int width = static_cast<int>(2 * Margin + 2 * m_frame + 8 * m_square + 1);
        const int height = static_cast<int>(2 * Margin + lines.size() * m_line + 1);
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(Margin, Margin + i * m_line + m_ascent), lines[i]);
    }

    const QImage& image() const { return m_image; }
    double square() const { return m_square; }
    double frame() const { return m_frame; }
    double line() const { return m_line; }

    // The top left corner of a board square (row 7 is the top board row, on the second line).
    QPointF squareCorner(int index) const
    {
        const int row = index / 8, column = index % 8;
        return {Margin + m_frame + column * m_square, Margin + (8 - row) * m_line};
    }

    // The share of dark pixels among those whose centres pass the test.
    template <typename Test> double ink(QRectF area, Test inside) const
    {
        int dark = 0, all = 0;
        for (int y = static_cast<int>(std::floor(area.top())); y <= static_cast<int>(std::ceil(area.bottom())); ++y)
            for (int x = static_cast<int>(std::floor(area.left())); x <= static_cast<int>(std::ceil(area.right())); ++x) {
                if (!m_image.valid(x, y) || !inside(QPointF(x + 0.5, y + 0.5))) continue;
                ++all;
                if (qGray(m_image.pixel(x, y)) < 128) ++dark;
            }
        return all == 0 ? 0.0 : double(dark) / all;
    }

    double inkInRect(QRectF area) const
    {
        return ink(area, [&area](QPointF p) { return area.contains(p); });
    }

    // Ink between two radii (shares of a square) around the middle of a square.
    double inkAround(int index, double from, double to) const
    {
        const QPointF centre = squareCorner(index) + QPointF(m_square / 2, m_line / 2);
        const double r1 = from * m_square, r2 = to * m_square;
        return ink(QRectF(centre - QPointF(r2, r2), centre + QPointF(r2, r2)), [&](QPointF p) {
            const double d = std::hypot(p.x() - centre.x(), p.y() - centre.y());
            return d >= r1 && d <= r2;
        });
    }

    // The corner where the square's number stands.
    QRectF numberCorner(int index) const
    {
        return QRectF(squareCorner(index) + QPointF(0.03 * m_square, 0.03 * m_square),
                      QSizeF(0.26 * m_square, 0.2 * m_square));
    }

    Seen seen(int index) const
    {
        const double disc = inkAround(index, 0, 0.30);
        if (disc < 0.01) return Seen::Empty;
        const double middle = inkAround(index, 0, 0.11);
        const double body = inkAround(index, 0.22, 0.26);
        const double rim = inkAround(index, 0.29, 0.33);
        if (rim < 0.9) return disc > 0.15 && disc < 0.6 ? Seen::Light : Seen::Unclear;
        if (body > 0.9) return middle > 0.9 ? Seen::BlackMan : middle < 0.75 ? Seen::BlackKing : Seen::Unclear;
        if (body < 0.1) return middle < 0.05 ? Seen::WhiteMan : middle > 0.25 ? Seen::WhiteKing : Seen::Unclear;
        return Seen::Unclear;
    }

private:
    QFontMetricsF m_metrics;
    double m_square = 0, m_frame = 0, m_line = 0, m_ascent = 0;
    QImage m_image;
};

} // namespace

class CheckerFontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void coversExactlyTheExportsCharacters();
    void squaresFillOneLineEach();
    void diagramShowsTheBoard_data();
    void diagramShowsTheBoard();
    void numbersStandOverTheirSquares();
    void frameClosesAroundTheBoard();

private:
    QFont diagramFont() const;
    void keep(const QImage& image, const QString& name) const;

    QString m_family;
};

void CheckerFontTest::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(CB_CHECKER_FONT)), CB_CHECKER_FONT);
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(CB_CHECKER_FONT));
    QVERIFY2(id >= 0, "the font does not load");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QCOMPARE(families, QStringList{QStringLiteral("Crownbook Checkers")});
    m_family = families.front();
}

QFont CheckerFontTest::diagramFont() const
{
    QFont font(m_family);
    font.setPixelSize(PixelSize);
    font.setStyleStrategy(QFont::NoFontMerging); // a glyph the font lacks must not come from another
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void CheckerFontTest::keep(const QImage& image, const QString& name) const
{
    const QString folder = qEnvironmentVariable("CB_FONT_TEST_IMAGES");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void CheckerFontTest::coversExactlyTheExportsCharacters()
{
    // What the export writes with the shipped settings: the glyphs of the [CheckerFont]
    // defaults, and the "%" that starts every diagram line in PDN style.
    const CheckerFont defaults;
    QSet<QChar> written{QLatin1Char('%')};
    auto add = [&written](const std::string& glyph) {
        for (char c : glyph) written.insert(QLatin1Char(c));
    };
    for (const std::string* glyph :
         {&defaults.blackMan, &defaults.whiteMan, &defaults.blackKing, &defaults.whiteKing, &defaults.empty,
          &defaults.unused, &defaults.notation10, &defaults.notation20, &defaults.notation30,
          &defaults.topLeftCorner, &defaults.topRightCorner, &defaults.bottomLeftCorner,
          &defaults.bottomRightCorner, &defaults.leftEdge, &defaults.rightEdge, &defaults.topEdge,
          &defaults.bottomEdge})
        add(*glyph);
    for (const std::string& digit : defaults.notation) add(digit);
    QCOMPARE(written.size(), 28);

    const QRawFont raw(QStringLiteral(CB_CHECKER_FONT), PixelSize);
    QVERIFY(raw.isValid());
    // Every character up to U+024F but the other spaces and the controls, for which Qt answers
    // with the space.
    for (int code = 0x20; code < 0x250; ++code) {
        const QChar c(code);
        if ((c.isSpace() && c != QLatin1Char(' ')) || c.category() == QChar::Other_Control) continue;
        QVERIFY2(raw.supportsCharacter(c) == written.contains(c),
                 qPrintable(QStringLiteral("character %1 (U+%2): %3").arg(c).arg(code, 4, 16, QLatin1Char('0'))
                                .arg(written.contains(c) ? "written but missing" : "drawn but never written")));
    }
}

void CheckerFontTest::squaresFillOneLineEach()
{
    const QRawFont raw(QStringLiteral(CB_CHECKER_FONT), PixelSize, QFont::PreferNoHinting);
    const auto advance = [&raw](char c) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QLatin1Char(c)));
        return raw.advancesForGlyphIndexes(glyphs).front().x();
    };
    // Within the rounding of the rasteriser's fixed-point advances.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.05; };
    // Squares one em wide; frame sides of one width; numbers and the PDN mark take no room.
    for (char c : std::string("abcd FRW")) QVERIFY2(near(advance(c), PixelSize), std::string(1, c).c_str());
    for (char c : std::string("QSTUVX")) QVERIFY2(near(advance(c), advance('T')), std::string(1, c).c_str());
    QVERIFY(advance('T') > 0 && advance('T') < PixelSize / 4);
    for (char c : std::string("0123456789!@#%")) QVERIFY2(near(advance(c), 0), std::string(1, c).c_str());
    // One line is exactly one square high: the rows of a diagram meet.
    QVERIFY(near(raw.ascent() + raw.descent(), PixelSize));
    QVERIFY(near(raw.leading(), 0));
}

void CheckerFontTest::diagramShowsTheBoard_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<bool>("pdnStyle");
    const std::vector<std::pair<const char*, Board>> boards{
        {"start", startBoard()}, {"mixed", mixedBoard()}, {"empty", emptyBoard()}};
    for (const auto& [name, board] : boards) {
        QTest::newRow((std::string(name) + ", informal").c_str()) << board << false;
        QTest::newRow((std::string(name) + ", PDN").c_str()) << board << true;
    }
}

void CheckerFontTest::diagramShowsTheBoard()
{
    QFETCH(Board, board);
    QFETCH(bool, pdnStyle);
    const CheckerFont font;
    const QStringList lines = exportedDiagram(board, pdnStyle, font);
    QCOMPARE(lines.size(), 10);
    if (pdnStyle) QVERIFY(lines.front().startsWith(QLatin1Char('%')));

    const Drawing drawing(diagramFont(), lines);
    keep(drawing.image(), QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-zA-Z]+"), "-"));
    for (int index = 0; index < 64; ++index) {
        const Seen seen = drawing.seen(index);
        QVERIFY2(seen == expected(board[index]),
                 qPrintable(QStringLiteral("square %1 (board index %2) shows %3, holds %4")
                                .arg(standardFromIndex(index))
                                .arg(index)
                                .arg(nameOf(seen), nameOf(expected(board[index])))));
    }
}

void CheckerFontTest::numbersStandOverTheirSquares()
{
    // With notation each playable square carries its number, all 32 drawn differently; the
    // other corners of an empty square stay white.
    CheckerFont font;
    const Drawing numbered(diagramFont(), exportedDiagram(emptyBoard(), false, font));
    keep(numbered.image(), QStringLiteral("numbers"));
    QSet<QByteArray> pictures;
    for (int square = 1; square <= 32; ++square) {
        const int index = indexFromStandard(square);
        const QRectF corner = numbered.numberCorner(index);
        QVERIFY2(numbered.inkInRect(corner) > 0.05, qPrintable(QStringLiteral("no number on square %1").arg(square)));
        const double x = numbered.squareCorner(index).x();
        const QRectF opposite(2 * x + numbered.square() - corner.right(), corner.top(), corner.width(), corner.height());
        QCOMPARE(numbered.inkInRect(opposite), 0.0);
        const QImage picture = numbered.image().copy(corner.toAlignedRect());
        pictures.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    QCOMPARE(pictures.size(), 32);

    // Without notation no square has a number.
    font.applyNotation = false;
    const Drawing plain(diagramFont(), exportedDiagram(emptyBoard(), false, font));
    for (int square = 1; square <= 32; ++square)
        QCOMPARE(plain.inkInRect(plain.numberCorner(indexFromStandard(square))), 0.0);
}

void CheckerFontTest::frameClosesAroundTheBoard()
{
    const CheckerFont font;
    const Drawing drawing(diagramFont(), exportedDiagram(startBoard(), true, font));
    const double b = drawing.frame(), s = drawing.square(), l = drawing.line();
    const double left = Margin, right = Margin + b + 8 * s + b;
    const double top = Margin + l, bottom = Margin + 9 * l; // the board's top and bottom edges
    const double inset = 1.5;                               // the pixels at a glyph's edge are partly covered
    // The four sides, corners included, without a gap where the lines meet.
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(left + inset, top - b + inset), QPointF(right - inset, top - inset))), 1.0);
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(left + inset, bottom + inset), QPointF(right - inset, bottom + b - inset))), 1.0);
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(left + inset, top - b + inset), QPointF(left + b - inset, bottom + b - inset))), 1.0);
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(right - b + inset, top - b + inset), QPointF(right - inset, bottom + b - inset))), 1.0);
    // Nothing beyond the frame: the frame lines' other parts are white.
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(left, Margin), QPointF(right, top - b - inset))), 0.0);
    QCOMPARE(drawing.inkInRect(QRectF(QPointF(left, bottom + b + inset), QPointF(right, Margin + 10 * l))), 0.0);
}

QTEST_MAIN(CheckerFontTest)
#include "checkerfont_test.moc"
