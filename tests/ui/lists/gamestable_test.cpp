// The games list as a table and its quick search: the columns, a heading click sorting through
// the sort order, the view kept in the settings, and every way of the list (hit and ply
// lists, Delete, Enter, the stale-number question) in the table as well.
#include "frmgameslist.h"

#include "gameslistmodel.h"
#include "gameslisttestcontext.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace cb;

class GamesTableTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableShowsEveryColumnAndIsRemembered();
    void aListOpensAsTheTableUntilLinesAreChosen();
    void columnsFillTheWidthAndShowEveryHeadingWhole_data();
    void columnsFillTheWidthAndShowEveryHeadingWhole();
    void tableShapePassesTheModelTester();
    void headingClickSortsThroughTheSortSpecification();
    void tableKeepsTheWaysOfTheList();
    void quickSearchNarrowsAsOneTypes_data();
    void quickSearchNarrowsAsOneTypes();
    void quickSearchGoesWithTheFilterAndKeepsTheSelection();

private:
    // Fills both slots before the window is built, because the constructor is handed nothing but
    // the context. The default empty strings matter as well: they overwrite what an earlier step
    // left in the slots, so a plain open() is not narrowed by old hits.
    std::unique_ptr<frmGamesList> open(const QString& hits = {}, const QString& plies = {})
    {
        m_t->buffer[0] = hits;
        m_t->buffer[1] = plies;
        return std::make_unique<frmGamesList>(m_t->context);
    }
    // Three players, two events and four games; game numbers in m_games.
    void addGames();
    static QStringList column(const frmGamesList& list, int c);
    static void clickHeading(frmGamesList& list, int section);

    // Lists are built on this object's context, so they must be gone before it is. The tests keep
    // them in local variables, which die before cleanup() runs.
    std::unique_ptr<test::GamesListTestContext> m_t;
    // In the order stored, so m_games[0] is what the comments call game 1.
    QList<qint64> m_games;
};

// QtTest calls this before each test function and before each data row, so no row sees the games
// of another. The numbers are cleared because one test object serves the whole run and addGames()
// appends.
void GamesTableTest::init()
{
    m_t = std::make_unique<test::GamesListTestContext>();
    QVERIFY2(m_t->library.ok(), qPrintable(m_t->library.problem()));
    m_games.clear();
}

void GamesTableTest::cleanup()
{
    m_t.reset();
}

// A date is packed as year * 65536 + month * 256 + day: 21 May 1995 is 130744320 + 1280 + 21 =
// 130745621. A zero month and day leave the year alone ("1990"), and 0 shows as an empty cell. The
// games cover these three cases, a player without a first name, and a last game made of defaults
// only.
void GamesTableTest::addGames()
{
    const qint64 smith = m_t->player("Smith", "John");
    const qint64 jones = m_t->player("Jones", "Ann");
    const qint64 obrien = m_t->player("O'Brien");
    const qint64 county = m_t->event("County Open");
    const qint64 club = m_t->event("Club 100% Cup");
    m_games << m_t->game(smith, jones, 2, 1995 * 65536 + 5 * 256 + 21, county)
            << m_t->game(jones, obrien, 3, 1990 * 65536, club)
            << m_t->game(obrien, smith, 4, 0, 1) << m_t->game();
    // The first game: round 3 and a record of two trunk moves (two words and the count byte).
    QVERIFY(m_t->db().execute(
        R"sql(UPDATE "Games" SET "Round/Game" = '3', "Initial Position/Moves" = ? WHERE "GameID" = ?)sql",
        {QByteArray("\x01\x02\x03\x04\x02", 5), m_games[0]}));
}

// Reads from the top row down, so comparing the result checks the sort order as well as the texts.
QStringList GamesTableTest::column(const frmGamesList& list, int c)
{
    QStringList cells;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        cells << list.model()->index(row, c).data().toString();
    return cells;
}

