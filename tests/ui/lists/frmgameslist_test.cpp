#include "frmgameslist.h"

#include "frmcrownbook.h"
#include "windowkinds.h"

#include "frmgamesfilter.h"
#include "frmgamessort.h"
#include "gameslistmodel.h"
#include "gameslisttestcontext.h"
#include "gamessort.h"
#include "listedgamesexport.h"
#include "mainmenus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace cb;

namespace {

// Compared word for word with the prompt shown when a listed game can no longer be found, so a
// change of wording in the window must be repeated here.
const QString QuestionText = QStringLiteral(
    "That game number no longer exists. It may have been modified or deleted. Shall I refresh this list?");

// Builds the one-character mark that a ply list holds for a game: the character whose code is the
// number, not its digits. entry(200) is therefore a single character, not the text "200".
QString entry(int number)
{
    return QString(QChar(number));
}

} // namespace

// QtTest runs the private slots in declaration order, apart from init, cleanup and the slots
// ending in _data. A _data slot fills a table, and the test of the same name then runs once for
// each row, reading the columns with QFETCH by the same name and type.
class FrmGamesListTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void caption_data();
    void caption();
    void refreshShowsStatusWithTheBusyPointer();
    void opensAGameAtItsEntry_data();
    void opensAGameAtItsEntry();
    void nothingSelectedDoesNothing();
    void staleNumberAsksToRefresh_data();
    void staleNumberAsksToRefresh();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void keysAndDoubleClick();
    void menuSelection_data();
    void menuSelection();
    void popupMenuOffersTheMenuItems();
    void sortSettingIsRead_data();
    void sortSettingIsRead();
    void acceptedSortIsStoredAndApplied();
    void acceptedFilterNarrowsTheList();
    void cancelledDialogsChangeNothing();
    void engineErrorIsShown();
    void listKeepsItsMargin();
    void mainWindowOpensAndDrivesTheList();
    void exportWritesTheListedGamesInListOrder();
    void exportStopsBetweenGamesAndKeepsWhatWasWritten();
    void exportReportsGamesGoneAndKeepsTheFileOnFailure();
    void exportIsInTheFileMenuWhileAListIsActive();

private:
    // A list of three games of the events "E1", "E2", "E3", the hit list "3,1,2" keeping all.
    std::unique_ptr<frmGamesList> listToExport();
    // The events of the games in the exported file, in its order.
    static QStringList exportedEvents(const QString& path);
    // Opens a list as the main window does, with the hit list and ply list in slots 0 and 1.
    std::unique_ptr<frmGamesList> open(const QString& hits = {}, const QString& plies = {});
    // Adds games with the context's default values. In a fresh library they are numbered from 1
    // upwards, and many tests rely on that when they name games by number.
    void addGames(int count);
    // Looks a game up by its number, since a row changes with sorting, filtering and refreshing.
    // Gives -1 when the game is not listed.
    static int rowOf(const frmGamesList& list, qint64 gameId);
    static void select(frmGamesList& list, int row);
    // The texts of the prompts shown so far. Titles, icons and buttons have to be checked through
    // the prompter itself.
    QStringList messages() const { return m_t->messages(); }

    // Holds the library, settings, buffer, host and prompter that a test shares with its windows.
    // Windows are built on its context, so they must be destroyed before it is reset; as locals of
    // the test functions they are gone by the time cleanup() runs.
    std::unique_ptr<test::GamesListTestContext> m_t;
};

// Runs before every test and again before every data row, so game numbers start afresh and no
// setting, message or buffer slot carries over from one row to the next.
void FrmGamesListTest::init()
{
    m_t = std::make_unique<test::GamesListTestContext>();
    // When a check fails in init(), QtTest skips the test function, so a library that could not be
    // made is reported here with its reason and not as a string of odd failures later.
    QVERIFY2(m_t->library.ok(), qPrintable(m_t->library.problem()));
}

void FrmGamesListTest::cleanup()
{
    m_t.reset();
}

std::unique_ptr<frmGamesList> FrmGamesListTest::open(const QString& hits, const QString& plies)
{
    // The slots must be filled before the window is built, since the list reads them while
    // opening. Calling open() without arguments writes empty strings, which also clears a hit list
    // left by an earlier open() in the same test.
    m_t->buffer[0] = hits;
    m_t->buffer[1] = plies;
    return std::make_unique<frmGamesList>(m_t->context);
}

// The loop gives up the new numbers; a test that needs one calls m_t->game() itself and keeps the
// result.
void FrmGamesListTest::addGames(int count)
{
    for (int i = 0; i < count; ++i) m_t->game();
}

int FrmGamesListTest::rowOf(const frmGamesList& list, qint64 gameId)
{
    for (int row = 0; row < list.model()->rowCount(); ++row)
        if (list.model()->gameId(row) == gameId) return row;
    return -1;
}

