// Reader threads over a library file: they see the snapshot of the caller's read transaction,
// not a commit made after they began; they do not start where the caller's connection holds no
// writer back; and a thread whose work throws fails the read instead of the program.
#include "readerthreads.h"

#include "database.h"
#include "enginehandle.h"
#include "librarytest.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <new>
#include <thread>

namespace cb::test {
namespace {

class ReaderThreadsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        if (onServer()) GTEST_SKIP() << "reader threads read library files";
        ASSERT_TRUE(db().execute(R"(INSERT INTO "Events" ("Event Description") VALUES ('One'))"));
    }

    // The events each reader sees, added up over the tasks.
    static std::int64_t events(sqlite3* reader)
    {
        sqlite3_stmt* statement = nullptr;
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(reader, R"(SELECT count(*) FROM "Events")", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            n = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return n;
    }
};

// The threads read what the caller's transaction reads, and hold every writer back from when
// they begin until they end, after the caller's transaction has ended too.
TEST_F(ReaderThreadsTest, TheThreadsSeeTheCallersSnapshotAndHoldWritersBack)
{
    sqlite3* engine = sqliteHandle(db().connection());
    ASSERT_TRUE(engine);
    const std::int64_t seen = db().scalar(R"(SELECT count(*) FROM "Events")").value_or(0).toLongLong();
    std::atomic<int> same = 0;
    std::atomic<bool> go = false;
    ReaderThreads readers;
    // The threads go on whatever fails below, so that they end.
    struct Release {
        std::atomic<bool>& go;
        ~Release() { go = true; }
    } release{go};
    {
        Transaction snapshot(db(), Transaction::Kind::Snapshot);
        ASSERT_TRUE(db().scalar(R"(SELECT count(*) FROM "Games")"));
        ASSERT_TRUE(readers.start(engine, 3, [&](sqlite3* reader, unsigned) {
            while (!go) std::this_thread::yield();
            if (events(reader) == seen) ++same;
        }));
    }
    // Another program's write waits for the threads (here for a tenth of a second, in vain).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_library.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(other, 100);
    const char* const add = R"(INSERT INTO "Events" ("Event Description") VALUES ('Two'))";
    const int refused = sqlite3_exec(other, add, nullptr, nullptr, nullptr);
    go = true;
    readers.join();
    EXPECT_EQ(refused, SQLITE_BUSY);
    EXPECT_EQ(same, 3);
    EXPECT_FALSE(readers.failed());
    EXPECT_EQ(sqlite3_exec(other, add, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

TEST_F(ReaderThreadsTest, NoThreadsWithoutTheCallersReadTransaction)
{
    sqlite3* engine = sqliteHandle(db().connection());
    ReaderThreads readers;
    EXPECT_FALSE(readers.start(engine, 2, [](sqlite3*, unsigned) { ADD_FAILURE() << "no work without a snapshot"; }));
    EXPECT_FALSE(readers.running());
    EXPECT_FALSE(runOnReaderThreads(engine, 2, 4, [](sqlite3*, std::size_t) { ADD_FAILURE(); }));
}

TEST_F(ReaderThreadsTest, AThrowingTaskFailsTheReadAndTheOthersStillRun)
{
    sqlite3* engine = sqliteHandle(db().connection());
    Transaction snapshot(db(), Transaction::Kind::Snapshot);
    ASSERT_TRUE(db().scalar(R"(SELECT count(*) FROM "Games")"));
    std::atomic<int> ran = 0;
    EXPECT_FALSE(runOnReaderThreads(engine, 2, 20, [&](sqlite3*, std::size_t task) {
        if (task == 3) throw std::bad_alloc();
        ++ran;
    }));
    EXPECT_GE(ran, 10); // the other thread took the rest
    EXPECT_TRUE(runOnReaderThreads(engine, 2, 20, [&](sqlite3*, std::size_t) { ++ran; }));
}

} // namespace
} // namespace cb::test
