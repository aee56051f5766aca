/*
 * Checks, creates and opens libraries, each either an SQLite file or an address on a server.
 * Creating one first checks its template, then copies the template's file or hands an open
 * connection to the server code. Work on SQLite files runs in short-lived private connections,
 * whose names are URIs when the mode of opening matters. Failures travel as optional text: an
 * empty optional means success, and any text is the message for the user.
 */
#include "libraryfile.h"

#include "enginehandle.h"
#include "serveraddress.h"
#include "serverlibrary.h"
#include "sqlscript.h"
#include "strictnames.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <functional>

#include <unistd.h>

namespace cb {
namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The database's own text is empty when the failure arose in the Qt driver, so the driver's text
// stands in and the message is not blank.
QString sqlError(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// Runs work on a private connection to name opened with options, and removes the connection
// afterwards whatever happens.
std::optional<QString> withConnection(const QString& name, const QString& options,
                                      const std::function<std::optional<QString>(QSqlDatabase&)>& work)
{
    // Adding a connection under a name already in use replaces the earlier one, so each call takes
    // its own number, also when threads call at once. Only the uniqueness of the number matters,
    // hence the relaxed order.
    static QAtomicInt counter;
    const QString connection = QStringLiteral("crownbook-file-%1").arg(counter.fetchAndAddRelaxed(1));
    std::optional<QString> problem;
    {
        // The inner block ends this handle's life before the connection is removed: Qt warns about
        // a connection still in use if a copy of the handle is left. Queries made by work must be
        // gone by then too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(name);
        db.setConnectOptions(options);
        if (!db.open())
            problem = sqlError(db.lastError());
        else
            problem = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

} // namespace

QString sqliteUri(const QString& path, const QString& mode)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=") + mode;
}

bool readableOnlyAsUnchanging(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Bytes 18 and 19 of the header, the versions to write and to read with, are 2 in the log's
    // mode.
    const QByteArray header = file.read(20);
    file.close();
    if (header.size() < 20 || header[18] != 2 || header[19] != 2) return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Reading in the log's mode normally needs the -shm file beside the library, which cannot be
    // made in a folder without write permission. Where it can be made, ordinary reading works.
    if (::access(folder.constData(), W_OK) == 0) return false;
    // A -wal file may hold commits not yet in the library, which an immutable connection would
    // ignore, so both companions must be absent.
    return !QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-shm"));
}

QString readingUri(const QString& path)
{
    return sqliteUri(path, readableOnlyAsUnchanging(path) ? QStringLiteral("ro&immutable=1") : QStringLiteral("ro"));
}

std::optional<QString> libraryNameProblem(const QString& path)
{
    // Counts the bytes of the encoded name, not its characters: in UTF-8 an "é" counts as two. The
    // folder's part of the path does not count.
    const qsizetype length = QFile::encodeName(QFileInfo(path).fileName()).size();
    if (length <= MaxLibraryNameBytes) return std::nullopt;
    return QStringLiteral("The name of the library %1 is %2 bytes long; a library's name may have at most %3, "
                          "because the database engine keeps a journal beside it whose name is 8 bytes longer "
                          "and a file name may have at most 255.")
        .arg(shown(path))
        .arg(length)
        .arg(MaxLibraryNameBytes);
}

std::optional<QString> withTemplateConnection(const QString& path,
                                              const std::function<std::optional<QString>(QSqlDatabase&)>& work)
{
    // The URI flag makes the engine read the name as a URI, so that its mode takes effect.
    return withConnection(sqliteUri(path, QStringLiteral("ro")),
                          QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"), work);
}

std::optional<QString> checkLibrary(const QString& path)
{
    // Must come before the file tests, since a server's address is no path.
    if (ServerAddress::isServerAddress(path))
        return withServerConnection(path, [&](QSqlDatabase& db) { return checkServerLibrary(db, path); });
    const QFileInfo info(path);
    if (path.isEmpty()) return QStringLiteral("No library file was named.");
    if (!info.exists()) return QStringLiteral("The library %1 does not exist.").arg(shown(path));
    if (std::optional<QString> problem = libraryNameProblem(path)) return problem;
    if (info.isDir()) return QStringLiteral("%1 is a folder, not a library file.").arg(shown(path));
    // A FIFO would block the reading below, and a device may never end.
    if (!info.isFile())
        return QStringLiteral(
                   "%1 is not a library file: it is a FIFO, a device or a socket, not a regular file.")
            .arg(shown(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The library %1 cannot be read: %2").arg(shown(path), file.errorString());
    static const QByteArray header("SQLite format 3\0", 16);
    // The terminating zero is the sixteenth byte compared. An empty or shorter file yields fewer
    // bytes and so fails here too.
    if (file.read(header.size()) != header)
        return QStringLiteral("%1 is not a Crownbook library: it is not a database file.").arg(shown(path));
    file.close();

    // A journal beside the file means the program ended in the middle of a write. The engine
    // rolls it back when the library is next read, which only a connection that may write can
    // do; "rw" still never creates a file.
    const bool hotJournal = QFileInfo::exists(path + QStringLiteral("-journal"));
    return withConnection(
        hotJournal ? sqliteUri(path, QStringLiteral("rw")) : readingUri(path),
        hotJournal ? QStringLiteral("QSQLITE_OPEN_URI") : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"),
        [&](QSqlDatabase& db) -> std::optional<QString> {
            QSqlQuery query(db);
            // SQLite puts off reading the file until the first statement, so a lock or a damaged
            // file shows up here rather than when the connection opens.
            if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                // A library that another program holds locked while it writes is busy, not
                // unreadable: the engine's failures that have words of their own are given in them.
                const QSqlError error = query.lastError();
                const QString worded = engineMessage(error.nativeErrorCode().toInt(), error.databaseText());
                if (!error.databaseText().isEmpty() && worded != error.databaseText()) return worded;
                return QStringLiteral("The library %1 cannot be read: %2").arg(shown(path), sqlError(error));
            }
            QStringList present;
            while (query.next()) present << query.value(0).toString();
            // Further tables do no harm; a view of the right name does not count, as the query
            // lists tables only.
            for (const QString& table : firstVersionTables()) {
                if (!present.contains(table))
                    return QStringLiteral("%1 is not a Crownbook library: it has no table \"%2\".")
                        .arg(shown(path), table);
            }
            return std::nullopt;
        });
}

std::optional<QString> createTemplate(const QString& path)
{
    if (QFileInfo::exists(path)) return QStringLiteral("%1 exists already.").arg(shown(path));
    const QStringList statements = sqlStatements(schemaScript(sqliteDialect()));
    if (statements.isEmpty()) return QStringLiteral("The schema script is missing from the program.");

    // Without options the path is a plain file name, and the engine creates the file.
    const std::optional<QString> problem =
        withConnection(path, QString(), [&](QSqlDatabase& db) -> std::optional<QString> {
            if (!makeNamesStrict(db)) return QStringLiteral("The engine refused the connection settings.");
            QSqlQuery query(db);
            // One transaction spans the whole schema and its version, so a failing statement
            // leaves none of the earlier ones behind.
            if (!db.transaction()) return sqlError(db.lastError());
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    const QString why = sqlError(query.lastError());
                    db.rollback();
                    // Both texts go in with one call, so a %1 or %2 inside the statement is not
                    // taken for a place to fill.
                    return QStringLiteral("%1\nin the statement: %2").arg(why, statement);
                }
            }
            // The schema's version, for the day the schema changes (SQLite's own header field).
            if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion))) {
                db.rollback();
                return sqlError(query.lastError());
            }
            if (!db.commit()) return sqlError(db.lastError());
            return std::nullopt;
        });
    // The connection is closed by now, and the path was free at the start, so this clears away a
    // half-made template.
    if (problem) QFile::remove(path);
    return problem;
}

std::optional<QString> createLibrary(const QString& templatePath, const QString& path)
{
    const bool onServer = ServerAddress::isServerAddress(path);
    if (!onServer) {
        if (std::optional<QString> problem = libraryNameProblem(path)) return problem;
        if (QFileInfo::exists(path))
            return QStringLiteral("%1 exists already; a new library is never written over another file.")
                .arg(shown(path));
    }
    // Besides refusing a bad template, this rolls back a journal left beside it, before its bytes
    // are copied.
    if (const std::optional<QString> problem = checkLibrary(templatePath))
        return QStringLiteral("The template cannot be used. %1").arg(*problem);
    if (onServer)
        return withTemplateConnection(templatePath,
                                      [&](QSqlDatabase& from) { return createServerLibrary(from, path); });
    QFile source(templatePath);
    // QFile's copy refuses an existing target, so a file that appeared since the test above is
    // kept.
    if (!source.copy(path))
        return QStringLiteral("%1 could not be made: %2").arg(shown(path), source.errorString());
    // The copy inherits the template's permissions; a read-only 0444 becomes 0644, so that the
    // owner can write to the new library.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
    return std::nullopt;
}

} // namespace cb