// Aims at the middle of the heading, away from the edges where a press would resize the section.
// The position is relative to the header's viewport, so the table must be shown and wide enough
// for the section to be in sight; the sorting test resizes its list to 900 for that.
void GamesTableTest::clickHeading(frmGamesList& list, int section)
{
    QHeaderView* header = list.tableView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void GamesTableTest::tableShowsEveryColumnAndIsRemembered()
{
    addGames();
    const auto list = open();
    list->resize(900, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QVERIFY(!list->isTable());
    QVERIFY(list->gamesView()->isVisible());
    list->gamesView()->setCurrentIndex(list->model()->index(1, 0));

    // Games List > Table/List.
    m_t->buffer.setMenuSelection(5);
    list->ProcessMenuSelection();
    QVERIFY(list->isTable());
    QVERIFY(list->tableView()->isVisible());
    QVERIFY(!list->gamesView()->isVisible());
    QCOMPARE(m_t->settings.ReadSetting("Settings", "GamesListView", QString()), QStringLiteral("Table"));
    QStringList headings;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        headings << list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings,
             (QStringList{"Game #", "Black", "White", "Result", "Date", "Event", "Site", "Round", "Moves", "Opening"}));
    QStringList first;
    for (int c = 0; c < list->model()->columnCount(); ++c) first << list->model()->index(0, c).data().toString();
    QCOMPARE(first, (QStringList{QString::number(m_games[0]), "Smith,John", "Jones,Ann", "1-0", "21 May 1995",
                                 "County Open", "", "3", "2", ""}));
    QCOMPARE(column(*list, 1), (QStringList{"Smith,John", "Jones,Ann", "O'Brien", "Not Specified"}));
    QCOMPARE(column(*list, 4), (QStringList{"21 May 1995", "1990", "", ""}));
    // The line stays what the list shows and the delete question names.
    QCOMPARE(list->model()->gameText(0), QStringLiteral("#%1 Smith,John v Jones,Ann, 1-0, 21 May 1995, County Open")
                                             .arg(m_games[0]));
    // The selected game stays selected in the other view.
    QCOMPARE(list->tableView()->selectionModel()->selectedRows().value(0).row(), 1);

    // The next list opens as a table; Table/List there goes back to lines and is kept too.
    const auto next = open();
    QVERIFY(next->isTable());
    QCOMPARE(next->shownView(), static_cast<QAbstractItemView*>(next->tableView()));
    m_t->buffer.setMenuSelection(5);
    next->ProcessMenuSelection();
    QVERIFY(!next->isTable());
    QCOMPARE(next->model()->columnCount(), 1);
    QCOMPARE(m_t->settings.ReadSetting("Settings", "GamesListView", QString()), QStringLiteral("List"));
    QVERIFY(!open()->isTable());
}

void GamesTableTest::aListOpensAsTheTableUntilLinesAreChosen()
{
    // A settings file that has never kept a choice: the table, with a column per item.
    QFile ini(m_t->settings.path());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\n");
    ini.close();
    addGames();
    const auto first = open();
    QVERIFY(first->isTable());
    QCOMPARE(first->shownView(), static_cast<QAbstractItemView*>(first->tableView()));
    QCOMPARE(first->model()->columnCount(), 10);
    m_t->buffer.setMenuSelection(5);
    first->ProcessMenuSelection();
    QVERIFY(!open()->isTable());
}

void GamesTableTest::columnsFillTheWidthAndShowEveryHeadingWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fills"); // every column in sight, no scroll bar
    QTest::newRow("a wide window") << 1400 << true;
    QTest::newRow("a window as wide as the columns want") << 1200 << true;
    QTest::newRow("a narrow window scrolls") << 500 << false;
}

void GamesTableTest::columnsFillTheWidthAndShowEveryHeadingWhole()
{
    QFETCH(int, width);
    QFETCH(bool, fills);
    QVERIFY(m_t->settings.WriteSetting("Settings", "GamesListView", "Table"));
    addGames();
    const auto list = open();
    list->resize(width, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // Refreshed after it was laid out, as after every import and save.
    QVERIFY(list->RefreshData());
    QHeaderView* header = list->tableView()->horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        // The heading with room for the sort mark ("Game #" carries it first).
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(list->model()->headerData(c, Qt::Horizontal).toString()));
        total += header->sectionSize(c);
    }
    const int room = list->tableView()->viewport()->width();
    if (fills) {
        // The last column (Opening) too ends at the right edge.
        QVERIFY2(std::abs(total - room) <= 1, qPrintable(QString("%1 of %2").arg(total).arg(room)));
        QVERIFY(!list->tableView()->horizontalScrollBar()->isVisible());
    } else {
        QVERIFY(total > room);
    }
    // The number columns keep their width; the names take the room.
    QVERIFY(header->sectionSize(0) < header->sectionSize(1));
}

void GamesTableTest::tableShapePassesTheModelTester()
{
    for (int i = 0; i < 300; ++i) m_t->game(1, 1, 2 + i % 3, (1990 + i % 7) * 65536);
    GamesListModel model(m_t->db());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.reload(QString(), QStringLiteral(R"sql( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))sql")));
    model.setShape(GamesListModel::Shape::Table);
    QCOMPARE(model.columnCount(), 10);
    // Rows beyond the first page come with their columns; the lines agree with the numbers.
    for (const int row : {0, 200, 299}) {
        QCOMPARE(model.index(row, 0).data().toString(), QString::number(model.gameId(row)));
        QVERIFY(model.gameText(row).startsWith(QLatin1Char('#') + QString::number(model.gameId(row)) + ' '));
    }
    model.setShape(GamesListModel::Shape::Lines);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.index(299, 0).data().toString(), model.gameText(299));
}

