// The Statistics window and the five statistics windows over real libraries: the walk driven
// by the windows' timers, the captions, the figures and graphs they show, hiding and showing
// again, the openings window's restarts, and Escape.
#include "appcontext.h"
#include "bargraph.h"
#include "boardpictures.h"
#include "database.h"
#include "frmstatgames.h"
#include "frmstatistics.h"
#include "frmstatopenings.h"
#include "frmstatplacement.h"
#include "frmstatplayers.h"
#include "frmstatresults.h"
#include "modaldialog.h"
#include "position.h"
#include "positioncodes.h"
#include "recordbuffer.h"
#include "referencetestcontext.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "statisticswalk.h"
#include "statstestsupport.h"
#include "templibrary.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <chrono>
#include <functional>
#include <vector>

using namespace cb;
using namespace cb::test;

namespace {

// The program's shared objects around a fresh library, without a main window.
using Context = ReferenceTestContext;

// Shows each statistics window that is opened modally without a modal loop, waits until its
// walk is at its end (or until `act` has run on it while walking), lets `act` look at it and
// then closes it with OK, as the user would.
struct ModalWindows {
    // Runs after the wait and before OK is clicked. It stays in place for later openings until it
    // is replaced, so an action written for one kind of window must be reset before another kind
    // is opened.
    std::function<void(StatisticsWindow&)> act;
    // When false, `act` gets the window just after it has been shown, while its walk may still be
    // under way.
    bool waitForEnd = true;
    // One title for each opening, taken before `act` runs, so a walk that `act` restarts does not
    // change it. The size therefore also counts the openings.
    std::vector<QString> finalCaptions;

