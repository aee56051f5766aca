#include "servercopy.h"

#include "sqltext.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUtf8StringView>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef CB_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace cb {

void CopyTextRows::integer(std::int64_t value)
{
    separate();
    m_rows += std::to_string(value);
}

void CopyTextRows::null()
{
    // A bare \N is Null in the text form. text() doubles each backslash, so a text of these same
    // two characters cannot be taken for it, and an empty text stays an empty field.
    separate();
    m_rows += "\\N";
}

// The field's text is taken as the QtSql path binds it: a text that is not UTF-8 has its broken
// sequences replaced, as QString::fromUtf8 does.
void CopyTextRows::text(std::string_view value)
{
    separate();
    // Declared outside the if because value is made to point into it and is read by the loop
    // below.
    std::string repaired;
    if (!QUtf8StringView(value.data(), static_cast<qsizetype>(value.size())).isValidUtf8()) {
        repaired = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).toStdString();
        value = repaired;
    }
    for (const char c : value) {
        // Tab and newline separate fields and rows, and the backslash begins an escape, so inside
        // a value they are written as two characters: a tab in a name becomes "\t" and does not
        // start a new field.
        switch (c) {
        case '\\': m_rows += "\\\\"; break;
        case '\t': m_rows += "\\t"; break;
        case '\n': m_rows += "\\n"; break;
        case '\r': m_rows += "\\r"; break;
        default: m_rows += c;
        }
    }
}

// A byte string in the hex form of its input ("\x" and two digits a byte), its backslash
// written twice for the text form.
void CopyTextRows::bytes(std::string_view value)
{
    static const char Digits[] = "0123456789abcdef";
    separate();
    m_rows += "\\\\x";
    for (const char c : value) {
        // Made unsigned first: where char is signed, a byte from 0x80 up would give a negative
        // index. The byte 0xAB is written as "ab".
        const auto b = static_cast<unsigned char>(c);
        m_rows += Digits[b >> 4];
        m_rows += Digits[b & 0xF];
    }
}

void CopyTextRows::endRow()
{
    // The newline ends the row, and only rows ended here are counted; copyText() sends nothing
    // while the count is 0.
    m_rows += '\n';
    m_fieldsInRow = 0;
    ++m_count;
}

void CopyTextRows::clear()
{
    m_rows.clear();
    m_fieldsInRow = 0;
    m_count = 0;
}

void CopyTextRows::separate()
{
    // Each writer of a field calls this before its value. The count is tested before it is raised,
    // so the first field of a row gets no tab and each later one does.
    if (m_fieldsInRow++ > 0) m_rows += '\t';
}

void CopyPositionRows::reserve(std::size_t rows, std::size_t entryBytes)
{
    // A row takes 30 bytes besides its entries: 2 for the field count, 8 for each of three codes
    // (length and value) and 4 for the length of the entries. entryBytes is the total for all the
    // rows, 4 for each entry.
    m_data.reserve(m_data.size() + rows * (2 + 3 * 8 + 4) + entryBytes);
}

// Each row: its field count, then each field's length and value, big-endian.
void CopyPositionRows::row(const std::int32_t codes[3], const std::uint32_t* entries, std::size_t count)
{
    // The row is written in place at the old end of the buffer. The pointer is taken only after
    // the resize, which may move the data. With 2 entries a row is 38 bytes.
    const std::size_t at = m_data.size();
    m_data.resize(at + 2 + 3 * 8 + 4 + 4 * count);
    auto* out = reinterpret_cast<unsigned char*>(m_data.data() + at);
    auto big = [&out](std::uint32_t v) {
        out[0] = static_cast<unsigned char>(v >> 24);
        out[1] = static_cast<unsigned char>(v >> 16);
        out[2] = static_cast<unsigned char>(v >> 8);
        out[3] = static_cast<unsigned char>(v);
        out += 4;
    };
    *out++ = 0;
    *out++ = 4;
    for (int c = 0; c < 3; ++c) {
        big(4);
        big(static_cast<std::uint32_t>(codes[c]));
    }
    // The entries form one byte string. With a count of 0 its length is 0, which is an empty
    // value; Null would be a length of -1.
    big(static_cast<std::uint32_t>(4 * count));
    for (std::size_t e = 0; e < count; ++e) {
        // Unlike the lengths and codes, the entries are stored lowest byte first: 0x01020304
        // becomes 04 03 02 01. The server keeps them as plain bytes, so whoever reads them has to
        // use the same order.
        const std::uint32_t w = entries[e];
        out[0] = static_cast<unsigned char>(w);
        out[1] = static_cast<unsigned char>(w >> 8);
        out[2] = static_cast<unsigned char>(w >> 16);
        out[3] = static_cast<unsigned char>(w >> 24);
        out += 4;
    }
}

