#include "gameslistmodel.h"

#include <algorithm>
#include <span>

namespace cb {

GamesListModel::GamesListModel(Database& db, QObject* parent) : QAbstractListModel(parent), m_query(db) {}

bool GamesListModel::reload(const QString& whereClause, const QString& orderByClause)
{
    beginResetModel();
    m_where = whereClause;
    m_orderBy = orderByClause;
    m_pages.clear();
    m_recentPages.clear();
    m_ids.clear();
    m_count = 0;
    m_orderLoaded = true;

    const std::optional<qint64> count = m_query.count(whereClause);
    std::optional<std::vector<qint64>> first;
    if (count) first = m_query.firstGameIds(whereClause, orderByClause, PageSize);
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
    std::optional<std::vector<qint64>> ids = m_query.gameIds(m_where, m_orderBy);
    if (!ids) return false;
    // The first page was read by a statement of its own; if the library changed in between,
    // its lines are read again in the whole order's terms.
    const bool samePage = ids->size() >= m_ids.size() && std::equal(m_ids.begin(), m_ids.end(), ids->begin());
    m_ids = std::move(*ids);
    if (!samePage) {
        m_pages.remove(0);
        m_recentPages.remove(0);
        auto* self = const_cast<GamesListModel*>(this);
        emit self->dataChanged(index(0), index(std::min(PageSize, m_count) - 1));
    }
    return true;
}

int GamesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant GamesListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    switch (role) {
    case Qt::DisplayRole:
        return gameText(index.row());
    case GameIdRole:
        return gameId(index.row());
    default:
        return {};
    }
}

qint64 GamesListModel::gameId(int row) const
{
    if (row < 0 || row >= m_count) return -1;
    if (static_cast<std::size_t>(row) >= m_ids.size()) loadOrder();
    return static_cast<std::size_t>(row) < m_ids.size() ? m_ids[static_cast<std::size_t>(row)] : -1;
}

std::optional<int> GamesListModel::rowOf(qint64 gameId) const
{
    auto found = std::find(m_ids.begin(), m_ids.end(), gameId);
    if (found == m_ids.end() && !m_orderLoaded && loadOrder()) found = std::find(m_ids.begin(), m_ids.end(), gameId);
    if (found == m_ids.end()) return std::nullopt;
    return static_cast<int>(found - m_ids.begin());
}

QString GamesListModel::gameText(int row) const
{
    if (row < 0 || row >= m_count) return {};
    const QStringList& lines = page(row / PageSize);
    const int inPage = row % PageSize;
    return inPage < lines.size() ? lines.at(inPage) : QString();
}

const QStringList& GamesListModel::page(int pageIndex) const
{
    const auto kept = m_pages.constFind(pageIndex);
    if (kept != m_pages.cend()) {
        m_recentPages.remove(pageIndex);
        m_recentPages.push_front(pageIndex);
        return *kept;
    }

    const std::size_t first = static_cast<std::size_t>(pageIndex) * PageSize;
    if (first + PageSize > m_ids.size()) loadOrder();
    const std::size_t size = first < m_ids.size() ? std::min<std::size_t>(PageSize, m_ids.size() - first) : 0;
    const std::span<const qint64> ids(m_ids.data() + first, size);
    // A failed read keeps the numbers alone; the page is kept all the same, so that painting
    // does not run the failing statement again and again.
    const QHash<qint64, QString> found = m_query.gameLines(ids).value_or(QHash<qint64, QString>{});
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(size));
    for (const qint64 id : ids)
        lines << found.value(id, QLatin1Char('#') + QString::number(id) + QLatin1Char(' '));
    keepPage(pageIndex, lines);
    return m_pages[pageIndex];
}

void GamesListModel::keepPage(int pageIndex, const QStringList& lines) const
{
    while (m_recentPages.size() >= static_cast<std::size_t>(KeptPages)) {
        m_pages.remove(m_recentPages.back());
        m_recentPages.pop_back();
    }
    m_recentPages.push_front(pageIndex);
    m_pages.insert(pageIndex, lines);
}

} // namespace cb
