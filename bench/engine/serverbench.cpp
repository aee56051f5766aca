// A library on a PostgreSQL server against a library file, in one run:
//   - the archive imported by crownbook-cli import-pdn into a new library file and into a new
//     server library (games per second each, and their ratio);
//   - the archive cut into four files, imported by four crownbook-cli processes at once into
//     one new server library (games per second in total), then checked by crownbook-cli check;
//   - exact position searches (the "Positions" row of three codes, its entries read) and a mask
//     scan (every row's codes read and tested against a mask) on both libraries.
//
//   cb_bench_server [PDN-FILE] [--server ADDRESS] [--folder DIR]
//     PDN-FILE          default the master archive of the shared data, pdn/oca_2.0.pdn
//     --server ADDRESS  a server database whose account may create databases; default the
//                       environment's CROWNBOOK_TEST_SERVER (scripts/pgcluster.sh starts one)
//     --folder DIR      where the library file and the four parts are made, default a
//                       temporary folder
// The server databases the run makes are dropped at its end.
#include "boardtypes.h"
#include "database.h"
#include "libraryfile.h"
#include "serveraddress.h"
#include "serverlibrary.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<QString> onServer(const QString& server, const QString& statement)
{
    return withServerConnection(server, [&](QSqlDatabase& db) -> std::optional<QString> {
        QSqlQuery query(db);
        if (query.exec(statement)) return std::nullopt;
        return query.lastError().databaseText();
    });
}

// Runs crownbook-cli with arguments; false (with its messages printed) when it failed.
bool runCli(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(CB_CLI), arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "crownbook-cli %s failed:\n%s\n", qPrintable(arguments.join(' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

int gamesIn(const QString& library)
{
    Database db;
    if (!db.open(library)) return -1;
    return db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Games")")).value_or(-1).toInt();
}

// Cuts the PDN text into `parts` files of whole games (a game starts at its [Event tag).
QStringList split(const QByteArray& pdn, int parts, const QDir& folder)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; (at = pdn.indexOf("[Event ", at)) >= 0; ++at)
        if (at == 0 || pdn[at - 1] == '\n') starts.push_back(at);
    QStringList files;
    for (int p = 0; p < parts; ++p) {
        const std::size_t first = starts.size() * static_cast<std::size_t>(p) / static_cast<std::size_t>(parts);
        const std::size_t last = starts.size() * static_cast<std::size_t>(p + 1) / static_cast<std::size_t>(parts);
        const qsizetype from = starts.empty() ? 0 : starts[first];
        const qsizetype to = last < starts.size() ? starts[last] : pdn.size();
        files << folder.filePath(QStringLiteral("part%1.pdn").arg(p + 1));
        QFile out(files.back());
        if (!out.open(QIODevice::WriteOnly) || out.write(pdn.mid(from, to - from)) < 0) return {};
    }
    return files;
}

struct SearchFigures {
    int lookups = 0;
    double lookupSeconds = 0;
    long long entriesRead = 0;
    long long rowsScanned = 0;
    long long rowsMatched = 0;
    double scanSeconds = 0;
};

