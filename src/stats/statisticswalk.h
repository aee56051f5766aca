#pragma once

#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class Database;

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
class StatisticsWalk {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static constexpr std::chrono::milliseconds SliceLength{300};
    static constexpr int RowsPerClockRead = 64;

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
    virtual std::optional<QString> take(const QSqlQuery& row) = 0;
    // Called when a slice ends and when the walk ends, for accumulators that gather in a
    // narrower form while a slice runs.
    virtual void endSlice() {}

private:
    void endWalk(std::optional<QString> error);

    Clock m_clock;
    std::optional<QSqlQuery> m_rows;
    std::int64_t m_processed = 0;
    bool m_started = false;
    bool m_atEnd = false;
    std::optional<QString> m_error;
};

} // namespace cb
