/*
 * Lays out games and tables on a paged device from the top of the page down. m_y is the shared
 * cursor: text lines, diagrams and table rows ask ensureSpace for their height, draw at m_y and
 * move it on, and ensureSpace turns the page when the height does not fit. addGame and beginTable
 * go through startContent first, which sets the foot text and leaves a page already used;
 * addTableRow needs a beginTable before it. A foot is drawn as its page is left, so the last page
 * gets one from finish().
 */
#include "printedpages.h"

#include "boarddrawing.h"
#include "gameinformation.h"
#include "publishedgame.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QRegularExpression>

#include <algorithm>

namespace cb {

namespace {

constexpr double BoardPoints = 180; // a diagram's width (63.5 mm) when the page is wide enough
constexpr double FootGapPoints = 8; // between the content and the foot line
const QChar NoBreak(0x00A0);

QFont makeFont(const char* family, double points, bool bold, bool italic)
{
    QFont font{QString::fromLatin1(family)};
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // No ligatures: the text of the PDF reads, searches and copies as the program wrote it
    // ("Specified", never with an "fi" ligature).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

enum class Direction { Neutral, LeftToRight, RightToLeft };

// The direction of a text's first letter of a script with a direction: digits and punctuation
// have none of their own.
Direction directionOf(const QString& text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
            return Direction::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
            return Direction::RightToLeft;
        default:
            break;
        }
    }
    return Direction::Neutral;
}

QString sideToMove(const Position& position)
{
    return position.side == SideWhite ? QStringLiteral("White to move") : QStringLiteral("Black to move");
}

} // namespace

PrintedPages::PrintedPages(QPagedPaintDevice& device) : m_device(device)
{
    // In the order of Style.
    m_fonts = {makeFont("Sans Serif", 15, true, false),  makeFont("Serif", 10, false, false),
               makeFont("Serif", 10, true, false),       makeFont("Serif", 10, true, false),
               makeFont("Serif", 10, false, false),      makeFont("Serif", 10, false, true),
               makeFont("Sans Serif", 8.5, false, true), makeFont("Sans Serif", 8, false, false),
               makeFont("Sans Serif", 9, true, false),   makeFont("Sans Serif", 9, false, false)};
    // The device's first page is there once the painter begins. When that fails, the page area
    // stays empty and m_page 0, so isActive() is to be checked before content is added.
    if (!m_painter.begin(&device)) return;
    m_unit = device.logicalDpiY() / 72.0;
    const double perMm = device.logicalDpiX() / 25.4;
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Millimeter);
    // Adds just what a margin lacks: one of 10 mm gets 2 mm more, 47 pixels at 600 dpi, and one of
    // 15 mm gets nothing.
    const auto extra = [perMm](double margin) { return std::max(0.0, MinimumMarginMm - margin) * perMm; };
    const double left = extra(margins.left());
    const double top = extra(margins.top());
    const double right = extra(margins.right());
    const double bottom = extra(margins.bottom());
    const double footHeight = lineHeight(Style::Foot);
    m_footTop = device.height() - bottom - footHeight;
    m_area = QRectF(left, top, device.width() - left - right, m_footTop - points(FootGapPoints) - top);
    m_y = m_area.top();
    m_page = 1;
}

PrintedPages::~PrintedPages()
{
    // After finish() the painter is no longer active. Without finish() the painting ends here, but
    // the last page stays without its foot.
    if (m_painter.isActive()) m_painter.end();
}

const QFont& PrintedPages::font(Style style) const
{
    // The enum value is the index, so a new Style needs its font at the same place in m_fonts.
    return m_fonts[static_cast<std::size_t>(style)];
}

double PrintedPages::width(const Piece& piece) const
{
    // Measured for the device, not the screen, so lines break by the widths that get printed.
    return QFontMetricsF(font(piece.style), &m_device).horizontalAdvance(piece.text);
}

