// The games list over libraries of many games, in every sort order, its filter and its quick
// search: the real games list window (offscreen) and its model. Each library holds games of
// many players, events and sites (made once with prepared inserts into the benchmarks' cache as
// names-<games>.db and kept for later runs), 100,000 and 1,000,000 games by default.
//
// For each library: how long the keys take to read (cold, a fresh connection), then for every
// order, as lines and as the table, the median of five openings of the window with the keys held:
// the first rows drawn, the whole order ready behind them, scrolling to the last row and back to
// the first; each order's first rows over the default order's (the target: at most 1.5); the
// first list in each order on a fresh connection (the keys read first); the quick search and the
// filter narrowing the list. Last, every figure of the largest library over the smallest's.
//
//   cb_gameslist_bench [--games N,N,...] [--cache DIR]
#include "appcontext.h"
#include "benchtiming.h"
#include "boardpictures.h"
#include "database.h"
#include "filepicker.h"
#include "frmgameslist.h"
#include "gameskeys.h"
#include "gameslistmodel.h"
#include "gamesquery.h"
#include "gamessort.h"
#include "libraryfile.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "transaction.h"
#include "windowhost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace cb;
using bench::ms;

namespace {

// Odd, so that median() has a true middle to take: the fifth of nine sorted values.
constexpr int Runs = 9;

class PrintingPrompter : public Prompter {
public:
    Answer show(const Message& message) override
    {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        // Yes/no questions are declined and other messages acknowledged, so no dialog waits for a
        // user during a run.
        return message.buttons == MessageButtons::YesNo ? Answer::No : Answer::Ok;
    }
};

class NoFilePicker : public FilePicker {
public:
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
};

// Stands in for the main window: it opens no children and offers no widget, so the list window
// runs on its own.
class BenchHost : public WindowHost {
public:
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString&) override {}
    QWidget* mainWidget() override { return nullptr; }
    QList<ChildWindow*> childWindows() const override { return {}; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // The filter sees the event before the widget draws, but until() looks at the count after
    // processEvents has returned, when the drawing is done. Returning false passes the event on;
    // true would swallow the paint and leave the view undrawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Runs one prepared statement count times, asking values for the row of each i in rising order. It
// stops at the first failure and leaves the rows already inserted to the caller's transaction.
bool insertRows(Database& db, const QString& sql, int count, const std::function<QVariantList(int)>& values)
{
    std::optional<QSqlQuery> query = db.prepare(sql);
    if (!query) return false;
    for (int i = 0; i < count; ++i)
        if (!db.run(*query, values(i))) return false;
    return true;
}

// Games of players (one in nine without first names), events and sites drawn at random, with
// record texts of 150 to 250 bytes, as games of 70 to 120 moves have.
bool fillLibrary(Database& db, int games)
{
    // The tables grow with the games: 100,000 games give 2,000 players, 500 events and 250 sites.
    // The lower bounds keep a small library varied; 1,000 games still get 50 players rather than
    // 20.
    const int players = std::max(50, games / 50);
    const int events = std::max(10, games / 200);
    const int sites = std::max(10, games / 400);
    // A fixed seed, so a given number of games makes the same library again. The tables and
    // columns share this generator, so a draw added or moved changes the values after it.
    QRandomGenerator random(20240521);
    // One transaction holds all the inserts, which spares SQLite a commit per row; when an insert
    // fails, commit is not reached.
    Transaction transaction(db);
    if (!transaction.ok()) return false;
    // The && chain fills players, events and sites before the games that refer to them by number,
    // and stops at the first table that fails.
    const bool ok =
        insertRows(db,
                   QStringLiteral("INSERT INTO \"Players\" (\"Last Name\", \"First Name(s)\") VALUES (?, ?)"),
                   players,
                   [&](int i) {
                       // Last names come from seven times as many numbers as there are players (0
                       // to 13999 for 2,000), so some names repeat and the sort meets equal last
                       // names.
                       return QVariantList{QStringLiteral("Player%1").arg(random.bounded(players * 7)),
                                           i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("F%1").arg(i))};
                   }) &&
        insertRows(db, QStringLiteral("INSERT INTO \"Events\" (\"Event Description\") VALUES (?)"), events,
                   [](int i) { return QVariantList{QStringLiteral("Open %1").arg(i)}; }) &&
        insertRows(db, QStringLiteral("INSERT INTO \"Sites\" (\"Site Description\") VALUES (?)"), sites,
                   [](int i) { return QVariantList{QStringLiteral("Town %1").arg(i)}; }) &&
        insertRows(
            db,
            QStringLiteral("INSERT INTO \"Games\" (\"Event\", \"Site\", \"Date\", \"Round/Game\", "
                           "\"Player1\", \"Player2\", \"Result\", \"Notes\", \"Initial Position/Moves\", "
                           "\"Source\") VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, 0)"),
            games, [&](int) {
                const int year = 1850 + static_cast<int>(random.bounded(170));
                // Months run from 0 to 12 and days from 0 to 28, so no day is too high for its
                // month; month 0 forces day 0.
                const int month = static_cast<int>(random.bounded(13));
                const int day = month == 0 ? 0 : static_cast<int>(random.bounded(29));
                // The date is packed into one number that sorts in date order: 17 May 1990 is 1990
                // * 65536 + 5 * 256 + 17 = 130417937. The braces evaluate their items from left to
                // right, which keeps the order of the draws fixed.
                return QVariantList{1 + random.bounded(events + 1),
                                    1 + random.bounded(sites),
                                    year * 65536 + month * 256 + day,
                                    QString::number(random.bounded(10)),
                                    1 + random.bounded(players + 1),
                                    1 + random.bounded(players + 1),
                                    2 + random.bounded(3),
                                    QByteArray(150 + static_cast<int>(random.bounded(100)), '\x11')};
            });
    return ok && transaction.commit();
}

// The library of `games` named games in the cache, made first when it is not there.
QString namedLibrary(const QString& cache, int games)
{
    const QString path = cache + QStringLiteral("/names-%1.db").arg(games);
    // A library already in the cache is taken as it is, so a change to fillLibrary shows only
    // after the cached file is deleted.
    if (QFile::exists(path)) return path;
    QDir().mkpath(cache);
    const QString part = path + QStringLiteral(".part");
    const QString templatePath = path + QStringLiteral(".template");
    // Leftovers of an interrupted run are cleared first, so the new library does not start from a
    // half-filled file.
    QFile::remove(part);
    QFile::remove(templatePath);
    // A value here is the error text. The comma expression prints it and then yields the empty
    // path that tells main to stop.
    if (const auto problem = createTemplate(templatePath))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), QString();
    if (const auto problem = createLibrary(templatePath, part))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), QString();
    QFile::remove(templatePath);
    {
        // The braces end the connection before the rename below, so the file is moved with this
        // connection gone.
        Database db;
        if (!db.open(part)) return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), QString();
        QElapsedTimer t;
        t.start();
        if (!fillLibrary(db, games))
            return std::fprintf(stderr, "fill: %s\n", qPrintable(db.lastError())), QString();
        std::printf("library of %d named games made in %.0f ms\n", games, ms(t));
    }
    // QFile::rename does not overwrite, so a file that has appeared at path meanwhile makes this
    // fail and return an empty path.
    return QFile::rename(part, path) ? path : QString();
}

