#include "librarycheck.h"

#include "database.h"
#include "enginehandle.h"
#include "gamedocument.h"
#include "indexpages.h"
#include "openingnames.h"
#include "parallelload.h"
#include "positionindex.h"
#include "readerthreads.h"
#include "schemashape.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "transaction.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace cb {
namespace {

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One occurrence (position, game, entry) as a well-mixed 64-bit number; the sums of these per
// group of games agree between the games and the index exactly when the two hold the same
// occurrences (up to a chance of one in 2^64).
std::uint64_t occurrence(const Codes& c, std::uint32_t word)
{
    std::uint64_t h = mix(static_cast<std::uint32_t>(c.c1) | (std::uint64_t{static_cast<std::uint32_t>(c.c2)} << 32));
    h = mix(h ^ static_cast<std::uint32_t>(c.c3));
    return mix(h ^ (std::uint64_t{word} << 1));
}

int groupOf(std::int64_t gameId)
{
    return static_cast<int>(mix(static_cast<std::uint64_t>(gameId)) & (LibraryCheck::Groups - 1));
}

struct Sums {
    std::vector<std::uint64_t> sum = std::vector<std::uint64_t>(LibraryCheck::Groups, 0);
    std::vector<std::uint64_t> count = std::vector<std::uint64_t>(LibraryCheck::Groups, 0);
    void add(int group, std::uint64_t h)
    {
        sum[group] += h;
        ++count[group];
    }
    // Sums add up whatever their order, so those of several threads are one library's.
    void add(const Sums& other)
    {
        for (int g = 0; g < LibraryCheck::Groups; ++g) {
            sum[g] += other.sum[g];
            count[g] += other.count[g];
        }
    }
};

std::uint32_t wordAt(QByteArrayView bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

QString codesText(const Codes& c)
{
    return QStringLiteral("%1 %2 %3").arg(c.c1).arg(c.c2).arg(c.c3);
}

const char* const GamesSql =
    R"(SELECT "GameID", "Initial Position/Moves", "Opening" FROM "Games" ORDER BY "GameID")";
const char* const GamesPartSql = R"(SELECT "GameID", "Initial Position/Moves", "Opening" FROM "Games" )"
                                 R"(WHERE "GameID" >= ?1 AND "GameID" < ?2 ORDER BY "GameID")";
const char* const PositionsSql =
    R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")";

// The references of a game that must name existing rows, with what to call them.
struct Reference {
    const char* column;
    const char* table;
    const char* key;
    const char* what;
};
const Reference References[] = {
    {"Player1", "Players", "PlayerID", "Black player"},
    {"Player2", "Players", "PlayerID", "White player"},
    {"Event", "Events", "EventID", "event"},
    {"Site", "Sites", "SiteID", "site"},
    {"Result", "Results", "ResultID", "result"},
};

// The names that must each name one row of their table: the text a row is found by (a player
// by last name and first names, Null first names as empty ones), with what to call it; given
// leaves out the rows that hold no name (the no-marker row's Null characters).
struct UniqueName {
    const char* table;
    const char* key;
    const char* name;
    const char* given;
    const char* what;
};
const UniqueName UniqueNames[] = {
    {"Players", "PlayerID",
     R"sql(CASE WHEN COALESCE(t."First Name(s)", '') = '' THEN t."Last Name" ELSE t."Last Name" || ',' || t."First Name(s)" END)sql",
     "true", "name"},
    {"Events", "EventID", R"(COALESCE(t."Event Description", ''))", "true", "description"},
    {"Sites", "SiteID", R"(COALESCE(t."Site Description", ''))", "true", "description"},
    {"Results", "ResultID", R"(COALESCE(t."Result Description", ''))", "true", "description"},
    {"Markers", "MarkerID", R"(t."Marker Characters")", R"(t."Marker Characters" IS NOT NULL)", "characters"},
};

// The games whose reference names no row, in game order, as (game, key).
QString referenceSql(const Reference& r)
{
    // Null stands for information not given (a game stored without a site has none).
    return QStringLiteral(
               R"(SELECT g."GameID", g."%1" FROM "Games" AS g LEFT JOIN "%2" AS t ON t."%3" = g."%1" )"
               R"(WHERE g."%1" IS NOT NULL AND t."%3" IS NULL ORDER BY g."GameID")")
        .arg(QLatin1String(r.column), QLatin1String(r.table), QLatin1String(r.key));
}

QString referenceProblem(const Reference& r, std::int64_t gameId, std::int64_t key)
{
    return QStringLiteral("Game #%1: its %2 (%3) does not exist.")
        .arg(gameId)
        .arg(QLatin1String(r.what))
        .arg(key);
}

// The tables whose rows belong to a move, each with what to call a row: a move has at most one
// of each, and a second row of one entry stops the game's later rows from being read with it.
struct MoveRows {
    const char* table;
    const char* what;
};
const MoveRows MoveTables[] = {{"Move Comments", "comment"}, {"Move Qualities", "marker"}};

// The moves of a table with more than one row, in game and entry order, as (game, entry, rows).
QString repeatedRowsSql(const MoveRows& m)
{
    return QStringLiteral(R"(SELECT "GameID", "Number", count(*) FROM %1 GROUP BY "GameID", "Number" )"
                          R"(HAVING count(*) > 1 ORDER BY "GameID", "Number")")
        .arg(quotedName(QLatin1String(m.table)));
}

QString repeatedRowsProblem(const MoveRows& m, std::int64_t gameId, std::int64_t entry, std::int64_t rows)
{
    return QStringLiteral(
               "Game #%1: entry %2 has %3 %4 rows, where a move has one; the game's later %4s are not read.")
        .arg(gameId)
        .arg(entry)
        .arg(rows)
        .arg(QLatin1String(m.what));
}

// The game numbers that exist, one bit each.
class GameBits {
public:
    void reserve(std::int64_t highest) { m_words.resize(static_cast<std::size_t>(highest / 64 + 1), 0); }
    // Sets the bit of id; threads may set the bits of different words at once.
    void set(std::int64_t id)
    {
        const auto word = static_cast<std::size_t>(id / 64);
        if (word >= m_words.size()) m_words.resize(word + 1, 0);
        m_words[word] |= std::uint64_t{1} << (id % 64);
    }
    bool has(std::int64_t id) const
    {
        const auto word = static_cast<std::size_t>(id / 64);
        return id >= 0 && word < m_words.size() && (m_words[word] >> (id % 64) & 1) != 0;
    }

private:
    std::vector<std::uint64_t> m_words;
};

// The games' side of the comparison: every stored game read and replayed, a thread's games at
// a time (each thread with its own document).
class GamesPass {
public:
    GamesPass() { m_flags.interactive = false; }

    // Takes one "Games" row: the game's bit, and the sums of its occurrences, or the reason its
    // record does not read (as a problem line, in game order); and the opening stored with it
    // (nothing: not worked out yet, a game an older program saved, which is no fault) against
    // the one its main line reaches.
    static constexpr std::int64_t NoOpening = std::numeric_limits<std::int64_t>::min();
    void take(std::int64_t id, QByteArrayView record, std::int64_t storedOpening, GameBits& stored,
              Sums& sums, std::vector<QString>& problems, std::vector<std::int64_t>& unreadable)
    {
        if (id < 1 || id > PositionIndex::MaxGameId) return; // such a game has no index entries
        stored.set(id);
        if (const std::optional<std::string> why = occurrences(record)) {
            problems.push_back(QStringLiteral("Game #%1: its moves cannot be read (%2).")
                                   .arg(id)
                                   .arg(QString::fromStdString(*why)));
            unreadable.push_back(id);
            return;
        }
        if (storedOpening != NoOpening && storedOpening != m_opening)
            problems.push_back(
                QStringLiteral("Game #%1: its opening (%2) is not the one its main line reaches (%3).")
                    .arg(id)
                    .arg(storedOpening)
                    .arg(m_opening));
        const int group = groupOf(id);
        for (const auto& [codes, entry] : m_occurrences)
            sums.add(group, occurrence(codes, PositionIndex::entryWord(id, entry)));
    }

    // The occurrences a stored game passes through, by replaying its record, and its opening,
    // the deepest named position of its main line (0 for none); the reason when the record does
    // not read.
    std::optional<std::string> occurrences(QByteArrayView record)
    {
        m_occurrences.clear();
        if (std::optional<std::string> why = m_doc.readRecordText(
                std::string_view(record.data(), static_cast<std::size_t>(record.size()))))
            return why;
        const NamedOpening* named = openingOfGame(m_doc);
        m_opening = named ? named->id : 0;
        const std::vector<Codes> codes = m_doc.codesAfterEntries();
        const std::size_t last = std::min<std::size_t>(codes.size(), PositionIndex::MaxEntry + 1);
        for (std::size_t n = 1; n < last; ++n) m_occurrences.push_back({codes[n], static_cast<int>(n)});
        return std::nullopt;
    }

    const std::vector<std::pair<Codes, int>>& last() const { return m_occurrences; }

private:
    SilentPrompter m_prompter;
    SessionFlags m_flags;
    GameDocument m_doc{m_prompter, m_flags};
    std::vector<std::pair<Codes, int>> m_occurrences;
    int m_opening = 0;
};

// The index's side: each row's entries summed like the games' occurrences, those of games no
// longer stored counted apart; a row whose bytes are no whole number of entries is a problem.
struct IndexTally {
    std::int64_t entries = 0;
    std::int64_t stale = 0;
    std::vector<QString> problems;

    void take(const Codes& codes, QByteArrayView games, const GameBits& stored,
              const std::unordered_set<std::int64_t>& unreadable, Sums& sums)
    {
        if (games.size() % 4 != 0)
            problems.push_back(
                QStringLiteral(
                    "Index row %1: its games list is %2 bytes long, not a whole number of entries.")
                    .arg(codesText(codes))
                    .arg(games.size()));
        for (qsizetype at = 0; at + 4 <= games.size(); at += 4) {
            const std::uint32_t word = wordAt(games, at);
            const std::int64_t id = word & 0xFFFFFF;
            if (!stored.has(id)) {
                ++stale;
                continue;
            }
            ++entries;
            if (unreadable.count(id)) continue;
            sums.add(groupOf(id), occurrence(codes, word));
        }
    }
};

// Problem lines of one part of the check, in order, and the engine error that ended it.
struct Section {
    std::vector<QString> lines;
    std::optional<QString> error;
};

// What the passes found, to be reported in the check's order.
struct Passes {
    bool ran = false;
    std::vector<QString> integrity;
    Section repeated; // moves with repeated rows (only when the passes ran in parallel)
    Section references;
    Section games;
    Section index;
    GameBits stored;
    std::unordered_set<std::int64_t> unreadable;
    Sums fromGames;
    Sums fromIndex;
    std::int64_t gameRows = 0;
    std::int64_t indexEntries = 0;
    std::int64_t staleEntries = 0;
};

std::optional<LibraryCheck::Parallel> s_forced;
// The most parts the games' numbers are cut into on reader threads.
constexpr std::int64_t MaxGameParts = std::int64_t{1} << 16;
std::int64_t s_partKeys = LibraryCheck::GamesPartKeys;

void runOnOneConnection(Database& db, Passes& passes)
{
    for (const Reference& r : References) {
        std::optional<QSqlQuery> q = db.select(referenceSql(r));
        if (!q) {
            passes.references.error = db.lastError();
            return;
        }
        while (q->next())
            passes.references.lines.push_back(
                referenceProblem(r, q->value(0).toLongLong(), q->value(1).toLongLong()));
    }

    // Pass 1: the games. Which games exist (one bit each), which cannot be read, and the sums
    // of their occurrences per group.
    {
        GamesPass games;
        std::vector<std::int64_t> unreadable;
        std::optional<QSqlQuery> q = db.select(QString::fromLatin1(GamesSql));
        if (!q) {
            passes.games.error = db.lastError();
            return;
        }
        while (q->next()) {
            ++passes.gameRows;
            const QByteArray record = q->value(1).toByteArray();
            const std::int64_t opening = q->value(2).isNull() ? GamesPass::NoOpening : q->value(2).toInt();
            games.take(q->value(0).toLongLong(), record, opening, passes.stored, passes.fromGames,
                       passes.games.lines, unreadable);
        }
        passes.unreadable.insert(unreadable.begin(), unreadable.end());
    }

    // Pass 2: the index, summed the same way.
    IndexTally tally;
    std::optional<QSqlQuery> q = db.select(QString::fromLatin1(PositionsSql));
    if (!q) {
        passes.index.error = db.lastError();
        return;
    }
    while (q->next()) {
        const QByteArray bytes = q->value(3).toByteArray();
        tally.take({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()}, bytes, passes.stored,
                   passes.unreadable, passes.fromIndex);
    }
    passes.indexEntries = tally.entries;
    passes.staleEntries = tally.stale;
    passes.index.lines = std::move(tally.problems);
}

QByteArrayView bytesOf(sqlite3_stmt* statement, int column)
{
    const void* data = sqlite3_column_blob(statement, column);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
}

// Runs sql on reader and hands each row to take; the engine's message on a failure.
template <class Take> std::optional<QString> eachRow(sqlite3* reader, const QByteArray& sql, Take take)
{
    sqlite3_stmt* statement = nullptr;
    int step = SQLITE_ERROR;
    if (sqlite3_prepare_v2(reader, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) ==
        SQLITE_OK) {
        take.bind(statement);
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) take(statement);
    }
    std::optional<QString> error;
    if (step != SQLITE_DONE) error = engineMessage(reader);
    sqlite3_finalize(statement);
    return error;
}

// A row handler that binds nothing.
template <class F> struct Unbound {
    F take;
    void bind(sqlite3_stmt*) {}
    void operator()(sqlite3_stmt* s) { take(s); }
};
template <class F> Unbound(F) -> Unbound<F>;

// A row handler that binds the statement's first parameters first.
template <class Bind, class F> struct Bound {
    Bind bindWith;
    F take;
    void bind(sqlite3_stmt* s) { bindWith(s); }
    void operator()(sqlite3_stmt* s) { take(s); }
};
template <class Bind, class F> Bound(Bind, F) -> Bound<Bind, F>;

// What each reader thread keeps: its document for replaying games and its sums.
struct ThreadState {
    GamesPass games;
    Sums gameSums;
    Sums indexSums;
};

// Everything at once on reader threads that see the snapshot: the engine's check of the whole
// file (quick_check, which leaves out the indexes' contents and the order of the index's rows),
// its full check of each table that has indexes, the order of the index's rows read from the
// file's pages, the references, and the two passes over the games and the index in parts, each
// part's lines kept in order. Should any of the engine's checks or the order find anything, the
// engine's full check of the whole file runs after all, for its own lines. Nothing is made
// (passes.ran stays false) when the threads cannot start.
void runInParallel(Database& db, Passes& passes)
{
    sqlite3* engine = sqliteHandle(db.connection());
    if (!engine || !holdsWritersBack(engine)) return;

    std::vector<QByteArray> indexedTables;
    {
        std::optional<QSqlQuery> q = db.select(QStringLiteral(
            R"(SELECT "name" FROM "sqlite_schema" WHERE "type" = 'table' AND "name" IN )"
            R"((SELECT "tbl_name" FROM "sqlite_schema" WHERE "type" = 'index') ORDER BY "name")"));
        if (!q) return;
        while (q->next()) indexedTables.push_back(quotedName(q->value(0).toString()).toUtf8());
    }
    std::optional<QSqlQuery> range =
        db.select(QStringLiteral(R"(SELECT min("GameID"), max("GameID") FROM "Games")"));
    if (!range || !range->next()) return;
    const std::int64_t firstId = range->value(0).isNull() ? 0 : range->value(0).toLongLong();
    const std::int64_t lastId = range->value(1).isNull() ? 0 : range->value(1).toLongLong();
    range.reset();
    const std::int64_t partKeys = s_partKeys;
    // The games' parts run from number 0 up: games numbered below it, or so high that the parts
    // would be counted by the million (nearly all empty), are checked on one connection.
    if (firstId < 0 || lastId / partKeys >= MaxGameParts) return;
    const auto gameParts = static_cast<std::size_t>(lastId / partKeys + 1);

    PositionPages pages;
    const bool pagesRead = pages.open(engine, 32 * std::size_t{ReaderThreads::threads()});
    const std::vector<Codes> cuts = pagesRead ? pages.cuts() : std::vector<Codes>{};
    const std::size_t indexParts = cuts.size() + 1;
    const std::size_t orderPieces = pagesRead ? pages.pieces() : 0;

    // The tasks, the longest first: the whole file's check, the tables' checks, the games'
    // parts, the index's parts (which wait for every game), the order's pieces, the references,
    // the moves with repeated rows.
    const std::size_t firstTable = 1;
    const std::size_t firstGames = firstTable + indexedTables.size();
    const std::size_t firstIndex = firstGames + gameParts;
    const std::size_t firstOrder = firstIndex + indexParts;
    const std::size_t firstReference = firstOrder + orderPieces;
    const std::size_t firstRepeated = firstReference + std::size(References);
    const std::size_t tasks = firstRepeated + std::size(MoveTables);
    std::vector<Section> out(tasks);
    std::vector<std::vector<std::int64_t>> unreadable(gameParts);
    std::vector<std::int64_t> gameRows(gameParts, 0);
    std::vector<IndexTally> tallies(indexParts);
    std::atomic<bool> inOrder = pagesRead;
    passes.stored.reserve(std::min<std::int64_t>(lastId, PositionIndex::MaxGameId));
    std::latch gamesDone(static_cast<std::ptrdiff_t>(gameParts));
    std::once_flag unreadableJoined;

    std::mutex mutex;
    std::map<sqlite3*, std::unique_ptr<ThreadState>> states;
    auto stateOf = [&](sqlite3* reader) -> ThreadState& {
        std::lock_guard lock(mutex);
        std::unique_ptr<ThreadState>& state = states[reader];
        if (!state) state = std::make_unique<ThreadState>();
        return *state;
    };
    auto integrityLines = [](sqlite3* reader, const QByteArray& sql, Section& to) {
        to.error = eachRow(reader, sql, Unbound{[&](sqlite3_stmt* s) {
                               const QString line = QString::fromUtf8(
                                   reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                               if (line != QLatin1String("ok")) to.lines.push_back(line);
                           }});
    };

    const bool started =
        runOnReaderThreads(engine, ReaderThreads::threads(), tasks, [&](sqlite3* reader, std::size_t t) {
            Section& section = out[t];
            if (t == 0) {
                integrityLines(reader, "PRAGMA quick_check", section);
            } else if (t < firstGames) {
                integrityLines(reader, "PRAGMA integrity_check(" + indexedTables[t - firstTable] + ")",
                               section);
            } else if (t < firstIndex) {
                // The index's parts wait for every game's, even one whose thread failed.
                struct CountDown {
                    std::latch& done;
                    ~CountDown() { done.count_down(); }
                } countDown{gamesDone};
                const std::size_t part = t - firstGames;
                ThreadState& state = stateOf(reader);
                section.error = eachRow(
                    reader, GamesPartSql,
                    Bound{[&](sqlite3_stmt* s) {
                              sqlite3_bind_int64(s, 1, static_cast<std::int64_t>(part) * partKeys);
                              sqlite3_bind_int64(s, 2, static_cast<std::int64_t>(part + 1) * partKeys);
                          },
                          [&](sqlite3_stmt* s) {
                              ++gameRows[part];
                              const std::int64_t opening = sqlite3_column_type(s, 2) == SQLITE_NULL
                                                               ? GamesPass::NoOpening
                                                               : sqlite3_column_int(s, 2);
                              state.games.take(sqlite3_column_int64(s, 0), bytesOf(s, 1), opening,
                                               passes.stored, state.gameSums, section.lines,
                                               unreadable[part]);
                          }});
            } else if (t < firstOrder) {
                gamesDone.wait();
                std::call_once(unreadableJoined, [&] {
                    for (const std::vector<std::int64_t>& ids : unreadable)
                        passes.unreadable.insert(ids.begin(), ids.end());
                });
                const std::size_t part = t - firstIndex;
                IndexTally& tally = tallies[part];
                ThreadState& state = stateOf(reader);
                QByteArray sql = PositionsSql;
                sql += " WHERE 1";
                const char* const key = R"(("Position1to4", "Position5to8", "Position9to12"))";
                if (part > 0) sql += QByteArray(" AND ") + key + " >= (?1, ?2, ?3)";
                if (part < cuts.size()) sql += QByteArray(" AND ") + key + " < (?4, ?5, ?6)";
                section.error = eachRow(
                    reader, sql,
                    Bound{[&](sqlite3_stmt* s) {
                              for (const auto& [at, first] : {std::pair{part, 1}, std::pair{part + 1, 4}}) {
                                  if (at == 0 || at > cuts.size()) continue;
                                  const Codes& c = cuts[at - 1];
                                  sqlite3_bind_int(s, first, c.c1);
                                  sqlite3_bind_int(s, first + 1, c.c2);
                                  sqlite3_bind_int(s, first + 2, c.c3);
                              }
                          },
                          [&](sqlite3_stmt* s) {
                              tally.take({sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                                          sqlite3_column_int(s, 2)},
                                         bytesOf(s, 3), passes.stored, passes.unreadable, state.indexSums);
                          }});
            } else if (t < firstReference) {
                if (inOrder && !pages.read(t - firstOrder, [](const std::uint32_t*, const std::uint32_t*,
                                                              const std::uint32_t*, std::size_t) {}))
                    inOrder = false;
            } else if (t >= firstRepeated) {
                const MoveRows& m = MoveTables[t - firstRepeated];
                section.error = eachRow(reader, repeatedRowsSql(m).toUtf8(), Unbound{[&](sqlite3_stmt* s) {
                                            section.lines.push_back(repeatedRowsProblem(
                                                m, sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                                sqlite3_column_int64(s, 2)));
                                        }});
            } else {
                const Reference& r = References[t - firstReference];
                section.error = eachRow(reader, referenceSql(r).toUtf8(), Unbound{[&](sqlite3_stmt* s) {
                                            section.lines.push_back(referenceProblem(
                                                r, sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)));
                                        }});
            }
        });
    if (!started) {
        passes.stored = GameBits{};
        passes.unreadable.clear();
        return;
    }
    passes.ran = true;

    bool intact = inOrder;
    for (std::size_t t = 0; t < firstGames; ++t) intact = intact && out[t].lines.empty() && !out[t].error;
    if (!intact) {
        std::optional<QSqlQuery> q = db.select(QStringLiteral("PRAGMA integrity_check"));
        if (!q) {
            passes.references.error = db.lastError();
            return;
        }
        while (q->next()) {
            const QString line = q->value(0).toString();
            if (line != QLatin1String("ok"))
                passes.integrity.push_back(QStringLiteral("Integrity check: ") + line);
        }
        if (!passes.integrity.empty()) return;
    }
    // Each section's lines in the order of its parts, up to the first part an error ended.
    auto join = [&](std::size_t first, std::size_t last, Section& to) {
        for (std::size_t t = first; t < last && !to.error; ++t) {
            to.lines.insert(to.lines.end(), out[t].lines.begin(), out[t].lines.end());
            to.error = out[t].error;
        }
    };
    join(firstReference, firstRepeated, passes.references);
    join(firstRepeated, tasks, passes.repeated);
    join(firstGames, firstIndex, passes.games);
    for (std::size_t part = 0; part < indexParts; ++part) {
        out[firstIndex + part].lines = std::move(tallies[part].problems);
        passes.indexEntries += tallies[part].entries;
        passes.staleEntries += tallies[part].stale;
    }
    join(firstIndex, firstOrder, passes.index);
    for (std::int64_t rows : gameRows) passes.gameRows += rows;
    for (const auto& [reader, state] : states) {
        passes.fromGames.add(state->gameSums);
        passes.fromIndex.add(state->indexSums);
    }
}

// Pass 3, only for the groups that disagree: their index entries, then their games compared
// entry by entry. Memory grows with the damage, not with the library.
std::optional<QString> compareDiffering(Database& db, const std::vector<bool>& differs, const Passes& passes,
                                        const std::function<void(const QString&)>& reportProblem)
{
    const GameBits& stored = passes.stored;
    auto wanted = [&](std::int64_t id) {
        return stored.has(id) && !passes.unreadable.count(id) && differs[groupOf(id)];
    };
    using Occurrence = std::tuple<std::int32_t, std::int32_t, std::int32_t, int>; // codes, entry
    std::map<std::int64_t, std::multiset<Occurrence>> listed;
    {
        std::optional<QSqlQuery> q = db.select(QString::fromLatin1(PositionsSql));
        if (!q) return db.lastError();
        while (q->next()) {
            const Codes codes{q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()};
            const QByteArray games = q->value(3).toByteArray();
            for (qsizetype at = 0; at + 4 <= games.size(); at += 4) {
                const std::uint32_t word = wordAt(games, at);
                const std::int64_t id = word & 0xFFFFFF;
                if (wanted(id))
                    listed[id].insert({codes.c1, codes.c2, codes.c3, static_cast<int>(word >> 24)});
            }
        }
    }

    GamesPass games;
    std::optional<QSqlQuery> q = db.select(QString::fromLatin1(GamesSql));
    if (!q) return db.lastError();
    while (q->next()) {
        const std::int64_t id = q->value(0).toLongLong();
        if (!wanted(id)) continue;
        const QByteArray record = q->value(1).toByteArray();
        if (games.occurrences(record)) continue;
        const std::vector<std::pair<Codes, int>>& occurrences = games.last();
        std::multiset<Occurrence>& have = listed[id];
        for (const auto& [codes, entry] : occurrences) {
            const Occurrence o{codes.c1, codes.c2, codes.c3, entry};
            const auto found = have.find(o);
            if (found == have.end()) {
                reportProblem(QStringLiteral("Game #%1: the position after entry %2 is not in the index.")
                                  .arg(id)
                                  .arg(entry));
                continue;
            }
            have.erase(found);
        }
        for (const Occurrence& o : have) {
            const Codes codes{std::get<0>(o), std::get<1>(o), std::get<2>(o)};
            const bool reached = std::any_of(occurrences.begin(), occurrences.end(), [&](const auto& e) {
                return e.first == codes && e.second == std::get<3>(o);
            });
            reportProblem(
                reached ? QStringLiteral("Game #%1: the index lists entry %2 more than once (position %3).")
                              .arg(id)
                              .arg(std::get<3>(o))
                              .arg(codesText(codes))
                        : QStringLiteral("Game #%1: the index lists entry %2 at a position the game does not "
                                         "reach there (position %3).")
                              .arg(id)
                              .arg(std::get<3>(o))
                              .arg(codesText(codes)));
        }
    }
    return std::nullopt;
}

} // namespace

