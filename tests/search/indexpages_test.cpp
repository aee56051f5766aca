// The code columns read from the library file's pages against the same columns read through
// the engine: the same rows in the same order, over page sizes from the smallest to the
// largest, trees of several levels, codes of every stored width, rows whose "Games" bytes run
// over onto overflow pages; nothing read where the file may not hold the connection's state,
// and a damaged page ending the read instead of giving wrong codes.
#include "indexpages.h"

#include "codecolumns.h"
#include "enginehandle.h"
#include "librarytest.h"

#include <gtest/gtest.h>

#include <QFile>

#include <limits>
#include <random>
#include <set>
#include <tuple>

namespace cb::test {
namespace {

struct Loaded {
    std::vector<std::uint32_t> c1, c2, c3;
    bool operator==(const Loaded&) const = default;
};

class IndexPagesTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || onServer()) GTEST_SKIP() << "the pages are those of a library file";
        // The rows are made up, not taken from stored games.
        m_checkAtEnd = false;
    }

    // The rows of every code width and randomRows more; with longLists, every 50th row holds a
    // list of games longer than a page of any size.
    void fill(int randomRows, bool longLists = true)
    {
        std::mt19937 rng(5);
        std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> rows;
        constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
        // Every width a whole number is kept in: none (0 and 1), 1, 2, 3 and 4 bytes.
        const std::int32_t widths[] = {lowest, -8388609, -32769, -129, -1, 0, 1, 2, 127, 128, 32767, 32768, 8388607, 8388608, highest};
        for (std::int32_t a : widths)
            for (std::int32_t b : widths)
                for (std::int32_t c : {lowest, 0, 1, 300, highest}) rows.insert({a, b, c});
        for (int i = 0; i < randomRows; ++i)
            rows.insert({static_cast<std::int32_t>(rng() % 1000), static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng())});
        ASSERT_TRUE(db().begin());
        int n = 0;
        for (const auto& [a, b, c] : rows) {
            const QByteArray games = longLists && ++n % 50 == 0 ? QByteArray(70000, '\x02') : QByteArray::fromHex("01000001");
            ASSERT_TRUE(db().execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))", {a, b, c, games}));
        }
        ASSERT_TRUE(db().commit());
    }

    Loaded throughEngine()
    {
        Loaded values;
        std::optional<QSqlQuery> q = db().select(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" )"
            R"(ORDER BY "Position1to4", "Position5to8", "Position9to12")");
        while (q && q->next()) {
            values.c1.push_back(static_cast<std::uint32_t>(q->value(0).toInt()));
            values.c2.push_back(static_cast<std::uint32_t>(q->value(1).toInt()));
            values.c3.push_back(static_cast<std::uint32_t>(q->value(2).toInt()));
        }
        return values;
    }

    bool fromPages(unsigned threads, Loaded& values)
    {
        EXPECT_TRUE(db().beginSnapshot());
        // The read starts on the schema, which no damage below reaches.
        EXPECT_TRUE(db().scalar(R"(SELECT count(*) FROM sqlite_schema)"));
        const bool done = loadCodesFromPages(sqliteHandle(db().connection()), threads, values.c1, values.c2, values.c3);
        EXPECT_TRUE(db().rollback());
        return done;
    }
};

TEST_F(IndexPagesTest, PagesGiveWhatTheEngineReads)
{
    fill(40000);
    for (int pageSize : {512, 4096, 65536}) {
        SCOPED_TRACE(pageSize);
        ASSERT_TRUE(db().execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize)));
        ASSERT_TRUE(db().execute(QStringLiteral("VACUUM")));
        ASSERT_EQ(db().scalar(QStringLiteral("PRAGMA page_size"))->toInt(), pageSize);
        const Loaded engine = throughEngine();
        ASSERT_GT(engine.c1.size(), 40000u);
        for (unsigned threads : {1u, 3u, 16u}) {
            SCOPED_TRACE(threads);
            Loaded pages;
            ASSERT_TRUE(fromPages(threads, pages));
            EXPECT_TRUE(pages == engine);
        }
    }
}

TEST_F(IndexPagesTest, SmallIndexesOnOnePage)
{
    Loaded pages;
    ASSERT_TRUE(fromPages(4, pages));
    EXPECT_TRUE(pages.c1.empty());
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Positions" VALUES (3, -2, 1, X'01000001'), (-3, 2, 0, X'01000001'))"));
    ASSERT_TRUE(fromPages(4, pages));
    EXPECT_TRUE(pages == throughEngine());
    EXPECT_EQ(pages.c1, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(-3), 3}));
}

