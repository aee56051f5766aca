#pragma once

#include "boardtypes.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "sqlscript.h"
#include "sqltext.h"

#include <optional>
#include <vector>

class QSqlError;

namespace cb {

// Told of what this connection writes to the position index, so that a copy of it kept in
// memory stays current without reading the library again.
class IndexObserver {
public:
    virtual ~IndexObserver() = default;
    // The positions whose "Positions" rows this connection wrote (new or appended to), once
    // the transaction that wrote them has committed; in code order, each once per call.
    virtual void positionsWritten(const std::vector<Codes>& codes) = 0;
    // The library was closed (another may be opened next); destroyed says the Database itself
    // is going, and this is the observer's last call.
    virtual void libraryClosed(bool destroyed) = 0;
};

// The one handle on an open library that every window shares: an SQLite file, or a library on
// a PostgreSQL server named by its connection address (serveraddress.h), reached through its
// own Qt connection name. Every statement runs prepared, with its values bound to "?"
// placeholders in order. A failed call returns false or nothing; lastError() then holds the
// engine's own message text, and the statement is logged with its bound values.
//
// Both engines take the same statements; what differs between them stays in here and in the
// schema dialect: the transaction statements, the bulk settings (the file engine's only), how
// a new row's key is read, and the message of a busy library.
class Database {
public:
    enum class Engine { SQLite, PostgreSQL };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the library at path for reading and writing, closing the one open before. Fails
    // when the file is missing, is not an SQLite file or lacks the library tables; the file is
    // then neither created nor changed, and the library open before stays closed. A server
    // address (postgresql://...) opens that server library instead; it fails when the server
    // cannot be reached or refuses the account, or when the database lacks the library tables.
    // A library made before the named openings (schema version 1) is brought up to date as it
    // opens (schemaupgrade.h); when that cannot be done, the open fails and nothing changes.
    //
    // Access::ReadOnly opens a library for reading only, as it stands (its schema is left as it
    // is, so what a later schema added may be missing): for a program that must not change it
    // (a benchmark over a library kept for others). Every write then fails.
    enum class Access { ReadWrite, ReadOnly };
    bool open(const QString& path, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;

    // Why games cannot be written to the open library, as one sentence a user can act on (its
    // file or its folder is read-only; the engine writes a journal beside the library while it
    // writes); nothing when they can. Work that writes asks before it starts.
    std::optional<QString> writeProblem() const;

    // The path (or server address) of the open library (empty when none is open).
    const QString& path() const { return m_path; }
    // The engine of the open library; SQLite while none is open.
    Engine engine() const { return m_engine; }
    bool onServer() const { return m_engine == Engine::PostgreSQL; }
    // The schema's engine words for the open library's engine (sqlscript.h).
    SchemaDialect dialect() const;
    // The Qt connection, for models that read through it; invalid while nothing is open.
    QSqlDatabase connection() const;

    // How long statements wait for a library that another program is writing (BusyTimeoutMs
    // from open()); past it they fail with a message that says the library is busy.
    void setBusyTimeout(int milliseconds);

    // A transaction that writes: it takes the library's write lock at once (waiting up to the
    // busy timeout for another program's write to end), so that a write inside it never finds
    // the library changed under a snapshot it read first, which the engine refuses at once.
    // On a server, clients write side by side: each statement sees the rows committed when it
    // starts, and a row another client is changing is waited for (read committed).
    bool begin();
    // A transaction that only reads: one consistent snapshot of the library for all its
    // statements, taken at the first read; other programs go on writing meanwhile.
    bool beginSnapshot();
    bool commit();
    // Ends the transaction without its changes. After a failure inside the transaction (a
    // statement, or the commit, which the engine may already have rolled back itself), a
    // rollback that fails keeps the message of that first failure: it says what went wrong.
    bool rollback();

    // Engine settings for a run of bulk writes (SaveBatch), entered outside any transaction.
    // Outside a run the library keeps its rollback journal. During a run it is written through
    // a write-ahead log beside the file, with BulkCacheKiB of page cache and synchronous FULL,
    // so every commit is durable. The library file then only ever receives committed pages: a
    // crash mid-run leaves it whole, with the log of the committed flushes beside it, which any
    // connection can read and the next open() copies in and removes; and a flush larger than
    // the page cache writes its overflow to the log once, without syncing a journal first.
    // Automatic checkpoints are off; the run calls checkpoint() after each commit. False when
    // the engine keeps the rollback journal (a statement on this connection is still reading,
    // or the file system cannot share the log's index): the run then goes on in it, correct
    // and about as fast, but a crash mid-run leaves a journal to roll back.
    //
    // BulkStart::InJournal takes the run's cache but leaves the library in its rollback journal
    // for now; a later call (between transactions) moves the run into the log. A transaction
    // whose pages are nearly all new (the first one into an empty library) is written once, to
    // the file, through the rollback journal, which keeps only the pages that stood before it:
    // the log would write each page twice, once to the log and again at the checkpoint.
    enum class BulkStart { InLog, InJournal };
    bool enterBulkMode(BulkStart start = BulkStart::InLog);
    // Copies the write-ahead log into the library file, so that the next commit starts the log
    // afresh. False on an engine error or when a reader in another program held it back; the
    // log then grows until a later checkpoint succeeds. True outside the write-ahead log.
    bool checkpoint();
    // Ends the run's settings: the log is copied into the library and removed, the rollback
    // journal and the normal page cache come back. While a statement or another program still
    // reads, the log stays: close() tries again, the engine removes it when the last
    // connection closes, and the next open() switches back.
    void leaveBulkMode();
    bool inBulkMode() const { return m_bulk; }
    // Whether a transaction begun here (begin(), beginSnapshot()) is open.
    bool inTransaction() const { return m_inTransaction; }
    // The page cache of a bulk run, in KiB. A flush reaches the index's pages in their order,
    // once each, so it needs no cache the size of the index: 64 MiB and 256 MiB measured the
    // same with 50,000 games (a 140 MB index). The engine takes pages only as it needs them.
    static constexpr int BulkCacheKiB = 64 * 1024;
    // How long a statement waits for a library that another program is writing.
    static constexpr int BusyTimeoutMs = 5000;

    // A forward-only statement prepared on this connection, to be run (often) with run().
    std::optional<QSqlQuery> prepare(const QString& sql);
    // Binds values to the placeholders of query in order and executes it.
    bool run(QSqlQuery& query, const QVariantList& values = {});

    // Prepares and runs sql in one step; a select is positioned before its first row.
    std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});
    bool execute(const QString& sql, const QVariantList& values = {});
    // Runs an insert and gives the key the engine assigned to the new row.
    std::optional<qint64> insert(const QString& sql, const QVariantList& values = {});
    // The key the engine assigned to the row that query (an insert just run) added. On a server
    // it is the last value this connection drew from a key sequence.
    std::optional<qint64> insertedKey(const QSqlQuery& query);
    // The first column of the first row: Null when there is no row, nothing on an error.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& values = {});

