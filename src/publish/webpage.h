#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace cb {

struct Position;
struct PublishedGame;

// A web page of one game or of many, written as one self-contained HTML file: its style and
// script inline, nothing fetched from anywhere, so it opens from a disk, a mail or a web site
// alike. Each game is a section with its information, its moves (each a link that shows its
// position; comments beside them, variations in brackets) and its result, followed by the
// positions the program worked out for it: one board text of 32 characters per entry (by
// standard number, "." empty, "b" and "w" men, "B" and "W" kings), the side to move after each
// entry, the entry the window's Next goes to from each, the entry shown, and the square labels
// of the game's notation. The script only shows those: an SVG board that replays the game with
// buttons and the arrow keys (Left and Up the previous entry, Right and Down the next, Home the
// start, End the last entry, as the game window's move text), a click on a move, and a page
// address ending in "#move=N" (entry N) or "#game=G&move=N" (game number G of a page of
// several), which the page keeps up to date as the user steps. A page of several games has a
// chooser of games above the board.
//
// The games are written as they come, so a page of many games holds one game at a time.
class WebPageWriter {
public:
    // Writes the head of the page with title to out, which must outlive the writer.
    WebPageWriter(QIODevice& out, const QString& title);

    void addGame(const PublishedGame& game);

    // Writes the script and the end of the page. False when anything could not be written.
    bool finish();

private:
    void write(const QString& text);
    void write(const QByteArray& bytes);

    QIODevice& m_out;
    bool m_ok = true;
    int m_games = 0;
};

// The board text of the web page for a position: 32 characters by standard number.
QString webBoardText(const Position& position);

} // namespace cb