#ifdef CB_HAVE_LIBPQ
namespace {

PGconn* serverHandle(const QSqlDatabase& db)
{
    // Null stands for "not a usable PostgreSQL connection", for instance a closed one or one of
    // another driver; the callers test for it before they touch libpq.
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the struct behind libpq's typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so data() is the address of a pointer. The connection
    // still belongs to Qt's driver and must not be closed here.
    return *static_cast<PGconn* const*>(handle.data());
}

void put16(std::string& out, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
}

void put32(std::string& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

QString serverText(const char* message)
{
    return serverMessageText(QString::fromUtf8(message));
}

// Reads the results of the statement just ended (or sent); the server's message (and its
// SQLSTATE code into state, when given) when one failed.
std::optional<QString> results(PGconn* connection, QString* state = nullptr)
{
    std::optional<QString> failure;
    // libpq takes no new command until a null result has been read, so the loop goes on after a
    // failure. Only the first failure is kept, with its code.
    while (PGresult* result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failure) {
            failure = serverText(PQresultErrorMessage(result));
            if (const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE); code && state)
                *state = QString::fromLatin1(code);
        }
        PQclear(result);
    }
    return failure;
}

// One COPY ... FROM STDIN: the data goes to the server in pieces of about a megabyte as it is
// made (put()), and end() sends the rest and reads the outcome.
class CopyIn {
public:
    CopyIn(PGconn* connection, const QString& statement) : m_connection(connection)
    {
        PGresult* start = PQexec(connection, statement.toUtf8().constData());
        // Any other status means the server refused the statement; the message is kept for
        // endWith(), and the remaining results are read so that the connection can be used again.
        m_copying = PQresultStatus(start) == PGRES_COPY_IN;
        if (!m_copying) m_failure = serverText(PQresultErrorMessage(start));
        PQclear(start);
        if (!m_copying) results(connection);
    }

    bool copying() const { return m_copying; }

    void put(std::string& out, bool whatever = false)
    {
        // Small amounts stay in out until about a megabyte has gathered, unless whatever forces
        // them out.
        if (out.empty() || (!whatever && out.size() < (1u << 20))) return;
        // Once a piece could not be sent, m_sent stays false and later pieces are skipped. out is
        // emptied either way, so the caller can go on filling it.
        m_sent = m_sent && PQputCopyData(m_connection, out.data(), static_cast<int>(out.size())) == 1;
        out.clear();
    }

    // Sends data in pieces of about a megabyte.
    void send(std::string_view data)
    {
        // A piece may end in the middle of a row, as the server joins them again: 2.5 megabytes go
        // as 1, 1 and 0.5.
        constexpr std::size_t Piece = std::size_t{1} << 20;
        for (std::size_t at = 0; at < data.size() && m_sent; at += Piece) {
            const std::size_t size = std::min(Piece, data.size() - at);
            m_sent = PQputCopyData(m_connection, data.data() + at, static_cast<int>(size)) == 1;
        }
    }

    std::optional<QString> end(std::string& out, QString* state = nullptr)
    {
        if (m_copying) put(out, true);
        return endWith(std::string_view(), state);
    }

