#include "positionindex.h"

#include "database.h"
#include "enginehandle.h"
#include "servercopy.h"
#include "sqlscript.h"
#include "stagingtable.h"

#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace cb {
namespace {

void appendWord(QByteArray& bytes, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((word >> shift) & 0xFF));
}

// Writes `rows` rows of four values each (the codes and the new entries). A position new to the
// index gets a row; a position already there keeps its entries and gets the new ones after
// them. Every row of one statement is a different position. SQLite's || makes a text of two
// byte strings (byte for byte), so the result is cast back to the byte-string type (bytes, the
// engine's word for it). The append is one statement per row, so clients of a server that
// flush at the same time each add their entries to the row as it stands: the second waits for
// the first to commit and appends after its entries. Rows go in code order, so two flushes
// that both hold rows lock them in the same order and never wait for each other in a circle.
QString appendOnConflict(const QString& bytes)
{
    return QStringLiteral(
               R"( ON CONFLICT ("Position1to4", "Position5to8", "Position9to12") DO UPDATE SET "Games" = )"
               R"(CAST(COALESCE("Positions"."Games" || excluded."Games", excluded."Games") AS %1))")
        .arg(bytes);
}

QString upsert(int rows, const QString& bytes)
{
    QString sql =
        QStringLiteral(R"(INSERT INTO "Positions" ("Position1to4", "Position5to8", "Position9to12", )"
                       R"("Games") VALUES )");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
    return sql + appendOnConflict(bytes);
}

// A server's bulk path: the flush's rows are copied into a table of the session's own (gone
// when it ends, emptied by every commit) and go into the index in one statement, in code order,
// with the same append as the upsert, so that clients flushing at once still each append to the
// row as it stands and lock the rows they share in the same order.
const QString Staging = QStringLiteral("Positions Staging");

// Whether a position's row comes before b's in the table: the codes as signed numbers, c1 first.
bool inCodeOrder(const Codes& a, const Codes& b)
{
    return std::tie(a.c1, a.c2, a.c3) < std::tie(b.c1, b.c2, b.c3);
}

// The threads a flush's work on n entries is shared out to.
std::size_t threadsFor(std::size_t n)
{
    return n < PositionIndex::ParallelSortEntries
               ? 1
               : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, PositionIndex::SortThreads);
}

// Runs work(t) for every t below threads, work(0) on this thread.
void onThreads(std::size_t threads, const std::function<void(std::size_t)>& work)
{
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

} // namespace

// In code order the rows are reached in the order the table keeps them (the codes as signed
// numbers), so a flush sweeps through the table once. Within a row the entries keep their save
// order: the entries were gathered in it, games under rising numbers and a game's entries in
// entry order, so ordering the entries of one position by game number and then entry number is
// ordering them as they were saved. Every entry of a flush differs in that order, so the sort
// needs no room beside the entries and no stability.
//
// A large flush is first cut in place into buckets by the top bits of the first code (a
// counting pass, then each entry moved to its bucket's next free place), whose entries all come
// before the next bucket's; the buckets are then sorted by several threads.
void PositionIndex::sortByCodes(std::vector<Pending>& pending)
{
    const auto before = [](const Pending& a, const Pending& b) {
        if (!(a.codes == b.codes)) return inCodeOrder(a.codes, b.codes);
        const std::uint32_t gameA = a.entry & 0xFFFFFF, gameB = b.entry & 0xFFFFFF;
        if (gameA != gameB) return gameA < gameB;
        return (a.entry >> 24) < (b.entry >> 24);
    };
    const std::size_t threads = threadsFor(pending.size());
    if (threads == 1) {
        std::sort(pending.begin(), pending.end(), before);
        return;
    }
    constexpr int BucketBits = 10;
    constexpr std::size_t Buckets = std::size_t{1} << BucketBits;
    // The sign bit flipped, so that unsigned order is the signed order.
    auto bucketOf = [](const Pending& p) {
        return (static_cast<std::uint32_t>(p.codes.c1) ^ 0x80000000u) >> (32 - BucketBits);
    };
    std::vector<std::size_t> start(Buckets + 1, 0);
    for (const Pending& p : pending) ++start[bucketOf(p) + 1];
    for (std::size_t b = 0; b < Buckets; ++b) start[b + 1] += start[b];
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t b = 0; b < Buckets; ++b) {
        while (next[b] < start[b + 1]) {
            Pending& p = pending[next[b]];
            const std::uint32_t home = bucketOf(p);
            if (home == b)
                ++next[b];
            else
                std::swap(p, pending[next[home]++]);
        }
    }
    std::atomic<std::size_t> bucket = 0;
    onThreads(threads, [&](std::size_t) {
        for (std::size_t b; (b = bucket++) < Buckets;)
            std::sort(pending.begin() + static_cast<std::ptrdiff_t>(start[b]),
                      pending.begin() + static_cast<std::ptrdiff_t>(start[b + 1]), before);
    });
}