void FrmGamesListTest::select(frmGamesList& list, int row)
{
    // Sets the current index, which in the view also selects the row. This is what
    // openSelectedGame() and Delete() act on, so it stands in for the user's click.
    list.gamesView()->setCurrentIndex(list.model()->index(row));
}

// A hit list changes the title to "Pre-Filtered", and the number in the title counts the games
// really listed, not the numbers in the hit list.
void FrmGamesListTest::caption_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<QString>("hits");
    QTest::addColumn<QString>("caption");
    QTest::newRow("full list") << 3 << ""
                               << "Games List - 3 games";
    QTest::newRow("hit list 3,8") << 8 << "3,8"
                                  << "Pre-Filtered Games List - 2 games";
    QTest::newRow("empty library") << 0 << ""
                                   << "Games List - 0 games";
    // The library has games 1 to 3, so of "2,9" just game 2 is found and the title says 1.
    QTest::newRow("hit list with a game gone") << 3 << "2,9"
                                               << "Pre-Filtered Games List - 1 games";
    // Blanks around the numbers must not lose a hit: " 3, 8 " gives the same two games as "3,8".
    QTest::newRow("hit list with blanks") << 8 << " 3, 8 "
                                          << "Pre-Filtered Games List - 2 games";
}

void FrmGamesListTest::caption()
{
    QFETCH(int, games);
    QFETCH(QString, hits);
    QFETCH(QString, caption);
    addGames(games);
    const auto list = open(hits);
    QCOMPARE(list->windowTitle(), caption);
    // Takes the second word from the end as the count, so the title is checked against the rows
    // too: "Games List - 3 games" splits at the blanks into five parts, and part -2 is "3".
    QCOMPARE(list->model()->rowCount(), caption.section(' ', -2, -2).toInt());
    QVERIFY(messages().isEmpty());
}

void FrmGamesListTest::refreshShowsStatusWithTheBusyPointer()
{
    addGames(2);
    const auto list = open();
    // Opening a list refreshes it once, which leaves exactly these two statuses. Tests that look
    // at a later refresh therefore clear the statuses after open().
    QCOMPARE(m_t->host.statuses, (QStringList{"Refreshing games list...", "Ready"}));
    // The pointer is still busy when "Ready" is reported, so it is restored only after the last
    // status. The next check shows that no override cursor is left behind.
    QCOMPARE(m_t->host.busyAtStatus, (QList<bool>{true, true}));
    QVERIFY(!QApplication::overrideCursor());
    // Without a hit list, filter or stored sort there is no WHERE part at all, and the order falls
    // back to the game number.
    QCOMPARE(list->sql(), QStringLiteral(R"sql(SELECT * FROM "qryGamesList" ORDER BY "GameID")sql"));
}

// A ply list is a run of "|number/mark" items. The mark of the chosen game is expected in slot 1
// of the opened window, and an empty string there means that the list held no mark for it.
void FrmGamesListTest::opensAGameAtItsEntry_data()
{
    QTest::addColumn<QString>("hits");
    QTest::addColumn<QString>("plies");
    QTest::addColumn<qint64>("game");
    QTest::addColumn<QString>("entryMark");
    // Reads as game 3 at mark 5 and game 8 at mark 7, so taking the first mark for every game
    // would fail on the row "second hit".
    const QString plies = "|3/" + entry(5) + "|8/" + entry(7);
    QTest::newRow("second hit") << "3,8" << plies << qint64(8) << entry(7);
    QTest::newRow("first hit") << "3,8" << plies << qint64(3) << entry(5);
    QTest::newRow("full list") << ""
                               << "" << qint64(5) << "";
    QTest::newRow("ply list without the game") << "3,8"
                                               << "|3/" + entry(5) << qint64(8) << "";
    // Game 3 must be looked up with its leading bar. A search for "3/" alone would first match
    // inside "|33/" and return mark 9 in place of mark 200, which is also a check on marks above
    // 127.
    QTest::newRow("number inside another")
        << "3,33"
        << "|33/" + entry(9) + "|3/" + entry(200) << qint64(3) << entry(200);
    // The item ends straight after the slash, so there is no character to read; the lookup must
    // give an empty mark and not run past the end of the string.
    QTest::newRow("ply list cut short") << "3"
                                        << "|3/" << qint64(3) << "";
}

