#include "database.h"

#include "enginehandle.h"
#include "libraryfile.h"
#include "schemaupgrade.h"
#include "serveraddress.h"
#include "servercopy.h"
#include "serverlibrary.h"
#include "strictnames.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace cb {
namespace {

Q_LOGGING_CATEGORY(lcDatabase, "crownbook.db")

} // namespace

namespace {

QString engineText(const QSqlError& error, Database::Engine engine = Database::Engine::SQLite)
{
    // A server's error code is its SQLSTATE, five characters, which says nothing about a busy
    // file.
    if (!error.databaseText().isEmpty())
        return engine == Database::Engine::SQLite ? engineMessage(error.nativeErrorCode().toInt(), error.databaseText())
                                                  : serverMessageText(error.databaseText());
    if (!error.driverText().isEmpty()) return error.driverText();
    return QStringLiteral("Unknown database error");
}

QString describeValues(const QVariantList& values)
{
    QStringList parts;
    for (const QVariant& v : values) {
        if (v.isNull())
            parts << QStringLiteral("Null");
        else if (v.typeId() == QMetaType::QByteArray)
            parts << QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
        else if (v.typeId() == QMetaType::QString)
            parts << QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        else
            parts << v.toString();
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

Database::Database()
{
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("crownbook-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
    tellClosed(true);
}

bool Database::open(const QString& path, Access access)
{
    close();
    m_readOnly = access == Access::ReadOnly;
    if (ServerAddress::isServerAddress(path)) return openServer(path);
    if (const std::optional<QString> problem = checkLibrary(path)) return fail(*problem);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw opens the file for reading and writing but never creates it, even if it
    // disappeared after the check. A file that can only be read is opened for reading alone,
    // and writeProblem() says why nothing can be written; so is every file opened with
    // Access::ReadOnly.
    db.setDatabaseName(m_readOnly || readableOnlyAsUnchanging(path) ? readingUri(path)
                                                                    : sqliteUri(path, QStringLiteral("rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
                             .arg(BusyTimeoutMs)
                             .arg(m_readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    // Every commit reaches the disk before it counts as done, in either journal.
    std::optional<QString> refusal;
    if (!db.open() || !makeNamesStrict(db) || !QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = FULL")))
        refusal = db.isOpen() ? QStringLiteral("The engine refused the connection settings") : engineText(db.lastError());
    else if (!m_readOnly)
        refusal = bringSchemaUpToDate(db, false, QDir::toNativeSeparators(path));
    if (refusal) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return fail(*refusal);
    }
    m_path = path;
    // A run that crashed left its write-ahead log: its committed flushes go into the library
    // now, and the log goes. Should another program have the library open, the log stays until
    // the last one closes it.
    if (!m_readOnly) useRollbackJournal(Wait::Not);
    return true;
}

bool Database::openServer(const QString& address)
{
    if (std::optional<QString> problem = serverDriverProblem()) return fail(*problem);
    QString problem;
    const std::optional<ServerAddress> server = ServerAddress::parse(address, &problem);
    if (!server) return fail(problem);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    server->configure(db);
    std::optional<QString> refusal;
    if (!db.open())
        refusal = QStringLiteral("The server library %1 cannot be reached: %2")
                      .arg(server->text(), engineText(db.lastError(), Engine::PostgreSQL));
    else
        refusal = checkServerLibrary(db, server->text());
    if (!refusal && !m_readOnly) refusal = bringSchemaUpToDate(db, true, server->text());
    // Reading only: the server refuses every write of this connection.
    if (!refusal && m_readOnly &&
        !QSqlQuery(db).exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
        refusal = engineText(db.lastError(), Engine::PostgreSQL);
    if (refusal) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return fail(*refusal);
    }
    m_path = address;
    m_engine = Engine::PostgreSQL;
    return true;
}

SchemaDialect Database::dialect() const
{
    return onServer() ? postgresqlDialect() : sqliteDialect();
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connectionName)) return;
    settleAhead();
    m_aheadFailure.reset();
    m_positionsWritten.clear();
    m_inTransaction = false;
    tellClosed(false);
    if (isOpen() && !onServer() && !m_readOnly) {
        leaveBulkMode();
        // A log that a reader kept in use at the end of a run goes now, if nothing reads any more.
        useRollbackJournal(Wait::Not);
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
    m_engine = Engine::SQLite;
}

std::optional<QString> Database::writeProblem() const
{
    if (!isOpen()) return QStringLiteral("No library is open.");
    // A server library has no file here: the server's grants decide, and its refusal reaches
    // the first write.
    if (onServer()) return std::nullopt;
    const QString shown = QDir::toNativeSeparators(m_path);
    const bool readOnly = [&] {
        sqlite3* engine = sqliteHandle(connection());
        return engine && sqlite3_db_readonly(engine, "main") == 1;
    }();
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const bool folderReadOnly = ::access(folder.constData(), W_OK) != 0;
    // A file that can be written in a folder that cannot: the folder is what stops the writing.
    // So is it for a library that is only read because its folder is read-only.
    if (readOnly && (!folderReadOnly || ::access(QFile::encodeName(m_path).constData(), W_OK) != 0))
        return QStringLiteral("The library %1 cannot be written: the file is read-only.").arg(shown);
    if (folderReadOnly)
        return QStringLiteral("The library %1 cannot be written: its folder is read-only, and a library "
                              "needs its folder to write in.")
            .arg(shown);
    if (readOnly) return QStringLiteral("The library %1 cannot be written: the file is read-only.").arg(shown);
    return std::nullopt;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    settleAhead();
    return rawConnection();
}

QSqlDatabase Database::rawConnection() const
{
    return QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                    : QSqlDatabase();
}

bool Database::begin()
{
    return beginWith(onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")
                                : QStringLiteral("BEGIN IMMEDIATE"));
}

bool Database::beginSnapshot()
{
    // SQLite's reader keeps the snapshot of its first read until it ends; a server gives each
    // statement a new one unless asked for one snapshot for the whole transaction.
    return beginWith(onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                : QStringLiteral("BEGIN"));
}

void Database::failStatementAt(int n)
{
    m_failAt = n;
}

bool Database::injectedFailure()
{
    if (m_failAt <= 0 || --m_failAt > 0) return false;
    fail(QStringLiteral("disk I/O error (injected)"));
    return true;
}

bool Database::beginWith(const QString& statement)
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) return fail(QStringLiteral("No library is open"));
    if (injectedFailure()) return false;
    QSqlQuery q(db);
    if (!q.exec(statement)) return fail(failureText(q.lastError()));
    m_failedInTransaction = false;
    m_inTransaction = true;
    m_aheadFailure.reset();
    m_positionsWritten.clear();
    return true;
}

bool Database::commit()
{
    if (awaitAhead()) return false;
    if (injectedFailure()) return false;
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("COMMIT"))) return fail(failureText(q.lastError()));
    m_inTransaction = false;
    std::vector<Codes> written;
    written.swap(m_positionsWritten);
    if (!written.empty()) {
        for (IndexObserver* observer : std::vector<IndexObserver*>(m_indexObservers))
            observer->positionsWritten(written);
    }
    return true;
}

bool Database::rollback()
{
    QSqlQuery q(connection());
    m_inTransaction = false;
    m_positionsWritten.clear();
    m_aheadFailure.reset();
    if (q.exec(QStringLiteral("ROLLBACK"))) return true;
    const QString text = failureText(q.lastError());
    if (m_failedInTransaction) {
        qCWarning(lcDatabase).noquote() << "rollback after a failure:" << text;
        return false;
    }
    return fail(text);
}

void Database::setBusyTimeout(int milliseconds)
{
    if (sqlite3* engine = sqliteHandle(connection())) sqlite3_busy_timeout(engine, milliseconds);
}

void Database::addIndexObserver(IndexObserver* observer)
{
    if (std::find(m_indexObservers.begin(), m_indexObservers.end(), observer) == m_indexObservers.end())
        m_indexObservers.push_back(observer);
}

void Database::removeIndexObserver(IndexObserver* observer)
{
    m_indexObservers.erase(std::remove(m_indexObservers.begin(), m_indexObservers.end(), observer),
                           m_indexObservers.end());
}

void Database::notePositionsWritten(std::vector<Codes> codes)
{
    if (codes.empty() || m_indexObservers.empty()) return;
    if (!m_inTransaction) {
        for (IndexObserver* observer : std::vector<IndexObserver*>(m_indexObservers))
            observer->positionsWritten(codes);
        return;
    }
    if (m_positionsWritten.empty())
        m_positionsWritten = std::move(codes);
    else
        m_positionsWritten.insert(m_positionsWritten.end(), codes.begin(), codes.end());
}

void Database::tellClosed(bool destroyed)
{
    for (IndexObserver* observer : std::vector<IndexObserver*>(m_indexObservers))
        observer->libraryClosed(destroyed);
}

bool Database::enterBulkMode(BulkStart start)
{
    // A server has no bulk settings of a client's own: its log and cache are the server's.
    if (onServer()) return false;
    if (!m_bulk) {
        const std::optional<QVariant> cacheSize = scalar(QStringLiteral("PRAGMA cache_size"));
        if (!cacheSize || !execute(QStringLiteral("PRAGMA cache_size = -%1").arg(BulkCacheKiB))) return false;
        m_normalCacheSize = cacheSize->toInt();
        m_bulk = true;
    }
    if (m_bulkLog || start == BulkStart::InJournal) return m_bulkLog;
    const std::optional<QVariant> mode = scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    m_bulkLog = mode && mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (m_bulkLog) execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    return m_bulkLog;
}

bool Database::checkpoint()
{
    if (!m_bulkLog) return true;
    // One row: whether a reader held the checkpoint back, the frames in the log, the frames
    // copied.
    std::optional<QSqlQuery> q = select(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    return q && q->next() && q->value(0).toInt() == 0 && q->value(1).toInt() == q->value(2).toInt();
}

void Database::leaveBulkMode()
{
    if (!m_bulk) return;
    m_bulk = false;
    m_bulkLog = false;
    // The log's own automatic checkpoints come back in case it stays in use for now.
    execute(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    useRollbackJournal();
    execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_normalCacheSize));
}

bool Database::useRollbackJournal(Wait wait)
{
    // Asking the mode reads nothing that another writer holds. Switching back checkpoints the
    // whole log into the library and deletes the log files; it needs the library to itself, and
    // another program that has it open through the log refuses it at once, whatever the wait.
    // The log then stays until the last of them closes the library or the next program to open
    // it alone switches back: a refusal is no failure and is not reported. Only a wait for the
    // switch waits for another program's write in progress.
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return true;
    q.finish();
    sqlite3* engine = sqliteHandle(db);
    if (engine && wait == Wait::Not) sqlite3_busy_timeout(engine, 0);
    const bool switched = q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) && q.next() &&
                          q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (engine && wait == Wait::Not) sqlite3_busy_timeout(engine, BusyTimeoutMs);
    return switched;
}

std::optional<QSqlQuery> Database::prepare(const QString& sql)
{
    return prepared(sql, {});
}

std::optional<QSqlQuery> Database::prepared(const QString& sql, const QVariantList& values)
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        fail(QStringLiteral("No library is open"));
        return std::nullopt;
    }
    QSqlQuery query(db);
    // Forward-only results on a server come row by row over the one connection, and a second
    // statement run meanwhile discards the rest of them; the program often reads one result
    // while running others, so a server's results are fetched whole.
    query.setForwardOnly(!onServer());
    if (!query.prepare(sql)) {
        failed(query, values);
        return std::nullopt;
    }
    return query;
}

