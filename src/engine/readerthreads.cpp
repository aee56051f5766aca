#include "readerthreads.h"

#include "parallelload.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace cb {
namespace {

unsigned s_threads = 0;

// A writer that waits for the caller's read to end keeps new readers out meanwhile; such a
// wait ends the start instead, and the caller reads on its own connection.
constexpr int BusyTimeoutMs = 1000;

} // namespace

unsigned ReaderThreads::threads()
{
    if (s_threads > 0) return s_threads;
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
}

void ReaderThreads::setThreads(unsigned threads)
{
    s_threads = threads;
}

ReaderThreads::~ReaderThreads()
{
    join();
}

void ReaderThreads::join()
{
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

bool ReaderThreads::start(sqlite3* engine, unsigned threads, Work work)
{
    join();
    m_failed = false;
    const char* file = engine ? sqlite3_db_filename(engine, "main") : nullptr;
    if (!file || !*file || !holdsWritersBack(engine)) return false;
    threads = std::max(threads, 1u);

    struct Start {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned ready = 0;
        bool failed = false;
        bool decided = false;
    };
    auto start = std::make_shared<Start>();
    const std::string path = file;
    for (unsigned t = 0; t < threads; ++t) {
        m_threads.emplace_back([start, path, work, t, &workFailed = m_failed] {
            sqlite3* reader = nullptr;
            // The shared lock of the transaction's first read is held until it ends: the
            // snapshot is taken while the caller's connection keeps every writer out.
            const bool ok = sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                            nullptr) == SQLITE_OK &&
                            sqlite3_busy_timeout(reader, BusyTimeoutMs) == SQLITE_OK &&
                            sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                            sqlite3_exec(reader, "SELECT count(*) FROM main.sqlite_schema", nullptr, nullptr,
                                         nullptr) == SQLITE_OK &&
                            sqlite3_txn_state(reader, "main") == SQLITE_TXN_READ;
            bool go = false;
            {
                std::unique_lock lock(start->mutex);
                ++start->ready;
                start->failed = start->failed || !ok;
                start->changed.notify_all();
                start->changed.wait(lock, [&] { return start->decided; });
                go = !start->failed;
            }
            // A failure inside the thread (memory running out) is the read's, which the caller
            // then makes another way, rather than leaving the thread and ending the program.
            if (go) {
                try {
                    work(reader, t);
                } catch (...) {
                    workFailed = true;
                }
            }
            sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(reader);
        });
    }
    bool failed;
    {
        std::unique_lock lock(start->mutex);
        start->changed.wait(lock, [&] { return start->ready == threads; });
        start->decided = true;
        failed = start->failed;
        start->changed.notify_all();
    }
    if (failed) join();
    return !failed;
}

bool runOnReaderThreads(sqlite3* engine, unsigned threads, std::size_t count,
                        const std::function<void(sqlite3* reader, std::size_t task)>& task)
{
    std::atomic<std::size_t> next = 0;
    ReaderThreads readers;
    const unsigned used = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(threads, 1u)));
    if (!readers.start(engine, used, [&](sqlite3* reader, unsigned) {
            for (std::size_t i; (i = next++) < count;) task(reader, i);
        }))
        return false;
    readers.join();
    return !readers.failed();
}

} // namespace cb