    // Installs a handler that captures this object, so the object has to exist before the first
    // statistics window is opened and stay alive while such windows can open. As the handler shows
    // the window without exec(), cmdStats_Click returns to the test with the window already
    // closed.
    ModalWindows()
    {
        setModalShow([this](QDialog& dialog) {
            auto* window = qobject_cast<StatisticsWindow*>(&dialog);
            QVERIFY(window);
            window->show();
            // Both conditions are needed: the walk gathers the figures, but the display step puts
            // them on the window, and its timer stops only after the last drawing. Waiting here
            // also runs the event loop, without which the window's timers would not fire.
            if (waitForEnd) QTRY_VERIFY_WITH_TIMEOUT(window->finished() && !window->displayTimer().isActive(), 20000);
            finalCaptions.push_back(window->windowTitle());
            if (act) act(*window);
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            QVERIFY(!window->isVisible());
        });
    }
    // The installed handler holds a pointer to this object, so it must be taken out before the
    // object goes.
    ~ModalWindows() { setModalShow({}); }
};

// A clock for a window's walk that moves on by 200 ms at every reading: each slice then takes
// exactly 64 rows.
StatisticsWalk::Clock steppingClock()
{
    // The time is held through a shared pointer because the returned function may be copied: the
    // copies then go on from one common time instead of each starting its own.
    auto now = std::make_shared<StatisticsWalk::TimePoint>();
    return [now] { return *now += std::chrono::milliseconds(200); };
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// texts.
QStringList lines(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Bar i of the result belongs to category i of the graph. The set must exist, as at() does not
// accept an index out of range.
QList<qreal> values(const BarGraph& graph, int set = 0)
{
    QList<qreal> out;
    const QBarSet* bars = graph.barSeries()->barSets().at(set);
    for (int i = 0; i < bars->count(); ++i) out << bars->at(i);
    return out;
}

// Both players have id 1, which the windows show as "Not Specified". The default record has
// exactly three moves, the number the openings window starts with, so these games count as one
// opening there.
void addGames(Database& db, int n, const QVariant& result, std::string_view moves = "11-15 23-19 8-11")
{
    QVERIFY(db.begin());
    for (int i = 0; i < n; ++i) addGame(db, 1, 1, result, recordOf(moves));
    QVERIFY(db.commit());
}

} // namespace

// Each test makes a library and context of its own, so the interrupt flag and recorded messages
// start afresh.
class StatisticsWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyLibraryFinishesEveryWindowAtOnce();
    void progressCaptionsWhileWalking();
    void closedWindowKeepsWalkingAndReopensWithoutRestart();
    void openingsWindowRestartsAfterEscapeOnly();
    void movesBoxRestartsOnlyForOneToNine();
    void placementGraphSeriesAndColours();
    void resultsWindowFigures();
    void playersWindowOrders();
    void gamesWindowFigures();
    void engineErrorShownOnce();
    void escapeRaisesTheFlagAndClosesTheWindow();
    void doneUnloadsEveryWindow();
};

void StatisticsWindowsTest::emptyLibraryFinishesEveryWindowAtOnce()
{
    Context c;
    QVERIFY(c.library.ok());
    frmStatistics statistics(c.context);
    QVERIFY(statistics.ok());
    QCOMPARE(statistics.gamesLabel()->text(), QStringLiteral("Database contains 0 games and 0 unique positions."));
    QCOMPARE(statistics.windowTitle(), QStringLiteral("Statistics"));
    const QStringList captions{"Games", "Openings", "Results", "Players", "Placement"};
    // The button index is the same number that cmdStats_Click and statisticsWindow take, so this
    // order also fixes which window each index opens.
    for (int i = 0; i < frmStatistics::ButtonCount; ++i) QCOMPARE(statistics.statsButton(i)->text(), captions[i]);
    QVERIFY(statistics.doneButton()->isDefault());

    ModalWindows modal;
    for (int i = 0; i < frmStatistics::ButtonCount; ++i) statistics.cmdStats_Click(i);
    // The titles are bare even though no game was walked: a total of 0 gives no percentage.
    QCOMPARE(modal.finalCaptions,
             (std::vector<QString>{"Statistics (Games)", "Statistics (Openings)", "Statistics (Results)",
                                   "Statistics (Players)", "Statistics (Placement)"}));
    QVERIFY(c.prompter.shown.empty());
    // The windows can still be read here because closing them only hid them; the Statistics window
    // keeps them. Plain counts show 0, while the figures that need at least one game, such as the
    // shortest and the average, stay blank.
    auto* results = qobject_cast<frmStatResults*>(statistics.statisticsWindow(frmStatistics::Results));
    QVERIFY(results);
    QCOMPARE(results->drawsLabel()->text(), QStringLiteral("0 Draws"));
    QCOMPARE(results->decisiveLabel()->text(), QString());
    auto* games = qobject_cast<frmStatGames*>(statistics.statisticsWindow(frmStatistics::Games));
    QVERIFY(games);
    QCOMPARE(games->shortestLabel()->text(), QString());
    QCOMPARE(games->averageLabel()->text(), QString());
}

void StatisticsWindowsTest::progressCaptionsWhileWalking()
{
    Context c;
    addGames(c.db(), 200, Draw);
    // The second argument is the total that the percentage is measured against. Constructing the
    // window already starts both timers, before it is shown.
    frmStatResults results(c.context, 200);
    QCOMPARE(results.windowTitle(), QStringLiteral("Statistics (Results) - 0%"));
    QVERIFY(results.accumulateTimer().isActive());
    QCOMPARE(results.accumulateTimer().interval(), 1);
    QVERIFY(results.displayTimer().isActive());
    QCOMPARE(results.displayTimer().interval(), 2000);

    // Ticks by hand, before the event loop runs the timers: slices of 64 rows.
    results.walk().setClock(steppingClock());
    // From here to the last slice nothing runs the event loop, so the timers cannot add ticks of
    // their own and the row counts stay exact. The clock has to be set before the first tick for
    // the same reason.
    results.timAccumulate_Timer();
    results.timDisplay_Timer();
    QCOMPARE(results.windowTitle(), QStringLiteral("Statistics (Results) - 32%")); // 64 of 200
    QCOMPARE(results.drawsLabel()->text(), QStringLiteral("64 Draws"));
    results.timAccumulate_Timer();
    results.timAccumulate_Timer();
    results.timDisplay_Timer();
    // Three slices make 3 x 64 = 192 rows, and 192 of 200 is 96%.
    QCOMPARE(results.windowTitle(), QStringLiteral("Statistics (Results) - 96%"));
    QVERIFY(results.displayTimer().isActive());
    // The last slice reaches the end: the accumulation stops and the display step runs once
    // more, with the bare title, and stops the display timer.
    results.timAccumulate_Timer();
    // The fourth slice finds only 200 - 192 = 8 rows left and so reaches the end.
    QVERIFY(!results.accumulateTimer().isActive());
    QVERIFY(!results.displayTimer().isActive());
    QCOMPARE(results.windowTitle(), QStringLiteral("Statistics (Results)"));
    QCOMPARE(results.drawsLabel()->text(), QStringLiteral("200 Draws"));

    // A total of 0 returns the title alone, which avoids a division by zero.
    QCOMPARE(StatisticsWindow::progressCaption(QStringLiteral("T"), 5, 0), QStringLiteral("T"));

    // The game-length window counts the games it measures: of 200 games every other one is from
    // a set-up position, so one slice of 64 games measured 32 of them.
    Context g;
    QVERIFY(g.db().begin());
    // Even numbers get an ordinary game and odd ones a game from a set-up position, so each slice
    // of 64 rows holds 32 of each kind.
    for (int i = 0; i < 200; ++i)
        addGame(g.db(), 1, 1, Draw,
                i % 2 == 0 ? recordOf("11-15 23-19") : setUpRecordOf(0, encode(Position::standardStart()).position, "11-15"));
    QVERIFY(g.db().commit());
    frmStatGames games(g.context, 200);
    games.walk().setClock(steppingClock());
    games.timAccumulate_Timer();
    games.timDisplay_Timer();
    // processed() counts the rows walked, set-up games included, while the caption counts only the
    // games measured: 64 here against 32 x 100 / 200 = 16% in the title.
    QCOMPARE(games.walk().processed(), 64);
    QCOMPARE(games.windowTitle(), QStringLiteral("Statistics (Games) - 16%")); // 32 of 200
    games.timAccumulate_Timer();
    games.timAccumulate_Timer();
    games.timDisplay_Timer();
    QCOMPARE(games.windowTitle(), QStringLiteral("Statistics (Games) - 48%")); // 96 of 200
    games.timAccumulate_Timer();
    // Only 100 of the 200 games were ever measured, yet the percentage goes: the end of the walk
    // decides this, not the count reaching the total.
    QCOMPARE(games.windowTitle(), QStringLiteral("Statistics (Games)"));
}

void StatisticsWindowsTest::closedWindowKeepsWalkingAndReopensWithoutRestart()
{
    Context c;
    addGames(c.db(), 300, WhiteWin);
    frmStatistics statistics(c.context);
    ModalWindows modal;
    // Closed while it walks: the walk goes on while the window is hidden.
    modal.waitForEnd = false;
    // With this clock the 300 rows need five slices, four of 64 and a last one of 44, so the walk
    // cannot end in a single tick before the window is closed.
    modal.act = [](StatisticsWindow& w) { w.walk().setClock(steppingClock()); };
    statistics.cmdStats_Click(frmStatistics::Results);
    StatisticsWindow* window = statistics.statisticsWindow(frmStatistics::Results);
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // The wait runs the event loop, and the hidden window's timers carry the walk to its end.
    QTRY_VERIFY_WITH_TIMEOUT(window->finished(), 20000);
    QCOMPARE(window->walk().processed(), 300);

    // Games added now are not seen: opening the window again shows the walk's result.
    addGames(c.db(), 5, WhiteWin);
    modal.waitForEnd = true;
    modal.act = {};
    statistics.cmdStats_Click(frmStatistics::Results);
    QCOMPARE(statistics.statisticsWindow(frmStatistics::Results), window);
    // Still 300 and not 305: a second walk would have counted the five new games, so the same
    // window was shown again with its old figures.
    QCOMPARE(window->walk().processed(), 300);
    QCOMPARE(qobject_cast<frmStatResults*>(window)->whiteWinsLabel()->text(), QStringLiteral("300 White Wins"));
    QCOMPARE(modal.finalCaptions.back(), QStringLiteral("Statistics (Results)"));
}

void StatisticsWindowsTest::openingsWindowRestartsAfterEscapeOnly()
{
    Context c;
    // Each game has five moves, so the opening listed changes visibly when the number goes from 3
    // to 5.
    addGames(c.db(), 4, Draw, "11-15 23-19 8-11 22-17 9-13");
    frmStatistics statistics(c.context);
    statistics.show();
    ModalWindows modal;
    modal.act = [](StatisticsWindow& w) {
        auto* openings = qobject_cast<frmStatOpenings*>(&w);
        QVERIFY(openings);
        QCOMPARE(openings->movesBox()->text(), QStringLiteral("3"));
        QCOMPARE(lines(*openings->list()),
                 QStringList{"11-15 23-19 8-11   Played 4, Black Wins 0, Draws 4, White Wins 0, Strength +0.00"});
    };
    statistics.cmdStats_Click(frmStatistics::Openings);
    StatisticsWindow* first = statistics.statisticsWindow(frmStatistics::Openings);
    QVERIFY(first);

    // Five moves typed, then closed without Escape: hidden, and shown again as it was.
    modal.act = [](StatisticsWindow& w) {
        auto* openings = qobject_cast<frmStatOpenings*>(&w);
        openings->movesBox()->selectAll();
        QTest::keyClicks(openings->movesBox(), QStringLiteral("5"));
        // The order of the two waits matters. Until the typing has settled, the old walk still
        // counts as finished, so waiting for finished() first would succeed at once and the list
        // would be read too early.
        QTRY_COMPARE(openings->moves(), 5);
        QTRY_VERIFY(openings->finished() && !openings->displayTimer().isActive());
        QCOMPARE(lines(*openings->list()),
                 QStringList{"11-15 23-19 8-11 22-17 9-13   Played 4, Black Wins 0, Draws 4, White Wins 0, Strength +0.00"});
    };
    statistics.cmdStats_Click(frmStatistics::Openings);
    modal.act = [](StatisticsWindow& w) { QCOMPARE(qobject_cast<frmStatOpenings*>(&w)->moves(), 5); };
    statistics.cmdStats_Click(frmStatistics::Openings);
    QCOMPARE(statistics.statisticsWindow(frmStatistics::Openings), first);

    // The shared interrupt flag raised (Escape raises it before it closes the window; so does
    // the Interrupt button of a scan); the other windows still only hide.
    c.flags.interrupted = true;
    // The previous action casts to frmStatOpenings and uses the result unchecked, so it must be
    // removed before the results window is opened.
    modal.act = {};
    statistics.cmdStats_Click(frmStatistics::Results);
    QVERIFY(statistics.statisticsWindow(frmStatistics::Results));

    // The openings window closed now is unloaded, and the next opening walks afresh with 3; as
    // long as the flag stays raised it is unloaded at every close.
    QPointer<StatisticsWindow> unloaded = first;
    modal.act = [](StatisticsWindow& w) { QCOMPARE(qobject_cast<frmStatOpenings*>(&w)->moves(), 5); };
    // The flag takes effect when the window closes, not when it opens: this opening still shows
    // the old window with its five moves, and the close after it destroys the window.
    statistics.cmdStats_Click(frmStatistics::Openings);
    // The QPointer turns null when the window is destroyed. The plain pointer `first` does not,
    // and must not be used from here on.
    QVERIFY(!unloaded);
    QCOMPARE(statistics.statisticsWindow(frmStatistics::Openings), nullptr);
    modal.act = [](StatisticsWindow& w) {
        auto* openings = qobject_cast<frmStatOpenings*>(&w);
        QCOMPARE(openings->moves(), 3);
        QCOMPARE(openings->movesBox()->text(), QStringLiteral("3"));
        QCOMPARE(openings->list()->count(), 1);
    };
    statistics.cmdStats_Click(frmStatistics::Openings);
    QCOMPARE(statistics.statisticsWindow(frmStatistics::Openings), nullptr);
    // Six openings in all: three of the openings window before the flag was raised, one of the
    // results window, and two more of the openings window.
    QCOMPARE(modal.finalCaptions.size(), std::size_t{6});
}

void StatisticsWindowsTest::movesBoxRestartsOnlyForOneToNine()
{
    Context c;
    // Ten moves, one more than the largest number the box accepts, so that even 9 cuts the game
    // short.
    addGames(c.db(), 3, BlackWin, "11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14 4-8 24-19");
    frmStatOpenings openings(c.context, 3);
    openings.show();
    QTRY_VERIFY(openings.finished() && !openings.displayTimer().isActive());
    QCOMPARE(openings.countLabel()->text(), QStringLiteral("(1 openings)"));
    // Kept as the reference that the refused texts below must leave unchanged.
    const QStringList threeMoves = lines(*openings.list());

    // Typed texts that are no number from 1 to 9 leave the walk and the list alone, whether
    // the user waits or presses Enter; "10" passes through "1" on the way.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("x"), QString()}) {
        openings.movesBox()->selectAll();
        // keyClicks with an empty string would send no key at all, so the selected text is deleted
        // with Backspace instead.
        if (typed.isEmpty())
            QTest::keyClick(openings.movesBox(), Qt::Key_Backspace);
        else
            QTest::keyClicks(openings.movesBox(), typed);
        // Waits longer than the settling time, so a restart that was pending would have happened
        // by now. With "10" the "0" follows the "1" before that time is over, and the number 1
        // never takes effect.
        QTest::qWait(frmStatOpenings::SettleMs + 100);
        QTest::keyClick(openings.movesBox(), Qt::Key_Return);
        QCOMPARE(openings.moves(), 3);
        QVERIFY(!openings.accumulateTimer().isActive());
        QCOMPARE(openings.windowTitle(), QStringLiteral("Statistics (Openings)"));
        QCOMPARE(lines(*openings.list()), threeMoves);
    }
    // A number from 1 to 9 restarts the walk once the typing has settled, or at once on Enter.
    openings.movesBox()->selectAll();
    QTest::keyClicks(openings.movesBox(), QStringLiteral("9"));
    // Straight after the key the old number still holds, as the settling time has not passed;
    // Enter on the next line takes the number without that wait.
    QCOMPARE(openings.moves(), 3);
    QTest::keyClick(openings.movesBox(), Qt::Key_Return);
    QCOMPARE(openings.moves(), 9);
    QVERIFY(openings.isVisible()); // Enter took the number and did not close the window
    // The caption and the timer have to be checked before the event loop runs again, since a walk
    // over three games may end in its first tick.
    QCOMPARE(openings.windowTitle(), QStringLiteral("Statistics (Openings) - 0%"));
    QVERIFY(openings.accumulateTimer().isActive());
    QTRY_VERIFY(openings.finished() && !openings.displayTimer().isActive());
    QCOMPARE(lines(*openings.list()),
             QStringList{"11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14 4-8   Played 3, Black Wins 3, Draws 0, "
                         "White Wins 0, Strength +1.00"});
    openings.movesBox()->selectAll();
    QTest::keyClicks(openings.movesBox(), QStringLiteral("2"));
    QTRY_COMPARE(openings.moves(), 2);
    QTRY_VERIFY(openings.finished() && !openings.displayTimer().isActive());
    QCOMPARE(openings.countLabel()->text(), QStringLiteral("(1 openings)"));
    // Only the start is compared: two moves take 11 characters and the gap before the figures 3,
    // which makes 14.
    QCOMPARE(openings.list()->item(0)->text().left(14), QStringLiteral("11-15 23-19   "));