void FrmGamesListTest::opensAGameAtItsEntry()
{
    QFETCH(QString, hits);
    QFETCH(QString, plies);
    QFETCH(qint64, game);
    QFETCH(QString, entryMark);
    // Forty games make sure that the highest number used in the rows, 33, exists.
    addGames(40);
    const auto list = open(hits, plies);
    select(*list, rowOf(*list, game));
    list->openSelectedGame();
    QCOMPARE(m_t->host.opened.size(), std::size_t(1));
    // The window kind tells the host what to create, slot 0 carries the game number and slot 1 the
    // mark.
    QCOMPARE(m_t->host.opened[0].kind, ChildKind::Game);
    QCOMPARE(m_t->host.opened[0].slot0.toLongLong(), game);
    QCOMPARE(m_t->host.opened[0].slot1.toString(), entryMark);
    QVERIFY(messages().isEmpty());
}

// Covers both ways of having no selection: a filled list in which nothing has been chosen yet, and
// a list left empty because its hit list names a game that does not exist.
void FrmGamesListTest::nothingSelectedDoesNothing()
{
    addGames(3);
    for (const QString& hits : {QString(), QStringLiteral("99")}) {
        const auto list = open(hits);
        list->openSelectedGame();
        list->Delete();
        QTest::keyClick(list->gamesView(), Qt::Key_Delete);
        QTest::keyClick(list->gamesView(), Qt::Key_Return);
        QVERIFY(m_t->host.opened.empty());
        QVERIFY(messages().isEmpty());
    }
}

// The library can change while a list is open, so a listed number may be stale. Opening and
// deleting must both notice this and offer a refresh, whether the game was deleted or stored again
// under another number.
void FrmGamesListTest::staleNumberAsksToRefresh_data()
{
    QTest::addColumn<bool>("savedAgain");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("answer");
    QTest::newRow("opening a deleted game, Yes") << false << false << int(Answer::Yes);
    QTest::newRow("opening a game saved again, Yes") << true << false << int(Answer::Yes);
    QTest::newRow("opening a game saved again, No") << true << false << int(Answer::No);
    QTest::newRow("deleting a game saved again, Yes") << true << true << int(Answer::Yes);
    QTest::newRow("deleting a deleted game, No") << false << true << int(Answer::No);
}

void FrmGamesListTest::staleNumberAsksToRefresh()
{
    QFETCH(bool, savedAgain);
    QFETCH(bool, deleting);
    QFETCH(int, answer);
    addGames(3);
    const auto list = open();
    select(*list, 1);
    // Kept before the change, because after a refresh row 1 holds a different game.
    const qint64 stale = list->model()->gameId(1);
    // Both branches change the library behind the list's back: the model still shows the old
    // number, which is the state under test.
    if (savedAgain)
        m_t->saveAgain(stale);
    else
        QVERIFY(m_t->db().execute(R"sql(DELETE FROM "Games" WHERE "GameID" = ?)sql", {stale}));
    // Drops the two statuses from opening the list, so that a later "Refreshing games list..." can
    // only come from the answer Yes.
    m_t->host.statuses.clear();
    m_t->prompter.script({static_cast<Answer>(answer)});

    if (deleting)
        list->Delete();
    else
        list->openSelectedGame();

    // Exactly one prompt: for a stale number the question about refreshing replaces the
    // confirmation that Delete() otherwise asks.
    QCOMPARE(m_t->prompter.shown.size(), std::size_t(1));
    const Message asked = m_t->prompter.last();
    QCOMPARE(asked.title, std::string("Error!"));
    QCOMPARE(asked.icon, MessageIcon::Question);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
    QCOMPARE(QString::fromStdString(asked.text), QuestionText);
    QVERIFY(m_t->host.opened.empty());
    const bool refreshed = static_cast<Answer>(answer) == Answer::Yes;
    QCOMPARE(m_t->host.statuses.contains("Refreshing games list..."), refreshed);
    // After Yes the stale number has left the list. After No it is still there, since the model
    // was not read again.
    QCOMPARE(rowOf(*list, stale) >= 0, !refreshed);
    // Saving again replaces the game, so a refresh still counts 3; a deleted game leaves 2. With
    // No the title stays at 3 even when the game is gone from the library.
    QCOMPARE(list->windowTitle(), refreshed ? QString("Games List - %1 games").arg(savedAgain ? 3 : 2)
                                            : QString("Games List - 3 games"));
}

void FrmGamesListTest::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(Answer::Yes);
    QTest::newRow("No") << int(Answer::No);
}

