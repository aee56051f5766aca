#include "schemaupgrade.h"

#include "sqlscript.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace cb {
namespace {

QString sqlError(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// The statement of the schema script that begins with `start`; empty when there is none.
QString scriptStatement(const QStringList& statements, const QString& start)
{
    for (const QString& statement : statements)
        if (statement.startsWith(start)) return statement;
    return {};
}

} // namespace

std::optional<bool> hasOpeningColumn(QSqlDatabase& db, bool onServer)
{
    QSqlQuery query(db);
    const bool read =
        onServer ? query.exec(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = "
                                             "current_schema() AND table_name = 'Games' AND column_name = 'Opening'"))
                 : query.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('Games') WHERE name = 'Opening'"));
    if (!read) return std::nullopt;
    return query.next();
}

std::optional<QString> bringSchemaUpToDate(QSqlDatabase& db, bool onServer, const QString& shown)
{
    const auto refused = [&](const QString& why) {
        return QStringLiteral("The library %1 was made by an earlier version of Crownbook, and bringing it up to "
                              "date failed: %2 It has to be opened once where it can be changed (a file that may be "
                              "written; on a server, the account that owns its tables).")
            .arg(shown, why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
    };
    const std::optional<bool> upToDate = hasOpeningColumn(db, onServer);
    if (!upToDate) return QStringLiteral("The library %1 cannot be read: %2").arg(shown, sqlError(db.lastError()));
    if (*upToDate) return std::nullopt;

    const QStringList script =
        sqlStatements(schemaScript(onServer ? postgresqlDialect() : sqliteDialect()));
    QStringList statements{QStringLiteral(R"(ALTER TABLE "Games" ADD COLUMN "Opening" INTEGER)"),
                           scriptStatement(script, QStringLiteral(R"(CREATE TABLE "Openings")")),
                           scriptStatement(script, QStringLiteral(R"(CREATE INDEX "Games Opening")")),
                           // A stored query gone missing is made again, as a compaction would.
                           QStringLiteral(R"(DROP VIEW IF EXISTS "qryGamesList")"),
                           scriptStatement(script, QStringLiteral(R"(CREATE VIEW "qryGamesList")"))};
    if (statements.contains(QString())) return refused(QStringLiteral("The schema script is missing from the program."));
    if (!onServer) statements << QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion);

    QSqlQuery query(db);
    // The file engine takes its write lock at once, and on a server the table is locked, so no
    // other program writes in between. Another program may have brought the library up to
    // date while this one waited for the lock: then there is nothing left to do.
    if (!query.exec(onServer ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")) ||
        (onServer && !query.exec(QStringLiteral(R"(LOCK TABLE "Games" IN ACCESS EXCLUSIVE MODE)")))) {
        const QString why = sqlError(query.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return refused(why);
    }
    const std::optional<bool> doneMeanwhile = hasOpeningColumn(db, onServer);
    if (!doneMeanwhile || *doneMeanwhile) {
        const QString why = sqlError(db.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (!doneMeanwhile) return QStringLiteral("The library %1 cannot be read: %2").arg(shown, why);
        return std::nullopt;
    }
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            const QString why = sqlError(query.lastError());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return refused(why);
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QString why = sqlError(query.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return refused(why);
    }
    return std::nullopt;
}

} // namespace cb
