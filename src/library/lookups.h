#pragma once

#include <QString>
#include <QVariant>

namespace cb {

class Database;

// The two lookups that turn a key into a field value and back. Both run
//   SELECT "field" FROM "table" WHERE "keyField" = ?
// with the key bound as a value, and give the field of the first row found. The result is
// Null when the key is Null, when no row matches, or when the engine fails (db.lastError()
// then says why). Names are program constants, quoted as identifiers.

// key is a number (a key of the table).
QVariant lookupByKey(Database& db, const QString& table, const QString& field, const QString& keyField,
                     const QVariant& key);

// key is a text, compared exactly as stored (letter case and apostrophes count).
QVariant lookupByText(Database& db, const QString& table, const QString& field, const QString& keyField,
                      const QVariant& key);

} // namespace cb
