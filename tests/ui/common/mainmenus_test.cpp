/*
 * Checks the main menus and the toolbar against the fixed numbers the program acts on: each tested
 * item must report the right pair of menu kind and code, and each tested toolbar button the right
 * command and slot. The menu tests build a fresh menu bar, reach items by their captions, then
 * compare what the items report or record what a callback receives. The toolbar tests need no
 * widgets, since they compare plain values returned for a button, a slot or the visible child.
 * Tests that come with a _data partner run once per row of its table, and no state passes from one
 * test to the next.
 */
#include "mainmenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <map>
#include <optional>
#include <set>

using namespace cb;

// The test tables store these types in QVariant columns, so they must be declared as metatypes.
// The macro specialises a Qt template, which is why it stands outside any namespace and ahead of
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(cb::MenuKind)
Q_DECLARE_METATYPE(std::optional<cb::MenuKind>)

namespace cb {
// Readable failure messages for QCOMPARE.
char* toString(const MenuCommand& c)
{
    // QCOMPARE finds this overload through the namespace of its argument, so it has to live in cb.
    // It takes ownership of the returned buffer and frees it. The kind appears as its enum number,
    // not as a name.
    return QTest::toString(QString("(%1, %2)").arg(static_cast<int>(c.kind)).arg(c.code));
}
char* toString(const ToolbarPlacement& p)
{
    // A placement {4, 5} reads "button 4 in slot 5".
    return QTest::toString(QString("button %1 in slot %2").arg(p.button).arg(p.slot));
}
} // namespace cb

namespace {

// The action reached by following captions from the menu bar, e.g. {"&Game", "&Moves", "Pr&omote"}.
QAction* findItem(const QMenuBar& bar, const QStringList& path)
{
    // Walks down one level per caption. Captions are compared whole, with the ampersand of the
    // access key, so "Promote" would not find "Pr&omote".
    QList<QAction*> level = bar.actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : level)
            if (a->text() == caption) found = a;
        // A caption missing at its level ends the search with null, which callers can report as a
        // missing item. An empty path gives null too.
        if (!found) return nullptr;
        if (found->menu()) level = found->menu()->actions();
    }
    return found;
}