    // The same number typed again is a change too: the library is walked again, with the game
    // added meanwhile. Enter without a change walks nothing.
    addGames(c.db(), 1, Draw, "11-15 23-19 9-13");
    QTest::keyClick(openings.movesBox(), Qt::Key_Return);
    QVERIFY(!openings.accumulateTimer().isActive());
    // The added game begins with the same two moves, so the count of openings could not tell a new
    // walk from none; the idle timer above is what shows that Enter alone restarted nothing.
    QCOMPARE(openings.countLabel()->text(), QStringLiteral("(1 openings)"));
    openings.movesBox()->selectAll();
    QTest::keyClick(openings.movesBox(), Qt::Key_Backspace);
    QTest::keyClicks(openings.movesBox(), QStringLiteral("2"));
    QCOMPARE(openings.moves(), 2);
    // moves() is 2 before and after, so it cannot show the restart. The row count can: it goes
    // from 3 to 4 once the added game has been walked.
    QTRY_COMPARE(openings.walk().processed(), 4);
    QTRY_VERIFY(openings.finished() && !openings.displayTimer().isActive());
    // Strength is wins for Black less wins for White over the games played: (3 - 0) / 4 = +0.75.
    // The draw counts only in the number played.
    QCOMPARE(lines(*openings.list()),
             QStringList{"11-15 23-19   Played 4, Black Wins 3, Draws 1, White Wins 0, Strength +0.75"});
}

