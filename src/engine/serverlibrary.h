#pragma once

#include <QString>

#include <functional>
#include <optional>

class QSqlDatabase;

namespace cb {

// Why the database behind db (an open server connection) is no library: one of the library
// tables is missing from its current schema. Nothing when it is a library.
std::optional<QString> checkServerLibrary(QSqlDatabase& db, const QString& address);

// Makes a new library in the empty database that address (a server address) names: the tables,
// indexes and views of the schema script in its PostgreSQL words, then every row of the
// template open as from (checked by the caller, createLibrary()) with its key, each key counter
// set past the keys copied. All in one transaction, so a failure leaves the database empty.
// Refuses a database that holds any table or view already.
std::optional<QString> createServerLibrary(QSqlDatabase& from, const QString& address);

// Runs work on a private connection to the server address names, removed again afterwards
// whatever happens; the connection's or work's problem, or nothing.
std::optional<QString> withServerConnection(const QString& address,
                                            const std::function<std::optional<QString>(QSqlDatabase&)>& work);

} // namespace cb
