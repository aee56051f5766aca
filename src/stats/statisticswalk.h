#pragma once

#include "walkrow.h"

#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace cb {

class Database;
class WalkReader;

// One walk of a statistics window over a whole table, row by row in the table's order, in time
// slices that a window drives from its timer and that a test or the command-line tool can run
// to the end in one go. The result set stays open from start() to the end of the walk.
//
// A slice takes rows until the set is at its end or until, at a processed count that is a
// multiple of 64, more than 0.3 seconds have passed since the slice began: the clock is read
// only every 64 rows, so a slice runs over by at most 63 rows.
//
// Each kind of statistics derives from it: it names its statement, clears its accumulators
// and reads what it looks rows up in (begin), and takes one row at a time (take). Counters are
// 64-bit, so no library makes them wrap.
//
// On a library file of ParallelPages pages or more, helper threads read the rows ahead
// (walkreader.h), each on a connection of its own that sees the library as the walk's
// connection does: a walk over "Games" (partStatement()) still takes its rows one by one, in
// order and in the same slices, so every count at every slice is the one a single statement
// gives; the placement walk (sumsPositions()) has its positions summed by the helpers from the
// file's pages, in order in blocks of up to 16,384 positions, the clock read between blocks.
// Elsewhere (a server, a library in its write-ahead log, a small library) the walk reads
// through its own statement.
class StatisticsWalk {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static constexpr std::chrono::milliseconds SliceLength{300};
    static constexpr int RowsPerClockRead = 64;
    static constexpr std::int64_t ParallelPages = 2048;

    // Whether walks read in parallel: by the library's size (Auto, the default), wherever the
    // library allows it (Always), or never; for the tests and the benchmarks.
    enum class Parallel { Auto, Always, Never };
    static void setParallel(Parallel parallel);

    StatisticsWalk();
    virtual ~StatisticsWalk();
    StatisticsWalk(const StatisticsWalk&) = delete;
    StatisticsWalk& operator=(const StatisticsWalk&) = delete;

    // Clears the accumulators and the processed count and opens the result set over db, which
    // must stay open until the walk ends. An earlier walk of this object is dropped. False on
    // an engine error: the walk has then failed (error() says why) and is at its end.
    bool start(Database& db);

    // Runs one slice; true when the set is at its end afterwards. An engine error while
    // reading ends the walk as failed, with what was taken so far kept.
    bool runSlice();
    // Runs slices until the end; false when the walk failed.
    bool runToEnd();
    // Ends the walk where it stands and closes its result set, keeping what it has taken (a
    // window that goes over to another walk).
    void stop();

    bool isStarted() const { return m_started; }
    bool atEnd() const { return m_atEnd; }
    bool failed() const { return m_error.has_value(); }
    // The engine's message of a failed walk.
    const std::optional<QString>& error() const { return m_error; }
    std::int64_t processed() const { return m_processed; }
    // Whether the walk under way reads through helper threads.
    bool readsInParallel() const { return m_inParallel; }

    // processed × 100 ÷ total in whole numbers; nothing for a total of 0.
    static std::optional<std::int64_t> percent(std::int64_t processed, std::int64_t total);

    // The clock that ends slices (the steady clock unless replaced).
    void setClock(Clock clock) { m_clock = std::move(clock); }

protected:
    // The select whose rows the walk takes, in order.
    virtual QString statement() const = 0;
    // Clears the accumulators and reads what the rows are looked up in; the engine's message
    // on a failure.
    virtual std::optional<QString> begin(Database& db) = 0;
    // Takes the current row into the accumulators; the engine's message on a failure of a
    // lookup the row needed (the row then counts as not taken and the walk fails).
    virtual std::optional<QString> take(const WalkRow& row) = 0;
    // Called when a slice ends and when the walk ends, for accumulators that gather in a
    // narrower form while a slice runs.
    virtual void endSlice() {}

    // The statement of the rows of "Games" whose "GameID" runs from ?1 to below ?2, with the
    // columns of statement() in its order and in the same order of rows: helper threads then
    // read the rows ahead in parts. Empty for a walk that is not read so.
    virtual QString partStatement() const { return {}; }
    // A walk over the codes of "Positions" that only adds accumulate()'s counts of every
    // position (positioncodes.h), in whatever order: the helpers sum the positions, and
    // addPositionSums() takes each block's sums (count positions) in order.
    virtual bool sumsPositions() const { return false; }
    virtual void addPositionSums(const std::int32_t* /*sums160*/, std::int64_t /*count*/) {}

    // "SELECT <columns> FROM "Games" ORDER BY "GameID"", and as a part statement with the
    // keys from ?1 to below ?2.
    static QString gamesStatement(const char* columns);
    static QString gamesPartStatement(const char* columns);

private:
    void endWalk(std::optional<QString> error);
    // Starts the helpers when the library allows it; false leaves the walk to its statement.
    bool startReader(Database& db);
    bool runSliceInParallel();

    static Parallel s_parallel;

    Clock m_clock;
    std::optional<QSqlQuery> m_rows;
    std::unique_ptr<WalkReader> m_reader;
    // The part of rows being taken and the next of its rows.
    const void* m_part = nullptr;
    std::int64_t m_partRow = 0;
    std::size_t m_partBlock = 0;
    bool m_inParallel = false;
    std::int64_t m_processed = 0;
    bool m_started = false;
    bool m_atEnd = false;
    std::optional<QString> m_error;
};

} // namespace cb
