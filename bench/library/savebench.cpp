// Saving a run of games into a new library through SaveBatch, as an import does: typical games
// of 60 to 100 plies with a few variations and comments, made by the rules engine from a fixed
// seed. Only the saving is timed (SaveBatch::save, with the flushes it makes, and the finish),
// not the making of the games.
//
// Prints the games per second of each block of 1,000 games, then of each flush interval (the
// games saved since the previous flush, with the flush that ends them), because a flush lands
// in some blocks and not in others once the batch's flushes grow with the index. Then the
// first and the last block and the first and the last complete flush interval compared, the
// overall rate, the library's size per game, the time of an interactive save into the full
// library (the median of 21) and the program's peak memory.
//
//   cb_bench_save [--games N] [--flush auto|N] [--growth G] [--folder DIR]
//     --games N      games saved, default 50000
//     --flush auto   the batch's own flushes (the default): at least SaveBatch::DefaultFlushEvery
//                    games and G times the index's rows in entries
//     --flush N      a flush every N games exactly
//     --growth G     G for --flush auto, default SaveBatch::DefaultIndexGrowth
//     --folder DIR   where the library is made, default a temporary folder
//     --into LIBRARY then the same games into a copy of LIBRARY (made in the folder and removed
//                    after), a library that already holds many games, with the rates compared
//     --seed S       the games' first seed, default 1 (the random libraries of the benchmarks'
//                    cache hold the games from seed 1 on: 2000000 gives games they do not hold)
#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "prompter.h"
#include "randomgames.h"
#include "savebatch.h"
#include "sessionflags.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

constexpr int Block = 1000;
constexpr int InteractiveSaves = 21;

struct SilentPrompter : Prompter {
    Answer show(const Message&) override { return Answer::Ok; }
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A stretch of games saved one after another: its games and the time their saving took.
struct Stretch {
    int first = 0;
    int last = 0;
    double seconds = 0;
    double flushSeconds = 0; // of the flush that ends a flush interval
    std::int64_t indexRows = 0;
    bool byFinish = false; // a flush interval that the finish ended, not a flush that was due

