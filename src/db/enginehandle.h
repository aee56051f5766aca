#pragma once

class QSqlDatabase;
struct sqlite3;

namespace cb {

// The SQLite engine's own handle behind a Qt connection, or nullptr when the connection is not
// an open SQLite one. The Qt driver and this program share the system's SQLite library, so the
// handle may be used directly; it stays valid until the connection closes.
sqlite3* sqliteHandle(const QSqlDatabase& db);

} // namespace cb
