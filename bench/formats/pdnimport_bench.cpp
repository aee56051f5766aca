// The PDN import's speed against the reading alone, in one run, over the master archive
// oca_2.0.pdn of the shared data by default:
//   - check-pdn: the file read and every game played into a hidden document, nothing stored
//     (the reading work of the import);
//   - the import into a new library, as File > Import > PGN and crownbook-cli import-pdn run
//     it (importPdnFile: reading on a thread of its own, ImportInformation, SaveBatch with its
//     position index), its time against check-pdn's, and the library's size per game;
//   - the import of the file three times over into a new library: the time of each third, the
//     last against the first (the import must grow linearly);
//   - the import into a library that holds N other games already: the random typical games of
//     the benchmarks (bench/support), saved once through SaveBatch into the cache folder and
//     copied from there for each run.
// Each figure gives the wall time and the processor time of the whole program (both threads),
// and the machine's load average is printed at the start and the end, since the machine may be
// shared. Peak memory is the program's high-water mark after each step.
//
//   cb_bench_pdnimport [FILE] [--folder DIR] [--base-games N] [--cache DIR]
//     FILE           the PDN file, default ../shared/data/pdn/oca_2.0.pdn
//     --folder DIR   where the libraries are made, default a temporary folder
//     --base-games N the games of the library imported into last, default 100000 (0 skips it)
//     --cache DIR    where that library is kept once made, default build/bench-cache
//     --flush-every N the imports' games per commit at least, default the import's own
#include "database.h"
#include "gamedocument.h"
#include "hiddengamesink.h"
#include "libraryfile.h"
#include "libraryimportsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "playernames.h"
#include "savebatch.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "randomgames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::int64_t librarySize(const QString& path)
{
    std::int64_t bytes = 0;
    for (const QString& file : {path, path + "-wal"})
        if (QFileInfo::exists(file)) bytes += QFileInfo(file).size();
    return bytes;
}

// The wall and processor time of one step.
struct Timing {
    Clock::time_point wallStart = Clock::now();
    double processorStart = processorSeconds();
    double wall = 0;
    double processor = 0;
    void stop()
    {
        wall = seconds(Clock::now() - wallStart);
        processor = processorSeconds() - processorStart;
    }
};

void printRate(const char* what, int games, const Timing& t)
{
    std::printf("%-44s %8.0f games/s  (%.2f s; processor %.2f s, %.0f games/s; peak memory %.0f MB)\n", what,
                games / t.wall, t.wall, t.processor, games / t.processor, peakMegabytes());
}

// Notes when the games given begin (the status "Importing PGN game file #N") and prints the
// errors.
class GameClock : public PdnImportProgress {
public:
    explicit GameClock(std::vector<int> marks = {}) : m_marks(std::move(marks)) {}
    void setStatus(const std::string& text) override
    {
        static const std::string importing = "Importing PGN game file #";
        if (text.compare(0, importing.size(), importing) != 0) return;
        const int game = std::atoi(text.c_str() + importing.size());
        if (std::find(m_marks.begin(), m_marks.end(), game) != m_marks.end()) times.push_back(Clock::now());
    }
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    std::vector<Clock::time_point> times;

private:
    std::vector<int> m_marks;
};

// A new library at path, made from a template in the same folder.
bool makeLibrary(const QString& folder, const QString& path)
{
    const QString templatePath = folder + QStringLiteral("/bench-template.db");
    for (const QString& old : {templatePath, path, path + "-wal", path + "-shm"}) QFile::remove(old);
    if (auto problem = createTemplate(templatePath)) return std::printf("%s\n", qPrintable(*problem)), false;
    if (auto problem = createLibrary(templatePath, path)) return std::printf("%s\n", qPrintable(*problem)), false;
    return true;
}

// The games per commit of the imports (--flush-every).
int flushEvery = LibraryImportSink::DefaultFlushEvery;

