/*
 * Prepares a temporary table for the bulk path by sending its statements as one text through
 * libpq; without libpq it only reports that.
 */
#include "stagingtable.h"

#include "database.h"
#include "servercopy.h"
#include "sqltext.h"

namespace cb {

#ifdef CB_HAVE_LIBPQ
std::optional<QString> makeStagingTable(Database& db, const QString& table, const QString& columns,
                                        const QString& then)
{
    // A table that exists already keeps its columns whatever columns says, so a name must go with
    // the same definitions throughout a session.
    QString sql = QStringLiteral("SET LOCAL client_min_messages = warning; CREATE TEMPORARY TABLE IF NOT EXISTS "
                                 "%1 (%2) ON COMMIT DELETE ROWS; DELETE FROM %1")
                      .arg(quotedName(table), columns);
    if (!then.isEmpty()) sql += QStringLiteral("; ") + then;
    if (db.injectedFailure()) return db.lastError();
    std::optional<ServerOutcome> outcome = runOnServer(db.connection(), sql);
    if (!outcome) outcome = ServerOutcome{QStringLiteral("The server connection is not open"), QString()};
    // Noted on db because runOnServer() goes around the Database object.
    if (outcome->failure) db.noteFailure(*outcome->failure, sql);
    return outcome->failure;
}
#else
std::optional<QString> makeStagingTable(Database&, const QString&, const QString&, const QString&)
{
    return QStringLiteral("This program was built without libpq");
}
#endif

} // namespace cb
