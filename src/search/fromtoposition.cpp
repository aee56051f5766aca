#include "fromtoposition.h"

#include "database.h"
#include "notation.h"
#include "recordtext.h"
#include "squares.h"

#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace cb {
namespace {

// The library square 88 (standard number 29) under which a finished game sorts.
constexpr int FinishedSquare = 88;

// A player name as captions show it, from the row's last and first names ("" for a game whose
// player has no row): the not-specified player and a missing row read "Not Specified", as in
// the games list.
QString playerText(const QVariant& last, const QVariant& first)
{
    const QString l = last.toString();
    const QString f = first.toString();
    if (l.isEmpty()) return QStringLiteral("Not Specified");
    return f.isEmpty() ? l : l + QLatin1Char(',') + f;
}

QString readStatement(int ids)
{
    QString marks = QStringLiteral("?");
    for (int i = 1; i < ids; ++i) marks += QStringLiteral(", ?");
    return QStringLiteral(R"sql(SELECT g."GameID", p1."Last Name", p1."First Name(s)", p2."Last Name", )sql"
                          R"sql(p2."First Name(s)", g."Initial Position/Moves" FROM "Games" g )sql"
                          R"sql(LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1" )sql"
                          R"sql(LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2" )sql"
                          R"sql(WHERE g."GameID" IN (%1))sql")
        .arg(marks);
}

QString moveText(int from, int to)
{
    return QString::fromStdString(MoveString(from, to, NotationMode::Standard));
}

// Where an occurrence stands in its game's record: the side to move after the entry and the
// entry that continues the entry's own line (0 when the line ends there).
struct EntryPlace {
    int side = SideBlack;
    int next = 0;
};

// Walks the record's levels up to entry n (1 .. moves). An entry one level deeper than the one
// before it is an alternative to that one and is played from the same position; any other
// entry continues the line of the last entry of its level. The continuation of n is the first
// later entry that is not deeper than n, when it has n's level; a shallower one (or none)
// means n ends its line.
EntryPlace placeOf(const RecordParts& parts, int n)
{
    const auto level = [&](int e) { return parts.moves[static_cast<std::size_t>(e - 1)].level; };
    std::array<int, RecordMaxLevel + 2> lastPly{};
    int previousLevel = 1; // the root stands at the trunk's level
    int previousPly = 0;
    for (int e = 1; e <= n; ++e) {
        const int l = level(e);
        const int ply = l > previousLevel ? previousPly : lastPly[static_cast<std::size_t>(l)] + 1;
        lastPly[static_cast<std::size_t>(l)] = ply;
        previousLevel = l;
        previousPly = ply;
    }
    const int start = parts.startSide == StandardStartSide ? SideBlack : parts.startSide;
    EntryPlace place;
    place.side = (previousPly % 2 == 0) ? start : 1 - start;
    const int count = static_cast<int>(parts.moves.size());
    int j = n + 1;
    while (j <= count && level(j) > level(n)) ++j;
    if (j <= count && level(j) == level(n)) place.next = j;
    return place;
}

} // namespace

std::vector<PositionOccurrence> positionOccurrences(const QByteArray& games)
{
    std::vector<PositionOccurrence> out;
    out.reserve(static_cast<std::size_t>(games.size() / 4));
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(games[i]); };
    for (qsizetype i = 0; i + 4 <= games.size(); i += 4) {
        const std::int64_t id = byte(i) | (byte(i + 1) << 8) | (byte(i + 2) << 16);
        out.push_back({id, byte(i + 3)});
    }
    return out;
}

std::optional<PositionRow> lookUpPosition(Database& db, const Codes& codes)
{
    std::optional<QSqlQuery> q = db.select(
        QStringLiteral(R"(SELECT "Games" FROM "Positions" WHERE "Position1to4" = ? AND "Position5to8" = ? )"
                       R"(AND "Position9to12" = ?)"),
        {codes.c1, codes.c2, codes.c3});
    if (!q) return std::nullopt;
    PositionRow row;
    if (q->next()) {
        row.found = true;
        row.games = q->value(0).toByteArray();
    }
    return row;
}

