// The five statistics walks over two large libraries, run to their ends without any window as
// a statistics window runs them (slices of 0.3 s until the end of the table): the master
// archive oca_2.0.pdn of the shared data imported with the program's own PDN import (22,621
// games, about 655,000 distinct positions) and 100,000 random typical games saved through
// SaveBatch. Both libraries are made once and kept in the cache folder (build/bench-cache by
// default), so later runs only measure.
//
// For each walk: the median of three runs, the rows it walked and the time per row; then the
// random library's time per row over the archive's (near 1 when the walk grows linearly with
// the library). The display step the windows run every two seconds (the sorted lines, the
// texts) is timed on its own. Last, for scale, players and openings over a copy of the random
// library whose games name 20,000 players, with 9-move openings.
//
//   cb_bench_stats [--threads N] [--one-statement] [--no-scale] [--archive FILE] [--random N] [--cache DIR]
//     --threads N      helper threads of the walks read in parallel (the machine's, at most 8)
//     --one-statement  every walk through one statement, as on a server
//     --no-scale       without the walks over the copy with 20,000 players
//     --archive FILE  the PDN file of the first library, default ../shared/data/pdn/oca_2.0.pdn
//     --random N      games of the random library, default 100000
//     --cache DIR     where the libraries are kept, default build/bench-cache
#include "benchlibraries.h"
#include "benchtiming.h"
#include "database.h"
#include "gamelengthstatistics.h"
#include "librarycounts.h"
#include "openingnamestatistics.h"
#include "openingstatistics.h"
#include "placementstatistics.h"
#include "playerstatistics.h"
#include "readerthreads.h"
#include "resultstatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace cb;

