// The four searches over two libraries: 100,000 random legal games (the save benchmark's
// typical games, several million distinct positions) and the 22,621-game archive of the shared
// game files. Both libraries are made once and kept as files in the build folder, so later runs
// start at once; --rebuild makes them again.
//
// For each library, over 1,000 positions drawn from its games (a random game, a random entry):
//   - the position search: median and slowest;
//   - the run-up search: median and slowest;
//   - the mask and similarity scans in positions per second: cold (the first scan after the
//     library is opened, which reads the code columns) and warm (later scans), the median of
//     several boards.
//
//   cb_bench_search [--games N] [--cache DIR] [--pdn FILE] [--rebuild] [--draws N] [--threads N]
//     --threads N    threads that read the code columns (default: as many as the machine has,
//                    up to CodeColumns::MaxLoadThreads; 1 reads on the library's connection)
#include "codecolumns.h"
#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "libraryimportsink.h"
#include "pdnimportprogress.h"
#include "positionsearch.h"
#include "randomgames.h"
#include "savebatch.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

struct QuietProgress : PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override {}
};

// Makes a library beside path and renames it to path once it is complete, so that a run broken
// off never leaves a half-made library to be taken for a finished one.
bool makeLibrary(const QString& path, const std::function<bool(Database&)>& fill)
{
    const QString partial = path + QStringLiteral(".partial");
    const QString templatePath = path + QStringLiteral(".template");
    QFile::remove(partial);
    QFile::remove(templatePath);
    if (auto problem = createTemplate(templatePath)) return std::printf("%s\n", qPrintable(*problem)), false;
    if (auto problem = createLibrary(templatePath, partial)) return std::printf("%s\n", qPrintable(*problem)), false;
    QFile::remove(templatePath);
    {
        Database db;
        if (!db.open(partial)) return std::printf("%s\n", qPrintable(db.lastError())), false;
        if (!fill(db)) return false;
    }
    QFile::remove(path);
    return QFile::rename(partial, path);
}

bool randomGames(Database& db, int games)
{
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    doc.setNotSpecifiedPlayer(GameStorage(db).notSpecifiedPlayer().value_or(0));
    SaveBatch batch(db);
    if (auto error = batch.begin()) return std::printf("%s\n", qPrintable(*error)), false;
    std::uint64_t seed = 1;
    const auto start = Clock::now();
    for (int g = 1; g <= games; ++g) {
        while (!bench::makeRandomGame(doc, flags, seed++)) {
        }
        doc.setGameNumber(-1);
        if (auto failure = batch.save(doc)) return std::printf("%s\n", qPrintable(failure->message)), false;
        if (g % 10000 == 0) {
            std::printf("  %d games saved (%.0f s)\n", g, seconds(Clock::now() - start));
            std::fflush(stdout);
        }
    }
    if (auto error = batch.finish()) return std::printf("%s\n", qPrintable(*error)), false;
    return true;
}

