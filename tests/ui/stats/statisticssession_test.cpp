// A session through the real main window: a PDN file imported with File > Import Game(s) >
// PGN..., then Help > Statistics... and each of its five windows opened in turn, modally as
// the program opens them, each read once its walk has ended; and the interrupt flag that the
// Statistics window shares with the scan status window of Game > Find > Mask.
#include "bargraph.h"
#include "frmcrownbook.h"
#include "frmstatgames.h"
#include "frmstatistics.h"
#include "frmstatopenings.h"
#include "frmstatplacement.h"
#include "frmstatplayers.h"
#include "frmstatresults.h"
#include "statisticswindow.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using namespace cb;
using test::whenModal;

namespace {

// Four games of 4, 6, 3 and 4 moves with one result of each kind. The first two share three moves,
// the second has a variation, and the last two name no players or event; the figures expected
// below follow from this.
const char* const Pdn =
    "[Event \"County Open\"]\n[Date \"1995.03.12\"]\n[Black \"Smith, John\"]\n[White \"Jones, Ann\"]\n"
    "[Result \"1-0\"]\n\n1. 11-15 23-19 2. 8-11 22-17 1-0\n\n"
    "[Event \"County Open\"]\n[Black \"Jones, Ann\"]\n[White \"Smith, John\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. 11-15 23-19 2. 8-11 22-18 (24-20) 3. 15x22 25x18 1/2-1/2\n\n"
    "[Result \"0-1\"]\n\n1. 9-14 22-18 2. 5-9 0-1\n\n"
    "[Result \"*\"]\n\n1. 11-15 22-18 2. 15x22 25x18 *\n";

QStringList lines(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

} // namespace

class StatisticsSessionTest : public QObject {
    Q_OBJECT

private slots:
    void importedFileThroughEveryStatisticsWindow();
    void interruptFlagIsTheScanStatusWindows();
};

void StatisticsSessionTest::importedFileThroughEveryStatisticsWindow()
{
    test::TestProgram p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    const QString pdn = p.library.file(QStringLiteral("club.pdn"));
    {
        QFile file(pdn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Pdn);
    }
    // The answer is queued before the command is triggered, since the import asks for its file
    // during the trigger.
    p.filePicker.answers.push_back(pdn.toStdString());
    QAction* import = p.window->menus().action({MenuKind::Import, 1});
    QVERIFY(import);
    import->trigger();
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"4 games imported."});
    p.prompter.clear();

    // Each statistics window: waits for the end of its walk, checks what it shows, then OK.
    struct Visit {
        // The button index is used twice: to click the button and, afterwards, to ask for the
        // window it opened.
        int button;
        QString title;
        // Runs once the walk has ended and while the window is still open.
        std::function<void(QWidget*)> check;
    };
    const std::vector<Visit> visits{
        {frmStatistics::Games, QStringLiteral("Statistics (Games)"),
         [](QWidget* w) {
             auto* games = qobject_cast<frmStatGames*>(w);
             QVERIFY(games);
             // Game 3 is the shortest. It has no players and no event, hence the placeholder names
             // and the trailing blanks.
             QCOMPARE(games->shortestLabel()->text(), QStringLiteral("Shortest game=3 moves"));
             QCOMPARE(games->shortestGames()->toPlainText(), QStringLiteral("Not Specified v Not Specified    "));
             // Game 2 counts 6 moves: its variation 24-20 is left out.
             QCOMPARE(games->longestLabel()->text(), QStringLiteral("Longest game=6 moves"));
             QCOMPARE(games->longestGames()->toPlainText(), QStringLiteral("Jones,Ann v Smith,John    County Open"));
             // (4 + 6 + 3 + 4) / 4 = 4.25, shown as 4.
             QCOMPARE(games->averageLabel()->text(), QStringLiteral("Average game=4 moves"));
         }},
        {frmStatistics::Openings, QStringLiteral("Statistics (Openings)"),
         [](QWidget* w) {
             auto* openings = qobject_cast<frmStatOpenings*>(w);
             QVERIFY(openings);
             // Openings are grouped by their first three moves, so games 1 and 2 fall together.
             // Their one Black win and one draw give (1 - 0) / 2 = +0.50; the single White win
             // gives -1.00.
             QCOMPARE(openings->countLabel()->text(), QStringLiteral("(3 openings)"));
             QCOMPARE(lines(*openings->list()),
                      (QStringList{"9-14 22-18 5-9   Played 1, Black Wins 0, Draws 0, White Wins 1, Strength -1.00",
                                   "11-15 22-18 15x22   Played 1, Black Wins 0, Draws 0, White Wins 0, Strength +0.00",
                                   "11-15 23-19 8-11   Played 2, Black Wins 1, Draws 1, White Wins 0, Strength +0.50"}));
         }},
        {frmStatistics::Results, QStringLiteral("Statistics (Results)"),
         [](QWidget* w) {
             auto* results = qobject_cast<frmStatResults*>(w);
             QVERIFY(results);
             QCOMPARE(results->blackWinsLabel()->text(), QStringLiteral("1 Black Wins"));
             QCOMPARE(results->whiteWinsLabel()->text(), QStringLiteral("1 White Wins"));
             QCOMPARE(results->drawsLabel()->text(), QStringLiteral("1 Draws"));
             // The game with the result * is the one counted here.
             QCOMPARE(results->othersLabel()->text(), QStringLiteral("1 others unrecognised"));
             QCOMPARE(results->decisiveLabel()->text(), QStringLiteral("A decisive result every 1 to 2 games"));
         }},
        {frmStatistics::Players, QStringLiteral("Statistics (Players)"),
         [](QWidget* w) {
             auto* players = qobject_cast<frmStatPlayers*>(w);
             QVERIFY(players);
             QCOMPARE(players->countLabel()->text(), QStringLiteral("(3 Players)"));
             // The expected order, highest win percentage first, needs this option chosen before
             // the list is read.
             QTest::mouseClick(players->orderOption(1), Qt::LeftButton);
             // A draw counts half: Smith has (1 + 0.5) / 2 = 75%. Not Specified sat on both sides
             // of games 3 and 4, so it played 4; the * game counts as a draw for each side, giving
             // (1 + 2 x 0.5) / 4 = 50%.
             QCOMPARE(lines(*players->list()),
                      (QStringList{"Smith,John   Played 2, Won 1, Drawn 1, Lost 0, Win percentage=75.00%",
                                   "Not Specified   Played 4, Won 1, Drawn 2, Lost 1, Win percentage=50.00%",
                                   "Jones,Ann   Played 2, Won 0, Drawn 1, Lost 1, Win percentage=25.00%"}));
         }},
        {frmStatistics::Placement, QStringLiteral("Statistics (Placement)"),
         [](QWidget* w) {
             auto* placement = qobject_cast<frmStatPlacement*>(w);
             QVERIFY(placement);
             // Every distinct position of the games counts once on each square.
             const QList<QBarSet*> sets = placement->graph()->barSeries()->barSets();
             QCOMPARE(sets.size(), 4);
             qreal square1 = 0;
             for (const QBarSet* set : sets) square1 += set->at(0);
             const PlacementStatistics::Counts empty = placement->statistics().group(PlacementGroup::Empty);
             // The four bar sets and the empty count together cover each position once. The 14 are
             // 5 from game 1 with the start position, and 3 new ones from each later game; the
             // variation adds none.
             QCOMPARE(square1 + static_cast<qreal>(empty[0]), 14.0);
             QCOMPARE(sets[0]->at(0), 14.0); // Black's man on square 1 never moved
         }},
    };

    // A failed check inside a handler leaves only that handler, and a handler that is not called
    // fails nothing, so this flag proves that the dialog appeared.
    bool statisticsSeen = false;
    // Runs while the Statistics dialog is open, and sets up a further handler for each window
    // opened from it.
    whenModal([&](QWidget* dialog) {
        auto* statistics = qobject_cast<frmStatistics*>(dialog);
        QVERIFY(statistics);
        statisticsSeen = true;
        QCOMPARE(statistics->windowTitle(), QStringLiteral("Statistics"));
        QCOMPARE(statistics->gamesLabel()->text(),
                 QStringLiteral("Database contains 4 games and 14 unique positions."));
        for (const Visit& visit : visits) {
            bool seen = false;
            whenModal([&](QWidget* window) {
                seen = true;
                auto* stats = qobject_cast<StatisticsWindow*>(window);
                QVERIFY(stats);
                // The wait keeps the event loop turning, so the walk can finish; both the walk and
                // its display timer must have stopped before the texts are final.
                QTRY_VERIFY_WITH_TIMEOUT(stats->finished() && !stats->displayTimer().isActive(), 20000);
                QCOMPARE(stats->windowTitle(), visit.title);
                visit.check(window);
                // Closing the window is what lets the click that opened it return.
                QTest::mouseClick(stats->okButton(), Qt::LeftButton);
            });
            // Returns only after the modal window has closed, so seen is settled by the next line.
            QTest::mouseClick(statistics->statsButton(visit.button), Qt::LeftButton);
            QVERIFY2(seen, qPrintable(visit.title));
            // The window can still be reached from the Statistics dialog after OK has closed it.
            QVERIFY(statistics->statisticsWindow(visit.button));
        }
        // Without this click the dialog would stay open and the menu trigger below would not
        // return.
        QTest::mouseClick(statistics->doneButton(), Qt::LeftButton);
    });
    QAction* help = p.window->menus().action({MenuKind::Help, 1});
    QVERIFY(help);
    help->trigger();
    QVERIFY(statisticsSeen);
    QVERIFY(!QApplication::activeModalWidget());
    // The prompter was cleared after the import, so a message from any of the statistics windows
    // would show here.
    QVERIFY(p.prompter.shown.empty());
}