// Every code an item of `title` reports, walking its submenus.
void collectCodes(const std::vector<MenuItem>& items, std::set<int>& codes)
{
    // An item's own command is collected whether or not it has a submenu, and the recursion ends
    // at items whose submenu is empty.
    for (const MenuItem& item : items) {
        if (item.command) codes.insert(item.command->code);
        collectCodes(item.submenu, codes);
    }
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table for the test of the same name instead of running as a test.
class MainMenusTest : public QObject {
    Q_OBJECT

private slots:
    void itemReportsItsCommand_data();
    void itemReportsItsCommand();
    void gameMenuCodesAreExactlyTheCodesInUse();
    void accessKeysAreDistinctInEveryMenu();
    void titlesInOrderWithChildTitlesHidden();
    void triggeringAnItemCallsBack();
    void fileMenuOffersTheListExportWhileTheListTitleShows();
    void hiddenTitleDisablesItsShortcuts();
    void toolbarClick_data();
    void toolbarClick();
    void arrangeToolbar_data();
    void arrangeToolbar();
    void toolbarSlots();
};

void MainMenusTest::itemReportsItsCommand_data()
{
    // The path holds the captions as findItem expects them, from the title in the menu bar down to
    // the item.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<MenuKind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shortcut");

    QTest::newRow("File New Game") << QStringList{"&File", "&New Game"} << MenuKind::File << 0 << "Ctrl+N";
    QTest::newRow("File Games List") << QStringList{"&File", "Games &List"} << MenuKind::File << 1
                                     << "Ctrl+L";
    // The code is the item's index with separators counted, so adding or removing a separator
    // above an item shifts its number.
    QTest::newRow("File Change Database after separator")
        << QStringList{"&File", "&Change Database..."} << MenuKind::File << 5 << "";
    QTest::newRow("File Exit") << QStringList{"&File", "E&xit"} << MenuKind::File << 6 << "";
    QTest::newRow("File New Library") << QStringList{"&File", "New Li&brary..."} << MenuKind::File << 7 << "";
    QTest::newRow("File Print") << QStringList{"&File", "&Print..."} << MenuKind::File << FilePrint << "";
    QTest::newRow("File Print Preview")
        << QStringList{"&File", "Print Pre&view..."} << MenuKind::File << FilePrintPreview << "";
    // The Import submenu hangs under File but has a kind of its own, so its codes begin again at 0
    // and do not collide with those of File.
    QTest::newRow("Import Library first")
        << QStringList{"&File", "&Import Game(s)", "&Library..."} << MenuKind::Import << 0 << "";
    QTest::newRow("Import PGN") << QStringList{"&File", "&Import Game(s)", "&PGN..."} << MenuKind::Import << 1
                                << "";
    QTest::newRow("Import text") << QStringList{"&File", "&Import Game(s)", "&Text game file..."}
                                 << MenuKind::Import << 3 << "";
    QTest::newRow("Admin Options after separator")
        << QStringList{"&Admin", "&Options"} << MenuKind::Admin << 6 << "";
    QTest::newRow("Window Close All") << QStringList{"&Window", "Close &All"} << MenuKind::Window << 4 << "";
    QTest::newRow("Help About") << QStringList{"&Help", "&About..."} << MenuKind::Help << 2 << "";
    QTest::newRow("Game Information")
        << QStringList{"&Game", "&Information..."} << MenuKind::Game << 0 << "Ctrl+I";
    QTest::newRow("Game Save") << QStringList{"&Game", "&Save"} << MenuKind::Game << 1 << "Ctrl+S";
    QTest::newRow("Export Text keeps the Export code")
        << QStringList{"&Game", "&Export", "&Text"} << MenuKind::Game << 2 << "";
    QTest::newRow("Export Web page") << QStringList{"&Game", "&Export", "&Web page..."} << MenuKind::Game
                                     << 161 << "";
    // Items in the submenus of Game keep the kind Game and are told apart by number range: 102 and
    // 103 here under Board, 202 under Notation, 120 and up under Moves, 140 and up under Find.
    QTest::newRow("Board Colour/Monochrome")
        << QStringList{"&Game", "&Board", "&Colour/Monochrome"} << MenuKind::Game << 102 << "";
    QTest::newRow("Board Edit") << QStringList{"&Game", "&Board", "&Edit"} << MenuKind::Game << 103
                                << "Ctrl+E";
    QTest::newRow("Notation None") << QStringList{"&Game", "&Board", "&Notation", "&None"} << MenuKind::Game
                                   << 202 << "";
    QTest::newRow("Moves Delete after separator")
        << QStringList{"&Game", "&Moves", "&Delete..."} << MenuKind::Game << 126 << "";
    QTest::newRow("Moves First shows Home")
        << QStringList{"&Game", "&Moves", "&First"} << MenuKind::Game << 120 << "Home";
    QTest::newRow("Moves Last shows End")
        << QStringList{"&Game", "&Moves", "&Last"} << MenuKind::Game << 121 << "End";
    QTest::newRow("Moves Previous shows Left")
        << QStringList{"&Game", "&Moves", "&Previous"} << MenuKind::Game << 122 << "Left";
    QTest::newRow("Moves Next shows Right")
        << QStringList{"&Game", "&Moves", "&Next"} << MenuKind::Game << 123 << "Right";
    QTest::newRow("Moves Promote, not P as Previous")
        << QStringList{"&Game", "&Moves", "Pr&omote"} << MenuKind::Game << 127 << "";
    QTest::newRow("Export playing-program game file")
        << QStringList{"&Game", "&Export", "&Playing-program game file..."} << MenuKind::Game << 162 << "";
    QTest::newRow("Moves Annotate") << QStringList{"&Game", "&Moves", "&Annotate..."} << MenuKind::Game << 129
                                    << "";
    QTest::newRow("Find Position") << QStringList{"&Game", "&Find", "&Position"} << MenuKind::Game << 140
                                   << "Ctrl+P";
    QTest::newRow("Find From this position")
        << QStringList{"&Game", "&Find", "&From this position..."} << MenuKind::Game << 145 << "Ctrl+F";
    QTest::newRow("Find To this position")
        << QStringList{"&Game", "&Find", "&To this position..."} << MenuKind::Game << 146 << "";
    QTest::newRow("Game Undo") << QStringList{"&Game", "&Undo"} << MenuKind::Game << 7 << "Ctrl+Z";
    QTest::newRow("Game Redo") << QStringList{"&Game", "&Redo"} << MenuKind::Game << 8 << "Ctrl+Shift+Z";
    QTest::newRow("Game Opening Explorer") << QStringList{"&Game", "Opening E&xplorer"} << MenuKind::Game << 10 << "Ctrl+T";
    // A code means something only together with its kind: 2 is Delete Game here, the text export
    // under Game and About under Help.
    QTest::newRow("Games List Delete Game")
        << QStringList{"Games &List", "&Delete Game"} << MenuKind::GamesList << 2 << "";
    QTest::newRow("Games List Export Listed Games")
        << QStringList{"Games &List", "&Export Listed Games..."} << MenuKind::GamesList << 4 << "";
    QTest::newRow("Games List Export as Web Page")
        << QStringList{"Games &List", "Export Listed Games as &Web Page..."} << MenuKind::GamesList << 6
        << "";
    QTest::newRow("Events Edit") << QStringList{"&Events", "&Edit Event..."} << MenuKind::Events << 0 << "";
    QTest::newRow("Markers Add") << QStringList{"&Markers", "&Add Marker..."} << MenuKind::Markers << 1 << "";
    QTest::newRow("Players Delete") << QStringList{"&Players", "&Delete Player..."} << MenuKind::Players << 2
                                    << "";
    QTest::newRow("Results Edit") << QStringList{"&Results", "&Edit Result..."} << MenuKind::Results << 0
                                  << "";
    QTest::newRow("Sites Delete") << QStringList{"&Sites", "&Delete Site..."} << MenuKind::Sites << 2 << "";
}

void MainMenusTest::itemReportsItsCommand()
{
    QFETCH(QStringList, path);
    QFETCH(MenuKind, kind);
    QFETCH(int, code);
    QFETCH(QString, shortcut);

    QMenuBar bar;
    const MainMenus menus = buildMainMenus(bar, {});
    QAction* action = findItem(bar, path);
    // A failed check leaves the test function at once, so the lines below can dereference the
    // action. The message names the path that was not found.
    QVERIFY2(action, qPrintable(path.join(" > ")));
    const std::optional<MenuCommand> command = commandOf(*action);
    QVERIFY(command);
    QCOMPARE(command->kind, kind);
    QCOMPARE(command->code, code);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // The way back from command to item must give the very same action. This matters where two
    // items share a command: File also offers the list export as GamesList 4, yet the lookup has
    // to return the item under the Games List title.
    QCOMPARE(menus.action(*command), action);
    // Redo answers the second common key as well.
    if (code == 8 && kind == MenuKind::Game)
        QCOMPARE(action->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
}

void MainMenusTest::gameMenuCodesAreExactlyTheCodesInUse()
{
    // Separators and submenu titles (2, 3, 4, 5, 6, 9, 101, 125, 128, 144) take an index but
    // report nothing, so these and only these codes reach the game window; the text export
    // keeps the code 2 of the Export item.
    std::set<int> codes;
    // Reads the description of the menu, not a built menu bar, so no widget is needed here.
    collectCodes(menuTitle(MenuKind::Game).items, codes);
    const std::set<int> inUse{0,   1,   2,   7,   8,   10,  100, 102, 103, 120, 121, 122, 123, 124,
                              126, 127, 129, 140, 141, 142, 143, 145, 146, 161, 162, 200, 201, 202};
    // Both a missing and an extra code fail. Being sets, they do not show whether two items share
    // a code.
    QCOMPARE(codes, inUse);
}

void MainMenusTest::accessKeysAreDistinctInEveryMenu()
{
    // One key, one item: a letter that two items share only moves between them.
    QMenuBar bar;
    buildMainMenus(bar, {});
    // A work list takes the place of recursion: it starts with the titles in the menu bar, and
    // each submenu met on the way is added to it.
    std::vector<std::pair<QString, QList<QAction*>>> menus{{QStringLiteral("menu bar"), bar.actions()}};
    while (!menus.empty()) {
        // The entry is copied, because pop_back destroys the one in the vector.
        const auto [name, actions] = menus.back();
        menus.pop_back();
        // Starts empty for each menu, since a letter has to be unique only among the items shown
        // side by side. "&Export" and "&Edit" may both use E in different menus.
        std::map<QChar, QString> taken;
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // Also makes sure a character follows the ampersand, so that reading the one at amp +
            // 1 stays inside the text.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(),
                     qPrintable(name + ": " + text + " has no access key"));
            // Access keys ignore case, so "&Export" and "E&xit" are entered as e and x.
            const QChar key = text.at(amp + 1).toLower();
            QVERIFY2(!taken.contains(key),
                     qPrintable(name + ": " + taken[key] + " and " + text + " share a key"));
            taken[key] = text;
            if (action->menu()) menus.emplace_back(text, action->menu()->actions());
        }
    }
}