namespace {

constexpr int Runs = 3;
constexpr int ScalePlayers = 20000;

// The median time of Runs runs of work, in milliseconds.
double median(const std::function<void()>& work)
{
    return bench::timeRuns(Runs, work).median;
}

struct Figure {
    double walkMs = 0;
    double displayMs = 0;
    std::int64_t rows = 0;
    double usPerRow() const { return rows == 0 ? 0 : walkMs * 1000 / static_cast<double>(rows); }
};

// Times one walk to its end and, on its result, the display step.
Figure timeWalk(Database& db, StatisticsWalk& walk, const std::function<void()>& display)
{
    Figure f;
    f.walkMs = median([&] {
        if (!walk.start(db) || !walk.runToEnd())
            std::fprintf(stderr, "cb_bench_stats: %s\n", qPrintable(walk.error().value_or(QString())));
    });
    f.rows = walk.processed();
    f.displayMs = median(display);
    return f;
}

using Figures = std::map<std::string, Figure>;

Figures benchLibrary(const char* name, const QString& path)
{
    Figures figures;
    Database db;
    if (!db.open(path)) {
        std::fprintf(stderr, "cb_bench_stats: %s\n", qPrintable(db.lastError()));
        return figures;
    }
    std::printf("\n%s (%s): %s\n", name, qPrintable(path), qPrintable(libraryCounts(db).value_or(LibraryCounts{}).text()));

    GameLengthStatistics games;
    figures["games"] = timeWalk(db, games, [&] { (void)games.texts(); (void)games.histogram(); });
    OpeningStatistics openings;
    figures["openings"] = timeWalk(db, openings, [&] { (void)openings.lines(OpeningOrder::Strength); });
    const std::size_t openingCount = openings.openings().size();
    OpeningNameStatistics named;
    figures["openings by name"] = timeWalk(db, named, [&] { (void)named.lines(OpeningOrder::Strength); });
    ResultStatistics results;
    figures["results"] = timeWalk(db, results, [&] { (void)results.texts(); });
    PlayerStatistics players;
    figures["players"] = timeWalk(db, players, [&] { (void)players.lines(PlayerOrder::WinPercentage); });
    const std::size_t playerCount = players.players().size();
    PlacementStatistics placement;
    figures["placement"] = timeWalk(db, placement, [&] {
        for (int g = 0; g < PlacementStatistics::GroupCount; ++g) (void)placement.group(static_cast<PlacementGroup>(g));
    });

    std::printf("  %-16s %10s %10s %10s %12s\n", "walk", "rows", "ms", "us/row", "display ms");
    for (const auto& [walk, f] : figures)
        std::printf("  %-16s %10lld %10.1f %10.3f %12.2f\n", walk.c_str(), static_cast<long long>(f.rows),
                    f.walkMs, f.usPerRow(), f.displayMs);
    std::printf("  (%zu openings of 3 moves, %zu players)\n", openingCount, playerCount);
    return figures;
}

// Players and 9-move openings over a copy of the library whose games name `players` players.
void benchScale(const QString& randomPath)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scale.db"));
    if (!QFile::copy(randomPath, path)) return (void)std::fprintf(stderr, "cb_bench_stats: cannot copy\n");
    Database db;
    if (!db.open(path)) return (void)std::fprintf(stderr, "cb_bench_stats: %s\n", qPrintable(db.lastError()));
    db.begin();
    std::optional<QSqlQuery> add = db.prepare(QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql"));
    for (int p = 0; p < ScalePlayers; ++p)
        db.run(*add, {QStringLiteral("Player%1").arg(p, 5, 10, QLatin1Char('0')), QStringLiteral("A.")});
    // The fixed rows hold the not-specified player 1, so the new players are 2 to 20,001.
    db.execute(QStringLiteral(R"sql(UPDATE "Games" SET "Player1" = 2 + ("GameID" * 7) % ?, "Player2" = 2 + ("GameID" * 13 + 1) % ?)sql"),
               {ScalePlayers, ScalePlayers});
    db.commit();

    std::printf("\nscale: the random library with %d players named in its games, 9-move openings\n", ScalePlayers);
    PlayerStatistics players;
    const Figure p = timeWalk(db, players, [&] { (void)players.lines(PlayerOrder::WinPercentage); });
    OpeningStatistics openings(9);
    const Figure o = timeWalk(db, openings, [&] { (void)openings.lines(OpeningOrder::Opening); });
    std::printf("  players:  %zu players, walk %.1f ms (%.3f us/game), display %.1f ms\n", players.players().size(),
                p.walkMs, p.usPerRow(), p.displayMs);
    std::printf("  openings: %zu openings, walk %.1f ms (%.3f us/game), display %.1f ms\n", openings.openings().size(),
                o.walkMs, o.usPerRow(), o.displayMs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Our own options; the rest name the libraries.
    std::vector<char*> rest{argv[0]};
    bool scale = true;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--threads" && i + 1 < argc) {
            ReaderThreads::setThreads(static_cast<unsigned>(std::max(1, std::atoi(argv[++i]))));
        } else if (option == "--one-statement") {
            StatisticsWalk::setParallel(StatisticsWalk::Parallel::Never);
        } else if (option == "--no-scale") {
            scale = false;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int status = 0;
    const std::optional<bench::BenchLibraries> libraries = bench::benchLibraries(
        static_cast<int>(rest.size()), rest.data(),
        "cb_bench_stats [--threads N] [--one-statement] [--no-scale]",
        QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn"), QStringLiteral(CB_BENCH_CACHE_DIR), status);
    if (!libraries) return status;
    const QString& archiveLibrary = libraries->archive;
    const QString& randomLibrary = libraries->random;

    std::printf("target: under 1 s of work for each walk over the archive, growing linearly with the library\n");
    const Figures a = benchLibrary("archive", archiveLibrary);
    const Figures r = benchLibrary("random library", randomLibrary);
    std::printf("\ntime per row, random library / archive (1 = linear):\n");
    for (const auto& [walk, f] : a) {
        const auto other = r.find(walk);
        if (other != r.end() && f.usPerRow() > 0)
            std::printf("  %-16s %.2f\n", walk.c_str(), other->second.usPerRow() / f.usPerRow());
    }
    if (scale) benchScale(randomLibrary);
    return 0;
}
