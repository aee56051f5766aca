#include "gamesquery.h"

#include "database.h"
#include "datenumber.h"
#include "naturalorder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace cb {
namespace {

const QString FromGamesList = QStringLiteral(" FROM \"qryGamesList\"");

// Game numbers per statement when display lines are read: far below every engine's limit
// on bound values, and a page of a list fits in one statement.
constexpr std::size_t LinesPerStatement = 500;

} // namespace

GamesQuery::GamesQuery(Database& db) : m_db(db) {}

std::optional<qint64> GamesQuery::count(const QString& whereClause, const QVariantList& values)
{
    // qryGamesList has exactly one row per "Games" row (its joins are on the keys of the other
    // tables) and the where clauses name only columns it passes through from "Games", so the
    // count over "Games" is the same number. It is read from an index instead of every row
    // with its joins: a few milliseconds for 100,000 games instead of a hundred.
    const std::optional<QVariant> n =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Games\"") + whereClause, values);
    if (!n) return std::nullopt;
    return n->toLongLong();
}

std::optional<std::vector<qint64>> GamesQuery::gameIds(const QString& whereClause,
                                                       const QString& orderByClause, const QVariantList& values)
{
    return ids(QStringLiteral("SELECT \"GameID\"") + FromGamesList + whereClause + orderByClause, values);
}

std::optional<std::vector<qint64>> GamesQuery::firstGameIds(const QString& whereClause,
                                                            const QString& orderByClause, int limit,
                                                            const QVariantList& values)
{
    // Only the numbers: the engine works out every selected column of every row it sorts,
    // and the display line is the dearest of them.
    return ids(QStringLiteral("SELECT \"GameID\"") + FromGamesList + whereClause + orderByClause +
               QStringLiteral(" LIMIT ") + QString::number(limit),
               values);
}

std::optional<std::vector<qint64>> GamesQuery::ids(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = m_db.select(sql, values);
    if (!query) return std::nullopt;
    std::vector<qint64> ids;
    while (query->next()) ids.push_back(query->value(0).toLongLong());
    return ids;
}