// Exact searches for `lookups` positions of the index taken at random (the same ones on every
// library: seed fixed, picked by their rank in code order), then a mask scan over every row.
std::optional<SearchFigures> search(const QString& library, int lookups)
{
    Database db;
    if (!db.open(library)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return std::nullopt;
    }
    SearchFigures f;
    std::vector<Codes> all;
    {
        Transaction snapshot(db, Transaction::Kind::Snapshot);
        std::optional<QSqlQuery> q = db.select(QStringLiteral(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" ORDER BY 1, 2, 3)"));
        if (!q) return std::nullopt;
        while (q->next()) all.push_back({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()});
    }
    if (all.empty()) return f;
    std::mt19937 pick(23);
    std::vector<Codes> wanted;
    for (int i = 0; i < lookups; ++i) wanted.push_back(all[pick() % all.size()]);

    std::optional<QSqlQuery> find = db.prepare(QStringLiteral(
        R"(SELECT "Games" FROM "Positions" WHERE "Position1to4" = ? AND "Position5to8" = ? AND "Position9to12" = ?)"));
    if (!find) return std::nullopt;
    const auto start = Clock::now();
    for (const Codes& c : wanted) {
        if (!db.run(*find, {c.c1, c.c2, c.c3})) return std::nullopt;
        if (find->next()) f.entriesRead += find->value(0).toByteArray().size() / 4;
        find->finish();
    }
    f.lookupSeconds = secondsSince(start);
    f.lookups = lookups;

    // The scan reads every row's codes in one snapshot, as a mask search does, and keeps the
    // rows whose codes agree with the mask's bits (here: the squares of the first code's low
    // half as in the start position).
    const std::uint32_t mask = 0x0000FFFF;
    const std::uint32_t value = static_cast<std::uint32_t>(all.front().c1) & mask;
    const auto scanStart = Clock::now();
    {
        Transaction snapshot(db, Transaction::Kind::Snapshot);
        std::optional<QSqlQuery> q = db.select(
            QStringLiteral(R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions")"));
        if (!q) return std::nullopt;
        while (q->next()) {
            ++f.rowsScanned;
            if ((static_cast<std::uint32_t>(q->value(0).toInt()) & mask) == value) ++f.rowsMatched;
        }
    }
    f.scanSeconds = secondsSince(scanStart);
    return f;
}

