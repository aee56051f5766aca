/*
 * Streams position rows into a PostgreSQL table with one COPY, on the libpq connection borrowed
 * from Qt's driver. copyRows() starts the statement, packs the rows into a buffer sent in chunks,
 * ends the copy and then reads the server's verdict. Built without libpq, canCopy() is false and
 * copyRows() only returns a message.
 */
#include "servercopy.h"

#include "database.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#ifdef CB_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace cb {

#ifdef CB_HAVE_LIBPQ
namespace {

PGconn* serverHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the struct behind libpq's typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so data() points to a pointer. The connection stays
    // the driver's and must not be closed here.
    return *static_cast<PGconn* const*>(handle.data());
}

void put16(std::string& out, std::int16_t v)
{
    // High byte first, as the binary form wants: 4 becomes 00 04, and -1 becomes FF FF.
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
}

void put32(std::string& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

QString message(PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed().remove(QStringLiteral("ERROR:  "));
}

// Reads the results of the statement just ended; the server's message when one failed.
std::optional<QString> results(PGconn* connection)
{
    std::optional<QString> failure;
    // libpq takes no new command until PQgetResult() has given null, so the loop goes on after a
    // failure and keeps the first message.
    while (PGresult* result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failure)
            failure = QString::fromUtf8(PQresultErrorMessage(result)).trimmed().remove(QStringLiteral("ERROR:  "));
        PQclear(result);
    }
    return failure;
}

} // namespace

bool canCopy(const QSqlDatabase& db)
{
    return serverHandle(db) != nullptr;
}

std::optional<QString> copyRows(const QSqlDatabase& db, const QString& table, const std::vector<CopyRow>& rows,
                                const std::string& bytes)
{
    PGconn* connection = serverHandle(db);
    if (!connection) return QStringLiteral("The server connection is not open");
    const QByteArray statement = QStringLiteral(R"(COPY %1 ("Position1to4", "Position5to8", "Position9to12", "Games") )"
                                                "FROM STDIN (FORMAT binary)")
                                     .arg(Database::quoted(table))
                                     .toUtf8();
    PGresult* start = PQexec(connection, statement.constData());
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    // The text belongs to the result, so it is copied before PQclear().
    const QString why = copying ? QString() : QString::fromUtf8(PQresultErrorMessage(start)).trimmed();
    PQclear(start);
    if (!copying) {
        results(connection);
        return why;
    }
    // The binary form: a signature, flags and a header extension, then per row its field count
    // and each field's length and big-endian value, and -1 at the end.
    std::string out("PGCOPY\n\377\r\n\0", 11);
    // Flags, then the length of an empty extension. The 11 above keeps the signature's closing
    // zero byte.
    put32(out, 0);
    put32(out, 0);
    bool sent = true;
    for (const CopyRow& row : rows) {
        put16(out, 4);
        for (std::int32_t code : {row.c1, row.c2, row.c3}) {
            put32(out, 4);
            put32(out, code);
        }
        // The range must lie within bytes: append() cuts off what runs past the end, and the
        // length would no longer match.
        put32(out, static_cast<std::int32_t>(row.size));
        out.append(bytes, row.offset, row.size);
        // Sending at about 1 MiB bounds the buffer. After a failed send it is still emptied, but
        // nothing more goes out.
        if (out.size() >= (1u << 20)) {
            sent = sent && PQputCopyData(connection, out.data(), static_cast<int>(out.size())) == 1;
            out.clear();
        }
    }
    put16(out, -1);
    sent = sent && PQputCopyData(connection, out.data(), static_cast<int>(out.size())) == 1;
    // An error text makes the server fail the COPY, so a partial stream is not taken as complete.
    const bool ended = PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent") == 1;
    std::optional<QString> failure = results(connection);
    // The server's own message comes first; the connection's covers a failed send that left none.
    if (!failure && (!sent || !ended)) failure = message(connection);
    return failure;
}

#else

bool canCopy(const QSqlDatabase&)
{
    return false;
}

std::optional<QString> copyRows(const QSqlDatabase&, const QString&, const std::vector<CopyRow>&, const std::string&)
{
    return QStringLiteral("This program was built without libpq");
}

#endif

} // namespace cb