void MainMenusTest::titlesInOrderWithChildTitlesHidden()
{
    QMenuBar bar;
    const MainMenus menus = buildMainMenus(bar, {});
    QStringList captions;
    QStringList shown;
    // actions() lists hidden titles as well, which lets one loop gather both the full order and
    // the visible part.
    for (QAction* a : bar.actions()) {
        captions << a->text();
        if (a->isVisible()) shown << a->text();
    }
    QCOMPARE(captions, (QStringList{"&File", "&Admin", "&Window", "&Help", "&Game", "Games &List", "&Events",
                                    "&Markers", "&Players", "&Results", "&Sites"}));
    QCOMPARE(shown, (QStringList{"&File", "&Admin", "&Window", "&Help"}));

    // Showing one child title must not bring up another: Game stays hidden while Games List
    // appears.
    menus.setTitleVisible(MenuKind::GamesList, true);
    QVERIFY(menus.isTitleVisible(MenuKind::GamesList));
    QVERIFY(!menus.isTitleVisible(MenuKind::Game));
    QCOMPARE(menus.menu(MenuKind::Sites)->objectName(), QString("mnuSites"));
}

void MainMenusTest::triggeringAnItemCallsBack()
{
    QMenuBar bar;
    std::vector<MenuCommand> chosen;
    const MainMenus menus = buildMainMenus(bar, [&](const MenuCommand& c) { chosen.push_back(c); });
    // The title of Game starts hidden, so it is shown before one of its items is triggered.
    menus.setTitleVisible(MenuKind::Game, true);

    findItem(bar, {"&Game", "&Moves", "Pr&omote"})->trigger();
    // Though reached through File, this item must report the kind Import. The comparison below
    // also fixes the order of the two calls.
    findItem(bar, {"&File", "&Import Game(s)", "&Voltaris game file..."})->trigger();
    QCOMPARE(chosen, (std::vector<MenuCommand>{{MenuKind::Game, 127}, {MenuKind::Import, 2}}));
}

