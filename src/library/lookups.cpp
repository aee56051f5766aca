/*
 * Reads one field from the first row whose key column equals a given value, for a number or a text
 * key. Both entry points turn away a Null key before a shared helper quotes the names and binds
 * the key.
 */
#include "lookups.h"

#include "database.h"

namespace cb {
namespace {

QVariant lookup(Database& db, const QString& table, const QString& field, const QString& keyField,
                const QVariant& boundKey)
{
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
            .arg(quotedName(field), quotedName(table), quotedName(keyField));
    return db.scalar(sql, {boundKey}).value_or(QVariant());
}

} // namespace

QVariant lookupByKey(Database& db, const QString& table, const QString& field, const QString& keyField,
                     const QVariant& key)
{
    if (key.isNull()) return {};
    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    // A key such as "abc" does not convert, so no statement runs.
    if (!ok) return {};
    return lookup(db, table, field, keyField, number);
}

QVariant lookupByText(Database& db, const QString& table, const QString& field, const QString& keyField,
                      const QVariant& key)
{
    if (key.isNull()) return {};
    return lookup(db, table, field, keyField, key.toString());
}

} // namespace cb
