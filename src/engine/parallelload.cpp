#include "parallelload.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace cb {
namespace {

// The key of a row for cutting the code order: its first two codes as one unsigned number that
// sorts as the pair of signed codes does. Rows that share both codes (and differ in the third)
// always fall into the same stretch.
using Key = std::uint64_t;

Key keyOf(std::int32_t c1, std::int32_t c2)
{
    return (static_cast<Key>(static_cast<std::uint32_t>(c1) ^ 0x80000000u) << 32) |
           (static_cast<std::uint32_t>(c2) ^ 0x80000000u);
}

std::int32_t firstCode(Key k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 32) ^ 0x80000000u);
}

std::int32_t secondCode(Key k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(k) ^ 0x80000000u);
}

const char* const RangeSql =
    R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" )"
    R"(WHERE ("Position1to4", "Position5to8") >= (?, ?) AND ("Position1to4", "Position5to8") <= (?, ?) )"
    R"(ORDER BY "Position1to4", "Position5to8", "Position9to12")";

// Rows a thread reads before it hands them over (and sees whether its stretch was cut).
constexpr std::size_t Batch = 512;

// One stretch of keys, lo to last inclusive, and the rows read for it so far.
struct Stretch {
    Stretch(Key from, Key to) : lo(from), last(to) {}

    Key lo;
    Key last;
    bool taken = false; // a row has been handed over; `at` is its key
    Key at = 0;
    bool finished = false;
    std::vector<std::uint32_t> c1, c2, c3;

    // The first key that another thread may still take over.
    Key free() const { return taken ? at + 1 : lo; }
    bool splittable() const { return !finished && (taken ? at < last && at + 1 < last : lo < last); }
};

class Loader {
public:
    Loader(const char* file, unsigned threads) : m_file(file), m_threads(threads) {}

    bool run()
    {
        m_stretches.emplace_back(0, std::numeric_limits<Key>::max());
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < m_threads; ++t) workers.emplace_back([this, t] { work(t == 0); });
        for (std::thread& w : workers) w.join();
        return !m_failed;
    }

    void collect(std::vector<std::uint32_t>& c1, std::vector<std::uint32_t>& c2,
                 std::vector<std::uint32_t>& c3)
    {
        std::vector<Stretch*> order;
        std::size_t rows = 0;
        for (Stretch& s : m_stretches) {
            order.push_back(&s);
            rows += s.c1.size();
        }
        std::sort(order.begin(), order.end(),
                  [](const Stretch* a, const Stretch* b) { return a->lo < b->lo; });
        c1.reserve(rows);
        c2.reserve(rows);
        c3.reserve(rows);
        for (const Stretch* s : order) {
            c1.insert(c1.end(), s->c1.begin(), s->c1.end());
            c2.insert(c2.end(), s->c2.begin(), s->c2.end());
            c3.insert(c3.end(), s->c3.begin(), s->c3.end());
        }
    }

private:
    void work(bool first)
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open_v2(m_file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_busy_timeout(db, 1000) != SQLITE_OK ||
            sqlite3_prepare_v2(db, RangeSql, -1, &statement, nullptr) != SQLITE_OK) {
            m_failed = true;
        }
        Stretch* stretch = nullptr;
        if (first && !m_failed) {
            std::lock_guard lock(m_mutex);
            stretch = &m_stretches.front();
        }
        // A failure inside the thread (memory running out) fails the load, which the caller
        // then makes another way, rather than leaving the thread and ending the program.
        try {
            while (!m_failed) {
                if (!stretch && !(stretch = steal())) break;
                if (!read(statement, *stretch)) m_failed = true;
                stretch = nullptr;
            }
        } catch (...) {
            m_failed = true;
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Cuts the widest stretch still being read in two and gives the upper part to the caller.
    Stretch* steal()
    {
        std::lock_guard lock(m_mutex);
        Stretch* widest = nullptr;
        for (Stretch& s : m_stretches) {
            if (s.splittable() && (!widest || s.last - s.free() > widest->last - widest->free())) widest = &s;
        }
        if (!widest) return nullptr;
        const Key from = widest->free();
        const Key cut = from + (widest->last - from) / 2 + 1;
        m_stretches.emplace_back(cut, widest->last);
        widest->last = cut - 1;
        return &m_stretches.back();
    }

    bool read(sqlite3_stmt* statement, Stretch& stretch)
    {
        Key lo, last;
        {
            std::lock_guard lock(m_mutex);
            lo = stretch.lo;
            last = stretch.last;
        }
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, firstCode(lo));
        sqlite3_bind_int(statement, 2, secondCode(lo));
        sqlite3_bind_int(statement, 3, firstCode(last));
        sqlite3_bind_int(statement, 4, secondCode(last));
        std::int32_t rows[Batch][3];
        bool more = true;
        int step = SQLITE_ROW;
        while (more) {
            std::size_t n = 0;
            while (n < Batch && (step = sqlite3_step(statement)) == SQLITE_ROW) {
                rows[n][0] = sqlite3_column_int(statement, 0);
                rows[n][1] = sqlite3_column_int(statement, 1);
                rows[n][2] = sqlite3_column_int(statement, 2);
                ++n;
            }
            if (step != SQLITE_ROW && step != SQLITE_DONE) return false;
            more = step == SQLITE_ROW;
            // Hand the rows over, up to where another thread may have cut the stretch since.
            // Only the keys are settled under the lock; the rows themselves belong to this
            // thread's stretch, which no other thread reads before all have finished.
            std::size_t accepted = 0;
            {
                std::lock_guard lock(m_mutex);
                while (accepted < n && keyOf(rows[accepted][0], rows[accepted][1]) <= stretch.last)
                    ++accepted;
                if (accepted > 0) {
                    stretch.taken = true;
                    stretch.at = keyOf(rows[accepted - 1][0], rows[accepted - 1][1]);
                }
                if (accepted < n || !more) {
                    more = false;
                    stretch.finished = true;
                }
            }
            for (std::size_t i = 0; i < accepted; ++i) {
                stretch.c1.push_back(static_cast<std::uint32_t>(rows[i][0]));
                stretch.c2.push_back(static_cast<std::uint32_t>(rows[i][1]));
                stretch.c3.push_back(static_cast<std::uint32_t>(rows[i][2]));
            }
        }
        return true;
    }

    const char* m_file;
    unsigned m_threads;
    std::mutex m_mutex;
    std::deque<Stretch> m_stretches; // stable addresses; guarded by m_mutex
    std::atomic<bool> m_failed = false;
};

} // namespace

bool holdsWritersBack(sqlite3* engine)
{
    if (sqlite3_txn_state(engine, "main") != SQLITE_TXN_READ) return false;
    sqlite3_stmt* statement = nullptr;
    bool rollbackJournal = false;
    if (sqlite3_prepare_v2(engine, "PRAGMA main.journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        rollbackJournal = mode && sqlite3_stricmp(mode, "wal") != 0 && sqlite3_stricmp(mode, "memory") != 0 &&
                          sqlite3_stricmp(mode, "off") != 0;
    }
    sqlite3_finalize(statement);
    return rollbackJournal;
}

bool loadCodesInParallel(sqlite3* engine, unsigned threads, std::vector<std::uint32_t>& c1,
                         std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3)
{
    const char* file = sqlite3_db_filename(engine, "main");
    if (threads < 2 || !file || !*file || !holdsWritersBack(engine)) return false;
    Loader loader(file, threads);
    if (!loader.run()) return false;
    loader.collect(c1, c2, c3);
    return true;
}

} // namespace cb
