/*
 * Counts games and positions with two separate queries and words them as one sentence; if either
 * query fails, no counts are returned, so a caller never gets half a result.
 */
#include "librarycounts.h"

#include "database.h"

namespace cb {

QString LibraryCounts::text() const
{
    return QStringLiteral("Database contains %1 games and %2 unique positions.").arg(games).arg(positions);
}

std::optional<LibraryCounts> libraryCounts(Database& db)
{
    const std::optional<QVariant> games = db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Games")"));
    if (!games) return std::nullopt;
    const std::optional<QVariant> positions = db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")"));
    if (!positions) return std::nullopt;
    return LibraryCounts{games->toLongLong(), positions->toLongLong()};
}

} // namespace cb