void FrmGamesListTest::deleteAsksFirst()
{
    QFETCH(int, answer);
    const qint64 smith = m_t->player("Smith", "John");
    m_t->game();
    // The date packs the year above the lower 16 bits, so 1995 * 65536 is the year 1995 without
    // month or day, and the prompt shows just "1995". Result 2 appears there as 1-0. The game
    // stands between two others so that it has a neighbour on both sides.
    const qint64 doomed = m_t->game(smith, test::GamesListTestContext::NotSpecified, 2, 1995 * 65536);
    m_t->game();
    const auto list = open();
    select(*list, 1);
    m_t->prompter.script({static_cast<Answer>(answer)});

    list->Delete();

    const Message asked = m_t->prompter.last();
    QCOMPARE(asked.title, std::string("Confirm..."));
    QCOMPARE(asked.icon, MessageIcon::Question);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
    QCOMPARE(QString::fromStdString(asked.text),
             QStringLiteral("Are you sure you want to delete #%1 Smith,John v Not Specified, 1-0, 1995?")
                 .arg(doomed));
    const bool yes = static_cast<Answer>(answer) == Answer::Yes;
    // Looks in the library itself, so a row that merely vanished from the view would not pass for
    // a deleted game.
    QCOMPARE(m_t->exists(doomed), !yes);
    QCOMPARE(list->windowTitle(), QString("Games List - %1 games").arg(yes ? 2 : 3));
    // The line in the same place is selected afterwards, the next game after a delete.
    QCOMPARE(list->gamesView()->selectionModel()->selectedRows().value(0).row(), 1);
    // Counted at the end so that a second prompt, for instance an error after the delete, would
    // also be caught.
    QCOMPARE(m_t->prompter.shown.size(), std::size_t(1));
}

void FrmGamesListTest::keysAndDoubleClick()
{
    addGames(3);
    const auto list = open();
    list->show();
    // The clicks below are aimed at positions taken from the view, so the window has to be on the
    // screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QListView* view = list->gamesView();
    select(*list, 2);

    // No answer is scripted for this question. The Return key below is expected to open the game
    // in row 2, so the confirmation alone must not have removed it.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(m_t->prompter.last().title, std::string("Confirm..."));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_t->host.opened.size(), std::size_t(1));
    QCOMPARE(m_t->host.opened.back().slot0.toLongLong(), list->model()->gameId(2));

    // Clicks go to the viewport because item views receive mouse events there, and visualRect()
    // gives its result in viewport coordinates.
    const QPoint second = view->visualRect(list->model()->index(1)).center();
    // A real double click begins with an ordinary press, which moves the current row from 2 to 1.
    // The count rises from one to two over both calls, so the single click must not open a game by
    // itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(m_t->host.opened.size(), std::size_t(2));
    QCOMPARE(m_t->host.opened.back().slot0.toLongLong(), list->model()->gameId(1));
    QCOMPARE(m_t->host.opened.back().slot1.toString(), QString());
}

// Ties each menu code to its visible effect: a dialog, a confirmation, a refresh or nothing. The
// codes must agree with the order of the popup menu, where Refresh stands at position 3.
void FrmGamesListTest::menuSelection_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<bool>("refresh");
    QTest::newRow("0 Filter") << 0 << "frmGamesFilter" << false << false;
    QTest::newRow("1 Sort") << 1 << "frmGamesSort" << false << false;
    QTest::newRow("2 Delete") << 2 << "" << true << false;
    QTest::newRow("3 Refresh") << 3 << "" << false << true;
    QTest::newRow("4 Export, the save dialog cancelled") << 4 << "" << false << false;
    // An unused code must be ignored without a dialog, prompt or refresh.
    QTest::newRow("other codes") << 5 << "" << false << false;
}

void FrmGamesListTest::menuSelection()
{
    QFETCH(int, code);
    QFETCH(QString, dialog);
    QFETCH(bool, confirmation);
    QFETCH(bool, refresh);
    addGames(2);
    const auto list = open();
    select(*list, 0);
    m_t->host.statuses.clear();
    test::ScriptedDialogs dialogs;
    // Scripted for all rows, although only codes 0 and 1 open a dialog. Cancelling keeps those two
    // from going on to a refresh, which would spoil the check of the statuses.
    dialogs.then(test::cancelDialog());

    // The code travels through the shared buffer, so it has to be set before
    // ProcessMenuSelection() reads it.
    m_t->buffer.setMenuSelection(code);
    list->ProcessMenuSelection();

    QCOMPARE(dialogs.shown, dialog.isEmpty() ? QStringList() : QStringList{dialog});
    QCOMPARE(m_t->prompter.shown.size(), std::size_t(confirmation ? 1 : 0));
    const QStringList refreshed{"Refreshing games list...", "Ready"};
    QCOMPARE(m_t->host.statuses, refresh ? refreshed : QStringList());
}

void FrmGamesListTest::popupMenuOffersTheMenuItems()
{
    addGames(1);
    const auto list = open();
    QStringList captions;
    for (const QAction* action : list->popupMenu()->actions()) captions << action->text();
    QCOMPARE(captions,
             (QStringList{"&Filter...", "&Sort...", "&Delete Game", "&Refresh", "&Export Listed Games...",
                          "&Table/List", "Export Listed Games as &Web Page..."}));
    QCOMPARE(list->gamesView()->contextMenuPolicy(), Qt::CustomContextMenu);

    m_t->host.statuses.clear();
    // Triggering an item must both store its position as the menu selection and run the command,
    // so the popup goes the same way as the main menu.
    list->popupMenu()->actions().at(3)->trigger();
    QCOMPARE(m_t->buffer.menuSelection(), 3);
    QCOMPARE(m_t->host.statuses, (QStringList{"Refreshing games list...", "Ready"}));
}

