/*
 * Switches off SQLite's reading of unmatched double-quoted names as texts, separately for data
 * statements and schema statements.
 */
#include "strictnames.h"

#include "enginehandle.h"

#include <QSqlDatabase>

#include <sqlite3.h>

namespace cb {

bool makeNamesStrict(QSqlDatabase& db)
{
    sqlite3* engine = sqliteHandle(db);
    if (!engine) return false;
    return sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DML, 0, nullptr) == SQLITE_OK &&
           sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr) == SQLITE_OK;
}

} // namespace cb
