/*
 * Runs a walk over table rows or position sums with helper threads. startRows() or
 * startPositionSums() cuts the work into numbered parts through start(), and the helpers then loop
 * in readRows() or sumPositions(): claim() gives out a number and put() stores the filled part in
 * the slot of that number. next() takes the slots in index order, whatever order the helpers
 * finish in. Slots, counters and flags are shared under m_mutex, and m_changed wakes whoever waits
 * on them. Set-up must be complete before the helpers start, and stop() joins them before it frees
 * what they use.
 */
#include "walkreader.h"

#include "enginehandle.h"
#include "indexpages.h"
#include "positioncodes.h"
#include "readerthreads.h"

#include <sqlite3.h>

#include <limits>

namespace cb {
namespace {

// Pieces of the index's tree for each helper: enough that the helpers finish together and that
// the walk takes the sums in small steps.
constexpr std::size_t PiecesPerThread = 32;

QString engineText(sqlite3* reader)
{
    return engineMessage(reader);
}

} // namespace

std::int64_t WalkReader::s_partKeys = WalkReader::PartKeys;
std::int64_t WalkReader::s_sumRows = WalkReader::SumRows;

void WalkReader::setPartSizes(std::int64_t partKeys, std::int64_t sumRows)
{
    s_partKeys = partKeys > 0 ? partKeys : PartKeys;
    s_sumRows = sumRows > 0 ? sumRows : SumRows;
}

WalkReader::WalkReader()
{
    // Filled in here so that next() can hand it out later without allocating anything.
    m_brokenPart.error = QStringLiteral("Memory ran out while the statistics were gathered.");
}

WalkReader::~WalkReader()
{
    stop();
}

bool WalkReader::start(sqlite3* engine, unsigned threads, std::size_t parts)
{
    // Joins the helpers of an earlier walk, so the fields below can be set without the lock.
    stop();
    m_stopped = false;
    m_broken = false;
    m_threads = std::max(threads, 1u);
    m_parts.clear();
    // An empty slot means that the part has not been delivered yet.
    m_parts.resize(parts);
    m_claimed = 0;
    m_handed = 0;
    m_current.reset();
    // Copied, so that a later setPartSizes() does not move the key ranges of a walk already
    // running.
    m_partKeys = s_partKeys;
    m_sumRows = s_sumRows;
    m_helpers = std::make_unique<ReaderThreads>();
    return engine != nullptr;
}

bool WalkReader::startRows(sqlite3* engine, unsigned threads, const QString& statement, std::int64_t first,
                           std::int64_t last)
{
    // Both keys are divided before they are compared, so that keys of opposite signs far apart
    // do not overflow; within these bounds neither does last - first nor the end of any part.
    if (last >= first && (last / s_partKeys - first / s_partKeys >= MaxParts ||
                          last > std::numeric_limits<std::int64_t>::max() - s_partKeys))
        return false;
    // With 4096 keys a part, keys 1 to 10000 give 9999 / 4096 + 1 = 3 parts. An empty range gives
    // none, and next() then ends at once.
    const std::size_t parts = last < first ? 0 : static_cast<std::size_t>((last - first) / s_partKeys + 1);
    if (!start(engine, threads, parts)) return false;
    // Must be set before the helpers start, because readRows() works out its keys from it.
    m_first = first;
    if (parts == 0) return true;
    const QByteArray sql = statement.toUtf8();
    // The lambda holds its own copy of the statement's text, since the helpers go on after this
    // call returns.
    if (!m_helpers->start(engine, m_threads,
                          [this, sql](sqlite3* reader, unsigned) { readRows(reader, sql); })) {
        m_helpers.reset();
        return false;
    }
    return true;
}

bool WalkReader::startPositionSums(sqlite3* engine, unsigned threads)
{
    // The pages are opened before start(), because the number of pieces they yield fixes the
    // number of slots.
    auto pages = std::make_unique<PositionPages>();
    if (!engine || !pages->open(engine, PiecesPerThread * std::max(threads, 1u))) return false;
    const std::size_t parts = pages->pieces();
    if (!start(engine, threads, parts)) return false;
    // Only now, since start() calls stop(), which resets m_pages; and before the helpers run,
    // since they read through it.
    m_pages = std::move(pages);
    if (!m_helpers->start(engine, m_threads, [this](sqlite3* reader, unsigned) { sumPositions(reader); })) {
        m_helpers.reset();
        m_pages.reset();
        return false;
    }
    return true;
}

std::optional<std::size_t> WalkReader::claim()
{
    std::unique_lock lock(m_mutex);
    // With 2 threads the window is 8: parts 0 to 7 can be claimed at once, and part 8 waits until
    // next() has handed over part 0.
    m_changed.wait(
        lock, [&] { return m_stopped || m_claimed >= m_parts.size() || m_claimed < m_handed + window(); });
    if (m_stopped || m_claimed >= m_parts.size()) return std::nullopt;
    return m_claimed++;
}

void WalkReader::put(std::size_t index, std::unique_ptr<Part> part)
{
    std::lock_guard lock(m_mutex);
    // The slot is still there even when the walk is stopping, because stop() joins the helpers
    // before it clears m_parts.
    m_parts[index] = std::move(part);
    m_changed.notify_all();
}

// A helper's part that could not be read (memory running out) ends the walk there with a
// message; should even that not be made, the walk ends with the one made beforehand.
void WalkReader::deliverFailure(std::size_t index)
{
    try {
        auto part = std::make_unique<Part>();
        part->error = QStringLiteral("Memory ran out while the statistics were gathered.");
        put(index, std::move(part));
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_broken = true;
        m_changed.notify_all();
    }
}

const WalkReader::Part* WalkReader::next()
{
    // The previous part is freed before the lock is taken, so that releasing a large part does not
    // hold up the helpers.
    std::unique_ptr<Part> done = std::move(m_current);
    done.reset();
    std::unique_lock lock(m_mutex);
    if (m_stopped || m_handed >= m_parts.size()) return nullptr;
    m_changed.wait(lock, [&] { return m_stopped || m_broken || m_parts[m_handed] != nullptr; });
    if (m_stopped) return nullptr;
    // Parts already delivered are still handed over in order; the walk ends at the first slot that
    // is empty once m_broken is set.
    if (m_broken && !m_parts[m_handed]) return &m_brokenPart;
    m_current = std::move(m_parts[m_handed++]);
    // Raising m_handed moves the window on, so helpers waiting in claim() must look again.
    m_changed.notify_all();
    return m_current.get();
}

void WalkReader::stop()
{
    {
        // The flag is set under the lock, so a waiter cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // The helpers use m_pages and m_parts until they return, so both are released after the join.
    if (m_helpers) m_helpers->join();
    m_helpers.reset();
    m_pages.reset();
    m_parts.clear();
    m_current.reset();
}

void WalkReader::readRows(sqlite3* reader, const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    // Prepared once for each helper and run again with new keys for each part. If this fails, the
    // helper still claims parts and delivers the error in them, so next() does not wait for a slot
    // that stays empty.
    const bool prepared = sqlite3_prepare_v2(reader, sql.constData(), static_cast<int>(sql.size()),
                                             &statement, nullptr) == SQLITE_OK;
    const int columns = prepared ? sqlite3_column_count(statement) : 0;
    while (const std::optional<std::size_t> index = claim()) {
        try {
            auto part = std::make_unique<Part>();
            part->columns = columns;
            if (!prepared) {
                part->error = engineText(reader);
                put(*index, std::move(part));
                continue;
            }
            // With first 1 and 4096 keys a part, index 2 covers 8193 up to but not including
            // 12289. The last part keeps its full width, even where that goes past the last key
            // asked for.
            const std::int64_t low = m_first + static_cast<std::int64_t>(*index) * m_partKeys;
            sqlite3_bind_int64(statement, 1, low);
            sqlite3_bind_int64(statement, 2, low + m_partKeys);
            part->values.reserve(static_cast<std::size_t>(m_partKeys * columns));
            int step;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    Value value;
                    switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL:
                        break;
                    case SQLITE_BLOB:
                    case SQLITE_TEXT: {
                        const void* bytes = sqlite3_column_blob(statement, c);
                        const int size = sqlite3_column_bytes(statement, c);
                        // An offset rather than a pointer, because the string may move as it
                        // grows. Texts of 5 and 3 bytes get offsets 0 and 5.
                        value.offset = static_cast<std::uint32_t>(part->bytes.size());
                        value.size = static_cast<std::uint32_t>(size);
                        if (size > 0)
                            part->bytes.append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
                        // Text is converted by its leading digits: "12abc" gives 12 and "abc"
                        // gives 0.
                        value.integer = sqlite3_column_int64(statement, c);
                        value.null = false;
                        break;
                    }
                    default:
                        value.integer = sqlite3_column_int64(statement, c);
                        value.null = false;
                        break;
                    }
                    part->values.push_back(value);
                }
                ++part->rows;
            }
            // Rows read before an error stay in the part, so error has to be looked at before the
            // rows are relied on.
            if (step != SQLITE_DONE) part->error = engineText(reader);
            // The statement must be reset before the keys of the next part can be bound.
            sqlite3_reset(statement);
            put(*index, std::move(part));
        } catch (...) {
            deliverFailure(*index);
        }
    }
    sqlite3_finalize(statement);
}

