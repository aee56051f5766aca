#pragma once

#include "gameskeys.h"
#include "gamesquery.h"
#include "gamessort.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <future>
#include <list>
#include <optional>
#include <vector>

namespace cb {

class Database;

// The lines of a games list: one row per game, in the list's order, the display text being
// the "Game" column of qryGamesList. As a table the rows have the columns of
// GamesQuery::tableColumns() instead, with those headings; gameText() is the line either way.
//
// A library may hold 100,000 games, so nothing is read that is not shown. reload() counts the
// games (the row count) and reads the game numbers of the first page only, which the engine
// finds with a partial sort. The whole order, the game numbers alone, is read once when a row
// beyond the first page is first asked for, or earlier by loadOrder(); it is one sorted
// statement, finished before it returns, so no statement stays open on the library. The display
// lines are read a page at a time when the view first asks for a row of the page, and the most
// recently used pages are kept: scrolling anywhere, to the end included, reads a page or two.
//
// A list of a library file is selected and sorted from the keys of its games held in memory
// (GamesKeys) instead, in the order the SQL gives: the count and the first page at once, by a
// partial sort, the whole order by a sort on other threads begun meanwhile; a list in the order
// of the game numbers has its whole order at once. Only a list in that order with no filter or
// search, opened before the keys are read, reads its first page through the SQL, and the keys
// when the whole order is first needed.
//
// The order-by clause must give a total order (orderByClause() does), so that the first page
// and the whole order agree. A line read after the order was taken for a game deleted or saved
// again in between shows as "#<number> " alone: the number is still there for the
// stale-number check. Should the whole order hold fewer games than were counted, the rows
// beyond it show no text.
class GamesListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Shape { Lines, Table };

    static constexpr int PageSize = 128;
    static constexpr int KeptPages = 64;
    // The game number of a row, as a qint64.
    static constexpr int GameIdRole = Qt::UserRole;

    // db is not owned and must outlive the model.
    explicit GamesListModel(Database& db, QObject* parent = nullptr);

    // Counts the games of the list again and reads its first page (a reset of the model). On
    // an engine failure the model is left empty and false is returned; the database's
    // lastError() says why.
    bool reload(const QString& whereClause, const QString& orderByClause, const QVariantList& values = {});
    // The same for the list of a selection, from the keys held in memory where the library
    // allows it (its where and order-by clauses otherwise).
    bool reload(const GamesSelection& selection);

    // One column of lines, or the table's columns; a change is a reset that keeps the rows.
    void setShape(Shape shape);
    Shape shape() const { return m_shape; }
    // The sort key of a table column; nothing for Round and Moves, which no sort names.
    static std::optional<SortKey> sortKeyOfColumn(int column);
    static std::optional<int> columnOfSortKey(SortKey key);

    // Reads the whole order now, unless it is known already. False on an engine failure; the
    // rows beyond the first page then show no text.
    bool loadOrder() const;
    bool isOrderLoaded() const { return m_orderLoaded; }

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The game number of a row; -1 outside the rows.
    qint64 gameId(int row) const;
    // The row of a game number (reading the whole order when it is not on the first page);
    // nothing when the list does not hold it.
    std::optional<int> rowOf(qint64 gameId) const;
    // Shows game gameId in place of the game of `row` (a game saved again under a new number),
    // its line read anew; the rest of the order stays as it is until the next reload. False
    // outside the rows.
    bool replaceGame(int row, qint64 gameId);
    // The display line of a row; empty outside the rows.
    QString gameText(int row) const;

private:
    // Drops the order (waiting for a sort under way) and the count.
    void forgetOrder();
    const QList<GameRow>& page(int pageIndex) const;
    const GameRow* row(int row) const;
    void keepPage(int pageIndex, const QList<GameRow>& rows) const;
    void dropPages() const;

    // Read from data(), which is const: the model reads as it is asked.
    Database& m_db;
    mutable GamesQuery m_query;
    QString m_where;
    QString m_orderBy;
    QVariantList m_values;
    Shape m_shape = Shape::Lines;
    int m_count = 0;
    mutable std::vector<qint64> m_ids; // the first page's, then the whole order
    mutable bool m_orderLoaded = true;
    // The whole order being sorted from the keys on a thread of its own, which a reload leaves
    // to finish alone; or the selection whose keys give it.
    mutable std::shared_future<GamesKeys::WholeOrder> m_sorting;
    std::optional<GamesSelection> m_fromKeys;
    mutable QHash<int, QList<GameRow>> m_pages;
    mutable std::list<int> m_recentPages; // most recently used first
};

} // namespace cb
