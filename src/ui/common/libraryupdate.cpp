/*
 * Has the openings of the open library's games worked out in one run, reporting progress through
 * the host's status line and failure through the prompter.
 */
#include "libraryupdate.h"

#include "appcontext.h"
#include "busycursor.h"
#include "database.h"
#include "libraryopenings.h"
#include "prompter.h"
#include "windowhost.h"

#include <QCoreApplication>

namespace cb {

void bringLibraryUpToDate(AppContext& context)
{
    Database& db = context.database;
    if (!db.isOpen() || db.writeProblem()) return;
    LibraryOpenings openings(db);
    const std::optional<std::int64_t> waiting = openings.gamesToWorkOut();
    const bool namesMissing = !waiting; // let the run below report the engine's message
    if (!namesMissing && *waiting == 0) {
        // With no game waiting, names can still be missing; this path returns before the busy
        // pointer and the status texts.
        if (const std::optional<QString> failure = openings.addMissingNames())
            context.prompter.error(failure->toStdString());
        return;
    }
    BusyCursor busy;
    const auto status = [&](const QString& text) {
        if (context.host) context.host->SetStatus(text);
    };
    status(QStringLiteral("Working out the openings of the games..."));
    const std::optional<QString> failure = openings.bringUpToDate([&](std::int64_t done, std::int64_t total) {
        status(QStringLiteral("Working out the openings of the games: %1 of %2...").arg(done).arg(total));
        // Repaints the windows while clicks and keys stay queued, so no command starts during the
        // run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    status(QStringLiteral("Ready"));
    // Ends the busy pointer before a message appears, not at scope end.
    busy.restore();
    if (failure) context.prompter.error(failure->toStdString());
}

} // namespace cb
