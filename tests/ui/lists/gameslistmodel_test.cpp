/*
 * Checks a list model of games that reads its rows in pages, using a small library that is built
 * anew for each test. The tests fill the library, call reload() with a filter and an order, and
 * compare the rows with what the same SQL gives when run directly. Reading is in two stages:
 * reload() supplies the row count and first page, and the whole order follows through loadOrder()
 * or when a later row is asked for. Other tests change or close the database between those stages.
 */
#include "gameslistmodel.h"

#include "gamesfilter.h"
#include "gameslisttestcontext.h"
#include "gamessort.h"
#include "transaction.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace cb;

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls around each
// test and each data row, and the _data slot, which supplies the rows for its namesake.
class GamesListModelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passesTheModelTester();
    void firstPageComesWithoutTheWholeOrder();
    void rowsFollowTheOrder_data();
    void rowsFollowTheOrder();
    void smallListNeedsNoSecondRead();
    void gameGoneSinceTheOrderShowsItsNumber();
    void firstPageIsReadAgainWhenTheLibraryChangedInBetween();
    void pagesReadAgainAfterBeingDropped();
    void engineFailureLeavesTheModelEmpty();
    void selectionListsWhatItsSqlLists();

private:
    // Adds `count` games in one transaction, Black cycling over four players.
    void addGames(int count);
    QStringList linesOf(const GamesListModel& model, int first, int last);
    QStringList expectedLines(const QString& where, const QString& orderBy, int first, int last);

    // Owns the database the models read. Models are locals of the tests, so they are gone before
    // cleanup() resets this.
    std::unique_ptr<test::GamesListTestContext> m_t;
    // Game numbers in the order addGames() inserted them; index i matches its loop counter.
    std::vector<qint64> m_ids;
};

void GamesListModelTest::init()
{
    m_t = std::make_unique<test::GamesListTestContext>();
    QVERIFY2(m_t->library.ok(), qPrintable(m_t->library.problem()));
    // The test object is shared by all tests, so numbers from the previous library must go.
    m_ids.clear();
}

void GamesListModelTest::cleanup()
{
    m_t.reset();
}

void GamesListModelTest::addGames(int count)
{
    Transaction t(m_t->db());
    QList<qint64> players;
    for (const char* name : {"Dam", "de Vries", "Smith", "Brown"})
        players << m_t->player(QString::fromUtf8(name));
    // White changes with every game and Black with every fourth; results run through 2, 3, 4 and
    // years through 1990 to 1996, the year being held above the low 16 bits. Game i = 1 is de
    // Vries against Dam, result 3, 1991.
    for (int i = 0; i < count; ++i)
        m_ids.push_back(m_t->game(players[i % 4], players[(i / 4) % 4], 2 + i % 3, (1990 + i % 7) * 65536));
    QVERIFY(t.commit());
}

QStringList GamesListModelTest::linesOf(const GamesListModel& model, int first, int last)
{
    QStringList lines;
    // Both ends are included. Going through data() makes the model fetch the pages these rows lie
    // on.
    for (int row = first; row <= last; ++row) lines << model.data(model.index(row)).toString();
    return lines;
}

// The lines straight from the view, for comparison.
QStringList GamesListModelTest::expectedLines(const QString& where, const QString& orderBy, int first,
                                              int last)
{
    QStringList lines;
    std::optional<QSqlQuery> q =
        m_t->db().select(QStringLiteral(R"sql(SELECT "Game" FROM "qryGamesList")sql") + where + orderBy);
    // Rows before `first` are stepped over, so positions count from the start of the full result.
    // A failed query gives an empty list.
    for (int row = 0; q && q->next() && row <= last; ++row)
        if (row >= first) lines << q->value(0).toString();
    return lines;
}

void GamesListModelTest::passesTheModelTester()
{
    addGames(300);
    GamesListModel model(m_t->db());
    // Attached before the first reload so that it watches every reset; in this mode a broken model
    // rule counts as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.reload(QString(), orderByClause(QStringLiteral("Black - Ascending,"))));
    QCOMPARE(model.rowCount(), 300);
    linesOf(model, 0, 299);
    // One game in three has result 2, hence 100 of the 300.
    QVERIFY(model.reload(filterWhereClause(std::nullopt, GamesFilter{{}, {2}, {}, {}, {}, {}}),
                         orderByClause(QString())));
    QCOMPARE(model.rowCount(), 100);
    // An empty hit list selects no games, unlike an absent one, which doesn't restrict the list.
    QVERIFY(model.reload(hitListWhereClause(QList<qint64>{}), orderByClause(QString())));
    QCOMPARE(model.rowCount(), 0);
}