    // On a server: sends sql (no values) and returns before the server has run it, so that the
    // program goes on with other work meanwhile. Every later use of the connection (through
    // connection(), run() or any statement of this class) first waits for the outcome, and
    // awaitAhead() gives it: the engine's message when the statement failed, noted as
    // lastError() and kept until the transaction ends, so that commit() refuses to end a
    // transaction that the server has rolled back. False when sql could not be sent.
    bool sendAhead(const QString& sql);
    std::optional<QString> awaitAhead();

    // A seam for tests of failed writes: the n-th statement from now fails as if the engine had
    // refused it ("disk I/O error (injected)") without running; 0 turns it
    // off. Every run of a statement counts, and so do begin and commit (not rollback, which
    // has to work for a failure to leave the library as it was) and each row step of the
    // index flush through the engine's own interface.
    void failStatementAt(int n);
    // Counts one statement for the seam; true (with lastError() set) when it is the one that
    // must fail. For code that runs statements past this class.
    bool injectedFailure();
    // True while the seam's statement has not come yet: the work ran fewer statements.
    bool failurePending() const { return m_failAt > 0; }
    // Observers of the position index (not owned; an observer removes itself before it goes).
    void addIndexObserver(IndexObserver* observer);
    void removeIndexObserver(IndexObserver* observer);
    bool hasIndexObservers() const { return !m_indexObservers.empty(); }
    // Called by the index writer for the rows it wrote: the observers hear of them when the
    // transaction commits (at once outside a transaction); a rollback forgets them.
    void notePositionsWritten(std::vector<Codes> codes);

    // The engine's message text of the most recent failure (successes leave it alone).
    const QString& lastError() const { return m_lastError; }
    // Records the failure of a statement run outside QtSql (EngineStatement): lastError()
    // becomes message, and the statement is logged. Returns false.
    bool noteFailure(const QString& message, const QString& sql);

private:
    bool openServer(const QString& address);
    std::optional<QSqlQuery> prepared(const QString& sql, const QVariantList& values);
    bool beginWith(const QString& statement);
    bool fail(const QString& message);
    // The message of an engine failure on this connection (engineMessage()).
    QString failureText(const QSqlError& error) const;
    bool failed(const QSqlQuery& query, const QVariantList& values);
    // Back from a write-ahead log to the rollback journal, quietly; without waiting when the
    // library is only opened or closed: another program may be writing through the log, and
    // the switch then waits for nothing and changes nothing.
    enum class Wait { ForTheSwitch, Not };
    bool useRollbackJournal(Wait wait = Wait::ForTheSwitch);
    void tellClosed(bool destroyed);

    // Waits for the statement sent ahead, if one is on its way, and keeps its failure.
    void settleAhead() const;
    // The Qt connection as it stands, a statement sent ahead or not.
    QSqlDatabase rawConnection() const;

    QString m_connectionName;
    QString m_path;
    // The statement sent ahead while the server runs it, and the failure it came to.
    mutable std::optional<QString> m_ahead;
    mutable std::optional<QString> m_aheadFailure;
    Engine m_engine = Engine::SQLite;
    QString m_lastError;
    bool m_failedInTransaction = false; // a failure since begin()
    int m_failAt = 0;                   // the seam: statements to go until one fails, 0 off
    bool m_bulk = false;
    bool m_bulkLog = false; // the run writes through the write-ahead log
    int m_normalCacheSize = 0;
    // The position index's observers, and the rows written by the open transaction.
    std::vector<IndexObserver*> m_indexObservers;
    std::vector<Codes> m_positionsWritten;
    bool m_inTransaction = false;
    bool m_readOnly = false; // opened with Access::ReadOnly
};

} // namespace cb
