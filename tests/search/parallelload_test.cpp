// The code columns read by several threads against the same columns read on the library's own
// connection: the same rows in the same order, over a key space with dense clusters, rows that
// share their first two codes, and the extreme codes; and no parallel read where the engine
// cannot give one consistent state.
#include "parallelload.h"

#include "codecolumns.h"
#include "enginehandle.h"
#include "librarytest.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <tuple>

namespace cb::test {
namespace {

class ParallelLoadTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || onServer()) GTEST_SKIP() << "the parallel read is that of a library file";
        std::mt19937 rng(11);
        std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> rows;
        constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
        for (std::int32_t a : {lowest, -1, 0, highest})
            for (std::int32_t b : {lowest, 0, highest})
                for (std::int32_t c : {lowest, 5, highest}) rows.insert({a, b, c});
        // Most rows in one narrow cluster, many of them sharing their first two codes.
        for (int i = 0; i < 30000; ++i) rows.insert({7, static_cast<std::int32_t>(rng() % 50), static_cast<std::int32_t>(rng())});
        for (int i = 0; i < 20000; ++i)
            rows.insert({static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng())});
        ASSERT_TRUE(db().begin());
        for (const auto& [a, b, c] : rows)
            ASSERT_TRUE(db().execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, X'01000001'))", {a, b, c}));
        ASSERT_TRUE(db().commit());
    }

    // The columns as one connection reads them.
    std::vector<std::uint32_t> plain(int column)
    {
        std::vector<std::uint32_t> values;
        std::optional<QSqlQuery> q = db().select(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" )"
            R"(ORDER BY "Position1to4", "Position5to8", "Position9to12")");
        while (q && q->next()) values.push_back(static_cast<std::uint32_t>(q->value(column).toInt()));
        return values;
    }

    bool loadInReadTransaction(unsigned threads, std::vector<std::uint32_t>& c1, std::vector<std::uint32_t>& c2,
                               std::vector<std::uint32_t>& c3)
    {
        EXPECT_TRUE(db().beginSnapshot());
        EXPECT_TRUE(db().scalar(R"(SELECT 1 FROM "Positions" LIMIT 1)"));
        const bool done = loadCodesInParallel(sqliteHandle(db().connection()), threads, c1, c2, c3);
        EXPECT_TRUE(db().rollback());
        return done;
    }
};

TEST_F(ParallelLoadTest, ThreadsReadWhatOneConnectionReads)
{
    const std::vector<std::uint32_t> p1 = plain(0), p2 = plain(1), p3 = plain(2);
    ASSERT_GT(p1.size(), 45000u);
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<std::uint32_t> c1, c2, c3;
        ASSERT_TRUE(loadInReadTransaction(threads, c1, c2, c3));
        EXPECT_EQ(c1, p1);
        EXPECT_EQ(c2, p2);
        EXPECT_EQ(c3, p3);
    }
}

TEST_F(ParallelLoadTest, NoParallelReadWithoutOneConsistentState)
{
    std::vector<std::uint32_t> c1, c2, c3;
    // Outside a read transaction nothing holds writers back.
    EXPECT_FALSE(loadCodesInParallel(sqliteHandle(db().connection()), 4, c1, c2, c3));
    // In a write-ahead log readers do not hold writers back either.
    ASSERT_TRUE(db().enterBulkMode());
    EXPECT_FALSE(loadInReadTransaction(4, c1, c2, c3));
    db().leaveBulkMode();
    // One thread is the library's own connection's work.
    EXPECT_FALSE(loadInReadTransaction(1, c1, c2, c3));
    EXPECT_TRUE(c1.empty() && c2.empty() && c3.empty());
}

TEST_F(ParallelLoadTest, ColumnsLoadTheSameWithAndWithoutThreads)
{
    CodeColumns::setLoadThreads(1);
    CodeColumns single(db());
    ASSERT_TRUE(db().beginSnapshot());
    ASSERT_FALSE(single.refresh());
    ASSERT_TRUE(db().rollback());
    CodeColumns::setLoadThreads(4);
    CodeColumns threaded(db());
    ASSERT_TRUE(db().beginSnapshot());
    ASSERT_TRUE(db().scalar(R"(SELECT 1 FROM "Positions" LIMIT 1)"));
    ASSERT_FALSE(threaded.refresh());
    ASSERT_TRUE(db().rollback());
    CodeColumns::setLoadThreads(0);
    EXPECT_EQ(single.parallelLoads() + single.pageLoads(), 0);
    EXPECT_EQ(threaded.parallelLoads() + threaded.pageLoads(), 1);
    ASSERT_EQ(single.size(), threaded.size());
    for (std::size_t i = 0; i < single.size(); ++i) ASSERT_EQ(single.codesAt(i), threaded.codesAt(i)) << i;
}

} // namespace
} // namespace cb::test
