#include "fromtoposition.h"

#include "database.h"
#include "enginehandle.h"
#include "notation.h"
#include "parallelload.h"
#include "parallelsort.h"
#include "readerthreads.h"
#include "recordtext.h"
#include "squares.h"
#include "transaction.h"

#include <QSqlQuery>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <numeric>
#include <span>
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

// The move texts of every pair of squares, by standard numbers: (from - 1) * 32 + to - 1.
const std::array<QString, 1024>& moveTexts()
{
    static const std::array<QString, 1024> texts = [] {
        std::array<QString, 1024> t;
        for (int from = 1; from <= 32; ++from)
            for (int to = 1; to <= 32; ++to)
                t[static_cast<std::size_t>((from - 1) * 32 + to - 1)] = QString::fromStdString(
                    MoveString(libraryFromStandard(from), libraryFromStandard(to), NotationMode::Standard));
        return t;
    }();
    return texts;
}

std::size_t movePair(int fromLibrary, int toLibrary)
{
    return static_cast<std::size_t>((standardFromLibrary(fromLibrary) - 1) * 32 +
                                    standardFromLibrary(toLibrary) - 1);
}

// A game read by a reader thread: its row's keys and record.
struct ReadGame {
    std::int64_t id = 0;
    std::optional<std::int64_t> black;
    std::optional<std::int64_t> white;
    QByteArray record;
};

// Game numbers read per part on reader threads; a part whose numbers stand closer together than
// one in SparseSpread is read as one stretch of the table, the others game by game.
constexpr std::size_t PartGames = 2048;
constexpr std::int64_t SparseSpread = 16;
const char* const StretchSql =
    R"(SELECT "GameID", "Player1", "Player2", "Initial Position/Moves" FROM "Games" )"
    R"(WHERE "GameID" >= ?1 AND "GameID" <= ?2 ORDER BY "GameID")";
const char* const GameSql =
    R"(SELECT "GameID", "Player1", "Player2", "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?1)";

// Reads the games of ids (sorted, each once) on reader threads that see the snapshot db's
// connection holds. False when the threads cannot start (nothing read then).
bool readOnReaderThreads(Database& db, const std::vector<std::int64_t>& ids, std::vector<ReadGame>& read,
                         std::optional<QString>& error)
{
    sqlite3* engine = sqliteHandle(db.connection());
    if (!engine || !holdsWritersBack(engine)) return false;
    const std::size_t parts = (ids.size() + PartGames - 1) / PartGames;
    std::vector<std::vector<ReadGame>> out(parts);
    std::mutex failure;
    const bool started =
        runOnReaderThreads(engine, ReaderThreads::threads(), parts, [&](sqlite3* reader, std::size_t part) {
            const std::size_t first = part * PartGames;
            const std::size_t last = std::min(ids.size(), first + PartGames) - 1;
            const bool stretch =
                ids[last] - ids[first] < SparseSpread * static_cast<std::int64_t>(last - first + 1);
            const char* const sql = stretch ? StretchSql : GameSql;
            sqlite3_stmt* statement = nullptr;
            int step = SQLITE_ERROR;
            auto take = [&] {
                ReadGame game;
                game.id = sqlite3_column_int64(statement, 0);
                if (sqlite3_column_type(statement, 1) != SQLITE_NULL)
                    game.black = sqlite3_column_int64(statement, 1);
                if (sqlite3_column_type(statement, 2) != SQLITE_NULL)
                    game.white = sqlite3_column_int64(statement, 2);
                game.record = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 3)),
                                         sqlite3_column_bytes(statement, 3));
                out[part].push_back(std::move(game));
            };
            if (sqlite3_prepare_v2(reader, sql, -1, &statement, nullptr) == SQLITE_OK) {
                if (stretch) {
                    sqlite3_bind_int64(statement, 1, ids[first]);
                    sqlite3_bind_int64(statement, 2, ids[last]);
                    std::size_t next = first;
                    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                        const std::int64_t id = sqlite3_column_int64(statement, 0);
                        while (next <= last && ids[next] < id) ++next;
                        if (next <= last && ids[next] == id) take();
                    }
                } else {
                    step = SQLITE_DONE;
                    for (std::size_t i = first; i <= last && step == SQLITE_DONE; ++i) {
                        sqlite3_bind_int64(statement, 1, ids[i]);
                        while ((step = sqlite3_step(statement)) == SQLITE_ROW) take();
                        sqlite3_reset(statement);
                    }
                }
            }
            if (step != SQLITE_DONE) {
                std::lock_guard lock(failure);
                if (!error) error = engineMessage(reader);
            }
            sqlite3_finalize(statement);
        });
    if (!started) return false;
    std::size_t total = 0;
    for (const std::vector<ReadGame>& part : out) total += part.size();
    read.reserve(total);
    for (std::vector<ReadGame>& part : out) std::move(part.begin(), part.end(), std::back_inserter(read));
    return true;
}

