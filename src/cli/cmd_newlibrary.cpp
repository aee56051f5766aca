/*
 * Creates a library from a database file of the program's installation, or prints how many games
 * and positions an existing one holds. Both commands set up the application object before they
 * touch a database, and report trouble through failure(), which gives them status 1.
 */
#include "commands.h"

#include "clilibrary.h"
#include "database.h"
#include "libraryfile.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace cb::cli {
namespace {

// The SQL driver needs an application object; the tool has no windows, so a core one does.
std::unique_ptr<QCoreApplication> coreApplication()
{
    // Qt allows one application object at a time. Null means that the caller owns none and the
    // existing one serves.
    if (QCoreApplication::instance()) return nullptr;
    // QCoreApplication keeps references to argc and argv, so these must outlive it; locals of the
    // function would be gone once it returns.
    static int argc = 1;
    static char name[] = "crownbook-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

int failure(const QString& message)
{
    std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(message));
    return 1;
}

// A lone "-" and an empty text are no options, so they go on to be treated as paths.
bool isOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

} // namespace

int runNewLibrary(const Args& args)
{
    if (args.size() != 1 || isOption(args[0])) return usage("new-library PATH");
    const auto app = coreApplication();
    const std::optional<QString> path = pathArgument(args[0]);
    if (!path) return 1;
    if (const std::optional<QString> problem =
            createLibrary(installationFile(QStringLiteral("crownb2t.db")), *path))
        return failure(*problem);
    std::printf("Created the library %s\n", qPrintable(QDir::toNativeSeparators(*path)));
    return 0;
}

int runInfo(const Args& args)
{
    if (args.size() != 1 || isOption(args[0])) return usage("info LIBRARY");
    // Declared before the database, so that it is destroyed after it.
    const auto app = coreApplication();
    const std::optional<QString> path = pathArgument(args[0]);
    if (!path) return 1;
    Database db;
    if (!db.open(*path)) return failure(db.lastError());
    const std::optional<QVariant> games = db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Games")"));
    const std::optional<QVariant> positions =
        db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")"));
    if (!games || !positions) return failure(db.lastError());
    std::printf("Database contains %lld games and %lld unique positions.\n", games->toLongLong(),
                positions->toLongLong());
    return 0;
}

} // namespace cb::cli