    // Sends last as the rest of the data and ends the copy.
    std::optional<QString> endWith(std::string_view last, QString* state = nullptr)
    {
        // Nothing was begun, so there is no copy to end; the refusal found by the constructor is
        // the outcome.
        if (!m_copying) return m_failure;
        m_sent = m_sent && (last.empty() || PQputCopyData(m_connection, last.data(), static_cast<int>(last.size())) == 1);
        // Ending with a message makes the server fail the COPY, so a copy that was only partly
        // sent leaves no rows behind.
        const bool ended = PQputCopyEnd(m_connection, m_sent ? nullptr : "the rows could not be sent") == 1;
        std::optional<QString> failure = results(m_connection, state);
        // The server's own message comes first; the connection's is used when the sending failed
        // and no result told of it.
        if (!failure && (!m_sent || !ended)) failure = serverText(PQerrorMessage(m_connection));
        return failure;
    }

private:
    PGconn* m_connection;
    bool m_copying = false;
    bool m_sent = true;
    std::optional<QString> m_failure;
};

QString columnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns) quoted << quotedName(column);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

bool canCopy(const QSqlDatabase& db)
{
    return serverHandle(db) != nullptr;
}

std::optional<QString> copyRows(const QSqlDatabase& db, const QString& table, const std::vector<CopyPositionRows>& pieces,
                                QString* state)
{
    PGconn* connection = serverHandle(db);
    if (!connection) return QStringLiteral("The server connection is not open");
    // The columns stand in the order in which CopyPositionRows::row() writes its fields: the three
    // codes, then the entries.
    CopyIn copy(connection, QStringLiteral("COPY %1 (%2) FROM STDIN (FORMAT binary)")
                                .arg(quotedName(table),
                                     columnList({QStringLiteral("Position1to4"), QStringLiteral("Position5to8"),
                                                 QStringLiteral("Position9to12"), QStringLiteral("Games")})));
    std::string out;
    if (!copy.copying()) return copy.end(out);
    // The binary form: a signature, flags and a header extension, then the rows, and -1 at the
    // end.
    out.assign("PGCOPY\n\377\r\n\0", 11);
    // The signature above is given with its length of 11 because it ends in a zero byte. With
    // these two numbers the header is 19 bytes.
    put32(out, 0);
    put32(out, 0);
    copy.put(out, true);
    // The pieces hold bare rows without a header, so any number of them can follow one another
    // under the single header sent just before.
    for (const CopyPositionRows& piece : pieces) copy.send(piece.data());
    // Where a row would have its field count, -1 marks the end. put() has emptied out, so it now
    // holds only these two bytes, which end() sends.
    put16(out, -1);
    return copy.end(out, state);
}

std::optional<QString> copyText(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                const CopyTextRows& rows)
{
    if (rows.count() == 0) return std::nullopt;
    PGconn* connection = serverHandle(db);
    if (!connection) return QStringLiteral("The server connection is not open");
    // columns has to name the fields in the order in which they were added to each row.
    CopyIn copy(connection, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedName(table), columnList(columns)));
    return copy.endWith(rows.text());
}

std::optional<ServerOutcome> runOnServer(const QSqlDatabase& db, const QString& statement)
{
    // No outcome at all means that db is no open server connection, which differs from an outcome
    // whose failure is empty: that one is success.
    if (!serverHandle(db)) return std::nullopt;
    if (std::optional<QString> failure = sendOnServer(db, statement)) return ServerOutcome{failure, QString()};
    return awaitOnServer(db);
}

std::optional<QString> sendOnServer(const QSqlDatabase& db, const QString& statement)
{
    PGconn* connection = serverHandle(db);
    if (!connection) return QStringLiteral("The server connection is not open");
    // Returns as soon as the statement is sent. awaitOnServer() has to follow before anything else
    // uses this connection, including queries made through Qt.
    if (PQsendQuery(connection, statement.toUtf8().constData()) != 1) return serverText(PQerrorMessage(connection));
    return std::nullopt;
}

