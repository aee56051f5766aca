/*
 * Fills a hash from one query in read() and answers scoreOf() from it alone, so lookups before a
 * read() find nothing.
 */
#include "resultscores.h"

#include "database.h"

#include <QSqlError>

namespace cb {

std::optional<QString> ResultScores::read(Database& db)
{
    m_scores.clear();
    std::optional<QSqlQuery> rows = db.select(QStringLiteral(R"(SELECT "ResultID", "Result Score" FROM "Results")"));
    if (!rows) return db.lastError();
    while (rows->next()) m_scores.insert(rows->value(0).toLongLong(), rows->value(1).toInt());
    // next() returns false on an error too, and the scores read until then stay in the hash.
    if (rows->lastError().isValid()) return rows->lastError().text();
    return std::nullopt;
}

std::optional<int> ResultScores::scoreOf(std::optional<std::int64_t> resultId) const
{
    if (!resultId) return std::nullopt;
    const auto found = m_scores.constFind(*resultId);
    if (found == m_scores.constEnd()) return std::nullopt;
    return *found;
}

} // namespace cb
