/*
 * Writes a single HTML page that shows and replays games, with its style and script placed inline.
 * The constructor writes the head, one board shared by the games and the controls; addGame appends
 * a section with the readable moves and a JSON block for the script; finish adds the script and
 * the closing tags. Output goes to the device as it is made, so the calls must come in that order,
 * with finish once at the end. A failed write is remembered and reported by finish alone.
 */
#include "webpage.h"

#include "gameinformation.h"
#include "notation.h"
#include "publishedgame.h"
#include "squares.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

namespace cb {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Text as HTML element content or attribute value.
QString escaped(const QString& s)
{
    // toHtmlEscaped leaves the single quote alone, so it is replaced here. This has to come
    // second: done first, the ampersand of the new entity would itself be escaped and the reader
    // would see the code instead of the quote.
    return s.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString escaped(const std::string& s)
{
    return escaped(text(s));
}

QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/publish/") + QLatin1String(name));
    // A resource that cannot be opened yields no bytes, which the writer does not count as a
    // failed write.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The SVG board: 64 squares of 100 units, the playable ones dark (the same squares whatever
// the rotation, so only the labels and pieces move), and the pieces the script places.
QString boardSvg()
{
    QString svg = QStringLiteral(
        "<svg id=\"board\" viewBox=\"0 0 800 800\" role=\"img\" aria-label=\"Board\">\n<defs>\n");
    // Piece drawings of 100 units, as the program's board pictures: shadow, side, top, two
    // grooves, and a crown for a king. Their colours are attributes of their own, since a page's
    // style does not reach into the copies that <use> makes.
    struct Colours {
        const char* name;
        const char* side;
        const char* top;
        const char* crown;
        const char* crownEdge;
    };
    const Colours colours[] = {{"black", "#6e0c12", "#c41e24", "#face3c", "#785000"},
                               {"white", "#968c78", "#eee8d6", "#d6a01e", "#6e4800"}};
    for (const Colours& c : colours) {
        // The four drawings get the ids black-man, black-king, white-man and white-king, by which
        // they can be referred to elsewhere in the page.
        for (const bool king : {false, true}) {
            QString crown;
            if (king)
                crown = QStringLiteral(
                            "<g fill=\"%1\" stroke=\"%2\" stroke-width=\"1.4\" stroke-linejoin=\"round\">"
                            "<path d=\"M29 54.5L27 36L39.5 47L40.6 33L47.5 45L50 30L52.5 45L59.4 33L60.5 "
                            "47L73 36L71 54.5Z\"/><rect x=\"28\" y=\"54.5\" width=\"44\" height=\"7.5\" "
                            "rx=\"1.5\"/></g>")
                            .arg(QLatin1String(c.crown), QLatin1String(c.crownEdge));
            // Later shapes cover earlier ones, so the order makes the relief: the side lies 2.5
            // units below the top and shows as a rim, and the shadow lies further down and to the
            // right. The shadow's lowest point is 54.5 + 40 = 94.5, which keeps the drawing inside
            // its 100-unit square.
            svg += QStringLiteral(
                       "<g id=\"%1-%2\">"
                       "<circle cx=\"52.5\" cy=\"54.5\" r=\"40\" fill=\"#000\" fill-opacity=\"0.27\"/>"
                       "<circle cx=\"50\" cy=\"52.5\" r=\"40\" fill=\"%3\"/>"
                       "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"%4\" stroke=\"%3\" stroke-width=\"1.2\"/>"
                       "<g fill=\"none\" stroke=\"%3\" stroke-opacity=\"0.67\" stroke-width=\"1.2\">"
                       "<circle cx=\"50\" cy=\"50\" r=\"32\"/><circle cx=\"50\" cy=\"50\" r=\"24.8\"/></g>"
                       "%5</g>\n")
                       .arg(QLatin1String(c.name), king ? QStringLiteral("king") : QStringLiteral("man"),
                            QLatin1String(c.side), QLatin1String(c.top), crown);
        }
    }
    svg += QStringLiteral("</defs>\n<g id=\"squares\">");
    for (int index = 0; index < 64; ++index) {
        // Index 0 is the bottom left square and rows count upwards, while y in SVG grows
        // downwards, hence the 7 minus the row. Index 10 is column 2 of row 1 and lands at x 200,
        // y 600; index 63 lands at x 700, y 0.
        svg += QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"100\" height=\"100\"/>")
                   .arg(isPlayable(index) ? QStringLiteral("dark") : QStringLiteral("light"))
                   .arg((index % 8) * 100)
                   .arg((7 - index / 8) * 100);
    }
    // SVG paints in document order, so the two empty groups come after the squares to lie above
    // them, and the frame comes last to lie above everything.
    svg += QStringLiteral("</g>\n<g id=\"pieces\"></g>\n<g id=\"labels\"></g>\n"
                          "<rect class=\"frame\" x=\"0\" y=\"0\" width=\"800\" height=\"800\"/>\n</svg>\n");
    return svg;
}

QString jsonList(const QStringList& items)
{
    // Items are joined as they are, without quoting or escaping, so the caller adds the quotes to
    // strings. An empty list gives [].
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The positions of a game as the script reads them. Only digits, letters and "." go in, so no
// text of the game can end the script element.
QString gameData(const PublishedGame& game)
{
    QStringList boards;
    QString sides;
    // Boards and sides grow together: character i of sides is the side to move in board i, and i
    // is the entry number, with 0 for the start position.
    for (const Position& position : game.positions) {
        boards << QLatin1Char('"') + webBoardText(position) + QLatin1Char('"');
        sides += position.side == SideWhite ? QLatin1Char('w') : QLatin1Char('b');
    }
    QStringList next;
    for (int n : game.next) next << QString::number(n);
    QStringList labels;
    for (int n = 1; n <= 32; ++n) {
        // Hidden notation gives 32 empty labels, not a shorter list, so element n - 1 belongs to
        // square n either way.
        const QString label =
            game.look.showNotation ? text(NotationText(indexFromStandard(n), game.look.notation)) : QString();
        labels << QLatin1Char('"') + label + QLatin1Char('"');
    }
    // The last arg call takes all its strings at once and fills %3 to %7 in one pass, so inserted
    // text is not searched for markers again.
    return QStringLiteral(
               "{\"number\":%1,\"current\":%2,\"rotated\":%3,\"boards\":%4,\"sides\":\"%5\",\"next\":%6,"
               "\"labels\":%7}")
        .arg(game.gameNumber)
        .arg(game.current)
        .arg(game.look.rotated ? QStringLiteral("true") : QStringLiteral("false"), jsonList(boards), sides,
             jsonList(next), jsonList(labels));
}

// The moves as HTML: each move a link to its entry, comments after their move, variations in
// brackets, the result after the last move.
QString movesHtml(const PublishedGame& game)
{
    const std::vector<ExportMove>& moves = game.game.moves;
    QString html = QStringLiteral("<p class=\"moves\">");
    // The tokens give the order and the brackets; token.move is the index from 0 of the move they
    // refer to.
    for (const MoveToken& token : moveTokens(game.game, true)) {
        const ExportMove& move = moves[token.move];
        switch (token.kind) {
        case MoveToken::Kind::OpenVariation:
            html += QStringLiteral("<span class=\"variation\">(");
            break;
        case MoveToken::Kind::CloseVariation:
            // Each move, comment and closed variation ends with a space. Dropping it sets the
            // bracket directly after the last text: "(11-15 )" becomes "(11-15)".
            if (html.endsWith(QLatin1Char(' '))) html.chop(1);
            html += QStringLiteral(")</span> ");
            break;
        case MoveToken::Kind::Move: {
            // Entry 0 is the start position, so the move at index 0 is entry 1. The link and
            // data-entry both carry this number, since arg replaces both places of %2.
            const int entry = static_cast<int>(token.move) + 1;
            html += QStringLiteral("<a class=\"move%1\" href=\"#move=%2\" data-entry=\"%2\">")
                        .arg(move.level <= 1 ? QStringLiteral(" main") : QString())
                        .arg(entry);
            // Not every move carries a number. Where there is one, the non-breaking space keeps it
            // on the same line as its move.
            if (!token.number.empty())
                html += QStringLiteral("<span class=\"number\">%1</span>&nbsp;").arg(escaped(token.number));
            html += escaped(move.text) + QStringLiteral("</a>");
            if (!move.marker.empty())
                html += QStringLiteral("<span class=\"marker\">%1</span>").arg(escaped(move.marker));
            html += QLatin1Char(' ');
            // A comment takes its direction from its own text and is set apart from the moves
            // around it: one in a right-to-left script would otherwise turn round the move
            // numbers and moves after it, which hold no letters of their own.
            if (!move.comment.empty())
                html += QStringLiteral("<span class=\"comment\" dir=\"auto\">%1</span> ")
                            .arg(escaped(move.comment));
            break;
        }
        }
    }
    // A game without moves shows no result here; a result that is not blank still appears in its
    // information table.
    if (!moves.empty() && !trimBlanks(game.game.result).empty())
        html += QStringLiteral("<span class=\"result\">%1</span>").arg(escaped(game.game.result));
    html += QStringLiteral("</p>\n");
    return html;
}

} // namespace

// Gives one character per playable square, with square n at index n - 1: a lone white king on
// square 3 becomes "..W" followed by 29 dots. Capitals are kings. The length is 32 for every
// position, so a character's place alone identifies its square.
QString webBoardText(const Position& position)
{
    QString board;
    board.reserve(32);
    for (int n = 1; n <= 32; ++n) {
        switch (position.at(n)) {
        case piece::BlackMan:
            board += QLatin1Char('b');
            break;
        case piece::BlackKing:
            board += QLatin1Char('B');
            break;
        case piece::WhiteMan:
            board += QLatin1Char('w');
            break;
        case piece::WhiteKing:
            board += QLatin1Char('W');
            break;
        default:
            board += QLatin1Char('.');
            break;
        }
    }
    return board;
}

WebPageWriter::WebPageWriter(QIODevice& out, const QString& title) : m_out(out)
{
    QStringList squares;
    // Element n - 1 is the board index of square n, the same index from which boardSvg computes x
    // and y. It ties the characters of webBoardText to places on the board and, being the same for
    // each game, is written once.
    for (int n = 1; n <= 32; ++n) squares << QString::number(indexFromStandard(n));
    write(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                         "<meta name=\"generator\" content=\"Crownbook 2\">\n<title>%1</title>\n<style>\n")
              .arg(escaped(title)));
    // The style goes out as raw bytes between two templates, not through arg, so a percent sign in
    // it cannot be taken for a marker.
    write(resource("replay.css"));
    write(QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>%1</h1>\n"
                         "<label id=\"chooser-label\" hidden>Game <select id=\"chooser\"></select></label>\n"
                         "</header>\n<main>\n<div id=\"board-pane\">\n")
              .arg(escaped(title)));
    write(boardSvg());
    // The games element opened here stays open for the sections of addGame and is closed by
    // finish. Buttons and status line carry ids because the page has just one set of them for all
    // its games.
    write(QStringLiteral(
              "<div class=\"controls\">"
              "<button type=\"button\" id=\"first\" title=\"Start (Home)\" aria-label=\"Start\">"
              "<svg viewBox=\"0 0 24 24\"><path d=\"M5 4h3v16H5zM20 4v16L9 12z\"/></svg></button>"
              "<button type=\"button\" id=\"previous\" title=\"Previous move (Left)\" aria-label=\"Previous "
              "move\">"
              "<svg viewBox=\"0 0 24 24\"><path d=\"M18 4v16L6 12z\"/></svg></button>"
              "<button type=\"button\" id=\"next\" title=\"Next move (Right)\" aria-label=\"Next move\">"
              "<svg viewBox=\"0 0 24 24\"><path d=\"M6 4v16l12-8z\"/></svg></button>"
              "<button type=\"button\" id=\"last\" title=\"Last move (End)\" aria-label=\"Last move\">"
              "<svg viewBox=\"0 0 24 24\"><path d=\"M16 4h3v16h-3zM4 4v16l11-8z\"/></svg></button>"
              "<button type=\"button\" id=\"flip\" title=\"Turn the board round\" aria-label=\"Turn the "
              "board round\">"
              "<svg viewBox=\"0 0 24 24\"><path d=\"M12 5V2L7 6l5 4V7a5 5 0 1 1-5 5H5a7 7 0 1 0 "
              "7-7z\"/></svg></button>"
              "</div>\n<p id=\"status\" aria-live=\"polite\"></p>\n</div>\n<div id=\"games\">\n"
              "<script type=\"application/json\" id=\"squares-data\">%1</script>\n")
              .arg(jsonList(squares)));
}

