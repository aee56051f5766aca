#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace cb {

class Database;

// The PlayerID of the not-specified player: the "Players" row whose last name is empty (the
// lowest such key). 0 when the library has none; nothing on an engine error.
std::optional<int> notSpecifiedPlayerId(Database& db);

// The player name of a "Players" row as captions, lists and files show it: the last name, then
// "," and the first names when there are any ("Smith,John", "Smith"); "Not Specified" for the
// row with an empty last name. Empty when no row has that key; nothing on an engine error.
std::optional<QString> playerName(Database& db, int playerId);

// The SQL expression of that player name over the "Players" row named by alias (in a join
// whose row may be missing: the expression is then Null).
QString playerNameExpression(const QString& alias);

// The player names of many games, each key read from the library once: the first request for a
// key runs the lookup of playerName (one prepared statement for all of them), later requests
// give the kept text. The names are those of the moment each was first asked for.
class PlayerNameCache {
public:
    // db is not owned and must outlive the cache.
    explicit PlayerNameCache(Database& db) : m_db(db) {}

    // As playerName; nothing on an engine error (db.lastError() says why), which is not kept.
    std::optional<QString> name(int playerId);
    // Keeps name as the player name of playerId, read with playerNameExpression() by the
    // statement that found or added the row.
    void remember(int playerId, const QString& name) { m_names.insert(playerId, name); }

private:
    Database& m_db;
    std::optional<QSqlQuery> m_query;
    QHash<int, QString> m_names;
};

} // namespace cb
