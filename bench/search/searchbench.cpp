// The four searches over two libraries: 100,000 random legal games (the save benchmark's
// typical games, several million distinct positions) and the 22,621-game archive of the shared
// game files. Both are the benchmarks' shared libraries (benchlibraries.h), made once into the
// cache folder and kept for later runs.
//
// For each library, over 1,000 positions drawn from its games (a random game, a random entry):
//   - the position search: median and slowest;
//   - the run-up search: median and slowest;
//   - the run-up walk alone over every record of the library, for 100 of the run-ups: time per
//     record, beside the walk as first written (the trunk, then only deeper lines after each
//     move that does not match), in the same run;
//   - the mask and similarity scans in positions per second: cold (the first scan after the
//     library is opened, which reads the code columns) and warm (later scans), the median of
//     several boards; and the cold mask scan once more with the columns read through the
//     engine on one connection, for the gain of reading them from the file's pages.
//
// At the end the figures of the two libraries are set side by side: time per position of the
// scans and time of the keyed searches, random library / archive, in the same run.
//
//   cb_bench_search [--archive FILE] [--random N] [--cache DIR] [--draws N] [--threads N]
//     --threads N    threads that read the code columns (default: as many as the machine has,
//                    up to CodeColumns::MaxLoadThreads; 1 reads on the library's connection)
#include "benchlibraries.h"
#include "codecolumns.h"
#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "positionsearch.h"
#include "randomgames.h"
#include "recordtext.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Draw {
    Codes codes;
    PositionCodes board;
    std::vector<RunUpMove> runUp;
};

// Positions drawn from the library's games: a random stored game, a random entry of it.
std::vector<Draw> drawPositions(Database& db, int count)
{
    std::vector<qint64> ids;
    std::optional<QSqlQuery> q = db.select(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")");
    while (q && q->next()) ids.push_back(q->value(0).toLongLong());
    std::vector<Draw> draws;
    if (ids.empty()) return draws;
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    GameStorage storage(db);
    bench::Lcg rng{12345};
    while (static_cast<int>(draws.size()) < count) {
        const qint64 id = ids[static_cast<std::size_t>(rng.next(static_cast<int>(ids.size())))];
        if (storage.load(doc, id) || doc.moveCount() == 0) continue;
        doc.positionAtEntry(1 + rng.next(std::min(doc.moveCount(), 255)));
        draws.push_back({doc.codes().position, doc.codes(), runUpOf(doc)});
    }
    return draws;
}

struct Spread {
    double median = 0;
    double slowest = 0;
};

Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Positions per second of one scan.
double scanRate(PositionSearch& search, const Draw& draw, bool mask, std::size_t rows, std::size_t& hits)
{
    const auto start = Clock::now();
    const SearchOutcome outcome = mask ? search.findMask(draw.board) : search.findSimilar(draw.codes, 2);
    const double took = seconds(Clock::now() - start);
    if (outcome.error) std::printf("scan failed: %s\n", qPrintable(*outcome.error));
    hits += outcome.hits.size();
    return static_cast<double>(rows) / took;
}

