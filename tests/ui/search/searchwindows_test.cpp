// The search windows over the real main window: the threshold dialog and its numeric check, the
// search status window with its progress label and Interrupt, and the Find commands' limit,
// not-found and engine-error endings.

#include "codecolumns.h"
#include "database.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "frmsearchstatus.h"
#include "frmthreshhold.h"
#include "mainmenus.h"
#include "positionindex.h"
#include "positionsearch.h"
#include "positionsearchcommand.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "settingsfile.h"
#include "testprogram.h"
#include "whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace cb;
using test::whenModal;

namespace {

// Inherits the base constructors, so a test can start the program from settings text of its own,
// as thresholdDialogStartsFromTheSetting does.
struct Program : test::TestProgram {
    using TestProgram::TestProgram;

    // Fires a menu command as the user would, and returns false without firing it when the action
    // is missing or disabled. trigger() runs its slots before it returns, so a command that opens
    // a modal window holds this call until that window has closed. Handlers for such windows must
    // therefore be registered with whenModal before the call.
    bool choose(MenuKind kind, int code)
    {
        QAction* action = window->menus().action({kind, code});
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }

    // Rows of the position index written directly, one entry each: row i has the codes
    // (i, 0, 0) and names game firstGame + i, unless games says otherwise.
    void writeRows(int rows, std::int64_t firstGame)
    {
        Database& db = library.db();
        // One transaction holds the whole batch. A QVERIFY that fails in here records the failure
        // but leaves only this helper; the calling test still runs on.
        QVERIFY(db.begin());
        // The second argument of entry() runs from 1 to 250 and then starts again: row 0 gets 1,
        // row 249 gets 250 and row 250 gets 1. limitOfGamesIsReportedAndListed finds the first two
        // of these values again in the ply list.
        for (int i = 0; i < rows; ++i)
            QVERIFY(db.execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))",
                               {i, 0, 0, PositionIndex::entry(firstGame + i, 1 + i % 250)}));
        QVERIFY(db.commit());
    }

    // Null when the command cannot be chosen, so the tests check the result before they go on to a
    // Find command.
    frmGame* newGame()
    {
        if (!choose(MenuKind::File, 0)) return nullptr;
        return active<frmGame>();
    }
};

// Looks the box up by its object name. The callers use the result without a null check, so the
// name here must stay in step with the one the dialog sets.
QLineEdit* thresholdBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("txtThreshhold"));
}

void press(QWidget* dialog, const char* button)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

} // namespace

// Each test builds a Program of its own, so settings, recorded messages and the shared flags do
// not carry over from one test to the next.
class SearchWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void thresholdDialogRefusesTextsOnOkAndOnCancel();
    void thresholdDialogStartsFromTheSetting();
    void statusWindowRunsItsJobOnceVisibleAndCloses();
    void interruptEndsTheScanAtTheNextProgressPoint();
    void limitOfGamesIsReportedAndListed();
    void engineErrorEndsTheScanWithTheEngineMessage();
    void emptyIndexGivesEachSearchsMessage();
    void cancelledThresholdRunsNoScan();
};

