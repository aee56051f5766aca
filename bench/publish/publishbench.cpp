// Games out to paper and to the web over the master archive oca_2.0.pdn of the shared data,
// imported once into the cache folder (build/bench-cache): the first N games (default 2,000) and
// then a tenth of them, as crownbook-cli export-pdf and export-html write them (writeGamesPdf,
// writeGamesWebPage), beside the PDN export of the same games (exportLibraryPdn, listed), the
// median of three runs each: games per second, the file's size, and the growth of the resident
// memory over the run (the pages and the page are written as they fill, so it should not grow
// with the games). Then the ratios of the same run: each per game over the PDN export's, and the
// N games' time per game over the tenth's (near 1 when the work is linear in the games).
//
//   cb_bench_publish [--games N] [--archive FILE] [--cache DIR]
#include "benchlibraries.h"
#include "benchtiming.h"
#include "database.h"
#include "pdnlibraryexport.h"
#include "publishfiles.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace cb;

namespace {

constexpr int Runs = 3;

// The resident memory now, in megabytes (the second field of /proc/self/statm, in pages).
double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * 4096.0 / 1e6;
}

struct Figures {
    double ms = 0;
    double megabytes = 0;
    double memoryGrowthMb = 0;
    int games = 0;
    double msPerGame() const { return games == 0 ? 0 : ms / games; }
};

Figures measure(const char* what, int games, const std::function<bool()>& once, const QString& file)
{
    Figures f;
    f.games = games;
    double growth = 0;
    const bench::Timing timing = bench::timeRuns(Runs, [&] {
        const double before = residentMb();
        if (!once()) std::fprintf(stderr, "cb_bench_publish: %s failed\n", what);
        growth = std::max(growth, residentMb() - before);
    });
    f.ms = timing.median;
    f.megabytes = static_cast<double>(QFileInfo(file).size()) / 1e6;
    f.memoryGrowthMb = growth;
    std::printf("  %-26s %6d games %9.1f ms %8.0f games/s %8.1f MB file %6.1f MB memory growth\n", what,
                games, f.ms, games * 1000.0 / f.ms, f.megabytes, f.memoryGrowthMb);
    return f;
}

struct Round {
    Figures pdn, pdf, html;
};

Round round(Database& db, const std::vector<std::int64_t>& numbers, const QString& folder)
{
    std::vector<ListedGame> listed;
    for (std::int64_t n : numbers) listed.push_back({n, -1});
    const int games = static_cast<int>(numbers.size());
    const QString pdn = folder + QStringLiteral("/games.pdn");
    const QString pdf = folder + QStringLiteral("/games.pdf");
    const QString html = folder + QStringLiteral("/games.html");
    std::printf("%d games:\n", games);
    Round r;
    r.pdn = measure(
        "PDN (export-pdn)", games,
        [&] {
            std::FILE* file = std::fopen(pdn.toLocal8Bit().constData(), "wb");
            if (!file) return false;
            PdnExportTarget target;
            target.write = [file](std::string_view t) {
                return std::fwrite(t.data(), 1, t.size(), file) == t.size();
            };
            target.report = [](const std::string&) {};
            const PdnExportSummary summary = exportLibraryPdn(db, &numbers, target);
            std::fclose(file);
            return !summary.error;
        },
        pdn);
    r.pdf = measure(
        "PDF (export-pdf)", games,
        [&] { return !writeGamesPdf(db, listed, pdf, QStringLiteral("bench")).error; }, pdf);
    r.html = measure(
        "web page (export-html)", games,
        [&] { return !writeGamesWebPage(db, listed, html, QStringLiteral("bench")).error; }, html);
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int games = 2000;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc)
            games = std::max(10, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    // The random library of the shared options is not needed: the smallest one is made.
    rest.push_back(const_cast<char*>("--random"));
    rest.push_back(const_cast<char*>("10"));
    int status = 0;
    int count = static_cast<int>(rest.size());
    const std::optional<bench::BenchLibraries> libraries = bench::benchLibraries(
        count, rest.data(), "cb_bench_publish", QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn"),
        QStringLiteral(CB_BENCH_CACHE_DIR), status);
    if (!libraries) return status;
    Database db;
    if (!db.open(libraries->archive)) {
        std::fprintf(stderr, "cb_bench_publish: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    std::vector<std::int64_t> all;
    if (std::optional<QString> error = libraryGameNumbers(db, all)) {
        std::fprintf(stderr, "cb_bench_publish: %s\n", qPrintable(*error));
        return 1;
    }
    if (static_cast<int>(all.size()) < games) games = static_cast<int>(all.size());
    QTemporaryDir folder;
    const std::vector<std::int64_t> many(all.begin(), all.begin() + games);
    const std::vector<std::int64_t> few(all.begin(), all.begin() + games / 10);
    const Round small = round(db, few, folder.path());
    const Round large = round(db, many, folder.path());

    std::printf("\nsame-run ratios (time per game):\n");
    std::printf("  PDF / PDN                          %6.1f\n",
                large.pdf.msPerGame() / large.pdn.msPerGame());
    std::printf("  web page / PDN                     %6.1f\n",
                large.html.msPerGame() / large.pdn.msPerGame());
    std::printf("  PDF, %d games / %d games       %6.2f (1 = linear)\n", games, games / 10,
                large.pdf.msPerGame() / small.pdf.msPerGame());
    std::printf("  web page, %d games / %d games  %6.2f (1 = linear)\n", games, games / 10,
                large.html.msPerGame() / small.html.msPerGame());
    std::printf("  PDF memory growth, %d / %d games %6.2f\n", games, games / 10,
                large.pdf.memoryGrowthMb / std::max(0.1, small.pdf.memoryGrowthMb));
    return 0;
}