void LibraryCheck::setParallel(Parallel parallel, std::int64_t gamesPartKeys)
{
    s_forced = parallel == Parallel::Auto ? std::nullopt : std::optional(parallel);
    // Whole words of the games' bits, so that two parts never share one.
    s_partKeys = std::max<std::int64_t>(64, gamesPartKeys / 64 * 64);
}

LibraryCheck::LibraryCheck(Database& db) : m_db(db) {}

std::optional<QString> LibraryCheck::run(const ProblemSink& problem, LibraryCheckReport& report)
{
    auto reportProblem = [&](const QString& text) {
        ++report.problems;
        problem(text);
    };

    // The whole check reads one snapshot, so that the games and index entries another program
    // saves meanwhile are not taken for problems. A server keeps its own files sound and has no
    // check of them for a client; a library file has the engine's own check of its pages, rows
    // and indexes first.
    Transaction snapshot(m_db, Transaction::Kind::Snapshot);
    if (!snapshot.ok()) return m_db.lastError();
    Passes passes;
    if (!m_db.onServer()) {
        // The snapshot begins with its first read.
        if (!m_db.scalar(QStringLiteral(R"(SELECT count(*) FROM "sqlite_schema")"))) return m_db.lastError();
        bool parallel = s_forced != Parallel::Never;
        if (parallel && !s_forced) {
            const std::optional<QVariant> pages = m_db.scalar(QStringLiteral("PRAGMA page_count"));
            parallel = pages && pages->toLongLong() >= ParallelPages;
        }
        if (parallel) runInParallel(m_db, passes);
        if (!passes.ran) {
            passes = Passes{};
            std::optional<QSqlQuery> q = m_db.select(QStringLiteral("PRAGMA integrity_check"));
            if (!q) return m_db.lastError();
            while (q->next()) {
                const QString line = q->value(0).toString();
                if (line != QLatin1String("ok"))
                    passes.integrity.push_back(QStringLiteral("Integrity check: ") + line);
            }
        }
        for (const QString& line : passes.integrity) reportProblem(line);
        if (report.problems > 0) return std::nullopt; // a damaged file cannot be read further with confidence
    }

    // The schema the program relies on: every table, index and stored query of the schema script,
    // in its shape. A dropped unique index lets rows in twice; a dropped stored query breaks the
    // window that shows it.
    {
        const std::optional<std::vector<SchemaObject>> schema = librarySchema(m_db);
        if (!schema) return m_db.lastError();
        for (const SchemaDifference& d : schemaDifferences(*schema)) reportProblem(QStringLiteral("Schema: %1.").arg(d.text));
    }

    // A move has at most one comment row and one marker row (the reader threads looked already
    // when they ran).
    if (passes.ran) {
        for (const QString& line : passes.repeated.lines) reportProblem(line);
        if (passes.repeated.error) return passes.repeated.error;
    } else {
        for (const MoveRows& m : MoveTables) {
            std::optional<QSqlQuery> q = m_db.select(repeatedRowsSql(m));
            if (!q) return m_db.lastError();
            while (q->next())
                reportProblem(repeatedRowsProblem(m, q->value(0).toLongLong(), q->value(1).toLongLong(),
                                                  q->value(2).toLongLong()));
        }
    }

    // Each name of a reference table names one row: the program finds a row by its text, and a
    // second row of a text splits the games of one player, event or site in two.
    for (const UniqueName& u : UniqueNames) {
        std::optional<QSqlQuery> q = m_db.select(
            QStringLiteral("SELECT t.%1, %2 FROM %3 t JOIN (SELECT %2 AS n FROM %3 t WHERE %4 GROUP BY %2 "
                           "HAVING count(*) > 1) d ON d.n = %2 ORDER BY %2, t.%1")
                .arg(quotedName(QLatin1String(u.key)), QLatin1String(u.name), quotedName(QLatin1String(u.table)),
                     QLatin1String(u.given)));
        if (!q) return m_db.lastError();
        QString name;
        QStringList keys;
        auto report = [&] {
            if (!keys.isEmpty())
                reportProblem(QStringLiteral("%1: %2 rows hold the %3 \"%4\" (keys %5).")
                                  .arg(QLatin1String(u.table))
                                  .arg(keys.size())
                                  .arg(QLatin1String(u.what), name, keys.join(QStringLiteral(", "))));
            keys.clear();
        };
        while (q->next()) {
            if (q->value(1).toString() != name || keys.isEmpty()) {
                report();
                name = q->value(1).toString();
            }
            keys << q->value(0).toString();
        }
        report();
    }

    if (!passes.ran) runOnOneConnection(m_db, passes);
    for (const Section* section : {&passes.references, &passes.games, &passes.index}) {
        for (const QString& line : section->lines) reportProblem(line);
        if (section->error) return section->error;
    }
    report.games = passes.gameRows;
    report.indexEntries = passes.indexEntries;
    report.staleEntries = passes.staleEntries;

    std::vector<bool> differs(Groups, false);
    bool anyDiffers = false;
    for (int g = 0; g < Groups; ++g) {
        if (passes.fromGames.sum[g] != passes.fromIndex.sum[g] ||
            passes.fromGames.count[g] != passes.fromIndex.count[g]) {
            differs[g] = true;
            anyDiffers = true;
        }
    }
    if (!anyDiffers) return std::nullopt;
    return compareDiffering(m_db, differs, passes, reportProblem);
}

} // namespace cb
