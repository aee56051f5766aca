// The result windows of From this position and To this position: what they show, what they
// hand back, where they stand, and the game window's commands that open them.
#include "frmfromthisposition.h"
#include "frmtothisposition.h"

#include "frmgame.h"
#include "fromtotestsupport.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

using namespace cb;

namespace {

// The whole program with five stored games between the same two players, Smith moving first. They
// share their first two moves and are numbered 1 to 5 in the order of saving.
struct Library : test::TestProgram {
    Library()
    {
        smith = games.player(QStringLiteral("Smith"), QStringLiteral("John"));
        jones = games.player(QStringLiteral("Jones"), QStringLiteral("Ann"));
        // The position after 10-14 24-20: three games go on with 11-15, one with 9-13, one
        // ends there.
        for (const char* tail : {" 11-15 28-24", " 9-13", " 11-15", "", " 11-15 22-18"})
            ids.push_back(games.save(std::string("10-14 24-20") + tail, smith, jones));
    }

    // Hands the position after script to a result window as the game window does.
    void handOver(const std::string& script)
    {
        // The moves are played in a document of their own with its own prompter and flags, so
        // nothing shows up in the program's prompter or windows.
        test::ScriptedPrompter quiet;
        SessionFlags flags;
        GameDocument doc(quiet, flags);
        QVERIFY(test::play(doc, script));
        const std::optional<PositionRow> row = lookUpPosition(library.db(), doc.codes().position);
        QVERIFY(row && row->found);
        // The first entry carries the games that hold the position, the second the side to move. A
        // result window takes them when it is created and sets the first to -1, so this has to be
        // called again before each window.
        buffer[0] = row->games;
        buffer[1] = doc.sideToMove();
    }

    // Declared after the base class is complete and before the ids, so the library is already open
    // when this is built and the constructor body can save through it.
    test::StoredGames games{library.db()};
    int smith = 0;
    int jones = 0;
    std::vector<std::int64_t> ids;
};

using test::doubleClickRow;
using test::lines;

} // namespace

class FromToWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheLinesAndTheSummary();
    void doubleClickHandsBackTheGameAndEntry();
    void doneHandsBackNoGame();
    void finishedGamesAloneShowNoSummary();
    void standsAtTheMoveTextKeptOnScreen();
    void commandsTellWhenNoGameHoldsThePosition();
    void commandsUseStandardNumbersInEveryNotation();
};

void FromToWindowTest::showsTheLinesAndTheSummary()
{
    Library p;
    p.handOver("10-14 24-20");
    frmFromThisPosition from(p.context, nullptr);
    QCOMPARE(from.windowTitle(), QStringLiteral("From this position..."));
    QCOMPARE(from.findChild<QLabel*>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("(Double click to open a particular game)"));
    // The moves do not stand in text order, which would put 11-15 before 9-13. Within one move the
    // games follow their numbers, and the game that ended in this position comes last.
    QCOMPARE(lines(from.lstGames()), (QStringList{
                                         "Smith,John played 9-13 against Jones,Ann (Game #2)",
                                         "Smith,John played 11-15 against Jones,Ann (Game #1)",
                                         "Smith,John played 11-15 against Jones,Ann (Game #3)",
                                         "Smith,John played 11-15 against Jones,Ann (Game #5)",
                                         "Smith,John had finished play against Jones,Ann (Game #4)",
                                     }));
    // The window is never shown in this test, so isVisible would be false in any case; isVisibleTo
    // tells whether the label would appear with it.
    QVERIFY(from.lblSummary().isVisibleTo(&from));
    // The most frequent move comes first. The counts add up to 4 of the 5 games, as the finished
    // one has no next move.
    QCOMPARE(from.lblSummary().text(), QStringLiteral("Summary: 11-15 x 3   9-13 x 1   "));
    QVERIFY(from.cmdDone().isDefault());
    QCOMPARE(from.cmdDone().text(), QStringLiteral("Done"));
    // No game has been chosen yet, and -1 says so from the start; a window closed without a choice
    // leaves it that way.
    QCOMPARE(p.buffer[0].toInt(), -1);

    p.handOver("10-14 24-20");
    frmToThisPosition to(p.context, nullptr);
    QCOMPARE(to.windowTitle(), QStringLiteral("To this position..."));
    QCOMPARE(to.lstGames().count(), 5);
    // This window shows the move that led to the position, so the player is now Jones with 24-20,
    // and all five games share it.
    QCOMPARE(to.lstGames().item(0)->text(),
             QStringLiteral("Jones,Ann played 24-20 against Smith,John (Game #1)"));
    QCOMPARE(to.lblSummary().text(), QStringLiteral("Summary: 24-20 x 5   "));
}

void FromToWindowTest::doubleClickHandsBackTheGameAndEntry()
{
    Library p;
    p.handOver("10-14 24-20");
    frmFromThisPosition from(p.context, nullptr);
    from.show();
    QVERIFY(QTest::qWaitForWindowExposed(&from));
    doubleClickRow(from.lstGames(), 2);
    QCOMPARE(from.result(), int(QDialog::Accepted));
    QVERIFY(!from.isVisible());
    // Rows count from 0. The list starts with games 2, 1 and 3, so row 2 is game 3, whose id is at
    // index 2 of the saved ids.
    QCOMPARE(p.buffer[0].toLongLong(), p.ids[2]);
    // The entry comes back as the character with code 2, not as the digit: the position stands
    // after the two moves 10-14 24-20.
    QCOMPARE(p.buffer[1].toString(), QString(QChar(2)));
}