QByteArray PositionIndex::entry(std::int64_t gameId, int entry)
{
    QByteArray bytes;
    appendWord(bytes, entryWord(gameId, entry));
    return bytes;
}

PositionIndex::PositionIndex(Database& db) : m_db(db) {}

PositionIndex::~PositionIndex()
{
    awaitSort();
}

void PositionIndex::add(std::int64_t gameId, const std::vector<Codes>& codesAfterEntries)
{
    const std::size_t last = std::min<std::size_t>(codesAfterEntries.size(), MaxEntry + 1);
    for (std::size_t n = 1; n < last; ++n)
        m_pending.push_back({codesAfterEntries[n], entryWord(gameId, static_cast<int>(n))});
}

void PositionIndex::reserve(std::size_t entries)
{
    m_pending.reserve(entries);
}

void PositionIndex::clear()
{
    awaitSort();
    m_pending.clear();
}

void PositionIndex::sortAhead()
{
    awaitSort();
    if (m_pending.empty()) return;
    m_sorting = std::async(std::launch::async, [this] { sortByCodes(m_pending); });
}

void PositionIndex::awaitSort()
{
    if (m_sorting.valid()) m_sorting.get();
}

bool PositionIndex::s_engineInterface = true;

void PositionIndex::useEngineInterface(bool use)
{
    s_engineInterface = use;
}

std::optional<QString> PositionIndex::flush()
{
    if (m_sorting.valid())
        awaitSort();
    else if (!m_pending.empty())
        sortByCodes(m_pending);
    if (m_pending.empty()) return std::nullopt;
    sqlite3* engine = s_engineInterface ? sqliteHandle(m_db.connection()) : nullptr;
    std::optional<QString> error = engine ? flushThroughEngine(engine, m_pending)
                                   : s_engineInterface && canCopy(m_db.connection()) ? flushThroughCopy(m_pending)
                                                                                     : flushThroughQt(m_pending);
    if (!error && m_db.hasIndexObservers()) {
        std::vector<Codes> written;
        for (const Pending& p : m_pending)
            if (written.empty() || !(written.back() == p.codes)) written.push_back(p.codes);
        m_db.notePositionsWritten(std::move(written));
    }
    // Written, or dropped with the caller's rollback; the room stays for the next flush.
    m_pending.clear();
#ifdef __GLIBC__
    // What the flush let go (the table's rows of a rewrite, the sort's room, the engine's
    // statements) goes back to the system: the C library would keep it for later allocations
    // of other sizes, and a long import's memory would grow by it flush after flush.
    malloc_trim(0);
#endif
    return error;
}