// The run-up walk as first written, for the comparison in one run: it follows the trunk and,
// after each move that does not match, only deeper lines; the run-up's length when matched.
int firstRunUpWalk(std::string_view record, const std::vector<RunUpMove>& runUp)
{
    if (runUp.empty()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(record.data());
    std::size_t at = 0;
    if (record.size() > 1 && b[0] <= 1) at = RecordHeaderSize;
    std::size_t k = 0;
    int level = 1;
    while (at < record.size()) {
        unsigned word = b[at];
        if (at + 1 < record.size()) word |= static_cast<unsigned>(b[at + 1]) << 8;
        at += 2;
        const int from = libraryFromStandard(static_cast<int>(word & 31) + 1);
        const int to = libraryFromStandard(static_cast<int>((word >> 5) & 31) + 1);
        if (static_cast<int>(word >> 10) < level) return 0;
        if (from == runUp[k].from && to == runUp[k].to) {
            if (++k == runUp.size()) return static_cast<int>(k);
        } else {
            ++level;
        }
    }
    return 0;
}

// The run-up walk alone, without the engine: every record of the library against each of the
// first `count` run-ups drawn, by the walk of the search and by the first walk. Prints the time
// per record of each, their ratio and how many records each found.
void benchWalk(Database& db, const std::vector<Draw>& draws, std::size_t count)
{
    std::vector<QByteArray> records;
    std::optional<QSqlQuery> q = db.select(R"(SELECT "Initial Position/Moves" FROM "Games" ORDER BY "GameID")");
    while (q && q->next()) records.push_back(q->value(0).toByteArray());
    count = std::min(count, draws.size());
    if (records.empty() || count == 0) return;
    const auto view = [](const QByteArray& r) { return std::string_view(r.constData(), static_cast<std::size_t>(r.size())); };
    double took[2] = {};
    std::size_t found[2] = {};
    // Each walk twice, alternately, so neither gains from running last; the faster of its runs.
    for (int round = 0; round < 2; ++round) {
        for (int which = 0; which < 2; ++which) {
            std::size_t hits = 0;
            const auto start = Clock::now();
            for (std::size_t d = 0; d < count; ++d) {
                if (which == 0) {
                    const RunUpWalk walk(draws[d].runUp);
                    for (const QByteArray& r : records) hits += walk.entryIn(view(r)) != 0;
                } else {
                    for (const QByteArray& r : records) hits += firstRunUpWalk(view(r), draws[d].runUp) != 0;
                }
            }
            const double t = seconds(Clock::now() - start);
            if (round == 0 || t < took[which]) took[which] = t;
            found[which] = hits;
        }
    }
    const double walks = static_cast<double>(records.size() * count);
    std::printf("run-up walk alone, %zu records x %zu run-ups: %.1f ns per record (%zu found); the first walk "
                "%.1f ns (%zu found); this walk / the first: %.2fx\n",
                records.size(), count, 1e9 * took[0] / walks, found[0], 1e9 * took[1] / walks, found[1],
                took[0] / took[1]);
}

// The --threads option, 0 when not given.
unsigned threadsOption = 0;

// The medians of one library, for the comparison of the two.
struct Figures {
    double exactMs = 0;
    double runUpMs = 0;
    double rate[2][2] = {}; // [mask][warm] positions per second
};

Figures benchLibrary(const char* name, const QString& path, int drawCount)
{
    Figures figures;
    std::printf("\n== %s: %s\n", name, qPrintable(path));
    std::vector<Draw> draws;
    std::size_t rows = 0;
    {
        Database db;
        if (!db.open(path)) {
            std::printf("cannot open: %s\n", qPrintable(db.lastError()));
            return figures;
        }
        const qint64 games = db.scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toLongLong();
        rows = db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toULongLong();
        std::printf("%lld games, %zu distinct positions, library %.0f MB\n", static_cast<long long>(games), rows,
                    static_cast<double>(QFileInfo(path).size()) / 1e6);
        draws = drawPositions(db, drawCount);
        if (draws.empty()) return figures;

        PositionSearch search(db);
        std::vector<double> exact, runUp;
        std::size_t exactHits = 0, runUpHits = 0;
        for (const Draw& d : draws) {
            auto start = Clock::now();
            exactHits += search.findPosition(d.codes).hits.size();
            exact.push_back(1000 * seconds(Clock::now() - start));
            start = Clock::now();
            runUpHits += search.findRunUp(d.codes, d.runUp).hits.size();
            runUp.push_back(1000 * seconds(Clock::now() - start));
        }
        const Spread e = spread(exact), r = spread(runUp);
        figures.exactMs = e.median;
        figures.runUpMs = r.median;
        std::printf("position search, %zu positions: median %.4f ms, slowest %.3f ms (%.1f hits each)   "
                    "target median < 0.1 ms: %.1fx under it\n",
                    draws.size(), e.median, e.slowest, static_cast<double>(exactHits) / draws.size(), 0.1 / e.median);
        std::printf("run-up search,   %zu positions: median %.4f ms, slowest %.3f ms (%.1f hits each)   "
                    "target median < 20 ms: %.1fx under it\n",
                    draws.size(), r.median, r.slowest, static_cast<double>(runUpHits) / draws.size(), 20 / r.median);
        benchWalk(db, draws, 100);
    }

    // Each scan kind cold on a connection of its own, the first scan after opening, then warm.
    for (const bool mask : {true, false}) {
        Database db;
        if (!db.open(path)) return figures;
        PositionSearch search(db);
        std::size_t hits = 0;
        const double cold = scanRate(search, draws[0], mask, rows, hits);
        const CodeColumns& columns = CodeColumns::of(db);
        const char* read = columns.pageLoads() > 0       ? "from the file's pages"
                           : columns.parallelLoads() > 0 ? "by threads"
                                                         : "on one connection";
        std::vector<double> warm;
        for (std::size_t i = 1; i < std::min<std::size_t>(draws.size(), 21); ++i)
            warm.push_back(scanRate(search, draws[i], mask, rows, hits));
        std::sort(warm.begin(), warm.end());
        const double warmMedian = warm[warm.size() / 2];
        figures.rate[mask][0] = cold;
        figures.rate[mask][1] = warmMedian;
        std::printf("%s scan: cold %.1f million positions/s (target 20: %.2fx; columns read %s), warm median "
                    "%.0f million positions/s (target 500: %.2fx), warm / cold %.0fx, %.1f games found each\n",
                    mask ? "mask      " : "similarity", cold / 1e6, cold / 20e6,
                    read, warmMedian / 1e6, warmMedian / 500e6,
                    warmMedian / cold, static_cast<double>(hits) / (warm.size() + 1));
    }

    // The same cold scan with the columns read through the engine on one connection, for the
    // gain of reading them from the pages in the same run.
    {
        CodeColumns::setLoadThreads(1);
        Database db;
        if (db.open(path)) {
            PositionSearch search(db);
            std::size_t hits = 0;
            const double engine = scanRate(search, draws[0], true, rows, hits);
            std::printf("mask       scan, cold with the columns read through the engine on one connection: "
                        "%.1f million positions/s; the cold scan above / this: %.1fx\n",
                        engine / 1e6, figures.rate[1][0] / engine);
        }
        CodeColumns::setLoadThreads(threadsOption);
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int drawCount = 1000;
    // This benchmark's own options; the rest choose the libraries.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if ((option == "--draws" || option == "--threads") && i + 1 < argc) {
            const int value = std::max(1, std::atoi(argv[++i]));
            if (option == "--draws")
                drawCount = value;
            else
                CodeColumns::setLoadThreads(threadsOption = static_cast<unsigned>(value));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int status = 0;
    const std::optional<bench::BenchLibraries> libraries =
        bench::benchLibraries(static_cast<int>(rest.size()), rest.data(), "cb_bench_search [--draws N] [--threads N]",
                              QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn"),
                              QStringLiteral(CB_BENCH_CACHE_DIR), status);
    if (!libraries) return status;

    const Figures r = benchLibrary("random games", libraries->random, drawCount);
    const Figures a = benchLibrary("game archive", libraries->archive, drawCount);

    const auto ratio = [](double x, double y) { return y > 0 ? x / y : 0.0; };
    std::printf("\nrandom library / archive, same run: position search median %.2fx, run-up search median "
                "%.2fx; time per position of the scans: mask cold %.2fx, warm %.2fx; similarity cold %.2fx, "
                "warm %.2fx (1 = the scan grows linearly with the index)\n",
                ratio(r.exactMs, a.exactMs), ratio(r.runUpMs, a.runUpMs), ratio(a.rate[1][0], r.rate[1][0]),
                ratio(a.rate[1][1], r.rate[1][1]), ratio(a.rate[0][0], r.rate[0][0]),
                ratio(a.rate[0][1], r.rate[0][1]));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory of the program: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
