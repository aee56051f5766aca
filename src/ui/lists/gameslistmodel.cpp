#include "gameslistmodel.h"

#include <algorithm>
#include <span>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace cb {

namespace {

// The table columns that a sort key orders, in column order.
constexpr std::pair<int, SortKey> SortedColumns[] = {
    {0, SortKey::GameNumber}, {1, SortKey::Black}, {2, SortKey::White}, {3, SortKey::Result},
    {4, SortKey::Date},       {5, SortKey::Event}, {6, SortKey::Site},  {9, SortKey::Opening},
};

// The calling thread (and the threads it starts) below the program's priority.
void lowerPriority()
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

} // namespace

GamesListModel::GamesListModel(Database& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_query(db)
{
}

bool GamesListModel::reload(const GamesSelection& selection)
{
    const BoundClause where = selection.whereClause();
    const QString orderBy = selection.orderByClause();
    GamesKeys& keys = GamesKeys::of(m_db);
    const bool plain = !selection.hitList && selection.filter.value_or(GamesFilter{}) == GamesFilter{} &&
                       selection.quickSearch.trimmed().isEmpty() &&
                       GamesKeys::isGameNumberOrder(selection.sortSpecification);
    // The first page of a plain list comes at once through the SQL; reading the keys waits
    // until the whole order is needed.
    if (plain && !keys.current() && !m_db.onServer()) {
        const bool read = reload(where.text, orderBy, where.values);
        if (read && !m_orderLoaded) m_fromKeys = selection;
        // The keys are read meanwhile, for the whole order and the next list.
        if (read) keys.preload();
        return read;
    }
    if (!keys.refresh()) return reload(where.text, orderBy, where.values);
    std::optional<std::vector<std::uint32_t>> rows = keys.select(selection);
    beginResetModel();
    m_where = where.text;
    m_orderBy = orderBy;
    m_values = where.values;
    dropPages();
    forgetOrder();
    if (rows) {
        m_count = static_cast<int>(rows->size());
        if (GamesKeys::isGameNumberOrder(selection.sortSpecification) ||
            GamesKeys::isReversedGameNumberOrder(selection.sortSpecification)) {
            m_ids = keys.ids(*rows, GamesKeys::isReversedGameNumberOrder(selection.sortSpecification));
        } else {
            m_ids = keys.first(*rows, selection.sortSpecification, PageSize);
            if (m_count > PageSize) {
                m_orderLoaded = false;
                std::promise<GamesKeys::WholeOrder> sorted;
                m_sorting = sorted.get_future().share();
                if (GamesKeys::WholeOrder kept = keys.keptOrder(*rows, selection.sortSpecification)) {
                    sorted.set_value(std::move(kept));
                } else {
                    // The sort holds what it sorts; a list read again meanwhile does not wait for
                    // it. It runs below the window's own priority, so the first rows are drawn
                    // first.
                    std::thread([order = keys.order(std::move(*rows), selection.sortSpecification),
                                 sorted = std::move(sorted)]() mutable {
                        lowerPriority();
                        // A sort that fails (memory running out) leaves the whole order to the SQL.
                        try {
                            sorted.set_value(order());
                        } catch (...) {
                            sorted.set_value(nullptr);
                        }
                    }).detach();
                }
            }
        }
    }
    endResetModel();
    return rows.has_value();
}

void GamesListModel::forgetOrder()
{
    m_sorting = {};
    m_fromKeys.reset();
    m_ids.clear();
    m_count = 0;
    m_orderLoaded = true;
}

bool GamesListModel::reload(const QString& whereClause, const QString& orderByClause, const QVariantList& values)
{
    beginResetModel();
    m_where = whereClause;
    m_orderBy = orderByClause;
    m_values = values;
    dropPages();
    forgetOrder();

    const std::optional<qint64> count = m_query.count(whereClause, values);
    std::optional<std::vector<qint64>> first;
    if (count) first = m_query.firstGameIds(whereClause, orderByClause, PageSize, values);
    if (first) {
        m_ids = std::move(*first);
        // The count and the first page are two reads; should a game have come or gone in
        // between, the first page is the truth for a list that fits into it.
        const int read = static_cast<int>(m_ids.size());
        m_count = read < PageSize ? read : static_cast<int>(std::max<qint64>(*count, PageSize));
        m_orderLoaded = m_count <= PageSize;
    }
    endResetModel();
    return first.has_value();
}

bool GamesListModel::loadOrder() const
{
    if (m_orderLoaded) return true;
    m_orderLoaded = true;
    std::optional<std::vector<qint64>> ids;
    if (m_sorting.valid()) {
        if (const GamesKeys::WholeOrder& order = m_sorting.get()) ids = *order;
    } else if (m_fromKeys) {
        GamesKeys& keys = GamesKeys::of(m_db);
        std::optional<std::vector<std::uint32_t>> rows;
        if (keys.refresh()) rows = keys.select(*m_fromKeys);
        if (rows) ids = keys.ids(*rows);
    }
    if (!ids) ids = m_query.gameIds(m_where, m_orderBy, m_values);
    if (!ids) return false;
    // The first page was read by a statement of its own; if the library changed in between,
    // its lines are read again in the whole order's terms.
    const bool samePage = ids->size() >= m_ids.size() && std::equal(m_ids.begin(), m_ids.end(), ids->begin());
    m_ids = std::move(*ids);
    if (!samePage) {
        m_pages.remove(0);
        m_recentPages.remove(0);
        auto* self = const_cast<GamesListModel*>(this);
        emit self->dataChanged(index(0), index(std::min(PageSize, m_count) - 1, columnCount() - 1));
    }
    return true;
}

void GamesListModel::setShape(Shape shape)
{
    if (shape == m_shape) return;
    // The column count changes with the shape, so views need a full reset. The numbers and the row
    // count are left alone.
    beginResetModel();
    m_shape = shape;
    // The pages of lines hold no columns, and those of the table more than lines need.
    dropPages();
    endResetModel();
}

std::optional<SortKey> GamesListModel::sortKeyOfColumn(int column)
{
    for (const auto& [c, key] : SortedColumns)
        if (c == column) return key;
    return std::nullopt;
}

std::optional<int> GamesListModel::columnOfSortKey(SortKey key)
{
    for (const auto& [c, k] : SortedColumns)
        if (k == key) return c;
    return std::nullopt;
}

QModelIndex GamesListModel::index(int row, int column, const QModelIndex& parent) const
{
    return QAbstractTableModel::index(row, column, parent);
}

int GamesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int GamesListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return m_shape == Shape::Table ? static_cast<int>(GamesQuery::tableColumns().size()) : 1;
}