void StatisticsWindowsTest::placementGraphSeriesAndColours()
{
    Context c;
    addPosition(c.db(), encode(Position::standardStart()).position);
    frmStatPlacement placement(c.context, 1);
    QTRY_VERIFY(placement.finished() && !placement.displayTimer().isActive());
    QCOMPARE(placement.windowTitle(), QStringLiteral("Statistics (Placement)"));
    const QStringList boxes{"Black Men", "Black Kings", "White Men", "White Kings", "Empty"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(placement.pieceBox(i)->text(), boxes[i]);
        // The Empty box, index 4, starts unticked, which is why the graph has four series and not
        // five.
        QCOMPARE(placement.pieceBox(i)->isChecked(), i < 4);
    }
    BarGraph& graph = *placement.graph();
    QCOMPARE(graph.categoryTitle(), QStringLiteral("Squares"));
    QCOMPARE(graph.valueTitle(), QStringLiteral("Population"));
    QCOMPARE(graph.categories().size(), 32);
    QCOMPARE(graph.categories().front(), QStringLiteral("1"));
    const QList<QBarSet*> sets = graph.barSeries()->barSets();
    QCOMPARE(sets.size(), 4);
    // Arguments for graphColour, in the same order as the first four boxes.
    const std::vector<int> colours{12, 4, 15, 8};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(sets[i]->label(), boxes[i]);
        QCOMPARE(sets[i]->color(), graphColour(colours[static_cast<std::size_t>(i)]));
    }
    // Bar s stands for square s + 1. In the starting position the black men are on squares 1 to
    // 12, bars 0 to 11, and the white men on squares 21 to 32, bars 20 to 31; there are no kings.
    QList<qreal> blackMen(32, 0.0);
    for (int s = 0; s < 12; ++s) blackMen[s] = 1;
    QCOMPARE(values(graph, 0), blackMen);
    QCOMPARE(values(graph, 2).mid(20), QList<qreal>(12, 1.0));
    QCOMPARE(values(graph, 1), QList<qreal>(32, 0.0));
    // Series 0 and bar 4: the text shows the square as 5, counted from 1.
    QCOMPARE(graph.valueText(0, 4), QStringLiteral("Black Men, Square 5: 1"));

    // Each box redraws the graph; with no box ticked the graph keeps its last drawing, here the
    // white kings alone, every bar in their colour.
    for (int i = 0; i < 3; ++i) placement.pieceBox(i)->click();
    QCOMPARE(graph.barSeries()->barSets().size(), 1);
    // Unticks the last box. The graph is not cleared, so the checks that follow still find the
    // white kings' series.
    placement.pieceBox(3)->click();
    QCOMPARE(graph.barSeries()->barSets().size(), 1);
    QCOMPARE(graph.barSeries()->barSets().front()->label(), QStringLiteral("White Kings"));
    QCOMPARE(graph.barSeries()->barSets().front()->color(), graphColour(8));
    // Empty alone: one series in its colour.
    placement.pieceBox(4)->click();
    QCOMPARE(graph.barSeries()->barSets().size(), 1);
    QCOMPARE(graph.barSeries()->barSets().front()->color(), graphColour(10));
    QList<qreal> empty(32, 0.0);
    // Squares 13 to 20 are empty at the start, which are bars 12 to 19.
    for (int s = 12; s < 20; ++s) empty[s] = 1;
    QCOMPARE(values(graph), empty);
}

