/*
 * Runs the real main window over simple test children and checks how it passes menu, toolbar and
 * key commands on, which titles and buttons it shows, and how it opens, arranges and closes its
 * windows. A command's code goes into the shared record buffer, and the active child then reads it
 * from there, so tests compare what the child recorded with what the buffer holds. init() and
 * cleanup() run around each data row, giving each row its own Program with a temporary folder.
 * Nearly every test calls showActive() first, because shortcuts and the first opening of windows
 * depend on the window being active.
 */
#include "appcontext.h"
#include "boardpictures.h"
#include "centreform.h"
#include "childwindow.h"
#include "database.h"
#include "frmabout.h"
#include "frmcrownbook.h"
#include "frmoptions.h"
#include "frmtooltip.h"
#include "helpwindow.h"
#include "mainmenus.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "templibrary.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace cb;

// The data tables store these enums as columns, which go through Qt's meta-type system. The macro
// has to stand at global scope, so the names are qualified in spite of the using directive above.
Q_DECLARE_METATYPE(cb::ChildKind)
Q_DECLARE_METATYPE(cb::MenuKind)

namespace {

// A child window for the main window's tests: it records the selection codes and the calls
// it gets, and its close step asks through the prompter while it is modified.
class TestChild : public ChildWindow {
public:
    TestChild(AppContext& context, ChildKind kind, const QString& title) : ChildWindow(context, kind)
    {
        setWindowTitle(title);
        // The same size for every kind: the cascade test compares frame sizes with each other, and
        // screenshots() expects 220 x 140 to survive inside the frame.
        resize(220, 140);
    }

    // The code is read from the buffer, not passed in, so the main window has to store it before
    // it makes this call. A late store would put the previous code in the list.
    void ProcessMenuSelection() override { codes << context().buffer.menuSelection(); }
    void HideCursor() override { ++hideCursorCalls; }
    // Counts the request before deciding, so refused closes are counted too. The answer to the
    // question is not used: Yes and No both let the child close, and only refuses keeps it open.
    // Tests can therefore script any answer without changing which windows stay.
    bool queryClose() override
    {
        ++closeRequests;
        if (modified) context().prompter.confirm("Save changes to " + windowTitle().toStdString() + "?");
        return !refuses;
    }

    QList<int> codes;
    int hideCursorCalls = 0;
    int closeRequests = 0;
    bool modified = false;
    bool refuses = false;
};

// The enum's value is the index, so the names have to stay in the order of ChildKind, from Game to
// Sites. A new kind needs its name at the same position here.
QString kindName(ChildKind kind)
{
    static const char* const names[] = {"Game",    "Games List", "Events", "Markers",
                                        "Players", "Results",    "Sites"};
    return names[static_cast<int>(kind)];
}

// The program's shared objects in a temporary program folder, and the main window over them
// with a factory of test children for every kind.
struct Program {
    // The members below are initialised before this body runs, so the library's folder is there to
    // write to and the context already refers to live objects.
    Program()
    {
        QFile ini(library.file("crownb2.ini"));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Settings]\n");
        ini.close();
        window = std::make_unique<frmCrownbook>(context, StartUpHooks{});
        // Walks the kinds by number, which relies on them running from 0 to Sites without gaps.
        for (int k = 0; k <= static_cast<int>(ChildKind::Sites); ++k) {
            const auto kind = static_cast<ChildKind>(k);
            // The factory keeps a pointer to this Program, which must therefore stay at one
            // address while the window lives. m_program holds it on the heap and never moves it.
            window->registerChildKind(kind, [this, kind](AppContext& c) {
                // Taken before the child exists, so the entry shows what the opening command left
                // in slots 0 and 1 for the new window to find.
                slotsAtOpening << QVariantList{c.buffer[0], c.buffer[1]};
                // The counter runs over all kinds together: opening a game, a games list and
                // another game gives "Game 1", "Games List 2" and "Game 3". The expected questions
                // and menu captions below depend on these numbers.
                return new TestChild(c, kind, QStringLiteral("%1 %2").arg(kindName(kind)).arg(++opened));
            });
        }
        window->setGeometry(20, 20, 640, 440);
    }

    // Returns false when the window system does not activate the window in time; callers wrap it
    // in QVERIFY so that they stop there and do not fail later for an unclear reason.
    bool showActive()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // The cast is valid because each factory registered above makes a TestChild. A null result
    // stays null through the cast.
    TestChild* open(ChildKind kind) { return static_cast<TestChild*>(window->openChild(kind)); }
    TestChild* active() const { return static_cast<TestChild*>(window->activeChild()); }

    // The titles the menu bar shows, left to right.
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (const QAction* action : window->menuBar()->actions())
            if (action->isVisible()) titles << action->text();
        return titles;
    }

    // "button@slot" for every visible toolbar button.
    QStringList visibleButtons() const
    {
        QStringList buttons;
        for (int i = 0; i < ToolbarButtonCount; ++i) {
            const QToolButton* b = window->toolbarButton(i);
            // isHidden() asks about the button itself. isVisible() would also be false for a shown
            // button whenever the main window is not on the screen.
            if (!b->isHidden()) {
                int slot = -1;
                // A button that stands on none of the 20 slot positions keeps -1, so a misplaced
                // button 4 appears as "4@-1" in the failed comparison and is not left out.
                for (int s = 0; s < 20; ++s)
                    if (toolbarSlotPixels(s) == b->pos()) slot = s;
                buttons << QStringLiteral("%1@%2").arg(i).arg(slot);
            }
        }
        return buttons;
    }

    // The order of these members matters. settings is built from library and prompter, and context
    // refers to the objects above it. Destruction runs the other way round, so the window goes
    // while the context and all it refers to still exist.
    test::TempLibrary library;
    test::ScriptedPrompter prompter;
    test::ScriptedFilePicker filePicker;
    SettingsFile settings{library.file("crownb2.ini"), prompter};
    Database database;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, database, buffer, flags, pictures};
    std::unique_ptr<frmCrownbook> window;
    QList<QVariantList> slotsAtOpening;
    int opened = 0;
};