void SearchWindowsTest::thresholdDialogRefusesTextsOnOkAndOnCancel()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    frmThreshhold dialog(p.context);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Define 'Similarity' Threshhold"));
    QCOMPARE(thresholdBox(&dialog)->text(), QStringLiteral("2"));
    dialog.show();

    // A text: refused on OK and on Cancel, written to the settings file both times.
    thresholdBox(&dialog)->setText(QStringLiteral("abc"));
    press(&dialog, "cmdOK");
    QVERIFY(dialog.isVisible());
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QCOMPARE(p.prompter.last().text, std::string("Threshhold value must be numeric!"));
    QCOMPARE(p.settings.ReadSetting("Settings", "Threshhold", "?"), QStringLiteral("abc"));
    // The refused text has still reached both the settings and slot 1 of the shared buffer: the
    // numeric check decides whether the dialog may close, not whether the text is stored.
    QCOMPARE(p.buffer[1].toString(), QStringLiteral("abc"));
    press(&dialog, "cmdCancel");
    QVERIFY(dialog.isVisible());
    // The prompter is not cleared in this test, so the count goes up by one with each refusal: 1
    // after OK, 2 after Cancel, 3 after Escape, and still 3 once "4" has been accepted.
    QCOMPARE(p.prompter.shown.size(), std::size_t{2});
    // A number beyond 16 bits is refused the same way; so is Escape.
    thresholdBox(&dialog)->setText(QStringLiteral("70000"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(p.prompter.shown.size(), std::size_t{3});
    QCOMPARE(p.settings.ReadSetting("Settings", "Threshhold", "?"), QStringLiteral("70000"));

    // A number closes it: Cancel sets the cancelled flag, and the text is kept.
    thresholdBox(&dialog)->setText(QStringLiteral("4"));
    press(&dialog, "cmdCancel");
    QVERIFY(!dialog.isVisible());
    QVERIFY(p.buffer.cancelled);
    QCOMPARE(p.settings.ReadSetting("Settings", "Threshhold", "?"), QStringLiteral("4"));
    QCOMPARE(p.prompter.shown.size(), std::size_t{3});

    frmThreshhold again(p.context);
    // Constructing a dialog on the same context has already lowered the flag, before the dialog is
    // shown, so an earlier Cancel does not carry over into this one.
    QVERIFY(!p.buffer.cancelled);
    again.show();
    QCOMPARE(thresholdBox(&again)->text(), QStringLiteral("4"));
    thresholdBox(&again)->setText(QStringLiteral(" 0 "));
    press(&again, "cmdOK");
    QVERIFY(!again.isVisible());
    QVERIFY(!p.buffer.cancelled);
    // Spaces around the number do not matter for the value, though the stored text keeps them.
    // Zero is a valid threshold and must stay distinct from an empty optional, hence the
    // comparison with optional<int>(0).
    QCOMPARE(again.threshold(), std::optional<int>(0));
    QCOMPARE(p.buffer[1].toString(), QStringLiteral(" 0 "));
}

void SearchWindowsTest::thresholdDialogStartsFromTheSetting()
{
    Program p("[Settings]\r\nThreshhold=7\r\n");
    frmThreshhold dialog(p.context);
    QCOMPARE(thresholdBox(&dialog)->text(), QStringLiteral("7"));
    // Tab goes from the text box to OK, then to Cancel.
    QStringList order;
    QWidget* w = thresholdBox(&dialog);
    for (int i = 0; i < 3; ++i) {
        order << w->objectName();
        // Steps at least once, then on past widgets that Tab does not stop at. The focus chain is
        // a ring and the text box itself accepts Tab, so the loop ends even if no other widget
        // does.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    QCOMPARE(order, (QStringList{"txtThreshhold", "cmdOK", "cmdCancel"}));
}

void SearchWindowsTest::statusWindowRunsItsJobOnceVisibleAndCloses()
{
    Program p;
    QStringList seen;
    bool visible = false;
    // The job gets the window it runs in and writes to the locals by reference; they outlive it
    // because exec() below returns before they go out of scope. Visibility has to be noted in
    // here, since the window is hidden again by the time exec() returns.
    frmSearchStatus status(p.context, [&](frmSearchStatus& s) {
        visible = s.isVisible();
        s.setStatusText(QStringLiteral("Initialising search..."));
        seen << s.statusText();
        QVERIFY(s.progressPoint(1024, 3));
        seen << s.statusText();
    });
    QCOMPARE(status.windowTitle(), QStringLiteral("Search Status"));
    QCOMPARE(status.findChild<QPushButton*>("cmdInterrupt")->text(), QStringLiteral("Interrupt"));
    // Nothing in this test presses a button, so the return of exec() itself shows that the window
    // closes once its job has ended.
    status.exec();
    QVERIFY(visible);
    QVERIFY(!status.isVisible());
    QCOMPARE(seen, (QStringList{QStringLiteral("Initialising search..."),
                                QStringLiteral("Positions examined=1024   Games found=3")}));
}

void SearchWindowsTest::interruptEndsTheScanAtTheNextProgressPoint()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    // 3,000 positions; only rows 1,100 to 1,999 name games, so a scan that reads past its
    // first progress point finds some.
    Database& db = p.library.db();
    QVERIFY(db.begin());
    for (int i = 0; i < 3000; ++i)
        QVERIFY(db.execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))",
                           {i, 0, 0, i < 1100 || i >= 2000 ? QByteArray() : PositionIndex::entry(i, 1)}));
    QVERIFY(db.commit());
    frmGame* game = p.newGame();
    QVERIFY(game);

    // Interrupt pressed as soon as the status window is up: the scan stops at row 1024.
    // Every stored position is within 32 squares of the board.
    QString interrupted;
    // The inner handler is registered only after OK has been pressed, so that the next modal
    // window it meets is the status window and not the threshold dialog still waiting for its
    // answer.
    whenModal([&](QWidget* dialog) {
        thresholdBox(dialog)->setText(QStringLiteral("32"));
        press(dialog, "cmdOK");
        whenModal([&](QWidget* status) {
            interrupted = status->objectName();
            press(status, "cmdInterrupt");
        });
    });
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 143));
    QCOMPARE(interrupted, QStringLiteral("frmSearchStatus"));
    // An interrupted scan without hits ends with the ordinary not-found message. A scan that had
    // read on to row 1100 would have found games and opened a list instead.
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"No similar positions found in the scanned positions."});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(p.window->childWindows().size(), 1);
    // Interrupt raised the program's shared flag, which stays raised.
    QVERIFY(p.flags.interrupted);

    // Without Interrupt the whole index is read and the games listed (none of them exist): the
    // status window cleared the flag when it opened.
    p.prompter.clear();
    // OK is pressed on the text as it stands: the first run saved "32", and the dialog starts from
    // that setting. The list's caption below confirms the threshold.
    whenModal([](QWidget* dialog) { press(dialog, "cmdOK"); });
    QVERIFY(p.choose(MenuKind::Game, 143));
    QVERIFY(!p.flags.interrupted);
    QVERIFY(p.prompter.shown.empty());
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    // Rows 1100 to 1999 make 2000 - 1100 = 900 hits. The hit list keeps their numbers although the
    // library holds no such games, which is why the caption counts 0.
    QCOMPARE(list->hitList()->size(), 900);
    QCOMPARE(list->windowTitle(),
             QStringLiteral("Pre-Filtered Games List - 0 games (similar, threshold 32)"));
}