// The rows are made ready for the copy in up to SortThreads pieces at once, each a stretch of
// whole rows; the progress is told on this thread as the pieces stand ready.
std::vector<CopyPositionRows> PositionIndex::copyPieces(const std::vector<Pending>& pending)
{
    const std::size_t n = pending.size();
    const std::size_t pieces = threadsFor(n);
    // Piece p begins at bounds[p], where a row begins.
    std::vector<std::size_t> bounds{0};
    for (std::size_t p = 1; p < pieces; ++p) {
        std::size_t at = std::max(bounds.back(), n * p / pieces);
        while (at > bounds.back() && at < n && pending[at].codes == pending[at - 1].codes) ++at;
        bounds.push_back(at);
    }
    bounds.push_back(n);
    std::vector<CopyPositionRows> made(pieces);
    std::vector<std::size_t> rows(pieces, 0);
    auto make = [&](std::size_t p) {
        std::vector<std::uint32_t> entries;
        made[p].reserve((bounds[p + 1] - bounds[p]) * 2 / 3, 4 * (bounds[p + 1] - bounds[p]));
        for (std::size_t i = bounds[p]; i < bounds[p + 1];) {
            const Codes& codes = pending[i].codes;
            entries.clear();
            for (; i < bounds[p + 1] && pending[i].codes == codes; ++i) entries.push_back(pending[i].entry);
            const std::int32_t row[3] = {codes.c1, codes.c2, codes.c3};
            made[p].row(row, entries.data(), entries.size());
            ++rows[p];
        }
    };
    onThreads(pieces, make);
    for (const std::size_t r : rows) countRows(r);
    return made;
}

std::optional<QString> PositionIndex::flushThroughCopy(const std::vector<Pending>& pending)
{
    if (m_db.injectedFailure()) return m_db.lastError();
    const std::vector<CopyPositionRows> rows = copyPieces(pending);
    if (std::optional<bool> copied = copyIntoEmptyIndex(rows); !copied)
        return m_db.lastError();
    else if (*copied)
        return std::nullopt;
    const QString staging = quotedName(Staging);
    // The sort of the merges keeps the flush's rows in memory.
    if (std::optional<QString> failure = makeStagingTable(
            m_db, Staging,
            QStringLiteral(R"("Position1to4" INTEGER, "Position5to8" INTEGER, "Position9to12" INTEGER, "Games" %1)")
                .arg(m_db.dialect().byteString),
            QStringLiteral("SET LOCAL work_mem = '256MB'")))
        return failure;
    if (std::optional<QString> failure = copyRows(m_db.connection(), Staging, rows)) {
        m_db.noteFailure(*failure, QStringLiteral("COPY %1").arg(staging));
        return failure;
    }
    return mergeStaged();
}

// A flush into an index that holds no row (the first flush of an import into a new library)
// copies its rows, all of them new, straight into "Positions", in code order: the insert from
// a staging table costs about half as much again. Should another client add one of the
// positions meanwhile, the copy fails on the key and is undone to its savepoint, and the flush
// goes the staging way. True when the rows went in, false when the staging way must take them,
// nothing on an engine error.
std::optional<bool> PositionIndex::copyIntoEmptyIndex(const std::vector<CopyPositionRows>& rows)
{
    const std::optional<QVariant> empty =
        m_db.scalar(QStringLiteral(R"(SELECT CASE WHEN EXISTS (SELECT 1 FROM "Positions") THEN 0 ELSE 1 END)"));
    if (!empty) return std::nullopt;
    if (empty->toInt() != 1) return false;
    const QString savepoint = QStringLiteral(R"("Index Copy")");
    if (!m_db.execute(QStringLiteral("SAVEPOINT %1").arg(savepoint))) return std::nullopt;
    if (m_db.injectedFailure()) return std::nullopt;
    QString state;
    const std::optional<QString> failure =
        copyRows(m_db.connection(), QStringLiteral("Positions"), rows, &state);
    if (!failure) {
        if (!m_db.execute(QStringLiteral("RELEASE SAVEPOINT %1").arg(savepoint))) return std::nullopt;
        return true;
    }
    if (state == QLatin1String("23505") &&
        m_db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(savepoint)))
        return false;
    m_db.noteFailure(*failure, QStringLiteral(R"(COPY "Positions")"));
    return std::nullopt;
}

