#include "fromtoposition.h"

#include "database.h"
#include "notation.h"
#include "recordtext.h"
#include "squares.h"
#include "transaction.h"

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

// A player name as captions show it, from the row's last and first names: the not-specified
// player reads "Not Specified", as does a key with no row (as in the games list).
QString playerText(const QVariant& last, const QVariant& first)
{
    const QString l = last.toString();
    const QString f = first.toString();
    if (l.isEmpty()) return QStringLiteral("Not Specified");
    return f.isEmpty() ? l : l + QLatin1Char(',') + f;
}

// Runs select (a statement with one "%1" for its list of keys) over every key, GamesPerRead keys
// to a statement, and hands each row to take. False on an engine error.
template <class Take>
bool selectByKeys(Database& db, const QString& select, const std::vector<std::int64_t>& keys, Take take)
{
    const auto statement = [&](std::size_t count) {
        QString marks = QStringLiteral("?");
        for (std::size_t i = 1; i < count; ++i) marks += QStringLiteral(", ?");
        return db.prepare(select.arg(marks));
    };
    std::optional<QSqlQuery> full;
    QVariantList values;
    for (std::size_t first = 0; first < keys.size(); first += GamesPerRead) {
        const std::size_t count = std::min<std::size_t>(GamesPerRead, keys.size() - first);
        std::optional<QSqlQuery> rest;
        std::optional<QSqlQuery>& query = count == GamesPerRead ? full : rest;
        if (!query) query = statement(count);
        if (!query) return false;
        values.clear();
        for (std::size_t i = first; i < first + count; ++i) values << QVariant::fromValue(keys[i]);
        if (!db.run(*query, values)) return false;
        while (query->next()) take(*query);
    }
    return true;
}