bool Database::run(QSqlQuery& query, const QVariantList& values)
{
    settleAhead();
    if (injectedFailure()) return false;
    for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(static_cast<int>(i), values[i]);
    return query.exec() || failed(query, values);
}

std::optional<QSqlQuery> Database::select(const QString& sql, const QVariantList& values)
{
    if (onServer() && values.isEmpty()) {
        // A server prepares only queries and row changes, not the schema statements some
        // callers run, and a statement without values gains nothing from being prepared.
        QSqlQuery query(connection());
        if (!query.exec(sql)) {
            failed(query, values);
            return std::nullopt;
        }
        return query;
    }
    std::optional<QSqlQuery> query = prepared(sql, values);
    if (!query || !run(*query, values)) return std::nullopt;
    return query;
}

bool Database::execute(const QString& sql, const QVariantList& values)
{
    return select(sql, values).has_value();
}

std::optional<qint64> Database::insert(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = select(sql, values);
    if (!query) return std::nullopt;
    return insertedKey(*query);
}

std::optional<qint64> Database::insertedKey(const QSqlQuery& query)
{
    if (onServer()) {
        // lastval() is this session's own: another client's inserts meanwhile do not change it.
        const std::optional<QVariant> key = scalar(QStringLiteral("SELECT lastval()"));
        if (!key) return std::nullopt;
        return key->toLongLong();
    }
    const QVariant key = query.lastInsertId();
    if (!key.isValid()) {
        fail(QStringLiteral("The engine gave no key for the new row"));
        return std::nullopt;
    }
    return key.toLongLong();
}

