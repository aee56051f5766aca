// Writes screenshots of the game window and the board editor as PNG files, for looking at the
// board pictures, the layout and the move text:
//   cb_gamewindow_screenshots FOLDER
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is no display.

#include "frmeditboard.h"
#include "frmgame.h"
#include "gamewindowsession.h"

#include "gametestsupport.h"
#include "recordbuffer.h"
#include "squares.h"

#include "screenshotfolder.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

// A game of 21 moves a side with a variation, two markers and a comment.
const char* const Game =
    "11-15 23-19 8-11 ( 9-14 22-17 5-9 ) 22-17 4-8 17-13 15-18 24-20 11-15 28-24 8-11 26-23 "
    "9-14 31-26 6-9 13-6 2x9 26-22 1-6 21-17 14x21 23x14 10x26 30x23 21x30 19x1 9-13 20-16 "
    "12x28 23-18 30-25 29x22 5-9 1-5 7-10 5x16 3-7 27-23 13-17 22x13 7-11 16x7";

void setUp(cb::frmGame& window)
{
    cb::GameDocument& doc = window.document();
    cb::test::play(doc, Game);
    doc.positionAtEntry(2);
    doc.Annotate("!", "");
    doc.positionAtEntry(10);
    doc.Annotate("?", "natural, but it leaves the left wing thin");
    doc.ConstructGameRecord();
    doc.positionAtEntry(16);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: cb_gamewindow_screenshots FOLDER\n", stderr);
        return 2;
    }
    const cb::test::ScreenshotFolder folder("cb_gamewindow_screenshots", argv[1]);
    if (!folder.make()) return 1;

    cb::test::GameWindowSession session;
    struct Shot {
        const char* name;
        QSize size;
        bool rotated;
        bool monochrome;
    };
    const Shot shots[] = {
        {"gamewindow-landscape.png", {760, 440}, false, false},
        {"gamewindow-portrait.png", {420, 700}, false, false},
        {"gamewindow-rotated-monochrome.png", {640, 400}, true, true},
        {"gamewindow-small.png", {180, 260}, false, false},
        {"gamewindow-smallest.png", {147, 147}, false, false},
        // Large, with the last move (the one that led to the position shown) framed.
        {"gamewindow-large-lastmove.png", {1100, 820}, false, false},
    };
    bool ok = true;
    for (const Shot& shot : shots) {
        cb::frmGame window(session.context);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        setUp(window);
        if (shot.rotated) {
            window.document().rotate();
            // A piece of the side to move chosen, to show its frame.
            const int square = window.document().sideToMove() == cb::SideWhite ? 24 : 11;
            window.imgBoard_Click(cb::viewToBoard(cb::indexFromStandard(square), true));
        }
        if (shot.monochrome) {
            session.buffer.setMenuSelection(cb::frmGame::ColourMonochrome);
            window.ProcessMenuSelection();
        }
        window.resize(shot.size);
        window.show();
        QApplication::processEvents();
        ok = folder.save(window, shot.name) && ok;
    }

    // The board editor over the game window's position after move 16, as the window hands it over.
    cb::frmGame window(session.context);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    setUp(window);
    session.buffer[0] = QString::fromStdString(cb::boardDigitString(window.document().board()));
    session.buffer[1] = window.document().sideToMove();
    session.buffer[2] = false;
    session.buffer[3] = 0;
    session.buffer[4] = true;
    session.buffer[5] = false;
    cb::frmEditBoard editor(session.context);
    editor.show();
    QApplication::processEvents();
    ok = folder.save(editor, "editboard.png") && ok;
    return ok ? 0 : 1;
}
