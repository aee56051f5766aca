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

// Games 1, 3 and 4 record alternatives before, inside and around the run-up 11-15 23-19 8-11,
// which game 2 plays plainly; all four play it (game 4 after a variation nested in another).
const char* const AnnotatedGames =
    "[Event \"Club\"]\n[Result \"*\"]\n\n1. 11-15 (1. 9-13 22-18) 1... 23-19 2. 8-11 22-17 *\n\n"
    "[Event \"Club\"]\n[Result \"*\"]\n\n1. 11-15 23-19 2. 8-11 22-17 *\n\n"
    "[Event \"Club\"]\n[Result \"*\"]\n\n1. 11-15 23-19 (1... 22-18 15x22 2. 25x18) 2. 8-11 *\n\n"
    "[Event \"Club\"]\n[Result \"*\"]\n\n"
    "1. 11-15 23-19 (1... 22-17 2. 8-11 (2. 9-13 17-14) 2... 17-13) 2. 8-11 *\n";

// The session reads the games as lines, the other view of a games list.
struct Program : test::TestProgram {
    Program() : TestProgram("[Settings]\nGamesListView=List\n") {}

    bool choose(MenuKind kind, int code)
    {
        QAction* action = window->menus().action({kind, code});
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }

    // Imports the text as a PDN file through File > Import > PGN.
    bool import(const char* games, const std::string& done)
    {
        const QString pdn = library.file(QStringLiteral("club.pdn"));
        QFile file(pdn);
        if (!file.open(QIODevice::WriteOnly) || file.write(games) < 0) return false;
        file.close();
        filePicker.answers.push_back(pdn.toStdString());
        prompter.clear();
        return choose(MenuKind::Import, 1) && prompter.texts() == std::vector<std::string>{done};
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
    return test::openListedGame(p, list, row);
}

// The full games list opened from the File menu and the game on line `row` opened from it,
// stepped to its entry `entry` with Moves > First and Next; nullptr when a step fails.
frmGame* openAndStep(Program& p, frmGamesList*& all, int row, int entry)
{
    if (!p.choose(MenuKind::File, 1) || !(all = p.active<frmGamesList>())) return nullptr;
    frmGame* game = openLine(p, *all, row);
    if (!game || !p.choose(MenuKind::Game, 120)) return nullptr;
    for (int i = 0; i < entry; ++i)
        if (!p.choose(MenuKind::Game, 123)) return nullptr;
    return game->document().currentEntry() == entry ? game : nullptr;
}

} // namespace

class SearchSessionTest : public QObject {
    Q_OBJECT

private slots:
    void importOpenStepAndSearchFourWays();
    void runUpOpensEachGameWhereTheRunUpEnds();
};

void SearchSessionTest::importOpenStepAndSearchFourWays()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.import(ClubGames, "4 games imported."));

    // Game 1 from the full list, stepped to its fourth move with Moves > First and Next.
    frmGamesList* all = nullptr;
    frmGame* game = openAndStep(p, all, 0, 4);
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 1);
    const Codes here = game->document().codes().position;

    // Find > Position: the three games that reach the position, each opening there.
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 140));
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    frmGamesList* found = p.active<frmGamesList>();
    QVERIFY(found && found != all);
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 3 games (position search)"));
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
    QCOMPARE(found->windowTitle(),
             QStringLiteral("Pre-Filtered Games List - 2 games (run-up: 11-15 23-19 8-11 22-17)"));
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
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 3 games (mask)"));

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
    QCOMPARE(found->windowTitle(),
             QStringLiteral("Pre-Filtered Games List - 3 games (similar, threshold 2)"));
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

void SearchSessionTest::runUpOpensEachGameWhereTheRunUpEnds()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.import(AnnotatedGames, "4 games imported."));

    // Game 2 at its third move, 8-11.
    frmGamesList* all = nullptr;
    frmGame* game = openAndStep(p, all, 1, 3);
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 2);
    const Codes here = game->document().codes().position;

    // Find > Run-Up lists all four, each opening at the entry where it plays 8-11.
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 141));
    QVERIFY(p.prompter.shown.empty());
    frmGamesList* found = p.active<frmGamesList>();
    QVERIFY(found && found != all);
    QCOMPARE(found->windowTitle(),
             QStringLiteral("Pre-Filtered Games List - 4 games (run-up: 11-15 23-19 8-11)"));
    QCOMPARE(found->plyList(), QStringLiteral("|1/%1|2/%2|3/%3|4/%4").arg(QChar(5), QChar(3), QChar(6), QChar(8)));
    const int entries[] = {5, 3, 6, 8};
    for (int row = 0; row < 4; ++row) {
        p.window->activateChild(*found);
        frmGame* opened = openLine(p, *found, row);
        QVERIFY(opened && opened != game);
        QCOMPARE(opened->document().gameNumber(), row + 1);
        QCOMPARE(opened->document().currentEntry(), entries[row]);
        QCOMPARE(opened->document().codes().position, here);
    }
}

QTEST_MAIN(SearchSessionTest)
#include "searchsession_test.moc"
