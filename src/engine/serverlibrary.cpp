/*
 * Opens PostgreSQL connections for one piece of work at a time, tests whether a database holds a
 * library's tables, and fills an empty one from a template. createServerLibrary() does its work
 * inside withServerConnection(): it refuses a schema that already holds something, begins a
 * transaction, runs the schema statements, copies the rows, moves the key counters on and commits.
 * Problems travel back as texts, and an empty optional means success.
 */
#include "serverlibrary.h"

#include "serveraddress.h"
#include "sqlscript.h"
#include "sqltext.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace cb {
namespace {

// Prefers the database's own message; the driver's text serves when the database gave none.
QString sqlError(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// The tables and views of the database's current schema.
std::optional<QStringList> relations(QSqlDatabase& db, QString& problem)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                   "WHERE table_schema = current_schema()"))) {
        problem = sqlError(query.lastError());
        return std::nullopt;
    }
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

// The counter key of each library table that has one.
struct CounterKey {
    const char* table;
    const char* key;
};
constexpr CounterKey CounterKeys[] = {{"Games", "GameID"},   {"Players", "PlayerID"}, {"Events", "EventID"},
                                      {"Sites", "SiteID"},   {"Results", "ResultID"}, {"Markers", "MarkerID"}};

// Copies every row of every library table from the template (open as from) to the server.
std::optional<QString> copyRows(QSqlDatabase& from, QSqlDatabase& to)
{
    for (const QString& table : libraryTables()) {
        QSqlQuery read(from);
        // The rows are read once from first to last, so the driver need not keep those already
        // passed.
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT * FROM %1").arg(quotedName(table))))
            return QStringLiteral("The template cannot be read: %1").arg(sqlError(read.lastError()));
        // The column names come from the template's result, so each value reaches the column of
        // the same name even where the server's table orders its columns differently.
        const QSqlRecord columns = read.record();
        QStringList names, marks;
        for (int i = 0; i < columns.count(); ++i) {
            names << quotedName(columns.fieldName(i));
            marks << QStringLiteral("?");
        }
        QSqlQuery write(to);
        // Prepared once for each table and then run for each row with new values.
        if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quotedName(table), names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")))))
            return sqlError(write.lastError());
        while (read.next()) {
            for (int i = 0; i < columns.count(); ++i) write.bindValue(i, read.value(i));
            if (!write.exec()) return sqlError(write.lastError());
        }
    }
    // Rows inserted with their keys given do not move the sequence behind the key column, so
    // without this step the next new row could get a key already taken. The false makes setval()
    // hand out the number itself next: a highest key of 7 gives 8, and an empty table gives 0 + 1
    // = 1.
    for (const CounterKey& c : CounterKeys) {
        QSqlQuery next(to);
        next.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT max(%1) FROM %2), 0) "
                                    "+ 1, false)")
                         .arg(quotedName(c.key), quotedName(c.table)));
        // pg_get_serial_sequence() reads its first argument as an identifier and would fold an
        // unquoted Games to lower case; the second is taken literally as a column name, so it goes
        // without quotes.
        next.bindValue(0, quotedName(c.table));
        next.bindValue(1, QString::fromLatin1(c.key));
        if (!next.exec()) return sqlError(next.lastError());
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> withServerConnection(const QString& text,
                                            const std::function<std::optional<QString>(QSqlDatabase&)>& work)
{
    if (std::optional<QString> problem = serverDriverProblem()) return problem;
    QString problem;
    const std::optional<ServerAddress> address = ServerAddress::parse(text, &problem);
    if (!address) return problem;
    // Gives each call a connection name of its own; adding a connection under a name in use would
    // replace the earlier one. Atomic, so that calls on several threads get different numbers.
    static QAtomicInt counter;
    const QString connection = QStringLiteral("crownbook-server-%1").arg(counter.fetchAndAddRelaxed(1));
    std::optional<QString> result;
    {
        // The handle lives only in this block: removeDatabase() must find no QSqlDatabase object
        // still using the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        address->configure(db);
        if (!db.open())
            result = QStringLiteral("The server library %1 cannot be reached: %2")
                         .arg(address->text(), sqlError(db.lastError()));
        else
            result = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

std::optional<QString> checkServerLibrary(QSqlDatabase& db, const QString& address)
{
    QString problem;
    const std::optional<QStringList> present = relations(db, problem);
    if (!present) return QStringLiteral("The server library %1 cannot be read: %2").arg(address, problem);
    // Stops at the first missing table. Names compare with their case, so a table games does not
    // count as Games, and further tables in the schema do no harm.
    for (const QString& table : firstVersionTables()) {
        if (!present->contains(table))
            return QStringLiteral("%1 is not a Crownbook library: it has no table \"%2\".").arg(address, table);
    }
    return std::nullopt;
}

std::optional<QString> createServerLibrary(QSqlDatabase& from, const QString& address)
{
    // Statements that write rows are left out, since the rows come from the template with their
    // keys.
    QStringList schema;
    for (const QString& statement : sqlStatements(schemaScript(postgresqlDialect())))
        if (!writesRows(statement)) schema << statement;
    if (schema.isEmpty()) return QStringLiteral("The schema script is missing from the program.");

    return withServerConnection(address, [&](QSqlDatabase& db) -> std::optional<QString> {
        QString problem;
        const std::optional<QStringList> present = relations(db, problem);
        if (!present) return problem;
        // Tested before BEGIN, so a refusal leaves no transaction to undo.
        if (!present->isEmpty())
            return QStringLiteral("The database of %1 is not empty (it holds \"%2\"); a new library is only made "
                                  "in an empty database.")
                .arg(address, present->first());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN"))) return sqlError(query.lastError());
        std::optional<QString> failure;
        for (const QString& statement : schema) {
            if (!query.exec(statement)) {
                failure = QStringLiteral("%1\nin the statement: %2").arg(sqlError(query.lastError()), statement);
                break;
            }
        }
        // Each step runs only while failure is empty, so the first problem is the one reported.
        if (!failure) failure = copyRows(from, db);
        if (!failure && !query.exec(QStringLiteral("COMMIT"))) failure = sqlError(query.lastError());
        // The outcome of the rollback is not looked at; the caller gets the problem that led to
        // it.
        if (failure) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failure;
    });
}

} // namespace cb