bool archiveGames(Database& db, const QString& pdn)
{
    SilentPrompter prompter;
    SessionFlags flags;
    QuietProgress progress;
    const PdnImportSummary summary =
        importPdnFile(db, prompter, flags, progress, pdn.toStdString(), PdnImportMode::KeepGoing);
    std::printf("  %s\n", summary.message.c_str());
    return !summary.unreadable;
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

void benchLibrary(const char* name, const QString& path, int drawCount)
{
    std::printf("\n== %s: %s\n", name, qPrintable(path));
    std::vector<Draw> draws;
    std::size_t rows = 0;
    {
        Database db;
        if (!db.open(path)) {
            std::printf("cannot open: %s\n", qPrintable(db.lastError()));
            return;
        }
        const qint64 games = db.scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toLongLong();
        rows = db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toULongLong();
        std::printf("%lld games, %zu distinct positions, library %.0f MB\n", static_cast<long long>(games), rows,
                    static_cast<double>(QFileInfo(path).size()) / 1e6);
        draws = drawPositions(db, drawCount);
        if (draws.empty()) return;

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
        std::printf("position search, %zu positions: median %.4f ms, slowest %.3f ms (%.1f hits each)   "
                    "target median < 0.1 ms: %.1fx under it\n",
                    draws.size(), e.median, e.slowest, static_cast<double>(exactHits) / draws.size(), 0.1 / e.median);
        std::printf("run-up search,   %zu positions: median %.4f ms, slowest %.3f ms (%.1f hits each)   "
                    "target median < 20 ms: %.1fx under it\n",
                    draws.size(), r.median, r.slowest, static_cast<double>(runUpHits) / draws.size(), 20 / r.median);
    }

    // Each scan kind cold on a connection of its own, the first scan after opening, then warm.
    for (const bool mask : {true, false}) {
        Database db;
        if (!db.open(path)) return;
        PositionSearch search(db);
        std::size_t hits = 0;
        const double cold = scanRate(search, draws[0], mask, rows, hits);
        const bool threaded = CodeColumns::of(db).parallelLoads() > 0;
        std::vector<double> warm;
        for (std::size_t i = 1; i < std::min<std::size_t>(draws.size(), 21); ++i)
            warm.push_back(scanRate(search, draws[i], mask, rows, hits));
        std::sort(warm.begin(), warm.end());
        const double warmMedian = warm[warm.size() / 2];
        std::printf("%s scan: cold %.1f million positions/s (target 20: %.2fx; columns read %s), warm median "
                    "%.0f million positions/s (target 500: %.2fx), warm / cold %.0fx, %.1f games found each\n",
                    mask ? "mask      " : "similarity", cold / 1e6, cold / 20e6,
                    threaded ? "by threads" : "on one connection", warmMedian / 1e6, warmMedian / 500e6,
                    warmMedian / cold, static_cast<double>(hits) / (warm.size() + 1));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int games = 100000;
    int drawCount = 1000;
    bool rebuild = false;
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    QString pdn = QStringLiteral(CB_SHARED_DATA_DIR) + QStringLiteral("/pdn/oca_2.0.pdn");
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--games" && i + 1 < argc) {
            games = std::max(1, std::atoi(value));
            ++i;
        } else if (option == "--draws" && i + 1 < argc) {
            drawCount = std::max(1, std::atoi(value));
            ++i;
        } else if (option == "--cache" && i + 1 < argc) {
            cache = QString::fromLocal8Bit(value);
            ++i;
        } else if (option == "--pdn" && i + 1 < argc) {
            pdn = QString::fromLocal8Bit(value);
            ++i;
        } else if (option == "--threads" && i + 1 < argc) {
            CodeColumns::setLoadThreads(static_cast<unsigned>(std::max(1, std::atoi(value))));
            ++i;
        } else if (option == "--rebuild") {
            rebuild = true;
        } else {
            std::printf("usage: cb_bench_search [--games N] [--cache DIR] [--pdn FILE] [--rebuild] [--draws N] [--threads N]\n");
            return 2;
        }
    }
    QDir().mkpath(cache);
    const QString random = QDir(cache).filePath(QStringLiteral("search-random-%1.db").arg(games));
    if (rebuild || !QFileInfo::exists(random)) {
        std::printf("making %s (%d random games; kept for later runs)\n", qPrintable(random), games);
        std::fflush(stdout);
        if (!makeLibrary(random, [games](Database& db) { return randomGames(db, games); })) return 1;
    }
    benchLibrary("random games", random, drawCount);

    if (QFileInfo::exists(pdn)) {
        const QString archive = QDir(cache).filePath(QStringLiteral("search-archive.db"));
        if (rebuild || !QFileInfo::exists(archive)) {
            std::printf("\nmaking %s from %s (kept for later runs)\n", qPrintable(archive), qPrintable(pdn));
            std::fflush(stdout);
            if (!makeLibrary(archive, [&pdn](Database& db) { return archiveGames(db, pdn); })) return 1;
        }
        benchLibrary("game archive", archive, drawCount);
    } else {
        std::printf("\nno archive at %s: skipped\n", qPrintable(pdn));
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory of the program: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