// A child's title comes to the right of these four, which is why the tests expect this list with
// one title appended.
const QStringList fixedTitles{"&File", "&Admin", "&Window", "&Help"};
// Button and slot numbers agree only for these four. Slot 4 stays empty as a gap, and the active
// child's buttons begin at slot 5.
const QStringList fixedButtons{"0@0", "1@1", "2@2", "3@3"};

// Gives the fixed buttons followed by first to last in neighbouring slots. For 11 and 14 the slots
// are 5 + 11 - 11 = 5 up to 5 + 14 - 11 = 8, so "11@5", "12@6", "13@7" and "14@8" are added. The
// different sets of buttons all share the same slots in this way.
QStringList buttonsInSlotsFrom5(int first, int last)
{
    QStringList buttons = fixedButtons;
    for (int b = first; b <= last; ++b) buttons << QStringLiteral("%1@%2").arg(b).arg(5 + b - first);
    return buttons;
}

// Runs `check` on the modal dialog that `open` shows, then closes the dialog.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    bool seen = false;
    // Queued before open() because open() does not return until the dialog has closed. The zero
    // timer fires inside the dialog's own event loop, when the dialog is already the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal != nullptr;
        if (!modal) return;
        check(modal);
        // Ends the dialog's event loop so that open() can return. A failed comparison inside check
        // returns from check alone, so this line is still reached and the test does not hang in
        // the dialog.
        modal->close();
    });
    open();
    // A failure here leaves only this helper; it is recorded, and the calling test goes on with
    // its next line.
    QVERIFY2(seen, "no modal dialog was shown");
}

} // namespace

class FrmCrownbookTest : public QObject {
    Q_OBJECT

private slots:
    // Sends standard path lookups to Qt's test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { m_program = std::make_unique<Program>(); }
    void cleanup() { m_program.reset(); }

    void withoutChildOnlyTheFixedTitlesAndButtons();
    void activeChildShowsItsTitleAndButtons_data();
    void activeChildShowsItsTitleAndButtons();
    void switchingKindsSwapsTitlesAndButtons();
    void childThatClosesItselfTakesItsTitleAlong();

    void menuItemsReachTheActiveChild_data();
    void menuItemsReachTheActiveChild();
    void toolbarButtonsReachTheActiveChild_data();
    void toolbarButtonsReachTheActiveChild();
    void commandsOfAnotherKindReachNobody();
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void unregisteredKindsOpenNothing();
    void firstActivationOpensRegisteredWindows();
    void featureCommandsRunTheirHooks_data();
    void featureCommandsRunTheirHooks();
    void dialogsAreModalAndKeepTheChildTitle_data();
    void dialogsAreModalAndKeepTheChildTitle();
    void helpContents();

    void tooltipFollowsTheMouse();
    void tooltipHidesAfterItsTimer();
    void centreFormClampsADialogLargerThanTheMainWindow_data();
    void centreFormClampsADialogLargerThanTheMainWindow();
    void statusLine();
    void resizeHidesTheActiveChildsCursor();

    void closeAllAsksEachModifiedChildInTurn();
    void closeAllKeepsARefusingChildAndClosesTheRest();
    void windowListShowsTheOpenChildren();
    void tiling_data();
    void tiling();
    void cascadeKeepsSizesAndPutsTheActiveWindowOnTop();
    void arrangeIconsLinesUpMinimisedWindows();

    void screenshots();

private:
    std::unique_ptr<Program> m_program;
};

void FrmCrownbookTest::withoutChildOnlyTheFixedTitlesAndButtons()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    QCOMPARE(p.visibleTitles(), fixedTitles);
    QCOMPARE(p.visibleButtons(), fixedButtons);
    QVERIFY(!p.window->visibleChildTitle());
    // The host in the context has to be this very window, since statusLine() and other holders of
    // the context reach the window through it. The cast makes both sides the same pointer type for
    // the comparison.
    QCOMPARE(p.context.host, static_cast<WindowHost*>(p.window.get()));
    QVERIFY(!p.window->windowIcon().isNull());
    // The toolbar strip is at the top of the client area, the status strip at the bottom.
    QVERIFY(p.window->toolbar()->geometry().bottom() < p.window->mdiArea()->geometry().top());
    QCOMPARE(p.window->toolbar()->height(), 25);
    QCOMPARE(p.window->toolbarButton(0)->size(), QSize(18, 18));
    QVERIFY(p.window->statusBar()->geometry().top() > p.window->centralWidget()->geometry().bottom());

    // The arrangement commands have nothing to arrange.
    p.window->tileVertically();
    p.window->tileHorizontally();
    p.window->cascade();
    p.window->arrangeIcons();
    // With no child there is nobody to refuse, so the result is true.
    QVERIFY(p.window->closeAll());
}

void FrmCrownbookTest::activeChildShowsItsTitleAndButtons_data()
{
    QTest::addColumn<ChildKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("game window") << ChildKind::Game << "&Game" << buttonsInSlotsFrom5(4, 10);
    QTest::newRow("games list") << ChildKind::GamesList << "Games &List" << buttonsInSlotsFrom5(11, 14);
    // The five kinds from here on share buttons 15 to 17. Which window such a button belongs to is
    // decided by the active child, not by the button's number.
    QTest::newRow("events") << ChildKind::Events << "&Events" << buttonsInSlotsFrom5(15, 17);
    QTest::newRow("markers") << ChildKind::Markers << "&Markers" << buttonsInSlotsFrom5(15, 17);
    QTest::newRow("players") << ChildKind::Players << "&Players" << buttonsInSlotsFrom5(15, 17);
    QTest::newRow("results") << ChildKind::Results << "&Results" << buttonsInSlotsFrom5(15, 17);
    QTest::newRow("sites") << ChildKind::Sites << "&Sites" << buttonsInSlotsFrom5(15, 17);
}