// The sort order comes from the "Sort" setting, which a user may have edited by hand. Unknown keys
// are dropped, and when nothing usable remains the default order takes over.
void FrmGamesListTest::sortSettingIsRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("specification");
    QTest::addColumn<QString>("orderBy");
    const QString byNumber = QStringLiteral(R"sql( ORDER BY "GameID")sql");
    QTest::newRow("absent") << QString() << defaultSortSpecification() << byNumber;
    // "Colour" is no sort key and drops out, which leaves Date. The game number is added to the
    // clause as a last key, so games of the same date keep a fixed order.
    QTest::newRow("hand-edited with an unknown key")
        << "Colour - Ascending,Date - Descending,"
        << "Date - Descending,"
        << QStringLiteral(R"sql( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))sql");
    QTest::newRow("nothing usable") << "Nonsense" << defaultSortSpecification() << byNumber;
}

void FrmGamesListTest::sortSettingIsRead()
{
    QFETCH(QString, stored);
    QFETCH(QString, specification);
    QFETCH(QString, orderBy);
    // Written before open(), since the list takes its order from the setting while opening. The
    // row "absent" writes nothing, so that a missing setting is tested and not an empty one.
    if (!stored.isEmpty()) QVERIFY(m_t->settings.WriteSetting("Settings", "Sort", stored));
    m_t->game(1, 1, 3, 1990 * 65536);
    const qint64 latest = m_t->game(1, 1, 3, 1999 * 65536);
    const auto list = open();
    QCOMPARE(list->sortSpecification(), specification);
    QCOMPARE(list->orderByClause(), orderBy);
    // The newer game was added second. It stands in row 0 only when the date sorts downwards; by
    // number the older game comes first, so both sides of the comparison are then false.
    QCOMPARE(list->model()->gameId(0) == latest, specification.startsWith("Date - Descending"));
    // Reading must not write back: a setting with unusable keys stays as the user left it.
    QCOMPARE(m_t->settings.ReadSetting("Settings", "Sort", "absent"), stored.isEmpty() ? "absent" : stored);
    QVERIFY(messages().isEmpty());
}

void FrmGamesListTest::acceptedSortIsStoredAndApplied()
{
    m_t->game(1, 1, 3, 1990 * 65536);
    const qint64 latest = m_t->game(1, 1, 3, 1999 * 65536);
    m_t->game(1, 1, 3, 1995 * 65536);
    const auto list = open();
    test::ScriptedDialogs dialogs;
    dialogs.then([](QDialog& dialog) {
        auto& sort = dynamic_cast<frmGamesSort&>(dialog);
        // Row 4 of the default order is Date. It is set to descending, and four steps up take it
        // from row 4 to row 0, in front of Game #, Black, White and Result.
        sort.lstSort()->setCurrentRow(4);
        sort.findChild<QPushButton*>("cmdDescending")->click();
        for (int i = 0; i < 4; ++i) sort.findChild<QPushButton*>("cmdUp")->click();
        sort.findChild<QPushButton*>("cmdOK")->click();
    });

    m_t->buffer.setMenuSelection(1);
    list->ProcessMenuSelection();

    const QString expected = "Date - Descending,Game # - Ascending,Black - Ascending,White - Ascending,"
                             "Result - Ascending,Event - Ascending,Site - Ascending,";
    QCOMPARE(m_t->settings.ReadSetting("Settings", "Sort", QString()), expected);
    QCOMPARE(list->sortSpecification(), expected);
    // The specification names seven keys, but the clause ends at the game number: no two games
    // share one, so the keys after it could not change the order.
    QCOMPARE(list->orderByClause(),
             QStringLiteral(R"sql( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))sql"));
    QCOMPARE(list->model()->gameId(0), latest);
    QVERIFY(!m_t->buffer.cancelled);

    // The next list opens in the stored order.
    const auto next = open();
    // The second list gets its order from the stored setting, not from the first window.
    QCOMPARE(next->orderByClause(), list->orderByClause());
}