void printSearch(const char* name, const SearchFigures& f)
{
    std::printf("  %-8s exact search: %d positions in %.3f s, %.3f ms each (%lld entries read)\n", name, f.lookups,
                f.lookupSeconds, 1000.0 * f.lookupSeconds / std::max(f.lookups, 1), f.entriesRead);
    std::printf("  %-8s mask scan:    %lld rows in %.3f s, %.0f rows/s (%lld matched)\n", name, f.rowsScanned,
                f.scanSeconds, static_cast<double>(f.rowsScanned) / std::max(f.scanSeconds, 1e-9), f.rowsMatched);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString pdn = QStringLiteral(CB_SHARED_DATA_DIR "/pdn/oca_2.0.pdn");
    QString server = qEnvironmentVariable("CROWNBOOK_TEST_SERVER");
    QString folderOption;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            server = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--folder" && i + 1 < argc)
            folderOption = QString::fromLocal8Bit(argv[++i]);
        else if (!arg.empty() && arg[0] != '-')
            pdn = QString::fromLocal8Bit(argv[i]);
        else {
            std::fprintf(stderr, "usage: cb_bench_server [PDN-FILE] [--server ADDRESS] [--folder DIR]\n");
            return 2;
        }
    }
    const std::optional<ServerAddress> address = ServerAddress::parse(server);
    if (server.isEmpty() || !address) {
        std::fprintf(stderr, "cb_bench_server: no server: give --server ADDRESS or set CROWNBOOK_TEST_SERVER "
                             "(scripts/pgcluster.sh starts a throw-away one)\n");
        return 1;
    }
    QFile archive(pdn);
    if (!archive.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cb_bench_server: cannot read %s\n", qPrintable(pdn));
        return 1;
    }
    const QByteArray text = archive.readAll();

    QTemporaryDir scratch;
    const QDir folder(folderOption.isEmpty() ? scratch.path() : folderOption);
    QDir().mkpath(folder.path());
    const QString templatePath = folder.filePath(QStringLiteral("crownb2t.db"));
    const QString file = folder.filePath(QStringLiteral("server-bench.db"));
    QFile::remove(templatePath);
    QFile::remove(file);
    if (const std::optional<QString> problem = createTemplate(templatePath)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }

    // The server databases of the run, dropped at its end.
    QStringList made;
    auto serverLibrary = [&](const char* suffix) -> QString {
        const QString name = QStringLiteral("cbbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
        if (const std::optional<QString> p = onServer(server, QStringLiteral("CREATE DATABASE %1").arg(quotedName(name)))) {
            std::fprintf(stderr, "cannot make a database on the server: %s\n", qPrintable(*p));
            return {};
        }
        made << name;
        const QString library = address->withDatabase(name).text();
        if (const std::optional<QString> p = createLibrary(templatePath, library)) {
            std::fprintf(stderr, "%s\n", qPrintable(*p));
            return {};
        }
        return library;
    };
    int status = 0;
    [&] {
        std::printf("Archive %s\n", qPrintable(QDir::toNativeSeparators(pdn)));
        if (const std::optional<QString> p = createLibrary(templatePath, file)) {
            std::fprintf(stderr, "%s\n", qPrintable(*p));
            status = 1;
            return;
        }
        const QString single = serverLibrary("single");
        const QString four = serverLibrary("four");
        if (single.isEmpty() || four.isEmpty()) {
            status = 1;
            return;
        }

        std::printf("Import by crownbook-cli import-pdn --keep-going, one client:\n");
        auto start = Clock::now();
        if (!runCli({"import-pdn", file, pdn, "--keep-going"})) status = 1;
        const double fileSeconds = secondsSince(start);
        const int fileGames = gamesIn(file);
        start = Clock::now();
        if (!runCli({"import-pdn", single, pdn, "--keep-going"})) status = 1;
        const double serverSeconds = secondsSince(start);
        const int serverGames = gamesIn(single);
        const double fileRate = fileGames / fileSeconds;
        const double serverRate = serverGames / serverSeconds;
        std::printf("  library file: %d games in %.1f s, %.0f games/s\n", fileGames, fileSeconds, fileRate);
        std::printf("  server:       %d games in %.1f s, %.0f games/s (%.2f times the file's rate)\n", serverGames,
                    serverSeconds, serverRate, serverRate / fileRate);

        const QStringList parts = split(text, 4, folder);
        if (parts.size() != 4) {
            std::fprintf(stderr, "cannot write the four parts into %s\n", qPrintable(folder.path()));
            status = 1;
            return;
        }
        std::printf("Four clients at once, a quarter of the archive each, into one server library:\n");
        std::vector<std::unique_ptr<QProcess>> clients;
        start = Clock::now();
        for (const QString& part : parts) {
            clients.push_back(std::make_unique<QProcess>());
            clients.back()->start(QStringLiteral(CB_CLI), {"import-pdn", four, part, "--keep-going"});
        }
        std::vector<double> ends;
        for (auto& c : clients) {
            c->waitForFinished(-1);
            ends.push_back(secondsSince(start));
            if (c->exitCode() != 0) {
                std::fprintf(stderr, "a client failed:\n%s\n", c->readAllStandardError().constData());
                status = 1;
            }
        }
        const double fourSeconds = secondsSince(start);
        const int fourGames = gamesIn(four);
        std::printf("  %d games in %.1f s, %.0f games/s in total (%.2f times one client's rate); clients ended after",
                    fourGames, fourSeconds, fourGames / fourSeconds, fourGames / fourSeconds / serverRate);
        for (double e : ends) std::printf(" %.1f", e);
        std::printf(" s\n");
        QProcess check;
        check.start(QStringLiteral(CB_CLI), {"check", four});
        check.waitForFinished(-1);
        std::printf("  crownbook-cli check: %s", check.readAllStandardOutput().constData());

        std::printf("Searches over the single-client libraries:\n");
        const std::optional<SearchFigures> fileSearch = search(file, 2000);
        const std::optional<SearchFigures> serverSearch = search(single, 2000);
        if (!fileSearch || !serverSearch) {
            status = 1;
            return;
        }
        printSearch("file", *fileSearch);
        printSearch("server", *serverSearch);
        std::printf("  server/file time: exact search %.2f, mask scan %.2f\n",
                    serverSearch->lookupSeconds / std::max(fileSearch->lookupSeconds, 1e-9),
                    serverSearch->scanSeconds / std::max(fileSearch->scanSeconds, 1e-9));
    }();
    for (const QString& name : made)
        onServer(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(name)));
    return status;
}
