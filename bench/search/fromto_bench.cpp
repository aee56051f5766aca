// From this position and To this position over two large libraries: the master archive
// oca_2.0.pdn of the shared data imported with the program's own PDN import (22,621 games), and
// 100,000 random typical games saved through SaveBatch. Both libraries are made once and kept
// in the cache folder (build/bench-cache by default), so later runs only measure.
//
// For each library, at the position after 11-15 (which most games pass through) and at ten
// positions drawn from stored games with a fixed seed, it times both commands as the game
// window runs them: the keyed lookup of the position's row, the reading of its games in
// batches and the building of the lines and the summary; the median of seven runs, and the
// first run. At 11-15 it also times the result window (offscreen) that shows the list, and, for
// scale, the same list with one statement per entry instead of batches.
//
//   cb_bench_fromto [--archive FILE] [--random N] [--cache DIR]
//     --archive FILE  the PDN file of the first library, default ../shared/data/pdn/oca_2.0.pdn
//     --random N      games of the random library, default 100000
//     --cache DIR     where the libraries are kept, default build/bench-cache
#include "appcontext.h"
#include "benchlibraries.h"
#include "benchtiming.h"
#include "boardpictures.h"
#include "database.h"
#include "filepicker.h"
#include "frmfromthisposition.h"
#include "fromtoposition.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "movegen.h"
#include "positioncodes.h"
#include "recordbuffer.h"
#include "recordtext.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "silentprompter.h"
#include "transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace cb;