void sortUnique(std::vector<std::int64_t>& keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

QString moveText(int from, int to)
{
    return QString::fromStdString(MoveString(from, to, NotationMode::Standard));
}

// The move words of a record text read in place (the layout is in recordtext.h), so that only
// as much of a game is looked at as an occurrence needs. Entries count from 1.
class RecordWords {
public:
    // Nothing for a text whose header or words do not come out whole.
    static std::optional<RecordWords> of(const QByteArray& record)
    {
        RecordWords words;
        const auto* bytes = reinterpret_cast<const unsigned char*>(record.constData());
        qsizetype size = record.size();
        if (size > 1 && bytes[0] <= 1) {
            if (size < static_cast<qsizetype>(RecordHeaderSize)) return std::nullopt;
            words.m_start = bytes[0];
            bytes += RecordHeaderSize;
            size -= static_cast<qsizetype>(RecordHeaderSize);
        }
        if (size > 0 && size % 2 == 0) return std::nullopt; // the words and the count byte
        words.m_words = bytes;
        words.m_count = size > 0 ? static_cast<int>(size / 2) : 0;
        return words;
    }

    int count() const { return m_count; }
    int startSide() const { return m_start; }
    int level(int e) const { return word(e) >> 10; }
    int from(int e) const { return libraryFromStandard((word(e) & 31) + 1); }
    int to(int e) const { return libraryFromStandard(((word(e) >> 5) & 31) + 1); }

private:
    int word(int e) const
    {
        const unsigned char* w = m_words + 2 * static_cast<std::size_t>(e - 1);
        return w[0] | (w[1] << 8);
    }

    const unsigned char* m_words = nullptr;
    int m_count = 0;
    int m_start = SideBlack;
};

// Where an occurrence stands in its game's record: the side to move after the entry and the
// entry that continues the entry's own line (0 when the line ends there).
struct EntryPlace {
    int side = SideBlack;
    int next = 0;
};

// Walks the record's levels up to entry n (1 .. count). An entry one level deeper than the one
// before it is an alternative to that one and is played from the same position; any other
// entry continues the line of the last entry of its level. The continuation of n is the first
// later entry that is not deeper than n, when it has n's level; a shallower one (or none)
// means n ends its line.
EntryPlace placeOf(const RecordWords& words, int n)
{
    std::array<int, 64> lastPly{}; // by level: a 16-bit word holds levels up to 63
    int previousLevel = 1;         // the root stands at the trunk's level
    int previousPly = 0;
    for (int e = 1; e <= n; ++e) {
        const int l = words.level(e);
        const int ply = l > previousLevel ? previousPly : lastPly[static_cast<std::size_t>(l)] + 1;
        lastPly[static_cast<std::size_t>(l)] = ply;
        previousLevel = l;
        previousPly = ply;
    }
    EntryPlace place;
    place.side = previousPly % 2 == 0 ? words.startSide() : 1 - words.startSide();
    const int level = words.level(n);
    int j = n + 1;
    while (j <= words.count() && words.level(j) > level) ++j;
    if (j <= words.count() && words.level(j) == level) place.next = j;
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
    sortUnique(ids);

    // The games with their players' keys, then the names of those players: a library has far
    // fewer players than games, so each name is read and made once.
    FromToGames games;
    games.reserve(ids.size());
    struct Players {
        QVariant black;
        QVariant white;
    };
    std::unordered_map<std::int64_t, Players> keys;
    keys.reserve(ids.size());
    std::vector<std::int64_t> players;
    const bool read = selectByKeys(
        db,
        QStringLiteral(R"(SELECT "GameID", "Player1", "Player2", "Initial Position/Moves" FROM "Games" )"
                       R"(WHERE "GameID" IN (%1))"),
        ids, [&](const QSqlQuery& q) {
            const std::int64_t id = q.value(0).toLongLong();
            games[id].record = q.value(3).toByteArray();
            keys[id] = {q.value(1), q.value(2)};
            for (int column : {1, 2})
                if (!q.value(column).isNull()) players.push_back(q.value(column).toLongLong());
        });
    if (!read) return std::nullopt;

    sortUnique(players);
    std::unordered_map<std::int64_t, QString> names;
    names.reserve(players.size());
    const bool named = selectByKeys(
        db,
        QStringLiteral(
            R"sql(SELECT "PlayerID", "Last Name", "First Name(s)" FROM "Players" WHERE "PlayerID" IN (%1))sql"),
        players,
        [&](const QSqlQuery& q) { names[q.value(0).toLongLong()] = playerText(q.value(1), q.value(2)); });
    if (!named) return std::nullopt;

    const QString notSpecified = playerText({}, {});
    const auto nameOf = [&](const QVariant& key) {
        if (key.isNull()) return notSpecified;
        const auto found = names.find(key.toLongLong());
        return found == names.end() ? notSpecified : found->second;
    };
    for (auto& [id, game] : games) {
        const Players& p = keys[id];
        game.black = nameOf(p.black);
        game.white = nameOf(p.white);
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
    for (const PositionOccurrence& o : occurrences) {
        const auto found = games.find(o.gameId);
        if (found == games.end()) continue;
        const FromToGame& game = found->second;
        const std::optional<RecordWords> words = RecordWords::of(game.record);
        if (!words || o.entry < 1 || o.entry > words->count()) continue;

        const EntryPlace place = placeOf(*words, o.entry);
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
        const int storedFrom = words->from(moveEntry);
        const int storedTo = words->to(moveEntry);
        // The codes of a position and of its colour-reversed twin are the same; the game holds
        // the twin when the other side is to move there.
        const bool reversed = place.side != sideToMove;
        int mover = kind == FromToKind::From ? sideToMove : 1 - sideToMove;
        int from = storedFrom;
        int to = storedTo;
        if (reversed) {
            mover = 1 - mover;
            from = 99 - from;
            to = 99 - to;
        }
        const QString move = moveText(from, to);
        const QString shown =
            reversed ? move + QStringLiteral(" [") + moveText(storedFrom, storedTo) + QStringLiteral(" CR]")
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
    // The games and then their players' names, in batches, from one view of the library: a
    // game saved or deleted by another program meanwhile is either wholly there or not at all.
    Transaction snapshot(db, Transaction::Kind::Snapshot);
    if (!snapshot.ok()) return std::nullopt;
    const std::optional<FromToGames> read = readFromToGames(db, occurrences);
    if (!read) return std::nullopt;
    snapshot.commit();
    return buildFromToList(kind, sideToMove, occurrences, *read);
}

} // namespace cb
