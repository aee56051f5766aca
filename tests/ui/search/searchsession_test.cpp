// A whole research session through the real main window: a PDN file imported, a game opened
// from the games list and stepped to a move, each of the four searches from the Find menu,
// and a game opened from each result at the position searched.

#include "frmgame.h"
#include "frmgameslist.h"
#include "gamedocument.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "scriptedprompter.h"
#include "positioncodes.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

using namespace cb;
using test::whenModal;

namespace {

// Games 1 and 3 share their first four moves; game 2 reaches the same position by another
// order; game 4 goes elsewhere.
const char* const ClubGames =
    "[Event \"Club\"]\n[Black \"Able, Ann\"]\n[White \"Baker, Bob\"]\n[Result \"1-0\"]\n\n"
    "1. 11-15 23-19 2. 8-11 22-17 3. 4-8 1-0\n\n"
    "[Event \"Club\"]\n[Black \"Baker, Bob\"]\n[White \"Able, Ann\"]\n[Result \"0-1\"]\n\n"
    "1. 11-15 22-17 2. 8-11 23-19 3. 9-13 0-1\n\n"
    "[Event \"Club\"]\n[Black \"Carter, Cy\"]\n[White \"Able, Ann\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. 11-15 23-19 2. 8-11 22-17 3. 9-13 1/2-1/2\n\n"
    "[Event \"Club\"]\n[Black \"Carter, Cy\"]\n[White \"Baker, Bob\"]\n[Result \"1-0\"]\n\n"
    "1. 9-14 22-18 1-0\n";

struct Program : test::TestProgram {
    bool choose(MenuKind kind, int code)
    {
        QAction* action = window->menus().action({kind, code});
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }
};

QStringList lines(const frmGamesList& list)
{
    QStringList shown;
    for (int row = 0; row < list.model()->rowCount(); ++row) shown << list.model()->index(row, 0).data().toString();
    return shown;
}

// The game on line `row`, opened by a double click as the user does.
frmGame* openLine(Program& p, frmGamesList& list, int row)
{
    QListView* view = list.gamesView();
    const QRect line = view->visualRect(list.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
    return p.active<frmGame>();
}

} // namespace

class SearchSessionTest : public QObject {
    Q_OBJECT

private slots:
    void importOpenStepAndSearchFourWays();
};

void SearchSessionTest::importOpenStepAndSearchFourWays()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    const QString pdn = p.library.file(QStringLiteral("club.pdn"));
    {
        QFile file(pdn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ClubGames);
    }
    p.filePicker.answers.push_back(pdn.toStdString());
    QVERIFY(p.choose(MenuKind::Import, 1));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"4 games imported."});

    // Game 1 from the full list, stepped to its fourth move with Moves > First and Next.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* all = p.active<frmGamesList>();
    QVERIFY(all);
    frmGame* game = openLine(p, *all, 0);
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 1);
    QVERIFY(p.choose(MenuKind::Game, 120));
    for (int i = 0; i < 4; ++i) QVERIFY(p.choose(MenuKind::Game, 123));
    QCOMPARE(game->document().currentEntry(), 4);
    const Codes here = game->document().codes().position;

    // Find > Position: the three games that reach the position, each opening there.
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 140));
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    frmGamesList* found = p.active<frmGamesList>();
    QVERIFY(found && found != all);
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 3 games"));
    QCOMPARE(found->plyList(), QStringLiteral("|1/%1|2/%1|3/%1").arg(QChar(4)));
    frmGame* other = openLine(p, *found, 1);
    QVERIFY(other && other != game);
    QCOMPARE(other->document().gameNumber(), 2);
    QCOMPARE(other->document().currentEntry(), 4);
    QCOMPARE(other->document().codes().position, here);

    // Find > Run-Up from the first window: game 2 came another way.
    p.window->activateChild(*game);
    QVERIFY(p.choose(MenuKind::Game, 141));
    found = p.active<frmGamesList>();
    QVERIFY(found);
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 2 games"));
    QCOMPARE(lines(*found).size(), 2);
    QVERIFY(lines(*found).at(0).startsWith(QStringLiteral("#1 ")));
    QVERIFY(lines(*found).at(1).startsWith(QStringLiteral("#3 ")));
    frmGame* third = openLine(p, *found, 1);
    QVERIFY(third);
    QCOMPARE(third->document().gameNumber(), 3);
    QCOMPARE(third->document().currentEntry(), 4);

    // Find > Mask: every position with at least these pieces on these squares.
    p.window->activateChild(*game);
    QVERIFY(p.choose(MenuKind::Game, 142));
    QVERIFY(p.prompter.shown.empty());
    found = p.active<frmGamesList>();
    QVERIFY(found);
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 3 games"));

    // Find > Similar: a text first, refused; then 2 squares.
    p.window->activateChild(*game);
    whenModal([](QWidget* dialog) {
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtThreshhold"));
        box->setText(QStringLiteral("abc"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        box->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Game, 143));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Threshhold value must be numeric!"});
    found = p.active<frmGamesList>();
    QVERIFY(found);
    QCOMPARE(found->hitList()->size(), 3);
    frmGame* similar = openLine(p, *found, 0);
    QVERIFY(similar);
    const int entry = similar->document().currentEntry();
    QVERIFY(entry > 0);
    QVERIFY(countDifferences(similar->document().codes().position, here) <= 2);
    QCOMPARE(p.settings.ReadSetting("Settings", "Threshhold", "?"), QStringLiteral("2"));

    // From the start position of a new game nothing is found by run-up.
    QVERIFY(p.choose(MenuKind::File, 0));
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 141));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"This run-up does not occur in any other games."});
}

QTEST_MAIN(SearchSessionTest)
#include "searchsession_test.moc"