void StatisticsWindowsTest::resultsWindowFigures()
{
    Context c;
    addGames(c.db(), 6, Draw);
    addGames(c.db(), 3, WhiteWin);
    addGames(c.db(), 1, BlackWin);
    // addResult runs before addGames is entered, so the new result is in place before the
    // transaction for the games begins. Its text is neither a win nor a draw, and the games count
    // as others.
    addGames(c.db(), 2, addResult(c.db(), QStringLiteral("*"), 0));
    frmStatResults results(c.context, 12);
    QTRY_VERIFY(results.finished() && !results.displayTimer().isActive());
    QCOMPARE(results.drawsLabel()->text(), QStringLiteral("6 Draws"));
    QCOMPARE(results.whiteWinsLabel()->text(), QStringLiteral("3 White Wins"));
    QCOMPARE(results.blackWinsLabel()->text(), QStringLiteral("1 Black Wins"));
    QCOMPARE(results.othersLabel()->text(), QStringLiteral("2 others unrecognised"));
    // Of the ten recognised games four were won, one in every 10 / 4 = 2.5, which lies between 2
    // and 3. The two unrecognised games stay out of this, and also get no bar in the graph.
    QCOMPARE(results.decisiveLabel()->text(), QStringLiteral("A decisive result every 2 to 3 games"));
    QCOMPARE(results.graph()->categories(), (QStringList{"Black Wins", "White Wins", "Draws"}));
    QCOMPARE(values(*results.graph()), (QList<qreal>{1, 3, 6}));
}