std::optional<FromToGames> readFromToGames(Database& db, const std::vector<PositionOccurrence>& occurrences)
{
    std::vector<std::int64_t> ids;
    ids.reserve(occurrences.size());
    for (const PositionOccurrence& o : occurrences) ids.push_back(o.gameId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    FromToGames games;
    games.reserve(ids.size());
    std::optional<QSqlQuery> full;
    QVariantList values;
    for (std::size_t first = 0; first < ids.size(); first += GamesPerRead) {
        const std::size_t count = std::min<std::size_t>(GamesPerRead, ids.size() - first);
        std::optional<QSqlQuery> rest;
        std::optional<QSqlQuery>& query = count == GamesPerRead ? full : rest;
        if (!query) query = db.prepare(readStatement(static_cast<int>(count)));
        if (!query) return std::nullopt;
        values.clear();
        for (std::size_t i = first; i < first + count; ++i) values << QVariant::fromValue(ids[i]);
        if (!db.run(*query, values)) return std::nullopt;
        while (query->next()) {
            FromToGame& game = games[query->value(0).toLongLong()];
            game.black = playerText(query->value(1), query->value(2));
            game.white = playerText(query->value(3), query->value(4));
            game.record = query->value(5).toByteArray();
        }
    }
    return games;
}

QString FromToList::summaryText() const
{
    if (summary.empty()) return {};
    QString text = QStringLiteral("Summary: ");
    for (const FromToMoveCount& m : summary)
        text += m.move + QStringLiteral(" x ") + QString::number(m.count) + QStringLiteral("   ");
    return text;
}

FromToList buildFromToList(FromToKind kind, int sideToMove,
                           const std::vector<PositionOccurrence>& occurrences, const FromToGames& games)
{
    FromToList list;
    std::map<QString, int> counts;
    RecordParts parts;
    for (const PositionOccurrence& o : occurrences) {
        const auto found = games.find(o.gameId);
        if (found == games.end()) continue;
        const FromToGame& game = found->second;
        const QByteArray& record = game.record;
        if (parseRecordText(std::string_view(record.constData(), static_cast<std::size_t>(record.size())),
                            parts))
            continue;
        if (o.entry < 1 || o.entry > static_cast<int>(parts.moves.size())) continue;

        const EntryPlace place = placeOf(parts, o.entry);
        const QString gameTag = QStringLiteral(" (Game #%1)").arg(o.gameId);
        FromToLine line;
        line.gameId = o.gameId;
        line.entry = o.entry;
        const int moveEntry = kind == FromToKind::From ? place.next : o.entry;
        if (moveEntry == 0) {
            line.text = game.black + QStringLiteral(" had finished play against ") + game.white + gameTag;
            line.fromNumber = line.toNumber = standardFromLibrary(FinishedSquare);
            list.lines.push_back(std::move(line));
            continue;
        }
        const RecordMove& stored = parts.moves[static_cast<std::size_t>(moveEntry - 1)];
        // The codes of a position and of its colour-reversed twin are the same; the game holds
        // the twin when the other side is to move there.
        const bool reversed = place.side != sideToMove;
        int mover = kind == FromToKind::From ? sideToMove : 1 - sideToMove;
        int from = stored.from;
        int to = stored.to;
        if (reversed) {
            mover = 1 - mover;
            from = 99 - from;
            to = 99 - to;
        }
        const QString move = moveText(from, to);
        const QString shown =
            reversed ? move + QStringLiteral(" [") + moveText(stored.from, stored.to) + QStringLiteral(" CR]")
                     : move;
        ++counts[move];
        const QString& moverName = mover == SideBlack ? game.black : game.white;
        const QString& otherName = mover == SideBlack ? game.white : game.black;
        line.text = moverName + QStringLiteral(" played ") + shown + QStringLiteral(" against ") + otherName +
                    gameTag;
        line.fromNumber = standardFromLibrary(from);
        line.toNumber = standardFromLibrary(to);
        list.lines.push_back(std::move(line));
    }

    std::stable_sort(list.lines.begin(), list.lines.end(), [](const FromToLine& a, const FromToLine& b) {
        if (std::tie(a.fromNumber, a.toNumber, a.entry) != std::tie(b.fromNumber, b.toNumber, b.entry))
            return std::tie(a.fromNumber, a.toNumber, a.entry) < std::tie(b.fromNumber, b.toNumber, b.entry);
        // Names as people read them, with the exact text breaking ties.
        if (const int c = a.text.compare(b.text, Qt::CaseInsensitive); c != 0) return c < 0;
        return a.text < b.text;
    });

    for (const auto& [move, count] : counts) list.summary.push_back({move, count});
    std::stable_sort(list.summary.begin(), list.summary.end(),
                     [](const FromToMoveCount& a, const FromToMoveCount& b) { return a.count > b.count; });
    return list;
}

std::optional<FromToList> fromToPosition(Database& db, FromToKind kind, int sideToMove,
                                         const QByteArray& games)
{
    const std::vector<PositionOccurrence> occurrences = positionOccurrences(games);
    const std::optional<FromToGames> read = readFromToGames(db, occurrences);
    if (!read) return std::nullopt;
    return buildFromToList(kind, sideToMove, occurrences, *read);
}

} // namespace cb