// The staged rows go into the index in two sweeps, each in code order: first the new positions
// are inserted (which costs the server about half of what the upsert costs for a row it does
// not hold), then the rows of the positions the index holds get their entries appended (the
// upsert's append, which waits for a row another client is changing and appends after its
// entries), just before the commit: the rows every client's flush appends to (the positions
// early in a game) stay locked from there to the commit only, not through the inserts as well,
// so that clients flushing at once wait for one another's appends alone. A position that
// another client added since the insert looked makes it fail on the key; the round is then
// undone to its savepoint (the staged rows with it) and tried again, when the append takes
// that position. Each round holds nothing of an earlier one, and within a round the new rows'
// keys and then the held rows' locks are taken in code order: a client waits in its inserts
// only for another's new rows, which that client no longer waits for anything to hold, and in
// its appends only for rows whose holder takes them in the same order, so two clients never
// wait for each other in a circle. After MergeRounds rounds the rows go in through the upsert
// alone.
std::optional<QString> PositionIndex::mergeStaged()
{
    const QString staging = quotedName(Staging);
    const QString columns = QStringLiteral(R"("Position1to4", "Position5to8", "Position9to12", "Games")");
    const QString append = QStringLiteral(R"(INSERT INTO "Positions" (%1) SELECT %1 FROM %2 ORDER BY 1, 2, 3)")
                               .arg(columns, staging) +
                           appendOnConflict(m_db.dialect().byteString);
    const QString added =
        QStringLiteral(R"(WITH added AS (DELETE FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM "Positions" p WHERE )"
                       R"(p."Position1to4" = s."Position1to4" AND p."Position5to8" = s."Position5to8" AND )"
                       R"(p."Position9to12" = s."Position9to12") RETURNING s.*) )"
                       R"(INSERT INTO "Positions" (%2) SELECT %2 FROM added ORDER BY 1, 2, 3)")
            .arg(staging, columns);
    const QString savepoint = QStringLiteral(R"("Index Merge")");
    auto run = [this](const QString& sql) -> std::optional<ServerOutcome> {
        if (m_db.injectedFailure()) return ServerOutcome{m_db.lastError(), QString()};
        std::optional<ServerOutcome> outcome = runOnServer(m_db.connection(), sql);
        if (!outcome) outcome = ServerOutcome{QStringLiteral("The server connection is not open"), QString()};
        return outcome;
    };
    auto failed = [this](const ServerOutcome& outcome, const QString& sql) {
        m_db.noteFailure(*outcome.failure, sql);
        return outcome.failure;
    };
    for (int round = 0; round < MergeRounds; ++round) {
        const QString mark = QStringLiteral("SAVEPOINT %1").arg(savepoint);
        if (const std::optional<ServerOutcome> o = run(mark); o->failure) return failed(*o, mark);
        const std::optional<ServerOutcome> insert = run(added);
        if (insert->failure) {
            const QString back = QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(savepoint);
            const std::optional<ServerOutcome> undone = runOnServer(m_db.connection(), back);
            if (insert->state != QLatin1String("23505") || !undone || undone->failure) return failed(*insert, added);
            continue;
        }
        for (const QString& sql : {append, QStringLiteral("RELEASE SAVEPOINT %1").arg(savepoint)}) {
            if (const std::optional<ServerOutcome> o = run(sql); o->failure) return failed(*o, sql);
        }
        return std::nullopt;
    }
    if (!m_db.execute(append)) return m_db.lastError();
    return std::nullopt;
}

std::optional<QString> PositionIndex::flushThroughQt(const std::vector<Pending>& pending)
{
    if (!prepare()) return m_db.lastError();
    QVariantList values;
    values.reserve(4 * RowsPerStatement);
    for (std::size_t i = 0; i < pending.size();) {
        const Codes& codes = pending[i].codes;
        QByteArray entries;
        for (; i < pending.size() && pending[i].codes == codes; ++i) appendWord(entries, pending[i].entry);
        countRows(1);
        values << codes.c1 << codes.c2 << codes.c3 << entries;
        if (values.size() == 4 * RowsPerStatement) {
            if (!m_db.run(*m_writeMany, values)) return m_db.lastError();
            values.clear();
        }
    }
    for (qsizetype row = 0; row < values.size(); row += 4) {
        if (!m_db.run(*m_writeOne, values.mid(row, 4))) return m_db.lastError();
    }
    return std::nullopt;
}