void MainMenusTest::fileMenuOffersTheListExportWhileTheListTitleShows()
{
    QMenuBar bar;
    std::vector<MenuCommand> chosen;
    const MainMenus menus = buildMainMenus(bar, [&](const MenuCommand& c) { chosen.push_back(c); });
    QAction* item = findItem(bar, {"&File", "&Export Listed Games..."});
    QVERIFY(item);
    // The item follows the Games List title, which is hidden in a newly built menu bar.
    QVERIFY(!item->isVisible());
    menus.setTitleVisible(MenuKind::GamesList, true);
    QVERIFY(item->isVisible());
    item->trigger();
    // The callback receives the command of the list's own item, not a File code, so one handler
    // serves both places.
    QCOMPARE(chosen, (std::vector<MenuCommand>{{MenuKind::GamesList, 4}}));
    menus.setTitleVisible(MenuKind::GamesList, false);
    QVERIFY(!item->isVisible());
    // The items after it keep their codes.
    QCOMPARE(commandOf(*findItem(bar, {"&File", "E&xit"})),
             (std::optional<MenuCommand>{{MenuKind::File, 6}}));
}

void MainMenusTest::hiddenTitleDisablesItsShortcuts()
{
    // Ctrl+S must not reach a games list (whose code 1 is Sort) while the Game title is hidden.
    QMainWindow window;
    std::vector<MenuCommand> chosen;
    const MainMenus menus =
        buildMainMenus(*window.menuBar(), [&](const MenuCommand& c) { chosen.push_back(c); });
    window.show();
    // Shortcuts fire only in the active window, so keys sent before activation would be lost and
    // the test would fail for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+N belongs to the visible File title. Its arrival proves that keys do reach the window,
    // so the missing Ctrl+S is due to the hidden title.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(chosen, (std::vector<MenuCommand>{{MenuKind::File, 0}}));

    menus.setTitleVisible(MenuKind::Game, true);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(chosen.back(), (MenuCommand{MenuKind::Game, 1}));

    // Hiding the title again after it was shown must switch its shortcuts off too, tried here with
    // Ctrl+F, the key of Game code 145. The record is cleared first, so that any call at all fails
    // the check.
    menus.setTitleVisible(MenuKind::Game, false);
    chosen.clear();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(chosen.empty());
}