void GamesListModelTest::firstPageComesWithoutTheWholeOrder()
{
    addGames(300);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(QString(), orderByClause(QStringLiteral("White - Descending,"))));
    QCOMPARE(model.rowCount(), 300);
    QVERIFY(!model.isOrderLoaded());
    linesOf(model, 0, GamesListModel::PageSize - 1);
    model.gameId(GamesListModel::PageSize - 1);
    QVERIFY(!model.isOrderLoaded());

    // The first row past the first page can't be placed without the whole order, so asking for it
    // loads that order.
    model.gameText(GamesListModel::PageSize);
    QVERIFY(model.isOrderLoaded());
}

void GamesListModelTest::rowsFollowTheOrder_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("specification");
    QTest::newRow("default") << QString() << QString();
    QTest::newRow("black, then number") << QString() << QStringLiteral("Black - Ascending,");
    QTest::newRow("date descending") << QString() << QStringLiteral("Date - Descending,White - Ascending,");
    // Results 2 and 4 leave 467 of the 700 games, enough for rows 250 to 260 to exist.
    QTest::newRow("filtered") << filterWhereClause(std::nullopt, GamesFilter{{}, {2, 4}, {}, {}, {}, {}})
                              << QStringLiteral("Result - Descending,Date - Ascending,");
}

void GamesListModelTest::rowsFollowTheOrder()
{
    QFETCH(QString, where);
    QFETCH(QString, specification);
    addGames(700);
    const QString orderBy = orderByClause(specification);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(where, orderBy));
    const int last = model.rowCount() - 1;
    // The last page first, as scrolling to the end does, then the first and one between.
    QCOMPARE(linesOf(model, last - 5, last), expectedLines(where, orderBy, last - 5, last));
    QCOMPARE(linesOf(model, 0, 5), expectedLines(where, orderBy, 0, 5));
    QCOMPARE(linesOf(model, 250, 260), expectedLines(where, orderBy, 250, 260));
    QVERIFY(model.gameText(0).startsWith(QStringLiteral("#%1 ").arg(model.gameId(0))));
    QCOMPARE(model.data(model.index(3), GamesListModel::GameIdRole).toLongLong(), model.gameId(3));
}

void GamesListModelTest::smallListNeedsNoSecondRead()
{
    addGames(20);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(QString(), orderByClause(QStringLiteral("Black - Ascending,"))));
    QCOMPARE(model.rowCount(), 20);
    // All 20 rows fit on the first page, so that page already is the whole order.
    QVERIFY(model.isOrderLoaded());
    // Valid rows are 0 to 19; outside them the number is -1 and the text empty.
    QCOMPARE(model.gameId(20), qint64(-1));
    QCOMPARE(model.gameText(-1), QString());
}

void GamesListModelTest::gameGoneSinceTheOrderShowsItsNumber()
{
    addGames(300);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(QString(), orderByClause(QString())));
    QVERIFY(model.loadOrder());
    // Only the number is taken here. The text is first asked for after the delete, when just the
    // number held in the order is left to show.
    const qint64 gone = model.gameId(200);
    QVERIFY(m_t->db().execute(R"sql(DELETE FROM "Games" WHERE "GameID" = ?)sql", {gone}));
    QCOMPARE(model.gameText(200), QStringLiteral("#%1 ").arg(gone));
    QCOMPARE(model.gameId(200), gone);
}

void GamesListModelTest::firstPageIsReadAgainWhenTheLibraryChangedInBetween()
{
    addGames(300);
    GamesListModel model(m_t->db());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Highest number first, so a game added later belongs at row 0, on the page already read.
    QVERIFY(model.reload(QString(), orderByClause(QStringLiteral("Game # - Descending,"))));
    QCOMPARE(model.gameId(0), m_ids.back());
    // A game saved in another window before the rest of the order is read.
    const qint64 newest = m_t->game();
    // Created after reload(), so it counts only what loadOrder() signals: one change for the
    // replaced first page.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.loadOrder());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.gameId(0), newest);
    QVERIFY(model.gameText(0).startsWith(QStringLiteral("#%1 ").arg(newest)));
}