void FrmCrownbookTest::activeChildShowsItsTitleAndButtons()
{
    QFETCH(ChildKind, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    Program& p = *m_program;
    QVERIFY(p.showActive());

    TestChild* child = p.open(kind);
    QVERIFY(child);
    QCOMPARE(p.window->activeChild(), child);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{title});
    QCOMPARE(p.visibleButtons(), buttons);
    QCOMPARE(p.window->childWindows(), QList<ChildWindow*>{child});

    // parentWidget() is the frame in the MDI area, so this closes the child from outside. The
    // titles are compared at once, without waiting, so they have to change during the close. The
    // child closing itself is tested separately below.
    child->parentWidget()->close();
    QCOMPARE(p.visibleTitles(), fixedTitles);
    QCOMPARE(p.visibleButtons(), fixedButtons);
}

void FrmCrownbookTest::switchingKindsSwapsTitlesAndButtons()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    TestChild* game = p.open(ChildKind::Game);
    TestChild* list = p.open(ChildKind::GamesList);
    TestChild* markers = p.open(ChildKind::Markers);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Markers"});

    p.window->activateChild(*game);
    QCOMPARE(p.window->activeChild(), game);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Game"});
    QCOMPARE(p.visibleButtons(), buttonsInSlotsFrom5(4, 10));

    // Activates the frame through the MDI area and not through activateChild(). Titles and buttons
    // have to follow a change of active window that did not begin in the main window's own code.
    p.window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"Games &List"});
    QCOMPARE(p.visibleButtons(), buttonsInSlotsFrom5(11, 14));

    p.window->activateChild(*markers);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Markers"});
    QCOMPARE(p.visibleButtons(), buttonsInSlotsFrom5(15, 17));

    // Closing the active child shows the one that becomes active in its place.
    p.window->activateChild(*game);
    game->parentWidget()->close();
    QVERIFY(p.window->activeChild() != nullptr);
    // Which of the two remaining windows becomes active is left open; the title only has to belong
    // to the one that does.
    const QString expected = p.window->activeChild() == list ? "Games &List" : "&Markers";
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{expected});
}

void FrmCrownbookTest::childThatClosesItselfTakesItsTitleAlong()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    // QPointer becomes null when the child is destroyed, so the check below can ask about it after
    // the close without touching a deleted object.
    QPointer<TestChild> child = p.open(ChildKind::Results);
    QVERIFY(child->close());
    // Here the child closes, not its frame, and the frame may go only once the event loop runs,
    // hence the wait.
    QTRY_VERIFY(p.window->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!child);
    QCOMPARE(p.visibleTitles(), fixedTitles);
    QCOMPARE(p.visibleButtons(), fixedButtons);
}

void FrmCrownbookTest::menuItemsReachTheActiveChild_data()
{
    QTest::addColumn<ChildKind>("kind");
    QTest::addColumn<MenuKind>("title");
    QTest::addColumn<int>("code");

    // An item is found by its title and code together, but the child is given the code alone. Game
    // and Events both have an item with code 0, and only the title tells them apart.
    QTest::newRow("Game > Information") << ChildKind::Game << MenuKind::Game << 0;
    QTest::newRow("Game > Export") << ChildKind::Game << MenuKind::Game << 2;
    QTest::newRow("Game > Board > Edit") << ChildKind::Game << MenuKind::Game << 103;
    QTest::newRow("Game > Moves > Promote") << ChildKind::Game << MenuKind::Game << 127;
    QTest::newRow("Game > Find > To this position") << ChildKind::Game << MenuKind::Game << 146;
    QTest::newRow("Game > Board > Notation > None") << ChildKind::Game << MenuKind::Game << 202;
    QTest::newRow("Games List > Refresh") << ChildKind::GamesList << MenuKind::GamesList << 3;
    QTest::newRow("Events > Edit Event") << ChildKind::Events << MenuKind::Events << 0;
    QTest::newRow("Players > Delete Player") << ChildKind::Players << MenuKind::Players << 2;
    QTest::newRow("Sites > Add Site") << ChildKind::Sites << MenuKind::Sites << 1;
}

void FrmCrownbookTest::menuItemsReachTheActiveChild()
{
    QFETCH(ChildKind, kind);
    QFETCH(MenuKind, title);
    QFETCH(int, code);
    Program& p = *m_program;
    QVERIFY(p.showActive());
    // A second window of the same kind that is not active. It shows that a command goes to the
    // active window and not to every window that could understand it.
    TestChild* other = p.open(kind);
    TestChild* child = p.open(kind);

    QAction* item = p.window->menus().action({title, code});
    QVERIFY(item);
    item->trigger();
    QCOMPARE(child->codes, QList<int>{code});
    QCOMPARE(p.buffer.menuSelection(), code);
    QVERIFY(other->codes.isEmpty());
}

void FrmCrownbookTest::toolbarButtonsReachTheActiveChild_data()
{
    QTest::addColumn<ChildKind>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("code");

    // Buttons are numbered through the whole toolbar, while codes start afresh for each menu:
    // buttons 4, 11 and 15 all send code 0, each to a different kind of window. The codes have to
    // match those of the menu items.
    QTest::newRow("Information") << ChildKind::Game << 4 << 0;
    QTest::newRow("Rotate Board") << ChildKind::Game << 6 << 100;
    QTest::newRow("Next Move") << ChildKind::Game << 8 << 123;
    QTest::newRow("Find Position") << ChildKind::Game << 9 << 140;
    QTest::newRow("From this position") << ChildKind::Game << 10 << 145;
    QTest::newRow("games list Filter") << ChildKind::GamesList << 11 << 0;
    QTest::newRow("games list Delete") << ChildKind::GamesList << 13 << 2;
    QTest::newRow("events Edit") << ChildKind::Events << 15 << 0;
    QTest::newRow("markers Add") << ChildKind::Markers << 16 << 1;
    QTest::newRow("results Delete") << ChildKind::Results << 17 << 2;
    QTest::newRow("sites Delete") << ChildKind::Sites << 17 << 2;
}

void FrmCrownbookTest::toolbarButtonsReachTheActiveChild()
{
    QFETCH(ChildKind, kind);
    QFETCH(int, button);
    QFETCH(int, code);
    Program& p = *m_program;
    QVERIFY(p.showActive());
    TestChild* child = p.open(kind);

    QTest::mouseClick(p.window->toolbarButton(button), Qt::LeftButton);
    QCOMPARE(child->codes, QList<int>{code});
    QCOMPARE(p.buffer.menuSelection(), code);
}

