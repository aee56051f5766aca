/*
 * Builds the shown name of a player in SQL, so that single lookups, the cache and other statements
 * that use the expression agree on its form. The cache asks the library only for keys it does not
 * hold yet, through one statement prepared at the first such request.
 */
#include "playernames.h"

#include "database.h"

namespace cb {

std::optional<int> notSpecifiedPlayerId(Database& db)
{
    const std::optional<QVariant> id = db.scalar(
        QStringLiteral(R"(SELECT "PlayerID" FROM "Players" WHERE "Last Name" = '' ORDER BY "PlayerID" LIMIT 1)"));
    if (!id) return std::nullopt;
    // A Null value means that no row matched and becomes 0, apart from the engine failure above.
    return id->isNull() ? 0 : id->toInt();
}

namespace {

QString playerNameStatement()
{
    return QStringLiteral(R"(SELECT %1 FROM "Players" p WHERE p."PlayerID" = ?)").arg(playerNameExpression(QStringLiteral("p")));
}

} // namespace

std::optional<QString> playerName(Database& db, int playerId)
{
    const std::optional<QVariant> name = db.scalar(playerNameStatement(), {playerId});
    if (!name) return std::nullopt;
    return name->toString();
}

QString playerNameExpression(const QString& alias)
{
    // Empty first names count as none, as in the games list and the players list, so a player
    // added without first names never shows a trailing ",".
    return QStringLiteral(R"(CASE WHEN %1."Last Name" = '' THEN 'Not Specified' ELSE %1."Last Name" END )"
                          R"sql(|| CASE WHEN COALESCE(%1."First Name(s)", '') = '' THEN '' )sql"
                          R"sql(ELSE ',' || %1."First Name(s)" END)sql")
        .arg(alias);
}

std::optional<QString> PlayerNameCache::name(int playerId)
{
    if (const auto kept = m_names.constFind(playerId); kept != m_names.constEnd()) return *kept;
    if (!m_query) m_query = m_db.prepare(playerNameStatement());
    if (!m_query || !m_db.run(*m_query, {playerId})) return std::nullopt;
    // A key without a row gives an empty name, which is kept like any other.
    const QString name = m_query->next() ? m_query->value(0).toString() : QString();
    // Ends the result but keeps the statement prepared for the next key.
    m_query->finish();
    m_names.insert(playerId, name);
    return name;
}

} // namespace cb