double PrintedPages::width(const Word& word) const
{
    double w = 0;
    for (const Piece& piece : word) w += width(piece);
    return w;
}

double PrintedPages::lineHeight(Style style) const
{
    return QFontMetricsF(font(style), &m_device).lineSpacing();
}

// ---- Pages -----------------------------------------------------------------------------------

void PrintedPages::startContent(const QString& footText)
{
    // Cleared before the page turn, or newPage() would repeat the old table's headings above the
    // new content.
    m_inTable = false;
    if (m_pageUsed) newPage();
    // Set after the page turn, because newPage() draws the foot of the page being left, which
    // belongs to the previous content.
    m_footText = footText;
}

void PrintedPages::newPage()
{
    drawFoot();
    m_device.newPage();
    ++m_page;
    m_y = m_area.top();
    m_pageUsed = false;
    m_rowsOnPage = 0;
    // m_pageUsed has to be false by now: the headings go through tableRow and ensureSpace, which
    // could otherwise turn the page again from inside this turn.
    if (m_inTable) tableHeadings();
}

void PrintedPages::drawFoot()
{
    if (!isActive()) return;
    const QFont& footFont = font(Style::Foot);
    const QFontMetricsF metrics(footFont, &m_device);
    m_painter.save();
    m_painter.setPen(QPen(QColor(120, 120, 120), points(0.5)));
    m_painter.drawLine(QPointF(m_area.left(), m_footTop - points(3)),
                       QPointF(m_area.right(), m_footTop - points(3)));
    m_painter.setFont(footFont);
    m_painter.setPen(Qt::black);
    const QString page = QStringLiteral("Page %1").arg(m_page);
    const double pageWidth = metrics.horizontalAdvance(page);
    const double baseline = m_footTop + metrics.ascent();
    m_painter.drawText(QPointF(m_area.right() - pageWidth, baseline), page);
    const QString left =
        metrics.elidedText(m_footText, Qt::ElideRight, m_area.width() - pageWidth - points(12));
    m_painter.drawText(QPointF(m_area.left(), baseline), left);
    m_painter.restore();
}

void PrintedPages::ensureSpace(double height)
{
    // A page with nothing on it is not turned, since a fresh one would offer no more room; a block
    // higher than the page is drawn there regardless.
    if (m_pageUsed && m_y + height > m_area.bottom()) newPage();
}

bool PrintedPages::finish()
{
    if (!isActive()) return false;
    drawFoot();
    return m_painter.end();
}

// ---- Text ------------------------------------------------------------------------------------

void PrintedPages::addWords(const std::string& s, Style style, std::vector<Word>& out)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString all = text(s);
    // A number of its own keeps two right-to-left texts in a row from being turned round as one in
    // drawLine. The whole text decides, so a Latin name in a Hebrew comment carries the comment's
    // number too.
    const int run = directionOf(all) == Direction::RightToLeft ? ++m_rightToLeftTexts : 0;
    for (const QString& w : all.split(blanks, Qt::SkipEmptyParts)) out.push_back({{w, style, run}});
}