QVariant GamesListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    switch (role) {
    case Qt::DisplayRole: {
        if (m_shape == Shape::Lines) return gameText(index.row());
        const GameRow* r = row(index.row());
        return r && index.column() < r->columns.size() ? r->columns.at(index.column()) : QString();
    }
    case Qt::TextAlignmentRole:
        // Numbers line up on the right.
        if (m_shape == Shape::Table && (index.column() == 0 || index.column() == 8))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case GameIdRole:
        return gameId(index.row());
    default:
        return {};
    }
}

QVariant GamesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_shape == Shape::Table ? GamesQuery::tableColumns().at(section) : QStringLiteral("Game");
}

// Asking for a row past the numbers held reads the whole order, so a call for row 128 or later can
// be slow the first time.
qint64 GamesListModel::gameId(int row) const
{
    if (row < 0 || row >= m_count) return -1;
    if (static_cast<std::size_t>(row) >= m_ids.size()) loadOrder();
    return static_cast<std::size_t>(row) < m_ids.size() ? m_ids[static_cast<std::size_t>(row)] : -1;
}

// Searches the numbers at hand first, so a game on the first page costs no query. Otherwise the
// whole order is loaded once and searched from the start.
std::optional<int> GamesListModel::rowOf(qint64 gameId) const
{
    auto found = std::find(m_ids.begin(), m_ids.end(), gameId);
    if (found == m_ids.end() && !m_orderLoaded && loadOrder()) found = std::find(m_ids.begin(), m_ids.end(), gameId);
    if (found == m_ids.end()) return std::nullopt;
    return static_cast<int>(found - m_ids.begin());
}