ServerOutcome awaitOnServer(const QSqlDatabase& db)
{
    ServerOutcome outcome;
    PGconn* connection = serverHandle(db);
    if (!connection) {
        outcome.failure = QStringLiteral("The server connection is not open");
        return outcome;
    }
    outcome.failure = results(connection, &outcome.state);
    // A connection lost on the way leaves no result to read.
    if (!outcome.failure && PQstatus(connection) != CONNECTION_OK)
        outcome.failure = serverText(PQerrorMessage(connection));
    return outcome;
}

std::optional<QString> copyWordsOut(const QSqlDatabase& db, const QString& select, std::vector<std::uint32_t>& c1,
                                    std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3)
{
    PGconn* connection = serverHandle(db);
    if (!connection) return QStringLiteral("The server connection is not open");
    PGresult* start =
        PQexec(connection, QStringLiteral("COPY (%1) TO STDOUT (FORMAT binary)").arg(select).toUtf8().constData());
    const bool copying = PQresultStatus(start) == PGRES_COPY_OUT;
    std::optional<QString> failure;
    if (!copying) failure = serverText(PQresultErrorMessage(start));
    PQclear(start);
    if (!copying) {
        // Clears what the refused command left on the connection before its message is returned.
        results(connection);
        return failure;
    }
    auto word = [](const char* at) {
        // Read as unsigned bytes, so that a byte from 0x80 up does not spread its sign over the
        // others. A negative integer keeps its bits: -1 becomes 0xFFFFFFFF.
        const auto* b = reinterpret_cast<const unsigned char*>(at);
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
    };
    // The binary form: a header of 19 bytes (the signature, flags, no extension) before the
    // first row, each row its field count (2 bytes) and per field its length (4) and value, a
    // count of -1 at the end. Each piece libpq hands over is one row (the header with the first).
    constexpr int Header = 19;
    // 26 bytes: the lengths stand at 2, 10 and 18, the values at 6, 14 and 22.
    constexpr int RowBytes = 2 + 3 * (4 + 4);
    bool first = true;
    char* piece = nullptr;
    int size;
    // The loop runs to the end even after a failure, since the connection stays in the copy until
    // all of it is read. Rows are added to the three lists, which are not emptied first, and those
    // read before a failure stay in them.
    while ((size = PQgetCopyData(connection, &piece, 0)) > 0) {
        const char* row = piece;
        if (first) {
            first = false;
            if (size < Header || std::memcmp(piece, "PGCOPY\n\377\r\n\0", 11) != 0) {
                failure = QStringLiteral("The server sent rows in an unknown form");
            } else {
                // For a query without rows the first piece is the header and the end mark
                // together: 21 - 19 leaves 2 bytes, which pass below as the end.
                row += Header;
                size -= Header;
            }
        }
        // The lengths are checked before the values are read. A Null has the length -1 and no
        // value, so its row is shorter and is refused.
        if (!failure && size == RowBytes && row[0] == 0 && row[1] == 3 && word(row + 2) == 4 && word(row + 10) == 4 &&
            word(row + 18) == 4) {
            c1.push_back(word(row + 6));
            c2.push_back(word(row + 14));
            c3.push_back(word(row + 22));
        } else if (!failure && !(size == 2 && row[0] == '\xff' && row[1] == '\xff')) {
            // A Null or a value of another width: the query is not of three 4-byte integers.
            failure = QStringLiteral("The server sent rows in an unknown form");
        }
        PQfreemem(piece);
    }
    // -2 is an error in the copy; -1 is its regular end.
    if (size == -2 && !failure) failure = serverText(PQerrorMessage(connection));
    // A copy ends with a result of its own, which results() checks like any command's.
    if (std::optional<QString> ended = results(connection); ended && !failure) failure = ended;
    return failure;
}