void WalkReader::sumPositions(sqlite3* reader)
{
    while (const std::optional<std::size_t> index = claim()) {
        try {
            auto part = std::make_unique<Part>();
            // Opens a new block when the last one is full: 40000 rows at 16384 a block give 16384,
            // 16384 and 7232. The part is captured by reference, so after a failed page read the
            // same lambda fills the fresh part.
            auto add = [this, &part](std::uint32_t c1, std::uint32_t c2, std::uint32_t c3) {
                if (part->sums.empty() || part->sums.back().first == m_sumRows)
                    part->sums.push_back({0, PositionSums{}});
                auto& [rows, sums] = part->sums.back();
                accumulate(Codes{static_cast<std::int32_t>(c1), static_cast<std::int32_t>(c2),
                                 static_cast<std::int32_t>(c3)},
                           sums.data());
                ++rows;
                ++part->rows;
            };
            const bool fromPages = m_pages->read(*index, [&](const std::uint32_t* c1, const std::uint32_t* c2,
                                                             const std::uint32_t* c3, std::size_t rows) {
                for (std::size_t i = 0; i < rows; ++i) add(c1[i], c2[i], c3[i]);
            });
            if (!fromPages) {
                // The piece again, through the engine: the pages did not hold what they should.
                part = std::make_unique<Part>();
                const PositionPages::Range range = m_pages->range(*index);
                // A piece may be a single row whose codes the range already carries, and then no
                // query is needed.
                if (range.row) {
                    add(static_cast<std::uint32_t>(range.row->c1), static_cast<std::uint32_t>(range.row->c2),
                        static_cast<std::uint32_t>(range.row->c3));
                } else {
                    // WHERE 1 lets either bound be appended with AND, or neither for a piece open
                    // at both ends. The comparisons go column by column, so (1, 5, 0) lies after
                    // (1, 4, 9), and they are strict: the bounding rows are not part of this
                    // piece.
                    QByteArray sql =
                        R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" WHERE 1)";
                    const char* const key = R"(("Position1to4", "Position5to8", "Position9to12"))";
                    if (range.after) sql += QByteArray(" AND ") + key + " > (?1, ?2, ?3)";
                    if (range.before) sql += QByteArray(" AND ") + key + " < (?4, ?5, ?6)";
                    sqlite3_stmt* statement = nullptr;
                    // Starts as an error, so that a failed prepare is reported by the same test as
                    // a failed step.
                    int step = SQLITE_ERROR;
                    if (sqlite3_prepare_v2(reader, sql.constData(), static_cast<int>(sql.size()), &statement,
                                           nullptr) == SQLITE_OK) {
                        // The parameters are numbered, so the upper bound keeps ?4 to ?6 even when
                        // there is no lower bound.
                        for (const auto& [bound, first] :
                             {std::pair{range.after, 1}, std::pair{range.before, 4}}) {
                            if (!bound) continue;
                            sqlite3_bind_int(statement, first, bound->c1);
                            sqlite3_bind_int(statement, first + 1, bound->c2);
                            sqlite3_bind_int(statement, first + 2, bound->c3);
                        }
                        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
                            add(static_cast<std::uint32_t>(sqlite3_column_int(statement, 0)),
                                static_cast<std::uint32_t>(sqlite3_column_int(statement, 1)),
                                static_cast<std::uint32_t>(sqlite3_column_int(statement, 2)));
                    }
                    if (step != SQLITE_DONE) part->error = engineText(reader);
                    sqlite3_finalize(statement);
                }
            }
            put(*index, std::move(part));
        } catch (...) {
            deliverFailure(*index);
        }
    }
}

} // namespace cb
