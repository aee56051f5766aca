#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace cb {

// The one handle on an open library that every window shares: an SQLite file reached through
// its own Qt connection name. Every statement runs prepared, with its values bound to "?"
// placeholders in order. A failed call returns false or nothing; lastError() then holds the
// engine's own message text, and the statement is logged with its bound values.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the library at path for reading and writing, closing the one open before. Fails
    // when the file is missing, is not an SQLite file or lacks the library tables; the file is
    // then neither created nor changed, and the library open before stays closed.
    bool open(const QString& path);
    void close();
    bool isOpen() const;

    // The path of the open library (empty when none is open).
    const QString& path() const { return m_path; }
    // The Qt connection, for models that read through it; invalid while nothing is open.
    QSqlDatabase connection() const;

    bool begin();
    bool commit();
    bool rollback();

    // A forward-only statement prepared on this connection, to be run (often) with run().
    std::optional<QSqlQuery> prepare(const QString& sql);
    // Binds values to the placeholders of query in order and executes it.
    bool run(QSqlQuery& query, const QVariantList& values = {});

    // Prepares and runs sql in one step; a select is positioned before its first row.
    std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});
    bool execute(const QString& sql, const QVariantList& values = {});
    // Runs an insert and gives the key the engine assigned to the new row.
    std::optional<qint64> insert(const QString& sql, const QVariantList& values = {});
    // The first column of the first row: Null when there is no row, nothing on an error.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& values = {});

    // The engine's message text of the most recent failure (successes leave it alone).
    const QString& lastError() const { return m_lastError; }

    // name as a double-quoted SQL identifier ("Move Comments"), embedded quotes doubled.
    static QString quoted(const QString& name);

private:
    std::optional<QSqlQuery> prepared(const QString& sql, const QVariantList& values);
    bool fail(const QString& message);
    bool failed(const QSqlQuery& query, const QVariantList& values);

    QString m_connectionName;
    QString m_path;
    QString m_lastError;
};

} // namespace cb
