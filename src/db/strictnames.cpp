#include "strictnames.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace cb {

bool makeNamesStrict(QSqlDatabase& db)
{
    // The driver hands out the engine's own handle; the Qt plugin and this code share the
    // system's SQLite library, so the handle is valid here.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
    sqlite3* engine = *static_cast<sqlite3* const*>(handle.data());
    if (!engine) return false;
    return sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DML, 0, nullptr) == SQLITE_OK &&
           sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr) == SQLITE_OK;
}

} // namespace cb
