/*
 * Gets at the SQLite handle inside a Qt connection and turns engine result codes into messages for
 * the user. The handle overload reads the code and text of the latest failure and passes them to
 * the other, so the wording is decided in one place.
 */
#include "enginehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace cb {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below trusts the stored type, so another driver's handle must be turned away here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

QString engineMessage(int resultCode, const QString& text)
{
    if (resultCode == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("The library was replaced by another program (a compaction) after this program opened "
                              "it, so nothing was written to it. Open the library again and repeat the work (%1).")
            .arg(text);
    // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) gives 5,
    // SQLITE_BUSY.
    const int primary = resultCode & 0xFF;
    if (primary == SQLITE_FULL)
        return QStringLiteral("The disk is full: the library cannot grow (%1)").arg(text);
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) return text;
    return QStringLiteral("The library is busy: another program is writing to it. Try again when it has "
                          "finished (%1).")
        .arg(text);
}

QString engineMessage(sqlite3* engine)
{
    return engineMessage(sqlite3_extended_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine)));
}

} // namespace cb