void MainMenusTest::toolbarClick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<std::optional<MenuKind>>("visibleChild");
    // Where runs is false, the kind and code in the row are mere fillers and are not compared.
    QTest::addColumn<bool>("runs");
    QTest::addColumn<MenuKind>("kind");
    QTest::addColumn<int>("code");

    using K = MenuKind;
    const std::optional<K> none;
    QTest::newRow("0 New Game") << 0 << none << true << K::File << 0;
    // Button numbers are not menu codes: button 2 stands for File code 5.
    QTest::newRow("2 Change Database is File item 5") << 2 << none << true << K::File << 5;
    QTest::newRow("3 Using Crownbook is Help Contents") << 3 << none << true << K::Help << 0;
    QTest::newRow("6 Rotate Board") << 6 << std::optional<K>(K::Game) << true << K::Game << 100;
    QTest::newRow("10 From this position") << 10 << std::optional<K>(K::Game) << true << K::Game << 145;
    QTest::newRow("13 Delete in a games list")
        << 13 << std::optional<K>(K::GamesList) << true << K::GamesList << 2;
    // Buttons 15 to 17 are shared by the reference lists. The visible child supplies the kind and
    // the button the code: 15 gives 0, 16 gives 1 and 17 gives 2.
    QTest::newRow("15 Edit in Events") << 15 << std::optional<K>(K::Events) << true << K::Events << 0;
    QTest::newRow("17 Delete in Players") << 17 << std::optional<K>(K::Players) << true << K::Players << 2;
    QTest::newRow("16 Add in Sites") << 16 << std::optional<K>(K::Sites) << true << K::Sites << 1;
    QTest::newRow("17 without a reference list") << 17 << none << false << K::File << 0;
    // A visible child is not enough; it has to be of a kind the button belongs to.
    QTest::newRow("17 with a game window") << 17 << std::optional<K>(K::Game) << false << K::File << 0;
    QTest::newRow("18 is no button") << 18 << none << false << K::File << 0;
}

void MainMenusTest::toolbarClick()
{
    QFETCH(int, button);
    QFETCH(std::optional<MenuKind>, visibleChild);
    QFETCH(bool, runs);
    QFETCH(MenuKind, kind);
    QFETCH(int, code);

    const std::optional<MenuCommand> command = toolbarCommand(button, visibleChild);
    QCOMPARE(command.has_value(), runs);
    // The command is dereferenced only where one is expected, as an empty optional holds no value
    // to compare.
    if (runs) QCOMPARE(*command, (MenuCommand{kind, code}));
}

using Placements = std::vector<ToolbarPlacement>;
Q_DECLARE_METATYPE(Placements)

void MainMenusTest::arrangeToolbar_data()
{
    QTest::addColumn<std::optional<MenuKind>>("visibleChild");
    QTest::addColumn<Placements>("expected");

    // Each pair is a button and its slot. These four are present whatever child is visible, and in
    // the first four slots.
    const Placements fixed{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // Appends to a copy, so the fixed part stays the same for every row. The order counts, because
    // vectors are compared element by element.
    auto with = [&](Placements extra) {
        Placements all = fixed;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    QTest::newRow("no child") << std::optional<MenuKind>() << fixed;
    // Slot 4 stays empty as a gap after the fixed buttons. The groups for the different children
    // all begin at slot 5, so button 4, 11 or 15 takes that place in turn.
    QTest::newRow("game window") << std::optional<MenuKind>(MenuKind::Game)
                                 << with({{4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}});
    QTest::newRow("games list") << std::optional<MenuKind>(MenuKind::GamesList)
                                << with({{11, 5}, {12, 6}, {13, 7}, {14, 8}});
    QTest::newRow("markers list") << std::optional<MenuKind>(MenuKind::Markers)
                                  << with({{15, 5}, {16, 6}, {17, 7}});
}

void MainMenusTest::arrangeToolbar()
{
    QFETCH(std::optional<MenuKind>, visibleChild);
    QFETCH(Placements, expected);
    // The cb:: is required: inside the class the plain name would find this test method, which
    // hides the free function.
    QCOMPARE(cb::arrangeToolbar(visibleChild), expected);
}

void MainMenusTest::toolbarSlots()
{
    QCOMPARE(toolbarSlotTwips(0), QPoint(27, 27));
    // Slots lie 288 twips apart in one row, so slot 5 is at x = 27 + 1440 = 1467 with y unchanged.
    QCOMPARE(toolbarSlotTwips(5), QPoint(27 + 5 * 288, 27));
    // 27 twips is 1.8 px and 288 twips 19.2 px: rounded, every slot still clears the 18-px
    // button before it.
    QCOMPARE(toolbarSlotPixels(0), QPoint(2, 2));
    // At 15 twips to the pixel, slot 1 is 315 / 15 = 21, slot 2 is 40.2 and rounds to 40, and slot
    // 4 is 78.6 and rounds to 79. Steps are thus 19 or 20 pixels. Slot 11 is the last one used, by
    // the game window.
    for (int s = 1; s <= 11; ++s) QVERIFY(toolbarSlotPixels(s).x() - toolbarSlotPixels(s - 1).x() >= 19);
}

// Creates the QApplication that menu bars and windows need before any test runs.
QTEST_MAIN(MainMenusTest)
#include "mainmenus_test.moc"
