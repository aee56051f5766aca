/*
 * Builds the two libraries the benchmarks measure and keeps them in a cache folder, so that later
 * runs find them there. Each is filled under a ".part" name and renamed to its final path as the
 * last step, which is why a file at the final path counts as complete and is reused without a look
 * inside. A failure is printed where it happens and travels up as false, then as an empty path,
 * then as the exit status for main.
 */
#include "benchlibraries.h"

#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "libraryimportsink.h"
#include "libraryopenings.h"
#include "pdnimportprogress.h"
#include "randomgames.h"
#include "savebatch.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace cb::bench {
namespace {

// Lets an import run to its end unasked; single errors are dropped, and only the summary's message
// is printed.
struct QuietProgress : PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override {}
};

// Returns false so that a caller can print and give up in one return statement.
bool fail(const QString& what)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    return false;
}

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}


bool makeArchiveLibrary(const QString& path, const QString& pdn)
{
    if (!QFile::exists(pdn)) return fail(QStringLiteral("no file %1").arg(pdn));
    if (!newLibrary(path + QStringLiteral(".part"))) return false;
    {
        // The inner block destroys the database object before the file is renamed below.
        Database db;
        if (!db.open(path + QStringLiteral(".part"))) return fail(db.lastError());
        SilentPrompter prompter;
        SessionFlags flags;
        QuietProgress progress;
        QElapsedTimer t;
        t.start();
        const PdnImportSummary summary =
            importPdnFile(db, prompter, flags, progress, pdn.toStdString(), PdnImportMode::KeepGoing);
        std::printf("imported %s: %s in %.1f s\n", qPrintable(pdn), summary.message.c_str(), seconds(t));
    }
    return QFile::rename(path + QStringLiteral(".part"), path) || fail(QStringLiteral("cannot rename"));
}

bool makeRandomLibrary(const QString& path, int games)
{
    if (!newLibrary(path + QStringLiteral(".part"))) return false;
    {
        Database db;
        if (!db.open(path + QStringLiteral(".part"))) return fail(db.lastError());
        SilentPrompter prompter;
        SessionFlags flags;
        flags.interactive = false;
        GameDocument doc(prompter, flags);
        doc.setNotSpecifiedPlayer(GameStorage(db).notSpecifiedPlayer().value_or(0));
        SaveBatch batch(db);
        if (auto error = batch.begin()) return fail(*error);
        QElapsedTimer t;
        t.start();
        // Seeds count up from 1 and a refused one is passed over: if seed 3 yields no game, the
        // third game comes from seed 4.
        std::uint64_t seed = 1;
        for (int g = 1; g <= games; ++g) {
            while (!makeRandomGame(doc, flags, seed++)) {
            }
            // One document serves all the games, so its number is set to -1 again before each
            // save.
            doc.setGameNumber(-1);
            if (auto failure = batch.save(doc)) return fail(failure->message);
            if (g % 10000 == 0) std::printf("  %d random games saved\n", g), std::fflush(stdout);
        }
        // An early return here or above leaves only the ".part" file, which the next attempt
        // deletes in newLibrary.
        if (auto error = batch.finish()) return fail(*error);
        std::printf("saved %d random games in %.1f s\n", games, seconds(t));
    }
    return QFile::rename(path + QStringLiteral(".part"), path) || fail(QStringLiteral("cannot rename"));
}

// The library at path, made by `make` first when it is not there yet.
template <class Make> QString cached(const QString& cache, const QString& path, Make make)
{
    if (!QDir().mkpath(cache)) return fail(QStringLiteral("cannot make %1").arg(cache)), QString();
    if (QFile::exists(path) || make(path)) return path;
    return {};
}

} // namespace

// Deletes whatever is at path first, so callers pass the ".part" name and not a finished library.
bool newLibrary(const QString& path)
{
    const QString templatePath = path + QStringLiteral(".template");
    QFile::remove(templatePath);
    QFile::remove(path);
    if (auto problem = createLibraryTemplate(templatePath)) return fail(*problem);
    if (auto problem = createLibrary(templatePath, path)) return fail(*problem);
    QFile::remove(templatePath);
    return true;
}

QString archiveLibrary(const QString& cache, const QString& pdn)
{
    // completeBaseName cuts only the last suffix: oca_2.0.pdn gives archive-oca_2.0.db. The folder
    // of the PDN plays no part in the name.
    const QString path = cache + QStringLiteral("/archive-") + QFileInfo(pdn).completeBaseName() + QStringLiteral(".db");
    return cached(cache, path, [&](const QString& p) { return makeArchiveLibrary(p, pdn); });
}

QString randomLibrary(const QString& cache, int games)
{
    const QString path = cache + QStringLiteral("/random-%1.db").arg(games);
    return cached(cache, path, [&](const QString& p) { return makeRandomLibrary(p, games); });
}

// Options come in pairs; a missing value reads as empty and a non-numeric count as 0, and both end
// in the usage text. status is written only when nothing is returned: 2 for bad options, 1 when a
// library could not be made.
std::optional<BenchLibraries> benchLibraries(int argc, char* argv[], const char* program,
                                             const QString& defaultArchive, const QString& defaultCache,
                                             int& status)
{
    QString archive = defaultArchive;
    int randomGames = 100000;
    QString cache = defaultCache;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (option == "--archive" && !value.isEmpty()) {
            archive = value;
        } else if (option == "--random" && value.toInt() > 0) {
            randomGames = value.toInt();
        } else if (option == "--cache" && !value.isEmpty()) {
            cache = value;
        } else {
            std::printf("usage: %s [--archive FILE] [--random N] [--cache DIR]\n", program);
            status = 2;
            return std::nullopt;
        }
    }
    // Made after the loop, so --cache holds for both libraries wherever it stands among the
    // options.
    BenchLibraries libraries{archiveLibrary(cache, archive), randomLibrary(cache, randomGames), cache};
    if (libraries.archive.isEmpty() || libraries.random.isEmpty()) {
        status = 1;
        return std::nullopt;
    }
    return libraries;
}

} // namespace cb::bench
