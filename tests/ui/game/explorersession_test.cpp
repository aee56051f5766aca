// The opening explorer through the real main window: seven held-out games imported, a new game
// window with Game > Opening Explorer shown (the choice kept for the next window), the tree at
// the start, moves played by clicks on its lines (one of them an alternative, by the variation
// rules), stepping back and forth, the opening's name in the heading and the status line, the
// games of a move opened by a double click, each at the position, a saved game counted at once,
// and a set-up board followed.
//
// The games and their counts, worked out by hand:
//   G1 11-15 23-19 8-11 22-17 4-8             1-0      the Old Fourteenth
//   G2 11-15 22-17 8-11 23-19 4-8 17-13       1/2-1/2  the same position by another order
//   G3 11-15 23-19 9-14 (8-11 22-17) 22-17    0-1      the variation does not count
//   G4 9-14 22-18                             *
//   G5 11-15                                  1-0
//   G6 from 11-15 23-19: 8-11 22-17           1/2-1/2  a set-up start
//   G7 from the start board, White to move: 22-18 11-15  0-1
#include "frmgame.h"
#include "frmgameslist.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "movetextbox.h"
#include "database.h"
#include "openingexplorer.h"
#include "templibrary.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTreeWidget>
#include <QtTest>

using namespace cb;

namespace {

const char* const HeldOutGames =
    "[Event \"G1\"]\n[Result \"1-0\"]\n1. 11-15 23-19 2. 8-11 22-17 3. 4-8 1-0\n\n"
    "[Event \"G2\"]\n[Result \"1/2-1/2\"]\n1. 11-15 22-17 2. 8-11 23-19 3. 4-8 17-13 1/2-1/2\n\n"
    "[Event \"G3\"]\n[Result \"0-1\"]\n1. 11-15 23-19 2. 9-14 (2. 8-11 22-17) 2... 22-17 0-1\n\n"
    "[Event \"G4\"]\n[Result \"*\"]\n1. 9-14 22-18 *\n\n"
    "[Event \"G5\"]\n[Result \"1-0\"]\n1. 11-15 1-0\n\n"
    "[Event \"G6\"]\n[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n"
    "[FEN \"B:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15\"]\n1. 8-11 22-17 1/2-1/2\n\n"
    "[Event \"G7\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n[FEN \"W:W21-32:B1-12\"]\n1... 22-18 2. 11-15 0-1\n";

// The explorer's lines as "MOVE GAMES BLACK DRAWS WHITE SCORE".
QStringList lines(const OpeningExplorer& explorer)
{
    QStringList out;
    QTreeWidget* list = explorer.list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// Waits until the explorer shows the tree of the board's position.
bool settled(const OpeningExplorer& explorer)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!explorer.isPending() &&
            !explorer.heading()->text().startsWith(QLatin1String(OpeningExplorer::ReadingText)))
            return true;
    }
    return false;
}

QTreeWidgetItem* lineOf(const OpeningExplorer& explorer, const QString& move)
{
    const QList<QTreeWidgetItem*> found = explorer.list()->findItems(move, Qt::MatchExactly, OpeningExplorer::MoveColumn);
    return found.isEmpty() ? nullptr : found.first();
}

// A click on the line of the move, as the user makes it; the move is played once the time of a
// double click has passed.
bool clickLine(frmGame& game, const QString& move)
{
    OpeningExplorer& explorer = game.openingExplorer();
    QTreeWidgetItem* item = lineOf(explorer, move);
    if (!item) return false;
    const int moves = game.document().moveCount();
    const int current = game.document().currentEntry();
    QTest::mouseClick(explorer.list()->viewport(), Qt::LeftButton, {}, explorer.list()->visualItemRect(item).center());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && game.document().moveCount() == moves && game.document().currentEntry() == current)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return settled(explorer);
}

bool doubleClickLine(const OpeningExplorer& explorer, const QString& move)
{
    QTreeWidgetItem* item = lineOf(explorer, move);
    if (!item) return false;
    const QPoint at = explorer.list()->visualItemRect(item).center();
    QTest::mouseClick(explorer.list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(explorer.list()->viewport(), Qt::LeftButton, {}, at);
    return true;
}

} // namespace

class ExplorerSessionTest : public QObject {
    Q_OBJECT

private slots:
    void exploreTheHeldOutGames();
    void theExplorerFollowsASetUpBoardAndIsRemembered();
    void aReadOfALibraryClosedMeanwhileGivesWayToTheNext();

private:
    static void import(test::TestProgram& p);
};

void ExplorerSessionTest::import(test::TestProgram& p)
{
    const QString pdn = p.library.file(QStringLiteral("held-out.pdn"));
    QFile file(pdn);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(HeldOutGames);
    file.close();
    p.filePicker.answers.push_back(pdn.toStdString());
    QVERIFY(p.choose(MenuKind::Import, 1));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"7 games imported."});
    p.prompter.clear();
}