// Runs the event loop until done() holds; the milliseconds it took.
double until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    // The wait ends after 20 seconds, so a condition that does not come true shows up as a figure
    // of about 20000 ms instead of a hang. processEvents returns when nothing is pending, so the
    // loop polls without sleeping.
    timer.start();
    while (!done() && timer.elapsed() < 20000) QApplication::processEvents();
    return ms(timer);
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values (index 2
// of four), and an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Times in milliseconds. firstRows and wholeOrder both count from before the window is
// constructed, so they overlap; lastRow and back count from their own scroll.
struct Opening {
    double firstRows = 0, wholeOrder = 0, lastRow = 0, back = 0;
};

// One opening of the window with the given sort, view and quick search.
Opening openList(AppContext& context, const QString& sort, bool table, const QString& search = {},
                 const std::optional<GamesFilter>& filter = std::nullopt, std::string* title = nullptr)
{
    Opening f;
    // The sort and the view reach the window through the settings, so they must be written before
    // it is constructed.
    context.settings.WriteSetting(QStringLiteral("Settings"), QStringLiteral("Sort"), sort);
    context.settings.WriteSetting(QStringLiteral("Settings"), QStringLiteral("GamesListView"),
                                  table ? QStringLiteral("Table") : QStringLiteral("List"));
    // Emptied for every opening, so that each window starts with the same values in these two
    // slots.
    context.buffer[0] = QString();
    context.buffer[1] = QString();
    // Declared before the window and so destroyed after it: the counter outlives the viewport it
    // watches.
    PaintCounter painted;
    QElapsedTimer timer;
    // Started before the constructor, so building the window is part of the first rows figure.
    timer.start();
    frmGamesList window(context);
    QAbstractItemView* view =
        table ? static_cast<QAbstractItemView*>(window.tableView()) : window.gamesView();
    // An item view paints its rows on the viewport, so a filter on the view itself would miss
    // them. It is installed before show() to catch the first paint.
    view->viewport()->installEventFilter(&painted);
    window.resize(800, 600);
    // Narrowing comes before show() but after the timer's start, so its cost falls within
    // firstRows.
    if (!search.isEmpty()) window.applyQuickSearch(search);
    if (filter) window.applyFilter(*filter);
    window.show();
    until([&] { return painted.paints > 0; });
    f.firstRows = ms(timer);
    f.wholeOrder = ms(timer) + until([&] { return window.model()->isOrderLoaded(); });
    // The count is taken before the scroll, so paints from the opening do not end the wait; one
    // that follows the scroll does.
    int before = painted.paints;
    timer.start();
    view->scrollToBottom();
    until([&] { return painted.paints > before; });
    f.lastRow = ms(timer);
    before = painted.paints;
    timer.start();
    view->scrollToTop();
    until([&] { return painted.paints > before; });
    f.back = ms(timer);
    if (title) *title = window.windowTitle().toStdString();
    return f;
}

// The medians of Runs openings, each figure on its own.
Opening medianOpening(const std::function<Opening()>& open)
{
    std::vector<double> first, whole, last, back;
    for (int r = 0; r < Runs; ++r) {
        const Opening o = open();
        first.push_back(o.firstRows);
        whole.push_back(o.wholeOrder);
        last.push_back(o.lastRow);
        back.push_back(o.back);
    }
    return {median(first), median(whole), median(last), median(back)};
}

// Owns what an AppContext is built from. app is declared last and so destroyed first, while the
// members it was made from still exist; keep it last. It is null until open() has succeeded.
struct Context {
    PrintingPrompter prompter;
    NoFilePicker picker;
    std::unique_ptr<SettingsFile> settings;
    Database db;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    BenchHost host;
    std::unique_ptr<AppContext> app;

    // The settings object is made first because app is built from it. On failure the database's
    // error is printed and app stays unset, so callers must check the result before using it.
    bool open(const QString& library, const QString& ini)
    {
        settings = std::make_unique<SettingsFile>(ini, prompter);
        if (!db.open(library)) return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), false;
        app = std::make_unique<AppContext>(
            AppContext{prompter, picker, *settings, db, buffer, flags, pictures, &host});
        return true;
    }
};