void StatisticsWindowsTest::playersWindowOrders()
{
    Context c;
    const qint64 smith = addPlayer(c.db(), QStringLiteral("Smith"), QStringLiteral("John"));
    const qint64 jones = addPlayer(c.db(), QStringLiteral("Jones"));
    // The first player id is Black and the second White, so BlackWin here is a win for Smith and a
    // loss for Jones.
    addGame(c.db(), smith, jones, BlackWin, recordOf("11-15"));
    addGame(c.db(), jones, smith, Draw, recordOf("11-15"));
    addGame(c.db(), jones, smith, BlackWin, recordOf("11-15"));
    addGame(c.db(), jones, 1, BlackWin, recordOf("11-15"));
    frmStatPlayers players(c.context, 4);
    // The number of players is added to the label only by the walk; before that it shows the bare
    // word.
    QCOMPARE(players.countLabel()->text(), QStringLiteral("Players"));
    QTRY_VERIFY(players.finished() && !players.displayTimer().isActive());
    QCOMPARE(players.countLabel()->text(), QStringLiteral("(3 Players)"));
    QVERIFY(players.orderOption(0)->isChecked());
    // A draw counts as half a win: Jones has (2 + 0.5) / 4 = 62.50% and Smith (1 + 0.5) / 3 =
    // 50.00%. The rows run by name here.
    QCOMPARE(lines(*players.list()),
             (QStringList{"Jones   Played 4, Won 2, Drawn 1, Lost 1, Win percentage=62.50%",
                          "Not Specified   Played 1, Won 0, Drawn 0, Lost 1, Win percentage=0.00%",
                          "Smith,John   Played 3, Won 1, Drawn 1, Lost 1, Win percentage=50.00%"}));
    QTest::mouseClick(players.orderOption(1), Qt::LeftButton);
    // The click sorts the list anew at once, by falling percentage, so no wait is needed before it
    // is read.
    QCOMPARE(lines(*players.list()),
             (QStringList{"Jones   Played 4, Won 2, Drawn 1, Lost 1, Win percentage=62.50%",
                          "Smith,John   Played 3, Won 1, Drawn 1, Lost 1, Win percentage=50.00%",
                          "Not Specified   Played 1, Won 0, Drawn 0, Lost 1, Win percentage=0.00%"}));
}

