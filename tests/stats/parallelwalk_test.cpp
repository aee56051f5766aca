// The statistics walks read by helper threads give exactly what one statement gives: the same
// counts, lists and texts at the end, and, for the walks over the games, the same partial
// result after every slice. Libraries of stored games with variations, comments, set-up
// positions, games deleted and games saved again under new numbers, players without first
// names, results without a meaning and rows whose references are missing.
#include "gamelengthstatistics.h"
#include "gamesquery.h"
#include "gamestorage.h"
#include "openingstatistics.h"
#include "placementstatistics.h"
#include "playerstatistics.h"
#include "readerthreads.h"
#include "resultstatistics.h"
#include "savebatch.h"
#include "walkreader.h"

#include "librarytest.h"
#include "statstestsupport.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace cb::test {
namespace {

using namespace std::chrono_literals;

// What a walk shows, as one text, for comparing two walks at any point.
using Snapshot = std::function<std::string()>;

std::string join(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

class ParallelWalkTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        if (onServer())
            GTEST_SKIP() << "helper threads read library files; a server library is walked by one statement";
        // The fixtures put some rows straight into "Games", without their index entries.
        m_checkAtEnd = false;
    }

    void TearDown() override
    {
        StatisticsWalk::setParallel(StatisticsWalk::Parallel::Auto);
        ReaderThreads::setThreads(0);
        WalkReader::setPartSizes(0, 0);
        LibraryTest::TearDown();
    }

