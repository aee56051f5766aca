// Stepping through games in the real game window (offscreen) with the opening explorer hidden
// and shown, over the 100,000-game random library of the benchmarks and a 1,000,000-game one
// (both opened for reading only; the larger may be a link to a library kept for others).
//
// For each library: the time from opening a window with the explorer shown to its first tree
// (the games read into memory on their own thread), then the first 40 plies of 25 games stepped
// along their main lines, move by move, each step timed until the window has handled every event it caused (the
// board drawn, the move text's highlight, and with the explorer its tree worked out and shown):
// median, 90th percentile and slowest per step, hidden and shown, with their ratios in the same
// run, so that the explorer's cost per step stands beside what a step costs anyway.
//
//   cb_explorer_bench [--random N] [--big FILE] [--cache DIR] [--games N]
#include "appcontext.h"
#include "benchlibraries.h"
#include "boardpictures.h"
#include "database.h"
#include "filepicker.h"
#include "frmgame.h"
#include "gamestorage.h"
#include "mainlines.h"
#include "openingexplorer.h"
#include "prompter.h"
#include "randomgames.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "windowhost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace cb;

namespace {

double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

class PrintingPrompter : public Prompter {
public:
    Answer show(const Message& message) override
    {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        return Answer::Ok;
    }
};

class NoFilePicker : public FilePicker {
public:
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
};

class BenchHost : public WindowHost {
public:
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString&) override {}
    QWidget* mainWidget() override { return nullptr; }
    QList<ChildWindow*> childWindows() const override { return {}; }
};

struct Spread {
    double median = 0, p90 = 0, slowest = 0;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back()};
}

struct Figures {
    double firstTree = 0;
    Spread hidden, shown;
    int slowestPly = 0, slowestPass = 0; // of the steps with the explorer shown
};

// Runs the window's events until nothing it caused is left.
void settle(frmGame& window)
{
    QCoreApplication::processEvents();
    while (window.explorerShown() && window.openingExplorer().isPending()) QCoreApplication::processEvents();
}

