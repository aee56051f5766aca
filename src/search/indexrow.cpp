/*
 * Fetches the bytes of one index row by its three codes, either on a raw SQLite statement or on a
 * QSqlQuery. The constructor settles the way: without an engine handle, read() hands over to
 * readThroughQt(). Both ways keep their prepared statement for the next call and leave out empty
 * when no row matches.
 */
#include "indexrow.h"

#include "database.h"
#include "enginehandle.h"

#include <sqlite3.h>

namespace cb {
namespace {

const QString RowSql = QStringLiteral(
    R"(SELECT "Games" FROM "Positions" WHERE "Position1to4" = ? AND "Position5to8" = ? AND "Position9to12" = ?)");

} // namespace

RowReader::RowReader(Database& db) : m_db(db), m_engine(sqliteHandle(db.connection())) {}

RowReader::~RowReader()
{
    if (m_statement) sqlite3_finalize(m_statement);
}

bool RowReader::read(const Codes& codes, QByteArray& out)
{
    out.clear();
    if (!m_engine) return readThroughQt(codes, out);
    if (!m_statement) {
        const QByteArray sql = RowSql.toUtf8();
        if (sqlite3_prepare_v2(m_engine, sql.constData(), static_cast<int>(sql.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            return engineFailed();
    }
    sqlite3_bind_int(m_statement, 1, codes.c1);
    sqlite3_bind_int(m_statement, 2, codes.c2);
    sqlite3_bind_int(m_statement, 3, codes.c3);
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW) {
        // The blob belongs to the statement and lasts only until the reset below, so its bytes are
        // copied here.
        const void* blob = sqlite3_column_blob(m_statement, 0);
        const int size = sqlite3_column_bytes(m_statement, 0);
        if (blob && size > 0) out = QByteArray(static_cast<const char*>(blob), size);
    }
    const bool ok = step == SQLITE_ROW || step == SQLITE_DONE;
    // The message is fetched before the reset, while it still describes the failed step.
    if (!ok) engineFailed();
    sqlite3_reset(m_statement);
    return ok;
}

bool RowReader::engineFailed()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_engine));
    return false;
}

bool RowReader::readThroughQt(const Codes& codes, QByteArray& out)
{
    if (!m_query) m_query = m_db.prepare(RowSql);
    if (!m_query || !m_db.run(*m_query, {codes.c1, codes.c2, codes.c3})) {
        m_error = m_db.lastError();
        // A failed query is dropped, so the next read prepares a new one.
        m_query.reset();
        return false;
    }
    if (m_query->next()) out = m_query->value(0).toByteArray();
    m_query->finish();
    return true;
}

} // namespace cb
