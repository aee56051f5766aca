#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

struct sqlite3;

namespace cb {

// Threads that read the library file a connection reads, each on a read-only connection of its
// own, inside a read transaction begun while that connection holds every writer back (it is
// inside a read transaction in the rollback journal, holdsWritersBack() of parallelload.h): each
// thread sees the library exactly as the caller's connection does, for as long as it runs.
//
// A walk over a large table shares the engine's work per row among the threads this way; what
// each thread reads (a stretch of keys, the parts of a queue) is the caller's to settle.
class ReaderThreads {
public:
    // The connection and the thread's number (0 .. threads - 1).
    using Work = std::function<void(sqlite3* reader, unsigned thread)>;

    static constexpr unsigned MaxThreads = 8;
    // The threads a read uses: as many as the machine has, at most MaxThreads, unless
    // setThreads() said otherwise.
    static unsigned threads();
    // 0 puts back the machine's count; the tests read small libraries on a few threads.
    static void setThreads(unsigned threads);

    ReaderThreads() = default;
    // Waits for the threads.
    ~ReaderThreads();
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;

    // Starts `threads` threads (at least one) over the library file of engine, each running work
    // once its read transaction holds the library's state; returns when all of them hold it, so
    // that engine may let writers in from then on. False, with no thread left running, when
    // engine does not hold writers back (or reads no file) or a connection cannot be made.
    bool start(sqlite3* engine, unsigned threads, Work work);
    // Waits until every thread has finished its work.
    void join();
    bool running() const { return !m_threads.empty(); }
    // Whether the work of a thread ended with an exception (memory running out): the thread let
    // it go, and the read is to be made another way.
    bool failed() const { return m_failed; }

private:
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_failed = false;
};

// Runs task(reader, i) for every i below count on `threads` reader threads (ReaderThreads), the
// tasks taken in the order of i, and returns once all have run. False, with no task run, when
// the threads cannot start, and false when a task ended with an exception (its thread then took
// no more tasks).
bool runOnReaderThreads(sqlite3* engine, unsigned threads, std::size_t count,
                        const std::function<void(sqlite3* reader, std::size_t task)>& task);

} // namespace cb