std::unique_ptr<SideConnection> SideConnection::open(const QSqlDatabase& db)
{
    PGconn* main = serverHandle(db);
    if (!main) return nullptr;
    // These are the settings the open connection really uses, a password included, so the second
    // connection needs nothing more from the caller. It is a session of its own, though, and does
    // not see what the first has not committed yet.
    PQconninfoOption* options = PQconninfo(main);
    if (!options) return nullptr;
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        keywords.push_back(o->keyword);
        values.push_back(o->val);
    }
    // libpq finds the end of both lists by a null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* side = PQconnectdbParams(keywords.data(), values.data(), 0);
    // The lists point into options, so it can be freed only after the connection attempt.
    PQconninfoFree(options);
    // A connection that failed still has to be closed with PQfinish(). The caller gets null and no
    // reason.
    if (PQstatus(side) != CONNECTION_OK) {
        PQfinish(side);
        return nullptr;
    }
    return std::unique_ptr<SideConnection>(new SideConnection(side));
}

SideConnection::~SideConnection()
{
    PQfinish(static_cast<PGconn*>(m_connection));
}

namespace {

// sql with its "?" placeholders numbered as libpq's "$1", "$2", ... (none stand inside the
// program's quoted names and texts).
QByteArray numbered(const QString& sql)
{
    QString out;
    int n = 0;
    bool quoted = false;
    QChar quote;
    for (const QChar c : sql) {
        if (quoted) {
            // Only the character that opened the quoted part closes it, so an apostrophe inside a
            // quoted name changes nothing. A doubled quote closes the part and opens it again at
            // once. "a = ? AND b = '?'" becomes "a = $1 AND b = '?'".
            quoted = c != quote;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A statement's values as libpq takes them: each as its text, Null as no text.
struct BoundValues {
    explicit BoundValues(const QVariantList& list)
    {
        texts.reserve(static_cast<std::size_t>(list.size()));
        for (const QVariant& v : list) {
            // values points into texts, so this object has to live until the libpq call that takes
            // the values has returned. An empty text still gives a pointer, to a lone zero byte,
            // and so differs from Null.
            texts.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
            values.push_back(v.isNull() ? nullptr : texts.back().constData());
        }
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
};

} // namespace

std::optional<QString> SideConnection::run(const std::vector<Statement>& opening,
                                           const std::vector<Statement>& statements, std::vector<QStringList>& rows)
{
    // A failure at either step leaves rows empty; on success rows has one entry for each of
    // statements, and none for opening.
    if (std::optional<QString> failure = start(opening, statements)) {
        rows.clear();
        return failure;
    }
    return finish(rows);
}

std::optional<QString> SideConnection::start(const std::vector<Statement>& opening,
                                             const std::vector<Statement>& statements)
{
    PGconn* connection = static_cast<PGconn*>(m_connection);
    // An earlier start() whose results were never read is finished first, as its results would
    // otherwise mix with the new ones. Its rows are dropped, but its failure is reported and
    // nothing new is started.
    if (m_started) {
        std::vector<QStringList> unread;
        if (std::optional<QString> failure = finish(unread)) return failure;
    }
    // Statements sent together up to the sync form one transaction of their own, which the sync
    // commits, or ends after a failure.
    std::vector<Statement> all = opening;
    all.insert(all.end(), statements.begin(), statements.end());
    if (PQenterPipelineMode(connection) != 1) return serverText(PQerrorMessage(connection));
    m_started = true;
    // finish() runs later and has neither list, so it relies on this count, on m_sent and on
    // m_resultOf.
    m_startedStatements = statements.size();
    m_sent = true;
    // Each statement's results, and a preparation's, end with a null result; for each result,
    // the statement of statements whose row it gives (none for openings and preparations).
    std::vector<std::optional<std::size_t>>& resultOf = m_resultOf;
    resultOf.clear();
    // At most two results for each statement: its preparation and its run.
    resultOf.reserve(2 * all.size());
    bool& sent = m_sent;
    for (std::size_t s = 0; s < all.size(); ++s) {
        const Statement& statement = all[s];
        // With 2 opening statements, s = 1 has no row to fill and s = 3 fills row 1.
        const std::optional<std::size_t> of =
            s < opening.size() ? std::nullopt : std::optional<std::size_t>(s - opening.size());
        const BoundValues bound(statement.values);
        const std::vector<const char*>& values = bound.values;
        // A statement with values is prepared once (the server plans it once) and kept.
        if (values.empty()) {
            // Without values there is nothing to prepare, and the statement is planned anew each
            // time. Once a send has failed, the following ones are skipped, here and below.
            sent = sent && PQsendQueryParams(connection, numbered(statement.sql).constData(), 0, nullptr, nullptr,
                                             nullptr, nullptr, 0) == 1;
            resultOf.push_back(of);
            continue;
        }
        // The key is the SQL as the caller wrote it, with its "?" marks, so the same text in a
        // later start() finds its prepared statement again.
        auto [kept, added] = m_prepared.try_emplace(statement.sql, QByteArray());
        if (added) {
            // The new entry is already counted, so the names run "side 1", "side 2" and so on.
            // They begin again when finish() empties the map, which is why it also drops the
            // server's prepared statements.
            kept->second = "side " + QByteArray::number(static_cast<qulonglong>(m_prepared.size()));
            const QByteArray sql = numbered(statement.sql);
            sent = sent && PQsendPrepare(connection, kept->second.constData(), sql.constData(),
                                         static_cast<int>(values.size()), nullptr) == 1;
            resultOf.push_back(std::nullopt);
        }
        sent = sent && PQsendQueryPrepared(connection, kept->second.constData(), static_cast<int>(values.size()),
                                           values.data(), nullptr, nullptr, 0) == 1;
        resultOf.push_back(of);
    }
    sent = sent && PQpipelineSync(connection) == 1;
    // The statements are on their way: the server runs them while the caller goes on.
    sent = sent && PQflush(connection) == 0;
    // A failed send is not reported here; it stays in m_sent, and finish() returns it. The caller
    // therefore has to call finish() even when this succeeds.
    return std::nullopt;
}

std::optional<QString> SideConnection::finish(std::vector<QStringList>& rows)
{
    PGconn* connection = static_cast<PGconn*>(m_connection);
    // Sized before anything is read, so a statement that gives no row keeps an empty list at its
    // own place.
    rows.assign(m_startedStatements, QStringList());
    if (!m_started) return std::nullopt;
    m_started = false;
    const bool sent = m_sent;
    const std::vector<std::optional<std::size_t>>& resultOf = m_resultOf;
    std::optional<QString> failure;
    if (!sent) failure = serverText(PQerrorMessage(connection));
    // Each statement's results end with a null result, and the sync's comes last; after a
    // failure the rest come as aborted.
    for (std::size_t i = 0; sent;) {
        PGresult* result = PQgetResult(connection);
        if (!result) {
            // i counts the null results and so names the entry of resultOf at hand. A statement
            // prepared for the first time has two entries, none and its row: its preparation, a
            // null, its result, a null.
            ++i;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        // Only the first error is kept. The statements aborted because of it come with another
        // status and do not replace its message.
        if (status == PGRES_FATAL_ERROR && !failure) failure = serverText(PQresultErrorMessage(result));
        if (i < resultOf.size() && resultOf[i] && status == PGRES_TUPLES_OK && PQntuples(result) > 0) {
            QStringList& row = rows[*resultOf[i]];
            // Only the first row of a result is taken, each column as text; a Null column comes
            // out as an empty text.
            for (int c = 0; c < PQnfields(result); ++c) row << QString::fromUtf8(PQgetvalue(result, 0, c));
        }
        PQclear(result);
    }
    // The pipeline has to be left before the PQexec() below, which libpq does not allow inside
    // one.
    PQexitPipelineMode(connection);
    if (failure) {
        rows.clear();
        // A statement prepared in the failed pipeline may not have been.
        m_prepared.clear();
        // Matches the emptied map: the next start() prepares its statements anew under names that
        // begin again at "side 1", which must not exist on the server any more.
        PQclear(PQexec(connection, "DEALLOCATE ALL"));
    }
    return failure;
}

std::optional<QString> SideConnection::send(const Statement& statement)
{
    PGconn* connection = static_cast<PGconn*>(m_connection);
    const BoundValues bound(statement.values);
    // Sent by itself, outside a pipeline and without being prepared. receiveIntegers() has to read
    // the answer before the next statement goes out.
    if (PQsendQueryParams(connection, numbered(statement.sql).constData(), static_cast<int>(bound.values.size()),
                          nullptr, bound.values.data(), nullptr, nullptr, 0) != 1)
        return serverText(PQerrorMessage(connection));
    return std::nullopt;
}

std::optional<QString> SideConnection::receiveIntegers(std::vector<std::int64_t>& values)
{
    PGconn* connection = static_cast<PGconn*>(m_connection);
    std::optional<QString> failure;
    bool answered = false;
    // Reads up to the null result even after a failure, so that the connection is free again.
    while (PGresult* result = PQgetResult(connection)) {
        answered = true;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQnfields(result) > 0) {
            // Only the first column counts, and the numbers are added to what values already
            // holds. A Null arrives as an empty text and becomes 0.
            for (int r = 0; r < PQntuples(result); ++r) values.push_back(std::strtoll(PQgetvalue(result, r, 0), nullptr, 10));
        } else if (!failure) {
            // A statement that gives no rows of its own, such as an UPDATE without RETURNING, ends
            // up here too.
            failure = serverText(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    // No result at all means that the connection has the reason, not a result.
    if (!answered && !failure) failure = serverText(PQerrorMessage(connection));
    return failure;
}

#else

bool canCopy(const QSqlDatabase&)
{
    // The same answer as for a connection that is not a server's, so callers need no case of their
    // own for this build.
    return false;
}

std::optional<QString> copyRows(const QSqlDatabase&, const QString&, const std::vector<CopyPositionRows>&, QString*)
{
    return QStringLiteral("This program was built without libpq");
}

std::optional<QString> copyText(const QSqlDatabase&, const QString&, const QStringList&, const CopyTextRows&)
{
    return QStringLiteral("This program was built without libpq");
}

std::optional<ServerOutcome> runOnServer(const QSqlDatabase&, const QString&)
{
    // No outcome, as for a connection without a libpq handle; a failure here would look as if the
    // server had refused the statement.
    return std::nullopt;
}

std::optional<QString> sendOnServer(const QSqlDatabase&, const QString&)
{
    return QStringLiteral("This program was built without libpq");
}

ServerOutcome awaitOnServer(const QSqlDatabase&)
{
    return ServerOutcome{QStringLiteral("This program was built without libpq"), QString()};
}

std::optional<QString> copyWordsOut(const QSqlDatabase&, const QString&, std::vector<std::uint32_t>&,
                                    std::vector<std::uint32_t>&, std::vector<std::uint32_t>&)
{
    return QStringLiteral("This program was built without libpq");
}

std::unique_ptr<SideConnection> SideConnection::open(const QSqlDatabase&)
{
    // open() gives no object in this build, so the members below are there to satisfy the linker
    // and answer with an error if called.
    return nullptr;
}

SideConnection::~SideConnection() = default;

std::optional<QString> SideConnection::run(const std::vector<Statement>&, const std::vector<Statement>&,
                                           std::vector<QStringList>& rows)
{
    // Emptied as after a failure in the libpq build, so that no old rows are taken for an answer.
    rows.clear();
    return QStringLiteral("This program was built without libpq");
}

std::optional<QString> SideConnection::start(const std::vector<Statement>&, const std::vector<Statement>&)
{
    return QStringLiteral("This program was built without libpq");
}

std::optional<QString> SideConnection::finish(std::vector<QStringList>& rows)
{
    rows.clear();
    return QStringLiteral("This program was built without libpq");
}

std::optional<QString> SideConnection::send(const Statement&)
{
    return QStringLiteral("This program was built without libpq");
}

std::optional<QString> SideConnection::receiveIntegers(std::vector<std::int64_t>&)
{
    return QStringLiteral("This program was built without libpq");
}

#endif

} // namespace cb