void FromToWindowTest::doneHandsBackNoGame()
{
    Library p;
    p.handOver("10-14 24-20");
    frmToThisPosition to(p.context, nullptr);
    to.show();
    QVERIFY(QTest::qWaitForWindowExposed(&to));
    QTest::mouseClick(&to.cmdDone(), Qt::LeftButton);
    QCOMPARE(to.result(), int(QDialog::Rejected));
    QCOMPARE(p.buffer[0].toInt(), -1);
}

void FromToWindowTest::finishedGamesAloneShowNoSummary()
{
    Library p;
    // This becomes game 6, the only one with this position, and it ends right there, so there is
    // no next move to sum up.
    p.games.save("9-14 22-18", p.smith, p.jones);
    p.handOver("9-14 22-18");
    frmFromThisPosition from(p.context, nullptr);
    QCOMPARE(lines(from.lstGames()), QStringList{"Smith,John had finished play against Jones,Ann (Game #6)"});
    QVERIFY(!from.lblSummary().isVisibleTo(&from));
}

void FromToWindowTest::standsAtTheMoveTextKeptOnScreen()
{
    Library p;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.resize(50, 50);
    anchor.move(screen.topLeft() + QPoint(30, 20));
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    const QPoint corner = anchor.mapToGlobal(QPoint(0, 0));

    p.handOver("10-14 24-20");
    frmFromThisPosition atCorner(p.context, &anchor);
    QCOMPARE(atCorner.pos(), corner);

    // Near the far corner of the screen the window is pulled left and up until it is whole.
    anchor.move(screen.right() - 60, screen.bottom() - 60);
    // The window system may carry out the move later, so the test waits until the anchor has
    // really left its old place.
    QTRY_VERIFY(anchor.mapToGlobal(QPoint(0, 0)) != corner);
    p.handOver("10-14 24-20");
    frmToThisPosition pulled(p.context, &anchor);
    // Whole with its frame, which the window system adds once it is shown.
    pulled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pulled));
    // Both edges must meet exactly. On a screen 1920 wide starting at 0, right() is 1919 and the
    // anchor stands at 1859, too close to the edge for the window to fit without being pulled
    // left.
    QCOMPARE(pulled.frameGeometry().right(), screen.right());
    QCOMPARE(pulled.frameGeometry().bottom(), screen.bottom());
}

void FromToWindowTest::commandsTellWhenNoGameHoldsThePosition()
{
    Library p;
    frmGame* game = qobject_cast<frmGame*>(p.window->openChild(ChildKind::Game));
    QVERIFY(game);
    // The standard start is never indexed; 9-14 22-17 is in no stored game.
    for (const char* moves : {"", "9-14 22-17"}) {
        // The empty script plays nothing, so the first round asks about the start position and the
        // second plays its moves from there.
        if (*moves) QVERIFY(test::play(game->document(), moves));
        for (int code : {frmGame::FromThisPosition, frmGame::ToThisPosition}) {
            p.prompter.clear();
            QVERIFY(p.choose(MenuKind::Game, code));
            QCOMPARE(p.prompter.shown.size(), std::size_t(1));
            QCOMPARE(p.prompter.last().title, std::string("Information"));
            QCOMPARE(p.prompter.last().text, std::string("This position does not occur in any other games."));
        }
    }
    // Neither command opened a game window; only the one from the beginning is there.
    QCOMPARE(p.window->childWindows().size(), 1);
}

void FromToWindowTest::commandsUseStandardNumbersInEveryNotation()
{
    Library p;
    frmGame* game = qobject_cast<frmGame*>(p.window->openChild(ChildKind::Game));
    QVERIFY(game && test::play(game->document(), "10-14 24-20"));
    // A small game window, so that the result window fits the screen where it is put.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(game->parentWidget())) frame->resize(340, 260);
    // This command switches the game to algebraic notation, as the next line confirms. The result
    // window must still show standard numbers.
    QVERIFY(p.choose(MenuKind::Game, 201));
    QCOMPARE(game->document().notationMode(), NotationMode::Algebraic);
    QStringList shown;
    QString summary;
    // The hook takes the place of showing the dialog, so the command returns without waiting for a
    // user. The texts are copied out because the dialog belongs to the command.
    setModalShow([&](QDialog& dialog) {
        auto* result = qobject_cast<frmFromToPosition*>(&dialog);
        QVERIFY(result);
        shown = lines(result->lstGames());
        summary = result->lblSummary().text();
        // The window stands at the game window's move text.
        QCOMPARE(result->pos(), game->moveTextBox().mapToGlobal(QPoint(0, 0)));
    });
    QVERIFY(p.choose(MenuKind::Game, frmGame::FromThisPosition));
    setModalShow({});
    // value(0) gives an empty string if the hook never filled the list, so the comparison fails
    // cleanly instead of reading past the end.
    QCOMPARE(shown.value(0), QStringLiteral("Smith,John played 9-13 against Jones,Ann (Game #2)"));
    QCOMPARE(summary, QStringLiteral("Summary: 11-15 x 3   9-13 x 1   "));
    // Done: no new window.
    QCOMPARE(p.window->childWindows().size(), 1);
}

QTEST_MAIN(FromToWindowTest)
#include "frmfromtoposition_test.moc"
