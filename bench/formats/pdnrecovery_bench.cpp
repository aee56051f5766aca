// The keep-going import over broken PDN files, against the same import over a clean file of
// about the same size, in one run:
//   - one game of "1. 11-15" followed by N copies of the broken variation (9-14" 23-19), for
//     N = 1,000, 4,000 and 16,000 (each copy is kept as a comment where it stands; at 16,000 the
//     comments of the one move pass their limit of 65,536 bytes and the game fails), and ten
//     such games of 4,500 copies (630 KB);
//   - a comment left open before 2,998 games, which end it;
//   - the clean file: 700 random typical games (bench/support, the library made once into the
//     cache folder) exported as PDN, about 650 KB.
// Each file is read as check-pdn reads it (PdnImport over hidden documents, nothing stored;
// median of the runs) and imported into a new library as crownbook-cli import-pdn --keep-going
// imports it (importPdnFile, the read-ahead in parts; one run). The ratios, measured in the same
// run, tell the growth: each N against the one before (4 times the bytes: 4 for linear time),
// and the broken files' bytes per second against the clean file's.
//
//   cb_bench_pdnrecovery [--runs R] [--folder DIR] [--cache DIR]
#include "benchlibraries.h"
#include "benchtiming.h"
#include "database.h"
#include "hiddengamesink.h"
#include "libraryimportsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "pdnlibraryexport.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cb;

class QuietProgress : public PdnImportProgress {
public:
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { lastError = text; }
    std::string lastError;
};

std::string brokenVariationsGame(int copies, int game)
{
    std::string text = "[Event \"Broken " + std::to_string(game) + "\"]\n[Result \"1-0\"]\n\n1. 11-15 ";
    for (int i = 0; i < copies; ++i) text += "(9-14\" 23-19) ";
    return text + "\n\n";
}

std::string commentLeftOpen()
{
    std::string text = "[Event \"A\"]\n[Result \"1-0\"]\n\n1. 11-15 23-19 1-0\n\n"
                       "[Event \"B\"]\n[Result \"*\"]\n\n1. 11-15 {oops 23-19 *\n\n";
    for (int g = 3; g <= 3000; ++g)
        text += "[Event \"G" + std::to_string(g) +
                "\"]\n[Result \"1-0\"]\n\n1. 11-15 23-19 2. 8-11 22-17 1-0\n\n";
    return text;
}

// The random typical games of the benchmarks (a library made once into the cache folder)
// exported as one PDN text.
std::string cleanFile(const QString& cache, int games)
{
    const QString library = bench::randomLibrary(cache, games);
    Database db;
    if (library.isEmpty() || !db.open(library)) return {};
    std::string text;
    PdnExportTarget target;
    target.write = [&](std::string_view piece) {
        text.append(piece);
        return true;
    };
    target.report = [](const std::string&) {};
    target.keepGoing = [](int) { return true; };
    if (exportLibraryPdn(db, nullptr, target).error) return {};
    return text;
}

struct Figures {
    std::string name;
    std::size_t bytes = 0;
    PdnImportSummary summary;
    double checkMs = 0;
    double importMs = 0;
};

// check-pdn's reading: every game played into a hidden document, nothing stored.
PdnImportSummary checkRead(const std::string& text)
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
    QuietProgress quiet;
    // On the heap: the sink is handed the run before the run is made.
    auto check = std::make_unique<Check>(quiet);
    return check->import.run(text);
}

Figures measure(const std::string& name, const std::string& text, const QString& folder, int runs)
{
    Figures f;
    f.name = name;
    f.bytes = text.size();
    f.checkMs = bench::timeRuns(runs, [&] { f.summary = checkRead(text); }).median;

    const QString file = folder + QStringLiteral("/bench-recovery.pdn");
    std::ofstream(file.toStdString(), std::ios::binary) << text;
    const QString library = folder + QStringLiteral("/bench-recovery.db");
    if (!bench::newLibrary(library)) std::exit(1);
    Database db;
    if (!db.open(library)) std::exit(1);
    SilentPrompter prompter;
    SessionFlags flags;
    QuietProgress quiet;
    QElapsedTimer t;
    t.start();
    const PdnImportSummary imported =
        importPdnFile(db, prompter, flags, quiet, file.toStdString(), PdnImportMode::KeepGoing);
    f.importMs = bench::ms(t);
    if (imported.message != f.summary.message)
        std::printf("  the import said \"%s\", check-pdn's reading \"%s\"\n", imported.message.c_str(),
                    f.summary.message.c_str());
    return f;
}

void print(const Figures& f)
{
    std::printf("%-38s %9zu %11.1f %8.1f %11.1f %8.1f  %s\n", f.name.c_str(), f.bytes, f.checkMs,
                static_cast<double>(f.bytes) / f.checkMs / 1e3, f.importMs,
                static_cast<double>(f.bytes) / f.importMs / 1e3, f.summary.message.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    QTemporaryDir temporary;
    QString folder = temporary.path();
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--folder" && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--cache" && i + 1 < argc)
            cache = QString::fromLocal8Bit(argv[++i]);
    }

    std::vector<Figures> broken;
    const std::string clean = cleanFile(cache, 700);
    if (clean.empty()) return std::printf("cannot make the clean file\n"), 1;
    std::printf("%-38s %9s %11s %8s %11s %8s  %s\n", "file", "bytes", "check ms", "MB/s", "import ms", "MB/s",
                "what the import says");
    const Figures cleanFigures = measure("clean: random typical games", clean, folder, runs);
    print(cleanFigures);
    for (int copies : {1000, 4000, 16000}) {
        broken.push_back(measure("1 game, " + std::to_string(copies) + " broken variations",
                                 brokenVariationsGame(copies, 1), folder, runs));
        print(broken.back());
    }
    std::string ten;
    for (int g = 1; g <= 10; ++g) ten += brokenVariationsGame(4500, g);
    const Figures tenFigures = measure("10 games, 4,500 broken variations each", ten, folder, runs);
    print(tenFigures);
    const Figures comment = measure("comment left open, 2,998 games after", commentLeftOpen(), folder, runs);
    print(comment);

    std::printf("\nratios of the same run (4 times the bytes: 4 for linear time)\n");
    for (std::size_t i = 1; i < broken.size(); ++i)
        std::printf("  %s / %s: check %.2f, import %.2f\n", broken[i].name.c_str(),
                    broken[i - 1].name.c_str(), broken[i].checkMs / broken[i - 1].checkMs,
                    broken[i].importMs / broken[i - 1].importMs);
    const auto perByte = [](const Figures& f, double ms) { return ms / static_cast<double>(f.bytes); };
    std::printf(
        "  time a byte, against the clean file's: ten games check %.2f, import %.2f; comment left open "
        "check %.2f, import %.2f\n",
        perByte(tenFigures, tenFigures.checkMs) / perByte(cleanFigures, cleanFigures.checkMs),
        perByte(tenFigures, tenFigures.importMs) / perByte(cleanFigures, cleanFigures.importMs),
        perByte(comment, comment.checkMs) / perByte(cleanFigures, cleanFigures.checkMs),
        perByte(comment, comment.importMs) / perByte(cleanFigures, cleanFigures.importMs));
    return 0;
}