// Help > Statistics...: the openings window opened and closed, then Escape pressed when asked
// for; whether the openings window was unloaded when it closed (it is while the shared
// interrupt flag is raised) is put in `unloaded`.
void statisticsSession(test::TestProgram& p, bool escape, bool& unloaded)
{
    bool seen = false;
    whenModal([&](QWidget* dialog) {
        auto* statistics = qobject_cast<frmStatistics*>(dialog);
        QVERIFY(statistics);
        seen = true;
        whenModal([](QWidget* window) {
            auto* openings = qobject_cast<StatisticsWindow*>(window);
            QVERIFY(openings);
            QTRY_VERIFY_WITH_TIMEOUT(openings->finished(), 20000);
            QTest::mouseClick(openings->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(statistics->statsButton(frmStatistics::Openings), Qt::LeftButton);
        unloaded = statistics->statisticsWindow(frmStatistics::Openings) == nullptr;
        if (escape) QTest::keyClick(statistics->doneButton(), Qt::Key_Escape);
        QTest::mouseClick(statistics->doneButton(), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Help, 1));
    QVERIFY(seen);
}

// Game > Find > Mask from the window's position, with Interrupt pressed as the status window
// opens when asked for.
void maskScan(test::TestProgram& p, bool interrupt)
{
    bool seen = false;
    whenModal([&](QWidget* status) {
        seen = status->objectName() == QStringLiteral("frmSearchStatus");
        if (interrupt) QTest::mouseClick(status->findChild<QPushButton*>(QStringLiteral("cmdInterrupt")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Game, 142));
    QVERIFY(seen);
}

void StatisticsSessionTest::interruptFlagIsTheScanStatusWindows()
{
    test::TestProgram p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.choose(MenuKind::File, 0));
    bool unloaded = false;

    // Interrupt in a scan's status window raises the flag that the Statistics window reads:
    // the openings window, closed, is unloaded, and in every later session until a scan
    // clears the flag.
    maskScan(p, true);
    QVERIFY(p.flags.interrupted);
    for (int session = 0; session < 2; ++session) {
        statisticsSession(p, false, unloaded);
        QVERIFY(unloaded);
        QVERIFY(p.flags.interrupted);
    }

    // The next scan's status window clears it when it opens: the openings window only hides.
    maskScan(p, false);
    QVERIFY(!p.flags.interrupted);
    statisticsSession(p, true, unloaded);
    QVERIFY(!unloaded);
    // Escape in the Statistics window raised it for the next session.
    QVERIFY(p.flags.interrupted);
    statisticsSession(p, false, unloaded);
    QVERIFY(unloaded);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(StatisticsSessionTest)
#include "statisticssession_test.moc"
