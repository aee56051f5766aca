#pragma once

#include "referencedata.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <span>
#include <vector>

namespace cb {

class Database;

// One game as the games table shows it: the display line ("Game" of qryGamesList) and the
// table's columns in the order of GamesQuery::tableColumns().
struct GameRow {
    QString line;
    QStringList columns;
};

// The statements of the games lists over the stored query qryGamesList, and of their filter
// lists. Where and order-by clauses are the texts of filterWhereClause / hitListWhereClause /
// quickSearchClause (gamesfilter.h) and orderByClause (gamessort.h), which are built from
// integers and program constants only, with the values of their "?" handed in beside them; no
// other text may be handed in. Every other value is bound. A failure
// gives nothing (or false), and the database's lastError() holds the engine's message.
class GamesQuery {
public:
    // db is not owned and must outlive the query.
    explicit GamesQuery(Database& db);

    // The number of games the where clause selects.
    std::optional<qint64> count(const QString& whereClause, const QVariantList& values = {});

    // The game numbers the where clause selects, in the order of the order-by clause. Only the
    // numbers are read, so a whole library's order costs one sort and a few bytes per game.
    std::optional<std::vector<qint64>> gameIds(const QString& whereClause, const QString& orderByClause,
                                               const QVariantList& values = {});

    // The first `limit` game numbers in the order of the order-by clause: what a list shows
    // first, which the engine finds with a partial sort instead of sorting the whole library.
    std::optional<std::vector<qint64>> firstGameIds(const QString& whereClause, const QString& orderByClause,
                                                    int limit, const QVariantList& values = {});

    // The display lines ("Game") of the games given, by game number. A number with no game
    // (deleted or saved again since it was read) is absent from the result.
    std::optional<QHash<qint64, QString>> gameLines(std::span<const qint64> ids);

    // The games table's headings: "Game #", "Black", "White", "Result", "Date", "Event", "Site",
    // "Round", "Moves", "Opening".
    static const QStringList& tableColumns();
    // The line and the table's columns of the games given, by game number: the players as the
    // line writes them, the date written out, the round as stored, the number of trunk moves
    // and the opening's name (empty for none). A number with no game is absent from the result.
    std::optional<QHash<qint64, GameRow>> gameRows(std::span<const qint64> ids);

    // Whether a "Games" row has that number.
    std::optional<bool> exists(qint64 gameId);

    // Removes the "Games" row of gameId; its comment, marker and position-index entries stay,
    // as every reader of those checks that the game still exists. No error when there is none.
    bool deleteGame(qint64 gameId);

    // What the games filter offers, in the order shown. Players: "Last,First" (the last name
    // alone without first names, "<Not Specified>" for the not-specified player), sorted by
    // last name then first names. Results: every result but row 1, by category then
    // description. Events: by description. Empty descriptions show as "<Not Specified>";
    // names sort without regard to letter case, numbers in them by value (naturalorder.h).
    std::optional<std::vector<ReferenceChoice>> playerChoices();
    std::optional<std::vector<ReferenceChoice>> resultChoices();
    std::optional<std::vector<ReferenceChoice>> eventChoices();
    // The named openings, by name.
    std::optional<std::vector<ReferenceChoice>> openingChoices();

private:
    std::optional<std::vector<qint64>> ids(const QString& sql, const QVariantList& values);
    // Runs `select` (whose statement ends in " IN (") over the games given, a chunk at a time,
    // and hands each row to `take`.
    template <class Take> bool forGames(const QString& select, std::span<const qint64> ids, Take take);
    // The rows of a table of descriptions, an empty one shown as "<Not Specified>": those that
    // meet `condition` (empty, or " WHERE ..."), by the column `group` (empty for none) and
    // then by the description.
    std::optional<std::vector<ReferenceChoice>> describedChoices(const QString& table, const QString& key,
                                                                 const QString& description,
                                                                 const QString& condition,
                                                                 const QString& group);
    // The key (column 0) and text (column 1) of each row, in the natural order of the sort
    // values in the columns after them (naturalorder.h); the statement's own order breaks ties.
    std::optional<std::vector<ReferenceChoice>> choices(const QString& sql);

    Database& m_db;
};

} // namespace cb