std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = select(sql, values);
    if (!query) return std::nullopt;
    if (!query->next()) return QVariant();
    return query->value(0);
}

bool Database::sendAhead(const QString& sql)
{
    settleAhead();
    if (!onServer()) return fail(QStringLiteral("Only a server runs a statement ahead"));
    if (injectedFailure()) return false;
    if (const std::optional<QString> failure = sendOnServer(rawConnection(), sql)) {
        noteFailure(*failure, sql);
        return fail(*failure);
    }
    m_ahead = sql;
    return true;
}

void Database::settleAhead() const
{
    if (!m_ahead) return;
    const QString sql = *std::exchange(m_ahead, std::nullopt);
    const ServerOutcome outcome = awaitOnServer(rawConnection());
    if (outcome.failure && !m_aheadFailure) {
        m_aheadFailure = outcome.failure;
        qCWarning(lcDatabase).noquote() << "statement failed:" << *outcome.failure << "| SQL:" << sql;
    }
}

std::optional<QString> Database::awaitAhead()
{
    settleAhead();
    if (m_aheadFailure) fail(*m_aheadFailure);
    return m_aheadFailure;
}

QString Database::failureText(const QSqlError& error) const
{
    // The driver gives the primary result code; the engine keeps the extended one, which tells a
    // file replaced under the connection from one that is read-only.
    if (sqlite3* engine = sqliteHandle(rawConnection());
        engine && sqlite3_extended_errcode(engine) == SQLITE_READONLY_DBMOVED)
        return engineMessage(SQLITE_READONLY_DBMOVED, error.databaseText());
    return engineText(error, m_engine);
}

bool Database::fail(const QString& message)
{
    m_lastError = message;
    m_failedInTransaction = true;
    return false;
}

bool Database::noteFailure(const QString& message, const QString& sql)
{
    m_lastError = message;
    qCWarning(lcDatabase).noquote() << "statement failed:" << m_lastError << "| SQL:" << sql;
    return false;
}

bool Database::failed(const QSqlQuery& query, const QVariantList& values)
{
    // After a statement sent ahead has failed, the server refuses every statement of the
    // transaction; the failure that says what went wrong is that statement's.
    if (awaitAhead()) return false;
    m_lastError = failureText(query.lastError());
    m_failedInTransaction = true;
    qCWarning(lcDatabase).noquote() << "statement failed:" << m_lastError << "| SQL:" << query.lastQuery()
                                    << "| values:" << describeValues(values);
    return false;
}

} // namespace cb
