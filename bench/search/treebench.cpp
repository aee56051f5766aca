// The opening explorer's tree over two random libraries: the 100,000-game one of the benchmarks
// (made once into the cache folder) and a 1,000,000-game one (by default the cache folder's
// random-1000000.db, which may be a link to a library kept for other programs: it is opened
// for reading only and never changed).
//
// For each library:
//   - reading the games' main lines into memory: the time, the memory they take, per game, and
//     the library's size per game;
//   - the tree at 1,000 positions drawn from games' main lines (a random game, a random ply of
//     its main line): median, 90th percentile and slowest, and the ply of the slowest;
//   - the tree at the start position: median of 20;
//   - a refresh with nothing changed (what every query pays first): median.
// At the end the figures of the two libraries are set side by side, 1,000,000 / 100,000, in the
// same run.
//
//   cb_bench_tree [--random N] [--big FILE] [--cache DIR] [--draws N]
#include "benchlibraries.h"
#include "benchtiming.h"
#include "database.h"
#include "mainlines.h"
#include "movegen.h"
#include "openingtree.h"
#include "randomgames.h"
#include "recordtext.h"
#include "squares.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace cb;

struct Draw {
    Position position;
    int ply = 0;
};

// Positions of the games' main lines: a random game, a random ply from 1 to its main line's
// length, played from its start.
std::vector<Draw> drawPositions(const MainLines& lines, int count)
{
    std::vector<Draw> draws;
    const std::vector<MainLines::Game>& games = lines.games();
    if (games.empty()) return draws;
    bench::Lcg rng{20240};
    while (static_cast<int>(draws.size()) < count) {
        const MainLines::Game& g = games[static_cast<std::size_t>(rng.next(static_cast<int>(games.size())))];
        if (g.id == 0 || g.count == 0 || g.startSide >= 0) continue;
        std::vector<std::uint16_t> trunk;
        for (int i = 0; i < g.count && i < 255; ++i) {
            const std::uint16_t w = lines.words()[g.offset + i];
            if (w >> 10 == 1) trunk.push_back(w);
        }
        const int ply = 1 + rng.next(static_cast<int>(trunk.size()));
        Position p = Position::standardStart();
        bool legal = true;
        for (int i = 0; i < ply && legal; ++i)
            legal = playMove(p, (trunk[static_cast<std::size_t>(i)] & 31) + 1, ((trunk[static_cast<std::size_t>(i)] >> 5) & 31) + 1);
        if (legal) draws.push_back({p, ply});
    }
    return draws;
}

struct Figures {
    std::size_t games = 0;
    double loadSeconds = 0;
    double memoryPerGame = 0;
    double sizePerGame = 0;
    double median = 0, p90 = 0, slowest = 0;
    int slowestPly = 0;
    double start = 0;
    double refresh = 0;
};

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

