#pragma once

class QSqlDatabase;

namespace cb {

// SQLite by default reads a double-quoted name that matches no column as a text literal, so a
// misspelt field ("Last Nmae" = ?) would compare a constant instead of failing. Every
// statement here quotes its names with double quotes, so each connection turns that
// leniency off: an unknown name is then an error, as on other engines. db must be open.
// Returns false when the engine refused.
bool makeNamesStrict(QSqlDatabase& db);

} // namespace cb