void PrintedPages::drawLine(const std::vector<Word>& line, double height)
{
    ensureSpace(height);
    m_pageUsed = true;
    double ascent = 0;
    for (const Word& word : line)
        for (const Piece& piece : word)
            ascent = std::max(ascent, QFontMetricsF(font(piece.style), &m_device).ascent());
    // The same blank that paragraph() counts with; a wider one here would push lines past the
    // width it planned.
    const double space = QFontMetricsF(font(Style::Body), &m_device).horizontalAdvance(QLatin1Char(' '));
    const double baseline = m_y + ascent;

    // The words in the order they stand on the line, left to right: the words of a right-to-left
    // text on this line turned round, except that a stretch of left-to-right words inside it
    // (a name, a move) keeps its own order. What the line adds after the text (a variation's
    // closing bracket) stays after it.
    std::vector<Word> shown(line.begin(), line.end());
    const auto runOf = [&shown](std::size_t i) {
        return shown[i].empty() ? 0 : shown[i].front().rightToLeft;
    };
    const auto directionAt = [&shown](std::size_t i) {
        QString all;
        for (const Piece& piece : shown[i]) all += piece.text;
        return directionOf(all);
    };
    const auto reverse = [&shown](std::size_t from, std::size_t to) {
        std::reverse(shown.begin() + static_cast<std::ptrdiff_t>(from),
                     shown.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // Goes run by run; a word with run 0 is a step of its own. With capitals for Hebrew words, A B
    // x y C is reversed to C y x B A, then the stretch y x is reversed back, which gives C x y B
    // A.
    for (std::size_t i = 0; i < shown.size();) {
        const int run = runOf(i);
        std::size_t end = i + 1;
        while (run != 0 && end < shown.size() && runOf(end) == run) ++end;
        if (run != 0) {
            // The last word may end in pieces outside the text, such as the bracket addGame joined
            // to it. They are taken off before the words move and put behind the word that then
            // stands last.
            Word& last = shown[end - 1];
            const auto tailStart = std::find_if(
                last.begin(), last.end(), [run](const Piece& piece) { return piece.rightToLeft != run; });
            const Word tail(tailStart, last.end());
            last.erase(tailStart, last.end());
            reverse(i, end);
            for (std::size_t k = i; k < end; ++k) {
                if (directionAt(k) != Direction::LeftToRight) continue;
                std::size_t stretchEnd = k;
                // A word without direction, such as a number, joins the stretch when a
                // left-to-right word follows: y 12 x turns back to x 12 y. Next to a right-to-left
                // word it keeps its turned place.
                for (std::size_t m = k + 1; m < end && directionAt(m) != Direction::RightToLeft; ++m)
                    if (directionAt(m) == Direction::LeftToRight) stretchEnd = m;
                reverse(k, stretchEnd + 1);
                // Goes on behind the stretch; starting again inside it would turn part of it round
                // once more.
                k = stretchEnd;
            }
            shown[end - 1].insert(shown[end - 1].end(), tail.begin(), tail.end());
        }
        i = end;
    }

    double x = m_area.left();
    for (const Word& word : shown) {
        for (const Piece& piece : word) {
            m_painter.setFont(font(piece.style));
            m_painter.setPen(piece.style == Style::Comment ? QColor(40, 40, 40) : QColor(Qt::black));
            m_painter.drawText(QPointF(x, baseline), piece.text);
            x += width(piece);
        }
        x += space;
    }
    m_y += height;
}

// Fills lines in reading order and leaves the turning of right-to-left words to drawLine, since it
// is not known before the break which words share a line. Without words it draws nothing and just
// adds spaceAfter, which lets addGame end with an empty list.
void PrintedPages::paragraph(const std::vector<Word>& words, double spaceAfter)
{
    const double space = QFontMetricsF(font(Style::Body), &m_device).horizontalAdvance(QLatin1Char(' '));
    const double available = m_area.width();
    std::vector<Word> line;
    double x = 0;
    double height = 0;
    const auto endLine = [&] {
        if (!line.empty()) drawLine(line, height);
        line.clear();
        x = 0;
        height = 0;
    };
    const auto place = [&](const Word& word, double w) {
        if (!line.empty() && x + space + w > available) endLine();
        x += (line.empty() ? 0 : space) + w;
        for (const Piece& piece : word) height = std::max(height, lineHeight(piece.style));
        line.push_back(word);
    };
    for (const Word& word : words) {
        const double w = width(word);
        if (w <= available) {
            place(word, w);
            continue;
        }
        // A word wider than the page (a long link in a comment) is cut where the page ends.
        Word part;
        double partWidth = 0;
        for (const Piece& piece : word) {
            for (const QChar c : piece.text) {
                const double cw = width(Piece{QString(c), piece.style});
                // With 500 available and characters 6 wide, a word of 100 is cut after 83 (498);
                // the other 17 start the next line, where further words can follow. The test for
                // partWidth above 0 puts at least one character on a line, however narrow the
                // page.
                if (partWidth + cw > available && partWidth > 0) {
                    place(part, partWidth);
                    endLine();
                    part.clear();
                    partWidth = 0;
                }
                if (part.empty() || part.back().style != piece.style)
                    part.push_back({QString(), piece.style, piece.rightToLeft});
                part.back().text += c;
                partWidth += cw;
            }
        }
        if (!part.empty()) place(part, partWidth);
    }
    endLine();
    m_y += spaceAfter;
}

// ---- Games -----------------------------------------------------------------------------------

void PrintedPages::diagram(const PublishedGame& game, int entry, const QString& caption)
{
    const double size = std::min(m_area.width(), points(BoardPoints));
    const double gap = points(6);
    const double captionHeight = lineHeight(Style::Caption);
    // The same sum by which m_y moves at the end, asked for in one piece so that a page break does
    // not part the board from its caption.
    ensureSpace(gap + size + gap / 2 + captionHeight + gap);
    m_pageUsed = true;
    const QRectF target(m_area.left() + (m_area.width() - size) / 2, m_y + gap, size, size);
    // Entry 0 is the position before the first move and entry n the one after moves[n - 1], so
    // positions has to hold at least one more element than moves.
    paintBoard(m_painter, target, game.positions[static_cast<std::size_t>(entry)].toBoard(), game.look);
    const QFont& captionFont = font(Style::Caption);
    const QFontMetricsF metrics(captionFont, &m_device);
    const QString shown = metrics.elidedText(caption, Qt::ElideRight, m_area.width());
    m_painter.setFont(captionFont);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(m_area.left() + (m_area.width() - metrics.horizontalAdvance(shown)) / 2,
                               target.bottom() + gap / 2 + metrics.ascent()),
                       shown);
    m_y = target.bottom() + gap / 2 + captionHeight + gap;
}

void PrintedPages::addGame(const PublishedGame& game)
{
    startContent(text(game.title));
    paragraph({{{text(game.title), Style::Title}}}, points(6));

    for (const auto& [label, value] : game.information) {
        std::vector<Word> words{{{text(label) + QLatin1Char(':'), Style::Label}}};
        addWords(value, Style::Body, words);
        paragraph(words, points(1));
    }
    m_y += points(4);

    const std::vector<ExportMove>& moves = game.game.moves;
    const QString startCaption =
        (game.game.start ? QStringLiteral("Start position (set up), ") : QStringLiteral("Start position, ")) +
        sideToMove(game.positions.front());
    diagram(game, 0, startCaption);

    const std::string result = trimBlanks(game.game.result).empty() ? std::string() : game.game.result;
    const std::vector<MoveToken> tokens = moveTokens(game.game, true);
    std::vector<Word> words;
    bool openPending = false;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const MoveToken& token = tokens[t];
        const ExportMove& move = moves[token.move];
        const Style style = move.level <= 1 ? Style::MainMove : Style::VariationMove;
        switch (token.kind) {
        case MoveToken::Kind::OpenVariation:
            // The bracket waits for the move it opens and becomes part of that word, so no line
            // ends in a lone bracket.
            openPending = true;
            continue;
        case MoveToken::Kind::CloseVariation:
            // Joins the last word, be it the move or the end of its comment. words must not be
            // empty here, which is why the check below the switch puts off drawing while a closing
            // bracket follows.
            words.back().push_back({QStringLiteral(")"), Style::VariationMove});
            break;
        case MoveToken::Kind::Move: {
            Word word;
            if (openPending) word.push_back({QStringLiteral("("), Style::VariationMove});
            openPending = false;
            // Number, no-break space and move are pieces of one word, so a line break does not
            // come between them while the word fits the page.
            if (!token.number.empty()) word.push_back({text(token.number) + NoBreak, style});
            word.push_back({text(move.text + move.marker), style});
            words.push_back(std::move(word));
            addWords(move.comment, Style::Comment, words);
            break;
        }
        }
        // Result and diagram wait for the last of several closing brackets: of the tokens move,
        // close, close, the third gets past this line. That relies on a closing token carrying the
        // index of the move it follows.
        if (t + 1 < tokens.size() && tokens[t + 1].kind == MoveToken::Kind::CloseVariation) continue;
        const bool last = token.move + 1 == moves.size();
        if (last && !result.empty()) words.push_back({{text(result), Style::MainMove}});
        if (move.current) {
            paragraph(words, 0);
            words.clear();
            diagram(game, static_cast<int>(token.move) + 1,
                    QStringLiteral("After %1, %2")
                        .arg(text(move.text + move.marker), sideToMove(game.positions[token.move + 1])));
        }
    }
    paragraph(words, 0);
}

