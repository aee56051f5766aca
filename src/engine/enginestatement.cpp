/*
 * Runs a prepared statement either directly on the SQLite handle or through a QSqlQuery. The
 * constructor settles the route once: a null m_engine means QtSql for the statement's whole life.
 * Each run binds, steps to the end and resets, so the statement is ready for the next values, and
 * failures on both routes end up in the Database.
 */
#include "enginestatement.h"

#include "database.h"
#include "enginehandle.h"

#include <QVariantList>

#include <sqlite3.h>

namespace cb {

bool EngineStatement::s_engineInterface = true;

void EngineStatement::useEngineInterface(bool use)
{
    s_engineInterface = use;
}

EngineStatement::EngineStatement(Database& db, const QString& sql) : m_db(db), m_sql(sql)
{
    // A later change of the switch leaves statements already built on their route.
    if (s_engineInterface) m_engine = sqliteHandle(db.connection());
    if (!m_engine) {
        m_query = db.prepare(sql);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(m_engine, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK) {
        // m_engine stays set while m_statement is null, so ok() is false and run() fails instead
        // of falling back to QtSql.
        failed(engineMessage(m_engine));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

EngineStatement::~EngineStatement()
{
    sqlite3_finalize(m_statement);
}

bool EngineStatement::failed(const QString& message)
{
    m_db.noteFailure(message, m_sql);
    return false;
}

bool EngineStatement::run(std::initializer_list<Value> values, QVariant* first)
{
    if (first) *first = QVariant();
    if (!m_engine) {
        QVariantList list;
        for (const Value& v : values) {
            switch (v.kind) {
            case Value::Kind::Null: list << QVariant(); break;
            case Value::Kind::Integer: list << QVariant::fromValue(static_cast<qint64>(v.integer)); break;
            case Value::Kind::Text:
                list << QString::fromUtf8(v.bytes.data(), static_cast<qsizetype>(v.bytes.size()));
                break;
            case Value::Kind::Bytes:
                list << QByteArray(v.bytes.data(), static_cast<qsizetype>(v.bytes.size()));
                break;
            }
        }
        if (!m_query || !m_db.run(*m_query, list)) return false;
        if (first && m_query->next()) *first = m_query->value(0);
        // A server's driver asks the server for the key, which fails (and ends the transaction)
        // after a statement that drew none.
        if (m_db.onServer())
            m_lastInsertId = -1;
        else
            m_lastInsertId = m_query->lastInsertId().isValid() ? m_query->lastInsertId().toLongLong() : -1;
        m_query->finish();
        return true;
    }

    if (!m_statement) return failed(QStringLiteral("The statement could not be prepared"));
    // This route bypasses Database::run, so the test seam has to be counted here.
    if (m_db.injectedFailure()) return false;
    int index = 1;
    for (const Value& v : values) {
        switch (v.kind) {
        case Value::Kind::Null: sqlite3_bind_null(m_statement, index); break;
        case Value::Kind::Integer: sqlite3_bind_int64(m_statement, index, v.integer); break;
        case Value::Kind::Text:
            // SQLITE_STATIC makes the engine keep the pointer without copying; the caller's bytes
            // need only last until the bindings are cleared below.
            sqlite3_bind_text(m_statement, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        case Value::Kind::Bytes:
            sqlite3_bind_blob(m_statement, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        }
        ++index;
    }
    int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW && first) {
        // Read as an integer whatever the column holds, whereas the QtSql route hands over the
        // driver's value unchanged.
        if (sqlite3_column_type(m_statement, 0) != SQLITE_NULL)
            *first = QVariant::fromValue(static_cast<qint64>(sqlite3_column_int64(m_statement, 0)));
    }
    while (step == SQLITE_ROW) step = sqlite3_step(m_statement);
    const bool done = step == SQLITE_DONE;
    // The message is taken before the reset, while the failed step is still the connection's
    // latest call.
    const QString why =
        done ? QString() : engineMessage(m_engine);
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (!done) return failed(why);
    // The engine keeps this key per connection, so after a statement that inserts nothing it is
    // still that of an earlier insert.
    m_lastInsertId = sqlite3_last_insert_rowid(m_engine);
    return true;
}

} // namespace cb