    // `games` stored games of several players, events and results, some from a set-up
    // position; with `churn`, every seventh is deleted and every eleventh saved again under a new
    // number; then a few rows whose references are Null or name nothing.
    void fill(int games, bool churn)
    {
        std::vector<int> players;
        for (int p = 0; p < 9; ++p)
            players.push_back(static_cast<int>(
                addPlayer(db(), QStringLiteral("Player%1").arg(p % 6),
                          p % 3 == 0 ? QVariant() : QVariant(QStringLiteral("F%1").arg(p)))));
        addResult(db(), QStringLiteral("Odd"), 0);
        const char* const results[] = {"1-0", "1/2-1/2", "0-1", "Odd", "", "1-0", "0-1"};
        GameStorage storage(db());
        GamesQuery query(db());
        Documents docs(false);
        std::vector<qint64> ids;
        SaveBatch batch(db(), 64);
        ASSERT_FALSE(batch.begin());
        for (int g = 0; g < games; ++g) {
            GameDocument& doc = docs.make();
            doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
            if (g % 13 == 5)
                addKingWalk(doc, 6 + g % 9);
            else
                addRandomGame(doc, 700 + static_cast<std::uint64_t>(g), 8 + g % 40, g % 4);
            GameInformation info = doc.information();
            info.black = players[static_cast<std::size_t>(g % 9)];
            info.white = players[static_cast<std::size_t>((g * 5 + 2) % 9)];
            info.result = results[g % 7];
            info.event = "Event " + std::to_string(g % 4);
            info.date = g % 5 == 0 ? 0 : (1950 + g % 60) * 65536 + (g % 13) * 256 + g % 29;
            doc.setInformation(info);
            ASSERT_FALSE(batch.save(doc));
            ids.push_back(doc.gameNumber());
        }
        ASSERT_FALSE(batch.finish());
        if (churn) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (i % 7 == 3) {
                    ASSERT_TRUE(query.deleteGame(ids[i]));
                } else if (i % 11 == 4) {
                    GameDocument& doc = docs.make();
                    ASSERT_FALSE(storage.load(doc, ids[i]));
                    doc.setModified(true);
                    ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
                }
            }
        }
        addGame(db(), {}, {}, {}, recordOf("11-15 23-19 8-11"));
        addGame(db(), 4242, players[1], 99, recordOf("9-14 22-18"), 130745100, 777);
        addGame(db(), players[2], {}, Draw, QByteArray());
    }

    // Runs walk to its end twice, through one statement and through the helpers, with a clock
    // that ends every slice after 64 rows; the snapshots after every slice must agree (for the
    // walks over the games; the placement walk's slices are blocks of positions, so only its end
    // is compared).
    void expectSameWalks(StatisticsWalk& walk, const Snapshot& snapshot, bool everySlice = true)
    {
        const auto run = [&](StatisticsWalk::Parallel parallel) {
            StatisticsWalk::setParallel(parallel);
            auto now = std::make_shared<StatisticsWalk::TimePoint>();
            walk.setClock([now] { return *now += 200ms; });
            std::vector<std::string> slices;
            EXPECT_TRUE(walk.start(db())) << walk.error().value_or(QString()).toStdString();
            EXPECT_EQ(walk.readsInParallel(), parallel == StatisticsWalk::Parallel::Always);
            bool atEnd = false;
            while (!atEnd) {
                atEnd = walk.runSlice();
                if (everySlice || atEnd)
                    slices.push_back(std::to_string(walk.processed()) + "\n" + snapshot());
            }
            EXPECT_FALSE(walk.failed()) << walk.error().value_or(QString()).toStdString();
            return slices;
        };
        const std::vector<std::string> single = run(StatisticsWalk::Parallel::Never);
        for (const auto& [threads, partKeys, sumRows] :
             {std::tuple{3u, 7, 5}, std::tuple{1u, 1, 1}, std::tuple{8u, 4096, 16384}}) {
            ReaderThreads::setThreads(threads);
            WalkReader::setPartSizes(partKeys, sumRows);
            EXPECT_EQ(run(StatisticsWalk::Parallel::Always), single)
                << threads << " threads, parts of " << partKeys << " keys, blocks of " << sumRows
                << " positions";
        }
        EXPECT_GT(single.size(), everySlice ? 2u : 0u);
    }

    void expectEveryWalkTheSame()
    {
        ResultStatistics results;
        expectSameWalks(results, [&] {
            const ResultTexts t = results.texts();
            return (t.draws + t.whiteWins + t.blackWins + t.others + t.decisive).toStdString();
        });

        PlayerStatistics players;
        expectSameWalks(players, [&] {
            std::ostringstream out;
            for (const PlayerRecord& p : players.players())
                out << p.playerId << ':' << p.played << ',' << p.won << ',' << p.drawn << ',' << p.lost
                    << ' ';
            return out.str() + join(players.lines(PlayerOrder::Name).value_or(QStringList())) +
                   join(players.lines(PlayerOrder::WinPercentage).value_or(QStringList()));
        });

        for (int moves : {1, 3, 9}) {
            OpeningStatistics openings(moves);
            expectSameWalks(openings, [&] {
                std::ostringstream out;
                for (const OpeningRecord& o : openings.openings()) {
                    for (std::uint16_t m : o.moves) out << m << '.';
                    out << o.played << ',' << o.blackWins << ',' << o.draws << ',' << o.whiteWins << ' ';
                }
                return out.str() + join(openings.lines(OpeningOrder::Opening)) +
                       join(openings.lines(OpeningOrder::Strength));
            });
        }

        GameLengthStatistics lengths;
        expectSameWalks(lengths, [&] {
            const GameLengthTexts t = lengths.texts();
            std::ostringstream out;
            out << lengths.measured() << ' ' << lengths.totalLength() << ' ' << lengths.shortest() << ' '
                << lengths.longest();
            for (std::int64_t n : lengths.histogram()) out << ',' << n;
            return out.str() +
                   (t.shortest + t.shortestGames + t.longest + t.longestGames + t.average).toStdString();
        });

        PlacementStatistics placement;
        expectSameWalks(
            placement,
            [&] {
                std::ostringstream out;
                for (int g = 0; g < PlacementStatistics::GroupCount; ++g)
                    for (std::int64_t n : placement.group(static_cast<PlacementGroup>(g))) out << n << ',';
                return out.str();
            },
            false);
    }
};