void ExplorerSessionTest::exploreTheHeldOutGames()
{
    test::TestProgram p("[Settings]\n", {1100, 800});
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    import(p);

    // A new game, and Game > Opening Explorer: the item is ticked and the choice kept.
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QVERIFY(!game->openingExplorer().isVisible());
    QAction* item = p.window->menus().action({MenuKind::Game, frmGame::ToggleOpeningExplorer});
    QVERIFY(item && !item->isChecked());
    QVERIFY(p.choose(MenuKind::Game, frmGame::ToggleOpeningExplorer));
    QVERIFY(item->isCheckable() && item->isChecked());
    QCOMPARE(p.settings.ReadSetting("Settings", "OpeningExplorer", QString()), QStringLiteral("Shown"));
    OpeningExplorer& explorer = game->openingExplorer();
    QVERIFY(explorer.isVisible());
    // Beside the move text, which keeps the rest of its place.
    QVERIFY(!explorer.geometry().intersects(game->moveTextBox().geometry()));
    QVERIFY(game->rect().contains(explorer.geometry()));

    // The start: G1-G5 start there.
    QVERIFY(settled(explorer));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("5 games reach this position."));
    QCOMPARE(lines(explorer), (QStringList{"11-15 4 2 1 1 62.5%", "9-14 1 0 0 0 "}));

    // A click on 11-15 plays it; White to move, G5 ends here.
    QVERIFY(clickLine(*game, QStringLiteral("11-15")));
    QCOMPARE(game->document().moveCount(), 1);
    QCOMPARE(explorer.heading()->text(), QStringLiteral("4 games reach this position."));
    QCOMPARE(lines(explorer), (QStringList{"23-19 2 1 0 1 50.0%", "22-17 1 0 1 0 50.0%"}));
    // On to the position of four moves: G6 (set up after 23-19) ends there, G3's variation
    // does not count.
    QVERIFY(clickLine(*game, QStringLiteral("23-19")));
    QCOMPARE(lines(explorer), (QStringList{"8-11 2 1 1 0 75.0%", "9-14 1 0 0 1 0.0%"}));
    QVERIFY(clickLine(*game, QStringLiteral("8-11")));
    QVERIFY(clickLine(*game, QStringLiteral("22-17")));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("3 games reach this position."));
    QCOMPARE(lines(explorer), (QStringList{"4-8 2 1 1 0 75.0%"}));
    // The Old Fourteenth: in the heading and the status line.
    QVERIFY(clickLine(*game, QStringLiteral("4-8")));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("Old Fourteenth\n2 games reach this position."));
    QCOMPARE(p.window->statusNoteLabel()->text(), QStringLiteral("Opening: Old Fourteenth"));
    QCOMPARE(lines(explorer), (QStringList{"17-13 1 0 1 0 50.0%"}));
    QCOMPARE(game->document().moveCount(), 5);

    // Stepping: Moves > First, then Next twice.
    QVERIFY(p.choose(MenuKind::Game, 120));
    QVERIFY(settled(explorer));
    QCOMPARE(lines(explorer), (QStringList{"11-15 4 2 1 1 62.5%", "9-14 1 0 0 0 "}));
    QCOMPARE(p.window->statusNoteLabel()->text(), QString());
    QVERIFY(p.choose(MenuKind::Game, 123));
    QVERIFY(p.choose(MenuKind::Game, 123));
    QVERIFY(settled(explorer));
    QCOMPARE(lines(explorer), (QStringList{"8-11 2 1 1 0 75.0%", "9-14 1 0 0 1 0.0%"}));
    // 9-14 where the line goes on with 8-11: a new alternative, as a board click makes one.
    QVERIFY(clickLine(*game, QStringLiteral("9-14")));
    QCOMPARE(game->document().moveCount(), 6);
    QCOMPARE(game->document().currentEntry(), 4);
    QCOMPARE(game->document().moves().level(4), 2);
    QCOMPARE(lines(explorer), (QStringList{"22-17 1 0 0 1 100.0%"}));
    // The Rattlesnake, by transposition.
    QCOMPARE(p.window->statusNoteLabel()->text(), QStringLiteral("Opening: The Rattlesnake"));

    // The games of a move: a double click on 22-17 lists G3, which opens at this position.
    const Position rattlesnake = game->document().position();
    QVERIFY(doubleClickLine(explorer, QStringLiteral("22-17")));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Pre-Filtered Games List - 1 games"));
    QCOMPARE(list->plyList(), QStringLiteral("|3/%1").arg(QChar(3)));
    QCOMPARE(game->document().moveCount(), 6); // the double click played nothing
    frmGame* g3 = test::openListedGame(p, *list, 0);
    QVERIFY(g3 && g3 != game);
    QCOMPARE(g3->document().gameNumber(), 3);
    QCOMPARE(g3->document().currentEntry(), 3);
    QCOMPARE(g3->document().position(), rattlesnake);
    // The new window shows the explorer too, at its own position.
    QVERIFY(g3->openingExplorer().isVisible());
    QVERIFY(settled(g3->openingExplorer()));
    QCOMPARE(lines(g3->openingExplorer()), (QStringList{"22-17 1 0 0 1 100.0%"}));

    // At the start, the games of 11-15 each open at the start.
    p.window->activateChild(*game);
    QVERIFY(p.choose(MenuKind::Game, 120));
    QVERIFY(settled(explorer));
    QVERIFY(doubleClickLine(explorer, QStringLiteral("11-15")));
    list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Pre-Filtered Games List - 4 games"));
    frmGame* first = test::openListedGame(p, *list, 3);
    QVERIFY(first);
    QCOMPARE(first->document().gameNumber(), 5);
    QCOMPARE(first->document().currentEntry(), 0);

    // Saving the game counts its main line at once: 11-15 23-19 8-11 22-17 4-8.
    p.window->activateChild(*game);
    GameInformation info = game->document().information();
    info.result = "0-1";
    game->document().applyInformation(info);
    // The information dialog that a first save opens is cancelled: the information stays.
    test::whenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(p.choose(MenuKind::Game, frmGame::Save));
    QCOMPARE(game->document().gameNumber(), 8);
    QVERIFY(settled(explorer));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("6 games reach this position."));
    QCOMPARE(lines(explorer), (QStringList{"11-15 5 2 1 2 50.0%", "9-14 1 0 0 0 "}));
    // The other window at the start sees it too, within a second or two.
    QTRY_COMPARE_WITH_TIMEOUT(first->openingExplorer().heading()->text(),
                              QStringLiteral("6 games reach this position."), 5000);
}

