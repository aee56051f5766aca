// The PDN import into a new library, as File > Import > PGN and crownbook-cli import-pdn run it:
// a LibraryImportSink (hidden GameDocument, ImportInformation, SaveBatch with its position index)
// under the import run. Reads the master archive oca_2.0.pdn of the shared data by default and
// prints the games per second for each block of 2,000 games and overall, the first and last
// block compared (the time per game must stay flat as the library grows), and the library's
// size per game. For scale it first times the same file read and replayed under the rules with
// no library (the reader's and the rules engine's share of the import).
//
//   cb_bench_pdnimport [FILE [FOLDER]] [--flush N] [--journal MODE]
//     FILE          the PDN file, default ../shared/data/pdn/oca_2.0.pdn
//     FOLDER        where the library is made, default a temporary folder
//     --flush N     games per batch transaction (default SaveBatch::DefaultFlushEvery)
//     --journal M   run PRAGMA journal_mode = M (and synchronous = NORMAL) on the library
//     --cache-mb N  run PRAGMA cache_size for N MB of page cache on the library
//                   (both experiments, to see what the engine's settings cost; the program
//                   runs the library as Database opens it)
#include "database.h"
#include "libraryfile.h"
#include "libraryimportsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "pdnreplaysink.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

constexpr int Block = 2000;

// Notes the time at which every block of games begins (the status "Importing PGN game file #N"
// of its first game) and prints the errors.
class BlockClock : public PdnImportProgress {
public:
    void setStatus(const std::string& text) override
    {
        static const std::string importing = "Importing PGN game file #";
        if (text.compare(0, importing.size(), importing) != 0) return;
        const int game = std::atoi(text.c_str() + importing.size());
        if ((game - 1) % Block == 0) starts.push_back(Clock::now());
    }
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }

    std::vector<Clock::time_point> starts;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::string readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::int64_t fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> positional;
    int flushEvery = SaveBatch::DefaultFlushEvery;
    QString journal;
    int cacheMb = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--flush" && i + 1 < argc)
            flushEvery = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cache-mb" && i + 1 < argc)
            cacheMb = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--journal" && i + 1 < argc)
            journal = QString::fromLocal8Bit(argv[++i]);
        else
            positional.push_back(arg);
    }
    const std::string file =
        positional.size() > 0 ? positional[0] : std::string(CB_SHARED_DATA_DIR) + "/pdn/oca_2.0.pdn";
    QTemporaryDir temporary;
    const QString folder = positional.size() > 1 ? QString::fromStdString(positional[1]) : temporary.path();

    const std::string text = readFile(file.c_str());
    if (text.empty()) return std::printf("cannot read %s\n", file.c_str()), 1;

    // The reader and the rules engine alone.
    {
        PdnReplaySink sink;
        BlockClock quiet;
        const auto start = Clock::now();
        const PdnImportSummary summary = PdnImport(sink, quiet).run(text);
        const double s = seconds(Clock::now() - start);
        std::printf("%s: %d games, %lld plies\n", file.c_str(), summary.imported,
                    static_cast<long long>(sink.savedPlies()));
        std::printf("read and replayed, no library: %8.0f games/s  (%.2f s)\n\n", summary.imported / s, s);
    }

    const QString templatePath = folder + QStringLiteral("/bench-template.db");
    const QString libraryPath = folder + QStringLiteral("/bench-import.db");
    for (const QString& old : {templatePath, libraryPath, libraryPath + "-wal", libraryPath + "-shm"})
        QFile::remove(old);
    if (auto problem = createTemplate(templatePath)) return std::printf("%s\n", qPrintable(*problem)), 1;
    if (auto problem = createLibrary(templatePath, libraryPath))
        return std::printf("%s\n", qPrintable(*problem)), 1;
    Database db;
    if (!db.open(libraryPath)) return std::printf("%s\n", qPrintable(db.lastError())), 1;
    if (!journal.isEmpty()) {
        // PRAGMA takes no bound values; the mode is the bench's own argument.
        db.scalar(QStringLiteral("PRAGMA journal_mode = %1").arg(journal));
        db.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        std::printf("experiment: journal_mode %s, synchronous NORMAL\n", qPrintable(journal));
    }
    if (cacheMb > 0) {
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheMb * 1024));
        std::printf("experiment: page cache %d MB\n", cacheMb);
    }

    std::printf("importing into %s, a batch transaction every %d games\n", qPrintable(libraryPath),
                flushEvery);
    SilentPrompter prompter;
    SessionFlags flags;
    BlockClock clock;
    const auto start = Clock::now();
    const PdnImportSummary summary =
        importPdnFile(db, prompter, flags, clock, file, PdnImportMode::StopAtError, flushEvery);
    const auto end = Clock::now();
    const double total = seconds(end - start);

    std::vector<double> blockSeconds;
    for (std::size_t b = 0; b < clock.starts.size(); ++b) {
        const auto blockEnd = b + 1 < clock.starts.size() ? clock.starts[b + 1] : end;
        const int first = static_cast<int>(b) * Block + 1;
        const int last = std::min(first + Block - 1, summary.imported);
        const double s = seconds(blockEnd - clock.starts[b]);
        blockSeconds.push_back(s / (last - first + 1));
        std::printf("games %6d-%6d  %8.0f games/s  %7.1f us/game\n", first, last, (last - first + 1) / s,
                    1e6 * blockSeconds.back());
    }

    const double positions =
        db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")")).value_or(0).toDouble();
    db.close();
    const std::int64_t bytes = fileSize(libraryPath) + fileSize(libraryPath + "-wal");
    std::printf("\n%s\n%d games, %.0f index rows, library %.1f MB, %.0f bytes a game\n",
                summary.message.c_str(), summary.imported, positions, static_cast<double>(bytes) / 1e6,
                summary.imported > 0 ? static_cast<double>(bytes) / summary.imported : 0.0);
    std::printf("overall                  %8.0f games/s  (%.2f s)\n", summary.imported / total, total);
    // The last full block against the first: 1.00 is flat.
    const std::size_t full = static_cast<std::size_t>(summary.imported / Block);
    if (full >= 2)
        std::printf("time per game, last full block / first block: %.2f\n",
                    blockSeconds[full - 1] / blockSeconds[0]);
    return summary.failed == 0 ? 0 : 1;
}