void WebPageWriter::addGame(const PublishedGame& game)
{
    // The id counts sections from 1 in the order added and does not use the game number, so a game
    // listed twice or never saved still gets an id of its own. The title is filled in last,
    // because a later arg would replace a marker such as "%2" occurring in a player's name.
    QString html = QStringLiteral("<section class=\"game\" id=\"game-%1\">\n<h2>%2</h2>\n")
                       .arg(m_games + 1)
                       .arg(escaped(game.title));
    if (!game.information.empty()) {
        html += QStringLiteral("<table class=\"information\">\n");
        for (const auto& [label, value] : game.information)
            html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(label), escaped(value));
        html += QStringLiteral("</table>\n");
    }
    if (game.game.start)
        html += QStringLiteral("<p class=\"setup\">The game starts from a set-up position.</p>\n");
    html += movesHtml(game);
    // The JSON is inserted unescaped: HTML does not decode entities inside a script element, so
    // escaped quotes would break it. This relies on gameData putting no free text into it.
    html += QStringLiteral("<script type=\"application/json\" class=\"game-data\">%1</script>\n</section>\n")
                .arg(gameData(game));
    write(html);
    ++m_games;
}

// Call it once, after the last game. The result covers every write since the constructor, not just
// those made here, so callers need no check after each addGame.
bool WebPageWriter::finish()
{
    write(QStringLiteral("</div>\n</main>\n<script>\n"));
    write(resource("replay.js"));
    write(QStringLiteral("</script>\n</body>\n</html>\n"));
    return m_ok;
}

void WebPageWriter::write(const QString& text)
{
    write(text.toUtf8());
}

void WebPageWriter::write(const QByteArray& bytes)
{
    // A short write counts as failed. From the first failure on nothing more is sent, so the
    // output may be cut off but has no gap in the middle followed by later content.
    if (m_ok && m_out.write(bytes) != bytes.size()) m_ok = false;
}

} // namespace cb