void ExplorerSessionTest::theExplorerFollowsASetUpBoardAndIsRemembered()
{
    // The choice kept from an earlier run: new windows open with the explorer.
    test::TestProgram p("[Settings]\nOpeningExplorer=Shown\n", {1100, 800});
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    import(p);
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    OpeningExplorer& explorer = game->openingExplorer();
    QVERIFY(explorer.isVisible());
    QVERIFY(settled(explorer));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("5 games reach this position."));

    // The edited board: the start board with White to move, where G7 begins.
    Position start = Position::standardStart();
    start.side = SideWhite;
    QVERIFY(!game->document().setStartPosition(start));
    QVERIFY(settled(explorer));
    QCOMPARE(explorer.heading()->text(), QStringLiteral("1 games reach this position."));
    QCOMPARE(lines(explorer), (QStringList{"22-18 1 0 0 1 100.0%"}));
    // Enter on a line plays it too.
    explorer.list()->setCurrentItem(explorer.list()->topLevelItem(0));
    QTest::keyClick(explorer.list(), Qt::Key_Return);
    QVERIFY(settled(explorer));
    QCOMPARE(game->document().moveCount(), 1);
    QCOMPARE(lines(explorer), (QStringList{"11-15 1 0 0 1 0.0%"}));

    // Hidden again: the item is no longer ticked, and the next window opens without it.
    QVERIFY(p.choose(MenuKind::Game, frmGame::ToggleOpeningExplorer));
    QVERIFY(!explorer.isVisible());
    QVERIFY(!p.window->menus().action({MenuKind::Game, frmGame::ToggleOpeningExplorer})->isChecked());
    QCOMPARE(p.settings.ReadSetting("Settings", "OpeningExplorer", QString()), QStringLiteral("Hidden"));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* next = p.active<frmGame>();
    QVERIFY(next && next != game);
    QVERIFY(!next->openingExplorer().isVisible());
    QVERIFY(!p.window->menus().action({MenuKind::Game, frmGame::ToggleOpeningExplorer})->isChecked());
}

void ExplorerSessionTest::aReadOfALibraryClosedMeanwhileGivesWayToTheNext()
{
    // The panel of a window on one library begins to read its games; before the read ends, the
    // window goes, the library is closed and another one opened, whose new window shows the
    // panel while the first read is still under way. Its tree follows once that read is over.
    test::TempLibrary library;
    QVERIFY2(library.ok(), qPrintable(library.problem()));
    const std::optional<QString> other = library.makeLibrary(QStringLiteral("other.db"));
    QVERIFY2(other, qPrintable(library.problem()));
    Database db;
    QVERIFY2(db.open(library.path()), qPrintable(db.lastError()));
    auto first = std::make_unique<OpeningExplorer>(db);
    first->setVisible(true);
    first->setPosition(Position::standardStart(), QString());
    first->updateNow();
    QCOMPARE(first->heading()->text(), QString::fromLatin1(OpeningExplorer::ReadingText));
    first.reset();
    db.close();
    QVERIFY2(db.open(*other), qPrintable(db.lastError()));
    OpeningExplorer next(db);
    next.setVisible(true);
    next.setPosition(Position::standardStart(), QString());
    next.updateNow();
    QVERIFY(settled(next));
    QCOMPARE(next.heading()->text(), QStringLiteral("0 games reach this position."));
}

QTEST_MAIN(ExplorerSessionTest)
#include "explorersession_test.moc"
