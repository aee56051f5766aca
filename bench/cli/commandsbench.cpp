// The commands a user runs over a whole library, each as its own process (crownbook-cli), over
// the 100,000-game and the 1,000,000-game random libraries of the benchmarks' cache (made once,
// seeds from 1): the check, the five statistics, from and to this position after 11-15 (the
// lines written to /dev/null), the mask search after 11-15, the import of the master archive into
// a copy of each library (the copy removed after), and the desktop program's parts with the
// library open: a games list in the table view with its whole order, then a mask search and
// the games list it opens. For each: the median wall time of the runs and the highest peak
// memory, and the 1,000,000-game library's figures over the 100,000-game library's.
//
//   cb_bench_commands [--runs N] [--cache DIR] [--archive FILE] [--small N] [--large N]
//   cb_bench_commands --desktop LIBRARY   (the desktop part alone, its figures on one line)
#include "appcontext.h"
#include "benchlibraries.h"
#include "boardpictures.h"
#include "database.h"
#include "filepicker.h"
#include "frmgameslist.h"
#include "gameslistmodel.h"
#include "movegen.h"
#include "positioncodes.h"
#include "positionsearch.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "silentprompter.h"
#include "windowhost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using namespace cb;

namespace {

struct Run {
    double ms = 0;
    double megabytes = 0;
    int status = 0;
};

// Runs a program with its arguments (standard output to /dev/null) and measures it.
Run runProgram(const std::vector<std::string>& arguments)
{
    Run run;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        run.status = -1;
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    run.megabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Figure {
    double ms = 0;
    double megabytes = 0;
};

Figure measure(const std::vector<std::string>& arguments, int runs, bool mustSucceed = true)
{
    std::vector<double> times;
    double peak = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = runProgram(arguments);
        if (mustSucceed && run.status != 0) {
            std::string line;
            for (const std::string& a : arguments) line += a + " ";
            std::fprintf(stderr, "cb_bench_commands: %s ended with status %d\n", line.c_str(), run.status);
        }
        times.push_back(run.ms);
        peak = std::max(peak, run.megabytes);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

// ---- The desktop part -------------------------------------------------------------------

struct NoFilePicker : FilePicker {
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
};

struct BenchHost : WindowHost {
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString&) override {}
    QWidget* mainWidget() override { return nullptr; }
    QList<ChildWindow*> childWindows() const override { return {}; }
};

double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) QApplication::processEvents();
}

// A games list of the whole library (table view, whole order read), then the mask search of the
// position after 11-15 and the games list of the games it found, as the desktop opens them.
int desktop(const QString& library)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("crownb2.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\nGamesListView=Table\n") < 0) return 1;
    ini.close();
    SilentPrompter prompter;
    NoFilePicker picker;
    SettingsFile settings(ini.fileName(), prompter);
    Database db;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    BenchHost host;
    AppContext context{prompter, picker, settings, db, buffer, flags, pictures, &host};
    if (!db.open(library)) return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), 1;

    QElapsedTimer t;
    t.start();
    buffer[0] = QString();
    buffer[1] = QString();
    frmGamesList all(context);
    all.resize(800, 600);
    all.show();
    waitFor([&] { return all.model()->isOrderLoaded(); });
    const double listMs = ms(t);

    t.start();
    Position p = Position::standardStart();
    playMove(p, 11, 15);
    PositionSearch search(db);
    const SearchOutcome found = search.findMask(encode(p));
    const double maskMs = ms(t);
    t.start();
    buffer[0] = found.hitList();
    buffer[1] = found.plyList();
    frmGamesList hits(context);
    hits.resize(800, 600);
    hits.show();
    waitFor([&] { return hits.model()->isOrderLoaded(); });
    const double hitsMs = ms(t);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("desktop %.1f %.1f %.1f %.1f %d\n", listMs, maskMs, hitsMs,
                static_cast<double>(usage.ru_maxrss) / 1024, hits.model()->rowCount());
    return 0;
}