// The positions matter: entry 0 must stay the default order, the base of the ratios, and entry 1
// is the one benchLibrary opens to have the keys read. The names become parts of the figures'
// keys.
const std::vector<std::pair<const char*, QString>>& orders()
{
    static const std::vector<std::pair<const char*, QString>> list{
        {"default", QString()},
        {"Black, White, ...",
         QStringLiteral("Black - Ascending,White - Ascending,Result - Ascending,Date - Ascending,"
                        "Event - Ascending,Site - Ascending,Game # - Ascending,")},
        {"White descending", QStringLiteral("White - Descending,")},
        {"Date descending", QStringLiteral("Date - Descending,Game # - Ascending,Black - Ascending,")},
        {"Result, Event", QStringLiteral("Result - Ascending,Event - Ascending,")},
        {"Event", QStringLiteral("Event - Ascending,")},
        {"Site descending", QStringLiteral("Site - Descending,")},
        {"Game # descending", QStringLiteral("Game # - Descending,")},
    };
    return list;
}

using Figures = std::map<std::string, double>;

// Measures one library and returns its figures by name. The names do not contain the library's
// size, so main can pair those of two libraries. A failure to open returns the figures gathered so
// far.
Figures benchLibrary(const QString& path, const QString& folder, int games)
{
    Figures figures;
    const QString ini = folder + QStringLiteral("/crownb2.ini");
    // Opening for writing truncates the file, so settings left by the previous library are
    // dropped. It is closed before a SettingsFile is made on it.
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write("[Settings]\n") < 0) return figures;
    file.close();
    std::printf("\n== %d games (%s)\n", games, qPrintable(path));

    // The keys, read on a fresh connection.
    {
        // This connection lives only for this block, so the keys read through it belong to no
        // later measurement.
        Database db;
        if (!db.open(path)) return figures;
        QElapsedTimer t;
        t.start();
        GamesKeys::of(db).refresh();
        figures["keys read"] = ms(t);
        std::printf("keys of %zu games read in %.1f ms\n", GamesKeys::of(db).size(), figures["keys read"]);
    }

    // The first list in each order on a fresh connection: the order wants the keys first (the
    // default order's first page comes through the SQL).
    std::printf("\nfirst list in each order on a fresh connection (table view): first rows drawn\n");
    for (const auto& [name, sort] : orders()) {
        // A new connection for each order; a shared one would leave the keys read for one order
        // ready for the next.
        Context c;
        if (!c.open(path, ini)) return figures;
        openList(*c.app, QString(),
                 true); // a window made once, so the first is not a cold start of the widgets
        // Without this, keys the warm-up window had read could serve the timed opening, and the
        // figure would not be a cold one.
        GamesKeys::of(c.db).libraryClosed(false);
        const Opening o = openList(*c.app, sort, true);
        figures[std::string("cold ") + name] = o.firstRows;
        std::printf("  %-20s %8.1f ms\n", name, o.firstRows);
    }

    // One context serves the rest of the function, so the keys stay held from window to window,
    // through both views and the narrowing.
    Context c;
    if (!c.open(path, ini)) return figures;
    openList(*c.app, QString(), true);
    openList(*c.app, orders()[1].second, true); // the keys are held from now on
    for (bool table : {false, true}) {
        std::printf("\n%s, the keys held: median of %d openings, the orders in turn\n",
                    table ? "table view" : "lines view", Runs);
        std::printf("  %-20s %12s %12s %12s %12s %8s\n", "order", "first rows", "whole order", "to last row",
                    "back to top", "x default");
        // Indexed by order, then by run. Taking the orders in turn spreads a slow spell of the
        // machine over them all instead of spoiling the nine runs of one.
        std::vector<std::vector<Opening>> runs(orders().size());
        for (int r = 0; r < Runs; ++r)
            for (std::size_t k = 0; k < orders().size(); ++k)
                runs[k].push_back(openList(*c.app, orders()[k].second, table));
        double first = 0;
        for (std::size_t k = 0; k < orders().size(); ++k) {
            const char* name = orders()[k].first;
            std::size_t run = 0;
            // Nothing is opened here: the recorded runs are handed out one by one. medianOpening
            // calls this exactly Runs times, the number stored for each order, so run stays within
            // bounds.
            const Opening o = medianOpening([&] { return runs[k][run++]; });
            // Set at k = 0, the default order, which the others are divided by: 28 ms against a
            // default of 20 ms prints 1.40, within the target of 1.5.
            if (first == 0) first = o.firstRows;
            const std::string key = std::string(table ? "table " : "lines ") + name;
            figures[key + " first rows"] = o.firstRows;
            figures[key + " whole order"] = o.wholeOrder;
            figures[key + " to last row"] = o.lastRow;
            figures[key + " back"] = o.back;
            figures[key + " x default"] = o.firstRows / first;
            std::printf("  %-20s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %8.2f\n", name, o.firstRows,
                        o.wholeOrder, o.lastRow, o.back, o.firstRows / first);
        }
    }

    std::printf("\nnarrowing the table (keys held): first rows drawn, median of %d\n", Runs);
    struct Narrowing {
        const char* name;
        QString search;
        std::optional<GamesFilter> filter;
    };
    // Number 7 is drawn about 100 times at either default size: two players a game out of 2,001
    // numbers at 100,000 games, or out of 20,001 at 1,000,000. The figure thus shows the cost of
    // the library's size, not of a longer result.
    GamesFilter onePlayer;
    onePlayer.players = {7};
    // fillLibrary spreads results evenly over 2 to 4 and years over 1850 to 2019, so about one
    // game in 51 fits (a third of 10 years in 170), and this list grows with the library.
    GamesFilter drawsOfTheNineties;
    drawsOfTheNineties.results = {3};
    drawsOfTheNineties.startDate = QStringLiteral("1990");
    drawsOfTheNineties.finishDate = QStringLiteral("1999");
    // About 600 games at both default sizes, as the number of events grows with the games.
    GamesFilter threeEvents;
    threeEvents.events = {2, 3, 4};
    const Narrowing narrowings[] = {
        {"quick search Player12", QStringLiteral("Player12"), std::nullopt},
        {"quick search open 1", QStringLiteral("open 1"), std::nullopt},
        {"filter one player", QString(), onePlayer},
        {"filter draws 1990-99", QString(), drawsOfTheNineties},
        {"filter three events", QString(), threeEvents},
    };
    for (const Narrowing& n : narrowings) {
        for (const auto& [order, sort] : {orders()[0], orders()[1]}) {
            std::string title;
            // A plain copy for the lambda, because C++17 does not let a lambda capture a
            // structured binding.
            const QString s = sort;
            const Opening o =
                medianOpening([&] { return openList(*c.app, s, true, n.search, n.filter, &title); });
            const std::string key = std::string(n.name) + ", " + order;
            figures[key] = o.firstRows;
            std::printf("  %-22s %-18s %8.1f ms (%s)\n", n.name, order, o.firstRows, title.c_str());
        }
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the QApplication, which chooses its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes{100000, 1000000};
    QString cache = QStringLiteral(CB_BENCH_CACHE_DIR);
    // Options are read in pairs; a last argument without a partner is not looked at here but
    // caught by the check on argc below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--games") {
            sizes.clear();
            // toInt gives 0 for text that is no number, so such entries are dropped: "0,x,5000"
            // leaves 5000 alone.
            for (const QString& n : QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(',')))
                if (n.toInt() > 0) sizes.push_back(n.toInt());
        } else if (option == "--cache") {
            cache = QString::fromLocal8Bit(argv[i + 1]);
        } else {
            return std::printf("usage: cb_gameslist_bench [--games N,N,...] [--cache DIR]\n"), 2;
        }
    }
    // argc counts the program's name, so complete pairs make it odd; an even count means an option
    // without its value.
    if (sizes.empty() || argc % 2 == 0)
        return std::printf("usage: cb_gameslist_bench [--games N,N,...] [--cache DIR]\n"), 2;
    std::printf(
        "targets: first rows in every order within 1.5 x the default order's; the default under 30 ms at "
        "1,000,000 games; the quick search and the filter under 100 ms\n");
    QTemporaryDir folder;
    std::vector<Figures> all;
    for (int games : sizes) {
        const QString path = namedLibrary(cache, games);
        if (path.isEmpty()) return 1;
        all.push_back(benchLibrary(path, folder.path(), games));
    }
    // Divides the figures of the last size by those of the first, so sizes are best given in
    // rising order. With one size there is nothing to compare.
    if (all.size() >= 2) {
        std::printf("\n%d games over %d games, same run:\n", sizes.back(), sizes.front());
        for (const auto& [name, value] : all.back()) {
            // A figure that is absent or 0 in the first library is skipped, which avoids a
            // division by zero; the "x default" figures are ratios already, not times.
            const auto small = all.front().find(name);
            if (small != all.front().end() && small->second > 0 &&
                name.find(" x default") == std::string::npos)
                std::printf("  %-45s %9.1f / %7.1f ms = %6.2f\n", name.c_str(), value, small->second,
                            value / small->second);
        }
    }
    // The peak covers the whole process, libraries made in this run included. Linux reports
    // ru_maxrss in kilobytes, hence the division by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory of the program: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