void StatisticsWindowsTest::gamesWindowFigures()
{
    Context c;
    const qint64 smith = addPlayer(c.db(), QStringLiteral("Smith"), QStringLiteral("John"));
    const qint64 open = addEvent(c.db(), QStringLiteral("County Open"));
    addGame(c.db(), smith, 1, Draw, recordOf("11-15 23-19"), 0, open);
    addGame(c.db(), 1, smith, Draw, recordOf("11-15 23-19 8-11 22-17"));
    addGame(c.db(), 1, 1, Draw, recordOf("11-15 23-19"));
    // A game from a set-up position is not measured. Were it counted, its single move would make
    // it the shortest game.
    addGame(c.db(), 1, 1, Draw, setUpRecordOf(0, encode(Position::standardStart()).position, "11-15"));
    frmStatGames games(c.context, 4);
    QTRY_VERIFY(games.finished() && !games.displayTimer().isActive());
    QCOMPARE(games.windowTitle(), QStringLiteral("Statistics (Games)"));
    QCOMPARE(games.shortestLabel()->text(), QStringLiteral("Shortest game=2 moves"));
    // Games of equal length are joined with "&&". A game without an event still gets the four
    // spaces that come before the event's name, so the trailing spaces in these expected texts
    // matter.
    QCOMPARE(games.shortestGames()->toPlainText(),
             QStringLiteral("Smith,John v Not Specified    County Open  &&  Not Specified v Not Specified    "));
    QCOMPARE(games.longestLabel()->text(), QStringLiteral("Longest game=4 moves"));
    QCOMPARE(games.longestGames()->toPlainText(), QStringLiteral("Not Specified v Smith,John    "));
    QCOMPARE(games.averageLabel()->text(), QStringLiteral("Average game=3 moves")); // 8 / 3 = 2.67
    QCOMPARE(games.graph()->categoryTitle(), QStringLiteral("Length"));
    QCOMPARE(games.graph()->valueTitle(), QStringLiteral("Games"));
    // The bar index is the length in moves: none of 0 or 1, two games of 2, none of 3 and one of
    // 4.
    QCOMPARE(values(*games.graph()), (QList<qreal>{0, 0, 2, 0, 1}));
    QCOMPARE(games.graph()->barSeries()->barSets().front()->color(), graphColour(1));
}