// The games are chosen so that each one left out fails a single condition: game 1 the date, game 3
// the player and game 5 the hit list. Games 2 and 4 have the player on different sides, so both
// player columns must be searched.
void FrmGamesListTest::acceptedFilterNarrowsTheList()
{
    const qint64 smith = m_t->player("Smith", "John");
    m_t->game(smith, 1, 2, 1994 * 65536);                // 1
    m_t->game(smith, 1, 2, 1995 * 65536);                // 2, kept
    m_t->game(1, 1, 2, 1995 * 65536);                    // 3
    m_t->game(1, smith, 2, 1996 * 65536 + 3 * 256 + 12); // 4, kept
    m_t->game(1, smith, 2, 1996 * 65536);                // 5, not in the hit list
    const auto list = open("1,2,3,4");
    test::ScriptedDialogs dialogs;
    // Runs while the filter dialog is open and works it as a user would, ending with OK so that
    // the modal call returns.
    const auto chooseSmithFrom95 = [](QDialog& dialog) {
        auto& filter = dynamic_cast<frmGamesFilter&>(dialog);
        const QList<QListWidgetItem*> items = filter.lstPlayers()->findItems("Smith,John", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        items.first()->setSelected(true);
        filter.txtStartDate()->setText("95");
        filter.findChild<QPushButton*>("cmdOK")->click();
    };
    dialogs.then(chooseSmithFrom95);

    m_t->buffer.setMenuSelection(0);
    list->ProcessMenuSelection();

    // The hit list stays in force beside the dialog's conditions. The typed "95" is read as 1995,
    // and 1995 * 65536 = 130744320, so a game dated with that year alone is already included by
    // the >= test.
    QCOMPARE(list->whereClause(),
             QStringLiteral(
                 R"sql( WHERE ("GameID" in (1,2,3,4))and(("Player1" in (%1)) or ("Player2" in (%1)))and)sql"
                 R"sql(("Date">=130744320)and true)sql")
                 .arg(smith));
    QCOMPARE(list->windowTitle(), QStringLiteral("Pre-Filtered Games List - 2 games"));
    QCOMPARE(list->model()->gameId(0), qint64(2));
    QCOMPARE(list->model()->gameId(1), qint64(4));
    // The filter keeps the text as typed, not the year made from it, so that the dialog can show
    // the same text again.
    QCOMPARE(list->filter().startDate, QStringLiteral("95"));

    // The dialog opens on the filter in force.
    dialogs.then([](QDialog& dialog) {
        auto& filter = dynamic_cast<frmGamesFilter&>(dialog);
        QCOMPARE(filter.txtStartDate()->text(), QStringLiteral("95"));
        QCOMPARE(filter.lstPlayers()->selectedItems().size(), 1);
        QCOMPARE(filter.lstPlayers()->selectedItems().first()->text(), QStringLiteral("Smith,John"));
        dialog.reject();
    });
    list->Filter();
    // Proves that the second script really ran; if no dialog had opened, its checks would have
    // been passed over in silence.
    QVERIFY(dialogs.allUsed());
}

// Both dialogs are changed before they are cancelled, so a value that leaks out of a dialog would
// show up in the clauses, the filter or the stored setting.
void FrmGamesListTest::cancelledDialogsChangeNothing()
{
    addGames(3);
    const auto list = open();
    const QString where = list->whereClause();
    const QString orderBy = list->orderByClause();
    m_t->host.statuses.clear();
    test::ScriptedDialogs dialogs;
    dialogs.then([](QDialog& dialog) {
        dynamic_cast<frmGamesFilter&>(dialog).txtStartDate()->setText("1999");
        dialog.findChild<QPushButton*>("cmdCancel")->click();
    });
    dialogs.then([](QDialog& dialog) {
        auto& sort = dynamic_cast<frmGamesSort&>(dialog);
        sort.findChild<QPushButton*>("cmdDescending")->click();
        sort.findChild<QPushButton*>("cmdCancel")->click();
    });

    list->Filter();
    QVERIFY(m_t->buffer.cancelled);
    list->Sort();
    QVERIFY(m_t->buffer.cancelled);

    QCOMPARE(list->whereClause(), where);
    QCOMPARE(list->orderByClause(), orderBy);
    QCOMPARE(list->filter(), GamesFilter{});
    // The fallback "absent" comes back only when nothing is stored, so a cancelled sort has not
    // written even the default order.
    QCOMPARE(m_t->settings.ReadSetting("Settings", "Sort", "absent"), QStringLiteral("absent"));
    QVERIFY(m_t->host.statuses.isEmpty());
    QVERIFY(dialogs.allUsed());
}

void FrmGamesListTest::engineErrorIsShown()
{
    addGames(3);
    const auto list = open();
    m_t->host.statuses.clear();
    // Closing the database under the open list makes the next query fail without any special hook.
    m_t->db().close();

    QVERIFY(!list->RefreshData());

    QCOMPARE(m_t->prompter.shown.size(), std::size_t(1));
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
    QCOMPARE(m_t->prompter.last().icon, MessageIcon::Exclamation);
    QCOMPARE(QString::fromStdString(m_t->prompter.last().text), m_t->db().lastError());
    // The comparison above would also hold if both texts were empty, so this check makes sure that
    // the user gets a reason.
    QVERIFY(!m_t->prompter.last().text.empty());
    // A failed refresh ends like a good one, with "Ready" and the normal pointer, so the window
    // does not look busy for ever. The old rows go as well, since they can no longer be trusted to
    // match the library.
    QCOMPARE(m_t->host.statuses, (QStringList{"Refreshing games list...", "Ready"}));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(list->model()->rowCount(), 0);
}

void FrmGamesListTest::listKeepsItsMargin()
{
    addGames(1);
    const auto list = open();
    list->resize(400, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // The quick-search box heads the margin's inside, the list takes the rest of it.
    const auto check = [&list] {
        // With the window at 400 by 300, the inside is 384 by 284 starting at (8, 8). Both
        // rectangles use Qt's inclusive right and bottom edges, so they can be compared directly.
        const QRect inside = list->rect().adjusted(8, 8, -8, -8);
        const QRect box = list->quickSearchBox()->geometry();
        const QRect view = list->gamesView()->geometry();
        return box.topLeft() == inside.topLeft() && box.width() == inside.width() && view.top() > box.bottom() &&
               view.left() == inside.left() && view.right() == inside.right() && view.bottom() == inside.bottom();
    };
    QVERIFY(check());
    list->resize(500, 200);
    // The window is already on the screen, so the new layout may arrive through the event loop;
    // the check is repeated until it holds or times out.
    QTRY_VERIFY(check());
}

void FrmGamesListTest::mainWindowOpensAndDrivesTheList()
{
    addGames(4);
    frmCrownbook main(m_t->context, StartUpHooks{});
    // Comes before the command that opens the list, since the main window needs the registered
    // kinds to build its child windows.
    registerWindowKinds(main);
    m_t->buffer[0] = QStringLiteral("2,3"); // what a search left there before: File > Games List clears it

    main.runCommand({MenuKind::File, 1});

    auto* list = qobject_cast<frmGamesList*>(main.activeChild());
    QVERIFY(list);
    // Four games and the plain title show that the old hit list was dropped; with "2,3" still in
    // the slot the title would be pre-filtered with 2 games.
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 4 games"));
    QVERIFY(main.menus().isTitleVisible(MenuKind::GamesList));
    QCOMPARE(main.statusLabel()->text(), QStringLiteral("Ready"));

    select(*list, 0);
    m_t->prompter.script({Answer::Yes});
    // Code 2 is Delete, here sent through the main window to the active list, so this also checks
    // the way from the menu to the child.
    main.runCommand({MenuKind::GamesList, 2});
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 3 games"));
}

// Game n gets the event "En", so the tests can work out the expected events from the numbers in
// the model. This relies on the fresh library numbering the games 1, 2 and 3.
std::unique_ptr<frmGamesList> FrmGamesListTest::listToExport()
{
    for (const char* e : {"E1", "E2", "E3"})
        m_t->game(test::GamesListTestContext::NotSpecified, test::GamesListTestContext::NotSpecified, 3, 0,
                  m_t->event(QString::fromLatin1(e)));
    return open(QStringLiteral("3,1,2"));
}

// Reads just the Event tags, which is enough to tell which games were written and in what order. A
// file that cannot be opened gives the text "no file", so it is not mistaken for an export without
// games.
QStringList FrmGamesListTest::exportedEvents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("no file")};
    QStringList events;
    const QRegularExpression tag(QStringLiteral("\\[Event \"([^\"]*)\"\\]"));
    for (auto it = tag.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        events << it.next().captured(1);
    return events;
}

void FrmGamesListTest::exportWritesTheListedGamesInListOrder()
{
    const auto list = listToExport();
    QStringList listed;
    // The expected order is taken from the rows of the model, since the hit list "3,1,2" chooses
    // games but does not have to set their order.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        listed << QStringLiteral("E%1").arg(list->model()->gameId(row));
    const QString path = m_t->library.file(QStringLiteral("out.pdn"));
    m_t->filePicker.answers = {path.toStdString()};
    m_t->host.statuses.clear();

    m_t->buffer.setMenuSelection(4);
    list->ProcessMenuSelection();

    QCOMPARE(m_t->filePicker.requests.size(), std::size_t(1));
    QCOMPARE(m_t->filePicker.requests[0].title, std::string("Export Listed Games"));
    QCOMPARE(m_t->filePicker.requests[0].fileName, std::string("games.pdn"));
    QCOMPARE(exportedEvents(path), listed);
    QCOMPARE(m_t->prompter.last().title, std::string("Export Complete"));
    QCOMPARE(messages(), QStringList{QStringLiteral("3 games exported to %1.").arg(path)});
    QCOMPARE(m_t->host.statuses.last(), QStringLiteral("Ready"));
    // The export must have finished when the command returns, so another one can be started from
    // the same list.
    QVERIFY(!list->listedGamesExport().isRunning());
}

void FrmGamesListTest::exportStopsBetweenGamesAndKeepsWhatWasWritten()
{
    const auto list = listToExport();
    const QString path = m_t->library.file(QStringLiteral("out.pdn"));
    ListedGamesExport& command = list->listedGamesExport();
    bool dialogShown = false;
    // The hook is called after a game has been handled, which lets the test cancel at a known
    // point. It must be set before exportTo(), which does not return until the export has ended.
    command.setAfterGame([&](int handled) {
        dialogShown = command.progressDialog() && command.progressDialog()->isVisible();
        // Cancelling after the first of three games must keep that game and skip the other two, as
        // both the file and the message "Stopped after game 1 of 3" show.
        if (handled == 1) command.progressDialog()->cancel();
    });
    std::vector<std::int64_t> games;
    for (int row = 0; row < list->model()->rowCount(); ++row) games.push_back(list->model()->gameId(row));

    // Called with the numbers and the path directly, so no file picker takes part in this test.
    command.exportTo(games, path);

    QVERIFY(dialogShown);
    QCOMPARE(exportedEvents(path), QStringList{QStringLiteral("E%1").arg(games[0])});
    QCOMPARE(messages(),
             QStringList{QStringLiteral("1 games exported to %1. Stopped after game 1 of 3.").arg(path)});
    // The progress dialog exists only during an export, so code that uses it has to check the
    // pointer first.
    QVERIFY(!command.progressDialog());
}

void FrmGamesListTest::exportReportsGamesGoneAndKeepsTheFileOnFailure()
{
    const auto list = listToExport();
    const QString path = m_t->library.file(QStringLiteral("out.pdn"));
    {
        // The inner block closes the file before the export writes to the same path. The old
        // content shows later whether the file was replaced.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A game deleted after the list was read is reported; the others are written.
    m_t->db().execute(R"sql(DELETE FROM "Games" WHERE "GameID" = 1)sql", {});
    m_t->filePicker.answers = {path.toStdString()};
    // The list has not been refreshed, so it still hands over game 1. The missing game gets its
    // own message first, and the closing message counts just the 2 games written.
    list->ExportListedGames();
    QCOMPARE(messages(), (QStringList{"Game #1 is not in this library.",
                                      QStringLiteral("2 games exported to %1.").arg(path)}));
    QCOMPARE(m_t->prompter.shown.front().title, std::string("PDN Export Error!"));
    QStringList left;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->gameId(row) != 1) left << QStringLiteral("E%1").arg(list->model()->gameId(row));
    QCOMPARE(exportedEvents(path), left);

    // An export that fails writes nothing: the file is as it was.
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
    }
    m_t->prompter.shown.clear();
    m_t->db().close();
    // Both games exist, so the failure can only come from the closed database and not from a
    // missing game.
    std::vector<std::int64_t> games{3, 2};
    list->listedGamesExport().exportTo(games, path);
    QCOMPARE(m_t->prompter.shown.size(), std::size_t(1));
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // An exact comparison: the old file must be neither emptied nor partly overwritten when the
    // export fails.
    QCOMPARE(kept.readAll(), QByteArray("old"));

    // A file in a folder that does not exist cannot be written.
    m_t->prompter.shown.clear();
    list->listedGamesExport().exportTo(games, m_t->library.file(QStringLiteral("no/such/folder.pdn")));
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
}

