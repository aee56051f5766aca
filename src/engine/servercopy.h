#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSqlDatabase;

namespace cb {

// Rows for the bulk path of a PostgreSQL server: COPY into a table through libpq on the
// connection Qt's driver holds, in COPY's binary form. Each row is the three position codes and
// the entry bytes of the columns of "Positions"; a piece holds rows one after another, made
// before the copy (on any thread), and a copy sends its pieces in order.
class CopyPositionRows {
public:
    // Makes room for rows rows of entryBytes entry bytes in all.
    void reserve(std::size_t rows, std::size_t entryBytes);
    // Appends a row; its entry bytes are the words of entries, each least significant byte first.
    void row(const std::int32_t codes[3], const std::uint32_t* entries, std::size_t count);
    const std::string& data() const { return m_data; }

private:
    std::string m_data;
};

// Whether db is an open server connection that copyRows() can use (the program was built with
// libpq and the driver hands out its connection).
bool canCopy(const QSqlDatabase& db);

// Copies the rows of pieces (in their order) into table, which has the columns of "Positions",
// with COPY in its binary form; the server's message on a failure, and its SQLSTATE code into
// state when given. Inside the caller's transaction.
std::optional<QString> copyRows(const QSqlDatabase& db, const QString& table, const std::vector<CopyPositionRows>& pieces,
                                QString* state = nullptr);

// Rows in the text form of COPY, made field by field: fields apart by tabs, a row ended by a
// newline, Null as \N, and the backslash, tab, newline and carriage return of texts escaped.
class CopyTextRows {
public:
    void integer(std::int64_t value);
    void null();
    void text(std::string_view value);
    void bytes(std::string_view value);
    void endRow();
    void clear();

    int count() const { return m_count; }
    const std::string& text() const { return m_rows; }

private:
    void separate();

    std::string m_rows;
    int m_fieldsInRow = 0;
    int m_count = 0;
};

// Copies rows into the columns of table with COPY in its text form; the server's message on a
// failure. Inside the caller's transaction; no rows, no statement.
std::optional<QString> copyText(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                const CopyTextRows& rows);

// What a statement run through libpq on the driver's connection came to: the server's message
// and its SQLSTATE code (five characters, "23505" for a unique key met twice) when it failed.
struct ServerOutcome {
    std::optional<QString> failure;
    QString state;
};

// Runs statement (no parameters) on the driver's connection; nothing when canCopy(db) is false.
std::optional<ServerOutcome> runOnServer(const QSqlDatabase& db, const QString& statement);

// Sends statement (no parameters) on the driver's connection and returns before the server has
// run it; awaitOnServer() gives its outcome, which the connection must take before it runs
// anything else (Database::sendAhead() sees to that). The connection's message when it could
// not be sent.
std::optional<QString> sendOnServer(const QSqlDatabase& db, const QString& statement);
ServerOutcome awaitOnServer(const QSqlDatabase& db);

// Reads the rows of select, a query (no parameters) of three integer columns, with COPY in its
// binary form: each row's values, as the 32-bit words of their numbers, go to the ends of c1, c2
// and c3. Millions of rows come in a fraction of the time a statement's rows take through the
// driver. Inside the caller's transaction, so the rows are those of its snapshot; the server's
// message on a failure (the arrays then hold a part of the rows).
std::optional<QString> copyWordsOut(const QSqlDatabase& db, const QString& select, std::vector<std::uint32_t>& c1,
                                    std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3);

// A second connection to the server library of an open connection, made with the same
// parameters (libpq's own, the password included when the first one used one), for short
// transactions of their own beside the long one the first connection may hold: what they write
// is committed at once, and other clients see it.
class SideConnection {
public:
    // Nothing when db is no server connection that canCopy() can use, or the server refuses.
    static std::unique_ptr<SideConnection> open(const QSqlDatabase& db);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    // One statement and its values ("?" placeholders in order; a null QVariant for Null).
    struct Statement {
        QString sql;
        QVariantList values;
    };
    // Runs the statements of opening and then statements, all sent at once (one round trip),
    // as one transaction of their own, committed in the same round trip; rows receives, for each
    // of statements in order, the first row of its result (its columns as texts, empty without a
    // row). Each statement sees what the ones before it wrote. The server's message on a
    // failure: the transaction is then rolled back and rows is empty.
    std::optional<QString> run(const std::vector<Statement>& opening, const std::vector<Statement>& statements,
                               std::vector<QStringList>& rows);
    // run() in two halves: start() sends the statements and returns while the server runs
    // them; finish() waits for their rows. A start() while the statements of another are
    // unfinished finishes those first, their rows unread.
    std::optional<QString> start(const std::vector<Statement>& opening, const std::vector<Statement>& statements);
    std::optional<QString> finish(std::vector<QStringList>& rows);
    // Whether statements sent by start() wait for finish().
    bool started() const { return m_started; }

    // Sends statement and returns before the server has run it, as a transaction of its own;
    // receiveIntegers() then waits for its rows, the first column of each as a number, which
    // must come before anything else runs on this connection. The server's message on a
    // failure.
    std::optional<QString> send(const Statement& statement);
    std::optional<QString> receiveIntegers(std::vector<std::int64_t>& values);

private:
    explicit SideConnection(void* connection) : m_connection(connection) {}
    void* m_connection; // the libpq connection
    std::map<QString, QByteArray> m_prepared; // statement texts and their names on the server
    // The statements start() sent, until finish(): whether they all went, how many of them give
    // rows, and for each result the statement whose row it gives.
    bool m_started = false;
    bool m_sent = true;
    std::size_t m_startedStatements = 0;
    std::vector<std::optional<std::size_t>> m_resultOf;
};

} // namespace cb
