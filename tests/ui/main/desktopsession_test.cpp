// Sessions through the real main window around what a player meets at the desk: games lists
// that follow every import, save and delete made in the program, and Cancel in the question
// about unsaved changes when the program is left.

#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "squares.h"
#include "testprogram.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace cb;

namespace {

using test::clickSquare;

struct Program : test::TestProgram {
    // The lists show the games as lines, the other view of a games list.
    Program() : TestProgram("[Settings]\r\nGamesListView=List\r\n", {1000, 760}) {}
    ~Program() { setModalShow({}); }

    qint64 games() { return count(QStringLiteral(R"sql(SELECT COUNT(*) FROM "Games")sql")); }
};

QList<qint64> listed(const frmGamesList& list)
{
    QList<qint64> ids;
    for (int row = 0; row < list.model()->rowCount(); ++row) ids << list.model()->gameId(row);
    return ids;
}

qint64 selectedGame(const frmGamesList& list)
{
    const QModelIndexList rows = list.gamesView()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : list.model()->gameId(rows.first().row());
}

// Three games of 1995 and one without a date.
const QByteArray FourGames = "[Date \"1995.05.21\"]\n1. 11-15 23-19 *\n\n[Date \"1995.06.01\"]\n1. 9-14 *\n\n"
                             "[Date \"1995.07.04\"]\n1. 10-14 *\n\n1. 12-16 *\n";

} // namespace

class DesktopSessionTest : public QObject {
    Q_OBJECT

private slots:
    void openListsFollowImportsSavesAndDeletes();
    void cancelInTheSaveQuestionStopsTheExit();
    void undoAndRedoFromTheKeysAndTheGameMenu();
    void aNewGameWindowHasRoomForTheBoardAndItsMoves();
};

void DesktopSessionTest::openListsFollowImportsSavesAndDeletes()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    // Two lists: the whole library in game number order, and 1995 only, newest number first.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* all = p.active<frmGamesList>();
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* of1995 = p.active<frmGamesList>();
    QVERIFY(all && of1995 && all != of1995);
    GamesFilter filter;
    filter.startDate = QStringLiteral("1995");
    filter.finishDate = QStringLiteral("1995");
    of1995->applyFilter(filter);
    of1995->applySort(QStringLiteral("Game # - Descending,"));
    // The lists keep their own sort: the second one's is written to the settings, the first's
    // stays what it was read with.
    QCOMPARE(all->windowTitle(), QStringLiteral("Games List - 0 games"));

    // File > Import Game(s) > PGN: both lists show the new games at once, each its own way.
    QFile file(p.library.file(QStringLiteral("four.pdn")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FourGames);
    file.close();
    p.filePicker.answers.push_back(file.fileName().toStdString());
    QVERIFY(p.choose(MenuKind::Import, 1));
    QCOMPARE(p.prompter.last().text, std::string("4 games imported."));
    QCOMPARE(all->windowTitle(), QStringLiteral("Games List - 4 games"));
    QCOMPARE(listed(*all), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(of1995->windowTitle(), QStringLiteral("Games List - 3 games"));
    QCOMPARE(listed(*of1995), (QList<qint64>{3, 2, 1}));

    // A game selected in each list stays selected while the lists are read again.
    all->gamesView()->setCurrentIndex(all->model()->index(2, 0));
    of1995->gamesView()->setCurrentIndex(of1995->model()->index(1, 0));
    QCOMPARE(selectedGame(*all), 3);
    QCOMPARE(selectedGame(*of1995), 2);

    // A new game entered and saved (Game > Save; the warning about the missing information is
    // answered and its dialog left with Cancel): the whole list shows it, 1995 does not.
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    clickSquare(*game, 11);
    clickSquare(*game, 15);
    QCOMPARE(game->document().moveCount(), 1);
    setModalShow([](QDialog& dialog) { dialog.reject(); });
    QVERIFY(p.choose(MenuKind::Game, 1));
    setModalShow({});
    QCOMPARE(game->windowTitle().left(8), QStringLiteral("Game #5 "));
    QCOMPARE(listed(*all), (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(listed(*of1995), (QList<qint64>{3, 2, 1}));
    QCOMPARE(selectedGame(*all), 3);
    QCOMPARE(selectedGame(*of1995), 2);

    // Delete Game in the whole list: the other list loses the line too and keeps its choice.
    p.window->activateChild(*all);
    p.prompter.clear();
    p.prompter.script({Answer::Yes});
    QVERIFY(p.choose(MenuKind::GamesList, 2));
    QCOMPARE(p.games(), 4);
    QCOMPARE(listed(*all), (QList<qint64>{1, 2, 4, 5}));
    QCOMPARE(of1995->windowTitle(), QStringLiteral("Games List - 2 games"));
    QCOMPARE(listed(*of1995), (QList<qint64>{2, 1}));
    QCOMPARE(selectedGame(*of1995), 2);
    // The filter and sort of each list are still theirs.
    QCOMPARE(of1995->filter(), filter);
    QCOMPARE(of1995->sortSpecification(), QStringLiteral("Game # - Descending,"));
}

void DesktopSessionTest::cancelInTheSaveQuestionStopsTheExit()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QList<frmGame*> games;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(p.choose(MenuKind::File, 0));
        games << p.active<frmGame>();
        clickSquare(*games.last(), 9 + i);
        clickSquare(*games.last(), 13 + i);
        QVERIFY(games.last()->document().isModified());
    }

    // File > Exit: the active game asks first; Cancel ends the exit there, nothing else asked.
    p.prompter.script({Answer::Cancel});
    QVERIFY(p.choose(MenuKind::File, 6));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QCOMPARE(p.prompter.last().buttons, MessageButtons::YesNoCancel);
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.window->childWindows().size(), 3);
    QCOMPARE(p.games(), 0);

    // No to the first, Cancel to the second: the first has gone, the others stay.
    p.prompter.clear();
    p.prompter.script({Answer::No, Answer::Cancel});
    QVERIFY(p.choose(MenuKind::File, 6));
    QCOMPARE(p.prompter.shown.size(), std::size_t{2});
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.window->childWindows().size(), 2);

    // No to each: the program closes without saving.
    p.prompter.clear();
    p.prompter.script({Answer::No, Answer::No});
    QVERIFY(p.choose(MenuKind::File, 6));
    QCOMPARE(p.prompter.shown.size(), std::size_t{2});
    QVERIFY(!p.window->isVisible());
    QCOMPARE(p.games(), 0);
}

