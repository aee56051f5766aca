/*
 * Finds or adds a single row by one of two routes. On a server, one SQL statement both looks and
 * inserts, and locked() runs it once the table's advisory lock is held. On a file, onFile() runs a
 * SELECT and, if need be, an INSERT inside one transaction. Both routes report alike: nullopt for
 * a failure, a Null variant for no key to give, otherwise the key.
 */
#include "sharedrows.h"

#include "database.h"
#include "transaction.h"

namespace cb {
namespace {

QString quotedColumns(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns) quoted << quotedName(c);
    return quoted.join(QStringLiteral(", "));
}

QString marks(qsizetype n)
{
    return QStringList(QList<QString>(n, QStringLiteral("?"))).join(QStringLiteral(", "));
}

// The server's statement: the key of the first row meeting the condition, or of the row it adds
// when none does, in one statement.
QString findOrAddStatement(const SharedRows::Row& row, bool giveFound)
{
    const QString t = quotedName(row.table);
    const QString k = quotedName(row.key);
    // The marks of the condition stand before those of the new values, so callers must bind
    // conditionValues + values in that order. The texts go in through one arg() call, so a percent
    // sign and digit inside a condition is not taken for a place to fill.
    return QStringLiteral("WITH found AS (SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1), added AS (INSERT INTO %2 "
                          "(%4) SELECT %5 WHERE NOT EXISTS (SELECT 1 FROM found) RETURNING %1) %6")
        .arg(k, t, row.condition, quotedColumns(row.columns), marks(row.columns.size()),
             giveFound ? QStringLiteral("SELECT %1 FROM found UNION ALL SELECT %1 FROM added").arg(k)
                       : QStringLiteral("SELECT %1 FROM added").arg(k));
}

} // namespace

SharedRows::SharedRows(Database& db) : m_db(db) {}

SharedRows::~SharedRows() = default;

QString SharedRows::lockStatement(const QString& table)
{
    // The table's name is one of the program's own, never a text from outside.
    return QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('%1'))").arg(table);
}

std::optional<QVariant> SharedRows::locked(const QString& table, const QString& sql, const QVariantList& values)
{
    if (!m_db.inTransaction()) {
        Transaction transaction(m_db);
        if (!transaction.ok() || !m_db.execute(lockStatement(table))) return std::nullopt;
        std::optional<QVariant> value = m_db.scalar(sql, values);
        // The lock lasts until this commit, and the value counts only once the commit has
        // succeeded.
        if (!value || !transaction.commit()) return std::nullopt;
        return value;
    }
    // Opening is tried once per object; after a failure later calls go straight to the caller's
    // connection.
    if (!m_sideTried) {
        m_sideTried = true;
        m_side = SideConnection::open(m_db.connection());
    }
    if (!m_side) {
        // Without a second connection the lock is the caller's transaction's until it ends: the
        // other clients' additions wait that long, but none makes a second row.
        if (!m_db.execute(lockStatement(table))) return std::nullopt;
        return m_db.scalar(sql, values);
    }
    std::vector<QStringList> rows;
    if (const std::optional<QString> failure = m_side->run({{lockStatement(table), {}}}, {{sql, values}}, rows)) {
        // The error arose on the other connection, so it is handed to m_db, where callers look for
        // it.
        m_db.noteFailure(*failure, sql);
        return std::nullopt;
    }
    // A statement that gives no row has still succeeded, hence Null and not nullopt. A key from
    // this route arrives as text.
    if (rows.empty() || rows[0].isEmpty()) return QVariant();
    return QVariant(rows[0][0]);
}

std::optional<QVariant> SharedRows::onFile(const Row& row, bool findFirst)
{
    std::optional<Transaction> own;
    if (!m_db.inTransaction()) {
        own.emplace(m_db);
        if (!own->ok()) return std::nullopt;
    }
    const std::optional<QVariant> found =
        m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1")
                        .arg(quotedName(row.key), quotedName(row.table), row.condition),
                    row.conditionValues);
    if (!found) return std::nullopt;
    // With row 7 already there, findFirst gives 7 and its absence gives Null; a newly added row's
    // key is given either way.
    QVariant key = findFirst ? *found : QVariant();
    if (found->isNull()) {
        const std::optional<qint64> added =
            m_db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedName(row.table), quotedColumns(row.columns), marks(row.columns.size())),
                        row.values);
        if (!added) return std::nullopt;
        key = *added;
    }
    if (own && !own->commit()) return std::nullopt;
    return key;
}

std::optional<qint64> SharedRows::findOrAdd(const Row& row)
{
    const std::optional<QVariant> key = m_db.onServer()
                                            ? locked(row.table, findOrAddStatement(row, true), row.conditionValues + row.values)
                                            : onFile(row, true);
    if (!key) return std::nullopt;
    // toLongLong() would turn Null into 0, which looks like a real key.
    if (key->isNull()) {
        m_db.noteFailure(QStringLiteral("The engine gave no key for the new row"), row.table);
        return std::nullopt;
    }
    return key->toLongLong();
}

std::optional<QVariant> SharedRows::addUnless(const Row& row)
{
    if (!m_db.onServer()) return onFile(row, false);
    std::optional<QVariant> key = locked(row.table, findOrAddStatement(row, false), row.conditionValues + row.values);
    // Makes a key that came as text a number, and leaves Null as the sign that a row was met.
    if (key && !key->isNull()) key = key->toLongLong();
    return key;
}

bool SharedRows::write(const QString& table, const QString& sql, const QVariantList& values)
{
    if (!m_db.onServer()) return m_db.execute(sql, values);
    // A write may give no row, so only nullopt counts as failure.
    return locked(table, sql, values).has_value();
}

} // namespace cb
