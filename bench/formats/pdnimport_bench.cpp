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
//
// With --memory the program measures memory alone: the peak of a check-pdn and of an import into
// a new library, each over a file of MB megabytes (default 1000) and over one of a fifth of
// that, both made of FILE repeated and kept in the cache folder once generated, and the ratio of
// the large file's peaks to the small one's in the same run. Each step runs in a program of its
// own (this one, --memory-step), whose peak is the high-water mark of its resident memory
// (VmHWM). For comparison it also gives the peak of reading each file whole into memory, as the
// import and check did before they mapped the file.
//
//   cb_bench_pdnimport [FILE] [--folder DIR] [--base-games N] [--cache DIR] [--memory [MB]]
//     FILE           the PDN file, default ../shared/data/pdn/oca_2.0.pdn
//     --folder DIR   where the libraries are made, default a temporary folder
//     --base-games N the games of the library imported into last, default 100000 (0 skips it)
//     --cache DIR    where that library is kept once made, default build/bench-cache
//     --flush-every N the imports' games per commit at least, default the import's own
//     --memory [MB]  the memory figures over generated files of MB and MB / 5 megabytes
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
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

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

// A line of /proc/self/status ("VmHWM", "VmRSS") in megabytes; -1 when it cannot be read.
double statusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::atof(line.c_str() + key.size() + 1) / 1024;
    }
    return -1;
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

// The file of the memory figures: source repeated (a blank line after each copy) until it holds
// megabytes MB, made once into the cache folder. Its path, or nothing when it cannot be made.
std::optional<QString> generatedFile(const std::string& source, const QString& cache, int megabytes)
{
    const QString path = cache + QStringLiteral("/pdnimport-memory-%1MB.pdn").arg(megabytes);
    if (QFileInfo::exists(path)) return path;
    const std::string text = readFile(source);
    if (text.empty() || !QDir().mkpath(cache)) return std::nullopt;
    const QString making = path + QStringLiteral(".making");
    QFile out(making);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
    const qint64 size = qint64{megabytes} << 20;
    while (out.size() < size) {
        if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
            out.write("\n", 1) != 1)
            return std::nullopt;
    }
    out.close();
    if (!QFile::rename(making, path)) return std::nullopt;
    return path;
}

// One step's figures: the peak of the resident memory of the program that ran it alone, what
// it held when the step began, and the step's time and games.
struct MemoryStep {
    double peak = 0;
    double before = 0;
    double seconds = 0;
    int games = 0;
};

// --memory-step KIND FILE FOLDER, run by --memory in a program of its own for every figure, so
// that no step holds what an earlier one left: KIND "whole" reads the file whole into memory as
// the import and check did before they mapped it, "check" is check-pdn, "import" an import
// into a new library made in FOLDER. Prints "peak before games seconds".
int memoryStep(const std::string& kind, const std::string& path, const QString& folder)
{
    MemoryStep step;
    step.before = statusMegabytes("VmRSS");
    Timing t;
    if (kind == "whole") {
        std::string contents;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            if (std::fseek(file, 0, SEEK_END) == 0) {
                if (const long size = std::ftell(file); size > 0)
                    contents.reserve(static_cast<std::size_t>(size));
                std::rewind(file);
            }
            char buffer[1 << 16];
            std::size_t count;
            while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
            std::fclose(file);
        }
        step.games = contents.empty() ? 0 : 1;
    } else if (kind == "check") {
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
        step.games = run.import.runFile(path).imported;
    } else {
        const QString library = folder + QStringLiteral("/bench-memory.db");
        if (!makeLibrary(folder, library)) return 1;
        GameClock quiet;
        Timing inner;
        step.games = import(library, path, quiet, inner).imported;
        for (const QString& old : {library, library + "-wal", library + "-shm", library + "-journal"})
            QFile::remove(old);
    }
    t.stop();
    step.seconds = t.wall;
    step.peak = statusMegabytes("VmHWM");
    std::printf("%.1f %.1f %d %.2f\n", step.peak, step.before, step.games, step.seconds);
    return 0;
}

// The figures of one step, run by this program again on its own.
std::optional<MemoryStep> measured(const char* kind, const QString& path, const QString& folder)
{
    QProcess step;
    step.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--memory-step"), QString::fromLatin1(kind), path, folder});
    if (!step.waitForFinished(-1) || step.exitCode() != 0) return std::nullopt;
    const QStringList figures = QString::fromLatin1(step.readAllStandardOutput()).split(QLatin1Char(' '));
    if (figures.size() != 4) return std::nullopt;
    return MemoryStep{figures[0].toDouble(), figures[1].toDouble(), figures[3].toDouble(),
                      figures[2].toInt()};
}

// --memory: the peaks of reading a file whole, of check-pdn and of an import into a new library,
// over a generated file of megabytes MB and one of a fifth of that, each step in a program of
// its own.
int memoryFigures(const std::string& source, const QString& folder, const QString& cache, int megabytes)
{
    // The run takes minutes: each figure is shown as it comes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("load average at the start: %s (%d processors)\n", loadAverage().c_str(),
                static_cast<int>(std::thread::hardware_concurrency()));
    const int sizes[] = {std::max(1, megabytes / 5), megabytes};
    const char* const kinds[] = {"whole", "check", "import"};
    const char* const named[] = {"the file read whole (as before the mapping)", "check-pdn",
                                 "import into a new library"};
    std::vector<MemoryStep> steps[3];
    for (const int size : sizes) {
        const std::optional<QString> file = generatedFile(source, cache, size);
        if (!file) return std::printf("cannot make the %d MB file in %s\n", size, qPrintable(cache)), 1;
        std::printf("\n%s: %.0f MB\n", qPrintable(*file),
                    static_cast<double>(QFileInfo(*file).size()) / (1 << 20));
        for (int k = 0; k < 3; ++k) {
            const std::optional<MemoryStep> step = measured(kinds[k], *file, folder);
            if (!step) return std::printf("the step %s failed\n", kinds[k]), 1;
            steps[k].push_back(*step);
            std::printf("  %-44s peak %6.0f MB (%3.0f MB at its start)", named[k], step->peak, step->before);
            if (step->games > 1) std::printf(", %d games in %.1f s", step->games, step->seconds);
            std::printf("\n");
        }
    }
    std::printf("\n%d MB against %d MB in this run, peak against peak:", sizes[1], sizes[0]);
    for (int k = 0; k < 3; ++k) std::printf(" %s %.2f;", kinds[k], steps[k][1].peak / steps[k][0].peak);
    std::printf("\nload average at the end: %s\n", loadAverage().c_str());
    return 0;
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
    int memoryMegabytes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--memory-step" && i + 3 < argc) {
            return memoryStep(argv[i + 1], argv[i + 2], QString::fromLocal8Bit(argv[i + 3]));
        } else if (arg == "--memory") {
            memoryMegabytes = 1024;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) memoryMegabytes = std::atoi(argv[++i]);
        } else if (arg == "--folder" && i + 1 < argc)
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
    if (memoryMegabytes > 0) return memoryFigures(file, folder, cache, memoryMegabytes);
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
