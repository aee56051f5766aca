#include "playernames.h"

#include "database.h"

namespace cb {

std::optional<int> notSpecifiedPlayerId(Database& db)
{
    const std::optional<QVariant> id = db.scalar(
        QStringLiteral(R"(SELECT "PlayerID" FROM "Players" WHERE "Last Name" = '' ORDER BY "PlayerID" LIMIT 1)"));
    if (!id) return std::nullopt;
    // A null value here means the query ran and found no row; an engine error has already returned
    // above.
    return id->isNull() ? 0 : id->toInt();
}

std::optional<QString> playerName(Database& db, int playerId)
{
    // Empty first names count as none, as in the games list and the players list, so a player
    // added without first names never shows a trailing ",".
    const std::optional<QVariant> name = db.scalar(
        QStringLiteral(R"(SELECT CASE WHEN "Last Name" = '' THEN 'Not Specified' ELSE "Last Name" END )"
                       R"sql(|| CASE WHEN COALESCE("First Name(s)", '') = '' THEN '' ELSE ',' || "First Name(s)" END )sql"
                       R"(FROM "Players" WHERE "PlayerID" = ?)"),
        {playerId});
    if (!name) return std::nullopt;
    return name->toString();
}

} // namespace cb
