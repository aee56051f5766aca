/*
 * Drives a walk over a table in time slices. start() drops an earlier walk, has begin() clear the
 * accumulators and then settles on one source: helper threads if startReader() succeeds, otherwise
 * the select of statement(). Each runSlice() passes rows to take(), or blocks of sums to
 * addPositionSums(), until the time is up or the source runs out; the place reached stays in
 * members for the next slice. QueryRow and PartRow let take() read a row alike from either source.
 * Finishing, failing and stopping early go through endWalk(), which folds in the last slice and
 * releases the source.
 */
#include "statisticswalk.h"

#include "database.h"
#include "enginehandle.h"
#include "readerthreads.h"
#include "walkreader.h"

#include <QSqlError>

#include <sqlite3.h>

#include <vector>

namespace cb {
namespace {

// A row of the walk's own statement.
class QueryRow : public WalkRow {
public:
    explicit QueryRow(const QSqlQuery& query) : m_query(query) {}

    std::optional<std::int64_t> integer(int column) const override
    {
        const QVariant value = m_query.value(column);
        if (value.isNull()) return std::nullopt;
        return value.toLongLong();
    }

    QByteArrayView bytes(int column) const override
    {
        // The view returned points into a kept array, one per column, so reading another column
        // leaves it valid; reading the same column again replaces it.
        if (m_bytes.size() <= static_cast<std::size_t>(column))
            m_bytes.resize(static_cast<std::size_t>(column) + 1);
        QByteArray& kept = m_bytes[static_cast<std::size_t>(column)];
        kept = m_query.value(column).toByteArray();
        return kept;
    }

private:
    const QSqlQuery& m_query;
    mutable std::vector<QByteArray> m_bytes;
};

// A row a helper read ahead.
class PartRow : public WalkRow {
public:
    PartRow(const WalkReader::Part& part, std::int64_t row) : m_part(part), m_row(row) {}

    std::optional<std::int64_t> integer(int column) const override
    {
        const WalkReader::Value& v = value(column);
        if (v.null) return std::nullopt;
        return v.integer;
    }

    QByteArrayView bytes(int column) const override
    {
        const WalkReader::Value& v = value(column);
        if (v.null) return {};
        return QByteArrayView(m_part.bytes.data() + v.offset, static_cast<qsizetype>(v.size));
    }

private:
    const WalkReader::Value& value(int column) const
    {
        // Values lie row after row: with 3 columns, row 2, column 1 is at 2 × 3 + 1 = 7.
        return m_part.values[static_cast<std::size_t>(m_row * m_part.columns + column)];
    }

