// Libraries out to PDN as crownbook-cli export-pdn writes them (exportLibraryPdn, the standard
// export form) into a file: the master archive oca_2.0.pdn of the shared data imported with the
// program's own PDN import (22,621 games) and 100,000 random typical games saved through
// SaveBatch, both made once and kept in the cache folder (build/bench-cache by default).
//
// For each library: the whole library in number order, and every game listed one by one in the
// reverse order (as "Export Listed Games..." of a games list sorted the other way writes them);
// the median of three runs, games per second and megabytes per second; then the ratios of the
// same run: listed over whole, and the random library's time per game over the archive's (near
// 1 when the export grows linearly with the library). Target: the archive in under 2 s.
//
//   cb_bench_pdnexport [--archive FILE] [--random N] [--cache DIR]
//     --archive FILE  the PDN file of the first library, default ../shared/data/pdn/oca_2.0.pdn
//     --random N      games of the random library, default 100000
//     --cache DIR     where the libraries are kept, default build/bench-cache
#include "benchlibraries.h"
#include "database.h"
#include "pdnlibraryexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace cb;

namespace {

constexpr int Runs = 3;

struct Run {
    double ms = 0;
    int games = 0;
    std::int64_t bytes = 0;
    double gamesPerSecond() const { return ms <= 0 ? 0 : games * 1000.0 / ms; }
    double msPerGame() const { return games == 0 ? 0 : ms / games; }
    double megabytesPerSecond() const { return ms <= 0 ? 0 : static_cast<double>(bytes) / 1e3 / ms; }
};

// One export into a file of the temporary folder, timed from the first statement to the file
// closed.
Run exportOnce(Database& db, const std::vector<std::int64_t>* games, const QString& path)
{
    Run run;
    QElapsedTimer t;
    t.start();
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file) {
        std::fprintf(stderr, "cb_bench_pdnexport: %s cannot be written\n", qPrintable(path));
        return run;
    }
    PdnExportTarget target;
    target.write = [&](std::string_view text) {
        run.bytes += static_cast<std::int64_t>(text.size());
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    };
    target.report = [](const std::string& text) {
        std::fprintf(stderr, "cb_bench_pdnexport: %s\n", text.c_str());
    };
    const PdnExportSummary summary = exportLibraryPdn(db, games, target);
    std::fclose(file);
    run.ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    run.games = summary.written;
    if (summary.error) std::fprintf(stderr, "cb_bench_pdnexport: %s\n", qPrintable(*summary.error));
    return run;
}

Run median(const std::function<Run()>& once)
{
    std::vector<Run> runs;
    for (int i = 0; i < Runs; ++i) runs.push_back(once());
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

struct Figures {
    Run whole;
    Run listed;
};

void print(const char* what, const Run& run)
{
    std::printf("  %-28s %7d games %9.1f ms %9.0f games/s %6.1f MB/s\n", what, run.games, run.ms,
                run.gamesPerSecond(), run.megabytesPerSecond());
}

std::optional<Figures> benchLibrary(const char* name, const QString& path, const QString& folder)
{
    Database db;
    if (!db.open(path)) {
        std::fprintf(stderr, "cb_bench_pdnexport: %s: %s\n", qPrintable(path), qPrintable(db.lastError()));
        return std::nullopt;
    }
    std::vector<std::int64_t> listed;
    if (std::optional<QSqlQuery> q =
            db.select(QStringLiteral(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID" DESC)")))
        while (q->next()) listed.push_back(q->value(0).toLongLong());
    const QString out = folder + QStringLiteral("/export.pdn");

    std::printf("%s (%zu games):\n", name, listed.size());
    Figures f;
    f.whole = median([&] { return exportOnce(db, nullptr, out); });
    print("whole library", f.whole);
    f.listed = median([&] { return exportOnce(db, &listed, out); });
    print("every game listed, reversed", f.listed);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int status = 0;
    const std::optional<bench::BenchLibraries> libraries = bench::benchLibraries(
        argc, argv, "cb_bench_pdnexport", QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn"),
        QStringLiteral(CB_BENCH_CACHE_DIR), status);
    if (!libraries) return status;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cb_bench_pdnexport: no temporary folder\n");
        return 1;
    }

    std::printf("target: the archive's 22,621 games in under 2 s\n");
    const std::optional<Figures> a = benchLibrary("archive", libraries->archive, folder.path());
    const std::optional<Figures> r = benchLibrary("random library", libraries->random, folder.path());
    if (!a || !r) return 1;
    std::printf("\nsame-run ratios:\n");
    std::printf("  archive, listed / whole (time per game)          %.2f\n",
                a->listed.msPerGame() / a->whole.msPerGame());
    std::printf("  random library, listed / whole (time per game)   %.2f\n",
                r->listed.msPerGame() / r->whole.msPerGame());
    std::printf("  whole, random library / archive (time per game)  %.2f\n",
                r->whole.msPerGame() / a->whole.msPerGame());
    std::printf(
        "  whole, random library / archive (time per byte)  %.2f (1 = linear; its games are longer)\n",
        a->whole.megabytesPerSecond() / r->whole.megabytesPerSecond());
    std::printf("archive whole: %s the target\n", a->whole.ms < 2000 ? "within" : "OUTSIDE");
    return 0;
}