TEST_F(IndexPagesTest, NothingReadWhereTheFileMayHoldAnotherState)
{
    fill(100);
    Loaded pages;
    // Outside a read transaction a writer may commit at any moment.
    EXPECT_FALSE(loadCodesFromPages(sqliteHandle(db().connection()), 1, pages.c1, pages.c2, pages.c3));
    // In a write-ahead log the newest pages may not be in the file yet.
    ASSERT_TRUE(db().enterBulkMode());
    EXPECT_FALSE(fromPages(1, pages));
    db().leaveBulkMode();
    EXPECT_TRUE(pages.c1.empty());
}

TEST_F(IndexPagesTest, DamagedPagesEndTheRead)
{
    fill(20000, false);
    const QString path = m_library.path();
    const int pageSize = db().scalar(QStringLiteral("PRAGMA page_size"))->toInt();
    const int pageCount = db().scalar(QStringLiteral("PRAGMA page_count"))->toInt();
    const int root = db().scalar(QStringLiteral(R"(SELECT "rootpage" FROM sqlite_schema WHERE "name" = 'Positions')"))->toInt();
    const Loaded engine = throughEngine();
    db().close();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    // Each damage is made on a fresh copy of the sound file.
    std::mt19937 rng(9);
    struct Damage {
        const char* what;
        qint64 at;
        QByteArray bytes;
    };
    QByteArray noise(pageSize - 8, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // The root is an inner page: its cells' children swapped, and a child that is the root.
    const qint64 rootAt = static_cast<qint64>(root - 1) * pageSize;
    ASSERT_EQ(sound[rootAt], '\x02');
    auto cellAt = [&](int cell) {
        return rootAt + ((static_cast<unsigned char>(sound[rootAt + 12 + 2 * cell]) << 8) |
                         static_cast<unsigned char>(sound[rootAt + 13 + 2 * cell]));
    };
    const QByteArray firstChild = sound.mid(cellAt(0), 4), secondChild = sound.mid(cellAt(1), 4);
    const QByteArray rootNumber = QByteArray::fromHex(QByteArray::number(root, 16).rightJustified(8, '0'));
    const Damage damages[] = {
        {"root of another kind", rootAt, QByteArray(1, '\x0d')},
        {"root's cells overwritten", rootAt + 8, noise},
        {"children out of order", cellAt(0), secondChild},
        {"a child that is the root", cellAt(1), rootNumber},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(sound), sound.size());
        ASSERT_TRUE(file.seek(damage.at));
        ASSERT_EQ(file.write(damage.bytes), damage.bytes.size());
        if (damage.bytes == secondChild) {
            ASSERT_TRUE(file.seek(cellAt(1)));
            ASSERT_EQ(file.write(firstChild), 4);
        }
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(db().open(path));
        Loaded pages;
        EXPECT_FALSE(fromPages(4, pages));
        db().close();
    }
    // Every page of the file in turn filled with noise: the read ends or gives the sound rows
    // (a page outside the tree), and never anything else.
    for (int page = 2; page <= pageCount; ++page) {
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(sound), sound.size());
        ASSERT_TRUE(file.seek(static_cast<qint64>(page - 1) * pageSize));
        ASSERT_EQ(file.write(noise), noise.size());
        ASSERT_TRUE(file.flush());
        if (!db().open(path)) continue;
        Loaded pages;
        if (fromPages(4, pages)) {
            EXPECT_TRUE(pages == engine) << "page " << page;
        }
        db().close();
    }
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(sound), sound.size());
    file.close();
    ASSERT_TRUE(db().open(path));
}

TEST_F(IndexPagesTest, ColumnsComeFromThePagesUnlessOneConnectionIsAskedFor)
{
    fill(3000);
    CodeColumns::setLoadThreads(1);
    CodeColumns engine(db());
    ASSERT_TRUE(db().beginSnapshot());
    ASSERT_FALSE(engine.refresh());
    ASSERT_TRUE(db().rollback());
    CodeColumns::setLoadThreads(0);
    CodeColumns pages(db());
    ASSERT_TRUE(db().beginSnapshot());
    ASSERT_TRUE(db().scalar(R"(SELECT 1 FROM "Positions" LIMIT 1)"));
    ASSERT_FALSE(pages.refresh());
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(engine.pageLoads(), 0);
    EXPECT_EQ(pages.pageLoads(), 1);
    ASSERT_EQ(engine.size(), pages.size());
    for (std::size_t i = 0; i < engine.size(); ++i) ASSERT_EQ(engine.codesAt(i), pages.codesAt(i)) << i;
}

} // namespace
} // namespace cb::test