// Imports file into the library at path; the summary, with the wall and processor time.
PdnImportSummary import(const QString& path, const std::string& file, PdnImportProgress& progress, Timing& t)
{
    Database db;
    if (!db.open(path)) {
        std::printf("%s\n", qPrintable(db.lastError()));
        return {};
    }
    SilentPrompter prompter;
    SessionFlags flags;
    t = Timing{};
    PdnImportSummary summary = importPdnFile(db, prompter, flags, progress, file, PdnImportMode::StopAtError, flushEvery);
    t.stop();
    return summary;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> positional;
    QTemporaryDir temporary;
    QString folder = temporary.path();
    int baseGames = 100000;
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--cache" && i + 1 < argc)
            cache = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--flush-every" && i + 1 < argc)
            flushEvery = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--base-games" && i + 1 < argc)
            baseGames = std::max(0, std::atoi(argv[++i]));
        else
            positional.push_back(arg);
    }
    const std::string file =
        positional.size() > 0 ? positional[0] : std::string(CB_SHARED_DATA_DIR) + "/pdn/oca_2.0.pdn";
    const std::string text = readFile(file);
    if (text.empty()) return std::printf("cannot read %s\n", file.c_str()), 1;
    std::printf("load average at the start: %s (%d processors)\n", loadAverage().c_str(),
                static_cast<int>(std::thread::hardware_concurrency()));

    // check-pdn: the reading and playing alone.
    Timing check;
    int games = 0;
    {
        struct Check {
            explicit Check(PdnImportProgress& progress)
                : sink(import, [](PlayedGame&& game) { return HiddenGameSink::recordRefusal(*game.doc); }),
                  import(sink, progress, PdnImportMode::KeepGoing)
            {
            }
            HiddenGameSink sink;
            PdnImport import;
        };
        GameClock quiet;
        Check run(quiet);
        check = Timing{};
        const PdnImportSummary summary = run.import.run(text);
        check.stop();
        games = summary.imported;
        std::printf("%s: %d games (%d failed)\n\n", file.c_str(), games, summary.failed);
        printRate("check-pdn (read and play, nothing stored)", games, check);
    }

    // The import into a new library.
    const QString newLibrary = folder + QStringLiteral("/bench-new.db");
    if (!makeLibrary(folder, newLibrary)) return 1;
    Timing fresh;
    {
        GameClock quiet;
        const PdnImportSummary summary = import(newLibrary, file, quiet, fresh);
        if (summary.imported != games) return std::printf("%s\n", summary.message.c_str()), 1;
    }
    const std::int64_t bytes = librarySize(newLibrary);
    printRate("import into a new library", games, fresh);
    std::printf("  import / check-pdn: %.2f (wall time), %.2f (processor time)\n", fresh.wall / check.wall,
                fresh.processor / check.processor);
    std::printf("  library %.1f MB, %.0f bytes a game\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / games);

    // The file three times over into a new library.
    {
        const QString tripled = folder + QStringLiteral("/bench-three-times.pdn");
        QFile out(tripled);
        if (!out.open(QIODevice::WriteOnly)) return std::printf("cannot write %s\n", qPrintable(tripled)), 1;
        for (int i = 0; i < 3; ++i) {
            out.write(text.data(), static_cast<qint64>(text.size()));
            out.write("\n");
        }
        out.close();
        const QString library = folder + QStringLiteral("/bench-three-times.db");
        if (!makeLibrary(folder, library)) return 1;
        GameClock thirds({1, games + 1, 2 * games + 1});
        Timing t;
        const PdnImportSummary summary = import(library, tripled.toStdString(), thirds, t);
        const auto end = Clock::now();
        if (summary.imported != 3 * games || thirds.times.size() != 3)
            return std::printf("%s\n", summary.message.c_str()), 1;
        printRate("import of the file three times over", 3 * games, t);
        const double first = seconds(thirds.times[1] - thirds.times[0]);
        const double second = seconds(thirds.times[2] - thirds.times[1]);
        const double last = seconds(end - thirds.times[2]);
        std::printf("  thirds %.2f s, %.2f s, %.2f s: last / first %.2f\n", first, second, last, last / first);
        QFile::remove(tripled);
    }

    if (baseGames > 0) {
        if (!QDir().mkpath(cache)) return std::printf("cannot make %s\n", qPrintable(cache)), 1;
        const QString made = cache + QStringLiteral("/pdnimport-base-%1.db").arg(baseGames);
        if (!QFileInfo::exists(made)) {
            const QString making = made + QStringLiteral(".making");
            if (!makeLibrary(cache, making)) return 1;
            Database db;
            if (!db.open(making)) return std::printf("%s\n", qPrintable(db.lastError())), 1;
            SilentPrompter prompter;
            SessionFlags flags;
            flags.interactive = false;
            GameDocument doc(prompter, flags);
            doc.setNotSpecifiedPlayer(notSpecifiedPlayerId(db).value_or(0));
            SaveBatch batch(db);
            if (auto error = batch.begin()) return std::printf("%s\n", qPrintable(*error)), 1;
            std::uint64_t seed = 1;
            for (int g = 0; g < baseGames; ++g) {
                while (!bench::makeRandomGame(doc, flags, seed++)) {
                }
                doc.setGameNumber(-1);
                if (auto failure = batch.save(doc)) return std::printf("%s\n", qPrintable(failure->message)), 1;
            }
            if (auto error = batch.finish()) return std::printf("%s\n", qPrintable(*error)), 1;
            db.close();
            if (!QFile::rename(making, made)) return std::printf("cannot make %s\n", qPrintable(made)), 1;
        }
        const QString library = folder + QStringLiteral("/bench-full.db");
        QFile::remove(library);
        if (!QFile::copy(made, library)) return std::printf("cannot copy %s\n", qPrintable(made)), 1;
        {
            Database db;
            if (!db.open(library)) return std::printf("%s\n", qPrintable(db.lastError())), 1;
            std::printf("\n%s: %d random typical games, %.0f index rows, %.1f MB\n", qPrintable(made),
                        baseGames,
                        db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")")).value_or(0).toDouble(),
                        static_cast<double>(librarySize(library)) / 1e6);
        }
        const std::int64_t before = librarySize(library);
        GameClock quiet;
        Timing t;
        const PdnImportSummary summary = import(library, file, quiet, t);
        if (summary.imported != games) return std::printf("%s\n", summary.message.c_str()), 1;
        char what[80];
        std::snprintf(what, sizeof what, "import into a library of %d games", baseGames);
        printRate(what, games, t);
        std::printf("  import / check-pdn: %.2f (wall time); library grew by %.0f bytes a game\n",
                    t.wall / check.wall, static_cast<double>(librarySize(library) - before) / games);
    }
    std::printf("\nload average at the end: %s\n", loadAverage().c_str());
    return 0;
}