// A flush writes hundreds of thousands of rows; through QtSql every bound value passes through
// a QVariant and the driver's conversions, which costs as much again as the engine's own work.
// On SQLite the rows go straight to the engine with the same statements, RowsPerStatement rows
// a step and the rest one by one: a step of many rows costs the engine less than half as much
// per row as a step of one.
//
// Appending entries to a row the table holds costs the engine about six times the insert of a
// row in code order (a seek for the conflict, the row read and rewritten, a second seek). So a
// flush that meets a table of at most RewriteFactor times the rows it writes (the second import
// of a file into a library that holds it once touches every row) reads the table whole, empties
// it, and writes every row in code order, each with its old entries before its new ones: the
// same rows, in less than half the time. Into a larger table, whose rows a flush mostly
// leaves alone, the rows are appended to where they stand.
std::optional<QString> PositionIndex::flushThroughEngine(sqlite3* engine, const std::vector<Pending>& pending)
{
    sqlite3_stmt* many = nullptr;
    sqlite3_stmt* one = nullptr;
    auto prepare = [engine](int rows, sqlite3_stmt*& statement) {
        const QByteArray sql = upsert(rows, sqliteDialect().byteString).toUtf8();
        return sqlite3_prepare_v2(engine, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) ==
               SQLITE_OK;
    };
    std::optional<QString> failure;
    if (!prepare(RowsPerStatement, many) || !prepare(1, one)) failure = engineMessage(engine);

    // The rows gathered for the next step, their entry bytes in bytes.
    std::vector<RowBytes> rows;
    std::string bytes;
    auto write = [&](sqlite3_stmt* statement, std::size_t first, std::size_t count) {
        for (std::size_t r = 0; r < count; ++r) {
            const RowBytes& row = rows[first + r];
            const int at = static_cast<int>(4 * r);
            sqlite3_bind_int(statement, at + 1, row.codes.c1);
            sqlite3_bind_int(statement, at + 2, row.codes.c2);
            sqlite3_bind_int(statement, at + 3, row.codes.c3);
            sqlite3_bind_blob(statement, at + 4, bytes.data() + row.offset, static_cast<int>(row.size), SQLITE_STATIC);
        }
        if (m_db.injectedFailure())
            failure = m_db.lastError();
        else if (sqlite3_step(statement) != SQLITE_DONE)
            failure = engineMessage(engine);
        sqlite3_reset(statement);
    };
    // Ends the row whose entry bytes begin at offset.
    auto endRow = [&](const Codes& codes, std::size_t offset) {
        countRows(1);
        rows.push_back(
            {codes, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(bytes.size() - offset)});
        if (rows.size() == RowsPerStatement) {
            write(many, 0, rows.size());
            rows.clear();
            bytes.clear();
        }
    };

    std::size_t flushRows = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) flushRows += i == 0 || !(pending[i].codes == pending[i - 1].codes);
    TableRows old;
    if (!failure) failure = takeTableForRewrite(engine, flushRows, old);
    std::size_t o = 0; // the next old row
    auto putBackEntries = [&] {
        const RowBytes& row = old.rows[o++];
        bytes.append(old.bytes, row.offset, row.size);
    };
    // The old rows before codes (all of them without codes) go back as they were.
    auto putBackRowsBefore = [&](const Codes* codes) {
        while (o < old.rows.size() && (!codes || inCodeOrder(old.rows[o].codes, *codes)) && !failure) {
            const std::size_t offset = bytes.size();
            const Codes& rowCodes = old.rows[o].codes;
            putBackEntries();
            endRow(rowCodes, offset);
        }
    };
    for (std::size_t i = 0; i < pending.size() && !failure;) {
        const Codes& codes = pending[i].codes;
        putBackRowsBefore(&codes);
        const std::size_t offset = bytes.size();
        if (o < old.rows.size() && old.rows[o].codes == codes) putBackEntries();
        for (; i < pending.size() && pending[i].codes == codes; ++i) {
            const std::uint32_t word = pending[i].entry;
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
        endRow(codes, offset);
    }
    putBackRowsBefore(nullptr);
    for (std::size_t r = 0; r < rows.size() && !failure; ++r) write(one, r, 1);
    sqlite3_finalize(many);
    sqlite3_finalize(one);
    return failure;
}