void FrmGamesListTest::exportIsInTheFileMenuWhileAListIsActive()
{
    addGames(2);
    frmCrownbook main(m_t->context, StartUpHooks{});
    registerWindowKinds(main);
    QAction* item = nullptr;
    // The item is found by its caption, since its place in the File menu depends on the other
    // items. Changing the caption means changing it here and in the popup menu test.
    for (QAction* a : main.menus().menu(MenuKind::File)->actions())
        if (a->text() == QLatin1String("&Export Listed Games...")) item = a;
    QVERIFY(item);
    QVERIFY(!item->isVisible());

    main.runCommand({MenuKind::File, 1});
    QVERIFY(qobject_cast<frmGamesList*>(main.activeChild()));
    QVERIFY(item->isVisible());
    const QString path = m_t->library.file(QStringLiteral("out.pdn"));
    m_t->filePicker.answers = {path.toStdString()};
    // Runs the export from the main window's own menu; the message about 2 games shows that it
    // reached the active list.
    item->trigger();
    QCOMPARE(messages(), QStringList{QStringLiteral("2 games exported to %1.").arg(path)});

    // Another File command changes which window is active, and the item must disappear again along
    // with the list.
    main.runCommand({MenuKind::File, 0});
    QVERIFY(!item->isVisible());
}

// Creates the QApplication that the widgets need and runs the test class. The .moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(FrmGamesListTest)
#include "frmgameslist_test.moc"