std::optional<Figures> benchLibrary(const char* name, const QString& path, int gameCount)
{
    std::printf("\n== %s: %s\n", name, qPrintable(path));
    QTemporaryDir folder;
    {
        QFile ini(folder.filePath(QStringLiteral("crownb2.ini")));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Settings]\r\n");
    }
    PrintingPrompter prompter;
    NoFilePicker picker;
    SettingsFile settings(folder.filePath(QStringLiteral("crownb2.ini")), prompter);
    settings.WriteSetting(QStringLiteral("Settings"), QString::fromLatin1(frmGame::ExplorerSetting),
                          QStringLiteral("Shown"));
    Database db;
    if (!db.open(path, Database::Access::ReadOnly)) {
        std::printf("cannot open: %s\n", qPrintable(db.lastError()));
        return std::nullopt;
    }
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    pictures.useDrawn(BoardPictures::DrawnSize);
    BenchHost host;
    AppContext context{prompter, picker, settings, db, buffer, flags, pictures, &host};
    buffer[0] = -1;

    Figures f;
    frmGame window(context);
    window.resize(1100, 800);
    QElapsedTimer first;
    first.start();
    window.show();
    OpeningExplorer& explorer = window.openingExplorer();
    while (explorer.isPending() || explorer.heading()->text().startsWith(QLatin1String(OpeningExplorer::ReadingText)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.firstTree = ms(first);
    std::printf("window opened with the explorer: first tree after %.0f ms (%zu games read)\n", f.firstTree,
                MainLines::of(db).liveGames());

    // The games stepped: every 997th game of the library, from its start.
    std::vector<std::int64_t> ids;
    for (const MainLines::Game& g : MainLines::of(db).games())
        if (g.id != 0 && g.startSide < 0 && g.count >= 40) ids.push_back(g.id);
    std::vector<std::int64_t> chosen;
    for (std::size_t i = 0; i < ids.size() && static_cast<int>(chosen.size()) < gameCount; i += 997)
        chosen.push_back(ids[i]);

    std::vector<double> hiddenTimes, shownTimes;
    int pass = 0;
    for (const bool shownPanel : {false, true, false, true}) {
        ++pass;
        window.setExplorerShown(shownPanel);
        settle(window);
        for (const std::int64_t id : chosen) {
            if (const auto error = GameStorage(db).load(window.document(), id)) {
                std::printf("cannot load game %lld: %s\n", static_cast<long long>(id), qPrintable(*error));
                return std::nullopt;
            }
            settle(window);
            // Along the main line, entry by entry, as Next does where no variation asks for a
            // choice (the variation chooser would stop the run).
            std::vector<int> trunk;
            for (int e = 1; e <= window.document().moveCount() && trunk.size() < 40; ++e)
                if (window.document().moves().level(e) == 1) trunk.push_back(e);
            for (std::size_t ply = 0; ply < trunk.size(); ++ply) {
                QElapsedTimer step;
                step.start();
                window.document().positionAtEntry(trunk[ply]);
                settle(window);
                const double took = ms(step);
                if (shownPanel && (shownTimes.empty() || took > *std::max_element(shownTimes.begin(), shownTimes.end()))) {
                    f.slowestPly = static_cast<int>(ply) + 1;
                    f.slowestPass = pass;
                }
                (shownPanel ? shownTimes : hiddenTimes).push_back(took);
            }
        }
    }
    f.hidden = spread(hiddenTimes);
    f.shown = spread(shownTimes);
    std::printf("%zu steps a way (the first 40 plies of %zu games, twice):\n", hiddenTimes.size(), chosen.size());
    std::printf("  explorer hidden: median %.3f ms, 90%% %.3f ms, slowest %.2f ms\n", f.hidden.median, f.hidden.p90,
                f.hidden.slowest);
    std::printf("  explorer shown:  median %.3f ms, 90%% %.3f ms, slowest %.2f ms (ply %d, pass %d of 4)\n",
                f.shown.median, f.shown.p90, f.shown.slowest, f.slowestPly, f.slowestPass);
    std::printf("  shown / hidden: median %.2f x, 90%% %.2f x, slowest %.2f x\n", f.shown.median / f.hidden.median,
                f.shown.p90 / f.hidden.p90, f.shown.slowest / f.hidden.slowest);
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    int randomGames = 100000;
    QString big;
    int games = 25;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (option == "--random" && value.toInt() > 0)
            randomGames = value.toInt();
        else if (option == "--big" && !value.isEmpty())
            big = value;
        else if (option == "--cache" && !value.isEmpty())
            cache = value;
        else if (option == "--games" && value.toInt() > 0)
            games = value.toInt();
        else {
            std::printf("usage: cb_explorer_bench [--random N] [--big FILE] [--cache DIR] [--games N]\n");
            return 2;
        }
    }
    if (big.isEmpty()) big = cache + QStringLiteral("/random-1000000.db");
    const QString small = bench::randomLibrary(cache, randomGames);
    if (small.isEmpty()) return 1;
    const std::optional<Figures> a = benchLibrary("random games", small, games);
    if (!a) return 1;
    if (!QFileInfo::exists(big)) {
        std::printf("\nno %s: the 1,000,000-game library is left out\n", qPrintable(big));
        return 0;
    }
    const std::optional<Figures> b = benchLibrary("a million random games", big, games);
    if (!b) return 1;
    std::printf("\n== 1,000,000 / 100,000 games, same run\n");
    std::printf("first tree: %.2f x (%.0f / %.0f ms)\n", b->firstTree / a->firstTree, b->firstTree, a->firstTree);
    std::printf("step with the explorer, median: %.2f x (%.3f / %.3f ms); slowest %.2f x (%.2f / %.2f ms)\n",
                b->shown.median / a->shown.median, b->shown.median, a->shown.median, b->shown.slowest / a->shown.slowest,
                b->shown.slowest, a->shown.slowest);
    return 0;
}