void FrmCrownbookTest::commandsOfAnotherKindReachNobody()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    TestChild* game = p.open(ChildKind::Game);
    TestChild* list = p.open(ChildKind::GamesList);
    // A value that no command here uses. If the buffer were written before the receiver is
    // checked, the 77 would be gone even though no child had recorded a call.
    p.buffer.setMenuSelection(77);

    // Ctrl+S belongs to the hidden Game title: the games list (whose code 1 is Sort) never sees it.
    QTest::keyClick(p.window.get(), Qt::Key_S, Qt::ControlModifier);
    p.window->runCommand({MenuKind::Game, 1});
    // A reference list button while no reference list is active.
    p.window->imgToolbar_Click(17);
    // 18 and -1 lie just outside the buttons 0 to 17 used in these tests. Such a number must be
    // ignored, without a call to a child or a change to the buffer.
    p.window->imgToolbar_Click(18);
    p.window->imgToolbar_Click(-1);
    QVERIFY(game->codes.isEmpty());
    QVERIFY(list->codes.isEmpty());
    QCOMPARE(p.buffer.menuSelection(), 77);

    p.window->closeAll();
    // With all children closed, the command has no receiver and again may not touch the buffer.
    p.window->runCommand({MenuKind::GamesList, 0});
    QCOMPARE(p.buffer.menuSelection(), 77);
}

void FrmCrownbookTest::commandsOpenTheirWindows_data()
{
    QTest::addColumn<MenuKind>("menu");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("button"); // -1: no toolbar button
    QTest::addColumn<ChildKind>("kind");
    QTest::addColumn<QVariantList>("bufferSlots"); // slots 0 and 1 as the new window found them

    // The opener fills these slots before it calls the factory. QVariant() is a slot without any
    // value.
    const QVariantList newGame{-1, QVariant()};
    const QVariantList fullList{QString(""), QString("")};
    QTest::newRow("File > New Game") << MenuKind::File << 0 << 0 << ChildKind::Game << newGame;
    QTest::newRow("File > Games List") << MenuKind::File << 1 << 1 << ChildKind::GamesList << fullList;
    // The empty list in this row and those after it switches the slot comparison off, so these
    // rows check only the kind of the window that opens.
    QTest::newRow("Admin > Events") << MenuKind::Admin << 0 << -1 << ChildKind::Events << QVariantList{};
    QTest::newRow("Admin > Markers") << MenuKind::Admin << 1 << -1 << ChildKind::Markers << QVariantList{};
    QTest::newRow("Admin > Players") << MenuKind::Admin << 2 << -1 << ChildKind::Players << QVariantList{};
    QTest::newRow("Admin > Results") << MenuKind::Admin << 3 << -1 << ChildKind::Results << QVariantList{};
    QTest::newRow("Admin > Sites") << MenuKind::Admin << 4 << -1 << ChildKind::Sites << QVariantList{};
}

void FrmCrownbookTest::commandsOpenTheirWindows()
{
    QFETCH(MenuKind, menu);
    QFETCH(int, item);
    QFETCH(int, button);
    QFETCH(ChildKind, kind);
    QFETCH(QVariantList, bufferSlots);
    Program& p = *m_program;
    QVERIFY(p.showActive());

    p.window->menus().action({menu, item})->trigger();
    QVERIFY(p.active());
    QCOMPARE(p.active()->kind(), kind);
    if (!bufferSlots.isEmpty()) QCOMPARE(p.slotsAtOpening.last(), bufferSlots);

    // Any number of windows of a kind; the toolbar button opens one more.
    if (button >= 0) {
        // Kept to show that the button makes a second window and does not merely bring the first
        // one forward. last() is then the entry made by the second factory call, so the slots are
        // checked for that window as well.
        ChildWindow* first = p.active();
        QTest::mouseClick(p.window->toolbarButton(button), Qt::LeftButton);
        QCOMPARE(p.window->childWindows().size(), 2);
        QVERIFY(p.active() != first);
        QCOMPARE(p.active()->kind(), kind);
        QCOMPARE(p.slotsAtOpening.last(), bufferSlots);
    }
}

void FrmCrownbookTest::unregisteredKindsOpenNothing()
{
    Program& p = *m_program;
    // A second main window over the same context, but without factories or feature hooks.
    frmCrownbook bare(p.context, StartUpHooks{});
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    QVERIFY(!bare.hasChildKind(ChildKind::Game));
    // Two sorts of command: those that need a factory, such as File 0, and those that need a hook,
    // such as Import 1. Without one, each has to do nothing at all: no child, no message, and the
    // window stays open.
    for (const auto& [menu, item] : {std::pair{MenuKind::File, 0},
                                     {MenuKind::File, 1},
                                     {MenuKind::Admin, 0},
                                     {MenuKind::Admin, 4},
                                     {MenuKind::Import, 1},
                                     {MenuKind::File, 4},
                                     {MenuKind::File, 5},
                                     {MenuKind::Help, 1}})
        bare.menus().action({menu, item})->trigger();
    QVERIFY(bare.mdiArea()->subWindowList().isEmpty());
    QVERIFY(bare.isVisible());
    QVERIFY(p.prompter.shown.empty());

    // A factory that gives up (its reason already shown) opens nothing either.
    bare.registerChildKind(ChildKind::Game, [](AppContext&) { return nullptr; });
    // This tells only that a factory is registered, not that it will produce a window. Callers of
    // openChild() have to be ready for null even when this is true.
    QVERIFY(bare.hasChildKind(ChildKind::Game));
    QCOMPARE(bare.openChild(ChildKind::Game), nullptr);
    QVERIFY(bare.mdiArea()->subWindowList().isEmpty());
}