// ---- Tables ----------------------------------------------------------------------------------

void PrintedPages::beginTable(const QString& title, const QStringList& headings,
                              const std::vector<QStringList>& sample)
{
    startContent(title);
    paragraph({{{title, Style::Title}}}, points(6));
    m_headings = headings;
    const double padding = points(6);
    m_columns.assign(static_cast<std::size_t>(headings.size()), 0.0);
    for (qsizetype c = 0; c < headings.size(); ++c) {
        double w = width(Piece{headings[c], Style::Heading});
        for (const QStringList& row : sample)
            if (c < row.size()) w = std::max(w, width(Piece{row[c], Style::Cell}));
        // Half the page at most, plus the padding tableRow leaves beside the text. On a page 480
        // wide with padding 6, widths of 200, 300 and 100 become 206, 246 and 106; their sum, 558,
        // is too wide, so they shrink to about 177, 212 and 91.
        m_columns[static_cast<std::size_t>(c)] = std::min(w, m_area.width() / 2) + padding;
    }
    double total = 0;
    for (double w : m_columns) total += w;
    if (total > m_area.width())
        for (double& w : m_columns) w *= m_area.width() / total;
    // Turned on once title, headings and widths are settled: from here newPage() draws the
    // headings itself and needs m_headings and m_columns.
    m_inTable = true;
    m_rowsOnPage = 0;
    tableHeadings();
}