    int games() const { return last - first + 1; }
    double rate() const { return games() / seconds; }
};

void printComparison(const char* what, const Stretch& first, const Stretch& last,
                     const char* lastName = "last")
{
    std::printf("first %s: games %d-%d, %.0f games/s\n", what, first.first, first.last, first.rate());
    std::printf("%s: games %d-%d, %.0f games/s\n", lastName, last.first, last.last, last.rate());
    std::printf("  time per game of the last / the first: %.2f\n", first.rate() / last.rate());
}

// The figures of one run of saves into a library.
struct RunFigures {
    double rate = 0;        // games per second over the whole run
    double interactive = 0; // median milliseconds of an interactive save after it
    bool ok = false;
};

// Saves `games` games (made from seed 1 on) into the library at libraryPath through one
// SaveBatch, printing the blocks, the flush intervals and the comparisons.
RunFigures saveRun(const QString& libraryPath, int games, int flushEvery, double growth,
                   std::uint64_t firstSeed)
{
    RunFigures figures;
    Database db;
    if (!db.open(libraryPath)) return std::printf("%s\n", qPrintable(db.lastError())), figures;
    const std::int64_t gamesBefore = db.scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toLongLong();

    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    doc.setNotSpecifiedPlayer(GameStorage(db).notSpecifiedPlayer().value_or(0));

    if (growth > 0)
        std::printf("Saving %d games into %s (holding %lld games); a flush once %d games or more wait whose "
                    "entries number %.2f x the index's rows or more\n",
                    games, qPrintable(libraryPath), static_cast<long long>(gamesBefore), flushEvery, growth);
    else
        std::printf("Saving %d games into %s (holding %lld games); a flush every %d games\n", games,
                    qPrintable(libraryPath), static_cast<long long>(gamesBefore), flushEvery);
    SaveBatch batch(db, flushEvery, growth);
    if (auto error = batch.begin()) return std::printf("%s\n", qPrintable(*error)), figures;
    std::printf("journal during the run: %s\n",
                qPrintable(db.scalar("PRAGMA journal_mode").value_or(QVariant()).toString()));

    std::vector<Stretch> blocks;
    std::vector<Stretch> intervals;
    Stretch block{1};
    Stretch interval{1};
    std::int64_t entries = 0;
    std::uint64_t seed = firstSeed;
    for (int g = 1; g <= games; ++g) {
        while (!bench::makeRandomGame(doc, flags, seed++)) {
        }
        entries += doc.moveCount();
        doc.setGameNumber(-1);
        const int storedBefore = batch.storedGames();
        const auto start = Clock::now();
        std::optional<SaveFailure> failure = batch.save(doc);
        const bool flushWasDue = batch.storedGames() != storedBefore;
        if (!failure && g == games) {
            if (const std::optional<QString> error = batch.finish())
                failure = SaveFailure{SaveFailure::Kind::Engine, *error};
        }
        const double took = seconds(Clock::now() - start);
        if (failure) return std::printf("game %d: %s\n", g, qPrintable(failure->message)), figures;
        block.seconds += took;
        interval.seconds += took;
        if (batch.storedGames() != storedBefore) {
            interval.last = g;
            interval.flushSeconds = took;
            interval.indexRows = db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toLongLong();
            interval.byFinish = !flushWasDue;
            intervals.push_back(interval);
            interval = Stretch{g + 1};
        }
        if (g % Block == 0 || g == games) {
            block.last = g;
            blocks.push_back(block);
            std::printf("games %6d-%6d  %8.0f games/s\n", block.first, block.last, block.rate());
            std::fflush(stdout);
            block = Stretch{g + 1};
        }
    }

    std::printf(
        "\nflush intervals: the games saved since the previous flush, with the flush that ends them\n");
    for (const Stretch& s : intervals)
        std::printf("games %6d-%6d  %6d games  %8.0f games/s   flush %7.1f ms   index rows after it %8lld\n",
                    s.first, s.last, s.games(), s.rate(), 1000 * s.flushSeconds,
                    static_cast<long long>(s.indexRows));

    double total = 0;
    for (const Stretch& s : blocks) total += s.seconds;
    const double positions = db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toDouble();
    const double bytes = static_cast<double>(QFileInfo(libraryPath).size());
    std::printf("\n%d games, %lld entries (%.1f a game), %.0f index rows, library %.1f MB (%.2f kB a game)\n",
                games, static_cast<long long>(entries), static_cast<double>(entries) / games, positions,
                bytes / 1e6, bytes / 1e3 / static_cast<double>(games + gamesBefore));
    figures.rate = games / total;
    std::printf("overall                                           %8.0f games/s\n", figures.rate);
    if (blocks.size() >= 2) printComparison("block", blocks.front(), blocks.back(), "last block");
    // The finish commits whatever the last flush left, a stretch of any length; the complete
    // intervals are those that ended with a flush that was due.
    const bool finishedAStretch = intervals.back().byFinish;
    const std::size_t complete = intervals.size() - (finishedAStretch ? 1 : 0);
    if (complete >= 2)
        printComparison("flush interval", intervals.front(), intervals[complete - 1],
                        "last complete flush interval");
    if (finishedAStretch && intervals.size() >= 2)
        printComparison("flush interval", intervals.front(), intervals.back(),
                        "the stretch the finish commits");

    // Interactive saves into the full library: each its own transaction and a direct index
    // write, in the library's rollback journal.
    GameStorage storage(db);
    std::vector<double> interactive;
    for (int i = 0; i < InteractiveSaves; ++i) {
        while (!bench::makeRandomGame(doc, flags, seed++)) {
        }
        doc.setGameNumber(-1);
        const auto start = Clock::now();
        if (auto failure = storage.save(doc, prompter, flags))
            return std::printf("%s\n", qPrintable(failure->message)), figures;
        interactive.push_back(1000 * seconds(Clock::now() - start));
    }
    std::sort(interactive.begin(), interactive.end());
    figures.interactive = interactive[interactive.size() / 2];
    std::printf("%d interactive saves into the full library: median %.1f ms, slowest %.1f ms\n",
                InteractiveSaves, figures.interactive, interactive.back());
    figures.ok = true;
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    int games = 50000;
    int flushEvery = SaveBatch::DefaultFlushEvery;
    double growth = SaveBatch::DefaultIndexGrowth;
    QString folder = temporary.path();
    QString into;
    std::uint64_t firstSeed = 1;
    bool fixed = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--games") {
            games = std::max(1, std::atoi(value));
        } else if (option == "--flush") {
            fixed = std::strcmp(value, "auto") != 0;
            if (fixed) flushEvery = std::max(1, std::atoi(value));
        } else if (option == "--growth") {
            growth = std::max(0.0, std::atof(value));
        } else if (option == "--folder") {
            folder = QString::fromLocal8Bit(value);
        } else if (option == "--into" && *value) {
            into = QString::fromLocal8Bit(value);
        } else if (option == "--seed" && std::atoll(value) > 0) {
            firstSeed = static_cast<std::uint64_t>(std::atoll(value));
        } else {
            std::printf("usage: cb_bench_save [--games N] [--flush auto|N] [--growth G] [--folder DIR] "
                        "[--into LIBRARY] [--seed S]\n");
            return 2;
        }
    }
    if (fixed) growth = 0;
    const QString templatePath = folder + QStringLiteral("/bench-template.db");
    const QString libraryPath = folder + QStringLiteral("/bench-library.db");
    QFile::remove(templatePath);
    QFile::remove(libraryPath);
    if (auto problem = createTemplate(templatePath)) return std::printf("%s\n", qPrintable(*problem)), 1;
    if (auto problem = createLibrary(templatePath, libraryPath))
        return std::printf("%s\n", qPrintable(*problem)), 1;
    const RunFigures empty = saveRun(libraryPath, games, flushEvery, growth, firstSeed);
    QFile::remove(libraryPath);
    QFile::remove(templatePath);
    if (!empty.ok) return 1;

    RunFigures large;
    if (!into.isEmpty()) {
        // The same games into a copy of a library that already holds many, which the run may
        // change; the copy goes when the run is over.
        const QString copyPath = folder + QStringLiteral("/bench-large-library.db");
        QFile::remove(copyPath);
        std::error_code error;
        std::printf("\ncopying %s\n", qPrintable(into));
        if (!std::filesystem::copy_file(into.toStdString(), copyPath.toStdString(), error))
            return std::printf("cannot copy %s: %s\n", qPrintable(into), error.message().c_str()), 1;
        std::printf("\n");
        large = saveRun(copyPath, games, flushEvery, growth, firstSeed);
        QFile::remove(copyPath);
        if (!large.ok) return 1;
        std::printf(
            "\nsaving %d games: %.0f games/s into the empty library, %.0f games/s into the copy of %s "
            "(%.2f x the empty library's rate; at least 0.5 wanted); interactive save %.1f ms / %.1f ms\n",
            games, empty.rate, large.rate, qPrintable(into), large.rate / empty.rate, large.interactive,
            empty.interactive);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the program: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