void FrmCrownbookTest::firstActivationOpensRegisteredWindows()
{
    Program& p = *m_program;
    // The window was already built in init(), so the values written here can take effect only if
    // they are read after that. The file is therefore replaced before showActive() brings the
    // first activation.
    QFile ini(p.library.file("crownb2.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\nAutoOpenNewGame=1\nAutoOpenGamesList=1\n");
    ini.close();
    QVERIFY(p.showActive());
    QCOMPARE(p.window->childWindows().size(), 2);
    // The game opens first and the games list second, which leaves the list active. Slot 0 of the
    // first entry is -1, the same as for a game opened with File > New Game.
    QCOMPARE(p.window->childWindows().first()->kind(), ChildKind::Game);
    QCOMPARE(p.active()->kind(), ChildKind::GamesList);
    QCOMPARE(p.slotsAtOpening.first().first(), QVariant(-1));
}

void FrmCrownbookTest::featureCommandsRunTheirHooks_data()
{
    QTest::addColumn<MenuKind>("menu");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("hook");

    QTest::newRow("Import > Library") << MenuKind::Import << 0 << -1 << "library";
    QTest::newRow("Import > PGN") << MenuKind::Import << 1 << -1 << "pdn";
    QTest::newRow("Import > Voltaris") << MenuKind::Import << 2 << -1 << "voltaris";
    QTest::newRow("Import > Text") << MenuKind::Import << 3 << -1 << "text";
    QTest::newRow("File > Repair and Compact") << MenuKind::File << 4 << -1 << "repair";
    // The only row with a button. Its hook has to run once from the menu and once more from the
    // toolbar.
    QTest::newRow("File > Change Database") << MenuKind::File << 5 << 2 << "change";
    QTest::newRow("Help > Statistics") << MenuKind::Help << 1 << -1 << "statistics";
}

void FrmCrownbookTest::featureCommandsRunTheirHooks()
{
    QFETCH(MenuKind, menu);
    QFETCH(int, item);
    QFETCH(int, button);
    QFETCH(QString, hook);
    Program& p = *m_program;
    QVERIFY(p.showActive());
    QStringList ran;
    // commands() gives a reference, so assigning to its members changes the window's own hooks.
    // Each hook notes its own name, which catches a command wired to the wrong hook as well as one
    // that calls nothing. The hooks refer to the local list and are usable only until this test
    // returns.
    MainCommands& c = p.window->commands();
    c.importLibrary = [&] { ran << "library"; };
    c.importPdn = [&] { ran << "pdn"; };
    c.importVoltaris = [&] { ran << "voltaris"; };
    c.importText = [&] { ran << "text"; };
    c.repairAndCompact = [&] { ran << "repair"; };
    c.changeDatabase = [&] { ran << "change"; };
    c.statistics = [&] { ran << "statistics"; };

    p.window->menus().action({menu, item})->trigger();
    QCOMPARE(ran, QStringList{hook});
    if (button >= 0) {
        QTest::mouseClick(p.window->toolbarButton(button), Qt::LeftButton);
        QCOMPARE(ran, (QStringList{hook, hook}));
    }
}

void FrmCrownbookTest::dialogsAreModalAndKeepTheChildTitle_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("dialogClass");

    QTest::newRow("Admin > Options") << 0 << "cb::frmOptions";
    QTest::newRow("Help > About") << 1 << "cb::frmAbout";
    QTest::newRow("start-up banner of the program") << 2 << "cb::frmAbout";
}

void FrmCrownbookTest::dialogsAreModalAndKeepTheChildTitle()
{
    QFETCH(int, which);
    QFETCH(QString, dialogClass);
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.open(ChildKind::Game);

    // The first two rows go through a menu item. The third calls the start-up hook directly, which
    // is reached without a window because programHooks() is static.
    const std::function<void()> open = [&] {
        if (which == 0) p.window->menus().action({MenuKind::Admin, 6})->trigger();
        if (which == 1) p.window->menus().action({MenuKind::Help, 2})->trigger();
        if (which == 2) frmCrownbook::programHooks().showBanner();
    };
    whileModal(open, [&](QWidget* dialog) {
        // The name comes from the object's own meta-object and includes the namespace, so
        // "cb::frmAbout" identifies the real class of the dialog without a cast.
        QCOMPARE(QString(dialog->metaObject()->className()), dialogClass);
        QVERIFY(dialog->isModal());
        // The game window stays the current child behind the dialog.
        QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Game"});
    });
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Game"});
    QCOMPARE(p.active()->kind(), ChildKind::Game);
}

void FrmCrownbookTest::helpContents()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());

    // No help file in the program folder: reported, and the program carries on.
    QTest::mouseClick(p.window->toolbarButton(3), Qt::LeftButton);
    QCOMPARE(p.prompter.shown.size(), std::size_t(1));
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    // The failed attempt leaves a help window object behind, but a hidden one.
    QVERIFY(p.window->helpWindow() && !p.window->helpWindow()->isVisible());

    // The file arrives while the program is running. The next request has to look for it again and
    // may not rely on the earlier failure.
    QVERIFY(QFile::copy(QStringLiteral(CB_SOURCE_DIR "/src/app/help/crownb2.html"),
                        p.library.file("crownb2.html")));
    p.window->menus().action({MenuKind::Help, 0})->trigger();
    QVERIFY(p.window->helpWindow()->isVisible());
    QCOMPARE(p.window->helpWindow()->parentWidget(), p.window.get());
    // Still the one message from the first attempt, so the successful one reported nothing.
    QCOMPARE(p.prompter.shown.size(), std::size_t(1));

    // F1 over a game window opens its topic.
    p.window->activateWindow();
    // The help window may have taken the activation, and shortcuts work only in the active window.
    // Without this wait the F1 key could be lost.
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    p.open(ChildKind::Game);
    QTest::keyClick(p.window.get(), Qt::Key_F1);
    QCOMPARE(p.window->helpWindow()->browser().source().fragment(), QString("topic108"));
}