void StatisticsWindowsTest::engineErrorShownOnce()
{
    Context c;
    addGames(c.db(), 3, Draw);
    // The games remain but their results can no longer be read, so the error comes up in the walk
    // itself.
    QVERIFY(c.db().execute(QStringLiteral(R"(DROP TABLE "Results")")));
    frmStatResults results(c.context, 3);
    QTRY_VERIFY(results.finished() && !results.displayTimer().isActive());
    // Gives the accumulation timer, which has an interval of 1 ms, time to fire again. Had the
    // error not stopped the walk, further messages would have been recorded by now.
    QTest::qWait(20);
    QCOMPARE(c.prompter.shown.size(), std::size_t{1});
    QCOMPARE(c.prompter.shown[0].title, std::string("Error!"));
    QVERIFY2(c.prompter.shown[0].text.find("Results") != std::string::npos, c.prompter.shown[0].text.c_str());
    QCOMPARE(results.windowTitle(), QStringLiteral("Statistics (Results)"));
}

void StatisticsWindowsTest::escapeRaisesTheFlagAndClosesTheWindow()
{
    Context c;
    addGames(c.db(), 2, Draw);
    {
        // Raised in an earlier session (or by a scan's Interrupt): opening does not clear it.
        c.flags.interrupted = true;
        // The inner block destroys this window before the one under test is made, and the flag is
        // lowered by hand because opening a Statistics window leaves it as it was.
        frmStatistics earlier(c.context);
        QVERIFY(c.flags.interrupted);
        c.flags.interrupted = false;
    }
    frmStatistics statistics(c.context);
    QVERIFY(!c.flags.interrupted);
    ModalWindows modal;
    statistics.cmdStats_Click(frmStatistics::Results);
    // The results window is opened and closed first, so that a hidden window exists for Escape to
    // unload.
    QPointer<StatisticsWindow> results = statistics.statisticsWindow(frmStatistics::Results);
    QVERIFY(results);
    statistics.show();
    QVERIFY(QTest::qWaitForWindowExposed(&statistics));
    // Escape on any of its buttons: the flag, then closed as by Done, the windows with it.
    QTest::keyClick(statistics.statsButton(frmStatistics::Players), Qt::Key_Escape);
    QVERIFY(c.flags.interrupted);
    QVERIFY(!statistics.isVisible());
    // QDialog's own answer to Escape is Rejected; Accepted shows that the window handled the key
    // itself and closed as Done closes it.
    QCOMPARE(statistics.result(), int(QDialog::Accepted));
    QVERIFY(!results);
}

void StatisticsWindowsTest::doneUnloadsEveryWindow()
{
    Context c;
    addGames(c.db(), 2, Draw);
    frmStatistics statistics(c.context);
    ModalWindows modal;
    std::vector<QPointer<StatisticsWindow>> windows;
    for (int i = 0; i < frmStatistics::ButtonCount; ++i) {
        statistics.cmdStats_Click(i);
        windows.emplace_back(statistics.statisticsWindow(i));
        // Closing a window with OK must keep it, the openings window included, because the
        // interrupt flag is down. Only then does the check after Done show that Done unloaded
        // them.
        QVERIFY(windows.back());
    }
    QTest::mouseClick(statistics.doneButton(), Qt::LeftButton);
    for (const QPointer<StatisticsWindow>& w : windows) QVERIFY(!w);
}

// As the class with Q_OBJECT is defined in this .cpp file, the moc output has to be included below
// it.
QTEST_MAIN(StatisticsWindowsTest)
#include "statisticswindows_test.moc"