// A line's text folded for comparing without regard to case, when it is plain ASCII (the
// names people give mostly are): then comparing the folded bytes is what a comparison of the
// texts without regard to case gives.
struct SortText {
    bool ascii = true;
    QByteArray folded;
};

SortText sortTextOf(const QString& text)
{
    SortText key;
    key.folded.resize(text.size());
    char* out = key.folded.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            key.ascii = false;
            key.folded.clear();
            return key;
        }
        *out++ = static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return key;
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
    // fewer players than games, so each name is read and made once. Many games are read by
    // reader threads; a few, or a library they cannot read, through the connection.
    std::vector<ReadGame> read;
    std::optional<QString> readError;
    if (ids.size() >= ParallelGames && readOnReaderThreads(db, ids, read, readError)) {
        if (readError) {
            db.noteFailure(*readError, QString::fromLatin1(StretchSql));
            return std::nullopt;
        }
    } else {
        read.clear();
        read.reserve(ids.size());
        const auto key = [](const QVariant& v) {
            return v.isNull() ? std::nullopt : std::optional<std::int64_t>(v.toLongLong());
        };
        const bool selected = selectByKeys(
            db,
            QStringLiteral(R"(SELECT "GameID", "Player1", "Player2", "Initial Position/Moves" FROM "Games" )"
                           R"(WHERE "GameID" IN (%1))"),
            ids, [&](const QSqlQuery& q) {
                read.push_back(
                    {q.value(0).toLongLong(), key(q.value(1)), key(q.value(2)), q.value(3).toByteArray()});
            });
        if (!selected) return std::nullopt;
    }

    std::vector<std::int64_t> players;
    for (const ReadGame& game : read)
        for (const std::optional<std::int64_t>& player : {game.black, game.white})
            if (player) players.push_back(*player);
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
    const auto nameOf = [&](const std::optional<std::int64_t>& key) {
        if (!key) return notSpecified;
        const auto found = names.find(*key);
        return found == names.end() ? notSpecified : found->second;
    };
    FromToGames games;
    games.reserve(read.size());
    for (ReadGame& game : read)
        games[game.id] = FromToGame{nameOf(game.black), nameOf(game.white), std::move(game.record)};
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