void FrmCrownbookTest::tooltipFollowsTheMouse()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.open(ChildKind::GamesList);
    frmTooltip* tip = p.window->tooltip();
    QVERIFY(!tip->isVisible());
    // The tooltip is a top-level window placed in screen coordinates, so the strip's corner is
    // mapped to them before positions are compared.
    const QPoint strip = p.window->toolbar()->mapToGlobal(QPoint(0, 0));
    const int stripBottom = strip.y() + p.window->toolbar()->height();

    QToolButton* newGame = p.window->toolbarButton(0);
    QVERIFY(newGame->toolTip().isEmpty()); // no platform tooltip beside our own
    QTest::mouseMove(newGame, QPoint(9, 9));
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QString("New Game"));
    // Just under the strip, near the button's right edge (234 twips from its left).
    QCOMPARE(tip->pos(), QPoint(strip.x() + newGame->x() + 16, stripBottom));
    QVERIFY(tip->timer().isActive());
    // Showing the tooltip must not take the activation from the main window, whose shortcuts would
    // stop working.
    QCOMPARE(QApplication::activeWindow(), p.window.get());

    QToolButton* sort = p.window->toolbarButton(12);
    QTest::mouseMove(sort, QPoint(4, 4));
    // The tooltip is already visible from the first button, so waiting for visibility would
    // succeed at once with the old text. The changed text is the sign that the second move has
    // arrived.
    QTRY_COMPARE(tip->text(), QString("Sort"));
    QVERIFY(tip->isVisible());
    // At 15 twips to the pixel, 234 twips are 15.6 pixels, rounded to the 16 used here. The height
    // is the same for each button because it depends on the strip alone.
    QCOMPARE(tip->pos(), QPoint(strip.x() + sort->x() + 16, stripBottom));

    // Off the buttons on the strip, then over the client area: hidden both times.
    const QPoint gap(toolbarSlotPixels(4).x() + 9, 9);
    // Checks the test's own assumption: if a button stood in slot 4, the next move would show a
    // tooltip and not hide one.
    QVERIFY(p.window->toolbar()->childAt(gap) == nullptr);
    QTest::mouseMove(p.window->toolbar(), gap);
    QTRY_VERIFY(!tip->isVisible());
    QTest::mouseMove(sort, QPoint(5, 5));
    QTRY_VERIFY(tip->isVisible());
    QTest::mouseMove(p.window->mdiArea()->viewport(), QPoint(p.window->mdiArea()->viewport()->width() - 5,
                                                             p.window->mdiArea()->viewport()->height() - 5));
    QTRY_VERIFY(!tip->isVisible());
}

void FrmCrownbookTest::tooltipHidesAfterItsTimer()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    frmTooltip* tip = p.window->tooltip();
    QTest::mouseMove(p.window->toolbarButton(1), QPoint(8, 8));
    QTRY_VERIFY(tip->isVisible());
    // Started only once the tooltip has been seen, a little after it appeared, so the measured
    // time is slightly shorter than the real one. The lower limit below has to allow for that
    // difference.
    QElapsedTimer resting;
    resting.start();
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    QVERIFY2(resting.elapsed() >= 1500, "hidden before its time");

    // The next move over the same button shows it again.
    QTest::mouseMove(p.window->toolbarButton(1), QPoint(9, 9));
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QString("Games List"));
}

void FrmCrownbookTest::centreFormClampsADialogLargerThanTheMainWindow_data()
{
    QTest::addColumn<QRect>("mainWindow");

    QTest::newRow("main window at the top left") << QRect(10, 10, 300, 200);
    QTest::newRow("main window at the bottom right") << QRect(0, 0, 300, 200); // moved below
}

void FrmCrownbookTest::centreFormClampsADialogLargerThanTheMainWindow()
{
    QFETCH(QRect, mainWindow);
    Program& p = *m_program;
    const QRect screen = p.window->screen()->availableGeometry();
    QRect placedMain = mainWindow;
    // A top left corner of (0, 0) marks the second row and is not a position to use. The table
    // cannot know the size of the screen, so the real place is worked out here, 10 pixels in from
    // the bottom right.
    if (mainWindow.topLeft() == QPoint(0, 0))
        placedMain.moveBottomRight(screen.bottomRight() - QPoint(10, 10));
    p.window->setGeometry(placedMain);
    QVERIFY(p.showActive());

    QDialog dialog(p.window.get());
    // Large enough that centring over a small window in a corner must leave the screen. On a
    // screen of 1920 x 1080 the dialog is 1440 x 810; over a window whose middle is near x = 160
    // its left edge would be at about 160 - 720 = -560, so it has to be pulled back to the
    // screen's left edge.
    dialog.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    CentreForm(dialog);
    const QRect frame = p.window->frameGeometry();
    const QRect placed(dialog.pos(), dialog.size());
    QVERIFY2(screen.contains(placed), "pulled back onto the screen");
    // Each edge is either centred over the main window or held by the screen's edge.
    const QPoint centred = frame.center() - QPoint(placed.width() / 2, placed.height() / 2);
    QVERIFY(placed.left() == screen.left() || placed.right() == screen.right() ||
            placed.left() == centred.x());
    QVERIFY(placed.top() == screen.top() || placed.bottom() == screen.bottom() ||
            placed.top() == centred.y());
    // At least one direction must differ from the centred position. Otherwise nothing was pulled
    // back and the row did not test what it is for.
    QVERIFY(placed.left() != centred.x() || placed.top() != centred.y());
}

void FrmCrownbookTest::statusLine()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    QCOMPARE(p.window->statusLabel()->text(), QString("Ready"));
    // Sent through the host in the context, the way code that knows only the context reaches the
    // status line.
    p.context.host->SetStatus("Refreshing games list...");
    QCOMPARE(p.window->statusLabel()->text(), QString("Refreshing games list..."));
    QVERIFY(p.window->statusLabel()->isVisible());
    p.context.host->SetStatus("Ready");
    QCOMPARE(p.window->statusLabel()->text(), QString("Ready"));
    QCOMPARE(p.context.host->mainWidget(), p.window.get());
}

void FrmCrownbookTest::resizeHidesTheActiveChildsCursor()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.window->resize(600, 420); // no child: nothing to call
    TestChild* first = p.open(ChildKind::Game);
    TestChild* second = p.open(ChildKind::Events);
    // Opening and activating the child may already have led to calls, so only the increase after
    // this point is compared.
    const int before = second->hideCursorCalls;
    p.window->resize(700, 500);
    // The resize may reach the window only when events are processed, hence the wait. It has to
    // cause exactly one call, and only for the active child: first stays at 0.
    QTRY_COMPARE(second->hideCursorCalls, before + 1);
    QCOMPARE(first->hideCursorCalls, 0);
}