namespace {

constexpr int Runs = 7;
constexpr int DrawnPositions = 10;

struct NoFilePicker : FilePicker {
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
};

using bench::Timing;

// Runs work Runs times; the first run and the median of all.
Timing timeRuns(const std::function<void()>& work)
{
    return bench::timeRuns(Runs, work);
}

bool fail(const QString& what)
{
    std::fprintf(stderr, "cb_bench_fromto: %s\n", qPrintable(what));
    return false;
}

// A position to search: its codes and side to move, and a name for the figures.
struct Probe {
    std::string name;
    Codes codes;
    int side = SideBlack;
};

Probe after1115()
{
    Position p = Position::standardStart();
    playMove(p, 11, 15);
    return {"after 11-15", encode(p).position, p.side};
}

// Ten positions of stored games: games drawn with a fixed seed, each at an entry drawn among
// its first 60 (or all its entries when it has fewer).
std::vector<Probe> drawnProbes(Database& db)
{
    std::vector<std::int64_t> ids;
    if (std::optional<QSqlQuery> q =
            db.select(QStringLiteral(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")")))
        while (q->next()) ids.push_back(q->value(0).toLongLong());
    std::vector<Probe> probes;
    if (ids.empty()) return probes;
    std::uint64_t state = 20261222;
    const auto next = [&](std::uint64_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % bound;
    };
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameStorage storage(db);
    for (int tries = 0; probes.size() < DrawnPositions && tries < 100; ++tries) {
        const std::int64_t id = ids[next(ids.size())];
        GameDocument doc(prompter, flags);
        if (storage.load(doc, id) || doc.moveCount() < 1) continue;
        const int entry =
            1 + static_cast<int>(next(static_cast<std::uint64_t>(std::min(doc.moveCount(), 60))));
        doc.positionAtEntry(entry);
        probes.push_back({"game " + std::to_string(id) + " entry " + std::to_string(entry),
                          doc.codes().position, doc.sideToMove()});
    }
    return probes;
}

struct Measured {
    Timing timing;
    std::size_t lines = 0;
    std::size_t games = 0;
};

Measured measure(Database& db, const Probe& probe, FromToKind kind)
{
    Measured m;
    m.timing = timeRuns([&] {
        const std::optional<PositionRow> row = lookUpPosition(db, probe.codes);
        if (!row || !row->found) return;
        const std::optional<FromToList> list = fromToPosition(db, kind, probe.side, row->games);
        if (!list) return;
        m.lines = list->lines.size();
    });
    if (const std::optional<PositionRow> row = lookUpPosition(db, probe.codes)) {
        std::vector<PositionOccurrence> o = positionOccurrences(row->games);
        std::vector<std::int64_t> ids;
        for (const PositionOccurrence& x : o) ids.push_back(x.gameId);
        std::sort(ids.begin(), ids.end());
        m.games = static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
    }
    return m;
}

// The same list with one statement per entry, as a reader without batches would make it.
Timing perEntry(Database& db, const Probe& probe)
{
    return timeRuns([&] {
        const std::optional<PositionRow> row = lookUpPosition(db, probe.codes);
        if (!row || !row->found) return;
        const std::vector<PositionOccurrence> occurrences = positionOccurrences(row->games);
        std::optional<QSqlQuery> q = db.prepare(QStringLiteral(
            R"sql(SELECT g."GameID", p1."Last Name", p1."First Name(s)", p2."Last Name", p2."First Name(s)", )sql"
            R"sql(g."Initial Position/Moves" FROM "Games" g LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1" )sql"
            R"sql(LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2" WHERE g."GameID" = ?)sql"));
        FromToGames games;
        for (const PositionOccurrence& o : occurrences) {
            if (!q || !db.run(*q, {QVariant::fromValue(o.gameId)})) return;
            if (!q->next()) continue;
            FromToGame& game = games[o.gameId];
            game.black = q->value(1).toString();
            game.white = q->value(3).toString();
            game.record = q->value(5).toByteArray();
        }
        buildFromToList(FromToKind::From, probe.side, occurrences, games);
    });
}

// The result window of From this position as the game window opens it (its list filled).
Timing window(AppContext& context, const Probe& probe)
{
    return timeRuns([&] {
        const std::optional<PositionRow> row = lookUpPosition(context.database, probe.codes);
        if (!row || !row->found) return;
        context.buffer[0] = row->games;
        context.buffer[1] = probe.side;
        frmFromThisPosition result(context, nullptr);
        result.lstGames().count();
    });
}

// Time per line of both commands at 11-15, in microseconds, for the ratio between the libraries.
struct PerLine {
    double from = 0;
    double to = 0;
};

PerLine benchLibrary(const char* title, const QString& path, const QString& folder)
{
    PerLine perLine;
    Database db;
    if (!db.open(path)) {
        fail(db.lastError());
        return perLine;
    }
    const double games = db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Games")")).value_or(0).toDouble();
    const double rows =
        db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")")).value_or(0).toDouble();
    std::printf("\n== %s: %.0f games, %.0f positions (%s)\n", title, games, rows, qPrintable(path));

    const Probe start = after1115();
    for (FromToKind kind : {FromToKind::From, FromToKind::To}) {
        const Measured m = measure(db, start, kind);
        std::printf(
            "%-4s %-26s %6zu lines, %6zu games (%4.1f%% of the library): median %7.2f ms, first %7.2f ms\n",
            kind == FromToKind::From ? "From" : "To", start.name.c_str(), m.lines, m.games,
            100.0 * static_cast<double>(m.games) / games, m.timing.median, m.timing.first);
        if (m.lines > 0)
            (kind == FromToKind::From ? perLine.from : perLine.to) =
                m.timing.median * 1000 / static_cast<double>(m.lines);
    }
    const Measured batched = measure(db, start, FromToKind::From);
    if (const std::optional<PositionRow> row = lookUpPosition(db, start.codes); row && row->found) {
        const std::vector<PositionOccurrence> occurrences = positionOccurrences(row->games);
        FromToGames read;
        // Inside one snapshot, as the command reads them.
        const Timing reading = timeRuns([&] {
            Transaction snapshot(db, Transaction::Kind::Snapshot);
            db.scalar(QStringLiteral(R"(SELECT count(*) FROM "sqlite_schema")"));
            read = readFromToGames(db, occurrences).value_or(FromToGames{});
        });
        const Timing building =
            timeRuns([&] { buildFromToList(FromToKind::From, start.side, occurrences, read); });
        std::printf("     of which reading the games %7.2f ms, building the lines %7.2f ms\n", reading.median,
                    building.median);
    }
    const Timing single = perEntry(db, start);
    std::printf(
        "     one statement per entry instead of batches: median %7.2f ms (%.1f x the batched read)\n",
        single.median, single.median / batched.timing.median);

    SilentPrompter prompter;
    NoFilePicker picker;
    SettingsFile settings(folder + QStringLiteral("/crownb2.ini"), prompter);
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, picker, settings, db, buffer, flags, pictures};
    const Timing shown = window(context, start);
    std::printf("     the result window with its list filled: median %7.2f ms (%.2f x the list alone)\n",
                shown.median, shown.median / batched.timing.median);

    std::vector<double> fromMedians;
    std::vector<double> toMedians;
    for (const Probe& probe : drawnProbes(db)) {
        const Measured from = measure(db, probe, FromToKind::From);
        const Measured to = measure(db, probe, FromToKind::To);
        fromMedians.push_back(from.timing.median);
        toMedians.push_back(to.timing.median);
        std::printf("     %-26s %6zu lines: From median %6.2f ms, To median %6.2f ms\n", probe.name.c_str(),
                    from.lines, from.timing.median, to.timing.median);
    }
    std::sort(fromMedians.begin(), fromMedians.end());
    std::sort(toMedians.begin(), toMedians.end());
    if (!fromMedians.empty()) {
        const auto median = [](const std::vector<double>& v) {
            return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
        };
        std::printf(
            "     median over the %zu drawn positions: From %.2f ms, To %.2f ms (slowest %.2f / %.2f ms)\n",
            fromMedians.size(), median(fromMedians), median(toMedians), fromMedians.back(), toMedians.back());
    }
    return perLine;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int status = 0;
    const std::optional<bench::BenchLibraries> libraries =
        bench::benchLibraries(argc, argv, "cb_bench_fromto", QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn"),
                              QStringLiteral(CB_BENCH_CACHE_DIR), status);
    if (!libraries) return status;
    const QString& archiveLibrary = libraries->archive;
    const QString& randomLibrary = libraries->random;

    std::printf("targets: under 100 ms after 11-15 on the archive; under 10 ms median at positions drawn "
                "from games\n");
    const PerLine a = benchLibrary("archive", archiveLibrary, libraries->cache);
    const PerLine r = benchLibrary("random library", randomLibrary, libraries->cache);
    if (a.from > 0 && a.to > 0)
        std::printf("\ntime per line after 11-15, random library / archive (1 = linear): From %.2f (%.2f / %.2f us), "
                    "To %.2f (%.2f / %.2f us)\n",
                    r.from / a.from, r.from, a.from, r.to / a.to, r.to, a.to);
    return 0;
}
