#pragma once

class QSqlDatabase;
class QString;
struct sqlite3;

namespace cb {

// The SQLite engine's own handle behind a Qt connection, or nullptr when the connection is not
// an open SQLite one. The Qt driver and this program share the system's SQLite library, so the
// handle may be used directly; it stays valid until the connection closes.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// The message for an engine failure with the given (extended) result code and text: a library
// that another program holds locked past the busy timeout is said to be busy, a write to a file
// that another program has replaced since it was opened (a compaction) is said to have found
// the library replaced, and a full disk full, in words a user can act on, the engine's own text
// after them; any other failure is the engine's text as it stands.
QString engineMessage(int resultCode, const QString& text);
// The message for the latest failure on engine, as engineMessage() words it.
QString engineMessage(sqlite3* engine);

} // namespace cb