void FrmCrownbookTest::closeAllAsksEachModifiedChildInTurn()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    TestChild* a = p.open(ChildKind::Game);
    p.open(ChildKind::GamesList);
    TestChild* c = p.open(ChildKind::Game);
    a->modified = true;
    c->modified = true;
    // Answers are used in the order of the questions, so Yes goes to "Game 3" and No to "Game 1".
    // The games list between them is not modified and asks nothing; a third question would find no
    // answer in the script.
    p.prompter.script({Answer::Yes, Answer::No});

    p.window->menus().action({MenuKind::Window, 4})->trigger();
    QVERIFY(p.window->mdiArea()->subWindowList().isEmpty());
    // The active window first, then the others in the order they were last active.
    QCOMPARE(p.prompter.texts(),
             (std::vector<std::string>{"Save changes to Game 3?", "Save changes to Game 1?"}));
    QCOMPARE(p.prompter.last().title, std::string("Confirm..."));
    QCOMPARE(p.visibleTitles(), fixedTitles);
    QCOMPARE(p.visibleButtons(), fixedButtons);
}

void FrmCrownbookTest::closeAllKeepsARefusingChildAndClosesTheRest()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.open(ChildKind::Events);
    TestChild* keeper = p.open(ChildKind::Game);
    p.open(ChildKind::Sites);
    keeper->refuses = true;

    // One refusal makes the result false but does not end the round. The game was opened between
    // the other two, and both of those still close.
    QVERIFY(!p.window->closeAll());
    QCOMPARE(p.window->childWindows(), QList<ChildWindow*>{keeper});
    // Asked once: closeAll() does not return to a child that has refused.
    QCOMPARE(keeper->closeRequests, 1);
    QCOMPARE(p.active(), keeper);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Game"});

    // Nor does the main window close while the child refuses; once it agrees, both go.
    QVERIFY(!p.window->close());
    QVERIFY(p.window->isVisible());
    // One request came from closeAll() and one from close(), so closing the main window asks its
    // children again.
    QCOMPARE(keeper->closeRequests, 2);
    keeper->refuses = false;
    QVERIFY(p.window->close());
    QVERIFY(p.window->mdiArea()->subWindowList().isEmpty());
    // The state has been written by the time the window is closed. The default "<absent>" tells a
    // missing entry from a stored "0".
    QCOMPARE(p.settings.ReadSetting("Settings", "Windowstate", "<absent>"), QString("0"));
}

void FrmCrownbookTest::windowListShowsTheOpenChildren()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    QMenu* menu = p.window->menus().menu(MenuKind::Window);
    // The window list is brought up to date when the menu is about to open. Emitting the signal
    // does that without a real popup, and each later check has to emit it again first.
    emit menu->aboutToShow();
    QVERIFY(p.window->windowListActions().isEmpty());

    TestChild* game = p.open(ChildKind::Game);
    TestChild* list = p.open(ChildKind::GamesList);
    // The title changes after the window was opened, and the list has to show the new one. A
    // single "&" in a menu text marks the shortcut letter, so the one in the title must be doubled
    // to appear as itself.
    list->setWindowTitle("Games & positions");
    emit menu->aboutToShow();
    QStringList captions;
    QList<bool> checked;
    for (const QAction* a : p.window->windowListActions()) {
        captions << a->text();
        checked << a->isChecked();
    }
    QCOMPARE(captions, (QStringList{"&1 Game 1", "&2 Games && positions"}));
    // The games list is active but stands second, so the entries follow the order of opening and
    // the check mark alone shows which window is active.
    QCOMPARE(checked, (QList<bool>{false, true}));
    QCOMPARE(menu->actions().size(), 5 + 1 + 2); // the commands, a separator, the windows

    p.window->windowListActions().first()->trigger();
    QCOMPARE(p.active(), game);
    QCOMPARE(p.visibleTitles(), fixedTitles + QStringList{"&Game"});

    game->parentWidget()->close();
    emit menu->aboutToShow();
    QCOMPARE(p.window->windowListActions().size(), 1);
    // The list is replaced, not added to: one window left gives 5 + 1 + 1 = 7 entries, without
    // remains of the earlier two.
    QCOMPARE(menu->actions().size(), 5 + 1 + 1);
}

void FrmCrownbookTest::tiling_data()
{
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<int>("count");
    // The number of different left edges the windows should have, whatever the number of rows.
    QTest::addColumn<int>("columns");

    QTest::newRow("vertically, two: side by side") << true << 2 << 2;
    QTest::newRow("vertically, three") << true << 3 << 3;
    // Up to three windows stand in a single row or column. With five the direction still matters:
    // three columns when tiled vertically, two when tiled horizontally.
    QTest::newRow("vertically, five: a grid") << true << 5 << 3;
    QTest::newRow("horizontally, two: one above the other") << false << 2 << 1;
    QTest::newRow("horizontally, three") << false << 3 << 1;
    QTest::newRow("horizontally, five: a grid") << false << 5 << 2;
}

void FrmCrownbookTest::tiling()
{
    QFETCH(bool, sideBySide);
    QFETCH(int, count);
    QFETCH(int, columns);
    Program& p = *m_program;
    QVERIFY(p.showActive());
    for (int i = 0; i < count; ++i) p.open(i % 2 ? ChildKind::GamesList : ChildKind::Game);
    QMdiArea* area = p.window->mdiArea();
    // A maximised window would go on covering the area, so tiling has to restore it before it can
    // place it.
    area->subWindowList().first()->showMaximized();

    p.window->runCommand({MenuKind::Window, sideBySide ? 0 : 1});
    // The windows cover the whole area without overlapping.
    const QRect whole(QPoint(0, 0), area->viewport()->size());
    QRegion covered;
    // The region and the sum are needed together. The region shows that there is no gap, but it
    // counts an overlap once; the sum counts it twice. Two windows 300 wide in an area 500 wide
    // could cover it fully, yet their widths add up to 600.
    int coveredArea = 0;
    QSet<int> lefts;
    for (const QMdiSubWindow* w : area->subWindowList()) {
        QVERIFY(!w->isMaximized());
        QVERIFY(whole.contains(w->geometry()));
        covered += w->geometry();
        coveredArea += w->width() * w->height();
        lefts << w->x();
    }
    QCOMPARE(coveredArea, whole.width() * whole.height());
    QCOMPARE(covered, QRegion(whole));
    // A set keeps equal left edges once, so windows standing below one another count as a single
    // column.
    QCOMPARE(int(lefts.size()), columns);
}

