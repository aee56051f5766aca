#pragma once

#include <QString>

#include <optional>

namespace cb {

class Database;

// Makes sure that the session's own table `table`, of the column definitions `columns`, is
// there and empty (gone when the session ends, emptied by every commit, and here of what an
// earlier use in the same transaction left), then runs the statements of then (apart by ";",
// none when empty), all in one round trip, without the server's notice that the table is there
// already. Inside the caller's transaction, which it marks quiet of notices until it ends. The
// server's message on a failure (noted on db).
std::optional<QString> makeStagingTable(Database& db, const QString& table, const QString& columns,
                                        const QString& then = QString());

} // namespace cb
