#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class Database;

// A statement prepared once and run often, its values bound to its "?" placeholders in order.
// On SQLite it runs through the engine's own interface: through QtSql every value passes
// through a QVariant and the driver's conversions (texts as UTF-16), which for the small rows
// of a save costs more than the engine's own work. On any other engine it runs through QtSql.
// A failure sets the Database's lastError() to the engine's message and logs the statement, as
// Database::run does.
class EngineStatement {
public:
    // A bound value: Null, an integer, a UTF-8 text or a byte string. Texts and byte strings
    // are read during run() only.
    struct Value {
        enum class Kind { Null, Integer, Text, Bytes };
        Kind kind = Kind::Null;
        std::int64_t integer = 0;
        std::string_view bytes;

        static Value null() { return {}; }
        static Value of(std::int64_t n) { return {Kind::Integer, n, {}}; }
        static Value text(std::string_view t) { return {Kind::Text, 0, t}; }
        static Value blob(std::string_view b) { return {Kind::Bytes, 0, b}; }
        // A QVariant holding Null or an integer (a key a lookup found).
        static Value key(const QVariant& key) { return key.isNull() ? null() : of(key.toLongLong()); }
    };

    // db must outlive the statement. Preparing can fail: see ok().
    EngineStatement(Database& db, const QString& sql);
    ~EngineStatement();
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    bool ok() const { return m_engine ? m_statement != nullptr : m_query.has_value(); }

    // Binds values and runs the statement to its end; false on an engine error. For a select,
    // first (when given) receives the first column of the first row, Null when there is none.
    bool run(std::initializer_list<Value> values, QVariant* first = nullptr);
    // The key the engine gave the row the last successful insert added (SQLite only: a
    // server's insert hands it back with RETURNING).
    std::int64_t lastInsertId() const { return m_lastInsertId; }

    // False makes every statement use QtSql, as on any other engine (the tests run both).
    static void useEngineInterface(bool use);

private:
    bool failed(const QString& message);

    Database& m_db;
    QString m_sql;
    sqlite3* m_engine = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::optional<QSqlQuery> m_query;
    std::int64_t m_lastInsertId = -1;

    static bool s_engineInterface;
};

} // namespace cb