void FrmCrownbookTest::cascadeKeepsSizesAndPutsTheActiveWindowOnTop()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.open(ChildKind::Game);
    p.open(ChildKind::GamesList);
    TestChild* sites = p.open(ChildKind::Sites);
    TestChild* game = p.open(ChildKind::Game);
    QMdiArea* area = p.window->mdiArea();
    QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Taken before the next line maximises a window. Each child asks for the same size, so one
    // frame can serve as the measure for all four.
    const QSize size = windows[0]->size();
    windows[1]->showMaximized();
    p.window->activateChild(*sites);

    p.window->runCommand({MenuKind::Window, 2});
    QCOMPARE(p.active(), sites);
    // The stacking order runs from the bottom to the top, so the last entry is the window in
    // front.
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    QCOMPARE(stack.last()->widget(), sites);
    int previous = -1;
    for (const QMdiSubWindow* w : stack) {
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->size(), size);
        // Equal x and y keep the windows on a diagonal, and x has to grow with each window further
        // up. That leaves a part of every lower window in view. The row starts at (0, 0) with the
        // lowest one.
        QCOMPARE(w->x(), w->y());
        QVERIFY(w->x() > previous);
        previous = w->x();
    }
    QCOMPARE(stack.first()->pos(), QPoint(0, 0));
    QVERIFY(game->isVisible());
}

void FrmCrownbookTest::arrangeIconsLinesUpMinimisedWindows()
{
    Program& p = *m_program;
    QVERIFY(p.showActive());
    p.open(ChildKind::Game);
    p.open(ChildKind::Players);
    p.open(ChildKind::Sites);
    QMdiArea* area = p.window->mdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // Puts the icons at scattered places first, so that the expected row can only come from the
    // command.
    windows[0]->move(200, 30);
    windows[2]->move(90, 120);

    p.window->runCommand({MenuKind::Window, 3});
    const int bottom = area->viewport()->height();
    // QRect counts its bottom edge as part of the rectangle: bottom is top + height - 1. A window
    // that touches the lower edge of a 400 pixel high area therefore has its bottom at 399.
    QCOMPARE(windows[0]->geometry().bottomLeft(), QPoint(0, bottom - 1));
    // The second icon starts where the first one ends. windows[1] is not minimised and takes no
    // place in the row.
    QCOMPARE(windows[2]->geometry().bottomLeft(), QPoint(windows[0]->width(), bottom - 1));

    // Tiling leaves the row of icons free.
    p.window->tileHorizontally();
    QVERIFY(windows[1]->geometry().bottom() < windows[0]->geometry().top());
    QCOMPARE(windows[1]->geometry().top(), 0);

    // A row too short for all icons goes on in the row above; tiling stays above both rows.
    windows[1]->showMinimized();
    const int iconWidth = windows[0]->width();
    // Keeps whatever the main window needs beside the area and sets the area itself to two and a
    // half icons. With icons 200 wide that is 500: two fit into a row, and the third would end at
    // 600.
    p.window->resize(p.window->width() - area->viewport()->width() + iconWidth * 2 + iconWidth / 2,
                     p.window->height());
    // The area gets its new width only after the resize has been handled; arranging before that
    // would use the old one.
    QTRY_COMPARE(area->viewport()->width(), iconWidth * 2 + iconWidth / 2);
    p.window->arrangeIcons();
    const int rowTop = area->viewport()->height() - windows[0]->height();
    QCOMPARE(windows[0]->pos(), QPoint(0, rowTop));
    // windows[1] was minimised last but stands second, so the icons follow the order in which the
    // windows were opened. The third then begins the row above, again at the left edge.
    QCOMPARE(windows[1]->pos(), QPoint(iconWidth, rowTop));
    QCOMPARE(windows[2]->pos(), QPoint(0, rowTop - windows[2]->height()));
}

void FrmCrownbookTest::screenshots()
{
    Program& p = *m_program;
    p.window->setWindowTitle(StartUp::caption());
    p.window->resize(720, 500);
    QVERIFY(p.showActive());
    const QString empty = QDir::temp().filePath("crownbook-main-window-empty.png");
    QVERIFY(p.window->grab().save(empty));

    p.open(ChildKind::GamesList);
    TestChild* game = p.open(ChildKind::Game);
    QCOMPARE(game->size(), QSize(220, 140)); // its own size inside the frame
    p.window->cascade();
    // Button 9 belongs to game windows and is there to point at because the game is the active
    // child.
    QTest::mouseMove(p.window->toolbarButton(9), QPoint(9, 9));
    QTRY_VERIFY(p.window->tooltip()->isVisible());
    // The tooltip is a window of its own: painted over the main window where it stands.
    QPixmap shot = p.window->grab();
    {
        // The block ends the painter before the picture is saved below, since a pixmap should not
        // be used while a painter is still active on it.
        QPainter painter(&shot);
        // The tooltip's position is in screen coordinates, while the painter works in those of the
        // main window, hence the mapping.
        painter.drawPixmap(p.window->mapFromGlobal(p.window->tooltip()->pos()), p.window->tooltip()->grab());
    }
    const QString withChild = QDir::temp().filePath("crownbook-main-window-game.png");
    QVERIFY(shot.save(withChild));
    qInfo("main window screenshots: %s %s", qPrintable(empty), qPrintable(withChild));
}

QTEST_MAIN(FrmCrownbookTest)
#include "frmcrownbook_test.moc"
