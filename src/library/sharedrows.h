#pragma once

#include "servercopy.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

namespace cb {

class Database;

// The one way rows of the reference tables (players, events, sites, results, markers) are
// found or added, so that programs adding the same text at once make one row of it.
//
// On a server each addition runs under a lock that every client's additions to that table take
// (the lock of the players is the one InformationImporter's additions take), in a transaction
// of its own that commits at once: the next client to add that text waits for the lock no
// longer than one statement and then finds the row. Inside a transaction of the caller (an
// import's batch, whose rows the others see only once it commits) that transaction runs on a
// second connection beside the caller's; a row added there stays should the caller's roll
// back. A library file has one writer at a time: there the statements run in the caller's
// write transaction, or in one of their own outside one.
class SharedRows {
public:
    // db must outlive the object.
    explicit SharedRows(Database& db);
    ~SharedRows();
    SharedRows(const SharedRows&) = delete;
    SharedRows& operator=(const SharedRows&) = delete;

    // A row to find or add: the first row of table (lowest key) meeting condition, its values
    // bound in order; when there is none, a new row with columns set to values.
    struct Row {
        QString table;
        QString key;
        QString condition;
        QVariantList conditionValues;
        QStringList columns;
        QVariantList values;
    };
    // The key of the row found or added; nothing on an engine error (db.lastError() says).
    std::optional<qint64> findOrAdd(const Row& row);
    // Adds a row unless one meets condition (a row of that name another program added
    // meanwhile): the new row's key, Null when a row met it, nothing on an engine error.
    std::optional<QVariant> addUnless(const Row& row);
    // Runs sql, a statement that writes rows of table (its values bound in order), as such an
    // addition; false on an engine error.
    bool write(const QString& table, const QString& sql, const QVariantList& values);

    // The statement that takes the lock of table's additions on a server.
    static QString lockStatement(const QString& table);

private:
    // Runs sql under table's lock; the first column of its first row (Null when none).
    std::optional<QVariant> locked(const QString& table, const QString& sql, const QVariantList& values);
    std::optional<QVariant> onFile(const Row& row, bool findFirst);

    Database& m_db;
    std::unique_ptr<SideConnection> m_side;
    bool m_sideTried = false;
};

} // namespace cb