std::optional<Figures> benchLibrary(const char* name, const QString& path, int drawCount)
{
    std::printf("\n== %s: %s\n", name, qPrintable(path));
    Database db;
    if (!db.open(path, Database::Access::ReadOnly)) {
        std::printf("cannot open: %s\n", qPrintable(db.lastError()));
        return std::nullopt;
    }
    Figures f;
    MainLines& lines = MainLines::of(db);
    QElapsedTimer t;
    t.start();
    if (const auto error = lines.refresh()) {
        std::printf("cannot read the games: %s\n", qPrintable(*error));
        return std::nullopt;
    }
    f.loadSeconds = bench::ms(t) / 1000;
    f.games = lines.liveGames();
    f.memoryPerGame = static_cast<double>(lines.memoryBytes()) / static_cast<double>(f.games);
    f.sizePerGame = static_cast<double>(QFileInfo(path).size()) / static_cast<double>(f.games);
    std::printf("main lines of %zu games read in %.2f s; %.1f MB in memory, %.1f bytes a game; the library "
                "%.0f bytes a game\n",
                f.games, f.loadSeconds, static_cast<double>(lines.memoryBytes()) / 1e6, f.memoryPerGame,
                f.sizePerGame);

    const std::vector<Draw> draws = drawPositions(lines, drawCount);
    OpeningTree tree(db);
    std::vector<double> times;
    long long found = 0;
    for (const Draw& d : draws) {
        QElapsedTimer q;
        q.start();
        const OpeningTreeResult result = tree.at(d.position);
        const double took = bench::ms(q);
        if (result.error) std::printf("tree failed: %s\n", qPrintable(*result.error));
        found += result.games;
        if (times.empty() || took > *std::max_element(times.begin(), times.end())) f.slowestPly = d.ply;
        times.push_back(took);
    }
    f.median = percentile(times, 0.5);
    f.p90 = percentile(times, 0.9);
    f.slowest = *std::max_element(times.begin(), times.end());
    std::printf("tree at %zu positions of the main lines: median %.3f ms, 90%% %.3f ms, slowest %.2f ms (at ply "
                "%d); %.1f games a position on average\n",
                draws.size(), f.median, f.p90, f.slowest, f.slowestPly,
                static_cast<double>(found) / static_cast<double>(draws.size()));
    int startGames = 0;
    const bench::Timing start = bench::timeRuns(20, [&] { startGames = tree.at(Position::standardStart()).games; });
    f.start = start.median;
    std::printf("tree at the start (%d games): median %.2f ms, first %.2f ms\n", startGames, start.median,
                start.first);
    // The heaviest rows of the index: the positions after each first move.
    MoveList first;
    generateMoves(Position::standardStart(), first);
    std::vector<double> firstMoves;
    for (const Move& m : first) {
        Position p = Position::standardStart();
        makeMove(p, m);
        firstMoves.push_back(bench::timeRuns(5, [&] { tree.at(p); }).median);
    }
    std::printf("tree after each first move: median of the seven %.2f ms, slowest %.2f ms\n",
                percentile(firstMoves, 0.5), *std::max_element(firstMoves.begin(), firstMoves.end()));
    f.refresh = bench::timeRuns(200, [&] { lines.refresh(); }).median;
    std::printf("a refresh with nothing changed: median %.4f ms\n", f.refresh);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    int randomGames = 100000;
    QString big;
    int drawCount = 1000;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (option == "--random" && value.toInt() > 0)
            randomGames = value.toInt();
        else if (option == "--big" && !value.isEmpty())
            big = value;
        else if (option == "--cache" && !value.isEmpty())
            cache = value;
        else if (option == "--draws" && value.toInt() > 0)
            drawCount = value.toInt();
        else {
            std::printf("usage: cb_bench_tree [--random N] [--big FILE] [--cache DIR] [--draws N]\n");
            return 2;
        }
    }
    if (big.isEmpty()) big = cache + QStringLiteral("/random-1000000.db");
    const QString small = bench::randomLibrary(cache, randomGames);
    if (small.isEmpty()) return 1;
    const std::optional<Figures> a = benchLibrary("random games", small, drawCount);
    if (!QFileInfo::exists(big)) {
        std::printf("\nno %s: the 1,000,000-game library is left out\n", qPrintable(big));
        return a ? 0 : 1;
    }
    const std::optional<Figures> b = benchLibrary("a million random games", big, drawCount);
    if (!a || !b) return 1;
    std::printf("\n== %zu / %zu games, same run\n", b->games, a->games);
    std::printf("reading the main lines: %.2f x (%.2f s / %.2f s)\n", b->loadSeconds / a->loadSeconds, b->loadSeconds,
                a->loadSeconds);
    std::printf("memory a game: %.2f x (%.1f / %.1f bytes)\n", b->memoryPerGame / a->memoryPerGame, b->memoryPerGame,
                a->memoryPerGame);
    std::printf("tree, median: %.2f x (%.3f / %.3f ms)\n", b->median / a->median, b->median, a->median);
    std::printf("tree, slowest: %.2f x (%.2f / %.2f ms)\n", b->slowest / a->slowest, b->slowest, a->slowest);
    std::printf("tree at the start: %.2f x (%.2f / %.2f ms)\n", b->start / a->start, b->start, a->start);
    return 0;
}