void PrintedPages::tableHeadings()
{
    tableRow(m_headings, Style::Heading, false);
    m_painter.setPen(QPen(Qt::black, points(0.6)));
    m_painter.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
    m_y += points(2);
}

void PrintedPages::addTableRow(const QStringList& row)
{
    tableRow(row, Style::Cell, m_rowsOnPage % 2 == 1);
    ++m_rowsOnPage;
}

void PrintedPages::tableRow(const QStringList& cells, Style style, bool shaded)
{
    const double height = lineHeight(style) + points(2);
    // May turn the page and draw the headings, which changes m_y, font and pen, so the row reads
    // and sets its own afterwards.
    ensureSpace(height);
    m_pageUsed = true;
    if (shaded) m_painter.fillRect(QRectF(m_area.left(), m_y, m_area.width(), height), QColor(236, 236, 236));
    const QFont& cellFont = font(style);
    const QFontMetricsF metrics(cellFont, &m_device);
    m_painter.setFont(cellFont);
    m_painter.setPen(Qt::black);
    const double padding = points(3);
    double x = m_area.left();
    // The columns decide, not the row: a missing cell stays blank and one beyond the last column
    // is not drawn. The limit at 0 covers a column narrower than its two paddings.
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const QString cell =
            static_cast<qsizetype>(c) < cells.size() ? cells[static_cast<qsizetype>(c)] : QString();
        const QString shown =
            metrics.elidedText(cell, Qt::ElideRight, std::max(0.0, m_columns[c] - 2 * padding));
        m_painter.drawText(QPointF(x + padding, m_y + points(1) + metrics.ascent()), shown);
        x += m_columns[c];
    }
    m_y += height;
}

} // namespace cb
