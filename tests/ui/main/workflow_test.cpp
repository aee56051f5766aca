// One game through the whole program: File > New Game, moves on the board, Save with the
// information dialog, the games list, opening the stored game again, saving it under a new
// number and the stale-number question of the list. Everything runs through the real main
// window and the real window kinds over a fresh library.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameinformation.h"
#include "frmgameslist.h"
#include "gamedocument.h"
#include "gameslistmodel.h"
#include "modaldialog.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "squares.h"
#include "templibrary.h"
#include "testprogram.h"
#include "windowkinds.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QtTest>

#include <memory>

using namespace cb;

namespace {

using Program = test::TestProgram;

// Plays moves given in standard notation by clicking their squares on the board.
bool play(GameDocument& doc, std::initializer_list<std::pair<int, int>> moves)
{
    for (const auto& [from, to] : moves) {
        doc.clickBoardSquare(indexFromStandard(from));
        if (doc.clickBoardSquare(indexFromStandard(to)) != GameDocument::ClickResult::Moved) return false;
    }
    return true;
}

} // namespace

class WorkflowTest : public QObject {
    Q_OBJECT

private slots:
    void newGameSavedListedAndOpenedAgain();
    void closeAllAsksEachModifiedGame();
};

void WorkflowTest::newGameSavedListedAndOpenedAgain()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));

    // File > New Game opens a game window for a new game.
    p.window->runCommand({MenuKind::File, 0});
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game "));
    QVERIFY(play(game->document(), {{11, 15}, {23, 19}, {8, 11}}));
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified) "));

    // Save: the warning about missing information, then the information dialog, in which the
    // user types an event and a year.
    int dialogs = 0;
    const ModalShow before = setModalShow([&](QDialog& dialog) {
        ++dialogs;
        auto* info = qobject_cast<frmGameInformation*>(&dialog);
        QVERIFY(info);
        info->textBox(frmGameInformation::YearBox)->setText("1995");
        info->confirm();
    });
    p.window->runCommand({MenuKind::Game, 1});
    setModalShow(before);
    QCOMPARE(dialogs, 1);
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.shown[0].title, std::string("Warning!"));
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1 "));
    QCOMPARE(p.count("SELECT COUNT(*) FROM \"Games\""), 1);
    QCOMPARE(p.count("SELECT \"Date\" FROM \"Games\""), 1995 * 65536);
    QCOMPARE(p.count("SELECT COUNT(*) FROM \"Positions\""), 3);

    // File > Games List shows it; a double click opens it in a new game window.
    p.window->runCommand({MenuKind::File, 1});
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
    list->shownView()->setCurrentIndex(list->model()->index(0, 0));
    list->openSelectedGame();
    frmGame* again = p.active<frmGame>();
    QVERIFY(again && again != game);
    QCOMPARE(again->windowTitle(), QStringLiteral("Game #1 "));
    QCOMPARE(again->document().moveCount(), 3);

    // Saving the first window again after a change gives the game a new number; the open list
    // is read again at once and names the new number, with no stale line left to open.
    QVERIFY(play(game->document(), {{22, 17}}));
    p.window->activateChild(*game);
    p.window->runCommand({MenuKind::Game, 1});
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #2 "));
    QCOMPARE(p.count("SELECT COUNT(*) FROM \"Games\""), 1);

    p.prompter.clear();
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
    QCOMPARE(list->model()->gameId(0), 2);
    list->shownView()->setCurrentIndex(list->model()->index(0, 0));
    list->openSelectedGame();
    frmGame* third = p.active<frmGame>();
    QVERIFY(third);
    QCOMPARE(third->windowTitle(), QStringLiteral("Game #2 "));
    QCOMPARE(third->document().moveCount(), 4);
    QVERIFY(p.prompter.shown.empty());

    // Closing everything asks nothing: no window holds unsaved changes.
    p.prompter.clear();
    QVERIFY(p.window->closeAll());
    QVERIFY(p.prompter.shown.empty());
}

void WorkflowTest::closeAllAsksEachModifiedGame()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    for (int i = 0; i < 2; ++i) {
        p.window->runCommand({MenuKind::File, 0});
        QVERIFY(p.active<frmGame>());
        QVERIFY(play(p.active<frmGame>()->document(), {{11, 15}}));
    }
    p.window->runCommand({MenuKind::File, 0}); // a third game, left unchanged

    // Window > Close All: each modified game asks in turn; No closes it without saving.
    p.prompter.script({Answer::No, Answer::No});
    p.window->runCommand({MenuKind::Window, 4});
    QCOMPARE(p.prompter.texts(), (std::vector<std::string>{"Save game changes?", "Save game changes?"}));
    QVERIFY(p.window->childWindows().isEmpty());
    QCOMPARE(p.count("SELECT COUNT(*) FROM \"Games\""), 0);
}

QTEST_MAIN(WorkflowTest)
#include "workflow_test.moc"