// The random library of `games` games with the archive imported into it, made once in the cache
// (a copy, then crownbook-cli import-pdn, so that this program stays small: a process it starts
// counts this program's memory in its own peak).
QString combinedLibrary(const QString& cache, int games, const QString& archive, const std::string& cli)
{
    const QString path = cache + QStringLiteral("/random-%1-with-archive.db").arg(games);
    if (QFile::exists(path)) return path;
    const QString random = bench::randomLibrary(cache, games);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    std::error_code error;
    if (random.isEmpty() || !std::filesystem::copy_file(random.toStdString(), part.toStdString(), error))
        return {};
    const Run import =
        runProgram({cli, "import-pdn", part.toStdString(), archive.toStdString(), "--keep-going"});
    std::printf("the archive imported into a copy of %s in %.1f s\n", qPrintable(random), import.ms / 1000);
    return QFile::rename(part, path) ? path : QString();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--desktop") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return desktop(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    int runs = 3;
    int small = 100000;
    int large = 1000000;
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    QString archive = QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn");
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (option == "--runs" && value.toInt() > 0)
            runs = value.toInt();
        else if (option == "--small" && value.toInt() > 0)
            small = value.toInt();
        else if (option == "--large" && value.toInt() > 0)
            large = value.toInt();
        else if (option == "--cache" && !value.isEmpty())
            cache = value;
        else if (option == "--archive" && !value.isEmpty())
            archive = value;
        else
            return std::printf("usage: cb_bench_commands [--runs N] [--cache DIR] [--archive FILE] [--small "
                               "N] [--large N]\n"),
                   2;
    }
    const std::string cli = CB_CLI_PATH;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf(
        "targets at 1,000,000 games: each statistics under 2 s, the check under 10 s, from after 11-15 under "
        "200 ms (here with its %s lines written out), the import as fast as into the smaller library\n",
        "143,696");

    std::vector<std::map<std::string, Figure>> all;
    // The two random libraries, then the larger with the archive imported into it (names of
    // real players, events and results among the random games).
    for (int round = 0; round < 3; ++round) {
        const int games = round == 0 ? small : large;
        const bool combined = round == 2;
        if (combined && !QFile::exists(archive)) break;
        const QString library =
            combined ? combinedLibrary(cache, games, archive, cli) : bench::randomLibrary(cache, games);
        if (library.isEmpty()) return 1;
        const std::string lib = library.toStdString();
        std::printf("\n== %s%d games (%s)\n", combined ? "the archive imported into " : "", games,
                    lib.c_str());
        std::map<std::string, Figure> figures;
        const std::vector<std::pair<std::string, std::vector<std::string>>> commands{
            {"check", {cli, "check", lib}},
            {"stats games", {cli, "stats", lib, "games"}},
            {"stats openings", {cli, "stats", lib, "openings"}},
            {"stats results", {cli, "stats", lib, "results"}},
            {"stats players", {cli, "stats", lib, "players"}},
            {"stats placement", {cli, "stats", lib, "placement"}},
            {"from 11-15", {cli, "from", lib, "--moves", "11-15"}},
            {"to 11-15", {cli, "to", lib, "--moves", "11-15"}},
            {"find --mask 11-15", {cli, "find", lib, "--moves", "11-15", "--mask"}},
            {"info (start and end of the tool)", {cli, "info", lib}},
        };
        for (const auto& [name, arguments] : commands) {
            const Figure f = measure(arguments, runs);
            figures[name] = f;
            std::printf("  %-34s %10.1f ms %8.0f MB\n", name.c_str(), f.ms, f.megabytes);
            std::fflush(stdout);
        }
        if (QFile::exists(archive) && !combined) {
            // The archive into a copy of the library, which goes after.
            QTemporaryDir folder;
            const std::string copy = folder.filePath(QStringLiteral("copy.db")).toStdString();
            std::error_code error;
            if (std::filesystem::copy_file(lib, copy, error)) {
                const Figure f =
                    measure({cli, "import-pdn", copy, archive.toStdString(), "--keep-going"}, 1, false);
                figures["import the archive"] = f;
                std::printf("  %-34s %10.1f ms %8.0f MB\n", "import the archive (22,621 games)", f.ms,
                            f.megabytes);
            }
        }
        // The desktop part, in a process of its own.
        if (!combined) {
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("desktop.txt"));
            const std::string command =
                "'" + self + "' --desktop '" + lib + "' > '" + file.toStdString() + "'";
            if (std::system(command.c_str()) == 0) {
                QFile result(file);
                if (result.open(QIODevice::ReadOnly)) {
                    const QStringList parts = QString::fromUtf8(result.readAll()).split(QLatin1Char(' '));
                    if (parts.size() >= 6) {
                        figures["desktop: games list, whole order"] = {parts[1].toDouble(), 0};
                        figures["desktop: mask search 11-15"] = {parts[2].toDouble(), 0};
                        figures["desktop: its games list"] = {parts[3].toDouble(), parts[4].toDouble()};
                        std::printf(
                            "  %-34s %10.1f ms\n  %-34s %10.1f ms\n  %-34s %10.1f ms %8.0f MB (%s games)\n",
                            "desktop: games list, whole order", parts[1].toDouble(),
                            "desktop: mask search 11-15", parts[2].toDouble(),
                            "desktop: its games list (peak)", parts[3].toDouble(), parts[4].toDouble(),
                            qPrintable(parts[5].trimmed()));
                    }
                }
            }
        }
        all.push_back(std::move(figures));
    }

    if (all.size() < 2) return 1;
    std::printf("\n%d games over %d games, same run:\n", large, small);
    std::printf("  %-34s %10s %10s %8s %10s %10s %8s\n", "", "small ms", "large ms", "ratio", "small MB",
                "large MB", "ratio");
    for (const auto& [name, f] : all[1]) {
        const auto s = all.front().find(name);
        if (s == all.front().end()) continue;
        std::printf("  %-34s %10.1f %10.1f %8.2f %10.0f %10.0f %8.2f\n", name.c_str(), s->second.ms, f.ms,
                    s->second.ms > 0 ? f.ms / s->second.ms : 0.0, s->second.megabytes, f.megabytes,
                    s->second.megabytes > 0 ? f.megabytes / s->second.megabytes : 0.0);
    }
    return 0;
}