bool GamesListModel::replaceGame(int row, qint64 gameId)
{
    if (row < 0 || row >= m_count || !loadOrder() || static_cast<std::size_t>(row) >= m_ids.size())
        return false;
    m_ids[static_cast<std::size_t>(row)] = gameId;
    const int pageIndex = row / PageSize;
    m_pages.remove(pageIndex);
    m_recentPages.remove(pageIndex);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

QString GamesListModel::gameText(int row) const
{
    const GameRow* r = this->row(row);
    return r ? r->line : QString();
}

// The pointer leads into a cached page and must be used before another page is read, which may
// evict that one. Row 300 is entry 44 of page 2.
const GameRow* GamesListModel::row(int row) const
{
    if (row < 0 || row >= m_count) return nullptr;
    const QList<GameRow>& rows = page(row / PageSize);
    const int inPage = row % PageSize;
    return inPage < rows.size() ? &rows.at(inPage) : nullptr;
}

const QList<GameRow>& GamesListModel::page(int pageIndex) const
{
    const auto kept = m_pages.constFind(pageIndex);
    if (kept != m_pages.cend()) {
        // Moves the page to the front of the list, so that it is evicted last.
        m_recentPages.remove(pageIndex);
        m_recentPages.push_front(pageIndex);
        return *kept;
    }

    const std::size_t first = static_cast<std::size_t>(pageIndex) * PageSize;
    // Page 0 of a long list needs 128 numbers and has them, so it loads nothing; page 1 needs 256
    // and triggers the load. A short last page also gets here, but returns at once when the order
    // is known.
    if (first + PageSize > m_ids.size()) loadOrder();
    // In an order of 300 games, page 2 starts at 256 and holds 44. A page wholly past the end is
    // empty.
    const std::size_t size = first < m_ids.size() ? std::min<std::size_t>(PageSize, m_ids.size() - first) : 0;
    const std::span<const qint64> ids(m_ids.data() + first, size);
    // A failed read keeps the numbers alone; the page is kept all the same, so that painting
    // does not run the failing statement again and again.
    QHash<qint64, GameRow> found;
    if (m_shape == Shape::Table) {
        found = m_query.gameRows(ids).value_or(QHash<qint64, GameRow>{});
    } else {
        const QHash<qint64, QString> lines = m_query.gameLines(ids).value_or(QHash<qint64, QString>{});
        // Lines are wrapped as rows without columns, so that both shapes share one cache.
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) found.insert(it.key(), GameRow{it.value(), {}});
    }
    QList<GameRow> rows;
    rows.reserve(static_cast<qsizetype>(size));
    // The hash has no order, so the rows are laid out by the numbers. Each number yields exactly
    // one row, found or not, which keeps row() pointing at the right game.
    for (const qint64 id : ids) {
        const auto it = found.constFind(id);
        rows << (it != found.cend() ? *it
                                    : GameRow{QLatin1Char('#') + QString::number(id) + QLatin1Char(' '),
                                              {QString::number(id)}});
    }
    keepPage(pageIndex, rows);
    return m_pages[pageIndex];
}

void GamesListModel::dropPages() const
{
    m_pages.clear();
    m_recentPages.clear();
}

// Expects a page that is not cached yet; a repeated one would stand twice in the list. Evicting
// before inserting holds the cache to 64 pages, or 8,192 rows.
void GamesListModel::keepPage(int pageIndex, const QList<GameRow>& rows) const
{
    while (m_recentPages.size() >= static_cast<std::size_t>(KeptPages)) {
        m_pages.remove(m_recentPages.back());
        m_recentPages.pop_back();
    }
    m_recentPages.push_front(pageIndex);
    m_pages.insert(pageIndex, rows);
}

} // namespace cb