void GamesListModelTest::pagesReadAgainAfterBeingDropped()
{
    const int pages = GamesListModel::KeptPages + 3;
    addGames(pages * GamesListModel::PageSize);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(QString(), orderByClause(QString())));
    const int last = model.rowCount() - 1;
    // One row is enough to bring in its page, and three more pages are touched than the model
    // keeps.
    for (int page = 0; page < pages; ++page) model.gameText(page * GamesListModel::PageSize);
    // Pages 0 to 2 have been dropped by now.
    QCOMPARE(linesOf(model, 0, 2), expectedLines(QString(), orderByClause(QString()), 0, 2));
    QCOMPARE(model.gameText(1), QStringLiteral("#%1 de Vries v Dam, 1/2-1/2, 1991").arg(m_ids[1]));
    QCOMPARE(linesOf(model, last - 1, last),
             expectedLines(QString(), orderByClause(QString()), last - 1, last));
}

void GamesListModelTest::engineFailureLeavesTheModelEmpty()
{
    addGames(10);
    GamesListModel model(m_t->db());
    QVERIFY(model.reload(QString(), orderByClause(QString())));
    QCOMPARE(model.rowCount(), 10);
    // The first reload left ten rows, so the failing one has to clear them as well as return
    // false.
    m_t->db().close();
    QVERIFY(!model.reload(QString(), orderByClause(QString())));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!m_t->db().lastError().isEmpty());
}

// A selection's list, from the keys held in memory (its whole order sorted on another thread,
// or in the order of the game numbers at once) or, for a plain list before the keys are held,
// its first page through the SQL: the lines and the order of the list its SQL gives.
void GamesListModelTest::selectionListsWhatItsSqlLists()
{
    addGames(3 * GamesListModel::PageSize + 17);
    GamesFilter filter;
    filter.results = {2, 4};
    // Fields are hit list, filter, search text and order. The hit list is deliberately unsorted:
    // games 3, 200 and 1 date from 1993, 1994 and 1991, so descending dates give 200, 3, 1. Index
    // 200 needs a PageSize of at least 62.
    const GamesSelection selections[] = {
        {std::nullopt, std::nullopt, {}, {}},
        {std::nullopt, std::nullopt, {}, QStringLiteral("Black - Descending,Date - Ascending,")},
        {std::nullopt, std::nullopt, {}, QStringLiteral("Game # - Descending,")},
        {std::nullopt, filter, QStringLiteral("smith"), QStringLiteral("White - Ascending,")},
        {QList<qint64>{m_ids[3], m_ids[200], m_ids[1]},
         std::nullopt,
         {},
         QStringLiteral("Date - Descending,")},
    };
    for (const GamesSelection& selection : selections) {
        GamesListModel model(m_t->db());
        QVERIFY(model.reload(selection));
        // The text and its bound values belong together and go to both queries below.
        const BoundClause where = selection.whereClause();
        const int last = model.rowCount() - 1;
        QCOMPARE(model.rowCount(), static_cast<int>(*GamesQuery(m_t->db()).count(where.text, where.values)));
        const std::optional<std::vector<qint64>> ids =
            GamesQuery(m_t->db()).gameIds(where.text, selection.orderByClause(), where.values);
        QVERIFY(ids);
        QCOMPARE(static_cast<int>(ids->size()), model.rowCount());
        // The first page, then the whole order behind it.
        for (int row = 0; row < std::min(last + 1, 5); ++row)
            QCOMPARE(model.gameId(row), (*ids)[static_cast<std::size_t>(row)]);
        // Every row is compared straight afterwards, so the order must be complete when this
        // returns.
        QVERIFY(model.loadOrder());
        for (int row = 0; row <= last; ++row)
            QCOMPARE(model.gameId(row), (*ids)[static_cast<std::size_t>(row)]);
        // An empty selection makes `last` -1, which can't index the numbers.
        if (last >= 0) {
            const qint64 id = (*ids)[static_cast<std::size_t>(last)];
            QCOMPARE(model.gameText(last), GamesQuery(m_t->db()).gameLines(std::span(&id, 1))->value(id));
        }
    }
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_MAIN(GamesListModelTest)
#include "gameslistmodel_test.moc"