template <class Take> bool GamesQuery::forGames(const QString& select, std::span<const qint64> ids, Take take)
{
    while (!ids.empty()) {
        const std::span<const qint64> chunk = ids.first(std::min(ids.size(), LinesPerStatement));
        ids = ids.subspan(chunk.size());
        QVariantList values;
        values.reserve(static_cast<qsizetype>(chunk.size()));
        for (const qint64 id : chunk) values << id;
        QStringList marks(values.size(), QStringLiteral("?"));
        std::optional<QSqlQuery> query = m_db.select(select + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
        if (!query) return false;
        while (query->next()) take(*query);
    }
    return true;
}

std::optional<QHash<qint64, QString>> GamesQuery::gameLines(std::span<const qint64> ids)
{
    QHash<qint64, QString> lines;
    lines.reserve(static_cast<qsizetype>(ids.size()));
    const bool read = forGames(QStringLiteral("SELECT \"GameID\", \"Game\"") + FromGamesList +
                                   QStringLiteral(" WHERE \"GameID\" IN ("),
                               ids, [&lines](const QSqlQuery& row) {
                                   lines.insert(row.value(0).toLongLong(), row.value(1).toString());
                               });
    if (!read) return std::nullopt;
    return lines;
}

const QStringList& GamesQuery::tableColumns()
{
    static const QStringList columns{QStringLiteral("Game #"), QStringLiteral("Black"), QStringLiteral("White"),
                                     QStringLiteral("Result"), QStringLiteral("Date"),  QStringLiteral("Event"),
                                     QStringLiteral("Site"),   QStringLiteral("Round"), QStringLiteral("Moves"),
                                     QStringLiteral("Opening")};
    return columns;
}

std::optional<QHash<qint64, GameRow>> GamesQuery::gameRows(std::span<const qint64> ids)
{
    // A player as the line writes one: "Last,First", the last name alone, or "Not Specified".
    const auto player = [](const QString& last, const QString& first) {
        if (last.isEmpty()) return QStringLiteral("Not Specified");
        return first.isEmpty() ? last : last + QLatin1Char(',') + first;
    };
    QHash<qint64, GameRow> rows;
    rows.reserve(static_cast<qsizetype>(ids.size()));
    const bool read = forGames(
        QStringLiteral(R"sql(SELECT q."GameID", q."Game", q."l1", q."f1", q."l2", q."f2", q."r", q."Date", q."e",
                                    q."s", g."Round/Game", g."Initial Position/Moves", q."o"
                             FROM "qryGamesList" q JOIN "Games" g ON g."GameID" = q."GameID"
                             WHERE q."GameID" IN ()sql"),
        ids, [&](const QSqlQuery& row) {
            const qint64 id = row.value(0).toLongLong();
            const QByteArray record = row.value(11).toByteArray();
            // The record's last byte counts its trunk moves.
            const int moves = record.isEmpty() ? 0 : static_cast<unsigned char>(record.back());
            rows.insert(id, GameRow{row.value(1).toString(),
                                    {QString::number(id), player(row.value(2).toString(), row.value(3).toString()),
                                     player(row.value(4).toString(), row.value(5).toString()),
                                     row.value(6).toString(),
                                     QString::fromStdString(writtenDate(row.value(7).toInt())),
                                     row.value(8).toString(), row.value(9).toString(), row.value(10).toString(),
                                     QString::number(moves), row.value(12).toString()}});
        });
    if (!read) return std::nullopt;
    return rows;
}

std::optional<bool> GamesQuery::exists(qint64 gameId)
{
    const std::optional<QVariant> found =
        m_db.scalar(QStringLiteral("SELECT 1 FROM \"Games\" WHERE \"GameID\" = ?"), {gameId});
    if (!found) return std::nullopt;
    return !found->isNull();
}

bool GamesQuery::deleteGame(qint64 gameId)
{
    return m_db.execute(QStringLiteral("DELETE FROM \"Games\" WHERE \"GameID\" = ?"), {gameId});
}

std::optional<std::vector<ReferenceChoice>> GamesQuery::playerChoices()
{
    return choices(QStringLiteral(R"sql(
        SELECT "PlayerID",
               CASE WHEN "Last Name" = '' THEN '<Not Specified>' ELSE "Last Name" END
               || CASE WHEN COALESCE("First Name(s)", '') = '' THEN '' ELSE ',' || "First Name(s)" END,
               "Last Name", COALESCE("First Name(s)", '')
        FROM "Players"
        ORDER BY lower("Last Name"), lower(COALESCE("First Name(s)", '')), "Last Name",
                 COALESCE("First Name(s)", ''), "PlayerID")sql"));
}

std::optional<std::vector<ReferenceChoice>> GamesQuery::resultChoices()
{
    return describedChoices(
        QStringLiteral("Results"), QStringLiteral("ResultID"), QStringLiteral("Result Description"),
        QStringLiteral(R"sql( WHERE "ResultID" > 1)sql"), QStringLiteral(R"sql("Category")sql"));
}

std::optional<std::vector<ReferenceChoice>> GamesQuery::eventChoices()
{
    return describedChoices(QStringLiteral("Events"), QStringLiteral("EventID"),
                            QStringLiteral("Event Description"), QString(), QString());
}

std::optional<std::vector<ReferenceChoice>> GamesQuery::openingChoices()
{
    return choices(QStringLiteral(
        R"sql(SELECT "OpeningID", "Opening Name" FROM "Openings" ORDER BY lower("Opening Name"), "OpeningID")sql"));
}

std::optional<std::vector<ReferenceChoice>>
GamesQuery::describedChoices(const QString& table, const QString& key, const QString& description,
                             const QString& condition, const QString& group)
{
    const QString grouped = group.isEmpty() ? QString() : group + QStringLiteral(", ");
    return choices(QStringLiteral(R"sql(
        SELECT %1, CASE WHEN COALESCE(%2, '') = '' THEN '<Not Specified>' ELSE %2 END, %5COALESCE(%2, '')
        FROM %3%4
        ORDER BY %5lower(COALESCE(%2, '')), COALESCE(%2, ''), %1)sql")
                       .arg(quotedName(key), quotedName(description), quotedName(table), condition, grouped));
}

std::optional<std::vector<ReferenceChoice>> GamesQuery::choices(const QString& sql)
{
    std::optional<QSqlQuery> query = m_db.select(sql);
    if (!query) return std::nullopt;
    // Columns 0 and 1 are the key and the text shown; the rest are the values the names sort by.
    std::vector<std::pair<QVariantList, ReferenceChoice>> rows;
    while (query->next()) {
        QVariantList sortBy;
        for (int c = 2; c < query->record().count(); ++c) sortBy << query->value(c);
        rows.emplace_back(sortBy, ReferenceChoice{query->value(1).toString(), query->value(0).toLongLong()});
    }
    sortNaturally(rows);
    std::vector<ReferenceChoice> out;
    out.reserve(rows.size());
    for (auto& row : rows) out.push_back(std::move(row.second));
    return out;
}

} // namespace cb