TEST_F(ParallelWalkTest, StoredGamesGiveTheSameFigures)
{
    fill(260, false);
    expectEveryWalkTheSame();
}

TEST_F(ParallelWalkTest, DeletedAndResavedGamesGiveTheSameFigures)
{
    fill(300, true);
    expectEveryWalkTheSame();
}

TEST_F(ParallelWalkTest, AFewGamesGiveTheSameFigures)
{
    fill(2, true);
    ResultStatistics results;
    expectSameWalks(
        results, [&] { return results.texts().draws.toStdString(); }, false);
    PlacementStatistics placement;
    expectSameWalks(
        placement, [&] { return std::to_string(placement.group(PlacementGroup::Empty)[3]); }, false);
}

// Game numbers billions apart (or near the ends of the numbers) are no reason for parts by the
// billion, nearly all of them empty: the walk reads such a table through its own statement, and
// every game counts once, as it does there.
TEST_F(ParallelWalkTest, GamesNumberedFarApartAreEachCountedOnce)
{
    fill(40, false);
    const qint64 first = addGame(db(), {}, {}, BlackWin, recordOf("11-15 23-19 8-11"));
    for (const qint64 id : {qint64{1} << 40, std::numeric_limits<qint64>::max() - 1, qint64{-7}})
        ASSERT_TRUE(
            db().execute(R"(INSERT INTO "Games" ("GameID", "Result", "Initial Position/Moves") )"
                         R"(SELECT ?, "Result", "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)",
                         {id, first}));
    const std::optional<QVariant> games = db().scalar(R"(SELECT count(*) FROM "Games")");
    ASSERT_TRUE(games);

    ReaderThreads::setThreads(3);
    std::string single;
    for (const StatisticsWalk::Parallel parallel :
         {StatisticsWalk::Parallel::Never, StatisticsWalk::Parallel::Always}) {
        StatisticsWalk::setParallel(parallel);
        ResultStatistics results;
        ASSERT_TRUE(results.start(db()));
        ASSERT_TRUE(results.runToEnd()) << results.error().value_or(QString()).toStdString();
        EXPECT_EQ(results.processed(), games->toLongLong());
        const ResultTexts t = results.texts();
        const std::string figures = (t.draws + t.whiteWins + t.blackWins + t.others).toStdString();
        if (parallel == StatisticsWalk::Parallel::Never)
            single = figures;
        else
            EXPECT_EQ(figures, single);
    }
}

// A walk started again, or dropped half-way, stops its helpers; the next walk counts afresh.
TEST_F(ParallelWalkTest, WalksStartedAgainOrDroppedCountAfresh)
{
    fill(120, false);
    StatisticsWalk::setParallel(StatisticsWalk::Parallel::Always);
    ReaderThreads::setThreads(4);
    WalkReader::setPartSizes(3, 7);
    ResultStatistics once;
    ASSERT_TRUE(once.start(db()));
    ASSERT_TRUE(once.runToEnd());
    const std::string whole = (once.texts().draws + once.texts().blackWins).toStdString();
    for (int i = 0; i < 3; ++i) {
        ResultStatistics walk;
        auto now = std::make_shared<StatisticsWalk::TimePoint>();
        walk.setClock([now] { return *now += 200ms; });
        ASSERT_TRUE(walk.start(db()));
        EXPECT_FALSE(walk.runSlice());
        ASSERT_TRUE(walk.start(db()));
        walk.setClock([] { return StatisticsWalk::TimePoint{}; });
        ASSERT_TRUE(walk.runToEnd());
        EXPECT_EQ((walk.texts().draws + walk.texts().blackWins).toStdString(), whole);
        PlacementStatistics dropped;
        ASSERT_TRUE(dropped.start(db()));
    }
}

} // namespace
} // namespace cb::test
