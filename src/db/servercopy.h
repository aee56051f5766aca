#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QSqlDatabase;

namespace cb {

// Rows for the bulk path of a PostgreSQL server: COPY into a table through libpq on the
// connection Qt's driver holds. Each row is the three position codes and the entry bytes.
struct CopyRow {
    std::int32_t c1, c2, c3;
    std::size_t offset; // of the row's bytes in the batch's bytes
    std::size_t size;
};

// Whether db is an open server connection that copyRows() can use (the program was built with
// libpq and the driver hands out its connection).
bool canCopy(const QSqlDatabase& db);

// Copies rows (in their order) into table, which has the columns of "Positions", with COPY in
// its binary form; the server's message on a failure. Inside the caller's transaction.
std::optional<QString> copyRows(const QSqlDatabase& db, const QString& table, const std::vector<CopyRow>& rows,
                                const std::string& bytes);

} // namespace cb