void DesktopSessionTest::undoAndRedoFromTheKeysAndTheGameMenu()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QAction* undo = p.window->menus().action({MenuKind::Game, frmGame::Undo});
    QAction* redo = p.window->menus().action({MenuKind::Game, frmGame::Redo});
    QVERIFY(undo && redo);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    clickSquare(*game, 11);
    clickSquare(*game, 15);
    // Saved after one move (the warning about missing information answered, its dialog left).
    setModalShow([](QDialog& dialog) { dialog.reject(); });
    QVERIFY(p.choose(MenuKind::Game, frmGame::Save));
    setModalShow({});
    QVERIFY(!game->document().isModified());
    clickSquare(*game, 23);
    clickSquare(*game, 19);
    clickSquare(*game, 8);
    clickSquare(*game, 11);
    QVERIFY(undo->isEnabled());
    QVERIFY(game->windowTitle().contains(QStringLiteral("(Modified)")));

    // Delete in the move text takes 8-11 away after the question; Ctrl+Z brings it back.
    p.prompter.script({Answer::Yes});
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Delete);
    QCOMPARE(game->document().moveCount(), 2);
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(game->document().moveCount(), 3);
    QCOMPARE(game->moveTextBox().toPlainText(), QStringLiteral(" 11-15 23-19 8-11 "));
    // Two more undos: back at the saved game, whose caption has no "(Modified)".
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(game->document().moveCount(), 1);
    QVERIFY(!game->document().isModified());
    QVERIFY(!game->windowTitle().contains(QStringLiteral("(Modified)")));
    QCOMPARE(game->boardView().drawnCode(indexFromStandard(19)), piece::Empty);
    QCOMPARE(game->boardView().drawnCode(indexFromStandard(23)), piece::WhiteMan);
    QVERIFY(undo->isEnabled()); // the first move can still be taken back
    QVERIFY(redo->isEnabled());

    // Ctrl+Y and Ctrl+Shift+Z redo; Game > Redo the last, after which Redo greys out.
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(game->document().moveCount(), 3);
    QVERIFY(p.choose(MenuKind::Game, frmGame::Redo));
    QCOMPARE(game->document().moveCount(), 2);
    QVERIFY(!redo->isEnabled());
    QVERIFY(game->document().isModified());
}

void DesktopSessionTest::aNewGameWindowHasRoomForTheBoardAndItsMoves()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    // The board takes the height of the main window's area, the move text its width beside it.
    QVERIFY2(8 * game->squareSize() >= p.window->mdiArea()->viewport()->height() * 3 / 4,
             qPrintable(QString::number(game->squareSize())));
    MoveTextBox& moves = game->moveTextBox();
    QVERIFY(moves.width() >= frmGame::NewWindowPaneCharacters * moves.fontMetrics().averageCharWidth());

    // A long information text: every line of it ends between two words.
    GameInformation info;
    info.event = "Northern Counties Championship";
    info.site = "Newcastle upon Tyne";
    info.round = "Final, second game";
    info.date = 1995 * 65536 + 9 * 256 + 30;
    game->document().applyInformation(info);
    QCoreApplication::processEvents();
    int lines = 0;
    for (QTextBlock block = moves.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = block.text();
            const int end = line.textStart() + line.textLength();
            QVERIFY2(text.at(end - 1).isSpace(), qPrintable(text.mid(line.textStart(), line.textLength())));
            ++lines;
        }
    }
    QVERIFY(lines > 0); // the text did need more than one line
}

QTEST_MAIN(DesktopSessionTest)
#include "desktopsession_test.moc"