void GamesTableTest::headingClickSortsThroughTheSortSpecification()
{
    addGames();
    // Stored before open(), since the list takes its view from the settings when it is built.
    QVERIFY(m_t->settings.WriteSetting("Settings", "GamesListView", "Table"));
    const auto list = open();
    list->resize(900, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->tableView()->setCurrentIndex(list->model()->index(0, 0)); // Smith's game

    // The clicked key moves to the front, ascending, and the other keys keep their order behind
    // it.
    clickHeading(*list, 1); // Black
    const QString blackFirst = "Black - Ascending,Game # - Ascending,White - Ascending,Result - Ascending,"
                               "Date - Ascending,Event - Ascending,Site - Ascending,";
    QCOMPARE(list->sortSpecification(), blackFirst);
    QCOMPARE(m_t->settings.ReadSetting("Settings", "Sort", QString()), blackFirst);
    // The not-specified player sorts ahead of all names, not under N.
    QCOMPARE(column(*list, 1), (QStringList{"Not Specified", "Jones,Ann", "O'Brien", "Smith,John"}));
    QCOMPARE(list->tableView()->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(list->tableView()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Smith's game has moved from the first row to the last, so the selection has to follow the
    // game number and not the row.
    QCOMPARE(list->model()->gameId(list->tableView()->selectionModel()->selectedRows().value(0).row()), m_games[0]);

    // Black already leads, so the click turns its direction and leaves the rest of the
    // specification alone.
    clickHeading(*list, 1); // again: descending
    QVERIFY(list->sortSpecification().startsWith("Black - Descending,Game # - Ascending,"));
    QCOMPARE(column(*list, 1), (QStringList{"Smith,John", "O'Brien", "Jones,Ann", "Not Specified"}));
    QCOMPARE(list->tableView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    clickHeading(*list, 4); // Date first, Black descending after it
    QVERIFY(list->sortSpecification().startsWith("Date - Ascending,Black - Descending,Game # - Ascending,"));
    QCOMPARE(column(*list, 4), (QStringList{"", "", "1990", "21 May 1995"}));
    // Both undated games count as 0 and tie on Date; Black, still descending as the second key,
    // puts O'Brien first.
    QCOMPARE(column(*list, 1).mid(0, 2), (QStringList{"O'Brien", "Not Specified"}));

    // Round and Moves have no sort: a click changes nothing.
    const QString before = list->sortSpecification();
    clickHeading(*list, 8);
    QCOMPARE(list->sortSpecification(), before);
    QCOMPARE(list->tableView()->horizontalHeader()->sortIndicatorSection(), 4);
}

void GamesTableTest::tableKeepsTheWaysOfTheList()
{
    addGames();
    QVERIFY(m_t->settings.WriteSetting("Settings", "GamesListView", "Table"));
    // A hit list of games 1 and 2 with game 2 at entry character "C".
    const auto list = open(QStringLiteral("%1,%2").arg(m_games[0]).arg(m_games[1]),
                           QStringLiteral("|%1/C").arg(m_games[1]));
    list->resize(900, 300);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QCOMPARE(list->windowTitle(), QStringLiteral("Pre-Filtered Games List - 2 games"));
    QTableView* table = list->tableView();

    // A cell in the middle of the row, to show that Enter works from any column.
    table->setCurrentIndex(list->model()->index(1, 3));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(m_t->host.opened.size(), std::size_t(1));
    QCOMPARE(m_t->host.opened[0].slot0.toLongLong(), m_games[1]);
    QCOMPARE(m_t->host.opened[0].slot1.toString(), QStringLiteral("C"));

    // A double click on a cell opens its game too.
    const QRect cell = table->visualRect(list->model()->index(0, 5));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // One window from Enter and one from the mouse: the single click and the double click together
    // open the game just once.
    QCOMPARE(m_t->host.opened.size(), std::size_t(2));
    QCOMPARE(m_t->host.opened[1].slot0.toLongLong(), m_games[0]);

    // Saved again elsewhere: Enter asks to refresh (No), nothing opens.
    m_t->saveAgain(m_games[0]);
    table->setCurrentIndex(list->model()->index(0, 0));
    // Answering No leaves the rows as they were, so row 1 is still game 2 for the deletion below.
    m_t->prompter.script({Answer::No});
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(m_t->host.opened.size(), std::size_t(2));
    // rfind with position 0 can match at the start only, so this is a starts-with test.
    QVERIFY(m_t->prompter.last().text.rfind("That game number no longer exists.", 0) == 0);

    // Delete asks with the game's line and deletes after Yes.
    table->setCurrentIndex(list->model()->index(1, 2));
    // Taken before the key press, because the row is gone after the deletion.
    const QString line = list->model()->gameText(1);
    m_t->prompter.script({Answer::Yes});
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(QString::fromStdString(m_t->prompter.last().text), "Are you sure you want to delete " + line + "?");
    QVERIFY(!m_t->exists(m_games[1]));
    // Game 2 is deleted, and game 1 lives on under a new number that the hit list doesn't contain,
    // so neither hit is left.
    QCOMPARE(list->windowTitle(), QStringLiteral("Pre-Filtered Games List - 0 games"));
}

void GamesTableTest::quickSearchNarrowsAsOneTypes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("games"); // indexes into m_games

    QTest::newRow("last name, any case") << "SMI" << QList<int>{0, 2};
    QTest::newRow("last,first") << "jones,a" << QList<int>{0, 1};
    QTest::newRow("first then last") << "john smith" << QList<int>{0, 2};
    QTest::newRow("an apostrophe") << "o'b" << QList<int>{1, 2};
    QTest::newRow("event") << "county" << QList<int>{0};
    QTest::newRow("a percent sign is itself") << "100%" << QList<int>{1};
    QTest::newRow("an underscore is itself") << "o_b" << QList<int>{};
    QTest::newRow("blanks around are ignored") << "  ounty " << QList<int>{0};
    QTest::newRow("nothing found") << "nobody" << QList<int>{};
    // Names beyond ASCII (the fifth game): found as they are written and in capitals, whichever
    // case their letters beyond ASCII have.
    QTest::newRow("beyond ASCII, as written") << QString::fromUtf8("Ölander") << QList<int>{4};
    QTest::newRow("beyond ASCII, in capitals") << QString::fromUtf8("ÖLANDER") << QList<int>{4};
    QTest::newRow("beyond ASCII, first then last") << QString::fromUtf8("Åsa Öl") << QList<int>{4};
    QTest::newRow("beyond ASCII, lower case letters") << QString::fromUtf8("STRÖM") << QList<int>{4};
    QTest::newRow("beyond ASCII, an event") << QString::fromUtf8("Örebro") << QList<int>{4};
}

void GamesTableTest::quickSearchNarrowsAsOneTypes()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, games);
    addGames();
    m_games << m_t->game(m_t->player(QString::fromUtf8("Ölander"), QString::fromUtf8("Åsa")),
                         m_t->player(QString::fromUtf8("Lindström")), 2, 0,
                         m_t->event(QString::fromUtf8("Örebro Open")));
    const auto list = open();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QTest::keyClicks(list->quickSearchBox(), typed);
    QCOMPARE(list->quickSearchText(), typed);
    QList<qint64> expected;
    for (const int g : games) expected << m_games[g];
    QList<qint64> shown;
    for (int row = 0; row < list->model()->rowCount(); ++row) shown << list->model()->gameId(row);
    QCOMPARE(shown, expected);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - %1 games").arg(expected.size()));
    // The text is a bound value, never part of the statement.
    QVERIFY(!list->sql().contains(typed.trimmed(), Qt::CaseInsensitive));

    list->quickSearchBox()->clear();
    QCOMPARE(list->model()->rowCount(), 5);
}

void GamesTableTest::quickSearchGoesWithTheFilterAndKeepsTheSelection()
{
    addGames();
    const auto list = open();
    GamesFilter filter;
    filter.startDate = QStringLiteral("1990");
    list->applyFilter(filter); // games 1 and 2
    list->gamesView()->setCurrentIndex(list->model()->index(1, 0)); // game 2
    list->applyQuickSearch(QStringLiteral("jones"));
    // Jones plays in both filtered games, so no row goes, yet the selection must survive the new
    // query.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->quickSearchBox()->text(), QStringLiteral("jones"));
    QCOMPARE(list->model()->gameId(list->gamesView()->selectionModel()->selectedRows().value(0).row()), m_games[1]);
    list->applyQuickSearch(QStringLiteral("o'brien"));
    // O'Brien also plays in game 3, but that game is undated and the filter from 1990 keeps it
    // out.
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->gameId(0), m_games[1]);
    // A refresh keeps the search; a new filter too.
    list->RefreshData();
    QCOMPARE(list->model()->rowCount(), 1);
    list->applyFilter(GamesFilter{});
    // With the date limit gone the search alone decides, and game 3 joins game 2.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->filter(), GamesFilter{});
}

QTEST_MAIN(GamesTableTest)
#include "gamestable_test.moc"
