// From and to this position through the real main window: a game opened from the games list,
// stepped to a position, the result windows opened from the Game menu, and a game opened from
// their lists at the position where it stands.
#include "frmfromtoposition.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "fromtotestsupport.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QtTest>

using namespace cb;

namespace {

// The session reads the games as lines, the other view of a games list.
struct Program : test::TestProgram {
    Program() : TestProgram("[Settings]\nGamesListView=List\n", {1000, 760}) {}
    ~Program() { setModalShow({}); }
};

QString highlighted(frmGame& game)
{
    return game.moveTextBox().textCursor().selectedText();
}

// Double clicks line `row` of the result window that the next menu command opens, after
// recording what it shows.
void openLineOfResult(int row, QStringList& shown, QString& summary, QString& title)
{
    test::whenModal([row, &shown, &summary, &title](QWidget* dialog) {
        auto* result = qobject_cast<frmFromToPosition*>(dialog);
        QVERIFY(result);
        title = result->windowTitle();
        shown = test::lines(result->lstGames());
        summary = result->lblSummary().text();
        QVERIFY(row < result->lstGames().count());
        test::doubleClickRow(result->lstGames(), row);
    });
}

} // namespace

class FromToSessionTest : public QObject {
    Q_OBJECT

private slots:
    void gameFromTheListOpensAtThePosition();
};

void FromToSessionTest::gameFromTheListOpensAtThePosition()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    test::StoredGames games(p.library.db());
    const int smith = games.player(QStringLiteral("Smith"), QStringLiteral("John"));
    const int jones = games.player(QStringLiteral("Jones"), QStringLiteral("Ann"));
    // The position after 11-15 23-19 9-14, reached at entry 3 in game 1, by another order of
    // moves in game 2, and at entry 4 inside a variation of game 3.
    QCOMPARE(games.save("11-15 23-19 9-14 22-17 5-9", smith, jones), 1);
    QCOMPARE(games.save("9-14 23-19 11-15 22-18", jones, smith), 2);
    QCOMPARE(games.save("11-15 ( 9-14 23-19 11-15 27-23 ) 22-18 15x22 25x18", smith, smith), 3);

    // File > Games List, a double click on game 1, and Next three times.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QListView* view = list->gamesView();
    const QRect first = view->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first.center());
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 1);
    for (int i = 0; i < 3; ++i) QVERIFY(p.choose(MenuKind::Game, 123));
    QCOMPARE(highlighted(*game), QStringLiteral("9-14"));
    const Codes here = game->document().codes().position;

    // Game > Find > From this position...: a line per game, by the move; game 3's is its own
    // line's next move inside the variation. A double click on game 3 opens it at entry 4.
    QStringList shown;
    QString summary;
    QString title;
    openLineOfResult(2, shown, summary, title);
    QVERIFY(p.choose(MenuKind::Game, frmGame::FromThisPosition));
    QCOMPARE(title, QStringLiteral("From this position..."));
    QCOMPARE(shown, (QStringList{
                        "Jones,Ann played 22-17 against Smith,John (Game #1)",
                        "Smith,John played 22-18 against Jones,Ann (Game #2)",
                        "Smith,John played 27-23 against Smith,John (Game #3)",
                    }));
    QCOMPARE(summary, QStringLiteral("Summary: 22-17 x 1   22-18 x 1   27-23 x 1   "));
    frmGame* opened = p.active<frmGame>();
    QVERIFY(opened && opened != game);
    QCOMPARE(opened->document().gameNumber(), 3);
    QCOMPARE(opened->document().currentEntry(), 4);
    QCOMPARE(highlighted(*opened), QStringLiteral("11-15"));
    QVERIFY(opened->document().codes().position == here);
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));

    // From there, Game > Find > To this position...: game 2 reached it by 11-15 as well; a
    // double click on it opens game 2 at entry 3.
    openLineOfResult(1, shown, summary, title);
    QVERIFY(p.choose(MenuKind::Game, frmGame::ToThisPosition));
    QCOMPARE(title, QStringLiteral("To this position..."));
    QCOMPARE(shown, (QStringList{
                        "Smith,John played 9-14 against Jones,Ann (Game #1)",
                        "Jones,Ann played 11-15 against Smith,John (Game #2)",
                        "Smith,John played 11-15 against Smith,John (Game #3)",
                    }));
    QCOMPARE(summary, QStringLiteral("Summary: 11-15 x 2   9-14 x 1   "));
    frmGame* second = p.active<frmGame>();
    QVERIFY(second && second != opened && second != game);
    QCOMPARE(second->document().gameNumber(), 2);
    QCOMPARE(second->document().currentEntry(), 3);
    QVERIFY(second->document().codes().position == here);
    QCOMPARE(p.window->childWindows().size(), 4);
}

QTEST_MAIN(FromToSessionTest)
#include "fromtosession_test.moc"