namespace {

// The lines of a stretch of the occurrences, their sort texts and the moves they count.
struct BuiltLines {
    std::vector<FromToLine> lines;
    std::vector<SortText> keys;
    std::array<int, 1024> counts{};
};

void buildLines(FromToKind kind, int sideToMove, std::span<const PositionOccurrence> occurrences,
                const FromToGames& games, BuiltLines& out)
{
    const std::array<QString, 1024>& moves = moveTexts();
    const QString finished = QStringLiteral(" had finished play against ");
    const QString played = QStringLiteral(" played ");
    const QString against = QStringLiteral(" against ");
    const QString gameTag = QStringLiteral(" (Game #");
    out.lines.reserve(occurrences.size());
    for (const PositionOccurrence& o : occurrences) {
        const auto found = games.find(o.gameId);
        if (found == games.end()) continue;
        const FromToGame& game = found->second;
        const std::optional<RecordWords> words = RecordWords::of(game.record);
        if (!words || o.entry < 1 || o.entry > words->count()) continue;

        const EntryPlace place = placeOf(*words, o.entry);
        const QString number = QString::number(o.gameId);
        FromToLine line;
        line.gameId = o.gameId;
        line.entry = o.entry;
        const int moveEntry = kind == FromToKind::From ? place.next : o.entry;
        if (moveEntry == 0) {
            line.text.reserve(game.black.size() + finished.size() + game.white.size() + gameTag.size() +
                              number.size() + 1);
            line.text.append(game.black)
                .append(finished)
                .append(game.white)
                .append(gameTag)
                .append(number)
                .append(QLatin1Char(')'));
            line.fromNumber = line.toNumber = standardFromLibrary(FinishedSquare);
            out.lines.push_back(std::move(line));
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
        const std::size_t pair = movePair(from, to);
        ++out.counts[pair];
        const QString& move = moves[pair];
        const QString& moverName = mover == SideBlack ? game.black : game.white;
        const QString& otherName = mover == SideBlack ? game.white : game.black;
        line.text.reserve(moverName.size() + played.size() + 2 * move.size() + 6 + against.size() +
                          otherName.size() + gameTag.size() + number.size() + 1);
        line.text.append(moverName).append(played).append(move);
        if (reversed)
            line.text.append(QStringLiteral(" ["))
                .append(moves[movePair(storedFrom, storedTo)])
                .append(QStringLiteral(" CR]"));
        line.text.append(against).append(otherName).append(gameTag).append(number).append(QLatin1Char(')'));
        line.fromNumber = standardFromLibrary(from);
        line.toNumber = standardFromLibrary(to);
        out.lines.push_back(std::move(line));
    }
    out.keys.reserve(out.lines.size());
    for (const FromToLine& line : out.lines) out.keys.push_back(sortTextOf(line.text));
}

} // namespace

FromToList buildFromToList(FromToKind kind, int sideToMove,
                           const std::vector<PositionOccurrence>& occurrences, const FromToGames& games)
{
    // A long list is made and sorted by several threads, in stretches of the occurrences
    // joined in their order, so the result is the one of a single thread.
    const std::size_t threads = occurrences.size() >= ParallelLines ? ReaderThreads::threads() : 1;
    const std::size_t parts = std::max<std::size_t>(1, std::min(occurrences.size() / 1024, 4 * threads));
    std::vector<BuiltLines> built(parts);
    runParts(parts, threads, [&](std::size_t part) {
        const std::size_t first = occurrences.size() * part / parts;
        const std::size_t last = occurrences.size() * (part + 1) / parts;
        buildLines(kind, sideToMove, std::span(occurrences).subspan(first, last - first), games, built[part]);
    });
    std::size_t total = 0;
    for (const BuiltLines& b : built) total += b.lines.size();
    std::vector<FromToLine> lines;
    std::vector<SortText> keys;
    std::array<int, 1024> counts{};
    lines.reserve(total);
    keys.reserve(total);
    for (BuiltLines& b : built) {
        std::move(b.lines.begin(), b.lines.end(), std::back_inserter(lines));
        std::move(b.keys.begin(), b.keys.end(), std::back_inserter(keys));
        for (std::size_t pair = 0; pair < counts.size(); ++pair) counts[pair] += b.counts[pair];
    }

    // By the move, the entry, then the text without regard to case (names as people read
    // them), the exact text breaking ties, and the order above last: a total order, so the
    // stretches sorted apart and merged give the whole sorted at once.
    const auto before = [&](std::size_t i, std::size_t j) {
        const FromToLine& a = lines[i];
        const FromToLine& b = lines[j];
        if (std::tie(a.fromNumber, a.toNumber, a.entry) != std::tie(b.fromNumber, b.toNumber, b.entry))
            return std::tie(a.fromNumber, a.toNumber, a.entry) < std::tie(b.fromNumber, b.toNumber, b.entry);
        const int c = keys[i].ascii && keys[j].ascii ? keys[i].folded.compare(keys[j].folded)
                                                     : a.text.compare(b.text, Qt::CaseInsensitive);
        if (c != 0) return c < 0;
        if (a.text != b.text) return a.text < b.text;
        return i < j;
    };
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    parallelSort(order, threads, before);

    FromToList list;
    list.lines.reserve(order.size());
    for (std::size_t i : order) list.lines.push_back(std::move(lines[i]));

    // Highest count first; equal counts by move text.
    const std::array<QString, 1024>& moves = moveTexts();
    for (std::size_t pair = 0; pair < counts.size(); ++pair)
        if (counts[pair] > 0) list.summary.push_back({moves[pair], counts[pair]});
    std::sort(list.summary.begin(), list.summary.end(),
              [](const FromToMoveCount& a, const FromToMoveCount& b) { return a.move < b.move; });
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
    // The snapshot begins with its first read, before the reader threads take theirs.
    if (!db.onServer() && !db.scalar(QStringLiteral(R"(SELECT count(*) FROM "sqlite_schema")")))
        return std::nullopt;
    const std::optional<FromToGames> read = readFromToGames(db, occurrences);
    if (!read) return std::nullopt;
    snapshot.commit();
    return buildFromToList(kind, sideToMove, occurrences, *read);
}

} // namespace cb