std::optional<QString> PositionIndex::takeTableForRewrite(sqlite3* engine, std::size_t flushRows, TableRows& old)
{
    // Runs sql with the integer limit bound (when not negative), each row handed to onRow
    // until it returns false.
    auto run = [&](const char* sql, std::int64_t limit, const std::function<bool(sqlite3_stmt*)>& onRow) {
        if (m_db.injectedFailure()) return std::optional<QString>(m_db.lastError());
        sqlite3_stmt* statement = nullptr;
        int step = sqlite3_prepare_v2(engine, sql, -1, &statement, nullptr);
        if (step == SQLITE_OK && limit >= 0) sqlite3_bind_int64(statement, 1, limit);
        if (step == SQLITE_OK) {
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                if (!onRow(statement)) {
                    step = SQLITE_DONE;
                    break;
                }
            }
        }
        std::optional<QString> failure;
        if (step != SQLITE_DONE) failure = engineMessage(engine);
        sqlite3_finalize(statement);
        return failure;
    };
    // The rows are counted first, as far as one more than the most that are rewritten: a count
    // reads no entries, so a large table costs the flush a fraction of what reading its rows
    // would.
    const std::int64_t most = static_cast<std::int64_t>(RewriteFactor * flushRows);
    std::int64_t held = 0;
    if (std::optional<QString> failure =
            run(R"(SELECT count(*) FROM (SELECT 1 FROM "Positions" LIMIT ?))", most + 1,
                [&](sqlite3_stmt* row) {
                    held = sqlite3_column_int64(row, 0);
                    return true;
                }))
        return failure;
    if (held == 0 || held > most) return std::nullopt;
    // The room of the rows and of the most entry bytes that are rewritten, at once: growing them
    // step by step would copy them, holding the old room and the new one at the same time. Room
    // not written to takes no memory.
    const std::size_t rowsBytes = static_cast<std::size_t>(held) * sizeof(RowBytes);
    if (rowsBytes >= MaxRewriteBytes) return std::nullopt;
    old.rows.reserve(static_cast<std::size_t>(held));
    old.bytes.reserve(MaxRewriteBytes - rowsBytes);
    bool tooLarge = false;
    if (std::optional<QString> failure = run(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions" ORDER BY 1, 2, 3)", -1,
            [&](sqlite3_stmt* row) {
                const Codes codes{sqlite3_column_int(row, 0), sqlite3_column_int(row, 1), sqlite3_column_int(row, 2)};
                const void* entries = sqlite3_column_blob(row, 3);
                const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(row, 3));
                tooLarge = rowsBytes + old.bytes.size() + size > MaxRewriteBytes;
                if (tooLarge) return false;
                countRows(1);
                old.rows.push_back(
                    {codes, static_cast<std::uint32_t>(old.bytes.size()), static_cast<std::uint32_t>(size)});
                if (size > 0) old.bytes.append(static_cast<const char*>(entries), size);
                return true;
            }))
        return failure;
    if (tooLarge) {
        // A table of few rows with many entries each: its rows are appended to in place.
        old = {};
        return std::nullopt;
    }
    return run(R"(DELETE FROM "Positions")", -1, [](sqlite3_stmt*) { return true; });
}

std::size_t PositionIndex::s_progressRows = FlushProgressRows;

void PositionIndex::countRows(std::size_t rows)
{
    for (m_rowsSinceProgress += rows; m_rowsSinceProgress >= s_progressRows; m_rowsSinceProgress -= s_progressRows)
        if (m_progress) m_progress();
}

bool PositionIndex::prepare()
{
    if (m_writeMany) return true;
    const QString bytes = m_db.dialect().byteString;
    m_writeMany = m_db.prepare(upsert(RowsPerStatement, bytes));
    m_writeOne = m_db.prepare(upsert(1, bytes));
    if (m_writeMany && m_writeOne) return true;
    m_writeMany.reset();
    return false;
}

} // namespace cb