void SearchWindowsTest::limitOfGamesIsReportedAndListed()
{
    Program p;
    // Games 10 to 1309, which is 100 more than the 1200 hits at which the scan stops. The list
    // still opens after the message, with games 10 to 10 + 1200 - 1 = 1209.
    p.writeRows(1300, 10);
    frmGame* game = p.newGame();
    QVERIFY(game);
    whenModal([](QWidget* dialog) {
        thresholdBox(dialog)->setText(QStringLiteral("32"));
        press(dialog, "cmdOK");
    });
    QVERIFY(p.choose(MenuKind::Game, 143));
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Search Aborted!"));
    QCOMPARE(p.prompter.last().icon, MessageIcon::Exclamation);
    QCOMPARE(p.prompter.last().text, std::string("Maximum number of hits reached!"));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->hitList()->size(), 1200);
    QCOMPARE(list->hitList()->front(), 10);
    QCOMPARE(list->hitList()->back(), 1209);
    // Each hit is written as a bar, the game number, a slash and one character whose code is the
    // second value of the row's entry: 1 for row 0 and 2 for row 1.
    QVERIFY(list->plyList().startsWith(QStringLiteral("|10/") + QChar(1) + QStringLiteral("|11/") + QChar(2)));
    QCOMPARE(p.settings.ReadSetting("Settings", "Threshhold", "?"), QStringLiteral("32"));
}

void SearchWindowsTest::engineErrorEndsTheScanWithTheEngineMessage()
{
    Program p;
    frmGame* game = p.newGame();
    QVERIFY(game);
    // With the table renamed, a query on "Positions" fails, and the engine's message names the
    // missing table. The check below looks for that name only, as the rest of the wording is the
    // engine's.
    QVERIFY(p.library.db().execute(R"(ALTER TABLE "Positions" RENAME TO "Elsewhere")"));
    // Selection 143 would first open the threshold dialog, which needs a handler to close it.
    for (int selection : {140, 141, 142}) {
        p.prompter.clear();
        QVERIFY(p.choose(MenuKind::Game, selection));
        QCOMPARE(p.prompter.shown.size(), std::size_t{1});
        QCOMPARE(p.prompter.last().title, std::string("Error!"));
        QVERIFY2(QString::fromStdString(p.prompter.last().text).contains(QStringLiteral("Positions")),
                 p.prompter.last().text.c_str());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(p.window->childWindows().size(), 1);
        // The failed scan must leave no modal window, no list and no progress text behind; the
        // next selection in the loop starts from this same state.
        QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    }
}

void SearchWindowsTest::emptyIndexGivesEachSearchsMessage()
{
    Program p;
    frmGame* game = p.newGame();
    QVERIFY(game);
    const std::vector<std::pair<int, std::string>> cases = {
        {140, "This position does not occur in any other games."},
        {141, "This run-up does not occur in any other games."},
        {142, "This mask was not found in the scanned positions."},
        {143, "No similar positions found in the scanned positions."},
    };
    for (const auto& [selection, message] : cases) {
        p.prompter.clear();
        // Only this selection opens the threshold dialog. Without a handler to press OK the dialog
        // would stay open and choose() would not return.
        if (selection == 143) whenModal([](QWidget* dialog) { press(dialog, "cmdOK"); });
        QVERIFY(p.choose(MenuKind::Game, selection));
        QCOMPARE(p.prompter.texts(), std::vector<std::string>{message});
        QCOMPARE(p.prompter.last().title, std::string("Information"));
        QCOMPARE(p.prompter.last().icon, MessageIcon::Information);
        QCOMPARE(p.window->childWindows().size(), 1);
    }
}

void SearchWindowsTest::cancelledThresholdRunsNoScan()
{
    Program p;
    p.writeRows(10, 1);
    frmGame* game = p.newGame();
    QVERIFY(game);
    // The load count is compared before and after: an unchanged count shows that the cancelled
    // command did not load the index columns, which the absence of a message alone would not
    // prove.
    const int loadsBefore = CodeColumns::of(p.library.db()).loads();
    whenModal([](QWidget* dialog) { press(dialog, "cmdCancel"); });
    QVERIFY(p.choose(MenuKind::Game, 143));
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.window->childWindows().size(), 1);
    QCOMPARE(CodeColumns::of(p.library.db()).loads(), loadsBefore);
}

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included after
// it for the test to link.
QTEST_MAIN(SearchWindowsTest)
#include "searchwindows_test.moc"