    const WalkReader::Part& m_part;
    std::int64_t m_row;
};

} // namespace

StatisticsWalk::Parallel StatisticsWalk::s_parallel = StatisticsWalk::Parallel::Auto;

void StatisticsWalk::setParallel(Parallel parallel)
{
    s_parallel = parallel;
}

StatisticsWalk::StatisticsWalk() : m_clock([] { return std::chrono::steady_clock::now(); }) {}

StatisticsWalk::~StatisticsWalk() = default;

bool StatisticsWalk::start(Database& db)
{
    m_reader.reset();
    m_part = nullptr;
    m_inParallel = false;
    m_rows.reset();
    m_processed = 0;
    m_started = true;
    m_atEnd = false;
    m_error.reset();
    if (std::optional<QString> error = begin(db)) {
        endWalk(std::move(error));
        return false;
    }
    m_inParallel = startReader(db);
    if (m_inParallel) return true;
    m_rows = db.select(statement());
    if (!m_rows) {
        endWalk(db.lastError());
        return false;
    }
    return true;
}

void StatisticsWalk::stop()
{
    // A walk already at its end is left alone, since ending it again would wipe its error.
    if (m_started && !m_atEnd) endWalk(std::nullopt);
}

bool StatisticsWalk::startReader(Database& db)
{
    // Returning false is not a failure of the walk: start() then opens the ordinary statement.
    if (s_parallel == Parallel::Never || (partStatement().isEmpty() && !sumsPositions())) return false;
    sqlite3* engine = sqliteHandle(db.connection());
    if (!engine) return false;
    if (s_parallel == Parallel::Auto) {
        const std::optional<QVariant> pages = db.scalar(QStringLiteral("PRAGMA page_count"));
        if (!pages || pages->toLongLong() < ParallelPages) return false;
    }
    // The walk's connection holds every writer back while the helpers take their snapshots:
    // this statement's read lasts until it is finalised.
    sqlite3_stmt* hold = nullptr;
    const char* const keys = R"(SELECT min("GameID"), max("GameID") FROM "Games")";
    if (sqlite3_prepare_v2(engine, keys, -1, &hold, nullptr) != SQLITE_OK ||
        sqlite3_step(hold) != SQLITE_ROW) {
        // After a failed prepare the handle is null, which sqlite3_finalize accepts.
        sqlite3_finalize(hold);
        return false;
    }
    auto reader = std::make_unique<WalkReader>();
    // An empty "Games" has NULL keys, which read as 0; the last key is then passed as 0 − 1 = −1,
    // below the first, so the range holds nothing.
    const bool started = sumsPositions() ? reader->startPositionSums(engine, ReaderThreads::threads())
                                         : reader->startRows(engine, ReaderThreads::threads(),
                                                             partStatement(), sqlite3_column_int64(hold, 0),
                                                             sqlite3_column_type(hold, 1) == SQLITE_NULL
                                                                 ? sqlite3_column_int64(hold, 0) - 1
                                                                 : sqlite3_column_int64(hold, 1));
    // Finalised only after the start call has returned, and before its outcome is looked at, so
    // the read is released on failure too.
    sqlite3_finalize(hold);
    if (!started) return false;
    m_reader = std::move(reader);
    return true;
}

QString StatisticsWalk::gamesStatement(const char* columns)
{
    return QStringLiteral(R"(SELECT %1 FROM "Games" ORDER BY "GameID")").arg(QLatin1String(columns));
}

QString StatisticsWalk::gamesPartStatement(const char* columns)
{
    return QStringLiteral(
               R"(SELECT %1 FROM "Games" WHERE "GameID" >= ?1 AND "GameID" < ?2 ORDER BY "GameID")")
        .arg(QLatin1String(columns));
}

bool StatisticsWalk::runSlice()
{
    if (m_atEnd) return true;
    if (m_reader) return runSliceInParallel();
    // With neither source open there is nothing to take; returning true keeps runToEnd() from
    // looping forever.
    if (!m_rows) return true;
    const TimePoint began = m_clock();
    for (;;) {
        // A slice that stopped at 128 rows resumes at 128 and checks the clock at once, but little
        // time has passed since it began, so it normally goes on to at least 192.
        if (m_processed % RowsPerClockRead == 0 && m_clock() - began > SliceLength) {
            endSlice();
            return false;
        }
        if (!m_rows->next()) {
            // next() is false both at the end and on an engine error; only lastError() tells them
            // apart.
            const QSqlError error = m_rows->lastError();
            endWalk(error.isValid() ? std::optional<QString>(error.text()) : std::nullopt);
            return true;
        }
        if (std::optional<QString> error = take(QueryRow(*m_rows))) {
            endWalk(std::move(error));
            return true;
        }
        ++m_processed;
    }
}

// The rows in the same order and the clock read at the same counts as through one statement;
// sums of positions a block at a time, the clock read before each.
bool StatisticsWalk::runSliceInParallel()
{
    const TimePoint began = m_clock();
    const bool sums = sumsPositions();
    for (;;) {
        const bool clockDue = sums || m_processed % RowsPerClockRead == 0;
        if (clockDue && m_clock() - began > SliceLength) {
            endSlice();
            return false;
        }
        auto* part = static_cast<const WalkReader::Part*>(m_part);
        // A loop, because a part may hold no rows. A part's error is looked at only once its rows
        // or blocks are used up, so what was read before the error still counts.
        while (!part || (sums ? m_partBlock == part->sums.size() : m_partRow == part->rows)) {
            if (part && part->error) {
                endWalk(part->error);
                return true;
            }
            part = m_reader->next();
            m_part = part;
            m_partRow = 0;
            m_partBlock = 0;
            if (!part) {
                endWalk(std::nullopt);
                return true;
            }
        }
        if (sums) {
            const auto& [count, blockSums] = part->sums[m_partBlock++];
            addPositionSums(blockSums.data(), count);
            // Blocks advance the count by many positions at once, so it need not meet a multiple
            // of 64; that is why sums make the clock due every time.
            m_processed += count;
            continue;
        }
        if (std::optional<QString> error = take(PartRow(*part, m_partRow))) {
            endWalk(std::move(error));
            return true;
        }
        ++m_partRow;
        ++m_processed;
    }
}

bool StatisticsWalk::runToEnd()
{
    while (!runSlice()) {
    }
    return !failed();
}

void StatisticsWalk::endWalk(std::optional<QString> error)
{
    // Folds in what the running slice gathered, so totals are complete after a failure or an early
    // stop as well.
    endSlice();
    m_rows.reset();
    m_reader.reset();
    // Cleared with the reader that handed the part out, so no pointer outlives it.
    m_part = nullptr;
    m_atEnd = true;
    m_error = std::move(error);
}

std::optional<std::int64_t> StatisticsWalk::percent(std::int64_t processed, std::int64_t total)
{
    if (total == 0) return std::nullopt;
    // Rounds down, so 199 of 200 gives 99 and 100 appears only once processed reaches total.
    return processed * 100 / total;
}

} // namespace cb
